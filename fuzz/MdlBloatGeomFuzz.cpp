// Model expansion of packed geometry chunks (3000) over arbitrary bytes (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    mdlbloatfuzz::Run(MDL_PACKED_GEOMETRY, data, size);
    return 0;
}
