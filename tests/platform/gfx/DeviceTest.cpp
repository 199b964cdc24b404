// Device behaviour outside drawing: defaults, state blocks, locks, loss and
// reset, caps and format checks, present.

#include <gtest/gtest.h>

#include "tests/platform/gfx/GfxTestDevice.h"

namespace {

// Tests the software device apart from rasterising: the state defaults after creation and after
// Reset, the recording of state blocks, the locking rules for textures, and the lost, not-reset
// and reset cycle with default-pool resources. It also covers caps and format checks that follow
// GfxDisplayConfig, and Present into the in-memory target. Rs, Tss and Samp each read one value
// back into a variable that starts at 0, so a getter that fails reads as 0. Samp always reads
// sampler 0.
uint32_t Rs(IGfxDevice* d, GfxRenderState s) {
    uint32_t v = 0;
    d->GetRenderState(s, &v);
    return v;
}
uint32_t Tss(IGfxDevice* d, uint32_t stage, GfxTextureStageState s) {
    uint32_t v = 0;
    d->GetTextureStageState(stage, s, &v);
    return v;
}
uint32_t Samp(IGfxDevice* d, GfxSamplerState s) {
    uint32_t v = 0;
    d->GetSamplerState(0, s, &v);
    return v;
}

TEST(DeviceTest, DefaultStatesAfterCreationAndReset) {
    GfxTestDevice t(8, 8);
    // check runs twice, once after creation and once after Reset, so it shows that Reset restores
    // the defaults and does not keep the values set in between.
    auto check = [&] {
        EXPECT_EQ(Rs(t.device.Get(), kGfxRsAlphaBlendEnable), 0u);
        EXPECT_EQ(Rs(t.device.Get(), kGfxRsSrcBlend), uint32_t(kGfxBlendOne));
        EXPECT_EQ(Rs(t.device.Get(), kGfxRsDestBlend), uint32_t(kGfxBlendZero));
        EXPECT_EQ(Rs(t.device.Get(), kGfxRsCullMode), uint32_t(kGfxCullCCW));
        EXPECT_EQ(Tss(t.device.Get(), 0, kGfxTssColorOp), uint32_t(kGfxTopModulate));
        EXPECT_EQ(Tss(t.device.Get(), 0, kGfxTssAlphaOp), uint32_t(kGfxTopSelectArg1));
        EXPECT_EQ(Tss(t.device.Get(), 1, kGfxTssColorOp), uint32_t(kGfxTopDisable));
        EXPECT_EQ(Samp(t.device.Get(), kGfxSampMagFilter), uint32_t(kGfxTexfPoint));
        EXPECT_EQ(Samp(t.device.Get(), kGfxSampAddressU), uint32_t(kGfxTaddressWrap));
        IFaceHolder<IGfxTexture> bound;
        t.device->GetTexture(0, bound.Address());
        EXPECT_TRUE(bound.IsNull());
    };
    check();
    // tex stays alive through the Reset, so a null stage-0 binding afterwards means Reset unbinds
    // the texture, not that the texture was freed.
    auto tex = t.MakeTexture(2, 2, kGfxFmtA8R8G8B8, std::vector<uint32_t>(4, 0));
    t.device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    t.device->SetTextureStageState(1, kGfxTssColorOp, kGfxTopModulate);
    t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
    t.device->SetTexture(0, tex.Get());
    // The texture is in the managed pool (MakeTexture's default), which does not block Reset;
    // LossAndResetCycle shows that a default-pool texture does.
    ASSERT_EQ(t.device->Reset(&t.params), kGfxOk);
    check();
}

TEST(DeviceTest, RecordedStateBlockAppliesOnlyWhatWasSet) {
    GfxTestDevice t(8, 8);
    ASSERT_EQ(t.device->BeginStateBlock(), kGfxOk);
    t.device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    t.device->SetSamplerState(0, kGfxSampMinFilter, kGfxTexfLinear);
    IFaceHolder<IGfxStateBlock> block;
    ASSERT_EQ(t.device->EndStateBlock(block.Address()), kGfxOk);
    EXPECT_EQ(Rs(t.device.Get(), kGfxRsAlphaBlendEnable), 0u) << "recording does not change the device";
    t.device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    ASSERT_EQ(block->Apply(), kGfxOk);
    EXPECT_EQ(Rs(t.device.Get(), kGfxRsAlphaBlendEnable), 1u);
    EXPECT_EQ(Samp(t.device.Get(), kGfxSampMinFilter), uint32_t(kGfxTexfLinear));
    EXPECT_EQ(Rs(t.device.Get(), kGfxRsSrcBlend), uint32_t(kGfxBlendSrcAlpha));
}

TEST(DeviceTest, LockRectanglesAreExclusiveAndSingle) {
    GfxTestDevice t(8, 8);
    IFaceHolder<IGfxTexture> tex;
    ASSERT_EQ(t.device->CreateTexture(8, 4, 1, 0, kGfxFmtA8R8G8B8, kGfxPoolManaged, tex.Address()), kGfxOk);
    GfxLockedRect whole, part;
    ASSERT_EQ(tex->LockRect(0, &whole, nullptr, 0), kGfxOk);
    EXPECT_NE(tex->LockRect(0, &part, nullptr, 0), kGfxOk) << "second lock";
    tex->UnlockRect(0);
    GfxRect r{2, 1, 8, 4};  // right and bottom one past the last pixel
    ASSERT_EQ(tex->LockRect(0, &part, &r, 0), kGfxOk);
    // The locked rectangle starts one row down and two pixels across, so its offset is one pitch
    // plus 2 × 4 bytes, which is whole.pitch + 8.
    EXPECT_EQ(static_cast<uint8_t*>(part.bits), static_cast<uint8_t*>(whole.bits) + whole.pitch + 8);
    tex->UnlockRect(0);
    // The rejected rectangles are right past the width (9 > 8), bottom past the height (5 > 4), an
    // empty width (left == right == 3) and a negative left.
    for (GfxRect bad : {GfxRect{0, 0, 9, 4}, GfxRect{0, 0, 8, 5}, GfxRect{3, 0, 3, 4}, GfxRect{-1, 0, 2, 2}})
        EXPECT_NE(tex->LockRect(0, &part, &bad, 0), kGfxOk);
    // Each lock above failed, so no lock is held and UnlockRect must fail too.
    EXPECT_NE(tex->UnlockRect(0), kGfxOk);
    // Render targets cannot be locked.
    IFaceHolder<IGfxTexture> rt;
    ASSERT_EQ(t.device->CreateTexture(4, 4, 1, kGfxUsageRenderTarget, kGfxFmtX8R8G8B8, kGfxPoolDefault, rt.Address()), kGfxOk);
    EXPECT_NE(rt->LockRect(0, &part, nullptr, 0), kGfxOk);
}

TEST(DeviceTest, LossAndResetCycle) {
    GfxTestDevice t(8, 8);
    EXPECT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    // FrameCount counts the frames presented into the memory target.
    EXPECT_EQ(t.target.FrameCount(), 1u);
    // While the device is lost, Present, TestCooperativeLevel and Reset all report
    // kGfxErrDeviceLost.
    ASSERT_TRUE(GfxSimulateDeviceLoss(t.device.Get(), true));
    EXPECT_EQ(t.device->Present(nullptr, nullptr), kGfxErrDeviceLost);
    EXPECT_EQ(t.device->TestCooperativeLevel(), kGfxErrDeviceLost);
    EXPECT_EQ(t.device->Reset(&t.params), kGfxErrDeviceLost);
    GfxSimulateDeviceLoss(t.device.Get(), false);
    // Ending the loss leaves the device in the not-reset state until a Reset succeeds.
    EXPECT_EQ(t.device->TestCooperativeLevel(), kGfxErrDeviceNotReset);

    // Default-pool storage blocks the reset until it is released; managed survives.
    IFaceHolder<IGfxTexture> managed, dynamic;
    ASSERT_EQ(t.device->CreateTexture(4, 4, 1, 0, kGfxFmtA8R8G8B8, kGfxPoolManaged, managed.Address()), kGfxOk);
    ASSERT_EQ(t.device->CreateTexture(4, 4, 1, kGfxUsageDynamic, kGfxFmtA8R8G8B8, kGfxPoolDefault, dynamic.Address()), kGfxOk);
    // Only the dynamic texture counts here; the managed one is not in the default pool.
    EXPECT_EQ(GfxDefaultPoolCount(t.device.Get()), 1);
    // Reset is refused while the dynamic default-pool texture is still alive.
    EXPECT_NE(t.device->Reset(&t.params), kGfxOk);
    // Releasing the holder's reference brings the default-pool count to 0, after which Reset can
    // succeed.
    dynamic.Reset();
    EXPECT_EQ(GfxDefaultPoolCount(t.device.Get()), 0);
    // params is reused, so this Reset also resizes the back buffer, and after the next Present the
    // target's width must be 16.
    t.params.backBufferWidth = 16;
    ASSERT_EQ(t.device->Reset(&t.params), kGfxOk);
    EXPECT_EQ(t.device->TestCooperativeLevel(), kGfxOk);
    EXPECT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    EXPECT_EQ(t.target.Width(), 16);
    GfxSurfaceDesc d;
    // The managed texture still answers after Reset.
    EXPECT_EQ(managed->GetLevelDesc(0, &d), kGfxOk);
}

TEST(DeviceTest, CapsAndFormatChecksFollowTheDisplayConfig) {
    GfxDisplayConfig config = GfxDisplayConfig::ForDesktop(1280, 800);
    // pow2Only, dynamicTextures and yuvTextures must show up in the caps and format checks that
    // follow.
    config.pow2Only = true;
    config.dynamicTextures = false;
    config.yuvTextures = true;
    GfxTestDevice t(8, 8, kGfxFmtX8R8G8B8, config);
    GfxCaps caps;
    t.device->GetDeviceCaps(&caps);
    EXPECT_TRUE(caps.textureCaps & kGfxTexCapsPow2);
    EXPECT_FALSE(caps.caps2 & kGfxCaps2DynamicTextures);
    EXPECT_GE(caps.maxTextureWidth, 4096u);
    IFaceHolder<IGfxTexture> tex;
    // 800 × 600 is refused because the sizes are not powers of two, while 1024 × 512 is accepted.
    EXPECT_NE(t.device->CreateTexture(800, 600, 1, 0, kGfxFmtA8R8G8B8, kGfxPoolManaged, tex.Address()), kGfxOk);
    EXPECT_EQ(t.device->CreateTexture(1024, 512, 1, 0, kGfxFmtA8R8G8B8, kGfxPoolManaged, tex.Address()), kGfxOk);
    for (GfxFormat f : {kGfxFmtA8R8G8B8, kGfxFmtX8R8G8B8, kGfxFmtR5G6B5, kGfxFmtYUY2, kGfxFmtUYVY})
        EXPECT_EQ(t.system->CheckDeviceFormat(0, kGfxFmtX8R8G8B8, 0, kGfxRtypeTexture, f), kGfxOk) << f;
    EXPECT_EQ(t.system->CheckDeviceFormatConversion(0, kGfxFmtYUY2, kGfxFmtX8R8G8B8), kGfxOk);
    // A format value the device does not know must be rejected.
    EXPECT_NE(t.system->CheckDeviceFormat(0, kGfxFmtX8R8G8B8, 0, kGfxRtypeTexture, GfxFormat(1234)), kGfxOk);
    // The desktop size is a full-screen mode; larger modes are not offered.
    bool desktop = false;
    // Every mode is checked for width: none may be wider than the 1280 desktop, and the 1280 × 800
    // mode must be among them.
    for (uint32_t i = 0; i < t.system->GetAdapterModeCount(0, kGfxFmtX8R8G8B8); ++i) {
        GfxDisplayMode m;
        t.system->EnumAdapterModes(0, kGfxFmtX8R8G8B8, i, &m);
        EXPECT_LE(m.width, 1280u);
        desktop |= m.width == 1280 && m.height == 800;
    }
    EXPECT_TRUE(desktop);
}

TEST(DeviceTest, PresentedFrameCanBeWrittenAsPng) {
    GfxTestDevice t(6, 4);
    // The whole 6 × 4 target is cleared, so PixelAt(5, 3), the bottom-right pixel, must hold the
    // clear colour after Present.
    t.device->Clear(0, nullptr, kGfxClearTarget, 0xFF336699, 1, 0);
    ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    EXPECT_EQ(t.target.PixelAt(5, 3), 0xFF336699u);
    std::string path = testing::TempDir() + "/gfx_present.png";
    EXPECT_TRUE(t.target.WritePng(path));
    // Writing to a directory that does not exist must return false.
    EXPECT_FALSE(t.target.WritePng("/nonexistent-dir/x.png"));
}

}  // namespace
