#pragma once
// The deck builder's attribute section: a group header that shows the agent's
// free and other attribute points and opens or closes the attribute list
// under it (flag preference 11 keeps the state).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_DECK_ATTRIB_LIST = 0,
    GM_DECK_ATTRIB_HEADER = 1,
};
// Flag preference: the attribute list is open.
constexpr uint32_t GM_DECK_PREF_ATTRIB_OPEN = 11;
// Class message: word 1 the agent (0 none).
constexpr uint32_t GM_DECK_ATTRIB_SET_AGENT = 64;

uint32_t GmDeckBuilderAttribs(FrameMsg* msg, FrWord w, FrWord l);
