#pragma once
// Preferences: every user setting of the client as a typed preference
// addressed by a small index (choices, flags, numbers, strings, window
// placements and the key map). A change marks its store for saving after a
// delay; flag, number and window changes are announced as frame events.
// Stores 0 (account) and 1 (character) live on the servers as record
// streams (PrData); store 2 is the "Prefs" profile in archive file 3.

#include <cstdint>

#include "client/core/EvtDispatch.h"
#include "client/core/PrConst.h"

struct PrWindow {
    uint32_t flags;  // bit 0 open, bit 1 default record, bits 2-5 anchors
    float rect[4];
};

struct PrPlacement {
    uint32_t flags;  // 1 default, 2 left, 4 top, 8 right, 16 bottom
    float rect[4];
};

// Frame events and their two-word payloads.
constexpr uint32_t PR_EVENT_FLAG = 0x1000013D;    // {index, value given}
constexpr uint32_t PR_EVENT_NUMBER = 0x1000013E;  // {index, stored value}
constexpr uint32_t PR_EVENT_WINDOW = 0x1000013F;  // {index, PrWindow*}

// Save delays by kind: any value, a window placement.
constexpr uint32_t PR_SAVE_DELAY_VALUE_MS = 3000;
constexpr uint32_t PR_SAVE_DELAY_WINDOW_MS = 120000;

// What the preferences use of other subsystems. Null members use the
// defaults: events and the key map go nowhere, the timers are event timers of
// the current context, the clock is the context clock, the user's language
// comes from the start-up hooks, the adapter reports nothing, the built-in
// key table is all zero, mapped numbers use the built-in tables
// (PrConstNumberMap), and the record
// streams are logged but not sent.
struct PrHooks {
    void (*broadcast)(uint32_t code, uint32_t word0, uintptr_t word1);
    void (*setKeyMap)(const uint32_t* keys, uint32_t count);
    uint32_t (*getAccountTerritory)();
    uint32_t (*getUserLanguage)();
    void (*adapterQuery)(uint32_t* caps, uint32_t* videoMemory);
    uint32_t (*devGetSetting)(uint32_t setting);
    const uint32_t* (*defaultKeyMap)();
    const PrMapPair* (*mappingTable)(uint32_t numberIndex, uint32_t* count);
    void (*timerSet)(uint32_t store, float seconds);
    void (*timerKill)(uint32_t store);
    uint32_t (*timeNowMs)();
    void (*uploadAccount)(const uint8_t* data, uint32_t size);
    void (*uploadCharacter)(const uint8_t* data, uint32_t size);
};
void PrSetHooks(const PrHooks* hooks);

void PrLoad();
// Forgets every value and the loaded flag, so that PrLoad runs again (tests).
void PrUnload();
void PrResetAccount();

uint32_t PrGetFlag(uint32_t index);
void PrSetFlag(uint32_t index, uint32_t value);
uint32_t PrGetNumber(uint32_t index);
void PrSetNumber(uint32_t index, uint32_t value);
int32_t PrGetEnum(uint32_t index);
uint32_t PrGetEnumIndex(uint32_t index);
void PrSetEnum(uint32_t index, int32_t value);
const char16_t* PrGetString(uint32_t index);
void PrSetString(uint32_t index, const char16_t* text);
const uint32_t* PrGetKeyMap();
void PrSetKeyMap(uint32_t count, const uint32_t* keys);

void PrGetWindow(uint32_t index, PrWindow* out);
void PrSetWindow(uint32_t index, const PrWindow* window);
uint32_t PrIsWindowOpen(uint32_t index);
void PrSetWindowOpen(uint32_t index, uint32_t open);
void PrResetWindow(uint32_t index);
uint32_t PrIsWindowDefault(uint32_t index);
// Same flags and the four offsets equal after rounding.
uint32_t PrWindowsEqual(const PrWindow* a, const PrWindow* b);
void PrWindowToPlacement(const PrWindow* window, PrPlacement* out);
void PrWindowFromPlacement(uint32_t index, const PrPlacement* placement, PrWindow* out);

uint32_t PrGetChatFilterLevel();
void PrSetChatFilterLevel(uint32_t level);

// {force filtering, PostProcess, Reflections, ShadowQuality, TerrainQuality, TextureLod}.
void PrGetAdapterDefaults(uint32_t fromDevice, uint32_t out[6]);

void PrLoadAccountData(uint32_t size, const uint8_t* bytes);
void PrLoadCharacterData(uint32_t size, const uint8_t* bytes);

// Writes every store that has unsaved changes now (the quit handler calls it
// so that changes made in the last seconds are not lost).
void PrFlush();
// The quit handler (event type 6) that flushes.
void PrOnQuit(const EvtDispatchInfo* info, const void* data);
// The save timer's work for one store: write it if dirty, clear its save state.
void PrSaveStore(uint32_t store);

// ---- The record stream's side (set without saving, events still sent) -------------

uint32_t PrIsLoaded();
uint32_t PrStoreIsDirty(uint32_t store);
uint32_t PrStoreIsPending(uint32_t store);
void PrCoreSetFlag(uint32_t index, uint32_t value, uint32_t save);
// Sets a number from its value stored on the servers (through its mapping);
// a stored value missing from the mapping table is skipped.
void PrCoreSetNumberStored(uint32_t index, uint32_t stored);
// The value written to the servers for a number.
uint32_t PrNumberStoredValue(uint32_t index);
void PrCoreSetString(uint32_t index, const char16_t* text, uint32_t save);
void PrCoreSetWindow(uint32_t index, const PrWindow* window, uint32_t save);
void PrCoreSetKeyMap(const uint32_t* keys, uint32_t save);
void PrSetWindowDefaultsFor(uint32_t index);
const uint32_t* PrDefaultKeyMap();
// The number of pairs in the mapped-number list and one pair {wire id, stored value}.
uint32_t PrMappedCount();
PrMapPair PrMappedGet(uint32_t i);
