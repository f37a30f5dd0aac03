// The hero commander registry over a party of the party client: slots handed
// out lowest first, positions among the player's own heroes, removal and sync.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kCmdPlayer = 5, kCmdOther = 6, kCmdParty = 30;
// Event id and first message word, in order of arrival. SetUp empties it, and a test clears it
// again where earlier steps may have added events.
std::vector<std::pair<uint32_t, uint32_t>> g_commanderEvents;

// Notes the two commander events and still hands each message to the default procedure, so the
// watcher otherwise behaves as a plain frame.
uint32_t pCommanderWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_EVENT_COMMANDER_OPEN || msg->msgId == GM_EVENT_COMMANDER_POSITION)
        g_commanderEvents.emplace_back(msg->msgId, uint32_t(w));
    return FrDefProc(msg, w, l);
}

// Fixture that builds what the registry reads: preferences, the game context, the character
// client, an instance with the player's id, and the player's party. The watcher frame comes last
// and collects the events.
class GmHeroCommanderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        g_commanderEvents.clear();
        PrHooks ph{};
        // The timers do nothing and the clock stands at 0, so the preferences run without a real
        // timer. The hooks are in place before PrLoad and are taken away only after PrUnload.
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrLoad();
        GmContextCreate();
        CharCliInit();
        MsCliInstance i{};
        i.type = 1;
        // Heroes whose owner equals this id count as the player's own; those of kCmdOther do not.
        i.playerId = kCmdPlayer;
        MsCliSetInstance(&i);
        PyCliSetOwnParty(kCmdParty);
        const FrameId watcher = FrCreate(m_parent, 0, 9, pCommanderWatcher, 0, nullptr);
        FrSubscribe(watcher, GM_EVENT_COMMANDER_OPEN);
        FrSubscribe(watcher, GM_EVENT_COMMANDER_POSITION);
    }
    void TearDown() override {
        PyCliShutdown();
        MsCliShutdown();
        CharCliShutdown();
        GmContextDestroy();
        PrUnload();
        PrSetHooks(nullptr);
        ControlTest::TearDown();
    }
    // A hero of the party with its agent known to the character client.
    static void Hero(uint32_t heroId, uint32_t owner) {
        // Agent ids are the hero id plus 100, so a test can tell which of the two a call or an
        // event carries: hero 3 is agent 103.
        const PartyClient::Hero h{100 + heroId, owner, heroId, {}};
        PyCliPartyAddHero(kCmdParty, &h);
        uint32_t words[CHAR_HERO_WORDS] = {heroId, 100 + heroId};
        CharCliHeroSetData(heroId, words);
    }
    // Returns 99 for an unregistered hero, which lies outside the seven slots 0 to 6.
    static uint32_t Slot(uint32_t heroId) {
        const GmCommanderRecord* r = GmHeroCommanderFind(heroId);
        return r ? r->slot : 99;
    }
    // Returns -99 for an unregistered hero, to keep it apart from the -1 that
    // GmHeroCommanderGetPartyPosition gives for another player's hero.
    static int32_t Position(uint32_t heroId) {
        const GmCommanderRecord* r = GmHeroCommanderFind(heroId);
        return r ? r->partyPosition : -99;
    }
};

TEST_F(GmHeroCommanderTest, SlotsGoLowestFirstAndARemovalMovesOnlyLaterHeroes) {
    for (uint32_t hero : {12u, 3u, 7u}) {
        Hero(hero, kCmdPlayer);
        ASSERT_NE(GmHeroCommanderAdd(hero), nullptr);
    }
    EXPECT_EQ(Slot(12), 0u);
    EXPECT_EQ(Slot(3), 1u);
    EXPECT_EQ(Slot(7), 2u);
    EXPECT_EQ(Position(7), 2);
    // The party drops hero 3 (position 1): hero 7 moves up, hero 12 stays.
    PyCliPartyRemoveHero(kCmdParty, 103);
    // The party has already lost the hero here, so the positions are counted over heroes 12 and 7
    // only.
    GmHeroCommanderRemove(3);
    EXPECT_EQ(GmHeroCommanderFindBySlot(1), nullptr);
    EXPECT_EQ(Position(7), 1);
    EXPECT_EQ(Position(12), 0);
    // One event, carrying agent 107 of hero 7, whose position went from 2 to 1. Hero 12 kept
    // position 0 and causes none.
    EXPECT_EQ(g_commanderEvents,
              (std::vector<std::pair<uint32_t, uint32_t>>{{GM_EVENT_COMMANDER_POSITION, 107}}));
    Hero(20, kCmdPlayer);
    GmHeroCommanderAdd(20);
    // The freed slot 1 is used before slot 3. Slots and positions part ways here: hero 7 is still
    // in slot 2 but at position 1.
    EXPECT_EQ(Slot(20), 1u);
    GmHeroCommanderRemove(99);  // unknown: nothing
    EXPECT_EQ(g_commanderEvents.size(), 1u);
}

TEST_F(GmHeroCommanderTest, OtherPlayersHeroesNeitherRegisterNorCount) {
    Hero(4, kCmdOther);
    Hero(5, kCmdPlayer);
    EXPECT_EQ(GmHeroCommanderGetPartyPosition(4), -1);
    // Hero 5 is second in the party but first among the player's heroes, so it gets position 0.
    EXPECT_EQ(GmHeroCommanderGetPartyPosition(5), 0);
    EXPECT_EQ(GmHeroCommanderAdd(4), nullptr);
    EXPECT_NE(GmHeroCommanderAdd(5), nullptr);
    EXPECT_EQ(Slot(5), 0u);
}

TEST_F(GmHeroCommanderTest, AnEighthHeroIsRefused) {
    for (uint32_t hero = 1; hero <= 8; ++hero) Hero(hero, kCmdPlayer);
    for (uint32_t hero = 1; hero <= 7; ++hero) ASSERT_NE(GmHeroCommanderAdd(hero), nullptr);
    EXPECT_EQ(GmHeroCommanderAdd(8), nullptr);
    EXPECT_EQ(GmHeroCommanderFind(8), nullptr);
    // A sync with eight heroes keeps the seven and leaves the eighth out.
    GmHeroCommanderSync();
    EXPECT_EQ(GmHeroCommanderFind(8), nullptr);
    // The seven were added in order, hero n in slot n - 1, and the sync has not moved them.
    EXPECT_EQ(Slot(7), 6u);
}

TEST_F(GmHeroCommanderTest, EnumWalksTheOccupiedSlots) {
    for (uint32_t hero : {1u, 2u, 3u}) {
        Hero(hero, kCmdPlayer);
        GmHeroCommanderAdd(hero);
    }
    GmHeroCommanderRemove(2);
    uint32_t cursor = 0;
    const GmCommanderRecord* r = GmHeroCommanderEnum(&cursor);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->heroId, 1u);
    // The cursor holds the slot to look at next. After slot 0 it is 1; the emptied slot 1 is then
    // skipped, slot 2 is returned and the cursor becomes 3.
    EXPECT_EQ(cursor, 1u);
    r = GmHeroCommanderEnum(&cursor);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->heroId, 3u);
    EXPECT_EQ(cursor, 3u);
    EXPECT_EQ(GmHeroCommanderEnum(&cursor), nullptr);
    // The last slot is 6, and a slot number past it finds nothing.
    EXPECT_EQ(GmHeroCommanderFindBySlot(7), nullptr);
}

TEST_F(GmHeroCommanderTest, ASyncDropsLostHeroesSilentlyAndAnnouncesOpenWindows) {
    for (uint32_t hero : {1u, 2u, 3u}) Hero(hero, kCmdPlayer);
    GmHeroCommanderSync();
    EXPECT_EQ(Slot(3), 2u);
    // Marks the window of slot 2, hero 3's slot, as open; heroes 1 and 2 have no open window, so
    // they must not be announced.
    PrSetWindowOpen(GmHeroCommanderPrefSlot(2), 1);
    PyCliPartyRemoveHero(kCmdParty, 102);
    g_commanderEvents.clear();
    GmHeroCommanderSync();
    EXPECT_EQ(GmHeroCommanderFind(2), nullptr);
    EXPECT_EQ(Position(3), 1);
    // Hero 3 moved from position 2 to 1, yet a sync sends no position event, unlike a removal. The
    // open event carries the hero id 3, not the agent id 103.
    EXPECT_EQ(g_commanderEvents,
              (std::vector<std::pair<uint32_t, uint32_t>>{{GM_EVENT_COMMANDER_OPEN, 3}}));
}

TEST(GmHeroCommanderSlotsTest, PreferencesAndChatMargins) {
    // The preferences lie in two runs: slots 0 to 2 map to 50 + slot and slots 3 to 6 to 90 +
    // slot, so slot 3 gives 93.
    const uint32_t prefs[] = {50, 51, 52, 93, 94, 95, 96};
    for (uint32_t s = 0; s < GM_COMMANDER_SLOTS; ++s)
        EXPECT_EQ(GmHeroCommanderPrefSlot(s), prefs[s]);
    const struct {
        uint32_t language;
        float margin;
    } margins[] = {{0, 2.0f}, {1, 6.0f}, {6, 6.0f}, {7, 6.0f}, {8, 6.0f}, {2, 2.0f}, {9, 2.0f}};
    for (const auto& m : margins) EXPECT_FLOAT_EQ(GmChatLineMargin(m.language), m.margin);
}

}  // namespace
