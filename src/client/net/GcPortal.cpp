// The portal login library: loading (only a signed image, written to a
// temporary copy and loaded from there), the calls into it and its
// notifications.

#include "client/net/GcPortal.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/GcApi.h"
#include "client/net/GcPortalCopy.h"
#include "platform/OsDll.h"

namespace {

// Once a signing key is set, GcPortalLoad reads the login library from the data store, loads it
// and hands the resolved entry points to GcPortalUse. The wrappers call through that table and
// make no library call when it is absent; GcPortalLogin then falls back to GcLogin. Results come
// back through GcPortalNotify, which drives the login onward: a good login lists the game
// accounts, a single account requests a token, and the token becomes a queued login request. One
// State keeps the table, the module and the names needed between those steps.
constexpr char16_t kGameCode[] = u"zv1";
constexpr char16_t kCopyPrefix[] = u"ZvA";
constexpr FileId kLibraryFile = 376457;
constexpr uint32_t kLibraryOpenMode = FILE_FLAG_READ | FILE_FLAG_READ_ONLY;

struct InitBlock {
    char16_t game[4];
    uint32_t number768;
    const char16_t* server;
    uint32_t number36;
    uint32_t zero;
};

struct State {
    GcPortalApi api{};
    // Set by GcPortalUse and not by the module load, so a table supplied by another caller counts
    // as loaded while module is still null.
    uint32_t loaded = 0;
    HOsDll module = nullptr;
    char16_t copy[PATH_MAX_CHARS] = {};
    uint32_t language = 0;
    // Kept between calls: GcPortalLogin without a password requests a token for this account
    // again.
    char16_t gameAccount[64] = {};
    char16_t account[GC_ACCOUNT_NAME_CHARS] = {};
    char16_t character[GC_CHAR_NAME_CHARS] = {};
    char16_t security[GC_CHAR_NAME_CHARS] = {};
    uint32_t rememberCharacter = 0;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// The key the library's image must be signed with; kept apart from the
// loader's state, which lives from loading to destruction.
struct KeySlot {
    bool present = false;
    CptRsaPublicKey key{};
};
KeySlot& pKeySlot() {
    static KeySlot k;
    return k;
}

// Indexed by the language number. The bound of 11 in GcPortalLanguageTag must match the count
// here; numbers beyond it fall back to English.
const char16_t* const kTags[] = {u"en",      u"ko",      u"fr", u"de", u"it", u"es",
                                 u"zh-Hant", u"zh-Hans", u"ja", u"pl", u"ru"};

// Indexed by notification code minus 5, for codes 5 to 16: code 10 picks entry 5,
// PORTAL_NOTIFY_REGISTER_PHONE.
const char* const kNotifyNames[] = {
    "PORTAL_NOTIFY_MIGRATE_ACCOUNT",
    "",
    "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE",
    "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE",
    "PORTAL_NOTIFY_AUTH_PORTAL_ID",
    "PORTAL_NOTIFY_REGISTER_PHONE",
    "PORTAL_NOTIFY_AUTHZ_REQUEST",
    "PORTAL_NOTIFY_GRANT_AUTHZ",
    "PORTAL_NOTIFY_DENY_AUTHZ",
    "PORTAL_NOTIFY_WHITELIST_IP",
    "PORTAL_NOTIFY_PRESENCE_WHISPER",
    "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK",
};

// Copies instead of dereferencing, so data may be unaligned. Null reads as 0, which notification 0
// takes as success.
uint32_t pFirstWord(const void* data) {
    uint32_t v = 0;
    if (data) MemCopy(&v, data, 4);
    return v;
}

}  // namespace

const char16_t* GcPortalLanguageTag(uint32_t language) {
    return language < 11 ? kTags[language] : kTags[0];
}

void GcPortalSetLanguage(uint32_t language) { pS().language = language; }

bool GcPortalSetKey(const CptRsaPublicKey* key) {
    KeySlot& k = pKeySlot();
    // The old key is dropped before the checks, so a rejected key leaves none set and loading
    // stays off until a valid one arrives. Null is the way to clear the key and counts as success.
    k = KeySlot{};
    if (!key) return true;
    if (!DnSigKeyIsValid(key)) return false;
    k.key = *key;
    k.present = true;
    return true;
}

bool GcPortalHasKey() { return pKeySlot().present; }

namespace {

// Resolves one entry point; a missing one is logged by name.
template <class T>
bool pResolve(HOsDll module, const char* name, T* slot) {
    void* proc = OsDllSymbol(module, name);
    if (!proc) {
        LogPrintfA(kLogError, "Portal function %s not found in DLL", name);
        return false;
    }
    *slot = reinterpret_cast<T>(proc);
    return true;
}

// Stops at the first missing entry point, so one name is logged and the table may be left half
// filled; GcPortalLoad therefore resolves into a local one.
bool pResolveAll(HOsDll m, GcPortalApi* a) {
    return pResolve(m, "PortalInitialize", &a->initialize) &&
           pResolve(m, "PortalInitializeWithParams", &a->initializeWithParams) &&
           pResolve(m, "PortalStartCleanup", &a->startCleanup) &&
           pResolve(m, "PortalDestroy", &a->destroy) &&
           pResolve(m, "PortalRegisterNotify", &a->registerNotify) &&
           pResolve(m, "PortalLogin", &a->login) &&
           pResolve(m, "PortalLoginSecondaryAuth", &a->loginSecondaryAuth) &&
           pResolve(m, "PortalGetUserId", &a->getUserId) &&
           pResolve(m, "PortalListGameAccounts", &a->listGameAccounts) &&
           pResolve(m, "PortalRequestGameToken", &a->requestGameToken) &&
           pResolve(m, "PortalCancelLogin", &a->cancelLogin) &&
           pResolve(m, "PortalGetGameAccountList", &a->getGameAccountList);
}

// The library's bytes from the local data store when they carry a signature
// that verifies against the key; false (logged) otherwise.
bool pReadSigned(const KeySlot& key, Array<uint8_t>* image) {
    uint32_t error = 0;
    HFile file = FileOpenId(kLibraryFile, kLibraryOpenMode, &error);
    if (!file) return false;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    if (data && size) {
        // The bytes are copied out so that the file can be unlocked and closed before the
        // signature check, and so that the buffer that is verified is the one later written to
        // disk.
        image->GrowCount(size);
        MemCopy(image->Data(), data, size);
    }
    if (data) FileUnlockData(file, data);
    HandleClose(file);
    if (image->Count() == 0) return false;
    const uint32_t verdict = DnSigVerify(&key.key, image->Data(), image->Count());
    if (verdict != DN_UPDATE_VERIFIED) {
        LogPrintfA(kLogError, "Portal .dll not loaded: %s",
                   verdict == DN_UPDATE_UNSIGNED ? "the image is not signed"
                                                 : "its signature does not verify");
        return false;
    }
    return true;
}

// Undoes a load that did not finish: the module and the copy go.
uint32_t pAbandon(State& s) {
    // Windows does not let the file of a loaded module be deleted, so the module is freed before
    // the copy goes. Clearing module matters too, because GcPortalLoad refuses to run while it is
    // set.
    OsDllFree(s.module);
    s.module = nullptr;
    GcPortalDeleteCopy(s.copy);
    s.copy[0] = 0;
    return 0;
}

}  // namespace

uint32_t GcPortalLoad(const char16_t* option) {
    const uint32_t major = GcPortalOsMajor();
    if (major < 5) {
        LogPrintfA(kLogError, "Portal not supported on this version of Windows (%u)", major);
        return 0;
    }
    // The library is code taken from downloaded data: without a key to check
    // its signature against, it is not loaded at all.
    const KeySlot& key = pKeySlot();
    if (!key.present) {
        LogPrintfA(kLogError, "Portal .dll not loaded: no signing key configured");
        return 0;
    }
    GcPortalDeleteCopies(kCopyPrefix);
    Array<uint8_t> image;
    if (!pReadSigned(key, &image)) return 0;

    State& s = pS();
    // Loading twice would overwrite the module handle and the path of its copy, so a second call
    // returns 0 and leaves the first load in place.
    if (s.loaded || s.module) return 0;
    // The trailer stays on the copy: the loader ignores bytes past the image.
    const bool written =
        GcPortalWriteCopy(kCopyPrefix, image.Data(), image.Count(), s.copy, PATH_MAX_CHARS);
    image.Free();
    if (!written) return 0;
    uint32_t error = 0;
    s.module = OsDllLoadPath(s.copy, &error);
    if (!s.module) {
        LogPrintfW(kLogError, u"Failed to load Portal .dll '%s' err=%u", s.copy, error);
        return pAbandon(s);
    }
    GcPortalApi api{};
    if (!pResolveAll(s.module, &api)) return pAbandon(s);
    if (option && option[0])
        LogPrintfW(kLogPerf, u"Using Portal DLL %s with %u, %u, %s", s.copy, 1u, 0u, option);
    return GcPortalUse(&api, option);
}

// A null table detaches the library: the wrappers stop calling it, but its destroy function is not
// run and the module stays loaded. With a table, a nonempty option selects initialization with
// parameters, and a null or empty one the plain call. The 1 returned means that the table was
// installed.
uint32_t GcPortalUse(const GcPortalApi* api, const char16_t* option) {
    State& s = pS();
    if (!api) {
        s.api = GcPortalApi{};
        s.loaded = 0;
        return 0;
    }
    s.api = *api;
    s.loaded = 1;
    if (option && option[0]) {
        ExeAddr server{};
        // An option that does not parse as an address is passed on as an all-zero one, and
        // initialization still goes ahead.
        if (!ExeAddrParse(&server, option, GC_PORTAL_DEFAULT_PORT))
            MemZero(&server, sizeof(server));
        InitBlock block{{u'z', u'v', u'1', 0}, 768, u"authsrv", 36, 0};
        s.api.initializeWithParams(1, 0, &server, &block);
    } else {
        s.api.initialize();
    }
    return 1;
}

uint32_t GcPortalIsLoaded() { return pSlot() && pSlot()->loaded; }

void GcPortalStartCleanup() {
    if (GcPortalIsLoaded()) pS().api.startCleanup();
}

void GcPortalDestroy() {
    State*& s = pSlot();
    if (!s) return;
    // The destroy function is code inside the module, so it must run before the module is freed.
    if (s->loaded) s->api.destroy();
    // Then the module is freed and its temporary copy deleted.
    OsDllFree(s->module);
    GcPortalDeleteCopy(s->copy);
    delete s;
    s = nullptr;
}

// Returning 1 means that the library was asked; the outcome arrives in GcPortalNotify. The names
// are stored first because notification 2 needs them to build the login request. Without both an
// account and a password, the saved game account is used and its token requested directly.
uint32_t GcPortalLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                       const char16_t* security) {
    if (!GcPortalIsLoaded()) return GcLogin(account, password, character, security, 0);
    State& s = pS();
    s.rememberCharacter = character != nullptr ? 1u : 0u;
    StrCopyW(s.character, character ? character : u"", GC_CHAR_NAME_CHARS);
    if (account && password) {
        StrCopyW(s.account, account, GC_ACCOUNT_NAME_CHARS);
        StrCopyW(s.security, security ? security : u"", GC_CHAR_NAME_CHARS);
        // Registered before the login call, so that a result has a receiver from the start.
        s.api.registerNotify(GcPortalNotify, 0);
        // The password goes straight to the library and is not kept here.
        s.api.login(account, password, GcPortalLanguageTag(s.language));
    } else {
        s.api.requestGameToken(kGameCode, s.gameAccount);
    }
    return 1;
}

void GcPortalCancelLogin() {
    if (GcPortalIsLoaded()) pS().api.cancelLogin();
}

void GcSelectPortalAccount(const char16_t* name) {
    if (!GcPortalIsLoaded()) return;
    StrCopyW(pS().gameAccount, name ? name : u"", 64);
    pS().api.requestGameToken(kGameCode, pS().gameAccount);
}

void GcGetPortalAccounts(uintptr_t out[2]) {
    ASSERT(out != nullptr);
    out[0] = out[1] = 0;
    if (GcPortalIsLoaded()) pS().api.getGameAccountList(out);
}

void GcPortalNotify(uint32_t code, const void* data) {
    State& s = pS();
    switch (code) {
        case 0: {
            const uint32_t result = pFirstWord(data);
            if (result == 0) {
                if (s.loaded) s.api.listGameAccounts(kGameCode);
            } else {
                GcPostLoginFailure(result == 42 ? 242 : result, 1);
            }
            return;
        }
        case 1: {
            const uint32_t v = pFirstWord(data);
            GcApiPost(GC_EVENT_PORTAL_205, &v, 4);
            return;
        }
        case 2: {
            GcPortalToken t{};
            if (data) MemCopy(&t, data, sizeof(t));
            if (t.result != 0 || !s.loaded) {
                // A token failure keeps its own code; 243 is posted when the result is 0 but the
                // library is no longer loaded.
                GcPostLoginFailure(t.result ? t.result : 243, 1);
                LogPrintfA(kLogPerf, "Portal login failure");
                GcRunRequests();
                return;
            }
            const uint8_t* user = s.api.getUserId();
            uint8_t zero[16] = {};
            // A missing user id is replaced by sixteen zero bytes. The local token is wiped as
            // soon as the request has been built.
            GcRequest* r = GcMakeLibraryLogin(user ? user : zero, t.token, s.rememberCharacter,
                                              s.character, s.account, s.security);
            GcWipe(t.token, sizeof(t.token));
            LogPrintfA(kLogPerf, "Portal login success");
            GcQueueRequest(r);
            return;
        }
        case 4: {
            GcPortalAccounts a{};
            if (data) MemCopy(&a, data, sizeof(a));
            // Exactly one account continues the login: 0 posts 244, 1 requests its token, and 2 or
            // more post 245, since nothing here chooses between them.
            if (a.count == 0) {
                LogPrintfA(kLogError, "No Zv1 account associated with this portal account");
                GcPostLoginFailure(244, 1);
            } else if (a.count == 1) {
                a.first[63] = 0;
                StrCopyW(s.gameAccount, a.first, 64);
                if (s.loaded) s.api.requestGameToken(kGameCode, s.gameAccount);
            } else {
                LogPrintfA(kLogError,
                           "Too many Zv1 accounts associated with this portal account (n=%u)",
                           a.count);
                GcPostLoginFailure(245, 1);
            }
            return;
        }
        case 6:
            return;
        default: {
            // Subtracting 5 works only for codes from 5 up, as code 3 would wrap around to a huge
            // unsigned index. Code 3 and codes from 17 up therefore get the unknown name.
            const char* name = code >= 5 && code <= 16 && code != 6 ? kNotifyNames[code - 5]
                                                                    : "PORTAL_NOTIFY_UNKNOWN_CODE";
            LogPrintfA(kLogError, "Unknown PortalNotify code = %s", name);
            GcPostLoginFailure(243, 0);
            return;
        }
    }
}
