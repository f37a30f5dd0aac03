#pragma once
// The game server's reports of the character's own state (codes 0x220-0x23f,
// docs/game-protocol.md): vitals, experience and level, professions,
// attributes, learned skills and the skill bars, effects and upkeeps,
// morale and counters, titles, faction maxima, notice lines, the sealed-deck
// seed and the skill place and capture offers. Each handler checks its fields
// (a value out of range is logged and the message ignored) and hands them to
// the character client's services, which broadcast the interface events.

#include <cstdint>
#include <functional>

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void CharCliStateRegister();

// The vitals, level and professions of an agent need its view and its
// player's row, which the agent messages bring: while an entry's map loads
// (the agent messages are held) these reports are held too, in order, and
// applied once the map is loaded, after the agent messages.
//
//   CharCliStateBeginEntry();   // the instance message: hold from now on
//   CharCliStateMapReady();     // the held agent messages applied: ours apply now
void CharCliStateBeginEntry();
void CharCliStateMapReady();
uint32_t CharCliStateHeldCount();  // reports held (tests)
// Another module's report that needs the agents too (the heroes' records):
// applied now, or held in order with these while an entry's map loads. At
// most CHAR_STATE_HELD_WORDS words.
constexpr uint32_t CHAR_STATE_HELD_WORDS = 8;
using CharCliHeldProc = void (*)(const uint32_t* words);
void CharCliStateTake(CharCliHeldProc apply, const uint32_t* words, uint32_t count);
// A report that carries more than words (a spoken line): the call runs now, or
// is held in order with the others while an entry's map loads.
void CharCliStateTakeCall(std::function<void()> apply);
// Drops what is held (the connection is gone, or the client shuts down).
void CharCliStateShutdown();

// Events these reports raise beyond those of the services they call.
enum : uint32_t {
    CHAR_EVENT_ATTRIBUTE_REMOVED = 0x1000002d,  // {agent, attribute}
    CHAR_EVENT_POINTS_OTHER = 0x1000002f,       // {agent}
    CHAR_EVENT_SKILL_LEARNED = 0x10000051,      // {skill}
    CHAR_EVENT_CAPTURE_ENDED = 0x10000053,
    CHAR_EVENT_ADRENALINE_GAIN = 0x10000058,  // {address of {agent, f32 gain}}
    CHAR_EVENT_SKILLS_RESET = 0x1000005f,
    CHAR_EVENT_SKILL_REMOVED = 0x10000060,  // {skill}
    CHAR_EVENT_SEALED_SEED = 0x10000061,    // {seed}
};
