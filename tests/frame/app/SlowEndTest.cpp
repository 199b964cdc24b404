// A slow end is never cut short while it gets on: the time limit on ending
// counts only the time in which the end makes no progress (each step of the
// shut-down done, a file being written for as long as it is written). A slow
// disk (a USB stick, a disk under a large copy: every fsync taking seconds)
// and a machine too busy to run each step at once both end with the flags and
// the settings saved, exit code 0 and no line about a time limit: headless,
// and in a window on a display that answers. The disk is slowed by the hook
// preloaded into the program (hook/SlowDiskHook.cpp), at each fsync or at the
// settings file's alone; the steps by the SDL hook (hook/DisplayFaultHook.cpp).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/CheckedBuild.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeLimit = "the program's end has made no progress";

// What every slow end must leave: exit code 0, no word of a time limit, the
// flags and the settings written whole (and, on a slow disk, the settings
// write really held: the hook's line).
::testing::AssertionResult SavedEverything(const launch::Ended& ended, const fs::path& root, const std::string& all,
                                           bool slowDisk = true) {
    // The end of the output tells the reader of a failure what went wrong.
    const std::string err = all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    if (!ended.exited || ended.code != 0)
        return ::testing::AssertionFailure() << launch::HowItEnded(ended) << "; " << err;
    if (all.find(kTimeLimit) != std::string::npos) return ::testing::AssertionFailure() << "cut short; " << err;
    if (slowDisk && all.find("test hook: fsync of Config.DAT") == std::string::npos)
        return ::testing::AssertionFailure() << "the settings write was not held; " << err;
    if (!fs::exists(root / "Save" / "Flag.dat")) return ::testing::AssertionFailure() << "no flag file; " << err;
    std::u16string settings;
    if (Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) != ConfigFileRead::Ok ||
        settings.find(u"[BgmVolume]") == std::u16string::npos)
        return ::testing::AssertionFailure() << "the settings were not saved; " << err;
    if (all.find("threads still running") != std::string::npos)
        return ::testing::AssertionFailure() << "threads were left running; " << err;
    return ::testing::AssertionSuccess();
}

// The variables of a run on a disk slowed as `how` says (MERIDALUNE_TEST_SLOW_DISK).
std::vector<std::string> SlowDisk(const std::string& how) {
    return {std::string("LD_PRELOAD=") + MERIDALUNE_SLOW_DISK_HOOK, "MERIDALUNE_TEST_SLOW_DISK=" + how};
}

// Whether the file holds the text, waiting for it at most `seconds`.
bool WaitForText(const fs::path& file, const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (launch::ReadAll(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(SlowEnd, AHeadlessEndSavesEverythingHoweverSlowTheDisk) {
    const struct {
        const char* what;
        const char* disk;  // MERIDALUNE_TEST_SLOW_DISK
        int signal;        // 0: the session ends itself (the input's quit request)
    } cases[] = {
        {"the session ends itself, every fsync taking 3 s", "3000", 0},
        {"SIGTERM, the settings write held 12 s", "12000:Config.DAT", SIGTERM},
        {"SIGHUP, every fsync taking 5 s", "5000", SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("slow-disk");
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        const fs::path root = folder.Root(), errors = root / "stderr.txt";
        // Past the logo to the title, where it waits (or quits).
        std::ofstream(root / "input.txt") << (c.signal ? "wait 600000\n" : "wait 7000\nquit\n");
        std::vector<std::string> env = SlowDisk(c.disk);
        env.insert(env.end(), {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1"});
        const pid_t pid = launch::Spawn(root, env, errors);
        ASSERT_GT(pid, 0);
        if (c.signal) {
            ASSERT_TRUE(WaitForText(errors, "Title/Title.png", 90)) << launch::ReadAll(errors);
            kill(pid, c.signal);
        }
        const launch::Ended ended = launch::WaitEnd(pid, 180);
        EXPECT_TRUE(SavedEverything(ended, root, launch::ReadAll(errors)));
        if (::testing::Test::HasFailure()) folder.Keep();
    }
}

TEST(SlowEnd, AnEndInAWindowSavesEverythingHoweverSlowTheDisk) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    windowed::WindowedRun run("slow-disk-window", xtest::Renderer::Default);
    ASSERT_TRUE(run.Start({}, {}, false, SlowDisk("4000")));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    kill(run.Pid(), SIGINT);
    const launch::Ended ended = run.WaitEnd(180);
    EXPECT_TRUE(SavedEverything(ended, run.Root(), run.Output()));
}

// Three steps of the end, each 1.5 s slower than it should be (well within
// the 4 s the end is given without progress, also where the step's own work
// takes seconds on a busy machine), together slower than those 4 s: the
// renderer taken down, the window destroyed, the window system stopped. (A
// checked build is given three times as long, and its steps are slowed so
// much more.)
TEST(SlowEnd, AnEndThatGoesSlowlyStepByStepIsNotCutShort) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    windowed::WindowedRun run("slow-steps", xtest::Renderer::Default);
    const std::string slow = "slow-" + std::to_string(1500 * kCheckedBuildSlowness);
    ASSERT_TRUE(run.Start(
        {}, "SDL_DestroyRenderer:" + slow + ";SDL_DestroyWindow:" + slow + ";SDL_QuitSubSystem:" + slow, true));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    run.Terminate();
    const launch::Ended ended = run.WaitEnd(180);
    EXPECT_NE(run.Output().find("test hook: " + slow + " in SDL_QuitSubSystem\n"), std::string::npos)
        << "the last step was slowed; " << run.OutputTail();
    EXPECT_TRUE(SavedEverything(ended, run.Root(), run.Output(), false));
}

}  // namespace
