// The connections against a test server on the loopback interface: real
// sockets of the platform layer, the key exchange and RC4 both ways.

#include <windows.h>
#include <winsock2.h>

#include <functional>

#include "GcConnTestUtil.h"
#include "LoopbackPeer_win.h"

using namespace gctest;

namespace {

// Nothing is completed by hand here: the platform delivers notices in its own time, so tests wait
// for a condition with WaitFor instead of counting passes.
class GcConnLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        RegisterProtocol();
        W() = World{};
        ASSERT_TRUE(m_net.Listen());
        context.Start();
    }
    // The peer closes first so that the client sees its connections end. The first wait lasts
    // until no more connections are live than there are server records; GcSrvDestroyAll then
    // releases those, and the second wait sees the count reach zero.
    void TearDown() override {
        m_net.ClosePeer();
        m_net.CloseListener();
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
            // The context runs before the condition is checked, so done() sees the effect of
            // notices read in this turn, and a condition that already holds costs no sleep.
            context.Pass();
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    void ConnectAuthTo(uint16_t port) {
        std::u16string text = u"127.0.0.1:";
        // to_string yields only ASCII digits, so widening them one by one gives valid UTF-16.
        for (char c : std::to_string(port)) text.push_back(char16_t(c));
        ASSERT_EQ(GcConnSetAuthServer(text.c_str()), 1u);
        GcConnectAuth(0, nullptr);
    }
    std::vector<uint8_t> PeerRead(size_t n) { return m_net.Read(n); }
    void PeerSend(const std::vector<uint8_t>& bytes) { m_net.Send(bytes.data(), bytes.size()); }
    // Accepts the auth connection, checks its hello and takes its key record.
    Session* OpenSession(KeyServer& keys) {
        EXPECT_TRUE(m_net.Accept());
        EXPECT_TRUE(WaitFor([] { return !W().sessions.empty(); }));
        if (W().sessions.empty()) return nullptr;
        // Reads the hello and just the first two bytes of the key record, because the second of
        // them gives the record's full length. With a length of 66, for example, 64 more bytes are
        // read below.
        std::vector<uint8_t> in = PeerRead(GC_AUTH_HELLO_SIZE + 2);
        uint8_t hello[GC_AUTH_HELLO_SIZE];
        GcConnMakeAuthHello(hello);
        EXPECT_GE(in.size(), GC_AUTH_HELLO_SIZE + 2);
        // EXPECT_GE only reports a short read; this return keeps the iterators below from running
        // past the end of the buffer.
        if (in.size() < GC_AUTH_HELLO_SIZE + 2) return nullptr;
        EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.begin() + 16),
                  std::vector<uint8_t>(hello, hello + 16));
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
    LoopbackPeer m_net;
};

TEST_F(GcConnLoopbackTest, KeyExchangeMessagesBothWaysAndPeerClose) {
    KeyServer keys;
    ConnectAuthTo(m_net.port);
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);

    keys.server->SendKeyReply(kRc4Key);
    auto msg = PackValue(1, 0x0BADF00D);
    keys.server->SendPacked(msg.data(), 8);
    PeerSend(keys.server->TakeOutput());
    // TCP may deliver the reply and the message together or in pieces, so the test waits for the
    // value, the last thing to arrive, before checking the key code.
    ASSERT_TRUE(WaitFor([&] { return !session->values.empty(); }));
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(session->values, std::vector<uint32_t>{0x0BADF00D});

    auto out = PackValue(2, 4242);
    EXPECT_EQ(MsgConnSendPacked(session->conn, 8, out.data()), MSG_SEND_OK);
    MsgConnFlush(session->conn);
    // The message takes 8 bytes when packed but 6 on the wire, as its code shrinks to two bytes.
    std::vector<uint8_t> wire = PeerRead(2 + 4);  // the code and the value
    ASSERT_TRUE(keys.server->Receive(wire.data(), uint32_t(wire.size())));
    ASSERT_EQ(keys.server->received.size(), 1u);
    EXPECT_EQ(keys.server->received[0], out);

    m_net.ClosePeer();
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_DESTROY) == 1; }));
    EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
    EXPECT_EQ(GcSrvCount(), 0u);
    // The connection may be freed a little after the destroy event is seen, so this is waited for
    // and not checked once.
    EXPECT_TRUE(WaitFor([] { return GcConnLiveCount() == 0; }));
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
}

TEST_F(GcConnLoopbackTest, RefusalWithCodeZeroShutsTheSocket) {
    KeyServer keys;
    ConnectAuthTo(m_net.port);
    Session* session = OpenSession(keys);
    ASSERT_NE(session, nullptr);
    PeerSend({2, 6, 0, 0, 0, 0});
    // The peer never closes its end here, so the destroy event shows that the client shut the
    // socket down by itself after the refusal.
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_DESTROY) == 1; }));
    EXPECT_EQ(W().keyCodes, std::vector<uint32_t>{GC_KEY_REFUSED_NO_CODE});
    EXPECT_EQ(CountKind(GC_SRV_CLOSED), 1u);
}

TEST_F(GcConnLoopbackTest, RefusedConnectIsRetriedOnceAndLogged) {
    LogCapture log;
    // The port number is still used below after the listener is gone, so both the connect and its
    // retry are refused. The two refusals give one retry line and one failure event.
    m_net.CloseListener();  // nobody listens on the port now
    ConnectAuthTo(m_net.port);
    ASSERT_TRUE(WaitFor([] { return CountKind(GC_SRV_CONNECT_FAILED) == 1; }));
    EXPECT_EQ(log.Count("Retrying auth server connection"), 1u);
    EXPECT_EQ(CountPosted(GC_POST_CONNECT_FAILED), 1u);
    EXPECT_EQ(GcConnAuthState(), GC_RESULT_AUTH_UNREACHABLE);
}

}  // namespace
