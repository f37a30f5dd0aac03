#include "MsgTestProtocol.h"

uint32_t g_testHandlerResult = 1;
uint32_t g_testCallbackResult = 1;

std::vector<std::vector<uint8_t>>& TestReceived() {
    static std::vector<std::vector<uint8_t>> s_received;
    return s_received;
}

std::vector<uint32_t>& TestCallbackCodes() {
    static std::vector<uint32_t> s_codes;
    return s_codes;
}

uint32_t TestCallback(void*, uint32_t code) {
    TestCallbackCodes().push_back(code);
    return g_testCallbackResult;
}

namespace {

template <uint32_t kSize>
uint32_t Record(const uint32_t* message, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(message);
    TestReceived().emplace_back(p, p + kSize);
    return g_testHandlerResult;
}

uint32_t Stop(const uint32_t* message, void*) {
    TestReceived().emplace_back(reinterpret_cast<const uint8_t*>(message),
                                reinterpret_cast<const uint8_t*>(message) + 8);
    return 0;
}

}  // namespace

void TestProtocolRegister() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const MsgSendEntry send[] = {{kSendAll, std::size(kSendAll)},
                                        {kSendBig, std::size(kSendBig)}};
    static const MsgRecvEntry recv[] = {
        {kRecvGroup, std::size(kRecvGroup), Record<kRecvGroupPacked>},
        {kRecvAll, std::size(kRecvAll), Record<kRecvAllPacked>},
        {kRecvEmpty, std::size(kRecvEmpty), Record<4>},
        {kRecvStop, std::size(kRecvStop), Stop},
    };
    MsgChannelRegister(kTestProtocol, 0, send, 2, recv, 4);
}

const TsProtocol& TestPeerProtocol() {
    using F = TsField;
    static const TsProtocol s_protocol = {
        // To the client.
        {
            {1,
             {{F::Value}, {F::Int, 2}, {F::Fixed, 3}, {F::Count, 4, 2}, {F::Bytes}, {F::Text, 8}}},
            {2,
             {{F::Value2},
              {F::Value3},
              {F::Int, 1},
              {F::Int, 3},
              {F::Count, 10},
              {F::Bytes},
              {F::Repeat, 3},
              {F::Value},
              {F::Text, 4}}},
            {5, {}},
            {6, {{F::Value}}},
        },
        // To the server.
        {
            {3,
             {{F::Value},
              {F::Int, 2},
              {F::Text, 6},
              {F::Count, 4},
              {F::Bytes},
              {F::Repeat, 2},
              {F::Int, 1},
              {F::Fixed, 2}}},
            {9, {{F::Repeat, 8}, {F::Fixed, 500}}},
        },
    };
    return s_protocol;
}

const uint8_t kTestPrime[64] = {
    0x77, 0xE7, 0x6A, 0x4C, 0xC2, 0x87, 0x37, 0xD8, 0x46, 0xEB, 0x98, 0x10, 0xBB, 0xDC, 0x9D, 0xE5,
    0xEF, 0x06, 0x3C, 0x7F, 0x1D, 0x78, 0x1E, 0xEE, 0xDF, 0xAF, 0x1A, 0x7C, 0xED, 0xA2, 0x8E, 0xD2,
    0x4F, 0xC5, 0xFF, 0x22, 0xE2, 0x5B, 0xE9, 0xA1, 0x44, 0xDC, 0x02, 0xB6, 0x73, 0xE7, 0xCC, 0x81,
    0x9A, 0x30, 0xAA, 0x1D, 0x99, 0x4B, 0x0E, 0xCA, 0x94, 0x9E, 0x9D, 0xCE, 0xC7, 0x68, 0x5F, 0xD5,
};

const uint8_t kTestServerSecret[32] = {
    0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68, 0xAC, 0xE0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
    0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x07,
};

const uint8_t kTestSeed[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                               11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const uint8_t kTestRc4Key[20] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
                                 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3};
