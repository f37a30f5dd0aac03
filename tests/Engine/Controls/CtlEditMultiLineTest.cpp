// Multi-line edit: the scroll bar's page and range, line moves that keep the
// caret's horizontal offset, newline rules and scroll requests. The scroll
// bar is mostly a stand-in that records what the edit tells it; the last
// cases run the edit's default, the real scroll bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

namespace {

std::vector<std::string>& BarLog() {
    static std::vector<std::string> log;
    return log;
}

// Records page (71), position (72) and range (73).
uint32_t BarProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case 71:
            BarLog().push_back("page:" + std::to_string(uint32_t(w)));
            break;
        case 72:
            BarLog().push_back("pos:" + std::to_string(uint32_t(w)));
            break;
        case 73: {
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            BarLog().push_back("range:" + std::to_string(r[0]) + "," + std::to_string(r[1]));
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// An edit whose scroll bar is the recording stand-in, as a skin swaps it.
uint32_t BarEditProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlEditProc;
            return 0;
        case CTLEDIT_GETIMEPROCS:
            reinterpret_cast<CtlEditImeProcsMsg*>(l)->scrollProc = BarProc;
            return 0;
    }
    return FrDefProc(msg, w, l);
}

class MultiEditTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        BarLog().clear();
    }
    // Client 80 x 48: ten letters a line (8 x 10 - 1 = 79, eleven 87), three
    // 16-unit lines.
    FrameId Edit(uint32_t style = 0) {
        return Make(BarEditProc, CTLEDIT_STYLE_MULTILINE | CTLEDIT_STYLE_NOSCROLLBAR | style, 88,
                    56);
    }
    static void Key(FrameId f, uint32_t key, uint32_t mods = 0) {
        FrameActionMsg a{key, 0, mods};
        FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
        Paint();
    }
    static void Type(FrameId f, const char16_t* s) {
        for (; *s; ++s) {
            FrameCharMsg c{*s, 0, 0};
            FrMsgSendTop(f, FR_MSG_CHAR, reinterpret_cast<FrWord>(&c), 0);
        }
    }
    static std::u16string Text(FrameId f) {
        char16_t buf[256];
        CtlEditGetText(f, 256, buf);
        return buf;
    }
    // The bar's messages of the last paint.
    static std::string Bar() {
        std::string all;
        for (const std::string& s : BarLog()) all += (all.empty() ? "" : " ") + s;
        BarLog().clear();
        return all;
    }
};

TEST_F(MultiEditTest, ScrollBarPageAndRange) {
    FrameId e = Edit();
    ASSERT_NE(FrGetChild(e, CTLEDIT_CHILD_SCROLL), 0u);
    EXPECT_FALSE(FrIsShown(FrGetChild(e, CTLEDIT_CHILD_SCROLL)));
    CtlEditSetText(e, u"ab\ncd");
    Paint();
    EXPECT_EQ(Bar(), "page:2 range:0,1");  // all lines fit: the page is the line count

    // Five lines, three fit: the last first line is 2.
    CtlEditSetText(e, u"aaaa\nbb\ncccccc\nd\neeeeeeee");
    Paint();
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:0");
    // A request beyond the last line shows the last page.
    FrameNotify n{FrGetChild(e, 0), 0, 10, 99, 0, 0};
    FrMsgSendTop(e, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    Paint();
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:2");
    // One line back, then the wheel one line forward again.
    FrameNotify up{FrGetChild(e, 0), 0, 7, 0, 0, 0};
    FrMsgSendTop(e, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&up), 0);
    Paint();
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:1");
    FrameMouseMsg wheel{uint32_t(-1), 0, 0, 0, 1, 0, 0};
    FrMsgSendTop(e, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&wheel), 0);
    Paint();
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:2");
    // Wrapping: 25 characters without a newline make three lines of ten.
    CtlEditSetText(e, u"abcdefghijklmnopqrstuvwxy");
    Paint();
    EXPECT_EQ(Bar(), "page:3 range:0,2");
}

TEST_F(MultiEditTest, DownKeepsTheHorizontalOffset) {
    FrameId e = Edit();
    CtlEditSetText(e, u"aaaa\nbb\ncccccc\nd\neeeeeeee");
    Paint();
    Key(e, 30);
    Key(e, 30);
    Key(e, 30);  // caret 3, offset 8 x 3 - 1 = 23
    Bar();
    Key(e, 28);  // "bb": its end
    Key(e, 28);  // "cccccc": back at offset 23
    Type(e, u"X");
    EXPECT_EQ(Text(e), u"aaaa\nbb\ncccXccc\nd\neeeeeeee");
    Paint();
    Bar();
    Key(e, 28);  // "d", below the view: it scrolls one line
    Key(e, 28);  // the fifth line: one more
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:1 page:1 range:0,2 pos:2");
    Type(e, u"Y");  // three letters fit into 23 units
    EXPECT_EQ(Text(e), u"aaaa\nbb\ncccXccc\nd\neeeYeeeee");

    // Ctrl+Home and Ctrl+End bring the text's start and end into view.
    Paint();
    Bar();
    Key(e, 24, FR_MOD_CTRL);
    Key(e, 23, FR_MOD_CTRL);
    EXPECT_EQ(Bar(), "page:1 range:0,2 pos:0 page:1 range:0,2 pos:2");

    // End, then Up: the caret stays at the line ends.
    Paint();
    Key(e, 23);
    Key(e, 31);
    Type(e, u"!");
    EXPECT_EQ(Text(e), u"aaaa\nbb\ncccXccc\nd!\neeeYeeeee");
    Paint();
    Key(e, 31);
    Type(e, u"?");
    EXPECT_EQ(Text(e), u"aaaa\nbb\ncccXccc?\nd!\neeeYeeeee");
}

TEST_F(MultiEditTest, ReturnTypesANewlineWhenAllowed) {
    FrameId e = Edit();
    CtlEditSetText(e, u"ab");
    Paint();
    Key(e, 23);
    CtlNotesJoin();
    Key(e, 20);
    EXPECT_EQ(Text(e), u"ab\n");
    EXPECT_EQ(CtlNotesJoin(), "6:0 9:0");
    FrameId no = Edit(CTLEDIT_STYLE_NONEWLINE);
    CtlEditSetText(no, u"ab");
    Paint();
    Key(no, 20);
    EXPECT_EQ(Text(no), u"ab");
    EXPECT_EQ(CtlNotesJoin(), "9:0");  // refused, but Return is still reported
    // A pasted newline is kept in a multi-line edit, but not with the rule.
    Type(e, u"c\td");
    EXPECT_EQ(Text(e), u"ab\nc d");
    // Typing past the last visible line scrolls the view along.
    CtlEditSetText(e, u"");
    Paint();
    Bar();
    Type(e, u"1\n2\n3\n4");
    Paint();
    EXPECT_EQ(Bar(), "page:1 range:0,1 pos:1");
}

// The edit's standard procedures: its scroll bar is the scroll bar control.
class MultiEditRealBarTest : public MultiEditTest {};

TEST_F(MultiEditRealBarTest, TypedLinesAndTheWheelMoveTheBar) {
    FrameId e = Make(CtlEditProc, CTLEDIT_STYLE_MULTILINE, 88, 56);
    const FrameId bar = FrGetChild(e, CTLEDIT_CHILD_SCROLL);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(FrHasHandler(bar, CtlScrollProc));
    EXPECT_TRUE(FrIsShown(bar));
    auto state = [&] {
        const CtlScrollRange r = CtlScrollGetRange(bar);
        return std::to_string(CtlQuery66(bar)) + " " + std::to_string(r.min) + "," +
               std::to_string(r.max) + " " + std::to_string(CtlQuery67(bar));
    };
    // Two short lines fit in the three rows: page 2 over {0, 1}, nothing to scroll.
    Type(e, u"1\n2");
    Paint();
    EXPECT_EQ(state(), "2 0,1 0");
    EXPECT_EQ(CtlScrollCanScroll(bar), 0u);
    // Five lines, three shown: the view follows the caret to the last first line 2.
    Type(e, u"\n3\n4\n5");
    Paint();
    EXPECT_EQ(state(), "1 0,2 2");
    EXPECT_EQ(CtlScrollCanScroll(bar), 1u);
    // The wheel back one line, then forward past the end: clamped at 2.
    FrameMouseMsg back{1, 0, 0, 0, 1, 0, 0};
    FrMsgSendTop(e, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&back), 0);
    Paint();
    EXPECT_EQ(state(), "1 0,2 1");
    FrameMouseMsg fwd{uint32_t(-1), 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        FrMsgSendTop(e, FR_MSG_MOUSE_WHEEL, reinterpret_cast<FrWord>(&fwd), 0);
        Paint();
    }
    EXPECT_EQ(state(), "1 0,2 2");
    // The bar's own page-back request (a press on its track) moves the view.
    FrameNotify page{bar, CTLEDIT_CHILD_SCROLL, CTLSCROLL_NOTIFY_PAGEBACK, 0, 0, 0};
    FrMsgSendTop(e, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&page), 0);
    Paint();
    EXPECT_EQ(state(), "1 0,2 0");
}

}  // namespace
