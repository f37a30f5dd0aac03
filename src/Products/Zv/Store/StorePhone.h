#pragma once
// The store's pay-by-phone page: two phone methods with their prices; the
// chosen method's details come from the auth server, an entry panel shows
// them and takes the code the player got from the payment provider, and links
// to the provider's terms, privacy and support pages.
//
//   StorePhoneSetProviderHost(u"https://pay.example");  // configuration
//   FrCreate(root, 0, STORE_CHILD_PHONE_PAYMENT, CStorePhonePage, 0, u"PhonePayment");

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The method details answer (92 bytes) as the page takes it in: the strings
// bounded by their fields and always terminated.
struct StorePhoneDetails {
    uint32_t status;
    int32_t country;  // 0 "GB", 1 "DE", -1 another
    char16_t countryCode[4];
    char16_t details1[20];  // method 1's details
    char16_t details0[16];  // method 0's details
};
// 1 when the answer is a usable success (status 0, word 1 below 4); out is
// filled either way (status GC_CATALOG_OVERFLOW for an answer outside its limits).
uint32_t StorePhoneReadDetails(const void* answer, uint32_t size, StorePhoneDetails* out);

// The provider page tables and their rows.
enum : uint32_t { STORE_PHONE_TERMS = 0, STORE_PHONE_PRIVACY = 1, STORE_PHONE_SUPPORT = 2 };
// The provider's host ("https://" and name, no trailing "/"); null or empty: no addresses.
void StorePhoneSetProviderHost(const char16_t* host);
// The product's column in the provider tables (0-7), or -1 for a product without one.
int32_t StorePhoneProductIndex(uint32_t product);
// The row a panel's links use: 2 for country 1, else the method (0 or 1).
uint32_t StorePhoneLinkRow(int32_t country, uint32_t method);
// Writes the address of a table's cell into out (chars); 0 when the cell has
// none or no host is configured.
uint32_t StorePhoneLinkAddress(uint32_t table, uint32_t row, uint32_t productIndex, char16_t* out,
                               uint32_t chars);

// The phone requests (null members restore GcStorePhoneQuery and GcStorePhonePurchase).
struct StorePhoneRequests {
    void (*query)(uint32_t code, uint32_t methodFlag);
    void (*purchase)(uint32_t code, uint32_t methodFlag, uint32_t one, const char16_t* text);
};
void StorePhoneSetRequests(const StorePhoneRequests* requests);

uint32_t CStorePhonePage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStorePhoneMethod(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStorePhoneEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStorePhoneHelp(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_PHONE_METHOD0 = 0,
    STORE_PHONE_METHOD1 = 1,
    STORE_PHONE_PANEL0 = 2,
    STORE_PHONE_PANEL1 = 3,
    STORE_PHONE_WAIT = 4,
};
enum : uint32_t {
    STORE_PHONE_ENTRY_SUBMIT = 0,
    STORE_PHONE_ENTRY_CODE = 6,
    STORE_PHONE_ENTRY_PRICE = 7,
    STORE_PHONE_ENTRY_NAME = 8,
    STORE_PHONE_ENTRY_DETAILS = 9,
    STORE_PHONE_ENTRY_HELP = 10,
    STORE_PHONE_ENTRY_PRIVACY = 13,
    STORE_PHONE_ENTRY_SUPPORT = 14,
    STORE_PHONE_ENTRY_TERMS = 15,
    STORE_PHONE_ENTRY_HELP_BOX = 17,
};
enum : uint32_t {
    STORE_PHONE_ENTRY_MSG_RESET = 64,
    STORE_PHONE_ENTRY_MSG_DETAILS = 65,  // word 1: StorePhoneDetails*
    STORE_PHONE_ENTRY_MSG_PRICE = 66,    // word 1: StorePriceRecord*
    STORE_PHONE_METHOD_MSG_PRICE = 64,   // word 1: StorePriceRecord*
};
// The page's chosen method (0, 1, or 2 for none); 2 for another frame.
uint32_t StorePhonePageGetMethod(FrameId page);
