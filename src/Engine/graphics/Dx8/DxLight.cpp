// Record 29 on Direct3D 8: a light becomes a fixed-function device light and
// a copy stays in the device record for the draw code and resets.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/DxCommon/GrDxLight.h"

uint32_t DxOpSetLight(DxDevice* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "light without a Direct3D device");
    if (d->lost) return DDI_RESULT_LOST;
    GrDxLightRecord in;
    GrDxReadLight(record, &in);
    ASSERTMSG(in.slot < DX_LIGHT_SLOTS, "light slot out of range");
    D3DLIGHT8 l{};
    l.Type = in.type == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
    l.Diffuse = {in.diffuse[0], in.diffuse[1], in.diffuse[2], 0};
    l.Ambient = {in.second[0], in.second[1], in.second[2], 0};
    if (in.type == 0) {
        // A directional light without a direction lights nothing: it stays off.
        if (in.vector[0] == 0 && in.vector[1] == 0 && in.vector[2] == 0) {
            LogPrintfA(kLogError, "Light %u has no direction; it stays off.", in.slot);
            d->lights[in.slot] = D3DLIGHT8{};  // type 0: no light in the slot
            DX_CHECK(d->d3d->LightEnable(in.slot, FALSE));
            DxClearLightMask(d, in.slot);
            return DDI_RESULT_OK;
        }
        l.Direction = {in.vector[0], in.vector[1], in.vector[2]};
    } else {
        l.Position = {in.vector[0], in.vector[1], in.vector[2]};
    }
    float attenuation[3];
    GrDxLightAttenuation(in, attenuation, &l.Range);
    l.Attenuation0 = attenuation[0];
    l.Attenuation1 = attenuation[1];
    l.Attenuation2 = attenuation[2];
    DX_CHECK(d->d3d->SetLight(in.slot, &l));
    d->lights[in.slot] = l;
    DxClearLightMask(d, in.slot);
    return DDI_RESULT_OK;
}
