// Connection records of the server client, the socket notices they post into
// the event context, and the context-side dispatch of those notices to the
// server kinds' procedures.

#include "client/net/GcConn.h"

#include <chrono>
#include <thread>

#include "Base/rtl/DnsName.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Random.h"
#include "Net/Msg/TvkEncrypt.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "platform/CritSect.h"
#include "client/net/GcApi.h"

namespace {

// The records link by member offsets; their reference-counted base makes the
// type non-standard-layout, which the compilers handled here lay out plainly.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

// State of the connection half, shared by the callers' threads, the socket thread and the lookup
// callback. The helpers below that take no lock themselves expect the caller to hold this one;
// live is interlocked so that GcConnWaitIdle can poll it without the lock.
struct State {
    CCritSect lock;
    EvtContext* context = nullptr;
    uint32_t port = 0;
    RandomGen random{};
    uint32_t selector = 1;
    uint32_t lookupBits = 0;  // selectors whose lookup is running
    CInterlocked live;        // live records and running lookups
    uint32_t idCounter = 0;
    Hash<GcConnRecord, uint32_t> byId{LIST_OFFSET(GcConnRecord, hashNode)};
    List<GcConnRecord> all{LIST_OFFSET(GcConnRecord, allLink)};
    Array<ExeAddr> authAddresses{ArrayStep{8}};
    uint32_t authOverride = 0;
    // All zeros means no preference. GcConnectAuth fills it from the cached address, and a connect
    // that fails for good clears it.
    ExeAddr preferred{};
    // Holds no reference: it must be cleared wherever the record fails, closes or is freed. While
    // it is set, pPickAndConnect starts nothing.
    GcConnRecord* currentAuth = nullptr;
};

// The object is allocated once and not deleted, so no destructor at program exit can pull it away
// from a callback on another thread.
State& pS() {
    static State* s = new State;
    return *s;
}

bool pIsZero(const ExeAddr* a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    for (uint32_t i = 0; i < sizeof(ExeAddr); ++i)
        if (p[i]) return false;
    return true;
}

// Returns 0 without a context, that is, before GcConnInit and after GcConnShutdown.
// GcConnSocketProc reads that 0 as "nobody takes this".
uint32_t pPost(uint32_t source, uint32_t code, const void* data, uint32_t size) {
    State& s = pS();
    if (!s.context) return 0;
    return EvtPost(s.context, source, code, data, size);
}

GcConnRecord* pCreate(uint32_t kind) {
    State& s = pS();
    uint32_t id = s.idCounter;
    do {
        // Id 0 is skipped on wrap (0xFFFFFFFF is followed by 1), because 0 is the source of
        // notices without a connection and the failure result of GcConnectGame. The loop also
        // passes over ids still in use.
        id = id == 0xFFFFFFFFu ? 1u : id + 1u;
    } while (s.byId.Find(id));
    s.idCounter = id;
    auto* r = new GcConnRecord;
    r->id = id;
    r->kind = kind;
    // The first reference. It goes to the GcSrv record when the connected notice is read; on a
    // failed connect, a refused notice or shutdown it is dropped instead.
    r->AddRef();
    s.live.Increment();
    s.all.InsertTail(r);
    s.byId.InsertKey(r, id);
    return r;
}

void pConnect(GcConnRecord* r);

// A connect that failed: retry while retries are left, else report it for good.
void pConnectFailed(GcConnRecord* r) {
    State& s = pS();
    r->pending = 0;
    // An auth record stays current through its retries, so that no second
    // auth connect starts meanwhile; it stops being current when it fails for good.
    if (s.context && r->retries && !r->closing) {
        // The same record, id, address and hello are used again. GC_AUTH_RETRIES of 1 thus gives
        // two attempts and GC_GAME_RETRIES of 2 gives three. pConnect may call back into this
        // function at once; the falling count ends that recursion.
        --r->retries;
        LogPrintfA(kLogError, "Retrying %s server connection",
                   r->kind == GC_KIND_AUTH ? "auth" : "game");
        pConnect(r);
        return;
    }
    if (s.currentAuth == r) s.currentAuth = nullptr;
    uint32_t kind = r->kind;
    pPost(0, GC_POST_CONNECT_FAILED, &kind, sizeof(kind));
    MemZero(&s.preferred, sizeof(s.preferred));
    // This may free the record, so neither this function nor its callers may touch r afterwards
    // without a reference of their own.
    r->Release();
}

void pConnect(GcConnRecord* r) {
    uint32_t socketId = 0;
    // The platform is given the id and not the pointer, so a notice for a record that is gone
    // finds nothing in byId instead of stale memory.
    ExeSocketConnect(&socketId, &r->address, GcConnSocketProc, r->id, r->hello.Data(),
                     r->hello.Count(), GC_SOCKET_BUFFER, GC_SOCKET_BUFFER);
    if (socketId == 0) {
        // No socket was made: no notice will follow, so fail here.
        pConnectFailed(r);
        return;
    }
    // The caller's lock covers this store. A notice from the socket thread waits for the same lock
    // in GcConnSocketProc, so it cannot clear pending before it is set here.
    r->pending = socketId;
}

void pPickAndConnect() {
    State& s = pS();
    if (s.currentAuth || s.authAddresses.Count() == 0) return;
    GcConnRecord* r = pCreate(GC_KIND_AUTH);
    r->selector = s.selector;
    r->retries = GC_AUTH_RETRIES;
    uint8_t hello[GC_AUTH_HELLO_SIZE];
    GcConnMakeAuthHello(hello);
    for (uint8_t b : hello) r->hello.Append(b);
    // Must come before pConnect: a connect that fails at once may free the record, and
    // pConnectFailed then clears this pointer. Set afterwards, it would point to freed memory.
    s.currentAuth = r;
    // The count, one past the last index, means "none chosen". With three addresses it starts at
    // 3; a preferred address found at index 1 makes it 1, otherwise a random 7 gives 7 % 3 = 1. A
    // preferred address that is not in the list is not used.
    uint32_t chosen = s.authAddresses.Count();
    if (!pIsZero(&s.preferred)) {
        for (uint32_t i = 0; i < s.authAddresses.Count(); ++i)
            if (MemCompare(&s.authAddresses[i], &s.preferred, sizeof(ExeAddr)) == 0) chosen = i;
    }
    if (chosen == s.authAddresses.Count())
        chosen = RandomGenNext(&s.random) % s.authAddresses.Count();
    r->address = s.authAddresses[chosen];
    pConnect(r);
}

void pLookupDone(uint32_t user, const char16_t*, uint32_t count, const ExeAddr* addresses) {
    State& s = pS();
    {
        CCritSectLock hold(s.lock);
        s.lookupBits &= ~(1u << (user & 31));
        // A result for a selector that has since been replaced, or one that arrives after
        // shutdown, is dropped; only its bit and its live count are settled.
        if (user == s.selector && s.context) {
            if (!s.authOverride) {
                s.authAddresses.SetCount(0);
                for (uint32_t i = 0; addresses && i < count; ++i)
                    s.authAddresses.Append(addresses[i]);
            }
            pPickAndConnect();
            // Carries no data: GcSrvOnPosted has no case for it and goes straight on to
            // GcRunRequests, so waiting requests get a look at the new state even when the lookup
            // found no address.
            pPost(0, GC_POST_LOOKUP_DONE, nullptr, 0);
        }
    }
    // Comes last and outside the lock, because GcConnWaitIdle may return as soon as the count is
    // 0.
    s.live.Decrement();
}

void pStartLookup(uint32_t selector) {
    State& s = pS();
    ASSERTMSG(selector == 0, "GcConn: unknown selector");
    if (s.lookupBits & (1u << selector)) return;
    s.lookupBits |= 1u << selector;
    char16_t name[DNS_HOST_NAME_CHARS];
    DnsMakeHostName(0, u"Auth", 1, 1, DNS_HOST_NAME_CHARS, name,
                    ParamGetFlag(PARAM_FQDN) ? 1u : 0u);
    // Counted before the lookup starts, so that the decrement in pLookupDone cannot come first.
    s.live.Increment();
    uint32_t requestId = 0;
    ExeAddrLookup(&requestId, pLookupDone, name, s.port, selector);
}

// Drops no reference itself. A connected record lives on until its close notice, a pending one
// until its connect notice.
void pCloseRecord(GcConnRecord* r) {
    if (r->socket) {
        ExeSocketShutdown(r->socket, 1);
    } else if (r->pending) {
        // The platform ends a pending connect only by the socket object, which
        // it hands out with the connect's notice: mark the record so that the
        // notice, whichever it is, ends it for good.
        r->closing = 1;
        r->retries = 0;
    }
}

}  // namespace

GcConnRecord::GcConnRecord() = default;

// Edits the shared list and hash, so the last reference must be dropped under the lock. The socket
// object is destroyed only here, which keeps the pointer usable for whoever still holds a
// reference after the close notice.
GcConnRecord::~GcConnRecord() {
    State& s = pS();
    if (s.currentAuth == this) s.currentAuth = nullptr;
    allLink.Unlink();
    if (hashNode.IsLinked()) s.byId.Remove(this);
    if (socket) ExeSocketDestroy(socket);
    hello.Free();
    s.live.Decrement();
}

void GcConnMakeAuthHello(uint8_t* out) {
    // Writes the low byte first whatever the host's byte order: 0x00010203 becomes 03 02 01 00.
    auto put32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    };
    out[0] = 0;
    out[1] = 4;
    out[2] = 12;
    out[3] = 0;
    put32(out + 4, ProductGetBuild());
    put32(out + 8, 1);
    put32(out + 12, 4);
}

void GcConnInit(uint32_t port) {
    State& s = pS();
    CCritSectLock hold(s.lock);
    // Takes the context that is current for the caller, so this must be called where the event
    // context is in force. With null, no notice is posted and finished lookups connect nothing.
    s.context = EvtGetContextOrNull();
    s.port = port;
    uint32_t seed = 0;
    CryptRandU32(&seed);
    RandomGenSeed(&s.random, seed);
    s.selector = 1;
}

uint32_t GcConnectAuth(uint32_t selector, const ExeAddr* cachedAddress) {
    State& s = pS();
    CCritSectLock hold(s.lock);
    uint32_t result = 0;
    if (selector != s.selector && selector != 1) {
        s.selector = selector;
        // The old record may still be waiting for its close notice. Clearing the pointer lets
        // pPickAndConnect start a new one now; the late notice compares its own record with
        // currentAuth and so leaves the new one alone.
        s.currentAuth = nullptr;
        GcConnCloseKindLocked(GC_KIND_AUTH);
        // An address set by GcConnSetAuthServer serves whichever selector is asked for, so the
        // list is kept, no lookup is needed and the result is 0.
        if (s.authOverride) {
            pPickAndConnect();
            return 0;
        }
        s.authAddresses.SetCount(0);
        result = 1;
    }
    if (!s.authOverride && cachedAddress) s.preferred = *cachedAddress;
    if (s.authAddresses.Count() == 0) {
        // The connect then follows from pLookupDone, which picks among the addresses found.
        pStartLookup(s.selector);
        return result;
    }
    pPickAndConnect();
    return result;
}

uint32_t GcConnSetAuthServer(const char16_t* text) {
    if (!text) return 0;
    // The whole text must be the address and an optional port: nothing
    // after them, no host name.
    const char16_t* p = text;
    if (ExeAddrParseDotted(&p) == 0) return 0;
    if (*p == u':') {
        ++p;
        if (*p < u'0' || *p > u'9') return 0;
        bool ok = false;
        ExeAddrReadNumber(&p, &ok);
        if (!ok) return 0;
    }
    if (*p != 0) return 0;
    ExeAddr addr;
    if (!ExeAddrParse(&addr, text, GC_AUTH_DEFAULT_PORT)) return 0;
    LogPrintfW(kLogPerf, u"AuthSrv (%S)", text);
    State& s = pS();
    CCritSectLock hold(s.lock);
    // The new address replaces the whole list and takes effect at the next connect; a connection
    // already running is not touched.
    s.authAddresses.SetCount(0);
    s.authAddresses.Append(addr);
    s.authOverride = 1;
    return 1;
}

void GcConnForgetAuthServer() {
    State& s = pS();
    CCritSectLock hold(s.lock);
    if (!s.authOverride) return;
    s.authOverride = 0;
    s.authAddresses.SetCount(0);
    // Back to the starting value, so that a following GcConnectAuth(0, ...) counts as a change: it
    // drops the connections made to the option's address and starts a lookup.
    s.selector = 1;
}

int32_t GcConnAuthState() {
    State& s = pS();
    CCritSectLock hold(s.lock);
    if (s.lookupBits || s.currentAuth) return -1;
    return s.authAddresses.Count() ? GC_RESULT_AUTH_UNREACHABLE : GC_RESULT_NO_AUTH_ADDRESS;
}

int32_t GcConnectGame(uint32_t kind, const ExeAddr* address, const uint8_t* hello,
                      uint32_t helloSize) {
    ASSERT(kind == GC_KIND_GAME);
    ASSERT(address != nullptr);
    ASSERT(hello != nullptr || helloSize == 0);
    State& s = pS();
    CCritSectLock hold(s.lock);
    GcConnRecord* r = pCreate(kind);
    r->selector = 1;
    r->retries = GC_GAME_RETRIES;
    r->address = *address;
    // The port inside the caller's address is overwritten with the one given to GcConnInit.
    ExeAddrSetPort(&r->address, s.port);
    for (uint32_t i = 0; i < helloSize; ++i) r->hello.Append(hello[i]);
    uint32_t id = r->id;
    r->AddRef();  // keep it readable should the connect fail at once
    pConnect(r);
    // Attempts that fail at once are all used up inside pConnect, so pending is 0 here only after
    // the last one failed. The connect-failed notice has then been posted as well, besides the 0
    // returned.
    bool started = r->pending != 0;
    r->Release();
    return started ? int32_t(id) : 0;
}

void GcConnCloseKindLocked(uint32_t kind) {
    State& s = pS();
    for (GcConnRecord* r = s.all.Head(); r; r = s.all.Next(r))
        if (r->kind == kind) pCloseRecord(r);
}

void GcConnCloseKind(uint32_t kind) {
    CCritSectLock hold(pS().lock);
    GcConnCloseKindLocked(kind);
}

void GcConnRelease(GcConnRecord* record) {
    CCritSectLock hold(pS().lock);
    record->Release();
}

void GcConnShutdown() {
    // This call and the cancel below come before the lock is taken, because the callbacks they
    // end, GcConnSocketProc and pLookupDone, take it themselves.
    ExeSocketClose(GcConnSocketProc, nullptr);
    ExeAddrCancel(pLookupDone, 0);
    State& s = pS();
    CCritSectLock hold(s.lock);
    // From here on pConnectFailed no longer retries and pPost delivers nothing, so the records can
    // only run down.
    s.context = nullptr;
    for (GcConnRecord* r = s.all.Head(); r; r = s.all.Next(r)) pCloseRecord(r);
    // A "connected" notice still in the context's queue is never read now:
    // drop the reference it carries, or the wait for idle would never end.
    for (GcConnRecord* r = s.all.Head(); r;) {
        // Read before the release below, which may free r.
        GcConnRecord* next = s.all.Next(r);
        if (r->handed) {
            r->handed = 0;
            r->Release();
        }
        r = next;
    }
}

// Polls without holding the lock, so that late callbacks can finish. A record taken over by GcSrv
// keeps its reference until pDestroy, so GcSrvDestroyAll has to let those go or the wait does not
// end.
void GcConnWaitIdle() {
    State& s = pS();
    {
        CCritSectLock hold(s.lock);
        ASSERTMSG(!s.context, "GcConn: context already started");
    }
    while (s.live.Get() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

uint32_t GcConnLiveCount() { return pS().live.Get(); }

GcConnRecord* GcConnTakeHanded(uint32_t id) {
    State& s = pS();
    CCritSectLock hold(s.lock);
    GcConnRecord* r = s.byId.Find(id);
    if (!r || !r->handed) return nullptr;
    // The reference now belongs to the caller, and GcConnShutdown will no longer drop it.
    r->handed = 0;
    return r;
}

// The lock is held for the whole notice. The socket's user word holds the record pointer from the
// connected notice to the close notice and is what the data and close cases work from.
uint32_t GcConnSocketProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord) {
    State& s = pS();
    CCritSectLock hold(s.lock);
    switch (event) {
        case EXE_SOCK_FAILED: {
            auto* cd = static_cast<ExeSockConnectData*>(data);
            GcConnRecord* r = s.byId.Find(cd->connectValue);
            if (r) pConnectFailed(r);
            return 0;
        }
        case EXE_SOCK_CONNECTED: {
            auto* cd = static_cast<ExeSockConnectData*>(data);
            GcConnRecord* r = s.byId.Find(cd->connectValue);
            if (!r) return 0;
            r->socket = socket;
            r->pending = 0;
            GcConnected c{};
            c.socket = socket;
            c.record = r;
            c.address = r->address;
            c.kind = r->kind;
            c.id = r->id;
            CryptRandPool(MSG_KEY_BYTES, c.seed);
            // The socket holds a reference until its close notice; when the
            // connect is not handed on, the close notice frees the record.
            r->AddRef();
            *userWord = reinterpret_cast<uintptr_t>(r);
            uint32_t handed = 0;
            if (r->closing) {
                // The socket did connect, but the record was closed meanwhile: it is reported as a
                // failed connect, and handed stays 0 so that the socket is refused below.
                uint32_t kind = r->kind;
                pPost(0, GC_POST_CONNECT_FAILED, &kind, sizeof(kind));
            } else {
                handed = pPost(0, GC_POST_CONNECTED, &c, sizeof(c));
            }
            MemZero(c.seed, sizeof(c.seed));
            if (!handed) {
                if (s.currentAuth == r) s.currentAuth = nullptr;
                r->Release();  // no server record will take the first reference
                return 0;
            }
            // Set after the post, yet in time: the event context may read the notice at once, but
            // GcConnTakeHanded waits for the lock held here.
            r->handed = 1;
            return 1;
        }
        case EXE_SOCK_CLOSED: {
            auto* r = reinterpret_cast<GcConnRecord*>(*userWord);
            if (!r) return 0;
            *userWord = 0;
            if (s.currentAuth == r) s.currentAuth = nullptr;
            // Also posted for a connect that was never handed on; GcSrvOnPosted finds no record
            // for that id and ignores it.
            pPost(r->id, GC_POST_CLOSED, nullptr, 0);
            r->Release();
            return 0;
        }
        case EXE_SOCK_DATA: {
            auto* r = reinterpret_cast<GcConnRecord*>(*userWord);
            auto* rd = static_cast<ExeSockRecvData*>(data);
            if (!r) return 0;
            uint32_t ok = pPost(r->id, GC_POST_DATA, rd->buffer, rd->held);
            // The bytes count as consumed only when the notice was posted; otherwise consumed is
            // left as it was and 0 is returned.
            if (ok) rd->consumed = rd->held;
            return ok;
        }
        default:
            return 0;
    }
}

// ---- GcSrv -----------------------------------------------------------------------

namespace {

// The event context's side of a connection, used without a lock and therefore only on that
// context. Its reference on conn keeps the socket object alive. proc is fixed when the connection
// arrives, so a later GcSrvSetKindProc affects new connections only.
struct Record {
    uint32_t id = 0;
    ListLink<Record> link;
    HashNode<Record> hashNode;
    ExeSocket* socket = nullptr;
    GcConnRecord* conn = nullptr;
    void* userData = nullptr;
    GcServerProc proc = nullptr;
    uint32_t shut = 0;

    bool HashKeyEquals(uint32_t key) const { return id == key; }
};

struct SrvState {
    Hash<Record, uint32_t> byId{LIST_OFFSET(Record, hashNode)};
    List<Record> all{LIST_OFFSET(Record, link)};
    GcServerProc procs[4] = {};
};

SrvState& pSrv() {
    static SrvState* s = new SrvState;
    return *s;
}

void pShut(Record* r) {
    // Shuts the socket down once only. The record stays, still takes its close notice, and ignores
    // data from now on.
    if (r->shut) return;
    r->shut = 1;
    ExeSocketShutdown(r->socket, 1);
}

uint32_t pCall(GcServerProc proc, uint32_t event, ExeSocket* socket, uintptr_t a, uintptr_t b,
               void** user) {
    if (!proc) return 0;  // no procedure for the kind: refuse the socket
    return proc(event, socket, a, b, user);
}

// Gives the record's procedure event 3, drops its connection record and frees it.
void pDestroy(SrvState& s, Record* r) {
    // The procedure runs first, while the socket and the user data still exist; GcConnRelease may
    // destroy the socket.
    pCall(r->proc, GC_SRV_DESTROY, r->socket, 0, 0, &r->userData);
    s.byId.Remove(r);
    r->link.Unlink();
    GcConnRelease(r->conn);
    delete r;
}

void pCheckKind(uint32_t kind) {
    ASSERTMSG(kind == GC_KIND_GAME || kind == GC_KIND_AUTH, "GcSrv: unknown server kind");
}

}  // namespace

void GcSrvSetKindProc(uint32_t kind, GcServerProc proc) {
    pCheckKind(kind);
    pSrv().procs[kind] = proc;
}

GcServerProc GcSrvGetKindProc(uint32_t kind) {
    pCheckKind(kind);
    return pSrv().procs[kind];
}

void GcSrvRegister() { EvtAddHandler(EVT_POSTED, GcSrvOnPosted, 1); }

void GcSrvUnregister() { EvtRemoveHandler(EVT_POSTED, GcSrvOnPosted); }

void GcSrvOnPosted(const EvtDispatchInfo* info, const void* data) {
    // A message is three words (code, source, payload size) and then the payload. This check also
    // keeps info->size - 12 from wrapping below: a message of 16 bytes may claim 4 payload bytes
    // but not 5.
    if (info->size < 12) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t words[3];
    MemCopy(words, p, sizeof(words));
    const uint32_t code = words[0], source = words[1], n = words[2];
    // Other codes return without setting stop, which leaves them to other listeners of the same
    // event type.
    if (code < GC_POST_CONNECT_FAILED || code > GC_POST_LOOKUP_DONE || n > info->size - 12) return;
    const uint8_t* payload = p + 12;
    SrvState& s = pSrv();
    switch (code) {
        case GC_POST_CONNECT_FAILED: {
            uint32_t kind = 0;
            if (n < sizeof(kind)) break;
            MemCopy(&kind, payload, sizeof(kind));
            // No record exists for a connect that failed, so the procedure gets an empty user slot
            // that lasts for this call only.
            void* user = nullptr;
            pCall(GcSrvGetKindProc(kind), GC_SRV_CONNECT_FAILED, nullptr, 0, 0, &user);
            break;
        }
        case GC_POST_CONNECTED: {
            if (n != sizeof(GcConnected)) break;
            GcConnected c;
            MemCopy(&c, payload, sizeof(c));
            // Once shutdown has let go of its record, the notice is stale.
            GcConnRecord* conn = GcConnTakeHanded(c.id);
            if (!conn) break;
            auto* r = new Record;
            r->id = c.id;
            r->socket = c.socket;
            r->conn = conn;  // takes the record's first reference
            r->proc = GcSrvGetKindProc(c.kind);
            s.byId.InsertKey(r, r->id);
            s.all.InsertTail(r);
            // The record is already listed, so GcSrvCloseAll called from the procedure reaches it
            // too. b points to a local copy whose seed is wiped right after, so the procedure must
            // open its message connection during this call.
            uint32_t ok = pCall(r->proc, GC_SRV_CONNECTED, r->socket, sizeof(c),
                                reinterpret_cast<uintptr_t>(&c), &r->userData);
            MemZero(c.seed, sizeof(c.seed));
            if (!ok) pShut(r);
            break;
        }
        case GC_POST_DATA: {
            Record* r = s.byId.Find(source);
            if (!r || r->shut) break;
            if (!pCall(r->proc, GC_SRV_DATA, r->socket, n, reinterpret_cast<uintptr_t>(payload),
                       &r->userData))
                pShut(r);
            break;
        }
        case GC_POST_CLOSED: {
            Record* r = s.byId.Find(source);
            if (!r) break;
            // Keeps pShut from touching a socket that has already closed, and data for it from
            // reaching the procedure.
            r->shut = 1;
            pCall(r->proc, GC_SRV_CLOSED, r->socket, 0, 0, &r->userData);
            // Freeing waits for a later message, so the record and its user data stay valid
            // throughout the procedure's closed event.
            EvtPost(EvtGetContext(), source, GC_POST_DESTROY, nullptr, 0);
            break;
        }
        case GC_POST_DESTROY: {
            // Finds nothing when GcSrvDestroyAll has already freed the record.
            if (Record* r = s.byId.Find(source)) pDestroy(s, r);
            break;
        }
        default:
            break;
    }
    *info->stop = 1;
    GcRunRequests();
}

void GcSrvCloseAll() {
    SrvState& s = pSrv();
    for (Record* r = s.all.Head(); r; r = s.all.Next(r)) pShut(r);
}

void GcSrvDestroyAll() {
    SrvState& s = pSrv();
    while (Record* r = s.all.Head()) pDestroy(s, r);
}

uint32_t GcSrvCount() { return pSrv().all.Count(); }

// ---- Message connections over a server socket ---------------------------------

void CGcSocketTransport::Send(const uint8_t* data, uint32_t size) {
    // Without an attached socket, or with no bytes, the call does nothing.
    if (m_socket && size) ExeSocketSend(m_socket, data, size);
}

void CGcSocketTransport::SetDelay(uint32_t delay) {
    // A delay other than 0 turns Nagle's algorithm on, which holds small writes back to join them;
    // 0 sends them at once.
    if (m_socket) ExeSocketSetNagle(m_socket, delay != 0 ? 1u : 0u);
}

MsgConn* GcConnOpenMsg(CGcSocketTransport* transport, const GcConnected* connected,
                       uint32_t protocolId, MsgConnProc callback) {
    ASSERT(transport != nullptr && connected != nullptr);
    // Attached before MsgConnConnect, since Send silently drops whatever is written while there is
    // no socket.
    transport->Attach(connected->socket);
    uint32_t blockSize = 0;
    const uint8_t* block = MsgKeyBlockGet(&blockSize);
    return MsgConnConnect(transport, protocolId, callback, blockSize, block, MSG_KEY_BYTES,
                          connected->seed);
}

uint32_t GcConnKeyExchangeCode(const MsgConn* conn, uint32_t code) {
    // Code 0 on a null or unready connection becomes 0xFFFFFFFF; code 0 on a ready one stays 0,
    // and a code such as 5 passes through unchanged.
    if (code == 0 && (!conn || MsgConnGetState(conn) != MSG_CONN_READY))
        return GC_KEY_REFUSED_NO_CODE;
    return code;
}
