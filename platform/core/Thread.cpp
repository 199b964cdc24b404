#include "platform/core/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace {
thread_local Thread* t_thread = nullptr;
std::atomic<uint64_t> g_nextId{1};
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
    m_id = g_nextId++;
    try {
        m_thread = std::make_unique<std::thread>([this] { Entry(); });
    } catch (...) {
        m_thread.reset();
        m_running = false;
        m_queue->Close();
        m_id = 0;
        return false;
    }
    return true;
}

void Thread::Entry() {
    t_thread = this;
    MessageQueue::SetCurrent(m_queue.get());
    ApplyPriority();
    uint32_t code = 0;
    try {
        code = Run();
    } catch (const ExitRequest& e) {
        code = e.code;
    }
    m_exitCode = code;
    m_queue->Close();
    MessageQueue::SetCurrent(nullptr);
    t_thread = nullptr;
    m_running = false;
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
    return true;  // applied by the thread itself when it starts; best effort
}

void Thread::ApplyPriority() {
    // Map Windows priorities onto nice values; raising priority needs rights we
    // usually lack, so failures are ignored.
    int nice = 0;
    if (m_priority >= kThreadPriorityTimeCritical) nice = -10;
    else if (m_priority > 0) nice = -2 * m_priority;
    else if (m_priority < 0) nice = (m_priority <= kThreadPriorityIdle) ? 19 : -2 * m_priority;
    if (nice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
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
