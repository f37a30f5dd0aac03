// Model expansion of packed texture name lists (3003) over arbitrary bytes (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    mdlbloatfuzz::Run(MDL_PACKED_TEXTURE_NAMES, data, size);
    return 0;
}
