#pragma once
// The agents of the map as the game server reports them (messages 0x200-0x204
// of docs/game-protocol.md): an agent appears, moves, leaves; the controlled
// agent; the map's agents are all reported. Each handler checks the fields,
// then fills the agent world, the character client's records and rows and
// the presentation's views through the character client's view calls.
//
// While an entry's map is still loading the agent views are not ready: the
// messages that arrive meanwhile are held, in order, and applied once the
// mission client reports the map loaded.
//
// Messages after "all reported" (0x204) wait for the game view: the
// controlled agent's walking event must find the view started.
//
//   CharCliWorldBeginEntry();   // the instance message: hold from now on
//   ...0x200-0x204 arrive and are held...
//   CharCliWorldMapReady();     // the map loaded: held messages apply, in order,
//                               // up to 0x204
//   CharCliWorldViewStarted();  // the view started: the rest apply

#include <cstdint>

// The receive definitions of the agent messages on protocol 0.
void CharCliWorldRegister();

// A new instance is being entered: agent messages are held from now on (the
// ones still held from an earlier entry are dropped).
void CharCliWorldBeginEntry();
// The entry's map is loaded and the views are reset: the held messages apply
// in the order they arrived, and later ones apply at once.
void CharCliWorldMapReady();
// The entry's game view started: messages held after 0x204 apply, and
// later ones at once.
void CharCliWorldViewStarted();
// The game connection is gone: nothing is held any more.
void CharCliWorldOnConnectionLost();
// The number of messages held (tests).
uint32_t CharCliWorldHeldCount();
void CharCliWorldShutdown();

// The receive handlers (packed messages as the message layer hands them on).
uint32_t CharCliOnAgentAppears(const uint32_t* message, void* owner);
uint32_t CharCliOnAgentMoves(const uint32_t* message, void* owner);
uint32_t CharCliOnAgentLeaves(const uint32_t* message, void* owner);
uint32_t CharCliOnControlled(const uint32_t* message, void* owner);
uint32_t CharCliOnAgentsReported(const uint32_t* message, void* owner);
