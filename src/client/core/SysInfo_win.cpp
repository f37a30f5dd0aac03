// The probes of the system information record. Every system library is
// loaded by name for its probe and released afterwards; a probe that cannot
// run leaves its fields zero.

#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

#include "Base/rtl/Str.h"
#include "client/core/SysInfo.h"
#include "platform/ExeTime.h"

namespace {

// An entry point looked up by name, as the given function type.
template <class T>
T pProc(HMODULE lib, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

struct ILeaves {
    uint32_t eax1, edx1, ecx1, extEdx;
    char vendor[12];
    bool present;
};

ILeaves pLeaves() {
    ILeaves l{};
    unsigned a, b, c, d;
    // __get_cpuid_max tests the flags register's identification bit first.
    if (__get_cpuid_max(0, nullptr) == 0) return l;
    __cpuid(0, a, b, c, d);
    l.present = true;
    const uint32_t words[3] = {b, d, c};
    for (uint32_t w = 0; w < 3; ++w)
        for (uint32_t i = 0; i < 4; ++i) l.vendor[w * 4 + i] = static_cast<char>(words[w] >> (8 * i));
    if (a >= 1) {
        __cpuid(1, a, b, c, d);
        l.eax1 = a, l.ecx1 = c, l.edx1 = d;
    }
    __cpuid(0x80000000u, a, b, c, d);
    if (static_cast<int32_t>(a) >= static_cast<int32_t>(0x80000001u)) {
        __cpuid(0x80000001u, a, b, c, d);
        l.extEdx = d;
    }
    return l;
}

using IGetVersionInfoSize = DWORD(WINAPI*)(const char*, DWORD*);
using IGetVersionInfo = BOOL(WINAPI*)(const char*, DWORD, DWORD, void*);
using IVerQueryValue = BOOL(WINAPI*)(const void*, const char*, void**, UINT*);

void pFileVersion(const char* file, uint32_t version[2]) {
    version[0] = version[1] = 0;
    HMODULE lib = LoadLibraryA("version.dll");
    if (!lib) return;
    auto size = pProc<IGetVersionInfoSize>(lib, "GetVersionInfoSizeA");
    auto info = pProc<IGetVersionInfo>(lib, "GetVersionInfoA");
    auto query = pProc<IVerQueryValue>(lib, "VerQueryValueA");
    if (size && info && query) {
        DWORD handle = 0;
        DWORD bytes = size(file, &handle);
        alignas(8) char block[8192];
        void* fixed = nullptr;
        UINT fixedLen = 0;
        if (bytes && bytes <= sizeof block && info(file, 0, bytes, block) && query(block, "\\", &fixed, &fixedLen) &&
            fixedLen >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
            version[0] = f->dwFileVersionMS;
            version[1] = f->dwFileVersionLS;
        }
    }
    FreeLibrary(lib);
}

using IInternetGetConnectedState = BOOL(WINAPI*)(DWORD*, DWORD);

// 1 when the query ran; *modem 1 for a modem connection.
uint32_t pModem(uint32_t* modem) {
    *modem = 0;
    HMODULE lib = LoadLibraryA("wininet.dll");
    if (!lib) return 0;
    auto query = pProc<IInternetGetConnectedState>(lib, "InternetGetConnectedState");
    uint32_t ran = 0;
    if (query) {
        DWORD flags = 0;
        if (query(&flags, 0) && (flags & 1)) *modem = 1;
        ran = 1;
    }
    FreeLibrary(lib);
    return ran;
}

}  // namespace

void OsCpuIdentify(uint16_t* features, char vendor[12], uint16_t* signature) {
    ILeaves l = pLeaves();
    for (uint32_t i = 0; i < 12; ++i) vendor[i] = l.vendor[i];
    *features = l.present ? OsCpuFeaturesFromLeaves(l.edx1, l.ecx1, l.extEdx, l.vendor) : 0;
    *signature = static_cast<uint16_t>(l.eax1 & 0xFFF);
}

void OsCpuGetVendor(char vendor[12], uint32_t* signature) {
    uint16_t features = 0, sig = 0;
    OsCpuIdentify(&features, vendor, &sig);
    *signature = sig;
}

uint16_t OsCpuMeasureMhz() {
    // Measured at the thread's own priority: raising the whole process to
    // the real-time class for a busy wait can starve the system.
    uint32_t t0 = ExeTimeGetMs(), t1;
    while ((t1 = ExeTimeGetMs()) == t0) {
    }
    uint64_t c1 = __rdtsc();
    uint32_t now;
    while (static_cast<uint32_t>((now = ExeTimeGetMs()) - t1) < 100) {
    }
    uint64_t c2 = __rdtsc();
    return OsCpuMhzFromTicks(c2 - c1, now - t1);
}

void OsSystemInfoBuild(uint8_t out[kOsSystemInfoSize]) {
    OsSystemInfoFields f{};
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    f.processors = static_cast<uint8_t>(si.dwNumberOfProcessors);
    OsCpuIdentify(&f.features, f.vendor, &f.signature);
    if (f.features & OS_CPU_TSC) f.mhz = OsCpuMeasureMhz();
    DWORD version = GetVersion();
    f.osMajor = static_cast<uint8_t>(version);
    f.osMinor = static_cast<uint8_t>(version >> 8);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) f.memoryMb = OsBytesToMbRounded(memory.ullTotalPhys);
    uint32_t modem = 0;
    if (!pModem(&modem))
        f.netDriveBits |= OS_NET_UNKNOWN;
    else if (modem)
        f.netDriveBits |= OS_NET_MODEM;
    // The drive probe is not built: it reports that it inspected nothing.
    f.netDriveBits |= OS_DRIVE_UNKNOWN;
    uint32_t d3d9[2], d3d8[2], ddraw[2];
    pFileVersion("d3d9.dll", d3d9);
    pFileVersion("d3d8.dll", d3d8);
    pFileVersion("ddraw.dll", ddraw);
    f.directX = OsDirectXLevelFromVersions(d3d9, d3d8, ddraw);
    OsSystemInfoGetSound(f.soundName, f.soundVendor, &f.soundNumbers);
    OsSystemInfoPack(f, out);
}
