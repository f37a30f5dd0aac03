// Pool block growth.
#include "Base/rtl/Pool.h"

#include "Base/rtl/Mem.h"

// For 16-byte elements the limits are 16 and 2048, so successive blocks hold 16, 32, 64 and so on
// up to 2048.
uint32_t PoolNextBlockCount(uint32_t perBlock, uint32_t size) {
    if (size == 0) size = 1;
    uint32_t low = 256 / size;
    if (low < 1) low = 1;
    uint32_t high = 32768 / size;
    if (high < 512) high = 512;
    // Doubled in 64 bits so that a large count cannot wrap before it is clamped.
    uint64_t n = static_cast<uint64_t>(perBlock) * 2;
    if (n < low) n = low;
    if (n > high) n = high;
    return static_cast<uint32_t>(n);
}

void PoolBase::Grow(uint32_t size, const char* tag) {
    perBlock = PoolNextBlockCount(perBlock, size);
    uint64_t bytes = POOL_BLOCK_HEADER + static_cast<uint64_t>(perBlock) * size;
    auto* block = static_cast<unsigned char*>(MemAlloc(
        bytes >= MEM_SIZE_LIMIT ? MEM_SIZE_LIMIT : static_cast<uint32_t>(bytes), 0, tag, 0));
    *reinterpret_cast<void**>(block) = blocks;
    blocks = block;
    void* next = freeList;
    unsigned char* element = block + POOL_BLOCK_HEADER;
    // Each element links to the one before it, so three elements end up listed as 2, 1, 0 and then
    // the old list.
    for (uint32_t i = 0; i < perBlock; ++i, element += size) {
        PoolLinkSet(element, next);
        next = element;
    }
    freeList = next;
}

void PoolBase::FreeAll() {
    void* block = blocks;
    while (block != nullptr) {
        // The link lives inside the block, so it must be read before the block is freed.
        void* next = *static_cast<void**>(block);
        MemFree(block);
        block = next;
    }
    freeList = nullptr;
    blocks = nullptr;
    // The next Grow starts again from the smallest block.
    perBlock = 0;
}

uint32_t PoolBase::BlockCount() const {
    uint32_t n = 0;
    for (void* b = blocks; b != nullptr; b = *static_cast<void**>(b)) ++n;
    return n;
}
