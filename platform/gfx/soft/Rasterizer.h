#pragma once
// Triangle drawing of the software device: pre-transformed vertices, texture
// stage 0, sampler 0, blending. Axis-aligned quads (what sprites draw) take a
// span path; every other triangle takes the general edge-function path, and both
// give the same pixels for the same quad.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/soft/SoftDevice.h"

namespace gfxsoft {

struct DrawSetup {
    SoftSurface* target = nullptr;
    const DeviceStates* states = nullptr;
    SoftSurface* texture = nullptr;  // bound to stage 0, or null
};

// The checks of DrawPrimitives alone: kGfxOk with the number of vertices the
// draw reads (0 for a draw of nothing), or the error the draw would give.
GfxResult CheckDraw(const DrawSetup& setup, GfxPrimitiveType type, uint32_t count, bool hasVertices, uint32_t stride,
                    uint32_t* vertexCount);

GfxResult DrawPrimitives(const DrawSetup& setup, GfxPrimitiveType type, uint32_t count,
                         const uint8_t* vertices, uint32_t stride);

// Scaled copy between 0xAARRGGBB pixel blocks with point or bilinear filtering
// (StretchRect). `src` is read through `srcPitch` pixels per row.
void ScaleCopy(const uint32_t* src, uint32_t srcPitch, uint32_t srcW, uint32_t srcH, uint32_t* dst,
               uint32_t dstPitch, uint32_t dstW, uint32_t dstH, bool linear);

}  // namespace gfxsoft
