// The battle guide on the real Direct3D 9 device under Wine's virtual
// display: each entry draws its icon cell from the shared icon file, and
// the entries stand in their sort order (type 0 above type 3).

#include "UiWineRootFixture_win.h"

#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtBattleGuide.h"
#include "Products/Zv/ZvGame.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr FileId kBgBlackFile = 77011, kBgIconFile = 283989;

class PtBattleGuideWineTest : public UiWineRootTestOf<800, 600> {
protected:
    // The first pixel row (from the top) in the rectangle where `match` holds.
    template <typename F>
    static uint32_t FirstRow(uint32_t x0, uint32_t x1, uint32_t r0, uint32_t r1, F match) {
        for (uint32_t row = r0; row < r1 && row < kHeight; ++row)
            for (uint32_t x = x0; x < x1 && x < kWidth; ++x)
                if (match(PixelAt(x, row))) return row;
        return 0;
    }
};

TEST_F(PtBattleGuideWineTest, EntriesDrawTheirIconCellsInSortOrder) {
    // Icon cells of 64 x 64: 0 red (upper left), 1 green (upper right),
    // 2 blue, 3 white.
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kBgBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(kBgIconFile, Tga([](uint32_t x, uint32_t y) {
                           if (y < 64) return x < 64 ? 0xFFFF0000u : 0xFF00FF00u;
                           return x < 64 ? 0xFF0000FFu : 0xFFFFFFFFu;
                       }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float sx = kWidth / units.width, sy = kHeight / units.height;
    const FrameId background = Background(kBgBlackFile);
    const FrameId reader = ReadEveryFrame();

    const bool ownContext = !GmContextExists();
    if (ownContext) GmContextCreate();
    MsCliInstance outpost{};
    outpost.mapType = 4;
    MsCliSetInstance(&outpost);
    GameSetBroadcast(ZvGameBroadcast);
    // Type 3 (sort code 4, icon 0) and type 0 (sort code 2, icon 1).
    PyCliBattleRecord r{};
    r.id = 5;
    r.type = 3;
    PyCliRecordSet(&r);
    r.id = 6;
    r.type = 0;
    PyCliRecordSet(&r);

    const float gx = 40, gy = 100, gw = 400, gh = 400;
    const FrameId guide = FrCreate(m_root, 0, 62, PtBattleGuide, 0, u"Guide");
    FrSetPosition(guide, FrPoint{gx, gy}, FrSize{gw, gh});
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    const uint32_t x0 = uint32_t(gx * sx), x1 = uint32_t((gx + gw) * sx);
    const uint32_t r0 = kHeight - uint32_t((gy + gh) * sy), r1 = kHeight - uint32_t(gy * sy);
    auto channel = [](uint32_t c, int shift) { return (c >> shift) & 0xFF; };
    const uint32_t green = FirstRow(x0, x1, r0, r1, [&](uint32_t c) {
        return channel(c, 8) > 200 && channel(c, 16) < 60 && channel(c, 0) < 60;
    });
    const uint32_t red = FirstRow(x0, x1, r0, r1, [&](uint32_t c) {
        return channel(c, 16) > 200 && channel(c, 8) < 60 && channel(c, 0) < 60;
    });
    const uint32_t blue = FirstRow(x0, x1, r0, r1, [&](uint32_t c) {
        return channel(c, 0) > 200 && channel(c, 16) < 60 && channel(c, 8) < 60;
    });
    ASSERT_GT(green, 0u) << "the type-0 entry's icon (cell 1) is not drawn";
    ASSERT_GT(red, 0u) << "the type-3 entry's icon (cell 0) is not drawn";
    // 64-unit icons: the second entry starts at least one icon lower.
    EXPECT_GE(red, green + uint32_t(60 * sy));
    EXPECT_EQ(blue, 0u) << "no entry uses cell 2";

    FrDestroy(guide);
    FrDestroy(background);
    FrDestroy(reader);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    if (ownContext) GmContextDestroy();
}

}  // namespace
