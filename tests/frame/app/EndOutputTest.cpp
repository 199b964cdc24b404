// Every end ends, whatever the program's error output, its reader, the error
// log and the disk do. The real program, headless, with its trace lines on:
// - the game folder's disk stops (the settings' fsync and the error log's
//   open never return) and the reader of its error output goes: a
//   termination signal at the title ends it by the time limit, a minute and
//   eight seconds after the write began, and nothing after the limit waits;
// - the file its error output goes to stops taking writes: a termination
//   signal ends it at once, with everything saved;
//   The same with its error output a terminal the player stopped (Ctrl+S),
//   where a library's own line waits, holding the C library's stderr: no
//   line the time limit writes waits for either.
// The disk is stopped by the hook preloaded into the program
// (hook/SlowDiskHook.cpp), once the test arms it at the title; the library's
// line is another's (hook/LibraryLineHook.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "platform/core/CheckedBuild.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/OwnedFd.h"

namespace {

namespace fs = std::filesystem;
using testfd::Fd;
using Clock = std::chrono::steady_clock;

// The trace line of the title's picture: the program waits at the title.
constexpr const char* kAtTheTitle = "Title/Title.png";

double SecondsSince(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The environment of a run with the slow-disk hook holding the calls
// `plans` name ("MERIDALUNE_TEST_SLOW_...=never:<name>") once `arm` exists
// (and, with `libraryLine`, a library printing a line of its own to stderr
// then), its input waiting at the title, and its trace lines on.
std::vector<std::string> StoppedDisk(const fs::path& root, std::vector<std::string> plans, bool libraryLine = false) {
    std::ofstream(root / "input.txt") << "wait 600000\n";
    std::string preload = std::string("LD_PRELOAD=") + MERIDALUNE_SLOW_DISK_HOOK;
    if (libraryLine) {
        preload += std::string(":") + MERIDALUNE_LIBRARY_LINE_HOOK;
        plans.push_back("MERIDALUNE_TEST_LIBRARY_LINE=a library's own line");
    }
    plans.insert(plans.end(), {preload, "MERIDALUNE_TEST_ARM=" + (root / "arm").string(),
                               "MERIDALUNE_INPUT=" + (root / "input.txt").string(), "MERIDALUNE_TRACE=1"});
    return plans;
}

bool SettingsSaved(const fs::path& root) {
    std::u16string settings;
    return Config::DecodeFile(launch::ReadAll(root / "Config.DAT"), &settings) == ConfigFileRead::Ok &&
           settings.find(u"[BgmVolume]") != std::u16string::npos;
}

// The player's Ctrl+S on the terminal whose other side is `master`; true
// once the terminal takes no more output (the line discipline sees the key
// a moment after it is typed).
bool StopTerminal(int master) {
    if (::write(master, "\x13", 1) != 1) return false;
    Fd probe(::open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return probe.Get() >= 0 && launch::Within(10, [&] { return ::write(probe.Get(), ".", 1) < 0 && errno == EAGAIN; });
}

// What the error output leads to while the disk is stopped.
enum class Output {
    ReaderGone,       // a pipe whose reader has gone
    StoppedTerminal,  // a terminal the player stopped (Ctrl+S)
};

// Reads what `fd` holds until it holds the title's trace line (at most 90 s).
::testing::AssertionResult ReadUntilTheTitle(int fd) {
    std::string seen;
    const bool atTitle = launch::Within(90, [&] {
        pollfd p{fd, POLLIN, 0};
        std::string got(65536, '\0');
        while (poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(fd, got.data(), got.size());
            if (n <= 0) break;
            seen.append(got.data(), size_t(n));
        }
        return seen.find(kAtTheTitle) != std::string::npos;
    });
    if (atTitle) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0);
}

// The game folder's disk stops at the title (the settings' fsync and the
// error log's open never return), the error output leads to `output`, and a
// termination signal asks the program to end. The settings' write counts as
// progress for a minute; then the display is left 4 s on and the process
// ended 4 s after that (three times as long in a checked build), its last
// lines bound by half a second each way. The flags were written before the
// settings.
void ExpectTheLimitToEndAStoppedDisk(Output output) {
    launch::GameFolder folder("stopped-disk");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root();
    Fd reader, writer;
    if (output == Output::ReaderGone) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        reader.Reset(ends[0]);
        writer.Reset(ends[1]);
    } else {
        reader.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(reader.Get() >= 0 && grantpt(reader.Get()) == 0 && unlockpt(reader.Get()) == 0);
        writer.Reset(::open(ptsname(reader.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_GE(writer.Get(), 0);
    }
    launch::Streams streams;
    streams.errorFd = writer.Get();
    const pid_t pid = launch::Spawn(root,
                                    StoppedDisk(root,
                                                {"MERIDALUNE_TEST_SLOW_DISK=never:Config.DAT",
                                                 "MERIDALUNE_TEST_SLOW_OPEN=never:Err*"},
                                                output == Output::StoppedTerminal),
                                    streams);
    ASSERT_GT(pid, 0);
    writer.Close();
    ASSERT_TRUE(ReadUntilTheTitle(reader.Get()));
    // A library's line then waits for the stopped terminal, holding the C
    // library's stderr.
    if (output == Output::ReaderGone)
        reader.Close();
    else
        ASSERT_TRUE(StopTerminal(reader.Get()));
    std::ofstream(root / "arm") << "armed";
    const Clock::time_point asked = Clock::now();
    kill(pid, SIGTERM);
    const double limit = 60 + 8 * kCheckedBuildSlowness + 1;
    const launch::Ended ended = launch::WaitEnd(pid, int(limit) + 20);
    const double took = SecondsSince(asked);
    EXPECT_TRUE(ended.exited && ended.code == 1) << launch::HowItEnded(ended);
    EXPECT_LT(took, limit + 5) << "the end took " << took << " s";
    EXPECT_GT(took, 60.0) << "the end did not wait for the settings' write";
    EXPECT_TRUE(fs::is_regular_file(root / "Save" / "Flag.dat"));
    if (::testing::Test::HasFailure()) folder.Keep();
}

TEST(EndOutput, TheDiskStoppedAndTheReaderGoneTheTimeLimitStillEndsTheProgram) {
    ExpectTheLimitToEndAStoppedDisk(Output::ReaderGone);
}

TEST(EndOutput, TheDiskStoppedAndTheTerminalStoppedTheTimeLimitStillEndsTheProgram) {
    ExpectTheLimitToEndAStoppedDisk(Output::StoppedTerminal);
}

TEST(EndOutput, AFileOfTheErrorOutputThatStoppedTakingWritesHoldsNoEnd) {
    launch::GameFolder folder("stopped-stderr-file");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    const fs::path root = folder.Root(), errors = root / "stderr.txt";
    const pid_t pid = launch::Spawn(root, StoppedDisk(root, {"MERIDALUNE_TEST_SLOW_WRITE=never:stderr.txt"}), errors);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(launch::Within(90, [&] { return launch::ReadAll(errors).find(kAtTheTitle) != std::string::npos; }))
        << launch::ReadAll(errors);
    // The writer's next write to the file (a line of the end's) is held, for
    // ever.
    std::ofstream(root / "arm") << "armed";
    kill(pid, SIGTERM);
    const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
    EXPECT_NE(launch::ReadAll(errors).find("test hook: write of stderr.txt never returns"), std::string::npos)
        << "the file was not stopped";
    EXPECT_TRUE(fs::is_regular_file(root / "Save" / "Flag.dat")) << "no flag file";
    EXPECT_TRUE(SettingsSaved(root)) << "the settings were not saved";
    if (::testing::Test::HasFailure()) folder.Keep();
}

}  // namespace
