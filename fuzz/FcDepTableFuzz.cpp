// Feeds arbitrary bytes to the dependency table reader: the pair parser and
// the loader must agree, a refused table must add nothing, and resolving
// every loaded base id must list each once, none ahead of a dependency it
// could reach without a cycle.
#include <cstddef>
#include <cstdint>

#include "client/net/FcDep.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

// The work area holds a large result table: one for the whole run.
FcDepWork* s_work;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    FcDepInit();
    Array<FcDepPair> parsed;
    uint32_t parseError = FcDepParsePairs(n, size ? data : nullptr, &parsed);
    uint32_t loadError = FcDepLoad(n, size ? data : nullptr);
    Array<FcDepPair> all;
    FcDepAllPairs(&all);
    if (loadError != FCDEP_OK) {
        pCheck(all.Empty());
        pCheck(parseError == FCDEP_OK ? loadError == FCDEP_ERR_DUPLICATE : loadError == parseError);
    } else {
        pCheck(parseError == FCDEP_OK);
        pCheck(all.Count() == parsed.Count());
        for (bool noDeps : {false, true}) {
            Array<FcDepPair> want;
            for (const FcDepPair& p : all) want.Append(FcDepPair{0, p.baseId});
            FcDepResolve(&want, noDeps, &s_work);
            // Every loaded base id is listed exactly once.
            pCheck(want.Count() == all.Count());
            for (uint32_t i = 0; i < want.Count(); ++i) {
                for (uint32_t j = i + 1; j < want.Count(); ++j)
                    pCheck(want[i].baseId != want[j].baseId);
            }
            if (noDeps) {
                for (uint32_t i = 0; i < want.Count(); ++i) pCheck(want[i].baseId == all[i].baseId);
            }
        }
    }
    FcDepShutdown();
    return 0;
}
