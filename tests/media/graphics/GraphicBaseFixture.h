/*
 * Gives each graphic-base test a fresh start of the singleton base on the software display. Start
 * terminates any earlier run, takes one reference on its first call only, resets the texture caps,
 * and installs a host whose callbacks read settings from the given text and build the given
 * display. The same callbacks add sleeps, window placements and screen-size changes to the public
 * fields. Tests then check those fields and `config`, and TearDown drops the one reference only if
 * Start ran.
 */
#pragma once
// Runs the graphic base on the software display with settings text, user
// settings and a memory present target given by the test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/TextureCaps.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/SoftwareGfx.h"
#include "tests/media/graphics/MapConfig.h"

// Default settings: an 800x600 window, the wide and note full-screen sizes, both modes allowed and
// X8R8G8B8. `extra` goes after these lines.
inline std::u16string GraphicsIni(const std::u16string& extra = u"") {
    return u"[DisplayWidthSize]=\"800\"\r\n[DisplayHeightSize]=\"600\"\r\n"
           u"[FullWideWidth]=\"1280\"\r\n[FullWideHeight]=\"720\"\r\n"
           u"[FullNoteWidth]=\"1024\"\r\n[FullNoteHeight]=\"576\"\r\n"
           u"[WindowModeUseable]=\"1\"\r\n[WideModeUseable]=\"1\"\r\n"
           u"[DisplayMode]=\"1\"\r\n[DisplayPixelMode]=\"X8R8G8B8\"\r\n" +
           extra;
}

class GraphicBaseTest : public testing::Test {
protected:
    void TearDown() override {
        if (m_started) DX9GraphicBase::Instance().Release();  // the stop hook terminates
    }

    // Initialises the base; false (with the message in `error`) on failure.
    bool Start(const std::u16string& ini = GraphicsIni(),
               GfxDisplayConfig display = GfxDisplayConfig::ForDesktop(1920, 1080)) {
        // Terminating first lets one test call Start several times. The reference is taken once,
        // so TearDown's single Release balances it.
        DX9GraphicBase::Terminate();
        if (!m_started) DX9GraphicBase::Instance().AddRef();  // the start hook
        m_started = true;
        GetTextureCaps() = TextureCaps{};
        GraphicBaseHost host;
        host.readSettingsText = [ini](std::u16string* text) { return *text = ini, true; };
        host.createSystem = [display] { return CreateSoftwareGfxSystem(display); };
        host.config = &config;
        host.presentTarget = &target;
        host.sleep = [this](uint32_t ms) { slept += ms; };
        host.getWindowTopLeft = [this](int* x, int* y) { return *x = windowX, *y = windowY, true; };
        host.placeWindow = [this](int x, int y, int w, int h, bool top) { placed.push_back({x, y, w, h, top ? 1 : 0}); };
        host.screenSizeChanged = [this](int w, int h) { screenSizes.push_back({w, h}); };
        DX9GraphicBase::SetHost(host);
        error[0] = 0;
        // Only a return of 1 counts as success. On failure `error` holds the message, at most 64
        // characters including the terminator.
        return DX9GraphicBase::Initialize(error, 64) == 1;
    }

    MapConfig config;
    MemoryPresentTarget target;
    char16_t error[64] = {};
    uint32_t slept = 0;
    int windowX = 100, windowY = 100;
    std::vector<std::vector<int>> placed;
    std::vector<std::vector<int>> screenSizes;

private:
    bool m_started = false;
};
