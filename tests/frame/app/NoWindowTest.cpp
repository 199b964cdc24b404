// A start that did not ask to run without a window and cannot show one: no
// display is set, the display named is gone (a stale DISPLAY after a session
// ended, or a server that goes away as the program connects), or the only
// video driver left draws into memory. The real program ends at once with one
// line that says why and how to run without a window, exit code 1, every file
// of the player's as it was and the single-instance lock released. Nothing
// runs on unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using launch::ReadAll;

constexpr const char* kHowWithoutAWindow = "; to run without a window, set MERIDALUNE_HEADLESS=1\n";

TEST(NoWindow, AStartThatCannotShowItsWindowEndsAtOnceAndSaysWhy) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    enum class Display { None, Gone, GoesAtConnect, Live };
    const struct {
        const char* what;
        Display display;
        std::vector<std::string> env;
        std::string why;  // the line's start, after the program's name
    } cases[] = {
        {"no display set", Display::None, {}, "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"},
        {"a display whose server is gone", Display::Gone, {}, "the display %s named in DISPLAY cannot be opened"},
        {"a server that goes away as the program connects", Display::GoesAtConnect, {},
         "the display %s named in DISPLAY cannot be opened"},
        {"a video driver that shows nothing", Display::Live, {"SDL_VIDEODRIVER=offscreen"},
         "the video driver \"offscreen\" named in SDL_VIDEODRIVER shows no window"},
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
        std::vector<std::string> env = c.env;
        env.push_back("MERIDALUNE_HEADLESS");  // not asked for
        std::string why = c.why;
        if (c.display != Display::None) {
            ASSERT_TRUE(display.Start());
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
            GTEST_SKIP() << "the fault hook is built with the SDL backend only";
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
        EXPECT_EQ(err, "meridalune: " + why + kHowWithoutAWindow) << "one line, and only it";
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

}  // namespace
