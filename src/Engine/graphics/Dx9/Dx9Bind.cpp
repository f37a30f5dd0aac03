// Binding of "d3d9.dll", enumeration of the adapters into adapter records,
// their capability and compatibility flags and video memory, the adapter
// queries of records 26 and 27, and the result check.

#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxPublished.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "platform/OsDll.h"

namespace {

using Dx9Binding = GrDxBinding<IDirect3D9, Dx9AdapterInfo>;

// Built on the first call and shared by the whole process, so each query below sees the same
// interface and adapter data.
Dx9Binding& pBind() {
    static Dx9Binding b;
    return b;
}

uint32_t pOsVersion() { return Dx9GetHooks().OsVersion(); }

// Compatibility flags, PCI ids, class values and vendor name (hardware devices).
void pCompat(Dx9AdapterInfo& a) {
    // These defaults are what a device other than HAL keeps, since it returns before the driver is
    // identified.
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
    Dx9ComputeCompat(id.VendorId, id.DeviceId, GrDxDriverVersion(id), pOsVersion(), &r);
    // The clip plane flag is added for every hardware device, whatever the computed flags say.
    a.compat = r.flags | DX9_COMPAT_NO_CLIP_PLANES;
    a.classValue[0] = r.classValue[0];
    a.classValue[1] = r.classValue[1];
    GrDxCopyName(a.vendorName, 32, r.vendorName);
}

void pMultisample(Dx9AdapterInfo& a) {
    // Reads the compatibility flags, so pCompat must have filled this record first; it also
    // assigns compat afresh and would drop earlier bits.
    if (a.compat & DX9_COMPAT_NO_MULTISAMPLE) return;
    IDirect3D9* d3d = pBind().d3d;
    static const D3DMULTISAMPLE_TYPE kTypes[3] = {
        D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    static const uint32_t kCaps[3] = {DX9_CAP_MS_2, DX9_CAP_MS_3, DX9_CAP_MS_4};
    // Each sample count is probed by itself for a full-screen X8R8G8B8 target, so a device may end
    // up with 2 and 4 samples but not 3. One success is enough to skip the nonmaskable fallback.
    bool any = false;
    for (uint32_t i = 0; i < 3; ++i) {
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(a.ordinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                      FALSE, kTypes[i], nullptr))) {
            a.caps |= kCaps[i];
            any = true;
        }
    }
    if (any) return;
    // Reached only when none of the three counts is offered. The nonmaskable type then stands in
    // for them, with q receiving its number of quality levels; if this fails too, no multisample
    // bit is added.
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

// Everything GrDxBind needs to know about Direct3D 9: types, names, flag values and calls. The
// members are static, so the shared code keeps its state in the binding behind State().
struct Dx9BindApi {
    using Interface = IDirect3D9;
    using Identifier = D3DADAPTER_IDENTIFIER9;
    using DisplayMode = D3DDISPLAYMODE;
    using AdapterInfo = Dx9AdapterInfo;
    using Binding = Dx9Binding;
    using Caps = D3DCAPS9;
    using CreateProc = Dx9CreateProc;
    static constexpr const char* kReleasedTooOften =
        "Direct3D 9 binding released more often than taken";
    static constexpr const char* kStillInUse = "Direct3D 9 binding still in use";
    static constexpr const char* kNoInterface = "no Direct3D 9 interface";
    static constexpr const char* kLibrary = "d3d9.dll";
    static constexpr const char* kCreateName = "Direct3DCreate9";
    static constexpr const char* kLoadFault = "Direct3D9 initialization exception caught";
    static constexpr uint32_t kSdkVersion = 32;  // passed explicitly
    static constexpr uint32_t kCapAlways = DX9_CAP_ALWAYS;
    static constexpr uint32_t kCompatNoClipPlanes = DX9_COMPAT_NO_CLIP_PLANES;
    static constexpr uint32_t kCompatNoAnisotropy = DX9_COMPAT_NO_ANISOTROPY;
    static constexpr uint32_t kCompatSoftwareVp = DX9_COMPAT_SOFTWARE_VP;
    static constexpr uint32_t kCompatEmulatedVs = DX9_COMPAT_EMULATED_VS;
    static constexpr uint32_t kCompatNoPixelShaders = DX9_COMPAT_NO_PIXEL_SHADERS;
    static constexpr uint32_t kCompatNoVertexShaders = DX9_COMPAT_NO_VERTEX_SHADERS;
    static constexpr uint32_t kCompatVidMem16MB = DX9_COMPAT_VIDMEM_16MB;
    static constexpr uint32_t kCompatVidMem64MB = DX9_COMPAT_VIDMEM_64MB;
    static Binding& State() { return pBind(); }
    static bool Load();
    // An adapter without a usable HAL device is an expected answer here and gives false. Identify
    // and EnumMode treat a failed call as an error and go through DX9_CHECK.
    static bool DeviceCaps(IDirect3D9* d3d, uint32_t ordinal, Caps* caps) {
        return SUCCEEDED(d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, caps));
    }
    static void Describe(const Caps& caps, AdapterInfo& a) {
        a.vsVersion = caps.VertexShaderVersion;
    }
    static void Compat(AdapterInfo& a) { pCompat(a); }
    // Pixel shader versions 1.4 and 2.0.
    static uint32_t VersionCaps(const Caps& caps, const AdapterInfo&) {
        // D3DPS_VERSION puts the major number above the minor one, so plain comparison orders
        // versions. Version 1.3 sets no bit, 1.4 sets the first, and 2.0 or higher sets both.
        uint32_t f = 0;
        if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 4)) f |= DX9_CAP_PS_14;
        if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0)) f |= DX9_CAP_PS_20;
        return f;
    }
    // Overwrites the version that Describe took from the device caps, so it takes effect only when
    // called after Describe.
    static void EmulateVertexShaders(AdapterInfo& a) { a.vsVersion = D3DVS_VERSION(1, 1); }
    // The vertex shader constants, limited to 96..256.
    static void VertexShaders(const Caps& caps, AdapterInfo& a) {
        uint32_t n = caps.MaxVertexShaderConst;
        // A device reporting 0 constants gets 96, one reporting 200 keeps 200, and one reporting
        // 8192 gets 256.
        a.vsConstants = n < 96 ? 96 : (n > 256 ? 256 : n);
    }
    static void Multisample(AdapterInfo& a) { pMultisample(a); }
    static uint64_t QueryVideoMemory() { return Dx9GetHooks().VideoMemory(); }
    static CreateProc CreateHook() { return Dx9GetHooks().create; }
    static void Identify(IDirect3D9* d3d, uint32_t ordinal, Identifier* id) {
        DX9_CHECK(d3d->GetAdapterIdentifier(ordinal, 0, id));
    }
    static uint32_t ModeCount(IDirect3D9* d3d, uint32_t ordinal) {
        // Must ask for the same format as EnumMode, because a mode index is valid only within the
        // list of one format.
        return d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    }
    static void EnumMode(IDirect3D9* d3d, uint32_t ordinal, uint32_t index, DisplayMode* m) {
        DX9_CHECK(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, index, m));
    }
    static bool IsFormat32(D3DFORMAT f) { return Dx9IsFormat32(f); }
};

using Bind = GrDxBind<Dx9BindApi>;

// Defined down here because Bind is an instance of GrDxBind over this very struct and cannot be
// named until the struct is complete.
bool Dx9BindApi::Load() { return Bind::BindLibrary(); }

}  // namespace

IDirect3D9* Dx9BindGet() { return Bind::Get(); }
// Users take and release the binding in pairs; kReleasedTooOften and kStillInUse are the messages
// for the two ways to break that.
bool Dx9BindAcquire() { return Bind::Acquire(); }
void Dx9BindRelease() { Bind::Release(); }
void Dx9BindShutdown() { Bind::Shutdown(); }

void Dx9CheckResult(HRESULT result, const char* file, int32_t line) {
    GrDxCheckResult(result, file, line);
}

// Saturates where a plain cast would wrap: 5 GB is 0x140000000 and would come out as 0x40000000,
// or 1 GB. Exactly 0xFFFFFFFF passes unchanged.
uint32_t Dx9ClampVideoMemory(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

// The full 64-bit amount, for callers that cannot accept the limit of Dx9ClampVideoMemory.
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
