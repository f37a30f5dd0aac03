// Feeds arbitrary UTF-16 text to the speech bubble's cleanup, as other
// players' chat reaches it: links, paragraph marks, unclosed brackets, long
// texts. The result must end with its 0, never grow, and with shortening
// stay within 31 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Products/Zv/Gm/AtText.h"
#include "client/game/CtFilter.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const char16_t* words[] = {u"bad", u"WORD"};
    CtFilterSetWords(words, 2);
    const bool shorten = data[0] & 1;
    const uint32_t level = (data[0] >> 1) & 3;
    const uint32_t n = static_cast<uint32_t>((size - 1) / 2);
    Array<char16_t> text;
    text.GrowCount(n);
    if (n) std::memcpy(text.Data(), data + 1, n * 2);
    // Half the inputs come with their terminator, half without one.
    if (data[0] & 8) text.Append(u'\0');
    uint32_t before = 0;
    while (before < text.Count() && text[before] != 0) ++before;
    AtMonologProcess(&text, level, shorten);
    pCheck(text.Count() >= 1 && text[text.Count() - 1] == 0);
    const uint32_t after = text.Count() - 1;
    for (uint32_t i = 0; i < after; ++i) pCheck(text[i] != 0);
    pCheck(after <= (shorten && before > 31 ? 31u : before));
    if (shorten) pCheck(after <= 31);
    CtFilterShutdown();
    return 0;
}
