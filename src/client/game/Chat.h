#pragma once
// The chat module of a logged-in game: it feeds the chat log window (when one
// exists) and the chat history, and keeps the list of names the chat line
// offers (friends and guild members), rebuilt after friend and guild events.

#include <cstdint>

#include "client/game/ConstText.h"

// The chat log window's entry, set by the window while it exists.
using ChatLogWindowProc = void (*)(ConstEncodedText text, uint32_t channel);
void ChatSetLogWindow(ChatLogWindowProc proc);
// How many of the history's newest lines came while no log window was set
// (the count restarts when one is set): a new log shows them as new lines.
uint32_t ChatGetUnseenCount();
// 1 while a chat log window is set.
uint32_t ChatHasLogWindow();

void ChatStart();
void ChatStop();
uint32_t ChatIsStarted();

// Adds a line to the chat history and to the log window, if there is one.
void ChatLogAddText(ConstEncodedText text, uint32_t channel);

// Rebuilds the name lists after a friend, guild or party event.
void ChatOnSocialEvent(uint32_t event);
// The names the chat line offers, sorted, each once (index below the count).
uint32_t ChatGetNameCount();
const char16_t* ChatGetName(uint32_t index);
