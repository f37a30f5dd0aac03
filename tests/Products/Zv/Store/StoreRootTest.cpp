// The store root's page flow: its requests, the answers' statuses, the
// states the answers and the pages' notifications lead to, and answers that
// break the store's limits. The answers are posted to the root as the
// server client posts them (platform event: event id, size, record).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/StoreHooksPart.h"
#include "Products/Zv/Ui/UiError.h"
#include "StoreTestTable.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

namespace {

std::vector<std::string>& Requests() {
    static std::vector<std::string> r;
    return r;
}
std::vector<uint32_t>& PurchaseCodes() {
    static std::vector<uint32_t> c;
    return c;
}

const StoreRequestHooks kStoreRootRequests = {
    [](uint32_t word) { Requests().push_back("29:" + std::to_string(word)); },
    [] { Requests().push_back("39"); },
    [] { Requests().push_back("48"); },
    [](uint32_t count, const uint32_t* codes, const uint32_t* quantities, const uint32_t*,
       const char16_t* const*) {
        Requests().push_back("54");
        PurchaseCodes().assign(codes, codes + count);
        for (uint32_t i = 0; i < count; ++i) PurchaseCodes().push_back(quantities[i]);
    },
    [] { Requests().push_back("45"); },
    [](const uint32_t*, const char16_t* const*) { Requests().push_back("31"); },
    [](const char16_t*, const char16_t*) { Requests().push_back("36"); },
};

// The account: game 1 owned.
const StoreAccountHooks kStoreRootAccount = {[](uint32_t) -> uint64_t { return 1; },
                                             [](uint32_t) -> uint64_t { return 0; },
                                             [](uint16_t) { return 0u; },
                                             [] { return 1u; },
                                             [] { return 0u; },
                                             nullptr,
                                             nullptr};

class StoreRootTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        ASSERT_TRUE(StoreTest::Load());
        Requests().clear();
        PurchaseCodes().clear();
        StoreSetHooksPart(&StoreHooks::requests, &kStoreRootRequests);
        StoreSetHooksPart(&StoreHooks::account, &kStoreRootAccount);
        StoreCreateRecord record = {7, 4, 0};
        m_store = FrCreate(m_parent, 64, 4, CStoreRoot, reinterpret_cast<FrWord>(&record), nullptr);
    }
    void TearDown() override {
        if (FrIsValid(m_store)) FrDestroy(m_store);
        StoreSetHooksPart(&StoreHooks::requests, nullptr);
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        ControlTextTest::TearDown();
        ConstTableReset();
    }
    void Post(uint32_t id, const void* record, uint32_t size) {
        FrPlatformEventMsg m{{id, 0, size}, record};
        FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
    }
    void Opening(uint32_t status) {
        const uint32_t r[1] = {status};
        Post(GC_EVENT_STORE_VALUE, r, sizeof(r));
    }
    void Catalogue(uint32_t currency = 1, uint32_t mode = 0, uint32_t count = 0) {
        GcCatalogRecord c{};
        c.second = currency;
        c.first = mode;
        c.count = count;
        Post(GC_EVENT_STORE_CATALOG, &c, sizeof(c));
    }
    StoreRootView View() {
        StoreRootView v{};
        EXPECT_EQ(StoreRootGetView(m_store, &v), 1u);
        return v;
    }
    FrameId Child(uint32_t id) { return FrGetChild(m_store, id); }
    void Notify(uint32_t child, uint32_t code, FrWord word1 = 0) {
        FrNotifyParent(Child(child), code, word1, 0);
    }
    FrameId m_store = 0;
};

TEST_F(StoreRootTest, OpensWithTheWordAndShowsTheStartPageOnceTheCatalogueIsIn) {
    ASSERT_TRUE(FrIsValid(m_store));
    EXPECT_EQ(Requests(), std::vector<std::string>{"29:7"});
    EXPECT_EQ(View().state, uint32_t(StoreStateLinkChoice));
    EXPECT_EQ(View().forward, -1);
    // While the opening request is under way only the network wait is up.
    EXPECT_NE(Child(STORE_CHILD_NET_WAIT), 0u);
    for (uint32_t id = 0; id < STORE_PAGE_COUNT; ++id) EXPECT_EQ(Child(id), 0u) << id;
    Opening(0);
    EXPECT_EQ(Requests().back(), "39");
    EXPECT_EQ(Child(STORE_CHILD_NET_WAIT), 0u);
    EXPECT_EQ(View().accountLink, 2u);
    Catalogue(2, 1);
    EXPECT_EQ(View().state, uint32_t(StoreStateStart));
    EXPECT_EQ(View().cart->currency, 2u);
    EXPECT_EQ(View().cart->entryFlags, 4u);
    // The start page's children; the logo is not shown there.
    for (uint32_t id : {STORE_CHILD_NAV_BAR, STORE_CHILD_START_PAGE, STORE_CHILD_TOP_BAR})
        EXPECT_NE(Child(id), 0u) << id;
    EXPECT_EQ(Child(STORE_CHILD_LOGO), 0u);
    EXPECT_EQ(Child(STORE_CHILD_CATEGORIES), 0u);
    EXPECT_TRUE(FrIsEnabled(m_store));
}

TEST_F(StoreRootTest, OpeningStatusesLeadToTheirRequestsAndDialogs) {
    Opening(176);
    EXPECT_EQ(Requests().back(), "48");
    EXPECT_EQ(View().accountLink, 0u);
    Opening(11);
    EXPECT_NE(Child(STORE_CHILD_ERROR_OPEN_11), 0u);
    EXPECT_EQ(Child(STORE_CHILD_ERROR_OPEN), 0u);
    Opening(5);
    EXPECT_NE(Child(STORE_CHILD_ERROR_OPEN), 0u);
    // Dismissing the opening error in the link-choice state closes the store.
    CtlNotes().clear();
    Notify(STORE_CHILD_ERROR_OPEN, 6);
    EXPECT_EQ(CtlNotes(), std::vector<std::string>{"6:0"});
    // A short record is not read.
    const size_t requests = Requests().size();
    Post(GC_EVENT_STORE_VALUE, nullptr, 0);
    EXPECT_EQ(Requests().size(), requests);
}

TEST_F(StoreRootTest, RetryOfAFailedOpeningSendsItAgain) {
    Opening(5);
    Notify(STORE_CHILD_ERROR_OPEN, 7);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"29:7", "29:7"}));
    EXPECT_NE(Child(STORE_CHILD_NET_WAIT), 0u);
}

TEST_F(StoreRootTest, CatalogueOutsideItsLimitsIsRefusedAsAFailure) {
    struct Case {
        uint32_t currency, mode, count;
    };
    for (const Case c : {Case{4, 0, 0}, Case{0, 4, 0}, Case{0, 0, 79}}) {
        Opening(0);
        Catalogue(c.currency, c.mode, c.count);
        EXPECT_NE(Child(STORE_CHILD_ERROR_CATALOG), 0u);
        EXPECT_EQ(View().state, uint32_t(StoreStateLinkChoice));
        EXPECT_EQ(View().cart->currency, 0u);
        EXPECT_EQ(Child(STORE_CHILD_NAV_BAR), 0u);
        FrDestroy(Child(STORE_CHILD_ERROR_CATALOG));
    }
    // A failed status: the same dialog; its retry asks for the catalogue again.
    GcCatalogRecord failed{};
    failed.result = 9;
    Post(GC_EVENT_STORE_CATALOG, &failed, sizeof(failed));
    ASSERT_NE(Child(STORE_CHILD_ERROR_CATALOG), 0u);
    Notify(STORE_CHILD_ERROR_CATALOG, 7);
    EXPECT_EQ(Requests().back(), "39");
    // A record shorter than the catalogue is not read.
    const uint32_t word = 0;
    Post(GC_EVENT_STORE_CATALOG, &word, sizeof(word));
    EXPECT_EQ(View().state, uint32_t(StoreStateLinkChoice));
}

TEST_F(StoreRootTest, GroupsCartAndCheckoutOfAnUnlinkedAccount) {
    Opening(176);
    Catalogue();
    ASSERT_EQ(View().state, uint32_t(StoreStateStart));
    FrBroadcast(StoreEvtShowGroup, 1, 0);
    EXPECT_EQ(View().state, uint32_t(StoreStateShop1));
    EXPECT_NE(Child(STORE_CHILD_CATEGORIES), 0u);
    EXPECT_NE(Child(STORE_CHILD_STORE), 0u);
    EXPECT_NE(Child(STORE_CHILD_LOGO), 0u);
    // Children of the start page stay alive, disabled.
    ASSERT_NE(Child(STORE_CHILD_START_PAGE), 0u);
    EXPECT_FALSE(FrIsEnabled(Child(STORE_CHILD_START_PAGE)));
    // A product into the cart: the cart is usable, checkout leads to the link pages.
    StoreCart* cart = const_cast<StoreCart*>(View().cart);
    StoreCartAdd(cart, 19);
    EXPECT_EQ(View().forward, int32_t(StoreStateLinkChoice));
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_CHECKOUT);
    EXPECT_EQ(View().state, uint32_t(StoreStateLinkChoice));
    EXPECT_EQ(View().back, int32_t(StoreStateShop1));
    // Cancel goes back to the shop.
    Notify(STORE_CHILD_BTN_CANCEL, 6);
    EXPECT_EQ(View().state, uint32_t(StoreStateShop1));
    // Choosing a new account on the link page, then Next: state 3; Prev: 4.
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_CHECKOUT);
    Notify(STORE_CHILD_LINK_EXISTING, 7, 0);
    EXPECT_EQ(View().forward, int32_t(StoreStateCreateAccount));
    Notify(STORE_CHILD_BTN_NEXT, 6);
    EXPECT_EQ(View().state, uint32_t(StoreStateCreateAccount));
    Notify(STORE_CHILD_BTN_PREV, 6);
    EXPECT_EQ(View().state, uint32_t(StoreStateLinkChoice));
    // The existing account chosen with both fields filled: LoginNext links it.
    Notify(STORE_CHILD_LINK_EXISTING, 6, 1);
    EXPECT_EQ(View().state, uint32_t(StoreStateLinkLogin));
    EXPECT_EQ(View().forward, int32_t(STORE_FORWARD_MARKER));
    EXPECT_TRUE(FrIsEnabled(Child(STORE_CHILD_LOGIN_NEXT)));
    Notify(STORE_CHILD_LOGIN_NEXT, 6);
    EXPECT_EQ(Requests().back(), "36");
    EXPECT_EQ(View().accountLink, 1u);
    EXPECT_NE(Child(STORE_CHILD_WAIT_ACCOUNT), 0u);
    // The link answered and the catalogue in: on to the checkout, the start
    // page behind it.
    Opening(0);
    EXPECT_EQ(View().accountLink, 1u);
    EXPECT_EQ(Child(STORE_CHILD_WAIT_ACCOUNT), 0u);
    Catalogue();
    EXPECT_EQ(View().state, uint32_t(StoreStateCheckout));
    EXPECT_EQ(View().back, int32_t(StoreStateStart));
    EXPECT_EQ(View().accountLink, 2u);
}

TEST_F(StoreRootTest, LinkedCheckoutAndEmptyingTheCartThere) {
    Opening(0);
    Catalogue();
    FrBroadcast(StoreEvtShowGroup, 0, 0);
    StoreCart* cart = const_cast<StoreCart*>(View().cart);
    StoreCartAdd(cart, 19);
    EXPECT_EQ(View().forward, int32_t(StoreStateCheckout));
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_CHECKOUT);
    EXPECT_EQ(View().state, uint32_t(StoreStateCheckout));
    // The checkout page reports its fields complete: the purchase button is enabled.
    EXPECT_FALSE(FrIsEnabled(Child(STORE_CHILD_CHECKOUT_NEXT)));
    Notify(STORE_CHILD_CHECKOUT, 6, 1);
    EXPECT_EQ(View().forward, int32_t(STORE_FORWARD_MARKER));
    EXPECT_TRUE(FrIsEnabled(Child(STORE_CHILD_CHECKOUT_NEXT)));
    // A quantity of 0 disables the purchase; emptying the cart goes back.
    StoreCartSetQuantity(cart, 19, 0);
    EXPECT_EQ(View().forward, -1);
    EXPECT_FALSE(FrIsEnabled(Child(STORE_CHILD_CHECKOUT_NEXT)));
    StoreCartRemove(cart, 19);
    EXPECT_EQ(View().state, uint32_t(StoreStateShop0));
}

TEST_F(StoreRootTest, PurchaseAndItsAnswers) {
    Opening(0);
    Catalogue();
    FrBroadcast(StoreEvtShowGroup, 0, 0);
    StoreCart* cart = const_cast<StoreCart*>(View().cart);
    StoreCartAdd(cart, 19);
    StoreCartAdd(cart, 19);
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_CHECKOUT);
    Notify(STORE_CHILD_CHECKOUT_NEXT, 6);
    EXPECT_EQ(Requests().back(), "54");
    EXPECT_EQ(PurchaseCodes(), (std::vector<uint32_t>{3, 2}));  // item code of 19, quantity
    EXPECT_FALSE(FrIsEnabled(m_store));
    EXPECT_NE(Child(STORE_CHILD_WAIT_PURCHASE), 0u);
    // Word 2 of 4 breaks the answer's limit: refused, the failure dialog opens.
    GcStoreWordsRecord answer{};
    answer.words[1] = 4;
    Post(GC_EVENT_STORE_PURCHASE, &answer, sizeof(answer));
    EXPECT_EQ(Child(STORE_CHILD_WAIT_PURCHASE), 0u);
    EXPECT_NE(Child(STORE_CHILD_ERROR_PURCHASE), 0u);
    EXPECT_EQ(View().state, uint32_t(StoreStateCheckout));
    EXPECT_EQ(cart->purchased, 0u);
    Notify(STORE_CHILD_ERROR_PURCHASE, 6);
    EXPECT_TRUE(FrIsEnabled(m_store));
    // A good answer with an amount: confirmed.
    answer.words[1] = 1;
    const float amount = 25.0f;
    std::memcpy(&answer.words[5], &amount, 4);
    Post(GC_EVENT_STORE_PURCHASE, &answer, sizeof(answer));
    EXPECT_EQ(View().state, uint32_t(StoreStateConfirm));
    EXPECT_EQ(View().forward, int32_t(STORE_FORWARD_MARKER));
    EXPECT_EQ(cart->purchased, 1u);
    // Continuing from the confirmation empties the cart and shows the start page.
    Notify(STORE_CHILD_CONFIRM, 7);
    EXPECT_EQ(View().state, uint32_t(StoreStateStart));
    EXPECT_TRUE(cart->lines.Empty());
}

TEST_F(StoreRootTest, LeavingAsksFirstOnlyWithACart) {
    Opening(0);
    Catalogue();
    StoreCart* cart = const_cast<StoreCart*>(View().cart);
    StoreCartAdd(cart, 19);
    CtlNotes().clear();
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_LEAVE);
    EXPECT_NE(Child(STORE_CHILD_LEAVE_BOX), 0u);
    EXPECT_TRUE(CtlNotes().empty());
    StoreCartClear(cart);
    FrDestroy(Child(STORE_CHILD_LEAVE_BOX));
    Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_LEAVE);
    EXPECT_EQ(CtlNotes(), std::vector<std::string>{"6:0"});
    // The store's destruction sends the closing request.
    FrDestroy(m_store);
    EXPECT_EQ(Requests().back(), "45");
}

TEST(StoreTheme, StatesAndShownProducts) {
    // The start page uses its own row whatever product was shown.
    StoreTheme t = StoreThemeFor(StoreStateStart, 16);
    EXPECT_EQ(t.model, 0u);
    EXPECT_EQ(t.colour[0], 77.0f);
    EXPECT_EQ(t.colour[1], 37.0f);
    EXPECT_EQ(t.colour[2], 26.0f);
    EXPECT_EQ(t.music, 0u);
    // Product 16 in state 9: model 2, colour (60, 25, 39), the closing music id.
    t = StoreThemeFor(StoreStateShop0, 16);
    EXPECT_EQ(t.model, 2u);
    EXPECT_EQ(t.colour[0], 60.0f);
    EXPECT_EQ(t.colour[2], 39.0f);
    EXPECT_EQ(t.music, STORE_MUSIC_CLOSED);
    EXPECT_EQ(StoreThemeFor(StoreStateShop0, 29).model, 3u);
    EXPECT_EQ(StoreThemeFor(StoreStateShop0, 29).music, 0x6838b489u);
    // Products outside the table (and 100) take the state's row.
    EXPECT_EQ(StoreThemeFor(StoreStateShop1, 49).model, 4u);
    EXPECT_EQ(StoreThemeFor(StoreStateShop1, 100).model, 4u);
    EXPECT_EQ(StoreThemeFor(StoreStateCheckout, 18).colour[2], 97.0f);
}

TEST(StorePageTable, RowsAndStates) {
    const StorePageDef* t = StorePageTable();
    EXPECT_STREQ(reinterpret_cast<const char*>(t[0].name),
                 reinterpret_cast<const char*>(u"BtnCancel"));
    EXPECT_EQ(std::u16string(t[16].name), u"NavBar");
    EXPECT_EQ(t[16].stateMask, 0x780u);
    EXPECT_EQ(t[13].stateMask, 0x7FFu & ~0x100u);  // the logo: all but 8
    EXPECT_EQ(t[11].zOrder, -1);
    // Every state but 8 shows the logo and at least one other child.
    for (uint32_t s = 0; s < STORE_STATE_COUNT; ++s) {
        uint32_t shown = 0;
        for (uint32_t id = 0; id < STORE_PAGE_COUNT; ++id) shown += (t[id].stateMask >> s) & 1;
        EXPECT_GE(shown, s == 1 ? 2u : 3u) << s;
    }
    EXPECT_EQ(std::u16string(StoreStateForm(0)), u"Store-Checkout");
    EXPECT_EQ(StoreStateForm(1), nullptr);
    EXPECT_EQ(std::u16string(StoreStateForm(5)), u"Store-Link");
}

}  // namespace

namespace {

// Frames of the shop with a product in the cart are laid out, updated and
// painted: the cart list opens below the navigation bar.
TEST_F(StoreRootTest, ShopFramesLayOutUpdateAndPaint) {
    Opening(0);
    Catalogue();
    FrBroadcast(StoreEvtShowGroup, 0, 0);
    StoreCartAdd(const_cast<StoreCart*>(View().cart), 19);
    FrSetPosition(Child(STORE_CHILD_NAV_BAR), FrPoint{400, 500}, FrSize{290, 32});
    for (int i = 0; i < 20; ++i) {
        float dt = 0.05f;
        FrMsgBroadcastSystem(FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
        Paint();
    }
    const FrameId list = FrGetChild(Child(STORE_CHILD_NAV_BAR), STORE_NAV_LIST);
    FrSize size{};
    FrGetGeometry(list, nullptr, &size, nullptr, nullptr);
    EXPECT_GT(size.height, 300.0f);  // open: close to 370
    EXPECT_EQ(size.width, 375.0f);
}

}  // namespace
