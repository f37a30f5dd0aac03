// Status reads of a character: the view's displayed vitals win over the
// stored data, a dead character reads shown 0, rate 0 and current 1, the
// state dot is the view's shown mark value, and agents without view or data
// are no characters.

#include <gtest/gtest.h>

#include "AvCharTestFixture.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvStatus.h"

namespace {

class AvStatusTest : public avchar_test::AvCharActFixture {};

TEST_F(AvStatusTest, ReadsTheViewsVitalsFlagsAndDot) {
    CAvChar* v = Add(40, 0.0f);
    ASSERT_NE(v, nullptr);
    // Displayed health: current 0.3 below the target 0.5 -> shown 0.3.
    v->shown.health = AvVital{0.0f, -0.02f, 0.3f, 0.5f, 600};
    v->charFlags = 0;
    AvVitalInfo h{};
    AvGetHealth(40, &h);
    EXPECT_FLOAT_EQ(h.shown, 0.3f);
    EXPECT_EQ(h.maximum, 600u);
    EXPECT_FLOAT_EQ(h.rate, -0.02f);
    EXPECT_FLOAT_EQ(h.current, 0.3f);
    // A negative current reads 0, and so does the shown fraction.
    v->shown.energy = AvVital{0.0f, 0.0f, -0.1f, 0.4f, 25};
    AvVitalInfo e{};
    AvGetEnergy(40, &e);
    EXPECT_FLOAT_EQ(e.shown, 0.0f);
    EXPECT_FLOAT_EQ(e.current, 0.0f);
    EXPECT_EQ(e.maximum, 25u);
    // Dead: shown 0, rate 0, current 1, the flags copied.
    v->charFlags = AV_CHAR_DEAD;
    AvGetHealth(40, &h);
    EXPECT_FLOAT_EQ(h.shown, 0.0f);
    EXPECT_FLOAT_EQ(h.rate, 0.0f);
    EXPECT_FLOAT_EQ(h.current, 1.0f);
    EXPECT_EQ(h.flags, AV_CHAR_DEAD);
    EXPECT_EQ(AvGetCharFlags(40), AV_CHAR_DEAD);
    EXPECT_EQ(AvIsCharacter(40), 1u);
    v->acts.markValue = 2;
    EXPECT_EQ(AvGetDotState(40), 2u);
}

TEST_F(AvStatusTest, WithoutAViewTheStoredDataOrDefaults) {
    EXPECT_EQ(AvIsCharacter(41), 0u);
    AvVitalInfo h{};
    AvGetHealth(41, &h);
    EXPECT_FLOAT_EQ(h.shown, 1.0f);
    EXPECT_EQ(h.maximum, 0u);
    EXPECT_EQ(AvGetDotState(41), 0u);
    IAgentView::CCharData* d = AvCharDataGet(41);
    d->level = 3;
    d->teamColor = 6;
    d->health = AvVital{0.0f, 0.0f, 0.75f, 0.75f, 200};
    EXPECT_EQ(AvIsCharacter(41), 1u);
    EXPECT_EQ(AvGetColorIndex(41), 6u);
    AvGetHealth(41, &h);
    EXPECT_FLOAT_EQ(h.shown, 0.75f);
    EXPECT_EQ(h.maximum, 200u);
    AvCharDataShutdown();
}

}  // namespace
