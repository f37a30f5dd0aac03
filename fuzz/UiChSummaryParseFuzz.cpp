// Feeds arbitrary bytes to the pregame's summary parse: a failure leaves the
// defaults, a success holds at most five components, and a summary read in
// the codec's form encodes back into bytes that parse to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Products/Zv/Ui/UiChSummary.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

bool pSame(const UiChSummary& a, const UiChSummary& b) {
    if (a.appearance != b.appearance || a.campaign != b.campaign || a.level != b.level ||
        a.mapId != b.mapId || a.locationCode != b.locationCode || a.pvpOnly != b.pvpOnly ||
        a.secondaryProfession != b.secondaryProfession || a.charFlag3 != b.charFlag3 ||
        std::memcmp(a.guildKey, b.guildKey, 16) != 0 ||
        a.components.Count() != b.components.Count())
        return false;
    for (uint32_t i = 0; i < a.components.Count(); ++i)
        if (a.components[i].id != b.components[i].id ||
            a.components[i].value != b.components[i].value ||
            a.components[i].dye != b.components[i].dye)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    UiChSummary s;
    UiChSummaryInit(&s);
    uint32_t converted = 0;
    const uint32_t ok = UiChSummaryParse(&s, uint32_t(size), data, &converted);
    if (!ok) {
        pCheck(s.campaign == 1 && s.mapId == 0 && s.appearance == 0 && s.level == 0);
    } else {
        pCheck(size <= UI_CH_SUMMARY_MAX_BYTES);
        pCheck(s.components.Count() <= UI_CH_SUMMARY_MAX_COMPONENTS);
        const bool shortForm = size == 8 || (size == 1 && data[0] == 0);
        if (!shortForm) {
            Array<uint8_t> out;
            UiChSummaryEncode(&s, &out);
            UiChSummary again;
            UiChSummaryInit(&again);
            pCheck(UiChSummaryParse(&again, out.Count(), out.Data(), nullptr) == 1);
            pCheck(pSame(s, again));
            UiChSummaryShutdown(&again);
            out.Free();
        }
    }
    UiChSummaryShutdown(&s);
    return 0;
}
