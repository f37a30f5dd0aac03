// Binding of "d3d8.dll", enumeration of the adapters into adapter records,
// their capability and compatibility flags and video memory, the adapter
// queries of records 26 and 27, and the result check.

#include <cstdio>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/DxCommon/GrDxCompat.h"
#include "Engine/graphics/DxCommon/GrDxVidMem.h"
#include "platform/OsDll.h"

namespace {

// Direct3D 8's SDK version, passed explicitly.
constexpr UINT kSdkVersion = 120;

struct DxBinding {
    IDirect3D8* d3d = nullptr;
    HOsDll lib = nullptr;
    uint32_t users = 0;
    Array<DxAdapterInfo> adapters;
    bool videoMemoryKnown = false;
    uint64_t videoMemory = 0;
};

DxBinding& pBind() {
    static DxBinding b;
    return b;
}

uint32_t pOsVersion() {
    const DxHooks& h = DxGetHooks();
    return h.osVersion ? h.osVersion() : static_cast<uint32_t>(GetVersion());
}

uint64_t pDriverVersion(const D3DADAPTER_IDENTIFIER8& id) {
    return (uint64_t(uint32_t(id.DriverVersion.HighPart)) << 32) | id.DriverVersion.LowPart;
}

void pCopyName(char16_t* dst, uint32_t capacity, const char16_t* src) {
    uint32_t i = 0;
    for (; i + 1 < capacity && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// Compatibility flags, PCI ids, class values and vendor name (hardware devices).
void pCompat(DxAdapterInfo& a) {
    a.classValue[0] = 1;
    a.classValue[1] = 1;
    a.compat = 0;
    if (a.deviceType != D3DDEVTYPE_HAL) return;
    IDirect3D8* d3d = pBind().d3d;
    D3DADAPTER_IDENTIFIER8 id{};
    DX_CHECK(d3d->GetAdapterIdentifier(a.ordinal, D3DENUM_NO_WHQL_LEVEL, &id));
    a.deviceId = id.DeviceId;
    a.vendorId = id.VendorId;
    GrDxCompatResult r;
    GrDxComputeCompat(GrDxApi::Dx8, id.VendorId, id.DeviceId, pDriverVersion(id), pOsVersion(), &r);
    a.compat = r.flags;
    a.classValue[0] = r.classValue[0];
    a.classValue[1] = r.classValue[1];
    pCopyName(a.vendorName, 32, r.vendorName);
}

uint64_t pVideoMemoryFor(uint32_t compat) {
    DxBinding& b = pBind();
    if (!b.videoMemoryKnown) {
        b.videoMemoryKnown = true;
        if (compat & DX_COMPAT_VIDMEM_16MB)
            b.videoMemory = 16u << 20;
        else if (compat & DX_COMPAT_VIDMEM_64MB)
            b.videoMemory = 64u << 20;
        else {
            const DxHooks& h = DxGetHooks();
            b.videoMemory = h.videoMemory ? h.videoMemory() : GrDxQueryVideoMemory();
        }
    }
    return b.videoMemory;
}

void pMultisample(DxAdapterInfo& a) {
    if (a.compat & DX_COMPAT_NO_MULTISAMPLE) return;
    IDirect3D8* d3d = pBind().d3d;
    static const D3DMULTISAMPLE_TYPE kTypes[3] = {
        D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    static const uint32_t kCaps[3] = {DX_CAP_MS_2, DX_CAP_MS_3, DX_CAP_MS_4};
    for (uint32_t i = 0; i < 3; ++i)
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(a.ordinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                      FALSE, kTypes[i])))
            a.caps |= kCaps[i];
}

void pAdapter(uint32_t ordinal) {
    DxBinding& b = pBind();
    D3DCAPS8 caps{};
    if (FAILED(b.d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &caps))) return;
    bool hal = caps.DeviceType == D3DDEVTYPE_HAL;
    bool hwRaster = (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (hal != hwRaster) return;
    DxAdapterInfo& a = b.adapters.AppendNew();
    a = DxAdapterInfo{};
    a.ordinal = ordinal;
    a.deviceType = caps.DeviceType;
    a.maxClipPlanes = caps.MaxUserClipPlanes;
    a.psVersion = caps.PixelShaderVersion;
    a.textureStages = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures
                          ? caps.MaxTextureBlendStages
                          : caps.MaxSimultaneousTextures;
    pCompat(a);
    if (caps.MaxUserClipPlanes == 0) a.compat |= DX_COMPAT_NO_CLIP_PLANES;
    uint64_t vm = pVideoMemoryFor(a.compat);
    a.videoMemory = vm > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(vm);

    uint32_t f = DX_CAP_ALWAYS_80;
    if (hal) {
        f |= DX_CAP_HAL;
        if (hwRaster) f |= DX_CAP_HW_RASTER;
        if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) f |= DX_CAP_HW_TNL;
    } else if (caps.DeviceType == D3DDEVTYPE_REF) {
        f |= DX_CAP_REFERENCE;
    }
    if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) f |= DX_CAP_GAMMA;
    if ((caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) && !(a.compat & DX_COMPAT_NO_WINDOWED))
        f |= DX_CAP_WINDOWED;
    if (!(caps.VertexProcessingCaps & D3DVTXPCAPS_NO_VSDT_UBYTE4)) f |= DX_CAP_UBYTE4;
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && caps.MaxAnisotropy >= 4 &&
        !(a.compat & DX_COMPAT_NO_ANISOTROPY))
        f |= DX_CAP_ANISOTROPY;
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) f |= DX_CAP_LINEAR_MIP;
    if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT) f |= DX_CAP_CUBE_MIP;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 1)) f |= DX_CAP_PS_11;
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1)) f |= DX_CAP_VS_11;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) ||
        !(caps.TextureCaps & D3DPTEXTURECAPS_POW2))
        f |= DX_CAP_NONPOW2;
    if (a.compat & DX_COMPAT_EMULATED_VS) {
        ASSERTMSG(a.compat & DX_COMPAT_SOFTWARE_VP,
                  "emulated vertex shaders need software processing");
        f |= DX_CAP_VS_11 | DX_CAP_HW_TNL;
    }
    if (!(f & DX_CAP_PS_11)) f &= ~DX_CAP_VS_11;
    if (a.compat & DX_COMPAT_NO_PIXEL_SHADERS) f &= ~DX_CAP_PS_11;
    if (a.compat & DX_COMPAT_NO_VERTEX_SHADERS) f &= ~DX_CAP_VS_11;
    if (f & DX_CAP_VS_11) {
        f |= DX_CAP_VS_USABLE;
        a.vsConstantBlock = 128;
    }
    a.caps = f;
    pMultisample(a);
}

void pEnumerate() {
    DxBinding& b = pBind();
    ASSERTMSG(b.d3d != nullptr, "no Direct3D 8 interface");
    b.adapters.Clear();
    UINT count = b.d3d->GetAdapterCount();
    for (UINT i = 0; i < count; ++i) pAdapter(i);
    b.adapters.SetCapacity(b.adapters.Count(), b.adapters.Count());
}

// Loads the library and makes the interface; false when either is missing
// or the library throws.
bool pGuardedCreate() {
    DxBinding& b = pBind();
    const DxHooks& h = DxGetHooks();
    HOsDll lib = b.lib;
    IDirect3D8* d3d = nullptr;
    bool found = true;
    const bool finished = GrDxGuard([&] {
        DxCreateProc create = h.create;
        if (create == nullptr) {
            if (lib == nullptr) lib = OsDllLoad("d3d8.dll");
            if (lib == nullptr) {
                found = false;
                return;
            }
            create = OsDllProc<DxCreateProc>(lib, "Direct3DCreate8");
            if (create == nullptr) {
                found = false;
                return;
            }
        }
        d3d = create(kSdkVersion);
    });
    if (!finished) {
        LogPrintfA(kLogError, "Direct3D initialization exception caught");
        return false;
    }
    b.lib = lib;
    if (!found) return false;
    b.d3d = d3d;
    return d3d != nullptr;
}

bool pBindLibrary() {
    DxBinding& b = pBind();
    if (b.d3d == nullptr && !pGuardedCreate()) return false;
    pEnumerate();
    return true;
}

struct DxBindApi {
    using Interface = IDirect3D8;
    using Identifier = D3DADAPTER_IDENTIFIER8;
    using DisplayMode = D3DDISPLAYMODE;
    using AdapterInfo = DxAdapterInfo;
    using Binding = DxBinding;
    static constexpr const char* kReleasedTooOften =
        "Direct3D 8 binding released more often than taken";
    static constexpr const char* kStillInUse = "Direct3D 8 binding still in use";
    static Binding& State() { return pBind(); }
    static bool Load() { return pBindLibrary(); }
    static void Identify(IDirect3D8* d3d, uint32_t ordinal, Identifier* id) {
        DX_CHECK(d3d->GetAdapterIdentifier(ordinal, D3DENUM_NO_WHQL_LEVEL, id));
    }
    static uint32_t ModeCount(IDirect3D8* d3d, uint32_t ordinal) {
        return d3d->GetAdapterModeCount(ordinal);
    }
    static void EnumMode(IDirect3D8* d3d, uint32_t ordinal, uint32_t index, DisplayMode* m) {
        DX_CHECK(d3d->EnumAdapterModes(ordinal, index, m));
    }
    static bool IsFormat32(D3DFORMAT f) { return GrDxIsFormat32(f); }
};

using Bind = GrDxBind<DxBindApi>;

}  // namespace

IDirect3D8* DxBindGet() { return Bind::Get(); }
bool DxBindAcquire() { return Bind::Acquire(); }
void DxBindRelease() { Bind::Release(); }
void DxBindShutdown() { Bind::Shutdown(); }

void DxCheckResult(HRESULT result, const char* file, int32_t line) {
    GrDxCheckResult(result, file, line);
}

uint64_t DxVideoMemory64() { return pBind().videoMemory; }

bool DxGetAdapterInfo(uint32_t adapter, DxAdapterInfo* out) {
    return Bind::GetAdapterInfo(adapter, out);
}

uint32_t DxOpAdapterInfo(const uint32_t* record) { return Bind::OpAdapterInfo(record); }

uint32_t DxOpEnumModes(const uint32_t* record) { return Bind::OpEnumModes(record); }
