// The selection highlight: no mouse interest, the border of its state (A,
// B or both) around the frame grown by 2, nothing with both states clear.
#include <gtest/gtest.h>

#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"

namespace {

class GmCtlSelectionTest : public SkinTest {};

TEST_F(GmCtlSelectionTest, DrawsTheBorderOfItsStatesAndTakesNoMouse) {
    const FrameId f = Make(GmCtlSelectionProc, 0, 100, 20);
    EXPECT_EQ(FrGetMouseFlags(f), 0u);
    EXPECT_TRUE(Repaint(f, 0).empty());
    // {state A, state B, border file}: the highlight art of each look.
    struct Case {
        uint32_t a, b, file;
    };
    const Case cases[] = {{1, 0, 122681}, {0, 1, 122679}, {1, 1, 122683}};
    for (const Case& c : cases) {
        FrSendMsg(f, GM_SELECTION_SET_A, c.a, 0);
        FrSendMsg(f, GM_SELECTION_SET_B, c.b, 0);
        const std::vector<CtlItem> items = Repaint(f, 0);
        ASSERT_EQ(items.size(), 1u) << c.a << c.b;
        EXPECT_EQ(ItemTexture(items[0]), FileName(c.file)) << c.a << c.b;
    }
    FrSendMsg(f, GM_SELECTION_SET_A, 0, 0);
    FrSendMsg(f, GM_SELECTION_SET_B, 0, 0);
    EXPECT_TRUE(Repaint(f, 0).empty());
}

}  // namespace
