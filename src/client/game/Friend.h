#pragma once
// The friend client: the player's friend table (friends, ignored players and
// two lists kept only on this machine) and the player's own status as friends
// see it. Lists 1 and 2 live on the auth server: adding or moving a record
// there goes out as the server client's auth request (GcAddFriend,
// GcAddFriendPair) whose answer (FriendOnAuthAnswer) changes the table, and
// the own status as GcSetFriendStatus. Lists 3 and 4 change at once. Every change broadcasts one of
// the friend events.

#include <cstdint>

struct GcFriendRecord;

enum : uint32_t {
    FRIEND_EVENT_ADDED = 0x10000085,    // record address
    FRIEND_EVENT_REFUSED = 0x10000086,  // nothing: a request failed
    FRIEND_EVENT_REMOVED = 0x10000087,  // friend id
    FRIEND_EVENT_CHANGED = 0x10000088,  // address of FriendChange
};

constexpr uint32_t FRIEND_NAME_CHARS = 20;  // field size, terminator included
constexpr uint32_t FRIEND_LIST_TYPES = 5;

struct FriendRecord {
    uint32_t type;  // 1 friend, 2 ignored, 3 and 4 local lists
    uint32_t flag;
    char16_t name[FRIEND_NAME_CHARS];           // display name, byte 8
    char16_t characterName[FRIEND_NAME_CHARS];  // byte 48
    uint32_t status;  // 0 offline, 1 online, 2 and 3 further online states, 4 offline
    uint32_t id;      // index in the friend table
    uint32_t mapId;   // 0: none known
};

// Payload of FRIEND_EVENT_CHANGED: {record, 0, status}.
struct FriendChange {
    const FriendRecord* record;
    uint32_t unused;
    uint32_t status;
};

// Starts listening to the auth client's events in the current event context
// (none: only the calls below feed the table).
void FriendStart();
// Sets the status 0 and stops listening to the auth answers.
void FriendStop();
// Empties the table and sets the status word to 4 (before every login).
void FriendTableReset();
void FriendShutdown();

// Adds a record (type below 5; name non-empty). Lists 3 and 4 are kept here; an
// existing record of that name is left as it is. Other lists go to the server.
void FriendAdd(const char16_t* name, const char16_t* characterName, uint32_t type);
void FriendChangeType(uint32_t friendId, uint32_t type);
void FriendRemove(uint32_t friendId);

// The next record from *cursor (start at 0), null at the end.
const FriendRecord* FriendEnum(uint32_t* cursor);
const FriendRecord* FriendGet(uint32_t friendId);
const FriendRecord* FriendFindByName(const char16_t* name);
uint32_t FriendGetCount(uint32_t type);

// Own status 0-3 (4 is sent and kept as 1); sent to the friend service.
void FriendSetStatus(uint32_t status);
uint32_t FriendGetStatus();

// The auth server's answer to an add or move (the auth client's event record).
void FriendOnAuthAnswer(const GcFriendRecord* answer);
// A friend's status or map as the friend service reports it.
void FriendOnStatus(const char16_t* name, uint32_t status, uint32_t mapId);

// ---- The friend service's reports over the auth connection ---------------------------
// The auth server reports each record of its two lists, and again each change
// of its status or map, as answer 32 (the friends list) or 33 (the ignore
// list): {id 0; u16 map id (0: none known); u8 status (0 offline, 1 online,
// 2 away, 3 busy, 4 offline); u8 flag (0 or 1); name}. The auth client posts
// them as events 40 and 41 (GcNoticeRecord); see docs/game-protocol.md.
enum : uint32_t {
    FRIEND_AUTH_REPORT_FRIEND = 32,
    FRIEND_AUTH_REPORT_IGNORED = 33,
};
struct GcNoticeRecord;
// A report of list 1 or 2: an unknown name is added to that list, a known one
// takes the list, status, flag and map. A status above 4, a flag above 1, a
// name that is empty, unterminated or too long, or a report while stopped is
// logged and ignored.
void FriendOnReport(uint32_t type, const GcNoticeRecord* report);
// An event of the auth client (code, payload): answers to the friend
// requests and the reports; other codes are not the friend client's.
void FriendOnServerEvent(uint32_t code, const void* data, uint32_t size);
