// In-game screens whose base picture is missing from the game: the player sees
// nothing to pick from, so keys that move and pick on them neither save nor
// leave the game; the cancel key closes them and the game goes on. None of
// them is a dead end: the quit question that cannot be shown stands confirmed,
// the feeling popup that cannot be shown ends by itself, and a settings tab
// whose page cannot be shown leaves the page shown before.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GameEngine/film/engine/FILMEngine.h"
#include "common/PanelryExports.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

namespace fs = std::filesystem;

class MissingPictureTest : public PlayTest {
protected:
    bool GameGoesOn() {
        FILM::FILMEngine& e = run.Engine();
        return run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; });
    }
    // Clicks a point of the frame once the pointer has rested on it.
    void ClickAt(FramePoint p) {
        run.MoveTo(p.x, p.y);
        run.Step();
        run.Step();
        run.Click();
        run.Step();
    }
    // Each direction key, then Return, a step apart.
    void MoveAndPick() {
        for (const uint32_t key : {wnd::VK_DOWN, wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP}) {
            run.Key(key);
            run.Step();
            run.Key(wnd::VK_RETURN);
            run.Step();
        }
    }
};

TEST_F(MissingPictureTest, KeysPickNothingOnAnUnseenSaveScreenOrReturnQuestion) {
    GamePlan plan;
    plan.scripts = {{plan.startScript, SceneScript(kSceneA, 60)}};
    plan.leftOut = {"System/SaveLoad/Save.png", "System/Exit/Popup_Title.png"};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the opening fade is over";

    // Ctrl+S: the save screen runs without its picture.
    run.Key('S', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen(); })) << Describe();
    MoveAndPick();
    ASSERT_TRUE(run.RunFor(500));
    EXPECT_TRUE(run.GameMenuOpen()) << Describe();
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Save" / "Slot00.dat")) << "nothing was saved";
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn()) << Describe();

    // Ctrl+T: the return question without its picture.
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    MoveAndPick();
    ASSERT_TRUE(run.RunFor(500));
    EXPECT_TRUE(run.GamePopupOpen()) << "the question is still up, " << Describe();
    EXPECT_EQ(run.Mode(), 1);
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn()) << Describe();
    ASSERT_TRUE(run.RunFor(600));
    EXPECT_EQ(run.Mode(), 1) << "still in the game";
    EXPECT_TRUE(Shows(colour::kSceneA)) << Describe();
}

TEST_F(MissingPictureTest, WithoutTheQuitQuestionsPictureCtrlQEndsTheGame) {
    GamePlan plan;
    plan.scripts = {{plan.startScript, SceneScript(kSceneA, 60)}};
    plan.leftOut = {"System/Exit/Popup_Exit.png"};
    ASSERT_TRUE(StartProgram(plan));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the opening fade is over";
    run.Key('Q', true);
    EXPECT_TRUE(run.RunUntil([&] { return run.Ended(); })) << "the program ends; " << Describe();
}

// The last scene of the first route and the first of the second: the route
// library ends the route between them, and the engine offers to save.
constexpr const char* kRouteLast = "00/00-01-A20";
constexpr const char* kNextRouteFirst = "01/01-01-A00";

// The feeling popup closes by itself (in play after its countdown, in a replay
// once its bars have filled); without its picture it has neither, and no one
// could pick on it: it ends at once, and the game goes on into the next route.
TEST_F(MissingPictureTest, TheFeelingPopupWithoutItsPictureEndsAndTheGameGoesOn) {
    const struct {
        const char* what;
        int replay;
        const char* picture;
    } cases[] = {
        {"in play", 0, "System/SaveLoad/Pop_Save_Feel.png"},
        {"in a replay", 1, "System/SaveLoad/Pop_View_Feel.png"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlan plan;
        plan.startScript = kRouteLast;
        plan.scripts = {{kRouteLast, SceneScript(kSceneA, 4)}, {kNextRouteFirst, SceneScript(kSceneB, 60)}};
        plan.leftOut = {c.picture};
        ASSERT_TRUE(first ? StartProgram(plan) : RestartProgram(plan));
        first = false;
        ASSERT_TRUE(NewGameFromTitle());
        FILM::FILMEngine& e = run.Engine();
        e.SetGameInt(u"ROUTE", 0);
        e.SetGameInt(u"SCENE", 20);
        e.SetReplayMode(c.replay);
        ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateMenu; })) << Describe();
        EXPECT_EQ(e.GetPopupKind(), REQ_SAVEFEEL);
        ASSERT_TRUE(GameGoesOn()) << "the popup ended; " << Describe();
        EXPECT_EQ(WideToUtf8(e.GetScriptName()), kNextRouteFirst);
        EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneB); })) << Describe();
    }
}

// Whatever the program says on stderr while this lives.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    ~StderrCapture() { Take(); }
    std::string Take() {
        if (!m_taken) m_text = testing::internal::GetCapturedStderr();
        m_taken = true;
        return m_text;
    }

private:
    bool m_taken = false;
    std::string m_text;
};

// The sound page's picture is missing. Its tab, clicked or picked by the keys,
// leaves the page shown before on screen, from which keys and clicks reach
// the other tabs; the next opening shows the page last shown, and the sound
// page asked for from outside (Ctrl+V in play) shows another page. The
// missing picture is named once.
TEST_F(MissingPictureTest, ASettingsTabWhosePictureFailsLeavesThePageShownBefore) {
    GamePlan plan;
    plan.scripts = {{plan.startScript, SceneScript(kSceneA, 120)}};
    plan.leftOut = {"System/Option/Option_Sound.png"};
    ASSERT_TRUE(StartProgram(plan));
    StderrCapture said;
    auto settingsShow = [&](uint32_t page) {
        return run.RunUntil([&] { return run.Menu() && (run.Mode() == 4 || run.GameMenuOpen()) && Shows(page); },
                            2000);
    };
    // The title's settings item: the fourth, past the locked gallery.
    auto openFromTitle = [&] {
        if (!WaitForTitle()) return false;
        for (int i = 0; i < 3; ++i) {
            run.Key(wnd::VK_RIGHT);
            run.Step();
        }
        run.Key(wnd::VK_RETURN);
        return run.RunUntil([&] { return run.Mode() == 4; });
    };

    ASSERT_TRUE(openFromTitle()) << Describe();
    ASSERT_TRUE(settingsShow(colour::kSettingsGeneral)) << Describe();
    ClickAt(kSettingsTabs[1]);  // sound
    ASSERT_TRUE(run.RunFor(300));
    EXPECT_TRUE(settingsShow(colour::kSettingsGeneral)) << "the general page stays; " << Describe();
    // From the sound tab the right key leads to the device tab.
    run.Key(wnd::VK_RIGHT);
    run.Step();
    run.Key(wnd::VK_RETURN);
    EXPECT_TRUE(settingsShow(colour::kSettingsDevice)) << "keys reach the device page; " << Describe();
    ClickAt(kSettingsTabs[0]);
    EXPECT_TRUE(settingsShow(colour::kSettingsGeneral)) << "a click reaches the general page; " << Describe();
    ClickAt(kSettingsTabs[2]);
    ASSERT_TRUE(settingsShow(colour::kSettingsDevice)) << Describe();
    // The sound tab by the keys: left from the device tab.
    run.Key(wnd::VK_LEFT);
    run.Step();
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(run.RunFor(300));
    EXPECT_TRUE(settingsShow(colour::kSettingsDevice)) << "the device page stays; " << Describe();

    // Cancelled, and opened again: the page last shown.
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(openFromTitle()) << Describe();
    EXPECT_TRUE(settingsShow(colour::kSettingsDevice)) << "the failed page was not kept; " << Describe();
    run.Key(wnd::VK_BACK);

    // In play, the sound page asked for: another page opens.
    ASSERT_TRUE(NewGameFromTitle()) << Describe();
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << "the opening fade is over";
    run.Key('V', true);
    EXPECT_TRUE(settingsShow(colour::kSettingsGeneral)) << Describe();

    const std::string err = said.Take();
    size_t named = 0;
    for (size_t at = err.find("Option_Sound.png"); at != std::string::npos; at = err.find("Option_Sound.png", at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << err;
}

}  // namespace
}  // namespace integration
