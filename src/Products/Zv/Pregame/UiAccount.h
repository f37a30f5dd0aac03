#pragma once
// The account creation wizard ActCreate (child 1 of the game root): a start
// page, the postal address page ActCrAddress and the e-mail and password
// page ActCrEmail, shown one at a time. "BtnNext" and "BtnPrev" move along
// an interface state history; "BtnCreate" sends the creation request and,
// once the server confirms it, the address. The wizard notifies its parent
// with code 6 when it is finished (account created or cancelled).
//
// The server client's calls go through ActAccountHooks, whose null members
// are the server client's own calls; its completion events reach the wizard
// as platform events (frame message 60).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Wizard states.
enum : uint32_t {
    ACT_CREATE_STATE_START = 0,
    ACT_CREATE_STATE_ADDRESS = 1,
    ACT_CREATE_STATE_EMAIL = 2,
    ACT_CREATE_STATES = 3,
};

// Children of the wizard.
enum : uint32_t {
    ACT_CREATE_ADDRESS = 0,
    ACT_CREATE_BOTTOM_BAR = 1,
    ACT_CREATE_EMAIL = 5,
    ACT_CREATE_BTN_CANCEL = 7,
    ACT_CREATE_BTN_CREATE = 8,
    ACT_CREATE_START = 9,
    ACT_CREATE_BTN_NEXT = 11,
    ACT_CREATE_BTN_PREV = 13,
    ACT_CREATE_TITLE = 14,
    ACT_CREATE_WAIT = 16,
    ACT_CREATE_ERROR = 18,
    ACT_CREATE_CONFIRM = 19,
};

// Children of the start page.
enum : uint32_t {
    ACT_START_BORDER = 1,
    ACT_START_BTN_CREATE = 3,
    ACT_START_BANNER = 4,
    ACT_START_HEADER = 6,
};

// Children of the e-mail page.
enum : uint32_t {
    ACT_CREMAIL_EXPLAIN = 0,
    ACT_CREMAIL_POLICY = 1,
    ACT_CREMAIL_EMAIL_TEXT = 2,
    ACT_CREMAIL_EMAIL = 3,
    ACT_CREMAIL_VERIFY_TEXT = 4,
    ACT_CREMAIL_VERIFY = 5,
    ACT_CREMAIL_PASSWORD_TEXT = 6,
    ACT_CREMAIL_PASSWORD = 7,
    ACT_CREMAIL_PASSWORD_VERIFY_TEXT = 8,
    ACT_CREMAIL_PASSWORD_VERIFY = 9,
    ACT_CREMAIL_BORDER = 10,
    ACT_CREMAIL_IMG_FIRST = 11,    // 11-14, one per rule
    ACT_CREMAIL_ERROR_FIRST = 16,  // 16-19, one per rule
};

// Children of the address page.
enum : uint32_t {
    ACT_CRADDR_FIRST_NAME = 1,
    ACT_CRADDR_LAST_NAME = 3,
    ACT_CRADDR_EXPLAIN = 4,
    ACT_CRADDR_LINE1 = 6,
    ACT_CRADDR_LINE2 = 8,
    ACT_CRADDR_CITY = 10,
    ACT_CRADDR_POSTAL = 12,
    ACT_CRADDR_COUNTRY = 14,
    ACT_CRADDR_BORDER = 15,
    ACT_CRADDR_IMG = 16,
    ACT_CRADDR_ERROR = 18,
};

// Class messages of both pages: 64 fills a record (word 1), 65 shows one
// (address page only, word 1).
enum : uint32_t {
    ACT_PAGE_MSG_GET = 64,
    ACT_PAGE_MSG_SET = 65,
};

// Cells of the state image list.
constexpr uint32_t ACT_CELL_VALID = 1;
constexpr uint32_t ACT_CELL_INVALID = 3;

// Longest entries, counting the terminator.
constexpr uint32_t ACT_EMAIL_CHARS = 64;
constexpr uint32_t ACT_PASSWORD_CHARS = 101;

// What the e-mail page's message 64 fills: the e-mail address at byte 0 and
// the password at byte 128. The receiver wipes it after use.
struct ActEmailEntries {
    char16_t email[ACT_EMAIL_CHARS];
    char16_t password[ACT_PASSWORD_CHARS];
};

// The postal address (380 bytes; result is used by the address event only).
struct ActAddressRecord {
    uint32_t result;
    char16_t firstName[28];
    char16_t lastName[28];
    char16_t line1[32];
    char16_t line2[32];
    char16_t postal[12];
    char16_t city[28];
    char16_t country[28];
};

// Bits of ActEmailCheck, in rule order.
enum : uint32_t {
    ACT_EMAIL_RULE_VALID = 1,
    ACT_EMAIL_RULE_REPEATED = 2,
    ACT_PASSWORD_RULE_VALID = 4,
    ACT_PASSWORD_RULE_REPEATED = 8,
    ACT_EMAIL_RULES_ALL = 15,
};
// The four rules of the e-mail page: the e-mail's form, its repetition
// (case-sensitive), the password's length (at least 7) and its repetition;
// a repetition holds only when the first entry is valid.
uint32_t ActEmailCheck(const char16_t* email, const char16_t* emailAgain, const char16_t* password,
                       const char16_t* passwordAgain);

// Names, address line 1 or 2, city and postal code hold text.
uint32_t ActAddressIsComplete(const ActAddressRecord* address);

// The drop-list value of a two-letter country code ("__" none chosen).
uint32_t ActCountryValue(const char* code);
// Nonzero when country item a sorts after b: "__", CA, FR, DE, IT, ES, GB
// and US first in that order, then the others by name (case-free).
uint32_t ActCountryCompare(const char16_t* nameA, uint32_t valueA, const char16_t* nameB,
                           uint32_t valueB);

// The server client's calls of the account screens; null members call the
// server client itself.
struct ActAccountHooks {
    void (*createAccount)(const char16_t* email, const char16_t* password);
    void (*setAddress)(const char16_t* const strings[7]);
    void (*cancelRequests)(uint32_t kind);
    void (*logout)();
    void (*openUrl)(uint32_t page);  // a web page of the link table
    void (*contentQuery)();          // the account's timed content (event 25)
};
const ActAccountHooks& ActAccountGetHooks();
// The hooks' calls, for the account screens.
void ActAccountOpenUrl(uint32_t page);
void ActAccountQueryContent();

// The page history of an account screen, in the module's memory.
struct UiInterfaceState;
UiInterfaceState* ActHistoryNew(uint32_t count, uint32_t initial);
void ActHistoryFree(UiInterfaceState* history);

uint32_t ActCreate(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActCreateLogin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActCrEmail(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActCrAddress(FrameMsg* msg, FrWord w, FrWord l);

// The banner the account pages paint along their top edge: handler flag
// bit 0 chooses the texture file, bits 2 and 3 the tint.
struct ActPageBannerVariant {
    uint32_t file;
    uint32_t index;  // tint + 3 x bit 0
    float hue;       // radians
    float saturation;
};
ActPageBannerVariant ActPageBannerGetVariant(uint32_t handlerFlags);
// Where the banner goes in a content rectangle {x0, y0, x1, y1}: a band 380
// units high along its y1 (top) edge, ending 8 units before its right edge.
void ActPageBannerRect(const float content[4], float out[4]);
// Handler pushed on a page: paints the banner of its flags on layer 1.
uint32_t ActPageBanner(FrameMsg* msg, FrWord w, FrWord l);

// The bottom strip of the pregame and account screens: it lies behind the
// other children (z-order -1) and takes no mouse input.
uint32_t ActBottomBar(FrameMsg* msg, FrWord w, FrWord l);
