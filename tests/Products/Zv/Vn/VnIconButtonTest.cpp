// The vendors' icon toggle buttons (profession filter, unlock category):
// the icon cell on layer 0 (the next cell while pressed), the checked
// overlay on layer 1 and the hover overlay on layer 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "Products/Zv/Vn/VnUnlockItem.h"

namespace {

class VnIconButtonTest : public ControlTextTest {
protected:
    // The layer's pictures over the whole 32 x 32 button (the button's own
    // background sits one pixel inside it).
    static std::vector<CtlItem> Pictures(FrameId f, uint32_t layer) {
        std::vector<CtlItem> out;
        for (const CtlItem& i : CtlLayerItems(f, layer))
            if (i.rect[0] == 0 && i.rect[1] == 0 && i.rect[2] == 32 && i.rect[3] == 32)
                out.push_back(i);
        return out;
    }
    static size_t Count(FrameId f, uint32_t layer) { return Pictures(f, layer).size(); }
};

struct IconCase {
    const char* name;
    FrameProc proc;
    uint32_t setMsg, value;
    uint32_t cell;  // the idle icon cell, in the first row of the icon sheet
};

// The texture u span of a cell of the first row: 32-texel cells on a
// 256-texel page, sampled at texel centres, (32c + 0.5) / 256 to (32c + 31.5) / 256.
float pU0(uint32_t cell) { return (32.0f * float(cell) + 0.5f) / 256.0f; }
float pU1(uint32_t cell) { return (32.0f * float(cell) + 31.5f) / 256.0f; }

TEST_F(VnIconButtonTest, IconFollowsPressCheckAndHover) {
    const IconCase cases[] = {
        // Profession 2 is icon cell 2; pressed it shows cell 3.
        {"profession", VnProfessionButton, VN_PROF_SET, 2, 2},
        // Category 15 is the fourth of the order: cell 6; pressed cell 7.
        {"category", VnUnlockItemCategoryButton, VN_UIT_CATEGORY_SET, 15, 6},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameId b = Make(c.proc, CTLBTN_STYLE_TOGGLE, 32, 32);
        FrSendMsg(b, c.setMsg, c.value, 0);
        Hover(700, 500);

        // Idle: the icon over the whole button, no overlays.
        auto icons = Pictures(b, 0);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].rect[2] - icons[0].rect[0], 32.0f);
        EXPECT_FLOAT_EQ(icons[0].rect[3] - icons[0].rect[1], 32.0f);
        EXPECT_FLOAT_EQ(icons[0].uv[0], pU0(c.cell));
        EXPECT_FLOAT_EQ(icons[0].uv[2], pU1(c.cell));
        EXPECT_FLOAT_EQ(icons[0].uv[1], 0.5f / 128.0f);  // the first row of a 128-texel page
        EXPECT_FLOAT_EQ(icons[0].uv[3], 31.5f / 128.0f);
        EXPECT_EQ(Count(b, 1), 0u);
        EXPECT_EQ(Count(b, 2), 0u);

        // Hovered: the hover overlay joins.
        Hover(20, 20);
        EXPECT_EQ(Count(b, 2), 1u);
        EXPECT_EQ(Count(b, 1), 0u);

        // Pressed: the next cell.
        Mouse(b, 28, 5, 5);
        Paint();
        ASSERT_EQ(CtlQuery67(b), 1u);
        icons = Pictures(b, 0);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].uv[0], pU0(c.cell + 1));
        EXPECT_FLOAT_EQ(icons[0].uv[2], pU1(c.cell + 1));

        // Released over it: checked, the checked overlay shows, the idle cell is back.
        Mouse(b, 38, 5, 5);
        Paint();
        ASSERT_EQ(CtlQuery66(b), 1u);
        EXPECT_EQ(Count(b, 1), 1u);
        icons = Pictures(b, 0);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].uv[0], pU0(c.cell));

        // Mouse gone: checked stays, hover leaves.
        Hover(700, 500);
        EXPECT_EQ(Count(b, 1), 1u);
        EXPECT_EQ(Count(b, 2), 0u);
        FrDestroy(b);
        Paint();
    }
}

}  // namespace
