// Feeds fuzzed sequences of the party session messages (0x1bb begin, 0x1bc
// end) to their readers. The session must be active exactly while a counter
// kept here, which never goes below zero, is above zero, and the session
// event must come exactly when that changes.
#include <cstddef>
#include <cstdint>

#include "client/game/PyCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

int32_t g_lastEvent = -1;
void pRecord(uint32_t code, uintptr_t w0, uintptr_t) {
    if (code == PY_EVENT_SESSION) g_lastEvent = int32_t(w0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PyCliSetBroadcast(pRecord);
    uint64_t model = 0;
    for (size_t i = 0; i < size; ++i) {
        const bool begin = (data[i] & 1) != 0;
        const uint32_t code[1] = {begin ? 0x1bbu : 0x1bcu};
        const uint64_t before = model;
        if (begin)
            ++model;
        else if (model)
            --model;
        g_lastEvent = -1;
        pCheck((begin ? PyCliOnSessionBegin(code, nullptr) : PyCliOnSessionEnd(code, nullptr)) ==
               1);
        pCheck(PyCliIsSessionActive() == (model != 0 ? 1u : 0u));
        const int32_t expect = (before == 0) != (model == 0) ? (model != 0 ? 1 : 0) : -1;
        pCheck(g_lastEvent == expect);
    }
    PyCliShutdown();
    return 0;
}
