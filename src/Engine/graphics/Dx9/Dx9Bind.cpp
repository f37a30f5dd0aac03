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
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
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
            b.videoMemory = h.videoMemory ? h.videoMemory() : Dx9GetVideoMemory();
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
    bool bound = false;
    const bool finished = GrDxGuard([&] {
        Dx9CreateProc create = h.create;
        if (create == nullptr) {
            if (b.lib == nullptr) b.lib = OsDllLoad("d3d9.dll");
            if (b.lib == nullptr) return;
            create = OsDllProc<Dx9CreateProc>(b.lib, "Direct3DCreate9");
            if (create == nullptr) return;
        }
        if (b.d3d == nullptr) b.d3d = create(kSdkVersion);
        if (b.d3d == nullptr) return;
        pEnumerate();
        bound = true;
    });
    if (!finished) {
        LogPrintfA(kLogError, "Direct3D9 initialization exception caught");
        // What the faulting library handed out cannot be trusted: forget it unreleased.
        b.d3d = nullptr;
        b.lib = nullptr;
        return false;
    }
    return bound;
}

struct Dx9BindApi {
    using Interface = IDirect3D9;
    using Identifier = D3DADAPTER_IDENTIFIER9;
    using DisplayMode = D3DDISPLAYMODE;
    using AdapterInfo = Dx9AdapterInfo;
    using Binding = Dx9Binding;
    static constexpr const char* kReleasedTooOften =
        "Direct3D 9 binding released more often than taken";
    static constexpr const char* kStillInUse = "Direct3D 9 binding still in use";
    static Binding& State() { return pBind(); }
    static bool Load() { return pBindLibrary(); }
    static void Identify(IDirect3D9* d3d, uint32_t ordinal, Identifier* id) {
        DX9_CHECK(d3d->GetAdapterIdentifier(ordinal, 0, id));
    }
    static uint32_t ModeCount(IDirect3D9* d3d, uint32_t ordinal) {
        return d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    }
    static void EnumMode(IDirect3D9* d3d, uint32_t ordinal, uint32_t index, DisplayMode* m) {
        DX9_CHECK(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, index, m));
    }
    static bool IsFormat32(D3DFORMAT f) { return Dx9IsFormat32(f); }
};

using Bind = GrDxBind<Dx9BindApi>;

}  // namespace

IDirect3D9* Dx9BindGet() { return Bind::Get(); }
bool Dx9BindAcquire() { return Bind::Acquire(); }
void Dx9BindRelease() { Bind::Release(); }
void Dx9BindShutdown() { Bind::Shutdown(); }

void Dx9CheckResult(HRESULT result, const char* file, int32_t line) {
    GrDxCheckResult(result, file, line);
}

uint32_t Dx9ClampVideoMemory(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint64_t Dx9VideoMemory64() { return pBind().videoMemory; }

bool Dx9GetAdapterInfo(uint32_t adapter, Dx9AdapterInfo* out) {
    return Bind::GetAdapterInfo(adapter, out);
}

uint32_t Dx9OpAdapterInfo(const uint32_t* record) { return Bind::OpAdapterInfo(record); }

uint32_t Dx9OpEnumModes(const uint32_t* record) { return Bind::OpEnumModes(record); }

void Dx9FormatDeviceReport(char* out, uint32_t capacity, const D3DADAPTER_IDENTIFIER9& id,
                           uint32_t compat, uint64_t videoMemory) {
    GrDxFormatDeviceReport(out, capacity, id, compat, videoMemory);
}
