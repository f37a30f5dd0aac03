#pragma once
// The library binding that the Direct3D back ends share: the binding state,
// the guarded load of the library and its interface, the adapter scan with
// the capability flags both versions compute alike and the video memory
// found once, the reference count around the interface, the adapter queries
// of records 26 and 27, the result check and the device report text.
//
// GrDxBind<Api> holds the bodies; each back end instantiates it with a traits
// struct (the concept GrDxBindApi below) that names its types, its library
// and its compatibility bits, and wraps the calls that differ. The adapter
// scan (Enumerate) and the load (BindLibrary) are instantiated only by the
// back ends; the recording traits of the tests need neither.
//
// It includes no Direct3D header.

#include <concepts>
#include <cstdint>
#include <cstdio>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/OsDll.h"

// Published Direct3D values of the adapter scan (equal in versions 8 and 9;
// each back end checks them against its header) and the capability flags
// that both versions number alike.
namespace IGrDxBind {
constexpr uint32_t kDevTypeHal = 1;
constexpr uint32_t kDevTypeRef = 2;
constexpr uint32_t kDevCapsHwTnl = 0x10000;
constexpr uint32_t kDevCapsHwRaster = 0x80000;
constexpr uint32_t kCaps2FullscreenGamma = 0x20000;
constexpr uint32_t kFilterMinAnisotropic = 0x400;
constexpr uint32_t kFilterMipPoint = 0x10000;
constexpr uint32_t kFilterMipLinear = 0x20000;
constexpr uint32_t kTexPow2 = 0x2;
constexpr uint32_t kTexNonPow2Conditional = 0x100;
constexpr uint32_t kPs11 = 0xFFFF0101u;
constexpr uint32_t kVs11 = 0xFFFE0101u;

constexpr uint32_t kCapCubeMip = 0x1;
constexpr uint32_t kCapAnisotropy = 0x2;
constexpr uint32_t kCapLinearMip = 0x4;
constexpr uint32_t kCapGamma = 0x8;
constexpr uint32_t kCapHal = 0x10;
constexpr uint32_t kCapHwRaster = 0x20;
constexpr uint32_t kCapHwTnl = 0x40;
constexpr uint32_t kCapNonPow2 = 0x800;
constexpr uint32_t kCapPs11 = 0x1000;
constexpr uint32_t kCapReference = 0x8000;
constexpr uint32_t kCapVsUsable = 0x80000;
constexpr uint32_t kCapVs11 = 0x100000;
}  // namespace IGrDxBind

// The binding state of a back end.
template <class Interface, class AdapterInfo>
struct GrDxBinding {
    Interface* d3d = nullptr;
    HOsDll lib = nullptr;
    uint32_t users = 0;
    Array<AdapterInfo> adapters;
    bool videoMemoryKnown = false;
    uint64_t videoMemory = 0;
};

// Copies a name into a fixed field, cut to its capacity and terminated.
inline void GrDxCopyName(char16_t* dst, uint32_t capacity, const char16_t* src) {
    uint32_t i = 0;
    for (; i + 1 < capacity && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// The 64-bit driver version of an adapter identifier (either version's).
template <class Identifier>
uint64_t GrDxDriverVersion(const Identifier& id) {
    return (uint64_t(uint32_t(id.DriverVersion.HighPart)) << 32) | id.DriverVersion.LowPart;
}

// Fails an assertion with the result code when a Direct3D call failed.
inline void GrDxCheckResult(long result, const char* file, int32_t line) {
    if (result >= 0) return;
    char text[64];
    std::snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x",
                  static_cast<unsigned>(result));
    EdAssertFailed(text, file, line);
}

// The "DirectX Device Info" text of an adapter identifier (either version's).
template <class Identifier>
void GrDxFormatDeviceReport(char* out, uint32_t capacity, const Identifier& id, uint32_t compat,
                            uint64_t videoMemory) {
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

// The traits contract of the binding (the example above): a missing or
// mistyped member fails the instantiation with its name.
template <class T>
concept GrDxBindApi = requires(typename T::Interface* i, typename T::Identifier* id,
                               typename T::DisplayMode* m, uint32_t u) {
    typename T::Interface;
    typename T::Identifier;
    typename T::DisplayMode;
    typename T::AdapterInfo;
    typename T::Binding;
    { T::State() } -> std::same_as<typename T::Binding&>;
    { T::Load() } -> std::convertible_to<bool>;
    T::Identify(i, u, id);
    { T::ModeCount(i, u) } -> std::convertible_to<uint32_t>;
    T::EnumMode(i, u, u, m);
    { T::IsFormat32(m->Format) } -> std::convertible_to<bool>;
    { T::kReleasedTooOften } -> std::convertible_to<const char*>;
    { T::kStillInUse } -> std::convertible_to<const char*>;
};

// What the adapter scan and the load add to the binding's contract: the
// device caps type and query, the version's steps of the scan, its
// compatibility bits and its library.
template <class T>
concept GrDxAdapterScanApi = GrDxBindApi<T> &&
    requires(typename T::Interface* i, typename T::Caps* caps, typename T::AdapterInfo& a,
             uint32_t u) {
    typename T::Caps;
    typename T::CreateProc;
    { T::DeviceCaps(i, u, caps) } -> std::convertible_to<bool>;
    T::Describe(*caps, a);
    T::Compat(a);
    { T::VersionCaps(*caps, a) } -> std::convertible_to<uint32_t>;
    T::EmulateVertexShaders(a);
    T::VertexShaders(*caps, a);
    T::Multisample(a);
    { T::QueryVideoMemory() } -> std::convertible_to<uint64_t>;
    { T::CreateHook() } -> std::convertible_to<typename T::CreateProc>;
    { T::kCapAlways } -> std::convertible_to<uint32_t>;
    { T::kCompatNoClipPlanes } -> std::convertible_to<uint32_t>;
    { T::kCompatNoAnisotropy } -> std::convertible_to<uint32_t>;
    { T::kCompatSoftwareVp } -> std::convertible_to<uint32_t>;
    { T::kCompatEmulatedVs } -> std::convertible_to<uint32_t>;
    { T::kCompatNoPixelShaders } -> std::convertible_to<uint32_t>;
    { T::kCompatNoVertexShaders } -> std::convertible_to<uint32_t>;
    { T::kCompatVidMem16MB } -> std::convertible_to<uint32_t>;
    { T::kCompatVidMem64MB } -> std::convertible_to<uint32_t>;
    { T::kSdkVersion } -> std::convertible_to<uint32_t>;
    { T::kLibrary } -> std::convertible_to<const char*>;
    { T::kCreateName } -> std::convertible_to<const char*>;
    { T::kLoadFault } -> std::convertible_to<const char*>;
    { T::kNoInterface } -> std::convertible_to<const char*>;
};

template <GrDxBindApi T>
struct GrDxBind {
    using Interface = typename T::Interface;
    using AdapterInfo = typename T::AdapterInfo;

    // The interface, binding the library on first use; null when it is missing.
    static Interface* Get() {
        auto& b = T::State();
        if (b.d3d == nullptr) T::Load();
        return b.d3d;
    }

    // Takes a reference on the binding; false when there is no interface.
    static bool Acquire() {
        auto& b = T::State();
        if (b.d3d == nullptr) T::Load();
        ++b.users;
        return b.d3d != nullptr;
    }

    // Drops a reference; the last one frees the adapters, the interface and the library.
    static void Release() {
        auto& b = T::State();
        ASSERTMSG(b.users > 0, T::kReleasedTooOften);
        if (--b.users != 0) return;
        b.adapters.Free();
        if (b.d3d) b.d3d->Release();
        b.d3d = nullptr;
        OsDllFree(b.lib);
        b.lib = nullptr;
    }

    static void Shutdown() {
        auto& b = T::State();
        ASSERTMSG(b.users == 0, T::kStillInUse);
        b.adapters.Free();
        if (b.d3d) b.d3d->Release();
        OsDllFree(b.lib);
        b = typename T::Binding{};
    }

    static bool GetAdapterInfo(uint32_t adapter, AdapterInfo* out) {
        auto& b = T::State();
        if (adapter >= b.adapters.Count()) return false;
        *out = b.adapters[adapter];
        return true;
    }

    // Record 26: description, capability flags and video memory of an adapter.
    static uint32_t OpAdapterInfo(const uint32_t* record) {
        if (Get() == nullptr) return DDI_RESULT_NO_LIBRARY;
        auto& b = T::State();
        uint32_t adapter = record[2];
        uint32_t capacity = record[3];
        auto* description = reinterpret_cast<char16_t*>(pPtr(record, 2, 0));
        auto* flags = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
        auto* videoMemory = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
        if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
        const AdapterInfo& a = b.adapters[adapter];
        typename T::Identifier id{};
        T::Identify(b.d3d, a.ordinal, &id);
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

    // Record 27: width, height, bits and refresh rate of a display mode.
    static uint32_t OpEnumModes(const uint32_t* record) {
        if (Get() == nullptr) return DDI_RESULT_NO_LIBRARY;
        auto& b = T::State();
        uint32_t adapter = record[2];
        uint32_t index = record[3];
        if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
        uint32_t ordinal = b.adapters[adapter].ordinal;
        if (index >= T::ModeCount(b.d3d, ordinal)) return DDI_RESULT_BAD_MODE;
        typename T::DisplayMode m{};
        T::EnumMode(b.d3d, ordinal, index, &m);
        auto* width = reinterpret_cast<uint32_t*>(pPtr(record, 2, 0));
        auto* height = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
        auto* bits = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
        auto* refresh = reinterpret_cast<uint32_t*>(pPtr(record, 2, 3));
        *width = m.Width;
        *height = m.Height;
        *refresh = m.RefreshRate;
        *bits = T::IsFormat32(m.Format) ? 24 : 16;
        return DDI_RESULT_OK;
    }

    // The video memory, found once: the compatibility flags may fix it at 16
    // or 64 MB, else the back end's probe answers.
    static uint64_t VideoMemoryFor(uint32_t compat) requires GrDxAdapterScanApi<T> {
        auto& b = T::State();
        if (!b.videoMemoryKnown) {
            b.videoMemoryKnown = true;
            if (compat & T::kCompatVidMem16MB)
                b.videoMemory = 16u << 20;
            else if (compat & T::kCompatVidMem64MB)
                b.videoMemory = 64u << 20;
            else
                b.videoMemory = T::QueryVideoMemory();
        }
        return b.videoMemory;
    }

    // Scans every adapter of the interface into the adapter records.
    static void Enumerate() requires GrDxAdapterScanApi<T> {
        auto& b = T::State();
        ASSERTMSG(b.d3d != nullptr, T::kNoInterface);
        b.adapters.Clear();
        const uint32_t count = b.d3d->GetAdapterCount();
        for (uint32_t i = 0; i < count; ++i) pScanAdapter(i);
        b.adapters.SetCapacity(b.adapters.Count(), b.adapters.Count());
    }

    // Loads the library, makes the interface and enumerates its adapters, all
    // under the driver guard; false when the library or its entry is missing,
    // the interface is not made, or the library faults (what it handed out is
    // then forgotten unreleased: it cannot be trusted).
    static bool BindLibrary() requires GrDxAdapterScanApi<T> {
        auto& b = T::State();
        bool bound = false;
        const bool finished = GrDxGuard([&] {
            typename T::CreateProc create = T::CreateHook();
            if (create == nullptr) {
                if (b.lib == nullptr) b.lib = OsDllLoad(T::kLibrary);
                if (b.lib == nullptr) return;
                create = OsDllProc<typename T::CreateProc>(b.lib, T::kCreateName);
                if (create == nullptr) return;
            }
            if (b.d3d == nullptr) b.d3d = create(T::kSdkVersion);
            if (b.d3d == nullptr) return;
            Enumerate();
            bound = true;
        });
        if (!finished) {
            LogPrintfA(kLogError, T::kLoadFault);
            b.d3d = nullptr;
            b.lib = nullptr;
            return false;
        }
        return bound;
    }

private:
    // One adapter: a hardware device must rasterise in hardware (a software
    // one must not); the capability flags both versions share, then the
    // version's own, then shaders switched off by the compatibility flags.
    static void pScanAdapter(uint32_t ordinal) requires GrDxAdapterScanApi<T> {
        using namespace IGrDxBind;
        auto& b = T::State();
        typename T::Caps caps{};
        if (!T::DeviceCaps(b.d3d, ordinal, &caps)) return;
        const uint32_t type = static_cast<uint32_t>(caps.DeviceType);
        const bool hal = type == kDevTypeHal;
        const bool hwRaster = (caps.DevCaps & kDevCapsHwRaster) != 0;
        if (hal != hwRaster) return;
        AdapterInfo& a = b.adapters.AppendNew();
        a = AdapterInfo{};
        a.ordinal = ordinal;
        a.deviceType = type;
        a.maxClipPlanes = caps.MaxUserClipPlanes;
        a.psVersion = caps.PixelShaderVersion;
        a.textureStages = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures
                              ? caps.MaxTextureBlendStages
                              : caps.MaxSimultaneousTextures;
        T::Describe(caps, a);
        T::Compat(a);
        if (caps.MaxUserClipPlanes == 0) a.compat |= T::kCompatNoClipPlanes;
        const uint64_t vm = VideoMemoryFor(a.compat);
        a.videoMemory = vm > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(vm);

        uint32_t f = T::kCapAlways;
        if (hal) {
            f |= kCapHal;
            if (hwRaster) f |= kCapHwRaster;
            if (caps.DevCaps & kDevCapsHwTnl) f |= kCapHwTnl;
        } else if (type == kDevTypeRef) {
            f |= kCapReference;
        }
        if (caps.Caps2 & kCaps2FullscreenGamma) f |= kCapGamma;
        if ((caps.TextureFilterCaps & kFilterMinAnisotropic) && caps.MaxAnisotropy >= 4 &&
            !(a.compat & T::kCompatNoAnisotropy))
            f |= kCapAnisotropy;
        if (caps.TextureFilterCaps & kFilterMipLinear) f |= kCapLinearMip;
        if (caps.CubeTextureFilterCaps & kFilterMipPoint) f |= kCapCubeMip;
        if (caps.PixelShaderVersion >= kPs11) f |= kCapPs11;
        if (caps.VertexShaderVersion >= kVs11) f |= kCapVs11;
        if ((caps.TextureCaps & kTexNonPow2Conditional) || !(caps.TextureCaps & kTexPow2))
            f |= kCapNonPow2;
        f |= T::VersionCaps(caps, a);
        if (a.compat & T::kCompatEmulatedVs) {
            ASSERTMSG(a.compat & T::kCompatSoftwareVp,
                      "emulated vertex shaders need software processing");
            f |= kCapVs11 | kCapHwTnl;
            T::EmulateVertexShaders(a);
        }
        if (!(f & kCapPs11)) f &= ~kCapVs11;
        if (a.compat & T::kCompatNoPixelShaders) f &= ~kCapPs11;
        if (a.compat & T::kCompatNoVertexShaders) f &= ~kCapVs11;
        if (f & kCapVs11) {
            f |= kCapVsUsable;
            a.vsConstantBlock = 128;
            T::VertexShaders(caps, a);
        }
        a.caps = f;
        T::Multisample(a);
    }

    // Pointer words of a record, after the size, the opcode and `words` words.
    static uintptr_t pPtr(const uint32_t* record, uint32_t words, uint32_t index) {
        ByteReader r(record, record[0]);
        r.Skip(8 + 4 * words + index * kDdiPtrBytes);
        return DdiGetPtr(r);
    }
};
