// The probes of the system information record. Every system library is
// loaded by name for its probe and released afterwards; a probe that cannot
// run leaves its fields zero.

#include <windows.h>
#include <d3d8.h>
#include <ddraw.h>
#include <setupapi.h>

#include <cpuid.h>
#include <x86intrin.h>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/core/SysInfo.h"
#include "client/core/SysInfo_win.h"
#include "platform/ExeTime.h"
#include "platform/OsDll.h"
#include "platform/OsGuard.h"
#include "platform/OsStr_win.h"

namespace {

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
        for (uint32_t i = 0; i < 4; ++i)
            l.vendor[w * 4 + i] = static_cast<char>(words[w] >> (8 * i));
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

using IGetFileVersionInfoSize = DWORD(WINAPI*)(const char*, DWORD*);
using IGetFileVersionInfo = BOOL(WINAPI*)(const char*, DWORD, DWORD, void*);
using IVerQueryValue = BOOL(WINAPI*)(const void*, const char*, void**, UINT*);

void pFileVersion(const char* file, uint32_t version[2]) {
    version[0] = version[1] = 0;
    HOsDll lib = OsDllLoad("version.dll");
    if (!lib) return;
    auto size = OsDllProc<IGetFileVersionInfoSize>(lib, "GetFileVersionInfoSizeA");
    auto info = OsDllProc<IGetFileVersionInfo>(lib, "GetFileVersionInfoA");
    auto query = OsDllProc<IVerQueryValue>(lib, "VerQueryValueA");
    if (size && info && query) {
        DWORD handle = 0;
        DWORD bytes = size(file, &handle);
        alignas(8) char block[8192];
        void* fixed = nullptr;
        UINT fixedLen = 0;
        if (bytes && bytes <= sizeof block && info(file, 0, bytes, block) &&
            query(block, "\\", &fixed, &fixedLen) && fixedLen >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
            version[0] = f->dwFileVersionMS;
            version[1] = f->dwFileVersionLS;
        }
    }
    OsDllFree(lib);
}

}  // namespace

uint32_t OsModemQuery(IInternetGetConnectedState query, uint32_t* modem) {
    *modem = 0;
    if (!query) return 0;
    DWORD flags = 0;
    BOOL connected = FALSE;
    if (!OsGuard([&] { connected = query(&flags, 0); })) {
        LogPrintfA(kLogError, "InternetGetConnectedState() has thrown an exception.\n");
        return 0;
    }
    if (connected && (flags & 1)) *modem = 1;
    return 1;
}

uint32_t OsIsModemConnection(uint32_t* modem) {
    *modem = 0;
    HOsDll lib = OsDllLoad("wininet.dll");
    if (!lib) return 0;
    auto query = OsDllProc<IInternetGetConnectedState>(lib, "InternetGetConnectedState");
    const uint32_t ran = OsModemQuery(query, modem);
    // After a fault inside the library it stays loaded: its state is unknown.
    if (ran || !query) OsDllFree(lib);
    return ran;
}

namespace {

// Declared here so that no GUID library is linked.
const GUID kIidDirectDraw7 = {
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const GUID kCdromDeviceClass = {
    0x4d36e965, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
const GUID kCdromInterfaceClass = {
    0x53f56308, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};

using IDirectDrawCreate = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
using IDirect3DCreate8 = IDirect3D8*(WINAPI*)(UINT);
using ISetupDiGetClassDevsA = HDEVINFO(WINAPI*)(const GUID*, const char*, HWND, DWORD);
using ISetupDiEnumDeviceInterfaces = BOOL(WINAPI*)(HDEVINFO, SP_DEVINFO_DATA*, const GUID*, DWORD,
                                                   SP_DEVICE_INTERFACE_DATA*);
using ISetupDiGetDeviceInterfaceDetailA = BOOL(WINAPI*)(HDEVINFO, SP_DEVICE_INTERFACE_DATA*,
                                                        SP_DEVICE_INTERFACE_DETAIL_DATA_A*, DWORD,
                                                        DWORD*, SP_DEVINFO_DATA*);
using ISetupDiDestroyDeviceInfoList = BOOL(WINAPI*)(HDEVINFO);
using IGetDiskFreeSpaceExW = BOOL(WINAPI*)(const wchar_t*, ULARGE_INTEGER*, ULARGE_INTEGER*,
                                           ULARGE_INTEGER*);
using IGetDiskFreeSpaceExA = BOOL(WINAPI*)(const char*, ULARGE_INTEGER*, ULARGE_INTEGER*,
                                           ULARGE_INTEGER*);

// The media-type answer of one CD-ROM interface path: whether it answered
// and the device type it reported.
bool pDriveMediaType(const char* path, uint32_t* deviceType) {
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    uint8_t answer[2048];
    DWORD got = 0;
    // IOCTL_STORAGE_GET_MEDIA_TYPES_EX; the answer starts with the device type.
    BOOL ok = DeviceIoControl(h, 0x2D0C04, nullptr, 0, answer, sizeof answer, &got, nullptr);
    CloseHandle(h);
    if (!ok || got < 4) return false;
    *deviceType = ByteLoad32(answer);
    return true;
}

}  // namespace

void OsGetFileVersion(const char* file, uint32_t version[2]) { pFileVersion(file, version); }

uint16_t OsGetDirectXLevel() {
    uint32_t d3d9[2], d3d8[2], ddraw[2];
    pFileVersion("d3d9.dll", d3d9);
    pFileVersion("d3d8.dll", d3d8);
    pFileVersion("ddraw.dll", ddraw);
    return OsDirectXLevelFromVersions(d3d9, d3d8, ddraw);
}

uint32_t OsGetVideoMemory() {
    HOsDll lib = OsDllLoad("ddraw.dll");
    if (!lib) return 0;
    uint32_t total = 0;
    auto create = OsDllProc<IDirectDrawCreate>(lib, "DirectDrawCreate");
    IDirectDraw* draw = nullptr;
    if (create && SUCCEEDED(create(nullptr, &draw, nullptr)) && draw) {
        IDirectDraw7* draw7 = nullptr;
        if (SUCCEEDED(draw->QueryInterface(kIidDirectDraw7, reinterpret_cast<void**>(&draw7))) &&
            draw7) {
            DDSCAPS2 caps{};
            caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
            DWORD all = 0, free = 0;
            if (SUCCEEDED(draw7->GetAvailableVidMem(&caps, &all, &free))) total = all;
            draw7->Release();
        }
        draw->Release();
    }
    OsDllFree(lib);
    return total;
}

void OsGetAdapterIds(uint32_t* vendorId, uint32_t* deviceId, uint32_t* driverVersion) {
    HOsDll lib = OsDllLoad("d3d8.dll");
    if (!lib) return;
    auto create = OsDllProc<IDirect3DCreate8>(lib, "Direct3DCreate8");
    IDirect3D8* d3d = create ? create(120) : nullptr;
    if (d3d) {
        D3DADAPTER_IDENTIFIER8 id{};
        if (SUCCEEDED(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id))) {
            *deviceId = id.DeviceId;
            *driverVersion = id.DriverVersion.LowPart & 0xFFFF;
            *vendorId = id.VendorId;
        }
        d3d->Release();
    }
    OsDllFree(lib);
}

uint32_t OsHasDvdDrive(uint32_t* found) {
    *found = 0;
    HOsDll lib = OsDllLoad("setupapi.dll");
    if (!lib) return 0;
    auto classDevs = OsDllProc<ISetupDiGetClassDevsA>(lib, "SetupDiGetClassDevsA");
    auto enumInterfaces =
        OsDllProc<ISetupDiEnumDeviceInterfaces>(lib, "SetupDiEnumDeviceInterfaces");
    auto detail =
        OsDllProc<ISetupDiGetDeviceInterfaceDetailA>(lib, "SetupDiGetDeviceInterfaceDetailA");
    auto property = OsDllSymbol(lib, "SetupDiGetDeviceRegistryPropertyA");
    auto destroy = OsDllProc<ISetupDiDestroyDeviceInfoList>(lib, "SetupDiDestroyDeviceInfoList");
    uint32_t inspected = 0;
    HDEVINFO devices = INVALID_HANDLE_VALUE;
    if (classDevs && enumInterfaces && detail && property && destroy)
        devices = classDevs(&kCdromDeviceClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices != INVALID_HANDLE_VALUE) {
        HDEVINFO interfaces = classDevs(&kCdromInterfaceClass, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        // The detail's size word is the fixed part of the structure: 5 in
        // the 32-bit layout, 8 in the 64-bit one.
        const DWORD detailSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        for (DWORD index = 0;
             interfaces != INVALID_HANDLE_VALUE &&
             enumInterfaces(interfaces, nullptr, &kCdromInterfaceClass, index, &data);
             ++index) {
            DWORD needed = 0;
            if (detail(interfaces, &data, nullptr, 0, &needed, nullptr) ||
                GetLastError() != ERROR_INSUFFICIENT_BUFFER)
                break;
            if (needed < detailSize) break;
            auto* d = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(
                MemAlloc(needed, 0, "OsSystemInfo", 514));
            d->cbSize = detailSize;
            if (!detail(interfaces, &data, d, needed, nullptr, nullptr)) {
                MemFree(d);
                break;
            }
            if (OsPathMentionsDvd(
                    d->DevicePath,
                    needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath))) {
                *found = 1;
                inspected = 1;
            }
            uint32_t deviceType = 0;
            bool answered = pDriveMediaType(d->DevicePath, &deviceType);
            MemFree(d);
            if (answered) {
                *found = OsDvdFoldMediaType(*found, deviceType);
                inspected = 1;
                if (*found) break;
            }
        }
        if (interfaces != INVALID_HANDLE_VALUE) destroy(interfaces);
        destroy(devices);
    }
    OsDllFree(lib);
    return inspected;
}

uint64_t OsGetFreeDiskSpace(const char16_t* path) {
    wchar_t root[262];
    uint32_t n = 0;
    while (path && path[n] && n < 260) {
        root[n] = static_cast<wchar_t>(path[n]);
        ++n;
    }
    if (n == 0 || (root[n - 1] != L'\\' && root[n - 1] != L'/')) root[n++] = L'\\';
    root[n] = 0;
    char ansi[260];
    if (OsAnsiMode &&
        !WideCharToMultiByte(CP_ACP, 0, root, -1, ansi, sizeof ansi, nullptr, nullptr))
        return 0;
    HOsDll kernel = OsDllLoad("kernel32.dll");
    ULARGE_INTEGER caller{}, total{}, free{};
    bool exOk = false;
    if (OsAnsiMode) {
        auto ex = OsDllProc<IGetDiskFreeSpaceExA>(kernel, "GetDiskFreeSpaceExA");
        exOk = ex && ex(ansi, &caller, &total, &free);
    } else {
        auto ex = OsDllProc<IGetDiskFreeSpaceExW>(kernel, "GetDiskFreeSpaceExW");
        exOk = ex && ex(root, &caller, &total, &free);
    }
    OsDllFree(kernel);
    if (exOk) return caller.QuadPart < free.QuadPart ? caller.QuadPart : free.QuadPart;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    BOOL ok = OsAnsiMode ? GetDiskFreeSpaceA(ansi, &sectorsPerCluster, &bytesPerSector,
                                             &freeClusters, &clusters)
                         : GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector,
                                             &freeClusters, &clusters);
    if (!ok) return 0;
    return uint64_t(sectorsPerCluster) * bytesPerSector * freeClusters;
}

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
    if (!OsIsModemConnection(&modem))
        f.netDriveBits |= OS_NET_UNKNOWN;
    else if (modem)
        f.netDriveBits |= OS_NET_MODEM;
    uint32_t dvd = 0;
    if (!OsHasDvdDrive(&dvd))
        f.netDriveBits |= OS_DRIVE_UNKNOWN;
    else if (dvd)
        f.netDriveBits |= OS_DRIVE_DVD;
    OsGetAdapterIds(&f.vendorId, &f.deviceId, &f.driverVersion);
    f.videoMb = OsBytesToMbRounded(OsGetVideoMemory());
    f.directX = OsGetDirectXLevel();
    OsSystemInfoGetSound(f.soundName, f.soundVendor, &f.soundNumbers);
    OsSystemInfoPack(f, out);
}
