#pragma once
// The game server's reports of what agents do (codes 0x250-0x27f,
// docs/game-protocol.md): the character-type rows behind monsters' and NPCs'
// keys, attacks and the moment their hits land, health changes with their
// source and skill, the state flags that carry death and resurrection, and
// allegiance changes and the attack timing, casts (their activation time,
// then their completion or interruption), projectiles and the hits that name
// them by their tag, and the bundle a character carries. Each handler checks
// its fields (a value out of range, or an agent the agent world does not
// hold, is logged and the message ignored; the connection stays up) and
// hands them to the character client's records and the presentation's view
// calls.

#include <cstdint>

// The bundle a character carries: the address of {agent, item} taken, of
// {agent} dropped.
constexpr uint32_t CHAR_EVENT_BUNDLE_TAKEN = 0x10000031, CHAR_EVENT_BUNDLE_DROPPED = 0x10000032;

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void CharCliFightRegister();
