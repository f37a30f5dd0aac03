#pragma once
// Pieces of the device life that the Direct3D back ends share, written over
// the device record: the settings the program keeps for the device, the
// display mode and the count of visible devices, the initial record fields,
// the end of a scene, the back-buffer size after a reset and the creation or
// reset that tries each depth format. The record must carry `cb`, `id`,
// `mode`, `adapter`, `d3d`, `window`, `inScene`, `lost`, `softwareVp`,
// `bbFormat`, `bbWidth`, `bbHeight` and the initial fields below.
// Nothing here includes a Direct3D header: the numbers below are the
// published values, the same in both versions.

#include <cstdint>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"

// Display modes of a device.
constexpr uint32_t kGrDxModeFullscreen = 0;
constexpr uint32_t kGrDxModeHidden = 1;
constexpr uint32_t kGrDxModeWindowed = 2;

// Setting ids the device reads and reports (callback slots 3 and 7).
constexpr uint32_t kGrDxSetBits = 0;
constexpr uint32_t kGrDxSetDialogs = 2;
constexpr uint32_t kGrDxSetFrameCap = 3;
constexpr uint32_t kGrDxSetGamma = 4;
constexpr uint32_t kGrDxSetMultisample = 5;
constexpr uint32_t kGrDxSetX = 6;
constexpr uint32_t kGrDxSetY = 7;
constexpr uint32_t kGrDxSetRefresh = 8;
constexpr uint32_t kGrDxSetQuality = 9;
constexpr uint32_t kGrDxSetWidth = 10;
constexpr uint32_t kGrDxSetHeight = 11;
constexpr uint32_t kGrDxSetReduction = 13;
constexpr uint32_t kGrDxSetLinearMip = 14;
constexpr uint32_t kGrDxSetVsync = 15;
constexpr uint32_t kGrDxSetDeviceId = 16;
constexpr uint32_t kGrDxSetVendorId = 17;
constexpr uint32_t kGrDxSetFlags = 18;
constexpr uint32_t kGrDxSetClass0 = 19;
constexpr uint32_t kGrDxSetClass1 = 20;
constexpr uint32_t kGrDxSetVideoMemory = 23;

// Private input-queue messages: a driver error and a device reset.
constexpr uint32_t kGrDxMsgDriverError = 0x8000;
constexpr uint32_t kGrDxMsgDeviceReset = 0x8001;

// Change-mask bits of the apply-settings record: the front end sets the bit
// of each setting it changes (ids in parentheses) and every bit when the mode
// changes; the recovery bit is the back end's own, and the bits marked "mode"
// have no setting and come only with a mode change.
constexpr uint32_t kGrDxChangeColorDepth = 0x1;     // (0)
constexpr uint32_t kGrDxChangeModeClip = 0x2;       // mode
constexpr uint32_t kGrDxChangeSetting1 = 0x4;       // (1) asks only for a reset
constexpr uint32_t kGrDxChangeDialogs = 0x8;        // (2)
constexpr uint32_t kGrDxChangeFrameCap = 0x10;      // (3)
constexpr uint32_t kGrDxChangeGamma = 0x20;         // (4)
constexpr uint32_t kGrDxChangeModeFog = 0x40;       // mode
constexpr uint32_t kGrDxChangeRecover = 0x80;       // begin scene and window procedure
constexpr uint32_t kGrDxChangeMultisample = 0x100;  // (5)
constexpr uint32_t kGrDxChangeModeReset = 0x200;    // mode
constexpr uint32_t kGrDxChangePosition = 0x400;     // (6, 7)
constexpr uint32_t kGrDxChangeRefresh = 0x800;      // (8, 15)
constexpr uint32_t kGrDxChangeQuality = 0x1000;     // (9)
constexpr uint32_t kGrDxChangeSize = 0x2000;        // (10, 11)
constexpr uint32_t kGrDxChangeFiltering = 0x4000;   // (12)
constexpr uint32_t kGrDxChangeReduction = 0x8000;   // (13)
constexpr uint32_t kGrDxChangeTitle = 0x10000;      // window title
constexpr uint32_t kGrDxChangeLinearMip = 0x20000;  // (14)
constexpr uint32_t kGrDxChangeModeView = 0x40000;   // mode

// What the bits ask for once the device is not lost, and the mask the window
// procedure applies when the desktop's display mode changed.
constexpr uint32_t kGrDxChangeAfterReset = kGrDxChangeSize | kGrDxChangeRecover;
constexpr uint32_t kGrDxChangeClipPlanes = kGrDxChangeAfterReset | kGrDxChangeModeClip;
constexpr uint32_t kGrDxChangeCursor = kGrDxChangeAfterReset;
constexpr uint32_t kGrDxChangeGammaRamp = kGrDxChangeAfterReset | kGrDxChangeGamma;
constexpr uint32_t kGrDxChangeViewport = kGrDxChangeAfterReset | kGrDxChangeModeView;
constexpr uint32_t kGrDxChangeFog = kGrDxChangeAfterReset | kGrDxChangeModeFog;
constexpr uint32_t kGrDxChangeFilters = kGrDxChangeFiltering | kGrDxChangeLinearMip;
constexpr uint32_t kGrDxChangeDisplay =
    kGrDxChangeColorDepth | kGrDxChangeSetting1 | kGrDxChangeSize;
// The bits that need a new device or a reset; the Direct3D 8 back end has no
// dialog-box mode, so setting 2 does not ask it for one.
constexpr uint32_t kGrDxChangeReset =
    kGrDxChangeColorDepth | kGrDxChangeSetting1 | kGrDxChangeDialogs | kGrDxChangeRecover |
    kGrDxChangeMultisample | kGrDxChangeModeReset | kGrDxChangeRefresh | kGrDxChangeSize;
constexpr uint32_t kGrDxChangeResetNoDialogs = kGrDxChangeReset & ~kGrDxChangeDialogs;

// A setting of the device, or the fallback when the program keeps none.
template <class Device>
uint32_t GrDxGetSetting(Device* d, uint32_t id, uint32_t fallback, bool* isSet) {
    uint32_t value = fallback;
    bool got = d->cb && d->cb->deviceGetSetting && d->cb->deviceGetSetting(d->id, id, &value);
    if (isSet) *isSet = got;
    return got ? value : fallback;
}

// Tells the program the value of a setting in a mode.
template <class Device>
void GrDxReportSetting(Device* d, uint32_t mode, uint32_t id, uint32_t value) {
    if (d->cb && d->cb->deviceSetSetting) d->cb->deviceSetSetting(d->id, mode, id, value, 0);
}

// Changes the mode, keeping `windows` the count of devices that are not hidden.
template <class Device>
void GrDxSetMode(Device* d, uint32_t mode, uint32_t& windows) {
    if (d->mode != kGrDxModeHidden && mode == kGrDxModeHidden && windows) --windows;
    if (d->mode == kGrDxModeHidden && mode != kGrDxModeHidden) ++windows;
    d->mode = mode;
}

// The mode the program asks for (windowed turns full screen when the adapter
// cannot draw in a window), told back to the program and taken.
template <class Device>
void GrDxSelectMode(Device* d, uint32_t noWindowedFlag, uint32_t& windows) {
    uint32_t mode = d->mode;
    if (d->cb && d->cb->deviceGetMode) d->cb->deviceGetMode(d->id, &mode);
    if (mode == kGrDxModeWindowed && (d->adapter.compat & noWindowedFlag))
        mode = kGrDxModeFullscreen;
    if (d->cb && d->cb->deviceSelectMode) d->cb->deviceSelectMode(d->id, mode, 0);
    GrDxSetMode(d, mode, windows);
}

// Fields of a new device record: nothing bound, the whole target as viewport.
template <class Device>
void GrDxInitRecord(Device* d) {
    d->clipSpace = 0xFFFFFFFFu;
    d->cursorTexture = 0xFFFFFFFFu;
    d->renderTarget = 0xFFFFFFFFu;
    d->viewport[0] = 0;
    d->viewport[1] = 0;
    d->viewport[2] = 1;
    d->viewport[3] = 1;
    d->frame = 1;
}

// Reports the adapter's identity settings in every mode.
template <class Device>
void GrDxReportAdapter(Device* d) {
    for (uint32_t mode = 0; mode < 3; ++mode) {
        GrDxReportSetting(d, mode, kGrDxSetVideoMemory, d->adapter.videoMemory);
        GrDxReportSetting(d, mode, kGrDxSetClass0, d->adapter.classValue[0]);
        GrDxReportSetting(d, mode, kGrDxSetClass1, d->adapter.classValue[1]);
        GrDxReportSetting(d, mode, kGrDxSetDeviceId, d->adapter.deviceId);
        GrDxReportSetting(d, mode, kGrDxSetVendorId, d->adapter.vendorId);
    }
}

template <class Device>
void GrDxEndScene(Device* d) {
    if (!d->inScene) return;
    d->inScene = false;
    if (d->d3d) d->d3d->EndScene();
}

// Records the back buffer's format and size after a creation or reset and
// reports the size; `getBack(Surface**)` fetches the buffer (the call differs
// between the versions). Without a device the size is zero.
template <class Desc, class Device, class GetBack>
void GrDxNoteBackBuffer(Device* d, GetBack getBack) {
    if (d->d3d == nullptr) {
        d->bbWidth = 0;
        d->bbHeight = 0;
        return;
    }
    decltype(d->extraDepth) back = nullptr;
    if (getBack(&back) >= 0 && back) {
        Desc desc{};
        back->GetDesc(&desc);
        back->Release();
        d->bbFormat = desc.Format;
        d->bbWidth = desc.Width;
        d->bbHeight = desc.Height;
        GrDxReportSetting(d, d->mode, kGrDxSetWidth, desc.Width);
        GrDxReportSetting(d, d->mode, kGrDxSetHeight, desc.Height);
    }
}

// Resets the device, or creates it when there is none, trying each depth
// format in turn. A creation tries a pure then a plain device of the chosen
// vertex processing on a hardware device, then software vertex processing;
// `create(behaviour)` makes the device into the record and returns its result.
// False (and the device lost) when nothing worked.
template <class Device, class Params, class Format, class Create>
bool GrDxResetOrCreate(Device* d, Params* pp, const Format* formats, uint32_t count, bool software,
                       Create create) {
    constexpr uint32_t kPureDevice = 0x10;
    constexpr uint32_t kSoftwareVp = 0x20;
    constexpr uint32_t kHardwareVp = 0x40;
    constexpr uint32_t kHal = 1;
    bool done = false;
    if (d->d3d != nullptr) {
        for (uint32_t i = 0; i < count && !done; ++i) {
            pp->AutoDepthStencilFormat = formats[i];
            d->d3d->TestCooperativeLevel();
            done = d->d3d->Reset(pp) >= 0;
        }
    } else {
        for (uint32_t i = 0; i < count && !done; ++i) {
            pp->AutoDepthStencilFormat = formats[i];
            uint32_t behaviour = software ? kSoftwareVp : kHardwareVp;
            d->softwareVp = software;
            if (d->adapter.deviceType == kHal)
                done = create(behaviour | kPureDevice) >= 0 || create(behaviour) >= 0;
            if (!done && create(kSoftwareVp) >= 0) {
                done = true;
                d->softwareVp = true;
            }
        }
    }
    if (!done) d->lost = true;
    return done;
}

// Sends the gamma ramp of the gamma setting (16.16, 0 for 1.0) when the
// adapter has gamma control and the program keeps the setting; `get(Ramp*)`
// and `set(const Ramp*)` wrap the device calls (they differ between versions).
template <class Ramp, class Device, class Get, class Set>
void GrDxApplyGamma(Device* d, uint32_t capGamma, Get get, Set set) {
    if (!(d->adapter.caps & capGamma) || d->d3d == nullptr) return;
    bool isSet = false;
    uint32_t setting = GrDxGetSetting(d, kGrDxSetGamma, 0, &isSet);
    if (!isSet) return;
    float g = setting ? setting * (1.0f / 65536.0f) : 1.0f;
    Ramp current{};
    get(&current);
    Ramp ramp;
    // The ramp holds red, green and blue tables of 256 words back to back.
    static_assert(sizeof(Ramp) == sizeof(uint16_t) * 3 * 256, "gamma ramp layout");
    GrDxGammaRamp(g, reinterpret_cast<const uint16_t(*)[256]>(&current),
                  reinterpret_cast<uint16_t(*)[256]>(&ramp));
    set(&ramp);
}

// Whether a display format has 32 (or 24) bits: R8G8B8, A8R8G8B8, X8R8G8B8.
inline bool GrDxIsFormat32(uint32_t d3dFormat) { return d3dFormat >= 20 && d3dFormat <= 22; }

// The pixel converter's source format of a display format read back (fatal
// for a format without one).
inline uint32_t GrDxConverterFormat(uint32_t d3dFormat) {
    switch (d3dFormat) {
        case 20:  // R8G8B8
            return 4;
        case 21:  // A8R8G8B8
        case 22:  // X8R8G8B8
            return 0;
        case 23:  // R5G6B5
            return 5;
        case 24:  // X1R5G5B5
        case 25:  // A1R5G5B5
            return 3;
        case 26:  // A4R4G4B4
        case 30:  // X4R4G4B4
            return 2;
        default:
            ASSERTMSG(false, "display format without a converter format");
            return 0;
    }
}
