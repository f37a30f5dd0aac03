// The real device path: "d3d8.dll" under the test display (Wine's Direct3D
// over Mesa's software renderer): an adapter query, a device created by the
// settings record, a clear read back through CopyRects, a present. Windowed
// mode only: the virtual display cannot switch display modes.

#include "DxRec.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"

namespace {

class DxWineTest : public DxTest {
protected:
    void SetUp() override {
        DxTest::SetUp();
        // The system's library, clock, sleep and video-memory query.
        DxSetHooks(nullptr);
    }
};

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
uint32_t& g_srcFormat = g_readBack.srcFormat;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

TEST_F(DxWineTest, RecordsCreateClearReadBackAndPresent) {
    char16_t desc[64] = {};
    uint32_t flags = 0;
    uint32_t mem = 0;
    ASSERT_EQ(RecBuf().Query(0, 64, desc, &flags, &mem).Run(0), 0u)
        << "Direct3D 8 is not available (is Mesa installed for Wine?)";
    EXPECT_NE(flags & DX_CAP_ALWAYS_80, 0u);
    EXPECT_NE(flags & DX_CAP_HAL, 0u);
    EXPECT_NE(desc[0], 0);

    Front().Set(DX_MODE_WINDOWED, DX_SET_WIDTH, 64);
    Front().Set(DX_MODE_WINDOWED, DX_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
    DxDevice* d = DxDdiGetDevice(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->window, nullptr);
    EXPECT_EQ(d->d3d, nullptr);  // the creation record makes no Direct3D device

    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    ASSERT_NE(d->d3d, nullptr);
    EXPECT_EQ(d->bbWidth, 64u);
    EXPECT_EQ(d->bbHeight, 32u);
    EXPECT_EQ(Front().settings[DX_MODE_WINDOWED][DX_SET_WIDTH], 64u);

    std::vector<uint32_t> out(64 * 32);
    g_pixels.clear();
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF336699u}).Read(Keep, 0, 64, 32, out.data()).Run(1),
              0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    EXPECT_EQ(g_srcFormat, 0u);  // X8R8G8B8 desktop
    for (uint32_t p : {g_pixels.front(), g_pixels[64 * 16 + 32], g_pixels.back()})
        EXPECT_EQ(p & 0xFFFFFFu, 0x336699u);

    // A second colour: the read-back surface is reused and shows the new clear.
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF10E020u}).Read(Keep, 0, 64, 32, out.data()).Run(1),
              0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    EXPECT_EQ(g_pixels[64 * 31 + 63] & 0xFFFFFFu, 0x10E020u);

    // Fog reaches the real device (checked calls would stop the test).
    EXPECT_EQ(RecBuf().Op(DDI_OP_FOG, {0xFF808080u, RecBits(1), RecBits(100), 1}).Run(1), 0u);
    EXPECT_TRUE(d->fogOn);

    uint32_t frame = d->frame;
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF000000u}).Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_EQ(d->frame, frame + 1);
    EXPECT_FALSE(d->lost);

    // Destroying the last game window ends the message loop: drain its WM_QUIT.
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
