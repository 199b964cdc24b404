// A crash loses none of the program's lines before it: a program that wrote
// 300 lines through the error output, all still in its buffer, and then
// aborts, ends in an exception nobody catches, frees a block twice, reads
// where nothing is mapped, takes a SIGQUIT or (in a checked build) writes past a block,
// has every line reach its reader, whole and in order, before the report of
// an exception; it ends by the signal the crash gives, as it would without
// the handlers. Lines it could not write (more than its buffer holds, or more
// than the reader takes within the crash's bound) are told of, with their
// number. The address checker's report comes whole, no line of the program's
// inside it, though the reader takes the output slowly until the report
// begins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/OwnedFd.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/TextLines.h"

#if defined(__SANITIZE_ADDRESS__)
#define CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECKED_BUILD 1
#endif
#endif
#ifndef CHECKED_BUILD
#define CHECKED_BUILD 0
#endif

namespace {

using namespace std::chrono_literals;

struct Crashed {
    std::string output;  // all its error output
    int status = 0;
    bool ended = false;
};

// Runs the program, its error output a pipe of `pipeBytes` that the test
// reads `bytes` at a time every `everyMs` (0: at once), until it ends; from
// the moment what it read holds `fastFrom`, all it can at once. With `held`,
// its lines are all in its buffer when it crashes.
Crashed RunCrashing(const std::string& crash, int lines, bool held, int pipeBytes, size_t bytes, int everyMs,
                    const std::string& fastFrom = "") {
    Crashed result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return result;
    testfd::Fd reader(ends[0]), writer(ends[1]);
    if (pipeBytes > 0) fcntl(writer.Get(), F_SETPIPE_SZ, pipeBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer.Get(), STDERR_FILENO);
    const std::string program = CRASH_LINES_PROGRAM;
    std::vector<std::string> args = {program, crash, std::to_string(lines)};
    if (held) args.push_back("held");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No core file of the crash is left behind, and the checker ends a
    // report as the tests' runs have it, with an abort.
    std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:handle_abort=0",
                                    "UBSAN_OPTIONS=halt_on_error=1"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    rlimit noCore{0, 0};
    rlimit before{};
    getrlimit(RLIMIT_CORE, &before);
    setrlimit(RLIMIT_CORE, &noCore);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    setrlimit(RLIMIT_CORE, &before);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    writer.Close();
    const auto until = std::chrono::steady_clock::now() + 120s;
    bool fast = everyMs == 0;
    for (std::string got(65536, '\0'); std::chrono::steady_clock::now() < until;) {
        if (!fast && !fastFrom.empty()) fast = result.output.find(fastFrom) != std::string::npos;
        if (!fast) std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
        pollfd p{reader.Get(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(reader.Get(), got.data(), fast ? got.size() : std::min(got.size(), bytes));
        if (n <= 0) break;  // every writer has gone
        result.output.append(got.data(), size_t(n));
    }
    result.ended = procwait::WaitEnd(pid, 30, &result.status) == procwait::Wait::Ended;
    return result;
}

constexpr const char* kToldOf = " lines were left out here (the error output was full); they are lost";

// Every line of the program's (`lines` of them) is there once, whole and in
// order, but for those the lines telling of lines left out count: all of
// them (the program keeps no error log). `told`: how many were told of.
::testing::AssertionResult EveryLine(const std::string& output, int lines = 300, int* told = nullptr) {
    int next = 0, leftOut = 0;
    for (const std::string& line : textlines::Split(output)) {
        if (line.rfind("meridalune: ", 0) == 0 && line.find(kToldOf) != std::string::npos) {
            leftOut += std::atoi(line.c_str() + 12);
            continue;
        }
        const size_t at = line.find("line ");
        if (at == std::string::npos) continue;
        if (at != 0 || line != "line " + std::to_string(next) + " of the program's")
            return ::testing::AssertionFailure() << "line " << next << " is not whole: " << line;
        ++next;
    }
    if (told) *told = leftOut;
    if (next + leftOut != lines)
        return ::testing::AssertionFailure() << next << " of " << lines << " lines came, and " << leftOut
                                             << " were told of";
    return ::testing::AssertionSuccess();
}

TEST(CrashLines, EveryLineBeforeACrashReachesTheReaderAndTheCrashEndsAsItWould) {
    const struct {
        const char* crash;
        int signal;          // that ends the program
        const char* report;  // of the crash, on the error output (after the lines where `after`)
        bool after;
    } cases[] = {
        {"abort", SIGABRT, "", false},
        {"terminate", SIGABRT, "terminate called after throwing an instance of 'std::runtime_error'", true},
#if CHECKED_BUILD
        // The checker finds the fault first, reports it and aborts.
        {"heap", SIGABRT, "AddressSanitizer: attempting double-free", false},
        {"fault", SIGABRT, "AddressSanitizer: SEGV on unknown address", false},
#else
        {"heap", SIGABRT, "free(): double free detected", false},
        {"fault", SIGSEGV, "", false},
#endif
        {"quit", SIGQUIT, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crash);
        const Crashed run = RunCrashing(c.crash, 300, true, 0, 65536, 0);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal)
            << "status " << run.status << "; " << run.output;
        int told = 0;
        EXPECT_TRUE(EveryLine(run.output, 300, &told)) << run.output;
        EXPECT_EQ(told, 0) << "lines were left out that the buffer holds; " << run.output;
        const size_t report = run.output.find(c.report);
        EXPECT_NE(report, std::string::npos) << run.output;
        if (c.after) {
            EXPECT_GT(report, run.output.find("line 299 of the program's")) << run.output;
        }
    }
}

TEST(CrashLines, TheLinesACrashCannotWriteAreToldOf) {
    // 78 KB of lines, all in the buffer, which holds 64 KiB: those left out
    // are told of at the crash, as they would be by the next line, and so
    // are those the reader did not take within the crash's bound.
    const struct {
        const char* crash;
        int signal;
    } cases[] = {{"abort", SIGABRT}, {"quit", SIGQUIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crash);
        const Crashed run = RunCrashing(c.crash, 3000, true, 0, 65536, 0);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << "status " << run.status;
        int told = 0;
        EXPECT_TRUE(EveryLine(run.output, 3000, &told)) << run.output.substr(run.output.size() - 2000);
        EXPECT_GT(told, 0) << "the lines left out were not told of";
    }
}

#if CHECKED_BUILD
TEST(CrashLines, TheCheckersReportComesWholeThoughTheReaderIsSlow) {
    // 50 KB of lines on a pipe of a page, read a quarter of a kilobyte
    // every 5 ms until the report begins: the writer is writing when the
    // checker finds the fault. The checker writes the report's first line
    // before the program can know of the fault: lines of the program's
    // written while the checker makes its report may come after that line,
    // whole; nothing of the program's comes after the next.
    const Crashed run = RunCrashing("checker", 2000, false, 4096, 256, 5, "=================");
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) << "status " << run.status;
    EXPECT_TRUE(EveryLine(run.output, 2000)) << run.output;
    const size_t from = run.output.find("=================");
    const size_t error = run.output.find("ERROR: AddressSanitizer");
    const size_t to = run.output.find("==ABORTING");
    ASSERT_TRUE(from != std::string::npos && error != std::string::npos && to != std::string::npos && from < error &&
                error < to)
        << run.output;
    const std::string report = run.output.substr(error, to - error);
    EXPECT_NE(report.find("heap-buffer-overflow"), std::string::npos) << report;
    EXPECT_EQ(report.find("of the program's"), std::string::npos) << "a line inside the report: " << report;
    const size_t firstLineEnd = run.output.find('\n', from) + 1;
    const std::string before = run.output.substr(firstLineEnd, run.output.rfind('\n', error) + 1 - firstLineEnd);
    for (const std::string& line : textlines::Split(before))
        EXPECT_NE(line.find(" of the program's"), std::string::npos)
            << "the report's first line and the next apart: " << before;
}
#endif

}  // namespace
