#pragma once
// The damage monitor: the skills that recently hurt the controlled character,
// one row per skill (picture, name and, from the second hit on, the count).
// A row fades 4.75 s after its last hit (not while the pointer rests on its
// picture) and is then free for the next skill; a full list reuses the row
// idle the longest.
//
//   FrCreate(view, 0, 14, GmDmgMonitorProc, 0, u"DamageMonitor");

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The agent presentation's hit event: address of {damage, skill}.
constexpr uint32_t GM_DMG_EVENT_HIT = 0x1000000b;
constexpr uint32_t GM_DMG_CHILD_LIST = 0;
// Row children: the picture's animation, the name, the hit count.
constexpr uint32_t GM_DMG_ROW_ICON = 0, GM_DMG_ROW_NAME = 1, GM_DMG_ROW_COUNT = 2;
constexpr float GM_DMG_FADE_AFTER = 4.75f;

// Class messages of a row.
enum : uint32_t {
    GM_DMG_ROW_RESET = 64,
    GM_DMG_ROW_GET_IDLE = 65,  // address of the f32 out
    GM_DMG_ROW_GET = 66,       // address of {total, skill} out
    GM_DMG_ROW_HIT = 67,
    GM_DMG_ROW_FILL = 68,  // address of {total, skill}
};

// A row's height for a font height.
float GmDmgRowHeight(float fontHeight);
// The rows a monitor of height h keeps after a layout: capacity + 1.
uint32_t GmDmgKeptRows(float height, float rowHeight);

uint32_t GmDmgMonitorProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t DmgRowProc(FrameMsg* msg, FrWord w, FrWord l);
