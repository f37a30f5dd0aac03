#pragma once
// Shared helpers of the connection tests: an event context that the test
// turns by hand, a spy on the posted notices, a small protocol, and a kind
// procedure that runs a message connection over the socket as the auth and
// game procedures do.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "EvtTestContext.h"
#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "client/core/EvtApi.h"
#include "client/net/GcConn.h"
#include "platform/ExeTime.h"

namespace gctest {

constexpr uint32_t kProtocol = 91;
constexpr uint32_t kPort = 6113;  // the port handed to GcConnInit
// Server to client: {code 1, u32 value}; client to server: {code 2, u32 value}.
constexpr MsgDef kRecvValue[] = {1, MsgField(MSG_FIELD_U32, 4)};
constexpr MsgDef kSendValue[] = {2, MsgField(MSG_FIELD_U32, 4)};
// Server to client: {code 3, count <= 4, bytes}.
constexpr MsgDef kRecvBlock[] = {3, MsgField(MSG_FIELD_COUNT, 4), MsgField(MSG_FIELD_VARBLOCK, 0)};

// One notice as the posted-message spy or the kind procedure saw it.
struct Notice {
    uint32_t code;
    uint32_t source;
};

// What the test kind procedure keeps per connection.
struct Session {
    CGcSocketTransport transport;
    MsgConn* conn = nullptr;
    uint32_t id = 0;
    bool keyDone = false;
    uint32_t keyCode = 0;
    std::vector<uint32_t> values;
};

struct World {
    std::vector<Notice> posted;      // sub-types seen on the context
    std::vector<Notice> kindEvents;  // {event, kind}
    std::vector<Session*> sessions;  // live sessions
    std::vector<uint32_t> keyCodes;  // key-exchange results seen
    std::vector<uint32_t> values;    // message 1 values received, all sessions
    uint32_t connectedResult = 1;    // what the kind procedure answers to event 1
};

inline World& W() {
    static World w;
    return w;
}

inline uint32_t OnValue(const uint32_t* message, void* owner) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(message) + 4, 4);
    static_cast<Session*>(owner)->values.push_back(v);
    W().values.push_back(v);
    return 1;
}

inline void RegisterProtocol() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const MsgSendEntry send[] = {{kSendValue, std::size(kSendValue)}};
    static const MsgRecvEntry recv[] = {{kRecvValue, std::size(kRecvValue), OnValue},
                                        {kRecvBlock, std::size(kRecvBlock), OnValue}};
    MsgChannelRegister(kProtocol, 0, send, 1, recv, 2);
}

inline uint32_t OnKey(void* owner, uint32_t code) {
    auto* s = static_cast<Session*>(owner);
    s->keyDone = true;
    s->keyCode = GcConnKeyExchangeCode(s->conn, code);
    W().keyCodes.push_back(s->keyCode);
    return s->keyCode == 0 ? 1u : 0u;
}

template <uint32_t kKind>
uint32_t KindProc(uint32_t event, ExeSocket*, uintptr_t a, uintptr_t b, void** user) {
    W().kindEvents.push_back({event, kKind});
    auto* s = static_cast<Session*>(*user);
    switch (event) {
        case GC_SRV_CONNECTED: {
            EXPECT_EQ(a, sizeof(GcConnected));
            const auto* c = reinterpret_cast<const GcConnected*>(b);
            EXPECT_EQ(c->kind, kKind);
            s = new Session;
            s->id = c->id;
            *user = s;
            W().sessions.push_back(s);
            s->conn = GcConnOpenMsg(&s->transport, c, kProtocol, OnKey);
            return s->conn && W().connectedResult;
        }
        case GC_SRV_DATA:
            return MsgConnReceive(s->conn, reinterpret_cast<const uint8_t*>(b), uint32_t(a), s);
        case GC_SRV_DESTROY:
            if (s) {
                MsgConnDestroy(s->conn, 0, 0);
                std::erase(W().sessions, s);
                delete s;
                *user = nullptr;
            }
            return 1;
        default:
            return 1;
    }
}

inline void Spy(const EvtDispatchInfo* info, const void* data) {
    uint32_t words[3];
    if (info->size < 12) return;
    std::memcpy(words, data, 12);
    W().posted.push_back({words[0], words[1]});
}

inline void StartProc(const EvtDispatchInfo*, const void*) {
    GcConnInit(kPort);
    GcSrvRegister();
    EvtAddHandler(EVT_POSTED, Spy, 5);
}

// The server client's context, turned by Pass (one run handles what was
// posted before).
class Context : public CEvtTestContext {
public:
    void Start() {
        GcSrvSetKindProc(GC_KIND_AUTH, KindProc<GC_KIND_AUTH>);
        GcSrvSetKindProc(GC_KIND_GAME, KindProc<GC_KIND_GAME>);
        CEvtTestContext::Start(StartProc);
    }
};

inline uint32_t CountPosted(uint32_t code) {
    uint32_t n = 0;
    for (const Notice& p : W().posted) n += p.code == code;
    return n;
}
inline uint32_t CountKind(uint32_t event) {
    uint32_t n = 0;
    for (const Notice& p : W().kindEvents) n += p.code == event;
    return n;
}

// Lines logged while it is open.
class LogCapture {
public:
    LogCapture() : m_reader(LogQueueOpen(0)) {}
    ~LogCapture() { LogQueueClose(m_reader); }
    std::vector<std::string> Lines() {
        uint32_t level;
        while (const char16_t* t = LogQueueRead(m_reader, &level)) {
            std::string s;
            for (; *t; ++t) s.push_back(*t < 128 ? char(*t) : '?');
            m_lines.push_back(s);
        }
        return m_lines;
    }
    uint32_t Count(const std::string& line) {
        uint32_t n = 0;
        for (const std::string& s : Lines()) n += s == line;
        return n;
    }
    bool Contains(const std::string& part) {
        for (const std::string& s : Lines())
            if (s.find(part) != std::string::npos) return true;
        return false;
    }

private:
    LogQueueRec* m_reader;
    std::vector<std::string> m_lines;
};

// The same protocol in the test server's own notation.
inline const TsProtocol& PeerProtocol() {
    static const TsProtocol s_protocol = {
        {{1, {{TsField::Value}}}, {3, {{TsField::Count, 4}, {TsField::Bytes}}}},
        {{2, {{TsField::Value}}}},
    };
    return s_protocol;
}

// The test server holds the servers' group and a secret of the test's; the
// program's key block gets the server's public value. Restores the
// program's values when it goes.
class KeyServer {
public:
    KeyServer() { Reset(); }
    ~KeyServer() { MsgKeyBlockSet(nullptr); }
    void Reset() {
        static const uint8_t kSecret[32] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F,
                                            0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                            0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                                            0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0x70};
        server = std::make_unique<CTsMsgServer>(PeerProtocol(), kTsServerGenerator, kTsServerPrime,
                                                kSecret, 32);
        MsgKeySettings keys{};
        keys.generator = kTsServerGenerator;
        std::memcpy(keys.prime, kTsServerPrime, 64);
        const std::vector<uint8_t> pub = server->PublicValue();
        std::memcpy(keys.serverPublic, pub.data(), 64);
        MsgKeyBlockSet(&keys);
    }
    std::unique_ptr<CTsMsgServer> server;
};

inline constexpr uint8_t kRc4Key[20] = {9,  8,  7,  6,  5,  4,  3,  2,  1,  0,
                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

inline std::vector<uint8_t> PackValue(uint32_t code, uint32_t value) {
    std::vector<uint8_t> p(8);
    std::memcpy(p.data(), &code, 4);
    std::memcpy(p.data() + 4, &value, 4);
    return p;
}

}  // namespace gctest
