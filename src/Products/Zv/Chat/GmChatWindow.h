#pragma once
// The in-game chat window "Chat" (the game view's child 12): the chat log,
// six channel filter buttons, six channel tabs and the message line, with a
// name line for whispers. What the player types goes out with the tab's
// one-character channel prefix once the territory's character check
// (GmChatTextCheck) passes; a few slash commands ("/help", "/wiki ...",
// developer commands on developer instances) run here, everything else goes
// to the comm client.
//
//   GmViewSetChildProc(GM_VIEW_CHILD_CHAT, GmChatProc);
//   FrSendMsg(chat, GM_CHAT_OPEN_TYPING, 0, 0);   // focus the message line

#include <cstdint>
#include <string>

#include "Engine/frame/FrMsg.h"

// Class messages of the window.
enum : uint32_t {
    GM_CHAT_CLOSE = 64,        // state 0
    GM_CHAT_FOCUS = 65,        // focus the name line when shown and empty, else the message
    GM_CHAT_IS_CLOSED = 66,    // answers 1 in state 0
    GM_CHAT_OPEN = 67,         // from state 0 to state 1
    GM_CHAT_OPEN_TYPING = 68,  // from state 0 to state 2
    GM_CHAT_WHISPER = 69,      // word 1: const char16_t* name (may be null or empty)
    GM_CHAT_EVENT_INSERT_TEXT = 0x10000187,  // word 1: const char16_t* text to append
    GM_CHAT_EVENT_HELP = 0x10000194,
    GM_CHAT_EVENT_EXAMINE = 0x1000018F,
    GM_CHAT_EVENT_TOGGLE_EXAMINE = 0x10000190,
};

// Window states: 0 closed (log only), 1 open, 2 typing.
enum : uint32_t {
    GM_CHAT_STATE_CLOSED = 0,
    GM_CHAT_STATE_OPEN = 1,
    GM_CHAT_STATE_TYPING = 2,
    GM_CHAT_TABS = 6,
    GM_CHAT_TAB_WHISPER = 5,
    GM_CHAT_TEXT_CHARS = 122,  // the checked text, terminator included
};

// Children of the window.
enum : uint32_t {
    GM_CHAT_CHILD_STATE_SWITCH = 0,
    GM_CHAT_CHILD_MESSAGE = 1,
    GM_CHAT_CHILD_NAME = 2,
    GM_CHAT_CHILD_FILTERS = 3,
    GM_CHAT_CHILD_LOG = 4,
    GM_CHAT_CHILD_TABS = 5,
};

uint32_t GmChatProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmChatFiltersProc(FrameMsg* msg, FrWord w, FrWord l);

// The channel and prefix character of a tab 0-5.
uint32_t GmChatTabChannel(uint32_t tab);
char16_t GmChatTabPrefix(uint32_t tab);

// The text that goes out for a typed message on a tab: as typed when it
// starts with a prefix character or "/", else [prefix][name ","]message.
std::u16string GmChatComposeText(const char16_t* message, uint32_t tab, const char16_t* name);

// The characters the message line takes on a tab (without the terminator):
// 121, or on the whisper tab 122 - (name length + 2).
uint32_t GmChatMessageMaxChars(uint32_t tab, uint32_t nameLength);

// The colour (0xAARRGGBB) the message line draws its text in: white for a
// command ("/") and for refused characters, else the tab's channel colour.
uint32_t GmChatLineColor(uint32_t tab, const char16_t* text, uint32_t textFlags);

// Runs the local and help slash commands; 1 when the text was taken.
uint32_t GmChatRunCommand(const char16_t* text);

// Sets the window's state (0-2) and tab (0-5).
void GmChatSetState(FrameId chat, uint32_t state, uint32_t tab);
