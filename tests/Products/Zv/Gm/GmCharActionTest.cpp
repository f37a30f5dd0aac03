// The character action frame over the real frame system and controls: which
// lines its menu offers and with which labels, choosing by a click on a line
// and by pressing, dragging and releasing, and closing by a second press.
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Array.h"
#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCharAction.h"

namespace {

class GmCharActionTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
    }
    void TearDown() override {
        ControlTest::TearDown();
        TextReleaseTempBuffers();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
    FrameId Open(uint32_t mask, const char16_t* name = u"Ayla") {
        const GmCharActionCreate c{mask, name};
        const FrameId f = Make(GmCharAction, 0, 120, 20, reinterpret_cast<FrWord>(&c));
        Paint();
        return f;
    }
    static void Mouse(FrameId f, uint32_t msgId, FrPoint at, uint32_t buttons) {
        FrameMouseMsg m{0, 0, at.x, at.y, 1, buttons, 0};
        FrMsgSendTop(f, msgId, reinterpret_cast<FrWord>(&m), 0);
        Paint();
    }
    static FrameId Menu(FrameId f) { return FrGetChild(f, GM_CHAR_ACTION_CHILD_MENU); }
    static FrameId Line(FrameId f, uint32_t kind) { return FrGetChild(Menu(f), kind); }
    // The centre of a menu line in the action frame's units.
    static FrPoint Centre(FrameId f, uint32_t kind) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(Line(f, kind), &at, &size, nullptr, nullptr);
        return FrMapPoint(Menu(f), FrPoint{at.x + size.width / 2, at.y + size.height / 2}, f);
    }
    static uint32_t Colour(FrameId f, uint32_t kind) {
        uint32_t c = 0;
        FrSendMsg(FrGetChild(Line(f, kind), 0), CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&c));
        return c;
    }
    static std::u16string Source(FrameId text) {
        Array<char16_t> out;
        CtlTextGet(text, &out);
        std::u16string s;
        for (uint32_t i = 0; i < out.Count() && out[i]; ++i) s += out[i];
        return s;
    }
    static std::u16string Encoded(EncodedText t) { return t ? std::u16string(t) : u""; }
    // The action kinds chosen (notification 9), in order.
    static std::string Chosen() {
        std::string s;
        for (const std::string& n : CtlNotes())
            if (n.rfind("9:", 0) == 0) s += n.substr(2) + " ";
        CtlNotes().clear();
        return s;
    }
};

TEST_F(GmCharActionTest, TheMenuOffersTheMaskedKindsLabelledWithTheName) {
    // No action: a press opens nothing.
    const FrameId none = Open(0);
    Mouse(none, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    EXPECT_EQ(Menu(none), 0u);

    // Only bit 4: one line, text 442 with the name cut to 19 characters.
    const FrameId one = Open(0x10, u"ABCDEFGHIJKLMNOPQRSTUVWXY");
    Mouse(one, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    ASSERT_NE(Menu(one), 0u);
    for (uint32_t kind = 0; kind < 4; ++kind) EXPECT_EQ(Line(one, kind), 0u) << kind;
    ASSERT_NE(Line(one, 4), 0u);
    EXPECT_EQ(Source(FrGetChild(Line(one, 4), 0)),
              Encoded(TextEncodeFmt(442, TEXT_PARAM_STR1, u"ABCDEFGHIJKLMNOPQRS", TEXT_PARAM_END)));

    // Bits 0, 1 and 3: the labels 443, 439 and 441, top to bottom in kind order,
    // the menu directly above the frame.
    const FrameId three = Open(0x0B);
    Mouse(three, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    const struct { uint32_t kind, text; } lines[] = {{0, 443}, {1, 439}, {3, 441}};
    for (const auto& c : lines) {
        ASSERT_NE(Line(three, c.kind), 0u) << c.kind;
        EXPECT_EQ(Source(FrGetChild(Line(three, c.kind), 0)),
                  Encoded(TextEncodeFmt(c.text, TEXT_PARAM_STR1, u"Ayla", TEXT_PARAM_END)));
    }
    EXPECT_EQ(Line(three, 2), 0u);
    EXPECT_GT(Centre(three, 0).y, Centre(three, 1).y);
    EXPECT_GT(Centre(three, 1).y, Centre(three, 3).y);
    EXPECT_GE(Centre(three, 3).y, 20.0f) << "above the frame";
}

TEST_F(GmCharActionTest, AClickOnALineChoosesItAndClosesTheMenu) {
    const FrameId f = Open(0x06);
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    Mouse(f, FR_MSG_MOUSE_UP, FrPoint{5, 5}, 0);  // a release without a drag chooses nothing
    ASSERT_NE(Line(f, 2), 0u);
    EXPECT_EQ(Chosen(), "");
    const FrameMouseMsg up{0, 0, 2, 2, 1, 0, 0};
    FrMsgSendTop(Line(f, 2), FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&up), 0);
    Paint();
    EXPECT_EQ(Chosen(), "2 ");
    EXPECT_EQ(Menu(f), 0u);
    // Pressing again opens it; pressing once more closes it.
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    EXPECT_NE(Menu(f), 0u);
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    EXPECT_EQ(Menu(f), 0u);
    EXPECT_EQ(Chosen(), "");
}

TEST_F(GmCharActionTest, DraggingOntoALineHighlightsItAndReleasingChoosesIt) {
    const FrameId f = Open(0x03);
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    ASSERT_NE(Line(f, 1), 0u);
    const FrPoint c1 = Centre(f, 1);
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);  // closes the menu
    // A press 3 units below line 1's centre and a move onto it: less than 4
    // units, so nothing is highlighted and the release chooses nothing.
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{c1.x, c1.y - 3}, 1);
    ASSERT_NE(Menu(f), 0u);
    EXPECT_EQ(Colour(f, 0), 0xFFF0F0F0u);
    Mouse(f, FR_MSG_MOUSE_MOVE, c1, 1);
    Mouse(f, FR_MSG_MOUSE_UP, c1, 0);
    EXPECT_EQ(Colour(f, 1), 0xFFF0F0F0u);
    EXPECT_EQ(Chosen(), "");
    // The drag reaches line 1, then line 0; the release on line 0 chooses it
    // and the menu stays open.
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);  // closes the menu
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);  // and opens it again
    ASSERT_NE(Menu(f), 0u);
    Mouse(f, FR_MSG_MOUSE_MOVE, Centre(f, 1), 1);
    EXPECT_EQ(Colour(f, 1), 0xFFFFEAB8u);
    EXPECT_EQ(Colour(f, 0), 0xFFF0F0F0u);
    Mouse(f, FR_MSG_MOUSE_MOVE, Centre(f, 0), 1);
    EXPECT_EQ(Colour(f, 0), 0xFFFFEAB8u);
    EXPECT_EQ(Colour(f, 1), 0xFFF0F0F0u);
    Mouse(f, FR_MSG_MOUSE_UP, Centre(f, 0), 0);
    EXPECT_EQ(Chosen(), "0 ");
    EXPECT_NE(Menu(f), 0u);
    // A drag released outside every line chooses nothing.
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    Mouse(f, FR_MSG_MOUSE_DOWN, FrPoint{5, 5}, 1);
    Mouse(f, FR_MSG_MOUSE_MOVE, FrPoint{60, 10}, 1);
    Mouse(f, FR_MSG_MOUSE_UP, FrPoint{60, 10}, 0);
    EXPECT_EQ(Chosen(), "");
}

TEST(GmCharActionLabelTest, KindsToLabels) {
    const uint32_t expected[5] = {443, 439, 440, 441, 442};
    for (uint32_t kind = 0; kind < 5; ++kind) EXPECT_EQ(GmCharActionLabel(kind), expected[kind]);
}

}  // namespace
