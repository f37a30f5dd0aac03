#pragma once
// The window placement overlay: while the player customizes the interface,
// each movable window gets an overlay frame laid over it (a sibling of the
// window). The overlay draws the window's outline and title and, while it
// has the keyboard focus, eight grips; dragging it moves or resizes the
// window through the frame system's own non-client move and resize, the
// arrow actions nudge it by one snap unit. Every change is applied to the
// window and written to its window preference.
//
//   const UiCtlPlaceCreate c{windowChildId, windowPref};
//   FrCreate(FrGetParent(window), FRAME_STYLE_HIDDEN, overlayId, UiCtlPlace,
//   reinterpret_cast<FrWord>(&c), nullptr);
//
// The overlay destroys itself when the customization page closes (event
// UI_PLACE_EVENT_END) and shows or hides itself with the options window's
// page announcement.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct UiCtlPlaceCreate {
    uint32_t windowId;  // child id of the window, a sibling of the overlay
    uint32_t prefId;    // the window's placement preference (below 101)
};

enum : uint32_t {
    UI_PLACE_EVENT_END = 0x10000172,   // the customization page closes
    UI_PLACE_EVENT_SHOW = 0x10000173,  // word 1: 1 while the customization page shows
    UI_PLACE_PREF_LIMIT = 101,
    UI_PLACE_ACTION_DOWN = 28,
    UI_PLACE_ACTION_LEFT = 29,
    UI_PLACE_ACTION_RIGHT = 30,
    UI_PLACE_ACTION_UP = 31,
};

uint32_t UiCtlPlace(FrameMsg* msg, FrWord w, FrWord l);

// The part of an overlay of size (width, height) under a point relative to its
// lower-left corner: a grip (4-11), the body (12), or 0 outside every part.
uint32_t UiCtlPlaceHitPart(float x, float y, float width, float height);
