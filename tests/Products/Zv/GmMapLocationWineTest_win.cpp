// A world map location icon on the real Direct3D 9 device under Wine's
// virtual display: an outpost the player has not reached (the hover image
// over the faint pulse) beside one reached in both progress steps (the two
// progress pictures under the hover image).

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "Engine/frame/FrMouse.h"
#include "Map/GmMapTestTable.h"
#include "Products/Zv/Map/GmMapLocation.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/GuCli.h"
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
    // The pulse shows at the frame's opacity, 0.2 rising towards 0.5: red
    // 255 x 0.2 = 51 added to the black ground, not the full 255.
    EXPECT_GE(int(dim >> 16), 45) << std::hex << dim;
    EXPECT_LE(int(dim >> 16), 135) << std::hex << dim;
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

// The emblem of the guild holding a frontier outpost (world 2, held by side
// 0), over a black ground: its picture (60, 0, 0) is made grey: brightness
// 0.7 adds (2 x 0.7 + 1 - 1) x 128 = 179.2 to every channel, (239.2, 179.2,
// 179.2), and saturation 0 keeps the grey axis, their mean 199.2. Its alpha
// 255 unpacked from the upper half is 2 x (255 - 128) = 254: 199 x 254 / 255
// = 198 on black. The outpost without a holding guild stays black.
TEST_F(GmMapLocationWineTest, TheHoldingGuildsEmblemShowsInGrey) {
    constexpr FileId kEmblemFile = 0x3703;
    constexpr uint32_t kHeld = 60, kFree = 61, kEmblem = 3;
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(
        Start(h, {{kEmblemFile, pLocTga(64, 64, [](uint32_t, uint32_t) { return 0xFF3C0000u; })},
                  {kBlackFile, pLocTga(8, 8, [](uint32_t, uint32_t) { return 0xFF000000u; })}}));
    gm_map_test::MapTable t;
    for (uint32_t m : {kHeld, kFree}) {
        uint32_t* r = t.Map(m);
        r[1] = 2, r[3] = 5, r[11] = 0;
    }
    std::vector<uint8_t> b = t.Bytes();
    std::vector<uint32_t> emblems(174, 0);
    emblems[kEmblem] = kEmblemFile;
    gm_map_test::MapTable::Chunk(&b, "CPEM", 1, emblems);
    ASSERT_EQ(ConstTableLoad(b.data(), uint32_t(b.size())), 1u);
    GuCliOutpost held{};
    held.words[29] = kHeld;
    held.words[27] = kEmblem;
    GuCliOutpostSet(&held);

    const FrameId reader = ReadEveryFrame();
    const FrameId back = Background(kBlackFile);
    const FrameId a =
        FrCreate(m_root, 768, 70, GmMapLocationIconProc, reinterpret_cast<FrWord>(&kHeld), nullptr);
    const FrameId c =
        FrCreate(m_root, 768, 71, GmMapLocationIconProc, reinterpret_cast<FrWord>(&kFree), nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(c, 0u);
    FrSetPosition(a, {100, 100}, {128, 128});
    FrSetPosition(c, {300, 100}, {128, 128});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // The emblem's 24 x 24 cell is centred on the icon's middle.
    auto grey = [](uint32_t got, int want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - want) > 8) return false;
        return true;
    };
    const uint32_t shown = Pixel(164, 164), none = Pixel(364, 164);
    EXPECT_TRUE(grey(shown, 198)) << std::hex << shown;
    EXPECT_TRUE(grey(none, 0)) << std::hex << none;
    FrDestroy(a);
    FrDestroy(c);
    FrDestroy(back);
    FrDestroy(reader);
    GuCliShutdown();
    ConstTableReset();
}

// Under the mouse the emblem is made lighter: brightness 0.9 in place of 0.7.
// A black picture keeps the arithmetic clear of clamping: 0.7 adds
// (2 x 0.7 + 1 - 1) x 128 = 179.2, 0.9 adds 230.4, and the unpacked alpha 254
// leaves 178.5 and 229.5 on black.
TEST_F(GmMapLocationWineTest, TheHoveredEmblemIsLighter) {
    constexpr FileId kEmblemFile = 0x3704;
    constexpr uint32_t kHeld = 62, kEmblem = 4;
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(
        Start(h, {{kEmblemFile, pLocTga(64, 64, [](uint32_t, uint32_t) { return 0xFF000000u; })},
                  {kBlackFile, pLocTga(8, 8, [](uint32_t, uint32_t) { return 0xFF000000u; })}}));
    gm_map_test::MapTable t;
    uint32_t* r = t.Map(kHeld);
    r[1] = 2, r[3] = 5, r[11] = 0;
    std::vector<uint8_t> b = t.Bytes();
    std::vector<uint32_t> emblems(174, 0);
    emblems[kEmblem] = kEmblemFile;
    gm_map_test::MapTable::Chunk(&b, "CPEM", 1, emblems);
    ASSERT_EQ(ConstTableLoad(b.data(), uint32_t(b.size())), 1u);
    GuCliOutpost held{};
    held.words[29] = kHeld;
    held.words[27] = kEmblem;
    GuCliOutpostSet(&held);

    const FrameId reader = ReadEveryFrame();
    const FrameId back = Background(kBlackFile);
    const FrameId icon =
        FrCreate(m_root, 768, 70, GmMapLocationIconProc, reinterpret_cast<FrWord>(&kHeld), nullptr);
    ASSERT_NE(icon, 0u);
    FrSetPosition(icon, {100, 100}, {128, 128});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    auto grey = [](uint32_t got, int want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - want) > 8) return false;
        return true;
    };
    const uint32_t idle = Pixel(164, 164);
    EXPECT_TRUE(grey(idle, 178)) << std::hex << idle;
    // The mouse over the icon's middle, then away again.
    const FrSize screen = FrRectGetScreen();
    const FrPoint centre = FrMapPoint(icon, {64, 64}, 0);
    const FrMouseEvent over{0, 0, centre.x / screen.width, centre.y / screen.height, 0, 0};
    FrMouseOnMove(&over);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    const uint32_t hovered = Pixel(164, 164);
    EXPECT_TRUE(grey(hovered, 229)) << std::hex << hovered;
    const FrMouseEvent away{0, 0, 0.95f, 0.95f, 0, 0};
    FrMouseOnMove(&away);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    const uint32_t left = Pixel(164, 164);
    EXPECT_TRUE(grey(left, 178)) << std::hex << left;
    FrDestroy(icon);
    FrDestroy(back);
    FrDestroy(reader);
    GuCliShutdown();
    ConstTableReset();
}

}  // namespace
