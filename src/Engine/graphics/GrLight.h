#pragma once
// Lights and light zones. Game code places directional and point lights into
// zones; models are bound to a zone. The device has 32 hardware light slots:
// when the draw pass gathers the lights of a part, each light that reaches
// it takes a slot (its previous one where free, else the least recently used
// one outside the batch) and its settings go to the back end (record 29)
// only when it takes a slot. Point lights with a finite range can sit in a
// grid partition of their zone so that only nearby ones are tested.
//
//   HGrLight sun = GrLightCreate(GR_LIGHT_DIRECTIONAL, bgr, 1.0f);
//   GrLightSetDirection(sun, dir, 0);
//   uint32_t mask, batchMask = 0;
//   if (!GrLightGather(device, zone, nullptr, &bound, 1, &mask, &batchMask)) endBatch();
//   ...
//   HandleClose(sun);

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"

using HGrLight = HHandle;
using HGrLightZone = HHandle;

enum : uint32_t {
    GR_LIGHT_DIRECTIONAL = 0,
    GR_LIGHT_POINT = 1,
    GR_LIGHT_SLOTS = 32,
};

// Zone flags: models of an exclusive zone are not also lit by the default zone.
enum : uint32_t {
    GR_LIGHT_ZONE_EXCLUSIVE = 1,
};

// ---- Lights -----------------------------------------------------------------

// color is {blue, green, red}; each float is byte x intensity / 255.
HGrLight GrLightCreate(uint32_t type, const uint8_t color[3], float intensity);
HGrLight GrLightCreateInZone(HGrLightZone zone, uint32_t type, const uint8_t color[3],
                             float intensity);
void GrLightEnable(HGrLight light);
void GrLightDisable(HGrLight light);
void GrLightSetColor(HGrLight light, const uint8_t color[3], float intensity);
// The second colour (sent with the light as its ambient term).
void GrLightSetAmbient(HGrLight light, const uint8_t color[3], float intensity);
// Point lights: range0 finite makes the light reach only parts within range1.
void GrLightSetRange(HGrLight light, float range0, float range1);
// Directional lights; world: through the rotation of the world transform.
void GrLightSetDirection(HGrLight light, const float direction[3], uint32_t world);
// Point lights; world: through the whole world transform.
void GrLightSetPosition(HGrLight light, const float position[3], uint32_t world);

// ---- Zones ------------------------------------------------------------------

HGrLightZone GrLightZoneCreate(uint32_t flags);
void GrLightZoneSelect(HGrLightZone zone);
void GrLightZoneSelectDefault();
// The zone selected last (the default zone unless one was selected), or null
// before the module has one.
CRefObject* GrLightGetCurrentZone();
// zone 0: the default zone. bounds {left, top, right, bottom}; cellSize a
// power of two in [2, 32] (cells of 96 x cellSize).
void GrLightZoneSetGrid(HGrLightZone zone, const float bounds[4], float cellSize);
// A new zone (one reference, the caller's) with the same flags and grid and a
// copy of every light; the copied lights live as long as the copy.
CRefObject* GrLightZoneCopy(CRefObject* zone);

// ---- Draw pass --------------------------------------------------------------

using GrLightGatherProc = bool (*)(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                                   const GrBoundingVolume* bounds, uint32_t includePoint,
                                   uint32_t* lightMask, uint32_t* batchMask);

// Fills lightMask with the part's light slots and adds them to batchMask;
// false when a light finds no slot outside batchMask (the caller then starts
// a new batch). zone: the model's zone, or null for the current zone.
bool GrLightGather(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                   const GrBoundingVolume* bounds, uint32_t includePoint, uint32_t* lightMask,
                   uint32_t* batchMask);
// The ambient colour of the light setup (0xAARRGGBB) for the batch header.
uint32_t GrLightGetAmbient();
// Replaces the gather and the ambient colour (null: the module's own);
// tests of the draw pass steer batch splits with it.
void GrLightSetGather(GrLightGatherProc gather, uint32_t ambient);

// Scene end: every slot loses its owner, so each light is sent again.
void GrLightEndScene();
// Frame end: the most lights one zone gather used goes to the lights counter.
void GrLightEndFrame();

// Module state: the slot table, the default and current zones. Shutdown
// forgets them (lights and zones must be closed first).
void GrLightInit();
void GrLightShutdown();
