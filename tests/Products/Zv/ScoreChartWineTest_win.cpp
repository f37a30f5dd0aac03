// The score chart's history graph on the real Direct3D 9 device under Wine's
// virtual display: a team's curve of samples above the graph's range lies
// along the top of the plot, over the dark panel.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "ConstTableFixture.h"
#include "Products/Zv/Pt/ScoreChart.h"
#include "client/game/ChCli.h"
#include "client/game/ConstTable.h"

namespace {

class ScoreChartWineTest : public UiWineRootTest {};

uint32_t pScoreWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        UiWineRootTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

constexpr uint32_t kScoreTeam = 2, kScoreTeamColour = 0xFF00E000u;  // green

bool pScoreNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(ScoreChartWineTest, ValuesAboveTheRangeDrawAlongTheTop) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {}));
    // Team colours 1-7 of the game rules: team 2 green.
    TableChunk colours = ZeroTable("TCOL", 7, 8);
    for (uint32_t team = 1; team < 8; ++team) colours.words[team * 7] = 0xFF400000u;
    colours.words[kScoreTeam * 7] = kScoreTeamColour;
    const std::vector<uint8_t> table = MakeTableFile({colours});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    // 200 samples far above 255: clamped, they plot on the top edge of the plot.
    for (uint32_t i = 0; i < 200; ++i) ChCliScoreAddSample(kScoreTeam, 0, 0, 4000);

    const FrSize screen = FrRectGetScreen();
    const FrameId watcher = FrCreate(m_root, 0, 61, pScoreWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    const uint32_t mode = 2;
    const FrameId graph =
        FrCreate(m_root, 0, 62, ScoreHistoryGraph, reinterpret_cast<FrWord>(&mode), nullptr);
    ASSERT_NE(graph, 0u);
    FrSetPosition(graph, FrPoint{0, 0}, screen);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // The ribbon is 3 units wide around the top edge: 1 unit below the top it
    // shows the team colour at alpha 0xC0 over the panel (0xE0 x 0.75 = 0xA8 green).
    const uint32_t top = Pixel(screen.width / 2, screen.height - 1);
    EXPECT_TRUE(pScoreNear(top, 0x00A800u, 40)) << std::hex << top;
    // Half way up there is only the dark panel.
    const uint32_t middle = Pixel(screen.width / 2, screen.height / 2);
    EXPECT_TRUE(pScoreNear(middle, 0, 40)) << std::hex << middle;
    // Beyond the last sample (200 samples 32/15 apart end at 426 units) the
    // top edge is panel again when the plot is wider than that.
    if (screen.width > 440) {
        const uint32_t past = Pixel(screen.width - 4, screen.height - 1);
        EXPECT_TRUE(pScoreNear(past, 0, 40)) << std::hex << past;
    }
    FrDestroy(graph);
    FrDestroy(watcher);
    ChCliShutdown();
    ConstTableReset();
}

}  // namespace
