// The bag bar on the real Direct3D 9 device under Wine's virtual display: each
// empty place draws its picture of the shared slot sheet over the whole slot.

#include "UiWineRootFixture_win.h"

#include <cstdlib>

#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Inv/InvBags.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/ItCli.h"

namespace {

class InvBagsWineTest : public UiWineRootTest {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
};

uint32_t pInvBagsWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        InvBagsWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// The slot sheet: five 52 x 64 pictures to a row, each a colour of its own:
// picture p = column + 5 x row. The sheet is 260 texels wide; the test's TGA is
// 256 wide (the file loader takes power-of-two TGAs), which cuts the fifth
// column a little but leaves every picture's centre in its cell.
constexpr uint32_t kSheetW = 256, kSheetH = 256;
uint32_t pPictureColour(uint32_t p) {
    const uint32_t r = (p * 53) & 0xFF, g = (p * 97 + 40) & 0xFF, b = 255 - ((p * 31) & 0xFF);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

std::vector<uint8_t> pSlotSheet() {
    std::vector<uint8_t> f(18 + kSheetW * kSheetH * 4, 0);
    f[2] = 2;  // uncompressed true colour
    f[12] = kSheetW & 0xFF;
    f[13] = kSheetW >> 8;
    f[14] = kSheetH & 0xFF;
    f[15] = kSheetH >> 8;
    f[16] = 32;
    f[17] = 0x28;  // eight alpha bits, first row at the top
    for (uint32_t y = 0; y < kSheetH; ++y)
        for (uint32_t x = 0; x < kSheetW; ++x) {
            const uint32_t c = y < 4 * 64 ? pPictureColour(x / 52 + 5 * (y / 64)) : 0;
            uint8_t* p = &f[18 + (y * kSheetW + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = c >> 24;
        }
    return f;
}

bool pInvNear(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
    return true;
}

TEST_F(InvBagsWineTest, EmptyPlacesDrawTheirSlotPictures) {
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    // The item image's frame sheet is clear, so that only the slot picture shows.
    ASSERT_NO_FATAL_FAILURE(
        Start(h, {{FileId(157728), pSlotSheet()},
                  {FileId(108154), Tga([](uint32_t, uint32_t) { return 0u; })}}));
    const FrameId watcher = FrCreate(m_root, 0, 61, pInvBagsWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    const FrameId bar = FrCreate(m_root, 0, 62, InvBags, 0, nullptr);
    FrSetPosition(bar, FrPoint{20, 40}, FrSize{240, 48});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(FrGetChild(bar, 1), &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 41.0f);
    EXPECT_FLOAT_EQ(size.height, 48.0f);
    EXPECT_NE(InvSlotLiveCount(), 0u);
    // Places 0 to 4 stand 41 units apart and show pictures 10, 12, 11, 11, 12;
    // their centres are 19.5 units in and 24 up.
    const uint32_t pictures[INV_BAGS_PLACES] = {10, 12, 11, 11, 12};
    for (uint32_t p = 0; p < INV_BAGS_PLACES; ++p) {
        const uint32_t got = InvBagsWineTest::PixelUnits(20 + 41.0f * p + 19.5f, 40 + 24);
        EXPECT_TRUE(pInvNear(got, pPictureColour(pictures[p]) & 0xFFFFFF))
            << "place " << p << " " << std::hex << got;
    }
    // The open bag's place takes picture 13.
    FrSendMsg(bar, INV_BAGS_MSG_OPEN, 1, 0);
    for (uint32_t i = 0; i < 4; ++i) DrawFrame();
    const uint32_t open = InvBagsWineTest::PixelUnits(20 + 41.0f + 19.5f, 40 + 24);
    EXPECT_TRUE(pInvNear(open, pPictureColour(13) & 0xFFFFFF)) << std::hex << open;
    FrDestroy(bar);
    FrDestroy(watcher);
}

}  // namespace
