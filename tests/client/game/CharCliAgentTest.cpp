// What the character client keeps per agent and player: character records by
// key, composite appearance and equipment decoded from a hand-made record,
// per-agent words and their events, display names as encoded texts, and the
// account name record.
#include <gtest/gtest.h>

#include <vector>

#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliNames.h"

namespace {

struct CharCliAgentEvent {
    uint32_t code;
    uintptr_t address;
    std::vector<uint32_t> record;  // the first words at the address in word 0
};

std::vector<CharCliAgentEvent> g_charCliAgentEvents;

// Words of each event's record: {agent, mask}, {agent}; the account events
// carry the account record itself.
uint32_t pRecordWords(uint32_t code) {
    return code == 0x1000004d ? 2 : code == 0x10000046 || code == 0x10000047 ? 1 : 0;
}

void pCharCliAgentEvent(uint32_t code, uintptr_t w0, uintptr_t) {
    CharCliAgentEvent e{code, w0, {}};
    const uint32_t* r = reinterpret_cast<const uint32_t*>(w0);
    for (uint32_t i = 0; i < pRecordWords(code); ++i) e.record.push_back(r[i]);
    g_charCliAgentEvents.push_back(e);
}

class CharCliAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_charCliAgentEvents.clear();
        CharCliInit();
        GameSetBroadcast(pCharCliAgentEvent);
    }
    void TearDown() override {
        CharCliShutdown();
        GameSetBroadcast(nullptr);
    }
};

TEST_F(CharCliAgentTest, RecordsByCharacterKey) {
    uint32_t row[CHAR_NPC_ROW_WORDS] = {};
    row[CHAR_RECORD_MODEL_FILE] = 0x1111;
    row[CHAR_RECORD_FLAGS] = 0x4100;
    row[CHAR_RECORD_LEVEL] = 17;
    CharCliNpcRowSet(6, row);
    CharCliNpcRowSet(CHAR_NPC_ROWS_MAX, row);  // out of range: ignored
    CharCliPlayerGetRow(0x0ffffff0)->words[CHAR_RECORD_APPEARANCE] = 0xA8688D2B;

    const uint32_t* npc = CharCliCharacterGetRecord(0x20000006);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc[CHAR_RECORD_MODEL_FILE], 0x1111u);
    EXPECT_EQ(npc[CHAR_RECORD_LEVEL], 17u);
    EXPECT_EQ(CharCliCharacterGetRecord(0x20000007), nullptr);
    EXPECT_EQ(CharCliCharacterGetRecord(0x20000000 + CHAR_NPC_ROWS_MAX), nullptr);
    const uint32_t* player = CharCliCharacterGetRecord(0x3ffffff0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player[CHAR_RECORD_APPEARANCE], 0xA8688D2Bu);
    EXPECT_DEATH(CharCliCharacterGetRecord(0x10000006), "not a character key");

    CharCliAgentSetKey(40, 0x20000006);
    CharCliAgentSetKey(41, 0x3ffffff0);
    CharCliAgentSetKey(42, 0x40000001);  // not a key: ignored
    EXPECT_EQ(CharCliGetAgentModelRecord(40), npc);
    EXPECT_EQ(CharCliGetAgentModelRecord(41), player);
    EXPECT_EQ(CharCliGetAgentModelRecord(42), nullptr);
    EXPECT_EQ(CharCliAgentGetNpcRow(40)[CHAR_RECORD_FLAGS], 0x4100u);
    EXPECT_DEATH(CharCliAgentGetNpcRow(41), "no non-player row");

    // The appearance word of another player's character comes from its row.
    CharCliPlayerSet(0x0ffffff0, 41, u"Far");
    EXPECT_EQ(CharCliAgentGetAppearance(41), 0xA8688D2Bu);
    EXPECT_EQ(CharCliAgentGetAppearance(40), 0u);
}

TEST_F(CharCliAgentTest, CompositeAndEquipmentFromAHandMadeRecord) {
    // Slot 0 holds item 0x1234 with dye 0x2a; slot 2 item 0x0777 undyed;
    // slot 4 is empty but carries stale colour and slot words.
    CharCliComposite c = {};
    c.appearance = 0x12345678;
    c.itemWords[0] = 0x002a1234;
    c.colorWords[0] = 0xff102030;
    c.equipSlots[0] = 3;
    c.itemWords[2] = 0x00000777;
    c.colorWords[2] = 0x80808080;
    c.equipSlots[2] = 5;
    c.colorWords[4] = 0xdeadbeef;
    c.equipSlots[4] = 8;
    c.geometryCount = 5;
    c.geometry[0] = {100, 0};
    c.geometry[1] = {0, 1};  // no file
    c.geometry[2] = {300, 3};
    c.geometry[3] = {400, 4};
    c.geometry[4] = {500, 31};
    CharCliAgentSetComposite(40, &c);

    const struct {
        uint32_t slot, item, equipSlot, colour;
    } slots[] = {{0, 0x002a1234, 3, 0xff102030},
                 {1, 0, 0, 0},
                 {2, 0x00000777, 5, 0x80808080},
                 {3, 0, 0, 0},
                 {4, 0, 0, 0}};
    for (const auto& s : slots) {
        EXPECT_EQ(CharCliAgentGetEquipItem(40, s.slot), s.item) << s.slot;
        EXPECT_EQ(CharCliAgentGetComponent(40, s.slot) & 0xffff, s.item & 0xffff) << s.slot;
        EXPECT_EQ(CharCliAgentGetComponent(40, s.slot) >> 16, s.item >> 16) << s.slot;
        EXPECT_EQ(CharCliAgentGetEquipSlot(40, s.slot), s.equipSlot) << s.slot;
        EXPECT_EQ(CharCliAgentGetComponentColor(40, s.slot), s.colour) << s.slot;
        EXPECT_EQ(CharCliAgentGetEquipItem(41, s.slot), 0u) << s.slot;
    }
    ASSERT_NE(CharCliGetAgentComposite(40), nullptr);
    EXPECT_EQ(CharCliAgentGetComposite(40)->appearance, 0x12345678u);
    EXPECT_EQ(CharCliAgentGetComposite(41), nullptr);
    EXPECT_DEATH(CharCliAgentGetEquipItem(40, 5), "appearance slot out of range");

    // Geometry: the model record's hidden parts (parts 3 and 31) are skipped.
    auto ids = [](uint32_t agent) {
        std::vector<uint32_t> out;
        uint32_t cursor = 0, id = 0;
        while (CharCliCharacterEnumCompositeData(agent, &cursor, &id)) out.push_back(id);
        EXPECT_EQ(id, 0u);
        return out;
    };
    EXPECT_EQ(ids(40), (std::vector<uint32_t>{100, 300, 400, 500}));  // no record yet
    uint32_t row[CHAR_NPC_ROW_WORDS] = {};
    row[CHAR_RECORD_HIDDEN_PARTS] = (1u << 3) | (1u << 31);
    CharCliNpcRowSet(2, row);
    CharCliAgentSetKey(40, 0x20000002);
    EXPECT_EQ(ids(40), (std::vector<uint32_t>{100, 400}));
    EXPECT_TRUE(ids(41).empty());

    // A record claiming more parts than it holds is ignored; null forgets.
    CharCliComposite bad = c;
    bad.geometryCount = CHAR_COMPOSITE_GEOMETRY_MAX + 1;
    CharCliAgentSetComposite(40, &bad);
    EXPECT_EQ(CharCliAgentGetComposite(40)->geometryCount, 5u);
    CharCliAgentSetComposite(40, nullptr);
    EXPECT_EQ(CharCliAgentGetComposite(40), nullptr);
}

TEST_F(CharCliAgentTest, PerAgentWordsAndTheirEvents) {
    // Defaults of an unknown agent.
    EXPECT_EQ(CharCliAgentGetMorale(40), 100u);
    EXPECT_EQ(CharCliGetAgentTint(40), 0x64000000u);  // byte 3: scale 100 %
    EXPECT_EQ(CharCliAgentGetCounter(40), 0u);

    CharCliAgentSetMorale(40, 100);  // unchanged: no event
    CharCliAgentSetMorale(40, 85);
    CharCliAgentSetCounter(40, 3);
    CharCliAgentSetCounter(40, 3);  // unchanged
    CharCliAgentSetSecondaryBits(40, 0x0204);
    CharCliAgentSetSecondaryBits(40, 0x0800);  // profession 11 does not exist
    CharCliAgentSetCounter(40, 0);             // the pair goes
    CharCliAgentSetMorale(40, 110);
    const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> expect = {
        {0x10000047, {40}}, {0x10000046, {40}}, {0x1000004d, {40, 0x0204}},
        {0x10000046, {40}}, {0x10000047, {40}},
    };
    ASSERT_EQ(g_charCliAgentEvents.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(g_charCliAgentEvents[i].code, expect[i].first) << i;
        for (size_t w = 0; w < expect[i].second.size(); ++w)
            EXPECT_EQ(g_charCliAgentEvents[i].record[w], expect[i].second[w]) << i;
    }
    EXPECT_EQ(CharCliAgentGetMorale(40), 110u);
    EXPECT_EQ(CharCliAgentGetCounter(40), 0u);
    EXPECT_EQ(CharCliAgentGetSecondaryBits(40), 0x0204u);
    EXPECT_EQ(CharCliGetUnlockedProfessions(40), 0x0204u);

    CharCliAgentSetAllegiance(40, 0x103);  // not a byte: ignored
    CharCliAgentSetAllegiance(41, 3);
    EXPECT_EQ(CharCliAgentGetAllegiance(40), 0u);
    EXPECT_EQ(CharCliAgentGetAllegiance(41), 3u);
    CharCliAgentSetWeaponItem(40, 1, 0x99);
    CharCliAgentSetWeaponItem(40, 2, 0x98);  // no third hand: ignored
    EXPECT_EQ(CharCliAgentGetWeaponItem(40, 0), 0u);
    EXPECT_EQ(CharCliAgentGetWeaponItem(40, 1), 0x99u);
    EXPECT_DEATH(CharCliAgentGetWeaponItem(40, 2), "weapon slot out of range");
    CharCliAgentSetLevel(40, 20);
    EXPECT_EQ(CharCliGetLevel(40), 20u);

    // The controlled characters are looked up in sorted order.
    const uint32_t minions[] = {900, 30, 7000, 31};
    CharCliMinionsSet(4, minions);
    std::vector<uint32_t> tooMany(CHAR_MINIONS_MAX + 1, 5);
    CharCliMinionsSet(uint32_t(tooMany.size()), tooMany.data());  // ignored
    for (uint32_t id : {30u, 31u, 900u, 7000u}) EXPECT_EQ(CharCliIsOwnMinion(id), 1u) << id;
    for (uint32_t id : {0u, 5u, 32u, 899u, 7001u}) EXPECT_EQ(CharCliIsOwnMinion(id), 0u) << id;
}

TEST_F(CharCliAgentTest, DisplayNamesAreLiteralEncodedTexts) {
    CharCliPlayerSet(12, 40, u"Ann [x]\\y");
    CharCliPlayerSet(0x0fffffff, 41, u"Bo\u0007b");  // a control character
    CharCliPlayerSet(13, 42, nullptr);
    // Literal segment: 3, the characters with '[', ']' and '\' escaped, 1, 0.
    const std::u16string ann = {3,    u'A',  u'n', u'n',  u' ',  u'\\', u'[',
                                u'x', u'\\', u']', u'\\', u'\\', u'y',  1};
    const char16_t* a = CharCliPlayerGetName(12);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::u16string(a), ann);  // ends at the single 0
    const std::u16string bob = {3, u'B', u'o', u'b', 1};
    const char16_t* b = CharCliPlayerGetName(0x0fffffff);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b), bob);
    EXPECT_EQ(std::u16string(a), ann);  // one player's text survives another's
    EXPECT_EQ(CharCliPlayerGetName(13), nullptr);
    EXPECT_EQ(CharCliPlayerGetName(14), nullptr);

    EXPECT_EQ(CharCliPlayerFindNameString(u"ann [X]\\Y"), 12u);
    EXPECT_EQ(CharCliPlayerFindNameString(u"Bo\u0007b"), 0x0fffffffu);
    EXPECT_EQ(CharCliPlayerFindNameString(u"Ann"), 0u);
    EXPECT_EQ(CharCliPlayerFindNameString(u""), 0u);

    const uint32_t rank[CHAR_RANK_ROW_WORDS] = {5, 1};
    CharCliPlayerSetRankRow(12, rank);
    CharCliPlayerSetRankRow(0x10000000, rank);  // beyond the id range: ignored
    ASSERT_NE(CharCliPlayerGetRankRow(12), nullptr);
    EXPECT_EQ(CharCliPlayerGetRankRow(12)[1], 1u);
    EXPECT_EQ(CharCliPlayerGetRankRow(0x10000000), nullptr);
    EXPECT_EQ(CharCliPlayerGetRankRow(13), nullptr);
}

TEST_F(CharCliAgentTest, AccountRecordEvents) {
    const uint32_t values[6] = {1, 2, 3, 4, 5, 6};
    const uint32_t later[6] = {60, 50, 40, 30, 20, 10};
    CharCliNameRecordSetValues(values);  // before the account: ignored
    CharCliNameRecordSetName(u"Early");
    EXPECT_EQ(CharCliGetNameRecord(), nullptr);
    EXPECT_TRUE(g_charCliAgentEvents.empty());

    CharCliNameRecordSetAccount(u"Account One", values);
    const CharCliNameRecord* r = CharCliGetNameRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string(r->name), u"Account One");
    EXPECT_EQ(r->values[5], 6u);
    CharCliNameRecordSetValues(later);
    CharCliNameRecordSetName(u"Renamed");
    CharCliNameRecordSetName(std::u16string(CHAR_ACCOUNT_NAME_MAX, u'z').c_str());  // too long
    CharCliNameRecordSetAccount(u"Again", values);
    EXPECT_EQ(CharCliGetNameRecord(), r);  // made once
    const uint32_t codes[] = {0x1000002A, 0x1000002C, 0x1000002B, 0x1000002A};
    ASSERT_EQ(g_charCliAgentEvents.size(), std::size(codes));
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(g_charCliAgentEvents[i].code, codes[i]) << i;
        EXPECT_EQ(g_charCliAgentEvents[i].address, reinterpret_cast<uintptr_t>(r)) << i;
    }
    EXPECT_EQ(std::u16string(r->name), u"Again");
    // The record's first word points to the name.
    EXPECT_EQ(*reinterpret_cast<const char16_t* const*>(r), r->name);
    EXPECT_EQ(r->values[0], 1u);
}

}  // namespace
