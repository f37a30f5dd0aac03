#pragma once
// A one-row label of an agent: its profession line (short profession names
// and level) and its display name, kept current through the game events.
//
//   const FrameId label = FrCreate(row, FRAME_STYLE_RELAYOUT_PARENT, 2, GmAgentIconCtl, 0,
//   nullptr); FrSendMsg(label, GM_ICON_SHOW_AGENT, agent, 0);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    GM_ICON_SHOW_AGENT = 64,
    GM_ICON_SET_COLOUR = 65,  // address of a 4-byte colour
    GM_ICON_ENABLE = 66,      // 0 freezes the texts
    GM_ICON_SET_RUN_FLAGS = 67,
    GM_ICON_SHOW_PLAYER = 68,
    GM_ICON_SET_NAME = 69,        // EncodedText
    GM_ICON_SET_PROFESSION = 70,  // address of a GmIconProfession
};
enum : uint32_t {
    GM_ICON_CHILD_NAME = 0,
    GM_ICON_CHILD_PROFESSION = 1,
};
enum : uint32_t {
    GM_ICON_NO_LEVEL = 0x400,
    GM_ICON_NO_NAME = 0x800,
    GM_ICON_FAINT = 0x1000,
    GM_ICON_CHARACTER = 0x2000,
};
constexpr uint32_t GM_EVENT_AGENT_NAME = 0x1000001e;

struct GmIconProfession {
    uint32_t primary;
    uint32_t secondary;
    int32_t level;  // -1: none
};

// The text id and whether a level number goes with it, for a profession pair.
uint32_t GmAgentIconProfessionText(uint32_t primary, uint32_t secondary, int32_t level);
// An agent's profession and level tag (the icon's profession line), written into `buffer`.
const char16_t* GmAgentIconTag(uint32_t agentId, Array<char16_t>& buffer);

uint32_t GmAgentIconCtl(FrameMsg* msg, FrWord w, FrWord l);
