#pragma once
// The store's shared data: the cart that the store root owns, the price
// tables that the catalogue answer fills, the visit's discount rules and the
// purchase limits (how many more of a product the account may buy).
//
// Products are the 100 rows of the constant store table (product id = row
// index, 100 = none). Every cart change is announced with a store event
// through the cart's broadcast (FrBroadcast unless a test gives its own);
// pages reach the cart with StoreEvtGetCart, whose second word points to a
// word that receives the cart's address.
//
//   StoreCart cart;                      // empty, currency 0, lead product 100
//   StoreCartAdd(&cart, 8);              // StoreEvtCartAdded (8)
//   if (StoreCartCanAdd(&cart, 31) == 0) StoreCartAdd(&cart, 31);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"
#include "client/game/ConstMission.h"
#include "client/net/GcApi.h"

constexpr uint32_t STORE_PRODUCTS = 100;
constexpr uint32_t STORE_PRODUCT_NONE = 100;
// Limits of the answer records the store takes in.
constexpr uint32_t STORE_CURRENCIES = 4;
constexpr uint32_t STORE_CATALOG_ENTRIES = 78;
constexpr uint32_t STORE_DISCOUNT_MODES = 4;
// The most items one cart (and one quote or purchase) holds.
constexpr uint32_t STORE_CART_ITEMS = 128;

// Store events (broadcasts among the store's frames).
enum : uint32_t {
    StoreEvtCartAdded = 0x20000000,
    StoreEvtShopGroup = 0x20000001,
    StoreEvtPurchaseDone = 0x20000002,
    StoreEvtShopReset = 0x20000003,
    StoreEvtGetCart = 0x20000004,
    StoreEvtGetShopGroup = 0x20000005,
    StoreEvtFileReady = 0x20000006,
    StoreEvtShowProduct = 0x20000007,
    StoreEvtPhoneProduct = 0x20000008,
    StoreEvtBusy = 0x20000009,
    StoreEvtCartRemoved = 0x2000000a,
    StoreEvtCartQuantity = 0x2000000b,
    StoreEvtShowGroup = 0x2000000c,
    StoreEvtShowPromo = 0x2000000d,
    StoreEvtCartReplaced = 0x2000000e,
    StoreEvtCartRegionDone = 0x2000000f,
    StoreEvtLinkShown = 0x20000010,
};

// Answers of StoreCartCanAdd.
enum : uint32_t {
    STORE_ADD_OK = 0,
    STORE_ADD_REFUSED = 1,      // owned, limit reached or not allowed
    STORE_ADD_NEEDS_GAME = 2,   // a game must be owned or in the cart first
    STORE_ADD_NEEDS_GAME1 = 3,  // game 1 must be owned
    STORE_ADD_NEEDS_GAME_OR_54 = 4,
    STORE_ADD_CART_FULL = 5,  // the cart already holds 128 items
};

// The price tables.
enum : uint32_t { STORE_PRICE_LIST = 0, STORE_PRICE_PHONE1 = 1, STORE_PRICE_PHONE2 = 2 };

// What the store reads of the account and of the offer; every member is
// the server client's getter (a product is offered when the catalogue answer
// priced it; none is on sale) unless
// a test installs its own.
struct StoreAccountHooks {
    uint64_t (*access)(uint32_t effective);
    uint64_t (*features)(uint32_t effective);
    uint32_t (*entitlement)(uint16_t id);
    uint32_t (*territory)();
    uint32_t (*language)();
    uint32_t (*productOffered)(uint32_t product);
    uint32_t (*productOnSale)(uint32_t product);
};
// In the store's table (StoreHooks.h); the effective members, defaults filled in.
StoreAccountHooks StoreGetAccountHooks();

struct StoreCartLine {
    const ConstStoreRow* product;
    uint32_t quantity;
};

struct StoreCart {
    StoreCart() : lines(ArrayStep{32}) {}
    Array<StoreCartLine> lines;
    uint32_t phoneProduct = STORE_PRODUCT_NONE;
    uint32_t currency = 0;
    uint32_t discountMode = 0;
    uint32_t entryFlags = 0;
    uint32_t leadProduct = STORE_PRODUCT_NONE;
    uint32_t purchased = 0;
    // Where the cart's events go.
    void (*broadcast)(uint32_t msgId, FrWord w, FrWord l) = FrBroadcast;
};

// {product id, quantity} of StoreEvtCartQuantity and {old, new} of
// StoreEvtCartReplaced.
struct StoreCartPair {
    uint32_t first;
    uint32_t second;
};

// Row fields.
uint32_t StoreRowId(const ConstStoreRow* row);
uint32_t StoreRowGroup(const ConstStoreRow* row);
uint32_t StoreRowLimit(const ConstStoreRow* row);
uint32_t StoreRowRegion(const ConstStoreRow* row);
uint32_t StoreRowName(const ConstStoreRow* row);
uint32_t StoreRowFile(const ConstStoreRow* row, uint32_t index);  // index below 4

// The account's store region (ConstStoreRegion of its territory and the text language).
uint32_t StoreAccountRegion();

int32_t StoreCartFind(const StoreCart* cart, uint32_t product);
uint32_t StoreCartCount(const StoreCart* cart, uint32_t product);
// The sum of the lines' quantities.
uint32_t StoreCartItems(const StoreCart* cart);
// 1 when the cart holds at least one line and none has quantity 0.
uint32_t StoreCartIsUsable(const StoreCart* cart);
void StoreCartAdd(StoreCart* cart, uint32_t product);
// Both only for a product that has a line (asserted).
void StoreCartSetQuantity(StoreCart* cart, uint32_t product, uint32_t quantity);
void StoreCartRemove(StoreCart* cart, uint32_t product);
void StoreCartClear(StoreCart* cart);
void StoreCartApplyRegion(StoreCart* cart);
void StoreCartSetEntryFlags(StoreCart* cart, uint32_t flags);
uint32_t StoreCartHasEntryFlag(const StoreCart* cart, uint32_t mask);
void StoreCartSetPhoneProduct(StoreCart* cart, uint32_t product);
uint32_t StoreCartGetPhoneProduct(const StoreCart* cart);
uint32_t StoreCartGetPhoneCode(const StoreCart* cart);
void StoreCartSetPurchased(StoreCart* cart, const GcStoreWordsRecord* answer);
uint32_t StoreCartIsDiscounted(const StoreCart* cart, uint32_t product, uint32_t strict);

// 1 when the catalogue answer keeps within the store's tables (currency and
// discount mode below 4, at most 78 entries); an answer that does not is never applied.
uint32_t StoreCatalogIsValid(const GcCatalogRecord* answer);
// Takes a valid catalogue answer in (currency, list and phone prices, discount mode).
void StoreCatalogApply(StoreCart* cart, const GcCatalogRecord* answer);
// 1 when a purchase answer keeps within its limit (word 2 below 4).
uint32_t StorePurchaseIsValid(const GcStoreWordsRecord* answer);

// A product's row of a price table (four prices, by currency index).
const float* StorePriceGet(uint32_t table, uint32_t product);
// Zeroes all three tables (tests; the tables otherwise live for the process).
void StorePriceReset();
float StoreRegularPrice(uint32_t currency, float sale);
uint32_t StoreProductIsOffered(uint32_t product);
uint32_t StoreProductIsAvailable(uint32_t product);
uint32_t StoreProductOnSale(uint32_t product);
uint32_t StoreProductHasPhonePrice(const StoreCart* cart, uint32_t product);

// Purchase limits.
uint32_t StoreCartMaxBuyable(const StoreCart* cart, uint32_t product, uint32_t countCart);
uint32_t StoreCartCanAdd(const StoreCart* cart, uint32_t product);
uint32_t StoreCartHasGroup(const StoreCart* cart, uint32_t mask);
