#include "GameEngine/film/engine/EngineClock.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"

namespace FILM {

EngineClock::EngineClock(bool useCounter) {
    m_frequency = useCounter ? QueryPerformanceFrequency() : 0;
    m_counter = m_frequency > 0;
}

void EngineClock::Start() {
    m_startCount = m_counter ? QueryPerformanceCounter() : static_cast<int64_t>(TimeGetTime());
    m_running = true;
}

uint32_t EngineClock::TicksAfter(int64_t elapsed) const {
    if (m_counter) {
        if (elapsed < 0) elapsed = 0;
        double scaled = static_cast<double>(tickRate) * static_cast<double>(elapsed) * speedFactor;
        return static_cast<uint32_t>(static_cast<int64_t>(scaled) / m_frequency);
    }
    // In 64 bits: a long run at speed 24 would overflow 32.
    double scaled = static_cast<double>(tickRate) * static_cast<double>(elapsed) * speedFactor;
    return static_cast<uint32_t>(static_cast<uint64_t>(scaled) / 1000u);
}

int64_t EngineClock::Elapsed() const {
    if (m_counter) return QueryPerformanceCounter() - m_startCount;
    return ElapsedMs(TimeGetTime(), static_cast<uint32_t>(m_startCount));
}

uint32_t EngineClock::GetTime() {
    if (!m_running) return baseTicks;
    uint32_t value = TicksAfter(Elapsed()) + baseTicks;
    if (value > lastClockValue) lastClockValue = value;
    return lastClockValue;
}

uint64_t EngineClock::MicrosAt(uint32_t tick) const {
    if (!m_running) return tick <= baseTicks ? 0 : UINT64_MAX;
    if (tick <= lastClockValue || tick <= baseTicks) return 0;
    const double perSecond = static_cast<double>(tickRate) * static_cast<double>(speedFactor);
    if (!(perSecond > 0)) return UINT64_MAX;
    const uint32_t ticks = tick - baseTicks;
    // The first elapsed count (counter counts or milliseconds) that GetTime
    // turns into the tick: estimated, then put exactly on the count where
    // its own arithmetic gets there.
    const double unit = m_counter ? static_cast<double>(m_frequency) : 1000.0;
    int64_t at = static_cast<int64_t>(std::ceil(static_cast<double>(ticks) * unit / perSecond));
    while (at > 0 && TicksAfter(at - 1) >= ticks) --at;
    while (TicksAfter(at) < ticks) ++at;
    const uint64_t now = GetClockSource()->NowMicros();
    const int64_t left = at - Elapsed();
    if (left <= 0) return now;
    // Counter counts are microseconds at the usual frequency; milliseconds
    // are counted from now, since the millisecond time wraps.
    const double micros = m_counter ? static_cast<double>(left) * 1e6 / static_cast<double>(m_frequency)
                                    : static_cast<double>(left) * 1000.0 - static_cast<double>(now % 1000);
    return now + static_cast<uint64_t>(std::ceil(std::max(micros, 1.0)));
}

void EngineClock::Hold() {
    m_running = false;
    baseTicks = lastClockValue;
    currentTick = baseTicks;
    lastTickDone = currentTick;
}

void EngineClock::SetAll(uint32_t t) {
    lastClockValue = t;
    baseTicks = t;
    currentTick = t;
    lastTickDone = t;
}

}  // namespace FILM
