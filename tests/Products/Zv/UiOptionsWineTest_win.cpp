// The options window as the program opens it, on the real Direct3D 9 device
// under Wine's virtual display: the root frame's options action creates it
// through the program's own hook, one frame is drawn and read back (the
// window's dialog body shows where the window is), and the graphics page
// applies a display mode from the adapter's real mode list, then goes back
// to the window when the confirmation runs out.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "platform/InInstall.h"
#include "ZvGraphicsTeardown.h"

namespace {

constexpr uint32_t kWidth = 320, kHeight = 240;
std::vector<uint32_t> g_pixels;

void pReadBack() {
    g_pixels.assign(kWidth * kHeight, 0x12345678u);
    const uint32_t size[2] = {kWidth, kHeight};
    GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, g_pixels.data());
}

// A 128 x 128 top-left 32-bit TGA of one colour.
constexpr uint32_t kTex = 128, kBody = 0xFF306090u;

std::vector<uint8_t> pSolidTga() {
    std::vector<uint8_t> f(18 + kTex * kTex * 4, 0);
    f[2] = 2;
    f[12] = kTex & 0xFF;
    f[13] = kTex >> 8;
    f[14] = kTex & 0xFF;
    f[15] = kTex >> 8;
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t i = 0; i < kTex * kTex; ++i) {
        uint8_t* p = &f[18 + i * 4];
        p[0] = kBody & 0xFF;
        p[1] = (kBody >> 8) & 0xFF;
        p[2] = (kBody >> 16) & 0xFF;
        p[3] = kBody >> 24;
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

// Answers the state question as the game root does: the login screen.
uint32_t pStateProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_GET_STATE) {
        *reinterpret_cast<uint32_t*>(w) = UI_STATE_LOGIN;
        return 1;
    }
    return FrDefProc(msg, w, l);
}

TEST(UiOptionsWineTest, OptionsKeyOpensTheWindowAndTheGraphicsPageAppliesARealMode) {
    static const char* const kInstallTexts[IN_TEXT_COUNT] = {
        "Zarvane Test", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(kInstallTexts, IN_TEXT_COUNT);
    HArchive archive = GrDx9TestArchiveAttach();
    // Every dialog body the options window's frame skin may pick, in one colour.
    for (FileId id :
         {UI_FILE_DLG_BORDER, UI_FILE_DLG_BODY, UI_FILE_DLG_BODY_SIZE_X, UI_FILE_DLG_BODY_SIZE_Y,
          UI_FILE_DLG_BODY_SIZE_XY, UI_FILE_DLG_BODY_SIZABLE_FILLED})
        pPutFile(id, pSolidTga());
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

    HGrDevice probe = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(probe, nullptr) << "no Direct3D 9 (Mesa for Wine's side missing?)";
    GrDevSelectMode(probe, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(probe));
    const uint32_t deviceId = GrDevGetModeSetting(probe, GR_MODE_WINDOWED, GR_SET_CAPS0);
    HandleClose(probe);
    PrSetNumber(12, deviceId);
    PrSetFlag(46, 1);  // windowed
    PrSetNumber(32, kWidth);
    PrSetNumber(33, kHeight);

    // The program's own options hook; no game root.
    UiStartHooks h{};
    h.alertAsk = [](const char*, const char*, uint32_t) { return false; };
    h.firstFrameDrawn = pReadBack;
    h.optionsProc = ZvUiStartHooks().optionsProc;
    ASSERT_NE(h.optionsProc, nullptr);
    UiSetStartHooks(&h);
    ClientConfig config{};
    ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
    UiCreateRoot();
    const FrameId root = FrGetChild(0, 0);
    ASSERT_NE(root, 0u);
    FrSetPosition(root, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId state = FrCreate(0, 0, 20, pStateProc, 0, nullptr);
    FrSubscribe(state, UI_EVENT_GET_STATE);

    // The options key (action 141) over the login screen.
    const FrameActionMsg key{141, 0, 0};
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
    const FrameId options = FrGetChild(root, UI_ROOT_CHILD_OPTIONS);
    ASSERT_NE(options, 0u);
    EXPECT_NE(FrTestStyle(options, UI_OPTIONS_STYLE_PREGAME), 0u);
    // The layout form is not in this archive: 200 x 150 at (60, 50) of the root.
    FrSetPosition(options, FrPoint{60, 50}, FrSize{200, 150});

    EvtContext* ctx = EvtGetContext();
    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {kWidth, kHeight};
    send(32, screen, 8);
    const uint32_t ms = 16, param = 1;
    send(1, &ms, 4);
    send(2, &param, 4);
    ASSERT_EQ(g_pixels.size(), size_t{kWidth} * kHeight);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    const float kx = kWidth / units.width, ky = kHeight / units.height;
    auto pixel = [&](float x, float y) {
        const uint32_t px = static_cast<uint32_t>(x * kx);
        const uint32_t row = kHeight - 1 - static_cast<uint32_t>(y * ky);
        return g_pixels[row * kWidth + px] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(30, 120), 0u);   // left of the window
    EXPECT_EQ(pixel(290, 120), 0u);  // right of it
    // Somewhere inside, the dialog body shows.
    uint32_t body = 0;
    for (float x = 64; x < 256; x += 8)
        for (float y = 54; y < 196; y += 8)
            if (pixel(x, y) == (kBody & 0xFFFFFFu)) ++body;
    EXPECT_GT(body, 0u);

    // The graphics page lists the adapter's real full-screen modes.
    const FrameId pages = FrGetChild(options, UI_OPTIONS_CHILD_PAGES);
    const FrameId view = CtlQuery68W(pages, UI_OPTIONS_PAGE_GRAPHICS);
    const FrameId page = CtlQuery69W(CtlQuery7FFFFFFC(view), 0);
    ASSERT_NE(page, 0u);
    const FrameId res = FrGetChild(page, UI_OPTGR_RESOLUTION);
    uint32_t w = 0, hgt = 0, bits = 0, rate = 0, usable = 0;
    for (uint32_t i = 0; GrDevEnumDisplayMode(GrDevGetBackEnd(0), 0, i, &w, &hgt, &bits, &rate);
         ++i)
        if (bits >= 24 && w >= 800 && hgt >= 600) ++usable;
    // Wine on the test display (1024 x 768, 24 bits) offers at least that size.
    ASSERT_GT(usable, 0u);
    ASSERT_GT(CtlQuery68P(res), 1u);
    {
        // Full screen at the first listed size: the confirmation asks; when it
        // runs out the window comes back. A device that refuses reverts at once.
        CtlSend75W(res, 1);
        FrNotifyParent(res, CTLDROPLIST_NOTIFY_SELECTED, 1, 0);
        const FrameId confirm = FrGetChild(page, UI_OPTGR_CONFIRM);
        if (confirm) {
            EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_FULLSCREEN));
            FrNotifyParent(confirm, DLG_TIMEOUT_NOTIFY_EXPIRED, 0, 0);
            FrDestroy(confirm);
        } else {
            EXPECT_NE(FrGetChild(page, UI_OPTGR_RESTART), 0u);
        }
        EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_WINDOWED));
        EXPECT_EQ(CtlQuery70P(res), 0u);
    }

    // The key again closes the window.
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
    EXPECT_EQ(FrGetChild(root, UI_ROOT_CHILD_OPTIONS), 0u);

    FrDestroy(state);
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
