// Model expansion of packed collision lists (3002) over arbitrary bytes (MdlBloatFuzz.h).
#include "MdlBloatFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    mdlbloatfuzz::Run(MDL_PACKED_COLLISION_LIST, data, size);
    return 0;
}
