#include "platform/core/Sync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>

// A thread's place in the waiting lists of the objects it waits on. Setting an
// object raises `woken` of each of its waiters and wakes them (a futex on that
// word) after the object's lock is released. A waiter belongs to its thread
// for the thread's whole life and then goes back to a pool, never freed, so a
// wake-up that comes late finds a live word and costs at most one more look.
struct Waitable::Waiter {
    std::atomic<uint32_t> woken{0};

    void Wake() {
        woken.store(1);
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&woken), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
    // Sleeps while `woken` is 0, up to the deadline (none when null); a
    // wake-up may also come for no reason, and the caller then looks again.
    void Sleep(const std::chrono::steady_clock::time_point* deadline) {
        timespec rel{};
        if (deadline) {
            auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return;
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            rel.tv_sec = static_cast<time_t>(ns / 1000000000);
            rel.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&woken), FUTEX_WAIT_PRIVATE, 0, deadline ? &rel : nullptr,
                nullptr, 0);
    }
};

namespace {

class WaiterPool {
public:
    Waitable::Waiter* Take() {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_free.empty()) return new Waitable::Waiter;
        Waitable::Waiter* w = m_free.back();
        m_free.pop_back();
        return w;
    }
    void Give(Waitable::Waiter* w) {
        std::lock_guard<std::mutex> g(m_lock);
        m_free.push_back(w);
    }

private:
    std::mutex m_lock;
    std::vector<Waitable::Waiter*> m_free;
};

WaiterPool& Pool() {
    static WaiterPool* pool = new WaiterPool;  // outlives every thread
    return *pool;
}

struct ThreadWaiter {
    Waitable::Waiter* waiter = Pool().Take();
    ~ThreadWaiter() { Pool().Give(waiter); }
};

Waitable::Waiter& CurrentWaiter() {
    thread_local ThreadWaiter t;
    return *t.waiter;
}

}  // namespace

Waitable::~Waitable() = default;

void Waitable::Wakeups::TakeWaitersLocked(const Waitable& object) {
    for (Waiter* w : object.m_waiters) {
        if (m_count < kInline)
            m_inline[m_count] = w;
        else
            m_more.push_back(w);
        ++m_count;
    }
}

Waitable::Wakeups::~Wakeups() {
    for (size_t i = 0; i < m_count && i < kInline; ++i) m_inline[i]->Wake();
    for (Waiter* w : m_more) w->Wake();
}

namespace {

// The distinct objects of a wait, in address order: the order in which their
// locks are taken, so two waits on overlapping sets never deadlock. Waits on a
// few objects (all of the program's) need no allocation.
class LockSet {
public:
    LockSet(Waitable* const* objs, size_t count) {
        if (count > kInline) {
            m_more.assign(objs, objs + count);
            m_begin = m_more.data();
        } else {
            std::copy(objs, objs + count, m_inline);
            m_begin = m_inline;
        }
        std::sort(m_begin, m_begin + count, std::less<Waitable*>());
        m_end = std::unique(m_begin, m_begin + count);
    }
    Waitable* const* begin() const { return m_begin; }
    Waitable* const* end() const { return m_end; }

private:
    static constexpr size_t kInline = 8;
    Waitable* m_inline[kInline];
    std::vector<Waitable*> m_more;
    Waitable** m_begin;
    Waitable** m_end;
};

}  // namespace

uint32_t WaitForObjects(Waitable* const* objs, size_t count, uint32_t timeoutMs) {
    if (count == 0 || objs == nullptr) return kWaitFailed;
    for (size_t i = 0; i < count; ++i)
        if (!objs[i]) return kWaitFailed;

    // Looks at every object with all of their locks held, and takes the first
    // (lowest index) that is signalled.
    auto tryAll = [objs, count](const LockSet& ordered) -> int64_t {
        if (count == 1) {
            std::lock_guard<std::mutex> g(objs[0]->Lock());
            return objs[0]->TryAcquireLocked() ? 0 : -1;
        }
        for (Waitable* w : ordered) w->Lock().lock();
        int64_t hit = -1;
        for (size_t i = 0; i < count && hit < 0; ++i)
            if (objs[i]->TryAcquireLocked()) hit = static_cast<int64_t>(i);
        for (Waitable* w : ordered) w->Lock().unlock();
        return hit;
    };

    const LockSet set(objs, count);
    int64_t hit = tryAll(set);
    if (hit >= 0) return kWaitObject0 + static_cast<uint32_t>(hit);
    if (timeoutMs == 0) return kWaitTimeout;

    // From here on every Set of one of the objects wakes this waiter, so a
    // signal that arrives between a look and the sleep is never missed.
    Waitable::Waiter& self = CurrentWaiter();
    for (Waitable* w : set) {
        std::lock_guard<std::mutex> g(w->Lock());
        w->m_waiters.push_back(&self);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t result = kWaitTimeout;
    for (;;) {
        self.woken.store(0);
        hit = tryAll(set);
        if (hit >= 0) {
            result = kWaitObject0 + static_cast<uint32_t>(hit);
            break;
        }
        if (timeoutMs != kInfinite && std::chrono::steady_clock::now() >= deadline) break;
        self.Sleep(timeoutMs == kInfinite ? nullptr : &deadline);
    }
    for (Waitable* w : set) {
        std::lock_guard<std::mutex> g(w->Lock());
        auto& v = w->m_waiters;
        v.erase(std::find(v.begin(), v.end(), &self));
    }
    return result;
}

bool Mutex::Wait(uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) {
        m_m.lock();
        return true;
    }
    return m_m.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

bool Mutex::Release() {
    m_m.unlock();
    return true;
}

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_state(initialState) {}

Event::~Event() = default;

void Event::Set() {
    Wakeups wake;
    std::lock_guard<std::mutex> lock(Lock());
    m_state = true;
    wake.TakeWaitersLocked(*this);
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(Lock());
    m_state = false;
}

bool Event::Wait(uint32_t timeoutMs) {
    Waitable* self = this;
    return WaitForObjects(&self, 1, timeoutMs) == kWaitObject0;
}

bool Event::TryAcquireLocked() {
    if (!m_state) return false;
    if (!m_manual) m_state = false;
    return true;
}
