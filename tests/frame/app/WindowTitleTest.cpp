// The window's title names the game's version, on the title screen and in
// play alike. The sample game has no installer: the version comes from the
// engine settings when the start settings are read, after start-up handed the
// engine the installer's values, and the running game, which sets the title
// again at its first tick, must keep it. The real program in a real window.
#include <gtest/gtest.h>

#include <string>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

using windowed::WindowedRun;

TEST(WindowTitle, KeepsItsVersionInPlay) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    WindowedRun run("window-title", xtest::Renderer::Software);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.Output();
    EXPECT_EQ(windowed::ShownWindowNames(), "Meridalune - Ver1.00\n") << "at the title";

    ASSERT_TRUE(run.ClickUntil(windowed::kNewGame, "00-01-A00")) << run.Output();
    // The first voice ends some 90 ticks in: the engine has long set the
    // title at its first tick, and the window has shown the frames drawn after.
    ASSERT_TRUE(run.WaitForOutput(":Erase_Voice\n", 60)) << run.Output();
    EXPECT_EQ(windowed::ShownWindowNames(), "Meridalune - Ver1.00\n") << "in play";
}

}  // namespace
