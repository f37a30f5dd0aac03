#pragma once
// The account management window ActEdit (child 2 of the game root): by its
// style and the account's type it shows the account topics (name, password,
// address: "BtnNext" sends the player to the account web page), the account
// content page ActEdContent (what the account owns) or the password-reset
// referral ActEditWeb. It notifies its parent with code 6 when it is closed
// and with code 7 when the content page's store link was used.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// States of the window (entries of its interface state history).
enum : uint32_t {
    ACT_EDIT_STATE_PASSWORD_HELP = 0,
    ACT_EDIT_STATE_MENU_DEFAULT = 1,
    ACT_EDIT_STATE_MENU_TYPE9 = 2,
    ACT_EDIT_STATE_MENU_TYPE4 = 3,
    ACT_EDIT_STATE_MENU_TYPE8 = 4,
    ACT_EDIT_STATE_CONTENT_REGIONAL = 5,
    ACT_EDIT_STATE_CONTENT = 6,
    ACT_EDIT_STATES = 7,
};
// The history has room for the topics' forward marks (their child ids).
constexpr uint32_t ACT_EDIT_HISTORY_ENTRIES = 24;

// Style bits of the window that choose its state.
constexpr uint32_t ACT_EDIT_STYLE_CONTENT = 0x1000;
constexpr uint32_t ACT_EDIT_STYLE_PASSWORD_HELP = 0x800;

// Children of the window.
enum : uint32_t {
    ACT_EDIT_BOTTOM_BAR = 3,
    ACT_EDIT_BTN_CANCEL = 7,
    ACT_EDIT_BTN_NEXT = 10,
    ACT_EDIT_TITLE = 13,
    ACT_EDIT_PASSWORD_RESET = 16,
    ACT_EDIT_TYPE_EXPLAIN = 17,
    ACT_EDIT_TYPE_ACCOUNT_NAME = 18,
    ACT_EDIT_TYPE_PASSWORD = 20,
    ACT_EDIT_TYPE_ADDRESS = 21,
    ACT_EDIT_BORDER = 22,
    ACT_EDIT_TAVRIK_EXPLAIN = 23,
    ACT_EDIT_CONTENT = 24,
};

// Children of the content page.
enum : uint32_t {
    ACT_CONTENT_TEXT_MAJOR = 0,
    ACT_CONTENT_LIST_MAJOR = 1,
    ACT_CONTENT_TEXT_MINOR = 2,
    ACT_CONTENT_LIST_MINOR = 3,
    ACT_CONTENT_TEXT_STORE = 5,
    ACT_CONTENT_REGIONAL_BILLING = 6,
};

// Web pages the window opens.
enum : uint32_t {
    ACT_EDIT_URL_ACCOUNT = 17,
    ACT_EDIT_URL_REGIONAL_BILLING = 31,
    ACT_EDIT_URL_TAVRIK = 34,
};

// The "none" text of a row without an upgrade.
constexpr uint32_t ACT_TEXT_NONE = 100267;

// One row of the account content table: the row applies when the masks
// accept the account (a zero mask accepts any); its text names the chapter.
struct ActAccessRowDef {
    uint32_t territoryMask;  // bit t for territory t
    uint32_t typeMask;       // bit t for account type t
    uint64_t accessMask;
    uint64_t featureMask;
    uint64_t upgradeMask;  // features that own the row's upgrade
    uint32_t chapter;
    uint32_t textWithout;  // the upgrade is not owned
    uint32_t textWith;     // the upgrade is owned
    uint32_t reserved;
};

// Groups of the table the content page walks.
enum : uint32_t {
    ACT_ACCESS_GROUP_FEATURES = 0,
    ACT_ACCESS_GROUP_CAMPAIGNS = 1,
    ACT_ACCESS_GROUP_UPGRADES = 3,
};

// What the table is matched against.
struct ActAccountFacts {
    uint64_t access;
    uint64_t features;
    uint32_t territory;
    uint32_t type;
};
// The logged-in account's sets as received, territory and type.
ActAccountFacts ActAccountFactsGet();

// The rows of a group and their count (null and 0 for an unknown group).
const ActAccessRowDef* ActAccessTableGet(uint32_t group, uint32_t* count);
// 1 when the row applies to the account.
uint32_t ActAccessRowApplies(const ActAccessRowDef* row, const ActAccountFacts* account);
// Calls add for every row of the group that applies, in table order, with
// the text the row shows (its chapter's card text nested under tag 10);
// a row that is exactly access bit 62 shows nothing. The result is 1 when
// a row was shown whose upgrade the account does not own.
uint32_t ActAccessTableWalk(uint32_t group, const ActAccountFacts* account,
                            void (*add)(void* context, EncodedText text), void* context);

// One entitlement that the content page lists.
struct ActEntitlementDef {
    uint32_t id;
    uint32_t textId;   // 0: not listed
    uint32_t counted;  // the count is shown
};
constexpr uint32_t ACT_ENTITLEMENT_FIRST = 1, ACT_ENTITLEMENT_LAST = 133;
// The row of an entitlement id; null outside 1-133.
const ActEntitlementDef* ActEntitlementGet(uint32_t id);

// The text that stands for missing content.
EncodedText ActContentDefaultText();

uint32_t ActEdit(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActEdContent(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActEditWebPage(FrameMsg* msg, FrWord w, FrWord l);
