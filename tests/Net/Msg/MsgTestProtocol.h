#pragma once
// The tests' protocol: definitions that use every field type, registered
// once per process as protocol kTestProtocol, and helpers to build packed
// messages and to run a connection against the test server.

#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"

#include <cstring>
#include <vector>

constexpr uint32_t kTestProtocol = 7;

// Server to client.
constexpr MsgDef kRecvAll[] = {1,
                               MsgField(MSG_FIELD_U32, 4),
                               MsgField(MSG_FIELD_INT, 2),
                               MsgField(MSG_FIELD_BLOCK, 3),
                               MsgField(MSG_FIELD_COUNT, 4, 2),
                               MsgField(MSG_FIELD_VARBLOCK, 0),
                               MsgField(MSG_FIELD_STRING, 8, 1)};
constexpr uint32_t kRecvAllPacked = 4 + 4 + 4 + 3 + 4 + 16 + 16;
constexpr MsgDef kRecvGroup[] = {2,
                                 MsgField(MSG_FIELD_U32X2, 8),
                                 MsgField(MSG_FIELD_U32X3, 12),
                                 MsgField(MSG_FIELD_INT_ALT, 1),
                                 MsgField(MSG_FIELD_INT, 3),
                                 MsgField(MSG_FIELD_COUNT, 10),
                                 MsgField(MSG_FIELD_VARBLOCK_ALT, 0),
                                 MsgField(MSG_FIELD_GROUP, 3),
                                 MsgField(MSG_FIELD_U32_ALT, 4),
                                 MsgField(MSG_FIELD_STRING, 4, 1)};
constexpr uint32_t kRecvGroupPacked = 4 + 8 + 12 + 4 + 4 + 4 + 10 + 4 + 3 * (4 + 8);
constexpr MsgDef kRecvEmpty[] = {5};
constexpr MsgDef kRecvStop[] = {6, MsgField(MSG_FIELD_U32, 4)};

// Client to server.
constexpr MsgDef kSendAll[] = {3,
                               MsgField(MSG_FIELD_U32, 4),
                               MsgField(MSG_FIELD_INT, 2),
                               MsgField(MSG_FIELD_STRING, 6, 1),
                               MsgField(MSG_FIELD_COUNT, 4),
                               MsgField(MSG_FIELD_VARBLOCK, 0),
                               MsgField(MSG_FIELD_GROUP, 2),
                               MsgField(MSG_FIELD_INT, 1),
                               MsgField(MSG_FIELD_BLOCK, 2)};
constexpr uint32_t kSendAllPacked = 4 + 4 + 4 + 12 + 4 + 4 + 4 + 2 * (4 + 2);
constexpr MsgDef kSendBig[] = {9, MsgField(MSG_FIELD_GROUP, 8), MsgField(MSG_FIELD_BLOCK, 500)};

// What the handlers saw: each message's packed bytes.
std::vector<std::vector<uint8_t>>& TestReceived();
// The result the handlers return (1 to go on).
extern uint32_t g_testHandlerResult;

void TestProtocolRegister();

// The same protocol in the test server's own notation, written apart from
// the definitions above: a mismatch between the two shows in the tests.
const TsProtocol& TestPeerProtocol();

// Builds a packed message byte by byte.
struct PackedBuilder {
    std::vector<uint8_t> b;
    PackedBuilder& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    PackedBuilder& Bytes(const void* p, uint32_t n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
        return *this;
    }
    PackedBuilder& Zero(uint32_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A string field of max characters: the text, then zeros.
    PackedBuilder& Str(const char16_t* s, uint32_t max) {
        uint32_t i = 0;
        for (; s[i] && i < max; ++i) {
            b.push_back(uint8_t(s[i]));
            b.push_back(uint8_t(s[i] >> 8));
        }
        return Zero(2 * (max - i));
    }
};

// Collects what a connection writes.
class CCaptureTransport : public CMsgTransport {
public:
    void Send(const uint8_t* data, uint32_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        ++sends;
    }
    void SetDelay(uint32_t delay) override { lastDelay = delay; }
    void Destroy() override { ++destroyed; }
    std::vector<uint8_t> Take() {
        std::vector<uint8_t> out;
        out.swap(bytes);
        return out;
    }
    std::vector<uint8_t> bytes;
    uint32_t sends = 0;
    uint32_t lastDelay = 99;
    uint32_t destroyed = 0;
};

// The tests' Diffie-Hellman group (512-bit safe prime, little-endian).
extern const uint8_t kTestPrime[64];
extern const uint8_t kTestServerSecret[32];
extern const uint8_t kTestSeed[20];
extern const uint8_t kTestRc4Key[20];

// Handshake callback that records its codes.
std::vector<uint32_t>& TestCallbackCodes();
extern uint32_t g_testCallbackResult;
uint32_t TestCallback(void* owner, uint32_t code);
