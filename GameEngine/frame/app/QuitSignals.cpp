#include "GameEngine/frame/app/QuitSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

#include "platform/window/DeviceInput.h"

namespace {
std::atomic<int> g_count{0};
// Sent by Stop to end the watcher.
constexpr int kStopSignal = SIGUSR2;

sigset_t QuitSet(bool withStop) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    if (withStop) sigaddset(&set, kStopSignal);
    return set;
}
}  // namespace

bool QuitSignalWatcher::Start() {
    if (m_running) return true;
    sigset_t set = QuitSet(true);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
    try {
        m_thread = std::thread([set] {
            for (;;) {
                int sig = 0;
                if (sigwait(&set, &sig) != 0) continue;
                if (sig == kStopSignal) return;
                ++g_count;
                wnd::DeviceInput::Quit();
            }
        });
    } catch (...) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    m_running = true;
    return true;
}

void QuitSignalWatcher::Stop() {
    if (!m_running) return;
    pthread_kill(m_thread.native_handle(), kStopSignal);
    m_thread.join();
    m_running = false;
    sigset_t set = QuitSet(false);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int QuitSignalWatcher::Count() const { return g_count.load(); }
