// The character selector's carousel on the real Direct3D 9 device under
// Wine's virtual display: a character card (the region picture of a
// character whose summary does not read) and an empty slot, each drawn with
// its own picture; the selected card's glow plate shows around it, and
// moves with the selection. Frames are read back at their end, before they
// are shown.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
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
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiCharSelRegion.h"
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
// One colour per picture: the character's region, the empty slot, the glow.
constexpr uint32_t kRegion = 0xFF20C040u, kEmpty = 0xFF2040E0u, kGlow = 0xFFE02020u;
constexpr uint32_t kBack = 0xFF808080u;
std::vector<uint32_t> g_pixels;
uint32_t g_frames = 0;

std::vector<uint8_t> pSolidTga(uint32_t colour) {
    constexpr uint32_t kTex = 64;
    std::vector<uint8_t> f(18 + kTex * kTex * 4, 0);
    f[2] = 2;
    f[12] = kTex & 0xFF;
    f[14] = kTex & 0xFF;
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t i = 0; i < kTex * kTex; ++i) {
        uint8_t* p = &f[18 + i * 4];
        p[0] = colour & 0xFF;
        p[1] = (colour >> 8) & 0xFF;
        p[2] = (colour >> 16) & 0xFF;
        p[3] = colour >> 24;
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

// Reads the back buffer at the end of every frame, before it is shown.
uint32_t pWatcherProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        g_pixels.assign(kWidth * kHeight, 0x12345678u);
        const uint32_t size[2] = {kWidth, kHeight};
        GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, g_pixels.data());
        ++g_frames;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Pixels near a colour (the texture filter and blending may move it a little).
struct Spread {
    uint32_t count = 0;
    double meanX = 0;
};
Spread pFind(uint32_t colour) {
    Spread s;
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = g_pixels[y * kWidth + x];
            const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
            if (std::abs(pr - r) <= 24 && std::abs(pg - g) <= 24 && std::abs(pb - b) <= 24) {
                ++s.count;
                s.meanX += x;
            }
        }
    if (s.count) s.meanX /= s.count;
    return s;
}

TEST(UiCharSelWineTest, TheSelectedCardIsDrawnWithItsGlow) {
    static const char* const kInstallTexts[IN_TEXT_COUNT] = {
        "Zarvane Test", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(kInstallTexts, IN_TEXT_COUNT);
    HArchive archive = GrDx9TestArchiveAttach();
    pPutFile(UiChSelectorGetRegionFile(UI_CHSEL_REGION_DEFAULT), pSolidTga(kRegion));
    pPutFile(UI_CHSELECTOR_EMPTY_FILE, pSolidTga(kEmpty));
    pPutFile(UI_CARDSEL_GLOW_FILE, pSolidTga(kGlow));
    pPutFile(UI_CARDSEL_FRAME_FILE, pSolidTga(kBack));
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

    UiStartHooks h{};
    h.alertAsk = [](const char*, const char*, uint32_t) { return false; };
    UiSetStartHooks(&h);
    ClientConfig config{};
    ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
    UiCreateRoot();
    const FrameId root = FrGetChild(0, 0);
    ASSERT_NE(root, 0u);
    FrSetPosition(root, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId watcher = FrCreate(root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);

    // The selector over the whole root: a character, then an empty slot.
    const FrameId selector = FrCreate(root, 0x80, 21, UiChSelectorProc, 0, u"Selector");
    ASSERT_NE(selector, 0u);
    GcCharInfo info{};
    const char16_t name[] = u"Wanderer";
    for (uint32_t i = 0; name[i]; ++i) info.name[i] = name[i];
    const FrWord character[2] = {reinterpret_cast<FrWord>(&info), 0};
    const FrWord none[2] = {0, 0};
    FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(character), 0);
    FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(none), 0);
    FrSendMsg(selector, UI_CHSELECTOR_MSG_SELECT, reinterpret_cast<FrWord>(u"Wanderer"), 0);
    uint32_t index = 99;
    FrSendMsg(selector, UI_CHSELECTOR_MSG_INDEX, 0, reinterpret_cast<FrWord>(&index));
    EXPECT_EQ(index, 0u);

    EvtContext* ctx = EvtGetContext();
    auto send = [&](uint32_t type, const void* data, uint32_t size) {
        EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
    };
    const uint32_t screen[2] = {kWidth, kHeight};
    send(32, screen, 8);
    // Two seconds of frames: both cards have flipped up (the last starts 0.5 s
    // after the first and is up within about a second more).
    auto run = [&](uint32_t frames) {
        const uint32_t ms = 33, param = 1;
        for (uint32_t i = 0; i < frames; ++i) {
            send(1, &ms, 4);
            send(2, &param, 4);
        }
    };
    run(60);
    ASSERT_GT(g_frames, 0u);
    ASSERT_EQ(g_pixels.size(), size_t{kWidth} * kHeight);
    const Spread region = pFind(kRegion), empty = pFind(kEmpty), glow = pFind(kGlow);
    EXPECT_GT(region.count, 200u) << "the character's card";
    EXPECT_GT(empty.count, 200u) << "the empty slot's card";
    EXPECT_GT(glow.count, 20u) << "the selected card's glow";
    // Card 0 stands left of card 1; the glow is around card 0.
    EXPECT_LT(region.meanX, empty.meanX);
    EXPECT_LT(std::abs(glow.meanX - region.meanX), std::abs(glow.meanX - empty.meanX));

    // Selecting the empty slot moves the glow there.
    FrSendMsg(FrGetChild(selector, 0), UI_CARDSEL_MSG_SELECT, 1, 0);
    run(30);
    const Spread region2 = pFind(kRegion), empty2 = pFind(kEmpty), glow2 = pFind(kGlow);
    // The glow now stands around card 1: its pixels move right, past card 0's.
    EXPECT_GT(glow2.count, 20u);
    EXPECT_GT(glow2.meanX, glow.meanX + 10);
    EXPECT_GT(glow2.meanX, region2.meanX);
    EXPECT_GT(empty2.count, 200u);

    FrDestroy(selector);
    FrDestroy(watcher);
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
