// The program's own tables run to the pregame frame on the real Direct3D 9
// device under Wine's virtual display, with the local world's scene models
// and textures (written by tools/mdlbuild, read here as bytes) and its
// layout forms in the archive. After some frames the back buffer is read before it is shown: the
// base model's gold wall must lie where this test's projection of the
// camera's start pose puts it, the floor below it, and the view above it
// must show the background.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "LwGame_win.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "Products/Zv/ZvCompositeFile.h"
#include "Products/Zv/ZvProgram.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/CfgSettings.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtInput.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/ConstTable.h"
#include "client/net/DiagReport.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"
#include "client/net/FcApi.h"
#include "client/net/GcConn.h"
#include "platform/InInstall.h"
#include "ZvGraphicsTeardown.h"

namespace {

constexpr uint32_t kWidth = 320, kHeight = 240;
constexpr uint32_t kReadFrame = 30;

struct RunState {
    ZvSteps program{};
    uint32_t deviceId = 0;
    std::vector<uint32_t> pixels;
    std::atomic<uint32_t> frames{0}, starts{0}, read{0}, started{0};
    // The window size the input layer last saw, at the last frame start.
    std::atomic<uint32_t> seenWidth{0}, seenHeight{0};
    uint32_t state = UI_STATE_NONE;
    uint32_t pregame = 0;
};
RunState* g_run = nullptr;

// The local world's built content, and the scene models in their expanded form.
std::vector<uint8_t> pReadBuilt(const char* name) {
    std::vector<uint8_t> bytes;
    const std::string n = name;
    const bool model = n.size() > 4 && n.substr(n.size() - 4) == ".mdl";
    const std::string path = std::string(model ? ZV_SCENE_BUILT : ZV_LW_BUILT) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Models go in as the program leaves them once they have arrived: expanded, in stream 2.
void pPutBuilt(FileId id, const char* name) {
    const std::vector<uint8_t> data = pReadBuilt(name);
    ASSERT_FALSE(data.empty()) << name << " was not built";
    const std::string n = name;
    const uint32_t stream = n.size() > 4 && n.substr(n.size() - 4) == ".mdl" ? 2 : 0;
    HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, data.data(), uint32_t(data.size())), 1u);
    HandleClose(f);
}

// The file servers behind the download front end: nothing arrives.
uint32_t pRequestFiles(const uint32_t*, uint32_t, uint32_t) { return 1; }
uint32_t pRequestState(uint32_t) { return FC_STATE_DONE; }
void pCancel(uint32_t) {}
void pSetMode(uint32_t) {}
uint32_t pUpdate() { return 0; }

// Counts the drawn frames and reads the back buffer at the end of one of
// them, before it is shown.
uint32_t pWatcherProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_START) {
        ++g_run->starts;
        g_run->seenWidth = EvtGetWindowSize().width;
        g_run->seenHeight = EvtGetWindowSize().height;
        return 0;
    }
    if (msg->msgId == FR_MSG_FRAME_END) {
        RunState& r = *g_run;
        if (++r.frames == kReadFrame) {
            r.pixels.assign(kWidth * kHeight, 0x12345678u);
            const uint32_t size[2] = {kWidth, kHeight};
            GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, r.pixels.data());
            r.state = UiGetState();
            r.pregame = UiPregameGet() != nullptr;
            r.read = 1;
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}

void pStarted() {
    // The window's size as the platform reports it (an earlier test of this
    // process may have left the frame driver waiting for it).
    EvtContext* ctx = EvtGetContext();
    const uint32_t screen[2] = {kWidth, kHeight};
    EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, 32, sizeof(screen), screen, nullptr);
    const FrameId root = FrGetChild(0, 0);
    const FrameId watcher = FrCreate(root, 0, 61, pWatcherProc, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    FrSubscribe(watcher, FR_MSG_FRAME_START);
    g_run->started = 1;
}

// The pixel of a scene point seen from the start pose: eye (0, 50, -75)
// looking along -y with -z up, so a point (x, y, z) lies at depth 50 - y,
// right of the centre by |x| (the scene is symmetric in x) and above it by
// -(z + 75). The perspective spans 75 degrees across the diagonal of the
// 4:3 view: half the view's height at depth d is tan(37.5 deg) d / (5/3).
struct Pixel {
    int x, row;
};
Pixel pProject(float x, float y, float z) {
    const double depth = 50.0 - y;
    const double halfH = std::tan(1.3089969 / 2) * depth * 0.6, halfW = halfH * 4.0 / 3.0;
    const double nx = x / halfW, ny = -(z + 75.0) / halfH;
    return Pixel{int(std::lround((nx + 1) / 2 * kWidth)), int(std::lround((1 - ny) / 2 * kHeight))};
}

int pDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}

TEST(ZvPregameWine, SceneModelsAreDrawnWhereTheStartPoseShowsThem) {
    RunState run;
    g_run = &run;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    CLwGame game;
    ASSERT_TRUE(game.Start());
    const std::string settings = "zv-settings 1\n" + game.Settings();
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(settings.data(), uint32_t(settings.size()), &bad)) << bad;
    ASSERT_EQ(ZvSettingsApply(), 0u);

    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    ASSERT_TRUE(ZvTestPutCompositeFile());
    struct Built {
        FileId id;
        const char* name;
    };
    const Built files[] = {
        {301007, "scene-base.mdl"},  {301072, "scene-marker.mdl"},
        {300852, "scene-floor.mdl"}, {300851, "scene-floor-lit.mdl"},
        {229360, "scene-glow.mdl"},  {164377, "scene-stand.mdl"},
        {301069, "scene-sky.mdl"},   {301016, "scene-left.mdl"},
        {301026, "scene-right.mdl"}, {96337, "forms.ini"},
        {0x3410, "scene-gold.tga"},  {0x3411, "scene-slate.tga"},
        {0x3412, "scene-moss.tga"},
    };
    for (const Built& b : files) ASSERT_NO_FATAL_FAILURE(pPutBuilt(b.id, b.name));
    DnHooks dn{};
    dn.requestFiles = pRequestFiles;
    dn.cancelRequest = pCancel;
    dn.getRequestState = pRequestState;
    dn.setMode = pSetMode;
    dn.update = pUpdate;
    DnSetHooks(&dn);

    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
    MainCliSetHooks(nullptr);
    ParamShutdown();
    ParamSetFlag(PARAM_NOSOUND, 1);
    ParamSetFlag(PARAM_WINDOWED, 1);

    ZvSteps steps = ZvDefaultSteps();
    ZvWireProgram(&steps);
    {
        HGrDevice probe = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
        ASSERT_NE(probe, nullptr) << "no Direct3D 9 (Mesa for Wine's side missing?)";
        GrDevSelectMode(probe, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(probe));
        run.deviceId = GrDevGetModeSetting(probe, GR_MODE_WINDOWED, GR_SET_CAPS0);
        HandleClose(probe);
    }
    run.program = steps;
    steps.parseParams = [] {};
    steps.installCheck = nullptr;
    steps.getTerritory = nullptr;
    steps.setTerritory = nullptr;
    steps.dnInitialize = [] { return 1u; };
    steps.dnStart = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; };
    steps.dnShutdown = nullptr;
    steps.fcSrvGetPort = [] { return 6112u; };
    steps.dnCloseSplash = pStarted;
    steps.uiInit = [](LogQueueRec** reader, ClientConfig* config) -> uint32_t {
        PrSetNumber(12, g_run->deviceId);
        PrSetFlag(46, 1);
        PrSetNumber(32, kWidth);
        PrSetNumber(33, kHeight);
        return g_run->program.uiInit(reader, config);
    };
    ZvStateInit(&steps);

    std::atomic<bool> done{false};
    std::thread guard([&] {
        for (int i = 0; i < 1200 && !done.load(); ++i) Sleep(100);
        if (!done.load()) {
            std::fputs("ZvPregameWine: the run did not end\n", stderr);
            std::_Exit(3);
        }
    });
    std::thread asker([&] {
        for (int i = 0; i < 900 && !run.read; ++i) Sleep(50);
        EvtRequestQuit();
    });
    const int rc = ZvRun();
    done.store(true);
    asker.join();
    guard.join();
    EXPECT_EQ(rc, 0);
    // Checks that fail go on to the shutdown below, so that the process's
    // later tests start from a clean state.
    EXPECT_EQ(run.started.load(), 1u) << "the start handler did not reach its end";
    EXPECT_EQ(run.read.load(), 1u)
        << run.frames.load() << " of " << kReadFrame << " frames drawn, " << run.starts.load()
        << " started, window " << run.seenWidth.load() << "x" << run.seenHeight.load();
    EXPECT_EQ(run.pregame, 1u);
    EXPECT_EQ(run.state, uint32_t(UI_STATE_LOGIN));
    if (run.read.load() == 1 && run.pixels.size() == size_t{kWidth} * kHeight) {
        // The wall spans x -100 to 100 and z -175 to 25 at y = -300: pixels 86 to
        // 234 across and rows 46 to 194 (by pProject); the probes keep 12 pixels
        // from its edges. The view above its top edge shows no model.
        const Pixel wallTop = pProject(100, -300, -175), wallBottom = pProject(-100, -300, 25);
        EXPECT_EQ(wallTop.row, 46);
        EXPECT_EQ(wallBottom.row, 194);
        auto at = [&](Pixel p) {
            return run.pixels[size_t(p.row) * kWidth + size_t(p.x)] & 0xFFFFFFu;
        };
        const Pixel wall[] = {pProject(0, -300, -75), pProject(80, -300, -160),
                              pProject(80, -300, 10), pProject(-80, -300, -160),
                              pProject(-80, -300, 10)};
        const Pixel background[] = {{160, 10}, {80, 20}, {240, 20}, {70, 100}, {250, 100}};
        // The floor (z = 25) beside the wall, nearer than it.
        const Pixel floor = pProject(115, -200, 25);
        const uint32_t wallColour = at(wall[0]), backColour = at(background[0]);
        for (const Pixel& p : wall)
            EXPECT_LE(pDiff(at(p), wallColour), 6) << "wall pixel " << p.x << "," << p.row;
        for (const Pixel& p : background)
            EXPECT_LE(pDiff(at(p), backColour), 6) << "background pixel " << p.x << "," << p.row;
        EXPECT_GE(pDiff(wallColour, backColour), 30)
            << std::hex << "wall " << wallColour << " background " << backColour;
        EXPECT_GE(pDiff(at(floor), backColour), 20) << std::hex << "floor " << at(floor);
        EXPECT_GE(pDiff(at(floor), wallColour), 20) << std::hex << "floor " << at(floor);
        // Just outside the wall's sides: not the wall.
        for (const Pixel& p : {Pixel{74, 120}, Pixel{246, 120}})
            EXPECT_GE(pDiff(at(p), wallColour), 30) << "beside the wall " << p.x << "," << p.row;
    }

    ParamShutdown();
    ZvStateShutdown();
    MainCliShutdownState();
    EvtSchedulerReset();
    game.Stop();
    FrModelFlushTextures();
    FrFontShutdown();
    EvtGrShutdown();
    FrSetDriverSteps(nullptr);
    UiSetHooksPart(&UiHooks::start, nullptr);
    DnSetHooks(nullptr);
    DnSetServices(nullptr);
    ConstTableReset();
    CfgSettingsShutdown();
    GcConnForgetAuthServer();
    MsgKeyBlockSet(nullptr);
    TvkSetPublicKey(nullptr);
    DiagResetSettings();
    ZvTestShutdownGraphics();
    CpsDataShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    InInstallShutdown();
    DnSetEnabled(false);
    WSACleanup();
    g_run = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
