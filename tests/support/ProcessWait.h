#pragma once
// Waiting for a process a test started (a virtual X server, xdotool, the
// program under test), always for a bounded time. A wait that runs out says
// on stderr what it waited for and for how long, and the caller fails, so a
// process that is stuck (a server stopped by the test, a helper waiting on
// such a server, a machine so busy nothing moves) is a message naming it
// rather than a test that hangs until ctest kills it without a word.
//
// Usable from any process, the program under test included (the fault hook
// includes it through VirtualDisplay.h): it needs nothing of the test
// framework nor of the checkers.

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace procwait {

// How long a helper (xdotool, a killed process, a server asked to end) is
// given at most: generous, for a machine with every processor busy and the
// checkers on.
constexpr int kHelperSeconds = 30;

// Says what a wait of the test support gave up on: one line on stderr.
inline void GaveUp(const std::string& what) {
    std::fprintf(stderr, "test support: %s\n", what.c_str());
    std::fflush(stderr);
}

enum class Wait {
    Ended,      // the process ended (reaped, unless kept)
    Running,    // it still runs after the time given
    NotAChild,  // no child of this process has that id (any more)
};

// Waits at most `seconds` for the end of a child of this process. An ended
// child is reaped, its status as waitpid tells it in *status, unless `keep`:
// then it stays a zombie, so that its id (and its process group's) is not
// handed to another process yet.
inline Wait WaitEnd(pid_t pid, int seconds, int* status = nullptr, bool keep = false) {
    if (pid <= 0) return Wait::NotAChild;  // never "any child"
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int pauseMs = 1;; pauseMs = std::min(pauseMs * 2, 20)) {
        int r;
        if (keep) {
            siginfo_t info{};
            r = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if (r == 0 && info.si_pid == pid) return Wait::Ended;
        } else {
            int s = 0;
            r = waitpid(pid, &s, WNOHANG);
            if (r == pid) {
                if (status) *status = s;
                return Wait::Ended;
            }
        }
        if (r < 0 && errno != EINTR) return Wait::NotAChild;
        if (std::chrono::steady_clock::now() >= end) return Wait::Running;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

// Kills a child (`what` names it) and reaps it. One that even so has not
// ended within kHelperSeconds (held in the kernel) is left, with a line
// naming it.
inline void Kill(pid_t pid, const std::string& what) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    if (WaitEnd(pid, kHelperSeconds) == Wait::Running)
        GaveUp(what + " (process " + std::to_string(pid) + ") has not ended " + std::to_string(kHelperSeconds) +
               " s after SIGKILL; it is left");
}

// Waits at most `seconds` for the end of a child (`what` names it) that is
// to end by itself; one still running then is killed, with a line naming it.
// True when it ended in time (reaped, its status in *status).
inline bool EndOrKill(pid_t pid, const std::string& what, int seconds, int* status = nullptr) {
    switch (WaitEnd(pid, seconds, status)) {
        case Wait::Ended: return true;
        case Wait::NotAChild: return false;
        case Wait::Running: break;
    }
    GaveUp(what + " did not end within " + std::to_string(seconds) + " s; it is killed");
    Kill(pid, what);
    return false;
}

// Reads what a child writes to a pipe into *text, until the pipe's end (or,
// with `toLineEnd`, the first line's end), for at most `seconds`. False when
// the time ran out first.
inline bool ReadPipe(int fd, int seconds, std::string* text, bool toLineEnd = false) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (r < 0 && errno != EINTR) return true;
        if (r <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        text->append(buffer, size_t(n));
        if (toLineEnd && text->find('\n') != std::string::npos) return true;
    }
}

}  // namespace procwait
