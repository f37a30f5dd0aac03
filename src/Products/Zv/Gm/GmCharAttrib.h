#pragma once
// Two small controls of the attributes window: the tooltip of one attribute
// of a character (GmTipCharAttribProc; style 0x400 the rank line, 0x800 the
// lowering line, 0x1000 the raising line, none of them name and description)
// and a label showing one character counter (GmCharStatProc).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t GM_TIP_ATTRIB_RANK = 0x400;
constexpr uint32_t GM_TIP_ATTRIB_LOWER = 0x800;
constexpr uint32_t GM_TIP_ATTRIB_RAISE = 0x1000;
// Event: the attributes of an agent changed {agent id}.
constexpr uint32_t GM_EVENT_ATTRIBUTES = 0x1000002e;

// Create record of GmTipCharAttribProc.
struct GmTipCharAttribCreate {
    uint32_t agentId;
    uint32_t attribute;  // below 51
};
// Create record of GmCharStatProc: the counter (below 15).
struct GmCharStatCreate {
    uint32_t stat;
};

uint32_t GmTipCharAttribProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmCharStatProc(FrameMsg* msg, FrWord w, FrWord l);
// The tooltip's encoded text for the style bits, written over buffer.
void GmTipCharAttribText(Array<char16_t>& buffer, uint32_t agentId, uint32_t attribute,
                         uint32_t style);
