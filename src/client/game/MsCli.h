#pragma once
// The mission client: the current instance and map, the player's id, the
// account's chapter masks, the character to play, the team table of a
// match, the observable matches, the score boxes, the feat boards and the
// tournament lists; and the mission requests to the game server (protocol
// 0). The receive side fills the state through the MsCliSet*/MsCliOn* calls,
// which broadcast the interface events; incoming game messages 0x19f, 0x1a0
// and 0x1a6 are registered by MsCliRegister.
//
//   GameSetBroadcast(proc);   MsCliRegister();
//   MsCliSetInstance(&instance);          // a new map instance
//   MsCliObserveRequestList();            // 150, answered by 0x19f... 0x1a0
//   ...
//   MsCliShutdown();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/game/GameBroadcast.h"
#include "platform/ExeAddr.h"

constexpr uint32_t MS_MAP_NONE = 877;
constexpr uint32_t MS_NAME_CHARS = 20;
constexpr uint32_t MS_EMAIL_CHARS = 64;
constexpr uint32_t MS_SCORE_BOXES = 6;
constexpr uint32_t MS_SCORE_TEXT_CHARS = 64;
constexpr uint32_t MS_OBSERVE_MAX = 256;  // matches held in one list
constexpr uint32_t MS_OBSERVE_TYPES = 10;
constexpr uint32_t MS_TEAM_NAME_CHARS = 32;
constexpr uint32_t MS_TEAM_COLORS = 8;  // colours 1-7, 0 = none
constexpr uint32_t MS_LANGUAGES = 11;
constexpr uint32_t MS_OBSERVE_INTERVAL = 15000;  // ms between two list requests
constexpr uint32_t MS_FEAT_FRESH = 60000;        // ms a feat board stays fresh

enum : uint32_t {
    MS_EVENT_CHAPTERS = 0x10000006,  // no payload
    MS_EVENT_FEATS = 0x10000084,     // {board, category}
    MS_EVENT_CREATED = 0x10000093,
    MS_EVENT_CREATE_REFUSED = 0x10000094,
    MS_EVENT_SCORE_BOX = 0x100000ae,       // {box id, ScoreBoxRecord*}
    MS_EVENT_SCORE_BOX_GONE = 0x100000af,  // {box id}
    MS_EVENT_OBSERVE_LIST = 0x1000010c,    // no payload
};

void MsCliRegister();
void MsCliShutdown();

// ---- The instance ----------------------------------------------------------------------

struct MsCliInstance {
    uint32_t type;  // 0 outpost, 1 explorable area or mission
    uint32_t mapId;
    uint32_t baseMapId;
    uint32_t mapType;   // word 3 of the map's row
    uint32_t mapFlags;  // word 4 of the map's row
    uint32_t mapWord1;
    uint32_t mapKind;
    uint32_t instanceWord;
    uint32_t flags;  // bit 1 connected, bit 2 developer instance
    int32_t districtNumber;
    uint32_t districtRegion;
    uint32_t playerId;
};
// A new instance; its map id must be below 877 (logged and ignored otherwise).
void MsCliSetInstance(const MsCliInstance* instance);
void MsCliSetObserving(uint32_t observing);
void MsCliSetLoadState(uint32_t state);

uint32_t MsCliGetInstanceType();  // 2 until the first instance
uint32_t MsCliGetMapId();         // 877 until the first instance
uint32_t MsCliGetBaseMapId();
uint32_t MsCliGetMapType();
uint32_t MsCliGetMapFlags();
uint32_t MsCliGetMapWord1();
uint32_t MsCliIsMapKind5();
uint32_t MsCliGetInstanceWord();
uint32_t MsCliGetInstanceFlag1();
uint32_t MsCliGetInstanceFlag2();
uint32_t MsCliIsConnected();
int32_t MsCliGetDistrictNumber();   // -1 until the first instance
uint32_t MsCliGetDistrictRegion();  // 18 until the first instance
uint32_t MsCliGetLoadStateBit0();
uint32_t MsCliGetPlayerId();
uint32_t MsCliIsObserving();

// The server client's territories as the program keeps them current: the
// instance's territory and the account's.
void MsCliSetTerritory(int32_t territory);
void MsCliSetAccountTerritory(int32_t territory);
int32_t MsCliGetTerritory();
// 1 when chat on the current map is exempt from the territory's character
// sets: map type 4, or territory -2, or instance type 1 on a map with flag
// 0x40000 or of type 6.
uint32_t MsCliChatUnrestricted();
// 1 when the account's territory (5 or 6) uses the second skill images.
uint32_t MsCliAltImages();

// ---- Account and character ----------------------------------------------------------------

// The server's chapter masks (normal, PvP, third); broadcasts MS_EVENT_CHAPTERS.
void MsCliSetChapterMasks(uint32_t mask, uint32_t maskAlt, uint32_t mask3);
void MsCliClearChapterMasks();
uint32_t MsCliChapterMasksStale();
uint32_t MsCliGetChapterMask();
uint32_t MsCliGetChapterMaskAlt();
uint32_t MsCliGetChapterMask3();
void MsCliSetCharacterKey(const uint8_t key[16]);
const uint8_t* MsCliGetCharacterKey();
void MsCliSetCharacterName(const char16_t* name);
const char16_t* MsCliGetCharacterName();
void MsCliSetEmail(const char16_t* email);
const char16_t* MsCliGetEmail();
// Languages 0-10; others are ignored.
void MsCliSetTextLanguage(uint32_t language);
void MsCliSetAudioLanguage(uint32_t language);
uint32_t MsCliGetTextLanguage();
uint32_t MsCliGetAudioLanguage();

// Sends game message 145 {name (fewer than 20 characters), appearance, 0}.
void MsCliCharacterCreate(const char16_t* name, const uint32_t words[2]);
// The game server's answers: 0x1b0 created {key, name, word, u16 length,
// bytes (at most 256)}, broadcast as MS_EVENT_CREATED with this record;
// 0x1b1 refused {code}, broadcast as MS_EVENT_CREATE_REFUSED {code}.
struct MsCliCreatedRecord {
    uint8_t key[16];
    char16_t name[MS_NAME_CHARS];
    uint32_t word4;
    uint32_t length;
    const uint8_t* data;
};
constexpr uint32_t MS_CREATED_DATA_MAX = 256;
uint32_t MsCliOnCharacterCreated(const uint32_t* message, void*);
uint32_t MsCliOnCreateRefused(const uint32_t* message, void*);

// ---- Teams -----------------------------------------------------------------------------------

struct MsCliTeam {
    uint32_t id;
    uint32_t colour;  // 1-7, 0 unknown
    uint32_t state;   // 7 unknown
    uint32_t rank;
    uint32_t rating;
    uint32_t number;
    uint32_t hasCape;
    uint32_t cape[7];
    char16_t name[MS_TEAM_NAME_CHARS];
};
// Adds or replaces a team (id 0 and colours above 7 are refused with a log line).
void MsCliTeamSet(const MsCliTeam* team);
void MsCliAgentSetTeam(uint32_t agentId, uint32_t teamId);
void MsCliTeamsClear();
// The queries below need instance type 1 (asserted).
uint32_t MsCliGetTeamCount();
void MsCliGetTeamKeys(Array<uint32_t>* out);
void MsCliGetTeamAgents(Array<uint32_t>* out);
uint32_t MsCliGetAgentTeam(uint32_t agentId, uint32_t depth);
uint32_t MsCliTeamGetColor(uint32_t teamId);
const uint32_t* MsCliTeamGetGuildCape(uint32_t teamId);
const char16_t* MsCliTeamGetName(uint32_t teamId);
uint32_t MsCliTeamGetState(uint32_t teamId);
uint32_t MsCliTeamGetRank(uint32_t teamId);
uint32_t MsCliTeamGetRating(uint32_t teamId);
uint32_t MsCliTeamGetNumber(uint32_t teamId);

// ---- Observable matches ----------------------------------------------------------------------

struct ObserveTeam {
    uint32_t colour;  // 1-7, 0 none
    uint32_t flag;
    uint32_t hasCape;
    uint32_t cape[7];
    const char16_t* name;
};
struct ObserveMatch {
    uint32_t id;
    uint32_t mapId;
    uint32_t minutes;  // elapsed when the list arrived
    uint32_t type;     // 0-9
    uint32_t event;
    uint32_t word5;
    uint32_t teamCount;
    ObserveTeam teams[2];
};

// Sends 150 when no request was made or the last is 15000 ms old; otherwise
// broadcasts MS_EVENT_OBSERVE_LIST at once.
void MsCliObserveRequestList();
uint32_t MsCliObserveGetCount();
const ObserveMatch* MsCliObserveGetMatchAt(uint32_t index);
const ObserveMatch* MsCliObserveGetMatch(uint32_t matchId);
void MsCliObserveJoin(uint32_t matchId);  // 148; the match must be held

// ---- Score boxes -------------------------------------------------------------------------------

struct ScoreBoxRecord {
    uint32_t flags;  // bit 0 font, bit 1 clock, bit 2 panel
    uint32_t clockLimit;
    const char16_t* label;
    uint32_t labelColour;
    const char16_t* value;
    uint32_t valueColour;
    uint32_t iconKind;
    uint32_t iconTeamColour;
};
uint32_t MsCliGetScoreBoxTime(uint32_t boxId);
const ScoreBoxRecord* MsCliGetScoreBox(uint32_t boxId);
void MsCliScoreBoxRemove(uint32_t boxId);

// ---- Progress bars, the progress list and the mission clock ---------------------------------

constexpr uint32_t MS_PROGRESS_BARS = 32;
constexpr uint32_t MS_PROGRESS_WORDS = 20;
constexpr uint32_t MS_PROGRESS_MAX = 64;  // entries of the progress list
constexpr uint32_t MS_PROGRESS_TEXT_CHARS = 128;

enum : uint32_t {
    MS_EVENT_BAR_ADDED = 0x100000ab,    // {bar id}
    MS_EVENT_BAR_REMOVED = 0x100000ac,  // {bar id}, before the bar goes
    MS_EVENT_BAR_CHANGED = 0x100000ad,  // {bar id}
};

struct MsCliProgressBar {
    uint32_t id;
    const char16_t* name;
    const char16_t* tip;  // null for none
    uint32_t style;
    float secondValue;
    float value;
    uint32_t colourA;
    uint32_t colourB;
};
// Adds or changes a bar (its texts are copied, at most 127 characters each);
// a bar id of 32 or more is logged and ignored.
void MsCliProgressBarSet(const MsCliProgressBar* bar);
void MsCliProgressBarRemove(uint32_t barId);
// 1 and the bar when held, else 0 and a zeroed record.
uint32_t MsCliGetProgressBar(uint32_t barId, MsCliProgressBar* out);

// The progress list (20 words an entry; word 19 must be below 32): replaced whole.
void MsCliProgressSetEntries(uint32_t count, const uint32_t (*entries)[MS_PROGRESS_WORDS]);
const uint32_t* MsCliGetProgressEntry(uint32_t index);

// The mission clock: ms at the time it is set, running on from there.
void MsCliSetClock(uint32_t ms);
void MsCliGetClockMs(uint32_t* ms);

// ---- Feats ------------------------------------------------------------------------------------

constexpr uint32_t MS_FEAT_WORDS = 15;
// Broadcasts MS_EVENT_FEATS at once for a pair received less than 60000 ms
// ago, else sends 147 {board, category}.
void MsCliFeatRequest(uint32_t board, uint32_t category);
// The answer: the pair's entries (15 words each) in place order; broadcasts
// MS_EVENT_FEATS. A member count above 8 is logged and the entry skipped.
void MsCliFeatSetEntries(uint32_t board, uint32_t category, uint32_t count,
                         const uint32_t (*entries)[MS_FEAT_WORDS]);
const uint32_t* MsCliFeatGetEntry(uint32_t board, uint32_t category, uint32_t index);

// ---- Incoming messages (packed form, code word first) ---------------------------------------

uint32_t MsCliOnObserveMatch(const uint32_t* message, void* owner);  // 0x19f
uint32_t MsCliOnObserveEnd(const uint32_t* message, void* owner);    // 0x1a0
uint32_t MsCliOnScoreBox(const uint32_t* message, void* owner);      // 0x1a6
constexpr uint32_t MS_MSG_OBSERVE_TEAM_SIZE = 4 + 4 + 28 + 2 * MS_TEAM_NAME_CHARS;
constexpr uint32_t MS_MSG_OBSERVE_SIZE = 4 + 7 * 4 + 2 * MS_MSG_OBSERVE_TEAM_SIZE;
constexpr uint32_t MS_MSG_SCORE_BOX_SIZE = 4 + 3 * 4 + 2 * 2 * MS_SCORE_TEXT_CHARS + 4 * 4;

// ---- Connections -------------------------------------------------------------------------

// A connection asks the auth server for a game server (GcRequestGameServer,
// request word a below) and, once its address is in, connects to it
// (GcConnectGameServer with the answer's two words, the address and the
// request's words a, b and c). The completion events come back through the
// listener (MsCliStartListener); the outcome is broadcast:
//   MS_EVENT_CONNECT_RESULT {MsCliConnectResult*}: code 0 connected, else the
//     failing step's result code and its six words;
//   MS_EVENT_CREATION_READY: a creation connection is up;
//   MS_EVENT_WORLD_LEFT {code}: the game connection was lost (its failure code).
// A mission connection that comes up leaves a reconnect record for the
// character it was made for; MsCliReconnect connects again from it.
enum : uint32_t {
    MS_EVENT_CREATION_READY = 0x10000092,
    MS_EVENT_WORLD_LEFT = 0x1000010d,
    MS_EVENT_CONNECT_RESULT = 0x1000010f,
};

// Request words a of the auth server's game-server request.
enum : uint32_t {
    MS_CONNECT_DISTRICT =
        1,  // b map, c district, f language; the district server kind in a's high half
    MS_CONNECT_GUILD = 2,     // the guild key as the 16-byte value; b map, c district
    MS_CONNECT_CREATION = 3,  // b the kind word
};

struct MsCliConnectResult {
    uint32_t code;  // 0 connected
    uint32_t words[6];
    uint32_t result;
};

// A district request: the district server kind, the map, the territory (-3
// any), the district number (0 any) and the district language (-1 any).
struct MsCliDistrictRequest {
    uint32_t serverKind;
    uint32_t map;
    int32_t territory;
    uint32_t district;
    int32_t language;
};
// A travel target (nine words): guild key, district, language, map,
// territory, kind (0 guild hall by key, 1 map, 2 return, 3 none).
struct MsCliTravelTarget {
    uint32_t guildKey[4];
    uint32_t district;
    int32_t language;
    uint32_t map;
    int32_t territory;
    uint32_t kind;
};

// The server client's calls the connections make. A null member is the
// real call (GcRequestGameServer, GcConnectGameServer, GcCancelRequestsByMask);
// tests put stand-ins in.
struct MsCliServerCalls {
    void (*requestGameServer)(uint32_t a, uint32_t b, uint32_t c, uint32_t territory,
                              const char16_t* character, const uint8_t* gameKey,
                              const uint8_t* value, uint32_t f);
    void (*connectGameServer)(uint32_t a, uint32_t b, const ExeAddr* address, uint32_t c,
                              uint32_t d, uint32_t e);
    void (*cancelRequests)(uint32_t mask);
};
void MsCliSetServerCalls(const MsCliServerCalls* calls);

// Listens for the server client's completion events and the context's
// frames (event context).
void MsCliStartListener();
// Stops listening and deletes the reconnect record.
void MsCliStopListener();
// One completion event of the server client (what the listener hands on):
// game server found (29), game connection made (30), game connection lost (31).
void MsCliOnServerEvent(uint32_t code, const void* data, uint32_t size);

// ---- Entering the instance -----------------------------------------------------------------

// A play connection that comes up waits for the game server's instance
// message (0x175: map, map file, instance type, flags, district, player,
// mission; docs/game-protocol.md), which fills the instance (the map's row
// gives its type, flags and world) and the character client's instance type;
// then the entry is announced as progress events, one step a frame so that
// the loading screen is drawn before the map loads:
//   at the instance        MS_EVENT_LOADING_SCREEN {words {snapshot, map, 0}}
//                          (snapshot 1 when it leaves a map whose agents were
//                          all reported, the map, tracker option 0);
//   two frames later       MS_EVENT_MAP_LOAD {MsCliMapLoadRecord*} (the
//                          instance's map file and mission id, music on,
//                          flags 0); the agent messages held meanwhile apply;
//   once all are reported  MS_EVENT_VIEW_START (the agents of the map are
//                          all reported, message 0x204), on the next frame.
// An instance whose fields are out of range is logged and ignored; a load
// that wrote 0 is logged: the mission client leaves the game server and
// broadcasts MS_EVENT_WORLD_LEFT {0}. A creation connection enters nothing;
// a new connection or a lost one ends an entry.
enum : uint32_t {
    MS_EVENT_VIEW_START = 0x10000013,
    MS_EVENT_MAP_LOAD = 0x10000095,
    MS_EVENT_LOADING_SCREEN = 0x1000010e,
};
struct MsCliMapLoadRecord {
    uint32_t map;  // the map's archive file, 0 for the default map
    uint32_t missionId;
    uint32_t musicOff;
    uint32_t position;
    uint32_t size;
    uint32_t flags;
    uint32_t* result;  // written by the map's loader
};
// One frame of the event context (what the listener hands on).
void MsCliOnFrame();
// The instance message's receive handler (0x175).
uint32_t MsCliOnInstance(const uint32_t* message, void* owner);
// The map change's receive handler (0x210): the server sends the character
// to another map, which is entered through the auth server as a travel to it.
uint32_t MsCliOnMapChange(const uint32_t* message, void* owner);
// The agents of the entered map are all reported (the character client's
// handler of 0x204 calls it in its turn): the view starts on the next frame
// after the map is loaded. 1 while that view start is still to come.
uint32_t MsCliOnAgentsReported();
// The map file and mission id the instance message named (0 before one).
uint32_t MsCliGetMapFileId();
uint32_t MsCliGetMissionId();

// Connects for character creation (the kind word goes with the request).
void MsCliConnectCreation(uint32_t kindWord);
// Connects to a district, or by travel target (kind 0 a guild hall, kind 1 a
// map with its district server kind, kind 2 the return {1, 0, -3, 0, -1};
// kind 3 is refused with a log line).
void MsCliConnectMission(const MsCliDistrictRequest* request);
void MsCliConnectMission(const MsCliTravelTarget* target);
// Connects again from the reconnect record; 0 when there is none.
uint32_t MsCliReconnect();
// Repeats the last connection request (nothing when none was made).
void MsCliRetryConnect();
// Cancels the pending connection requests.
void MsCliCancelConnect();
// Cancels a pending request, if any, and resets the pending state.
void MsCliCancelPending();
// The player leaves the game world (for the character selection, the login
// or the store): the game server is left, the reconnect record deleted and
// the world counts as left (0x1000010d with code 0). Nothing while no game
// server is connected.
void MsCliLeaveWorld();
// The district server kind of a map: its map type (word 3 of its row; 0 for
// no valid map), with bit 8 for a nonzero word (a district server needed).
uint32_t MsCliDistrictServerKind(uint32_t map, uint32_t word);
// Nonzero while a connection request is in flight.
uint32_t MsCliIsBusy();
// 1 when a reconnect record for that character key exists.
uint32_t MsCliHasReconnectRecord(const uint8_t key[16]);
void MsCliDeleteReconnectRecord();
// The last game server's address; 1 when there is one.
uint32_t MsCliGetServerAddress(ExeAddr* out);
