#include <gtest/gtest.h>

#include "platform/ExeTime.h"
#include "platform/OsTime.h"

namespace {

TEST(ExeTime, OffsetStartsJustBelowAWrap) {
    EXPECT_EQ(ExeTimeOffsetFor(1000), 0x7FFF0001u);
    EXPECT_EQ(1000u + ExeTimeOffsetFor(1000), 0x7FFF03E9u);
    EXPECT_EQ(0x12345678u + ExeTimeOffsetFor(0x12345678), 0xFFFF5679u);
    for (uint32_t t : {0u, 1u, 0xFFFFu, 0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        uint32_t first = t + ExeTimeOffsetFor(t);
        EXPECT_NE(ExeTimeOffsetFor(t), 0u);
        // within 65536 ms of a signed or an unsigned wrap (the odd offset may reach it)
        EXPECT_TRUE((first >= 0x7FFF0000u && first <= 0x80000000u) || first >= 0xFFFF0000u ||
                    first == 0)
            << std::hex << t;
    }
    uint32_t now = ExeTimeGetMs();
    EXPECT_TRUE((now >= 0x7FFF0000u && now <= 0x8000FFFFu) || now >= 0xFFFF0000u ||
                now <= 0x0000FFFFu);
}

TEST(ExeTime, DueTimesComparedAcrossTheWrap) {
    EXPECT_EQ(ExeTimeDiff(0x80000010u, 0x7FFFFFF0u), 32);
    EXPECT_EQ(ExeTimeDiff(0x7FFFFFF0u, 0x80000010u), -32);
    EXPECT_EQ(ExeTimeDiff(0x00000005u, 0xFFFFFFFBu), 10);
}

TEST(ExePerfClock, FollowsTheTickClockAndNeverGoesBack) {
    ExePerfClock c{1000, 0, 5000, 5000};  // 1000 counts a second
    EXPECT_EQ(ExePerfClockAdvance(&c, 500, 5500), 5500u);
    EXPECT_EQ(ExePerfClockAdvance(&c, 1500, 6500), 6500u);  // base moves one second on
    EXPECT_EQ(c.baseMs, 6000u);
    // suspended for an hour: the counter stalled, the tick clock ran on
    EXPECT_EQ(ExePerfClockAdvance(&c, 1600, 6500 + 3600000), 6500u + 3600000u);
    // the tick clock falls behind the last value: the clock holds still
    uint32_t last = c.last;
    EXPECT_EQ(ExePerfClockAdvance(&c, 1600 + 500000, last - 200), last);
}

TEST(OsTime, FileTimeConversions) {
    EXPECT_EQ(OsTimePackedToFileTime(0), 109207ull * 86400ull * 10000000ull);
    OsDate d;
    OsTimeFileTimeToDate(&d, OsTimePackedToFileTime(0));
    EXPECT_EQ(d.year, 1900u);
    EXPECT_EQ(d.month, 1u);
    EXPECT_EQ(d.day, 1u);
    EXPECT_EQ(d.dayOfWeek, 1u);  // a Monday
    OsDate leap{2024, 2, 29, 0, 23, 59, 58};
    uint64_t ft = OsTimeDateToFileTime(&leap);
    EXPECT_EQ(ft, 133537247980000000ull);
    OsTimeFileTimeToDate(&d, ft);
    EXPECT_EQ(d.year, 2024u);
    EXPECT_EQ(d.month, 2u);
    EXPECT_EQ(d.day, 29u);
    EXPECT_EQ(d.dayOfWeek, 4u);
    EXPECT_EQ(d.second, 58u);
    OsDate bad{2023, 2, 29, 0, 0, 0, 0};
    EXPECT_EQ(OsTimeDateToFileTime(&bad), 0u);
    OsDate early{1600, 12, 31, 0, 0, 0, 0};
    EXPECT_EQ(OsTimeDateToFileTime(&early), 0u);
}

}  // namespace
