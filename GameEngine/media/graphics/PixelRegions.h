#pragma once
// Pixel-format ids of textures and surfaces, rectangle helpers, and the two
// operations textures and surfaces share: uploading a region of their source
// frame buffer and locking a region of their storage.

#include <cstdint>

#include "common/GraphicResources.h"
#include "platform/gfx/GfxDevice.h"

// Texture or surface format of a pixel-format id; false for ids they do not take.
bool MapPixelFormatId(int32_t id, GfxFormat* format);
// Bytes per pixel and YUV flag of a device format; outputs untouched for others.
void GetFormatPixelInfo(GfxFormat format, int32_t* bytesPerPixel, bool* yuv);

void ClipRect(GfxRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void AlignRectX(GfxRect* r, int32_t mask);

// The rows of a frame buffer to copy for a region (inclusive edges; changed in
// place to the clipped region). Rows come top row first: `first` is the top
// row's first byte and `step` the distance to the next row (negative for a
// bottom-up source).
struct CopyRegion {
    const uint8_t* first = nullptr;
    int64_t step = 0;
    uint32_t rowBytes = 0;
    int32_t rows = 0;
    int32_t left = 0, top = 0;
};
bool CalcCopyRegion(GfxRect* region, IFBuffer* source, GfxFormat format, CopyRegion* out);

// Copies the region (or the whole source) into the storage with a discard lock;
// `content` is the destination rectangle without a region (inclusive edges).
bool UploadRegion(IGfxSurface* storage, IFBuffer* source, GfxFormat format, GfxRect* region,
                  const GfxRect& content);

// Locks a region (exclusive edges, aligned and clipped in place) of storage of
// the allocated size, falling back to a whole lock. False when the region clips
// to nothing or the storage cannot be locked.
bool LockRegion(IGfxSurface* storage, GfxFormat format, int32_t allocWidth, int32_t allocHeight, GfxRect* region,
                void** bits, uint32_t* rowBytes, uint32_t* rows, uint32_t* pitch);
