#include "platform/core/Sync.h"

#include <algorithm>
#include <condition_variable>

struct Waitable::Waiter {
    std::condition_variable cv;
    bool woken = false;
};

std::mutex& Waitable::SharedLock() {
    static std::mutex m;
    return m;
}

Waitable::~Waitable() = default;

void Waitable::WakeWaitersLocked() {
    for (Waiter* w : m_waiters) {
        w->woken = true;
        w->cv.notify_one();
    }
}

uint32_t WaitForObjects(Waitable* const* objs, size_t count, uint32_t timeoutMs) {
    if (count == 0 || objs == nullptr) return kWaitFailed;
    for (size_t i = 0; i < count; ++i)
        if (!objs[i]) return kWaitFailed;

    std::unique_lock<std::mutex> lock(Waitable::SharedLock());
    auto tryAll = [&]() -> int64_t {
        for (size_t i = 0; i < count; ++i)
            if (objs[i]->TryAcquireLocked()) return static_cast<int64_t>(i);
        return -1;
    };
    int64_t hit = tryAll();
    if (hit >= 0) return kWaitObject0 + static_cast<uint32_t>(hit);
    if (timeoutMs == 0) return kWaitTimeout;

    Waitable::Waiter self;
    for (size_t i = 0; i < count; ++i) objs[i]->m_waiters.push_back(&self);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t result = kWaitTimeout;
    for (;;) {
        self.woken = false;
        hit = tryAll();
        if (hit >= 0) {
            result = kWaitObject0 + static_cast<uint32_t>(hit);
            break;
        }
        if (timeoutMs == kInfinite) {
            self.cv.wait(lock, [&] { return self.woken; });
        } else if (!self.cv.wait_until(lock, deadline, [&] { return self.woken; })) {
            hit = tryAll();
            if (hit >= 0) result = kWaitObject0 + static_cast<uint32_t>(hit);
            break;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        auto& v = objs[i]->m_waiters;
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
    std::lock_guard<std::mutex> lock(SharedLock());
    m_state = true;
    WakeWaitersLocked();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(SharedLock());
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
