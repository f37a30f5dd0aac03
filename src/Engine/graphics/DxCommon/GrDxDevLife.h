/*
 * Drives a device record from display settings to a running Direct3D device and back down to its
 * destruction. ApplySettings is the centre: it picks the mode, then either goes through
 * CreateOrReset or applies the changes that need no reset, and finishes with the states that
 * depend on a live device. BeginScene re-enters it to recover a lost device, and CreateOrReset
 * falls back on CreateDevice through a callback. The flag behind T::Applying() is shared by
 * ApplySettings and Destroy and keeps them from nesting. The lost flag and the device pointer in
 * the record decide which later steps run.
 */
#pragma once
// The device life that the Direct3D back ends share, over the back end's
// device record and traits (GrDxDevLifeTraits below): the application of the
// display settings, the creation or reset of the device with the states it
// starts from, the scene bracket, and the destruction of the record's device
// objects and window. The traits name the version's types and the calls that
// differ (presentation parameters, the version's own caches).
// Windows only; it includes no Direct3D header.

#include <windows.h>

#include <concepts>
#include <cstdint>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/GrDdi.h"
#include "client/core/EdError.h"
#include "platform/OsInput.h"

// Published Direct3D values (equal in versions 8 and 9).
namespace IGrDxDevLife {
// CreateOrReset offers these two depth formats; of the two, just D24S8 carries stencil bits.
constexpr uint32_t kFormatD24S8 = 75;
constexpr uint32_t kFormatD16 = 80;
constexpr uint32_t kStateDither = 26;
constexpr uint32_t kStateLocalViewer = 142;
constexpr uint32_t kStateNormalizeNormals = 143;
constexpr uint32_t kSetFlags = kGrDxSetFlags;
constexpr uint32_t kSetFrameCap = kGrDxSetFrameCap;
constexpr uint32_t kSetReduction = kGrDxSetReduction;
constexpr uint32_t kSetLinearMip = kGrDxSetLinearMip;
constexpr uint32_t kMsgDeviceReset = kGrDxMsgDeviceReset;
// The cast yields a negative long, so the hr < 0 tests treat it like a failure from Direct3D
// itself.
constexpr long kFail = static_cast<long>(0x80004005u);  // E_FAIL
}  // namespace IGrDxDevLife

// Checks at compile time that a back end supplies each type and call named here. Reported,
// WindowCount and Applying must return references, because the shared code writes through them or
// hands them on to be changed. Calls listed without an arrow may return anything.
template <class T>
concept GrDxDevLifeTraits = requires(typename T::Device* d, typename T::PresentParams* pp,
                                     typename T::Surface** back, uint32_t u) {
    typename T::Device;
    typename T::PresentParams;
    typename T::Surface;
    typename T::SurfaceDesc;
    typename T::Material;
    typename T::RenderState;
    typename T::Format;
    typename T::DevType;
    typename T::Identifier;
    { T::Reported() } -> std::same_as<bool&>;
    { T::VideoMemory64() } -> std::convertible_to<uint64_t>;
    T::Identify(T::BindGet(), u, static_cast<typename T::Identifier*>(nullptr));
    { T::kCompatNoWindowed } -> std::convertible_to<uint32_t>;
    { T::kCompatWindowedD16 } -> std::convertible_to<uint32_t>;
    { T::kCapHwTnl } -> std::convertible_to<uint32_t>;
    { T::kCapStencil } -> std::convertible_to<uint32_t>;
    { T::kCapLinearMip } -> std::convertible_to<uint32_t>;
    { T::kChangeReset } -> std::convertible_to<uint32_t>;
    { T::kNoInterface } -> std::convertible_to<const char*>;
    { T::WindowCount() } -> std::same_as<uint32_t&>;
    { T::Applying() } -> std::same_as<bool&>;
    T::BindGet();
    T::BindRelease();
    T::EndScene(d);
    T::CaptureDesktop(d);
    T::ApplyWindowStyle(d);
    T::ComputeClientRect(d);
    T::MoveWindow(d);
    T::DestroyCursor(d);
    T::BuildCursor(d);
    T::ReleaseBuffers(d);
    T::ReleaseSurfaces(d, true);
    T::TexReleaseAll(d, u);
    T::TexRebuild(d);
    T::TexProbeFormats(d);
    T::TexSetReduction(d, u);
    T::SetClipPlanes(d, nullptr);
    T::ApplyGamma(d);
    T::ApplyViewport(d);
    T::BuildPresentation(d, pp);
    { T::SoftwareVp(d) } -> std::convertible_to<bool>;
    { T::GetBackBuffer(d, back) } -> std::convertible_to<long>;
    T::ReleaseLost(d);
    T::ReleaseForReset(d);
    T::AfterCreate(d, pp);
    T::RestoreStates(d);
    T::Finish(d);
    T::DestroyCaches(d);
    T::ApplyEarly(d, u);
    T::ApplyWithoutReset(d, u);
    T::ApplyAfterReset(d, u);
    T::RebuildFiltered(d);
    T::ApplyLate(d, u);
};

template <GrDxDevLifeTraits T>
struct GrDxDevLife {
    using Device = typename T::Device;

    // What a reset loses: the cursor, the buffers, the version's own objects
    // and the extra depth surface.
    static void ReleaseDefaultPool(Device* d) {
        T::DestroyCursor(d);
        T::ReleaseBuffers(d);
        T::ReleaseLost(d);
        // The pointer and both sizes are cleared together, so the record does not describe a
        // surface it no longer holds, and a second call releases nothing here.
        if (d->extraDepth) d->extraDepth->Release();
        d->extraDepth = nullptr;
        d->extraWidth = 0;
        d->extraHeight = 0;
    }

    // Makes the device into the record under the driver guard; the first
    // device of the process adds the adapter's report to the crash report.
    static long CreateDevice(Device* d, uint32_t behaviour, typename T::PresentParams* pp) {
        auto* d3d = T::BindGet();
        ASSERTMSG(d3d != nullptr, T::kNoInterface);
        // The device goes into a local first and reaches the record only after success, so a
        // failed creation leaves d->d3d null.
        decltype(d->d3d) device = nullptr;
        const long hr = GrDxGuardCreate(IGrDxDevLife::kFail, &device, [&] {
            return d3d->CreateDevice(d->adapter.ordinal,
                                     static_cast<typename T::DevType>(d->adapter.deviceType),
                                     d->window, behaviour, pp, &device);
        });
        // A success code with a null device also counts as failure and is turned into kFail, so
        // callers can rely on the sign of the result alone.
        if (hr < 0 || device == nullptr) {
            d->d3d = nullptr;
            return hr < 0 ? hr : IGrDxDevLife::kFail;
        }
        d->d3d = device;
        GrDxReportAdapter(d);
        // The flag belongs to the traits, not to the record, so later devices and re-creations
        // skip the report.
        if (!T::Reported()) {
            T::Reported() = true;
            typename T::Identifier id{};
            T::Identify(d3d, d->adapter.ordinal, &id);
            char text[512];
            GrDxFormatDeviceReport(text, sizeof(text), id, d->adapter.compat, T::VideoMemory64());
            EdAddReportInfo("DirectX Device Info", text);
        }
        return hr;
    }

    // Applies the settings of the change mask (kGrDxChange*); 0 when the
    // device could not be made.
    static uint32_t ApplySettings(Device* d, uint32_t mask) {
        if (d->window == nullptr) return 0;
        // An open scene is closed before any setting changes, since a reset cannot take place
        // inside one.
        if (d->inScene) T::EndScene(d);
        bool& applying = T::Applying();
        ASSERTMSG(!applying, "nested application of display settings");
        // Both exits below must clear this flag, or the next ApplySettings or Destroy would
        // assert.
        applying = true;
        // This runs before GrDxSelectMode, so the test sees the mode in force up to now, not the
        // one about to be chosen.
        if (d->mode == kGrDxModeWindowed) T::CaptureDesktop(d);
        GrDxSelectMode(d, T::kCompatNoWindowed, T::WindowCount());
        T::ApplyEarly(d, mask);
        if (mask & kGrDxChangeTitle) {
            // A missing callback table, an empty callback slot and a null name all end in the
            // fallback title.
            const char* name =
                d->cb && d->cb->deviceGetName ? d->cb->deviceGetName(d->id) : nullptr;
            SetWindowTextA(d->window, name ? name : "Untitled");
        }
        if (mask & kGrDxChangeFrameCap)
            d->frameInterval =
                GrDxFrameInterval(GrDxGetSetting(d, IGrDxDevLife::kSetFrameCap, 0, nullptr));
        // A minimised window skips the reset even when the mask asks for one. The call then takes
        // the other branch and can still return 1, with a lost device left lost.
        if ((mask & T::kChangeReset) && !IsIconic(d->window)) {
            // The style comes before the client rectangle, and both before CreateOrReset, so the
            // presentation parameters are built from the new window layout. The window is moved
            // and shown after the device exists.
            T::ApplyWindowStyle(d);
            T::ComputeClientRect(d);
            uint32_t ok = CreateOrReset(d);
            GrDxNoteBackBuffer<typename T::SurfaceDesc>(
                d, [d](auto** back) { return T::GetBackBuffer(d, back); });
            if (!ok) {
                applying = false;
                return 0;
            }
            T::MoveWindow(d);
            ShowWindow(d->window, d->mode == kGrDxModeHidden ? SW_HIDE : SW_SHOW);
        } else {
            if (mask & kGrDxChangePosition) {
                T::ComputeClientRect(d);
                T::MoveWindow(d);
            }
            T::ApplyWithoutReset(d, mask);
        }
        // These steps need a usable device. After a skipped reset the device may still be lost or
        // absent, and they are passed over.
        if (!d->lost && d->d3d) {
            if (mask & kGrDxChangeClipPlanes) T::SetClipPlanes(d, nullptr);
            if (mask & kGrDxChangeCursor) T::BuildCursor(d);
            if (mask & kGrDxChangeGammaRamp) T::ApplyGamma(d);
            if (mask & kGrDxChangeViewport) T::ApplyViewport(d);
            T::ApplyAfterReset(d, mask);
        }
        if (mask & kGrDxChangeFilters) {
            // Linear mip filtering needs both the setting and the adapter's capability; either one
            // missing turns it off.
            d->linearMip = GrDxGetSetting(d, IGrDxDevLife::kSetLinearMip, 0, nullptr) != 0 &&
                           (d->adapter.caps & T::kCapLinearMip);
            T::RebuildFiltered(d);
        }
        T::ApplyLate(d, mask);
        if (mask & kGrDxChangeReduction)
            T::TexSetReduction(d, GrDxGetSetting(d, IGrDxDevLife::kSetReduction, 0, nullptr));
        applying = false;
        return 1;
    }

    // Record 17: the settings of the mask word.
    static uint32_t OpApplySettings(Device* d, const uint32_t* record) {
        ASSERTMSG(T::BindGet() != nullptr, T::kNoInterface);
        // ApplySettings returns 0 without a window, which would read as failed settings. Testing
        // here first makes that case a success with nothing to do.
        if (d->window == nullptr) return DDI_RESULT_OK;
        return ApplySettings(d, record[2]) ? DDI_RESULT_OK : DDI_RESULT_SETTINGS_FAILED;
    }

    // Creates the device, or resets the one there is, from the settings, and
    // brings back every state the device starts from; 0 (and the device lost)
    // when nothing worked.
    static uint32_t CreateOrReset(Device* d) {
        // Direct3D refuses a reset while default-pool resources exist, so they go before anything
        // else is attempted.
        ReleaseDefaultPool(d);
        ASSERTMSG(T::BindGet() != nullptr, T::kNoInterface);
        typename T::PresentParams pp;
        T::BuildPresentation(d, &pp);
        using Format = typename T::Format;
        // The order is the preference: D24S8 first, then D16. Outside full screen, an adapter with
        // the kCompatWindowedD16 flag is offered D16 alone, and the stencil flag then ends up
        // false.
        Format formats[2] = {static_cast<Format>(IGrDxDevLife::kFormatD24S8),
                             static_cast<Format>(IGrDxDevLife::kFormatD16)};
        uint32_t formatCount = 2;
        if (d->mode != kGrDxModeFullscreen && (d->adapter.compat & T::kCompatWindowedD16)) {
            formats[0] = static_cast<Format>(IGrDxDevLife::kFormatD16);
            formatCount = 1;
        }
        // Taken before GrDxResetOrCreate, whose callback can overwrite d->d3d. It records that a
        // device existed on entry, which decides below between rebuilding textures and probing
        // formats, and whether a reset is announced.
        bool reset = d->d3d != nullptr;
        if (reset) T::ReleaseForReset(d);
        if (!GrDxResetOrCreate(
                d, &pp, formats, formatCount, T::SoftwareVp(d),
                [d, &pp](uint32_t behaviour) { return CreateDevice(d, behaviour, &pp); }))
            return 0;
        if (reset) d->resetDone = true;
        d->lost = false;
        // Read from pp after the call, because the depth format in force is one of the candidates
        // and not known beforehand.
        d->stencil = pp.AutoDepthStencilFormat == static_cast<Format>(IGrDxDevLife::kFormatD24S8);
        T::AfterCreate(d, &pp);
        d->depthFormat = pp.AutoDepthStencilFormat;
        d->textureBudget = d->adapter.videoMemory;
        d->msType = pp.MultiSampleType;
        pSetState(d, IGrDxDevLife::kStateNormalizeNormals, (d->adapter.caps & T::kCapHwTnl) != 0);
        // Dithering is switched on just for back buffers that are not 32-bit, where colours lose
        // precision.
        pSetState(d, IGrDxDevLife::kStateDither, !GrDxIsFormat32(pp.BackBufferFormat));
        pSetState(d, IGrDxDevLife::kStateLocalViewer, false);
        // The remaining members stay zero from the initialiser, so the material has white diffuse
        // and ambient and neither specular nor emissive light.
        typename T::Material m{};
        m.Diffuse = {1, 1, 1, 1};
        m.Ambient = {1, 1, 1, 1};
        GrDxCheckResult(d->d3d->SetMaterial(&m), __FILE__, __LINE__);
        T::ApplyGamma(d);
        T::RestoreStates(d);
        if (reset)
            T::TexRebuild(d);
        else
            T::TexProbeFormats(d);
        // Stencil is added to the reported capabilities from the depth format obtained, not from
        // what the adapter claims.
        GrDxReportSetting(d, d->mode, IGrDxDevLife::kSetFlags,
                          d->adapter.caps | (d->stencil ? uint32_t{T::kCapStencil} : 0u));
        // Announced after textures and states are back, so a callback that uses the device finds
        // them restored. A first creation sends neither the message nor the callback.
        if (reset) {
            OsInputMsg msg{reinterpret_cast<uintptr_t>(d->window), IGrDxDevLife::kMsgDeviceReset, 0,
                           0, 0};
            OsInputPostMessage(&msg);
            if (d->cb && d->cb->deviceNotifyReset) d->cb->deviceNotifyReset(d->id);
        }
        T::Finish(d);
        return 1;
    }

    // Opens the scene, recovering a lost device first; a failed open reports
    // the device lost, and the next one tries again.
    static uint32_t BeginScene(Device* d) {
        if (d->inScene) return DDI_RESULT_OK;
        if (d->lost && ApplySettings(d, kGrDxChangeRecover) == 0) return DDI_RESULT_LOST;
        // ApplySettings can return 1 without having reset the device, for instance while the
        // window is minimised, so the flag is tested again before the scene is opened.
        if (d->lost) return DDI_RESULT_LOST;
        ASSERTMSG(d->d3d != nullptr, "scene without a Direct3D device");
        if (d->d3d->BeginScene() < 0) return DDI_RESULT_LOST;
        d->inScene = true;
        return DDI_RESULT_OK;
    }

    // Releases the record's device objects and its window.
    static uint32_t Destroy(Device* d) {
        bool& applying = T::Applying();
        ASSERTMSG(!applying, "device destroyed while settings are applied");
        // Held through the teardown: DestroyWindow sends its messages synchronously, and a handler
        // that tried to apply settings to the window would hit the assertion in ApplySettings.
        applying = true;
        ReleaseDefaultPool(d);
        T::TexReleaseAll(d, 1);
        T::DestroyCaches(d);
        T::ReleaseSurfaces(d, true);
        if (d->window) {
            // The window procedure must clear d->window while handling WM_DESTROY; this function
            // does not do it and asserts the result.
            DestroyWindow(d->window);
            ASSERTMSG(d->window == nullptr, "WM_DESTROY did not clear the window");
        } else {
            ASSERTMSG(d->mode == kGrDxModeHidden, "device without a window in a visible mode");
        }
        applying = false;
        // The binding is released last, after the objects made through it.
        T::BindRelease();
        return DDI_RESULT_OK;
    }

private:
    // Needs a device in d->d3d. The result goes to GrDxCheckResult and is not returned, so callers
    // continue whatever the outcome.
    static void pSetState(Device* d, uint32_t state, bool on) {
        GrDxCheckResult(
            d->d3d->SetRenderState(static_cast<typename T::RenderState>(state), on ? 1 : 0),
            __FILE__, __LINE__);
    }
};
