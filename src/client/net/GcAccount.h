#pragma once
// What the auth server told the client about the logged-in account: names,
// the character list, access and feature sets, territories, the session
// values handed to a game server, the server's copy of the account
// preferences and the game server's latency history. All of it lives on
// the server client's event context; GcAccountShutdown empties it.
//
// Secrets: the password text and the credential digest (which is as good as
// the password to the auth server) live only in the login request that
// sends them and are wiped once it has used them; the account state keeps
// neither, so logging in again asks for the password. They are never logged.

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t GC_ACCOUNT_NAME_CHARS = 64;
constexpr uint32_t GC_CHAR_NAME_CHARS = 20;
constexpr uint32_t GC_PASSWORD_CHARS = 100;
constexpr uint32_t GC_CHAR_DATA_BYTES = 64;
constexpr uint32_t GC_DIGEST_BYTES = 20;
constexpr uint32_t GC_PREFS_MAX = 1024;
constexpr uint32_t GC_PING_SLOTS = 10;
constexpr uint32_t GC_PING_MAX = 5000;
constexpr uint32_t GC_ENTITLEMENTS_MAX = 50;
constexpr uint32_t GC_UPLOAD_NO_COPY = 0xFFFFFFFFu;
constexpr uint32_t GC_TERRITORY_CURRENT = 0xFFFFFFFDu;
// The deletion timer a successful character deletion puts into the entry.
constexpr uint32_t GC_CHAR_DELETE_TIMER = 3600;
// Play-restriction codes: playable, and a new name needed first (any other
// value is the server's error code).
constexpr uint32_t GC_CHAR_PLAYABLE = 0;
constexpr uint32_t GC_CHAR_NEEDS_RENAME = 107;

// One entry of the character list.
struct GcCharInfo {
    uint32_t deleteTimer;  // 0 = listed; GC_CHAR_DELETE_TIMER once deleted
    uint32_t dataSize;
    uint8_t description[16];
    char16_t name[GC_CHAR_NAME_CHARS];
    uint8_t data[GC_CHAR_DATA_BYTES];
    uint32_t restriction;  // play-restriction code
};

struct GcEntitlement {
    uint16_t id;
    uint16_t count;
};

// What a successful login answer carries into the account state.
struct GcLoginAnswer {
    uint32_t territory;
    uint32_t type;  // the account's type word (the answer's third word)
    uint32_t region;
    uint32_t counter;
    uint64_t access;
    uint64_t features;
    uint8_t sessionValue[16];
    uint8_t gameKey[16];
    uint32_t entitlementCount;  // at most GC_ENTITLEMENTS_MAX
    GcEntitlement entitlements[GC_ENTITLEMENTS_MAX];
};

// One contact record (answers 16 and 18).
struct GcContact {
    uint32_t key[4];
    uint32_t word;
    char16_t name[GC_CHAR_NAME_CHARS];
    char16_t second[GC_CHAR_NAME_CHARS];
    uint64_t time;  // file time
    char16_t text[256];
};

void GcAccountInit();
// Frees everything and wipes the secrets (tests reset the module here).
void GcAccountShutdown();

// ---- Names and secrets ------------------------------------------------------------

void GcGetAccountName(char16_t* buffer, uint32_t size);
const char16_t* GcAccountName();
const char16_t* GcCurrentCharacter();
const char16_t* GcSecurityName();
void GcAccountSetCurrentCharacter(const char16_t* name);
// Keeps the names of a login that succeeded (never its secrets).
void GcAccountKeepLogin(const char16_t* account, const char16_t* security);
// Overwrites a secret so that no copy of it outlives its use (MemWipe).
void GcWipe(void* data, uint32_t size);

// ---- Login and logout -------------------------------------------------------------

// 1 when a password has at least 7 characters (the least the auth server
// accepts for a new password), else 0; a null password has none.
uint32_t GcPasswordCheckLength(const char16_t* password);

// Applies a successful login answer (territories, region, session values,
// sets, counter, entitlements, territory rule).
void GcAccountApplyLogin(const GcLoginAnswer* answer);
// Forgets the current character and the game session key.
void GcAccountForgetCharacter();
// Clears the account state: current character, game session key, contact
// records, upload state, entitlements.
void GcAccountClear();
// What logout does beyond the requests: clears the state, frees the
// character list and zeroes the sets; wipes the secrets.
void GcAccountLogoutClear();

// ---- Characters --------------------------------------------------------------------

// Paid renames used during this login (zero again after logout).
uint32_t GcGetRenamesUsed();
void GcNoteRenameUsed();

uint32_t GcGetCharacterCount();
uint32_t GcGetCharacterInfoAt(uint32_t index, GcCharInfo* out);
// The entry of the name (null: the current character), copied to out when
// out is set; null when there is none.
const GcCharInfo* GcGetCharacterInfo(const char16_t* name, GcCharInfo* out);
// The entry of the name, added (zeroed, with the name) when missing.
GcCharInfo* GcAccountCharacter(const char16_t* name);
// The entry of the name for an answer about an existing character; null,
// with a log line naming what, when the list has no such character.
GcCharInfo* GcAccountFindCharacter(const char16_t* name, const char* what);

// ---- Sets, territories, counters ---------------------------------------------------

void GcApplyTerritoryRule(uint64_t* access, uint64_t* features, uint32_t region);
uint64_t GcGetAccountAccess(uint32_t effective);
uint64_t GcGetAccountFeatures(uint32_t effective);
uint32_t GcGetAccountEntitlement(uint16_t id);
uint32_t GcGetAccountTerritory();
// The account's type word from the login answer; 0 when logged out.
uint32_t GcGetAccountType();
uint32_t GcGetTerritory();
void GcSetTerritory(uint32_t territory);
uint32_t GcGetAccountRegion();
// 0 and the region the auth server reported in its greeting while a session
// is up; -1 (and region -1) before that.
int32_t GcGetServerRegion(int32_t* region);
uint32_t GcGetAccountCounter();
void GcIncAccountCounter();
void GcGetSessionValues(uint8_t* sessionValue, uint8_t* gameKey);
void GcAccountSetGameKey(const uint8_t* key);
uint32_t GcGetExtraValue();
void GcAccountSetExtraValue(uint32_t value);

// New access sets and entitlements from the server (answer 24): the
// territory rule is applied again.
void GcAccountSetAccess(uint64_t access, uint64_t features, const GcEntitlement* entitlements,
                        uint32_t count);

// ---- Contacts -------------------------------------------------------------------------

void GcAccountAddContact(const GcContact* contact);
uint32_t GcAccountContactCount();
// 1 and the record of the key, else 0.
uint32_t GcFindContact(const uint32_t key[4], GcContact* out);

// ---- Preferences copy ----------------------------------------------------------------

uint32_t GcAccountUploadState();
void GcAccountSetUploadState(uint32_t state);
// The server's copy arrived (size at most GC_PREFS_MAX; the caller checks).
void GcAccountSetPrefsCopy(const uint8_t* data, uint32_t size);
void GcGetAccountPrefs(Array<uint8_t>* out);
// 1 when the kept copy (the server's, or the last upload) equals these.
uint32_t GcAccountUploadEquals(const uint8_t* data, uint32_t size);
void GcAccountKeepUpload(const uint8_t* data, uint32_t size);

// ---- Latency --------------------------------------------------------------------------

// Stores a latency value (unless above 5000) and posts event 162.
void GcAddPing(uint32_t value);
void GcClearPing();
void GcGetPing(uint32_t* latest, uint32_t* average);

// ---- Regions --------------------------------------------------------------------------

uint32_t GcRegionSameGroup(uint32_t a, uint32_t b);
const uint32_t* GcRegionLanguages(uint32_t region, uint32_t* count);
uint32_t DistrictLanguageCheck(uint32_t region, uint32_t language);
