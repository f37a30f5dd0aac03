// The item split dialog's count rules over the item client's stacks.
#include <gtest/gtest.h>

#include <string>

#include "Products/Zv/Gm/GmItemSplit.h"
#include "client/game/ItCli.h"

namespace {

// Stores one item record under its id. A second call with the same id and another quantity plays
// the part of a server update, which the split state picks up only when GmItemSplitReadMaximum is
// called.
void pStack(uint32_t id, uint32_t quantity) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

class GmItemSplitTest : public testing::Test {
protected:
    void SetUp() override { pStack(0x11, 5); }
    void TearDown() override { ItCliShutdown(); }
};

TEST_F(GmItemSplitTest, AServerLoweringTheStackLowersTheCount) {
    GmItemSplitState s = GmItemSplitBegin(0x11);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.maximum, 5u);
    EXPECT_EQ(GmItemSplitEdited(&s, u"4"), 4u);
    // The return value tells whether the maximum differs from the one held: the stack is still 5,
    // so false. At 3 it is true and the count of 4 is cut to 3.
    EXPECT_FALSE(GmItemSplitReadMaximum(&s));
    pStack(0x11, 3);
    EXPECT_TRUE(GmItemSplitReadMaximum(&s));
    EXPECT_EQ(s.maximum, 3u);
    EXPECT_EQ(s.count, 3u);
    // Growing again keeps the count.
    pStack(0x11, 9);
    EXPECT_TRUE(GmItemSplitReadMaximum(&s));
    EXPECT_EQ(s.count, 3u);
}

TEST_F(GmItemSplitTest, TypedCountsAndSpinnerStepsStayWithinTheStack) {
    GmItemSplitState s = GmItemSplitBegin(0x11);
    EXPECT_EQ(GmItemSplitEdited(&s, u"3"), 3u);
    EXPECT_EQ(GmItemSplitEdited(&s, u"17"), 3u);  // past the stack: the previous count
    EXPECT_EQ(GmItemSplitEdited(&s, u""), 0u);    // cleared: 0, OK disabled
    // Stepping down from a cleared count leaves it at 0, while stepping up gives 1, the lowest
    // count the spinner itself reaches.
    GmItemSplitSpin(&s, false);
    EXPECT_EQ(s.count, 0u);
    GmItemSplitSpin(&s, true);
    EXPECT_EQ(s.count, 1u);
    GmItemSplitSpin(&s, false);  // never down to 0
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(GmItemSplitEdited(&s, u"5"), 5u);
    GmItemSplitSpin(&s, true);  // never past the stack
    EXPECT_EQ(s.count, 5u);
    char16_t text[9];
    GmItemSplitFormat(305, text);
    EXPECT_EQ(std::u16string(text), u"305");
    GmItemSplitFormat(0, text);
    EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(GmItemSplitTest, OnlyStacksSplit) {
    pStack(0x12, 1);
    // A stack of 1 has nothing to split off, and id 0 names no item. Each death runs in a child
    // process, so the second check still runs after the first.
    EXPECT_DEATH(GmItemSplitBegin(0x12), "");
    EXPECT_DEATH(GmItemSplitBegin(0), "");
}

}  // namespace
