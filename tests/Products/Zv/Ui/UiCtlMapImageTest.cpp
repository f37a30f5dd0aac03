// The map picture: the default picture of map 0, an opaque magenta one for
// a map without a picture file, its stage, the square measure and the
// caption style; the log-in-again panel's layout and its button.

#include "Products/Zv/Ui/UiCtlMapImage.h"

#include <gtest/gtest.h>

#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"

namespace {

class UiCtlMapImageTest : public SkinTest {
protected:
    // The picture child's image (layer 5), painted.
    static std::vector<CtlItem> Picture(FrameId m) {
        Paint();
        return CtlLayerItems(FrGetChild(m, 0), 5);
    }
};

TEST_F(UiCtlMapImageTest, MapZeroShowsTheDefaultPictureAndOthersTheirOwnOrMagenta) {
    FrameId m = Make(UiCtlMapImage, 0, 100, 60, 0);
    ASSERT_EQ(SkinLog().names.size(), 1u);
    EXPECT_EQ(SkinLog().names[0], FileName(164483));
    std::vector<CtlItem> picture = Picture(m);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(ItemTexture(picture[0]), FileName(164483));
    EXPECT_EQ(ItemStage(picture[0]), (std::pair<uint32_t, uint32_t>{7, 402}));
    EXPECT_NE(FrGetChild(m, 1), 0u);  // the caption
    // A map whose row names no picture (the built-in rows are empty): a solid
    // magenta texture, no file asked for.
    const size_t asked = SkinLog().names.size();
    FrSendMsg(m, UI_MAPIMAGE_SET, 5, 0);
    EXPECT_EQ(SkinLog().names.size(), asked);
    picture = Picture(m);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].kind.substr(0, picture[0].kind.find('/')),
              "model:" + CtlSolidColour(255, 0, 255, 255));
    EXPECT_EQ(ItemStage(picture[0]), (std::pair<uint32_t, uint32_t>{7, 402}));
    // Square: the smaller side of what is offered.
    EXPECT_EQ(Measure(m, 100, 60).width, 60.0f);
    EXPECT_EQ(Measure(m, 40, 60).height, 40.0f);
    // No map yet, no caption.
    FrameId bare = Make(UiCtlMapImage, UI_MAPIMAGE_STYLE_NO_CAPTION, 50, 50, UI_MAPIMAGE_NONE);
    EXPECT_EQ(FrGetChild(bare, 1), 0u);
    EXPECT_TRUE(Picture(bare).empty());  // no picture either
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
