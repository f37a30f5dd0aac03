// The button, tooltip, panel, frame and page skins and the two skin hooks:
// which archive file each draws over which rectangle and layer, their
// margins, metrics and captions, and what they hand the standard controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinTestUtil.h"

namespace {

// A class on top of a skin that gives the skin its handler flags.
uint32_t& BaseFlags() {
    static uint32_t flags = 0;
    return flags;
}

template <FrameProc Skin>
uint32_t WithFlags(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        auto* info = reinterpret_cast<FrameClassInfo*>(w);
        *info->baseProc = Skin;
        *info->baseFlags = BaseFlags();
    }
    return FrDefProc(msg, w, l);
}

// A plain control below pushed skins: margins (1, 2, 3, 4), no drawing.
uint32_t PlainProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        *reinterpret_cast<FrameRect*>(l) = FrameRect{1, 2, 3, 4};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class UiCtlBtnTest : public UiSkinTest {
protected:
    // A button at (10, 10) of w x h whose UiCtlBtn has the handler flags.
    FrameId Button(uint32_t flags, uint32_t style, float w = 100, float h = 30) {
        BaseFlags() = flags;
        FrameId f = Make(WithFlags<UiCtlBtn>, style, w, h);
        Paint();
        return f;
    }
    static void Press(FrameId f) {
        Mouse(f, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
        Paint();
    }
    static void Check(FrameId f) {
        CtlSend65W(f, 1);
        Paint();
    }
    static CtlCheckMetrics Metrics(FrameId f) {
        CtlCheckMetrics m{};
        FrSendMsg(f, CTLBTN_GETCHECKMETRICS, 0, reinterpret_cast<FrWord>(&m));
        return m;
    }
    static const FakeTextModel* TextOf(const UiSkinItem& item) {
        for (const FakeTextModel& m : FontLog().models)
            if (m.model == item.object) return &m;
        return nullptr;
    }
};

TEST_F(UiCtlBtnTest, CheckMarkCells) {
    // {enabled, pressed, checked, cell}
    const struct {
        bool enabled, pressed, checked;
        uint32_t cell;
    } cases[] = {
        {true, true, true, 3},   {true, true, false, 1},  {true, false, true, 2},
        {true, false, false, 0}, {false, false, true, 4}, {false, false, false, 5},
        {false, true, true, 4},  {false, true, false, 5},
    };
    for (const auto& c : cases) {
        FrameId f = Button(0, CTLBTN_STYLE_TOGGLE);
        if (c.checked) Check(f);
        if (c.pressed) Press(f);
        if (!c.enabled) FrEnable(f, 0);
        Paint();
        // The check mark takes the skin's 18 x 18 metrics, centred on the height.
        const std::vector<UiSkinItem> items = UiSkinItems(f, 4);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(UiSkinLayer(f, 4), "f134699(0,6,18,24)");
        EXPECT_EQ(UiSkinCell(items[0], 128, 21), c.cell) << c.enabled << c.pressed << c.checked;
        FrDestroy(f);
    }
}

TEST_F(UiCtlBtnTest, BackgroundFiles) {
    constexpr uint32_t kSkinned = UI_BTN_STYLE_SKINNED;
    constexpr uint32_t kToggle = CTLBTN_STYLE_TOGGLE;
    // {handler flags, style, state: 0 up, 1 checked, 2 pressed, 3 disabled, file}
    const struct {
        uint32_t flags, style, state;
        const char* file;
    } cases[] = {
        {0, kSkinned, 3, "f134703"},
        {0, kSkinned | kToggle, 1, "f134704"},
        {0, kSkinned, 2, "f134704"},
        {0, kSkinned | kToggle | 0x1000, 1, "f195338"},
        {0, kSkinned | 0x100000, 2, "f195338"},
        {0, kSkinned | 0x1000, 0, "f134702"},
        {0, kSkinned | 0x100000, 0, "f134702"},
        {0, kSkinned, 0, "f134705"},
        {UI_BTN_SMALL, kSkinned, 3, "f134707"},
        {UI_BTN_SMALL, kSkinned | kToggle, 1, "f134708"},
        {UI_BTN_SMALL, kSkinned | 0x1000, 2, "f134708"},
        {UI_BTN_SMALL, kSkinned | 0x1000, 0, "f134709"},
        {UI_BTN_SMALL | UI_BTN_MIN_WIDTH_100, kSkinned, 3, "f134707"},
    };
    for (const auto& c : cases) {
        FrameId f = Button(c.flags, c.style);
        if (c.state == 1) Check(f);
        if (c.state == 2) Press(f);
        if (c.state == 3) FrEnable(f, 0);
        Paint();
        // Part 0 covers the frame rectangle: the client less the margins.
        const FrameRect m = Margins(f);
        const std::string rect = "(" + UiSkinNum(-m.left) + "," + UiSkinNum(-m.bottom) + "," +
                                 UiSkinNum(100 - m.left) + "," + UiSkinNum(30 - m.bottom) + ")";
        EXPECT_EQ(UiSkinLayer(f, 0), c.file + rect) << c.flags << "/" << c.style << "/" << c.state;
        FrDestroy(f);
    }
}

TEST_F(UiCtlBtnTest, MouseOverAddsTheOverlay) {
    FrameId f = Button(0, UI_BTN_STYLE_SKINNED);
    // Margins (10, 11, 10, 9): frame rectangle (-10, -11, 90, 19).
    Hover(50, 25);
    EXPECT_EQ(UiSkinLayer(f, 0), "f134705(-10,-11,90,19) f134700/14(-10,-11,90,19)");
    const std::vector<UiSkinItem> items = UiSkinItems(f, 0);
    ASSERT_EQ(items.size(), 2u);
    const std::vector<uint32_t> stages =
        FakeMaterialStages(CtlModelOf(items[1].object)->parts[0].material);
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[1], 14u);
    EXPECT_NE(stages[2] & 0x100000, 0u) << "overlay without texture flag 0x100000";
    Hover(500, 500);
    EXPECT_EQ(UiSkinLayer(f, 0), "f134705(-10,-11,90,19)");
}

TEST_F(UiCtlBtnTest, WithoutTheSkinnedStyleNoBackgroundAndNoMargins) {
    FrameId f = Button(0, CTLBTN_STYLE_TOGGLE);
    CtlBtnSetPlain(f, u"Go");
    Check(f);
    // The base button would answer 4 all round; the skin ends the query.
    ExpectRect(Margins(f), 0, 0, 0, 0);
    EXPECT_EQ(UiSkinLayer(f, 0), "");
    EXPECT_EQ(UiSkinItems(f, 4).size(), 1u);  // the check mark
    const std::vector<UiSkinItem> text = UiSkinItems(f, 6);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].what, "text:Go");
}

TEST_F(UiCtlBtnTest, Margins) {
    // {handler flags, down, margins}
    const struct {
        uint32_t flags;
        int down;  // 0 up, 1 checked, 2 pressed
        FrameRect m;
    } cases[] = {
        {0, 0, {10, 11, 10, 9}},
        {0, 1, {11, 10, 9, 10}},
        {0, 2, {11, 10, 9, 10}},
        {UI_BTN_SMALL, 0, {6, 5, 8, 6}},
        {UI_BTN_SMALL, 1, {6, 4, 8, 7}},
        {UI_BTN_SMALL, 2, {6, 4, 8, 7}},
        {UI_BTN_MIN_WIDTH_120, 0, {10, 11, 10, 9}},
    };
    for (const auto& c : cases) {
        FrameId f = Button(c.flags, uint32_t{UI_BTN_STYLE_SKINNED} | CTLBTN_STYLE_TOGGLE);
        if (c.down == 1) Check(f);
        if (c.down == 2) Press(f);
        ExpectRect(Margins(f), c.m.left, c.m.bottom, c.m.right, c.m.top);
        FrDestroy(f);
    }
}

TEST_F(UiCtlBtnTest, MinimumWidths) {
    // The test font: "OK" measures 15 x 16 with its 16-unit line, and a
    // button is at least as wide as its line is high: 16.
    const struct {
        uint32_t flags;
        const char16_t* text;
        float width;
    } cases[] = {
        {0, u"OK", 16},
        {UI_BTN_MIN_WIDTH_100, u"OK", 100},
        {UI_BTN_MIN_WIDTH_120, u"OK", 120},
        {UI_BTN_MIN_WIDTH_100 | UI_BTN_MIN_WIDTH_120, u"OK", 100},
        // 30 characters, 8 x 30 - 1 units: 239 stays.
        {UI_BTN_MIN_WIDTH_120, u"abcdefghijabcdefghijabcdefghij", 239},
    };
    for (const auto& c : cases) {
        FrameId f = Button(c.flags, 0);
        CtlBtnSetPlain(f, c.text);
        EXPECT_FLOAT_EQ(Measure(f).width, c.width) << c.flags;
        FrDestroy(f);
    }
}

TEST_F(UiCtlBtnTest, CaptionColourFlagsAndLayer) {
    FrameId f = Button(0, UI_BTN_STYLE_SKINNED);
    CtlBtnSetPlain(f, u"Go");
    Paint();
    std::vector<UiSkinItem> text = UiSkinItems(f, 6);
    ASSERT_EQ(text.size(), 1u);
    ASSERT_NE(TextOf(text[0]), nullptr);
    EXPECT_EQ(TextOf(text[0])->colour, 0xFFFFFFFFu);
    // Text flag 64 joins the request's flags (the button asks with 2).
    EXPECT_EQ(TextOf(text[0])->flags & 66u, 66u);

    FrEnable(f, 0);
    Paint();
    text = UiSkinItems(f, 6);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(TextOf(text[0])->colour, 0xFFA0A0A0u);

    // The blink phase greys the caption instead of hiding it.
    FrEnable(f, 1);
    const float interval = 0.5f;
    FrSendMsg(f, CTLBTN_SETBLINK, reinterpret_cast<FrWord>(&interval), 0);
    Paint();
    text = UiSkinItems(f, 6);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(TextOf(text[0])->colour, 0xFFA0A0A0u);
}

TEST_F(UiCtlBtnTest, Metrics) {
    FrameId f = Button(0, 0);
    CtlCheckMetrics m = Metrics(f);
    EXPECT_FLOAT_EQ(m.boxWidth, 18);
    EXPECT_FLOAT_EQ(m.boxHeight, 18);
    EXPECT_FLOAT_EQ(m.gap, 4);
    BaseFlags() = 0;
    FrameId s = Make(UiCtlBtnSmall, 0, 40, 40);
    m = Metrics(s);
    EXPECT_FLOAT_EQ(m.boxWidth, 32);
    EXPECT_FLOAT_EQ(m.boxHeight, 32);
    EXPECT_FLOAT_EQ(m.gap, 8);
}

TEST_F(UiCtlBtnTest, SmallButton) {
    FrameId f = Make(UiCtlBtnSmall, CTLBTN_STYLE_TOGGLE, 40, 40);
    Paint();
    // Margins 10 all round: the frame rectangle (-10, -10, 30, 30).
    ExpectRect(Margins(f), 10, 10, 10, 10);
    EXPECT_EQ(UiSkinLayer(f, 0), "");  // neither pressed nor hovered
    EXPECT_EQ(UiSkinLayer(f, 4), "");  // not checked
    Hover(30, 30);
    EXPECT_EQ(UiSkinLayer(f, 0), "f134696(-10,-10,30,30)");
    Press(f);
    ExpectRect(Margins(f), 12, 8, 8, 12);
    // Pressed: frame rectangle (-12, -8, 28, 32).
    EXPECT_EQ(UiSkinLayer(f, 0), "f134698(-12,-8,28,32)");
    Mouse(f, FR_MSG_MOUSE_UP, 5, 5, 0, 0, 0);
    Check(f);
    // Checked: the mark's 32 x 32 corner of the 64 x 64 texture, over the
    // box of the 32 x 32 metrics centred on the 20-unit client height.
    const std::vector<UiSkinItem> mark = UiSkinItems(f, 4);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(UiSkinLayer(f, 4), "f157942(0,-6,32,26)");
    EXPECT_NEAR(mark[0].uv[0], 0.5f / 64, 1e-5f);
    EXPECT_NEAR(mark[0].uv[2], 31.5f / 64, 1e-5f);
}

TEST_F(UiCtlBtnTest, TooltipBorderTintAndCloseBox) {
    FrameId f = Make(PlainProc, 0, 100, 50);
    FrPushHandler(f, UiCtlTip, 0);
    Paint();
    // Margins (7, 9, 7, 9): the frame rectangle (-7, -9, 93, 41).
    ExpectRect(Margins(f), 7, 9, 7, 9);
    EXPECT_EQ(UiSkinLayer(f, 1), "f143005(-7,-9,93,41)");
    EXPECT_EQ(UiSkinLayer(f, 0), "");
    // A tint whose alpha is 0 changes nothing.
    uint32_t tint = 0x00FF0000;
    FrMsgSendTop(f, UI_MSG_SET_TINT, reinterpret_cast<FrWord>(&tint), 0);
    Paint();
    EXPECT_EQ(UiSkinLayer(f, 1), "f143005(-7,-9,93,41)");
    EXPECT_EQ(UiSkinLayer(f, 0), "");
    tint = 0x80405060;
    FrMsgSendTop(f, UI_MSG_SET_TINT, reinterpret_cast<FrWord>(&tint), 0);
    Paint();
    EXPECT_EQ(UiSkinLayer(f, 0), CtlSolidColour(64, 80, 96, 128) + "(-5,-7,91,39)");
    EXPECT_EQ(UiSkinLayer(f, 1), "f284000(-7,-9,93,41)");
    EXPECT_EQ(UiSkinLayer(f, 2), "");
    // No hit codes without the close box.
    uint32_t code = 77;
    FrameHitTestMsg h{90, 40, 100, 50, &code};
    FrMsgSendTop(f, FR_MSG_HIT_TEST, reinterpret_cast<FrWord>(&h), 0);
    EXPECT_EQ(code, 77u);
}

TEST_F(UiCtlBtnTest, ClosableTooltip) {
    FrameId f = Make(PlainProc, 0, 100, 50);
    FrPushHandler(f, UiCtlTip, UI_TIP_CLOSABLE);
    Paint();
    // Upper margin 20: the frame rectangle is still (-7, -9, 93, 41), the
    // box (x1 - 20, y1 - 20, x1 - 4, y1 - 4).
    ExpectRect(Margins(f), 7, 9, 7, 20);
    EXPECT_EQ(UiSkinLayer(f, 2), "f134733(73,21,89,37)");
    // Hit code 2 on [80, 96) x [30, 46) of the 100 x 50 frame.
    const struct {
        float x, y;
        uint32_t code;
    } cases[] = {{80, 30, 2},  {95.9f, 45.9f, 2}, {79.9f, 35, 77},
                 {96, 35, 77}, {85, 46, 77},      {85, 29.9f, 77}};
    for (const auto& c : cases) {
        uint32_t code = 77;
        FrameHitTestMsg h{c.x, c.y, 100, 50, &code};
        FrMsgSendTop(f, FR_MSG_HIT_TEST, reinterpret_cast<FrWord>(&h), 0);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
    }
    // The mouse over the box (abs (90..106, 40..56) from (10, 10)) lights it.
    Hover(95, 45);
    ASSERT_EQ(UiSkinItems(f, 2).size(), 1u);
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 64, 16), 1u);
}

TEST_F(UiCtlBtnTest, TextPanel) {
    FrameId f = Make(UiCtlTextPanelSkin, 0, 200, 32);
    Paint();
    uint32_t colour = 0;
    FrSendMsg(f, CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&colour));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(FrGetFont(f), 8u);
    ExpectRect(Margins(f), 12, 8, 12, 8);
    EXPECT_EQ(UiSkinLayer(f, 2), "f164469(-12,-8,188,24)");
}

TEST_F(UiCtlBtnTest, FrameSkinLooks) {
    // {flags, layer, look, margins; -1: those of the control below}
    const struct {
        uint32_t flags, layer;
        const char* look;
        FrameRect m;
        uint32_t tint;
    } cases[] = {
        {0x01, 9, "f144524", {1, 2, 3, 4}, 0},
        {0x08, 0, "f156340/4", {4, 9, 4, 10}, 0},
        {0x02, 0, "f134696", {6, 4, 6, 4}, 0},
        {0x04, 0, "f134697", {6, 4, 6, 4}, 0},
        {0x10, 0, "f191395", {6, 4, 6, 4}, 0},
        {0x00, 0, "f134698", {6, 4, 6, 4}, 0},
        {0x21, 9, "f144524", {1, 2, 3, 4}, 0x80FFFFFF},
        {0x20, 0, "f134698", {6, 4, 6, 4}, 0x80FFFFFF},
    };
    for (const auto& c : cases) {
        FrameId f = Make(PlainProc, 0, 100, 50);
        FrPushHandler(f, UiCtlFrameSkin, c.flags);
        Paint();
        ExpectRect(Margins(f), c.m.left, c.m.bottom, c.m.right, c.m.top);
        const std::string rect = "(" + UiSkinNum(-c.m.left) + "," + UiSkinNum(-c.m.bottom) + "," +
                                 UiSkinNum(100 - c.m.left) + "," + UiSkinNum(50 - c.m.bottom) + ")";
        EXPECT_EQ(UiSkinLayer(f, c.layer), c.look + rect) << c.flags;
        const std::vector<UiSkinItem> items = UiSkinItems(f, c.layer);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(UiSkinTint(items[0]), c.tint) << c.flags;
        FrDestroy(f);
    }
}

TEST_F(UiCtlBtnTest, PageSkinsLookTabsAndBodies) {
    FrameId pages = Make(UiCtlPageSkin, 0, 300, 200);
    CtlPageMetrics m{};
    FrSendMsg(pages, CTLPAGE_GETMETRICS, 0, reinterpret_cast<FrWord>(&m));
    EXPECT_EQ(m.pageProc, UiCtlPageBodySkin);
    EXPECT_EQ(m.tabProc, UiCtlPageTabSkin);
    EXPECT_FLOAT_EQ(m.tabsLeft, 8);
    EXPECT_FLOAT_EQ(m.tabGap, 0);
    EXPECT_FLOAT_EQ(m.pageGap, -2);
    EXPECT_FLOAT_EQ(m.tabHeight, 26);
    EXPECT_FLOAT_EQ(m.minTabWidth, 0);
    FrSendMsg(pages, CTLPAGE_GETMETRICS, 1, reinterpret_cast<FrWord>(&m));
    EXPECT_EQ(m.pageProc, nullptr);
    EXPECT_EQ(m.tabProc, nullptr);
    EXPECT_FLOAT_EQ(m.tabsLeft, 0);
    EXPECT_FLOAT_EQ(m.pageGap, 0);
    EXPECT_FLOAT_EQ(m.tabHeight, 0);
    ExpectRect(Margins(pages), 0, 0, 0, 0);

    const FrameId first = CtlQuery64Args5(pages, TextEncodeId(1), 0, 0, PlainProc, 0);
    const FrameId second = CtlQuery64Args5(pages, TextEncodeId(2), 0, 1, PlainProc, 0);
    const FrameId tab0 = FrGetChild(pages, ~0u), tab1 = FrGetChild(pages, ~1u);
    ASSERT_NE(tab0, 0u);
    ASSERT_NE(tab1, 0u);
    FrSendMsg(pages, CTLPAGE_DISABLETAB, 1, 0);
    Decode();
    Paint();
    EXPECT_NE(FrHasHandler(first, UiCtlPageBodySkin), 0u);
    EXPECT_NE(FrHasHandler(tab0, UiCtlPageTabSkin), 0u);
    (void)second;

    ExpectRect(Margins(first), 8, 8, 8, 12);
    ExpectRect(Margins(tab0), 16, 4, 16, 12);  // selected
    ExpectRect(Margins(tab1), 16, 2, 16, 14);
    const std::vector<UiSkinItem> body = UiSkinItems(first, 0);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].what, "f134720");
    ASSERT_EQ(UiSkinItems(tab0, 0).size(), 1u);
    EXPECT_EQ(UiSkinItems(tab0, 0)[0].what, "f134721");
    ASSERT_EQ(UiSkinItems(tab1, 0).size(), 1u);
    EXPECT_EQ(UiSkinItems(tab1, 0)[0].what, "f134722");
    // No check mark, no base background: message 1 ends at the tab skin.
    EXPECT_EQ(UiSkinLayer(tab0, 4), "");
    // Captions: white, and grey on the disabled tab.
    const std::vector<UiSkinItem> t0 = UiSkinItems(tab0, 6), t1 = UiSkinItems(tab1, 6);
    ASSERT_EQ(t0.size(), 1u);
    ASSERT_EQ(t1.size(), 1u);
    EXPECT_EQ(t0[0].what, "text:t1");
    EXPECT_EQ(TextOf(t0[0])->colour, 0xFFFFFFFFu);
    EXPECT_EQ(TextOf(t1[0])->colour, 0xFFA0A0A0u);
}

TEST_F(UiCtlBtnTest, MessageDialogAndViewHooks) {
    FrameId view = Make(UiCtlViewSkin, 0, 100, 100);
    FrameProc bar = nullptr;
    FrSendMsg(view, CTLVIEW_GETBARPROC, 0, reinterpret_cast<FrWord>(&bar));
    EXPECT_EQ(bar, UiCtlScrollSkin);

    FrameId dlg = FrCreate(m_parent, DLGMSG_STYLE_BTN2 | DLGMSG_STYLE_BTN5, 3, UiCtlMsgDlgSkin,
                           reinterpret_cast<FrWord>(TextEncodeId(1)), nullptr);
    DlgMsgSkins skins{nullptr, nullptr};
    FrSendMsg(dlg, DLGMSG_GETSKINS, 0, reinterpret_cast<FrWord>(&skins));
    EXPECT_EQ(skins.button, UiCtlBtn);
    EXPECT_EQ(skins.text, UiCtlViewSkin);
    // The dialog pushed them on its buttons and its text view.
    EXPECT_NE(FrHasHandler(FrGetChild(dlg, DLGMSG_CHILD_BTN2), UiCtlBtn), 0u);
    EXPECT_NE(FrHasHandler(FrGetChild(dlg, DLGMSG_CHILD_BTN5), UiCtlBtn), 0u);
    EXPECT_NE(FrHasHandler(FrGetChild(dlg, DLGMSG_CHILD_TEXT), UiCtlViewSkin), 0u);
    FrDestroy(dlg);
}

// Art the archive lacks is asked for by its archive name; its textures wait
// for the files and show them once the engine's load pump finds them.
TEST_F(UiCtlBtnTest, MissingArtWaitsForItsFiles) {
    UiSkinPictureLog().missing = true;
    FrameId f = Button(0, uint32_t{UI_BTN_STYLE_SKINNED} | CTLBTN_STYLE_TOGGLE);
    Check(f);
    const std::vector<uint32_t>& asked = UiSkinPictureLog().asked;
    EXPECT_NE(std::find(asked.begin(), asked.end(), 134699u), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), 134704u), asked.end());
    const std::string waiting = UiSkinLayer(f, 0);
    EXPECT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.find("f134"), std::string::npos);  // no picture yet
    UiSkinPictureLog().missing = false;
    UiSkinPumpLoads();
    FrameId g = Button(0, uint32_t{UI_BTN_STYLE_SKINNED} | CTLBTN_STYLE_TOGGLE);
    Check(g);
    EXPECT_NE(UiSkinLayer(g, 0).find("f134"), std::string::npos);
    EXPECT_EQ(UiSkinLayer(f, 0), UiSkinLayer(g, 0));
    EXPECT_EQ(UiSkinLayer(f, 4), UiSkinLayer(g, 4));
}

TEST_F(UiCtlBtnTest, LoadingAListTwiceIsFatal) {
    FrameId f = Button(0, 0);
    FrameId t = Make(UiCtlTip, 0, 10, 10);
    FrameMsg start{0, FR_MSG_CLASS_START, nullptr, 0, 0, 0};
    EXPECT_DEATH(UiCtlBtn(&start, 0, 0), "loaded twice");
    EXPECT_DEATH(UiCtlTip(&start, 0, 0), "loaded twice");
    FrDestroy(f);
    FrDestroy(t);
}

}  // namespace
