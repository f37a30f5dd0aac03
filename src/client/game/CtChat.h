#pragma once
// The chat module's own state: which channels the player filters out, the
// chat history (the last 256 lines with their channels), the edit line's
// sent-text history and kept texts, and the recent whisper names.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/game/ConstText.h"

enum : uint32_t {
    CT_EVENT_WHISPER_NAMES = 0x1000007D,  // the whisper name list changed
};

constexpr uint32_t CT_CHANNELS = 15;
constexpr uint32_t CT_PREF_NONE = 83;  // a channel no preference filters
constexpr uint32_t CT_LOG_LINES = 256;
constexpr uint32_t CT_HISTORY_MAX = 50;
constexpr uint32_t CT_WHISPER_NAMES = 8;

void CtChatShutdown();

// The flag preference that filters the channel (below 15), CT_PREF_NONE for none.
uint32_t CtChatChannelFilterPref(uint32_t channel);
// Whether that preference is set (false for none).
uint32_t CtChatIsChannelFiltered(uint32_t channel);
uint32_t CtChatChannelIsHidden(uint32_t channel);

// Adds a line to the history (a copy); the oldest goes when 256 are kept.
void CtChatLogAdd(uint32_t channel, ConstEncodedText text);
// The next line from the oldest (cursor starts at 0) and its channel; null
// with channel 15 when no line is left.
const char16_t* CtChatLogEnum(uint32_t* cursor, uint32_t* channel);

// The lines of the history whose channels are not filtered out, oldest
// first, each ended by a line feed.
void CtChatDumpText(Array<char16_t>* out);
// Hands that text to the dump receiver (nothing happens without one).
using CtChatDumpProc = void (*)(const char16_t* text);
void CtChatSetDumpReceiver(CtChatDumpProc proc);
void CtChatDump();

// ---- Edit line ---------------------------------------------------------------------

// Adds a sent text to the history (not when equal to the newest); resets the cursor.
void CtChatEditAddHistory(const char16_t* text);
// Steps to an older or newer entry: its text, or null at either end.
const char16_t* CtChatEditHistoryPrev();
const char16_t* CtChatEditHistoryNext();
// Puts the cursor behind the newest entry.
void CtChatEditHistoryReset();

void CtChatEditSetSavedMessage(const char16_t* text, uint32_t hasFocus);
void CtChatEditGetSavedMessage(Array<char16_t>* out, uint32_t* hadFocus);
void CtChatEditSetSavedName(const char16_t* text, uint32_t hasFocus);
void CtChatEditGetSavedName(Array<char16_t>* out, uint32_t* hadFocus);

// A whisper name was used: it becomes the most recent (at most eight are kept).
void CtChatEditAddWhisperName(const char16_t* name);
// Appends the names, most recent first, each with its terminator.
void CtChatEditGetWhisperNames(Array<const char16_t*>* out);
const char16_t* CtChatEditGetLastWhisperName();

// Copies name into dest (capacity characters, terminator included) up to the
// first word that starts with "(" or "[", without the blanks before it.
void CtNameTrimSuffix(char16_t* dest, const char16_t* name, uint32_t capacity);
