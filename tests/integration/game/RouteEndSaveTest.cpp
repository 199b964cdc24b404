// The save offer at the end of a route, as a player meets it: the feeling
// gauge popup, then the save screen, then the game goes on (mid-story) or the
// title comes back with the picture of the ending reached; the same after a
// return-to-title question the player declined; a quit question declined over
// the save screen of an ending, which comes back; a load of the slot saved
// there, whose first music is the track that was playing; and the route point
// of the route change, kept through the emptied back log, a save and a load.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/film/engine/FILMEngine.h"
#include "common/PanelryExports.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

namespace fs = std::filesystem;

// The last scene of the first route, and the first scene of the second: the
// route library ends the route between them. The story's last scene before
// its first ending.
constexpr const char* kRouteLast = "00/00-01-A20";
constexpr const char* kNextRouteFirst = "01/01-01-A00";
constexpr const char* kEndingScene = "05/05-01-A14";

class RouteEndSaveTest : public PlayTest {
protected:
    // A new game from the title on `first`; the route position is set as if
    // the story had been played up to it.
    bool PlayFrom(const std::string& first, int route, int scene) {
        GamePlan plan;
        plan.startScript = first;
        plan.scripts = {{kRouteLast, SceneScript(kSceneA, 4)},
                        {kNextRouteFirst, SceneScript(kSceneB, 60)},
                        {kEndingScene, SceneScript(kSceneA, 4)}};
        if (!StartProgram(plan) || !NewGameFromTitle()) return false;
        run.Engine().SetGameInt(u"ROUTE", route);
        run.Engine().SetGameInt(u"SCENE", scene);
        return true;
    }

    // Waits for the feeling-gauge popup and checks it is the one on screen.
    bool FeelingPopupOpens() {
        if (!run.RunUntil([&] { return run.GamePopupOpen(); })) return false;
        EXPECT_EQ(run.Engine().GetPopupKind(), REQ_SAVEFEEL);
        // The popup takes input from the pass before its first frame is shown.
        EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kFeelingPopup); }))
            << std::hex << ColourAt(kRightX, kMiddleY);
        return true;
    }

    // Picks an item of the popup (0 save, 1 no). Its items take no choice while
    // its bars fill (1.5 s of the menu library's own clock, which is real
    // time): the decide key is pressed until the popup takes it.
    bool AnswerFeelingPopup(int item) {
        for (int i = 0; i <= item; ++i) {
            run.Key(wnd::VK_RIGHT);
            run.Step();
        }
        return run.RunUntil([&] {
            if (!run.GamePopupOpen()) return true;
            run.Key(wnd::VK_RETURN);
            return false;
        });
    }

    // Saves in the first slot of the open save screen and leaves it.
    bool SaveInFirstSlotAndLeave() {
        if (!run.RunUntil([&] { return run.GameMenuOpen(); })) {
            ADD_FAILURE() << "no save screen; " << Describe();
            return false;
        }
        EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSaveScreen); }))
            << std::hex << ColourAt(kRightX, kMiddleY);
        run.Key(wnd::VK_DOWN);
        run.Step();
        run.Key(wnd::VK_RETURN);
        const fs::path slot = fs::path(folder) / "Save" / "Slot00.dat";
        if (!run.RunUntil([&] { return fs::exists(slot) && fs::file_size(slot) > 0; })) {
            ADD_FAILURE() << "nothing saved; " << Describe();
            return false;
        }
        run.Key(wnd::VK_BACK);
        return true;
    }

    // Opens the load screen (Ctrl+L) and loads the first slot; true once the
    // loaded game runs.
    bool LoadFirstSlot() {
        run.Key('L', true);
        if (!run.RunUntil([&] { return run.GameMenuOpen(); })) return false;
        EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kLoadScreen); }));
        run.Key(wnd::VK_DOWN);
        run.Step();
        run.Key(wnd::VK_RETURN);
        const uint64_t ticks = run.Engine().GetTicksDone();
        return run.RunUntil([&] {
            return run.Mode() == 1 && run.Engine().GetState() == FILM::kStateRunning &&
                   run.Engine().GetTicksDone() > ticks + 2;
        });
    }

    // The back log's route points: name, script and how many flags each keeps.
    std::vector<std::string> RoutePoints() {
        FILM::BackLog& log = run.Engine().GetBackLog();
        std::vector<std::string> points;
        for (const std::u16string& name : log.GetRoutePointNames()) {
            const FILM::BLog_RoutePoint* p = log.GetRoutePoint(name);
            points.push_back(WideToUtf8(name) + " " + WideToUtf8(p->GetPath()) + " " +
                             std::to_string(p->GetFlags() ? p->GetFlags()->Count() : 0) + " flags");
        }
        return points;
    }
};

TEST_F(RouteEndSaveTest, MidStoryTheGaugePopupLeadsToTheSaveScreenAndTheGameGoesOn) {
    ASSERT_TRUE(PlayFrom(kRouteLast, 0, 20));
    ASSERT_TRUE(FeelingPopupOpens());
    EXPECT_EQ(WideToUtf8(run.Engine().GetScriptName()), kNextRouteFirst) << "offered at the change into the next route";
    ASSERT_TRUE(AnswerFeelingPopup(0));
    ASSERT_TRUE(SaveInFirstSlotAndLeave());
    ASSERT_TRUE(GameGoesOn());
    EXPECT_TRUE(Shows(colour::kSceneB)) << "the next route's first scene is on screen";
    const size_t back = run.Mix().Frames();
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(run.Mix().Hears(kStoryTone, back, run.Mix().Frames())) << "and its music plays";
    EXPECT_EQ(run.Mode(), 1);
}

TEST_F(RouteEndSaveTest, AtAnEndingTheGaugePopupLeadsToTheSaveScreenThenToTheTitleWithTheEndingPicture) {
    ASSERT_TRUE(PlayFrom(kEndingScene, 32, 14));
    ASSERT_TRUE(FeelingPopupOpens());
    EXPECT_TRUE(run.Engine().IsEndOfGamePending());
    ASSERT_TRUE(AnswerFeelingPopup(0));
    ASSERT_TRUE(SaveInFirstSlotAndLeave());
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 2 && run.Menu() != nullptr; }))
        << "the title after the ending; " << Describe();
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(Shows(colour::kEnding, kLeftX)) << "the ending's picture behind the title, " << std::hex
                                                << ColourAt(kLeftX, kMiddleY);
    EXPECT_TRUE(Shows(colour::kTitleScreen, kRightX));
    EXPECT_NE(run.Engine().GetSystemBool(u"EndClear"), 0);
}

TEST_F(RouteEndSaveTest, AQuitQuestionDeclinedOverTheSaveScreenOfAnEndingLeadsBackToIt) {
    ASSERT_TRUE(PlayFrom(kEndingScene, 32, 14));
    // A return-to-title question declined earlier in the scene: the question
    // popup then last led back to the game itself.
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the opening fade is over";
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn());
    ASSERT_TRUE(FeelingPopupOpens());
    ASSERT_TRUE(AnswerFeelingPopup(0));
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); })) << Describe();
    EXPECT_TRUE(Shows(colour::kSaveScreen)) << std::hex << ColourAt(kRightX, kMiddleY);

    // Ctrl+Q over the save screen, answered no.
    run.Key('Q', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    EXPECT_TRUE(Shows(colour::kQuitQuestion)) << std::hex << ColourAt(kRightX, kMiddleY);
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(run.RunUntil([&] { return run.Popup() == nullptr && run.GameMenuOpen(); })) << Describe();
    ASSERT_TRUE(run.RunFor(700));
    EXPECT_TRUE(run.GameMenuOpen()) << Describe();
    EXPECT_TRUE(Shows(colour::kSaveScreen)) << "the save screen again, " << Describe();

    // It still saves, and the title follows.
    ASSERT_TRUE(SaveInFirstSlotAndLeave());
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 2 && run.Menu() != nullptr; }))
        << "the title after the ending; " << Describe();
}

TEST_F(RouteEndSaveTest, ADeclinedReturnToTitleQuestionIsNotAskedAgainAtTheRouteEnd) {
    ASSERT_TRUE(PlayFrom(kRouteLast, 0, 20));
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the opening fade is over";
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); }));
    EXPECT_EQ(run.Engine().GetState(), FILM::kStateReturnDialog);
    EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kReturnQuestion); }))
        << std::hex << ColourAt(kRightX, kMiddleY);
    run.Key(wnd::VK_BACK);  // no
    ASSERT_TRUE(GameGoesOn());
    EXPECT_TRUE(Shows(colour::kSceneA));

    ASSERT_TRUE(FeelingPopupOpens());
    EXPECT_FALSE(Shows(colour::kReturnQuestion));
    ASSERT_TRUE(AnswerFeelingPopup(1));  // no save
    ASSERT_TRUE(GameGoesOn());
    EXPECT_TRUE(Shows(colour::kSceneB));
    EXPECT_EQ(WideToUtf8(run.Engine().GetScriptName()), kNextRouteFirst);
}

TEST_F(RouteEndSaveTest, LoadingASlotWhoseFirstTrackWasTheLastOnePlayedPlaysIt) {
    ASSERT_TRUE(PlayFrom(kRouteLast, 0, 20));
    ASSERT_TRUE(FeelingPopupOpens());
    ASSERT_TRUE(AnswerFeelingPopup(0));
    ASSERT_TRUE(SaveInFirstSlotAndLeave());
    ASSERT_TRUE(GameGoesOn());
    const size_t playing = run.Mix().Frames();
    ASSERT_TRUE(run.RunFor(500));
    ASSERT_TRUE(run.Mix().Hears(kStoryTone, playing, run.Mix().Frames()));

    // The slot saved at the start of the scene that plays now, whose music is
    // the same track.
    ASSERT_TRUE(LoadFirstSlot()) << "the loaded game runs";
    EXPECT_EQ(WideToUtf8(run.Engine().GetScriptName()), kNextRouteFirst);
    const size_t loaded = run.Mix().Frames();
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(run.Mix().Hears(kStoryTone, loaded, run.Mix().Frames()))
        << "the loaded scene's music; its level "
        << run.Mix().ToneLevel(kStoryTone, loaded, run.Mix().Frames() - loaded);
    EXPECT_TRUE(Shows(colour::kSceneB));
}

// Moving into the next route, the route library marks a route point and then
// empties the back log: the point stays, and a save and a load keep it.
TEST_F(RouteEndSaveTest, TheRoutePointOfTheRouteChangeOutlivesTheClearedBackLogThroughASaveAndALoad) {
    ASSERT_TRUE(PlayFrom(kRouteLast, 0, 20));
    ASSERT_TRUE(FeelingPopupOpens());
    const std::vector<std::string> points = RoutePoints();
    ASSERT_EQ(points.size(), 1u) << "the route point of the change";
    EXPECT_EQ(points[0].substr(0, 6), "SP103 ") << points[0];
    EXPECT_EQ(run.Engine().GetBackLogCount(), 0) << "the back log was emptied";
    ASSERT_TRUE(AnswerFeelingPopup(0));
    ASSERT_TRUE(SaveInFirstSlotAndLeave());
    ASSERT_TRUE(GameGoesOn());
    ASSERT_TRUE(LoadFirstSlot()) << Describe();
    EXPECT_EQ(RoutePoints(), points);
}

}  // namespace
}  // namespace integration
