// Observable matches: categories and their names, entry icons, and the
// automatic pick over pool and history.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"
#include "ConstTableFixture.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ObMatch.h"
#include "client/game/ConstTable.h"

namespace {

// Checks how observable matches are sorted into categories, named, given icons and drawn by the
// automatic pick. The first three tests run tables of cases through the Match builder; the pick
// tests hand in expanded and collapsed id lists, draw with ObAutoPickNext and inspect the pool and
// history through ObAutoPickGet. The pick state is shared between tests, so it is reset both
// before and after each one, and the constant table is dropped in TearDown.
class ObMatchTest : public testing::Test {
protected:
    void SetUp() override {
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        ObAutoPickReset();
    }
    void TearDown() override {
        ObAutoPickReset();
        ConstTableReset();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    static ObserveMatch Match(uint32_t id, uint32_t type, uint32_t event, uint32_t map = 1) {
        ObserveMatch m{};
        m.id = id;
        m.type = type;
        m.event = event;
        m.mapId = map;
        return m;
    }
    // A null text becomes a visible word, because building a string from a null pointer is
    // undefined.
    static std::u16string Words(EncodedText t) { return t ? std::u16string(t) : u"(null)"; }
    static std::vector<uint32_t> Pool() {
        Array<uint32_t> pool;
        ObAutoPickGet(&pool, nullptr, nullptr);
        return std::vector<uint32_t>(pool.begin(), pool.end());
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ObMatchTest, CategoriesFollowTypeAndEvent) {
    struct Case {
        uint32_t type, event, category;
    };
    // Only type 0 looks at the event here: 1 and 24 give category 0, no event gives 10, and 25, 30
    // and 101 give 12. Type 8 stays in 2 despite its event 3, and types 10 and 55 both land in 13.
    const Case cases[] = {{0, 1, 0},   {0, 24, 0}, {9, 0, 1},   {8, 3, 2},   {2, 0, 3},
                          {3, 0, 4},   {4, 0, 5},  {7, 0, 6},   {1, 0, 7},   {5, 0, 8},
                          {6, 0, 9},   {0, 0, 10}, {0, 25, 12}, {0, 30, 12}, {0, 101, 12},
                          {10, 0, 13}, {55, 3, 13}};
    for (const Case& c : cases) {
        const ObserveMatch m = Match(1, c.type, c.event);
        EXPECT_EQ(ObMatchGetCategory(&m), c.category) << "type " << c.type << " event " << c.event;
    }
    // Categories 0-8 keep their collapsed state in preferences 27-35.
    EXPECT_EQ(ObCategoryGetPref(0), 27u);
    EXPECT_EQ(ObCategoryGetPref(3), 30u);
    EXPECT_EQ(ObCategoryGetPref(8), 35u);
    // Categories 9 and 13 have no stored collapsed state, which 0 reports.
    EXPECT_EQ(ObCategoryGetPref(9), 0u);
    EXPECT_EQ(ObCategoryGetPref(13), 0u);
}

TEST_F(ObMatchTest, CategoryNamesComeFromTheTypeAndEventTexts) {
    struct Case {
        uint32_t type, event;
        std::u16string name;
    };
    // Names do not map one to one onto categories: events 0 and 30 share text 2670 with the event
    // number filled in, though their categories are 10 and 12, while event 101 is also in category
    // 12 but has its own text.
    const Case cases[] = {
        {0, 5, Words(TextEncodeId(2663))},   // special events share text 2663
        {2, 0, Words(TextEncodeId(2665))},   // type 2
        {9, 0, Words(TextEncodeId(69104))},  // type 9
        {0, 101, Words(TextEncodeId(2698))},
        {0, 0, Words(TextEncodeFmt(2670, TEXT_PARAM_NUM1, 0u, TEXT_PARAM_END))},
        {0, 30, Words(TextEncodeFmt(2670, TEXT_PARAM_NUM1, 30u, TEXT_PARAM_END))},
        // Types past the table get a name of their own rather than none.
        {12, 0, Words(TextEncodeId(OB_TEXT_UNKNOWN_TYPE))},
    };
    for (const Case& c : cases) {
        const ObserveMatch m = Match(1, c.type, c.event);
        EXPECT_EQ(Words(ObMatchGetCategoryName(&m)), c.name)
            << "type " << c.type << " event " << c.event;
    }
}

TEST_F(ObMatchTest, EntryIconsByEventThenByMap) {
    TableChunk maps = ZeroTable("MAPS", 31, 877);
    // A row is 31 words, so map 10 starts at word 310 and its type sits at word 313. The rows must
    // be filled before MakeTableFile, which receives a copy of the table.
    auto row = [&](uint32_t map) { return &maps.words[size_t(map) * 31]; };
    row(10)[3] = 3;   // map type 3
    row(11)[3] = 16;  // map type 16
    row(12)[28] = 7;  // a large party map
    row(13)[28] = 4;  // a small one
    row(75)[28] = 1;  // map 75 has its own icon before word 28
    const std::vector<uint8_t> file = MakeTableFile({maps});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    struct Case {
        uint32_t event, map, icon;
    };
    // Map 14 has an all-zero row, so its icons for events 1 to 4 and 12 to 14 come from the event
    // alone, and with event 0 it shows the fallback, 31. The other event-0 cases are decided by
    // the map: type 16 gives 30, and word 28 gives 2 for 7 and 1 for 4.
    const Case cases[] = {{1, 14, 22},  {2, 14, 23},  {3, 14, 24}, {4, 14, 4},  {12, 14, 12},
                          {13, 14, 29}, {14, 14, 28}, {15, 10, 0}, {0, 11, 30}, {0, 75, 3},
                          {0, 12, 2},   {0, 13, 1},   {0, 14, 31}};
    for (const Case& c : cases) {
        const ObserveMatch m = Match(1, 0, c.event, c.map);
        EXPECT_EQ(ObGameEntryGetIcon(&m), c.icon) << "event " << c.event << " map " << c.map;
    }
}

TEST_F(ObMatchTest, AutomaticPickTakesEachOnceThenNeverRepeatsInARow) {
    // The seed makes a run repeatable; the checks themselves accept any order of picks.
    RandomSeed(7);
    const uint32_t ids[] = {5, 9, 14};
    ObAutoPickSetCollapsed(nullptr, 0);
    ObAutoPickSetExpanded(ids, 3);
    std::set<uint32_t> first;
    for (int i = 0; i < 3; ++i) first.insert(ObAutoPickNext());
    // Three draws filling a set of three prove that none repeated, since a duplicate would leave
    // the set short.
    EXPECT_EQ(first, (std::set<uint32_t>{5, 9, 14}));
    EXPECT_TRUE(Pool().empty());
    uint32_t last = 0;
    for (int i = 0; i < 40; ++i) {
        const uint32_t id = ObAutoPickNext();
        EXPECT_TRUE(id == 5 || id == 9 || id == 14) << id;
        // The first pass has nothing to compare with: the set above did not keep which id was
        // drawn last.
        if (i > 0) {
            EXPECT_NE(id, last);
        }
        last = id;
    }
}

TEST_F(ObMatchTest, AutomaticPickWithNothingToTake) {
    // One expanded match: picked once, then the history holds only the last pick.
    const uint32_t one[] = {42};
    ObAutoPickSetExpanded(one, 1);
    EXPECT_EQ(ObAutoPickNext(), 42u);
    EXPECT_EQ(ObAutoPickNext(), 0u);
    // An empty pick must not replace the remembered last pick, or 42 would be allowed again here.
    EXPECT_EQ(ObAutoPickNext(), 0u);
    // Everything collapsed: nothing expanded, so the pool and history empty.
    ObAutoPickReset();
    const uint32_t ids[] = {3, 4};
    ObAutoPickSetCollapsed(ids, 2);
    ObAutoPickSetExpanded(nullptr, 0);
    EXPECT_EQ(ObAutoPickNext(), 0u);
    // A collapsed id left in the pool is passed over.
    ObAutoPickReset();
    ObAutoPickSetExpanded(ids, 2);
    const uint32_t three[] = {3};
    // Collapsing does not take 3 out of the pool; it is skipped when picking, so the pool still
    // holds it after 4 is drawn.
    ObAutoPickSetCollapsed(three, 1);
    EXPECT_EQ(ObAutoPickNext(), 4u);
    EXPECT_EQ(Pool(), std::vector<uint32_t>{3});
}

TEST_F(ObMatchTest, VanishedMatchesLeavePoolAndHistory) {
    const uint32_t ids[] = {1, 2, 3, 4};
    ObAutoPickSetExpanded(ids, 4);
    // The declarators run in order, so a is the first pick and b the second; both are now in the
    // history and two ids remain in the pool.
    const uint32_t a = ObAutoPickNext(), b = ObAutoPickNext();
    // Keep only the first pick and one match never picked.
    std::vector<uint32_t> rest;
    for (uint32_t id : ids)
        if (id != a && id != b) rest.push_back(id);
    // One id from the history, one from the pool and one new. With a = 2 and b = 4, rest is {1, 3}
    // and kept is {2, 1, 7}, which must leave history {2} and pool {1, 7}.
    const uint32_t kept[] = {a, rest[0], 7};
    ObAutoPickSetExpanded(kept, 3);
    Array<uint32_t> pool, history;
    // Starts at a value the test does not expect, so the 0 checked below shows the call wrote it.
    uint32_t cursor = 99;
    ObAutoPickGet(&pool, &history, &cursor);
    EXPECT_EQ(std::vector<uint32_t>(history.begin(), history.end()), std::vector<uint32_t>{a});
    std::vector<uint32_t> p(pool.begin(), pool.end());
    // Both sides are sorted because the pool's order is not part of what is checked.
    std::sort(p.begin(), p.end());
    std::vector<uint32_t> expected{rest[0], 7};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(p, expected);
    EXPECT_EQ(cursor, 0u);
}

}  // namespace
