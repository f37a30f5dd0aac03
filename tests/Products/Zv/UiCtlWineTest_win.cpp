// The game's colour progress bar and a guild tabard on the root frame, drawn
// on the real Direct3D 9 device under Wine's virtual display with synthetic
// strip and emblem textures, read back and compared with this test's own
// arithmetic of the fill edge and of the tabard's flipped 1:2 picture.

#include "Products/Zv/UiHooksPart.h"
#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiCtlProgressTinted.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/ZvUi.h"

namespace {

// Colours that block compression keeps exact or nearly so.
constexpr uint32_t kFilled = 0xFF00FF00u, kEdge = 0xFFFFFFFFu, kEmpty = 0xFF808080u;
constexpr uint32_t kLower = 0xFFFF0000u, kUpper = 0xFF0000FFu;  // emblem's first and last rows

// A top-left 32-bit TGA whose pixel (x, y) (y downward) is colour(x, y).
template <class F>
std::vector<uint8_t> pTga(uint32_t w, uint32_t h, F colour) {
    std::vector<uint8_t> f(18 + w * h * 4, 0);
    f[2] = 2;
    f[12] = w & 0xFF;
    f[13] = w >> 8;
    f[14] = h & 0xFF;
    f[15] = h >> 8;
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &f[18 + (y * w + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = c >> 24;
        }
    return f;
}

// The emblem of the test: 64 x 128, red in its first 64 rows, blue in the
// last 64, opaque.
HHandle pEmblem(uint32_t, const uint32_t*, uint32_t) {
    // Painted pictures are lockable textures made in memory, as the composite module's are.
    static std::vector<uint32_t> pixels;
    pixels.assign(64 * 128, 0);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = y < 64 ? kLower : kUpper;
    const uint32_t size[2] = {64, 128};
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
    HHandle t = GrTextureCreate(levels, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_LOCKABLE);
    if (t) GrTextureUnpackAlpha(t, 1);
    return t;
}
uint32_t pNoPrecache(HHandle) { return 0; }

// The screen is read back at the end of every drawn frame: pictures made
// during a frame's paint reach the device in a later one.
using UiCtlWineTest = UiWineRootTest;

bool pNear(uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 10) return false;
    return true;
}

TEST_F(UiCtlWineTest, ProgressBarFillEdgeAndTabardPictureReadBackAsComputed) {
    // The four colour strips (256 x 16): filled left of column 180, the edge
    // 180-185, empty from 186.
    const auto strip = pTga(256, 16, [](uint32_t x, uint32_t) {
        return x < 180 ? kFilled : x < 186 ? kEdge : kEmpty;
    });
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    for (FileId id = UI_FILE_PROGRESS_COLOR_0; id < UI_FILE_PROGRESS_COLOR_0 + 4; ++id)
        files.emplace_back(id, strip);
    files.emplace_back(UI_FILE_PROGRESS_BORDER,
                       pTga(32, 32, [](uint32_t, uint32_t) { return 0u; }));
    static const UiTabardHooks kTabard = {pEmblem, pNoPrecache, nullptr};
    UiSetHooksPart(&UiHooks::tabard, &kTabard);
    UiStartHooks h{};
    // Frames are read back by the reader below, not only the first one.
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId root = m_root;
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    // Two bars 200 wide: with the maximum 194 (= 200 - the edge's 6 units) the
    // fill point P = x0 + value lies on a whole unit, so the edge is at
    // [P, P + 6), filled left of it and empty right of it.
    const float barX = 20, barY[2] = {40, 90}, barW = 200, barH = 24;
    const uint32_t values[2] = {60, 150};
    for (uint32_t i = 0; i < 2; ++i) {
        const FrameId bar = UiCtlProgressBarCreate(root, 0, 60 + i);
        ASSERT_NE(bar, 0u);
        FrSetPosition(bar, FrPoint{barX, barY[i]}, FrSize{barW, barH});
        FrSendMsg(bar, UI_PROGRESS_SET_COLOR, UI_PROGRESS_COLOR_0, 0);
        CtlProgressSetMaximum(bar, 194);
        CtlProgressSetValue(bar, values[i]);
    }
    // A 40 x 80 tabard: exactly 1:2, so the picture fills the frame.
    const uint32_t cape[7] = {1, 2, 3, 4, 5, 6, 7};
    UiTabardArg arg{0, cape};
    const float tx = 250, ty = 100, tw = 40, th = 80;
    const FrameId tabard =
        FrCreate(root, 0, 70, UiCtlTabard, reinterpret_cast<FrWord>(&arg), nullptr);
    FrSetPosition(tabard, FrPoint{tx, ty}, FrSize{tw, th});

    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 4; ++frame) DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    auto pixel = [](float x, float y) { return Pixel(x, y); };

    for (uint32_t i = 0; i < 2; ++i) {
        const float p = barX + static_cast<float>(values[i]), y = barY[i] + barH / 2;
        EXPECT_TRUE(pNear(pixel(barX + 3, y), kFilled))
            << i << std::hex << " " << pixel(barX + 3, y);
        EXPECT_TRUE(pNear(pixel(p - 4, y), kFilled)) << i << std::hex << " " << pixel(p - 4, y);
        EXPECT_TRUE(pNear(pixel(p + 3, y), kEdge)) << i << std::hex << " " << pixel(p + 3, y);
        EXPECT_TRUE(pNear(pixel(p + 10, y), kEmpty)) << i << std::hex << " " << pixel(p + 10, y);
        EXPECT_TRUE(pNear(pixel(barX + barW - 3, y), kEmpty))
            << i << std::hex << " " << pixel(barX + barW - 3, y);
        EXPECT_EQ(pixel(barX + barW + 12, y), 0u) << i;  // beyond the bar and its border
    }
    // The picture is flipped: the emblem's first rows (red) at the lower
    // edge, its last rows (blue) at the upper edge.
    EXPECT_TRUE(pNear(pixel(tx + tw / 2, ty + th / 4), kLower))
        << std::hex << pixel(tx + tw / 2, ty + th / 4);
    EXPECT_TRUE(pNear(pixel(tx + tw / 2, ty + 3 * th / 4), kUpper))
        << std::hex << pixel(tx + tw / 2, ty + 3 * th / 4);
    EXPECT_EQ(pixel(tx - 8, ty + th / 2), 0u);
    EXPECT_EQ(pixel(tx + tw + 8, ty + th / 2), 0u);

    FrDestroy(tabard);
    FrDestroy(reader);
    UiSetHooksPart(&UiHooks::tabard, nullptr);
}

}  // namespace

namespace {

// The program's status rows draw their bars with the tinted bar: a
// placeholder health bar (full, kind 5 with no team variant: colour 5) shows
// colour record 5's strip, file 205431, here solid magenta, across the bar.
TEST_F(UiCtlWineTest, StatusRowHealthBarIsTheTintedBar) {
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(205431, pTga(16, 16, [](uint32_t, uint32_t) { return kMagenta; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    ZvUiInstall();
    const FrameId reader = ReadEveryFrame();
    const FrameId row =
        FrCreate(m_root, GM_STATUS_HEALTH | GM_STATUS_NO_DOT | GM_STATUS_PLACEHOLDER, 80,
                 GmAgentStatus, 9, nullptr);
    const float x = 40, y = 60, w = 200, hgt = 22;
    FrSetPosition(row, FrPoint{x, y}, FrSize{w, hgt});
    const FrameId bar = FrGetChild(row, GM_STATUS_CHILD_HEALTH);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(FrHasHandler(bar, UiCtlProgressTinted));
    for (int frame = 0; frame < 4; ++frame) DrawFrame();
    const struct FrameRect r = FrRectGetFrame(bar);
    const float my = (r.bottom + r.top) / 2;
    for (float px : {r.left + 0.25f * (r.right - r.left), r.left + 0.75f * (r.right - r.left)})
        EXPECT_TRUE(pNear(Pixel(px, my), kMagenta)) << px << std::hex << " " << Pixel(px, my);
    FrDestroy(row);
    FrDestroy(reader);
}

}  // namespace
