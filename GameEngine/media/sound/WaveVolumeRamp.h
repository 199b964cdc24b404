#pragma once
// One linear volume envelope of a player, in hundredths of a decibel over
// milliseconds of the multimedia clock. Every value is clamped to -10000..0; the
// arithmetic is 64-bit, so long and falling fades stay exact.

#include <algorithm>
#include <cstdint>

#include "platform/audio/SoundTypes.h"

class WaveVolumeRamp {
public:
    static int32_t Clamp(int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, kSoundVolumeMin, kSoundVolumeMax));
    }

    // Jumps to v at once.
    void SetNow(int32_t v) {
        m_active = false;
        m_current = Clamp(v);
    }

    // Moves from the current value to target over durationMs from startMs.
    void Start(int32_t target, uint32_t durationMs, uint32_t startMs) {
        m_active = true;
        m_from = m_current;
        m_to = target;
        m_start = startMs;
        m_duration = durationMs;
    }

    // Advances to nowMs; true when the value changed.
    bool Step(uint32_t nowMs) {
        if (!m_active) return false;
        const uint32_t elapsed = nowMs - m_start;
        int32_t v;
        if (elapsed < m_duration) {
            v = Clamp(static_cast<int64_t>(m_from) +
                      (static_cast<int64_t>(m_to) - m_from) * static_cast<int64_t>(elapsed) / m_duration);
        } else {
            v = Clamp(m_to);
            m_active = false;
        }
        if (v == m_current) return false;
        m_current = v;
        return true;
    }

    // Moves the start later (a pause does not count towards the fade).
    void Delay(uint32_t ms) { m_start += ms; }

    int32_t Current() const { return m_current; }
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
    uint32_t m_start = 0;
    uint32_t m_duration = 0;
    int32_t m_from = 0;
    int32_t m_to = 0;
    int32_t m_current = 0;
};
