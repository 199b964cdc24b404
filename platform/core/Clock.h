#pragma once
// Time sources: a millisecond clock that wraps at 32 bits (compare with
// differences, never with <) and a high-resolution counter. Both read one
// injectable source, so tests can drive time by hand.

#include <atomic>
#include <cstdint>

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Microseconds since an arbitrary fixed start.
    virtual uint64_t NowMicros() = 0;
};

// A clock that moves only when told to.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(uint64_t startMicros = 0) : m_now(startMicros) {}
    uint64_t NowMicros() override { return m_now.load(); }
    void AdvanceMs(uint64_t ms) { m_now += ms * 1000; }
    void AdvanceMicros(uint64_t us) { m_now += us; }
    void SetMicros(uint64_t us) { m_now = us; }

private:
    std::atomic<uint64_t> m_now;
};

// Installs a source (null restores the system's steady clock). The caller keeps
// the source alive while it is installed.
void SetClockSource(ClockSource* source);
ClockSource* GetClockSource();
// Whether the installed source is the system's steady clock: waiting for it to
// move means sleeping. A test's source moves only when the test moves it.
bool ClockIsReal();

// Milliseconds, wrapping at 2^32 (the multimedia timer's role).
uint32_t TimeGetTime();
// High-resolution counter and its frequency in counts per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Milliseconds elapsed from `since` to `now` across a wrap.
inline uint32_t ElapsedMs(uint32_t now, uint32_t since) { return now - since; }

// Scoped installation of a clock source for tests.
class ScopedClockSource {
public:
    explicit ScopedClockSource(ClockSource* s) : m_prev(GetClockSource()) { SetClockSource(s); }
    ~ScopedClockSource() { SetClockSource(m_prev); }

private:
    ClockSource* m_prev;
};
