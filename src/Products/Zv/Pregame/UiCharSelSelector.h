#pragma once
// The character selector "Selector" (child 21 of the selection screen): one
// card per character slot of the account on the card carousel (its child
// 0). A character's card shows the picture of the region where it was last;
// a free slot shows the empty-slot picture. Where the device renders into
// textures, every character card on the row shows a live portrait of the
// character over that picture, drawn each frame. The screen fills it with class
// messages and hears a choice as code 7 {name or null, double click, index}.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_CHSELECTOR_MSG_ADD = 64,     // w {GcCharInfo* or 0, CUiChModel* or 0}
    UI_CHSELECTOR_MSG_CLEAR = 65,   //
    UI_CHSELECTOR_MSG_SELECT = 66,  // w name or 0 (none)
    UI_CHSELECTOR_MSG_INDEX = 67,   // l u32* out: the carousel's selected index
    UI_CHSELECTOR_MSG_REMOVE = 68,  // w name: the slot becomes empty
    UI_CHSELECTOR_MSG_RENAME = 69,  // w {old name[20], new name[20]}
};
constexpr uint32_t UI_CHSELECTOR_EMPTY_FILE = 164398;
constexpr uint32_t UI_CHSELECTOR_BAND_FILE = 200570;
// The live portraits: render targets used in turn and their side.
constexpr uint32_t UI_CHSELECTOR_PORTRAITS = 8;
constexpr uint32_t UI_CHSELECTOR_PORTRAIT_SIDE = 128;

// The selector's record of code 7.
struct UiChSelectorChoice {
    const char16_t* name;  // null for an empty slot
    uint32_t doubleClick;
    uint32_t index;
};

uint32_t UiChSelectorProc(FrameMsg* msg, FrWord w, FrWord l);
