// The auth server's protocol: message tables, the connection procedure,
// the session start, the keep-alive and the answer handlers.

#include "client/net/GcAuthCmd.h"

#include <string>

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
// chars counts UTF-16 units with the terminator included, so Str(20) carries a name of at most 19
// characters.
constexpr MsgFieldDesc Str(uint32_t chars) { return MsgField(MSG_FIELD_STRING, chars, 1); }
constexpr MsgFieldDesc Blk(uint32_t bytes) { return MsgField(MSG_FIELD_BLOCK, bytes); }
// A byte count for the Var that follows it. The layer holds the count to max, and pOnPairs and
// pOnAccess lean on that limit.
constexpr MsgFieldDesc Cnt(uint32_t max) { return MsgField(MSG_FIELD_COUNT, max); }
constexpr MsgFieldDesc Var = MsgField(MSG_FIELD_VARBLOCK, 0);
// A count of u32 elements.
constexpr MsgFieldDesc Lst(uint32_t max) { return MsgField(MSG_FIELD_COUNT, max, 2); }
constexpr MsgFieldDesc Int(uint32_t bytes) { return MsgField(MSG_FIELD_INT, bytes); }

// ---- Outgoing ---------------------------------------------------------------------------

constexpr MsgDef kS0[] = {0, U32};
// Both names are cut to 31 units by pOnReady before they are sent, which leaves room for the
// terminator in each field.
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

// The length is taken from the array's own type, so d has to be the array itself and not a pointer
// to it.
#define GC_SEND(d) \
    { d, uint32_t(sizeof(d) / sizeof(d[0])) }
// GcAuthRegister hands this table to the channel. A definition above takes effect through its row
// here, so a new message needs both.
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
// In packed form a string takes 2 bytes a unit and a Var its full reserved size. After the code at
// 0: id 4, block 8, word 24, name 28 (40 bytes), count 68, data 72.
constexpr MsgDef kR7[] = {7, U32, Blk(16), U32, Str(20), Cnt(64), Var};
constexpr MsgDef kR8[] = {8, U32, U32, Blk(24), U32};
constexpr MsgDef kR9[] = {9, U32, U32, U32, Blk(24), U32};
// The one-byte field near the end still fills a whole word when packed. The Var starts at 72 and
// reserves 200 bytes, so that byte is read at 272 and the last word at 276.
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
// Must keep the same fields as kR18: pOnContact reads both messages through this definition.
constexpr MsgDef kR16[] = {16, U32, U32, Blk(16), Str(20), Str(20), Str(256)};
constexpr MsgDef kR18[] = {18, U32, U32, Blk(16), Str(20), Str(20), Str(256)};
constexpr MsgDef kR19[] = {19, U32};
constexpr MsgDef kR24[] = {24, U32, Blk(8), Blk(8), Cnt(200), Var};
// A group is its count followed by room for GC_DISTRICT_SLOTS entries of two fields, each read
// back as a word. pOnDistricts therefore reads 11 pairs however many are in use.
constexpr MsgDef kR26[] = {26, U32, MsgField(MSG_FIELD_GROUP, GC_DISTRICT_SLOTS), Int(1), Int(1)};
constexpr MsgDef kR28[] = {28, U32, U32};
constexpr MsgDef kR29[] = {29, U32, U32, U32};
constexpr MsgDef kR30[] = {30, U32, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kR31[] = {31, U32, Lst(16), Var, Lst(16), Var};
// Must keep the same fields as kR33: pOnNotice reads both messages through this definition.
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
// 16 bytes of id, a u32 count of ids made so far and a u32 hash of the computer name: 16 + 4 + 4.
constexpr uint32_t kMachineIdRecord = 24;
// The 24-byte address and a u32 time stamp in seconds.
constexpr uint32_t kAuthAddressRecord = 28;
// In seconds, as TimeGetSeconds counts: 12 hours.
constexpr uint32_t kAuthAddressMaxAge = 43200;

// One connection to the auth server. GcAuthProc makes it on GC_SRV_CONNECTED, keeps it in the
// socket's user data and deletes it on GC_SRV_DESTROY. More than one can exist at a time;
// State::current points to the one in use.
struct Session {
    // The connection's id. It also keys the keep-alive timer, so that a timer call can be matched
    // to its session.
    uint32_t id = 0;
    // Used by conn, so it has to live as long as conn does.
    CGcSocketTransport transport;
    MsgConn* conn = nullptr;
    uint32_t serverValue = 0;
    uint32_t loginPath = 0;
    // GC_AUTH_* flags. GC_AUTH_CONNECTING is set exactly while this session is counted in
    // State::connecting.
    uint32_t bits = 0;
    // Gathers the pieces of answer 23 until the empty piece that ends the file.
    Array<uint8_t> cache{ArrayStep{256}};
};

// What the client knows about the auth link across connections. pS makes it on first use and
// GcAuthUnregister deletes it. Several words start as 0xFFFFFFFF to mean that no value has been
// set yet.
struct State {
    // The greeted session that GcAuthSend and the setters send on. Set by pOnGreeting, cleared by
    // pEndSession; null in between.
    Session* current = nullptr;
    uint32_t connecting = 0;  // sessions made but not greeted
    uint32_t eventValue = 0xFFFFFFFFu;
    uint32_t status = 0xFFFFFFFFu;
    // Becomes 0 once a cached-file answer has ended, whether the file was kept or dropped.
    uint32_t cacheState = 0xFFFFFFFFu;
    // CRC of the plain bytes of the local copy, told to the server in message 35. 0 stands for no
    // file or an empty one.
    uint32_t cacheCrc = 0;
    uint32_t language = 0xFFFFFFFFu;
    uint32_t passwordLength = 0;
    uint32_t haveMachineId = 0;
    uint8_t machineId[16] = {};
    ExeAddr storedAddress{};  // the address stored in this process
    uint32_t haveStoredAddress = 0;
    // Storage behind the pointer that GcLoadCachedAuthAddress returns.
    ExeAddr loadedAddress{};
    HFile cacheFile = nullptr;      // open for reading until the first greeting
    uint32_t catalogCount[2] = {};  // request id, entries so far
};

// Hands out the pointer itself, so that GcAuthUnregister can reset it and GcSetFriendStatus can
// look for a State without making one.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}
// Makes the State when there is none, also after GcAuthUnregister. Code that must not bring it
// back to life uses pSlot.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// words[0] is the message code, then comes one word per field, with strings and blocks passed as
// pointers; count includes the code, so message 35 with its CRC is 2 words. Without a session or a
// message connection nothing is sent and the result is 0, which spares callers the check.
uint32_t pSendOn(Session* session, const uintptr_t* words, uint32_t count) {
    if (!session || !session->conn) return 0;
    return MsgConnSendWords(session->conn, words, count);
}

// The bytes of a stream of the local data store (empty when it is not there
// or not ready).
void pReadStream(FileId id, uint32_t stream, Array<uint8_t>* out) {
    // Emptied first, so that each early way out leaves the caller with no stale bytes.
    // GcMachineIdCompute and GcLoadCachedAuthAddress tell a missing record by its count.
    out->SetCount(0);
    char16_t name[4];
    FileMakeStreamName(id, stream, name);
    HFile f = FileOpen(name, FILE_FLAG_READ, nullptr);
    if (!f) return;
    uint32_t size = 0;
    // There is no waiting here: a file that opens but is not ready yet reads as empty.
    const void* data = FileIsReady(f) ? FileLockData(f, &size) : nullptr;
    if (data) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < size; ++i) out->Append(p[i]);
        FileUnlockData(f, data);
    }
    HandleClose(f);
}

// A failed write ends in a log line and callers are not told. They keep the value in memory, so
// this process goes on with it and just the next start lacks it.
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

// The outcome is dropped on purpose of the signature: callers get no word of whether a file was
// there to delete.
void pDeleteFile(FileId id) {
    char16_t name[4];
    FileMakeName(id, name);
    uint32_t error = 0;
    FileDeleteByName(name, &error);
}

// Declared early because pEndSession names the timer by this function, which is defined below it.
void pKeepAlive(const EvtDispatchInfo*, const void* data);

// Reads the cached data file opened at registration and takes its CRC.
void pReadCacheFile() {
    State& s = pS();
    if (!s.cacheFile) return;
    uint32_t size = 0;
    const void* data = FileIsReady(s.cacheFile) ? FileLockData(s.cacheFile, &size) : nullptr;
    if (data) {
        // An empty file gets 0, the same value as no file at all. pOnCacheChunk keeps to this
        // convention when it stores a new one.
        s.cacheCrc = size ? CrcCompute(0, static_cast<const uint8_t*>(data), size) : 0;
        FileUnlockData(s.cacheFile, data);
    }
    HandleClose(s.cacheFile);
    // With the handle cleared, a later greeting returns at the top and GcAuthUnregister does not
    // close the file a second time.
    s.cacheFile = nullptr;
}

// Takes a session out of use without freeing it. Each step first tests and then clears its own
// mark, so the usual pair of calls, GC_SRV_CLOSED and then GC_SRV_DESTROY, lowers the count and
// posts the event at most once. loud is 0 when the socket is being destroyed, and then nothing is
// logged or posted.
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
        // Cleared before GcGetLoginState is asked, so that GcAuthIsLoggedIn already gives 0 for a
        // lost current session when the posted word is made.
        session->bits &= ~GC_AUTH_LOGGED_IN;
        if (loud) {
            LogPrintfA(kLogDebug, "Login server connection lost");
            const uint32_t word = GcGetLoginState();
            GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
        }
    }
}

// Sends one keep-alive and sets the timer for the next, so the chain goes on by itself from the
// first EvtTimerSet in pOnGreeting.
void pKeepAlive(const EvtDispatchInfo*, const void* data) {
    EvtTimerCall call{};
    // Copied out instead of read through a cast, so data needs no particular alignment.
    MemCopy(&call, data, sizeof(call));
    State& s = pS();
    // A call that comes late, after its session ended or another became current, stops here and
    // does not set the timer again.
    if (!s.current || s.current->id != call.value) return;
    const uintptr_t w[] = {0, GcKeepAliveWord(ExeTimeGetMs())};
    pSendOn(s.current, w, 2);
    EvtTimerSet(pKeepAlive, call.value, GC_KEEPALIVE_SECONDS);
}

// Runs when the connection reports on its key exchange. It sends the opening messages: the user
// and computer names, the build with the machine id, and the language if one is set. The greeting
// comes back later and makes the session current, so the sends here name the session directly and
// not through GcAuthSend.
uint32_t pOnReady(void* owner, uint32_t code) {
    auto* session = static_cast<Session*>(owner);
    // Anything but 0 means the exchange did not succeed; the opening messages are then not sent.
    if (GcConnKeyExchangeCode(session->conn, code) != 0) return 0;
    char16_t user[32], computer[32];
    OsGetUserName(user, 32);
    OsGetComputerName(computer, 32);
    // Terminates both names whatever the system calls left in the last unit.
    user[31] = computer[31] = 0;
    const uintptr_t m1[] = {1, uintptr_t(user), uintptr_t(computer)};
    pSendOn(session, m1, 3);
    const uintptr_t m2[] = {2, ProductGetBuild(), uintptr_t(GcGetMachineId())};
    pSendOn(session, m2, 3);
    // A language chosen while no session was current could just be stored by GcSetLanguage; this
    // is where the server learns of it.
    if (pS().language != 0xFFFFFFFFu) {
        const uintptr_t m22[] = {22, pS().language};
        pSendOn(session, m22, 2);
    }
    // Pushes the opening messages out now. After this the connection joins the server client's
    // shared flush list.
    MsgConnFlush(session->conn);
    MsgConnSetDelay(session->conn, 0);
    MsgConnSetFlushList(session->conn, GcApiFlushList());
    MsgConnSetPacing(session->conn, 3000, 12);
    return 1;
}

// The request with the id, when it waits for its answer and is of the kind.
GcRequest* pWaiting(uint32_t id, uint32_t kind, uint32_t code) {
    GcRequest* r = GcFindRequest(id);
    // Callers answer null with a return of 1, so an answer to a request that is gone or of another
    // kind is logged and dropped while the connection stays up.
    if (!r || r->state != GC_STATE_SENT || r->Kind() != kind) {
        LogPrintfA(kLogError, "GcAuth: answer %u for request %u that does not wait for it", code,
                   id);
        return nullptr;
    }
    return r;
}

// An answer shorter than its fields ends the connection.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "GcAuth: answer %u shorter than its fields", code);
    // The handler passes this 0 on, MsgConnReceive then fails, and GcAuthProc ends the session.
    return 0;
}

// A 24-byte address field: family, port, address, then zeros.
ExeAddr pReadAddress(ByteReader& r) {
    // The whole 24 bytes are taken from r as a unit, so the caller's next field starts right
    // behind them: in answer 8 the address begins at 12 and the result is read at 36.
    ByteReader f = r.Sub(sizeof(ExeAddr));
    ExeAddr a{};
    a.family = f.U16();
    a.port = f.U16();
    a.address = f.U32();
    f.Bytes(a.zero, sizeof(a.zero));
    return a;
}

// A text field of chars characters, cut at its last character.
void pCopyText(char16_t* dst, ByteReader& r, uint32_t chars) {
    // Takes the full field, 40 bytes for 20 units, however short the text is. dst must have room
    // for chars units. A message that ran out shows up in the caller's Ok test, not here.
    r.Bytes(dst, 2 * chars);
    dst[chars - 1] = 0;
}

// A name field: units below 10 are the encoded texts' control words, never
// part of a name (a name is shown through a text's string parameter, which
// refuses them), so the name ends at the first one, with a log line.
void pCopyName(char16_t* dst, ByteReader& r, uint32_t chars) {
    pCopyText(dst, r, chars);
    // The terminator set by pCopyText bounds this walk. Units 1 to 9 cut the name: "Ab", then unit
    // 3, then "c" becomes "Ab".
    for (uint32_t i = 0; dst[i]; ++i) {
        if (dst[i] >= 10) continue;
        LogPrintfA(kLogError, "GcAuth: a name with control unit %u cut at %u", dst[i], i);
        dst[i] = 0;
        break;
    }
}

// A list of entitlements: u16 id and u16 count each, from a field of
// reserved bytes of which bytes are used.
uint32_t pReadEntitlements(ByteReader& r, uint32_t bytes, uint32_t reserved, GcEntitlement* e) {
    // Taking the reserved size, not the used one, keeps the caller on course: in answer 17 a list
    // of 8 bytes gives 2 entries, yet the field after it is still read at 272.
    ByteReader list = r.Sub(reserved);
    // Held to the size of e. A tail shorter than one entry is dropped: 10 bytes give 2 entries.
    const uint32_t n = bytes / 4 < GC_ENTITLEMENTS_MAX ? bytes / 4 : GC_ENTITLEMENTS_MAX;
    for (uint32_t i = 0; i < n; ++i) {
        e[i].id = list.U16();
        e[i].count = list.U16();
    }
    return n;
}

// ---- Answers -----------------------------------------------------------------------------

uint32_t pOnKeepAliveEcho(const uint32_t*, void*) { return 1; }

// The first session to be greeted becomes the current one and starts the keep-alive and the
// cached-file check. A greeting that comes while another session is current just refreshes the
// stored values and posts the event.
uint32_t pOnGreeting(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    State& s = pS();
    ByteReader in = MsgPackedGetReader(m, kR1);
    // The first field has no use here.
    in.Skip(4);
    const uint32_t serverValue = in.U32(), eventValue = in.U32(), loginPath = in.U32();
    const uint32_t portal = in.U32();
    if (!in.Ok()) return pShort(1);
    session->serverValue = serverValue;
    session->loginPath = loginPath;
    LogPrintfA(kLogPerf, "Auth server portal use request = %u", portal);
    // The server's wish counts just when neither flag is set yet. Once a nonzero wish has set
    // PARAM_NEWAUTH, later greetings leave it alone.
    if (!ParamGetFlag(PARAM_OLDAUTH) && !ParamGetFlag(PARAM_NEWAUTH))
        ParamSetFlag(PARAM_NEWAUTH, portal);
    s.eventValue = eventValue;
    if (!s.current) {
        s.current = session;
        const uintptr_t k[] = {0, GcKeepAliveWord(ExeTimeGetMs())};
        pSendOn(session, k, 2);
        EvtTimerSet(pKeepAlive, session->id, GC_KEEPALIVE_SECONDS);
        // The local file's CRC has to be known before message 35 goes out. On a later connection
        // the file is closed already and the CRC kept in the State is sent.
        pReadCacheFile();
        const uintptr_t c[] = {35, s.cacheCrc};
        pSendOn(session, c, 2);
        // The session moves from connecting to current in one go. The bit goes with the count, so
        // pEndSession will not count it down again.
        if (session->bits & GC_AUTH_CONNECTING) {
            session->bits &= ~GC_AUTH_CONNECTING;
            if (s.connecting) --s.connecting;
        }
    }
    GcApiPost(GC_EVENT_SESSION, &s.eventValue, 4);
    return 1;
}

// The plain ending for a request of whatever kind. Handlers such as pOnStoreWords, pOnStoreValue
// and pOnBytes fill a waiting request's record but leave it open, and this answer's code then
// completes it.
uint32_t pOnResult(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR3);
    const uint32_t id = in.U32(), code = in.U32();
    if (!in.Ok()) return pShort(3);
    GcFinishRequest(id, code);
    return 1;
}

// Adds or refreshes one character of the account while a login is waiting. The login stays open,
// so several of these can come before it ends. Fields are read into locals first, so a short
// message changes no entry.
uint32_t pOnCharacter(const uint32_t* m, void*) {
    // id 4, description 8, value 24, name 28, count 68, data 72
    ByteReader in = MsgPackedGetReader(m, kR7);
    const uint32_t id = in.U32();
    uint8_t description[16];
    in.Bytes(description, sizeof(description));
    const uint32_t restriction = in.U32();
    char16_t name[GC_CHAR_NAME_CHARS];
    pCopyName(name, in, GC_CHAR_NAME_CHARS);
    const uint32_t size = in.U32();
    // The field's reserved size is taken whatever size says; size is checked below, before it is
    // used for the copy.
    const uint8_t* data = in.Take(GC_CHAR_DATA_BYTES);
    if (!in.Ok()) return pShort(7);
    if (!pWaiting(id, GC_REQ_LOGIN, 7)) return 1;
    if (size > GC_CHAR_DATA_BYTES) {
        LogPrintfA(kLogError, "GcAuth: character data of %u bytes refused", size);
        return 0;
    }
    GcCharInfo* c = GcAccountCharacter(name);
    // The entry is written over in full, so nothing of earlier contents shows through. An earlier
    // deletion timer goes too.
    c->deleteTimer = 0;
    c->dataSize = size;
    MemCopy(c->description, description, 16);
    c->restriction = restriction;
    // Clears the bytes from size on, which the copy below does not reach.
    MemZero(c->data, sizeof(c->data));
    MemCopy(c->data, data, size);
    return 1;
}

uint32_t pOnAddress(const uint32_t* m, void*) {
    // id 4, territory 8, address 12, result 36
    ByteReader in = MsgPackedGetReader(m, kR8);
    const uint32_t id = in.U32(), territory = in.U32();
    const ExeAddr address = pReadAddress(in);
    const uint32_t result = in.U32();
    if (!in.Ok()) return pShort(8);
    // Looked up without a kind, since OnAddress is virtual and each request type decides what to
    // do with the address. That is why pWaiting does not serve here.
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 8 for request %u that does not wait for it", id);
        return 1;
    }
    if (address.family != 2) {
        LogPrintfA(kLogError, "GcAuth: server address of family %u refused", address.family);
        return 0;
    }
    // Before the finish, because finishing completes the request and the address has to be in it
    // by then.
    r->OnAddress(&address, territory);
    GcFinishRequest(id, result);
    return 1;
}

uint32_t pOnGameServer(const uint32_t* m, void*) {
    // id 4, w1 8, w2 12, address 16, last 40
    ByteReader in = MsgPackedGetReader(m, kR9);
    const uint32_t id = in.U32(), w1 = in.U32(), w2 = in.U32();
    const ExeAddr address = pReadAddress(in);
    const uint32_t last = in.U32();
    if (!in.Ok()) return pShort(9);
    GcRequest* r = pWaiting(id, GC_REQ_GAME_SERVER, 9);
    if (!r) return 1;
    if (address.family != 2) {
        LogPrintfA(kLogError, "GcAuth: game server address of family %u refused", address.family);
        return 0;
    }
    GcGameServerStore(r, w1, w2, &address, last);
    // This answer carries no result of its own, so its arrival counts as success.
    GcFinishRequest(r->id, 0);
    return 1;
}

// One message answers three kinds of request: a login takes the whole answer, an account creation
// the access and feature words, a play request just the game key. None of them is finished here;
// that is left to a later answer such as 3 or, for a login, 27.
uint32_t pOnLogin(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    // id 4, territory 8, word3 12, access 16, features 24, session 32, key 48,
    // region 64, count 68, pairs 72 (200), u8 272, counter 276
    ByteReader in = MsgPackedGetReader(m, kR17);
    GcLoginAnswer a{};
    const uint32_t id = in.U32();
    a.territory = in.U32();
    const uint32_t word3 = in.U32();
    a.type = word3;
    a.access = in.U64();
    a.features = in.U64();
    in.Bytes(a.sessionValue, 16);
    // Points into the message and is null when the message is too short, hence the test before the
    // copy.
    const uint8_t* key = in.Take(16);
    if (key) MemCopy(a.gameKey, key, 16);
    a.region = in.U32();
    const uint32_t bytes = in.U32();
    a.entitlementCount = pReadEntitlements(in, bytes, 200, a.entitlements);
    const uint32_t flag = in.U32();
    a.counter = in.U32();
    const bool ok = in.Ok();
    // No lookup for a short message: its id may not have been read at all.
    GcRequest* r = ok ? GcFindRequest(id) : nullptr;
    if (!ok) {
        // The session value and the game key are secrets, so each way out of this function wipes
        // the local copies.
        GcWipe(a.sessionValue, 16);
        GcWipe(a.gameKey, 16);
        return pShort(17);
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_LOGIN) {
        // The reader already stopped at GC_ENTITLEMENTS_MAX entries. A count above the reserved
        // 200 bytes still ends the connection, and it is tested here because a login is the one
        // kind that is handed the list.
        if (bytes > 200) {
            LogPrintfA(kLogError, "GcAuth: entitlement list of %u bytes refused", bytes);
            GcWipe(a.sessionValue, 16);
            GcWipe(a.gameKey, 16);
            return 0;
        }
        GcLoginStoreAnswer(r, &a, word3, flag);
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_CREATE_ACCOUNT) {
        GcCreateAccountRecord* rec = GcRecordOf<GcCreateAccountRecord>(r);
        rec->access = a.access;
        rec->features = a.features;
    } else if (r && r->state == GC_STATE_SENT && r->Kind() == GC_REQ_PLAY_CHARACTER) {
        // key still points into the message. It cannot be null here, since a short message has
        // left above.
        GcPlayStoreKey(r, key);
    } else {
        LogPrintfA(kLogError, "GcAuth: answer 17 for request %u that does not wait for it", id);
    }
    GcWipe(a.sessionValue, 16);
    GcWipe(a.gameKey, 16);
    // Answer 17 comes again for play requests, so the two bits limit messages 15 and 19 to one
    // each per connection.
    if (!(session->bits & GC_AUTH_SYSINFO_SENT)) {
        session->bits |= GC_AUTH_SYSINFO_SENT;
        uint8_t info[kOsSystemInfoSize];
        OsSystemInfoBuild(info);
        const uintptr_t w[] = {15, kOsSystemInfoSize, uintptr_t(info), uintptr_t(GcGetMachineId())};
        pSendOn(session, w, 4);
    }
    if (!(session->bits & GC_AUTH_OSVERSION_SENT)) {
        session->bits |= GC_AUTH_OSVERSION_SENT;
        // The password length is whatever GcSetPasswordLength last stored, or 0 if it was not
        // called.
        const uintptr_t w[] = {19, GcOsVersionWord(), pS().passwordLength};
        pSendOn(session, w, 3);
    }
    // Stays set until pEndSession or GcAuthClearLoggedIn takes it away.
    session->bits |= GC_AUTH_LOGGED_IN;
    return 1;
}

uint32_t pOnExtraValue(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR20);
    const uint32_t id = in.U32(), value = in.U32();
    if (!in.Ok()) return pShort(20);
    GcRequest* r = pWaiting(id, GC_REQ_LOGIN, 20);
    if (!r) return 1;
    // The value goes to three places: the request's record for the login event, the account, and
    // an event of its own that the user interface gets before the login is complete.
    GcLoginStoreExtraValue(r, value);
    GcAccountSetExtraValue(value);
    GcApiPost(GC_EVENT_EXTRA_VALUE, &value, 4);
    return 1;
}

uint32_t pOnPrefs(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR22);
    const uint32_t id = in.U32(), size = in.U32();
    const uint8_t* data = in.Take(GC_PREFS_MAX);
    if (!in.Ok()) return pShort(22);
    if (!pWaiting(id, GC_REQ_LOGIN, 22)) return 1;
    // The reserved block was taken whole above; size says how much of it counts and must not pass
    // the block's end.
    if (size > GC_PREFS_MAX) {
        LogPrintfA(kLogError, "GcAuth: preference copy of %u bytes refused", size);
        return 0;
    }
    GcAccountSetPrefsCopy(data, size);
    return 1;
}

// Collects the cached data file piece by piece. A piece with bytes is appended; a piece of size 0
// marks the end, and the whole is then checked and stored.
uint32_t pOnCacheChunk(const uint32_t* m, void* owner) {
    auto* session = static_cast<Session*>(owner);
    ByteReader in = MsgPackedGetReader(m, kR23);
    const uint32_t size = in.U32();
    const uint8_t* data = in.Take(4096);
    if (!in.Ok()) return pShort(23);
    // The limit is 8 + 32768 = 32776 bytes: after eight full pieces of 4096 a ninth may bring 8
    // more bytes, and 9 are refused. Testing the piece size first keeps the sum small, so it
    // cannot wrap.
    if (size > 4096 || session->cache.Count() + size > GC_CACHE_MAX_RECEIVED) {
        // No valid file is this large: stop a runaway answer here.
        LogPrintfA(kLogError, "GcAuth: cached data file above %u bytes refused",
                   GC_CACHE_MAX_RECEIVED);
        session->cache.Free();
        return 0;
    }
    if (size) {
        for (uint32_t i = 0; i < size; ++i) session->cache.Append(data[i]);
        return 1;
    }
    Array<uint8_t> plain;
    uint32_t crc = 0;
    if (GcAuthCacheCheck(session->cache.Data(), session->cache.Count(), &plain, &crc)) {
        // A valid file may have no bytes. It is then recorded as 0 and the local file deleted, so
        // that the next start reports the same as with no file.
        pS().cacheCrc = plain.Count() ? crc : 0;
        if (plain.Count())
            pWriteStream(kCacheFile, 0, plain.Data(), plain.Count());
        else
            pDeleteFile(kCacheFile);
    } else {
        LogPrintfA(kLogError, "GcAuth: cached data file dropped");
    }
    // Reached for a kept and a dropped file alike: the state and the event tell that the transfer
    // has ended, not that a file was stored.
    pS().cacheState = 0;
    // The next transfer on this connection starts from an empty buffer.
    session->cache.Free();
    const uint32_t zero = 0;
    GcApiPost(GC_EVENT_CACHE_DONE, &zero, 4);
    return 1;
}

uint32_t pOnPair(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR27);
    const uint32_t id = in.U32(), first = in.U32(), second = in.U32(), result = in.U32();
    if (!in.Ok()) return pShort(27);
    GcRequest* r = pWaiting(id, GC_REQ_LOGIN, 27);
    if (!r) return 1;
    GcLoginStorePair(r, first, second);
    // Ends the login with the server's result. What belongs to the login (answers 7, 17, 20, 22
    // and 34) has to come before this, as those handlers accept it just while the request waits.
    GcFinishRequest(r->id, result);
    return 1;
}

uint32_t pOnBytes(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR34);
    const uint32_t id = in.U32();
    const uint8_t* bytes = in.Take(12);
    if (!in.Ok()) return pShort(34);
    GcRequest* r = pWaiting(id, GC_REQ_LOGIN, 34);
    if (r) GcLoginStoreBytes(r, bytes);
    return 1;
}

// ---- Answers of the account, character and store requests ----------------------------------

uint32_t pOnNothing(const uint32_t*, void*) { return 1; }

uint32_t pOnText(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR4);
    const uint32_t id = in.U32();
    // The layer ends every string with a terminator inside its field.
    std::u16string text(2048, u'\0');
    pCopyText(text.data(), in, 2048);
    if (!in.Ok()) return pShort(4);
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 4 for request %u that does not wait for it", id);
        return 1;
    }
    // Each request type decides what the text means; the base class ignores it. The request goes
    // on waiting.
    r->OnText(text.c_str());
    return 1;
}

uint32_t pOnAddressStrings(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR5);
    const uint32_t id = in.U32();
    // Filled apart from the request, so that a short message leaves the request's record as it
    // was.
    GcAddressRecord rec{};
    pCopyText(rec.s1, in, 28);
    pCopyText(rec.s2, in, 28);
    pCopyText(rec.s3, in, 32);
    pCopyText(rec.s4, in, 32);
    pCopyText(rec.s5, in, 12);
    pCopyText(rec.s6, in, 28);
    pCopyText(rec.s7, in, 28);
    if (!in.Ok()) return pShort(5);
    GcRequest* r = pWaiting(id, GC_REQ_GET_ADDRESS, 5);
    if (!r) return 1;
    GcAddressRecord* out = GcRecordOf<GcAddressRecord>(r);
    // Copied string by string, not as a whole record: that would also overwrite the request's
    // result word with the 0 of rec.
    MemCopy(out->s1, rec.s1, sizeof(rec.s1));
    MemCopy(out->s2, rec.s2, sizeof(rec.s2));
    MemCopy(out->s3, rec.s3, sizeof(rec.s3));
    MemCopy(out->s4, rec.s4, sizeof(rec.s4));
    MemCopy(out->s5, rec.s5, sizeof(rec.s5));
    MemCopy(out->s6, rec.s6, sizeof(rec.s6));
    MemCopy(out->s7, rec.s7, sizeof(rec.s7));
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnFriendName(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR10);
    const uint32_t id = in.U32();
    GcFriendRecord rec{};
    rec.value = in.U32();
    pCopyName(rec.name, in, GC_CHAR_NAME_CHARS);
    if (!in.Ok()) return pShort(10);
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcAuth: answer 10 for request %u that does not wait for it", id);
        return 1;
    }
    // Posted at once from a fresh record with result 0 and an empty first name. The request is
    // neither changed nor finished, so its own completion still follows later.
    GcApiPost(GC_EVENT_FRIEND, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnNamePair(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR11);
    GcNamePairRecord rec{};
    rec.id = in.U32();
    pCopyName(rec.first, in, GC_CHAR_NAME_CHARS);
    pCopyName(rec.second, in, GC_CHAR_NAME_CHARS);
    if (!in.Ok()) return pShort(11);
    GcApiPost(GC_EVENT_NAME_PAIR, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnNamedText(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR12);
    struct {
        uint32_t id;
        char16_t name[GC_CHAR_NAME_CHARS];
        char16_t text[256];
    } rec{};
    rec.id = in.U32();
    pCopyName(rec.name, in, GC_CHAR_NAME_CHARS);
    pCopyText(rec.text, in, 256);
    if (!in.Ok()) return pShort(12);
    // The name keeps its full 40 bytes and the text is cut after its terminator: "Hi" gives 4 + 40
    // + 6 = 50 bytes, with the text at offset 44.
    const uint32_t size = 4 + sizeof(rec.name) + 2 * (StrLenW(rec.text) + 1);
    GcApiPost(GC_EVENT_NAMED_TEXT, &rec, size);
    return 1;
}

// Posts a text record; texts (when given) holds its two 256-character texts.
uint32_t pPostText(uint32_t id, uint32_t word, ByteReader* texts) {
    // On the heap, as its two texts make the record over 2 KB. It is freed below on success and
    // failure alike.
    GcTextRecord* rec = new GcTextRecord{};
    rec->id = id;
    rec->word = word;
    if (texts) {
        pCopyText(rec->first, *texts, 256);
        pCopyText(rec->second, *texts, 256);
    }
    // Without texts there is nothing that could be short, and the event goes out with both texts
    // empty.
    const bool ok = !texts || texts->Ok();
    if (ok) GcApiPost(GC_EVENT_GAME_TEXT, rec, sizeof(*rec));
    delete rec;
    return ok;
}

uint32_t pOnTexts(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR13);
    const uint32_t id = in.U32(), word = in.U32();
    if (!pPostText(id, word, &in)) return pShort(13);
    return 1;
}

uint32_t pOnPairs(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR14);
    const uint32_t id = in.U32(), value = in.U32();
    const uint32_t length = in.U32();  // at most 32: the layer checks
    ByteReader list = in.Sub(32);
    uint16_t pairs[8][2] = {};
    // All eight pairs are read because the field always has its full 32 bytes; the unused ones are
    // not copied.
    for (auto& pair : pairs) {
        pair[0] = list.U16();
        pair[1] = list.U16();
    }
    if (!in.Ok()) return pShort(14);
    GcRequest* r = pWaiting(id, GC_REQ_ACCOUNT_21, 14);
    if (!r) return 1;
    GcPairsRecord* rec = GcRecordOf<GcPairsRecord>(r);
    rec->value = value;
    // A pair is two u16, 4 bytes: a length of 12 gives 3 pairs. They are widened to u32 in the
    // record.
    rec->count = length / 4;
    for (uint32_t i = 0; i < rec->count && i < 8; ++i) {
        rec->pairs[i][0] = pairs[i][0];
        rec->pairs[i][1] = pairs[i][1];
    }
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnContact(const uint32_t* m, void*) {
    // Serves answers 16 and 18, which share one layout, so the code is read from the front of the
    // message to tell them apart.
    ByteReader head(m, 4);
    const uint32_t code = head.U32();
    ByteReader in = MsgPackedGetReader(m, kR16);
    GcContact c{};
    c.word = in.U32();
    const uint32_t time = in.U32();
    for (uint32_t& k : c.key) k = in.U32();
    pCopyName(c.name, in, GC_CHAR_NAME_CHARS);
    pCopyName(c.second, in, GC_CHAR_NAME_CHARS);
    pCopyText(c.text, in, 256);
    if (!in.Ok()) return pShort(code);
    c.time = OsTimePackedToFileTime(time);
    GcAccountAddContact(&c);
    // Both answers add the contact to the account; just answer 18 also announces its key.
    if (code == 18) GcApiPost(GC_EVENT_CONTACT_KEY, c.key, sizeof(c.key));
    return 1;
}

uint32_t pOnContactsDone(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR19);
    const uint32_t id = in.U32();
    if (!in.Ok()) return pShort(19);
    // A nonzero id is announced as a text event without texts. With id 0 the number of contacts is
    // posted, unless there are none.
    if (id) {
        pPostText(id, 0, nullptr);
    } else if (const uint32_t n = GcAccountContactCount()) {
        GcApiPost(GC_EVENT_CONTACT_COUNT, &n, sizeof(n));
    }
    return 1;
}

// Not tied to a request: the server can change the account's access at any time, and the new words
// and list are handed to the account together. The event carries no data, so listeners have to ask
// the account.
uint32_t pOnAccess(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR24);
    in.Skip(4);
    const uint64_t access = in.U64(), features = in.U64();
    const uint32_t bytes = in.U32();  // at most 200: the layer checks
    GcEntitlement e[GC_ENTITLEMENTS_MAX];
    const uint32_t n = pReadEntitlements(in, bytes, 200, e);
    if (!in.Ok()) return pShort(24);
    GcAccountSetAccess(access, features, e, n);
    GcApiPost(GC_EVENT_ACCESS_CHANGED, nullptr, 0);
    return 1;
}

uint32_t pOnDistricts(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR26);
    const uint32_t id = in.U32();
    const uint32_t n = in.U32();  // at most 11: the layer checks
    uint32_t entries[GC_DISTRICT_SLOTS][2] = {};
    for (auto& entry : entries) {
        entry[0] = in.U32();
        entry[1] = in.U32();
    }
    // n bounds the walk over entries below, so it must not pass the array's size.
    if (!in.Ok() || n > GC_DISTRICT_SLOTS) return pShort(26);
    GcRequest* r = pWaiting(id, GC_REQ_DISTRICT_COUNTS, 26);
    if (!r) return 1;
    GcDistrictRecord* rec = GcRecordOf<GcDistrictRecord>(r);
    // Entries are index and count, in any order. If an index comes twice the later count stands.
    // With the other slots at 0, the entries (2,5), (0,1), (2,7) give counts[0] = 1 and counts[2]
    // = 7.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = entries[i][0];
        if (index >= GC_DISTRICT_SLOTS) {
            LogPrintfA(kLogError, "GcAuth: district index %u refused", index);
            return 0;
        }
        rec->counts[index] = entries[i][1];
    }
    // Summed from the slots and not from the entries, so a repeated index is counted once: the
    // total in that example is 8, not 13.
    rec->total = 0;
    for (uint32_t c : rec->counts) rec->total += c;
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnStoreValue(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR28);
    const uint32_t id = in.U32(), value = in.U32();
    if (!in.Ok()) return pShort(28);
    GcRequest* r = GcFindRequest(id);
    // 0xFFFF stands in for the kind of a missing request and matches none of those below. Three
    // kinds take this answer, which pWaiting could not check.
    const uint32_t kind = r ? r->Kind() : 0xFFFF;
    if (!r || r->state != GC_STATE_SENT ||
        (kind != GC_REQ_STORE_31 && kind != GC_REQ_STORE_36 && kind != GC_REQ_STORE_PURCHASE)) {
        LogPrintfA(kLogError, "GcAuth: answer 28 for request %u that does not wait for it", id);
        return 1;
    }
    // The value and the purchase's first store word share the record's second word.
    GcRecordWords(r)[0] = value;
    return 1;
}

// Closes a catalogue whose entries came before it as answers 35. The entries were counted in the
// record as they arrived, so this adds the two closing words and finishes.
uint32_t pOnCatalogDone(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR29);
    const uint32_t id = in.U32(), first = in.U32(), second = in.U32();
    if (!in.Ok()) return pShort(29);
    GcRequest* r = pWaiting(id, GC_REQ_STORE_CATALOG, 29);
    if (!r) return 1;
    GcCatalogRecord* rec = GcRecordOf<GcCatalogRecord>(r);
    rec->second = second;
    rec->first = first;
    GcFinishRequest(r->id, 0);
    return 1;
}

uint32_t pOnCatalogEntry(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR35);
    const uint32_t id = in.U32(), word = in.U32();
    uint32_t blocks[3][4];
    for (auto& block : blocks)
        for (uint32_t& v : block) v = in.U32();
    char16_t text[16];
    pCopyText(text, in, 16);
    if (!in.Ok()) return pShort(35);
    GcRequest* r = pWaiting(id, GC_REQ_STORE_CATALOG, 35);
    if (!r) return 1;
    GcCatalogRecord* rec = GcRecordOf<GcCatalogRecord>(r);
    // An entry past the last slot ends the request with an error but keeps the connection. Entries
    // that still follow find no waiting request and are dropped by pWaiting.
    if (rec->count >= GC_CATALOG_MAX) {
        LogPrintfA(kLogError, "GcAuth: store catalogue above %u entries", GC_CATALOG_MAX);
        GcFinishRequest(r->id, GC_CATALOG_OVERFLOW);
        return 1;
    }
    const uint32_t i = rec->count++;
    rec->word[i] = word;
    // The record holds one array per word, not one block per entry: for the third entry (i = 2)
    // the second word of the first block goes to block1[1][2].
    for (uint32_t k = 0; k < 4; ++k) {
        rec->block1[k][i] = blocks[0][k];
        rec->block2[k][i] = blocks[1][k];
        rec->block3[k][i] = blocks[2][k];
    }
    MemCopy(rec->text[i], text, sizeof(text));
    return 1;
}

uint32_t pOnStoreWords(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR30);
    const uint32_t id = in.U32();
    const uint8_t* words = in.Take(32);
    if (!in.Ok()) return pShort(30);
    GcRequest* r = GcFindRequest(id);
    const uint32_t kind = r ? r->Kind() : 0xFFFF;
    if (!r || r->state != GC_STATE_SENT ||
        (kind != GC_REQ_STORE_PURCHASE && kind != GC_REQ_STORE_PHONE &&
         kind != GC_REQ_STORE_CHECKOUT)) {
        LogPrintfA(kLogError, "GcAuth: answer 30 for request %u that does not wait for it", id);
        return 1;
    }
    uint32_t w[8];
    GcStoreWordsFromAnswer(words, w);
    // Slot 2 holds the answer's second word after the reordering; a checkout gets 0 there instead.
    if (kind == GC_REQ_STORE_CHECKOUT) w[2] = 0;
    // Both records keep the words right after the result.
    MemCopy(GcRecordWords(r), w, sizeof(w));
    return 1;
}

uint32_t pOnCheckoutLists(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR31);
    const uint32_t id = in.U32();
    uint32_t counts[2], lists[2][16];
    // Each list is a count and then 16 reserved words, all read so that the second list starts at
    // the right place.
    for (uint32_t k = 0; k < 2; ++k) {
        counts[k] = in.U32();
        for (uint32_t& v : lists[k]) v = in.U32();
    }
    if (!in.Ok()) return pShort(31);
    GcRequest* r = pWaiting(id, GC_REQ_STORE_CHECKOUT, 31);
    if (!r) return 1;
    const uint32_t first = counts[0], second = counts[1];
    // The lists run in parallel and the record has one count for both, so differing lengths cannot
    // be stored. The upper limit is the size of the record's arrays.
    if (first != second || first > 16) {
        LogPrintfA(kLogError, "GcAuth: checkout lists of %u and %u entries refused", first, second);
        return 0;
    }
    GcCheckoutRecord* rec = GcRecordOf<GcCheckoutRecord>(r);
    rec->count = first;
    for (uint32_t i = 0; i < first; ++i) {
        // The message has the first list in front, while the record has it behind the second, so
        // the two are copied by name.
        rec->first[i] = lists[0][i];
        rec->second[i] = lists[1][i];
    }
    return 1;
}

uint32_t pOnNotice(const uint32_t* m, void*) {
    ByteReader head(m, 4);
    const uint32_t code = head.U32();
    ByteReader in = MsgPackedGetReader(m, kR32);
    GcNoticeRecord rec{};
    rec.id = in.U32();
    // The message order is id, value, the two small words, name; the record puts the name in
    // front. The narrow fields arrive as whole words.
    rec.value = in.U32();
    rec.first = in.U32();
    rec.second = in.U32();
    pCopyName(rec.name, in, GC_CHAR_NAME_CHARS);
    if (!in.Ok()) return pShort(code);
    GcApiPost(code == 32 ? GC_EVENT_NOTICE_32 : GC_EVENT_NOTICE_33, &rec, sizeof(rec));
    return 1;
}

uint32_t pOnPhoneConfirm(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR36);
    const uint32_t id = in.U32();
    GcPhoneConfirmRecord rec{};
    rec.a = in.U32();
    rec.b = in.U32();
    pCopyText(rec.s1, in, 4);
    pCopyText(rec.s2, in, 20);
    pCopyText(rec.s3, in, 16);
    if (!in.Ok()) return pShort(36);
    GcRequest* r = pWaiting(id, GC_REQ_STORE_PHONE_CONFIRM, 36);
    if (!r) return 1;
    GcPhoneConfirmRecord* out = GcRecordOf<GcPhoneConfirmRecord>(r);
    // Copied field by field to leave the request's result word alone. The request keeps waiting
    // for its result.
    out->a = rec.a;
    out->b = rec.b;
    MemCopy(out->s1, rec.s1, sizeof(rec.s1));
    MemCopy(out->s2, rec.s2, sizeof(rec.s2));
    MemCopy(out->s3, rec.s3, sizeof(rec.s3));
    return 1;
}

uint32_t pOnAccount53(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR38);
    const uint32_t id = in.U32(), value = in.U32();
    if (!in.Ok()) return pShort(38);
    GcRequest* r = pWaiting(id, GC_REQ_ACCOUNT_53, 38);
    if (r) GcRecordOf<GcStoreValueRecord>(r)->value = value;
    return 1;
}

#define GC_RECV(d, h) \
    { d, uint32_t(sizeof(d) / sizeof(d[0])), h }
// A handler returns 1 to go on and 0 to end the connection. It gets the message and, as its owner,
// the session that GcAuthProc gave to MsgConnReceive.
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

// Worked out once per State, also when that yields only zeros. The pointer stays good until
// GcAuthUnregister.
const uint8_t* GcGetMachineId() {
    State& s = pS();
    if (s.haveMachineId) return s.machineId;
    s.haveMachineId = 1;
    GcMachineIdCompute(s.machineId);
    return s.machineId;
}

// Sets the lowest bit, so the word is never 0: 1000 becomes 1001 and 1001 stays as it is.
uint32_t GcKeepAliveWord(uint32_t clock) { return clock | 1; }

// w must have 32 readable bytes. Words 2 and 3 of the answer change places: 10, 20, 30 come out as
// 10, 30, 20.
void GcStoreWordsFromAnswer(const uint8_t* w, uint32_t out[8]) {
    ByteReader r(w, 32);
    uint32_t v[8];
    for (uint32_t& word : v) word = r.U32();
    const uint32_t order[8] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (uint32_t i = 0; i < 8; ++i) out[i] = v[order[i]];
    // Flips the sign bit: 1.5 becomes -1.5. The reordering leaves this word in its place, so index
    // 5 is right on both sides.
    out[5] ^= 0x80000000u;  // the float negated
}

// Keeps one id per computer name, with a limit on changes. The first run stores a new id with
// count 1. A changed name gives a new id twice more, with counts 2 and 3; from then on the stored
// id stays whatever the name is.
void GcMachineIdCompute(uint8_t* id) {
    char16_t computer[32];
    OsGetComputerName(computer, 32);
    computer[31] = 0;
    const uint32_t hash = StrHashIW(computer);
    Array<uint8_t> old;
    pReadStream(kStoreFile, kMachineIdStream, &old);
    uint32_t uses = 0;
    // A missing or short record counts as a first run, with uses still 0.
    if (old.Count() >= kMachineIdRecord) {
        ByteReader r(old.Data(), old.Count());
        r.Bytes(id, 16);
        uses = r.U32();
        if (r.U32() == hash || uses >= 3) return;
    }
    // On failure the id is zeros and nothing is written, so an older record stays as it was.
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
    // Opened this early so that the file can be ready by the first greeting, where pReadCacheFile
    // takes its CRC without waiting.
    if (!s.cacheFile) s.cacheFile = FileOpenId(kCacheFile, FILE_FLAG_READ, nullptr);
    MsgChannelRegister(GC_AUTH_PROTOCOL, 0, kSend, uint32_t(std::size(kSend)), kRecv,
                       uint32_t(std::size(kRecv)));
}

void GcAuthUnregister() {
    // The channel goes first, so that its handlers are out of reach before the State they use is
    // deleted.
    MsgChannelUnregister(GC_AUTH_PROTOCOL, 0);
    State*& s = pSlot();
    if (s && s->cacheFile) HandleClose(s->cacheFile);
    delete s;
    s = nullptr;
}

// Handles the auth socket's events. userData carries the Session from one to the next. For
// GC_SRV_CONNECTED and GC_SRV_DATA, a is the size and b the pointer of the data. 0 reports a
// failure.
uint32_t GcAuthProc(uint32_t event, ExeSocket*, uintptr_t a, uintptr_t b, void** userData) {
    State& s = pS();
    auto* session = static_cast<Session*>(*userData);
    switch (event) {
        case GC_SRV_CONNECT_FAILED: {
            const ExeAddr zero{};
            // Overwrites the remembered address with zeros, so that the next load does not offer
            // it again.
            GcStoreCachedAuthAddress(&zero);
            return 1;
        }
        case GC_SRV_CONNECTED: {
            // The size has to match before b is read as a GcConnected.
            if (a != sizeof(GcConnected)) return 0;
            const auto* c = reinterpret_cast<const GcConnected*>(b);
            session = new Session;
            session->id = c->id;
            session->bits = GC_AUTH_CONNECTING;
            ++s.connecting;
            *userData = session;
            // The session is counted and in userData by now. If this gives null, the case returns
            // 0 and GC_SRV_DESTROY can still find the session, count it down and free it.
            session->conn = GcConnOpenMsg(&session->transport, c, GC_AUTH_PROTOCOL, pOnReady);
            // The first connection in this process always writes the address; later ones write it
            // just when it differs from the last one stored.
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
                // Before the delete, because the connection works through the transport that is a
                // member of the session.
                if (session->conn) MsgConnDestroy(session->conn, 0, 0);
                delete session;
                *userData = nullptr;
            }
            return 1;
        case GC_SRV_DATA:
            if (!session || !session->conn) return 0;
            // The session goes along as the owner that the handlers receive. After a failure it is
            // ended but not freed; that waits for GC_SRV_DESTROY.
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

// 0 with the id for a greeted session, -1 while one is connecting, otherwise the connection
// layer's own state. connectionId may be null and is written just with 0.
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

// The session itself stays up and, unlike in pEndSession, no event is posted.
void GcAuthClearLoggedIn() {
    if (pS().current) pS().current->bits &= ~GC_AUTH_LOGGED_IN;
}

uint32_t GcAuthServerValue() { return pS().current ? pS().current->serverValue : 0; }

uint32_t GcAuthLoginPath() { return pS().current ? pS().current->loginPath : 0; }

// 0 with the value of the last greeting while a session is current, else -1 with the status word.
// value may be null.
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

// Does not return null: a missing, short or outdated record gives an address of zeros. The next
// call overwrites what the pointer shows.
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
    // A stamp 43200 seconds old still passes and 43201 does not. A stamp later than now, as after
    // the clock was set back, is refused.
    if (r.Ok() && now >= time && now - time <= kAuthAddressMaxAge) s.loadedAddress = a;
    return &s.loadedAddress;
}

void GcStoreCachedAuthAddress(const ExeAddr* address) {
    State& s = pS();
    // Kept in memory before the write, so GcAuthProc can compare addresses even when there is no
    // local data store.
    s.storedAddress = *address;
    s.haveStoredAddress = 1;
    uint8_t record[kAuthAddressRecord];
    ByteWriter w(record, sizeof(record));
    // The order must match the reads in GcLoadCachedAuthAddress.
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
    // An unchanged language is not sent again. A new one is stored first and goes out at once if a
    // session is current; if not, pOnReady sends it on the next connection.
    if (s.language == language) return;
    s.language = language;
    const uintptr_t w[] = {22, language};
    pSendOn(s.current, w, 2);
}

void GcSetFriendStatus(uint32_t status) {
    const uintptr_t w[] = {14, status};
    // Through pSlot, so that a call before start-up or after shutdown makes no State. Unlike the
    // language, a status set without a session is not kept for later.
    if (State* s = pSlot()) pSendOn(s->current, w, 2);
}
