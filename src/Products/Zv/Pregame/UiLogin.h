#pragma once
// The login screen: the login frame ActFrLogin (child 0 of the pregame
// frame) and its login dialog ActDlgLogin. The dialog holds the login
// control, checks the account name's form and starts the login; the frame
// runs the steps an accepted login can still need (e-mail validation, the
// end-user agreement, the matrix card) and then tells the pregame frame
// (code 6, word 1: the login reply) that the login is complete; code 7
// means the player asked for a new account (word 1: the address of the
// region word). Every path that gives a login up logs the account out and
// returns to the login dialog with the typed entries kept.
//
// The server client's completion events reach both frames as platform
// events (frame message 60); the calls into the server client go through
// ActLoginHooks, whose null members are the server client's own calls.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "client/net/GcApi.h"

// Children of the login frame.
enum : uint32_t {
    ACT_FR_LOGIN_BOTTOM_BAR = 0,
    ACT_FR_LOGIN_HIDE_UI = 1,
    ACT_FR_LOGIN_RATING = 2,
    ACT_FR_LOGIN_RATING_REASON = 3,
    ACT_FR_LOGIN_MOTD = 4,
    ACT_FR_LOGIN_OPTIONS = 5,
    ACT_FR_LOGIN_BOX_VALIDATED = 6,
    ACT_FR_LOGIN_MATRIX_ERROR = 7,
    ACT_FR_LOGIN_RATING_TEXT = 9,
    ACT_FR_LOGIN_EULA = 10,
    ACT_FR_LOGIN_DIALOG = 11,
    ACT_FR_LOGIN_MATRIX = 12,
    ACT_FR_LOGIN_RENAME = 13,
    ACT_FR_LOGIN_VALIDATION = 14,
};

// Rows of the login frame's dialog table (child 10 + row).
enum : uint32_t {
    ACT_DIALOG_EULA = 0,
    ACT_DIALOG_LOGIN = 1,
    ACT_DIALOG_MATRIX = 2,
    ACT_DIALOG_RENAME = 3,
    ACT_DIALOG_VALIDATION = 4,
    ACT_DIALOG_ROWS = 5,
};

// Children of the login dialog.
enum : uint32_t {
    ACT_DLG_LOGIN_CONTROL = 1,
    ACT_DLG_LOGIN_BTN_LOGIN = 2,
    ACT_DLG_LOGIN_BTN_CREATE = 3,
    ACT_DLG_LOGIN_TERRITORY = 4,
    ACT_DLG_LOGIN_TXT_TERRITORY = 5,
    ACT_DLG_LOGIN_BTN_FORGOT = 6,
    ACT_DLG_LOGIN_URL_SUPPORT = 8,
    ACT_DLG_LOGIN_BTN_NETDIAG = 9,
    ACT_DLG_LOGIN_WAIT = 10,
    ACT_DLG_LOGIN_BOX = 11,
};

// Class messages of the login dialog.
enum : uint32_t {
    ACT_DLG_LOGIN_MSG_PASSWORD = 64,  // word 1: a password to log in with
    ACT_DLG_LOGIN_MSG_CLEAR = 65,
    ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD = 66,
    ACT_DLG_LOGIN_MSG_CREDENTIALS = 67,  // word 1: ActLoginCredentials* to fill
};

// The login reply as the screens read it: the server client's login record.
using ActLoginReply = GcLoginRecord;

// The payload of the login dialog's notification 6.
struct ActLoginResult {
    const ActLoginReply* reply;
    uint32_t accountStatus;
};

// The server client's calls the login screens make; null members call the
// server client itself.
struct ActLoginHooks {
    uint32_t (*login)(const char16_t* account, const char16_t* password, const char16_t* character,
                      const char16_t* security, uint32_t usePortal);
    void (*logout)();
    void (*cancelRequests)(uint32_t kind);
    void (*matrixAnswer)(const char16_t* answer);
    void (*acceptEula)(uint8_t version);
    uint32_t (*accountTerritory)();
    int32_t (*serverRegion)(int32_t* region);
    void (*resendValidation)();
    void (*changeEmail)(const char16_t* address, const char16_t* password);
    // The network diagnostic's window (null: not available, logged).
    void (*runNetDiag)();
};
const ActLoginHooks& ActLoginGetHooks();

// The account status values that ask for the e-mail validation first.
constexpr uint32_t ACT_STATUS_UNVALIDATED = 2;
constexpr uint32_t ACT_STATUS_UNVALIDATED_LATE = 3;

// Preferences of the login screen.
enum : uint32_t {
    ACT_PREF_STRING_EMAIL = 0,
    ACT_PREF_STRING_SECURITY = 2,
};

// What the login frame's create message sends on to the login dialog: the
// account and security names from the preferences and the command line.
struct ActLoginSettings;
void ActLoginSettingsLoad(ActLoginSettings* settings);

uint32_t ActFrLogin(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActDlgLogin(FrameMsg* msg, FrWord w, FrWord l);
// Logs in with the login dialog's entries and this password (the pregame
// frame's automatic login).
void ActFrLoginSendPassword(FrameId loginFrame, const char16_t* password);

// The agreement version a territory's row asks for (0: none; only the
// territories 0-6 have a row).
uint32_t ActFrLoginEulaVersion(int32_t territory);

// The game logo the login frame paints: a texture of width x height units
// centred across the frame, its lower edge offset units above the top.
struct ActLogoVariant {
    uint32_t file;
    uint32_t width, height;
    float offset;
};
// Variant 1 when the text or the user's language is 6, else 2 when either
// is 7, else 0.
uint32_t ActLogoLanguageIndex(uint32_t textLanguage, uint32_t userLanguage);
const ActLogoVariant& ActLogoGetVariant(uint32_t index);
// Where the logo goes in a paint rectangle of width x height:
// {W/2 - w/2, H + o - h, W/2 + w/2, H + o}.
void ActLogoRect(const ActLogoVariant& v, float width, float height, float out[4]);
