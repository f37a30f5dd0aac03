#pragma once
// The UI started as the program starts it, on the real Direct3D 9 device
// under Wine's virtual display, for the tests that draw the root frame: the
// install texts, a test archive with the caller's files, the preferences
// preset with this machine's adapter (so the video card question cannot stop
// the test) and a 320 x 240 window (or the caller's size), the UI started
// with the caller's hooks and the root frame over the whole screen. One frame
// is drawn on request and read back before it is shown.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "Products/Zv/ZvStartup.h"
#include "ZvGraphicsTeardown.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "platform/InInstall.h"

template <uint32_t W = 320, uint32_t H = 240>
class UiWineRootTestOf : public testing::Test {
public:
    // Reads the back buffer now, for frame procedures that read every frame's end.
    static void ReadBackFrame() { ReadBack(); }
    // The read-back colour (0xAARRGGBB) of a pixel, rows from the top.
    static uint32_t PixelAt(uint32_t x, uint32_t row) { return Pixels()[row * kWidth + x]; }
    // Whether two colours (0xRRGGBB) differ by at most tolerance in every channel.
    static bool Near(uint32_t a, uint32_t b, int tolerance) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
        return true;
    }

protected:
    static constexpr uint32_t kWidth = W, kHeight = H;
    static constexpr uint32_t kTex = 128;

    // A 128 x 128 top-left 32-bit TGA whose texel (x, y) has colour(x, y) (0xAARRGGBB).
    static std::vector<uint8_t> Tga(const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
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
                const uint32_t c = colour(x, y);
                uint8_t* p = &f[18 + (y * kTex + x) * 4];
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = c >> 24;
            }
        return f;
    }

    // Starts the UI with these hooks (the alert question is answered "no" and
    // the first drawn frame read back unless the caller set them) and these
    // archive files, and creates the root frame.
    void Start(UiStartHooks hooks,
               const std::vector<std::pair<FileId, std::vector<uint8_t>>>& files) {
        static const char* const kInstallTexts[IN_TEXT_COUNT] = {
            "Zarvane Test", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
        InInstallInit(kInstallTexts, IN_TEXT_COUNT);
        m_archive = GrDx9TestArchiveAttach();
        for (const auto& [id, data] : files) PutFile(id, data);
        GrDx9TestInit();
        m_oldProp = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        ParamShutdown();
        m_started = true;

        // The id this machine's adapter reports, as the local world tells the program.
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

        if (!hooks.alertAsk)
            hooks.alertAsk = [](const char*, const char*, uint32_t) { return false; };
        if (!hooks.firstFrameDrawn) hooks.firstFrameDrawn = ReadBack;
        m_hooks = hooks;
        UiSetHooksPart(&UiHooks::start, &m_hooks);
        ClientConfig config{};
        ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
        m_uiStarted = true;
        UiCreateRoot();
        m_root = FrGetChild(0, 0);
        ASSERT_NE(m_root, 0u);
        // The root's layout form is not in the archive: give it the whole screen.
        FrSetPosition(m_root, FrPoint{0, 0}, FrRectGetScreen());
    }

    void TearDown() override {
        if (m_uiStarted) {
            UiStop();
            FrModelFlushTextures();
            FrFontShutdown();
            EvtGrShutdown();
            FrSetDriverSteps(nullptr);
        }
        m_uiStarted = false;
        if (!m_started) return;
        UiSetHooksPart(&UiHooks::start, nullptr);
        PrUnload();
        PrSetHooks(nullptr);
        PropSetCurrent(m_oldProp);
        PropDestroy(m_prop);
        ZvTestShutdownGraphics();
        GrDx9TestArchiveDetach(m_archive);
        InInstallShutdown();
        GrDx9TestMessagesDrain();
        m_started = false;
    }

    // One frame: the screen size, a time step of ms and the draw event.
    static void DrawFrame(uint32_t ms = 16) {
        EvtContext* ctx = EvtGetContext();
        auto send = [&](uint32_t type, const void* data, uint32_t size) {
            EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
        };
        const uint32_t screen[2] = {kWidth, kHeight};
        send(32, screen, 8);
        const uint32_t param = 1;
        send(1, &ms, 4);
        send(2, &param, 4);
    }

    // A frame procedure that reads the screen back at every frame's end (a
    // frame subscribed to FR_MSG_FRAME_END): the last read is of the last frame.
    static uint32_t ReadEveryFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_FRAME_END) ReadBack();
        return FrDefProc(msg, w, l);
    }
    FrameId ReadEveryFrame() {
        const FrameId reader = FrCreate(0, 0, 21, ReadEveryFrameProc, 0, nullptr);
        FrSubscribe(reader, FR_MSG_FRAME_END);
        return reader;
    }

    // Nothing clears the screen between frames of a root without a world
    // view: a picture of the file (a black texture) under everything, over the
    // whole screen, overdraws what the last frame showed.
    FrameId Background(FileId file) {
        const FrameId b = FrCreate(m_root, 0, 60, BackgroundProc, 0, nullptr);
        FrSetUserData(b, file);
        FrSetPosition(b, FrPoint{0, 0}, FrRectGetScreen());
        FrSetZOrder(b, -10);
        return b;
    }

    // The read-back colour (0xRRGGBB) under a point in frame units (y up from the bottom).
    static uint32_t Pixel(float x, float y) {
        const FrSize units = FrRectGetScreen();
        const uint32_t px = static_cast<uint32_t>(x * (kWidth / units.width));
        const uint32_t row = kHeight - 1 - static_cast<uint32_t>(y * (kHeight / units.height));
        return Pixels()[row * kWidth + px] & 0xFFFFFFu;
    }

    // The lit read-back pixels (brightest channel 96 or more) within tolerance
    // of colour (0xRRGGBB) in every channel, and the sum of their screen rows
    // (rows from the top). With scale a pixel is first brought to full
    // brightness, as glyph edges blend with a dark background.
    static uint32_t CountNear(uint32_t colour, bool scale, int tolerance, uint64_t* rowSum) {
        auto within = [&](uint32_t a) { return Near(a, colour, tolerance); };
        uint32_t n = 0;
        *rowSum = 0;
        for (uint32_t row = 0; row < kHeight; ++row)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t c = PixelAt(x, row) & 0xFFFFFF;
                const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                const uint32_t top = std::max(r, std::max(g, b));
                if (top < 96) continue;
                const uint32_t probe =
                    scale ? ((r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top)) : c;
                if (within(probe)) {
                    ++n;
                    *rowSum += row;
                }
            }
        return n;
    }

    static std::vector<uint32_t>& Pixels() {
        static std::vector<uint32_t> pixels;
        return pixels;
    }
    static uint32_t& Frames() {
        static uint32_t frames = 0;
        return frames;
    }

    FrameId m_root = 0;

    // Reads the back buffer at the end of the first frame, before it is shown
    // (a test may read later frames at their end too).
    static void ReadBack() {
        ++Frames();
        Pixels().assign(kWidth * kHeight, 0x12345678u);
        const uint32_t size[2] = {kWidth, kHeight};
        GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, Pixels().data());
    }

private:
    static uint32_t BackgroundProc(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_PAINT) {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if (info->layerMask & 1) {
                char16_t name[4];
                FileMakeName(FrGetUserData(msg->frameId), name);
                const uint32_t size[2] = {128, 128};
                FrContentAddBorderThirds(msg->frameId, info->frameRect, name, size, 7, 0, 0,
                                         nullptr);
            }
        }
        return FrDefProc(msg, w, l);
    }
    static void PutFile(FileId id, const std::vector<uint8_t>& data) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr) << error;
        EXPECT_EQ(FileWrite(f, data.data(), uint32_t(data.size())), 1u);
        HandleClose(f);
    }

    UiStartHooks m_hooks{};
    HArchive m_archive = nullptr;
    PropContext* m_oldProp = nullptr;
    PropContext* m_prop = nullptr;
    bool m_started = false;
    bool m_uiStarted = false;
};

using UiWineRootTest = UiWineRootTestOf<>;
