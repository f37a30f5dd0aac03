// Binding of "d3d9.dll", enumeration of the adapters into adapter records,
// their capability and compatibility flags and video memory, the adapter
// queries of records 26 and 27, and the result check.

#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9VidMem.h"
#include "platform/OsDll.h"

namespace {

constexpr UINT kSdkVersion = 32;

struct Dx9Binding {
    IDirect3D9* d3d = nullptr;
    HOsDll lib = nullptr;
    uint32_t users = 0;
    Array<Dx9AdapterInfo> adapters;
    bool videoMemoryKnown = false;
    uint64_t videoMemory = 0;
};

Dx9Binding& pBind() {
    static Dx9Binding b;
    return b;
}

uint32_t pOsVersion() {
    const Dx9Hooks& h = Dx9GetHooks();
    return h.osVersion ? h.osVersion() : Dx9SystemOsVersion();
}

uint64_t pDriverVersion(const D3DADAPTER_IDENTIFIER9& id) {
    return (uint64_t(uint32_t(id.DriverVersion.HighPart)) << 32) | id.DriverVersion.LowPart;
}

void pCopyName(char16_t* dst, uint32_t capacity, const char16_t* src) {
    uint32_t i = 0;
    for (; i + 1 < capacity && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// Compatibility flags, PCI ids, class values and vendor name (hardware devices).
void pCompat(Dx9AdapterInfo& a) {
    a.classValue[0] = 2;
    a.classValue[1] = 2;
    a.compat = 0;
    if (a.deviceType != D3DDEVTYPE_HAL) return;
    IDirect3D9* d3d = pBind().d3d;
    ASSERTMSG(d3d != nullptr, "no Direct3D 9 interface");
    D3DADAPTER_IDENTIFIER9 id{};
    DX9_CHECK(d3d->GetAdapterIdentifier(a.ordinal, 0, &id));
    a.deviceId = id.DeviceId;
    a.vendorId = id.VendorId;
    Dx9CompatResult r;
    Dx9ComputeCompat(id.VendorId, id.DeviceId, pDriverVersion(id), pOsVersion(), &r);
    a.compat = r.flags | DX9_COMPAT_NO_CLIP_PLANES;
    a.classValue[0] = r.classValue[0];
    a.classValue[1] = r.classValue[1];
    pCopyName(a.vendorName, 32, r.vendorName);
}

uint64_t pVideoMemoryFor(uint32_t compat) {
    Dx9Binding& b = pBind();
    if (!b.videoMemoryKnown) {
        b.videoMemoryKnown = true;
        if (compat & DX9_COMPAT_VIDMEM_16MB)
            b.videoMemory = 16u << 20;
        else if (compat & DX9_COMPAT_VIDMEM_64MB)
            b.videoMemory = 64u << 20;
        else {
            const Dx9Hooks& h = Dx9GetHooks();
            b.videoMemory = h.videoMemory ? h.videoMemory() : Dx9QueryVideoMemory();
        }
    }
    return b.videoMemory;
}

void pMultisample(Dx9AdapterInfo& a) {
    if (a.compat & DX9_COMPAT_NO_MULTISAMPLE) return;
    IDirect3D9* d3d = pBind().d3d;
    static const D3DMULTISAMPLE_TYPE kTypes[3] = {
        D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    static const uint32_t kCaps[3] = {DX9_CAP_MS_2, DX9_CAP_MS_3, DX9_CAP_MS_4};
    bool any = false;
    for (uint32_t i = 0; i < 3; ++i) {
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(a.ordinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                      FALSE, kTypes[i], nullptr))) {
            a.caps |= kCaps[i];
            any = true;
        }
    }
    if (any) return;
    DWORD q = 0;
    if (FAILED(d3d->CheckDeviceMultiSampleType(a.ordinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                               D3DMULTISAMPLE_NONMASKABLE, &q)))
        return;
    a.nonmaskableOnly = 1;
    a.caps |= DX9_CAP_MS_2;
    if (a.vendorId == 0x10de) {
        static const uint32_t kTable[4] = {0, 0, 1, 2};
        std::memcpy(a.msQuality, kTable, sizeof(kTable));
        if (q > 0) a.caps |= DX9_CAP_MS_3;
        if (q > 1) a.caps |= DX9_CAP_MS_4;
    } else {
        static const uint32_t kTable[4] = {0, 0, 0, 1};
        std::memcpy(a.msQuality, kTable, sizeof(kTable));
        if (q > 0) a.caps |= DX9_CAP_MS_4;
    }
}

void pAdapter(uint32_t ordinal) {
    Dx9Binding& b = pBind();
    D3DCAPS9 caps{};
    if (FAILED(b.d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &caps))) return;
    bool hal = caps.DeviceType == D3DDEVTYPE_HAL;
    bool hwRaster = (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (hal != hwRaster) return;
    Dx9AdapterInfo& a = b.adapters.AppendNew();
    a = Dx9AdapterInfo{};
    a.ordinal = ordinal;
    a.deviceType = caps.DeviceType;
    a.maxClipPlanes = caps.MaxUserClipPlanes;
    a.psVersion = caps.PixelShaderVersion;
    a.textureStages = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures
                          ? caps.MaxTextureBlendStages
                          : caps.MaxSimultaneousTextures;
    a.vsVersion = caps.VertexShaderVersion;
    pCompat(a);
    if (caps.MaxUserClipPlanes == 0) a.compat |= DX9_COMPAT_NO_CLIP_PLANES;
    a.videoMemory = Dx9ClampVideoMemory(pVideoMemoryFor(a.compat));

    uint32_t f = DX9_CAP_ALWAYS;
    if (hal) {
        f |= DX9_CAP_HAL;
        if (hwRaster) f |= DX9_CAP_HW_RASTER;
        if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) f |= DX9_CAP_HW_TNL;
    } else if (caps.DeviceType == D3DDEVTYPE_REF) {
        f |= DX9_CAP_REFERENCE;
    }
    if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) f |= DX9_CAP_GAMMA;
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && caps.MaxAnisotropy >= 4 &&
        !(a.compat & DX9_COMPAT_NO_ANISOTROPY))
        f |= DX9_CAP_ANISOTROPY;
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) f |= DX9_CAP_LINEAR_MIP;
    if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT) f |= DX9_CAP_CUBE_MIP;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 1)) f |= DX9_CAP_PS_11;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 4)) f |= DX9_CAP_PS_14;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0)) f |= DX9_CAP_PS_20;
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1)) f |= DX9_CAP_VS_11;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) ||
        !(caps.TextureCaps & D3DPTEXTURECAPS_POW2))
        f |= DX9_CAP_NONPOW2;
    if (a.compat & DX9_COMPAT_EMULATED_VS) {
        ASSERTMSG(a.compat & DX9_COMPAT_SOFTWARE_VP,
                  "emulated vertex shaders need software processing");
        f |= DX9_CAP_VS_11 | DX9_CAP_HW_TNL;
        a.vsVersion = D3DVS_VERSION(1, 1);
    }
    if (!(f & DX9_CAP_PS_11)) f &= ~DX9_CAP_VS_11;
    if (a.compat & DX9_COMPAT_NO_PIXEL_SHADERS) f &= ~DX9_CAP_PS_11;
    if (a.compat & DX9_COMPAT_NO_VERTEX_SHADERS) f &= ~DX9_CAP_VS_11;
    if (f & DX9_CAP_VS_11) {
        f |= DX9_CAP_VS_USABLE;
        a.vsConstantBlock = 128;
        uint32_t n = caps.MaxVertexShaderConst;
        a.vsConstants = n < 96 ? 96 : (n > 256 ? 256 : n);
    }
    a.caps = f;
    pMultisample(a);
}

void pEnumerate() {
    Dx9Binding& b = pBind();
    ASSERTMSG(b.d3d != nullptr, "no Direct3D 9 interface");
    b.adapters.Clear();
    UINT count = b.d3d->GetAdapterCount();
    for (UINT i = 0; i < count; ++i) pAdapter(i);
    b.adapters.SetCapacity(b.adapters.Count(), b.adapters.Count());
}

bool pBindLibrary() {
    Dx9Binding& b = pBind();
    const Dx9Hooks& h = Dx9GetHooks();
    Dx9CreateProc create = h.create;
    if (create == nullptr) {
        if (b.lib == nullptr) b.lib = OsDllLoad("d3d9.dll");
        if (b.lib == nullptr) return false;
        create = OsDllProc<Dx9CreateProc>(b.lib, "Direct3DCreate9");
        if (create == nullptr) return false;
    }
    if (b.d3d == nullptr) b.d3d = create(kSdkVersion);
    if (b.d3d == nullptr) return false;
    pEnumerate();
    return true;
}

// Pointer words of a record, after the size, the opcode and `words` words.
uintptr_t pPtr(const uint32_t* record, uint32_t words, uint32_t index) {
    ByteReader r(record, record[0]);
    r.Skip(8 + 4 * words + index * kDdiPtrBytes);
    return DdiGetPtr(r);
}

}  // namespace

IDirect3D9* Dx9BindGet() {
    Dx9Binding& b = pBind();
    if (b.d3d == nullptr) pBindLibrary();
    return b.d3d;
}

bool Dx9BindAcquire() {
    Dx9Binding& b = pBind();
    if (b.d3d == nullptr) pBindLibrary();
    ++b.users;
    return b.d3d != nullptr;
}

void Dx9BindRelease() {
    Dx9Binding& b = pBind();
    ASSERTMSG(b.users > 0, "Direct3D 9 binding released more often than taken");
    if (--b.users != 0) return;
    b.adapters.Free();
    if (b.d3d) b.d3d->Release();
    b.d3d = nullptr;
    OsDllFree(b.lib);
    b.lib = nullptr;
}

void Dx9BindShutdown() {
    Dx9Binding& b = pBind();
    ASSERTMSG(b.users == 0, "Direct3D 9 binding still in use");
    b.adapters.Free();
    if (b.d3d) b.d3d->Release();
    OsDllFree(b.lib);
    b = Dx9Binding{};
}

void Dx9CheckResult(HRESULT result, const char* file, int32_t line) {
    if (SUCCEEDED(result)) return;
    char text[64];
    std::snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x",
                  static_cast<unsigned>(result));
    EdAssertFailed(text, file, line);
}

uint32_t Dx9ClampVideoMemory(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint64_t Dx9VideoMemory64() { return pBind().videoMemory; }

bool Dx9GetAdapterInfo(uint32_t adapter, Dx9AdapterInfo* out) {
    Dx9Binding& b = pBind();
    if (adapter >= b.adapters.Count()) return false;
    *out = b.adapters[adapter];
    return true;
}

uint32_t Dx9OpAdapterInfo(const uint32_t* record) {
    if (Dx9BindGet() == nullptr) return DDI_RESULT_NO_LIBRARY;
    Dx9Binding& b = pBind();
    uint32_t adapter = record[2];
    uint32_t capacity = record[3];
    auto* description = reinterpret_cast<char16_t*>(pPtr(record, 2, 0));
    auto* flags = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
    auto* videoMemory = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
    if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
    const Dx9AdapterInfo& a = b.adapters[adapter];
    D3DADAPTER_IDENTIFIER9 id{};
    DX9_CHECK(b.d3d->GetAdapterIdentifier(a.ordinal, 0, &id));
    if (description && capacity) {
        uint32_t i = 0;
        for (; i + 1 < capacity && id.Description[i]; ++i)
            description[i] = static_cast<uint8_t>(id.Description[i]);
        description[i] = 0;
    }
    if (flags) *flags = a.caps;
    if (videoMemory) *videoMemory = a.videoMemory;
    return DDI_RESULT_OK;
}

uint32_t Dx9OpEnumModes(const uint32_t* record) {
    if (Dx9BindGet() == nullptr) return DDI_RESULT_NO_LIBRARY;
    Dx9Binding& b = pBind();
    uint32_t adapter = record[2];
    uint32_t index = record[3];
    if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
    UINT ordinal = b.adapters[adapter].ordinal;
    if (index >= b.d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8)) return DDI_RESULT_BAD_MODE;
    D3DDISPLAYMODE m{};
    DX9_CHECK(b.d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, index, &m));
    auto* width = reinterpret_cast<uint32_t*>(pPtr(record, 2, 0));
    auto* height = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
    auto* bits = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
    auto* refresh = reinterpret_cast<uint32_t*>(pPtr(record, 2, 3));
    *width = m.Width;
    *height = m.Height;
    *refresh = m.RefreshRate;
    *bits = Dx9IsFormat32(m.Format) ? 24 : 16;
    return DDI_RESULT_OK;
}

void Dx9FormatDeviceReport(char* out, uint32_t capacity, const D3DADAPTER_IDENTIFIER9& id,
                           uint32_t compat, uint64_t videoMemory) {
    uint32_t hi = static_cast<uint32_t>(id.DriverVersion.HighPart);
    uint32_t lo = id.DriverVersion.LowPart;
    // Megabytes rounded from the full 64-bit amount (several gigabytes do not wrap).
    uint64_t mb = (videoMemory + 0x80000u) >> 20;
    std::snprintf(out, capacity,
                  "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = "
                  "%u.%u.%04u.%04u\r\nDescription = %s\r\nCompat      = 0x%08x\r\nVidMem      = "
                  "%u MB\r\n",
                  static_cast<unsigned>(id.VendorId), static_cast<unsigned>(id.DeviceId), hi >> 16,
                  hi & 0xFFFFu, lo >> 16, lo & 0xFFFFu, id.Description, compat,
                  static_cast<unsigned>(mb));
}
