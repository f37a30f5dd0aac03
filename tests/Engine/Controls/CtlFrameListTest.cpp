// Frame list: stacking layout and measurement with hidden items, item
// rectangles, walks, moves, the stable sort and sorted insertion, passing
// item notifications on, and the selecting list's selection protocol.

#include "Engine/Controls/CtlFrameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrTree.h"

namespace {

// Test items: the create parameter names a key; the size is width | height << 16
// in the user word; the selection messages they receive are recorded.
std::map<FrameId, std::u16string>& Keys() {
    static std::map<FrameId, std::u16string> keys;
    return keys;
}

std::vector<std::string>& ItemLog() {
    static std::vector<std::string> log;
    return log;
}

uint32_t ItemProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrWord p = *reinterpret_cast<const FrWord*>(w);
            Keys()[msg->frameId] = p ? reinterpret_cast<const char16_t*>(p) : u"";
            FrSetUserData(msg->frameId, 10 | (10 << 16));
            break;
        }
        case FR_MSG_DESTROY:
            Keys().erase(msg->frameId);
            break;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const uint32_t u = FrGetUserData(msg->frameId);
            m->size[0] = static_cast<float>(u & 0xFFFF);
            m->size[1] = static_cast<float>(u >> 16);
            return 0;
        }
        case CTLFRAMELIST_ITEM_UNSELECTED:
        case CTLFRAMELIST_ITEM_SELECTED:
            ItemLog().push_back((msg->msgId == CTLFRAMELIST_ITEM_SELECTED ? "+" : "-") +
                                std::to_string(FrGetChildId(msg->frameId)));
            break;
    }
    return FrDefProc(msg, w, l);
}

std::string TakeItemLog() {
    std::string all;
    for (const std::string& s : ItemLog()) all += (all.empty() ? "" : " ") + s;
    ItemLog().clear();
    return all;
}

// By key in natural order: the independent reference is std::stable_sort below.
uint32_t KeyCompare(FrameId a, FrameId b) {
    return CtlTextSelectableCompareText(Keys()[a].c_str(), Keys()[b].c_str()) > 0 ? 1 : 0;
}

uint32_t g_compareCalls = 0;
uint32_t CountingCompare(FrameId a, FrameId b) {
    ++g_compareCalls;
    return KeyCompare(a, b);
}

// The parent of the list: notifications as "code:word1", the item record of
// code 6 as "6[child:code:word1:word2]".
std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

std::string TakeNotes() {
    std::string all;
    for (const std::string& s : Notes()) all += (all.empty() ? "" : " ") + s;
    Notes().clear();
    return all;
}

uint32_t ListParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
            const auto* r = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            EXPECT_EQ(FrGetChild(n->frame, r->childId), r->frame);
            Notes().push_back("6[" + std::to_string(r->childId) + ":" + std::to_string(r->code) +
                              ":" + std::to_string(r->word1) + ":" + std::to_string(r->word2) +
                              "]");
        } else if (n->code >= 6) {
            Notes().push_back(std::to_string(n->code) + ":" + std::to_string(n->word1));
        }
    }
    return FrDefProc(msg, w, l);
}

class FrameListTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Keys().clear();
        ItemLog().clear();
        Notes().clear();
        m_window = FrCreate(m_parent, 0, 2, ListParentProc, 0, nullptr);
        FrSetPosition(m_window, FrPoint{0, 0}, FrSize{800, 600});
    }
    FrameId List(uint32_t style, FrameProc proc = CtlFrameListProc) {
        FrameId list = FrCreate(m_window, style, 1, proc, 0, nullptr);
        FrSetPosition(list, FrPoint{10, 10}, FrSize{200, 100});
        return list;
    }
    static FrameId Add(FrameId list, uint32_t childId, const char16_t* key = u"", uint32_t w = 10,
                       uint32_t h = 10, uint32_t style = 0) {
        FrameId f = CtlQuery65Args4(list, style, childId, ItemProc, reinterpret_cast<FrWord>(key));
        EXPECT_NE(f, 0u);
        FrSetUserData(f, w | (h << 16));
        return f;
    }
    // The child ids in list order.
    static std::string Order(FrameId list) {
        std::string s;
        uint32_t id = 0;
        FrameId f = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
        while (f) {
            s += (s.empty() ? "" : " ") + std::to_string(id);
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
        }
        return s;
    }
    static std::vector<float> Rect(FrameId list, uint32_t childId) {
        float r[4] = {-1, -1, -1, -1};
        CtlFrameListGetItemRect(list, childId, r);
        return {r[0], r[1], r[2], r[3]};
    }
    FrameId m_window = 0;
};

using V = std::vector<float>;

TEST_F(FrameListTest, StacksShownItemsFromTheTopAndMeasuresThem) {
    FrameId plain = List(0);
    FrameId fit = List(CTLFRAMELIST_STYLE_FITWIDTH);
    // Empty: the whole offered width, or nothing with FITWIDTH; no height.
    EXPECT_EQ(CtlQuery71(plain), 1u);
    EXPECT_FLOAT_EQ(Measure(plain, 300, 500).width, 300);
    EXPECT_FLOAT_EQ(Measure(plain, 300, 500).height, 0);
    EXPECT_FLOAT_EQ(Measure(fit, 300, 500).width, 0);
    EXPECT_FLOAT_EQ(Measure(fit, 300, 500).height, 0);
    for (FrameId list : {plain, fit}) {
        Add(list, 1, u"", 30, 10);
        Add(list, 2, u"", 50, 20);
        Add(list, 3, u"", 40, 5);
    }
    EXPECT_EQ(CtlQuery71(plain), 0u);
    EXPECT_FLOAT_EQ(Measure(plain, 300, 500).width, 300);
    EXPECT_FLOAT_EQ(Measure(plain, 300, 500).height, 35);
    EXPECT_FLOAT_EQ(Measure(fit, 300, 500).width, 50);
    EXPECT_FLOAT_EQ(Measure(fit, 300, 500).height, 35);
    // The list's client (200 x 100) sits at (10, 10): the first item fills the
    // top band 100 - 10 .. 100, the next ones follow below, all 200 wide.
    Paint();
    EXPECT_EQ(Rect(plain, 1), (V{10, 100, 210, 110}));
    EXPECT_EQ(Rect(plain, 2), (V{10, 80, 210, 100}));
    EXPECT_EQ(Rect(plain, 3), (V{10, 75, 210, 80}));
    // Hiding the middle item closes the gap and shrinks the measured height.
    CtlSend79Args2(plain, 2, 0);
    EXPECT_EQ(CtlQuery72W(plain, 2), 0u);
    EXPECT_EQ(CtlQuery72W(plain, 3), 1u);
    EXPECT_FLOAT_EQ(Measure(plain, 300, 500).height, 15);
    Paint();
    EXPECT_EQ(Rect(plain, 3), (V{10, 95, 210, 100}));
    CtlSend79Args2(plain, 2, 1);
    Paint();
    EXPECT_EQ(Rect(plain, 3), (V{10, 75, 210, 80}));
}

TEST_F(FrameListTest, KeepHiddenLeavesTheBandOfAHiddenItemEmpty) {
    FrameId list = List(CTLFRAMELIST_STYLE_KEEPHIDDEN);
    Add(list, 1, u"", 30, 10);
    Add(list, 2, u"", 50, 20);
    Add(list, 3, u"", 40, 5);
    Paint();
    CtlSend79Args2(list, 2, 0);
    EXPECT_FLOAT_EQ(Measure(list, 300, 500).height, 35);
    Paint();
    EXPECT_EQ(Rect(list, 3), (V{10, 75, 210, 80}));
    EXPECT_EQ(CtlQuery72W(list, 2), 0u);
}

std::vector<uint32_t> g_seen;
void RecordLayout(const Array<FrameId>* items, const FrameLayoutMsg* m) {
    g_seen.clear();
    for (FrameId f : *items) g_seen.push_back(FrGetChildId(f));
    g_seen.push_back(static_cast<uint32_t>(m->clientWidth));
}
void FixedMeasure(const Array<FrameId>* items, const FrameMeasureMsg* m) {
    m->size[0] = 77;
    m->size[1] = static_cast<float>(items->Count());
}

TEST_F(FrameListTest, LayoutAndMeasureProceduresReplaceTheBuiltInOnes) {
    for (uint32_t style : {0u, uint32_t{CTLFRAMELIST_STYLE_KEEPHIDDEN}}) {
        FrameId list = List(style);
        Add(list, 1);
        Add(list, 2);
        Add(list, 3);
        CtlSend79Args2(list, 2, 0);
        Paint();
        g_seen.clear();
        CtlSend76W(list, reinterpret_cast<FrWord>(RecordLayout));
        Paint();
        // The items handed over: the shown ones, or all with KEEPHIDDEN.
        EXPECT_EQ(g_seen, style ? (std::vector<uint32_t>{1, 2, 3, 200})
                                : (std::vector<uint32_t>{1, 3, 200}));
        FrSendMsg(list, CTLFRAMELIST_SETMEASUREPROC, reinterpret_cast<FrWord>(FixedMeasure), 0);
        EXPECT_FLOAT_EQ(Measure(list).width, 77);
        EXPECT_FLOAT_EQ(Measure(list).height, style ? 3 : 2);
        // Back to the built-in ones.
        CtlSend76W(list, FrWord{0});
        FrSendMsg(list, CTLFRAMELIST_SETMEASUREPROC, 0, 0);
        EXPECT_FLOAT_EQ(Measure(list).height, style ? 30 : 20);
        FrDestroy(list);
    }
}

TEST_F(FrameListTest, WalksGetItemAndWalkShownSkipsHiddenItems) {
    FrameId list = List(0);
    FrameId f[5] = {};
    for (uint32_t i = 1; i <= 4; ++i) f[i] = Add(list, i);
    CtlSend79Args2(list, 2, 0);
    CtlSend79Args2(list, 4, 0);
    struct Case {
        uint32_t msg, mode, from;
        uint32_t expect;  // child id; 0 = the end
    } cases[] = {
        {67, CTLFRAMELIST_WALK_NEXT, 1, 2},  {68, CTLFRAMELIST_WALK_NEXT, 1, 3},
        {67, CTLFRAMELIST_WALK_PREV, 3, 2},  {68, CTLFRAMELIST_WALK_PREV, 3, 1},
        {67, CTLFRAMELIST_WALK_FIRST, 0, 1}, {68, CTLFRAMELIST_WALK_FIRST, 0, 1},
        {67, CTLFRAMELIST_WALK_LAST, 0, 4},  {68, CTLFRAMELIST_WALK_LAST, 0, 3},
        {67, CTLFRAMELIST_WALK_NEXT, 4, 0},  {68, CTLFRAMELIST_WALK_NEXT, 3, 0},
        {67, CTLFRAMELIST_WALK_PREV, 1, 0},
    };
    for (const Case& c : cases) {
        FrameId out = 99;
        uint32_t id = 99;
        if (c.msg == 67)
            CtlSend67Args4(list, c.mode, c.from, &out, &id);
        else
            CtlSend68Args4(list, c.mode, c.from, &out, &id);
        EXPECT_EQ(id, c.expect) << c.msg << "/" << c.mode << "/" << c.from;
        EXPECT_EQ(out, c.expect ? f[c.expect] : 0u) << c.msg << "/" << c.mode << "/" << c.from;
    }
    // Null out pointers are allowed.
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, nullptr, nullptr);
    EXPECT_EQ(CtlQuery69W(list, 3), f[3]);
    EXPECT_EQ(CtlQuery69W(list, 9), 0u);
    // Removing and clearing.
    FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 3, 0);
    EXPECT_EQ(Order(list), "1 2 4");
    CtlSend64(list);
    EXPECT_EQ(CtlQuery71(list), 1u);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(FrameListTest, MoveItemModes) {
    FrameId list = List(0);
    for (uint32_t i = 1; i <= 4; ++i) Add(list, i);
    struct Case {
        uint32_t id, mode, other;
        const char* order;
    } cases[] = {
        {1, CTLFRAMELIST_MOVE_AFTER, 3, "2 3 1 4"},  {4, CTLFRAMELIST_MOVE_BEFORE, 2, "4 2 3 1"},
        {1, CTLFRAMELIST_MOVE_FRONT, 9, "1 4 2 3"},  {4, CTLFRAMELIST_MOVE_END, 9, "1 2 3 4"},
        {2, CTLFRAMELIST_MOVE_AFTER, 2, "1 2 3 4"},  {3, CTLFRAMELIST_MOVE_BEFORE, 3, "1 2 3 4"},
        {4, CTLFRAMELIST_MOVE_BEFORE, 1, "4 1 2 3"},
    };
    for (const Case& c : cases) {
        CtlSend73Args3(list, c.id, c.mode, c.other);
        EXPECT_EQ(Order(list), c.order) << c.id << "/" << c.mode << "/" << c.other;
    }
    // The layout follows the new order: item 4 now fills the top band.
    Paint();
    EXPECT_EQ(Rect(list, 4), (V{10, 100, 210, 110}));
}

TEST_F(FrameListTest, SortIsStableAndMatchesAStableSort) {
    FrameId list = List(0);
    const char16_t* keys[] = {u"c", u"a", u"b", u"a", u"c", u"b", u"a"};
    for (uint32_t i = 0; i < 7; ++i) Add(list, i + 1, keys[i]);
    EXPECT_EQ(Order(list), "1 2 3 4 5 6 7");
    CtlSend74(list);  // no compare procedure: nothing
    EXPECT_EQ(Order(list), "1 2 3 4 5 6 7");
    CtlSend78W(list, reinterpret_cast<FrWord>(KeyCompare));
    EXPECT_EQ(Order(list), "2 4 7 3 6 1 5");
    // The same procedure again does not sort; null stops keeping the order.
    CtlSend73Args3(list, 2, CTLFRAMELIST_MOVE_END, 0);
    CtlSend78W(list, reinterpret_cast<FrWord>(KeyCompare));
    EXPECT_EQ(Order(list), "4 7 3 6 1 5 2");
    CtlSend78W(list, 0);
    EXPECT_EQ(Order(list), "4 7 3 6 1 5 2");
    CtlSend74(list);
    EXPECT_EQ(Order(list), "4 7 3 6 1 5 2");
    CtlSend64(list);

    // Many items with few distinct keys against std::stable_sort.
    static const char16_t* const pool[] = {u"x1", u"x10", u"x2", u"y", u"a9", u"a10"};
    std::mt19937 rng(7);
    std::vector<std::pair<std::u16string, uint32_t>> expect;
    for (uint32_t i = 1; i <= 61; ++i) {
        const char16_t* k = pool[rng() % 6];
        Add(list, i, k);
        expect.emplace_back(k, i);
    }
    // Natural order of the pool, worked out by hand: a9 < a10 < x1 < x2 < x10 < y.
    const std::vector<std::u16string> rank = {u"a9", u"a10", u"x1", u"x2", u"x10", u"y"};
    auto pos = [&](const std::u16string& k) { return std::find(rank.begin(), rank.end(), k); };
    std::stable_sort(expect.begin(), expect.end(),
                     [&](const auto& a, const auto& b) { return pos(a.first) < pos(b.first); });
    std::string want;
    for (const auto& e : expect) want += (want.empty() ? "" : " ") + std::to_string(e.second);
    CtlSend78W(list, reinterpret_cast<FrWord>(KeyCompare));
    EXPECT_EQ(Order(list), want);
}

TEST_F(FrameListTest, SortedInsertionAndResortingOneItem) {
    FrameId list = List(0);
    CtlSend78W(list, reinterpret_cast<FrWord>(KeyCompare));
    Add(list, 1, u"b");
    Add(list, 2, u"a");
    Add(list, 3, u"a2");
    EXPECT_EQ(Order(list), "2 3 1");
    // Equal to the first: in front of it; equal to the last: after it.
    Add(list, 4, u"a");
    EXPECT_EQ(Order(list), "4 2 3 1");
    Add(list, 5, u"b");
    EXPECT_EQ(Order(list), "4 2 3 1 5");
    Add(list, 6, u"a10");
    EXPECT_EQ(Order(list), "4 2 3 6 1 5");
    // A key that changed: message 75 walks the item to its place.
    Keys()[CtlQuery69W(list, 4)] = u"z";
    CtlSend75W(list, 4);
    EXPECT_EQ(Order(list), "2 3 6 1 5 4");
    Keys()[CtlQuery69W(list, 5)] = u"0";
    CtlSend75W(list, 5);
    EXPECT_EQ(Order(list), "5 2 3 6 1 4");
    Keys()[CtlQuery69W(list, 3)] = u"a";  // equal to its predecessor: stays
    CtlSend75W(list, 3);
    EXPECT_EQ(Order(list), "5 2 3 6 1 4");
    // The layout follows: item 5 on top.
    Paint();
    EXPECT_EQ(Rect(list, 5), (V{10, 100, 210, 110}));
    // Resorting needs no more comparisons than the neighbours it passes.
    g_compareCalls = 0;
    CtlSend78W(list, reinterpret_cast<FrWord>(CountingCompare));
    g_compareCalls = 0;
    CtlSend75W(list, 2);
    EXPECT_EQ(g_compareCalls, 2u);
}

TEST_F(FrameListTest, ItemNotificationsGoOnToTheParentWithTheItemRecord) {
    FrameId list = List(0);
    FrameId a = Add(list, 7);
    EXPECT_EQ(TakeNotes(), "");  // creation (code 2) is not passed on
    FrNotifyParent(a, 9, 5, 6);
    EXPECT_EQ(TakeNotes(), "6[7:9:5:6]");
    FrNotifyParent(a, 6, 1, 0);
    EXPECT_EQ(TakeNotes(), "6[7:6:1:0]");
    FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 7, 0);
    EXPECT_EQ(TakeNotes(), "");
}

class FrameListSelectTest : public FrameListTest {};

TEST_F(FrameListSelectTest, AutoSelectAndMovingTheSelectionToNeighbours) {
    FrameId list = List(CTLFRAMELIST_STYLE_AUTOSELECT | CTLFRAMELIST_STYLE_MOVESELECTION,
                        CtlFrameListSelectProc);
    uint32_t id = 0;
    EXPECT_EQ(CtlFrameListGetSelection(list, &id), 0u);
    Add(list, 1);
    EXPECT_EQ(TakeNotes(), "8:1");
    EXPECT_EQ(TakeItemLog(), "+1");
    Add(list, 2);
    Add(list, 3);
    EXPECT_EQ(TakeNotes(), "");
    EXPECT_EQ(CtlFrameListGetSelection(list, &id), 1u);
    EXPECT_EQ(id, 1u);
    CtlSend82W(list, 3);
    EXPECT_EQ(TakeNotes(), "7:1 8:3");
    EXPECT_EQ(TakeItemLog(), "-1 +3");
    CtlSend82W(list, 3);  // already selected: nothing
    EXPECT_EQ(TakeNotes(), "");
    EXPECT_EQ(TakeItemLog(), "");
    // Removing the last item: no item after it, so the nearest shown one before.
    FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 3, 0);
    EXPECT_EQ(TakeNotes(), "7:3 8:2");
    EXPECT_EQ(TakeItemLog(), "-3 +2");
    Add(list, 4);
    Add(list, 5);
    CtlSend79Args2(list, 1, 0);  // not selected: the selection stays
    CtlSend79Args2(list, 4, 0);
    EXPECT_EQ(TakeNotes(), "");
    // Removing the selected item moves the selection to the next shown one,
    // past the hidden item 4.
    FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 2, 0);
    EXPECT_EQ(TakeNotes(), "7:2 8:5");
    // Hiding it: items 1 and 4 are hidden too, so nothing is left to select.
    CtlSend79Args2(list, 5, 0);
    EXPECT_EQ(TakeNotes(), "7:5");
    EXPECT_EQ(CtlFrameListGetSelection(list, &id), 0u);
    // Clearing the list clears the selection first.
    CtlSend79Args2(list, 5, 1);
    CtlSend82W(list, 5);
    TakeNotes();
    TakeItemLog();
    CtlSend64(list);
    EXPECT_EQ(TakeNotes(), "7:5");
    EXPECT_EQ(TakeItemLog(), "-5");
    EXPECT_EQ(CtlQuery71(list), 1u);
    // Empty again: the next item is selected at once.
    Add(list, 9);
    EXPECT_EQ(TakeNotes(), "8:9");
}

TEST_F(FrameListSelectTest, WithoutMoveSelectionTheSelectionIsCleared) {
    FrameId list = List(CTLFRAMELIST_STYLE_AUTOSELECT, CtlFrameListSelectProc);
    Add(list, 1);
    Add(list, 2);
    TakeNotes();
    CtlSend79Args2(list, 1, 0);
    EXPECT_EQ(TakeNotes(), "7:1");
    uint32_t id = 0;
    EXPECT_EQ(CtlFrameListGetSelection(list, &id), 0u);
    CtlSend82W(list, 2);
    FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 2, 0);
    EXPECT_EQ(TakeNotes(), "8:2 7:2");
    CtlSend80(list);  // nothing selected: nothing happens
    EXPECT_EQ(TakeNotes(), "");
}

TEST_F(FrameListSelectTest, ItemsAskForTheSelectionAndGiveItUp) {
    FrameId list = List(CTLFRAMELIST_STYLE_MOVESELECTION, CtlFrameListSelectProc);
    FrameId a = Add(list, 1);
    FrameId b = Add(list, 2);
    Add(list, 3);
    EXPECT_EQ(TakeNotes(), "");  // no auto-select without the style
    FrNotifyParent(b, 7, 0, 0);
    EXPECT_EQ(TakeNotes(), "8:2");  // consumed, not passed on as code 6
    EXPECT_EQ(TakeItemLog(), "+2");
    FrNotifyParent(a, 6, 0, 0);  // not the selected one: dropped
    EXPECT_EQ(TakeNotes(), "");
    FrNotifyParent(b, 6, 0, 0);  // the selected one: moves to the next shown
    EXPECT_EQ(TakeNotes(), "7:2 8:3");
    EXPECT_EQ(TakeItemLog(), "-2 +3");
    FrNotifyParent(a, 8, 4, 0);  // other codes go on with the item record
    EXPECT_EQ(TakeNotes(), "6[1:8:4:0]");
    CtlSend80(list);
    EXPECT_EQ(TakeNotes(), "7:3");
    EXPECT_EQ(TakeItemLog(), "-3");
}

TEST_F(FrameListSelectTest, DestroyingTheSelectedItemDirectlyMovesTheSelection) {
    FrameId list = List(CTLFRAMELIST_STYLE_AUTOSELECT | CTLFRAMELIST_STYLE_MOVESELECTION,
                        CtlFrameListSelectProc);
    FrameId a = Add(list, 1);
    Add(list, 2);
    TakeNotes();
    TakeItemLog();
    FrDestroy(a);
    EXPECT_EQ(TakeNotes(), "7:1 8:2");
    uint32_t id = 0;
    EXPECT_EQ(CtlFrameListGetSelection(list, &id), 1u);
    EXPECT_EQ(id, 2u);
    // A new item with the old child id is not taken for the selected one.
    Add(list, 1);
    CtlSend80(list);
    EXPECT_EQ(TakeItemLog(), "-1 +2 -2");
    // Destroying the whole list tells nobody about the selection.
    TakeNotes();
    FrDestroy(list);
    EXPECT_EQ(TakeNotes(), "");
}

TEST_F(FrameListSelectTest, MisuseIsFatal) {
    FrameId list = List(0, CtlFrameListSelectProc);
    Add(list, 1);
    Add(list, 2, u"", 10, 10, FRAME_STYLE_HIDDEN);
    EXPECT_DEATH(CtlSend82W(list, 2), "CtlFrameList");
    EXPECT_DEATH(CtlSend82W(list, 5), "CtlFrameList");
    EXPECT_DEATH(FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, 5, 0), "CtlFrameList");
    EXPECT_DEATH(CtlSend67Args4(list, 4, 1, nullptr, nullptr), "CtlFrameList");
    EXPECT_DEATH(CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, 5, nullptr, nullptr), "CtlFrameList");
    EXPECT_DEATH(CtlSend73Args3(list, 1, 4, 2), "CtlFrameList");
    EXPECT_DEATH(FrSendMsg(list, CTLFRAMELIST_GETSELECTION, 0, 0), "CtlFrameList");
    EXPECT_DEATH(FrSendMsg(list, CTLFRAMELIST_ISEMPTY, 0, 0), "CtlFrameList");
    EXPECT_DEATH(CtlQuery72W(list, 5), "CtlFrameList");
}

}  // namespace
