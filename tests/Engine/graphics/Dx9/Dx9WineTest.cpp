// The real device path: "d3d9.dll" under the test display (Wine's Direct3D
// over Mesa's software renderer): an adapter query, a device created by the
// settings record, a clear read back, a present. Windowed mode only: the
// virtual display cannot switch display modes.

#include "Base/rtl/Handle.h"
#include "Dx9Rec.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

class Dx9WineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        // The system's library, clock, sleep and video-memory query.
        Dx9SetHooks(nullptr);
    }
};

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
uint32_t& g_srcFormat = g_readBack.srcFormat;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

TEST_F(Dx9WineTest, RecordsCreateClearReadBackAndPresent) {
    char16_t desc[64] = {};
    uint32_t flags = 0;
    uint32_t mem = 0;
    ASSERT_EQ(RecBuf().Query(0, 64, desc, &flags, &mem).Run(0), 0u)
        << "Direct3D 9 is not available (is Mesa installed for Wine?)";
    // What makes the front end take this back end: vertex shaders, no reference device.
    EXPECT_NE(flags & DDI_ADAPTER_VERTEX_SHADERS, 0u);
    EXPECT_EQ(flags & DDI_ADAPTER_REFERENCE, 0u);
    EXPECT_NE(desc[0], 0);
    EXPECT_NE(mem, 0u);

    Front().Set(2, DX9_SET_WIDTH, 64);
    Front().Set(2, DX9_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
    Dx9Device* d = Dx9DdiGetDevice(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->window, nullptr);
    EXPECT_EQ(d->d3d, nullptr);  // the creation record makes no Direct3D device

    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    ASSERT_NE(d->d3d, nullptr);
    EXPECT_EQ(d->bbWidth, 64u);
    EXPECT_EQ(d->bbHeight, 32u);
    EXPECT_EQ(Front().settings[2][DX9_SET_WIDTH], 64u);

    std::vector<uint32_t> out(64 * 32);
    g_pixels.clear();
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF336699u}).Read(Keep, 0, 64, 32, out.data()).Run(1),
              0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    EXPECT_EQ(g_srcFormat, 0u);
    for (uint32_t p : {g_pixels.front(), g_pixels[64 * 16 + 32], g_pixels.back()})
        EXPECT_EQ(p & 0xFFFFFFu, 0x336699u);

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

// The same through the engine's device front end with this back end installed.
TEST_F(Dx9WineTest, FrontEndChoosesAndDrivesTheBackEnd) {
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    HGrDevice dev = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(GrDevGetBackEnd(dev), uint32_t{GR_BACKEND_DX9});
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_WIDTH, 48);
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, 40);
    GrDevSelectMode(dev, GR_MODE_WINDOWED);
    EXPECT_TRUE(GrDevApplySettings(dev));
    EXPECT_EQ(GrDevGetSetting(dev, GR_SET_WIDTH), 48u);
    EXPECT_NE(GrDevGetWindow(dev), 0u);
    const GrColor colour = 0xFF20A040u;
    GrDevClear(dev, 1, &colour);
    const uint32_t size[2] = {48, 40};
    std::vector<uint32_t> pixels(48 * 40, 0);
    GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, size, pixels.data());
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x20A040u);
    EXPECT_EQ(pixels[48 * 40 - 1] & 0xFFFFFFu, 0x20A040u);
    GrDevEndFrame(dev);
    HandleClose(dev);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}

}  // namespace
