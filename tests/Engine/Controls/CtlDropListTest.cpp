// Drop-down list: items and their labels, the popup's rows, placement below
// or above the field, mouse picks and drags, keys and type-ahead, sorting
// with the selection kept on its item, and the placeholder drawing.

#include "Engine/Controls/CtlDropList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CtlListStandIn.h"
#include "CtlTestUtil.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

namespace {

CtlDropListPopupInfo g_info{};

// Pushed on the drop-down: the stand-in list as popup, with g_info's offsets.
uint32_t InfoProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLDROPLIST_GETPOPUPINFO) {
        auto* info = reinterpret_cast<CtlDropListPopupInfo*>(l);
        EXPECT_EQ(info->proc, nullptr);  // zeroed before the query
        *info = g_info;
        info->proc = StandInListProc;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Labels sort by their text, A-Z.
uint32_t ByText(const char16_t* a, uint32_t, const char16_t* b, uint32_t) {
    return std::u16string(a) > std::u16string(b) ? 1 : 0;
}

class DropListTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_info = CtlDropListPopupInfo{};
        Strings({u"apple", u"Brown", u"bread", u"BRICK", u"cherry", u"a",
                 u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", u"zz"});
    }
    // A drop-down of the given text ids (none: no create parameter) at {10, y}.
    FrameId MakeDrop(uint32_t style, std::initializer_list<uint32_t> ids, float y = 300,
                     bool withParam = false) {
        std::u16string seq;
        for (uint32_t id : ids) {
            seq += TextEncodeId(id);
            seq += u'\0';
        }
        seq += u'\0';
        FrameId d = FrCreate(m_parent, style, 1, CtlDropListProc,
                             withParam ? reinterpret_cast<FrWord>(seq.c_str()) : 0, nullptr);
        FrSetPosition(d, FrPoint{10, y}, FrSize{100, 20});
        FrPushHandler(d, InfoProc, 0);
        if (!withParam)
            for (uint32_t id : ids) CtlDropListAddItem(d, TextEncodeId(id), 100 + id);
        Decode();
        return d;
    }
    static StandInList* Popup(FrameId d) {
        const FrameId p = FrGetChild(d, 0);
        return p ? StandInListOf(p) : nullptr;
    }
    static uint32_t Key(FrameId d, uint32_t action) {
        FrameActionMsg a{action, 0, 0};
        return FrMsgSendTop(d, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    }
    static void MouseAt(FrameId d, uint32_t msg, float x, float y, uint32_t buttons) {
        FrameMouseMsg m{0, 0, x, y, 1, buttons, 0};
        FrMsgSendTop(d, msg, reinterpret_cast<FrWord>(&m), 0);
    }
    static std::u16string Label(FrameId d, uint32_t i, uint32_t size = 32) {
        char16_t buf[40] = {u'x'};
        CtlDropListMsg71(d, i, size, buf);
        return buf;
    }
};

TEST_F(DropListTest, CreateSequenceItemsAndEmptyControl) {
    FrameId empty = MakeDrop(0, {}, 300, true);
    EXPECT_EQ(CtlQuery68P(empty), 0u);
    EXPECT_EQ(CtlQuery70P(empty), ~0u);
    CtlSend73(empty);
    ASSERT_NE(Popup(empty), nullptr);
    EXPECT_TRUE(Popup(empty)->flags.empty());
    EXPECT_EQ(CtlDropListIsOpen(empty), 1u);
    CtlSend67(empty);
    EXPECT_EQ(CtlDropListIsOpen(empty), 0u);
    EXPECT_EQ(CtlNotesJoin(), "7:0");  // closed; opening by message tells nothing

    // Items named at creation: the first is selected, values start at 0, and
    // each label is requested at once.
    FrameId d = MakeDrop(0, {4, 0}, 300, true);
    EXPECT_EQ(CtlQuery68P(d), 2u);
    EXPECT_EQ(CtlQuery70P(d), 0u);
    EXPECT_EQ(Label(d, 0), u"cherry");
    EXPECT_EQ(Label(d, 1, 4), u"app");  // at most size characters with the 0
    EXPECT_EQ(CtlQuery72Args(d, 1), 0u);
    CtlDropListSetItemValue(d, ~0u, 55);  // ~0: the last item
    EXPECT_EQ(CtlQuery72Args(d, 1), 55u);
    // Select ~0: the last item; on an empty list, none.
    CtlSend75W(d, ~0u);
    EXPECT_EQ(CtlQuery70P(d), 1u);
    CtlSend75W(empty, ~0u);
    EXPECT_EQ(CtlQuery70P(empty), ~0u);
    EXPECT_EQ(CtlNotesJoin(), "");  // selecting by message tells nothing
    // Clear: no items, no selection.
    FrSendMsg(d, CTLDROPLIST_CLEAR, 0, 0);
    EXPECT_EQ(CtlQuery68P(d), 0u);
    EXPECT_EQ(CtlQuery70P(d), ~0u);
}

TEST_F(DropListTest, PopupRowsCarryDisabledAndOneLineFlags) {
    FrameId d = MakeDrop(CTLDROPLIST_STYLE_ONELINE, {0, 1});
    CtlDropListAddDisabledItem(d, TextEncodeId(2), 7);
    CtlSend75W(d, 1);
    CtlSend73(d);
    StandInList* p = Popup(d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, (std::vector<uint32_t>{2, 2, 3}));
    EXPECT_EQ(p->masks, 0x22u);
    EXPECT_EQ(p->texts[2], std::u16string(TextEncodeId(2)));
    EXPECT_EQ(p->selected, 1u);  // the selection shown in the popup
    // Selecting by message follows in the open popup.
    CtlSend75W(d, 0);
    EXPECT_EQ(p->selected, 0u);

    FrameId plain = MakeDrop(0, {0});
    CtlDropListAddDisabledItem(plain, TextEncodeId(1), 0);
    CtlSend73(plain);
    EXPECT_EQ(Popup(plain)->flags, (std::vector<uint32_t>{0, 1}));
}

TEST_F(DropListTest, PopupHangsBelowOrRisesAboveTheField) {
    struct Case {
        float fieldY;
        float x, y, w, h;  // the popup in the field's client coordinates
    } cases[] = {
        // Room below: {x0 + 5, y0 - 30 + -2}, width 100 - 5 + 10, 3 rows of 10.
        {300, 5, -32, 105, 30},
        // At y 10 the corner would be at 10 - 32 < 0: it goes to y1 + 4 = 24.
        {10, 5, 24, 105, 30},
    };
    for (const Case& c : cases) {
        g_info = CtlDropListPopupInfo{nullptr, 5, 10, -2, 4};
        FrameId d = MakeDrop(0, {0, 1, 2}, c.fieldY);
        CtlSend73(d);
        Paint();
        const FrameId popup = FrGetChild(d, 0);
        ASSERT_NE(popup, 0u);
        FrPoint pos;
        FrSize size;
        FrGetGeometry(popup, &pos, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(pos.x, c.x) << c.fieldY;
        EXPECT_FLOAT_EQ(pos.y, c.y) << c.fieldY;
        EXPECT_FLOAT_EQ(size.width, c.w) << c.fieldY;
        EXPECT_FLOAT_EQ(size.height, c.h) << c.fieldY;
        FrDestroy(d);
    }
    // The maximum height offered to the popup's measurement.
    FrameId d = MakeDrop(0, {0, 1, 2});
    const float h = 12;
    uint32_t word;
    std::memcpy(&word, &h, 4);
    CtlSend74Args1(d, word);
    CtlSend73(d);
    Paint();
    FrSize size;
    FrGetGeometry(FrGetChild(d, 0), nullptr, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.height, 30);  // the stand-in wants its rows whatever the offer
}

TEST_F(DropListTest, PressDragAndReleasePicksARow) {
    // Field at y 300, popup below it: row r lies at y -5 - 10 r of the field.
    FrameId d = MakeDrop(0, {0, 1, 2});
    MouseAt(d, FR_MSG_MOUSE_DOWN, 50, 10, 1);
    EXPECT_EQ(CtlNotesJoin(), "8:0");
    Paint();
    StandInList* p = Popup(d);
    ASSERT_NE(p, nullptr);
    MouseAt(d, FR_MSG_MOUSE_MOVE, 50, -15, 1);  // dragged over row 1
    EXPECT_EQ(p->selected, 1u);
    EXPECT_EQ(CtlQuery70P(d), ~0u);           // only the popup follows the drag
    MouseAt(d, FR_MSG_MOUSE_UP, 50, -25, 0);  // released over row 2
    EXPECT_EQ(CtlQuery70P(d), 2u);
    EXPECT_EQ(CtlNotesJoin(), "6:2 7:0");
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);

    // A release over the field leaves the popup open; a second press closes it.
    MouseAt(d, FR_MSG_MOUSE_DOWN, 50, 10, 1);
    MouseAt(d, FR_MSG_MOUSE_UP, 50, 10, 0);
    EXPECT_EQ(CtlDropListIsOpen(d), 1u);
    MouseAt(d, FR_MSG_MOUSE_DOWN, 50, 10, 1);
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);
    EXPECT_EQ(CtlNotesJoin(), "8:0 7:0");

    // The popup's own release notification (row in the record's first word).
    CtlSend73(d);
    uint32_t rec[4] = {0, 0, 0, 0};
    FrNotifyParent(FrGetChild(d, 0), 10, reinterpret_cast<FrWord>(rec), 0);
    EXPECT_EQ(CtlQuery70P(d), 0u);
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0 7:0");

    // Hovering over the open popup without a button selects its row there.
    CtlSend73(d);
    Paint();
    const FrameId popup = FrGetChild(d, 0);
    MouseAt(popup, FR_MSG_MOUSE_MOVE, 5, 25, 0);  // row 0 of 3, from the top
    EXPECT_EQ(Popup(d)->selected, 0u);
    MouseAt(popup, FR_MSG_MOUSE_MOVE, 5, 5, 0);
    EXPECT_EQ(Popup(d)->selected, 2u);
}

TEST_F(DropListTest, ArrowKeysOpenAndStep) {
    FrameId d = MakeDrop(0, {0, 1, 2});
    // Closed: Up and Escape are not handled; Down opens without selecting.
    EXPECT_EQ(Key(d, 31), 0u);
    EXPECT_EQ(Key(d, 9), 0u);
    EXPECT_EQ(Key(d, 28), 1u);
    EXPECT_EQ(CtlDropListIsOpen(d), 1u);
    EXPECT_EQ(CtlQuery70P(d), ~0u);
    EXPECT_EQ(CtlNotesJoin(), "8:0");
    // Open: Down from none selects 0, then steps, kept at the last item.
    struct Step {
        uint32_t key, selected;
        const char* notes;
    } steps[] = {
        {28, 0, "6:0"}, {30, 1, "6:1"}, {28, 2, "6:2"}, {28, 2, ""},
        {31, 1, "6:1"}, {29, 0, "6:0"}, {31, 0, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Key(d, s.key), 1u);
        EXPECT_EQ(CtlQuery70P(d), s.selected) << s.key;
        EXPECT_EQ(Popup(d)->selected, s.selected) << s.key;
        EXPECT_EQ(CtlNotesJoin(), s.notes) << s.key;
    }
    // Up from none selects the last item; Return closes.
    CtlSend75W(d, 0);
    FrameId e = MakeDrop(0, {0, 1, 2});
    Key(e, 28);
    CtlNotesJoin();
    EXPECT_EQ(Key(e, 31), 1u);
    EXPECT_EQ(CtlQuery70P(e), 2u);
    EXPECT_EQ(Key(e, 20), 1u);
    EXPECT_EQ(CtlDropListIsOpen(e), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:2 7:0");
    // An empty list: Up and Down change nothing.
    FrameId empty = MakeDrop(0, {});
    Key(empty, 28);
    EXPECT_EQ(Key(empty, 31), 1u);
    EXPECT_EQ(Key(empty, 28), 1u);
    EXPECT_EQ(CtlQuery70P(empty), ~0u);
    EXPECT_EQ(CtlNotesJoin(), "8:0");
}

TEST_F(DropListTest, TypeAheadMatchesPrefixesForASecond) {
    // apple, Brown, bread, BRICK.
    FrameId d = MakeDrop(CTL_STYLE_TABSTOP, {0, 1, 2, 3});
    EXPECT_EQ(Key(d, 'B'), 0u);  // closed: goes on
    CtlSend73(d);
    EXPECT_EQ(FrGetFocus(), d);
    Key(d, 'B');
    EXPECT_EQ(CtlQuery70P(d), 1u);  // "b": Brown is the first
    Key(d, 'R');
    Key(d, 'I');
    EXPECT_EQ(CtlQuery70P(d), 3u);  // "bri" in any letter case
    EXPECT_EQ(CtlNotesJoin(), "6:1 6:3");
    FrTimerTick(0.5f);
    Key(d, 'X');  // "brix": no match, selection stays
    EXPECT_EQ(CtlQuery70P(d), 3u);
    FrTimerTick(1.1f);  // a second after the last key: typing starts over
    Key(d, 'A');
    EXPECT_EQ(CtlQuery70P(d), 0u);
    FrTimerTick(1.1f);
    Key(d, 'b');  // key codes are taken as they come: 'b' matches B too
    EXPECT_EQ(CtlQuery70P(d), 1u);

    // Without the tab-stop style there is no type-ahead.
    FrameId plain = MakeDrop(0, {0, 1});
    CtlSend73(plain);
    EXPECT_EQ(Key(plain, 'B'), 0u);
    EXPECT_EQ(CtlQuery70P(plain), ~0u);
}

TEST_F(DropListTest, TypeAheadStopsAtThirtyTwoCharacters) {
    // "a" and 31 a's: labels are read 31 characters at a time.
    FrameId d = MakeDrop(CTL_STYLE_TABSTOP, {5, 6});
    CtlSend73(d);
    Key(d, 'a');
    EXPECT_EQ(CtlQuery70P(d), 0u);
    for (int i = 0; i < 30; ++i) Key(d, 'a');
    EXPECT_EQ(CtlQuery70P(d), 1u);  // 31 a's
    Key(d, 'a');                    // 32: longer than any readable label
    Key(d, 'b');                    // 33: dropped
    Key(d, 'b');
    EXPECT_EQ(CtlQuery70P(d), 1u);
    FrTimerTick(1.1f);
    Key(d, 'a');
    EXPECT_EQ(CtlQuery70P(d), 0u);
}

TEST_F(DropListTest, SortingKeepsTheSelectionOnItsItem) {
    // cherry, apple, zz, Brown (values 104, 100, 107, 101).
    FrameId d = MakeDrop(0, {4, 0, 7, 1});
    CtlSend75W(d, 0);  // cherry
    CtlSend76W(d, ByText);
    // Code-unit order: "Brown" < "apple" < "cherry" < "zz".
    const char16_t* order[] = {u"Brown", u"apple", u"cherry", u"zz"};
    const uint32_t values[] = {101, 100, 104, 107};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Label(d, i), order[i]);
        EXPECT_EQ(CtlQuery72Args(d, i), values[i]);
    }
    EXPECT_EQ(CtlQuery70P(d), 2u);
    EXPECT_EQ(Label(d, CtlQuery70P(d)), u"cherry");
}

// Nothing decoded yet: the labels arrive one by one after the selection was
// set, each sorting the items again while the undecoded ones stay unordered.
TEST_F(DropListTest, LabelsDecodedLaterSortAndTheSelectionFollows) {
    const std::vector<std::u16string> strings = {
        u"apple", u"Brown", u"bread", u"BRICK", u"cherry", u"a", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        u"zz"};
    FakeFiles::Reset();  // the text file comes only after the selection
    FrameId late = FrCreate(m_parent, 0, 2, CtlDropListProc, 0, nullptr);
    CtlSend76W(late, ByText);
    const uint32_t ids[] = {7, 4, 3, 0, 2, 1, 4, 5};
    for (uint32_t id : ids) CtlDropListAddItem(late, TextEncodeId(id), id);
    CtlSend75W(late, 5);  // text id 1, "Brown"
    EXPECT_EQ(CtlQuery72Args(late, 5), 1u);
    Strings(strings);
    Decode();
    std::vector<std::u16string> got;
    for (uint32_t i = 0; i < 8; ++i) got.push_back(Label(late, i));
    std::vector<std::u16string> want{u"zz",    u"cherry", u"BRICK",  u"apple",
                                     u"bread", u"Brown",  u"cherry", u"a"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(Label(late, CtlQuery70P(late)), u"Brown");
    EXPECT_EQ(CtlQuery72Args(late, CtlQuery70P(late)), 1u);
}

TEST_F(DropListTest, FieldButtonAndLabelDrawing) {
    FrameId d = MakeDrop(0, {0, 1});
    CtlSend75W(d, 1);
    FontLog().models.clear();
    Paint();
    // Frame {0, 0, 100, 20} in content coordinates: a 20 x 20 button at the
    // right end, then the field; the margins take 16 off the right.
    std::vector<CtlItem> items = CtlLayerItems(d, 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, "model:" + CtlSolid(64, 64, 64, 255));
    EXPECT_FLOAT_EQ(items[0].rect[0], 80);
    EXPECT_FLOAT_EQ(items[0].rect[2], 100);
    EXPECT_EQ(items[1].kind, "model:" + CtlSolid(32, 32, 32, 255));
    EXPECT_FLOAT_EQ(items[1].rect[0], 0);
    EXPECT_FLOAT_EQ(items[1].rect[2], 80);
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"Brown");
    CtlSend73(d);
    Paint();
    EXPECT_EQ(CtlLayerItems(d, 0)[0].kind, "model:" + CtlSolid(128, 128, 255, 255));
    // Measure: the widest decoded label ("apple" and "Brown", 8 x 5 - 1) or
    // the line height.
    EXPECT_FLOAT_EQ(Measure(d).width, 39);
    EXPECT_FLOAT_EQ(Measure(d).height, 16);
}

TEST_F(DropListTest, DefaultPopupIsAListOnBlack) {
    FrameId d = FrCreate(m_parent, 0, 1, CtlDropListProc, 0, nullptr);
    FrSetPosition(d, FrPoint{10, 300}, FrSize{100, 20});
    CtlDropListAddItem(d, TextEncodeId(0), 0);
    CtlSend73(d);
    const FrameId popup = FrGetChild(d, 0);
    ASSERT_NE(popup, 0u);
    EXPECT_TRUE(FrHasHandler(popup, CtlDropListPopupProc));
    EXPECT_TRUE(FrHasHandler(popup, CtlListProc));  // its base class
    Paint();
    bool black = false;
    for (const CtlItem& it : CtlLayerItems(popup, 0))
        black = black || it.kind == "model:" + CtlSolid(0, 0, 0, 255);
    EXPECT_TRUE(black);
}

TEST_F(DropListTest, FocusLossAndHidingClose) {
    FrameId d = MakeDrop(CTL_STYLE_TABSTOP, {0, 1});
    CtlSend73(d);
    EXPECT_EQ(FrGetFocus(), d);
    FrSetFocus(0);
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);
    CtlSend73(d);
    FrShow(d, 0);
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);
    EXPECT_EQ(CtlNotesJoin(), "7:0 7:0");
}

TEST_F(DropListTest, LocaleChangeRequestsEveryLabelAgain) {
    // Each label drops its decoded part and is decoded again, in place.
    FrameId d = MakeDrop(0, {0, 1});
    CtlSend75W(d, 1);
    for (uint32_t flag : {1u, 2u}) {
        LocaleChanged(flag);
        Decode();
        EXPECT_EQ(Label(d, 0), u"apple");
        EXPECT_EQ(Label(d, 1), u"Brown");
        EXPECT_EQ(CtlQuery70P(d), 1u);
    }
}

TEST_F(DropListTest, RealListPopupShowsRowsAndPicks) {
    // The default popup over the list control: rows, flags, keys, type-ahead
    // and the list's activation all meet the drop-down's item indices.
    FrameId d = FrCreate(m_parent, CTL_STYLE_TABSTOP, 1, CtlDropListProc, 0, nullptr);
    FrSetPosition(d, FrPoint{10, 300}, FrSize{100, 20});
    for (uint32_t id : {0u, 1u, 2u, 3u}) CtlDropListAddItem(d, TextEncodeId(id), 100 + id);
    CtlDropListAddDisabledItem(d, TextEncodeId(4), 104);
    Decode();
    CtlSend75W(d, 1);
    CtlSend73(d);
    const FrameId popup = FrGetChild(d, 0);
    ASSERT_NE(popup, 0u);
    Decode();
    Paint();
    auto get = [&](uint32_t msg) {
        uint32_t v = ~0u;
        FrSendMsg(popup, msg, reinterpret_cast<FrWord>(&v), 0);
        return v;
    };
    EXPECT_EQ(get(CTLLIST_GETCOUNT), 5u);
    EXPECT_EQ(get(CTLLIST_GETSELECTION), 1u);
    const char16_t* want[] = {u"apple", u"Brown", u"bread", u"BRICK", u"cherry"};
    for (uint32_t row = 0; row < 5; ++row) {
        char16_t buf[16] = {};
        CtlListField f{};
        f.mask = CTLLIST_FIELD_TEXT | CTLLIST_FIELD_FLAGS;
        f.row = row;
        f.textSize = 16;
        f.text = buf;
        FrSendMsg(popup, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&f), 0);
        EXPECT_EQ(std::u16string(buf), want[row]) << row;
        EXPECT_EQ(f.flags & CTLLIST_CELL_DISABLED, row == 4 ? CTLLIST_CELL_DISABLED : 0u) << row;
    }
    CtlNotesJoin();
    // Keys step the drop-down and the real list follows.
    Key(d, 28);
    EXPECT_EQ(CtlQuery70P(d), 2u);
    EXPECT_EQ(get(CTLLIST_GETSELECTION), 2u);
    // Type-ahead: "bri" finds BRICK.
    for (char16_t c : {u'B', u'R', u'I'}) Key(d, c);
    EXPECT_EQ(CtlQuery70P(d), 3u);
    EXPECT_EQ(get(CTLLIST_GETSELECTION), 3u);
    EXPECT_EQ(CtlNotesJoin(), "6:2 6:1 6:3");
    // The list's activation of row 0 picks item 0 and closes the popup.
    CtlListActivate a{0, 0, 0, 0};
    FrSendMsg(popup, CTLLIST_ACTIVATE, reinterpret_cast<FrWord>(&a), 0);
    EXPECT_EQ(CtlQuery70P(d), 0u);
    EXPECT_EQ(CtlQuery72Args(d, 0), 100u);
    EXPECT_EQ(CtlDropListIsOpen(d), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0 7:0");
}

}  // namespace
