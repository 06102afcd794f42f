/*
 * Drives StopWatch with a clock the test sets by hand, so elapsed times are exact, and once with
 * its default clock, where only a time that is not negative can be expected.
 */
#include "objects/messages/stopwatch.h"

#include <gtest/gtest.h>

namespace {

uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

} // namespace

TEST(StopWatch, FormatsHoursMinutesSecondsAndFraction)
{
    StopWatch watch(fakeClock);
    fakeNow = 1000;
    watch.start();
    // 3,600,000 + 120,000 + 5,000 + 400 ms, which is 1 h, 2 min, 5.4 s.
    fakeNow += 3725400;
    watch.stop();
    char text[32];
    EXPECT_STREQ(watch.format(text, sizeof text, 0), "  1:02:05");
    EXPECT_STREQ(watch.format(text, sizeof text, 2), "  1:02:05.40");
    EXPECT_STREQ(watch.format(text, sizeof text, 2), "  1:02:05.40");
    EXPECT_STREQ(watch.format(text, sizeof text, 3), "  1:02:05.400");
    EXPECT_EQ(watch.milliseconds(), 3725400);
}

TEST(StopWatch, StopAddsLapReplacesResetClears)
{
    StopWatch watch(fakeClock);
    fakeNow = 0;
    watch.start();
    fakeNow = 1500;
    watch.stop();
    // Seconds are rounded: 1500 ms gives 2, and 900 ms below gives 1.
    EXPECT_EQ(watch.seconds(), 2);
    watch.start();
    fakeNow = 2000;
    watch.stop();
    // The second run's 500 ms are added to the first 1500.
    EXPECT_EQ(watch.milliseconds(), 2000);
    fakeNow = 2400;
    watch.lap();
    EXPECT_EQ(watch.milliseconds(), 900); // since the last start
    EXPECT_EQ(watch.seconds(), 1);
    watch.reset();
    EXPECT_EQ(watch.milliseconds(), 0);
    // The clock may wrap around 32 bits.
    fakeNow = 0xFFFFFF00u;
    watch.start();
    fakeNow = 0x100u;
    watch.lap();
    // Unsigned subtraction: 0x100 up to the wrap plus 0x100 after it.
    EXPECT_EQ(watch.milliseconds(), 0x200);
}

TEST(StopWatch, MonotonicClockMoves)
{
    StopWatch watch;
    watch.start();
    watch.lap();
    EXPECT_GE(watch.milliseconds(), 0);
}
