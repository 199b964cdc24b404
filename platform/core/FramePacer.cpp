#include "platform/core/FramePacer.h"

#include <chrono>
#include <thread>

#include "platform/core/Clock.h"

FramePacer::FramePacer(uint32_t hz, Wait wait) : m_wait(std::move(wait)) {
    SetRate(hz);
    if (!m_wait)
        m_wait = [](uint64_t micros) {
            if (ClockIsReal()) std::this_thread::sleep_for(std::chrono::microseconds(micros));
        };
}

void FramePacer::SetRate(uint32_t hz) {
    m_hz = hz ? hz : 60;
    m_period = (1000000 + m_hz / 2) / m_hz;
}

void FramePacer::WaitFrame() {
    const uint64_t now = GetClockSource()->NowMicros();
    uint64_t shown = now;
    // Due within one period: wait for it. Further ahead, the clock was
    // changed under the pacer (a test's clock came or went): start afresh.
    if (m_started && m_next > now && m_next - now <= m_period) {
        m_wait(m_next - now);
        shown = m_next;
    }
    m_next = shown + m_period;
    m_started = true;
}

void FramePacer::FrameShown() {
    m_next = GetClockSource()->NowMicros() + m_period;
    m_started = true;
}
