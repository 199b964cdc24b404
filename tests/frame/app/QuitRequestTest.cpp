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
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using windowed::WindowedRun;

constexpr const char* kLeavesTheDisplay = "it leaves the display, so that nothing waits on it\n";
constexpr const char* kEndsNow = "it ends now, without the rest of its shut-down\n";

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
        if (c.request == Request::Signal) {
            ASSERT_TRUE(run.Display().Stop());
            kill(run.Pid(), c.signal);
        } else {
            xtest::XDo({"key", "ctrl+q"});
            ASSERT_TRUE(run.WaitForOutput("Exit/Popup_Exit.png", 30)) << run.OutputTail();
            run.Arm();
            // "Yes" until it is taken. A click after it may wait on the
            // stopped server, until the server goes on at the case's end.
            answering = std::thread(
                [&run] { run.ClickUntil(windowed::kExitYes, "test hook: stop-display in SDL_DelEventWatch\n", 1, 60); });
        }
        const launch::Ended ended = run.WaitEnd(30);
        if (answering.joinable()) {
            run.Display().Continue();
            answering.join();
        }
        const std::string err = run.Output();
        EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended) << "; " << run.OutputTail();
        EXPECT_NE(err.find(kLeavesTheDisplay), std::string::npos) << run.OutputTail();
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
    kill(run.Pid(), SIGHUP);
    const launch::Ended ended = run.WaitEnd(30);
    const std::string err = run.Output();
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended) << "; " << err;
    EXPECT_NE(err.find(kLeavesTheDisplay), std::string::npos) << err;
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
    run.Terminate();
    const launch::Ended ended = run.WaitEnd(30);
    const std::string err = run.Output();
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended) << "; " << run.OutputTail();
    EXPECT_NE(err.find(kLeavesTheDisplay), std::string::npos) << run.OutputTail();
    EXPECT_NE(err.find(kEndsNow), std::string::npos) << run.OutputTail();
}

}  // namespace
