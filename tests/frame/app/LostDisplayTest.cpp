// The X server going away under the real program's window, with the renderer a
// player gets (GL), at the calls where a loss is hardest to survive: inside
// the renderer's creation (its graphics driver talks to the server all
// through it) and inside a frame's call into the driver, in the logo (the
// main thread draws) and in play (the engine thread draws, the main thread
// shows). A hook preloaded into the program (hook/DisplayFaultHook.cpp) kills
// the server inside that very call, so no case depends on timing. The program
// ends within seconds the way a termination request ends it: its user
// settings and flag file written, no thread of its own left, exit code 0.
//
// A fault of the program's own inside such a call stays a fault: with the
// display alive, or in the shut-down that runs after a loss, the program
// ends by it rather than passing it off as a lost display.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using windowed::WindowedRun;

// Skips (or fails, where every test must run) when the window's renderer is
// not the GL one these cases are about.
#define ML_REQUIRE_GL(run)                                                                                          \
    do {                                                                                                            \
        const std::string rendererOut = (run).Output();                                                             \
        if (rendererOut.find("Window renderer : opengl\n") == std::string::npos) {                                  \
            const size_t at = rendererOut.find("Window renderer : ");                                               \
            ML_SKIP_OR_FAIL("the virtual X server offers no GL (scripts/setup-deps.sh installs it with the server); " \
                            "the window's renderer: " +                                                             \
                            (at == std::string::npos ? std::string("none")                                          \
                                                     : rendererOut.substr(at, rendererOut.find('\n', at) - at)));   \
        }                                                                                                           \
    } while (0)

TEST(LostDisplay, TheProgramEndsWithItsSettingsSavedWhenTheXServerGoesAwayInsideADriverCall) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const struct {
        const char* what;
        const char* hook;
        const char* armAt;  // the output line after which the hook is armed; null: from the start
        bool inPlay;
    } cases[] = {
        {"inside the renderer's creation", "SDL_CreateRenderer:lose-display", nullptr, false},
        {"inside a frame's driver call in the logo", "SDL_RenderPresent:lose-display", "Window renderer : ", false},
        {"inside a frame's driver call in play", "SDL_RenderPresent:lose-display", "00-01-A00", true},
        // What a driver does that goes on from a connection broken under it.
        {"the driver faulting over the lost connection", "SDL_RenderPresent:lose-display-then-fault",
         "Window renderer : ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowedRun run("lost-display", xtest::Renderer::Default);
        ASSERT_TRUE(run.Start({}, c.hook, c.armAt == nullptr));
        if (c.armAt) {
            const bool there = c.inPlay ? run.WaitForOutput("Title/Title.png", 90) &&
                                              run.ClickUntil(windowed::kNewGame, c.armAt)
                                        : run.WaitForOutput(c.armAt, 90);
            ASSERT_TRUE(there) << "the window did not come to " << c.armAt << ": " << run.Output();
            ML_REQUIRE_GL(run);
            run.Arm();
        }
        const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
        const std::string err = run.Output();
        const std::string hook(c.hook);
        const std::string acted = "test hook: " + hook.substr(hook.find(':') + 1) + " in " +
                                  hook.substr(0, hook.find(':')) + "\n";
        ASSERT_NE(err.find(acted), std::string::npos) << "the server went away inside the call; " << run.OutputTail();
        EXPECT_TRUE(run.EndedAsAfterALoss(ended));
    }
}

// Whether the program ended by a memory fault: the fault's own signal, or
// the address checker's report of it (a checked build aborts after it).
::testing::AssertionResult EndedByAFault(const launch::Ended& ended, const WindowedRun& run) {
    const std::string err = run.Output();
    if (!ended.exited && ended.signal == SIGSEGV) return ::testing::AssertionSuccess();
    if (!ended.exited && ended.signal == SIGABRT && err.find("AddressSanitizer: SEGV") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << launch::HowItEnded(ended) << "; " << run.OutputTail();
}

TEST(LostDisplay, AFaultOfTheProgramsOwnIsNotTakenForALostDisplay) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const struct {
        const char* what;
        const char* hook;
        bool lost;  // the display was lost before the fault
    } cases[] = {
        {"inside a frame's driver call, the display alive", "SDL_RenderPresent:fault", false},
        // Xlib meets the loss inside the frame's call; the shut-down that runs
        // from there then faults (the present target is taken down in it).
        {"in the shut-down after a loss met inside a driver call",
         "SDL_RenderPresent:lose-display-in-xlib;SDL_DelEventWatch:fault", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowedRun run("program-fault", xtest::Renderer::Default);
        ASSERT_TRUE(run.Start({}, c.hook));
        ASSERT_TRUE(run.WaitForOutput("Window renderer : ", 90)) << run.Output();
        ML_REQUIRE_GL(run);
        run.Arm();
        const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
        const std::string err = run.Output();
        ASSERT_NE(err.find("test hook: fault in "), std::string::npos) << "the hook's fault came; " << run.OutputTail();
        EXPECT_TRUE(EndedByAFault(ended, run));
        EXPECT_EQ(err.find("the connection to the display was lost") != std::string::npos, c.lost) << run.OutputTail();
    }
}

}  // namespace
