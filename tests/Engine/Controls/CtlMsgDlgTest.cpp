// Message dialog: the button set of each style, the modal top-level style,
// notifications and self-destruction, the check box, labels of missing
// buttons, skins, layout and the minimum size.

#include "Engine/Controls/CtlMsgDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"

namespace {

class MsgDlgTest : public ControlTest {
protected:
    FrameId Dialog(uint32_t style) {
        FrameId d = FrCreate(m_parent, style, 9, DlgMsgProc, 0, nullptr);
        FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 200});
        return d;
    }
    // "id:styleBits" of each child in creation order.
    static std::string Kids(FrameId d) {
        std::string s;
        for (FrameId c = FrGetRelative(d, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(d, FR_REL_NEXT_CREATED, c)) {
            const uint32_t st = FrTestStyle(c, 0xFFFFFFFFu);
            std::string k = std::to_string(FrGetChildId(c));
            if (st & CTLBTN_STYLE_DEFAULT) k += "d";
            if (st & CTLBTN_STYLE_CANCEL) k += "c";
            s += (s.empty() ? "" : " ") + k;
        }
        return s;
    }
};

TEST_F(MsgDlgTest, StyleBitsChooseTheButtons) {
    struct Case {
        uint32_t style;
        const char* kids;  // text 1, then the buttons; "d" default, "c" cancel
    } cases[] = {
        {0, "1 2dc"},
        {DLGMSG_STYLE_BTN2, "1 2dc"},
        {DLGMSG_STYLE_BTN5 | DLGMSG_STYLE_BTN2, "1 5d 2c"},
        {DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4 | DLGMSG_STYLE_BTN2, "1 6d 4 2c"},
        {DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4, "1 6d 4c"},
        {DLGMSG_STYLE_BTN5, "1 5dc"},
        {DLGMSG_STYLE_BTN5 | DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4, "1 6d 4c"},
        {DLGMSG_STYLE_BTN6, "1 2dc"},
        {DLGMSG_STYLE_BTN4, "1 2dc"},
        {DLGMSG_STYLE_CHECK | DLGMSG_STYLE_ICON1, "0 1 2dc 3"},
    };
    for (const Case& c : cases) {
        FrameId d = Dialog(c.style);
        EXPECT_EQ(Kids(d), c.kids) << std::hex << c.style;
        // Every message dialog is a modal top-level window; buttons have no box.
        EXPECT_EQ(FrTestStyle(d, 0x30), 0x30u);
        const FrameId b = FrGetChild(d, 2) ? FrGetChild(d, 2) : FrGetChild(d, 5);
        if (b) {
            EXPECT_EQ(FrTestStyle(b, CTLBTN_STYLE_NOBOX | CTLBTN_STYLE_WIDTHFACTOR | 0x300),
                      CTLBTN_STYLE_NOBOX | 0x80000u | 0x300u);
        }
        FrDestroy(d);
    }
}

TEST_F(MsgDlgTest, ButtonsNotifyAndCloseUnlessKeptOpen) {
    struct Case {
        uint32_t style;
        uint32_t child;
        const char* note;
    } cases[] = {
        {0, 2, "7:0"},
        {DLGMSG_STYLE_BTN5, 5, "10:0"},
        {DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4, 6, "11:0"},
        {DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4, 4, "9:0"},
    };
    for (const Case& c : cases) {
        for (uint32_t keep : {0u, uint32_t{DLGMSG_STYLE_KEEPOPEN}}) {
            FrameId d = Dialog(c.style | keep);
            CtlSend64(FrGetChild(d, c.child));  // click
            EXPECT_EQ(CtlNotesJoin(), c.note);
            EXPECT_EQ(FrIsValid(d) != 0, keep != 0) << c.child;
            if (FrIsValid(d)) FrDestroy(d);
        }
    }
    // A link of the message, told by the text inside the view: code 6 with
    // the link id, then closed.
    FrameId d = Dialog(0);
    const FrameId text = CtlQuery7FFFFFFC(FrGetChild(d, 1));
    ASSERT_NE(text, 0u);
    EXPECT_TRUE(FrHasHandler(text, CtlTextMlProc));
    FrNotifyParent(text, CTLTEXTML_NOTIFY_LINK, 42, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:42");
    EXPECT_FALSE(FrIsValid(d));
}

TEST_F(MsgDlgTest, CheckBoxNotifiesWithoutClosing) {
    FrameId d = Dialog(DLGMSG_STYLE_CHECK);
    uint32_t checked = 9;
    FrSendMsg(d, DLGMSG_GETCHECK, 0, reinterpret_cast<FrWord>(&checked));
    EXPECT_EQ(checked, 0u);
    CtlSend64(FrGetChild(d, 3));
    EXPECT_EQ(CtlNotesJoin(), "8:1");
    CtlSend64(FrGetChild(d, 3));
    EXPECT_EQ(CtlNotesJoin(), "8:0");
    EXPECT_TRUE(FrIsValid(d));
    FrSendMsg(d, DLGMSG_SETCHECK, 1, 0);
    EXPECT_EQ(CtlNotesJoin(), "");  // set without a notification
    FrSendMsg(d, DLGMSG_GETCHECK, 0, reinterpret_cast<FrWord>(&checked));
    EXPECT_EQ(checked, 1u);
    // Labels for buttons the style did not create do nothing.
    FrSendMsg(d, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(u"x"), 0);
    FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(u"x"), 0);
    EXPECT_EQ(FrGetChild(d, 5), 0u);
    FrDestroy(d);
}

class MsgDlgDeathTest : public MsgDlgTest {};

TEST_F(MsgDlgDeathTest, CheckMessagesNeedTheCheckStyle) {
    FrameId d = Dialog(0);
    uint32_t v;
    EXPECT_EXIT(FrSendMsg(d, DLGMSG_GETCHECK, 0, reinterpret_cast<FrWord>(&v)),
                testing::ExitedWithCode(1), "DlgMsg");
    EXPECT_EXIT(FrSendMsg(d, DLGMSG_SETCHECK, 1, 0), testing::ExitedWithCode(1), "DlgMsg");
    FrameId c = Dialog(DLGMSG_STYLE_CHECK);
    EXPECT_EXIT(FrSendMsg(c, DLGMSG_GETCHECK, 0, 0), testing::ExitedWithCode(1), "DlgMsg");
}

TEST_F(MsgDlgTest, MinimumSizeAndLayout) {
    // Empty message, one button: at least 330 x 130.
    FrameId d = Dialog(0);
    float size[2] = {0, 0};
    FrameMeasureMsg m{1000, 1000, size};
    FrMsgSendTop(d, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_FLOAT_EQ(size[0], 330);
    EXPECT_FLOAT_EQ(size[1], 130);
    // Laid out: the button sits at the lower right, at least 120 wide.
    FrRectUpdateAll();
    FrPoint pos;
    FrSize s;
    FrGetGeometry(FrGetChild(d, 2), &pos, &s, nullptr, nullptr);
    EXPECT_GE(s.width, 120);
    EXPECT_FLOAT_EQ(pos.x + s.width, 400);
    EXPECT_FLOAT_EQ(pos.y, 0);
    FrDestroy(d);
}

}  // namespace

namespace {

class MsgDlgTextTest : public ControlTextTest {};

TEST_F(MsgDlgTextTest, LongMessagesGrowTheDialog) {
    FrameId d =
        FrCreate(m_parent, 0, 9, DlgMsgProc, reinterpret_cast<FrWord>(TextEncodeId(1)), nullptr);
    FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 400});
    std::u16string twelve = u"a";
    for (int i = 0; i < 11; ++i) twelve += u"<br>a";
    Strings({u"-", twelve});
    Decode();
    // Twelve lines of 16 with an advance of 18: 11 * 18 + 16 = 214 high.
    EXPECT_EQ(CtlNotesJoin(), "");  // the text's own notifications stay in the dialog
    // The button's height with its margins, as the button itself measures it.
    const float button = FrMeasure(FrGetChild(d, 2), FrSize{1000, 1000}).height;
    float size[2] = {0, 0};
    FrameMeasureMsg m{1000, 1000, size};
    FrMsgSendTop(d, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    // Bottom gap 14, the button row, the top gap 10 and the text.
    EXPECT_FLOAT_EQ(size[1], 14 + button + 10 + 214);
    EXPECT_FLOAT_EQ(size[0], 330);
    FrDestroy(d);
}

TEST_F(MsgDlgTextTest, LongTextScrollsInItsView) {
    // Forty lines of 18 cannot fit a 400 x 200 dialog: the view's bar shows
    // a range; a short text set afterwards needs none.
    std::u16string forty = u"a";
    for (int i = 0; i < 39; ++i) forty += u"<br>a";
    Strings({u"short", forty});
    FrameId d =
        FrCreate(m_parent, 0, 9, DlgMsgProc, reinterpret_cast<FrWord>(TextEncodeId(0)), nullptr);
    FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 200});
    const FrameId view = FrGetChild(d, DLGMSG_CHILD_TEXT);
    ASSERT_NE(view, 0u);
    EXPECT_TRUE(FrHasHandler(view, CtlViewProc));
    Decode();
    Paint();
    EXPECT_EQ(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
    FrSendMsg(d, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(1)), 0);
    Decode();
    Paint();
    Paint();
    ASSERT_NE(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
    CtlViewScrollInfo info{};
    CtlViewGetVScroll(view, &info);
    // 40 * 18 - 2 = 718 units of text in a view under 200 high.
    EXPECT_LT(info.page, 200u);
    EXPECT_GT(info.max, 500u);
    Array<char16_t> shown;
    CtlTextMlMsg66(CtlQuery7FFFFFFC(view), &shown);
    EXPECT_EQ(std::u16string(shown.Data()).substr(0, 6), u"a<br>a");
    FrDestroy(d);
}

}  // namespace

namespace {

TEST_F(MsgDlgTextTest, TextStandsAcrossTheDialogAboveItsButtons) {
    // Sized by its content and laid out before the text arrives, with two
    // buttons of at least 120 at the bottom right, the text given at
    // creation or set afterwards: once a long sentence decodes it stands
    // across the dialog's whole width (no icon), in a few lines, where it
    // stood in the space left of the buttons, a thin column.
    std::u16string sentence = u"word";
    for (int i = 0; i < 39; ++i) sentence += u" word";
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "set afterwards" : "given at creation");
        FakeFiles::Reset();
        const FrWord param = later ? 0 : reinterpret_cast<FrWord>(TextEncodeId(1));
        FrameId d = FrCreate(m_parent, DLGMSG_STYLE_BTN6 | DLGMSG_STYLE_BTN4, 9, DlgMsgProc, param,
                             nullptr);
        if (later) FrSendMsg(d, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(1)), 0);
        FrRectUpdateAll();
        Strings({u"-", sentence});
        Decode();
        FrRectUpdateAll();
        const FrameRect r = FrRectGetFrame(d);
        const FrameRect t = FrRectGetFrame(FrGetChild(d, DLGMSG_CHILD_TEXT));
        EXPECT_GT(r.right - r.left, 330) << "the sentence widens the dialog";
        EXPECT_FLOAT_EQ(t.left, r.left);
        EXPECT_FLOAT_EQ(t.right, r.right);
        // A few lines of 18: the 40 words of 5 characters stand in 4 to 6.
        EXPECT_GE(t.top - t.bottom, 3 * 18 + 16);
        EXPECT_LE(t.top - t.bottom, 5 * 18 + 16);
        FrDestroy(d);
    }
}

}  // namespace
