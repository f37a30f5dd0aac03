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

// The quote request (StoreHooks.h; null: GcStoreQuote).
using StoreQuoteProc = void (*)(uint32_t count, const uint32_t* codes, const uint32_t* quantities);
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

// ---- Account creation pages ---------------------------------------------------------

// What the root sends to create a store account: the login page and the
// account holder page each write their fields (1428 bytes; strings UTF-16,
// terminated inside their capacity).
struct StoreAccountRecord {
    uint32_t birthYear;
    uint32_t birthMonth;  // 1-12
    uint32_t birthDay;    // 1-31
    uint32_t option;      // the holder page's yes-or-no option, 1 = yes
    char16_t login[36];
    char16_t password[16];
    char16_t question[256];
    char16_t answer[32];
    char16_t firstName[28];
    char16_t lastName[28];
    char16_t street1[32];
    char16_t street2[32];
    char16_t city[28];
    char16_t stateCode[32];
    char16_t stateText[32];
    char16_t countryCode[28];
    char16_t countryText[28];
    char16_t postalCode[12];
    char16_t phone[20];
    char16_t email[64];
    uint32_t loginOption;  // the login page's check box
};
static_assert(sizeof(StoreAccountRecord) == 1428, "StoreAccountRecord is 1428 bytes");
static_assert(offsetof(StoreAccountRecord, login) == 16);
static_assert(offsetof(StoreAccountRecord, password) == 88);
static_assert(offsetof(StoreAccountRecord, answer) == 632);
static_assert(offsetof(StoreAccountRecord, firstName) == 696);
static_assert(offsetof(StoreAccountRecord, stateCode) == 992);
static_assert(offsetof(StoreAccountRecord, countryCode) == 1120);
static_assert(offsetof(StoreAccountRecord, postalCode) == 1232);
static_assert(offsetof(StoreAccountRecord, email) == 1296);
static_assert(offsetof(StoreAccountRecord, loginOption) == 1424);

// Both pages: class message 64, word 2 = StoreAccountRecord*, writes the page's fields.
constexpr uint32_t STORE_ACCOUNT_MSG_WRITE = 64;

// The request that creates the account (GcStoreCreateAccount's shape).
using StoreCreateAccountProc = void (*)(const uint32_t words[5], const char16_t* const strings[16]);
// Sends the record's fields in the request's order with send, then wipes it.
void StoreAccountSend(StoreAccountRecord* record, StoreCreateAccountProc send);

// The status mark beside a group of fields; create argument = its text id.
// Class message 64 with 1 marks the group missing, with 0 complete.
uint32_t CStoreFieldMark(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_MARK_MSG_MISSING = 64;
// 1 while the mark shows the group missing.
uint32_t StoreFieldMarkIsMissing(FrameId mark);

// The login page: login name, password twice, a security question and answer.
uint32_t CStoreCreateLogin(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_LOGIN_PANEL = 0,
    STORE_LOGIN_OPTION = 1,
    STORE_LOGIN_NAME = 2,
    STORE_LOGIN_PASSWORD = 3,
    STORE_LOGIN_PASSWORD_AGAIN = 4,
    STORE_LOGIN_QUESTION = 5,
    STORE_LOGIN_ANSWER = 6,
    STORE_LOGIN_MARK_NAME = 11,
    STORE_LOGIN_MARK_PASSWORD = 12,
    STORE_LOGIN_MARK_QUESTION = 13,
};
// The login page's rules.
uint32_t StoreLoginNameIsValid(const char16_t* name);
uint32_t StorePasswordIsValid(const char16_t* password, const char16_t* again);
uint32_t StoreQuestionIsValid(const char16_t* question, const char16_t* answer);

// The account holder page: name, birth date, address, telephone, e-mail.
uint32_t CStoreCreateAccount(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_HOLDER_PANEL = 0,
    STORE_HOLDER_COUNTRY_LIST = 1,
    STORE_HOLDER_MONTH = 2,
    STORE_HOLDER_DAY = 3,
    STORE_HOLDER_YEAR = 4,
    STORE_HOLDER_STATE_LIST = 5,
    STORE_HOLDER_YES = 6,
    STORE_HOLDER_NO = 7,
    STORE_HOLDER_FIRST_NAME = 8,
    STORE_HOLDER_LAST_NAME = 9,
    STORE_HOLDER_STREET1 = 10,
    STORE_HOLDER_STREET2 = 11,
    STORE_HOLDER_CITY = 12,
    STORE_HOLDER_POSTAL = 13,
    STORE_HOLDER_STATE_TEXT = 14,
    STORE_HOLDER_PHONE = 15,
    STORE_HOLDER_EMAIL = 16,
    STORE_HOLDER_STATE_LABEL = 22,
    STORE_HOLDER_MARK_FIRST = 23,  // marks of names, birth date, address, telephone, e-mail
};
// The holder page's validity bits (31 = complete); 0 for another frame.
uint32_t StoreCreateAccountGetBits(FrameId page);
// Complete when the person is at least 13 years old on the given day; a
// date that the month does not have is incomplete.
uint32_t StoreBirthDateIsComplete(uint32_t year, uint32_t month, uint32_t day, uint32_t todayYear,
                                  uint32_t todayMonth, uint32_t todayDay);
// Removes every character but digits and " ()+-/X\x"; 1 when any was removed.
uint32_t StorePhoneClean(char16_t* text);
uint32_t StorePhoneDigitCount(const char16_t* text);
