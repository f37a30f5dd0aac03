#pragma once
// The program's event broadcast that the game clients (character, item,
// mission, party, gadget and trade clients) post their interface events to
// (0x10000000 + N): the code and two words, a record's address first. The
// program installs it once at start-up; while none is installed, events go
// nowhere.

#include <cstdint>

using GameBroadcastProc = void (*)(uint32_t code, uintptr_t word0, uintptr_t word1);
void GameSetBroadcast(GameBroadcastProc proc);
GameBroadcastProc GameGetBroadcast();
// Posts an event through the broadcast in force.
void GameBroadcast(uint32_t code, uintptr_t word0 = 0, uintptr_t word1 = 0);
