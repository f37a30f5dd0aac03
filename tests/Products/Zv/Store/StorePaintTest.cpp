// The store's painted frames draw their pictures when the paint record asks
// for their layer: the root's logo and top bar, the category bar's strip and
// the hover frame of a store button under the mouse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Ui/Controls/UiSkinTexLog.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCtl.h"

namespace {

class StorePaintTest : public SkinTest {
protected:
    // The archive names of the textures drawn on one layer of the frame.
    static std::vector<std::u16string> Drawn(FrameId f, uint32_t layer) {
        std::vector<std::u16string> out;
        for (const CtlItem& it : Repaint(f, layer)) {
            const std::u16string name = ItemTexture(it);
            if (!name.empty()) out.push_back(name);
        }
        return out;
    }
};

TEST_F(StorePaintTest, RootLogoTopBarAndCategoryStripAreDrawnOnTheirLayers) {
    const StorePageDef* pages = StorePageTable();
    const struct {
        FrameProc proc;
        uint32_t layer, file;
    } frames[] = {
        {pages[STORE_CHILD_LOGO].procedure, 1, 134737},
        {pages[STORE_CHILD_TOP_BAR].procedure, 0, 200563},
        {pages[STORE_CHILD_CATEGORIES].procedure, 1, 200548},
    };
    for (const auto& c : frames) {
        const FrameId f = Make(c.proc, 0, 300, 60);
        const std::vector<std::u16string> drawn = Drawn(f, c.layer);
        EXPECT_EQ(drawn, std::vector<std::u16string>{FileName(c.file)}) << c.file;
        FrDestroy(f);
    }
}

TEST_F(StorePaintTest, HoverFrameShowsOnlyUnderTheMouse) {
    const FrameId f = Make(SkinPaintProc, 0, 100, 40);
    FrPushHandler(f, StoreHoverFrame, 0);
    EXPECT_TRUE(Drawn(f, 5).empty());
    SetMouseOver(f, true);
    EXPECT_EQ(Drawn(f, 5), std::vector<std::u16string>{FileName(296963)});
}

}  // namespace
