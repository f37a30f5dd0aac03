#pragma once
// The bundle indicator of the game view (pane "Bundle"): a button to drop the
// bundle, shown while the controlled character carries one. It follows the
// character client's bundle events and asks the character client to drop the
// bundle when pressed.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_BUNDLE_EVENT_TAKEN = 0x10000031,    // address of {agent, bundle item}
    GM_BUNDLE_EVENT_DROPPED = 0x10000032,  // address of {agent}
};
constexpr uint32_t GM_BUNDLE_BUTTON = 0;
constexpr float GM_BUNDLE_FADE_SECONDS = 0.15f;

uint32_t GmBundle(FrameMsg* msg, FrWord w, FrWord l);
