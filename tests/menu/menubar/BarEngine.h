#pragma once
// A stand-in engine for the in-game menu bar: the play state the bar reads,
// the commands it gives (recorded as text), sprites that remember their colour
// and a click map over the bar's strip that tells the strip from the screen
// below it. Time runs on a hand-driven clock.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SystemMenu/MenuBar.h"
#include "SystemMenu/Menus.h"
#include "platform/core/Clock.h"
#include "tests/menu/support/FakeEngine.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {

// A place on the bar in screen pixels of the 800 x 600 window, normalised.
inline Point BarPoint(float x, float y) { return {x / 800.0f, y / 600.0f}; }

struct ColourSprite : FakeSprite {
    GfxColor colour = 0;
    int colourSets = 0;
    using FakeSprite::FakeSprite;
    int32_t SetColor(GfxColor c) override {
        colour = c;
        ++colourSets;
        return 1;
    }
};

// The bar's click map: the strip is the top 80 pixels; below it the cursor is
// outside the map. Items are rectangles in screen pixels, item i as region i + 1.
struct BarMap : InterfaceBase<ICMap> {
    std::vector<FILM::BarRect> items;
    bool loaded = false;
    bool SetScreenSize(int32_t, int32_t) override { return true; }
    bool Load(IFile* file) override {
        loaded = file != nullptr;
        return loaded;
    }
    int32_t HitTest(float x, float y) override {
        if (!loaded) return -1;
        const float px = x * 800, py = y * 600;
        if (py >= 80) return -1;
        for (size_t i = 0; i < items.size(); ++i) {
            const FILM::BarRect& r = items[i];
            if (px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h) return int32_t(i) + 1;
        }
        return 0;
    }
};

class BarEngine : public FakeEngine {
public:
    // ---- play state the test sets
    int selectPending = 0, selectShowing = 0, listMode = 0, skipBlocked = 0, replayMode = 0;
    int autoMode = 0, paused = 0, state = 1, speedIndex = 0, feelingChanged = 0, musicBox = 0;
    int clickNow = 0, cancelNow = 0;
    uint32_t autoModeStart = 0;
    std::map<std::u16string, int> gameInts;
    std::vector<FILM::BarRect> mapItems;  // the items of every map the bar loads

    // ---- what the bar did
    std::vector<std::string> calls;
    std::vector<std::u16string> music;
    std::vector<ColourSprite*> sprites;  // in creation order
    std::vector<BarMap*> maps;

    float Speed() const { return speedIndex == 0 ? 1.0f : speedIndex == 1 ? 2.0f : 4.0f; }

    IFace* CreateObject(int kind) override {
        if (kind == 3) {
            auto* s = new ColourSprite(this);
            liveSprites.insert(s);
            sprites.push_back(s);
            return s;
        }
        if (kind == 5) {
            auto* m = new BarMap();
            m->items = mapItems;
            maps.push_back(m);
            return m;
        }
        return FakeEngine::CreateObject(kind);
    }
    int GetGameInt(const char16_t* name) override {
        auto it = gameInts.find(name);
        return it == gameInts.end() ? 0 : it->second;
    }
    void SetFeelingChanged(int flag) override {
        feelingChanged = flag;
        calls.push_back("SetFeelingChanged " + std::to_string(flag));
    }
    int GetFeelingChanged() override { return feelingChanged; }
    void SetStartRequest(int r) override {
        startRequest = r;
        calls.push_back("SetStartRequest " + std::to_string(r));
    }
    void PlaySe(const char16_t* name) override { music.push_back(name); }
    int SetSpeed(int index) override {
        speedIndex = index;
        calls.push_back("SetSpeed " + std::to_string(index));
        return 1;
    }
    int GetReplayMode() override { return replayMode; }
    int TogglePause() override {
        paused = !paused;
        calls.push_back("TogglePause");
        return 1;
    }
    int OpenMenu(int request) override {
        calls.push_back("OpenMenu " + std::to_string(request));
        return 1;
    }
    int ChangeScript(int kind) override {
        calls.push_back("ChangeScript " + std::to_string(kind));
        return 1;
    }
    int OpenReturnDialog(int kind) override {
        calls.push_back("OpenReturnDialog " + std::to_string(kind));
        return 1;
    }
    int GetScriptListMode() override { return listMode; }
    int IsPaused() override { return paused; }
    void SetSkipMode(bool on) override { calls.push_back(std::string("SetSkipMode ") + (on ? "1" : "0")); }
    bool IsSkipBlocked() override { return skipBlocked != 0; }
    int GetState() override { return state; }
    float GetSpeed() override { return Speed(); }
    int GetSpeedIndex() override { return speedIndex; }
    void ToggleAutoMode() override {
        autoMode = !autoMode;
        calls.push_back("ToggleAutoMode");
    }
    void RequestBackSelect(bool search) override {
        calls.push_back(std::string("RequestBackSelect ") + (search ? "1" : "0"));
    }
    void SetSuperSkip(bool on) override { calls.push_back(std::string("SetSuperSkip ") + (on ? "1" : "0")); }
    bool GetAutoMode() override { return autoMode != 0; }
    int GetAutoModeStart() override { return int(autoModeStart); }
    bool IsSelectPending() override { return selectPending != 0; }
    int IsSelectShowing() override { return selectShowing; }
    int GetInputState(int index) override { return index == 0 ? clickNow : 0; }
    int IsCancelInput() override { return cancelNow; }
    int GetUseMusicBox() override { return musicBox; }
};

// A bar driven tick by tick on a hand-driven clock; the bar is the library's
// one static object, started for each test and stopped after it.
class MenuBarTest : public ScreenTest<BarEngine> {
protected:
    ManualClock clock{10'000'000};  // ten seconds in: the clock is never 0
    ScopedClockSource useClock{&clock};
    FILM::MenuBar& bar = MENU::Menus().menuBar;

    void TearDown() override {
        while (bar.RefCount() > 0) bar.Release();
    }
    void Start() {
        bar.Init(&device, &engine);
        bar.AddRef();
    }
    // One tick with the cursor at a place (and a click when asked).
    void Tick(Point p, bool click = false, uint32_t now = 0) {
        engine.MoveTo(p);
        engine.clickNow = click ? 1 : 0;
        bar.Process(now);
        engine.clickNow = 0;
    }
    std::vector<SpriteState> Drawn() { return ScreenTest::Drawn(bar); }
};

}  // namespace menutest
