#pragma once
// The observer's screen controls: "ObserveAuto" (the automatic observer
// camera and the hidden interface) and "ObservedPartiesHud" (one party roster
// per team that the character client features, in the corner of the HUD that
// faces the nearest screen edges).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    OB_PREF_AUTO_CAMERA = 24,
    OB_PREF_HIDE_UI = 25,
    OB_CAMERA_AUTO = 7,  // the camera's request word of the automatic observer camera
    OB_TEXT_AUTO_CAMERA = 828,
};
constexpr uint32_t OB_HUD_ROSTER_BASE = 0x1000000;  // roster child id = team id + this
constexpr float OB_HUD_ROSTER_MIN = 220, OB_HUD_ROSTER_WIDTH = 280, OB_HUD_GAP = 4;

// How many rosters fit in a width: the team count, at most ceil(width / 220).
uint32_t ObHudRosterCount(uint32_t teams, float width);
// The teams the inner list shows (tests).
void ObHudGetTeams(FrameId hud, Array<uint32_t>* teams);

uint32_t ObObserveAuto(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtObservedPartiesHud(FrameMsg* msg, FrWord w, FrWord l);
