#pragma once
// The titles page of the attributes window: one row per title in which the
// player has points, sorted (complete titles first), each with a bar towards
// the next tier, the tier's text and a button that shows the title over the
// character (game message 94 {title}, 95 {} for none).

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Row children.
enum : uint32_t {
    ATTRIB_TITLE_BUTTON = 0,
    ATTRIB_TITLE_SEPARATOR = 1,  // present unless the row is the last
    ATTRIB_TITLE_BAR = 2,
    ATTRIB_TITLE_TEXT = 3,
};
// Class message of a row: word 1 the row flags (bit 0 first, bit 1 last).
constexpr uint32_t ATTRIB_TITLE_SET_FLAGS = 64;
// The players' rows changed {player id}: the displayed title may differ.
constexpr uint32_t ATTRIB_EVENT_PLAYER = 0x10000064;

uint32_t AttribTitlesProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribTitleRowProc(FrameMsg* msg, FrWord w, FrWord l);
// The page's frame list (inside its scrolling view).
FrameId AttribTitlesGetItems(FrameId page);
// Nonzero when row a sorts after row b.
uint32_t AttribTitlesCompare(FrameId a, FrameId b);
// The tooltip of a title.
EncodedText AttribTitleTipText(uint32_t title);
