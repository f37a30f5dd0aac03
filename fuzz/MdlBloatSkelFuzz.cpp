// Model expansion of packed skeleton chunks (3001) over arbitrary bytes (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    mdlbloatfuzz::Run(MDL_PACKED_SKELETON, data, size);
    return 0;
}
