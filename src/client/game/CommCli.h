#pragma once
// The comm client: chat texts the player sends to the game server (0x6A, with
// a ring of the last sent texts), local chat lines posted by other modules,
// and chat texts from the server, checked before they reach the chat windows.
// Lines reach the chat log through UI event 0x1000007e {channel, text}.
// A line that comes while no chat log exists (ChatSetLogWindow) is kept, at
// most COMM_HELD_LINES of them, and broadcast again when the next log asks.

#include <cstdint>

#include "client/game/ConstText.h"

enum : uint32_t {
    COMM_EVENT_LINE = 0x1000007e,         // channel, encoded text
    COMM_EVENT_NAMED_LINE = 0x10000080,   // address of CommCliNamedLine
    COMM_EVENT_PLAYER_LINE = 0x10000081,  // address of CommCliPlayerLine
};

// A server line with the sender's name and a second name (empty when none).
struct CommCliNamedLine {
    uint32_t channel;
    const char16_t* text;  // encoded
    const char16_t* sender;
    const char16_t* second;
};
// A server line from a player known by id.
struct CommCliPlayerLine {
    uint32_t channel;
    const char16_t* text;  // encoded
    uint32_t playerId;
};

constexpr uint32_t COMM_TEXT_CHARS = 138;  // the text field of 0x6A
constexpr uint32_t COMM_SENT_RING = 16;
constexpr uint32_t COMM_CHANNELS = 15;

constexpr uint32_t COMM_LINE_CHARS = 256;  // the text field of the server's chat lines
constexpr uint32_t COMM_NAME_CHARS = 20;   // a sender's name field
constexpr uint32_t COMM_HELD_LINES = 64;   // lines kept while no chat log exists

// Adds the comm client's outgoing definition and the server's chat lines
// (0x2b0-0x2b2 of docs/game-protocol.md) to the game protocol (protocol 0).
void CommCliRegister();
void CommCliShutdown();

// Sends the text (longer texts are cut to the field, terminator included) to
// the agent or, with 0, to the channel the text names; keeps a copy in the ring.
// 1 when the message was handed on.
uint32_t CommCliSendText(const char16_t* text, uint32_t targetAgentId);
// The sent text `back` steps before the newest (0 = newest), null past the kept ones.
const char16_t* CommCliGetSentText(uint32_t back);

// Posts a local line on a channel (below 15).
void CommCliPostMessage(uint32_t channel, ConstEncodedText text);
// Frees the cached texts (the sent-text ring, the posted copies, the held lines).
void CommCliClearCache();
// A line kept while no chat log existed: the event it came as (0x1000007e,
// 0x10000080 or 0x10000081) and that event's fields.
struct CommCliHeldLine {
    uint32_t event;
    uint32_t channel;
    const char16_t* text;  // encoded
    const char16_t* sender;
    const char16_t* second;
    uint32_t playerId;
};
// Hands the kept lines to take, oldest first, and forgets them; answers how
// many. The chat log takes them once it exists.
uint32_t CommCliTakeHeldLines(void (*take)(const CommCliHeldLine* line, void* context),
                              void* context);

// The check of encoded texts from the server (the text store's validity test,
// which lies above this module); without one only the bounds are checked.
using CommCliTextCheckProc = uint32_t (*)(const char16_t* text);
void CommCliSetTextCheck(CommCliTextCheckProc proc);
// A chat line from the server: the text must end within maxWords words, the
// channel be known and the text pass the check; else it is logged and dropped.
// 1 when it was posted.
uint32_t CommCliOnServerText(uint32_t channel, const char16_t* text, uint32_t maxWords);
// The same with the sender's names (each ending within nameChars units) or
// the sender's player id; the events carry them.
uint32_t CommCliOnServerNamedText(uint32_t channel, const char16_t* text, uint32_t maxWords,
                                  const char16_t* sender, const char16_t* second,
                                  uint32_t nameChars);
uint32_t CommCliOnServerPlayerText(uint32_t channel, const char16_t* text, uint32_t maxWords,
                                   uint32_t playerId);

// The receive handlers of the server's chat lines (packed messages).
uint32_t CommCliOnChatLine(const uint32_t* message, void* owner);
uint32_t CommCliOnChatNamedLine(const uint32_t* message, void* owner);
uint32_t CommCliOnChatPlayerLine(const uint32_t* message, void* owner);
