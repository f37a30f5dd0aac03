#pragma once
// The system's memory status for the client heap.
// The Windows binding (OsMem_win.cpp) reads GlobalMemoryStatus; the packing
// into seven words is portable (OsMem.cpp).

#include <cstdint>

// Words of MemGetStatus's result.
enum : uint32_t {
    MEM_STATUS_TOTAL_PHYS = 0,      // MiB
    MEM_STATUS_AVAIL_PHYS = 1,      // MiB
    MEM_STATUS_TOTAL_PAGEFILE = 2,  // MiB
    MEM_STATUS_AVAIL_PAGEFILE = 3,  // MiB
    MEM_STATUS_TOTAL_VIRTUAL = 4,   // MiB
    MEM_STATUS_AVAIL_VIRTUAL = 5,   // MiB
    MEM_STATUS_LOAD = 6,            // percent, as the system reports it
    MEM_STATUS_WORDS = 7,
};

// The system's memory status as seven words: total and available physical
// memory, page file and virtual address space, each in MiB (bytes >> 20),
// and last the memory load in percent. Windows only.
void MemGetStatus(uint32_t out[MEM_STATUS_WORDS]);

// Bytes to MiB as MemGetStatus counts them: the byte count shifted right by 20.
uint32_t OsMemBytesToMiB(uint64_t bytes);

// Packs six byte counts (in the order of the words above) and the load.
void OsMemPackStatus(const uint64_t bytes[6], uint32_t load, uint32_t out[MEM_STATUS_WORDS]);
