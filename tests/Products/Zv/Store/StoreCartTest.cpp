// The store's cart, discount rules, catalogue, purchase limits and shared
// functions, over a store table written by the test and an account the test
// sets.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/StoreHooksPart.h"
#include "StoreTestTable.h"
#include "client/game/ConstTable.h"

namespace {

// The account the store reads.
struct Account {
    // One bit per owned game, game n at bit n - 1: the value 2 means game 2 alone, 3 means games 1
    // and 2, and 8 means game 4.
    uint64_t access = 0;
    // Feature bits, needed in full 64-bit width because the tests set bit 16 and also bit 33.
    uint64_t features = 0;
    // Owned amounts by an id that is not the product number: the tests give product 19 its owned
    // amount under id 1 and feed the budget of 87-89 through 118 and 119.
    std::map<uint32_t, uint32_t> owned;
    // Territory 1 with language 0 puts a fresh account in region 1, the region of product 31; the
    // region tests rely on that starting point.
    uint32_t territory = 1;
    uint32_t language = 0;
};
// The hooks in kAccount are lambdas without captures, turned into plain function pointers, so the
// account they read has to be reachable without an object. SetUp overwrites it before each test.
Account& TheAccount() {
    static Account a;
    return a;
}

struct Event {
    uint32_t id;
    int64_t word;     // the event's word (or the first of a pair)
    uint32_t second;  // the second of a pair
};
// Shared by each cart that uses pRecord, so a test with several carts gets their events in one
// list, in the order they were sent.
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}
// Two event kinds pass the address of a StoreCartPair in the first word, the others pass a plain
// number. Both fields of the pair are copied during the call, so the log does not depend on how
// long the pair lives.
void pRecord(uint32_t id, FrWord w, FrWord) {
    if (id == StoreEvtCartQuantity || id == StoreEvtCartReplaced) {
        const auto* pair = reinterpret_cast<const StoreCartPair*>(w);
        Events().push_back({id, pair->first, pair->second});
    } else {
        // Going through int32_t keeps the sign of the low 32 bits: a word of 0xFFFFFFFF is logged
        // as -1, which the clear test expects, and not as 4294967295.
        Events().push_back({id, int64_t(int32_t(w)), 0});
    }
}

// The entries are matched to the hook struct by position, so their order must follow its
// declaration. Offers have no hook here; the offer test adds one to a copy.
const StoreAccountHooks kAccount = {
    [](uint32_t) { return TheAccount().access; },
    [](uint32_t) { return TheAccount().features; },
    [](uint16_t id) {
        // Looking up with find leaves the map unchanged for an id the test never set, and such an
        // id counts as 0 owned.
        auto it = TheAccount().owned.find(id);
        return it == TheAccount().owned.end() ? 0u : it->second;
    },
    [] { return TheAccount().territory; },
    [] { return TheAccount().language; },
    nullptr,
    nullptr,
};

// The store table, the account hook, the prices, the account and the event log are shared by the
// whole process. SetUp therefore rebuilds them for each test, and TearDown removes what the store
// itself holds.
class StoreCartTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a table that did not load.
        ASSERT_TRUE(StoreTest::Load());
        TheAccount() = Account{};
        Events().clear();
        StoreSetHooksPart(&StoreHooks::account, &kAccount);
        StorePriceReset();
        cart.broadcast = pRecord;
    }
    void TearDown() override {
        // Detaching the hook keeps later suites in the same program from reading this file's
        // account.
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        StorePriceReset();
        ConstTableReset();
    }
    // Replaces the whole mask and adds nothing to it: Games(0) after Games(63) leaves no game
    // owned.
    void Games(uint64_t bits) { TheAccount().access = bits; }
    // gtest builds a new fixture object for each test, so the cart starts empty, with discount
    // mode 0 and not purchased.
    StoreCart cart;
};

// ---- Item codes, prices, the edit filter ---------------------------------------------

TEST(StoreItemCode, TableAndOutOfRange) {
    // Most pairs sit where the code changes: 0 and 5 both give 1, 6 gives 15, and 7 starts the run
    // of 2 that ends at 12. Ids 100 and 5000 lie past the last product and both give 31.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1},   {5, 1},   {6, 15},  {7, 2},   {12, 2},  {13, 16},  {14, 13},  {18, 32}, {19, 3},
        {26, 10}, {29, 14}, {30, 22}, {31, 18}, {36, 18}, {42, 19},  {48, 20},  {57, 35}, {60, 36},
        {63, 40}, {71, 50}, {72, 49}, {73, 51}, {79, 57}, {80, 59},  {84, 58},  {86, 63}, {87, 65},
        {95, 73}, {96, 75}, {97, 74}, {98, 76}, {99, 77}, {100, 31}, {5000, 31}};
    for (auto [product, code] : cases) EXPECT_EQ(StoreItemCode(product), code) << product;
    // No product id gives 31 or 34.
    for (uint32_t p = 0; p < 100; ++p) {
        // 31 is the answer for an id outside the table, so a product below 100 with that code
        // could not be told from an unknown one.
        EXPECT_NE(StoreItemCode(p), 31u) << p;
        EXPECT_NE(StoreItemCode(p), 34u) << p;
    }
}

TEST(StorePrice, NumbersByCurrency) {
    char out[128];
    // Currency 2 writes a decimal comma, the other three a point. None of them separates the
    // thousands, and two decimals are printed even for whole amounts.
    StorePriceNumber(2, 1234.5f, out, sizeof(out));
    EXPECT_STREQ(out, "1234,50");
    StorePriceNumber(1, 1234.5f, out, sizeof(out));
    EXPECT_STREQ(out, "1234.50");
    StorePriceNumber(3, 0.0f, out, sizeof(out));
    EXPECT_STREQ(out, "0.00");
    // Rounding to two decimals carries into the whole part, so 9.999 becomes 10.00 and not 9.99.
    StorePriceNumber(0, 9.999f, out, sizeof(out));
    EXPECT_STREQ(out, "10.00");
}

TEST(StorePrice, RegularPriceOfASalePrice) {
    struct Case {
        uint32_t currency;
        float sale, regular;
    };
    // Currency and sale price are matched together, and 0 means there is no regular price: 4.49
    // gives 8.99 in currency 2, 5.99 in currency 3 and nothing in currency 1. The match is exact,
    // as 4.9500003f, the next float above 4.95f, finds nothing. Currency 4 is out of range.
    const Case cases[] = {{0, 4.95f, 9.95f}, {1, 4.95f, 9.95f}, {1, 4.99f, 9.99f},
                          {0, 7.49f, 9.99f}, {2, 4.49f, 8.99f}, {2, 6.74f, 8.99f},
                          {3, 2.99f, 5.99f}, {3, 4.49f, 5.99f}, {1, 4.49f, 0},
                          {2, 4.95f, 0},     {3, 7.49f, 0},     {1, 4.9500003f, 0},
                          {4, 4.95f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StoreRegularPrice(c.currency, c.sale), c.regular) << c.currency << " " << c.sale;
}

TEST(StoreEdit, AngleBracketsNeverEnterAField) {
    EXPECT_FALSE(StoreEditAccepts(u'<'));
    EXPECT_FALSE(StoreEditAccepts(u'>'));
    EXPECT_TRUE(StoreEditAccepts(u'a'));
    // The filter works in place, so the text must be a writable array. Five of its 19 characters
    // are angle brackets, which leaves the returned length of 14; the ampersand stays, and so do
    // both spaces around the removed bracket.
    char16_t pasted[] = u"<b>bold</b> & 5 > 3";
    EXPECT_EQ(StoreEditFilterText(pasted), 14u);
    EXPECT_EQ(std::u16string(pasted), u"bbold/b & 5  3");
    char16_t clean[] = u"plain";
    EXPECT_EQ(StoreEditFilterText(clean), 5u);
    EXPECT_EQ(std::u16string(clean), u"plain");
}

// Spring step, by hand: T 1, value 0, target 1, velocity 0, dt 0.1: w = 2,
// x = 0.2, e = 1 / 1.2213333 = 0.8187773; c = -1, m = -0.2; velocity =
// 0.4 e = 0.3275109; value = 1 - 1.2 e = 0.0174672.
TEST(StoreSpring, OneStepByHand) {
    StoreSpring s{1.0f, 0.0f, 1.0f, 0.0f};
    StoreSpringStep(&s, 0.1f);
    EXPECT_NEAR(s.velocity, 0.3275109f, 1e-5f);
    EXPECT_NEAR(s.value, 0.0174672f, 1e-5f);
    // It settles on the target without passing it.
    for (int i = 0; i < 100; ++i) {
        StoreSpringStep(&s, 0.1f);
        // The small margin allows for float rounding only; a spring that swings past its target
        // would exceed it.
        EXPECT_LE(s.value, 1.0f + 1e-5f);
    }
    EXPECT_NEAR(s.value, 1.0f, 1e-3f);
}

TEST(StoreButton, KindAndCell) {
    // Several style bits may be set at once, and the pairs below fix which one wins: 1024 before
    // 16384, that before 4096, that before 2048, and that before 8192.
    EXPECT_EQ(StoreButtonKind(0), 0u);
    EXPECT_EQ(StoreButtonKind(1024 | 16384), 0u);
    EXPECT_EQ(StoreButtonKind(16384 | 4096), 4u);
    EXPECT_EQ(StoreButtonKind(4096 | 2048), 2u);
    EXPECT_EQ(StoreButtonKind(2048 | 8192), 1u);
    EXPECT_EQ(StoreButtonKind(8192), 3u);
    // A disabled button shows cell 0 whatever the mouse does.
    EXPECT_EQ(StoreButtonCell(1024, 0, 1, 1), 0u);
    // With the second argument at 1 the button is enabled; the third then selects cell 1 and the
    // fourth cell 2. Style 2048 has no cell for the fourth and stays at 0.
    EXPECT_EQ(StoreButtonCell(1024, 1, 1, 0), 1u);
    EXPECT_EQ(StoreButtonCell(1024, 1, 0, 1), 2u);
    EXPECT_EQ(StoreButtonCell(2048, 1, 0, 1), 0u);
    EXPECT_EQ(StoreButtonCell(16384, 1, 0, 1), 2u);
}

// ---- The cart ------------------------------------------------------------------------

TEST_F(StoreCartTest, LeadProductFollowsTheGamesInTheCart) {
    StoreCartAdd(&cart, 8);
    StoreCartAdd(&cart, 31);
    // The first game added stays the lead when a second one joins; the lead moves on only when its
    // own product leaves.
    EXPECT_EQ(cart.leadProduct, 8u);
    StoreCartRemove(&cart, 8);
    EXPECT_EQ(cart.leadProduct, 31u);
    StoreCartRemove(&cart, 31);
    // 100 is one past the last product id and stands for no lead.
    EXPECT_EQ(cart.leadProduct, 100u);
    // Two additions and two removals give exactly four events, so a change of the lead sends none
    // of its own.
    ASSERT_EQ(Events().size(), 4u);
    EXPECT_EQ(Events()[0].id, uint32_t(StoreEvtCartAdded));
    EXPECT_EQ(Events()[0].word, 8);
    EXPECT_EQ(Events()[1].word, 31);
    EXPECT_EQ(Events()[2].id, uint32_t(StoreEvtCartRemoved));
    EXPECT_EQ(Events()[2].word, 8);
    EXPECT_EQ(Events()[3].word, 31);
}

TEST_F(StoreCartTest, AddingAgainRaisesTheQuantityAndSetQuantityIsCapped) {
    // With no game owned or in the cart, product 19 has nothing left to buy, and the cap tested
    // below could not be 26.
    Games(1);
    StoreCartAdd(&cart, 19);
    StoreCartAdd(&cart, 19);
    EXPECT_EQ(StoreCartCount(&cart, 19), 2u);
    EXPECT_EQ(cart.lines.Count(), 1u);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].id, uint32_t(StoreEvtCartQuantity));
    EXPECT_EQ(Events()[1].word, 19);
    EXPECT_EQ(Events()[1].second, 2u);
    // Product 19 has limit 26; one game owned gives no free ones.
    StoreCartSetQuantity(&cart, 19, 99);
    EXPECT_EQ(StoreCartCount(&cart, 19), 26u);
    // The event carries the capped quantity, not the 99 that was asked for, so a listener can show
    // it as it is.
    EXPECT_EQ(Events().back().second, 26u);
    StoreCartSetQuantity(&cart, 19, 0);
    EXPECT_EQ(StoreCartCount(&cart, 19), 0u);
    EXPECT_EQ(StoreCartIsUsable(&cart), 0u);
    // Setting a quantity also works for a product whose count is 0: it comes back into the cart,
    // which is usable again.
    StoreCartSetQuantity(&cart, 19, 3);
    EXPECT_EQ(StoreCartIsUsable(&cart), 1u);
}

TEST_F(StoreCartTest, ClearAnnouncesEveryLineAndSwitchesTheDiscountToTheLead) {
    StoreCartAdd(&cart, 8);
    StoreCartAdd(&cart, 14);
    // Drops the two events of the additions, so the indexes below count from the clear alone.
    Events().clear();
    StoreCartClear(&cart);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].word, 8);
    EXPECT_EQ(Events()[1].word, 14);
    // After one removal per line comes a last event with -1, which no product id can equal, so
    // listeners can tell the end of the clearing from a removed product.
    EXPECT_EQ(Events()[2].word, -1);
    EXPECT_EQ(cart.lines.Count(), 0u);
    EXPECT_EQ(cart.leadProduct, 100u);
    // Mode 2 gives the discount to the lead game in place of the second one, as the discount test
    // below shows for product 8.
    EXPECT_EQ(cart.discountMode, 2u);
    // After a purchase the mode stays.
    StoreCart bought;
    bought.broadcast = pRecord;
    bought.purchased = 1;
    StoreCartAdd(&bought, 8);
    StoreCartClear(&bought);
    EXPECT_EQ(bought.discountMode, 0u);
    // Without a lead product nothing changes either.
    StoreCart plain;
    plain.broadcast = pRecord;
    StoreCartAdd(&plain, 19);
    StoreCartClear(&plain);
    EXPECT_EQ(plain.discountMode, 0u);
}

TEST_F(StoreCartTest, DiscountOfTheSecondGameOrOfTheLead) {
    StoreCartSetEntryFlags(&cart, 4);
    StoreCartAdd(&cart, 8);
    // With only 8 in the cart, flag 4 discounts 31 because it would be the second game. The lead 8
    // is not discounted when the last argument is 1, but is when that argument is 0.
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 31, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 8, 1), 0u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 8, 0), 1u);
    cart.discountMode = 2;
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 8, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 31, 1), 0u);
    // With a second game in the cart only that one is the discounted one.
    cart.discountMode = 0;
    StoreCartAdd(&cart, 31);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 31, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 32, 1), 0u);
    // Flag 16 discounts every game; other products by their flags.
    StoreCartSetEntryFlags(&cart, 16);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 8, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 17, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 63, 1), 1u);
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 6, 1), 0u);  // outside 7-98
    const std::pair<uint32_t, uint32_t> flagged[] = {{49, 2048}, {53, 2048}, {87, 2048},
                                                     {61, 8},    {61, 8192}, {19, 8192},
                                                     {70, 4096}, {79, 4096}, {98, 4096}};
    for (auto [p, flag] : flagged) {
        StoreCartSetEntryFlags(&cart, flag);
        EXPECT_EQ(StoreCartIsDiscounted(&cart, p, 1), 1u) << p;
        // Sets each of the low 16 flags except the one under test, so an answer of 0 shows that no
        // other flag discounts the product.
        StoreCartSetEntryFlags(&cart, ~flag & 0xFFFF);
        EXPECT_EQ(StoreCartIsDiscounted(&cart, p, 1), p == 61 ? 1u : 0u) << p;  // 61 has both flags
    }
    StoreCartSetEntryFlags(&cart, 0xFFFFFFFF);
    // Product 20 is not discounted even with all 32 flags set.
    EXPECT_EQ(StoreCartIsDiscounted(&cart, 20, 1), 0u);
}

// Prices of a discounted game are halved with the list price as regular;
// other discounted products show the regular price of their sale price.
TEST_F(StoreCartTest, PriceRecordsOfDiscountedProducts) {
    GcCatalogRecord answer{};
    answer.second = 1;  // currency
    answer.count = 2;
    answer.word[0] = 18;  // products 31-36
    answer.word[1] = 3;   // product 19
    const float game[4] = {10, 20, 30, 40}, units[4] = {1, 4.99f, 3, 4};
    // The first index of a block is the price slot, the second the position of the item code in
    // word: block1[1][1] becomes amount[1] of product 19. The prices travel as raw float bits, so
    // memcpy is used; assigning to an integer cell would convert the value.
    for (uint32_t i = 0; i < 4; ++i) {
        std::memcpy(&answer.block1[i][0], &game[i], 4);
        std::memcpy(&answer.block1[i][1], &units[i], 4);
    }
    ASSERT_EQ(StoreCatalogIsValid(&answer), 1u);
    StoreCatalogApply(&cart, &answer);
    // Flag 16 discounts the game 33, and flag 8192 discounts product 19, so one cart shows both
    // ways of pricing.
    StoreCartSetEntryFlags(&cart, 16 | 8192);
    const StorePriceRecord g = StorePriceRecordFor(&cart, 33);
    EXPECT_EQ(g.currency, 1u);
    EXPECT_EQ(g.amount[0], 5.0f);
    EXPECT_EQ(g.amount[1], 10.0f);
    EXPECT_EQ(g.amount[3], 20.0f);
    // The regular price belongs to slot 1: its list price of 20 is shown while amount[1] is halved
    // to 10.
    EXPECT_EQ(g.regular, 20.0f);
    const StorePriceRecord u = StorePriceRecordFor(&cart, 19);
    EXPECT_EQ(u.amount[1], 4.99f);
    // Nothing is halved here: 4.99 is already the sale price, and currency 1 pairs it with 9.99.
    EXPECT_EQ(u.regular, 9.99f);
    StoreCartSetEntryFlags(&cart, 0);
    EXPECT_EQ(StorePriceRecordFor(&cart, 33).regular, 0.0f);
    // The stored list price is still 20 after the discounted record was made, so the halving
    // touches only the returned copy.
    EXPECT_EQ(StorePriceRecordFor(&cart, 33).amount[1], 20.0f);
}

TEST_F(StoreCartTest, CatalogueFillsEveryVariantAndZeroesTheListPrices) {
    GcCatalogRecord answer{};
    answer.second = 3;
    answer.first = 1;
    answer.count = 1;
    answer.word[0] = 2;  // products 7-12
    const float list[4] = {1, 2, 3, 4}, p1[4] = {5, 6, 7, 8}, p2[4] = {9, 10, 11, 12};
    for (uint32_t i = 0; i < 4; ++i) {
        std::memcpy(&answer.block1[i][0], &list[i], 4);
        std::memcpy(&answer.block2[i][0], &p1[i], 4);
        std::memcpy(&answer.block3[i][0], &p2[i], 4);
    }
    StoreCatalogApply(&cart, &answer);
    EXPECT_EQ(cart.currency, 3u);
    EXPECT_EQ(cart.discountMode, 1u);
    // One item code covers six products, so a single column of the answer has to reach each of 7
    // to 12 in all three price lists.
    for (uint32_t p = 7; p <= 12; ++p) {
        EXPECT_EQ(StorePriceGet(STORE_PRICE_LIST, p)[2], 3.0f) << p;
        EXPECT_EQ(StorePriceGet(STORE_PRICE_PHONE1, p)[0], 5.0f) << p;
        EXPECT_EQ(StorePriceGet(STORE_PRICE_PHONE2, p)[3], 12.0f) << p;
    }
    EXPECT_EQ(StorePriceGet(STORE_PRICE_LIST, 13)[2], 0.0f);  // code 16
    // An empty catalogue: currency and mode taken, list prices zeroed, phone prices kept.
    GcCatalogRecord empty{};
    empty.second = 2;
    empty.first = 3;
    StoreCatalogApply(&cart, &empty);
    EXPECT_EQ(cart.currency, 2u);
    EXPECT_EQ(cart.discountMode, 3u);
    EXPECT_EQ(StorePriceGet(STORE_PRICE_LIST, 8)[2], 0.0f);
    EXPECT_EQ(StorePriceGet(STORE_PRICE_PHONE1, 8)[0], 5.0f);
}

TEST(StoreAnswerLimits, CatalogueAndPurchaseOutsideTheirLimits) {
    struct Case {
        uint32_t currency, mode, count, valid;
    };
    // The limits are 0-3 for currency and mode and 0-78 for the count, with the highest accepted
    // values in the second row. 0xFFFFFFFF has to be compared as unsigned, because as -1 it would
    // pass an upper limit.
    const Case cases[] = {{0, 0, 0, 1}, {3, 3, 78, 1}, {4, 0, 1, 0},
                          {0, 4, 1, 0}, {0, 0, 79, 0}, {0xFFFFFFFF, 0, 0, 0}};
    for (const Case& c : cases) {
        GcCatalogRecord r{};
        r.second = c.currency;
        r.first = c.mode;
        r.count = c.count;
        EXPECT_EQ(StoreCatalogIsValid(&r), c.valid)
            << c.currency << " " << c.mode << " " << c.count;
    }
    GcStoreWordsRecord p{};
    p.words[1] = 3;  // answer word 2
    EXPECT_EQ(StorePurchaseIsValid(&p), 1u);
    p.words[1] = 4;
    EXPECT_EQ(StorePurchaseIsValid(&p), 0u);
}

TEST_F(StoreCartTest, PurchasedOnlyForAPositiveAmount) {
    GcStoreWordsRecord a{};
    float amount = 0;
    // The amount is a float stored in an integer record, so its bits are copied, not its value
    // converted.
    std::memcpy(&a.words[5], &amount, 4);
    StoreCartSetPurchased(&cart, &a);
    EXPECT_EQ(cart.purchased, 0u);
    amount = 12.5f;
    std::memcpy(&a.words[5], &amount, 4);
    StoreCartSetPurchased(&cart, &a);
    // The flag matters later: once it is set, StoreCartClear leaves the discount mode alone.
    EXPECT_EQ(cart.purchased, 1u);
}

TEST_F(StoreCartTest, RegionChangeReplacesTheVariants) {
    StoreCartAdd(&cart, 31);  // region 1
    StoreCartAdd(&cart, 19);  // every region
    Events().clear();
    // The first line already has the account's region: nothing happens.
    StoreCartApplyRegion(&cart);
    // Not even the done event is sent in this case, unlike for the empty cart at the end.
    EXPECT_TRUE(Events().empty());
    // Territory 2, language 2: region 3.
    TheAccount().territory = 2;
    TheAccount().language = 2;
    StoreCartApplyRegion(&cart);
    // Products 31 to 36 are one item for regions 1 to 6, so region 3 turns 31 into 33, and the
    // lead product follows.
    EXPECT_EQ(StoreCartCount(&cart, 33), 1u);
    EXPECT_EQ(StoreCartCount(&cart, 31), 0u);
    EXPECT_EQ(cart.leadProduct, 33u);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].id, uint32_t(StoreEvtCartReplaced));
    EXPECT_EQ(Events()[0].word, 31);
    EXPECT_EQ(Events()[0].second, 33u);
    EXPECT_EQ(Events()[1].word, 19);  // the same row
    EXPECT_EQ(Events()[1].second, 19u);
    // The done event comes after the replacements, so a listener that waits for it sees the
    // finished cart.
    EXPECT_EQ(Events()[2].id, uint32_t(StoreEvtCartRegionDone));
    // An empty cart only reports that it is done.
    StoreCart empty;
    empty.broadcast = pRecord;
    Events().clear();
    StoreCartApplyRegion(&empty);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].id, uint32_t(StoreEvtCartRegionDone));
}

TEST_F(StoreCartTest, OfferPredicatesAnswerNoneUnlessReplaced) {
    cart.currency = 1;
    for (uint32_t p : {0u, 19u, 99u}) {
        EXPECT_EQ(StoreProductIsOffered(p), 0u);
        EXPECT_EQ(StoreProductIsAvailable(p), 0u);
        EXPECT_EQ(StoreProductOnSale(p), 0u);
        EXPECT_EQ(StoreProductHasPhonePrice(&cart, p), 0u);
    }
    // The copy keeps the account's territory and language, so the region is still 1 and only the
    // offer answer changes.
    StoreAccountHooks offered = kAccount;
    offered.productOffered = [](uint32_t) { return 1u; };
    StoreSetHooksPart(&StoreHooks::account, &offered);
    EXPECT_EQ(StoreProductIsAvailable(19), 1u);  // every region
    EXPECT_EQ(StoreProductIsAvailable(31), 1u);  // region 1, the account's
    // An offer alone is not enough: the product's region must also be the account's, or the
    // product must belong to every region.
    EXPECT_EQ(StoreProductIsAvailable(32), 0u);  // region 2
    EXPECT_EQ(StoreProductHasPhonePrice(&cart, 19), 0u);
}

// ---- Purchase limits ----------------------------------------------------------------

TEST_F(StoreCartTest, ProductWithoutARuleCanNeverBeBought) {
    // With all six game bits set, a missing game cannot be the reason for the zeros below.
    Games(63);
    for (uint32_t p : {20u, 26u, 30u, 84u, 85u, 86u}) {
        EXPECT_EQ(StoreCartMaxBuyable(&cart, p, 1), 0u) << p;
        EXPECT_EQ(StoreCartCanAdd(&cart, p), 1u) << p;
    }
}

TEST_F(StoreCartTest, OwnedGameAndGameGroupInTheCart) {
    Games(2);  // game 2
    // Owning game 2 rules out each product from 7 to 13, while product 0 stays buyable.
    for (uint32_t p = 7; p <= 13; ++p) EXPECT_EQ(StoreCartMaxBuyable(&cart, p, 1), 0u) << p;
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 0, 1), 1u);
    Games(0);
    StoreCartAdd(&cart, 8);
    for (uint32_t p : {7u, 9u, 12u, 63u, 65u, 67u}) EXPECT_NE(StoreCartCanAdd(&cart, p), 0u) << p;
    EXPECT_EQ(StoreCartCanAdd(&cart, 31), 0u);
    // The second argument is a mask of groups, and one match is enough: product 8 answers to 4 but
    // not to 2, 8 or 16.
    EXPECT_EQ(StoreCartHasGroup(&cart, 4), 1u);
    EXPECT_EQ(StoreCartHasGroup(&cart, 2 | 8 | 16), 0u);
    EXPECT_EQ(StoreCartHasGroup(&cart, 0xFFFFFFFF), 1u);
}

// Product 19, limit 26: games 1 and 2 owned give 2 free; 5 owned leave 3
// bought, so 26 - 3 = 23 more, still 23 with 2 in the cart while 2 + 3 < 26.
TEST_F(StoreCartTest, ProductNineteenCountsTheFreeOnes) {
    Games(3);
    // The owned amount includes the free ones, which must come off before the limit is applied: 5
    // - 2 = 3 bought.
    TheAccount().owned[1] = 5;
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 19, 1), 23u);
    StoreCartAdd(&cart, 19);
    StoreCartAdd(&cart, 19);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 19, 1), 23u);
    TheAccount().owned[1] = 30;  // 28 bought: none more
    // 30 - 2 = 28 is already above 26, so the result must stop at 0; an unsigned 26 - 28 would
    // wrap to a huge number.
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 19, 1), 0u);
    // Without a game or a game in the cart: none, and the reason is a game.
    StoreCart empty;
    empty.broadcast = pRecord;
    Games(0);
    EXPECT_EQ(StoreCartMaxBuyable(&empty, 19, 1), 0u);
    EXPECT_EQ(StoreCartCanAdd(&empty, 19), 2u);
}

// 87-89 share one budget: qty(88) = 1, own(118) = 2 gives k = 0 + 3 x 1 + 2 = 5.
TEST_F(StoreCartTest, SharedBudgetOfThreeProducts) {
    Games(1);
    TheAccount().owned[118] = 2;
    StoreCartAdd(&cart, 88);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 87, 1), 8u - 5u);
    // One 88 counts 3 in k, so the remaining 8 - 5 = 3 has room for exactly one more.
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 88, 1), 1u);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 89, 1), 0u);
    // k of 9 or more ends 87; 6 or more ends 88.
    TheAccount().owned[119] = 2;  // k = 3 x 3 + 2 = 11
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 87, 1), 0u);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 88, 1), 0u);
}

TEST_F(StoreCartTest, FullCartRefusesEverything) {
    Games(1);
    // StoreCartAdd does not refuse anything itself; callers ask StoreCartCanAdd first. The cart is
    // full at 128 units, even when they share one line.
    for (int i = 0; i < 128; ++i) StoreCartAdd(&cart, 58);
    // Shows that 59 could still be bought by its own rule, so the refusal 5 below comes from the
    // full cart alone.
    EXPECT_GT(StoreCartMaxBuyable(&cart, 59, 1), 0u);
    EXPECT_EQ(StoreCartCanAdd(&cart, 59), 5u);
    EXPECT_EQ(StoreCartCanAdd(&cart, 0), 5u);
    // At 127 units there is room for one more, which fixes the limit at 128.
    StoreCartSetQuantity(&cart, 58, 127);
    EXPECT_EQ(StoreCartCanAdd(&cart, 59), 0u);
}

// Without game 4, product 50 depends on a group-2 product (or 54) in the
// cart: removing 31, the only one, removes 50 with it.
TEST_F(StoreCartTest, DependentProductLeavesWithItsRequirement) {
    EXPECT_EQ(StoreCartCanAdd(&cart, 50), 4u);
    StoreCartAdd(&cart, 31);
    // A fatal check, because the rest of the test means nothing unless 31 in the cart has opened
    // the way for 50.
    ASSERT_EQ(StoreCartCanAdd(&cart, 50), 0u);
    StoreCartAdd(&cart, 50);
    EXPECT_EQ(StoreCartCanAdd(&cart, 50), 1u);  // one is the limit
    StoreCartAdd(&cart, 19);
    Events().clear();
    StoreCartRemove(&cart, 31);
    EXPECT_EQ(StoreCartCount(&cart, 50), 0u);
    EXPECT_EQ(StoreCartCount(&cart, 19), 0u);  // it needed the game too
    ASSERT_EQ(Events().size(), 3u);
    // The product that was asked to go is announced first, then those that lost their requirement.
    EXPECT_EQ(Events()[0].word, 31);
    EXPECT_EQ(Events()[1].word, 19);  // 19 comes before 50 in the check list
    EXPECT_EQ(Events()[2].word, 50);
    // With product 54 in the cart 50 stays.
    StoreCartAdd(&cart, 31);
    StoreCartAdd(&cart, 54);
    StoreCartAdd(&cart, 50);
    StoreCartRemove(&cart, 31);
    EXPECT_EQ(StoreCartCount(&cart, 50), 1u);
}

TEST_F(StoreCartTest, RefusalReasons) {
    struct Case {
        uint64_t games;
        uint32_t product, reason;
    };
    // The cart stays empty here, so only the games mask decides. Product 37 is refused with 3
    // until game 1 is owned, and 51 with 4 until mask 16 is set; 2 means that a game is needed,
    // and 1 that no more can be bought.
    const Case cases[] = {
        {0, 37, 3}, {1, 37, 0}, {2, 38, 3}, {0, 17, 2},  {1, 17, 0},  {0, 56, 2}, {0, 57, 2},
        {0, 49, 4}, {0, 55, 4}, {0, 51, 4}, {16, 51, 0}, {0, 53, 4},  {0, 70, 2}, {0, 5, 0},
        {0, 99, 2}, {1, 99, 0}, {0, 16, 0}, {0, 84, 1},  {0, 105, 1},
    };
    for (const Case& c : cases) {
        Games(c.games);
        EXPECT_EQ(StoreCartCanAdd(&cart, c.product), c.reason) << c.games << " " << c.product;
    }
    // A feature the product grants is owned.
    Games(0);
    TheAccount().features = 0x10000;
    EXPECT_EQ(StoreCartCanAdd(&cart, 16), 1u);
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. The
    // result is bit 33, in the upper half of the features.
    TheAccount().features = uint64_t(2) << 32;
    // Without a game, 56 would be refused with 2, as in the table above, and the test of the owned
    // feature would show nothing.
    Games(1);
    EXPECT_EQ(StoreCartCanAdd(&cart, 56), 1u);
    TheAccount().features = 0;
    EXPECT_EQ(StoreCartCanAdd(&cart, 56), 0u);
    // Game 4 owned: product 50 is owned through it.
    Games(8);
    TheAccount().owned[15] = 1;
    EXPECT_EQ(StoreCartCanAdd(&cart, 50), 1u);
}

TEST_F(StoreCartTest, ExclusivePairsAndTheBundleThatEndsThem) {
    Games(1);
    // 71 and 72 exclude 73 and back.
    StoreCartAdd(&cart, 71);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 73, 1), 0u);
    // 71 and 72 do not exclude each other; only 73 conflicts with them.
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 72, 1), 1u);
    StoreCartRemove(&cart, 71);
    StoreCartAdd(&cart, 73);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 71, 1), 0u);
    StoreCartRemove(&cart, 73);
    // 99 needs none of its parts in the cart and fewer than 6 parts owned.
    StoreCartAdd(&cart, 96);
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 99, 1), 0u);
    StoreCartRemove(&cart, 96);
    TheAccount().owned[131] = 1;
    TheAccount().owned[110] = 1;
    TheAccount().owned[99] = 1;  // c = 2 + 2 + 1 = 5
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 99, 1), 1u);
    // One more part worth 1 raises c from 5 to 6, the first value at which 99 can no longer be
    // bought.
    TheAccount().owned[98] = 1;  // c = 6
    EXPECT_EQ(StoreCartMaxBuyable(&cart, 99, 1), 0u);
}

}  // namespace
