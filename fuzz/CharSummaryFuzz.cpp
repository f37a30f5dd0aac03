// Feeds arbitrary bytes to the character summary reader; a record it accepts
// must hold at most five components and encode back to the bytes it read
// (apart from the bits the format leaves unused).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/game/CharSummary.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    CharSummary s;
    uint32_t converted = 0;
    if (!CharSummaryDecode(uint32_t(size), data, &s, &converted)) return 0;
    pCheck(s.componentCount <= CHAR_SUMMARY_MAX_COMPONENTS);
    Array<uint8_t> out;
    CharSummaryEncode(&s, &out);
    pCheck(out.Count() == 37 + 5 * s.componentCount && out.Count() <= size);
    CharSummary again;
    pCheck(CharSummaryDecode(out.Count(), out.Data(), &again, &converted) == 1);
    pCheck(std::memcmp(&again, &s, sizeof(s)) == 0);
    return 0;
}
