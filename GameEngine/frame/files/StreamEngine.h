#pragma once
// The prefetch thread: one process-wide thread that refills the rings of all
// open streamed files in turn. Each stream earns credit by its weight per pass
// and is refilled (its whole free span) when its credit is above 15, so
// streams that asked for a higher priority get more turns. When no ring needs
// anything, the thread sleeps until a reader wakes it.

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/core/Thread.h"

class StreamFileBase;

// Thread messages of the prefetch thread (lParam as noted).
constexpr uint32_t kStreamMsgQuit = 0x8400;           // end the thread
constexpr uint32_t kStreamMsgWake = 0x8401;           // wake only
constexpr uint32_t kStreamMsgAdd = 0x8402;            // StreamFileBase*, with a reference
constexpr uint32_t kStreamMsgRemove = 0x8403;         // StreamFileBase*
constexpr uint32_t kStreamMsgRemoveAll = 0x8404;

class CStreamEngine : public Thread {
public:
    // A refill loads all the ring has room for.
    static constexpr uint32_t kRefillMost = UINT32_MAX;

    CStreamEngine() = default;
    ~CStreamEngine() override;

    // Starts the thread at the highest priority; false when already running.
    bool StartEngine();
    // Ends the thread, waits for it and drops every stream; false when not running.
    bool Stop();

    // Only the first call per stream acts. False when the thread is not running.
    bool Register(StreamFileBase* stream);
    void Unregister(StreamFileBase* stream);
    void UnregisterAll();
    // Asks the thread to look at the rings again. Wake-ups that arrive before the
    // thread's next pass are merged into one message.
    void Wake();

    // Number of streams the thread holds (read on the thread, or after Stop).
    size_t GetEntryCount() const { return m_count.load(); }

    uint32_t Run() override;

private:
    struct Entry {
        int32_t credit;
        IFaceHolder<StreamFileBase> stream;
    };
    // True for the quit message.
    bool Handle(const ThreadMsg& msg);
    void DropQueuedMessages();
    // After a pass that refilled nothing: adds at once the credit that the
    // passes before the next refill would have added one by one.
    void SkipCreditPasses();

    std::vector<Entry> m_entries;  // touched only by the thread (or after Stop)
    std::atomic<bool> m_wakePending{false};
    std::atomic<size_t> m_count{0};
};

// The program's one prefetch thread.
CStreamEngine& GetStreamEngine();
