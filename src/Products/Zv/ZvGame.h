#pragma once
// The game state in the program: the constant tables' services and data, the
// game-service clients' event broadcasts, their game-protocol messages and
// their links to the server client.

#include <cstdint>

#include "client/game/CharCliAgent.h"
#include "client/game/ConstText.h"

// The archive file of the game-rule table file (the "game.table-file" setting
// replaces it).
constexpr uint32_t ZV_GAME_TABLE_FILE = 0x3000;

// Installs the broadcasts, the text services and the links to the server
// client (in the server client's event context, before it starts).
void ZvGameInstall();
// Registers the game services' messages on the game protocol (after the
// server client registered it, before a game connection is made).
void ZvGameRegister();
// Loads the game-rule table file from the archive (the UI start); 1 when taken.
uint32_t ZvGameLoadTables();
// The agent presentation's view creators and removers for the game-state clients.
CharCliViewCalls ZvGameViewCalls();
// The text store's encoder behind the constant texts.
ConstTextServices ZvGameTextServices();
// The event broadcast every game-service client posts through.
void ZvGameBroadcast(uint32_t code, uintptr_t word0, uintptr_t word1);
