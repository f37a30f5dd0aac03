// A world map location icon on the real Direct3D 9 device under Wine's
// virtual display: an outpost the player has not reached (the hover image
// over the faint pulse) beside one reached in both progress steps (the two
// progress pictures under the hover image).

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Map/GmMapTestTable.h"
#include "Products/Zv/Map/GmMapLocation.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

class GmMapLocationWineTest : public UiWineRootTest {};

// The icon lists' files: 7 the hover image (two 128 x 128 cells), 8 the
// pulse, 9 and 10 the progress steps (one cell each).
constexpr FileId kHoverFile = 175139, kPulseFile = 175141, kStep1File = 175143, kStep2File = 175145,
                 kBlackFile = 0x3702;
constexpr uint32_t kUnreached = 12, kReached = 13;

std::vector<uint8_t> pLocTga(uint32_t w, uint32_t h, uint32_t (*colour)(uint32_t, uint32_t)) {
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

TEST_F(GmMapLocationWineTest, ReachedAndUnreachedOutpostsShowTheirLayers) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(
        h, {{kHoverFile, pLocTga(256, 128, [](uint32_t, uint32_t) { return 0u; })},
            {kPulseFile, pLocTga(128, 128, [](uint32_t, uint32_t) { return 0xFFFF0000u; })},
            // Step 1 covers the left half only, so that step 2 shows on the right.
            {kStep1File,
             pLocTga(128, 128, [](uint32_t x, uint32_t) { return x < 64 ? 0xFF00FF00u : 0u; })},
            {kStep2File, pLocTga(128, 128, [](uint32_t, uint32_t) { return 0xFF0000FFu; })},
            {kBlackFile, pLocTga(8, 8, [](uint32_t, uint32_t) { return 0xFF000000u; })}}));
    gm_map_test::MapTable t;
    for (uint32_t m : {kUnreached, kReached}) t.Map(m)[3] = 5;  // outposts of world 0
    ASSERT_TRUE(t.Load());
    // Map 13 has its bits in progress sets 1 and 2; map 12 none.
    const uint32_t bits = 1u << kReached;
    CharCliMapSetBits(CHAR_BITS_PROGRESS1, 1, &bits);
    CharCliMapSetBits(CHAR_BITS_PROGRESS2, 1, &bits);

    const FrameId reader = ReadEveryFrame();
    const FrameId back = Background(kBlackFile);
    const FrameId a = FrCreate(m_root, 768, 70, GmMapLocationIconProc,
                               reinterpret_cast<FrWord>(&kUnreached), nullptr);
    const FrameId b = FrCreate(m_root, 768, 71, GmMapLocationIconProc,
                               reinterpret_cast<FrWord>(&kReached), nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    FrSetPosition(a, {100, 100}, {128, 128});
    FrSetPosition(b, {300, 100}, {128, 128});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // Unreached: the clear hover image over the red pulse picture; neither
    // progress picture (green, blue) is drawn.
    const uint32_t dim = Pixel(164, 164);
    EXPECT_GE(int(dim >> 16), 30) << std::hex << dim;
    EXPECT_LT(int((dim >> 8) & 0xFF), 24) << std::hex << dim;
    EXPECT_LT(int(dim & 0xFF), 24) << std::hex << dim;
    // Reached: step 1's green on the left half over step 2's blue, which shows on the right.
    const uint32_t left = Pixel(332, 164), right = Pixel(396, 164);
    EXPECT_GT(int((left >> 8) & 0xFF), 200) << std::hex << left;
    EXPECT_LT(int(left & 0xFF), 40) << std::hex << left;
    EXPECT_GT(int(right & 0xFF), 200) << std::hex << right;
    EXPECT_LT(int(right >> 16), 40) << std::hex << right;
    FrDestroy(a);
    FrDestroy(b);
    FrDestroy(back);
    FrDestroy(reader);
    CharCliMapShutdown();
    ConstTableReset();
}

}  // namespace
