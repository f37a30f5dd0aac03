// The world map on the real Direct3D 9 device under Wine's virtual display:
// a world wider than 2048 map units entered with no player position starts
// zoomed out, where the overview level lies over the middle level with the
// explored area as its alpha.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Map/GmMapTestTable.h"
#include "Products/Zv/Map/GmMapWorld.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

class GmMapWorldWineTest : public UiWineRootTest {};

constexpr FileId kMiddleFile = 0x3720, kOverviewFile = 0x3721;
constexpr uint32_t kMiddleColour = 0xFF2040C0u, kOverviewColour = 0xFF20C040u;

std::vector<uint8_t> pWorldTga(uint32_t w, uint32_t h, uint32_t colour) {
    std::vector<uint8_t> f(18 + size_t(w) * h * 4, 0);
    f[2] = 2;
    f[12] = w & 0xFF, f[13] = uint8_t(w >> 8), f[14] = h & 0xFF, f[15] = uint8_t(h >> 8);
    f[16] = 32;
    f[17] = 0x28;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        uint8_t* p = &f[18 + i * 4];
        p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF,
        p[3] = uint8_t(colour >> 24);
    }
    return f;
}

bool pNear(uint32_t got, uint32_t want, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// World 0: 8 x 8 tiles (4096 x 4096 map units, all of it content; the edge
// fade darkens the outer 85 units), one middle image, an overview grid of 2 x 2 cells of T = 8 x 64
// / 2 = 256 texels (2048 map units each); only the top-left overview cell has an image. Explored:
// cells 20..40 (map units 640..1312) in both directions, and cells 80..90 x
// 20..40 on the top-right overview cell.
TEST_F(GmMapWorldWineTest, ZoomedOutTheOverviewShowsOverTheExploredArea) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {{kMiddleFile, pWorldTga(512, 512, kMiddleColour)},
                                      {kOverviewFile, pWorldTga(256, 256, kOverviewColour)}}));
    gm_map_test::MapTable t;
    const uint32_t row[12] = {0, 8, 8, 1, 1, 512, 2, 2, 0, 0, 4096, 4096};
    t.World0Levels(row, {}, {kMiddleFile}, {kOverviewFile, 0, 0, 0});
    ASSERT_TRUE(t.Load());
    std::vector<uint32_t> words(128 * 128 / 32, 0);
    auto explore = [&](uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x) words[(y * 128 + x) / 32] |= 1u << (x % 32);
        CharCliMapSetCells(128, 128, uint32_t(words.size()), words.data());
    };
    explore(20, 40, 20, 40);
    explore(80, 90, 20, 40);

    // Observing, the player stands at (0, 0) whatever world map came before.
    MsCliSetObserving(1);

    const FrameId reader = ReadEveryFrame();
    const FrSize screen = FrRectGetScreen();
    // Without a create argument the world map shows the current map's world (0 here).
    const FrameId map = FrCreate(m_root, 0xA0, 132, GmMapWorld, 0, nullptr);
    ASSERT_NE(map, 0u);
    FrSetPosition(map, FrPoint{0, 0}, screen);
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // Zoomed out on a frame wider than tall, the content's height fits it:
    // fit = 4096 / height map units a unit around its middle (2048, 2048).
    const float fit = 4096 / screen.height;
    auto at = [&](float mx, float my) {
        return UiWineRootTest::Pixel((mx - 2048) / fit + screen.width / 2,
                                     screen.height - my / fit);
    };
    // Cell (30, 30) has every neighbour explored: the overview's own colour.
    const uint32_t explored = at(976, 976);
    EXPECT_TRUE(pNear(explored, kOverviewColour)) << std::hex << explored;
    // Cell (60, 30) has none: the overview is clear and the middle level shows.
    const uint32_t unexplored = at(1936, 976);
    EXPECT_TRUE(pNear(unexplored, kMiddleColour)) << std::hex << unexplored;
    // The right overview cell has no image: its explored block is black over the middle.
    const uint32_t bare = at(2720, 976);
    EXPECT_TRUE(pNear(bare, 0)) << std::hex << bare;

    // Cells explored later around the player (at (0, 0)) show once the explored event asks for the
    // square of 52 map units around it (overview texels 0..23, 16 of margin: cells 0..5); cell (4,
    // 4) at map (144, 144) has every neighbour explored.
    const uint32_t before = at(144, 144);
    EXPECT_TRUE(pNear(before, kMiddleColour)) << std::hex << before;
    explore(1, 7, 1, 7);
    FrBroadcast(0x1000008du, 0, 0);
    for (uint32_t i = 0; i < 2; ++i) DrawFrame();
    const uint32_t after = at(144, 144);
    EXPECT_TRUE(pNear(after, kOverviewColour)) << std::hex << after;
    FrDestroy(map);
    FrDestroy(reader);
    MsCliShutdown();
    CharCliMapShutdown();
    ConstTableReset();
}

// Zoomed in (a world of at most 2048 map units never zooms out, z = 1) the
// pattern and background B lie over the ground at full colour: each keeps
// of what lies below one minus its picture's colour (a black picture keeps
// it all), so a white middle level under a pattern of grey 128 reads
// 255 x 127 / 255 = 127, and under background B of grey 64 as well
// 127 x 191 / 255 = 95.
TEST_F(GmMapWorldWineTest, ZoomedInThePatternAndBackgroundDarkenTheGround) {
    struct Case {
        const char* what;
        bool background;
        int want;
    } cases[] = {{"the pattern", false, 127}, {"the pattern and background B", true, 95}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        UiStartHooks h{};
        h.firstFrameDrawn = [] {};
        std::vector<std::pair<FileId, std::vector<uint8_t>>> files = {
            {kMiddleFile, pWorldTga(512, 512, 0xFFFFFFFFu)},
            {FileId(72168), pWorldTga(64, 64, 0xFF808080u)}};
        if (k.background) files.push_back({FileId(72304), pWorldTga(64, 64, 0xFF404040u)});
        ASSERT_NO_FATAL_FAILURE(Start(h, files));
        gm_map_test::MapTable t;
        const uint32_t row[12] = {0, 2, 1, 1, 1, 512, 1, 1, 0, 0, 1024, 512};
        t.World0Levels(row, {}, {kMiddleFile}, {});
        ASSERT_TRUE(t.Load());
        const FrameId reader = ReadEveryFrame();
        const FrSize screen = FrRectGetScreen();
        const FrameId map = FrCreate(m_root, 0xA0, 132, GmMapWorld, 0, nullptr);
        ASSERT_NE(map, 0u);
        FrSetPosition(map, FrPoint{0, 0}, screen);
        for (uint32_t i = 0; i < 6; ++i) DrawFrame();
        ASSERT_GT(Frames(), 0u);
        // One map unit a frame unit around the world's middle (512, 256).
        const uint32_t got = UiWineRootTest::Pixel(screen.width / 2, screen.height / 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), k.want, 8) << std::hex << got;
        FrDestroy(map);
        FrDestroy(reader);
        ConstTableReset();
        TearDown();
    }
}

}  // namespace
