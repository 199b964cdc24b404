#pragma once
// Time sources: a millisecond clock that wraps at 32 bits (compare with
// differences, never with <) and a high-resolution counter. Both read one
// injectable source, so tests can drive time by hand.

#include <atomic>
#include <cstdint>
#include <initializer_list>

class Waitable;

// Tells the threads waiting in WaitForClock that a test's clock moved (the
// hand-moved clocks and SetClockSource call it).
void NotifyClockMoved();

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Microseconds since an arbitrary fixed start.
    virtual uint64_t NowMicros() = 0;
    // True for a source that moves only when told to and then calls
    // NotifyClockMoved: a wait for it needs no looking at the clock between
    // moves. Other sources are looked at again every millisecond.
    virtual bool NotifiesMoves() const { return false; }
};

// A clock that moves only when told to.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(uint64_t startMicros = 0) : m_now(startMicros) {}
    uint64_t NowMicros() override { return m_now.load(); }
    bool NotifiesMoves() const override { return true; }
    void AdvanceMs(uint64_t ms) { AdvanceMicros(ms * 1000); }
    void AdvanceMicros(uint64_t us) {
        m_now += us;
        NotifyClockMoved();
    }
    void SetMicros(uint64_t us) {
        m_now = us;
        NotifyClockMoved();
    }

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

// Waits until the installed source reads at least `dueMicros`, or until one
// of `wake` is signalled (true then), or at most `limitMs` milliseconds of
// real time. On the system's clock this is a timed wait; under a test's clock
// that notifies its moves it waits for the test to move the clock that far,
// and it ends early when the source is changed, so the caller looks again.
bool WaitForClock(uint64_t dueMicros, std::initializer_list<Waitable*> wake = {}, uint32_t limitMs = 0xFFFFFFFFu);

// A due time that never comes: the wait ends only by an object.
constexpr uint64_t kNoDueMicros = ~uint64_t(0);
// Waits as WaitForClock does, without a real-time limit, and tells which
// object ended the wait: kWaitObject0 + its index, or kWaitTimeout when the
// clock reached `dueMicros` (kNoDueMicros: only an object ends it, and a
// test's clock is not watched at all).
uint32_t WaitForObjectsUntil(Waitable* const* objs, size_t count, uint64_t dueMicros);

// Milliseconds, wrapping at 2^32 (the multimedia timer's role).
uint32_t TimeGetTime();
// High-resolution counter and its frequency in counts per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Milliseconds elapsed from `since` to `now` across a wrap.
inline uint32_t ElapsedMs(uint32_t now, uint32_t since) { return now - since; }

// Scoped installation of a clock source for tests. The source it replaces
// comes back as it was: none, when that was the system's clock, which then
// counts as real again.
class ScopedClockSource {
public:
    explicit ScopedClockSource(ClockSource* s) : m_prev(ClockIsReal() ? nullptr : GetClockSource()) {
        SetClockSource(s);
    }
    ~ScopedClockSource() { SetClockSource(m_prev); }

private:
    ClockSource* m_prev;
};
