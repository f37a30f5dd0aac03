// The vendor window with the merchant buy pane, fed as the character
// client's receive side feeds it, with a recording transaction sender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "client/core/PrApi.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Vn/VnUnlockSkill.h"
#include "client/game/ItemName.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnQuantity.h"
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

// The item names as the program encodes them: a literal string in a text.
ConstEncodedText pVnEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (count == 1 && params[0].tag == TEXT_PARAM_STR1 && params[0].string)
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, params[0].string, TEXT_PARAM_END);
    return TextEncodeId(textId);
}

class VnPaneTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_vnSent.clear();
        g_vnSellQuantities.clear();
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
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
        GameSetBroadcast(nullptr);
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
    static bool Shown(FrameId f) { return f && (FrGetState(f) & FRAME_STATE_HIDDEN) == 0; }
    // The encoded gold number a gold display shows, or "" when it is hidden.
    static std::u16string GoldShown(FrameId gold) {
        if (!Shown(gold)) return u"";
        Array<char16_t> text;
        CtlTextGet(FrGetChild(gold, GM_GOLD_NUMBER_GOLD), &text);
        return std::u16string(text.begin(), text.end());
    }
    // What a gold display of its own shows for this amount.
    std::u16string Gold(uint32_t amount) {
        const FrameId g = Make(GmGold, 0, 100, 20);
        FrSendMsg(g, GM_GOLD_MSG_SET, amount, 0);
        const std::u16string shown = GoldShown(g);
        FrDestroy(g);
        return shown;
    }
    static FrameId Rows(FrameId pane) { return CtlQuery7FFFFFFC(FrGetChild(pane, VN_BUY_LIST)); }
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

TEST_F(VnPaneTest, GoodsBecomeListRowsWithTheirPrices) {
    const FrameId pane = OpenPane({kVnSword, 0x999, kVnArrows, kVnCrown});
    const FrameId rows = Rows(pane);
    ASSERT_NE(rows, 0u);
    // One row per known good, drawing its item; the unknown item has none.
    for (uint32_t id : {kVnSword, kVnArrows, kVnCrown}) {
        const FrameId row = FrGetChild(rows, id);
        ASSERT_NE(row, 0u) << id;
        uint32_t shown = 0;
        FrSendMsg(FrGetChild(row, VN_ITEM_CHILD_IMAGE), GM_ITEM_IMAGE_GET_ITEM,
                  reinterpret_cast<FrWord>(&shown), 0);
        EXPECT_EQ(shown, id);
    }
    EXPECT_EQ(FrGetChild(rows, 0x999), 0u);
    // Prices: 2 x 5 = 10, a free good 0, the crown none at all.
    EXPECT_EQ(GoldShown(FrGetChild(FrGetChild(rows, kVnSword), VN_BUY_ITEM_GOLD)), Gold(10));
    EXPECT_EQ(GoldShown(FrGetChild(FrGetChild(rows, kVnArrows), VN_BUY_ITEM_GOLD)), Gold(0));
    EXPECT_EQ(GoldShown(FrGetChild(FrGetChild(rows, kVnCrown), VN_BUY_ITEM_GOLD)), u"");
    // The first good is selected at once and shown in the detail.
    const FrameId detail = FrGetChild(pane, VN_BUY_DETAIL);
    EXPECT_TRUE(Shown(detail));
    uint32_t item = 0;
    FrSendMsg(detail, VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, kVnSword);
    // A press on another row selects it; its quantity starts at one.
    FrameMouseMsg press{0, 0, 5, 5, 1, 1, 0};
    FrMsgSendTop(FrGetChild(rows, kVnArrows), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press),
                 0);
    FrSendMsg(detail, VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, kVnArrows);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 1u);
    // A changed item record redraws its row: value 7 is 2 x 7 = 14 gold.
    VnTestItemSet(kVnSword, 7, 0);
    EXPECT_EQ(GoldShown(FrGetChild(FrGetChild(rows, kVnSword), VN_BUY_ITEM_GOLD)), Gold(14));
}

TEST_F(VnPaneTest, TheSpinnerChoosesHowManyAndADoubleClickBuys) {
    const FrameId pane = OpenPane({kVnArrows, kVnSword});
    const FrameId rows = Rows(pane);
    FrSendMsg(pane, VN_BUY_SELECT, kVnSword, 0);
    const FrameId detail = FrGetChild(pane, VN_BUY_DETAIL);
    const FrameId quantity = FrGetChild(detail, VN_BUY_ITEM_QUANTITY);
    ASSERT_NE(quantity, 0u);
    EXPECT_TRUE(Shown(quantity));  // 95 gold buy 9 swords: more than one
    const FrameId spinner = FrGetChild(quantity, VN_QUANTITY_CHILD_SPINNER);
    FrNotifyParent(spinner, UI_SPINNER_NOTIFY_UP, 0, 0);
    FrNotifyParent(spinner, UI_SPINNER_NOTIFY_UP, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 3u);
    EXPECT_EQ(GoldShown(FrGetChild(detail, VN_BUY_ITEM_GOLD)), Gold(30));
    // Spinning past the limit of 9 stops there.
    for (int i = 0; i < 12; ++i) FrNotifyParent(spinner, UI_SPINNER_NOTIFY_UP, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 9u);
    EXPECT_EQ(GoldShown(FrGetChild(detail, VN_BUY_ITEM_GOLD)), Gold(90));
    FrNotifyParent(spinner, UI_SPINNER_NOTIFY_DOWN, 0, 0);
    // A double click on the selected row buys the chosen 8.
    FrameMouseMsg twice{0, 1, 5, 5, 1, 1, 0};
    FrMsgSendTop(FrGetChild(rows, kVnSword), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&twice),
                 0);
    EXPECT_EQ(g_vnSent, (std::vector<std::string>{"1:80:0:0:65x8"}));
    // Free stackable arrows: no gold limit, the stack cap of 250.
    FrSendMsg(pane, VN_BUY_SELECT, kVnArrows, 0);
    FrSendMsg(pane, VN_BUY_SET_QUANTITY, 1000, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_QUANTITY, 0, 0), 250u);
}

TEST_F(VnPaneTest, TheQuantityControlKeepsStepsAndTheMaximum) {
    const VnQuantityInit init{5, 23, 1};
    const VnQuantityInit* p = &init;
    const FrameId q = Make(VnQuantity, 0, 120, 30, reinterpret_cast<FrWord>(&p));
    const FrameId edit = FrGetChild(q, VN_QUANTITY_CHILD_EDIT);
    auto value = [&] {
        uint32_t v = 0;
        FrSendMsg(q, VN_QUANTITY_GET, reinterpret_cast<FrWord>(&v), 0);
        return v;
    };
    auto text = [&] {
        char16_t t[16] = {};
        CtlEditGetText(edit, 16, t);
        return std::u16string(t);
    };
    auto type = [&](const char16_t* t) {
        CtlEditSetText(edit, t);
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    };
    EXPECT_EQ(value(), 5u);  // an initial 1 is below the step
    CtlNotes().clear();
    type(u"12");
    EXPECT_EQ(value(), 10u);
    EXPECT_EQ(CtlNotesJoin(), "6:10");
    type(u"0");
    EXPECT_EQ(value(), 5u);
    EXPECT_EQ(text(), u"0");  // the typed text stays until the field loses the focus
    FrNotifyParent(edit, CTLEDIT_NOTIFY_BLUR, 0, 0);
    EXPECT_EQ(text(), u"5");
    FrSendMsg(q, VN_QUANTITY_SET, 20, 0);
    FrNotifyParent(FrGetChild(q, VN_QUANTITY_CHILD_SPINNER), UI_SPINNER_NOTIFY_UP, 0, 0);
    EXPECT_EQ(value(), 23u);  // the maximum, not 25
    EXPECT_EQ(text(), u"23");
    CtlNotes().clear();
    FrSendMsg(q, VN_QUANTITY_SET_MAX, 12, 0);
    EXPECT_EQ(value(), 12u);
    EXPECT_EQ(CtlNotesJoin(), "");  // lowered without a notification
}

TEST_F(VnPaneTest, EntryIconStates) {
    constexpr uint32_t kVnWorn = 0x71, kVnMarked = 0x72, kVnPlain = 0x73;
    const auto item = [](uint32_t id, uint32_t word17) {
        ItCliItemInfo i{};
        i.id = id;
        i.quantity = 1;
        i.complete = 1;
        i.data.flags = 4;
        i.word17 = word17;
        i.constIndex = ITEM_CONST_NONE;
        i.profession = ITEM_PROFESSION_NONE;
        i.material = ITEM_MATERIAL_NONE;
        ItCliItemSet(&i);
    };
    item(kVnWorn, 0);
    item(kVnMarked, 1);
    VnTestItemSet(kVnPlain, 1, 0);
    ItCliItemEquip(kVnInventory, kVnWorn, 2, 1);
    ItCliItemEquip(kVnInventory, kVnMarked, 3, 1);
    // No item 2; an equipped item of flag 4: 66; with its word 17 too: 66 + 128.
    EXPECT_EQ(VnItemIconState(0), 2u);
    EXPECT_EQ(VnItemIconState(kVnPlain), 2u);
    EXPECT_EQ(VnItemIconState(kVnWorn), 66u);
    EXPECT_EQ(VnItemIconState(kVnMarked), 194u);
}

// A bag the character starts carrying (the item client's event, as the game
// view hears it) is shown in the vendor inventory from then on: bags 0-4 set
// flag preferences 61, 62, 63, 64 and 79; any other bag index sets none.
TEST_F(VnPaneTest, ANewlyCarriedBagTurnsItsShowPreferenceOn) {
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    TimeSetContextTime(1000, 1);
    PrUnload();
    PrLoad();
    const uint32_t prefs[] = {61, 62, 63, 64, 79};
    for (uint32_t pref : prefs) PrSetFlag(pref, 0);
    uint32_t before[83];
    for (uint32_t f = 0; f < 83; ++f) before[f] = PrGetFlag(f);
    for (uint32_t bag : {5u, 16u}) {
        const uint32_t record[3] = {kVnInventory, bag, 0x500};
        GmViewShellEvent(0, 0x100000e0, reinterpret_cast<FrWord>(record), 0);
    }
    for (uint32_t f = 0; f < 83; ++f) EXPECT_EQ(PrGetFlag(f), before[f]) << f;
    for (uint32_t bag = 0; bag < 5; ++bag) {
        const uint32_t record[3] = {kVnInventory, bag, 0x500 + bag};
        GmViewShellEvent(0, 0x100000e0, reinterpret_cast<FrWord>(record), 0);
        EXPECT_EQ(PrGetFlag(prefs[bag]), 1u) << bag;
    }
}

// The sell pane over the player's bags: sections by bag, the selection
// following the bag buttons and the items that leave, a double click selling.
TEST_F(VnPaneTest, TheSellPaneListsTheBagsAndFollowsTheSelection) {
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    TimeSetContextTime(1000, 1);  // the preferences read the context's clock
    PrUnload();
    PrLoad();
    for (uint32_t pref : {61u, 62u, 63u}) PrSetFlag(pref, 1);  // bags 0, 1 and 2 shown
    const ConstTextServices names{pVnEncode, nullptr};
    ConstTextSetServices(&names);
    constexpr uint32_t kVnPack = 0x80, kVnPouch = 0x81, kVnSack = 0x82;
    constexpr uint32_t kVnPotions = 0x51, kVnShield = 0x54, kVnQuest = 0x55;
    for (uint32_t bag : {kVnPack, kVnPouch, kVnSack}) VnTestItemSet(bag, 0, 0);
    VnTestItemSet(kVnPotions, 12, 0x80000, 7);
    VnTestItemSet(kVnShield, 8, 0);
    ItCliItemInfo quest{};  // data type 6: never listed
    quest.id = kVnQuest;
    quest.data.type = 6;
    quest.quantity = 1;
    quest.complete = 1;
    quest.constIndex = ITEM_CONST_NONE;
    quest.profession = ITEM_PROFESSION_NONE;
    quest.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&quest);
    ItCliBagSet(kVnInventory, 0, 0x500, kVnPack, 10);
    ItCliBagSet(kVnInventory, 1, 0x501, kVnPouch, 10);
    ItCliBagSet(kVnInventory, 2, 0x502, kVnSack, 10);
    ItCliItemPlace(kVnInventory, kVnPotions, 0, 0);
    ItCliItemPlace(kVnInventory, kVnShield, 1, 0);
    ItCliItemPlace(kVnInventory, kVnQuest, 2, 0);

    const FrameId pane = OpenPane({}, VN_KIND_SELL);
    const FrameId inv = FrGetChild(pane, VN_SELL_INVENTORY);
    ASSERT_NE(inv, 0u);
    FrameId entry = 0;
    FrSendMsg(inv, VN_INV_GET_ENTRY, kVnPotions, reinterpret_cast<FrWord>(&entry));
    ASSERT_NE(entry, 0u);
    FrSendMsg(inv, VN_INV_GET_ENTRY, kVnQuest, reinterpret_cast<FrWord>(&entry));
    EXPECT_EQ(entry, 0u);
    // The first shown item is selected: the whole stack of 7 at 12 a piece.
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_QUANTITY, 0, 0), 7u);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_TOTAL, 0, 0), 84u);
    const FrameId detail = FrGetChild(pane, VN_SELL_DETAIL);
    EXPECT_TRUE(Shown(FrGetChild(detail, VN_SELL_ITEM_QUANTITY)));
    // Headings: the bag's name; a bag with nothing shown has text 1041 around it.
    const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(inv, VN_INV_CHILD_LIST));
    auto heading = [&](uint32_t bag) {
        Array<char16_t> text;
        CtlTextGet(FrGetChild(rows, bag + 1), &text);
        return std::u16string(text.begin(), text.end());
    };
    auto encoded = [](EncodedText t) {
        std::u16string s(t);
        return s + u'\0';
    };
    EXPECT_EQ(heading(0), encoded(ItCliItemGetName(kVnPack, 2, 0)));
    EXPECT_EQ(heading(2), encoded(TextEncodeFmt(1041, TEXT_PARAM_TEXT1,
                                                ItCliItemGetName(kVnSack, 2, 0), TEXT_PARAM_END)));

    // Hiding bag 0 moves the selection to the shield in bag 1.
    const FrameId bags = FrGetChild(inv, VN_INV_CHILD_BAGS);
    CtlSend64(FrGetChild(bags, 0));
    EXPECT_EQ(PrGetFlag(61), 0u);
    uint32_t item = 0;
    FrSendMsg(detail, VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, kVnShield);
    EXPECT_FALSE(Shown(FrGetChild(detail, VN_SELL_ITEM_QUANTITY)));  // a single piece
    // The shield's bag goes: nothing shown is left, the selection is cleared.
    ItCliBagRemove(kVnInventory, 1);
    EXPECT_FALSE(Shown(detail));
    EXPECT_FALSE(Enabled(pane, VN_SELL_BTN_SELL));
    EXPECT_EQ(FrGetState(FrGetChild(bags, 1)) & FRAME_STATE_DISABLED, FRAME_STATE_DISABLED);

    // Bag 0 again: its potions are selected; a double click on them sells them all.
    CtlSend64(FrGetChild(bags, 0));
    FrSendMsg(inv, VN_INV_GET_ENTRY, kVnPotions, reinterpret_cast<FrWord>(&entry));
    ASSERT_NE(entry, 0u);
    EXPECT_TRUE(Shown(detail));
    FrameMouseMsg twice{0, 1, 5, 5, 1, 1, 0};
    FrMsgSendTop(entry, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&twice), 0);
    EXPECT_EQ(g_vnSent, (std::vector<std::string>{"11:0:1:84"}));
    EXPECT_EQ(g_vnSellQuantities, (std::vector<uint32_t>{kVnPotions, 7}));
    FrDestroy(window);
    ConstTextSetServices(nullptr);
    PrUnload();
    PrSetHooks(nullptr);
}

TEST_F(VnPaneTest, AProfessionButtonIsASquareToggleForAnyProfessionAtFirst) {
    const FrameId b = Make(VnProfessionButton, CTLBTN_STYLE_TOGGLE, 50, 50);
    EXPECT_EQ(FrSendMsg(b, VN_PROF_GET, 0, 0), VN_PROF_ANY);
    EXPECT_NE(FrHasHandler(b, CtlBtnProc), 0u);
    const FrSize s = FrMeasure(b, FrSize{400, 400});
    EXPECT_FLOAT_EQ(s.width, 32.0f);
    EXPECT_FLOAT_EQ(s.height, 32.0f);
    CtlNotes().clear();
    CtlSend64(b);
    EXPECT_EQ(CtlQuery66(b), 1u);
    EXPECT_NE(CtlNotesJoin().find("7:"), std::string::npos);  // checked
    FrDestroy(b);
}

}  // namespace
