// The UI started as the program starts it, on the real Direct3D 9 device
// under Wine's virtual display: the video card the device reports is preset
// as known (so its question cannot stop the test), the root frame is created
// with a window dialog skinned from a synthetic border file, and one frame is
// drawn; its pixels are read back before the frame is shown and compared with
// the colours the synthetic texture puts at each place of the nine-part border.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "platform/InInstall.h"
#include "ZvGraphicsTeardown.h"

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

// The border texture: 128 x 128, its middle third (texels 43 to 84 on both
// axes) one colour, the rest another, as a top-left 32-bit TGA file.
constexpr uint32_t kTex = 128, kEdge = 0xFF306090u, kMiddle = 0xFFC08020u;

std::vector<uint8_t> pBorderTga() {
    std::vector<uint8_t> f(18 + kTex * kTex * 4, 0);
    f[2] = 2;  // uncompressed true colour
    f[12] = kTex & 0xFF;
    f[13] = kTex >> 8;
    f[14] = kTex & 0xFF;
    f[15] = kTex >> 8;
    f[16] = 32;
    f[17] = 0x28;  // eight alpha bits, first row at the top
    for (uint32_t y = 0; y < kTex; ++y)
        for (uint32_t x = 0; x < kTex; ++x) {
            const bool middle = x >= 43 && x < 85 && y >= 43 && y < 85;
            const uint32_t c = middle ? kMiddle : kEdge;
            uint8_t* p = &f[18 + (y * kTex + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = c >> 24;
        }
    return f;
}

void pPutFile(FileId id, const std::vector<uint8_t>& data) {
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_EQ(FileWrite(f, data.data(), uint32_t(data.size())), 1u);
    HandleClose(f);
}

uint32_t pNoSkinProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

TEST(UiStartWineTest, RootFrameDrawnOnTheRealDevice) {
    // The install module answers the territory that the language choice asks for.
    static const char* const kInstallTexts[IN_TEXT_COUNT] = {
        "Zarvane Test", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(kInstallTexts, IN_TEXT_COUNT);
    HArchive archive = GrDx9TestArchiveAttach();
    pPutFile(UI_FILE_DLG_BORDER, pBorderTga());
    GrDx9TestInit();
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
    const FrameId root = FrGetChild(0, 0);
    ASSERT_NE(root, 0u);
    // The root's layout form is not in the archive: give it the whole screen.
    FrSetPosition(root, FrPoint{0, 0}, FrRectGetScreen());
    // A plain window dialog (no title band): 200 x 100 at (60, 60) of the root.
    const FrameId dlg = FrCreate(root, 0, 77, pNoSkinProc, 0, nullptr);
    ASSERT_NE(dlg, 0u);
    FrPushHandler(dlg, UiCtlDlg, 0);
    FrSetPosition(dlg, FrPoint{60, 60}, FrSize{200, 100});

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
    // The border's outer rectangle is the frame's grown by 3 units at the sides,
    // 5 below and 12 above: x 57 to 263, y 55 to 172 (y up from the screen's
    // bottom). Its corners and sides are 128 / 3 units wide, drawn unit for
    // texel, and the texture's middle third is stretched over x 99.7 to 220.3,
    // y 97.7 to 129.3. The screen's frame units map onto the back buffer's pixels.
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float kx = kWidth / units.width, ky = kHeight / units.height;
    struct Probe {
        float x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        {30, 110, 0},         // outside, to the left
        {150, 30, 0},         // outside, below
        {150, 190, 0},        // outside, above
        {68, 66, kEdge},      // lower left corner
        {68, 160, kEdge},     // upper left corner
        {150, 65, kEdge},     // lower side
        {68, 113, kEdge},     // left side
        {150, 113, kMiddle},  // middle
        {215, 113, kMiddle},  // middle, right part
        {258, 113, kEdge},    // right side
        {258, 160, kEdge},    // upper right corner
        {258, 66, kEdge},     // lower right corner
        {275, 113, 0},        // outside, to the right
        // Middle, close to the lower left corner: texel (46, 54) of the nine
        // parts; a plain stretch of the whole texture would show texel (33, 56).
        {110, 106, kMiddle},
    };
    for (const Probe& p : probes) {
        const uint32_t x = static_cast<uint32_t>(p.x * kx);
        const uint32_t row = kHeight - 1 - static_cast<uint32_t>(p.y * ky);
        EXPECT_EQ(g_pixels[row * kWidth + x] & 0xFFFFFFu, p.want & 0xFFFFFFu)
            << "unit point " << p.x << "," << p.y << " pixel " << x << "," << row;
    }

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
    ZvTestShutdownGraphics();
    GrDx9TestArchiveDetach(archive);
    InInstallShutdown();
    GrDx9TestMessagesDrain();
}

}  // namespace
