#pragma once
// The world map's location tags: one small frame per place one can travel to
// or look at (outpost, town, mission, explorable area, guild hall), with an
// icon of stacked image layers that tells the place's kind, world and the
// player's progress there, and the place's name under it. A click on the
// icon notifies the tag's parent (6 a click, 7 a double click).
//
//   const uint32_t map = 12;
//   FrameId tag = FrCreate(worldMap, FRAME_STYLE_RELAYOUT_PARENT, map + 8, GmMapLocationTagProc,
//                          reinterpret_cast<FrWord>(&map), nullptr);
//   FrSendMsg(tag, GM_MAP_TAG_MSG_COMPACT, 1, 0);   // hide the name

#include <cstdint>
#include <vector>

#include "Engine/frame/FrMsg.h"

// Class messages of the tag and the icon.
enum : uint32_t {
    GM_MAP_TAG_MSG_GET_MAP = 64,  // word 1: the address of a u32 that receives the map id
    GM_MAP_TAG_MSG_COMPACT = 65,  // tag: 1 hides the name, 0 shows it; icon: the highlight
};

// Layer kinds of an icon.
enum : uint32_t {
    GM_MAP_LAYER_SIDE = 0,
    GM_MAP_LAYER_EMBLEM = 1,
    GM_MAP_LAYER_PLACEHOLDER = 2,
    GM_MAP_LAYER_IMAGE = 3,
};

constexpr uint32_t GM_MAP_ICON_LISTS = 58;

// One layer: the kind, the image list (kind 3), the cell (kind 3) or the
// hovered word (kinds 0-2) and whether it pulses.
struct GmMapIconLayer {
    uint32_t kind, list, cell, pulsing;
    bool operator==(const GmMapIconLayer&) const = default;
};

// The map's type as the world map shows it: the row's type, 10 for a locked
// place of worlds 4 and 5, and map 38's own rule.
uint32_t GmMapGetEffectiveType(uint32_t mapId);
// Whether the place is shown as new (it pulses).
bool GmMapIsNewLocation(uint32_t mapId);
// The layers of the map's icon, from the game state, highlighted or not and
// under the mouse or not.
void GmMapLocationBuildLayers(uint32_t mapId, uint32_t highlight, uint32_t hovered,
                              std::vector<GmMapIconLayer>* out);

// Geometry of an image list's cell: the point placed on the icon's centre,
// the cell size and the transparent border.
struct GmMapIconListGeometry {
    int32_t anchorX, anchorY;
    uint32_t cells;
    uint32_t width, height;
    uint32_t marginLeft, marginTop, marginRight, marginBottom;
};
GmMapIconListGeometry GmMapIconListGetGeometry(uint32_t list);
// The layer's size without its transparent border (measure of one layer).
void GmMapIconLayerSize(const GmMapIconLayer& layer, float size[2]);

uint32_t GmMapLocationTagProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmMapLocationIconProc(FrameMsg* msg, FrWord w, FrWord l);
