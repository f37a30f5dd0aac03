/*
 * Runs the socket calls against a peer on the loopback address and checks what the notification
 * procedure reports. pProc records each notice in the fixture's Seen under its mutex, and the test
 * thread polls that record through pWaitFor instead of assuming when a notice arrives. A test
 * connects, lets the peer accept, and waits for the connected notice, which supplies the socket
 * pointer needed for sending and destroying. The address lookup is tested apart from this, with
 * its own callback and counter.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "LoopbackPeer_win.h"
#include "platform/ExeApi.h"

namespace {

// What the notification procedure saw, shared with the test thread.
struct Seen {
    std::mutex m;
    std::vector<uint32_t> events;
    std::string data;
    uint32_t consumeLimit = 0xFFFFFFFFu;  // bytes to consume per notice
    // The held count of each data notice, which includes bytes left over from earlier notices.
    std::vector<uint32_t> heldSeen;
    ExeSocket* socket = nullptr;
    uint32_t connectValue = 0;
};
// The procedure is a plain function without captures, so it reaches the running fixture's record
// through this pointer, which SetUp sets before any connect.
Seen* g_seen;

uint32_t pProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t*) {
    std::lock_guard<std::mutex> lock(g_seen->m);
    g_seen->events.push_back(event);
    // The type behind data depends on the event; both outcomes of a connect carry
    // ExeSockConnectData.
    if (event == EXE_SOCK_CONNECTED || event == EXE_SOCK_FAILED)
        g_seen->connectValue = static_cast<ExeSockConnectData*>(data)->connectValue;
    // Stored on success only, so a non-null socket doubles as the sign that the connect is
    // complete.
    if (event == EXE_SOCK_CONNECTED) g_seen->socket = socket;
    if (event == EXE_SOCK_DATA) {
        auto* rd = static_cast<ExeSockRecvData*>(data);
        g_seen->heldSeen.push_back(rd->held);
        uint32_t take = rd->held < g_seen->consumeLimit ? rd->held : g_seen->consumeLimit;
        g_seen->data.append(reinterpret_cast<char*>(rd->buffer), take);
        // Tells the socket code how much was taken. The rest is offered again: with a limit of 0,
        // 10 held bytes stay, and 3 more make the next notice report 13.
        rd->consumed = take;
    }
    return 1;
}

// Gives up after about 5 seconds (500 rounds of 10 ms). The condition runs with the mutex held, so
// it must not lock it again; the sleep is outside the lock so that pProc can get in.
bool pWaitFor(std::function<bool()> done) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(g_seen->m);
            if (done()) return true;
        }
        Sleep(10);
    }
    return false;
}

class ExeSocketTest : public testing::Test {
protected:
    void SetUp() override {
        g_seen = &m_seen;
        ASSERT_TRUE(m_net.Listen());
    }
    std::string PeerRead(size_t n) {
        std::vector<uint8_t> got = m_net.Read(n);
        return std::string(got.begin(), got.end());
    }
    Seen m_seen;
    LoopbackPeer m_net;
};

TEST_F(ExeSocketTest, ConnectSendReceiveInPiecesAndPeerClose) {
    ExeAddr addr;
    ExeAddrSet(&addr, 0x7F000001, m_net.port);
    uint32_t id = 0;
    uint32_t r = ExeSocketConnect(&id, &addr, pProc, 33, "HELLO", 5, 65535, 65535);
    // WSAEWOULDBLOCK only means that the connect is still in progress; the outcome comes as a
    // notice.
    EXPECT_TRUE(r == 0 || r == WSAEWOULDBLOCK);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(m_net.Accept());
    ASSERT_TRUE(pWaitFor([] { return g_seen->socket != nullptr; }));
    EXPECT_EQ(m_seen.connectValue, 33u);
    EXPECT_EQ(PeerRead(5), "HELLO");  // the initial data went out after the connect
    EXPECT_EQ(ExeSocketSend(m_seen.socket, "world", 5), 1u);
    EXPECT_EQ(PeerRead(5), "world");
    // unconsumed bytes stay and grow with the next arrival
    {
        std::lock_guard<std::mutex> lock(m_seen.m);
        m_seen.consumeLimit = 0;
    }
    m_net.Send("0123456789", 10);
    ASSERT_TRUE(
        pWaitFor([] { return !g_seen->heldSeen.empty() && g_seen->heldSeen.back() == 10; }));
    {
        std::lock_guard<std::mutex> lock(m_seen.m);
        m_seen.consumeLimit = 0xFFFFFFFFu;
    }
    m_net.Send("abc", 3);
    ASSERT_TRUE(pWaitFor([] { return g_seen->data == "0123456789abc"; }));
    EXPECT_EQ(m_seen.heldSeen.back(), 13u);
    // the peer closes: one close notice
    m_net.ClosePeer();
    ASSERT_TRUE(pWaitFor(
        [] { return !g_seen->events.empty() && g_seen->events.back() == EXE_SOCK_CLOSED; }));
    EXPECT_EQ(ExeSocketSend(m_seen.socket, "x", 1), 0u);  // closed: nothing queued
    // a stale notice for the closed socket is ignored
    ExeSocketShutdown(m_seen.socket, 1);
    ExeSocketClose(pProc, m_seen.socket);
    // Leaves time for a second close notice to arrive, which the count below would then reveal.
    Sleep(100);
    {
        std::lock_guard<std::mutex> lock(m_seen.m);
        EXPECT_EQ(std::count(m_seen.events.begin(), m_seen.events.end(), EXE_SOCK_CLOSED), 1);
    }
    ExeSocketDestroy(m_seen.socket);
}

// Sends larger than the socket's buffer: whatever Winsock does not take at
// once must still leave, whole and in order, one big send or many small ones.
TEST_F(ExeSocketTest, LargeAndManySendsArriveCompleteAndInOrder) {
    ExeAddr addr;
    ExeAddrSet(&addr, 0x7F000001, m_net.port);
    uint32_t id = 0;
    ExeSocketConnect(&id, &addr, pProc, 1, nullptr, 0, 0, 0);
    ASSERT_TRUE(m_net.Accept());
    ASSERT_TRUE(pWaitFor([] { return g_seen->socket != nullptr; }));

    // 131 * i alone repeats every 256 bytes, so the i >> 13 term shifts the values by one every
    // 8192 bytes: byte 0 is 0 and byte 8192 is 1 with salt 0. Neighbouring blocks that are lost or
    // swapped therefore show up.
    auto pattern = [](size_t n, uint32_t salt) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<uint8_t>((i * 131 + (i >> 13) + salt) & 0xFF);
        return v;
    };
    const std::vector<uint8_t> big = pattern(4u << 20, 0);
    EXPECT_EQ(ExeSocketSend(m_seen.socket, big.data(), static_cast<uint32_t>(big.size())), 1u);
    std::vector<uint8_t> got = m_net.Read(big.size());
    ASSERT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);

    // 8 MiB in random pieces of 1 to 30000 bytes.
    const std::vector<uint8_t> all = pattern(8u << 20, 77);
    // The fixed seed gives the same piece sizes on every run.
    std::mt19937 rng(4711);
    for (size_t at = 0; at < all.size();) {
        size_t n = 1 + rng() % 30000;
        if (n > all.size() - at) n = all.size() - at;
        // A result of 1 means accepted, not delivered: the test calls Read only after the loop, so
        // data the peer has not yet taken must be kept in order meanwhile.
        ASSERT_EQ(ExeSocketSend(m_seen.socket, all.data() + at, static_cast<uint32_t>(n)), 1u);
        at += n;
    }
    got = m_net.Read(all.size());
    ASSERT_EQ(got.size(), all.size());
    EXPECT_TRUE(got == all);

    m_net.ClosePeer();
    ASSERT_TRUE(pWaitFor(
        [] { return !g_seen->events.empty() && g_seen->events.back() == EXE_SOCK_CLOSED; }));
    ExeSocketDestroy(m_seen.socket);
}

TEST_F(ExeSocketTest, RefusedConnectReportsFailureWithoutSocket) {
    // SetUp opened the listener, so its port number is known and the connect below meets a closed
    // port.
    m_net.CloseListener();  // nobody listens on the port now
    ExeAddr addr;
    ExeAddrSet(&addr, 0x7F000001, m_net.port);
    uint32_t id = 0;
    ExeSocketConnect(&id, &addr, pProc, 7, nullptr, 0, 0, 0);
    ASSERT_TRUE(pWaitFor([] { return !g_seen->events.empty(); }));
    EXPECT_EQ(m_seen.events[0], EXE_SOCK_FAILED);
    EXPECT_EQ(m_seen.connectValue, 7u);
    EXPECT_EQ(m_seen.socket, nullptr);
}

// 0 means that no callback has run yet. The callback stores count + 1, so a lookup that found
// nothing gives 1 and one address gives 2.
std::atomic<uint32_t> g_lookups;
void pLookupDone(uint32_t user, const char16_t* host, uint32_t count, const ExeAddr* addrs) {
    EXPECT_EQ(user, 5u);
    EXPECT_EQ(std::u16string(host), u"127.0.0.1:6112");
    if (count > 0) {
        EXPECT_EQ(ExeAddrGetHost(&addrs[0]), 0x7F000001u);
        EXPECT_EQ(ExeAddrGetPort(&addrs[0]), 6112u);
    }
    g_lookups = count + 1;
}

TEST(ExeAddrLookupWin, NumericHostWithPort) {
    uint32_t first = 0, second = 0;
    // The port in the text wins over the 80 passed beside it: the callback expects 6112.
    ExeAddrLookup(&first, pLookupDone, u"127.0.0.1:6112", 80, 5);
    for (int i = 0; i < 500 && g_lookups.load() == 0; ++i) Sleep(10);
    EXPECT_EQ(g_lookups.load(), 2u);
    EXPECT_EQ(first % 2, 1u);
    // Without this reset the second wait would end at once on the first lookup's value.
    g_lookups = 0;
    ExeAddrLookup(&second, pLookupDone, u"127.0.0.1:6112", 80, 5);
    // Lookup ids are odd and go up in steps of two.
    EXPECT_EQ(second, first + 2);
    for (int i = 0; i < 500 && g_lookups.load() == 0; ++i) Sleep(10);
}

}  // namespace
