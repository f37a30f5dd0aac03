#pragma once
// Compatibility flags of the Direct3D back ends: chip family and class by PCI
// ids, the Windows id of a system version and the rules that switch features
// off, in the flag numbering of either back end. Pure tables, no device.

#include <cstdint>

enum class GrDxApi { Dx8, Dx9 };

struct GrDxCompatResult {
    uint32_t family;
    uint32_t chipClass;
    uint32_t windowsId;
    uint32_t flags;
    uint32_t classValue[2];
    const char16_t* vendorName;
};

// The Windows id (1..6, 0 for others) of a system version word; the
// Direct3D 8 back end has no row for Windows 6.0.
uint32_t GrDxWindowsId(uint32_t osVersionWord, GrDxApi api);
// A flag set of the Direct3D 9 numbering in the Direct3D 8 one.
uint32_t GrDxCompatToDx8(uint32_t dx9Flags);
// The family, class, Windows id, compatibility flags, class values and
// vendor short name of a chip, driver and system.
void GrDxComputeCompat(GrDxApi api, uint32_t vendorId, uint32_t deviceId, uint64_t driverVersion,
                       uint32_t osVersionWord, GrDxCompatResult* out);
