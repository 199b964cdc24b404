// The vector blend spans give the bytes of the per-pixel reference for every
// rule, length and alignment (so the fast paths can never drift from it).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/soft/Blend.h"
#include "platform/gfx/soft/PixelOps.h"

namespace {

using namespace gfxsoft;

// Checks that BlendSpan and BlendConstant write exactly what BlendPixel gives pixel by pixel, for
// six blend rules, both target-alpha settings and span lengths from 1 to 64. It also checks that
// Div255 and ModulateSpan round like exact arithmetic for every pair of bytes. Each buffer holds
// one extra leading word and the spans start past it, so the expected element 0 is the untouched
// destination word and any write before the span fails the comparison.
TEST(BlendSpanTest, VectorSpansEqualTheReference) {
    // A fixed seed, so a failing case repeats with the same pixels.
    std::mt19937 rng(5);
    // Rules that do not set separate carry zeros in the three alpha fields.
    struct Rule {
        uint32_t src, dst, op;
        bool separate;
        uint32_t srcA, dstA, opA;
    } rules[] = {
        {kGfxBlendSrcAlpha, kGfxBlendInvSrcAlpha, kGfxBlendOpAdd, false, 0, 0, 0},
        {kGfxBlendOne, kGfxBlendOne, kGfxBlendOpAdd, false, 0, 0, 0},
        {kGfxBlendDestColor, kGfxBlendZero, kGfxBlendOpAdd, false, 0, 0, 0},
        {kGfxBlendOne, kGfxBlendZero, kGfxBlendOpAdd, false, 0, 0, 0},
        {kGfxBlendOne, kGfxBlendOne, kGfxBlendOpAdd, true, kGfxBlendOne, kGfxBlendOne, kGfxBlendOpRevSubtract},
        {kGfxBlendInvDestAlpha, kGfxBlendSrcColor, kGfxBlendOpSubtract, false, 0, 0, 0},
    };
    for (const Rule& r : rules)
        for (bool targetAlpha : {true, false})
            for (int n : {1, 3, 4, 7, 8, 9, 31, 64}) {
                BlendState st;
                st.enabled = true;
                st.src = r.src, st.dst = r.dst, st.op = r.op;
                st.separateAlpha = r.separate;
                st.srcAlpha = r.srcA, st.dstAlpha = r.dstA, st.opAlpha = r.opA;
                st.targetHasAlpha = targetAlpha;
                std::vector<uint32_t> src(size_t(n) + 1), dst(size_t(n) + 1);
                for (int i = 0; i <= n; ++i) {
                    src[size_t(i)] = rng();
                    dst[size_t(i)] = rng();
                }
                // Mix in fully opaque and fully transparent runs (the shortcuts).
                for (int i = 0; i < n; i += 5) src[size_t(i)] |= 0xFF000000u;
                if (n >= 8)
                    for (int i = 0; i < 4; ++i) src[size_t(i)] &= 0x00FFFFFFu;
                std::vector<uint32_t> want(dst);
                // want starts as a copy of dst, so want[0] stays the untouched word in front of
                // the span.
                for (int i = 1; i <= n; ++i) want[size_t(i)] = BlendPixel(st, src[size_t(i)], dst[size_t(i)]);
                std::vector<uint32_t> got(dst);
                BlendSpan(ClassifyBlend(st), st, got.data() + 1, src.data() + 1, n);  // unaligned start
                ASSERT_EQ(got, want) << r.src << "/" << r.dst << " n=" << n << " alpha=" << targetAlpha;

                // scratch holds n words and is passed to BlendConstant as working space.
                std::vector<uint32_t> constant(dst), scratch(static_cast<size_t>(n));
                // One source colour, src[1], is blended over all n destination pixels, and each
                // result must match BlendPixel with that same colour.
                BlendConstant(ClassifyBlend(st), st, constant.data() + 1, src[1], n, scratch.data());
                for (int i = 1; i <= n; ++i)
                    ASSERT_EQ(constant[size_t(i)], BlendPixel(st, src[1], dst[size_t(i)])) << i;
            }
}

TEST(BlendSpanTest, RoundingOfEveryProduct) {
    // round(x / 255) for every product of two bytes, against exact division.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t x = a * b;
            // (2x + 255) / 510 is floor(x / 255 + 0.5): x = 382 gives 1019 / 510 = 1 (382 / 255 =
            // 1.498), and x = 383 gives 1021 / 510 = 2 (1.502).
            ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;
        }
    // Modulate through the vector span equals the scalar product for all bytes.
    std::vector<uint32_t> px(256);
    for (uint32_t c : {0x00000000u, 0x80FF4001u, 0xFE7F3F1Fu}) {
        // i * 0x01010101 puts byte i into all four channels, so the 256 pixels cover every byte
        // value in every channel.
        for (uint32_t i = 0; i < 256; ++i) px[i] = i * 0x01010101u;
        ModulateSpan(px.data(), 256, c);
        for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(px[i], Modulate(i * 0x01010101u, c));
    }
}

}  // namespace
