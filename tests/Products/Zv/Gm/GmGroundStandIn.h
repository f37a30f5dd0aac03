#pragma once
// The ground the game view tests put under the pointer: the map's segment
// pick is defined here, so the linker takes no map object for it. It notes
// the segment it was asked about and answers with the ground a test sets.

#include <cstdint>

#include "Base/rtl/RtlMath.h"

struct GmTestGround {
    bool found = false;  // no ground until a test puts one in
    Vector3 point{};
    uint32_t plane = 0;
    // The last segment asked about, and how many were.
    Vector3 from{}, to{};
    uint32_t asked = 0;
};

GmTestGround& GmGround();
