// The stylist's option picker on the real Direct3D 9 device under Wine's
// virtual display: three portraits of 84 x 84 units, 4 from the strip's left
// edge and 88 apart, the middle one chosen. The test pictures of the two
// frame files are a red border (the plain frame) and a green one (the chosen
// frame), 16 of 128 texels wide, clear inside. With ten portraits and the
// ninth chosen, the strip scrolls it in and clips the ones moved out. The plain frame stands over
// each doll, 4 units inside its portrait, so its border covers the units 4
// to 4 + 76 x 16 / 128 = 13.5 from the portrait's edge; the chosen frame
// stands over the whole portrait, 4 units larger on every side than the
// plain one: its border covers the units 0 to 84 x 16 / 128 = 10.5.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <vector>

#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Win/GmStylistWindow.h"

namespace {

constexpr FileId kStyBlackFile = 77003;
constexpr FileId kStyFrameFile = 0x102378b, kStyChosenFile = 0x103f08a;
constexpr uint32_t kStyRed = 0xFF0000u, kStyGreen = 0x00FF00u;

using GmStylistWineTest = UiWineRootTestOf<800, 600>;

// A border of 16 texels in the colour, clear inside.
uint32_t pStyBorder(uint32_t colour, uint32_t x, uint32_t y) {
    const uint32_t d = std::min(std::min(x, y), std::min(127 - x, 127 - y));
    return d < 16 ? 0xFF000000u | colour : 0u;
}

TEST_F(GmStylistWineTest, PortraitsShowThePlainFrameAndTheChosenOneLarger) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kStyBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(kStyFrameFile,
                       Tga([](uint32_t x, uint32_t y) { return pStyBorder(kStyRed, x, y); }));
    files.emplace_back(kStyChosenFile,
                       Tga([](uint32_t x, uint32_t y) { return pStyBorder(kStyGreen, x, y); }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    const FrameId background = Background(kStyBlackFile);
    const FrameId picker = FrCreate(m_root, 0, 61, GmHairStyleOptions, 0, nullptr);
    FrSetPosition(picker, FrPoint{100, 300}, FrSize{372, 88});
    FrSetPosition(FrGetChild(picker, 0), FrPoint{0, 0}, FrSize{372, 88});
    FrSendMsg(picker, GM_HAIR_PICKER_HIGHEST, 2, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 1, 0);

    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 4; ++frame) DrawFrame(250);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    // Portrait i spans x from 100 + 4 + 88 i to that + 84, y from 302 to 386.
    const auto at = [&](uint32_t i, float dx, float dy) {
        return Pixel(100 + 4 + 88.0f * float(i) + dx, 302 + dy);
    };
    const auto looks = [](uint32_t rgb, uint32_t want) { return Near(rgb, want, 60); };
    for (uint32_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        // The red border 4 to 13.5 units in, on all four sides; nothing
        // green and nothing red in the outer 4 units.
        EXPECT_TRUE(looks(at(i, 8, 42), kStyRed)) << std::hex << at(i, 8, 42);
        EXPECT_TRUE(looks(at(i, 76, 42), kStyRed)) << std::hex << at(i, 76, 42);
        EXPECT_TRUE(looks(at(i, 42, 8), kStyRed)) << std::hex << at(i, 42, 8);
        EXPECT_TRUE(looks(at(i, 42, 76), kStyRed)) << std::hex << at(i, 42, 76);
        EXPECT_FALSE(looks(at(i, 1.5f, 42), kStyRed)) << std::hex << at(i, 1.5f, 42);
        EXPECT_FALSE(looks(at(i, 1.5f, 42), kStyGreen)) << std::hex << at(i, 1.5f, 42);
    }
    // The chosen portrait: green from its edge 10.5 units in, on all four
    // sides, and no red frame.
    EXPECT_TRUE(looks(at(1, 2, 42), kStyGreen)) << std::hex << at(1, 2, 42);
    EXPECT_TRUE(looks(at(1, 82, 42), kStyGreen)) << std::hex << at(1, 82, 42);
    EXPECT_TRUE(looks(at(1, 42, 2), kStyGreen)) << std::hex << at(1, 42, 2);
    EXPECT_TRUE(looks(at(1, 42, 82), kStyGreen)) << std::hex << at(1, 42, 82);
    EXPECT_TRUE(looks(at(1, 8, 42), kStyGreen)) << std::hex << at(1, 8, 42);
    EXPECT_FALSE(looks(at(1, 12.5f, 42), kStyRed)) << std::hex << at(1, 12.5f, 42);
    // Between the portraits (their 4-unit gap) stays black.
    EXPECT_TRUE(Near(at(1, -2, 42), 0, 40)) << std::hex << at(1, -2, 42);

    // Ten portraits with the ninth chosen: the strip scrolls it in at its
    // right edge (moved 796 - 372 = 424 to the left: its left edge at 284),
    // and the portraits moved out left of the strip are not drawn.
    FrSendMsg(picker, GM_HAIR_PICKER_HIGHEST, 9, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 8, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_REBUILD, 0, 0);
    for (int frame = 0; frame < 4; ++frame) DrawFrame(250);
    EXPECT_TRUE(looks(Pixel(100 + 284 + 2, 344), kStyGreen)) << std::hex << Pixel(386, 344);
    EXPECT_TRUE(looks(Pixel(100 + 284 - 88 + 8, 344), kStyRed)) << std::hex << Pixel(304, 344);
    uint32_t outside = 0;
    for (float y = 300; y < 390; y += 3)
        for (float x = 0; x < 98; x += 2)
            if (looks(Pixel(x, y), kStyRed) || looks(Pixel(x, y), kStyGreen)) ++outside;
    EXPECT_EQ(outside, 0u) << "portraits drawn left of the strip";

    FrDestroy(reader);
    FrDestroy(picker);
    FrDestroy(background);
}

}  // namespace
