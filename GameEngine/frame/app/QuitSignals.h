#pragma once
// Termination signals (SIGINT, SIGTERM, SIGHUP) end the program the same way as
// a quit request from the window system: the main loop sees the quit message
// and the whole shut-down runs, so nothing that must be written is skipped.
// The signals are blocked in every thread and taken by one watcher thread, so
// no handler runs inside the program's locks.

#include <thread>

class QuitSignalWatcher {
public:
    QuitSignalWatcher() = default;
    ~QuitSignalWatcher() { Stop(); }
    QuitSignalWatcher(const QuitSignalWatcher&) = delete;
    QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;

    // Call before any other thread starts (threads inherit the blocked signals).
    bool Start();
    // Ends the watcher and unblocks the signals.
    void Stop();
    // Signals received so far.
    int Count() const;

private:
    std::thread m_thread;
    bool m_running = false;
};
