#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"

TEST(RandomGen, WorkedValues) {
    RandomGen gen;
    RandomGenSeed(&gen, 0);
    EXPECT_EQ(gen.seed, 123459876u);
    EXPECT_EQ(gen.state, 123459876u);
    EXPECT_EQ(RandomGenNext(&gen), 264553971u);
    EXPECT_EQ(RandomGenNext(&gen), 1346969079u);
    EXPECT_EQ(RandomGenNext(&gen), 182032190u);
    RandomGenReset(&gen);
    EXPECT_EQ(RandomGenNext(&gen), 264553971u);

    gen.state = 1;
    EXPECT_EQ(RandomGenNext(&gen), 48271u);
    // The correction branch gives one more than the textbook step.
    gen.state = 2147483646u;
    EXPECT_EQ(RandomGenNext(&gen), 2147435377u);
}

TEST(RandomGen, StateStaysInRangeAndNeverZero) {
    RandomGen gen;
    RandomGenSeed(&gen, 7);
    for (int i = 0; i < 100000; ++i) {
        uint32_t v = RandomGenNext(&gen);
        ASSERT_GE(v, 1u);
        ASSERT_LE(v, 0x7FFFFFFFu);
    }
}

TEST(RandomGen, RangesAndFloats) {
    RandomGen gen;
    RandomGenSeed(&gen, 99);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(RandomGenRange(&gen, 5, 5), 5u);
        uint32_t v = RandomGenRange(&gen, 3, 9);
        EXPECT_GE(v, 3u);
        EXPECT_LE(v, 9u);
        double f = RandomGenFloat(&gen);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
    uint32_t bits;
    float scale = 4.6566104e-10f;
    std::memcpy(&bits, &scale, 4);
    EXPECT_EQ(bits, 0x2FFFFFF7u);

    gen.state = 0x7FFFFFFFu;
    RandomGen probe = gen;
    uint32_t next = RandomGenNext(&probe);
    double expect = next * static_cast<double>(scale);
    EXPECT_DOUBLE_EQ(RandomGenFloat(&gen), expect);
    // The largest possible state maps just below 1.
    EXPECT_NEAR(0x7FFFFFFF * static_cast<double>(scale), 0.99999946, 1e-7);
    EXPECT_LT(0x7FFFFFFF * static_cast<double>(scale), 1.0);

    gen.state = 1;
    EXPECT_DOUBLE_EQ(RandomGenFloatB(&gen), 48271.0 / 2147483648.0);
}

TEST(RandomContext, UsesTheGeneratorOfTheCurrentContext) {
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    ASSERT_NE(ctx->slots[PROP_SLOT_RANDOM], nullptr);
    ASSERT_NE(ctx->slots[PROP_SLOT_TIME], nullptr);
    PropSetCurrent(ctx);
    RandomSeed(0);
    EXPECT_EQ(RandomInt(), 264553971u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomRange(5, 6), 5u);
    float f = RandomFloatRange(2.0f, 4.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LT(f, 4.0f);
    PropSetCurrent(nullptr);
    // The default context's generator is separate.
    RandomSeed(1);
    EXPECT_EQ(RandomInt(), 48271u);
    PropDestroy(ctx);
}

TEST(RandomDeathTest, MissingGeneratorIsFatal) {
    EXPECT_EXIT(
        {
            PropContext* ctx = PropCreate(PROP_FLAG_EMPTY);
            PropSetCurrent(ctx);
            RandomInt();
        },
        testing::ExitedWithCode(1), "Random");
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
    EXPECT_EQ(TimeGetMinutes(), 1u);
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
        testing::ExitedWithCode(1), "Time");
    EXPECT_EXIT(
        {
            PropSetCurrent(PropCreate(PROP_FLAG_INTERACTIVE));
            TimeSetContextTime(1, 5);
            TimeSetContextTime(1, 5);
        },
        testing::ExitedWithCode(1), "Time");
}

TEST(Product, Identity) {
    EXPECT_EQ(std::u16string(ProductGetShortName()), u"Zv");
    EXPECT_EQ(std::u16string(AppGetProductName()), u"Zarvane");
    EXPECT_EQ(ProductGetBuild(), 36652u);
}
