// A frame that would come out the same as the one shown last is handed to the
// target as a repeat, without being drawn; anything its pixels depend on that
// changes (pictures rewritten in place, render textures cleared, drawn or
// copied into, copies from changed surfaces, vertices and their texture
// coordinates, blend, stage and sampler states) makes it drawn again, as do
// resets and targets that need the pixels once more.

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/gfx/GfxTestDevice.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// A target that asks for the pixels of every frame (a window that was just
// uncovered does so once).
class PixelsEveryTime : public MemoryPresentTarget {
public:
    bool RepeatFrame() override {
        ++asked;
        return false;
    }
    int asked = 0;
};

// One frame of the tests: a clear and an 8 x 8 quad at the top-left corner of
// a 16 x 16 back buffer, textured with `picture` unless it is null, its
// texture coordinates running from u0 to u1 across it.
struct Look {
    float x = 0;
    uint32_t diffuse = 0xFFFFFFFFu;
    float u0 = 0, u1 = 1;
    uint32_t background = kBlack;
};

void DrawFrame(GfxTestDevice& t, IGfxTexture* picture, const Look& look = Look()) {
    t.device->Clear(0, nullptr, kGfxClearTarget, look.background, 1, 0);
    t.device->SetTexture(0, picture);
    t.DrawQuad(GfxTestDevice::Quad(look.x - 0.5f, -0.5f, 8, 8, look.diffuse, look.u0, 0, look.u1, 1));
    ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
}

void Fill(IGfxTexture* texture, uint32_t colour) {
    GfxSurfaceDesc d;
    ASSERT_EQ(texture->GetLevelDesc(0, &d), kGfxOk);
    GfxLockedRect lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), kGfxOk);
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(lr.bits) + y * uint32_t(lr.pitch)))[x] = colour;
    ASSERT_EQ(texture->UnlockRect(0), kGfxOk);
}

void FillSurface(IGfxSurface* surface, uint32_t colour) {
    GfxSurfaceDesc d;
    ASSERT_EQ(surface->GetDesc(&d), kGfxOk);
    GfxLockedRect lr;
    ASSERT_EQ(surface->LockRect(&lr, nullptr, 0), kGfxOk);
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * uint32_t(lr.pitch))[x] = colour;
    ASSERT_EQ(surface->UnlockRect(), kGfxOk);
}

TEST(UnchangedFrameTest, TheSameFrameIsRepeatedWithoutBeingDrawn) {
    GfxTestDevice t(16, 16);
    auto picture = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, std::vector<uint32_t>(4, kRed));
    for (int i = 0; i < 3; ++i) DrawFrame(t, picture.Get());
    EXPECT_EQ(t.target.FrameCount(), 3u);
    EXPECT_EQ(t.target.RepeatCount(), 2u);
    EXPECT_EQ(t.target.PixelAt(3, 3), kRed);
    EXPECT_EQ(t.target.PixelAt(12, 12), kBlack);
    // The back buffer still holds the frame the repeats stand for.
    EXPECT_EQ(t.ReadBack()[3 * 16 + 3], kRed);
}

// Each change is made between two frames drawn alike (after the states the
// row sets first); the second frame must be drawn, and show the change.
// The picture is 2 x 2 texels, red on the left and green on the right, so
// with point sampling the quad's left half is red and its right half green.
struct Change {
    const char* what;
    std::function<void(GfxTestDevice&)> setUp;
    std::function<void(GfxTestDevice&, IFaceHolder<IGfxTexture>&)> make;
    Look before, after;  // how the frames before and after the change are drawn
    uint32_t expected;   // at (x, 3) after the change
    int x = 3;
};

void SetState(GfxTestDevice& t, GfxRenderState state, uint32_t value) {
    ASSERT_EQ(t.device->SetRenderState(state, value), kGfxOk);
}

// Half the diffuse alpha, blended over what is there by that alpha.
void HalfBlend(GfxTestDevice& t) {
    t.device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopSelectArg2);
    SetState(t, kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    SetState(t, kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
}

TEST(UnchangedFrameTest, EveryChangeOfWhatThePixelsDependOnRedraws) {
    auto none = [](GfxTestDevice&) {};
    auto same = [](GfxTestDevice&, IFaceHolder<IGfxTexture>&) {};
    const Look plain, half{0, 0x80FFFFFFu}, halfOverBlue{0, 0x80FFFFFFu, 0, 1, kBlue};
    constexpr uint32_t kHalfRed = 0xFF800000u, kRedBlendedWithGreen = 0xFF9F6000u;
    const Change changes[] = {
        {"picture rewritten in place", none, [](GfxTestDevice&, IFaceHolder<IGfxTexture>& p) { Fill(p.Get(), kGreen); },
         plain, plain, kGreen},
        {"another picture with other pixels", none,
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>& p) {
             p.Reset();  // its storage may be reused at the same place
             p = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, std::vector<uint32_t>(4, kBlue));
         },
         plain, plain, kBlue},
        {"vertices moved", none, same, plain, Look{8}, kRed, 11},
        {"vertex colour", none, same, plain, Look{0, 0xFF00FF00u}, kBlack},
        {"texture coordinates, the positions kept", none, same, plain, Look{0, 0xFFFFFFFFu, 0.5f, 1.5f}, kGreen},
        {"stage state", none,
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) {
             t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopSelectArg2);
         },
         plain, plain, 0xFFFFFFFFu},
        {"alpha blending switched on", HalfBlend,
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) { SetState(t, kGfxRsAlphaBlendEnable, 1); }, half, half,
         kHalfRed},
        {"source blend factor",
         [](GfxTestDevice& t) {
             HalfBlend(t);
             SetState(t, kGfxRsAlphaBlendEnable, 1);
         },
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) { SetState(t, kGfxRsSrcBlend, kGfxBlendOne); }, half, half,
         kRed},
        {"destination blend factor",
         [](GfxTestDevice& t) {
             HalfBlend(t);
             SetState(t, kGfxRsAlphaBlendEnable, 1);
         },
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) { SetState(t, kGfxRsDestBlend, kGfxBlendZero); },
         halfOverBlue, halfOverBlue, kHalfRed},
        // Texel coordinate 1.375 of the quad's sixth column: wrapped it is the
        // left texel, clamped the right one.
        {"sampler address mode", none,
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) {
             t.device->SetSamplerState(0, kGfxSampAddressU, kGfxTaddressClamp);
         },
         Look{0, 0xFFFFFFFFu, 0, 2}, Look{0, 0xFFFFFFFFu, 0, 2}, kGreen, 5},
        // Linear, the quad's fourth column takes 5/8 of the left texel and 3/8 of the right.
        {"sampler filter", none,
         [](GfxTestDevice& t, IFaceHolder<IGfxTexture>&) {
             t.device->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
         },
         plain, plain, kRedBlendedWithGreen},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        GfxTestDevice t(16, 16);
        auto picture = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, {kRed, kGreen, kRed, kGreen});
        c.setUp(t);
        DrawFrame(t, picture.Get(), c.before);
        const uint32_t was = t.target.PixelAt(c.x, 3);
        c.make(t, picture);
        DrawFrame(t, picture.Get(), c.after);
        EXPECT_EQ(t.target.RepeatCount(), 0u);
        EXPECT_EQ(t.target.FrameCount(), 2u);
        EXPECT_NE(was, c.expected) << "the change shows";
        EXPECT_EQ(t.target.PixelAt(c.x, 3), c.expected) << std::hex << t.target.PixelAt(c.x, 3);
        const uint32_t shown = t.target.PixelAt(c.x, 3);
        // Drawn alike once more, it is a repeat again.
        DrawFrame(t, picture.Get(), c.after);
        EXPECT_EQ(t.target.RepeatCount(), 1u);
        EXPECT_EQ(t.target.PixelAt(c.x, 3), shown);
    }
}

// A render texture shown by the frames, written between them in each way the
// device writes into one: the frame that shows it again must be drawn anew.
TEST(UnchangedFrameTest, ARenderTextureWrittenBetweenFramesRedrawsTheFramesThatShowIt) {
    struct Way {
        const char* what;
        // Writes the colour into the canvas (the render target then).
        std::function<void(GfxTestDevice&, uint32_t)> paint;
    };
    const Way ways[] = {
        {"cleared", [](GfxTestDevice& t, uint32_t colour) { t.device->Clear(0, nullptr, kGfxClearTarget, colour, 1, 0); }},
        {"drawn into",
         [](GfxTestDevice& t, uint32_t colour) {
             t.device->SetTexture(0, nullptr);
             t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopSelectArg2);
             t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 4, 4, colour));
             t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
         }},
        // As a movie frame is stretched from its decoding surface.
        {"stretched into from a surface",
         [](GfxTestDevice& t, uint32_t colour) {
             IFaceHolder<IGfxSurface> source, canvas;
             ASSERT_EQ(t.device->CreateOffscreenPlainSurface(4, 4, kGfxFmtX8R8G8B8, kGfxPoolSystemMem,
                                                             source.Address()),
                       kGfxOk);
             FillSurface(source.Get(), colour);
             ASSERT_EQ(t.device->GetRenderTarget(0, canvas.Address()), kGfxOk);
             ASSERT_EQ(t.device->StretchRect(source.Get(), nullptr, canvas.Get(), nullptr, kGfxTexfNone), kGfxOk);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        GfxTestDevice t(16, 16);
        IFaceHolder<IGfxTexture> canvas;
        ASSERT_EQ(t.device->CreateTexture(4, 4, 1, kGfxUsageRenderTarget, kGfxFmtX8R8G8B8, kGfxPoolDefault,
                                          canvas.Address()),
                  kGfxOk);
        IFaceHolder<IGfxSurface> canvasSurface, backBuffer;
        ASSERT_EQ(canvas->GetSurfaceLevel(0, canvasSurface.Address()), kGfxOk);
        ASSERT_EQ(t.device->GetRenderTarget(0, backBuffer.Address()), kGfxOk);
        // As a menu or a movie writes into its render texture before the frame.
        auto paint = [&](uint32_t colour) {
            t.device->SetRenderTarget(0, canvasSurface.Get());
            w.paint(t, colour);
            t.device->SetRenderTarget(0, backBuffer.Get());
        };
        paint(kRed);
        DrawFrame(t, canvas.Get());
        EXPECT_EQ(t.target.PixelAt(3, 3), kRed);
        paint(kGreen);
        DrawFrame(t, canvas.Get());
        EXPECT_EQ(t.target.RepeatCount(), 0u);
        EXPECT_EQ(t.target.PixelAt(3, 3), kGreen);
    }
}

TEST(UnchangedFrameTest, ACopyFromAChangedSurfaceRedraws) {
    GfxTestDevice t(16, 16);
    IFaceHolder<IGfxSurface> source, backBuffer;
    ASSERT_EQ(t.device->CreateOffscreenPlainSurface(4, 4, kGfxFmtX8R8G8B8, kGfxPoolSystemMem, source.Address()),
              kGfxOk);
    ASSERT_EQ(t.device->GetRenderTarget(0, backBuffer.Address()), kGfxOk);
    auto frame = [&](uint32_t colour) {
        if (colour) FillSurface(source.Get(), colour);
        t.device->Clear(0, nullptr, kGfxClearTarget, kBlack, 1, 0);
        GfxRect dest{0, 0, 8, 8};
        ASSERT_EQ(t.device->StretchRect(source.Get(), nullptr, backBuffer.Get(), &dest, kGfxTexfPoint), kGfxOk);
        ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    };
    frame(kRed);
    frame(0);
    EXPECT_EQ(t.target.RepeatCount(), 1u);
    frame(kBlue);
    EXPECT_EQ(t.target.RepeatCount(), 1u);
    EXPECT_EQ(t.target.PixelAt(3, 3), kBlue);
}

TEST(UnchangedFrameTest, PixelsWrittenAfterADrawInTheSameFrameDoNotReachThatDraw) {
    GfxTestDevice t(16, 16);
    auto picture = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, std::vector<uint32_t>(4, kRed));
    t.device->Clear(0, nullptr, kGfxClearTarget, kBlack, 1, 0);
    t.device->SetTexture(0, picture.Get());
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 8, 8, 0xFFFFFFFFu));
    Fill(picture.Get(), kGreen);
    t.DrawQuad(GfxTestDevice::Quad(7.5f, 7.5f, 8, 8, 0xFFFFFFFFu));
    ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    EXPECT_EQ(t.target.PixelAt(3, 3), kRed);
    EXPECT_EQ(t.target.PixelAt(12, 12), kGreen);
    // A picture released while the frame still draws from it stays until the
    // frame is drawn.
    t.device->Clear(0, nullptr, kGfxClearTarget, kBlack, 1, 0);
    t.device->SetTexture(0, picture.Get());
    t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 8, 8, 0xFFFFFFFFu));
    t.device->SetTexture(0, nullptr);
    picture.Reset();
    ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    EXPECT_EQ(t.target.PixelAt(3, 3), kGreen);
}

TEST(UnchangedFrameTest, AFrameWithoutAWholeClearIsDrawnOverWhatWasThere) {
    GfxTestDevice t(16, 16);
    t.device->Clear(0, nullptr, kGfxClearTarget, kBlack, 1, 0);
    ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
    // Half of white added each frame: the picture brightens frame by frame.
    t.device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    t.device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    t.device->SetRenderState(kGfxRsDestBlend, kGfxBlendOne);
    t.device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopSelectArg2);
    t.device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopSelectArg2);
    uint32_t last = t.target.PixelAt(3, 3);
    for (int i = 0; i < 2; ++i) {
        t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 8, 8, 0x40FFFFFFu));
        ASSERT_EQ(t.device->Present(nullptr, nullptr), kGfxOk);
        EXPECT_GT(t.target.PixelAt(3, 3) & 0xFF, last & 0xFF);
        last = t.target.PixelAt(3, 3);
    }
    EXPECT_EQ(t.target.RepeatCount(), 0u);
}

TEST(UnchangedFrameTest, ResetsHiddenTargetsAndTargetsThatAskGetTheFrameDrawn) {
    GfxTestDevice t(16, 16);
    auto picture = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, std::vector<uint32_t>(4, kRed));
    DrawFrame(t, picture.Get());
    // A reset (window or full-screen switch, recovery from loss): the first
    // frame after it is drawn whole, even when it is the same.
    ASSERT_EQ(t.device->Reset(&t.params), kGfxOk);
    DrawFrame(t, picture.Get());
    EXPECT_EQ(t.target.RepeatCount(), 0u);
    EXPECT_EQ(t.target.PixelAt(3, 3), kRed);

    // A lost device and its recovery.
    GfxSimulateDeviceLoss(t.device.Get(), true);
    t.device->Clear(0, nullptr, kGfxClearTarget, kBlack, 1, 0);
    EXPECT_EQ(t.device->Present(nullptr, nullptr), kGfxErrDeviceLost);
    GfxSimulateDeviceLoss(t.device.Get(), false);
    t.device->SetTexture(0, nullptr);
    ASSERT_EQ(t.device->Reset(&t.params), kGfxOk);
    DrawFrame(t, picture.Get());
    EXPECT_EQ(t.target.RepeatCount(), 0u);
    EXPECT_EQ(t.target.FrameCount(), 3u);

    // A target that wants the pixels again gets them drawn.
    PixelsEveryTime window;
    t.params.deviceWindow = &window;
    t.device->SetTexture(0, nullptr);
    ASSERT_EQ(t.device->Reset(&t.params), kGfxOk);
    for (int i = 0; i < 3; ++i) DrawFrame(t, picture.Get());
    EXPECT_EQ(window.asked, 2);
    EXPECT_EQ(window.FrameCount(), 3u);
    EXPECT_EQ(window.RepeatCount(), 0u);
    EXPECT_EQ(window.PixelAt(3, 3), kRed);
}

TEST(UnchangedFrameTest, SwitchedOffEveryFrameIsDrawnAndPresented) {
    GfxDisplayConfig config = GfxDisplayConfig::ForDesktop(1920, 1080);
    config.skipUnchangedFrames = false;
    GfxTestDevice t(16, 16, kGfxFmtX8R8G8B8, config);
    auto picture = t.MakeTexture(2, 2, kGfxFmtX8R8G8B8, std::vector<uint32_t>(4, kRed));
    for (int i = 0; i < 3; ++i) DrawFrame(t, picture.Get());
    EXPECT_EQ(t.target.FrameCount(), 3u);
    EXPECT_EQ(t.target.RepeatCount(), 0u);
    EXPECT_EQ(t.target.PixelAt(3, 3), kRed);
}

}  // namespace
