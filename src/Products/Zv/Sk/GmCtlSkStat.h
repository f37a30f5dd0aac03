#pragma once
// The texts of a skill's numeric properties (energy cost, activation time,
// recharge and the like) by stat kind 0-9: the value shown beside the icon,
// the tooltip naming the property, and the icon's image in the class list.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t GM_SK_STAT_KINDS = 10;

struct GmSkStatKind {
    uint32_t image;    // of the class image list (file 9131)
    uint32_t tipText;  // the tooltip's text, with the value as parameter 10
};
const GmSkStatKind& GmCtlSkStatGetKind(uint32_t kind);
// The value text of the kind for the skill (below 3410).
EncodedText GmCtlSkStatGetValueText(uint32_t skillId, uint32_t kind);
// The tooltip: the kind's text with the value text as its argument.
EncodedText GmCtlSkStatGetTipText(uint32_t skillId, uint32_t kind);

// The control: an icon and the value text of one property, with a tooltip
// naming it. Created with the address of {skill id, stat kind}.
struct GmSkStatCreate {
    uint32_t skillId, kind;
};
uint32_t GmCtlSkStatProc(FrameMsg* msg, FrWord w, FrWord l);
