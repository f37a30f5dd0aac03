#pragma once
// Camera volumes: when a camera snapshot is taken, the world-space view
// pyramid (eye and four far corners), its five planes (four sides and the
// far face, normals pointing out of the volume, as GrBoundCull reads them)
// and the far distance; and the occluders, five planes per quadrilateral
// (its own plane with the eye on the non-negative side, then one plane per
// edge through the eye).
//
//   GrCamera* c = GrCameraGetCurrent();   // builds the volume
//   GrCameraSetOccluders(c, 1, quads);
//   GrBoundCull(&b, c->volume.planes, c->volume.farDistance, ...);

#include <cstdint>

#include "Engine/graphics/GrTrans.h"

// Fills the camera's volume from the view, projection and inverse projection
// (a view with non-uniform scale is refused by assertion).
void GrCameraBuildVolume(GrCamera* camera, const GrTransform* view, const GrTransform* projection,
                         const GrTransform* inverseProjection);
// Replaces the occluder planes with five per quad (corners q0..q3).
void GrCameraSetOccluders(GrCamera* camera, uint32_t count, const float (*quads)[4][3]);
const GrCameraVolume& GrCameraGetVolume(const GrCamera* camera);
// A camera going out of use: its id is released and its occluders dropped.
void GrCameraReleaseVolume(GrCamera* camera);
// Gives the occluder quads to the current camera, building it when needed.
void GrCameraUpdateOccluders(uint32_t count, const float (*quads)[4][3]);
// What culling reads: the camera's id, its five planes, the far distance and
// the occluder planes (occluderCount planes, five per quad).
void GrCameraGetInfo(const GrCamera* camera, uint32_t* id, const float (**planes)[4],
                     float* farDistance, uint32_t* occluderCount, const float (**occluders)[4]);
