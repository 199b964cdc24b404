// Screens opened while a play's opening fade is still under way: the save
// screen at once after New Game, the return-to-title question at once after a
// restart, the full-screen switch, and the save offer of a route that ends
// within the fade. Each shows over the game instead of the black the fade had
// reached, and the game comes back in full afterwards.

#include <gtest/gtest.h>

#include "GameEngine/film/engine/FILMEngine.h"
#include "common/PanelryExports.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

class OpeningFadeTest : public PlayTest {
protected:
    // A new game from the title whose first scene shows scene A for a minute.
    bool NewGameOfSceneA() {
        GamePlan plan;
        plan.scripts = {{plan.startScript, SceneScript(kSceneA, 60)}};
        return StartProgram(plan) && NewGameFromTitle();
    }
    bool BackInTheGame() {
        FILM::FILMEngine& e = run.Engine();
        return run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; });
    }
};

TEST_F(OpeningFadeTest, AScreenOpenedDuringTheOpeningFadeShows) {
    ASSERT_TRUE(NewGameOfSceneA());
    FILM::FILMEngine& e = run.Engine();

    // Ctrl+S in the first moments of the new game.
    run.Key('S', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); })) << Describe();
    EXPECT_LT(e.GetCurrentTick(), 24u) << "asked within the first second";
    EXPECT_TRUE(Shows(colour::kSaveScreen)) << "the save screen, " << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(BackInTheGame()) << Describe();
    ASSERT_TRUE(run.RunFor(600));
    EXPECT_TRUE(Shows(colour::kSceneA)) << "the game in full, " << Describe();

    // Ctrl+R, the restart, sets the opening fade going again; Ctrl+T at once.
    run.Key('R', true);
    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScriptChange; })) << Describe();
    ASSERT_TRUE(BackInTheGame()) << Describe();
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    EXPECT_LT(e.GetCurrentTick(), 24u) << "asked within the first second";
    EXPECT_TRUE(Shows(colour::kReturnQuestion)) << "the question, " << Describe();
    run.Key(wnd::VK_BACK);  // no
    ASSERT_TRUE(BackInTheGame()) << Describe();
    // The restarted script shows its picture again (each step waits for the
    // pictures being decoded) once the fade is over.
    EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the game in full, " << Describe();
}

// Alt+Enter in the first moments of a new game: the switch's own picture
// (the system base) covers the game while the display changes.
TEST_F(OpeningFadeTest, TheFullScreenSwitchDuringTheOpeningFadeShowsItsPicture) {
    ASSERT_TRUE(NewGameOfSceneA());
    FILM::FILMEngine& e = run.Engine();
    run.Key(wnd::VK_RETURN, false, true);
    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScreenSwitch; })) << Describe();
    EXPECT_LT(e.GetCurrentTick(), 24u) << "asked within the first second";
    ASSERT_TRUE(run.RunUntil([&] {
        return e.GetState() != FILM::kStateScreenSwitch || Shows(colour::kSystemBase);
    })) << Describe();
    EXPECT_EQ(e.GetState(), FILM::kStateScreenSwitch);
    EXPECT_TRUE(Shows(colour::kSystemBase)) << "the switch's picture, " << Describe();
    ASSERT_TRUE(BackInTheGame()) << Describe();
    EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }, 1000)) << "the game in full, " << Describe();
}

// The last scene of the first route lasts a third of a second: the route ends,
// and its save offer (the feeling-gauge popup) opens, while the opening fade
// of the new game is still under way.
TEST_F(OpeningFadeTest, TheSaveOfferOfARouteEndingDuringTheOpeningFadeShows) {
    constexpr const char* kRouteLast = "00/00-01-A20";
    constexpr const char* kNextRouteFirst = "01/01-01-A00";
    GamePlan plan;
    plan.startScript = kRouteLast;
    const std::string end = Timecode(0, 8);
    plan.scripts = {{kRouteLast, Command("CreateBG", {Timecode(0), "0", kSceneA, end}) + Command("Next", {end})},
                    {kNextRouteFirst, SceneScript(kSceneB, 60)}};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(WaitForTitle());
    run.Key(wnd::VK_RIGHT);
    run.Step();
    run.Key(wnd::VK_RETURN);
    FILM::FILMEngine& e = run.Engine();
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 1 && static_cast<Thread&>(e).IsStarted(); })) << Describe();
    // The route position of that scene, set after the game start has reset
    // it and before the first tick, at which so short a scene names the next.
    ASSERT_TRUE(run.Await([&] { return e.IsAwaitingFirstTick(); })) << Describe();
    e.SetGameInt(u"ROUTE", 0);
    e.SetGameInt(u"SCENE", 20);
    const uint64_t start = run.NowMs();

    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateMenu; })) << Describe();
    EXPECT_LT(run.NowMs() - start, 1000u) << "offered within the opening fade";
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    EXPECT_EQ(e.GetPopupKind(), REQ_SAVEFEEL);
    EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kFeelingPopup); })) << "the popup, " << Describe();
}

}  // namespace
}  // namespace integration
