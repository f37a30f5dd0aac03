/*
 * Mirrors the server's view of parties, invitations, battle records and the party search, and
 * sends the player's requests about them. PyCliRegister ties message numbers to the PyCliOn
 * handlers; these read the fields, drop bad messages with a log line, and pass good ones to the
 * setters, which change the shared State and broadcast an event. Queries read that same State.
 * Requests check its flag word first, then send, and some mark themselves there as pending. Most
 * events about a party name the own one as 0, as the queries do.
 */
#include "client/game/PyCli.h"

#include <initializer_list>
#include <iterator>
#include <map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"

using PartyClient::Party;

namespace {

// Refusal texts of the requests.
constexpr uint32_t kTextPending = 2;
// Serves several refusals: a state that does not fit the request, an entry already under way, and
// an unknown battle record.
constexpr uint32_t kTextBusy = 42;
constexpr uint32_t kTextNotAllowed = 55;

// An invitation is known by the id of the party it names (the inviting party
// in the received list, the invited one in the sent list).
struct Invite {
    uint32_t id;
};

// The maps keep their nodes in place, so a Party or search entry address holds until that entry is
// erased. Entries of the vectors move whenever their list grows or loses an element.
struct State {
    // 0 means no party.
    uint32_t ownParty = 0;
    uint32_t flags = 0;
    // A state of its own beside the PY_FLAG_ENTER_PENDING bit: PyCliSetEnterPending sets it and a
    // new own party clears it.
    uint32_t enterPending = 0;
    uint32_t session = 0;  // raised by 0x1bb, lowered by 0x1bc
    std::map<uint32_t, Party> parties;
    std::map<uint32_t, uint32_t> latestCaller;  // party -> player id
    std::vector<Invite> invites[2];             // received, sent
    std::map<uint32_t, PyCliBattleRecord> records;
    // Tells an option list that arrived empty from one that has not arrived yet.
    uint32_t hasOptions = 0;
    std::vector<uint32_t> options;
    std::map<uint32_t, PyCliSearchEntry> search;
    // An entry without a relation has no element here, and a key is always also a key of search;
    // the search functions keep the two in step.
    std::map<uint32_t, uint32_t> relations;  // entry id -> 1 asked us, 2 we asked
    uint32_t ownEntry = 0;
    uint32_t word22 = 0;
};

State& pS() { return PropSlotValue<State, PROP_SLOT_PARTY>(); }

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }
uintptr_t pAddr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The first word is the message number, the others its fields in the order of the matching
// definition below. Strings and blocks travel as addresses, often of a caller's local buffer, so
// they hold for the length of this call.
void pSend(std::initializer_list<uintptr_t> words) {
    CharMsgSend(std::data(words), uint32_t(words.size()));
}

// Party 0 names the own party.
Party* pParty(uint32_t partyId) {
    State& s = pS();
    if (partyId == 0) partyId = s.ownParty;
    // Reached when there is no own party. 0 is never a key of the map either, because
    // pPartyForChange refuses it.
    if (partyId == 0) return nullptr;
    auto it = s.parties.find(partyId);
    return it == s.parties.end() ? nullptr : &it->second;
}

// The party a server list change names, made when new.
Party* pPartyForChange(uint32_t partyId) {
    // Unlike pParty, 0 is not taken for the own party here: the entry would be stored under key 0,
    // where no lookup finds it.
    if (partyId == 0) {
        LogPrintfA(kLogError, "PyCli: change of party 0 ignored");
        return nullptr;
    }
    // operator[] makes the missing party, so a member may arrive before anything else has named
    // its party.
    Party& p = pS().parties[partyId];
    p.id = partyId;
    return &p;
}

// The party id as events carry it: 0 for the own party.
uint32_t pEventId(uint32_t partyId) { return partyId == pS().ownParty ? 0u : partyId; }

// Guards each growing member list and the invitation lists as well, which pass the invitation id
// for the log line. A list already holding PY_MEMBERS_MAX entries takes no more.
template <typename T>
bool pRoom(const std::vector<T>& list, uint32_t partyId) {
    if (list.size() < PY_MEMBERS_MAX) return true;
    LogPrintfA(kLogError, "PyCli: list of party %u full, entry ignored", partyId);
    return false;
}

// Takes a null party and answers null, so callers can pass on the result of pParty unchecked. The
// result points into the vector and goes stale when players join or leave.
PartyClient::Player* pPlayer(Party* p, uint32_t playerId) {
    if (p)
        for (auto& e : p->players)
            if (e.playerId == playerId) return &e;
    return nullptr;
}

// Gives the masked bits as they stand, not 0 or 1; test it for non-zero.
uint32_t pPending() { return pS().flags & PY_FLAG_PENDING; }

// Entry requests answer with this event instead of PY_EVENT_REFUSED. The record lives on the
// stack, so a listener must take what it needs before it returns.
void pRefuseEnter(uint32_t code) {
    const uintptr_t rec[] = {code, 8, 0};
    pBroadcast(PY_EVENT_START_ANSWER, pAddr(rec));
}

bool pInList(uint32_t list, uint32_t id) {
    for (const Invite& i : pS().invites[list])
        if (i.id == id) return true;
    return false;
}

// ---- Message definitions ----------------------------------------------------------------

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

// In these tables the first element is the message number and the rest describe its fields in wire
// order. A change here needs the same change in the pSend call, or in the reads of the handler,
// that uses the number.
constexpr MsgDef k159[] = {159};
constexpr MsgDef k160[] = {160};
constexpr MsgDef k161[] = {161};
constexpr MsgDef k162[] = {162, U32};
constexpr MsgDef k163[] = {163, U32};
constexpr MsgDef k164[] = {164, U32};
constexpr MsgDef k165[] = {165, U32};
constexpr MsgDef k166[] = {166, U32};
constexpr MsgDef k167[] = {167, U32};
constexpr MsgDef k168[] = {168, MsgField(MSG_FIELD_STRING, PY_NAME_CHARS, 1)};
constexpr MsgDef k169[] = {169};
constexpr MsgDef k170[] = {170};
// Room for 64 characters and the terminator (string maxima are even).
constexpr MsgDef k171[] = {171, U32, MsgField(MSG_FIELD_STRING, PY_ENTRY_TEXT_CHARS + 1, 1)};
constexpr MsgDef k172[] = {172, U32};
constexpr MsgDef k173[] = {173, U32, U32, U32};
constexpr MsgDef k174[] = {174};
constexpr MsgDef k175[] = {175, U32};
constexpr MsgDef k176[] = {176, U32};
constexpr MsgDef k177[] = {177, U32, MsgField(MSG_FIELD_STRING, PY_SEARCH_TEXT_CHARS, 1), U32};
constexpr MsgDef k178[] = {178};
constexpr MsgDef k179[] = {179, U32};
constexpr MsgDef k180[] = {180, U32};
constexpr MsgDef k181[] = {181, U32};
constexpr MsgDef k182[] = {182, U32};
constexpr MsgDef k183[] = {183, MsgField(MSG_FIELD_BLOCK, 16), U32};
// The language travels as its low byte.
constexpr MsgDef k184[] = {184, U32, U32, U32, MsgField(MSG_FIELD_INT, 1), U32};
constexpr MsgDef k185[] = {185, U32};
// No fields follow the number, which is why the two session handlers ignore their message
// argument.
constexpr MsgDef kR1bb[] = {0x1bb};
constexpr MsgDef kR1bc[] = {0x1bc};
constexpr MsgDef kR2b8[] = {GAME_MSG_PARTY_FLAGS, U32};
constexpr MsgDef kR2b9[] = {GAME_MSG_PARTY_OWN, U32};
constexpr MsgDef kR2ba[] = {GAME_MSG_PARTY_PLAYER, U32, U32, U32};
constexpr MsgDef kR2bb[] = {GAME_MSG_PARTY_PLAYER_LEAVES, U32, U32};
constexpr MsgDef kR2bc[] = {GAME_MSG_PARTY_INVITE, U32, U32};
constexpr MsgDef kR2bd[] = {GAME_MSG_PARTY_INVITE_REMOVED, U32, U32};
// 0x2d5: id, category, flags, district number, district region, party size,
// second count, description, leader, primary, secondary, level, sort key.
constexpr MsgDef kR2d5[] = {GAME_MSG_PARTY_SEARCH_ENTRY,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            MsgField(MSG_FIELD_STRING, PY_SEARCH_TEXT_CHARS, 1),
                            MsgField(MSG_FIELD_STRING, PY_NAME_CHARS, 1),
                            U32,
                            U32,
                            U32,
                            U32};
constexpr MsgDef kR2d6[] = {GAME_MSG_PARTY_SEARCH_REMOVED, U32};
constexpr MsgDef kR2dd[] = {GAME_MSG_PARTY_HERO, U32, U32, U32, U32};
constexpr MsgDef kR2de[] = {GAME_MSG_PARTY_HENCHMAN, U32, U32,
                            MsgField(MSG_FIELD_STRING, PY_NAME_CHARS, 1)};
constexpr MsgDef kR2df[] = {GAME_MSG_PARTY_AGENT_LEAVES, U32, U32};

// Expands to an array and its element count, the first two members of a table entry, so the count
// follows the definition by itself.
#define PY_DEF(d) d, uint32_t(std::size(d))
const MsgSendEntry kSend[] = {
    {PY_DEF(k159)}, {PY_DEF(k160)}, {PY_DEF(k161)}, {PY_DEF(k162)}, {PY_DEF(k163)}, {PY_DEF(k164)},
    {PY_DEF(k165)}, {PY_DEF(k166)}, {PY_DEF(k167)}, {PY_DEF(k168)}, {PY_DEF(k169)}, {PY_DEF(k170)},
    {PY_DEF(k171)}, {PY_DEF(k172)}, {PY_DEF(k173)}, {PY_DEF(k174)}, {PY_DEF(k175)}, {PY_DEF(k176)},
    {PY_DEF(k177)}, {PY_DEF(k178)}, {PY_DEF(k179)}, {PY_DEF(k180)}, {PY_DEF(k181)}, {PY_DEF(k182)},
    {PY_DEF(k183)}, {PY_DEF(k184)}, {PY_DEF(k185)}};
// Joins each incoming definition with its handler. A new message needs both a definition above and
// a line here before its handler is called.
const MsgRecvEntry kRecv[] = {
    {PY_DEF(kR1bb), PyCliOnSessionBegin}, {PY_DEF(kR1bc), PyCliOnSessionEnd},
    {PY_DEF(kR2b8), PyCliOnFlags},        {PY_DEF(kR2b9), PyCliOnOwnParty},
    {PY_DEF(kR2ba), PyCliOnPlayer},       {PY_DEF(kR2bb), PyCliOnPlayerLeaves},
    {PY_DEF(kR2bc), PyCliOnInvite},       {PY_DEF(kR2bd), PyCliOnInviteRemoved},
    {PY_DEF(kR2d5), PyCliOnSearchEntry},  {PY_DEF(kR2d6), PyCliOnSearchRemoved},
    {PY_DEF(kR2dd), PyCliOnHero},         {PY_DEF(kR2de), PyCliOnHenchman},
    {PY_DEF(kR2df), PyCliOnAgentLeaves}};
#undef PY_DEF

}  // namespace

void PyCliRegister() {
    // Both tables have static storage, so their addresses remain valid after this call.
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kRecv, uint32_t(std::size(kRecv)));
}

void PyCliShutdown() { PropSlotDelete<State, PROP_SLOT_PARTY>(); }

// ---- State from the server ----------------------------------------------------------------

void PyCliSetOwnParty(uint32_t partyId) {
    State& s = pS();
    s.ownParty = partyId;
    // Makes the record at once, so that pParty(0) finds the own party before its first member
    // arrives. Id 0, which means no party now, is left out because it would be logged as an error.
    if (partyId) pPartyForChange(partyId);
    // Joining or losing a party settles whatever request was waiting, so later requests are not
    // refused as pending.
    s.flags &= ~PY_FLAG_PENDING;
    s.enterPending = 0;
    // The event carries 0, the short name of the own party; a listener that needs the real id asks
    // PyCliGetOwnPartyId.
    pBroadcast(PY_EVENT_OWN_PARTY, 0);
}

// Replaces the whole word, pending marks included, unless the caller hands them back in as
// PyCliSetMode does.
void PyCliSetFlags(uint32_t flags) {
    State& s = pS();
    // Only differing bits can raise events: going from 0x10 to 0x50 leaves 0x40, so the bit set in
    // both words stays silent.
    const uint32_t changed = s.flags ^ flags;
    // Stored before the first event, so a listener that calls PyCliGetFlags sees the new word.
    s.flags = flags;
    if (changed & PY_FLAG_MODE) pBroadcast(PY_EVENT_MODE, (flags >> 4) & 1);
    // Announced when the bit rises and not when it falls; the same holds for PY_FLAG_8 below.
    if ((changed & PY_FLAG_REDIRECT) && (flags & PY_FLAG_REDIRECT)) pBroadcast(PY_EVENT_REDIRECT);
    if (changed & PY_FLAG_6) pBroadcast(PY_EVENT_FLAG6, (flags >> 6) & 1);
    if (changed & PY_FLAG_MAY_REQUEST) pBroadcast(PY_EVENT_FLAG7);
    if ((changed & PY_FLAG_8) && (flags & PY_FLAG_8)) pBroadcast(PY_EVENT_FLAG8);
}

uint32_t PyCliGetFlags() { return pS().flags; }

void PyCliOnRequestDone(uint32_t textId) {
    // Cleared before the event, so a listener may start a new request at once without meeting the
    // pending check.
    pS().flags &= ~PY_FLAG_PENDING;
    pBroadcast(PY_EVENT_REFUSED, textId);
}

void PyCliSetEnterPending(uint32_t pending) { pS().enterPending = pending ? 1u : 0u; }

void PyCliPartyAddPlayer(uint32_t partyId, uint32_t playerId, uint32_t flags) {
    Party* p = pPartyForChange(partyId);
    // A player already listed is passed over without an event or a log line; flag changes go
    // through PyCliPartySetPlayerFlags.
    if (!p || playerId == 0 || pPlayer(p, playerId) || !pRoom(p->players, partyId)) return;
    p->players.push_back({playerId, 0, flags & 3});
    // Carries the address of the stored entry, which is good until the player list next changes.
    pBroadcast(PY_EVENT_PLAYER_ADDED, pEventId(partyId), pAddr(&p->players.back()));
}

void PyCliPartySetPlayerFlags(uint32_t partyId, uint32_t playerId, uint32_t flags) {
    Party* p = pParty(partyId);
    PartyClient::Player* e = pPlayer(p, playerId);
    if (!e) {
        LogPrintfA(kLogError, "PyCli: flags of unlisted player %u ignored", playerId);
        return;
    }
    // Two bits are kept. From 1 to 2 both differ: in the own party that gives the absent event and
    // then the choice event, in another party the choice event alone.
    const uint32_t changed = (e->flags ^ flags) & 3;
    e->flags = flags & 3;
    if ((changed & 1) && p->id == pS().ownParty)
        pBroadcast(flags & 1 ? PY_EVENT_PLAYER_PRESENT : PY_EVENT_PLAYER_ABSENT, 0, pAddr(e));
    if (changed & 2) pBroadcast(PY_EVENT_PLAYER_CHOICE, pEventId(p->id), pAddr(e));
}

void PyCliPartySetPlayerTarget(uint32_t partyId, uint32_t playerId, uint32_t target) {
    Party* p = pParty(partyId);
    PartyClient::Player* e = pPlayer(p, playerId);
    if (!e) {
        LogPrintfA(kLogError, "PyCli: target of unlisted player %u ignored", playerId);
        return;
    }
    const uint32_t had = e->target;
    e->target = target;
    // Makes an entry of 0 on first use; PyCliGetLatestCaller treats 0 like a missing entry.
    uint32_t& latest = pS().latestCaller[p->id];
    // A new call ends no other player's call: it only becomes the latest.
    uint32_t ended = 0;
    if (target) {
        latest = playerId;
    } else {
        // Ending the latest call does not bring back an earlier one. If 5 calls, then 7 calls,
        // then 7 stops, latest is 0 although 5 still has a target.
        if (latest == playerId) latest = 0;
        if (had) ended = playerId;
    }
    // Caller, target, ended caller. Player 5 calling agent 90 gives {5, 90, 0}; 5 stopping gives
    // {0, 0, 5}; stopping without a call gives {0, 0, 0}.
    const uint32_t rec[] = {target ? playerId : 0u, target, ended};
    pBroadcast(PY_EVENT_CALLED_TARGET, pAddr(rec));
}

void PyCliPartyRemovePlayer(uint32_t partyId, uint32_t playerId) {
    Party* p = pParty(partyId);
    if (!p) return;
    for (size_t i = 0; i < p->players.size(); ++i) {
        if (p->players[i].playerId != playerId) continue;
        p->players.erase(p->players.begin() + i);
        uint32_t& latest = pS().latestCaller[p->id];
        // A caller who left must not remain the latest one, or the id would name a player no
        // longer listed.
        if (latest == playerId) latest = 0;
        // The entry is gone by now, so the event carries the player id instead of an address.
        pBroadcast(PY_EVENT_PLAYER_REMOVED, pEventId(p->id), playerId);
        return;
    }
}

void PyCliPartyAddHenchman(uint32_t partyId, const PartyClient::Henchman* entry) {
    Party* p = pPartyForChange(partyId);
    // Does not look for a duplicate agent; PyCliOnHenchman does that before it calls.
    if (!p || !entry || entry->agentId == 0 || !pRoom(p->henchmen, partyId)) return;
    p->henchmen.push_back(*entry);
    // Ends the stored copy even if the given name fills the whole array.
    p->henchmen.back().name[PY_NAME_CHARS - 1] = 0;
    pBroadcast(PY_EVENT_HENCHMAN_ADDED, pEventId(partyId), pAddr(&p->henchmen.back()));
}

void PyCliPartyRemoveHenchman(uint32_t partyId, uint32_t agentId) {
    Party* p = pParty(partyId);
    if (!p) return;
    for (size_t i = 0; i < p->henchmen.size(); ++i) {
        if (p->henchmen[i].agentId != agentId) continue;
        p->henchmen.erase(p->henchmen.begin() + i);
        pBroadcast(PY_EVENT_HENCHMAN_REMOVED, pEventId(p->id), agentId);
        return;
    }
}

void PyCliPartyAddHero(uint32_t partyId, const PartyClient::Hero* entry) {
    Party* p = pPartyForChange(partyId);
    // The owner's membership, repeated agents and the limit per owner are checked in PyCliOnHero,
    // not here, so any other caller has to see to them.
    if (!p || !entry || entry->agentId == 0 || !pRoom(p->heroes, partyId)) return;
    p->heroes.push_back(*entry);
    pBroadcast(PY_EVENT_HERO_ADDED, pEventId(partyId), pAddr(&p->heroes.back()));
}

void PyCliPartyRemoveHero(uint32_t partyId, uint32_t agentId) {
    Party* p = pParty(partyId);
    if (!p) return;
    for (size_t i = 0; i < p->heroes.size(); ++i) {
        if (p->heroes[i].agentId != agentId) continue;
        // Filled before the erase, because ownerId is read from the entry about to go.
        const uint32_t rec[] = {pEventId(p->id), agentId, p->heroes[i].ownerId};
        p->heroes.erase(p->heroes.begin() + i);
        pBroadcast(PY_EVENT_HERO_REMOVED, pAddr(rec));
        return;
    }
}

void PyCliPartyAddMinion(uint32_t partyId, uint32_t agentId) {
    Party* p = pPartyForChange(partyId);
    if (!p || agentId == 0 || !pRoom(p->minions, partyId)) return;
    p->minions.push_back(agentId);
    // A minion is a bare agent id, so the address in the event is that of the number inside the
    // vector.
    pBroadcast(PY_EVENT_MINION_ADDED, pEventId(partyId), pAddr(&p->minions.back()));
}

void PyCliPartyRemoveMinion(uint32_t partyId, uint32_t agentId) {
    Party* p = pParty(partyId);
    if (!p) return;
    for (size_t i = 0; i < p->minions.size(); ++i) {
        if (p->minions[i] != agentId) continue;
        p->minions.erase(p->minions.begin() + i);
        pBroadcast(PY_EVENT_MINION_REMOVED, pEventId(p->id), agentId);
        return;
    }
}

void PyCliPartySetExtraCount(uint32_t partyId, uint32_t count) {
    Party* p = pPartyForChange(partyId);
    // An unchanged count raises no event, though the party has been made by then if it was new.
    if (!p || p->extraCount == count) return;
    p->extraCount = count;
    pBroadcast(PY_EVENT_EXTRA_COUNT, pEventId(partyId), count);
}

// Raises no event. Invitations that name the party stay listed, and PyCliIsInvitedPlayer skips
// them once the record is gone.
void PyCliPartyRemove(uint32_t partyId) {
    State& s = pS();
    s.parties.erase(partyId);
    s.latestCaller.erase(partyId);
    if (s.ownParty == partyId) s.ownParty = 0;
}

void PyCliInviteAdd(uint32_t list, uint32_t invitationId) {
    // The range test has to come first: pInList uses list as an index into an array of two.
    if (list > 1 || invitationId == 0 || pInList(list, invitationId)) {
        LogPrintfA(kLogError, "PyCli: invitation %u (list %u) ignored", invitationId, list);
        return;
    }
    auto& invites = pS().invites[list];
    if (!pRoom(invites, invitationId)) return;
    invites.push_back({invitationId});
    pBroadcast(list == 0 ? PY_EVENT_INVITE_RECEIVED : PY_EVENT_INVITE_SENT, invitationId);
}

void PyCliInviteRemove(uint32_t list, uint32_t invitationId) {
    if (list > 1) return;
    auto& invites = pS().invites[list];
    for (size_t i = 0; i < invites.size(); ++i) {
        if (invites[i].id != invitationId) continue;
        invites.erase(invites.begin() + i);
        pBroadcast(PY_EVENT_INVITE_REMOVED, invitationId, list);
        return;
    }
}

void PyCliRecordSet(const PyCliBattleRecord* record) {
    if (!record || record->id == 0 || record->type > 10) {
        LogPrintfA(kLogError, "PyCli: battle record ignored");
        return;
    }
    auto& records = pS().records;
    // A full table still takes new data for an id it already holds; a new id is what it turns
    // away.
    if (records.size() >= PY_RECORDS_MAX && records.find(record->id) == records.end()) {
        LogPrintfA(kLogError, "PyCli: battle record %u past %u held ignored", record->id,
                   PY_RECORDS_MAX);
        return;
    }
    PyCliBattleRecord& r = records[record->id];
    r = *record;
    r.name[31] = 0;
    pBroadcast(PY_EVENT_BATTLE_RECORDS);
}

void PyCliRecordsClear() {
    pS().records.clear();
    pBroadcast(PY_EVENT_BATTLE_RECORDS);
}

void PyCliSetOptions(const uint32_t* options, uint32_t count) {
    // Copies the values, and the event passes the address of the stored vector itself, which the
    // next call overwrites.
    pS().options.assign(options, options + count);
    pS().hasOptions = 1;
    pBroadcast(PY_EVENT_OPTIONS, pAddr(&pS().options));
}

void PyCliSearchSetEntry(const PyCliSearchEntry* entry) {
    ASSERT(entry != nullptr);
    State& s = pS();
    auto it = s.search.find(entry->id);
    // As with the battle records, a full search list still accepts updates to entries it holds.
    if (entry->id == 0 || entry->category >= PY_SEARCH_CATEGORIES ||
        (it == s.search.end() && s.search.size() >= PY_SEARCH_MAX)) {
        LogPrintfA(kLogError, "PyCli: search entry %u ignored", entry->id);
        return;
    }
    if (it == s.search.end()) {
        PyCliSearchEntry& e = s.search[entry->id];
        e = *entry;
        e.description[PY_SEARCH_TEXT_CHARS - 1] = 0;
        e.leader[PY_NAME_CHARS - 1] = 0;
        pBroadcast(PY_EVENT_SEARCH_ADDED, pAddr(&e));
        return;
    }
    PyCliSearchEntry& e = it->second;
    // Worked out before the entry is overwritten: 1 for either size, 2 for the flags, 4 for the
    // category. Party size 3 to 4 together with a new category gives 1 | 4 = 5. A new description
    // alone gives 0, and the event still goes out.
    const uint32_t changes =
        (e.partySize != entry->partySize || e.secondCount != entry->secondCount) |
        (e.flags != entry->flags) << 1 | (e.category != entry->category) << 2;
    e = *entry;
    e.description[PY_SEARCH_TEXT_CHARS - 1] = 0;
    e.leader[PY_NAME_CHARS - 1] = 0;
    pBroadcast(PY_EVENT_SEARCH_CHANGED, pAddr(&e), changes);
}

void PyCliSearchRemoveEntry(uint32_t entryId) {
    State& s = pS();
    if (!s.search.erase(entryId)) return;
    // Drops the relation with its entry; otherwise a later entry with the same id would inherit
    // it.
    s.relations.erase(entryId);
    pBroadcast(PY_EVENT_SEARCH_REMOVED, entryId);
}

void PyCliSearchRestart(uint32_t ownEntryId) {
    State& s = pS();
    s.search.clear();
    s.relations.clear();
    s.ownEntry = ownEntryId;
    pBroadcast(PY_EVENT_SEARCH_RESTART, ownEntryId);
}

void PyCliSearchSetRelation(uint32_t entryId, uint32_t relation) {
    State& s = pS();
    if (!s.search.count(entryId) || relation > 2) {
        LogPrintfA(kLogError, "PyCli: relation %u of search entry %u ignored", relation, entryId);
        return;
    }
    if (relation == 0) {
        // Ending a relation that was not there stays silent.
        if (s.relations.erase(entryId)) pBroadcast(PY_EVENT_SEARCH_ENDED, entryId);
        return;
    }
    // An entry has one relation at a time, so a new one takes the place of the old and no ended
    // event is sent for it.
    s.relations[entryId] = relation;
    pBroadcast(relation == 1 ? PY_EVENT_SEARCH_ASKED_US : PY_EVENT_SEARCH_WE_ASKED, entryId);
}

const PyCliSearchEntry* PyCliSearchEnumEntries(uint32_t* cursor) {
    auto& search = pS().search;
    // The cursor is the lowest id still wanted, not a position, so entries may come and go between
    // calls. With ids 3 and 8, a cursor of 0 gives 3 and becomes 4, which gives 8 and becomes 9,
    // which gives null.
    auto it = search.lower_bound(*cursor);
    if (it == search.end()) return nullptr;
    *cursor = it->first + 1;
    return &it->second;
}

const PyCliSearchEntry* PyCliSearchGetEntry(uint32_t entryId) {
    auto& search = pS().search;
    auto it = search.find(entryId);
    return it == search.end() ? nullptr : &it->second;
}

uint32_t PyCliSearchGetOwnEntryId() { return pS().ownEntry; }

uint32_t PyCliSearchHasAskedUs(uint32_t entryId) {
    auto it = pS().relations.find(entryId);
    return it != pS().relations.end() && it->second == 1 ? 1u : 0u;
}

uint32_t PyCliSearchWeAsked(uint32_t entryId) {
    auto it = pS().relations.find(entryId);
    return it != pS().relations.end() && it->second == 2 ? 1u : 0u;
}

// ---- Queries ------------------------------------------------------------------------------

const Party* PyCliGetParty(uint32_t partyId) { return pParty(partyId); }
uint32_t PyCliGetOwnPartyId() { return pS().ownParty; }

uint32_t PyCliGetPlayerCount(uint32_t partyId) {
    const Party* p = pParty(partyId);
    return p ? uint32_t(p->players.size()) : 0u;
}
uint32_t PyCliGetHenchmanCount(uint32_t partyId) {
    const Party* p = pParty(partyId);
    return p ? uint32_t(p->henchmen.size()) : 0u;
}
uint32_t PyCliGetHeroCount(uint32_t partyId) {
    const Party* p = pParty(partyId);
    return p ? uint32_t(p->heroes.size()) : 0u;
}
uint32_t PyCliGetMinionCount(uint32_t partyId) {
    const Party* p = pParty(partyId);
    return p ? uint32_t(p->minions.size()) : 0u;
}
uint32_t PyCliGetExtraMemberCount(uint32_t partyId) {
    const Party* p = pParty(partyId);
    return p ? p->extraCount : 0u;
}
const PartyClient::Player* PyCliGetPlayer(uint32_t partyId, uint32_t index) {
    const Party* p = pParty(partyId);
    return p && index < p->players.size() ? &p->players[index] : nullptr;
}
const PartyClient::Henchman* PyCliGetHenchman(uint32_t partyId, uint32_t index) {
    const Party* p = pParty(partyId);
    return p && index < p->henchmen.size() ? &p->henchmen[index] : nullptr;
}
const PartyClient::Hero* PyCliGetHero(uint32_t partyId, uint32_t index) {
    const Party* p = pParty(partyId);
    return p && index < p->heroes.size() ? &p->heroes[index] : nullptr;
}
const uint32_t* PyCliGetMinion(uint32_t partyId, uint32_t index) {
    const Party* p = pParty(partyId);
    return p && index < p->minions.size() ? &p->minions[index] : nullptr;
}

namespace {
// Returns 1 for the first entry that key accepts. index may be null, and it is left untouched when
// nothing matches.
template <typename T, typename Key>
uint32_t pFindIn(const std::vector<T>& list, Key key, uint32_t* index) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!key(list[i])) continue;
        if (index) *index = uint32_t(i);
        return 1;
    }
    return 0;
}
}  // namespace

uint32_t PyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index) {
    const Party* p = pParty(partyId);
    return p ? pFindIn(
                   p->players, [&](const auto& e) { return e.playerId == playerId; }, index)
             : 0u;
}
uint32_t PyCliFindHenchman(uint32_t partyId, uint32_t agentId, uint32_t* index) {
    const Party* p = pParty(partyId);
    return p ? pFindIn(
                   p->henchmen, [&](const auto& e) { return e.agentId == agentId; }, index)
             : 0u;
}
uint32_t PyCliFindHero(uint32_t partyId, uint32_t agentId, uint32_t* index) {
    const Party* p = pParty(partyId);
    return p ? pFindIn(
                   p->heroes, [&](const auto& e) { return e.agentId == agentId; }, index)
             : 0u;
}

const PartyClient::Player* PyCliGetLatestCaller(uint32_t partyId) {
    Party* p = pParty(partyId);
    if (!p) return nullptr;
    auto it = pS().latestCaller.find(p->id);
    // Null covers no call yet, a call that ended and a caller who left.
    return it == pS().latestCaller.end() || it->second == 0 ? nullptr : pPlayer(p, it->second);
}

uint32_t PyCliIsPlayerChoiceSet(uint32_t partyId, uint32_t playerId) {
    Party* p = pParty(partyId);
    // An unknown party answers 1, while an unlisted player in a known party trips the assertion.
    if (!p) return 1;
    const PartyClient::Player* e = pPlayer(p, playerId);
    ASSERTMSG(e != nullptr, "PyCli: player not listed");
    return (e->flags >> 1) & 1;
}

uint32_t PyCliIsPlayerFlag1(uint32_t partyId, uint32_t playerId) {
    // Reads the same bit as PyCliIsPlayerChoiceSet, but here an unknown party also ends in the
    // assertion, since pPlayer turns a null party into a null entry.
    const PartyClient::Player* e = pPlayer(pParty(partyId), playerId);
    ASSERTMSG(e != nullptr, "PyCli: player not listed");
    return (e->flags >> 1) & 1;
}

uint32_t PyCliIsFlag4() { return (pS().flags >> 4) & 1; }
uint32_t PyCliIsFlag6() { return (pS().flags >> 6) & 1; }
uint32_t PyCliIsFlag7() { return (pS().flags >> 7) & 1; }
uint32_t PyCliIsWord22Set() { return pS().word22 != 0 ? 1u : 0u; }
void PyCliSetWord22(uint32_t value) { pS().word22 = value; }
uint32_t PyCliIsEnterPending() { return pS().enterPending; }
uint32_t PyCliIsSessionActive() { return pS().session ? 1u : 0u; }

// A sent invitation holds a party id, not a player id, so the player is looked for among the
// members of each invited party whose record is known.
uint32_t PyCliIsInvitedPlayer(uint32_t playerId) {
    for (const Invite& i : pS().invites[1]) {
        auto it = pS().parties.find(i.id);
        if (it != pS().parties.end() && pPlayer(&it->second, playerId)) return 1;
    }
    return 0;
}

void PyCliEnumInvitesReceived(Array<uint32_t>* out) {
    // Appends to what out already holds; a caller wanting just these ids passes an empty array.
    for (const Invite& i : pS().invites[0]) out->Append(i.id);
}
void PyCliEnumInvitesSent(Array<uint32_t>* out) {
    for (const Invite& i : pS().invites[1]) out->Append(i.id);
}

const PyCliBattleRecord* PyCliEnumRecords(uint32_t* cursor) {
    auto& records = pS().records;
    auto it = records.lower_bound(*cursor);
    if (it == records.end()) return nullptr;
    *cursor = it->first + 1;
    return &it->second;
}

const PyCliBattleRecord* PyCliGetRecord(uint32_t recordId) {
    auto& records = pS().records;
    auto it = records.find(recordId);
    return it == records.end() ? nullptr : &it->second;
}

// ---- Incoming messages -------------------------------------------------------------------

uint32_t PyCliOnSessionBegin(const uint32_t*, void*) {
    State& s = pS();
    // One more step would wrap the counter to 0 and make an active session look ended.
    if (s.session == UINT32_MAX) {
        LogPrintfA(kLogError, "PyCli: session counter at its end, begin ignored");
        return 1;
    }
    // Sessions nest: of two begins the first raises the event, and of two ends the second does.
    if (s.session++ == 0) pBroadcast(PY_EVENT_SESSION, 1);
    return 1;
}

uint32_t PyCliOnSessionEnd(const uint32_t*, void*) {
    State& s = pS();
    // An end without a begin must not wrap the counter into "active".
    if (s.session == 0) {
        LogPrintfA(kLogError, "PyCli: session end without a session ignored");
        return 1;
    }
    if (--s.session == 0) pBroadcast(PY_EVENT_SESSION, 0);
    return 1;
}

// ---- Requests ---------------------------------------------------------------------------------

void PyCliTravel(uint32_t mapId, uint32_t territory, uint32_t district, uint32_t language,
                 uint32_t flag) {
    // The field is one byte wide, so a language of 0xFFFFFFFF goes out as 0xFF.
    pSend({184, mapId, territory, district, language & 0xFF, flag});
}

void PyCliTravelGuildHall(const uint8_t key[16], uint32_t flag) {
    ASSERT(key != nullptr);
    pSend({183, pAddr(key), flag});
}

void PyCliTravelReturn(uint32_t flag) { pSend({185, flag}); }

void PyCliRequestStart() {
    State& s = pS();
    // The checks run in a fixed order and the first that applies picks the text, so a pending
    // request hides the other reasons.
    if (pPending())
        pBroadcast(PY_EVENT_REFUSED, kTextPending);
    else if (s.flags & PY_FLAG_6)
        pBroadcast(PY_EVENT_REFUSED, kTextBusy);
    else if (!(s.flags & PY_FLAG_MAY_REQUEST))
        pBroadcast(PY_EVENT_REFUSED, kTextNotAllowed);
    else {
        pSend({159});
        // Set directly in the word, not through PyCliSetFlags, so the mark raises no event. The
        // next flag word from the server overwrites it.
        s.flags |= PY_FLAG_START_PENDING;
    }
}

void PyCliRequestStartCancel() {
    State& s = pS();
    if (pPending())
        pBroadcast(PY_EVENT_REFUSED, kTextPending);
    else if (!(s.flags & PY_FLAG_6))
        pBroadcast(PY_EVENT_REFUSED, kTextBusy);
    else if (!(s.flags & PY_FLAG_MAY_REQUEST))
        pBroadcast(PY_EVENT_REFUSED, kTextNotAllowed);
    else {
        pSend({160});
        s.flags |= PY_FLAG_START_PENDING;
    }
}

void PyCliRequestOptions() {
    // Once a list has arrived it is answered from the stored copy, and nothing more is sent.
    if (pS().hasOptions)
        pBroadcast(PY_EVENT_OPTIONS, pAddr(&pS().options));
    else
        pSend({161});
}

void PyCliSetMode(uint32_t mode) {
    const uint32_t flags = pS().flags;
    // Applied locally first, so the event is out before the server hears of it. The flag keeps
    // zero or non-zero while the message carries the value itself: mode 2 sets the flag and sends
    // 2.
    PyCliSetFlags(mode ? flags | PY_FLAG_MODE : flags & ~PY_FLAG_MODE);
    pSend({162, mode});
}

void PyCliAcceptInvite(uint32_t invitationId) {
    // Answering an unlisted invitation is a caller's mistake and asserts, whereas a missing right
    // to request just sends nothing. The invitation stays listed until PyCliInviteRemove takes it
    // out.
    ASSERTMSG(pInList(0, invitationId), "PyCli: invitation not received");
    if (PyCliIsFlag7()) pSend({163, invitationId});
}

void PyCliCancelInvite(uint32_t invitationId) {
    // Cancelling concerns the sent list, index 1; accepting and declining look in list 0.
    ASSERTMSG(pInList(1, invitationId), "PyCli: invitation not sent");
    if (PyCliIsFlag7()) pSend({164, invitationId});
}

void PyCliDeclineInvite(uint32_t invitationId) {
    ASSERTMSG(pInList(0, invitationId), "PyCli: invitation not received");
    if (PyCliIsFlag7()) pSend({165, invitationId});
}

void PyCliInviteHenchman(uint32_t agentId) {
    if (PyCliIsFlag7()) pSend({166, agentId});
}

void PyCliInvitePlayer(uint32_t playerNumber) {
    if (PyCliIsFlag7()) pSend({167, playerNumber});
}

void PyCliInviteByName(const char16_t* name) {
    ASSERT(name != nullptr);
    char16_t field[PY_NAME_CHARS];
    // The buffer has the size the definition of message 168 gives its string field.
    StrCopyW(field, name, PY_NAME_CHARS);
    if (PyCliIsFlag7()) pSend({168, pAddr(field)});
}

void PyCliLeaveParty() {
    const Party* p = pParty(0);
    ASSERTMSG(p != nullptr, "PyCli: no own party");
    // Someone alone has nothing to leave: one player counts 1 and sends nothing, one player with a
    // hero counts 2 and sends. Minions and the extra count are not included.
    if (p->players.size() + p->heroes.size() + p->henchmen.size() >= 2) pSend({169});
}

void PyCliRequestEnterCancel() {
    State& s = pS();
    // Either mark blocks the request, so a second cancel is refused while the first is still
    // marked.
    if (s.flags & (PY_FLAG_ENTER_CANCEL_PENDING | PY_FLAG_ENTER_PENDING)) {
        pBroadcast(PY_EVENT_REFUSED, kTextBusy);
        return;
    }
    pSend({170});
    s.flags |= PY_FLAG_ENTER_CANCEL_PENDING;
}

void PyCliRequest170() { PyCliRequestEnterCancel(); }

void PyCliRequestEntry(uint32_t recordId, const char16_t* text) {
    State& s = pS();
    const uint32_t f = s.flags;
    // Taken together, the two flag tests let a request through only when PY_FLAG_6 and
    // PY_FLAG_MAY_REQUEST are both set: the first alone is answered as busy, a missing PY_FLAG_6
    // as not allowed.
    if (pPending())
        pRefuseEnter(kTextPending);
    else if (s.enterPending || ((f & PY_FLAG_6) && !(f & PY_FLAG_MAY_REQUEST)))
        pRefuseEnter(kTextBusy);
    else if (!(f & PY_FLAG_6))
        pRefuseEnter(kTextNotAllowed);
    else if (!PyCliGetRecord(recordId))
        pRefuseEnter(kTextBusy);
    else {
        char16_t field[PY_ENTRY_TEXT_CHARS];
        StrCopyW(field, text ? text : u"", PY_ENTRY_TEXT_CHARS);
        pSend({171, recordId, pAddr(field)});
        s.flags |= PY_FLAG_ENTER_PENDING;
    }
}

void PyCliRequestEntryByKey(uint32_t key) {
    // Stays 0 when no record has the key. PyCliRecordSet never stores id 0, so PyCliRequestEntry
    // then refuses in its usual way.
    uint32_t id = 0;
    // The map runs in id order, so of several records with this key the lowest id wins.
    for (const auto& [rid, r] : pS().records)
        if (r.progressKey == key) {
            id = rid;
            break;
        }
    PyCliRequestEntry(id, u"");
}

void PyCliRequestEnterMap(uint32_t mapId, uint32_t word, uint32_t flag) {
    State& s = pS();
    if (pPending())
        pRefuseEnter(kTextPending);
    else if (s.enterPending)
        pRefuseEnter(kTextBusy);
    else if (!(s.flags & PY_FLAG_MAY_REQUEST))
        pRefuseEnter(kTextNotAllowed);
    else {
        // Without a map the shorter message goes out, and word is not used.
        if (mapId == PY_MAP_NONE)
            pSend({172, flag});
        else
            pSend({173, mapId, word, flag});
        s.flags |= PY_FLAG_ENTER_PENDING;
    }
}

void PyCliRequestEnter(uint32_t flag) { PyCliRequestEnterMap(PY_MAP_NONE, 0, flag); }

void PyCliRequestRedirect() {
    State& s = pS();
    const uint32_t need = PY_FLAG_REDIRECT | PY_FLAG_MAY_REQUEST;
    // Both bits must be set, and no request may be waiting. Unlike the other entry requests this
    // one gives no refusal event.
    if ((s.flags & need) != need || pPending() || s.enterPending) return;
    pSend({174});
    s.flags |= PY_FLAG_ENTER_PENDING;
}

void PyCliKickHenchman(uint32_t agentId) {
    if (PyCliIsFlag7()) pSend({175, agentId});
}

void PyCliKickPlayer(uint32_t playerId) {
    if (PyCliIsFlag7()) pSend({176, playerId});
}

void PyCliSearchPost(uint32_t category, const char16_t* description, uint32_t targetId) {
    char16_t field[PY_SEARCH_TEXT_CHARS];
    StrCopyW(field, description ? description : u"", PY_SEARCH_TEXT_CHARS);
    // A target no longer in the search list goes out as 0, and a null description as an empty
    // text.
    pSend({177, category, pAddr(field), PyCliSearchGetEntry(targetId) ? targetId : 0u});
}

void PyCliSearchWithdraw() {
    if (PyCliIsFlag7()) pSend({178});
}

void PyCliSearchAsk(uint32_t entryId) {
    if (PyCliSearchGetEntry(entryId)) pSend({179, entryId});
}

void PyCliSearchDecline(uint32_t entryId) {
    if (PyCliSearchGetEntry(entryId)) pSend({180, entryId});
}

void PyCliSearchSetCategory(uint32_t category) {
    // Without an own entry there is no category to change; the entry id comes from
    // PyCliSearchRestart.
    if (pS().ownEntry) pSend({181, category});
}

void PyCliSetChoiceFlag(uint32_t flag) { pSend({182, flag}); }

// ---- The game server's party messages (0x2b8-0x2bd) ------------------------------------

namespace {

constexpr uint32_t kPyServerFlags = 0x1F7u;  // bits 0-2 and 4-8 of the flag word
constexpr uint32_t kPyPlayerMax = 0x0fffffffu;

// A bad field is the server's fault: logged, the message dropped, the
// connection kept.
uint32_t pPyIgnored(uint32_t code, const char* what, uint32_t word) {
    LogPrintfA(kLogError, "PyCli: message 0x%x (%u) ignored: %s", code, word, what);
    return 1;
}

}  // namespace

uint32_t PyCliOnFlags(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2b8);
    const uint32_t flags = in.U32();
    // Any bit outside the mask drops the whole message: 0x1F0 passes, while 0x208 leaves 0x208 and
    // is refused, with the stored flags unchanged.
    if (!in.Ok() || (flags & ~kPyServerFlags))
        return pPyIgnored(GAME_MSG_PARTY_FLAGS, "unknown flag bits", flags);
    PyCliSetFlags(flags);
    return 1;
}

uint32_t PyCliOnOwnParty(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2b9);
    const uint32_t party = in.U32();
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_OWN, "shorter than its fields", 0);
    // 0 is accepted here, unlike in the member messages, because it tells that the player has no
    // party.
    PyCliSetOwnParty(party);
    return 1;
}

uint32_t PyCliOnPlayer(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2ba);
    // Declarators in one declaration are evaluated from left to right, so the reads follow the
    // wire order. As arguments of a single call their order would not be fixed.
    const uint32_t party = in.U32(), player = in.U32(), flags = in.U32();
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_PLAYER, "shorter than its fields", 0);
    // The queries and removal functions take 0 for the own party, so a 0 let through could change
    // the wrong party.
    if (party == 0) return pPyIgnored(GAME_MSG_PARTY_PLAYER, "party id 0", player);
    if (player == 0 || player > kPyPlayerMax)
        return pPyIgnored(GAME_MSG_PARTY_PLAYER, "player id out of range", player);
    if (flags & ~3u) return pPyIgnored(GAME_MSG_PARTY_PLAYER, "unknown flag bits", flags);
    // A member already listed changes its flags.
    uint32_t index = 0;
    if (PyCliGetParty(party) && PyCliFindPlayer(party, player, &index))
        PyCliPartySetPlayerFlags(party, player, flags);
    else
        PyCliPartyAddPlayer(party, player, flags);
    return 1;
}

uint32_t PyCliOnPlayerLeaves(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2bb);
    const uint32_t party = in.U32(), player = in.U32();
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_PLAYER_LEAVES, "shorter than its fields", 0);
    if (party == 0 || player == 0)
        return pPyIgnored(GAME_MSG_PARTY_PLAYER_LEAVES, "party or player id 0", player);
    // A player who is not listed is passed over there without an event.
    PyCliPartyRemovePlayer(party, player);
    return 1;
}

uint32_t PyCliOnInvite(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2bc);
    const uint32_t list = in.U32(), party = in.U32();
    if (!in.Ok() || list > 1 || party == 0)
        return pPyIgnored(GAME_MSG_PARTY_INVITE, "list or party out of range", party);
    // The party id serves as the invitation id, so a list can hold one invitation for each party.
    PyCliInviteAdd(list, party);
    return 1;
}

uint32_t PyCliOnInviteRemoved(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2bd);
    const uint32_t list = in.U32(), party = in.U32();
    if (!in.Ok() || list > 1 || party == 0)
        return pPyIgnored(GAME_MSG_PARTY_INVITE_REMOVED, "list or party out of range", party);
    PyCliInviteRemove(list, party);
    return 1;
}

// ---- The game server's party search entries (0x2d5, 0x2d6) -------------------------

namespace {

// A string field of n units; false when it does not end within them.
bool pPySearchText(ByteReader& in, char16_t* out, uint32_t n) {
    bool ended = false;
    // Reads all n units even after a terminator, because the field has a fixed width and the next
    // one starts behind it. With n = 4, the units A, 0, x, y give true and the text A.
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = char16_t(in.U16());
        if (out[i] == 0) ended = true;
    }
    return ended;
}

}  // namespace

uint32_t PyCliOnSearchEntry(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d5);
    PyCliSearchEntry e{};
    e.id = in.U32();
    e.category = in.U32();
    e.flags = in.U32();
    e.districtNumber = in.U32();
    e.districtRegion = in.U32();
    e.partySize = in.U32();
    e.secondCount = in.U32();
    // The result is kept rather than acted on, so the remaining fields are read and a short
    // message is reported as short.
    const bool described = pPySearchText(in, e.description, PY_SEARCH_TEXT_CHARS);
    const bool led = pPySearchText(in, e.leader, PY_NAME_CHARS);
    e.primary = in.U32();
    e.secondary = in.U32();
    e.level = in.U32();
    e.sortKey = in.U32();
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_SEARCH_ENTRY, "shorter than its fields", 0);
    if (e.id == 0 || e.category >= PY_SEARCH_CATEGORIES)
        return pPyIgnored(GAME_MSG_PARTY_SEARCH_ENTRY, "entry id 0 or category out of range", e.id);
    // An empty description is fine, an empty leader name is not.
    if (!described || !led || e.leader[0] == 0)
        return pPyIgnored(GAME_MSG_PARTY_SEARCH_ENTRY, "a text without its end or no leader", e.id);
    if (e.partySize == 0 || e.partySize > PY_MEMBERS_MAX)
        return pPyIgnored(GAME_MSG_PARTY_SEARCH_ENTRY, "party size out of range", e.id);
    PyCliSearchSetEntry(&e);
    return 1;
}

uint32_t PyCliOnSearchRemoved(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d6);
    const uint32_t id = in.U32();
    if (!in.Ok() || id == 0) return pPyIgnored(GAME_MSG_PARTY_SEARCH_REMOVED, "entry id 0", id);
    // Asked here because PyCliSearchRemoveEntry ignores an unknown id without a word, and the
    // handler wants it logged.
    if (!PyCliSearchGetEntry(id))
        return pPyIgnored(GAME_MSG_PARTY_SEARCH_REMOVED, "an entry not known", id);
    PyCliSearchRemoveEntry(id);
    return 1;
}

// ---- The game server's heroes and henchmen of a party (0x2dd-0x2df) ----------------

namespace {

constexpr uint32_t kPyHeroLast = 37;  // hero ids run 1-37
constexpr uint32_t kPyHeroesPerPlayer = 7;

}  // namespace

uint32_t PyCliOnHero(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2dd);
    PartyClient::Hero h{};
    const uint32_t party = in.U32();
    h.agentId = in.U32();
    h.ownerId = in.U32();
    h.heroId = in.U32();
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_HERO, "shorter than its fields", 0);
    if (party == 0 || h.agentId == 0)
        return pPyIgnored(GAME_MSG_PARTY_HERO, "party or agent id 0", h.agentId);
    if (h.ownerId == 0 || h.ownerId > kPyPlayerMax)
        return pPyIgnored(GAME_MSG_PARTY_HERO, "owner out of range", h.ownerId);
    if (h.heroId == 0 || h.heroId > kPyHeroLast)
        return pPyIgnored(GAME_MSG_PARTY_HERO, "hero id out of range", h.heroId);
    // Its owner's row holds the hero, so the owner must be a member.
    if (!PyCliGetParty(party) || !PyCliFindPlayer(party, h.ownerId, nullptr))
        return pPyIgnored(GAME_MSG_PARTY_HERO, "owner not in the party", h.ownerId);
    // A repeat of a listed hero is accepted quietly and changes nothing.
    if (PyCliFindHero(party, h.agentId, nullptr)) return 1;
    // A player's row has room for seven heroes.
    uint32_t owned = 0;
    // Each comparison adds 0 or 1, so heroes of other owners in the same party do not count toward
    // the seven.
    for (const PartyClient::Hero& e : PyCliGetParty(party)->heroes) owned += e.ownerId == h.ownerId;
    if (owned >= kPyHeroesPerPlayer)
        return pPyIgnored(GAME_MSG_PARTY_HERO, "an eighth hero of one player", h.agentId);
    PyCliPartyAddHero(party, &h);
    return 1;
}

uint32_t PyCliOnHenchman(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2de);
    PartyClient::Henchman h{};
    const uint32_t party = in.U32();
    h.agentId = in.U32();
    const bool ended = pPySearchText(in, h.name, PY_NAME_CHARS);
    if (!in.Ok()) return pPyIgnored(GAME_MSG_PARTY_HENCHMAN, "shorter than its fields", 0);
    if (party == 0 || h.agentId == 0)
        return pPyIgnored(GAME_MSG_PARTY_HENCHMAN, "party or agent id 0", h.agentId);
    if (!ended || h.name[0] == 0)
        return pPyIgnored(GAME_MSG_PARTY_HENCHMAN, "a name without its end or none", h.agentId);
    // No owner is needed here, so an unknown party is no error: the add below makes it.
    if (PyCliGetParty(party) && PyCliFindHenchman(party, h.agentId, nullptr)) return 1;
    PyCliPartyAddHenchman(party, &h);
    return 1;
}

uint32_t PyCliOnAgentLeaves(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2df);
    const uint32_t party = in.U32(), agent = in.U32();
    if (!in.Ok() || party == 0 || agent == 0)
        return pPyIgnored(GAME_MSG_PARTY_AGENT_LEAVES, "party or agent id 0", agent);
    // One message serves both kinds, so the lists decide which it was: henchmen are searched
    // first, then heroes, and each removal raises its own event. Minions are not looked at.
    if (PyCliGetParty(party) && PyCliFindHenchman(party, agent, nullptr))
        PyCliPartyRemoveHenchman(party, agent);
    else if (PyCliGetParty(party) && PyCliFindHero(party, agent, nullptr))
        PyCliPartyRemoveHero(party, agent);
    else
        return pPyIgnored(GAME_MSG_PARTY_AGENT_LEAVES, "no hero or henchman of the party", agent);
    return 1;
}
