// The engine thread end to end, headless, on a hand-driven clock: game start
// from the start script, the route library choosing the next script, the
// preload 20 ticks before the end and the swap, speeds, pause, commands by
// thread message, the engine states, the story's end and failed starts.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/film/engine/EngineKeys.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Text.h"

namespace enginetest {
namespace {

constexpr uint32_t kCtrl = 0x40000000;
constexpr uint32_t kSpace = 0x20;

class EngineRunTest : public EngineTest {
protected:
    // The first three scenes of the first route, as the route library names them.
    void LearnRoute() {
        engine.SetGameInt(u"ROUTE", 0);
        engine.SetGameInt(u"SCENE", 1);
        char16_t buffer[260] = {};
        ASSERT_EQ(GetBackScriptFile(&engine, buffer, 260), 1);
        p0 = buffer;
        p1 = NextPathFrom(0, 0);
        p2 = NextPathFrom(0, 1);
        ASSERT_FALSE(p1.empty());
        ASSERT_FALSE(p2.empty());
        engine.ClearGameFlags();
    }

    // What the mode driver does before a new game: the first script from the
    // start script settings.
    void NameStartScript() {
        std::u16string path = GetEngineSettings().GetString(u"[StartScript]", u"");
        std::u16string text = ReadSettingsFile(path, 1024);
        engine.SetScriptName(TextGetString(text, MakeSettingsPattern(u"[StartScript]"), u"").c_str());
    }

    std::u16string MainScript() {
        FILM::IScriptLayer* layer = engine.MainSlot().GetLayer();
        return layer ? layer->GetScriptName() : u"";
    }

    // A new game whose first script is name with the given text.
    bool StartWith(const std::u16string& name, const std::string& text) {
        WriteScript(name, text);
        engine.SetScriptName(name.c_str());
        return StartGame();
    }

    StandInLayer* MainLayer() { return static_cast<StandInLayer*>(engine.MainSlot().GetLayer()); }

    // Steps until the engine has done tick t of the running script.
    bool StepTo(uint32_t t) {
        while (engine.GetCurrentTick() < t)
            if (!Step()) return false;
        return engine.GetCurrentTick() == t;
    }

    // Enters a state whose fade runs on the millisecond clock, waits until the
    // fade has started and lets its time pass.
    bool FadeThrough(int state, uint64_t ms) {
        if (!WaitFor([&] { return engine.GetState() == state && engine.GetSubstate() >= 1; })) {
            ADD_FAILURE() << "state " << engine.GetState() << " step " << engine.GetSubstate();
            return false;
        }
        AdvanceMs(ms);
        return true;
    }

    // Presses a key and waits until the engine has taken its message.
    bool Key(uint32_t code) {
        const uint64_t before = engine.GetMessagesHandled();
        engine.OnKey(code);
        return WaitFor([&] { return engine.GetMessagesHandled() > before; });
    }

    std::u16string p0, p1, p2;
};

TEST_F(EngineRunTest, FirstScriptFromStartSettingsThenPreloadAndSwap) {
    InitEngine();
    LearnRoute();
    WriteFile("Ini/StartScript.ini", "[StartScript]=\"" + WideToUtf8(p0) + "\"\r\n");
    WriteScript(p0, "[Next]=\"00:02:00\"\r\n");  // 48 ticks
    WriteScript(p1, "[Next]=\"00:10:00\"\r\n");
    engine.SetGameInt(u"SCENE", 9);  // a new game's reset puts it back
    NameStartScript();
    EXPECT_EQ(engine.GetState(), FILM::kStateIdle);

    ASSERT_TRUE(StartGame());
    EXPECT_EQ(engine.GetState(), FILM::kStateRunning);
    EXPECT_EQ(MainScript(), p0);
    EXPECT_EQ(engine.GetGameInt(u"ROUTE"), 0);
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 0);
    const uint32_t end = engine.MainSlot().GetEndTime();
    EXPECT_EQ(end, 49u);  // played from frame 1
    // Authored for 800 x 450: centred in 600 lines on a 4:3 screen.
    const bool wide = DX9GraphicBase::GetDisplayType() == 1;
    const float scale = wide && DX9GraphicBase::IsFullScreen() == 1 ? 1.6f : 1.0f;
    EXPECT_EQ(MainLayer()->placement, (std::vector<float>{-0.5f, wide ? -0.5f : 74.5f, scale}));

    // The scheduler runs 22 ticks ahead: the layer's "[Next]" asks the route
    // library at end - 22, the engine preloads what it named at end - 20.
    ASSERT_TRUE(StepTo(end - 23));
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 0);
    ASSERT_TRUE(StepTo(end - 22));
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 1);
    ASSERT_TRUE(StepTo(end - 21));
    EXPECT_FALSE(engine.PreloadSlot().HasLayer());
    ASSERT_TRUE(StepTo(end - 20));
    EXPECT_TRUE(engine.PreloadSlot().IsLoaded());
    EXPECT_EQ(engine.GetScriptName(), p1);
    EXPECT_EQ(engine.GetSystemBool(p0.c_str()), -1);  // read

    // At the end the slots swap and the clock starts again at 0.
    ASSERT_TRUE(StepTo(end - 1));
    ASSERT_TRUE(Step());
    EXPECT_EQ(engine.GetCurrentTick(), 0u);
    EXPECT_EQ(MainScript(), p1);
    EXPECT_FALSE(engine.PreloadSlot().HasLayer());
    EXPECT_EQ(engine.MainSlot().GetStartFrame(), 0u);
    ASSERT_TRUE(Step());
    EXPECT_EQ(engine.GetCurrentTick(), 1u);
    EXPECT_EQ(engine.GetState(), FILM::kStateRunning);
}

// A run that ends with its next script preloaded leaves nothing of it to the
// next run.
TEST_F(EngineRunTest, ARunEndingWithAPreloadedScriptLeavesNoneBehind) {
    InitEngine();
    LearnRoute();
    WriteScript(p1, "[Next]=\"00:10:00\"\r\n");
    ASSERT_TRUE(StartWith(p0, "[Next]=\"00:02:00\"\r\n"));
    ASSERT_TRUE(StepTo(engine.MainSlot().GetEndTime() - 20));
    ASSERT_TRUE(engine.PreloadSlot().IsLoaded());
    StopEngine();
    EXPECT_FALSE(engine.PreloadSlot().HasLayer());
}

TEST_F(EngineRunTest, SpeedKeysScaleTheClock) {
    config.values[u"Skip"] = 1;  // unread text may be skipped
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/long", "[Next]=\"10:00:00\"\r\n"));
    StandInLayer* layer = MainLayer();

    struct Case {
        uint32_t key;
        int index;
        size_t seeks;  // back in step after leaving the two fastest speeds
    } cases[] = {{kCtrl | '2', 1, 0}, {kCtrl | '4', 2, 0}, {kCtrl | '6', 3, 0}, {kCtrl | '8', 4, 0},
                 {kCtrl | '6', 3, 0}, {kCtrl | '1', 0, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Key(c.key));
        ASSERT_EQ(engine.GetSpeedIndex(), c.index);
        const float factor = FILM::EngineClock::kSpeeds[c.index];
        EXPECT_EQ(engine.GetSpeed(), factor);
        EXPECT_EQ(layer->speed, factor);
        EXPECT_EQ(layer->Seeks().size(), c.seeks);
        const uint32_t t0 = engine.GetCurrentTick();
        const uint64_t done = engine.GetTicksDone();
        AdvanceMs(1000);
        ASSERT_TRUE(WaitFor([&] { return engine.GetTicksDone() > done; }));
        EXPECT_EQ(engine.GetCurrentTick(), t0 + uint32_t(24 * factor)) << "speed index " << c.index;
    }
}

// Between ticks the engine thread waits instead of looking at the clock again
// and again: a thread message is taken at once, in one pass of its own; a move
// of the clock short of the next tick costs nothing; the move onto it gives
// the tick, in one pass too.
TEST_F(EngineRunTest, BetweenTicksTheEngineWaitsForAMessageOrTheNextTick) {
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/long", "[Next]=\"10:00:00\"\r\n"));
    ASSERT_TRUE(StepTicks(2));
    const uint32_t tick = engine.GetCurrentTick();
    const uint64_t ticks = engine.GetTicksDone();
    auto waiting = [&] { return engine.IsWaitingForTick(); };
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(WaitFor(waiting));
        const uint64_t passes = engine.GetPassCount();
        const uint64_t handled = engine.GetMessagesHandled();
        // Esc as the mode driver forwards it: dropped, as the game is not full screen.
        ASSERT_TRUE(engine.PostMessage(FILM::kMsgLeaveFullScreen));
        ASSERT_TRUE(WaitFor([&] { return engine.GetMessagesHandled() > handled && waiting(); }));
        EXPECT_EQ(engine.GetPassCount(), passes + 1) << "message " << i;
    }
    EXPECT_EQ(engine.GetTicksDone(), ticks) << "no tick while the clock stood";
    const uint64_t passes = engine.GetPassCount();
    clock.AdvanceMicros(kTickMicros / 2);
    ASSERT_TRUE(Step());
    ASSERT_TRUE(WaitFor(waiting));
    EXPECT_EQ(engine.GetPassCount(), passes + 1);
    EXPECT_EQ(engine.GetCurrentTick(), tick + 1);
    EXPECT_EQ(engine.GetTicksDone(), ticks + 1);
}

TEST_F(EngineRunTest, SpeedKeysAreIgnoredOnAnUnreadScript) {
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/long", "[Next]=\"10:00:00\"\r\n"));
    ASSERT_TRUE(Key(kCtrl | '8'));
    EXPECT_EQ(engine.GetSpeedIndex(), 0);
    EXPECT_EQ(engine.GetSpeed(), 1.0f);
}

TEST_F(EngineRunTest, PauseHoldsTheClockWhereItStood) {
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/long", "[Next]=\"10:00:00\"\r\n"));
    ASSERT_TRUE(StepTicks(3));
    const uint32_t t0 = engine.GetCurrentTick();
    ASSERT_TRUE(Key(kSpace));
    ASSERT_EQ(engine.IsPaused(), 1);
    EXPECT_EQ(engine.GetPauseCount(), 1);
    EXPECT_EQ(MainLayer()->pauses, 1);
    AdvanceMs(5000);  // time passes while paused
    ASSERT_TRUE(Key(kCtrl | 'P'));
    ASSERT_EQ(engine.IsPaused(), 0);
    EXPECT_EQ(engine.GetPauseCount(), 0);
    EXPECT_EQ(MainLayer()->resumes, 1);
    ASSERT_TRUE(Step());
    EXPECT_EQ(engine.GetCurrentTick(), t0 + 1);
}

TEST_F(EngineRunTest, ChapterTitleShownAgainMovesItsFadesEachFrame) {
    struct Title final : FILM::IChapterTitle {
        void ShowTelop() override {}
        void HideTelop() override {}
        void UpdateTelopFades(uint32_t) override { ++updates; }
        std::atomic<int> updates{0};
    };
    static Title title;  // outlives the engine thread even when a check fails
    title.updates = 0;
    engine.SetChapterTitle(&title);
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/long", "[Next]=\"10:00:00\"\r\n"));
    ASSERT_TRUE(StepTicks(2));
    EXPECT_FALSE(engine.IsChapterTitleShown());
    EXPECT_EQ(title.updates, 0);
    engine.SetChapterTitleShown(1);  // as a declined popup does
    EXPECT_TRUE(engine.IsChapterTitleShown());
    ASSERT_TRUE(StepTicks(2));
    EXPECT_TRUE(WaitFor([&] { return title.updates >= 1; })) << "the title fades in over the game";
    StopEngine();
    engine.SetChapterTitle(nullptr);
}

TEST_F(EngineRunTest, StatesAsCommandsEnterThem) {
    InitEngine();
    engine.SetInGameStates(states);
    LearnRoute();
    WriteScript(p0, "[Next]=\"00:04:00\"\r\n");
    WriteScript(p1, "[Next]=\"00:10:00\"\r\n");
    engine.SetScriptName(p0.c_str());
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(StepTicks(2));

    // In-game menu (3) and the return question (5) hold the game paused until closed.
    ASSERT_TRUE(Key(kCtrl | 'S'));
    ASSERT_EQ(engine.GetState(), FILM::kStateMenu);
    EXPECT_EQ(engine.GetMenuRequest(), REQ_SAVE);
    EXPECT_EQ(engine.IsPaused(), 1);
    states->close = true;
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));
    EXPECT_EQ(engine.IsPaused(), 0);

    ASSERT_TRUE(Key(kCtrl | 'T'));
    ASSERT_EQ(engine.GetState(), FILM::kStateReturnDialog);
    EXPECT_EQ(engine.GetPopupKind(), 1);
    states->close = true;
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));

    if (DX9GraphicBase::CanToggleFullScreen()) {
        engine.PostMessage(FILM::kMsgFullScreen, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateScreenSwitch; }));
        states->close = true;
        ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));
    }

    // Ctrl+K on a script without a skip point: a 500 ms fade out in state 4,
    // then the clock stands at the script's end and the next script follows.
    const uint32_t end = engine.MainSlot().GetEndTime();
    engine.OnKey(kCtrl | 'K');
    ASSERT_TRUE(FadeThrough(FILM::kStateScriptChange, 500));
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));
    EXPECT_EQ(engine.GetJumpFlag(), 1);
    EXPECT_EQ(engine.GetPauseCount(), 0);
    ASSERT_TRUE(Step());
    EXPECT_EQ(MainScript(), p1);
    EXPECT_EQ(engine.GetCurrentTick(), 0u);
    EXPECT_GT(end, 3u);
}

TEST_F(EngineRunTest, SkipKeyLandsOneSecondBeforeTheSkipPoint) {
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/skip", "[SkipFRAME]=\"00:01:12\"\r\n[Next]=\"00:10:00\"\r\n"));
    ASSERT_TRUE(StepTicks(2));
    const uint32_t target = engine.MainSlot().GetChangeTarget();
    EXPECT_EQ(target, 37u);  // 36 frames after frame 1
    engine.OnKey(kCtrl | 'K');
    ASSERT_TRUE(FadeThrough(FILM::kStateScriptChange, 500));
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));
    EXPECT_EQ(engine.GetJumpFlag(), 0);
    EXPECT_EQ(MainLayer()->Seeks().back(), (std::vector<uint32_t>{target - 24, 0}));
    ASSERT_TRUE(Step());
    EXPECT_EQ(engine.GetCurrentTick(), target - 23);
}

TEST_F(EngineRunTest, ScriptWithoutANextOneWaitsAtItsEnd) {
    InitEngine();
    ASSERT_TRUE(StartWith(u"00/exit", "[Exit]=\"00:01:00\"\r\n"));
    const uint32_t end = engine.MainSlot().GetEndTime();
    ASSERT_TRUE(StepTo(end + 5));
    EXPECT_EQ(engine.GetState(), FILM::kStateRunning);
    EXPECT_EQ(MainScript(), u"00/exit");
    EXPECT_FALSE(engine.PreloadSlot().HasLayer());
}

TEST_F(EngineRunTest, PlayListEndsTheStoryWithTheEndFade) {
    InitEngine();
    engine.SetInGameStates(states);
    WriteScript(u"00/listed", "[Next]=\"00:01:00\"\r\n");
    EXPECT_EQ(engine.AddScriptList(u"00/listed"), 1);
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(MainScript(), u"00/listed");
    // No save menu in list mode: the save key is dropped.
    ASSERT_TRUE(Key(kCtrl | 'S'));
    EXPECT_EQ(engine.GetState(), FILM::kStateRunning);
    EXPECT_EQ(engine.IsPaused(), 0);

    const uint32_t end = engine.MainSlot().GetEndTime();
    ASSERT_TRUE(StepTo(end - 1));
    ASSERT_TRUE(Step());
    ASSERT_TRUE(FadeThrough(FILM::kStateEndFade, 1000));
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateIdle; }));
    EXPECT_FALSE(engine.IsRunning());
}

TEST_F(EngineRunTest, BackSelectGoesToThePreviousScriptThroughTheRouteLibrary) {
    InitEngine();
    LearnRoute();
    WriteScript(p0, "[Next]=\"00:02:00\"\r\n");
    WriteScript(p1, "[Next]=\"00:02:00\"\r\n");
    engine.SetScriptName(p0.c_str());
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(StepTo(engine.MainSlot().GetEndTime() - 1));
    ASSERT_TRUE(Step());
    ASSERT_EQ(MainScript(), p1);
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 1);

    engine.RequestBackSelect(false);
    const uint32_t end = engine.MainSlot().GetEndTime();
    ASSERT_TRUE(StepTo(end - 20));
    EXPECT_EQ(engine.GetScriptName(), p0);
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 0);
    ASSERT_TRUE(StepTo(end - 1));
    ASSERT_TRUE(Step());
    EXPECT_EQ(MainScript(), p0);
    EXPECT_FALSE(engine.IsBackSelect());
}

TEST_F(EngineRunTest, StartFailsWithoutAScript) {
    struct Case {
        const char16_t* name;
        bool listMode;
        int loads;  // the first load and the fallbacks the route library named
    } cases[] = {{u"", false, 0}, {u"00/missing", false, 17}, {u"00/missing", true, 1}};
    InitEngine();
    for (const Case& c : cases) {
        if (c.listMode)
            engine.AddScriptList(c.name);
        else
            engine.SetScriptName(c.name);
        {
            std::lock_guard<std::mutex> lock(layersLock);
            layers.clear();
        }
        ASSERT_TRUE(engine.Start(-1));
        ASSERT_TRUE(engine.WaitStopped());
        EXPECT_EQ(engine.GetState(), FILM::kStateIdle);
        std::lock_guard<std::mutex> lock(layersLock);
        EXPECT_EQ(layers.empty() ? 0 : layers.front()->loads.load(), c.loads) << WideToUtf8(c.name);
        engine.SetScriptListMode(0);
    }
}


TEST_F(EngineRunTest, SuperSkipPassesReadScriptsAndStopsAtAnUnreadOne) {
    config.values[u"SuperSkip"] = 1;
    InitEngine();
    LearnRoute();
    engine.SetGameInt(u"ROUTE", 0);
    engine.SetGameInt(u"SCENE", 2);
    char16_t buffer[260] = {};
    ASSERT_EQ(GetNextScriptFile(&engine, buffer, 260), 1);
    const std::u16string p3 = buffer;
    engine.ClearGameFlags();
    for (const auto& name : {p0, p1, p2, p3}) WriteScript(name, "[Next]=\"00:10:00\"\r\n");
    for (const auto& name : {p0, p1, p2}) engine.SetSystemBool(name.c_str(), 1);  // read before
    engine.SetScriptName(p0.c_str());
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(StepTicks(2));

    engine.OnKey(kCtrl | 'F');
    ASSERT_TRUE(FadeThrough(FILM::kStateScriptChange, 500));
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateRunning; }));
    EXPECT_EQ(engine.GetScriptName(), p3);
    EXPECT_TRUE(engine.PreloadSlot().IsLoaded());
    EXPECT_FALSE(engine.IsSuperSkip());
    ASSERT_TRUE(Step());  // the clock stands at the end: the swap
    EXPECT_EQ(MainScript(), p3);
    EXPECT_EQ(engine.GetCurrentTick(), 0u);
    EXPECT_EQ(engine.GetSpeedIndex(), 0);
    EXPECT_EQ(engine.GetGameInt(u"SCENE"), 3);
}

TEST_F(EngineRunTest, ChoiceTimesOutWithoutAPickOrTakesThePlayersPick) {
    for (int playerPick : {-2, 1}) {
        RecordingWindow window;
        RecordingSounds sounds;
        engine.SetMessageWindow(&window);
        engine.SetEngineSounds(&sounds);
        config.values[u"Skip"] = 1;
        if (!initialized) InitEngine();
        ASSERT_TRUE(StartWith(u"00/choice", "[SetSELECT]=\"00:02:00, 00:03:00, Stay, Leave\"\r\n[Next]=\"00:10:00\"\r\n"));
        ASSERT_TRUE(Key(kCtrl | '4'));
        ASSERT_EQ(engine.GetSpeedIndex(), 2);
        ASSERT_TRUE(StepTo(49));  // the choice is shown at frame 1 + 48
        EXPECT_EQ(engine.GetSpeedIndex(), 0);  // a choice plays at the first speed
        EXPECT_EQ(window.options, 2);
        EXPECT_EQ(window.shown, 1);
        EXPECT_TRUE(engine.IsSelectPending());
        ASSERT_TRUE(Key(kCtrl | '2'));  // no speed keys while a choice is pending
        EXPECT_EQ(engine.GetSpeedIndex(), 0);
        window.pick = playerPick;
        ASSERT_TRUE(StepTo(72));  // ends at frame 73 when nothing was picked
        EXPECT_EQ(engine.GetSelectResult(), playerPick == -2 ? -1 : 1);
        EXPECT_EQ(engine.IsSelectShowing(), 0);
        EXPECT_EQ(window.fadedOut, 1);
        EXPECT_EQ(engine.GetBackLog().GetSelectRecord(u"00/choice"), playerPick == -2 ? -1 : 1);
        // Shown (view), then cancel for no pick or select for a pick.
        EXPECT_EQ(sounds.systemSe, (std::vector<int>{5, playerPick == -2 ? 0 : 1}));
        EXPECT_EQ(window.flashed, playerPick == -2 ? -9 : 1);
        EXPECT_EQ(engine.GetSpeedIndex(), 2);  // and gives back the speed it found
        StopEngine();
        engine.SetMessageWindow(nullptr);
        engine.SetEngineSounds(nullptr);
    }
}


// How a story ends after the running script: the route library ends it, or a
// replay reaches its last script. Either way the end fade follows and the
// engine goes idle.
TEST_F(EngineRunTest, StoryEndsAfterTheRunningScript) {
    for (const bool replay : {false, true}) {
        if (!initialized) InitEngine();
        LearnRoute();
        WriteScript(p0, "[Next]=\"00:02:00\"\r\n");
        WriteScript(p1, "[Next]=\"00:02:00\"\r\n");
        engine.SetReplayMode(replay ? 1 : 0);
        engine.SetReplayEndName(replay ? p1 : u"");
        engine.SetScriptName(p0.c_str());
        ASSERT_TRUE(StartGame());
        if (!replay) engine.SetGameInt(u"ROUTE", -1);  // the route library ended the story
        const uint32_t end = engine.MainSlot().GetEndTime();
        ASSERT_TRUE(StepTo(end - 1));
        EXPECT_FALSE(engine.PreloadSlot().HasLayer());
        ASSERT_TRUE(Step());
        ASSERT_TRUE(FadeThrough(FILM::kStateEndFade, 1000));
        ASSERT_TRUE(WaitFor([&] { return engine.GetState() == FILM::kStateIdle; }));
        EXPECT_EQ(MainScript(), p0);
        StopEngine();
    }
    engine.SetReplayMode(0);
}

TEST_F(EngineRunTest, RouteEndAtTheSwapOpensTheSaveScreen) {
    InitEngine();
    engine.SetInGameStates(states);
    LearnRoute();
    WriteScript(p0, "[Next]=\"00:02:00\"\r\n");
    WriteScript(p1, "[Next]=\"00:10:00\"\r\n");
    engine.SetScriptName(p0.c_str());
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(StepTo(engine.MainSlot().GetEndTime() - 1));
    engine.SetRouteEnd(1);  // as the route library does when a route ends
    ASSERT_TRUE(Step());
    EXPECT_EQ(MainScript(), p1);
    EXPECT_EQ(engine.GetState(), FILM::kStateMenu);
    EXPECT_EQ(engine.GetPopupKind(), 10);
    EXPECT_EQ(engine.GetSubstate(), 11);
    EXPECT_EQ(engine.GetPopupFromMenu(), 1);
    EXPECT_EQ(engine.IsPaused(), 1);
    EXPECT_EQ(engine.OpenRouteEndSave(), 0) << "refused while the offer runs";
}

}  // namespace
}  // namespace enginetest
