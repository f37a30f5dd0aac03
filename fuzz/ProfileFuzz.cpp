// Feeds arbitrary bytes, read as 16-bit little-endian text, to the profile
// parser; then queries every entry found, saves, and parses the saved text.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Profile.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pQueryAll(HProfile p) {
    HProfSectionEnum se = ProfileSectionEnumCreate(p);
    while (const char16_t* section = ProfileSectionEnumNext(se)) {
        HProfKeyEnum ke = ProfileKeyEnumCreate(p, section);
        while (const char16_t* key = ProfileKeyEnumNext(ke)) {
            for (uint32_t i = 0; i < 3; ++i) {
                const char16_t* v = ProfileGetString(p, section, key, nullptr, i);
                pCheck(v == nullptr || v[0] != 0);
                ProfileGetInt(p, section, key, 0, i);
                ProfileGetUnsigned(p, section, key, 0, i);
                ProfileGetFloat(p, section, key, 0.f, i);
            }
        }
        HandleClose(ke);
    }
    HandleClose(se);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    // Byte 0 bit 0 puts the byte-order mark in front so most inputs parse.
    Array<char16_t> text;
    if (size && (data[0] & 1)) text.Append(char16_t(0xFEFF));
    for (size_t i = size ? 1 : 0; i + 1 < size; i += 2)
        text.Append(char16_t(data[i] | (data[i + 1] << 8)));

    HProfile p = ProfileCreate();
    ProfileParseText(p, text.Data(), text.Count());
    pQueryAll(p);

    Array<char16_t> saved;
    ProfileSaveText(p, saved);
    HProfile back = ProfileCreate();
    pCheck(ProfileParseText(back, saved.Data(), saved.Count()) == 1);
    pQueryAll(back);

    HandleClose(back);
    HandleClose(p);
    return 0;
}
