#pragma once
// The ground along a segment, for clicks and mouse steering: the first prop
// surface or terrain point from `from` in the direction of `to`, within the
// map's pick reach (MapPickRay), with its path plane.
//
//   Vector3 hit{};
//   uint32_t plane = 0;
//   if (MapPickSegment(&near, &far, &hit, &plane)) walkTo(hit, plane);

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// 1 on a hit; 0 without a loaded map, for a segment of no length or when
// nothing lies ahead.
uint32_t MapPickSegment(const Vector3* from, const Vector3* to, Vector3* hit, uint32_t* plane);
