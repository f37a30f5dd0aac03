#pragma once
// The client against the local world's auth and game servers, for the Wine
// tests that run the program's own tables: sockets, the install texts, the
// world started and its settings applied, a download front end whose file
// servers send nothing, the test's event context with the program's network
// and UI tables installed; turning the context until something arrives; the
// game root's frames; a game connection to a loopback game peer.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Engine/frame/FrTree.h"
#include "GcTestContext.h"
#include "LwGame_win.h"
#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvUi.h"
#include "client/core/CfgSettings.h"
#include "client/core/Param.h"
#include "client/game/CharMsg.h"
#include "client/game/GamePeerFixture.h"
#include "client/net/DiagReport.h"
#include "client/net/DnApi.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"
#include "platform/InInstall.h"

class ZvLwClientWineTest : public testing::Test, protected gccontext::CGcTestContext {
protected:
    // Sockets and the install texts, first of all.
    static void StartPlatform() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        static const char* const kInstallTexts[IN_TEXT_COUNT] = {
            "Zarvane Test", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
        InInstallInit(kInstallTexts, IN_TEXT_COUNT);
    }
    // The local world's servers and the settings they give the client.
    void StartWorld() {
        ParamShutdown();
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        ASSERT_TRUE(game.Start());
        const std::string text = "zv-settings 1\n" + game.Settings();
        uint32_t bad = 0;
        ASSERT_TRUE(CfgSettingsLoadText(text.data(), uint32_t(text.size()), &bad)) << bad;
        ASSERT_EQ(ZvSettingsApply(), 0u);
        DnHooks dn{};
        dn.requestFiles = [](const uint32_t*, uint32_t, uint32_t) { return 1u; };
        dn.cancelRequest = [](uint32_t) {};
        dn.getRequestState = [](uint32_t) { return 2u; };
        dn.setMode = [](uint32_t) {};
        dn.update = [] { return 0u; };
        DnSetHooks(&dn);
    }
    // The event context, with the program's tables (the mission client keeps
    // its state in the context) and the game connections on the world's port.
    void StartClient() {
        ASSERT_NO_FATAL_FAILURE(CGcTestContext::Start());
        const uint32_t port = game.GamePort();
        InContext([port] {
            ZvNetInstall();
            ZvUiInstall();
            ZvNetGcApiInit(port);
        });
        m_client = true;
    }
    // After the context's own clean-up: the world, the context, the settings.
    void StopWorld() {
        game.Stop();
        Stop();
    }
    static void StopSettings() {
        CharMsgSetSender(nullptr);
        DnSetHooks(nullptr);
        GcConnForgetAuthServer();
        CfgSettingsShutdown();
        MsgKeyBlockSet(nullptr);
        TvkSetPublicKey(nullptr);
        DiagResetSettings();
        ParamShutdown();
    }
    static void StopPlatform() {
        InInstallShutdown();
        WSACleanup();
    }

    // Turns the context and the client's connections until done() (about 20 seconds at most).
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            InContext([] { GcPoll(); });
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    // Logs in with the local world's test account: the accepted login's record.
    void LogIn(GcLoginRecord* login) {
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }))
            << "no greeting from the auth server";
        InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
        *login = gccontext::RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
        ASSERT_EQ(login->result, 0u);
    }
    // The game root and one of the pregame frame's children.
    static FrameId Game() { return FrGetChild(FrGetChild(0, 0), 2); }
    static FrameId PregameChild(uint32_t id) {
        return FrGetChild(FrGetChild(Game(), UI_GAME_CHILD_PREGAME), id);
    }
    // Opens the game connection to a loopback game peer and makes it the
    // character messages' connection.
    void ConnectGamePeer(CTsMsgServer& server, gamepeer::CTransport& transport) {
        const uint8_t seed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
        InContext([&] {
            MsgKeySettings keys{};
            keys.generator = kTsServerGenerator;
            std::memcpy(keys.prime, kTsServerPrime, 64);
            const gamepeer::Bytes pub = server.PublicValue();
            std::memcpy(keys.serverPublic, pub.data(), 64);
            uint8_t block[MSG_KEY_BLOCK_SIZE];
            MsgKeyBlockBuild(&keys, block);
            gamepeer::Conn() =
                MsgConnConnect(&transport, 0, gamepeer::OnKey, MSG_KEY_BLOCK_SIZE, block, 20, seed);
            ASSERT_NE(gamepeer::Conn(), nullptr);
            gamepeer::Bytes record = transport.Take();
            ASSERT_TRUE(server.Receive(record.data(), uint32_t(record.size())));
            server.SendKeyReply(gamepeer::kRc4Key);
            gamepeer::Bytes reply = server.TakeOutput();
            ASSERT_EQ(
                MsgConnReceive(gamepeer::Conn(), reply.data(), uint32_t(reply.size()), nullptr),
                1u);
            CharMsgSetSender(gamepeer::SendOnConn);
        });
    }

    CLwGame game;
    bool m_client = false;
};
