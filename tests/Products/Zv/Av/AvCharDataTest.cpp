// Per-agent character data and the displayed vitals.
#include <gtest/gtest.h>

#include "Products/Zv/Av/AvCharData.h"

namespace {

TEST(AvVital, ShownFractionAndAdvance) {
    AvVital v;
    AvVitalInit(&v);
    EXPECT_EQ(v.current, 1.0f);
    EXPECT_EQ(v.target, 1.0f);
    EXPECT_EQ(v.maximum, 0u);
    v.current = 0.4f;
    v.target = 0.7f;
    EXPECT_FLOAT_EQ(AvVitalShown(&v), 0.4f);
    // 0.7 - 0.1 x 2 s = 0.5; current has no rate and stays.
    v.rate = -0.1f;
    AvVitalAdvance(&v, 2.0f);
    EXPECT_FLOAT_EQ(v.target, 0.5f);
    EXPECT_FLOAT_EQ(v.current, 0.4f);
    // A rise stops at 1.0.
    v.currentRate = 0.5f;
    AvVitalAdvance(&v, 4.0f);
    EXPECT_EQ(v.current, 1.0f);
    EXPECT_FLOAT_EQ(v.target, 0.1f);  // 0.5 - 0.1 x 4
}

TEST(AvVital, ClampKeepsAValueAlreadyBelowZero) {
    const struct {
        float value, addend, out, change;
    } cases[] = {
        {0.9f, 0.3f, 1.0f, 0.1f},     // capped at 1.0
        {0.2f, -0.5f, 0.0f, -0.2f},   // floored at 0
        {-0.1f, -0.2f, -0.1f, 0.0f},  // already below 0: floored at the old value
        {0.5f, 0.25f, 0.75f, 0.25f},
    };
    for (const auto& c : cases) {
        float out = 9.0f, change = 9.0f;
        AvClampFraction(&out, &change, c.value, c.addend);
        EXPECT_FLOAT_EQ(out, c.out) << c.value << " + " << c.addend;
        EXPECT_FLOAT_EQ(change, c.change) << c.value << " + " << c.addend;
    }
}

TEST(AvVital, NewMaximumRescalesAmountsAndRates) {
    const struct {
        uint32_t oldMax, newMax;
        float fraction, rate;          // before
        float wantFraction, wantRate;  // after
    } cases[] = {
        // Rise 100 -> 200: 50 of 100 becomes 150 of 200; rate x 100/200.
        {100, 200, 0.5f, 0.2f, 0.75f, 0.1f},
        // Rise 100 -> 120: 90 of 100 becomes 110 of 120.
        {100, 120, 0.9f, 0.0f, 110.0f / 120.0f, 0.0f},
        // Fall 200 -> 100: 150 of 200 becomes 50 of 100; rate x 2.
        {200, 100, 0.75f, 0.1f, 0.5f, 0.2f},
        // From no maximum the fractions stay.
        {0, 300, 0.6f, 0.3f, 0.6f, 0.3f},
    };
    for (const auto& c : cases) {
        AvVital v{c.rate, c.rate, c.fraction, c.fraction, c.oldMax};
        AvVitalSetMaximum(&v, c.newMax);
        EXPECT_FLOAT_EQ(v.current, c.wantFraction) << c.oldMax << "->" << c.newMax;
        EXPECT_FLOAT_EQ(v.target, c.wantFraction) << c.oldMax << "->" << c.newMax;
        EXPECT_FLOAT_EQ(v.rate, c.wantRate) << c.oldMax << "->" << c.newMax;
        EXPECT_FLOAT_EQ(v.currentRate, c.wantRate) << c.oldMax << "->" << c.newMax;
        EXPECT_EQ(v.maximum, c.newMax);
    }
    AvVital v{0.1f, 0.2f, 0.3f, 0.4f, 500};
    AvVitalSetMaximum(&v, 0);
    EXPECT_EQ(v.current, 1.0f);
    EXPECT_EQ(v.target, 1.0f);
    EXPECT_EQ(v.rate, 0.0f);
    EXPECT_EQ(v.currentRate, 0.0f);
    EXPECT_EQ(v.maximum, 0u);
}

class AvCharDataTest : public testing::Test {
protected:
    void TearDown() override { AvCharDataShutdown(); }
};

TEST_F(AvCharDataTest, RecordsAreMadeOnDemandAndResetKeepsThePosture) {
    EXPECT_EQ(AvCharDataFind(7), nullptr);
    EXPECT_EQ(AvCharDataGetLevel(7), 255u);
    EXPECT_EQ(AvCharDataExists(7), 0u);
    IAgentView::CCharData* d = AvCharDataGet(7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->level, 255);
    // A record without a reported level counts as no data.
    EXPECT_EQ(AvCharDataExists(7), 0u);
    d->level = 12;
    d->guildId = 3;
    d->teamColor = 2;
    d->posture = 4;
    d->flags = 0x10;
    d->health.current = 0.2f;
    EXPECT_EQ(AvCharDataExists(7), 1u);
    EXPECT_EQ(AvCharDataGetFlags(7), 0x10u);
    EXPECT_EQ(AvCharDataGet(7), d);
    AvCharDataReset(d);
    EXPECT_EQ(d->level, 255);
    EXPECT_EQ(d->guildId, 0);
    EXPECT_EQ(d->teamColor, 0);
    EXPECT_EQ(d->flags, 0u);
    EXPECT_EQ(d->health.current, 1.0f);
    EXPECT_EQ(d->posture, 4);
}

TEST_F(AvCharDataTest, AgentIdsFromTheServerDoNotSizeAnArray) {
    // The largest ids make single records, not arrays as long as the id.
    for (uint32_t id : {0x7FFFFFFFu, 0xFFFFFFFFu, 1u}) AvCharDataGet(id)->health.rate = -0.25f;
    EXPECT_EQ(AvCharDataGetCount(), 3u);
    AvCharDataGet(0)->health.rate = -0.25f;
    AvCharDataAdvance(2.0f);
    for (uint32_t id : {0x7FFFFFFFu, 0xFFFFFFFFu, 1u})
        EXPECT_FLOAT_EQ(AvCharDataFind(id)->health.target, 0.5f) << id;
    // Agent id 0 holds no character and is not advanced.
    EXPECT_EQ(AvCharDataFind(0)->health.target, 1.0f);
}

}  // namespace
