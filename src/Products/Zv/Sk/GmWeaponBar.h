#pragma once
// The rules of the weapon bar, the bar of up to four weapon-set buttons:
// switching and cycling sets through the item client's switch request (one
// pending at a time, enabled sets only: flag preferences 13-16), the
// server's answers, the buttons' grow-and-shrink animation and the cell of
// the key label.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrTex2d.h"

constexpr uint32_t GM_WEAPON_SETS = 4;
constexpr uint32_t GM_WEAPON_SET_NONE = 0xFFFFFFFFu;
constexpr uint32_t GM_WEAPON_PREF_FIRST = 13;  // flag preference of set 0

struct GmWeaponBarState {
    uint32_t active;   // 0-3
    uint32_t pending;  // GM_WEAPON_SET_NONE: none
};

// Whether the player gave set a button.
bool GmWeaponBarSetEnabled(uint32_t set);
// Asks for set (below 4): true when the request went out (the buttons then
// show set as chosen). The active set drops a carried bundle instead; with
// the report modifier held the set's items are reported to the party.
bool GmWeaponBarSwitch(GmWeaponBarState* bar, uint32_t set);
// The next (direction 1) or previous (0) enabled set from the active one,
// switched to; the start when no other set is enabled.
uint32_t GmWeaponBarCycle(GmWeaponBarState* bar, uint32_t direction);
// The server switched to set: the pending set becomes active when it is that set.
void GmWeaponBarOnSwitched(GmWeaponBarState* bar, uint32_t set);
void GmWeaponBarOnFailed(GmWeaponBarState* bar);
// One tick of a button's scale (0.75 to 1): true while it still moves.
bool GmWeaponBarScaleStep(float* scale, bool selected, float dt);
// The key sheet's cell of a key-map index (24 blank).
uint32_t GmWeaponBarKeyCell(uint32_t keyIndex);

// ---- The frames ------------------------------------------------------------------------

// The buttons are child ids GM_WEAPON_SLOT_FIRST + set, frames "Slot1" to "Slot4".
constexpr uint32_t GM_WEAPON_SLOT_FIRST = 0x10000000u;
// Class messages of the bar: 64 switch to a set, 65 cycle (0 previous, else next).
enum : uint32_t {
    GM_WEAPON_BAR_SWITCH = 64,
    GM_WEAPON_BAR_CYCLE = 65,
};

struct GmWeaponBarGrid {
    uint32_t columns, rows;
    float cell;
};
// The grid of a bar of w x h: neighbouring buttons overlap by a quarter cell.
GmWeaponBarGrid GmWeaponBarGetGrid(float width, float height);
// The lower left corner of the button of set i in a bar of height h.
void GmWeaponBarSlotPosition(const GmWeaponBarGrid& grid, float height, uint32_t set, float out[2]);
// Whether a point of a button of size w x h at a scale lies on its drawn square.
bool GmWeaponBarHitTest(float x, float y, float width, float height, float scale);

uint32_t GmWeaponBarProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmWeaponBarSlotProc(FrameMsg* msg, FrWord w, FrWord l);
