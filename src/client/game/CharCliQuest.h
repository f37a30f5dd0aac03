#pragma once
// The character client's quest log (full quest records and the active
// quest), the mission objectives and the notice lines. Texts are encoded
// texts (16-bit words ended by 0); the module keeps its own copies.

#include <cstdint>

constexpr uint32_t CHAR_TEXT_MAX = 4096;  // words of a text from the server, with the 0
constexpr uint32_t CHAR_QUEST_NONE = 0xFFFFFFFFu;
constexpr uint32_t CHAR_QUEST_NO_MAP = 877;

enum : uint32_t {
    CHAR_EVENT_NOTICE = 0x10000145,             // {address of a CharCliNotice}
    CHAR_EVENT_CLEARED = 0x10000146,            // notices or objectives cleared
    CHAR_EVENT_QUEST = 0x10000147,              // {address of a CharCliQuestEvent}
    CHAR_EVENT_QUEST_DETAILS = 0x10000148,      // {address of a CharCliQuestEvent}
    CHAR_EVENT_QUEST_NONE = 0x10000149,         // no active quest
    CHAR_EVENT_QUEST_ACTIVE = 0x1000014A,       // {address of a CharCliQuestEvent}
    CHAR_EVENT_QUEST_REMOVED = 0x1000014B,      // {quest id}
    CHAR_EVENT_QUEST_MADE_ACTIVE = 0x1000014C,  // {address of a CharCliQuestEvent}
    CHAR_EVENT_QUEST_MARKER = 0x1000014D,       // {address of a CharCliQuestEvent}
    CHAR_EVENT_QUEST_COMPLETED = 0x1000014F,    // {address of a CharCliQuestResult}
    CHAR_EVENT_OBJECTIVE = 0x10000153,          // {address of a CharCliObjective}
    CHAR_EVENT_OBJECTIVE_DONE = 0x10000154,     // {objective id}
    CHAR_EVENT_OBJECTIVE_TEXT = 0x10000155,     // {objective id}
};

// Quest flag bits.
enum : uint32_t {
    CHAR_QUEST_DETAILS = 1u << 0,
    CHAR_QUEST_MARKER = 1u << 1,
};

struct CharCliQuest {
    uint32_t id;
    uint32_t flags;
    const char16_t* group;  // null reads as an empty text
    const char16_t* name;
    const char16_t* location;
    uint32_t locationMap;
    float marker[4];     // unset: the first two +infinity
    uint32_t markerMap;  // 877: none
    const char16_t* description;
    const char16_t* task;
};

// What the quest events carry.
struct CharCliQuestEvent {
    uint32_t id;
    float marker[4];
    uint32_t markerMap;
    uint32_t flags;
};

// Adds or replaces a quest (texts copied; a text longer than CHAR_TEXT_MAX
// refuses the record with a log line). The id also enters the quest list.
void CharCliQuestSet(const CharCliQuest* quest);
const CharCliQuest* CharCliQuestGet(uint32_t questId);
// The details arrived: flag bit 0 is set.
void CharCliQuestSetDetails(uint32_t questId, const char16_t* description, const char16_t* task,
                            const char16_t* location, uint32_t locationMap);

// The server's changes: a quest removed (the active quest with it), a marker
// set (flag bit 1), a quest made the active one. Unknown ids are logged and
// ignored.
void CharCliQuestOnRemoved(uint32_t questId);
void CharCliQuestSetMarker(uint32_t questId, const float marker[4], uint32_t markerMap);
void CharCliQuestOnActive(uint32_t questId);

uint32_t CharCliQuestAbandon(uint32_t questId);         // 19
uint32_t CharCliQuestRequestDetails(uint32_t questId);  // 20
void CharCliQuestClearActive();                         // 21
void CharCliQuestSetActive(uint32_t questId);           // 23
uint32_t CharCliQuestGetActive();

struct CharCliQuestDetails {
    const char16_t* description;
    const char16_t* task;
    const char16_t* location;
    uint32_t locationMap;
};
uint32_t CharCliQuestGetDetails(uint32_t questId, CharCliQuestDetails* out);
// 1 when the active quest names a record; each out may be null.
uint32_t CharCliQuestGetActiveMarker(uint32_t* questId, float marker[4], uint32_t* mapId);

// Mission objectives, sorted by id.
enum : uint32_t {
    CHAR_OBJECTIVE_BULLET = 1u << 0,
    CHAR_OBJECTIVE_DONE = 1u << 1,
};
struct CharCliObjective {
    uint32_t id;
    const char16_t* text;
    uint32_t flags;
};
void CharCliObjectiveSet(uint32_t id, const char16_t* text, uint32_t flags);
void CharCliObjectiveClear();
uint32_t CharCliObjectiveEnum(uint32_t* cursor);  // 0xFFFFFFFF at the end
struct CharCliObjectiveInfo {
    const char16_t* text;
    uint32_t flags;
};
void CharCliObjectiveGetInfo(uint32_t id, CharCliObjectiveInfo* out);

// Notice lines.
struct CharCliNotice {
    const char16_t* text;
    uint32_t flags;
};
void CharCliNoticePost(const char16_t* text, uint32_t flags);
void CharCliNoticeClear();
uint32_t CharCliNoticeEnum(uint32_t* cursor, CharCliNotice* out);

// A completed quest as the completion display reads it: its title and one
// combined reward (kind 4: value 0 experience, value 1 gold).
struct CharCliQuestReward {
    uint32_t kind;
    uint32_t value[3];
    uint32_t unused[4];
};
struct CharCliQuestResult {
    const char16_t* title;  // encoded
    uint32_t rewardCount;
    const CharCliQuestReward* rewards;
    uint32_t word3, word4;
};
// Broadcasts CHAR_EVENT_QUEST_COMPLETED with the title (encoded, not empty)
// and the reward; the record lives until the next completion.
void CharCliQuestOnCompleted(const char16_t* title, uint32_t experience, uint32_t gold);
// The same for the mission of the current map: CHAR_EVENT_MAP_COUNTERS_DONE
// (0x10000152) with the record, which the completion display shows.
void CharCliMissionOnCompleted(const char16_t* title, uint32_t experience, uint32_t gold);

void CharCliQuestShutdown();

// ---- The game server's messages (0x2c8-0x2cf of docs/game-protocol.md) ------------------

constexpr uint32_t CHAR_QUEST_NAME_CHARS = 64;    // group, name and location fields
constexpr uint32_t CHAR_QUEST_DESC_CHARS = 1024;  // the description field
constexpr uint32_t CHAR_QUEST_TASK_CHARS = 256;   // the task and objective fields
// The flag bits a quest message may set (the client sets bits 0 and 1).
constexpr uint32_t CHAR_QUEST_SERVER_FLAGS = 0x7Cu;

// The receive definitions of the quest and objective messages on protocol 0.
void CharCliQuestRegister();
uint32_t CharCliOnQuest(const uint32_t* message, void* owner);
uint32_t CharCliOnQuestDetails(const uint32_t* message, void* owner);
uint32_t CharCliOnQuestMarker(const uint32_t* message, void* owner);
uint32_t CharCliOnQuestActive(const uint32_t* message, void* owner);
uint32_t CharCliOnQuestRemoved(const uint32_t* message, void* owner);
uint32_t CharCliOnObjective(const uint32_t* message, void* owner);
uint32_t CharCliOnQuestCompleted(const uint32_t* message, void* owner);
uint32_t CharCliOnObjectivesCleared(const uint32_t* message, void* owner);
// The mission's objective counters (0x2d7) and its end (0x2d8).
uint32_t CharCliOnMapCounters(const uint32_t* message, void* owner);
uint32_t CharCliOnMissionCompleted(const uint32_t* message, void* owner);
