// In-game screens whose base picture is missing from the game: the player sees
// nothing to pick from, so keys that move and pick on them neither save nor
// leave the game; the cancel key closes them and the game goes on.

#include <gtest/gtest.h>

#include <filesystem>

#include "GameEngine/film/engine/FILMEngine.h"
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

}  // namespace
}  // namespace integration
