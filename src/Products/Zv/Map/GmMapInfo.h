#pragma once
// The outpost info pane: opened by the world map beside a clicked location
// tag, it shows the place's picture, title and description, a district
// chooser, Travel and Cancel, the tabard of a guild holding a frontier
// outpost and, on port-list places, the ports of the other worlds. It only
// collects the destination; Travel notifies the parent (code 6), which asks
// for the choice with message 64.
//
//   GmMapInfoCreate arg{map, x, y};
//   FrCreate(worldMap, 0, 5, GmMapInfo, reinterpret_cast<FrWord>(&arg), nullptr);
//   GmMapInfoChoice c;
//   FrSendMsg(pane, GM_MAP_INFO_MSG_CHOICE, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

constexpr uint32_t GM_MAP_INFO_MSG_CHOICE = 64;

struct GmMapInfoCreate {
    uint32_t mapId;
    float x, y;  // the clicked tag in the parent's frame
};

struct GmMapInfoChoice {
    uint32_t language;
    int32_t district;
    uint32_t mapId;
    uint32_t territory;
};

// Children of the pane.
enum : uint32_t {
    GM_MAP_INFO_BORDER = 0,
    GM_MAP_INFO_CANCEL = 1,
    GM_MAP_INFO_TRAVEL = 2,
    GM_MAP_INFO_DISTRICT = 3,
    GM_MAP_INFO_GAP_PORTS = 4,
    GM_MAP_INFO_PORTS = 5,
    GM_MAP_INFO_THUMB = 6,
    GM_MAP_INFO_TABARD = 7,
    GM_MAP_INFO_DESC = 8,
    GM_MAP_INFO_PORTS_TITLE = 9,
    GM_MAP_INFO_TITLE = 10,
};

// The pointer from the anchor A to the body inside the paint rectangle R:
// the four vertices and the triangles (index triples); returns the count of
// triangles (0 to 2).
uint32_t GmMapInfoPointer(FrPoint anchor, const FrameRect& paint, FrPoint vertices[4],
                          uint32_t triangles[2][3]);

uint32_t GmMapInfo(FrameMsg* msg, FrWord w, FrWord l);
