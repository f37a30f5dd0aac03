// The connections against a test server on the loopback interface: real
// sockets of the platform layer, the key exchange and RC4 both ways.

#include <winsock2.h>
#include <windows.h>

#include <functional>

#include "GcConnTestUtil.h"

using namespace gctest;

namespace {

class GcConnLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        RegisterProtocol();
        W() = World{};
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        ASSERT_EQ(listen(m_listen, 4), 0);
        int len = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        context.Start();
    }
    void TearDown() override {
        if (m_peer != INVALID_SOCKET) closesocket(m_peer);
        if (m_listen != INVALID_SOCKET) closesocket(m_listen);
        GcConnShutdown();
        GcSrvCloseAll();
        WaitFor([] { return GcConnLiveCount() <= GcSrvCount(); });
        GcSrvDestroyAll();
        EXPECT_TRUE(WaitFor([] { return GcConnLiveCount() == 0; }));
        if (GcConnLiveCount() == 0) GcConnWaitIdle();
        context.Stop();
        WSACleanup();
    }

    // Turns the context until done (at most about 5 seconds).
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            context.Pass();
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    void ConnectAuthTo(uint16_t port) {
        std::u16string text = u"127.0.0.1:";
        for (char c : std::to_string(port)) text.push_back(char16_t(c));
        ASSERT_EQ(GcConnSetAuthServer(text.c_str()), 1u);
        GcConnectAuth(0, nullptr);
    }
    bool Accept() {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_listen, &set);
        timeval tv{5, 0};
        if (select(0, &set, nullptr, nullptr, &tv) != 1) return false;
        m_peer = accept(m_listen, nullptr, nullptr);
        return m_peer != INVALID_SOCKET;
    }
    // Reads what the client sent within a short wait.
    std::vector<uint8_t> PeerRead(size_t atLeast) {
        std::vector<uint8_t> got;
        while (got.size() < atLeast) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_peer, &set);
            timeval tv{5, 0};
            if (select(0, &set, nullptr, nullptr, &tv) != 1) break;
            char buf[512];
            int r = recv(m_peer, buf, sizeof(buf), 0);
            if (r <= 0) break;
            got.insert(got.end(), buf, buf + r);
        }
        return got;
    }
    void PeerSend(const std::vector<uint8_t>& bytes) {
        send(m_peer, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0);
    }
    // Accepts the auth connection, checks its hello and takes its key record.
    Session* OpenSession(KeyServer& keys) {
        EXPECT_TRUE(Accept());
        EXPECT_TRUE(WaitFor([] { return !W().sessions.empty(); }));
        if (W().sessions.empty()) return nullptr;
        std::vector<uint8_t> in = PeerRead(GC_AUTH_HELLO_SIZE + 2);
        uint8_t hello[GC_AUTH_HELLO_SIZE];
        GcConnMakeAuthHello(hello);
        EXPECT_GE(in.size(), GC_AUTH_HELLO_SIZE + 2);
        if (in.size() < GC_AUTH_HELLO_SIZE + 2) return nullptr;
        EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.begin() + 16), std::vector<uint8_t>(hello, hello + 16));
        std::vector<uint8_t> record(in.begin() + 16, in.end());
        size_t length = record[1];
        if (record.size() < length) {
            std::vector<uint8_t> more = PeerRead(length - record.size());
            record.insert(record.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(keys.server->Receive(record.data(), uint32_t(record.size())));
        EXPECT_TRUE(keys.server->HasClientKey());
        return W().sessions.back();
    }

    Context context;
    SOCKET m_listen = INVALID_SOCKET;
    SOCKET m_peer = INVALID_SOCKET;
    uint16_t m_port = 0;
};

TEST_F(GcConnLoopbackTest, KeyExchangeMessagesBothWaysAndPeerClose) {
    KeyServer keys;
    ConnectAuthTo(m_port);
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);

    keys.server->SendKeyReply(kRc4Key);
    auto msg = PackValue(1, 0x0BADF00D);
    keys.server->SendPacked(msg.data(), 8);
    PeerSend(keys.server->TakeOutput());
    ASSERT_TRUE(WaitFor([&] { return !session->values.empty(); }));
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(session->values, std::vector<uint32_t>{0x0BADF00D});

    auto out = PackValue(2, 4242);
    EXPECT_EQ(MsgConnSendPacked(session->conn, 8, out.data()), MSG_SEND_OK);
    MsgConnFlush(session->conn);
    std::vector<uint8_t> wire = PeerRead(4);
    ASSERT_TRUE(keys.server->Receive(wire.data(), uint32_t(wire.size())));
    ASSERT_EQ(keys.server->received.size(), 1u);
    EXPECT_EQ(keys.server->received[0], out);

    closesocket(m_peer);
    m_peer = INVALID_SOCKET;
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_DESTROY) == 1; }));
    EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
    EXPECT_EQ(GcSrvCount(), 0u);
    EXPECT_TRUE(WaitFor([] { return GcConnLiveCount() == 0; }));
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
}

TEST_F(GcConnLoopbackTest, RefusalWithCodeZeroShutsTheSocket) {
    KeyServer keys;
    ConnectAuthTo(m_port);
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);
    PeerSend({2, 6, 0, 0, 0, 0});
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_DESTROY) == 1; }));
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{GC_KEY_REFUSED_NO_CODE});
    EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
}

TEST_F(GcConnLoopbackTest, RefusedConnectIsRetriedOnceAndLogged) {
    LogCapture log;
    closesocket(m_listen);  // nobody listens on the port now
    m_listen = INVALID_SOCKET;
    ConnectAuthTo(m_port);
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_CONNECT_FAILED) == 1; }));
    EXPECT_EQ(log.Count("Retrying auth server connection"), 1u);
    EXPECT_EQ(CountPosted(GC_POST_CONNECT_FAILED), 1u);
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
}

}  // namespace
