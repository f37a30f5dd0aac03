#pragma once
// Mannequins: dressed character figures at fixed places of the world that
// are not agents. The character client places, dresses and removes them by
// index (0-63) as the game server says; the view registry draws the ones
// near the camera, frozen in their pose and larger than life.
//
//   AvMannequinPlace(3, &position, &facing);
//   AvMannequinDress(3, appearance, n, items, colours, dyes);
//   AvMannequinCollect(&eye, &drawList);   // every frame
//   AvMannequinShutdown();                 // with the agent views

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"

constexpr uint32_t AV_MANNEQUINS = 64;
constexpr uint32_t AV_MANNEQUIN_POSE = 0x8985FC38;
constexpr float AV_MANNEQUIN_SCALE = 2.5f;
constexpr float AV_MANNEQUIN_DISTANCE = 5000.0f;

// Each returns 1 when done; an index of 64 or more (server data) is logged
// and refused.
uint32_t AvMannequinPlace(uint32_t index, const Vector3* position, const Vector2* facing);
uint32_t AvMannequinDress(uint32_t index, uint32_t appearance, uint32_t itemCount,
                          const uint32_t* compositeIds, const uint32_t* colours,
                          const uint32_t* dyeCounts);
void AvMannequinRemove(uint32_t index);
void AvMannequinCollect(const Vector3* point, Array<HGrModel>* drawList);
void AvMannequinShutdown();

// Inspection: the records made so far (array length) and one record's model.
uint32_t AvMannequinGetSlotCount();
uint32_t AvMannequinExists(uint32_t index);
HModel AvMannequinGetModel(uint32_t index);
void AvMannequinGetPlace(uint32_t index, Vector3* position, Vector2* facing);
