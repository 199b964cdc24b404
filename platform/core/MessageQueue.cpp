/*
 * Implements a mutex-guarded FIFO of ThreadMsg that is also a Waitable, ready while it holds
 * messages or is closed. Post and Close wake waiters; Get alternates between checking under the
 * lock and waiting on itself; Current lazily gives each thread its own queue unless SetCurrent
 * installed another.
 */
#include "platform/core/MessageQueue.h"

#include <memory>

namespace {
thread_local MessageQueue* t_current = nullptr;
thread_local std::unique_ptr<MessageQueue> t_own;
}  // namespace

MessageQueue::~MessageQueue() = default;

bool MessageQueue::Post(const ThreadMsg& msg) {
    // Declared before the lock guard, so it is destroyed after the mutex is released and whatever
    // it does with the taken waiters happens unlocked.
    Wakeups wake;
    std::lock_guard<std::mutex> lock(Lock());
    if (m_closed) return false;
    m_msgs.push_back(msg);
    wake.TakeWaitersLocked(*this);
    return true;
}

bool MessageQueue::Get(ThreadMsg* out) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(Lock());
            if (!m_msgs.empty()) {
                *out = m_msgs.front();
                m_msgs.pop_front();
                // A kMsgQuit is still removed and copied out; only the return value tells the
                // caller to stop.
                return out->message != kMsgQuit;
            }
            if (m_closed) {
                *out = ThreadMsg{kMsgQuit, 0, 0};
                return false;
            }
        }
        Waitable* self = this;
        // After waking, the loop re-reads the queue under the lock rather than trusting the
        // wakeup.
        WaitForObjects(&self, 1, kInfinite);
    }
}

bool MessageQueue::Peek(ThreadMsg* out, bool remove) {
    std::lock_guard<std::mutex> lock(Lock());
    if (m_msgs.empty()) return false;
    if (out) *out = m_msgs.front();
    if (remove) m_msgs.pop_front();
    return true;
}

bool MessageQueue::WaitForMessage(uint32_t timeoutMs) {
    Waitable* self = this;
    return WaitForObjects(&self, 1, timeoutMs) == kWaitObject0;
}

void MessageQueue::Close() {
    Wakeups wake;
    std::lock_guard<std::mutex> lock(Lock());
    m_closed = true;
    wake.TakeWaitersLocked(*this);
}

void MessageQueue::Open() {
    std::lock_guard<std::mutex> lock(Lock());
    m_closed = false;
    // Reopening also drops any messages left from before the close.
    m_msgs.clear();
}

bool MessageQueue::IsClosed() const {
    std::lock_guard<std::mutex> lock(Lock());
    return m_closed;
}

size_t MessageQueue::Size() const {
    std::lock_guard<std::mutex> lock(Lock());
    return m_msgs.size();
}

MessageQueue* MessageQueue::Current() {
    if (!t_current) {
        // This queue is owned by t_own and freed when the thread ends; SetCurrent changes only
        // t_current.
        t_own = std::make_unique<MessageQueue>();
        t_current = t_own.get();
    }
    return t_current;
}

void MessageQueue::SetCurrent(MessageQueue* q) { t_current = q; }
