// A scene of the replay gallery played in auto mode: when its choice runs out
// of time, the engine picks at random, and the gallery's list follows that
// pick whenever its target has been read.

#include <gtest/gtest.h>

#include <cstdlib>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

// The gallery's second scene: its list starts with a choice; no pick and the
// first option lead to the list's second script, the second option to its fifth.
constexpr const char* kChoiceScene = "02/02-01-A63";
constexpr const char* kFirstTarget = "02/02-01-A64";
constexpr const char* kSecondTarget = "02/02-01-A67";

// The engine's random pick of a two-option choice, seeded as it seeds it with
// the millisecond time: -1 none, 0 first, 1 second.
int EnginePickAt(uint32_t ms) {
    std::srand(ms);
    return std::rand() % 3 - 1;
}

using GalleryChoiceTest = PlayTest;

TEST_F(GalleryChoiceTest, InAutoModeTheEnginesRandomPickIsFollowedWhenItsTargetWasRead) {
    GamePlan plan;
    // The choice is shown from the first second to the third.
    plan.scripts = {{kChoiceScene, SceneScript(kSceneA, 6, Command("SetSELECT", {Timecode(1), "Stay", "Leave",
                                                                                   Timecode(3)}))},
                    {kFirstTarget, SceneScript(kSceneB, 60)},
                    {kSecondTarget, SceneScript(kSceneB, 60)}};
    RunOptions options;
    options.ints[u"AutoMode"] = 1;
    ASSERT_TRUE(StartProgram(plan, options));
    ASSERT_TRUE(WaitForTitle());
    // A cleared story opens the gallery; the scene is unlocked, both targets read.
    FILM::FILMEngine& e = run.Engine();
    e.SetSystemBool(u"EndClear", 1);
    e.SetSystemBool(u"REP02_01_A63", 1);
    e.SetSystemBool(Utf8ToWide(kFirstTarget).c_str(), 1);
    e.SetSystemBool(Utf8ToWide(kSecondTarget).c_str(), 1);

    // The title's third item, the gallery; its second scene.
    for (int i = 0; i < 3; ++i) {
        run.Key(wnd::VK_RIGHT);
        run.Step();
    }
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 5 && run.Menu() != nullptr; })) << Describe();
    ASSERT_TRUE(run.RunFor(600));  // the gallery fades in
    EXPECT_TRUE(Shows(colour::kGallery));
    run.Key(wnd::VK_DOWN);
    run.Step();
    run.Key(wnd::VK_RIGHT);
    run.Step();
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 1 && e.GetTicksDone() > 0 && e.IsSelectPending(); }))
        << Describe();
    EXPECT_EQ(e.GetScriptListMode(), 1);
    EXPECT_EQ(WideToUtf8(e.GetScriptName()), kChoiceScene);

    // Up to the end of the choice, each step lands on a millisecond at which
    // the engine's random pick is the second option.
    ASSERT_TRUE(run.RunUntil([&] { return e.IsSelectShowing() != 0; }));
    for (int steps = 0; e.IsSelectShowing() != 0 && steps < 200; ++steps) {
        uint64_t step = ProgramRun::kTickMicros;
        while (EnginePickAt(uint32_t((run.NowMicros() + step) / 1000)) != 1) step += 1000;
        ASSERT_TRUE(run.Step(step));
    }
    ASSERT_EQ(e.IsSelectShowing(), 0) << "the choice ran out of time";
    ASSERT_TRUE(run.RunUntil([&] { return WideToUtf8(e.GetScriptName()) != kChoiceScene; })) << Describe();
    EXPECT_EQ(WideToUtf8(e.GetScriptName()), kSecondTarget) << "the list follows the engine's pick";
}

}  // namespace
}  // namespace integration
