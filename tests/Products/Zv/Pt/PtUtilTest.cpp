// The party queries: the search categories by display position and their
// texts, the packed id pair, the party events and the party sizes.
#include <gtest/gtest.h>

#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/PyCli.h"

namespace {

TEST(PtUtilRules, SearchCategoriesByPositionAndTheirTexts) {
    struct Case {
        uint32_t position, category;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 3}, {5, 5}, {6, 5}, {0xffffffff, 5}};
    for (const Case& c : cases) EXPECT_EQ(PtSearchCategoryAt(c.position), c.category) << c.position;
    const uint32_t texts[] = {57782, 57784, 57785, 57786, 57833, 100267, 100267};
    for (uint32_t category = 0; category < 7; ++category)
        EXPECT_EQ(PtSearchCategoryGetText(category), texts[category]) << category;
}

TEST(PtUtilRules, PackedIdsKeepOwnerHighAndAgentLow) {
    // 3 << 16 | 0x1234 = 0x31234; 65534 is the largest value allowed.
    EXPECT_EQ(PtPackIds(3, 0x1234), 0x31234u);
    EXPECT_EQ(PtPackIds(65534, 0), 0xfffe0000u);
    uint32_t a = 0, b = 0;
    PtUnpackIds(0xfffe0007u, &a, &b);
    EXPECT_EQ(a, 65534u);
    EXPECT_EQ(b, 7u);
}

TEST(PtUtilRules, TheEightPartyEventsAndNoOthers) {
    const uint32_t party[] = {0x10000118, 0x10000119, 0x1000011a, 0x1000011b,
                              0x1000011c, 0x10000120, 0x10000125, 0x1000012f};
    for (uint32_t e : party) EXPECT_EQ(PtIsPartyEvent(e), 1u) << std::hex << e;
    const uint32_t others[] = {0x10000117, 0x1000011d, 0x1000011f, 0x10000121,
                               0x10000124, 0x10000126, 0x1000012e, 0x10000130};
    for (uint32_t e : others) EXPECT_EQ(PtIsPartyEvent(e), 0u) << std::hex << e;
}

TEST(PtUtilRules, PartySizeCountsPlayersHeroesHenchmenAndExtraMembers) {
    PyCliSetOwnParty(40);
    PyCliPartyAddPlayer(40, 5, 1);
    PyCliPartyAddPlayer(40, 6, 1);
    const PartyClient::Hero hero{300, 5, 2, {}};
    PyCliPartyAddHero(40, &hero);
    const PartyClient::Henchman henchman{400, u"Aide", {}};
    PyCliPartyAddHenchman(40, &henchman);
    PyCliPartySetExtraCount(40, 2);
    // 2 players + 1 hero + 2 extra = 5; with the henchman 6. Id 0 is the own party.
    EXPECT_EQ(PtPartyGetSizeNoHenchmen(0), 5u);
    EXPECT_EQ(PtPartyGetSize(0), 6u);
    EXPECT_EQ(PtPartyGetSize(40), 6u);
    EXPECT_EQ(PtPartyGetSize(41), 0u) << "an unknown party has no members";
    PyCliShutdown();
}

}  // namespace
