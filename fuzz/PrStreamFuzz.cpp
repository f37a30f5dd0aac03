// Preference record streams from the servers: the first byte picks the store
// (account or character), the rest is the stream, read through every
// version conversion into fresh defaults.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/core/PrApi.h"
#include "client/core/PrData.h"

namespace {
void pNoTimer(uint32_t, float) {}
void pNoKill(uint32_t) {}
uint32_t pClock() { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool loaded = false;
    if (!loaded) {
        PrHooks h{};
        h.timerSet = pNoTimer;
        h.timerKill = pNoKill;
        h.timeNowMs = pClock;
        PrSetHooks(&h);
        PrLoad();
        loaded = true;
    }
    if (size < 1) return 0;
    uint32_t store = data[0] & 1;
    const uint8_t* stream = data + 1;
    uint32_t n = static_cast<uint32_t>(size - 1);
    PrResetAccount();
    Array<uint8_t> converted;
    PrDataConvert(store, stream, n, converted);
    PrDataRead(store, n, stream);
    // What was read writes back within the receivers' limits.
    Array<uint8_t> out;
    PrDataWrite(store, out);
    if (out.Count() > (store == 0 ? PR_DATA_LIMIT_ACCOUNT : PR_DATA_LIMIT_CHARACTER))
        __builtin_trap();
    return 0;
}
