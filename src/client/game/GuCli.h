#pragma once
// The guild client: guild records by guild index (0 names the player's own
// guild), the player's membership and rank, the guild's members, history,
// message of the day and invitations, the alliance's entries, the outposts
// held by guilds, and the guild requests (game messages 186-199), gated by
// the player's rank. The receive side fills the state through the GuCliSet*
// and GuCliOn* calls, which broadcast the guild events.

#include <cstdint>

enum : uint32_t {
    GU_EVENT_ALLIANCE_ENTRY = 0x100000c5,    // entry address
    GU_EVENT_ALLIANCE_REMOVED = 0x100000c6,  // guild index
    GU_EVENT_ALLIANCE_CLEARED = 0x100000c7,
    GU_EVENT_JOINED = 0x100000c8,
    GU_EVENT_LEFT = 0x100000c9,
    GU_EVENT_TERRITORIES = 0x100000ca,
    GU_EVENT_READY = 0x100000cb,
    GU_EVENT_RANK = 0x100000cc,             // rank
    GU_EVENT_GUILD_CHANGED = 0x100000cd,    // guild index
    GU_EVENT_GUILD_ADDED = 0x100000ce,      // guild index
    GU_EVENT_VALUE3 = 0x100000cf,           // own guild word 31
    GU_EVENT_HISTORY = 0x100000d0,          // entry address
    GU_EVENT_FACTION = 0x100000d1,          // faction, points
    GU_EVENT_INVITATION = 0x100000d2,       // record address
    GU_EVENT_INVITATION_GONE = 0x100000d3,  // invitation index
    GU_EVENT_STATUS = 0x100000d4,           // guild index, status
    GU_EVENT_MEMBER_ADDED = 0x100000d5,     // record address
    GU_EVENT_MEMBER_REMOVED = 0x100000d6,   // member id
    GU_EVENT_MEMBER_CHANGED = 0x100000d7,   // address of GuCliMemberChange
    GU_EVENT_MOTD = 0x100000d9,             // text, author
    GU_EVENT_VALUE11 = 0x100000da,          // own guild word 10
    GU_EVENT_VALUE1 = 0x100000db,           // own guild word 28
    GU_EVENT_REQUEST_DONE = 0x100000dc,     // transaction id, error code
    GU_EVENT_REFRESHED = 0x100000dd,        // own guild data (its cape) refreshed
};

constexpr uint32_t GU_NAME_CHARS = 32;    // guild name field, terminator included
constexpr uint32_t GU_TAG_CHARS = 6;      // tag of up to 5
constexpr uint32_t GU_PLAYER_CHARS = 20;  // player and character names
constexpr uint32_t GU_NOTE_CHARS = 64;
constexpr uint32_t GU_MOTD_CHARS = 256;
constexpr uint32_t GU_HISTORY_CHARS = 256;
constexpr uint32_t GU_CAPE_WORDS = 7;
constexpr uint32_t GU_RECORD_WORDS = 36;
constexpr uint32_t GU_FACTION_NONE = 4;
constexpr uint32_t GU_MAP_NONE = 877;
constexpr uint32_t GU_STATUS_CODE_NONE = 7;

// Request errors of GU_EVENT_REQUEST_DONE raised by the client itself.
constexpr uint32_t GU_ERROR_UNKNOWN_INDEX = 17;
constexpr uint32_t GU_ERROR_RANK = 25;

// Ranks.
enum : uint32_t {
    GU_RANK_GUEST = 1,
    GU_RANK_INVITEE,
    GU_RANK_MEMBER,
    GU_RANK_OFFICER,
    GU_RANK_LEADER
};

struct GuCliGuild {
    // The server's record words: 2 member count, 10 and 28-31 values shown in
    // the status line (29 faction, 30 points), 11 status, 35 flags.
    uint32_t words[GU_RECORD_WORDS];
    char16_t name[GU_NAME_CHARS];
    char16_t tag[GU_TAG_CHARS];
    uint32_t hasCape;
    uint32_t cape[GU_CAPE_WORDS];  // word 5: emblem index
    uint32_t statusCode;           // for the shared status texts
};

struct GuCliAllianceEntry {
    uint32_t guild;     // guild index
    uint32_t joinDate;  // packed
    uint32_t kind;      // 1 invited, 2 member, 3 leading
    uint32_t hasKey;
    uint8_t key[16];  // hall travel key
};

struct GuCliInvitation {
    char16_t guildName[GU_NAME_CHARS];
    char16_t tag[GU_TAG_CHARS];
    char16_t inviter[GU_PLAYER_CHARS];
    uint32_t ageMinutes;  // at receipt
    uint32_t receiptMs;
    uint32_t date;  // packed
    uint32_t index;
    uint32_t kind;  // 0 alliance, 1 guest, 2 membership
    uint32_t hasKey;
    uint8_t key[16];  // travel key
};

struct GuCliMember {
    char16_t name[GU_PLAYER_CHARS];
    char16_t characterName[GU_PLAYER_CHARS];
    char16_t text[GU_PLAYER_CHARS];
    char16_t note[GU_NOTE_CHARS];
    uint32_t minutesOffline;  // at receipt, 0 = none
    uint32_t receiptMs;
    uint32_t joinDate;  // packed
    uint32_t rank;
    uint32_t status;  // 0 offline, 1-3 online states
    uint32_t id;
};

// Payload of GU_EVENT_MEMBER_CHANGED.
struct GuCliMemberChange {
    const GuCliMember* member;
    uint32_t previousReceiptMs;
    uint32_t previousStatus;
};

struct GuCliHistoryEntry {
    uint32_t date;                    // packed
    char16_t text[GU_HISTORY_CHARS];  // encoded text
};

// An outpost's holder: word 1 side (0 or 1), 2 a number sent with the side,
// 3-18 name, 19-21 tag, 22-28 cape (emblem at its word 5), 29 map id.
constexpr uint32_t GU_OUTPOST_WORDS = 30;
struct GuCliOutpost {
    uint32_t words[GU_OUTPOST_WORDS];
};

void GuCliRegister();  // the requests' outgoing definitions (protocol 0)
void GuCliShutdown();
// Empties the guild client and broadcasts GU_EVENT_LEFT.
void GuCliReset();

// ---- Filling from the server ---------------------------------------------------

// Adds or replaces a guild record (index not 0); names must end within their fields.
void GuCliSetGuild(uint32_t guildIndex, const GuCliGuild* record);
void GuCliSetOwn(uint32_t guildIndex, const uint8_t key[16], const char16_t* memberName);
void GuCliClearOwn();
void GuCliSetOwnRank(uint32_t rank);
void GuCliSetReady();
void GuCliSetHall(uint32_t guildIndex, uint32_t hallMapId);
void GuCliSetOwnValue176(uint32_t value);
void GuCliAllianceSet(const GuCliAllianceEntry* entry);
void GuCliAllianceRemove(uint32_t guildIndex);
void GuCliAllianceClear();
void GuCliInvitationAdd(const GuCliInvitation* record);
void GuCliInvitationRemove(uint32_t index);
void GuCliMemberSet(const GuCliMember* record);
void GuCliMemberRemove(uint32_t memberId);
void GuCliHistoryAdd(uint32_t date, const char16_t* text);
void GuCliSetMotdText(const char16_t* text, const char16_t* author);
void GuCliOutpostSet(const GuCliOutpost* record);
void GuCliOnRequestDone(uint32_t transactionId, uint32_t error);

// ---- Own guild -------------------------------------------------------------------

uint32_t GuCliGetOwnGuildId();
const uint8_t* GuCliGetOwnGuildKey();
const char16_t* GuCliGetOwnMemberName();  // null when empty
uint32_t GuCliGetOwnRank();               // 0 when none
uint32_t GuCliIsReady();
uint32_t GuCliGetHallGuild();
uint32_t GuCliGetOwnGuildHallMap();  // 877 without own guild or below status 40
uint32_t GuCliGetOwnGuildValue176();
uint32_t GuCliIsAllianceLeader();

// ---- Guild records (guild index, 0 = own) -------------------------------------------

const char16_t* GuCliGetGuildName(uint32_t guild);
const char16_t* GuCliGetGuildTag(uint32_t guild);
// The 7-word cape record while the guild has one and its status is at least 20.
const uint32_t* GuCliGetGuildCape(uint32_t guild);
uint32_t GuCliGetGuildStatus(uint32_t guild);
uint32_t GuCliGetGuildStatusCode(uint32_t guild);
uint32_t GuCliGetGuildMemberCount(uint32_t guild);
uint32_t GuCliGetGuildFlag(uint32_t guild);
uint32_t GuCliGuildFlag2(uint32_t guild);
uint32_t GuCliGuildHasFlag4(uint32_t guild);
uint32_t GuCliGetGuildValue1(uint32_t guild);
uint32_t GuCliGetGuildValue3(uint32_t guild);
uint32_t GuCliGetGuildValue11(uint32_t guild);
// Words 29 and 30 of the guild's record; 4 and 0 for none.
void GuCliGetGuildFaction(uint32_t guild, uint32_t* faction, uint32_t* points);
// The same for the guild that leads the alliance.
void GuCliGetGuildFaction(uint32_t* faction, uint32_t* points);

// ---- Alliance --------------------------------------------------------------------

uint32_t GuCliGetAllianceLeaderGuild();
uint32_t GuCliGetLeadingGuild();
void GuCliGetAllianceFaction(uint32_t* faction, uint32_t* points);
uint32_t GuCliGetAllianceEntryKind(uint32_t guild);
const uint8_t* GuCliGetAllianceEntryKey(uint32_t guild);
const GuCliAllianceEntry* GuCliNextAllianceEntry(const GuCliAllianceEntry* previous);
const GuCliAllianceEntry* GuCliAllianceEnumGuilds(uint32_t* cursor);

// ---- Members, history, message of the day, invitations ---------------------------------

const GuCliMember* GuCliNextMember(uint32_t* cursor);
const GuCliMember* GuCliGetMember(uint32_t memberId);
uint32_t GuCliGetMemberCount();  // members of ranks 3 to 5
const GuCliHistoryEntry* GuCliGetHistoryEntry(uint32_t index);
const char16_t* GuCliGetMotd();
const char16_t* GuCliGetMotdAuthor();
const GuCliInvitation* GuCliNextInvitation(uint32_t* cursor);
const GuCliInvitation* GuCliInviteEnum(uint32_t* cursor);
const GuCliInvitation* GuCliGetInvitation(uint32_t index);
const uint8_t* GuCliGetInvitationKey(uint32_t index);
uint32_t GuCliGetInvitationCount(uint32_t kind);

// ---- Outposts --------------------------------------------------------------------

const GuCliOutpost* GuCliGetOutpostGuild(uint32_t mapId);

// ---- Requests ----------------------------------------------------------------------

// Operations 1-18. The argument is a name (ops 1, 2, 6, 9-11, 13, 16-18), an
// invitation index (4, 5, 7, 8), a guild index (12) or nothing (3, 14, 15).
// When the player's rank is too low, or an index names nothing, the request
// is not sent and GU_EVENT_REQUEST_DONE {id, 25 or 17} is broadcast at once.
// 1 when the request was sent.
uint32_t GuCliRequest(uint32_t op, uintptr_t argument, uint32_t transactionId);
uint32_t GuCliSetMotd(const char16_t* text, uint32_t transactionId);  // 198

// Events of this module (0x10000000 + N).
enum : uint32_t {
    GU_EVENT_MAP_TAGS = 0x100000d8,  // the guild tags of the world map changed
};
