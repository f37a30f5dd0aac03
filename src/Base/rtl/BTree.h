#pragma once
// An ordered in-memory index of fixed-size records: a B-tree with up to 16
// keys per node (at least 8 below the root) whose keys point at copies of the
// records, ordered by the owner's comparison. Records can be inserted,
// removed, found with any comparison of the same order, and visited in order.

#include <cstdint>

#include "Base/rtl/Pool.h"

// Negative, 0 or positive as a orders before, with or after b. The tree
// passes null as extra.
using BTreeCompareProc = int32_t (*)(const void* a, const void* b, void* extra);

constexpr uint32_t BTREE_MAX_KEYS = 16;
constexpr uint32_t BTREE_MIN_KEYS = 8;
constexpr uint32_t BTREE_MAX_DEPTH = 32;

struct CBTreeNode {
    uint32_t count;  // 1 to 16 keys
    CBTreeNode*
        child[BTREE_MAX_KEYS + 1];  // child[i] between key[i] and key[i + 1]; null in a leaf
    void* key[BTREE_MAX_KEYS + 1];  // key[1..count], ascending; key[0] unused
};

class CBTree {
public:
    CBTree(BTreeCompareProc compare, uint32_t recordSize);
    ~CBTree();
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;

    // Stores a copy of the record; equal records go after those already stored.
    void Insert(const void* record);
    // Removes one stored record equal to key; false when none matches.
    bool Remove(const void* key);
    // The stored record for which compare2(key, record, extra) is 0, or null.
    // compare2 must order the records as the tree's own comparison does.
    void* Find(const void* key, BTreeCompareProc compare2, void* extra) const;
    // Drops every node and record copy.
    void Clear();

    const CBTreeNode* Root() const { return m_root; }
    uint32_t RecordSize() const { return m_recordSize; }

private:
    friend class CBTreeIter;

    uint32_t pSearch(const CBTreeNode* node, const void* key, BTreeCompareProc compare, void* extra,
                     bool* found) const;
    bool pInsert(CBTreeNode* node, void* record, void** upKey, CBTreeNode** upRight);
    bool pInsertAt(CBTreeNode* node, uint32_t pos, void* key, CBTreeNode* right, void** upKey,
                   CBTreeNode** upRight);
    void* pRemove(CBTreeNode* node, const void* key);
    void* pRemoveFirst(CBTreeNode* node);
    void pFix(CBTreeNode* parent, uint32_t i);
    void pFreeNode(CBTreeNode* node);
    CBTreeNode* pNewNode();
    void* pRecordAlloc();
    void pRecordFree(void* record);

    CBTreeNode* m_root = nullptr;
    BTreeCompareProc m_compare;
    uint32_t m_recordSize;
    uint32_t m_iterators = 0;
    PoolBase m_records;  // record copies
};

// Visits a tree's records in ascending order. While attached, the tree must
// not change; the iterator detaches at the end or when ended.
class CBTreeIter {
public:
    CBTreeIter() = default;
    ~CBTreeIter() { End(); }
    CBTreeIter(const CBTreeIter&) = delete;
    CBTreeIter& operator=(const CBTreeIter&) = delete;

    // The first record (attaching to the tree), or null for an empty tree.
    void* Begin(CBTree* tree);
    // The next record; null at the end, which also detaches.
    void* Next();
    // Detaches when attached.
    void End();

private:
    struct Level {
        CBTreeNode* node;
        uint32_t pos;  // next key of node to return
    };
    void pPushLeft(CBTreeNode* node);

    uint32_t m_flag = 0;
    CBTree* m_tree = nullptr;
    Level m_stack[BTREE_MAX_DEPTH];
    uint32_t m_depth = 0;
};
