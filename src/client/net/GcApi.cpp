// The server client's request queue, its account requests, and its start-up
// and shutdown.

#include "client/net/GcApi.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcConn.h"
#include "client/net/GcGameCmd.h"
#include "client/net/GcPortal.h"

namespace {

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

struct State {
    EvtContext* context = nullptr;
    MsgFlushList* flushList = nullptr;
    List<GcRequest> pending{LIST_OFFSET(GcRequest, pendingLink)};
    uint32_t idCounter = 0;
    uint32_t running = 0;
    uint32_t runAgain = 0;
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

// The server's status for a request: -1 still connecting, 0 ready (with the
// connection id), else a result code.
int32_t pStatus(const GcRequest* r, uint32_t* connection) {
    if (r->server == GC_KIND_AUTH) return GcAuthGetSession(connection);
    ASSERTMSG(r->server == GC_KIND_GAME, "GcApi: unknown server kind of a request");
    *connection = 0;
    return int32_t(GcGameGetFailure());
}

// Runs the request as far as it goes; true when it is finished.
bool pRun(GcRequest* r) {
    while (r->result == 0) {
        const uint32_t before = r->state;
        uint32_t connection = 0;
        switch (r->state) {
            case GC_STATE_FINISHED:
                return true;
            case GC_STATE_NEW:
                if (!r->Start()) return false;
                r->state = GC_STATE_CONNECTING;
                break;
            case GC_STATE_CONNECTING: {
                const int32_t st = pStatus(r, &connection);
                if (st == -1) return false;
                if (st != 0) {
                    r->result = uint32_t(st);
                    break;
                }
                r->connection = connection;
                r->state = GC_STATE_SENT;
                r->Send();
                break;
            }
            case GC_STATE_SENT: {
                const int32_t st = pStatus(r, &connection);
                if (st == -1)
                    r->result = GC_CONNECTION_LOST;
                else if (st != 0)
                    r->result = uint32_t(st);
                else if (connection != r->connection)
                    r->result = GC_CONNECTION_LOST;
                else
                    return false;
                break;
            }
            default:
                ASSERTMSG(false, "GcApi: unknown request state");
        }
        ASSERTMSG(r->state != before || r->result != 0, "GcApi: request run made no progress");
    }
    r->state = GC_STATE_FINISHED;
    return true;
}

void pCopyName(char16_t* dst, const char16_t* src, uint32_t chars) {
    StrCopyW(dst, src ? src : u"", chars);
}

// ---- Requests ------------------------------------------------------------------------

class CLoginRequest final : public GcRequest {
public:
    CLoginRequest() : GcRequest(GC_REQ_LOGIN, 0) { MemZero(&record, sizeof(record)); }
    ~CLoginRequest() override { pWipeSecrets(); }

    void Send() override {
        GcAccountClear();
        flags |= GC_REQF_ANNOUNCE;
        if (library) {
            const uintptr_t w[] = {56,
                                   id,
                                   uintptr_t(userId),
                                   uintptr_t(token),
                                   uintptr_t(character),
                                   uintptr_t(security)};
            GcAuthSend(w, 6);
        } else {
            uint32_t random = 0;
            CryptRandU32(&random);
            uint8_t challenge[GC_DIGEST_BYTES];
            GcChallengeDigest(random, GcAuthServerValue(), digest, challenge);
            if (GcAuthLoginPath() != 0) {
                const uintptr_t w[] = {18,
                                       id,
                                       random,
                                       uintptr_t(challenge),
                                       uintptr_t(account),
                                       uintptr_t(password),
                                       uintptr_t(character),
                                       uintptr_t(security)};
                GcAuthSend(w, 8);
            } else {
                const uintptr_t w[] = {4,
                                       id,
                                       random,
                                       uintptr_t(challenge),
                                       uintptr_t(account),
                                       uintptr_t(character),
                                       uintptr_t(security)};
                GcAuthSend(w, 7);
            }
            GcWipe(challenge, sizeof(challenge));
        }
        // The secrets have done their work.
        pWipeSecrets();
    }

    void Complete() override {
        pWipeSecrets();
        record.result = result;
        if (result == GC_CANCELLED) GcConnCloseKind(GC_KIND_AUTH);
        if (result == GC_OK) {
            GcAccountApplyLogin(&answer);
            GcAccountKeepLogin(account, security);
            GcAccountSetCurrentCharacter(character);
            if (GcCurrentCharacter()[0] == 0 && GcGetCharacterCount() != 0) {
                GcCharInfo first;
                GcGetCharacterInfoAt(0, &first);
                GcAccountSetCurrentCharacter(first.name);
            }
            if (!rememberCharacter && GcAuthGetSession(nullptr) == 0) {
                const uintptr_t w[] = {14, 1};
                GcAuthSend(w, 2);
            }
        }
        pCopyName(record.account, account, GC_ACCOUNT_NAME_CHARS);
        pCopyName(record.character, result == GC_OK ? GcCurrentCharacter() : character,
                  GC_CHAR_NAME_CHARS);
        pCopyName(record.security, security, GC_CHAR_NAME_CHARS);
        record.extraValue = GcGetExtraValue();
        GcApiPost(GC_EVENT_LOGIN, &record, sizeof(record));
        GcWipe(record.sessionValue, sizeof(record.sessionValue));
        GcWipe(record.gameKey, sizeof(record.gameKey));
        GcWipe(answer.sessionValue, sizeof(answer.sessionValue));
        GcWipe(answer.gameKey, sizeof(answer.gameKey));
    }

    void pWipeSecrets() {
        GcWipe(password, sizeof(password));
        GcWipe(digest, sizeof(digest));
        GcWipe(token, sizeof(token));
    }

    char16_t account[GC_ACCOUNT_NAME_CHARS] = {};
    char16_t password[GC_PASSWORD_CHARS + 4] = {};
    char16_t character[GC_CHAR_NAME_CHARS] = {};
    char16_t security[GC_CHAR_NAME_CHARS] = {};
    uint8_t digest[GC_DIGEST_BYTES] = {};
    uint32_t rememberCharacter = 0;
    uint32_t library = 0;
    uint8_t userId[16] = {};
    uint8_t token[16] = {};
    GcLoginAnswer answer{};
    GcLoginRecord record;
};

class CSimpleRequest final : public GcRequest {
public:
    CSimpleRequest(uint32_t kind, uint32_t code, uint32_t event)
        : GcRequest(kind, 0), m_code(code), m_event(event) {}
    void Send() override {
        const uintptr_t w[] = {m_code, id};
        GcAuthSend(w, 2);
    }
    void Complete() override {
        GcResultRecord r{result};
        GcApiPost(m_event, &r, sizeof(r));
    }

private:
    uint32_t m_code, m_event;
};

class CSelectRequest final : public GcRequest {
public:
    explicit CSelectRequest(const char16_t* name) : GcRequest(GC_REQ_SELECT_CHARACTER, 0) {
        MemZero(&record, sizeof(record));
        pCopyName(record.character, name, GC_CHAR_NAME_CHARS);
    }
    void Send() override {
        const uintptr_t w[] = {7, id, uintptr_t(record.character)};
        GcAuthSend(w, 3);
        if (StrCmpW(record.character, GcCurrentCharacter(), GC_CHAR_NAME_CHARS) == 0) {
            GcAccountForgetCharacter();
            flags |= GC_REQF_ANNOUNCE;
        }
    }
    void Complete() override {
        record.result = result;
        if (result == GC_OK) GcAccountCharacter(record.character)->word = GC_CHAR_SELECTED_WORD;
        GcApiPost(GC_EVENT_SELECT, &record, sizeof(record));
    }
    GcSelectRecord record;
};

class CPlayRequest final : public GcRequest {
public:
    explicit CPlayRequest(const char16_t* name) : GcRequest(GC_REQ_PLAY_CHARACTER, 0) {
        MemZero(&record, sizeof(record));
        pCopyName(record.character, name, GC_CHAR_NAME_CHARS);
    }
    ~CPlayRequest() override { GcWipe(record.gameKey, sizeof(record.gameKey)); }
    void Send() override {
        const uintptr_t w[] = {10, id, uintptr_t(record.character)};
        GcAuthSend(w, 3);
        GcAccountForgetCharacter();
        flags |= GC_REQF_ANNOUNCE;
    }
    void Complete() override {
        record.result = result;
        if (result == GC_OK) GcAccountSetGameKey(record.gameKey);
        GcApiPost(GC_EVENT_PLAY, &record, sizeof(record));
    }
    GcPlayRecord record;
};

class CUploadPrefsRequest final : public GcRequest {
public:
    CUploadPrefsRequest(uint32_t size, const uint8_t* bytes) : GcRequest(GC_REQ_UPLOAD_PREFS, 0) {
        for (uint32_t i = 0; i < size; ++i) m_bytes.Append(bytes[i]);
    }
    void Send() override {
        const uintptr_t start[] = {33, id, m_bytes.Count()};
        GcAuthSend(start, 3);
        for (uint32_t at = 0; at < m_bytes.Count(); at += GC_PREFS_CHUNK) {
            const uint32_t n =
                m_bytes.Count() - at < GC_PREFS_CHUNK ? m_bytes.Count() - at : GC_PREFS_CHUNK;
            const uintptr_t chunk[] = {32, id, n, uintptr_t(m_bytes.Data() + at)};
            GcAuthSend(chunk, 4);
        }
    }
    void Complete() override {
        GcAccountSetUploadState(result);
        GcResultRecord r{result};
        GcApiPost(GC_EVENT_UPLOAD_PREFS, &r, sizeof(r));
    }

    static constexpr uint32_t GC_PREFS_CHUNK = 512;

private:
    Array<uint8_t> m_bytes;
};

}  // namespace

// ---- Requests ----------------------------------------------------------------------------

uint32_t GcRequestIdAfter(uint32_t counter) { return counter == 0xFFFFFFFFu ? 1u : counter + 1u; }

GcRequest::GcRequest(uint32_t kind, uint32_t extraFlags)
    : flags(GC_REQF_ALWAYS | extraFlags | (kind & 0xFFFF)), server(GC_KIND_AUTH) {
    State& s = pS();
    s.idCounter = GcRequestIdAfter(s.idCounter);
    id = s.idCounter;
}

GcRequest::~GcRequest() { pendingLink.Unlink(); }

uint32_t GcRequest::Start() {
    ASSERTMSG(server == GC_KIND_AUTH, "GcApi: base start for a request of another server");
    GcConnectAuth(1, GcLoadCachedAuthAddress());
    return 1;
}

void GcQueueRequest(GcRequest* request) {
    ASSERT(request != nullptr);
    pS().pending.InsertTail(request);
    GcRunRequests();
}

void GcRunRequests() {
    State& s = pS();
    if (s.running) {
        s.runAgain = 1;
        return;
    }
    s.running = 1;
    do {
        s.runAgain = 0;
        while (GcRequest* r = s.pending.Head()) {
            if (!pRun(r)) break;
            r->Complete();
            if (r->result == GC_ANNOUNCE_STATE || (r->flags & GC_REQF_ANNOUNCE)) {
                const uint32_t word = GcGetLoginState();
                GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
            }
            delete r;
        }
    } while (s.runAgain);
    s.running = 0;
}

void GcCancelRequestsByMask(uint32_t mask) {
    State& s = pS();
    for (GcRequest* r = s.pending.Head(); r; r = s.pending.Next(r)) {
        // A mask with flag bits cancels by flags; a bare kind cancels that kind.
        const bool hit =
            (mask & 0xFFFF0000u) ? (r->flags & mask & 0xFFFF0000u) != 0 : r->Kind() == mask;
        if (hit && r->state != GC_STATE_FINISHED && r->result == 0) r->result = GC_CANCELLED;
    }
    if (mask & GC_REQF_LEAVE) GcLeaveGameServer();
}

void GcCancelRequests(uint32_t kind) {
    GcCancelRequestsByMask(kind & 0xFFFF);
    if ((kind & 0xFFFF) == GC_REQ_LOGIN) GcPortalCancelLogin();
    GcRunRequests();
}

GcRequest* GcFindRequest(uint32_t id) {
    State& s = pS();
    for (GcRequest* r = s.pending.Head(); r; r = s.pending.Next(r))
        if (r->id == id) return r;
    return nullptr;
}

uint32_t GcFinishRequest(uint32_t id, uint32_t result) {
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcApi: answer for request %u that does not wait for one", id);
        return 0;
    }
    r->state = GC_STATE_FINISHED;
    r->result = result;
    return result == 0 ? 1u : 0u;
}

uint32_t GcPendingCount() { return pS().pending.Count(); }

void GcApiPost(uint32_t code, const void* data, uint32_t size) {
    State* s = pSlot();
    if (s && s->context) EvtPost(s->context, 0, code, data, size);
}

MsgFlushList* GcApiFlushList() { return pS().flushList; }

// ---- Answers ----------------------------------------------------------------------------

void GcLoginStoreAnswer(GcRequest* request, const GcLoginAnswer* answer, uint32_t word3,
                        uint32_t byteValue) {
    auto* r = static_cast<CLoginRequest*>(request);
    ASSERT(r->Kind() == GC_REQ_LOGIN);
    r->answer = *answer;
    r->record.territory = answer->territory;
    r->record.word3 = word3;
    r->record.region = answer->region;
    MemCopy(r->record.sessionValue, answer->sessionValue, 16);
    MemCopy(r->record.gameKey, answer->gameKey, 16);
    r->record.access = answer->access;
    r->record.features = answer->features;
    r->record.byteValue = byteValue;
    r->record.counter = answer->counter;
}

void GcLoginStoreExtraValue(GcRequest* request, uint32_t value) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    static_cast<CLoginRequest*>(request)->record.extraValue = value;
}

void GcLoginStorePair(GcRequest* request, uint32_t first, uint32_t second) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    auto* r = static_cast<CLoginRequest*>(request);
    r->record.pair[0] = first;
    r->record.pair[1] = second;
}

void GcLoginStoreBytes(GcRequest* request, const uint8_t* bytes12) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    auto* r = static_cast<CLoginRequest*>(request);
    r->record.haveExtraBytes = 1;
    MemCopy(r->record.extraBytes, bytes12, 12);
}

void GcPlayStoreKey(GcRequest* request, const uint8_t* key) {
    ASSERT(request->Kind() == GC_REQ_PLAY_CHARACTER);
    MemCopy(static_cast<CPlayRequest*>(request)->record.gameKey, key, 16);
}

GcRequest* GcMakeLibraryLogin(const uint8_t* userId, const uint8_t* token,
                              uint32_t rememberCharacter, const char16_t* character,
                              const char16_t* account, const char16_t* security) {
    auto* r = new CLoginRequest;
    r->library = 1;
    MemCopy(r->userId, userId, 16);
    MemCopy(r->token, token, 16);
    r->rememberCharacter = rememberCharacter;
    pCopyName(r->character, character, GC_CHAR_NAME_CHARS);
    pCopyName(r->account, account, GC_ACCOUNT_NAME_CHARS);
    pCopyName(r->security, security, GC_CHAR_NAME_CHARS);
    return r;
}

void GcPostLoginFailure(uint32_t result, uint32_t libraryFlag) {
    GcLoginRecord record;
    MemZero(&record, sizeof(record));
    record.result = result;
    record.libraryFlag = libraryFlag;
    GcApiPost(GC_EVENT_LOGIN, &record, sizeof(record));
}

// ---- Start-up and shutdown --------------------------------------------------------------

void GcApiInit(uint32_t port) {
    State& s = pS();
    s.context = EvtGetContextOrNull();
    s.flushList = MsgFlushListCreate(0);
    GcAccountInit();
    if (ParamGetFlag(PARAM_OLDAUTH)) {
        LogPrintfA(kLogPerf, "User override - portal ignored");
        ParamSetFlag(PARAM_NEWAUTH, 0);
    } else {
        if (ParamGetFlag(PARAM_NEWAUTH)) LogPrintfA(kLogPerf, "User requested Portal");
        const uint32_t loaded = GcPortalLoad(ParamGetString(PARAM_PORTAL));
        LogPrintfA(kLogPerf, "Portal initialized = %u", loaded);
        if (!loaded) {
            ParamSetFlag(PARAM_OLDAUTH, 1);
            ParamSetFlag(PARAM_NEWAUTH, 0);
            LogPrintfA(kLogError, "Portal forced off due to .dll init failure.");
        }
    }
    if (!ParamGetFlag(PARAM_NOFQDN)) ParamSetFlag(PARAM_FQDN, 1);
    GcAuthRegister();
    GcGameRegister();
    GcSrvSetKindProc(GC_KIND_AUTH, GcAuthProc);
    GcSrvSetKindProc(GC_KIND_GAME, GcGameProc);
    GcSrvSetRunRequests(GcRunRequests);
    GcConnInit(port);
    GcSrvRegister();
    // Every install territory maps to auth selector 0.
    GcConnectAuth(0, GcLoadCachedAuthAddress());
}

void GcApiShutdown() {
    State& s = pS();
    while (GcRequest* r = s.pending.Head()) delete r;
    if (s.flushList) MsgFlushListRun(s.flushList);
    GcSrvCloseAll();
    GcConnShutdown();
    GcPortalStartCleanup();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    GcSrvUnregister();
    GcSrvSetRunRequests(nullptr);
    GcAuthUnregister();
    GcGameUnregister();
    GcGameShutdown();
    GcPortalDestroy();
    if (s.flushList) MsgFlushListDestroy(s.flushList);
    GcAccountShutdown();
    delete pSlot();
    pSlot() = nullptr;
}

void GcPoll() {
    State& s = pS();
    if (s.flushList && MsgFlushListSecondsToNext(s.flushList) <= 0) MsgFlushListRun(s.flushList);
}

// ---- Public operations ----------------------------------------------------------------------

uint32_t GcLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                 const char16_t* security, uint32_t useLibrary) {
    GcCancelRequestsByMask(GC_CANCEL_ALL);
    if (useLibrary) return GcPortalLogin(account, password, character, security);
    if (!account || !password) {
        // Logging in again needs the credential, which is not kept after use.
        LogPrintfA(kLogError, "GcApi: login without a password refused");
        GcRunRequests();
        return 0;
    }
    auto* r = new CLoginRequest;
    pCopyName(r->account, account, GC_ACCOUNT_NAME_CHARS);
    r->rememberCharacter = character != nullptr ? 1u : 0u;
    pCopyName(r->character, character ? character : GcCurrentCharacter(), GC_CHAR_NAME_CHARS);
    pCopyName(r->security, security, GC_CHAR_NAME_CHARS);
    StrCopyW(r->password, password, GC_PASSWORD_CHARS + 1);
    GcCredentialDigest(r->account, r->password, r->digest);
    GcQueueRequest(r);
    return 1;
}

uint32_t GcRelogin() {
    return GcLogin(nullptr, nullptr, GcCurrentCharacter(), GcSecurityName(), 0);
}

void GcLogout() {
    GcCancelRequestsByMask(GC_CANCEL_ALL_AND_LEAVE);
    GcRunRequests();
    if (GcAuthGetSession(nullptr) == 0) {
        const uintptr_t w[] = {13, 0};
        GcAuthSend(w, 2);
        GcAuthClearLoggedIn();
    }
    GcAccountLogoutClear();
    const uint32_t word = GcGetLoginState();
    GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
}

uint32_t GcGetLoginState() {
    if (GcCurrentCharacter()[0] == 0) return 0;
    return GcAuthIsLoggedIn();
}

void GcAccountRequest23() {
    GcQueueRequest(new CSimpleRequest(GC_REQ_ACCOUNT_23, 23, GC_EVENT_ACCOUNT_23));
}

void GcSelectCharacter(const char16_t* name) {
    ASSERT(name != nullptr);
    GcQueueRequest(new CSelectRequest(name));
}

void GcPlayCharacter(const char16_t* name) {
    ASSERT(name != nullptr);
    GcQueueRequest(new CPlayRequest(name));
}

uint32_t GcUploadAccountPrefs(uint32_t size, const uint8_t* bytes) {
    ASSERTMSG(size <= GC_PREFS_MAX, "GcApi: preference upload too large");
    ASSERT(bytes != nullptr || size == 0);
    const uint32_t state = GcAccountUploadState();
    if (state == GC_UPLOAD_NO_COPY) return 0;
    if (state == 0 && GcAccountUploadEquals(bytes, size)) return 1;
    GcAccountKeepUpload(bytes, size);
    GcQueueRequest(new CUploadPrefsRequest(size, bytes));
    return 1;
}
