/*
 * Maps the five device formats that have engine pixel-format ids back to those ids; every other
 * format, unknown included, yields 0.
 */
#include "GameEngine/film/objects/PixelFormatId.h"

#include "common/GraphicResources.h"

uint32_t PixelFormatIdFromD3D(GfxFormat format) {
    switch (format) {
        case kGfxFmtA8R8G8B8: return kPixelFormatA8R8G8B8;
        case kGfxFmtX8R8G8B8: return kPixelFormatX8R8G8B8;
        case kGfxFmtR5G6B5: return kPixelFormatR5G6B5;
        case kGfxFmtYUY2: return kPixelFormatYUY2;
        case kGfxFmtUYVY: return kPixelFormatUYVY;
        default: return 0;
    }
}
