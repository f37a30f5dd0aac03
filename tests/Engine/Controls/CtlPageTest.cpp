// Tabbed pages: the tab width cap and its row layout, wrapping, measuring,
// selection by tab click and by message, the hidden single tab and the
// procedures given by the metrics; the text button's activation, colours,
// texts and decoding.

#include "Engine/Controls/CtlPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrMouse.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CtlPageTabCap, FindsTheWidthThatFitsAndStopsAtZero) {
    struct Case {
        std::vector<float> widths;
        float gap, avail, cap;
    } cases[] = {
        // 50 + 50 + 50 + 3 gaps = 153 fits into 200: no cap.
        {{50, 50, 50}, 1, 200, kInf},
        // 200 > 150: cap 100, then 60 (sum 166), then 40; the share 150 / 3 = 50
        // is above 40, so the cap is the share: 50 + 50 + 40 = 140 fits.
        {{100, 60, 40}, 2, 150, 50},
        // 200 > 170: cap 100, then 60: 60 + 60 + 40 = 160 fits; shares 56.7 never win.
        {{100, 60, 40}, 0, 170, 60},
        // Equal widths: the cap drops to 0 at once and the share (30) wins.
        {{80, 80, 80}, 0, 90, 30},
        // Nothing fits: the gaps alone need 10 with no room; the cap ends at 0
        // rather than searching forever.
        {{10, 10}, 5, 0, 0},
        {{0, 0}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const float cap =
            CtlPageTabCap(c.widths.data(), static_cast<uint32_t>(c.widths.size()), c.gap, c.avail);
        if (std::isinf(c.cap))
            EXPECT_TRUE(std::isinf(cap)) << c.avail;
        else
            EXPECT_FLOAT_EQ(cap, c.cap) << c.avail;
    }
}

// Tabs measure to the widths of this table (index = page id); pages to {40 + id, 30 + id}.
float g_tabWidths[4] = {100, 60, 40, 20};
CtlPageMetrics g_metrics{};
uint32_t g_hiddenAsked = 0;

uint32_t FixedTabProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
        return 0;
    }
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = g_tabWidths[~FrGetChildId(msg->frameId)];
        m->size[1] = 20;
        return 0;
    }
    return FrDefProc(msg, w, l);
}
uint32_t OtherTabProc(FrameMsg* msg, FrWord w, FrWord l) { return FixedTabProc(msg, w, l); }

uint32_t PageBodyProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = 40.f + static_cast<float>(FrGetChildId(msg->frameId));
        m->size[1] = 30.f + static_cast<float>(FrGetChildId(msg->frameId));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Pushed on the control: the metrics of g_metrics, with the tab procedure
// swapped for OtherTabProc while the tabs are hidden.
uint32_t MetricsProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLPAGE_GETMETRICS) {
        *reinterpret_cast<CtlPageMetrics*>(l) = g_metrics;
        if (w) {
            ++g_hiddenAsked;
            reinterpret_cast<CtlPageMetrics*>(l)->tabProc = OtherTabProc;
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}

struct Notes {
    std::vector<std::string> seen;
};
Notes g_notes;

uint32_t PageParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLPAGE_NOTIFY_PAGE) {
            const auto* r = reinterpret_cast<const CtlPageNotify*>(n->word1);
            g_notes.seen.push_back("page" + std::to_string(r->pageId) + ":" +
                                   std::to_string(r->code) + ":" + std::to_string(r->word1));
        } else if (n->code >= 6) {
            g_notes.seen.push_back(std::to_string(n->code) + ":" + std::to_string(n->word1));
        }
    }
    return FrDefProc(msg, w, l);
}

class PageTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_metrics = CtlPageMetrics{nullptr, FixedTabProc, 10, 2, 3, 20, 30};
        g_hiddenAsked = 0;
        g_notes.seen.clear();
        m_owner = FrCreate(m_parent, 0, 9, PageParentProc, 0, nullptr);
        FrSetPosition(m_owner, FrPoint{0, 0}, FrSize{600, 500});
    }
    FrameId MakePages(uint32_t style, float w, float h, uint32_t count) {
        FrameId p = FrCreate(m_owner, style, 1, CtlPageProc, 0, nullptr);
        FrSetPosition(p, FrPoint{0, 0}, FrSize{w, h});
        FrPushHandler(p, MetricsProc, 0);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_NE(CtlQuery64Args5(p, TextEncodeId(i), 0, i, PageBodyProc, 0), 0u);
        return p;
    }
    static FrameRect Place(FrameId f) {
        FrPoint p;
        FrSize s;
        FrGetGeometry(f, &p, &s, nullptr, nullptr);
        return FrameRect{p.x, p.y, p.x + s.width, p.y + s.height};
    }
    static void ExpectPlace(FrameId f, float x, float y, float w, float h) {
        const FrameRect r = Place(f);
        EXPECT_FLOAT_EQ(r.left, x);
        EXPECT_FLOAT_EQ(r.bottom, y);
        EXPECT_FLOAT_EQ(r.right - r.left, w);
        EXPECT_FLOAT_EQ(r.top - r.bottom, h);
    }
    std::string Notes() {
        std::string all;
        for (const std::string& s : g_notes.seen) all += (all.empty() ? "" : " ") + s;
        g_notes.seen.clear();
        return all;
    }
    FrameId m_owner = 0;
};

TEST_F(PageTest, TabsShrinkToTheCapAndPagesTakeTheRest) {
    // Client 160 x 100, tabs from x 10 with gap 2: A = 150 and the cap is 50
    // (see the cap table); 40 is above the minimum width 30 and stays.
    // y = 100 - 20; pages get 80 - 3 = 77.
    FrameId p = MakePages(0, 160, 100, 3);
    Paint();
    ExpectPlace(FrGetChild(p, ~0u), 10, 80, 50, 20);
    ExpectPlace(FrGetChild(p, ~1u), 62, 80, 50, 20);
    ExpectPlace(FrGetChild(p, ~2u), 114, 80, 40, 20);
    for (uint32_t i = 0; i < 3; ++i) ExpectPlace(FrGetChild(p, i), 0, 0, 160, 77);
    // A fourth tab of 20 is raised to the 30 minimum; A = 150 over 4 tabs:
    // 100 + 60 + 40 + 20 + 8 = 228; cap 60 (188), 40 (148 fits) -> cap 40.
    CtlQuery64Args5(p, TextEncodeId(3), 0, 3, PageBodyProc, 0);
    Paint();
    ExpectPlace(FrGetChild(p, ~0u), 10, 80, 40, 20);
    ExpectPlace(FrGetChild(p, ~2u), 94, 80, 40, 20);
    ExpectPlace(FrGetChild(p, ~3u), 136, 80, 30, 20);
}

TEST_F(PageTest, NoRoomAtAllStillLaysOut) {
    // Client narrower than tabsLeft: A = 0 and the cap search must end.
    FrameId p = MakePages(0, 5, 100, 2);
    Paint();
    // Each tab at the minimum width 30, one after the other from x 10.
    ExpectPlace(FrGetChild(p, ~0u), 10, 80, 30, 20);
    ExpectPlace(FrGetChild(p, ~1u), 42, 80, 30, 20);
}

TEST_F(PageTest, WrappedTabsStartNewRowsAndAddToTheMeasuredHeight) {
    // Client 160: 10 + 100 + 2 = 112 fits; 112 + 60 + 2 > 160 -> row 2 at
    // y 60; 72 + 40 + 2 = 114 fits. Pages: 60 - 3 = 57 high.
    FrameId p = MakePages(CTLPAGE_STYLE_WRAPTABS, 160, 100, 3);
    Paint();
    ExpectPlace(FrGetChild(p, ~0u), 10, 80, 100, 20);
    ExpectPlace(FrGetChild(p, ~1u), 10, 60, 60, 20);
    ExpectPlace(FrGetChild(p, ~2u), 72, 60, 40, 20);
    ExpectPlace(FrGetChild(p, 2), 0, 0, 160, 57);
    // Tallest page 32 + one extra row (80 - 60) / 20 = 1 -> +20, + the tab row 20.
    const FrSize s = Measure(p, 1000, 1000);
    EXPECT_FLOAT_EQ(s.width, 42);
    EXPECT_FLOAT_EQ(s.height, 32 + 20 + 20);
}

TEST_F(PageTest, MeasureOfCurrentPage) {
    FrameId all = MakePages(0, 160, 100, 3);
    FrameId cur =
        MakePages(CTLPAGE_STYLE_HEIGHTOFCURRENT | CTLPAGE_STYLE_WIDTHOFCURRENT, 160, 100, 3);
    CtlSend71W(cur, 1);
    EXPECT_FLOAT_EQ(Measure(all).width, 42);
    EXPECT_FLOAT_EQ(Measure(all).height, 32 + 20);
    EXPECT_FLOAT_EQ(Measure(cur).width, 41);
    EXPECT_FLOAT_EQ(Measure(cur).height, 31 + 20);
}

TEST_F(PageTest, TabClickShowsItsPageAndPagesNotifyThroughTheControl) {
    FrameId p = MakePages(0, 160, 100, 3);
    const FrameId page0 = CtlQuery68W(p, 0), page1 = CtlQuery68W(p, 1);
    // The first page is shown and its tab checked; no notification for it.
    EXPECT_EQ(CtlQuery67(p), 0u);
    EXPECT_TRUE(FrIsVisible(page0));
    EXPECT_FALSE(FrIsVisible(page1));
    EXPECT_EQ(CtlQuery66(FrGetChild(p, ~0u)), 1u);
    EXPECT_EQ(Notes(), "");
    EXPECT_EQ(CtlQuery68W(p, 7), 0u);
    EXPECT_EQ(CtlPageGetPageOfTab(p, ~2u), 2u);

    // A press on tab 1 (tabs click on press).
    FrameMouseMsg m{0, 0, 5, 5, 1, 1, 0};
    FrMsgSendTop(FrGetChild(p, ~1u), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_EQ(Notes(), "6:1");
    EXPECT_EQ(CtlQuery67(p), 1u);
    EXPECT_FALSE(FrIsVisible(page0));
    EXPECT_TRUE(FrIsVisible(page1));
    EXPECT_EQ(CtlQuery66(FrGetChild(p, ~0u)), 0u);
    EXPECT_EQ(CtlQuery66(FrGetChild(p, ~1u)), 1u);

    // Selecting by message: no notification; the current page again: nothing.
    CtlSend71W(p, 2);
    CtlSend71W(p, 2);
    EXPECT_EQ(Notes(), "");
    EXPECT_EQ(CtlQuery67(p), 2u);

    // A page's own notification goes out with its id.
    FrNotifyParent(page1, 9, 77, 0);
    EXPECT_EQ(Notes(), "page1:9:77");

    // Disabling and enabling a tab.
    EXPECT_EQ(CtlQuery70W(p, 1), 1u);
    CtlSend65W(p, 1);
    EXPECT_EQ(CtlQuery70W(p, 1), 0u);
    CtlSend66W(p, 1);
    EXPECT_EQ(CtlQuery70W(p, 1), 1u);
}

TEST_F(PageTest, SingleTabHidesUntilASecondPageArrives) {
    FrameId p = MakePages(CTLPAGE_STYLE_HIDESINGLETAB, 160, 100, 1);
    const FrameId tab0 = FrGetChild(p, ~0u);
    EXPECT_FALSE(FrIsVisible(tab0));
    EXPECT_EQ(g_hiddenAsked, 1u);
    EXPECT_TRUE(FrHasHandler(tab0, OtherTabProc));
    Paint();
    ExpectPlace(CtlQuery68W(p, 0), 0, 0, 160, 100);  // the whole control
    EXPECT_FLOAT_EQ(Measure(p).height, 30);          // no tab row

    CtlQuery64Args5(p, TextEncodeId(1), 0, 1, PageBodyProc, 0);
    EXPECT_TRUE(FrIsVisible(tab0));
    // The older tab's reserved slot now holds the shown-tabs procedure.
    EXPECT_TRUE(FrHasHandler(tab0, FixedTabProc));
    EXPECT_FALSE(FrHasHandler(tab0, OtherTabProc));
    Paint();
    ExpectPlace(CtlQuery68W(p, 0), 0, 0, 160, 77);
    EXPECT_FLOAT_EQ(Measure(p).height, 31 + 20);
}

TEST_F(PageTest, DefaultMetrics) {
    FrameId p = FrCreate(m_owner, 0, 1, CtlPageProc, 0, nullptr);
    CtlPageMetrics m{};
    m.tabGap = 99;
    FrSendMsg(p, CTLPAGE_GETMETRICS, 0, reinterpret_cast<FrWord>(&m));
    EXPECT_EQ(m.pageProc, nullptr);
    EXPECT_EQ(m.tabProc, nullptr);
    EXPECT_FLOAT_EQ(m.tabsLeft, 0);
    EXPECT_FLOAT_EQ(m.tabGap, 1);
    EXPECT_FLOAT_EQ(m.pageGap, 0);
    EXPECT_FLOAT_EQ(m.tabHeight, 20);
    EXPECT_FLOAT_EQ(m.minTabWidth, 0);
    EXPECT_EQ(CtlQuery67(p), ~0u);
}

// ---- Text button ---------------------------------------------------------------------

class TextBtnTest : public ControlTextTest {
protected:
    static uint32_t MouseTo(FrameId f, uint32_t msg, uint32_t over, uint32_t buttons) {
        FrameMouseMsg m{0, 0, 5, 5, over, buttons, 0};
        return FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&m), 0);
    }
    static uint32_t Key(FrameId f, uint32_t msg, uint32_t action) {
        FrameActionMsg a{action, 0, 0};
        return FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&a), 0);
    }
};

TEST_F(TextBtnTest, ClicksByMouseAndKeys) {
    FrameId b = Make(CtlTextBtnProc, 0, 100, 20);
    FrameId p = Make(CtlTextBtnProc, CTLTEXTBTN_STYLE_PRESSCLICK, 100, 20);
    // Release over the control clicks; a release outside does not.
    MouseTo(b, FR_MSG_MOUSE_DOWN, 1, 1);
    EXPECT_EQ(CtlNotesJoin(), "");
    MouseTo(b, FR_MSG_MOUSE_UP, 1, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    MouseTo(b, FR_MSG_MOUSE_DOWN, 1, 1);
    MouseTo(b, FR_MSG_MOUSE_MOVE, 0, 1);
    MouseTo(b, FR_MSG_MOUSE_UP, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    // While pressed, message 64 does nothing; released, it clicks.
    MouseTo(b, FR_MSG_MOUSE_DOWN, 1, 1);
    FrSendMsg(b, CTLTEXTBTN_CLICK, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    MouseTo(b, FR_MSG_MOUSE_UP, 1, 0);
    FrSendMsg(b, CTLTEXTBTN_CLICK, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0 6:0");
    // Press-click style: on the press only.
    MouseTo(p, FR_MSG_MOUSE_DOWN, 1, 1);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    MouseTo(p, FR_MSG_MOUSE_UP, 1, 0);
    EXPECT_EQ(CtlNotesJoin(), "");

    // Return, Space and numpad Enter are handled; the click comes on release.
    for (uint32_t key : {20u, 21u, 105u}) {
        EXPECT_EQ(Key(b, FR_MSG_ACTION_DOWN, key), 1u) << key;
        EXPECT_EQ(CtlNotesJoin(), "") << key;
        Key(b, FR_MSG_ACTION_UP, key);
        EXPECT_EQ(CtlNotesJoin(), "6:0") << key;
        Key(p, FR_MSG_ACTION_DOWN, key);
        EXPECT_EQ(CtlNotesJoin(), "6:0") << key;
        Key(p, FR_MSG_ACTION_UP, key);
        EXPECT_EQ(CtlNotesJoin(), "") << key;
    }
    // Other keys go on and click nothing; a release without a press neither.
    Key(b, FR_MSG_ACTION_DOWN, 28);
    Key(b, FR_MSG_ACTION_UP, 28);
    Key(b, FR_MSG_ACTION_UP, 20);
    EXPECT_EQ(CtlNotesJoin(), "");
    // Hover notifications carry the new state.
    FrMsgSendTop(b, FR_MSG_MOUSE_OVER, 1, 0);
    FrMsgSendTop(b, FR_MSG_MOUSE_OVER, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "7:1 7:0");
}

TEST_F(TextBtnTest, ColoursPlainTextAndDrawing) {
    FrameId b = Make(CtlTextBtnProc, 0, 100, 20);
    uint32_t c = 0;
    FrSendMsg(b, CTLTEXTBTN_GETCOLOR, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(c, 0xFF64BEEBu);  // A 255, R 100, G 190, B 235
    FrSendMsg(b, CTLTEXTBTN_GETHOVERCOLOR, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(c, 0xFF78D2FFu);  // 255, 120, 210, 255
    EXPECT_EQ(CtlTextBtnGetTextLength(b), 0u);
    EXPECT_FLOAT_EQ(Measure(b).width, 0);

    CtlTextBtnSetPlain(b, u"abcdef", 3);
    char16_t buf[8] = {u'x', u'x', u'x', u'x'};
    CtlTextBtnGetText(b, buf, 8);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(CtlTextBtnGetTextLength(b), 3u);
    CtlTextBtnGetText(b, buf, 2);
    EXPECT_EQ(std::u16string(buf), u"a");
    EXPECT_FLOAT_EQ(Measure(b).width, 23);  // 3 letters: 8 x 3 - 1

    uint32_t red = 0xFFFF0000u;
    FrSendMsg(b, CTLTEXTBTN_SETCOLOR, reinterpret_cast<FrWord>(&red), 0);
    FontLog().models.clear();
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"abc");
    EXPECT_EQ(FontLog().models.back().colour, 0xFFFF0000u);

    // Kept models take the model colour at once.
    FrameId k = Make(CtlTextBtnProc, CTLTEXTBTN_STYLE_KEEPMODELS, 100, 20);
    CtlTextBtnSetPlain(k, u"kept", ~0u);
    FontLog().models.clear();
    Paint();
    ASSERT_EQ(FontLog().models.size(), 1u);
    EXPECT_EQ(CtlColour(FontLog().models[0].model), 0u);
    uint32_t half = 0x80FFFFFFu;
    FrSendMsg(k, CTLTEXTBTN_SETMODELCOLOR, reinterpret_cast<FrWord>(&half), 0);
    EXPECT_EQ(CtlColour(FontLog().models[0].model), 0x80FFFFFFu);
}

TEST_F(TextBtnTest, EncodedTextDecodesAndFollowsTheLocale) {
    std::u16string enc(TextEncodeId(2));
    FrameId b = Make(CtlTextBtnProc, 0, 100, 20, reinterpret_cast<FrWord>(enc.c_str()));
    char16_t buf[8] = {u'x'};
    CtlTextBtnGetText(b, buf, 8);
    EXPECT_EQ(std::u16string(buf), u"");
    Strings({u"s0", u"s1", u"two"});
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "8:0");
    CtlTextBtnGetText(b, buf, 8);
    EXPECT_EQ(std::u16string(buf), u"two");
    LocaleChanged(5);
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "8:5");
    EXPECT_EQ(CtlTextBtnGetTextLength(b), 3u);
    // Plain text is never requested again.
    CtlTextBtnSetPlain(b, u"plain", ~0u);
    LocaleChanged(6);
    EXPECT_EQ(FrTextRequestCount(), 0u);
    // Message 73 replaces it with a new encoded text.
    CtlTextBtnMsg73(b, TextEncodeId(1));
    Decode();
    EXPECT_EQ(CtlNotesJoin(), "8:0");
    CtlTextBtnGetText(b, buf, 8);
    EXPECT_EQ(std::u16string(buf), u"s1");
}

}  // namespace
