// Server connections over a platform that the test drives by hand (host build).

#include "GcConnTestUtil.h"

#include <algorithm>
#include <deque>

#include "Base/rtl/DnsName.h"
#include "FakePlatform.h"
#include "client/core/Param.h"

using namespace gctest;

// ---- A platform that the test drives by hand -------------------------------------

namespace {

// One outgoing connection as the fake platform sees it. connectValue is nonzero while the connect
// is pending and is cleared by Fail or Connect. user is the slot that GcConnSocketProc gets a
// pointer to, so whatever it stores there comes back with later notices. initial holds the bytes
// given with the connect, sent those written afterwards.
struct FakeSocket {
    uint32_t id = 0;
    ExeAddr address{};
    uint32_t connectValue = 0;
    std::vector<uint8_t> initial;
    uint32_t sendBuffer = 0, recvBuffer = 0;
    uintptr_t user = 0;
    uint32_t shutdowns = 0;
    bool destroyed = false;
    bool connected = false;
    std::vector<uint8_t> sent;
};

// A lookup that was asked for but not answered. The host is copied, so it stays valid until a test
// completes the lookup through proc, handing user back unchanged.
struct FakeLookup {
    ExeAddrProc proc;
    std::u16string host;
    uint32_t port;
    uint32_t user;
};

// Everything the fake platform remembers between calls. SetUp replaces it with a fresh value, so
// indexes and counts start from zero in each test.
struct Fake {
    std::deque<FakeSocket> sockets;  // stable addresses
    std::vector<FakeLookup> lookups;
    bool refuseSocket = false;  // the next connect makes no socket
    uint32_t closeAllCalls = 0;
};
Fake g_fake;

// The handle is just the address of the FakeSocket under another type. It may be passed around and
// cast back with AsFake, but reading it as an ExeSocket would be invalid.
ExeSocket* AsExe(FakeSocket* s) { return reinterpret_cast<ExeSocket*>(s); }
FakeSocket* AsFake(ExeSocket* s) { return reinterpret_cast<FakeSocket*>(s); }

// Records the arguments and leaves the connect pending; no notice is sent from here. The test
// decides the outcome later by calling Connect or Fail on the new entry.
uint32_t FakeConnect(uint32_t* socketId, const ExeAddr* address, ExeSocketProc,
                     uint32_t connectValue, const void* initial, uint32_t initialSize,
                     uint32_t sendBuffer, uint32_t recvBuffer) {
    if (g_fake.refuseSocket) {
        // The flag clears itself, so just one attempt is refused and a retry made from within the
        // same call gets a socket.
        g_fake.refuseSocket = false;
        return 10055;
    }
    // Appending to a deque keeps references to its elements valid, so a test can hold a
    // FakeSocket& while a retry adds another socket. Only clear() ends such references.
    FakeSocket& s = g_fake.sockets.emplace_back();
    // The size is read after the append, so ids start at 1 and the first socket never gets id 0.
    s.id = uint32_t(g_fake.sockets.size());
    s.address = *address;
    s.connectValue = connectValue;
    // A null pointer with size 0 forms an empty range, so a connect without a hello leaves initial
    // empty.
    s.initial.assign(static_cast<const uint8_t*>(initial),
                     static_cast<const uint8_t*>(initial) + initialSize);
    s.sendBuffer = sendBuffer;
    s.recvBuffer = recvBuffer;
    *socketId = s.id;
    return 10035;  // would block: the result comes as a notice
}
// Counts only the calls without a socket, which close all of them at once. It delivers no closed
// or failed notices; TearDown or the test does that.
void FakeClose(ExeSocketProc, ExeSocket* socket) {
    if (!socket) ++g_fake.closeAllCalls;
}
// Stands in for both socketSend and socketSendNotify. Bytes are appended, so sent holds the whole
// stream in order until a test clears it.
uint32_t FakeSend(ExeSocket* socket, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    AsFake(socket)->sent.insert(AsFake(socket)->sent.end(), p, p + size);
    return 1;
}
// Only counts the request. The socket stays connected until the test calls Close, which lets tests
// look at the state between shutdown and close.
void FakeShutdown(ExeSocket* socket, uint32_t post) {
    EXPECT_EQ(post, 1u);
    ++AsFake(socket)->shutdowns;
}
// A second destroy of the same socket fails the test, so each path that frees a connection is
// checked for doing it once.
void FakeDestroy(ExeSocket* socket) {
    EXPECT_FALSE(AsFake(socket)->destroyed);
    AsFake(socket)->destroyed = true;
}
void FakeNagle(ExeSocket*, uint32_t) {}
void InstallFakePlatform() {
    ExeApi& api = FakePlatform();
    api.socketConnect = FakeConnect;
    api.socketClose = FakeClose;
    api.socketSend = FakeSend;
    api.socketSendNotify = FakeSend;
    api.socketShutdown = FakeShutdown;
    api.socketDestroy = FakeDestroy;
    api.socketSetNagle = FakeNagle;
}

}  // namespace

// The host build has no lookup thread: the tests complete lookups by hand.
void ExeAddrLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t* host,
                   uint32_t defaultPort, uint32_t user) {
    // The id is taken from the size after the append, so it is odd and never zero: 1 for the first
    // pending lookup, 3 for the second.
    g_fake.lookups.push_back({proc, host, defaultPort, user});
    *requestId = uint32_t(g_fake.lookups.size()) * 2 - 1;
}
// Ignores which request is meant and ends all pending ones, each with zero addresses and a null
// list. The list is swapped out first, so a callback that starts a new lookup appends to the
// emptied list and not to the one being walked.
void ExeAddrCancel(ExeAddrProc, uint32_t) {
    std::vector<FakeLookup> pending;
    pending.swap(g_fake.lookups);
    for (const FakeLookup& l : pending) l.proc(l.user, l.host.c_str(), 0, nullptr);
}

namespace {

class GcConnTest : public testing::Test {
protected:
    // The platform functions and the cleared records must be in place before the context starts.
    // The flag is set here because one test turns it off and the others must not depend on their
    // order.
    void SetUp() override {
        InstallFakePlatform();
        RegisterProtocol();
        g_fake = Fake{};
        W() = World{};
        ParamSetFlag(PARAM_FQDN, 1);
        context.Start();
    }
    // The fake platform sends no notices by itself, so the loops answer the shutdown in its place:
    // pending connects fail and sockets that were shut down close. Without them records would stay
    // live and the count below would not reach zero.
    void TearDown() override {
        GcConnShutdown();
        // The platform completes what GcConnShutdown asked for.
        for (FakeSocket& s : g_fake.sockets)
            if (!s.connected && !s.destroyed && s.user == 0 && s.connectValue) Fail(s);
        for (FakeSocket& s : g_fake.sockets)
            if (s.connected && s.shutdowns) Close(s);
        context.Pass();
        GcSrvCloseAll();
        GcSrvDestroyAll();
        EXPECT_EQ(GcConnLiveCount(), 0u);
        // EXPECT_EQ does not stop the function, so the wait is guarded: a record that is still
        // live shows up as a failed check and the wait is skipped.
        if (GcConnLiveCount() == 0) GcConnWaitIdle();
        context.Stop();
    }

    // Notices of the platform for a socket.
    void Fail(FakeSocket& s) {
        // No socket exists for a failed connect, so the handler gets a null socket and a throwaway
        // user slot. connectValue alone tells it which record is meant.
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        uintptr_t user = 0;
        GcConnSocketProc(nullptr, EXE_SOCK_FAILED, &d, &user);
        s.connectValue = 0;  // the platform forgets a failed socket
    }
    // Returns the handler's answer, 1 when the connection was taken and 0 when it was refused. The
    // socket counts as connected in both cases, because a refused one still gets its closed notice
    // through Close.
    uint32_t Connect(FakeSocket& s) {
        ExeSockConnectData d{};
        d.connectValue = s.connectValue;
        d.peer = s.address;
        uint32_t r = GcConnSocketProc(AsExe(&s), EXE_SOCK_CONNECTED, &d, &s.user);
        s.connected = true;
        s.connectValue = 0;
        return r;
    }
    uint32_t Data(FakeSocket& s, std::vector<uint8_t> bytes) {
        ExeSockRecvData d{0, 0, bytes.data(), uint32_t(bytes.size()), 0};
        uint32_t r = GcConnSocketProc(AsExe(&s), EXE_SOCK_DATA, &d, &s.user);
        // The handler must take either everything or nothing: with a nonzero result all held bytes
        // are consumed, with 0 none are.
        EXPECT_EQ(d.consumed, r ? d.held : 0u);
        return r;
    }
    // Clearing connected keeps TearDown from sending a second closed notice for the same socket.
    void Close(FakeSocket& s) {
        GcConnSocketProc(AsExe(&s), EXE_SOCK_CLOSED, nullptr, &s.user);
        s.connected = false;
    }
    // Completes the auth lookup with these addresses.
    void Resolve(std::vector<ExeAddr> addrs) {
        ASSERT_EQ(g_fake.lookups.size(), 1u);
        // The lookup is copied and removed before its callback runs. The host string stays alive
        // for the call, and a lookup started from inside the callback is not wiped out.
        FakeLookup l = g_fake.lookups.back();
        g_fake.lookups.clear();
        l.proc(l.user, l.host.c_str(), uint32_t(addrs.size()),
               addrs.empty() ? nullptr : addrs.data());
    }
    static ExeAddr Addr(uint32_t host, uint32_t port) {
        ExeAddr a;
        ExeAddrSet(&a, host, port);
        return a;
    }
    // Connects the last socket and runs the key exchange against the test server.
    Session* OpenSession(KeyServer& keys) {
        // Works on the newest socket, so call it before anything else starts a connect. The
        // connected notice is only queued by Connect; the session appears when the context reads
        // it in Pass.
        FakeSocket& s = g_fake.sockets.back();
        EXPECT_EQ(Connect(s), 1u);
        context.Pass();
        EXPECT_EQ(W().sessions.size(), 1u);
        if (W().sessions.empty()) return nullptr;
        // sent begins with the client's key record, since the hello went out with the connect and
        // is kept in initial. It is cleared next so that the server is not fed the same bytes
        // twice later.
        EXPECT_TRUE(keys.server->Receive(s.sent.data(), uint32_t(s.sent.size())));
        s.sent.clear();
        EXPECT_TRUE(keys.server->HasClientKey());
        return W().sessions.back();
    }

    Context context;
};

TEST_F(GcConnTest, LookupOfTheAuthNamePrefersTheCachedAddress) {
    ExeAddr cached = Addr(0x0A000002, kPort);
    EXPECT_EQ(GcConnectAuth(0, &cached), 1u);  // selector 1 -> 0: the address list is rebuilt
    ASSERT_EQ(g_fake.lookups.size(), 1u);
    char16_t name[DNS_HOST_NAME_CHARS];
    DnsMakeHostName(0, u"Auth", 1, 1, DNS_HOST_NAME_CHARS, name, 1);
    EXPECT_EQ(g_fake.lookups[0].host, std::u16string(name));
    EXPECT_EQ(g_fake.lookups[0].host.back(), u'.');  // "fqdn" is on
    EXPECT_EQ(g_fake.lookups[0].port, kPort);
    EXPECT_EQ(GcConnAuthState(), -1);
    GcConnectAuth(1, &cached);  // a second request while the lookup runs starts nothing
    EXPECT_EQ(g_fake.lookups.size(), 1u);

    // The cached address is second of the three, so taking simply the first entry would fail the
    // check below.
    Resolve({Addr(0x0A000001, kPort), cached, Addr(0x0A000003, kPort)});
    ASSERT_EQ(g_fake.sockets.size(), 1u);
    FakeSocket& s = g_fake.sockets[0];
    EXPECT_TRUE(ExeAddrEqual(&s.address, &cached));
    uint8_t hello[GC_AUTH_HELLO_SIZE];
    GcConnMakeAuthHello(hello);
    EXPECT_EQ(s.initial, std::vector<uint8_t>(hello, hello + 16));
    EXPECT_EQ(s.sendBuffer, 65535u);
    EXPECT_EQ(s.recvBuffer, 65535u);
    EXPECT_EQ(GcConnAuthState(), -1);  // the record is current
    context.Pass();
    EXPECT_EQ(CountPosted(GC_POST_LOOKUP_DONE), 1u);
}

TEST_F(GcConnTest, LookupWithoutAddressesGivesNoAddressResult) {
    ParamSetFlag(PARAM_FQDN, 0);
    GcConnectAuth(0, nullptr);
    ASSERT_EQ(g_fake.lookups.size(), 1u);
    EXPECT_NE(g_fake.lookups[0].host.back(), u'.');
    // An empty answer sets the result at once and opens no socket. The posted notice is counted
    // only after the context has run.
    Resolve({});
    EXPECT_TRUE(g_fake.sockets.empty());
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_NO_AUTH_ADDRESS);
    context.Pass();
    EXPECT_EQ(CountPosted(GC_POST_LOOKUP_DONE), 1u);
}

TEST_F(GcConnTest, AuthConnectIsRetriedOnceThenFailsForGood) {
    LogCapture log;
    GcConnectAuth(0, nullptr);
    Resolve({Addr(0x0A000001, kPort), Addr(0x0A000002, kPort)});
    ASSERT_EQ(g_fake.sockets.size(), 1u);
    // The retry starts inside the failure notice, so the second socket exists as soon as Fail
    // returns. It goes to the same address again, not to the next one in the list.
    Fail(g_fake.sockets[0]);
    ASSERT_EQ(g_fake.sockets.size(), 2u);
    EXPECT_TRUE(ExeAddrEqual(&g_fake.sockets[1].address, &g_fake.sockets[0].address));
    EXPECT_EQ(log.Count("Retrying auth server connection"), 1u);
    EXPECT_EQ(GcConnAuthState(), -1);  // still connecting: no second auth connect may start
    GcConnectAuth(1, nullptr);
    EXPECT_EQ(g_fake.sockets.size(), 2u);

    Fail(g_fake.sockets[1]);
    EXPECT_EQ(g_fake.sockets.size(), 2u);
    EXPECT_EQ(log.Count("Retrying auth server connection"), 1u);
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
    EXPECT_EQ(GcConnLiveCount(), 0u);
    context.Pass();
    // Two failed attempts give one posted notice: the first is absorbed by the retry.
    EXPECT_EQ(CountPosted(GC_POST_CONNECT_FAILED), 1u);
    ASSERT_EQ(CountKind(GC_SRV_CONNECT_FAILED), 1u);
    EXPECT_EQ(W().kindEvents[0].source, GC_KIND_AUTH);
}

// The caller's port 80 is replaced by kPort while the host is kept, and the hello is sent again
// with each attempt. Failing sockets 1 and 2 each adds another; failing the third adds none, hence
// two retry lines in the log.
TEST_F(GcConnTest, GameConnectUsesTheServerPortAndThreeAttempts) {
    LogCapture log;
    ExeAddr addr = Addr(0x0A000009, 80);
    const uint8_t hello[5] = {0, 5, 12, 0, 7};
    int32_t id = GcConnectGame(GC_KIND_GAME, &addr, hello, 5);
    EXPECT_NE(id, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(g_fake.sockets.size(), size_t(i + 1));
        FakeSocket& s = g_fake.sockets.back();
        EXPECT_EQ(ExeAddrGetPort(&s.address), kPort);
        EXPECT_EQ(ExeAddrGetHost(&s.address), 0x0A000009u);
        EXPECT_EQ(s.initial, std::vector<uint8_t>(hello, hello + 5));
        EXPECT_EQ(CountPosted(GC_POST_CONNECT_FAILED), 0u);
        Fail(s);
    }
    EXPECT_EQ(g_fake.sockets.size(), 3u);
    EXPECT_EQ(log.Count("Retrying game server connection"), 2u);
    context.Pass();
    EXPECT_EQ(CountPosted(GC_POST_CONNECT_FAILED), 1u);
    ASSERT_EQ(CountKind(GC_SRV_CONNECT_FAILED), 1u);
    EXPECT_EQ(W().kindEvents[0].source, GC_KIND_GAME);
}

TEST_F(GcConnTest, ConnectThatMakesNoSocketFailsAtOnce) {
    ExeAddr addr = Addr(0x0A000009, 80);
    // The refused attempt counts as one of the three. Attempt 2 makes sockets[0], its failure
    // makes sockets[1], and failing that one uses up the last attempt and frees the record.
    g_fake.refuseSocket = true;  // the first attempt makes no socket; the retry does
    EXPECT_NE(GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0), 0);
    EXPECT_EQ(g_fake.sockets.size(), 1u);
    Fail(g_fake.sockets[0]);
    Fail(g_fake.sockets[1]);
    EXPECT_EQ(GcConnLiveCount(), 0u);
}

TEST_F(GcConnTest, KeyExchangeMessagesBothWaysAndPeerClose) {
    KeyServer keys;
    GcConnectAuth(0, nullptr);
    Resolve({Addr(0x0A000001, kPort)});
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);
    FakeSocket& s = g_fake.sockets[0];
    ASSERT_EQ(W().kindEvents.size(), 1u);
    EXPECT_EQ(W().kindEvents[0].code, GC_SRV_CONNECTED);

    keys.server->SendKeyReply(kRc4Key);
    auto msg = PackValue(1, 0xABCD1234);
    keys.server->SendPacked(msg.data(), 8);
    // The key reply and the first message arrive in one block, so the client has to finish the key
    // exchange in the middle of the buffer and read the rest as message data.
    EXPECT_EQ(Data(s, keys.server->TakeOutput()), 1u);
    context.Pass();
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(session->values, std::vector<uint32_t>{0xABCD1234});

    auto out = PackValue(2, 77);
    EXPECT_EQ(MsgConnSendPacked(session->conn, 8, out.data()), MSG_SEND_OK);
    MsgConnFlush(session->conn);
    ASSERT_TRUE(keys.server->Receive(s.sent.data(), uint32_t(s.sent.size())));
    ASSERT_EQ(keys.server->received.size(), 1u);
    EXPECT_EQ(keys.server->received[0], out);

    // The auth server is connected: the current record is the session's.
    EXPECT_EQ(GcConnAuthState(), -1);
    Close(s);
    // The state changes within the closed notice itself, before the context has read anything.
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
    context.Pass();  // closed, then the destroy notice it posts
    context.Pass();
    EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
    EXPECT_EQ(CountKind(GC_SRV_DESTROY), 1u);
    EXPECT_EQ(GcSrvCount(), 0u);
    EXPECT_TRUE(s.destroyed);
    EXPECT_EQ(GcConnLiveCount(), 0u);
}

TEST_F(GcConnTest, RefusalWithCodeZeroIsAFailure) {
    KeyServer keys;
    LogCapture log;
    GcConnectAuth(0, nullptr);
    Resolve({Addr(0x0A000001, kPort)});
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);
    FakeSocket& s = g_fake.sockets[0];
    // The second byte is the length of the record, 6, and the last four are the code. Code 0 is
    // what a successful exchange reports, so the client must put GC_KEY_REFUSED_NO_CODE in its
    // place.
    const uint8_t refusal[6] = {2, 6, 0, 0, 0, 0};
    keys.server->SendRaw(refusal, 6);
    Data(s, keys.server->TakeOutput());
    context.Pass();
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{GC_KEY_REFUSED_NO_CODE});
    EXPECT_EQ(s.shutdowns, 1u);  // the kind procedure refused: the socket is shut down
    EXPECT_TRUE(log.Contains("handshake failed: refused"));
    Close(s);
    context.Pass();
    context.Pass();
    EXPECT_EQ(CountKind(GC_SRV_DESTROY), 1u);
    EXPECT_EQ(GcConnLiveCount(), 0u);
}

TEST_F(GcConnTest, MalformedServerDataClosesWithALogLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> wire;
        const char* logged;
    } cases[] = {
        {"unknown code", {0x34, 0x12, 0, 0, 0, 0}, "MsgConn: protocol 91"},
        {"count above its maximum",
         {3, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         "MsgConn: protocol 91"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyServer keys;
        LogCapture log;
        // Each case starts with no sockets and an empty World, so index 0 and the expected counts
        // of 1 hold in every round.
        g_fake.sockets.clear();
        W() = World{};
        GcConnectAuth(0, nullptr);
        // A later round may connect without a new lookup, as the selector has not changed since
        // the first, so the answer is given only if one is waiting.
        if (g_fake.lookups.size() == 1) Resolve({Addr(0x0A000001, kPort)});
        ASSERT_EQ(g_fake.sockets.size(), 1u);
        Session* session = OpenSession(keys);
        ASSERT_NE(session, nullptr);
        FakeSocket& s = g_fake.sockets[0];
        keys.server->SendKeyReply(kRc4Key);
        keys.server->SendWire(c.wire.data(), uint32_t(c.wire.size()));
        Data(s, keys.server->TakeOutput());
        context.Pass();
        EXPECT_EQ(s.shutdowns, 1u);
        EXPECT_TRUE(log.Contains(c.logged));
        // later bytes of a connection being shut down go nowhere
        Data(s, {1, 2, 3});
        context.Pass();
        EXPECT_EQ(s.shutdowns, 1u);
        Close(s);
        context.Pass();
        context.Pass();
        EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
        EXPECT_EQ(CountKind(GC_SRV_DESTROY), 1u);
        EXPECT_EQ(GcConnLiveCount(), 0u);
    }
}

TEST_F(GcConnTest, CloseKindEndsPendingAndConnectedRecords) {
    LogCapture log;
    ExeAddr addr = Addr(0x0A000009, 80);
    GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0);
    GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0);
    ASSERT_EQ(g_fake.sockets.size(), 2u);
    // Only the second socket connects; the first stays pending, so a single GcConnCloseKind call
    // meets both states.
    EXPECT_EQ(Connect(g_fake.sockets[1]), 1u);
    context.Pass();
    GcConnCloseKind(GC_KIND_GAME);
    EXPECT_EQ(g_fake.sockets[1].shutdowns, 1u);
    // the pending connect fails without a retry ...
    Fail(g_fake.sockets[0]);
    EXPECT_EQ(g_fake.sockets.size(), 2u);
    EXPECT_EQ(log.Count("Retrying game server connection"), 0u);
    Close(g_fake.sockets[1]);
    context.Pass();
    context.Pass();
    EXPECT_EQ(CountKind(GC_SRV_CONNECT_FAILED), 1u);
    EXPECT_EQ(CountKind(GC_SRV_DESTROY), 1u);
    EXPECT_EQ(GcConnLiveCount(), 0u);

    // ... and one that connects after its record was closed is refused.
    GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0);
    GcConnCloseKind(GC_KIND_GAME);
    // Index 2, because the two earlier sockets stay in the deque. The handler answers 0, and the
    // closed notice then destroys the socket and frees the record.
    EXPECT_EQ(Connect(g_fake.sockets[2]), 0u);
    Close(g_fake.sockets[2]);
    EXPECT_TRUE(g_fake.sockets[2].destroyed);
    EXPECT_EQ(GcConnLiveCount(), 0u);
}

TEST_F(GcConnTest, ConnectAfterShutdownIsRefusedAndFreed) {
    ExeAddr addr = Addr(0x0A000009, 80);
    GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0);
    // TearDown calls GcConnShutdown once more after this, so the function has to accept being
    // called twice.
    GcConnShutdown();
    EXPECT_EQ(g_fake.closeAllCalls, 1u);
    FakeSocket& s = g_fake.sockets[0];
    EXPECT_EQ(Connect(s), 0u);  // no context to take it
    Close(s);
    EXPECT_TRUE(s.destroyed);
    EXPECT_EQ(GcConnLiveCount(), 0u);
    GcConnWaitIdle();
}

// A socket connects just before shutdown: its "connected" notice is still
// queued when the context shuts the client down (in GcApiShutdown's order)
// and is never read then. Nothing is left to wait for once the socket has
// closed, and the stale notice, read later, makes no server record.
TEST_F(GcConnTest, ShutdownWithAnUnreadConnectedNoticeLeavesNothingLive) {
    ExeAddr addr = Addr(0x0A000009, 80);
    ASSERT_NE(GcConnectGame(GC_KIND_GAME, &addr, nullptr, 0), 0);
    FakeSocket& s = g_fake.sockets[0];
    EXPECT_EQ(Connect(s), 1u);  // posted, not yet read
    GcSrvCloseAll();
    GcConnShutdown();
    EXPECT_EQ(s.shutdowns, 1u);
    Close(s);  // the close notice that the shutdown asked for
    GcSrvDestroyAll();
    EXPECT_TRUE(s.destroyed);
    EXPECT_EQ(GcConnLiveCount(), 0u);
    if (GcConnLiveCount() == 0) GcConnWaitIdle();

    context.Pass();
    // The notice was posted once and the late Pass reads it, yet no connected event reaches the
    // kind procedure.
    EXPECT_EQ(CountPosted(GC_POST_CONNECTED), 1u);
    EXPECT_EQ(CountKind(GC_SRV_CONNECTED), 0u);
    EXPECT_EQ(GcSrvCount(), 0u);
}

// Runs after the tests above: the override stays for the process.
TEST_F(GcConnTest, AuthSrvOverrideReplacesTheLookup) {
    struct {
        const char16_t* text;
        // The port expected for the text: the default one when the text names none, otherwise the
        // one after the colon.
        uint32_t port;
    } cases[] = {{u"127.0.0.1", GC_AUTH_DEFAULT_PORT}, {u"10.1.2.3:7000", 7000}};
    for (auto c : cases) {
        g_fake.sockets.clear();
        ASSERT_EQ(GcConnSetAuthServer(c.text), 1u);
        ExeAddr cached = Addr(0x0A000002, kPort);
        GcConnectAuth(0, &cached);  // selector change: the override address is kept
        EXPECT_TRUE(g_fake.lookups.empty());
        ASSERT_EQ(g_fake.sockets.size(), 1u);
        EXPECT_EQ(ExeAddrGetPort(&g_fake.sockets[0].address), c.port);
        // The first failure triggers the retry that makes sockets[1]; the second ends the connect
        // for good. Without both, the next round would find an auth connect still running and
        // start nothing.
        Fail(g_fake.sockets[0]);
        Fail(g_fake.sockets[1]);
        EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
    }
    // a host name does not parse and leaves the address in use
    EXPECT_EQ(GcConnSetAuthServer(u"auth.example.com:6112"), 0u);
    g_fake.sockets.clear();
    GcConnectAuth(1, nullptr);
    ASSERT_EQ(g_fake.sockets.size(), 1u);
    EXPECT_EQ(ExeAddrGetHost(&g_fake.sockets[0].address), 0x0A010203u);
}

}  // namespace
