// The core actions offered for a target: the list with its default first and
// the call-out last, the default index and the go-to entry's text.

#include <gtest/gtest.h>

#include <vector>

#include "Products/Zv/Gm/GmCoreAction.h"

namespace {

GmCoreActionFacts pCharacter(uint32_t allegiance) {
    GmCoreActionFacts f{};
    f.valid = 1;
    f.type = GM_CORE_TYPE_CHARACTER;
    f.allegiance = allegiance;
    f.instanceType = 1;
    return f;
}

TEST(GmCoreActionRules, ListsByTarget) {
    GmCoreActionFacts deadHostile = pCharacter(3);
    deadHostile.dead = 1;
    GmCoreActionFacts armedHostile = pCharacter(3);
    armedHostile.armed = 1;
    const GmCoreActionFacts unarmedHostile = pCharacter(3);
    GmCoreActionFacts item{};
    item.valid = 1;
    item.type = GM_CORE_TYPE_ITEM;
    item.allegiance = 7;
    GmCoreActionFacts gadget = item;
    gadget.type = GM_CORE_TYPE_GADGET;
    GmCoreActionFacts townPlayer = pCharacter(1);
    townPlayer.instanceType = 0;
    townPlayer.talks = 1;
    townPlayer.playerNumber = 5;
    GmCoreActionFacts own = pCharacter(1);
    own.own = 1;
    GmCoreActionFacts observed = armedHostile;
    observed.observing = 1;
    GmCoreActionFacts gone{};
    const struct {
        const char* what;
        GmCoreActionFacts facts;
        std::vector<uint32_t> ids;
        uint32_t defaultIndex;
    } cases[] = {
        {"dead hostile", deadHostile, {25, 3}, 1},
        {"hostile, armed", armedHostile, {24, 25, 3}, 0},
        {"hostile, unarmed", unarmedHostile, {25, 3}, 1},
        {"item", item, {27, 25, 3}, 3},
        {"gadget", gadget, {29, 25, 3}, 5},
        {"talking player in town", townPlayer, {26, 25, 28, 3}, 2},
        {"own character", own, {3}, 1},
        {"observing", observed, {}, 0},
        {"no view", gone, {}, GM_CORE_INDEX_NONE},
    };
    for (const auto& c : cases) {
        uint32_t out[8] = {};
        const uint32_t n = GmCoreActionListFor(c.facts, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.ids) << c.what;
        if (c.facts.valid) {
            EXPECT_EQ(GmCoreActionDefaultFor(c.facts), c.defaultIndex) << c.what;
        }
    }
    // A hostile other player offers no trade; a friendly one does.
    GmCoreActionFacts hostilePlayer = armedHostile;
    hostilePlayer.playerNumber = 4;
    uint32_t out[8] = {};
    EXPECT_EQ(GmCoreActionListFor(hostilePlayer, out), 3u);
    GmCoreActionFacts ally = pCharacter(6);
    ally.playerNumber = 4;
    ASSERT_EQ(GmCoreActionListFor(ally, out), 4u);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{26, 25, 28, 3}));
}

TEST(GmCoreActionRules, TheGoToTextTellsLivingCharactersApart) {
    GmCoreActionFacts alive = pCharacter(3);
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, alive), 38890u);
    alive.dead = 1;
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, alive), 38891u);
    GmCoreActionFacts item{};
    item.valid = 1;
    item.type = GM_CORE_TYPE_ITEM;
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, item), 38891u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_NONE_ENTRY, item), 38889u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_ATTACK, item), 38887u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_CALL_OUT, item), 38888u);
    EXPECT_EQ(GmCoreActionText(30, item), 0u);
}

}  // namespace
