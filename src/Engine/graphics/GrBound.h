#pragma once
// Bounding volumes: an axis-aligned box and a sphere about one centre, built
// from a box, from points or from spheres, and the geometric questions the
// engine asks of them (view test with occluders, ray entry distance, cone
// touch, box overlap). Square roots are the table ones (MathFastSqrt,
// within 0.4%). The all-zero volume is the empty volume; input that is not
// a number (positions from model files) also gives the empty volume.
//
//   GrBoundingVolume b;
//   GrBoundFromPoints(&b, n, vertices, stride);   // positions stride bytes apart
//   float depth;
//   if (GrBoundCull(&b, planes, farDistance, 0, nullptr, &depth)) queue(depth);

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

struct GrBoundingVolume {
    Vector3 centre;
    float radius;
    Vector3 half;
};

void GrBoundClear(GrBoundingVolume* volume);
void GrBoundFromBox(GrBoundingVolume* volume, const Vector3* min, const Vector3* max);
// Positions are Vector3 values stride bytes apart; no points: the empty volume.
void GrBoundFromPoints(GrBoundingVolume* volume, uint32_t count, const void* points,
                       uint32_t stride);
// Spheres {x, y, z, radius}; count at least 1.
void GrBoundFromSpheres(GrBoundingVolume* volume, uint32_t count, const float (*spheres)[4]);

// Whether the volume's box and the box overlap (touching boxes do not).
bool GrBoundOverlapsBox(const GrBoundingVolume* volume, const Vector3* min, const Vector3* max);
// Whether the sphere touches the cone from apex along the unit axis whose
// radius grows by slope per unit of length.
bool GrBoundIntersectsCone(const GrBoundingVolume* volume, const Vector3* apex, const Vector3* axis,
                           float slope);
// View test against planes 0-3 (sides, pairs 0/2 and 1/3) and 4 (far), all
// pointing outwards, and the occluders (five planes each). Visible: true,
// with *depth the nearest point's distance from the camera plane as a
// fraction of farDistance, mapped into [2^-10, 1].
bool GrBoundCull(const GrBoundingVolume* volume, const float planes[5][4], float farDistance,
                 uint32_t occluderPlaneCount, const float (*occluderPlanes)[4], float* depth);
// Distance along the unit direction to where the ray enters the sphere (0
// from inside, +infinity when it misses).
float GrBoundRayDistance(const GrBoundingVolume* volume, const Vector3* origin,
                         const Vector3* direction);

// The room a group of models takes up around a point: reach is the largest
// horizontal distance from point {x, y} to the far side of a part's sphere,
// zRange the lowest and highest z the spheres reach. Spheres of radius 0 are
// skipped; with none, reach is 0 and zRange {+infinity, -infinity}.
void GrBoundModelsExtent(uint32_t count, const HHandle* models, const float point[2], float* reach,
                         float zRange[2]);
