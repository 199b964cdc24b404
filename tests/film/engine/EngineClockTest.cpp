// The game clock: 24 ticks a second times the play speed, on the counter or on
// the millisecond timer, never going back, holding where it stopped.

#include <gtest/gtest.h>

#include "GameEngine/film/engine/EngineClock.h"
#include "platform/core/Clock.h"

namespace {

class ClockTest : public testing::TestWithParam<bool> {
protected:
    ManualClock manual{5'000'000};
    ScopedClockSource scope{&manual};
};

TEST_P(ClockTest, OneSecondGivesTwentyFourTicksTimesTheSpeed) {
    for (int index = 0; index < FILM::EngineClock::kSpeedCount; ++index) {
        FILM::EngineClock clock(GetParam());
        clock.speedFactor = FILM::EngineClock::kSpeeds[index];
        clock.Start();
        EXPECT_EQ(clock.GetTime(), 0u);
        manual.AdvanceMs(1000);
        EXPECT_EQ(clock.GetTime(), uint32_t(24 * clock.speedFactor)) << "speed index " << index;
    }
}

TEST_P(ClockTest, StoppedClockGivesBaseTicksAndRestartsWhereItHeld) {
    FILM::EngineClock clock(GetParam());
    EXPECT_EQ(clock.GetTime(), 0u);  // never started
    clock.Start();
    manual.AdvanceMs(500);
    EXPECT_EQ(clock.GetTime(), 12u);
    clock.Hold();
    EXPECT_EQ(clock.baseTicks, 12u);
    EXPECT_EQ(clock.currentTick, 12u);
    EXPECT_EQ(clock.lastTickDone, 12u);
    manual.AdvanceMs(10'000);  // time passes while held
    EXPECT_EQ(clock.GetTime(), 12u);
    clock.speedFactor = 2.0f;
    clock.Start();
    manual.AdvanceMs(500);
    EXPECT_EQ(clock.GetTime(), 36u);  // 12 + 24 at double speed
}

TEST_P(ClockTest, NeverGoesBack) {
    FILM::EngineClock clock(GetParam());
    clock.Start();
    manual.AdvanceMs(1000);
    EXPECT_EQ(clock.GetTime(), 24u);
    manual.SetMicros(5'000'000 + 400'000);  // the source steps back
    EXPECT_EQ(clock.GetTime(), 24u);
    clock.SetAll(0);  // a script swap puts the clock back on purpose
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CounterAndMilliseconds, ClockTest, testing::Bool());

TEST(EngineClockTest, MillisecondClockSurvivesALongFastRun) {
    // 50 hours at speed 24 overflow 32 bits in the intermediate product.
    ManualClock manual(0);
    ScopedClockSource scope(&manual);
    FILM::EngineClock clock(false);
    clock.speedFactor = 24.0f;
    clock.Start();
    manual.AdvanceMs(50ull * 3600 * 1000);
    EXPECT_EQ(clock.GetTime(), uint32_t(50ull * 3600 * 24 * 24));
}

}  // namespace
