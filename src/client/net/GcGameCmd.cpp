// The game server hand-over: the kind-15 and kind-16 requests, the game
// connection's procedure, protocol 0's own messages and leaving.

#include "client/net/GcGameCmd.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtTimer.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"

namespace {

// Two queued requests and one connection procedure move the client onto a game server. The kind-15
// request goes out through the auth server, GcGameServerStore writes the answer into its record,
// and completion posts that record as an event. The kind-16 request builds the hello and opens the
// connection, whose events reach GcGameProc; pOnReady finishes the request once the key exchange
// reports. All of this shares one State, which has room for a single game connection at a time.
constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

constexpr MsgDef kS9[] = {9};
constexpr MsgDef kS11[] = {11, U32};
constexpr MsgDef kR10[] = {10, U32, U32};
constexpr MsgDef kR12[] = {12, U32};
constexpr MsgDef kR13[] = {13};
constexpr MsgDef kR14[] = {14, U32};
constexpr MsgDef kR15[] = {15, U32, U32, MsgField(MSG_FIELD_STRING, 256, 1),
                           MsgField(MSG_FIELD_STRING, 256, 1)};

struct State {
    MsgConn* conn = nullptr;
    CGcSocketTransport transport;
    uint32_t connectionId = 0;
    uint32_t requestId = 0;
    // Set by GcGameConnect and cleared when the connect fails or the connection is destroyed, so
    // it stays 1 for the whole life of a connection and not just while it is being made.
    uint32_t connecting = 0;
    // The first reason wins: whoever stores one tests for 0 before, and GcGameConnect resets it.
    // It survives GC_SRV_DESTROY, so GcGameGetFailure can still report why the connection ended.
    uint32_t failure = 0;
    uint32_t ready = 0;     // key exchange done; message 9 still to send
    uint32_t readyAny = 0;  // key exchange done
    uint32_t closeTimer = 0;
    uint32_t (*frames)() = nullptr;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

// Outlives the module state: the program installs it once.
void (*&pSink())(MsgConn*) {
    static void (*sink)(MsgConn*) = nullptr;
    return sink;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

void pCloseTimer(const EvtDispatchInfo*, const void*) {
    pS().closeTimer = 0;
    GcConnCloseKind(GC_KIND_GAME);
}

uint32_t pOnReady(void*, uint32_t code) {
    State& s = pS();
    code = GcConnKeyExchangeCode(s.conn, code);
    if (code != 0) {
        GcFinishRequest(s.requestId, code);
        return 0;
    }
    GcFinishRequest(s.requestId, 0);
    MsgConnSetDelay(s.conn, 0);
    MsgConnSetFlushList(s.conn, GcApiFlushList());
    MsgConnSetPacing(s.conn, 3000, 12);
    // Both flags are up before the sink runs, so a sink that leaves at once still gets message 9
    // sent.
    s.ready = s.readyAny = 1;
    if (pSink()) pSink()(s.conn);
    return 1;
}

// An answer shorter than its fields ends the connection.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "GcGame: message %u shorter than its fields", code);
    return 0;
}

uint32_t pOnResult(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kR10);
    const uint32_t id = r.U32(), code = r.U32();
    if (!r.Ok()) return pShort(10);
    GcFinishRequest(id, code);
    return 1;
}

uint32_t pOnRefusal(const uint32_t* m, void*) {
    State& s = pS();
    ByteReader r = MsgPackedGetReader(m, kR12);
    const uint32_t failure = r.U32();
    if (!r.Ok()) return pShort(12);
    // A refusal counts only before the key exchange is done. With failure at 0, a refusal of 30 is
    // stored, and a later GC_SRV_CLOSED keeps the 30 and does not store 7.
    if (!s.readyAny && s.failure == 0) s.failure = failure;
    return 1;
}

uint32_t pOnFrameQuery(const uint32_t*, void*) {
    State& s = pS();
    const uint32_t frames = s.frames ? s.frames() : 0;
    // Integer milliseconds per frame: 60 frames give 16, and a count above 1000 gives 0. A missing
    // counter or a count of 0 answers 40, which also avoids dividing by zero.
    const uint32_t ms = frames ? 1000 / frames : 40;
    uint32_t packed[2] = {11, ms};
    if (s.conn) MsgConnSendPacked(s.conn, sizeof(packed), packed);
    return 1;
}

uint32_t pOnPing(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kR14);
    const uint32_t ping = r.U32();
    if (!r.Ok()) return pShort(14);
    GcAddPing(ping);
    return 1;
}

uint32_t pOnText(const uint32_t* m, void*) {
    // id 4, word 8, text 12 (256 chars), text 524 (256 chars)
    ByteReader r = MsgPackedGetReader(m, kR15);
    struct {
        uint32_t id;
        uint32_t word;
        char16_t first[512];
        char16_t second[512];
    } record{};
    record.id = r.U32();
    record.word = r.U32();
    // The 512 is a byte count, so each read fills 256 UTF-16 units, the first half of its array;
    // the rest keeps the zeros of the initializer.
    r.Bytes(record.first, 512);
    r.Bytes(record.second, 512);
    if (!r.Ok()) return pShort(15);
    record.first[255] = record.second[255] = 0;
    GcApiPost(GC_EVENT_GAME_TEXT, &record, sizeof(record));
    return 1;
}

#define GC_DEF(d) d, uint32_t(sizeof(d) / sizeof(d[0]))
const MsgSendEntry kSend[] = {{GC_DEF(kS9)}, {GC_DEF(kS11)}};
const MsgRecvEntry kRecv[] = {{GC_DEF(kR10), pOnResult},
                              {GC_DEF(kR12), pOnRefusal},
                              {GC_DEF(kR13), pOnFrameQuery},
                              {GC_DEF(kR14), pOnPing},
                              {GC_DEF(kR15), pOnText}};

// ---- Requests -------------------------------------------------------------------------

class CGameServerRequest final : public GcRequest {
public:
    CGameServerRequest() : GcRequest(GC_REQ_GAME_SERVER, GC_REQF_GAME) {
        MemZero(&record, sizeof(record));
    }
    ~CGameServerRequest() override { GcWipe(record.gameKey, 16); }
    void Send() override {
        const GcGameServerRecord& r = record;
        // Both messages carry seven words and differ in the last: 37 passes the address of the
        // 16-byte value, 41 the plain word f. The record must stay in place while GcAuthSend reads
        // through that pointer.
        if (GcGameServerUsesValue(r.a)) {
            const uintptr_t w[] = {37, id, r.a, r.b, r.c, r.territory, uintptr_t(r.value)};
            GcAuthSend(w, 7);
        } else {
            const uintptr_t w[] = {41, id, r.a, r.b, r.c, r.territory, r.f};
            GcAuthSend(w, 7);
        }
    }
    uint32_t OnAddress(const ExeAddr* address, uint32_t territory) override {
        record.address = *address;
        record.territory = territory;
        return territory;
    }
    void Complete() override {
        record.result = result;
        if (result == GC_OK) GcSetTerritory(record.territory);
        flags |= GC_REQF_ANNOUNCE;
        GcApiPost(GC_EVENT_GAME_SERVER, &record, sizeof(record));
    }
    GcGameServerRecord record;
};

class CConnectGameRequest final : public GcRequest {
public:
    CConnectGameRequest() : GcRequest(GC_REQ_CONNECT_GAME, GC_REQF_GAME) {
        server = GC_KIND_GAME;
        MemZero(&record, sizeof(record));
    }
    uint32_t Start() override {
        // Since connecting covers a live connection too, this request cannot start until the old
        // one has been destroyed. Returning here leaves the pings and the connection state
        // untouched.
        if (GcGameIsConnecting()) return 0;
        GcClearPing();
        uint8_t hello[GC_GAME_HELLO_SIZE];
        GcMakeGameHello(record.a, record.b, record.c, record.d, record.e, hello);
        GcGameConnect(id, &record.address, sizeof(hello), hello);
        GcWipe(hello, sizeof(hello));
        return 1;
    }
    void Send() override {}
    void Complete() override {
        record.result = result;
        GcApiPost(GC_EVENT_CONNECT_GAME, &record, sizeof(record));
    }
    GcConnectGameRecord record;
};

}  // namespace

// Overwrites the request's own a and b with the words of the answer, so the posted record shows
// the answer there, while c and f keep what was asked. The downcast relies on the kind being 15.
void GcGameServerStore(GcRequest* request, uint32_t a, uint32_t b, const ExeAddr* address,
                       uint32_t lastWord) {
    ASSERT(request->Kind() == GC_REQ_GAME_SERVER);
    auto* r = static_cast<CGameServerRequest*>(request);
    r->record.a = a;
    r->record.b = b;
    r->record.address = *address;
    r->record.lastWord = lastWord;
}

// True when the top bit is clear and the low five bits equal 2: 2, 34 and 66 give 1, while 11 and
// 0x80000002 give 0. GcRequestGameServerDefault uses 11 and therefore sends message 41.
uint32_t GcGameServerUsesValue(uint32_t a) { return a < 0x80000000u && (a & 31) == 2 ? 1u : 0u; }

void GcGameSetFrameCounter(uint32_t (*counter)()) { pS().frames = counter; }

void GcGameSetConnectionSink(void (*sink)(MsgConn* connection)) { pSink() = sink; }

void GcGameRegister() {
    pS();
    MsgChannelRegister(GC_GAME_PROTOCOL, 0, kSend, uint32_t(std::size(kSend)), kRecv,
                       uint32_t(std::size(kRecv)));
}

void GcGameUnregister() { MsgChannelUnregister(GC_GAME_PROTOCOL, 0); }

void GcGameShutdown() {
    State*& s = pSlot();
    // The timer is killed before the state goes, because pCloseTimer firing later would create a
    // fresh state through pS. The kill is skipped when no event context exists.
    if (s && s->closeTimer && EvtGetContextOrNull()) EvtTimerKill(pCloseTimer, 0);
    delete s;
    s = nullptr;
}

// Lays out 64 bytes, so out needs GC_GAME_HELLO_SIZE of room. The words a, b and c sit at 12 to
// 23, the two session values take the 16-byte slots at 24 and 40, and d and e close the block at
// 56 and 60.
void GcMakeGameHello(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint8_t* out) {
    out[0] = 0;
    out[1] = 5;
    ByteStore16(out + 2, 12);
    ByteStore32(out + 4, ProductGetBuild());
    ByteStore32(out + 8, 1);
    ByteStore32(out + 12, a);
    ByteStore32(out + 16, b);
    ByteStore32(out + 20, c);
    GcGetSessionValues(out + 24, out + 40);
    ByteStore32(out + 56, d);
    ByteStore32(out + 60, e);
}

void GcGameConnect(uint32_t requestId, const ExeAddr* address, uint32_t helloSize,
                   const uint8_t* hello) {
    State& s = pS();
    ASSERTMSG(!s.connecting, "GcGameCmd: a game connection is already being made");
    // The state is set before GcConnectGame because a failure notice may arrive inside that call;
    // setting it afterwards would undo the cleared connecting flag and block the next connect.
    s.requestId = requestId;
    s.failure = 0;
    s.connecting = 1;
    // A connect that cannot start reports its failure through the notices.
    GcConnectGame(GC_KIND_GAME, address, hello, helloSize);
}

// Records the reason, sends message 9 if the key exchange is done, then closes. Without a message
// connection the close is immediate; with one, the timer leaves four seconds for the connection to
// end first. A second call finds ready at 0 and closeTimer at 1 and does nothing more.
void GcLeaveGameServer() {
    State& s = pS();
    if (s.failure == 0) s.failure = GC_GAME_LEFT;
    if (s.ready) {
        s.ready = 0;
        uint32_t code = 9;
        if (s.conn) {
            MsgConnSendPacked(s.conn, sizeof(code), &code);
            MsgConnFlush(s.conn);
        }
    }
    if (!s.conn) {
        GcConnCloseKind(GC_KIND_GAME);
    } else if (!s.closeTimer) {
        s.closeTimer = 1;
        EvtTimerSet(pCloseTimer, 0, GC_GAME_CLOSE_SECONDS);
    }
}

MsgConn* GcGameGetConn() { return pSlot() ? pSlot()->conn : nullptr; }
uint32_t GcGameIsConnecting() { return pS().connecting; }
uint32_t GcGameGetFailure() { return pS().failure; }

uint32_t GcGameProc(uint32_t event, ExeSocket*, uintptr_t a, uintptr_t b, void**) {
    State& s = pS();
    switch (event) {
        case GC_SRV_CONNECT_FAILED:
            if (s.failure == 0) s.failure = GC_GAME_CONNECT_FAILED;
            s.requestId = 0;
            s.connecting = 0;
            return 1;
        case GC_SRV_CONNECTED: {
            // Here a is the size and b the address of a GcConnected. A nonzero failure can mean
            // that GcLeaveGameServer ran before the connect finished, so the late connection is
            // turned down.
            if (s.failure != 0 || s.conn || a != sizeof(GcConnected)) return 0;
            const auto* c = reinterpret_cast<const GcConnected*>(b);
            s.connectionId = c->id;
            s.conn = GcConnOpenMsg(&s.transport, c, GC_GAME_PROTOCOL, pOnReady);
            return s.conn ? 1u : 0u;
        }
        case GC_SRV_CLOSED:
            if (s.failure == 0) s.failure = GC_GAME_CLOSED;
            if (s.readyAny) GcApiPost(GC_EVENT_GAME_LOST, &s.failure, 4);
            return 1;
        case GC_SRV_DESTROY:
            // The sink is told first, so its holder can drop the pointer before the connection
            // behind it is destroyed.
            if (pSink()) pSink()(nullptr);
            if (s.conn) MsgConnDestroy(s.conn, 0, 0);
            s.conn = nullptr;
            s.transport.Attach(nullptr);
            s.connectionId = s.requestId = 0;
            s.ready = s.readyAny = 0;
            s.connecting = 0;
            // A close timer left running could hit the next game connection, since pCloseTimer
            // closes by kind and not by connection.
            if (s.closeTimer) {
                EvtTimerKill(pCloseTimer, 0);
                s.closeTimer = 0;
            }
            return 1;
        case GC_SRV_DATA: {
            if (!s.conn) return 0;
            static const uint32_t kOwner[2] = {0, 0};
            return MsgConnReceive(s.conn, reinterpret_cast<const uint8_t*>(b), uint32_t(a),
                                  const_cast<uint32_t*>(kOwner));
        }
        default:
            return 1;
    }
}

void GcRequestGameServer(uint32_t a, uint32_t b, uint32_t c, uint32_t territory,
                         const char16_t* character, const uint8_t* gameKey, const uint8_t* value,
                         uint32_t f) {
    GcCancelRequestsByMask(GC_CANCEL_GAME);
    GcAccountSetCurrentCharacter(character);
    if (gameKey) GcAccountSetGameKey(gameKey);
    auto* r = new CGameServerRequest;
    r->record.a = a;
    r->record.b = b;
    r->record.c = c;
    // The current territory is resolved when the request is made, so a change before sending does
    // not affect it.
    r->record.territory = territory == GC_TERRITORY_CURRENT ? GcGetTerritory() : territory;
    r->record.f = f;
    if (gameKey) MemCopy(r->record.gameKey, gameKey, 16);
    if (value) MemCopy(r->record.value, value, 16);
    GcQueueRequest(r);
}

void GcRequestGameServerDefault() {
    GcCancelRequestsByMask(GC_CANCEL_GAME);
    auto* r = new CGameServerRequest;
    r->record.a = 11;
    r->record.territory = GcGetTerritory();
    GcQueueRequest(r);
}

void GcConnectGameServer(uint32_t a, uint32_t b, const ExeAddr* address, uint32_t c, uint32_t d,
                         uint32_t e) {
    ASSERT(address != nullptr);
    GcCancelRequestsByMask(GC_CANCEL_GAME_AND_LEAVE);
    auto* r = new CConnectGameRequest;
    r->record.a = a;
    r->record.b = b;
    r->record.address = *address;
    r->record.c = c;
    r->record.d = d;
    r->record.e = e;
    GcQueueRequest(r);
}
