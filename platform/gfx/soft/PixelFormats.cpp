// Pixel formats of the software device.

#include "platform/gfx/soft/PixelFormats.h"

#include <algorithm>
#include <cstring>

namespace gfxsoft {

int BytesPerPixel(GfxFormat format) {
    switch (format) {
    case kGfxFmtA8R8G8B8:
    case kGfxFmtX8R8G8B8: return 4;
    case kGfxFmtR5G6B5:
    case kGfxFmtA1R5G5B5:
    case kGfxFmtA4R4G4B4:
    case kGfxFmtYUY2:
    case kGfxFmtUYVY: return 2;
    default: return 0;
    }
}

bool IsYuv(GfxFormat format) { return format == kGfxFmtYUY2 || format == kGfxFmtUYVY; }

uint32_t PitchFor(GfxFormat format, uint32_t width) {
    uint64_t w = IsYuv(format) ? (uint64_t(width) + 1) & ~uint64_t(1) : width;
    uint64_t bytes = w * uint64_t(BytesPerPixel(format));
    return uint32_t((bytes + 15) & ~uint64_t(15));
}

uint32_t YuvToArgb(int y, int u, int v) {
    int c = y - 16, d = u - 128, e = v - 128;
    int r = std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255);
    int g = std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255);
    int b = std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255);
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

namespace {
inline uint32_t Expand(uint32_t v, int bits) {
    // Replicates the high bits into the low ones so full scale maps to 255.
    v <<= 8 - bits;
    return v | (v >> bits);
}
}  // namespace

void ConvertRowToArgb(GfxFormat format, const uint8_t* src, uint32_t* dst, uint32_t width) {
    switch (format) {
    case kGfxFmtA8R8G8B8: std::memcpy(dst, src, size_t(width) * 4); return;
    case kGfxFmtX8R8G8B8:
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, src + x * 4, 4);
            dst[x] = p | 0xFF000000u;
        }
        return;
    case kGfxFmtR5G6B5:
    case kGfxFmtA1R5G5B5:
    case kGfxFmtA4R4G4B4:
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = uint32_t(src[x * 2]) | uint32_t(src[x * 2 + 1]) << 8;
            uint32_t a, r, g, b;
            if (format == kGfxFmtR5G6B5) {
                a = 255, r = Expand(p >> 11, 5), g = Expand((p >> 5) & 63, 6), b = Expand(p & 31, 5);
            } else if (format == kGfxFmtA1R5G5B5) {
                a = (p & 0x8000) ? 255 : 0;
                r = Expand((p >> 10) & 31, 5), g = Expand((p >> 5) & 31, 5), b = Expand(p & 31, 5);
            } else {
                a = (p >> 12) * 17, r = ((p >> 8) & 15) * 17, g = ((p >> 4) & 15) * 17, b = (p & 15) * 17;
            }
            dst[x] = a << 24 | r << 16 | g << 8 | b;
        }
        return;
    case kGfxFmtYUY2:
    case kGfxFmtUYVY: {
        const bool yuy2 = format == kGfxFmtYUY2;
        for (uint32_t x = 0; x < width; x += 2) {
            const uint8_t* q = src + x * 2;
            int y0 = yuy2 ? q[0] : q[1], y1 = yuy2 ? q[2] : q[3];
            int u = yuy2 ? q[1] : q[0], v = yuy2 ? q[3] : q[2];
            dst[x] = YuvToArgb(y0, u, v);
            if (x + 1 < width) dst[x + 1] = YuvToArgb(y1, u, v);
        }
        return;
    }
    default: std::fill(dst, dst + width, 0xFF000000u); return;
    }
}

}  // namespace gfxsoft
