// The local world's auth and game servers: the settings they write parse,
// and the client's own server client logs in to them with the test account.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GcTestContext.h"
#include "LwGame_win.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/ZvSettings.h"
#include "TsCrypto.h"
#include "client/core/CfgSettings.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/DiagReport.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"
#include "client/net/GcGameCmd.h"

namespace {

using gccontext::RecordOf;

// Hex, most significant digit first, to little-endian bytes.
std::vector<uint8_t> pLe(const std::string& hex) {
    std::vector<uint8_t> out((hex.size() + 1) / 2);
    for (size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[hex.size() - 1 - i];
        const int d = c <= '9' ? c - '0' : c - 'a' + 10;
        out[i / 2] |= uint8_t(d << (4 * (i % 2)));
    }
    return out;
}

class LocalWorldTest : public testing::Test, protected gccontext::CGcTestContext {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        ASSERT_TRUE(game.Start());
    }
    void TearDown() override {
        ShutdownClient();
        game.Stop();
        GcConnForgetAuthServer();
        Stop();
        CfgSettingsShutdown();
        MsgKeyBlockSet(nullptr);
        TvkSetPublicKey(nullptr);
        DiagResetSettings();
        WSACleanup();
    }
    // Flushes the client's connections until done() (at most about 20 seconds).
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            InContext([] { GcPoll(); });
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }

    // The local world's settings in force.
    void ApplySettings() {
        const std::string text = "zv-settings 1\n" + game.Settings();
        uint32_t bad = 0;
        ASSERT_TRUE(CfgSettingsLoadText(text.data(), uint32_t(text.size()), &bad)) << bad;
        ASSERT_EQ(ZvSettingsApply(), 0u);
    }
    // A client whose connections go to the port, logged in as the test account.
    void StartAndLogIn(uint16_t port) {
        ASSERT_NO_FATAL_FAILURE(StartClient(port));
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }));
        InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
        ASSERT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 0u);
    }

    CLwGame game;
};

}  // namespace

TEST_F(LocalWorldTest, SettingsPointTheClientAtLivePeers) {
    const std::string text = "zv-settings 1\n" + game.Settings();
    // Only public values: the address, the group and the server's public value.
    EXPECT_NE(text.find("auth.server = 127.0.0.1:" + std::to_string(game.AuthPort()) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("msg.generator = 2\n"), std::string::npos);
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(text.data(), uint32_t(text.size()), &bad)) << bad;
    EXPECT_EQ(std::strlen(CfgSettingsGet("msg.prime")), 128u);
    EXPECT_EQ(std::strlen(CfgSettingsGet("msg.server-public")), 128u);
    ASSERT_EQ(ZvSettingsApply(), 0u);

    // The client now holds the local world's public key ...
    const std::vector<uint8_t> modulus = pLe(CLwGame::kRsaModulus);
    ASSERT_EQ(modulus.size(), 256u);
    EXPECT_EQ(std::memcmp(TvkGetPublicKey()->modulus, modulus.data(), 256), 0);
    // ... whose private half, kept by the local world, undoes it (the peer's
    // own arithmetic): m^(e*d) = m mod n.
    const std::vector<uint8_t> message = pLe("1234567890abcdef0fedcba987654321");
    std::vector<uint8_t> sealed, opened;
    ASSERT_TRUE(TsModExp(message, pLe(CLwGame::kRsaExponent), modulus, sealed));
    ASSERT_TRUE(TsModExp(sealed, pLe(CLwGame::kRsaPrivateExponent), modulus, opened));
    opened.resize(message.size());
    EXPECT_EQ(opened, message);

    ASSERT_NO_FATAL_FAILURE(StartClient(game.GamePort()));
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }))
        << "no greeting from the auth server";
    GcLoginRecord login{};
    InContext([] { GcLogin(u"tester@example", u"wrong horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
    login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    EXPECT_NE(login.result, 0u);
    EXPECT_EQ(game.LoginsRefused(), 1u);
    InContext([] { GcLogin(u"someone@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 2; }));
    login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    EXPECT_NE(login.result, 0u);
    EXPECT_EQ(game.LoginsRefused(), 2u);
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 3; }));
    login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    EXPECT_EQ(login.result, 0u);
    EXPECT_EQ(std::u16string(login.character), u"Wanderer");
    EXPECT_EQ(game.LoginsAccepted(), 1u);
    // The account's two characters, both listed and playable.
    const char16_t* const names[] = {u"Wanderer", u"Lantern Keeper"};
    for (uint32_t i = 0; i < 3; ++i) {
        GcCharInfo info{};
        uint32_t got = 0;
        InContext([&] { got = GcGetCharacterInfoAt(i, &info); });
        if (i == 2) {
            EXPECT_EQ(got, 0u) << "a third character";
            break;
        }
        ASSERT_EQ(got, 1u) << i;
        EXPECT_EQ(std::u16string(info.name), names[i]);
        EXPECT_EQ(info.deleteTimer, 0u);
        EXPECT_EQ(info.restriction, GC_CHAR_PLAYABLE);
    }
}

// Deleting one character and renaming the other over the real sockets: the
// next login lists only the renamed one.
TEST_F(LocalWorldTest, DeleteAndRenameReachTheNextLogin) {
    ASSERT_NO_FATAL_FAILURE(ApplySettings());
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(game.GamePort()));

    InContext([] { GcDeleteCharacter(u"Wanderer"); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_DELETE_CHARACTER) == 1; }));
    EXPECT_EQ(RecordOf<GcDeleteRecord>(Last(GC_EVENT_DELETE_CHARACTER)).result, 0u);
    InContext([] { GcRenameCharacter(u"Lantern Keeper", u"Lamplighter"); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_RENAME) == 1; }));
    EXPECT_EQ(RecordOf<GcRenameRecord>(Last(GC_EVENT_RENAME)).result, 0u);
    GcCharInfo gone{};
    uint32_t found = 0;
    InContext([&] { found = GcGetCharacterInfo(u"Wanderer", &gone) != nullptr; });
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(gone.deleteTimer, GC_CHAR_DELETE_TIMER);  // kept until the next login

    InContext([] { GcLogout(); });
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 2; }));
    ASSERT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 0u);
    uint32_t count = 0;
    GcCharInfo only{};
    InContext([&] {
        count = GcGetCharacterCount();
        GcGetCharacterInfoAt(0, &only);
    });
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(only.name), u"Lamplighter");
}

// The program starts its server client on the port of its file servers
// (what the file client reports once it has one), and reaches every game
// server on that port, whatever port the auth server's answer names. So the
// local world started as LocalWorld.exe starts it must take game connections
// on its file servers' port: a character creation connection and, after it,
// the play connection of a listed character.
TEST_F(LocalWorldTest, GameConnectionsOnTheFileServersPortReachTheGameServer) {
    static FsServerConfig configs[3];
    std::unique_ptr<CFsLoopback> files;
    std::string error;
    ASSERT_TRUE(LwStartServers(&game, &files, configs, 3, &error)) << error;
    files->Start();
    ASSERT_NO_FATAL_FAILURE(ApplySettings());
    // The file server on 127.0.0.3, as the one the file client settled on.
    const uint16_t filePort = files->Port(3);
    ASSERT_NE(filePort, 0);
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(filePort));

    // Request word a: 3 asks for a creation server (message 41), 1 for a
    // district (message 41 too); the answer names 127.0.0.1.
    struct Case {
        const char16_t* play;  // the character played first, or none
        uint32_t a, b;
    };
    const Case cases[] = {{nullptr, 3, 0x10}, {u"Lantern Keeper", 1, 5}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE(n);
        if (c.play) {
            const char16_t* name = c.play;
            InContext([name] { GcPlayCharacter(name); });
            ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_PLAY) == 1; }));
            ASSERT_EQ(RecordOf<GcPlayRecord>(Last(GC_EVENT_PLAY)).result, 0u);
        }
        InContext([c] {
            GcRequestGameServer(c.a, c.b, 0, GC_TERRITORY_CURRENT, nullptr, nullptr, nullptr, 0);
        });
        ASSERT_TRUE(Pump([this, n] { return Count(GC_EVENT_GAME_SERVER) == n; }));
        const GcGameServerRecord gs = RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER));
        ASSERT_EQ(gs.result, 0u);
        EXPECT_EQ(ExeAddrGetHost(&gs.address), 0x7F000001u);
        const CLwGame::Seen seen = game.TakeSeen();
        ASSERT_EQ(seen.serverRequests.size(), n);
        EXPECT_EQ(seen.serverRequests.back()[0], 41u);
        EXPECT_EQ(seen.serverRequests.back()[1], c.a);

        // The hello's word c is the request word: 3 is character creation.
        const uint32_t kind = c.a;
        InContext([&gs, kind] { GcConnectGameServer(gs.a, gs.b, &gs.address, kind, 2, 3); });
        ASSERT_TRUE(Pump([this, n] { return Count(GC_EVENT_CONNECT_GAME) == n; }));
        EXPECT_EQ(RecordOf<GcConnectGameRecord>(Last(GC_EVENT_CONNECT_GAME)).result, 0u);
        EXPECT_EQ(game.GameHellos(), n);
        EXPECT_EQ(game.GameKeyed(), n);
        if (c.a == 3) {
            uint32_t up = 0;
            InContext([&up] { up = GcGameGetConn() != nullptr; });
            EXPECT_EQ(up, 1u);
        } else {
            // A play connection enters the local world's map: it names the
            // instance (what this bare client, without the game's modules,
            // cannot read).
            bool instance = false;
            for (int i = 0; i < 200 && !instance; ++i, Sleep(10))
                for (const std::string& line : game.TakeLog())
                    instance = instance || line.find("0x175 instance") != std::string::npos;
            EXPECT_TRUE(instance);
        }

        InContext([] { GcLeaveGameServer(); });
        ASSERT_TRUE(Pump([] { return GcGameGetConn() == nullptr && GcGameIsConnecting() == 0; }));
    }
}

// Every agent of a map has its own id: the client keeps one view per id, so a
// second agent under a taken id replaces the first one's figure.
TEST_F(LocalWorldTest, EachAgentOfAMapHasItsOwnId) {
    ASSERT_NO_FATAL_FAILURE(ApplySettings());
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(game.GamePort()));

    // The outpost (map 1) and the explorable area (map 2), each entered anew.
    const uint32_t maps[] = {1, 2};
    uint32_t n = 0;
    for (const uint32_t map : maps) {
        ++n;
        SCOPED_TRACE(map);
        InContext([] {
            GcRequestGameServer(1, 5, 0, GC_TERRITORY_CURRENT, nullptr, nullptr, nullptr, 0);
        });
        ASSERT_TRUE(Pump([this, n] { return Count(GC_EVENT_GAME_SERVER) == n; }));
        const GcGameServerRecord gs = RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER));
        ASSERT_EQ(gs.result, 0u);
        game.TakeLog();
        InContext([&gs, map] { GcConnectGameServer(gs.a, gs.b, &gs.address, 1, map, 3); });
        ASSERT_TRUE(Pump([this, n] { return Count(GC_EVENT_CONNECT_GAME) == n; }));
        ASSERT_EQ(RecordOf<GcConnectGameRecord>(Last(GC_EVENT_CONNECT_GAME)).result, 0u);

        // The entering sequence's "agent N appears" lines, up to "all agents reported".
        std::map<uint32_t, std::string> seen;
        std::vector<std::string> twice;
        bool reported = false;
        for (int i = 0; i < 500 && !reported; ++i, Sleep(10))
            for (const std::string& line : game.TakeLog()) {
                if (line.find("0x204 all agents reported") != std::string::npos) reported = true;
                const size_t at = line.find("0x200 agent ");
                if (at == std::string::npos || reported) continue;
                const uint32_t id = uint32_t(std::strtoul(line.c_str() + at + 12, nullptr, 10));
                if (!seen.emplace(id, line).second) twice.push_back(seen[id] + " / " + line);
            }
        ASSERT_TRUE(reported);
        EXPECT_GE(seen.size(), 3u);
        EXPECT_TRUE(twice.empty()) << twice.front();

        InContext([] { GcLeaveGameServer(); });
        ASSERT_TRUE(Pump([] { return GcGameGetConn() == nullptr && GcGameIsConnecting() == 0; }));
    }
}
