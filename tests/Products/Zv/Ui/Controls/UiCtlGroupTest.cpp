// The group header's open state through its expand button and its name,
// the quiet set, the name-only style; the stat line's number texts.

#include "Products/Zv/Ui/Controls/UiCtlGroup.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "UiSkinTestUtil.h"

namespace {

// Drives the group header, the stat line, the fading label and the labelled edit through frame
// messages, then checks the state read back, the measured sizes and the alpha. What the owner is
// told is gathered as "code:value" notes shared by all steps of a test. Joining the notes also
// empties them, so an expectation covers only what was sent since the last join or clear. Fades
// advance only when a test runs the passes itself, so time must be stepped between a mouse change
// and its alpha check.
class UiCtlGroupTest : public UiSkinTest {
protected:
    static uint32_t Open(FrameId g) {
        // 7 is neither open nor closed, so a header that writes no answer fails both comparisons.
        uint32_t open = 7;
        FrSendMsg(g, UI_GROUP_GET_OPEN, 0, reinterpret_cast<FrWord>(&open));
        return open;
    }
};

TEST_F(UiCtlGroupTest, ExpandButtonAndNameToggleTheGroupAndTellTheOwner) {
    FrameId g = Make(UiCtlGroupHeader, 0, 200, 20, reinterpret_cast<FrWord>(TextEncodeId(1)));
    const FrameId expand = FrGetChild(g, 0), name = FrGetChild(g, 1);
    ASSERT_NE(expand, 0u);
    ASSERT_NE(name, 0u);
    // The name's own notification 8 (its text is ready) reaches the owner as 7.
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    CtlNotes().clear();
    EXPECT_EQ(Open(g), 0u);
    CtlSend64(expand);
    EXPECT_EQ(Open(g), 1u);
    CtlSend64(expand);
    // Both clicks are joined at once, which checks their order too: code 6 with the new state,
    // first 1, then 0.
    EXPECT_EQ(CtlNotesJoin(), "6:1 6:0");
    // A press on the name clicks the expand button.
    CtlNotes().clear();
    const uint32_t zero = 0;
    FrMsgNotifyParent(name, FR_NOTIFY_MOUSE_DOWN, reinterpret_cast<FrWord>(&zero), 0);
    EXPECT_EQ(Open(g), 1u);
    EXPECT_EQ(CtlNotesJoin(), "6:1");
    // Set quietly: no notification.
    CtlNotes().clear();
    FrSendMsg(g, UI_GROUP_SET_OPEN, 0, 0);
    EXPECT_EQ(Open(g), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
    // The answer goes out through the last argument, and a null there must end the process.
    EXPECT_DEATH(FrSendMsg(g, UI_GROUP_GET_OPEN, 0, 0), "");
}

TEST_F(UiCtlGroupTest, NameOnlyHeaderHidesTheButtonAndDisablesTheName) {
    FrameId g = Make(UiCtlGroupHeader, UI_GROUP_STYLE_NAME_ONLY, 200, 20,
                     reinterpret_cast<FrWord>(TextEncodeId(2)));
    // Both ways to toggle are closed off: the button is hidden, and the name that would pass a
    // press on to it is disabled.
    EXPECT_FALSE(FrIsVisible(FrGetChild(g, 0)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(g, 1)));
}

std::u16string Source(FrameId f) {
    Array<char16_t> out;
    CtlTextGet(f, &out);
    // The count includes the terminator: "t3" counts 3 and yields 2 characters. An empty array
    // counts 0, where subtracting one would give a wrong length. The copy must be made before the
    // array is freed.
    std::u16string s(out.Data(), out.Count() ? out.Count() - 1 : 0);
    out.Free();
    return s;
}

TEST_F(UiCtlGroupTest, StatNumbersUseTextFourOrFiveWithTheMagnitude) {
    FrameId s = Make(UiCtlStat, 0, 200, 20);
    const FrameId value = FrGetChild(s, 1);
    // The sign picks the text and the number is passed without it: -3 gives text 5 with 3, while 0
    // counts as positive and gives text 4. INT32_MIN has no positive int32_t, so the shown value
    // is unsigned.
    const struct {
        int32_t v;
        uint32_t text, shown;
    } cases[] = {{-3, 5, 3}, {0, 4, 0}, {12, 4, 12}, {INT32_MIN, 5, 2147483648u}};
    for (const auto& c : cases) {
        // Going through uint32_t keeps a wider FrWord from being sign-extended: -3 is sent as
        // 0xFFFFFFFD.
        FrSendMsg(s, UI_STAT_SET_NUMBER, static_cast<FrWord>(static_cast<uint32_t>(c.v)), 0);
        EXPECT_EQ(Source(value),
                  std::u16string(TextEncodeFmt(c.text, TEXT_PARAM_NUM1, c.shown, TEXT_PARAM_END)))
            << c.v;
    }
    EXPECT_EQ(Margins(s).bottom, 2.0f);
    EXPECT_GE(Measure(value, 100, 100).width, 23.0f);
    EXPECT_DEATH(FrSendMsg(s, UI_STAT_SET_LABEL, 0, 0), "");
}

uint32_t UiCtlGroupPlainProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

TEST_F(UiCtlGroupTest, ShyLabelFadesWhileTheMouseIsOverItsWatchedSibling) {
    FrameId label = Make(UiCtlTextShy, 0, 100, 20);
    // The 5 is the child id that the label is told to watch below. The inner frame lies within
    // this one, so a move between the two never leaves the watched area.
    FrameId watched = FrCreate(m_parent, 0, 5, UiCtlGroupPlainProc, 0, nullptr);
    FrameId inner = FrCreate(watched, 0, 1, UiCtlGroupPlainProc, 0, nullptr);
    auto over = [&](FrameId now, FrameId before) {
        const FrameId change[2] = {now, before};
        FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(change), 0);
    };
    // Advances the fade in steps of 0.05 s, updating rectangles before content. Rounding in the
    // float sum may add a step, so the checks leave room for it.
    auto settle = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            FrRectUpdateAll();
            FrContentPass(0.05f);
        }
    };
    // Watching no existing child: never fades.
    FrSendMsg(label, UI_SHY_WATCH, 9, 0);
    over(watched, 0);
    settle(0.5f);
    EXPECT_FLOAT_EQ(FrGetAlpha(label), 1.0f);
    FrSendMsg(label, UI_SHY_WATCH, 5, 0);
    over(inner, watched);  // inside both times: nothing changes
    settle(0.5f);
    EXPECT_FLOAT_EQ(FrGetAlpha(label), 1.0f);
    over(watched, 0);  // in: down to 0.2 within 0.2 s
    settle(0.3f);
    EXPECT_NEAR(FrGetAlpha(label), 0.2f, 1e-4);
    // After 0.3 of the 0.6 s the alpha must lie between its ends; 0.4 s more makes 0.7 s, past the
    // end of the fade.
    over(0, watched);  // out: back to 1 within 0.6 s
    settle(0.3f);
    EXPECT_GT(FrGetAlpha(label), 0.3f);
    EXPECT_LT(FrGetAlpha(label), 0.95f);
    settle(0.4f);
    EXPECT_NEAR(FrGetAlpha(label), 1.0f, 1e-4);
}

TEST_F(UiCtlGroupTest, LabelledEditForwardsToItsBoxAndMeasuresItsLabel) {
    const UiCtlLabelledEditCreate rec{0, TextEncodeId(3)};
    FrameId e = Make(UiCtlLabelledEdit, 0, 300, 30, reinterpret_cast<FrWord>(&rec));
    ASSERT_NE(FrGetChild(e, 0), 0u);
    ASSERT_NE(FrGetChild(e, 1), 0u);
    Decode();
    Paint();
    // Starting at -1 makes the width check fail if no size is written.
    float size[2] = {-1, -1};
    UiCtlLabelledEditGetLabelSize(e, size);
    EXPECT_GT(size[0], 0.0f);  // "t3" in the 8-unit test font
    // The edit takes the whole width offered and is never lower than its label.
    const FrSize m = Measure(e, 300, 100);
    EXPECT_EQ(m.width, 300.0f);
    EXPECT_GE(m.height, size[1]);
    FrEnable(e, 0);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(e, 0)));
}

}  // namespace
