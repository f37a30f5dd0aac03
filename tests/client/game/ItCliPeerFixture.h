#pragma once
// A game connection (protocol 0) from the item, mission and party clients to
// the loopback game peer, which decodes the requests with its own message
// table and sends the incoming messages in its own wire codec; and a
// recorder of the events the clients broadcast.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "TsAuthPeer.h"
#include "TsSvcGame.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace svcpeer {

using Bytes = std::vector<uint8_t>;

// One broadcast, with up to eight words copied from a record's address when
// the event carries one.
struct Event {
    uint32_t code;
    uintptr_t w0, w1;
    uint32_t record[8];
};

inline std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
}

// The u32 words of the record whose address an event carries first, 0 when
// it carries none.
inline uint32_t RecordWords(uint32_t code) {
    switch (code) {
        case 0x100000e0:
        case 0x100000ef:
        case 0x1000011c:
        case 0x10000112:
            return 3;
        case 0x100000e3:
        case 0x100000e6:
        case 0x100000e9:
        case 0x100000ea:
        case 0x100000f1:
            return 2;
        case 0x100000eb:
        case 0x100000ec:
        case 0x100000ee:
            return 4;
        case 0x100000f7:
        case 0x10000103:
            return 1;
        default:
            return 0;
    }
}

inline void Record(uint32_t code, uintptr_t w0, uintptr_t w1) {
    Event e{code, w0, w1, {}};
    if (w0 && RecordWords(code))
        std::memcpy(e.record, reinterpret_cast<const void*>(w0), 4 * RecordWords(code));
    Events().push_back(e);
}

inline const Event* Find(uint32_t code) {
    for (const Event& e : Events())
        if (e.code == code) return &e;
    return nullptr;
}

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

inline MsgConn*& Conn() {
    static MsgConn* conn = nullptr;
    return conn;
}
inline MsgConn* ConnSource() { return Conn(); }
inline uint32_t OnKey(void*, uint32_t) { return 1; }

const uint8_t kSecret[20] = {0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45, 0x23, 0x53,
                             0x60, 0x28, 0x74, 0x71, 0x35, 0x26, 0x62, 0x49, 0x77, 0x57};
const uint8_t kRc4Key[20] = {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11};
const uint8_t kSeed[20] = {1,  1,   2,   3,   5,  8,   13, 21, 34, 55,
                           89, 144, 233, 121, 98, 219, 61, 24, 85, 109};

class CSvcPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        ItCliRegister();
        MsCliRegister();
        PyCliRegister();
        ItCliSetBroadcast(Record);
        MsCliSetBroadcast(Record);
        PyCliSetBroadcast(Record);
        CharMsgSetConnectionSource(ConnSource);
        MsgKeySettings keys{};
        keys.generator = kTsServerGenerator;
        std::memcpy(keys.prime, kTsServerPrime, 64);
        const Bytes pub = server.PublicValue();
        std::memcpy(keys.serverPublic, pub.data(), 64);
        uint8_t block[MSG_KEY_BLOCK_SIZE];
        MsgKeyBlockBuild(&keys, block);
        Conn() = MsgConnConnect(&transport, 0, OnKey, MSG_KEY_BLOCK_SIZE, block, 20, kSeed);
        ASSERT_NE(Conn(), nullptr);
        Bytes record = transport.Take();
        ASSERT_TRUE(server.Receive(record.data(), uint32_t(record.size())));
        server.SendKeyReply(kRc4Key);
        Bytes reply = server.TakeOutput();
        ASSERT_EQ(MsgConnReceive(Conn(), reply.data(), uint32_t(reply.size()), nullptr), 1u);
        ASSERT_EQ(MsgConnGetState(Conn()), MSG_CONN_READY);
    }
    void TearDown() override {
        if (Conn()) MsgConnDestroy(Conn(), 0, 0);
        Conn() = nullptr;
        CharMsgSetConnectionSource(nullptr);
        ItCliShutdown();
        MsCliShutdown();
        PyCliShutdown();
        MsgChannelUnregister(0, 0);
    }
    // Flushes the client and has the peer decode what came.
    void ToPeer() {
        MsgConnFlush(Conn());
        Bytes out = transport.Take();
        ASSERT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    }
    // The peer sends packed messages; the client reads them. 1 while the
    // connection goes on.
    uint32_t ToClient(const std::vector<Bytes>& messages) {
        for (const Bytes& m : messages) server.SendPacked(m.data(), uint32_t(m.size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // Checks the decoded requests against whole-word expectations.
    void ExpectWords(const std::vector<std::vector<uint32_t>>& expect, size_t first = 0) {
        auto& got = server.received;
        ASSERT_GE(got.size(), first + expect.size());
        for (size_t m = 0; m < expect.size(); ++m) {
            const Bytes& g = got[first + m];
            ASSERT_EQ(g.size(), 4 * expect[m].size()) << "message " << first + m;
            for (size_t i = 0; i < expect[m].size(); ++i)
                EXPECT_EQ(TsWord(g, 4 * i), expect[m][i])
                    << "message " << first + m << " word " << i;
        }
    }

    CTsMsgServer server{TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, kSecret,
                        sizeof(kSecret)};
    CTransport transport;
};

}  // namespace svcpeer
