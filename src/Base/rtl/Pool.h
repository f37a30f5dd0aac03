#pragma once
// Free-list allocator Pool<T> of fixed-size elements in growing blocks
//. {freeList, blocks, perBlock}: a free element's first word
// links the next free one; a block is a two-word header (word 0 links the
// next block) followed by perBlock elements. Blocks hold 2 * the previous
// count, clamped to [max(1, 256 / size), max(512, 32768 / size)]; they are
// tagged with the element type's run-time type name and line 0.
//
//   Pool<Zone> pool;
//   Zone* z = pool.New(args...);   // or Alloc() for raw memory
//   pool.Delete(z);                // or Free(p) for raw memory
//   pool.FreeAll();                // every block; handed-out elements die

#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

// A free element's link word (elements need no pointer alignment).
inline void* PoolLinkGet(const void* element) {
    void* next;
    std::memcpy(&next, element, sizeof(next));
    return next;
}
inline void PoolLinkSet(void* element, void* next) { std::memcpy(element, &next, sizeof(next)); }

// The untyped pool.
struct PoolBase {
    void* freeList = nullptr;
    void* blocks = nullptr;
    uint32_t perBlock = 0;

    // PoolAlloc: the first free element; PoolGrow first when none is free.
    void* Alloc(uint32_t size, const char* tag) {
        if (freeList == nullptr) Grow(size, tag);
        void* element = freeList;
        freeList = PoolLinkGet(element);
        return element;
    }
    // PoolFree: pushes the element on the free list (no ownership check).
    void Free(void* element) {
        PoolLinkSet(element, freeList);
        freeList = element;
    }
    // PoolGrow: allocates the next block and chains its elements so that its
    // last element is handed out first and its first one is followed by the
    // previous free list.
    void Grow(uint32_t size, const char* tag);
    // PoolFreeAll: frees every block; freeList, blocks and perBlock become 0.
    void FreeAll();
    // Blocks allocated so far (walks them).
    uint32_t BlockCount() const;
};

// Elements of the block after one of perBlock, for elements of size bytes.
uint32_t PoolNextBlockCount(uint32_t perBlock, uint32_t size);

// Bytes of a block header (two words).
constexpr uint32_t POOL_BLOCK_HEADER = 2 * sizeof(void*);

template <class T>
class Pool {
public:
    // Element size: T's, at least one pointer (the free link).
    static constexpr uint32_t kSize =
        static_cast<uint32_t>(sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T));

    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { m_pool.FreeAll(); }

    // Raw, uninitialised element.
    T* Alloc() { return static_cast<T*>(m_pool.Alloc(kSize, typeid(T).name())); }
    void Free(T* element) { m_pool.Free(element); }

    template <class... Args>
    T* New(Args&&... args) {
        return ::new (static_cast<void*>(Alloc())) T(std::forward<Args>(args)...);
    }
    void Delete(T* element) {
        if (element == nullptr) return;
        element->~T();
        Free(element);
    }

    // Frees every block; elements handed out are invalid afterwards (their
    // destructors are not run).
    void FreeAll() { m_pool.FreeAll(); }

    uint32_t PerBlock() const { return m_pool.perBlock; }
    uint32_t BlockCount() const { return m_pool.BlockCount(); }
    PoolBase& Base() { return m_pool; }

private:
    PoolBase m_pool;
};
