// Links: zv_client_game zv_Net_Msg
// Feeds fuzzed game server messages (protocol 0) through the client's whole
// receive table: the character, agent world, map, state, item, mission,
// party and trade clients register their handlers as the program does, and
// a message connection decodes the stream. Each step of the input is a selector byte
// (which registered code), a length byte and that many body bytes; the
// connection encrypts nothing the fuzzer cannot steer (the key reply is
// built here), so the fields the handlers see are the input's. Nothing may
// crash, assert or read outside a buffer; a refused message leaves the
// connection up or breaks it cleanly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzNoThreads.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliWorld.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/game/TrdCli.h"
#include "client/game/TrdCliMsg.h"

namespace {

void pQuiet(uint32_t, const char16_t*) {}
void pNoBroadcast(uint32_t, uintptr_t, uintptr_t) {}
uint32_t pOnKey(void*, uint32_t) { return 1; }

// The received codes of protocol 0, in code order.
const std::vector<uint32_t>& pCodes() {
    static const std::vector<uint32_t> codes = [] {
        LogAddSink(pQuiet);
        CharMsgRegister();
        ItCliRegister();
        MsCliRegister();
        PyCliRegister();
        TrdCliMsgRegister();
        std::vector<uint32_t> out;
        uint32_t largest = 0;
        MsgProtocol* p = MsgChannelAcquire(0, 0, &largest);
        for (uint32_t c = 0; p && c < 0x10000; ++c)
            if (MsgChannelGetRecvDef(p, c)) out.push_back(c);
        if (p) MsgChannelRelease(p);
        if (out.empty()) __builtin_trap();
        return out;
    }();
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32768) return 0;
    const std::vector<uint32_t>& codes = pCodes();
    CharCliInit();
    GameSetBroadcast(pNoBroadcast);

    // The plaintext: {u16 code, body} per step.
    std::vector<uint8_t> plain;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint32_t code = codes[data[at] % codes.size()];
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        plain.push_back(uint8_t(code));
        plain.push_back(uint8_t(code >> 8));
        plain.insert(plain.end(), data + at, data + at + n);
        at += n;
    }

    const uint8_t seed[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    MsgConn* conn = MsgConnConnect(nullptr, 0, pOnKey, 0, nullptr, 20, seed);
    if (!conn) __builtin_trap();
    // Without a key block the key material is zero: the reply is the key.
    uint8_t reply[22] = {1, 22};
    for (int i = 0; i < 20; ++i) reply[2 + i] = uint8_t(i * 13 + 1);
    MsgRc4 cipher;
    MsgRc4Init(&cipher, reply + 2, 20);
    std::vector<uint8_t> stream(reply, reply + 22);
    std::vector<uint8_t> enc(plain.size());
    if (!plain.empty()) MsgRc4Crypt(&cipher, uint32_t(plain.size()), plain.data(), enc.data());
    stream.insert(stream.end(), enc.begin(), enc.end());
    MsgConnReceive(conn, stream.data(), uint32_t(stream.size()), nullptr);
    MsgConnDestroy(conn, 0, 0);

    // Whatever an entry held is applied, as the map and the view come up.
    CharCliWorldMapReady();
    CharCliWorldViewStarted();
    CharCliWorldShutdown();
    PyCliShutdown();
    TrdCliShutdown();
    MsCliShutdown();
    ItCliShutdown();
    CharCliShutdown();
    return 0;
}
