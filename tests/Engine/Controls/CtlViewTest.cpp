// Scrollable view: bars come and go with the content's size, pages and
// ranges follow the visible area, the wheel scrolls smoothly, short content
// keeps to the top (or the bottom), ensure-visible, and messages and
// notifications passed between the view's parent and its content.

#include "Engine/Controls/CtlView.h"

#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

namespace {

// The content's wanted size and the class messages it received.
FrSize& Wanted() {
    static FrSize size{0, 0};
    return size;
}
std::vector<uint32_t>& Received() {
    static std::vector<uint32_t> ids;
    return ids;
}

uint32_t pContentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        m->size[0] = Wanted().width;
        m->size[1] = Wanted().height;
        return 0;
    }
    if (msg->msgId >= FR_MSG_CLASS_FIRST) Received().push_back(msg->msgId);
    return FrDefProc(msg, w, l);
}

class ViewTest : public ControlTest {
protected:
    FrameId View(uint32_t style, float cw, float ch) {
        Wanted() = FrSize{cw, ch};
        Received().clear();
        CtlViewContent content{0, pContentProc, 0};
        FrameId view = Make(CtlViewProc, style, 200, 100, reinterpret_cast<FrWord>(&content));
        Paint();
        return view;
    }
    static CtlViewScrollInfo V(FrameId view) {
        CtlViewScrollInfo i{9, 9, 9, 9};
        CtlViewGetVScroll(view, &i);
        return i;
    }
    static CtlViewScrollInfo H(FrameId view) {
        CtlViewScrollInfo i{9, 9, 9, 9};
        CtlViewGetHScroll(view, &i);
        return i;
    }
    static FrPoint ContentAt(FrameId view) {
        FrPoint p{0, 0};
        FrGetGeometry(CtlQuery7FFFFFFC(view), &p, nullptr, nullptr, nullptr);
        return p;
    }
    static void Tick(float dt) {
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
};

TEST_F(ViewTest, BarsFollowTheContentSize) {
    FrameId view = View(CTLVIEW_STYLE_VSCROLL8, 150, 300);
    // The bar (12 wide and 4 apart) leaves 184 x 100: page 100 of {0, 300}.
    CtlViewScrollInfo v = V(view);
    EXPECT_EQ(v.page, 100u);
    EXPECT_EQ(v.max, 300u);
    EXPECT_EQ(v.pos, 0u);
    EXPECT_NE(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
    EXPECT_EQ(H(view).page, 0u);
    EXPECT_FLOAT_EQ(ContentAt(view).y, -200);  // its top against the view's top
    EXPECT_EQ(FrGetMouseFlags(view) & 32, 32u);
    // The parent heard of the new size.
    EXPECT_EQ(CtlNotesJoin().rfind(std::to_string(CTLVIEW_NOTIFY_RESIZED) + ":", 0), 0u);

    // Shrunk below the view: the bar goes and the content keeps to the top.
    Wanted() = FrSize{150, 50};
    FrInvalidateLayout(view);
    Paint();
    EXPECT_EQ(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
    EXPECT_EQ(V(view).page, 0u);
    EXPECT_FLOAT_EQ(ContentAt(view).y, 50);
    EXPECT_EQ(FrGetMouseFlags(view) & 32, 0u);

    FrameId low = View(CTLVIEW_STYLE_VSCROLL8 | CTLVIEW_STYLE_ALIGNBOTTOM, 150, 50);
    EXPECT_FLOAT_EQ(ContentAt(low).y, 0);
    FrameId always =
        View(CTLVIEW_STYLE_VSCROLL4 | CTLVIEW_STYLE_ALWAYSBARS | CTLVIEW_STYLE_ALIGNRIGHT, 150, 50);
    EXPECT_NE(FrGetChild(always, CTLVIEW_CHILD_VBAR), 0u);
    EXPECT_FLOAT_EQ(ContentAt(always).x, 34);  // 184 - 150
}

TEST_F(ViewTest, WheelScrollsVerticallyOverAQuarterSecond) {
    FrameId view = View(CTLVIEW_STYLE_VSCROLL8 | CTLVIEW_STYLE_HSCROLL1, 400, 300);
    ASSERT_NE(FrGetChild(view, CTLVIEW_CHILD_HBAR), 0u);
    EXPECT_EQ(H(view).max, 400u);
    FrameMouseMsg wheel{static_cast<uint32_t>(-1), 0, 5, 5, 1, 0, 0};
    FrMsgSendTop(view, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    Tick(0.05f);
    EXPECT_EQ(V(view).pos, 12u);  // 32 x 0.36 = 11.52
    for (int i = 0; i < 5; ++i) Tick(0.05f);
    EXPECT_EQ(V(view).pos, 32u);
    EXPECT_EQ(H(view).pos, 0u);
    // The content moved with the bar.
    FrRectUpdateAll();
    const FrameRect before = FrRectGetFrame(CtlQuery7FFFFFFC(view));
    CtlSend7FFFFFF4W(view, 40);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(FrRectGetFrame(CtlQuery7FFFFFFC(view)).top - before.top, 8);
    // A line press on the bar's arrow is a smooth step of lineStep.
    CtlViewSetLineStep(view, 10);
    const FrameId vbar = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    FrameActionMsg down{28, 0, 0};
    FrMsgSendTop(vbar, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&down), 0);
    for (int i = 0; i < 6; ++i) Tick(0.05f);
    EXPECT_EQ(V(view).pos, 50u);
}

TEST_F(ViewTest, EnsureVisibleAndPassThrough) {
    FrameId view = View(CTLVIEW_STYLE_VSCROLL8, 150, 300);
    CtlNotesJoin();
    // Content y 0..10 is its bottom: span {290, 300}, past the page: pos 300 - 100.
    const float rect[4] = {0, 0, 10, 10};
    CtlViewEnsureVisible(view, rect);
    EXPECT_EQ(V(view).pos, 200u);
    const float top[4] = {0, 290, 10, 300};  // span {0, 10}: back to 0
    CtlViewEnsureVisible(view, top);
    EXPECT_EQ(V(view).pos, 0u);
    // The content's own messages pass through the view; its notifications come out.
    FrSendMsg(view, 64, 0, 0);
    FrSendMsg(view, 0x80000001u, 0, 0);
    ASSERT_GE(Received().size(), 2u);
    EXPECT_EQ(Received()[Received().size() - 2], 64u);
    EXPECT_EQ(Received().back(), 0x80000001u);
    EXPECT_EQ(Received().front(), CTLVIEW_GETBARPROC);  // asked at each layout
    FrNotifyParent(CtlQuery7FFFFFFC(view), 9, 77, 0);
    EXPECT_EQ(CtlNotesJoin(), "9:77");
    // A header is created as child 1 and can be hidden.
    CtlViewSetHeader(view, 0, pContentProc, 0);
    EXPECT_NE(CtlViewGetHeader(view), 0u);
    CtlViewShowHeader(view, 0);
    EXPECT_FALSE(FrIsShown(CtlViewGetHeader(view)));
}

}  // namespace
