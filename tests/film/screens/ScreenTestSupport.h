#pragma once
// Fixtures of the screen and mode-driver tests: a stand-in menu library (mode
// protocol, answers, flags and the motion device, all recorded), stand-in
// screens that finish after a set number of passes, and a world with the
// graphic base on the software display, the hand-driven clock and a folder of
// loose game files.

#include <gtest/gtest.h>

#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/film/screens/MenuLibrary.h"
#include "common/IMenuBase.h"
#include "common/InterfaceBase.h"
#include "platform/core/Clock.h"
#include "platform/gfx/PresentTarget.h"
#include "tests/film/objects/ObjectTestSupport.h"
#include "tests/media/graphics/GraphicBaseFixture.h"

namespace screentest {

// A screen that runs for `passes` calls of Process, then reports it has finished
// (setting the engine's menu request first, as the library's screens do).
class FakeScreen final : public InterfaceBaseNoRef<IMenuBase> {
public:
    explicit FakeScreen(int id) : id(id) {}
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }
    int32_t Init(IGfxDevice*, IEngine*) override;
    int32_t Term() override;
    int32_t Select(int32_t) override { return 0; }
    int32_t Process() override;
    void SetCloseRequest(int32_t value) override { closeRequest = value; }
    int32_t GetCloseRequest() override { return closeRequest; }
    int32_t GetKeepBgm() override { return keepBgm; }

    const int id;
    int passes = 1;
    int processed = 0;
    int inits = 0;
    int terms = 0;
    int closeRequest = 0;
    int keepBgm = 0;
    // Request handed to the engine when the screen finishes (-1: none).
    int requestOnFinish = -1;
    // Answers given when it finishes (-1: leave as they are).
    int resFlagOnFinish = -1;

protected:
    void Start() override {}
    void Stop() override {}
};

// The stand-in library: one per test, installed while it lives.
class FakeMenuLibrary {
public:
    FakeMenuLibrary();
    ~FakeMenuLibrary();
    static FakeMenuLibrary& Current();

    // The screen of a title-side mode or an in-game request (made on first use).
    FakeScreen& Screen(int mode);
    FakeScreen& GameScreen(int request);

    std::map<int, int> nextMode;  // getNextMode answers by mode (default 2)
    int resFlag = 0;
    int replay = 0;
    int errorFlag = 0;
    int fullFlag = 0;
    int wideFlag = 0;
    int vistaDisplay = 0;
    int somFlag = 1;
    int story = 1;
    int scriptNo = 0;
    int reMenu = -100;
    std::vector<std::string> calls;  // "SomMove 5", "SomStop", "CommentSet ...", "ResetError 0"
    std::vector<std::u16string> comments;
    // Called when a screen finishes with a request (the engine's SetMenuRequest).
    std::function<void(int request)> onRequest;

    FILM::MenuLibrary table;

private:
    std::map<int, std::unique_ptr<FakeScreen>> m_screens;
    std::map<int, std::unique_ptr<FakeScreen>> m_gameScreens;
};

// The graphic base on the software display with a memory target, the clock by
// hand (starting at 10 s), the tick rate set, and loose game files.
class ScreenWorld : public GraphicBaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The pixel at (x, y) of the last presented frame, 0xAARRGGBB (alpha dropped).
    uint32_t PixelAt(int x, int y);
    // Writes a game file (a picture, a settings file).
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    void WriteText(const std::string& name, const std::string& text);

    ManualClock clock{10'000'000};
    std::unique_ptr<ScopedClockSource> scopedClock;
    std::unique_ptr<objtest::LooseFiles> files;
    std::unique_ptr<objtest::ScopedServices> services;
    std::unique_ptr<FakeMenuLibrary> lib;
};

// A flat PNG of one colour (0xAARRGGBB).
std::vector<uint8_t> FlatPng(int width, int height, uint32_t argb);

}  // namespace screentest
