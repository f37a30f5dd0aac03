#pragma once
// The light record (29) as both Direct3D back ends read it, and the
// fixed-function attenuation the Direct3D 8 one gives a light.

#include <cstdint>

struct GrDxLightRecord {
    uint32_t slot;
    uint32_t type;     // 0 directional, otherwise point
    float diffuse[3];  // red, green, blue
    float second[3];   // red, green, blue
    float vector[3];   // direction or position
    float range0, range1;
};

// Decodes a record of at least kDdiSizeLight bytes; its colour triples
// arrive blue first and come out red first.
void GrDxReadLight(const uint32_t* record, GrDxLightRecord* out);

constexpr float kGrDxLightRangeLimit = 1e19f;

// Attenuation {constant, linear, quadratic} and range of a fixed-function
// light: a point light with a near range below the limit fades with
// 32 / range1 and reaches range1 (at most the limit); others do not fade.
void GrDxLightAttenuation(const GrDxLightRecord& light, float attenuation[3], float* range);
