#pragma once
// The compass: the game view's "Compass" pane (child 13), a circular map
// around the point the camera follows. The player draws lines on it that the
// party sees; the party's lines and pings arrive as character-client events.
//
//   GmViewSetChildProc(GM_VIEW_CHILD_COMPASS, CompassFrameProc);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Events of the character and party clients that the compass follows.
constexpr uint32_t COMPASS_EVENT_LINE = 0x1000009bu;  // w: record bytes, l: byte count
constexpr uint32_t COMPASS_EVENT_PING = 0x1000009cu;  // w: {f32 x, f32 y, u32 colour}
constexpr uint32_t COMPASS_EVENT_MARK = 0x10000112u;  // w: {player, agent id, player}

// Record of class message 67: points of 16 bytes whose first two floats are world x and y.
struct CompassLineShow {
    uint32_t count;
    const float* points;
};

uint32_t CompassFrameProc(FrameMsg* msg, FrWord w, FrWord l);

// 1 while observing, or on a map with a local map picture and flag 0x40000 in an
// instance: the map windows then show the local map.
uint32_t CompassIsLocalMapMode();

#include "Base/rtl/Handle.h"

#include <vector>

#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Map/CompassMap.h"

// What the compass reads of the world: the agents of a category mask, an
// agent's ground position and dot colour, the camera's direction, the map rectangle and its
// picture. Start-up leaves the world's own; CompassSetWorld(nullptr) restores them.
struct CompassWorld {
    void (*findAgents)(uint32_t mask, std::vector<uint32_t>* out);
    uint32_t (*agentPosition)(uint32_t agentId, Vector2* out);
    uint32_t (*agentColour)(uint32_t agentId);
    // The camera's view vector on the ground (x and y, not normalised).
    void (*viewVector)(Vector2* out);
    // 1 with a loaded map: its rectangle {minX, minY, maxX, maxY}.
    uint32_t (*mapRect)(float out[4]);
    // The whole-map picture (empty: none) and the fill of what has no picture.
    void (*mapPictures)(CompassDxtImage* picture, CompassDxtImage* fill);
    // The world map tiles of a map without a picture and the map's grid
    // rectangle among them; null for none.
    CCompassMap::TileSource (*mapTiles)(int32_t gridRect[4]) = nullptr;
};
void CompassSetWorld(const CompassWorld* world);
// An archive image as DXT1 blocks; empty when it cannot be read, or when
// powerOfTwo asks for sides that are powers of two and it has others.
CompassDxtImage CompassLoadDxt(uint32_t fileId, bool powerOfTwo);
// The same for an archive name; a world map tile that is not DXT1 already is logged.
CompassDxtImage CompassLoadDxtNamed(const char16_t* name, bool powerOfTwo, bool tile);

// A unit square (-0.5 to 0.5) textured with the named image, blended over what
// lies behind, in the interface's model layer 6; 0 when nothing can be made.
HHandle CompassCreateIconModel(const char16_t* imageName);
// The same for an archive file id.
HHandle CompassCreateIconModelFromFile(uint32_t fileId);
