#pragma once
// Priority queue PriQ<T, Before>: a binary heap of element
// pointers in an Array (step 64). Each queueable element embeds a PriQNode
// {owning queue, heap index} that the queue keeps current on every move.
// position 0 holds the element that comes first; the parent of i is
// (i - 1) / 2, its children 2i + 1 and 2i + 2.
//
// Before is the instance's comparison: a callable bool(const T*, const T*)
// that says whether a comes before b. Ready-made ones:
//   PriQByTime<T, &T::due>             (i32)(a.due - b.due) < 0 (wraps with the ms clock)
//   PriQByTimeSeq<T, &T::time, &T::seq> time, then the smaller sequence
//   PriQByKeyMax<T, &T::key>           largest key on top
//   PriQByKeyMin<T, &T::key>           smallest key on top
//
//   struct Timer { uint32_t due; PriQNode node; };
//   PriQ<Timer, PriQByTime<Timer, &Timer::due>> q;
//   q.SetNodeOffset(LIST_OFFSET(Timer, node));   // or the constructor
//   q.Insert(&t);  Timer* first = q.Top();  q.Pop();

#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"

struct PriQNode {
    const void* queue = nullptr;  // the owning queue; null when in none
    uint32_t index = 0;           // position in the heap array
};

constexpr uint32_t PRIQ_OFFSET_UNSET = 0xddddddddu;

// Signed difference of 32-bit times: right across the clock's wrap.
inline bool PriQTimeBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

template <class T, uint32_t T::*Due>
struct PriQByTime {
    bool operator()(const T* a, const T* b) const { return PriQTimeBefore(a->*Due, b->*Due); }
};

template <class T, uint32_t T::*Time, uint32_t T::*Seq>
struct PriQByTimeSeq {
    bool operator()(const T* a, const T* b) const {
        int32_t d = static_cast<int32_t>(a->*Time - b->*Time);
        return d < 0 || (d == 0 && a->*Seq < b->*Seq);
    }
};

template <class T, float T::*Key>
struct PriQByKeyMax {
    bool operator()(const T* a, const T* b) const { return a->*Key > b->*Key; }
};

template <class T, float T::*Key>
struct PriQByKeyMin {
    bool operator()(const T* a, const T* b) const { return a->*Key < b->*Key; }
};

#define ZV_PRIQ_CHECK(expr, line) ASSERT_AT(expr, #expr, "PriQ", line)

template <class T, class Before>
class PriQ {
public:
    PriQ() = default;
    explicit PriQ(uint32_t nodeOffset, Before before = Before()) : m_before(before) {
        SetNodeOffset(nodeOffset);
    }
    PriQ(const PriQ&) = delete;
    PriQ& operator=(const PriQ&) = delete;
    ~PriQ() { Clear(); }

    // PriQSetNodeOffset: once per queue.
    void SetNodeOffset(uint32_t offset) {
        ZV_PRIQ_CHECK(m_nodeOffset == PRIQ_OFFSET_UNSET, 304);
        m_nodeOffset = offset;
    }
    void SetBefore(Before before) { m_before = before; }

    uint32_t Count() const { return m_heap.Count(); }
    bool Empty() const { return m_heap.Count() == 0; }
    // The element that comes first, or null.
    T* Top() const { return m_heap.Count() ? m_heap[0] : nullptr; }
    // Heap position i (for walking the queue in no particular order).
    T* At(uint32_t i) const { return m_heap[i]; }

    // PriQInsert: the element must be in no queue; sifted up. An element equal
    // to its parent stays below it.
    void Insert(T* element) {
        PriQNode* node = GetNode(element);
        ZV_PRIQ_CHECK(node->queue == nullptr, 184);
        uint32_t i = m_heap.Count();
        m_heap.Append(element);
        pSiftUp(element, i);
    }

    // PriQRemoveAt: removes the element at heap position i and returns it.
    T* RemoveAt(uint32_t i) {
        T* removed = m_heap[i];
        PriQNode* node = GetNode(removed);
        node->queue = nullptr;
        node->index = 0;
        T* last = m_heap.Pop();
        uint32_t count = m_heap.Count();
        if (i == count) return removed;  // the last position only pops
        if (i > 0 && m_before(last, m_heap[(i - 1) / 2])) {
            pSiftUp(last, i);
            return removed;
        }
        for (;;) {
            uint32_t c = 2 * i + 1;
            if (c >= count) break;
            if (c + 1 < count && m_before(m_heap[c + 1], m_heap[c])) ++c;
            if (m_before(last, m_heap[c])) break;
            m_heap[i] = m_heap[c];
            SetSlot(i);
            i = c;
        }
        m_heap[i] = last;
        SetSlot(i);
        return removed;
    }

    // Pops the first element (null when empty).
    T* Pop() { return m_heap.Count() ? RemoveAt(0) : nullptr; }

    // Removes a queued element of this queue wherever it sits.
    void Remove(T* element) {
        PriQNode* node = GetNode(element);
        ZV_PRIQ_CHECK(node->queue == this, __LINE__);
        RemoveAt(node->index);
    }

    // Re-sorts an element whose key changed (removes and inserts it again).
    void Update(T* element) {
        if (Contains(element)) Remove(element);
        Insert(element);
    }

    bool Contains(const T* element) const { return GetNode(element)->queue == this; }

    // PriQGetNode: the element's node.
    PriQNode* GetNode(const T* element) const {
        ZV_PRIQ_CHECK(m_nodeOffset != PRIQ_OFFSET_UNSET, 223);
        return reinterpret_cast<PriQNode*>(reinterpret_cast<uintptr_t>(element) + m_nodeOffset);
    }
    // PriQSetSlot: writes queue and index into the node of position i.
    void SetSlot(uint32_t i) {
        PriQNode* node = GetNode(m_heap[i]);
        node->queue = this;
        node->index = i;
    }
    // PriQClearSlot: sets them to 0.
    void ClearSlot(uint32_t i) {
        PriQNode* node = GetNode(m_heap[i]);
        node->queue = nullptr;
        node->index = 0;
    }

    // PriQClear: clears every queued element's node (last position first),
    // then frees the heap array.
    void Clear() {
        for (uint32_t i = m_heap.Count(); i > 0; --i) ClearSlot(i - 1);
        m_heap.Free();
    }

private:
    void pSiftUp(T* element, uint32_t i) {
        while (i > 0) {
            uint32_t parent = (i - 1) / 2;
            if (!m_before(element, m_heap[parent])) break;
            m_heap[i] = m_heap[parent];
            SetSlot(i);
            i = parent;
        }
        m_heap[i] = element;
        SetSlot(i);
    }

    uint32_t m_nodeOffset = PRIQ_OFFSET_UNSET;
    Array<T*> m_heap{ArrayStep{64}};
    [[no_unique_address]] Before m_before{};
};
