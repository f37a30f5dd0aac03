#pragma once
// The party client: the own party and the other parties the server shows
// (players, henchmen, heroes, minions), the party client's flag word, the
// invitations, the battle records, the party search entries and the party
// session counter; and the party and travel requests to the game server
// (protocol 0). The receive side fills the state through the PyCliSet*/
// PyCliParty*/PyCliOn* calls, which broadcast the interface events; incoming
// game messages 0x1bb, 0x1bc, 0x2b8-0x2bd, 0x2d5, 0x2d6 and 0x2dd-0x2df are
// registered by PyCliRegister.
//
//   GameSetBroadcast(proc);   PyCliRegister();
//   PyCliSetOwnParty(12);      PyCliPartyAddPlayer(12, 7, 1);
//   PyCliFindPlayer(0, 7, &index);   // party 0 is always the own party

#include <cstdint>
#include <vector>

#include "Base/rtl/Array.h"
#include "client/game/GameBroadcast.h"

constexpr uint32_t PY_NAME_CHARS = 20;
constexpr uint32_t PY_ENTRY_TEXT_CHARS = 65;  // texts of up to 64 characters
constexpr uint32_t PY_SEARCH_TEXT_CHARS = 32;
constexpr uint32_t PY_MAP_NONE = 877;
constexpr uint32_t PY_MEMBERS_MAX = 64;  // entries of one list of a party

// Flag word bits.
enum : uint32_t {
    PY_FLAG_START_PENDING = 1u << 0,
    PY_FLAG_ENTER_CANCEL_PENDING = 1u << 1,
    PY_FLAG_ENTER_PENDING = 1u << 2,
    PY_FLAG_PENDING = 7,
    PY_FLAG_MODE = 1u << 4,
    PY_FLAG_REDIRECT = 1u << 5,
    PY_FLAG_6 = 1u << 6,
    PY_FLAG_MAY_REQUEST = 1u << 7,
    PY_FLAG_8 = 1u << 8,
};

enum : uint32_t {
    PY_EVENT_OWN_PARTY = 0x10000111,  // {party id}
    PY_EVENT_BATTLE_RECORDS = 0x10000113,
    PY_EVENT_FLAG6 = 0x10000115,             // {1 or 0}
    PY_EVENT_REFUSED = 0x10000116,           // {text id}
    PY_EVENT_MODE = 0x10000117,              // {mode}
    PY_EVENT_HENCHMAN_ADDED = 0x10000118,    // {party id, entry}
    PY_EVENT_HENCHMAN_REMOVED = 0x10000119,  // {party id, agent id}
    PY_EVENT_HERO_ADDED = 0x1000011b,        // {party id, entry}
    PY_EVENT_HERO_REMOVED = 0x1000011c,      // {record {party id, agent, owner}}
    PY_EVENT_INVITE_RECEIVED = 0x1000011d,   // {invitation id}
    PY_EVENT_INVITE_SENT = 0x1000011e,       // {invitation id}
    PY_EVENT_FLAG7 = 0x1000011f,
    PY_EVENT_PLAYER_ADDED = 0x10000120,    // {party id, entry}
    PY_EVENT_PLAYER_PRESENT = 0x10000121,  // {0, entry}
    PY_EVENT_PLAYER_ABSENT = 0x10000123,   // {0, entry}
    PY_EVENT_PLAYER_REMOVED = 0x10000125,  // {party id, player id}
    PY_EVENT_PLAYER_CHOICE = 0x10000126,   // {party id, entry}
    PY_EVENT_SESSION = 0x10000127,         // {1 when active, 0 when it ended}
    PY_EVENT_FLAG8 = 0x10000128,
    PY_EVENT_OPTIONS = 0x1000012b,  // {option list}
    PY_EVENT_REDIRECT = 0x1000012c,
    PY_EVENT_INVITE_REMOVED = 0x1000012e,  // {invitation id, list kind}
    PY_EVENT_EXTRA_COUNT = 0x1000012f,     // {party id, count}
    PY_EVENT_START_ANSWER = 0x10000137,    // {record {code, kind, text}}
    PY_EVENT_MINION_ADDED = 0x10000138,    // {party id, pointer to agent id}
    PY_EVENT_MINION_REMOVED = 0x10000139,  // {party id, agent id}
};

namespace PartyClient {
struct Player {
    uint32_t playerId;
    uint32_t target;  // agent called as target, 0 none
    uint32_t flags;   // bit 0 present, bit 1 the player's own choice flag
};
struct Henchman {
    uint32_t agentId;
    char16_t name[PY_NAME_CHARS];
    uint32_t words[2];
};
struct Hero {
    uint32_t agentId;
    uint32_t ownerId;
    uint32_t heroId;
    uint32_t words[3];
};
struct Party {
    uint32_t id;
    std::vector<Player> players;
    std::vector<Henchman> henchmen;
    std::vector<Hero> heroes;
    std::vector<uint32_t> minions;
    uint32_t extraCount;
};
}  // namespace PartyClient
static_assert(sizeof(PartyClient::Player) == 12, "player entry");
static_assert(sizeof(PartyClient::Henchman) == 52, "henchman entry");
static_assert(sizeof(PartyClient::Hero) == 24, "hero entry");

struct PyCliBattleRecord {
    uint32_t id;
    uint32_t type;  // 0-10
    char16_t name[32];
    uint32_t word18;
    uint32_t number;
    uint32_t progressKey;
};

// A party search entry (148 bytes).
struct PyCliSearchEntry {
    uint32_t id;
    uint32_t category;  // 0-4
    uint32_t flags;
    uint32_t districtNumber;
    uint32_t districtRegion;
    uint32_t partySize;
    uint32_t secondCount;
    char16_t description[PY_SEARCH_TEXT_CHARS];
    char16_t leader[PY_NAME_CHARS];
    uint32_t primary;
    uint32_t secondary;
    uint32_t level;
    uint32_t sortKey;
};
static_assert(sizeof(PyCliSearchEntry) == 148, "party search entry");
constexpr uint32_t PY_SEARCH_CATEGORIES = 5;
constexpr uint32_t PY_SEARCH_MAX = 512;   // entries held
constexpr uint32_t PY_RECORDS_MAX = 512;  // battle records held

enum : uint32_t {
    PY_EVENT_SEARCH_ADDED = 0x10000130,     // {entry}
    PY_EVENT_SEARCH_RESTART = 0x10000131,   // {own entry id}
    PY_EVENT_SEARCH_REMOVED = 0x10000132,   // {entry id}
    PY_EVENT_SEARCH_CHANGED = 0x10000133,   // {entry, change bits: 0 counts, 1 flags, 2 category}
    PY_EVENT_SEARCH_ASKED_US = 0x10000134,  // {entry id}
    PY_EVENT_SEARCH_ENDED = 0x10000135,     // {entry id}
    PY_EVENT_SEARCH_WE_ASKED = 0x10000136,  // {entry id}
};

void PyCliRegister();
void PyCliShutdown();

// ---- State from the server ----------------------------------------------------------------

// The own party (0 = none); clears the pending requests.
void PyCliSetOwnParty(uint32_t partyId);
// Sets the flag word; changes of bits 4-8 broadcast their events.
void PyCliSetFlags(uint32_t flags);
uint32_t PyCliGetFlags();
// The server's answer to a start, enter or entry request: the pending bits
// clear and PY_EVENT_REFUSED {text id} is broadcast.
void PyCliOnRequestDone(uint32_t textId);
void PyCliSetEnterPending(uint32_t pending);

// Lists of a party (made when unknown; party id 0 is refused): each list is
// held to PY_MEMBERS_MAX entries, a further entry is logged and ignored.
void PyCliPartyAddPlayer(uint32_t partyId, uint32_t playerId, uint32_t flags);
void PyCliPartySetPlayerFlags(uint32_t partyId, uint32_t playerId, uint32_t flags);
void PyCliPartySetPlayerTarget(uint32_t partyId, uint32_t playerId, uint32_t target);
void PyCliPartyRemovePlayer(uint32_t partyId, uint32_t playerId);
void PyCliPartyAddHenchman(uint32_t partyId, const PartyClient::Henchman* entry);
void PyCliPartyRemoveHenchman(uint32_t partyId, uint32_t agentId);
void PyCliPartyAddHero(uint32_t partyId, const PartyClient::Hero* entry);
void PyCliPartyRemoveHero(uint32_t partyId, uint32_t agentId);
void PyCliPartyAddMinion(uint32_t partyId, uint32_t agentId);
void PyCliPartyRemoveMinion(uint32_t partyId, uint32_t agentId);
void PyCliPartySetExtraCount(uint32_t partyId, uint32_t count);
void PyCliPartyRemove(uint32_t partyId);

// Invitation lists: 0 received, 1 sent. An invitation's id is the id of the
// party it names: the inviting party (received) or the invited one (sent).
void PyCliInviteAdd(uint32_t list, uint32_t invitationId);
void PyCliInviteRemove(uint32_t list, uint32_t invitationId);

// A new record past PY_RECORDS_MAX held is logged and ignored (known ids are
// still updated).
void PyCliRecordSet(const PyCliBattleRecord* record);
void PyCliRecordsClear();
void PyCliSetOptions(const uint32_t* options, uint32_t count);

// Party search: entries from the server (id 0, a category of 5 or more, or
// an entry beyond PY_SEARCH_MAX is logged and ignored), a restart with the
// own entry's id, and the relation of an entry (0 none, 1 it asked us, 2 we
// asked it).
void PyCliSearchSetEntry(const PyCliSearchEntry* entry);
void PyCliSearchRemoveEntry(uint32_t entryId);
void PyCliSearchRestart(uint32_t ownEntryId);
void PyCliSearchSetRelation(uint32_t entryId, uint32_t relation);
const PyCliSearchEntry* PyCliSearchEnumEntries(uint32_t* cursor);
const PyCliSearchEntry* PyCliSearchGetEntry(uint32_t entryId);
uint32_t PyCliSearchGetOwnEntryId();
uint32_t PyCliSearchHasAskedUs(uint32_t entryId);
uint32_t PyCliSearchWeAsked(uint32_t entryId);

// ---- Queries ------------------------------------------------------------------------------

const PartyClient::Party* PyCliGetParty(uint32_t partyId);
uint32_t PyCliGetOwnPartyId();
uint32_t PyCliGetPlayerCount(uint32_t partyId = 0);
uint32_t PyCliGetHenchmanCount(uint32_t partyId = 0);
uint32_t PyCliGetHeroCount(uint32_t partyId = 0);
uint32_t PyCliGetMinionCount(uint32_t partyId = 0);
uint32_t PyCliGetExtraMemberCount(uint32_t partyId);
const PartyClient::Player* PyCliGetPlayer(uint32_t partyId, uint32_t index);
const PartyClient::Henchman* PyCliGetHenchman(uint32_t partyId, uint32_t index);
const PartyClient::Hero* PyCliGetHero(uint32_t partyId, uint32_t index);
const uint32_t* PyCliGetMinion(uint32_t partyId, uint32_t index);
uint32_t PyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index);
uint32_t PyCliFindHenchman(uint32_t partyId, uint32_t agentId, uint32_t* index);
uint32_t PyCliFindHero(uint32_t partyId, uint32_t agentId, uint32_t* index);
const PartyClient::Player* PyCliGetLatestCaller(uint32_t partyId);
uint32_t PyCliIsPlayerChoiceSet(uint32_t partyId, uint32_t playerId);
uint32_t PyCliIsPlayerFlag1(uint32_t partyId, uint32_t playerId);
uint32_t PyCliIsFlag4();
uint32_t PyCliIsFlag6();
uint32_t PyCliIsFlag7();
// Context word 22 of the party client (0 until the server sets it).
uint32_t PyCliIsWord22Set();
void PyCliSetWord22(uint32_t value);
uint32_t PyCliIsEnterPending();
uint32_t PyCliIsSessionActive();
uint32_t PyCliIsInvitedPlayer(uint32_t playerId);
void PyCliEnumInvitesReceived(Array<uint32_t>* out);
void PyCliEnumInvitesSent(Array<uint32_t>* out);
const PyCliBattleRecord* PyCliEnumRecords(uint32_t* cursor);
const PyCliBattleRecord* PyCliGetRecord(uint32_t recordId);

// ---- Incoming messages (packed form, code word first) -----------------------------------

uint32_t PyCliOnSessionBegin(const uint32_t* message, void* owner);  // 0x1bb
uint32_t PyCliOnSessionEnd(const uint32_t* message, void* owner);    // 0x1bc
// The server's party state (0x2b8-0x2bd of docs/game-protocol.md).
uint32_t PyCliOnFlags(const uint32_t* message, void* owner);
uint32_t PyCliOnOwnParty(const uint32_t* message, void* owner);
uint32_t PyCliOnPlayer(const uint32_t* message, void* owner);
uint32_t PyCliOnPlayerLeaves(const uint32_t* message, void* owner);
uint32_t PyCliOnInvite(const uint32_t* message, void* owner);
uint32_t PyCliOnInviteRemoved(const uint32_t* message, void* owner);
// Party search entries from the server (0x2d5, 0x2d6).
uint32_t PyCliOnSearchEntry(const uint32_t* message, void* owner);
uint32_t PyCliOnSearchRemoved(const uint32_t* message, void* owner);
// The party's heroes and henchmen (0x2dd, 0x2de) and one of them leaving
// (0x2df). A member sent again (each map sends the party anew) stays as it is.
uint32_t PyCliOnHero(const uint32_t* message, void* owner);
uint32_t PyCliOnHenchman(const uint32_t* message, void* owner);
uint32_t PyCliOnAgentLeaves(const uint32_t* message, void* owner);

// ---- Requests ---------------------------------------------------------------------------------

void PyCliTravel(uint32_t mapId, uint32_t territory, uint32_t district, uint32_t language,
                 uint32_t flag);                                  // 184
void PyCliTravelGuildHall(const uint8_t key[16], uint32_t flag);  // 183
void PyCliTravelReturn(uint32_t flag);                            // 185
void PyCliRequestStart();                                         // 159
void PyCliRequestStartCancel();                                   // 160
void PyCliRequestOptions();                                       // 161
void PyCliSetMode(uint32_t mode);                                 // 162
void PyCliAcceptInvite(uint32_t invitationId);                    // 163
void PyCliCancelInvite(uint32_t invitationId);                    // 164
void PyCliDeclineInvite(uint32_t invitationId);                   // 165
void PyCliInviteHenchman(uint32_t agentId);                       // 166
void PyCliInvitePlayer(uint32_t playerNumber);                    // 167
void PyCliInviteByName(const char16_t* name);                     // 168
void PyCliLeaveParty();                                           // 169
void PyCliRequestEnterCancel();                                   // 170
// The same request under the name the party windows use.
void PyCliRequest170();
void PyCliRequestEntry(uint32_t recordId, const char16_t* text);  // 171
void PyCliRequestEntryByKey(uint32_t key);
void PyCliRequestEnterMap(uint32_t mapId, uint32_t word, uint32_t flag);  // 173, 172 for 877
void PyCliRequestEnter(uint32_t flag);
void PyCliRequestRedirect();                                                              // 174
void PyCliKickHenchman(uint32_t agentId);                                                 // 175
void PyCliKickPlayer(uint32_t playerId);                                                  // 176
void PyCliSearchPost(uint32_t category, const char16_t* description, uint32_t targetId);  // 177
void PyCliSearchWithdraw();                                                               // 178
void PyCliSearchAsk(uint32_t entryId);                                                    // 179
void PyCliSearchDecline(uint32_t entryId);                                                // 180
void PyCliSearchSetCategory(uint32_t category);                                           // 181
void PyCliSetChoiceFlag(uint32_t flag);                                                   // 182

// Events of this module (0x10000000 + N).
enum : uint32_t {
    PY_EVENT_CALLED_TARGET = 0x10000112,     // {record {caller, target}}: a call for a target
    PY_EVENT_HENCHMEN_CLEARED = 0x1000011a,  // {party id}
};
