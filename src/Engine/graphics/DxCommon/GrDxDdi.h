#pragma once
// The device table of the Direct3D back ends and the walk over a buffer of
// command records, written once over the back end's device: the walk checks
// each record's size before the back end's dispatch reads it.
// Windows only; it includes no Direct3D header.

#include <windows.h>

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrDdi.h"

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

// Whether a record leaves the result word as the record before it left it.

// The devices by id, the one thread that may call the back end, and the
// hooks tests set.
template <class Device, class Hooks>
struct GrDxDdiTable {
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
template <class T, class Table>
uint32_t GrDxDdiWalk(Table& s, uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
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
        if (!keep)
            result = r == DDI_RESULT_LOST || r == DDI_RESULT_DRIVER_ERROR ? DDI_RESULT_OK : r;
        if (advance == 0) break;
        at += advance;
        left -= advance;
    }
    return result;
}
