#pragma once
// The start-menu icon: a 24 x 24 button showing one start-menu entry's
// picture in four states (idle, hovered, pressed, pressed and hovered). It is
// every start-menu row's icon and, on its own, a shortcut the player drags
// about the game view or back onto the start-menu bar. Create parameter: the
// entry (below 17). Frame styles: 0x200000 no tooltip, 0x400000 a hand cursor
// while hovered.
//
// Notifications to the owner: 10 hover (word 1: on), 11 dropped where an
// icon is accepted (word 1: the address of {x, y} in the owner's frame), 9
// dropped onto the start-menu bar.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

enum : uint32_t {
    GM_ICON_STYLE_NO_TIP = 0x200000,
    GM_ICON_STYLE_HAND = 0x400000,
    GM_ICON_MSG_DRAG_PICTURE = 75,  // word 1: {w, h, hot x, hot y} floats; word 2: FrameId* out
    GM_ICON_MSG_HIGHLIGHT = 76,     // word 1: on
    GM_DRAG_KIND_MENU_ENTRY = 9,    // a start-menu row dragged out of the menu
    GM_DRAG_KIND_MENU_ICON = 10,    // a start-menu shortcut icon
    GM_ICON_DRAG_DISTANCE2 = 64,    // squared move that starts a drag (8 units)
};

uint32_t GmStartMenuIcon(FrameMsg* msg, FrWord w, FrWord l);
// The picture (0-17) of an entry below 17; its cells are picture x 4 .. + 3.
uint32_t GmStartMenuIconPicture(uint32_t entry);
// Whether the icons' shared image list is loaded (counted by live icons).
uint32_t GmStartMenuIconListRefs();
// Opens the frame that follows the cursor with the entry's idle picture,
// 24 x 24 with its centre at the cursor.
void GmStartMenuIconShowDragPicture(uint32_t entry);
// The cursor over a drop target while a start-menu entry or icon is dragged
// (answer 0: refused; 9 or 10: accepted).
void GmStartMenuIconDragFeedback(FrameId frame, FrWord answer);
// Starts dragging the entry (drag kind, with the drag picture) once the first
// button is held and the pointer has moved minDistance2 (squared) from the
// press point; sets *dragging.
void GmStartMenuIconMaybeDrag(FrameId frame, const struct FrameMouseMsg* m, FrPoint press,
                              float minDistance2, uint32_t kind, uint32_t entry,
                              uint32_t* dragging);
// Where the dragged picture's corner was dropped, in the parent's frame (the
// picture's centre sat at the cursor, 12 units from its corner).
FrPoint GmStartMenuIconDropPoint(FrameId frame, const struct FrameDragMsg* d);
// Closes the drag picture and the dragging frame's cursor at the drag's end.
void GmStartMenuIconDragDone(FrameId frame);
