#pragma once
// Id manager IdMgr<T>: a table from small integer ids to object
// pointers that reuses released ids, the most recently released first.
// {slots: Array of T* indexed by id, freeIds: Array of released ids (a stack)}.
// An empty manager hands out 0 first.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"

template <class T>
class IdMgr {
public:
    // IdMgrAdd: stores a non-null pointer and returns its id.
    uint32_t Add(T* object) {
        ASSERTMSG(object != nullptr, "IdMgr cannot store null");
        uint32_t id;
        if (m_freeIds.Count()) {
            id = m_freeIds.Pop();
            m_slots[id] = object;
        } else {
            id = m_slots.Count();
            m_slots.Append(object);
        }
        return id;
    }

    // IdMgrGet: id < slot count; a non-zero id must be set (id 0 may be empty).
    T* Get(uint32_t id) const {
        ASSERTMSG(id < m_slots.Count(), "Id out of range");
        T* object = m_slots[id];
        ASSERTMSG(id == 0 || object != nullptr, "The id is not in use");
        return object;
    }

    // Null for an id that is out of range or released (no check fails).
    T* Find(uint32_t id) const { return id < m_slots.Count() ? m_slots[id] : nullptr; }

    // Clears the slot and pushes the id on the free stack.
    void Release(uint32_t id) {
        ASSERTMSG(id < m_slots.Count(), "Id out of range");
        ASSERTMSG(m_slots[id] != nullptr, "The id is not in use");
        m_slots[id] = nullptr;
        m_freeIds.Append(id);
    }

    // Slots ever handed out (live and released).
    uint32_t SlotCount() const { return m_slots.Count(); }
    uint32_t FreeCount() const { return m_freeIds.Count(); }

    // Forgets every id.
    void Clear() {
        m_slots.Free();
        m_freeIds.Free();
    }

private:
    Array<T*> m_slots;
    Array<uint32_t> m_freeIds;
};
