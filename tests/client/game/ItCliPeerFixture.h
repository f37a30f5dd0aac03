#pragma once
// A game connection (protocol 0) from the item, mission and party clients to
// the loopback game peer, which decodes the requests with its own message
// table and sends the incoming messages in its own wire codec; and a
// recorder of the events the clients broadcast.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GamePeerFixture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsSvcGame.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace svcpeer {

using gamepeer::Bytes;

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

const uint8_t kRc4Key[20] = {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11};
const uint8_t kSeed[20] = {1,  1,   2,   3,   5,  8,   13, 21, 34, 55,
                           89, 144, 233, 121, 98, 219, 61, 24, 85, 109};

class CSvcPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Events().clear();
        ItCliRegister();
        MsCliRegister();
        PyCliRegister();
        GameSetBroadcast(Record);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed, kRc4Key));
    }
    void ShutdownClients() override {
        ItCliShutdown();
        MsCliShutdown();
        PyCliShutdown();
    }
    // The peer sends packed messages; the client reads them. 1 while the
    // connection goes on.
    uint32_t ToClient(const std::vector<Bytes>& messages) {
        for (const Bytes& m : messages) server.SendPacked(m.data(), uint32_t(m.size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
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

    CTsMsgServer server{TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
};

}  // namespace svcpeer
