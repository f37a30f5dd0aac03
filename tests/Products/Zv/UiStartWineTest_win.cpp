// The UI started as the program starts it, on the real Direct3D 9 device
// under Wine's virtual display: the video card the device reports is preset
// as known (so its question cannot stop the test), the root frame is created
// with a window dialog skinned from a synthetic border file, and one frame is
// drawn; its pixels are read back before the frame is shown and compared with
// the colours the synthetic texture puts at each place of the nine-part border.

#include "UiWineRootFixture_win.h"

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiApi.h"

namespace {

// The border texture: its middle third (texels 43 to 84 on both axes) one
// colour, the rest another.
constexpr uint32_t kEdge = 0xFF306090u, kMiddle = 0xFFC08020u;

uint32_t pBorder(uint32_t x, uint32_t y) {
    const bool middle = x >= 43 && x < 85 && y >= 43 && y < 85;
    return middle ? kMiddle : kEdge;
}

uint32_t pNoSkinProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

class UiStartWineTest : public UiWineRootTest {};

bool g_asked = false;

TEST_F(UiStartWineTest, RootFrameDrawnOnTheRealDevice) {
    UiStartHooks h{};
    g_asked = false;
    h.alertAsk = [](const char*, const char*, uint32_t) {
        g_asked = true;
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(Start(h, {{UI_FILE_DLG_BORDER, Tga(pBorder)}}));
    EXPECT_FALSE(g_asked);
    EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_WINDOWED));
    EXPECT_EQ(GrDevGetSetting(0, GR_SET_WIDTH), kWidth);
    // A plain window dialog (no title band): 200 x 100 at (60, 60) of the root.
    const FrameId dlg = FrCreate(m_root, 0, 77, pNoSkinProc, 0, nullptr);
    ASSERT_NE(dlg, 0u);
    FrPushHandler(dlg, UiCtlDlg, 0);
    FrSetPosition(dlg, FrPoint{60, 60}, FrSize{200, 100});

    Frames() = 0;
    DrawFrame();
    EXPECT_EQ(Frames(), 1u);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    // The border's outer rectangle is the frame's grown by 3 units at the sides,
    // 5 below and 12 above: x 57 to 263, y 55 to 172 (y up from the screen's
    // bottom). Its corners and sides are 128 / 3 units wide, drawn unit for
    // texel, and the texture's middle third is stretched over x 99.7 to 220.3,
    // y 97.7 to 129.3. The screen's frame units map onto the back buffer's pixels.
    ASSERT_GT(FrRectGetScreen().width, 0.0f);
    struct Probe {
        float x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        {30, 110, 0},         // outside, to the left
        {150, 30, 0},         // outside, below
        {150, 190, 0},        // outside, above
        {68, 66, kEdge},      // lower left corner
        {68, 160, kEdge},     // upper left corner
        {150, 65, kEdge},     // lower side
        {68, 113, kEdge},     // left side
        {150, 113, kMiddle},  // middle
        {215, 113, kMiddle},  // middle, right part
        {258, 113, kEdge},    // right side
        {258, 160, kEdge},    // upper right corner
        {258, 66, kEdge},     // lower right corner
        {275, 113, 0},        // outside, to the right
        // Middle, close to the lower left corner: texel (46, 54) of the nine
        // parts; a plain stretch of the whole texture would show texel (33, 56).
        {110, 106, kMiddle},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y), p.want & 0xFFFFFFu) << "unit point " << p.x << "," << p.y;
}

}  // namespace
