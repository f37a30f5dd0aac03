// Feeds fuzzed sequences of the party session messages (0x1bb begin, 0x1bc
// end) through a game message connection: the key reply, then each message's
// wire form (its u16 code) encrypted with the connection's key, delivered in
// chunks of a fuzzed size, so the connection's parser and the channel's
// dispatch reach the party client's readers. The session must end active
// exactly when a counter kept here (which never goes below zero) is above
// zero, and the session events must alternate 1, 0, 1, ... once per change.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzNoThreads.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"
#include "client/game/PyCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<uint32_t> g_events;
void pRecord(uint32_t code, uintptr_t w0, uintptr_t) {
    if (code == PY_EVENT_SESSION) g_events.push_back(uint32_t(w0));
}

uint32_t pKeepConnection(void*, uint32_t) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const bool registered = (PyCliRegister(), true);
    (void)registered;
    GameSetBroadcast(pRecord);
    g_events.clear();
    const uint32_t chunk = data[0] ? data[0] : 1;

    // Bit 0 of each further byte: a begin or an end; the model counter.
    std::vector<uint8_t> plain;
    uint64_t model = 0, changes = 0;
    for (size_t i = 1; i < size; ++i) {
        const bool begin = (data[i] & 1) != 0;
        const uint16_t code = begin ? 0x1bb : 0x1bc;
        plain.push_back(uint8_t(code));
        plain.push_back(uint8_t(code >> 8));
        const uint64_t before = model;
        if (begin)
            ++model;
        else if (model)
            --model;
        changes += (before == 0) != (model == 0);
    }

    // Without a key block the key material is zero: the reply is the key.
    MsgConn* conn = MsgConnConnect(nullptr, 0, pKeepConnection, 0, nullptr, 20,
                                   reinterpret_cast<const uint8_t*>("01234567890123456789"));
    uint8_t reply[22] = {1, 22};
    for (int i = 0; i < 20; ++i) reply[2 + i] = uint8_t(i * 13 + 1);
    MsgRc4 cipher;
    MsgRc4Init(&cipher, reply + 2, 20);
    std::vector<uint8_t> stream(reply, reply + 22);
    std::vector<uint8_t> encrypted(plain.size());
    if (!plain.empty())
        MsgRc4Crypt(&cipher, uint32_t(plain.size()), plain.data(), encrypted.data());
    stream.insert(stream.end(), encrypted.begin(), encrypted.end());
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const uint32_t n = uint32_t(stream.size() - at < chunk ? stream.size() - at : chunk);
        pCheck(MsgConnReceive(conn, stream.data() + at, n, nullptr) != 0);
    }
    MsgConnDestroy(conn, 0, 0);

    pCheck(PyCliIsSessionActive() == (model != 0 ? 1u : 0u));
    pCheck(g_events.size() == changes);
    for (size_t i = 0; i < g_events.size(); ++i) pCheck(g_events[i] == (i % 2 == 0 ? 1u : 0u));
    PyCliShutdown();
    return 0;
}
