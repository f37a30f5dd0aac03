/*
 * Tests the B-tree through its public calls and by walking its nodes directly. Records go in by
 * pointer from short-lived locals, so what Find and the iterator return later must be the tree's
 * own copies. After changes, Validate checks fill, leaf depth and key order and returns the keys,
 * which the tests compare with a list kept beside the tree. An iterator attaches to the tree while
 * it runs, and the tree must not change until it has ended.
 */
#include "Base/rtl/BTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The comparisons look at key alone; payload tells records with equal keys apart and shows that
// the whole record was copied.
struct Rec {
    uint32_t key;
    uint32_t payload;
};

int32_t CompareRec(const void* a, const void* b, void*) {
    uint32_t ka = static_cast<const Rec*>(a)->key;
    uint32_t kb = static_cast<const Rec*>(b)->key;
    // Compares instead of subtracting, because an unsigned difference wraps: 1 - 0xFFFFFFFF would
    // come out as 2.
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Finds by a bare key: a different function with the same order.
int32_t CompareKeyToRec(const void* key, const void* rec, void* extra) {
    // The extra pointer given to Find arrives here and is used as a call counter; null means no
    // counting.
    if (extra) ++*static_cast<uint32_t*>(extra);
    uint32_t k = *static_cast<const uint32_t*>(key);
    uint32_t kr = static_cast<const Rec*>(rec)->key;
    return k < kr ? -1 : k > kr ? 1 : 0;
}

// Checks fill, order and equal leaf depth below node; appends keys in order.
void CheckNode(const CBTreeNode* node, bool isRoot, uint32_t depth, int32_t* leafDepth,
               std::vector<uint32_t>* keys) {
    // The root may hold as little as one key, other nodes need BTREE_MIN_KEYS. A failing ASSERT
    // leaves this call only, so the callers further up carry on with their own checks.
    ASSERT_GE(node->count, isRoot ? 1u : BTREE_MIN_KEYS);
    ASSERT_LE(node->count, BTREE_MAX_KEYS);
    const bool leaf = node->child[0] == nullptr;
    if (leaf) {
        // The first leaf reached sets the depth that the later ones must match; -1 means none has
        // been seen.
        if (*leafDepth < 0) *leafDepth = int32_t(depth);
        ASSERT_EQ(*leafDepth, int32_t(depth)) << "leaves at different depths";
    }
    // A node has count + 1 children from index 0 and count keys from index 1. Visiting child i
    // before key i + 1 yields the keys in order. The children must be all null or all set, in line
    // with child[0].
    for (uint32_t i = 0; i <= node->count; ++i) {
        ASSERT_EQ(node->child[i] == nullptr, leaf);
        if (node->child[i]) CheckNode(node->child[i], false, depth + 1, leafDepth, keys);
        if (i < node->count) keys->push_back(static_cast<const Rec*>(node->key[i + 1])->key);
    }
}

// The keys of a valid tree in order.
std::vector<uint32_t> Validate(const CBTree& tree) {
    std::vector<uint32_t> keys;
    int32_t leafDepth = -1;
    if (tree.Root()) CheckNode(tree.Root(), true, 0, &leafDepth, &keys);
    // Equal neighbours pass this check, so trees with repeated keys are valid too.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    return keys;
}

// r ends with this function, so Insert has to copy the record.
void InsertKey(CBTree& tree, uint32_t key, uint32_t payload = 0) {
    Rec r{key, payload};
    tree.Insert(&r);
}

bool RemoveKey(CBTree& tree, uint32_t key) {
    Rec r{key, 0};
    return tree.Remove(&r);
}

}  // namespace

TEST(BTreeTest, SeventeenIncreasingKeysSplitTheRootOnce) {
    CBTree tree(CompareRec, sizeof(Rec));
    for (uint32_t k = 0; k < 16; ++k) InsertKey(tree, k);
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->count, 16u);
    EXPECT_EQ(tree.Root()->child[0], nullptr);
    // The full root of 16 keys splits: of the keys 0 to 16, the middle one, 8, moves up, and eight
    // remain on each side.
    InsertKey(tree, 16);
    const CBTreeNode* root = tree.Root();
    ASSERT_EQ(root->count, 1u);
    EXPECT_EQ(static_cast<const Rec*>(root->key[1])->key, 8u);
    ASSERT_NE(root->child[0], nullptr);
    ASSERT_NE(root->child[1], nullptr);
    EXPECT_EQ(root->child[0]->count, 8u);
    EXPECT_EQ(root->child[1]->count, 8u);
    // Keys count from 1, so key[8] is the last one of the left node.
    EXPECT_EQ(static_cast<const Rec*>(root->child[0]->key[8])->key, 7u);
    EXPECT_EQ(static_cast<const Rec*>(root->child[1]->key[1])->key, 9u);
}

TEST(BTreeTest, InsertFindRemoveOverShuffledKeys) {
    // Several orders: ascending, descending and seeded shuffles; each run
    // removes in a different order than it inserted, validating as it goes.
    const uint32_t kCount = 600;
    std::vector<uint32_t> keys(kCount);
    // Keys 1, 4, 7 up to 1798 leave gaps for the failing searches below.
    for (uint32_t i = 0; i < kCount; ++i) keys[i] = i * 3 + 1;
    std::mt19937 rng(777);
    for (int order = 0; order < 4; ++order) {
        SCOPED_TRACE(order);
        std::vector<uint32_t> ins = keys;
        if (order == 1) std::reverse(ins.begin(), ins.end());
        if (order >= 2) std::shuffle(ins.begin(), ins.end(), rng);
        CBTree tree(CompareRec, sizeof(Rec));
        // The payload follows from the key, so the lookup can tell that it got the right record.
        for (uint32_t k : ins) InsertKey(tree, k, k ^ 0xABCD);
        ASSERT_EQ(Validate(tree), keys);

        uint32_t calls = 0;
        for (uint32_t k : keys) {
            auto* r = static_cast<Rec*>(tree.Find(&k, CompareKeyToRec, &calls));
            ASSERT_NE(r, nullptr) << k;
            EXPECT_EQ(r->payload, k ^ 0xABCD);
        }
        EXPECT_GT(calls, 0u);  // the extra word reaches the comparison
        // One key below the smallest, one between 1 and 4, and 1805, above the largest.
        for (uint32_t missing : {0u, 2u, kCount * 3 + 5}) {
            EXPECT_EQ(tree.Find(&missing, CompareKeyToRec, nullptr), nullptr);
            EXPECT_FALSE(RemoveKey(tree, missing));
        }

        std::vector<uint32_t> del = keys;
        std::shuffle(del.begin(), del.end(), rng);
        std::vector<uint32_t> left = keys;
        for (uint32_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(RemoveKey(tree, del[i])) << del[i];
            EXPECT_EQ(tree.Find(&del[i], CompareKeyToRec, nullptr), nullptr);
            left.erase(std::find(left.begin(), left.end(), del[i]));
            // Walking the whole tree after each removal would be slow, so it is done every seventh
            // time and for the last 19 removals, where the tree shrinks to nothing.
            if (i % 7 == 0 || i > kCount - 20) {
                ASSERT_EQ(Validate(tree), left);
            }
        }
        EXPECT_EQ(tree.Root(), nullptr);
    }
}

TEST(BTreeTest, EqualRecordsAreAllKeptAndRemovedOneAtATime) {
    CBTree tree(CompareRec, sizeof(Rec));
    // The multiples of 4 from 0 to 36 give ten records with key 100; with the one inserted next
    // there are 11, and 30 others.
    for (uint32_t k = 0; k < 40; ++k) InsertKey(tree, k % 4 == 0 ? 100 : k, k);
    InsertKey(tree, 100, 999);
    std::vector<uint32_t> keys = Validate(tree);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 100u), 11);
    // Equal records are stored after the ones already there.
    CBTreeIter it;
    std::vector<uint32_t> payloads;
    // The loop runs until the iterator returns null, which also detaches it; the removals below
    // would be fatal otherwise.
    for (auto* r = static_cast<Rec*>(it.Begin(&tree)); r; r = static_cast<Rec*>(it.Next())) {
        if (r->key == 100) payloads.push_back(r->payload);
    }
    ASSERT_EQ(payloads.size(), 11u);
    EXPECT_EQ(payloads.back(), 999u);
    for (int i = 11; i > 0; --i) {
        ASSERT_TRUE(RemoveKey(tree, 100));
        keys = Validate(tree);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 100u), i - 1);
    }
    EXPECT_FALSE(RemoveKey(tree, 100));
    EXPECT_EQ(keys.size(), 30u);
}

TEST(BTreeTest, SingleRecordAndClear) {
    CBTree tree(CompareRec, sizeof(Rec));
    // Removing from an empty tree reports false.
    EXPECT_FALSE(RemoveKey(tree, 5));
    InsertKey(tree, 5);
    ASSERT_TRUE(RemoveKey(tree, 5));
    EXPECT_EQ(tree.Root(), nullptr);

    for (uint32_t k = 0; k < 300; ++k) InsertKey(tree, k);
    tree.Clear();
    EXPECT_EQ(tree.Root(), nullptr);
    InsertKey(tree, 42, 7);  // usable after clearing
    uint32_t k = 42;
    auto* r = static_cast<Rec*>(tree.Find(&k, CompareKeyToRec, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->payload, 7u);
}

TEST(BTreeTest, IterationVisitsAllInOrderAndDetaches) {
    CBTree tree(CompareRec, sizeof(Rec));
    CBTreeIter it;
    EXPECT_EQ(it.Begin(&tree), nullptr);
    InsertKey(tree, 1);  // an empty tree's iterator attached nothing

    std::mt19937 rng(99);
    std::vector<uint32_t> expect{1};
    for (int i = 0; i < 500; ++i) {
        // Repeated random keys are possible; the tree and expect both keep each copy, so the two
        // lists still match.
        uint32_t k = rng() % 100000;
        InsertKey(tree, k);
        expect.push_back(k);
    }
    std::sort(expect.begin(), expect.end());
    std::vector<uint32_t> seen;
    for (auto* r = static_cast<Rec*>(it.Begin(&tree)); r; r = static_cast<Rec*>(it.Next()))
        seen.push_back(r->key);
    EXPECT_EQ(seen, expect);
    EXPECT_EQ(it.Next(), nullptr);  // a detached iterator stays at the end
    InsertKey(tree, 3);             // allowed once the iterator returned null

    // Ending explicitly, and beginning again, detach as well.
    ASSERT_NE(it.Begin(&tree), nullptr);
    // The second Begin must release the first attachment, because the single End below has to be
    // enough to allow the insert.
    ASSERT_NE(it.Begin(&tree), nullptr);
    it.End();
    InsertKey(tree, 4);
    EXPECT_TRUE(RemoveKey(tree, 4));
}

TEST(BTreeDeathTest, ChangingTheTreeUnderAnIteratorIsFatal) {
    using Change = void (*)(CBTree&);
    const Change changes[] = {
        [](CBTree& tree) { InsertKey(tree, 2); },
        [](CBTree& tree) { RemoveKey(tree, 1); },
        [](CBTree& tree) { tree.Clear(); },
    };
    for (Change change : changes) {
        // The statement runs in a child process that has to exit with code 1, so the tree is built
        // inside it. It holds one record because Begin on an empty tree attaches nothing and the
        // change would then be allowed.
        EXPECT_EXIT(
            {
                CBTree tree(CompareRec, sizeof(Rec));
                InsertKey(tree, 1);
                CBTreeIter it;
                it.Begin(&tree);
                change(tree);
            },
            testing::ExitedWithCode(1), "BTree");
    }
}
