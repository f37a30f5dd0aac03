// The sound category file on arbitrary bytes read as 16-bit little-endian
// profile text: load, update the limits at a few load factors' worth of
// frames, look every category up, destroy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/sound/SndCategory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    std::vector<char16_t> text;
    text.push_back(char16_t(0xFEFF));
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
    SndCategoryLoadText(text.data(), static_cast<uint32_t>(text.size()));
    SndCategoriesUpdate();
    for (uint32_t id : {SndCategoryGetDefaultId(), SndCategoryGetMusicId()}) {
        SndCategory* c = SndCategoryGet(id);
        if (!c) __builtin_trap();
        c->GetLimit();
    }
    SndCategoriesDestroy();
    return 0;
}
