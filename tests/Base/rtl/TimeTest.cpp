/*
 * Pins the time conversions, the interval splitting and the context clock to exact numbers. File
 * times count 100 ns ticks and seconds count from 2001, so second 0 is file time
 * 126227808000000000. The context clock needs a current PropContext, is switched on, set once and
 * then advanced by hand, which makes its readings repeatable.
 */
#include <gtest/gtest.h>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"

TEST(Time, EveryContextGetsATimeRecord) {
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    EXPECT_NE(ctx->slots[PROP_SLOT_TIME], nullptr);
    PropDestroy(ctx);
}

TEST(Time, ConversionsAndIntervals) {
    const uint64_t ft2001 = 126227808000000000ull;
    EXPECT_EQ(TimeFileTimeToSeconds(ft2001), 0u);
    EXPECT_EQ(TimeSecondsToFileTime(0), ft2001);
    EXPECT_EQ(TimeFileTimeToSeconds(TimeSecondsToFileTime(123456789)), 123456789u);

    struct {
        uint32_t s, unit, count;
    } cases[] = {
        {0, 0, 0},       {59, 0, 59},       {60, 1, 1},       {3599, 1, 59},
        {3600, 2, 1},    {86400, 3, 1},     {604800, 4, 1},   {2629743, 4, 4},
        {2629744, 5, 1}, {31556925, 5, 11}, {31556926, 6, 1}, {0xFFFFFFFFu, 6, 136},
    };
    for (auto& c : cases) {
        uint32_t unit = 99, count = 99;
        // The largest unit that fits is chosen and the count is rounded down: 2629743 is one
        // second short of unit 5, so it stays in unit 4 with 2629743 / 604800 = 4.
        TimeSplitInterval(c.s, &unit, &count);
        EXPECT_EQ(unit, c.unit) << c.s;
        EXPECT_EQ(count, c.count) << c.s;
    }
}

TEST(Time, ContextClock) {
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(ctx);
    const uint64_t ft2001 = 126227808000000000ull;
    TimeUseContextClock();
    TimeSetContextTime(1000, ft2001);
    EXPECT_EQ(TimeGetMs(), 1000u);
    EXPECT_EQ(TimeGetMinutes(), 0u);
    EXPECT_EQ(TimeGetSeconds(), 0u);
    EXPECT_EQ(TimeAdvance(61000), 62000u);
    EXPECT_EQ(TimeGetMs(), 62000u);
    EXPECT_EQ(TimeGetFileTime(), ft2001 + 61000ull * 10000u);
    // Minutes follow the file time, not the millisecond counter: 61 s past 2001 gives 1.
    EXPECT_EQ(TimeGetMinutes(), 1u);
    // The real clock has to be back before the last check, which runs without a current context.
    TimeUseRealClock();
    PropSetCurrent(nullptr);
    PropDestroy(ctx);
    // The real clock reads the system clock: some time after 2001.
    EXPECT_GT(TimeGetSeconds(), 700000000u);
}

TEST(TimeDeathTest, MisuseOfTheContextClockIsFatal) {
    EXPECT_EXIT(
        {
            PropSetCurrent(PropCreate(PROP_FLAG_INTERACTIVE));
            TimeAdvance(10);
        },
        testing::ExitedWithCode(1), "The context time is not set");
    EXPECT_EXIT(
        {
            PropSetCurrent(PropCreate(PROP_FLAG_INTERACTIVE));
            TimeSetContextTime(1, 5);
            TimeSetContextTime(1, 5);
        },
        testing::ExitedWithCode(1), "The context time is already set");
}
