// The auth server's protocol: message tables, the connection procedure,
// the session start, the keep-alive and the answer handlers.

#include "client/net/GcAuthCmd.h"

#include "Base/compress/CmpApi.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtTimer.h"
#include "client/core/Param.h"
#include "client/core/SysInfo.h"
#include "client/net/GcApi.h"
#include "client/net/GcGameCmd.h"
#include "platform/ExeTime.h"
#include "platform/OsGuid.h"

namespace {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc Str(uint32_t chars) { return MsgField(MSG_FIELD_STRING, chars, 1); }
constexpr MsgFieldDesc Blk(uint32_t bytes) { return MsgField(MSG_FIELD_BLOCK, bytes); }
constexpr MsgFieldDesc Cnt(uint32_t max) { return MsgField(MSG_FIELD_COUNT, max); }
constexpr MsgFieldDesc Var = MsgField(MSG_FIELD_VARBLOCK, 0);

// ---- Outgoing ---------------------------------------------------------------------------

constexpr MsgDef kS0[] = {0, U32};
constexpr MsgDef kS1[] = {1, Str(32), Str(32)};
constexpr MsgDef kS2[] = {2, U32, Blk(16)};
constexpr MsgDef kS4[] = {4, U32, U32, Blk(20), Str(64), Str(20), Str(20)};
constexpr MsgDef kS7[] = {7, U32, Str(20)};
constexpr MsgDef kS10[] = {10, U32, Str(20)};
constexpr MsgDef kS13[] = {13, U32};
constexpr MsgDef kS14[] = {14, U32};
constexpr MsgDef kS15[] = {15, Cnt(92), Var, Blk(16)};
constexpr MsgDef kS18[] = {18, U32, U32, Blk(20), Str(64), Str(104), Str(20), Str(20)};
constexpr MsgDef kS19[] = {19, U32, U32};
constexpr MsgDef kS22[] = {22, U32};
constexpr MsgDef kS23[] = {23, U32};
constexpr MsgDef kS32[] = {32, U32, Cnt(512), Var};
constexpr MsgDef kS33[] = {33, U32, U32};
constexpr MsgDef kS35[] = {35, U32};
constexpr MsgDef kS37[] = {37, U32, U32, U32, U32, U32, Blk(16)};
constexpr MsgDef kS41[] = {41, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kS56[] = {56, U32, Blk(16), Blk(16), Str(20), Str(20)};

#define GC_SEND(d) \
    { d, uint32_t(sizeof(d) / sizeof(d[0])) }
const MsgSendEntry kSend[] = {GC_SEND(kS0),  GC_SEND(kS1),  GC_SEND(kS2),  GC_SEND(kS4),
                              GC_SEND(kS7),  GC_SEND(kS10), GC_SEND(kS13), GC_SEND(kS14),
                              GC_SEND(kS15), GC_SEND(kS18), GC_SEND(kS19), GC_SEND(kS22),
                              GC_SEND(kS23), GC_SEND(kS32), GC_SEND(kS33), GC_SEND(kS35),
                              GC_SEND(kS37), GC_SEND(kS41), GC_SEND(kS56)};

// ---- Incoming (packed offsets follow each definition) --------------------------------------

constexpr MsgDef kR0[] = {0, U32};
constexpr MsgDef kR1[] = {1, U32, U32, U32, U32, U32};
constexpr MsgDef kR3[] = {3, U32, U32};
constexpr MsgDef kR7[] = {7, U32, Blk(16), U32, Str(20), Cnt(64), Var};
constexpr MsgDef kR8[] = {8, U32, U32, Blk(24), U32};
constexpr MsgDef kR9[] = {9, U32, U32, U32, Blk(24), U32};
constexpr MsgDef kR17[] = {17,      U32,     U32, U32,      Blk(8), Blk(8),
                           Blk(16), Blk(16), U32, Cnt(200), Var,    MsgField(MSG_FIELD_INT, 1),
                           U32};
constexpr MsgDef kR20[] = {20, U32, U32};
constexpr MsgDef kR22[] = {22, U32, Cnt(1024), Var};
constexpr MsgDef kR23[] = {23, Cnt(4096), Var};
constexpr MsgDef kR27[] = {27, U32, U32, U32, U32};
constexpr MsgDef kR34[] = {34, U32, Blk(12)};

struct Session {
    uint32_t id = 0;
    CGcSocketTransport transport;
    MsgConn* conn = nullptr;
    uint32_t serverValue = 0;
    uint32_t loginPath = 0;
    uint32_t bits = 0;
    Array<uint8_t> cache{ArrayStep{256}};
};

struct State {
    Session* current = nullptr;
    uint32_t connecting = 0;  // sessions made but not greeted
    uint32_t eventValue = 0xFFFFFFFFu;
    uint32_t status = 0xFFFFFFFFu;
    uint32_t cacheState = 0xFFFFFFFFu;
    uint32_t cacheCrc = 0;
    uint32_t language = 0xFFFFFFFFu;
    uint32_t passwordLength = 0;
    uint32_t haveMachineId = 0;
    uint8_t machineId[16] = {};
    ExeAddr cachedAddress{};
    uint32_t cachedTime = 0;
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

uint32_t pSendOn(Session* session, const uintptr_t* words, uint32_t count) {
    if (!session || !session->conn) return 0;
    return MsgConnSendWords(session->conn, words, count);
}

const uint8_t* pMachineId() {
    State& s = pS();
    if (!s.haveMachineId) {
        if (!OsCreateGuid(s.machineId)) MemZero(s.machineId, 16);
        s.haveMachineId = 1;
    }
    return s.machineId;
}

void pKeepAlive(const EvtDispatchInfo*, const void* data);

void pEndSession(Session* session, bool loud) {
    State& s = pS();
    if (session->bits & GC_AUTH_CONNECTING) {
        session->bits &= ~GC_AUTH_CONNECTING;
        if (s.connecting) --s.connecting;
    }
    if (s.current == session) {
        EvtTimerKill(pKeepAlive, session->id);
        s.current = nullptr;
    }
    if (session->bits & GC_AUTH_LOGGED_IN) {
        session->bits &= ~GC_AUTH_LOGGED_IN;
        if (loud) {
            LogPrintfA(kLogDebug, "Login server connection lost");
            const uint32_t word = GcGetLoginState();
            GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
        }
    }
}

void pKeepAlive(const EvtDispatchInfo*, const void* data) {
    EvtTimerCall call{};
    MemCopy(&call, data, sizeof(call));
    State& s = pS();
    if (!s.current || s.current->id != call.value) return;
    const uintptr_t w[] = {0, GcKeepAliveWord(ExeTimeGetMs())};
    pSendOn(s.current, w, 2);
    EvtTimerSet(pKeepAlive, call.value, GC_KEEPALIVE_SECONDS);
}

uint32_t pOnReady(void* owner, uint32_t code) {
    auto* session = static_cast<Session*>(owner);
    if (GcConnKeyExchangeCode(session->conn, code) != 0) return 0;
    char16_t user[32], computer[32];
    OsGetUserName(user, 32);
    OsGetComputerName(computer, 32);
    user[31] = computer[31] = 0;
    const uintptr_t m1[] = {1, uintptr_t(user), uintptr_t(computer)};
    pSendOn(session, m1, 3);
    const uintptr_t m2[] = {2, ProductGetBuild(), uintptr_t(pMachineId())};
    pSendOn(session, m2, 3);
    if (pS().language != 0xFFFFFFFFu) {
        const uintptr_t m22[] = {22, pS().language};
        pSendOn(session, m22, 2);
    }
    MsgConnFlush(session->conn);
    MsgConnSetDelay(session->conn, 0);
    MsgConnSetFlushList(session->conn, GcApiFlushList());
    MsgConnSetPacing(session->conn, 3000, 12);
    return 1;
}

// The request with the id, when it waits for its answer and is of the kind.
GcRequest* pWaiting(uint32_t id, uint32_t kind, uint32_t code) {
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT || r->Kind() != kind) {
        LogPrintfA(kLogError, "GcAuth: answer %u for request %u that does not wait for it", code,
                   id);
        return nullptr;
    }
    return r;
}

bool pIsIpv4(const uint8_t* address) { return ByteLoad16(address) == 2; }

// ---- Answers -----------------------------------------------------------------------------

uint32_t pOnKeepAliveEcho(const uint32_t*, void*) { return 1; }

uint32_t pOnGreeting(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    State& s = pS();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    session->serverValue = ByteLoad32(p + 8);
    session->loginPath = ByteLoad32(p + 16);
    const uint32_t portal = ByteLoad32(p + 20);
    LogPrintfA(kLogPerf, "Auth server portal use request = %u", portal);
    if (!ParamGetFlag(PARAM_OLDAUTH) && !ParamGetFlag(PARAM_NEWAUTH))
        ParamSetFlag(PARAM_NEWAUTH, portal);
    s.eventValue = ByteLoad32(p + 12);
    if (!s.current) {
        s.current = session;
        const uintptr_t k[] = {0, GcKeepAliveWord(ExeTimeGetMs())};
        pSendOn(session, k, 2);
        EvtTimerSet(pKeepAlive, session->id, GC_KEEPALIVE_SECONDS);
        const uintptr_t c[] = {35, s.cacheCrc};
        pSendOn(session, c, 2);
        if (session->bits & GC_AUTH_CONNECTING) {
            session->bits &= ~GC_AUTH_CONNECTING;
            if (s.connecting) --s.connecting;
        }
    }
    GcApiPost(GC_EVENT_SESSION, &s.eventValue, 4);
    return 1;
}

uint32_t pOnResult(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcFinishRequest(ByteLoad32(p + 4), ByteLoad32(p + 8));
    return 1;
}

uint32_t pOnCharacter(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    if (!pWaiting(ByteLoad32(p + 4), GC_REQ_LOGIN, 7)) return 1;
    // id 4, description 8, value 24, name 28, count 68, data 72
    const uint32_t size = ByteLoad32(p + 68);
    if (size > GC_CHAR_DATA_BYTES) {
        LogPrintfA(kLogError, "GcAuth: character data of %u bytes refused", size);
        return 0;
    }
    char16_t name[GC_CHAR_NAME_CHARS];
    MemCopy(name, p + 28, sizeof(name));
    name[GC_CHAR_NAME_CHARS - 1] = 0;
    GcCharInfo* c = GcAccountCharacter(name);
    c->word = 0;
    c->dataSize = size;
    MemCopy(c->description, p + 8, 16);
    c->value = ByteLoad32(p + 24);
    MemZero(c->data, sizeof(c->data));
    MemCopy(c->data, p + 72, size);
    return 1;
}

uint32_t pOnAddress(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    // id 4, territory 8, address 12, result 36
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 8 for request %u that does not wait for it", id);
        return 1;
    }
    if (!pIsIpv4(p + 12)) {
        LogPrintfA(kLogError, "GcAuth: server address of family %u refused", ByteLoad16(p + 12));
        return 0;
    }
    ExeAddr address;
    MemCopy(&address, p + 12, sizeof(address));
    r->OnAddress(&address, ByteLoad32(p + 8));
    GcFinishRequest(id, ByteLoad32(p + 36));
    return 1;
}

uint32_t pOnGameServer(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    // id 4, w1 8, w2 12, address 16, last 40
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_GAME_SERVER, 9);
    if (!r) return 1;
    if (!pIsIpv4(p + 16)) {
        LogPrintfA(kLogError, "GcAuth: game server address of family %u refused",
                   ByteLoad16(p + 16));
        return 0;
    }
    ExeAddr address;
    MemCopy(&address, p + 16, sizeof(address));
    GcGameServerStore(r, ByteLoad32(p + 8), ByteLoad32(p + 12), &address, ByteLoad32(p + 40));
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnLogin(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    // id 4, territory 8, word3 12, access 16, features 24, session 32, key 48,
    // region 64, count 68, pairs 72 (200), u8 272, counter 276
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_LOGIN) {
        GcLoginAnswer a{};
        a.territory = ByteLoad32(p + 8);
        a.access = ByteLoad64(p + 16);
        a.features = ByteLoad64(p + 24);
        MemCopy(a.sessionValue, p + 32, 16);
        MemCopy(a.gameKey, p + 48, 16);
        a.region = ByteLoad32(p + 64);
        const uint32_t bytes = ByteLoad32(p + 68);
        if (bytes > 200) {
            LogPrintfA(kLogError, "GcAuth: entitlement list of %u bytes refused", bytes);
            return 0;
        }
        a.entitlementCount = bytes / 4 < GC_ENTITLEMENTS_MAX ? bytes / 4 : GC_ENTITLEMENTS_MAX;
        for (uint32_t i = 0; i < a.entitlementCount; ++i) {
            a.entitlements[i].id = ByteLoad16(p + 72 + 4 * i);
            a.entitlements[i].count = ByteLoad16(p + 74 + 4 * i);
        }
        a.counter = ByteLoad32(p + 276);
        GcLoginStoreAnswer(r, &a, ByteLoad32(p + 12), ByteLoad32(p + 272));
        GcWipe(a.sessionValue, 16);
        GcWipe(a.gameKey, 16);
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_PLAY_CHARACTER) {
        GcPlayStoreKey(r, p + 48);
    } else {
        LogPrintfA(kLogError, "GcAuth: answer 17 for request %u that does not wait for it", id);
    }
    if (!(session->bits & GC_AUTH_SYSINFO_SENT)) {
        session->bits |= GC_AUTH_SYSINFO_SENT;
        uint8_t info[kOsSystemInfoSize];
        OsSystemInfoBuild(info);
        const uintptr_t w[] = {15, kOsSystemInfoSize, uintptr_t(info), uintptr_t(pMachineId())};
        pSendOn(session, w, 4);
    }
    if (!(session->bits & GC_AUTH_OSVERSION_SENT)) {
        session->bits |= GC_AUTH_OSVERSION_SENT;
        const uintptr_t w[] = {19, GcOsVersionWord(), pS().passwordLength};
        pSendOn(session, w, 3);
    }
    session->bits |= GC_AUTH_LOGGED_IN;
    return 1;
}

uint32_t pOnExtraValue(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_LOGIN, 20);
    if (!r) return 1;
    const uint32_t value = ByteLoad32(p + 8);
    GcLoginStoreExtraValue(r, value);
    GcAccountSetExtraValue(value);
    GcApiPost(GC_EVENT_EXTRA_VALUE, &value, 4);
    return 1;
}

uint32_t pOnPrefs(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    if (!pWaiting(ByteLoad32(p + 4), GC_REQ_LOGIN, 22)) return 1;
    const uint32_t size = ByteLoad32(p + 8);
    if (size > GC_PREFS_MAX) {
        LogPrintfA(kLogError, "GcAuth: preference copy of %u bytes refused", size);
        return 0;
    }
    GcAccountSetPrefsCopy(p + 12, size);
    return 1;
}

uint32_t pOnCacheChunk(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t size = ByteLoad32(p + 4);
    if (size > 4096 || session->cache.Count() + size > GC_CACHE_MAX_RECEIVED) {
        // No valid file is this large: stop a runaway answer here.
        LogPrintfA(kLogError, "GcAuth: cached data file above %u bytes refused",
                   GC_CACHE_MAX_RECEIVED);
        session->cache.Free();
        return 0;
    }
    if (size) {
        for (uint32_t i = 0; i < size; ++i) session->cache.Append(p[8 + i]);
        return 1;
    }
    Array<uint8_t> plain;
    uint32_t crc = 0;
    if (GcAuthCacheCheck(session->cache.Data(), session->cache.Count(), &plain, &crc)) {
        pS().cacheCrc = plain.Count() ? crc : 0;
    } else {
        LogPrintfA(kLogError, "GcAuth: cached data file dropped");
    }
    pS().cacheState = 0;
    session->cache.Free();
    const uint32_t zero = 0;
    GcApiPost(GC_EVENT_CACHE_DONE, &zero, 4);
    return 1;
}

uint32_t pOnPair(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_LOGIN, 27);
    if (!r) return 1;
    GcLoginStorePair(r, ByteLoad32(p + 8), ByteLoad32(p + 12));
    GcFinishRequest(r->id, ByteLoad32(p + 16));
    return 1;
}

uint32_t pOnBytes(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_LOGIN, 34);
    if (r) GcLoginStoreBytes(r, p + 8);
    return 1;
}

#define GC_RECV(d, h) \
    { d, uint32_t(sizeof(d) / sizeof(d[0])), h }
const MsgRecvEntry kRecv[] = {
    GC_RECV(kR0, pOnKeepAliveEcho), GC_RECV(kR1, pOnGreeting),    GC_RECV(kR3, pOnResult),
    GC_RECV(kR7, pOnCharacter),     GC_RECV(kR8, pOnAddress),     GC_RECV(kR9, pOnGameServer),
    GC_RECV(kR17, pOnLogin),        GC_RECV(kR20, pOnExtraValue), GC_RECV(kR22, pOnPrefs),
    GC_RECV(kR23, pOnCacheChunk),   GC_RECV(kR27, pOnPair),       GC_RECV(kR34, pOnBytes)};

}  // namespace

uint32_t GcAuthCacheCheck(const uint8_t* data, uint32_t size, Array<uint8_t>* plain,
                          uint32_t* crc) {
    plain->SetCount(0);
    if (size < 8) return 0;
    const uint32_t unpacked = ByteLoad32(data);
    const uint32_t want = ByteLoad32(data + 4);
    const uint32_t packed = size - 8;
    if (unpacked > GC_CACHE_MAX_UNPACKED || packed > unpacked) return 0;
    plain->GrowCount(unpacked, true);
    if (unpacked && !CmpDecompress(plain->Data(), unpacked, data + 8, packed, nullptr, 0)) {
        plain->SetCount(0);
        return 0;
    }
    const uint32_t got = CrcCompute(0, plain->Data(), unpacked);
    if (got != want) {
        plain->SetCount(0);
        return 0;
    }
    *crc = got;
    return 1;
}

uint32_t GcKeepAliveWord(uint32_t clock) { return clock | 1; }

void GcAuthRegister() {
    pS();
    MsgChannelRegister(GC_AUTH_PROTOCOL, 0, kSend, uint32_t(std::size(kSend)), kRecv,
                       uint32_t(std::size(kRecv)));
}

void GcAuthUnregister() {
    MsgChannelUnregister(GC_AUTH_PROTOCOL, 0);
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

uint32_t GcAuthProc(uint32_t event, ExeSocket*, uintptr_t a, uintptr_t b, void** userData) {
    State& s = pS();
    auto* session = static_cast<Session*>(*userData);
    switch (event) {
        case GC_SRV_CONNECT_FAILED:
            MemZero(&s.cachedAddress, sizeof(s.cachedAddress));
            return 1;
        case GC_SRV_CONNECTED: {
            if (a != sizeof(GcConnected)) return 0;
            const auto* c = reinterpret_cast<const GcConnected*>(b);
            session = new Session;
            session->id = c->id;
            session->bits = GC_AUTH_CONNECTING;
            ++s.connecting;
            *userData = session;
            session->conn = GcConnOpenMsg(&session->transport, c, GC_AUTH_PROTOCOL, pOnReady);
            if (!ExeAddrEqual(&s.cachedAddress, &c->address)) {
                s.cachedAddress = c->address;
                s.cachedTime = ExeTimeGetMs() / 1000;
            }
            return session->conn ? 1u : 0u;
        }
        case GC_SRV_CLOSED:
            if (session) pEndSession(session, true);
            return 1;
        case GC_SRV_DESTROY:
            if (session) {
                pEndSession(session, false);
                if (session->conn) MsgConnDestroy(session->conn, 0, 0);
                delete session;
                *userData = nullptr;
            }
            return 1;
        case GC_SRV_DATA:
            if (!session || !session->conn) return 0;
            if (!MsgConnReceive(session->conn, reinterpret_cast<const uint8_t*>(b), uint32_t(a),
                                session)) {
                pEndSession(session, true);
                return 0;
            }
            return 1;
        default:
            return 1;
    }
}

uint32_t GcAuthSend(const uintptr_t* words, uint32_t count) {
    return pSendOn(pS().current, words, count);
}

int32_t GcAuthGetSession(uint32_t* connectionId) {
    State& s = pS();
    if (s.current) {
        if (connectionId) *connectionId = s.current->id;
        return 0;
    }
    if (s.connecting) return -1;
    return GcConnAuthState();
}

uint32_t GcAuthIsLoggedIn() {
    State& s = pS();
    return s.current && (s.current->bits & GC_AUTH_LOGGED_IN) ? 1u : 0u;
}

void GcAuthClearLoggedIn() {
    if (pS().current) pS().current->bits &= ~GC_AUTH_LOGGED_IN;
}

uint32_t GcAuthServerValue() { return pS().current ? pS().current->serverValue : 0; }

uint32_t GcAuthLoginPath() { return pS().current ? pS().current->loginPath : 0; }

int32_t GcGetSessionValue(uint32_t* value) {
    State& s = pS();
    if (s.current) {
        if (value) *value = s.eventValue;
        return 0;
    }
    if (value) *value = s.status;
    return -1;
}

uint32_t GcGetCacheState() { return pS().cacheState; }

const ExeAddr* GcLoadCachedAuthAddress() {
    State& s = pS();
    static ExeAddr zero{};
    if (ExeTimeGetMs() / 1000 - s.cachedTime > 43200) return &zero;
    return &s.cachedAddress;
}

void GcSetPasswordLength(uint32_t length) { pS().passwordLength = length; }

void GcSetLanguage(uint32_t language) {
    ASSERTMSG(language < 11, "GcApi: language out of range");
    State& s = pS();
    if (s.language == language) return;
    s.language = language;
    const uintptr_t w[] = {22, language};
    pSendOn(s.current, w, 2);
}

void GcSetFriendStatus(uint32_t status) {
    const uintptr_t w[] = {14, status};
    pSendOn(pS().current, w, 2);
}
