// The district choice: territory groups and the territories they stand
// for, the listed language of a territory, the item values, and the
// drop-down's items without and with district counts, the request and
// reopening when counts arrive, the owner's notification and territories
// from outside that are out of range.

#include "Products/Zv/Ui/UiCtlDistrict.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

// Group 6 takes the territories that have no group of their own, such as 7, -1 and 100, and it
// maps back to territory 7. The way there and back is therefore not lossless: 100 gives group 6,
// which gives 7.
TEST(UiCtlDistrictRules, TerritoriesGroupsAndLanguages) {
    // Territory -> group: -2 -> 5, 0 -> 0, 1 -> 3, 2 -> 4, 3 -> 3, 4 -> 3, 5 -> 2, 6 -> 1.
    const struct {
        int32_t territory;
        uint32_t group;
    } groups[] = {{-2, 5}, {0, 0}, {1, 3}, {2, 4},  {3, 3},  {4, 3},
                  {5, 2},  {6, 1}, {7, 6}, {-1, 6}, {-3, 6}, {100, 6}};
    for (const auto& g : groups)
        EXPECT_EQ(UiCtlDistrictGroupOf(g.territory), g.group) << g.territory;
    // Indexed by group. Groups 1, 2 and 3 share text 68162, so a caption alone does not identify a
    // group.
    const uint32_t texts[6] = {68161, 68162, 68162, 68162, 68163, 68164};
    for (uint32_t g = 0; g < 6; ++g) EXPECT_EQ(UiCtlDistrictGroupText(g), texts[g]);
    // Group and language -> territory; group 3 holds three territories by language.
    const struct {
        uint32_t group, language;
        int32_t territory;
    } back[] = {{0, 4, 0}, {1, 0, 6}, {2, 0, 5}, {3, 1, 1},  {3, 6, 3},
                {3, 8, 4}, {3, 0, 7}, {4, 9, 2}, {5, 0, -2}, {6, 0, 7}};
    for (const auto& b : back)
        EXPECT_EQ(UiCtlDistrictTerritoryOf(b.group, b.language), b.territory)
            << b.group << "/" << b.language;
    // Each territory of group 3 comes back from its own listed language.
    for (int32_t t : {1, 3, 4})
        EXPECT_EQ(UiCtlDistrictTerritoryOf(UiCtlDistrictGroupOf(t), DistrictLanguageOf(t, 0)), t);
    // In these rows territories 1, 3, 4, 5 and 6 list a language of their own whatever is passed,
    // while 2 and -2 give the passed one back.
    const struct {
        int32_t territory;
        uint32_t language, listed;
    } langs[] = {{1, 0, 1}, {3, 2, 6}, {4, 0, 8}, {5, 3, 7}, {6, 0, 7}, {2, 9, 9}, {-2, 0, 0}};
    for (const auto& l : langs)
        EXPECT_EQ(DistrictLanguageOf(l.territory, l.language), l.listed) << l.territory;
}

// The territory fills the top byte and the language the next, the kind sits in the four bits from
// bit 12, and the district has the low twelve. For {6, 7, 3, 4095} that is 0x06000000 + 0x00070000
// + 0x3000 + 0xFFF = 0x06073FFF, with the district bits full.
TEST(UiCtlDistrictRules, ItemValuesPackTerritoryLanguageKindAndDistrict) {
    const struct {
        int32_t territory;
        uint32_t language, kind, district, value;
    } cases[] = {
        {-2, 0, 3, 17, 0xFE003011u},  // -2 as the byte 0xFE
        {2, 10, 0, 0, 0x020A0000u},
        {7, 18, 0, 0, 0x07120000u},
        {6, 7, 3, 4095, 0x06073FFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UiCtlDistrictItemValue(c.territory, c.language, c.kind, c.district), c.value);
        int32_t t = 0;
        uint32_t l = 0, k = 0, d = 0;
        // Decoding has to extend the sign of the top byte, or 0xFE would come back as 254 instead
        // of -2.
        UiCtlDistrictItemDecode(c.value, &t, &l, &k, &d);
        EXPECT_EQ(t, c.territory);
        EXPECT_EQ(l, c.language);
        EXPECT_EQ(k, c.kind);
        EXPECT_EQ(d, c.district);
    }
}

// Globals, because the frame procedure and the hooks are plain functions without access to the
// fixture. SetUp empties both, so nothing carries over between tests.
std::vector<DistrictChoice> g_chosen;
std::vector<uint32_t> g_queried;  // maps asked for

// Stands in for the window that owns the drop-down. It copies the choice behind word1, so the
// tests can look at it after the notification has returned, and then hands every message on to the
// default procedure.
uint32_t OwnerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == FR_NOTIFY_ACTIVATED)
            g_chosen.push_back(*reinterpret_cast<const DistrictChoice*>(n->word1));
    }
    return FrDefProc(msg, w, l);
}

// The control under test is a child of m_owner, whose procedure records its notifications. Hooks
// record the count requests and Answer supplies the replies, so each step has finished when the
// call that caused it returns.
class UiCtlDistrictTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_chosen.clear();
        g_queried.clear();
        // Static, since the hooks are set by address and must outlive SetUp; TearDown takes them
        // out again. The lambdas capture nothing, which lets them convert to function pointers.
        static const UiDistrictHooks kHooks = {
            [] { return 1u; },
            [] { return 1u; },
            [](uint32_t, uint32_t map, uint32_t) { g_queried.push_back(map); },
            [](uint32_t map, uint32_t) { return map; },
            [] { return 1000u; },
            nullptr,
        };
        UiSetHooksPart(&UiHooks::district, &kHooks);
        UiDistrictCountsCreate();
        Login(0);
        m_owner = FrCreate(m_parent, 0, 9, OwnerProc, 0, nullptr);
        FrSetPosition(m_owner, FrPoint{0, 0}, FrSize{400, 300});
    }
    void TearDown() override {
        // The owner is destroyed first, while the counts, the hooks and the account that SetUp put
        // in place still exist.
        FrDestroy(m_owner);
        UiDistrictCountsDestroy();
        UiSetHooksPart(&UiHooks::district, nullptr);
        GcAccountClear();
        ControlTextTest::TearDown();
    }
    static void Login(uint32_t territory) {
        static GcLoginAnswer a{};
        a.territory = territory;
        GcAccountApplyLogin(&a);
    }
    // The initialiser order of a choice is map, territory, language, district. The message carries
    // the address of this function's own parameter, so the control has to take what it needs
    // before FrSendMsg returns.
    FrameId Drop(DistrictChoice c, uint32_t style = 0) {
        FrameId d = FrCreate(m_owner, style, 3, UiCtlDistrictDrop, 0, nullptr);
        FrSetPosition(d, FrPoint{10, 10}, FrSize{200, 24});
        FrSendMsg(d, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
        return d;
    }
    // Child 0 of the drop-down is its list. The values are read in display order, so the expected
    // vectors check order as well as content.
    static std::vector<uint32_t> Items(FrameId d) {
        const FrameId list = FrGetChild(d, 0);
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < CtlQuery68P(list); ++i) v.push_back(CtlQuery72Args(list, i));
        return v;
    }
    // Among the expected items, kind 0 is the best district of a territory and language, kind 3 a
    // numbered district and kind 2 the "other" entry. The international entry is kind 0 with
    // territory -2.
    static uint32_t V(int32_t t, uint32_t l, uint32_t k, uint32_t d) {
        return UiCtlDistrictItemValue(t, l, k, d);
    }
    // Feeds in a reply that has a count for one language only; the others stay zero. The territory
    // travels unsigned, so a negative one would wrap.
    static void Answer(uint32_t map, int32_t territory, uint32_t language, uint32_t count) {
        GcDistrictRecord r{};
        r.result = GC_OK;
        r.x = map;
        r.y = map;
        r.z = uint32_t(territory);
        r.counts[language] = count;
        UiDistrictCountsOnAnswer(&r, sizeof(r));
    }
    FrameId m_owner = 0;
};

TEST_F(UiCtlDistrictTest, WithoutCountsOnlyDistrictOneBesidesTheBestAndInternational) {
    FrameId d = Drop({100, 0, 0, 0});
    // Best of (0, 0), district 1 (no counts), then the international districts
    // the account of territory 0 may use, and the "other" entry.
    EXPECT_EQ(Items(d),
              (std::vector<uint32_t>{V(0, 0, 0, 0), V(0, 0, 3, 1), V(-2, 0, 0, 0), V(0, 0, 2, 0)}));
    // A choice with district 0 selects the first item, the best one.
    EXPECT_EQ(CtlQuery70P(FrGetChild(d, 0)), 0u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(d, 0)));
}

TEST_F(UiCtlDistrictTest, OpeningAsksForCountsAndReopensWithEveryDistrictWhenTheyArrive) {
    FrameId d = Drop({100, 2, 3, 0});
    const FrameId list = FrGetChild(d, 0);
    // Sent in the list's name, as if the player had opened it.
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_OPENED, 0, 0);
    EXPECT_EQ(g_queried, (std::vector<uint32_t>{100}));
    EXPECT_FALSE(FrIsEnabled(list));  // waiting for the counts
    Answer(100, 2, 3, 3);
    EXPECT_TRUE(FrIsEnabled(list));
    // Territory 2 lists language 0 beside language 3 (the player chose none).
    EXPECT_EQ(Items(d),
              (std::vector<uint32_t>{V(2, 3, 0, 0), V(2, 3, 3, 1), V(2, 3, 3, 2), V(2, 3, 3, 3),
                                     V(2, 0, 0, 0), V(-2, 0, 0, 0), V(2, 3, 2, 0)}));
    // Another answer (another map) changes nothing; a fresh answer needs no query.
    Answer(101, 2, 3, 9);
    EXPECT_EQ(Items(d).size(), 7u);
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_OPENED, 0, 0);
    // Still the single request from the first opening.
    EXPECT_EQ(g_queried.size(), 1u);
}

TEST_F(UiCtlDistrictTest, TheCurrentDistrictStaysListedBeyondTheCounts) {
    // Requested and answered before the drop-down exists, so its first build already has the
    // counts.
    UiDistrictCountsRequest(100, 0);
    Answer(100, 0, 0, 2);
    FrameId d = Drop({100, 0, 0, 5});
    // A count of 2 gives districts 1 and 2. District 5 is added because it is the current one,
    // while 3 and 4 stay out.
    EXPECT_EQ(Items(d), (std::vector<uint32_t>{V(0, 0, 0, 0), V(0, 0, 3, 1), V(0, 0, 3, 2),
                                               V(0, 0, 3, 5), V(-2, 0, 0, 0), V(0, 0, 2, 0)}));
    EXPECT_EQ(CtlQuery70P(FrGetChild(d, 0)), 3u);  // district 5 is shown
}

TEST_F(UiCtlDistrictTest, AChoiceIsToldToTheOwner) {
    FrameId d = Drop({100, 0, 0, 0});
    const FrameId list = FrGetChild(d, 0);
    CtlSend75W(list, 2);
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, 2, 0);
    ASSERT_EQ(g_chosen.size(), 1u);
    EXPECT_EQ(g_chosen[0].mapId, 100u);
    EXPECT_EQ(g_chosen[0].territory, -2);
    EXPECT_EQ(g_chosen[0].language, 0u);
    EXPECT_EQ(g_chosen[0].district, 0u);
    // Index 1 is V(0, 0, 3, 1), so a numbered district reaches the owner with its number, unlike
    // the international entry, which reports 0.
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, 1, 0);
    ASSERT_EQ(g_chosen.size(), 2u);
    EXPECT_EQ(g_chosen[1].territory, 0);
    EXPECT_EQ(g_chosen[1].district, 1u);
}

TEST_F(UiCtlDistrictTest, AccountsThatCannotGoInternationalAreNotOfferedIt) {
    // Replaces the login from SetUp, and must come before the drop-down is built for its items to
    // follow this account.
    Login(5);
    FrameId d = Drop({100, 5, 0, 0});
    // Territory 5 alone in its group with one language: the choice is fixed,
    // nothing beyond its own districts.
    EXPECT_EQ(Items(d), (std::vector<uint32_t>{V(5, 0, 0, 0), V(5, 0, 3, 1)}));
}

TEST_F(UiCtlDistrictTest, TerritoryFromOutsideTheRangeIsTakenAsNone) {
    FrameId d = Drop({100, 9, 0, 0});
    const std::vector<uint32_t> items = Items(d);
    // Stops here on an empty list, since items[0] below would read past its end.
    ASSERT_FALSE(items.empty());
    // Both 9, above the range, and -5, below it, end up as territory 7, the one that group 6 maps
    // to.
    EXPECT_EQ(items[0], V(7, 0, 0, 0));
    FrameId e = Drop({100, -5, 0, 0});
    EXPECT_EQ(Items(e)[0], V(7, 0, 0, 0));
}

TEST_F(UiCtlDistrictTest, OtherOpensTheDialogWhoseOkIsToldToTheOwner) {
    FrameId d = Drop({100, 0, 0, 0});
    const FrameId list = FrGetChild(d, 0);
    // The "other" entry comes last: with the four items of an account of territory 0 and no
    // counts, this is index 3.
    const uint32_t other = static_cast<uint32_t>(Items(d).size() - 1);
    CtlSend75W(list, other);
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, other, 0);
    const FrameId dlg = FrGetChild(d, 1);
    ASSERT_NE(dlg, 0u);
    EXPECT_FALSE(FrIsEnabled(list));  // busy while the dialog is open
    // Territory groups an account of territory 0 may use, in the listed order
    // 0, 4, 3, 1, 2, 5: its own group 0, group 4 (territory 2), group 3
    // (territories 1, 3, 4) and the international group 5.
    const FrameId groups = FrGetChild(dlg, 4);
    std::vector<uint32_t> g;
    for (uint32_t i = 0; i < CtlQuery68P(groups); ++i) g.push_back(CtlQuery72Args(groups, i));
    EXPECT_EQ(g, (std::vector<uint32_t>{0, 4, 3, 5}));
    EXPECT_EQ(CtlQuery72Args(groups, CtlQuery70P(groups)), 0u);
    // The international group hides the language list.
    CtlSend75W(groups, 3);
    // The 3 is a position in the list, not a group: in {0, 4, 3, 5} it picks group 5.
    FrNotifyParent(groups, CTLDROPLIST_NOTIFY_SELECTED, 3, 0);
    EXPECT_FALSE(FrIsVisible(FrGetChild(dlg, 3)));
    // Emptied so that the single choice expected below can only come from the OK button, child 0
    // of the dialog.
    g_chosen.clear();
    FrNotifyParent(FrGetChild(dlg, 0), FR_NOTIFY_ACTIVATED, 0, 0);
    // The dialog is already gone when the button's notification returns.
    EXPECT_EQ(FrGetChild(d, 1), 0u);
    ASSERT_EQ(g_chosen.size(), 1u);
    // Group 5 with language 0 maps to territory -2, as in the rules test.
    EXPECT_EQ(g_chosen[0].territory, -2);
    EXPECT_EQ(g_chosen[0].language, 0u);
    EXPECT_EQ(g_chosen[0].district, 0u);
    EXPECT_TRUE(FrIsEnabled(list));
}

}  // namespace
