#include "Products/Zv/Av/AvSeq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(AvWrapAngle, OneStepIntoTheHalfTurnRange) {
    // 7 - 6.2831855 = 0.7168145; 13 is two turns out and takes one step only.
    const struct {
        float in, out;
    } cases[] = {{7.0f, 0.7168145f}, {13.0f, 6.7168145f}, {-7.0f, -0.7168145f},
                 {3.0f, 3.0f},       {-3.0f, -3.0f},      {3.1415927f, 3.1415927f}};
    for (const auto& c : cases) {
        float a = c.in;
        AvWrapAngle(&a);
        EXPECT_NEAR(a, c.out, 1e-6f) << c.in;
    }
}

TEST(AvSeqVariant, RowsGiveTheirVariantsAndUnknownIdsNone) {
    // Rows copied from the variant table: {id, variant 1, variant 2}.
    const struct {
        uint32_t id, v1, v2;
    } cases[] = {
        {0x337C96C1, 0x3712868A, AV_SEQ_NONE},  {0x34D2901F, 0x337C96C1, 0x3712868A},
        {0x33E47BF0, AV_SEQ_NONE, AV_SEQ_NONE}, {0x365BE353, 0x365BEA51, 0x337428C9},
        {0x338019B5, AV_SEQ_NONE, AV_SEQ_NONE}, {0x31B7057B, 0x300025FB, 0x33E46F23},
        {0x12345678, AV_SEQ_NONE, AV_SEQ_NONE},  // no row
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AvSeqGetVariant(c.id, 0), c.id);
        EXPECT_EQ(AvSeqGetVariant(c.id, 1), c.v1) << std::hex << c.id;
        EXPECT_EQ(AvSeqGetVariant(c.id, 2), c.v2) << std::hex << c.id;
    }
}

TEST(AvSeqVariant, EveryRowIsFoundThroughTheHashTable) {
    const AvSeqRow* rows = AvSeqGetRows();
    for (uint32_t i = 0; i < AV_SEQ_ROWS; ++i) {
        EXPECT_EQ(AvSeqGetVariant(rows[i].id, 1), rows[i].variant1) << i;
        EXPECT_EQ(AvSeqGetVariant(rows[i].id, 2), rows[i].variant2) << i;
    }
}

TEST(AvSeqAliases, EightLetteredPairsPerRowWithATarget) {
    Array<uint32_t> pairs;
    AvSeqBuildAliases(&pairs);
    // 37 rows of the table carry the alias target 0x9F04883F.
    ASSERT_EQ(pairs.Count(), 37u * 8u * 2u);
    // Row 0 (0x337C96C1) with the letters "bhwsutpd": 23 x id + digit - 0x20000000
    // modulo 2^32 (worked out in Python).
    const uint32_t row0[8] = {0x80318b58, 0x80318b5e, 0x80318b6b, 0x80318b68,
                              0x80318b6a, 0x80318b69, 0x80318b65, 0x80318b5a};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pairs[2 * i], row0[i]) << i;
        EXPECT_EQ(pairs[2 * i + 1], 0x9F04883Fu);
    }
    for (uint32_t i = 1; i < pairs.Count(); i += 2) EXPECT_EQ(pairs[i], 0x9F04883Fu);
}

TEST(AvSeqAliases, LetterDigitsSkipKAndVAndZ) {
    // 'a'..'j' are 0..9, 'k' shares 'j', 'l'..'u' are 10..19, 'v' shares 'q',
    // 'w', 'x', 'y' are 20..22 and 'z' shares 'x'.
    const uint32_t base = 0x30000000;
    const struct {
        char letter;
        uint32_t digit;
    } cases[] = {{'a', 0},  {'j', 9},  {'k', 9},  {'l', 10}, {'q', 15},
                 {'u', 19}, {'v', 15}, {'w', 20}, {'y', 22}, {'z', 21}};
    for (const auto& c : cases)
        EXPECT_EQ(AvSeqPrefixLetter(base, c.letter), base + c.digit) << c.letter;
}

TEST(AvCylinderRayTest, HitsOnlyTheSpanNearerThanTheBest) {
    // Cylinder around (100, 0), radius 10, z from -50 (top) to 0 (bottom).
    const Vector2 centre{100.0f, 0.0f};
    const struct {
        Vector3 origin, direction;
        float best;
        uint32_t hit;
        float distance;
    } cases[] = {
        {{0, 0, -25}, {1, 0, 0}, 1000.0f, 1, 90.0f},       // level ray through the middle
        {{0, 0, -25}, {1, 0, 0}, 80.0f, 0, 80.0f},         // both crossings beyond the best
        {{0, 0, -60}, {1, 0, 0}, 1000.0f, 0, 1000.0f},     // above the top
        {{0, 0, 5}, {1, 0, 0}, 1000.0f, 0, 1000.0f},       // below the bottom
        {{0, 30, -25}, {1, 0, 0}, 1000.0f, 0, 1000.0f},    // passes beside
        {{100, 0, -100}, {0, 0, 1}, 1000.0f, 0, 1000.0f},  // vertical: no line
    };
    for (const auto& c : cases) {
        float best = c.best;
        EXPECT_EQ(AvCylinderRayTest(&centre, &c.origin, 10.0f, -50.0f, 0.0f, &c.direction, &best),
                  c.hit);
        EXPECT_NEAR(best, c.distance, 1e-3f);
    }
}

TEST(AvCamera, DistanceAndDirectionsFromTheEye) {
    const Vector3 eye{0.0f, 0.0f, -300.0f}, at{300.0f, 400.0f, -300.0f};
    AvSetCamera(&eye, &at);
    const Vector3 p{3000.0f, 4000.0f, -300.0f};
    // 3-4-5 at a scale of 1000.
    EXPECT_FLOAT_EQ(AvCameraDistance(&p), 5000.0f);
    EXPECT_NEAR(AvCameraGetForward2()->x, 0.6f, 0.003f);
    EXPECT_NEAR(AvCameraGetForward2()->y, 0.8f, 0.003f);
    EXPECT_EQ(AvCameraGetEye()->z, -300.0f);
}

}  // namespace
