// The auth server's protocol: message tables, the connection procedure,
// the session start, the keep-alive and the answer handlers.

#include "client/net/GcAuthCmd.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtTimer.h"
#include "client/core/Param.h"
#include "client/core/SysInfo.h"
#include "client/net/GcApi.h"
#include "client/net/GcGameCmd.h"
#include "client/net/GcRequests.h"
#include "platform/ExeTime.h"
#include "platform/OsGuid.h"
#include "platform/OsTime.h"

namespace {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc Str(uint32_t chars) { return MsgField(MSG_FIELD_STRING, chars, 1); }
constexpr MsgFieldDesc Blk(uint32_t bytes) { return MsgField(MSG_FIELD_BLOCK, bytes); }
constexpr MsgFieldDesc Cnt(uint32_t max) { return MsgField(MSG_FIELD_COUNT, max); }
constexpr MsgFieldDesc Var = MsgField(MSG_FIELD_VARBLOCK, 0);
// A count of u32 elements.
constexpr MsgFieldDesc Lst(uint32_t max) { return MsgField(MSG_FIELD_COUNT, max, 2); }
constexpr MsgFieldDesc Int(uint32_t bytes) { return MsgField(MSG_FIELD_INT, bytes); }

// ---- Outgoing ---------------------------------------------------------------------------

constexpr MsgDef kS0[] = {0, U32};
constexpr MsgDef kS1[] = {1, Str(32), Str(32)};
constexpr MsgDef kS2[] = {2, U32, Blk(16)};
constexpr MsgDef kS3[] = {3, U32, Str(64), Blk(20)};
constexpr MsgDef kS5[] = {5, U32, U32, Blk(20), Blk(20), Str(64)};
constexpr MsgDef kS9[] = {9, U32, Str(20), Cnt(64), Var};
constexpr MsgDef kS11[] = {11, U32, U32, U32, U32};
constexpr MsgDef kS12[] = {12, U32, U32, Str(20)};
constexpr MsgDef kS17[] = {17, Str(256)};
constexpr MsgDef kS21[] = {21, U32};
constexpr MsgDef kS24[] = {24, U32, Str(64)};
constexpr MsgDef kS25[] = {25, U32, U32, Blk(20), Blk(20)};
constexpr MsgDef kS26[] = {26, U32, U32, Str(20), Str(20)};
constexpr MsgDef kS28[] = {28, Str(20), Blk(16), Cnt(64), Var};
constexpr MsgDef kS29[] = {29, U32, U32};
constexpr MsgDef kS31[] = {31,      U32,      U32,     U32,     U32,     U32,     U32,     Str(64),
                           Str(16), Str(256), Str(32), Str(28), Str(28), Str(32), Str(32), Str(28),
                           Str(4),  Str(32),  Str(4),  Str(28), Str(12), Str(20), Str(64)};
constexpr MsgDef kS34[] = {34, U32};
constexpr MsgDef kS36[] = {36, U32, Str(64), Str(16)};
constexpr MsgDef kS38[] = {38, Int(1)};
constexpr MsgDef kS39[] = {39, U32};
constexpr MsgDef kS40[] = {40, U32, Str(28), Str(28), Str(32), Str(32), Str(12), Str(28), Str(28)};
constexpr MsgDef kS42[] = {42, U32, Str(20), Str(20)};
constexpr MsgDef kS43[] = {43, U32, Lst(128), Var, Lst(128), Var};
constexpr MsgDef kS45[] = {45, U32};
constexpr MsgDef kS48[] = {48, U32};
constexpr MsgDef kS50[] = {50, U32, Str(10)};
constexpr MsgDef kS51[] = {51, U32, U32, U32, U32, Str(18)};
constexpr MsgDef kS52[] = {52, U32, U32, U32};
constexpr MsgDef kS53[] = {53, U32};
constexpr MsgDef kS54[] = {54,       U32,     U32,      U32,     U32,     U32,     U32,
                           Blk(256), Str(32), Str(64),  Str(64), Str(28), Str(4),  Str(4),
                           Str(12),  Str(8),  Str(32),  Str(28), Str(64), Str(64), Str(10),
                           Lst(128), Var,     Lst(128), Var};
constexpr MsgDef kS55[] = {55, U32, Str(20), Str(20)};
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
const MsgSendEntry kSend[] = {
    GC_SEND(kS0),  GC_SEND(kS1),  GC_SEND(kS2),  GC_SEND(kS3),  GC_SEND(kS4),  GC_SEND(kS5),
    GC_SEND(kS7),  GC_SEND(kS9),  GC_SEND(kS10), GC_SEND(kS11), GC_SEND(kS12), GC_SEND(kS13),
    GC_SEND(kS14), GC_SEND(kS15), GC_SEND(kS17), GC_SEND(kS18), GC_SEND(kS19), GC_SEND(kS21),
    GC_SEND(kS22), GC_SEND(kS23), GC_SEND(kS24), GC_SEND(kS25), GC_SEND(kS26), GC_SEND(kS28),
    GC_SEND(kS29), GC_SEND(kS31), GC_SEND(kS32), GC_SEND(kS33), GC_SEND(kS34), GC_SEND(kS35),
    GC_SEND(kS36), GC_SEND(kS37), GC_SEND(kS38), GC_SEND(kS39), GC_SEND(kS40), GC_SEND(kS41),
    GC_SEND(kS42), GC_SEND(kS43), GC_SEND(kS45), GC_SEND(kS48), GC_SEND(kS50), GC_SEND(kS51),
    GC_SEND(kS52), GC_SEND(kS53), GC_SEND(kS54), GC_SEND(kS55), GC_SEND(kS56)};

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
constexpr MsgDef kR2[] = {2, U32, U32};
constexpr MsgDef kR4[] = {4, U32, Str(2048)};
constexpr MsgDef kR5[] = {5, U32, Str(28), Str(28), Str(32), Str(32), Str(12), Str(28), Str(28)};
constexpr MsgDef kR10[] = {10, U32, U32, Str(20)};
constexpr MsgDef kR11[] = {11, U32, Str(20), Str(20)};
constexpr MsgDef kR12[] = {12, U32, Str(20), Str(256)};
constexpr MsgDef kR13[] = {13, U32, U32, Str(256), Str(256)};
constexpr MsgDef kR14[] = {14, U32, U32, Cnt(32), Var};
constexpr MsgDef kR16[] = {16, U32, U32, Blk(16), Str(20), Str(20), Str(256)};
constexpr MsgDef kR18[] = {18, U32, U32, Blk(16), Str(20), Str(20), Str(256)};
constexpr MsgDef kR19[] = {19, U32};
constexpr MsgDef kR24[] = {24, U32, Blk(8), Blk(8), Cnt(200), Var};
constexpr MsgDef kR26[] = {26, U32, MsgField(MSG_FIELD_GROUP, GC_DISTRICT_SLOTS), Int(1), Int(1)};
constexpr MsgDef kR28[] = {28, U32, U32};
constexpr MsgDef kR29[] = {29, U32, U32, U32};
constexpr MsgDef kR30[] = {30, U32, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kR31[] = {31, U32, Lst(16), Var, Lst(16), Var};
constexpr MsgDef kR32[] = {32, U32, Int(2), Int(1), Int(1), Str(20)};
constexpr MsgDef kR33[] = {33, U32, Int(2), Int(1), Int(1), Str(20)};
constexpr MsgDef kR35[] = {35, U32, U32, Blk(16), Blk(16), Blk(16), Str(16)};
constexpr MsgDef kR36[] = {36, U32, U32, U32, Str(4), Str(20), Str(16)};
constexpr MsgDef kR38[] = {38, U32, U32};

// The local data store: the machine id and the cached auth address are
// streams of file 2, the cached data file is file 10.
constexpr FileId kStoreFile = 2;
constexpr uint32_t kMachineIdStream = 1;
constexpr uint32_t kAuthAddressStream = 2;
constexpr FileId kCacheFile = 10;
constexpr uint32_t kMachineIdRecord = 24;
constexpr uint32_t kAuthAddressRecord = 28;
constexpr uint32_t kAuthAddressMaxAge = 43200;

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
    ExeAddr storedAddress{};  // the address stored in this process
    uint32_t haveStoredAddress = 0;
    ExeAddr loadedAddress{};
    HFile cacheFile = nullptr;      // open for reading until the first greeting
    uint32_t catalogCount[2] = {};  // request id, entries so far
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

// The bytes of a stream of the local data store (empty when it is not there
// or not ready).
void pReadStream(FileId id, uint32_t stream, Array<uint8_t>* out) {
    out->SetCount(0);
    char16_t name[4];
    FileMakeStreamName(id, stream, name);
    HFile f = FileOpen(name, FILE_FLAG_READ, nullptr);
    if (!f) return;
    uint32_t size = 0;
    const void* data = FileIsReady(f) ? FileLockData(f, &size) : nullptr;
    if (data) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < size; ++i) out->Append(p[i]);
        FileUnlockData(f, data);
    }
    HandleClose(f);
}

void pWriteStream(FileId id, uint32_t stream, const void* data, uint32_t size) {
    uint32_t error = 0;
    char16_t name[4];
    FileMakeStreamName(id, stream, name);
    HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
    if (error == FILE_ERR_NO_ARCHIVE) return;  // no local data store in this process
    if (!f || !FileWrite(f, data, size))
        LogPrintfA(kLogError, "GcAuth: file %u stream %u not written (%u)", id, stream, error);
    HandleCloseSafe(f);
}

void pDeleteFile(FileId id) {
    char16_t name[4];
    FileMakeName(id, name);
    uint32_t error = 0;
    FileDeleteByName(name, &error);
}

void pKeepAlive(const EvtDispatchInfo*, const void* data);

// Reads the cached data file opened at registration and takes its CRC.
void pReadCacheFile() {
    State& s = pS();
    if (!s.cacheFile) return;
    uint32_t size = 0;
    const void* data = FileIsReady(s.cacheFile) ? FileLockData(s.cacheFile, &size) : nullptr;
    if (data) {
        s.cacheCrc = size ? CrcCompute(0, static_cast<const uint8_t*>(data), size) : 0;
        FileUnlockData(s.cacheFile, data);
    }
    HandleClose(s.cacheFile);
    s.cacheFile = nullptr;
}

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
    const uintptr_t m2[] = {2, ProductGetBuild(), uintptr_t(GcGetMachineId())};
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
        pReadCacheFile();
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
    c->deleteTimer = 0;
    c->dataSize = size;
    MemCopy(c->description, p + 8, 16);
    c->restriction = ByteLoad32(p + 24);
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
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_CREATE_ACCOUNT) {
        GcCreateAccountRecord* rec = GcRecordOf<GcCreateAccountRecord>(r);
        rec->access = ByteLoad64(p + 16);
        rec->features = ByteLoad64(p + 24);
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_PLAY_CHARACTER) {
        GcPlayStoreKey(r, p + 48);
    } else {
        LogPrintfA(kLogError, "GcAuth: answer 17 for request %u that does not wait for it", id);
    }
    if (!(session->bits & GC_AUTH_SYSINFO_SENT)) {
        session->bits |= GC_AUTH_SYSINFO_SENT;
        uint8_t info[kOsSystemInfoSize];
        OsSystemInfoBuild(info);
        const uintptr_t w[] = {15, kOsSystemInfoSize, uintptr_t(info), uintptr_t(GcGetMachineId())};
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
        if (plain.Count())
            pWriteStream(kCacheFile, 0, plain.Data(), plain.Count());
        else
            pDeleteFile(kCacheFile);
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

// ---- Answers of the account, character and store requests ----------------------------------

void pCopyText(char16_t* dst, const uint8_t* src, uint32_t chars) {
    MemCopy(dst, src, 2 * chars);
    dst[chars - 1] = 0;
}

uint32_t pOnNothing(const uint32_t*, void*) { return 1; }

uint32_t pOnText(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 4 for request %u that does not wait for it", id);
        return 1;
    }
    // The layer ends every string with a terminator inside its field.
    r->OnText(reinterpret_cast<const char16_t*>(p + 8));
    return 1;
}

uint32_t pOnAddressStrings(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_GET_ADDRESS, 5);
    if (!r) return 1;
    GcAddressRecord* rec = GcRecordOf<GcAddressRecord>(r);
    pCopyText(rec->s1, p + 8, 28);
    pCopyText(rec->s2, p + 64, 28);
    pCopyText(rec->s3, p + 120, 32);
    pCopyText(rec->s4, p + 184, 32);
    pCopyText(rec->s5, p + 248, 12);
    pCopyText(rec->s6, p + 272, 28);
    pCopyText(rec->s7, p + 328, 28);
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnFriendName(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 10 for request %u that does not wait for it", id);
        return 1;
    }
    GcFriendRecord rec{};
    rec.value = ByteLoad32(p + 8);
    pCopyText(rec.name, p + 12, GC_CHAR_NAME_CHARS);
    GcApiPost(GC_EVENT_FRIEND, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnNamePair(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcNamePairRecord rec{};
    pCopyText(rec.first, p + 8, GC_CHAR_NAME_CHARS);
    pCopyText(rec.second, p + 48, GC_CHAR_NAME_CHARS);
    rec.id = ByteLoad32(p + 4);
    GcApiPost(GC_EVENT_NAME_PAIR, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnNamedText(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    struct {
        uint32_t id;
        char16_t name[GC_CHAR_NAME_CHARS];
        char16_t text[256];
    } rec{};
    rec.id = ByteLoad32(p + 4);
    pCopyText(rec.name, p + 8, GC_CHAR_NAME_CHARS);
    pCopyText(rec.text, p + 48, 256);
    const uint32_t size = 4 + sizeof(rec.name) + 2 * (StrLenW(rec.text) + 1);
    GcApiPost(GC_EVENT_NAMED_TEXT, &rec, size);
    return 1;
}

void pPostText(uint32_t id, uint32_t word, const uint8_t* first, const uint8_t* second) {
    GcTextRecord* rec = new GcTextRecord{};
    rec->id = id;
    rec->word = word;
    if (first) pCopyText(rec->first, first, 256);
    if (second) pCopyText(rec->second, second, 256);
    GcApiPost(GC_EVENT_GAME_TEXT, rec, sizeof(*rec));
    delete rec;
}

uint32_t pOnTexts(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    pPostText(ByteLoad32(p + 4), ByteLoad32(p + 8), p + 12, p + 524);
    return 1;
}

uint32_t pOnPairs(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_ACCOUNT_21, 14);
    if (!r) return 1;
    GcPairsRecord* rec = GcRecordOf<GcPairsRecord>(r);
    rec->value = ByteLoad32(p + 8);
    const uint32_t length = ByteLoad32(p + 12);  // at most 32: the layer checks
    rec->count = length / 4;
    for (uint32_t i = 0; i < rec->count && i < 8; ++i) {
        rec->pairs[i][0] = ByteLoad16(p + 16 + 4 * i);
        rec->pairs[i][1] = ByteLoad16(p + 18 + 4 * i);
    }
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnContact(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcContact c{};
    for (uint32_t i = 0; i < 4; ++i) c.key[i] = ByteLoad32(p + 12 + 4 * i);
    c.word = ByteLoad32(p + 4);
    pCopyText(c.name, p + 28, GC_CHAR_NAME_CHARS);
    pCopyText(c.second, p + 68, GC_CHAR_NAME_CHARS);
    c.time = OsTimePackedToFileTime(ByteLoad32(p + 8));
    pCopyText(c.text, p + 108, 256);
    GcAccountAddContact(&c);
    if (ByteLoad32(p) == 18) GcApiPost(GC_EVENT_CONTACT_KEY, c.key, sizeof(c.key));
    return 1;
}

uint32_t pOnContactsDone(const uint32_t* m, void*) {
    const uint32_t id = ByteLoad32(reinterpret_cast<const uint8_t*>(m) + 4);
    if (id) {
        pPostText(id, 0, nullptr, nullptr);
    } else if (const uint32_t n = GcAccountContactCount()) {
        GcApiPost(GC_EVENT_CONTACT_COUNT, &n, sizeof(n));
    }
    return 1;
}

uint32_t pOnAccess(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t bytes = ByteLoad32(p + 24);  // at most 200: the layer checks
    GcEntitlement e[GC_ENTITLEMENTS_MAX];
    const uint32_t n = bytes / 4 < GC_ENTITLEMENTS_MAX ? bytes / 4 : GC_ENTITLEMENTS_MAX;
    for (uint32_t i = 0; i < n; ++i) {
        e[i].id = ByteLoad16(p + 28 + 4 * i);
        e[i].count = ByteLoad16(p + 30 + 4 * i);
    }
    GcAccountSetAccess(ByteLoad64(p + 8), ByteLoad64(p + 16), e, n);
    GcApiPost(GC_EVENT_ACCESS_CHANGED, nullptr, 0);
    return 1;
}

uint32_t pOnDistricts(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_DISTRICT_COUNTS, 26);
    if (!r) return 1;
    GcDistrictRecord* rec = GcRecordOf<GcDistrictRecord>(r);
    const uint32_t n = ByteLoad32(p + 8);  // at most 11: the layer checks
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = ByteLoad32(p + 12 + 8 * i);
        if (index >= GC_DISTRICT_SLOTS) {
            LogPrintfA(kLogError, "GcAuth: district index %u refused", index);
            return 0;
        }
        rec->counts[index] = ByteLoad32(p + 16 + 8 * i);
    }
    rec->total = 0;
    for (uint32_t c : rec->counts) rec->total += c;
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnStoreValue(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    const uint32_t kind = r ? r->Kind() : 0xFFFF;
    if (!r || r->state != GC_STATE_SENT ||
        (kind != GC_REQ_STORE_31 && kind != GC_REQ_STORE_36 && kind != GC_REQ_STORE_PURCHASE)) {
        LogPrintfA(kLogError, "GcAuth: answer 28 for request %u that does not wait for it", id);
        return 1;
    }
    // The value and the purchase's first store word share the record's second word.
    GcRecordWords(r)[0] = ByteLoad32(p + 8);
    return 1;
}

uint32_t pOnCatalogDone(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_STORE_CATALOG, 29);
    if (!r) return 1;
    GcCatalogRecord* rec = GcRecordOf<GcCatalogRecord>(r);
    rec->second = ByteLoad32(p + 12);
    rec->first = ByteLoad32(p + 8);
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnCatalogEntry(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_STORE_CATALOG, 35);
    if (!r) return 1;
    GcCatalogRecord* rec = GcRecordOf<GcCatalogRecord>(r);
    if (rec->count >= GC_CATALOG_MAX) {
        LogPrintfA(kLogError, "GcAuth: store catalogue above %u entries", GC_CATALOG_MAX);
        GcFinishRequest(r->id, GC_CATALOG_OVERFLOW);
        return 1;
    }
    const uint32_t i = rec->count++;
    rec->word[i] = ByteLoad32(p + 8);
    for (uint32_t k = 0; k < 4; ++k) {
        rec->block1[k][i] = ByteLoad32(p + 12 + 4 * k);
        rec->block2[k][i] = ByteLoad32(p + 28 + 4 * k);
        rec->block3[k][i] = ByteLoad32(p + 44 + 4 * k);
    }
    pCopyText(rec->text[i], p + 60, 16);
    return 1;
}

uint32_t pOnStoreWords(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    const uint32_t id = ByteLoad32(p + 4);
    GcRequest* r = GcFindRequest(id);
    const uint32_t kind = r ? r->Kind() : 0xFFFF;
    if (!r || r->state != GC_STATE_SENT ||
        (kind != GC_REQ_STORE_PURCHASE && kind != GC_REQ_STORE_PHONE &&
         kind != GC_REQ_STORE_CHECKOUT)) {
        LogPrintfA(kLogError, "GcAuth: answer 30 for request %u that does not wait for it", id);
        return 1;
    }
    uint32_t w[8];
    GcStoreWordsFromAnswer(p + 8, w);
    if (kind == GC_REQ_STORE_CHECKOUT) w[2] = 0;
    // Both records keep the words right after the result.
    MemCopy(GcRecordWords(r), w, sizeof(w));
    return 1;
}

uint32_t pOnCheckoutLists(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_STORE_CHECKOUT, 31);
    if (!r) return 1;
    const uint32_t first = ByteLoad32(p + 8), second = ByteLoad32(p + 76);
    if (first != second) {
        LogPrintfA(kLogError, "GcAuth: checkout lists of %u and %u entries refused", first, second);
        return 0;
    }
    GcCheckoutRecord* rec = GcRecordOf<GcCheckoutRecord>(r);
    rec->count = first;
    for (uint32_t i = 0; i < first; ++i) {
        rec->first[i] = ByteLoad32(p + 12 + 4 * i);
        rec->second[i] = ByteLoad32(p + 80 + 4 * i);
    }
    return 1;
}

uint32_t pOnNotice(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcNoticeRecord rec{};
    pCopyText(rec.name, p + 20, GC_CHAR_NAME_CHARS);
    rec.id = ByteLoad32(p + 4);
    rec.first = ByteLoad32(p + 12);
    rec.second = ByteLoad32(p + 16);
    rec.value = ByteLoad32(p + 8);
    GcApiPost(ByteLoad32(p) == 32 ? GC_EVENT_NOTICE_32 : GC_EVENT_NOTICE_33, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnPhoneConfirm(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_STORE_PHONE_CONFIRM, 36);
    if (!r) return 1;
    GcPhoneConfirmRecord* rec = GcRecordOf<GcPhoneConfirmRecord>(r);
    rec->a = ByteLoad32(p + 8);
    rec->b = ByteLoad32(p + 12);
    pCopyText(rec->s1, p + 16, 4);
    pCopyText(rec->s2, p + 24, 20);
    pCopyText(rec->s3, p + 64, 16);
    return 1;
}

uint32_t pOnAccount53(const uint32_t* m, void*) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    GcRequest* r = pWaiting(ByteLoad32(p + 4), GC_REQ_ACCOUNT_53, 38);
    if (r) GcRecordOf<GcStoreValueRecord>(r)->value = ByteLoad32(p + 8);
    return 1;
}

#define GC_RECV(d, h) \
    { d, uint32_t(sizeof(d) / sizeof(d[0])), h }
const MsgRecvEntry kRecv[] = {GC_RECV(kR0, pOnKeepAliveEcho),  GC_RECV(kR1, pOnGreeting),
                              GC_RECV(kR3, pOnResult),         GC_RECV(kR7, pOnCharacter),
                              GC_RECV(kR8, pOnAddress),        GC_RECV(kR9, pOnGameServer),
                              GC_RECV(kR17, pOnLogin),         GC_RECV(kR20, pOnExtraValue),
                              GC_RECV(kR22, pOnPrefs),         GC_RECV(kR23, pOnCacheChunk),
                              GC_RECV(kR27, pOnPair),          GC_RECV(kR34, pOnBytes),
                              GC_RECV(kR2, pOnNothing),        GC_RECV(kR4, pOnText),
                              GC_RECV(kR5, pOnAddressStrings), GC_RECV(kR10, pOnFriendName),
                              GC_RECV(kR11, pOnNamePair),      GC_RECV(kR12, pOnNamedText),
                              GC_RECV(kR13, pOnTexts),         GC_RECV(kR14, pOnPairs),
                              GC_RECV(kR16, pOnContact),       GC_RECV(kR18, pOnContact),
                              GC_RECV(kR19, pOnContactsDone),  GC_RECV(kR24, pOnAccess),
                              GC_RECV(kR26, pOnDistricts),     GC_RECV(kR28, pOnStoreValue),
                              GC_RECV(kR29, pOnCatalogDone),   GC_RECV(kR30, pOnStoreWords),
                              GC_RECV(kR31, pOnCheckoutLists), GC_RECV(kR32, pOnNotice),
                              GC_RECV(kR33, pOnNotice),        GC_RECV(kR35, pOnCatalogEntry),
                              GC_RECV(kR36, pOnPhoneConfirm),  GC_RECV(kR38, pOnAccount53)};

}  // namespace

const uint8_t* GcGetMachineId() {
    State& s = pS();
    if (s.haveMachineId) return s.machineId;
    s.haveMachineId = 1;
    GcMachineIdCompute(s.machineId);
    return s.machineId;
}

uint32_t GcKeepAliveWord(uint32_t clock) { return clock | 1; }

void GcStoreWordsFromAnswer(const uint8_t* w, uint32_t out[8]) {
    out[0] = ByteLoad32(w);
    out[1] = ByteLoad32(w + 8);
    out[2] = ByteLoad32(w + 4);
    out[3] = ByteLoad32(w + 12);
    out[4] = ByteLoad32(w + 16);
    out[5] = ByteLoad32(w + 20) ^ 0x80000000u;  // the float negated
    out[6] = ByteLoad32(w + 24);
    out[7] = ByteLoad32(w + 28);
}

void GcMachineIdCompute(uint8_t* id) {
    char16_t computer[32];
    OsGetComputerName(computer, 32);
    computer[31] = 0;
    const uint32_t hash = StrHashIW(computer);
    Array<uint8_t> old;
    pReadStream(kStoreFile, kMachineIdStream, &old);
    uint32_t uses = 0;
    if (old.Count() >= kMachineIdRecord) {
        ByteReader r(old.Data(), old.Count());
        r.Bytes(id, 16);
        uses = r.U32();
        if (r.U32() == hash || uses >= 3) return;
    }
    if (!OsCreateGuid(id)) {
        MemZero(id, 16);
        return;
    }
    uint8_t record[kMachineIdRecord];
    ByteWriter w(record, sizeof(record));
    w.Bytes(id, 16);
    w.U32(uses + 1);
    w.U32(hash);
    pWriteStream(kStoreFile, kMachineIdStream, record, sizeof(record));
}

void GcAuthRegister() {
    State& s = pS();
    if (!s.cacheFile) s.cacheFile = FileOpenId(kCacheFile, FILE_FLAG_READ, nullptr);
    MsgChannelRegister(GC_AUTH_PROTOCOL, 0, kSend, uint32_t(std::size(kSend)), kRecv,
                       uint32_t(std::size(kRecv)));
}

void GcAuthUnregister() {
    MsgChannelUnregister(GC_AUTH_PROTOCOL, 0);
    State*& s = pSlot();
    if (s && s->cacheFile) HandleClose(s->cacheFile);
    delete s;
    s = nullptr;
}

uint32_t GcAuthProc(uint32_t event, ExeSocket*, uintptr_t a, uintptr_t b, void** userData) {
    State& s = pS();
    auto* session = static_cast<Session*>(*userData);
    switch (event) {
        case GC_SRV_CONNECT_FAILED: {
            const ExeAddr zero{};
            GcStoreCachedAuthAddress(&zero);
            return 1;
        }
        case GC_SRV_CONNECTED: {
            if (a != sizeof(GcConnected)) return 0;
            const auto* c = reinterpret_cast<const GcConnected*>(b);
            session = new Session;
            session->id = c->id;
            session->bits = GC_AUTH_CONNECTING;
            ++s.connecting;
            *userData = session;
            session->conn = GcConnOpenMsg(&session->transport, c, GC_AUTH_PROTOCOL, pOnReady);
            if (!s.haveStoredAddress || !ExeAddrEqual(&s.storedAddress, &c->address))
                GcStoreCachedAuthAddress(&c->address);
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

uint32_t GcIsAuthSessionUp() {
    uint32_t value = 0;
    return GcGetSessionValue(&value) == 0 ? 0 : value;
}

uint32_t GcGetCacheState() { return pS().cacheState; }

const ExeAddr* GcLoadCachedAuthAddress() {
    State& s = pS();
    MemZero(&s.loadedAddress, sizeof(s.loadedAddress));
    Array<uint8_t> b;
    pReadStream(kStoreFile, kAuthAddressStream, &b);
    if (b.Count() < kAuthAddressRecord) return &s.loadedAddress;
    ByteReader r(b.Data(), b.Count());
    ExeAddr a{};
    a.family = r.U16();
    a.port = r.U16();
    a.address = r.U32();
    r.Bytes(a.zero, sizeof(a.zero));
    const uint32_t time = r.U32();
    const uint32_t now = TimeGetSeconds();
    if (r.Ok() && now >= time && now - time <= kAuthAddressMaxAge) s.loadedAddress = a;
    return &s.loadedAddress;
}

void GcStoreCachedAuthAddress(const ExeAddr* address) {
    State& s = pS();
    s.storedAddress = *address;
    s.haveStoredAddress = 1;
    uint8_t record[kAuthAddressRecord];
    ByteWriter w(record, sizeof(record));
    w.U16(address->family);
    w.U16(address->port);
    w.U32(address->address);
    w.Bytes(address->zero, sizeof(address->zero));
    w.U32(TimeGetSeconds());
    pWriteStream(kStoreFile, kAuthAddressStream, record, sizeof(record));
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
