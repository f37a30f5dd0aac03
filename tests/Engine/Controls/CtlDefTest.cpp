// Control defaults: Tab and Shift+Tab navigation inside focus groups, focus
// on a left press, a group's focus and activation, enable propagation, and
// the background that a control without a skin does not get.

#include "Engine/Controls/CtlDef.h"

#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"

namespace {

class DefTest : public ControlTest {
protected:
    // group: a (tab stop), b (tab stop, disabled), c (label, no tab stop),
    // d (plain frame) holding e (tab stop) and f (tab stop, hidden).
    void Build() {
        g = Make(CtlDefGroupProc, 0, 400, 300);
        a = Make(CtlBtnProc, CTL_STYLE_TABSTOP, 50, 20, 0, g);
        b = Make(CtlBtnProc, CTL_STYLE_TABSTOP, 50, 20, 0, g);
        c = Make(CtlTextProc, 0, 50, 20, 0, g);
        d = Make(RecProc, 0, 100, 100, 0, g);
        e = Make(CtlBtnProc, CTL_STYLE_TABSTOP, 50, 20, 0, d);
        f = Make(CtlBtnProc, CTL_STYLE_TABSTOP, 50, 20, 0, d);
        FrEnable(b, 0);
        FrShow(f, 0);
    }
    FrameId g = 0, a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

TEST_F(DefTest, TabMovesThroughEnabledShownTabStopsAndWrapsInTheGroup) {
    Build();
    struct Step {
        FrameId* from;
        uint32_t modifiers;
        FrameId* to;
    } steps[] = {
        {&a, 0, &e},             // b disabled, c no tab stop, into d's children
        {&e, 0, &a},             // f hidden; wraps to the group's first child
        {&a, FR_MOD_SHIFT, &e},  // backward wraps to the last child's subtree
        {&e, FR_MOD_SHIFT, &a},
    };
    // The Tab key reaches the focus frame through the key routing.
    for (const Step& s : steps) {
        FrSetFocus(*s.from);
        Key(CTL_ACTION_TAB, s.modifiers);
        EXPECT_EQ(FrGetFocus(), *s.to) << *s.from << " " << s.modifiers;
    }
    // Other modifier states do nothing.
    FrSetFocus(a);
    Key(CTL_ACTION_TAB, FR_MOD_CTRL);
    EXPECT_EQ(FrGetFocus(), a);
    // Outside a focus group Tab does nothing.
    FrameId lone = Make(CtlBtnProc, CTL_STYLE_TABSTOP, 50, 20);
    FrSetFocus(lone);
    Key(CTL_ACTION_TAB);
    EXPECT_EQ(FrGetFocus(), lone);
    // The only tab stop of a group finds itself again: the focus stays.
    FrEnable(e, 0);
    FrSetFocus(a);
    Key(CTL_ACTION_TAB);
    EXPECT_EQ(FrGetFocus(), a);
}

TEST_F(DefTest, LeftPressFocusesTabStopsOnly) {
    Build();
    Mouse(c, 28, 1, 1);
    EXPECT_EQ(FrGetFocus(), 0u);
    Mouse(a, 28, 1, 1, 2);  // right button
    EXPECT_EQ(FrGetFocus(), 0u);
    Mouse(a, 28, 1, 1);
    EXPECT_EQ(FrGetFocus(), a);
}

TEST_F(DefTest, GroupFocusActivationAndEnable) {
    Build();
    // Focus given to the group goes to its first tab stop.
    FrSetFocus(g);
    EXPECT_EQ(FrGetFocus(), a);
    EXPECT_TRUE(FrHasFocus(a));
    EXPECT_FALSE(FrHasFocus(g));
    // Activation leaves a focus inside the group alone.
    FrSetFocus(e);
    FrMsgSendTop(g, FR_MSG_ACTIVATE, 1, 0);
    EXPECT_EQ(FrGetFocus(), e);
    FrSetFocus(m_parent);
    FrMsgSendTop(g, FR_MSG_ACTIVATE, 0, 0);  // deactivation
    EXPECT_EQ(FrGetFocus(), m_parent);
    FrMsgSendTop(g, FR_MSG_ACTIVATE, 1, 0);
    EXPECT_EQ(FrGetFocus(), a);

    // A group without a reachable tab stop gives the focus up.
    FrameId empty = Make(CtlDefGroupProc, 0, 100, 100);
    Make(CtlTextProc, 0, 10, 10, 0, empty);
    FrSetFocus(empty);
    EXPECT_EQ(FrGetFocus(), 0u);

    // Disabling the group disables the tree below it, top-level windows excepted.
    FrameId window = Make(RecProc, FRAME_STYLE_TOPLEVEL, 10, 10, 0, g);
    FrEnable(b, 1);
    FrEnable(g, 0);
    for (FrameId x : {a, b, c, d, e, f}) EXPECT_EQ(FrIsEnabled(x), 0u) << x;
    EXPECT_EQ(FrIsEnabled(window), 1u);
    FrEnable(g, 1);
    for (FrameId x : {a, b, c, d, e, f}) EXPECT_EQ(FrIsEnabled(x), 1u) << x;
}

TEST_F(DefTest, NoBackgroundWithoutASkinButOtherPartsGetTheLayerColour) {
    // A label has no face of its own: the base stops the background request.
    FrameId t = Make(CtlTextProc, 0, 50, 20);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(t, 0), 0u);
    // Other parts reach the base's fill with the layer's fixed colour.
    static uint32_t layer;
    auto painter = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_CLASS_QUERY)
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        if (msg->msgId == FR_MSG_PAINT) {
            const float r[4] = {0, 0, 10, 10};
            FrPaintRect(msg->frameId, 3, 0, r, layer, nullptr);
        }
        return FrDefProc(msg, w, l);
    };
    const std::string expected[] = {
        "model:" + CtlSolid(0, 0, 0, 255),       "model:" + CtlSolid(32, 32, 32, 255),
        "model:" + CtlSolid(128, 128, 128, 255), "model:" + CtlSolid(255, 255, 255, 255),
        "model:" + CtlSolid(128, 128, 128, 255), "model:" + CtlSolid(128, 128, 128, 255),
        "model:" + CtlSolid(255, 255, 255, 255), "model:" + CtlSolid(255, 255, 255, 255),
        "model:" + CtlSolid(0, 0, 0, 32),        "model:" + CtlSolid(0, 0, 0, 32)};
    for (layer = 0; layer < 10; ++layer) {
        FrameId p = Make(painter, 0, 50, 20);
        Paint();
        std::vector<CtlItem> items = CtlLayerItems(p, layer);
        ASSERT_EQ(items.size(), 1u) << layer;
        EXPECT_EQ(items[0].kind, expected[layer]);
        FrDestroy(p);
    }
}

}  // namespace
