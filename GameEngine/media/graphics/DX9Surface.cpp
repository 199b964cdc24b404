// Off-screen plain surfaces.

#include "GameEngine/media/graphics/DX9Surface.h"

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/PixelRegions.h"
#include "GameEngine/media/graphics/TextureCaps.h"

// Drops the device surface and the frame buffer source.
DX9Surface::~DX9Surface() {
    m_surface.Reset();
    m_source.Reset();
}

int32_t DX9Surface::GetWidth() { return m_surface ? m_allocWidth : -1; }
int32_t DX9Surface::GetHeight() { return m_surface ? m_allocHeight : -1; }

// Clears m_pow2 so a new size first tries the exact dimensions. YUV formats round the width up to
// even in 64 bits: 7 becomes 8, while 2147483647 becomes 2147483648, which is refused. The height
// is never padded.
bool DX9Surface::SetSize(int32_t width, int32_t height) {
    m_pow2 = false;
    if (width <= 0 || height <= 0) return false;
    int32_t bpp = 0;
    bool yuv = false;
    GetFormatPixelInfo(m_format, &bpp, &yuv);
    int64_t allocW = yuv ? (int64_t(width) + 1) & ~int64_t(1) : width;
    if (allocW > INT32_MAX) return false;
    m_width = width, m_height = height;
    m_allocWidth = int32_t(allocW), m_allocHeight = height;
    return true;
}

// Pads from the requested size, not the even-rounded width, and marks the size as padded.
void DX9Surface::SetSizePow2() {
    m_pow2 = true;
    m_allocWidth = int32_t(NextPow2AtLeast2(uint32_t(m_width)));
    m_allocHeight = int32_t(NextPow2AtLeast2(uint32_t(m_height)));
}

// If the exact size fails, tries once more at power-of-two sizes; m_pow2 stops a second padding
// when the size is already padded. A surface in a format other than the one asked for is refused.
bool DX9Surface::CreateD3DSurface() {
    m_surface.Reset();
    m_locked = false;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device || m_allocWidth <= 0 || m_allocHeight <= 0) return false;
    IGfxSurface* surface = nullptr;
    GfxResult r = device->CreateOffscreenPlainSurface(uint32_t(m_allocWidth), uint32_t(m_allocHeight), m_format,
                                                      kGfxPoolDefault, &surface);
    if (GfxFailed(r)) {
        if (m_pow2) return false;
        SetSizePow2();
        if (GfxFailed(device->CreateOffscreenPlainSurface(uint32_t(m_allocWidth), uint32_t(m_allocHeight), m_format,
                                                          kGfxPoolDefault, &surface)))
            return false;
    }
    m_surface.Attach(surface);
    GfxSurfaceDesc desc;
    if (GfxFailed(surface->GetDesc(&desc)) || desc.format != m_format) {
        m_surface.Reset();
        return false;
    }
    // The allocation follows the driver's description, while m_content covers only the requested
    // pixels with inclusive corners: 100 by 50 gives {0, 0, 99, 49}.
    m_allocWidth = int32_t(desc.width), m_allocHeight = int32_t(desc.height);
    m_content = GfxRect{0, 0, m_width - 1, m_height - 1};
    return true;
}

// Every creation starts by dropping the Direct3D surface, so a creation that
// fails leaves none behind (never the old storage under the new format or
// size), nor a source to restore it from.
int32_t DX9Surface::Create(int32_t width, int32_t height, int32_t pixelFormatId, int32_t createNow) {
    Invalidate();
    m_source.Reset();
    // The format is mapped before SetSize because SetSize pads the width by it.
    if (!MapPixelFormatId(pixelFormatId, &m_format)) return 0;
    if (!SetSize(width, height)) return 0;
    return createNow ? (CreateD3DSurface() ? 1 : 0) : 1;
}

// The second argument is ignored. The buffer's format always replaces the surface's, then
// AttachFrameBuffer does the rest with a null region.
int32_t DX9Surface::CreateFromFrameBuffer(IFBuffer* fb, int32_t) {
    Invalidate();
    if (!fb || !MapPixelFormatId(fb->GetFormat(), &m_format)) {
        m_source.Reset();
        return 0;
    }
    return AttachFrameBuffer(fb, nullptr);
}

// Keeps a format that is already set, even when the buffer's format differs.
int32_t DX9Surface::AttachFrameBuffer(IFBuffer* fb, GfxRect* region) {
    Invalidate();
    // A surface whose format was never set takes its source's format.
    if (!fb || (m_format == kGfxFmtUnknown && !MapPixelFormatId(fb->GetFormat(), &m_format))) {
        m_source.Reset();
        return 0;
    }
    // The buffer is kept as the source so Restore can refill the surface after a reset. Any
    // failure from here on drops it again.
    m_source.Assign(fb);
    if (!SetSize(fb->GetWidth(), fb->GetHeight()) || !CreateD3DSurface()) {
        m_source.Reset();
        return 0;
    }
    // The upload result does not change the return value.
    Update(region);
    return 1;
}

// Keeps the source, format and sizes, so Restore can rebuild from them.
int32_t DX9Surface::Invalidate() {
    m_surface.Reset();
    m_locked = false;
    return 1;
}

int32_t DX9Surface::Restore() {
    // Works only for a surface with a frame buffer source and no device surface. A surface made by
    // Create cannot be restored, and an existing surface yields 0.
    if (!m_source || m_surface) return 0;
    if (!CreateD3DSurface()) return 0;
    Update(nullptr);
    return 1;
}

int32_t DX9Surface::Update(GfxRect* region) {
    if (!m_source || !m_surface) return 0;
    return UploadRegion(m_surface.Get(), m_source.Get(), m_format, region, m_content) ? 1 : 0;
}

int32_t DX9Surface::Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch) {
    // One lock at a time; m_locked is set only after LockRegion succeeds, so a failed lock can be
    // tried again.
    if (m_locked || !m_surface) return 0;
    if (!LockRegion(m_surface.Get(), m_format, m_allocWidth, m_allocHeight, region, bits, rowBytes, rows, pitch))
        return 0;
    m_locked = true;
    return 1;
}

int32_t DX9Surface::Unlock() {
    if (!m_locked || !m_surface) return 0;
    if (GfxFailed(m_surface->UnlockRect())) return 0;
    m_locked = false;
    return 1;
}

// The caller gets its own reference and must release it.
IGfxSurface* DX9Surface::GetD3DSurface() {
    if (!m_surface) return nullptr;
    m_surface->AddRef();
    return m_surface.Get();
}
