/*
 * Holds the client's view of guilds in one State, created on first use, and turns changes to it
 * into broadcasts. Server messages are unpacked by the pOn handlers and passed to the public
 * setters, which store the data before they broadcast, so a listener that queries from its event
 * sees the new values. The getters read the same State, and those for guild records take guild 0
 * as the own guild. Requests go the other way: GuCliRequest looks the operation up in kOps,
 * refuses locally what the rank or the tables rule out, and otherwise sends a message without
 * changing the State.
 */
#include "client/game/GuCli.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"

namespace {

// Tables filled by the server never grow past these.
constexpr size_t kMaxRecords = 4096;
// Unlike the tables under kMaxRecords, the history makes room by dropping its oldest entry.
constexpr size_t kMaxHistory = 512;
constexpr uint32_t kCapeStatus = 20;
constexpr uint32_t kHallStatus = 40;
// Indexes into the words of a GuCliGuild. pWord doesn't check them against the array, so a new one
// must lie within it.
constexpr uint32_t kWordMembers = 2, kWordValue11 = 10, kWordStatus = 11, kWordValue1 = 28,
                   kWordFaction = 29, kWordPoints = 30, kWordValue3 = 31, kWordFlags = 35;

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc Name20 = MsgField(MSG_FIELD_BLOCK, GU_PLAYER_CHARS * 2);
constexpr MsgFieldDesc Name32 = MsgField(MSG_FIELD_BLOCK, GU_NAME_CHARS * 2);
constexpr MsgFieldDesc Key = MsgField(MSG_FIELD_BLOCK, 16);
constexpr MsgDef k186[] = {186, U32, Name20};
constexpr MsgDef k187[] = {187, U32, Name20};
constexpr MsgDef k188[] = {188, U32, Name32, U32};
constexpr MsgDef k189[] = {189, U32, Key, U32};
constexpr MsgDef k191[] = {191, U32, Key, U32};
constexpr MsgDef k192[] = {192, U32, Name20};
constexpr MsgDef k193[] = {193, U32, U32};
constexpr MsgDef k194[] = {194, U32, Name20};
constexpr MsgDef k195[] = {195, U32};
constexpr MsgDef k196[] = {196, U32};
constexpr MsgDef k197[] = {197, U32, Name20};
constexpr MsgDef k198[] = {198, U32, MsgField(MSG_FIELD_BLOCK, GU_MOTD_CHARS * 2)};
constexpr MsgDef k199[] = {199, U32, Name32, U32};
#define GU_DEF(d) \
    { d, uint32_t(std::size(d)) }
// Has a definition for each code in kOps and for 198, which GuCliSetMotd sends. The word counts
// given to CharMsgSend match these entries: 188 has four (code, transaction, name, kind), 186 has
// three.
const MsgSendEntry kSend[] = {GU_DEF(k186), GU_DEF(k187), GU_DEF(k188), GU_DEF(k189), GU_DEF(k191),
                              GU_DEF(k192), GU_DEF(k193), GU_DEF(k194), GU_DEF(k195), GU_DEF(k196),
                              GU_DEF(k197), GU_DEF(k198), GU_DEF(k199)};
#undef GU_DEF

// Tells GuCliRequest how to read its untyped argument: not at all, as a pointer to a name, as an
// invitation index or as a guild index.
enum Arg : uint8_t { kNone, kName20, kName32, kInvitation, kGuildIndex };
// Operations may share a message code and differ in the kind word or the rank asked for: 6, 9 and
// 10 send 188 with kind 0, 1 and 2.
struct Op {
    uint32_t code;
    Arg arg;
    uint32_t kind;     // the kind word of 188 and 199
    uint32_t minRank;  // 0: any
    bool exact;        // the rank must equal minRank
};
// Operations 1-18 in order.
const Op kOps[] = {
    {186, kName20, 0, 5, false},     {187, kName20, 0, 5, true},
    {195, kNone, 0, 0, false},       {189, kInvitation, 0, 0, false},
    {189, kInvitation, 0, 0, false}, {188, kName32, 0, 5, false},
    {191, kInvitation, 0, 0, false}, {191, kInvitation, 0, 0, false},
    {188, kName32, 1, 4, false},     {188, kName32, 2, 4, false},
    {192, kName20, 0, 4, false},     {193, kGuildIndex, 0, 5, false},
    {194, kName20, 0, 4, false},     {196, kNone, 0, 0, false},
    {195, kNone, 0, 0, false},       {197, kName20, 0, 4, false},
    {199, kName32, 0, 4, false},     {199, kName32, 2, 4, false},
};

// A std::map entry keeps its address until it is erased, while adding to or erasing from the
// vectors can move their entries. This matters to code that holds a pointer from a getter or a
// broadcast.
struct State {
    std::map<uint32_t, GuCliGuild> guilds;
    // 0 while there is no own guild; GuCliSetGuild and GuCliSetOwn refuse 0 as an index, which
    // keeps that value free.
    uint32_t own = 0;
    uint8_t ownKey[16] = {};
    char16_t memberName[GU_PLAYER_CHARS] = {};
    uint32_t rank = 0;
    bool ready = false;
    uint32_t hallGuild = 0;
    uint32_t hallMap = GU_MAP_NONE;
    uint32_t value176 = 0;
    std::vector<GuCliAllianceEntry> alliance;  // in arrival order
    std::map<uint32_t, GuCliInvitation> invitations;
    std::map<uint32_t, GuCliMember> members;
    std::vector<GuCliHistoryEntry> history;
    char16_t motd[GU_MOTD_CHARS] = {};
    char16_t motdAuthor[GU_PLAYER_CHARS] = {};
    std::vector<GuCliOutpost> outposts;  // sorted by map id
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
// Even a plain getter may allocate the State here. After GuCliShutdown the next call starts from
// an empty one, and references taken before are dead.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Stops after n units, so an array without a terminator is detected without reading past it.
bool pEnds(const char16_t* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (s[i] == 0) return true;
    return false;
}

// Guild 0 stands for the own guild. Null comes back both when there is no own guild and when the
// index has no record, so an own guild can be set and still give null until its record arrives.
const GuCliGuild* pGuild(uint32_t guild) {
    State& s = pS();
    if (guild == 0) guild = s.own;
    if (guild == 0) return nullptr;
    auto it = s.guilds.find(guild);
    return it == s.guilds.end() ? nullptr : &it->second;
}

uint32_t pWord(uint32_t guild, uint32_t word) {
    const GuCliGuild* g = pGuild(guild);
    return g ? g->words[word] : 0;
}

// Unlike in pGuild, 0 isn't turned into the own guild; GuCliAllianceSet refuses guild 0, so it
// finds nothing.
const GuCliAllianceEntry* pAllianceEntry(uint32_t guild) {
    for (const GuCliAllianceEntry& e : pS().alliance)
        if (e.guild == guild) return &e;
    return nullptr;
}

// Local refusals and the results given to GuCliOnRequestDone share this event, so a requester
// listens for one event in either case.
void pDone(uint32_t id, uint32_t error) { CharCliBroadcast(GU_EVENT_REQUEST_DONE, id, error); }

// Callers ask only before adding a new key. Replacing a known record skips the test, so a full
// table can still be updated.
template <class T>
bool pRoom(const T& table, const char* what) {
    if (table.size() < kMaxRecords) return true;
    LogPrintfA(kLogError, "GuCli: %s table full, record ignored", what);
    return false;
}

}  // namespace

namespace {

// The game server's guild messages (0x2d0-0x2d4 of docs/game-protocol.md).
constexpr MsgFieldDesc kStr32 = MsgField(MSG_FIELD_STRING, GU_NAME_CHARS, 1);
constexpr MsgFieldDesc kStr6 = MsgField(MSG_FIELD_STRING, GU_TAG_CHARS, 1);
constexpr MsgFieldDesc kStr20 = MsgField(MSG_FIELD_STRING, GU_PLAYER_CHARS, 1);
constexpr MsgFieldDesc kStr256 = MsgField(MSG_FIELD_STRING, GU_MOTD_CHARS, 1);
// pOnGuild must read the fields in this order: the guild index, the two strings, then the four
// words.
constexpr MsgDef kR2d0[] = {GAME_MSG_GUILD, U32, kStr32, kStr6, U32, U32, U32, U32};
constexpr MsgDef kR2d1[] = {GAME_MSG_GUILD_OWN, U32, U32, kStr20};
constexpr MsgDef kR2d2[] = {GAME_MSG_GUILD_MEMBER, U32, kStr20, kStr20, U32, U32, U32};
constexpr MsgDef kR2d3[] = {GAME_MSG_GUILD_MOTD, kStr256, kStr20};
constexpr MsgDef kR2d4[] = {GAME_MSG_GUILD_ALLIANCE, U32, U32};

// A string field as the message layer leaves it: its units, ended within the field.
void pField(ByteReader& r, char16_t* out, uint32_t chars) {
    // Reads the field's full width even past a terminator, so that the reader stands at the next
    // field afterwards.
    for (uint32_t i = 0; i < chars; ++i) out[i] = char16_t(r.U16());
}

uint32_t pOnGuild(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d0);
    const uint32_t guild = in.U32();
    GuCliGuild g{};
    pField(in, g.name, GU_NAME_CHARS);
    pField(in, g.tag, GU_TAG_CHARS);
    g.words[kWordMembers] = in.U32();
    g.words[kWordStatus] = in.U32();
    g.words[kWordFaction] = in.U32();
    g.words[kWordPoints] = in.U32();
    g.statusCode = GU_STATUS_CODE_NONE;
    // Tested after the last read and before anything is stored, so a failed read leaves the State
    // as it was.
    if (!in.Ok()) return 1;
    // GU_FACTION_NONE is the largest faction accepted, so a guild without a faction passes.
    if (g.name[0] == 0 || g.words[kWordFaction] > GU_FACTION_NONE) {
        LogPrintfA(kLogError, "GuCli: guild %u without a name or of faction %u ignored", guild,
                   g.words[kWordFaction]);
        return 1;
    }
    GuCliSetGuild(guild, &g);
    return 1;
}

uint32_t pOnOwn(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d1);
    const uint32_t guild = in.U32();
    const uint32_t rank = in.U32();
    char16_t name[GU_PLAYER_CHARS];
    pField(in, name, GU_PLAYER_CHARS);
    if (!in.Ok()) return 1;
    if (guild == 0 || rank < GU_RANK_GUEST || rank > GU_RANK_LEADER) {
        LogPrintfA(kLogError, "GuCli: own guild %u of rank %u ignored", guild, rank);
        return 1;
    }
    // The order shows in the events: joined, then rank if it changed, then ready. A listener on
    // the joined event still reads the former rank; on the ready event guild, name and rank are
    // all set.
    GuCliSetOwn(guild, nullptr, name);
    GuCliSetOwnRank(rank);
    GuCliSetReady();
    return 1;
}

uint32_t pOnMember(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d2);
    // The braces clear the fields the message doesn't carry, among them text and note, which
    // GuCliMemberSet scans for a terminator.
    GuCliMember m{};
    m.id = in.U32();
    pField(in, m.name, GU_PLAYER_CHARS);
    pField(in, m.characterName, GU_PLAYER_CHARS);
    m.rank = in.U32();
    m.status = in.U32();
    m.minutesOffline = in.U32();
    m.receiptMs = TimeGetMs();  // the roster counts the time offline on from here
    if (!in.Ok()) return 1;
    if (m.name[0] == 0 || m.rank < GU_RANK_GUEST) {
        LogPrintfA(kLogError, "GuCli: member %u without a name or rank ignored", m.id);
        return 1;
    }
    GuCliMemberSet(&m);  // a rank or status out of range is refused there
    return 1;
}

uint32_t pOnMotd(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d3);
    char16_t text[GU_MOTD_CHARS], author[GU_PLAYER_CHARS];
    pField(in, text, GU_MOTD_CHARS);
    pField(in, author, GU_PLAYER_CHARS);
    if (in.Ok()) GuCliSetMotdText(text, author);
    return 1;
}

uint32_t pOnAlliance(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d4);
    // No key comes with this message, so hasKey stays clear and GuCliGetAllianceEntryKey gives
    // null for the entry.
    GuCliAllianceEntry e{};
    e.guild = in.U32();
    e.kind = in.U32();
    if (in.Ok()) GuCliAllianceSet(&e);  // guild 0 or a kind out of 1-3 is refused there
    return 1;
}

// Each entry pairs a definition with the handler that reads its fields, and the two must be
// changed together.
const MsgRecvEntry kGuildRecv[] = {{kR2d0, uint32_t(std::size(kR2d0)), pOnGuild},
                                   {kR2d1, uint32_t(std::size(kR2d1)), pOnOwn},
                                   {kR2d2, uint32_t(std::size(kR2d2)), pOnMember},
                                   {kR2d3, uint32_t(std::size(kR2d3)), pOnMotd},
                                   {kR2d4, uint32_t(std::size(kR2d4)), pOnAlliance}};

}  // namespace

void GuCliRegister() {
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kGuildRecv,
                       uint32_t(std::size(kGuildRecv)));
}

// Nulling the slot lets pS build a fresh State; without it the next call would use freed memory.
// Deleting null does nothing, so a repeated call is harmless.
void GuCliShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

// The State goes before the event, so listeners that query the guild on GU_EVENT_LEFT find it
// empty.
void GuCliReset() {
    GuCliShutdown();
    CharCliBroadcast(GU_EVENT_LEFT);
}

// ---- Filling ------------------------------------------------------------------------

void GuCliSetGuild(uint32_t guildIndex, const GuCliGuild* record) {
    ASSERT(record);
    // Index 0 would be read as the own guild by pGuild, and the name and tag are handed out as C
    // strings, so they must end within their arrays.
    if (guildIndex == 0 || !pEnds(record->name, GU_NAME_CHARS) ||
        !pEnds(record->tag, GU_TAG_CHARS)) {
        LogPrintfA(kLogError, "GuCli: guild record %u refused", guildIndex);
        return;
    }
    State& s = pS();
    auto it = s.guilds.find(guildIndex);
    const bool known = it != s.guilds.end();
    if (!known && !pRoom(s.guilds, "guild")) return;
    // Copied before the record is overwritten, as the events below depend on what changed. For a
    // new guild the old values are those of an empty record: with the own guild, a first value 11
    // of 5 is announced and one of 0 isn't.
    const GuCliGuild old = known ? it->second : GuCliGuild{};
    s.guilds[guildIndex] = *record;
    CharCliBroadcast(known ? GU_EVENT_GUILD_CHANGED : GU_EVENT_GUILD_ADDED, guildIndex);
    const uint32_t* w = record->words;
    // A new guild announces its status even when it is 0, where the comparison alone would stay
    // silent.
    if (!known || old.words[kWordStatus] != w[kWordStatus])
        CharCliBroadcast(GU_EVENT_STATUS, guildIndex, w[kWordStatus]);
    // The rest concerns the own guild only. A record that comes before GuCliSetOwn stops here, and
    // GuCliSetOwn doesn't announce its values later, so listeners then have to use the getters.
    if (guildIndex != s.own) return;
    if (old.words[kWordValue11] != w[kWordValue11])
        CharCliBroadcast(GU_EVENT_VALUE11, w[kWordValue11]);
    if (old.words[kWordValue1] != w[kWordValue1]) CharCliBroadcast(GU_EVENT_VALUE1, w[kWordValue1]);
    if (old.words[kWordValue3] != w[kWordValue3]) CharCliBroadcast(GU_EVENT_VALUE3, w[kWordValue3]);
    // Faction and points travel in one event, so a change in either sends both.
    if (!known || old.words[kWordFaction] != w[kWordFaction] ||
        old.words[kWordPoints] != w[kWordPoints])
        CharCliBroadcast(GU_EVENT_FACTION, w[kWordFaction], w[kWordPoints]);
    if (old.hasCape != record->hasCape ||
        std::memcmp(old.cape, record->cape, sizeof(old.cape)) != 0)
        CharCliBroadcast(GU_EVENT_REFRESHED);
}

void GuCliSetOwn(uint32_t guildIndex, const uint8_t key[16], const char16_t* memberName) {
    State& s = pS();
    // GU_PLAYER_CHARS includes the terminator, so a name of exactly that length is refused rather
    // than cut.
    if (guildIndex == 0 || (memberName && StrLenW(memberName) >= GU_PLAYER_CHARS)) {
        LogPrintfA(kLogError, "GuCli: own guild %u refused", guildIndex);
        return;
    }
    s.own = guildIndex;
    // A null key, as pOnOwn passes, leaves the stored bytes unchanged, while a null name is stored
    // as an empty one.
    if (key) std::memcpy(s.ownKey, key, 16);
    StrCopyW(s.memberName, memberName ? memberName : u"", GU_PLAYER_CHARS);
    CharCliBroadcast(GU_EVENT_JOINED);
}

// The roster is the own guild's and goes with it; guild records, alliance entries and invitations
// stay.
void GuCliClearOwn() {
    State& s = pS();
    s.own = 0;
    s.rank = 0;
    std::memset(s.ownKey, 0, sizeof(s.ownKey));
    s.memberName[0] = 0;
    s.members.clear();
    CharCliBroadcast(GU_EVENT_LEFT);
}

void GuCliSetOwnRank(uint32_t rank) {
    if (rank > GU_RANK_LEADER) {
        LogPrintfA(kLogError, "GuCli: rank %u ignored", rank);
        return;
    }
    // A repeated rank is dropped here, so the event marks a real change.
    if (pS().rank == rank) return;
    pS().rank = rank;
    CharCliBroadcast(GU_EVENT_RANK, rank);
}

void GuCliSetReady() {
    pS().ready = true;
    CharCliBroadcast(GU_EVENT_READY);
}

void GuCliSetHall(uint32_t guildIndex, uint32_t hallMapId) {
    pS().hallGuild = guildIndex;
    pS().hallMap = hallMapId;
}

void GuCliSetOwnValue176(uint32_t value) { pS().value176 = value; }

void GuCliAllianceSet(const GuCliAllianceEntry* entry) {
    ASSERT(entry);
    // Kind 0 is kept out because GuCliGetAllianceEntryKind returns it for a guild that isn't
    // listed.
    if (entry->guild == 0 || entry->kind == 0 || entry->kind > 3) {
        LogPrintfA(kLogError, "GuCli: alliance entry %u of kind %u ignored", entry->guild,
                   entry->kind);
        return;
    }
    std::vector<GuCliAllianceEntry>& a = pS().alliance;
    // There is one entry per guild: a known guild is overwritten in place and keeps its position
    // in the walk.
    auto it = std::find_if(a.begin(), a.end(),
                           [&](const GuCliAllianceEntry& e) { return e.guild == entry->guild; });
    if (it == a.end()) {
        if (!pRoom(a, "alliance")) return;
        a.push_back(*entry);
        // push_back may move the whole vector and leave the iterator invalid, so it is taken again
        // for the broadcast.
        it = a.end() - 1;
    } else {
        *it = *entry;
    }
    CharCliBroadcast(GU_EVENT_ALLIANCE_ENTRY, reinterpret_cast<uintptr_t>(&*it));
}

void GuCliAllianceRemove(uint32_t guildIndex) {
    std::vector<GuCliAllianceEntry>& a = pS().alliance;
    auto it = std::find_if(a.begin(), a.end(),
                           [&](const GuCliAllianceEntry& e) { return e.guild == guildIndex; });
    if (it == a.end()) return;
    a.erase(it);
    CharCliBroadcast(GU_EVENT_ALLIANCE_REMOVED, guildIndex);
}

void GuCliAllianceClear() {
    pS().alliance.clear();
    CharCliBroadcast(GU_EVENT_ALLIANCE_CLEARED);
}

void GuCliInvitationAdd(const GuCliInvitation* record) {
    ASSERT(record);
    if (!pEnds(record->guildName, GU_NAME_CHARS) || !pEnds(record->tag, GU_TAG_CHARS) ||
        !pEnds(record->inviter, GU_PLAYER_CHARS) || record->kind > 2) {
        LogPrintfA(kLogError, "GuCli: invitation %u refused", record->index);
        return;
    }
    auto& t = pS().invitations;
    // An index already in use is replaced, even with the table full, and sends the same event as a
    // new one.
    if (!t.count(record->index) && !pRoom(t, "invitation")) return;
    GuCliInvitation& r = t[record->index] = *record;
    CharCliBroadcast(GU_EVENT_INVITATION, reinterpret_cast<uintptr_t>(&r));
}

void GuCliInvitationRemove(uint32_t index) {
    if (pS().invitations.erase(index) == 0) return;
    CharCliBroadcast(GU_EVENT_INVITATION_GONE, index);
}

void GuCliMemberSet(const GuCliMember* record) {
    ASSERT(record);
    if (!pEnds(record->name, GU_PLAYER_CHARS) || !pEnds(record->characterName, GU_PLAYER_CHARS) ||
        !pEnds(record->text, GU_PLAYER_CHARS) || !pEnds(record->note, GU_NOTE_CHARS) ||
        record->rank > GU_RANK_LEADER || record->status > 3) {
        LogPrintfA(kLogError, "GuCli: member %u refused", record->id);
        return;
    }
    auto& t = pS().members;
    auto it = t.find(record->id);
    if (it == t.end()) {
        if (!pRoom(t, "member")) return;
        GuCliMember& m = t[record->id] = *record;
        CharCliBroadcast(GU_EVENT_MEMBER_ADDED, reinterpret_cast<uintptr_t>(&m));
        return;
    }
    // Takes the former receipt time and status before the record is overwritten, so that a
    // listener can compare them with the new ones. The struct is on the stack, so its address is
    // good only during the broadcast.
    const GuCliMemberChange change{&it->second, it->second.receiptMs, it->second.status};
    it->second = *record;
    CharCliBroadcast(GU_EVENT_MEMBER_CHANGED, reinterpret_cast<uintptr_t>(&change));
}

void GuCliMemberRemove(uint32_t memberId) {
    if (pS().members.erase(memberId) == 0) return;
    CharCliBroadcast(GU_EVENT_MEMBER_REMOVED, memberId);
}

void GuCliHistoryAdd(uint32_t date, const char16_t* text) {
    if (!text || !pEnds(text, GU_HISTORY_CHARS)) {
        LogPrintfA(kLogError, "GuCli: history entry refused");
        return;
    }
    std::vector<GuCliHistoryEntry>& h = pS().history;
    // Dropping the oldest entry shifts the indexes: at 512 entries, the new one takes index 511
    // and what was at index 1 moves to 0.
    if (h.size() >= kMaxHistory) h.erase(h.begin());
    h.push_back({date, {}});
    StrCopyW(h.back().text, text, GU_HISTORY_CHARS);
    CharCliBroadcast(GU_EVENT_HISTORY, reinterpret_cast<uintptr_t>(&h.back()));
}

void GuCliSetMotdText(const char16_t* text, const char16_t* author) {
    if (!text || !author || !pEnds(text, GU_MOTD_CHARS) || !pEnds(author, GU_PLAYER_CHARS)) {
        LogPrintfA(kLogError, "GuCli: message of the day refused");
        return;
    }
    State& s = pS();
    StrCopyW(s.motd, text, GU_MOTD_CHARS);
    StrCopyW(s.motdAuthor, author, GU_PLAYER_CHARS);
    // Listeners get the State's own buffers, which the next message of the day overwrites.
    CharCliBroadcast(GU_EVENT_MOTD, reinterpret_cast<uintptr_t>(s.motd),
                     reinterpret_cast<uintptr_t>(s.motdAuthor));
}

void GuCliOutpostSet(const GuCliOutpost* record) {
    ASSERT(record);
    std::vector<GuCliOutpost>& o = pS().outposts;
    // Word 29 is the map id and the sort key; GuCliGetOutpostGuild searches by the same word.
    const uint32_t map = record->words[29];
    // Finds the first outpost whose map isn't below the new one, which is either the match to
    // replace or the place to insert: with maps 10 and 30, map 20 goes in before 30 and the order
    // holds.
    auto it = std::lower_bound(o.begin(), o.end(), map,
                               [](const GuCliOutpost& r, uint32_t m) { return r.words[29] < m; });
    if (it != o.end() && it->words[29] == map) {
        *it = *record;
    } else {
        if (!pRoom(o, "outpost")) return;
        o.insert(it, *record);
    }
    CharCliBroadcast(GU_EVENT_TERRITORIES);
}

void GuCliOnRequestDone(uint32_t transactionId, uint32_t error) { pDone(transactionId, error); }

// ---- Own guild ------------------------------------------------------------------------

uint32_t GuCliGetOwnGuildId() { return pS().own; }
const uint8_t* GuCliGetOwnGuildKey() { return pS().ownKey; }
const char16_t* GuCliGetOwnMemberName() { return pS().memberName[0] ? pS().memberName : nullptr; }
uint32_t GuCliGetOwnRank() { return pS().rank; }
uint32_t GuCliIsReady() { return pS().ready ? 1u : 0u; }
uint32_t GuCliGetHallGuild() { return pS().hallGuild; }
// At a status of 39 the caller gets GU_MAP_NONE even if a hall map is stored; from 40 on it gets
// the stored map.
uint32_t GuCliGetOwnGuildHallMap() {
    const GuCliGuild* g = pGuild(0);
    if (!g || g->words[kWordStatus] < kHallStatus) return GU_MAP_NONE;
    return pS().hallMap;
}
uint32_t GuCliGetOwnGuildValue176() { return pS().value176; }
uint32_t GuCliIsAllianceLeader() {
    const State& s = pS();
    // The test for 0 is needed: with no own guild and no leading guild, both indexes would be 0
    // and compare equal.
    return s.own != 0 && GuCliGetAllianceLeaderGuild() == s.own && s.rank == GU_RANK_LEADER ? 1u
                                                                                            : 0u;
}

// ---- Guild records ------------------------------------------------------------------

const char16_t* GuCliGetGuildName(uint32_t guild) {
    const GuCliGuild* g = pGuild(guild);
    return g ? g->name : nullptr;
}
const char16_t* GuCliGetGuildTag(uint32_t guild) {
    const GuCliGuild* g = pGuild(guild);
    return g && g->tag[0] ? g->tag : nullptr;
}
const uint32_t* GuCliGetGuildCape(uint32_t guild) {
    const GuCliGuild* g = pGuild(guild);
    // A stored cape stays hidden below status 20, so at 19 the caller gets null even with hasCape
    // set.
    if (!g || !g->hasCape || g->words[kWordStatus] < kCapeStatus) return nullptr;
    return g->cape;
}
uint32_t GuCliGetGuildStatus(uint32_t guild) { return pWord(guild, kWordStatus); }
uint32_t GuCliGetGuildStatusCode(uint32_t guild) {
    const GuCliGuild* g = pGuild(guild);
    return g ? g->statusCode : GU_STATUS_CODE_NONE;
}
uint32_t GuCliGetGuildMemberCount(uint32_t guild) { return pWord(guild, kWordMembers); }
uint32_t GuCliGetGuildFlag(uint32_t guild) { return pWord(guild, kWordFlags) & 1; }
// Tests the same bit as GuCliGuildHasFlag4 but gives 0 or 1, where that one gives 0 or 4. For a
// flags word of 5 this returns 1 and the other 4.
uint32_t GuCliGuildFlag2(uint32_t guild) { return (pWord(guild, kWordFlags) >> 2) & 1; }
uint32_t GuCliGuildHasFlag4(uint32_t guild) { return pWord(guild, kWordFlags) & 4; }
uint32_t GuCliGetGuildValue1(uint32_t guild) { return pWord(guild, kWordValue1); }
uint32_t GuCliGetGuildValue3(uint32_t guild) { return pWord(guild, kWordValue3); }
uint32_t GuCliGetGuildValue11(uint32_t guild) { return pWord(guild, kWordValue11); }

// Both outputs are written on either path; a guild without a record gives GU_FACTION_NONE and 0
// points.
void GuCliGetGuildFaction(uint32_t guild, uint32_t* faction, uint32_t* points) {
    ASSERT(faction && points);
    const GuCliGuild* g = guild != 0 || pS().own != 0 ? pGuild(guild) : nullptr;
    *faction = g ? g->words[kWordFaction] : GU_FACTION_NONE;
    *points = g ? g->words[kWordPoints] : 0;
}

// Without a guild argument the answer is the leading guild's faction, not the own guild's.
void GuCliGetGuildFaction(uint32_t* faction, uint32_t* points) {
    GuCliGetAllianceFaction(faction, points);
}

// ---- Alliance --------------------------------------------------------------------------

uint32_t GuCliGetAllianceLeaderGuild() {
    // Kind 3 marks the leading guild. If several entries had it, the earliest in the list would
    // win; 0 means there is none.
    for (const GuCliAllianceEntry& e : pS().alliance)
        if (e.kind == 3) return e.guild;
    return 0;
}
uint32_t GuCliGetLeadingGuild() { return GuCliGetAllianceLeaderGuild(); }

void GuCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
    ASSERT(faction && points);
    const uint32_t leader = GuCliGetAllianceLeaderGuild();
    // Has to return here, as guild 0 passed on would be taken for the own guild and give its
    // faction.
    if (leader == 0) {
        *faction = GU_FACTION_NONE;
        *points = 0;
        return;
    }
    GuCliGetGuildFaction(leader, faction, points);
}

uint32_t GuCliGetAllianceEntryKind(uint32_t guild) {
    const GuCliAllianceEntry* e = pAllianceEntry(guild);
    return e ? e->kind : 0;
}
const uint8_t* GuCliGetAllianceEntryKey(uint32_t guild) {
    const GuCliAllianceEntry* e = pAllianceEntry(guild);
    return e && e->hasKey ? e->key : nullptr;
}
// The walk starts with null and continues with the entry last returned. The index comes from that
// entry's distance to the start of the array, so it must still point into the list; once an entry
// is added or removed, the walk has to start over.
const GuCliAllianceEntry* GuCliNextAllianceEntry(const GuCliAllianceEntry* previous) {
    const std::vector<GuCliAllianceEntry>& a = pS().alliance;
    if (a.empty()) return nullptr;
    if (!previous) return &a[0];
    const size_t i = size_t(previous - a.data()) + 1;
    return i < a.size() ? &a[i] : nullptr;
}
// The cursor starts at 0 and counts the entries already given. As an index it survives a move of
// the array, but a removal before it makes the walk skip an entry.
const GuCliAllianceEntry* GuCliAllianceEnumGuilds(uint32_t* cursor) {
    ASSERT(cursor);
    const std::vector<GuCliAllianceEntry>& a = pS().alliance;
    return *cursor < a.size() ? &a[(*cursor)++] : nullptr;
}

// ---- Members, history, message of the day, invitations -------------------------------------

// Map walks in key order: the cursor counts the records already walked.
template <class T>
const T* pNext(const std::map<uint32_t, T>& table, uint32_t* cursor) {
    ASSERT(cursor);
    if (*cursor >= table.size()) return nullptr;
    // std::next steps from the start of the map, so the 100th record takes 99 steps and a full
    // walk grows with the square of the size. Removing a record already walked shifts the rest,
    // and one is skipped.
    return &std::next(table.begin(), (*cursor)++)->second;
}

const GuCliMember* GuCliNextMember(uint32_t* cursor) { return pNext(pS().members, cursor); }
const GuCliMember* GuCliGetMember(uint32_t memberId) {
    auto it = pS().members.find(memberId);
    return it == pS().members.end() ? nullptr : &it->second;
}
// Counts the roster without ranks below GU_RANK_MEMBER. GuCliGetGuildMemberCount reads the number
// stored in the guild record instead, so the two may differ.
uint32_t GuCliGetMemberCount() {
    uint32_t n = 0;
    for (const auto& m : pS().members)
        if (m.second.rank >= GU_RANK_MEMBER) ++n;
    return n;
}
// Index 0 is the oldest entry. The next GuCliHistoryAdd may move the entries, so the pointer
// shouldn't be kept.
const GuCliHistoryEntry* GuCliGetHistoryEntry(uint32_t index) {
    const std::vector<GuCliHistoryEntry>& h = pS().history;
    return index < h.size() ? &h[index] : nullptr;
}
const char16_t* GuCliGetMotd() { return pS().motd; }
const char16_t* GuCliGetMotdAuthor() { return pS().motdAuthor[0] ? pS().motdAuthor : pS().motd; }
const GuCliInvitation* GuCliNextInvitation(uint32_t* cursor) {
    return pNext(pS().invitations, cursor);
}
const GuCliInvitation* GuCliInviteEnum(uint32_t* cursor) { return GuCliNextInvitation(cursor); }
const GuCliInvitation* GuCliGetInvitation(uint32_t index) {
    auto it = pS().invitations.find(index);
    return it == pS().invitations.end() ? nullptr : &it->second;
}
// Null covers both an unknown invitation and one without a key.
const uint8_t* GuCliGetInvitationKey(uint32_t index) {
    const GuCliInvitation* r = GuCliGetInvitation(index);
    return r && r->hasKey ? r->key : nullptr;
}
uint32_t GuCliGetInvitationCount(uint32_t kind) {
    uint32_t n = 0;
    for (const auto& r : pS().invitations)
        if (r.second.kind == kind) ++n;
    return n;
}

// ---- Outposts ----------------------------------------------------------------------------

const GuCliOutpost* GuCliGetOutpostGuild(uint32_t mapId) {
    const std::vector<GuCliOutpost>& o = pS().outposts;
    auto it = std::lower_bound(o.begin(), o.end(), mapId,
                               [](const GuCliOutpost& r, uint32_t m) { return r.words[29] < m; });
    return it != o.end() && it->words[29] == mapId ? &*it : nullptr;
}

// ---- Requests ------------------------------------------------------------------------------

uint32_t GuCliRequest(uint32_t op, uintptr_t argument, uint32_t transactionId) {
    // Operation 0 must be stopped here, as op - 1 would wrap around. Operation 9 reads kOps[8]:
    // code 188 with a name, kind 1, from rank 4 up.
    ASSERTMSG(op >= 1 && op <= std::size(kOps), "GuCli: request operation out of range");
    const Op& o = kOps[op - 1];
    const State& s = pS();
    // Operation 1 takes rank 5 and above, operation 2 rank 5 alone.
    const bool rankOk = o.exact ? s.rank == o.minRank : s.rank >= o.minRank;
    // Operation 14 has no minimum rank but is refused, with the same error, while the own guild
    // leads the alliance.
    if (!rankOk || (op == 14 && s.own != 0 && GuCliGetAllianceLeaderGuild() == s.own)) {
        // Finishes the transaction here, as nothing is sent and so no answer would come.
        pDone(transactionId, GU_ERROR_RANK);
        return 0;
    }
    switch (o.arg) {
        case kNone: {
            const uintptr_t w[] = {o.code, transactionId};
            return CharMsgSend(w, 2);
        }
        case kName20:
        case kName32: {
            const char16_t* name = reinterpret_cast<const char16_t*>(argument);
            ASSERT(name);
            // The message field is a block of fixed size, so the units after the name are zeroed
            // rather than left as stack contents.
            char16_t field[GU_NAME_CHARS] = {};
            StrCopyW(field, name, o.arg == kName20 ? GU_PLAYER_CHARS : GU_NAME_CHARS);
            const uintptr_t w[] = {o.code, transactionId, reinterpret_cast<uintptr_t>(field),
                                   o.kind};
            // Only 188 and 199 carry the kind word; for the kName20 messages the count of 3 leaves
            // it out.
            return CharMsgSend(w, o.arg == kName20 ? 3 : 4);
        }
        case kInvitation: {
            // The argument is just the local index; the message carries the key and kind from the
            // record.
            const GuCliInvitation* r = GuCliGetInvitation(uint32_t(argument));
            if (!r) {
                pDone(transactionId, GU_ERROR_UNKNOWN_INDEX);
                return 0;
            }
            uint8_t key[16];
            std::memcpy(key, r->key, 16);
            // The array holds the key's address, not its bytes, so the key must live until
            // CharMsgSend returns.
            const uintptr_t w[] = {o.code, transactionId, reinterpret_cast<uintptr_t>(key),
                                   r->kind};
            return CharMsgSend(w, 4);
        }
        case kGuildIndex: {
            // 0 is tested apart because pGuild would resolve it to the own guild and let it
            // through.
            if (argument == 0 || !pGuild(uint32_t(argument))) {
                pDone(transactionId, GU_ERROR_UNKNOWN_INDEX);
                return 0;
            }
            const uintptr_t w[] = {o.code, transactionId, argument};
            return CharMsgSend(w, 3);
        }
    }
    return 0;
}

// Sends the request and leaves the stored text alone. What GuCliGetMotd returns changes when
// GuCliSetMotdText is called, as pOnMotd does on the server's message.
uint32_t GuCliSetMotd(const char16_t* text, uint32_t transactionId) {
    ASSERT(text);
    if (pS().rank < GU_RANK_OFFICER) {
        pDone(transactionId, GU_ERROR_RANK);
        return 0;
    }
    char16_t field[GU_MOTD_CHARS] = {};
    StrCopyW(field, text, GU_MOTD_CHARS);
    const uintptr_t w[] = {198, transactionId, reinterpret_cast<uintptr_t>(field)};
    return CharMsgSend(w, 3);
}
