// The time limits of the test support's waits on its X server
// (tests/support/VirtualDisplay.h): a server that never stops, a group of it
// that outlives its kill, a server that does not end when asked and one that
// never says it takes connections each end their wait once its time has
// passed, with a line naming what was waited for, and leave nothing of the
// server running. The servers are stand-ins the test writes (small shell
// scripts started in place of Xvfb); the limits are a second or two. Each
// call runs in a child process the test kills when it outlives a bound of
// its own, so a wait without its limit fails the test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "tests/frame/system/TempDir.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

// The limits the tests give: the start's, and that of every other wait.
constexpr int kStartSeconds = 2;
constexpr int kWaitSeconds = 1;
// How long a call is let run before its wait counts as one without a limit,
// and how long a wait that reached its limit may have taken on a busy machine.
constexpr int kBoundSeconds = 20;
constexpr auto kLate = std::chrono::seconds(15);

// What is in a file in memory, from its start.
std::string Contents(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, off_t(text.size()))) > 0;) text.append(buffer, size_t(n));
    return text;
}

// A call made in a child process of the test: whether it returned within
// kBoundSeconds, what it returned, what it wrote on stderr, and how long it
// ran. One that outlives the bound is killed.
struct Outcome {
    bool ended = false;
    std::string said;
    std::string told;
    Clock::duration took{};
};

Outcome RunBounded(const std::function<std::string()>& call) {
    Outcome run;
    const int said = memfd_create("said", MFD_CLOEXEC);
    const int told = memfd_create("told", MFD_CLOEXEC);
    if (said < 0 || told < 0) {
        run.said = "no file in memory for the call's output";
        return run;
    }
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(told, 2);
        const std::string text = call();
        _exit(write(said, text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    int status = 0;
    const procwait::Wait wait = procwait::WaitEnd(child, kBoundSeconds, &status);
    if (wait == procwait::Wait::Running) procwait::Kill(child, "the call of the test support");
    run.ended = wait == procwait::Wait::Ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.took = Clock::now() - start;
    run.said = Contents(said);
    run.told = Contents(told);
    close(said);
    close(told);
    return run;
}

// The call returned once its wait had reached a limit of `seconds`: not
// before, nor much later.
::testing::AssertionResult EndedAtItsLimit(const Outcome& run, int seconds) {
    if (!run.ended)
        return ::testing::AssertionFailure() << "the call has not returned within " << kBoundSeconds
                                             << " s (what it wrote: \"" << run.told << "\")";
    if (run.took < std::chrono::seconds(seconds) || run.took > kLate)
        return ::testing::AssertionFailure()
               << "the call took " << std::chrono::duration<double>(run.took).count() << " s, with a limit of "
               << seconds << " s";
    return ::testing::AssertionSuccess();
}

// Nothing of a server runs any more: neither it nor a process of its group.
::testing::AssertionResult NothingRunsOf(pid_t server) {
    if (server <= 0) return ::testing::AssertionFailure() << "no server";
    if (xtest::Runs(server)) return ::testing::AssertionFailure() << "the server " << server << " still runs";
    if (xtest::GroupRuns(server))
        return ::testing::AssertionFailure() << "a process of the server's group " << server << " still runs";
    return ::testing::AssertionSuccess();
}

// Stand-ins for the X server in a folder of the test's own: shell scripts,
// started with the server's arguments (":N -displayfd FD ..."). Each notes
// its process id, which is its group's, as it starts: what still runs of
// them when the test ends (a test that failed) is killed, so that it holds
// neither the test's output open nor the machine.
class StandIns {
public:
    StandIns() = default;
    ~StandIns() {
        std::ifstream started(m_folder.Path() + "/started");
        for (long pid; started >> pid;)
            if (pid > 0 && xtest::GroupRuns(pid_t(pid))) kill(-pid_t(pid), SIGKILL);
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    std::string Write(const std::string& name, const std::string& script) const {
        const std::string path = m_folder.Path() + "/" + name;
        std::ofstream(path) << "#!/bin/sh\necho $$ >> '" << m_folder.Path() << "/started'\n" << script;
        chmod(path.c_str(), 0755);
        return path;
    }

private:
    TempDir m_folder;
};

// Says it takes connections: writes its display number on the descriptor
// given (a shell names a descriptor above 9 only through its file).
constexpr const char* kSaysItsNumber = "echo \"${1#:}\" > \"/dev/fd/$3\"\n";

// A display on a stand-in, with the tests' limits.
void UseStandIn(xtest::VirtualDisplay& display, const std::string& server) {
    display.SetServer(server);
    display.SetWaitSeconds(kStartSeconds, kWaitSeconds);
}

// A server that has ended, but is not yet reaped (a zombie), takes SIGSTOP
// and never shows as stopped.
TEST(VirtualDisplayLimits, AServerThatNeverStopsEndsTheStopWithALine) {
    const StandIns standIns;
    const std::string server = standIns.Write("gone", kSaysItsNumber);
    const Outcome run = RunBounded([&] {
        xtest::VirtualDisplay display;
        UseStandIn(display, server);
        if (!display.Start()) return "not started: " + display.Error();
        if (procwait::WaitEnd(display.Pid(), procwait::kHelperSeconds, nullptr, true) != procwait::Wait::Ended)
            return std::string("the stand-in has not ended");
        return std::to_string(display.Pid()) + (display.Stop() ? " stopped" : " not stopped");
    });
    ASSERT_TRUE(EndedAtItsLimit(run, kWaitSeconds));
    const pid_t pid = std::atoi(run.said.c_str());
    EXPECT_EQ(run.said, std::to_string(pid) + " not stopped");
    EXPECT_EQ(run.told, "test support: the process " + std::to_string(pid) + " has not stopped " +
                            std::to_string(kWaitSeconds) + " s after SIGSTOP (its state: Z)\n");
    EXPECT_TRUE(NothingRunsOf(pid));
}

// A process of a group that SIGKILL does not end at once: the first process
// of a process namespace of its own. Killed, it ends every process of its
// namespace, then waits, asleep, until each is reaped; one is a child of the
// process outside that opened the namespace, which reaps it only once the
// test lets the group go. So the group runs after its kill for as long as the
// test wants, not for as long as a race goes its way: a helper that moves a
// fresh process into the group after each kill loses to a kill that looks at
// the group while it is between two. A process without the right to open a
// process namespace opens a user namespace first, in which it has it.
class HeldInGroup {
public:
    explicit HeldInGroup(pid_t group) {
        int report[2], command[2];
        if (pipe2(report, O_CLOEXEC) != 0) {
            m_error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return;
        }
        if (pipe2(command, O_CLOEXEC) != 0) {
            m_error = std::string("cannot make a pipe: ") + std::strerror(errno);
            close(report[0]);
            close(report[1]);
            return;
        }
        const pid_t parent = getpid();
        m_opener = fork();
        if (m_opener == 0) {
            close(report[0]);
            close(command[1]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            Open(group, report[1], command[0]);
        }
        close(report[1]);
        close(command[0]);
        m_command = command[1];
        std::string told;
        procwait::ReadPipe(report[0], procwait::kHelperSeconds, &told, true);
        close(report[0]);
        if (std::sscanf(told.c_str(), "held %d", &m_held) != 1)
            m_error = told.empty() ? "no word from the opener of the process namespace" : told;
    }
    ~HeldInGroup() { Release(); }
    HeldInGroup(const HeldInGroup&) = delete;
    HeldInGroup& operator=(const HeldInGroup&) = delete;

    // The process held (-1 when there is none, and why in Error()).
    pid_t Pid() const { return m_held; }
    const std::string& Error() const { return m_error; }

    // The held process ends (it is killed, if the test has not), and the
    // opener with it, once it has reaped what it holds.
    void Release() {
        if (m_command >= 0) close(m_command);
        m_command = -1;
        if (m_opener > 0)
            procwait::EndOrKill(m_opener, "the opener of the process namespace", procwait::kHelperSeconds);
        m_opener = -1;
    }

private:
    // In the opener: the namespace, its first process moved into the group,
    // and a child of the opener's in it that ends at once. Waits until the
    // test closes its end of `command`, then reaps them.
    [[noreturn]] static void Open(pid_t group, int report, int command) {
        auto say = [report](const std::string& text) {
            const std::string line = text + "\n";
            if (write(report, line.data(), line.size()) != ssize_t(line.size())) _exit(1);
        };
        if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
            say(std::string("cannot open a process namespace: ") + std::strerror(errno));
            _exit(1);
        }
        const pid_t first = fork();
        if (first == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;) pause();
        }
        if (first < 0 || setpgid(first, group) != 0) {
            say(std::string("cannot move a process into the group: ") + std::strerror(errno));
            _exit(1);
        }
        const pid_t unreaped = fork();
        if (unreaped == 0) _exit(0);
        if (unreaped < 0) {
            say(std::string("cannot start a second process in the namespace: ") + std::strerror(errno));
            _exit(1);
        }
        say("held " + std::to_string(first));
        char c;
        while (read(command, &c, 1) > 0) {
        }
        kill(first, SIGKILL);
        waitpid(unreaped, nullptr, 0);
        waitpid(first, nullptr, 0);
        _exit(0);
    }

    pid_t m_opener = -1;
    int m_command = -1;
    pid_t m_held = -1;
    std::string m_error;
};

// A group whose leader ends at its kill, while another process of it, held
// as above, runs on.
TEST(VirtualDisplayLimits, AGroupThatOutlivesItsKillEndsTheKillWithALine) {
    // The group's leader, as the server leads its group.
    const pid_t parent = getpid();
    const pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        setpgid(0, 0);
        for (;;) pause();
    }
    setpgid(leader, leader);
    HeldInGroup held(leader);
    if (held.Pid() <= 0) {
        procwait::Kill(leader, "the group's leader");
        ML_SKIP_OR_FAIL(held.Error());
    }
    const Outcome run =
        RunBounded([&] { return std::string(xtest::KillServerGroup(leader, kWaitSeconds) ? "gone" : "runs"); });
    held.Release();
    EXPECT_TRUE(EndedAtItsLimit(run, kWaitSeconds));
    EXPECT_EQ(run.said, "runs");
    EXPECT_EQ(run.told, "test support: a process of the X server's group " + std::to_string(leader) + " still runs " +
                            std::to_string(kWaitSeconds) + " s after SIGKILL\n");
    EXPECT_TRUE(NothingRunsOf(leader));
    procwait::Kill(leader, "the group's leader");
}

// A server that ignores SIGTERM, as does the program it started: ignored, a
// signal stays so in what a process executes and starts.
TEST(VirtualDisplayLimits, AServerThatDoesNotEndWhenAskedIsKilledWithALine) {
    const StandIns standIns;
    const std::string server =
        standIns.Write("deaf", std::string("trap '' TERM\nsleep 60 &\n") + kSaysItsNumber + "exec sleep 60\n");
    const Outcome run = RunBounded([&] {
        std::string started;
        {
            xtest::VirtualDisplay display;
            UseStandIn(display, server);
            if (!display.Start()) return "not started: " + display.Error();
            started = std::to_string(display.Pid()) + " " + display.Name();
        }
        return started;
    });
    ASSERT_TRUE(EndedAtItsLimit(run, kWaitSeconds));
    int pid = 0;
    char name[32] = "";
    ASSERT_EQ(std::sscanf(run.said.c_str(), "%d %31s", &pid, name), 2) << run.said;
    EXPECT_EQ(run.told, "test support: the X server " + std::string(name) + " (process " + std::to_string(pid) +
                            ") has not ended " + std::to_string(kWaitSeconds) + " s after SIGTERM; it is killed\n");
    EXPECT_TRUE(NothingRunsOf(pid));
}

// A server that never writes its number, its descriptor held open by it and
// by the program it started.
TEST(VirtualDisplayLimits, AServerThatNeverSaysItTakesConnectionsEndsTheStartWithALine) {
    const StandIns standIns;
    const std::string server = standIns.Write("silent", "sleep 60 &\nexec sleep 60\n");
    const Outcome run = RunBounded([&] {
        xtest::VirtualDisplay display;
        UseStandIn(display, server);
        return display.Start() ? std::string("started") : display.Error();
    });
    ASSERT_TRUE(EndedAtItsLimit(run, kStartSeconds));
    int number = 0, pid = 0;
    ASSERT_EQ(std::sscanf(run.said.c_str(), "the X server :%d (process %d)", &number, &pid), 2) << run.said;
    const std::string error = "the X server :" + std::to_string(number) + " (process " + std::to_string(pid) +
                              ") has not said within " + std::to_string(kStartSeconds) + " s that it takes connections";
    EXPECT_EQ(run.said, error);
    EXPECT_EQ(run.told, "test support: " + error + "; it is killed\n");
    EXPECT_TRUE(NothingRunsOf(pid));
}

}  // namespace
