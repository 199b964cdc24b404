#pragma once
// Base of every thread of the program. A Thread owns its message queue from
// construction, so a post right after Start is never lost; a post to a thread
// that is not running fails at once.

#include <cstdint>
#include <memory>
#include <thread>

#include "platform/core/MessageQueue.h"
#include "platform/core/Sync.h"

// Thread priorities, in the original platform's scale, relative to the
// process's own: each step is two nice steps (time-critical is ten, idle the
// lowest nice value).
constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityLowest = -2;
constexpr int kThreadPriorityBelowNormal = -1;
constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityAboveNormal = 1;
constexpr int kThreadPriorityHighest = 2;
constexpr int kThreadPriorityTimeCritical = 15;

class Thread {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread body; its result is the exit code.
    virtual uint32_t Run() = 0;

    // False when a thread is already running (not yet joined) or creation fails.
    bool Start();
    // Waits up to timeoutMs for the thread to end. True when it ended (the handle
    // is then closed and the object can be started again); false when there is no
    // thread or the time-out expired (the thread is kept).
    bool Join(uint32_t timeoutMs = kInfinite);
    // Lets the thread run on unowned; false when there is none.
    bool Detach();
    // Stores the priority. A running thread takes it at once and the result is
    // the system's answer (a raise needs a right many users lack; a refusal
    // leaves one trace line); a thread not yet running takes it when it starts,
    // and the result is true.
    bool SetPriority(int priority);
    int GetPriority() const { return m_priority; }

    // Posts to this thread's queue; false when no thread is running or it has ended.
    bool PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // True while started and not yet joined or detached.
    bool IsStarted() const;
    // True while the body is running.
    bool IsRunning() const { return m_running.load(); }
    uint32_t GetExitCode() const { return m_exitCode.load(); }
    uint64_t GetThreadId() const;
    MessageQueue* Queue() { return m_queue.get(); }

    // Message functions on the calling thread's queue.
    static bool GetMessage(ThreadMsg* msg);
    static bool PeekMessage(ThreadMsg* msg);
    // Ends the calling Thread's body at once with that exit code.
    [[noreturn]] static void Exit(uint32_t code);
    // The Thread object running on the calling thread, or null.
    static Thread* Current();
    // Threads of this kind whose body has not ended yet, in the whole process.
    static int CountRunning();

private:
    struct ExitRequest {
        uint32_t code;
    };
    void Entry();
    // Applies m_priority to the running thread, under m_lock.
    bool ApplyPriorityLocked();

    mutable CriticalSection m_lock;
    std::unique_ptr<std::thread> m_thread;
    std::unique_ptr<MessageQueue> m_queue;
    std::unique_ptr<Event> m_done;
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_exitCode{0};
    uint64_t m_id = 0;
    int m_priority = 0;
    int m_systemId = 0;  // the system's id of the running body, 0 when none
};

// Sleeps the calling thread; 0 yields.
void SleepMs(uint32_t ms);
