#include "Base/rtl/Str.h"

namespace {

constexpr char16_t kCjkFirst = 0x4E00;
constexpr char16_t kCjkLast = 0x9FA5;

// Built by tools/gen_cjk_flags.py from the national character sets.
constexpr uint8_t kCjkFlags[] = {
#include "Base/rtl/StrCjkTable.inc"
};
static_assert(sizeof kCjkFlags == kCjkLast - kCjkFirst + 1, "one byte per ideograph");

}  // namespace

uint8_t StrCjkCharFlags(char16_t c) {
    if (c < kCjkFirst || c > kCjkLast) return 0;
    return kCjkFlags[c - kCjkFirst];
}
