// A profile file of arbitrary bytes read by name: the text detection of the
// file layer (marked, swapped or 8-bit text), then the profile parser.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Profile.h"
#include "Base/rtl/ProfileFile.h"
#include "FuzzMemDisk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    fuzzdisk::Serve(data, size);
    HProfile p = ProfileCreate();
    if (ProfileAddFile(p, u"prefs.ini") != 1) __builtin_trap();
    HProfSectionEnum se = ProfileSectionEnumCreate(p);
    while (const char16_t* section = ProfileSectionEnumNext(se)) {
        HProfKeyEnum ke = ProfileKeyEnumCreate(p, section);
        while (const char16_t* key = ProfileKeyEnumNext(ke))
            ProfileGetString(p, section, key, nullptr, 0);
        HandleClose(ke);
    }
    HandleClose(se);
    HandleClose(p);
    return 0;
}
