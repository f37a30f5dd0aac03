// The crafter's material index over the item client: stacks by quantity,
// totals, re-sorting, removal and the one-cache rule.
#include "Products/Zv/Vn/VnElementCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Prop.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kCacheInventory = 8, kIron = 3;

void pCacheItem(uint32_t id, uint32_t type, uint32_t material, uint32_t quantity) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.data.flags = 4;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = material;
    ItCliItemSet(&i);
}

std::vector<uint32_t> pStacks(uint32_t material) {
    std::vector<uint32_t> out;
    uint32_t cursor = 0;
    while (const uint32_t id = VnElementCacheNext(material, &cursor)) out.push_back(id);
    EXPECT_EQ(cursor, VN_CACHE_END);
    return out;
}

class VnElementCacheTest : public testing::Test {
protected:
    void SetUp() override {
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        ItCliInventorySet(kCacheInventory, 1);
        ItCliBagSet(kCacheInventory, 0, 0x900, 0, 10);
    }
    void TearDown() override {
        VnElementCacheDestroy();
        ItCliShutdown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(VnElementCacheTest, StacksKeepTheirOrderOfQuantityAndTheTotal) {
    // Two stacks of 5 and one of 2 in bag order; a plain item of the same material.
    pCacheItem(0xA, 11, kIron, 5);
    pCacheItem(0xB, 11, kIron, 2);
    pCacheItem(0xC, 11, kIron, 5);
    pCacheItem(0xD, 0, kIron, 9);
    pCacheItem(0xF, 11, VN_MATERIALS, 4);  // no material the index holds
    for (uint32_t slot = 0; slot < 5; ++slot)
        ItCliItemPlace(kCacheInventory, std::vector<uint32_t>{0xA, 0xB, 0xC, 0xD, 0xF}[slot], 0,
                       slot);
    ASSERT_TRUE(VnElementCacheCreate());
    // Smallest first; of two equal stacks the earlier stays first: 2 + 5 + 5.
    EXPECT_EQ(pStacks(kIron), (std::vector<uint32_t>{0xB, 0xA, 0xC}));
    EXPECT_EQ(VnElementCacheTotal(kIron), 12u);
    // A second crafter's cache is refused; the first one stays as it was.
    EXPECT_FALSE(VnElementCacheCreate());
    EXPECT_EQ(VnElementCacheTotal(kIron), 12u);
    // An unchanged stack is not moved; a smaller one moves to the front.
    EXPECT_FALSE(VnElementCacheUpdate(0xA));
    pCacheItem(0xA, 11, kIron, 1);
    EXPECT_TRUE(VnElementCacheUpdate(0xA));
    EXPECT_EQ(pStacks(kIron), (std::vector<uint32_t>{0xA, 0xB, 0xC}));
    EXPECT_EQ(VnElementCacheTotal(kIron), 8u);
    // Removing and adding again: 1 + 3 + 5.
    EXPECT_TRUE(VnElementCacheRemove(0xB));
    EXPECT_FALSE(VnElementCacheRemove(0xB));
    pCacheItem(0xE, 11, kIron, 3);
    EXPECT_TRUE(VnElementCacheAdd(0xE));
    EXPECT_FALSE(VnElementCacheAdd(0xD));  // not a crafting material
    EXPECT_FALSE(VnElementCacheAdd(0xF));
    EXPECT_EQ(pStacks(kIron), (std::vector<uint32_t>{0xA, 0xE, 0xC}));
    EXPECT_EQ(VnElementCacheTotal(kIron), 9u);
    // A material with no stacks ends the walk at once.
    EXPECT_TRUE(pStacks(7).empty());
    EXPECT_EQ(VnElementCacheTotal(7), 0u);
    VnElementCacheDestroy();
    EXPECT_FALSE(VnElementCacheExists());
    EXPECT_TRUE(VnElementCacheCreate());  // a new crafter builds it afresh
}

}  // namespace
