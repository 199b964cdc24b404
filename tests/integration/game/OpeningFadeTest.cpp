// Screens opened while a play's opening fade is still under way: the save
// screen at once after New Game, and the return-to-title question at once
// after a restart. Each shows over the game instead of the black the fade had
// reached, and the game comes back in full afterwards.

#include <gtest/gtest.h>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

using OpeningFadeTest = PlayTest;

TEST_F(OpeningFadeTest, AScreenOpenedDuringTheOpeningFadeShows) {
    GamePlan plan;
    plan.scripts = {{plan.startScript, SceneScript(kSceneA, 60)}};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(NewGameFromTitle());
    FILM::FILMEngine& e = run.Engine();
    auto backInTheGame = [&] {
        return run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; });
    };

    // Ctrl+S in the first moments of the new game.
    run.Key('S', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); })) << Describe();
    EXPECT_LT(e.GetCurrentTick(), 24u) << "asked within the first second";
    EXPECT_TRUE(Shows(colour::kSaveScreen)) << "the save screen, " << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(backInTheGame()) << Describe();
    ASSERT_TRUE(run.RunFor(600));
    EXPECT_TRUE(Shows(colour::kSceneA)) << "the game in full, " << Describe();

    // Ctrl+R, the restart, sets the opening fade going again; Ctrl+T at once.
    run.Key('R', true);
    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScriptChange; })) << Describe();
    ASSERT_TRUE(backInTheGame()) << Describe();
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    EXPECT_LT(e.GetCurrentTick(), 24u) << "asked within the first second";
    EXPECT_TRUE(Shows(colour::kReturnQuestion)) << "the question, " << Describe();
    run.Key(wnd::VK_BACK);  // no
    ASSERT_TRUE(backInTheGame()) << Describe();
    // The restarted script shows its picture again once it has loaded.
    EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }, 3000)) << "the game in full, " << Describe();
}

}  // namespace
}  // namespace integration
