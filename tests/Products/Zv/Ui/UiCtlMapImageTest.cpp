// The map picture: the default picture of map 0, an opaque magenta one for
// a map without a picture file, its stage, the square measure and the
// caption style; the log-in-again panel's layout and its button.

#include "Products/Zv/Ui/UiCtlMapImage.h"

#include <gtest/gtest.h>

#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"

namespace {

class UiCtlMapImageTest : public SkinTest {};

TEST_F(UiCtlMapImageTest, MapZeroShowsTheDefaultPictureAndOthersTheirOwnOrMagenta) {
    FrameId m = Make(UiCtlMapImage, 0, 100, 60, 0);
    ASSERT_EQ(SkinLog().names.size(), 1u);
    EXPECT_EQ(SkinLog().names[0], FileName(164483));
    ASSERT_FALSE(SkinLog().stages.empty());
    EXPECT_EQ(SkinLog().stages.back(), (std::pair<uint32_t, uint32_t>{7, 402}));
    EXPECT_NE(FrGetChild(m, 1), 0u);  // the caption
    // A map whose row names no picture (the built-in rows are empty): a solid
    // texture, no file asked for.
    FrSendMsg(m, UI_MAPIMAGE_SET, 5, 0);
    EXPECT_EQ(SkinLog().names.size(), 1u);
    EXPECT_EQ(SkinLog().stages.size(), 2u);
    // Square: the smaller side of what is offered.
    EXPECT_EQ(Measure(m, 100, 60).width, 60.0f);
    EXPECT_EQ(Measure(m, 40, 60).height, 40.0f);
    // No map yet, no caption.
    FrameId bare = Make(UiCtlMapImage, UI_MAPIMAGE_STYLE_NO_CAPTION, 50, 50, UI_MAPIMAGE_NONE);
    EXPECT_EQ(FrGetChild(bare, 1), 0u);
    EXPECT_EQ(SkinLog().stages.size(), 2u);
}

TEST_F(UiCtlMapImageTest, LogInAgainPanelPlacesItsTextAndCentresItsButton) {
    FrameId r = Make(UiReauth, 0, 400, 200);
    Paint();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(FrGetChild(r, 1), &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 50);  // 0.125 w
    EXPECT_FLOAT_EQ(at.y, 90);  // 0.45 h
    EXPECT_FLOAT_EQ(size.width, 300);
    EXPECT_FLOAT_EQ(size.height, 100);
    FrGetGeometry(FrGetChild(r, 0), &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, (400 - size.width) / 2);
    EXPECT_FLOAT_EQ(at.y, 50);  // 0.25 h
}

}  // namespace
