/*
 * Unpacks a light record in stream order, then derives fixed-function falloff from the type and
 * ranges it read.
 */
#include "Engine/graphics/DxCommon/GrDxLight.h"

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrDdi.h"

void GrDxReadLight(const uint32_t* record, GrDxLightRecord* out) {
    ByteReader r(record, kDdiSizeLight);
    r.Skip(8);
    out->slot = r.U32();
    out->type = r.U32();
    float color[3], second[3];
    for (float& c : color) c = r.F32();
    for (float& c : second) c = r.F32();
    for (float& v : out->vector) v = r.F32();
    out->range0 = r.F32();
    out->range1 = r.F32();
    // Index 2 - i swaps blue and red: a stored 0.1, 0.2, 0.3 becomes 0.3, 0.2, 0.1.
    for (uint32_t i = 0; i < 3; ++i) {
        out->diffuse[i] = color[2 - i];
        out->second[i] = second[2 - i];
    }
}

void GrDxLightAttenuation(const GrDxLightRecord& l, float attenuation[3], float* range) {
    if (l.type != 0 && l.range0 < kGrDxLightRangeLimit) {
        attenuation[0] = 0;
        // With only the linear term, the divisor at distance range1 is 32, so the light has
        // dropped to 1/32 there.
        attenuation[1] = 32.0f / l.range1;
        attenuation[2] = 0;
        *range = l.range1 > kGrDxLightRangeLimit ? kGrDxLightRangeLimit : l.range1;
        return;
    }
    attenuation[0] = 1;
    attenuation[1] = 0;
    attenuation[2] = 0;
    *range = kGrDxLightRangeLimit;
}
