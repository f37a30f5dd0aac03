// Mouse routing: the frame under the cursor, presses captured by the frames
// that received them, hover and mouse-over, drag and drop, popups and the
// re-check of a still cursor. Positions are chosen so that x / 800 and
// y / 600 are exact binary fractions.
#include "Engine/frame/FrMouse.h"

#include <vector>

#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "FrInputTestUtil.h"

namespace {

class MouseTest : public InputTest {};

std::string pFrameName(FrameId f) { return std::to_string(f); }

TEST_F(MouseTest, ReleaseReachesThePressedFrameWhereverTheCursorIs) {
    FrameId a = Box(100, 75, 200, 150);
    FrameId b = Box(400, 75, 200, 150);
    Move(150, 150);
    // Entering A: message 29 (1), then the move in client coordinates.
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":29:=1 " + pFrameName(a) + ":36:b0o1h0@50,75");
    EXPECT_EQ(FrGetMouseOver(), a);
    EXPECT_TRUE(FrIsMouseOver(a));

    Down(0, 150, 150, 1);
    // The press, then notification code 5 to the frame itself.
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":28:b0o1h1@50,75 " + pFrameName(a) + ":41:n5");
    // Held: moving onto B keeps A the mouse-over frame and moves reach A only.
    Move(500, 150, 1);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":36:b0o0h1@400,75");
    EXPECT_EQ(FrGetMouseOver(), a);
    // Released over B: A gets 38 with over = 0, B nothing.
    Up(0, 500, 150, 0);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":38:b0o0h0@400,75");
    // The next move hands the mouse-over frame to B.
    Move(500, 150);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":29:=0 " + pFrameName(b) + ":29:=1 " + pFrameName(b) +
                                 ":36:b0o1h0@100,75");
    // A click is a 28 and a 38 with over = 1 on the same frame.
    Down(0, 500, 150, 1);
    Up(0, 500, 150, 0);
    EXPECT_EQ(FrTraceJoin(), pFrameName(b) + ":28:b0o1h1@100,75 " + pFrameName(b) + ":41:n5 " +
                                 pFrameName(b) + ":38:b0o1h0@100,75");
}

TEST_F(MouseTest, LaterButtonsGoToTheFrameThatGotTheFirstPress) {
    FrameId a = Box(100, 75, 200, 150);
    Box(400, 75, 200, 150, 0);
    FrSetMouseFlags(a, FR_MOUSE_RIGHT, 0);
    Move(150, 150);
    Down(0, 150, 150, 1);
    Move(500, 150, 1);
    FrTraceJoin();
    // Right press over B while left is held: the 28 goes to A.
    Down(2, 500, 150, 5);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":28:b2o1h5@400,75 " + pFrameName(a) + ":41:n5");
    // Raw movement goes once to each frame holding a held button.
    FrMouseEvent d{0, 0, 3.0f, -2.0f, 5, 0};
    FrMouseOnDelta(&d);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":37:d3,-2");
    Up(2, 500, 150, 1);
    Up(0, 150, 150, 0);
    EXPECT_EQ(FrTraceJoin(),
              pFrameName(a) + ":38:b2o0h1@400,75 " + pFrameName(a) + ":38:b0o1h0@50,75");
}

TEST_F(MouseTest, WhichFrameIsUnderTheCursor) {
    // Table of (setup, press position) -> receiver of the left press.
    FrameId low = Box(0, 0, 800, 600);
    FrameId mid = Box(100, 75, 400, 300);
    struct Row {
        const char* what;
        uint32_t midFlags;  // mid's mouse flags
        bool midDisabled;
        FrameId expect;
    } rows[] = {
        {"topmost frame with the button's flag", FR_MOUSE_DEFAULT, false, mid},
        {"flags 0 are skipped and do not block", 0, false, low},
        {"without the left flag it is skipped", FR_MOUSE_HOVER | FR_MOUSE_RIGHT, false, low},
        {"a disabled frame counts as none", FR_MOUSE_DEFAULT, true, 0},
    };
    for (const Row& r : rows) {
        FrSetMouseFlags(mid, r.midFlags, 0xFFFFFFFFu);
        FrEnable(mid, !r.midDisabled);
        Down(0, 200, 150, 1);
        Up(0, 200, 150, 0);
        EXPECT_EQ(FrGetMouseOver(), r.expect) << r.what;
        std::string t = FrTraceJoin();
        if (r.expect)
            EXPECT_NE(t.find(pFrameName(r.expect) + ":28:"), std::string::npos)
                << r.what << ": " << t;
        else
            EXPECT_EQ(t.find(":28:"), std::string::npos) << r.what << ": " << t;
        Move(700, 525);  // off mid, onto low
        FrTraceJoin();
    }
}

TEST_F(MouseTest, ModalFrameHidesWhatIsDrawnBelowIt) {
    FrameId low = Box(0, 0, 800, 600);
    FrameId dialog = Box(200, 150, 400, 300, FRAME_STYLE_MODAL);
    FrameId button = Box(50, 75, 100, 75, 0, dialog);  // 250..350 x 225..300
    FrSetMouseFlags(dialog, 0, 0xFFFFFFFFu);           // even without flags it blocks
    Down(0, 300, 225, 1);
    Up(0, 300, 225, 0);
    EXPECT_EQ(FrGetMouseOver(), button);  // its own child, drawn after it
    Move(50, 75);                         // outside the dialog, over low
    EXPECT_EQ(FrGetMouseOver(), 0u);
    FrTraceJoin();
    Down(0, 50, 75, 1);
    Up(0, 50, 75, 0);
    EXPECT_EQ(FrTraceJoin(), "");
    FrDestroy(dialog);
    Move(50, 75);
    EXPECT_EQ(FrGetMouseOver(), low);
}

TEST_F(MouseTest, WheelNeedsItsFlagAndDisabledFramesGetNothing) {
    FrameId low = Box(0, 0, 800, 600);
    FrameId top = Box(100, 75, 200, 150);
    FrSetMouseFlags(low, FR_MOUSE_WHEEL, 0);
    FrMouseEvent e = Ev(static_cast<uint32_t>(-120), 150, 150, 0);
    FrMouseOnWheel(&e);
    // top lacks flag 32: the wheel reaches low below it.
    EXPECT_EQ(FrTraceJoin(), pFrameName(low) + ":39:b-120o1h0@150,150");
    FrEnable(low, 0);
    FrMouseOnWheel(&e);
    EXPECT_EQ(FrTraceJoin(), "");
    (void)top;
}

TEST_F(MouseTest, ExtraButtonsArriveAsKeys) {
    FrameId a = Box(100, 75, 200, 150);
    FrBindAction(a, 111, FR_BIND_ANY_MODIFIERS);  // mouse button 4
    FrBindAction(a, 110, FR_BIND_ANY_MODIFIERS);  // mouse button 3
    Down(4, 150, 150, 16);
    Up(4, 150, 150, 0);
    Down(3, 700, 525, 8);  // anywhere: no hit testing
    Up(3, 700, 525, 0);
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":24:a111r0m0 " + pFrameName(a) + ":26:a111r0m0 " +
                                 pFrameName(a) + ":24:a110r0m0 " + pFrameName(a) + ":26:a110r0m0");
    EXPECT_EQ(FrGetMouseOver(), 0u);
}

TEST_F(MouseTest, HoverReachesTheTipAndNonClientParts) {
    FrameId a = Box(100, 75, 200, 150);
    FrSetTip(a, 0, SizedProc, nullptr, 0);
    // A frame whose hit test answers a non-client code is hovered, not mouse-over.
    FrameId nc = FrCreate(
        0, 0, 0,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            auto* h = reinterpret_cast<FrameHitTestMsg*>(w);
            if (msg->msgId == FR_MSG_HIT_TEST && *h->result == 1)
                *h->result = 12;  // the caption: moves the window
            return InputProc(msg, w, l);
        },
        0, nullptr);
    FrSetPosition(nc, FrPoint{400, 75}, FrSize{200, 150});
    FrRectUpdateAll();
    FrTraceJoin();
    auto state = [](FrameId f) {
        uint32_t active = 99, hover = 99;
        FrNonclientGetState(f, &active, &hover);
        return std::to_string(active) + "/" + std::to_string(hover);
    };

    Move(150, 150);
    EXPECT_EQ(FrMouseGetHover(), a);
    ASSERT_NE(FrTipGetFrame(), 0u);  // a's tip is shown at once
    EXPECT_EQ(FrGetParent(FrTipGetFrame()), m_root);
    EXPECT_EQ(state(a), "0/1");  // a's non-client part follows the mouse: client area
    FrTraceJoin();
    Move(500, 150);
    EXPECT_EQ(FrMouseGetHover(), nc);
    EXPECT_EQ(FrGetMouseOver(), 0u);
    EXPECT_EQ(FrTipGetFrame(), 0u);  // nc has no tip: a's is gone
    EXPECT_EQ(state(a), "0/0");
    EXPECT_EQ(state(nc), "0/12");
    Down(0, 500, 150, 1);
    EXPECT_EQ(state(nc), "12/12");  // the press reached nc's non-client part
    Up(0, 500, 150, 0);
    EXPECT_EQ(state(nc), "0/12");
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":29:=0");  // and no 28 without a mouse-over frame
    FrMouseOnLeave();
    EXPECT_EQ(FrGetMouseOver(), 0u);
    // Destroying the hover frame lets go of its non-client part first.
    FrDestroy(nc);
    EXPECT_EQ(FrMouseGetHover(), 0u);
}

TEST_F(MouseTest, MouseOverChangeIsBroadcast) {
    static std::vector<FrMouseOverChange> seen;
    seen.clear();
    FrameId watcher = FrCreate(
        0, FRAME_STYLE_HIDDEN, 0,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_MOUSE_OVER_CHANGED)
                seen.push_back(*reinterpret_cast<FrMouseOverChange*>(w));
            return FrDefProc(msg, w, l);
        },
        0, nullptr);
    FrSubscribe(watcher, FR_MSG_MOUSE_OVER_CHANGED);
    FrameId a = Box(100, 75, 200, 150);
    FrameId b = Box(400, 75, 200, 150);
    Move(150, 150);
    Move(500, 150);
    FrDestroy(b);  // the mouse-over frame goes
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].now, a);
    EXPECT_EQ(seen[0].old, 0u);
    EXPECT_EQ(seen[1].now, b);
    EXPECT_EQ(seen[1].old, a);
    EXPECT_EQ(seen[2].now, 0u);
    EXPECT_EQ(FrGetMouseOver(), 0u);
}

TEST_F(MouseTest, StillCursorFollowsFramesThatVanishOrAppear) {
    FrameId low = Box(0, 0, 800, 600);
    FrameId top = Box(100, 75, 200, 150);
    Move(150, 150);
    EXPECT_EQ(FrGetMouseOver(), top);
    FrTraceJoin();
    FrShow(top, 0);
    FrMouseRecheckIfDirty();  // the frame pass, before drawing
    EXPECT_EQ(FrTraceJoin(), pFrameName(top) + ":29:=0 " + pFrameName(low) + ":29:=1 " +
                                 pFrameName(low) + ":36:b0o1h0@150,150");
    FrMouseRecheckIfDirty();  // nothing asked for it again
    EXPECT_EQ(FrTraceJoin(), "");
    FrameId again = Box(100, 75, 200, 150);
    FrMouseRecheckIfDirty();
    EXPECT_EQ(FrGetMouseOver(), again);
}

TEST_F(MouseTest, ViewportFramesGetMinusOneToOne) {
    FrameId v = Box(100, 75, 200, 150, FRAME_STYLE_VIEWPORT);
    Move(150, 112.5f);  // a quarter across, a quarter up: (2*50/200-1, 2*37.5/150-1)
    EXPECT_EQ(FrTraceJoin(), pFrameName(v) + ":29:=1 " + pFrameName(v) + ":36:b0o1h0@-0.5,-0.5");
}

TEST_F(MouseTest, DisablingOrDestroyingAPressedFrameReleasesItsPresses) {
    FrameId a = Box(100, 75, 200, 150);
    Move(150, 150);
    Down(0, 150, 150, 1);
    FrTraceJoin();
    FrEnable(a, 0);
    // 38 at once with over = 0; the later real release finds no press.
    EXPECT_EQ(FrTraceJoin(), pFrameName(a) + ":38:b0o0h0@50,75 " + pFrameName(a) + ":29:=0");
    Up(0, 150, 150, 0);
    EXPECT_EQ(FrTraceJoin(), "");
    EXPECT_EQ(FrGetMouseOver(), 0u);
    EXPECT_EQ(FrMouseGetHover(), 0u);

    FrEnable(a, 1);
    FrameId b = Box(400, 75, 200, 150);
    Move(500, 150);
    Down(0, 500, 150, 1);
    FrDestroy(b);  // frees its press records; the release finds none
    Up(0, 500, 150, 0);
    Move(150, 150);
    EXPECT_EQ(FrGetMouseOver(), a);
}

TEST_F(MouseTest, PressActivatesTheTopLevelWindowUnderTheCursor) {
    FrameId back = Box(0, 0, 400, 300, FRAME_STYLE_TOPLEVEL);
    FrameId front = Box(300, 225, 400, 300, FRAME_STYLE_TOPLEVEL);
    FrameId inner = Box(10, 10, 50, 50, 0, back);  // 10..60 x 10..60
    FrameId ids[4];
    ASSERT_EQ(FrTreeGetTopLevel(ids, 4), 2u);
    EXPECT_EQ(ids[1], front);
    Down(0, 25, 25, 1);  // on a child of the back window
    Up(0, 25, 25, 0);
    ASSERT_EQ(FrTreeGetTopLevel(ids, 4), 2u);
    EXPECT_EQ(ids[1], back);
    EXPECT_EQ(FrGetMouseOver(), inner);
}

// ---- Drag and drop --------------------------------------------------------------

TEST_F(MouseTest, DragDropsOnAnAcceptingTargetAtTheRelease) {
    FrameId src = Box(0, 0, 100, 75);
    FrameId yes = Box(400, 75, 200, 150);
    FrameId no = Box(100, 300, 200, 150);
    FrSetMouseFlags(yes, FR_MOUSE_DROP_TARGET, 0);
    FrSetMouseFlags(no, FR_MOUSE_DROP_TARGET, 0);
    FrSetUserData(yes, 1);  // accepts in 34

    Move(50, 25);
    Down(0, 50, 25, 1);
    FrTraceJoin();
    uint32_t item = 7;
    FrDragStart(src, 0, 0, 3, &item, sizeof(item));
    item = 99;  // the frame system kept a copy
    // The last event runs again as a drag move: no target yet.
    EXPECT_EQ(FrTraceJoin(), pFrameName(src) + ":31:r0");
    EXPECT_EQ(FrMouseGetDragSource(), src);

    Move(500, 150, 1);
    EXPECT_EQ(FrTraceJoin(), pFrameName(yes) + ":33:=1 " + pFrameName(yes) + ":34:k3 " +
                                 pFrameName(src) + ":31:r1");
    EXPECT_TRUE(FrGetState(yes) & FRAME_STATE_DROP_TARGET);
    Move(200, 375, 1);
    EXPECT_EQ(FrTraceJoin(), pFrameName(yes) + ":33:=0 " + pFrameName(no) + ":33:=1 " +
                                 pFrameName(no) + ":34:k3 " + pFrameName(src) + ":31:r0");
    Move(500, 150, 1);
    FrTraceJoin();
    // A drag image follows the mouse until the drop.
    FrameId image = FrCreateCursorFrame(0, SizedProc, 0, FrSize{32, 32}, FrPoint{0, 0});
    ASSERT_TRUE(FrCursorIsCursorFrame(image));

    // Released over the accepting target: 34, 32, then 30 to the source.
    static uint32_t dropped;
    dropped = 0;
    FrPushHandler(
        yes,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_DROP)
                dropped = *static_cast<const uint32_t*>(reinterpret_cast<FrameDragMsg*>(w)->data);
            return FrDefProc(msg, w, l);
        },
        0);
    Up(0, 500, 150, 0);
    EXPECT_EQ(FrTraceJoin(), pFrameName(yes) + ":34:k3 " + pFrameName(yes) + ":32:k3 " +
                                 pFrameName(src) + ":30:r1 " + pFrameName(yes) + ":33:=0 " +
                                 pFrameName(src) + ":38:b0o0h0@500,150");
    EXPECT_EQ(dropped, 7u);
    EXPECT_FALSE(FrIsValid(image));  // the drag image closed with the drag
    EXPECT_FALSE(FrCursorIsCursorFrame(image));
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    EXPECT_EQ(FrMouseGetDropTarget(), 0u);
}

TEST_F(MouseTest, DropOnATargetThatDeclinesEndsWithResultZero) {
    FrameId src = Box(0, 0, 100, 75);
    FrameId no = Box(400, 75, 200, 150);
    FrSetMouseFlags(no, FR_MOUSE_DROP_TARGET, 0);
    Move(50, 25);
    Down(0, 50, 25, 1);
    FrDragStart(src, 0, 0, 5, nullptr, 0);
    Move(500, 150, 1);
    FrTraceJoin();
    Up(0, 500, 150, 0);
    // No 32 for a target that left the result at 0.
    EXPECT_EQ(FrTraceJoin(), pFrameName(no) + ":34:k5 " + pFrameName(src) + ":30:r0 " +
                                 pFrameName(no) + ":33:=0 " + pFrameName(src) +
                                 ":38:b0o0h0@500,150");
}

TEST_F(MouseTest, StickyDragSurvivesTheReleaseAndDropsAtTheNextPress) {
    FrameId src = Box(0, 0, 100, 75);
    FrameId yes = Box(400, 75, 200, 150);
    FrSetMouseFlags(yes, FR_MOUSE_DROP_TARGET, 0);
    FrSetUserData(yes, 1);
    Move(50, 25);
    Down(0, 50, 25, 1);
    FrDragStart(src, 0, FR_DRAG_STICKY, 2, nullptr, 0);
    Up(0, 50, 25, 0);
    EXPECT_EQ(FrMouseGetDragSource(), src);  // still dragging
    Move(500, 150);
    FrTraceJoin();
    Down(0, 500, 150, 1);
    EXPECT_EQ(FrTraceJoin(), pFrameName(yes) + ":34:k2 " + pFrameName(yes) + ":32:k2 " +
                                 pFrameName(src) + ":30:r1 " + pFrameName(yes) + ":33:=0");
    EXPECT_EQ(FrMouseGetDragSource(), 0u);  // the press that dropped goes nowhere else
    Up(0, 500, 150, 0);
}

TEST_F(MouseTest, EscapeCancelsADragAndANewDragEndsTheOldOne) {
    FrameId src = Box(0, 0, 100, 75);
    FrameId other = Box(400, 75, 200, 150);
    FrSetFocus(other);
    Move(50, 25);
    Down(0, 50, 25, 1);
    FrDragStart(src, 0, 0, 1, nullptr, 0);
    FrTraceJoin();
    FrKeyOnDown(FR_KEY_ESCAPE, 0, 0);
    FrKeyOnUp(FR_KEY_ESCAPE, 0, 0);
    // The source hears the end with 0; the focus frame never sees the key.
    EXPECT_EQ(FrTraceJoin(), pFrameName(src) + ":30:r0");
    FrDragStart(src, 0, 0, 1, nullptr, 0);
    FrTraceJoin();
    FrDragStart(other, 0, 0, 2, nullptr, 0);
    std::string t = FrTraceJoin();
    EXPECT_EQ(t.find(pFrameName(src) + ":30:r0"), 0u) << t;
    EXPECT_EQ(FrMouseGetDragSource(), other);
    FrDestroy(other);  // the source leaves: the drag is cancelled
    EXPECT_EQ(FrMouseGetDragSource(), 0u);
    Up(0, 50, 25, 0);
}

// ---- Popups ---------------------------------------------------------------------

TEST_F(MouseTest, ClickOutsideThePopupOrEscapeClosesIt) {
    FrameId owner = Box(100, 75, 200, 150);
    FrameId popup = Box(0, 0, 100, 75, FRAME_STYLE_POPUP, owner);  // 100..200 x 75..150
    FrameId item = Box(0, 0, 50, 25, 0, popup);
    EXPECT_EQ(FrMouseGetPopup(), popup);
    struct Row {
        float x, y;
        bool closes;
    } rows[] = {
        {110, 80, false},   // inside the popup's child
        {150, 140, false},  // on the popup itself
        {250, 200, false},  // on the popup's parent
        {500, 400, true},   // on nothing
    };
    for (const Row& r : rows) {
        Down(0, r.x, r.y, 1);
        Up(0, r.x, r.y, 0);
        EXPECT_EQ(FrIsValid(popup) == 0, r.closes) << r.x << "," << r.y;
    }
    EXPECT_FALSE(FrIsValid(item));
    EXPECT_EQ(FrMouseGetPopup(), 0u);

    FrameId p1 = Box(500, 300, 100, 75, FRAME_STYLE_POPUP);
    FrameId inner = Box(0, 0, 50, 25, FRAME_STYLE_POPUP, p1);  // inside p1: p1 stays
    EXPECT_EQ(FrMouseGetPopup(), inner);
    FrDestroy(inner);
    EXPECT_EQ(FrMouseGetPopup(), p1);
    FrameId p2 = Box(0, 0, 50, 25, FRAME_STYLE_POPUP);  // elsewhere: p1 goes
    EXPECT_FALSE(FrIsValid(p1));
    EXPECT_EQ(FrMouseGetPopup(), p2);
    EXPECT_EQ(FrMouseOnEscape(), 1u);
    EXPECT_FALSE(FrIsValid(p2));
    EXPECT_EQ(FrMouseOnEscape(), 0u);
}

}  // namespace
