#pragma once
// Scratch space: large temporary buffers handed out and taken back, the
// returned ones kept for reuse (largest first). One process-wide pool behind
// one lock, usable from any thread. Buffers above SPACE_KEEP_LIMIT bytes are
// never kept.

#include <cstdint>
#include <mutex>

#include "Base/rtl/Hash.h"
#include "Base/rtl/PriQ.h"

constexpr uint32_t SPACE_KEEP_LIMIT = 0x10000;

// A buffer of at least size (> 0) bytes; zero nonzero clears the first size
// bytes. Callers use only the bytes they asked for.
void* SpaceAlloc(uint32_t size, uint32_t zero);
// Returns a buffer from SpaceAlloc; an unknown pointer is fatal.
void SpaceFree(void* data);

// The pool behind SpaceAlloc and SpaceFree.
class CSpacePool {
public:
    CSpacePool();
    ~CSpacePool();  // asserts every buffer is back
    CSpacePool(const CSpacePool&) = delete;
    CSpacePool& operator=(const CSpacePool&) = delete;

    void* Alloc(uint32_t size, uint32_t zero);
    void Free(void* data);

    // Buffers known (in use or free) and free ones.
    uint32_t BufferCount() const;
    uint32_t FreeCount() const;

private:
    struct Buffer;
    struct BySize {
        bool operator()(const Buffer* a, const Buffer* b) const;
    };

    mutable std::recursive_mutex m_lock;
    PriQ<Buffer, BySize> m_free;
    Hash<Buffer, uintptr_t> m_all;
};
