// The scrolling view: its content at the view's width, the wheel moving it
// within the content's height, and the content's notifications passed on.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiCtlScrollView.h"

namespace {

// Content 300 units tall that notifies its parent with code 9 on message 64.
uint32_t pScrollContent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        if (const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w); m && m->size)
            m->size[0] = m->maxWidth, m->size[1] = 300;
        return 0;
    }
    if (msg->msgId == 64) {
        FrNotifyParent(msg->frameId, 9, 77, 0);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class UiCtlScrollViewTest : public ControlTest {};

TEST_F(UiCtlScrollViewTest, TheWheelScrollsWithinTheContent) {
    const FrameId view = Make(UiCtlScrollView, 0, 200, 100);
    const FrameId content = FrCreate(view, 0, UI_SCROLLVIEW_CONTENT, pScrollContent, 0, nullptr);
    FrRectUpdateAll();
    auto offset = [&] {
        float o = -1;
        FrSendMsg(view, UI_SCROLLVIEW_GET_OFFSET, reinterpret_cast<FrWord>(&o), 0);
        return o;
    };
    auto wheel = [&](int32_t amount) {
        FrameMouseMsg m{uint32_t(amount), 0, 0, 0, 1, 0, 0};
        FrMsgSendTop(view, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&m), 0);
        FrRectUpdateAll();
    };
    EXPECT_EQ(offset(), 0);
    wheel(-360);  // three notches toward the user: 60 units down the content
    EXPECT_FLOAT_EQ(offset(), 60);
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(content, &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 200);
    EXPECT_FLOAT_EQ(size.height, 300);
    // The content's top 60 units above the view's top: its bottom at 100 - 300 + 60.
    EXPECT_FLOAT_EQ(at.y, -140);
    wheel(-1200);  // no further than the content's end: 300 - 100
    EXPECT_FLOAT_EQ(offset(), 200);
    wheel(2400);
    EXPECT_FLOAT_EQ(offset(), 0);
    FrSendMsg(content, 64, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "9:77");
    FrDestroy(view);
}

}  // namespace
