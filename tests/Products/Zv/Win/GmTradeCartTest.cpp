// The trade cart: what its cells take, the notifications its changes raise,
// the quantity dialog of stacks and the locked cart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmTradeCart.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/TrdCli.h"

namespace {

// Drives a real trade cart control through the frame system and checks three things after each
// step: the item each cell holds, the answer a drop gets, and the notes its parent receives. Items
// must be in the item client before they are dropped. Notes read as code:item in decimal, so 6:65
// is the add of item 0x41 and 7:65 its removal. Commands sent straight to the cart, such as lock
// or clear, stand in for the trade window that owns it.
constexpr uint32_t kCartInv = 0x930;

ConstEncodedText pCartEncode(uint32_t, const ConstTextParam*, uint32_t) { return TextEncodeId(2); }

// Registers an item and places it in the test inventory. The slot is the low four bits of the id,
// so 0x4A goes to slot 10; ids sharing that digit would name the same slot if put in one bag.
void pCartItem(uint32_t id, uint32_t quantity = 1, uint32_t dataFlags = 0, uint32_t bag = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.complete = 1;
    i.data.flags = dataFlags;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
    ItCliItemPlace(kCartInv, id, bag, id & 0xF);
}

class GmTradeCartTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        static const ConstTextServices text{pCartEncode, nullptr};
        ConstTextSetServices(&text);
        // Client events are passed on to the frames, which gives the cart a way to hear that an
        // item left the inventory.
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        ItCliInventorySet(kCartInv, 1);
        ItCliBagSet(kCartInv, 0, 0x800, 0, 20);
        ItCliBagSet(kCartInv, 7, 0x807, 0, 20);
        for (uint32_t id = 0x41; id <= 0x48; ++id) pCartItem(id);
        cart = Make(GmTradeCart, 0, 400, 120);
        // Starts the list empty, so that notes raised while the cart was being built cannot count
        // in a test.
        CtlNotes().clear();
    }
    void TearDown() override {
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ConstTextSetServices(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Cell(uint32_t i) const { return FrGetChild(FrGetChild(cart, GM_TRADE_CART_CELLS), i); }
    // An empty cell reads as 0, because the result starts at 0 and is handed over by address.
    uint32_t Item(uint32_t i) const {
        uint32_t item = 0;
        FrSendMsg(Cell(i), GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        return item;
    }
    // Plays both halves of a drag: the query writes its answer through the pointer in the message,
    // and the drop follows only if that answer is not 0. The return value is therefore 0 for a
    // refusal and 3 for an item taken.
    uint32_t Drop(uint32_t cell, uint32_t item, uint32_t kind = GM_TRADE_CART_DRAG_ITEM) {
        uint32_t answer = 0;
        FrameDragMsg d{1, 1, kind, &item, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(Cell(cell), FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        if (answer) FrMsgSendTop(Cell(cell), FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        return answer;
    }
    void DoubleClick(uint32_t cell) {
        FrameMouseMsg m{0, 1, 5, 5, 1, 1, 0};
        FrMsgSendTop(Cell(cell), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    }
    FrameId cart = 0;
};

TEST_F(GmTradeCartTest, TheEighthItemIsRefused) {
    // All eight drops aim at cell 0, yet the items fill cells 0 to 6 in order. Item 0x48 (72)
    // finds no room and raises no note.
    for (uint32_t id = 0x41; id <= 0x48; ++id) Drop(0, id);
    EXPECT_EQ(CtlNotesJoin(), "6:65 6:66 6:67 6:68 6:69 6:70 6:71");
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Item(i), 0x41 + i) << i;
    // Emptying the full cart raises seven removals and makes room for seven more.
    CtlNotes().clear();
    // The removals come from the last item to the first, 71 down to 65.
    FrSendMsg(cart, GM_TRADE_CART_CLEAR, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "7:71 7:70 7:69 7:68 7:67 7:66 7:65");
    // The cell under the drop does not fix the place: dropped on cell 3, the item goes to the
    // first free cell, 0.
    Drop(3, 0x48);
    EXPECT_EQ(Item(0), 0x48u);
}

TEST_F(GmTradeCartTest, TakingTheSecondOfThreeClosesTheGap) {
    for (uint32_t id : {0x41u, 0x42u, 0x43u}) Drop(0, id);
    CtlNotes().clear();
    DoubleClick(1);
    EXPECT_EQ(CtlNotesJoin(), "7:66");
    EXPECT_EQ(Item(0), 0x41u);
    EXPECT_EQ(Item(1), 0x43u);
    EXPECT_EQ(Item(2), 0u);
    // An item that leaves the inventory leaves the cart.
    CtlNotes().clear();
    ItCliItemRemove(0x41);
    EXPECT_EQ(CtlNotesJoin(), "7:65");
    EXPECT_EQ(Item(0), 0x43u);
}

TEST_F(GmTradeCartTest, DropsAreRefusedForItemsThatMayNotBeTraded) {
    pCartItem(0x4A, 1, 0x100);  // kept out of trade carts
    pCartItem(0x4B, 1, 0, 7);   // in a storage pane
    EXPECT_EQ(Drop(0, 0x4A), 0u);
    EXPECT_EQ(Drop(0, 0x4B), 0u);
    EXPECT_EQ(Drop(0, 0x41, 9), 0u);  // a drag kind the cart does not take
    EXPECT_EQ(Drop(0, 0x41), 3u);
    EXPECT_EQ(Drop(1, 0x41), 0u);  // already in the cart
    FrSendMsg(cart, GM_TRADE_CART_LOCK, 1, 0);
    EXPECT_EQ(Drop(1, 0x42), 0u);
    DoubleClick(0);  // ignored while locked
    EXPECT_EQ(Item(0), 0x41u);
    // The one accepted drop is the only change that raised a note.
    EXPECT_EQ(CtlNotesJoin(), "6:65");
}

TEST_F(GmTradeCartTest, AStackAsksForItsQuantityAndALockedCartIgnoresTheAnswer) {
    pCartItem(0x4C, 25);
    Drop(0, 0x4C);
    const FrameId dialog = FrGetChild(cart, GM_TRADE_CART_QUANTITY_DLG);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(Item(0), 0u);  // nothing yet
    // The dialog answers with a pair, item id and then quantity, passed by address.
    const uint32_t chosen[2] = {0x4C, 5};
    FrNotifyParent(dialog, FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(chosen), 0);
    EXPECT_EQ(Item(0), 0x4Cu);
    EXPECT_EQ(CtlNotesJoin(), "6:76");
    // Another stack: the trade locks before the player answers.
    pCartItem(0x4D, 30);
    Drop(1, 0x4D);
    const FrameId second = FrGetChild(cart, GM_TRADE_CART_QUANTITY_DLG);
    ASSERT_NE(second, 0u);
    FrSendMsg(cart, GM_TRADE_CART_LOCK, 1, 0);
    const uint32_t late[2] = {0x4D, 3};
    FrNotifyParent(second, FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(late), 0);
    EXPECT_EQ(Item(1), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");  // read back above: nothing new
}

// Adds and take-backs ordered by message change the cells but stay silent, unlike the player's own
// drops and double clicks.
TEST_F(GmTradeCartTest, PartnerOfferAddsWithoutNotifications) {
    const TrdCliOfferRecord r{0x42, 1};
    FrSendMsg(cart, GM_TRADE_CART_ADD, reinterpret_cast<FrWord>(&r), 0);
    EXPECT_EQ(Item(0), 0x42u);
    FrSendMsg(cart, GM_TRADE_CART_TAKE_BACK, 0, 0);
    EXPECT_EQ(Item(0), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
}

}  // namespace
