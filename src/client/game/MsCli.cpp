/*
 * Holds what the client knows of its map instance, teams, matches, score boxes and account, and
 * carries a connect request through to a running view. pStart asks for a game server; the posted
 * answers reach pOnServerFound, which connects, and pOnConnected, which waits for the instance
 * message; pEnterInstance then shows the loading screen and MsCliOnFrame loads the map and starts
 * the view. Two counters in the shared State, connectStep and entryStep, say how far this has
 * come, and each stage tests its own so that a late answer is dropped. Changes go out as
 * broadcasts, and the getters read the same State. MsCliStartListener has to run before posted
 * events and frames can drive any of it.
 */
#include "client/game/MsCli.h"

#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliWorld.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCliTourn.h"
#include "client/core/EvtApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcGameCmd.h"

namespace {

// A held match with the texts its record points at.
struct Match {
    // The team names in the record point into names below, so a Match sits behind a unique_ptr and
    // is never moved itself: moving a short string would leave those pointers at the old place.
    ObserveMatch record{};
    std::u16string names[2];
};

// The label and value pointers of the record lead into the two strings here, so a filled Box must
// not be copied elsewhere; it stays in the fixed array of State.
struct Box {
    uint32_t present = 0;
    uint32_t start = 0;  // ms when it arrived
    ScoreBoxRecord record{};
    std::u16string label;
    std::u16string value;
};

struct Bar {
    uint32_t present = 0;
    MsCliProgressBar record{};
    std::u16string name;
    std::u16string tip;
    // Tells a bar without a tip (null for readers) from one whose tip is the empty string.
    uint32_t hasTip = 0;
};

struct FeatList {
    // When the list arrived, in ms; MsCliFeatRequest judges by it whether the list is still fresh.
    uint32_t time = 0;
    std::vector<std::vector<uint32_t>> entries;
};

// The words of the last game-server request, kept for a retry.
struct ServerRequest {
    // a starts from an MS_CONNECT_ code, with the server kind from bit 8 up for a district
    // request. The other words depend on that code.
    uint32_t a, b, c, territory, f;
    // Holds the guild key of a guild request and zeros for the other kinds.
    uint8_t value[16];
};

// What a connection that came up needs to be made again.
struct Reconnect {
    // The character the connection was made for; MsCliHasReconnectRecord compares it, so that one
    // character does not take up the connection of another.
    uint8_t key[16];
    ExeAddr address;
    uint32_t words[5];  // a, b of the server's answer; c, d, e of the connect
    ServerRequest request;
};

// A new request passes through both steps, while MsCliReconnect already has an address and starts
// at kConnecting.
enum : uint32_t { kIdle = 0, kFindingServer = 1, kConnecting = 2 };
// Steps of entering an instance: the loading screen is up, it has been drawn
// (the map loads on the next frame), the map is loaded (the view starts next).
// A play connection waits for the instance message first.
enum : uint32_t {
    kEntryNone = 0,
    kEntryShown = 1,
    kEntryDrawn = 2,
    kEntryLoaded = 3,
    kEntryAwaiting = 4
};
// The highest region the message handlers accept; it is also the region State starts with.
constexpr uint32_t kDistrictRegionNone = 18;

struct State {
    MsCliServerCalls calls{};
    uint32_t listening = 0;
    uint32_t connectStep = kIdle;
    uint32_t creation = 0;  // the pending connection is for character creation
    uint32_t connected = 0;
    uint32_t connectedCreation = 0;  // the connection up is for character creation
    uint32_t hasLast = 0;
    // The last request made by pStart. A reconnect sets connecting but leaves this one alone, so a
    // retry afterwards repeats the last real request.
    ServerRequest last{};
    ServerRequest connecting{};  // the request of the connection under way
    uint32_t entryStep = kEntryNone;
    uint32_t lastCreation = 0;
    uint32_t hasReconnect = 0;
    Reconnect reconnect{};
    uint32_t hasAddress = 0;
    ExeAddr address{};
    // The map ids start as MS_MAP_NONE, which MsCliSetInstance refuses, so these values last only
    // until the first accepted instance.
    MsCliInstance instance{2, MS_MAP_NONE, MS_MAP_NONE, 0, 0, 0, 0, 0, 0, -1, 18, 0};
    uint32_t observing = 0;
    int32_t territory = 0;
    int32_t accountTerritory = 0;
    uint32_t loadState = 0;
    uint32_t chapters[3] = {};  // normal, PvP, third
    uint32_t chaptersStale = 1;
    uint8_t characterKey[16] = {};
    char16_t characterName[MS_NAME_CHARS] = {};
    char16_t email[MS_EMAIL_CHARS] = {};
    uint32_t textLanguage = 0;
    uint32_t audioLanguage = 0;
    // Ordered maps: MsCliGetTeamKeys and MsCliGetTeamAgents list their ids in ascending order.
    std::map<uint32_t, MsCliTeam> teams;
    std::map<uint32_t, uint32_t> agentTeams;
    // Matches gather here while a list is coming in. Readers see only the matches below, which
    // MsCliOnObserveEnd replaces in one go.
    std::vector<std::unique_ptr<Match>> pending;
    std::vector<std::unique_ptr<Match>> matches;
    uint32_t observeRequested = 0;
    uint32_t observeTime = 0;
    Box boxes[MS_SCORE_BOXES];
    std::map<uint64_t, FeatList> feats;
    Bar bars[MS_PROGRESS_BARS];
    std::vector<std::vector<uint32_t>> progress;
    // The clock's value at the moment clockSetAt; the current time is worked out from the two on
    // each read.
    uint32_t clockMs = 0;
    uint32_t clockSetAt = 0;
    uint32_t mapFile = 0;
    uint32_t missionId = 0;
    uint32_t reported = 0;  // the entered map's agents are all reported
    // The connection of the map being left was lost while the travel's new
    // one is under way: the world counts as left only if that one fails.
    uint32_t travelLost = 0, travelLostReason = 0;
    // An instance that came before the connection's completion.
    MsCliInstance early{};
    // The map file and mission that belong to early, valid while hasPending is set.
    uint32_t pendingFile = 0, pendingMission = 0, hasPending = 0;
};

// The state lives in a property slot that MsCliShutdown deletes, so no reference or pointer into
// it may be kept beyond that.
State& pS() { return PropSlotValue<State, PROP_SLOT_MISSION>(); }

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }

// The first word is the message code and the rest are its fields in the order of the definition. A
// string travels as the address of its characters.
void pSend(std::initializer_list<uintptr_t> words) {
    CharMsgSend(std::data(words), uint32_t(words.size()));
}

void pRequireMatchInstance() {
    ASSERTMSG(pS().instance.type == 1, "MsCli: team query outside a match instance");
}

const MsCliTeam* pTeam(uint32_t teamId) {
    const State& s = pS();
    auto it = s.teams.find(teamId);
    return it == s.teams.end() ? nullptr : &it->second;
}

// A text field of chars 16-bit characters, read whole; the text ends at its
// first 0 or at the field's end.
std::u16string pText(ByteReader& r, uint32_t chars) {
    std::u16string out;
    bool ended = false;
    for (uint32_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(r.U16());
        // Reading goes on after the end mark so that the reader stops at the next field. A field
        // of 4 characters holding A, 0, x, y gives "A" and still uses 8 bytes.
        ended = ended || c == 0;
        if (!ended) out.push_back(c);
    }
    return out;
}

// ---- Message definitions ----------------------------------------------------------------

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
// 28 bytes, the seven 32-bit words MsCliOnObserveMatch reads one by one.
constexpr MsgFieldDesc Cape = MsgField(MSG_FIELD_BLOCK, 28);
constexpr MsgFieldDesc TeamName = MsgField(MSG_FIELD_STRING, MS_TEAM_NAME_CHARS, 1);
constexpr MsgFieldDesc BoxText = MsgField(MSG_FIELD_STRING, MS_SCORE_TEXT_CHARS, 1);

// The messages sent: 145 creates a character, 147 asks for feats, 148 joins a match and 150 asks
// for the match list. The field order here has to agree with the words given to pSend.
constexpr MsgDef k145[] = {145, MsgField(MSG_FIELD_STRING, MS_NAME_CHARS, 1), U32, U32};
constexpr MsgDef k147[] = {147, U32, U32};
constexpr MsgDef k148[] = {148, U32};
constexpr MsgDef k150[] = {150};

// One match: id, map, minutes, type, event, a word, team count, then two
// teams {colour, flags, cape, name}.
constexpr MsgDef kR19f[] = {0x19f, U32, U32,  U32,      U32, U32, U32,  U32,
                            U32,   U32, Cape, TeamName, U32, U32, Cape, TeamName};
// Has no fields; its arrival alone closes the list of matches sent before it.
constexpr MsgDef kR1a0[] = {0x1a0};
// Key, name, one word, then the length of the data and the data itself. MsCliOnCharacterCreated
// reads in this order, so both must change together.
constexpr MsgDef kR1b0[] = {GAME_MSG_CHAR_CREATED,
                            MsgField(MSG_FIELD_BLOCK, 16),
                            MsgField(MSG_FIELD_STRING, MS_NAME_CHARS, 1),
                            U32,
                            MsgField(MSG_FIELD_COUNT, MS_CREATED_DATA_MAX),
                            MsgField(MSG_FIELD_VARBLOCK, 0)};
constexpr MsgDef kR1b1[] = {GAME_MSG_CHAR_CREATE_REFUSED, U32};
// The instance: map, map file, instance type, flags, district number and
// region, player, mission.
constexpr MsgDef kR175[] = {GAME_MSG_INSTANCE, U32, U32, U32, U32, U32, U32, U32, U32};
// The map change: the map to go to, its district number and region.
constexpr MsgDef kR210[] = {GAME_MSG_MAP_CHANGE, U32, U32, U32};
// One box: id, flags, clock limit, label, label colour, value, value colour,
// icon kind, icon team colour.
constexpr MsgDef kR1a6[] = {0x1a6, U32, U32, U32, BoxText, U32, BoxText, U32, U32, U32};

// Gives an array together with its size, so the registered field count cannot drift from the
// definition.
#define MS_DEF(d) d, uint32_t(std::size(d))
const MsgSendEntry kSend[] = {{MS_DEF(k145)}, {MS_DEF(k147)}, {MS_DEF(k148)}, {MS_DEF(k150)}};
const MsgRecvEntry kRecv[] = {
    {MS_DEF(kR19f), MsCliOnObserveMatch},  {MS_DEF(kR1a0), MsCliOnObserveEnd},
    {MS_DEF(kR1a6), MsCliOnScoreBox},      {MS_DEF(kR1b0), MsCliOnCharacterCreated},
    {MS_DEF(kR1b1), MsCliOnCreateRefused}, {MS_DEF(kR175), MsCliOnInstance},
    {MS_DEF(kR210), MsCliOnMapChange}};
#undef MS_DEF

}  // namespace

void MsCliRegister() {
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kRecv, uint32_t(std::size(kRecv)));
}

// MsCliStopListener reads and writes the state, so the slot has to be deleted last.
void MsCliShutdown() {
    MsCliStopListener();
    MsCliTournShutdown();
    PropSlotDelete<State, PROP_SLOT_MISSION>();
}

// ---- The instance ----------------------------------------------------------------------

void MsCliSetInstance(const MsCliInstance* instance) {
    ASSERT(instance != nullptr);
    // Only types 0 and 1 are accepted. A refused instance leaves the former one standing.
    if (instance->mapId >= MS_MAP_NONE || instance->type > 1) {
        LogPrintfA(kLogError, "MsCli: instance of map %u type %u ignored", instance->mapId,
                   instance->type);
        return;
    }
    pS().instance = *instance;
}

void MsCliSetObserving(uint32_t observing) { pS().observing = observing ? 1u : 0u; }
void MsCliSetLoadState(uint32_t state) { pS().loadState = state; }

uint32_t MsCliGetInstanceType() { return pS().instance.type; }
uint32_t MsCliGetMapId() { return pS().instance.mapId; }
uint32_t MsCliGetBaseMapId() { return pS().instance.baseMapId; }
uint32_t MsCliGetMapType() { return pS().instance.mapType; }
uint32_t MsCliGetMapFlags() { return pS().instance.mapFlags; }
uint32_t MsCliGetMapWord1() { return pS().instance.mapWord1; }
uint32_t MsCliIsMapKind5() { return pS().instance.mapKind == 5 ? 1u : 0u; }
uint32_t MsCliGetInstanceWord() { return pS().instance.instanceWord; }
uint32_t MsCliGetInstanceFlag1() { return (pS().instance.flags >> 1) & 1; }
uint32_t MsCliGetInstanceFlag2() { return (pS().instance.flags >> 2) & 1; }
// Reads the same bit as MsCliGetInstanceFlag1. The server sets it and the client clears it when
// the connection is lost, whereas State::connected follows the connection itself.
uint32_t MsCliIsConnected() { return (pS().instance.flags >> 1) & 1; }
int32_t MsCliGetDistrictNumber() { return pS().instance.districtNumber; }
uint32_t MsCliGetDistrictRegion() { return pS().instance.districtRegion; }
uint32_t MsCliGetLoadStateBit0() { return pS().loadState & 1; }
uint32_t MsCliGetPlayerId() { return pS().instance.playerId; }
uint32_t MsCliIsObserving() { return pS().observing; }

void MsCliSetTerritory(int32_t territory) { pS().territory = territory; }
void MsCliSetAccountTerritory(int32_t territory) { pS().accountTerritory = territory; }
int32_t MsCliGetTerritory() { return pS().territory; }

uint32_t MsCliChatUnrestricted() {
    const MsCliInstance& i = pS().instance;
    // Map type 4 or territory -2 is enough in any instance type. Otherwise the instance must be of
    // type 1 and either have map flag 0x40000 or be on map type 6.
    if (i.mapType == 4 || pS().territory == -2) return 1;
    return i.type == 1 && ((i.mapFlags & 0x40000) || i.mapType == 6) ? 1u : 0u;
}

uint32_t MsCliAltImages() {
    // Goes by the account's territory; the current one, which travel can change, plays no part.
    const int32_t t = pS().accountTerritory;
    return t == 5 || t == 6 ? 1u : 0u;
}

// ---- Account and character ----------------------------------------------------------------

void MsCliSetChapterMasks(uint32_t mask, uint32_t maskAlt, uint32_t mask3) {
    State& s = pS();
    s.chapters[0] = mask;
    s.chapters[1] = maskAlt;
    s.chapters[2] = mask3;
    // Cleared before the broadcast, so a listener that checks staleness already finds the new
    // masks valid.
    s.chaptersStale = 0;
    pBroadcast(MS_EVENT_CHAPTERS);
}
// Only marks the masks stale: their old values can still be read.
void MsCliClearChapterMasks() { pS().chaptersStale = 1; }
uint32_t MsCliChapterMasksStale() { return pS().chaptersStale; }
uint32_t MsCliGetChapterMask() { return pS().chapters[0]; }
uint32_t MsCliGetChapterMaskAlt() { return pS().chapters[1]; }
uint32_t MsCliGetChapterMask3() { return pS().chapters[2]; }

void MsCliSetCharacterKey(const uint8_t key[16]) {
    for (uint32_t i = 0; i < 16; ++i) pS().characterKey[i] = key[i];
}
const uint8_t* MsCliGetCharacterKey() { return pS().characterKey; }
void MsCliSetCharacterName(const char16_t* name) {
    // A null name is stored as the empty string, so the getter never returns null.
    StrCopyW(pS().characterName, name ? name : u"", MS_NAME_CHARS);
}
const char16_t* MsCliGetCharacterName() { return pS().characterName; }
void MsCliSetEmail(const char16_t* email) {
    StrCopyW(pS().email, email ? email : u"", MS_EMAIL_CHARS);
}
const char16_t* MsCliGetEmail() { return pS().email; }
void MsCliSetTextLanguage(uint32_t language) {
    // A language out of range is ignored without a log line and the former one stays.
    if (language < MS_LANGUAGES) pS().textLanguage = language;
}
void MsCliSetAudioLanguage(uint32_t language) {
    if (language < MS_LANGUAGES) pS().audioLanguage = language;
}
uint32_t MsCliGetTextLanguage() { return pS().textLanguage; }
uint32_t MsCliGetAudioLanguage() { return pS().audioLanguage; }

void MsCliCharacterCreate(const char16_t* name, const uint32_t words[2]) {
    ASSERT(name != nullptr && words != nullptr);
    // The field holds MS_NAME_CHARS characters including the closing 0, hence the strict
    // comparison.
    ASSERTMSG(StrLenW(name) < MS_NAME_CHARS, "MsCli: character name too long");
    pSend({145, reinterpret_cast<uintptr_t>(name), words[0], words[1]});
}

// ---- Teams -----------------------------------------------------------------------------------

void MsCliTeamSet(const MsCliTeam* team) {
    ASSERT(team != nullptr);
    // Id 0 means "no team" in MsCliAgentSetTeam, so a team cannot use it.
    if (team->id == 0 || team->colour >= MS_TEAM_COLORS) {
        LogPrintfA(kLogError, "MsCli: team %u (colour %u) ignored", team->id, team->colour);
        return;
    }
    MsCliTeam& t = pS().teams[team->id];
    t = *team;
    // The caller's name may fill the whole field; the forced end lets MsCliTeamGetName hand it out
    // as a terminated string.
    t.name[MS_TEAM_NAME_CHARS - 1] = 0;
}

// Team 0 takes the agent out of its team. The team need not be known yet, since the team getters
// have a default for an unknown id.
void MsCliAgentSetTeam(uint32_t agentId, uint32_t teamId) {
    if (agentId == 0) return;
    if (teamId == 0)
        pS().agentTeams.erase(agentId);
    else
        pS().agentTeams[agentId] = teamId;
}

void MsCliTeamsClear() {
    pS().teams.clear();
    pS().agentTeams.clear();
}

uint32_t MsCliGetTeamCount() {
    pRequireMatchInstance();
    return uint32_t(pS().teams.size());
}

void MsCliGetTeamKeys(Array<uint32_t>* out) {
    pRequireMatchInstance();
    for (const auto& [id, team] : pS().teams) out->Append(id);
}

void MsCliGetTeamAgents(Array<uint32_t>* out) {
    pRequireMatchInstance();
    for (const auto& [agent, team] : pS().agentTeams) out->Append(agent);
}

uint32_t MsCliGetAgentTeam(uint32_t agentId, uint32_t) {
    pRequireMatchInstance();
    const State& s = pS();
    auto it = s.agentTeams.find(agentId);
    // 0 covers both an unknown agent and one without a team.
    return it == s.agentTeams.end() ? 0u : it->second;
}

uint32_t MsCliTeamGetColor(uint32_t teamId) {
    const MsCliTeam* t = pTeam(teamId);
    return t ? t->colour : 0u;
}
const uint32_t* MsCliTeamGetGuildCape(uint32_t teamId) {
    const MsCliTeam* t = pTeam(teamId);
    // Null for a team that is unknown and for one that has no cape, so a caller needs a single
    // test.
    return t && t->hasCape ? t->cape : nullptr;
}
const char16_t* MsCliTeamGetName(uint32_t teamId) {
    pRequireMatchInstance();
    const MsCliTeam* t = pTeam(teamId);
    return t ? t->name : u"";
}
uint32_t MsCliTeamGetState(uint32_t teamId) {
    const MsCliTeam* t = pTeam(teamId);
    // Unlike the other numbers, the state of an unknown team is 7 and not 0.
    return t ? t->state : 7u;
}
uint32_t MsCliTeamGetRank(uint32_t teamId) {
    const MsCliTeam* t = pTeam(teamId);
    return t ? t->rank : 0u;
}
uint32_t MsCliTeamGetRating(uint32_t teamId) {
    const MsCliTeam* t = pTeam(teamId);
    return t ? t->rating : 0u;
}
uint32_t MsCliTeamGetNumber(uint32_t teamId) {
    pRequireMatchInstance();
    const MsCliTeam* t = pTeam(teamId);
    return t ? t->number : 0u;
}

// ---- Observable matches ----------------------------------------------------------------------

void MsCliObserveRequestList() {
    State& s = pS();
    const uint32_t now = TimeGetMs();
    // Within the interval nothing is sent, and the broadcast points the caller to the list already
    // held. The unsigned difference survives the wrap of the ms counter: from 0xFFFFFFF0 to 0x10
    // is 32 ms. observeRequested lets the very first request through whatever the time is.
    if (s.observeRequested && int32_t(now - s.observeTime) < int32_t(MS_OBSERVE_INTERVAL)) {
        pBroadcast(MS_EVENT_OBSERVE_LIST);
        return;
    }
    s.observeRequested = 1;
    s.observeTime = now;
    pSend({150});
}

uint32_t MsCliObserveGetCount() { return uint32_t(pS().matches.size()); }

// The pointer stays good until the next MsCliOnObserveEnd, which frees the matches of the old
// list.
const ObserveMatch* MsCliObserveGetMatchAt(uint32_t index) {
    const auto& m = pS().matches;
    return index < m.size() ? &m[index]->record : nullptr;
}

const ObserveMatch* MsCliObserveGetMatch(uint32_t matchId) {
    for (const auto& m : pS().matches)
        if (m->record.id == matchId) return &m->record;
    return nullptr;
}

// The match has to be in the finished list; one still pending does not count.
void MsCliObserveJoin(uint32_t matchId) {
    ASSERTMSG(MsCliObserveGetMatch(matchId) != nullptr, "MsCli: unknown match");
    pSend({148, matchId});
}

uint32_t MsCliOnObserveMatch(const uint32_t* message, void*) {
    ByteReader m(message, MS_MSG_OBSERVE_SIZE);
    m.U32();  // the message code
    State& s = pS();
    auto match = std::make_unique<Match>();
    ObserveMatch& r = match->record;
    r.id = m.U32();
    r.mapId = m.U32();
    r.minutes = m.U32();
    r.type = m.U32();
    r.event = m.U32();
    r.word5 = m.U32();
    r.teamCount = m.U32();
    // The map and the type index the UI's tables; the list is held to its cap.
    if (r.id == 0 || r.mapId >= MS_MAP_NONE || r.type >= MS_OBSERVE_TYPES) {
        LogPrintfA(kLogError, "MsCli: match %u (map %u, type %u) ignored", r.id, r.mapId, r.type);
        return 1;
    }
    // The count is of matches already accepted, so refused ones take no room in the list.
    if (s.pending.size() >= MS_OBSERVE_MAX) {
        LogPrintfA(kLogError, "MsCli: match %u beyond the list's %u matches ignored", r.id,
                   MS_OBSERVE_MAX);
        return 1;
    }
    for (uint32_t t = 0; t < 2; ++t) {
        ByteReader q = m.Sub(MS_MSG_OBSERVE_TEAM_SIZE);
        ObserveTeam& team = r.teams[t];
        team.colour = q.U32();
        if (team.colour >= MS_TEAM_COLORS) {
            LogPrintfA(kLogError, "MsCli: team colour %u of match %u ignored", team.colour, r.id);
            // A bad colour costs the team only its colour, while a bad map or type above drops the
            // whole match.
            team.colour = 0;
        }
        // Bit 0 is the flag and bit 1 the cape: 3 sets both, 2 sets only the cape. The cape words
        // follow in either case and have to be read.
        const uint32_t flags = q.U32();
        team.flag = flags & 1;
        team.hasCape = (flags >> 1) & 1;
        for (uint32_t i = 0; i < 7; ++i) team.cape[i] = q.U32();
        match->names[t] = pText(q, MS_TEAM_NAME_CHARS);
        team.name = match->names[t].c_str();
    }
    // Moves only the owning pointer, so the name pointers set above remain valid when the vector
    // grows.
    s.pending.push_back(std::move(match));
    return 1;
}

uint32_t MsCliOnObserveEnd(const uint32_t*, void*) {
    State& s = pS();
    s.matches = std::move(s.pending);
    // A moved-from vector has no promised content, so it is emptied to let the next list start at
    // zero. An end message with no matches before it therefore empties the visible list.
    s.pending.clear();
    pBroadcast(MS_EVENT_OBSERVE_LIST);
    return 1;
}

// ---- Score boxes -------------------------------------------------------------------------------

uint32_t MsCliOnScoreBox(const uint32_t* message, void*) {
    ByteReader m(message, MS_MSG_SCORE_BOX_SIZE);
    m.U32();  // the message code
    const uint32_t id = m.U32();
    if (id >= MS_SCORE_BOXES) {
        LogPrintfA(kLogError, "MsCli: score box %u ignored", id);
        return 1;
    }
    // The box is overwritten in place: a second message for the same id replaces its content and
    // restarts its time.
    Box& box = pS().boxes[id];
    ScoreBoxRecord& r = box.record;
    r.flags = m.U32();
    r.clockLimit = m.U32();
    box.label = pText(m, MS_SCORE_TEXT_CHARS);
    r.labelColour = m.U32();
    box.value = pText(m, MS_SCORE_TEXT_CHARS);
    // Taken only after both strings have been assigned, because an assignment may move their
    // characters.
    r.label = box.label.c_str();
    r.value = box.value.c_str();
    r.valueColour = m.U32();
    r.iconKind = m.U32();
    r.iconTeamColour = m.U32();
    if (r.iconTeamColour >= MS_TEAM_COLORS) {
        LogPrintfA(kLogError, "MsCli: icon colour %u of score box %u ignored", r.iconTeamColour,
                   id);
        r.iconTeamColour = 0;
    }
    box.present = 1;
    box.start = TimeGetMs();
    pBroadcast(MS_EVENT_SCORE_BOX, id, reinterpret_cast<uintptr_t>(&box.record));
    return 1;
}

uint32_t MsCliGetScoreBoxTime(uint32_t boxId) {
    if (boxId >= MS_SCORE_BOXES) return 0;
    const Box& box = pS().boxes[boxId];
    // Flag 2 marks a box with a clock. With a limit of 60000 ms, 45000 ms after arrival gives
    // 15000 left and 61000 ms gives 0; with limit 0 the elapsed time counts up instead.
    if (!box.present || !(box.record.flags & 2)) return 0;
    const uint32_t elapsed = TimeGetMs() - box.start;
    if (box.record.clockLimit == 0) return elapsed;
    return elapsed >= box.record.clockLimit ? 0u : box.record.clockLimit - elapsed;
}

const ScoreBoxRecord* MsCliGetScoreBox(uint32_t boxId) {
    if (boxId >= MS_SCORE_BOXES || !pS().boxes[boxId].present) return nullptr;
    // Points into the state: the next message for this box changes the record under the reader,
    // and removal clears it.
    return &pS().boxes[boxId].record;
}

void MsCliScoreBoxRemove(uint32_t boxId) {
    if (boxId >= MS_SCORE_BOXES || !pS().boxes[boxId].present) return;
    // Cleared before the broadcast, so a listener that asks for the box gets null.
    pS().boxes[boxId] = Box{};
    pBroadcast(MS_EVENT_SCORE_BOX_GONE, boxId);
}

// ---- Progress bars, the progress list and the mission clock ---------------------------------

namespace {
std::u16string pBounded(const char16_t* text) {
    std::u16string out;
    // One place is left for a closing 0, so at most MS_PROGRESS_TEXT_CHARS - 1 characters are
    // kept. A null text gives an empty string.
    for (uint32_t i = 0; text && i + 1 < MS_PROGRESS_TEXT_CHARS && text[i]; ++i)
        out.push_back(text[i]);
    return out;
}
}  // namespace

void MsCliProgressBarSet(const MsCliProgressBar* bar) {
    ASSERT(bar != nullptr);
    if (bar->id >= MS_PROGRESS_BARS) {
        LogPrintfA(kLogError, "MsCli: progress bar %u ignored", bar->id);
        return;
    }
    Bar& b = pS().bars[bar->id];
    // Has to be read before present is set below, or a new bar would be announced as changed.
    const bool added = !b.present;
    b.name = pBounded(bar->name);
    b.tip = pBounded(bar->tip);
    b.hasTip = bar->tip != nullptr;
    // This copy brings in the caller's text pointers, which the next two statements turn to the
    // bar's own strings.
    b.record = *bar;
    b.record.name = b.name.c_str();
    b.record.tip = b.hasTip ? b.tip.c_str() : nullptr;
    b.present = 1;
    pBroadcast(added ? MS_EVENT_BAR_ADDED : MS_EVENT_BAR_CHANGED, bar->id);
}

void MsCliProgressBarRemove(uint32_t barId) {
    if (barId >= MS_PROGRESS_BARS || !pS().bars[barId].present) return;
    // Sent before the bar is cleared, so listeners can still read it; score boxes do this the
    // other way round.
    pBroadcast(MS_EVENT_BAR_REMOVED, barId);
    pS().bars[barId] = Bar{};
}

// The output is cleared first, so a result of 0 leaves an empty record. The texts of a filled one
// still belong to the state and change with the bar.
uint32_t MsCliGetProgressBar(uint32_t barId, MsCliProgressBar* out) {
    ASSERT(out != nullptr);
    *out = MsCliProgressBar{};
    if (barId >= MS_PROGRESS_BARS || !pS().bars[barId].present) return 0;
    *out = pS().bars[barId].record;
    return 1;
}

void MsCliProgressSetEntries(uint32_t count, const uint32_t (*entries)[MS_PROGRESS_WORDS]) {
    auto& list = pS().progress;
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // A refused entry leaves no gap: if entry 1 of 0, 1 and 2 is dropped, entry 2 is found at
        // index 1.
        if (list.size() >= MS_PROGRESS_MAX || entries[i][19] >= 32) {
            LogPrintfA(kLogError, "MsCli: progress entry %u ignored", i);
            continue;
        }
        list.emplace_back(entries[i], entries[i] + MS_PROGRESS_WORDS);
    }
}

const uint32_t* MsCliGetProgressEntry(uint32_t index) {
    const auto& list = pS().progress;
    return index < list.size() ? list[index].data() : nullptr;
}

// The clock runs on from the value set: 60000 read 2500 ms later gives 62500.
void MsCliSetClock(uint32_t ms) {
    pS().clockMs = ms;
    pS().clockSetAt = TimeGetMs();
}

void MsCliGetClockMs(uint32_t* ms) {
    ASSERT(ms != nullptr);
    *ms = pS().clockMs + (TimeGetMs() - pS().clockSetAt);
}

// ---- Feats ------------------------------------------------------------------------------------

namespace {
// Board 2 with category 5 gives 0x0000000200000005. The cast comes before the shift because
// shifting a 32-bit value by 32 is undefined.
uint64_t pFeatKey(uint32_t board, uint32_t category) { return (uint64_t(board) << 32) | category; }
}  // namespace

void MsCliFeatRequest(uint32_t board, uint32_t category) {
    const State& s = pS();
    auto it = s.feats.find(pFeatKey(board, category));
    // A list younger than MS_FEAT_FRESH is announced again without a message. One that is older or
    // was never received is requested, and the broadcast waits for MsCliFeatSetEntries.
    if (it != s.feats.end() && TimeGetMs() - it->second.time < MS_FEAT_FRESH) {
        pBroadcast(MS_EVENT_FEATS, board, category);
        return;
    }
    pSend({147, board, category});
}

void MsCliFeatSetEntries(uint32_t board, uint32_t category, uint32_t count,
                         const uint32_t (*entries)[MS_FEAT_WORDS]) {
    FeatList& list = pS().feats[pFeatKey(board, category)];
    // Set even when no entry is accepted, so an empty list also counts as fresh and is not asked
    // for at once.
    list.time = TimeGetMs();
    list.entries.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Word 6 counts the member names in words 7-14.
        if (entries[i][6] > 8) {
            LogPrintfA(kLogError, "MsCli: feat entry with %u members ignored", entries[i][6]);
            continue;
        }
        list.entries.emplace_back(entries[i], entries[i] + MS_FEAT_WORDS);
    }
    pBroadcast(MS_EVENT_FEATS, board, category);
}

const uint32_t* MsCliFeatGetEntry(uint32_t board, uint32_t category, uint32_t index) {
    const State& s = pS();
    auto it = s.feats.find(pFeatKey(board, category));
    // Tells neither case apart: a list never received and an index past its end both give null.
    if (it == s.feats.end() || index >= it->second.entries.size()) return nullptr;
    return it->second.entries[index].data();
}

// ---- Connections -------------------------------------------------------------------------

namespace {

// The server client's calls; a test's stand-in takes the place of each.
void pRequestGameServer(const ServerRequest& r) {
    State& s = pS();
    const auto request =
        s.calls.requestGameServer ? s.calls.requestGameServer : GcRequestGameServer;
    // The character name comes from the state and not from the request, so a retry goes out under
    // the name set at that time.
    request(r.a, r.b, r.c, r.territory, s.characterName, nullptr, r.value, r.f);
}

void pCancelRequests(uint32_t mask) {
    const State& s = pS();
    (s.calls.cancelRequests ? s.calls.cancelRequests : GcCancelRequestsByMask)(mask);
}

void pCancelGameRequests() { pCancelRequests(GC_CANCEL_GAME); }

void pConnect(uint32_t a, uint32_t b, const ExeAddr* address, uint32_t c, uint32_t d, uint32_t e) {
    const State& s = pS();
    (s.calls.connectGameServer ? s.calls.connectGameServer : GcConnectGameServer)(a, b, address, c,
                                                                                  d, e);
}

// Every new request starts here. It drops an entry under way and an instance that came early, but
// leaves connected alone: the map the player stands in stays until the next one is entered.
void pStart(const ServerRequest& r, uint32_t creation) {
    State& s = pS();
    s.entryStep = kEntryNone;
    s.hasPending = 0;
    s.last = r;
    s.connecting = r;
    s.hasLast = 1;
    s.lastCreation = creation;
    s.creation = creation;
    // Set before the request goes out, since pOnServerFound ignores an answer in any other step.
    s.connectStep = kFindingServer;
    pRequestGameServer(r);
}

void pFail(uint32_t code, const uint32_t (&words)[6]) {
    State& s = pS();
    // The steps are reset before any broadcast, so a listener may start a new connection from its
    // handler and nothing here overwrites it afterwards.
    s.connectStep = kIdle;
    s.creation = 0;
    s.hasPending = 0;
    if (s.travelLost) {
        // The travel failed after the map left behind lost its connection.
        s.travelLost = 0;
        s.reported = 0;
        // The loss held back during the travel is told first, then the result of the failed
        // connection.
        pBroadcast(MS_EVENT_WORLD_LEFT, s.travelLostReason);
    }
    MsCliConnectResult result{code, {}, code};
    MemCopy(result.words, words, sizeof(words));
    pBroadcast(MS_EVENT_CONNECT_RESULT, reinterpret_cast<uintptr_t>(&result));
}

void pOnServerFound(const GcGameServerRecord& r) {
    State& s = pS();
    if (s.connectStep != kFindingServer) return;  // cancelled meanwhile
    if (r.result != GC_OK) {
        pFail(r.result, {r.a, r.b, r.c, r.territory, r.f, r.lastWord});
        return;
    }
    // Kept even if the connection below fails, so MsCliGetServerAddress gives the last server
    // found and not proof of a connection.
    s.address = r.address;
    s.hasAddress = 1;
    s.connectStep = kConnecting;
    // The first two words come from the server's answer and the last three from the request that
    // is waiting for it.
    pConnect(r.a, r.b, &r.address, s.last.a, s.last.b, s.last.c);
}

// An instance that cannot be entered: the game server is left (its loss is
// not broadcast again) and the world counts as left.
void pEntryFailed() {
    State& s = pS();
    s.entryStep = kEntryNone;
    // Cleared before the requests are cancelled: a later GC_EVENT_GAME_LOST then finds no
    // connection and is ignored, so listeners hear of the loss once.
    s.connected = 0;
    s.reported = 0;
    s.travelLost = 0;
    s.instance.flags &= ~2u;
    // A world left this way is not to be rejoined, so its record goes too.
    MsCliDeleteReconnectRecord();
    pCancelRequests(GC_CANCEL_GAME_AND_LEAVE);
    pBroadcast(MS_EVENT_WORLD_LEFT, 0);
}

// Declared ahead because pOnConnected enters an instance that arrived before it.
void pEnterInstance(const MsCliInstance& i, uint32_t file, uint32_t mission);

void pOnConnected(const GcConnectGameRecord& r) {
    State& s = pS();
    // After a cancel, or when a newer request is still looking for its server, this answer is out
    // of date.
    if (s.connectStep != kConnecting) return;
    if (r.result != GC_OK) {
        pFail(r.result, {r.a, r.b, r.c, r.d, r.e, 0});
        return;
    }
    // Read out before the state is reset, because the rest of the function depends on it.
    const uint32_t creation = s.creation;
    s.connectStep = kIdle;
    s.creation = 0;
    s.connected = 1;
    s.connectedCreation = creation;
    // Only play connections can be made again; one for character creation leaves an older record
    // as it is.
    if (!creation) {
        MemCopy(s.reconnect.key, s.characterKey, 16);
        s.reconnect.address = r.address;
        const uint32_t words[5] = {r.a, r.b, r.c, r.d, r.e};
        MemCopy(s.reconnect.words, words, sizeof(words));
        s.reconnect.request = s.connecting;
        s.hasReconnect = 1;
    }
    MsCliConnectResult result{};
    pBroadcast(MS_EVENT_CONNECT_RESULT, reinterpret_cast<uintptr_t>(&result));
    if (creation) {
        pBroadcast(MS_EVENT_CREATION_READY);
        return;
    }
    // The current territory (-3) stays as it is.
    if (s.connecting.territory != GC_TERRITORY_CURRENT)
        s.territory = int32_t(s.connecting.territory);
    // The connection is up but the map is not known yet. MsCliOnInstance takes it from here,
    // unless its message came first and is waiting in early.
    s.entryStep = kEntryAwaiting;
    if (s.hasPending) {
        s.hasPending = 0;
        pEnterInstance(s.early, s.pendingFile, s.pendingMission);
    }
}

// A posted server event: {u32 code; u32; u32 size; size bytes}.
void pOnPosted(const EvtDispatchInfo* info, const void* data) {
    ByteReader r(data, info->size);
    const uint32_t code = r.U32();
    r.U32();
    const uint32_t size = r.U32();
    const uint8_t* payload = r.Take(size);
    // Fails when the event holds fewer bytes than its size word promises, and the event is then
    // dropped whole. A 4-byte payload needs an event of at least 16 bytes.
    if (!r.Ok()) return;
    MsCliOnServerEvent(code, payload, size);
}

void pOnFrameEvent(const EvtDispatchInfo*, const void*) { MsCliOnFrame(); }

}  // namespace

void MsCliSetServerCalls(const MsCliServerCalls* calls) {
    pS().calls = calls ? *calls : MsCliServerCalls{};
}

void MsCliStartListener() {
    State& s = pS();
    // Makes a second call harmless; the handlers would otherwise be added twice and each frame
    // would advance the entry by two steps.
    if (s.listening) return;
    EvtAddHandler(EVT_POSTED, pOnPosted, 0);
    EvtAddHandler(EVT_FRAME, pOnFrameEvent, 0);
    s.listening = 1;
}

void MsCliStopListener() {
    State& s = pS();
    // Without an event context there is nothing to remove the handlers from, so only the mark is
    // cleared.
    if (s.listening && EvtGetContextOrNull()) {
        EvtRemoveHandler(EVT_POSTED, pOnPosted);
        EvtRemoveHandler(EVT_FRAME, pOnFrameEvent);
    }
    s.listening = 0;
    MsCliDeleteReconnectRecord();
}

void MsCliOnServerEvent(uint32_t code, const void* data, uint32_t size) {
    switch (code) {
        case GC_EVENT_GAME_SERVER: {
            GcGameServerRecord r;
            // The size has to match exactly. The record is then copied out, so the payload needs
            // no alignment.
            if (size != sizeof(r)) return;
            MemCopy(&r, data, sizeof(r));
            pOnServerFound(r);
            return;
        }
        case GC_EVENT_CONNECT_GAME: {
            GcConnectGameRecord r;
            if (size != sizeof(r)) return;
            MemCopy(&r, data, sizeof(r));
            pOnConnected(r);
            return;
        }
        case GC_EVENT_GAME_LOST: {
            State& s = pS();
            ByteReader r(data, size);
            const uint32_t reason = r.U32();
            // The event carries exactly one word. Without a connection there is no world to leave,
            // which also covers a departure the client started itself.
            if (!r.Ok() || !r.AtEnd() || !s.connected) return;
            s.connected = 0;
            s.entryStep = kEntryNone;
            s.instance.flags &= ~2u;
            // A pending character creation is not travel: the world then counts as left at once,
            // as it does with no connection pending.
            if (s.connectStep != kIdle && !s.creation) {
                // Travelling on: the map stays until the next one is entered.
                s.travelLost = 1;
                s.travelLostReason = reason;
                return;
            }
            s.reported = 0;  // the world is left: no view to show on the next entry
            pBroadcast(MS_EVENT_WORLD_LEFT, reason);
            return;
        }
        default:
            return;
    }
}

// Takes at most one step a frame: the first frame after the loading screen only lets it be drawn,
// the second loads the map, and the view starts in the third or in a later one, once the agents
// are reported.
void MsCliOnFrame() {
    State& s = pS();
    switch (s.entryStep) {
        case kEntryShown:
            s.entryStep = kEntryDrawn;
            return;
        case kEntryDrawn: {
            const uint32_t map = s.instance.mapId;
            // A listener of the broadcast writes its outcome here. If none does it stays 0, which
            // counts as a failed load.
            uint32_t result = 0;
            MsCliMapLoadRecord load{s.mapFile, s.missionId, 0, 0, 0, 0, &result};
            pBroadcast(MS_EVENT_MAP_LOAD, reinterpret_cast<uintptr_t>(&load));
            if (s.entryStep != kEntryDrawn) return;  // ended while loading
            if (!result) {
                LogPrintfA(kLogError, "MsCli: map %u (file %u) did not load", map, s.mapFile);
                pEntryFailed();
                return;
            }
            s.entryStep = kEntryLoaded;
            // The views are ready: the agent messages held meanwhile apply.
            CharCliWorldMapReady();
            return;
        }
        case kEntryLoaded:
            // The report may come before, during or after the load, so the entry waits here for as
            // long as it takes.
            if (!s.reported) return;
            // Reset before the broadcast, so the view is started once for each entry.
            s.entryStep = kEntryNone;
            pBroadcast(MS_EVENT_VIEW_START);
            // What the server sent after "all reported" (the controlled
            // agent) reaches the view that now exists.
            CharCliWorldViewStarted();
            return;
        default:
            return;
    }
}

namespace {

// Enters the instance the server named: the instance facts, the character
// client's instance type, then the loading screen (the map loads two frames
// later).
void pEnterInstance(const MsCliInstance& i, uint32_t file, uint32_t mission) {
    State& s = pS();
    // Comes before the broadcast below, so listeners that ask for the map already get the new one.
    MsCliSetInstance(&i);
    CharCliSetInstanceType(i.type);
    s.mapFile = file;
    s.missionId = mission;
    // Leaving a map the player stood in (its agents all reported): the
    // loading screen shows the view being left.
    const uint32_t snapshot = s.reported ? 1u : 0u;
    // The old map's report must not start the new map's view, so the mark is taken back once
    // snapshot has used it.
    s.reported = 0;
    // The travel has succeeded, so the loss of the former connection is never announced.
    s.travelLost = 0;
    s.entryStep = kEntryShown;
    const uint32_t words[3] = {snapshot, i.mapId, 0};
    // The words lie on the stack, so listeners have to read them during the broadcast.
    pBroadcast(MS_EVENT_LOADING_SCREEN, reinterpret_cast<uintptr_t>(words));
}

}  // namespace

uint32_t MsCliOnMapChange(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR210);
    const uint32_t map = in.U32(), district = in.U32(), region = in.U32();
    const State& s = pS();
    // A connection for character creation has no map to leave, so it is refused like no connection
    // at all.
    if (!in.Ok() || map >= MS_MAP_NONE || region > kDistrictRegionNone || !s.connected ||
        s.connectedCreation) {
        LogPrintfA(kLogError, "MsCli: map change to map %u (region %u) ignored", map, region);
        return 1;
    }
    // The server moves the character: the other map is entered as any map
    // is, through the auth server's game server for it.
    MsCliTravelTarget t{};
    t.kind = 1;
    t.map = map;
    t.district = district;
    // The region goes into the language field, which MsCliConnectMission passes on as word f of
    // the request.
    t.language = int32_t(region);
    t.territory = GC_TERRITORY_CURRENT;
    MsCliConnectMission(&t);
    return 1;
}

uint32_t MsCliOnInstance(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR175);
    const uint32_t map = in.U32(), file = in.U32(), type = in.U32(), flags = in.U32();
    const int32_t district = int32_t(in.U32());
    const uint32_t region = in.U32(), player = in.U32(), mission = in.U32();
    State& s = pS();
    // Region 18 is still accepted. Map file 0 and player 0 are refused, as is a player above
    // CHAR_PLAYER_ID_MAX.
    if (!in.Ok() || map >= MS_MAP_NONE || file == 0 || type > 1 || region > kDistrictRegionNone ||
        player == 0 || player > CHAR_PLAYER_ID_MAX) {
        LogPrintfA(kLogError,
                   "MsCli: instance of map %u (file %u, type %u, region %u, player %u) ignored",
                   map, file, type, region, player);
        return 1;
    }
    // The server speaks as soon as the key exchange is done, which may be
    // before the connection's completion reaches the mission client.
    const bool connecting = s.connectStep == kConnecting && !s.creation;
    if (!connecting && (!s.connected || s.connectedCreation)) {
        LogPrintfA(kLogError, "MsCli: instance of map %u outside a play connection ignored", map);
        return 1;
    }
    // An id below MS_MAP_NONE may still lie past the rows of the table. The instance is then
    // entered with map type, flags and word 1 all 0.
    const ConstMapRow* row =
        map < ConstTableRowCount(CONST_TABLE_MAP) ? ConstMissionGetMap(map) : nullptr;
    MsCliInstance i{};
    i.type = type;
    i.mapId = i.baseMapId = map;
    i.mapType = row ? row[3] : 0;
    i.mapFlags = row ? row[4] : 0;
    i.mapWord1 = row ? row[1] : 0;
    // Bits 1 and 2 as the server gives them (bit 1 is also read as connected).
    i.flags = flags;
    i.districtNumber = district;
    i.districtRegion = region;
    i.playerId = player;
    // The agents that follow wait for the map.
    CharCliWorldBeginEntry();
    // The facts are only stored: entering now would be undone when pOnConnected sets entryStep to
    // kEntryAwaiting. A second early instance replaces the first.
    if (connecting) {
        s.early = i;
        s.pendingFile = file;
        s.pendingMission = mission;
        s.hasPending = 1;
        return 1;
    }
    pEnterInstance(i, file, mission);
    return 1;
}

uint32_t MsCliOnAgentsReported() {
    State& s = pS();
    // Noted in every step, since MsCliOnFrame looks at it only after the map has loaded.
    s.reported = 1;
    // 1 from the loading screen up to the view start; 0 while the instance message is still
    // awaited and when no entry is under way.
    return s.entryStep == kEntryShown || s.entryStep == kEntryDrawn || s.entryStep == kEntryLoaded;
}
uint32_t MsCliGetMapFileId() { return pS().mapFile; }
uint32_t MsCliGetMissionId() { return pS().missionId; }

// The words not set here stay 0, and the territory is left as it is.
void MsCliConnectCreation(uint32_t kindWord) {
    ServerRequest r{};
    r.a = MS_CONNECT_CREATION;
    r.b = kindWord;
    r.territory = GC_TERRITORY_CURRENT;
    pStart(r, 1);
}

void MsCliConnectMission(const MsCliDistrictRequest* request) {
    ASSERT(request != nullptr);
    ServerRequest r{};
    // The shift binds before the or, so server kind 0x102 adds 0x10200 to the code.
    r.a = MS_CONNECT_DISTRICT | request->serverKind << 8;
    r.b = request->map;
    r.c = request->district;
    r.territory = uint32_t(request->territory);  // -3: the current one
    r.f = uint32_t(request->language);
    pStart(r, 0);
}

void MsCliConnectMission(const MsCliTravelTarget* target) {
    ASSERT(target != nullptr);
    switch (target->kind) {
        case 0: {
            ServerRequest r{};
            r.a = MS_CONNECT_GUILD;
            r.b = target->map;
            r.c = target->district;
            r.territory = uint32_t(target->territory);
            // Lays the four key words out as the 16 bytes of value, bytes 0-3 from the first word
            // and 12-15 from the last.
            for (uint32_t i = 0; i < 4; ++i) ByteStore32(r.value + 4 * i, target->guildKey[i]);
            pStart(r, 0);
            return;
        }
        case 1: {
            // Maps of types 2, 14 and 18 need a district server.
            const uint32_t type =
                target->map < CONST_MAP_COUNT && target->map < ConstTableRowCount(CONST_TABLE_MAP)
                    ? ConstMissionGetMap(target->map)[3]
                    : 0;
            const uint32_t needs = type == 2 || type == 14 || type == 18 ? 1 : 0;
            const MsCliDistrictRequest d{MsCliDistrictServerKind(target->map, needs), target->map,
                                         target->territory, target->district, target->language};
            MsCliConnectMission(&d);
            return;
        }
        case 2: {
            // Server kind 1 with map 0, the current territory (-3), district 0 and language -1.
            const MsCliDistrictRequest d{1, 0, -3, 0, -1};
            MsCliConnectMission(&d);
            return;
        }
        default:
            LogPrintfA(kLogError, "MsCli: travel target of kind %u not connected", target->kind);
            return;
    }
}

// Skips the search for a server and connects straight to the stored address. 0 means there is no
// record and nothing was started.
uint32_t MsCliReconnect() {
    State& s = pS();
    if (!s.hasReconnect) return 0;
    const Reconnect& r = s.reconnect;
    s.creation = 0;
    s.entryStep = kEntryNone;
    // Lets pOnConnected treat this like the first connection: it applies the same territory and
    // stores the record anew with the same request.
    s.connecting = r.request;
    s.connectStep = kConnecting;
    pConnect(r.words[0], r.words[1], &r.address, r.words[2], r.words[3], r.words[4]);
    return 1;
}

void MsCliRetryConnect() {
    State& s = pS();
    if (!s.hasLast) return;
    // A copy, because pStart assigns s.last while it still reads its argument.
    const ServerRequest r = s.last;
    pStart(r, s.lastCreation);
}

// Ends the pending connection only; one that is already up stays. With the step back at idle, an
// answer already on its way is ignored, and no result is broadcast.
void MsCliCancelConnect() {
    State& s = pS();
    pCancelGameRequests();
    s.connectStep = kIdle;
    s.creation = 0;
}

// Leaving on purpose takes the same way as a failed entry: the record is dropped, the server left
// and the world reported as left with reason 0.
void MsCliLeaveWorld() {
    if (!pS().connected) return;
    pEntryFailed();
}

void MsCliCancelPending() {
    State& s = pS();
    // Unlike MsCliCancelConnect, this leaves the server client alone when nothing is pending.
    if (s.connectStep != kIdle) pCancelGameRequests();
    s.connectStep = kIdle;
    s.creation = 0;
}

uint32_t MsCliDistrictServerKind(uint32_t map, uint32_t word) {
    const uint32_t type = map < CONST_MAP_COUNT && map < ConstTableRowCount(CONST_TABLE_MAP)
                              ? ConstMissionGetMap(map)[3]
                              : 0;
    // The map type with bit 8 on top for a district server: type 14 with a word set gives 0x10E,
    // without it 14. A map outside the table counts as type 0.
    return type | (word ? 0x100u : 0u);
}

uint32_t MsCliIsBusy() { return pS().connectStep != kIdle ? 1u : 0u; }

uint32_t MsCliHasReconnectRecord(const uint8_t key[16]) {
    const State& s = pS();
    // A null key matches no record. 1 needs a record whose 16 key bytes all agree.
    return s.hasReconnect && key && MemCompare(s.reconnect.key, key, 16) == 0 ? 1u : 0u;
}

void MsCliDeleteReconnectRecord() {
    State& s = pS();
    s.hasReconnect = 0;
    // Clears the old key, address and request as well as the mark.
    s.reconnect = Reconnect{};
}

uint32_t MsCliGetServerAddress(ExeAddr* out) {
    const State& s = pS();
    if (!s.hasAddress) return 0;
    // A null out only asks whether an address is known.
    if (out) *out = s.address;
    return 1;
}

// ---- Character creation answers ----------------------------------------------------------

uint32_t MsCliOnCharacterCreated(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR1b0);
    MsCliCreatedRecord r{};
    in.Bytes(r.key, sizeof(r.key));
    for (char16_t& c : r.name) c = char16_t(in.U16());
    // All characters of the field are read as sent, so the end is forced in case the name fills
    // it.
    r.name[MS_NAME_CHARS - 1] = 0;
    r.word4 = in.U32();
    r.length = in.U32();
    // Takes the full block whatever the length says; only the first r.length bytes are the
    // character's data.
    r.data = in.Take(MS_CREATED_DATA_MAX);
    // After this check listeners may read r.length bytes from r.data. The record is a local, so
    // they have to copy what they keep.
    if (!in.Ok() || r.length > MS_CREATED_DATA_MAX) {
        LogPrintfA(kLogError, "MsCli: a created character's answer is damaged");
        return 0;
    }
    pBroadcast(MS_EVENT_CREATED, reinterpret_cast<uintptr_t>(&r));
    return 1;
}

uint32_t MsCliOnCreateRefused(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR1b1);
    const uint32_t code = in.U32();
    // A cut-off refusal returns 0 and is not broadcast, so listeners never see an invented code.
    if (!in.Ok()) return 0;
    pBroadcast(MS_EVENT_CREATE_REFUSED, code);
    return 1;
}
