#pragma once
// Frame tree and relations: each frame's parent, its children in creation
// order and in z order (ascending z key; equal keys in creation order), the
// lookup of a child by child id or by name, and the stacking order of the
// top-level windows (style 0x20), whose last one is the active window.
//
// Relations are fixed at creation; only the order within a parent's lists
// and the stacking order change. Lookups that find nothing return 0.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Relations of FrGetRelative.
enum : uint32_t {
    FR_REL_FIRST_Z = 0,
    FR_REL_FIRST_CREATED = 1,
    FR_REL_NEXT_Z = 2,  // needs a reference
    FR_REL_LAST_CREATED = 3,
    FR_REL_PREV_Z = 4,        // needs a reference
    FR_REL_NEXT_CREATED = 5,  // needs a reference
    FR_REL_PREV_CREATED = 6,  // needs a reference
    FR_REL_LAST_Z = 7,
};

// Child id of the tip window under the root.
constexpr uint32_t FR_TIP_WINDOW_CHILD_ID = 0xFFFFFFFFu;

FrameId FrGetParent(FrameId frame);                    // 0 for the root
FrameId FrGetChild(FrameId parent, uint32_t childId);  // parent 0 = root; the oldest match
// Child of frame (relations 0, 1, 3, 7) or sibling of the reference (2, 4, 5, 6).
FrameId FrGetRelative(FrameId frame, uint32_t relation, FrameId reference);
uint32_t FrIsAncestorOf(FrameId a, FrameId b);  // a is b or above it; 0 when b is 0
// Mode 0: after the sibling (front without one); mode 1: before it (end without one).
void FrSetChildOrder(FrameId frame, uint32_t mode, FrameId sibling);
void FrSetZOrder(FrameId frame, int32_t key);
void FrActivate(FrameId frame);

// ---- For the other modules of the frame system ----------------------------------

// The first child created under parent with a name of that hash (only the
// first child with a given name is found; 0 when none).
FrameId FrTreeChildByNameHash(FrameId parent, uint32_t nameHash);
// The top-level windows in stacking order, bottom first; returns the count
// and fills at most max ids.
uint32_t FrTreeGetTopLevel(FrameId* ids, uint32_t max);
// The cursor frame takes part in activation in its own way (0 = none).
void FrTreeSetCursorFrame(FrameId frame);
