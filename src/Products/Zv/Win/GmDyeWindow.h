#pragma once
// The dye window ("Dye", window row 11): four dye slots, a preview of the
// character wearing the item to dye in the colour the mix gives, a line that
// says why a mix cannot be applied, and Apply, which asks the server to dye
// the item (game message 112).
//
//   const uint32_t items[2] = {dyeItem, targetItem};   // either may be 0
//   GmViewWindowSet(view, 11, true, reinterpret_cast<FrWord>(items));

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

enum : uint32_t {
    GM_DYE_CHILD_APPLY = 0,
    GM_DYE_CHILD_CANCEL = 1,
    GM_DYE_CHILD_FIRST_SLOT = 2,
    GM_DYE_CHILD_PREVIEW = 6,
    GM_DYE_CHILD_WARNING = 7,
};
enum : uint32_t {
    GM_DYE_SLOT_NOTIFY_ITEM = 6,       // word: the slot's new item (0 emptied)
    GM_DYE_PREVIEW_NOTIFY_TARGET = 8,  // word: the new target (0 none)
    GM_DYE_SLOT_MSG_CLEAR = 71,        // empties a slot without a notification
    GM_DYE_PREVIEW_MSG_MIX = 78,       // the mix word
};
constexpr uint32_t GM_DYE_WINDOW_ROW = GM_ROW_DYE;

// The camera preset of the preview for an equip class (0-8).
uint32_t GmDyePreviewPreset(uint32_t equipClass);

uint32_t GmDye(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmDyeSlot(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmDyePreview(FrameMsg* msg, FrWord w, FrWord l);
