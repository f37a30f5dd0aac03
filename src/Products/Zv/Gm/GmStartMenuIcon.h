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
// The drag of a start-menu entry or icon, fed its frame's mouse-move,
// drag-move and drag-end messages (others are ignored). It starts dragging the
// entry (drag kind, with the drag picture) once the first button is held and
// the pointer has moved minDistance2 (squared) from the press point, shows the
// cursor over each target (answer 0: refused; 9 or 10: accepted), and at the
// end closes the picture and the cursor. Returns the drag end's answer (0 for
// other messages), and for a non-zero answer where the picture's corner was
// dropped in the parent's frame (its centre sat at the cursor, 12 units from
// its corner).
struct GmStartMenuDrag {
    FrPoint press;      // set at the first button's press
    uint32_t dragging;  // cleared at the press
};
FrWord GmStartMenuIconDrag(FrameId frame, uint32_t msgId, FrWord w, GmStartMenuDrag* drag,
                           float minDistance2, uint32_t kind, uint32_t entry, FrPoint* drop);
