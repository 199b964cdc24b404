#pragma once
// A thread's message queue. Every Thread owns one from construction; the main
// thread (or any thread not started through Thread) gets one on first use.

#include <cstdint>
#include <deque>

#include "platform/core/Sync.h"

struct ThreadMsg {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

constexpr uint32_t kMsgQuit = 0x0012;  // ends GetMessage loops

class MessageQueue : public Waitable {
public:
    MessageQueue() = default;
    ~MessageQueue() override;

    // False once the queue is closed (its thread has ended).
    bool Post(const ThreadMsg& msg);
    // Blocks until a message arrives; false for kMsgQuit or a closed, empty queue.
    bool Get(ThreadMsg* out);
    // Removes (or, with remove=false, only looks at) the first message.
    bool Peek(ThreadMsg* out, bool remove = true);
    // Waits up to timeoutMs for a message; true when one is waiting.
    bool WaitForMessage(uint32_t timeoutMs);
    void Close();
    void Open();
    bool IsClosed() const;
    size_t Size() const;

    // The calling thread's queue.
    static MessageQueue* Current();
    static void SetCurrent(MessageQueue* q);

protected:
    bool TryAcquireLocked() override { return !m_msgs.empty() || m_closed; }

private:
    std::deque<ThreadMsg> m_msgs;
    bool m_closed = false;
};
