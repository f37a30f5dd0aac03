// Feeds arbitrary bytes to the composite data parser: an image it accepts
// must give lists that lie inside the id pool and composites whose values
// never carry the top bit; a refused image leaves the tables empty.
#include <cstddef>
#include <cstdint>

#include "Products/Zv/Av/CpsData.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (!CpsDataLoadImage(data, uint32_t(size))) {
        pCheck(CpsDataGetRaceCount() == 0);
        uint32_t n = 1;
        CpsDataGetComposites(&n);
        pCheck(n == 0);
        return 0;
    }
    pCheck(CpsDataGetRaceCount() <= 255);
    for (uint32_t race = 0; race <= CpsDataGetRaceCount(); ++race)
        for (uint32_t p = 0; p < CPS_PROFESSIONS; ++p)
            for (uint32_t list = 0; list < CPS_LISTS; ++list) {
                uint32_t n = 0;
                const uint16_t* ids = CpsDataGetList(list, race, p, &n);
                pCheck((ids == nullptr) == (n == 0));
                // Reading the whole list stays inside the pool (the sanitizers watch).
                uint32_t sum = 0;
                for (uint32_t i = 0; i < n; ++i) sum += ids[i];
                (void)sum;
            }
    uint32_t count = 0;
    const CpsCompositeDef* defs = CpsDataGetComposites(&count);
    for (uint32_t id = 0; id < count; ++id)
        for (uint32_t k = 0; k < CPS_VALUES; ++k) {
            pCheck((defs[id].values[k] & 0x80000000u) == 0);
            pCheck(defs[id].values[k] == 0 || (defs[id].header & 1u << k));
        }
    CpsDataShutdown();
    return 0;
}
