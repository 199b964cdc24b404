#pragma once
// Per-pixel arithmetic shared by every drawing path, so the general rasteriser
// and the fast paths give the same bytes. Pixels are 0xAARRGGBB.

#include <cstdint>

namespace gfxsoft {

// round(x / 255) for x in 0..65025.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Component-wise product of two colours (texture stage MODULATE).
inline uint32_t Modulate(uint32_t x, uint32_t y) {
    return Pack(Div255(Channel(x, 24) * Channel(y, 24)), Div255(Channel(x, 16) * Channel(y, 16)),
                Div255(Channel(x, 8) * Channel(y, 8)), Div255(Channel(x, 0) * Channel(y, 0)));
}

// Filter weights are fractions of 128 (7 bits), which keeps every vertical
// partial sum inside a signed 16-bit lane for the vector paths.
constexpr uint32_t kWeightOne = 128;

// Bilinear mix of four texels (t00 top-left, t10 top-right, t01 bottom-left,
// t11 bottom-right) with weights wx, wy in 0..128: vertical first, then
// horizontal, rounded once.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx,
                         uint32_t wy) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t l = Channel(t00, s) * (kWeightOne - wy) + Channel(t01, s) * wy;
        uint32_t r = Channel(t10, s) * (kWeightOne - wy) + Channel(t11, s) * wy;
        out |= ((l * (kWeightOne - wx) + r * wx + 8192) >> 14) << s;
    }
    return out;
}

// Quantised filter weight of a fraction in [0, 1].
inline uint32_t Weight(float frac) {
    int w = int(frac * float(kWeightOne) + 0.5f);
    return uint32_t(w < 0 ? 0 : (w > int(kWeightOne) ? int(kWeightOne) : w));
}

}  // namespace gfxsoft
