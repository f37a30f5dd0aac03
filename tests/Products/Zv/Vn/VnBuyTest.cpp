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
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kVnInventory = 3, kVnSword = 0x41, kVnArrows = 0x42, kVnCrown = 0x43;
constexpr uint32_t kVnNoPrice = 0xFFFFFFFF;

// Transactions sent, as "type:goldGiven:countGiven:goldReceived:id x quantity".
std::vector<std::string> g_vnSent;

uint32_t pVnTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t*,
                     const uint32_t*, uint32_t goldReceived, uint32_t countReceived,
                     const uint32_t* ids, const uint32_t* quantities) {
    std::string s = std::to_string(type) + ":" + std::to_string(goldGiven) + ":" +
                    std::to_string(countGiven) + ":" + std::to_string(goldReceived);
    for (uint32_t i = 0; i < countReceived; ++i)
        s += ":" + std::to_string(ids[i]) + "x" + std::to_string(quantities ? quantities[i] : 1);
    g_vnSent.push_back(s);
    return 1;
}

void pVnItem(uint32_t id, uint32_t value, uint32_t flags) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.value = value;
    i.data.flags = flags;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

class VnBuyTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_vnSent.clear();
        CharCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        ItCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pVnTransact);
        VnFrameSetPane(VN_KIND_BUY, VnBuy);
        ItCliInventorySet(kVnInventory, 1);
        ItCliGoldSet(kVnInventory, 95, 0);
        pVnItem(kVnSword, 5, 0);         // unit price 2 x 5 = 10
        pVnItem(kVnArrows, 0, 0x80000);  // free and stackable
        pVnItem(kVnCrown, 3000000, 0);   // 2 x 3000000 is past the price range
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_BUY, nullptr);
        VnSetTransactProc(nullptr);
        ItCliShutdown();
        ItCliSetBroadcast(nullptr);
        CharCliSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // A vendor window with a merchant page and its goods; returns the pane.
    FrameId OpenPane(std::vector<uint32_t> goods) {
        const VnOpenRecord record{VN_KIND_BUY, 9, 0, 1};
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

TEST_F(VnBuyTest, PricesAndLimitsOfTheGoods) {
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

TEST_F(VnBuyTest, BuyingSendsTheItemAndPriceAndWaitsForItsOwnAnswer) {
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

TEST_F(VnBuyTest, FiveGoldStillAllowsOnePieceButNotThePurchase) {
    ItCliGoldSet(kVnInventory, 5, 0);
    const FrameId pane = OpenPane({kVnSword});
    FrSendMsg(pane, VN_BUY_SELECT, kVnSword, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_LIMIT, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_BUY_BTN_BUY));
}

TEST_F(VnBuyTest, ExitClosesTheWholeWindow) {
    const FrameId pane = OpenPane({kVnSword});
    Click(pane, VN_BUY_BTN_EXIT);
    EXPECT_FALSE(FrIsValid(window));
}

TEST_F(VnBuyTest, OffersWithoutAPaneAddNoPage) {
    window = Make(VnFrame, 0, 400, 500);
    for (uint32_t kind : {7u, 17u, 2u}) {  // kind 2 has no pane in this client yet
        const VnOpenRecord record{kind, 9, 0, 1};
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
    }
    EXPECT_EQ(CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0), 0u);
}

}  // namespace
