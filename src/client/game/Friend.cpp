/*
 * Keeps the friend table and the player's own status, and keeps lists 1 and 2 in step with the
 * auth server. Requests for those lists are only sent; the table follows when an answer or report
 * arrives through pOnPosted and FriendOnServerEvent. Lists 3 and 4 change in the table directly. A
 * name is looked up across all lists, so a move changes the type of the one record instead of
 * making a second. Record pointers point into a vector and may go stale when a new record makes it
 * grow.
 */
#include "client/game/Friend.h"

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "client/core/EvtApi.h"
#include "client/game/CharCli.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"

namespace {

constexpr uint32_t kStatusAway = 4;  // before login; counts as online when set

struct State {
    // Slots by friend id; a removed record leaves an empty slot (type 0) that
    // the next new record takes, so ids stay small and stable.
    std::vector<FriendRecord> table;
    uint32_t status = kStatusAway;
    // Gates auth answers and reports. It is set even when there is no event context, so those
    // calls can still be fed in directly.
    bool running = false;
    // True while pOnPosted is registered; keeps a second FriendStart from adding the handler
    // twice.
    bool listening = false;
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

// Sends an add or move to the auth server: the two-name form when the
// character name differs from the display name.
void pSendAdd(const char16_t* name, const char16_t* characterName, uint32_t type) {
    if (characterName && characterName[0] && StrCmpW(name, characterName) != 0)
        GcAddFriendPair(name, characterName, type);
    else
        GcAddFriend(name, type);
}

bool pIsLocal(uint32_t type) { return type == 3 || type == 4; }

FriendRecord* pRecord(uint32_t friendId) {
    State& s = pS();
    // An id may be past the end or name an emptied slot; both count as no record.
    if (friendId >= s.table.size() || s.table[friendId].type == 0) return nullptr;
    return &s.table[friendId];
}

FriendRecord* pFind(const char16_t* name) {
    if (!name || !name[0]) return nullptr;
    for (FriendRecord& r : pS().table)
        if (r.type != 0 && StrCmpIW(r.name, name, FRIEND_NAME_CHARS) == 0) return &r;
    return nullptr;
}

// 1 when the text ends within n characters (a server field may not).
bool pEnds(const char16_t* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (s[i] == 0) return true;
    return false;
}

// A name that fits its field; anything longer is refused rather than cut.
bool pFits(const char16_t* name) { return name && name[0] && StrLenW(name) < FRIEND_NAME_CHARS; }

// Takes the lowest empty slot: with types 1, 0, 3 the new id is 1, and with no gap it is the table
// size. Callers look the name up first, since nothing here checks for duplicates.
FriendRecord* pNewRecord(const char16_t* name, const char16_t* characterName, uint32_t type) {
    State& s = pS();
    uint32_t id = 0;
    while (id < s.table.size() && s.table[id].type != 0) ++id;
    if (id == s.table.size()) s.table.push_back({});
    FriendRecord& r = s.table[id];
    // Clears what a former record may have left, so status, flag and map start at 0.
    r = {};
    r.type = type;
    r.id = id;
    StrCopyW(r.name, name, FRIEND_NAME_CHARS);
    StrCopyW(r.characterName, characterName && characterName[0] ? characterName : name,
             FRIEND_NAME_CHARS);
    return &r;
}

void pBroadcastChanged(const FriendRecord* r) {
    // The change record lives on this stack frame, so receivers may use its address only during
    // the broadcast.
    const FriendChange change{r, 0, r->status};
    CharCliBroadcast(FRIEND_EVENT_CHANGED, reinterpret_cast<uintptr_t>(&change));
}

// A posted event of the auth client: {u32 code; u32; u32 size; size bytes}.
void pOnPosted(const EvtDispatchInfo* info, const void* data) {
    ByteReader r(data, info->size);
    const uint32_t code = r.U32();
    r.U32();
    const uint32_t size = r.U32();
    const uint8_t* payload = r.Take(size);
    // One check covers all the reads above: a block too short for its header or its stated size is
    // dropped before the payload is used.
    if (!r.Ok()) return;
    FriendOnServerEvent(code, payload, size);
}

}  // namespace

void FriendStart() {
    State& s = pS();
    s.running = true;
    if (s.listening || !EvtGetContextOrNull()) return;
    EvtAddHandler(EVT_POSTED, pOnPosted, 0);
    s.listening = true;
}

void FriendStop() {
    // Sends the offline status while the handler is still registered.
    FriendSetStatus(0);
    State& s = pS();
    s.running = false;
    if (s.listening && EvtGetContextOrNull()) EvtRemoveHandler(EVT_POSTED, pOnPosted);
    s.listening = false;
}

void FriendTableReset() {
    // Leaves running and listening alone and broadcasts nothing, so a view of the table has to be
    // refreshed by other means.
    State& s = pS();
    s.table.clear();
    s.status = kStatusAway;
}

void FriendShutdown() {
    // Reads the slot directly, so that shutting down an unused client does not create a state
    // first. The handler must go before the state is deleted: an event arriving later would make
    // pS build a new one.
    State*& s = pSlot();
    if (s && s->listening && EvtGetContextOrNull()) EvtRemoveHandler(EVT_POSTED, pOnPosted);
    delete s;
    s = nullptr;
}

void FriendAdd(const char16_t* name, const char16_t* characterName, uint32_t type) {
    ASSERTMSG(type != 0 && type < FRIEND_LIST_TYPES, "Friend: list type out of range");
    // At most 19 characters fit beside the terminator; a name of 20 is refused here, before
    // anything is sent or stored.
    if (!pFits(name) || (characterName && StrLenW(characterName) >= FRIEND_NAME_CHARS)) {
        LogPrintfA(kLogError, "Friend: name refused (empty or longer than %u characters)",
                   FRIEND_NAME_CHARS - 1);
        CharCliBroadcast(FRIEND_EVENT_REFUSED);
        return;
    }
    if (!pIsLocal(type)) {
        // No record is made yet. FriendOnAuthAnswer adds it once the server accepts, or broadcasts
        // the refusal.
        pSendAdd(name, characterName, type);
        return;
    }
    // The local lists collect names met in parties and trades: a name already
    // known, in any list, keeps its record.
    if (pFind(name)) return;
    const FriendRecord* r = pNewRecord(name, characterName, type);
    CharCliBroadcast(FRIEND_EVENT_ADDED, reinterpret_cast<uintptr_t>(r));
}

void FriendChangeType(uint32_t friendId, uint32_t type) {
    ASSERTMSG(type != 0 && type < FRIEND_LIST_TYPES, "Friend: list type out of range");
    FriendRecord* r = pRecord(friendId);
    if (!r) {
        LogPrintfA(kLogError, "Friend: no record %u to move", friendId);
        return;
    }
    if (r->type == type) return;
    if (pIsLocal(type) && pIsLocal(r->type)) {
        r->type = type;
        pBroadcastChanged(r);
        return;
    }
    if (pIsLocal(type)) {
        // A server record becomes a local one: it stays in the server's list
        // until the server drops it, but this table moves it at once.
        r->type = type;
        pBroadcastChanged(r);
        return;
    }
    // Reached only for a move into list 1 or 2. The record keeps its old type until the answer
    // arrives, so a refused move needs no undoing.
    pSendAdd(r->name, r->characterName, type);
}

void FriendRemove(uint32_t friendId) {
    FriendRecord* r = pRecord(friendId);
    if (!r) {
        LogPrintfA(kLogError, "Friend: no record %u to remove", friendId);
        return;
    }
    // Nothing is sent for a record of list 1 or 2, so a later server report of that name adds it
    // again.
    if (!pIsLocal(r->type))
        LogPrintfA(kLogDebug, "Friend: record %u removed from the table only", friendId);
    *r = {};
    // The record is already cleared, so the event carries the id instead of an address. The slot
    // may be reused by the next new record.
    CharCliBroadcast(FRIEND_EVENT_REMOVED, friendId);
}

const FriendRecord* FriendEnum(uint32_t* cursor) {
    ASSERT(cursor);
    State& s = pS();
    while (*cursor < s.table.size()) {
        // The cursor is a slot index, not a count of records. Since removal only empties a slot,
        // removing the returned record during a walk does not make it skip others.
        const FriendRecord& r = s.table[(*cursor)++];
        if (r.type != 0) return &r;
    }
    return nullptr;
}

const FriendRecord* FriendGet(uint32_t friendId) { return pRecord(friendId); }

const FriendRecord* FriendFindByName(const char16_t* name) { return pFind(name); }

uint32_t FriendGetCount(uint32_t type) {
    ASSERTMSG(type < FRIEND_LIST_TYPES, "Friend: list type out of range");
    uint32_t n = 0;
    for (const FriendRecord& r : pS().table)
        if (r.type != 0 && r.type == type) ++n;
    return n;
}

void FriendSetStatus(uint32_t status) {
    ASSERTMSG(status <= kStatusAway, "Friend: status out of range");
    // 4 stands only for the state before login, so a caller handing back the value from
    // FriendGetStatus goes online as 1.
    if (status == kStatusAway) status = 1;
    pS().status = status;
    GcSetFriendStatus(status);
}

uint32_t FriendGetStatus() { return pS().status; }

void FriendOnAuthAnswer(const GcFriendRecord* answer) {
    if (!answer) return;
    if (!pS().running) {
        LogPrintfA(kLogDebug, "Friend: answer while stopped ignored");
        return;
    }
    if (answer->result != 0) {
        CharCliBroadcast(FRIEND_EVENT_REFUSED);
        return;
    }
    // The fields come from the server: both must end within their 20 characters.
    const char16_t* first = answer->first;
    const char16_t* name = answer->name;
    // Must come before the names are searched or copied, since those steps read up to a
    // terminator.
    if (!pEnds(first, GC_CHAR_NAME_CHARS) || !pEnds(name, GC_CHAR_NAME_CHARS)) {
        LogPrintfA(kLogError, "Friend: answer with an unterminated name ignored");
        CharCliBroadcast(FRIEND_EVENT_REFUSED);
        return;
    }
    // The one-name form leaves the first name empty.
    const char16_t* display = first[0] ? first : name;
    // Only lists 1 and 2 pass: 0 marks an empty slot, and the server does not decide lists 3 and
    // 4.
    if (!display[0] || answer->value == 0 || answer->value >= FRIEND_LIST_TYPES ||
        pIsLocal(answer->value)) {
        LogPrintfA(kLogError, "Friend: answer with list %u or no name ignored", answer->value);
        CharCliBroadcast(FRIEND_EVENT_REFUSED);
        return;
    }
    // A known name means a move, or an add of someone already in a local list. With first "Ann"
    // and name "Ann Lee" the record is found as "Ann" and takes "Ann Lee" as its character name;
    // an empty name keeps the old one.
    if (FriendRecord* r = pFind(display)) {
        r->type = answer->value;
        if (name[0]) StrCopyW(r->characterName, name, FRIEND_NAME_CHARS);
        pBroadcastChanged(r);
        return;
    }
    const FriendRecord* r = pNewRecord(display, name, answer->value);
    CharCliBroadcast(FRIEND_EVENT_ADDED, reinterpret_cast<uintptr_t>(r));
}

void FriendOnStatus(const char16_t* name, uint32_t status, uint32_t mapId) {
    FriendRecord* r = pFind(name);
    if (!r || status > kStatusAway) {
        LogPrintfA(kLogError, "Friend: status %u for an unknown name ignored", status);
        return;
    }
    r->status = status;
    // Neither offline state has a map, so a map id sent along with 0 or 4 is dropped.
    r->mapId = (status == 0 || status == kStatusAway) ? 0 : mapId;
    pBroadcastChanged(r);
}

void FriendOnReport(uint32_t type, const GcNoticeRecord* report) {
    if (!report) return;
    if (!pS().running) {
        LogPrintfA(kLogDebug, "Friend: report while stopped ignored");
        return;
    }
    // Bad reports are only logged. They answer no request of the player, so no refused event goes
    // out.
    if (type != 1 && type != 2) {
        LogPrintfA(kLogError, "Friend: report of list %u ignored", type);
        return;
    }
    // Every field comes from the server: a name that ends within its field
    // and fits a record, a known status and a flag bit.
    const char16_t* name = report->name;
    if (!pEnds(name, GC_CHAR_NAME_CHARS) || !pFits(name)) {
        LogPrintfA(kLogError, "Friend: report without a name that fits ignored");
        return;
    }
    if (report->first > kStatusAway || report->second > 1) {
        LogPrintfA(kLogError, "Friend: report with status %u and flag %u ignored", report->first,
                   report->second);
        return;
    }
    const uint32_t status = report->first;
    const uint32_t mapId = (status == 0 || status == kStatusAway) ? 0 : report->value;
    if (FriendRecord* r = pFind(name)) {
        // A repeated report that changes nothing stays silent. The comparison uses the adjusted
        // map id, so an offline record reported with a stray map still counts as unchanged.
        if (r->type == type && r->status == status && r->flag == report->second &&
            r->mapId == mapId)
            return;
        r->type = type;
        r->status = status;
        r->flag = report->second;
        r->mapId = mapId;
        pBroadcastChanged(r);
        return;
    }
    FriendRecord* r = pNewRecord(name, name, type);
    r->status = status;
    r->flag = report->second;
    r->mapId = mapId;
    // Broadcast only after status, flag and map are filled in, so receivers see the complete
    // record.
    CharCliBroadcast(FRIEND_EVENT_ADDED, reinterpret_cast<uintptr_t>(r));
}

void FriendOnServerEvent(uint32_t code, const void* data, uint32_t size) {
    switch (code) {
        case GC_EVENT_FRIEND: {
            GcFriendRecord r;
            // The size must match exactly before the copy. Copying into a local record also means
            // the payload needs no particular alignment.
            if (size != sizeof(r)) return;
            MemCopy(&r, data, sizeof(r));
            FriendOnAuthAnswer(&r);
            return;
        }
        case GC_EVENT_NOTICE_32:
        case GC_EVENT_NOTICE_33: {
            GcNoticeRecord r;
            if (size != sizeof(r)) return;
            MemCopy(&r, data, sizeof(r));
            FriendOnReport(code == GC_EVENT_NOTICE_32 ? 1 : 2, &r);
            return;
        }
        default:
            return;
    }
}
