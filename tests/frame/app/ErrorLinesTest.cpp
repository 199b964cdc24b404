// Every line the program writes reaches its reader whole, or its error log: a
// terminal read slowly gets a burst of lines whole and in order, none twice;
// the lines a pipe nobody reads has no room for are in the error log, the
// problem reports once; a log file the launcher opened keeps what it holds.
// The real program, headless, with its trace lines on, in a game folder whose
// 100 save slot files are damaged: its start names each of them, in a line
// of its own after a trace line naming the file with the folder's path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/OwnedFd.h"
#include "tests/support/TextLines.h"

namespace {

namespace fs = std::filesystem;
using testfd::Fd;
using Clock = std::chrono::steady_clock;

// The game of `folder` moved down `levels` folders of long names, so that
// every line naming one of its files is long (a kilobyte at four levels); its
// 100 save slot files damaged. Where the program is to run.
fs::path DeepGameWithDamagedSlots(const fs::path& folder, int levels) {
    fs::path deep = folder;
    for (int i = 0; i < levels; ++i) deep /= std::string(200, char('a' + i));
    fs::create_directories(deep / "Save");
    if (levels > 0)
        for (const char* entry : {"meridalune", "Packs", "runtime", "home"}) fs::rename(folder / entry, deep / entry);
    for (int slot = 0; slot < 100; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "Slot%02d.dat", slot);
        std::ofstream(deep / "Save" / name, std::ios::binary) << "not a slot file";
    }
    return deep;
}

// The line the start gives a damaged slot file.
std::string DamagedLine(int slot) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "meridalune: The save slot file /Save/Slot%02d.dat is damaged; its caption cannot be read from it.",
                  slot);
    return line;
}

// The trace line that comes before it.
std::string OpenedLine(const fs::path& game, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "Slot%02d.dat", slot);
    return "Open WritableFile:" + (game / "Save" / name).string();
}

// The number of lines that are exactly `line`.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// The error log the run in `game` wrote (empty when none).
std::string ErrorLog(const fs::path& game) {
    for (const auto& entry : fs::directory_iterator(game)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Err", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
            return launch::ReadAll(entry.path());
    }
    return {};
}

// Starts the program of `game` with its trace lines on, its error output the
// descriptor `errors`, and the input `input`.
pid_t StartTraced(const fs::path& game, int errors, const std::string& input) {
    std::ofstream(game / "input.txt") << input;
    launch::Streams streams;
    streams.errorFd = errors;
    return launch::Spawn(game, {"MERIDALUNE_INPUT=" + (game / "input.txt").string(), "MERIDALUNE_TRACE=1"}, streams);
}

TEST(ErrorLines, ATerminalReadSlowlyGetsEveryLineOfABurstWholeAndInOrder) {
    launch::GameFolder folder("slow-terminal");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    // A start of 45 KB of lines, within a moment: more than a terminal holds.
    const fs::path game = DeepGameWithDamagedSlots(folder.Root(), 1);
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master.Get() >= 0 && grantpt(master.Get()) == 0 && unlockpt(master.Get()) == 0);
    Fd terminal(::open(ptsname(master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(terminal.Get(), 0);
    const pid_t pid = StartTraced(game, terminal.Get(), "wait 600000\n");
    ASSERT_GT(pid, 0);
    terminal.Close();

    // About 5 KB a second, until the last slot's line came; then all that
    // is left, once the program was asked to end.
    std::string text;
    auto readFor = [&](Clock::duration within, size_t bytes, int everyMs, const std::string& until) {
        const auto end = Clock::now() + within;
        while (Clock::now() < end && (until.empty() || text.find(until) == std::string::npos)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
            pollfd p{master.Get(), POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) continue;
            std::string got(bytes, '\0');
            const ssize_t n = ::read(master.Get(), got.data(), got.size());
            if (n <= 0) return;  // the program has gone: the terminal is closed
            text.append(got.data(), size_t(n));
        }
    };
    readFor(std::chrono::seconds(120), 512, 100, DamagedLine(99));
    kill(pid, SIGTERM);
    readFor(std::chrono::seconds(launch::kSecondsToEnd), 65536, 10, {});
    const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);

    // The terminal ends each line with a carriage return.
    std::erase(text, '\r');
    const std::vector<std::string> lines = textlines::Split(text);
    std::vector<std::string> named;
    for (const std::string& line : lines) {
        // No line holds the start of another.
        EXPECT_EQ(line.find("meridalune: ", 1), std::string::npos) << line;
        EXPECT_EQ(line.find("Open WritableFile:", 1), std::string::npos) << line;
        if (line.find("save slot file") != std::string::npos) named.push_back(line);
    }
    std::vector<std::string> expected;
    for (int slot = 0; slot < 100; ++slot) expected.push_back(DamagedLine(slot));
    EXPECT_EQ(named, expected) << "the slots named, whole, once each and in order";
    if (::testing::Test::HasFailure()) folder.Keep();
}

TEST(ErrorLines, TheLinesAPipeNobodyReadsHasNoRoomForAreInTheErrorLog) {
    launch::GameFolder folder("unread-pipe");
    ASSERT_TRUE(folder.Ready()) << folder.Error();
    // A start of 130 KB of lines: twice what the program holds for its reader.
    const fs::path game = DeepGameWithDamagedSlots(folder.Root(), 4);
    // The pipe is full before the program starts, and nobody reads it.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Fd reader(ends[0]), writer(ends[1]);
    fcntl(writer.Get(), F_SETFL, O_NONBLOCK);
    const std::string block(4096, '#');
    while (::write(writer.Get(), block.data(), block.size()) > 0) {
    }
    fcntl(writer.Get(), F_SETFL, 0);
    const pid_t pid = StartTraced(game, writer.Get(), "wait 600000\n");
    ASSERT_GT(pid, 0);
    // The start is over once the log has the last slot's line.
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (ErrorLog(game).find(DamagedLine(99).substr(12)) == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    const launch::Ended ended = launch::WaitEnd(pid, launch::kSecondsToEnd);
    EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);

    // Nothing reached the pipe: every line is in the log, the trace lines
    // too, and the problem reports once.
    fcntl(reader.Get(), F_SETFL, O_NONBLOCK);
    std::string piped, got(65536, '\0');
    for (ssize_t n; (n = ::read(reader.Get(), got.data(), got.size())) > 0;) piped.append(got.data(), size_t(n));
    EXPECT_EQ(piped.find_first_not_of('#'), std::string::npos) << piped.substr(piped.find_first_not_of('#'), 200);
    const std::vector<std::string> log = textlines::Split(ErrorLog(game));
    for (int slot = 0; slot < 100; ++slot) {
        EXPECT_EQ(Count(log, OpenedLine(game, slot)), 1u) << "slot " << slot;
        EXPECT_EQ(Count(log, DamagedLine(slot).substr(12)), 1u) << "slot " << slot;
    }
    if (::testing::Test::HasFailure()) folder.Keep();
}

TEST(ErrorLines, ALogFileTheLauncherOpenedKeepsWhatItHolds) {
    const struct {
        const char* what;
        int append;
    } cases[] = {
        {"opened to append to (>>)", O_APPEND},
        {"written to before, its offset after that (2> and the launcher's own line)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch::GameFolder folder("launcher-log");
        ASSERT_TRUE(folder.Ready()) << folder.Error();
        const fs::path root = folder.Root(), log = root / "launcher.log";
        const std::string first = "launcher: first line\n";
        std::ofstream(log) << first;
        Fd file(::open(log.c_str(), O_WRONLY | O_CLOEXEC | c.append));
        ASSERT_GE(file.Get(), 0);
        ASSERT_EQ(lseek(file.Get(), 0, SEEK_END), off_t(first.size()));
        const pid_t pid = StartTraced(root, file.Get(), "wait 200\nquit\n");
        ASSERT_GT(pid, 0);
        const launch::Ended ended = launch::WaitEnd(pid, 60 + launch::kSecondsToEnd);
        EXPECT_TRUE(ended.exited && ended.code == 0) << launch::HowItEnded(ended);
        const std::string text = launch::ReadAll(log);
        EXPECT_EQ(text.rfind(first, 0), 0u) << text.substr(0, 200);
        EXPECT_NE(text.find("MAXCPUID : ", first.size()), std::string::npos) << "the program's lines follow it";
        if (::testing::Test::HasFailure()) folder.Keep();
    }
}

}  // namespace
