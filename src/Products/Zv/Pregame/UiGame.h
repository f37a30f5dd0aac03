#pragma once
// The game root "Game" (child 2 of the root frame): every screen of the
// client lives below it and it shows one top-level screen at a time — the
// pregame frame (child 5), the account screens (1, 2), character creation
// (3), the store (4), the loading screen (0) and the game view (6) — with
// the dialogs between them (network waits 8 and 13, the reconnect dialog 9,
// message boxes 11, 12, 14 and 17). It answers which screen is up (UiGetState) and starts travels.
// Screens whose modules have not landed are empty frames.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/MsCli.h"

enum : uint32_t {
    UI_GAME_CHILD_LOADING = 0,
    UI_GAME_CHILD_ACCOUNT_CREATE = 1,
    UI_GAME_CHILD_ACCOUNT_EDIT = 2,
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_STORE = 4,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_VIEW = 6,
    UI_GAME_CHILD_SKILL_OFFER = 7,
    UI_GAME_CHILD_WAIT = 8,
    UI_GAME_CHILD_RECONNECT = 9,
    UI_GAME_CHILD_RECONNECT_ASK = 10,
    UI_GAME_CHILD_BOX_OK = 11,
    UI_GAME_CHILD_BOX_RETRY = 12,
    UI_GAME_CHILD_TRAVEL_WAIT = 13,
    UI_GAME_CHILD_BOX = 14,
    UI_GAME_CHILD_QUESTION = 15,
    UI_GAME_CHILD_ERROR = 16,
    UI_GAME_CHILD_ERROR_BOX = 17,
};

// The map id that names no map.
constexpr uint32_t UI_MAP_NONE = 877;

enum : uint32_t {
    UI_TRAVEL_GUILD = 0,
    UI_TRAVEL_MAP = 1,
    UI_TRAVEL_RETURN = 2,
    UI_TRAVEL_NONE = 3,
};

struct UiTravelTarget {
    uint32_t guildKey[4];
    uint32_t district;  // 0 any
    int32_t language;   // -1 any
    uint32_t map;       // 877 none
    int32_t territory;  // -3 any
    uint32_t kind;
};

UiTravelTarget UiTravelNone();
UiTravelTarget UiTravelToMap(uint32_t map);
UiTravelTarget UiTravelToMapDistrict(uint32_t map, uint32_t district, int32_t language,
                                     int32_t territory);
UiTravelTarget UiTravelToGuild(const uint32_t key[4]);
UiTravelTarget UiTravelReturn();
struct UiChSummary;
// The target of playing a character: the map (877 none), else the guild
// hall of the key, else the "resetmap" option's map 0, else number option
// 49's map, else the summary's guild hall or map in the last visited district
// when the account may use its territory (null summary: it did not decode,
// map 0). Maps of 877 and up and of type 21 become map 0.
UiTravelTarget UiTravelChooseForPlay(uint32_t map, const uint32_t guildKey[4],
                                     const UiChSummary* summary);

// The district of a travel to a map (not 877) from the last visited one
// (number preferences 4 and 3), else the current server territory or the
// account's, and the current instance's district language; maps of type 19
// use the international district (-2) where the account may.
void UiGetTravelDistrict(uint32_t map, int32_t* territory, uint32_t* language);

// Which children are up, as bits 1 << child id, for the state derivation.
// The pregame's answer to class message 72 counts only with child 5.
UiState UiGameDeriveState(uint32_t children, uint32_t leavePending, uint32_t pregameState);

// What character selection hands up to play a character (pregame code 12):
// words 0-3 the character key, 4-13 the name, 14 the summary's size, 15-30
// the summary, 31 the friend status.
struct UiPlayRecord {
    uint8_t key[16];
    char16_t name[20];
    uint32_t summarySize;
    uint8_t summary[64];
    uint32_t friendStatus;
};
// What character creation hands up for its new character (its code 8):
// words 0-3 the key, 4-13 the name, 14 the map, 15 the summary's size, 16 on
// the summary.
struct UiNewCharacterRecord {
    uint8_t key[16];
    char16_t name[20];
    uint32_t map;
    uint32_t summarySize;
    uint8_t summary[64];
};
// The map load event's record {map file, mission id, music off, position,
// size, flags, out result}, as the mission client announces it.
using UiMapLoadRecord = MsCliMapLoadRecord;

// Game events the game root answers besides the travel events.
enum : uint32_t {
    UI_EVENT_VIEW_START = MS_EVENT_VIEW_START,
    UI_EVENT_LOAD_CLOSE = 0x10000075,
    UI_EVENT_MAP_LOAD = MS_EVENT_MAP_LOAD,
    UI_EVENT_SUMMARY_UPLOAD = 0x10000098,
    UI_EVENT_LOADING_SCREEN = MS_EVENT_LOADING_SCREEN,
    UI_EVENT_PLAY_AGAIN = 0x1000016d,
    UI_EVENT_TRAVEL_BASE = 0x10000176,
};

uint32_t UiGameProc(FrameMsg* msg, FrWord w, FrWord l);
// The screens of later families that the game root opens, filled by the
// program: the store root (child 4), created with a StoreCreateRecord
// pointer (or null). A null member opens an empty frame in its place.
struct UiGameHooks {
    FrameProc storeProc;
};
const UiGameHooks& UiGameGetHooks();
// The play path: friend status, the summary decoded, the travel target
// chosen (the map, else the guild hall, else the summary's place) and the
// travel started.
void UiGameEnterWorld(FrameId game, uint32_t map, const uint32_t guildKey[4], uint32_t friendStatus,
                      uint32_t summarySize, const uint8_t* summary);
// Sends the local player's summary for the map (877: the mission client's
// current map) to the auth server; nothing without a local player composite.
void UiGameUploadSummary(uint32_t map);
// Starts a travel: in the game world the request goes to the server; outside
// it the travel wait dialog opens and the mission client connects.
void UiGameStartTravel(FrameId game, const UiTravelTarget* target, uint32_t flag);
// The last travel target (kept for a retry).
UiTravelTarget UiGameGetLastTravel();
// The load-screen mode (1 pregame, 2 store or creation, 3 loading, 4 map load).
uint32_t UiGameGetLoadMode();
// The flags word of the last map load.
uint32_t UiGameGetMapLoadFlags();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    UI_EVENT_CANCEL_PENDING = 0x1000008c,  // cancels the mission client's pending request
    UI_EVENT_NOTICE = 0x100000a7,          // a notice for the game root
    UI_EVENT_CONNECT_FOLLOWUP =
        0x10000110,  // subscribed with the mission client's connection events; nothing to do yet
    UI_EVENT_RETRY_QUESTION = 0x1000013b,   // asks whether to retry
    UI_EVENT_TRAVEL_HOME = 0x10000174,      // travel home
    UI_EVENT_TRAVEL_GUILD = 0x10000175,     // travel to the guild hall
    UI_EVENT_TRAVEL_RETURN = 0x10000177,    // leave the guild hall
    UI_EVENT_TRAVEL_DISTRICT = 0x10000178,  // travel to a district
};
