#pragma once
// The game server's reports of the party's heroes (codes 0x25a, 0x25b, 0x25f,
// docs/game-protocol.md): a hero in play with its agent, behaviour, flag and
// target (the character client's active-hero record: events 0x10000038 when
// it comes, 0x1000003a when its record changes, 0x1000003f when its target
// does) and a hero that leaves play (0x1000003b). A hero id outside 1-37, an
// agent or target the agent world does not hold, a behaviour above 2 or a
// flag that is neither finite nor "no flag" is logged and the message ignored.
// A pool record (0x25f: level, professions, name) goes to the character
// client's hero pool (a hero id outside 1-37 or a profession out of range is
// ignored). A pet's record (0x264: owner, name text, behaviour, target) goes
// to the character client's pets (events 0x10000049 and 0x100000aa, and
// 0x1000004b or 0x1000004c when its behaviour or target changes); a pet that
// leaves (0x265) goes with event 0x1000004a. The records in play wait with
// the agent messages while an entry's map loads (the hero's or pet's agent
// comes with them), and apply in order after them.

#include <cstdint>

// The pet events: the agent (a word) left; the address of {agent, behaviour}
// and of {agent, target} when they change; of {agent} when its record does.
constexpr uint32_t CHAR_EVENT_PET_LEFT = 0x1000004a, CHAR_EVENT_PET_BEHAVIOUR = 0x1000004b,
                   CHAR_EVENT_PET_TARGET = 0x1000004c, CHAR_EVENT_PET_CHANGED = 0x100000aa;

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void CharCliHeroMsgRegister();
