// Intrusive lists, hash tables and key hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "FatalCases.h"

namespace {

struct Node {
    uint32_t id = 0;
    ListLink<Node> link;
};

std::vector<uint32_t> Ids(const List<Node>& list) {
    std::vector<uint32_t> out;
    for (Node* n : list) out.push_back(n->id);
    return out;
}

std::vector<uint32_t> IdsBackward(const List<Node>& list) {
    std::vector<uint32_t> out;
    for (Node* n = list.Tail(); n; n = list.Prev(n)) out.push_back(n->id);
    return out;
}

struct Nodes {
    explicit Nodes(uint32_t n) : items(n) {
        for (uint32_t i = 0; i < n; ++i) items[i].id = i + 1;
    }
    Node* operator[](uint32_t i) { return &items[i]; }
    std::vector<Node> items;
};

}  // namespace

// ---- Lists -------------------------------------------------------------------

TEST(ListTest, EmptyListAndUnlinkedLinks) {
    List<Node> list;
    EXPECT_EQ(list.LinkOffset(), LIST_OFFSET_UNSET);
    EXPECT_TRUE(list.Empty());
    list.SetLinkOffset(LIST_OFFSET(Node, link));
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    Node n;
    EXPECT_FALSE(n.link.IsLinked());
    EXPECT_TRUE(LowBitTest(n.link.next));
    n.link.Unlink();  // harmless
    EXPECT_FALSE(n.link.IsLinked());
}

TEST(ListTest, LinkNodeModesAndAnchors) {
    struct Step {
        uint32_t element;  // index + 1
        uint32_t mode;
        uint32_t anchor;  // 0 = terminator
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"tail inserts", {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}}, {1, 2, 3}},
        {"head inserts", {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, {3, 2, 1}},
        {"after an anchor", {{1, 2, 0}, {2, 2, 0}, {3, 1, 1}}, {1, 3, 2}},
        {"before an anchor", {{1, 2, 0}, {2, 2, 0}, {3, 2, 2}}, {1, 3, 2}},
        {"relink moves", {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {1, 2, 0}}, {2, 3, 1}},
        {"relink after neighbour", {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {2, 1, 3}}, {1, 3, 2}},
        {"relink before neighbour", {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {2, 2, 1}}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        Nodes nodes(3);
        List<Node> list(LIST_OFFSET(Node, link));
        for (const Step& s : c.steps)
            list.Link(nodes[s.element - 1], s.mode, s.anchor ? nodes[s.anchor - 1] : nullptr);
        EXPECT_EQ(Ids(list), c.expected) << c.what;
        std::vector<uint32_t> back(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(IdsBackward(list), back) << c.what;
        EXPECT_EQ(list.Count(), c.expected.size()) << c.what;
    }
}

TEST(ListTest, LinkingAnElementOfAnotherListMovesIt) {
    Nodes nodes(3);
    List<Node> a(LIST_OFFSET(Node, link)), b(LIST_OFFSET(Node, link));
    for (uint32_t i = 0; i < 3; ++i) a.InsertTail(nodes[i]);
    b.InsertTail(nodes[1]);
    EXPECT_EQ(Ids(a), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Ids(b), (std::vector<uint32_t>{2}));
}

TEST(ListTest, UnlinkingLeavesTheLinkUnlinkedForTheOffset) {
    struct Case {
        uint32_t remove;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {{1, {2, 3}}, {2, {1, 3}}, {3, {1, 2}}};
    for (const Case& c : cases) {
        Nodes nodes(3);
        List<Node> list(LIST_OFFSET(Node, link));
        for (uint32_t i = 0; i < 3; ++i) list.InsertTail(nodes[i]);
        Node* gone = nodes[c.remove - 1];
        list.Unlink(gone);
        EXPECT_EQ(Ids(list), c.expected);
        EXPECT_FALSE(gone->link.IsLinked());
        EXPECT_EQ(gone->link.next, reinterpret_cast<uintptr_t>(gone) | 1u);
        list.Unlink(gone);  // again: harmless
        EXPECT_EQ(Ids(list), c.expected);
    }
}

TEST(ListTest, DestroyedElementsAndListsUnlink) {
    List<Node> list(LIST_OFFSET(Node, link));
    Node keep;
    keep.id = 1;
    list.InsertTail(&keep);
    {
        Node temp;
        temp.id = 2;
        list.InsertTail(&temp);
        EXPECT_EQ(list.Count(), 2u);
    }
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1}));
    {
        List<Node> other(LIST_OFFSET(Node, link));
        other.InsertTail(&keep);
    }
    EXPECT_FALSE(keep.link.IsLinked());
    EXPECT_TRUE(list.Empty());
}

TEST(ListTest, UnlinkAllEmptiesTheList) {
    Nodes nodes(4);
    List<Node> list(LIST_OFFSET(Node, link));
    for (uint32_t i = 0; i < 4; ++i) list.InsertTail(nodes[i]);
    list.UnlinkAll();
    EXPECT_TRUE(list.Empty());
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(nodes[i]->link.IsLinked());
}

TEST(ListTest, LinkHelpersDeriveTheOffset) {
    Nodes nodes(2);
    List<Node> list(LIST_OFFSET(Node, link));
    list.InsertTail(nodes[0]);
    list.InsertTail(nodes[1]);
    ListLinkRaw* first = list.Link(nodes[0]);
    EXPECT_EQ(ListLinkGetOffset(first), LIST_OFFSET(Node, link));
    EXPECT_EQ(ListLinkGetNext(first), reinterpret_cast<uintptr_t>(nodes[1]));
    EXPECT_EQ(ListLinkAdvance(first), list.Link(nodes[1]));
    EXPECT_EQ(ListLinkNextLink(first, LIST_OFFSET(Node, link)), list.Link(nodes[1]));
    EXPECT_EQ(ListTag(8), 9u);
    EXPECT_EQ(ListUntag(9), 8u);
}

TEST(ListTest, SpliceTable) {
    // Source 1..5, destination 6,7. first/last/anchor: 0 = null.
    struct Case {
        const char* what;
        uint32_t first, last, mode, anchor;
        std::vector<uint32_t> source, destination;
    };
    const Case cases[] = {
        {"whole list to the tail", 0, 0, 2, 0, {}, {6, 7, 1, 2, 3, 4, 5}},
        {"whole list to the head", 0, 0, 1, 0, {}, {1, 2, 3, 4, 5, 6, 7}},
        {"strictly between 1 and 5", 1, 5, 2, 0, {1, 5}, {6, 7, 2, 3, 4}},
        {"after 2 to the end", 2, 0, 1, 6, {1, 2}, {6, 3, 4, 5, 7}},
        {"from the head up to 3", 0, 3, 2, 7, {3, 4, 5}, {6, 1, 2, 7}},
        {"nothing between neighbours", 2, 3, 2, 0, {1, 2, 3, 4, 5}, {6, 7}},
        {"nothing after the last", 5, 0, 2, 0, {1, 2, 3, 4, 5}, {6, 7}},
        {"one element", 3, 5, 1, 7, {1, 2, 3, 5}, {6, 7, 4}},
    };
    for (const Case& c : cases) {
        Nodes nodes(7);
        List<Node> src(LIST_OFFSET(Node, link)), dst(LIST_OFFSET(Node, link));
        for (uint32_t i = 0; i < 5; ++i) src.InsertTail(nodes[i]);
        dst.InsertTail(nodes[5]);
        dst.InsertTail(nodes[6]);
        auto at = [&](uint32_t id) { return id ? nodes[id - 1] : nullptr; };
        dst.Splice(src, at(c.first), at(c.last), c.mode, at(c.anchor));
        EXPECT_EQ(Ids(src), c.source) << c.what;
        EXPECT_EQ(Ids(dst), c.destination) << c.what;
        std::vector<uint32_t> back(c.destination.rbegin(), c.destination.rend());
        EXPECT_EQ(IdsBackward(dst), back) << c.what;
        std::vector<uint32_t> srcBack(c.source.rbegin(), c.source.rend());
        EXPECT_EQ(IdsBackward(src), srcBack) << c.what;
    }
}

TEST(ListTest, SplicingAllOfThreeLeavesTheSourceEmpty) {
    Nodes nodes(3);
    List<Node> src(LIST_OFFSET(Node, link)), dst(LIST_OFFSET(Node, link));
    for (uint32_t i = 0; i < 3; ++i) src.InsertTail(nodes[i]);
    dst.SpliceAllTail(src);
    EXPECT_TRUE(src.Empty());
    EXPECT_EQ(Ids(dst), (std::vector<uint32_t>{1, 2, 3}));
    // Elements unlinked from the new list stay consistent.
    dst.Unlink(nodes[2]);
    EXPECT_EQ(Ids(dst), (std::vector<uint32_t>{1, 2}));
}

TEST(ListTest, MovedHeadKeepsItsElements) {
    Nodes nodes(2);
    List<Node> a(LIST_OFFSET(Node, link));
    a.InsertTail(nodes[0]);
    a.InsertTail(nodes[1]);
    List<Node> b(std::move(a));
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(Ids(b), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(IdsBackward(b), (std::vector<uint32_t>{2, 1}));
}

TEST(ListDeathTest, MisuseIsFatal) {
    Nodes nodes(2);
    List<Node> unset;
    List<Node> list(LIST_OFFSET(Node, link));
    List<Node> other(LIST_OFFSET(Node, link) + 4);
    list.InsertTail(nodes[0]);
    const FatalCase cases[] = {
        {"element is its anchor", [&] { list.InsertAfter(nodes[0], nodes[0]); },
         "The element is its own anchor"},
        {"offset unset", [&] { unset.InsertTail(nodes[1]); }, "The list has no link offset"},
        {"bad mode", [&] { list.Link(nodes[1], 3, nullptr); }, "Bad link mode"},
        {"next of null", [&] { list.Next(nullptr); }, "No element"},
        {"offset of a non-empty list", [&] { list.SetLinkOffset(0); }, "The list is not empty"},
        {"tag an odd pointer", [&] { ListTag(5); }, "A tagged word must be even"},
        {"splice into an unset list", [&] { unset.Splice(list, nullptr, nullptr, 2, nullptr); },
         "The list has no link offset"},
        {"splice mixed offsets", [&] { other.Splice(list, nullptr, nullptr, 2, nullptr); },
         "The lists have different link offsets"},
        {"splice into itself", [&] { list.Splice(list, nullptr, nullptr, 2, nullptr); },
         "A list cannot splice from itself"},
        {"splice bad mode",
         [&] {
             other.SetLinkOffset(LIST_OFFSET(Node, link));
             other.Splice(list, nullptr, nullptr, 7, nullptr);
         },
         "Bad link mode"},
    };
    ExpectAllFatal(cases);
}

// ---- Key hashes ------------------------------------------------------------------

namespace {
// The hash definition, written out again for the byte hash.
uint32_t ReferenceByteHash(const uint8_t* p, size_t n) {
    uint32_t h = 0x325D1EAE;
    for (size_t i = 0; i < n; ++i) h = h + (g_hashTableT[h >> 24] ^ g_hashTableT[p[i]] ^ (h >> 6));
    return h;
}
}  // namespace

TEST(KeyHashTest, TablesKeepTheGivenWords) {
    EXPECT_EQ(g_hashTableT[0], 0x2EB3C21Du);
    EXPECT_EQ(g_hashTableT[1], 0xA6F1D482u);
    EXPECT_EQ(g_hashTableT[2], 0xBE24628Fu);
    EXPECT_EQ(g_hashTableT[3], 0x35699E30u);
    EXPECT_EQ(g_hashTableT[255], 0xFE23282Bu);
    EXPECT_EQ(g_hashTableU[0], 0x92B9A528u);
    EXPECT_EQ(g_hashTableU[15], 0x5056AF4Fu);
    std::vector<uint32_t> t(g_hashTableT, g_hashTableT + 256);
    std::sort(t.begin(), t.end());
    EXPECT_EQ(std::adjacent_find(t.begin(), t.end()), t.end()) << "T words are distinct";
}

TEST(KeyHashTest, ByteHashesStartFromTheSeed) {
    EXPECT_EQ(HashKeyBytes("", 0), 0x325D1EAEu);
    // First step by hand: h = seed + (T[0x32] ^ T['a'] ^ (seed >> 6)).
    uint32_t one =
        0x325D1EAEu + (g_hashTableT[0x32] ^ g_hashTableT[uint8_t('a')] ^ (0x325D1EAEu >> 6));
    EXPECT_EQ(HashKeyBytes("a", 1), one);
    const uint8_t word[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(HashKeyU32(0x12345678), ReferenceByteHash(word, 4));
    EXPECT_EQ(HashKeyU32(0x12345678), HashKeyBytes(word, 4));
    const uint8_t eight[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(HashKey(uint64_t{0x0000000200000001}), ReferenceByteHash(eight, 8));
    HashKeyValue key;
    EXPECT_EQ(HashKeyBytes(&key, word, 4), key.hash);
    EXPECT_NE(HashKeyU32(1), HashKeyU32(2));
}

TEST(KeyHashTest, KeyEqualComparesOnlyTheFirstWord) {
    // Records keyed by their first word; the rest differs or is unaligned.
    const uint32_t a[2] = {7, 100}, b[2] = {7, 200}, c[2] = {8, 100};
    EXPECT_EQ(HashKeyEqualU32(a, b), 1u);
    EXPECT_EQ(HashKeyEqualU32(a, c), 0u);
    const uint8_t bytes[5] = {0xFF, 7, 0, 0, 0};
    EXPECT_EQ(HashKeyEqualU32(bytes + 1, a), 1u);
}

TEST(KeyHashTest, StringHashSeedAndSteps) {
    EXPECT_EQ(StrHashW(u"anything", 0), 0x325D1EAEu);
    EXPECT_EQ(StrHashW(nullptr, 0), 0x325D1EAEu);  // n = 0 reads nothing
    EXPECT_EQ(StrHashW(u""), 0x325D1EAEu);
    // One character by hand: a = (a << 3) ^ c; b += U[a & 15]; h ^= b + a.
    uint32_t a = (0xE2C15C9Du << 3) ^ u'A';
    uint32_t b = 0x2170A28Au + g_hashTableU[a & 15];
    EXPECT_EQ(StrHashW(u"A"), 0x325D1EAEu ^ (b + a));
    // Stops at the terminator, at most n characters.
    EXPECT_EQ(StrHashW(u"AB", 1), StrHashW(u"A"));
    EXPECT_EQ(StrHashW(u"A\0B", 3), StrHashW(u"A"));
    EXPECT_EQ(StrHashW(u"ABC", STR_HASH_UNBOUNDED), StrHashW(u"ABC", 3));
}

TEST(KeyHashTest, CaseFoldingAndSignedBytes) {
    struct Case {
        const char16_t* lower;
        const char16_t* upper;
        bool equal;
    };
    const Case cases[] = {
        {u"hello world", u"HELLO WORLD", true},
        {u"az[]", u"AZ[]", true},
        {u"\u00e9", u"\u00c9", false},  // e with acute accent: not folded
        {u"x1", u"X1", true},
    };
    for (const Case& c : cases) {
        // Folded: IW of the lower-case text is W of the capitals; not folded:
        // IW leaves the text as W sees it.
        EXPECT_EQ(StrHashIW(c.lower), c.equal ? StrHashW(c.upper) : StrHashW(c.lower));
        EXPECT_EQ(StrHashIW(c.lower) == StrHashIW(c.upper), c.equal);
    }
    EXPECT_EQ(StrHashA("Abc"), StrHashW(u"Abc"));
    const char high[] = {static_cast<char>(0x80), 0};
    const char16_t wideHigh[] = {static_cast<char16_t>(0x80), 0};
    EXPECT_NE(StrHashA(high), StrHashW(wideHigh));  // 0xFFFFFF80 mixes in, not 0x80
}

// ---- Hash tables -----------------------------------------------------------------

namespace {

struct Entry {
    uint32_t key = 0;  // key at the start of the element (HashFind4)
    HashNode<Entry> node;
};

// Every key lands in bucket 0 of 8 and of 16, so the rehash can be watched.
uint32_t Bucket0Hash(uint32_t i) { return i << 5; }

}  // namespace

TEST(HashTest, InitRoundsTheBucketCountUp) {
    struct Case {
        uint32_t asked, got;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {100, 128}, {1024, 1024}};
    for (const Case& c : cases) {
        Hash<Entry> h;
        h.Init(LIST_OFFSET(Entry, node), c.asked);
        EXPECT_EQ(h.BucketCount(), c.got) << c.asked;
        EXPECT_EQ(h.Mask(), c.got - 1);
    }
}

TEST(HashTest, FifthInsertIntoABucketDoublesAndKeepsInsertionOrder) {
    std::vector<Entry> e(6);
    Hash<Entry> h(LIST_OFFSET(Entry, node));
    for (uint32_t i = 0; i < 4; ++i) {
        e[i].key = i;
        h.Insert(&e[i], Bucket0Hash(i));
    }
    EXPECT_EQ(h.BucketCount(), 8u);
    e[4].key = 4;
    h.Insert(&e[4], Bucket0Hash(4));
    EXPECT_EQ(h.BucketCount(), 16u);
    std::vector<uint32_t> bucket;
    for (Entry* x : h.Bucket(0)) bucket.push_back(x->key);
    EXPECT_EQ(bucket, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    std::vector<uint32_t> all;
    for (Entry* x : h) all.push_back(x->key);
    EXPECT_EQ(all, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(HashTest, GrowthDoublesUpTo1024AndThenChainsGrow) {
    // Keys spread over all buckets of the target count force each doubling.
    std::vector<Entry> e(6000);
    Hash<Entry> h(LIST_OFFSET(Entry, node));
    std::vector<uint32_t> counts;
    for (uint32_t i = 0; i < e.size(); ++i) {
        e[i].key = i;
        h.InsertKey(&e[i], i);
        if (counts.empty() || counts.back() != h.BucketCount()) counts.push_back(h.BucketCount());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{8, 16, 32, 64, 128, 256, 512, 1024}));
    EXPECT_EQ(h.Count(), 6000u);
    uint32_t expected = 0;
    for (Entry* x : h) ASSERT_EQ(x->key, expected++);  // insertion order survives growth
    for (uint32_t i = 0; i < e.size(); i += 97) EXPECT_EQ(h.Find(i), &e[i]);
    EXPECT_EQ(h.Find(6000), nullptr);
}

TEST(HashTest, TableOf1024NeverGrows) {
    std::vector<Entry> e(20);
    Hash<Entry> h(LIST_OFFSET(Entry, node), 1024);
    for (uint32_t i = 0; i < e.size(); ++i) {
        e[i].key = i;
        h.Insert(&e[i], 5);  // all in bucket 5
    }
    EXPECT_EQ(h.BucketCount(), 1024u);
    EXPECT_EQ(h.Bucket(5).Count(), 20u);
    EXPECT_EQ(h.Grow(5), 0);
}

TEST(HashTest, DuplicatesFindTheFirstAndRemoveNeverShrinks) {
    Entry a, b, c;
    a.key = b.key = 7;
    c.key = 8;
    Hash<Entry> h(LIST_OFFSET(Entry, node));
    h.InsertKey(&a, 7);
    h.InsertKey(&b, 7);
    h.InsertKey(&c, 8);
    EXPECT_EQ(h.Find(7), &a);
    EXPECT_EQ(h.FindNext(&a, 7), &b);
    EXPECT_EQ(h.FindNext(&b, 7), nullptr);
    h.Remove(&a);
    EXPECT_EQ(h.Find(7), &b);
    EXPECT_FALSE(a.node.IsLinked());
    EXPECT_EQ(h.Count(), 2u);
    {
        Entry temp;
        temp.key = 9;
        h.InsertKey(&temp, 9);
        EXPECT_EQ(h.Find(9), &temp);
    }
    EXPECT_EQ(h.Find(9), nullptr);  // a destroyed element left by itself
    h.SetBucketCount(64);
    h.SetBucketCount(8);
    EXPECT_EQ(h.Find(8), &c);
}

TEST(HashTest, DestroyOnlyUnlinksElements) {
    Entry a;
    a.key = 1;
    {
        Hash<Entry> h(LIST_OFFSET(Entry, node));
        h.InsertKey(&a, 1);
        h.FreeBuckets();
        EXPECT_EQ(h.BucketCount(), 0u);
        EXPECT_FALSE(a.node.bucket.IsLinked());
        EXPECT_TRUE(a.node.all.IsLinked());
    }
    EXPECT_FALSE(a.node.IsLinked());
}

namespace {
struct Named {
    uint64_t id;
    HashNode<Named> node;
};
struct Word {
    std::u16string text;
    HashNode<Word> node;
    bool HashKeyEquals(const char16_t* key) const { return text == key; }
};
struct WordTraits {
    static uint32_t Hash(const char16_t* key) { return StrHashW(key); }
    static bool Equal(const Word& w, const char16_t* key) { return w.HashKeyEquals(key); }
};
}  // namespace

TEST(HashTest, EightByteAndStringKeys) {
    Named n{0x1122334455667788ull, {}};
    Hash<Named, uint64_t> h8(LIST_OFFSET(Named, node));
    h8.InsertKey(&n, n.id);
    EXPECT_EQ(h8.Find(0x1122334455667788ull), &n);
    EXPECT_EQ(h8.Find(0x1122334455667789ull), nullptr);

    Word w1{u"alpha", {}}, w2{u"beta", {}};
    Hash<Word, const char16_t*, WordTraits> hw;
    hw.Init(LIST_OFFSET(Word, node));
    hw.InsertKey(&w1, w1.text.c_str());
    hw.InsertKey(&w2, w2.text.c_str());
    EXPECT_EQ(hw.Find(u"beta"), &w2);
    EXPECT_EQ(hw.Find(u"gamma"), nullptr);
}

TEST(HashDeathTest, MisuseIsFatal) {
    Entry a;
    Hash<Entry> used(LIST_OFFSET(Entry, node));
    used.InsertKey(&a, 1);
    Hash<Entry> h(LIST_OFFSET(Entry, node));
    const FatalCase cases[] = {
        {"init a table in use", [&] { used.Init(LIST_OFFSET(Entry, node)); },
         "The table is in use"},
        {"init twice", [&] { h.Init(LIST_OFFSET(Entry, node)); }, "The table is already set up"},
        {"not a power of two", [&] { h.SetBucketCount(12); },
         "The bucket count must be a power of two"},
        {"below two", [&] { h.SetBucketCount(1); }, "The bucket count must be at least two"},
    };
    ExpectAllFatal(cases);
}
