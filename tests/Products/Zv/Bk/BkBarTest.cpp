// The book's scroll bar draws its track and thumb on the layers the bar
// paints them in (track 4, thumb 5), so a repaint of one layer alone redraws
// its part and the parts show without focus.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkText.h"

namespace {

using BkBarTest = SkinTest;

TEST_F(BkBarTest, TrackAndThumbDrawOnTheLayersTheBarPaintsThem) {
    const FrameId view = FrCreate(m_parent, CTLVIEW_STYLE_VSCROLL8 | CTLVIEW_STYLE_ALWAYSBARS, 7,
                                  BkView, 0, nullptr);
    const CtlViewContent c{0, BkTextMl, 0};
    FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&c), 0);
    FrSetPosition(view, FrPoint{0, 0}, FrSize{100, 100});
    FrRectUpdateAll();
    const FrameId bar = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    ASSERT_NE(bar, 0u);
    // A full repaint, then the track's layer alone, then the thumb's.
    for (uint32_t mask : {0xFFFFFFFFu, 1u << 4, 1u << 5}) {
        FrInvalidateLayers(bar, mask);
        Paint();
        std::vector<uint32_t> track, thumb;
        for (uint32_t layer = 0; layer < FrContentLayerCount; ++layer)
            for (const CtlItem& it : CtlLayerItems(bar, layer)) {
                const std::u16string tex = ItemTexture(it);
                if (tex == FileName(329771)) track.push_back(layer);
                if (tex == FileName(329772)) thumb.push_back(layer);
                if (tex == FileName(329771) || tex == FileName(329772)) {
                    EXPECT_EQ(CtlModelOf(it.object)->parts[0].visible, 1u) << "layer " << layer;
                }
            }
        EXPECT_EQ(track, std::vector<uint32_t>{4}) << std::hex << mask;
        EXPECT_EQ(thumb, std::vector<uint32_t>{5}) << std::hex << mask;
    }
}

}  // namespace
