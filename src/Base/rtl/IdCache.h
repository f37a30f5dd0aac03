#pragma once
// Compact set of nonzero 32-bit ids: open addressing with linear probing in
// which the id is its own hash. Slot value 0 marks an empty slot.

#include <cstdint>

#include "Base/rtl/Array.h"

class IdCache {
public:
    // On an empty cache only: slot count = smallest power of two >= 2 * n,
    // every slot cleared. A cache that holds ids is left unchanged.
    void Reserve(uint32_t n);
    // Empties the cache, reserves room for n ids and inserts them.
    void Build(uint32_t n, const uint32_t* ids);
    // Adds the ids, rebuilding at a larger size when the table would pass
    // two thirds full. Ids of 0 cannot be stored and are skipped.
    void AddList(uint32_t n, const uint32_t* ids);
    // 1 when id (nonzero) was stored, 0 when already present. The caller
    // counts the new id (Count does not change here).
    uint32_t Insert(uint32_t id);
    uint32_t Contains(uint32_t id) const;
    // No ids; the slot count stays.
    void Clear();

    uint32_t Count() const { return m_count; }
    void SetCount(uint32_t count) { m_count = count; }
    uint32_t SlotCount() const { return m_slots.Count(); }
    // Slot i (0 for empty), for callers that walk the stored ids.
    uint32_t Slot(uint32_t i) const { return m_slots[i]; }

private:
    uint32_t pInsertCounted(uint32_t n, const uint32_t* ids);

    uint32_t m_count = 0;
    uint32_t m_mask = 0;
    Array<uint32_t> m_slots;
};
