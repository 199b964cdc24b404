// The X server going away under the real program's window, with the renderer a
// player gets (GL): in the logo's first frames (the renderer is made for the
// first one, its driver talking to the server throughout), at the title (the
// main thread draws the frames) and in play (the main thread waits for input
// while the engine thread draws and wakes it for each frame). The program ends
// within seconds the way a termination request ends it, its user settings and
// flag file written, and never waits on the dead connection.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using windowed::WindowedRun;

TEST(LostDisplay, TheProgramEndsWithItsSettingsSavedWhenTheXServerGoesAway) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const struct {
        const char* what;
        const char* killAt;  // the trace line after which the server is killed
        int afterMs;         // this long after it
        bool inPlay;
        bool drawn;  // a frame was shown by then
    } cases[] = {
        // The logo movie is opened just before its first frame, for which the
        // renderer is made: the server goes as that starts, and while it runs.
        {"as the logo starts", "Logo.wmv", 0, false, false},
        {"in the logo's first frames", "Logo.wmv", 30, false, false},
        {"at the title", "Title/Title.png", 0, false, true},
        {"in play", "00-01-A00", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowedRun run("lost-display", xtest::Renderer::Default);
        ASSERT_TRUE(run.Start());
        const bool ready = c.inPlay ? run.WaitForOutput("Title/Title.png", 90) &&
                                          run.ClickUntil(windowed::kNewGame, c.killAt)
                                    : run.WaitForOutput(c.killAt, 90, {}, 2);
        ASSERT_TRUE(ready) << "the window did not come to " << c.killAt << ": " << run.Output();
        if (c.drawn && run.Output().find("Window renderer : opengl\n") == std::string::npos) {
            const std::string err = run.Output();
            const size_t at = err.find("Window renderer : ");
            ML_SKIP_OR_FAIL("the virtual X server offers no GL (scripts/setup-deps.sh installs it with the server); "
                            "the window's renderer: " +
                            (at == std::string::npos ? std::string("none") : err.substr(at, err.find('\n', at) - at)));
        }

        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        run.Display().Kill();
        const int code = run.WaitExit(30);
        const std::string err = run.Output();
        EXPECT_EQ(code, 0) << "the program ends within seconds; " << err;
        EXPECT_NE(err.find("meridalune: the connection to the display was lost; the program ends\n"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(run.SettingsSaved()) << err;
        EXPECT_TRUE(fs::exists(run.Root() / "Save" / "Flag.dat")) << "the flag file was written";
    }
}

}  // namespace
