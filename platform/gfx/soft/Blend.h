#pragma once
// Output merging: the blend state of a draw, its classification into the common
// cases that have vector spans, and the per-pixel reference used by the rest.

#include <cstdint>

namespace gfxsoft {

struct BlendState {
    bool enabled = false;
    uint32_t src = 2, dst = 1, op = 1;        // ONE, ZERO, ADD
    bool separateAlpha = false;
    uint32_t srcAlpha = 2, dstAlpha = 1, opAlpha = 1;
    bool targetHasAlpha = true;  // false: X8R8G8B8 target, alpha reads and writes as 255
};

enum class BlendKind {
    Copy,      // blending off, or ONE / ZERO
    Over,      // SRCALPHA / INVSRCALPHA
    Add,       // ONE / ONE
    Multiply,  // DESTCOLOR / ZERO
    Generic,
};

BlendKind ClassifyBlend(const BlendState& state);

// Reference blend of one pixel (clamped to 0..255 per channel).
uint32_t BlendPixel(const BlendState& state, uint32_t src, uint32_t dst);

// Blends n source pixels into dst with the state's rule.
void BlendSpan(BlendKind kind, const BlendState& state, uint32_t* dst, const uint32_t* src, int n);

// Blends one colour over n pixels (`scratch` holds n pixels for the general case).
void BlendConstant(BlendKind kind, const BlendState& state, uint32_t* dst, uint32_t src, int n, uint32_t* scratch);

// Blends n source pixels whose alpha counts as 255 (X8R8G8B8 texels).
void BlendOpaqueSpan(BlendKind kind, const BlendState& state, uint32_t* dst, const uint32_t* src, int n,
                     uint32_t* scratch);

// src[i] = src[i] * color per channel (texture stage MODULATE with a constant diffuse).
void ModulateSpan(uint32_t* src, int n, uint32_t color);

}  // namespace gfxsoft
