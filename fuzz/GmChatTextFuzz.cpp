// Feeds arbitrary 16-bit text (as players type it and peers send it) to the
// chat character check in every territory: the marked copy is terminated
// within the buffer, keeps every allowed character and marks the others with
// "#", and the answer agrees with the flags.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Products/Zv/Gm/GmChatText.h"

namespace {
void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t territory = static_cast<int8_t>(data[0]) % 10;
    const uint32_t bufferSize = 1 + data[1] % 140;
    std::vector<char16_t> text((size - 2) / 2 + 1, 0);
    std::memcpy(text.data(), data + 2, (size - 2) / 2 * 2);
    for (uint32_t unrestricted = 0; unrestricted < 2; ++unrestricted) {
        std::vector<char16_t> out(bufferSize, 0xAAAA);
        uint32_t flags = 0;
        const uint32_t r =
            GmChatTextCheck(out.data(), text.data(), bufferSize, territory, unrestricted, &flags);
        pCheck((r == 138) == (flags != 0) && (r == 0 || r == 138));
        pCheck((flags & ~11u) == 0);
        size_t n = 0;
        while (n < bufferSize && out[n] != 0) ++n;
        pCheck(n < bufferSize);
        for (size_t i = 0; i < n; ++i) {
            pCheck(out[i] == text[i] || out[i] == u'#');
            if (out[i] != text[i]) pCheck((flags & 10u) != 0);
        }
        pCheck(((flags & 1u) != 0) == (n == bufferSize - 1 && text[n] != 0));
    }
    return 0;
}
