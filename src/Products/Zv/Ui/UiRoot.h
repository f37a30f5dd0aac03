#pragma once
// The root frame "Root" at the top of the UI's frame tree. It owns what
// belongs to the whole window rather than to a screen: the cursors, the
// window buttons shown in full screen, the game root "Game" below which every
// screen lives, the exit dialog and the options window, the confirmation
// before a web link opens, the interface hide key, the play-time reminder and
// the per-frame work outside the game world.
//
// Children by id: 0 options window, 1 exit dialog, 2 "Game", 3 "BtnExit",
// 4 "BtnRestore", 5 "BtnMin", 8 web link confirmation, 9 return dialog.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_ROOT_CHILD_OPTIONS = 0,
    UI_ROOT_CHILD_EXIT = 1,
    UI_ROOT_CHILD_GAME = 2,
    UI_ROOT_CHILD_BTN_EXIT = 3,
    UI_ROOT_CHILD_BTN_RESTORE = 4,
    UI_ROOT_CHILD_BTN_MIN = 5,
    UI_ROOT_CHILD_URL = 8,
    UI_ROOT_CHILD_RETURN = 9,
};

// Preferences the root keeps.
enum : uint32_t {
    UI_PR_FLAG_WARN_URL_GENERIC = 67,
    UI_PR_FLAG_WARN_URL_WIKI = 68,
    UI_PR_FLAG_WINDOWED = 46,
};

uint32_t UiRootProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiRootMenuProc(FrameMsg* msg, FrWord w, FrWord l);
// Opens a web address in the browser (minimising a full-screen game window
// first). Only http:// and https:// addresses open; others are logged and
// dropped, as they may come from other players or servers.
void UiRootOpenUrl(const char* url);
// Whether an address may be handed to the browser (http or https).
bool UiRootIsOpenableUrl(const char* url);
// The per-frame work outside the game world.
// The services every frame pumps, from the root until the game view starts and
// from the view after it: the download front end, the text store's clock and
// temporary texts, the server client.
void UiRootPumpServices(float frameTime);
void UiRootPerFrame(float frameTime);
// The login dialog is shown: the end of the next drawn frame reports the
// login screen to the start-up timing (once per run).
void UiRootNoteLoginShown();
// Forgets the root's module state (UI stop).
void UiRootShutdownState();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    UI_EVENT_GAME_LOGIN =
        0x10000050,  // {1 entering, 0 back to selection}: the character logged in or out
    UI_EVENT_VIEW_START_ONCE = 0x1000006f,    // the game view starts (once)
    UI_EVENT_SPEECH_LINE = 0x1000007f,        // {channel, text, sender, ...}: a spoken line
    UI_EVENT_RETURN_PREGAME = 0x1000009a,     // back to the pregame
    UI_EVENT_SELECTION_SHOWN = 0x10000140,    // the character selection shows
    UI_EVENT_LOGIN_SHOWN = 0x10000141,        // the login screen shows
    UI_EVENT_EXIT_ACTION = 0x1000016a,        // the exit action
    UI_EVENT_OPTIONS_ACTION = 0x1000016b,     // the options action
    UI_EVENT_BACK_TO_SELECTION = 0x1000016f,  // back to the character selection
    UI_EVENT_URL_DECLINED = 0x1000017a,       // an offered page was declined
    UI_EVENT_URL_OPENED = 0x1000017b,         // an offered page was opened
    UI_EVENT_RETURN_DIALOG = 0x1000017c,      // {show}: sets the return dialog's mark
    UI_EVENT_RETURN_MARK = 0x1000017e,        // {out word}: reads the return dialog's mark
};
