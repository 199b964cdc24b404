#pragma once
// The engine's pixel-format id of a device format: the inverse of the id-to-format
// mapping of textures and surfaces for A8R8G8B8, X8R8G8B8, R5G6B5, YUY2 and UYVY;
// 0 for any other format.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

uint32_t PixelFormatIdFromD3D(GfxFormat format);
