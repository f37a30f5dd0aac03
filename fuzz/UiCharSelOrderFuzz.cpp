// The character slot order as the preferences store it (one code unit per
// character, 1 + its place in name order): the first byte gives the slots
// (1 to 64), the second how many hold a character, the rest is the stored
// string (16-bit units, cut at the first 0). Reading, sorting, writing back
// and forgetting a deleted character must keep every entry, give each
// character its own place and stay inside the buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Log.h"
#include "FuzzFrames.h"  // the platform stand-ins the product modules link against
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "client/core/PrConst.h"

namespace {

void pQuiet(uint32_t, const char16_t*) {}

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2 + 2 * 1024) return 0;
    static const bool quiet = (LogAddSink(pQuiet), true);
    (void)quiet;
    const uint32_t slots = 1 + data[0] % 64, used = data[1] % (slots + 1);
    std::vector<char16_t> stored;
    for (size_t at = 2; at + 1 < size; at += 2) {
        const char16_t c = char16_t(data[at] | data[at + 1] << 8);
        if (c == 0) break;
        stored.push_back(c);
    }
    stored.push_back(0);
    Array<CharListEntry> list;
    for (uint32_t i = 0; i < slots; ++i) {
        CharListEntry e{};
        e.order = UI_CHSEL_NO_ORDER;
        if (i < used) {
            e.info.name[0] = char16_t(u'A' + i / 26);
            e.info.name[1] = char16_t(u'a' + i % 26);
        }
        list.Append(e);
    }
    char16_t rewrite[PR_STRING_CHARS];
    for (char16_t& c : rewrite) c = 0xFFFF;
    UiCharSelListSort(&list, UI_CHSEL_SORT_CUSTOM, stored.data(), rewrite, PR_STRING_CHARS);
    pCheck(list.Count() == slots);
    std::vector<bool> seen(slots, false);
    uint32_t named = 0;
    for (const CharListEntry& e : list) {
        if (!e.info.name[0]) continue;
        ++named;
        if (e.order == UI_CHSEL_NO_ORDER) continue;
        pCheck(e.order < slots && !seen[e.order]);
        seen[e.order] = true;
    }
    pCheck(named == used);
    char16_t out[PR_STRING_CHARS];
    UiCharSelSlotOrderWrite(list, out, PR_STRING_CHARS);
    uint32_t n = 0;
    while (n < PR_STRING_CHARS && out[n]) ++n;
    pCheck(n < PR_STRING_CHARS);
    const char16_t name[3] = {u'A', u'b', 0};
    UiCharSelSlotOrderForget(name, stored.data(), slots, out, PR_STRING_CHARS);
    n = 0;
    while (n < PR_STRING_CHARS && out[n]) ++n;
    pCheck(n < PR_STRING_CHARS);
    return 0;
}
