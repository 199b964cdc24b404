#include "GameEngine/frame/app/QuitSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/ErrorOutput.h"
#include "platform/core/WorkProgress.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/WindowSystem.h"

namespace {
std::atomic<int> g_count{0};
// The running watcher's thread, for TellWatcherOfTheEnd.
std::mutex g_watcherLock;
std::optional<pthread_t> g_watcher;
// Sent by Stop to end the watcher.
constexpr int kStopSignal = SIGUSR2;
// Sent by TellWatcherOfTheEnd: the program begins to end.
constexpr int kEndingSignal = SIGUSR1;

using Clock = std::chrono::steady_clock;

sigset_t QuitSet(bool withOwn) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    if (withOwn) {
        sigaddset(&set, kStopSignal);
        sigaddset(&set, kEndingSignal);
    }
    return set;
}

int Seconds(std::chrono::seconds s) { return static_cast<int>(s.count()); }

// How a file operation that was cut off as held up is told after the time
// without progress: " (a file operation has not returned for N seconds)".
std::string HeldFileOperation() {
    const auto held = std::chrono::duration_cast<std::chrono::seconds>(OldestFileOperation());
    if (held < kLongestFileOperation) return {};
    return " (a file operation has not returned for " + std::to_string(held.count()) + " seconds)";
}

// One line of the watcher's: it goes into the error output's buffer, or is
// left out, and never waits (not on the reader, nor on the error log's lock
// or its disk, nor on stdio, whose locks a thread held up may hold).
void Tell(const char* what, std::chrono::seconds after, const char* then) {
    char line[512];
    std::snprintf(line, sizeof line, "meridalune: the program's end has made no progress for %d %sseconds%s; %s",
                  Seconds(after), what, HeldFileOperation().c_str(), then);
    WriteErrorLine(line, false, ErrorLineWait::Never);
}

// The program's end got no further for kLeaveDisplayAfter.
void LeaveDisplay() {
    Tell("", QuitSignalWatcher::kLeaveDisplayAfter, "it leaves the display, so that nothing waits on it");
    wnd::AbandonDisplay();
}

// Nor for kEndAfter after that: what is written is whole, the rest is not saved.
// The lines go out within a short bound, and the output's writer is left to
// itself after it.
[[noreturn]] void EndNow() {
    Tell("more ", QuitSignalWatcher::kEndAfter, "it ends now, without the rest of its shut-down");
    FinishErrorOutput(kErrorOutputFinishNow);
    _exit(1);
}

// The shortest wait between two looks at the time without progress: while
// the program writes, the time left stays as it is.
constexpr std::chrono::milliseconds kShortestWait{20};

}  // namespace

// The address checker of a checked build, while it writes its report of a
// fault: the report ends the process, as a fault does.
extern "C" int __asan_report_present() __attribute__((weak));

namespace {

bool CheckerReportUnderWay() { return __asan_report_present && __asan_report_present(); }

// The watcher's body: takes the signals, and once the program was asked to
// end, keeps the time it is given without progress (WorkProgress.h). That
// time runs from the request, and again from the moment the display was
// left, or from the last progress when that came later: leaving the display
// gives no file operation under way more time than it had.
void Watch(sigset_t set) {
    bool asked = false, displayLeft = false;
    Clock::time_point from;  // when the time given began
    for (;;) {
        int sig = 0;
        if (!asked) {
            if (sigwait(&set, &sig) != 0) continue;
        } else {
            const Clock::duration given =
                displayLeft ? QuitSignalWatcher::kEndAfter : QuitSignalWatcher::kLeaveDisplayAfter;
            const Clock::duration left = std::max(LastProgress(), from) + given - Clock::now();
            if (left <= Clock::duration::zero() && !CheckerReportUnderWay()) {
                if (displayLeft) EndNow();
                LeaveDisplay();
                displayLeft = true;
                from = Clock::now();
                continue;
            }
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::max<Clock::duration>(left, kShortestWait))
                    .count();
            const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            sig = sigtimedwait(&set, nullptr, &wait);
            if (sig < 0) continue;  // the time is up (looked at above), or interrupted
        }
        if (sig == kStopSignal) return;
        if (!asked) {
            asked = true;
            from = Clock::now();  // the time given starts now
        }
        if (sig != kEndingSignal) {
            ++g_count;
            wnd::DeviceInput::Quit();
        }
    }
}

// Wakes the watcher: the program begins to end (WorkProgress.h).
void TellWatcherOfTheEnd() {
    std::lock_guard<std::mutex> lock(g_watcherLock);
    if (g_watcher) pthread_kill(*g_watcher, kEndingSignal);
}

}  // namespace

bool QuitSignalWatcher::Start() {
    if (m_running) return true;
    sigset_t set = QuitSet(true);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
    try {
        m_thread = std::thread(&Watch, set);
    } catch (...) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    m_running = true;
    {
        std::lock_guard<std::mutex> lock(g_watcherLock);
        g_watcher = m_thread.native_handle();
    }
    SetProgramEndingListener(&TellWatcherOfTheEnd);
    return true;
}

void QuitSignalWatcher::Stop() {
    if (!m_running) return;
    SetProgramEndingListener(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_watcherLock);
        g_watcher.reset();
    }
    pthread_kill(m_thread.native_handle(), kStopSignal);
    m_thread.join();
    m_running = false;
    sigset_t set = QuitSet(false);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int QuitSignalWatcher::Count() const { return g_count.load(); }

