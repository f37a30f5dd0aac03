#pragma once
// The game server's NPC dialogue (codes 0x258-0x259, docs/game-protocol.md):
// the text an NPC speaks arrives in chunks that accumulate until the last
// one; then the character client broadcasts event 0x100000a3 {kind 1,
// speaker agent, text} (an empty text closes the dialogue) and each answer
// option that follows as event 0x100000a0 {option record}. A chunk from an
// agent the world does not hold, an option of an unknown kind or without
// its terminator, or one with no dialogue open is logged and ignored.
// An agent's spoken line (0x25c) is broadcast as a speech line, event
// 0x1000007f {channel, text, speaker name, agent, 0}: the chat log's line and
// the bubble over the agent; an announcement (0x25d) as event 0x10000028
// {text}; a vote request (0x25e) as event 0x1000006d {flag, subject}.

#include <cstdint>

constexpr uint32_t CHAR_EVENT_DIALOGUE = 0x100000a3;         // {kind 1, agent, text}
constexpr uint32_t CHAR_EVENT_DIALOGUE_OPTION = 0x100000a0;  // {CharCliDialogueOption*}
constexpr uint32_t CHAR_DIALOGUE_CHUNK_CHARS = 256;          // a chunk's field, with its terminator
constexpr uint32_t CHAR_DIALOGUE_OPTION_CHARS = 128;         // an option's text field
constexpr uint32_t CHAR_DIALOGUE_TEXT_MAX = 4096;            // characters of one dialogue text
constexpr uint32_t CHAR_DIALOGUE_OPTION_KINDS = 29;
constexpr uint32_t CHAR_EVENT_SPEECH_LINE = 0x1000007f;   // {channel, text, name, agent, silent}
constexpr uint32_t CHAR_EVENT_ANNOUNCEMENT = 0x10000028;  // {text}
constexpr uint32_t CHAR_SPEECH_NAME_CHARS = 32, CHAR_SPEECH_TEXT_CHARS = 256;
constexpr uint32_t CHAR_SPEECH_CHANNELS = 16;     // chat channels below this
constexpr uint32_t CHAR_EVENT_VOTE = 0x1000006d;  // {flag, subject}
constexpr uint32_t CHAR_VOTE_SUBJECT_CHARS = 32;  // the subject's field, with its terminator

// One answer option, as the interaction window reads it.
struct CharCliDialogueOption {
    uint32_t kind;         // icon and placement
    const char16_t* text;  // encoded text
    uint32_t value;        // the answer sent (0x42)
    uint32_t extra;        // kind 27: a skill id; kind 28: a web address number
};

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void CharCliNpcRegister();
// The open dialogue's speaker (0 none) and text, for tests and the log.
uint32_t CharCliDialogueSpeaker();
const char16_t* CharCliDialogueText();
void CharCliNpcShutdown();
