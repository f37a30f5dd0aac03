// Growable arrays and bit sets.
#include "Base/rtl/Array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/List.h"
#include "FatalCases.h"

// ---- Growth rule ---------------------------------------------------------------

struct GrowCase {
    // Input and expected result of one growth step; rule names the branch that the row exercises
    // and is printed on failure.
    uint32_t needed, capacity, step;
    uint32_t expectedCapacity, expectedStep;
    const char* rule;
};

TEST(ArrayGrowTest, WorkedExamplesOfThePart) {
    // The row for 1101 traces the longest path: 1101 has reached 16 * 64 = 1024, so the step
    // becomes 128 first and the capacity is then 1100 + 128 = 1228. For 170, one step gives only
    // 164, so the result is rounded up to 192, a multiple of 64.
    const GrowCase cases[] = {
        {5, 0, 64, 5, 64, "1: the first block is exactly as large as asked"},
        {11, 10, 64, 20, 64, "3: doubles below the step"},
        {70, 40, 64, 104, 64, "4: 70 < 2*40 and >= step: capacity + step"},
        {101, 100, 64, 164, 64, "4: capacity + step"},
        {150, 100, 64, 164, 64, "4: capacity + step"},
        {170, 100, 64, 192, 64, "5: next multiple of the step"},
        {200, 100, 64, 200, 64, "2: large request served exactly"},
        {1101, 1100, 64, 1228, 128, "4: request reaches 16 steps, step doubles first"},
        {1025, 1024, 64, 1152, 128, "4: element 1025 doubles the step"},
        {2049, 2048, 128, 2304, 256, "4: element 2049 doubles it again"},
        {40, 30, 64, 60, 64, "3: needed <= 2*capacity"},
        {63, 20, 64, 63, 64, "3: needed beyond 2*capacity but below step: exact"},
        {64, 20, 64, 64, 64, "2: needed >= step and >= 2*capacity"},
        {3, 1, 1, 3, 1, "2: step 1"},
    };
    for (const GrowCase& c : cases) {
        // ArrayGrowCapacity may double the step it is given, so each row works on a copy and
        // checks both results.
        uint32_t step = c.step;
        EXPECT_EQ(ArrayGrowCapacity(c.needed, c.capacity, step), c.expectedCapacity) << c.rule;
        EXPECT_EQ(step, c.expectedStep) << c.rule;
    }
}

TEST(ArrayGrowTest, AppendingFourByteElementsFollowsThePartsSequence) {
    // 1, 2, 4, ..., 128, then +64 up to 1024, +128 up to 2048, then +256.
    std::vector<uint32_t> expected = {1, 2, 4, 8, 16, 32, 64, 128};
    // From 128 on, a request for one more element is below twice the capacity but not below the
    // step, so each growth adds one step: 128 + 64 = 192.
    for (uint32_t c = 192; c <= 1024; c += 64) expected.push_back(c);
    // Element 1025 is past 16 * 64, so the step is 128 from here: 1024 + 128 = 1152. The same
    // happens at 2049 with 256.
    for (uint32_t c = 1152; c <= 2048; c += 128) expected.push_back(c);
    for (uint32_t c = 2304; c <= 4096; c += 256) expected.push_back(c);
    expected.push_back(4096 + 512);  // element 4097 reaches 16 * 256

    Array<uint32_t> a;
    EXPECT_EQ(a.Step(), 64u);
    std::vector<uint32_t> seen;
    for (uint32_t i = 0; i < 4097; ++i) {
        a.Append(i);
        // Records a capacity only when it changes, so seen lists the block sizes in order and not
        // one entry per append.
        if (seen.empty() || seen.back() != a.Capacity()) seen.push_back(a.Capacity());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(a.Step(), 512u);
    // The values must have survived every move of the block.
    for (uint32_t i = 0; i < 4097; ++i) ASSERT_EQ(a[i], i);
}

// An element of exactly N bytes: a plain byte array has alignment 1, so no padding disturbs the
// step computed from the size.
template <size_t N>
struct Blob {
    uint8_t bytes[N];
};

TEST(ArrayGrowTest, DefaultStepIs256BytesOfElements) {
    EXPECT_EQ(Array<uint8_t>().Step(), 256u);
    EXPECT_EQ(Array<uint16_t>().Step(), 128u);
    EXPECT_EQ(Array<uint32_t>().Step(), 64u);
    EXPECT_EQ(Array<uint64_t>().Step(), 32u);
    // The step is 256 / size rounded down, here 256 / 12 = 21, but at least 1: 1000-byte elements
    // would otherwise give 0.
    EXPECT_EQ(Array<Blob<12>>().Step(), 21u);
    EXPECT_EQ(Array<Blob<20>>().Step(), 12u);
    EXPECT_EQ(Array<Blob<24>>().Step(), 10u);
    EXPECT_EQ(Array<Blob<28>>().Step(), 9u);
    EXPECT_EQ(Array<Blob<36>>().Step(), 7u);
    EXPECT_EQ(Array<Blob<86>>().Step(), 2u);
    EXPECT_EQ(Array<Blob<128>>().Step(), 2u);
    EXPECT_EQ(Array<Blob<129>>().Step(), 1u);
    EXPECT_EQ(Array<Blob<1000>>().Step(), 1u);
    EXPECT_EQ(Array<uint32_t>(ArrayStep{4096}).Step(), 4096u);
}

TEST(ArrayGrowTest, ReallocOfZeroBytesIsNullAndInPlaceKeepsTheBlock) {
    void* p = ALLOC(64);
    // A size of zero returns null but leaves p allocated; the next call and the FREE still use it.
    EXPECT_EQ(ArrayRealloc(p, 0), nullptr);
    EXPECT_EQ(ArrayRealloc(p, 32), p);  // fits already: stays
    FREE(p);
}

// ---- Operations ----------------------------------------------------------------

TEST(ArrayTest, ConstructorsGiveExactBlocks) {
    Array<uint32_t> a(5u);
    EXPECT_EQ(a.Count(), 5u);
    EXPECT_EQ(a.Capacity(), 5u);
    const uint16_t src[3] = {7, 8, 9};
    Array<uint16_t> b(src, 3);
    EXPECT_EQ(b.Capacity(), 3u);
    EXPECT_EQ(b[2], 9);

    // ArrayStep is a type of its own, so this 7 is a step, while the plain 5u above is an element
    // count.
    Array<uint32_t> c(ArrayStep{7});
    for (uint32_t i = 0; i < 10; ++i) c.Append(i);
    // Under the growth rules c went through capacities 1, 2, 4, 8 and 15. The copy takes the step
    // along but allocates exactly the 10 elements in use.
    Array<uint32_t> d(c);
    EXPECT_EQ(d.Count(), 10u);
    EXPECT_EQ(d.Capacity(), 10u);
    EXPECT_EQ(d.Step(), 7u);
    EXPECT_EQ(d[9], 9u);
}

TEST(ArrayTest, SetCapacityZeroFreesTheBlock) {
    Array<uint32_t> a;
    a.Append(1);
    // The arguments are the new capacity and the new count.
    a.SetCapacity(0, 0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(a.Count(), 0u);
}

TEST(ArrayTest, SetCapacityKeepsOnlyValidElementsAndEndsWithNewCount) {
    Array<uint32_t> a;
    for (uint32_t i = 0; i < 10; ++i) a.Append(i);
    a.SetCapacity(4, 2);
    EXPECT_EQ(a.Capacity(), 4u);
    EXPECT_EQ(a.Count(), 2u);
    a.SetCapacity(100, 50);
    // The count becomes 50 although just two elements were carried over; the values of the others
    // are not checked, so a caller has to fill them.
    EXPECT_EQ(a.Count(), 50u);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 1u);
}

TEST(ArrayTest, GrowCountZeroFillsWhenAsked) {
    Array<uint32_t> a;
    a.Append(5);
    a.GrowCount(4, true);
    EXPECT_EQ(a.Count(), 4u);
    EXPECT_EQ(a[0], 5u);
    EXPECT_EQ(a[1] | a[2] | a[3], 0u);
    a.GrowCount(2, true);  // no-op
    EXPECT_EQ(a.Count(), 4u);
}

TEST(ArrayTest, RemoveOrderedUnorderedPopAndInsert) {
    struct Case {
        const char* op;
        uint32_t index;
        std::vector<uint32_t> expected;
    };
    // Unordered removal puts the last element into the gap instead of shifting the tail: without
    // 20, {10, 20, 30, 40, 50} becomes {10, 50, 30, 40}. Inserting at index 5, the count, is
    // allowed and appends.
    const Case cases[] = {
        {"ordered", 1, {10, 30, 40, 50}},        {"unordered", 1, {10, 50, 30, 40}},
        {"unordered", 4, {10, 20, 30, 40}},  // the last only lowers the count
        {"ordered", 4, {10, 20, 30, 40}},        {"insert", 0, {99, 10, 20, 30, 40, 50}},
        {"insert", 5, {10, 20, 30, 40, 50, 99}}, {"insert", 2, {10, 20, 99, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        Array<uint32_t> a;
        for (uint32_t v : {10u, 20u, 30u, 40u, 50u}) a.Append(v);
        // As a std::string, op is compared by its text; two const char pointers would be compared
        // by address.
        std::string op = c.op;
        if (op == "ordered") a.RemoveOrdered(c.index);
        if (op == "unordered") a.RemoveUnordered(c.index);
        if (op == "insert") a.Insert(c.index, 99);
        EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.end()), c.expected) << op << " " << c.index;
    }
    Array<uint32_t> a;
    a.Append(1);
    a.Append(2);
    EXPECT_EQ(a.Pop(), 2u);
    EXPECT_EQ(a.Count(), 1u);
}

TEST(ArrayTest, MoveZeroAndCopyItems) {
    Array<uint8_t> a;
    for (uint8_t v = 1; v <= 8; ++v) a.Append(v);
    // The arguments are destination, source and count, and the ranges overlap: elements 0 to 3 go
    // to 2 to 5. A plain forward copy would read elements it had already overwritten and give 1,
    // 2, 1, 2, 1, 2 at the front.
    a.MoveItems(2, 0, 4);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()),
              (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 7, 8}));
    a.ZeroItems(6, 2);
    EXPECT_EQ(a[6] | a[7], 0);
    uint8_t out[3];
    Array<uint8_t>::CopyItems(out, a.Data(), 3);
    EXPECT_EQ(out[2], 1);
}

TEST(ArrayTest, AssignCopiesStepAndNeverLowersTheCapacity) {
    Array<uint32_t> big;
    // Gives big a block larger than the source needs, to show that the assignment reuses it.
    big.SetCapacity(100, 0);
    Array<uint32_t> small(ArrayStep{3});
    small.Append(1);
    small.Append(2);
    big = small;
    EXPECT_EQ(big.Capacity(), 100u);
    EXPECT_EQ(big.Count(), 2u);
    EXPECT_EQ(big.Step(), 3u);
    Array<uint32_t>& same = big;
    // Source and target are the same array here, so freeing or clearing the target before copying
    // would lose the elements.
    big = same;  // self: no-op
    EXPECT_EQ(big[1], 2u);
}

TEST(ArrayTest, AttachTakesCapacityFromTheBlockSize) {
    auto* block = static_cast<uint32_t*>(ALLOC(40));
    Array<uint32_t> a;
    a.Attach(block, 3);
    // The expected capacity comes from MemSize and not from the 40 bytes asked for, so it also
    // holds when the allocator hands out a larger block.
    EXPECT_EQ(a.Capacity(), MemSize(block) / 4);
    EXPECT_EQ(a.Count(), 3u);
    // Detach hands the block back to the caller, who must free it.
    uint32_t* taken = a.Detach();
    EXPECT_EQ(taken, block);
    FREE(taken);
}

TEST(ArrayTest, SetBufferResizesTheRawBlock) {
    Array<uint8_t> a;
    a.SetBuffer(10);
    EXPECT_EQ(a.Capacity(), 10u);
    a.SetBuffer(0);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(ArrayTest, DeleteWithFlagOneFreesTheObjectToo) {
    // Flag 1 frees the object's own memory as well, so the object has to live in a block from
    // ALLOC, hence the placement new.
    auto* a = ::new (ALLOC(sizeof(Array<uint32_t>))) Array<uint32_t>();
    a->Append(3);
    ArrayDelete(a, 1);  // ASan reports a leak or a double free otherwise
    Array<uint32_t> b;
    b.Append(4);
    // b is on the stack, so flag 0 releases its contents only. Its destructor still runs at the
    // end of the test and must find a valid, empty array.
    ArrayDelete(&b, 0);
    EXPECT_EQ(b.Count(), 0u);
}

TEST(ArrayTest, FreeKeepsTheStep) {
    Array<uint32_t> a(ArrayStep{5});
    a.Append(1);
    a.Free();
    EXPECT_EQ(a.Step(), 5u);
    EXPECT_EQ(a.Capacity(), 0u);
}

TEST(ArrayTest, AppendOfAnElementOfItsOwnBlockSurvivesTheMove) {
    Array<uint64_t> a;
    a.Append(77);
    // a[0] refers into the block that Append may be about to replace. The value has to be taken
    // before the old block goes away; this matters at the first pass already, when the capacity
    // grows from 1 to 2.
    for (int i = 0; i < 100; ++i) a.Append(a[0]);
    for (uint64_t v : a) EXPECT_EQ(v, 77u);
}

// ---- Element kinds moved by construction --------------------------------------

TEST(ArrayTest, NestedArraysAreCarriedOverOnGrowth) {
    Array<Array<uint32_t>> outer;
    for (uint32_t i = 0; i < 40; ++i) {
        // The reference from AppendNew is used at once, since the next growth may move the inner
        // array it refers to.
        outer.AppendNew().Append(i);
        EXPECT_EQ(outer.Last().Step(), 64u);
    }
    for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ(outer[i][0], i);
    outer.GrowCount(45);
    // Elements added by GrowCount are constructed, so the new inner arrays are valid and empty
    // even without the zero-fill argument.
    EXPECT_EQ(outer[44].Count(), 0u);
    outer.SetCount(1);  // dropped elements free their blocks (ASan checks)
}

namespace {
// An element that carries its own list link; the list reaches it through the offset of link in
// Item.
struct Item {
    uint32_t id;
    ListLink<Item> link;
};
}  // namespace

TEST(ArrayTest, ListHeadsKeepTheirElementsWhenTheBlockMoves) {
    // Declared before heads, so the items are destroyed after the lists that link them.
    Item items[3] = {{1, {}}, {2, {}}, {3, {}}};
    Array<List<Item>> heads;
    // A head needs the link offset before its first insert. The heads appended below stay empty
    // and get none.
    heads.AppendNew().SetLinkOffset(LIST_OFFSET(Item, link));
    for (Item& it : items) heads[0].InsertTail(&it);
    for (int i = 0; i < 50; ++i) heads.AppendNew();  // moves the block several times
    uint32_t expected = 1;
    for (Item* it : heads[0]) EXPECT_EQ(it->id, expected++);
    // Catches a walk that ends early: expected reaches 4 only after all three items.
    EXPECT_EQ(expected, 4u);
    EXPECT_TRUE(heads[1].Empty());
    heads.Free();  // dropped heads unlink their elements
    EXPECT_FALSE(items[0].link.IsLinked());
}

// ---- Fatal checks ----------------------------------------------------------------

TEST(ArrayDeathTest, MisuseIsFatalWithItsMessage) {
    // a holds one element, so index 1 is the first invalid one and a range of two from 0 is one
    // too long.
    Array<uint32_t> a;
    a.Append(1);
    // The const reference selects the const overload of At, which has its own check.
    const Array<uint32_t>& ca = a;
    Array<uint32_t> empty;
    const FatalCase cases[] = {
        {"At", [&] { a.At(1); }, "Array index out of range"},
        {"operator[]", [&] { a[5]; }, "Array index out of range"},
        {"const At", [&] { ca.At(1); }, "Array index out of range"},
        {"Last", [&] { empty.Last(); }, "Array is empty"},
        {"ZeroItems", [&] { a.ZeroItems(0, 2); }, "Array range out of bounds"},
        {"RemoveOrdered", [&] { a.RemoveOrdered(1); }, "Array index out of range"},
        {"RemoveUnordered", [&] { a.RemoveUnordered(1); }, "Array index out of range"},
        {"MoveItems dst", [&] { a.MoveItems(1, 0, 1); }, "Array range out of bounds"},
        {"MoveItems src", [&] { a.MoveItems(0, 1, 1); }, "Array range out of bounds"},
        {"CopyItems overlap", [&] { Array<uint32_t>::CopyItems(a.Data(), a.Data(), 1); },
         "The copied ranges overlap"},
        {"Pop", [&] { empty.Pop(); }, "Array is empty"},
        {"SetCount", [&] { a.SetCount(2); }, "SetCount only lowers the count"},
        {"Attach", [&] { empty.Attach(static_cast<uint32_t*>(ALLOC(4)), 2); },
         "The attached block is too small"},
        {"BitArray bytes",
         [&] {
             BitArray b;
             // 16 needs five bits, one more than the count of 4.
             b.SetBits(0, 4, 16);
         },
         "The value does not fit the bit count"},
    };
    ExpectAllFatal(cases);
}

// ---- BitArray --------------------------------------------------------------------

namespace {
// Collects the set bits in ascending order; First and Next return a negative number when there are
// none left.
std::vector<int32_t> SetBitsOf(const BitArray& b) {
    std::vector<int32_t> out;
    for (int32_t i = b.First(); i >= 0; i = b.Next(i)) out.push_back(i);
    return out;
}
}  // namespace

TEST(BitArrayTest, FromBytesIsLittleEndianAndTrims) {
    BitArray b;
    const uint8_t bytes[6] = {0x01, 0x80, 0x00, 0x00, 0x00, 0x00};
    b.FromBytes(bytes, 6);
    // Six bytes span two words, but the second is zero and is trimmed. Byte 1 supplies bits 8 to
    // 15, so 0x80 there is bit 15.
    EXPECT_EQ(b.WordCount(), 1u);
    EXPECT_EQ(b.Words()[0], 0x8001u);
    EXPECT_EQ(SetBitsOf(b), (std::vector<int32_t>{0, 15}));
}

TEST(BitArrayTest, SetBitsAcrossWordsAndTrimming) {
    struct Case {
        uint32_t index, count, value;
        std::vector<uint32_t> words;
    };
    // For index 36 the value starts at bit 4 of word 1: its low 28 bits give 0x23456780 there and
    // its top digit 1 moves into word 2. Writing zeros at 64 leaves no words at all, as trailing
    // zero words are trimmed.
    const Case cases[] = {
        {0, 1, 1, {1}},
        {31, 1, 1, {0x80000000u}},
        {32, 1, 1, {0, 1}},
        {30, 4, 0xF, {0xC0000000u, 0x3}},
        {0, 32, 0xDEADBEEF, {0xDEADBEEF}},
        {36, 32, 0x12345678, {0, 0x23456780u, 0x1}},
        {64, 3, 0, {}},
    };
    for (const Case& c : cases) {
        BitArray b;
        b.SetBits(c.index, c.count, c.value);
        std::vector<uint32_t> got(b.Words().begin(), b.Words().end());
        EXPECT_EQ(got, c.words) << c.index << "," << c.count;
    }
}

TEST(BitArrayTest, ClearingTheWholeOneWordSetTrimsToZero) {
    BitArray b;
    b.SetBits(0, 32, 0xFFFFFFFF);
    b.SetBits(0, 32, 0);
    EXPECT_EQ(b.WordCount(), 0u);
}

TEST(BitArrayTest, FindSetAndFindClear) {
    BitArray b;
    b.Set(3);
    b.Set(31);
    b.Set(32);
    b.Set(95);
    EXPECT_EQ(SetBitsOf(b), (std::vector<int32_t>{3, 31, 32, 95}));
    EXPECT_EQ(b.FindSet(3, ~0u), -1);  // past the count
    // The arguments are a word index and a mask for that word. Bit 32 is bit 0 of word 1, which
    // ~1u hides, so the search goes on to 95.
    EXPECT_EQ(b.FindSet(1, ~1u), 95);
    EXPECT_EQ(b.FindClear(0, ~0u), 0);
    // The mask hides bits 0 to 3, so the answer is 4 although bit 0 is clear.
    EXPECT_EQ(b.FindClear(0, ~0xFu), 4);
    BitArray full;
    full.SetBits(0, 32, 0xFFFFFFFF);
    EXPECT_EQ(full.FindClear(0, ~0u), -1);  // bits beyond the last word never count
    EXPECT_TRUE(b.Test(95));
    // 96 is the first bit behind the three stored words; testing there gives false and is no
    // error.
    EXPECT_FALSE(b.Test(96));
    EXPECT_FALSE(b.Test(1000));
}

TEST(BitArrayTest, OrGrowsAndMerges) {
    BitArray a, b;
    a.Set(1);
    b.Set(70);
    // Bit 70 is in word 2 while a has one word, so a must grow before the words are merged.
    BitArrayOr(&a, b);
    EXPECT_EQ(SetBitsOf(a), (std::vector<int32_t>{1, 70}));
}
