#include "platform/core/Clock.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Sync.h"

namespace {
class SteadyClock : public ClockSource {
public:
    uint64_t NowMicros() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now() - m_start).count());
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

SteadyClock& System() {
    static SteadyClock c;
    return c;
}

std::atomic<ClockSource*> g_source{nullptr};

// The events of the threads waiting for a test's clock to move.
std::mutex g_watchLock;
std::vector<Event*> g_watchers;

class ClockWatch {
public:
    ClockWatch() {
        std::lock_guard<std::mutex> lock(g_watchLock);
        g_watchers.push_back(&moved);
    }
    ~ClockWatch() {
        std::lock_guard<std::mutex> lock(g_watchLock);
        g_watchers.erase(std::find(g_watchers.begin(), g_watchers.end(), &moved));
    }
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

    Event moved{false, false};
};

using SteadyTime = std::chrono::steady_clock::time_point;

// Milliseconds of real time left before `deadline` (kInfinite for none).
uint32_t MsLeft(bool limited, SteadyTime deadline) {
    if (!limited) return kInfinite;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(left.count(), kInfinite - 1));
}

// Waits on the objects (a plain sleep when there are none): the index of the
// first of `wakeCount` that was signalled, else -1.
int64_t WaitOn(std::vector<Waitable*>& objects, size_t wakeCount, uint32_t ms) {
    if (objects.empty()) {
        if (ms == kInfinite) ms = kInfinite - 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return -1;
    }
    const uint32_t r = WaitForObjects(objects.data(), objects.size(), ms);
    return r != kWaitTimeout && r != kWaitFailed && r - kWaitObject0 < wakeCount ? int64_t(r - kWaitObject0) : -1;
}
}  // namespace

void NotifyClockMoved() {
    std::lock_guard<std::mutex> lock(g_watchLock);
    for (Event* e : g_watchers) e->Set();
}

void SetClockSource(ClockSource* source) {
    g_source.store(source);
    NotifyClockMoved();
}

namespace {
// WaitForClock and WaitForObjectsUntil: the index of the first of `wakeCount`
// objects that was signalled, or -1 when the clock reached the due time or
// the real-time limit passed (or the source changed under a test's clock).
int64_t WaitClockOrObjects(std::vector<Waitable*>& objects, size_t wakeCount, uint64_t dueMicros, uint32_t limitMs) {
    const bool limited = limitMs != kInfinite;
    const SteadyTime deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? limitMs : 0);
    if (ClockIsReal()) {
        const uint64_t now = GetClockSource()->NowMicros();
        if (now >= dueMicros) return -1;
        const uint64_t untilDue = (dueMicros - now) / 1000 + ((dueMicros - now) % 1000 != 0);
        const uint32_t ms = static_cast<uint32_t>(std::min<uint64_t>(untilDue, MsLeft(limited, deadline)));
        return WaitOn(objects, wakeCount, ms);
    }
    // A test's clock: watch it before looking at it, so a move made between
    // the look and the wait still wakes the wait.
    ClockWatch watch;
    objects.push_back(&watch.moved);
    for (;;) {
        ClockSource* source = GetClockSource();
        if (ClockIsReal() || source->NowMicros() >= dueMicros) return -1;
        uint32_t ms = MsLeft(limited, deadline);
        if (ms == 0) return -1;
        if (!source->NotifiesMoves()) ms = std::min<uint32_t>(ms, 1);
        const uint32_t r = WaitForObjects(objects.data(), objects.size(), ms);
        if (r == kWaitTimeout || r == kWaitFailed) return -1;
        if (r - kWaitObject0 < wakeCount) return int64_t(r - kWaitObject0);
    }
}
}  // namespace

bool WaitForClock(uint64_t dueMicros, std::initializer_list<Waitable*> wake, uint32_t limitMs) {
    std::vector<Waitable*> objects(wake);
    return WaitClockOrObjects(objects, wake.size(), dueMicros, limitMs) >= 0;
}

uint32_t WaitForObjectsUntil(Waitable* const* objs, size_t count, uint64_t dueMicros) {
    if (count == 0 || objs == nullptr) return kWaitFailed;
    // Nothing due: the clock need not be watched, whatever it is.
    if (dueMicros == kNoDueMicros) return WaitForObjects(objs, count, kInfinite);
    std::vector<Waitable*> objects(objs, objs + count);
    const int64_t hit = WaitClockOrObjects(objects, count, dueMicros, kInfinite);
    return hit < 0 ? kWaitTimeout : kWaitObject0 + static_cast<uint32_t>(hit);
}

ClockSource* GetClockSource() {
    ClockSource* s = g_source.load();
    return s ? s : &System();
}

bool ClockIsReal() { return g_source.load() == nullptr; }

uint32_t TimeGetTime() { return static_cast<uint32_t>(GetClockSource()->NowMicros() / 1000); }

int64_t QueryPerformanceCounter() { return static_cast<int64_t>(GetClockSource()->NowMicros()); }

int64_t QueryPerformanceFrequency() { return 1000000; }
