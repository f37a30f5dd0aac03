#pragma once
// The in-game store: one full-screen frame, the store root, that owns the
// cart, the page state and the conversation with the auth server about the
// store. Its 21 page and button children are described by StorePageTable;
// the root shows, fades and enables them by the current store state (one of
// 11), follows the pages' notifications from state to state and turns the
// server's answers into state changes, wait boxes and error dialogs.
//
//   StoreCreateRecord r = {openWord, entryFlags, 0};
//   FrCreate(game, FRAME_STYLE_VIEWPORT, 4, CStoreRoot, reinterpret_cast<FrWord>(&r), nullptr);
//   // ... the root notifies its parent with code 6 when it closes.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The creation argument (the pointer may be null: all words 0).
struct StoreCreateRecord {
    uint32_t openWord;
    uint32_t entryFlags;
    uint32_t openPromotion;  // 1 = show the promotion page once the catalogue is in
};

enum StoreState : uint32_t {
    StoreStateCheckout = 0,
    StoreStateConfirm = 1,
    StoreStateCreateLogin = 2,
    StoreStateCreateAccount = 3,
    StoreStateLinkChoice = 4,
    StoreStateLinkLogin = 5,
    StoreStatePhonePay = 6,
    StoreStatePromo = 7,
    StoreStateStart = 8,
    StoreStateShop0 = 9,
    StoreStateShop1 = 10,
    STORE_STATE_COUNT = 11,
};

// The root's children.
enum : uint32_t {
    STORE_CHILD_BTN_CANCEL = 0,
    STORE_CHILD_BTN_NEXT = 1,
    STORE_CHILD_BTN_PREV = 2,
    STORE_CHILD_BTN_SHOP_PREV = 3,
    STORE_CHILD_CATEGORIES = 4,
    STORE_CHILD_CHECKOUT = 5,
    STORE_CHILD_CHECKOUT_NEXT = 6,
    STORE_CHILD_CONFIRM = 7,
    STORE_CHILD_CREATE_LOGIN = 8,
    STORE_CHILD_CREATE_NEW = 9,
    STORE_CHILD_NEW_NEXT = 10,
    STORE_CHILD_LINK_EXISTING = 11,
    STORE_CHILD_LOGIN_NEXT = 12,
    STORE_CHILD_LOGO = 13,
    STORE_CHILD_PHONE_PAYMENT = 14,
    STORE_CHILD_PROMO = 15,
    STORE_CHILD_NAV_BAR = 16,
    STORE_CHILD_START_PAGE = 17,
    STORE_CHILD_STORE = 18,
    STORE_CHILD_TOP_BAR = 19,
    STORE_CHILD_WARNING = 20,
    STORE_PAGE_COUNT = 21,
    STORE_CHILD_LEAVE_BOX = 22,
    STORE_CHILD_WAIT_PURCHASE = 23,
    STORE_CHILD_WAIT_ACCOUNT = 24,
    STORE_CHILD_NET_WAIT = 25,
    STORE_CHILD_TIMEOUT_BOX = 26,
    STORE_CHILD_ERROR_OPEN = 27,
    STORE_CHILD_ERROR_CATALOG = 28,
    STORE_CHILD_ERROR_PURCHASE = 29,
    STORE_CHILD_ERROR_OPEN_11 = 30,
    STORE_CHILD_ERROR_PHONE = 31,
};

// The forward marker: it enables a page's Next button but is never followed.
constexpr uint32_t STORE_FORWARD_MARKER = 11;
// The game event that asks the store to close.
constexpr uint32_t STORE_EVT_GAME_CLOSE = 0x1000009a;

struct StorePageDef {
    const char16_t* name;
    FrameProc procedure;
    uint32_t stateMask;
    int32_t zOrder;
    uint32_t createStyle;
    uint32_t takeFocus;
    uint32_t needsForward;
    uint32_t decorate;
};
// The 21 rows, by child id.
const StorePageDef* StorePageTable();
// The layout form a state applies after "Store-Base" (null: none).
const char16_t* StoreStateForm(uint32_t state);

uint32_t CStoreRoot(FrameMsg* msg, FrWord w, FrWord l);

// The store's requests to the auth server (StoreHooks.h); null members are
// the server client's own calls.
struct StoreRequestHooks {
    void (*open)(uint32_t openWord);
    void (*getCatalog)();
    void (*getCatalogUnlinked)();
    void (*purchase)(uint32_t count, const uint32_t* codes, const uint32_t* quantities,
                     const uint32_t words[5], const char16_t* const strings[14]);
    void (*close)();
    void (*createAccount)(const uint32_t words[5], const char16_t* const strings[16]);
    void (*linkAccount)(const char16_t* login, const char16_t* password);
};

// The root's observable state (tests and the program's checks); 0 for a
// frame that is not a store root.
struct StoreRootView {
    uint32_t state;
    int32_t forward;  // -1 none
    int32_t back;     // -1 none
    uint32_t accountLink;
    uint32_t phoneIntent;
    uint32_t linkFieldsComplete;
    const struct StoreCart* cart;
};
uint32_t StoreRootGetView(FrameId root, StoreRootView* out);

// The backdrop's theme of a state and the product on show.
struct StoreTheme {
    uint32_t model;
    float colour[3];
    uint32_t music;  // 0 = the music is left alone
};
StoreTheme StoreThemeFor(uint32_t state, uint32_t shownProduct);
// The music state the store sets when it closes.
constexpr uint32_t STORE_MUSIC_CLOSED = 0xf1145736;

// The navigation bar with the cart list, and the category bar.
uint32_t CStoreNavBar(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreCartList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreCartRow(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreCategoryBar(FrameMsg* msg, FrWord w, FrWord l);

// Navigation bar class messages and notifications.
enum : uint32_t {
    STORE_NAV_MSG_CART_RECT = 65,
    STORE_NAV_MSG_EMPTIED = 66,
    STORE_NAV_MSG_USABLE = 67,
    STORE_NAV_NOTIFY_CHECKOUT = 64,
    STORE_NAV_NOTIFY_LEAVE = 65,
};
// Navigation bar children.
enum : uint32_t {
    STORE_NAV_CART = 0,
    STORE_NAV_CHECKOUT = 1,
    STORE_NAV_LEAVE = 2,
    STORE_NAV_LIST = 3,
};
// The cart list's rows are children of the list's child 0 (the row frame
// list), with ids from 0; each row: 0 remove, 1 quantity, 2 name, 3 price, 4 image.
enum : uint32_t {
    STORE_ROW_REMOVE = 0,
    STORE_ROW_QUANTITY = 1,
    STORE_ROW_NAME = 2,
    STORE_ROW_PRICE = 3,
    STORE_ROW_IMAGE = 4,
    STORE_ROW_MSG_PRODUCT = 64,
    STORE_ROW_MSG_QUANTITY = 65,
};
// The colour of a row's product name for its quantity.
uint32_t StoreCartRowColour(uint32_t quantity);
