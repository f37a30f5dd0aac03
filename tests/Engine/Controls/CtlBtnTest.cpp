// Button: face and text colours by state, mnemonics and key bindings, clicks
// of push, toggle and radio buttons with their notifications, pressing with
// the mouse, metrics, blinking and encoded texts.

#include "Engine/Controls/CtlBtn.h"

#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrKey.h"

namespace {

class BtnTest : public ControlTest {};

void SetMouseOver(FrameId f, bool over) {
    // (frame, clear, set, toggle)
    IFrame::FrSetState(IFrame::FrFromId(f), over ? 0u : uint32_t{FRAME_STATE_MOUSE_OVER},
                       over ? uint32_t{FRAME_STATE_MOUSE_OVER} : 0u, 0);
}

std::string Face(FrameId f) {
    std::vector<CtlItem> items = CtlLayerItems(f, 0);
    return items.size() == 1 ? items[0].kind : "items:" + std::to_string(items.size());
}

TEST_F(BtnTest, FaceAndTextColoursFollowCheckedPressedOverAndDisabled) {
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    CtlBtnSetPlain(b, u"Go");
    Paint();
    // Solid face over the frame rectangle inset by one unit, material flags
    // 0x3E0, texture flags 0; content coordinates start at the client corner,
    // inside the button's 4-unit margins: {-4, -4, 96, 26} less 1 on each side.
    EXPECT_EQ(Face(b), "model:" + CtlSolid(64, 64, 64, 255));
    std::vector<CtlItem> face = CtlLayerItems(b, 0);
    EXPECT_FLOAT_EQ(face[0].rect[0], -3);
    EXPECT_FLOAT_EQ(face[0].rect[1], -3);
    EXPECT_FLOAT_EQ(face[0].rect[2], 95);
    EXPECT_FLOAT_EQ(face[0].rect[3], 25);
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"Go");
    EXPECT_EQ(FontLog().models.back().colour, 0xFFDCDCDCu);

    SetMouseOver(b, true);
    FrInvalidate(b);
    Paint();
    EXPECT_EQ(Face(b), "model:" + CtlSolid(128, 128, 128, 255));
    EXPECT_EQ(FontLog().models.back().colour, 0xFFFFFFFFu);

    CtlSend65W(b, 1);  // checked beats the mouse-over face
    Paint();
    EXPECT_EQ(Face(b), "model:" + CtlSolid(128, 128, 255, 255));
    EXPECT_EQ(CtlQuery66(b), 1u);

    FrEnable(b, 0);
    SetMouseOver(b, false);
    Paint();
    EXPECT_EQ(FontLog().models.back().colour, 0xFF808080u);
    EXPECT_EQ(CtlNotesJoin(), "");  // message 65 does not notify
}

TEST_F(BtnTest, MnemonicIsTheCharacterAfterTheFirstUnderscore) {
    struct Case {
        const char16_t* text;
        uint32_t action;  // 0: none
    } cases[] = {
        {u"_apply", 65},            // a upper-cased: the key code of A
        {u"Save _1", 49},           // a digit
        {u"end_", 0},               // nothing after it
        {u"a_!b", 0},               // not a letter or digit
        {u"_x_y", 88},              // only the first underscore counts
        {u"_\u00e9t\u00e9", 0xE9},  // a letter beyond ASCII keeps its code
        {u"no mark", 0},
    };
    for (const Case& c : cases) {
        FrameId b = Make(CtlBtnProc, 0, 100, 30);
        CtlBtnSetPlain(b, c.text);
        const std::string text(c.text, c.text + 4);
        if (c.action) {
            // Bound alone and with Alt (high priority); other modifiers miss it.
            EXPECT_EQ(PressAction(c.action), "6:0") << text;
            EXPECT_EQ(PressAction(c.action, FR_MOD_ALT), "6:0") << text;
            EXPECT_EQ(PressAction(c.action, FR_MOD_CTRL), "") << text;
        } else {
            // No character of the text (upper-cased) clicks it.
            for (const char16_t* p = c.text; *p; ++p) {
                const uint32_t ch = (*p >= u'a' && *p <= u'z') ? *p - 32u : *p;
                EXPECT_EQ(PressAction(ch), "") << text;
                EXPECT_EQ(PressAction(ch, FR_MOD_ALT), "") << text;
            }
        }
        // A new text drops the old binding.
        CtlBtnSetPlain(b, u"_Z");
        EXPECT_EQ(PressAction(90, FR_MOD_ALT), "6:0") << text;
        if (c.action) {
            EXPECT_EQ(PressAction(c.action, FR_MOD_ALT), "") << text;
        }
        FrDestroy(b);
    }
}

TEST_F(BtnTest, StyleKeysAreBoundAtCreation) {
    // Which of Return, numeric Enter, Space and Escape click the button, with
    // no focus and while another frame has the focus (which only high-priority
    // bindings beat).
    struct Case {
        uint32_t style;
        const char* alone;
        const char* withFocus;
    } cases[] = {
        {CTLBTN_STYLE_KEYS, "20 105 21", ""},
        {CTLBTN_STYLE_DEFAULT, "20 105 21", "20 105"},
        {CTLBTN_STYLE_CANCEL, "9", "9"},
        {0, "", ""},
    };
    FrameId other = Make(RecProc, 0, 50, 20);
    auto clicking = []() {
        std::string keys;
        for (uint32_t key : {20u, 105u, 21u, 9u}) {
            Key(key);
            if (CtlNotesJoin() == "6:0") keys += (keys.empty() ? "" : " ") + std::to_string(key);
        }
        return keys;
    };
    for (const Case& c : cases) {
        FrameId b = Make(CtlBtnProc, c.style, 100, 30);
        FrSetFocus(0);
        EXPECT_EQ(clicking(), c.alone) << c.style;
        FrSetFocus(other);
        ASSERT_EQ(FrGetFocus(), other);
        EXPECT_EQ(clicking(), c.withFocus) << c.style;
        FrSetFocus(0);
        // Any action that reaches the button clicks it, except Tab.
        Action(b, 20);
        EXPECT_EQ(CtlNotesJoin(), "6:0");
        Action(b, 22);
        EXPECT_EQ(CtlNotesJoin(), "");
        FrDestroy(b);
    }
}

TEST_F(BtnTest, ToggleAndRadioClicksNotify) {
    FrameId t = Make(CtlBtnProc, CTLBTN_STYLE_TOGGLE, 100, 30);
    CtlSend64(t);
    CtlSend64(t);
    EXPECT_EQ(CtlNotesJoin(), "7:0 6:0 8:0 6:0");

    FrameId r = Make(CtlBtnProc, CTLBTN_STYLE_RADIO, 100, 30);
    CtlSend64(r);
    EXPECT_EQ(CtlNotesJoin(), "7:0 6:0");
    CtlSend64(r);  // already checked: no 7
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    EXPECT_EQ(CtlQuery66(r), 1u);
}

// Destroys the notifying child when it hears code 7.
uint32_t DestroyOnCheckProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code >= 6) CtlNotes().push_back(std::to_string(n->code));
        if (n->code == CTLBTN_NOTIFY_CHECKED) FrDestroy(n->frame);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(BtnTest, AButtonDestroyedByItsParentsReactionStopsTheClick) {
    FrameId owner = Make(DestroyOnCheckProc, 0, 300, 300);
    for (uint32_t style : {CTLBTN_STYLE_RADIO, CTLBTN_STYLE_TOGGLE}) {
        FrameId b = Make(CtlBtnProc, style, 100, 30, 0, owner);
        Make(CtlBtnProc, CTLBTN_STYLE_RADIO, 100, 30, 0, owner);
        Mouse(b, 28, 5, 5);
        Mouse(b, 38, 5, 5);
        EXPECT_FALSE(FrIsValid(b));
        EXPECT_EQ(CtlNotesJoin(), "7");  // no 6 from a dead button
    }
}

TEST_F(BtnTest, RadioGroupsEndAtGroupStartsAndAtOtherFrames) {
    const uint32_t R = CTLBTN_STYLE_RADIO, G = CTLBTN_STYLE_GROUP;
    FrameId r1 = Make(CtlBtnProc, R | G, 100, 30);
    FrameId r2 = Make(CtlBtnProc, R, 100, 30);
    FrameId r3 = Make(CtlBtnProc, R | G, 100, 30);
    FrameId r4 = Make(CtlBtnProc, R, 100, 30);
    FrameId other = Make(CtlTextProc, 0, 100, 30);
    FrameId r5 = Make(CtlBtnProc, R, 100, 30);
    (void)other;
    auto checks = [&] {
        std::string s;
        for (FrameId f : {r1, r2, r3, r4, r5}) s += std::to_string(CtlQuery66(f));
        return s;
    };
    for (FrameId f : {r1, r2, r4, r5}) CtlSend65W(f, 1);
    // A group start clears only the buttons after it, up to the next group start.
    CtlSend64(r3);
    EXPECT_EQ(checks(), "11101");
    // Walking back stops after the group start r1; forward at the group start r3.
    CtlSend64(r2);
    EXPECT_EQ(checks(), "01101");
    // r4's run: back to r3 (group start, cleared), forward it stops at the label.
    CtlSend64(r4);
    EXPECT_EQ(checks(), "01011");
    // r5 alone: the label before it ends the walk.
    CtlSend64(r5);
    EXPECT_EQ(checks(), "01011");
    CtlNotesJoin();
}

TEST_F(BtnTest, MousePressFollowsThePointerAndReleaseOverTheButtonClicks) {
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    Mouse(b, 28, 5, 5);
    EXPECT_EQ(CtlQuery67(b), 1u);
    CtlSend64(b);  // no click while pressed
    Mouse(b, 36, 200, 5, 0, 1, 0);
    EXPECT_EQ(CtlQuery67(b), 0u);
    Mouse(b, 36, 5, 5, 0, 1, 1);
    EXPECT_EQ(CtlQuery67(b), 1u);
    EXPECT_EQ(CtlNotesJoin(), "");
    Mouse(b, 38, 5, 5);
    EXPECT_EQ(CtlQuery67(b), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    // Released away from the button: no click.
    Mouse(b, 28, 5, 5);
    Mouse(b, 38, 200, 5, 0, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    // The right button does nothing.
    Mouse(b, 28, 5, 5, 2);
    EXPECT_EQ(CtlQuery67(b), 0u);

    FrameId p = Make(CtlBtnProc, CTLBTN_STYLE_PRESSCLICK, 100, 30);
    Mouse(p, 28, 5, 5);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    Mouse(p, 38, 5, 5);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(BtnTest, DisabledButtonIsNeitherPressedNorClicked) {
    FrameId b = Make(CtlBtnProc, CTLBTN_STYLE_TOGGLE | CTLBTN_STYLE_PRESSCLICK, 100, 30);
    FrEnable(b, 0);
    Mouse(b, 28, 5, 5);
    EXPECT_EQ(CtlQuery67(b), 0u);
    CtlSend64(b);
    Action(b, 20);
    EXPECT_EQ(CtlQuery66(b), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
}

// A skin on top answers the check-box metrics {12, 12, 4}.
uint32_t SkinProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLBTN_GETCHECKMETRICS) {
        *reinterpret_cast<CtlCheckMetrics*>(l) = CtlCheckMetrics{12, 12, 4};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(BtnTest, MeasureAndCheckBoxLayout) {
    // No text, no image list: a square of the font height (16).
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    FrSize s = Measure(b);
    EXPECT_FLOAT_EQ(s.width, 16);
    EXPECT_FLOAT_EQ(s.height, 16);
    FrameId wide = Make(CtlBtnProc, 0x80000, 100, 30);
    EXPECT_FLOAT_EQ(Measure(wide).width, 72);  // 4.5 x 16
    FrameId six = Make(CtlBtnProc, 0xC0000, 100, 30);
    CtlBtnSetPlain(six, u"abc");  // 23 wide, under 6 x 16
    EXPECT_FLOAT_EQ(Measure(six).width, 96);

    FrameId c = Make(CtlBtnProc, CTLBTN_STYLE_TOGGLE, 100, 30);
    FrPushHandler(c, SkinProc, 0);
    // 8 x 3 - 1 = 23 units of text, above the width factor's floor of one
    // line height (16).
    CtlBtnSetPlain(c, u"abc");
    s = Measure(c);
    EXPECT_FLOAT_EQ(s.width, 23 + 4 + 12);
    EXPECT_FLOAT_EQ(s.height, 16);
    Paint();
    // The box (filled by the base's layer colour) sits centred on the left of
    // the 92 x 22 client rectangle: 11 - 6 to 11 + 6.
    std::vector<CtlItem> box = CtlLayerItems(c, 4);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].kind, "model:" + CtlSolid(128, 128, 128, 255));
    EXPECT_FLOAT_EQ(box[0].rect[0], 0);
    EXPECT_FLOAT_EQ(box[0].rect[1], 5);
    EXPECT_FLOAT_EQ(box[0].rect[2], 12);
    EXPECT_FLOAT_EQ(box[0].rect[3], 17);
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"abc");
    EXPECT_FLOAT_EQ(FontLog().models.back().origin[0], 16);  // box width + gap
    // The base draws no background for a skin-less control, but the button's own face.
    EXPECT_EQ(Face(c), "model:" + CtlSolid(64, 64, 64, 255));
    // With the NOBOX style there is no box and the text starts at 0.
    FrameId n = Make(CtlBtnProc, CTLBTN_STYLE_TOGGLE | CTLBTN_STYLE_NOBOX, 100, 30);
    FrPushHandler(n, SkinProc, 0);
    CtlBtnSetPlain(n, u"abc");
    EXPECT_FLOAT_EQ(Measure(n).width, 23);
}

TEST_F(BtnTest, BlinkHidesTheTextOnAlternatePhasesAndStopsVisible) {
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    CtlBtnSetPlain(b, u"Hey");
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 1u);
    float interval = 0.5f;
    FrSendMsg(b, CTLBTN_SETBLINK, reinterpret_cast<FrWord>(&interval), 0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 0u);
    FrTimerTick(0.5f);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 1u);
    FrTimerTick(0.5f);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 0u);
    FrSendMsg(b, CTLBTN_SETBLINK, 0, 0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 1u);
    FrTimerTick(1.0f);  // the timer is gone
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 1u);
}

class BtnTextTest : public ControlTextTest {};

TEST_F(BtnTextTest, EncodedTextShowsAfterDecodingAndRebindsOnLocaleChange) {
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    CtlBtnSetText(b, TextEncodeId(2));
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(b, 6), 0u);  // nothing until decoded
    EXPECT_EQ(PressAction(79, FR_MOD_ALT), "");
    Strings({u"s0", u"s1", u"_Open", u"s3"});
    Decode();
    EXPECT_EQ(PressAction(79, FR_MOD_ALT), "6:0");
    EXPECT_EQ(PressAction(79), "6:0");
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"_Open");
    // The file is loaded now: the new decoding completes at once.
    LocaleChanged(0);
    Decode();
    EXPECT_EQ(PressAction(79, FR_MOD_ALT), "6:0");
    // Plain text is left alone by a locale change.
    CtlBtnSetPlain(b, u"_Quit");
    LocaleChanged(0);
    EXPECT_EQ(FrTextRequestCount(), 0u);
    EXPECT_EQ(PressAction(81, FR_MOD_ALT), "6:0");
    EXPECT_EQ(PressAction(79, FR_MOD_ALT), "");
}

TEST_F(BtnTextTest, ALateDecodingDoesNotReplaceNewerPlainText) {
    FrameId b = Make(CtlBtnProc, 0, 100, 30);
    CtlBtnSetText(b, TextEncodeId(1));
    CtlBtnSetPlain(b, u"Now");
    Strings({u"s0", u"Old"});
    Decode();
    Paint();
    ASSERT_FALSE(FontLog().models.empty());
    EXPECT_EQ(FontLog().models.back().text, u"Now");
}

}  // namespace

namespace {

// A square toggle button of its own class built on the shared handlers: the
// class query names the button as the base, the measure gives 32 by 32.
uint32_t pSquareBtnProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        *reinterpret_cast<FrameClassInfo*>(w)->style |= CTLBTN_STYLE_TOGGLE;
        return CtlBtnInherit(msg, w, l);
    }
    if (msg->msgId == FR_MSG_MEASURE) return CtlMeasure32(msg, w, l);
    return FrDefProc(msg, w, l);
}

TEST_F(BtnTest, ADerivedClassIsAButtonMeasuredThirtyTwoSquare) {
    const FrameId b = Make(pSquareBtnProc, 0, 100, 30);
    EXPECT_NE(FrHasHandler(b, CtlBtnProc), 0u);
    EXPECT_NE(FrHasHandler(b, CtlDefProc), 0u);
    // The answer to the measure itself (the frame adds the button's margins).
    float size[2] = {0, 0};
    FrameMeasureMsg m{500, 500, size};
    FrMsgSendTop(b, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_FLOAT_EQ(size[0], 32.0f);
    EXPECT_FLOAT_EQ(size[1], 32.0f);
    const FrameRect margins = FrGetMargins(b);
    const FrSize s = FrMeasure(b, FrSize{500, 500});
    EXPECT_FLOAT_EQ(s.width, 32.0f + margins.left + margins.right);
    // The base's behaviour: a click toggles the check and notifies 7, then 8.
    CtlNotes().clear();
    CtlSend64(b);
    EXPECT_EQ(CtlQuery66(b), 1u);
    CtlSend64(b);
    EXPECT_EQ(CtlQuery66(b), 0u);
    EXPECT_EQ(CtlNotesJoin(), "7:0 6:0 8:0 6:0");
}

}  // namespace
