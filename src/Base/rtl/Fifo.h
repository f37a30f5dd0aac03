#pragma once
// Ring-buffer queue Fifo<T> that grows like an array:
// {count, capacity, step, base, write, read, end}; the ring wraps from end
// to base. Elements are plain data (moved by byte copy).
//
// FifoResize (Resize) is the one primitive; Push and Pop are built on it.
// Growth (FifoGrowCapacity): needed <= capacity: unchanged; capacity 0:
// needed; else with t = max(step, 2 * capacity): needed >= t: needed;
// needed < 64 with no step yet: 2 * capacity; else the step becomes 64 when
// unset and the capacity is capacity + step when that reaches needed, else
// needed raised to a multiple of the step. The step never doubles.

#include <cstdint>
#include <type_traits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

#define ZV_FIFO_CHECK(expr, line) ASSERT_AT(expr, #expr, "Fifo", line)

// The capacity rule above; may set step to 64.
inline uint32_t FifoGrowCapacity(uint32_t needed, uint32_t capacity, uint32_t& step) {
    if (needed <= capacity) return capacity;
    if (capacity == 0) return needed;
    uint64_t twice = static_cast<uint64_t>(capacity) * 2;
    uint64_t t = step > twice ? step : twice;
    if (needed >= t) return needed;
    if (needed < 64 && step == 0) return static_cast<uint32_t>(twice);
    if (step == 0) step = 64;
    if (static_cast<uint64_t>(capacity) + step >= needed) return capacity + step;
    return static_cast<uint32_t>((static_cast<uint64_t>(needed) + step - 1) / step * step);
}

template <class T>
class Fifo {
    static_assert(std::is_trivially_copyable_v<T>, "Fifo holds plain data");

public:
    Fifo() = default;
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    ~Fifo() { Free(); }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Step() const { return m_step; }
    bool Empty() const { return m_count == 0; }

    // FifoResize (needed, newCount): capacity by the rule; a lower count drops
    // the oldest elements (read advances); a higher one adds uninitialised
    // slots at the tail (write advances).
    void Resize(uint32_t needed, uint32_t newCount) {
        uint32_t capacity = FifoGrowCapacity(needed, m_capacity, m_step);
        ZV_FIFO_CHECK(newCount <= capacity, __LINE__);
        if (newCount < m_count) {
            m_read = pAdvance(m_read, m_count - newCount);
            m_count = newCount;
        }
        if (capacity != m_capacity) pSetCapacity(capacity);
        if (newCount > m_count) {
            m_write = pAdvance(m_write, newCount - m_count);
            m_count = newCount;
        }
    }

    // Queues a copy of value at the tail.
    void Push(const T& value) {
        T copy = value;  // value may live in this queue's block
        Resize(m_count + 1, m_count + 1);
        T* slot = (m_write == m_base ? m_end : m_write) - 1;
        MemCopy(slot, &copy, sizeof(T));
    }

    // The oldest element, or null.
    T* Peek() const { return m_count ? m_read : nullptr; }

    // Takes the oldest element off the queue.
    T Pop() {
        ZV_FIFO_CHECK(m_count > 0, 249);
        T value;
        MemCopy(&value, m_read, sizeof(T));
        Resize(m_capacity, m_count - 1);
        return value;
    }

    // The i-th oldest element (0 = the one Pop returns next).
    T& At(uint32_t i) const {
        ZV_FIFO_CHECK(i < m_count, __LINE__);
        return *pAdvance(m_read, i);
    }

    // Drops every element; the block stays.
    void Clear() { Resize(m_capacity, 0); }

    // Releases the block; the step stays.
    void Free() {
        MemFree(m_base);
        m_count = m_capacity = 0;
        m_base = m_write = m_read = m_end = nullptr;
    }

    // The ring's pointers, for tests and for owners that read in place.
    T* Base() const { return m_base; }
    T* ReadPtr() const { return m_read; }
    T* WritePtr() const { return m_write; }
    T* EndPtr() const { return m_end; }

private:
    T* pAdvance(T* p, uint32_t n) const {
        if (m_capacity == 0) return p;
        uint32_t pos = static_cast<uint32_t>(p - m_base) + n % m_capacity;
        if (pos >= m_capacity) pos -= m_capacity;
        return m_base + pos;
    }

    void pSetCapacity(uint32_t capacity) {
        uint32_t bytes = pBytes(capacity);
        uint32_t readPos = static_cast<uint32_t>(m_read - m_base);
        if (m_base != nullptr &&
            MemRealloc(m_base, bytes, MEM_FLAG_INPLACE, "Fifo", 314) != nullptr) {
            // Grown in place: a wrapped ring moves its part from read to the
            // old end up to the end of the enlarged block.
            if (m_count > 0 && readPos + m_count > m_capacity) {
                uint32_t tail = m_capacity - readPos;
                MemMove(m_base + capacity - tail, m_base + readPos, pBytes(tail));
                readPos = capacity - tail;
            }
        } else {
            T* block = static_cast<T*>(MemAlloc(bytes, 0, "Fifo", 335));
            uint32_t first = m_capacity - readPos < m_count ? m_capacity - readPos : m_count;
            if (m_count) {
                MemCopy(block, m_base + readPos, pBytes(first));
                MemCopy(block + first, m_base, pBytes(m_count - first));
            }
            MemFree(m_base);
            m_base = block;
            readPos = 0;
        }
        m_capacity = capacity;
        m_end = m_base + capacity;
        m_read = m_base + readPos;
        uint32_t writePos = readPos + m_count;
        if (writePos >= capacity) writePos -= capacity;
        m_write = m_base + writePos;
    }

    static uint32_t pBytes(uint32_t n) {
        uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
        return bytes >= MEM_SIZE_LIMIT ? MEM_SIZE_LIMIT : static_cast<uint32_t>(bytes);
    }

    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_step = 0;  // 0: not chosen yet
    T* m_base = nullptr;
    T* m_write = nullptr;
    T* m_read = nullptr;
    T* m_end = nullptr;
};
