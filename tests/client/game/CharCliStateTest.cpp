// The character client's effects, upkeeps, heroes, quests, objectives,
// notices, skill and purchase requests: request bytes with their guards, the
// events a change broadcasts and their order, bounded server input and the
// enumerations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/ConstTable.h"

namespace {

struct Event {
    uint32_t code;
    uintptr_t w0, w1;
    std::vector<uint32_t> record;  // the words the first word points at, where it is a record
};

std::vector<std::vector<uint32_t>> g_sent;
std::vector<Event> g_events;

// Requests as their words; blocks are left as they come (tests here check words).
void pCapture(const uintptr_t* w, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(uint32_t(w[i]));
    g_sent.push_back(out);
}

// Record sizes in words of the events whose first word is a record address.
uint32_t pRecordWords(uint32_t code) {
    switch (code) {
        case 0x10000056:
            return 3;  // effect id, level, f32 duration
        case 0x10000147:
        case 0x10000148:
        case 0x1000014A:
        case 0x1000014C:
        case 0x1000014D:
            return 7;  // id, four floats, map, flags
        case 0x10000038:
        case 0x1000003a:
        case 0x1000003b:
        case 0x1000003f:
            return 9;  // the active-hero record
        case 0x1000005a:
            return 3;  // agent, slot, flag
        case 0x1000005b:
        case 0x1000005c:
            return 4;  // agent, skill, copy, flag
        case 0x1000005d:
            return 5;  // agent, skill, copy, f32 remaining, f32 total
        default:
            return 0;
    }
}

void pEvent(uint32_t code, uintptr_t w0, uintptr_t w1) {
    Event e{code, w0, w1, {}};
    uint32_t n = pRecordWords(code);
    const uint32_t* r = reinterpret_cast<const uint32_t*>(w0);
    // Effect and upkeep starts carry the agent first, the record second.
    if (code == 0x10000055 || code == 0x10000062) {
        n = code == 0x10000055 ? 6 : 4;
        r = reinterpret_cast<const uint32_t*>(w1);
    }
    for (uint32_t i = 0; i < n; ++i) e.record.push_back(r[i]);
    g_events.push_back(e);
}

uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class CharCliStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        g_events.clear();
        CharCliInit();
        GameSetBroadcast(pEvent);
        CharMsgSetSender(pCapture);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        CharCliShutdown();
        ConstTableReset();
    }
};

TEST_F(CharCliStateTest, EffectsAndUpkeepsBroadcastInOrder) {
    CharCliEffectAdd(50, 100, 8, 7001, 60, 12.5f);
    CharCliEffectAdd(50, 101, 3, 7002, 50, 0.0f);
    CharCliEffectAdd(50, 3410, 1, 7003, 50, 1.0f);  // skill id out of range: ignored
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].code, 0x10000055u);
    EXPECT_EQ(g_events[0].w0, 50u);
    EXPECT_EQ(g_events[1].w0, 50u);

    // Enumeration in the order they came, with the fields as given.
    uint32_t cursor = 0;
    const CharCliEffect* e = CharCliEffectEnum(50, &cursor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(g_events[0].record[0], 100u);
    EXPECT_EQ(g_events[0].record[2], 7001u);
    EXPECT_EQ(g_events[1].record[2], 7002u);
    EXPECT_EQ(e->skillId, 100u);
    EXPECT_EQ(e->level, 8u);
    EXPECT_EQ(e->effectId, 7001u);
    EXPECT_EQ(e->casterId, 60u);
    EXPECT_EQ(e->duration, 12.5f);
    ASSERT_NE(CharCliEffectEnum(50, &cursor), nullptr);
    EXPECT_EQ(CharCliEffectEnum(50, &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(51, &cursor), nullptr);

    // The same effect id again renews it: {effect id, level, duration}.
    CharCliEffectAdd(50, 100, 9, 7001, 60, 20.0f);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[2].code, 0x10000056u);
    EXPECT_EQ(g_events[2].record, (std::vector<uint32_t>{7001, 9, pBits(20.0f)}));
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(50, &cursor)->level, 9u);

    CharCliEffectRemove(7002);
    CharCliEffectRemove(9999);  // unknown: nothing
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[3].code, 0x10000057u);
    EXPECT_EQ(g_events[3].w0, 7002u);

    // Upkeeps: id 0 is refused; a start carries the record, an end the id.
    const CharCliUpkeep none{200, 1, 0, 61}, up{200, 1, 0x31, 61};
    CharCliUpkeepAdd(50, &none);
    EXPECT_EQ(g_events.size(), 4u);
    CharCliUpkeepAdd(50, &up);
    ASSERT_EQ(g_events.size(), 5u);
    EXPECT_EQ(g_events[4].code, 0x10000062u);
    EXPECT_EQ(g_events[4].w0, 50u);
    cursor = 0;
    const CharCliUpkeep* u = CharCliUpkeepEnum(50, &cursor);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(g_events[4].record, (std::vector<uint32_t>{200, 1, 0x31, 61}));
    EXPECT_EQ(u->targetId, 61u);
    EXPECT_EQ(CharCliUpkeepEnum(50, &cursor), nullptr);

    // The agent leaves: its effect ends, then its upkeep.
    CharCliEffectClearAgent(50);
    ASSERT_EQ(g_events.size(), 7u);
    EXPECT_EQ(g_events[5].code, 0x10000057u);
    EXPECT_EQ(g_events[5].w0, 7001u);
    EXPECT_EQ(g_events[6].code, 0x10000063u);
    EXPECT_EQ(g_events[6].w1, 0x31u);
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(50, &cursor), nullptr);
    EXPECT_EQ(CharCliUpkeepEnum(50, &cursor), nullptr);
}

// Each guarded request with the state that must hold back and the state that
// lets it out.
TEST_F(CharCliStateTest, RequestGuards) {
    const uint32_t cape[7] = {1, 2, 3, 4, 5, 6, 7};
    const CharCliFlagPoint point{1.5f, -2.0f, 3};
    CharCliSkillbarCreate(60);
    const CharCliSkillSlot slot{0, 0, 0, 0x123, 1};
    CharCliSkillbarFill(60, 2, &slot);
    struct Case {
        const char* what;
        std::function<uint32_t()> send;
        std::function<void()> block, allow;
        std::vector<uint32_t> words;
    };
    auto busy = [] {
        CharCliSetControlled(50, 7);
        CharCliSetStateFlags(CHAR_STATE_BUSY);
    };
    auto free = [] {
        CharCliSetControlled(50, 7);
        CharCliSetStateFlags(0);
    };
    auto explorable = [] { CharCliSetInstanceType(1); };
    auto outpost = [] { CharCliSetInstanceType(0); };
    const Case cases[] = {
        {"faction donation",
         [] { return CharCliFactionDonate(0, 2, 5000); },
         busy,
         free,
         {60, 0, 2, 5000}},
        {"gadget answer", [] { return CharCliDialogAnswerGadget(9); }, busy, free, {0x5A, 9}},
        {"cape",
         [&] { return CharCliGuildCapeBuy(100, cape); },
         busy,
         free,
         {63, 100, 1, 2, 3, 4, 5, 6, 7}},
        {"hero to party", [] { return CharCliHeroAddToParty(5); }, explorable, outpost, {36, 5}},
        {"hero kicked", [] { return CharCliHeroKickFromParty(38); }, explorable, outpost, {37, 38}},
        {"hero skill",
         [] { return CharCliHeroUseSkill(60, 2, 61); },
         outpost,
         explorable,
         {0x21, 60, 0x123, 1, 61}},
        {"hero cancel",
         [] { return CharCliHeroCancelSkill(60, 2); },
         outpost,
         explorable,
         {0x22, 60, 0x123, 1}},
        {"flag hero",
         [&] { return CharCliFlagHero(60, &point); },
         outpost,
         explorable,
         {31, 60, 0x3FC00000, 0xC0000000, 3}},  // 1.5f, -2.0f
        {"flag all",
         [&] { return CharCliFlagAll(&point); },
         outpost,
         explorable,
         {32, 0x3FC00000, 0xC0000000, 3}},
    };
    for (const Case& c : cases) {
        // Without a controlled character, and with the blocking state.
        CharCliSetControlled(0, 0);
        CharCliSetStateFlags(0);
        CharCliSetInstanceType(0xFF);
        g_sent.clear();
        c.block();
        EXPECT_EQ(c.send(), 0u) << c.what;
        EXPECT_TRUE(g_sent.empty()) << c.what;
        c.allow();
        EXPECT_EQ(c.send(), 1u) << c.what;
        ASSERT_EQ(g_sent.size(), 1u) << c.what;
        EXPECT_EQ(g_sent[0], c.words) << c.what;
    }
    // A hero without a bar gets no orders.
    CharCliSetInstanceType(1);
    g_sent.clear();
    EXPECT_EQ(CharCliHeroUseSkill(61, 2, 62), 0u);
    EXPECT_EQ(CharCliHeroCancelSkill(61, 2), 0u);
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(CharCliStateTest, HeroPoolHenchmenAndMercenaries) {
    uint32_t words[CHAR_HERO_WORDS] = {};
    for (uint32_t id : {9u, 2u, 37u, 40u}) {
        words[0] = id;
        words[8] = id == 9 ? 1 : 0;
        CharCliHeroSetData(id, words);
    }
    // The pool in hero-id order, ids 1-37 only.
    uint32_t cursor = 0;
    std::vector<uint32_t> seen;
    while (const uint32_t* h = CharCliHeroEnumPool(&cursor)) seen.push_back(h[0]);
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 9, 37}));
    EXPECT_EQ(CharCliHeroIsFlagged(9), 1u);
    EXPECT_EQ(CharCliHeroIsFlagged(2), 0u);
    EXPECT_EQ(CharCliHeroIsFlagged(5), 0u);

    CharCliActiveHero a{};
    a.heroId = 2;
    a.agentId = 70;
    CharCliHeroSetActive(&a);
    a.heroId = 9;
    a.agentId = 71;
    CharCliHeroSetActive(&a);
    CharCliHeroSetActive(&a);  // the same hero again: still two
    EXPECT_EQ(CharCliHeroGetActiveCount(), 2u);
    CharCliHeroSetLimit(3);
    EXPECT_EQ(CharCliHeroGetLimit(), 3u);

    // Henchmen: events only on a change; the list in arrival order.
    CharCliHenchmanSetAvailable(80, 1);
    CharCliHenchmanSetAvailable(81, 1);
    CharCliHenchmanSetAvailable(80, 1);
    CharCliHenchmanSetAvailable(0, 1);  // agent 0: ignored
    CharCliHenchmanSetAvailable(80, 0);
    CharCliHenchmanSetAvailable(80, 0);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].code, 0x10000036u);
    EXPECT_EQ(g_events[1].w0, 81u);
    EXPECT_EQ(g_events[2].code, 0x10000037u);
    EXPECT_EQ(g_events[2].w0, 80u);
    cursor = 0;
    EXPECT_EQ(CharCliHenchmanEnumAvailable(&cursor), 81u);
    EXPECT_EQ(CharCliHenchmanEnumAvailable(&cursor), 0u);

    // A mercenary takes the controlled character's look; 0x25 only in an outpost.
    EXPECT_EQ(CharCliMercenarySet(9, 0), 0u);  // no controlled character
    EXPECT_TRUE(g_sent.empty());
    CharCliSetControlled(50, 7);
    CharCliPlayerGetRow(7)->words[3] = 0xA8688D2B;
    CharCliSetInstanceType(1);
    EXPECT_EQ(CharCliMercenarySet(9, 13), 1u);
    CharCliSetInstanceType(0);
    CharCliMercenarySet(2, 0);
    EXPECT_EQ(CharCliMercenaryGetAppearance(9), 0xA8688D2Bu);
    CharCliMercenaryClear(9);
    EXPECT_EQ(CharCliMercenaryGetAppearance(9), 0u);
    EXPECT_EQ(CharCliHeroGetData(9), nullptr);
    const std::vector<std::vector<uint32_t>> expect = {
        {0x5C, 9, 14}, {0x25, 2}, {0x5C, 2, 1}, {0x25, 9}, {0x5C, 9, 0}};
    EXPECT_EQ(g_sent, expect);

    // With a reported composite, that is the look stored (not the row's word).
    CharCliComposite look{};
    look.appearance = 0x0BADF00D;
    CharCliAgentSetComposite(50, &look);
    CharCliMercenarySet(4, 0);
    EXPECT_EQ(CharCliMercenaryGetAppearance(4), 0x0BADF00Du);
}

TEST_F(CharCliStateTest, ANewControlledPlayerNamesTheWalker) {
    CharCliSetControlled(50, 7);
    CharCliSetControlled(51, 7);  // same player, another agent: no event
    CharCliSetControlled(0, 0);   // no player: no event
    CharCliSetControlled(60, 8);
    // The walker events alone (a new agent is told by its own event).
    std::vector<uint32_t> walkers;
    for (const auto& e : g_events)
        if (e.code == 0x10000021u) walkers.push_back(uint32_t(e.w0));
    EXPECT_EQ(walkers, (std::vector<uint32_t>{7, 8}));
}

TEST_F(CharCliStateTest, HeroReportsCarryTheRecord) {
    const uint32_t words[CHAR_HERO_WORDS] = {4};
    CharCliHeroPoolSet(4, words);
    CharCliHeroPoolSet(4, words);
    CharCliHeroPoolSet(38, words);  // beyond the hero ids: ignored
    CharCliHeroPoolSet(0, words);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].code, 0x10000039u);
    EXPECT_EQ(g_events[0].w0, 4u);
    EXPECT_EQ(g_events[1].code, 0x1000003cu);
    EXPECT_EQ(CharCliHeroGetData(38), nullptr);

    g_events.clear();
    const float inf = INFINITY;
    CharCliActiveHero h{4, 70, 5, 0, inf, inf, {0, 0, 0}};
    CharCliHeroOnActive(&h);
    CharCliHeroOnActive(&h);  // nothing changed: no event
    h.behaviour = 2;
    CharCliHeroOnActive(&h);
    h.words[2] = 61;  // word 8: the target
    CharCliHeroOnActive(&h);
    h.behaviour = 1;
    h.words[2] = 0;
    CharCliHeroOnActive(&h);
    CharCliHeroOnLeft(4);
    CharCliHeroOnLeft(4);  // no longer in play: nothing
    const std::vector<uint32_t> codes = {0x10000038, 0x1000003a, 0x1000003f,
                                         0x1000003a, 0x1000003f, 0x1000003b};
    ASSERT_EQ(g_events.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(g_events[i].code, codes[i]) << i;
        EXPECT_EQ(g_events[i].record[0], 4u) << i;   // hero id
        EXPECT_EQ(g_events[i].record[1], 70u) << i;  // its agent
    }
    EXPECT_EQ(g_events[1].record[3], 2u);
    EXPECT_EQ(g_events[2].record[8], 61u);
    EXPECT_EQ(g_events[5].record[3], 1u);
    EXPECT_EQ(CharCliHeroGetActiveCount(), 0u);
}

TEST_F(CharCliStateTest, SkillbarReportsUpdateTheBar) {
    CharCliSkillbarCreate(50);
    const CharCliSkillSlot first{0, 0, 0, 0x10, 0}, second{0, 0, 0, 0x10, 1};
    CharCliSkillbarFill(50, 1, &first);
    CharCliSkillbarFill(50, 4, &second);
    // Bad reports: agent 0, slot 8, an agent without a bar.
    CharCliSkillbarOnDisabled(0, 1, 1);
    CharCliSkillbarOnDisabled(50, 8, 1);
    CharCliSkillbarOnAdrenaline(99, 0, 1);
    CharCliSkillbarOnRecharge(99, 0x10, 0, 1.0f, 1.0f);
    EXPECT_TRUE(g_events.empty());

    CharCliSkillbarOnAdrenaline(50, 4, 300);
    EXPECT_EQ(CharCliSkillbarGetAdrenaline(50, 4), 300u);
    EXPECT_EQ(g_events.back().code, 0x10000059u);
    EXPECT_EQ(g_events.back().w0, 50u);

    g_events.clear();
    CharCliSkillbarOnDisabled(50, 1, 1);
    CharCliSkillbarOnDisabled(50, 4, 1);
    CharCliSkillbarOnDisabled(50, 1, 0);
    EXPECT_EQ(CharCliSkillbarIsSlotDisabled(50, 1), 0u);
    EXPECT_EQ(CharCliSkillbarIsSlotDisabled(50, 4), 1u);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[1].record, (std::vector<uint32_t>{50, 4, 1}));
    EXPECT_EQ(g_events[2].record, (std::vector<uint32_t>{50, 1, 0}));

    // Casting is found by skill and copy: copy 1 is slot 4.
    g_events.clear();
    CharCliSkillbarOnCasting(50, 0x10, 1, 1);
    EXPECT_EQ(CharCliSkillbarIsSlotCasting(50, 4), 1u);
    CharCliSkillbarOnCasting(50, 0x10, 0, 0);  // slot 1 was not casting
    EXPECT_EQ(CharCliSkillbarIsSlotCasting(50, 4), 1u);
    CharCliSkillbarOnCasting(50, 0x10, 1, 0);
    EXPECT_EQ(CharCliSkillbarIsSlotCasting(50, 4), 0u);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].code, 0x1000005cu);
    EXPECT_EQ(g_events[0].record, (std::vector<uint32_t>{50, 0x10, 1, 1}));

    CharCliSkillbarOnActive(50, 0x10, 0, 1);
    EXPECT_EQ(CharCliSkillbarIsSkillActive(50, 1), 1u);
    EXPECT_EQ(g_events.back().code, 0x1000005bu);

    // Recharge: 2.5 s left on slot 4 only.
    CharCliSkillbarOnRecharge(50, 0x10, 1, 2.5f, 10.0f);
    const uint32_t left = CharCliSkillbarGetRechargeMs(50, 4);
    EXPECT_GT(left, 1000u);
    EXPECT_LE(left, 2500u);
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(50, 1), 0u);
    EXPECT_EQ(g_events.back().record,
              (std::vector<uint32_t>{50, 0x10, 1, pBits(2.5f), pBits(10.0f)}));
    CharCliSkillbarOnRecharge(50, 0x10, 1, 0.0f, 10.0f);
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(50, 4), 0u);
}

const char16_t kGroup[] = u"Group";
const char16_t kName[] = u"Quest";

CharCliQuest pQuest(uint32_t id, uint32_t flags, float x, float y, uint32_t map) {
    CharCliQuest q{};
    q.id = id;
    q.flags = flags;
    q.group = kGroup;
    q.name = kName;
    q.marker[0] = x;
    q.marker[1] = y;
    q.markerMap = map;
    return q;
}

TEST_F(CharCliStateTest, QuestsActiveMarkerAndDetails) {
    const float inf = INFINITY;
    // No active quest: an unset marker and map 877.
    uint32_t id = 5, map = 0;
    float marker[4] = {1, 1, 1, 1};
    EXPECT_EQ(CharCliQuestGetActiveMarker(&id, marker, &map), 0u);
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(std::isinf(marker[0]) && std::isinf(marker[1]));
    EXPECT_EQ(map, 877u);

    const CharCliQuest withMarker = pQuest(40, CHAR_QUEST_MARKER, 10.0f, -4.0f, 120);
    const CharCliQuest without = pQuest(41, 0, inf, inf, 877);
    CharCliQuestSet(&withMarker);
    CharCliQuestSet(&without);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].code, 0x10000147u);
    EXPECT_EQ(g_events[0].record,
              (std::vector<uint32_t>{40, pBits(10.0f), pBits(-4.0f), 0, 0, 120, 2}));
    // Both enter the quest list, with the flags as the word.
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliQuestEnum(&cursor), 40u);
    EXPECT_EQ(CharCliQuestEnum(&cursor), 41u);
    CharCliQuestInfo info;
    ASSERT_EQ(CharCliQuestGetInfo(40, &info), 1u);
    EXPECT_EQ(info.word, 2u);
    EXPECT_EQ(std::u16string(CharCliQuestGet(40)->name), u"Quest");

    // Active with a marker: the event, then 23 {id, 0}; without: 23 {id, 1} only.
    g_events.clear();
    CharCliQuestSetActive(40);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, 0x1000014Au);
    EXPECT_EQ(g_events[0].record[0], 40u);
    EXPECT_EQ(CharCliQuestGetActiveMarker(&id, marker, &map), 1u);
    EXPECT_EQ(id, 40u);
    EXPECT_EQ(marker[0], 10.0f);
    EXPECT_EQ(marker[1], -4.0f);
    EXPECT_EQ(map, 120u);
    CharCliQuestSetActive(41);
    EXPECT_EQ(g_events.size(), 1u);
    CharCliQuestAbandon(41);
    CharCliQuestRequestDetails(40);
    CharCliQuestClearActive();
    EXPECT_EQ(CharCliQuestGetActive(), 0xFFFFFFFFu);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].code, 0x10000149u);
    const std::vector<std::vector<uint32_t>> expect = {
        {23, 40, 0}, {23, 41, 1}, {19, 41}, {20, 40}, {21}};
    EXPECT_EQ(g_sent, expect);

    // Details: none until they arrive, then flag bit 0 and the texts.
    CharCliQuestDetails d;
    EXPECT_EQ(CharCliQuestGetDetails(40, &d), 0u);
    EXPECT_EQ(d.description, nullptr);
    CharCliQuestSetDetails(40, u"Desc", u"Task", u"Here", 33);
    CharCliQuestSetDetails(99, u"Desc", u"Task", u"Here", 33);  // unknown quest: ignored
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[2].code, 0x10000148u);
    EXPECT_EQ(g_events[2].record[6], 3u);  // marker and details flags
    ASSERT_EQ(CharCliQuestGetDetails(40, &d), 1u);
    EXPECT_EQ(std::u16string(d.description), u"Desc");
    EXPECT_EQ(std::u16string(d.task), u"Task");
    EXPECT_EQ(std::u16string(d.location), u"Here");
    EXPECT_EQ(d.locationMap, 33u);
    EXPECT_EQ(std::u16string(CharCliQuestGet(40)->group), u"Group");

    EXPECT_DEATH(CharCliQuestSetActive(77), "no such quest");
    EXPECT_DEATH(CharCliQuestAbandon(77), "no such quest");
}

TEST_F(CharCliStateTest, ServerQuestChanges) {
    const float inf = INFINITY;
    const CharCliQuest a = pQuest(40, 0, inf, inf, 877), b = pQuest(41, 0, inf, inf, 877);
    CharCliQuestSet(&a);
    CharCliQuestSet(&b);
    g_events.clear();
    const float marker[4] = {3.0f, 4.0f, 0, 0};
    CharCliQuestSetMarker(41, marker, 200);
    CharCliQuestOnActive(41);
    CharCliQuestOnActive(55);  // unknown: ignored
    CharCliQuestSetMarker(55, marker, 200);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].code, 0x1000014Du);
    EXPECT_EQ(g_events[0].record,
              (std::vector<uint32_t>{41, pBits(3.0f), pBits(4.0f), 0, 0, 200, 2}));
    EXPECT_EQ(g_events[1].code, 0x1000014Cu);
    EXPECT_EQ(CharCliQuestGetActive(), 41u);
    // Making it active now carries the marker: 23 {id, 0}.
    CharCliQuestSetActive(41);
    EXPECT_EQ(g_sent.back(), (std::vector<uint32_t>{23, 41, 0}));

    // Removing the active quest leaves none active and takes it off the list.
    g_events.clear();
    CharCliQuestOnRemoved(41);
    CharCliQuestOnRemoved(41);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, 0x1000014Bu);
    EXPECT_EQ(g_events[0].w0, 41u);
    EXPECT_EQ(CharCliQuestGetActive(), 0xFFFFFFFFu);
    EXPECT_EQ(CharCliQuestGet(41), nullptr);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliQuestEnum(&cursor), 40u);
    EXPECT_EQ(CharCliQuestEnum(&cursor), 0xFFFFFFFFu);
    EXPECT_EQ(CharCliQuestGetActiveMarker(nullptr, nullptr, nullptr), 0u);
}

TEST_F(CharCliStateTest, TextsFromTheServerAreBounded) {
    // A text with no end within the limit is refused, whole record and event.
    std::u16string longText(CHAR_TEXT_MAX, u'a');  // 4096 words and no 0 among them
    std::vector<char16_t> unended(longText.begin(), longText.end());
    unended.push_back(u'b');
    unended.push_back(0);
    CharCliQuest q = pQuest(40, 0, 0, 0, 877);
    q.name = unended.data();
    CharCliQuestSet(&q);
    CharCliObjectiveSet(1, unended.data(), 0);
    CharCliNoticePost(unended.data(), 0);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(CharCliQuestGet(40), nullptr);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 0xFFFFFFFFu);
    // One word shorter, with its end: taken.
    std::u16string fits(CHAR_TEXT_MAX - 1, u'a');
    CharCliNoticePost(fits.c_str(), 0);
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(CharCliStateTest, ObjectivesAndNotices) {
    CharCliObjectiveSet(30, u"Third", CHAR_OBJECTIVE_BULLET);
    CharCliObjectiveSet(10, u"First", 0);
    CharCliObjectiveSet(30, u"Third", CHAR_OBJECTIVE_BULLET | CHAR_OBJECTIVE_DONE);
    CharCliObjectiveSet(10, u"First again", 0);
    const std::vector<uint32_t> codes = {0x10000153, 0x10000153, 0x10000154, 0x10000155};
    ASSERT_EQ(g_events.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(g_events[i].code, codes[i]) << i;
    EXPECT_EQ(g_events[2].w0, 30u);
    EXPECT_EQ(g_events[3].w0, 10u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 10u);
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 30u);
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 0xFFFFFFFFu);
    CharCliObjectiveInfo info;
    CharCliObjectiveGetInfo(10, &info);
    EXPECT_EQ(std::u16string(info.text), u"First again");
    CharCliObjectiveGetInfo(30, &info);
    EXPECT_EQ(info.flags, 3u);
    EXPECT_DEATH(CharCliObjectiveGetInfo(20, &info), "no such objective");
    CharCliObjectiveClear();
    EXPECT_EQ(g_events.back().code, 0x10000146u);
    cursor = 0;
    EXPECT_EQ(CharCliObjectiveEnum(&cursor), 0xFFFFFFFFu);

    g_events.clear();
    CharCliNoticePost(u"One", 4);
    CharCliNoticePost(u"Two", 5);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].code, 0x10000145u);
    CharCliNotice n;
    cursor = 0;
    ASSERT_EQ(CharCliNoticeEnum(&cursor, &n), 1u);
    EXPECT_EQ(std::u16string(n.text), u"One");
    ASSERT_EQ(CharCliNoticeEnum(&cursor, &n), 1u);
    EXPECT_EQ(n.flags, 5u);
    EXPECT_EQ(CharCliNoticeEnum(&cursor, &n), 0u);
    EXPECT_EQ(n.text, nullptr);
    EXPECT_EQ(n.flags, 0u);
    CharCliNoticeClear();
    EXPECT_EQ(g_events.back().code, 0x10000146u);
    cursor = 0;
    EXPECT_EQ(CharCliNoticeEnum(&cursor, &n), 0u);
}

// Skills 10 (attack, type 14, chapter 0), 11 (type 5, chapter 2), 12 (type
// 0), 13 (type 17), 14 (type 5, chapter 3). Template rows: 20-22 of chapter 1
// profession 4; 21 is not enumerated (byte 51 = 0); 23 has profession 5.
void pLoadSkills() {
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    auto set = [&](uint32_t id, uint32_t type, uint32_t chapter, uint32_t profession,
                   uint32_t templ) {
        skills.words[id * 40 + 3] = type;
        skills.words[id * 40 + 2] = chapter;       // byte 8
        skills.words[id * 40 + 10] = profession;   // byte 40
        skills.words[id * 40 + 12] = templ << 24;  // byte 51
    };
    set(10, 14, 0, 0, 0);
    set(11, 5, 2, 0, 0);
    set(12, 0, 0, 0, 0);
    set(13, 17, 0, 0, 0);
    set(14, 5, 3, 0, 0);
    set(20, 5, 1, 4, 1);
    set(21, 5, 1, 4, 0);
    set(22, 5, 1, 4, 1);
    set(23, 5, 1, 5, 1);
    set(3409, 5, 1, 4, 1);
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
}

TEST_F(CharCliStateTest, SkillEnumNextByChapterAndProfession) {
    pLoadSkills();
    uint32_t cursor = 0, skill = 0;
    std::vector<uint32_t> seen;
    while (CharCliSkillEnumNext(1, 4, &cursor, &skill)) {
        EXPECT_EQ(cursor, skill);
        seen.push_back(skill);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{20, 22, 3409}));
    EXPECT_EQ(cursor, 3410u);
    EXPECT_EQ(CharCliSkillEnumNext(1, 4, &cursor, &skill), 0u);
}

TEST_F(CharCliStateTest, SkillbarUseSlotRules) {
    pLoadSkills();
    CharCliSkillbarCreate(50);
    const uint32_t skills[8] = {10, 11, 12, 13, 14, 0, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        const CharCliSkillSlot s{0, 0, 0, skills[i], i};
        CharCliSkillbarFill(50, i, &s);
    }
    CharCliSkillSetMapContext(100, 1u << 2);  // chapter 2 open
    // Not in an explorable instance: nothing.
    EXPECT_EQ(CharCliSkillbarUseSlot(50, 0, 61, 1), 0u);
    CharCliSetInstanceType(1);
    for (uint32_t slot = 0; slot < 6; ++slot) CharCliSkillbarUseSlot(50, slot, 61, slot & 1);
    // Attack 0x2e, other 0x4d; types 0 and 17 never; chapter 3 closed; empty slot nothing.
    std::vector<std::vector<uint32_t>> expect = {{0x2e, 10, 0, 61, 0}, {0x4d, 11, 1, 61, 1}};
    EXPECT_EQ(g_sent, expect);
    // On a sealed-deck map and on maps 721-725 the chapter does not matter.
    for (uint32_t map : {796u, 723u}) {
        g_sent.clear();
        CharCliSkillSetMapContext(map, 0);
        EXPECT_EQ(CharCliSkillbarUseSlot(50, 4, 62, 0), 1u) << map;
        EXPECT_EQ(g_sent, (std::vector<std::vector<uint32_t>>{{0x4d, 14, 4, 62, 0}})) << map;
    }
    // A recharging slot waits.
    g_sent.clear();
    const CharCliSkillSlot recharging{0, 0, 0xFFFFFFFFu, 10, 0};
    CharCliSkillbarFill(50, 0, &recharging);
    EXPECT_EQ(CharCliSkillbarUseSlot(50, 0, 61, 0), 0u);
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(CharCliStateTest, SkillbarLoadFillsTheBar) {
    const uint32_t skills[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // No bar, then a bar outside an outpost: nothing.
    EXPECT_EQ(CharCliSkillbarLoad(50, 8, skills), 0u);
    CharCliSkillbarCreate(50);
    CharCliSetInstanceType(1);
    EXPECT_EQ(CharCliSkillbarLoad(50, 8, skills), 0u);
    EXPECT_TRUE(g_sent.empty());
    // The state flag that admits any bar lets it through.
    CharCliSetStateFlags(CHAR_STATE_ANY_BAR);
    EXPECT_EQ(CharCliSkillbarLoad(50, 8, skills), 1u);
    ASSERT_EQ(g_sent.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(g_sent[i], (std::vector<uint32_t>{0x62, 50, i, i + 1, 0})) << i;
        uint32_t skill = 0, word = 0;
        CharCliSkillbarGetSlotTiming(50, i, &skill, &word);
        EXPECT_EQ(skill, i + 1);
    }
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, 0x1000005eu);
    EXPECT_EQ(g_events[0].w0, 50u);
}

TEST_F(CharCliStateTest, AttribSetGivesBackBeforeBuying) {
    // Bought: attribute 3 at 2, 5 at 1; 2 free points. Target: 3 at 1, 7 at 2.
    CharCliAttributeSet(50, 3, 2, 2);
    CharCliAttributeSet(50, 5, 1, 1);
    CharCliAttributeSetPoints(50, 2, 0);
    // Attribute 51 and rank 13 do not exist: left out.
    const uint32_t ids[4] = {3, 51, 7, 9}, ranks[4] = {1, 1, 2, 13};
    CharCliAttribSet(50, 4, ids, ranks);
    // Refunds 2 (level 2) and 1 (level 1) give 5 points; levels 1 and 2 of 7 cost 1 + 2.
    ASSERT_EQ(g_sent.size(), 4u);
    EXPECT_EQ(g_sent[0][0], 14u);
    EXPECT_EQ(g_sent[0][3], 3u);
    EXPECT_EQ(g_sent[1][0], 14u);
    EXPECT_EQ(g_sent[1][3], 5u);
    EXPECT_EQ(g_sent[2][0], 16u);
    EXPECT_EQ(g_sent[2][3], 7u);
    EXPECT_EQ(g_sent[3][0], 16u);
    EXPECT_EQ(CharCliAttributePointsFree(50), 2u);
    // The rows with a bought rank, in attribute order.
    uint32_t cursor = 0;
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    while (const CharCliAttribute* a = CharCliAttribNext(50, &cursor))
        rows.emplace_back(a->id, a->bought);
    EXPECT_EQ(rows, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {7, 2}}));
    EXPECT_DEATH(CharCliAttribNext(51, &cursor), "agent without attributes");
}

TEST_F(CharCliStateTest, TransactWithAndWithoutQuantities) {
    const uint32_t given[2] = {0x105, 0x203}, received[1] = {0x301};
    const uint32_t own[2] = {5, 3}, fewer[2] = {5, 0x102};
    CharCliTransact(1, 10, 2, given, nullptr, 0, 1, received, nullptr);
    EXPECT_TRUE(g_sent.empty());  // no controlled character
    CharCliSetControlled(50, 7);
    // The item client holds 5 of the first item and 3 of the second.
    for (const uint32_t id : given) {
        ItCliItemInfo info{};
        info.id = id;
        info.quantity = id & 0xFF;
        ItCliItemSet(&info);
    }
    EXPECT_EQ(CharCliTransact(1, 10, 2, given, nullptr, 20, 1, received, nullptr), 1u);
    // A given list equal to the items' own quantities is dropped: 81 again.
    EXPECT_EQ(CharCliTransact(1, 10, 2, given, own, 20, 1, received, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(1, 10, 2, given, fewer, 20, 1, received, nullptr), 1u);
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(g_sent[0][0], 81u);
    EXPECT_EQ(g_sent[0].size(), 8u);
    EXPECT_EQ(g_sent[1][0], 81u);
    ASSERT_EQ(g_sent[2].size(), 12u);
    EXPECT_EQ(g_sent[2][0], 84u);
    EXPECT_EQ(g_sent[2][5], 2u);  // the given count again before its quantities
    CharCliSetStateFlags(CHAR_STATE_BUSY);
    EXPECT_EQ(CharCliTransact(1, 10, 2, given, nullptr, 20, 1, received, nullptr), 0u);
    EXPECT_DEATH(CharCliTransact(1, 0, 17, given, nullptr, 0, 0, nullptr, nullptr),
                 "more than 16 items");
    ItCliShutdown();
}

TEST_F(CharCliStateTest, ScoresFactionMaximaAndMarkers) {
    const uint32_t set[3] = {1, 2, 3}, unset[3] = {4, 5, 0};
    CharCliScoreSet(4, set);
    CharCliScoreSet(2, unset);
    CharCliScoreSet(7, set);
    CharCliScoreSet(0, set);  // index 0: ignored
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliScoreEnum(&cursor), 4u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 7u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 0u);

    // Maxima of counters 1, 3, 11 and 5.
    const uint32_t counters[4] = {1, 3, 11, 5};
    for (uint32_t i = 0; i < 4; ++i) CharCliFactionSetMax(counters[i], 1000 * (i + 1));
    CharCliFactionSetMax(15, 9);  // out of range: ignored
    EXPECT_EQ(CharCliFactionMax1(), 1000u);
    EXPECT_EQ(CharCliFactionMax2(), 2000u);
    EXPECT_EQ(CharCliFactionMax3(), 3000u);
    EXPECT_EQ(CharCliFactionMax4(), 4000u);

    // Markers in id order, id 0 never.
    for (uint32_t id : {9u, 0u, 3u}) {
        const CharCliMarker m{id, float(id), 0, 1, 0};
        CharCliMarkerSet(&m);
    }
    CharCliMarker out;
    cursor = 0;
    std::vector<uint32_t> ids;
    while (CharCliMarkerEnum(&cursor, &out)) ids.push_back(out.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 9}));
    EXPECT_EQ(out.id, 0u);
}

}  // namespace

namespace {

// A listener of a new effect that adds another one (the list grows and moves)
// still reads the record it was given; an agent's effects stop at the cap
// with a log line, renewals of those held still pass.
std::vector<uint32_t> g_seen;
void pAddingListener(uint32_t code, uintptr_t, uintptr_t w1) {
    if (code != 0x10000055) return;
    const auto* e = reinterpret_cast<const CharCliEffect*>(w1);
    const uint32_t id = e->effectId;
    if (id < 7000 + CHAR_CLI_EFFECTS_MAX + 10) CharCliEffectAdd(50, 100, 1, id + 1, 60, 1.0f);
    g_seen.push_back(e->effectId == id ? id : 0);
}

TEST_F(CharCliStateTest, EffectListenersMayAddEffectsAndAnAgentsEffectsAreCapped) {
    g_seen.clear();
    GameSetBroadcast(pAddingListener);
    CharCliEffectAdd(50, 100, 1, 7000, 60, 1.0f);
    ASSERT_EQ(g_seen.size(), CHAR_CLI_EFFECTS_MAX);
    for (uint32_t i = 0; i < g_seen.size(); ++i)
        EXPECT_EQ(g_seen[i], 7000 + CHAR_CLI_EFFECTS_MAX - 1 - i) << i;
    uint32_t cursor = 0, held = 0;
    while (CharCliEffectEnum(50, &cursor)) ++held;
    EXPECT_EQ(held, CHAR_CLI_EFFECTS_MAX);
    GameSetBroadcast(pEvent);
    CharCliEffectAdd(50, 100, 4, 7000, 60, 2.0f);  // held: renewed
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, 0x10000056u);
    CharCliEffectAdd(51, 100, 1, 9000, 60, 1.0f);  // another agent has room
    EXPECT_EQ(g_events.size(), 2u);
}

}  // namespace
