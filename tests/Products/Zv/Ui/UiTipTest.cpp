// The text tip: the game's tooltip skin as its base, one multi-line text
// child showing the create argument, and the wrap width chosen by style.

#include "Products/Zv/Ui/UiTip.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

class UiTipTest : public ControlTextTest {};

TEST_F(UiTipTest, WrapsAtTheWidthOfItsStyle) {
    // 40 words of four letters: 199 cells of 8 units on one line.
    std::u16string words;
    for (int i = 0; i < 40; ++i) words += i ? u" abcd" : u"abcd";
    Strings({u"", words});
    const struct {
        uint32_t style;
        float limit;
    } cases[] = {
        {0, 400},
        {UI_TIP_STYLE_NARROW, 200},
        {UI_TIP_STYLE_WIDE, 600},
    };
    for (const auto& c : cases) {
        const std::u16string text = TextEncodeId(1);
        const FrameId tip = FrCreate(m_parent, c.style, 5, UiTipText,
                                     reinterpret_cast<FrWord>(text.c_str()), nullptr);
        EXPECT_NE(FrHasHandler(tip, UiCtlTip), 0u) << c.style;
        Decode();
        // The skin's margins come on top of the text's size.
        const FrameRect m = FrGetMargins(tip);
        const float sides = m.left + m.right;
        const FrSize s = FrMeasure(tip, FrSize{1000, 1000});
        // Whole words per line: at most the limit, less than one word (40 units) short of it.
        EXPECT_LE(s.width - sides, c.limit) << c.style;
        EXPECT_GT(s.width - sides, c.limit - 40) << c.style;
        EXPECT_GT(s.height, 16) << c.style;  // more than one line
        // An offered width below the limit wins.
        EXPECT_LE(FrMeasure(tip, FrSize{120 + sides, 1000}).width - sides, 120) << c.style;
        FrDestroy(tip);
    }
}

}  // namespace
