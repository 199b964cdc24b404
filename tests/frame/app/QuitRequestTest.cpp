// A request to end (SIGTERM, SIGINT, SIGHUP, the window closed and answered)
// ends the real program within seconds even when its display stops answering
// (its X server stopped, as a remote display whose link went silent): calls
// into the window system then wait for ever, on the main thread above all.
// The program leaves the display and ends its usual way, its user settings
// and flag file written. A start on such a display ends on the request as
// well, with nothing written; and a call that never returns, display or not,
// does not keep the process: it ends without the rest of its shut-down.
//
// The server is stopped by the test between two of the program's steps, or
// inside one exact call by the hook preloaded into the program
// (hook/DisplayFaultHook.cpp); it ends with the case.
//
// The program is given 4 seconds from the request before it leaves the
// display, and 4 more before the process ends (three times as long in a
// checked build): each case checks when that happened, seen from the test
// (which sees a line a moment after it is written, on a busy machine a few
// moments).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/CheckedBuild.h"
#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using windowed::WindowedRun;

constexpr const char* kLeavesTheDisplay = "it leaves the display, so that nothing waits on it\n";
constexpr const char* kEndsNow = "it ends now, without the rest of its shut-down\n";

using Clock = std::chrono::steady_clock;
// When the program leaves the display, counted from the request, and when the
// process ends without the rest of its shut-down: never before the time it is
// given, and at most this much later (a checked build is given more).
constexpr double kLeaveAfter = 4 * kCheckedBuildSlowness, kEndAfter = 8 * kCheckedBuildSlowness,
                 kLate = 3.5 * kCheckedBuildSlowness;

// Seconds from `from` until the output holds the text (at most `seconds`),
// or -1 when it did not come.
double SecondsUntil(const WindowedRun& run, const std::string& text, Clock::time_point from, int seconds) {
    if (!run.WaitForOutput(text, seconds, {}, 20)) return -1;
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Whether something happened `seconds` after the request, within the time
// given and not before it (`early` false: only not too late).
::testing::AssertionResult OnTime(double seconds, double given, bool early = true) {
    if (seconds < 0) return ::testing::AssertionFailure() << "it did not happen";
    if ((early && seconds < given) || seconds > given + kLate)
        return ::testing::AssertionFailure() << "it happened " << seconds << " s after the request, not at " << given
                                             << " s";
    return ::testing::AssertionSuccess();
}

TEST(QuitRequest, EndsWithTheSettingsSavedWhenTheDisplayStopsAnswering) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    enum class Request { Signal, CloseAndAnswer };
    const struct {
        const char* what;
        bool inPlay;
        Request request;
        int signal;        // Request::Signal: which one, after the test stopped the server
        const char* hook;  // Request::CloseAndAnswer: where the hook stops the server
    } cases[] = {
        {"at the title, SIGTERM", false, Request::Signal, SIGTERM, nullptr},
        {"in play, SIGINT", true, Request::Signal, SIGINT, nullptr},
        // The program ends of itself, and the server stops under the present
        // target's teardown in its shut-down.
        {"the window closed and answered at the title", false, Request::CloseAndAnswer, 0,
         "SDL_DelEventWatch:stop-display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowedRun run("quit-stopped-display", xtest::Renderer::Default);
        ASSERT_TRUE(run.Start({}, c.hook ? c.hook : ""));
        ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.Output();
        if (c.inPlay) {
            ASSERT_TRUE(run.ClickUntil(windowed::kNewGame, "00-01-A00")) << run.Output();
        }

        std::thread answering;
        Clock::time_point asked;
        if (c.request == Request::Signal) {
            ASSERT_TRUE(run.Display().Stop());
            asked = Clock::now();
            kill(run.Pid(), c.signal);
        } else {
            xtest::XDo({"key", "ctrl+q"});
            ASSERT_TRUE(run.WaitForOutput("Exit/Popup_Exit.png", 30)) << run.OutputTail();
            run.Arm();
            // "Yes" until it is taken. A click after it may wait on the
            // stopped server, until the server goes on at the case's end.
            answering = std::thread(
                [&run] { run.ClickUntil(windowed::kExitYes, "test hook: stop-display in SDL_DelEventWatch\n", 1, 60); });
            // The end began before that call (the time given starts there),
            // and the program left the display within the time given.
            ASSERT_TRUE(run.WaitForOutput("test hook: stop-display in SDL_DelEventWatch\n", 90, {}, 20))
                << run.OutputTail();
            asked = Clock::now();
        }
        const double left = SecondsUntil(run, kLeavesTheDisplay, asked, launch::kSecondsToEnd);
        EXPECT_TRUE(OnTime(left, kLeaveAfter, c.request == Request::Signal))
            << "leaving the display; " << run.OutputTail();
        const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
        if (answering.joinable()) {
            run.Display().Continue();
            answering.join();
        }
        const std::string err = run.Output();
        EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended) << "; " << run.OutputTail();
        EXPECT_EQ(err.find("the connection to the display was lost"), std::string::npos) << "told as a loss";
        EXPECT_TRUE(fs::exists(run.Root() / "Save" / "Flag.dat")) << "no flag file; " << run.OutputTail();
        EXPECT_TRUE(run.SettingsSaved()) << run.OutputTail();
    }
}

TEST(QuitRequest, AStartOnADisplayThatDoesNotAnswerEndsOnRequest) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    WindowedRun run("quit-at-start", xtest::Renderer::Default);
    // The server stops as the program begins to open the display.
    ASSERT_TRUE(run.Start({}, "SDL_InitSubSystem:stop-display", true));
    ASSERT_TRUE(run.WaitForOutput("test hook: stop-display in SDL_InitSubSystem\n", 30)) << run.Output();
    const Clock::time_point asked = Clock::now();
    kill(run.Pid(), SIGHUP);
    const double left = SecondsUntil(run, kLeavesTheDisplay, asked, launch::kSecondsToEnd);
    EXPECT_TRUE(OnTime(left, kLeaveAfter)) << run.Output();
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    const std::string err = run.Output();
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended) << "; " << err;
    EXPECT_NE(err.find("meridalune: the display " + run.Display().Name() + " named in DISPLAY cannot be opened"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(run.Root() / "Config.DAT"));
    EXPECT_FALSE(fs::exists(run.Root() / "Save"));

    // The lock went with it: a run asked to go without a window starts.
    std::ofstream(run.Root() / "input.txt") << "wait 200\nquit\n";
    const pid_t next = launch::Spawn(run.Root(), {"MERIDALUNE_INPUT=" + (run.Root() / "input.txt").string()},
                                     run.Root() / "stderr2.txt");
    EXPECT_EQ(launch::WaitExit(next, 30), 0) << launch::ReadAll(run.Root() / "stderr2.txt");
}

TEST(QuitRequest, EndsWhenACallNeverReturns) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    WindowedRun run("quit-hung-call", xtest::Renderer::Software);
    // A frame's present in the logo (the main thread's) waits for ever.
    ASSERT_TRUE(run.Start({}, "SDL_RenderPresent:hang"));
    ASSERT_TRUE(run.WaitForOutput("Window renderer : ", 90)) << run.Output();
    run.Arm();
    ASSERT_TRUE(run.WaitForOutput("test hook: hang in SDL_RenderPresent\n", 30)) << run.Output();
    const Clock::time_point asked = Clock::now();
    run.Terminate();
    const double left = SecondsUntil(run, kLeavesTheDisplay, asked, launch::kSecondsToEnd);
    EXPECT_TRUE(OnTime(left, kLeaveAfter)) << run.OutputTail();
    const double endedAfter = SecondsUntil(run, kEndsNow, asked, launch::kSecondsToEnd);
    EXPECT_TRUE(OnTime(endedAfter, kEndAfter)) << run.OutputTail();
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended) << "; " << run.OutputTail();
}

}  // namespace
