// The whole road of a login over real loopback sockets: the auth peer and
// the game peer listen on the loopback interface, the platform's sockets
// carry every byte, and the peers check what the client sends with their
// own key exchange, digests and message tables.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GcTestContext.h"
#include "LoopbackPeer_win.h"
#include "TsAuthPeer.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcGameCmd.h"

namespace {

using gccontext::RecordOf;

// One secret for both peers: the program's key block then fits both.
constexpr uint8_t kSecret[24] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93,
                                 0x23, 0x84, 0x62, 0x64, 0x33, 0x83, 0x27, 0x95,
                                 0x02, 0x88, 0x41, 0x97, 0x16, 0x93, 0x99, 0x37};
constexpr uint8_t kKey[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// One listening peer: the bytes before the key record (the hello), then the
// message server.
struct Peer {
    Peer(CTsMsgServer& s, size_t helloBytes) : server(s), helloSize(helloBytes) {}
    CTsMsgServer& server;
    LoopbackPeer net;
    size_t helloSize;
    std::vector<uint8_t> hello;
    bool keyReplied = false;
    bool closed = false;

    // Takes what the client sent so far; false when the stream was malformed.
    bool Take() {
        if (net.peer == INVALID_SOCKET || closed) return true;
        std::vector<uint8_t> got;
        for (;;) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(net.peer, &set);
            timeval tv{0, 0};
            if (select(0, &set, nullptr, nullptr, &tv) != 1) break;
            char buf[65536];
            const int r = recv(net.peer, buf, sizeof(buf), 0);
            if (r <= 0) {
                closed = true;
                break;
            }
            got.insert(got.end(), buf, buf + r);
        }
        size_t at = 0;
        while (hello.size() < helloSize && at < got.size()) hello.push_back(got[at++]);
        if (at < got.size() && !server.Receive(got.data() + at, uint32_t(got.size() - at)))
            return false;
        return true;
    }
    void Give() {
        const std::vector<uint8_t> out = server.TakeOutput();
        if (!out.empty() && net.peer != INVALID_SOCKET && !closed) net.Send(out.data(), out.size());
    }
};

class GcFlowTest : public testing::Test, protected gccontext::CGcTestContext {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        auth = std::make_unique<CTsAuthPeer>(kSecret, sizeof(kSecret));
        game = std::make_unique<CTsGamePeer>(kSecret, sizeof(kSecret));
        gccontext::SetTestAccount(*auth);
        authPeer = std::make_unique<Peer>(auth->server, GC_AUTH_HELLO_SIZE);
        gamePeer = std::make_unique<Peer>(game->server, GC_GAME_HELLO_SIZE);
        ASSERT_TRUE(authPeer->net.Listen());
        ASSERT_TRUE(gamePeer->net.Listen());
        auth->gamePort = gamePeer->net.port;

        gccontext::UseKeyOf(auth->server);

        std::u16string text = u"127.0.0.1:";
        for (char c : std::to_string(authPeer->net.port)) text.push_back(char16_t(c));
        ASSERT_EQ(GcConnSetAuthServer(text.c_str()), 1u);

        // The game server's port is the one the server client starts with.
        ASSERT_NO_FATAL_FAILURE(StartClient(gamePeer->net.port));
    }
    void TearDown() override {
        authPeer->net.ClosePeer();
        gamePeer->net.ClosePeer();
        Pump([] { return GcSrvCount() == 0; });
        ShutdownClient();
        EXPECT_EQ(GcConnLiveCount(), 0u);
        GcConnForgetAuthServer();
        Stop();
        MsgKeyBlockSet(nullptr);
        WSACleanup();
    }

    // Moves bytes both ways until done() (at most about 10 seconds).
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            // The user interface flushes the message connections from its frames.
            InContext([] { GcPoll(); });
            for (Peer* p : {authPeer.get(), gamePeer.get()}) {
                EXPECT_TRUE(p->Take());
                if (!p->keyReplied && p->server.HasClientKey()) {
                    p->keyReplied = true;
                    p->server.SendKeyReply(kKey);
                    if (p == authPeer.get()) auth->Greet();
                }
                if (p == authPeer.get()) {
                    EXPECT_TRUE(auth->Step()) << auth->problem;
                }
                p->Give();
            }
            if (done()) return true;
            Sleep(10);
        }
        ADD_FAILURE() << "session " << GcAuthGetSession(nullptr) << ", events " << Notices().size()
                      << ", auth messages " << auth->codes.size() << ", game messages "
                      << game->server.received.size();
        return false;
    }
    uint32_t PeerCount(uint32_t code) const {
        uint32_t n = 0;
        for (uint32_t c : auth->codes) n += c == code;
        return n;
    }

    std::unique_ptr<CTsAuthPeer> auth;
    std::unique_ptr<CTsGamePeer> game;
    std::unique_ptr<Peer> authPeer, gamePeer;
};

TEST_F(GcFlowTest, LoginCharactersPlayHandOverPingLeaveLogout) {
    // The auth connection: hello, key exchange, greeting.
    ASSERT_TRUE(authPeer->net.Accept());
    ASSERT_TRUE(Pump([this] {
        return GcAuthGetSession(nullptr) == 0 && Count(GC_EVENT_SESSION) == 1 && PeerCount(35) == 1;
    }));
    ASSERT_EQ(authPeer->hello.size(), GC_AUTH_HELLO_SIZE);
    EXPECT_EQ(PeerCount(1), 1u);
    EXPECT_EQ(PeerCount(2), 1u);
    EXPECT_EQ(PeerCount(35), 1u);
    ASSERT_EQ(Count(GC_EVENT_SESSION), 1u);

    // Login: the peer checks the challenge over the credential digest.
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
    const GcLoginRecord login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    EXPECT_EQ(login.result, 0u);
    EXPECT_EQ(auth->loginsAccepted, 1u);
    EXPECT_EQ(std::u16string(login.character), u"Alpha");
    EXPECT_EQ(GcGetLoginState(), 1u);

    // The character list.
    ASSERT_EQ(GcGetCharacterCount(), 2u);
    GcCharInfo info;
    ASSERT_EQ(GcGetCharacterInfoAt(1, &info), 1u);
    EXPECT_EQ(std::u16string(info.name), u"Beta");
    EXPECT_EQ(info.restriction, 8u);

    // Play, then a game server on the loopback interface.
    InContext([] { GcPlayCharacter(u"Beta"); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_PLAY) == 1; }));
    EXPECT_EQ(RecordOf<GcPlayRecord>(Last(GC_EVENT_PLAY)).result, 0u);
    EXPECT_EQ(auth->played, u"Beta");
    InContext([] { GcRequestGameServerDefault(); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_GAME_SERVER) == 1; }));
    const GcGameServerRecord gs = RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER));
    ASSERT_EQ(gs.result, 0u);
    EXPECT_EQ(PeerCount(41), 1u);
    EXPECT_EQ(ExeAddrGetHost(&gs.address), 0x7F000001u);

    // The hand-over: the 64-byte hello, the key exchange on protocol 0.
    InContext([&] { GcConnectGameServer(gs.a, gs.b, &gs.address, 5, 6, 7); });
    ASSERT_TRUE(gamePeer->net.Accept());
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_CONNECT_GAME) == 1; }));
    EXPECT_EQ(RecordOf<GcConnectGameRecord>(Last(GC_EVENT_CONNECT_GAME)).result, 0u);
    const uint32_t words[5] = {gs.a, gs.b, 5, 6, 7};
    EXPECT_EQ(
        CTsGamePeer::CheckHello(gamePeer->hello, 36652, words, auth->sessionValue, auth->playKey),
        "");
    ASSERT_NE(GcGameGetConn(), nullptr);

    // Ping and the frame-time query.
    game->SendPing(250);
    game->SendFrameQuery();
    ASSERT_TRUE(Pump([this] { return game->server.received.size() == 1; }));
    EXPECT_EQ(TsWord(game->server.received[0], 0), 11u);
    EXPECT_EQ(TsWord(game->server.received[0], 4), 40u);
    uint32_t latest = 0, average = 0;
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 250u);
    EXPECT_EQ(average, 250u);

    // Leaving: message 9 first, the socket closes some seconds later.
    InContext([] { GcLeaveGameServer(); });
    ASSERT_TRUE(Pump([this] { return gamePeer->closed; }));
    ASSERT_EQ(game->server.received.size(), 2u);
    EXPECT_EQ(TsWord(game->server.received[1], 0), 9u);
    ASSERT_TRUE(Pump([] { return GcGameGetConn() == nullptr && GcGameIsConnecting() == 0; }));
    EXPECT_EQ(GcGameGetFailure(), uint32_t(GC_GAME_LEFT));

    // Logout: message 13, the account state cleared.
    InContext([] { GcLogout(); });
    ASSERT_TRUE(Pump([this] { return PeerCount(13) == 1; }));
    EXPECT_EQ(GcGetCharacterCount(), 0u);
    EXPECT_EQ(GcGetLoginState(), 0u);
}

}  // namespace
