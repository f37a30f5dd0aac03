// Feeds fuzzed server bytes to a message connection. The first input byte
// picks the chunk size and whether the handshake is fuzzed too; otherwise a
// valid key reply comes first and the rest is encrypted with the connection's
// key, so the fuzzer steers the plaintext the parser sees. The protocol uses
// every field type.

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kProtocol = 250;

constexpr MsgDef kAll[] = {1,
                           MsgField(MSG_FIELD_U32, 4),
                           MsgField(MSG_FIELD_U32X2, 8),
                           MsgField(MSG_FIELD_U32X3, 12),
                           MsgField(MSG_FIELD_INT, 3),
                           MsgField(MSG_FIELD_BLOCK, 5),
                           MsgField(MSG_FIELD_COUNT, 6, 2),
                           MsgField(MSG_FIELD_VARBLOCK, 0),
                           MsgField(MSG_FIELD_STRING, 10, 1)};
constexpr MsgDef kGroup[] = {2,
                             MsgField(MSG_FIELD_U32_ALT, 4),
                             MsgField(MSG_FIELD_INT_ALT, 1),
                             MsgField(MSG_FIELD_BLOCK_ALT, 2),
                             MsgField(MSG_FIELD_GROUP, 5),
                             MsgField(MSG_FIELD_COUNT, 7),
                             MsgField(MSG_FIELD_VARBLOCK_ALT, 0),
                             MsgField(MSG_FIELD_STRING, 4, 1)};
constexpr MsgDef kEmpty[] = {4};

uint32_t g_sum;

uint32_t Handler(const uint32_t* message, void*) {
    g_sum += message[0];
    return message[0] != 4 || g_sum % 7 != 0;  // sometimes stop the connection
}

uint32_t Callback(void*, uint32_t code) { return code != 0x55; }

void Register() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const MsgRecvEntry recv[] = {{kAll, sizeof(kAll) / 4, Handler},
                                        {kGroup, sizeof(kGroup) / 4, Handler},
                                        {kEmpty, 1, Handler}};
    MsgChannelRegister(kProtocol, 0, nullptr, 0, recv, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Register();
    if (size < 1) return 0;
    const uint32_t mode = data[0];
    ++data;
    --size;
    MsgConn* conn = MsgConnConnect(nullptr, kProtocol, Callback, 0, nullptr, 20,
                                   reinterpret_cast<const uint8_t*>("01234567890123456789"));
    std::vector<uint8_t> stream;
    if (mode & 1) {
        stream.assign(data, data + size);
    } else {
        // Without a key block the key material is zero: the reply is the key.
        uint8_t reply[22] = {1, 22};
        for (int i = 0; i < 20; ++i) reply[2 + i] = uint8_t(i * 13 + 1);
        MsgRc4 cipher;
        MsgRc4Init(&cipher, reply + 2, 20);
        stream.assign(reply, reply + 22);
        std::vector<uint8_t> enc(size);
        MsgRc4Crypt(&cipher, uint32_t(size), data, enc.data());
        stream.insert(stream.end(), enc.begin(), enc.end());
    }
    const uint32_t chunk = (mode >> 1) ? (mode >> 1) : 1;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const uint32_t n = uint32_t(stream.size() - at < chunk ? stream.size() - at : chunk);
        if (!MsgConnReceive(conn, stream.data() + at, n, nullptr)) break;
    }
    MsgConnDestroy(conn, 0, 0);
    return 0;
}
