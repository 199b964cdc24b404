#include "platform/core/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/Diagnostics.h"

namespace {
thread_local Thread* t_thread = nullptr;
std::atomic<uint64_t> g_nextId{1};
// Bodies started and not yet at their end.
std::atomic<int> g_running{0};

// The nice value of normal priority: the process's own, as it was started.
int BaseNice() {
    static const int base = [] {
        errno = 0;
        int n = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? n : 0;
    }();
    return base;
}

int NiceFor(int priority) {
    int offset = 0;
    if (priority >= kThreadPriorityTimeCritical) offset = -10;
    else if (priority <= kThreadPriorityIdle) offset = 19 - BaseNice();
    else offset = -2 * priority;
    int nice = BaseNice() + offset;
    return nice < -20 ? -20 : nice > 19 ? 19 : nice;
}
}  // namespace

Thread::Thread() : m_queue(std::make_unique<MessageQueue>()), m_done(std::make_unique<Event>(true, false)) {
    m_queue->Close();
}

Thread::~Thread() {
    // An owner joins its thread before destroying it; a thread still running here
    // is detached so the process does not abort.
    CriticalSectionLock lock(m_lock);
    if (m_thread && m_thread->joinable()) m_thread->detach();
}

bool Thread::Start() {
    CriticalSectionLock lock(m_lock);
    if (m_thread) return false;
    m_queue->Open();
    m_done->Reset();
    m_running = true;
    ++g_running;
    m_id = g_nextId++;
    try {
        m_thread = std::make_unique<std::thread>([this] { Entry(); });
    } catch (...) {
        m_thread.reset();
        m_running = false;
        --g_running;
        m_queue->Close();
        m_id = 0;
        return false;
    }
    return true;
}

void Thread::Entry() {
    t_thread = this;
    MessageQueue::SetCurrent(m_queue.get());
    {
        CriticalSectionLock lock(m_lock);
        m_systemId = static_cast<int>(syscall(SYS_gettid));
        ApplyPriorityLocked();
    }
    uint32_t code = 0;
    try {
        code = Run();
    } catch (const ExitRequest& e) {
        code = e.code;
    }
    m_exitCode = code;
    {
        // From here on the body's system id may name another thread.
        CriticalSectionLock lock(m_lock);
        m_systemId = 0;
    }
    m_queue->Close();
    MessageQueue::SetCurrent(nullptr);
    t_thread = nullptr;
    m_running = false;
    --g_running;
    m_done->Set();
}

bool Thread::Join(uint32_t timeoutMs) {
    {
        CriticalSectionLock lock(m_lock);
        if (!m_thread) return false;
        if (m_thread->get_id() == std::this_thread::get_id()) return false;
    }
    // Wait without the lock, so the thread may still post to itself or be asked
    // for its state while it winds down.
    if (!m_done->Wait(timeoutMs)) return false;
    CriticalSectionLock lock(m_lock);
    if (!m_thread) return true;
    if (m_thread->joinable()) m_thread->join();
    m_thread.reset();
    m_id = 0;
    return true;
}

bool Thread::Detach() {
    CriticalSectionLock lock(m_lock);
    if (!m_thread) return false;
    if (m_thread->joinable()) m_thread->detach();
    m_thread.reset();
    m_id = 0;
    return true;
}

bool Thread::SetPriority(int priority) {
    CriticalSectionLock lock(m_lock);
    m_priority = priority;
    if (m_systemId == 0) return true;  // the body takes it when it starts
    return ApplyPriorityLocked();
}

bool Thread::ApplyPriorityLocked() {
    // The body clears its id under the lock before it ends, so the id still
    // names this thread here.
    int nice = NiceFor(m_priority);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_systemId), nice) == 0) return true;
    DebugPrintf(u"Thread priority %d (nice %d) refused: %s\n", m_priority, nice, std::strerror(errno));
    return false;
}

bool Thread::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    CriticalSectionLock lock(m_lock);
    if (!m_thread) return false;
    return m_queue->Post(ThreadMsg{message, wParam, lParam});
}

bool Thread::IsStarted() const {
    CriticalSectionLock lock(m_lock);
    return m_thread != nullptr;
}

uint64_t Thread::GetThreadId() const {
    CriticalSectionLock lock(m_lock);
    return m_id;
}

bool Thread::GetMessage(ThreadMsg* msg) { return MessageQueue::Current()->Get(msg); }

bool Thread::PeekMessage(ThreadMsg* msg) { return MessageQueue::Current()->Peek(msg, true); }

void Thread::Exit(uint32_t code) { throw ExitRequest{code}; }

Thread* Thread::Current() { return t_thread; }

void SleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Thread::CountRunning() { return g_running.load(); }
