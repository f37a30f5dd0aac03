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
#include "TsAuthPeer.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcGameCmd.h"
#include "client/net/GcPortal.h"

namespace {

using gctest::LogCapture;

constexpr uint32_t kRunCode = 0x7F00;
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

struct Posted {
    uint32_t code;
    std::vector<uint8_t> data;
};

struct Net {
    std::deque<Sock> socks;
    std::vector<Posted> posted;
    std::function<void()> job;
    EvtContext* context = nullptr;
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

void Runner(const EvtDispatchInfo* info, const void* data) {
    uint32_t code;
    std::memcpy(&code, data, 4);
    if (code != kRunCode) return;
    *info->stop = 1;
    std::function<void()> job;
    job.swap(g.job);
    if (job) job();
}

void Spy(const EvtDispatchInfo* info, const void* data) {
    uint32_t w[3];
    if (info->size < 12) return;
    std::memcpy(w, data, 12);
    if (w[0] < 10 || w[0] == kRunCode) return;
    const uint8_t* p = static_cast<const uint8_t*>(data) + 12;
    g.posted.push_back({w[0], std::vector<uint8_t>(p, p + w[2])});
}

void StartProc(const EvtDispatchInfo*, const void*) {
    g.context = EvtGetContext();
    EvtAddHandler(EVT_POSTED, Runner, 10);
    EvtAddHandler(EVT_POSTED, Spy, 5);
}

void NoPoll(ExePollProc) {}
void NoExit() {}
const EvtPlatformHooks kHooks{NoPoll, NoPoll, NoExit};

template <class T>
T RecordOf(const Posted& p) {
    T t{};
    EXPECT_EQ(p.data.size(), sizeof(T));
    std::memcpy(&t, p.data.data(), std::min(sizeof(T), p.data.size()));
    return t;
}

std::u16string Name(const char16_t* s) { return std::u16string(s); }

class GcApiTest : public testing::Test {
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
        for (int i = 0; i < 16; ++i) {
            auth->sessionValue[i] = uint8_t(0x50 + i);
            auth->gameKey[i] = uint8_t(0x60 + i);
            auth->playKey[i] = uint8_t(0x70 + i);
        }
        auth->gamePort = kPort;
        auth->characters = {{u"Alpha", {1, 2, 3}, 7}, {u"Beta", {}, 8}};
        auth->prefsCopy = {9, 8, 7};
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kHooks);
        m_now = ExeTimeGetMs();
        ASSERT_EQ(EvtStartContext(StartProc, 0, nullptr), 1u);
        Pass();
        ASSERT_EQ(GcConnSetAuthServer(u"127.0.0.1:6112"), 1u);
        InContext([] { GcApiInit(kPort); });
        ASSERT_EQ(g.socks.size(), 1u);
    }
    void TearDown() override {
        InContext([] { GcApiShutdown(); });
        EXPECT_EQ(GcConnLiveCount(), 0u);
        GcConnForgetAuthServer();
        GcPortalUse(nullptr, nullptr);
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
        }
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
        MsgKeyBlockSet(nullptr);
    }

    // The program's key block gets the public value of the peer that the
    // next connection meets.
    void UseKeyOf(CTsMsgServer& server) {
        MsgKeySettings keys{};
        keys.generator = kTsServerGenerator;
        std::memcpy(keys.prime, kTsServerPrime, 64);
        const std::vector<uint8_t> pub = server.PublicValue();
        std::memcpy(keys.serverPublic, pub.data(), 64);
        MsgKeyBlockSet(&keys);
    }

    void Pass() {
        m_now += 1000;
        EvtSchedulerPass(m_now, 1);
    }
    void InContext(std::function<void()> job) {
        ASSERT_NE(g.context, nullptr);
        g.job = std::move(job);
        EvtPost(g.context, 0, kRunCode, nullptr, 0);
        Pass();
        EXPECT_FALSE(g.job) << "the job did not run";
        Pass();  // what the job posted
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
    uint32_t Count(uint32_t code) const {
        uint32_t n = 0;
        for (const Posted& p : g.posted) n += p.code == code;
        return n;
    }
    const Posted& Last(uint32_t code) const {
        static const Posted none{0, {}};
        for (size_t i = g.posted.size(); i-- > 0;)
            if (g.posted[i].code == code) return g.posted[i];
        ADD_FAILURE() << "no event " << code;
        return none;
    }
    uint32_t PeerCount(uint32_t code) const {
        uint32_t n = 0;
        for (uint32_t c : auth->codes) n += c == code;
        return n;
    }

    std::unique_ptr<CTsAuthPeer> auth;
    std::unique_ptr<CTsGamePeer> game;
    uint32_t m_now = 0;
};

TEST_F(GcApiTest, LoginCharacterListPlayHandOverAndLeave) {
    OpenAuth();
    EXPECT_EQ(PeerCount(1), 1u);  // user and computer names
    EXPECT_EQ(PeerCount(2), 1u);  // build and machine id
    EXPECT_EQ(PeerCount(35), 1u);
    ASSERT_EQ(Count(GC_EVENT_SESSION), 1u);
    EXPECT_EQ(RecordOf<uint32_t>(Last(GC_EVENT_SESSION)), 77u);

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
    EXPECT_EQ(info.value, 7u);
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
        GcSelectCharacter(u"Beta");
        GcSelectCharacter(u"Gamma");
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
    ASSERT_EQ(Count(GC_EVENT_SELECT), 2u);
    EXPECT_EQ(auth->selected, u"Gamma");
    GcCharInfo gamma;
    ASSERT_NE(GcGetCharacterInfo(u"Gamma", &gamma), nullptr);  // added on success
    EXPECT_EQ(gamma.word, 3600u);

    // A waiting account request holds a game-server request back; cancelling
    // the game-server requests leaves the account request alone.
    const size_t before = auth->codes.size();
    InContext([] {
        GcAccountRequest23();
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
    ASSERT_EQ(Count(GC_EVENT_ACCOUNT_23), 1u);
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_ACCOUNT_23)).result, 0u);
    ASSERT_EQ(Count(GC_EVENT_GAME_SERVER), 1u);
    EXPECT_EQ(RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER)).result, 1u);
    EXPECT_EQ(PeerCount(41), 0u);

    // Everything, by mask and by kind.
    InContext([] {
        GcAccountRequest23();
        GcCancelRequestsByMask(GC_CANCEL_ALL);
        GcRunRequests();
    });
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_ACCOUNT_23)).result, 1u);
    InContext([] {
        GcAccountRequest23();
        GcCancelRequests(GC_REQ_ACCOUNT_23);
    });
    EXPECT_EQ(Count(GC_EVENT_ACCOUNT_23), 3u);
    EXPECT_EQ(RecordOf<GcResultRecord>(Last(GC_EVENT_ACCOUNT_23)).result, 1u);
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
    const uint32_t events = uint32_t(g.posted.size());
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
    EXPECT_EQ(g.posted.size(), events);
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
    // The session is gone and no auth connect is under way: the waiting
    // request takes the connections' state, "no auth server reachable".
    EXPECT_EQ(RecordOf<GcGameServerRecord>(Last(GC_EVENT_GAME_SERVER)).result,
              uint32_t(GC_AUTH_UNREACHABLE));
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

}  // namespace
