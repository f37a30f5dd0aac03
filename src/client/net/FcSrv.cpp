// File server connections: name lookups, connects per group, hello timing
// and server choice, the raw message stream, acknowledgement cycles and the
// poll that keeps the current server alive or drops it.
#include "client/net/FcSrv.h"

#include <atomic>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/DnsName.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Profile.h"
#include "Base/rtl/ProfileFile.h"
#include "Base/rtl/Random.h"
#include "client/net/DnResolve.h"
#include "platform/CritSect.h"
#include "platform/ExeTime.h"
#include "platform/ExeTimer.h"

namespace {

constexpr uint32_t kFlagReady = 1;
constexpr uint32_t kFlagSwitchPort = 4;
// The client closed this connection itself: what still arrives on it is
// dropped unread.
constexpr uint32_t kFlagClosing = 8;
constexpr uint32_t kGroupGapMs = 5000;
constexpr uint32_t kRetryMs = 10000;
constexpr uint32_t kRecentMs = 3000;
constexpr uint32_t kRefreshMs = 30000;
constexpr uint32_t kSlowHelloMs = 200;
constexpr uint32_t kSwitchMarginMs = 50;
constexpr uint32_t kKeepAliveMs = 300000;
constexpr uint32_t kSilentBusyMs = 30000;
constexpr uint32_t kSilentIdleMs = 360000;
constexpr uint32_t kPortSavePolls = 17;
constexpr uint32_t kTimeBase[2] = {10000, 500};
constexpr uint32_t kGroups[FCSRV_SERVERS] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};

struct FcServer {
    uint32_t id;  // connect value and socket user word
    ExeAddr address;
    uint32_t group;
    uint32_t flags;
    bool pendingConnect;
    uint32_t helloDelay;
    uint32_t lastAttempt;
    ExeSocket* connection;
    uint32_t unacknowledged;
    uint32_t lastReceive;
    uint32_t lastKeepAlive;
    uint32_t startFileId, depFileId;
    uint8_t sentSeq, answeredSeq;
    uint32_t fastCycles, slowCycles;
    uint32_t cycleStart;
    uint32_t windowSent;
    uint32_t window[2];
    uint8_t* assembly;
    uint32_t asmPos, asmEnd;
};

struct Transfer {
    bool active;
    uint32_t fileId, plainSize, compressedSize, checksum, received;
    uint8_t* data;
};

// A call into the file client, made once the lock is released.
struct Deferred {
    uint32_t kind;  // 0 server info, 1 cancelled, 2 failed
    uint32_t a, b;
};

struct State {
    CCritSect lock;
    FcSrvHooks hooks{};
    bool fqdn = false;
    FcServer* current = nullptr;
    bool shuttingDown = false;
    uint32_t port = FCSRV_PORT;
    uint32_t portSaveCountdown = 0;
    ExeTimerRec* timer = nullptr;
    uint32_t connecting = 0;
    uint32_t groupCount[FCSRV_GROUPS] = {};
    uint32_t lookupRunning = 0;  // bit per server number
    uint32_t resolved = 0;
    uint32_t lastRefresh = 0;
    Array<FcServer*> groups[FCSRV_GROUPS];
    Transfer transfer{};
    uint32_t totalReceived = 0;
    bool busy = false;
    uint32_t mode = 0;
    uint32_t nextId = 0;
    Array<Deferred> deferred;
    Array<ExeSocket*> closedSockets;  // destroyed outside their close notice
    RandomGen random{};
    // Calls under way on any thread, from taking the lock to the end of the
    // file client calls they run after releasing it.
    std::atomic<uint32_t> calls{0};
};

FcSrvHooks s_hooks{};
bool s_hooksSet = false;
State* s_state;

State& pSt() {
    ASSERTMSG(s_state != nullptr, "file server side not initialised");
    return *s_state;
}

uint32_t pNow(State& st) { return st.hooks.now(); }
// True when at least ms have passed from then to now.
bool pOlder(uint32_t now, uint32_t then, uint32_t ms) {
    return ExeTimeDiff(now, then) >= int32_t(ms);
}

// ---- Defaults -------------------------------------------------------------------

void pDefaultCancel(ExeAddrProc proc) { ExeAddrCancel(proc, 0); }

uint32_t pDefaultLoadPort() {
    char16_t name[32];
    FileMakeName(1, name);
    HProfile profile = ProfileCreate();
    uint32_t port = 0;
    if (ProfileAddFile(profile, name))
        port = ProfileGetUnsigned(profile, u"File", u"ClientPort", 0, 0);
    HandleClose(profile);
    return port;
}

void pDefaultSavePort(uint32_t port) {
    char16_t name[32];
    FileMakeName(1, name);
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, u"File", u"ClientPort", port, 0);
    if (!ProfileSave(profile, name)) LogPrintfA(kLogError, "FcSrv: port setting not saved");
    HandleClose(profile);
}

void pFillDefaults(FcSrvHooks* h) {
    if (!h->lookup) h->lookup = DnResolveLookup;
    if (!h->cancelLookups) h->cancelLookups = pDefaultCancel;
    if (!h->now) h->now = ExeTimeGetMs;
    if (!h->loadPort) h->loadPort = pDefaultLoadPort;
    if (!h->savePort) h->savePort = pDefaultSavePort;
    if (!h->setServerInfo) h->setServerInfo = FcSetServerInfo;
    if (!h->fileReceived) h->fileReceived = FcFileReceived;
    if (!h->serverCancelled) h->serverCancelled = FcServerCancelled;
    if (!h->serverFailed) h->serverFailed = FcServerFailed;
}

// ---- Lock with calls into the file client after release ----------------------------

void pRunDeferred(State& st) {
    for (;;) {
        Array<Deferred> calls;
        {
            CCritSectLock hold(st.lock);
            if (st.deferred.Empty()) return;
            calls.Swap(st.deferred);
        }
        for (const Deferred& d : calls) {
            if (d.kind == 0)
                st.hooks.setServerInfo(d.a, d.b);
            else if (d.kind == 1)
                st.hooks.serverCancelled(d.a);
            else
                st.hooks.serverFailed(d.a);
        }
    }
}

// Takes the lock; on leaving, runs the calls queued meanwhile unless an outer
// frame of this thread still holds the lock. The call stays counted until
// then: the state must outlive what runs after the lock is released.
class Locked {
public:
    explicit Locked(State& st) : m_st(st) {
        st.calls.fetch_add(1);
        st.lock.Enter();
        ++s_depth;
    }
    ~Locked() {
        --s_depth;
        m_st.lock.Leave();
        if (s_depth == 0) pRunDeferred(m_st);
        m_st.calls.fetch_sub(1);  // the last use of the state
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    static thread_local uint32_t s_depth;

private:
    State& m_st;
};
thread_local uint32_t Locked::s_depth = 0;

void pDefer(State& st, uint32_t kind, uint32_t a, uint32_t b) {
    st.deferred.Append(Deferred{kind, a, b});
}

// ---- Servers --------------------------------------------------------------------

FcServer* pFindById(State& st, uint32_t id) {
    for (auto& g : st.groups)
        for (FcServer* s : g)
            if (s->id == id) return s;
    return nullptr;
}

FcServer* pFindByAddress(State& st, const ExeAddr* a) {
    for (auto& g : st.groups)
        for (FcServer* s : g)
            if (ExeAddrEqual(&s->address, a)) return s;
    return nullptr;
}

bool pInTable(State& st, FcServer* server) {
    for (auto& g : st.groups)
        for (FcServer* s : g)
            if (s == server) return true;
    return false;
}

void pMoveToTail(State& st, FcServer* s) {
    Array<FcServer*>& g = st.groups[s->group];
    for (uint32_t i = 0; i < g.Count(); ++i) {
        if (g[i] == s) {
            g.RemoveOrdered(i);
            break;
        }
    }
    g.Append(s);
}

void pFreeTransfer(State& st) {
    if (st.transfer.data) MemFree(st.transfer.data);
    st.transfer = Transfer{};
}

void pSend(FcServer* s, uint8_t type, const uint8_t* body, uint32_t size) {
    if (!s->connection) return;
    uint8_t buffer[FCSRV_HEADER + 16 * 8];
    ASSERT(size <= sizeof(buffer) - FCSRV_HEADER);
    ByteWriter w(buffer, FCSRV_HEADER + size);
    w.U8(s->sentSeq);
    w.U8(type);
    w.U16(static_cast<uint16_t>(FCSRV_HEADER + size));
    w.Bytes(body, size);
    ExeSocketSend(s->connection, buffer, FCSRV_HEADER + size);
}

void pSendWindow(FcServer* s, uint32_t window) {
    if (window == s->windowSent) return;
    uint8_t body[8];
    ByteStore32(body, 4);
    ByteStore32(body + 4, window);
    pSend(s, FCSRV_MSG_WINDOW, body, 8);
    s->windowSent = window;
}

void pSendAck(FcServer* s) {
    uint8_t body[4];
    ByteStore32(body, s->unacknowledged);
    pSend(s, FCSRV_MSG_ACK, body, 4);
    s->unacknowledged = 0;
}

void pOpenCycle(State& st, FcServer* s) {
    if (s->sentSeq != s->answeredSeq) return;
    ++s->sentSeq;
    s->cycleStart = pNow(st);
}

// failed: the server is lost by a fault (closed, silent, a protocol error),
// not dropped or switched by choice; files pending then count a failure.
void pResetServer(State& st, FcServer* s, bool failed = false) {
    s->lastAttempt = pNow(st);
    s->flags &= ~kFlagReady;
    if (st.current == s) {
        st.current = nullptr;
        if (failed && (st.busy || st.transfer.active))
            pDefer(st, 2, st.transfer.active ? st.transfer.fileId : 0, 0);
        pFreeTransfer(st);
        pDefer(st, 0, 0, 0);
    }
}

void pCloseConnection(FcServer* s) {
    if (!s->connection) return;
    s->flags |= kFlagClosing;
    ExeSocketShutdown(s->connection, 1);
}

void pSelect(State& st);

// One new connect per group at most; at most 5 connects under way.
void pOpenGroup(State& st, uint32_t g) {
    if (st.connecting >= FCSRV_MAX_CONNECTING) return;
    if (st.groupCount[g] >= FCSRV_MAX_PER_GROUP) return;
    uint32_t now = pNow(st);
    for (FcServer* s : st.groups[g])
        if (!pOlder(now, s->lastAttempt, kGroupGapMs)) return;
    FcServer* pick = nullptr;
    for (FcServer* s : st.groups[g]) {
        if (!s->pendingConnect && !s->connection && pOlder(now, s->lastAttempt, kRetryMs)) {
            pick = s;
            break;
        }
    }
    if (!pick) return;
    pMoveToTail(st, pick);
    pick->lastAttempt = now;
    if (pick->flags & kFlagSwitchPort) {
        pick->flags &= ~kFlagSwitchPort;
        uint32_t port = ExeAddrGetPort(&pick->address);
        ExeAddrSetPort(&pick->address, port == FCSRV_PORT ? FCSRV_PORT_ALT : FCSRV_PORT);
    }
    ++st.connecting;
    ++st.groupCount[g];
    pick->pendingConnect = true;
    uint8_t hello[FCSRV_HELLO_BYTES];
    FcSrvMakeHello(hello, pick->sentSeq);
    uint32_t socketId = 0;
    ExeSocketConnect(&socketId, &pick->address, FcSrvSocketProc, pick->id, hello, sizeof(hello), 0,
                     0);
}

void pOpenConnections(State& st, int group) {
    if (st.current || st.shuttingDown) return;
    for (uint32_t g = 0; g < FCSRV_GROUPS; ++g) {
        if (group >= 0 && g != uint32_t(group)) continue;
        if (st.connecting >= FCSRV_MAX_CONNECTING) return;
        pOpenGroup(st, g);
    }
}

void pTake(State& st, FcServer* best) {
    for (auto& g : st.groups)
        for (FcServer* s : g)
            if (s != best) pCloseConnection(s);
    st.current = best;
    uint32_t now = pNow(st);
    best->lastReceive = best->lastKeepAlive = now;
    pSendWindow(best, best->window[st.mode]);
    uint32_t port = ExeAddrGetPort(&best->address);
    if (port != st.port) {
        st.port = port;
        if (st.portSaveCountdown == 0) st.portSaveCountdown = kPortSavePolls;
    }
    pDefer(st, 0, best->startFileId, best->depFileId);
}

void pSelect(State& st) {
    for (;;) {
        if (st.shuttingDown) return;
        uint32_t now = pNow(st);
        FcServer* best = nullptr;
        uint32_t settled = 0;
        for (uint32_t g = 0; g < FCSRV_GROUPS; ++g) {
            uint32_t count = 0, recent = 0;
            FcServer* groupBest = nullptr;
            for (FcServer* s : st.groups[g]) {
                ++count;
                int32_t since = ExeTimeDiff(now, s->lastAttempt);
                bool ready = (s->flags & kFlagReady) != 0;
                if (ready || (since > int32_t(kRecentMs) && since < int32_t(kRetryMs))) ++recent;
                if (ready && (!groupBest || s->helloDelay < groupBest->helloDelay)) groupBest = s;
            }
            uint32_t need = count < 2 ? count : 2;
            if (groupBest || count == 0 || recent >= need) ++settled;
            if (groupBest && (!best || groupBest->helloDelay < best->helloDelay)) best = groupBest;
        }
        if (!best || best == st.current) return;
        if (best->helloDelay >= kSlowHelloMs && settled < FCSRV_GROUPS) return;
        if (st.current) {
            if (st.current->helloDelay < best->helloDelay + kSwitchMarginMs) return;
            FcServer* old = st.current;
            pCloseConnection(old);
            pResetServer(st, old);
            if (!pInTable(st, best)) continue;
        }
        pTake(st, best);
        return;
    }
}

// ---- Receiving ------------------------------------------------------------------

void pCloseCycle(State& st, FcServer* s) {
    ++s->answeredSeq;
    uint32_t d = pNow(st) - s->cycleStart;
    uint32_t t = kTimeBase[st.mode];
    uint32_t& w = s->window[st.mode];
    if (d >= 2 * t) {
        if (s->fastCycles == 0) {
            if (++s->slowCycles == 4) {
                w = w / 2 < FCSRV_WINDOW_MIN ? FCSRV_WINDOW_MIN : w / 2;
                pSendWindow(s, w);
                s->fastCycles = s->slowCycles = 0;
            }
        } else {
            s->fastCycles = s->slowCycles = 0;
        }
    } else if (d <= t) {
        if (s->slowCycles == 0) {
            if (++s->fastCycles == 4) {
                w = w * 2 > FCSRV_WINDOW_MAX ? FCSRV_WINDOW_MAX : w * 2;
                pSendWindow(s, w);
                s->fastCycles = s->slowCycles = 0;
            }
        } else {
            s->fastCycles = s->slowCycles = 0;
        }
    } else {
        s->fastCycles = s->slowCycles = 0;
    }
}

void pAckRule(State& st, FcServer* s) {
    if (st.busy || st.transfer.active) {
        if (s->unacknowledged >= s->window[st.mode]) {
            pOpenCycle(st, s);
            pSendAck(s);
        }
    } else {
        pSendAck(s);
    }
}

// Handles one whole message; false for a protocol error.
bool pHandle(State& st, FcServer* s, const uint8_t* m, uint32_t size) {
    uint8_t type = m[1];
    bool current = st.current == s;
    ByteReader r(m + FCSRV_HEADER, size - FCSRV_HEADER);
    switch (type) {
        case FCSRV_MSG_ACCEPTED:
            return r.Skip(4);  // at least a 4-byte body
        case FCSRV_MSG_HELLO_REPLY: {
            r.Skip(4);  // not used
            uint32_t dep = r.U32(), start = r.U32();
            r.Skip(12);              // not read
            uint32_t alt = r.U32();  // a start file id that overrides the first when not 0
            if (!r.Ok()) return false;
            s->depFileId = dep;
            s->startFileId = alt ? alt : start;
            s->helloDelay = pNow(st) - s->lastAttempt;
            s->flags |= kFlagReady;
            pSelect(st);
            return true;
        }
        case FCSRV_MSG_FILE_HEADER: {
            uint32_t fileId = r.U32(), plain = r.U32(), packed = r.U32(), crc = r.U32();
            if (!current || !r.Ok()) return false;
            if (st.transfer.active) {
                LogPrintfA(kLogError, "FcSrv: file header during a transfer");
                pFreeTransfer(st);
                return false;
            }
            if (plain == 0 || plain > FCSRV_FILE_MAX || packed == 0 || packed > FCSRV_FILE_MAX)
                return false;
            st.transfer.active = true;
            st.transfer.fileId = fileId;
            st.transfer.plainSize = plain;
            st.transfer.compressedSize = packed;
            st.transfer.checksum = crc;
            st.transfer.received = 0;
            st.transfer.data = static_cast<uint8_t*>(ALLOC(packed));
            return true;
        }
        case FCSRV_MSG_FILE_DATA: {
            uint32_t n = static_cast<uint32_t>(r.Left());
            if (!current || n == 0 || !st.transfer.active) return false;
            if (n > st.transfer.compressedSize - st.transfer.received) return false;
            MemCopy(st.transfer.data + st.transfer.received, r.Take(n), n);
            st.transfer.received += n;
            s->unacknowledged += n;
            st.totalReceived += n;
            if (st.transfer.received == st.transfer.compressedSize) {
                Transfer t = st.transfer;
                st.transfer = Transfer{};
                // The file client is called without this lock (it calls in here
                // under its own lock); queued calls go first to keep their order.
                uint32_t depth = Locked::s_depth;
                for (uint32_t i = 0; i < depth; ++i) st.lock.Leave();
                Locked::s_depth = 0;
                pRunDeferred(st);
                uint32_t keep = st.hooks.fileReceived(t.fileId, t.checksum, t.plainSize,
                                                      t.compressedSize, t.data);
                for (uint32_t i = 0; i < depth; ++i) st.lock.Enter();
                Locked::s_depth = depth;
                if (!keep) return false;
                if (!s->connection) return true;
            }
            pAckRule(st, s);
            return true;
        }
        case FCSRV_MSG_NOTICE:
            return current;
        case FCSRV_MSG_CANCEL: {
            uint32_t fileId = r.U32();
            if (!current || !r.Ok()) return false;
            pDefer(st, 1, fileId, 0);
            return true;
        }
        default:
            return false;
    }
}

void pProtocolError(State& st, FcServer* s, const char* what) {
    uint32_t a = ExeAddrGetHost(&s->address);
    LogPrintfA(kLogError, "FcSrv: %s from %u.%u.%u.%u:%u", what, a >> 24, (a >> 16) & 255,
               (a >> 8) & 255, a & 255, ExeAddrGetPort(&s->address));
    pResetServer(st, s, true);
}

// Consumes whole messages; false for a protocol error.
bool pReceive(State& st, FcServer* s, const uint8_t* data, uint32_t held, uint32_t* consumed) {
    uint32_t now = pNow(st);
    s->lastReceive = s->lastKeepAlive = now;
    uint32_t pos = 0;
    *consumed = 0;
    for (;;) {
        if (s->asmEnd) {
            uint32_t take = s->asmEnd - s->asmPos;
            if (take > held - pos) take = held - pos;
            MemCopy(s->assembly + s->asmPos, data + pos, take);
            s->asmPos += take;
            pos += take;
            *consumed = pos;
            if (s->asmPos < s->asmEnd) return true;
            uint32_t size = s->asmEnd;
            s->asmEnd = s->asmPos = 0;
            if (!pHandle(st, s, s->assembly, size)) {
                pProtocolError(st, s, "bad message");
                return false;
            }
            if (!s->connection) return true;
            continue;
        }
        // Header: sequence byte, type byte, u16 message size (header included).
        const uint8_t* m = data + pos;
        ByteReader head(m, held - pos);
        uint8_t seq = head.U8();
        uint8_t type = head.U8();
        uint32_t size = head.U16();
        if (!head.Ok()) return true;  // the rest of the header is still to come
        if (seq == uint8_t(s->answeredSeq + 1)) {
            pCloseCycle(st, s);
        } else if (seq != s->answeredSeq) {
            pProtocolError(st, s, "wrong sequence byte");
            return false;
        }
        if (size < FCSRV_HEADER || size > FCSRV_MESSAGE_MAX || type >= 16) {
            pProtocolError(st, s, "bad message size or type");
            return false;
        }
        if (size > FCSRV_INPLACE_MAX) {
            if (!s->assembly) s->assembly = static_cast<uint8_t*>(ALLOC(FCSRV_MESSAGE_MAX));
            s->asmEnd = size;
            s->asmPos = 0;
            continue;
        }
        if (held - pos < size) return true;
        if (!pHandle(st, s, m, size)) {
            pProtocolError(st, s, "bad message");
            return false;
        }
        pos += size;
        *consumed = pos;
        if (!s->connection) return true;
    }
}

// ---- Names ----------------------------------------------------------------------

void pRefresh(State& st) {
    st.lastRefresh = pNow(st);
    uint32_t list[FCSRV_SERVERS];
    uint32_t n = 0;
    for (uint32_t k = 1; k <= FCSRV_SERVERS; ++k)
        if (!(st.resolved & (1u << k))) list[n++] = k;
    RandomGenSeed(&st.random, pNow(st));
    for (uint32_t i = 0; i < 2 * n; ++i) {
        uint32_t a = RandomGenNext(&st.random) % n, b = RandomGenNext(&st.random) % n;
        uint32_t t = list[a];
        list[a] = list[b];
        list[b] = t;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = list[i];
        if (st.lookupRunning & (1u << k)) continue;
        st.lookupRunning |= 1u << k;
        char16_t name[DNS_HOST_NAME_CHARS];
        DnsMakeHostName(0, u"File", k, 1, DNS_HOST_NAME_CHARS, name, st.fqdn ? 1u : 0u);
        uint32_t requestId = 0;
        st.hooks.lookup(&requestId, FcSrvLookupDone, name, st.port, k);
    }
}

uint32_t pPollTimer(uint32_t) {
    FcSrvPoll();
    return FCSRV_POLL_MS;
}

void pDestroySockets(State& st) {
    while (!st.closedSockets.Empty()) ExeSocketDestroy(st.closedSockets.Pop());
}

}  // namespace

uint32_t FcSrvGroupOf(uint32_t serverNumber) {
    ASSERT(serverNumber >= 1 && serverNumber <= FCSRV_SERVERS);
    return kGroups[serverNumber - 1];
}

void FcSrvMakeHello(uint8_t out[FCSRV_HELLO_BYTES], uint8_t seq) {
    ByteWriter w(out, FCSRV_HELLO_BYTES);
    w.U8(1);
    w.U32(0);
    w.U8(seq);
    w.U8(FCSRV_MSG_HELLO);
    w.U16(16);
    w.U32(1);
    w.U32(0);
    w.U32(0);
}

void FcSrvSetHooks(const FcSrvHooks* hooks) {
    s_hooks = hooks ? *hooks : FcSrvHooks{};
    s_hooksSet = hooks != nullptr;
}

void FcSrvInitialize(bool fullyQualifiedNames) {
    ASSERTMSG(s_state == nullptr, "file server side initialised twice");
    s_state = new State;
    State& st = *s_state;
    st.hooks = s_hooks;
    pFillDefaults(&st.hooks);
    st.fqdn = fullyQualifiedNames;
    uint32_t port = st.hooks.loadPort();
    if (port != 0 && port <= 0xFFFF) st.port = port;
    {
        Locked hold(st);
        pRefresh(st);
    }
    if (!st.hooks.noPollTimer)
        ExeTimerCreate(&st.timer, pPollTimer, FCSRV_POLL_MS, 0, FcGetContext());
}

void FcSrvDestroy() {
    if (s_state == nullptr) return;
    ASSERTMSG(Locked::s_depth == 0, "file server side destroyed from inside one of its calls");
    State& st = *s_state;
    if (st.timer) ExeTimerDestroyWait(st.timer, 1);
    st.timer = nullptr;
    {
        Locked hold(st);
        st.shuttingDown = true;
        Array<ExeSocket*> open;
        for (auto& g : st.groups)
            for (FcServer* s : g)
                if (s->connection) open.Append(s->connection);
        for (ExeSocket* socket : open) ExeSocketShutdown(socket, 1);
    }
    ExeSocketClose(FcSrvSocketProc, nullptr);
    st.hooks.cancelLookups(FcSrvLookupDone);
    for (;;) {
        {
            Locked hold(st);
            if (st.lookupRunning == 0) {
                for (auto& g : st.groups) {
                    for (uint32_t i = 0; i < g.Count();) {
                        FcServer* s = g[i];
                        if (s->pendingConnect || s->connection) {
                            ++i;
                            continue;
                        }
                        g.RemoveOrdered(i);
                        if (s->assembly) MemFree(s->assembly);
                        delete s;
                    }
                }
            }
            bool left = st.lookupRunning != 0;
            for (auto& g : st.groups) left |= !g.Empty();
            if (!left) break;
        }
        ExeSleep(10);
    }
    {
        Locked hold(st);
        pDestroySockets(st);
        pFreeTransfer(st);
        st.current = nullptr;
    }
    // The socket or lookup thread that delivered the last close or answer
    // may still be running the file client calls it queued (the reset of the
    // current server): the state goes only once that call has ended.
    while (st.calls.load() != 0) ExeSleep(1);
    pRunDeferred(st);
    delete s_state;
    s_state = nullptr;
}

uint32_t FcSrvGetState() {
    if (s_state == nullptr) return FC_STATE_NO_SERVER;
    State& st = *s_state;
    Locked hold(st);
    if (st.current) return FC_STATE_CONNECTED;
    for (auto& g : st.groups)
        if (!g.Empty()) return FC_STATE_SERVERS_KNOWN;
    return st.lookupRunning ? FC_STATE_LOOKUP : FC_STATE_NO_SERVER;
}

void FcSrvDropServer() {
    State& st = pSt();
    Locked hold(st);
    if (!st.current) return;
    FcServer* s = st.current;
    pCloseConnection(s);
    pResetServer(st, s);
    pSelect(st);
}

void FcSrvSetBusy(bool busy) {
    State& st = pSt();
    Locked hold(st);
    st.busy = busy;
    if (busy && st.current) st.current->lastReceive = st.current->lastKeepAlive = pNow(st);
}

void FcSrvSendRequests(const FcSrvPair* pairs, uint32_t count) {
    ASSERT(count >= 1 && count <= FC_BATCH_PAIRS);
    State& st = pSt();
    Locked hold(st);
    FcServer* s = st.current;
    if (!s || !s->connection) return;
    pOpenCycle(st, s);
    uint8_t buffer[8 + FCSRV_HEADER + 8 * FC_BATCH_PAIRS];
    ByteWriter w(buffer, sizeof(buffer));
    if (s->unacknowledged) {
        w.U8(s->sentSeq);
        w.U8(FCSRV_MSG_ACK);
        w.U16(8);
        w.U32(s->unacknowledged);
        s->unacknowledged = 0;
    }
    w.U8(s->sentSeq);
    w.U8(FCSRV_MSG_REQUEST);
    w.U16(static_cast<uint16_t>(FCSRV_HEADER + 8 * count));
    for (uint32_t i = 0; i < count; ++i) {
        w.U32(pairs[i].fileId);
        w.U32(pairs[i].haveId);
    }
    ExeSocketSend(s->connection, buffer, static_cast<uint32_t>(w.Pos()));
}

void FcSrvSendCancel() {
    State& st = pSt();
    Locked hold(st);
    if (st.current) pSend(st.current, FCSRV_MSG_CANCEL, nullptr, 0);
}

void FcSrvSetMode(uint32_t mode) {
    State& st = pSt();
    Locked hold(st);
    st.mode = mode ? 1 : 0;
    if (st.current) pSendWindow(st.current, st.current->window[st.mode]);
}

void FcSrvGetTransfer(uint32_t* received, uint32_t* size, uint32_t* total) {
    State& st = pSt();
    Locked hold(st);
    *received = st.transfer.active ? st.transfer.received : 0;
    *size = st.transfer.active ? st.transfer.compressedSize : 0;
    *total = st.totalReceived;
}

uint32_t FcSrvGetPort() {
    State& st = pSt();
    Locked hold(st);
    return st.port;
}

void FcSrvPoll() {
    if (s_state == nullptr) return;
    State& st = *s_state;
    uint32_t savePort = 0;
    {
        Locked hold(st);
        if (st.shuttingDown) return;
        pDestroySockets(st);
        if (st.portSaveCountdown && --st.portSaveCountdown == 0) savePort = st.port;
        uint32_t now = pNow(st);
        if (!st.current) {
            if (pOlder(now, st.lastRefresh, kRefreshMs)) pRefresh(st);
            pOpenConnections(st, -1);
            pSelect(st);
        } else {
            FcServer* s = st.current;
            if (pOlder(now, s->lastKeepAlive, kKeepAliveMs)) {
                pSend(s, FCSRV_MSG_KEEP_ALIVE, nullptr, 0);
                s->lastKeepAlive = now;
            }
            if (pOlder(now, s->lastReceive, st.busy ? kSilentBusyMs : kSilentIdleMs)) {
                LogPrintfA(kLogError, "FcSrv: current server silent, dropped");
                pCloseConnection(s);
                pResetServer(st, s, true);
                pSelect(st);
            }
        }
    }
    if (savePort) st.hooks.savePort(savePort);
}

void FcSrvLookupDone(uint32_t serverNumber, const char16_t*, uint32_t count,
                     const ExeAddr* addresses) {
    ASSERTMSG(serverNumber >= 1 && serverNumber <= FCSRV_SERVERS, "file server number");
    State& st = pSt();
    Locked hold(st);
    uint32_t g = FcSrvGroupOf(serverNumber);
    for (uint32_t i = 0; addresses && i < count; ++i) {
        FcServer* s = pFindByAddress(st, &addresses[i]);
        if (s == nullptr) {
            s = new FcServer{};
            s->id = ++st.nextId;
            s->address = addresses[i];
            s->group = g;
            s->lastAttempt = pNow(st) - (kRetryMs + 1);
            st.groups[g].Append(s);
        } else {
            pMoveToTail(st, s);
        }
    }
    st.lookupRunning &= ~(1u << serverNumber);
    if (addresses && count) {
        st.resolved |= 1u << serverNumber;
        pOpenConnections(st, int(g));
    }
}

uint32_t FcSrvSocketProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord) {
    State& st = pSt();
    Locked hold(st);
    switch (event) {
        case EXE_SOCK_FAILED: {
            auto* cd = static_cast<ExeSockConnectData*>(data);
            FcServer* s = pFindById(st, cd->connectValue);
            if (!s || !s->pendingConnect) return 0;
            s->pendingConnect = false;
            s->flags |= kFlagSwitchPort;
            --st.connecting;
            --st.groupCount[s->group];
            pOpenConnections(st, int(s->group));
            pSelect(st);
            return 0;
        }
        case EXE_SOCK_CONNECTED: {
            auto* cd = static_cast<ExeSockConnectData*>(data);
            FcServer* s = pFindById(st, cd->connectValue);
            if (!s || !s->pendingConnect) return 0;
            s->pendingConnect = false;
            --st.connecting;
            uint32_t now = pNow(st);
            s->lastReceive = s->lastKeepAlive = now;
            s->sentSeq = s->answeredSeq = FCSRV_SEQ_START;
            s->connection = socket;
            s->unacknowledged = s->helloDelay = s->fastCycles = s->slowCycles = 0;
            s->windowSent = s->window[0] = 0x4000;
            s->window[1] = FCSRV_WINDOW_MIN;
            s->asmEnd = s->asmPos = 0;
            s->flags &= ~kFlagClosing;
            *userWord = s->id;
            return st.shuttingDown ? 0 : 1;
        }
        case EXE_SOCK_CLOSED: {
            FcServer* s = pFindById(st, uint32_t(*userWord));
            *userWord = 0;
            st.closedSockets.Append(socket);
            if (!s || s->connection != socket) return 0;
            s->connection = nullptr;
            // A close before the hello reply tries the other port next; a
            // server the client dropped itself answered on this one.
            if (!(s->flags & (kFlagReady | kFlagClosing))) s->flags |= kFlagSwitchPort;
            --st.groupCount[s->group];
            if (s->assembly) MemFree(s->assembly);
            s->assembly = nullptr;
            s->asmEnd = s->asmPos = 0;
            pResetServer(st, s, !(s->flags & kFlagClosing));
            s->flags &= ~kFlagClosing;
            pOpenConnections(st, int(s->group));
            pSelect(st);
            return 0;
        }
        case EXE_SOCK_DATA: {
            auto* rd = static_cast<ExeSockRecvData*>(data);
            FcServer* s = pFindById(st, uint32_t(*userWord));
            if (!s || s->connection != socket) return 0;
            if (s->flags & kFlagClosing) {
                rd->consumed = rd->held;  // dropped by the client: nothing to read
                return 1;
            }
            uint32_t consumed = 0;
            bool ok = pReceive(st, s, rd->buffer, rd->held, &consumed);
            rd->consumed = consumed;
            if (!ok) {
                pSelect(st);
                return 0;
            }
            return 1;
        }
        default:
            return 0;
    }
}

uint32_t FcSrvServerCount() {
    State& st = pSt();
    Locked hold(st);
    uint32_t n = 0;
    for (auto& g : st.groups) n += g.Count();
    return n;
}

bool FcSrvGetServer(uint32_t index, FcSrvServerInfo* info) {
    State& st = pSt();
    Locked hold(st);
    for (auto& g : st.groups) {
        if (index >= g.Count()) {
            index -= g.Count();
            continue;
        }
        FcServer* s = g[index];
        info->address = s->address;
        info->group = s->group;
        info->ready = (s->flags & kFlagReady) != 0;
        info->connected = s->connection != nullptr;
        info->connecting = s->pendingConnect;
        info->current = st.current == s;
        info->helloDelay = s->helloDelay;
        info->window[0] = s->window[0];
        info->window[1] = s->window[1];
        info->windowSent = s->windowSent;
        info->sentSeq = s->sentSeq;
        info->answeredSeq = s->answeredSeq;
        return true;
    }
    return false;
}

uint32_t FcSrvConnectingCount() {
    State& st = pSt();
    Locked hold(st);
    return st.connecting;
}

void FcSrvFillLinks(FcLinks* links) {
    links->srvInitialize = FcSrvInitialize;
    links->srvShutdown = FcSrvDestroy;
    links->srvGetState = FcSrvGetState;
    links->srvGetPort = FcSrvGetPort;
    links->srvSetMode = FcSrvSetMode;
    links->srvSetBusy = FcSrvSetBusy;
    links->srvSendRequests = FcSrvSendRequests;
    links->srvSendCancel = FcSrvSendCancel;
    links->srvDropServer = FcSrvDropServer;
    links->srvCount = FcSrvServerCount;
    links->srvGetTransfer = FcSrvGetTransfer;
}
