#pragma once
// The character client's map knowledge and character-wide words: the bit sets
// over map ids (progress, unlocks), the explored-cell grid of the current map,
// the map objective's counters, the mode word, the faction side, the flag
// word, and the experience bands of the levels.

#include <cstdint>

#include "Base/rtl/Array.h"

// The bit sets, each {data, capacity, count in words}; bit n = id n.
enum CharCliBitSet : uint32_t {
    CHAR_BITS_PROGRESS1 = 0,
    CHAR_BITS_PROGRESS2,
    CHAR_BITS_PROGRESS3,
    CHAR_BITS_PROGRESS4,
    CHAR_BITS_EXTRA,       // a further set over map ids
    CHAR_BITS_MAP_UNLOCK,  // map unlocked for travel
    CHAR_BITS_UNLOCK,      // by unlock id (map row word 14)
    CHAR_BITS_SETS,
};
constexpr uint32_t CHAR_BITS_MAX_WORDS = 4096;
// Replaces a set; a set longer than CHAR_BITS_MAX_WORDS is logged and ignored.
void CharCliMapSetBits(uint32_t set, uint32_t count, const uint32_t* words);
const Array<uint32_t>* CharCliMapGetProgressSet1();
const Array<uint32_t>* CharCliMapGetProgressSet2();
const Array<uint32_t>* CharCliMapGetProgressSet3();
const Array<uint32_t>* CharCliMapGetProgressSet4();
const Array<uint32_t>* CharCliMapGetExtraSet();
const Array<uint32_t>* CharCliGetMapUnlockBits();
const Array<uint32_t>* CharCliGetUnlockBits();
// 0-3: bit 1 from progress set 1 (3), bit 0 from set 2 (4); 0 beyond a set.
uint32_t CharCliMapGetProgress(uint32_t mapId);
uint32_t CharCliMapGetProgressAlt(uint32_t mapId);

// The explored cells of the current map: one bit per 32-unit cell, bit
// y * width + x. Width 0: no grid.
struct CharCliGridSize {
    uint32_t width;
    uint32_t height;
};
constexpr uint32_t CHAR_GRID_MAX = 4096;  // cells a side
// Replaces the grid; a size above the bound or more words than the grid
// holds is logged and ignored.
void CharCliMapSetCells(uint32_t width, uint32_t height, uint32_t count, const uint32_t* words);
const Array<uint32_t>* CharCliGetMapCellBits();
const CharCliGridSize* CharCliGetMapCellGridSize();
// The game server's explored cells (0x211 of docs/game-protocol.md): the
// receive definition on protocol 0, and its handler.
void CharCliMapRegister();
uint32_t CharCliOnExploredCells(const uint32_t* message, void* owner);
// The maps unlocked for travel (0x212): replaces CHAR_BITS_MAP_UNLOCK.
uint32_t CharCliOnMapsUnlocked(const uint32_t* message, void* owner);

// The objective's counters: A reached, B remaining. A change broadcasts
// CHAR_EVENT_MAP_COUNTERS; the mission's end broadcasts
// CHAR_EVENT_MAP_COUNTERS_DONE with its completion record
// (CharCliMissionOnCompleted, CharCliQuest.h).
enum : uint32_t {
    CHAR_EVENT_MAP_COUNTERS = 0x1000006c,       // {A, B}
    CHAR_EVENT_MAP_COUNTERS_DONE = 0x10000152,  // {address of a CharCliQuestResult}
};
void CharCliMapSetCounters(uint32_t a, uint32_t b);
uint32_t CharCliMapCounterA();
uint32_t CharCliMapCounterB();

// The mode word: non-zero while the party's difficulty mode may be chosen;
// a change broadcasts CHAR_EVENT_MODE_WORD.
constexpr uint32_t CHAR_EVENT_MODE_WORD = 0x10000035;
void CharCliSetModeWord(uint32_t word);
uint32_t CharCliGetModeWord();
// The controlled character's two faction totals.
void CharCliSetFactionTotals(uint32_t side0, uint32_t side1);
uint32_t CharCliGetFactionSide();  // 0, 1, or 4 when equal

// The character's flag word (the 8-bit flag word) and one of its bits.
uint32_t CharCliGetFlags();
uint32_t CharCliHasFlag(uint32_t bit);  // bit < 8
// Asks the server to change the flag word: message 93 {bits, mask}.
void CharCliSetFlags8Masked(uint32_t bits, uint32_t mask);

// The experience at which the current level and the next begin; end is
// 0xFFFFFFFF at the last level (the next would not fit in 32 bits).
void CharDataLevelRange(uint32_t experience, uint32_t* start, uint32_t* end);
void CharCliLevelBand(uint32_t experience, uint32_t* low, uint32_t* high);

void CharCliMapShutdown();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    CHAR_EVENT_EXPLORED = 0x1000008d,    // explored cells changed
    CHAR_EVENT_MARKER = 0x1000008e,      // {marker id}: a marker set
    CHAR_EVENT_HERO_FLAG = 0x1000009d,   // {agent id, f32 x, f32 y, plane}: a hero's flag moved
    CHAR_EVENT_PARTY_FLAG = 0x1000009e,  // {f32 x, f32 y, plane, word}: the party's flag moved
};
