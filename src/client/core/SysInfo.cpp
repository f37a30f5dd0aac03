// Packing and arithmetic of the system information record.

#include "client/core/SysInfo.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Str.h"

namespace {

struct ISound {
    char device[24];
    char vendor[16];
    uint32_t numbers;
};

// The one sound record, zeroed until OsSystemInfoSetSound fills it; OsSystemInfoGetSound copies
// from the same instance.
ISound& pSound() {
    static ISound sound{};
    return sound;
}

void pPutText(uint8_t* out, uint32_t at, const char* text, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

bool pBit(uint32_t word, uint32_t bit) { return (word >> bit) & 1; }

}  // namespace

void OsSystemInfoPack(const OsSystemInfoFields& f, uint8_t out[kOsSystemInfoSize]) {
    // Clearing first gives the bytes that no field covers, such as 1 and 5, a fixed value.
    for (uint32_t i = 0; i < kOsSystemInfoSize; ++i) out[i] = 0;
    out[0] = kOsSystemInfoVersion;
    ByteStore16(out + 2, kOsSystemInfoSize);
    out[4] = f.processors;
    ByteStore16(out + 6, f.features);
    ByteStore16(out + 8, f.mhz);
    ByteStore16(out + 10, f.signature);
    // Exactly 12 characters, with no terminator: the next field starts at byte 24.
    pPutText(out, 12, f.vendor, 12);
    out[24] = f.osMajor;
    out[25] = f.osMinor;
    ByteStore16(out + 26, f.memoryMb);
    ByteStore32(out + 28, f.netDriveBits);
    ByteStore32(out + 32, f.deviceId);
    ByteStore32(out + 36, f.driverVersion);
    ByteStore32(out + 40, f.vendorId);
    ByteStore16(out + 44, f.videoMb);
    ByteStore16(out + 46, f.directX);
    pPutText(out, 48, f.soundName, 24);
    // Ends the 24-byte name field at 48 even if the source filled it; byte 87 does the same for
    // the vendor field.
    out[71] = 0;
    pPutText(out, 72, f.soundVendor, 16);
    out[87] = 0;
    ByteStore32(out + 88, f.soundNumbers);
}

void OsSystemInfoSetSound(const char* device, const char* vendor, uint32_t a, uint32_t b,
                          uint32_t c) {
    ISound& s = pSound();
    StrCopyA(s.device, device ? device : "", sizeof s.device);
    StrCopyA(s.vendor, vendor ? vendor : "", sizeof s.vendor);
    // c takes bits 0 to 3, a bits 4 to 15 and b the bits from 16 up: a = 5, b = 2, c = 3 give
    // 0x20053. Nothing is masked, so a must stay below 4096 and c below 16 or they run into the
    // next field.
    s.numbers = ((b << 12) | a) << 4 | c;
}

void OsSystemInfoGetSound(char device[24], char vendor[16], uint32_t* numbers) {
    const ISound& s = pSound();
    for (uint32_t i = 0; i < 24; ++i) device[i] = s.device[i];
    for (uint32_t i = 0; i < 16; ++i) vendor[i] = s.vendor[i];
    *numbers = s.numbers;
}

uint16_t OsBytesToMbRounded(uint64_t bytes) {
    // Adds half a megabyte before the shift, so 1.5 MB gives 2 and anything just below it gives 1.
    return static_cast<uint16_t>((bytes + 0x80000) >> 20);
}

uint16_t OsCpuMhzFromTicks(uint64_t ticks, uint32_t elapsedMs) {
    if (elapsedMs == 0) return 0;
    uint64_t e = elapsedMs;
    // Ticks per millisecond divided by 1000 are MHz. The added 100 * e is a tenth of a MHz:
    // 2399900000 ticks in 1000 ms give 2400, while 2399500000 give 2399.
    return static_cast<uint16_t>((ticks + 100 * e) / (1000 * e));
}

uint16_t OsCpuFeaturesFromLeaves(uint32_t edx1, uint32_t ecx1, uint32_t extEdx,
                                 const char vendor[12]) {
    struct IRow {
        uint16_t flag;
        bool ecx;
        uint8_t bit;
    };
    static const IRow kTable[] = {
        {OS_CPU_CMOV, false, 15}, {OS_CPU_EST, true, 7},   {OS_CPU_HTT, false, 28},
        {OS_CPU_MMX, false, 23},  {OS_CPU_PSN, false, 18}, {OS_CPU_SSE, false, 25},
        {OS_CPU_SSE2, false, 26}, {OS_CPU_SSE3, true, 0},  {OS_CPU_TSC, false, 4},
    };
    uint16_t features = 0;
    for (const IRow& row : kTable) {
        if (pBit(row.ecx ? ecx1 : edx1, row.bit)) features |= row.flag;
    }
    static const char kAmd[12] = {'A', 'u', 't', 'h', 'e', 'n', 't', 'i', 'c', 'A', 'M', 'D'};
    bool amd = true;
    // Compares all 12 characters, as the vendor text has no terminator. The extended bit below
    // counts only for this vendor.
    for (uint32_t i = 0; i < 12; ++i) amd = amd && vendor[i] == kAmd[i];
    if (amd && pBit(extEdx, 31)) features |= OS_CPU_3DNOW;
    return features;
}

bool OsVersionAtLeast(const uint32_t version[2], uint32_t major, uint32_t minor, uint32_t build,
                      uint32_t revision) {
    uint32_t vMajor = version[0] >> 16, vMinor = version[0] & 0xFFFF;
    uint32_t vBuild = version[1] >> 16, vRevision = version[1] & 0xFFFF;
    // A higher major version does not pass either, so callers test each major line separately.
    if (vMajor != major) return false;
    if (vMinor != minor) return vMinor > minor;
    if (vBuild != build) return vBuild > build;
    return vRevision >= revision;
}

uint16_t OsDirectXLevelFromVersions(const uint32_t d3d9[2], const uint32_t d3d8[2],
                                    const uint32_t ddraw[2]) {
    // Tested from the newest level down, and the first match wins. A d3d8 version of 5.1.2600.890
    // fails the 901 test, passes the 881 test and gives 0x8120.
    if ((d3d9[0] >> 16) != 0) return 0x9020;
    if (OsVersionAtLeast(d3d8, 4, 8, 1, 901) || OsVersionAtLeast(d3d8, 5, 1, 2600, 901))
        return 0x8161;
    if (OsVersionAtLeast(d3d8, 4, 8, 1, 881) || OsVersionAtLeast(d3d8, 5, 1, 2600, 881))
        return 0x8120;
    if (OsVersionAtLeast(ddraw, 4, 8, 0, 400) || OsVersionAtLeast(ddraw, 5, 1, 2258, 400))
        return 0x8020;
    return 0;
}

bool OsPathMentionsDvd(const char* path, uint32_t max) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // Needs three characters within max and before the terminator, so a shorter path gives false
    // and a path without a terminator is not read past max.
    for (uint32_t i = 0; i + 2 < max && path[i] && path[i + 1] && path[i + 2]; ++i) {
        if (lower(path[i]) == 'd' && lower(path[i + 1]) == 'v' && lower(path[i + 2]) == 'd')
            return true;
    }
    return false;
}

uint32_t OsDvdFoldMediaType(uint32_t found, uint32_t deviceType) {
    // These two device types decide the result whatever was found before; other types pass found
    // through unchanged.
    if (deviceType == 0x33) return 1;
    if (deviceType == 2) return 0;
    return found;
}
