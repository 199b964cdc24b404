#include "platform/core/Clock.h"

#include <chrono>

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
}  // namespace

void SetClockSource(ClockSource* source) { g_source.store(source); }

ClockSource* GetClockSource() {
    ClockSource* s = g_source.load();
    return s ? s : &System();
}

bool ClockIsReal() { return g_source.load() == nullptr; }

uint32_t TimeGetTime() { return static_cast<uint32_t>(GetClockSource()->NowMicros() / 1000); }

int64_t QueryPerformanceCounter() { return static_cast<int64_t>(GetClockSource()->NowMicros()); }

int64_t QueryPerformanceFrequency() { return 1000000; }
