#pragma once
// The registry shape shared by the converter and filter families: a hash of
// static registration objects, each carrying its key and a hash node. T
// supplies `static uint32_t HashOf(const K&)`, `bool Matches(const K&) const`,
// a member `key` and a member `node` (HashNode<T>).

#include <cstdint>

#include "Base/rtl/Hash.h"

template <class T>
using ImgRegistryNode = HashNode<T>;

template <class T, class K>
struct ImgRegistryTraits {
    static uint32_t Hash(const K& key) { return T::HashOf(key); }
    static bool Equal(const T& element, const K& key) { return element.Matches(key); }
};

template <class T, class K>
class ImgRegistry {
public:
    using Table = ::Hash<T, K, ImgRegistryTraits<T, K>>;

    void Add(T* reg) {
        if (!m_table.IsInitialised()) {
            // Every registration derives from T alone, so the node lies at the same offset in each.
            uint32_t offset =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&reg->node) -
                                      reinterpret_cast<uintptr_t>(static_cast<T*>(reg)));
            m_table.Init(offset);
        }
        m_table.InsertKey(reg, reg->key);
    }

    const T* Find(const K& key) const { return m_table.Find(key); }
    const Table& GetTable() const { return m_table; }

private:
    Table m_table;
};
