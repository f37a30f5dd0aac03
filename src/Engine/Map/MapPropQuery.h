#pragma once
// The map facade's questions and switches about props and sight: the game
// addresses a prop by its 32-bit prop id (an id that no prop carries does
// nothing), picks props with rays, and switches sight blockers and the
// props' path planes. Each call needs a loaded map (the current context's,
// service slot 5); the props, the sight data and the path context it holds
// do the work (MapProp.h, MapSight.h, Path.h).
//
//   uint32_t index = 0;
//   float distance = 5000.0f;
//   if (MapPickProp(&origin, &direction, &distance, &index)) hover(index);

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapProp.h"

void MapPropResetTexture(uint32_t propId, uint32_t slot);
void MapPropSetSequence(uint32_t propId, uint32_t animationId, uint32_t playFlags);
void MapPropSetColor(uint32_t propId, const float color[5]);
void MapPropSetTextureEffect(uint32_t propId, uint32_t parameter, PropsTextureEffectProc callback);
void MapPropsCycleDebugMode();
// The model file name of the prop at the index when it is instanced, else null.
const char16_t* MapGetPropModelName(uint32_t propIndex);
// The last prop (index order) whose cylinder and drawn models the ray hits
// within *distance, which is narrowed: 1 when one was hit.
uint32_t MapPickProp(const Vector3* origin, const Vector3* direction, float* distance,
                     uint32_t* propIndex);
// The first prop surface or terrain under the ray within 25000 units: 1 on a
// hit with the point and its path plane, else 0 with (0, 0, 0) and plane 0.
uint32_t MapPickRay(const Vector3* origin, const Vector3* direction, float hit[3], uint32_t* plane);
// State 1 or 2 of the sight blocker of the prop id.
void MapSetSightBlockerState(uint32_t propId, uint32_t state);
// Opens (enable != 0) or closes the path plane of a prop's surface.
void MapSetPropPathEnabled(uint32_t propId, uint32_t surfaceIndex, uint32_t enable);
