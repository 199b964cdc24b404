// Shared region arithmetic of textures and surfaces.

#include "GameEngine/media/graphics/PixelRegions.h"

#include <algorithm>
#include <cstring>

bool MapPixelFormatId(int32_t id, GfxFormat* format) {
    switch (id) {
    // Ids that are not listed, A4R4G4B4 among them, return false with the format left untouched.
    case kPixelFormatA8R8G8B8: *format = kGfxFmtA8R8G8B8; return true;
    case kPixelFormatX8R8G8B8: *format = kGfxFmtX8R8G8B8; return true;
    case kPixelFormatR5G6B5: *format = kGfxFmtR5G6B5; return true;
    case kPixelFormatUYVY: *format = kGfxFmtUYVY; return true;
    case kPixelFormatYUY2: *format = kGfxFmtYUY2; return true;
    default: return false;
    }
}

// Unlisted formats leave both outputs as they were, so each caller presets them. CalcCopyRegion
// presets 0 to catch an unknown format.
void GetFormatPixelInfo(GfxFormat format, int32_t* bytesPerPixel, bool* yuv) {
    switch (format) {
    case kGfxFmtA8R8G8B8:
    case kGfxFmtX8R8G8B8: *bytesPerPixel = 4, *yuv = false; return;
    case kGfxFmtR5G6B5:
    case kGfxFmtA1R5G5B5:
    case kGfxFmtA4R4G4B4: *bytesPerPixel = 2, *yuv = false; return;
    case kGfxFmtYUY2:
    case kGfxFmtUYVY: *bytesPerPixel = 2, *yuv = true; return;
    default: return;
    }
}

// Intersects the rectangle with the bounds; the result can be inverted, so callers check for an
// empty width or height.
void ClipRect(GfxRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->left = std::max(r->left, left);
    r->top = std::max(r->top, top);
    r->right = std::min(r->right, right);
    r->bottom = std::min(r->bottom, bottom);
}

// Mask 1 rounds left down and right up to even (left 3, right 7 become 2, 8), and mask 0 changes
// nothing. Right is summed in 64 bits before masking.
void AlignRectX(GfxRect* r, int32_t mask) {
    r->left &= ~mask;
    r->right = int32_t((int64_t(r->right) + mask) & ~int64_t(mask));
}

// Edges are inclusive. Left and top are clamped at 0, and right and bottom at the last column and
// row. With no region, the whole picture is copied.
bool CalcCopyRegion(GfxRect* region, IFBuffer* source, GfxFormat format, CopyRegion* out) {
    int32_t bpp = 0;
    bool yuv = false;
    GetFormatPixelInfo(format, &bpp, &yuv);
    // A bytes-per-pixel value of 0 means an unknown format. The two 16-bit alpha formats are
    // refused even though their size is known.
    if (bpp == 0 || format == kGfxFmtA1R5G5B5 || format == kGfxFmtA4R4G4B4) return false;
    int32_t w = source->GetWidth(), h = source->GetHeight(), pitch = source->GetPitch();
    auto* bits = static_cast<const uint8_t*>(source->GetBits());
    if (!bits || w <= 0 || h <= 0 || pitch <= 0) return false;
    int64_t left = 0, top = 0, width = w, rows = h;
    if (region) {
        region->left = std::max(region->left, 0);
        region->top = std::max(region->top, 0);
        if (region->right >= w) region->right = w - 1;
        if (region->bottom >= h) region->bottom = h - 1;
        if (yuv) {
            // YUV pixels pair up: left goes down to even and the width up to even. A region from 3
            // to 6 becomes left 2 with width 6, so right is 7.
            region->left &= ~1;
            int64_t rw = ((int64_t(region->right) - region->left + 1) + 1) & ~int64_t(1);
            region->right = int32_t(region->left + rw - 1);
        }
        left = region->left, top = region->top;
        width = int64_t(region->right) - region->left + 1;
        rows = int64_t(region->bottom) - region->top + 1;
    }
    int64_t rowBytes = width * bpp;
    // An inverted or fully clipped region leaves a width or row count of zero or less, and nothing
    // is copied.
    if (rowBytes <= 0 || rows <= 0) return false;
    // The source rows must hold what is read (a source of another pixel size, or
    // a YUV width rounded past the picture, must not be over-read).
    if (left * bpp + rowBytes > pitch || top + rows > h) return false;
    bool bottomUp = source->IsBottomUp() != 0;
    // In a bottom-up source, the region's top row is stored at memory row h - 1 - top: with h 100
    // and top 10, that is row 89. The negative step then walks upward.
    int64_t firstRow = bottomUp ? (h - 1 - top) : top;
    out->first = bits + firstRow * pitch + left * bpp;
    out->step = bottomUp ? -int64_t(pitch) : int64_t(pitch);
    out->rowBytes = uint32_t(rowBytes);
    out->rows = int32_t(rows);
    out->left = int32_t(left);
    out->top = int32_t(top);
    return true;
}

// The destination is the clipped region, or `content` when there is none. It locks just that
// rectangle (edges made exclusive by the +1), and if that lock fails it locks the whole storage
// and offsets the pointer.
bool UploadRegion(IGfxSurface* storage, IFBuffer* source, GfxFormat format, GfxRect* region,
                  const GfxRect& content) {
    if (!storage || !source) return false;
    CopyRegion copy;
    if (!CalcCopyRegion(region, source, format, &copy)) return false;
    GfxRect dest = region ? *region : content;
    // Preset to 4 because GetFormatPixelInfo leaves unknown formats untouched. CalcCopyRegion has
    // already refused those, so the real size is used.
    int32_t bpp = 4;
    bool yuv = false;
    GetFormatPixelInfo(format, &bpp, &yuv);
    GfxLockedRect locked;
    GfxRect lockRect{dest.left, dest.top, dest.right + 1, dest.bottom + 1};
    uint8_t* dst = nullptr;
    if (GfxSucceeded(storage->LockRect(&locked, &lockRect, kGfxLockDiscard))) {
        dst = static_cast<uint8_t*>(locked.bits);
    } else if (GfxSucceeded(storage->LockRect(&locked, nullptr, kGfxLockDiscard))) {
        dst = static_cast<uint8_t*>(locked.bits) + int64_t(dest.top) * locked.pitch + int64_t(dest.left) * bpp;
    } else {
        return false;
    }
    GfxSurfaceDesc desc;
    storage->GetDesc(&desc);
    // Never write past the storage: rows and row bytes are bounded by it.
    int32_t rows = std::min<int64_t>(copy.rows, int64_t(desc.height) - dest.top);
    uint32_t rowBytes = uint32_t(std::min<int64_t>(copy.rowBytes, (int64_t(desc.width) - dest.left) * bpp));
    const uint8_t* src = copy.first;
    for (int32_t y = 0; y < rows && src && dst; ++y) {
        std::memcpy(dst, src, rowBytes);
        src += copy.step;
        dst += locked.pitch;
    }
    // Reports true once the lock succeeds, even when no rows were copied.
    storage->UnlockRect();
    return true;
}

// Edges are exclusive here. A YUV region is aligned to pixel pairs and then clipped to the
// allocated size, and the outputs describe the region, or the whole allocation when there is no
// region.
bool LockRegion(IGfxSurface* storage, GfxFormat format, int32_t allocWidth, int32_t allocHeight, GfxRect* region,
                void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch) {
    if (!storage) return false;
    int32_t bpp = 0;
    bool yuv = false;
    GetFormatPixelInfo(format, &bpp, &yuv);
    int64_t width = allocWidth, height = allocHeight;
    if (region) {
        AlignRectX(region, yuv ? 1 : 0);
        ClipRect(region, 0, 0, allocWidth, allocHeight);
        width = int64_t(region->right) - region->left;
        height = int64_t(region->bottom) - region->top;
        // A region that clips to nothing cannot be locked.
        if (width <= 0 || height <= 0) return false;
    }
    GfxLockedRect locked;
    uint8_t* p = nullptr;
    // A null region asks for a lock of the whole storage.
    if (GfxSucceeded(storage->LockRect(&locked, region, kGfxLockDiscard))) {
        p = static_cast<uint8_t*>(locked.bits);
    } else if (GfxSucceeded(storage->LockRect(&locked, nullptr, kGfxLockDiscard))) {
        p = static_cast<uint8_t*>(locked.bits);
        // The fallback lock covers the whole storage, so the pointer is moved to the region's
        // top-left corner.
        if (region) p += int64_t(region->top) * locked.pitch + int64_t(region->left) * bpp;
    } else {
        return false;
    }
    if (bits) *bits = p;
    if (rowBytes) *rowBytes = uint32_t(width * bpp);
    if (rows) *rows = uint32_t(height);
    if (pitch) *pitch = uint32_t(locked.pitch);
    return true;
}
