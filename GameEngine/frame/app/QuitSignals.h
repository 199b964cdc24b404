#pragma once
// Termination signals (SIGINT, SIGTERM, SIGHUP) end the program the same way as
// a quit request from the window system: the main loop sees the quit message
// and the whole shut-down runs, so nothing that must be written is skipped.
// The signals are blocked in every thread and taken by one watcher thread, so
// no handler runs inside the program's locks.
//
// A program asked to end also ends when its main thread is held up, by a
// display that stopped answering above all (its server stopped, the link to
// it went silent: a call into the window system then waits for ever). From a
// termination signal, or from the moment the program begins to end on its own
// (NoteProgramEnding in platform/core/WorkProgress.h: a quit the player
// confirmed, the session's end), the watcher gives it a few seconds in which
// its end must make progress (WorkProgress.h: each step of the shut-down, and
// each file operation for as long as it runs, however slow the disk, up to a
// minute). Once it has made none for that long, it leaves the display
// (wnd::AbandonDisplay): every call waiting on it returns, and the shut-down
// goes on without it, saving what it saves. Should the end make no progress
// for a few seconds more after that, the process ends there: every file the
// program writes is written whole or not at all, so nothing is left
// half-written, only unsaved. (In a checked build the checker's report of a
// fault is let finish: it ends the process itself.) The watcher's lines go
// through the program's error output (platform/core/ErrorOutput.h), which
// never holds it up, however slowly they are read, or not at all.

#include <chrono>
#include <thread>

#include "platform/core/CheckedBuild.h"

class QuitSignalWatcher {
public:
    // How long the end may make no progress before the program leaves the
    // display, and after that before the process ends without it (longer in
    // a checked build, which is that much slower).
    static constexpr std::chrono::seconds kLeaveDisplayAfter{4 * kCheckedBuildSlowness};
    static constexpr std::chrono::seconds kEndAfter{4 * kCheckedBuildSlowness};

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
