// A character view's targeting filter, its name colour and the style of its
// ground ring.
#include <gtest/gtest.h>

#include "AvCharTestFixture.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace avchar_test;

// Each test starts with an empty agent world and a freshly initialised view system, so the ids and
// record rows it picks cannot meet leftovers from an earlier test.
class AvCharFilterTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        AgWorldShutdown();
        AvInit();
    }
    void TearDown() override {
        // Teardown runs from the dependent layer down: views first, then the client's character
        // data, then the agents they refer to, and the base fixture last.
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        AvCharModelTest::TearDown();
    }
    // A character of the allegiance on record row `row` with the record flags.
    static CAvChar* Add(uint32_t id, uint32_t allegiance, uint32_t row, uint32_t recordFlags) {
        // The row starts zeroed, so the flags word is the only record data that differs between
        // cases. Row and allegiance are both stored before the view is created.
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_FLAGS] = recordFlags;
        CharCliNpcRowSet(row, words);
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1.0f, 0.0f};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliAgentSetAllegiance(id, allegiance);
        AvCreateCharView(id, CHAR_KEY_TYPE + row);
        // The cast gives null when there is no view for the id or it is of another class, so
        // callers assert on the result before using it.
        return dynamic_cast<CAvChar*>(AvGetView(id));
    }
};

TEST_F(AvCharFilterTest, TheMaskDecidesByAllegianceDeathAndRecord) {
    // Mask bits add up: 0x8 alone admits the living hostile, and adding 0x100000 shuts it out
    // again. 0x1F808 contains 0x8 as well as the dead-exclusion bits 0x800 and 0x2000, which do
    // not affect a living character. 0xFF sets all eight low bits, yet allegiance 7 still fails.
    const struct {
        const char* what;
        uint32_t allegiance, recordFlags;
        bool dead;
        uint32_t mask;
        bool passes;
        float penalty;
    } cases[] = {
        {"hostile alive", 3, 0, false, 0x8, true, 0.0f},
        {"hostile, friendly bit only", 3, 0, false, 0x1, false, 0.0f},
        {"hostile alive excluded", 3, 0, false, 0x8 | 0x100000, false, 0.0f},
        {"dead without the dead-targetable flag", 3, 0, true, 0x8, false, 0.0f},
        {"dead, targetable", 3, 0x8, true, 0x8, true, 0.0f},
        {"dead, allegiance 3 dead excluded", 3, 0x8, true, 0x8 | 0x2000, false, 0.0f},
        {"dead, allegiance 1 dead excluded", 3, 0x8, true, 0x8 | 0x800, true, 0.0f},
        {"dead with penalty", 3, 0x8, true, 0x8 | 0x4000000, true, 1.0f},
        {"living of the auto filter", 3, 0, false, 0x1F808, true, 0.0f},
        {"never targetable", 3, 0x10000, false, 0x8, false, 0.0f},
        {"henchman by 0x20", 1, 0x10, false, 0x20, true, 0.0f},
        {"ally penalty", 6, 0, false, 0x80 | 0x8000000, true, 1.0f},
        {"allegiance 7", 7, 0, false, 0xFF, false, 0.0f},
    };
    // A fresh id and row per case keep one case's record flags from reaching another's view.
    uint32_t id = 100, row = 1;
    for (const auto& c : cases) {
        CAvChar* v = Add(id++, c.allegiance, row++, c.recordFlags);
        ASSERT_NE(v, nullptr) << c.what;
        if (c.dead) v->viewFlags |= AV_CHAR_VIEW_DEAD;
        // -1 is no expected penalty, so a passing call that left the value unwritten would fail
        // the check below.
        float penalty = -1.0f;
        EXPECT_EQ(v->MatchesFilter(c.mask, &penalty), c.passes ? 1u : 0u) << c.what;
        if (c.passes) {
            EXPECT_EQ(penalty, c.penalty) << c.what;
        }
    }
}

TEST_F(AvCharFilterTest, NameColourAndRingStyleFollowAllegianceAndDeath) {
    // Outside an outpost (instance type 2 before any instance): base colours.
    const struct {
        uint32_t allegiance;
        bool dead;
        uint32_t colour;
    } cases[] = {
        {3, false, 0xffff0000u},
        {6, false, 0xffa0ff00u},
        {1, false, 0xff00ff00u},
        {3, true, 0xffa0a0a0u},
    };
    uint32_t id = 200;
    for (const auto& c : cases) {
        CAvChar* v = Add(id++, c.allegiance, 1, 0);
        ASSERT_NE(v, nullptr);
        if (c.dead) v->viewFlags |= AV_CHAR_VIEW_DEAD;
        uint32_t colour = 0;
        v->GetNameColor(&colour, 0);
        EXPECT_EQ(colour, c.colour) << c.allegiance;
        AvMarkerStyle style{};
        v->GetMarkerStyle(1, &style);
        // The ring keeps the name's RGB and replaces its alpha: 0xffff0000 becomes 0xC0FF0000 with
        // first argument 1 and 0x60FF0000 with 0.
        EXPECT_EQ(style.colour, (c.colour & 0xFFFFFFu) | 0xC0000000u);
        EXPECT_EQ(style.kind, 1u);
        v->GetMarkerStyle(0, &style);
        EXPECT_EQ(style.colour, (c.colour & 0xFFFFFFu) | 0x60000000u);
    }
}

TEST_F(AvCharFilterTest, RaysHitTheMiddleOfALivingBodyAndTheFootOfADeadOne) {
    // A body of radius 20 and height 100 standing at z = 0 (z grows down): a
    // horizontal ray from x = -100 at height k x 100 meets it at distance 80.
    const struct {
        bool dead;
        float height;  // above the feet
        bool hit;
    } cases[] = {
        {false, 10.0f, false}, {false, 50.0f, true}, {false, 79.0f, true},
        {false, 90.0f, false}, {true, 10.0f, true},  {true, 50.0f, false},
    };
    // One view serves all the cases, so the loop has to clear the dead flag as well as set it.
    CAvChar* v = Add(300, 3, 1, 0);
    ASSERT_NE(v, nullptr);
    v->position = {0.0f, 0.0f, 0.0f};
    v->extents[1][0] = 20.0f;
    v->extents[1][1] = 100.0f;
    const Vector3 along{1.0f, 0.0f, 0.0f};
    for (const auto& c : cases) {
        if (c.dead)
            v->viewFlags |= AV_CHAR_VIEW_DEAD;
        else
            v->viewFlags &= ~AV_CHAR_VIEW_DEAD;
        // Up is negative z, hence the minus sign. The ray starts 100 from the axis and meets the
        // radius 20 surface after 100 - 20 = 80.
        const Vector3 origin{-100.0f, 0.0f, -c.height};
        float best = 1000.0f;
        EXPECT_EQ(v->HitTest(&origin, &along, &best), c.hit ? 1u : 0u) << c.height << c.dead;
        if (c.hit) {
            EXPECT_NEAR(best, 80.0f, 0.5f);
        }
    }
    // An invisible view is never hit.
    v->alpha = 0;
    // The last case left the view dead, and a dead body is missed at height 50 anyway. Once it is
    // living again, that height would hit, so the miss below can only come from the zero alpha.
    v->viewFlags &= ~AV_CHAR_VIEW_DEAD;
    const Vector3 origin{-100.0f, 0.0f, -50.0f};
    float best = 1000.0f;
    EXPECT_EQ(v->HitTest(&origin, &along, &best), 0u);
}

}  // namespace
