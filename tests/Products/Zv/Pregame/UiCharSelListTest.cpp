// The character selection list: name order, empty slots by entitlement, the
// stored custom order and its rewrite, the type order and the order kept
// after a deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Ui/UiChSummary.h"

namespace {

class UiCharSelListTest : public ::testing::Test {
protected:
    void SetUp() override { GcAccountShutdown(); }
    void TearDown() override { GcAccountShutdown(); }
    void Characters(const std::vector<std::u16string>& names) {
        for (const auto& n : names) GcAccountCharacter(n.c_str());
    }
    void Slots(uint16_t bought) {
        const GcEntitlement e = {UI_CHSEL_SLOT_ENTITLEMENT, bought};
        GcAccountSetAccess(1, 1, &e, 1);
    }
    static std::vector<std::u16string> Names(const Array<CharListEntry>& list) {
        std::vector<std::u16string> out;
        for (const CharListEntry& e : list) out.push_back(e.info.name);
        return out;
    }
};

TEST_F(UiCharSelListTest, CustomOrderFromTheStoredString) {
    struct Case {
        std::vector<std::u16string> account;  // in the account's order
        std::u16string stored;
        uint16_t bought;
        std::vector<std::u16string> shown;
        std::u16string rewritten;  // empty: not rewritten
    };
    const Case cases[] = {
        // A takes position 2, B position 0, C the free position 1.
        {{u"A", u"B", u"C"}, {3, 1}, 1, {u"B", u"C", u"A"}, u""},
        // In another account order, with a fourth slot: the empty slot takes 3.
        {{u"C", u"B", u"A"}, {3, 1}, 2, {u"B", u"C", u"A", u""}, u""},
        // No string: name order, nothing to write.
        {{u"B", u"A"}, u"", 0, {u"A", u"B"}, u""},
        // A repeated position: B and C get the free ones (0, 2).
        {{u"A", u"B", u"C"}, {2, 2}, 1, {u"B", u"A", u"C"}, {2, 1, 3}},
        // A position beyond the list; units of 128 and more count as beyond.
        {{u"A", u"B"}, {9, 1}, 1, {u"B", u"A", u""}, {2, 1}},
        {{u"A", u"B"}, {200}, 0, {u"A", u"B"}, {1, 2}},
    };
    for (const Case& c : cases) {
        GcAccountShutdown();
        Characters(c.account);
        Slots(c.bought);
        Array<CharListEntry> list;
        EXPECT_EQ(UiCharSelListBuild(&list, UiCharSelSlotCount()), c.account.size());
        char16_t again[64] = {u'x', 0};
        const uint32_t write =
            UiCharSelListSort(&list, UI_CHSEL_SORT_CUSTOM, c.stored.c_str(), again, 64);
        EXPECT_EQ(Names(list), c.shown) << std::string(c.stored.begin(), c.stored.end());
        EXPECT_EQ(write, c.rewritten.empty() ? 0u : 1u);
        if (write) {
            EXPECT_EQ(std::u16string(again), c.rewritten);
        } else {
            EXPECT_EQ(again[0], u'x');  // left alone
        }
    }
}

TEST_F(UiCharSelListTest, SlotsFollowTheEntitlementAndDeletedCharactersStayOut) {
    Characters({u"Wanderer", u"Lantern Keeper", u"Gone"});
    GcAccountFindCharacter(u"Gone", "test")->deleteTimer = GC_CHAR_DELETE_TIMER;
    struct Case {
        uint16_t bought;
        uint32_t entries;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{4, 6}}) {
        Slots(c.bought);
        EXPECT_EQ(UiCharSelSlotCount(), c.bought + 2u);
        Array<CharListEntry> list;
        EXPECT_EQ(UiCharSelListBuild(&list, UiCharSelSlotCount()), 2u);
        ASSERT_EQ(list.Count(), c.entries);
        EXPECT_EQ(std::u16string(list[0].info.name), u"Lantern Keeper");
        EXPECT_EQ(std::u16string(list[1].info.name), u"Wanderer");
        for (uint32_t i = 2; i < list.Count(); ++i) EXPECT_EQ(list[i].info.name[0], 0) << i;
    }
}

TEST_F(UiCharSelListTest, TypeOrderPutsPvpCharactersFirst) {
    // Summaries written by the summary codec; Bob's is empty and does not read.
    auto give = [](const char16_t* name, uint32_t pvp) {
        UiChSummary s;
        UiChSummaryInit(&s);
        s.pvpOnly = pvp;
        Array<uint8_t> bytes;
        UiChSummaryEncode(&s, &bytes);
        UiChSummaryShutdown(&s);
        GcCharInfo* c = GcAccountCharacter(name);
        ASSERT_LE(bytes.Count(), GC_CHAR_DATA_BYTES);
        c->dataSize = bytes.Count();
        for (uint32_t i = 0; i < bytes.Count(); ++i) c->data[i] = bytes[i];
    };
    give(u"Amy", 0);
    GcAccountCharacter(u"Bob");
    give(u"Zed", 1);
    give(u"Cy", 0);
    Slots(3);
    Array<CharListEntry> list;
    UiCharSelListBuild(&list, UiCharSelSlotCount());
    char16_t again[8] = {};
    EXPECT_EQ(UiCharSelListSort(&list, UI_CHSEL_SORT_NAME, nullptr, again, 8), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Amy", u"Bob", u"Cy", u"Zed", u""}));
    EXPECT_EQ(UiCharSelListSort(&list, UI_CHSEL_SORT_TYPE, nullptr, again, 8), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Zed", u"Amy", u"Cy", u"Bob", u""}));
}

TEST_F(UiCharSelListTest, DeletedCharacterLeavesItsSlotEmpty) {
    // Name order A, B, C with four slots and no string: positions 0, 1, 2, 3.
    // B is deleted: A keeps 0, C keeps 2, so the string is 1, 3.
    Characters({u"A", u"B", u"C"});
    Slots(2);
    GcAccountFindCharacter(u"B", "test")->deleteTimer = GC_CHAR_DELETE_TIMER;
    char16_t order[16] = {};
    UiCharSelSlotOrderForget(u"B", u"", UiCharSelSlotCount(), order, 16);
    EXPECT_EQ(std::u16string(order), (std::u16string{1, 3}));

    Array<CharListEntry> list;
    EXPECT_EQ(UiCharSelListBuild(&list, UiCharSelSlotCount()), 2u);
    char16_t again[16] = {};
    EXPECT_EQ(UiCharSelListSort(&list, UI_CHSEL_SORT_CUSTOM, order, again, 16), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"A", u"", u"C", u""}));

    // A custom order C, A, B (string 2, 3, 1); deleting A keeps C first.
    GcAccountShutdown();
    Characters({u"A", u"B", u"C"});
    GcAccountFindCharacter(u"A", "test")->deleteTimer = GC_CHAR_DELETE_TIMER;
    UiCharSelSlotOrderForget(u"A", std::u16string{2, 3, 1}.c_str(), 3, order, 16);
    EXPECT_EQ(std::u16string(order), (std::u16string{3, 1}));
}

}  // namespace
