// Portable part of the memory status.
#include "platform/OsMem.h"

uint32_t OsMemBytesToMiB(uint64_t bytes) { return static_cast<uint32_t>(bytes >> 20); }

void OsMemPackStatus(const uint64_t bytes[6], uint32_t load, uint32_t out[MEM_STATUS_WORDS]) {
    for (uint32_t i = 0; i < 6; ++i) out[i] = OsMemBytesToMiB(bytes[i]);
    out[MEM_STATUS_LOAD] = load;
}
