// The server client end to end against the loopback auth and game peers:
// the platform's sockets are driven by hand, every byte goes through the
// key exchange and RC4 of both sides, and the peers check what the client
// sends with their own digests and message tables.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "GcConnTestUtil.h"
#include "GcTestContext.h"
#include "HeapWatch.h"
#include "TsAuthPeer.h"
#include "TsSocialFriends.h"
#include "Base/compress/CmpApi.h"
#include "Base/rtl/File.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/game/Friend.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcGameCmd.h"
#include "client/net/GcPortal.h"

namespace {

using gccontext::Posted;
using gccontext::RecordOf;
using gccontext::UseKeyOf;
using gctest::LogCapture;

constexpr uint32_t kPort = 6113;
constexpr uint8_t kAuthSecret[24] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93,
                                     0x23, 0x84, 0x62, 0x64, 0x33, 0x83, 0x27, 0x95,
                                     0x02, 0x88, 0x41, 0x97, 0x16, 0x93, 0x99, 0x37};
constexpr uint8_t kGameSecret[24] = {0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45,
                                     0x23, 0x53, 0x60, 0x28, 0x74, 0x71, 0x35, 0x26,
                                     0x62, 0x49, 0x77, 0x57, 0x24, 0x70, 0x93, 0x69};
constexpr uint8_t kKey[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

struct Sock {
    ExeAddr address{};
    uint32_t connectValue = 0;
    std::vector<uint8_t> initial, sent;
    uintptr_t user = 0;
    uint32_t shutdowns = 0;
    bool connected = false, closed = false, failed = false;
};

struct Net {
    std::deque<Sock> socks;
};
Net g;

ExeSocket* AsExe(Sock* s) { return reinterpret_cast<ExeSocket*>(s); }

void Close(Sock& s) {
    if (!s.connected || s.closed) return;
    s.closed = true;
    GcConnSocketProc(AsExe(&s), EXE_SOCK_CLOSED, nullptr, &s.user);
}

uint32_t FConnect(uint32_t* id, const ExeAddr* address, ExeSocketProc, uint32_t connectValue,
                  const void* initial, uint32_t size, uint32_t, uint32_t) {
    Sock& s = g.socks.emplace_back();
    s.address = *address;
    s.connectValue = connectValue;
    s.initial.assign(static_cast<const uint8_t*>(initial),
                     static_cast<const uint8_t*>(initial) + size);
    *id = uint32_t(g.socks.size());
    return 10035;
}
// Ending every pending connect: each fails (retries included) at once.
void FClose(ExeSocketProc, ExeSocket* socket) {
    if (socket) return;
    for (size_t i = 0; i < g.socks.size(); ++i) {
        Sock& s = g.socks[i];
        if (s.connected || s.failed) continue;
        s.failed = true;
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        uintptr_t user = 0;
        GcConnSocketProc(nullptr, EXE_SOCK_FAILED, &d, &user);
    }
}
uint32_t FSend(ExeSocket* socket, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    reinterpret_cast<Sock*>(socket)->sent.insert(reinterpret_cast<Sock*>(socket)->sent.end(), p,
                                                 p + size);
    return 1;
}
// The platform answers a shutdown with the socket's close notice.
void FShutdown(ExeSocket* socket, uint32_t) {
    Sock* s = reinterpret_cast<Sock*>(socket);
    ++s->shutdowns;
    Close(*s);
}
void FDestroy(ExeSocket*) {}
void FNagle(ExeSocket*, uint32_t) {}

std::u16string Name(const char16_t* s) { return std::u16string(s); }

class GcApiTest : public testing::Test, protected gccontext::CGcTestContext {
protected:
    void SetUp() override {
        ExeApi& api = FakePlatform();
        api.socketConnect = FConnect;
        api.socketClose = FClose;
        api.socketSend = FSend;
        api.socketSendNotify = FSend;
        api.socketShutdown = FShutdown;
        api.socketDestroy = FDestroy;
        api.socketSetNagle = FNagle;
        g = Net{};
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        auth = std::make_unique<CTsAuthPeer>(kAuthSecret, sizeof(kAuthSecret));
        game = std::make_unique<CTsGamePeer>(kGameSecret, sizeof(kGameSecret));
        gccontext::SetTestAccount(*auth);
        auth->gamePort = kPort;
        auth->prefsCopy = {9, 8, 7};
        ASSERT_EQ(GcConnSetAuthServer(u"127.0.0.1:6112"), 1u);
        ASSERT_NO_FATAL_FAILURE(StartClient(kPort));
        ASSERT_EQ(g.socks.size(), 1u);
    }
    void TearDown() override {
        ShutdownClient();
        EXPECT_EQ(GcConnLiveCount(), 0u);
        GcConnForgetAuthServer();
        GcPortalUse(nullptr, nullptr);
        Stop();
        MsgKeyBlockSet(nullptr);
    }
    void Data(Sock& s, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> copy = bytes;
        ExeSockRecvData d{0, 0, copy.data(), uint32_t(copy.size()), 0};
        GcConnSocketProc(AsExe(&s), EXE_SOCK_DATA, &d, &s.user);
    }
    void Connect(Sock& s) {
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        d.peer = s.address;
        s.connected = true;
        ASSERT_EQ(GcConnSocketProc(AsExe(&s), EXE_SOCK_CONNECTED, &d, &s.user), 1u);
        Pass();
    }
    // Moves bytes both ways until both sides are quiet.
    void Pump(Sock& s, CTsMsgServer& server, CTsAuthPeer* peer) {
        for (int i = 0; i < 30; ++i) {
            InContext([] { GcPoll(); });
            bool moved = false;
            if (!s.sent.empty()) {
                EXPECT_TRUE(server.Receive(s.sent.data(), uint32_t(s.sent.size())));
                s.sent.clear();
                moved = true;
            }
            if (peer) {
                EXPECT_TRUE(peer->Step()) << peer->problem;
            }
            std::vector<uint8_t> out = server.TakeOutput();
            if (!out.empty() && !s.closed) {
                Data(s, out);
                moved = true;
            }
            Pass();
            if (!moved) return;
        }
    }
    void PumpAuth() { Pump(g.socks[0], auth->server, auth.get()); }
    // Connects the auth socket, runs the key exchange and the greeting.
    void OpenAuth() {
        UseKeyOf(auth->server);
        Connect(g.socks[0]);
        ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
        g.socks[0].sent.clear();
        ASSERT_TRUE(auth->server.HasClientKey());
        auth->server.SendKeyReply(kKey);
        PumpAuth();
        auth->Greet();
        PumpAuth();
        ASSERT_EQ(GcAuthGetSession(nullptr), 0);
    }
    void LoginOk() {
        InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
        PumpAuth();
        ASSERT_EQ(Count(GC_EVENT_LOGIN), 1u);
        ASSERT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 0u);
    }
    uint32_t PeerCount(uint32_t code) const {
        uint32_t n = 0;
        for (uint32_t c : auth->codes) n += c == code;
        return n;
    }

    std::unique_ptr<CTsAuthPeer> auth;
    std::unique_ptr<CTsGamePeer> game;
};

TEST_F(GcApiTest, LoginCharacterListPlayHandOverAndLeave) {
    EXPECT_EQ(GcIsAuthSessionUp(), 0xFFFFFFFFu);  // no session yet: its status
    int32_t region = 5;
    EXPECT_EQ(GcGetServerRegion(&region), -1);
    EXPECT_EQ(region, -1);
    OpenAuth();
    // The peer greets with its event value 77 (TsAuthPeer eventValue).
    EXPECT_EQ(GcGetServerRegion(&region), 0);
    EXPECT_EQ(region, 77);
    EXPECT_EQ(GcIsAuthSessionUp(), 0u);
    EXPECT_EQ(PeerCount(1), 1u);  // user and computer names
    EXPECT_EQ(PeerCount(2), 1u);  // build and machine id
    EXPECT_EQ(PeerCount(35), 1u);
    ASSERT_EQ(Count(GC_EVENT_SESSION), 1u);
    EXPECT_EQ(RecordOf<uint32_t>(Last(GC_EVENT_SESSION)), 77u);

    auth->accountStatus = 2;
    auth->agreementVersion = 9;
    LoginOk();
    EXPECT_EQ(auth->loginsAccepted, 1u);
    const GcLoginRecord login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    EXPECT_EQ(Name(login.account), u"tester@example");
    EXPECT_EQ(Name(login.character), u"Alpha");  // none given: the first of the list
    EXPECT_EQ(login.territory, 3u);
    EXPECT_EQ(login.region, 2u);
    EXPECT_EQ(login.word3, 0xABu);
    EXPECT_EQ(login.extraValue, 2u);
    EXPECT_EQ(login.byteValue, 9u);
    EXPECT_EQ(login.counter, 1234u);
    EXPECT_EQ(login.access, 0x11u);
    EXPECT_EQ(login.features, 0x22u);
    EXPECT_EQ(std::memcmp(login.sessionValue, auth->sessionValue, 16), 0);
    EXPECT_EQ(login.libraryFlag, 0u);
    EXPECT_EQ(Count(GC_EVENT_EXTRA_VALUE), 1u);
    EXPECT_GE(Count(GC_EVENT_ACCOUNT_STATE), 1u);
    // After the login answer: system information, OS version, and the
    // status 1 that a login without a character name asks for.
    EXPECT_EQ(PeerCount(15), 1u);
    EXPECT_EQ(PeerCount(19), 1u);
    EXPECT_EQ(PeerCount(14), 1u);
    EXPECT_EQ(GcGetLoginState(), 1u);
    EXPECT_EQ(GcGetCharacterCount(), 2u);
    GcCharInfo info;
    ASSERT_EQ(GcGetCharacterInfoAt(0, &info), 1u);
    EXPECT_EQ(Name(info.name), u"Alpha");
    EXPECT_EQ(info.dataSize, 3u);
    EXPECT_EQ(info.restriction, 7u);
    // Each listed character carries an id of its own.
    GcCharInfo second;
    ASSERT_EQ(GcGetCharacterInfoAt(1, &second), 1u);
    EXPECT_NE(std::memcmp(info.description, second.description, 16), 0);
    EXPECT_EQ(GcGetCharacterInfoAt(2, &info), 0u);
    EXPECT_EQ(GcGetAccountEntitlement(89), 2u);
    EXPECT_EQ(GcGetAccountEntitlement(7), 1u);
    EXPECT_EQ(GcGetAccountEntitlement(8), 0u);
    ASSERT_FALSE(auth->keepAlive.empty());
    for (uint32_t k : auth->keepAlive) EXPECT_EQ(k & 1, 1u);

    InContext([] { GcPlayCharacter(u"Beta"); });
    EXPECT_EQ(GcCurrentCharacter()[0], 0);  // forgotten as soon as it is sent
    PumpAuth();
    EXPECT_EQ(auth->played, u"Beta");
    ASSERT_EQ(Count(GC_EVENT_PLAY), 1u);
    const GcPlayRecord play = RecordOf<GcPlayRecord>(Last(GC_EVENT_PLAY));
    EXPECT_EQ(play.result, 0u);
    EXPECT_EQ(std::memcmp(play.gameKey, auth->playKey, 16), 0);

    InContext([] { GcRequestGameServerDefault(); });
    PumpAuth();
    EXPECT_EQ(PeerCount(41), 1u);  // a = 11: the form without the value
    EXPECT_EQ(PeerCount(37), 0u);
    ASSERT_EQ(Count(GC_EVENT_GAME_SERVER), 1u);
    const GcGameServerRecord gs = RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER));
    EXPECT_EQ(gs.result, 0u);
    EXPECT_EQ(gs.a, 0x100u + 41);
    EXPECT_EQ(gs.b, 0x200u);
    EXPECT_EQ(gs.lastWord, 0x300u);
    EXPECT_EQ(ExeAddrGetHost(&gs.address), 0x7F000001u);

    InContext([&] { GcConnectGameServer(gs.a, gs.b, &gs.address, 5, 6, 7); });
    ASSERT_EQ(g.socks.size(), 2u);
    Sock& gsock = g.socks[1];
    EXPECT_EQ(ExeAddrGetPort(&gsock.address), kPort);
    const uint32_t words[5] = {gs.a, gs.b, 5, 6, 7};
    EXPECT_EQ(
        CTsGamePeer::CheckHello(gsock.initial, 36652, words, auth->sessionValue, auth->playKey),
        "");
    UseKeyOf(game->server);
    Connect(gsock);
    ASSERT_TRUE(game->server.Receive(gsock.sent.data(), uint32_t(gsock.sent.size())));
    gsock.sent.clear();
    game->server.SendKeyReply(kKey);
    Pump(gsock, game->server, nullptr);
    ASSERT_EQ(Count(GC_EVENT_CONNECT_GAME), 1u);
    const GcConnectGameRecord cg = RecordOf<GcConnectGameRecord>(Last(GC_EVENT_CONNECT_GAME));
    EXPECT_EQ(cg.result, 0u);
    EXPECT_EQ(cg.e, 7u);
    ASSERT_NE(GcGameGetConn(), nullptr);

    game->SendPing(250);
    game->SendFrameQuery();
    Pump(gsock, game->server, nullptr);
    uint32_t latest = 0, average = 0;
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 250u);
    EXPECT_EQ(Count(GC_EVENT_PING), 1u);
    ASSERT_EQ(game->server.received.size(), 1u);
    EXPECT_EQ(TsWord(game->server.received[0], 0), 11u);
    EXPECT_EQ(TsWord(game->server.received[0], 4), 40u);  // no frames counted

    // Leaving sends message 9 first; the socket closes 4 seconds later.
    InContext([] {
        GcLeaveGameServer();
        GcLeaveGameServer();
    });
    ASSERT_TRUE(game->server.Receive(gsock.sent.data(), uint32_t(gsock.sent.size())));
    gsock.sent.clear();
    ASSERT_EQ(game->server.received.size(), 2u);
    EXPECT_EQ(TsWord(game->server.received[1], 0), 9u);
    EXPECT_EQ(gsock.shutdowns, 0u);  // 2 seconds on
    Pass();
    EXPECT_EQ(gsock.shutdowns, 0u);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(gsock.shutdowns, 1u);
    Pass();  // the close notice
    Pass();  // the destroy notice
    EXPECT_EQ(GcGameGetConn(), nullptr);
    EXPECT_EQ(GcGameIsConnecting(), 0u);
    EXPECT_EQ(GcGameGetFailure(), uint32_t(GC_GAME_LEFT));

    InContext([] { GcLogout(); });
    PumpAuth();
    EXPECT_EQ(PeerCount(13), 1u);
    EXPECT_EQ(GcGetCharacterCount(), 0u);
    EXPECT_EQ(GcGetLoginState(), 0u);
    EXPECT_EQ(GcGetAccountAccess(1), 0u);
}

TEST_F(GcApiTest, LoginDigestAndPasswordPathAreCheckedByThePeer) {
    OpenAuth();
    InContext([] { GcLogin(u"Tester@Example", u"wrong horse", u"Beta", nullptr, 0); });
    PumpAuth();
    EXPECT_EQ(auth->loginsRefused, 1u);
    ASSERT_EQ(Count(GC_EVENT_LOGIN), 1u);
    EXPECT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 5u);
    EXPECT_EQ(GcGetLoginState(), 0u);

    // A login in again without the password is refused: no secret was kept.
    uint32_t queued = 1;
    InContext([&] { queued = GcRelogin(); });
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(GcPendingCount(), 0u);
}

TEST_F(GcApiTest, PasswordPathChosenByTheGreeting) {
    auth->loginPath = 1;
    OpenAuth();
    InContext([] { GcLogin(u"TESTER@example", u"correct horse", u"Beta", nullptr, 0); });
    PumpAuth();
    EXPECT_EQ(PeerCount(18), 1u);
    EXPECT_EQ(PeerCount(4), 0u);
    EXPECT_EQ(auth->loginsAccepted, 1u);
    EXPECT_EQ(Name(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).character), u"Beta");
    EXPECT_EQ(PeerCount(14), 0u);  // a character name was given
}

TEST_F(GcApiTest, OneRequestInFlightAndCancelMasks) {
    OpenAuth();
    LoginOk();
    InContext([] {
        GcDeleteCharacter(u"Beta");
        GcDeleteCharacter(u"Gamma");
    });
    InContext([] { GcPoll(); });
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    EXPECT_EQ(auth->server.received.back().size() > 4 ? TsWord(auth->server.received.back(), 0) : 0,
              7u);
    uint32_t sevens = 0;
    for (const auto& m : auth->server.received) sevens += TsWord(m, 0) == 7;
    EXPECT_EQ(sevens, 1u);  // the second waits for the first's answer
    PumpAuth();
    ASSERT_EQ(Count(GC_EVENT_DELETE_CHARACTER), 2u);
    EXPECT_EQ(auth->selected, u"Gamma");
    // A deleted character keeps its entry with the deletion timer; a name the
    // list does not hold is not added.
    GcCharInfo beta;
    ASSERT_NE(GcGetCharacterInfo(u"Beta", &beta), nullptr);
    EXPECT_EQ(beta.deleteTimer, 3600u);
    EXPECT_EQ(GcGetCharacterInfo(u"Gamma", nullptr), nullptr);
    EXPECT_EQ(GcGetCharacterCount(), 2u);

    // A waiting account request holds a game-server request back; cancelling
    // the game-server requests leaves the account request alone.
    const size_t before = auth->codes.size();
    InContext([] {
        GcAccountResendValidation();
        GcRequestGameServerDefault();
        GcCancelRequestsByMask(GC_CANCEL_GAME);
    });
    InContext([] { GcPoll(); });
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    auth->Step();
    ASSERT_GT(auth->codes.size(), before);
    EXPECT_EQ(auth->codes.back(), 23u);
    const uint32_t id = TsWord(auth->server.received.back(), 4);
    TsPack done(3);
    done.Value(id).Value(0);
    auth->server.SendPacked(done.Bytes().data(), uint32_t(done.Bytes().size()));
    PumpAuth();
    ASSERT_EQ(Count(GC_EVENT_RESEND_VALIDATION), 1u);
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_RESEND_VALIDATION)).result, 0u);
    ASSERT_EQ(Count(GC_EVENT_GAME_SERVER), 1u);
    EXPECT_EQ(RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER)).result, 1u);
    EXPECT_EQ(PeerCount(41), 0u);

    // Everything, by mask and by kind.
    InContext([] {
        GcAccountResendValidation();
        GcCancelRequestsByMask(GC_CANCEL_ALL);
        GcRunRequests();
    });
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_RESEND_VALIDATION)).result, 1u);
    InContext([] {
        GcAccountResendValidation();
        GcCancelRequests(GC_REQ_ACCOUNT_23);
    });
    EXPECT_EQ(Count(GC_EVENT_RESEND_VALIDATION), 3u);
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_RESEND_VALIDATION)).result, 1u);
    EXPECT_EQ(GcPendingCount(), 0u);
}

TEST_F(GcApiTest, PreferenceUploadChunksAndRepeats) {
    uint32_t r = 9;
    const std::vector<uint8_t> small = {1, 2};
    InContext([&] { r = GcUploadAccountPrefs(2, small.data()); });
    EXPECT_EQ(r, 0u);  // no server copy yet
    OpenAuth();
    LoginOk();
    InContext([&] { r = GcUploadAccountPrefs(3, auth->prefsCopy.data()); });
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(GcPendingCount(), 0u);  // equal to the server's copy: nothing sent

    struct Case {
        uint32_t size;
        std::vector<uint32_t> chunks;
    } cases[] = {{1024, {512, 512}}, {1000, {512, 488}}, {512, {512}}, {1, {1}}, {0, {}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.size);
        for (uint32_t i = 0; i < c.size; ++i) bytes[i] = uint8_t(i * 7 + c.size);
        auth->chunkSizes.clear();
        const uint32_t starts = auth->uploadStarts;
        InContext([&] { r = GcUploadAccountPrefs(c.size, bytes.data()); });
        PumpAuth();
        EXPECT_EQ(auth->uploadStarts, starts + 1) << c.size;
        EXPECT_EQ(auth->chunkSizes, c.chunks) << c.size;
        EXPECT_EQ(auth->uploaded, bytes) << c.size;
        EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_UPLOAD_PREFS)).result, 0u);
        // The same bytes again: no second upload.
        InContext([&] { r = GcUploadAccountPrefs(c.size, bytes.data()); });
        PumpAuth();
        EXPECT_EQ(auth->uploadStarts, starts + 1) << c.size;
    }
}

TEST_F(GcApiTest, KeepAliveEvery120Seconds) {
    OpenAuth();
    const size_t first = auth->keepAlive.size();
    EXPECT_EQ(first, 1u);  // sent with the greeting
    for (int i = 0; i < 110; ++i) Pass();
    PumpAuth();
    EXPECT_EQ(auth->keepAlive.size(), first);
    for (int i = 0; i < 15; ++i) Pass();
    PumpAuth();
    EXPECT_EQ(auth->keepAlive.size(), first + 1);
    for (uint32_t k : auth->keepAlive) EXPECT_EQ(k & 1, 1u);
}

// Answers that do not fit: a log line and the answer ignored, or the
// connection closed so that the waiting request fails; never an assertion.
TEST_F(GcApiTest, BadAnswersAreIgnoredOrCloseTheConnection) {
    OpenAuth();
    LoginOk();
    LogCapture log;
    const uint32_t events = uint32_t(Notices().size());
    // Results and data answers for ids that wait for nothing, or of another kind.
    std::vector<std::vector<uint8_t>> ignored;
    ignored.push_back(TsPack(3).Value(0xDEADBEEF).Value(0).Bytes());
    ignored.push_back(TsPack(20).Value(12345).Value(1).Bytes());
    ignored.push_back(TsPack(27).Value(1).Value(1).Value(1).Value(0).Bytes());
    uint8_t desc[16] = {};
    ignored.push_back(
        TsPack(7).Value(777).Fixed(desc, 16).Value(0).Text(u"Ghost", 20).Counted({1}, 64).Bytes());
    for (const auto& m : ignored) auth->server.SendPacked(m.data(), uint32_t(m.size()));
    PumpAuth();
    EXPECT_EQ(Notices().size(), events);
    EXPECT_EQ(GcGetCharacterCount(), 2u);
    EXPECT_TRUE(log.Contains("does not wait"));
    EXPECT_FALSE(g.socks[0].closed);

    // A game server of another address family closes the connection; the
    // waiting request fails as a lost connection.
    auth->gamePort = 0;
    InContext([] { GcRequestGameServerDefault(); });
    InContext([] { GcPoll(); });
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    const uint32_t id = TsWord(auth->server.received.back(), 4);
    uint8_t v6[24] = {23, 0};
    auth->server.SendPacked(
        TsPack(9).Value(id).Value(1).Value(2).Fixed(v6, 24).Value(3).Bytes().data(),
        uint32_t(TsPack(9).Value(id).Value(1).Value(2).Fixed(v6, 24).Value(3).Bytes().size()));
    PumpAuth();
    EXPECT_TRUE(log.Contains("family 23 refused"));
    EXPECT_EQ(g.socks[0].shutdowns, 1u);
    ASSERT_EQ(Count(GC_EVENT_GAME_SERVER), 1u);
    // The connection the request went out on is gone: a lost connection
    // (7), not "no auth server reachable" (58).
    EXPECT_EQ(RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER)).result, 7u);
}

// A login whose auth connection the server closes while the login waits
// for its answer ends as a lost connection (7).
TEST_F(GcApiTest, LoginWhoseConnectionDropsWhileWaitingEndsAsLost) {
    OpenAuth();
    const size_t before = auth->server.received.size();
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    InContext([] { GcPoll(); });
    // The login went out; the server reads it and closes instead of answering.
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    bool login = false;
    for (size_t i = before; i < auth->server.received.size(); ++i) {
        const uint32_t code = TsWord(auth->server.received[i], 0) & 0xFFFF;
        login = login || code == 4 || code == 18;
    }
    ASSERT_TRUE(login);
    EXPECT_EQ(Count(GC_EVENT_LOGIN), 0u);
    Close(g.socks[0]);
    for (int i = 0; i < 5 && Count(GC_EVENT_LOGIN) == 0; ++i) Pass();
    ASSERT_EQ(Count(GC_EVENT_LOGIN), 1u);
    EXPECT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 7u);
}

// A login whose auth server cannot be reached (every connect, retries
// included, fails) ends with 58 and sends nothing.
TEST_F(GcApiTest, LoginWhoseAuthServerCannotBeReachedEndsAsUnreachable) {
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    for (int round = 0; round < 10 && Count(GC_EVENT_LOGIN) == 0; ++round) {
        for (size_t i = 0; i < g.socks.size(); ++i) {
            Sock& s = g.socks[i];
            if (s.connected || s.failed) continue;
            s.failed = true;
            ExeSockConnectData d{};
            d.connectValue = s.connectValue;
            uintptr_t user = 0;
            GcConnSocketProc(nullptr, EXE_SOCK_FAILED, &d, &user);
        }
        Pass();
    }
    ASSERT_EQ(Count(GC_EVENT_LOGIN), 1u);
    EXPECT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 58u);
    for (const Sock& s : g.socks) EXPECT_TRUE(s.sent.empty());
}

TEST_F(GcApiTest, EndlessCachedFileIsCutOff) {
    OpenAuth();
    LogCapture log;
    std::vector<uint8_t> chunk(4096, 0x5A);
    for (int i = 0; i < 9 && !g.socks[0].closed; ++i) {
        auto m = TsPack(23).Counted(chunk, 4096).Bytes();
        auth->server.SendPacked(m.data(), uint32_t(m.size()));
        PumpAuth();
    }
    EXPECT_TRUE(log.Contains("cached data file above"));
    EXPECT_TRUE(g.socks[0].closed);
    EXPECT_EQ(Count(GC_EVENT_CACHE_DONE), 0u);
}

TEST_F(GcApiTest, CachedFileOfOneChunkAndAnEmptyChunk) {
    OpenAuth();
    std::vector<uint8_t> bad = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    auto m = TsPack(23).Counted(bad, 4096).Bytes();
    auth->server.SendPacked(m.data(), uint32_t(m.size()));
    PumpAuth();
    EXPECT_EQ(Count(GC_EVENT_CACHE_DONE), 0u);  // no closing chunk yet
    EXPECT_EQ(GcGetCacheState(), 0xFFFFFFFFu);
    auto end = TsPack(23).Counted({}, 4096).Bytes();
    auth->server.SendPacked(end.data(), uint32_t(end.size()));
    PumpAuth();
    EXPECT_EQ(Count(GC_EVENT_CACHE_DONE), 1u);  // dropped (bad CRC), still reported
    EXPECT_EQ(GcGetCacheState(), 0u);
    EXPECT_FALSE(g.socks[0].closed);
}

// ---- The portal library through a stand-in table ---------------------------------------

struct PortalLog {
    std::vector<std::string> calls;
    ExeAddr server{};
    std::u16string tokenAccount;
    uint8_t user[16] = {0xEE, 0xEE};
};
PortalLog g_portal;

const GcPortalApi kStandIn = {
    [] {
        g_portal.calls.push_back("init");
        return 1u;
    },
    [](uint32_t, uint32_t, const ExeAddr* server, const void*) {
        g_portal.calls.push_back("initParams");
        g_portal.server = *server;
        return 1u;
    },
    [] { g_portal.calls.push_back("cleanup"); },
    [] { g_portal.calls.push_back("destroy"); },
    [](GcPortalNotifyProc, uint32_t) { g_portal.calls.push_back("register"); },
    [](const char16_t*, const char16_t*, const char16_t*) {
        g_portal.calls.push_back("login");
        return 1u;
    },
    [] { return 0u; },
    [] { return static_cast<const uint8_t*>(g_portal.user); },
    [](const char16_t*) {
        g_portal.calls.push_back("list");
        return 1u;
    },
    [](const char16_t*, const char16_t* account) {
        g_portal.calls.push_back("token");
        g_portal.tokenAccount = account;
        return 1u;
    },
    [] { g_portal.calls.push_back("cancel"); },
    [](uintptr_t out[2]) { out[0] = 1, out[1] = 2; },
};

TEST_F(GcApiTest, PortalLibraryIsNotLoadedWithoutASigningKey) {
    // SetUp ran GcApiInit: the library was refused and the login falls back.
    EXPECT_EQ(GcPortalIsLoaded(), 0u);
    EXPECT_EQ(ParamGetFlag(PARAM_OLDAUTH), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_NEWAUTH), 0u);
    OpenAuth();
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 1); });
    PumpAuth();
    EXPECT_EQ(auth->loginsAccepted, 1u);
}

TEST_F(GcApiTest, PortalNotificationsThroughAStandIn) {
    g_portal = PortalLog{};
    InContext([] { GcPortalUse(&kStandIn, u"10.1.2.3"); });
    EXPECT_EQ(g_portal.calls, std::vector<std::string>{"initParams"});
    EXPECT_EQ(ExeAddrGetHost(&g_portal.server), 0x0A010203u);
    EXPECT_EQ(ExeAddrGetPort(&g_portal.server), 6600u);
    InContext([] { GcPortalUse(&kStandIn, u"not an address"); });
    EXPECT_EQ(ExeAddrGetHost(&g_portal.server), 0u);

    struct Case {
        uint32_t code;
        std::vector<uint8_t> data;
        uint32_t result;  // of event 14; 0: none posted
        uint32_t libraryFlag;
        const char* line;
    };
    auto words = [](uint32_t count) {
        std::vector<uint8_t> d(4 + 128);
        std::memcpy(d.data(), &count, 4);
        const char16_t name[] = u"Main";
        std::memcpy(d.data() + 4, name, sizeof(name));
        return d;
    };
    const Case cases[] = {
        {0, words(42), 242, 1, nullptr},
        {0, words(17), 17, 1, nullptr},
        {4, words(0), 244, 1, "No Zv1 account associated with this portal account"},
        {4, words(2), 245, 1, "Too many Zv1 accounts associated with this portal account (n=2)"},
        {5, words(0), 243, 0, "Unknown PortalNotify code = PORTAL_NOTIFY_MIGRATE_ACCOUNT"},
        {16, words(0), 243, 0, "Unknown PortalNotify code = PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK"},
        {3, words(0), 243, 0, "Unknown PortalNotify code = PORTAL_NOTIFY_UNKNOWN_CODE"},
        {99, words(0), 243, 0, "Unknown PortalNotify code = PORTAL_NOTIFY_UNKNOWN_CODE"},
        {6, words(0), 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        g_portal.calls.clear();
        const uint32_t before = Count(GC_EVENT_LOGIN);
        InContext([&] { GcPortalNotify(c.code, c.data.data()); });
        Pass();
        if (c.result) {
            ASSERT_EQ(Count(GC_EVENT_LOGIN), before + 1) << c.code;
            const GcLoginRecord r = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
            EXPECT_EQ(r.result, c.result) << c.code;
            EXPECT_EQ(r.libraryFlag, c.libraryFlag) << c.code;
        } else {
            EXPECT_EQ(Count(GC_EVENT_LOGIN), before) << c.code;
        }
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1u) << c.line;
        }
        EXPECT_TRUE(std::find(g_portal.calls.begin(), g_portal.calls.end(), "token") ==
                    g_portal.calls.end());
    }
    // A login result of 0 asks for the accounts; one account asks for its token.
    g_portal.calls.clear();
    InContext([&] { GcPortalNotify(0, words(0).data()); });
    EXPECT_EQ(g_portal.calls, std::vector<std::string>{"list"});
    InContext([&] { GcPortalNotify(4, words(1).data()); });
    EXPECT_EQ(g_portal.tokenAccount, u"Main");
    InContext([&] { GcPortalNotify(1, words(5).data()); });
    EXPECT_EQ(RecordOf<uint32_t>(Last(GC_EVENT_PORTAL_205)), 5u);

    // A token makes a login request that sends message 56 with it.
    LogCapture log;
    OpenAuth();
    GcPortalToken token{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    InContext([&] { GcPortalNotify(2, &token); });
    EXPECT_EQ(log.Count("Portal login success"), 1u);
    InContext([] { GcPoll(); });
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    const auto& m56 = auth->server.received.back();
    ASSERT_EQ(TsWord(m56, 0), 56u);
    EXPECT_EQ(m56[8], 0xEE);  // the user id
    EXPECT_EQ(m56[24], 1);    // the token
    EXPECT_EQ(m56[39], 16);
    InContext([] { GcCancelRequests(GC_REQ_LOGIN); });
    EXPECT_EQ(g_portal.calls.back(), "cancel");
}

// ---- Account, character and store requests against the peer ----------------------------

std::u16string Text(const char16_t* s) { return std::u16string(s); }

class GcRequestTest : public GcApiTest {
protected:
    // Queues in the context, lets the peer answer and returns the event's record.
    template <class R>
    R Round(std::function<void()> job, uint32_t event) {
        const uint32_t before = Count(event);
        InContext(std::move(job));
        PumpAuth();
        EXPECT_EQ(Count(event), before + 1) << "event " << event;
        EXPECT_EQ(GcPendingCount(), 0u) << "event " << event;
        return RecordOf<R>(Last(event));
    }
};

TEST_F(GcRequestTest, AccountRequestsRoundTrip) {
    OpenAuth();
    LoginOk();

    auto n24 = Round<GcAccountNameRecord>([] { GcAccountRequest24(u"Someone Else"); },
                                          GC_EVENT_ACCOUNT_24);
    EXPECT_EQ(n24.result, 0u);
    EXPECT_EQ(Text(n24.name), u"Someone Else");
    EXPECT_EQ(auth->lastName, u"Someone Else");

    // Each string is cut to its field: 27, 27, 31, 31, 11, 27, 27 characters.
    const std::u16string longText(40, u'x');
    const char16_t* strings[7] = {u"Street 1",      u"",        u"Town", u"Region",
                                  longText.c_str(), u"Country", u"12345"};
    auto set = Round<GcResultRecord>([&] { GcSetAccountAddress(strings); }, GC_EVENT_SET_ADDRESS);
    EXPECT_EQ(set.result, 0u);
    ASSERT_EQ(auth->address.size(), 7u);
    EXPECT_EQ(auth->address[0], u"Street 1");
    EXPECT_EQ(auth->address[4], std::u16string(11, u'x'));
    auto get = Round<GcAddressRecord>([] { GcGetAccountAddress(); }, GC_EVENT_GET_ADDRESS);
    EXPECT_EQ(get.result, 0u);
    EXPECT_EQ(Text(get.s1), u"Street 1");
    EXPECT_EQ(Text(get.s3), u"Town");
    EXPECT_EQ(Text(get.s5), std::u16string(11, u'x'));
    EXPECT_EQ(Text(get.s7), u"12345");

    // Answer 14: ten bytes hold two whole pairs.
    auth->pairsValue = 0xA14;
    auth->pairBytes = {1, 0, 2, 0, 0xFF, 0xFF, 4, 0, 9, 9};
    auto pairs = Round<GcPairsRecord>([] { GcAccountContentQuery(); }, GC_EVENT_ACCOUNT_CONTENT);
    EXPECT_EQ(pairs.result, 0u);
    EXPECT_EQ(pairs.value, 0xA14u);
    EXPECT_EQ(pairs.count, 2u);
    EXPECT_EQ(pairs.pairs[0][0], 1u);
    EXPECT_EQ(pairs.pairs[0][1], 2u);
    EXPECT_EQ(pairs.pairs[1][0], 0xFFFFu);
    EXPECT_EQ(pairs.pairs[1][1], 4u);
    EXPECT_EQ(pairs.pairs[2][0], 0u);

    // Message 11 carries x, z, y; answer 26 counts by index.
    auth->districts = {{0, 5}, {10, 7}, {3, 1}};
    auto d =
        Round<GcDistrictRecord>([] { GcRequestDistrictCounts(1, 2, 3); }, GC_EVENT_DISTRICT_COUNTS);
    EXPECT_EQ(d.result, 0u);
    EXPECT_EQ(auth->districtWords, (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(d.x, 1u);
    EXPECT_EQ(d.y, 2u);
    EXPECT_EQ(d.z, 3u);
    EXPECT_EQ(d.total, 13u);
    EXPECT_EQ(d.counts[0], 5u);
    EXPECT_EQ(d.counts[3], 1u);
    EXPECT_EQ(d.counts[10], 7u);

    auto code = Round<GcResultRecord>([] { GcSendLoginCode(u"123456789"); }, GC_EVENT_LOGIN_CODE);
    EXPECT_EQ(code.result, 0u);
    EXPECT_EQ(auth->loginCode, u"123456789");
    auto r53 = Round<GcStoreValueRecord>([] { GcRequestSlotOffer(); }, GC_EVENT_SLOT_OFFER);
    EXPECT_EQ(r53.value, 0x5353u);

    // The server's error code reaches the record as it is.
    auth->answerResult = 31;
    auto refused = Round<GcResultRecord>([] { GcStoreClose(); }, GC_EVENT_STORE_45);
    EXPECT_EQ(refused.result, 31u);
}

TEST_F(GcRequestTest, CharacterAndFriendRequests) {
    OpenAuth();
    LoginOk();
    const uint8_t desc[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const uint8_t data[5] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    auto made = Round<GcCreateCharacterRecord>([&] { GcCreateCharacter(u"Gamma", desc, 5, data); },
                                               GC_EVENT_CREATE_CHARACTER);
    EXPECT_EQ(made.result, 0u);
    EXPECT_EQ(made.dataSize, 5u);
    EXPECT_EQ(Text(made.name), u"Gamma");
    EXPECT_EQ(std::memcmp(made.data, data, 5), 0);
    EXPECT_EQ(auth->createdCharacter, u"Gamma");
    EXPECT_EQ(auth->createdData, std::vector<uint8_t>(data, data + 5));
    GcCharInfo gamma;
    ASSERT_NE(GcGetCharacterInfo(u"Gamma", &gamma), nullptr);
    EXPECT_EQ(std::memcmp(gamma.description, desc, 16), 0);
    EXPECT_EQ(gamma.dataSize, 5u);
    EXPECT_EQ(gamma.data[4], 0xC5);

    auto renamed =
        Round<GcRenameRecord>([] { GcRenameCharacter(u"Beta", u"Delta"); }, GC_EVENT_RENAME);
    EXPECT_EQ(renamed.result, 0u);
    EXPECT_EQ(Text(renamed.newName), u"Delta");
    EXPECT_EQ(Text(renamed.oldName), u"Beta");
    EXPECT_EQ(PeerCount(42), 1u);
    GcCharInfo delta;
    ASSERT_NE(GcGetCharacterInfo(u"Delta", &delta), nullptr);
    EXPECT_EQ(delta.restriction, 0u);  // was 8
    EXPECT_EQ(GcGetCharacterInfo(u"Beta", nullptr), nullptr);
    // The second form: message 55, event 203; a name the list does not hold
    // is ignored (no entry appears under either name).
    const uint32_t count = GcGetCharacterCount();
    auto alt = Round<GcRenameRecord>([] { GcCharacterRenamePaid(u"Nobody", u"Epsilon"); },
                                     GC_EVENT_RENAME_ALT);
    EXPECT_EQ(alt.result, 0u);
    EXPECT_EQ(PeerCount(55), 1u);
    EXPECT_EQ(GcGetCharacterInfo(u"Epsilon", nullptr), nullptr);
    EXPECT_EQ(GcGetCharacterInfo(u"Nobody", nullptr), nullptr);
    EXPECT_EQ(GcGetCharacterCount(), count);
    // A refused rename changes nothing.
    auth->answerResult = 12;
    auto no = Round<GcRenameRecord>([] { GcRenameCharacter(u"Alpha", u"Zeta"); }, GC_EVENT_RENAME);
    EXPECT_EQ(no.result, 12u);
    EXPECT_NE(GcGetCharacterInfo(u"Alpha", nullptr), nullptr);
    auth->answerResult = 0;

    // The server's text (answer 4) replaces the name; an empty one does not.
    auth->friendText = u"Pal Corrected";
    auto pal = Round<GcFriendRecord>([] { GcAddFriend(u"pal", 9); }, GC_EVENT_FRIEND);
    EXPECT_EQ(pal.result, 0u);
    EXPECT_EQ(pal.value, 9u);
    EXPECT_EQ(Text(pal.first), u"");
    EXPECT_EQ(Text(pal.name), u"Pal Corrected");
    EXPECT_EQ(auth->friendNames[0], u"pal");
    auth->friendText.clear();
    auto pair = Round<GcFriendRecord>([] { GcAddFriendPair(u"Me", u"You", 4); }, GC_EVENT_FRIEND);
    EXPECT_EQ(pair.value, 4u);
    EXPECT_EQ(Text(pair.first), u"Me");
    EXPECT_EQ(Text(pair.name), u"You");
    EXPECT_EQ(PeerCount(26), 1u);
    EXPECT_EQ(auth->friendNames, (std::vector<std::u16string>{u"Me", u"You"}));

    // Sends without a request.
    InContext([] {
        GcSetLoginOption(3);
        GcSendCommText(u"hello there");
    });
    PumpAuth();
    EXPECT_EQ(auth->loginOption, 3u);
    EXPECT_EQ(auth->commText, u"hello there");

    // A character summary goes out as message 28 with the name and key; one
    // over 64 bytes is refused before anything is sent.
    uint8_t key[16], bytes[65];
    for (uint8_t i = 0; i < 16; ++i) key[i] = uint8_t(0xA0 + i);
    for (uint8_t i = 0; i < 65; ++i) bytes[i] = uint8_t(i * 3);
    uint32_t sent[2] = {};
    InContext([&] {
        sent[0] = GcSendCharacterSummary(u"Hero", key, 8, bytes);
        sent[1] = GcSendCharacterSummary(u"Hero", key, 65, bytes);
    });
    PumpAuth();
    EXPECT_EQ(sent[0], 1u);
    EXPECT_EQ(sent[1], 0u);
    EXPECT_EQ(auth->summaries, 1u);
    EXPECT_EQ(auth->summaryName, u"Hero");
    EXPECT_EQ(auth->summaryKey, std::vector<uint8_t>(key, key + 16));
    EXPECT_EQ(auth->summary, std::vector<uint8_t>(bytes, bytes + 8));
}

// The friend client's server lists go out through the auth client: one name,
// or the two-name form when the character name differs; a known record moved
// to the other server list is asked for again with that list. The server's
// answer fills the friend table.
TEST_F(GcRequestTest, TheFriendClientsServerListsGoThroughTheAuthServer) {
    OpenAuth();
    LoginOk();
    FriendStart();
    FriendTableReset();
    auto buddy = Round<GcFriendRecord>([] { FriendAdd(u"Buddy", nullptr, 1); }, GC_EVENT_FRIEND);
    EXPECT_EQ(auth->friendNames, (std::vector<std::u16string>{u"Buddy", u""}));
    EXPECT_EQ(auth->friendValue, 1u);
    EXPECT_EQ(PeerCount(12), 1u);
    EXPECT_EQ(FriendFindByName(u"Buddy"), nullptr);  // not before the answer
    FriendOnAuthAnswer(&buddy);
    const FriendRecord* added = FriendFindByName(u"Buddy");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->type, 1u);
    EXPECT_EQ(FriendGetCount(1), 1u);

    Round<GcFriendRecord>([] { FriendAdd(u"Buddy Two", u"Second Char", 1); }, GC_EVENT_FRIEND);
    EXPECT_EQ(auth->friendNames, (std::vector<std::u16string>{u"Buddy Two", u"Second Char"}));
    EXPECT_EQ(PeerCount(26), 1u);

    const uint32_t buddyId = added->id;
    auto moved =
        Round<GcFriendRecord>([buddyId] { FriendChangeType(buddyId, 2); }, GC_EVENT_FRIEND);
    EXPECT_EQ(auth->friendNames, (std::vector<std::u16string>{u"Buddy", u""}));
    EXPECT_EQ(auth->friendValue, 2u);
    EXPECT_EQ(PeerCount(12), 2u);
    EXPECT_EQ(FriendGet(buddyId)->type, 1u);  // until the answer
    FriendOnAuthAnswer(&moved);
    EXPECT_EQ(FriendGet(buddyId)->type, 2u);
    EXPECT_EQ(FriendGetCount(2), 1u);
    FriendStop();
    FriendShutdown();
}

// The friend service's reports over the auth connection: setting the own
// status asks the local world's service for both lists (answers 32 and 33),
// and the friend client's listener puts them into the friend table. Bad
// reports are logged and ignored; the connection goes on.
TEST_F(GcRequestTest, TheFriendServiceReportsFillTheFriendTable) {
    OpenAuth();
    LoginOk();
    TsSocialFriendsServe(auth.get());
    InContext([] {
        FriendTableReset();
        FriendStart();
        FriendSetStatus(1);
    });
    PumpAuth();
    EXPECT_EQ(auth->friendStatus, 1u);
    struct Want {
        const char16_t* name;
        uint32_t type, status, map;
    };
    const Want wants[] = {
        {u"Ada Stone", 1, 1, 1}, {u"Bram Holt", 1, 0, 0}, {u"Grumble Vex", 2, 0, 0}};
    for (const Want& w : wants) {
        const FriendRecord* r = FriendFindByName(w.name);
        ASSERT_NE(r, nullptr) << "a listed name is missing";
        EXPECT_EQ(r->type, w.type);
        EXPECT_EQ(r->status, w.status);
        EXPECT_EQ(r->mapId, w.map);
    }
    EXPECT_EQ(FriendGetCount(1), 2u);
    EXPECT_EQ(FriendGetCount(2), 1u);

    // Ignored: a status past 4, a flag past 1, no name; then Bram Holt comes
    // on line on map 7 and the connection still carries it.
    auth->Send(TsSocialFriendReport(32, {u"Bram Holt", 5, 7}));
    auth->Send(TsPack(32).Value(0).Value(7).Value(1).Value(2).Text(u"Bram Holt", 20));
    auth->Send(TsSocialFriendReport(33, {u"", 1, 0}));
    PumpAuth();
    EXPECT_EQ(FriendFindByName(u"Bram Holt")->status, 0u);
    EXPECT_EQ(FriendGetCount(2), 1u);
    auth->Send(TsSocialFriendReport(32, {u"Bram Holt", 1, 7}));
    PumpAuth();
    EXPECT_EQ(FriendFindByName(u"Bram Holt")->status, 1u);
    EXPECT_EQ(FriendFindByName(u"Bram Holt")->mapId, 7u);
    EXPECT_EQ(Count(GC_EVENT_NOTICE_32), 5u);  // 2 + 2 + 1: each report of list 32 arrived
    // The own status as the friend service hears it: 4 (away before login)
    // is sent as online; stopping sends offline.
    InContext([] { FriendSetStatus(3); });
    PumpAuth();
    EXPECT_EQ(auth->friendStatus, 3u);
    InContext([] { FriendSetStatus(4); });
    PumpAuth();
    EXPECT_EQ(auth->friendStatus, 1u);
    InContext([] { FriendStop(); });
    PumpAuth();
    EXPECT_EQ(auth->friendStatus, 0u);
    FriendShutdown();
}

// Deletion (message 7, event 33) and rename (message 42, event 37): the
// client's list and the peer's own list, which the next login sends back.
TEST_F(GcRequestTest, DeleteAndRenameReachTheNextLogin) {
    OpenAuth();
    LoginOk();
    ASSERT_EQ(GcGetCharacterCount(), 2u);  // Alpha (restriction 7), Beta (8)

    // A refused deletion leaves both lists alone.
    auth->answerResult = 12;
    auto refused =
        Round<GcDeleteRecord>([] { GcDeleteCharacter(u"Alpha"); }, GC_EVENT_DELETE_CHARACTER);
    auth->answerResult = 0;
    EXPECT_EQ(refused.result, 12u);
    GcCharInfo alpha;
    ASSERT_NE(GcGetCharacterInfo(u"Alpha", &alpha), nullptr);
    EXPECT_EQ(alpha.deleteTimer, 0u);
    EXPECT_TRUE(auth->deleted.empty());

    auto gone =
        Round<GcDeleteRecord>([] { GcDeleteCharacter(u"Alpha"); }, GC_EVENT_DELETE_CHARACTER);
    EXPECT_EQ(gone.result, 0u);
    EXPECT_EQ(Text(gone.character), u"Alpha");
    ASSERT_NE(GcGetCharacterInfo(u"Alpha", &alpha), nullptr);
    EXPECT_EQ(alpha.deleteTimer, GC_CHAR_DELETE_TIMER);
    EXPECT_EQ(alpha.deleteTimer, 3600u);
    EXPECT_EQ(auth->deleted, std::vector<std::u16string>{u"Alpha"});

    auto renamed =
        Round<GcRenameRecord>([] { GcRenameCharacter(u"Beta", u"Delta"); }, GC_EVENT_RENAME);
    EXPECT_EQ(renamed.result, 0u);
    EXPECT_EQ(auth->renamesApplied, 1u);

    // Paid renames are counted for this login only.
    EXPECT_EQ(GcGetRenamesUsed(), 0u);
    GcNoteRenameUsed();
    GcNoteRenameUsed();
    EXPECT_EQ(GcGetRenamesUsed(), 2u);

    InContext([] { GcLogout(); });
    PumpAuth();
    EXPECT_EQ(GcGetRenamesUsed(), 0u);
    EXPECT_EQ(GcGetCharacterCount(), 0u);

    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    PumpAuth();
    ASSERT_EQ(Count(GC_EVENT_LOGIN), 2u);
    ASSERT_EQ(RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN)).result, 0u);
    ASSERT_EQ(GcGetCharacterCount(), 1u);
    GcCharInfo only;
    ASSERT_EQ(GcGetCharacterInfoAt(0, &only), 1u);
    EXPECT_EQ(Text(only.name), u"Delta");
    EXPECT_EQ(only.restriction, 0u);  // was 8 before the rename
    EXPECT_EQ(only.deleteTimer, 0u);
    EXPECT_EQ(GcGetCharacterInfoAt(1, &only), 0u);
}

// The store's link password and a payment's card fields pass through the
// request's text copies and its growing byte block: once the answers are in,
// no block of the client heap, freed or live, holds them in clear.
TEST_F(GcRequestTest, StoreSecretsLeaveNoCopyInTheHeap) {
    OpenAuth();
    LoginOk();
    CHeapWatch watch({HeapWatchUtf16("linkpass42"), HeapWatchUtf16("4111222233334444"),
                      HeapWatchUtf16("HolderName"), HeapWatchUtf16("BankField")});
    Round<GcStoreValueRecord>([] { GcStoreLinkAccount(u"linkname", u"linkpass42"); },
                              GC_EVENT_STORE_VALUE);
    const uint32_t list1[2] = {11, 12}, list2[2] = {21, 22}, five[5] = {1, 2, 3, 4, 5};
    // Long fields behind the secret ones make the request's block move.
    const std::u16string longer(60, u'x');
    const char16_t* s[14] = {u"HolderName",       u"s2",          u"s3",   u"s4",        u"s5",
                             u"4111222233334444", u"s7",          u"1/29", u"BankField", u"s10",
                             longer.c_str(),      longer.c_str(), u"s13",  u"987"};
    Round<GcStoreWordsRecord>([&] { GcStorePurchase(2, list1, list2, five, s); },
                              GC_EVENT_STORE_PURCHASE);
    EXPECT_GT(watch.Freed(), 0u);
    EXPECT_EQ(watch.FreedHits(), 0u);
    EXPECT_EQ(watch.LiveHits(), 0u);
}

TEST_F(GcRequestTest, StoreRequestsAndTheirRecords) {
    OpenAuth();
    LoginOk();
    // Answer 30 holds 1..8 with w6 the float 1.0 (0x3F800000).
    const uint32_t w[8] = {1, 2, 3, 4, 5, 0x3F800000, 7, 8};
    std::memcpy(auth->storeWords, w, sizeof(w));
    const uint32_t kept[8] = {1, 3, 2, 4, 5, 0xBF800000, 7, 8};  // w6 = -1.0f

    auto r29 = Round<GcResultRecord>([] { GcStoreOpen(77); }, GC_EVENT_STORE_VALUE);
    EXPECT_EQ(Last(GC_EVENT_STORE_VALUE).data.size(), 4u);  // nothing after the result
    EXPECT_EQ(r29.result, 0u);
    EXPECT_EQ(auth->storeValue, 77u);

    const uint32_t five[5] = {1, 2, 3, 4, 5};
    const char16_t* sixteen[16] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h",
                                   u"i", u"j", u"k", u"l", u"m", u"n", u"o", u"p"};
    auto r31 = Round<GcStoreValueRecord>([&] { GcStoreCreateAccount(five, sixteen); },
                                         GC_EVENT_STORE_VALUE);
    EXPECT_EQ(r31.value, 0x2800u + 31);
    ASSERT_EQ(auth->storeStrings.size(), 16u);
    EXPECT_EQ(auth->storeStrings[15], u"p");
    auto r36 = Round<GcStoreValueRecord>([] { GcStoreLinkAccount(u"first", u"second"); },
                                         GC_EVENT_STORE_VALUE);
    EXPECT_EQ(r36.value, 0x2800u + 36);

    // The purchase: answer 28 comes after answer 30 and takes the first place.
    const uint32_t list1[2] = {11, 12}, list2[2] = {21, 22};
    const char16_t* s[14] = {u"s1",  u"s2",   u"s3", u"s4",  u"s5",  u"4111222233334444",
                             u"s7",  u"1/29", u"s9", u"s10", u"s11", u"s12",
                             u"s13", u"987"};
    auto buy = Round<GcStoreWordsRecord>([&] { GcStorePurchase(2, list1, list2, five, s); },
                                         GC_EVENT_STORE_PURCHASE);
    EXPECT_EQ(buy.result, 0u);
    EXPECT_EQ(buy.words[0], 0x2854u);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(buy.words[i], kept[i]) << i;
    ASSERT_EQ(auth->purchase.size(), 13u);
    EXPECT_EQ(auth->purchase[0], u"44");  // the clear tail of s6: its last two characters
    EXPECT_EQ(auth->purchase[1], u"s1");
    EXPECT_EQ(auth->purchase[7], u"01/29");
    EXPECT_EQ(auth->purchase[12], u"s13");
    EXPECT_EQ(auth->cart, (std::vector<uint32_t>{11, 12}));
    ASSERT_EQ(auth->cipher.size(), 256u);
    EXPECT_NE(auth->cipher, std::vector<uint8_t>(256, 0));
    // Neither the card number nor s14 travels in clear.
    auto inClear = [&](const std::u16string& t) {
        std::vector<uint8_t> b;
        for (char16_t c : t) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
        const auto& in = auth->server.plainIn;
        return std::search(in.begin(), in.end(), b.begin(), b.end()) != in.end();
    };
    EXPECT_FALSE(inClear(u"41112222"));
    EXPECT_FALSE(inClear(u"987"));

    auto phone = Round<GcStoreWordsRecord>([] { GcStorePhonePurchase(1, 2, 3, u"5551234"); },
                                           GC_EVENT_STORE_PHONE);
    EXPECT_EQ(std::memcmp(phone.words, kept, sizeof(kept)), 0);
    EXPECT_EQ(auth->phoneText, u"5551234");
    auto confirm =
        Round<GcPhoneConfirmRecord>([] { GcStorePhoneQuery(4, 5); }, GC_EVENT_PHONE_CONFIRM);
    EXPECT_EQ(confirm.a, 4u);
    EXPECT_EQ(confirm.b, 5u);
    EXPECT_EQ(Text(confirm.s1), u"ab");
    EXPECT_EQ(Text(confirm.s2), u"phone confirmed");
    EXPECT_EQ(Text(confirm.s3), u"0123456789");

    auto out =
        Round<GcCheckoutRecord>([&] { GcStoreQuote(2, list1, list2); }, GC_EVENT_STORE_CHECKOUT);
    EXPECT_EQ(out.result, 0u);
    EXPECT_EQ(out.words[2], 0u);  // left out for the checkout
    EXPECT_EQ(out.words[1], kept[1]);
    EXPECT_EQ(out.words[5], kept[5]);
    EXPECT_EQ(out.count, 3u);
    EXPECT_EQ(out.first[2], 0x102u);
    EXPECT_EQ(out.second[0], 0x200u);
    EXPECT_EQ(out.first[3], 0u);

    // The catalogue, both forms.
    auth->catalogEntries = 3;
    auto cat = Round<GcCatalogRecord>([] { GcStoreGetCatalog(); }, GC_EVENT_STORE_CATALOG);
    EXPECT_EQ(auth->catalogCode, 39u);
    EXPECT_EQ(cat.result, 0u);
    EXPECT_EQ(cat.second, 0x29Bu);
    EXPECT_EQ(cat.first, 0x29Au);
    EXPECT_EQ(cat.count, 3u);
    EXPECT_EQ(cat.word[2], 1002u);
    // Entry i's blocks hold bytes i, i+1, ...: word k of block 1 of entry 1
    // is bytes 1+4k .. 4+4k.
    EXPECT_EQ(cat.block1[0][1], 0x04030201u);
    EXPECT_EQ(cat.block1[3][1], 0x100F0E0Du);
    EXPECT_EQ(cat.block2[0][0], 0x13121110u);
    EXPECT_EQ(cat.block3[3][2], 0x31302F2Eu);
    EXPECT_EQ(Text(cat.text[1]), u"itemB");
    InContext([] { GcStoreGetCatalogUnlinked(); });
    PumpAuth();
    EXPECT_EQ(auth->catalogCode, 48u);
}

TEST_F(GcRequestTest, CatalogueOf128EntriesAndOneMore) {
    OpenAuth();
    LoginOk();
    auth->catalogEntries = 128;
    auto full = Round<GcCatalogRecord>([] { GcStoreGetCatalog(); }, GC_EVENT_STORE_CATALOG);
    EXPECT_EQ(full.result, 0u);
    EXPECT_EQ(full.count, 128u);
    EXPECT_EQ(full.word[127], 1127u);
    LogCapture log;
    auth->catalogEntries = 129;
    auto over = Round<GcCatalogRecord>([] { GcStoreGetCatalog(); }, GC_EVENT_STORE_CATALOG);
    EXPECT_EQ(over.result, uint32_t(GC_CATALOG_OVERFLOW));
    EXPECT_EQ(over.count, 128u);
    EXPECT_EQ(over.second, 0u);  // answer 29 came after the request finished
    EXPECT_TRUE(log.Contains("store catalogue above 128 entries"));
    EXPECT_FALSE(g.socks[0].closed);
}

TEST_F(GcRequestTest, CredentialRequestsCheckedByThePeer) {
    OpenAuth();
    // Creating an account sends the credential digest of the new name.
    auth->access = 0x4000000000000001ull;
    auto made = Round<GcCreateAccountRecord>(
        [] { GcCreateAccount(u"Tester@Example", u"correct horse"); }, GC_EVENT_CREATE_ACCOUNT);
    EXPECT_EQ(made.result, 0u);
    const uint64_t access = made.access, features = made.features;  // packed fields
    EXPECT_EQ(access, 0x4000000000000001ull);
    EXPECT_EQ(features, 0x22u);
    EXPECT_EQ(Text(made.account), u"Tester@Example");
    EXPECT_EQ(auth->created, u"Tester@Example");
    auto bad = Round<GcCreateAccountRecord>([] { GcCreateAccount(u"Other", u"other horse"); },
                                            GC_EVENT_CREATE_ACCOUNT);
    EXPECT_EQ(bad.result, 5u);  // the peer expects its own password

    auth->accountStatus = 2;  // answer 20's value, read by the account-name change
    LoginOk();
    // A new password: the peer checks the challenge over the old digest and
    // the new digest, then takes it; a login with it works.
    auth->newPassword = u"battery staple";
    auto pw = Round<GcAccountNameRecord>(
        [] { GcChangePassword(u"correct horse", u"battery staple"); }, GC_EVENT_CHANGE_PASSWORD);
    EXPECT_EQ(pw.result, 0u);
    EXPECT_EQ(Text(pw.name), u"tester@example");
    EXPECT_EQ(auth->password, u"battery staple");
    auto wrong = Round<GcAccountNameRecord>([] { GcChangePassword(u"nope", u"x"); },
                                            GC_EVENT_CHANGE_PASSWORD);
    EXPECT_EQ(wrong.result, 5u);

    // A new account name: the login's value of answer 20 was 2, so the new
    // name becomes the kept one.
    auto nm = Round<GcChangeNameRecord>(
        [] { GcChangeAccountName(u"renamed@example", u"battery staple"); }, GC_EVENT_CHANGE_NAME);
    EXPECT_EQ(nm.result, 0u);
    EXPECT_EQ(Text(nm.current), u"tester@example");
    EXPECT_EQ(Text(nm.newName), u"renamed@example");
    EXPECT_EQ(auth->newAccount, u"renamed@example");
    EXPECT_EQ(Text(GcAccountName()), u"renamed@example");
    EXPECT_EQ(auth->account, u"renamed@example");
    // The same name goes out empty.
    auto same = Round<GcChangeNameRecord>(
        [] { GcChangeAccountName(u"renamed@example", u"battery staple"); }, GC_EVENT_CHANGE_NAME);
    EXPECT_EQ(same.result, 0u);
    EXPECT_EQ(auth->newAccount, u"");
}

// A name from the server ends at its first unit below 10 (the encoded
// texts' control words, which a text's string parameter refuses).
TEST_F(GcRequestTest, NamesEndAtAControlUnit) {
    OpenAuth();
    LoginOk();
    auth->Send(TsPack(11)
                   .Value(5)
                   .Text(u"On\x01"
                         u"e",
                         20)
                   .Text(u"\x09Two", 20));
    auth->Send(TsPack(32).Value(9).Value(1).Value(2).Value(3).Text(u"Wh\no", 20));
    PumpAuth();
    const GcNamePairRecord np = RecordOf<GcNamePairRecord>(Last(GC_EVENT_NAME_PAIR));
    EXPECT_EQ(Text(np.first), u"On");
    EXPECT_EQ(Text(np.second), u"");
    // A line feed is a character of texts, kept.
    EXPECT_EQ(Text(RecordOf<GcNoticeRecord>(Last(GC_EVENT_NOTICE_32)).name), u"Wh\no");
}

// Notices without a request, contact records and new access sets.
TEST_F(GcRequestTest, NoticesContactsAndAccessChanges) {
    OpenAuth();
    LoginOk();
    uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = uint8_t(0x10 + i);
    const uint32_t k[4] = {0x13121110, 0x17161514, 0x1B1A1918, 0x1F1E1D1C};
    auth->Send(TsPack(16)
                   .Value(5)
                   .Value(0)
                   .Fixed(key, 16)
                   .Text(u"Friend", 20)
                   .Text(u"Alt", 20)
                   .Text(u"note", 256));
    key[0] = 0x99;
    auth->Send(TsPack(18)
                   .Value(6)
                   .Value(0)
                   .Fixed(key, 16)
                   .Text(u"Second", 20)
                   .Text(u"", 20)
                   .Text(u"", 256));
    auth->Send(TsPack(19).Value(0));
    auth->Send(TsPack(19).Value(44));
    auth->Send(TsPack(11).Value(3).Text(u"One", 20).Text(u"Two", 20));
    auth->Send(TsPack(12).Value(4).Text(u"Name", 20).Text(u"hi!", 256));
    auth->Send(TsPack(13).Value(7).Value(8).Text(u"first", 256).Text(u"second", 256));
    auth->Send(TsPack(32).Value(9).Value(0x1234).Value(0xAB).Value(0xCD).Text(u"Who", 20));
    auth->Send(TsPack(33).Value(10).Value(1).Value(2).Value(3).Text(u"Other", 20));
    // New sets with bit 62 in region 2: access bits 0-5 and feature bits 17 and 32 join.
    std::vector<uint8_t> ent = {5, 0, 1, 0, 89, 0, 4, 0};
    uint8_t acc[8] = {0, 0, 0, 0, 0, 0, 0, 0x40}, feat[8] = {1};
    auth->Send(TsPack(24).Value(0).Fixed(acc, 8).Fixed(feat, 8).Counted(ent, 200));
    PumpAuth();

    GcContact c{};
    ASSERT_EQ(GcFindContact(k, &c), 1u);
    EXPECT_EQ(Text(c.name), u"Friend");
    EXPECT_EQ(Text(c.second), u"Alt");
    EXPECT_EQ(Text(c.text), u"note");
    EXPECT_EQ(c.word, 5u);
    EXPECT_EQ(GcAccountContactCount(), 2u);
    const uint32_t other[4] = {1, 2, 3, 4};
    EXPECT_EQ(GcFindContact(other, &c), 0u);
    ASSERT_EQ(Count(GC_EVENT_CONTACT_KEY), 1u);
    EXPECT_EQ(Last(GC_EVENT_CONTACT_KEY).data[0], 0x99);
    EXPECT_EQ(RecordOf<uint32_t>(Last(GC_EVENT_CONTACT_COUNT)), 2u);
    const GcTextRecord t44 = RecordOf<GcTextRecord>(
        Notices()[Notices().size() - 1].code == GC_EVENT_GAME_TEXT ? Notices().back()
                                                                   : Last(GC_EVENT_GAME_TEXT));
    EXPECT_EQ(Count(GC_EVENT_GAME_TEXT), 2u);  // answers 19 (44) and 13
    EXPECT_EQ(t44.id, 7u);                     // the last: answer 13
    EXPECT_EQ(Text(t44.first), u"first");
    EXPECT_EQ(Text(t44.second), u"second");
    const GcNamePairRecord np = RecordOf<GcNamePairRecord>(Last(GC_EVENT_NAME_PAIR));
    EXPECT_EQ(Text(np.first), u"One");
    EXPECT_EQ(Text(np.second), u"Two");
    EXPECT_EQ(np.id, 3u);
    const Posted& named = Last(GC_EVENT_NAMED_TEXT);
    EXPECT_EQ(named.data.size(), 4u + 40 + 8);  // "hi!" and its terminator
    const GcNoticeRecord n32 = RecordOf<GcNoticeRecord>(Last(GC_EVENT_NOTICE_32));
    EXPECT_EQ(Text(n32.name), u"Who");
    EXPECT_EQ(n32.id, 9u);
    EXPECT_EQ(n32.first, 0xABu);
    EXPECT_EQ(n32.second, 0xCDu);
    EXPECT_EQ(n32.value, 0x1234u);
    EXPECT_EQ(Count(GC_EVENT_NOTICE_33), 1u);

    EXPECT_EQ(Count(GC_EVENT_ACCESS_CHANGED), 1u);
    EXPECT_EQ(GcGetAccountAccess(0), 1ull << 62);
    EXPECT_EQ(GcGetAccountAccess(1), (1ull << 62) | 0x3F);
    EXPECT_EQ(GcGetAccountFeatures(1), 1ull | (1ull << 17) | (1ull << 32));
    EXPECT_EQ(GcGetAccountEntitlement(89), 4u);
    EXPECT_EQ(GcGetAccountEntitlement(5), 1u);
    EXPECT_EQ(GcGetAccountEntitlement(7), 0u);  // the login's list was replaced

    // Logout frees the contacts.
    InContext([] { GcLogout(); });
    EXPECT_EQ(GcAccountContactCount(), 0u);
}

// Answers that do not fit the new requests: ignored with a log line when
// they name no waiting request of their kind, or the connection is closed
// when a count or index is out of range; never an assertion.
TEST_F(GcRequestTest, BadAnswersOfTheAccountAndStoreRequests) {
    OpenAuth();
    LoginOk();
    LogCapture log;
    const size_t events = Notices().size();
    uint8_t b16[16] = {};
    const std::vector<std::vector<uint8_t>> ignored = {
        TsPack(5)
            .Value(999)
            .Text(u"a", 28)
            .Text(u"", 28)
            .Text(u"", 32)
            .Text(u"", 32)
            .Text(u"", 12)
            .Text(u"", 28)
            .Text(u"", 28)
            .Bytes(),
        TsPack(14).Value(0x7FFFFFFF).Value(1).Counted({}, 32).Bytes(),
        TsPack(29).Value(3).Value(1).Value(2).Bytes(),
        TsPack(35)
            .Value(1)
            .Value(1)
            .Fixed(b16, 16)
            .Fixed(b16, 16)
            .Fixed(b16, 16)
            .Text(u"x", 16)
            .Bytes(),
        TsPack(30)
            .Value(0)
            .Value(1)
            .Value(2)
            .Value(3)
            .Value(4)
            .Value(5)
            .Value(6)
            .Value(7)
            .Value(8)
            .Bytes(),
        TsPack(28).Value(12345).Value(1).Bytes(),
        TsPack(36).Value(4).Value(1).Value(2).Text(u"", 4).Text(u"", 20).Text(u"", 16).Bytes(),
        TsPack(38).Value(0xFFFFFFFF).Value(1).Bytes(),
        TsPack(4).Value(77).Text(u"text for nobody", 2048).Bytes(),
        TsPack(10).Value(78).Value(1).Text(u"n", 20).Bytes(),
    };
    for (const auto& m : ignored) auth->server.SendPacked(m.data(), uint32_t(m.size()));
    PumpAuth();
    EXPECT_EQ(Notices().size(), events);
    EXPECT_GE(log.Count("GcAuth: answer 5 for request 999 that does not wait for it"), 1u);
    EXPECT_GE(log.Count("GcAuth: answer 30 for request 0 that does not wait for it"), 1u);
    EXPECT_FALSE(g.socks[0].closed);

    // A district index of 11 closes the connection; the request fails.
    InContext([] { GcRequestDistrictCounts(1, 2, 3); });
    InContext([] { GcPoll(); });
    ASSERT_TRUE(auth->server.Receive(g.socks[0].sent.data(), uint32_t(g.socks[0].sent.size())));
    g.socks[0].sent.clear();
    uint32_t id = TsWord(auth->server.received.back(), 4);
    TsPack bad(26);
    bad.Value(id).Value(2).Value(0).Value(1).Value(11).Value(1);
    for (int i = 2; i < 11; ++i) bad.Value(0).Value(0);
    auth->Send(bad);
    PumpAuth();
    EXPECT_TRUE(log.Contains("district index 11 refused"));
    EXPECT_TRUE(g.socks[0].closed);
    ASSERT_EQ(Count(GC_EVENT_DISTRICT_COUNTS), 1u);
    EXPECT_NE(RecordOf<GcDistrictRecord>(Last(GC_EVENT_DISTRICT_COUNTS)).result, 0u);
}

TEST_F(GcRequestTest, CheckoutListsOfDifferentLengthsCloseTheConnection) {
    OpenAuth();
    LoginOk();
    LogCapture log;
    auth->checkoutSecondCount = 2;
    const uint32_t l[1] = {5};
    InContext([&] { GcStoreQuote(1, l, l); });
    PumpAuth();
    EXPECT_TRUE(log.Contains("checkout lists of 3 and 2 entries refused"));
    EXPECT_TRUE(g.socks[0].closed);
    ASSERT_EQ(Count(GC_EVENT_STORE_CHECKOUT), 1u);
    EXPECT_NE(RecordOf<GcCheckoutRecord>(Last(GC_EVENT_STORE_CHECKOUT)).result, 0u);
}

// The cached data file: file 10 of the local data store, its CRC reported at
// the greeting, a sound new copy stored, an empty one deleting it.
class GcCacheFileTest : public GcRequestTest {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        const char kOld[] = "cached auth data, plain";
        HFile f = FileOpenId(10, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        FileWrite(f, kOld, sizeof(kOld) - 1);
        HandleClose(f);
        GcRequestTest::SetUp();
    }
    void TearDown() override {
        GcRequestTest::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    std::string File10() {
        HFile f = FileOpenId(10, FILE_FLAG_READ, nullptr);
        if (!f) return "(none)";
        uint32_t size = 0;
        const char* d = static_cast<const char*>(FileLockData(f, &size));
        std::string s(d, size);
        FileUnlockData(f, d);
        HandleClose(f);
        return s;
    }
    void SendFile(const std::vector<uint8_t>& bytes) {
        auth->Send(TsPack(23).Counted(bytes, 4096));
        auth->Send(TsPack(23).Counted({}, 4096));
        PumpAuth();
    }
    HArchive m_archive = nullptr;
};

TEST_F(GcCacheFileTest, ReportedStoredAndDeleted) {
    OpenAuth();
    const auto& m35 =
        std::find_if(auth->server.received.begin(), auth->server.received.end(),
                     [](const std::vector<uint8_t>& m) { return TsWord(m, 0) == 35; });
    ASSERT_NE(m35, auth->server.received.end());
    EXPECT_EQ(TsWord(*m35, 4), 0xC9D8C6FAu);  // zlib.crc32 of the stored text

    const char kNew[] = "fresh cached data from the server";
    const uint32_t n = sizeof(kNew) - 1;
    std::vector<uint8_t> packed(n + 64);
    uint32_t packedSize = uint32_t(packed.size());
    CmpCompress(packed.data(), &packedSize, kNew, n, nullptr, 0, 0);
    ASSERT_LE(packedSize, n);
    std::vector<uint8_t> file = {uint8_t(n), 0, 0, 0, 0x45, 0x0A, 0x3A, 0xDD};  // zlib.crc32
    file.insert(file.end(), packed.begin(), packed.begin() + packedSize);
    // A damaged copy leaves the old file.
    std::vector<uint8_t> damaged = file;
    damaged[4] ^= 1;
    SendFile(damaged);
    EXPECT_EQ(File10(), "cached auth data, plain");
    SendFile(file);
    EXPECT_EQ(File10(), kNew);
    EXPECT_EQ(Count(GC_EVENT_CACHE_DONE), 2u);
    // An empty file (size 0, CRC 0) deletes it.
    SendFile({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(File10(), "(none)");
}

}  // namespace
