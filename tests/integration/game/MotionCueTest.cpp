// The motion device as the running script drives it, on a device at the far
// side of a pseudo-terminal: a restart during a cue stops the device, and
// nothing moves it again until the script reaches its cue anew.

#include <gtest/gtest.h>

#include <cstdlib>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"
#include "tests/menu/somcon/PtyDevice.h"

namespace integration {
namespace {

using MotionCueTest = PlayTest;

TEST_F(MotionCueTest, ARestartDuringACueStopsTheDeviceAndMovesItNoMore) {
    menutest::PtyDevice device;
    ASSERT_TRUE(device.Ok());
    // The device is a pseudo-terminal, which the port takes only when told.
    ::setenv("MERIDALUNE_SERIAL_DEVICES", "/dev/pts/", 1);
    RunOptions options;
    options.ints[u"UseSOM"] = 1;
    // The device answers on the first port; the others name nothing.
    for (int i = 0; i < 9; ++i) {
        const std::string path = i == 0 ? device.Path() : "/dev/meridalune-test-absent-" + std::to_string(i);
        options.strings[u"SomConPort" + std::u16string(1, char16_t(u'1' + i))] =
            std::u16string(path.begin(), path.end());
    }
    GamePlan plan;
    // Level 3 from the third second to the fifteenth: the move "s99".
    plan.scripts = {{plan.startScript,
                     SceneScript(kSceneA, 30, Command("MoveSom", {Timecode(3), "3", Timecode(15)}))}};
    ASSERT_TRUE(StartProgram(plan, options));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return device.Received().find("s99") != std::string::npos; }))
        << "the cue moves the device; it received " << device.Received();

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
    ::unsetenv("MERIDALUNE_SERIAL_DEVICES");
}

}  // namespace
}  // namespace integration
