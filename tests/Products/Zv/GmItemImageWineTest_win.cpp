// The item image control on the real Direct3D 9 device under Wine's virtual
// display: the cells its look picks out of the background and frame sheets,
// drawn 10/9 as large as the control is high.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <functional>

#include "Products/Zv/Gm/GmCtlItemImage.h"

namespace {

class GmItemImageWineTest : public UiWineRootTest {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
    static std::vector<uint8_t> Sheet(const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
        return Tga(colour);
    }
};

uint32_t pItemImageWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        GmItemImageWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// The sheets' 52 x 64 cells, two to a row: cell = column + 2 x row.
uint32_t pCellOf(uint32_t x, uint32_t y) { return x / 52 + 2 * (y / 64); }
constexpr uint32_t kBackColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr uint32_t kFrameColours[4] = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF00FFFFu};

// A background sheet of four solid cells; a frame sheet of four cells, each an
// opaque edge six texels wide around a clear inside.
std::vector<std::pair<FileId, std::vector<uint8_t>>> pItemImageFiles() {
    auto back = GmItemImageWineTest::Sheet(
        [](uint32_t x, uint32_t y) { return x < 104 ? kBackColours[pCellOf(x, y)] : 0u; });
    auto frame = GmItemImageWineTest::Sheet([](uint32_t x, uint32_t y) {
        if (x >= 104) return 0u;
        const uint32_t cx = x % 52, cy = y % 64;
        const bool edge = cx < 6 || cx >= 46 || cy < 6 || cy >= 58;
        return edge ? kFrameColours[pCellOf(x, y)] : 0u;
    });
    return {{FileId(108152), back}, {FileId(108154), frame}};
}

bool pNearColour(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
    return true;
}

TEST_F(GmItemImageWineTest, TheLookPicksTheBackgroundAndFrameCells) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, pItemImageFiles()));
    const FrameId watcher = FrCreate(m_root, 0, 61, pItemImageWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    struct Case {
        uint32_t flags, back, frame;
    };
    // 0x4 | 0x1000: background cell 2 and frame cell 3; 0x800: cells 0 and 1.
    for (const Case c : {Case{0x4 | 0x1000, 2, 3}, Case{0x800, 0, 1}}) {
        SCOPED_TRACE(c.flags);
        const GmItemImageCreate create{c.flags, 0, 0, GM_ITEM_SOURCE_NONE};
        const FrameId image =
            FrCreate(m_root, 0, 62, GmCtlItemImageProc, reinterpret_cast<FrWord>(&create), nullptr);
        // 90 units high: the square is 100 units, the cells 73.4 x 100.
        FrSetPosition(image, FrPoint{40, 40}, FrSize{90, 90});
        for (uint32_t i = 0; i < 4; ++i) DrawFrame();
        ASSERT_GT(Frames(), 0u);
        const uint32_t centre = GmItemImageWineTest::PixelUnits(40 + 36.7f, 40 + 50);
        const uint32_t edge = GmItemImageWineTest::PixelUnits(40 + 3, 40 + 50);
        EXPECT_TRUE(pNearColour(centre, kBackColours[c.back])) << std::hex << centre;
        EXPECT_TRUE(pNearColour(edge, kFrameColours[c.frame])) << std::hex << edge;
        FrDestroy(image);
    }
    FrDestroy(watcher);
}

}  // namespace
