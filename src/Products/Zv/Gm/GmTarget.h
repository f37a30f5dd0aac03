#pragma once
// The target panel: the agent the player selected, with its status line, a
// team-coloured backdrop and a close button that clears the selection. It
// follows the agent views' selection event and shows only while an agent is
// explicitly selected. The game view creates it as its child 110, "Target".

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Children of the panel.
enum : uint32_t {
    GM_TARGET_STATUS = 0,
    GM_TARGET_BACKDROP = 1,
    GM_TARGET_CLOSE = 2,
};

uint32_t GmAgentSelection(FrameMsg* msg, FrWord w, FrWord l);
// The 16 x 16 close button of the panel.
uint32_t GmAgentSelectionClose(FrameMsg* msg, FrWord w, FrWord l);

// The backdrop colour {B, G, R, A} of a target (transparent unless it is a
// character worth colouring).
uint32_t GmAgentSelectionColour(uint32_t agentId);
