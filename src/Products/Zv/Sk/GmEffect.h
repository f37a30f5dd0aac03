#pragma once
// The effect monitor: what currently affects one agent as a grid of small
// pictures, one entry per skill on the agent (however many copies), its morale
// and counter, or (upkeep monitors) the skills it maintains. Entries stay
// sorted by group; a created or renewed entry moves to the end of its group.
// Entries blink faster and faster as their duration runs out.
//
//   FrameId m = FrCreate(view, GM_EFFECT_STYLE_KEEP_SIZE, 74, GmEffectProc, 0, u"Effects");
//   FrSendMsg(m, GM_EFFECT_MSG_AGENT, CharCliGetControlledAgentId(), 0);

#include <cstddef>
#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_EFFECT_STYLE_KEEP_SIZE = 1024,  // measure answers the proposed size
    GM_EFFECT_STYLE_UPKEEP = 2048,     // upkeep entries only
    GM_EFFECT_STYLE_SMALL = 4096,      // entries take style bit 1024
};

// Class messages of the monitor.
enum : uint32_t {
    GM_EFFECT_MSG_AGENT = 64,     // agent id (0 none)
    GM_EFFECT_MSG_CELL = 65,      // address of the f32 cell size
    GM_EFFECT_MSG_GET_CELL = 66,  // the cell size into the f32 at word 2
};

// Child ids of the entries.
enum : uint32_t {
    GM_EFFECT_CHILD_MAP = 1,
    GM_EFFECT_CHILD_COUNTER = 2,
    GM_EFFECT_CHILD_MORALE = 3,
    GM_EFFECT_CHILD_SKILL = 4,           // + skill id
    GM_EFFECT_CHILD_UPKEEP = 0x1000004,  // + upkeep id
    GM_EFFECT_CHILD_END = 0x2000004,
};
constexpr uint32_t GM_EFFECT_GROUP_NONE = 14;
// The picture's child in an effect entry, and the opacity of a dim blink.
constexpr uint32_t GM_EFFECT_CHILD_IMAGE = 0, GM_EFFECT_CHILD_FLOATER = 1;
constexpr float GM_EFFECT_DIM = 0.25f;

// Layout flags: the monitor lies in the right half, the lower half, is taller than wide.
enum : uint32_t {
    GM_EFFECT_RIGHT = 1,
    GM_EFFECT_LOWER = 2,
    GM_EFFECT_VERTICAL = 4,
};

// The sort group of an entry: by child id, and an effect's by its skill type
// (GM_EFFECT_GROUP_NONE for a type that has none).
uint32_t GmEffectSortGroup(uint32_t childId, uint32_t skillType);
// When a duration run of r seconds starts to blink.
float GmEffectWarningTime(float seconds);
// The blink after one at warning in a run of total seconds.
float GmEffectNextWarning(float warning, float total);
// Morale in percent as shown ("+5%", "-10%"); 100 is shown as "+0%".
void GmEffectMoraleText(uint32_t morale, char16_t* out, size_t size);
// The layout flags of a monitor centred at (x, y) of size w x h on a screen.
uint32_t GmEffectLayoutFlags(float x, float y, float w, float h, float screenW, float screenH);
// The cell of a monitor of w x h and a cell size.
float GmEffectCell(float w, float h, float cellSize);
// Where entry index goes (its lower left corner) in a monitor of w x h.
void GmEffectPlace(uint32_t flags, float w, float h, float cellSize, uint32_t index, float out[2]);
// The measured size of a monitor of w x h that holds n entries.
void GmEffectMeasure(float w, float h, float cellSize, uint32_t n, float out[2]);

uint32_t GmEffectProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmEffectEntryProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmEffectUpkeepProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmEffectMoraleProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmEffectCounterProc(FrameMsg* msg, FrWord w, FrWord l);
