// A start that did not ask to run without a window and cannot show one: no
// display is set, the display named is gone (a stale DISPLAY after a session
// ended, or a server that goes away as the program connects), the only
// video driver left draws into memory, or no renderer can draw the frames
// in the display's colours (8 bits: the window would stay black). The real
// program ends at once with one line that says why and how to run without a
// window, exit code 1, every file of the player's as it was and the
// single-instance lock released. So does a start whose MERIDALUNE_HEADLESS
// holds a value it does not take: its line names the variable and the values
// it takes. Nothing runs on unseen. A value that asks for a window in words
// ("no") gets one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/frame/app/ProgramLaunch.h"
#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using launch::ReadAll;

constexpr const char* kHowWithoutAWindow = "; to run without a window, set MERIDALUNE_HEADLESS=1\n";
constexpr const char* kNotAValueItTakes =
    "MERIDALUNE_HEADLESS=\"maybe\" is not a value it takes: 1, yes, true or on runs without a window; "
    "0, no, false, off or empty runs in a window";
constexpr const char* kNotAValueItTakesSpaced =
    "MERIDALUNE_HEADLESS=\"Yes please\" is not a value it takes: 1, yes, true or on runs without a window; "
    "0, no, false, off or empty runs in a window";

TEST(NoWindow, AStartThatCannotShowItsWindowEndsAtOnceAndSaysWhy) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    enum class Display { None, Gone, GoesAtConnect, Live, EightBit };
    const struct {
        const char* what;
        Display display;
        std::vector<std::string> env;
        std::string why;  // the line's start, after the program's name
        const char* end = kHowWithoutAWindow;  // and its end
    } cases[] = {
        {"no display set", Display::None, {}, "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"},
        {"a display whose server is gone", Display::Gone, {}, "the display %s named in DISPLAY cannot be opened"},
        {"a server that goes away as the program connects", Display::GoesAtConnect, {},
         "the display %s named in DISPLAY cannot be opened"},
        {"a display of 8-bit colour", Display::EightBit, {},
         "the display %s named in DISPLAY shows 8-bit colour, in which the game's frames cannot be shown"},
        {"a video driver that shows nothing", Display::Live, {"SDL_VIDEODRIVER=offscreen"},
         "the video driver \"offscreen\" named in SDL_VIDEODRIVER shows no window"},
        {"the video driver that does nothing", Display::Live, {"SDL_VIDEODRIVER=dummy"},
         "the video driver \"dummy\" named in SDL_VIDEODRIVER shows no window"},
        // SDL's "evdev" is the same driver with the input devices of a console.
        {"the video driver that only reads input devices", Display::Live, {"SDL_VIDEODRIVER=evdev"},
         "the video driver \"evdev\" named in SDL_VIDEODRIVER shows no window"},
        {"a value the headless variable does not take, a display live", Display::Live,
         {"MERIDALUNE_HEADLESS=maybe"}, kNotAValueItTakes, "\n"},
        {"a value the headless variable does not take, no display", Display::None,
         {"MERIDALUNE_HEADLESS=Yes please"}, kNotAValueItTakesSpaced, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("no-window");
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        const fs::path root = folder.Root();
        // What a run would otherwise change: a damaged settings file is set
        // aside, a temporary file of an interrupted save is removed, the flag
        // file is written.
        const std::string damaged = "not settings \x01\x02\x03";
        std::ofstream(root / "Config.DAT", std::ios::binary) << damaged;
        std::ofstream(root / "Config.DAT.tmp-Ab12Cd") << "cut";

        xtest::VirtualDisplay display;
        std::vector<std::string> env = {"MERIDALUNE_HEADLESS"};  // not asked for, unless the case says so
        env.insert(env.end(), c.env.begin(), c.env.end());
        std::string why = c.why;
        if (c.display != Display::None) {
            ASSERT_TRUE(display.Start(1024, 768, c.display == Display::EightBit ? 8 : 24)) << display.Error();
            const std::vector<std::string> onDisplay = display.ProgramEnvironment();
            env.insert(env.end(), onDisplay.begin(), onDisplay.end());
            if (const size_t at = why.find("%s"); at != std::string::npos) why.replace(at, 2, display.Name());
        }
        if (c.display == Display::Gone) display.Kill();
        if (c.display == Display::GoesAtConnect) {
#ifdef MERIDALUNE_FAULT_HOOK
            env.insert(env.end(), {std::string("LD_PRELOAD=") + MERIDALUNE_FAULT_HOOK,
                                   "MERIDALUNE_TEST_HOOK=SDL_InitSubSystem:lose-display",
                                   "MERIDALUNE_TEST_XSERVER=" + std::to_string(display.Pid())});
#else
            ML_SKIP_OR_FAIL("the fault hook is built with the SDL backend only");
#endif
        }

        const int code = launch::WaitExit(launch::Spawn(root, env, root / "stderr.txt"), 30);
        std::string err = ReadAll(root / "stderr.txt");
        if (c.display == Display::GoesAtConnect) {
            const std::string acted = "test hook: lose-display in SDL_InitSubSystem\n";
            ASSERT_EQ(err.rfind(acted, 0), 0u) << err;
            err.erase(0, acted.size());
        }
        EXPECT_EQ(code, 1) << err;
        EXPECT_EQ(err, "meridalune: " + why + c.end) << "one line, and only it";
        EXPECT_EQ(ReadAll(root / "Config.DAT"), damaged);
        EXPECT_TRUE(fs::exists(root / "Config.DAT.tmp-Ab12Cd"));
        EXPECT_FALSE(fs::exists(root / "Config.DAT.damaged"));
        EXPECT_FALSE(fs::exists(root / "Save"));

        // The lock went with it: a run asked to go without a window starts.
        std::ofstream(root / "input.txt") << "wait 200\nquit\n";
        const pid_t next = launch::Spawn(root, {"MERIDALUNE_INPUT=" + (root / "input.txt").string()},
                                         root / "stderr2.txt");
        EXPECT_EQ(launch::WaitExit(next, 30), 0) << ReadAll(root / "stderr2.txt");
        EXPECT_EQ(ReadAll(root / "stderr2.txt").find("another instance"), std::string::npos);
    }
}

TEST(NoWindow, AHeadlessValueThatSaysNoOpensTheWindow) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    for (const char* value : {"no", "Off"}) {
        SCOPED_TRACE(value);
        windowed::WindowedRun run("headless-no", xtest::Renderer::Software);
        ASSERT_TRUE(run.Start({}, {}, false, {std::string("MERIDALUNE_HEADLESS=") + value}));
        // A headless run comes to the title too: its window must show there.
        ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.Output();
        EXPECT_EQ(windowed::ShownWindowNames(), "Meridalune - Ver1.00\n");
        // It ends as a windowed run does on a termination signal.
        run.Terminate();
        const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
        EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended) << "; " << run.OutputTail();
    }
}

}  // namespace
