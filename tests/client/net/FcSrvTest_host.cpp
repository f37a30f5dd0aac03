// The file server connections over a hand-driven platform: the test plays
// the socket layer, the name resolver and the clock, and writes the server's
// messages with its own framing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakePlatform.h"
#include "FsPeer.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/net/FcSrv.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A server message: sequence byte, type, size (header included), body.
Bytes Msg(uint8_t seq, uint8_t type, const Bytes& body) {
    Bytes b{seq, type};
    Put16(b, uint32_t(4 + body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes HelloReply(uint8_t seq, uint32_t depFile, uint32_t startFile, uint32_t altStart = 0) {
    Bytes body;
    Put32(body, 0);
    Put32(body, depFile);
    Put32(body, startFile);
    body.resize(24, 0);
    Put32(body, altStart);
    return Msg(seq, 2, body);
}
Bytes FileHeader(uint8_t seq, uint32_t id, uint32_t plain, uint32_t packed, uint32_t crc) {
    Bytes body;
    Put32(body, id);
    Put32(body, plain);
    Put32(body, packed);
    Put32(body, crc);
    return Msg(seq, 5, body);
}

// A message the client sent, split from its stream.
struct Sent {
    uint8_t seq, type;
    Bytes body;
};

struct FakeSocket {
    uint32_t connectValue = 0;
    ExeAddr address{};
    Bytes initial;
    uint32_t attemptTime = 0;
    Bytes out;  // bytes the client sent after the connect
    Bytes in;   // bytes held by the receive buffer
    uintptr_t user = 0;
    bool connected = false, shut = false, closed = false, destroyed = false;
};

struct World {
    uint32_t now = 1000000;
    std::map<std::u16string, std::vector<uint32_t>> names;  // host -> IPv4 (host order)
    std::vector<std::u16string> lookups;
    std::vector<uint32_t> lookupPorts;
    bool answerLookups = true;
    std::vector<uint32_t> pendingLookups;  // server numbers not yet answered
    std::vector<FakeSocket*> sockets;
    std::vector<std::pair<uint32_t, uint32_t>> serverInfo;
    std::vector<std::pair<uint32_t, Bytes>> files;  // file id, data
    std::vector<uint32_t> cancelled;
    std::vector<uint32_t> failed;  // FcServerFailed notices: the file being sent
    std::vector<uint32_t> savedPorts;
    uint32_t keepFile = 1;
    std::vector<uint32_t> checksums;
};
World* w;

FakeSocket* AsFake(ExeSocket* s) { return reinterpret_cast<FakeSocket*>(s); }

void InstallPlatform() {
    ExeApi& api = FakePlatform();
    api.socketConnect = [](uint32_t* id, const ExeAddr* address, ExeSocketProc, uint32_t value,
                           const void* initial, uint32_t size, uint32_t, uint32_t) -> uint32_t {
        auto* s = new FakeSocket;
        s->connectValue = value;
        s->address = *address;
        s->attemptTime = w->now;
        const auto* p = static_cast<const uint8_t*>(initial);
        s->initial.assign(p, p + size);
        w->sockets.push_back(s);
        *id = uint32_t(w->sockets.size());
        return 1;
    };
    api.socketSend = [](ExeSocket* s, const void* data, uint32_t size) -> uint32_t {
        const auto* p = static_cast<const uint8_t*>(data);
        AsFake(s)->out.insert(AsFake(s)->out.end(), p, p + size);
        return 1;
    };
    api.socketShutdown = [](ExeSocket* s, uint32_t) { AsFake(s)->shut = true; };
    api.socketClose = [](ExeSocketProc, ExeSocket*) {};
    api.socketDestroy = [](ExeSocket* s) { AsFake(s)->destroyed = true; };
}

FcSrvHooks Hooks() {
    FcSrvHooks h{};
    h.lookup = [](uint32_t* id, ExeAddrProc proc, const char16_t* host, uint32_t port,
                  uint32_t user) {
        *id = 1;
        w->lookups.emplace_back(host);
        w->lookupPorts.push_back(port);
        if (!w->answerLookups) {
            w->pendingLookups.push_back(user);
            return;
        }
        std::vector<ExeAddr> addrs;
        for (uint32_t a : w->names[host]) {
            ExeAddr e{};
            ExeAddrSet(&e, a, port);
            addrs.push_back(e);
        }
        proc(user, host, uint32_t(addrs.size()), addrs.empty() ? nullptr : addrs.data());
    };
    // Cancelling completes every lookup without an address, as the platform does.
    h.cancelLookups = [](ExeAddrProc proc) {
        std::vector<uint32_t> pending;
        pending.swap(w->pendingLookups);
        for (uint32_t k : pending) proc(k, u"", 0, nullptr);
    };
    h.now = [] { return w->now; };
    h.loadPort = [] { return 0u; };
    h.savePort = [](uint32_t port) { w->savedPorts.push_back(port); };
    h.setServerInfo = [](uint32_t start, uint32_t dep) { w->serverInfo.emplace_back(start, dep); };
    h.fileReceived = [](uint32_t id, uint32_t crc, uint32_t, uint32_t packed, uint8_t* data) {
        w->files.emplace_back(id, Bytes(data, data + packed));
        w->checksums.push_back(crc);
        MemFree(data);
        return w->keepFile;
    };
    h.serverCancelled = [](uint32_t id) { w->cancelled.push_back(id); };
    h.serverFailed = [](uint32_t id) { w->failed.push_back(id); };
    h.noPollTimer = true;
    return h;
}

constexpr uint32_t kLoop = 0x7F000000;  // 127.0.0.0

class FcSrvTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatform();
        w = &world;
        FcSrvHooks h = Hooks();
        FcSrvSetHooks(&h);
    }
    void TearDown() override {
        // Shutdown asks every open connection to close; the platform answers.
        if (started) {
            for (FakeSocket* s : world.sockets) {
                if (s->connected && !s->closed) s->shut = true;
            }
            world.answerLookups = false;
            // Deliver the close notices the shutdown asks for from its loop.
            FakePlatform().sleep = [](uint32_t) {
                for (FakeSocket* s : w->sockets) {
                    if (s->connected && !s->closed) {
                        s->closed = true;
                        FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_CLOSED, nullptr,
                                        &s->user);
                    } else if (!s->connected && !s->closed) {
                        s->closed = true;
                        ExeSockConnectData cd{};
                        cd.connectValue = s->connectValue;
                        FcSrvSocketProc(nullptr, EXE_SOCK_FAILED, &cd, &s->user);
                    }
                }
            };
            FcSrvDestroy();
            FakePlatform().sleep = nullptr;
        }
        for (FakeSocket* s : world.sockets) delete s;
        world.sockets.clear();
        FcSrvSetHooks(nullptr);
        w = nullptr;
    }
    // Every server number k resolves to 127.0.0.k.
    void NamesOneEach() {
        for (uint32_t k = 1; k <= 12; ++k) world.names[Name(k)] = {kLoop + k};
    }
    static std::u16string Name(uint32_t k) {
        std::u16string n = u"File";
        for (char c : std::to_string(k)) n.push_back(char16_t(c));
        return n + u".zarvane.net";
    }
    void Start() {
        FcSrvInitialize(false);
        started = true;
    }
    FakeSocket* SocketTo(uint32_t host) {
        for (auto it = world.sockets.rbegin(); it != world.sockets.rend(); ++it)
            if (ExeAddrGetHost(&(*it)->address) == host) return *it;
        return nullptr;
    }
    uint32_t Pending() {
        uint32_t n = 0;
        for (FakeSocket* s : world.sockets) n += !s->connected && !s->closed;
        return n;
    }
    void Connect(FakeSocket* s) {
        ExeSockConnectData cd{};
        cd.connectValue = s->connectValue;
        cd.peer = s->address;
        s->connected = true;
        EXPECT_EQ(
            FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_CONNECTED, &cd, &s->user),
            1u);
    }
    void Fail(FakeSocket* s) {
        ExeSockConnectData cd{};
        cd.connectValue = s->connectValue;
        s->closed = true;
        FcSrvSocketProc(nullptr, EXE_SOCK_FAILED, &cd, &s->user);
    }
    void Close(FakeSocket* s) {
        s->closed = true;
        FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_CLOSED, nullptr, &s->user);
    }
    // Delivers bytes as the socket layer does: held bytes plus new ones,
    // consumed bytes removed. Returns the procedure's result.
    uint32_t Feed(FakeSocket* s, const Bytes& bytes) {
        s->in.insert(s->in.end(), bytes.begin(), bytes.end());
        ExeSockRecvData rd{0, 0, s->in.data(), uint32_t(s->in.size()), 0};
        uint32_t r = FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_DATA, &rd, &s->user);
        EXPECT_LE(rd.consumed, s->in.size());
        s->in.erase(s->in.begin(), s->in.begin() + rd.consumed);
        return r;
    }
    // Answers a lookup held back (answerLookups false) with 127.0.0.k.
    void Resolve(uint32_t k) {
        auto it = std::find(world.pendingLookups.begin(), world.pendingLookups.end(), k);
        ASSERT_NE(it, world.pendingLookups.end());
        world.pendingLookups.erase(it);
        ExeAddr a{};
        ExeAddrSet(&a, kLoop + k, 6112);
        FcSrvLookupDone(k, Name(k).c_str(), 1, &a);
    }
    // Connects and answers the hello delay ms after the connect attempt.
    FakeSocket* Ready(uint32_t host, uint32_t delay, uint32_t depFile = 0x5001,
                      uint32_t startFile = 0x5006) {
        FakeSocket* s = SocketTo(host);
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        Connect(s);
        EXPECT_LE(world.now, s->attemptTime + delay);
        world.now = s->attemptTime + delay;
        EXPECT_EQ(Feed(s, HelloReply(0xF1, depFile, startFile)), 1u);
        return s;
    }
    // Splits what the client sent since the last call.
    std::vector<Sent> TakeSent(FakeSocket* s) {
        std::vector<Sent> out;
        size_t pos = 0;
        while (pos + 4 <= s->out.size()) {
            uint32_t size = s->out[pos + 2] | s->out[pos + 3] << 8;
            EXPECT_GE(size, 4u);
            if (size < 4 || pos + size > s->out.size()) break;
            out.push_back(
                {s->out[pos], s->out[pos + 1],
                 Bytes(s->out.begin() + long(pos) + 4, s->out.begin() + long(pos + size))});
            pos += size;
        }
        EXPECT_EQ(pos, s->out.size());
        s->out.clear();
        return out;
    }
    bool IsCurrent(uint32_t host) {
        FcSrvServerInfo info{};
        for (uint32_t i = 0; FcSrvGetServer(i, &info); ++i)
            if (ExeAddrGetHost(&info.address) == host) return info.current;
        return false;
    }
    FcSrvServerInfo Info(uint32_t host) {
        FcSrvServerInfo info{};
        for (uint32_t i = 0; FcSrvGetServer(i, &info); ++i)
            if (ExeAddrGetHost(&info.address) == host) return info;
        ADD_FAILURE() << "no server " << host;
        return {};
    }
    // One server of group 0 (127.0.0.1) ready and current; the others silent.
    FakeSocket* OneCurrent() {
        world.names[Name(1)] = {kLoop + 1};
        Start();
        FakeSocket* s = Ready(kLoop + 1, 20);
        // Groups 1 and 2 are empty, so the fast answer is taken at once.
        EXPECT_TRUE(IsCurrent(kLoop + 1));
        TakeSent(s);
        return s;
    }

    World world;
    bool started = false;
};

TEST_F(FcSrvTest, HelloBytesAndGroupTable) {
    // Preamble {1, u32 0}, then header {seq 0, type 0, size 16} and u32 1, 0, 0.
    const Bytes hello = {1, 0, 0, 0, 0, 0, 0, 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t made[FCSRV_HELLO_BYTES];
    FcSrvMakeHello(made, 0);
    EXPECT_EQ(Bytes(made, made + FCSRV_HELLO_BYTES), hello);

    const uint32_t groups[12] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};
    for (uint32_t k = 1; k <= 12; ++k) EXPECT_EQ(FcSrvGroupOf(k), groups[k - 1]) << k;

    // Every name is looked up once on port 6112; connects carry the hello.
    NamesOneEach();
    Start();
    std::vector<std::u16string> names = world.lookups;
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> want;
    for (uint32_t k = 1; k <= 12; ++k) want.push_back(Name(k));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    for (uint32_t p : world.lookupPorts) EXPECT_EQ(p, 6112u);
    ASSERT_FALSE(world.sockets.empty());
    for (FakeSocket* s : world.sockets) {
        EXPECT_EQ(s->initial, hello);
        EXPECT_EQ(ExeAddrGetPort(&s->address), 6112u);
    }
    // Resolved names are not looked up again.
    world.now += 30000;
    FcSrvPoll();
    EXPECT_EQ(world.lookups.size(), 12u);
}

TEST_F(FcSrvTest, ConnectLimitsPerGroupAndOverall) {
    NamesOneEach();
    Start();
    // One connect per group at first (a group waits 5 s after an attempt).
    EXPECT_EQ(Pending(), 3u);
    std::map<uint32_t, int> perGroup;
    for (FakeSocket* s : world.sockets)
        ++perGroup[FcSrvGroupOf(ExeAddrGetHost(&s->address) - kLoop)];
    EXPECT_EQ(perGroup, (std::map<uint32_t, int>{{0, 1}, {1, 1}, {2, 1}}));
    world.now += 4999;
    FcSrvPoll();
    EXPECT_EQ(Pending(), 3u);
    // After 5 s each group may try one more, but no more than 5 at once.
    world.now += 1;
    FcSrvPoll();
    EXPECT_EQ(Pending(), 5u);
    EXPECT_EQ(FcSrvConnectingCount(), 5u);
    // A connect that succeeds frees an overall place, yet its group stays at 2.
    perGroup.clear();
    for (FakeSocket* s : world.sockets)
        ++perGroup[FcSrvGroupOf(ExeAddrGetHost(&s->address) - kLoop)];
    uint32_t fullGroup = perGroup[0] == 2 ? 0 : (perGroup[1] == 2 ? 1 : 2);
    FakeSocket* inFull = nullptr;
    for (FakeSocket* s : world.sockets)
        if (FcSrvGroupOf(ExeAddrGetHost(&s->address) - kLoop) == fullGroup) inFull = s;
    Connect(inFull);
    world.now += 5000;
    FcSrvPoll();
    // Only the group with one connection could add one.
    perGroup.clear();
    for (FakeSocket* s : world.sockets)
        ++perGroup[FcSrvGroupOf(ExeAddrGetHost(&s->address) - kLoop)];
    for (auto& [g, n] : perGroup) EXPECT_EQ(n, 2) << "group " << g;
    EXPECT_EQ(FcSrvConnectingCount(), 5u);
    world.now += 10000;
    FcSrvPoll();
    EXPECT_EQ(world.sockets.size(), 6u);
}

TEST_F(FcSrvTest, FailedConnectsAlternatePortsAndWaitTenSeconds) {
    world.names[Name(1)] = {kLoop + 1};
    Start();
    ASSERT_EQ(world.sockets.size(), 1u);
    Fail(world.sockets[0]);
    world.now += 9999;
    FcSrvPoll();
    EXPECT_EQ(world.sockets.size(), 1u);  // retried no sooner than 10 s after
    world.now += 1;
    FcSrvPoll();
    ASSERT_EQ(world.sockets.size(), 2u);
    EXPECT_EQ(ExeAddrGetPort(&world.sockets[1]->address), 80u);
    // A close before the hello reply counts as a failure too: back to 6112.
    Connect(world.sockets[1]);
    Close(world.sockets[1]);
    world.now += 10000;
    FcSrvPoll();
    ASSERT_EQ(world.sockets.size(), 3u);
    EXPECT_EQ(ExeAddrGetPort(&world.sockets[2]->address), 6112u);
    // A server that answered its hello keeps its port after a close.
    Connect(world.sockets[2]);
    EXPECT_EQ(Feed(world.sockets[2], HelloReply(0xF1, 1, 2)), 1u);
    Close(world.sockets[2]);
    world.now += 10000;
    FcSrvPoll();
    ASSERT_EQ(world.sockets.size(), 4u);
    EXPECT_EQ(ExeAddrGetPort(&world.sockets[3]->address), 6112u);
    // So does one the client dropped itself (it sent damaged data).
    Connect(world.sockets[3]);
    EXPECT_EQ(Feed(world.sockets[3], HelloReply(0xF1, 1, 2)), 1u);
    ASSERT_TRUE(IsCurrent(kLoop + 1));
    FcSrvDropServer();
    Close(world.sockets[3]);
    world.now += 10000;
    FcSrvPoll();
    ASSERT_EQ(world.sockets.size(), 5u);
    EXPECT_EQ(ExeAddrGetPort(&world.sockets[4]->address), 6112u);
}

TEST_F(FcSrvTest, SelectionByHelloDelay) {
    // Group 0: 127.0.0.1; group 1: 127.0.0.2; group 2: 127.0.0.3, their
    // lookups answering at different times.
    world.answerLookups = false;
    Start();
    const uint32_t t = world.now;
    Resolve(1);
    world.now = t + 60;
    Resolve(2);
    world.now = t + 70;
    Resolve(3);
    ASSERT_EQ(world.sockets.size(), 3u);
    // A fast first answer is taken at once: below 200 ms no one waits.
    Ready(kLoop + 1, 100, 0x11, 0x22);
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    ASSERT_EQ(world.serverInfo.size(), 1u);
    EXPECT_EQ(world.serverInfo[0], std::make_pair(0x22u, 0x11u));
    // A server faster by less than 50 ms does not take over.
    Ready(kLoop + 2, 51);
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    EXPECT_EQ(world.serverInfo.size(), 1u);
    // One faster by 50 ms or more does: the file client sees a loss, then it.
    Ready(kLoop + 3, 50, 0x33, 0x44);
    EXPECT_TRUE(IsCurrent(kLoop + 3));
    ASSERT_EQ(world.serverInfo.size(), 3u);
    EXPECT_EQ(world.serverInfo[1], std::make_pair(0u, 0u));
    EXPECT_EQ(world.serverInfo[2], std::make_pair(0x44u, 0x33u));
    // The others' connections were asked to close.
    EXPECT_TRUE(SocketTo(kLoop + 1)->shut);
    EXPECT_TRUE(SocketTo(kLoop + 2)->shut);
    EXPECT_FALSE(SocketTo(kLoop + 3)->shut);
    EXPECT_EQ(FcSrvGetState(), uint32_t(FC_STATE_CONNECTED));
}

TEST_F(FcSrvTest, SlowHelloWaitsUntilEveryGroupIsSettled) {
    world.names[Name(1)] = {kLoop + 1};
    world.names[Name(2)] = {kLoop + 2};
    world.names[Name(3)] = {kLoop + 3};
    Start();
    Ready(kLoop + 1, 250);
    EXPECT_FALSE(IsCurrent(kLoop + 1));
    EXPECT_EQ(FcSrvGetState(), uint32_t(FC_STATE_SERVERS_KNOWN));
    // Group 1 answers slowly too; group 2 still waits for its attempt.
    Ready(kLoop + 2, 300);
    EXPECT_FALSE(IsCurrent(kLoop + 1));
    // Group 2's server was tried more than 3 s ago (and less than 10 s): settled.
    world.now += 3001;
    FcSrvPoll();
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    EXPECT_EQ(world.serverInfo.size(), 1u);
}

TEST_F(FcSrvTest, AcknowledgementWindowAdaptsAndSequenceWraps) {
    FakeSocket* s = OneCurrent();
    FcSrvPair pair{0x3001, 0};
    uint8_t answered = 0xF1;
    // Four fast cycles (within 10 s in mode 0) double the window to its maximum.
    for (int i = 0; i < 4; ++i) {
        FcSrvSendRequests(&pair, 1);
        world.now += 10000;
        answered = uint8_t(answered + 1);
        EXPECT_EQ(Feed(s, Msg(answered, 9, {})), 1u);
    }
    std::vector<Sent> sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].type, 3);
    EXPECT_EQ(sent[0].seq, 0xF2);  // the request opened a cycle
    EXPECT_EQ(sent[0].body, (Bytes{0x01, 0x30, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[4].type, 16);
    EXPECT_EQ(Get32(sent[4].body.data()), 4u);
    EXPECT_EQ(Get32(sent[4].body.data() + 4), 0x8000u);
    EXPECT_EQ(Info(kLoop + 1).window[0], 0x8000u);
    // Four more fast cycles: the window stays at 32 KB and nothing is resent.
    for (int i = 0; i < 4; ++i) {
        FcSrvSendRequests(&pair, 1);
        answered = uint8_t(answered + 1);
        EXPECT_EQ(Feed(s, Msg(answered, 9, {})), 1u);
    }
    sent = TakeSent(s);
    for (const Sent& m : sent) EXPECT_NE(m.type, 16);
    // Four slow cycles (20 s or more) halve it; a medium one between resets.
    for (int i = 0; i < 5; ++i) {
        FcSrvSendRequests(&pair, 1);
        world.now += i == 0 ? 15000 : 20000;
        answered = uint8_t(answered + 1);
        EXPECT_EQ(Feed(s, Msg(answered, 9, {})), 1u);
    }
    sent = TakeSent(s);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().type, 16);
    EXPECT_EQ(Get32(sent.back().body.data() + 4), 0x4000u);
    // Three more cycles take the sequence bytes across 0xFF to 0x00 and on.
    for (int i = 0; i < 3; ++i) {
        FcSrvSendRequests(&pair, 1);
        answered = uint8_t(answered + 1);
        EXPECT_EQ(Feed(s, Msg(answered, 9, {})), 1u);
    }
    EXPECT_EQ(answered, 0x01);
    sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].seq, 0x00);
    EXPECT_EQ(sent[2].seq, 0x01);
    EXPECT_EQ(Info(kLoop + 1).answeredSeq, answered);
    EXPECT_TRUE(IsCurrent(kLoop + 1));
}

TEST_F(FcSrvTest, ModeOneWindowIsSentWhenItDiffers) {
    FakeSocket* s = OneCurrent();
    FcSrvSetMode(1);
    std::vector<Sent> sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 16);
    EXPECT_EQ(Get32(sent[0].body.data() + 4), 0x200u);
    FcSrvSetMode(1);
    EXPECT_TRUE(TakeSent(s).empty());
}

TEST_F(FcSrvTest, FileArrivesAndIsAcknowledged) {
    FakeSocket* s = OneCurrent();
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    // While transfers are pending, acknowledgements wait for the window (mode
    // 1: 512 bytes).
    FcSrvSetMode(1);
    FcSrvSetBusy(true);
    TakeSent(s);
    Bytes stream = FileHeader(0xF1, 0x3001, 5000, 3000, 0xABCD);
    for (size_t off = 0; off < data.size(); off += 1000) {
        Bytes part(data.begin() + long(off), data.begin() + long(off + 1000));
        Bytes m = Msg(0xF1, 6, part);
        stream.insert(stream.end(), m.begin(), m.end());
    }
    EXPECT_EQ(Feed(s, stream), 1u);
    ASSERT_EQ(world.files.size(), 1u);
    EXPECT_EQ(world.files[0].first, 0x3001u);
    EXPECT_EQ(world.files[0].second, data);
    std::vector<Sent> sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 3u);
    for (const Sent& m : sent) {
        EXPECT_EQ(m.type, 7);
        EXPECT_EQ(Get32(m.body.data()), 1000u);
    }
    // Only the first opened a cycle (the server has not answered it yet).
    EXPECT_EQ(sent[0].seq, 0xF2);
    uint32_t received = 0, size = 0, total = 0;
    FcSrvGetTransfer(&received, &size, &total);
    EXPECT_EQ(total, 3000u);
    EXPECT_EQ(size, 0u);

    // Idle and complete: acknowledged at once without a new cycle.
    FcSrvSetBusy(false);
    Bytes small = FileHeader(0xF2, 0x3002, 4, 4, 1);
    Bytes d = Msg(0xF2, 6, {1, 2, 3, 4});
    small.insert(small.end(), d.begin(), d.end());
    EXPECT_EQ(Feed(s, small), 1u);
    sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 7);
    EXPECT_EQ(Get32(sent[0].body.data()), 4u);
    EXPECT_EQ(sent[0].seq, 0xF2);
    // A cancel answer reaches the file client.
    EXPECT_EQ(Feed(s, Msg(0xF2, 15, {0x02, 0x30, 0, 0})), 1u);
    EXPECT_EQ(world.cancelled, std::vector<uint32_t>{0x3002});
}

TEST_F(FcSrvTest, LargeMessageInThreePiecesIsHandledOnce) {
    FakeSocket* s = OneCurrent();
    Bytes data(1457);  // a 1461-byte message
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    EXPECT_EQ(Feed(s, FileHeader(0xF1, 0x3001, 1457, 1457, 0)), 1u);
    Bytes m = Msg(0xF1, 6, data);
    ASSERT_EQ(m.size(), 1461u);
    EXPECT_EQ(Feed(s, Bytes(m.begin(), m.begin() + 2)), 1u);
    EXPECT_EQ(Feed(s, Bytes(m.begin() + 2, m.begin() + 700)), 1u);
    EXPECT_TRUE(world.files.empty());
    EXPECT_EQ(Feed(s, Bytes(m.begin() + 700, m.end())), 1u);
    ASSERT_EQ(world.files.size(), 1u);
    EXPECT_EQ(world.files[0].second, data);
    EXPECT_TRUE(s->in.empty());
}

TEST_F(FcSrvTest, ProtocolErrorsDropTheServer) {
    struct Case {
        const char* what;
        Bytes prefix;  // accepted first
        Bytes bad;
    };
    const Bytes header = FileHeader(0xF1, 0x3001, 8, 8, 0);
    const std::vector<Case> cases = {
        {"wrong sequence byte", {}, Msg(0xF3, 9, {})},
        {"size below 4", {}, {0xF1, 9, 3, 0}},
        {"size above 0x8004", {}, {0xF1, 6, 0x05, 0x80}},
        {"type 16", {}, Msg(0xF1, 16, {})},
        {"type 4", {}, Msg(0xF1, 4, {})},
        {"client type 7", {}, Msg(0xF1, 7, {0, 0, 0, 0})},
        {"short hello reply", {}, Msg(0xF1, 2, Bytes(27))},
        {"short file header", {}, Msg(0xF1, 5, Bytes(15))},
        {"plain size 0", {}, FileHeader(0xF1, 1, 0, 8, 0)},
        {"size above limit", {}, FileHeader(0xF1, 1, 8, 0x3F00001, 0)},
        {"data without header", {}, Msg(0xF1, 6, {1})},
        {"empty data", header, Msg(0xF1, 6, {})},
        {"data beyond size", header, Msg(0xF1, 6, Bytes(9))},
        {"header during transfer", header, header},
        {"short cancel answer", {}, Msg(0xF1, 15, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = World{};
        world.names[Name(1)] = {kLoop + 1};
        FcSrvInitialize(false);
        FakeSocket* s = Ready(kLoop + 1, 20);
        ASSERT_TRUE(IsCurrent(kLoop + 1));
        if (!c.prefix.empty()) {
            EXPECT_EQ(Feed(s, c.prefix), 1u);
        }
        EXPECT_EQ(Feed(s, c.bad), 0u);
        EXPECT_FALSE(IsCurrent(kLoop + 1));
        EXPECT_EQ(world.serverInfo.back(), std::make_pair(0u, 0u));
        EXPECT_TRUE(world.files.empty());
        started = true;
        TearDown();
        SetUp();
        started = false;
    }
}

// A current server lost by a fault while files are pending tells the file
// client which file it was sending (0 before any began), ahead of the loss;
// one lost with nothing pending, or dropped by the client, counts nothing.
TEST_F(FcSrvTest, LossByAFaultNamesTheFileBeingSent) {
    struct Case {
        const char* what;
        bool busy;
        bool header;
        std::vector<uint32_t> failed;
    };
    const Case cases[] = {
        {"closed in the middle of a file", true, true, {0x3001}},
        {"closed before a file began", true, false, {0}},
        {"closed while idle", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSocket* s = OneCurrent();
        FcSrvSetBusy(c.busy);
        if (c.header) {
            Bytes m = FileHeader(0xF1, 0x3001, 3000, 3000, 0);
            Bytes d = Msg(0xF1, 6, Bytes(1000));
            m.insert(m.end(), d.begin(), d.end());
            EXPECT_EQ(Feed(s, m), 1u);
        }
        Close(s);
        EXPECT_EQ(world.failed, c.failed);
        EXPECT_EQ(world.serverInfo.back(), std::make_pair(0u, 0u));
        TearDown();
        world = World{};
        SetUp();
        started = false;
    }
}

// The client drops the current server itself (it sent a damaged file): what
// that server had already sent is read as nothing, with no log line that
// blames it and no failure notice (the file client counted the failure).
TEST_F(FcSrvTest, DroppedServerIsNotBlamedForWhatItStillSends) {
    static std::vector<std::u16string> s_log;
    s_log.clear();
    auto sink = [](uint32_t, const char16_t* text) { s_log.emplace_back(text); };
    LogAddSink(sink);
    FakeSocket* s = OneCurrent();
    FcSrvSetBusy(true);
    EXPECT_EQ(Feed(s, FileHeader(0xF1, 0x3001, 3000, 3000, 0)), 1u);
    FcSrvDropServer();
    EXPECT_FALSE(IsCurrent(kLoop + 1));
    EXPECT_TRUE(s->shut);
    EXPECT_EQ(Feed(s, Msg(0xF1, 6, Bytes(1000))), 1u);
    EXPECT_TRUE(s->in.empty());
    Close(s);
    LogRemoveSink(sink);
    EXPECT_TRUE(world.failed.empty());
    for (const std::u16string& line : s_log)
        EXPECT_EQ(line.find(u"FcSrv"), std::u16string::npos)
            << std::string(line.begin(), line.end());
}

TEST_F(FcSrvTest, MessagesOnlyTheCurrentServerMaySend) {
    world.names[Name(1)] = {kLoop + 1};
    world.names[Name(2)] = {kLoop + 2};
    world.names[Name(3)] = {kLoop + 3};
    Start();
    FakeSocket* slow = Ready(kLoop + 2, 300);               // ready, not current (groups unsettled)
    EXPECT_EQ(Feed(slow, Msg(0xF1, 1, {0, 0, 0, 0})), 1u);  // type 1 from anyone
    EXPECT_EQ(Feed(slow, Msg(0xF1, 9, {})), 0u);
    EXPECT_EQ(Info(kLoop + 2).ready, false);
}

TEST_F(FcSrvTest, UnwantedFileDropsTheConnection) {
    FakeSocket* s = OneCurrent();
    world.keepFile = 0;
    Bytes stream = FileHeader(0xF1, 0x9999, 2, 2, 0);
    Bytes d = Msg(0xF1, 6, {1, 2});
    stream.insert(stream.end(), d.begin(), d.end());
    EXPECT_EQ(Feed(s, stream), 0u);
    EXPECT_FALSE(IsCurrent(kLoop + 1));
}

// A notice on the socket thread runs the file client calls it queued (the
// reset when the current server closes, a cancel answer) after releasing
// the lock. A shutdown on another thread meanwhile keeps the server side
// until that call has ended: freed earlier, the notice's thread goes on in
// freed memory.
std::atomic<int> g_held;  // 0: no call held, 1: a call runs, 2: it ended
thread_local bool t_noticeThread = false;

void HoldOnNoticeThread() {
    if (!t_noticeThread) return;
    g_held = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_held = 2;
}

TEST_F(FcSrvTest, ShutdownWaitsForTheCallsANoticeRunsAfterTheLock) {
    struct Case {
        const char* what;
        std::function<void(FakeSocket*)> notice;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"the current server closes", [&](FakeSocket* s) { Close(s); },
         [&] {
             ASSERT_FALSE(world.serverInfo.empty());
             EXPECT_EQ(world.serverInfo.back(), (std::pair<uint32_t, uint32_t>(0, 0)));
         }},
        {"the current server answers a cancel",
         [&](FakeSocket* s) {
             EXPECT_EQ(Feed(s, Msg(0xF1, 15, {0x02, 0x30, 0, 0})), 1u);
         },
         [&] { EXPECT_EQ(world.cancelled, std::vector<uint32_t>{0x3002}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FcSrvHooks h = Hooks();
        h.setServerInfo = [](uint32_t start, uint32_t dep) {
            w->serverInfo.emplace_back(start, dep);
            HoldOnNoticeThread();
        };
        h.serverCancelled = [](uint32_t id) {
            w->cancelled.push_back(id);
            HoldOnNoticeThread();
        };
        FcSrvSetHooks(&h);
        FakeSocket* s = OneCurrent();
        g_held = 0;
        std::thread notice([&] {
            t_noticeThread = true;
            c.notice(s);
        });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_held == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        EXPECT_NE(g_held.load(), 0) << "the notice ran no file client call";
        // The shutdown's wait for the close: the platform delivers it here.
        FakePlatform().sleep = [](uint32_t) {
            for (FakeSocket* k : w->sockets) {
                if (k->shut && !k->closed) {
                    k->closed = true;
                    FcSrvSocketProc(reinterpret_cast<ExeSocket*>(k), EXE_SOCK_CLOSED, nullptr,
                                    &k->user);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        FcSrvDestroy();
        started = false;
        FakePlatform().sleep = nullptr;
        if (g_held != 2) {
            // The notice's thread goes on in freed memory: nothing after this is sound.
            std::fprintf(stderr, "the server side went while a notice still ran its call\n");
            std::abort();
        }
        notice.join();
        EXPECT_TRUE(s->destroyed);
        c.check();
        TearDown();
        SetUp();
    }
}

TEST_F(FcSrvTest, SilenceKeepAliveAndPortSave) {
    FakeSocket* s = OneCurrent();
    // Idle: a keep-alive after 5 minutes; dropped after 6 minutes of silence.
    world.now += 300000;
    FcSrvPoll();
    std::vector<Sent> sent = TakeSent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 8);
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    world.now += 59999;
    FcSrvPoll();
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    world.now += 1;
    FcSrvPoll();
    EXPECT_FALSE(IsCurrent(kLoop + 1));
    EXPECT_TRUE(s->shut);
    Close(s);

    // Busy: dropped after 30 s.
    world.now += 10000;
    FcSrvPoll();
    FakeSocket* again = world.sockets.back();
    ASSERT_NE(again, s);
    Connect(again);
    EXPECT_EQ(Feed(again, HelloReply(0xF1, 1, 2)), 1u);
    ASSERT_TRUE(IsCurrent(kLoop + 1));
    FcSrvSetBusy(true);
    world.now += 29999;
    FcSrvPoll();
    EXPECT_TRUE(IsCurrent(kLoop + 1));
    world.now += 1;
    FcSrvPoll();
    EXPECT_FALSE(IsCurrent(kLoop + 1));
}

TEST_F(FcSrvTest, ChosenPortIsSavedSeventeenPollsLater) {
    world.names[Name(1)] = {kLoop + 1};
    Start();
    Fail(world.sockets[0]);  // next attempt on port 80
    world.now += 10000;
    FcSrvPoll();
    ASSERT_EQ(world.sockets.size(), 2u);
    FakeSocket* s = world.sockets[1];
    ASSERT_EQ(ExeAddrGetPort(&s->address), 80u);
    Connect(s);
    EXPECT_EQ(Feed(s, HelloReply(0xF1, 1, 2)), 1u);
    ASSERT_TRUE(IsCurrent(kLoop + 1));
    EXPECT_EQ(FcSrvGetPort(), 80u);
    for (int i = 0; i < 16; ++i) FcSrvPoll();
    EXPECT_TRUE(world.savedPorts.empty());
    FcSrvPoll();
    EXPECT_EQ(world.savedPorts, std::vector<uint32_t>{80});
}

// A whole server stream handed over in random pieces gives the same files,
// the same acknowledgements and the same end state as in one piece.
TEST_F(FcSrvTest, RandomChunkingGivesTheSameResult) {
    Bytes stream;
    std::vector<Bytes> want;
    uint32_t id = 0x4000;
    std::mt19937 gen(7);
    for (uint32_t size : {1u, 1460u, 1461u, 3000u, 40000u, 5u}) {
        Bytes data(size);
        for (auto& b : data) b = uint8_t(gen());
        want.push_back(data);
        Bytes h = FileHeader(0xF1, ++id, size + 10, size, 0);
        stream.insert(stream.end(), h.begin(), h.end());
        for (size_t off = 0; off < size;) {
            size_t n = std::min<size_t>(size - off, 1 + gen() % 0x8000);
            Bytes m = Msg(0xF1, 6, Bytes(data.begin() + long(off), data.begin() + long(off + n)));
            stream.insert(stream.end(), m.begin(), m.end());
            off += n;
        }
        Bytes note = Msg(0xF1, 9, {});
        stream.insert(stream.end(), note.begin(), note.end());
    }
    auto run = [&](uint32_t seed) {
        FcSrvInitialize(false);
        FakeSocket* s = Ready(kLoop + 1, 20);
        FcSrvSetBusy(true);
        TakeSent(s);
        std::mt19937 cut(seed);
        for (size_t off = 0; off < stream.size();) {
            // The socket layer hands over what it received, at most its buffer.
            size_t room = EXE_SOCK_RECV_BYTES - s->in.size();
            size_t n = seed == 0 ? room : 1 + cut() % room;
            n = std::min(n, stream.size() - off);
            EXPECT_EQ(Feed(s, Bytes(stream.begin() + long(off), stream.begin() + long(off + n))),
                      1u);
            off += n;
        }
        std::vector<Bytes> files;
        for (auto& f : world.files) files.push_back(f.second);
        EXPECT_EQ(files, want);
        std::vector<Sent> sent = TakeSent(s);
        uint32_t acked = 0;
        for (const Sent& m : sent) {
            EXPECT_EQ(m.type, 7);
            acked += Get32(m.body.data());
        }
        return std::make_pair(acked, uint32_t(sent.size()));
    };
    started = true;
    std::pair<uint32_t, uint32_t> first;
    for (uint32_t seed : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        world = World{};
        world.names[Name(1)] = {kLoop + 1};
        auto r = run(seed);
        if (seed == 0) first = r;
        EXPECT_EQ(r, first);
        TearDown();
        SetUp();
    }
    started = false;
}

// The test peer's own CRC-32 against the standard check value.
TEST(FsPeerTest, Crc32CheckValue) {
    const char* text = "123456789";
    EXPECT_EQ(FsCrc32(0, reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

// The client against the loopback peer's protocol code, bytes passed by hand
// in random pieces both ways: files arrive whole, in order, with checksums
// that the client's CRC-32 agrees with, whatever the chunking.
TEST_F(FcSrvTest, AgainstTheTestPeerInRandomPieces) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        world = World{};
        world.names[Name(1)] = {kLoop + 1};
        FsServerConfig config;
        config.depFileId = 0x5001;
        config.startFileId = 0x5006;
        std::mt19937 gen(seed);
        std::vector<uint32_t> ids = {0x3001, 0x3002, 0x3003, 0x3004};
        for (uint32_t id : ids) {
            Bytes b(1 + gen() % 20000);
            for (auto& x : b) x = uint8_t(gen());
            config.files[id].plain = b;
        }
        config.chunk = 1 + gen() % 3000;
        FcSrvInitialize(false);
        started = true;
        FakeSocket* s = SocketTo(kLoop + 1);
        ASSERT_NE(s, nullptr);
        CFsPeer peer(&config);
        Connect(s);
        ASSERT_TRUE(peer.Receive(s->initial.data(), s->initial.size()));
        std::vector<FcSrvPair> pairs;
        for (uint32_t id : ids) pairs.push_back({id, 0});
        bool requested = false;
        FcSrvSetBusy(true);
        for (int round = 0; round < 10000 && world.files.size() < ids.size(); ++round) {
            peer.Pump();
            Bytes out = peer.TakeOutput();
            for (size_t off = 0; off < out.size();) {
                size_t room = EXE_SOCK_RECV_BYTES - s->in.size();
                size_t n = std::min<size_t>(out.size() - off, 1 + gen() % room);
                ASSERT_EQ(Feed(s, Bytes(out.begin() + long(off), out.begin() + long(off + n))), 1u);
                off += n;
            }
            if (!requested && IsCurrent(kLoop + 1)) {
                FcSrvSendRequests(pairs.data(), uint32_t(pairs.size()));
                requested = true;
            }
            if (world.files.size() == ids.size() - 1) FcSrvSetBusy(false);
            if (!s->out.empty()) {
                ASSERT_TRUE(peer.Receive(s->out.data(), s->out.size()));
                s->out.clear();
            }
        }
        ASSERT_EQ(world.files.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(world.files[i].first, ids[i]);
            const Bytes& plain = config.files[ids[i]].plain;
            EXPECT_EQ(world.files[i].second, plain);
            uint8_t le[4] = {uint8_t(ids[i]), uint8_t(ids[i] >> 8), uint8_t(ids[i] >> 16),
                             uint8_t(ids[i] >> 24)};
            uint32_t clientCrc =
                CrcCompute(CrcCompute(0, plain.data(), uint32_t(plain.size())), le, 4);
            EXPECT_EQ(world.checksums[i], clientCrc);
        }
        EXPECT_GT(config.acknowledged, 0u);
        TearDown();
        SetUp();
    }
    started = false;
}

}  // namespace
