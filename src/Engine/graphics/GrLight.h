#pragma once
// What the draw pass asks of the lights: the light set of each lit part and
// the ambient colour of the batch. The light module installs its gather
// function; until then every part gets an empty light set and the ambient
// colour is opaque black.
//
//   uint32_t mask, batchMask = 0;
//   if (!GrLightGather(device, zone, nullptr, &bound, 1, &mask, &batchMask)) endBatch();

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"

using GrLightGatherProc = bool (*)(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                                   const GrBoundingVolume* bounds, uint32_t includePoint,
                                   uint32_t* lightMask, uint32_t* batchMask);

// Fills lightMask with the part's light slots and adds them to batchMask;
// false when the batch has no slot left for them.
bool GrLightGather(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                   const GrBoundingVolume* bounds, uint32_t includePoint, uint32_t* lightMask,
                   uint32_t* batchMask);
uint32_t GrLightGetAmbient();
// Installs the light module's gather and ambient colour (null: the stand-ins).
void GrLightSetGather(GrLightGatherProc gather, uint32_t ambient);
