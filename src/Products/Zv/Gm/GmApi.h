#pragma once
// Small services of the game view that windows of every family call: a
// text's reading time, an item kind's caption text and the value lists of
// the choice preferences.

#include <cstdint>

// 1.0 s + 0.075 s per character; a null text is a fatal assertion.
float GmApiGetTextDuration(const char16_t* text);
// The caption text id of an item kind with its flags (100267: no text).
uint32_t GmApiItemKindTextId(uint32_t kind, uint32_t flags);
// The value pairs of choice list 0, 16, 17 or 18; null and 0 for others.
void GmApiGetChoiceValues(uint32_t list, const uint32_t** pairs, uint32_t* count);

// The kind under which a map's name shows on the world map and in the map
// label: the row's type word, or 10 for a guild hall or ranked map the
// character has neither progress on nor an unlock for (map 38: 5 once its
// three progress bits are set, else 10). A map id of 877 or more gives 10.
uint32_t GmApiGetMapLabelKind(uint32_t map);
// Whether the view treats a player or agent as on the player's side: the own
// player and controlled character always; others only while observing, or,
// once the own character is dead, when the own party lists them.
uint32_t GmIsPartyPlayer(uint32_t player);
uint32_t GmIsPartyAgent(uint32_t agent);
