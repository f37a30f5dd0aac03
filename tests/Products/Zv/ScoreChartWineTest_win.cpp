// The score chart's history graph on the real Direct3D 9 device under Wine's
// virtual display: a team's curve of samples above the graph's range lies
// along the top of the plot, over the dark panel. A score box shows its icon
// kind's cell of the icon sheet.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Products/Zv/Pt/ObParty.h"
#include "Products/Zv/Pt/ScoreBox.h"
#include "Products/Zv/Pt/ScoreChart.h"
#include "client/game/ChCli.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

uint32_t pScoreWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        UiWineRootTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class ScoreChartWineTest : public UiWineRootTest {
protected:
    void TearDown() override {
        if (m_watcher) FrDestroy(m_watcher);
        m_watcher = 0;
        UiWineRootTest::TearDown();
    }
    // The UI started over these archive files, with a watcher that reads
    // every frame back at its end (the first frame is not read on its own).
    void StartWatched(const std::vector<std::pair<FileId, std::vector<uint8_t>>>& files) {
        UiStartHooks h{};
        h.firstFrameDrawn = [] {};
        ASSERT_NO_FATAL_FAILURE(Start(h, files));
        m_watcher = FrCreate(m_root, 0, 61, pScoreWatcher, 0, nullptr);
        FrSubscribe(m_watcher, FR_MSG_FRAME_END);
    }
    // The history graph in mode 2 over the whole screen.
    FrameId ShowGraph() {
        const uint32_t mode = 2;
        const FrameId graph =
            FrCreate(m_root, 0, 62, ScoreHistoryGraph, reinterpret_cast<FrWord>(&mode), nullptr);
        if (graph) FrSetPosition(graph, FrPoint{0, 0}, FrRectGetScreen());
        return graph;
    }
    // Four frames drawn, at least one read back.
    void DrawFour() {
        for (uint32_t i = 0; i < 4; ++i) DrawFrame();
        ASSERT_GT(Frames(), 0u);
    }
    FrameId m_watcher = 0;
};

constexpr uint32_t kScoreTeam = 2, kScoreTeamColour = 0xFF00E000u;  // green

bool pScoreNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(ScoreChartWineTest, ValuesAboveTheRangeDrawAlongTheTop) {
    ASSERT_NO_FATAL_FAILURE(StartWatched({}));
    // Team colours 1-7 of the game rules: team 2 green.
    TableChunk colours = ZeroTable("TCOL", 7, 8);
    for (uint32_t team = 1; team < 8; ++team) colours.words[team * 7] = 0xFF400000u;
    colours.words[kScoreTeam * 7] = kScoreTeamColour;
    const std::vector<uint8_t> table = MakeTableFile({colours});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    // 200 samples far above 255: clamped, they plot on the top edge of the plot.
    for (uint32_t i = 0; i < 200; ++i) ChCliScoreAddSample(kScoreTeam, 0, 0, 4000);

    const FrSize screen = FrRectGetScreen();
    const FrameId graph = ShowGraph();
    ASSERT_NE(graph, 0u);
    ASSERT_NO_FATAL_FAILURE(DrawFour());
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
    ChCliShutdown();
    ConstTableReset();
}

// A label font range for codes 40-62 whose every glyph is a solid block 5
// wide and 7 tall at the top of its 7 x 7 cell. One glyph, nibbles low first:
// top 0, width - 1 = 4, height - 1 = 6, mode 1 (grey), then token 15 (full
// coverage) with a run of 35: 15 (1 + 15), 15 (+15), 4 (+4). Bytes 40 16 FF 4F.
std::vector<uint8_t> pScoreLabelFont() {
    std::vector<uint8_t> f;
    for (uint32_t code = 40; code <= 62; ++code) f.insert(f.end(), {0x40, 0x16, 0xFF, 0x4F});
    return f;
}

// Whether a pixel is the grey of a level, within a tolerance.
bool pScoreGrey(uint32_t px, int level, int tolerance) {
    return pScoreNear(px, uint32_t(level) * 0x010101u, tolerance);
}

TEST_F(ScoreChartWineTest, TheGridAndTimeLabelsShowOverThePanel) {
    ASSERT_NO_FATAL_FAILURE(StartWatched({{111770, pScoreLabelFont()}}));
    const FrSize screen = FrRectGetScreen();
    const FrameId graph = ShowGraph();
    ASSERT_NE(graph, 0u);
    ASSERT_NO_FATAL_FAILURE(DrawFour());
    // The grid's lines are drawn one pixel wide; look at the pixel rows
    // around a line's height (frame units, y up).
    const auto band = [&](float y, uint32_t* grey, uint32_t* dark) {
        *grey = *dark = 0;
        for (float at = y - 1; at <= y + 1; at += 0.25f)
            for (float x = 0.5f; x < screen.width; x += 1) {
                const uint32_t px = Pixel(x, at);
                if (pScoreGrey(px, 0x80, 12)) ++*grey;
                if (pScoreGrey(px, 0, 0x18)) ++*dark;
            }
    };
    // Dashed lines (half of every 8 units grey 0x80 at full alpha, over the
    // black panel) at a quarter and half of the value range above the labels.
    uint32_t grey = 0, dark = 0;
    for (float f : {0.25f, 0.5f}) {
        band(12 + (screen.height - 12) * f, &grey, &dark);
        EXPECT_GT(grey, 0u) << f;
        EXPECT_GT(dark, 0u) << f << ": dashes, not a solid line";
    }
    // Between the lines only the panel.
    band(12 + (screen.height - 12) * 0.375f, &grey, &dark);
    EXPECT_EQ(grey, 0u);
    // The time labels: the label of 30 s starts at x 32 with solid glyphs 7
    // tall; its second glyph covers x 38-42 from y 0 to 7. Above the label
    // band and clear of the tick strip the panel is dark.
    const uint32_t label = Pixel(40, 3);
    EXPECT_GT((label >> 16) & 0xFF, 0xC0u) << std::hex << label;
    EXPECT_GT(label & 0xFF, 0x80u) << std::hex << label;
    EXPECT_TRUE(pScoreGrey(Pixel(40, 40), 0, 0x18)) << std::hex << Pixel(40, 40);
    FrDestroy(graph);
}

// The icon sheet: 512 x 128, nine 52 x 52 cells a row from the top left;
// cell 10 (second row, second column: x 52-103, y 52-103) green, the rest red.
std::vector<uint8_t> pScoreIconSheet() {
    constexpr uint32_t w = 512, h = 128;
    std::vector<uint8_t> f(18 + size_t(w) * h * 4, 0);
    f[2] = 2;
    f[12] = w & 0xFF, f[13] = uint8_t(w >> 8), f[14] = h & 0xFF, f[15] = uint8_t(h >> 8);
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool cell10 = x >= 52 && x < 104 && y >= 52 && y < 104;
            uint8_t* p = &f[18 + (size_t(y) * w + x) * 4];
            p[1] = cell10 ? 0xE0 : 0, p[2] = cell10 ? 0 : 0xE0, p[3] = 0xFF;  // B G R A
        }
    return f;
}

TEST_F(ScoreChartWineTest, AScoreBoxShowsItsIconsCell) {
    ASSERT_NO_FATAL_FAILURE(StartWatched({{332780, pScoreIconSheet()}}));
    // Icon kind 10 without texts and without a team colour (no tint).
    ScoreBoxRecord r{};
    r.iconKind = 10;
    const ScoreBoxEvent e{0, &r};
    const FrameId box =
        FrCreate(m_root, 0x100, 63, ScoreBox, reinterpret_cast<FrWord>(&e), nullptr);
    ASSERT_NE(box, 0u);
    // The box at (100, 100), 150 x 100: the icon alone is centred at its top,
    // x 149-201 and y 148-200 (y up), so its middle is (175, 174).
    FrSetPosition(box, FrPoint{100, 100}, FrSize{150, 100});
    ASSERT_NO_FATAL_FAILURE(DrawFour());
    const uint32_t icon = Pixel(175, 174);
    EXPECT_TRUE(pScoreNear(icon, 0x00E000u, 40)) << std::hex << icon;
    // Kind 18 names no cell: the icon goes.
    r.iconKind = 18;
    FrSendMsg(box, SCORE_BOX_MSG_UPDATE, reinterpret_cast<FrWord>(&e), 0);
    EXPECT_EQ(FrGetChild(box, SCORE_BOX_ICON), 0u);
    FrDestroy(box);
}

// The observe buttons' frame sheet: 128 x 64, four 32 x 32 cells a row from
// the top left. Team frames (cells 0-3) are a 4-texel border, clear inside:
// 0 blue, 1 green, 2 yellow, 3 white; the pop-out faces 4 red, 5 magenta.
std::vector<uint8_t> pObserveSheet() {
    constexpr uint32_t w = 128, h = 64;
    std::vector<uint8_t> f(18 + size_t(w) * h * 4, 0);
    f[2] = 2;
    f[12] = w, f[14] = h, f[16] = 32, f[17] = 0x28;
    const uint32_t colours[6] = {0xFF0000E0u, 0xFF00E000u, 0xFFE0E000u,
                                 0xFFE0E0E0u, 0xFFE00000u, 0xFFE000E0u};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t cell = (y / 32) * 4 + x / 32, cx = x % 32, cy = y % 32;
            const bool border = cx < 4 || cx >= 28 || cy < 4 || cy >= 28;
            if (cell < 4 && !border) continue;
            const uint32_t c = colours[cell];
            uint8_t* p = &f[18 + (size_t(y) * w + x) * 4];
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0xFF;
        }
    return f;
}

TEST_F(ScoreChartWineTest, ObserveButtonsDrawTheirFrameCellsAndTeamFace) {
    ASSERT_NO_FATAL_FAILURE(StartWatched({{158269, pObserveSheet()}}));
    // A pop-out button shows its face (cell 4, red) over the whole button.
    const FrameId pop = FrCreate(m_root, 0x400000, 64, PtObserveButton, 0, nullptr);
    FrSetPosition(pop, FrPoint{100, 100}, FrSize{64, 64});
    // Colour 7's tint leaves the red base as it is once the button's -0.3 is
    // added to its brightness: {0.3, 1, 0, 1, 1} becomes the identity
    // {0, 1, 0, 1, 1} (brightness, contrast, hue, saturation, value).
    TableChunk colours = ZeroTable("TCOL", 7, 8);
    const float neutral[5] = {0.3f, 1, 0, 1, 1};
    std::memcpy(&colours.words[7 * 7 + 2], neutral, sizeof neutral);
    const std::vector<uint8_t> table = MakeTableFile({colours});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    // A team button of a team the match does not know (colour 0: colour 7's
    // tint): the frame cell 0 (blue border) round the team's red face.
    const FrameId team = FrCreate(m_root, 0x214000, 65, PtObserveButton, 0, nullptr);
    FrSendMsg(team, PT_OBSERVE_SET_TEAM, 3, 0);
    FrSetPosition(team, FrPoint{300, 100}, FrSize{64, 64});
    ASSERT_NO_FATAL_FAILURE(DrawFour());
    EXPECT_TRUE(pScoreNear(Pixel(132, 132), 0xE00000u, 40)) << std::hex << Pixel(132, 132);
    // The border of the 64-unit button is 8 units wide (4 texels of 32).
    EXPECT_TRUE(pScoreNear(Pixel(303, 132), 0x0000E0u, 40)) << std::hex << Pixel(303, 132);
    // Inside the frame the team's face is drawn (the backdrop is black).
    const uint32_t face = Pixel(332, 132);
    EXPECT_TRUE(pScoreNear(face, 0xFF0000u, 24)) << std::hex << face;
    // Checked: the selected frame (cell 1, green), 4 units larger on every
    // side, so it shows 2 units outside the button.
    CtlSend65W(team, 1);
    ASSERT_NO_FATAL_FAILURE(DrawFour());
    EXPECT_TRUE(pScoreNear(Pixel(298, 132), 0x00E000u, 40)) << std::hex << Pixel(298, 132);
    FrDestroy(team);
    FrDestroy(pop);
    ConstTableReset();
}

TEST_F(ScoreChartWineTest, ATeamsEmblemStandsOnItsButtonAQuarterTurnRound) {
    // The emblem picture: left half opaque white, right half clear.
    constexpr uint32_t kEmblemFile = 500000, kEmblem = 3, kTeam = 5;
    constexpr uint32_t w = 128, h = 128;
    std::vector<uint8_t> emblem(18 + size_t(w) * h * 4, 0);
    emblem[2] = 2, emblem[12] = w, emblem[14] = h, emblem[16] = 32, emblem[17] = 0x28;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w / 2; ++x)
            std::memset(&emblem[18 + (size_t(y) * w + x) * 4], 0xFF, 4);
    ASSERT_NO_FATAL_FAILURE(StartWatched({{kEmblemFile, emblem}}));
    // Team colour 2's tint {0.3, 1, 0, 1, 1}: the base stays red (brightness
    // 0.3 - 0.3), the white emblem white (0.3 + 0.6, capped).
    TableChunk colours = ZeroTable("TCOL", 7, 8);
    const float neutral[5] = {0.3f, 1, 0, 1, 1};
    std::memcpy(&colours.words[2 * 7 + 2], neutral, sizeof neutral);
    TableChunk files = ZeroTable("CPEM", 1, 174);
    files.words[kEmblem] = kEmblemFile;
    const std::vector<uint8_t> table = MakeTableFile({colours, files});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    MsCliTeam team{};
    team.id = kTeam;
    team.colour = 2;
    team.hasCape = 1;
    team.cape[5] = kEmblem;
    MsCliTeamSet(&team);
    const FrameId button = FrCreate(m_root, 0x214000, 65, PtObserveButton, 0, nullptr);
    FrSendMsg(button, PT_OBSERVE_SET_TEAM, kTeam, 0);
    FrSetPosition(button, FrPoint{300, 100}, FrSize{96, 96});
    ASSERT_NO_FATAL_FAILURE(DrawFour());
    // Turned a quarter, the emblem's white half lies across the face: left
    // and right agree at each height, while the upper and lower halves differ
    // (one white, one the red base).
    const uint32_t upLeft = Pixel(324, 172), upRight = Pixel(372, 172);
    const uint32_t lowLeft = Pixel(324, 124), lowRight = Pixel(372, 124);
    EXPECT_TRUE(pScoreNear(upLeft, upRight, 24)) << std::hex << upLeft << " " << upRight;
    EXPECT_TRUE(pScoreNear(lowLeft, lowRight, 24)) << std::hex << lowLeft << " " << lowRight;
    const bool whiteUp = pScoreNear(upLeft, 0xFFFFFFu, 24);
    EXPECT_TRUE(pScoreNear(whiteUp ? upLeft : lowLeft, 0xFFFFFFu, 24));
    EXPECT_TRUE(pScoreNear(whiteUp ? lowLeft : upLeft, 0xFF0000u, 24))
        << std::hex << upLeft << " " << lowLeft;
    FrDestroy(button);
    MsCliTeamsClear();
    ConstTableReset();
}

}  // namespace
