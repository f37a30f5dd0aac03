// The UI started as the program starts it, on the real Direct3D 9 device
// under Wine's virtual display: the video card the device reports is preset
// as known (so its question cannot stop the test), the root frame is created
// and one frame is drawn; its pixels are read back before the frame is shown.
// With the skins still plain, every pixel is the frame's clear colour (black);
// skinned art drawn by the root's children will show up in the same read-back.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kWidth = 320, kHeight = 240;
std::vector<uint32_t> g_pixels;
uint32_t g_frames = 0;

// Reads the back buffer at the end of the first frame, before it is shown.
void pReadBack() {
    ++g_frames;
    g_pixels.assign(kWidth * kHeight, 0x12345678u);
    const uint32_t size[2] = {kWidth, kHeight};
    GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, g_pixels.data());
}

// Disabled until the graphics engine answers the Direct3D 9 back end's model
// transform query: drawing the first frame there stops on "no part matrices".
// Run it with --gtest_also_run_disabled_tests.
TEST(UiStartWineTest, DISABLED_RootFrameDrawnOnTheRealDevice) {
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    GrMatInternInit();
    GrModelInit();
    PropContext* old = PropGetCurrent();
    PropContext* prop = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(prop);
    TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    PrUnload();
    PrLoad();
    ParamShutdown();

    // The id this machine's adapter reports, as the local world tells the program.
    HGrDevice probe = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(probe, nullptr) << "no Direct3D 9 (Mesa for Wine's side missing?)";
    GrDevSelectMode(probe, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(probe));
    uint32_t deviceId = GrDevGetModeSetting(probe, GR_MODE_WINDOWED, GR_SET_CAPS0);
    HandleClose(probe);
    PrSetNumber(12, deviceId);
    PrSetFlag(46, 1);  // windowed
    PrSetNumber(32, kWidth);
    PrSetNumber(33, kHeight);

    UiStartHooks h{};
    static bool asked = false;
    h.alertAsk = [](const char*, const char*, uint32_t) {
        asked = true;
        return false;
    };
    h.firstFrameDrawn = pReadBack;
    UiSetStartHooks(&h);
    ClientConfig config{};
    ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
    EXPECT_FALSE(asked);
    EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_WINDOWED));
    EXPECT_EQ(GrDevGetSetting(0, GR_SET_WIDTH), kWidth);
    UiCreateRoot();
    ASSERT_NE(FrGetChild(0, 0), 0u);

    // One frame: the screen size, a time step and the draw event.
    EvtContext* ctx = EvtGetContext();
    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {kWidth, kHeight};
    send(32, screen, 8);
    const uint32_t ms = 16, param = 1;
    send(1, &ms, 4);
    send(2, &param, 4);
    EXPECT_EQ(g_frames, 1u);
    ASSERT_EQ(g_pixels.size(), size_t{kWidth} * kHeight);
    // Corners, centre and the full-screen window buttons' corner: the clear colour.
    const uint32_t points[][2] = {{0, 0},
                                  {kWidth - 1, 0},
                                  {0, kHeight - 1},
                                  {kWidth - 1, kHeight - 1},
                                  {kWidth / 2, kHeight / 2},
                                  {kWidth - 8, 8}};
    for (const auto& p : points)
        EXPECT_EQ(g_pixels[p[1] * kWidth + p[0]] & 0xFFFFFFu, 0u) << p[0] << "," << p[1];

    UiStop();
    FrModelFlushTextures();
    FrFontShutdown();
    EvtGrShutdown();
    FrSetDriverSteps(nullptr);
    FrSetGraphics(nullptr);
    UiSetStartHooks(nullptr);
    PrUnload();
    PrSetHooks(nullptr);
    PropSetCurrent(old);
    PropDestroy(prop);
    GrModelShutdown();
    GrMatInternShutdown();
    GrTransShutdown();
    GrDevShutdown();
    GrTex2dShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
