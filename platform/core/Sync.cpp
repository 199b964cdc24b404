#include "platform/core/Sync.h"

#include <algorithm>
#include <condition_variable>
#include <functional>

// A thread blocked in WaitForObjects. Setting an object marks every waiter
// of that object woken under the waiter's own lock; the waiter then looks at
// all of its objects again.
struct Waitable::Waiter {
    std::mutex lock;
    std::condition_variable cv;
    bool woken = false;  // under lock
};

Waitable::~Waitable() = default;

void Waitable::WakeWaitersLocked() {
    for (Waiter* w : m_waiters) {
        std::lock_guard<std::mutex> g(w->lock);
        w->woken = true;
        w->cv.notify_one();
    }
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

    // From here on every Set of one of the objects marks this waiter woken, so
    // a signal that arrives between a look and the sleep is never missed.
    Waitable::Waiter self;
    for (Waitable* w : set) {
        std::lock_guard<std::mutex> g(w->Lock());
        w->m_waiters.push_back(&self);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t result = kWaitTimeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(self.lock);
            self.woken = false;
        }
        hit = tryAll(set);
        if (hit >= 0) {
            result = kWaitObject0 + static_cast<uint32_t>(hit);
            break;
        }
        std::unique_lock<std::mutex> g(self.lock);
        if (timeoutMs == kInfinite) {
            self.cv.wait(g, [&] { return self.woken; });
        } else if (!self.cv.wait_until(g, deadline, [&] { return self.woken; })) {
            g.unlock();
            hit = tryAll(set);
            if (hit >= 0) result = kWaitObject0 + static_cast<uint32_t>(hit);
            break;
        }
    }
    // A Set holds the object's lock while it touches its waiters, so once this
    // waiter is off every list nobody can reach it any more.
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
    std::lock_guard<std::mutex> lock(Lock());
    m_state = true;
    WakeWaitersLocked();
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
