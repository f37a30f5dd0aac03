// Input end to end: platform events dispatched to the frame system's handlers
// reach the standard controls through the real mouse and key routing, the
// cursor, the non-client area and the tips. A window (a focus group whose top
// 20 units are its caption) holds two buttons; the screen is 1280 x 1024
// units, one unit per pixel (a screen that small fonts do not scale).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "Engine/frame/FrCursorFake.h"
#include "Engine/frame/FrRecDevice.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTip.h"
#include "client/core/EvtApi.h"

namespace {

void pScreen(uint32_t* w, uint32_t* h) {
    *w = 1280;
    *h = 1024;
}

// The window's own handler over the group procedure: the caption, and the
// notifications of its buttons.
uint32_t WindowHandler(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_HIT_TEST) {
        uint32_t r = FrDefProc(msg, w, l);
        auto* h = reinterpret_cast<FrameHitTestMsg*>(w);
        if (*h->result == FR_HIT_CLIENT && h->y > h->height - 20) *h->result = FR_HIT_MOVE;
        return r;
    }
    return CtlParentProc(msg, w, l);
}

// A tip frame of 60 x 20 units.
uint32_t TipProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        m->size[0] = 60;
        m->size[1] = 20;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class RoutingTest : public testing::Test {
protected:
    void SetUp() override {
        FakeFontInstall();
        CtlPatchFrameTable();
        // A device with a hardware cursor (the recording one, started below);
        // cursor textures show their picture's name (FrCursorFake.h).
        FrCursorPutPictures({"hand.dds"});
        m_textures = GrTextureLiveCount();
        CtlNotes().clear();

        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
        PropSetCurrent(m_prop);
        m_ctx = new EvtContext;
        PropSet(PROP_SLOT_EVENT, m_ctx);
        FrDriverSteps steps{};
        steps.getScreenSize = pScreen;
        FrSetDriverSteps(&steps);
        FrInitialize(m_device.Start());
        FrCursorNameArrow(FrCursorGetShownTexture(nullptr));  // the built-in one

        // The window {100, 200, 500, 500} and its buttons A {120, 400, 220, 430}
        // and B {240, 400, 340, 430}.
        m_window = FrCreate(0, 0, 1, CtlDefGroupProc, 0, nullptr);
        FrPushHandler(m_window, WindowHandler, 0);
        FrSetPosition(m_window, FrPoint{100, 200}, FrSize{400, 300});
        m_a = FrCreate(m_window, CTL_STYLE_TABSTOP, 1, CtlBtnProc, 0, nullptr);
        FrSetPosition(m_a, FrPoint{20, 200}, FrSize{100, 30});
        m_b = FrCreate(m_window, CTL_STYLE_TABSTOP, 2, CtlBtnProc, 0, nullptr);
        FrSetPosition(m_b, FrPoint{140, 200}, FrSize{100, 30});
        Frame();
    }
    void TearDown() override {
        FrShutdown();
        m_device.Stop();
        FrTextShutdown();
        FrFontShutdown();
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(GrFontGetCount(), 0u) << "fonts left";
        EXPECT_EQ(GrTextureLiveCount(), m_textures) << "cursor textures left";
        PropSet(PROP_SLOT_EVENT, nullptr);
        delete m_ctx;
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        FrSetDriverSteps(nullptr);
    }
    FrRecDevice m_device;
    uint32_t m_textures = 0;
    void Send(uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&m_ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    }
    // One time event and one drawn frame.
    void Frame() {
        const uint32_t ms = 16, param = 1;
        Send(1, &ms, 4);
        Send(2, &param, 4);
    }
    // Platform mouse events at (x, y) in units: move 26, press 24, release 27.
    void Mouse(uint32_t type, float x, float y, uint32_t held, uint32_t button = 0) {
        FrMouseEvent e{button, 0, x / 1280, y / 1024, held, 0};
        Send(type, &e, sizeof e);
    }
    void Click(float x, float y) {
        Mouse(26, x, y, 0);
        Mouse(24, x, y, 1);
        Mouse(27, x, y, 0);
    }
    void Key(uint32_t key, uint32_t modifiers = 0) {
        uint32_t k[3] = {key, 0, modifiers};
        Send(20, k, 12);
        Send(21, k, 12);
    }
    static std::string CursorSets() { return FrCursorTakeSets(); }

    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
    EvtContext* m_ctx = nullptr;
    FrameId m_window = 0, m_a = 0, m_b = 0;
};

TEST_F(RoutingTest, ClickedButtonNotifiesItsParentAndTakesTheFocus) {
    Click(170, 415);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    EXPECT_EQ(FrGetFocus(), m_a);
    // Pressed on A, released over B: no click.
    Mouse(26, 170, 415, 0);
    Mouse(24, 170, 415, 1);
    Mouse(26, 290, 415, 1);
    Mouse(27, 290, 415, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    // The right button does not click.
    Mouse(24, 290, 415, 4, 2);
    Mouse(27, 290, 415, 0, 2);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(RoutingTest, TabAndShiftTabMoveTheFocusBetweenTheButtons) {
    Click(170, 415);
    ASSERT_EQ(FrGetFocus(), m_a);
    CtlNotesJoin();
    Key(CTL_ACTION_TAB);
    EXPECT_EQ(FrGetFocus(), m_b);
    EXPECT_TRUE(FrHasFocus(m_b));
    Key(CTL_ACTION_TAB);  // wraps inside the window
    EXPECT_EQ(FrGetFocus(), m_a);
    Key(CTL_ACTION_TAB, FR_MOD_SHIFT);
    EXPECT_EQ(FrGetFocus(), m_b);
    // Tab is not a click; Space on the focused button is.
    EXPECT_EQ(CtlNotesJoin(), "");
    Key(CTL_ACTION_SPACE);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

TEST_F(RoutingTest, CursorChangesOverAFrameWithItsOwnCursor) {
    CursorSets();  // the standard arrow set by the first frame pass
    FrSetCursorImage(m_b, u"Hand.dds", FrCursorHotspot{3, 4});
    Mouse(26, 170, 415, 0);  // over A, which has no cursor of its own
    Frame();
    EXPECT_EQ(CursorSets(), "arrow@0,0");
    Mouse(26, 290, 415, 0);  // over B
    Frame();
    EXPECT_EQ(CursorSets(), "hand.dds@3,4");
    Frame();  // nothing changed: nothing sent again
    EXPECT_EQ(CursorSets(), "");
    Mouse(26, 170, 415, 0);
    Frame();
    EXPECT_EQ(CursorSets(), "arrow@0,0");
}

TEST_F(RoutingTest, DraggingTheCaptionPastTheThresholdMovesTheWindow) {
    auto rect = [this]() {
        FrRectUpdateAll();
        return FrRectGetFrame(m_window);
    };
    ExpectRect(rect(), 100, 200, 500, 500);
    Mouse(26, 300, 490, 0);  // the caption
    EXPECT_EQ(FrMouseGetHover(), m_window);
    EXPECT_EQ(FrGetMouseOver(), 0u);
    Mouse(24, 300, 490, 1);
    Mouse(26, 303, 490, 1);  // 3 units: within the threshold
    ExpectRect(rect(), 100, 200, 500, 500);
    EXPECT_FALSE(FrGetState(m_window) & FRAME_STATE_MOVING);
    Mouse(26, 330, 450, 1);  // 30 right, 40 down
    EXPECT_TRUE(FrGetState(m_window) & FRAME_STATE_MOVING);
    ExpectRect(rect(), 130, 160, 530, 460);
    Mouse(27, 330, 450, 0);
    EXPECT_FALSE(FrGetState(m_window) & FRAME_STATE_MOVING);
    Frame();
    ExpectRect(rect(), 130, 160, 530, 460);
    // The buttons went with it, and the caption press clicked nothing.
    FrameRect a = FrRectGetFrame(m_a);
    EXPECT_FLOAT_EQ(a.left, 150);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(RoutingTest, TipShowsOnHoverBesideTheFrameAndGoesWhenTheMouseLeaves) {
    FrSetTip(m_b, 0, TipProc, nullptr, 0);
    Mouse(26, 170, 415, 0);
    EXPECT_EQ(FrTipGetFrame(), 0u);  // A has no tip
    Mouse(26, 290, 415, 0);
    FrameId tip = FrTipGetFrame();
    ASSERT_NE(tip, 0u);
    Frame();
    // Its bottom-left corner on B's top-right corner {340, 430}.
    ExpectRect(FrRectGetFrame(tip), 340, 430, 400, 450);
    EXPECT_EQ(FrGetMouseFlags(tip), 0u);
    Mouse(26, 170, 415, 0);
    EXPECT_FALSE(FrIsValid(tip));
    EXPECT_EQ(FrTipGetFrame(), 0u);
}

}  // namespace
