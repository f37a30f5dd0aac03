#pragma once
// The world map: a full-screen overlay of the game view showing the world the
// player is in, with a tag per place one can travel to, an arrow for the
// player, a title and a close button. It animates between two zoom levels
// (the whole world fitted to the screen, or one map unit a pixel following
// the player). A click on a tag opens the outpost info pane, a double click
// travels; the travel itself is a broadcast that the game UI carries out,
// and the map closes itself half a second later.
//
//   GmViewSetChildProc(GM_CHILD_MISSION_MAP, GmMapWorld);

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Map/GmMapHelpers.h"

// Travel broadcasts of the world map (FrBroadcast).
enum : uint32_t {
    GM_MAP_EVENT_TRAVEL_GUILD = 0x10000175,  // word 1: the own guild's 16-byte key
    GM_MAP_EVENT_LEAVE_HALL = 0x10000177,
    GM_MAP_EVENT_TRAVEL = 0x10000178,  // word 1: a GmMapTravelRecord
};

struct GmMapTravelRecord {
    uint32_t mapId;
    uint32_t territory;
    uint32_t language;
    uint32_t district;  // 0 when travelling from a tag
};

// Children of the world map frame.
enum : uint32_t {
    GM_MAP_WORLD_CLOSE = 0,
    GM_MAP_WORLD_LEAVE = 1,
    GM_MAP_WORLD_INSET_BUTTON = 2,
    GM_MAP_WORLD_ARROW = 4,
    GM_MAP_WORLD_PANE = 5,
    GM_MAP_WORLD_INSET = 6,
    GM_MAP_WORLD_TITLE = 7,
    GM_MAP_WORLD_TAG_FIRST = 8,  // map id + 8
};

// WorldMapState.
enum : uint32_t {
    GM_MAP_WORLD_DRAGGING = 0,
    GM_MAP_WORLD_ZOOMED_IN = 2,
    GM_MAP_WORLD_ZOOMED_OUT = 3,
    GM_MAP_WORLD_ZOOMING_IN = 4,
    GM_MAP_WORLD_ZOOMING_OUT = 5,
    GM_MAP_WORLD_INITIAL = 6,
};

// What part of the world is shown (map units, y down) in a frame of `size`
// pixels: blend 0 fits the whole content rectangle, 1 shows one map unit a
// pixel around the (smoothly following) centre.
struct CWorldMapCamera {
    MapSmoothFollow follow{0.25f, {0, 0}, {0, 0}, {0, 0}};
    Vector2 size{1, 1};
    float blend = 0;
    float rect[4] = {};
    uint32_t rectValid = 0;
    float bounds[4] = {};

    // Whether the view moved.
    bool Step(float dt);
    void SetTarget(Vector2 p, bool immediate);
    void SetSize(Vector2 s);
    void SetBlend(float t);
    void Clamp(bool immediate);
    const float* GetVisibleRect();
    // Map units per pixel.
    float GetScale();
    // Frame pixels (y up) to map units and back.
    Vector2 ScreenToWorld(Vector2 p);
    Vector2 WorldToScreen(Vector2 p);
};

// The zoom animation between the two levels; Step reports what to do.
enum : uint32_t {
    GM_MAP_ZOOM_REFRESH_TAGS = 1,
    GM_MAP_ZOOM_FADE_IN_FAST = 2,  // tags (and the arrow) from 0 to 1 in 0.08 s
    GM_MAP_ZOOM_FADE_IN_SLOW = 4,  // tags from 0 to 1 in 0.16 s
    GM_MAP_ZOOM_DONE = 8,
};
struct GmMapWorldZoom {
    uint32_t state = GM_MAP_WORLD_ZOOMED_IN;
    float progress = 1.0f;
    uint32_t phase = 3;
    float blend = 1.0f;

    void StartIn() { state = GM_MAP_WORLD_ZOOMING_IN, progress = 0, phase = 2; }
    void StartOut() { state = GM_MAP_WORLD_ZOOMING_OUT, progress = 0, phase = 0; }
    uint32_t Step(float dt);
};

// The tags' compact form and enabling in a state (and zoom phase).
void GmMapWorldTagForm(uint32_t state, uint32_t phase, uint32_t* compact, uint32_t* enabled);
// Where the outpost info pane of `size` goes beside a tag at p in a world map
// of `mapSize` (lower-left corner, frame pixels, y up).
Vector2 GmMapWorldPanePlace(Vector2 p, Vector2 size, Vector2 mapSize);
// The row's point on the world map, or the middle of its rectangle.
Vector2 GmMapWorldPoint(uint32_t mapId);

uint32_t GmMapWorld(FrameMsg* msg, FrWord w, FrWord l);
// Broadcasts the leave-the-guild-hall travel.
void WorldMapLeaveGuildHall();
