#pragma once
// The in-game UI context: what the in-game windows remember while the player
// changes maps (the deck builder's per-character selection, the commander
// slots, the world map's zoom, the battle guide's selection and search texts,
// the party search tab). The UI shell's context creates, resets and destroys
// it (UiStartHooks.contextsCreate/Reset/Destroy); it creates the help guide
// history with itself.
//
//   GmContextCreate();                  // account logged in
//   GmContextGet()->mapZoom = 2.0f;     // a window keeps its state
//   GmContextReset();                   // another account: defaults again
//   GmContextDestroy();                 // UI stop

#include <cstdint>

#include "Base/rtl/Array.h"

struct GmCommanderRecord {
    int32_t partyPosition;  // -1 until known
    uint32_t slot;          // 0-6
    uint32_t heroId;        // the sort key
};

struct GmContext {
    uint32_t deckState[8];
    Array<GmCommanderRecord> commanderRecords;  // ascending hero id
    uint32_t commanderSlots[7];                 // hero id per slot, 0 free
    float mapZoom;
    uint32_t battleGuideSelection;  // 11 none
    Array<char16_t> battleGuideTextA;
    Array<char16_t> battleGuideTextB;
    uint32_t partySearchTab;  // below 3
};

constexpr uint32_t GM_BATTLE_GUIDE_NONE = 11;

// A second context is a fatal assertion.
void GmContextCreate();
// Safe without a context.
void GmContextDestroy();
// The help guide history and the fields back to their defaults (the arrays
// keep their memory); asserts that the context exists.
void GmContextReset();
// Asserts that the context exists.
GmContext* GmContextGet();
// Whether a context exists (for the program's checks).
bool GmContextExists();
