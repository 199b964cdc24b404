// Golden pixels of the software device: texel mapping, stage and blend rules,
// bilinear filtering, the fill rule and YUV conversion.

#include <gtest/gtest.h>

#include <random>

#include "tests/platform/gfx/GfxTestDevice.h"

namespace {

// Renders small scenes on GfxTestDevice and compares the read-back pixels with values worked out
// in the test. It covers exact texel reproduction, a table of blend modes by stage op, texture
// format and diffuse, bilinear weights in one and two dimensions, wrap addressing, the fill rule
// on shared edges, agreement between the quad and general triangle paths, culling by winding, and
// YUY2 conversion through StretchRect. Div255 and Ch are the test's own rounding and channel
// helpers, so expected values never come from the device's code.
uint32_t Div255(uint32_t x) { return (x * 2 + 255) / 510; }  // round(x / 255), written independently
// In a 32-bit pixel, shift 24 selects alpha, 16 red, 8 green and 0 blue.
uint32_t Ch(uint32_t p, int s) { return (p >> s) & 0xFF; }

TEST(RasterTest, QuadAtHalfPixelOffsetReproducesTextureExactly) {
    GfxTestDevice t(16, 12, kGfxFmtA8R8G8B8);
    std::mt19937 rng(7);
    std::vector<uint32_t> texels(10 * 8);
    for (auto& p : texels) p = rng();
    auto tex = t.MakeTexture(10, 8, kGfxFmtA8R8G8B8, texels);
    for (uint32_t filter : {kGfxTexfPoint, kGfxTexfLinear}) {
        SCOPED_TRACE(filter);
        // The target is cleared to 0 before each filter pass, so pixels outside the quad must read
        // 0.
        t.device->Clear(0, nullptr, kGfxClearTarget, 0, 1, 0);
        t.device->SetSamplerState(0, kGfxSampMagFilter, filter);
        t.device->SetSamplerState(0, kGfxSampMinFilter, filter);
        t.device->SetTexture(0, tex.Get());
        // Modulating with white diffuse (0xFFFFFFFF) leaves every channel, alpha included, equal
        // to the texel.
        t.device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
        // The quad runs from x = 2.5, so the centre of pixel 3 at x = 3 lies 0.5 into the 10-wide
        // quad, at u = 0.05, the centre of texel 0. Linear filtering therefore returns the texel
        // unchanged, just as point filtering does.
        t.DrawQuad(GfxTestDevice::Quad(3 - 0.5f, 2 - 0.5f, 10, 8, 0xFFFFFFFF));
        auto px = t.ReadBack();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                bool inside = x >= 3 && x < 13 && y >= 2 && y < 10;
                uint32_t want = inside ? texels[size_t((y - 2) * 10 + (x - 3))] : 0u;
                ASSERT_EQ(px[size_t(y * 16 + x)], want) << x << "," << y;
            }
    }
}

// Blend modes x stage op x texture format x diffuse, against the rules written out here.
TEST(RasterTest, BlendModeStageFormatAndDiffuseTable) {
    struct Mode {
        uint32_t src, dst;
    };
    const Mode modes[] = {{kGfxBlendSrcAlpha, kGfxBlendInvSrcAlpha},
                          {kGfxBlendDestColor, kGfxBlendZero},
                          {kGfxBlendOne, kGfxBlendOne},
                          {kGfxBlendOne, kGfxBlendZero}};
    const uint32_t texel = 0x80C04020, dest = 0xFF306090, diffuse = 0xC0FF8040;
    for (GfxFormat target : {kGfxFmtX8R8G8B8, kGfxFmtA8R8G8B8})
        for (const Mode& m : modes)
            for (uint32_t op : {kGfxTopDisable, kGfxTopModulate})
                for (GfxFormat texFmt : {kGfxFmtX8R8G8B8, kGfxFmtA8R8G8B8})
                    for (bool withDiffuse : {false, true}) {
                        SCOPED_TRACE(testing::Message() << target << " " << m.src << "/" << m.dst << " op " << op
                                                        << " tex " << texFmt << " diffuse " << withDiffuse);
                        // A new device is made for each of the 2 × 4 × 2 × 2 × 2 = 64
                        // combinations, so no state carries over between them.
                        GfxTestDevice t(4, 4, target);
                        auto tex = t.MakeTexture(2, 2, texFmt, std::vector<uint32_t>(4, texel));
                        t.device->Clear(0, nullptr, kGfxClearTarget, dest, 1, 0);
                        t.device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
                        t.device->SetRenderState(kGfxRsSrcBlend, m.src);
                        t.device->SetRenderState(kGfxRsDestBlend, m.dst);
                        t.device->SetTexture(0, tex.Get());
                        t.device->SetTextureStageState(0, kGfxTssColorOp, op);
                        t.device->SetTextureStageState(0, kGfxTssAlphaOp, op);
                        t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 4, diffuse), withDiffuse);

                        // Without vertex colours, the test expects the stage to see opaque white.
                        uint32_t d = withDiffuse ? diffuse : 0xFFFFFFFFu;
                        // An X8R8G8B8 texture is expected to read with alpha 255.
                        uint32_t tx = texFmt == kGfxFmtX8R8G8B8 ? (texel | 0xFF000000u) : texel;
                        uint32_t s = 0;
                        if (op == kGfxTopDisable) {
                            s = d;
                        } else {
                            // Modulate multiplies per channel. For alpha with diffuse, 0x80 × 0xC0
                            // = 128 × 192 = 24576, and Div255 gives (49152 + 255) / 510 = 96.
                            for (int sh = 0; sh < 32; sh += 8) s |= Div255(Ch(tx, sh) * Ch(d, sh)) << sh;
                        }
                        uint32_t sa = Ch(s, 24);
                        uint32_t want = 0;
                        for (int sh = 0; sh < 32; sh += 8) {
                            uint32_t sc = Ch(s, sh), dc = Ch(dest, sh), v;
                            // The chain chooses by m.src first and then by m.dst: One/One is a
                            // saturating add and One/Zero is a plain copy.
                            if (m.src == kGfxBlendSrcAlpha) v = Div255(sc * sa + dc * (255 - sa));
                            else if (m.src == kGfxBlendDestColor) v = Div255(sc * dc);
                            else if (m.dst == kGfxBlendOne) v = std::min(255u, sc + dc);
                            else v = sc;
                            want |= v << sh;
                        }
                        // An X8R8G8B8 target is expected to read back with alpha 255, whatever was
                        // blended.
                        if (target == kGfxFmtX8R8G8B8) want |= 0xFF000000u;
                        auto px = t.ReadBack();
                        for (uint32_t p : px) ASSERT_EQ(p, want);
                    }
}

TEST(RasterTest, BilinearScalingMatchesHandValues) {
    // Two texels, black and white, stretched over four pixels: sample positions
    // -0.25 (clamped to black), 0.25, 0.75 and 1.25 (clamped to white).
    GfxTestDevice t(4, 1, kGfxFmtA8R8G8B8);
    auto tex = t.MakeTexture(2, 1, kGfxFmtA8R8G8B8, {0xFF000000, 0xFFFFFFFF});
    t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
    t.device->SetSamplerState(0, kGfxSampAddressU, kGfxTaddressClamp);
    t.device->SetSamplerState(0, kGfxSampAddressV, kGfxTaddressClamp);
    t.device->SetTexture(0, tex.Get());
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 1, 0xFFFFFFFF));
    auto px = t.ReadBack();
    const uint32_t grey[4] = {0, 64, 191, 255};  // 255 x 0, 0.25, 0.75, 1 rounded
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[size_t(x)], 0xFF000000u | grey[x] * 0x010101u) << x;

    // Point filtering picks the texel under each pixel centre.
    t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfPoint);
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 1, 0xFFFFFFFF));
    px = t.ReadBack();
    // Pixel centres fall at u = 0.125, 0.375, 0.625 and 0.875, which are texel coordinates 0.25,
    // 0.75, 1.25 and 1.75, so the first two pixels pick texel 0 and the last two texel 1.
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(RasterTest, TwoDimensionalBilinearAtQuarterOffsets) {
    // A 2x2 texture doubled: the centre of pixel (1,1) samples at (0.25, 0.25)
    // of the texel grid from texel (0,0).
    GfxTestDevice t(4, 4, kGfxFmtA8R8G8B8);
    // Texel (0,0) is black, (1,0) blue, (0,1) green and (1,1) red, so each channel of the blend
    // shows one weight.
    auto tex = t.MakeTexture(2, 2, kGfxFmtA8R8G8B8, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
    t.device->SetSamplerState(0, kGfxSampAddressU, kGfxTaddressClamp);
    t.device->SetSamplerState(0, kGfxSampAddressV, kGfxTaddressClamp);
    t.device->SetTexture(0, tex.Get());
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 4, 0xFFFFFFFF));
    auto px = t.ReadBack();
    // weights: (0,0) 0.5625, (1,0) 0.1875, (0,1) 0.1875, (1,1) 0.0625
    uint32_t p = px[1 * 4 + 1];
    EXPECT_EQ(Ch(p, 0), 48u);   // blue 255 x 0.1875 = 47.8
    EXPECT_EQ(Ch(p, 8), 48u);   // green
    EXPECT_EQ(Ch(p, 16), 16u);  // red 255 x 0.0625 = 15.9
}

TEST(RasterTest, WrapAddressingRepeatsTheTexture) {
    GfxTestDevice t(4, 1, kGfxFmtA8R8G8B8);
    auto tex = t.MakeTexture(2, 1, kGfxFmtA8R8G8B8, {0xFF111111, 0xFF222222});
    t.device->SetTexture(0, tex.Get());  // default sampler: POINT, WRAP
    // u runs from 0 to 2 across four pixels, so the centres fall at texel coordinates 0.5, 1.5,
    // 2.5 and 3.5, and wrapping picks texels 0, 1, 0 and 1.
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1));
    EXPECT_EQ(t.ReadBack(), (std::vector<uint32_t>{0xFF111111, 0xFF222222, 0xFF111111, 0xFF222222}));
}

TEST(RasterTest, TopLeftFillRuleCoversEachPixelOnce) {
    // Additive grey through the general path (triangles) and the quad path: shared
    // edges never cover a pixel twice, and both paths cover the same pixels.
    for (bool quadPath : {true, false}) {
        GfxTestDevice t(8, 8, kGfxFmtA8R8G8B8);
        t.device->Clear(0, nullptr, kGfxClearTarget, 0, 1, 0);
        t.device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
        t.device->SetRenderState(kGfxRsSrcBlend, kGfxBlendOne);
        t.device->SetRenderState(kGfxRsDestBlend, kGfxBlendOne);
        // The colour comes from the diffuse alone and is added to a target cleared to 0, so a
        // pixel covered once reads c and one covered twice reads 0x20202020.
        t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopDisable);
        t.device->SetRenderState(kGfxRsCullMode, kGfxCullNone);
        const uint32_t c = 0x10101010;
        if (quadPath) {
            // Edges at x = 1 and 4 cover centres 1 to 3, and edges at 4 and 6.5 cover 4 to 6; the
            // y edges at 1 and 6 cover rows 1 to 5. The shared edge at x = 4 goes to the
            // right-hand quad only.
            t.DrawQuad(GfxTestDevice::Quad(1, 1, 3, 5, c));
            t.DrawQuad(GfxTestDevice::Quad(4, 1, 2.5f, 5, c));
        } else {
            // The same two rectangles as triangle lists, split on both diagonals.
            auto tri = [&](std::vector<QuadVertex> v) {
                t.device->SetFVF(kGfxFvfXyzRhw | kGfxFvfDiffuse | (1u << kGfxFvfTexCountShift));
                // The count is in triangles: 12 vertices / 3 = 4.
                ASSERT_EQ(t.device->DrawPrimitiveUP(kGfxPrimTriangleList, uint32_t(v.size() / 3), v.data(), sizeof(QuadVertex)), kGfxOk);
            };
            QuadVertex a{1, 1, 0, 1, c, 0, 0}, b{4, 1, 0, 1, c, 0, 0}, d{1, 6, 0, 1, c, 0, 0}, e{4, 6, 0, 1, c, 0, 0};
            QuadVertex f{6.5f, 1, 0, 1, c, 0, 0}, g{6.5f, 6, 0, 1, c, 0, 0};
            // The triangles abd and bed share the diagonal b–d, and bfe and fge share f–e; the
            // edge b–e is shared between the two rectangles.
            tri({a, b, d, b, e, d, b, f, e, f, g, e});
        }
        auto px = t.ReadBack();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 5;
                ASSERT_EQ(px[size_t(y * 8 + x)], inside ? c : 0u) << quadPath << " " << x << "," << y;
            }
    }
}

TEST(RasterTest, RotatedQuadMatchesAxisAlignedOneWhereBothApply) {
    // A quad whose vertices are listed in another order takes the general path
    // and must give the same pixels as the span path.
    std::mt19937 rng(3);
    std::vector<uint32_t> texels(8 * 8);
    for (auto& p : texels) p = rng() | 0xFF000000u;
    std::vector<uint32_t> results[2];
    for (int path = 0; path < 2; ++path) {
        GfxTestDevice t(12, 12, kGfxFmtA8R8G8B8);
        auto tex = t.MakeTexture(8, 8, kGfxFmtA8R8G8B8, texels);
        t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
        t.device->SetSamplerState(0, kGfxSampAddressU, kGfxTaddressClamp);
        t.device->SetSamplerState(0, kGfxSampAddressV, kGfxTaddressClamp);
        t.device->SetTexture(0, tex.Get());
        // The quad starts off the half-pixel grid and stretches 8 texels over 11 × 9 pixels, so
        // linear filtering blends texels and rounding can differ between the two paths.
        auto q = GfxTestDevice::Quad(0.5f, 1.5f, 11, 9, 0xFFFFFFFF);
        if (path == 1) {
            t.device->SetFVF(kGfxFvfXyzRhw | kGfxFvfDiffuse | (1u << kGfxFvfTexCountShift));
            // The fan order 0, 1, 3, 2 walks the rectangle's outline (top-left, top-right,
            // bottom-right, bottom-left), covering the same area with another split.
            std::vector<QuadVertex> fan = {q[0], q[1], q[3], q[2]};
            ASSERT_EQ(t.device->DrawPrimitiveUP(kGfxPrimTriangleFan, 2, fan.data(), sizeof(QuadVertex)), kGfxOk);
        } else {
            t.DrawQuad(q);
        }
        results[path] = t.ReadBack();
    }
    int differing = 0;
    for (size_t i = 0; i < results[0].size(); ++i) {
        uint32_t a = results[0][i], b = results[1][i];
        for (int sh = 0; sh < 32; sh += 8) ASSERT_LE(std::abs(int(Ch(a, sh)) - int(Ch(b, sh))), 1) << i;
        differing += a != b;
    }
    EXPECT_LT(differing, 6);
}

TEST(RasterTest, CullingFollowsWinding) {
    GfxTestDevice t(4, 4, kGfxFmtA8R8G8B8);
    t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopDisable);
    // A mirrored quad winds the other way and is culled by the default mode.
    t.DrawQuad(GfxTestDevice::Quad(3.5f, -0.5f, -4, 4, 0xFFFF0000));
    EXPECT_EQ(t.ReadBack()[0], 0u);
    t.device->SetRenderState(kGfxRsCullMode, kGfxCullNone);
    t.DrawQuad(GfxTestDevice::Quad(3.5f, -0.5f, -4, 4, 0xFFFF0000));
    EXPECT_EQ(t.ReadBack()[0], 0xFFFF0000u);
}

TEST(RasterTest, YuvSurfaceStretchesToRenderTexture) {
    GfxTestDevice t(4, 4);
    IFaceHolder<IGfxSurface> yuv;
    // Four YUY2 pixels fit in 8 bytes, two bytes per pixel, and each pair of pixels shares its
    // chroma.
    ASSERT_EQ(t.device->CreateOffscreenPlainSurface(4, 1, kGfxFmtYUY2, kGfxPoolDefault, yuv.Address()), kGfxOk);
    GfxLockedRect lr;
    ASSERT_EQ(yuv->LockRect(&lr, nullptr, kGfxLockDiscard), kGfxOk);
    // Pair 0: white and black (shared neutral chroma); pair 1: red twice.
    const uint8_t bytes[8] = {235, 128, 16, 128, 81, 90, 81, 240};
    std::memcpy(lr.bits, bytes, 8);
    yuv->UnlockRect();

    IFaceHolder<IGfxTexture> rt;
    ASSERT_EQ(t.device->CreateTexture(4, 1, 1, kGfxUsageRenderTarget, kGfxFmtX8R8G8B8, kGfxPoolDefault, rt.Address()), kGfxOk);
    IFaceHolder<IGfxSurface> level;
    rt->GetSurfaceLevel(0, level.Address());
    // StretchRect converts the YUY2 data into the X8R8G8B8 level; the size is the same, so point
    // filtering maps each pixel to one source pixel.
    ASSERT_EQ(t.device->StretchRect(yuv.Get(), nullptr, level.Get(), nullptr, kGfxTexfPoint), kGfxOk);
    // ReadBack reads render target 0, so the level is bound there to read the converted pixels.
    ASSERT_EQ(t.device->SetRenderTarget(0, level.Get()), kGfxOk);
    EXPECT_EQ(t.ReadBack(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFFFF0000}));
}

}  // namespace
