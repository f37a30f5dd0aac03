// The map window on the real Direct3D 9 device under Wine's virtual display:
// one high-detail tile of world 0 with a block of explored cells over the
// middle level's picture, one marker, and the ground beyond the grid.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTip.h"
#include "Map/GmMapTestTable.h"
#include "Products/Zv/Av/AvTrail.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

class GmMapWindowWineTest : public UiWineRootTest {};

uint32_t pMapWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        UiWineRootTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

constexpr FileId kTileFile = 0x3700, kMiddleFile = 0x3701, kMaskFile = 52024, kArrowFile = 23867;
constexpr uint32_t kMapId = 5;
constexpr uint32_t kTileColour = 0xFF00A000u;    // every texel of the tile
constexpr uint32_t kMiddleColour = 0xFF2040C0u;  // every texel of the middle picture
// The markers' icons: one in the explored block, one that shows on unexplored cells.
constexpr FileId kIconFile = 0x3710, kAlwaysIconFile = 0x3712, kTrailDotFile = 66630;
constexpr uint32_t kIconColour = 0xFFE040E0u;

// A top-left 32-bit TGA of any size.
std::vector<uint8_t> pMapTga(uint32_t w, uint32_t h, uint32_t (*colour)(uint32_t, uint32_t)) {
    std::vector<uint8_t> f(18 + size_t(w) * h * 4, 0);
    f[2] = 2;
    f[12] = w & 0xFF, f[13] = uint8_t(w >> 8), f[14] = h & 0xFF, f[15] = uint8_t(h >> 8);
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &f[18 + (size_t(y) * w + x) * 4];
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF,
            p[3] = uint8_t(c >> 24);
        }
    return f;
}

// The mask is sampled at (m, m), m the explored share; its alpha lets the
// tile show: opaque where m is at least one half, clear below (one bit of
// alpha, so that no texture format of the mask changes it).
uint32_t pMaskTexel(uint32_t x, uint32_t y) { return (x + y >= 64 ? 0xFF000000u : 0u) | 0xFFFFFFu; }

// World 0: one 512-unit tile, content 0..1024 x 0..512; map 5's rectangle on
// it is (384, 128, 640, 384), so the window centres on (512, 256).
std::vector<uint8_t> pMapTable() {
    gm_map_test::MapTable t;
    uint32_t* row = t.Map(kMapId);
    row[18] = 384, row[19] = 128, row[20] = 640, row[21] = 384;
    const uint32_t content[4] = {0, 0, 1024, 512};
    t.World0(1, 1, content, {kTileFile}, kMiddleFile);
    return t.Bytes();
}

bool pNear(uint32_t got, uint32_t want, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(GmMapWindowWineTest, TheTileShowsWhereExploredAndTheMarkerOnIt) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(
        h, {{kTileFile, pMapTga(512, 512, [](uint32_t, uint32_t) { return kTileColour; })},
            {kMiddleFile, pMapTga(512, 512, [](uint32_t, uint32_t) { return kMiddleColour; })},
            {kMaskFile, pMapTga(64, 64, pMaskTexel)},
            {kArrowFile, pMapTga(64, 64, [](uint32_t, uint32_t) { return 0u; })},
            {kIconFile, pMapTga(32, 32, [](uint32_t, uint32_t) { return kIconColour; })},
            {kAlwaysIconFile, pMapTga(32, 32, [](uint32_t, uint32_t) { return 0xFF00FF00u; })},
            {kTrailDotFile, pMapTga(8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; })}}));
    const std::vector<uint8_t> table = pMapTable();
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    MsCliInstance inst{};
    inst.type = 1;
    inst.mapId = kMapId;
    MsCliSetInstance(&inst);
    // 16 x 16 cells; the block of cells x 13..15, y 7..9 is explored.
    std::vector<uint32_t> words(8, 0);
    for (uint32_t y = 7; y <= 9; ++y)
        for (uint32_t x = 13; x <= 15; ++x) words[(y * 16 + x) / 32] |= 1u << ((y * 16 + x) % 32);
    CharCliMapSetCells(16, 16, uint32_t(words.size()), words.data());
    // A marker at map point (464, 240) (cell (14, 7)): without a loaded map its world
    // point is ((x - 0) x 96, -(y - 0) x 96) below the map rectangle's corner at 0.
    CharCliMarker marker{1, (464.0f - 384) * 96, -(240.0f - 128) * 96, 0, 0};
    marker.iconFile = kIconFile;
    marker.label =
        u"\x108\x107"
        u"Camp\x1";  // the text store's literal
    CharCliMarkerSet(&marker);
    // Two markers in unexplored cells: (300, 240) in cell (9, 7) with flag bit 0,
    // which shows it there, and (300, 300) in cell (9, 9) without, which hides it.
    CharCliMarker always{2, (300.0f - 384) * 96, -(240.0f - 128) * 96, 0, 0};
    always.flags = 1;
    always.iconFile = kAlwaysIconFile;
    CharCliMarkerSet(&always);
    CharCliMarker unseen{3, (300.0f - 384) * 96, -(300.0f - 128) * 96, 0, 0};
    unseen.iconFile = kAlwaysIconFile;
    CharCliMarkerSet(&unseen);
    // The walked trail over the map's world rectangle (256 x 256 map units below the
    // corner at 0): a step at map point (480, 300), the corner of trail cell (8, 7).
    const MapRect trailRect{0, -256.0f * 96, 256.0f * 96, 0};
    AvTrailInit(&trailRect);
    const Vector2 step{(480.0f - 384) * 96, -(300.0f - 128) * 96};
    AvTrailMark(&step);

    const FrSize screen = FrRectGetScreen();
    const FrameId watcher = FrCreate(m_root, 0, 61, pMapWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    const FrameId map = FrCreate(m_root, 0, 62, GmMapWindow, 0, nullptr);
    ASSERT_NE(map, 0u);
    FrSetPosition(map, FrPoint{0, 0}, screen);
    // Tiles arrive in the background and finish one a frame.
    for (uint32_t i = 0; i < 60; ++i) {
        DrawFrame();
        Sleep(10);
    }
    ASSERT_GT(Frames(), 0u);
    // Zoom 1: one frame unit a map unit; the centre (512, 256) is the frame's middle.
    auto at = [&](float mx, float my) {
        return UiWineRootTest::Pixel(mx - 512 + screen.width / 2, screen.height / 2 - (my - 256));
    };
    const uint32_t explored = at(464, 272), beyond = at(530, 272),
                   hidden = at(512 - screen.width / 2 + 8, 272);
    const uint32_t mark = at(464, 240);
    // Cell (14, 8) has every neighbour explored: the mask's opaque corner, the tile's own colour.
    EXPECT_TRUE(pNear(explored, kTileColour)) << std::hex << explored;
    // The last cell before the tile's right edge, (15, 8), has no explored cells to its
    // right: its corners are 1 on the left and 0.5 on the right, so 4 units before the
    // edge the share is 1 - 0.5 x 28 / 32 = 0.5625 and the tile shows. Cell (12, 8) has
    // explored cells on its right only: corners 0 on the left, 0.5 on the right; at 28 of
    // its 32 units the share is 0.4375 and the ground stays clear.
    const uint32_t edge = at(508, 272), before = at(412, 272);
    EXPECT_TRUE(pNear(edge, kTileColour)) << std::hex << edge;
    EXPECT_TRUE(pNear(before, kMiddleColour)) << std::hex << before;
    // The world's edge fades over 85 units inside its content: 20 units below the top edge
    // the ramp (255 at the edge, 0 at 85 inside) is about 255 - 20 / 85 x 255 = 195, and
    // the middle level's blue (0xC0) keeps 1 - 195 / 255 of itself: about 45.
    const uint32_t faded = at(464, 20);
    EXPECT_NEAR(int(faded & 0xFF), 45, 30) << std::hex << faded;
    // Beyond the grid (512 units) neither level is drawn: the cleared back buffer.
    EXPECT_TRUE(pNear(beyond, 0)) << std::hex << beyond;
    // A cell with no explored neighbour takes the mask's clear corner: the middle level shows.
    EXPECT_TRUE(pNear(hidden, kMiddleColour)) << std::hex << hidden;
    // The marker's icon (red 224, green 64, blue 224) in an explored cell.
    EXPECT_TRUE(pNear(mark, kIconColour)) << std::hex << mark;
    const uint32_t shown = at(300, 240), hiddenMarker = at(300, 300);
    EXPECT_TRUE(pNear(shown, 0xFF00FF00u)) << std::hex << shown;
    EXPECT_TRUE(pNear(hiddenMarker, kMiddleColour)) << std::hex << hiddenMarker;
    // The trail's white dot, 8 units wide, over the explored tile; 6 units off, the tile.
    const uint32_t dot = at(480, 300), offDot = at(486, 300);
    EXPECT_TRUE(pNear(dot, 0xFFFFFFFFu)) << std::hex << dot;
    EXPECT_TRUE(pNear(offDot, kTileColour)) << std::hex << offDot;
    // The mouse over the labelled marker shows its label as the window's tip;
    // over the unlabelled one (300, 240), and away from both, none.
    auto moveTo = [&](float mx, float my) {
        FrameMouseMsg m{0, 0, (mx - 512) / (screen.width / 2), (256 - my) / (screen.height / 2), 1,
                        0, 0};
        FrMsgSendTop(map, FR_MSG_MOUSE_MOVE, reinterpret_cast<FrWord>(&m), 0);
        return FrHasTip(map);
    };
    EXPECT_FALSE(moveTo(400, 200));
    EXPECT_TRUE(moveTo(466, 241)) << "no tip over the labelled marker";
    EXPECT_FALSE(moveTo(300, 240)) << "a marker without a label has no tip";
    EXPECT_TRUE(moveTo(464, 240));
    EXPECT_FALSE(moveTo(400, 200)) << "the tip stays away from the marker";
    FrDestroy(map);
    FrDestroy(watcher);
    AvTrailShutdown();
    CharCliMapShutdown();
    MsCliShutdown();
    ConstTableReset();
}

}  // namespace
