// The tests' own X servers (tests/support/VirtualDisplay.h): a display whose
// server was killed keeps its number until the test lets it go, so what
// connects to it then finds no server, not the server another test started
// meanwhile, nor a socket of the killed one that a program it started still
// holds; and a test killed outright leaves nothing that keeps the number from
// the next run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProcessWait.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// The display's name, ":N".
std::string NameOf(int number) { return std::string(":").append(std::to_string(number)); }

// The first of numbers no other test searches (tests search from
// xtest::kFirstNumber), of this process's own.
int PrivateNumbers() { return xtest::kFirstNumber + xtest::kNumbers + 50 + int(getpid() % 100) * 8; }

// Whether an X client reaches a server on the display.
bool ClientReaches(const std::string& name) {
    return xtest::RunToEnd({"/usr/bin/env", "DISPLAY=" + name, "/usr/bin/xdotool", "getmouselocation"});
}

// Whether no server answers on a display number, on either of its sockets,
// nor to an X client.
::testing::AssertionResult NoServerOn(int number) {
    const std::string path = xtest::SocketFile(number);
    if (xtest::Answers(std::string(1, '\0') + path))
        return ::testing::AssertionFailure() << "a server answers on the abstract socket of " << NameOf(number);
    if (xtest::Answers(path)) return ::testing::AssertionFailure() << "a server answers on " << path;
    if (ClientReaches(NameOf(number))) return ::testing::AssertionFailure() << "an X client reaches " << NameOf(number);
    return ::testing::AssertionSuccess();
}

TEST(VirtualDisplay, AKilledServersNumberAnswersNobodyUntilTheTestLetsItGo) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    // Killed one after another, while the displays before stay: each number
    // was free again for a server choosing the lowest one.
    std::vector<std::unique_ptr<xtest::VirtualDisplay>> displays;
    std::set<int> numbers;
    const int from = PrivateNumbers();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        displays.push_back(std::make_unique<xtest::VirtualDisplay>());
        xtest::VirtualDisplay& display = *displays.back();
        display.SearchFrom(from);
        ASSERT_TRUE(display.Start()) << display.Error();
        const int number = display.Number();
        ASSERT_EQ(display.Name(), NameOf(number));
        ASSERT_TRUE(ClientReaches(display.Name()));
        // The servers killed before are not answered for by this one.
        for (int killed : numbers) EXPECT_TRUE(NoServerOn(killed));
        EXPECT_TRUE(numbers.insert(number).second) << "the number of a killed server was handed on: " << number;
        display.Kill();
        EXPECT_TRUE(NoServerOn(number));
    }

    // Let go, the displays leave nothing of their gone servers.
    for (int number : numbers) EXPECT_TRUE(fs::exists(xtest::SocketFile(number))) << "a killed server leaves its socket";
    displays.clear();
    for (int number : numbers) EXPECT_FALSE(fs::exists(xtest::SocketFile(number))) << number;
}

TEST(VirtualDisplay, AKilledServerTakesWhatItStartedAlong) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    // What the server starts (the keymap compiler it runs when its last
    // client has gone) holds its listening sockets. A process of the
    // server's group that holds copies of them stands in for it, the whole
    // time the display is killed.
    xtest::VirtualDisplay display;
    display.SearchFrom(PrivateNumbers());
    ASSERT_TRUE(display.Start()) << display.Error();
    const pid_t server = display.Pid();
    const int pidfd = int(syscall(SYS_pidfd_open, server, 0));
    ASSERT_GE(pidfd, 0) << std::strerror(errno);
    std::vector<int> copies;
    int copyError = 0;
    const fs::path fds = "/proc/" + std::to_string(server) + "/fd";
    for (const auto& entry : fs::directory_iterator(fds)) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec).string().rfind("socket:", 0) != 0) continue;
        const int copy = int(syscall(SYS_pidfd_getfd, pidfd, std::stoi(entry.path().filename().string()), 0));
        if (copy >= 0) copies.push_back(copy);
        else copyError = errno;
    }
    close(pidfd);
    if (copies.empty()) ML_SKIP_OR_FAIL(std::string("cannot copy the server's sockets: ") + std::strerror(copyError));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        if (setpgid(0, server) != 0) _exit(1);
        if (write(ready[1], "+", 1) != 1) _exit(1);
        for (;;) pause();
    }
    for (int copy : copies) close(copy);
    close(ready[1]);
    char joined = 0;
    const bool inGroup = read(ready[0], &joined, 1) == 1;
    close(ready[0]);
    if (!inGroup) {
        procwait::Kill(holder, "the holder of the server's sockets");
        FAIL() << "the holder did not join the server's group";
    }

    display.Kill();
    EXPECT_TRUE(NoServerOn(display.Number()));
    procwait::Kill(holder, "the holder of the server's sockets");
}

TEST(VirtualDisplay, ATestKilledOutrightLeavesItsNumberFreeForTheNextRun) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const int from = PrivateNumbers();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // A test that holds its display when it is killed.
        close(fds[0]);
        xtest::VirtualDisplay display;
        display.SearchFrom(from);
        const std::string told = display.Start()
                                     ? std::to_string(display.Number()) + " " + std::to_string(display.Pid()) + "\n"
                                     : std::string("none\n");
        if (write(fds[1], told.data(), told.size()) != ssize_t(told.size())) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    std::string told;
    procwait::ReadPipe(fds[0], procwait::kHelperSeconds * 3, &told, true);
    close(fds[0]);
    procwait::Kill(test, "the test holding its display");
    int number = -1;
    pid_t server = -1;
    ASSERT_EQ(std::sscanf(told.c_str(), "%d %d", &number, &server), 2) << told;
    // Its server goes with it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (xtest::Runs(server) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(xtest::Runs(server));
    EXPECT_TRUE(fs::exists(xtest::SocketFile(number))) << "the killed server left its socket";
    EXPECT_FALSE(xtest::ServerAnswers(number));

    // The next run takes the number, over the stale files.
    xtest::VirtualDisplay next;
    next.SearchFrom(number);
    ASSERT_TRUE(next.Start()) << next.Error();
    EXPECT_EQ(next.Number(), number);
    EXPECT_TRUE(ClientReaches(next.Name()));
}

// A helper waiting on a server that does not answer (one the test stopped)
// is ended once the time it is given has passed, with a line naming what was
// waited for: a failure that says why, not a test that hangs until ctest
// ends it without a word.
TEST(VirtualDisplay, AHelperWaitingOnAStoppedServerIsEndedWithALineNamingIt) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    xtest::VirtualDisplay display;
    display.SearchFrom(PrivateNumbers());
    ASSERT_TRUE(display.Start()) << display.Error();
    ASSERT_NE(xtest::XDoOutput({"getmouselocation"}), "");
    ASSERT_TRUE(display.Stop());
    for (const bool output : {false, true}) {
        SCOPED_TRACE(output ? "its output read" : "its end waited for");
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        const bool done = output ? !xtest::XDoOutput({"getmouselocation"}, 2).empty()
                                 : xtest::XDo({"getmouselocation"}, 2);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(done);
        EXPECT_LT(took, std::chrono::seconds(15));
        EXPECT_EQ(told, "test support: xdotool getmouselocation (on the display " + display.Name() +
                            ") did not end within 2 s; it is killed\n");
    }
    // The display ends with the test, stopped as it is.
}

// The tests look through the kernel's files of processes (/proc/N/...) that
// may end while they look: a file opened while its process is there reads as
// nothing once the process is gone, and the look goes on. The moment is met
// exactly: each of the children opens its files as a zombie (ended, not yet
// reaped) and they are read through the descriptors opened (/proc/self/fd/N
// is the very file) right after it is reaped.
TEST(VirtualDisplay, AProcessFileReadWhileItsProcessEndsReadsAsNothing) {
    for (int child = 0; child < 20; ++child) {
        SCOPED_TRACE(child);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) _exit(0);
        siginfo_t info{};
        ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0) << std::strerror(errno);
        EXPECT_EQ(xtest::ProcessState(pid), 'Z');
        std::vector<int> opened;
        for (const char* file : {"stat", "status", "cmdline"}) {
            const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
            opened.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_GE(opened.back(), 0) << path << ": " << std::strerror(errno);
        }
        ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
        for (int fd : opened) {
            std::string text = "unread";
            EXPECT_NO_THROW(text = xtest::ReadProcFile("/proc/self/fd/" + std::to_string(fd)));
            EXPECT_EQ(text, "");
            close(fd);
        }
        EXPECT_EQ(xtest::ProcessState(pid), 0);
        EXPECT_FALSE(xtest::Runs(pid));
    }
}

}  // namespace
