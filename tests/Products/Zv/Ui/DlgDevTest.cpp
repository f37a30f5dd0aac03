// Developer windows: the text styles' descriptions (names, unnamed bits,
// unpadded hex colours), and the sound window's 83 children, its read-outs
// and what a setting or category slider changes.

#include "Products/Zv/Ui/DlgDev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"

namespace {

// Count() includes the terminating zero, so one is taken off for the string; an empty array gives
// an empty string instead of a count wrapping below zero. The text is copied out before Free
// releases the array.
std::u16string Describe(uint32_t style, DlgDevStyle s) {
    Array<char16_t> out;
    DlgDevTextDescribe(out, style, s);
    std::u16string r(out.Data(), out.Count() ? out.Count() - 1 : 0);
    out.Free();
    return r;
}

TEST(DlgDevTextTest, StyleDescriptionsNameStylesFontsEffectsAndColour) {
    // The braces hold font, effect bits, red, green, blue and height. The hex colour joins the
    // channels without padding: 255, 8 and 16 become FF, 8 and 10, hence 0xFF810 with five digits.
    EXPECT_EQ(Describe(3, {2, 0x11, 255, 8, 16, 16.0f}),
              u"    * Style: CONTROL (3)\n    * Font: TITLEBAR (2)\n"
              u"    * Effects: 0x11 (Bold, Shadow)\n"
              u"    * Color (RGB): 0xFF810 (255, 8, 16)\n    * Height: 16.0\n\n");
    // Unknown style and font names, an unnamed effect bit, no effects.
    EXPECT_EQ(Describe(13, {9, 0x1201, 0, 0, 0, 12.25f}),
              u"    * Style: ? (13)\n    * Font: ? (9)\n    * Effects: 0x1201 (Bold, ?)\n"
              u"    * Color (RGB): 0x000 (0, 0, 0)\n    * Height: 12.2\n\n");
    // Two effect bits, 0x80 and 0x100, make 0x180 and give two names. One-digit channels shrink
    // the colour to 0x123, so the decimal triple is the unambiguous form.
    EXPECT_EQ(Describe(11, {5, 0x180, 1, 2, 3, 20.0f}),
              u"    * Style: CINECAPTION (11)\n    * Font: CINECAPTION (5)\n"
              u"    * Effects: 0x180 (Strikeout, Underline)\n"
              u"    * Color (RGB): 0x123 (1, 2, 3)\n    * Height: 20.0\n\n");
    // Searching as far as "* Color" proves that a bare 0 ends the effects line, with no bracketed
    // list after it.
    const std::u16string none = Describe(0, {0, 0, 240, 240, 240, 16.0f});
    EXPECT_NE(none.find(u"    * Effects: 0\n    * Color"), std::u16string::npos);
}

// One row per call of the apply hook, holding its four arguments, so the size counts the calls. It
// has namespace scope so that the hook's lambda can reach it without a capture.
std::vector<std::vector<float>> g_applied;

class DlgDevSoundTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_applied.clear();
        DlgDevSoundSetApply([](float a, float b, float c, float d) {
            g_applied.push_back({a, b, c, d});
        });
    }
    // The hook is removed so that sliders moved by later tests do not add rows here.
    void TearDown() override {
        DlgDevSoundSetApply(nullptr);
        ControlTextTest::TearDown();
    }
    // Works for a child of any frame, so the text window's test passes its list instead of a
    // dialog.
    static std::u16string Text(FrameId dlg, uint32_t child) {
        Array<char16_t> out;
        CtlTextGetPlain(FrGetChild(dlg, child), &out);
        std::u16string r(out.Data(), out.Count() ? out.Count() - 1 : 0);
        out.Free();
        return r;
    }
    // Only the notification is sent; the slider itself is not moved, so the window must act on the
    // value in the message. Going through uint32_t keeps a negative value as its 32-bit pattern:
    // -5000 travels as 0xFFFFEC78, whatever the width of FrWord.
    static void Slide(FrameId dlg, uint32_t child, int32_t value) {
        FrNotifyParent(FrGetChild(dlg, child), CTLSLIDER_NOTIFY_CHANGED,
                       static_cast<FrWord>(static_cast<uint32_t>(value)), 0);
    }
};

TEST_F(DlgDevSoundTest, SettingsAndCategoriesShowAndApplyTheirSliders) {
    FrameId dlg = FrCreate(m_parent, 0, 40, DlgDevSound, 0, nullptr);
    uint32_t children = 0;
    for (FrameId c = FrGetRelative(dlg, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(dlg, FR_REL_NEXT_CREATED, c))
        ++children;
    EXPECT_EQ(children, 83u);
    // Initial values 100, 30, 1200, 90 as the Part's read-outs show them.
    EXPECT_EQ(Text(dlg, 0), u"FallOff");
    EXPECT_EQ(Text(dlg, 2), u"1.00");
    EXPECT_EQ(Text(dlg, 5), u"30%");
    EXPECT_EQ(Text(dlg, 8), u"1200%");
    EXPECT_EQ(Text(dlg, 11), u"90'");
    EXPECT_EQ(Text(dlg, 12), u"DefMinDist: 27.00'");    // 90 * 30 * 0.01
    EXPECT_EQ(Text(dlg, 13), u"DefMaxDist: 1080.00'");  // 1200 * 90 * 0.01
    EXPECT_EQ(Text(dlg, 14 + 3 * 22), u"speech");
    EXPECT_EQ(Text(dlg, 16), u"0");
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(dlg, 7)), 1200);
    // Fall-off 1000 reaches the sound system as exactly 10.
    Slide(dlg, 1, 1000);
    // One slide makes one call, which carries all four values and not just the changed one. The
    // assertion stops the test before row 0 is read from an empty list.
    ASSERT_EQ(g_applied.size(), 1u);
    EXPECT_FLOAT_EQ(g_applied[0][0], 10.0f);
    EXPECT_NEAR(g_applied[0][1], 0.3f, 1e-6);
    EXPECT_NEAR(g_applied[0][2], 12.0f, 1e-5);
    EXPECT_FLOAT_EQ(g_applied[0][3], 1080.0f);  // 90 * 12
    EXPECT_EQ(Text(dlg, 2), u"10.00");
    Slide(dlg, 4, 50);
    EXPECT_EQ(Text(dlg, 5), u"50%");
    EXPECT_EQ(Text(dlg, 12), u"DefMinDist: 45.00'");  // 90 * 50 * 0.01
    EXPECT_EQ(DlgDevSoundGetSetting(DLG_DEV_MIN_DIST), 50u);
    // A category keeps its volume (clamped) and tells nobody.
    Slide(dlg, 14 + 3 * 5 + 1, -5000);
    // -5000 lies below the floor of -4000, and both the stored volume and the read-out must show
    // the clamped value.
    EXPECT_EQ(DlgDevSoundGetVolume(5), -4000);
    EXPECT_EQ(Text(dlg, 14 + 3 * 5 + 2), u"-4000");
    EXPECT_STREQ(DlgDevSoundCategoryName(5), "skills");
    // The two calls come from the fall-off and minimum-distance slides; the category slide added
    // none.
    EXPECT_EQ(g_applied.size(), 2u);
    // A second sound window is fatal while the first is open, so dlg has to be destroyed before
    // the next one is created.
    EXPECT_DEATH(FrCreate(m_parent, 0, 41, DlgDevSound, 0, nullptr), "");
    FrDestroy(dlg);
    // Put the settings back for other tests of the process.
    FrameId again = FrCreate(m_parent, 0, 40, DlgDevSound, 0, nullptr);
    Slide(again, 1, 100);
    Slide(again, 4, 30);
    FrDestroy(again);
}

TEST_F(DlgDevSoundTest, TextWindowListsTwoLinesPerStyleThenTheMarkupColours) {
    FrameId dlg = FrCreate(m_parent, 0, 42, DlgDevText, 0, nullptr);
    EXPECT_NE(FrTestStyle(dlg, FRAME_STYLE_TOPLEVEL), 0u);
    const FrameId view = FrGetChild(dlg, 0);
    ASSERT_NE(view, 0u);
    // The lines are children of the frame this query returns, not of the view itself.
    const FrameId list = CtlQuery7FFFFFFC(view);
    ASSERT_NE(list, 0u);
    uint32_t items = 0;
    for (FrameId c = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(list, FR_REL_NEXT_CREATED, c))
        ++items;
    EXPECT_EQ(items, 15u * 2 + 15u);
    // Style s's sample is shown in its own font; its description follows.
    EXPECT_EQ(FrContentGetTextStyle(FrGetChild(list, 2 * 4)), 4u);
    // rfind from position 0 is a prefix test: only the first line of the description is compared.
    EXPECT_EQ(Text(list, 2 * 4 + 1).rfind(u"    * Style: CONTROL_DISABLED (4)\n", 0), 0u);
    FrDestroy(dlg);
}

}  // namespace
