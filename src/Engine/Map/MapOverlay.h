#pragma once
// Ground overlays: textured circles and rectangles laid onto the terrain or
// onto a prop's walkable surface at a map point, turned by a direction and
// drawn with texture layers that can pulse, grow and shrink, and spin
// (selection rings, shadows, decals). They belong to the current map, which
// keeps them in its overlay set and, once per frame, rebuilds the changed
// projections, animates the layers and adds their models to its draw list.
//
//   HMapOverlay ring = MapOverlayCreate(1, &texture, 40.0f, nullptr);
//   MapOverlaySetPosition(ring, &point, direction);   // projected next frame
//   ...
//   HandleClose(ring);                                // before the map goes
//
// A wrong handle, a layer or value index out of range or an invalid set of
// layer values is a programming error (fatal).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Path.h"

struct Map;
struct MapOverlaySet;
using HMapOverlay = HHandle;
using HGrTexture = HHandle;
using GrColor = uint32_t;

// Layer flag bits.
enum : uint32_t {
    MAP_OVERLAY_ALPHA_PULSE = 0x01,
    MAP_OVERLAY_ALT_SETTING = 0x02,
    MAP_OVERLAY_SIZE_PULSE = 0x04,
    MAP_OVERLAY_ALT_OP = 0x08,
    MAP_OVERLAY_SPIN = 0x10,
};

// Layer value indexes.
enum : uint32_t {
    MAP_OVERLAY_ALPHA_DEPTH = 0,
    MAP_OVERLAY_ALPHA_PHASE = 1,
    MAP_OVERLAY_ALPHA_FREQUENCY = 2,
    MAP_OVERLAY_SIZE_DEPTH = 3,
    MAP_OVERLAY_SIZE_PHASE = 4,
    MAP_OVERLAY_SIZE_FREQUENCY = 5,
    MAP_OVERLAY_SPIN_SPEED = 6,
    MAP_OVERLAY_VALUES = 7,
};

// Overlay flag bits.
enum : uint32_t {
    MAP_OVERLAY_CIRCLE = 1,
    MAP_OVERLAY_DIRTY = 2,
    MAP_OVERLAY_HIDDEN = 4,
};

struct MapOverlayParam {
    uint32_t layer;
    uint32_t index;
    float value;
};

// A circle overlay (radius raised to 1.0) in the current map.
HMapOverlay MapOverlayCreate(uint32_t layerCount, const HGrTexture* textures, float radius,
                             const uint32_t* layerFlags);
// A rectangle {left, top, right, bottom} relative to the position; each
// side at least 1.0 long.
HMapOverlay MapOverlayCreateRect(const float rect[4], uint32_t layerCount,
                                 const HGrTexture* textures, const uint32_t* layerFlags);
// A new handle of the layer's texture.
HGrTexture MapOverlayGetTexture(HMapOverlay overlay, uint32_t layer);
void MapOverlayHide(HMapOverlay overlay);
void MapOverlayShow(HMapOverlay overlay);
void MapOverlaySetColor(HMapOverlay overlay, const GrColor* color);
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
void MapOverlaySetParams(HMapOverlay overlay, uint32_t count, const MapOverlayParam* entries);
void MapOverlaySetPosition(HMapOverlay overlay, const PathPoint* point, const float direction[2]);
// s in (0, 1]: the texture shrinks inside the shape by s.
void MapOverlaySetScale(HMapOverlay overlay, float s);
void MapOverlaySetRadius(HMapOverlay overlay, float r);
void MapOverlaySetRect(HMapOverlay overlay, const float rect[4]);
void MapOverlaySetTexture(HMapOverlay overlay, uint32_t layer, HGrTexture texture);

// The frame step of a map's set: rebuilds, animates and appends the models.
void MapOverlaySetDraw(MapOverlaySet* set, Map* map, float elapsed, Array<HHandle>* models);
// The set goes with its map: every overlay must have been closed.
void MapOverlaySetFree(MapOverlaySet* set);

// What the overlay holds (tests and diagnostics).
uint32_t MapOverlayGetFlags(HMapOverlay overlay);
float MapOverlayGetBoundingRadius(HMapOverlay overlay);
void MapOverlayGetRect(HMapOverlay overlay, float rect[4]);
void MapOverlayGetTexScale(HMapOverlay overlay, float scale[2]);
float MapOverlayGetLayerValue(HMapOverlay overlay, uint32_t layer, uint32_t index);
GrColor MapOverlayGetColor(HMapOverlay overlay);
// The overlay's model, borrowed; null while its projection is empty.
HHandle MapOverlayGetModel(HMapOverlay overlay);
