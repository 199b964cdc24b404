#pragma once
// Expiry of input latches: latches that nobody read within 500 ms of the previous
// access are dropped, so a press made while the game was not polling does not act
// later. Callers hold their module's lock.

#include <cstdint>

#include "platform/core/Clock.h"

constexpr uint32_t kLatchLifetimeMs = 500;

class LatchClock {
public:
    // True when more than 500 ms passed since the last access (the caller then
    // clears its latches); records now as the last access either way.
    bool Expire() {
        uint32_t now = TimeGetTime();
        bool expired = ElapsedMs(now, m_last) > kLatchLifetimeMs;
        m_last = now;
        return expired;
    }
    void Restart() { m_last = TimeGetTime(); }

private:
    uint32_t m_last = 0;
};
