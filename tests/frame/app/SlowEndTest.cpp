// A slow end is never cut short while it gets on: the time limit on ending
// counts only the time in which the end makes no progress (each step of the
// shut-down done, each file operation for as long as it runs, up to a
// minute). A slow disk (a USB stick, a disk under a large copy, a network
// folder: every fsync, or one open, taking seconds) and a machine too busy to
// run each step at once both end with the flags and the settings saved, exit
// code 0 and no line about a time limit: headless, and in a window on a
// display that answers. A file operation that never returns is held up: the
// process ends about a minute and eight seconds after it began, and a quit the
// player confirmed in the window is bound by that as well.
//
// The disk is slowed by the hook preloaded into the program
// (hook/SlowDiskHook.cpp), at each fsync, or at one file's fsync, open,
// lookup, read, write, rename or folder listing; the steps of the shut-down by
// the program's own test setting (MERIDALUNE_TEST_SLOW_END_STEPS).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "platform/core/CheckedBuild.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTimeLimit = "the program's end has made no progress";

// What every slow end must leave: exit code 0, no word of a time limit, the
// flags and the settings written whole, and the hook's line that the disk
// was really held (`held`, when given).
::testing::AssertionResult SavedEverything(const launch::Ended& ended, const fs::path& root, const std::string& all,
                                           const std::string& held) {
    // The end of the output tells the reader of a failure what went wrong.
    const std::string err = all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    // An end cut short by the time limit says so first: its exit code tells less.
    if (all.find(kTimeLimit) != std::string::npos)
        return ::testing::AssertionFailure() << "cut short (" << launch::HowItEnded(ended) << "); " << err;
    if (!ended.exited || ended.code != 0)
        return ::testing::AssertionFailure() << launch::HowItEnded(ended) << "; " << err;
    if (!held.empty() && all.find(held) == std::string::npos)
        return ::testing::AssertionFailure() << "the disk was not held (" << held << "); " << err;
    if (!fs::is_regular_file(root / "Save" / "Flag.dat")) return ::testing::AssertionFailure() << "no flag file; " << err;
    std::u16string settings;
    if (Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) != ConfigFileRead::Ok ||
        settings.find(u"[BgmVolume]") == std::u16string::npos)
        return ::testing::AssertionFailure() << "the settings were not saved; " << err;
    if (all.find("threads still running") != std::string::npos)
        return ::testing::AssertionFailure() << "threads were left running; " << err;
    return ::testing::AssertionSuccess();
}

// The variables of a run with the slow-disk hook: `variable` is one of its
// plans (MERIDALUNE_TEST_SLOW_DISK, MERIDALUNE_TEST_SLOW_OPEN...), `how` its
// value; with `arm`, nothing is held until that file exists.
std::vector<std::string> SlowDisk(const std::string& variable, const std::string& how, const fs::path& arm = {}) {
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + MERIDALUNE_SLOW_DISK_HOOK, variable + "=" + how};
    if (!arm.empty()) env.push_back("MERIDALUNE_TEST_ARM=" + arm.string());
    return env;
}

// Whether the file holds the text, waiting for it at most `seconds`.
bool WaitForText(const fs::path& file, const std::string& text, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (launch::ReadAll(file).find(text) == std::string::npos) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What else happens to the game's files around the run.
enum class Meddling {
    None,
    PipeForFlags,     // a pipe put in place of the flag file during play
    FileIntoSave,     // a file put into Save/ during play: the folder is listed anew at the end
    PipeForSettings,  // a pipe in place of the settings file as the program starts
    DamagedFlags,     // the flag file damaged during play: the end sets it aside, and reports it
};

struct SlowEndCase {
    const char* what;
    const char* variable;  // of the hook
    const char* how;
    int signal;        // 0: the session ends itself (the input's quit request)
    bool flagsBefore;  // a run before wrote the flag file
    Meddling meddling;
    const char* held;  // the hook's line
};

// The real program, headless, at the title; with `c.signal`, the hook is
// armed and the signal sent there. Its end saves everything.
void ExpectASlowEndToSaveEverything(const SlowEndCase& c) {
    launch::GameFolder folder("slow-disk");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root(), errors = root / "stderr.txt", arm = root / "arm";
    // Past the logo to the title, where it waits (or quits).
    if (c.flagsBefore) {
        std::ofstream(root / "input.txt") << "wait 3000\nquit\n";
        const pid_t first =
            launch::Spawn(root, {"MERIDALUNE_INPUT=" + (root / "input.txt").string()}, root / "first.txt");
        ASSERT_EQ(launch::WaitExit(first, 90), 0) << launch::ReadAll(root / "first.txt");
        ASSERT_TRUE(fs::exists(root / "Save" / "Flag.dat"));
    }
    if (c.meddling == Meddling::PipeForSettings) {
        ASSERT_EQ(mkfifo((root / "Config.DAT").c_str(), 0600), 0);
    }
    std::ofstream(root / "input.txt") << (c.signal ? "wait 600000\n" : "wait 7000\nquit\n");
    std::vector<std::string> env = SlowDisk(c.variable, c.how, c.signal ? arm : fs::path());
    env.insert(env.end(), {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1"});
    const pid_t pid = launch::Spawn(root, env, errors);
    ASSERT_GT(pid, 0);
    if (c.signal) {
        ASSERT_TRUE(WaitForText(errors, "Title/Title.png", 90)) << launch::ReadAll(errors);
        if (c.meddling == Meddling::PipeForFlags) {
            fs::create_directories(root / "Save");
            fs::remove(root / "Save" / "Flag.dat");
            ASSERT_EQ(mkfifo((root / "Save" / "Flag.dat").c_str(), 0600), 0);
        }
        if (c.meddling == Meddling::FileIntoSave) std::ofstream(root / "Save" / "Notes.txt") << "notes";
        if (c.meddling == Meddling::DamagedFlags) std::ofstream(root / "Save" / "Flag.dat") << "not flags";
        std::ofstream(arm) << "armed";
        kill(pid, c.signal);
    }
    const launch::Ended ended = launch::WaitEnd(pid, 180);
    EXPECT_TRUE(SavedEverything(ended, root, launch::ReadAll(errors), c.held));
    // The pipe was set aside, not read from nor written over.
    if (c.meddling == Meddling::PipeForSettings) {
        EXPECT_TRUE(fs::is_fifo(root / (std::string("Config.DAT") + kKeptCopySuffix)));
    }
    if (c.meddling == Meddling::DamagedFlags) {
        EXPECT_TRUE(fs::is_regular_file(root / "Save" / (std::string("Flag.dat") + kKeptCopySuffix)))
            << "the damaged flag file was not set aside";
    }
    if (::testing::Test::HasFailure()) folder.Keep();
}

TEST(SlowEnd, AHeadlessEndSavesEverythingHoweverSlowTheDisk) {
    const SlowEndCase cases[] = {
        {"the session ends itself, every fsync taking 3 s", "MERIDALUNE_TEST_SLOW_DISK", "3000", 0, false,
         Meddling::None, "test hook: fsync of Config.DAT"},
        {"SIGTERM, the settings write held 12 s", "MERIDALUNE_TEST_SLOW_DISK", "12000:Config.DAT", SIGTERM, false,
         Meddling::None, "test hook: fsync of Config.DAT"},
        {"SIGHUP, every fsync taking 5 s", "MERIDALUNE_TEST_SLOW_DISK", "5000", SIGHUP, false, Meddling::None,
         "test hook: fsync of Config.DAT"},
        // The flag file is read before it is written anew: a disk spinning up.
        {"SIGTERM, the flag file's open at the end taking 10 s", "MERIDALUNE_TEST_SLOW_OPEN", "10000:Flag.dat",
         SIGTERM, true, Meddling::None, "test hook: open of Flag.dat held 10000 ms"},
        // Each call to the disk of the end's files, held 10 s: the lookup that
        // finds the flag file in any letter case, its read, the settings'
        // write and the rename that puts them in place, and the listing of the
        // save folder when the flag file is not there as spelled.
        {"SIGTERM, each lookup of the flag file at the end taking 10 s", "MERIDALUNE_TEST_SLOW_STAT", "10000:Flag.dat",
         SIGTERM, true, Meddling::None, "test hook: lstat of Flag.dat held 10000 ms"},
        {"SIGHUP, each read of the flag file at the end taking 10 s", "MERIDALUNE_TEST_SLOW_READ", "10000:Flag.dat",
         SIGHUP, true, Meddling::None, "test hook: read of Flag.dat held 10000 ms"},
        {"SIGTERM, each write of the settings taking 10 s", "MERIDALUNE_TEST_SLOW_WRITE", "10000:Config.DAT*", SIGTERM,
         false, Meddling::None, "test hook: write of Config.DAT.tmp-"},
        {"SIGINT, the rename of the settings into place taking 10 s", "MERIDALUNE_TEST_SLOW_RENAME",
         "10000:Config.DAT", SIGINT, false, Meddling::None, "test hook: rename of Config.DAT held 10000 ms"},
        {"SIGTERM, each listing of the save folder at the end taking 10 s", "MERIDALUNE_TEST_SLOW_LIST", "10000:Save",
         SIGTERM, false, Meddling::FileIntoSave, "test hook: readdir of Save held 10000 ms"},
        // Nothing waits on a pipe for a writer that never comes: the flags are
        // written in its place; the settings file is set aside and the
        // settings are written anew.
        {"SIGINT, a pipe put in place of the flag file during play", "MERIDALUNE_TEST_SLOW_DISK", "0", SIGINT, false,
         Meddling::PipeForFlags, ""},
        {"the session ends itself, a pipe in place of the settings file", "MERIDALUNE_TEST_SLOW_DISK", "0", 0, false,
         Meddling::PipeForSettings, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectASlowEndToSaveEverything(c);
    }
}

// Each of these calls of the end is progress for as long as it runs: held
// 6 or 10 s, more than the end is given without progress, it cuts nothing
// short. The lookups of the save folder and the folders above it as the flag
// file is written there (its listing is made or dropped), the seek of the
// flag file as it is read; and where the flag file was damaged in play, its
// move aside and the report of it in the error log (the log's open, write and
// close).
TEST(SlowEnd, AHeadlessEndSavesEverythingThoughEachLookupOrSeekIsSlow) {
    const SlowEndCase cases[] = {
        {"SIGTERM, each lookup of the save folder at the end taking 6 s", "MERIDALUNE_TEST_SLOW_STAT", "6000:Save",
         SIGTERM, false, Meddling::None, "test hook: stat of Save held 6000 ms"},
        {"SIGHUP, each seek of the flag file at the end taking 10 s", "MERIDALUNE_TEST_SLOW_SEEK", "10000:Flag.dat",
         SIGHUP, true, Meddling::None, "test hook: lseek of Flag.dat held 10000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectASlowEndToSaveEverything(c);
    }
}

TEST(SlowEnd, AHeadlessEndSetsADamagedFlagFileAsideAndReportsItHoweverSlowTheDisk) {
    const SlowEndCase cases[] = {
        {"SIGTERM, the move of the damaged flag file aside taking 10 s", "MERIDALUNE_TEST_SLOW_RENAME",
         "10000:Flag.dat", SIGTERM, true, Meddling::DamagedFlags, "test hook: renameat2 of Flag.dat held 10000 ms"},
        {"SIGTERM, the error log's open taking 10 s", "MERIDALUNE_TEST_SLOW_OPEN", "10000:Err*", SIGTERM, true,
         Meddling::DamagedFlags, "test hook: open of Err"},
        {"SIGINT, each write of the error log taking 10 s", "MERIDALUNE_TEST_SLOW_WRITE", "10000:Err*", SIGINT, true,
         Meddling::DamagedFlags, "test hook: write of Err"},
        {"SIGHUP, the error log's close taking 10 s", "MERIDALUNE_TEST_SLOW_CLOSE", "10000:Err*", SIGHUP, true,
         Meddling::DamagedFlags, "test hook: close of Err"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectASlowEndToSaveEverything(c);
    }
}

TEST(SlowEnd, AnEndInAWindowSavesEverythingHoweverSlowTheDisk) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    windowed::WindowedRun run("slow-disk-window", xtest::Renderer::Default);
    ASSERT_TRUE(run.Start({}, {}, false, SlowDisk("MERIDALUNE_TEST_SLOW_DISK", "4000")));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    kill(run.Pid(), SIGINT);
    const launch::Ended ended = run.WaitEnd(180);
    EXPECT_TRUE(SavedEverything(ended, run.Root(), run.Output(), "test hook: fsync of Config.DAT"));
}

// Every step of the end takes 2.5 s longer than it should (a checked build,
// which is given three times as long, three times that): each within the 4 s
// the end is given without progress, also where the step's own work takes a
// moment on a busy machine, but two of them together beyond it. So the end
// goes on only while each step's mark of progress comes where it should.
TEST(SlowEnd, AnEndThatGoesSlowlyStepByStepIsNotCutShort) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    windowed::WindowedRun run("slow-steps", xtest::Renderer::Default);
    const int stepMs = 2500 * kCheckedBuildSlowness;
    ASSERT_TRUE(run.Start({}, {}, false, {"MERIDALUNE_TEST_SLOW_END_STEPS=" + std::to_string(stepMs)}));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    const Clock::time_point asked = Clock::now();
    run.Terminate();
    const launch::Ended ended = run.WaitEnd(600);
    const double took = std::chrono::duration<double>(Clock::now() - asked).count();
    EXPECT_TRUE(SavedEverything(ended, run.Root(), run.Output(), ""));
    // The steps really were slowed: the whole end took many of them.
    EXPECT_GT(took, 10.0 * stepMs / 1000) << "the end took " << took << " s";
}

// A file operation that never returns (a disk gone, a network folder that no
// longer answers) counts as progress for a minute: then the program leaves
// the display 4 s on, and the process ends 4 s after that (three times as
// long in a checked build), the flags or settings it could not write unsaved.
// Timed from the moment the held call began, as the hook's line says it (the
// program began the operation a moment before, on a busy machine up to a
// second or so), to the moment the test sees each later line (a moment after
// it was written, on a busy machine a few).
constexpr double kHeldUpAfter = 60, kLeaveAfter = kHeldUpAfter + 4 * kCheckedBuildSlowness,
                 kEndAfter = kHeldUpAfter + 8 * kCheckedBuildSlowness, kEarly = 1.5,
                 kLate = 3.5 * kCheckedBuildSlowness;
constexpr const char* kLeavesTheDisplay = "it leaves the display, so that nothing waits on it\n";
constexpr const char* kEndsNow = "it ends now, without the rest of its shut-down\n";

// When the call the hook holds began, from its line in `output` (which begins
// with `hookLine`): the moment the test times the end from.
::testing::AssertionResult HeldSince(const std::string& output, const std::string& hookLine, Clock::time_point* began) {
    const size_t line = output.find(hookLine);
    const size_t from = line == std::string::npos ? line : output.find(" (from ", line);
    if (from == std::string::npos || output.find('\n', line) < from)
        return ::testing::AssertionFailure() << "no hook line with its time: " << hookLine;
    *began = Clock::time_point(std::chrono::milliseconds(std::strtoll(output.c_str() + from + 7, nullptr, 10)));
    return ::testing::AssertionSuccess();
}

// Whether the output (read by `output`) came to hold the text `after` seconds
// after `from`, give or take what the test sees late or early.
::testing::AssertionResult CameAfter(const std::function<std::string()>& output, const std::string& text,
                                     Clock::time_point from, double after) {
    const auto end = from + std::chrono::duration<double>(after + kLate + 30);
    while (output().find(text) == std::string::npos) {
        if (Clock::now() > end) return ::testing::AssertionFailure() << "\"" << text << "\" never came";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    if (seconds < after - kEarly || seconds > after + kLate)
        return ::testing::AssertionFailure() << "\"" << text << "\" came " << seconds << " s on, not at " << after
                                             << " s";
    return ::testing::AssertionSuccess();
}

// The lines of an end held up by a file operation since `held` (the hook's
// line seen), and the process's end.
void ExpectEndHeldUpByAFile(const std::function<std::string()>& output, Clock::time_point held,
                            const std::function<launch::Ended()>& waitEnd) {
    EXPECT_TRUE(CameAfter(output, kLeavesTheDisplay, held, kLeaveAfter));
    EXPECT_TRUE(CameAfter(output, kEndsNow, held, kEndAfter));
    const launch::Ended ended = waitEnd();
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended);
    const std::string all = output();
    EXPECT_NE(all.find("has made no progress for " + std::to_string(4 * kCheckedBuildSlowness) +
                       " seconds (a file operation has not returned for "),
              std::string::npos)
        << "the held operation is not named; " << all.substr(all.size() > 2000 ? all.size() - 2000 : 0);
}

TEST(SlowEnd, AWriteThatNeverReturnsEndsTheProcessAMinuteAndEightSecondsOn) {
    launch::GameFolder folder("hung-write");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root(), errors = root / "stderr.txt";
    std::ofstream(root / "input.txt") << "wait 600000\n";
    std::vector<std::string> env = SlowDisk("MERIDALUNE_TEST_SLOW_DISK", "never:Config.DAT", root / "arm");
    env.insert(env.end(), {"MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1"});
    const pid_t pid = launch::Spawn(root, env, errors);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForText(errors, "Title/Title.png", 90)) << launch::ReadAll(errors);
    std::ofstream(root / "arm") << "armed";
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitForText(errors, "test hook: fsync of Config.DAT", 60)) << launch::ReadAll(errors);
    Clock::time_point held;
    ASSERT_TRUE(HeldSince(launch::ReadAll(errors), "test hook: fsync of Config.DAT", &held));
    ExpectEndHeldUpByAFile([&] { return launch::ReadAll(errors); }, held,
                           [&] { return launch::WaitEnd(pid, 60); });
    // The flags were written before the settings.
    EXPECT_TRUE(fs::is_regular_file(root / "Save" / "Flag.dat"));
    if (::testing::Test::HasFailure()) folder.Keep();
}

// The player says yes to the quit question in play; the engine's thread then
// writes the flags, whose fsync never returns, while the window stays up.
TEST(SlowEnd, AQuitConfirmedInTheWindowEndsThoughTheFlagWriteNeverReturns) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    windowed::WindowedRun run("hung-flag-write", xtest::Renderer::Software);
    ASSERT_TRUE(
        run.Start({}, {}, false, SlowDisk("MERIDALUNE_TEST_SLOW_DISK", "never:Flag.dat", run.Root() / "arm")));
    ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.OutputTail();
    ASSERT_TRUE(run.ClickUntil(windowed::kNewGame, "00-01-A00")) << run.OutputTail();
    run.Arm();
    xtest::XDo({"key", "ctrl+q"});
    ASSERT_TRUE(run.WaitForOutput("Exit/Popup_Exit.png", 30)) << run.OutputTail();
    ASSERT_TRUE(run.ClickUntil(windowed::kExitYes, "test hook: fsync of Flag.dat", 1, 60))
        << run.OutputTail();
    Clock::time_point held;
    ASSERT_TRUE(HeldSince(run.Output(), "test hook: fsync of Flag.dat", &held));
    EXPECT_EQ(windowed::ShownWindowNames(), "Meridalune - Ver1.00\n") << "the window is up while the write runs";
    ExpectEndHeldUpByAFile([&] { return run.Output(); }, held, [&] { return run.WaitEnd(60); });
    EXPECT_EQ(windowed::ShownWindowNames(), "") << "the window is gone";
}

}  // namespace
