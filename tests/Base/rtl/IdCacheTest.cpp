/*
 * Checks a hash set of ids by its slots, counts and lookups. An empty slot holds 0, so 0 cannot be
 * an id. After direct Insert calls the tests set the count with SetCount, while Build and AddList
 * keep it themselves.
 */
#include "Base/rtl/IdCache.h"

#include <gtest/gtest.h>

TEST(IdCache, ReserveRoundsTwiceTheCountUpToAPowerOfTwo) {
    struct Case {
        uint32_t n;
        uint32_t slots;
    };
    // For 3 ids, twice the count is 6, which rounds up to 8; for 512 it is 1024, already a power
    // of two.
    const Case cases[] = {{0, 1}, {1, 2}, {3, 8}, {4, 8}, {5, 16}, {512, 1024}};
    for (const Case& c : cases) {
        IdCache cache;
        cache.Reserve(c.n);
        EXPECT_EQ(cache.SlotCount(), c.slots) << c.n;
    }
    // A cache that holds ids is not changed.
    IdCache cache;
    const uint32_t ids[] = {7};
    cache.Build(1, ids);
    cache.Reserve(100);
    EXPECT_EQ(cache.SlotCount(), 2u);
    EXPECT_EQ(cache.Contains(7), 1u);
}

TEST(IdCache, AddListRebuildsWhenTwoThirdsWouldBePassed) {
    IdCache cache;
    const uint32_t first[] = {4, 5, 6};
    cache.Build(3, first);
    EXPECT_EQ(cache.SlotCount(), 8u);
    EXPECT_EQ(cache.Count(), 3u);

    const uint32_t second[] = {1, 2, 3};
    // 3 + 3 = 6 ids pass two thirds of 8 slots, about 5.3, so the table is rebuilt for 6 ids: 12
    // rounds up to 16.
    cache.AddList(3, second);
    EXPECT_EQ(cache.SlotCount(), 16u);
    EXPECT_EQ(cache.Count(), 6u);
    for (uint32_t id = 1; id <= 6; ++id) EXPECT_EQ(cache.Contains(id), 1u) << id;
    EXPECT_EQ(cache.Contains(7), 0u);

    // Below the limit ids go in directly; duplicates and zero are counted once / not at all.
    const uint32_t third[] = {6, 7, 7, 0};
    // Even with all four entries counted, 6 + 4 = 10 stays below two thirds of 16, about 10.7.
    // Only 7 is new.
    cache.AddList(4, third);
    EXPECT_EQ(cache.SlotCount(), 16u);
    EXPECT_EQ(cache.Count(), 7u);
    EXPECT_EQ(cache.Contains(0), 0u);

    // A rebuild with duplicates in the list counts each id once.
    const uint32_t many[] = {1, 1, 2, 20, 21, 22, 23, 24};
    // 7 + 8 = 15 passes the limit. Only 20 to 24 are new, giving 12 ids, and both 12 and 15
    // doubled round up to 32.
    cache.AddList(8, many);
    EXPECT_EQ(cache.Count(), 12u);
    EXPECT_EQ(cache.SlotCount(), 32u);
}

TEST(IdCache, LinearProbingWrapsAndFindsCollidingIds) {
    IdCache cache;
    cache.Reserve(4);  // 8 slots
    EXPECT_EQ(cache.Insert(8), 1u);
    EXPECT_EQ(cache.Insert(16), 1u);
    EXPECT_EQ(cache.Insert(16), 0u);
    cache.SetCount(2);
    EXPECT_EQ(cache.Slot(0), 8u);
    EXPECT_EQ(cache.Slot(1), 16u);
    // 7 and 15 start at the last slot; 15 wraps to slot 2.
    EXPECT_EQ(cache.Insert(7), 1u);
    EXPECT_EQ(cache.Insert(15), 1u);
    cache.SetCount(4);
    EXPECT_EQ(cache.Slot(7), 7u);
    EXPECT_EQ(cache.Slot(2), 15u);
    EXPECT_EQ(cache.Contains(15), 1u);
    // 23 also starts at slot 7; the search passes slots 7, 0, 1 and 2 and ends at the empty slot
    // 3.
    EXPECT_EQ(cache.Contains(23), 0u);

    // Clear empties the slots but keeps their number.
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.SlotCount(), 8u);
    EXPECT_EQ(cache.Contains(8), 0u);
    EXPECT_EQ(cache.Slot(0), 0u);
}

TEST(IdCache, FullTableContainsTerminates) {
    IdCache cache;
    cache.Reserve(1);  // 2 slots
    cache.Insert(1);
    cache.Insert(2);
    cache.SetCount(2);
    // No slot is empty, so the search must end by itself after trying them all.
    EXPECT_EQ(cache.Contains(3), 0u);
    EXPECT_EQ(cache.Contains(2), 1u);
}

TEST(IdCache, EmptyCacheContainsNothing) {
    IdCache cache;
    // There is no table before Reserve or Build, and a lookup must cope with that.
    EXPECT_EQ(cache.Contains(1), 0u);
    cache.AddList(0, nullptr);
    EXPECT_EQ(cache.Contains(1), 0u);
}

TEST(IdCacheDeathTest, InsertIntoFullTableIsFatal) {
    IdCache cache;
    cache.Reserve(1);
    cache.Insert(1);
    cache.Insert(2);
    EXPECT_EXIT(cache.Insert(3), testing::ExitedWithCode(1), "IdCache\\.cpp");
    IdCache none;
    EXPECT_EXIT(none.Insert(3), testing::ExitedWithCode(1), "IdCache\\.cpp");
    EXPECT_EXIT(cache.Insert(0), testing::ExitedWithCode(1), "IdCache\\.cpp");
}
