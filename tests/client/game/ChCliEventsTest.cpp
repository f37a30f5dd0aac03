// The character client's vendor events and the observer's featured list: the
// records they carry, the lists behind their addresses, and the bounds on
// counts from the server.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Agent/Agent.h"
#include "client/game/ChCliApi.h"
#include "client/game/ChCliObserver.h"
#include "client/game/CharCli.h"

namespace {

// Calls the vendor and observer functions and checks what they broadcast. pEvent receives each
// event with the address of a record in w0 and copies the record's words into g_events, using
// pWords to know how many there are. Lists are not copied: a record holds only their count and
// address, and the tests follow these with pList after the calls have returned. The arrays passed
// in must therefore stay alive and unchanged until the checks are done.
struct Event {
    uint32_t code;
    std::vector<uintptr_t> record;
};
std::vector<Event> g_events;

// Record words per event: pointer-sized in the vendor and observer records,
// four u32 words in the open record.
uint32_t pWords(uint32_t code) {
    // These counts must match the records exactly: one too many makes pEvent read past the record,
    // one too few hides a field from the tests. The open event is handled in pEvent and never gets
    // here.
    switch (code) {
        case CH_EVENT_VENDOR_FAILED:
        case CH_EVENT_VENDOR_QUOTE:
        case CH_EVENT_OBSERVER_FEATURED:
            return 2;
        case CH_EVENT_VENDOR_HEROES:
        case CH_EVENT_VENDOR_ITEMS:
        case CH_EVENT_VENDOR_CHANGED:
            return 3;
        case CH_EVENT_VENDOR_PRICES:
            return 4;
        case CH_EVENT_VENDOR_SKILLS:
            return 5;
        default:
            return 1;
    }
}

void pEvent(uint32_t code, uintptr_t w0, uintptr_t) {
    Event e{code, {}};
    // This record is made of u32 fields, so reading it as pointer-sized words would join two
    // fields into one on a 64-bit build. Each field is widened by itself instead.
    if (code == CH_EVENT_VENDOR_OPEN) {
        const VnOpenRecord* r = reinterpret_cast<const VnOpenRecord*>(w0);
        e.record = {r->kind, r->agentId, r->word, r->open};
    } else {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(w0);
        e.record.assign(r, r + pWords(code));
    }
    g_events.push_back(e);
}

// The count is in 32-bit words, not entries, so a caller with wider rows multiplies first.
std::vector<uint32_t> pList(uintptr_t address, uintptr_t count) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(address);
    return std::vector<uint32_t>(p, p + count);
}

class ChCliEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // The agent world outlives a single test, so it is emptied here as well as in TearDown;
        // agents left by another test would change what the observer reports.
        AgWorldShutdown();
        CharCliInit();
        GameSetBroadcast(pEvent);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        AgWorldShutdown();
    }
};

TEST_F(ChCliEventsTest, VendorEventsCarryTheirRecords) {
    const VnOpenRecord open = {3, 77, 9, 1};
    const uint32_t items[] = {0x101, 0x102, 0x103};
    const uint32_t prices[] = {50, 60, 70};
    const uint32_t skillsA[] = {11, 12};
    const uint32_t skillsB[] = {13};
    std::vector<uint32_t> heroes(2 * CH_VENDOR_HERO_WORDS);
    // Every word is different, so a shifted or shortened list cannot compare equal.
    for (size_t i = 0; i < heroes.size(); ++i) heroes[i] = uint32_t(1000 + i);

    ChCliVendorOpen(&open);
    ChCliVendorItems(3, 3, items);
    ChCliVendorPrices(4, 3, items, prices);
    ChCliVendorHeroes(5, 2, heroes.data());
    ChCliVendorSkills(6, 2, skillsA, 1, skillsB);
    ChCliVendorQuote(0x102, 65);
    ChCliVendorFailed(4, 17);
    ChCliVendorChanged(3, 0x101, 0x201);
    ChCliVendorDone(4);

    // Event code and record length, in the order of the calls above, which is not the order of the
    // codes. The codes are written as numbers so that a changed constant fails here.
    const std::vector<std::pair<uint32_t, size_t>> order = {
        {0x100000b2, 4}, {0x100000b5, 3}, {0x100000b6, 4}, {0x100000b4, 3}, {0x100000b7, 5},
        {0x100000ba, 2}, {0x100000b3, 2}, {0x100000b9, 3}, {0x100000b8, 1}};
    ASSERT_EQ(g_events.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(g_events[i].code, order[i].first) << i;
        EXPECT_EQ(g_events[i].record.size(), order[i].second) << i;
    }
    EXPECT_EQ(g_events[0].record, (std::vector<uintptr_t>{3, 77, 9, 1}));
    // Word 0 is the first argument, word 1 the count and word 2 the list's address.
    const auto& it = g_events[1].record;
    EXPECT_EQ(it[0], 3u);
    EXPECT_EQ(pList(it[2], it[1]), (std::vector<uint32_t>{0x101, 0x102, 0x103}));
    const auto& pr = g_events[2].record;
    EXPECT_EQ(pr[0], 4u);
    EXPECT_EQ(pList(pr[2], pr[1]), (std::vector<uint32_t>{0x101, 0x102, 0x103}));
    // Items and prices share the one count in word 1.
    EXPECT_EQ(pList(pr[3], pr[1]), (std::vector<uint32_t>{50, 60, 70}));
    const auto& he = g_events[3].record;
    EXPECT_EQ(he[1], 2u);
    // Word 1 counts heroes, each CH_VENDOR_HERO_WORDS long, so two heroes make twice that many
    // words.
    EXPECT_EQ(pList(he[2], 2 * CH_VENDOR_HERO_WORDS), heroes);
    const auto& sk = g_events[4].record;
    // Two pairs of count and address follow word 0: words 1 and 2 for the first list, 3 and 4 for
    // the second.
    EXPECT_EQ(pList(sk[2], sk[1]), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(pList(sk[4], sk[3]), (std::vector<uint32_t>{13}));
    EXPECT_EQ(g_events[5].record, (std::vector<uintptr_t>{0x102, 65}));
    EXPECT_EQ(g_events[6].record, (std::vector<uintptr_t>{4, 17}));
    EXPECT_EQ(g_events[7].record, (std::vector<uintptr_t>{3, 0x101, 0x201}));
    EXPECT_EQ(g_events[8].record, (std::vector<uintptr_t>{4}));
}

TEST_F(ChCliEventsTest, VendorCountsBeyondTheirBoundsAreIgnored) {
    // This buffer also serves the call at the list bound below, where pList reads
    // CH_VENDOR_LIST_MAX words from it, so it must be at least that long if the constants change.
    std::vector<uint32_t> many((CH_VENDOR_HEROES_MAX + 1) * CH_VENDOR_HERO_WORDS, 1);
    ChCliVendorItems(1, CH_VENDOR_LIST_MAX + 1, many.data());
    ChCliVendorPrices(1, CH_VENDOR_LIST_MAX + 1, many.data(), many.data());
    ChCliVendorHeroes(1, CH_VENDOR_HEROES_MAX + 1, many.data());
    // One list over its bound drops the whole event, even though the other holds a single skill.
    ChCliVendorSkills(1, 1, many.data(), CH_VENDOR_LIST_MAX + 1, many.data());
    ChCliVendorSkills(1, 0xFFFFFFFF, many.data(), 0, nullptr);
    EXPECT_TRUE(g_events.empty());
    // At the bound the list goes out whole; an empty list has no address.
    ChCliVendorItems(2, CH_VENDOR_LIST_MAX, many.data());
    ChCliVendorItems(2, 0, nullptr);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].record[1], CH_VENDOR_LIST_MAX);
    EXPECT_EQ(pList(g_events[0].record[2], CH_VENDOR_LIST_MAX),
              std::vector<uint32_t>(CH_VENDOR_LIST_MAX, 1));
    EXPECT_EQ(g_events[1].record[1], 0u);
    EXPECT_EQ(g_events[1].record[2], 0u);
}

TEST_F(ChCliEventsTest, ObserverPublishesTheFeaturedAgentsStillInTheWorld) {
    for (uint32_t id : {10u, 11u, 12u}) {
        AgAgentInfo info = {};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    }
    // An update with no featured agents still posts an event, with a count of 0.
    ChCliObserverUpdate();  // nothing featured yet
    // Agent 99 was never added and 11 is removed before the update, which leaves 12 and 10.
    const uint32_t featured[] = {12, 99, 10, 11};
    ChCliObserverSetFeatured(4, featured);
    AgWorldRemoveAgent(11);  // no longer reported
    ChCliObserverUpdate();
    std::vector<uint32_t> tooMany(CH_OBSERVER_FEATURED_MAX + 1, 10);
    // The refused list must not clear the earlier one: the third event below repeats 12 and 10.
    ChCliObserverSetFeatured(uint32_t(tooMany.size()), tooMany.data());  // ignored
    ChCliObserverUpdate();

    // One event per update; setting the list and adding or removing agents post none.
    ASSERT_EQ(g_events.size(), 3u);
    for (const Event& e : g_events) EXPECT_EQ(e.code, 0x1000010bu);
    EXPECT_EQ(g_events[0].record[0], 0u);
    EXPECT_EQ(g_events[1].record[0], 2u);
    // The order is that of the featured list, not of the ids or of the agents' arrival in the
    // world.
    EXPECT_EQ(pList(g_events[1].record[1], 2), (std::vector<uint32_t>{12, 10}));
    EXPECT_EQ(g_events[2].record[0], 2u);
    EXPECT_EQ(pList(g_events[2].record[1], 2), (std::vector<uint32_t>{12, 10}));
}

}  // namespace
