// The motion device as the running script drives it, on a device at the far
// side of a pseudo-terminal: a restart during a cue stops the device, and
// nothing moves it again until the script reaches its cue anew; a skip to the
// end and a super skip during a cue stop it for good.

#include <gtest/gtest.h>

#include <cstdlib>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"
#include "tests/menu/somcon/PtyDevice.h"

namespace integration {
namespace {

class MotionCueTest : public PlayTest {
protected:
    void TearDown() override {
        PlayTest::TearDown();
        ::unsetenv("MERIDALUNE_SERIAL_DEVICES");
    }
    // Starts the program with the device in use on the first port (the others
    // name nothing), with the user settings given.
    bool StartWithDevice(const GamePlan& plan, RunOptions options = RunOptions()) {
        if (!device.Ok()) return false;
        // The device is a pseudo-terminal, which the port takes only when told.
        ::setenv("MERIDALUNE_SERIAL_DEVICES", "/dev/pts/", 1);
        options.ints[u"UseSOM"] = 1;
        for (int i = 0; i < 9; ++i) {
            const std::string path = i == 0 ? device.Path() : "/dev/meridalune-test-absent-" + std::to_string(i);
            options.strings[u"SomConPort" + std::u16string(1, char16_t(u'1' + i))] =
                std::u16string(path.begin(), path.end());
        }
        return StartProgram(plan, options);
    }
    // A scene of 30 seconds whose cue holds level 3 (the move "s99") from its
    // third second to the second given.
    static std::string SceneWithCue(int endSecond = 15) {
        return SceneScript(kSceneA, 30, Command("MoveSom", {Timecode(3), "3", Timecode(endSecond)}));
    }
    bool CueMoves() {
        return run.RunUntil([&] { return device.Received().find("s99") != std::string::npos; });
    }

    // Leaves the cue's scene during the cue with Ctrl and the key, into the
    // next scene; the device is stopped and moved no more. The cue is held past
    // the scene's end, so no end check of the scene stops it: the jump does.
    void LeaveTheCueBy(char key) {
        GamePlan plan;
        plan.scripts = {{plan.startScript, SceneWithCue(45)}, {"00/00-01-A01", SceneScript(kSceneB, 60)}};
        RunOptions options;
        options.ints[u"SuperSkip"] = 1;
        ASSERT_TRUE(StartWithDevice(plan, options));
        ASSERT_TRUE(NewGameFromTitle());
        ASSERT_TRUE(CueMoves()) << "it received " << device.Received();

        FILM::FILMEngine& e = run.Engine();
        run.Key(key, true);
        ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScriptChange; })) << Describe();
        ASSERT_TRUE(run.RunUntil([&] {
            return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0 &&
                   WideToUtf8(e.GetScriptName()) == "00/00-01-A01";
        })) << Describe();
        // Three seconds into the next scene.
        ASSERT_TRUE(run.RunFor(3000));
        const std::string received = device.Received();
        const std::string afterCue = received.substr(received.find("s99") + 3);
        EXPECT_NE(afterCue.find('b'), std::string::npos) << "the device was stopped: " << received;
        EXPECT_EQ(afterCue.find('s'), std::string::npos) << "and not moved again: " << received;
    }

    menutest::PtyDevice device;
};

TEST_F(MotionCueTest, ARestartDuringACueStopsTheDeviceAndMovesItNoMore) {
    GamePlan plan;
    plan.scripts = {{plan.startScript, SceneWithCue()}};
    ASSERT_TRUE(StartWithDevice(plan));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(CueMoves()) << "the cue moves the device; it received " << device.Received();

    // Ctrl+R, the restart: the script starts again from its beginning.
    FILM::FILMEngine& e = run.Engine();
    run.Key('R', true);
    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateScriptChange; }));
    ASSERT_TRUE(run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; }));
    // Two seconds on: still before the cue's frame in the restarted script.
    ASSERT_TRUE(run.RunFor(2000));
    ASSERT_LT(e.GetCurrentTick(), 3u * 24u);
    const std::string received = device.Received();
    const std::string afterCue = received.substr(received.find("s99") + 3);
    EXPECT_NE(afterCue.find('b'), std::string::npos) << "the device was stopped: " << received;
    EXPECT_EQ(afterCue.find('s'), std::string::npos) << "and not moved again: " << received;

    // At the cue's frame it moves again.
    ASSERT_TRUE(run.RunUntil([&] { return device.Received().size() > received.size(); }));
    EXPECT_EQ(device.Received().substr(received.size()), "s99");
}

// Ctrl+K skips to the end of the scene, Ctrl+F super skips over read scenes:
// either way the cue's scene is left during the cue, the device is stopped and
// the next scene, which has no cue, never moves it.
TEST_F(MotionCueTest, ASkipToTheEndDuringACueStopsTheDeviceForGood) { LeaveTheCueBy('K'); }

TEST_F(MotionCueTest, ASuperSkipDuringACueStopsTheDeviceForGood) { LeaveTheCueBy('F'); }

}  // namespace
}  // namespace integration
