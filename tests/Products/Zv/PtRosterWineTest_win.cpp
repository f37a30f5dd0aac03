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
#include "client/game/CharCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr FileId kPtBlackFile = 77011;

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
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float sx = kWidth / units.width, sy = kHeight / units.height;
    const FrameId background = Background(kPtBlackFile);
    const FrameId reader = ReadEveryFrame();

    // The party client's events reach the frames as the program wires them.
    // The rows show their names as plain text: this archive has no text
    // file for the program's status rows to format names with.
    const FrameProc status = PtGetAgentStatusProc();
    PtSetAgentStatusProc(nullptr);
    PyCliSetBroadcast(ZvGameBroadcast);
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
    PyCliSetBroadcast(nullptr);
    CharCliShutdown();
    PtSetAgentStatusProc(status);
}

}  // namespace
