// Record 29 on Direct3D 9: the generated vertex shaders do the lighting, so a
// light only lands in the device's table in the form its constants take.

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/DxCommon/GrDxLight.h"

uint32_t Dx9OpSetLight(Dx9Device* d, const uint32_t* record) {
    GrDxLightRecord in;
    GrDxReadLight(record, &in);
    ASSERTMSG(in.slot < DX9_LIGHT_SLOTS, "light slot out of range");
    Dx9Light& l = d->lights[in.slot];
    l.type = in.type;
    for (uint32_t i = 0; i < 3; ++i) {
        l.vector[i] = in.vector[i];
        l.diffuse[i] = in.diffuse[i];
        l.second[i] = in.second[i];
    }
    l.diffuse[3] = 0;
    l.second[3] = 0;
    // The near range is not used here.
    l.factor = 32.0f / in.range1;
    l.range = in.range1 > kGrDxLightRangeLimit ? kGrDxLightRangeLimit : in.range1;
    return DDI_RESULT_OK;
}
