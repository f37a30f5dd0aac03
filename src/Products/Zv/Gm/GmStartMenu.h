#pragma once
// The start menu's 17 entries (0-16; 17 = none): each entry's name, its
// input action, whether the current place offers it and whether it can be
// used now, and its icon's placement in the entry's window preference. The
// start menu, its icons and the game view read the entries here.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"

constexpr uint32_t GM_START_MENU_ENTRIES = 17;
constexpr uint32_t GM_START_MENU_NONE = 17;
constexpr uint32_t GM_START_MENU_NO_KEY = 117;

// Every entry below 17 (an entry of 17 or more is a fatal assertion).
EncodedText GmStartMenuGetTitle(uint32_t entry);
uint32_t GmStartMenuGetTitleId(uint32_t entry);
bool GmStartMenuIsEntryOffered(uint32_t entry);
bool GmStartMenuIsEntryUsable(uint32_t entry);
// Offered and usable; entry 14 also needs the player in a party.
bool GmStartMenuIsEntryEnabled(uint32_t entry);
// Bit 0x2 of the entry's icon preference is clear.
bool GmStartMenuHasIcon(uint32_t entry);
// The entry's action and the first key bound to it (117 when none); either
// output may be null.
void GmStartMenuGetBinding(uint32_t entry, uint32_t* action, uint32_t* key);
// The counter-th entry (from 0) bound to the action, counting the counter up;
// 17 and the counter unchanged when there is no further one.
uint32_t GmStartMenuFindByAction(uint32_t action, uint32_t* counter);
// The entry's icon preference slot.
uint32_t GmStartMenuIconPref(uint32_t entry);

// Creates the entry's icon as the parent's child and places it from the
// entry's preference; any earlier child of that id goes first.
FrameId GmStartMenuPlaceIcon(uint32_t entry, FrameId parent, uint32_t childId);
// Creates the entry's icon at a drop point (x, y up from the parent's lower
// edge), anchors it to the nearer edges (GmStartMenuDropAnchors) and stores
// its placement in the entry's preference.
FrameId GmStartMenuDropIcon(uint32_t entry, FrameId parent, uint32_t childId, const float point[2]);
// Destroys the parent's child and records {flags 0x3, 0, 0, 0, 0}: no icon.
void GmStartMenuRemoveIcon(uint32_t entry, FrameId parent, uint32_t childId);
// The anchors of an icon of size (w, h) dropped at (x, y), y up from the
// lower edge, on a parent of size (W, H): 0x2 left, 0x8 right, 0x4 bottom,
// 0x10 top, each only when that edge is not farther than the centre.
uint32_t GmStartMenuDropAnchors(float x, float y, float w, float h, float W, float H);
