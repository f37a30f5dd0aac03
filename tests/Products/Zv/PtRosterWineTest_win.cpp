// The party roster on the real Direct3D 9 device under Wine's virtual
// display: each member's row draws its name, so a second member lights
// pixels below the first row, and a removed member's row leaves nothing.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <vector>

#include "Engine/frame/FrContent.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr FileId kPtBlackFile = 77011, kPtCommanderFile = 229442;

class PtRosterWineTest : public UiWineRootTestOf<800, 600> {
protected:
    // The lowest pixel row (counted from the top) inside the rectangle with a
    // lit pixel, 0 when none is lit.
    static uint32_t LowestLitRow(uint32_t x0, uint32_t x1, uint32_t r0, uint32_t r1) {
        uint32_t lowest = 0;
        for (uint32_t row = r0; row < r1 && row < kHeight; ++row)
            for (uint32_t x = x0; x < x1 && x < kWidth; ++x) {
                const uint32_t c = PixelAt(x, row);
                const uint32_t top =
                    std::max((c >> 16) & 0xFF, std::max((c >> 8) & 0xFF, c & 0xFF));
                if (top >= 96) {
                    lowest = row;
                    break;
                }
            }
        return lowest;
    }
};

TEST_F(PtRosterWineTest, EachMemberRowDrawsItsNameBelowTheOneBefore) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kPtBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    // The status rows' labels name a player as text 8 with the name.
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float sx = kWidth / units.width, sy = kHeight / units.height;
    const FrameId background = Background(kPtBlackFile);
    const FrameId reader = ReadEveryFrame();

    // The party client's events reach the frames as the program wires them.
    GameSetBroadcast(ZvGameBroadcast);
    PyCliSetOwnParty(70);
    CharCliPlayerSet(71, 0, u"WWWWWWWW");
    CharCliPlayerSet(72, 0, u"MMMMMMMM");
    PyCliPartyAddPlayer(70, 71, 1);
    const float lx = 40, ly = 200, lw = 300, lh = 200;
    const FrameId roster = FrCreate(m_root, 0, 62, PtRosterProc, 0, u"Roster");
    FrSetPosition(roster, FrPoint{lx, ly}, FrSize{lw, lh});
    const uint32_t x0 = uint32_t(lx * sx), x1 = uint32_t((lx + lw) * sx);
    const uint32_t r0 = kHeight - uint32_t((ly + lh) * sy), r1 = kHeight - uint32_t(ly * sy);

    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    const uint32_t one = LowestLitRow(x0, x1, r0, r1);
    ASSERT_GT(one, r0) << "the first member's name is not drawn";

    PyCliPartyAddPlayer(70, 72, 1);
    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    const uint32_t two = LowestLitRow(x0, x1, r0, r1);
    EXPECT_GT(two, one + 4) << "the second member's row draws below the first";

    PyCliPartyRemovePlayer(70, 72);
    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    EXPECT_EQ(LowestLitRow(x0, x1, r0, r1), one) << "the removed row left pixels";

    FrDestroy(roster);
    FrDestroy(background);
    FrDestroy(reader);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    CharCliShutdown();
}

// The controlled player's hero row carries the commander button, which
// draws cell 0 of its two-cell list while the hero's commander window is
// closed and cell 1 once it opens. The list names a 64 x 32 texture of
// 20 x 20 cells; the 128 x 128 file stands for it scaled by 2 x 4, so cell 0
// covers texels x 0-39 (red here) and cell 1 x 40-79 (green).
TEST_F(PtRosterWineTest, AHeroRowsCommanderButtonDrawsItsWindowsState) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kPtBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(kPtCommanderFile, Tga([](uint32_t x, uint32_t) {
                           return x < 40 ? 0xFFFF0000u : x < 80 ? 0xFF00FF00u : 0xFF0000FFu;
                       }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float sx = kWidth / units.width, sy = kHeight / units.height;
    const FrameId background = Background(kPtBlackFile);
    const FrameId reader = ReadEveryFrame();

    GameSetBroadcast(ZvGameBroadcast);
    MsCliInstance outpost{};
    outpost.playerId = 71;
    MsCliSetInstance(&outpost);
    PyCliSetOwnParty(70);
    CharCliPlayerSet(71, 0, u"WWWW");
    PyCliPartyAddPlayer(70, 71, 1);
    const PartyClient::Hero hero{0x501, 71, 3, {}};
    PyCliPartyAddHero(70, &hero);
    const float lx = 40, ly = 200, lw = 300, lh = 200;
    const FrameId roster = FrCreate(m_root, 0, 62, PtRosterProc, 0, u"Roster");
    FrSetPosition(roster, FrPoint{lx, ly}, FrSize{lw, lh});
    const uint32_t x0 = uint32_t(lx * sx), x1 = uint32_t((lx + lw) * sx);
    const uint32_t r0 = kHeight - uint32_t((ly + lh) * sy), r1 = kHeight - uint32_t(ly * sy);
    auto count = [&](uint32_t want) {
        uint32_t n = 0;
        for (uint32_t row = r0; row < r1; ++row)
            for (uint32_t x = x0; x < x1; ++x) {
                const uint32_t c = PixelAt(x, row);
                const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                if (want == 0 ? r > 200 && g < 60 && b < 60 : g > 200 && r < 60 && b < 60) ++n;
            }
        return n;
    };

    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    EXPECT_GT(count(0), 20u) << "the closed window's cell 0 is not drawn";
    EXPECT_EQ(count(1), 0u);

    FrBroadcast(0x10000181, 0x501, 0);  // the hero's commander window opened
    for (int frame = 0; frame < 6; ++frame) DrawFrame(16);
    EXPECT_GT(count(1), 20u) << "the open window's cell 1 is not drawn";
    EXPECT_EQ(count(0), 0u);

    FrDestroy(roster);
    FrDestroy(background);
    FrDestroy(reader);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    CharCliShutdown();
}

}  // namespace
