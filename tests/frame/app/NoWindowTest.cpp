// A start that did not ask to run without a window and cannot show one: no
// display is set, the display named is gone (a stale DISPLAY after a session
// ended, or a server that goes away as the program connects), the only
// video driver left draws into memory, or no renderer can draw the frames
// in the colours of the screen the window opens on (it keeps them in a
// colour table: the window would stay black). The real program ends at once
// with one line that says why and how to run without a window, exit code 1,
// every file of the player's as it was and the single-instance lock
// released. So does a start whose MERIDALUNE_HEADLESS holds a value it does
// not take: its line names the variable and the values it takes. Nothing
// runs on unseen. A value that asks for a window in words ("no") gets one,
// and so does a start on any screen a renderer draws on, whatever its depth:
// the title is on the screen.
//
// The window opens on the screen of SDL's first display, which on the test
// server is its first screen, whichever one DISPLAY names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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
    // EightBitFirst: a server of two screens, the first of 8 bits with a
    // colour table, the second of 24; DISPLAY names the second.
    enum class Display { None, Gone, GoesAtConnect, Live, EightBit, EightBitFirst };
    const struct {
        const char* what;
        Display display;
        std::vector<std::string> env;
        std::string why;  // the line's start, after the program's name
        const char* end = kHowWithoutAWindow;  // and its end
        xtest::Renderer renderer = xtest::Renderer::Software;
    } cases[] = {
        {"no display set", Display::None, {}, "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"},
        {"a display whose server is gone", Display::Gone, {}, "the display %s named in DISPLAY cannot be opened"},
        {"a server that goes away as the program connects", Display::GoesAtConnect, {},
         "the display %s named in DISPLAY cannot be opened"},
        {"a display of 8-bit colour", Display::EightBit, {},
         "the display %s named in DISPLAY shows 8-bit colour, in which the game's frames cannot be shown"},
        {"a display of 8-bit colour, with SDL's own choice of renderer", Display::EightBit, {},
         "the display %s named in DISPLAY shows 8-bit colour, in which the game's frames cannot be shown",
         kHowWithoutAWindow, xtest::Renderer::Default},
        {"DISPLAY naming a second screen of 24 bits, the window's of 8", Display::EightBitFirst, {},
         "the display %s.1 named in DISPLAY shows 8-bit colour, in which the game's frames cannot be shown"},
        {"DISPLAY naming a second screen of 24 bits, the window's of 8, with SDL's own choice of renderer",
         Display::EightBitFirst, {},
         "the display %s.1 named in DISPLAY shows 8-bit colour, in which the game's frames cannot be shown",
         kHowWithoutAWindow, xtest::Renderer::Default},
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

        xtest::VirtualDisplay display(c.renderer);
        std::vector<std::string> env = {"MERIDALUNE_HEADLESS"};  // not asked for, unless the case says so
        env.insert(env.end(), c.env.begin(), c.env.end());
        std::string why = c.why;
        if (c.display != Display::None) {
            const bool eightBit = c.display == Display::EightBit || c.display == Display::EightBitFirst;
            if (c.display == Display::EightBitFirst) display.MoreScreens({24});
            ASSERT_TRUE(display.Start(1024, 768, eightBit ? 8 : 24)) << display.Error();
            const std::vector<std::string> onDisplay = display.ProgramEnvironment();
            env.insert(env.end(), onDisplay.begin(), onDisplay.end());
            if (c.display == Display::EightBitFirst) env.push_back("DISPLAY=" + display.Name() + ".1");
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

// Whether the screen shows the title in the 800 x 600 window (its picture of
// 800 x 450 between black bars), its colours roughly as drawn, however few
// bits the screen has for them: a cream moon on the right, a dark blue sky,
// the game's name in bright letters.
bool TitleShown(const xtest::Screen& s) {
    const int left = windowed::kWindowLeft, top = windowed::kWindowTop + 75;
    if (s.width < left + 800 || s.height < top + 525) return false;
    auto at = [&](int x, int y) {
        const uint32_t p = s.At(left + x, top + y);
        return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    };
    const auto bar = at(400, -40), moon = at(672, 99), sky = at(100, 200);
    if (std::max({bar[0], bar[1], bar[2]}) > 24) return false;
    if (std::min({moon[0], moon[1], moon[2]}) < 180 || moon[0] < moon[2]) return false;
    if (sky[2] < sky[0] + 30 || sky[2] < sky[1] + 20) return false;
    int bright = 0;
    for (int y = 120; y < 185; ++y)
        for (int x = 220; x < 580; ++x) {
            const auto p = at(x, y);
            bright += std::min({p[0], p[1], p[2]}) > 170;
        }
    return bright > 1000;
}

// Whether the screen comes to show the title within `seconds`.
bool TitleComesUp(const xtest::VirtualDisplay& display, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (xtest::Screen s;; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        if (display.ReadScreen(&s) && TitleShown(s)) return true;
        if (std::chrono::steady_clock::now() > end) return false;
    }
}

// A server's screens, and the renderer asked for: the first screen's depth,
// TrueColor for every screen (an 8-bit screen keeps its colours in a table
// otherwise), and the depths of the screens after it (with those, DISPLAY
// names the second screen).
struct Screens {
    const char* what;
    int depth;
    bool trueColour;
    std::vector<int> more;
    xtest::Renderer renderer;
};

// The program on those screens shows the title on the first one, where its
// window opens, and a quit ends it as usual.
void ShowTheTitle(const Screens& c) {
    SCOPED_TRACE(c.what);
    windowed::WindowedRun run("screen-colours", c.renderer);
    xtest::VirtualDisplay& display = run.Display();
    display.MoreScreens(c.more);
    if (c.trueColour) display.TrueColour();
    ASSERT_TRUE(display.Start(1024, 768, c.depth)) << display.Error();
    std::vector<std::string> more;
    if (!c.more.empty()) more.push_back("DISPLAY=" + display.Name() + ".1");
    ASSERT_TRUE(run.Start({}, {}, false, more));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    EXPECT_TRUE(TitleComesUp(display, 60)) << "the title is not on the screen; " << run.OutputTail();
    run.Terminate();
    const launch::Ended ended = run.WaitEnd(launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended) << "; " << run.OutputTail();
    EXPECT_TRUE(run.SettingsSaved());
}

// SDL has no name for the form of these pixels; it draws on them with GL,
// whichever renderer is asked for.
TEST(NoWindow, AScreenOfDeepColourOrOf8BitTrueColorShowsTheTitle) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const Screens cases[] = {
        {"30 bits of deep colour", 30, false, {}, xtest::Renderer::Default},
        {"8 bits of TrueColor", 8, true, {}, xtest::Renderer::Default},
    };
    for (const auto& c : cases) ShowTheTitle(c);
}

TEST(NoWindow, ADisplayNamingASecondScreenWithAColourTableShowsTheTitleOnTheWindowsScreen) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const Screens cases[] = {
        {"the window's screen of 24 bits", 24, false, {8}, xtest::Renderer::Software},
        {"the window's screen of 24 bits, with SDL's own choice of renderer", 24, false, {8},
         xtest::Renderer::Default},
    };
    for (const auto& c : cases) ShowTheTitle(c);
}

}  // namespace
