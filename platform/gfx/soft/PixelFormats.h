#pragma once
// Storage facts of the device's pixel formats and conversion to 0xAARRGGBB.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace gfxsoft {

// Bytes per pixel of a storable format; 0 for formats the device does not store.
int BytesPerPixel(GfxFormat format);
bool IsYuv(GfxFormat format);
// Row bytes of a surface (YUV widths are whole pixel pairs), 16-byte aligned.
uint32_t PitchFor(GfxFormat format, uint32_t width);

// Converts one row of `width` pixels of `format` into 0xAARRGGBB (X8 and other
// alpha-less formats give alpha 255).
void ConvertRowToArgb(GfxFormat format, const uint8_t* src, uint32_t* dst, uint32_t width);

// BT.601 studio-range YUV to 0xFFRRGGBB.
uint32_t YuvToArgb(int y, int u, int v);

}  // namespace gfxsoft
