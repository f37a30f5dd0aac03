#pragma once
// The entry of the user interface. The program's start handler calls UiStart
// once per run (after the archive is open and the server client runs), then
// chooses the sound device and calls UiCreateRoot; the quit handler calls
// UiStop first of all. UiStart creates the graphics device and its display
// mode, checks the video card, starts the frame system on the device, chooses
// the languages and registers what every window uses. UiContext is the UI's
// record of the logged-in account.
//
//   if (!UiStart(config)) return;   // the client is quitting
//   ...sound device...
//   UiCreateRoot();
//   ...
//   UiStop();                       // quit handler

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/frame/FrFrame.h"
#include "client/core/MainCli.h"

// The top-level state the game root reports (UiGetState).
enum UiState : uint32_t {
    UI_STATE_ACCOUNT = 0,
    UI_STATE_LOGIN = 1,
    UI_STATE_CHARSELECT = 2,
    UI_STATE_NEWCHAR_KIND = 3,
    UI_STATE_CHARCREATE = 4,
    UI_STATE_PREGAME = 5,
    UI_STATE_STORE = 6,
    UI_STATE_LOADING = 7,
    UI_STATE_GAME = 8,
    UI_STATE_GAME_RETURNING = 9,
    UI_STATE_NONE = 10,
};

// Game events of the UI entry.
constexpr uint32_t UI_EVENT_GET_STATE = 0x1000016e;  // {out u32 state}
constexpr uint32_t UI_EVENT_URL_OPEN = 0x10000179;   // {8-bit URL}

constexpr uint32_t UI_TEXT_NONE = 100267;

struct UiContext {
    uint32_t key[4];
    uint32_t loginMinute;
    uint32_t lastReminder;
};

// What the UI entry uses of modules that plug in later, and the modal alerts
// (tests replace them). A null member is skipped; where a result is needed
// the comment gives the fallback.
struct UiStartHooks {
    // The start-up alerts: message, optional question, web link key; the
    // question answers true for "Yes" (the program gives the modal alerts;
    // null: the message is logged and the question answers "No").
    void (*alertShow)(const char* message, uint32_t webLink);
    bool (*alertAsk)(const char* message, const char* question, uint32_t webLink);
    // Replaces the choice of the text and audio languages and the
    // registration of their text files (null: UiLanguageStart).
    void (*languageStart)();
    // The account's district counts and game contexts made and destroyed with
    // UiContext, and cleared when another account logs in.
    void (*contextsCreate)();
    void (*contextsDestroy)();
    void (*contextsReset)();
    // Screen post-processing and model impostors.
    void (*postProcStart)();
    void (*postProcStop)();
    void (*impostorStart)();
    void (*impostorStop)();
    // Hides and shows every agent ("noui", the interface hide key).
    void (*agentsHideAll)();
    void (*agentsShowAll)();
    // The agent views' frame step, from the root's per-frame work (seconds).
    void (*agentsFrame)(float elapsed);
    // The map and agent view preferences of the configuration.
    void (*applyViewConfig)(const ClientConfig* config);
    // The fonts and text styles of the constant tables, the markup images.
    void (*registerFonts)();
    void (*registerTextStyles)();
    void (*setMarkupImages)(const char16_t* fileName);
    // The game root's procedure, created by the root frame (null: no game root).
    FrameProc gameRootProc;
    // Minimises and restores the game window (the platform's binding).
    void (*windowMinimize)(uintptr_t window);
    void (*windowRestore)(uintptr_t window);
    // The browser (null: the platform's OsUrlOpenAnsi).
    void (*openUrl)(const char* url);
    // Per-frame work of the download front end and the server client, and
    // the text store's clock in milliseconds.
    void (*downloadTick)();
    void (*serverTick)();
    void (*textSetClock)(uint32_t ms);
    // Posts the play-time reminder (text id, minutes played) to the chat.
    void (*postPlayTime)(uint32_t textId, uint32_t minutes);
    // Called once, when the root's first frame has been drawn (start-up timing).
    void (*firstFrameDrawn)();
    // Called once, when the first frame that shows the login dialog with its
    // fields has been drawn (start-up timing).
    void (*loginScreenDrawn)();
    // The minute clock (null: TimeGetMinutes).
    uint32_t (*minuteClock)();
};
const UiStartHooks& UiGetStartHooks();

// Starts the UI: 1 started, 0 failed (the client is quitting).
uint32_t UiStart(const ClientConfig* config);
void UiStop();
// The device in its display mode, or 0 (no device, or no mode applies).
HHandle UiCreateDevice(uint32_t safeStart);
// 1 when the game may run on the device's video card (asks the user where needed).
uint32_t UiCheckVideoCard(HHandle device);
// Creates the root frame "Root" and lays the screen out.
void UiCreateRoot();
// The graphics driver's unrecoverable error: the alert, the log line, quit.
void UiOnDriverError();

UiState UiGetState();
// The text id of a territory's name (UI_TEXT_NONE for no territory).
uint32_t UiGetTerritoryNameText(int32_t territory);
// The file id of a skill's picture (skill below 3410): word 35 of its row, or
// word 36 where set for accounts of territories 5 and 6.
uint32_t UiSkillGetImageFile(uint32_t skillId);
void UiSoundPlay(const char16_t* fileName, uint32_t variant);

// Web links: by key (1-51), 8-bit or UTF-16 address; the root frame asks for
// confirmation or opens them.
void UiUrlOpen(uint32_t key);
void UiUrlOpenString(const char* url);
void UiUrlOpenW(const char16_t* url);
bool UiUrlIsWiki(const char* url);

void UiSetDefaultKeyMap();

// Minutes of the UI's clock (the hook's, else the process clock's).
uint32_t UiMinuteClock();
UiContext* UiContextGet();
void UiContextSetKey(const uint8_t key[16]);

// Hands the start-up password to the first automatic login: copies it to out
// (at most n characters with the terminator) and wipes every copy the client
// kept (the UI's configuration, the start-up record and the option store).
// Returns 1 when there was a password; later calls return 0.
uint32_t UiTakeStartPassword(char16_t* out, uint32_t n);
