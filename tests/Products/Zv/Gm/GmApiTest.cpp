// The game view's small services: reading times, item kind captions, the
// choice preference lists, the chat colours, and the start-menu entries'
// rules (their action search, offers and uses by place, icon anchors).

#include <gtest/gtest.h>

#include <cmath>

#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "ConstTableFixture.h"
#include "Products/Zv/Av/AvCharData.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

TEST(GmApi, ReadingTimeGrowsBySeventyFiveMillisecondsPerCharacter) {
    EXPECT_FLOAT_EQ(GmApiGetTextDuration(u""), 1.0f);
    // 1.0 + 0.075 * 20 = 2.5
    EXPECT_FLOAT_EQ(GmApiGetTextDuration(u"twenty characters!!!"), 2.5f);
    EXPECT_FLOAT_EQ(GmApiGetTextDuration(u"abcd"), 1.3f);
}

TEST(GmApi, ItemKindCaptions) {
    constexpr uint32_t b16 = 1u << 16, b20 = 1u << 20, b26 = 1u << 26;
    struct Case {
        uint32_t kind, flags, text;
    };
    const Case cases[] = {
        {27, 0, 100267},
        {27, b20, 8640},
        {27, b16, 8628},
        {27, b16 | b20, 8628},
        {5, b26, 39906},
        {99, b26, 39906},
        {37, b16, 100267},
        {0, 0, 8629},
        {19, b16, 53717},
        {16, b20, 8629},
        {2, 0, 100267},
        {2, b20, 8636},
        // 12, 22 and 24 have their text exactly when bit 20 is set.
        {12, b16, 100267},
        {12, b20, 39659},
        {22, b16 | b20, 39660},
        {24, 0, 100267},
        {36, b20, 39540},
        {32, b16, 21694},
        {1, b16 | b20, 100267},
        {35, b20, 39539},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmApiItemKindTextId(c.kind, c.flags), c.text) << c.kind << " " << c.flags;
}

TEST(GmApi, ChoiceValueLists) {
    const uint32_t* pairs = reinterpret_cast<const uint32_t*>(1);
    uint32_t count = 9;
    GmApiGetChoiceValues(3, &pairs, &count);
    EXPECT_EQ(pairs, nullptr);
    EXPECT_EQ(count, 0u);
    GmApiGetChoiceValues(17, &pairs, &count);
    ASSERT_EQ(count, 8u);
    const uint32_t list17[] = {0, 0, 1, 1, 2, 2, 3, 7, 4, 3, 5, 4, 6, 5, 7, 6};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(pairs[i], list17[i]) << i;
    GmApiGetChoiceValues(0, &pairs, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pairs[0], 1u);
    EXPECT_EQ(pairs[3], 1u);
    GmApiGetChoiceValues(18, &pairs, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(pairs[0], 2u);
}

TEST(GmChat, ChannelColours) {
    uint32_t message = 0, sender = 0;
    EXPECT_EQ(GmChatMessageColor(&message, 0), 0xFFE0E0E0u);
    EXPECT_EQ(GmChatSenderColor(&sender, 0), 0xFFFFC060u);
    EXPECT_EQ(message, 0xFFE0E0E0u);
    EXPECT_EQ(GmChatSenderColor(&sender, 12), 0xFFFFC0C4u);
    EXPECT_EQ(GmChatMessageColor(&message, 12), 0xFFFFC4C0u);
    EXPECT_EQ(GmChatSenderColor(&sender, 9), 0xFF00FF60u);
    EXPECT_EQ(GmChatMessageColor(&message, 8), 0xFF50FFDFu);
    EXPECT_EQ(GmChatSenderColor(&sender, 8), 0xFFCCCCCCu);
    // These channels draw the sender in the message colour.
    for (uint32_t channel : {2u, 5u, 6u, 10u, 13u}) {
        GmChatMessageColor(&message, channel);
        GmChatSenderColor(&sender, channel);
        EXPECT_EQ(sender, message) << channel;
    }
    for (uint32_t channel : {15u, 100u}) {
        EXPECT_EQ(GmChatMessageColor(&message, channel), 0xFFCCCCCCu);
        EXPECT_EQ(GmChatSenderColor(&sender, channel), 0xFFCCCCCCu);
    }
}

class GmStartMenuTest : public testing::Test {
protected:
    void SetUp() override { MsCliShutdown(); }
    void TearDown() override {
        MsCliShutdown();
        PyCliShutdown();
    }
    static void Instance(uint32_t type, uint32_t mapType, uint32_t mapFlags, uint32_t kind,
                         bool observing = false) {
        MsCliInstance i{};
        i.type = type;
        i.mapId = 100;
        i.baseMapId = 100;
        i.mapType = mapType;
        i.mapFlags = mapFlags;
        i.mapKind = kind;
        i.districtRegion = 0;
        MsCliSetInstance(&i);
        MsCliSetObserving(observing ? 1 : 0);
    }
};

TEST_F(GmStartMenuTest, FindByActionCountsThroughTheEntriesOfAnAction) {
    uint32_t counter = 0;
    EXPECT_EQ(GmStartMenuFindByAction(194, &counter), 10u);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(GmStartMenuFindByAction(194, &counter), 11u);
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(GmStartMenuFindByAction(194, &counter), 17u);
    EXPECT_EQ(counter, 2u);
    counter = 0;
    EXPECT_EQ(GmStartMenuFindByAction(139, &counter), 7u);
    EXPECT_EQ(GmStartMenuFindByAction(139, &counter), 17u);
    counter = 0;
    EXPECT_EQ(GmStartMenuFindByAction(173, &counter), 17u);
    EXPECT_EQ(counter, 0u);
}

TEST_F(GmStartMenuTest, OffersFollowThePlace) {
    // Observing offers entry 11 and not 10; playing the reverse.
    Instance(0, 1, 0, 0, true);
    EXPECT_FALSE(GmStartMenuIsEntryOffered(10));
    EXPECT_TRUE(GmStartMenuIsEntryOffered(11));
    Instance(0, 1, 0, 0, false);
    EXPECT_TRUE(GmStartMenuIsEntryOffered(10));
    EXPECT_FALSE(GmStartMenuIsEntryOffered(11));
    // In an instance of type 1 entry 13 and not 14; outside the reverse.
    Instance(1, 1, 0, 0);
    EXPECT_TRUE(GmStartMenuIsEntryOffered(13));
    EXPECT_FALSE(GmStartMenuIsEntryOffered(14));
    Instance(0, 1, 0, 0);
    EXPECT_FALSE(GmStartMenuIsEntryOffered(13));
    EXPECT_TRUE(GmStartMenuIsEntryOffered(14));
    // Entry 14 is enabled only in a party and without map flag 0x80000.
    EXPECT_FALSE(GmStartMenuIsEntryEnabled(14));
    PyCliSetOwnParty(12);
    EXPECT_TRUE(GmStartMenuIsEntryEnabled(14));
    Instance(0, 1, 0x80000, 0);
    EXPECT_FALSE(GmStartMenuIsEntryUsable(14));
    EXPECT_FALSE(GmStartMenuIsEntryEnabled(14));
}

TEST_F(GmStartMenuTest, UsesFollowTheMap) {
    // A map of kind 5 in an instance of type 1: the inventories and the
    // attributes are not usable; the deck builder is, under its other name.
    Instance(1, 1, 0, 5);
    for (uint32_t e : {0u, 1u, 7u}) EXPECT_FALSE(GmStartMenuIsEntryUsable(e)) << e;
    EXPECT_TRUE(GmStartMenuIsEntryUsable(2));
    EXPECT_EQ(GmStartMenuGetTitleId(2), 78943u);
    Instance(0, 1, 0, 0);
    EXPECT_EQ(GmStartMenuGetTitleId(2), 35893u);
    for (uint32_t e : {0u, 1u, 7u}) EXPECT_TRUE(GmStartMenuIsEntryUsable(e)) << e;
    // The map window is not usable on maps of type 4.
    Instance(0, 4, 0, 0);
    EXPECT_FALSE(GmStartMenuIsEntryUsable(9));
    Instance(0, 3, 0, 0);
    EXPECT_TRUE(GmStartMenuIsEntryUsable(9));
    // The score chart: in type 1 with map flag 0x40000, else only with a score entry.
    EXPECT_FALSE(GmStartMenuIsEntryUsable(16));
    Instance(1, 3, 0x40000, 0);
    EXPECT_TRUE(GmStartMenuIsEntryUsable(16));
}

TEST(GmStartMenuIcons, DropAnchorsToTheNearerEdgeUnlessTheCentreIsNearer) {
    // Parent 800 x 600, icon 40 x 40.
    // At x = 10: left 10, right |40 + 10 - 800| = 750, centre |20 + 10 - 400| = 370: left.
    EXPECT_EQ(GmStartMenuDropAnchors(10, 10, 40, 40, 800, 600), 0x2u | 0x4u);
    // At x = 750, y = 550: right 10 and top 10.
    EXPECT_EQ(GmStartMenuDropAnchors(750, 550, 40, 40, 800, 600), 0x8u | 0x10u);
    // Exactly in the middle (x = 380: centre 0, left 380, right 380): no anchor.
    EXPECT_EQ(GmStartMenuDropAnchors(380, 280, 40, 40, 800, 600), 0u);
    // Equal left and centre distances anchor left: W 400, x 90 gives left 90,
    // right |40 + 90 - 400| = 270, centre |20 + 90 - 200| = 90.
    EXPECT_EQ(GmStartMenuDropAnchors(90, 280, 40, 40, 400, 600) & 0xA, 0x2u);
}

}  // namespace

namespace {

// A map table of zero rows but for the maps set here: {map, type, flags, unlock}.
class GmApiMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        struct Row {
            uint32_t map, type, flags, unlock;
        };
        for (const Row& r : {Row{100, 2, 0, 0}, Row{101, 4, 0x100, 7}, Row{102, 5, 0x100, 1440},
                             Row{103, 4, 0x100, 9}, Row{104, 4, 0x100, 40}, Row{105, 4, 0, 9},
                             Row{106, 14, 0x100, 9}}) {
            maps.words[r.map * 31 + 3] = r.type;
            maps.words[r.map * 31 + 4] = r.flags;
            maps.words[r.map * 31 + 14] = r.unlock;
        }
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    void TearDown() override {
        CharCliMapShutdown();
        ConstTableReset();
    }
};

TEST_F(GmApiMapTest, LabelKindIsTheTypeUnlessAGatedMapIsStillLocked) {
    // Type other than 4 and 5, or no flag 0x100: the type as it stands.
    EXPECT_EQ(GmApiGetMapLabelKind(100), 2u);
    EXPECT_EQ(GmApiGetMapLabelKind(105), 4u);
    EXPECT_EQ(GmApiGetMapLabelKind(106), 14u);
    // Unlock word 1440 always shows the type.
    EXPECT_EQ(GmApiGetMapLabelKind(102), 5u);
    // Gated, no progress, unlock bit 7 clear: 10.
    EXPECT_EQ(GmApiGetMapLabelKind(101), 10u);
    const uint32_t unlock[1] = {1u << 7};
    CharCliMapSetBits(CHAR_BITS_UNLOCK, 1, unlock);
    EXPECT_EQ(GmApiGetMapLabelKind(101), 4u);
    // Unlock bit 40 lies beyond the one-word set: clear.
    EXPECT_EQ(GmApiGetMapLabelKind(104), 10u);
    // Progress on map 103 (bit 7 of word 3 of progress set 2) shows its type.
    EXPECT_EQ(GmApiGetMapLabelKind(103), 10u);
    const uint32_t progress[4] = {0, 0, 0, 1u << 7};
    CharCliMapSetBits(CHAR_BITS_PROGRESS2, 4, progress);
    EXPECT_EQ(GmApiGetMapLabelKind(103), 4u);
    // A map id out of range is refused.
    EXPECT_EQ(GmApiGetMapLabelKind(877), 10u);
}

TEST_F(GmApiMapTest, MapThirtyEightNeedsItsThreeBitsAcrossTheTwoProgressSets) {
    EXPECT_EQ(GmApiGetMapLabelKind(38), 10u);
    // Bits 20 and 22 of word 3 in one set, bit 21 in the other: 5.
    const uint32_t a[4] = {0, 0, 0, (1u << 20) | (1u << 22)};
    const uint32_t b[4] = {0, 0, 0, 1u << 21};
    CharCliMapSetBits(CHAR_BITS_PROGRESS1, 4, a);
    EXPECT_EQ(GmApiGetMapLabelKind(38), 10u);
    CharCliMapSetBits(CHAR_BITS_PROGRESS2, 4, b);
    EXPECT_EQ(GmApiGetMapLabelKind(38), 5u);
    // A set of three words holds none of them.
    CharCliMapSetBits(CHAR_BITS_PROGRESS2, 3, b);
    EXPECT_EQ(GmApiGetMapLabelKind(38), 10u);
}

class GmApiPartyTest : public ::testing::Test {
protected:
    void SetUp() override {
        MsCliShutdown();
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.playerId = kOwnPlayer;
        MsCliSetInstance(&i);
        CharCliSetControlled(kOwnAgent, kOwnPlayer);
        CharCliPlayerSet(kOwnPlayer, kOwnAgent, nullptr);
        PyCliSetOwnParty(12);
        PyCliPartyAddPlayer(12, kMate, 1);
        PartyClient::Henchman h{};
        h.agentId = kHenchman;
        PyCliPartyAddHenchman(12, &h);
        PartyClient::Hero hero{};
        hero.agentId = kHero;
        PyCliPartyAddHero(12, &hero);
    }
    void TearDown() override {
        PyCliShutdown();
        CharCliShutdown();
        AvCharDataShutdown();
        MsCliShutdown();
    }
    static void SetDead(bool dead) {
        AvCharDataGet(kOwnAgent)->flags = dead ? uint32_t(AV_CHAR_DEAD) : 0u;
    }
    static constexpr uint32_t kOwnPlayer = 7, kOwnAgent = 40, kMate = 8, kStranger = 9;
    static constexpr uint32_t kHenchman = 41, kHero = 42, kOther = 43;
};

TEST_F(GmApiPartyTest, OthersJoinTheSideOnlyOnceTheOwnCharacterIsDead) {
    EXPECT_EQ(GmIsPartyPlayer(0), 0u);
    EXPECT_EQ(GmIsPartyAgent(0), 0u);
    EXPECT_EQ(GmIsPartyPlayer(kOwnPlayer), 1u);
    EXPECT_EQ(GmIsPartyAgent(kOwnAgent), 1u);
    SetDead(false);
    EXPECT_EQ(GmIsPartyPlayer(kMate), 0u);
    EXPECT_EQ(GmIsPartyAgent(kHenchman), 0u);
    EXPECT_EQ(GmIsPartyAgent(kHero), 0u);
    SetDead(true);
    EXPECT_EQ(GmIsPartyPlayer(kMate), 1u);
    EXPECT_EQ(GmIsPartyPlayer(kStranger), 0u);
    EXPECT_EQ(GmIsPartyAgent(kHenchman), 1u);
    EXPECT_EQ(GmIsPartyAgent(kHero), 1u);
    EXPECT_EQ(GmIsPartyAgent(kOther), 0u);
}

TEST_F(GmApiPartyTest, ObservingCountsEveryoneAndNoOwnIdsCountNoOne) {
    MsCliSetObserving(1);
    EXPECT_EQ(GmIsPartyPlayer(kStranger), 1u);
    EXPECT_EQ(GmIsPartyAgent(kOther), 1u);
    EXPECT_EQ(GmIsPartyPlayer(0), 0u);
    MsCliSetObserving(0);
    // No player id of this client, no controlled character: nobody else.
    SetDead(true);
    MsCliShutdown();
    CharCliSetControlled(0, 0);
    EXPECT_EQ(GmIsPartyPlayer(kMate), 0u);
    EXPECT_EQ(GmIsPartyAgent(kHenchman), 0u);
}

}  // namespace
