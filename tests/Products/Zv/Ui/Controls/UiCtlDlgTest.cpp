// The dialog frame: margins, hit codes, what it paints on which layer, the
// close box through the mouse, the close action and its preference, the
// move-end event and the tint.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/frame/FrNonclient.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "UiSkinPrefs.h"
#include "UiSkinTestUtil.h"

namespace {

// The window below the dialog frame. Margins and hit tests that reach it
// leave marks (1 all round, code 55); its user word vetoes closing.
uint32_t WinProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_GET_MARGINS:
            *reinterpret_cast<FrameRect*>(l) = FrameRect{1, 1, 1, 1};
            return 0;
        case FR_MSG_HIT_TEST:
            *reinterpret_cast<FrameHitTestMsg*>(w)->result = 55;
            return 0;
        case FR_MSG_CLOSE_QUERY:
            FrTrace().push_back("close?");
            *reinterpret_cast<uint32_t*>(l) = FrGetUserData(msg->frameId);
            return 0;
        case FR_MSG_ACTION_DOWN:
            FrTrace().push_back("action" +
                                std::to_string(reinterpret_cast<FrameActionMsg*>(w)->action));
            break;
        case FR_MSG_MOVE_END:
            FrTrace().push_back("moved");
            break;
    }
    return FrDefProc(msg, w, l);
}

// Hears the window-moved event.
uint32_t ListenerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_WINDOW_MOVED)
        FrTrace().push_back("event:" + std::to_string(*reinterpret_cast<const uint32_t*>(w)));
    return FrDefProc(msg, w, l);
}

class UiCtlDlgTest : public UiSkinTest {
protected:
    void SetUp() override {
        UiSkinTest::SetUp();
        UiSkinPrefsStart();
    }
    void TearDown() override {
        UiSkinTest::TearDown();
        UiSkinPrefsStop();
    }
    // A window of w x h at (100, 100) with the dialog frame pushed with flags.
    FrameId Window(uint32_t flags, float w = 200, float h = 100) {
        FrameId f = FrCreate(m_parent, 0, 1, WinProc, 0, nullptr);
        FrPushHandler(f, UiCtlDlg, flags);
        FrSetPosition(f, FrPoint{100, 100}, FrSize{w, h});
        Paint();
        FrTrace().clear();
        return f;
    }
    static uint32_t Hit(FrameId f, float x, float y, float w = 200, float h = 100) {
        uint32_t code = 77;
        FrameHitTestMsg m{x, y, w, h, &code};
        FrMsgSendTop(f, FR_MSG_HIT_TEST, reinterpret_cast<FrWord>(&m), 0);
        return code;
    }
    static void Tint(FrameId f, uint32_t argb) {
        FrMsgSendTop(f, UI_MSG_SET_TINT, reinterpret_cast<FrWord>(&argb), 0);
        Paint();
    }
    // Mouse events in frame units (the screen is 800 x 600).
    static void Mouse(void (*handler)(const FrMouseEvent*), float x, float y, uint32_t button,
                      uint32_t held) {
        FrMouseEvent e{button, 0, x / 800.0f, y / 600.0f, held, 0};
        handler(&e);
    }
};

TEST_F(UiCtlDlgTest, Margins) {
    const struct {
        uint32_t flags;
        FrameRect m;
    } cases[] = {
        {0x00, {14, 16, 14, 10}}, {0x20, {9, 10, 9, 3}},    {0x01, {14, 16, 14, 16}},
        {0x21, {9, 10, 9, 16}},   {0x40, {14, 16, 14, 30}}, {0x60, {9, 10, 9, 23}},
        {0x41, {14, 16, 14, 30}},  // the title band wins over the close box
        {0x08, {14, 16, 14, 30}},  // a grip brings the title band
        {0x30, {9, 10, 9, 23}},   {0x81, {14, 16, 14, 16}},
    };
    for (const auto& c : cases) {
        FrameId f = Window(c.flags);
        // The window below never sees the query (it would answer 1 all round).
        ExpectRect(Margins(f), c.m.left, c.m.bottom, c.m.right, c.m.top);
        FrDestroy(f);
    }
}

TEST_F(UiCtlDlgTest, HitCodes) {
    // A 200 x 100 window: grips at x [172, 200), y [0, 24); the close box
    // [176, 192) x [82, 98) with a title band, [174, 190) x [86, 102)
    // without; the title band y [80, 100). 77: left as it was.
    const struct {
        uint32_t flags;
        float x, y;
        uint32_t code;
    } cases[] = {
        {0x18, 172, 0, 6},      {0x18, 199.9f, 23.9f, 6}, {0x18, 171.9f, 10, 77},
        {0x18, 190, 24, 77},    {0x08, 190, 10, 9},       {0x10, 190, 10, 10},
        {0x40, 190, 10, 77},    {0x41, 176, 82, 2},       {0x41, 191.9f, 97.9f, 2},
        {0x41, 192, 90, 12},    {0x41, 175.9f, 90, 12},   {0x41, 180, 98, 12},
        {0x01, 174, 86, 2},     {0x01, 189.9f, 99.9f, 2}, {0x01, 173.9f, 90, 77},
        {0x01, 180, 85.9f, 77}, {0x40, 0, 80, 12},        {0x40, 199.9f, 99.9f, 12},
        {0x40, 100, 79.9f, 77}, {0x00, 100, 90, 77},      {0x19, 190, 10, 6},
        {0x19, 180, 90, 2},     {0x19, 20, 90, 12},
    };
    for (const auto& c : cases) {
        FrameId f = Window(c.flags);
        EXPECT_EQ(Hit(f, c.x, c.y), c.code) << "flags " << c.flags << " at " << c.x << "," << c.y;
        FrDestroy(f);
    }
}

TEST_F(UiCtlDlgTest, TitledWindowPaintsBandBodyCaptionAndCloseBox) {
    FrameId f = Window(UI_DLG_CLOSABLE | UI_DLG_TITLE);
    FrSetCaption(f, TextEncodeId(3));
    FrSetCaptionKey(f, TextEncodeId(5));
    Decode();
    Paint();
    // Margins (14, 16, 14, 30) of 200 x 100: the frame rectangle R is
    // (-14, -16, 186, 84) in client units, the outer one O (-17, -21, 189, 96).
    EXPECT_EQ(UiSkinLayer(f, 1), "f134731(-17,64,189,96) f134712(-17,-21,189,64)");
    EXPECT_EQ(UiSkinLayer(f, 0), "");  // no tint, no fill
    // Caption box (R.x0 + 16, R.y1 - 20, R.x1 - 28, R.y1), grey 220, text flag 64.
    const std::vector<UiSkinItem> caption = UiSkinItems(f, 3);
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].what, "text:t3  [t5]");
    bool found = false;
    for (const FakeTextModel& m : FontLog().models) {
        if (m.model != caption[0].object) continue;
        found = true;
        EXPECT_EQ(m.colour, 0xFFDCDCDCu);
        EXPECT_GE(m.clip[0], 2.0f);
        EXPECT_LE(m.clip[2], 158.0f);
        EXPECT_GE(m.clip[1], 64.0f);
        EXPECT_LE(m.clip[3], 84.0f);
    }
    EXPECT_TRUE(found);
    // Close box (R.x1 - 8 - 16, R.y1 - 2 - 16, R.x1 - 8, R.y1 - 2), cell 0.
    const std::vector<UiSkinItem> box = UiSkinItems(f, 2);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(UiSkinLayer(f, 2), "f134733(162,66,178,82)");
    EXPECT_EQ(UiSkinCell(box[0], 64, 16), 0u);
}

TEST_F(UiCtlDlgTest, CaptionKeepsSixtyThreeCharacters) {
    Strings({std::u16string(60, u'a'), u"t1", u"t2", u"t3", u"t4", u"F12", u"t6", u"t7"});
    FrameId f = Window(UI_DLG_TITLE, 800);
    FrSetCaption(f, TextEncodeId(0));
    FrSetCaptionKey(f, TextEncodeId(5));
    Decode();
    Paint();
    const std::vector<UiSkinItem> caption = UiSkinItems(f, 3);
    ASSERT_EQ(caption.size(), 1u);
    // "%s  [%s]" would be 67 characters: the buffer of 64 keeps 63.
    EXPECT_EQ(caption[0].what, "text:" + std::string(60, 'a') + "  [");
    // Without a key the caption is shown as it is; without a title band not at all.
    FrDestroy(f);
    f = Window(UI_DLG_CLOSABLE);
    FrSetCaption(f, TextEncodeId(3));
    Decode();
    Paint();
    EXPECT_EQ(UiSkinLayer(f, 3), "");
}

TEST_F(UiCtlDlgTest, BodyBorderFollowsGripAndTint) {
    // {flags, tint, layer 1 after the title band, layer 0}. Margins (14, 16,
    // 14, 30): body B (-17, -21, 189, 64), fill (B.x0 + 10, B.y0 + 14, B.x1 - 10, B.y1).
    const struct {
        uint32_t flags, tint;
        const char* body;
        std::string fill;
    } cases[] = {
        {0x40, 0, "f134712", ""},
        {0x40, 0x80102030, "f134712", CtlSolidColour(16, 32, 48, 128) + "(-7,-7,179,64)"},
        {0x08, 0, "f293020", ""},
        {0x10, 0x00FFFFFF, "f293021", ""},
        {0x18, 0, "f134711", ""},
        {0x18, 0xFF000000, "f158484", CtlSolidColour(0, 0, 0, 255) + "(-7,-7,179,64)"},
        {0x10, 0x01000000, "f158484", CtlSolidColour(0, 0, 0, 1) + "(-7,-7,179,64)"},
    };
    for (const auto& c : cases) {
        FrameId f = Window(c.flags);
        if (c.tint) Tint(f, c.tint);
        EXPECT_EQ(UiSkinLayer(f, 0), c.fill) << "flags " << c.flags;
        EXPECT_EQ(UiSkinLayer(f, 1),
                  "f134731(-17,64,189,96) " + std::string(c.body) + "(-17,-21,189,64)")
            << "flags " << c.flags;
        FrDestroy(f);
    }
}

TEST_F(UiCtlDlgTest, UntitledBorderAndItsHalfTransparentForm) {
    // Margins (14, 16, 14, 10): R (-14, -16, 186, 84), O (-17, -21, 189, 96).
    FrameId f = Window(0);
    EXPECT_EQ(UiSkinLayer(f, 1), "f134710(-17,-21,189,96)");
    EXPECT_EQ(UiSkinTint(UiSkinItems(f, 1)[0]), 0u);
    // A tint fills nothing without a title band.
    Tint(f, 0xFF112233);
    EXPECT_EQ(UiSkinLayer(f, 0), "");
    FrDestroy(f);
    f = Window(UI_DLG_HALF_BORDER);
    ASSERT_EQ(UiSkinItems(f, 1).size(), 1u);
    EXPECT_EQ(UiSkinTint(UiSkinItems(f, 1)[0]), 0x50FFFFFFu);
    // Closable without a title: the close box at (R.x1 - 10 - 16, R.y1 + 2 - 16, ...).
    FrDestroy(f);
    f = Window(UI_DLG_CLOSABLE);  // top margin 16: R (-14, -16, 186, 84)
    EXPECT_EQ(UiSkinLayer(f, 2), "f134733(160,70,176,86)");
}

TEST_F(UiCtlDlgTest, CloseBoxFollowsTheMouseAndClosesOnRelease) {
    // Closable without the close action: the box still closes the window.
    FrameId f = Window(UI_DLG_CLOSABLE | UI_DLG_TITLE | UI_DLG_NO_CLOSE_ACTION);
    // The window covers (100, 100)-(300, 200); its box is at x [276, 292), y [182, 198).
    Mouse(FrMouseOnMove, 284, 190, 0, 0);
    Paint();
    ASSERT_EQ(UiSkinItems(f, 2).size(), 1u);
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 64, 16), 1u);
    Mouse(FrMouseOnDown, 284, 190, 0, 1);
    Paint();
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 64, 16), 2u);
    // Pressed but moved off the box: the normal cell.
    Mouse(FrMouseOnMove, 200, 150, 0, 1);
    Paint();
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 64, 16), 0u);
    Mouse(FrMouseOnMove, 284, 190, 0, 1);
    Paint();
    EXPECT_EQ(UiSkinCell(UiSkinItems(f, 2)[0], 64, 16), 2u);
    FrTrace().clear();
    Mouse(FrMouseOnUp, 284, 190, 0, 0);
    EXPECT_EQ(FrIsValid(f), 0u);
    EXPECT_EQ(FrTraceJoin(), "close?");
}

TEST_F(UiCtlDlgTest, CloseActionBindingAndPreference69) {
    // {flags, closes on the close action}
    const struct {
        uint32_t flags;
        bool closes;
    } cases[] = {{0x01, true}, {0x41, true}, {0x03, false}, {0x00, false}, {0x02, false}};
    for (const auto& c : cases) {
        FrameId f = Window(c.flags);
        PressAction(UI_ACTION_CLOSE);
        EXPECT_EQ(FrIsValid(f) == 0, c.closes) << "flags " << c.flags;
        if (FrIsValid(f)) FrDestroy(f);
    }

    // The preference turns the binding off and on while the window is open.
    FrameId f = Window(UI_DLG_CLOSABLE);
    UiSkinPrefSetFlag(UI_PREF_NO_CLOSE_ACTION, 1);
    PressAction(UI_ACTION_CLOSE);
    EXPECT_NE(FrIsValid(f), 0u);
    EXPECT_EQ(FrTraceJoin(), "");
    // Another flag preference changes nothing.
    UiSkinPrefSetFlag(3, 1);
    PressAction(UI_ACTION_CLOSE);
    EXPECT_NE(FrIsValid(f), 0u);
    UiSkinPrefSetFlag(UI_PREF_NO_CLOSE_ACTION, 0);
    PressAction(UI_ACTION_CLOSE);
    EXPECT_EQ(FrIsValid(f), 0u);

    // A window opened while the preference is on is not bound.
    UiSkinPrefSetFlag(UI_PREF_NO_CLOSE_ACTION, 1);
    f = Window(UI_DLG_CLOSABLE);
    PressAction(UI_ACTION_CLOSE);
    EXPECT_NE(FrIsValid(f), 0u);
    FrDestroy(f);
}

TEST_F(UiCtlDlgTest, AVetoKeepsTheWindowAndTheActionGoesOn) {
    FrameId f = Window(UI_DLG_CLOSABLE);
    FrSetUserData(f, 1);
    PressAction(UI_ACTION_CLOSE);
    EXPECT_NE(FrIsValid(f), 0u);
    EXPECT_EQ(FrTraceJoin(), "close? action9");
    // Other actions go on untouched.
    Action(f, 30);
    EXPECT_EQ(FrTraceJoin(), "action30");
    FrDestroy(f);
}

TEST_F(UiCtlDlgTest, MoveAndResizeEndAnnounceTheWindow) {
    FrameId listener = FrCreate(m_parent, 0, 2, ListenerProc, 0, nullptr);
    FrSubscribe(listener, UI_EVENT_WINDOW_MOVED);
    FrameId f = Window(UI_DLG_TITLE);
    FrMsgSendTop(f, FR_MSG_MOVE_END, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "event:" + std::to_string(f) + " moved");
    FrMsgSendTop(f, FR_MSG_SIZE_END, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "event:" + std::to_string(f));
    FrameId quiet = Window(UI_DLG_TITLE | UI_DLG_NO_MOVE_EVENT);
    FrMsgSendTop(quiet, FR_MSG_MOVE_END, 0, 0);
    FrMsgSendTop(quiet, FR_MSG_SIZE_END, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "moved");

    // A real caption drag ends with the event too.
    Mouse(FrMouseOnMove, 150, 195, 0, 0);
    Mouse(FrMouseOnDown, 150, 195, 0, 1);
    Mouse(FrMouseOnMove, 170, 170, 0, 1);
    Mouse(FrMouseOnUp, 170, 170, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "moved");  // the quiet window lies on top
    FrDestroy(quiet);
    Paint();
    Mouse(FrMouseOnMove, 150, 195, 0, 0);
    Mouse(FrMouseOnDown, 150, 195, 0, 1);
    Mouse(FrMouseOnMove, 170, 170, 0, 1);
    Mouse(FrMouseOnUp, 170, 170, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "event:" + std::to_string(f) + " moved");
}

// Art the archive lacks is asked for by its archive name; its textures wait
// for the files and show them once the engine's load pump finds them.
TEST_F(UiCtlDlgTest, MissingArtWaitsForItsFiles) {
    // Class start loads the close box once per run of the frame system:
    // take the files away before the first dialog frame exists.
    UiSkinPictureLog().missing = true;
    FrameId f = Window(UI_DLG_CLOSABLE | UI_DLG_TITLE);
    Tint(f, 0xFF102030);
    std::vector<uint32_t> asked = UiSkinPictureLog().asked;
    EXPECT_NE(std::find(asked.begin(), asked.end(), 134733u), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), 134731u), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), 134712u), asked.end());
    EXPECT_EQ(UiSkinLayer(f, 1).find("f134"), std::string::npos);  // no picture yet
    EXPECT_EQ(UiSkinLayer(f, 0),
              CtlSolidColour(16, 32, 48, 255) + "(-7,-7,179,64)");  // needs no file
    UiSkinPictureLog().missing = false;
    UiSkinPumpLoads();
    FrameId g = Window(UI_DLG_CLOSABLE | UI_DLG_TITLE);
    Tint(g, 0xFF102030);
    EXPECT_NE(UiSkinLayer(g, 1).find("f134"), std::string::npos);
    EXPECT_EQ(UiSkinLayer(f, 1), UiSkinLayer(g, 1));
    EXPECT_EQ(UiSkinLayer(f, 2), UiSkinLayer(g, 2));
}

TEST_F(UiCtlDlgTest, LoadingTheCloseBoxTwiceIsFatal) {
    FrameId f = Window(0);
    FrameMsg start{0, FR_MSG_CLASS_START, nullptr, 0, 0, 0};
    EXPECT_DEATH(UiCtlDlg(&start, 0, 0), "loaded twice");
    FrDestroy(f);
}

}  // namespace
