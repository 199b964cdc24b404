#include "GameEngine/frame/app/QuitSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>

#include "GameEngine/frame/system/WritingFiles.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/WindowSystem.h"

namespace {
std::atomic<int> g_count{0};
// The running watcher's thread, for NoteProgramEnding.
std::mutex g_watcherLock;
std::optional<pthread_t> g_watcher;
// Sent by Stop to end the watcher.
constexpr int kStopSignal = SIGUSR2;
// Sent by NoteProgramEnding: the program begins to end.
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

// The program was given kLeaveDisplayAfter and did not end.
void LeaveDisplay() {
    std::fprintf(stderr,
                 "meridalune: the program has not ended %d seconds after it was asked to; it leaves the display, so "
                 "that nothing waits on it\n",
                 Seconds(QuitSignalWatcher::kLeaveDisplayAfter));
    wnd::AbandonDisplay();
}

// Nor kEndAfter later: what is written is whole, the rest is not saved.
[[noreturn]] void EndNow() {
    std::fprintf(stderr,
                 "meridalune: the program has not ended %d seconds after it was asked to; it ends now, without the "
                 "rest of its shut-down\n",
                 Seconds(QuitSignalWatcher::kLeaveDisplayAfter + QuitSignalWatcher::kEndAfter));
    std::fflush(nullptr);
    _exit(1);
}

// The time the program has used since a moment: the time gone by, less what
// it spent writing its files meanwhile (a slow disk is progress, not a hold-up).
class TimeUsed {
public:
    TimeUsed() : m_from(Clock::now()), m_writingFrom(TimeSpentWritingFiles()) {}
    Clock::duration Now() const {
        return (Clock::now() - m_from) - (TimeSpentWritingFiles() - m_writingFrom);
    }

private:
    Clock::time_point m_from;
    Clock::duration m_writingFrom;
};

// The shortest wait between two looks at the time used: while the program
// writes, the time left stays as it is.
constexpr std::chrono::milliseconds kShortestWait{20};

// The watcher's body: takes the signals, and once the program was asked to
// end, keeps the time it is given.
void Watch(sigset_t set) {
    std::optional<TimeUsed> used;  // since the request, or since the display was left
    bool displayLeft = false;
    for (;;) {
        int sig = 0;
        if (!used) {
            if (sigwait(&set, &sig) != 0) continue;
        } else {
            const Clock::duration given =
                displayLeft ? QuitSignalWatcher::kEndAfter : QuitSignalWatcher::kLeaveDisplayAfter;
            const Clock::duration left = given - used->Now();
            if (left <= Clock::duration::zero()) {
                if (displayLeft) EndNow();
                LeaveDisplay();
                displayLeft = true;
                used.emplace();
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
        if (!used) used.emplace();
        if (sig != kEndingSignal) {
            ++g_count;
            wnd::DeviceInput::Quit();
        }
    }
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
    std::lock_guard<std::mutex> lock(g_watcherLock);
    g_watcher = m_thread.native_handle();
    return true;
}

void QuitSignalWatcher::Stop() {
    if (!m_running) return;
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

void NoteProgramEnding() {
    std::lock_guard<std::mutex> lock(g_watcherLock);
    if (g_watcher) pthread_kill(*g_watcher, kEndingSignal);
}
