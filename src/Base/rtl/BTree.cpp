/*
 * Insert and Remove descend recursively from the root and repair nodes on the way back up: a full
 * node splits and hands a key to its parent, an underfilled one borrows or merges through pFix.
 * The height changes at the root alone, so all leaves stay at one depth. Find and both changes use
 * pSearch to choose the child to enter. CBTreeIter walks the same nodes with its own stack and
 * raises the tree's iterator count, which the changing methods assert to be zero.
 */
#include "Base/rtl/BTree.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

CBTree::CBTree(BTreeCompareProc compare, uint32_t recordSize)
    : m_compare(compare), m_recordSize(recordSize) {
    ASSERT(compare);
    ASSERT(recordSize);
}

CBTree::~CBTree() { Clear(); }

// Record copies come from the tree's pool (an element also holds the
// pool's free link while unused).
void* CBTree::pRecordAlloc() {
    const uint32_t size = m_recordSize > sizeof(void*) ? m_recordSize : uint32_t(sizeof(void*));
    return m_records.Alloc(size, "BTreeSpare");
}

void CBTree::pRecordFree(void* record) { m_records.Free(record); }

// The zero fill matters: a null child[0] is how the other methods recognise a leaf.
CBTreeNode* CBTree::pNewNode() { return static_cast<CBTreeNode*>(ALLOCZERO(sizeof(CBTreeNode))); }

// Position of key in node: 0 when below key[1], else the highest i with
// key >= key[i]; found tells whether that comparison was equal.
uint32_t CBTree::pSearch(const CBTreeNode* node, const void* key, BTreeCompareProc compare,
                         void* extra, bool* found) const {
    *found = false;
    // Scanning down from the top meets the last of several equal keys first, so an insert lands
    // after its equals. With keys 10, 20, 20, 30 a search for 20 gives 3, and 15 gives 1, the
    // child between 10 and 20.
    for (uint32_t i = node->count; i >= 1; --i) {
        int32_t c = compare(key, node->key[i], extra);
        if (c >= 0) {
            *found = c == 0;
            return i;
        }
    }
    return 0;
}

void CBTree::Insert(const void* record) {
    ASSERTMSG(m_iterators == 0, "BTree changed while iterated");
    // Splits, borrows and merges move only this pointer, so a record's address holds until it is
    // removed or the tree is cleared.
    void* copy = pRecordAlloc();
    MemCopy(copy, record, m_recordSize);
    if (!m_root) {
        m_root = pNewNode();
        m_root->count = 1;
        m_root->key[1] = copy;
        return;
    }
    void* upKey = nullptr;
    CBTreeNode* upRight = nullptr;
    // The old root has split. This is the only step that adds a level, and it may leave a root
    // with a single key.
    if (pInsert(m_root, copy, &upKey, &upRight)) {
        CBTreeNode* root = pNewNode();
        root->count = 1;
        root->key[1] = upKey;
        root->child[0] = m_root;
        root->child[1] = upRight;
        m_root = root;
    }
}

// Inserts below node; true when node split and (upKey, upRight) must go up.
bool CBTree::pInsert(CBTreeNode* node, void* record, void** upKey, CBTreeNode** upRight) {
    bool found;
    uint32_t pos = pSearch(node, record, m_compare, nullptr, &found);
    // New records enter at a leaf. A key coming out of a split child[pos] goes in right after pos,
    // with the child's new right half beside it.
    if (!node->child[0]) return pInsertAt(node, pos, record, nullptr, upKey, upRight);
    void* key;
    CBTreeNode* right;
    if (!pInsert(node->child[pos], record, &key, &right)) return false;
    return pInsertAt(node, pos, key, right, upKey, upRight);
}

// Puts key (with right as its right child) after position pos; a full node
// splits into two halves of 8 and hands the middle key up.
bool CBTree::pInsertAt(CBTreeNode* node, uint32_t pos, void* key, CBTreeNode* right, void** upKey,
                       CBTreeNode** upRight) {
    uint32_t n = node->count;
    if (n < BTREE_MAX_KEYS) {
        // Runs from the end so that no entry is overwritten before it has moved.
        for (uint32_t i = n; i > pos; --i) {
            node->key[i + 1] = node->key[i];
            node->child[i + 1] = node->child[i];
        }
        node->key[pos + 1] = key;
        node->child[pos + 1] = right;
        node->count = n + 1;
        return false;
    }
    // Slots 1 to 17 take the 16 old keys and the new one in order. With pos 8 the new key gets
    // slot 9 and is itself the key that goes up.
    void* keys[BTREE_MAX_KEYS + 2];
    CBTreeNode* children[BTREE_MAX_KEYS + 2];
    children[0] = node->child[0];
    for (uint32_t i = 1, k = 1; i <= n; ++i, ++k) {
        if (i == pos + 1) {
            keys[k] = key;
            children[k] = right;
            ++k;
        }
        keys[k] = node->key[i];
        children[k] = node->child[i];
    }
    // The loop places the key only in front of an existing one, so a new last key is added here.
    if (pos == n) {
        keys[n + 1] = key;
        children[n + 1] = right;
    }
    CBTreeNode* other = pNewNode();
    for (uint32_t i = 0; i <= BTREE_MIN_KEYS; ++i) node->child[i] = children[i];
    for (uint32_t i = 1; i <= BTREE_MIN_KEYS; ++i) node->key[i] = keys[i];
    for (uint32_t i = BTREE_MIN_KEYS + 1; i <= BTREE_MAX_KEYS; ++i) {
        node->key[i] = nullptr;
        node->child[i] = nullptr;
    }
    node->count = BTREE_MIN_KEYS;
    // The child right of the middle key holds the keys between it and the next one, so it becomes
    // the new node's leftmost child.
    other->child[0] = children[BTREE_MIN_KEYS + 1];
    for (uint32_t i = 1; i <= BTREE_MIN_KEYS; ++i) {
        other->key[i] = keys[BTREE_MIN_KEYS + 1 + i];
        other->child[i] = children[BTREE_MIN_KEYS + 1 + i];
    }
    other->count = BTREE_MIN_KEYS;
    *upKey = keys[BTREE_MIN_KEYS + 1];
    *upRight = other;
    return true;
}

bool CBTree::Remove(const void* key) {
    ASSERTMSG(m_iterators == 0, "BTree changed while iterated");
    if (!m_root) return false;
    void* record = pRemove(m_root, key);
    if (!record) return false;
    // A merge below a one-key root, or removal of the last record, empties the root. Its child[0]
    // is then the merged node, or null in a leaf, which leaves the tree empty.
    if (m_root->count == 0) {
        CBTreeNode* old = m_root;
        m_root = old->child[0];
        MemFree(old);
    }
    // Freed only once the search is over, so key may point into the stored record itself.
    pRecordFree(record);
    return true;
}

// Unlinks the record without freeing it; on null no node has changed. Each level repairs the child
// it entered and leaves its own shortfall to its caller.
void* CBTree::pRemove(CBTreeNode* node, const void* key) {
    bool found;
    uint32_t pos = pSearch(node, key, m_compare, nullptr, &found);
    const bool leaf = !node->child[0];
    if (found) {
        void* record = node->key[pos];
        if (leaf) {
            for (uint32_t i = pos; i < node->count; ++i) node->key[i] = node->key[i + 1];
            node->key[node->count--] = nullptr;
            return record;
        }
        // The successor takes the removed key's place.
        node->key[pos] = pRemoveFirst(node->child[pos]);
        pFix(node, pos);
        return record;
    }
    if (leaf) return nullptr;
    void* record = pRemove(node->child[pos], key);
    if (record) pFix(node, pos);
    return record;
}

void* CBTree::pRemoveFirst(CBTreeNode* node) {
    if (!node->child[0]) {
        void* record = node->key[1];
        for (uint32_t i = 1; i < node->count; ++i) node->key[i] = node->key[i + 1];
        node->key[node->count--] = nullptr;
        return record;
    }
    void* record = pRemoveFirst(node->child[0]);
    pFix(node, 0);
    return record;
}

// Restores the minimum fill of parent->child[i]: borrow from a neighbour
// with spare keys, else merge with a neighbour (the left one when there is one).
void CBTree::pFix(CBTreeNode* parent, uint32_t i) {
    // Keys go one at a time, so an underfilled child has exactly 7. The parent still has a key
    // here, so at least one neighbour exists.
    CBTreeNode* c = parent->child[i];
    if (c->count >= BTREE_MIN_KEYS) return;
    CBTreeNode* left = i > 0 ? parent->child[i - 1] : nullptr;
    CBTreeNode* right = i < parent->count ? parent->child[i + 1] : nullptr;
    // Rotates through the parent: the separator comes down to the front of c, left's last key
    // replaces it, and left's last child, whose keys lie between those two, becomes c's first.
    if (left && left->count > BTREE_MIN_KEYS) {
        for (uint32_t k = c->count; k >= 1; --k) c->key[k + 1] = c->key[k];
        for (uint32_t k = c->count + 1; k >= 1; --k) c->child[k] = c->child[k - 1];
        c->key[1] = parent->key[i];
        c->child[0] = left->child[left->count];
        ++c->count;
        parent->key[i] = left->key[left->count];
        left->key[left->count] = nullptr;
        left->child[left->count] = nullptr;
        --left->count;
        return;
    }
    // The mirror case, with key[i + 1] as separator. right's child[0] is handed over before the
    // shift overwrites it.
    if (right && right->count > BTREE_MIN_KEYS) {
        ++c->count;
        c->key[c->count] = parent->key[i + 1];
        c->child[c->count] = right->child[0];
        parent->key[i + 1] = right->key[1];
        right->child[0] = right->child[1];
        for (uint32_t k = 1; k < right->count; ++k) {
            right->key[k] = right->key[k + 1];
            right->child[k] = right->child[k + 1];
        }
        right->key[right->count] = nullptr;
        right->child[right->count] = nullptr;
        --right->count;
        return;
    }
    // Merge child[s - 1], the separator key[s] and child[s] into child[s - 1].
    uint32_t s = left ? i : i + 1;
    CBTreeNode* a = parent->child[s - 1];
    CBTreeNode* b = parent->child[s];
    uint32_t n = a->count;
    a->key[n + 1] = parent->key[s];
    a->child[n + 1] = b->child[0];
    for (uint32_t k = 1; k <= b->count; ++k) {
        a->key[n + 1 + k] = b->key[k];
        a->child[n + 1 + k] = b->child[k];
    }
    // One side has 7 keys and the other 8, since no neighbour had one to spare; with the separator
    // that makes exactly 16.
    a->count = n + 1 + b->count;
    ASSERT(a->count <= BTREE_MAX_KEYS);
    MemFree(b);
    for (uint32_t k = s; k < parent->count; ++k) {
        parent->key[k] = parent->key[k + 1];
        parent->child[k] = parent->child[k + 1];
    }
    parent->key[parent->count] = nullptr;
    parent->child[parent->count] = nullptr;
    // The parent may now be down to 7 keys itself, which the next pFix up the recursion repairs.
    --parent->count;
}

void* CBTree::Find(const void* key, BTreeCompareProc compare2, void* extra) const {
    const CBTreeNode* node = m_root;
    while (node) {
        bool found;
        uint32_t pos = pSearch(node, key, compare2, extra, &found);
        // Inner nodes hold records too, so the descent can stop above the leaves.
        if (found) return node->key[pos];
        node = node->child[pos];
    }
    return nullptr;
}

void CBTree::pFreeNode(CBTreeNode* node) {
    if (!node) return;
    for (uint32_t i = 0; i <= node->count; ++i) pFreeNode(node->child[i]);
    for (uint32_t i = 1; i <= node->count; ++i) pRecordFree(node->key[i]);
    MemFree(node);
}

void CBTree::Clear() {
    ASSERTMSG(m_iterators == 0, "BTree changed while iterated");
    // Nodes are allocated outside m_records, so they need this walk, and it must hand records back
    // before the pool drops everything.
    pFreeNode(m_root);
    m_root = nullptr;
    m_records.FreeAll();
}

void CBTreeIter::pPushLeft(CBTreeNode* node) {
    while (node) {
        ASSERT(m_depth < BTREE_MAX_DEPTH);
        m_stack[m_depth].node = node;
        m_stack[m_depth].pos = 1;
        ++m_depth;
        node = node->child[0];
    }
}

void* CBTreeIter::Begin(CBTree* tree) {
    ASSERT(tree);
    End();
    // An empty tree leaves the iterator detached and uncounted.
    if (!tree->m_root) return nullptr;
    m_tree = tree;
    ++tree->m_iterators;
    pPushLeft(tree->m_root);
    return Next();
}

void* CBTreeIter::Next() {
    ASSERTMSG(m_flag == 0, "BTree iterator flag set");
    while (m_depth) {
        // The level stays on the stack with pos advanced while the subtree after the returned key
        // is visited. After root key 20 the leaf to its right yields 22 and 25, is popped, and the
        // root goes on with its next key.
        Level& top = m_stack[m_depth - 1];
        if (top.pos <= top.node->count) {
            void* record = top.node->key[top.pos];
            CBTreeNode* child = top.node->child[top.pos];
            ++top.pos;
            pPushLeft(child);
            return record;
        }
        --m_depth;
    }
    End();
    return nullptr;
}

void CBTreeIter::End() {
    // Next ends the iteration itself and the destructor calls this again, so the count must drop
    // only while attached.
    if (m_tree) {
        ASSERT(m_tree->m_iterators > 0);
        --m_tree->m_iterators;
        m_tree = nullptr;
    }
    m_depth = 0;
}
