// The trader panes and the hero unlocking pane in the vendor window, fed as
// the character client's receive side feeds them, purchases recorded.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnCustomize.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/Vn/VnUnlockHero.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Engine/frame/FrTip.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Ui/UiCtlScrollView.h"
#include "Engine/frame/FrText.h"
#include "VnTestItems.h"
#include "client/core/PrApi.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/ConstText.h"

namespace {

// The recorder writes ids in decimal, so the axe, 0x71, shows up as 113 in the expected strings.
constexpr uint32_t kVtInventory = 3, kVtAxe = 0x71, kVtBow = 0x72, kVtStaff = 0x73;

// A global, because the recorder is installed as a plain function and has no fixture to write to.
// It outlives a test, so SetUp empties it.
std::vector<std::string> g_vtSent;

// Stands in for the sending of a transaction and writes it down as type:gold given:count
// given:gold received, followed by ":give id" for each item given and ":id x quantity", without
// spaces, for each item received. Buying the axe for 100 gives "12:100:0:0:113x1". The unnamed
// pointer parameter is left out of the string.
uint32_t pVtTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven, const uint32_t* given,
                     const uint32_t*, uint32_t goldReceived, uint32_t countReceived,
                     const uint32_t* ids, const uint32_t* quantities) {
    std::string s = std::to_string(type) + ":" + std::to_string(goldGiven) + ":" +
                    std::to_string(countGiven) + ":" + std::to_string(goldReceived);
    for (uint32_t i = 0; i < countGiven; ++i) s += ":give " + std::to_string(given[i]);
    // The quantities may be null, in which case each item received is written as x1.
    for (uint32_t i = 0; i < countReceived; ++i)
        s += ":" + std::to_string(ids[i]) + "x" + std::to_string(quantities ? quantities[i] : 1);
    g_vtSent.push_back(s);
    // Reports 1 for every transaction. A test plays a refusal later, through ChCliVendorFailed.
    return 1;
}

// Stores a complete item in no bag. Setting an id a second time gives the item new data, which the
// tests use to shrink a stack or to run many cases over one id.
void pVtItem(uint32_t id, uint32_t profession, uint8_t type = 0, uint32_t flags = 0,
             uint32_t quantity = 1, const ItCliModifier* modifier = nullptr) {
    ItCliItemInfo i{};
    // The count follows from the pointer, so the two cannot disagree: null means no modifiers,
    // anything else exactly one.
    i.modifierCount = modifier ? 1 : 0;
    i.modifiers = modifier;
    i.id = id;
    i.data.type = type;
    i.data.flags = flags;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = profession;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// Drives the panes without a network. Requests end in g_vtSent through pVtTransact, and the tests
// play the answers by calling the ChCliVendor functions. SetUp registers the panes that Open
// depends on.
class VnTradeTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_vtSent.clear();
        CharCliInit();
        // Prices, quotes and gold changes reach the open pane through this broadcast; without it
        // the buttons would not follow them.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnSetTransactProc(pVtTransact);
        VnFrameSetPane(VN_KIND_TRADE_BUY, VnTradeBuy);
        VnFrameSetPane(VN_KIND_TRADE_SELL, VnTradeSell);
        VnFrameSetPane(VN_KIND_UNLOCK_HERO, VnUnlockHero);
        VnFrameSetPane(VN_KIND_CUSTOMIZE, VnCustomize);
        ItCliInventorySet(kVtInventory, 1);
        // One gold less than the quote of 100 in the first test, which needs Buy to start out
        // disabled.
        ItCliGoldSet(kVtInventory, 99, 0);
        pVtItem(kVtAxe, 1);
        pVtItem(kVtBow, 0);
        pVtItem(kVtStaff, ITEM_PROFESSION_NONE);
    }
    void TearDown() override {
        for (uint32_t k :
             {VN_KIND_TRADE_BUY, VN_KIND_TRADE_SELL, VN_KIND_UNLOCK_HERO, VN_KIND_CUSTOMIZE})
            VnFrameSetPane(k, nullptr);
        VnSetTransactProc(nullptr);
        // The sale test installs its own text services; they are removed here so that later tests
        // do not use them.
        ConstTextSetServices(nullptr);
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Opens a window holding one page and returns the page's pane. The defaults suit the plain
    // trader tests; word carries the price when the customising pane is opened.
    FrameId Open(uint32_t kind, uint32_t category = 3, uint32_t unit = 1, uint32_t word = 0) {
        VnOpenRecord record{kind, 9, word, 1};
        record.words[0] = category;
        record.words[1] = unit;
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // Notifies the pane directly with code 6 and does not check the button's state, which is why
    // tests assert Enabled before a click that matters.
    static void Click(FrameId pane, uint32_t child) {
        FrNotifyParent(FrGetChild(pane, child), 6, 0, 0);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    // A frame of 0 counts as not shown. Where the difference between hidden and absent matters,
    // the test asserts first that the frame exists.
    static bool Shown(FrameId f) { return f && (FrGetState(f) & FRAME_STATE_HIDDEN) == 0; }
    static uint32_t State(FrameId pane) { return FrSendMsg(pane, VN_TRADE_GET_STATE, 0, 0); }
    // Returns the frame whose children are the goods, keyed by item id. Looking up an id that is
    // not listed gives 0, so the tests use it to check membership.
    static FrameId Rows(FrameId pane) {
        return CtlQuery7FFFFFFC(FrGetChild(pane, VN_TRADE_BUY_LIST));
    }
    FrameId window = 0;
};

TEST_F(VnTradeTest, TraderGoodsShowTheirPricesAndABuyPaysTheQuote) {
    const FrameId pane = Open(VN_KIND_TRADE_BUY);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    // 0x999 is unknown and the axe repeats: both skipped.
    const uint32_t ids[] = {kVtAxe, 0x999, kVtBow, kVtAxe};
    // Runs parallel to ids. The second axe entry carries 7, and the check for 120 below shows that
    // the first one wins.
    const uint32_t prices[] = {120, 5, 0, 7};
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 4, ids, prices);
    const FrameId axe = FrGetChild(Rows(pane), kVtAxe), bow = FrGetChild(Rows(pane), kVtBow);
    ASSERT_NE(axe, 0u);
    ASSERT_NE(bow, 0u);
    EXPECT_EQ(FrGetChild(Rows(pane), 0x999), 0u);
    EXPECT_EQ(FrSendMsg(axe, VN_TRADE_ITEM_GET_PRICE, 0, 0), 120u);
    // A price of 0 shows "unknown" in place of the gold.
    EXPECT_TRUE(Shown(FrGetChild(axe, VN_TRADE_ITEM_GOLD)));
    EXPECT_FALSE(Shown(FrGetChild(axe, VN_TRADE_ITEM_TXT_UNKNOWN)));
    EXPECT_FALSE(Shown(FrGetChild(bow, VN_TRADE_ITEM_GOLD)));
    EXPECT_TRUE(Shown(FrGetChild(bow, VN_TRADE_ITEM_TXT_UNKNOWN)));

    // Selecting 0 clears the selection, and with nothing selected there is nothing to ask a quote
    // for.
    FrSendMsg(pane, VN_TRADE_SELECT, 0, 0);
    EXPECT_FALSE(Enabled(pane, VN_TRADE_BUY_BTN_QUOTE));
    FrSendMsg(pane, VN_TRADE_SELECT, kVtAxe, 0);
    ASSERT_TRUE(Enabled(pane, VN_TRADE_BUY_BTN_QUOTE));
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    // The pane goes from browsing to asked, then quoted once the matching answer arrives, then
    // waiting after Buy, and back to browsing when the purchase is done.
    EXPECT_EQ(State(pane), VN_TRADE_BUY_ASKED);
    EXPECT_FALSE(Enabled(pane, VN_TRADE_BUY_BTN_QUOTE));
    ChCliVendorQuote(kVtBow, 10);  // not the item asked about
    EXPECT_EQ(State(pane), VN_TRADE_BUY_ASKED);
    // 99 gold against a quote of 100: Buy waits for the gold.
    ChCliVendorQuote(kVtAxe, 100);
    EXPECT_EQ(State(pane), VN_TRADE_QUOTED);
    EXPECT_TRUE(Shown(FrGetChild(pane, VN_TRADE_BUY_DETAIL)));
    EXPECT_FALSE(Shown(FrGetChild(pane, VN_TRADE_BUY_BTN_QUOTE)));
    EXPECT_FALSE(Enabled(pane, VN_TRADE_BUY_BTN_BUY));
    // No click or new selection is needed: the gold change alone makes the pane look at Buy again,
    // and 100 against 100 is enough.
    ItCliGoldSet(kVtInventory, 100, 0);
    ASSERT_TRUE(Enabled(pane, VN_TRADE_BUY_BTN_BUY));
    Click(pane, VN_TRADE_BUY_BTN_BUY);
    ASSERT_EQ(g_vtSent.size(), 1u);
    // Type 12, 100 gold given, no items given, no gold received, one item 113.
    EXPECT_EQ(g_vtSent[0], "12:100:0:0:113x1");
    EXPECT_EQ(State(pane), VN_TRADE_BUY_WAITING);
    ChCliVendorDone(VN_KIND_TRADE_SELL);  // another pane's answer
    EXPECT_EQ(State(pane), VN_TRADE_BUY_WAITING);
    // Only an answer for the pane's own kind ends the wait.
    ChCliVendorDone(VN_KIND_TRADE_BUY);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    // The row drops its listed price of 120 for the quoted 100.
    EXPECT_EQ(FrSendMsg(axe, VN_TRADE_ITEM_GET_PRICE, 0, 0), 100u);  // the price paid
    EXPECT_FALSE(Shown(FrGetChild(pane, VN_TRADE_BUY_DETAIL)));
}

// Code 10 says the good is gone: it leaves the list after a quote request,
// but a purchase that fails with it keeps the list whole.
TEST_F(VnTradeTest, GoneGoodsLeaveTheListOnlyAfterAQuoteRequest) {
    // Plenty of gold, so that Buy is enabled and the failure is the one played below.
    ItCliGoldSet(kVtInventory, 500, 0);
    const FrameId pane = Open(VN_KIND_TRADE_BUY);
    const uint32_t ids[] = {kVtAxe, kVtBow};
    const uint32_t prices[] = {50, 60};
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 2, ids, prices);
    FrSendMsg(pane, VN_TRADE_SELECT, kVtAxe, 0);
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    ChCliVendorQuote(kVtAxe, 50);
    Click(pane, VN_TRADE_BUY_BTN_BUY);
    // The pane is waiting for a purchase here, past the quote request, so the axe must stay in the
    // list.
    ChCliVendorFailed(VN_KIND_TRADE_BUY, 10);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    EXPECT_NE(FrGetChild(pane, VN_TRADE_BUY_MSG_BOX), 0u);
    EXPECT_NE(FrGetChild(Rows(pane), kVtAxe), 0u);

    FrSendMsg(pane, VN_TRADE_SELECT, kVtBow, 0);
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    // No quote has arrived yet, so this failure answers the request itself and takes out the bow,
    // the item asked about. The axe is untouched.
    ChCliVendorFailed(VN_KIND_TRADE_BUY, 10);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    EXPECT_EQ(FrGetChild(Rows(pane), kVtBow), 0u);
    EXPECT_NE(FrGetChild(Rows(pane), kVtAxe), 0u);
    // A failure while browsing is nobody's: the box stays the one shown.
    const FrameId box = FrGetChild(pane, VN_TRADE_BUY_MSG_BOX);
    ChCliVendorFailed(VN_KIND_TRADE_BUY, 3);
    EXPECT_EQ(FrGetChild(pane, VN_TRADE_BUY_MSG_BOX), box);
}

TEST_F(VnTradeTest, ANewSelectionOrTabChangeDropsTheQuote) {
    const FrameId pane = Open(VN_KIND_TRADE_BUY);
    const uint32_t ids[] = {kVtAxe, kVtBow};
    const uint32_t prices[] = {5, 6};
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 2, ids, prices);
    FrSendMsg(pane, VN_TRADE_SELECT, kVtAxe, 0);
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    ChCliVendorQuote(kVtAxe, 5);
    // Choosing another item while a quote is open ends the quote, so the axe's price cannot be
    // used to buy the bow.
    FrSendMsg(pane, VN_TRADE_SELECT, kVtBow, 0);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    EXPECT_EQ(FrSendMsg(pane, VN_TRADE_GET_QUOTE, 0, 0), 0u);
    EXPECT_TRUE(Enabled(pane, VN_TRADE_BUY_BTN_QUOTE));
    // Leaves the pane asked but not answered, so the tab change below is tested on a pending
    // request, not on a quote.
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    FrSendMsg(window, VN_FRAME_ADD_PAGE, 0, 0);  // the window's tab change
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    // A price list while a quote is open rebuilds the list from browsing.
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    ChCliVendorQuote(kVtBow, 6);
    // A count of 1 sends the axe alone. The bow's absence afterwards shows that a new list
    // replaces the old one and is not added to it.
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 1, ids, prices);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    EXPECT_EQ(FrGetChild(Rows(pane), kVtBow), 0u);
}

// Category 257: the character's profession picks the button and the goods.
TEST_F(VnTradeTest, ProfessionButtonsFilterTheGoods) {
    // The loop writes through the row of player 7, so the row has to exist first.
    CharCliPlayerSet(7, 50, u"Ana");
    CharCliSetControlled(50, 7);
    struct Case {
        uint32_t profession;  // the character's primary profession
        uint32_t checkedButton;
        bool axe, bow, staff;  // professions 1, 0 and 11
    };
    // Profession 0 checks button 10, which shows the goods of profession 0 and those of none.
    // Profession 1 checks button 0, which shows its own goods alone.
    const Case cases[] = {{0, 10, false, true, true}, {1, 0, true, false, false}};
    for (const Case& c : cases) {
        // Set before the pane opens, because the pane takes its checked button from the character
        // and no test click changes it.
        CharCliPlayerGetRow(7)->words[5] = c.profession;
        const FrameId pane = Open(VN_KIND_TRADE_BUY, VN_TRADE_CATEGORY_PROFESSIONS);
        const uint32_t ids[] = {kVtAxe, kVtBow, kVtStaff};
        const uint32_t prices[] = {1, 2, 3};
        ChCliVendorPrices(VN_KIND_TRADE_BUY, 3, ids, prices);
        // Goes through all the buttons, so a second checked one would fail as well.
        for (uint32_t b = 0; b < VN_TRADE_PROF_BUTTONS; ++b)
            EXPECT_EQ(CtlQuery66(FrGetChild(pane, VN_TRADE_BUY_PROF_FIRST + b)) != 0,
                      b == c.checkedButton)
                << "profession " << c.profession << " button " << b;
        const FrameId rows = Rows(pane);
        EXPECT_EQ(Shown(FrGetChild(rows, kVtAxe)), c.axe) << c.profession;
        EXPECT_EQ(Shown(FrGetChild(rows, kVtBow)), c.bow) << c.profession;
        EXPECT_EQ(Shown(FrGetChild(rows, kVtStaff)), c.staff) << c.profession;
        // Each case opens its own window. Destroying this one keeps an old pane from hearing the
        // next price list.
        FrDestroy(window);
    }
    // Without category 257 no buttons.
    const FrameId plain = Open(VN_KIND_TRADE_BUY, 14);
    EXPECT_EQ(FrGetChild(plain, VN_TRADE_BUY_PROF_FIRST), 0u);
}

TEST_F(VnTradeTest, SellCategoriesListTheirItems) {
    struct Case {
        uint8_t type;
        uint32_t flags;
        uint32_t category;
        bool listed;
        const ItCliModifier* modifier = nullptr;
    };
    // Two values of the same modifier: with 0 a type 8 item is listed in category 257, with 2 it
    // is not.
    const ItCliModifier plain{ITEM_MOD_603, 0}, special{ITEM_MOD_603, 2};
    const Case cases[] = {
        {11, 0x20, 11, true},
        {11, 0, 11, false},
        {11, 0x120, 11, false},
        {11, 0, 258, true},
        {11, 0x20, 258, false},
        {11, 0x20000, 258, false},
        {14, 0x100, 14, true},
        {31, 0, 31, true},
        {30, 0, 31, false},
        {8, 0, 257, false},  // no modifier 603 reads as 46
        {8, 0, 257, true, &plain},
        {8, 0, 257, false, &special},
        {8, 0x800000, 257, false, &plain},
        {11, 0x20, 99, false},
    };
    for (const Case& c : cases) {
        // The id is the same for each row, and the new data takes the place of the last row's.
        pVtItem(0x90, 0, c.type, c.flags, 1, c.modifier);
        // The filter answers 0 for an item to list and nonzero for one to leave out, hence the
        // comparison.
        EXPECT_EQ(VnTradeSellFilter(0x90, c.category) == 0, c.listed)
            << "type " << int(c.type) << " flags " << c.flags << " category " << c.category;
    }
    EXPECT_NE(VnTradeSellFilter(0x91, 11), 0u);  // unknown item
}

// The record the units tip is built from, as the tip frame receives it.
TEST_F(VnTradeTest, ASaleTakesOneTradeUnitAtTheQuotedPrice) {
    PrHooks ph{};
    // The timer hooks do nothing; the test has no timers to run.
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    TimeSetContextTime(1000, 1);  // the preferences read the context's clock
    PrUnload();
    PrLoad();
    PrSetFlag(61, 1);  // bag 0 shown
    ItCliBagSet(kVtInventory, 0, 0x500, 0x80, 10);
    pVtItem(0x81, 0, 11, 0x20 | 0x80000, 30);  // 30 pieces: three units of 10
    pVtItem(0x82, 0, 11, 0x20 | 0x80000, 4);   // below one unit
    ItCliItemPlace(kVtInventory, 0x81, 0, 0);
    ItCliItemPlace(kVtInventory, 0x82, 0, 1);
    const FrameId pane = Open(VN_KIND_TRADE_SELL, 11, 10);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    // 0x999 is in no bag. Its price arrives with the others and must do no harm.
    const uint32_t ids[] = {0x81, 0x82, 0x999};
    const uint32_t prices[] = {40, 16, 1};
    ChCliVendorPrices(VN_KIND_TRADE_SELL, 3, ids, prices);
    FrameId entry = 0;
    // The inventory writes the item's frame through the pointer. As entry starts at 0, an item
    // without a frame is caught by the assertion below.
    FrSendMsg(FrGetChild(pane, VN_TRADE_SELL_INVENTORY), VN_INV_GET_ENTRY, 0x81,
              reinterpret_cast<FrWord>(&entry));
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(FrSendMsg(entry, VN_TRADE_ITEM_GET_PRICE, 0, 0), 40u);
    // Sold in units of 10, the item's tip names the unit: three whole units of
    // 10 (text 1060 {name, units, unit size}); the item's name is the literal text 7.
    static const ConstTextServices literals{
        [](uint32_t textId, const ConstTextParam* p, uint32_t count) -> ConstEncodedText {
            // A lookup with a single string parameter becomes text 7; any other keeps its own id.
            // That makes the item's name predictable while text 1060 stays recognisable.
            return TextEncodeId(count == 1 && p[0].tag == TEXT_PARAM_STR1 ? 7 : textId);
        },
        nullptr};
    // Has to come before the hover, which builds the tip's text. The services object is static, so
    // the pointer stays good until TearDown clears it.
    ConstTextSetServices(&literals);
    FrTipHover(entry);
    const FrameId tip = FrTipGetFrame();
    ASSERT_NE(tip, 0u);
    Array<char16_t> line;
    FrSendMsg(FrGetChild(tip, GM_TIP_ITEM_DESCRIPTION2), CTLTEXTML_GETENCODED, 0,
              reinterpret_cast<FrWord>(&line));
    // Checked before the buffer is read as a string that ends in a zero.
    ASSERT_GT(line.Count(), 0u);
    const std::u16string shown(line.Data());
    const std::u16string name(TextEncodeId(7));
    // 30 pieces in units of 10 give the 3, and the 10 is the unit passed to Open.
    EXPECT_EQ(shown,
              std::u16string(TextEncodeFmt(1060, TEXT_PARAM_TEXT1, name.c_str(), TEXT_PARAM_NUM1, 3,
                                           TEXT_PARAM_NUM2, 10, TEXT_PARAM_END)));
    FrTipHover(0);

    // The small stack cannot be quoted.
    const uint32_t small = 0x82, big = 0x81;
    // The notification carries the address of the id, not the id itself. The stack of 4 is below
    // the unit of 10, so Quote stays disabled.
    FrNotifyParent(FrGetChild(pane, VN_TRADE_SELL_INVENTORY), VN_INV_NOTIFY_SELECTED,
                   reinterpret_cast<FrWord>(&small), 0);
    EXPECT_FALSE(Enabled(pane, VN_TRADE_SELL_BTN_QUOTE));
    FrNotifyParent(FrGetChild(pane, VN_TRADE_SELL_INVENTORY), VN_INV_NOTIFY_SELECTED,
                   reinterpret_cast<FrWord>(&big), 0);
    ASSERT_TRUE(Enabled(pane, VN_TRADE_SELL_BTN_QUOTE));
    Click(pane, VN_TRADE_SELL_BTN_QUOTE);
    EXPECT_EQ(State(pane), VN_TRADE_SELL_ASKED);
    // Differs from the listed 40, so the 42 in the recorded sale shows that the quote was used.
    ChCliVendorQuote(big, 42);
    EXPECT_EQ(State(pane), VN_TRADE_QUOTED);
    ASSERT_TRUE(Enabled(pane, VN_TRADE_SELL_BTN_SELL));
    Click(pane, VN_TRADE_SELL_BTN_SELL);
    ASSERT_EQ(g_vtSent.size(), 1u);
    // Type 13, no gold given, one item given, 42 gold received, and item 0x81 written as 129.
    EXPECT_EQ(g_vtSent[0], "13:0:1:42:give 129");
    EXPECT_EQ(State(pane), VN_TRADE_SELL_WAITING);
    // The quoted stack falls below a unit: the sale is done.
    pVtItem(big, 0, 11, 0x20 | 0x80000, 5);
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
    ChCliVendorDone(VN_KIND_TRADE_SELL);  // finds the pane browsing
    EXPECT_EQ(State(pane), VN_TRADE_BROWSING);
}

// Hero records of 30 words: id, profession (word 3), flags (word 8).
std::vector<uint32_t> pVtHeroes(std::vector<std::pair<uint32_t, uint32_t>> heroes) {
    // Records lie end to end, as ChCliVendorHeroes takes a count and one pointer: record n starts
    // at word n times CH_VENDOR_HERO_WORDS.
    std::vector<uint32_t> words;
    for (auto [id, flags] : heroes) {
        std::vector<uint32_t> r(CH_VENDOR_HERO_WORDS, 0);
        r[0] = id;
        r[3] = 2;
        r[8] = flags;
        words.insert(words.end(), r.begin(), r.end());
    }
    return words;
}

TEST_F(VnTradeTest, HeroesUnlockForTheirPriceInRewardPoints) {
    // Hero 1 costs 300 points, hero 2 500 (rows {?, price, ?, name, ?, description}).
    TableChunk heroes = ZeroTable("HERO", 6, CONST_HEROES);
    // Rows of 6 words with the price in word 1: hero 1's price is word 7, hero 2's is word 13.
    heroes.words[6 + 1] = 300;
    heroes.words[12 + 1] = 500;
    const std::vector<uint8_t> file = MakeTableFile({heroes});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    const uint32_t price1 = 300;
    // 299 points, one short, so that the button can later be seen to change on the last point.
    CharCliPointsSet(VN_HERO_POINTS, price1 - 1);
    const FrameId pane = Open(VN_KIND_UNLOCK_HERO);
    ASSERT_NE(pane, 0u);
    // Hero 40 is past the table's 38 heroes, hero 2 is already unlocked.
    const std::vector<uint32_t> words = pVtHeroes({{1, 0}, {40, 0}, {2, 2}, {1, 0}});
    // Hero 1 comes twice in this list, which the pane has to accept.
    ChCliVendorHeroes(VN_KIND_UNLOCK_HERO, 4, words.data());
    const FrameId rows =
        CtlQuery7FFFFFFC(FrGetChild(FrGetChild(pane, VN_HERO_LIST), VN_HERO_LIST_VIEW));
    EXPECT_NE(FrGetChild(rows, 1), 0u);
    EXPECT_NE(FrGetChild(rows, 2), 0u);
    EXPECT_EQ(FrGetChild(rows, 40), 0u);
    // The flags value 2 in the record marks hero 2 as unlocked; hero 1 came with 0.
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_IS_UNLOCKED, 2, 0), 1u);
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_IS_UNLOCKED, 1, 0), 0u);

    // A hero of a profession past the table's shows its detail without one.
    std::vector<uint32_t> odd = pVtHeroes({{3, 0}});
    // Replaces the profession word that pVtHeroes filled with 2.
    odd[3] = 40;
    ChCliVendorHeroes(VN_KIND_UNLOCK_HERO, 1, odd.data());
    FrSendMsg(pane, VN_HERO_SELECT, 3, 0);
    EXPECT_TRUE(Enabled(pane, VN_HERO_BTN_UNLOCK));  // hero 3 costs nothing here
    FrSendMsg(window, VN_FRAME_ADD_PAGE, 0, 0);      // a tab change keeps the selection
    EXPECT_TRUE(Enabled(pane, VN_HERO_BTN_UNLOCK));
    FrSendMsg(pane, VN_HERO_SELECT, 2, 0);  // owned: nothing to unlock
    EXPECT_FALSE(Enabled(pane, VN_HERO_BTN_UNLOCK));
    FrSendMsg(pane, VN_HERO_SELECT, 1, 0);  // one point short
    EXPECT_FALSE(Enabled(pane, VN_HERO_BTN_UNLOCK));
    // The detail: the name as a heading (font 8), the profession in font 7,
    // the description in a scrolling view.
    const FrameId detail = FrGetChild(FrGetChild(pane, VN_HERO_LIST), VN_HERO_LIST_DETAIL);
    EXPECT_EQ(FrGetFont(FrGetChild(detail, 1)), 8u);
    EXPECT_EQ(FrGetFont(FrGetChild(detail, 2)), 7u);
    EXPECT_TRUE(FrHasHandler(FrGetChild(detail, 3), UiCtlScrollView));
    // Hero 1 is still selected, and reaching exactly 300 points enables the button without
    // selecting it again.
    CharCliPointsSet(VN_HERO_POINTS, price1);
    ASSERT_TRUE(Enabled(pane, VN_HERO_BTN_UNLOCK));
    Click(pane, VN_HERO_BTN_UNLOCK);
    // While the answer is pending the button stays disabled, so the same unlock cannot be sent
    // twice.
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_GET_BUSY, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_HERO_BTN_UNLOCK));
    // A failure ends the wait with the box; a success after it is nobody's.
    ChCliVendorFailed(VN_KIND_UNLOCK_HERO, 3);
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_GET_BUSY, 0, 0), 0u);
    EXPECT_NE(FrGetChild(pane, VN_HERO_MSG_BOX), 0u);
    // The pane is no longer waiting, so this success must not mark hero 1 as unlocked.
    ChCliVendorDone(VN_KIND_UNLOCK_HERO);
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_IS_UNLOCKED, 1, 0), 0u);
    // After the failure the same hero can be tried again. This time the success arrives during the
    // wait and counts.
    Click(pane, VN_HERO_BTN_UNLOCK);
    ChCliVendorDone(VN_KIND_UNLOCK_HERO);
    EXPECT_EQ(FrSendMsg(pane, VN_HERO_IS_UNLOCKED, 1, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_HERO_BTN_UNLOCK));
}

// Items that may be customised: data flag 0x2000000, and either already
// customised or free of the blocking words.
TEST_F(VnTradeTest, CustomisationListsOnlyItemsThatCanBeCustomised) {
    struct Case {
        uint32_t flags, customized, byte75, word10;
        bool listed;
    };
    // The first row holds the highest values listed for an uncustomised item, 1 and 127. The last
    // two each go one past a single limit, byte75 at 2 and word10 at 128. The third row exceeds
    // both, yet is listed because it is already customised.
    const Case cases[] = {
        {0x2000000, 0, 1, 127, true}, {0, 0, 0, 0, false},           {0x2000000, 1, 5, 500, true},
        {0x2000000, 0, 2, 0, false},  {0x2000000, 0, 0, 128, false},
    };
    for (const Case& c : cases) {
        // Filled in by hand, since pVtItem has no parameters for customized, byte75 and word10.
        ItCliItemInfo i{};
        i.id = 0x95;
        i.data.flags = c.flags;
        i.customized = c.customized;
        i.byte75 = c.byte75;
        i.word10 = c.word10;
        i.quantity = 1;
        i.complete = 1;
        i.constIndex = ITEM_CONST_NONE;
        i.profession = ITEM_PROFESSION_NONE;
        i.material = ITEM_MATERIAL_NONE;
        ItCliItemSet(&i);
        EXPECT_EQ(VnCustomizeFilter(0x95, 0) == 0, c.listed) << c.flags << " " << c.byte75;
    }
}

TEST_F(VnTradeTest, CustomisingPaysThePriceAndAsksFirstForAMarkedItem) {
    ItCliGoldSet(kVtInventory, 199, 0);
    // The pane reads its price from the record's third field, here 200.
    const FrameId pane = Open(VN_KIND_CUSTOMIZE, 0, 0, 200);  // the price: 200 gold
    ASSERT_NE(pane, 0u);
    // Kept for the whole test: the marked item further down is this same record stored again with
    // word17 set.
    ItCliItemInfo i{};
    i.id = 0x96;
    i.data.flags = 0x2000000;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
    const uint32_t plain = 0x96;
    const FrameId inv = FrGetChild(pane, VN_CUST_INVENTORY);
    FrNotifyParent(inv, VN_INV_NOTIFY_SELECTED, reinterpret_cast<FrWord>(&plain), 0);
    EXPECT_TRUE(Shown(FrGetChild(pane, VN_CUST_DETAIL)));
    EXPECT_FALSE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));  // one gold short
    // The selection is unchanged; reaching exactly 200 gold is what enables the button.
    ItCliGoldSet(kVtInventory, 200, 0);
    ASSERT_TRUE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));
    // Cleared and chosen again, the button follows the item.
    FrNotifyParent(inv, VN_INV_NOTIFY_SELECTED, 0, 0);
    EXPECT_FALSE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));
    FrNotifyParent(inv, VN_INV_NOTIFY_SELECTED, reinterpret_cast<FrWord>(&plain), 0);
    ASSERT_TRUE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));
    Click(pane, VN_CUST_BTN_CUSTOMIZE);
    ASSERT_EQ(g_vtSent.size(), 1u);
    // Type 4, 200 gold given, one item given, nothing received, and item 0x96 written as 150.
    EXPECT_EQ(g_vtSent[0], "4:200:1:0:give 150");
    EXPECT_EQ(FrSendMsg(pane, VN_CUST_IS_WAITING, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));
    ChCliVendorFailed(VN_KIND_CUSTOMIZE, 3);
    EXPECT_EQ(FrSendMsg(pane, VN_CUST_IS_WAITING, 0, 0), 0u);
    EXPECT_NE(FrGetChild(pane, VN_CUST_MSG_BOX), 0u);
    // The item is still selected and the gold is still 200, so the button returns as soon as the
    // wait ends.
    EXPECT_TRUE(Enabled(pane, VN_CUST_BTN_CUSTOMIZE));

    // Word 17 set: the question first; refused, nothing goes out; accepted, the item.
    i.word17 = 1;
    // The id is unchanged, so the next click works on the same selected item, now with word17 set.
    ItCliItemSet(&i);
    Click(pane, VN_CUST_BTN_CUSTOMIZE);
    FrameId confirm = FrGetChild(pane, VN_CUST_CONFIRM);
    ASSERT_NE(confirm, 0u);
    // Still the first transaction alone: the click opened the question and sent nothing.
    EXPECT_EQ(g_vtSent.size(), 1u);
    // Code 7 is the refusal and code 6, further down, the acceptance; both carry the item's id.
    FrNotifyParent(confirm, 7, plain, 0);
    EXPECT_EQ(g_vtSent.size(), 1u);
    // Removed by hand, so that the box looked up after the next click is the one that click
    // opened.
    FrDestroy(confirm);
    Click(pane, VN_CUST_BTN_CUSTOMIZE);
    confirm = FrGetChild(pane, VN_CUST_CONFIRM);
    ASSERT_NE(confirm, 0u);
    FrNotifyParent(confirm, 6, plain, 0);
    ASSERT_EQ(g_vtSent.size(), 2u);
    // The accepted question sends the same transaction as an unmarked item does.
    EXPECT_EQ(g_vtSent[1], "4:200:1:0:give 150");
}

}  // namespace
