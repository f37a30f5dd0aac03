// Feeds arbitrary 16-bit text (names and chat of other players end up in rich
// text) to the markup scanner: every item must lie inside the text, the scan
// must move forward, every logged fault must fit a log line, and the style of
// the open tags must stay within its fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlTextMlParse.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pSink(uint32_t, const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    pCheck(n < kLogLineChars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    static bool sinkAdded = false;
    if (!sinkAdded) {
        LogAddSink(pSink);
        sinkAdded = true;
    }
    std::vector<char16_t> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    const char16_t* begin = text.data();
    const char16_t* end = begin + text.size() - 1;
    const char16_t* terminator = begin;
    while (*terminator) ++terminator;

    const CtlTextMlStyle def{0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, ~0u, 0, 0};
    std::vector<CtlTextMlStackEntry> stack;
    CtlTextMlScanner scan(begin);
    CtlTextMlItem item;
    const char16_t* last = begin;
    while (scan.Next(&item)) {
        pCheck(item.text >= begin && item.text + item.length <= terminator && item.text < end);
        pCheck(scan.Cursor() > last && scan.Cursor() <= terminator);
        last = scan.Cursor();
        if (item.kind == CTLTEXTML_ITEM_TEXT) {
            pCheck(item.length > 0);
            continue;
        }
        pCheck(item.kind == CTLTEXTML_ITEM_TAG);
        pCheck(item.params.present < (1u << CTLTEXTML_PARAMS));
        if ((item.params.present & (1u << CTLTEXTML_PARAM_HALIGN)) != 0)
            pCheck(item.params.halign >= 1 && item.params.halign <= 3);
        const uint32_t number = item.tag & CTLTEXTML_TAG_NUMBER;
        pCheck(number <= CTLTEXTML_TAG_S);
        if (!(item.tag & CTLTEXTML_TAG_PAIRED)) continue;
        if (!(item.tag & CTLTEXTML_TAG_CLOSING)) {
            if (stack.size() < 256) stack.push_back({number, item.params});
        } else {
            for (size_t i = stack.size(); i-- > 0;)
                if (stack[i].tag == number) {
                    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        const CtlTextMlStyle s =
            CtlTextMl::ApplyStack(def, stack.data(), static_cast<uint32_t>(stack.size()));
        pCheck(s.indent <= stack.size());
        pCheck((s.runFlags & ~0x181u) == 0);
        pCheck(s.inLink <= 1);
    }
    pCheck(scan.Cursor() == terminator);
    return 0;
}
