// The mode driver over the engine thread: the start without the start
// settings file, the wait for the engine thread with no game running and after
// a play list was left, and the switch to full screen and back in a game.

#include <gtest/gtest.h>

#include <vector>

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/PanelryExports.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

using ModeDriverTest = PlayTest;

TEST_F(ModeDriverTest, WithoutTheStartSettingsFileTheTitleOpensWithoutTryingAGame) {
    GamePlan plan;
    plan.startSettings = false;
    ASSERT_TRUE(StartProgram(plan));
    std::vector<int> modes;
    ASSERT_TRUE(run.RunUntil([&] {
        if (modes.empty() || modes.back() != run.Mode()) modes.push_back(run.Mode());
        return run.Mode() == 2 && run.Menu() != nullptr;
    })) << Describe();
    EXPECT_EQ(modes, (std::vector<int>{0, 2})) << "the logo, then the title; no game";
    ASSERT_TRUE(run.RunFor(100));
    EXPECT_TRUE(Shows(colour::kTitleScreen, kRightX));
    EXPECT_TRUE(Shows(0x000000, kLeftX)) << "no title background named";
}

TEST_F(ModeDriverTest, TheWaitForTheEngineThreadEndsWithoutOneAndEmptiesAPlayListLeftBehind) {
    GamePlan plan;
    plan.scripts = {{"00/00-01-A00", SceneScript(kSceneA, 60)}, {"00/00-01-A01", SceneScript(kSceneB, 60)}};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(WaitForTitle());
    FILM::FILMEngine& e = run.Engine();
    EXPECT_TRUE(e.WaitStopped(0)) << "no engine thread: nothing to wait for";

    // A play list of two scripts, left during the first through the return to the title.
    e.AddScriptList(u"00/00-01-A00");
    e.AddScriptList(u"00/00-01-A01");
    ASSERT_TRUE(NewGameFromTitle());
    EXPECT_EQ(e.GetScriptListMode(), 1);
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }));
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    run.Key(wnd::VK_LEFT);  // yes
    run.Step();
    run.Key(wnd::VK_RETURN);
    // A list leads back to the gallery once the engine thread has ended.
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 5; })) << Describe();
    EXPECT_EQ(e.GetPlayListSize(), 0u) << "the second script is not played by a later list";
}

TEST_F(ModeDriverTest, FullScreenAndBackInAGameLeaveTheDisplayFlagClear) {
    GamePlan plan;
    plan.scripts = {{"00/00-01-A00", SceneScript(kSceneA, 60)}};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }));
    FILM::FILMEngine& e = run.Engine();
    for (const int full : {1, 0}) {
        SCOPED_TRACE(full ? "to full screen" : "back to the window");
        // Left set by something before, the display flag is settled anew by the switch.
        SetVistaDisplay(1);
        run.Key(wnd::VK_RETURN, false, true);  // Alt+Enter
        ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScreenSwitch; })) << Describe();
        ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; }))
            << Describe();
        EXPECT_EQ(DX9GraphicBase::IsFullScreen(), full);
        // This platform never reports the system version that wants objects
        // released on the thread that drops them: every switch clears the flag.
        EXPECT_EQ(CheckVistaDisplay(), 0);
        const uint64_t ticks = e.GetTicksDone();
        ASSERT_TRUE(run.RunFor(500));
        EXPECT_GT(e.GetTicksDone(), ticks + 5) << "the game goes on";
        EXPECT_TRUE(Shows(colour::kSceneA, 400, 300)) << Describe();
    }
}

}  // namespace
}  // namespace integration
