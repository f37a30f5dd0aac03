// The probes of the system information record in the host build: the
// hardware and the OS are reached only through the Windows binding, so the
// host reports a record of zero probes.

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

uint16_t OsCpuMeasureMhz() { return 0; }

void OsGetFileVersion(const char*, uint32_t version[2]) { version[0] = version[1] = 0; }

uint16_t OsGetDirectXLevel() { return 0; }

uint32_t OsGetVideoMemory() { return 0; }

void OsGetAdapterIds(uint32_t*, uint32_t*, uint32_t*) {}

uint32_t OsHasDvdDrive(uint32_t* found) {
    *found = 0;
    return 0;
}

uint32_t OsIsModemConnection(uint32_t* modem) {
    *modem = 0;
    return 0;
}

uint64_t OsGetFreeDiskSpace(const char16_t*) { return 0; }

void OsSystemInfoBuild(uint8_t out[kOsSystemInfoSize]) {
    OsSystemInfoFields fields{};
    fields.netDriveBits = OS_NET_UNKNOWN | OS_DRIVE_UNKNOWN;
    OsSystemInfoGetSound(fields.soundName, fields.soundVendor, &fields.soundNumbers);
    OsSystemInfoPack(fields, out);
}
