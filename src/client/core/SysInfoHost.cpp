// The probes of the system information record in the host build: the
// hardware and the OS are reached only through the Windows binding, so the
// host reports a record of zero probes.

#if !defined(_WIN32)

#include "client/core/SysInfo.h"

void OsCpuGetVendor(char vendor[12], uint32_t* signature) {
    for (uint32_t i = 0; i < 12; ++i) vendor[i] = 0;
    *signature = 0;
}

void OsCpuIdentify(uint16_t* features, char vendor[12], uint16_t* signature) {
    uint32_t sig = 0;
    OsCpuGetVendor(vendor, &sig);
    *features = 0;
    *signature = 0;
}

uint16_t OsCpuMeasureMhz() {
    return 0;
}

void OsSystemInfoBuild(uint8_t out[kOsSystemInfoSize]) {
    OsSystemInfoFields fields{};
    OsSystemInfoGetSound(fields.soundName, fields.soundVendor, &fields.soundNumbers);
    OsSystemInfoPack(fields, out);
}

#endif
