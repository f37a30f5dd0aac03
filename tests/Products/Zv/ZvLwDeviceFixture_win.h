#pragma once
// The program's own tables on the real Direct3D 9 device under Wine's
// virtual display, logged in to the local world: the local world's layout
// forms and the pregame scene's models in the test archive, the UI started
// as the program starts it in a 320 x 240 window, frames drawn through the
// event loop, the back buffer read at the end of a frame, and a game
// connection to a loopback game peer whose messages are exchanged by hand.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Av/AvTestFiles.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Net/Msg/Msg.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "ZvGraphicsTeardown.h"
#include "LwContent.h"
#include "ZvLwClientFixture_win.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"
#include "client/game/GamePeerFixture.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

// The back buffer of the last drawn frame, read at its end before it is shown.
inline std::vector<uint32_t>& pPreviewPixels() {
    static std::vector<uint32_t> pixels;
    return pixels;
}
inline uint32_t pPreviewWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        const uint32_t size[2] = {320, 240};
        pPreviewPixels().assign(size[0] * size[1], 0);
        GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, pPreviewPixels().data());
        return 0;
    }
    return FrDefProc(msg, w, l);
}
// Read-back pixels within 40 of the colour 0xRRGGBB on every channel.
inline uint32_t pPreviewCount(uint32_t rgb) {
    uint32_t n = 0;
    for (uint32_t p : pPreviewPixels()) {
        bool close = true;
        for (int shift : {16, 8, 0})
            close = close && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 40;
        n += close;
    }
    return n;
}

// With ZV_WALK_SHOTS naming a folder, a test keeps the last read-back picture
// there as a 24-bit BMP of the given name (letters and digits; others become _).
inline void pWalkShot(const std::string& how) {
    const char* folder = std::getenv("ZV_WALK_SHOTS");
    const std::vector<uint32_t>& px = pPreviewPixels();
    if (!folder || px.size() != size_t(320 * 240)) return;
    std::string name = how;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    std::FILE* f = std::fopen((std::string(folder) + "/" + name + ".bmp").c_str(), "wb");
    if (!f) return;
    const uint32_t w = 320, h = 240, data = w * h * 3;
    uint8_t head[54] = {'B', 'M'};
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
    };
    put(2, 54 + data);
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    head[26] = 1;
    head[28] = 24;
    put(34, data);
    std::fwrite(head, 1, sizeof(head), f);
    // Rows bottom up; the read-back's first row is the top one.
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = px[y * w + x];
            const uint8_t bgr[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
            std::fwrite(bgr, 1, 3, f);
        }
    std::fclose(f);
}

class ZvLwDeviceWineTest : public ZvLwClientWineTest {
protected:
    void SetUp() override {
        StartPlatform();
        m_archive = GrDx9TestArchiveAttach();
        // The local world's layout forms: the root's places the game root, the creation
        // screens' place the pages.
        const std::vector<uint8_t> forms = av_test::ReadFixtureFile(ZV_LW_BUILT, "forms.ini");
        ASSERT_FALSE(forms.empty()) << "the local world's forms were not built";
        GrDx9TestFileStore(96337, 0, forms);
        // The pregame scene's models, as the program leaves them once they have arrived
        // (expanded, stream 2), and their textures.
        struct Built {
            FileId id;
            const char* name;
        };
        const Built scene[] = {
            {301007, "scene-base.mdl"},  {301072, "scene-marker.mdl"},
            {300852, "scene-floor.mdl"}, {300851, "scene-floor-lit.mdl"},
            {229360, "scene-glow.mdl"},  {164377, "scene-stand.mdl"},
            {301069, "scene-sky.mdl"},   {301016, "scene-left.mdl"},
            {301026, "scene-right.mdl"},
        };
        for (const Built& b : scene) {
            const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_SCENE_BUILT, b.name);
            ASSERT_FALSE(bytes.empty()) << b.name;
            GrDx9TestFileStore(b.id, 2, bytes);
        }
        const Built textures[] = {
            {0x3410, "scene-gold.tga"}, {0x3411, "scene-slate.tga"}, {0x3412, "scene-moss.tga"}};
        for (const Built& b : textures) {
            const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, b.name);
            ASSERT_FALSE(bytes.empty()) << b.name;
            GrDx9TestFileStore(b.id, 0, bytes);
        }
        // The id this machine's adapter reports, read outside the context.
        GrDx9TestInit();
        HGrDevice probe = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
        ASSERT_NE(probe, nullptr) << "no Direct3D 9 (Mesa for Wine's side missing?)";
        GrDevSelectMode(probe, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(probe));
        m_deviceId = GrDevGetModeSetting(probe, GR_MODE_WINDOWED, GR_SET_CAPS0);
        HandleClose(probe);
        GrDx9TestMessagesDrain();
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        ASSERT_NO_FATAL_FAILURE(StartClient());
    }
    void TearDown() override {
        InContext([this] {
            if (gamepeer::Conn()) MsgConnDestroy(gamepeer::Conn(), 0, 0);
            gamepeer::Conn() = nullptr;
            CpsCloseAll();
            if (m_ui) {
                UiStop();
                FrModelFlushTextures();
                FrFontShutdown();
                EvtGrShutdown();
                FrSetDriverSteps(nullptr);
                UiSetHooksPart(&UiHooks::start, nullptr);
                PrUnload();
                PrSetHooks(nullptr);
            }
            CpsCloseAll();
            MsCliShutdown();
            if (m_client) GcApiShutdown();
        });
        StopWorld();
        ZvTestShutdownGraphics();
        GrDx9TestMessagesDrain();
        CpsDataShutdown();
        // The local world's guild stays in the guild client past the game connection.
        GuCliShutdown();
        // And its friends list in the friend client past the game root.
        FriendShutdown();
        ConstTableReset();
        StopSettings();
        GrDx9TestArchiveDetach(m_archive);
        StopPlatform();
    }
    // The UI started as the program starts it on the real Direct3D 9 device
    // (its adapter's id preset, so the video card question cannot stop the
    // test) in a 320 x 240 window, and the root over the whole screen.
    void StartUi() {
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        PrSetNumber(12, m_deviceId);
        PrSetFlag(46, 1);  // windowed
        PrSetNumber(32, kWidth);
        PrSetNumber(33, kHeight);
        static UiStartHooks h;
        h = ZvUiStartHooks();
        h.alertShow = [](const char*, uint32_t) {};
        h.alertAsk = [](const char*, const char*, uint32_t) { return false; };
        h.openUrl = nullptr;
        UiSetHooksPart(&UiHooks::start, &h);
        static ClientConfig config;
        config = ClientConfig{};
        ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
        m_ui = true;
        UiCreateRoot();
        m_root = FrGetChild(0, 0);
        ASSERT_NE(m_root, 0u);
        FrSetPosition(m_root, FrPoint{0, 0}, FrRectGetScreen());
    }
    // One frame: the screen size, a time step and the draw event.
    static void DrawFrame() {
        EvtContext* ctx = EvtGetContext();
        auto send = [&](uint32_t type, const void* data, uint32_t size) {
            EvtDispatch(&ctx->handlers, EVT_MODE_LIVE, type, size, data, nullptr);
        };
        const uint32_t screen[2] = {kWidth, kHeight};
        send(32, screen, 8);
        const uint32_t ms = 16, param = 1;
        send(1, &ms, 4);
        send(2, &param, 4);
    }
    // Every file of the local world's manifest that one of the builders makes,
    // stored under its id as the file servers send it.
    static void StoreLocalWorldFiles(std::initializer_list<const char*> builders) {
        std::vector<LwFile> files;
        std::string error;
        ASSERT_TRUE(LwManifestLoad(ZV_LW_MANIFEST, ZV_LW_BUILT, &files, &error)) << error;
        uint32_t stored = 0;
        for (const LwFile& f : files) {
            const std::string::size_type colon = f.name.find(':');
            if (colon == std::string::npos) continue;
            for (const char* b : builders)
                if (f.name.compare(0, colon, b) == 0) {
                    GrDx9TestFileStore(f.baseId, 0, f.data);
                    ++stored;
                }
        }
        ASSERT_GT(stored, 0u) << "the manifest names no file of these builders";
    }
    // The local world's figures, for a test that draws them: the characters'
    // skeleton, parts and pictures, the monsters' and the NPC's models, and the
    // composite data loaded from the archive as the start-up loads it.
    static void StoreFigures() {
        ASSERT_NO_FATAL_FAILURE(StoreLocalWorldFiles({"characters", "composites", "creatures"}));
        CpsLoadData();
    }
    static void StoreFixture(FileId id, uint32_t stream, const char* name) {
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, name);
        ASSERT_FALSE(bytes.empty()) << name;
        GrDx9TestFileStore(id, stream, bytes);
    }
    // Logs in, presses Play on the card of "Wanderer" (atSelection runs in the
    // context at the selection screen, before) and waits for the game view.
    void PlayWanderer(const std::function<void()>& atSelection = {}) {
        GcLoginRecord login{};
        ASSERT_NO_FATAL_FAILURE(LogIn(&login));
        InContext([&] {
            ASSERT_NO_FATAL_FAILURE(StartUi());
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6,
                           reinterpret_cast<FrWord>(&login), 0);
            ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
            if (atSelection) atSelection();
        });
        Frames(10);
        const size_t requestsBefore = game.TakeSeen().serverRequests.size();
        InContext([&] {
            const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
            FrSendMsg(selection, UI_CHSEL_MSG_SELECT_NAME, reinterpret_cast<FrWord>(u"Wanderer"),
                      0);
            const FrameId play = FrGetChild(selection, UI_CHSEL_CHILD_PLAY);
            ASSERT_NE(play, 0u);
            FrNotifyParent(play, 6, 0, 0);
        });
        FrameId view = 0;
        ASSERT_TRUE(Pump([&] {
            InContext([&] { view = FrGetChild(Game(), UI_GAME_CHILD_VIEW); });
            return view != 0;
        })) << "the game view did not start";
        const std::vector<std::vector<uint32_t>> requests = game.TakeSeen().serverRequests;
        EXPECT_EQ(requests.size(), requestsBefore + 1) << "one game-server request for the play";
    }
    // Frames of the UI drawn on the device.
    void Frames(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) InContext([] { DrawFrame(); });
    }
    // The client's messages reach the peer; the peer's answers reach the client.
    void Exchange() {
        InContext([&] {
            MsgConnFlush(gamepeer::Conn());
            gamepeer::Bytes out = m_transport.Take();
            if (!out.empty()) {
                ASSERT_TRUE(m_peer.server.Receive(out.data(), uint32_t(out.size())));
            }
            m_peer.Step();
            const gamepeer::Bytes in = m_peer.server.TakeOutput();
            if (!in.empty()) {
                ASSERT_EQ(MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr),
                          1u);
            }
        });
    }
    void ConnectPeer() { ConnectGamePeer(m_peer.server, m_transport); }

    static constexpr uint32_t kWidth = 320, kHeight = 240;
    HArchive m_archive = nullptr;
    FrameId m_root = 0;
    uint32_t m_deviceId = 0;
    bool m_ui = false;
    CTsGamePeer m_peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    gamepeer::CTransport m_transport;
};
