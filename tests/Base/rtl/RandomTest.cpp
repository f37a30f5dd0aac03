/*
 * Checks two random generators: one that multiplies its state by 48271 modulo 2^31 - 1, with a
 * small deviation, and one that gives 15-bit values. The RandomGen functions work on a generator
 * passed in, while RandomSeed, RandomInt and the like use the one in the current property context,
 * or the default context's when none is current. The sequences are compared with exact numbers, so
 * a change in the arithmetic shows at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"

TEST(RandomGen, WorkedValues) {
    RandomGen gen;
    RandomGenSeed(&gen, 0);
    // A seed of 0 is replaced by this value, because multiplying a state of 0 would give 0
    // forever.
    EXPECT_EQ(gen.seed, 123459876u);
    EXPECT_EQ(gen.state, 123459876u);
    EXPECT_EQ(RandomGenNext(&gen), 264553971u);
    EXPECT_EQ(RandomGenNext(&gen), 1346969079u);
    EXPECT_EQ(RandomGenNext(&gen), 182032190u);
    // Reset goes back to the stored seed, so the first value of the sequence returns.
    RandomGenReset(&gen);
    EXPECT_EQ(RandomGenNext(&gen), 264553971u);

    gen.state = 1;
    EXPECT_EQ(RandomGenNext(&gen), 48271u);
    // The correction branch gives one more than the textbook step.
    gen.state = 2147483646u;
    // The textbook step from 2^31 - 2 gives 2147483647 - 48271 = 2147435376.
    EXPECT_EQ(RandomGenNext(&gen), 2147435377u);
}

TEST(RandomGen, StateStaysInRangeAndNeverZero) {
    RandomGen gen;
    RandomGenSeed(&gen, 7);
    for (int i = 0; i < 100000; ++i) {
        uint32_t v = RandomGenNext(&gen);
        ASSERT_GE(v, 1u);
        // 0x7FFFFFFF itself is allowed, one more than a textbook generator with this modulus can
        // reach.
        ASSERT_LE(v, 0x7FFFFFFFu);
    }
}

TEST(RandomGen, RangesAndFloats) {
    RandomGen gen;
    RandomGenSeed(&gen, 99);
    for (int i = 0; i < 1000; ++i) {
        // Equal bounds are valid and give that one value.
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
    // 2^-31 has the bits 0x30000000, so this scale is the ninth float below it. The gap is what
    // keeps the largest state, 0x7FFFFFFF, below 1 after scaling.
    EXPECT_EQ(bits, 0x2FFFFFF7u);

    gen.state = 0x7FFFFFFFu;
    // The copy is stepped to predict the next state, while gen itself stays where it is for the
    // call under test.
    RandomGen probe = gen;
    uint32_t next = RandomGenNext(&probe);
    double expect = next * static_cast<double>(scale);
    EXPECT_DOUBLE_EQ(RandomGenFloat(&gen), expect);
    // The largest possible state maps just below 1.
    EXPECT_NEAR(0x7FFFFFFF * static_cast<double>(scale), 0.99999946, 1e-7);
    EXPECT_LT(0x7FFFFFFF * static_cast<double>(scale), 1.0);

    gen.state = 1;
    // This variant divides by exactly 2^31 instead of using the rounded scale.
    EXPECT_DOUBLE_EQ(RandomGenFloatB(&gen), 48271.0 / 2147483648.0);
}

TEST(RandomContext, UsesTheGeneratorOfTheCurrentContext) {
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    ASSERT_NE(ctx->slots[PROP_SLOT_RANDOM], nullptr);
    PropSetCurrent(ctx);
    RandomSeed(0);
    EXPECT_EQ(RandomInt(), 264553971u);
    // The upper bound is not returned here: the range from 5 to 6 gives 5 every time.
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

// A context made with PROP_FLAG_EMPTY has nothing in its random slot, and drawing from it ends the
// process instead of falling back to the default context.
TEST(RandomDeathTest, MissingGeneratorIsFatal) {
    EXPECT_EXIT(
        {
            PropContext* ctx = PropCreate(PROP_FLAG_EMPTY);
            PropSetCurrent(ctx);
            RandomInt();
        },
        testing::ExitedWithCode(1), "No random generator in this context");
}

TEST(RandomRand15, ReproducesTheFifteenBitSequence) {
    // Python: s = (s * 214013 + 2531011) & 0xFFFFFFFF; (s >> 16) & 0x7FFF
    RandomRand15Seed(1);
    // From seed 1 the state becomes 214013 + 2531011 = 2745024, and shifting it right by 16 gives
    // 41.
    for (uint32_t v : {41u, 18467u, 6334u, 26500u, 19169u}) EXPECT_EQ(RandomRand15(), v);
    RandomRand15Seed(12345);
    for (uint32_t v : {7584u, 19164u, 25795u}) EXPECT_EQ(RandomRand15(), v);
    // Never above 32767, however long it runs.
    uint32_t top = 0;
    for (int i = 0; i < 100000; ++i) top = std::max(top, RandomRand15());
    // Equality checks two things: no value passes the maximum, and the maximum itself is reached
    // within these draws.
    EXPECT_EQ(top, RANDOM_RAND15_MAX);
}
