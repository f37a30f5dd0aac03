/*
 * Recycles scratch buffers so that repeated requests seldom reach the heap. Each buffer stays in a
 * table keyed by its data pointer, which is how Free gets from a bare pointer to its record; idle
 * ones are also in a priority queue. One mutex guards both containers. SpaceAlloc and SpaceFree go
 * through a single shared pool.
 */
#include "Base/rtl/Space.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

// One per buffer handed out or kept.
struct CSpacePool::Buffer {
    uintptr_t key = 0;  // the data pointer, key of the table of all buffers
    HashNode<Buffer> hashNode;
    PriQNode queueNode;
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

bool CSpacePool::BySize::operator()(const Buffer* a, const Buffer* b) const {
    return a->size > b->size;  // the largest free buffer on top
}

CSpacePool::CSpacePool() {
    m_free.SetNodeOffset(static_cast<uint32_t>(offsetof(Buffer, queueNode)));
    m_all.Init(static_cast<uint32_t>(offsetof(Buffer, hashNode)));
}

CSpacePool::~CSpacePool() {
    // Equal counts mean that no buffer is still out with a caller. The queue is emptied before the
    // records it links are deleted.
    ASSERT(m_all.Count() == m_free.Count());
    m_free.Clear();
    while (Buffer* buffer = m_all.Head()) {
        m_all.Remove(buffer);
        MemFree(buffer->data);
        delete buffer;
    }
}

void* CSpacePool::Alloc(uint32_t size, uint32_t zero) {
    ASSERT(size > 0);
    uint8_t* data;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        Buffer* buffer;
        // Since the largest free buffer is on top, one pop decides: if that one is too small, no
        // other would fit. Oversized requests get their own block.
        if (m_free.Count() == 0 || size > SPACE_KEEP_LIMIT) {
            buffer = new Buffer;
            buffer->data = static_cast<uint8_t*>(MemAlloc(size, 0, "Space", __LINE__));
            buffer->size = size;
            buffer->key = reinterpret_cast<uintptr_t>(buffer->data);
            m_all.InsertKey(buffer, buffer->key);
        } else {
            buffer = m_free.Pop();
            if (buffer->size < size) {
                // Grow in place when the heap allows; the contents are scratch.
                m_all.Remove(buffer);
                void* grown = MemRealloc(buffer->data, size, MEM_FLAG_INPLACE, "Space", __LINE__);
                if (!grown) {
                    MemFree(buffer->data);
                    grown = MemAlloc(size, 0, "Space", __LINE__);
                }
                // The table is keyed by address, so the record was taken out before the block
                // could move and goes back under its new key.
                buffer->data = static_cast<uint8_t*>(grown);
                buffer->size = size;
                buffer->key = reinterpret_cast<uintptr_t>(buffer->data);
                m_all.InsertKey(buffer, buffer->key);
            }
        }
        data = buffer->data;
    }
    // The buffer already belongs to this caller, so clearing it needs no lock. Without zero, a
    // reused buffer holds old contents.
    if (zero) MemZero(data, size);
    return data;
}

void CSpacePool::Free(void* data) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Buffer* buffer = m_all.Find(reinterpret_cast<uintptr_t>(data));
    ASSERT(buffer != nullptr);
    if (buffer->size <= SPACE_KEEP_LIMIT) {
        m_free.Insert(buffer);  // a buffer already free is fatal here
        return;
    }
    m_all.Remove(buffer);
    MemFree(buffer->data);
    delete buffer;
}

uint32_t CSpacePool::BufferCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_all.Count();
}

uint32_t CSpacePool::FreeCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_free.Count();
}

namespace ISpace {

// Built on first use, destroyed at process exit.
CSpacePool& pPool() {
    static CSpacePool pool;
    return pool;
}

}  // namespace ISpace

void* SpaceAlloc(uint32_t size, uint32_t zero) { return ISpace::pPool().Alloc(size, zero); }

void SpaceFree(void* data) { ISpace::pPool().Free(data); }
