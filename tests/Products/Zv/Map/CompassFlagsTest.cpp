// Compass slots: which hero a slot names, whether its flag is set, and the
// requests that clearing flags makes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Products/Zv/Map/CompassFlags.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"

namespace {

// Infinity in a coordinate means no flag there; one finite coordinate is enough for a hero to
// count as flagged, as hero 13 with y 70 shows.
const float kNoFlag = std::numeric_limits<float>::infinity();

struct FlagAsked {
    uint32_t slot;
    float x, y;
};
// Filled by pFlagRecord, which has no other way to hand its calls to the test, so it is emptied
// before each case.
std::vector<FlagAsked> g_flagsAsked;
void pFlagRecord(uint32_t slot, float x, float y, uint32_t) {
    g_flagsAsked.push_back({slot, x, y});
}

class CompassFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_flagsAsked.clear();
        // Heroes 11 (agent 101, flagged), 12 (agent 102, no flag), 13 (agent 103, flagged in y
        // only).
        const CharCliActiveHero heroes[] = {
            {11, 101, 0, 0, 50, 60, {}},
            {12, 102, 0, 0, kNoFlag, kNoFlag, {}},
            {13, 103, 0, 0, kNoFlag, 70, {}},
        };
        // The order of these calls gives the slots: hero 11 becomes slot 1, 12 slot 2, 13 slot 3.
        for (const CharCliActiveHero& h : heroes) CharCliHeroSetActive(&h);
    }
    // The heroes and the party flag outlive the fixture object, so they would leak into the next
    // test.
    void TearDown() override {
        for (uint32_t id : {11u, 12u, 13u}) CharCliHeroRemoveActive(id);
        CharCliSetPartyFlag(nullptr);
    }
};

TEST_F(CompassFlagsTest, SlotsNameTheActiveHeroesInOrder) {
    EXPECT_EQ(CompassHeroAgent(1), 101u);
    EXPECT_EQ(CompassHeroAgent(2), 102u);
    EXPECT_EQ(CompassHeroAgent(3), 103u);
    EXPECT_DEATH(CompassHeroAgent(4), "not a hero slot");
    CharCliHeroRemoveActive(13);
    // Slot 3 is still a valid number but now empty, hence a different message from slot 4's.
    EXPECT_DEATH(CompassHeroAgent(3), "no hero in the slot");
}

TEST_F(CompassFlagsTest, ClearingAsksOnlyForTheFlagsThatAreSet) {
    struct Case {
        bool partyFlag;
        uint32_t slot;
        std::vector<uint32_t> asked;
    } cases[] = {
        {false, 4, {1, 3}}, {true, 4, {0, 1, 3}}, {true, 0, {0}},
        {false, 0, {}},     {false, 2, {}},  // hero 12 has no flag
        {false, 3, {3}},
    };
    for (const Case& c : cases) {
        const CharCliPartyFlag party{10, 20, 0, 0};
        CharCliSetPartyFlag(c.partyFlag ? &party : nullptr);
        EXPECT_EQ(CompassFlagIsSet(0), c.partyFlag ? 1u : 0u);
        g_flagsAsked.clear();
        // The recorder only notes the requests, so the heroes' flags stay set from case to case.
        CompassClearFlags(c.slot, pFlagRecord);
        std::vector<uint32_t> slots;
        for (const FlagAsked& a : g_flagsAsked) {
            slots.push_back(a.slot);
            EXPECT_TRUE(std::isinf(a.x) && std::isinf(a.y));
        }
        EXPECT_EQ(slots, c.asked) << c.slot;
    }
    // Slot 4 stands for all flags when clearing, but has none itself, even with slots 1 and 3
    // flagged.
    EXPECT_EQ(CompassFlagIsSet(4), 0u);
}

}  // namespace
