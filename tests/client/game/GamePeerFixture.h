#pragma once
// A game connection (protocol 0) from the client's request senders to a
// loopback message server, which decodes what arrives with its own message
// table: the key exchange, flushing to the peer, and reading what it decoded.
//
// A test fixture derives from CGamePeerTest, sets up its clients in SetUp and
// then calls ASSERT_NO_FATAL_FAILURE(Connect(server, seed)); it shuts its
// clients down in ShutdownClients, which runs after the connection is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "TsAuthPeer.h"
#include "client/game/CharMsg.h"
#include "client/game/GameBroadcast.h"

namespace gamepeer {

using Bytes = std::vector<uint8_t>;

// Collects what the client's connection sends.
class CTransport : public CMsgTransport {
public:
    void Send(const uint8_t* data, uint32_t size) override {
        bytes.insert(bytes.end(), data, data + size);
    }
    Bytes Take() {
        Bytes out;
        out.swap(bytes);
        return out;
    }
    Bytes bytes;
};

// The connection the character messages go out on (one test at a time).
inline MsgConn*& Conn() {
    static MsgConn* conn = nullptr;
    return conn;
}
// The character messages' sender while the fixture's connection is open: the
// requests go out on it and the peer decodes them; dropped once it is gone.
inline void SendOnConn(const uintptr_t* words, uint32_t count) {
    if (Conn()) MsgConnSendWords(Conn(), words, count);
}
inline uint32_t OnKey(void*, uint32_t) { return 1; }

// The server's secret exponent and the key material most peer tests use.
inline constexpr uint8_t kSecret[20] = {0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45, 0x23, 0x53,
                                        0x60, 0x28, 0x74, 0x71, 0x35, 0x26, 0x62, 0x49, 0x77, 0x57};
inline constexpr uint8_t kRc4Key[20] = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11,
                                        10, 9,  8,  7,  6,  5,  4,  3,  2,  1};

class CGamePeerTest : public ::testing::Test {
protected:
    // Opens the connection with this 20-byte seed, has the server answer the
    // key record with rc4Key and makes the connection the character messages'.
    void Connect(CTsMsgServer& server, const uint8_t* seed, const uint8_t* rc4Key = kRc4Key) {
        m_server = &server;
        CharMsgSetSender(SendOnConn);
        MsgKeySettings keys{};
        keys.generator = kTsServerGenerator;
        std::memcpy(keys.prime, kTsServerPrime, 64);
        const Bytes pub = server.PublicValue();
        std::memcpy(keys.serverPublic, pub.data(), 64);
        uint8_t block[MSG_KEY_BLOCK_SIZE];
        MsgKeyBlockBuild(&keys, block);
        Conn() = MsgConnConnect(&transport, 0, OnKey, MSG_KEY_BLOCK_SIZE, block, 20, seed);
        ASSERT_NE(Conn(), nullptr);
        Bytes record = transport.Take();
        ASSERT_TRUE(server.Receive(record.data(), uint32_t(record.size())));
        server.SendKeyReply(rc4Key);
        Bytes reply = server.TakeOutput();
        ASSERT_EQ(MsgConnReceive(Conn(), reply.data(), uint32_t(reply.size()), nullptr), 1u);
        ASSERT_EQ(MsgConnGetState(Conn()), MSG_CONN_READY);
    }
    void TearDown() override {
        Drop();
        ShutdownClients();
        MsgChannelUnregister(0, 0);
        GameSetBroadcast(nullptr);
    }
    // The fixture's own clients, shut down once the connection is gone.
    virtual void ShutdownClients() {}
    // Destroys the connection as a lost one would be: the requests find no
    // game connection from then on.
    void Drop() {
        CharMsgSetSender(nullptr);
        if (Conn()) MsgConnDestroy(Conn(), 0, 0);
        Conn() = nullptr;
    }
    // Flushes the client and has the peer decode what came.
    void ToPeer() {
        MsgConnFlush(Conn());
        Bytes out = transport.Take();
        ASSERT_TRUE(m_server->Receive(out.data(), uint32_t(out.size())));
    }
    // The decoded message's packed u32 at this byte.
    uint32_t Word(size_t message, size_t at) { return TsWord(m_server->received[message], at); }
    // The message's packed words from the given byte on, as many as asked.
    std::vector<uint32_t> Words(size_t message, size_t from, size_t count) {
        std::vector<uint32_t> w;
        for (size_t i = 0; i < count; ++i) w.push_back(Word(message, from + 4 * i));
        return w;
    }
    // The message's UTF-16 text field of this many characters at this byte.
    std::u16string Text(size_t message, size_t at, uint32_t chars) {
        return TsText(m_server->received[message], at, chars);
    }

    CTransport transport;

private:
    CTsMsgServer* m_server = nullptr;
};

}  // namespace gamepeer
