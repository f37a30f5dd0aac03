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
#include "Engine/graphics/DxCommon/GrDxPublished.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/DxCommon/GrDxCompat.h"
#include "platform/OsDll.h"

namespace {

using DxBinding = GrDxBinding<IDirect3D8, DxAdapterInfo>;

// The single binding of the process, built on the first call. The helpers and the exported
// functions here reach the interface and the video memory figure through it, so they all see the
// same state.
DxBinding& pBind() {
    static DxBinding b;
    return b;
}

// Goes through the hook table on each call, so hooks installed later take effect at the next
// compatibility computation.
uint32_t pOsVersion() { return DxGetHooks().OsVersion(); }

// Compatibility flags, PCI ids, class values and vendor name (hardware devices).
void pCompat(DxAdapterInfo& a) {
    // Defaults come before the early return: an adapter that is not a hardware device leaves with
    // class values 1 and 1 and no flags, while its ids and vendor name stay as they were.
    a.classValue[0] = 1;
    a.classValue[1] = 1;
    a.compat = 0;
    if (a.deviceType != D3DDEVTYPE_HAL) return;
    IDirect3D8* d3d = pBind().d3d;
    D3DADAPTER_IDENTIFIER8 id{};
    // D3DENUM_NO_WHQL_LEVEL skips the driver certification lookup, which can be slow and whose
    // result is not used here.
    DX_CHECK(d3d->GetAdapterIdentifier(a.ordinal, D3DENUM_NO_WHQL_LEVEL, &id));
    a.deviceId = id.DeviceId;
    a.vendorId = id.VendorId;
    GrDxCompatResult r;
    GrDxComputeCompat(GrDxApi::Dx8, id.VendorId, id.DeviceId, GrDxDriverVersion(id), pOsVersion(),
                      &r);
    a.compat = r.flags;
    a.classValue[0] = r.classValue[0];
    a.classValue[1] = r.classValue[1];
    GrDxCopyName(a.vendorName, 32, r.vendorName);
}

void pMultisample(DxAdapterInfo& a) {
    // Reads the compatibility flags, so pCompat must have filled this record first; otherwise an
    // excluded card would be probed anyway.
    if (a.compat & DX_COMPAT_NO_MULTISAMPLE) return;
    IDirect3D8* d3d = pBind().d3d;
    static const D3DMULTISAMPLE_TYPE kTypes[3] = {
        D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    static const uint32_t kCaps[3] = {DX_CAP_MS_2, DX_CAP_MS_3, DX_CAP_MS_4};
    // Each sample count is asked for on its own, for full-screen X8R8G8B8, because support need
    // not be contiguous: a card that accepts 2 and 4 but not 3 gets DX_CAP_MS_2 and DX_CAP_MS_4. A
    // refusal is a normal answer and just leaves its bit clear.
    for (uint32_t i = 0; i < 3; ++i)
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(a.ordinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                      FALSE, kTypes[i])))
            a.caps |= kCaps[i];
}

// The Direct3D 8 side of the GrDxBind template: types, messages, flag values and the calls whose
// form depends on the API version.
struct DxBindApi {
    using Interface = IDirect3D8;
    using Identifier = D3DADAPTER_IDENTIFIER8;
    using DisplayMode = D3DDISPLAYMODE;
    using AdapterInfo = DxAdapterInfo;
    using Binding = DxBinding;
    using Caps = D3DCAPS8;
    using CreateProc = DxCreateProc;
    static constexpr const char* kReleasedTooOften =
        "Direct3D 8 binding released more often than taken";
    static constexpr const char* kStillInUse = "Direct3D 8 binding still in use";
    static constexpr const char* kNoInterface = "no Direct3D 8 interface";
    static constexpr const char* kLibrary = "d3d8.dll";
    static constexpr const char* kCreateName = "Direct3DCreate8";
    static constexpr const char* kLoadFault = "Direct3D initialization exception caught";
    static constexpr uint32_t kSdkVersion = 120;  // passed explicitly
    static constexpr uint32_t kCapAlways = DX_CAP_ALWAYS_80;
    static constexpr uint32_t kCompatNoClipPlanes = DX_COMPAT_NO_CLIP_PLANES;
    static constexpr uint32_t kCompatNoAnisotropy = DX_COMPAT_NO_ANISOTROPY;
    static constexpr uint32_t kCompatSoftwareVp = DX_COMPAT_SOFTWARE_VP;
    static constexpr uint32_t kCompatEmulatedVs = DX_COMPAT_EMULATED_VS;
    static constexpr uint32_t kCompatNoPixelShaders = DX_COMPAT_NO_PIXEL_SHADERS;
    static constexpr uint32_t kCompatNoVertexShaders = DX_COMPAT_NO_VERTEX_SHADERS;
    static constexpr uint32_t kCompatVidMem16MB = DX_COMPAT_VIDMEM_16MB;
    static constexpr uint32_t kCompatVidMem64MB = DX_COMPAT_VIDMEM_64MB;
    static Binding& State() { return pBind(); }
    // Defined below the Bind alias, because its body calls into the template that takes this
    // struct as its argument.
    static bool Load();
    // Failure is returned, not passed to DX_CHECK, so the caller can handle an adapter without
    // hardware capabilities.
    static bool DeviceCaps(IDirect3D8* d3d, uint32_t ordinal, Caps* caps) {
        return SUCCEEDED(d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, caps));
    }
    static void Describe(const Caps&, AdapterInfo&) {}
    static void Compat(AdapterInfo& a) { pCompat(a); }
    // Windowed rendering and packed byte vertex data.
    static uint32_t VersionCaps(const Caps& caps, const AdapterInfo& a) {
        uint32_t f = 0;
        // Windowed rendering needs both the driver's bit and no compatibility flag against it, so
        // the compatibility flags must be known by now.
        if ((caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) && !(a.compat & DX_COMPAT_NO_WINDOWED))
            f |= DX_CAP_WINDOWED;
        // The Direct3D bit is negative: it is set when the device lacks the type, so a clear bit
        // grants DX_CAP_UBYTE4.
        if (!(caps.VertexProcessingCaps & D3DVTXPCAPS_NO_VSDT_UBYTE4)) f |= DX_CAP_UBYTE4;
        return f;
    }
    // This and the other empty members leave the adapter record unchanged.
    static void EmulateVertexShaders(AdapterInfo&) {}
    static void VertexShaders(const Caps&, AdapterInfo&) {}
    static void Multisample(AdapterInfo& a) { pMultisample(a); }
    static uint64_t QueryVideoMemory() { return DxGetHooks().VideoMemory(); }
    static CreateProc CreateHook() { return DxGetHooks().create; }
    static void Identify(IDirect3D8* d3d, uint32_t ordinal, Identifier* id) {
        DX_CHECK(d3d->GetAdapterIdentifier(ordinal, D3DENUM_NO_WHQL_LEVEL, id));
    }
    static uint32_t ModeCount(IDirect3D8* d3d, uint32_t ordinal) {
        return d3d->GetAdapterModeCount(ordinal);
    }
    // The index must be below ModeCount. Direct3D 8 lists the modes of all formats together, so
    // the format has to be tested on each returned mode.
    static void EnumMode(IDirect3D8* d3d, uint32_t ordinal, uint32_t index, DisplayMode* m) {
        DX_CHECK(d3d->EnumAdapterModes(ordinal, index, m));
    }
    static bool IsFormat32(D3DFORMAT f) { return GrDxIsFormat32(f); }
};

using Bind = GrDxBind<DxBindApi>;

bool DxBindApi::Load() { return Bind::BindLibrary(); }

}  // namespace

IDirect3D8* DxBindGet() { return Bind::Get(); }
// Acquire and DxBindRelease must be paired; the messages above cover both a surplus release and a
// binding still held.
bool DxBindAcquire() { return Bind::Acquire(); }
void DxBindRelease() { Bind::Release(); }
void DxBindShutdown() { Bind::Shutdown(); }

void DxCheckResult(HRESULT result, const char* file, int32_t line) {
    GrDxCheckResult(result, file, line);
}

// Returns the stored figure and does not query the hook again.
uint64_t DxVideoMemory64() { return pBind().videoMemory; }

bool DxGetAdapterInfo(uint32_t adapter, DxAdapterInfo* out) {
    return Bind::GetAdapterInfo(adapter, out);
}

uint32_t DxOpAdapterInfo(const uint32_t* record) { return Bind::OpAdapterInfo(record); }

uint32_t DxOpEnumModes(const uint32_t* record) { return Bind::OpEnumModes(record); }
