// The crafter pane: what gold, skill points and carried materials allow, the
// stacks a craft hands over and the crafts sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnCraft.h"
#include "Products/Zv/Vn/VnElementCache.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnQuantity.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

// The material numbers serve as indexes into the totals array as well as item data. The sword 0x80
// appears as 128 in the recorded strings.
constexpr uint32_t kCrInventory = 3, kCrIron = 5, kCrWood = 7, kCrSword = 0x80;

std::vector<std::string> g_crSent;

// Records the ids handed over and the quantities received, but not the quantities given, so the
// strings show which stacks were chosen and not how much of each. A null list of received
// quantities is written as 1 each.
uint32_t pCrTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t* given,
                     const uint32_t*, uint32_t, uint32_t countReceived, const uint32_t* received,
                     const uint32_t* quantities) {
    std::string s = std::to_string(type) + ":" + std::to_string(goldGiven);
    for (uint32_t i = 0; i < countGiven; ++i) s += ":give " + std::to_string(given[i]);
    for (uint32_t i = 0; i < countReceived; ++i)
        s += ":get " + std::to_string(received[i]) + "x" +
             std::to_string(quantities ? quantities[i] : 1);
    g_crSent.push_back(s);
    return 1;
}

void pCrItem(uint32_t id, uint8_t type, uint32_t material, uint32_t quantity,
             uint32_t constIndex = ITEM_CONST_NONE, uint32_t units = 0, uint32_t flags = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = type;
    i.data.flags = flags;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = constIndex;
    i.craftUnits = units;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = material;
    ItCliItemSet(&i);
}

// The maximum is the lowest of several bounds: gold, skill points, each material row and a cap. A
// cost of 0 sets no bound, so having no gold does not stop a formula that costs none.
TEST(VnCraftRules, TheMaximumFollowsGoldPointsMaterialsAndTheCaps) {
    const ConstFormulaMaterial rows[2] = {{kCrIron, 2, 0, 0}, {kCrWood, 1, 0, 0}};
    // Indexed by material number. Materials not set here stay at 0, which means that none is
    // carried.
    uint32_t totals[VN_MATERIALS] = {};
    totals[kCrIron] = 13;
    totals[kCrWood] = 100;
    // In the formulas below the second value is the gold and the third the skill points per unit,
    // followed by the number of material rows and their address. The units multiply what one piece
    // needs.
    struct Case {
        ConstFormulaRow formula;
        uint32_t units, flags, gold, points, maximum;
    };
    const Case cases[] = {
        // gold 100 / 30 = 3; iron 13 / (2 x 1) = 6; wood 100: 3
        {{0, 30, 0, 2, rows}, 1, 0, 100, 0, 3},
        // points 7 / 2 = 3 below gold 1000 / 30 = 33; iron 13 / 2 = 6: 3
        {{0, 30, 2, 2, rows}, 1, 0, 1000, 7, 3},
        // no gold and no points: iron 13 / (2 x 2 units) = 3
        {{0, 0, 0, 2, rows}, 2, 0, 0, 0, 3},
        // only the cap: one wood row of 1 per unit, 100 carried, cap 10 or 250
        {{0, 0, 0, 1, rows + 1}, 1, 0, 0, 0, 10},
        {{0, 0, 0, 1, rows + 1}, 1, 0x80000, 0, 0, 100},
        // data flag 0x2: exactly 1 whatever is lacking
        {{0, 30, 0, 2, rows}, 1, 0x2, 0, 0, 1},
        // 0 units: nothing can be made (no division by zero)
        {{0, 30, 0, 2, rows}, 0, 0, 1000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VnCraftMaximum(c.formula, c.units, c.flags, c.gold, c.points, totals), c.maximum)
            << c.formula.gold << " " << c.units << " " << c.flags;
    // A row that needs 0 per unit sets no bound: wood alone decides (100 / 1, cap 10).
    const ConstFormulaMaterial free[2] = {{kCrIron, 0, 0, 0}, {kCrWood, 1, 0, 0}};
    // With no iron carried, a row needing 0 must neither divide by zero nor pull the maximum down
    // to 0.
    totals[kCrIron] = 0;
    EXPECT_EQ(VnCraftMaximum({0, 0, 0, 2, free}, 1, 0, 0, 0, totals), 10u);
    // Icons: 38 and 40 trade cells; 41 and more show none.
    EXPECT_EQ(VnCraftIconCell(38), 40u);
    // The exchange works in both directions, and 39, which lies between the two, keeps its own
    // cell.
    EXPECT_EQ(VnCraftIconCell(40), 38u);
    EXPECT_EQ(VnCraftIconCell(39), 39u);
    EXPECT_EQ(VnCraftIconCell(41), 41u);
    EXPECT_EQ(VnCraftNeeded({kCrIron, 3, 0, 0}, 2, 4), 24u);  // 3 x 2 x 4
}

class VnCraftTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_crSent.clear();
        CharCliInit();
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pCrTransact);
        VnFrameSetPane(VN_KIND_CRAFT, VnCraft);
        ItCliInventorySet(kCrInventory, 1);
        ItCliBagSet(kCrInventory, 0, 0x900, 0, 40);
        ItCliGoldSet(kCrInventory, 1000, 0);
        // Formula 7: 50 gold per unit, 5 iron per unit.
        ConstTableReset();
        // Each FORM row has five words, so row 7 starts at word 35. The other rows stay zero.
        TableChunk formulas = ZeroTable("FORM", 5, CONST_FORMULA_COUNT);
        // The 50 is the gold and the 1 the number of material rows. That row is the first and only
        // one in the FMAT pool below: 5 iron.
        const uint32_t row[5] = {0, 50, 0, 1, 0};
        std::copy(row, row + 5, formulas.words.begin() + 7 * 5);
        TableChunk pool = ZeroTable("FMAT", 4, 1);
        pool.words[0] = kCrIron;
        pool.words[1] = 5;
        const std::vector<uint8_t> file = MakeTableFile({formulas, pool});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a table
        // that did not load.
        ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
        // Constant index 7 ties the sword to the formula above, and 1 unit makes one sword cost
        // exactly 50 gold and 5 iron.
        pCrItem(kCrSword, 0, ITEM_MATERIAL_NONE, 1, 7, 1);
    }
    void TearDown() override {
        // The window goes first, while the item client and the pane registration it was opened
        // with are still in place. It is 0 when a test never opened one.
        if (window) FrDestroy(window);
        VnFrameSetPane(VN_KIND_CRAFT, nullptr);
        VnSetTransactProc(nullptr);
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    FrameId Open() {
        const uint32_t goods[] = {kCrSword};
        VnOpenRecord record{VN_KIND_CRAFT, 9, 0, 1};
        record.words[0] = 1;
        record.words[1] = reinterpret_cast<uintptr_t>(goods);
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // Item type 11 is what the material index accepts as a crafting material. Placing the item in
    // the bag is what makes it count, also for a pane that is already open.
    void Material(uint32_t id, uint32_t quantity, uint32_t slot) {
        pCrItem(id, 11, kCrIron, quantity);
        ItCliItemPlace(kCrInventory, id, 0, slot);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    static void Select(FrameId pane) {
        FrSendMsg(CtlQuery7FFFFFFC(FrGetChild(pane, VN_CRAFT_LIST)), CTLFRAMELIST_SELECT, kCrSword,
                  0);
    }
    FrameId window = 0;
};

TEST_F(VnCraftTest, ACraftHandsOverTheSmallestStacksThatCoverTheNeed) {
    Material(0x21, 10, 0);
    Material(0x22, 3, 1);
    const FrameId pane = Open();
    ASSERT_NE(pane, 0u);
    Select(pane);
    // The maximum and the quantity belong to the detail frame, while the craft button and the
    // waiting state belong to the pane.
    const FrameId detail = FrGetChild(pane, VN_CRAFT_DETAIL);
    // 13 iron / 5 = 2; 1000 gold / 50 = 20: at most 2.
    EXPECT_EQ(FrSendMsg(detail, VN_CRAFT_ITEM_GET_MAXIMUM, 0, 0), 2u);
    ASSERT_TRUE(Enabled(pane, VN_CRAFT_BTN_CRAFT));
    FrNotifyParent(FrGetChild(pane, VN_CRAFT_BTN_CRAFT), 6, 0, 0);
    // A need of 5: the stack of 3 (34), then the one of 10 (33); 50 gold.
    ASSERT_EQ(g_crSent.size(), 1u);
    EXPECT_EQ(g_crSent[0], "3:50:give 34:give 33:get 128x1");
    EXPECT_EQ(FrSendMsg(pane, VN_CRAFT_IS_WAITING, 0, 0), 1u);
    ChCliVendorDone(VN_KIND_CRAFT);
    EXPECT_EQ(FrSendMsg(pane, VN_CRAFT_IS_WAITING, 0, 0), 0u);

    // Dropping the 10 leaves 3 iron: nothing can be made.
    ItCliItemRemove(0x21);
    // The iron left is 3, and 3 / 5 rounds down to 0. Adding 4 gives 7 / 5 = 1, and the button
    // returns without selecting the sword again.
    EXPECT_EQ(FrSendMsg(detail, VN_CRAFT_ITEM_GET_MAXIMUM, 0, 0), 0u);
    EXPECT_FALSE(Enabled(pane, VN_CRAFT_BTN_CRAFT));
    // Picking up more iron makes it possible again.
    Material(0x23, 4, 2);
    EXPECT_EQ(FrSendMsg(detail, VN_CRAFT_ITEM_GET_MAXIMUM, 0, 0), 1u);
    EXPECT_TRUE(Enabled(pane, VN_CRAFT_BTN_CRAFT));
}

TEST_F(VnCraftTest, MoreThanSixteenStacksShowTheMessageAndSendNothing) {
    // 17 stacks of 1 iron against a need of 5 x 4 = 20 for four swords.
    for (uint32_t i = 0; i < 17; ++i) Material(0x40 + i, 1, i);
    // This eighteenth stack brings the iron to 17 + 3 = 20. Four swords use all of it, so the
    // craft would need all 18 stacks, two above the limit of sixteen.
    Material(0x60, 3, 17);
    const FrameId pane = Open();
    Select(pane);
    const FrameId detail = FrGetChild(pane, VN_CRAFT_DETAIL);
    ASSERT_EQ(FrSendMsg(detail, VN_CRAFT_ITEM_GET_MAXIMUM, 0, 0), 4u);  // 20 iron / 5
    FrSendMsg(FrGetChild(detail, VN_CRAFT_ITEM_QUANTITY), VN_QUANTITY_SET, 4, 0);
    FrNotifyParent(FrGetChild(pane, VN_CRAFT_BTN_CRAFT), 6, 0, 0);
    // The limit is checked before anything is sent, so the pane does not start waiting and the
    // player can lower the quantity straight away.
    EXPECT_TRUE(g_crSent.empty());
    EXPECT_NE(FrGetChild(pane, VN_CRAFT_MSG_BOX), 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_CRAFT_IS_WAITING, 0, 0), 0u);
    // One sword needs 5: the five smallest stacks of 1 are few enough.
    FrSendMsg(FrGetChild(detail, VN_CRAFT_ITEM_QUANTITY), VN_QUANTITY_SET, 1, 0);
    FrNotifyParent(FrGetChild(pane, VN_CRAFT_BTN_CRAFT), 6, 0, 0);
    ASSERT_EQ(g_crSent.size(), 1u);
    // The ids 0x40 to 0x44 read as 64 to 68. Stacks of equal size are used in the order they were
    // placed, and the stack of 3 comes last in size, so it is not touched.
    EXPECT_EQ(g_crSent[0], "3:50:give 64:give 65:give 66:give 67:give 68:get 128x1");
}

}  // namespace
