// Feeds outside bytes to the UTF-8 to UTF-16 conversion. The bytes are
// handed over unterminated (a read past them is an overrun), first in full
// into a buffer that always suffices, then into a small buffer whose size the
// first byte chooses. Checks: nothing is written beyond the buffer; the text
// is terminated; the result is well-formed UTF-16 without zero units; a cut
// result is a prefix of the full one; and encoding the result back with
// StrUtf16ToUtf8 and decoding it again gives the same units without errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/rtl/Str.h"

namespace {

constexpr char16_t kGuard = 0xBEEF;
constexpr uint32_t kGuardUnits = 8;

void pCheck(bool ok) {
    if (!ok) std::abort();
}

// Decodes into n units followed by guards; returns the units written.
uint32_t pDecode(std::vector<char16_t>& out, const char* src, uint32_t bytes, uint32_t n,
                 uint32_t* errors) {
    out.assign(n + kGuardUnits, kGuard);
    uint32_t len = StrUtf8ToUtf16(out.data(), src, n, bytes, errors);
    for (uint32_t i = n; i < n + kGuardUnits; ++i) pCheck(out[i] == kGuard);
    if (n == 0) {
        pCheck(len == 0);
        return 0;
    }
    pCheck(len < n);
    pCheck(out[len] == 0);
    return len;
}

void pCheckWellFormed(const char16_t* s, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) {
        pCheck(s[i] != 0);
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            pCheck(i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF);
            ++i;
        } else {
            pCheck(s[i] < 0xDC00 || s[i] > 0xDFFF);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const auto bytes = static_cast<uint32_t>(size);
    // An exact heap copy, so that the sanitizer sees any read past the end.
    std::vector<char> src(data, data + size);
    const char* text = src.empty() ? "" : src.data();

    std::vector<char16_t> full;
    uint32_t errors = 0;
    uint32_t len = pDecode(full, text, bytes, bytes + 1, &errors);
    pCheck(len <= bytes);
    pCheck(errors <= bytes);
    pCheckWellFormed(full.data(), len);

    // Back to UTF-8 and again to UTF-16: the same units, no errors.
    std::vector<char> utf8(StrUtf8SizeBound(full.data()));
    uint32_t utf8Len = StrUtf16ToUtf8(utf8.data(), full.data(), static_cast<uint32_t>(utf8.size()));
    pCheck(utf8Len < utf8.size() && utf8[utf8Len] == 0);
    std::vector<char16_t> again;
    uint32_t againErrors = 1;
    uint32_t againLen = pDecode(again, utf8.data(), utf8Len, utf8Len + 1, &againErrors);
    pCheck(againErrors == 0);
    pCheck(againLen == len);
    pCheck(std::memcmp(again.data(), full.data(), len * sizeof(char16_t)) == 0);

    // A small buffer: a prefix of the full result that ends on a character.
    if (size > 0) {
        uint32_t n = data[0] % 16;
        std::vector<char16_t> cut;
        uint32_t cutLen = pDecode(cut, text, bytes, n, nullptr);
        pCheck(cutLen <= len);
        pCheck(std::memcmp(cut.data(), full.data(), cutLen * sizeof(char16_t)) == 0);
        pCheckWellFormed(cut.data(), cutLen);
        if (n > 0 && cutLen < len) {
            // It stopped only because the next character did not fit.
            uint32_t next = (full[cutLen] >= 0xD800 && full[cutLen] <= 0xDBFF) ? 2 : 1;
            pCheck(cutLen + next + 1 > n);
        }
    }
    return 0;
}
