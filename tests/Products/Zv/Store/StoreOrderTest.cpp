// The checkout page and its forms inside the store root: the quote of the
// cart and its answers, the ready bits the root follows, the payment and
// address rules, the purchase record the root sends (byte offsets and the
// strings' order) and the wiping of card fields. Answers are posted as the
// server client posts them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StorePhone.h"
#include "Products/Zv/StoreHooksPart.h"
#include "Products/Zv/Ui/UiStart.h"
#include "StoreTestTable.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

namespace {

// What the recording hooks below write and the tests read back. words and strings are shared by
// the purchase, the account and the link request, so they hold whichever was sent last; purchases
// and accounts count the sends, so a request sent twice would show.
struct Sent {
    std::vector<std::vector<uint32_t>> quotes;  // codes then quantities
    std::vector<uint32_t> codes, quantities, words;
    std::vector<std::u16string> strings;
    uint32_t purchases = 0;
    uint32_t accounts = 0;
};
// The hook lambdas capture nothing, so they need a record they can reach without a context
// argument. It outlives a single test, which is why SetUp assigns a fresh one.
Sent& S() {
    static Sent s;
    return s;
}

// Filled by position, so the order of the lambdas must follow the members of StoreRequestHooks.
// The fourth, sixth and seventh record their arguments and the others swallow the call. Some tests
// pass the recording members straight to the send functions, without a page.
const StoreRequestHooks kRequests = {
    [](uint32_t) {},
    [] {},
    [] {},
    [](uint32_t count, const uint32_t* codes, const uint32_t* quantities, const uint32_t* words,
       const char16_t* const* strings) {
        // Everything is copied here because StorePurchaseSend zeroes its record after the call; a
        // kept pointer would read back as empty text.
        ++S().purchases;
        S().codes.assign(codes, codes + count);
        S().quantities.assign(quantities, quantities + count);
        // Word 1 is the payment type: a purchase with type 4 gives 0, 4, 0, 0, 0.
        S().words.assign(words, words + 5);
        S().strings.clear();
        // The fourteen strings have a fixed order, which the tests rely on by index: 5 is the card
        // number, 7 the expiry date, 13 the security code.
        for (int i = 0; i < 14; ++i) S().strings.push_back(strings[i]);
    },
    [] {},
    [](const uint32_t* words, const char16_t* const* strings) {
        // The account request has five words, the first three being birth year, month and day and
        // the last the login option, and sixteen strings from the login name at 0 to the e-mail
        // address at 15.
        ++S().accounts;
        S().words.assign(words, words + 5);
        S().strings.assign(strings, strings + 16);
    },
    [](const char16_t* login, const char16_t* password) {
        // The link request has no words, so S().words keeps what an earlier request left there.
        S().strings = {login, password};
    }};

// Constant answers, whatever the argument, also filled by position. The tests vary the account's
// situation through the opening status given to OpenStore, not through these hooks.
const StoreAccountHooks kStoreOrderAccount = {[](uint32_t) -> uint64_t { return 1; },
                                              [](uint32_t) -> uint64_t { return 0; },
                                              [](uint16_t) { return 0u; },
                                              [] { return 1u; },
                                              [] { return 0u; },
                                              nullptr,
                                              nullptr};

using StoreTest::Code;

// Builds a quote answer in its word layout: 0 is the status, 2 the currency, 9 the number of
// methods, 10 to 25 their types and 26 to 41 their data. A method {13, 7} in third place becomes
// words[12] = 13 and words[28] = 7. Words not named stay 0, amounts included.
StoreQuoteAnswer Answer(uint32_t status, uint32_t currency,
                        std::vector<std::pair<uint32_t, uint32_t>> methods = {}) {
    StoreQuoteAnswer a{};
    a.words[0] = status;
    a.words[2] = currency;
    // The count is the full size of the list, while the loop below copies no more than 16 entries.
    a.words[9] = uint32_t(methods.size());
    // The types have 16 words, from 10 up to 26 where the data begins; a seventeenth type would
    // overwrite the first method's data.
    for (size_t i = 0; i < methods.size() && i < 16; ++i) {
        a.words[10 + i] = methods[i].first;
        a.words[26 + i] = methods[i].second;
    }
    return a;
}
// Amounts travel as the bit pattern of a float inside a uint32_t word. A plain assignment would
// convert the value and turn 1.5 into 1.
void SetAmount(StoreQuoteAnswer* a, uint32_t word, float v) { std::memcpy(&a->words[word], &v, 4); }

// The data word of a method without data. A method with any other value here is applied by the
// form when the quote arrives, and that includes 0, as the answers with {8, 0} and {1, 0} show.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Runs the real store root under the test parent with its outgoing requests replaced by recorders.
// Tests drive it from both ends: Post and Quote deliver server answers, while Type, Pick and
// PickIndex change a control and then send the notification its form listens for. Timers advance
// only through FrTimerTick, so waiting times are exact.
class StoreOrderTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a store that was never created.
        ASSERT_TRUE(StoreTest::LoadWithCountries());
        S() = Sent{};
        StoreSetHooksPart(&StoreHooks::requests, &kRequests);
        StoreSetHooksPart(&StoreHooks::account, &kStoreOrderAccount);
        // Flattens one quote request into a single vector, codes first: one line with item code 3
        // and quantity 2 is recorded as {3, 2}.
        StoreSetHooksPart(&StoreHooks::quote, [](uint32_t n, const uint32_t* c, const uint32_t* q) {
            std::vector<uint32_t> v(c, c + n);
            v.insert(v.end(), q, q + n);
            S().quotes.push_back(v);
        });
        // Fixes the year the expiry list starts from, so that index 0 is 2026 and index 1 is 2027
        // whatever the clock says.
        StoreSetHooksPart(&StoreHooks::payYear, [] { return 2026u; });
    }
    void TearDown() override {
        // The store goes before the hooks are cleared, so a request made while it closes still
        // finds them. The check covers tests that open no store and leave m_store at 0.
        if (FrIsValid(m_store)) FrDestroy(m_store);
        StoreSetHooksPart(&StoreHooks::requests, nullptr);
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        StoreSetHooksPart(&StoreHooks::quote, nullptr);
        // The limit is set outside the fixture's own state and would carry over into the next
        // test.
        StoreCheckoutSetQuoteRetryLimit(0);
        StoreSetHooksPart(&StoreHooks::payYear, nullptr);
        ControlTextTest::TearDown();
        ConstTableReset();
    }
    // Delivers a record the way a platform event arrives. The size is an argument of its own, so a
    // test can announce fewer bytes than a full record to check the length test of the receiver.
    void Post(uint32_t id, const void* record, uint32_t size) {
        // Both the message and the record live on the caller's stack. That is enough because the
        // broadcast is handled before it returns; the tests read its effects on the next line.
        FrPlatformEventMsg m{{id, 0, size}, record};
        FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
    }
    void Quote(const StoreQuoteAnswer& a) { Post(GC_EVENT_STORE_CHECKOUT, &a, sizeof(a)); }
    // The root with its opening status (0 linked, 176 without a store
    // account) and an empty catalogue in currency 1.
    void OpenStore(uint32_t status) {
        StoreCreateRecord record = {0, 0, 0};
        m_store = FrCreate(m_parent, 64, 4, CStoreRoot, reinterpret_cast<FrWord>(&record), nullptr);
        // The opening answer is one word, the status, and it is posted before the catalogue.
        const uint32_t opened[1] = {status};
        Post(GC_EVENT_STORE_VALUE, opened, sizeof(opened));
        GcCatalogRecord c{};
        // second carries the currency; the rest of the record stays zero.
        c.second = 1;
        Post(GC_EVENT_STORE_CATALOG, &c, sizeof(c));
    }
    // The root, linked, with product 19 twice (item code 3) in the cart, on the checkout page.
    void OpenCheckout() {
        OpenStore(0);
        FrBroadcast(StoreEvtShowGroup, 0, 0);
        StoreRootView v{};
        StoreRootGetView(m_store, &v);
        // The view hands the cart out as const. The cast lets the test edit the same cart the root
        // works with, so that the checkout page sees the lines added here.
        m_cart = const_cast<StoreCart*>(v.cart);
        // Adding the same product twice gives one line of quantity 2, not two lines; the quote
        // test sees this as {3, 2}.
        StoreCartAdd(m_cart, 19);
        StoreCartAdd(m_cart, 19);
        // Stands for a press of the checkout entry: the notification is sent in the name of the
        // navigation bar, which is how the root hears of it.
        FrNotifyParent(FrGetChild(m_store, STORE_CHILD_NAV_BAR), STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
        // A failed ASSERT leaves this helper but not the test that called it. Callers therefore
        // wrap OpenCheckout in ASSERT_NO_FATAL_FAILURE, or they would go on with a page of 0.
        ASSERT_EQ(View().state, uint32_t(StoreStateCheckout));
        ASSERT_NE(Page(), 0u);
    }
    // Takes a new snapshot at each call, so a check made after an event does not read the state
    // from before it.
    StoreRootView View() {
        StoreRootView v{};
        StoreRootGetView(m_store, &v);
        return v;
    }
    // Looked up anew each time rather than cached; a missing child gives 0, which the tests use to
    // check for absence.
    FrameId Page() { return FrGetChild(m_store, STORE_CHILD_CHECKOUT); }
    FrameId Pay() { return FrGetChild(Page(), STORE_CHECKOUT_CHILD_PAYMENT); }
    FrameId Bill() { return FrGetChild(Page(), STORE_CHECKOUT_CHILD_BILLING); }
    // The ready bits are 1 for the billing address, 2 for the payment form, 4 for a good quote and
    // 8 for the cart's lines. The root lets the order go forward when they add up to 15.
    uint32_t Bits() { return StoreCheckoutGetReadyBits(Page()); }
    // Setting the text does not tell the form anything, so code 6 is sent afterwards in the name
    // of the edit field. Each call thus causes exactly one re-check, which the tests that count
    // notifications depend on.
    static void Type(FrameId form, uint32_t id, const char16_t* text) {
        const FrameId f = FrGetChild(form, id);
        CtlEditSetText(f, text);
        FrNotifyParent(f, 6, 0, 0);
    }
    // The buffer starts zeroed, so an empty field compares equal to u"".
    static std::u16string Text(FrameId form, uint32_t id) {
        char16_t buf[128] = {};
        CtlEditGetText(FrGetChild(form, id), 128, buf);
        return buf;
    }
    // Picks the list item whose value is value, as the user would.
    static void Pick(FrameId form, uint32_t id, uint32_t value) {
        const FrameId list = FrGetChild(form, id);
        for (uint32_t k = 0; k < CtlQuery68P(list); ++k)
            if (CtlQuery72Args(list, k) == value) {
                // The selection is set before the notification because the form reads the list's
                // current item when it is notified.
                CtlSend75W(list, k);
                FrNotifyParent(list, 6, k, 0);
                return;
            }
        // Not a fatal failure: the selection stays as it was and the test continues, so later
        // checks may fail as a consequence.
        ADD_FAILURE() << "no item of value " << value;
    }
    // Chooses by position, for lists whose order is the point, such as months and years: index 2
    // of a month list is March. The index is not checked against the length of the list.
    static void PickIndex(FrameId form, uint32_t id, uint32_t index) {
        const FrameId list = FrGetChild(form, id);
        CtlSend75W(list, index);
        FrNotifyParent(list, 6, index, 0);
    }
    static bool Shown(FrameId form, uint32_t id) { return FrIsShown(FrGetChild(form, id)) != 0; }
    // The least that completes the address with a country that needs no state. The second street
    // line is left alone, so text typed there before the call survives.
    void FillBilling() {
        Type(Bill(), STORE_BILL_STREET1, u"1 Main Street");
        Type(Bill(), STORE_BILL_CITY, u"Springfield");
        Type(Bill(), STORE_BILL_POSTAL, u"12345");
        Pick(Bill(), STORE_BILL_COUNTRY_LIST, Code("FR"));
    }
    // 0 until OpenStore has run.
    FrameId m_store = 0;
    // Borrowed from the root's view and valid only while the store exists; the fixture does not
    // free it.
    StoreCart* m_cart = nullptr;
};

// Follows one quote from request to display: the delayed request, the amounts in the summary, the
// method list built from the answer, and the ready bits that result.
TEST_F(StoreOrderTest, QuoteOfTheCartFillsTheSummaryAndThePaymentMethods) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    // The page's own first quote is replaced by the root's refresh a second later.
    FrTimerTick(0.5f);
    EXPECT_TRUE(S().quotes.empty());
    // Together with the half second before, 1.1 seconds have passed, just beyond the one-second
    // delay. One request means the page's first quote and the refresh did not both go out.
    FrTimerTick(0.6f);
    ASSERT_EQ(S().quotes.size(), 1u);
    EXPECT_EQ(S().quotes[0], (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(Bits(), 8u);  // no line of quantity 0

    // Subtotal 10, total 11.5, a discount of 1.5 (word 6), words 5 and 7 at 0 and below.
    StoreQuoteAnswer a = Answer(0, 1, {{1, kNone}, {3, kNone}, {13, 7}, {2, kNone}});
    // Words 4 to 8 are the amounts. Here 4, 6 and 8 are positive, 5 is still 0 from Answer, and 7
    // is set below zero.
    SetAmount(&a, 4, 10.0f);
    SetAmount(&a, 6, 1.5f);
    SetAmount(&a, 7, -2.0f);
    SetAmount(&a, 8, 11.5f);
    Quote(a);
    const FrameId sum = FrGetChild(Page(), STORE_CHECKOUT_CHILD_SUMMARY);
    // Amount child, its label, shown.
    const struct {
        // The child number of a label is that of its amount plus 5, and the two must be shown or
        // hidden together.
        uint32_t amount, label;
        bool shown;
    } rows[] = {{2, 7, true}, {1, 6, false}, {0, 5, true}, {3, 8, false}, {4, 9, true}};
    // Three positive amounts give three visible rows. Amounts of 0 and -2 give none, so a row
    // needs a value above zero.
    for (const auto& r : rows) {
        EXPECT_EQ(Shown(sum, r.amount), r.shown) << r.amount;
        EXPECT_EQ(Shown(sum, r.label), r.shown) << r.label;
    }
    // Type 3 has no item; the items carry their slots; the method with data is applied.
    const FrameId list = FrGetChild(Pay(), STORE_PAY_METHOD_LIST);
    // Four methods were sent and one of them has no item, which leaves three.
    ASSERT_EQ(CtlQuery68P(list), 3u);
    std::vector<uint32_t> slots;
    // The value of an item is the method's slot in the answer, not its type and not its place in
    // the list. With slot 1 skipped, the item at index 1 has the value 2; reading the type by list
    // index would pick the wrong method.
    for (uint32_t k = 0; k < 3; ++k) slots.push_back(CtlQuery72Args(list, k));
    EXPECT_EQ(slots, (std::vector<uint32_t>{0, 2, 3}));
    // The selected item leads to slot 2, the method {13, 7}, the only one of the four with data.
    EXPECT_EQ(CtlQuery72Args(list, CtlQuery70P(list)), 2u);
    // Type 13: no field, the note, and the form is complete at once.
    EXPECT_FALSE(Shown(Pay(), STORE_PAY_NUMBER));
    // A hidden field must not count as missing, or a method without fields could never set bit 2.
    EXPECT_FALSE(Shown(Pay(), STORE_PAY_EXPIRY_MONTH));
    EXPECT_TRUE(Shown(Pay(), STORE_PAY_NOTE));
    // 14 in all: quote, payment and cart are ready, and bit 1 is absent because no address was
    // typed.
    EXPECT_EQ(Bits(), 4u | 2u | 8u);
    // A later quote leaves the methods alone.
    Quote(Answer(0, 1, {{1, kNone}}));
    // The second answer offers one method, yet the three items stay; rebuilding the list would
    // throw away the buyer's choice.
    EXPECT_EQ(CtlQuery68P(list), 3u);
}

TEST_F(StoreOrderTest, NotReadyAnswersAreAskedAgainUpToTheLimitThenTheErrorDialog) {
    // Set before the page opens, so it holds from the first answer on.
    StoreCheckoutSetQuoteRetryLimit(3);
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    // Sends the first request, which the counts in the loop start from.
    FrTimerTick(1.1f);
    // Each round answers the open request with "not ready" and waits for the next. The first round
    // goes from 1 request to 2 and the third from 3 to 4, which uses up the limit of 3 repeats.
    for (int i = 0; i < 3; ++i) {
        Quote(Answer(STORE_QUOTE_NOT_READY, 1));
        FrTimerTick(0.5f);
        EXPECT_EQ(S().quotes.size(), size_t(i + 1));  // not before a second
        FrTimerTick(0.6f);
        EXPECT_EQ(S().quotes.size(), size_t(i + 2));
    }
    // Three refusals are within the limit, so nothing is shown yet; the fourth one, posted next,
    // brings the dialog.
    EXPECT_EQ(FrGetChild(Page(), STORE_CHECKOUT_CHILD_QUOTE_ERROR), 0u);
    Quote(Answer(STORE_QUOTE_NOT_READY, 1));
    const FrameId dialog = FrGetChild(Page(), STORE_CHECKOUT_CHILD_QUOTE_ERROR);
    EXPECT_NE(dialog, 0u);
    FrTimerTick(2.0f);
    // Two seconds are twice the retry delay. The count staying at 4 shows that no repeat is
    // pending behind the dialog.
    EXPECT_EQ(S().quotes.size(), 4u);
    // The dialog's retry asks at once.
    FrNotifyParent(dialog, 7, 0, 0);
    // No time was advanced since the dialog's notification, so this fifth request did not wait for
    // the timer.
    EXPECT_EQ(S().quotes.size(), 5u);
    // Asking again does not make the quote good; bit 4 waits for an accepted answer.
    EXPECT_EQ(Bits() & 4u, 0u);
}

TEST_F(StoreOrderTest, AnswersBeyondTheRecordsLimitsAreFailedQuotes) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    const struct {
        // Each row spoils one thing: a currency of 4, a count of 14 methods, a currency with all
        // bits set, and a status other than 0.
        uint32_t status, currency, methods;
    } cases[] = {{0, 4, 1}, {0, 1, 14}, {0, 0xFFFFFFFF, 0}, {5, 1, 1}};
    for (const auto& c : cases) {
        // Removes the dialog of the previous case, so that the check below can only be met by a
        // new one.
        if (const FrameId old = FrGetChild(Page(), STORE_CHECKOUT_CHILD_QUOTE_ERROR))
            FrDestroy(old);
        StoreQuoteAnswer a = Answer(c.status, c.currency);
        // The count is written by hand because Answer would derive it from its list, and the case
        // needs a number of its own.
        a.words[9] = c.methods;
        // All 16 slots get a usable type, so a form that filled its list before checking the
        // limits would show items and fail the check for 0.
        for (uint32_t i = 0; i < 16; ++i) a.words[10 + i] = 1, a.words[26 + i] = kNone;
        Quote(a);
        EXPECT_NE(FrGetChild(Page(), STORE_CHECKOUT_CHILD_QUOTE_ERROR), 0u) << c.currency;
        EXPECT_EQ(Bits() & 4u, 0u);
        EXPECT_EQ(CtlQuery68P(FrGetChild(Pay(), STORE_PAY_METHOD_LIST)), 0u);
    }
    // A short record is not read.
    Post(GC_EVENT_STORE_CHECKOUT, Answer(0, 1).words, 40);
    // The answer would have been accepted at full length. Announced with 40 bytes, which is ten
    // words, it must not set bit 4.
    EXPECT_EQ(Bits() & 4u, 0u);
}

// Takes an order through its whole course: filling the forms, the single request, a failed answer,
// and a successful one that clears the card data.
TEST_F(StoreOrderTest, PurchaseCarriesTheTypedFieldsAndTheRecordsLayout) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    FrTimerTick(1.1f);
    Quote(Answer(0, 1, {{1, kNone}, {4, kNone}}));
    // Nothing applied: item 0 selected, the card form incomplete.
    EXPECT_EQ(Bits(), 4u | 8u);
    // Both methods have an item, so index 1 is the second one, type 4.
    PickIndex(Pay(), STORE_PAY_METHOD_LIST, 1);
    Type(Pay(), STORE_PAY_HOLDER, u"Ann Example");
    Type(Pay(), STORE_PAY_NUMBER, u"4111111111111111");
    Type(Pay(), STORE_PAY_SECURITY, u"123");  // type 4 wants 4 characters
    // Three characters are one short for type 4, although the other fields are filled.
    EXPECT_EQ(Bits() & 2u, 0u);
    Type(Pay(), STORE_PAY_SECURITY, u"1234");
    // The expiry lists have not been touched yet, so the choice they open with already counts as a
    // date.
    EXPECT_EQ(Bits() & 2u, 2u);
    // The security code is masked as typed.
    EXPECT_TRUE(
        FrTestStyle(FrGetChild(FrGetChild(Pay(), STORE_PAY_SECURITY), 0), CTLEDIT_STYLE_PASSWORD));
    // The bits are 14 at this point. The address is still empty, so the button stays off even
    // though the payment form is complete.
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_store, STORE_CHILD_CHECKOUT_NEXT)));
    // Index 2 and the index 1 below are sent as one string, "03/2027", with the month padded to
    // two digits.
    PickIndex(Pay(), STORE_PAY_EXPIRY_MONTH, 2);  // March
    PickIndex(Pay(), STORE_PAY_EXPIRY_YEAR, 1);   // 2027
    // The second line is optional. It is joined to the first with a line break, giving "1 Main
    // Street\nFlat 2" in the request.
    Type(Bill(), STORE_BILL_STREET2, u"Flat 2");
    FillBilling();
    EXPECT_EQ(Bits(), 15u);
    // On this page forward holds a marker instead of a state number, unlike the account pages,
    // where it names the next state.
    EXPECT_EQ(View().forward, int32_t(STORE_FORWARD_MARKER));
    ASSERT_TRUE(FrIsEnabled(FrGetChild(m_store, STORE_CHILD_CHECKOUT_NEXT)));

    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_CHECKOUT_NEXT), 6, 0, 0);
    ASSERT_EQ(S().purchases, 1u);
    EXPECT_EQ(S().codes, std::vector<uint32_t>{3});
    EXPECT_EQ(S().quantities, std::vector<uint32_t>{2});
    EXPECT_EQ(S().words, (std::vector<uint32_t>{0, 4, 0, 0, 0}));
    // The order is fixed by position. France has no state here, so the code sent is "Ot". The five
    // empty entries must stay in place to keep the security code at index 13.
    const std::vector<std::u16string> strings = {u"Ann Example",
                                                 u"1 Main Street\nFlat 2",
                                                 u"Springfield",
                                                 u"Ot",
                                                 u"FR",
                                                 u"4111111111111111",
                                                 u"12345",
                                                 u"03/2027",
                                                 u"",
                                                 u"",
                                                 u"",
                                                 u"",
                                                 u"",
                                                 u"1234"};
    EXPECT_EQ(S().strings, strings);
    // The order cannot change while it is on its way.
    EXPECT_FALSE(FrIsEnabled(FrGetChild(Page(), STORE_CHECKOUT_CHILD_CART)));

    // A failed purchase keeps the fields for the retry ...
    GcStoreWordsRecord failed{};
    // A result other than 0 makes this a failed purchase; the successful answer below leaves it at
    // 0.
    failed.result = 7;
    Post(GC_EVENT_STORE_PURCHASE, &failed, sizeof(failed));
    EXPECT_EQ(Text(Pay(), STORE_PAY_NUMBER), u"4111111111111111");
    // The cart was locked while the request was open and must be editable again once the answer
    // has failed.
    EXPECT_TRUE(FrIsEnabled(FrGetChild(Page(), STORE_CHECKOUT_CHILD_CART)));
    // ... a successful one empties the card fields and clears bits 2 and 8.
    GcStoreWordsRecord ok{};
    // Word 1 is the currency and word 2 the order number.
    ok.words[1] = 1;
    ok.words[2] = 5150;
    Post(GC_EVENT_STORE_PURCHASE, &ok, sizeof(ok));
    // The root has moved on to the confirmation, but the checkout page still exists; that is why
    // its fields can still be read and why they have to be emptied.
    EXPECT_EQ(View().state, uint32_t(StoreStateConfirm));
    for (uint32_t id : {STORE_PAY_NUMBER, STORE_PAY_SECURITY})
        EXPECT_EQ(Text(Pay(), id), u"") << id;
    // The holder's name is not one of the fields that are emptied.
    EXPECT_EQ(Text(Pay(), STORE_PAY_HOLDER), u"Ann Example");
    EXPECT_EQ(Bits() & (2u | 8u), 0u);
}

TEST_F(StoreOrderTest, TheRecordsOffsetsAndItsWipe) {
    // Offsets in bytes: card number 1268, security code 808, expiry 1420.
    StorePurchaseRecord r{};
    // Written by byte offset instead of by member, so that a member moved within the record makes
    // the test fail. The sizes include the terminator: "4111" is 5 characters of 2 bytes, so 10.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1268, u"4111", 10);
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 808, u"987", 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1420, u"01/29", 12);
    // The payment type as four bytes, lowest first, giving 12. It lies directly before the
    // security code at 808.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 804, "\x0c\0\0\0", 4);
    r.itemCount = 1;
    r.itemCodes[0] = 9;
    r.quantities[0] = 2;
    // The send function is called on its own, without a page, so the result depends on the record
    // alone.
    StorePurchaseSend(&r, kRequests.purchase);
    EXPECT_EQ(S().strings[5], u"4111");
    EXPECT_EQ(S().strings[13], u"987");
    EXPECT_EQ(S().strings[7], u"01/29");
    EXPECT_EQ(S().words[1], 12u);
    EXPECT_EQ(S().codes, std::vector<uint32_t>{9});
    const StorePurchaseRecord zero{};
    // Compares the complete record with zeros, so the item count, the codes and the quantities
    // must be wiped along with the card data.
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof(r)), 0);
}

// Types 8 and 9 also have a start date and an issue number. The test checks the order of the two
// dates first, then what each type writes into the purchase record.
TEST_F(StoreOrderTest, StartDateMustLieBeforeTheExpiry) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    FrTimerTick(1.1f);
    Quote(Answer(0, 1, {{8, 0}, {9, kNone}}));  // type 8 preselected
    EXPECT_TRUE(Shown(Pay(), STORE_PAY_NO_START));
    EXPECT_TRUE(Shown(Pay(), STORE_PAY_ISSUE));
    // This and the next three fields are filled in first so that the dates alone decide bit 2 in
    // the cases below.
    Type(Pay(), STORE_PAY_HOLDER, u"A");
    Type(Pay(), STORE_PAY_NUMBER, u"1");
    Type(Pay(), STORE_PAY_SECURITY, u"123");
    // The leading zero is there to be lost: the record holds the number 7.
    Type(Pay(), STORE_PAY_ISSUE, u"07");
    // Years: expiry 2026 + index, start 2000 + index; months: index + 1.
    const struct {
        uint32_t startYear, startMonth, expiryYear, expiryMonth;
        uint32_t complete;
    } cases[] = {{2010, 5, 2010, 5, 0},
                 {2010, 4, 2010, 5, 1},
                 {2026, 1, 2026, 1, 0},
                 {2026, 2, 2027, 1, 1},
                 {2025, 12, 2026, 1, 1}};
    for (const auto& c : cases) {
        // Expiry years begin at 2026; the earlier ones are checked through the start list.
        const uint32_t ey = c.expiryYear >= 2026 ? c.expiryYear : 2026;
        // The start year moves by as much as the expiry year was raised, which keeps the distance
        // between the dates. Start and expiry in 2010 become 2026 both, a shift of 16, so start
        // index 26 meets expiry index 0.
        const uint32_t sy =
            c.expiryYear >= 2026 ? c.startYear : c.startYear + (2026 - c.expiryYear);
        PickIndex(Pay(), STORE_PAY_EXPIRY_YEAR, ey - 2026);
        PickIndex(Pay(), STORE_PAY_EXPIRY_MONTH, c.expiryMonth - 1);
        PickIndex(Pay(), STORE_PAY_START_YEAR, sy - 2000);
        PickIndex(Pay(), STORE_PAY_START_MONTH, c.startMonth - 1);
        // Equal months are not enough, since the start must come earlier. The year counts before
        // the month: December 2025 against January 2026 is complete although 12 is greater than 1.
        EXPECT_EQ((Bits() & 2u) != 0, c.complete != 0) << c.startYear << "-" << c.startMonth;
    }
    // Type 8 with the box ticked sends no start date; the issue number as a number.
    PickIndex(Pay(), STORE_PAY_START_YEAR, 26);
    // The start date is now June 2026. It is chosen before the box is ticked so that there is
    // something to leave out.
    PickIndex(Pay(), STORE_PAY_START_MONTH, 5);
    // Setting the check mark changes only the button; the notification on the next line makes the
    // form act on it.
    FrSendMsg(FrGetChild(Pay(), STORE_PAY_NO_START), CTLBTN_SETCHECK, 1, 0);
    FrNotifyParent(FrGetChild(Pay(), STORE_PAY_NO_START), 7, 0, 0);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(Pay(), STORE_PAY_START_YEAR)));
    StorePurchaseRecord r{};
    // Asks the form to write its part into a record without sending anything, so that single
    // members can be checked.
    FrSendMsg(Pay(), STORE_PAY_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(r.payType, 8u);
    EXPECT_EQ(r.issueNumber, 7u);
    EXPECT_EQ(r.startMonth, 0u);
    EXPECT_EQ(r.startYear, 0u);
    // Type 9 always sends the chosen start date, its year's last two digits.
    PickIndex(Pay(), STORE_PAY_METHOD_LIST, 1);
    // The same record is used again. The zeros written for type 8 must be replaced, although the
    // box is still ticked and the lists kept their choice.
    FrSendMsg(Pay(), STORE_PAY_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(r.payType, 9u);
    EXPECT_EQ(r.startMonth, 6u);
    // 2026 is reduced to 26.
    EXPECT_EQ(r.startYear, 26u);
}

TEST_F(StoreOrderTest, SecurityCodeLengthByType) {
    // Covers types 1 to 13. The function gives the least number of characters: 4 for types 4 and
    // 5, and 3 for the rest.
    for (uint32_t type = 1; type <= 13; ++type)
        EXPECT_EQ(StorePaySecurityMinimum(type), type == 4 || type == 5 ? 4u : 3u) << type;
}

TEST_F(StoreOrderTest, BillingAddressRules) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    const FrameId b = Bill();
    // No country has been chosen yet, and the state belongs to the United States alone.
    EXPECT_FALSE(Shown(b, STORE_BILL_STATE_LIST));
    FillBilling();
    EXPECT_EQ(Bits() & 1u, 1u);
    // The United States: the state list; "Ot" asks for the state's name.
    Pick(b, STORE_BILL_COUNTRY_LIST, Code("US"));
    EXPECT_TRUE(Shown(b, STORE_BILL_STATE_LIST));
    EXPECT_TRUE(Shown(b, STORE_BILL_STATE_LABEL));
    Pick(b, STORE_BILL_STATE_LIST, Code("Ot"));
    EXPECT_TRUE(Shown(b, STORE_BILL_STATE_TEXT));
    // The address was complete before. Choosing "Ot" takes bit 1 away until the state's name is
    // typed.
    EXPECT_EQ(Bits() & 1u, 0u);
    Type(b, STORE_BILL_STATE_TEXT, u"Guam");
    EXPECT_EQ(Bits() & 1u, 1u);
    StorePurchaseRecord r{};
    FrSendMsg(b, STORE_BILL_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.countryCode), u"US");
    EXPECT_EQ(std::u16string(r.stateCode), u"Ot");
    EXPECT_EQ(std::u16string(r.stateText), u"Guam");
    // "CA" is California here and Canada further down; the list it is chosen from decides which.
    // The record is reused, so the name "Guam" written before must be cleared.
    Pick(b, STORE_BILL_STATE_LIST, Code("CA"));
    FrSendMsg(b, STORE_BILL_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.stateCode), u"CA");
    EXPECT_EQ(std::u16string(r.stateText), u"");
    // Another country hides the state and sends "Ot".
    Pick(b, STORE_BILL_COUNTRY_LIST, Code("CA"));
    EXPECT_FALSE(Shown(b, STORE_BILL_STATE_LIST));
    EXPECT_FALSE(Shown(b, STORE_BILL_STATE_TEXT));
    // Two full street lines are cut at 63 characters and the terminator.
    const std::u16string line(32, u'x'), second(32, u'y');
    // 32 characters, the line break and 30 characters of the second line make 63; with the
    // terminator the street takes 64, and the last two letters of the second line are dropped.
    Type(b, STORE_BILL_STREET1, line.c_str());
    Type(b, STORE_BILL_STREET2, second.c_str());
    FrSendMsg(b, STORE_BILL_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.stateCode), u"Ot");
    EXPECT_EQ(std::u16string(r.countryCode), u"CA");
    EXPECT_EQ(std::u16string(r.street), line + u"\n" + std::u16string(30, u'y'));
    // The placeholder is no country.
    Pick(b, STORE_BILL_COUNTRY_LIST, Code("__"));
    // The placeholder row can be selected like a country, but it clears bit 1 again.
    EXPECT_EQ(Bits() & 1u, 0u);
    // After a language change with a country chosen the placeholder is gone.
    Pick(b, STORE_BILL_COUNTRY_LIST, Code("FR"));
    LocaleChanged(1);
    const FrameId list = FrGetChild(b, STORE_BILL_COUNTRY_LIST);
    // One less than the 197 rows of a list that still has its placeholder.
    EXPECT_EQ(CtlQuery68P(list), 196u);
    // The chosen country must still be the selected one after the list was renewed, which is
    // checked by its code, not by its index.
    EXPECT_EQ(CtlQuery72Args(list, CtlQuery70P(list)), Code("FR"));
}

TEST(StoreCountryOrder, LeadingCodesThenTheNames) {
    const struct {
        const char16_t* a;
        const char* codeA;
        const char16_t* b;
        const char* codeB;
        // 1 when the first country belongs after the second, 0 when it belongs before. The
        // placeholder leads whatever its name, France comes before Spain, and the United States
        // before Andorra. The others go by name without regard to case: "austria" sorts before
        // "Belgium", although a lower-case letter has the higher character code.
        uint32_t after;
    } cases[] = {
        {u"Zed", "__", u"Canada", "CA", 0},
        {u"Canada", "CA", u"Zed", "__", 1},
        {u"Spain", "ES", u"France", "FR", 1},
        {u"Andorra", "AD", u"United States", "US", 1},
        {u"United States", "US", u"Andorra", "AD", 0},
        {u"austria", "AT", u"Belgium", "BE", 0},
        {u"Belgium", "BE", u"austria", "AT", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            StoreCountryCompare(c.a, StoreCountryCode(c.codeA), c.b, StoreCountryCode(c.codeB)),
            c.after)
            << c.codeA << " " << c.codeB;
}

TEST_F(StoreOrderTest, InactivityEmptiesTheCardFieldsAndHandsOverToTheRoot) {
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    FrTimerTick(1.1f);
    Quote(Answer(0, 1, {{1, 0}}));  // applied: the form reports, the timer starts
    Type(Pay(), STORE_PAY_NUMBER, u"4111111111111111");
    // One second short of the ten minutes.
    FrTimerTick(599.0f);
    EXPECT_EQ(FrGetChild(m_store, STORE_CHILD_TIMEOUT_BOX), 0u);
    // Typing counts as activity. With the 599 seconds that follow, 1198 have passed since the
    // quote without the box appearing.
    Type(Pay(), STORE_PAY_SECURITY, u"12");  // restarts it
    FrTimerTick(599.0f);
    EXPECT_EQ(FrGetChild(m_store, STORE_CHILD_TIMEOUT_BOX), 0u);
    // 601 seconds since the last input. The box belongs to the root, while the card fields emptied
    // are those of the checkout page, so both have to react.
    FrTimerTick(2.0f);
    EXPECT_NE(FrGetChild(m_store, STORE_CHILD_TIMEOUT_BOX), 0u);
    EXPECT_EQ(Text(Pay(), STORE_PAY_NUMBER), u"");
    EXPECT_EQ(Text(Pay(), STORE_PAY_SECURITY), u"");
}

TEST_F(StoreOrderTest, ConfirmationShowsTheOrderAndItsButtonsNotify) {
    // The page stands alone under the test parent, without a store root, so its notifications end
    // up in CtlNotes.
    const FrameId page = Make(CStoreConfirm, 0, 600, 400);
    GcStoreWordsRecord answer{};
    answer.words[1] = 1;  // currency
    answer.words[2] = 0;  // order number 0
    const float total = 9.5f;
    // The total is word 7 of this answer, whereas in the quote it is word 8.
    std::memcpy(&answer.words[7], &total, 4);
    FrSendMsg(page, STORE_CONFIRM_MSG_ANSWER, reinterpret_cast<FrWord>(&answer), 0);
    const FrameId sum = FrGetChild(page, STORE_CONFIRM_SUMMARY);
    EXPECT_TRUE(Shown(sum, 4));
    // Its amount is 0 in the answer, so the row stays hidden, as in the checkout summary.
    EXPECT_FALSE(Shown(sum, 0));
    CtlNotes().clear();
    FrNotifyParent(FrGetChild(page, STORE_CONFIRM_BTN_DONE), 6, 0, 0);
    FrNotifyParent(FrGetChild(page, STORE_CONFIRM_BTN_SHOP), 6, 0, 0);
    // Each note is the code and its value: the first button reports 6, the second 7.
    EXPECT_EQ(CtlNotes(), (std::vector<std::string>{"6:0", "7:0"}));
}

TEST_F(StoreOrderTest, LinkPageReportsTheChoiceAndTheFields) {
    const FrameId page = Make(CStoreLinkAccount, 0, 600, 500);
    Type(page, STORE_LINK_LOGIN, u"buyer");
    CtlNotes().clear();
    // The new account: the fields are disabled though they hold text, no code 6.
    FrNotifyParent(FrGetChild(page, STORE_LINK_CREATE), 7, 0, 0);
    // The value of code 7 is the choice, 0 for a new account and 1 for signing in.
    EXPECT_EQ(CtlNotes(), std::vector<std::string>{"7:0"});
    EXPECT_FALSE(FrIsEnabled(FrGetChild(page, STORE_LINK_LOGIN)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(page, STORE_LINK_PASSWORD)));
    CtlNotes().clear();
    FrNotifyParent(FrGetChild(page, STORE_LINK_SIGN_IN), 7, 0, 0);
    // Signing in brings the fields back, so their state is reported as well: 0, because there is a
    // login but no password yet.
    EXPECT_EQ(CtlNotes(), (std::vector<std::string>{"7:1", "6:0"}));
    EXPECT_TRUE(FrIsEnabled(FrGetChild(page, STORE_LINK_PASSWORD)));
    CtlNotes().clear();
    Type(page, STORE_LINK_LOGIN, u"");
    Type(page, STORE_LINK_PASSWORD, u"secret");
    Type(page, STORE_LINK_LOGIN, u"b");
    // One report for each field typed: login empty, then password without login, then both
    // present. A single character in each is enough here.
    EXPECT_EQ(CtlNotes(), (std::vector<std::string>{"6:0", "6:0", "6:1"}));
    EXPECT_TRUE(
        FrTestStyle(FrGetChild(FrGetChild(page, STORE_LINK_PASSWORD), 0), CTLEDIT_STYLE_PASSWORD));
    // Message 64 empties the password only.
    FrSendMsg(page, STORE_LINK_MSG_CLEAR, 0, 0);
    EXPECT_EQ(Text(page, STORE_LINK_PASSWORD), u"");
    EXPECT_EQ(Text(page, STORE_LINK_LOGIN), u"b");
    // The fields hold at most 35 and 15 characters.
    const std::u16string longName(40, u'n'), longWord(20, u'p');
    // The texts are longer than the fields, 40 and 20 characters, so the lengths read back below
    // come from the limits.
    Type(page, STORE_LINK_LOGIN, longName.c_str());
    Type(page, STORE_LINK_PASSWORD, longWord.c_str());
    StoreLinkRecord r{};
    FrSendMsg(page, STORE_LINK_MSG_READ, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.login), std::u16string(35, u'n'));
    EXPECT_EQ(std::u16string(r.password), std::u16string(15, u'p'));
    // Sent, then wiped.
    StoreLinkSend(&r, kRequests.linkAccount);
    // The recorder made its own copies, so the strings can be checked after the record was wiped.
    EXPECT_EQ(S().strings,
              (std::vector<std::u16string>{std::u16string(35, u'n'), std::u16string(15, u'p')}));
    const StoreLinkRecord zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof(r)), 0);
}

// ---- Account creation pages ----

TEST_F(StoreOrderTest, LoginPageRules) {
    const struct {
        const char16_t *password, *again;
        // A password is valid with at least eight characters, a letter first, at least one
        // character that is no letter, and an identical confirmation. The last row shows that this
        // character need not be a digit.
        uint32_t valid;
    } passwords[] = {
        {u"abcdefg1", u"abcdefg1", 1},                  // eight, a letter first, a digit
        {u"abcdefgh", u"abcdefgh", 0},                  // letters only
        {u"abcdefghijklmnop", u"abcdefghijklmnop", 0},  // letters only, however long
        {u"Abcdefg1", u"aBCDEFG1", 0},                  // the confirmation differs in case
        {u"1bcdefgh", u"1bcdefgh", 0},                  // a digit first
        {u"abcdef1", u"abcdef1", 0},                    // seven characters
        {u"abcdefg1", u"abcdefg2", 0},
        {u"a b-c.d!", u"a b-c.d!", 1},
    };
    for (const auto& c : passwords)
        EXPECT_EQ(StorePasswordIsValid(c.password, c.again), c.valid)
            << std::string(c.password, c.password + std::char_traits<char16_t>::length(c.password));
    // A login name needs five characters and must begin with a letter.
    EXPECT_EQ(StoreLoginNameIsValid(u"abcde"), 1u);
    EXPECT_EQ(StoreLoginNameIsValid(u"abcd"), 0u);
    EXPECT_EQ(StoreLoginNameIsValid(u"1abcd"), 0u);
    // The question needs three characters; one is enough for the answer.
    EXPECT_EQ(StoreQuestionIsValid(u"abc", u"x"), 1u);
    EXPECT_EQ(StoreQuestionIsValid(u"ab", u"x"), 0u);
    EXPECT_EQ(StoreQuestionIsValid(u"abc", u""), 0u);
}

TEST_F(StoreOrderTest, BirthDateAndTelephoneRules) {
    // Today is 15 June 2026.
    const struct {
        // The current date is passed in by the call below, so the results do not change with the
        // clock. July 2012 passes in June 2026 because the year alone makes 13 full years; July
        // 2013 does not.
        uint32_t year, month, day, complete;
    } dates[] = {
        {2013, 6, 15, 1},  // the 13th birthday itself
        {2013, 6, 16, 0},  // one day short
        {2013, 5, 31, 1}, {2013, 7, 1, 0},  {2012, 7, 1, 1},
        {2014, 1, 1, 0},  {2000, 2, 30, 0},  // no such day
        {2000, 2, 29, 1},                    // 2000 is a leap year
        {1900, 2, 29, 0},                    // 1900 is not
        {2001, 4, 31, 0}, {2027, 1, 1, 0},
    };
    for (const auto& d : dates)
        EXPECT_EQ(StoreBirthDateIsComplete(d.year, d.month, d.day, 2026, 6, 15), d.complete)
            << d.year << "-" << d.month << "-" << d.day;

    char16_t phone[20] = u"555abc12-34x5";
    // The text is changed in place, and 1 reports that something was taken out. The letters a, b
    // and c go, while x stays.
    EXPECT_EQ(StorePhoneClean(phone), 1u);
    EXPECT_EQ(std::u16string(phone), u"55512-34x5");
    char16_t kept[20] = u"+1 (55) 5/12\\3X";
    // 0 means nothing was removed: spaces, plus, brackets, both slashes, dashes and x in either
    // case are allowed.
    EXPECT_EQ(StorePhoneClean(kept), 0u);
    EXPECT_EQ(std::u16string(kept), u"+1 (55) 5/12\\3X");
    // Digits alone are counted: 3, 3 and 2 make 8.
    EXPECT_EQ(StorePhoneDigitCount(u"(555) 123-45"), 8u);
    EXPECT_EQ(StorePhoneDigitCount(u"+1 (555) 123-4567"), 11u);
}

TEST_F(StoreOrderTest, LoginPageMarksAndReportsButNotWhileDisabled) {
    const FrameId page = Make(CStoreCreateLogin, 0, 600, 500);
    const FrameId name = FrGetChild(page, STORE_LOGIN_MARK_NAME);
    // Marks start as missing, before anything has been typed.
    EXPECT_EQ(StoreFieldMarkIsMissing(name), 1u);
    CtlNotes().clear();
    Type(page, STORE_LOGIN_NAME, u"player");
    EXPECT_EQ(StoreFieldMarkIsMissing(name), 0u);
    Type(page, STORE_LOGIN_PASSWORD, u"secret12");
    Type(page, STORE_LOGIN_PASSWORD_AGAIN, u"secret12");
    EXPECT_EQ(StoreFieldMarkIsMissing(FrGetChild(page, STORE_LOGIN_MARK_PASSWORD)), 0u);
    Type(page, STORE_LOGIN_QUESTION, u"Pet?");
    Type(page, STORE_LOGIN_ANSWER, u"Rex");
    // One report for each of the five fields typed. The value becomes 1 only with the last, since
    // the page must be complete as a whole.
    EXPECT_EQ(CtlNotes(), (std::vector<std::string>{"6:0", "6:0", "6:0", "6:0", "6:1"}));
    EXPECT_TRUE(
        FrTestStyle(FrGetChild(FrGetChild(page, STORE_LOGIN_PASSWORD), 0), CTLEDIT_STYLE_PASSWORD));
    // Disabled: a change notifies nothing and the marks keep their state.
    FrEnable(page, 0);
    CtlNotes().clear();
    // Three characters are too short for a login name, so an enabled page would have marked the
    // field as missing again.
    Type(page, STORE_LOGIN_NAME, u"abc");
    EXPECT_TRUE(CtlNotes().empty());
    EXPECT_EQ(StoreFieldMarkIsMissing(name), 0u);
}

// Walks the root through both account pages and checks that the one request at the end combines
// what each of them holds.
TEST_F(StoreOrderTest, AccountCreationSendsWhatBothPagesHoldAndWipesIt) {
    // Fixes today's date, which the age rule of the birth date needs.
    StoreSetHooksPart(&StoreHooks::accountDate,
                      [](uint32_t d[3]) { d[0] = 2026, d[1] = 6, d[2] = 15; });
    // With status 176 the way to the checkout leads to the choice of account first.
    OpenStore(176);
    FrBroadcast(StoreEvtShowGroup, 0, 0);
    StoreCartAdd(const_cast<StoreCart*>(View().cart), 19);
    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_NAV_BAR), STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
    ASSERT_EQ(View().state, uint32_t(StoreStateLinkChoice));
    // Code 7 with value 0 is the choice of a new account, so the next button leads to the creation
    // page.
    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_LINK_EXISTING), 7, 0, 0);
    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_BTN_NEXT), 6, 0, 0);
    ASSERT_EQ(View().state, uint32_t(StoreStateCreateAccount));

    const FrameId holder = FrGetChild(m_store, STORE_CHILD_CREATE_NEW);
    ASSERT_NE(holder, 0u);
    Type(holder, STORE_HOLDER_FIRST_NAME, u"Ann");
    Type(holder, STORE_HOLDER_LAST_NAME, u"Lee");
    PickIndex(holder, STORE_HOLDER_MONTH, 2);   // March
    PickIndex(holder, STORE_HOLDER_DAY, 3);     // the 4th
    // The year list starts at 1900, so index 100 is 2000; months and days start at 1. The request
    // therefore carries 2000, 3, 4.
    PickIndex(holder, STORE_HOLDER_YEAR, 100);  // 2000
    Type(holder, STORE_HOLDER_STREET1, u"1 Main Street");
    Type(holder, STORE_HOLDER_CITY, u"Springfield");
    Type(holder, STORE_HOLDER_POSTAL, u"12345");
    // A state chosen in the United States, then another country: no state any more.
    Pick(holder, STORE_HOLDER_COUNTRY_LIST, Code("US"));
    EXPECT_TRUE(Shown(holder, STORE_HOLDER_STATE_LIST));
    Pick(holder, STORE_HOLDER_STATE_LIST, Code("Ot"));
    EXPECT_TRUE(Shown(holder, STORE_HOLDER_STATE_TEXT));
    Type(holder, STORE_HOLDER_STATE_TEXT, u"Somewhere");
    Pick(holder, STORE_HOLDER_COUNTRY_LIST, Code("FR"));
    EXPECT_FALSE(Shown(holder, STORE_HOLDER_STATE_LIST));
    EXPECT_FALSE(Shown(holder, STORE_HOLDER_STATE_TEXT));
    Type(holder, STORE_HOLDER_PHONE, u"0123 456 78");  // nine digits
    // 31 stands for all five groups. Bit 16 is missing here, and it appears as soon as a valid
    // e-mail address is typed, so nine digits are enough for the telephone.
    EXPECT_EQ(StoreCreateAccountGetBits(holder), 31u - 16u);
    Type(holder, STORE_HOLDER_EMAIL, u"ann@examplecom");
    // The address has its @ sign but no dot after it, which is not accepted.
    EXPECT_EQ(StoreCreateAccountGetBits(holder), 31u - 16u);
    Type(holder, STORE_HOLDER_EMAIL, u"ann@example.com");
    EXPECT_EQ(StoreCreateAccountGetBits(holder), 31u);
    // Letters are taken out of the telephone field.
    Type(holder, STORE_HOLDER_PHONE, u"0123 4a56 78");
    EXPECT_EQ(Text(holder, STORE_HOLDER_PHONE), u"0123 456 78");
    // The way forward opens only now that all five bits are set.
    ASSERT_EQ(View().forward, int32_t(StoreStateCreateLogin));
    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_BTN_NEXT), 6, 0, 0);
    ASSERT_EQ(View().state, uint32_t(StoreStateCreateLogin));

    const FrameId login = FrGetChild(m_store, STORE_CHILD_CREATE_LOGIN);
    ASSERT_NE(login, 0u);
    Type(login, STORE_LOGIN_NAME, u"player1");
    Type(login, STORE_LOGIN_PASSWORD, u"secret12");
    Type(login, STORE_LOGIN_PASSWORD_AGAIN, u"secret12");
    Type(login, STORE_LOGIN_QUESTION, u"Pet?");
    Type(login, STORE_LOGIN_ANSWER, u"Rex");
    EXPECT_NE(View().forward, -1);
    FrNotifyParent(FrGetChild(m_store, STORE_CHILD_NEW_NEXT), 6, 0, 0);
    ASSERT_EQ(S().accounts, 1u);
    // Birth year, month and day from the first page; the last word is the login option.
    EXPECT_EQ(S().words, (std::vector<uint32_t>{2000, 3, 4, 0, 0}));
    // The state's name typed for the United States must not appear: after the change to France the
    // code is "Ot" and the name at index 10 is empty.
    EXPECT_EQ(S().strings,
              (std::vector<std::u16string>{u"player1", u"secret12", u"Pet?", u"Rex", u"Ann", u"Lee",
                                           u"1 Main Street", u"", u"Springfield", u"Ot", u"", u"FR",
                                           u"", u"12345", u"0123 456 78", u"ann@example.com"}));
    // TearDown does not clear this hook, so the test that sets it does.
    StoreSetHooksPart(&StoreHooks::accountDate, nullptr);
}

TEST_F(StoreOrderTest, HolderPageWritesAUnitedStatesAddressAndItsMarks) {
    const FrameId page = Make(CStoreCreateAccount, 0, 700, 700);
    // No group is complete at first: every mark shows it missing.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(StoreFieldMarkIsMissing(FrGetChild(page, STORE_HOLDER_MARK_FIRST + i)), 1u) << i;
    // No month is chosen at first, so the page cannot pass off a default as the birth date.
    EXPECT_EQ(CtlQuery70P(FrGetChild(page, STORE_HOLDER_MONTH)), ~0u);
    Type(page, STORE_HOLDER_STREET1, u"2 Oak Road");
    Type(page, STORE_HOLDER_CITY, u"Mobile");
    Type(page, STORE_HOLDER_POSTAL, u"36602");
    EXPECT_EQ(StoreCreateAccountGetBits(page) & 4u, 0u);  // no country yet
    Pick(page, STORE_HOLDER_COUNTRY_LIST, Code("US"));
    Pick(page, STORE_HOLDER_STATE_LIST, Code("AL"));
    EXPECT_FALSE(Shown(page, STORE_HOLDER_STATE_TEXT));
    EXPECT_EQ(StoreCreateAccountGetBits(page) & 4u, 4u);
    // The marks follow the bits: bit 4 is the third one, so its mark is the first plus 2.
    EXPECT_EQ(StoreFieldMarkIsMissing(FrGetChild(page, STORE_HOLDER_MARK_FIRST + 2)), 0u);
    // "Other" asks for the state's name, and the address waits for it.
    Pick(page, STORE_HOLDER_STATE_LIST, Code("Ot"));
    EXPECT_TRUE(Shown(page, STORE_HOLDER_STATE_TEXT));
    EXPECT_EQ(StoreCreateAccountGetBits(page) & 4u, 0u);
    Type(page, STORE_HOLDER_STATE_TEXT, u"Guam");
    // With "Ot" the typed name completes the group, while a listed state such as "AL" needs no
    // text.
    EXPECT_EQ(StoreCreateAccountGetBits(page) & 4u, 4u);
    StoreAccountRecord r{};
    FrSendMsg(page, STORE_ACCOUNT_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.stateCode), u"Ot");
    EXPECT_EQ(std::u16string(r.stateText), u"Guam");
    EXPECT_EQ(std::u16string(r.countryCode), u"US");
    EXPECT_EQ(std::u16string(r.street1), u"2 Oak Road");
    EXPECT_EQ(r.birthYear, 0u);  // no date chosen
    Pick(page, STORE_HOLDER_STATE_LIST, Code("AL"));
    // The record still holds "Guam" from the previous write, which the page must empty for a
    // listed state.
    FrSendMsg(page, STORE_ACCOUNT_MSG_WRITE, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(std::u16string(r.stateCode), u"AL");
    EXPECT_EQ(std::u16string(r.stateText), u"");
}

TEST_F(StoreOrderTest, AccountRecordIsSentInOrderAndWiped) {
    StoreAccountRecord r{};
    r.birthYear = 1990;
    r.loginOption = 1;
    const std::u16string full(40, u'p');
    // Fills the member to its last character. The send function has to end the text itself, so 15
    // characters arrive.
    std::memcpy(r.password, full.data(), sizeof(r.password));  // no terminator of its own
    std::memcpy(r.email, u"a@b.c", 12);
    StoreAccountSend(&r, kRequests.createAccount);
    // The year is the first word and the login option the last.
    EXPECT_EQ(S().words, (std::vector<uint32_t>{1990, 0, 0, 0, 1}));
    ASSERT_EQ(S().strings.size(), 16u);
    EXPECT_EQ(S().strings[1], std::u16string(15, u'p'));
    EXPECT_EQ(S().strings[15], u"a@b.c");
    const StoreAccountRecord zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof(r)), 0);
}

// ---- Pay-by-phone page ----

GcPhoneConfirmRecord PhoneAnswer(uint32_t status, const char16_t* country, const char16_t* one,
                                 const char16_t* zero) {
    // The record starts zeroed and the texts are copied without their terminator, so a text must
    // be shorter than its field to end properly. one goes to s2 and zero to s3, which the reader
    // returns as details1 and details0.
    GcPhoneConfirmRecord r{};
    r.result = status;
    std::memcpy(r.s1, country, std::char_traits<char16_t>::length(country) * 2);
    std::memcpy(r.s2, one, std::char_traits<char16_t>::length(one) * 2);
    std::memcpy(r.s3, zero, std::char_traits<char16_t>::length(zero) * 2);
    return r;
}

TEST_F(StoreOrderTest, PhoneDetailsAreBoundedAndCheckedAsTheyArrive) {
    StorePhoneDetails d{};
    GcPhoneConfirmRecord r = PhoneAnswer(0, u"DE", u"call 0900", u"text PAY");
    ASSERT_EQ(StorePhoneReadDetails(&r, sizeof(r), &d), 1u);
    // Countries are returned as an index, with "DE" at 1; a code that is not known gives -1, as
    // "GGG" does below.
    EXPECT_EQ(d.country, 1);
    EXPECT_EQ(std::u16string(d.details1), u"call 0900");
    EXPECT_EQ(std::u16string(d.details0), u"text PAY");
    // Fields filled to the brim end one character short of their size.
    for (char16_t& c : r.s1) c = u'G';
    // With no zero left in the field, the reader must put an end to the text itself.
    for (char16_t& c : r.s2) c = u'1';
    for (char16_t& c : r.s3) c = u'0';
    ASSERT_EQ(StorePhoneReadDetails(&r, sizeof(r), &d), 1u);
    EXPECT_EQ(d.country, -1);
    EXPECT_EQ(std::u16string(d.countryCode), u"GGG");
    EXPECT_EQ(std::u16string(d.details1), std::u16string(19, u'1'));
    EXPECT_EQ(std::u16string(d.details0), std::u16string(15, u'0'));
    // Failures: a status, word 1 at 4, a short answer.
    r = PhoneAnswer(7, u"GB", u"", u"");
    EXPECT_EQ(StorePhoneReadDetails(&r, sizeof(r), &d), 0u);
    EXPECT_EQ(d.status, 7u);
    r = PhoneAnswer(0, u"GB", u"", u"");
    r.a = 4;
    EXPECT_EQ(StorePhoneReadDetails(&r, sizeof(r), &d), 0u);
    // The answer's own status was 0. The reader sets another value, so that a rejected record
    // cannot be taken for a success.
    EXPECT_NE(d.status, 0u);
    EXPECT_EQ(StorePhoneReadDetails(&r, 91, &d), 0u);
    EXPECT_NE(d.status, 0u);
}

TEST_F(StoreOrderTest, PhoneProviderAddresses) {
    char16_t url[256];
    // The host is kept between calls, so it is cleared first to start from a known state.
    StorePhoneSetProviderHost(nullptr);
    EXPECT_EQ(StorePhoneLinkAddress(STORE_PHONE_TERMS, 1, 0, url, 256), 0u);  // no host, no page
    StorePhoneSetProviderHost(u"https://pay.test");
    // The second argument is the row of addresses and the third the product's index. Row 2 also
    // adds the language to the addresses checked here.
    EXPECT_EQ(StorePhoneLinkAddress(STORE_PHONE_TERMS, 0, 0, url, 256), 1u);
    EXPECT_EQ(std::u16string(url), u"https://pay.test/terms.aspx?PaywinID=922");
    EXPECT_EQ(StorePhoneLinkAddress(STORE_PHONE_SUPPORT, 2, 7, url, 256), 1u);
    EXPECT_EQ(std::u16string(url), u"https://pay.test/support.aspx?PaywinID=2131&langID=2");
    EXPECT_EQ(StorePhoneLinkAddress(STORE_PHONE_PRIVACY, 1, 2, url, 256), 1u);
    EXPECT_EQ(std::u16string(url), u"https://pay.test/privacy.aspx?PaywinID=2102");
    EXPECT_EQ(StorePhoneLinkAddress(STORE_PHONE_PRIVACY, 0, 2, url, 256), 0u);  // row 0 has none
    // A failed call empties the buffer, which still held the address from the call before.
    EXPECT_EQ(url[0], 0);
    // Several products may share an index, as 37 and 42 do. A product without one gives -1.
    const std::pair<uint32_t, int32_t> products[] = {{37, 0}, {42, 0}, {19, 1},  {55, 2},
                                                     {49, 3}, {53, 7}, {20, -1}, {43, -1}};
    for (const auto& p : products) EXPECT_EQ(StorePhoneProductIndex(p.first), p.second) << p.first;
    // The row follows from the country and a flag: Germany, index 1, gives row 2, while index 0
    // with the flag set gives row 1.
    EXPECT_EQ(StorePhoneLinkRow(1, 0), 2u);
    EXPECT_EQ(StorePhoneLinkRow(0, 1), 1u);
    EXPECT_EQ(StorePhoneLinkRow(-1, 0), 0u);
    StorePhoneSetProviderHost(nullptr);
}

// The counterpart of Sent for the pay-by-phone requests. SetUp does not touch it, so the test that
// uses it resets it first.
struct PhoneSent {
    std::vector<std::vector<uint32_t>> queries, purchases;
    std::vector<std::u16string> codes;
    std::vector<std::string> urls;
};
PhoneSent& P() {
    static PhoneSent p;
    return p;
}

// Notes the addresses the page asks to open and passes each message on, so that the frame
// otherwise behaves as usual.
uint32_t pUrlRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_URL_OPEN && w) P().urls.push_back(reinterpret_cast<const char*>(w));
    return FrDefProc(msg, w, l);
}

TEST_F(StoreOrderTest, PhonePageAsksForTheMethodAndSendsTheTypedCode) {
    P() = PhoneSent{};
    // A local object given to the store by address, which is why the test takes it out again
    // before it ends.
    const StorePhoneRequests phone = {
        [](uint32_t code, uint32_t flag) {
            P().queries.push_back({code, flag});
        },
        [](uint32_t code, uint32_t flag, uint32_t one, const char16_t* text) {
            P().purchases.push_back({code, flag, one});
            P().codes.push_back(text);
        }};
    StorePhoneSetRequests(&phone);
    StorePhoneSetProviderHost(u"https://pay.test");
    const FrameId recorder = Make(FrDefProc, 0, 10, 10);
    FrPushHandler(recorder, pUrlRecorder, 0);
    // Without the subscription the broadcast would not reach the recorder frame.
    FrSubscribe(recorder, UI_EVENT_URL_OPEN);

    OpenStore(0);
    StoreRootView v{};
    StoreRootGetView(m_store, &v);
    // Product 19 (item code 3) has no phone price: method 1 is asked for at once.
    StoreCartSetPhoneProduct(const_cast<StoreCart*>(v.cart), 19);
    ASSERT_EQ(View().state, uint32_t(StoreStatePhonePay));
    const FrameId page = FrGetChild(m_store, STORE_CHILD_PHONE_PAYMENT);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(P().queries, (std::vector<std::vector<uint32_t>>{{3, 0}}));
    // Both methods are locked and the wait box is up while the details are on their way, so no
    // second request can be made meanwhile.
    EXPECT_FALSE(FrIsEnabled(FrGetChild(page, STORE_PHONE_METHOD0)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(page, STORE_PHONE_METHOD1)));
    EXPECT_NE(FrGetChild(page, STORE_PHONE_WAIT), 0u);

    const GcPhoneConfirmRecord a = PhoneAnswer(0, u"DE", u"call 0900", u"");
    Post(GC_EVENT_PHONE_CONFIRM, &a, sizeof(a));
    EXPECT_TRUE(FrIsEnabled(page));
    EXPECT_EQ(FrGetChild(page, STORE_PHONE_WAIT), 0u);
    const FrameId panel = FrGetChild(page, STORE_PHONE_PANEL1);
    const FrameId submit = FrGetChild(panel, STORE_PHONE_ENTRY_SUBMIT);
    EXPECT_FALSE(FrIsEnabled(submit));  // nothing typed yet
    const FrameId edit = FrGetChild(panel, STORE_PHONE_ENTRY_CODE);
    CtlEditSetText(edit, u"12345");
    FrNotifyParent(edit, 6, 0, 0);
    EXPECT_TRUE(FrIsEnabled(submit));
    // The provider links of a German answer use row 2.
    FrNotifyParent(FrGetChild(panel, STORE_PHONE_ENTRY_TERMS), 7, 0, 0);
    // This ties the address rules together: product 19 has index 1 and the country "DE" leads to
    // row 2. The address arrives here as narrow text.
    EXPECT_EQ(P().urls,
              std::vector<std::string>{"https://pay.test/terms.aspx?PaywinID=941&langID=2"});
    FrNotifyParent(submit, 6, 0, 0);
    // Item code 3, flag 0, and 1 for the method whose panel was used.
    EXPECT_EQ(P().purchases, (std::vector<std::vector<uint32_t>>{{3, 0, 1}}));
    EXPECT_EQ(P().codes, std::vector<std::u16string>{u"12345"});
    // Locked until the root's answer arrives, so the code cannot be changed or sent twice.
    EXPECT_FALSE(FrIsEnabled(edit));
    // The root's answer resets the panel.
    const GcStoreWordsRecord done{};
    Post(GC_EVENT_STORE_PHONE, &done, sizeof(done));
    EXPECT_EQ(Text(panel, STORE_PHONE_ENTRY_CODE), u"");

    StorePhoneSetRequests(nullptr);
    StorePhoneSetProviderHost(nullptr);
}

TEST_F(StoreOrderTest, FailedPhoneDetailsGoBackWithTheErrorDialog) {
    // The second request can stay null because this test never submits a code.
    const StorePhoneRequests phone = {[](uint32_t, uint32_t) {}, nullptr};
    StorePhoneSetRequests(&phone);
    OpenStore(0);
    StoreCartSetPhoneProduct(const_cast<StoreCart*>(View().cart), 19);
    ASSERT_EQ(View().state, uint32_t(StoreStatePhonePay));
    GcPhoneConfirmRecord a = PhoneAnswer(0, u"GB", u"", u"");
    a.a = 9;  // outside the record's limit
    Post(GC_EVENT_PHONE_CONFIRM, &a, sizeof(a));
    EXPECT_NE(View().state, uint32_t(StoreStatePhonePay));
    // The dialog is a child of the root, not of the page, so it remains when the store goes back.
    EXPECT_NE(FrGetChild(m_store, STORE_CHILD_ERROR_PHONE), 0u);
    StorePhoneSetRequests(nullptr);
}

}  // namespace

namespace {

TEST_F(StoreOrderTest, CountryListOpensTallEnoughToChooseFrom) {
    // The open list of the 197 rows takes the whole rows that fit 160 units,
    // not a sliver.
    ASSERT_NO_FATAL_FAILURE(OpenCheckout());
    const FrameId list = FrGetChild(Bill(), STORE_BILL_COUNTRY_LIST);
    // Opens the list; its popup does not exist before this call.
    CtlSend73(list);
    // The layout has to be brought up to date before the popup's rectangle can be read.
    FrRectUpdateAll();
    FrameId popup = 0;
    // Goes through the children in the order of their creation and keeps the last, which is the
    // popup just opened.
    for (FrameId c = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(list, FR_REL_NEXT_CREATED, c))
        popup = c;
    ASSERT_NE(popup, 0u);
    const FrameRect r = FrRectGetFrame(popup);
    // The height is top minus bottom, since the vertical axis points upwards. It may fall short of
    // 160 because only whole rows are shown.
    EXPECT_LE(r.top - r.bottom, 160);
    EXPECT_GT(r.top - r.bottom, 120);
}

}  // namespace
