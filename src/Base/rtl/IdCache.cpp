/*
 * Stores nonzero ids in a power-of-two slot array, probing linearly from the id's low bits. Build
 * and AddList insert through pInsertCounted, which returns how many ids were new, and update
 * m_count from that. Insert leaves m_count alone, so a direct caller must raise it.
 */
#include "Base/rtl/IdCache.h"

#include "Base/rtl/EdAssert.h"

void IdCache::Reserve(uint32_t n) {
    if (m_count != 0) return;
    uint64_t wanted = static_cast<uint64_t>(n) * 2;
    uint64_t slots = 1;
    while (slots < wanted) slots <<= 1;
    ASSERT(slots <= 0x10000000u);
    m_slots.SetCount(0);
    m_slots.GrowCount(static_cast<uint32_t>(slots), true);
    m_mask = static_cast<uint32_t>(slots) - 1;
}

uint32_t IdCache::pInsertCounted(uint32_t n, const uint32_t* ids) {
    uint32_t added = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (ids[i] != 0) added += Insert(ids[i]);
    }
    return added;
}

void IdCache::Build(uint32_t n, const uint32_t* ids) {
    ASSERT(ids != nullptr || n == 0);
    // Must precede Reserve, which returns early while the count is nonzero.
    m_count = 0;
    Reserve(n);
    m_count = pInsertCounted(n, ids);
}

void IdCache::AddList(uint32_t n, const uint32_t* ids) {
    ASSERT(ids != nullptr || n == 0);
    // With 8 slots and 3 ids, adding 2 gives 15 < 16 and stays in place; adding 3 gives 18 and
    // rebuilds with 16 slots. Duplicates and zeros in ids count too.
    uint64_t load = (static_cast<uint64_t>(m_count) + n) * 3;
    if (load < static_cast<uint64_t>(m_slots.Count()) * 2) {
        m_count += pInsertCounted(n, ids);
        return;
    }
    Array<uint32_t> all;
    all.Reserve(m_count + n);
    for (uint32_t i = 0; i < m_slots.Count(); ++i) {
        if (m_slots[i] != 0) all.Append(m_slots[i]);
    }
    for (uint32_t i = 0; i < n; ++i) all.Append(ids[i]);
    Build(all.Count(), all.Data());
}

uint32_t IdCache::Insert(uint32_t id) {
    ASSERT(id != 0);
    // A table without slots is full.
    ASSERT(m_slots.Count() != 0);
    uint32_t* slots = m_slots.Data();
    // With mask 7, ids 3 and 11 both start at slot 3; the second moves on to slot 4 if free.
    uint32_t start = id & m_mask;
    uint32_t i = start;
    do {
        if (slots[i] == 0) {
            slots[i] = id;
            return 1;
        }
        if (slots[i] == id) return 0;
        i = (i + 1) & m_mask;
    } while (i != start);
    EdAssertFailed("IdCache full", __FILE__, __LINE__);
}

uint32_t IdCache::Contains(uint32_t id) const {
    // Id 0 must be refused here, since it would match an empty slot.
    if (m_count == 0 || m_slots.Count() == 0 || id == 0) return 0;
    const uint32_t* slots = m_slots.Data();
    uint32_t start = id & m_mask;
    uint32_t i = start;
    do {
        if (slots[i] == id) return 1;
        if (slots[i] == 0) return 0;
        i = (i + 1) & m_mask;
    } while (i != start);
    return 0;
}

void IdCache::Clear() {
    m_count = 0;
    if (m_slots.Count()) m_slots.ZeroItems(0, m_slots.Count());
}
