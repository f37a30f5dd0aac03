// Compatibility of the Direct3D 9 back end: the shared tables in its numbering.

#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/DxCommon/GrDxCompat.h"

uint32_t Dx9WindowsId(uint32_t osVersionWord) { return GrDxWindowsId(osVersionWord, GrDxApi::Dx9); }

void Dx9ComputeCompat(uint32_t vendorId, uint32_t deviceId, uint64_t driverVersion,
                      uint32_t osVersionWord, Dx9CompatResult* out) {
    GrDxCompatResult r;
    GrDxComputeCompat(GrDxApi::Dx9, vendorId, deviceId, driverVersion, osVersionWord, &r);
    *out = {r.family,    r.chipClass, r.windowsId, r.flags, {r.classValue[0], r.classValue[1]},
            r.vendorName};
}
