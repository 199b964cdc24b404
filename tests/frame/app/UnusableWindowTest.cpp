// The real program's window made useless under it while it runs: another
// program destroys it (a tool that closes windows by their X id, as
// `xdotool windowclose` does), or no renderer can be made for it. A run
// nobody can see goes no further: one line says why, and the run ends as
// after a lost display, its user settings and flag file written, no thread of
// its own left, within seconds: exit code 0 for a window destroyed, 1 for a
// window no renderer can be made for. (A display on which no renderer can
// draw at all is refused at the start: NoWindowTest.cpp.)
//
// The window goes where the program notices it in different ways: at the
// title, inside a frame's call into the GL driver (the server refuses the
// call's requests on the gone window), in play, where the engine thread draws
// and the main thread shows the frames with the software renderer, and while
// the window is hidden (another program unmapped it): the program draws
// nothing then, and only the server's event tells it of the destruction. The
// hook (hook/DisplayFaultHook.cpp) destroys the window inside the very call
// (for the hidden window, the first look of the program's that finds it
// hidden).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

using windowed::WindowedRun;

constexpr const char* kWindowDestroyed = "meridalune: another program destroyed the window; the program ends\n";

// The program's own lines in its output (the trace lines are not).
std::vector<std::string> ProgramLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("meridalune: ", 0) == 0) lines.push_back(line);
    return lines;
}

::testing::AssertionResult OneLineTold(const WindowedRun& run, const std::string& told) {
    const std::vector<std::string> lines = ProgramLines(run.Output());
    if (lines.size() == 1 && lines[0] + "\n" == told) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lines.size() << " lines of the program's, not the one line \"" << told
                                         << "\"; " << run.OutputTail();
}

// Where and how another program destroys the window.
struct Destruction {
    const char* what;
    xtest::Renderer renderer;
    const char* hook;   // null: a tool destroys the window
    const char* there;  // the output line after which it acts; null: from the start
    bool inPlay = false;
    bool hidden = false;  // a tool hides the window once the hook is armed
};

// The window destroyed so, the run ends as after a lost display, with one line.
void DestroyTheWindow(const Destruction& c) {
    SCOPED_TRACE(c.what);
    WindowedRun run("destroyed-window", c.renderer);
    ASSERT_TRUE(run.Start({}, c.hook ? c.hook : "", c.there == nullptr));
    if (c.there) {
        const bool there = c.inPlay ? run.WaitForOutput("Title/Title.png", 90) &&
                                          run.ClickUntil(windowed::kNewGame, c.there)
                                    : run.WaitForOutput(c.there, 90);
        ASSERT_TRUE(there) << "the window did not come to " << c.there << ": " << run.OutputTail();
    }
    if (!c.hook) {
        ASSERT_TRUE(xtest::XDo({"search", "--name", "^Meridalune", "windowclose"})) << "no window to destroy";
    } else if (c.there) {
        run.Arm();
    }
    if (c.hidden) {
        ASSERT_TRUE(xtest::XDo({"search", "--name", "^Meridalune", "windowunmap"})) << "no window to hide";
    }
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    if (c.hook) {
        const std::string hook(c.hook);
        ASSERT_NE(run.Output().find("test hook: destroy-window in " + hook.substr(0, hook.find(':')) + "\n"),
                  std::string::npos)
            << "the window went inside the call; " << run.OutputTail();
    }
    EXPECT_TRUE(run.EndedAsAfterALoss(ended, kWindowDestroyed));
    EXPECT_TRUE(OneLineTold(run, kWindowDestroyed));
}

TEST(UnusableWindow, AWindowDestroyedInsideACallIntoTheGraphicsDriverEndsTheRunAsALostDisplayDoes) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const Destruction cases[] = {
        // SDL makes the window anew for the GL renderer, and destroys the old one.
        {"inside the renderer's creation", xtest::Renderer::Default, "SDL_CreateRenderer:destroy-window", nullptr},
        // The GL extension refuses the first frame's request; later ones are
        // refused by the server's core first.
        {"inside the first frame's call", xtest::Renderer::Default, "SDL_RenderPresent:destroy-window", nullptr},
        {"inside a later frame's call, in the logo", xtest::Renderer::Default, "SDL_RenderPresent:destroy-window",
         "Window renderer : "},
    };
    for (const auto& c : cases) DestroyTheWindow(c);
}

TEST(UnusableWindow, AWindowDestroyedWhileThePlayGoesOnEndsTheRunAsALostDisplayDoes) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const Destruction cases[] = {
        {"by a tool at the title", xtest::Renderer::Default, nullptr, "Title/Title.cmap"},
        {"inside a frame's call in play, with the software renderer", xtest::Renderer::Software,
         "SDL_RenderPresent:destroy-window", "00-01-A00", true},
        {"while the window is hidden, at the title", xtest::Renderer::Default, "SDL_GetWindowFlags:destroy-window",
         "Title/Title.cmap", false, true},
    };
    for (const auto& c : cases) DestroyTheWindow(c);
}

TEST(UnusableWindow, AWindowNoRendererCanBeMadeForIsToldOnceAndTheRunEnds) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    WindowedRun run("no-renderer", xtest::Renderer::Default);
    // Every renderer the program asks for, as often as it asks.
    ASSERT_TRUE(run.Start({}, "SDL_CreateRenderer:fail", true));
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    const std::string told = "meridalune: the window on the display " + run.Display().Name() +
                             " named in DISPLAY cannot show frames (the test hook made it fail); the program ends\n";
    // Its usual shut-down, as a run that failed.
    EXPECT_TRUE(run.EndedAsAfterALoss(ended, told, 1));
    EXPECT_TRUE(OneLineTold(run, told));
}

}  // namespace
