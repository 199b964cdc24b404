#pragma once
// Keeps a drawing loop to a display's rate, as waiting for the vertical sync
// does: a frame is shown at the earliest one period after the one before it.
// A frame that comes late is shown at once and the count starts afresh from
// it; late frames are never made up for with a burst.
//
// Time is the program clock (Clock.h). The default wait sleeps only while that
// clock is the real one: under a test's clock nothing waits, so a test that
// steps its clock goes on stepping it as before.

#include <cstdint>
#include <functional>

class FramePacer {
public:
    // Waits the given microseconds.
    using Wait = std::function<void(uint64_t micros)>;

    // hz 0 stands for 60, the rate where there is no display to ask.
    explicit FramePacer(uint32_t hz = 60, Wait wait = {});

    void SetRate(uint32_t hz);
    uint32_t Rate() const { return m_hz; }
    uint64_t PeriodMicros() const { return m_period; }

    // Waits until the next frame is due, and counts it as shown.
    void WaitFrame();
    // A frame was shown just now by other means (a present that waited for
    // the display itself): the next is due one period from now.
    void FrameShown();

private:
    uint32_t m_hz = 60;
    uint64_t m_period = 0;
    uint64_t m_next = 0;
    bool m_started = false;
    Wait m_wait;
};
