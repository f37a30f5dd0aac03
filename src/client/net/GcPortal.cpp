// The portal login library: loading (refused without a signing key), the
// calls into it and its notifications.

#include "client/net/GcPortal.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/net/GcApi.h"

namespace {

constexpr char16_t kGameCode[] = u"zv1";

struct InitBlock {
    char16_t game[4];
    uint32_t number768;
    const char16_t* server;
    uint32_t number36;
    uint32_t zero;
};

struct State {
    GcPortalApi api{};
    uint32_t loaded = 0;
    uint32_t language = 0;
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

const char16_t* const kTags[] = {u"en",      u"ko",      u"fr", u"de", u"it", u"es",
                                 u"zh-Hant", u"zh-Hans", u"ja", u"pl", u"ru"};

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

uint32_t GcPortalLoad(const char16_t*) {
    // The library would be code taken from downloaded data; without a key
    // to check its signature against, it is not loaded at all.
    LogPrintfA(kLogError, "Portal .dll not loaded: no signing key configured");
    return 0;
}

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
    if (s->loaded) s->api.destroy();
    delete s;
    s = nullptr;
}

uint32_t GcPortalLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                       const char16_t* security) {
    if (!GcPortalIsLoaded()) return GcLogin(account, password, character, security, 0);
    State& s = pS();
    s.rememberCharacter = character != nullptr ? 1u : 0u;
    StrCopyW(s.character, character ? character : u"", GC_CHAR_NAME_CHARS);
    if (account && password) {
        StrCopyW(s.account, account, GC_ACCOUNT_NAME_CHARS);
        StrCopyW(s.security, security ? security : u"", GC_CHAR_NAME_CHARS);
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
                GcPostLoginFailure(t.result ? t.result : 243, 1);
                LogPrintfA(kLogPerf, "Portal login failure");
                GcRunRequests();
                return;
            }
            const uint8_t* user = s.api.getUserId();
            uint8_t zero[16] = {};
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
            const char* name = code >= 5 && code <= 16 && code != 6 ? kNotifyNames[code - 5]
                                                                    : "PORTAL_NOTIFY_UNKNOWN_CODE";
            LogPrintfA(kLogError, "Unknown PortalNotify code = %s", name);
            GcPostLoginFailure(243, 0);
            return;
        }
    }
}
