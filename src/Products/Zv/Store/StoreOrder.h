#pragma once
// The store's order pages: the checkout page with its payment form, billing
// address form and price summary box, and the order confirmation page. The
// checkout page asks the auth server for a quote of the cart, collects the
// payment and address fields into a StorePurchaseRecord when the root sends
// the order, and tells the root whether the order is complete.
//
//   StorePurchaseRecord r{};
//   FrSendMsg(checkout, STORE_CHECKOUT_MSG_FILL, 0, reinterpret_cast<FrWord>(&r));
//   StorePurchaseSend(&r, GcStorePurchase);   // wipes the record afterwards
//
// Card numbers, security codes and bank fields live only in the forms' edit
// fields and in the record while the order is sent; both are wiped after use
// and never logged.

#include <cstddef>
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t STORE_ORDER_ITEMS = 100;

// The order as the root sends it: the cart's lines, the payment fields and
// the billing address (1824 bytes; strings UTF-16, terminated).
struct StorePurchaseRecord {
    uint32_t itemCount;
    uint32_t itemCodes[STORE_ORDER_ITEMS];
    uint32_t quantities[STORE_ORDER_ITEMS];
    uint32_t payType;
    char16_t securityCode[6];
    uint32_t issueNumber;
    uint32_t startMonth;  // 1-12, 0 = none
    uint32_t startYear;   // last two digits, 0 = none
    char16_t holder[64];
    char16_t street[64];
    char16_t city[28];
    char16_t stateCode[3];
    char16_t stateText[28];
    char16_t countryCode[3];
    char16_t countryText[28];
    char16_t cardNumber[64];
    char16_t postalCode[12];
    char16_t expiry[64];
    char16_t bank1[64];
    char16_t bank2[64];
    char16_t bank3[10];
};
static_assert(sizeof(StorePurchaseRecord) == 1824, "StorePurchaseRecord is 1824 bytes");
static_assert(offsetof(StorePurchaseRecord, securityCode) == 808);
static_assert(offsetof(StorePurchaseRecord, cardNumber) == 1268);
static_assert(offsetof(StorePurchaseRecord, expiry) == 1420);
static_assert(offsetof(StorePurchaseRecord, bank3) == 1804);

// The quote answer (and the purchase answer's first nine words) as 32-bit
// words: 0 status, 2 currency, 4-8 f32 amounts, 9 method count, 10-25 method
// types, 26-41 method data (0xFFFFFFFF none).
struct StoreQuoteAnswer {
    uint32_t words[42];
};
static_assert(sizeof(StoreQuoteAnswer) == 168, "StoreQuoteAnswer is 168 bytes");
constexpr uint32_t STORE_QUOTE_NOT_READY = 34;
constexpr uint32_t STORE_PAY_METHODS = 14;
// 1 when the answer is within the store's limits (currency below 4, at most 13 methods).
uint32_t StoreQuoteIsValid(const StoreQuoteAnswer* answer);

// The request that sends the order (GcStorePurchase's shape).
using StorePurchaseProc = void (*)(uint32_t count, const uint32_t* codes,
                                   const uint32_t* quantities, const uint32_t words[5],
                                   const char16_t* const strings[14]);
// Sends the record with send and then wipes it.
void StorePurchaseSend(StorePurchaseRecord* record, StorePurchaseProc send);

// The quote request; null restores GcStoreQuote.
using StoreQuoteProc = void (*)(uint32_t count, const uint32_t* codes, const uint32_t* quantities);
void StoreCheckoutSetQuoteProc(StoreQuoteProc proc);
// How many "not ready yet" answers in a row are asked again before the quote
// counts as failed (a setting; 0 restores the default of 60).
void StoreCheckoutSetQuoteRetryLimit(uint32_t limit);
uint32_t StoreCheckoutGetQuoteRetryLimit();

// ---- Checkout page ------------------------------------------------------------------

uint32_t CStoreCheckout(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_CHECKOUT_MSG_FILL = 64,     // word 2: StorePurchaseRecord*
    STORE_CHECKOUT_MSG_REFRESH = 65,  // a new quote after 1 second
};
enum : uint32_t {
    STORE_CHECKOUT_CHILD_CART = 0,
    STORE_CHECKOUT_CHILD_PAYMENT = 1,
    STORE_CHECKOUT_CHILD_BILLING = 2,
    STORE_CHECKOUT_CHILD_SUMMARY = 3,
    STORE_CHECKOUT_CHILD_NOTE = 4,
    STORE_CHECKOUT_CHILD_QUOTE_ERROR = 6,
};
// The page's ready bits (15 = complete); 0 for another frame.
uint32_t StoreCheckoutGetReadyBits(FrameId page);

// ---- Payment form -------------------------------------------------------------------

uint32_t CStorePaymentForm(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_PAY_MSG_RESET = 64,
    STORE_PAY_MSG_WRITE = 65,    // word 2: StorePurchaseRecord*
    STORE_PAY_MSG_METHODS = 66,  // word 1: StoreQuoteAnswer*
};
enum : uint32_t {
    STORE_PAY_HOLDER = 0,
    STORE_PAY_NUMBER = 1,
    STORE_PAY_SECURITY = 2,
    STORE_PAY_BANK1 = 3,
    STORE_PAY_BANK2 = 4,
    STORE_PAY_BANK3 = 5,
    STORE_PAY_ISSUE = 6,
    STORE_PAY_TITLE = 7,
    STORE_PAY_EXPIRY_LABEL = 8,
    STORE_PAY_NOTE = 9,
    STORE_PAY_START_LABEL = 10,
    STORE_PAY_EXPIRY_MONTH = 11,
    STORE_PAY_EXPIRY_YEAR = 12,
    STORE_PAY_START_MONTH = 13,
    STORE_PAY_START_YEAR = 14,
    STORE_PAY_NO_START = 15,
    STORE_PAY_LOGOS = 16,
    STORE_PAY_TYPE8_IMAGE = 17,
    STORE_PAY_METHOD_LIST = 18,
};
// The shortest security code a payment type takes (4 for types 4 and 5, else 3).
uint32_t StorePaySecurityMinimum(uint32_t type);
// The current year the expiry and start lists count from (a hook for tests;
// null restores the clock).
void StorePaySetYearProc(uint32_t (*proc)());

// ---- Billing address form -----------------------------------------------------------

uint32_t CStoreBillingForm(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_BILL_MSG_WRITE = 64;  // word 2: StorePurchaseRecord*
enum : uint32_t {
    STORE_BILL_STREET1 = 0,
    STORE_BILL_STREET2 = 1,
    STORE_BILL_CITY = 2,
    STORE_BILL_STATE_TEXT = 3,
    STORE_BILL_COUNTRY_TEXT = 4,
    STORE_BILL_POSTAL = 5,
    STORE_BILL_TITLE = 6,
    STORE_BILL_COUNTRY_LABEL = 7,
    STORE_BILL_STATE_LABEL = 8,
    STORE_BILL_COUNTRY_LIST = 9,
    STORE_BILL_STATE_LIST = 10,
};
// The list order of the country and state lists: nonzero when item a comes
// after item b (codes are two letters packed into the item value, first
// letter in the low byte).
uint32_t StoreCountryCompare(const char16_t* textA, uint32_t codeA, const char16_t* textB,
                             uint32_t codeB);
uint32_t StoreCountryCode(const char* code);

// ---- Price summary box and order confirmation ---------------------------------------

uint32_t CStorePriceSummary(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_SUMMARY_MSG_FILL = 64;  // word 1: StoreQuoteAnswer*

uint32_t CStoreConfirm(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_CONFIRM_MSG_ANSWER = 64;  // word 1: the purchase answer's words
enum : uint32_t {
    STORE_CONFIRM_BTN_SHOP = 0,
    STORE_CONFIRM_BTN_DONE = 1,
    STORE_CONFIRM_MESSAGE = 2,
    STORE_CONFIRM_SUMMARY = 3,
};

// ---- Account link page --------------------------------------------------------------

// What the root sends to link a store account (104 bytes).
struct StoreLinkRecord {
    char16_t login[36];
    char16_t password[16];
};
static_assert(sizeof(StoreLinkRecord) == 104, "StoreLinkRecord is 104 bytes");
static_assert(offsetof(StoreLinkRecord, password) == 72);

uint32_t CStoreLinkAccount(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_LINK_MSG_CLEAR = 64,  // empties the password
    STORE_LINK_MSG_READ = 65,   // word 2: StoreLinkRecord*
};
enum : uint32_t {
    STORE_LINK_PANEL = 0,
    STORE_LINK_SIGN_IN = 1,
    STORE_LINK_CREATE = 2,
    STORE_LINK_LOGIN = 3,
    STORE_LINK_PASSWORD = 4,
    STORE_LINK_PICTURE = 5,
    STORE_LINK_TEXT = 6,
};
// Sends the record's login name and password with send, then wipes it.
void StoreLinkSend(StoreLinkRecord* record, void (*send)(const char16_t*, const char16_t*));
