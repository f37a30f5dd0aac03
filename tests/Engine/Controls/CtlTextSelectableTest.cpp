// Selectable text item: natural order, highlight by selection and mouse,
// the number column, measuring, the mouse protocol inside a selecting frame
// list (driven by routed platform mouse events), encoded texts and misuse.

#include "Engine/Controls/CtlTextSelectable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrMouse.h"

namespace {

class TextSelTest : public ControlTest {
protected:
    static void Set(FrameId f, const char16_t* text) {
        FrSendMsg(f, CTLTEXTSEL_SETPLAINTEXT, reinterpret_cast<FrWord>(text), 0);
    }
    static std::u16string Text(FrameId f) {
        Array<char16_t> a;
        a.Append(u'x');  // emptied first
        CtlTextSelectableGetText(f, &a);
        std::u16string s(a.Data(), a.Count());
        return s;
    }
    // Platform mouse events at (x, y) in frame units on the 800 x 600 screen.
    static void Move(float x, float y, uint32_t held = 0) {
        FrMouseEvent e{0, 0, x / 800.0f, y / 600.0f, held, 0};
        FrMouseOnMove(&e);
    }
    static void Down(float x, float y) {
        FrMouseEvent e{0, 0, x / 800.0f, y / 600.0f, 1, 0};
        FrMouseOnDown(&e);
    }
    static void Up(float x, float y) {
        FrMouseEvent e{0, 0, x / 800.0f, y / 600.0f, 0, 0};
        FrMouseOnUp(&e);
    }
    static std::string Highlight(FrameId f) {
        std::vector<CtlItem> items = CtlLayerItems(f, 0);
        if (items.empty()) return "none";
        return items.size() == 1 ? items[0].kind : "items:" + std::to_string(items.size());
    }
};

TEST(TextSelCompare, NaturalOrder) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int32_t expect;
    } cases[] = {
        {u"a2", u"a10", -1},       // 2 < 10, equal text after them
        {u"a10", u"a2", 1},        //
        {u"a010", u"a9", -1},      // a leading 0 reads octal: 8 < 9
        {u"a0x10", u"a15", 1},     // 0x reads hexadecimal: 16 > 15
        {u"a1", u"a01", 0},        // 1 and octal 1
        {u"a2b", u"a10a", 1},      // the characters after the numbers differ: b > a
        {u"a2b10", u"a10b2", -1},  // the first numbers decide at the next digit run
        {u"abc", u"abd", -1},      //
        {u"ab", u"abc", -1},       // the terminator sorts first
        {u"", u"", 0},             //
        {u"x2y3", u"x2y10", -1},
        {u"B", u"a", -1},  // 16-bit values, no case folding
    };
    for (const Case& c : cases) {
        std::u16string a(c.a), b(c.b);
        EXPECT_EQ(CtlTextSelectableCompareText(c.a, c.b), c.expect)
            << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
        EXPECT_EQ(CtlTextSelectableCompareText(c.b, c.a), -c.expect)
            << std::string(b.begin(), b.end()) << " / " << std::string(a.begin(), a.end());
    }
}

TEST_F(TextSelTest, HighlightFollowsSelectionAndTheMouse) {
    FrameId f = Make(CtlTextSelectableProc, 0, 100, 20);
    Set(f, u"ab");
    Paint();
    EXPECT_EQ(Highlight(f), "none");
    Move(50, 20);  // over the item (10..110, 10..30)
    ASSERT_TRUE(FrIsMouseOver(f));
    Paint();
    EXPECT_EQ(Highlight(f), "model:" + CtlSolid(64, 64, 64, 255));
    // Over the client rectangle: 100 x 20 less margins 1, 0, 1, 2.
    std::vector<CtlItem> quad = CtlLayerItems(f, 0);
    EXPECT_FLOAT_EQ(quad[0].rect[0], 0);
    EXPECT_FLOAT_EQ(quad[0].rect[1], 0);
    EXPECT_FLOAT_EQ(quad[0].rect[2], 98);
    EXPECT_FLOAT_EQ(quad[0].rect[3], 18);
    FrSendMsg(f, CTLTEXTSEL_SELECT, 0, 0);
    EXPECT_EQ(CtlTextSelectableIsSelected(f), 1u);
    Paint();
    EXPECT_EQ(Highlight(f), "model:" + CtlSolid(150, 150, 150, 255));
    Move(700, 500);
    Paint();
    EXPECT_EQ(Highlight(f), "model:" + CtlSolid(128, 128, 128, 255));
    // Made unselectable while selected: it says so, and draws no highlight.
    FrSendMsg(f, CTLTEXTSEL_SETSELECTABLE, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    EXPECT_EQ(CtlTextSelectableIsSelectable(f), 0u);
    Move(50, 20);
    Paint();
    EXPECT_EQ(Highlight(f), "none");
    FrSendMsg(f, CTLTEXTSEL_SETSELECTABLE, 0, 0);  // unchanged: no notification
    EXPECT_EQ(CtlNotesJoin(), "");
}

// Records the rectangles of the draw requests (75 number, 74 text).
std::vector<std::string> g_draws;
uint32_t DrawSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLTEXTSEL_DRAWTEXT || msg->msgId == CTLTEXTSEL_DRAWNUMBER) {
        const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
        std::u16string t(d->text);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%u:%s@%g,%g,%g,%g/%u", msg->msgId,
                      std::string(t.begin(), t.end()).c_str(), d->rect[0], d->rect[1], d->rect[2],
                      d->rect[3], d->layoutOptions);
        g_draws.push_back(buf);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(TextSelTest, NumberColumnTakesItsWidthFromTheLeftEdge) {
    // Content coordinates start at the client corner, inside the left margin
    // of 1: the frame rectangle of a 100 x 20 item is {-1, 0, 99, 20}.
    struct Case {
        float width;
        uint32_t style;
        std::vector<std::string> draws;
    } cases[] = {
        {100, 0, {"75:42@-1,0,29,20/0", "74:ab@29,0,99,20/0"}},
        {20, CTLTEXTSEL_STYLE_ONELINE, {"75:42@-1,0,19,20/0", "74:ab@19,0,19,20/16"}},
    };
    for (const Case& c : cases) {
        FrameId f = Make(CtlTextSelectableProc, c.style, c.width, 20);
        FrPushHandler(f, DrawSpy, 0);
        Set(f, u"ab");
        CtlTextSelectableSetNumber(f, 42, 30);
        g_draws.clear();
        Paint();
        EXPECT_EQ(g_draws, c.draws) << c.width;
        FrDestroy(f);
    }
    // Negative numbers are formatted signed.
    FrameId f = Make(CtlTextSelectableProc, 0, 100, 20);
    FrPushHandler(f, DrawSpy, 0);
    CtlTextSelectableSetNumber(f, static_cast<uint32_t>(-7), 30);
    g_draws.clear();
    Paint();
    EXPECT_EQ(g_draws, (std::vector<std::string>{"75:-7@-1,0,29,20/0"}));
    CtlTextSelNumber n{0, 0};
    FrSendMsg(f, CTLTEXTSEL_GETNUMBER, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_EQ(n.number, static_cast<uint32_t>(-7));
    EXPECT_FLOAT_EQ(n.width, 30);
}

TEST_F(TextSelTest, MeasuresTextNumberAndEmptyItems) {
    FrameId plain = Make(CtlTextSelectableProc, 0, 100, 20);
    FrameId one = Make(CtlTextSelectableProc, CTLTEXTSEL_STYLE_ONELINE, 100, 20);
    // The test font: lines 16 high, n letters 8 n - 1 wide.
    EXPECT_FLOAT_EQ(Measure(plain).width, 0);
    EXPECT_FLOAT_EQ(Measure(plain).height, 0);
    EXPECT_FLOAT_EQ(Measure(one).width, 0);
    EXPECT_FLOAT_EQ(Measure(one).height, 16);
    EXPECT_FLOAT_EQ(Measure(one, 100, 10).height, 10);
    Set(plain, u"ab");
    EXPECT_FLOAT_EQ(Measure(plain).width, 15);
    EXPECT_FLOAT_EQ(Measure(plain).height, 16);
    CtlTextSelectableSetNumber(plain, 42, 30);
    EXPECT_FLOAT_EQ(Measure(plain).width, 15 + 30);
    EXPECT_FLOAT_EQ(Measure(plain, 40, 1000).width, 40);
    CtlTextSelectableSetNumber(one, 1, 30);
    EXPECT_FLOAT_EQ(Measure(one).width, 30);
    EXPECT_FLOAT_EQ(Measure(one).height, 16);
    EXPECT_FLOAT_EQ(Measure(one, 20, 12).width, 20);
    EXPECT_FLOAT_EQ(Measure(one, 20, 12).height, 12);
    // The frame adds the margins 1, 0, 1, 2.
    FrSize s = FrMeasure(plain, FrSize{1000, 1000});
    EXPECT_FLOAT_EQ(s.width, 1 + 45 + 1);
    EXPECT_FLOAT_EQ(s.height, 18);
}

TEST_F(TextSelTest, DisabledTextIsGreyAndADisabledSelectionIsGivenUp) {
    FrameId f = Make(CtlTextSelectableProc, 0, 100, 20);
    Set(f, u"ab");
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().colour, 0xFFFFFFFFu);  // the style's colour
    FrSendMsg(f, CTLTEXTSEL_SELECT, 0, 0);
    FrEnable(f, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    FontLog().models.clear();
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().colour, 0xFF808080u);
    FrEnable(f, 1);
    FrEnable(f, 0);  // not selected any more only when the list says so
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    FrSendMsg(f, CTLTEXTSEL_UNSELECT, 0, 0);
    FrEnable(f, 1);
    FrEnable(f, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(TextSelTest, SameTextAgainChangesNothingAndNullClears) {
    FrameId f = Make(CtlTextSelectableProc, CTLTEXTSEL_STYLE_ONELINE, 100, 20);
    EXPECT_EQ(Text(f), std::u16string(1, 0));
    Set(f, u"abc");
    EXPECT_EQ(Text(f), std::u16string(u"abc", 4));
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 1u);
    Set(f, u"abc");  // nothing to repaint
    FontLog().models.clear();
    Paint();
    EXPECT_TRUE(FontLog().models.empty());
    FrSendMsg(f, CTLTEXTSEL_SETPLAINTEXT, 0, 0);
    EXPECT_EQ(Text(f), std::u16string(1, 0));
    EXPECT_FLOAT_EQ(Measure(f).height, 16);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 0u);
}

// The parent of a list: "code:word1", and "6[child:code]" for an item's notification.
std::vector<std::string> g_notes;
uint32_t RecordingParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
            const auto* r = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            g_notes.push_back("6[" + std::to_string(r->childId) + ":" + std::to_string(r->code) +
                              "]");
            // The chosen notification carries the deciding mouse record.
            if (r->code == CTLTEXTSEL_NOTIFY_CHOSEN) {
                EXPECT_EQ(reinterpret_cast<const FrameMouseMsg*>(r->word1)->button, 0u);
            }
        } else if (n->code >= 6) {
            g_notes.push_back(std::to_string(n->code) + ":" + std::to_string(n->word1));
        }
    }
    return FrDefProc(msg, w, l);
}

std::string TakeNotes() {
    std::string all;
    for (const std::string& s : g_notes) all += (all.empty() ? "" : " ") + s;
    g_notes.clear();
    return all;
}

class TextSelListTest : public TextSelTest {
protected:
    // A selecting list at (10, 10), 200 x 100, with one-line items "one",
    // "two", "three" (18 high with their margins): item 1 covers y 92..110,
    // item 2 y 74..92, item 3 y 56..74.
    void Build(uint32_t itemStyle, uint32_t listStyle = 0) {
        g_notes.clear();
        FrameId window = FrCreate(m_parent, 0, 9, RecordingParent, 0, nullptr);
        FrSetPosition(window, FrPoint{0, 0}, FrSize{800, 600});
        m_list = FrCreate(window, listStyle, 1, CtlFrameListSelectProc, 0, nullptr);
        FrSetPosition(m_list, FrPoint{10, 10}, FrSize{200, 100});
        const char16_t* texts[] = {u"one", u"two", u"three"};
        for (uint32_t i = 0; i < 3; ++i) {
            m_items[i] = CtlQuery65Args4(m_list, itemStyle | CTLTEXTSEL_STYLE_ONELINE, i + 1,
                                         CtlTextSelectableProc, 0);
            Set(m_items[i], texts[i]);
        }
        Paint();
        Move(700, 500);
    }
    std::string Selected() {
        std::string s;
        for (uint32_t i = 0; i < 3; ++i)
            s += CtlTextSelectableIsSelected(m_items[i]) ? std::to_string(i + 1) : "";
        return s;
    }
    FrameId m_list = 0;
    FrameId m_items[3] = {};
};

TEST_F(TextSelListTest, PressSelectsAndChooses) {
    Build(0);
    Move(50, 80);
    Down(50, 80);
    EXPECT_EQ(TakeNotes(), "8:2 6[2:8]");
    EXPECT_EQ(Selected(), "2");
    Up(50, 80);
    EXPECT_EQ(TakeNotes(), "");
    // Pressing the selected item again only chooses it.
    Down(50, 80);
    EXPECT_EQ(TakeNotes(), "6[2:8]");
    Up(50, 80);
    Move(50, 100);
    Down(50, 100);
    EXPECT_EQ(TakeNotes(), "7:2 8:1 6[1:8]");
    EXPECT_EQ(Selected(), "1");
    Up(50, 100);
    // An unselectable item ignores the mouse.
    FrSendMsg(m_items[2], CTLTEXTSEL_SETSELECTABLE, 0, 0);
    Move(50, 60);
    Down(50, 60);
    Up(50, 60);
    EXPECT_EQ(TakeNotes(), "");
    EXPECT_EQ(Selected(), "1");
    // The selected item made unselectable: the list drops the selection.
    FrSendMsg(m_items[0], CTLTEXTSEL_SETSELECTABLE, 0, 0);
    EXPECT_EQ(TakeNotes(), "7:1");
    EXPECT_EQ(Selected(), "");
}

TEST_F(TextSelListTest, ChooseOnUpNeedsTheReleaseOverTheItem) {
    Build(CTLTEXTSEL_STYLE_CHOOSEONUP);
    Move(50, 80);
    Down(50, 80);
    EXPECT_EQ(TakeNotes(), "8:2");
    Up(50, 80);
    EXPECT_EQ(TakeNotes(), "6[2:8]");
    Down(50, 80);
    Move(50, 300, 1);
    Up(50, 300);  // released elsewhere: not chosen
    EXPECT_EQ(TakeNotes(), "");
}

TEST_F(TextSelListTest, HoverSelectFollowsTheMouse) {
    Build(CTLTEXTSEL_STYLE_HOVERSELECT, CTLFRAMELIST_STYLE_MOVESELECTION);
    Move(50, 80);
    EXPECT_EQ(TakeNotes(), "8:2");
    Move(60, 60);
    EXPECT_EQ(TakeNotes(), "7:2 8:3");
    EXPECT_EQ(Selected(), "3");
    Move(61, 61);  // already selected: no request
    EXPECT_EQ(TakeNotes(), "");
    // Disabled while selected: the list moves the selection on (none after
    // item 3, so back to item 2).
    FrEnable(m_items[2], 0);
    EXPECT_EQ(TakeNotes(), "7:3 8:2");
}

TEST_F(TextSelListTest, CompareSortsItemsByTheirShownText) {
    Build(0);
    Set(m_items[0], u"a10");
    Set(m_items[1], u"b");
    Set(m_items[2], u"a2");
    CtlSend78W(m_list, reinterpret_cast<FrWord>(CtlTextSelectableCompare));
    uint32_t id = 0;
    FrameId f = 0;
    std::string order;
    CtlSend67Args4(m_list, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
    while (f) {
        order += std::to_string(id);
        CtlSend67Args4(m_list, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
    }
    EXPECT_EQ(order, "312");
    EXPECT_EQ(CtlTextSelectableCompare(m_items[1], m_items[2]), 1u);
    EXPECT_EQ(CtlTextSelectableCompare(m_items[2], m_items[1]), 0u);
}

class TextSelDecodeTest : public ControlTextTest {};

TEST_F(TextSelDecodeTest, EncodedTextDecodesNotifiesAndDecodesAgainOnLocaleChange) {
    FrameId f = Make(CtlTextSelectableProc, CTLTEXTSEL_STYLE_ONELINE, 100, 20,
                     reinterpret_cast<FrWord>(TextEncodeId(3)));
    Array<char16_t> a;
    CtlTextSelectableGetText(f, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(1, 0));
    Strings({u"s0", u"s1", u"s2", u"three"});
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    CtlTextSelectableGetText(f, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(u"three", 6));
    EXPECT_FLOAT_EQ(Measure(f).width, 39);  // 8 x 5 - 1
    // The same words again: no new decoding.
    FrSendMsg(f, CTLTEXTSEL_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(3)), 0);
    EXPECT_EQ(FrTextRequestCount(), 0u);
    // The broadcast's second word comes back as the caller word.
    LocaleChanged(5);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "9:5");
    CtlTextSelectableGetText(f, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(u"three", 6));
    // Another text, then none.
    FrSendMsg(f, CTLTEXTSEL_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(1)), 0);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    CtlTextSelectableGetText(f, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(u"s1", 3));
    FrSendMsg(f, CTLTEXTSEL_SETTEXT, 0, 0);
    CtlTextSelectableGetText(f, &a);
    EXPECT_EQ(std::u16string(a.Data(), a.Count()), std::u16string(1, 0));
    LocaleChanged(5);
    EXPECT_EQ(FrTextRequestCount(), 0u);
}

TEST_F(TextSelTest, MisuseIsFatal) {
    FrameId f = Make(CtlTextSelectableProc, 0, 100, 20);
    EXPECT_DEATH(FrSendMsg(f, CTLTEXTSEL_UNSELECT, 0, 0), "CtlTextSelectable");
    FrSendMsg(f, CTLTEXTSEL_SELECT, 0, 0);
    EXPECT_DEATH(FrSendMsg(f, CTLTEXTSEL_SELECT, 0, 0), "CtlTextSelectable");
    FrSendMsg(f, CTLTEXTSEL_UNSELECT, 0, 0);
    FrSendMsg(f, CTLTEXTSEL_SETSELECTABLE, 0, 0);
    EXPECT_DEATH(FrSendMsg(f, CTLTEXTSEL_SELECT, 0, 0), "CtlTextSelectable");
    EXPECT_DEATH(FrSendMsg(f, CTLTEXTSEL_GETSELECTED, 0, 0), "CtlTextSelectable");
    EXPECT_DEATH(FrSendMsg(f, CTLTEXTSEL_GETNUMBER, 0, 0), "CtlTextSelectable");
    EXPECT_DEATH(CtlTextSelectableCompareText(nullptr, u"a"), "CtlTextSelectable");
}

}  // namespace
