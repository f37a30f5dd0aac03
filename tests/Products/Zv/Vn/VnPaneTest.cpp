// The vendor window with the merchant buy pane, fed as the character
// client's receive side feeds it, with a recording transaction sender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnSell.h"
#include "VnTestItems.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kVnInventory = 3, kVnSword = 0x41, kVnArrows = 0x42, kVnCrown = 0x43;
constexpr uint32_t kVnNoPrice = 0xFFFFFFFF;

// Transactions sent, as "type:goldGiven:countGiven:goldReceived:id x quantity".
std::vector<std::string> g_vnSent;
// The items given and their quantities, in pairs.
std::vector<uint32_t> g_vnSellQuantities;

uint32_t pVnTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t* given,
                     const uint32_t* givenQuantities, uint32_t goldReceived, uint32_t countReceived,
                     const uint32_t* ids, const uint32_t* quantities) {
    std::string s = std::to_string(type) + ":" + std::to_string(goldGiven) + ":" +
                    std::to_string(countGiven) + ":" + std::to_string(goldReceived);
    for (uint32_t i = 0; i < countReceived; ++i)
        s += ":" + std::to_string(ids[i]) + "x" + std::to_string(quantities ? quantities[i] : 1);
    for (uint32_t i = 0; i < countGiven; ++i) {
        g_vnSellQuantities.push_back(given[i]);
        g_vnSellQuantities.push_back(givenQuantities ? givenQuantities[i] : 1);
    }
    g_vnSent.push_back(s);
    return 1;
}

class VnPaneTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_vnSent.clear();
        g_vnSellQuantities.clear();
        CharCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        ItCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pVnTransact);
        VnFrameSetPane(VN_KIND_BUY, VnBuy);
        VnFrameSetPane(VN_KIND_SELL, VnSell);
        ItCliInventorySet(kVnInventory, 1);
        ItCliGoldSet(kVnInventory, 95, 0);
        VnTestItemSet(kVnSword, 5, 0);         // unit price 2 x 5 = 10
        VnTestItemSet(kVnArrows, 0, 0x80000);  // free and stackable
        VnTestItemSet(kVnCrown, 3000000, 0);   // 2 x 3000000 is past the price range
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_BUY, nullptr);
        VnFrameSetPane(VN_KIND_SELL, nullptr);
        VnSetTransactProc(nullptr);
        ItCliShutdown();
        ItCliSetBroadcast(nullptr);
        CharCliSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // A vendor window with a merchant page and its goods; returns the pane.
    FrameId OpenPane(std::vector<uint32_t> goods, uint32_t kind = VN_KIND_BUY) {
        const VnOpenRecord record{kind, 9, 0, 1};
        window = Make(VnFrame, 0, 400, 500);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        ChCliVendorItems(VN_KIND_BUY, static_cast<uint32_t>(goods.size()), goods.data());
        const FrameId pages = FrGetChild(window, VN_FRAME_CHILD_PAGES);
        return pages ? CtlQuery68W(pages, 0) : 0;
    }
    static void Click(FrameId pane, uint32_t button) {
        FrNotifyParent(FrGetChild(pane, button), 6, 0, 0);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    FrameId window = 0;
};

TEST_F(VnPaneTest, PricesAndLimitsOfTheGoods) {
    const FrameId pane = OpenPane({kVnSword, 0x999, kVnArrows, kVnCrown});
    ASSERT_NE(pane, 0u);
    // The unknown item 0x999 is skipped; the crown stays listed without a price.
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_COUNT, 0, 0), 3u);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_PRICE, kVnSword, 0), 10u);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_PRICE, kVnArrows, 0), 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_PRICE, kVnCrown, 0), kVnNoPrice);

    // 95 gold at 10 a piece: 9.
    FrSendMsg(pane, VN_BUY_SELECT, kVnSword, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_LIMIT, 0, 0), 9u);
    FrSendMsg(pane, VN_BUY_SET_QUANTITY, 23, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 9u);
    // Free stackable goods: the stack cap of 250.
    FrSendMsg(pane, VN_BUY_SELECT, kVnArrows, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 1u);  // a new good starts at one
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_LIMIT, 0, 0), 250u);
    // An unpriced good cannot be bought.
    FrSendMsg(pane, VN_BUY_SELECT, kVnCrown, 0);
    EXPECT_FALSE(Enabled(pane, VN_BUY_BTN_BUY));
    Click(pane, VN_BUY_BTN_BUY);
    EXPECT_TRUE(g_vnSent.empty());
}

TEST_F(VnPaneTest, BuyingSendsTheItemAndPriceAndWaitsForItsOwnAnswer) {
    const FrameId pane = OpenPane({kVnSword});
    FrSendMsg(pane, VN_BUY_SELECT, kVnSword, 0);
    FrSendMsg(pane, VN_BUY_SET_QUANTITY, 5, 0);
    ASSERT_TRUE(Enabled(pane, VN_BUY_BTN_BUY));
    Click(pane, VN_BUY_BTN_BUY);
    // Type 1, 5 x 10 gold given, nothing given, no gold back, 5 swords received.
    ASSERT_EQ(g_vnSent.size(), 1u);
    EXPECT_EQ(g_vnSent[0], "1:50:0:0:65x5");
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_IS_WAITING, 0, 0), 1u);
    Click(pane, VN_BUY_BTN_BUY);  // no second purchase while one waits
    EXPECT_EQ(g_vnSent.size(), 1u);

    // Answers of another transaction type are not this pane's.
    ChCliVendorFailed(11, 3);
    ChCliVendorDone(11);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_IS_WAITING, 0, 0), 1u);
    EXPECT_EQ(FrGetChild(pane, VN_BUY_MSG_BOX), 0u);
    // Its own failure shows the message box.
    ChCliVendorFailed(1, 3);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_IS_WAITING, 0, 0), 0u);
    EXPECT_NE(FrGetChild(pane, VN_BUY_MSG_BOX), 0u);
    // A second failure while nothing waits changes nothing.
    const FrameId box = FrGetChild(pane, VN_BUY_MSG_BOX);
    ChCliVendorFailed(1, 5);
    EXPECT_EQ(FrGetChild(pane, VN_BUY_MSG_BOX), box);
}

TEST_F(VnPaneTest, FiveGoldStillAllowsOnePieceButNotThePurchase) {
    ItCliGoldSet(kVnInventory, 5, 0);
    const FrameId pane = OpenPane({kVnSword});
    FrSendMsg(pane, VN_BUY_SELECT, kVnSword, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_LIMIT, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_BUY_BTN_BUY));
}

TEST_F(VnPaneTest, ExitClosesTheWholeWindow) {
    const FrameId pane = OpenPane({kVnSword});
    Click(pane, VN_BUY_BTN_EXIT);
    EXPECT_FALSE(FrIsValid(window));
}

TEST_F(VnPaneTest, OffersWithoutAPaneAddNoPage) {
    window = Make(VnFrame, 0, 400, 500);
    for (uint32_t kind : {7u, 17u, 2u}) {  // kind 2 has no pane in this client yet
        const VnOpenRecord record{kind, 9, 0, 1};
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
    }
    EXPECT_EQ(CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0), 0u);
}

TEST_F(VnPaneTest, SellingAPartOrAllOfAStack) {
    constexpr uint32_t kVnPotions = 0x51, kVnJunk = 0x52;
    VnTestItemSet(kVnPotions, 12, 0x80000, 7);
    VnTestItemSet(kVnJunk, 0, 0);
    const FrameId pane = OpenPane({}, VN_KIND_SELL);
    ASSERT_NE(pane, 0u);
    // A stack of 7 is preset to the whole stack; more than the stack is clamped.
    FrSendMsg(pane, VN_SELL_SELECT, kVnPotions, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_QUANTITY, 0, 0), 7u);
    FrSendMsg(pane, VN_SELL_SET_QUANTITY, 30, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_QUANTITY, 0, 0), 7u);
    FrSendMsg(pane, VN_SELL_SET_QUANTITY, 3, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_TOTAL, 0, 0), 36u);  // 3 x 12
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    // Type 11: the potions with 3 given, 36 gold received, nothing else.
    ASSERT_EQ(g_vnSent.size(), 1u);
    EXPECT_EQ(g_vnSent[0], "11:0:1:36");
    EXPECT_EQ(g_vnSellQuantities, (std::vector<uint32_t>{kVnPotions, 3}));
    ChCliVendorDone(1);  // a merchant purchase's answer is not the sale's
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_IS_WAITING, 0, 0), 1u);
    ChCliVendorDone(11);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_IS_WAITING, 0, 0), 0u);
    // An item of no value cannot be sold.
    FrSendMsg(pane, VN_SELL_SELECT, kVnJunk, 0);
    EXPECT_FALSE(Enabled(pane, VN_SELL_BTN_SELL));
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    EXPECT_EQ(g_vnSent.size(), 1u);
}

TEST_F(VnPaneTest, ACustomisedItemIsSoldOnlyAfterTheQuestion) {
    constexpr uint32_t kVnBlade = 0x53, kVnShield = 0x54;
    VnTestItemSet(kVnBlade, 40, 0, 1, 1);
    VnTestItemSet(kVnShield, 8, 0);
    const FrameId pane = OpenPane({}, VN_KIND_SELL);
    FrSendMsg(pane, VN_SELL_SELECT, kVnBlade, 0);
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    EXPECT_TRUE(g_vnSent.empty());
    ASSERT_NE(FrGetChild(pane, VN_SELL_CONFIRM), 0u);
    // Another selection drops the question.
    FrSendMsg(pane, VN_SELL_SELECT, kVnShield, 0);
    EXPECT_EQ(FrGetChild(pane, VN_SELL_CONFIRM), 0u);
    FrSendMsg(pane, VN_SELL_SELECT, kVnBlade, 0);
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    const FrameId confirm = FrGetChild(pane, VN_SELL_CONFIRM);
    ASSERT_NE(confirm, 0u);
    FrNotifyParent(confirm, 11, 0, 0);  // accepted
    EXPECT_EQ(g_vnSent, (std::vector<std::string>{"11:0:1:40"}));
}

}  // namespace
