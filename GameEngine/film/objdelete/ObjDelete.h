#pragma once
// objDelete: a thread that releases or deletes objects handed over by other
// threads (mostly the engine thread), in the order they were handed over.
// The caller gives up its pointer with the hand-over either way.

#include <atomic>
#include <cstdint>

#include "GameEngine/film/objdelete/DeletableObj.h"
#include "common/IFace.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

namespace FILM {

class objDelete : public Thread {
public:
    // Thread messages.
    static constexpr uint32_t kMsgStop = 0x8000;
    static constexpr uint32_t kMsgFlush = 0x8001;
    static constexpr uint32_t kMsgRelease = 0x8002;
    static constexpr uint32_t kMsgDelete = 0x8003;

    objDelete() = default;
    ~objDelete() override;

    // The program's one instance.
    static objDelete& Instance();

    // Starts the thread; false when it cannot be started (or already runs).
    bool Start();
    // Ends the thread after everything posted before has been handled; waits for it.
    void Stop();
    // Hands object over for one Release on the thread. While stopped it is
    // released at once on the calling thread instead. False only for null.
    bool PostRelease(IFace* object);
    // Hands object over for deletion on the thread (at once while stopped).
    bool PostDelete(deletableObj* object);
    // Returns when everything posted before it has been released or deleted.
    void Flush();

    bool IsActive() const { return m_active.load(); }

protected:
    uint32_t Run() override;

private:
    bool Post(uint32_t message, intptr_t object);

    // Serialises the "running" check with the post, so nothing can be posted
    // behind the stop message and then lost with the queue.
    CriticalSection m_postLock;
    std::atomic<bool> m_active{false};
    Event m_flushed{true, false};
    // Serialises flushes: one event serves one waiter at a time.
    CriticalSection m_flushLock;
};

}  // namespace FILM
