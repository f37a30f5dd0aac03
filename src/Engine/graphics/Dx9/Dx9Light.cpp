// Record 29 on Direct3D 9: the generated vertex shaders do the lighting, so a
// light only lands in the device's table in the form its constants take.

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"

namespace {

constexpr float kRangeLimit = 1e19f;

}  // namespace

uint32_t Dx9OpSetLight(Dx9Device* d, const uint32_t* record) {
    ByteReader r(record, kDdiSizeLight);
    r.Skip(8);
    const uint32_t slot = r.U32();
    ASSERTMSG(slot < DX9_LIGHT_SLOTS, "light slot out of range");
    Dx9Light& l = d->lights[slot];
    l.type = r.U32();
    float color[3], second[3];
    for (float& c : color) c = r.F32();
    for (float& c : second) c = r.F32();
    for (float& v : l.vector) v = r.F32();
    r.F32();  // the near range is not used here
    const float range = r.F32();
    // The colour triples arrive blue first.
    for (uint32_t i = 0; i < 3; ++i) {
        l.diffuse[i] = color[2 - i];
        l.second[i] = second[2 - i];
    }
    l.diffuse[3] = 0;
    l.second[3] = 0;
    l.factor = 32.0f / range;
    l.range = range > kRangeLimit ? kRangeLimit : range;
    return DDI_RESULT_OK;
}
