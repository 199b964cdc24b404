#include "GameEngine/film/engine/EngineClock.h"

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

uint32_t EngineClock::GetTime() {
    if (!m_running) return baseTicks;
    uint32_t value;
    if (m_counter) {
        int64_t elapsed = QueryPerformanceCounter() - m_startCount;
        if (elapsed < 0) elapsed = 0;
        double scaled = static_cast<double>(tickRate) * static_cast<double>(elapsed) * speedFactor;
        value = static_cast<uint32_t>(static_cast<int64_t>(scaled) / m_frequency) + baseTicks;
    } else {
        uint32_t elapsed = ElapsedMs(TimeGetTime(), static_cast<uint32_t>(m_startCount));
        // In 64 bits: a long run at speed 24 would overflow 32.
        double scaled = static_cast<double>(tickRate) * static_cast<double>(elapsed) * speedFactor;
        value = baseTicks + static_cast<uint32_t>(static_cast<uint64_t>(scaled) / 1000u);
    }
    if (value > lastClockValue) lastClockValue = value;
    return lastClockValue;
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
