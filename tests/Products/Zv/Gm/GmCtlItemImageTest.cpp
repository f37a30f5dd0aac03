// The item image control's look: the cells its flags and key code pick, the
// quantity digits, and what its class messages keep.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "client/game/ItCli.h"

namespace {

// Digits are written from the highest down and unused slots hold -1, so 42 gives 4, 2, -1.
// Quantities 0 and 1 show no digits, and 1000, which needs a fourth slot, also leaves all three
// empty.
TEST(GmCtlItemImageLookTest, QuantityDigitsFillTheSlotsFromTheLeft) {
    const struct {
        uint32_t quantity;
        std::vector<int32_t> slots;
    } cases[] = {{0, {-1, -1, -1}}, {1, {-1, -1, -1}}, {7, {7, -1, -1}},
                 {42, {4, 2, -1}},  {10, {1, 0, -1}},  {250, {2, 5, 0}},
                 {100, {1, 0, 0}},  {999, {9, 9, 9}},  {1000, {-1, -1, -1}}};
    for (const auto& c : cases) {
        int32_t slots[3];
        GmCtlItemImageDigits(c.quantity, slots);
        EXPECT_EQ(std::vector<int32_t>(slots, slots + 3), c.slots) << c.quantity;
    }
}

// Where flags compete, the rows fix which one wins. For the frame, 0x4 beats 0x8 and 0x8 beats
// 0x800: 0x8 | 0x4 gives 3, 0x800 | 0x8 gives 2. Adding 0x1000 to 0x4 changes the background from
// 3 to 2 but leaves the frame at 3. 0x1, or 0x2 with 0x1000, gives no background (-1). With both
// mark bits set, 0x80 wins over 0x40, hence 'A'.
TEST(GmCtlItemImageLookTest, FlagsPickTheBackgroundFrameAndMark) {
    const struct {
        uint32_t flags;
        int32_t back;
        uint32_t frame;
        char mark;
    } cases[] = {
        {0, 0, 0, 0},           {0x4 | 0x1000, 2, 3, 0}, {0x4, 3, 3, 0},
        {0x8, 0, 2, 0},         {0x8 | 0x4, 3, 3, 0},    {0x800, 0, 1, 0},
        {0x800 | 0x8, 0, 2, 0}, {0x1, -1, 0, 0},         {0x2 | 0x1000, -1, 0, 0},
        {0xC0, 0, 0, 'A'},      {0x40, 0, 0, 'B'},       {0x80, 0, 0, 'A'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GmCtlItemImageBackCell(c.flags), c.back) << c.flags;
        EXPECT_EQ(GmCtlItemImageFrameCell(c.flags), c.frame) << c.flags;
        EXPECT_EQ(GmCtlItemImageMark(c.flags), c.mark) << c.flags;
    }
}

// Two runs of codes share cells 0 to 8, one from 49 and one from 96: 57 - 49 and 104 - 96 both
// give 8. The code just below each run, 48 or 95, gives cell 9. 44, 58 and 105 sit just past
// accepted codes and must give -1.
TEST(GmCtlItemImageLookTest, KeyCodesMapToLabelCells) {
    const struct {
        uint32_t key;
        int32_t cell;
    } cases[] = {{49, 0},  {57, 8},  {96, 0}, {104, 8}, {48, 9},  {95, 9},
                 {32, 10}, {43, 21}, {0, -1}, {44, -1}, {58, -1}, {105, -1}};
    for (const auto& c : cases) EXPECT_EQ(GmCtlItemImageKeyCell(c.key), c.cell) << c.key;
}

class GmCtlItemImageTest : public ControlTest {
protected:
    // The item table is shared by the whole process, so it is shut down after each test; otherwise
    // item 0x31 could still be there for the next one.
    void TearDown() override {
        ItCliShutdown();
        ControlTest::TearDown();
    }
    static uint32_t Quantity(FrameId f) {
        // 99 is a quantity no test here expects, so a message that goes unanswered fails the
        // comparison.
        uint32_t q = 99;
        FrSendMsg(f, GM_ITEM_IMAGE_GET_QUANTITY, reinterpret_cast<FrWord>(&q), 0);
        return q;
    }
};

TEST_F(GmCtlItemImageTest, TheShownQuantityIsTheItemsUnlessOneIsGiven) {
    ItCliItemInfo info{};
    info.id = 0x31;
    info.quantity = 17;
    ItCliItemSet(&info);
    const GmItemImageCreate c{GM_ITEM_IMAGE_QUANTITY, 0, 0x31, GM_ITEM_SOURCE_ITEM};
    const FrameId f = Make(GmCtlItemImageProc, 0, 40, 48, reinterpret_cast<FrWord>(&c));
    Paint();
    EXPECT_EQ(Quantity(f), 17u);
    // A given quantity hides the item's 17 without changing it, which is why GM_ITEM_QUANTITY_OWN
    // can bring 17 back below.
    FrSendMsg(f, GM_ITEM_IMAGE_SET_QUANTITY, 5, 0);
    EXPECT_EQ(Quantity(f), 5u);
    // Above 250 is refused; the last quantity stays.
    FrSendMsg(f, GM_ITEM_IMAGE_SET_QUANTITY, 251, 0);
    EXPECT_EQ(Quantity(f), 5u);
    FrSendMsg(f, GM_ITEM_IMAGE_SET_QUANTITY, GM_ITEM_QUANTITY_OWN, 0);
    EXPECT_EQ(Quantity(f), 17u);
    // Without an item nothing is shown.
    const GmItemImageItem none{0, 0, GM_ITEM_SOURCE_NONE};
    FrSendMsg(f, GM_ITEM_IMAGE_SET_ITEM, reinterpret_cast<FrWord>(&none), 0);
    EXPECT_EQ(Quantity(f), 0u);
    // Starts non-zero so that the 0 expected below must have been written by the control.
    uint32_t item = 9;
    FrSendMsg(f, GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, 0u);
}

TEST_F(GmCtlItemImageTest, MeasuringReportsTheGivenSize) {
    // Made without creation data and 40 x 48 in size, the control still measures 1 wide: the
    // measure comes from GM_ITEM_IMAGE_SET_SIZE, not from the frame's present size.
    const FrameId f = Make(GmCtlItemImageProc, 0, 40, 48);
    EXPECT_FLOAT_EQ(Measure(f).width, 1.0f);
    const float size[2] = {52, 64};
    FrSendMsg(f, GM_ITEM_IMAGE_SET_SIZE, reinterpret_cast<FrWord>(size), 0);
    EXPECT_FLOAT_EQ(Measure(f).width, 52.0f);
    EXPECT_FLOAT_EQ(Measure(f).height, 64.0f);
}

}  // namespace
