#pragma once
// The system information record: the player's machine in one fixed 92-byte
// little-endian record (processor, OS version, memory, display, DirectX
// level, sound device, modem and DVD bits) that the login sends once after
// each login. The packing and the arithmetic are portable; the probes of the
// OS and the hardware are in SysInfo_win.cpp.

#include <cstdint>

constexpr uint32_t kOsSystemInfoSize = 92;
constexpr uint8_t kOsSystemInfoVersion = 3;

// Processor feature bits (offset 6).
enum : uint16_t {
    OS_CPU_3DNOW = 0x001,
    OS_CPU_CMOV = 0x002,
    OS_CPU_EST = 0x004,
    OS_CPU_HTT = 0x008,
    OS_CPU_MMX = 0x010,
    OS_CPU_PSN = 0x020,
    OS_CPU_SSE = 0x040,
    OS_CPU_SSE2 = 0x080,
    OS_CPU_SSE3 = 0x100,
    OS_CPU_TSC = 0x200,
};

// Connection and drive bits (offset 28).
enum : uint32_t {
    OS_NET_MODEM = 0x1,
    OS_NET_UNKNOWN = 0x2,
    OS_DRIVE_DVD = 0x4,
    OS_DRIVE_UNKNOWN = 0x8,
};

// The record's fields before packing.
struct OsSystemInfoFields {
    uint8_t processors;
    uint16_t features;
    uint16_t mhz;
    uint16_t signature;
    char vendor[12];
    uint8_t osMajor, osMinor;
    uint16_t memoryMb;
    uint32_t netDriveBits;
    uint32_t deviceId;
    uint32_t driverVersion;
    uint32_t vendorId;
    uint16_t videoMb;
    uint16_t directX;
    char soundName[24];
    char soundVendor[16];
    uint32_t soundNumbers;
};

// Writes the 92 bytes field by field, little-endian.
void OsSystemInfoPack(const OsSystemInfoFields& fields, uint8_t out[kOsSystemInfoSize]);

// Probes the machine and writes the record (Windows; zero fields elsewhere).
void OsSystemInfoBuild(uint8_t out[kOsSystemInfoSize]);

// Called by the sound module once its device is open. Texts are cut to 23
// and 15 characters; the numbers are packed as ((b << 12) | a) << 4 | c.
void OsSystemInfoSetSound(const char* device, const char* vendor, uint32_t a, uint32_t b,
                          uint32_t c);
// The sound block as the record carries it.
void OsSystemInfoGetSound(char device[24], char vendor[16], uint32_t* numbers);

// Bytes to MB to the nearest: (bytes + 0x80000) >> 20.
uint16_t OsBytesToMbRounded(uint64_t bytes);
// The clock from two counter readings over elapsedMs milliseconds:
// (ticks + 100 * elapsed) / (1000 * elapsed), truncated to 16 bits.
uint16_t OsCpuMhzFromTicks(uint64_t ticks, uint32_t elapsedMs);

// Features from the identification leaves (leaf 1 EDX and ECX, extended leaf
// 0x80000001 EDX) and the vendor text.
uint16_t OsCpuFeaturesFromLeaves(uint32_t edx1, uint32_t ecx1, uint32_t extEdx,
                                 const char vendor[12]);

// At least major.minor.build.revision for a file version {major << 16 |
// minor, build << 16 | revision}: the same major only.
bool OsVersionAtLeast(const uint32_t version[2], uint32_t major, uint32_t minor, uint32_t build,
                      uint32_t revision);
// The DirectX level code from the file versions of d3d9.dll, d3d8.dll and
// ddraw.dll (two zero words for a file without a version).
uint16_t OsDirectXLevelFromVersions(const uint32_t d3d9[2], const uint32_t d3d8[2],
                                    const uint32_t ddraw[2]);

// The processor's vendor text (12 characters, no terminator) and 12-bit
// signature (Windows builds; zero elsewhere).
void OsCpuGetVendor(char vendor[12], uint32_t* signature);
void OsCpuIdentify(uint16_t* features, char vendor[12], uint16_t* signature);
// Measures the clock for 100 ms at the thread's own priority.
uint16_t OsCpuMeasureMhz();

// Whether a device path (at most max bytes, terminated earlier or not)
// contains "dvd" in any case.
bool OsPathMentionsDvd(const char* path, uint32_t max);
// The DVD answer after a drive reported its media device type: 0x33 (DVD)
// gives 1, 2 (CD-ROM) gives 0, any other keeps found.
uint32_t OsDvdFoldMediaType(uint32_t found, uint32_t deviceType);

// The probes below leave zero results outside the Windows builds.
// The fixed file version {major << 16 | minor, build << 16 | revision} of a
// library or file, or two zero words.
void OsGetFileVersion(const char* file, uint32_t version[2]);
uint16_t OsGetDirectXLevel();
// Total local video memory in bytes, or 0.
uint32_t OsGetVideoMemory();
// The ids of display adapter 0; the outputs stay as they were on failure.
void OsGetAdapterIds(uint32_t* vendorId, uint32_t* deviceId, uint32_t* driverVersion);
// 1 when any CD-ROM drive could be inspected; *found 1 for a DVD drive.
uint32_t OsHasDvdDrive(uint32_t* found);
// 1 when the system's connection query ran (0 without it); *modem is 1 when
// it reported a modem connection.
uint32_t OsIsModemConnection(uint32_t* modem);
// Free bytes available on the volume of path, 0 when nothing can be learnt.
uint64_t OsGetFreeDiskSpace(const char16_t* path);
