#pragma once
// The device table of the Direct3D back ends, the walk over a buffer of
// command records and the dispatch by opcode with the handlers that only store
// or forward state, written once over the back end's device: the walk checks
// each record's size before the dispatch reads it. The back end's traits
// (GrDxDdiTraits below) name its device and the calls that differ.
// Windows only; it includes no Direct3D header.

#include <windows.h>

#include <concepts>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxClip.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/ImeInput.h"

inline constexpr uint32_t kGrDxDdiMinSize[DDI_OP_COUNT] = {
    kDdiSizeClear,
    DdiSizeClipPlanes(0),
    8,
    kDdiSizeCopyBackBuffer,
    kDdiSizeSetCursor,
    8,
    kDdiSizeClearDeviceFlags,
    kDdiSizeDriverStatus,
    kDdiSizeGetWindow,
    kDdiSizeFog,
    kDdiSizeFogHeight,
    kDdiSizeIme,
    kDdiSizeCreateDevice,
    8,
    kDdiSizePerfOverlay,
    kDdiSizePresent,
    kDdiSizeReadPixels,
    kDdiSizeApplySettings,
    kDdiSizeRenderTarget,
    8,
    kDdiSizeViewport,
    kDdiSizeDrawBatch,
    8,
    8,
    8,
    8,
    kDdiSizeQueryAdapter,
    kDdiSizeEnumMode,
    kDdiSizeReleaseId,
    kDdiSizeLight,
    8,
    8,
    kDdiSizePrecache,
    8,
    8,
};

// The devices by id, the one thread that may call the back end, and the
// hooks tests set.
template <class Device, class Hooks>
struct GrDxDdiTable {
    using DeviceType = Device;
    static constexpr uint32_t kTableStep = 64;

    Array<Device*> devices{ArrayStep{kTableStep}};
    DWORD owner = 0;
    Hooks hooks;

    Device* Get(uint32_t deviceId) const {
        return deviceId < devices.Count() ? devices[deviceId] : nullptr;
    }

    // Drops empty slots at the end; an empty table frees the owner thread.
    void Trim() {
        while (devices.Count() != 0 && devices.Last() == nullptr) devices.Pop();
        if (devices.Count() == 0) owner = 0;
    }
};

// Runs the records of a buffer for one device id. T names:
//   Precision             the guard that holds the FPU precision for the walk
//   kLogName              the back end's prefix in the log ("Dx")
//   kThreadMessage        the assertion when a second thread calls
//   Execute(deviceId, device, record, left, &advance, &keep)
//                         one record; keep leaves the result word as it was
template <class T, class Device>
concept GrDxDdiWalkTraits = requires(uint32_t u, Device* d, const uint32_t* record,
                                     uint32_t* advance, bool* keep) {
    typename T::Precision;
    { T::kLogName } -> std::convertible_to<const char*>;
    { T::kThreadMessage } -> std::convertible_to<const char*>;
    { T::Execute(u, d, record, u, advance, keep) } -> std::convertible_to<uint32_t>;
};

template <class T, class Table>
requires GrDxDdiWalkTraits<T, typename Table::DeviceType> uint32_t
GrDxDdiWalk(Table& s, uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    DWORD self = GetCurrentThreadId();
    if (s.owner == 0) s.owner = self;
    ASSERTMSG(s.owner == self, T::kThreadMessage);
    if (s.devices.Count() < deviceId + 1) s.devices.GrowCount(deviceId + 1, true);
    typename T::Precision precision;
    uint32_t result = DDI_RESULT_OK;
    const auto* at = reinterpret_cast<const uint8_t*>(records);
    uint32_t left = byteCount;
    while (left != 0) {
        uint32_t size = left >= 4 ? ByteLoad32(at) : 0;
        // A size word that cannot be a whole record inside the buffer ends the
        // walk before it: 0 would loop for ever, a short or overlong one misreads.
        uint32_t op = size >= 8 && size <= left ? ByteLoad32(at + 4) : 0;
        if (size < 8 || size % 4 != 0 || size > left ||
            (op < DDI_OP_COUNT && size < kGrDxDdiMinSize[op])) {
            LogPrintfA(kLogError, "%s: record of %u bytes with %u left; the buffer ends here",
                       T::kLogName, size, left);
            result = DDI_RESULT_BAD_OPCODE;
            break;
        }
        // Records created or destroyed on the way change the table.
        auto* d = s.Get(deviceId);
        if (s.devices.Count() < deviceId + 1) s.devices.GrowCount(deviceId + 1, true);
        uint32_t advance = 0;
        bool keep = false;
        uint32_t r =
            T::Execute(deviceId, d, reinterpret_cast<const uint32_t*>(at), left, &advance, &keep);
        // A lost device is no failure of the walk, except to a precache: its
        // caller asks whether the shaders were prepared.
        if (!keep)
            result = (r == DDI_RESULT_LOST || r == DDI_RESULT_DRIVER_ERROR) && op != DDI_OP_PRECACHE
                         ? DDI_RESULT_OK
                         : r;
        if (advance == 0) break;
        at += advance;
        left -= advance;
    }
    return result;
}

// Published Direct3D values (equal in versions 8 and 9).
namespace IGrDxDdi {
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;
constexpr uint32_t kClearStencil = 4;
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
// Adapter capability flags that a clear-flags record may take away.
constexpr uint32_t kClearableCaps = 0x181000u;
}  // namespace IGrDxDdi

// The traits contract of the dispatch: the device, its flags, and the handlers
// of the records whose work differs between the versions.
template <class T>
concept GrDxDdiTraits = GrDxClipTraits<T> &&
    requires(typename T::Device* d, const uint32_t* record, uint32_t u, uint32_t* size) {
    typename T::Hooks;
    typename T::Precision;
    typename T::Viewport;
    { T::kCompatClearTarget } -> std::convertible_to<uint32_t>;
    { T::kCompatOldDriver } -> std::convertible_to<uint32_t>;
    { T::kCapVs11 } -> std::convertible_to<uint32_t>;
    { T::kCapVsUsable } -> std::convertible_to<uint32_t>;
    { T::kCapStencil } -> std::convertible_to<uint32_t>;
    { T::kSetFlags } -> std::convertible_to<uint32_t>;
    { T::kLogName } -> std::convertible_to<const char*>;
    { T::kThreadMessage } -> std::convertible_to<const char*>;
    { T::kNoInterface } -> std::convertible_to<const char*>;
    { T::kAliveAtShutdown } -> std::convertible_to<const char*>;
    T::BindGet();
    T::ShutdownModules();
    { T::BeginScene(d) } -> std::convertible_to<uint32_t>;
    T::ReportSetting(d, u, u, u);
    { T::TargetSize(d, u, size) } -> std::convertible_to<bool>;
    { T::CreateDeviceRecord(d, record) } -> std::convertible_to<uint32_t>;
    { T::DestroyDevice(d) } -> std::convertible_to<uint32_t>;
    { T::OpAdapterInfo(record) } -> std::convertible_to<uint32_t>;
    { T::OpEnumModes(record) } -> std::convertible_to<uint32_t>;
    { T::OpDestroyWindow(d) } -> std::convertible_to<uint32_t>;
    { T::OpCopyBackBuffer(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpSetCursor(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpFog(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpFogHeight(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpRecreate(d) } -> std::convertible_to<uint32_t>;
    { T::OverlaySwitch(d, record) } -> std::convertible_to<uint32_t>;
    { T::OverlaySample(d, record) } -> std::convertible_to<uint32_t>;
    T::OverlayRelease(d, u);
    { T::OpPresent(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpReadPixels(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpApplySettings(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpSetRenderTarget(d, record) } -> std::convertible_to<uint32_t>;
    { T::DrawBatch(d, record) } -> std::convertible_to<uint32_t>;
    { T::OpSetLight(d, record) } -> std::convertible_to<uint32_t>;
    { T::Precache(d, record) } -> std::convertible_to<uint32_t>;
    { T::TexMarkUsed(d, record) } -> std::convertible_to<uint32_t>;
    { T::TexUpdate(d, record) } -> std::convertible_to<uint32_t>;
    T::TexDestroyId(d, u);
    T::ReleaseGeosetIndices(d, u);
    T::ReleaseGeosetVertices(d, u);
    { T::ReleaseProgram(d, u, u) } -> std::convertible_to<bool>;
};

// The back end's entry and the handlers of the records that only store or
// forward state, over the traits above.
template <GrDxDdiTraits T>
struct GrDxDdi {
    using Device = typename T::Device;
    using Table = GrDxDdiTable<Device, typename T::Hooks>;
    using Clip = GrDxClip<T>;

    static Table& State() {
        static Table s;
        return s;
    }

    static Device* GetDevice(uint32_t deviceId) { return State().Get(deviceId); }
    static const typename T::Hooks& Hooks() { return State().hooks; }
    static void SetHooks(const typename T::Hooks* hooks) {
        State().hooks = hooks ? *hooks : typename T::Hooks{};
    }

    // Forgets the table and the hooks; every device must be gone.
    static void Shutdown() {
        Table& s = State();
        for (Device* d : s.devices) ASSERTMSG(d == nullptr, T::kAliveAtShutdown);
        s.devices.Free();
        s.owner = 0;
        s.hooks = typename T::Hooks{};
        T::ShutdownModules();
    }

    static uint32_t Entry(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
        return GrDxDdiWalk<GrDxDdi>(State(), deviceId, byteCount, records);
    }

    // The viewport fractions on the render target, or on the back buffer when
    // the target's size is not known.
    static uint32_t ApplyViewport(Device* d) {
        int32_t w = static_cast<int32_t>(d->bbWidth);
        int32_t h = static_cast<int32_t>(d->bbHeight);
        uint32_t size[2] = {};
        if (d->renderTarget != IGrDxDdi::kNoTarget && T::TargetSize(d, d->renderTarget, size) &&
            size[0] && size[1]) {
            w = static_cast<int32_t>(size[0]);
            h = static_cast<int32_t>(size[1]);
        }
        if (w < 0 || h < 0) {
            LogPrintfA(kLogError, "rt 0x%x, width %u, height %u, bb width %u, bb height %u",
                       d->renderTarget, static_cast<unsigned>(w), static_cast<unsigned>(h),
                       d->bbWidth, d->bbHeight);
            ASSERTMSG(false, "negative viewport size");
        }
        uint32_t r[4];
        GrDxViewportRect(d->viewport, static_cast<uint32_t>(w), static_cast<uint32_t>(h), r);
        typename T::Viewport vp{r[0], r[1], r[2], r[3], 0.0f, 1.0f};
        return d->d3d->SetViewport(&vp) < 0 ? DDI_RESULT_NOT_POSSIBLE : DDI_RESULT_OK;
    }

    // One record. *keep is set when the record leaves the result word as the
    // record before it left it.
    static uint32_t Execute(uint32_t deviceId, Device* d, const uint32_t* record,
                            uint32_t byteCount, uint32_t* advance, bool* keep) {
        Table& s = State();
        uint32_t size = record[0];
        *advance = size;
        *keep = false;
        uint32_t op = record[1];
        if (op >= DDI_OP_COUNT) return DDI_RESULT_BAD_OPCODE;
        switch (op) {
            case DDI_OP_CREATE_DEVICE: {
                ASSERTMSG(d == nullptr, "device id already in use");
                d = new Device;
                d->id = deviceId;
                d->clipPlanes.SetStep(16);
                s.devices[deviceId] = d;
                return T::CreateDeviceRecord(d, record);
            }
            case DDI_OP_QUERY_ADAPTER: {
                uint32_t result = T::OpAdapterInfo(record);
                s.Trim();
                return result;
            }
            case DDI_OP_ENUM_MODE:
                return T::OpEnumModes(record);
            case DDI_OP_UNUSED_19:
            case DDI_OP_MATERIAL:
            case DDI_OP_UNUSED_31:
                return DDI_RESULT_BAD_OPCODE;
            default:
                break;
        }
        ASSERTMSG(d != nullptr, "record for a device that does not exist");
        switch (op) {
            case DDI_OP_CLEAR:
                return pClear(d, record);
            case DDI_OP_CLIP_PLANES:
                return pClipPlanes(d, record, size);
            case DDI_OP_DESTROY_WINDOW:
                return T::OpDestroyWindow(d);
            case DDI_OP_COPY_BACK_BUFFER:
                return T::OpCopyBackBuffer(d, record);
            case DDI_OP_SET_CURSOR:
                return T::OpSetCursor(d, record);
            case DDI_OP_DESTROY_DEVICE:
                T::DestroyDevice(d);
                delete d;
                s.devices[deviceId] = nullptr;
                s.Trim();
                return DDI_RESULT_OK;
            case DDI_OP_CLEAR_DEVICE_FLAGS:
                return pClearFlags(d, record);
            case DDI_OP_DRIVER_STATUS:
                return pDriverStatus(d, record);
            case DDI_OP_GET_WINDOW:
                return pGetWindow(d, record);
            case DDI_OP_FOG:
                return T::OpFog(d, record);
            case DDI_OP_FOG_HEIGHT:
                return T::OpFogHeight(d, record);
            case DDI_OP_IME:
                return pIme(d, record);
            case DDI_OP_RESET:
                return T::OpRecreate(d);
            case DDI_OP_PERF_OVERLAY:
                return T::OverlaySwitch(d, record);
            case DDI_OP_PRESENT:
                return T::OpPresent(d, record);
            case DDI_OP_READ_PIXELS:
                return T::OpReadPixels(d, record);
            case DDI_OP_APPLY_SETTINGS:
                return T::OpApplySettings(d, record);
            case DDI_OP_RENDER_TARGET:
                return T::OpSetRenderTarget(d, record);
            case DDI_OP_VIEWPORT:
                return pViewport(d, record);
            case DDI_OP_DRAW_BATCH:
                return pDrawBatch(d, record, byteCount, advance, keep);
            case DDI_OP_TEXTURE_SET:
            case DDI_OP_DRAW_DYNAMIC:
            case DDI_OP_DRAW_GEOSET:
                ASSERTMSG(false, "Encountered draw command outside of draw batch");
                return DDI_RESULT_BAD_OPCODE;
            case DDI_OP_RELEASE_ID:
                return pReleaseNotice(d, record);
            case DDI_OP_LIGHT:
                return T::OpSetLight(d, record);
            case DDI_OP_PERF_SAMPLE:
                return T::OverlaySample(d, record);
            case DDI_OP_PRECACHE:
                if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
                if (d->lost) return DDI_RESULT_LOST;
                return T::Precache(d, record);
            case DDI_OP_USED_TEXTURES:
                if (d->d3d == nullptr || d->lost) return DDI_RESULT_OK;
                return T::TexMarkUsed(d, record);
            case DDI_OP_TEXTURE_CHANGED:
                // A notice with no result of its own: a failure before it stays seen.
                *keep = true;
                if (d->d3d == nullptr) return DDI_RESULT_OK;
                // A lost device drops its copy: the next use builds it from the new pixels.
                if (d->lost)
                    T::TexDestroyId(d, record[2]);
                else
                    T::TexUpdate(d, record);
                return DDI_RESULT_OK;
            default:
                return DDI_RESULT_BAD_OPCODE;
        }
    }

    // The walk's view of the traits.
    using Precision = typename T::Precision;
    static constexpr const char* kLogName = T::kLogName;
    static constexpr const char* kThreadMessage = T::kThreadMessage;

private:
    static float pF32(const uint32_t* record, uint32_t word) {
        return ByteReader(record + word, 4).F32();
    }

    static uint32_t pClear(Device* d, const uint32_t* record) {
        ASSERTMSG(d->d3d != nullptr, "clear without a Direct3D device");
        uint32_t result = T::BeginScene(d);
        if (result != DDI_RESULT_OK) return result;
        uint32_t flags = record[2];
        uint32_t clear = 0;
        if ((flags & 1) ||
            (d->renderTarget == IGrDxDdi::kNoTarget && (d->adapter.compat & T::kCompatClearTarget)))
            clear |= IGrDxDdi::kClearTarget;
        if (flags & 2) clear |= IGrDxDdi::kClearZBuffer;
        if ((flags & 4) && d->stencil) clear |= IGrDxDdi::kClearStencil;
        ASSERTMSG(!(clear & (IGrDxDdi::kClearZBuffer | IGrDxDdi::kClearStencil)) || !d->noDepth,
                  "depth clear on a target without depth");
        d->d3d->Clear(0, nullptr, clear, record[3], 1.0f, 0);
        return DDI_RESULT_OK;
    }

    static uint32_t pClipPlanes(Device* d, const uint32_t* record, uint32_t size) {
        ASSERTMSG(d->d3d != nullptr, "clip planes without a Direct3D device");
        uint32_t apply = record[2];
        uint32_t n = record[3];
        ASSERTMSG(size >= 16 && n <= (size - 16) / 16, "clip-plane record too short");
        d->clipPlanes.Clear();
        d->clipPlanes.GrowCount(n * 4);
        for (uint32_t i = 0; i < n * 4; ++i) d->clipPlanes[i] = pF32(record, 4 + i);
        d->clipCount = n;
        if (apply == 0 || d->lost) return DDI_RESULT_OK;
        Clip::Set(d, nullptr);
        return DDI_RESULT_OK;
    }

    static uint32_t pClearFlags(Device* d, const uint32_t* record) {
        uint32_t bits = record[2];
        ASSERTMSG(bits & IGrDxDdi::kClearableCaps, "device flags that cannot be cleared");
        if (bits & T::kCapVs11) bits |= T::kCapVsUsable;
        d->adapter.caps &= ~bits;
        uint32_t mode = d->mode;
        uint32_t value = d->adapter.caps | (d->stencil ? uint32_t{T::kCapStencil} : 0u);
        if (d->cb && d->cb->deviceGetMode) d->cb->deviceGetMode(d->id, &mode);
        T::ReportSetting(d, mode, T::kSetFlags, value);
        return DDI_RESULT_OK;
    }

    static uint32_t pDriverStatus(Device* d, const uint32_t* record) {
        uint32_t capacity = record[2];
        ByteReader r(record, record[0]);
        r.Skip(12);
        auto* ok = reinterpret_cast<uint32_t*>(DdiGetPtr(r));
        auto* name = reinterpret_cast<char16_t*>(DdiGetPtr(r));
        if (ok) *ok = (d->adapter.compat & T::kCompatOldDriver) ? 0 : 1;
        if (name && capacity) {
            uint32_t i = 0;
            for (; i + 1 < capacity && d->adapter.vendorName[i]; ++i)
                name[i] = d->adapter.vendorName[i];
            name[i] = 0;
        }
        return DDI_RESULT_OK;
    }

    static uint32_t pGetWindow(Device* d, const uint32_t* record) {
        ASSERTMSG(T::BindGet() != nullptr, T::kNoInterface);
        ByteReader r(record, record[0]);
        r.Skip(8);
        auto* out = reinterpret_cast<uintptr_t*>(DdiGetPtr(r));
        if (out) *out = reinterpret_cast<uintptr_t>(d->window);
        return DDI_RESULT_OK;
    }

    static uint32_t pIme(Device* d, const uint32_t* record) {
        if (d->window == nullptr) return DDI_RESULT_OK;
        auto w = reinterpret_cast<uintptr_t>(d->window);
        uint32_t a = record[3];
        uint32_t b = record[4];
        switch (record[2]) {
            case 0:
                ImeDisable(w);
                break;
            case 1:
                ImeEnable(w);
                break;
            case 2:
                ImeCloseCandidates(a);
                break;
            case 3:
                ImeSelectCandidate(a, b);
                break;
            case 4:
                ImeSelectCandidatePage(a, b);
                break;
            case 5:
                ImeCancelComposition();
                break;
            case 6:
                ImeCompleteComposition();
                break;
            default:
                ASSERTMSG(false, "unknown IME command");
        }
        return DDI_RESULT_OK;
    }

    static uint32_t pViewport(Device* d, const uint32_t* record) {
        for (uint32_t i = 0; i < 4; ++i) d->viewport[i] = pF32(record, 2 + i);
        if (record[6] == 0) return DDI_RESULT_OK;
        ASSERTMSG(d->d3d != nullptr, "viewport without a Direct3D device");
        if (d->lost) return DDI_RESULT_OK;
        ApplyViewport(d);
        return DDI_RESULT_OK;
    }

    static uint32_t pDrawBatch(Device* d, const uint32_t* record, uint32_t byteCount,
                               uint32_t* advance, bool* keep) {
        uint32_t total = record[3];
        // A batch must hold its header and lie inside the buffer.
        if (total < kDdiSizeDrawBatch || total > byteCount || total % 4 != 0) {
            LogPrintfA(kLogError, "%s: draw batch of %u bytes with %u left; the buffer ends here",
                       T::kLogName, total, byteCount);
            *advance = 0;
            return DDI_RESULT_BAD_OPCODE;
        }
        *advance = total;
        // A driver error is pending until the next present: the batch is skipped.
        if (d->driverError) {
            *keep = true;
            return DDI_RESULT_OK;
        }
        return T::DrawBatch(d, record);
    }

    static uint32_t pReleaseNotice(Device* d, const uint32_t* record) {
        uint32_t type = record[2];
        uint32_t id = record[3];
        switch (type) {
            case 4:  // geoset indices
                T::ReleaseGeosetIndices(d, id);
                break;
            case 5:  // geoset vertices
                T::ReleaseGeosetVertices(d, id);
                break;
            case 7:  // performance graph
                T::OverlayRelease(d, id);
                break;
            case 11:  // texture
                if (d->tex) T::TexDestroyId(d, id);
                break;
            default:
                // Material descriptions and the programs made of them.
                if (!T::ReleaseProgram(d, type, id))
                    ASSERTMSG(false, "release notice of an unknown id type");
        }
        return DDI_RESULT_OK;
    }
};
