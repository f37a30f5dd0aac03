#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextDecode.h"
#include "FrTestUtil.h"
#include "TextTestUtil.h"

namespace {

std::vector<std::string> g_nc;
uint32_t g_veto = 0;
float g_measuredWidth = 120;

// A window: records what the non-client part tells it, may veto closing, and
// leaves the hover slot when destroyed as the mouse part would.
uint32_t WindowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_NONCLIENT_CHANGED: {
            auto* m = reinterpret_cast<FrameNcStateMsg*>(w);
            g_nc.push_back("35:" + std::to_string(m->changed) + ":" + std::to_string(m->active) +
                           ":" + std::to_string(m->hover) + ":" + std::to_string(m->flags));
            return 0;
        }
        case FR_MSG_MOVE_BEGIN:
        case FR_MSG_MOVE_END:
        case FR_MSG_SIZE_BEGIN:
        case FR_MSG_SIZE_END:
            g_nc.push_back(std::to_string(msg->msgId));
            return 0;
        case FR_MSG_CLOSE_QUERY:
            g_nc.push_back("7");
            *reinterpret_cast<uint32_t*>(l) = g_veto;
            return 0;
        case FR_MSG_DESTROY:
            FrNonclientOnHoverLeave(msg->frameId);
            break;
        case FR_MSG_MEASURE: {  // where a dimension is left automatic
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = g_measuredWidth;
            m->size[1] = 80;
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

std::string TakeNc() {
    std::string all;
    for (const std::string& s : g_nc) all += (all.empty() ? "" : " ") + s;
    g_nc.clear();
    return all;
}

// A mouse event at (x, y) in frame units of the 800 x 600 screen.
FrMouseEvent Ev(float x, float y, uint32_t buttons = 1, uint32_t flag = 0) {
    return FrMouseEvent{5, flag, x / 800, y / 600, buttons, 0};
}

class NonclientTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_nc.clear();
        g_veto = 0;
        g_measuredWidth = 120;
        m_win = FrCreate(0, 0, 1, WindowProc, 0, nullptr);
        Place(100, 300, 200, 150);
        FrNonclientOnHoverEnter(m_win);
    }
    void TearDown() override {
        if (FrIsValid(m_win)) FrNonclientOnHoverLeave(m_win);
        FrameTest::TearDown();
    }
    void Place(float x, float y, float w, float h) {
        FrSetPositionAnchored(m_win, FrPoint{x, y}, FrSize{w, h},
                              FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM);
        FrRectUpdateAll();
    }
    FrameRect Rect() {
        FrRectUpdateAll();
        return FrRectGetFrame(m_win);
    }
    void Down(float x, float y, uint32_t code, uint32_t buttons = 1) {
        FrMouseEvent e = Ev(x, y, buttons);
        FrNonclientOnDown(m_win, &e, code);
    }
    void Move(float x, float y, uint32_t code, uint32_t buttons = 1) {
        FrMouseEvent e = Ev(x, y, buttons);
        FrNonclientOnMove(m_win, &e, code);
    }
    void Up(float x, float y, uint32_t code) {
        FrMouseEvent e = Ev(x, y, 0);
        FrNonclientOnUp(m_win, &e, code);
    }
    FrameId m_win = 0;
};

TEST_F(NonclientTest, CaptionDragMovesOnlyPastFourUnits) {
    // Window {100, 300, 300, 450}; the caption pressed at (200, 440).
    Down(200, 440, FR_HIT_MOVE);
    EXPECT_EQ(TakeNc(), "35:4097:12:12:0");  // bits 0 and 12 of both codes
    Move(203, 440, FR_HIT_MOVE);             // 3 units: nothing yet
    ExpectRect(Rect(), 100, 300, 300, 450);
    EXPECT_EQ(TakeNc(), "");
    EXPECT_FALSE(FrGetState(m_win) & FRAME_STATE_MOVING);
    Move(203, 444, FR_HIT_MOVE);  // 5 units
    ExpectRect(Rect(), 103, 304, 303, 454);
    EXPECT_EQ(TakeNc(), "50");
    EXPECT_TRUE(FrGetState(m_win) & FRAME_STATE_MOVING);
    Move(180, 400, FR_HIT_CLIENT);  // back past the press: still moving
    ExpectRect(Rect(), 80, 260, 280, 410);
    EXPECT_EQ(TakeNc(), "");
    Up(180, 400, FR_HIT_CLIENT);
    EXPECT_EQ(TakeNc(), "51 35:4099:0:1:0");
    EXPECT_FALSE(FrGetState(m_win) & FRAME_STATE_MOVING);

    // A click without travel sends neither 50 nor 51.
    Down(180, 400, FR_HIT_MOVE);
    Up(180, 400, FR_HIT_MOVE);
    EXPECT_EQ(TakeNc(), "35:4099:12:12:0 35:4097:0:12:0");
}

TEST_F(NonclientTest, ResizeByEdgeAndCorner) {
    struct Case {
        uint32_t code;
        float dx, dy;  // mouse travel, y upward
        uint32_t minW, minH, maxW, maxH;
        float want[4];
    } cases[] = {
        {FR_HIT_RIGHT, 50, 0, 0, 0, 0, 0, {100, 300, 350, 450}},
        {FR_HIT_LEFT, -30, 7, 0, 0, 0, 0, {70, 300, 300, 450}},
        {FR_HIT_TOP, 9, 20, 0, 0, 0, 0, {100, 300, 300, 470}},
        {FR_HIT_BOTTOM, 0, 20, 0, 0, 0, 0, {100, 320, 300, 450}},
        {FR_HIT_TOP_LEFT, 10, -10, 0, 0, 0, 0, {110, 300, 300, 440}},
        {FR_HIT_TOP_RIGHT, 10, 10, 0, 0, 0, 0, {100, 300, 310, 460}},
        {FR_HIT_BOTTOM_RIGHT, 10, -10, 0, 0, 0, 0, {100, 290, 310, 450}},
        {FR_HIT_BOTTOM_LEFT, -10, -10, 0, 0, 0, 0, {90, 290, 300, 450}},
        // The left edge dragged past the right one stops at 10 units, the
        // right edge fixed; the bottom edge past the top likewise.
        {FR_HIT_LEFT, 300, 0, 0, 0, 0, 0, {290, 300, 300, 450}},
        {FR_HIT_BOTTOM, 0, 200, 0, 0, 0, 0, {100, 440, 300, 450}},
        // A minimum size holds, the opposite edges stay.
        {FR_HIT_TOP_LEFT, 100, -100, 150, 120, 0, 0, {150, 300, 300, 420}},
        // A maximum size stops the growth.
        {FR_HIT_BOTTOM_RIGHT, 300, -250, 0, 0, 400, 300, {100, 150, 500, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " d " << c.dx << "," << c.dy);
        Place(100, 300, 200, 150);
        FrSetMinSize(m_win, c.minW, c.minH);
        FrSetMaxSize(m_win, c.maxW, c.maxH);
        FrRectUpdateAll();
        Down(200, 350, c.code);
        Move(200 + c.dx, 350 + c.dy, FR_HIT_CLIENT);
        EXPECT_TRUE(FrGetState(m_win) & FRAME_STATE_SIZING);
        ExpectRect(Rect(), c.want[0], c.want[1], c.want[2], c.want[3]);
        Up(200 + c.dx, 350 + c.dy, FR_HIT_CLIENT);
        EXPECT_FALSE(FrGetState(m_win) & FRAME_STATE_SIZING);
        std::string nc = TakeNc();
        EXPECT_EQ(std::count(nc.begin(), nc.end(), ' '), 3) << nc;  // press, 52, 53, release
        EXPECT_NE(nc.find(" 52 "), std::string::npos) << nc;
        EXPECT_NE(nc.find(" 53 "), std::string::npos) << nc;
    }
}

TEST_F(NonclientTest, AnAutomaticWidthStaysAutomaticWhileTheHeightIsDragged) {
    // Width 0: the placement's left and right offsets match and the frame measures 120.
    Place(100, 300, 0, 150);
    ExpectRect(Rect(), 100, 300, 220, 450);
    Down(150, 450, FR_HIT_TOP);
    g_measuredWidth = 130;  // the content grows during the drag: the width follows
    Move(150, 470, FR_HIT_TOP);
    ExpectRect(Rect(), 100, 300, 230, 470);
    Up(150, 470, FR_HIT_TOP);
}

TEST_F(NonclientTest, OnlyALeftPressAloneStartsADrag) {
    for (uint32_t buttons : {4u, 2u, 5u, 0u}) {
        SCOPED_TRACE(buttons);
        Down(200, 350, FR_HIT_RIGHT, buttons);
        Move(260, 350, FR_HIT_CLIENT, buttons);
        Up(260, 350, FR_HIT_CLIENT);
        ExpectRect(Rect(), 100, 300, 300, 450);
        std::string nc = TakeNc();
        EXPECT_EQ(nc.find("52"), std::string::npos) << nc;
        Move(200, 350, FR_HIT_NONE, 0);  // back to the start state
        TakeNc();
    }
    // The mouse is clamped to the screen: a caption drag far off the left edge
    // moves the window by at most the press's distance from that edge.
    Down(200, 440, FR_HIT_MOVE);
    Move(-500, 440, FR_HIT_NONE);
    ExpectRect(Rect(), -100, 300, 100, 450);
    Up(-500, 440, FR_HIT_NONE);
}

TEST_F(NonclientTest, CloseButtonClosesOnlyWhenReleasedOnIt) {
    Down(290, 440, FR_HIT_CLOSE);
    Move(250, 440, FR_HIT_MOVE);  // pressed, but no longer over the button
    Move(291, 440, FR_HIT_CLOSE);
    Move(250, 440, FR_HIT_MOVE);
    Up(250, 440, FR_HIT_MOVE);
    EXPECT_TRUE(FrIsValid(m_win));
    // changed: active 0->2 and hover 0->2; hover 2->12, 12->2, 2->12; release.
    EXPECT_EQ(TakeNc(), "35:5:2:2:0 35:4100:2:12:0 35:4100:2:2:0 35:4100:2:12:0 35:5:0:12:0");

    g_veto = 1;  // the frame refuses: it stays
    Down(290, 440, FR_HIT_CLOSE);
    Up(290, 440, FR_HIT_CLOSE);
    EXPECT_TRUE(FrIsValid(m_win));
    EXPECT_EQ(TakeNc(), "35:4101:2:2:0 7 35:5:0:2:0");

    g_veto = 0;
    Down(290, 440, FR_HIT_CLOSE);
    Up(290, 440, FR_HIT_CLOSE);
    EXPECT_FALSE(FrIsValid(m_win));
    EXPECT_EQ(TakeNc(), "35:5:2:2:0 7");
    uint32_t active = 9, hover = 9;
    FrNonclientGetState(m_win, &active, &hover);
    EXPECT_EQ(active + hover, 0u);
}

TEST_F(NonclientTest, StateFollowsTheHoverFrame) {
    Move(100, 400, FR_HIT_LEFT, 0);
    EXPECT_EQ(TakeNc(), "35:2049:0:11:0");  // hover 0 -> 11
    Move(100, 401, FR_HIT_LEFT, 0);         // unchanged: no message
    EXPECT_EQ(TakeNc(), "");
    uint32_t active, hover;
    FrNonclientGetState(m_win, &active, &hover);
    EXPECT_EQ(hover, FR_HIT_LEFT);

    FrameId other = FrCreate(0, 0, 2, WindowProc, 0, nullptr);
    FrNonclientGetState(other, &active, &hover);
    EXPECT_EQ(active + hover, 0u);
    FrMouseEvent dbl = Ev(50, 50, 1, 1);
    FrNonclientOnHoverEnter(other);  // the old window hears that the mouse left
    EXPECT_EQ(TakeNc(), "35:2049:0:0:0");
    FrNonclientOnDown(other, &dbl, FR_HIT_MOVE);  // a double click passes its flag
    EXPECT_EQ(TakeNc(), "35:4097:12:12:1");
    FrNonclientGetState(m_win, &active, &hover);
    EXPECT_EQ(active + hover, 0u);
    FrNonclientOnHoverLeave(other);
    EXPECT_EQ(TakeNc(), "35:4097:0:0:0");
    FrNonclientOnHoverEnter(m_win);
}

// Captions decode through the text service of an event context.
class CaptionTest : public NonclientTest {
protected:
    void SetUp() override {
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, 8);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const en[1] = {u"#0"};
        static const char16_t* const fr[1] = {u"#1"};
        TextSetLanguageFiles(0, 1, en);
        TextSetLanguageFiles(1, 1, fr);
        NonclientTest::SetUp();
    }
    void TearDown() override {
        NonclientTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    static void Strings(char digit, const char* prefix) {
        std::vector<std::u16string> strings;
        for (char16_t c = u'0'; c < u'8'; ++c)
            strings.push_back(std::u16string(prefix, prefix + 2) + c);
        FakeFiles::Files()[std::u16string(u"#") + static_cast<char16_t>(digit)] = FileOf(strings);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(CaptionTest, CaptionsDecodeAndFollowTheLanguageButKeysDoNot) {
    EXPECT_EQ(Str(FrGetCaption(m_win)), u"");
    FrSetCaption(m_win, TextEncodeId(3));
    FrSetCaptionKey(m_win, TextEncodeId(5));
    EXPECT_EQ(Str(FrGetCaption(m_win)), u"");  // not decoded yet
    Strings('0', "en");
    Strings('1', "fr");
    TextPump(40);
    EXPECT_EQ(Str(FrGetCaption(m_win)), u"en3");
    EXPECT_EQ(Str(FrGetCaptionKey(m_win)), u"en5");

    TextSetLanguage(1);
    FrNonclientRefreshCaptions();
    TextPump(40);
    EXPECT_EQ(Str(FrGetCaption(m_win)), u"fr3");
    EXPECT_EQ(Str(FrGetCaptionKey(m_win)), u"en5");

    // A new caption replaces the old one.
    FrSetCaption(m_win, TextEncodeId(6));
    TextPump(40);
    EXPECT_EQ(Str(FrGetCaption(m_win)), u"fr6");
    EXPECT_EQ(Str(FrGetCaptionKey(m_win)), u"en5");
}

}  // namespace
