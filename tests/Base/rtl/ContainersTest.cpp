// Priority queues, FIFOs, pools, id managers and tag lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Base/rtl/Fifo.h"
#include "Base/rtl/IdMgr.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Pool.h"
#include "Base/rtl/PriQ.h"
#include "Base/rtl/TagList.h"
#include "FatalCases.h"

namespace {

// The queue keeps its bookkeeping in the embedded node, so an element must stay in place while
// queued and can be in only one queue at a time.
struct Timed {
    uint32_t due = 0;
    uint32_t seq = 0;
    float key = 0;
    PriQNode node;
};

using TimeQ = PriQ<Timed, PriQByTime<Timed, &Timed::due>>;
// The queue finds an element's node through this byte offset; inserting without one is fatal, as
// the death test shows.
constexpr uint32_t kNode = LIST_OFFSET(Timed, node);

// Checks the back links, not the key order: each node must name this queue and its current index,
// which Remove and Update depend on to find the element. A failed ASSERT leaves only this helper,
// so the calling test goes on.
template <class Q>
void CheckHeap(const Q& q) {
    for (uint32_t i = 0; i < q.Count(); ++i) {
        ASSERT_EQ(q.GetNode(q.At(i))->queue, &q);
        ASSERT_EQ(q.GetNode(q.At(i))->index, i);
    }
}

// Empties the queue; Pop returns null once nothing is left, which ends the loop.
std::vector<uint32_t> DrainDue(TimeQ& q) {
    std::vector<uint32_t> out;
    while (Timed* t = q.Pop()) {
        out.push_back(t->due);
        CheckHeap(q);
    }
    return out;
}

}  // namespace

// ---- PriQ --------------------------------------------------------------------------

TEST(PriQTest, OrdersBySignedTimeDifferenceAcrossTheWrap) {
    struct Case {
        const char* what;
        std::vector<uint32_t> dues;
        std::vector<uint32_t> expected;
    };
    // Times are compared by the sign of their 32-bit difference: 0xFFFFFFF0 - 0x00000010 is
    // 0xFFFFFFE0, or -32, so the larger number is the earlier time. This orders a set properly
    // only while its times lie less than half the 32-bit range apart, as they do in each row here.
    const Case cases[] = {
        {"plain", {30, 10, 20}, {10, 20, 30}},
        {"straddles the wrap", {0x00000010, 0xFFFFFFF0}, {0xFFFFFFF0, 0x00000010}},
        {"around the wrap",
         {5, 0xFFFFFFFE, 0x0FFFFFF0, 0xFFFFFF00, 100},
         {0xFFFFFF00, 0xFFFFFFFE, 5, 100, 0x0FFFFFF0}},
        {"duplicates", {7, 7, 3, 7}, {3, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        std::vector<Timed> items(c.dues.size());
        TimeQ q(kNode);
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].due = c.dues[i];
            q.Insert(&items[i]);
            CheckHeap(q);
        }
        EXPECT_EQ(DrainDue(q), c.expected) << c.what;
        // Leaving the queue must clear the node's owner, or a later Insert would take the element
        // for a queued one.
        for (const Timed& t : items) EXPECT_EQ(t.node.queue, nullptr);
    }
}

TEST(PriQTest, ManyElementsComeOutSortedAndRemoveAtKeepsTheHeap) {
    std::vector<Timed> items(300);
    TimeQ q(kNode);
    uint32_t x = 12345;
    for (Timed& t : items) {
        x = x * 1103515245u + 12345u;
        // The shift keeps the times below 2^24, where signed differences agree with the plain
        // order that is_sorted checks. The fixed seed makes each run the same.
        t.due = x >> 8;
        q.Insert(&t);
    }
    // Remove a third from the middle of the heap.
    for (int i = 0; i < 100; ++i) q.RemoveAt(q.Count() / 3);
    CheckHeap(q);
    std::vector<uint32_t> out = DrainDue(q);
    EXPECT_EQ(out.size(), 200u);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
}

TEST(PriQTest, EqualKeyLeavesTheTopAndLastPositionOnlyPops) {
    Timed a, b, c;
    a.due = b.due = 5;
    c.due = 9;
    TimeQ q(kNode);
    q.Insert(&a);
    q.Insert(&b);
    EXPECT_EQ(q.Top(), &a);  // equal to the top: stays below it
    q.Insert(&c);
    // c has the latest time and was inserted last, so it sits at index 2, the end of the heap, and
    // no other element has to move into its place.
    EXPECT_EQ(q.RemoveAt(2), &c);
    EXPECT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.Top(), &a);
    q.Remove(&a);
    EXPECT_EQ(q.Top(), &b);
    q.Clear();
    EXPECT_EQ(b.node.queue, nullptr);
    EXPECT_EQ(q.Top(), nullptr);
}

TEST(PriQTest, UpdateResortsAChangedKey) {
    std::vector<Timed> items(5);
    TimeQ q(kNode);
    for (uint32_t i = 0; i < 5; ++i) {
        items[i].due = 10 * (i + 1);
        q.Insert(&items[i]);
    }
    // Writing the key does not move the element; the heap order is broken until Update is called.
    items[4].due = 1;
    q.Update(&items[4]);
    EXPECT_EQ(q.Top(), &items[4]);
}

TEST(PriQTest, OtherComparisons) {
    std::vector<Timed> items(4);
    const uint32_t times[] = {5, 5, 0xFFFFFFFF, 5};
    const uint32_t seqs[] = {3, 1, 9, 2};
    const float keys[] = {1.5f, -2.f, 8.f, 0.f};
    for (int i = 0; i < 4; ++i) {
        items[i].due = times[i];
        items[i].seq = seqs[i];
        items[i].key = keys[i];
    }
    // 0xFFFFFFFF counts as six ticks before 5, so seq 9 comes out first although its number is the
    // highest; the three equal times then follow by seq 1, 2, 3.
    PriQ<Timed, PriQByTimeSeq<Timed, &Timed::due, &Timed::seq>> bySeq(kNode);
    for (Timed& t : items) bySeq.Insert(&t);
    std::vector<uint32_t> seqOrder;
    while (Timed* t = bySeq.Pop()) seqOrder.push_back(t->seq);
    EXPECT_EQ(seqOrder, (std::vector<uint32_t>{9, 1, 2, 3}));

    PriQ<Timed, PriQByKeyMax<Timed, &Timed::key>> byMax(kNode);
    for (Timed& t : items) byMax.Insert(&t);
    EXPECT_EQ(byMax.Top()->key, 8.f);
    // The elements have one node each, so byMax must let go of them before byMin can take them.
    byMax.Clear();
    PriQ<Timed, PriQByKeyMin<Timed, &Timed::key>> byMin(kNode);
    for (Timed& t : items) byMin.Insert(&t);
    EXPECT_EQ(byMin.Top()->key, -2.f);
}

TEST(PriQDeathTest, MisuseIsFatal) {
    Timed a;
    TimeQ q(kNode);
    q.Insert(&a);
    // Built without a node offset, so the second case fails on its first Insert.
    TimeQ unset;
    const FatalCase cases[] = {
        {"insert a queued element", [&] { q.Insert(&a); }, "PriQ\\(184\\)"},
        {"node offset unset",
         [&] {
             Timed b;
             unset.Insert(&b);
         },
         "PriQ\\(223\\)"},
        {"node offset twice", [&] { q.SetNodeOffset(0); }, "PriQ\\(304\\)"},
    };
    ExpectAllFatal(cases);
}

// ---- Fifo ----------------------------------------------------------------------------

TEST(FifoTest, GrowthRule) {
    struct Case {
        uint32_t needed, capacity, step;
        uint32_t expectedCapacity, expectedStep;
    };
    // Worked through: 101 is below 2 * 100, so the capacity grows by the step to 100 + 64 = 164.
    // 170 does not fit in 164 and is rounded up to a multiple of 64, which is 192. 300 reaches 2 *
    // 100 and is taken as it is, with the step left at 0.
    const Case cases[] = {
        {5, 10, 0, 10, 0},       // fits: unchanged
        {7, 0, 0, 7, 0},         // first block: exact
        {101, 100, 0, 164, 64},  // step becomes 64
        {11, 10, 0, 20, 0},      // small and no step: doubles
        {300, 100, 0, 300, 0},   // needed >= 2 * capacity
        {170, 100, 0, 192, 64},  // beyond capacity + step: multiple of the step
        {101, 100, 64, 164, 64},
        {65, 64, 64, 128, 64},  // needed >= t = max(64, 128)? no: 65 < 128, so + step
        {50, 40, 64, 104, 64},  // step set: no doubling even below 64
        {40, 30, 0, 60, 0},
    };
    for (const Case& c : cases) {
        // FifoGrowCapacity changes the step through its argument, so it gets a copy that can be
        // compared afterwards.
        uint32_t step = c.step;
        EXPECT_EQ(FifoGrowCapacity(c.needed, c.capacity, step), c.expectedCapacity)
            << c.needed << " " << c.capacity << " " << c.step;
        EXPECT_EQ(step, c.expectedStep);
    }
}

TEST(FifoTest, PushGrowsLikeThePartSays) {
    struct Case {
        uint32_t start;
        uint32_t grown;
        uint32_t step;
    };
    const Case cases[] = {{100, 164, 64}, {10, 20, 0}};
    for (const Case& c : cases) {
        Fifo<uint32_t> f;
        f.Resize(c.start, 0);
        EXPECT_EQ(f.Capacity(), c.start);
        // The bound is inclusive: one push more than the starting capacity forces exactly one
        // growth.
        for (uint32_t i = 0; i <= c.start; ++i) f.Push(i);
        EXPECT_EQ(f.Capacity(), c.grown);
        EXPECT_EQ(f.Step(), c.step);
        for (uint32_t i = 0; i <= c.start; ++i) ASSERT_EQ(f.Pop(), i);
    }
}

TEST(FifoTest, WrapAroundAndGrowthWhileWrappedKeepOrder) {
    Fifo<uint32_t> f;
    f.Resize(8, 0);
    uint32_t next = 0, expected = 0;
    // Walk the ring several times at a fill of 5.
    for (int i = 0; i < 5; ++i) f.Push(next++);
    for (int round = 0; round < 20; ++round) {
        f.Push(next++);
        ASSERT_EQ(f.Pop(), expected++);
    }
    EXPECT_EQ(f.Capacity(), 8u);
    // Walk on until the ring is wrapped, then grow past the capacity.
    auto wrapped = [&] {
        // The contents run past the end of the block when read offset plus count exceeds the
        // capacity: after the 20 rounds the read offset is 20 % 8 = 4, and 4 + 5 = 9 is more than
        // 8.
        return static_cast<uint32_t>(f.ReadPtr() - f.Base()) + f.Count() > f.Capacity();
    };
    while (!wrapped()) {
        f.Push(next++);
        ASSERT_EQ(f.Pop(), expected++);
    }
    // The 5 queued values become 25, so the ring has to grow while its contents are split between
    // the end and the start of the block; a plain copy of the block would mix up their order.
    for (int i = 0; i < 20; ++i) f.Push(next++);
    EXPECT_GT(f.Capacity(), 8u);
    for (uint32_t i = 0; i < f.Count(); ++i) ASSERT_EQ(f.At(i), expected + i);
    while (!f.Empty()) ASSERT_EQ(f.Pop(), expected++);
    EXPECT_EQ(expected, next);
}

TEST(FifoTest, PoppingTheLastOfAWrappedRingLeavesReadAfterIt) {
    Fifo<uint16_t> f;
    f.Resize(4, 0);
    for (uint16_t v : {1, 2, 3, 4}) f.Push(v);
    for (int i = 0; i < 3; ++i) f.Pop();
    f.Push(5);  // wraps into slot 0
    EXPECT_EQ(f.WritePtr(), f.Base() + 1);
    EXPECT_EQ(f.Pop(), 4);
    // Taking the value in the last slot moves the read pointer to the start at once; it does not
    // rest at the end of the block.
    EXPECT_EQ(f.ReadPtr(), f.Base());
    EXPECT_EQ(f.Pop(), 5);
    // An emptied ring keeps its position and is not rewound to the base, so read and write
    // pointers meet at slot 1.
    EXPECT_EQ(f.ReadPtr(), f.Base() + 1);
    EXPECT_EQ(f.Peek(), nullptr);
}

TEST(FifoDeathTest, PopOfAnEmptyQueueIsFatal) {
    Fifo<uint32_t> f;
    // Pop returns the value itself and has no way to report an empty queue, unlike Peek, which
    // gives null.
    EXPECT_EXIT(f.Pop(), testing::ExitedWithCode(1), "Fifo\\(249\\)");
}

// ---- Pool ----------------------------------------------------------------------------

TEST(PoolTest, BlockGrowthTable) {
    struct Case {
        uint32_t size;
        std::vector<uint32_t> blocks;
    };
    // The rows fit a first block of 256 / size elements, at least one, that then doubles up to
    // 32768 / size, with the limit never under 512. For 24 bytes that is 10 and 1365, for 4 bytes
    // 64 and 8192, and for 512 bytes 1 and 512.
    const Case cases[] = {
        {24, {10, 20, 40, 80, 160, 320, 640, 1280, 1365, 1365}},
        {4, {64, 128, 256, 512, 1024, 2048, 4096, 8192, 8192}},
        {512, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}},
        {100000, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        uint32_t n = 0;
        // Each result is fed back in as the previous count, with 0 standing for a pool that has no
        // block yet.
        for (size_t i = 0; i < c.blocks.size(); ++i)
            got.push_back(n = PoolNextBlockCount(n, c.size));
        EXPECT_EQ(got, c.blocks) << c.size;
    }
}

namespace {
struct Elem24 {
    uint32_t words[6];
};
}  // namespace

TEST(PoolTest, HandsOutTheBlocksLastElementFirstAndGrows) {
    Pool<Elem24> pool;
    Elem24* first = pool.Alloc();
    // The expectation uses the pool's own kSize, the element size it plans its blocks with, and
    // not sizeof(Elem24).
    EXPECT_EQ(pool.PerBlock(), PoolNextBlockCount(0, Pool<Elem24>::kSize));
    uint32_t perBlock = pool.PerBlock();
    std::vector<Elem24*> got{first};
    for (uint32_t i = 1; i < perBlock; ++i) got.push_back(pool.Alloc());
    for (uint32_t i = 1; i < perBlock; ++i) EXPECT_EQ(got[i], got[i - 1] - 1);  // last first
    EXPECT_EQ(pool.BlockCount(), 1u);
    Elem24* next = pool.Alloc();  // second block
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.PerBlock(), PoolNextBlockCount(perBlock, Pool<Elem24>::kSize));
    pool.Free(got[3]);
    EXPECT_EQ(pool.Alloc(), got[3]);  // the free list is a stack
    pool.Free(next);
    // Releases the blocks with elements still handed out, so the pointers in got must not be used
    // after this. The block size starts over from 0 as well.
    pool.FreeAll();
    EXPECT_EQ(pool.PerBlock(), 0u);
    EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(PoolTest, NewAndDeleteConstructAndDestroy) {
    struct Counted {
        explicit Counted(int* c) : count(c) { ++*count; }
        ~Counted() { --*count; }
        int* count;
    };
    int live = 0;
    Pool<Counted> pool;
    std::vector<Counted*> items;
    for (int i = 0; i < 100; ++i) items.push_back(pool.New(&live));
    EXPECT_EQ(live, 100);
    // The count drops only in the destructor, so reaching 0 shows that Delete runs it once for
    // each element.
    for (Counted* c : items) pool.Delete(c);
    EXPECT_EQ(live, 0);
}

// ---- IdMgr ---------------------------------------------------------------------------

TEST(IdMgrTest, HandsOutZeroFirstAndReusesTheLastReleased) {
    int objects[5];
    IdMgr<int> ids;
    struct Step {
        char op;  // 'a' add object k, 'r' release id k
        uint32_t k;
        uint32_t expectedId;  // for 'a'
    };
    // Released ids are reused newest first: after releasing 1 and then 2, the next adds get 2 and
    // 1, and only then is slot 4 opened. An object may be registered under two ids at once, as
    // objects[0] is under 0 and 1.
    const Step steps[] = {
        {'a', 0, 0}, {'a', 1, 1}, {'a', 2, 2}, {'a', 3, 3},
        {'r', 1, 0}, {'r', 2, 0}, {'a', 4, 2},  // released last
        {'a', 0, 1}, {'a', 1, 4},               // no released ids left: a new slot
    };
    for (const Step& s : steps) {
        if (s.op == 'a') {
            EXPECT_EQ(ids.Add(&objects[s.k]), s.expectedId);
            EXPECT_EQ(ids.Get(s.expectedId), &objects[s.k]);
        } else {
            ids.Release(s.k);
            // Find is the lookup for ids that may be gone; Get treats a released id such as 1 as
            // fatal in the death test below.
            EXPECT_EQ(ids.Find(s.k), nullptr);
        }
    }
    EXPECT_EQ(ids.SlotCount(), 5u);
}

TEST(IdMgrDeathTest, ChecksAreFatal) {
    int object = 0;
    IdMgr<int> ids;
    ids.Add(&object);  // 0
    ids.Add(&object);  // 1
    ids.Add(&object);  // 2
    ids.Release(1);
    ids.Release(0);
    EXPECT_EQ(ids.Get(0), nullptr);  // id 0 may be empty
    const FatalCase cases[] = {
        {"get out of range", [&] { ids.Get(3); }, "IdMgr\\(72\\)"},
        {"get a released id", [&] { ids.Get(1); }, "IdMgr\\(73\\)"},
        {"release out of range", [&] { ids.Release(9); }, "IdMgr\\(88\\)"},
        {"release twice", [&] { ids.Release(1); }, "IdMgr\\(89\\)"},
        {"add null", [&] { ids.Add(nullptr); }, "IdMgr\\(109\\)"},
    };
    ExpectAllFatal(cases);
}

// ---- TagList ----------------------------------------------------------------------

TEST(TagListTest, BlockSizesFromAClearedList) {
    std::vector<uint32_t> got;
    // A cleared list reports a block size of 1, so the series starts there. It doubles from 21
    // until 2688 * 2 would pass 2730, then stays at that limit.
    uint32_t n = 1;
    for (int i = 0; i < 10; ++i) got.push_back(n = TagListNextBlockNodes(n));
    EXPECT_EQ(got, (std::vector<uint32_t>{21, 42, 84, 168, 336, 672, 1344, 2688, 2730, 2730}));
}

TEST(TagListTest, AppendInsertRemoveAndClear) {
    int v[6];
    TagList<int> list;
    // Walks the list in both directions and compares the results, so a broken prev link shows even
    // when the next links are right. Subtracting v turns each stored pointer into its index.
    auto order = [&] {
        std::vector<int> out;
        for (auto* n = list.Head(); n; n = list.Next(n))
            out.push_back(static_cast<int>(n->value - v));
        std::vector<int> back;
        for (auto* n = list.Tail(); n; n = list.Prev(n))
            back.push_back(static_cast<int>(n->value - v));
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(out, back);
        return out;
    };
    auto* n0 = list.Append(&v[0]);
    auto* n1 = list.Append(&v[1]);
    // A null position means the front of the list, ahead of v[0].
    list.InsertAfter(nullptr, &v[2]);
    list.InsertAfter(n0, &v[3]);
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(list.BlockNodes(), 21u);
    list.Remove(n1);
    list.Remove(list.Head());
    EXPECT_EQ(order(), (std::vector<int>{0, 3}));
    EXPECT_EQ(list.Find(&v[3])->value, &v[3]);
    // The two remaining entries and 40 more make 42, too many for the first block of 21 nodes, so
    // a second block of 42 is added.
    for (int i = 0; i < 40; ++i) list.Append(&v[4]);
    EXPECT_EQ(list.Count(), 42u);
    EXPECT_EQ(list.BlockNodes(), 42u);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.BlockNodes(), 1u);
    // After Clear the block sizes begin again at 21 and do not go on from 42.
    list.Append(&v[5]);
    EXPECT_EQ(list.BlockNodes(), 21u);
}

TEST(TagListDeathTest, RemovingNullIsFatal) {
    TagList<int> list;
    EXPECT_EXIT(list.Remove(nullptr), testing::ExitedWithCode(1), "TagList\\(267\\)");
}
