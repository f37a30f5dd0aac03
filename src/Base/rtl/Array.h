#pragma once
// Growable array Array<T> and the bit set BitArray.
//
// Array<T> is four words {data, capacity, count, step}. The first block is
// exactly as large as asked; later growth doubles small arrays, then adds the
// step, and the step doubles whenever a request reaches 16 steps
// (ArrayGrowCapacity). Blocks first try to grow in place (MemRealloc flag 1)
// and move otherwise. Every index is asserted (fatal, naming "rtl/Array" and
// the check's established line number).
//
// Elements: trivially copyable types are moved by byte copy and raised
// elements are left uninitialised (plain data). Other types (list heads,
// nested arrays, owning keys) are moved by construction: new
// elements are default-constructed, moved ones move-constructed into the new
// block, dropped ones destroyed.
//
// The operations and their members here:
//   ArrayConstruct            Array()                 (Array(ArrayStep{n}) for an own step)
//   construct with count      Array(n)                ArrayCopyConstruct   Array(const Array&)
//   construct from a buffer   Array(src, n)           ArrayAssign          Assign / operator=
//   ArraySetCapacity          SetCapacity(cap, count) ArrayReserve         Reserve(needed[, count])
//   ArrayGrowCount            GrowCount(n, zeroFill)  ArrayAppend          Append(v)
//   ArrayAt                   At(i) / operator[]      last element         Last()
//   zero elements             ZeroItems(i, n)         ArrayRemoveOrdered   RemoveOrdered(i)
//   ArrayRemoveUnordered      RemoveUnordered(i)      ArrayMoveItems       MoveItems(dst, src, n)
//   ArrayCopyItems            CopyItems(dst, src, n)  ArrayPop             Pop()
//   ArraySetCount             SetCount(n)             ArraySetBuffer       SetBuffer(bytes)
//   attach a block            Attach(block, count)    ArrayDestruct/Free   Free() (step kept)
// Additions: Count, Capacity, Step, SetStep, Data, Empty, Bytes, begin/end,
// Clear (count 0, block kept), AppendNew, Insert, Detach, Swap.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

// ---- Non-template growth helpers (Array.cpp) --------------------------------

// New capacity when needed elements must fit; may double step:
//  1. capacity = 0: needed.
//  2. needed >= max(2 * capacity, step): needed.
//  3. needed < step: 2 * capacity when needed <= 2 * capacity, else needed.
//  4. needed < capacity + step: capacity + step, doubling step first when
//     needed >= 16 * step.
//  5. else needed raised to the next multiple of step.
uint32_t ArrayGrowCapacity(uint32_t needed, uint32_t capacity, uint32_t& step);

// 0 bytes: null (the caller frees the old block). Else the same block when it
// can be resized in place, or a fresh block (the caller copies and frees).
void* ArrayRealloc(void* block, uint32_t bytes);

// For plain data: the block resized in place when the heap allows, else
// moved by a reallocation that carries the bytes over itself; 0 bytes frees
// the block and returns null.
void* ArrayReallocBytes(void* block, uint32_t bytes);

// Default step: 256 / element size, at least 1.
constexpr uint32_t ArrayDefaultStep(uint32_t elementSize) {
    return elementSize >= 256 ? 1u : 256u / elementSize;
}

// Owner-chosen step for the constructor (up to 4096 elements).
struct ArrayStep {
    uint32_t step;
};

template <class T>
class Array {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    static constexpr bool kBytewise = std::is_trivially_copyable_v<T>;

    // ArrayConstruct: empty, default step.
    Array() = default;

    explicit Array(ArrayStep s) : m_step(s.step ? s.step : 1) {}

    // Block of exactly n elements, count = capacity = n.
    explicit Array(uint32_t n) {
        if (n) {
            m_data = static_cast<T*>(MemAlloc(pBytes(n), 0, "rtl/Array", 507));
            m_capacity = n;
            pConstruct(0, n);
            m_count = n;
        }
    }

    // Exact block, n elements copied from src.
    Array(const T* src, uint32_t n) {
        if (n) {
            m_data = static_cast<T*>(MemAlloc(pBytes(n), 0, "rtl/Array", 519));
            m_capacity = n;
            pCopyConstruct(m_data, src, n);
            m_count = n;
        }
    }

    // ArrayCopyConstruct: capacity = count = other's count, step copied.
    Array(const Array& other) : m_step(other.m_step) {
        if (other.m_count) {
            m_data = static_cast<T*>(MemAlloc(pBytes(other.m_count), 0, "rtl/Array", 531));
            m_capacity = other.m_count;
            pCopyConstruct(m_data, other.m_data, other.m_count);
            m_count = other.m_count;
        }
    }

    // Takes the other's block; the other is left empty with its step.
    Array(Array&& other) noexcept
        : m_data(other.m_data),
          m_capacity(other.m_capacity),
          m_count(other.m_count),
          m_step(other.m_step) {
        other.m_data = nullptr;
        other.m_capacity = 0;
        other.m_count = 0;
    }

    Array& operator=(const Array& other) {
        Assign(other);
        return *this;
    }

    Array& operator=(Array&& other) noexcept {
        if (this != &other) {
            Free();
            Swap(other);
        }
        return *this;
    }

    ~Array() { Free(); }

    // ---- Size and access ------------------------------------------------------
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Step() const { return m_step; }
    void SetStep(uint32_t step) { m_step = step ? step : 1; }
    bool Empty() const { return m_count == 0; }
    uint32_t Bytes() const { return m_count * static_cast<uint32_t>(sizeof(T)); }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    T& At(uint32_t i) {
        ASSERTMSG(i < m_count, "Array index out of range");
        return m_data[i];
    }
    const T& At(uint32_t i) const {
        ASSERTMSG(i < m_count, "Array index out of range");
        return m_data[i];
    }
    T& operator[](uint32_t i) { return At(i); }
    const T& operator[](uint32_t i) const { return At(i); }

    T& Last() {
        ASSERTMSG(m_count > 0, "Array is empty");
        return m_data[m_count - 1];
    }
    const T& Last() const {
        ASSERTMSG(m_count > 0, "Array is empty");
        return m_data[m_count - 1];
    }

    // ---- Capacity -----------------------------------------------------------------

    // ArraySetCapacity: keeps min(count, newCount) elements, reallocates when
    // the capacity changes (in place first), ends with exactly newCount
    // elements (raised plain elements uninitialised).
    void SetCapacity(uint32_t newCapacity, uint32_t newCount) {
        ASSERT(newCount <= newCapacity);
        if (newCount < m_count) {
            pDestroy(newCount, m_count);
            m_count = newCount;
        }
        if (newCapacity != m_capacity) {
            if constexpr (kBytewise) {
                // In place first, then a moving reallocation (the heap copies
                // the bytes, and may remap large blocks instead of copying).
                m_data = static_cast<T*>(ArrayReallocBytes(m_data, pBytes(newCapacity)));
            } else {
                T* block = static_cast<T*>(ArrayRealloc(m_data, pBytes(newCapacity)));
                if (block != m_data) {
                    if (m_count) {
                        CopyCheck(block, m_data, m_count);
                        pRelocate(block, m_data, m_count);
                    }
                    MemFree(m_data);
                    m_data = block;
                }
            }
            m_capacity = newCapacity;
        }
        if (newCount > m_count) {
            pConstruct(m_count, newCount);
            m_count = newCount;
        }
    }

    // ArrayReserve: capacity grows by the rule when needed exceeds it; then
    // SetCapacity(capacity, count).
    void Reserve(uint32_t needed, uint32_t count) {
        uint32_t capacity = m_capacity;
        if (needed > capacity) capacity = ArrayGrowCapacity(needed, capacity, m_step);
        SetCapacity(capacity, count);
    }
    void Reserve(uint32_t needed) { Reserve(needed, m_count); }

    // ArrayGrowCount: when n > count, reserve n keeping the count, zero the
    // new elements when asked, count = n. No-op otherwise.
    void GrowCount(uint32_t n, bool zeroFill = false) {
        if (n <= m_count) return;
        uint32_t old = m_count;
        Reserve(n, old);
        if constexpr (kBytewise) {
            if (zeroFill) MemZero(m_data + old, pBytes(n - old));
        } else {
            pConstruct(old, n);
        }
        m_count = n;
    }

    // ArraySetCount: only lowers the count.
    void SetCount(uint32_t n) {
        ASSERTMSG(n <= m_count, "SetCount only lowers the count");
        pDestroy(n, m_count);
        m_count = n;
    }

    // Count 0, block kept.
    void Clear() { SetCount(0); }

    // ArrayDestruct / ArrayFree: frees the block; step kept.
    void Free() {
        pDestroy(0, m_count);
        MemFree(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

    // ---- Adding and removing -------------------------------------------------------

    void Append(const T& value) {
        const uint32_t count = m_count;
        if (count < m_capacity) [[likely]] {
            ::new (static_cast<void*>(m_data + count)) T(value);
            m_count = count + 1;
            return;
        }
        T copy(value);  // value may live in this array's block
        pGrowForOne();
        ::new (static_cast<void*>(m_data + m_count)) T(std::move(copy));
        ++m_count;
    }

    void Append(T&& value) {
        if (m_count < m_capacity) [[likely]] {
            ::new (static_cast<void*>(m_data + m_count)) T(std::move(value));
            ++m_count;
            return;
        }
        T moved(std::move(value));
        pGrowForOne();
        ::new (static_cast<void*>(m_data + m_count)) T(std::move(moved));
        ++m_count;
    }

    // Appends src[0..n).
    void Append(const T* src, uint32_t n) {
        if (n == 0) return;
        ASSERT(src + n <= m_data || src >= m_data + m_capacity);
        Reserve(m_count + n);
        pCopyConstruct(m_data + m_count, src, n);
        m_count += n;
    }

    // Appends one value-initialised (plain data: zeroed) element.
    T& AppendNew() {
        if (m_count >= m_capacity) pGrowForOne();
        T* p = ::new (static_cast<void*>(m_data + m_count)) T();
        ++m_count;
        return *p;
    }

    // Inserts value before position i (i <= count); later elements move up.
    void Insert(uint32_t i, const T& value) {
        ASSERT(i <= m_count);
        T copy(value);
        if (m_count >= m_capacity) pGrowForOne();
        if constexpr (kBytewise) {
            MemMove(m_data + i + 1, m_data + i, pBytes(m_count - i));
            MemCopy(m_data + i, &copy, sizeof(T));
        } else {
            if (i == m_count) {
                ::new (static_cast<void*>(m_data + m_count)) T(std::move(copy));
            } else {
                ::new (static_cast<void*>(m_data + m_count)) T(std::move(m_data[m_count - 1]));
                for (uint32_t k = m_count - 1; k > i; --k) m_data[k] = std::move(m_data[k - 1]);
                m_data[i] = std::move(copy);
            }
        }
        ++m_count;
    }

    // ArrayPop: returns the last element and lowers the count.
    T Pop() {
        ASSERTMSG(m_count > 0, "Array is empty");
        T value(std::move(m_data[m_count - 1]));
        pDestroy(m_count - 1, m_count);
        --m_count;
        return value;
    }

    // ArrayRemoveOrdered: later elements move down by one.
    void RemoveOrdered(uint32_t i) {
        ASSERTMSG(i < m_count, "Array index out of range");
        if constexpr (kBytewise) {
            MemMove(m_data + i, m_data + i + 1, pBytes(m_count - i - 1));
        } else {
            for (uint32_t k = i; k + 1 < m_count; ++k) m_data[k] = std::move(m_data[k + 1]);
            m_data[m_count - 1].~T();
        }
        --m_count;
    }

    // ArrayRemoveUnordered: the last element fills slot i unless i is the last.
    void RemoveUnordered(uint32_t i) {
        ASSERTMSG(i < m_count, "Array index out of range");
        if (i != m_count - 1) {
            if constexpr (kBytewise)
                MemCopy(m_data + i, m_data + m_count - 1, sizeof(T));
            else
                m_data[i] = std::move(m_data[m_count - 1]);
        }
        pDestroy(m_count - 1, m_count);
        --m_count;
    }

    // The n elements from i become zero bytes (plain data).
    void ZeroItems(uint32_t i, uint32_t n) {
        static_assert(kBytewise, "ZeroItems is for plain data");
        ASSERTMSG(i + n <= m_count && i + n >= i, "Array range out of bounds");
        MemZero(m_data + i, pBytes(n));
    }

    // ArrayMoveItems: moves n elements inside the array (ranges may overlap).
    void MoveItems(uint32_t dstIndex, uint32_t srcIndex, uint32_t n) {
        static_assert(kBytewise, "MoveItems is for plain data");
        ASSERTMSG(dstIndex + n <= m_count && dstIndex + n >= dstIndex, "Array range out of bounds");
        ASSERTMSG(srcIndex + n <= m_count && srcIndex + n >= srcIndex, "Array range out of bounds");
        MemMove(m_data + dstIndex, m_data + srcIndex, pBytes(n));
    }

    // ArrayCopyItems: byte copy of n elements; the ranges must not overlap.
    static void CopyItems(T* dst, const T* src, uint32_t n) {
        static_assert(kBytewise, "CopyItems is for plain data");
        CopyCheck(dst, src, n);
        MemCopy(dst, src, pBytes(n));
    }

    // ArrayAssign: no-op on itself; step copied; capacity raised to the other's
    // count when smaller (never lowered); items copied; count = other's count.
    void Assign(const Array& other) {
        if (this == &other) return;
        m_step = other.m_step;
        pDestroy(0, m_count);
        m_count = 0;
        if (m_capacity < other.m_count) SetCapacity(other.m_count, 0);
        pCopyConstruct(m_data, other.m_data, other.m_count);
        m_count = other.m_count;
    }

    // ArraySetBuffer: reallocates the raw block to a byte size (may move), or
    // frees it for 0. Capacity follows the byte size; the count is cut to it.
    void SetBuffer(uint32_t bytes) {
        static_assert(kBytewise, "SetBuffer is for plain data");
        if (bytes == 0) {
            Free();
            return;
        }
        m_data = static_cast<T*>(MemRealloc(m_data, bytes, 0, "rtl/Array", 292));
        m_capacity = bytes / static_cast<uint32_t>(sizeof(T));
        if (m_count > m_capacity) m_count = m_capacity;
    }

    // Takes ownership of a heap block holding count elements:
    // capacity = MemSize(block) / sizeof(T), which must be >= count.
    void Attach(T* block, uint32_t count) {
        Free();
        uint32_t capacity = MemSize(block) / static_cast<uint32_t>(sizeof(T));
        ASSERTMSG(capacity >= count, "The attached block is too small");
        m_data = block;
        m_capacity = capacity;
        m_count = count;
    }

    // Gives up the block (now the caller's, to MemFree); the array is empty.
    T* Detach() {
        T* block = m_data;
        m_data = nullptr;
        m_capacity = 0;
        m_count = 0;
        return block;
    }

    void Swap(Array& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        std::swap(m_step, other.m_step);
    }

    // The byte ranges of n elements at dst and src must not overlap.
    static void CopyCheck(const T* dst, const T* src, uint32_t n) {
        auto d = reinterpret_cast<uintptr_t>(dst);
        auto s = reinterpret_cast<uintptr_t>(src);
        uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(T);
        ASSERTMSG(d + bytes <= s || s + bytes <= d, "The copied ranges overlap");
    }

private:
    static uint32_t pBytes(uint32_t n) {
        uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
        // An oversized request reaches the heap's fatal size check.
        return bytes >= MEM_SIZE_LIMIT ? MEM_SIZE_LIMIT : static_cast<uint32_t>(bytes);
    }

    void pGrowForOne() { Reserve(m_count + 1, m_count); }

    void pConstruct(uint32_t from, uint32_t to) {
        if constexpr (!kBytewise) {
            for (uint32_t i = from; i < to; ++i) ::new (static_cast<void*>(m_data + i)) T();
        }
    }

    void pDestroy(uint32_t from, uint32_t to) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint32_t i = to; i > from; --i) m_data[i - 1].~T();
        }
    }

    static void pCopyConstruct(T* dst, const T* src, uint32_t n) {
        if constexpr (kBytewise) {
            if (n) MemCopy(dst, src, pBytes(n));
        } else {
            for (uint32_t i = 0; i < n; ++i) ::new (static_cast<void*>(dst + i)) T(src[i]);
        }
    }

    static void pRelocate(T* dst, T* src, uint32_t n) {
        if constexpr (kBytewise) {
            MemCopy(dst, src, pBytes(n));
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
                src[i].~T();
            }
        }
    }

    T* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_step = ArrayDefaultStep(static_cast<uint32_t>(sizeof(T)));
};

// ArrayDelete (flags): ArrayDestruct, then frees the array object itself
// (a MemAlloc block) when flag bit 0 is set.
template <class T>
void ArrayDelete(Array<T>* array, uint32_t flags) {
    array->Free();
    if (flags & 1u) {
        array->~Array<T>();
        MemFree(array);
    }
}

// ---- BitArray -------------------------------------------------------------------
// A bit set in an Array<uint32_t> of words (step 64): bit i lives in word
// i >> 5 at position i & 31. Operations that change bits drop trailing zero
// words, so an empty set has count 0.
class BitArray {
public:
    // Grows to (8n + 31) / 32 words (new words zeroed), copies the n bytes in
    // (byte k is bits 8k..8k+7), trims trailing zero words.
    void FromBytes(const void* bytes, uint32_t n);
    // Grows to the other's word count (new words zeroed), ORs it in, trims.
    void Or(const BitArray& other);
    // Lowest set bit at or after word wordIndex (that word ANDed with
    // firstMask, later words whole): its bit index, or -1.
    int32_t FindSet(uint32_t wordIndex, uint32_t firstMask) const;
    // The same on the inverted words; bits beyond the last word never count.
    int32_t FindClear(uint32_t wordIndex, uint32_t firstMask) const;
    // Writes value's low bitCount bits at bitIndex (bitCount = 32 or
    // value < 2^bitCount), growing as needed; trims when the write reached
    // the last word.
    void SetBits(uint32_t bitIndex, uint32_t bitCount, uint32_t value);

    // Convenience over the above.
    bool Test(uint32_t bit) const {
        uint32_t w = bit >> 5;
        return w < m_words.Count() && ((m_words[w] >> (bit & 31)) & 1u) != 0;
    }
    void Set(uint32_t bit, bool on = true) { SetBits(bit, 1, on ? 1u : 0u); }
    // Iteration: for (i = First(); i >= 0; i = Next(i)).
    int32_t First() const { return FindSet(0, ~0u); }
    int32_t Next(int32_t bit) const {
        uint32_t b = static_cast<uint32_t>(bit);
        uint32_t shift = b & 31;
        return FindSet(b >> 5, shift == 31 ? 0u : (~1u << shift));
    }
    void Clear() { m_words.Free(); }

    uint32_t WordCount() const { return m_words.Count(); }
    const Array<uint32_t>& Words() const { return m_words; }
    Array<uint32_t>& Words() { return m_words; }

private:
    void pTrim();
    Array<uint32_t> m_words{ArrayStep{64}};
};

// The module's name for BitArray::Or.
inline void BitArrayOr(BitArray* bits, const BitArray& other) { bits->Or(other); }
