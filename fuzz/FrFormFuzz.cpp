// Feeds arbitrary bytes, read as 16-bit little-endian profile text, to the
// form reader; then applies every form to a frame with named children and
// lays them out in containers of several sizes.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Profile.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Array<char16_t> text;
    text.Append(char16_t(0xFEFF));
    for (size_t i = 0; i + 1 < size; i += 2) text.Append(char16_t(data[i] | (data[i + 1] << 8)));

    FrFrameSystemStart();
    FrRectSetScreen(size & 1 ? 0.f : 1024.f, 768.f, 1);
    HProfile p = ProfileCreate();
    ProfileParseText(p, text.Data(), text.Count());
    FrFormLoadProfile(p);

    FrameId window = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrSetPosition(window, FrPoint{10, 20}, FrSize{300, 200});
    HProfSectionEnum sections = ProfileSectionEnumCreate(p);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) {
        HProfKeyEnum keys = ProfileKeyEnumCreate(p, section);
        uint32_t n = 0;
        while (const char16_t* key = ProfileKeyEnumNext(keys)) {
            if (n++ < 16) FrCreate(window, 0, n, nullptr, 0, key);
        }
        HandleClose(keys);
        FrSetForm(window, section);
        FrRectUpdateAll();
        FrSetPosition(window, FrPoint{0, 0}, FrSize{5, 7000});
        FrRectUpdateAll();
        FrDestroyChildren(window);
    }
    HandleClose(sections);
    HandleClose(p);
    FrFrameSystemStop();
    return 0;
}
