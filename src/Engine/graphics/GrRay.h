#pragma once
// Ray queries on the CPU copies of geosets: where a probe first meets a
// front-facing triangle. Probes: a thin ray, a cone whose radius grows by
// slope per unit of depth, and a cylinder of constant radius. Each query
// lowers the caller's distance to a nearer hit and tells whether it did.
// Vertices are taken to a frame with the ray's origin at 0 and its
// direction as +z, through the model's group transforms (or the world
// stack's top for the geoset forms).
//
//   float distance = 1000.0f;
//   if (GrModelIntersectRay(model, &origin, &direction, 0.0f, &distance, 1)) hit(distance);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"

// slope 0: thin ray, else a cone. Flags bit 0 skips parts whose program
// flags have 0x4000000 (not pickable). Parts with dynamic geometry are not hit.
uint32_t GrModelIntersectRay(HGrModel model, const Vector3* origin, const Vector3* direction,
                             float slope, float* distance, uint32_t flags);
uint32_t GrGeosetIntersectRay(HGrGeoset geoset, const Vector3* origin, const Vector3* direction,
                              float slope, float* distance);
// radius 0: the thin ray.
uint32_t GrGeosetIntersectCylinder(HGrGeoset geoset, const Vector3* origin,
                                   const Vector3* direction, float radius, float* distance);
// Appends the stored corners (three floats each, three per triangle) of every
// front-facing triangle the cylinder meets in front of the origin.
void GrGeosetCollectTriangles(HGrGeoset geoset, const Vector3* origin, const Vector3* direction,
                              float radius, Array<float>* points);

// Frees the scratch arrays.
void GrRayShutdown();
