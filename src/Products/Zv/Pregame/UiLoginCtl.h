#pragma once
// The login control: the entries in which a player types the account name,
// the password and the security character name, with a "remember the
// account" switch. It never talks to the server: its owner asks it for an
// ActLoginCredentials record (class message 1064) and starts the request.
// It always sits inside the login wrapper (ActLoginWrapper), which passes
// the owner's class messages 1064-1070 on and relays the control's
// notification 6 (word 1: 1 when account and password both hold text).
//
//   const ActLoginSettings settings{u"me@example", nullptr};
//   FrameId w = FrCreate(dialog, 0, 1, ActLoginWrapper, reinterpret_cast<FrWord>(&settings),
//                        u"Login");
//   ActLoginCredentials c;
//   FrSendMsg(w, ACT_LOGIN_MSG_FILL, reinterpret_cast<FrWord>(&c), 0);
//   ...
//   ActLoginCredentialsWipe(&c);
//
// The password entry takes up to 404 characters; the credentials carry the
// first 100 and the auth client is told the typed length. Every copy of the
// password is wiped after use.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The settings the wrapper is created with (both may be null).
struct ActLoginSettings {
    const char16_t* account;
    const char16_t* security;
};

constexpr uint32_t ACT_LOGIN_ACCOUNT_CHARS = 64;    // with the terminator
constexpr uint32_t ACT_LOGIN_PASSWORD_CHARS = 100;  // without the terminator
constexpr uint32_t ACT_LOGIN_PASSWORD_TYPED = 404;  // the entry's capacity, without the terminator
constexpr uint32_t ACT_LOGIN_SECURITY_CHARS = 20;   // with the terminator

// 576 bytes, zero-filled by the control before it is filled.
struct ActLoginCredentials {
    char16_t account[ACT_LOGIN_ACCOUNT_CHARS];    // bytes 0-127
    char16_t password[101];                       // bytes 128-329
    char16_t unused[101];                         // bytes 330-531
    char16_t security[ACT_LOGIN_SECURITY_CHARS];  // bytes 532-571
    uint32_t usePortal;                           // byte 572
};
static_assert(sizeof(ActLoginCredentials) == 576, "the credentials record is 576 bytes");

// Overwrites the record (the password must not outlive its use).
void ActLoginCredentialsWipe(ActLoginCredentials* credentials);

// Style bits of the wrapper that reach the control.
enum : uint32_t {
    ACT_LOGIN_STYLE_ACCOUNT_FIXED = 0x400,
    ACT_LOGIN_STYLE_SECURITY_FIXED = 0x800,
    ACT_LOGIN_STYLE_NO_REMEMBER = 0x1000,
    ACT_LOGIN_STYLE_MASK = 0x5C00,
};

// Class messages of the control (the wrapper forwards them unchanged).
enum : uint32_t {
    ACT_LOGIN_MSG_FILL = 1064,            // word 1: ActLoginCredentials*
    ACT_LOGIN_MSG_CLEAR = 1065,           // clear account and password
    ACT_LOGIN_MSG_CLEAR_PASSWORD = 1066,  //
    ACT_LOGIN_MSG_COMPLETE = 1067,        // word 2: u32* out
    ACT_LOGIN_MSG_FOCUS_ACCOUNT = 1068,   //
    ACT_LOGIN_MSG_FOCUS_FIRST = 1069,     // the first empty entry
    ACT_LOGIN_MSG_SUFFIX_MODE = 1070,     // word 1: 0-2
};

// Children of the control.
enum : uint32_t {
    ACT_LOGIN_TXT_ACCOUNT = 0,
    ACT_LOGIN_EDIT_ACCOUNT = 1,
    ACT_LOGIN_BTN_REMEMBER = 2,
    ACT_LOGIN_TXT_PASSWORD = 3,
    ACT_LOGIN_EDIT_PASSWORD = 4,
    ACT_LOGIN_TXT_SECURITY_TITLE = 5,
    ACT_LOGIN_TXT_SECURITY_DESC = 6,
    ACT_LOGIN_EDIT_SECURITY = 7,
};

// Preferences the control reads and writes.
enum : uint32_t {
    ACT_PREF_REMEMBER = 45,  // flag: remember the account
};

uint32_t ActCtlLoginLegacy(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActLoginWrapper(FrameMsg* msg, FrWord w, FrWord l);
// The account entry: a skinned edit box that marks the characters an
// account name may not hold.
uint32_t ActAccountEntry(FrameMsg* msg, FrWord w, FrWord l);
// Moves the focus on from the entry that has it (Enter and Tab).
void ActLoginFocusNext(FrameId control);
// The login control inside a wrapper (0 when there is none).
FrameId ActLoginWrapperControl(FrameId wrapper);

// The suffix the account entry shows behind a typed name: none (0) when the
// name holds "@"; mode 2 gives 6, mode 1 gives 5; else text language 1, 6
// and 8 give 1, 3 and 4; else a server region of 1, 3 or 4 (-1: unknown).
uint32_t ActAccountSuffixIndex(const char16_t* text, uint32_t mode, uint32_t language,
                               int32_t region);
// The "@" domain of suffix index 1, 3, 4, 5 or 6 from the settings
// ("account.suffix<index>"); null when the deployment sets none (or a
// malformed one, logged).
const char16_t* ActAccountSuffixString(uint32_t index);
