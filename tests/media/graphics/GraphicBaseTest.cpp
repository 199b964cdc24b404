// The graphic base: settings, modes and shapes, frames, device loss and reset,
// adapter switching.

#include <gtest/gtest.h>

#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/graphics/RecordingModule.h"

namespace {

using Calls = std::vector<std::string>;

// Windowed start with the default settings on a 1920x1080 desktop: an 800x600 screen in the 4:3
// shape (display type 0).
TEST_F(GraphicBaseTest, WindowedStartAndShapeToggle) {
    ASSERT_TRUE(Start()) << std::string(error, error + 10);
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), 0);
    EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), 800);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 600);
    EXPECT_EQ(DX9GraphicBase::GetDisplayType(), 0);
    // The chosen pixel format is written to the user settings under Format.
    EXPECT_EQ(config.Get(u"Format", 0), 22);
    // The first placement centres the window on the monitor.
    ASSERT_FALSE(placed.empty());
    // Traced: x = (1920 - 800) / 2 = 560 and y = (1080 - 600) / 2 = 240. The last value 0 means
    // not topmost.
    EXPECT_EQ(placed.back(), (std::vector<int>{(1920 - 800) / 2, (1080 - 600) / 2, 800, 600, 0}));

    // The wide shape keeps the width and takes height 800 * 9 / 16 = 450. The new shape is stored
    // under DisplayType.
    DX9GraphicBase::ToggleDisplayType();
    EXPECT_EQ(DX9GraphicBase::GetWindowHeight(), 450);
    EXPECT_EQ(DX9GraphicBase::GetDisplayType(), 1);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 450);
    EXPECT_EQ(config.Get(u"DisplayType", -1), 1);
    // The new y is (1080 - 450) / 2 = 315.
    EXPECT_EQ(placed.back()[1], (1080 - 450) / 2) << "re-centred after a shape change";
    DX9GraphicBase::ToggleDisplayType();
    EXPECT_EQ(DX9GraphicBase::GetWindowHeight(), 600);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 600);
}

TEST_F(GraphicBaseTest, InitialiseTwiceAndMissingSettings) {
    ASSERT_TRUE(Start());
    // Initialize on a base that is already running still reports success.
    EXPECT_EQ(DX9GraphicBase::Initialize(error, 64), 1);
    DX9GraphicBase::Terminate();
    GraphicBaseHost host;
    // A host whose settings read fails makes Initialize return 0 with the message below and last
    // error -1.
    host.readSettingsText = [](std::u16string*) { return false; };
    DX9GraphicBase::SetHost(host);
    EXPECT_EQ(DX9GraphicBase::Initialize(error, 64), 0);
    EXPECT_EQ(std::u16string(error), u"Failed to load properties information.");
    EXPECT_EQ(DX9GraphicBase::GetLastError(), -1);
    // No listed format gives no 4:3 mode.
    EXPECT_FALSE(Start(u"[DisplayMode]=\"1\"\r\n[DisplayPixelMode]=\"P8\"\r\n"));
    EXPECT_EQ(std::u16string(error), u"Failed to load adapter format.");
}

TEST_F(GraphicBaseTest, FullScreenShapes) {
    struct Case {
        const char* name;
        int monitorW, monitorH;
        int displayType;
        const char16_t* extra;
        int screenW, contentH, miniNote;
    } cases[] = {
        {"wide full screen 1280x800", 1280, 800, 1, u"[FullWideHeight]=\"800\"", 1280, 720, 0},
        {"4:3 full screen", 1920, 1080, 0, u"", 800, 600, 0},
        {"small wide monitor", 1024, 600, 0, u"", 1024, 576, 1},
        {"1366x768 with auto display falls back to the window size", 1366, 768, 1, u"[AutoDisplaySetting]=\"1\"", 800,
         600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from only the full-screen flag (WindowMode 1) and its own display type.
        config.values.clear();
        config.values[u"WindowMode"] = 1;
        config.values[u"DisplayType"] = c.displayType;
        // Settings are searched by first occurrence, so the extra line goes first.
        ASSERT_TRUE(Start(std::u16string(c.extra) + u"\r\n" + GraphicsIni(),
                          GfxDisplayConfig::ForDesktop(c.monitorW, c.monitorH)));
        EXPECT_EQ(DX9GraphicBase::IsFullScreen(), 1);
        EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), c.screenW);
        EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), c.contentH);
        EXPECT_EQ(DX9GraphicBase::IsTypeMiniNote(), c.miniNote);
        if (c.miniNote) {
            // On the small wide monitor the stored window height is 800 * 9 / 16 = 450.
            EXPECT_EQ(DX9GraphicBase::GetWindowHeight(), 800 * 9 / 16);
        }
    }
}

TEST_F(GraphicBaseTest, StoredMiniNoteShapeHoldsOnAnyMonitor) {
    // Stored by a run on a small wide monitor; this start is on a large 4:3 one.
    config.values[u"TypeMiniNote"] = 1;
    config.values[u"WindowMode"] = 1;
    config.values[u"DisplayType"] = 1;
    config.values[u"WindowHeight"] = 450;
    ASSERT_TRUE(Start(GraphicsIni(), GfxDisplayConfig::ForDesktop(1920, 1440)));
    EXPECT_EQ(DX9GraphicBase::IsTypeMiniNote(), 1);
    EXPECT_EQ(config.Get(u"TypeMiniNote", -1), 1) << "kept for the next start";
    // Full screen in the FullNote size and the wide shape, which stays offered.
    EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), 1024);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 576);
    EXPECT_EQ(DX9GraphicBase::GetDisplayType(), 1);
    EXPECT_EQ(DX9GraphicBase::CanToggleFullScreen(), 1);
    EXPECT_EQ(DX9GraphicBase::IsWideModeSelectable(), 1);
    // The window keeps the stored wide shape; the 4:3 shape gives the 4:3 full screen.
    ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(0), 0);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 450);
    DX9GraphicBase::ToggleDisplayType();
    // With the 4:3 shape selected, full screen takes the 800x600 mode instead of the FullNote
    // size.
    ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
    EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), 800);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 600);
}

// What the full-screen switch (Alt+Enter, the menu) and the wide shape may
// offer, by monitor. Each start is windowed; "second" is a further monitor to
// the right of the one in use.
TEST_F(GraphicBaseTest, FullScreenAndWideOffersFollowTheMonitor) {
    struct Monitor {
        int w, h;
    };
    struct Case {
        const char* name;
        Monitor used, second;
        int displayType, storedMiniNote, storedHeight;
        // expected: HasExactWideMode of each adapter, CanToggleFullScreen in the
        // window, the small-wide-monitor shape, then in full screen the
        // back-buffer width and IsWideModeSelectable
        int exactWide[2], canToggle, miniNote, fullWidth, wideInFullScreen;
    } cases[] = {
        {"4:3 monitor", {1600, 1200}, {0, 0}, 0, 0, 600, {1, 0}, 1, 0, 800, 0},
        {"4:3 monitor, wide window", {1600, 1200}, {0, 0}, 1, 0, 450, {1, 0}, 0, 0, 1280, 0},
        {"16:9 monitor, wide window", {1920, 1080}, {0, 0}, 1, 0, 450, {1, 0}, 1, 0, 1280, 1},
        {"16:10 monitor, wide window", {1680, 1050}, {0, 0}, 1, 0, 450, {1, 0}, 1, 0, 1280, 1},
        {"1024x600 monitor, first start", {1024, 600}, {0, 0}, 0, 0, 600, {0, 0}, 1, 1, 1024, 1},
        {"1024x600 monitor, shape stored by the last start", {1024, 600}, {0, 0}, 1, 1, 450, {0, 0}, 1, 1, 1024, 1},
        {"shape stored on a 1024x600 monitor, now on 16:9", {1920, 1080}, {0, 0}, 1, 1, 450, {1, 0}, 1, 1, 1024, 1},
        {"two adapters, the 1024x600 one in use", {1024, 600}, {1920, 1080}, 0, 0, 600, {0, 1}, 1, 1, 1024, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GfxDisplayConfig display = GfxDisplayConfig::ForDesktop(c.used.w, c.used.h);
        // The second adapter's desktop starts at x = used.w, y = 0, so it lies directly to the
        // right of the one in use.
        if (c.second.w) display.adapters.push_back(GfxDisplayConfig::AdapterForDesktop(c.second.w, c.second.h, c.used.w, 0));
        config.values.clear();
        config.values[u"WindowMode"] = 0;
        config.values[u"DisplayType"] = c.displayType;
        config.values[u"WindowHeight"] = c.storedHeight;
        config.values[u"TypeMiniNote"] = c.storedMiniNote;
        ASSERT_TRUE(Start(GraphicsIni(), display));
        // `exactWide` has two slots, so a single-adapter case checks only slot 0.
        for (int i = 0; i < int(display.adapters.size()); ++i)
            EXPECT_EQ(DX9GraphicBase::HasExactWideMode(i), c.exactWide[i] != 0) << "adapter " << i;
        EXPECT_EQ(DX9GraphicBase::IsWideModeSelectable(), 1) << "a window can always take the wide shape";
        EXPECT_EQ(DX9GraphicBase::CanToggleFullScreen(), c.canToggle);
        EXPECT_EQ(DX9GraphicBase::IsTypeMiniNote(), c.miniNote);
        EXPECT_EQ(config.Get(u"TypeMiniNote", -1), c.miniNote) << "stored for the next start";
        if (c.miniNote) {
            EXPECT_EQ(DX9GraphicBase::GetWindowHeight(), 450);
        }
        // The full-screen back-buffer width depends on the monitor: 800 for the 4:3 shape, 1280
        // for the wide one, and 1024 where the small-wide-monitor shape applies.
        ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
        EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), c.fullWidth);
        EXPECT_EQ(DX9GraphicBase::IsWideModeSelectable(), c.wideInFullScreen);
        if (c.second.w) {
            // The window moved onto the other monitor: that adapter offers the switch too.
            ASSERT_EQ(DX9GraphicBase::ChangeWindowMode(0), 0);
            // A top-left 100 pixels past the first desktop's width lies on the second adapter.
            windowX = c.used.w + 100, windowY = 10;
            ASSERT_EQ(DX9GraphicBase::CheckAdapterChange(), 1);
            ASSERT_EQ(DX9GraphicBase::SwitchAdapter(), 1);
            EXPECT_EQ(DX9GraphicBase::CanToggleFullScreen(), 1);
            // The window position is reset so the next case starts on the first monitor.
            windowX = windowY = 100;
        }
    }
}

TEST_F(GraphicBaseTest, NearestModeChoice) {
    // Equal cost and tie: the 4:3 mode wins over the wide one and the shape is 0.
    GfxDisplayConfig display = GfxDisplayConfig::ForDesktop(1920, 1080);
    auto& modes = display.adapters[0].modes;
    // The wide size asked for below is 1000x675. 1000x600 and 1000x750 each differ from it by 75
    // in height, so the two cost the same, and the tie goes to the 4:3 mode.
    modes = {{1000, 600, 60, kGfxFmtX8R8G8B8}, {1000, 750, 60, kGfxFmtX8R8G8B8}, {800, 600, 60, kGfxFmtX8R8G8B8}};
    config.values[u"WindowMode"] = 1;
    config.values[u"DisplayType"] = 1;
    ASSERT_TRUE(Start(u"[AutoWindowSetting]=\"1\"\r\n[FullWideWidth]=\"1000\"\r\n[FullWideHeight]=\"675\"\r\n" +
                          GraphicsIni(),
                      display));
    EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), 1000);
    EXPECT_EQ(DX9GraphicBase::GetDisplayType(), 0);
    EXPECT_EQ(DX9GraphicBase::GetScreenHeight(), 750);

    // A mode in another format loses against the wanted format, whatever the refresh.
    modes = {{1024, 768, 60, kGfxFmtA8R8G8B8}, {1024, 768, 85, kGfxFmtX8R8G8B8}};
    config.values[u"DisplayType"] = 0;
    ASSERT_TRUE(Start(u"[AutoWindowSetting]=\"1\"\r\n[DisplayMode]=\"3\"\r\n[DisplayPixelMode]=\"a8r8g8b8\"\r\n"
                      u"[DisplayPixelMode]=\"X8R8G8B8\"\r\n[DisplayWidthSize]=\"1024\"\r\n[DisplayHeightSize]=\"768\"\r\n",
                      display));
    EXPECT_EQ(DX9GraphicBase::GetDisplayFormat(), kGfxFmtX8R8G8B8);
    EXPECT_EQ(DX9GraphicBase::GetScreenWidth(), 1024);
}

TEST_F(GraphicBaseTest, FrameCallsModulesInKeyOrderAndPresents) {
    ASSERT_TRUE(Start());
    CallLog log;
    IFaceHolder<RecordingModule> a(new RecordingModule(&log, "8500")), b(new RecordingModule(&log, "0")),
        c(new RecordingModule(&log, "10000"));
    // Modules are registered out of key order. Each phase below runs over every module in
    // ascending key before the next phase starts.
    DX9GraphicBase::RegisterModule(a.Get(), 8500);
    DX9GraphicBase::RegisterModule(b.Get(), 0);
    DX9GraphicBase::RegisterModule(c.Get(), 10000);
    ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_EQ(log.calls, (Calls{"pre 0", "pre 8500", "pre 10000", "render 0", "render 8500", "render 10000", "post 0",
                                "post 8500", "post 10000"}));
    // One successful frame presents exactly one frame to the memory target.
    EXPECT_EQ(target.FrameCount(), 1u);
    EXPECT_EQ(target.PixelAt(0, 0), 0xFF000000u);

    // A failing step fails the frame without presenting.
    for (int32_t RecordingModule::*step :
         {&RecordingModule::preResult, &RecordingModule::renderResult, &RecordingModule::postResult}) {
        a.Get()->*step = 0;
        EXPECT_EQ(DX9GraphicBase::RenderFrame(), 0);
        EXPECT_EQ(DX9GraphicBase::GetLastError(), -5);
        a.Get()->*step = 1;
    }
    // None of the three failed frames presented, and the next good frame presents again.
    EXPECT_EQ(target.FrameCount(), 1u);
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_EQ(target.FrameCount(), 2u);
    EXPECT_EQ(DX9GraphicBase::UnregisterModule(a.Get()), 1);
}

// Holds one texture of each pool and handles device loss as modules must.
class TextureOwner final : public InterfaceBase<DXGraphicModule> {
public:
    // The texture caps' dynamic flag is set to false before the first texture is made and to true
    // before the second, so the two land in different pools.
    explicit TextureOwner(IFBuffer* fb) {
        GetTextureCaps().dynamic = false;
        managed.Assign(new DX9Texture());
        EXPECT_EQ(managed->CreateFromFrameBuffer(fb, 1), 1);
        GetTextureCaps().dynamic = true;
        dynamic.Assign(new DX9Texture());
        EXPECT_EQ(dynamic->CreateFromFrameBuffer(fb, 1), 1);
    }
    // Only the dynamic texture is released on loss and rebuilt on reset. The managed one is
    // expected to survive untouched.
    int32_t OnLostDevice() override { return dynamic->Invalidate(); }
    int32_t OnResetDevice(IGfxDevice*) override { return dynamic->Restore(); }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }

    IFaceHolder<DX9Texture> managed, dynamic;
};

TEST_F(GraphicBaseTest, DeviceLossCycle) {
    ASSERT_TRUE(Start());
    CallLog log;
    IFaceHolder<RecordingModule> a(new RecordingModule(&log, "8500")), b(new RecordingModule(&log, "0")),
        c(new RecordingModule(&log, "10000"));
    DX9GraphicBase::RegisterModule(a.Get(), 8500);
    DX9GraphicBase::RegisterModule(b.Get(), 0);
    DX9GraphicBase::RegisterModule(c.Get(), 10000);
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(4, 4, kPixelFormatA8R8G8B8), 1);
    IFaceHolder<TextureOwner> owner(new TextureOwner(fb.Get()));
    DX9GraphicBase::RegisterModule(owner.Get(), 500);
    // The returned texture is released at once. The pointer is kept only to compare its identity
    // after the reset.
    IGfxTexture* managedBefore = owner->managed->GetD3DTexture();
    managedBefore->Release();

    IGfxDevice* device = DX9GraphicBase::GetDevice();
    GfxSimulateDeviceLoss(device, true);
    // The first frame after the loss still returns 1 and marks the device lost.
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_TRUE(DX9GraphicBase::IsDeviceLost());
    // Still lost: the frame sleeps and the reset changes nothing.
    log.calls.clear();
    // While the device stays lost, the frame calls no module, sleeps at least 100 ms in total and
    // still returns 1.
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_GE(slept, 100u);

    // While the engine thread draws, its frames never reset; the main-thread poll does.
    GfxSimulateDeviceLoss(device, false);
    // The device could now be reset. With thread rendering on, though, RenderFrame leaves it lost,
    // and only an explicit ResetDevice brings it back.
    DX9GraphicBase::SetThreadRendering(1);
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(DX9GraphicBase::IsDeviceLost());

    // A module failing its reset fails the reset; every module is still called.
    b->resetResult = 0;
    EXPECT_EQ(DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen()), 0);
    EXPECT_EQ(DX9GraphicBase::GetLastError(), -4);
    EXPECT_TRUE(DX9GraphicBase::IsDeviceLost());
    EXPECT_EQ(log.calls, (Calls{"lost 0", "lost 8500", "lost 10000", "reset 0", "reset 8500", "reset 10000"}));

    b->resetResult = 1;
    log.calls.clear();
    ASSERT_EQ(DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen()), 1);
    EXPECT_FALSE(DX9GraphicBase::IsDeviceLost());
    EXPECT_EQ(log.calls, (Calls{"lost 0", "lost 8500", "lost 10000", "reset 0", "reset 8500", "reset 10000"}));
    // The reset hands the modules the same device object, not a new one.
    EXPECT_EQ(a->lastDevice, device);
    // The managed texture lived through the reset; the default-pool one was rebuilt.
    IGfxTexture* managedAfter = owner->managed->GetD3DTexture();
    EXPECT_EQ(managedAfter, managedBefore);
    managedAfter->Release();
    EXPECT_EQ(owner->dynamic->GetWidth(), 4);
    DX9GraphicBase::SetThreadRendering(0);
    EXPECT_EQ(DX9GraphicBase::RenderFrame(), 1);
    // The frames rendered while lost presented nothing, so only this frame after the reset reached
    // the target.
    EXPECT_EQ(target.FrameCount(), 1u);
}

TEST_F(GraphicBaseTest, WindowModeSwitchAndScreenSize) {
    ASSERT_TRUE(Start());
    // Going full screen stores WindowMode 1 and reports the 800x600 size through the screen-size
    // callback.
    EXPECT_EQ(DX9GraphicBase::ChangeWindowMode(1), 1);
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), 1);
    EXPECT_EQ(config.Get(u"WindowMode", -1), 1);
    ASSERT_FALSE(screenSizes.empty());
    EXPECT_EQ(screenSizes.back(), (std::vector<int>{800, 600}));
    EXPECT_EQ(placed.back().back(), 1) << "full screen is topmost";
    EXPECT_EQ(DX9GraphicBase::ChangeWindowMode(0), 0);
    EXPECT_EQ(placed.back().back(), 0);
}

TEST_F(GraphicBaseTest, AdapterSwitchChangesAdapterOnlyAfterSuccess) {
    GfxDisplayConfig display = GfxDisplayConfig::ForDesktop(1920, 1080);
    // The second adapter is a 1600x1200 desktop placed at x = 1920.
    display.adapters.push_back(GfxDisplayConfig::AdapterForDesktop(1600, 1200, 1920, 0));
    ASSERT_TRUE(Start(GraphicsIni(), display));
    CallLog log;
    IFaceHolder<RecordingModule> m(new RecordingModule(&log, "m"));
    DX9GraphicBase::RegisterModule(m.Get(), 0);
    IGfxDevice* first = DX9GraphicBase::GetDevice();

    // x = 2000 lies on the second desktop. CheckAdapterChange only detects the move and leaves the
    // current adapter unchanged.
    windowX = 2000, windowY = 10;
    ASSERT_EQ(DX9GraphicBase::CheckAdapterChange(), 1);
    EXPECT_EQ(DX9GraphicBase::GetCurrentAdapter(), 0);
    // A module failing its reset makes SwitchAdapter return 0. The adapter index and the device
    // both stay as they were.
    m->resetResult = 0;
    EXPECT_EQ(DX9GraphicBase::SwitchAdapter(), 0);
    EXPECT_EQ(DX9GraphicBase::GetCurrentAdapter(), 0);
    EXPECT_EQ(DX9GraphicBase::GetDevice(), first);
    m->resetResult = 1;
    // On success the index moves to 1, a new device is made, and the module's reset receives it.
    ASSERT_EQ(DX9GraphicBase::SwitchAdapter(), 1);
    EXPECT_EQ(DX9GraphicBase::GetCurrentAdapter(), 1);
    EXPECT_NE(DX9GraphicBase::GetDevice(), first);
    EXPECT_EQ(m->lastDevice, DX9GraphicBase::GetDevice());
    // x = 100 is back on the first desktop, so a change is reported again.
    windowX = 100;
    EXPECT_EQ(DX9GraphicBase::CheckAdapterChange(), 1);
    // x = 1950 is still on adapter 1, the one in use, so no change is reported.
    windowX = 1950;
    EXPECT_EQ(DX9GraphicBase::CheckAdapterChange(), 0);
}

TEST_F(GraphicBaseTest, YuvDetection) {
    GfxDisplayConfig display = GfxDisplayConfig::ForDesktop(1920, 1080);
    ASSERT_TRUE(Start(GraphicsIni(), display));
    EXPECT_EQ(DX9GraphicBase::IsYuvSupported(), 0) << "switched off by default";
    // Each Start terminates the earlier run, so the same display is started again with YUV use
    // switched on in the settings.
    ASSERT_TRUE(Start(u"[UseYUVSetting]=\"1\"\r\n" + GraphicsIni(), display));
    EXPECT_EQ(DX9GraphicBase::IsYuvSupported(), 1);
    EXPECT_EQ(DX9GraphicBase::IsYuvTextureSupported(), 0);
    // Without YUV texture support the YUV format is still UYVY.
    EXPECT_EQ(DX9GraphicBase::GetYuvFormat(), kGfxFmtUYVY);
    display.yuvTextures = true;
    ASSERT_TRUE(Start(u"[UseYUVSetting]=\"1\"\r\n" + GraphicsIni(), display));
    EXPECT_EQ(DX9GraphicBase::IsYuvTextureSupported(), 1);
    // With neither YUV textures nor YUV surfaces, YUV is reported as unsupported and the format
    // falls back to X8R8G8B8.
    display.yuvTextures = display.yuvSurfaces = false;
    ASSERT_TRUE(Start(u"[UseYUVSetting]=\"1\"\r\n" + GraphicsIni(), display));
    EXPECT_EQ(DX9GraphicBase::IsYuvSupported(), 0);
    EXPECT_EQ(DX9GraphicBase::GetYuvFormat(), kGfxFmtX8R8G8B8);
}

}  // namespace
