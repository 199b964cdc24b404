#pragma once
// The game clock: ticks of the tick rate (24 a second) times the play speed,
// counted from a start point with the high-resolution counter, or with the
// millisecond timer when no counter is available. The clock never goes back.
// Owned by the engine thread.

#include <cstdint>

namespace FILM {

class EngineClock {
public:
    // The five play speeds by index.
    static constexpr float kSpeeds[5] = {1.0f, 2.0f, 4.0f, 12.0f, 24.0f};
    static constexpr int kSpeedCount = 5;

    explicit EngineClock(bool useCounter = true);

    // Starts counting from now at base ticks.
    void Start();
    void Stop() { m_running = false; }
    bool IsRunning() const { return m_running; }
    // The tick now; base ticks while stopped.
    uint32_t GetTime();

    // The program clock's time (ClockSource micros) at which GetTime reaches
    // `tick`: at once (0) when it has, never (UINT64_MAX) while stopped.
    uint64_t MicrosAt(uint32_t tick) const;

    // Stops the clock where it stands: base ticks = the last value, and the
    // current tick and the last tick done follow (the pause and speed changes).
    void Hold();
    // Puts all four tick fields at t (script changes, swaps).
    void SetAll(uint32_t t);

    uint32_t tickRate = 24;
    float speedFactor = 1.0f;
    uint32_t currentTick = 0;
    // The last tick whose work was done; UINT32_MAX before the first.
    uint32_t lastTickDone = UINT32_MAX;
    uint32_t baseTicks = 0;
    uint32_t lastClockValue = 0;

private:
    // Ticks GetTime counts for an elapsed count (of the counter, or of
    // milliseconds), and that count now.
    uint32_t TicksAfter(int64_t elapsed) const;
    int64_t Elapsed() const;

    bool m_counter;
    bool m_running = false;
    int64_t m_startCount = 0;
    int64_t m_frequency = 0;
};

}  // namespace FILM
