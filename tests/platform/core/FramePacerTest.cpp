// The frame pacer on a clock the test moves: how long each frame waits; and
// its own wait on the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/FramePacer.h"

namespace {

// A pacer whose waits move the test's clock and are written down.
struct PacedLoop {
    explicit PacedLoop(uint32_t hz) : pacer(hz, [this](uint64_t us) {
        waits.push_back(us);
        clock.AdvanceMicros(us);
    }) {}
    ManualClock clock{1000000};
    ScopedClockSource installed{&clock};
    std::vector<uint64_t> waits;
    FramePacer pacer;
};

TEST(FramePacerTest, FramesComeOnePeriodApartWhateverTheWorkTakes) {
    struct Case {
        uint32_t hz;
        uint64_t period;
    };
    for (const Case c : {Case{60, 16667}, Case{0, 16667}, Case{75, 13333}, Case{144, 6944}}) {
        SCOPED_TRACE(c.hz);
        PacedLoop loop(c.hz);
        EXPECT_EQ(loop.pacer.PeriodMicros(), c.period);
        loop.pacer.WaitFrame();  // the first frame is shown at once
        EXPECT_TRUE(loop.waits.empty());
        // Frames that take no time, then frames that take 5 ms to make.
        for (uint64_t work : {0u, 0u, 5000u, 5000u}) {
            loop.clock.AdvanceMicros(work);
            loop.pacer.WaitFrame();
            ASSERT_FALSE(loop.waits.empty());
            EXPECT_EQ(loop.waits.back(), c.period - work);
        }
        EXPECT_EQ(loop.waits.size(), 4u);
    }
}

TEST(FramePacerTest, ALateFrameIsShownAtOnceAndNotMadeUpFor) {
    PacedLoop loop(60);
    loop.pacer.WaitFrame();
    loop.clock.AdvanceMs(50);  // three periods of work
    loop.pacer.WaitFrame();
    EXPECT_TRUE(loop.waits.empty());
    // The next frame waits a whole period from the late one, not less.
    loop.pacer.WaitFrame();
    ASSERT_EQ(loop.waits.size(), 1u);
    EXPECT_EQ(loop.waits[0], 16667u);
    // A frame shown by a present that waited itself counts from that moment.
    loop.clock.AdvanceMs(3);
    loop.pacer.FrameShown();
    loop.clock.AdvanceMs(1);
    loop.pacer.WaitFrame();
    ASSERT_EQ(loop.waits.size(), 2u);
    EXPECT_EQ(loop.waits[1], 15667u);
}

TEST(FramePacerTest, AClockThatJumpsBackStartsTheCountAfresh) {
    PacedLoop loop(60);
    loop.pacer.WaitFrame();
    loop.pacer.WaitFrame();
    // A test's clock installed under a running pacer reads far behind it: no
    // frame waits longer than one period.
    loop.clock.SetMicros(5);
    loop.pacer.WaitFrame();
    EXPECT_EQ(loop.waits.size(), 1u);
    loop.pacer.WaitFrame();
    ASSERT_EQ(loop.waits.size(), 2u);
    EXPECT_EQ(loop.waits[1], 16667u);
}

// The pacer's own wait, as a program's drawing loop has it: frames at 60 a
// second come one period apart. A wait never ends early, so the frames take
// at least their periods; on a busy machine one may end late, but never near a
// second late.
TEST(FramePacerTest, ItsOwnWaitOnTheRealClockHoldsEachFrameForOnePeriod) {
    using Steady = std::chrono::steady_clock;
    ASSERT_TRUE(ClockIsReal());
    FramePacer pacer(60);
    constexpr int kWaits = 19;
    const auto period = std::chrono::microseconds(pacer.PeriodMicros());
    const auto limit = kWaits * std::chrono::milliseconds(250);
    pacer.WaitFrame();  // shown at once
    const auto start = Steady::now();
    int waits = 0;
    while (waits < kWaits && Steady::now() - start < limit) {
        pacer.WaitFrame();
        ++waits;
    }
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start);
    EXPECT_EQ(waits, kWaits) << "frames shown in " << spent.count() << " us";
    // (Less the moment between the first frame and the start of the count.)
    EXPECT_GE(spent, kWaits * period - std::chrono::milliseconds(1));
}

}  // namespace
