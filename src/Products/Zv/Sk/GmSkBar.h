#pragma once
// The rules of a bar of eight skill slots of one agent: its grid, the side
// its tooltips open to, a slot's recharge times and key label, and the
// placement of a skill dropped from outside the bar. Every change of the bar
// goes through the character client, whose events bring it back.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// Bar styles.
enum : uint32_t {
    GM_SK_BAR_TIPS_ALWAYS = 1024,
    GM_SK_BAR_EDITED_ELSEWHERE = 2048,
    GM_SK_BAR_USABLE = 4096,
    GM_SK_BAR_BACKDROP = 8192,
    GM_SK_BAR_ONE_ROW = 16384,
};
constexpr uint32_t GM_SK_BAR_SLOTS = 8;
// The text posted when a skill of limited count leaves the bar.
constexpr uint32_t GM_SK_BAR_TEXT_LIMITED = 72196;
constexpr uint32_t GM_SK_BAR_CHAT_CHANNEL = 10;

struct GmSkBarGrid {
    uint32_t columns, rows;
    float cell;
};
// The grid of a bar of size w x h: the columns (1, 2, 4 or 8) whose square
// layout comes nearest the bar's shape, or one row with GM_SK_BAR_ONE_ROW.
GmSkBarGrid GmSkBarGetGrid(float width, float height, uint32_t style);
// The lower left corner of slot i in a bar of height h (slot 0 at the top left).
void GmSkBarSlotPosition(const GmSkBarGrid& grid, float height, uint32_t slot, float out[2]);
// 0 a wide bar in the lower half, 3 in the upper half; 1 a tall bar in the
// left half, 2 in the right half (y grows upward).
uint32_t GmSkBarTipSide(float x, float y, float width, float height, float parentWidth,
                        float parentHeight);
// {remaining, total} seconds of the slot's recharge: {0, 0} when ready, both
// +infinity without end.
void GmSkBarGetRecharge(uint32_t agentId, uint32_t slot, float out[2]);
// The key-map index of the first key bound to the slot's action (164 + slot),
// 117 when none is.
uint32_t GmSkBarKeyIndex(uint32_t slot);
// Places a skill dropped from outside the bar into slot (below 8) of the
// agent's bar (the controlled agent or an active hero): a free copy goes in
// after the slots it conflicts with are emptied; with every owned copy on the
// bar the skill moves instead. 1 when a request went out.
uint32_t GmSkBarPlaceSkill(uint32_t agentId, uint32_t slot, uint32_t skillId);

// ---- The frames ------------------------------------------------------------------------

// Class messages of the bar and its slots.
enum : uint32_t {
    GM_SK_BAR_GET_SLOT_RECT = 64,  // bar: out rectangle of slot 0; slot: agent id
    GM_SK_BAR_SET_AGENT = 65,      // bar: agent id; slot: address of {tip side, lock row}
};
// The data of a skill drag (kind 8): source slot 8 is outside the bar.
struct SkBarDragData {
    uint32_t skillId, agentId, sourceSlot;
};
// The slot's skill picture.
constexpr uint32_t GM_SK_BAR_SLOT_IMAGE = 2;

uint32_t GmSkBarProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmSkBarSlotProc(FrameMsg* msg, FrWord w, FrWord l);
