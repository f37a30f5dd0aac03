#pragma once
// The publisher's portal login library. The client carries it as a data
// file of its archive; being downloaded code, it is loaded only when its
// image carries the signature trailer of the self-update (DnUpdateSig.h)
// and that verifies against the deployment's portal key (setting
// "portal.key"). Without a key the library is never loaded and the client
// behaves as with "oldauth". The calls into the library go through a
// function table, which the tests can also fill with a stand-in.

#include <cstdint>

#include "Base/rtl/CptRsa.h"
#include "platform/ExeAddr.h"

using GcPortalNotifyProc = void (*)(uint32_t code, const void* data);

// The library's entry points, in the order they are resolved.
struct GcPortalApi {
    uint32_t (*initialize)();
    uint32_t (*initializeWithParams)(uint32_t, uint32_t, const ExeAddr* server, const void* block);
    void (*startCleanup)();
    void (*destroy)();
    void (*registerNotify)(GcPortalNotifyProc proc, uint32_t user);
    uint32_t (*login)(const char16_t* account, const char16_t* password, const char16_t* language);
    uint32_t (*loginSecondaryAuth)();
    const uint8_t* (*getUserId)();
    uint32_t (*listGameAccounts)(const char16_t* game);
    uint32_t (*requestGameToken)(const char16_t* game, const char16_t* account);
    void (*cancelLogin)();
    void (*getGameAccountList)(uintptr_t out[2]);
};

// Notification data: code 0 and 1 {u32 value}; code 2 {u32 result; 16-byte
// token}; code 4 {u32 count; the first account name (64 characters)}.
struct GcPortalToken {
    uint32_t result;
    uint8_t token[16];
};
struct GcPortalAccounts {
    uint32_t count;
    char16_t first[64];
};

constexpr uint32_t GC_PORTAL_DEFAULT_PORT = 6600;

// Sets the key the library must be signed with (null: none, and the library
// is refused). False, and no key, when the key cannot sign.
bool GcPortalSetKey(const CptRsaPublicKey* key);
bool GcPortalHasKey();
// 1 when the library is loaded and initialised: its signed image read from
// the local data store, written to a temporary copy (older copies deleted),
// loaded, its twelve entry points resolved and the library initialised with
// the option text (a server address, default port 6600) or without one.
uint32_t GcPortalLoad(const char16_t* option);
// Installs a function table in place of a loaded library (tests); null
// removes it. Initialises it as loading would, with the option text.
uint32_t GcPortalUse(const GcPortalApi* api, const char16_t* option);
uint32_t GcPortalIsLoaded();
void GcPortalStartCleanup();
void GcPortalDestroy();
// The library login; without a library it falls back to the password login.
uint32_t GcPortalLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                       const char16_t* security);
void GcPortalCancelLogin();
void GcSelectPortalAccount(const char16_t* name);
void GcGetPortalAccounts(uintptr_t out[2]);
void GcPortalNotify(uint32_t code, const void* data);
// The language tag of a language number 0-10 passed to the library login.
const char16_t* GcPortalLanguageTag(uint32_t language);
void GcPortalSetLanguage(uint32_t language);
