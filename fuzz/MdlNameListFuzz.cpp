// File-name lists over arbitrary bytes: a list is read whole, with every
// name terminated inside the copy, or dropped whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Mem.h"
#include "Engine/model/MdlLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<uint8_t> chunk(data, data + size);
    MdlNameList list;
    const uint32_t n = MdlNameListRead(chunk.data(), static_cast<uint32_t>(chunk.size()), &list);
    if (n != list.count || (n == 0) != (list.names == nullptr)) __builtin_trap();
    size_t chars = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t* s = list.names[i];
        while (*s) ++s, ++chars;
        ++chars;
    }
    // The names hold no more characters than the bytes after the count.
    if (n && 2 * chars > size - 4) __builtin_trap();
    if (list.names) MemFree(list.names);
    return 0;
}
