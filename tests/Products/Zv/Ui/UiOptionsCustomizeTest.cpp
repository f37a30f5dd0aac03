// The interface customization page and its window placement overlays on a
// bare frame system: the window manager's answer to the page's query, one
// overlay per window and a check box per listed window, the reset and undo
// buttons against the window preferences; the overlay's parts, following its
// window (and hiding while the window has no size), the dragged part's
// opposite edges kept, the arrow nudge, the restore of the placement from when
// it opened, its drawing, and its end with the page.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiCtlPlace.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "client/core/PrApi.h"

namespace {

// The windows the test's window manager lists: 21 listed, 22 not listed, 23 absent.
constexpr uint32_t kWindowIds[] = {21, 22, 23};
constexpr uint32_t kFlags[] = {0, UI_CUSTOMIZE_NOT_LISTED, 0};
constexpr uint32_t kPrefs[] = {40, 41, 42};
constexpr uint32_t kFirstOverlay = 134;

FrameId g_holder = 0;

uint32_t WindowManager(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_CUSTOMIZE_EVENT_QUERY) {
        auto* q = reinterpret_cast<UiWindowQuery*>(w);
        *q = UiWindowQuery{g_holder, 3, kWindowIds, kFlags, kPrefs, kFirstOverlay};
    }
    return FrDefProc(msg, w, l);
}

// A window that never measures smaller than 150 x 100.
uint32_t SizedWindow(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = m->maxWidth > 150 ? m->maxWidth : 150;
        m->size[1] = m->maxHeight > 100 ? m->maxHeight : 100;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class UiCustomizeTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        PrHooks ph{};
        ph.broadcast = [](uint32_t code, uint32_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); };
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        g_holder = m_parent;
        m_manager = FrCreate(0, 0, 9, WindowManager, 0, nullptr);
        FrSubscribe(m_manager, UI_CUSTOMIZE_EVENT_QUERY);
        m_window = FrCreate(m_parent, 0, 21, SizedWindow, 0, nullptr);
        FrSetPosition(m_window, FrPoint{300, 200}, FrSize{200, 120});
        m_hidden = FrCreate(m_parent, 0, 22, SizedWindow, 0, nullptr);
        FrSetPosition(m_hidden, FrPoint{20, 20}, FrSize{160, 110});
        FrRectUpdateAll();
    }
    void TearDown() override {
        FrDestroy(m_manager);
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    // The page, with its overlays shown as while the options window shows it.
    FrameId OpenPage() {
        const FrameId page = FrCreate(m_parent, 0, 30, DlgCustomize, 0, nullptr);
        FrSetPosition(page, FrPoint{0, 0}, FrSize{600, 400});
        FrBroadcast(UI_PLACE_EVENT_SHOW, 1, 0);
        FrRectUpdateAll();
        return page;
    }
    static FrameId List(FrameId page) {
        return CtlQuery7FFFFFFC(FrGetChild(page, UI_CUSTOMIZE_VIEW));
    }
    static uint32_t Enabled(FrameId page, uint32_t button) {
        return FrIsEnabled(FrGetChild(page, button));
    }
    static PrWindow Window(uint32_t pref) {
        PrWindow w{};
        PrGetWindow(pref, &w);
        return w;
    }
    static FrSize SizeOf(FrameId f) {
        FrSize s{};
        FrGetGeometry(f, nullptr, &s, nullptr, nullptr);
        return s;
    }
    static FrPoint PosOf(FrameId f) {
        FrPoint p{};
        FrGetGeometry(f, &p, nullptr, nullptr, nullptr);
        return p;
    }
    FrameId Overlay(uint32_t i) const { return FrGetChild(m_parent, kFirstOverlay + i); }
    static void Action(FrameId f, uint32_t action) {
        FrameActionMsg a{action, 0, 0};
        FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    }
    static void Hover(FrameId f, uint32_t part, uint32_t flags = 0) {
        FrameNcStateMsg s{flags, 0, 0, part};
        FrMsgSendTop(f, FR_MSG_NONCLIENT_CHANGED, reinterpret_cast<FrWord>(&s), 0);
    }
    FrameId m_manager = 0, m_window = 0, m_hidden = 0;
};

TEST(UiCtlPlaceParts, GripsBodyAndEdges) {
    // A 100 x 60 overlay: 8 x 8 grips centred on the corners and the middles of the sides.
    const struct {
        float x, y;
        uint32_t part;
    } cases[] = {
        {1, 59, FR_HIT_TOP_LEFT},
        {99, 59, FR_HIT_TOP_RIGHT},
        {99, 1, FR_HIT_BOTTOM_RIGHT},
        {1, 1, FR_HIT_BOTTOM_LEFT},
        {50, 59, FR_HIT_TOP},
        {99, 30, FR_HIT_RIGHT},
        {50, 1, FR_HIT_BOTTOM},
        {1, 30, FR_HIT_LEFT},
        {50, 30, FR_HIT_MOVE},
        {-4, 64 - 0.01f, FR_HIT_TOP_LEFT},  // a grip reaches half its size outside
        {-4.01f, 60, 0},
        {103.99f, 30, FR_HIT_RIGHT},
        {104, 30, 0},  // a grip's right edge is outside it
        {30, 60, 0},   // the upper edge of the body is outside it
        {100, 20, 0},  // so is its right edge
        {0, 0, FR_HIT_BOTTOM_LEFT},
        {30, 0, FR_HIT_MOVE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiCtlPlaceHitPart(c.x, c.y, 100, 60), c.part) << c.x << ", " << c.y;
}

TEST_F(UiCustomizeTest, OpensWithOverlaysForAllAndBoxesForListedWindows) {
    PrSetWindowOpen(40, 1);
    const FrameId page = OpenPage();
    // At their defaults: nothing to reset, nothing to undo.
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 0u);
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_UNDO), 0u);
    // An overlay per window, laid over it.
    for (uint32_t i = 0; i < 3; ++i) ASSERT_NE(Overlay(i), 0u) << i;
    EXPECT_FLOAT_EQ(PosOf(Overlay(0)).x, 300);
    EXPECT_FLOAT_EQ(PosOf(Overlay(0)).y, 200);
    EXPECT_FLOAT_EQ(SizeOf(Overlay(0)).width, 200);
    EXPECT_FLOAT_EQ(SizeOf(Overlay(0)).height, 120);
    EXPECT_FLOAT_EQ(SizeOf(Overlay(1)).width, 160);
    // A check box only for the listed window that exists, ticked as its preference says.
    const FrameId list = List(page);
    const FrameId box = FrGetChild(list, 40);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(FrGetChild(list, 41), 0u);
    EXPECT_EQ(FrGetChild(list, 42), 0u);
    EXPECT_EQ(CtlQuery66(box), 1u);
    // Unticking closes the window; an outside change ticks the box again.
    CtlSend64(box);
    EXPECT_EQ(PrIsWindowOpen(40), 0u);
    PrSetWindowOpen(40, 1);
    EXPECT_EQ(CtlQuery66(box), 1u);
    // The page closes: the overlays go with it.
    FrDestroy(page);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Overlay(i), 0u) << i;
}

TEST_F(UiCustomizeTest, ThePageAndItsOverlaysGoTogetherWithTheirParent) {
    // The page's end asks the overlays to go while their common parent is being destroyed.
    const FrameId page = OpenPage();
    const FrameId overlays[3] = {Overlay(0), Overlay(1), Overlay(2)};
    FrDestroy(m_parent);
    EXPECT_EQ(FrIsValid(page), 0u);
    for (FrameId o : overlays) EXPECT_EQ(FrIsValid(o), 0u) << o;
    m_parent = FrCreate(0, 0, 1, CtlParentProc, 0, nullptr);
}

TEST_F(UiCustomizeTest, MovingEnablesBothButtonsAndUndoPutsItBack) {
    const FrameId page = OpenPage();
    const PrWindow before = Window(40);
    // Nudged right by one snap unit: window and overlay move, the preference is written.
    const float u = FrGetSnapUnit();
    Action(Overlay(0), UI_PLACE_ACTION_RIGHT);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(PosOf(m_window).x, 300 + u);
    EXPECT_FLOAT_EQ(PosOf(Overlay(0)).x, 300 + u);
    const PrWindow nudged = Window(40);
    EXPECT_FALSE(PrWindowsEqual(&before, &nudged));
    EXPECT_EQ(PrIsWindowDefault(40), 0u);
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 1u);
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_UNDO), 1u);
    // Undo: back to the placement of the opening, which is the default here.
    CtlSend64(FrGetChild(page, UI_CUSTOMIZE_UNDO));
    PrWindow after = Window(40);
    EXPECT_TRUE(PrWindowsEqual(&before, &after));
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_UNDO), 0u);
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 0u);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, ResetPutsEveryWindowToItsDefault) {
    const PrWindow moved{12 | 1, {5, 6, 205, 126}};
    PrSetWindow(41, &moved);
    const FrameId page = OpenPage();
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 1u);  // one window is away from its default
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_UNDO), 0u);
    CtlSend64(FrGetChild(page, UI_CUSTOMIZE_RESET));
    EXPECT_EQ(PrIsWindowDefault(41), 1u);
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 0u);
    // The reset is a change since the opening: undo brings the moved placement back.
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_UNDO), 1u);
    CtlSend64(FrGetChild(page, UI_CUSTOMIZE_UNDO));
    PrWindow back = Window(41);
    EXPECT_TRUE(PrWindowsEqual(&back, &moved));
    EXPECT_EQ(Enabled(page, UI_CUSTOMIZE_RESET), 1u);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, LayoutPutsTextsAndButtonsInTheRightColumn) {
    const FrameId page = OpenPage();
    const float line = FrGetFontHeight(page);
    const FrameRect reset = FrRectGetFrame(FrGetChild(page, UI_CUSTOMIZE_RESET));
    const FrameRect undo = FrRectGetFrame(FrGetChild(page, UI_CUSTOMIZE_UNDO));
    const FrameRect view = FrRectGetFrame(FrGetChild(page, UI_CUSTOMIZE_VIEW));
    const FrameRect header = FrRectGetFrame(FrGetChild(page, UI_CUSTOMIZE_HEADER));
    // The column: the rightmost 210 units less half a line on its left, 390 + line / 2 to 600.
    const float centre = (390 + line / 2 + 600) / 2;
    for (const FrameRect& b : {reset, undo}) {
        EXPECT_GE(b.right - b.left, 140);
        EXPECT_NEAR((b.left + b.right) / 2, centre, 0.5f);
    }
    EXPECT_NEAR(undo.top, reset.bottom, 0.01f);  // one under the other
    EXPECT_NEAR(view.left, 0, 0.01f);
    EXPECT_NEAR(view.right, 390 - line / 2, 0.01f);
    EXPECT_NEAR(view.bottom, 0, 0.01f);
    EXPECT_NEAR(view.top, header.bottom - line / 2, 0.01f);
    EXPECT_NEAR(header.top, 400, 0.01f);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, DraggingALowerLeftGripKeepsTheUpperRightCorner) {
    const FrameId page = OpenPage();
    const FrameId o = Overlay(0);
    Hover(o, FR_HIT_BOTTOM_LEFT);
    EXPECT_EQ(FrGetFocus(), o);  // a hovered part takes the keyboard focus
    // The lower-left corner dragged 80 right and 40 up: 120 x 80 asked, the
    // window measures 150 x 100 and keeps its right edge (500) and top (320).
    FrSetPosition(o, FrPoint{380, 240}, FrSize{120, 80});
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(PosOf(m_window).x, 500 - 150);
    EXPECT_FLOAT_EQ(PosOf(m_window).y, 320 - 100);
    EXPECT_FLOAT_EQ(SizeOf(m_window).width, 150);
    EXPECT_FLOAT_EQ(SizeOf(m_window).height, 100);
    // The end of the drag lays the overlay back over the window and writes the preference.
    FrMsgSendTop(o, FR_MSG_SIZE_END, 0, 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(PosOf(o).x, 350);
    EXPECT_FLOAT_EQ(SizeOf(o).width, 150);
    PrWindow stored = Window(40);
    PrPlacement p{};
    PrWindowToPlacement(&stored, &p);
    FramePlacement now{};
    FrGetPlacement(m_window, &now);
    EXPECT_EQ(p.flags, now.anchors);
    EXPECT_FLOAT_EQ(p.rect[0], now.left);
    EXPECT_FLOAT_EQ(p.rect[1], now.bottom);
    EXPECT_FLOAT_EQ(p.rect[2], now.right);
    EXPECT_FLOAT_EQ(p.rect[3], now.top);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, ADoubleClickOnTheBodyRestoresTheOpeningPlacement) {
    const PrWindow start{12, {30, 40, 230, 160}};
    PrSetWindow(40, &start);
    const FrameId page = OpenPage();
    Action(Overlay(0), UI_PLACE_ACTION_UP);
    PrSetWindowOpen(40, 1);  // opened meanwhile: the restore keeps it open
    Hover(Overlay(0), FR_HIT_MOVE, 1);
    const PrWindow now = Window(40);
    EXPECT_EQ(now.flags, start.flags | 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(now.rect[i], start.rect[i]) << i;
    // A plain hover of the body changes nothing.
    Action(Overlay(0), UI_PLACE_ACTION_DOWN);
    const PrWindow moved = Window(40);
    Hover(Overlay(0), FR_HIT_MOVE, 0);
    PrWindow again = Window(40);
    EXPECT_TRUE(PrWindowsEqual(&again, &moved));
    FrDestroy(page);
}

// A window that measures g_measured (placed with no size of its own).
FrSize g_measured{0, 0};
uint32_t MeasuredWindow(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = g_measured.width;
        m->size[1] = g_measured.height;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(UiCustomizeTest, AWindowWithoutSizeHidesItsOverlayUntilItHasOne) {
    FrDestroy(m_window);
    g_measured = FrSize{0, 0};  // placed with no size, it measures nothing
    m_window = FrCreate(m_parent, 0, 21, MeasuredWindow, 0, nullptr);
    FrSetPosition(m_window, FrPoint{100, 100}, FrSize{0, 0});
    FrRectUpdateAll();
    ASSERT_FLOAT_EQ(SizeOf(m_window).width, 0);
    const FrameId page = OpenPage();
    const FrameId o = Overlay(0);
    // Hidden: the mouse passes through it and nothing is drawn.
    const FrameRect r = FrRectGetFrame(o);
    const FrPoint inside{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
    EXPECT_EQ(FrRectHitTest(o, inside), 0u);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(o, 0), 0u);
    // Each tick looks again; once the window has a size the overlay lies over it.
    const float dt[2] = {0.016f, 0};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    FrRectUpdateAll();
    EXPECT_EQ(FrRectHitTest(o, inside), 0u);
    g_measured = FrSize{180, 110};
    FrInvalidateLayout(m_window);
    FrRectUpdateAll();
    ASSERT_FLOAT_EQ(SizeOf(m_window).width, 180);
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(SizeOf(o).width, 180);
    EXPECT_FLOAT_EQ(PosOf(o).x, 100);
    const FrameRect r2 = FrRectGetFrame(o);
    EXPECT_EQ(FrRectHitTest(o, FrPoint{(r2.left + r2.right) / 2, (r2.bottom + r2.top) / 2}),
              uint32_t{FR_HIT_MOVE});
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, AnOutsideChangeOfThePreferenceBringsTheOverlayBackInLine) {
    const FrameId page = OpenPage();
    const FrameId o = Overlay(0);
    // The window manager moves the window after a change of its preference.
    FrSetPosition(m_window, FrPoint{120, 90}, FrSize{200, 120});
    const PrWindow moved{12, {1, 2, 3, 4}};
    PrSetWindow(40, &moved);
    FrRectUpdateAll();
    const float dt[2] = {0.016f, 0};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(PosOf(o).x, 120);
    EXPECT_FLOAT_EQ(PosOf(o).y, 90);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, ThePageAnnouncementShowsAndHidesTheOverlays) {
    const FrameId page = OpenPage();
    FrBroadcast(UI_PLACE_EVENT_SHOW, 0, 0);
    EXPECT_EQ(FrIsShown(Overlay(0)), 0u);
    FrBroadcast(UI_PLACE_EVENT_SHOW, 1, 0);
    EXPECT_NE(FrIsShown(Overlay(0)), 0u);
    FrDestroy(page);
}

TEST_F(UiCustomizeTest, OverlayDrawsOutlineGripsWithFocusAndTheFrameWhenSizesDiffer) {
    const FrameId page = OpenPage();
    const FrameId o = Overlay(0);
    FrSetFocus(0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(o, 0), 1u);  // the window's outline
    FrSetFocus(o);
    FrInvalidate(o);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(o, 0), 9u);  // and the eight grips
    // The window grew by more than 8 units: the overlay's own dashed frame as well.
    FrSetSize(m_window, FrSize{220, 120});
    FrInvalidate(o);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(o, 0), 10u);
    FrDestroy(page);
}

}  // namespace
