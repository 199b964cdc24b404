#pragma once
// Locks and events with Win32 semantics: critical sections and mutexes are
// recursive; events are manual- or auto-reset; a thread can wait on several
// events and on its own message queue at once.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitTimeout = 0x102;     // no object signalled within the time-out
constexpr uint32_t kWaitObject0 = 0;         // + index of the signalled object
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// A hint to the processor that this thread spins on a lock.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() { m_m.lock(); }
    void Leave() { m_m.unlock(); }
    bool TryEnter() { return m_m.try_lock(); }
    // Enter for a lock whose holder leaves within microseconds: tries `spins`
    // times, a processor pause between, before it sleeps as Enter does. A
    // thread put to sleep on a busy machine may wait for a processor far
    // longer than such a holder keeps the lock.
    void EnterSpinning(int spins) {
        for (int i = 0; i < spins; ++i) {
            if (m_m.try_lock()) return;
            CpuRelax();
        }
        m_m.lock();
    }

private:
    std::recursive_mutex m_m;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* cs) : m_cs(cs) { m_cs->Enter(); }
    explicit CriticalSectionLock(CriticalSection& cs) : CriticalSectionLock(&cs) {}
    // Enters with CriticalSection::EnterSpinning.
    CriticalSectionLock(CriticalSection& cs, int spins) : m_cs(&cs) { m_cs->EnterSpinning(spins); }
    ~CriticalSectionLock() { m_cs->Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* m_cs;
};

// Unnamed, initially unowned, re-entrant on the owning thread.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    bool Wait(uint32_t timeoutMs = kInfinite);
    bool Release();

private:
    std::recursive_timed_mutex m_m;
};

class MutexLock {
public:
    explicit MutexLock(Mutex* m) : m_m(m) { m_m->Wait(); }
    explicit MutexLock(Mutex& m) : MutexLock(&m) {}
    ~MutexLock() { m_m->Release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex* m_m;
};

// A synchronisation object with a signalled state (events, message queues).
// Each one has its own small lock over its state and the list of threads
// waiting on it; a wait on several objects holds all of their locks (taken in
// address order) while it looks, so it sees one consistent picture of them.
// Waiters are woken after the lock is released, so a woken thread never
// finds it still held by the thread that woke it.
class Waitable {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable();

    // A waiting thread's entry in the lists (Sync.cpp).
    struct Waiter;

protected:
    friend uint32_t WaitForObjects(Waitable* const* objs, size_t count, uint32_t timeoutMs);

    // Wakes the waiters it took when it goes out of scope. Declare it before
    // the lock guard, so the lock is released first:
    //     Wakeups wake;
    //     std::lock_guard<std::mutex> lock(Lock());
    //     ...signal...
    //     wake.TakeWaitersLocked(*this);
    class Wakeups {
    public:
        Wakeups() = default;
        Wakeups(const Wakeups&) = delete;
        Wakeups& operator=(const Wakeups&) = delete;
        ~Wakeups();
        // Called under the object's lock after its state became signalled.
        void TakeWaitersLocked(const Waitable& object);

    private:
        static constexpr size_t kInline = 4;
        Waiter* m_inline[kInline] = {};
        size_t m_count = 0;
        std::vector<Waiter*> m_more;
    };

    // Called under the object's lock: true when the wait is satisfied (and
    // consumes the signal where the object is auto-reset).
    virtual bool TryAcquireLocked() = 0;
    std::mutex& Lock() const { return m_lock; }

private:
    mutable std::mutex m_lock;
    std::vector<Waiter*> m_waiters;  // under m_lock
};

// Wait until any one of the objects is signalled. Returns kWaitObject0 + index
// (the lowest index that is signalled), kWaitTimeout, or kWaitFailed.
uint32_t WaitForObjects(Waitable* const* objs, size_t count, uint32_t timeoutMs);

class Event : public Waitable {
public:
    // A manual-reset event, not signalled.
    Event() : Event(true, false) {}
    Event(bool manualReset, bool initialState);
    ~Event() override;

    void Set();
    void Reset();
    // Waits without a time limit; true when signalled.
    bool Wait() { return Wait(kInfinite); }
    bool Wait(uint32_t timeoutMs);
    // Polls (waits 0 ms). An auto-reset event is reset by a successful poll.
    bool IsSet() { return Wait(0); }
    bool IsManualReset() const { return m_manual; }

protected:
    bool TryAcquireLocked() override;

private:
    bool m_manual;
    bool m_state;
};

// Interlocked read of a value another thread changes.
inline int32_t AtomicRead(const volatile int32_t* p) {
    return __atomic_load_n(p, __ATOMIC_SEQ_CST);
}
