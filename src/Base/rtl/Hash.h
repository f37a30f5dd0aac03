#pragma once
// Chained hash table Hash<T,K> and the key hashes.
//
// Each element embeds a HashNode<T> {hash, all-elements link, bucket link}.
// The table keeps one list of all elements in insertion order (iteration
// follows it and survives growth) and one list per bucket. 8 buckets at
// first; a bucket that already holds 4 elements doubles the bucket count on
// the next insert there, up to maxBuckets (1024); then chains grow freely.
// No duplicate check: Find returns the equal element inserted first.
//
//   struct Foo { uint32_t id; HashNode<Foo> node; };   // key at the start
//   Hash<Foo, uint32_t> table;
//   table.Init(LIST_OFFSET(Foo, node));
//   table.Insert(&foo, HashKeyU32(foo.id));             // or InsertKey(&foo, foo.id)
//   Foo* f = table.Find(7);
//   for (Foo* e : table) ...                             // insertion order
//
// Keys: Traits::Hash(key) hashes a key, Traits::Equal(element, key) compares.
// The default traits hash with HashKey(key) (overloads below, found by ADL
// for other key types, e.g. CStrKey) and compare by element.HashKeyEquals(key)
// when T has it, else element.key == key when T has a member key, else the
// key's bytes at the start of the element (HashFind4 / HashFind8).
//
// The table never owns its elements; destroying it only unlinks them. An
// element whose HashNode is destroyed leaves the table by itself.

#include <cstddef>
#include <cstdint>
#include <bit>
#include <type_traits>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Mem.h"

// ---- Key hashes (Hash.cpp) ----------------------------------------------------

constexpr uint32_t HASH_SEED = 0x325D1EAEu;
constexpr uint32_t STR_HASH_UNBOUNDED = 0xFFFFFFFFu;

// h = 0x325D1EAE; per byte b in memory order: h += T[h >> 24] ^ T[b] ^ (h >> 6).
uint32_t HashKeyU32(uint32_t key);
uint32_t HashKeyBytes(const void* bytes, uint32_t n);
// The key comparison of tables keyed by a record's first 32-bit word: 1 when
// the first words of the two records are equal, else 0.
uint32_t HashKeyEqualU32(const void* a, const void* b);

// A key object holding a byte hash (HashKeyBytes stores into it).
struct HashKeyValue {
    uint32_t hash = HASH_SEED;
};
uint32_t HashKeyBytes(HashKeyValue* key, const void* bytes, uint32_t n);

// String hashes over at most n characters, stopping at the terminator
// (n = 0: the seed without reading; STR_HASH_UNBOUNDED: to the terminator).
uint32_t StrHashW(const char16_t* str, uint32_t n = STR_HASH_UNBOUNDED);
// StrHashW with 'a'..'z' folded to 'A'..'Z' (nothing else folded).
uint32_t StrHashIW(const char16_t* str, uint32_t n = STR_HASH_UNBOUNDED);
// StrHashW over 8-bit characters taken as signed values.
uint32_t StrHashA(const char* str, uint32_t n = STR_HASH_UNBOUNDED);

// The 256-word table T and the 16-word table U (for tests and other modules).
extern const uint32_t g_hashTableT[256];
extern const uint32_t g_hashTableU[16];

// HashKey overloads used by the default traits.
inline uint32_t HashKey(uint32_t key) { return HashKeyU32(key); }
inline uint32_t HashKey(int32_t key) { return HashKeyU32(static_cast<uint32_t>(key)); }
inline uint32_t HashKey(uint64_t key) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(key >> (8 * i));
    return HashKeyBytes(bytes, 8);
}
inline uint32_t HashKey(int64_t key) { return HashKey(static_cast<uint64_t>(key)); }

// ---- Node --------------------------------------------------------------------------

template <class T>
struct HashNode {
    uint32_t hash = 0;
    ListLink<T> all;     // the all-elements list
    ListLink<T> bucket;  // the bucket list (destroyed, so unlinked, first)

    bool IsLinked() const { return all.IsLinked(); }
};

constexpr uint32_t HASH_NODE_ALL = static_cast<uint32_t>(offsetof(HashNode<int>, all));
constexpr uint32_t HASH_NODE_BUCKET = static_cast<uint32_t>(offsetof(HashNode<int>, bucket));

// ---- Traits ------------------------------------------------------------------------

template <class T, class K>
struct HashTraits {
    static uint32_t Hash(const K& key) { return HashKey(key); }
    static bool Equal(const T& element, const K& key) {
        if constexpr (requires { element.HashKeyEquals(key); }) {
            return element.HashKeyEquals(key);
        } else if constexpr (requires { element.key == key; }) {
            return element.key == key;
        } else {
            static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<K>,
                          "give T a member `key`, HashKeyEquals(key), or own traits");
            return MemCompare(&element, &key, sizeof(K)) == 0;
        }
    }
};

// ---- Table ---------------------------------------------------------------------------

template <class T, class K = uint32_t, class Traits = HashTraits<T, K>>
class Hash {
public:
    static constexpr uint32_t kInitialBuckets = 8;
    static constexpr uint32_t kMaxBuckets = 1024;
    static constexpr uint32_t kBucketFill = 4;  // a fifth insert into a bucket doubles

    // HashConstruct: empty, offset unset, no buckets.
    Hash() = default;
    explicit Hash(uint32_t nodeOffset, uint32_t initialBuckets = kInitialBuckets) {
        Init(nodeOffset, initialBuckets);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    ~Hash() { Destroy(); }

    // HashInit: the table must be unused. Bucket count: initialBuckets raised
    // to a power of two, at least 8.
    void Init(uint32_t nodeOffset, uint32_t initialBuckets = kInitialBuckets) {
        ASSERTMSG(m_all.Empty(), "The table is in use");
        ASSERTMSG(m_buckets.Count() == 0, "The table is already set up");
        ASSERTMSG(m_mask == 0, "The table is already set up");
        m_nodeOffset = nodeOffset;
        m_all.SetLinkOffset(nodeOffset + HASH_NODE_ALL);
        uint32_t n = initialBuckets;
        if (n & (n - 1))
            n = n > 0x80000000u ? 0x80000000u : 1u << std::bit_width(n);  // 1 << (highest bit + 1)
        if (n < kInitialBuckets) n = kInitialBuckets;
        SetBucketCount(n);
    }

    bool IsInitialised() const { return m_mask != 0; }
    uint32_t NodeOffset() const { return m_nodeOffset; }
    uint32_t BucketCount() const { return m_buckets.Count(); }
    uint32_t Mask() const { return m_mask; }
    uint32_t MaxBuckets() const { return m_maxBuckets; }

    // HashSetBucketCount: n a power of two >= 2; rebuilds the buckets from the
    // all-elements list (each bucket in insertion order).
    void SetBucketCount(uint32_t n) {
        ASSERTMSG((n & (n - 1)) == 0, "The bucket count must be a power of two");
        ASSERTMSG(n >= 2, "The bucket count must be at least two");
        if (n == m_buckets.Count()) return;
        pUnlinkBuckets();
        m_mask = n - 1;
        m_buckets.SetCapacity(n, n);
        const uint32_t bucketOffset = m_nodeOffset + HASH_NODE_BUCKET;
        for (uint32_t i = 0; i < n; ++i) {
            if (m_buckets[i].LinkOffset() != bucketOffset) m_buckets[i].SetLinkOffset(bucketOffset);
        }
        for (T* e = m_all.Head(); e; e = m_all.Next(e))
            m_buckets[Node(e)->hash & m_mask].InsertTail(e);
    }

    // HashGrow: 1 (after doubling) when the bucket holds 4 or more elements
    // and doubling stays within maxBuckets; else 0.
    int Grow(uint32_t bucket) {
        if ((m_mask + 1) * 2 > m_maxBuckets) return 0;
        if (!pBucketFull(bucket)) return 0;
        SetBucketCount(2 * (m_mask + 1));
        return 1;
    }

    // HashInsert: stores hash, grows when the bucket already holds 4, links at
    // the tail of the all-elements list and of its bucket.
    void Insert(T* element, uint32_t hash) {
        ASSERT(m_mask != 0);
        Node(element)->hash = hash;
        uint32_t bucket = hash & m_mask;
        if (Grow(bucket)) bucket = hash & m_mask;
        m_all.InsertTail(element);
        m_buckets[bucket].InsertTail(element);
    }
    void InsertKey(T* element, const K& key) { Insert(element, Traits::Hash(key)); }

    // First element whose stored hash and key match, else null.
    T* Find(const K& key) const { return FindHash(Traits::Hash(key), key); }
    T* FindHash(uint32_t hash, const K& key) const {
        if (m_mask == 0) return nullptr;
        const List<T>& b = m_buckets[hash & m_mask];
        for (T* e = b.Head(); e; e = b.Next(e)) {
            if (Node(e)->hash == hash && Traits::Equal(*e, key)) return e;
        }
        return nullptr;
    }
    // The next element after `element` in its bucket with an equal key.
    T* FindNext(const T* element, const K& key) const {
        uint32_t hash = Node(element)->hash;
        const List<T>& b = m_buckets[hash & m_mask];
        for (T* e = b.Next(element); e; e = b.Next(e)) {
            if (Node(e)->hash == hash && Traits::Equal(*e, key)) return e;
        }
        return nullptr;
    }

    // Takes the element out of its bucket and the all-elements list. The
    // bucket count never shrinks.
    void Remove(T* element) {
        HashNode<T>* n = Node(element);
        ListDualLinkUnlink(&n->all, &n->bucket);
    }

    // Unlinks every element; the buckets stay.
    void Clear() {
        pUnlinkBuckets();
        m_all.UnlinkAll();
    }

    // HashFreeBuckets: unlinks each bucket's elements (last bucket first),
    // frees the bucket array.
    void FreeBuckets() {
        pUnlinkBuckets();
        m_buckets.Free();
        m_mask = 0;
    }

    // HashDestroy: FreeBuckets, then unlinks the all-elements list.
    void Destroy() {
        FreeBuckets();
        m_all.UnlinkAll();
    }

    // Insertion-order iteration.
    T* Head() const { return m_all.Head(); }
    T* Tail() const { return m_all.Tail(); }
    T* Next(const T* element) const { return m_all.Next(element); }
    bool Empty() const { return m_all.Empty(); }
    uint32_t Count() const { return m_all.Count(); }
    typename List<T>::Iterator begin() const { return m_all.begin(); }
    typename List<T>::Iterator end() const { return m_all.end(); }

    const List<T>& All() const { return m_all; }
    const List<T>& Bucket(uint32_t i) const { return m_buckets[i]; }

    HashNode<T>* Node(const T* element) const {
        return reinterpret_cast<HashNode<T>*>(reinterpret_cast<uintptr_t>(element) + m_nodeOffset);
    }

private:
    // Unlinks every bucket's elements, last bucket first.
    void pUnlinkBuckets() {
        for (uint32_t i = m_buckets.Count(); i > 0; --i) m_buckets[i - 1].UnlinkAll();
    }

    bool pBucketFull(uint32_t bucket) const {
        const List<T>& b = m_buckets[bucket];
        uint32_t n = 0;
        for (T* e = b.Head(); e && n < kBucketFill; e = b.Next(e)) ++n;
        return n >= kBucketFill;
    }

    List<T> m_all;
    uint32_t m_nodeOffset = LIST_OFFSET_UNSET;
    Array<List<T>> m_buckets;
    uint32_t m_mask = 0;
    uint32_t m_maxBuckets = kMaxBuckets;
};
