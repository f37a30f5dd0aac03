// The Direct3D 9 device record and the life of the device inside it:
// creation from the display settings, their application, lost devices and
// the reset that recovers them, the scene bracket, re-creation, gamma and
// destruction.

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxDevLife.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

namespace {

// One record for the whole process, shared by all devices, and handed out by reference to the
// shared life code and to other modules.
struct Dx9DevState {
    uint32_t windows = 0;    // devices whose mode is not 1
    bool applying = false;   // settings application or destruction running
    bool reported = false;   // the device report has been written
    uint32_t osVersion = 0;  // recorded when a window is created
};

// The record is built on first use, so it does not depend on the order in which static objects of
// different modules are initialised.
Dx9DevState& pState() {
    static Dx9DevState s;
    return s;
}

// Passes the window count along with the mode, because the count covers the devices whose mode is
// not 1 and has to follow each change.
void pSetMode(Dx9Device* d, uint32_t mode) { GrDxSetMode(d, mode, pState().windows); }

// The word has the layout of GetVersion: the top bit marks the Windows 9x line and the low byte is
// the major version. Major version 5 counts as old and 6 does not. A zero word, as before any
// window was created, also counts as old.
bool pOldWindows() {
    uint32_t v = pState().osVersion;
    return (v & 0x80000000u) != 0 || (v & 0xFFu) <= 5;
}

// Fills the parameters from the client rectangle, the captured desktop mode and the display
// settings, so Dx9CaptureDesktop and the client rectangle must be up to date first. It also has
// effects outside pp: it reports the colour depth, informs the IME input code and stores
// dialogSetting, which AfterCreate reads. The depth-stencil format stays zero here and is for the
// caller to choose.
void pBuildPresentation(Dx9Device* d, D3DPRESENT_PARAMETERS* pp) {
    *pp = D3DPRESENT_PARAMETERS{};
    uint32_t w = static_cast<uint32_t>(d->client.right - d->client.left);
    uint32_t h = static_cast<uint32_t>(d->client.bottom - d->client.top);
    // A window with an empty client area gives 0, which Direct3D would read as a request to take
    // the size from the window itself. Such a dimension becomes 1.
    pp->BackBufferWidth = w ? w : 1;
    pp->BackBufferHeight = h ? h : 1;
    if (d->mode == DX9_MODE_FULLSCREEN) {
        // Without a stored setting the desktop's own depth is the default.
        uint32_t bits =
            Dx9GetSetting(d, DX9_SET_BITS, Dx9IsFormat32(d->desktopMode.Format) ? 32 : 16);
        // Any stored value ends up as one of the two supported depths: 15 becomes 16 and 24
        // becomes 32. The rounded value is reported, so what is shown matches what is used.
        bits = bits > 16 ? 32 : 16;
        Dx9ReportSetting(d, DX9_MODE_FULLSCREEN, DX9_SET_BITS, bits);
        pp->BackBufferFormat = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        // Zero lets Direct3D pick the refresh rate. A windowed device must have zero here, which
        // the clearing of pp at the top provides.
        pp->FullScreen_RefreshRateInHz = Dx9GetSetting(d, DX9_SET_REFRESH, 0);
        pp->Windowed = FALSE;
    } else {
        pp->BackBufferFormat = d->desktopMode.Format;
        pp->Windowed = TRUE;
    }
    ImeInputSetFullScreen(d->mode == DX9_MODE_FULLSCREEN);
    // Direct3D treats 0 as one back buffer.
    pp->BackBufferCount = 0;
    uint32_t level = 0;
    // The mask keeps level between 0 and 3, the range of kTypes below: a stored 5 becomes 1, and 4
    // turns multisampling off.
    if (!(d->adapter.compat & DX9_COMPAT_NO_MULTISAMPLE))
        level = Dx9GetSetting(d, DX9_SET_MULTISAMPLE, 0) & 3;
    // Where only nonmaskable multisampling exists, the level selects a quality recorded for the
    // adapter instead of a sample count.
    if (level != 0 && d->adapter.nonmaskableOnly) {
        pp->MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
        pp->MultiSampleQuality = d->adapter.msQuality[level];
    } else {
        static const D3DMULTISAMPLE_TYPE kTypes[4] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                      D3DMULTISAMPLE_3_SAMPLES,
                                                      D3DMULTISAMPLE_4_SAMPLES};
        pp->MultiSampleType = kTypes[level];
        pp->MultiSampleQuality = 0;
    }
    // Direct3D accepts multisampling only with the discard swap effect.
    pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp->hDeviceWindow = d->window;
    pp->EnableAutoDepthStencil = TRUE;
    // isSet separates a missing setting from a stored 0: missing leaves the interval to Direct3D,
    // 0 presents immediately, and other values wait for the vertical blank.
    bool isSet = false;
    uint32_t vsync = Dx9GetSetting(d, DX9_SET_VSYNC, 0, &isSet);
    pp->PresentationInterval =
        !isSet ? D3DPRESENT_INTERVAL_DEFAULT
               : (vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE);
    // Cleared first, so that on newer Windows the value is 0 whatever the setting says.
    d->dialogSetting = 0;
    if (pOldWindows()) {
        d->dialogSetting = Dx9GetSetting(d, DX9_SET_DIALOGS, 0);
        // Direct3D allows dialog boxes over a full-screen device only if its back buffer is
        // lockable.
        if (d->dialogSetting) pp->Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    }
}

// What the shared device life, GrDxDevLife, needs from this back end: its types, its flags and the
// steps that differ between Direct3D versions. Empty functions mark steps for which there is
// nothing to do here.
struct LifeTraits {
    using Device = Dx9Device;
    using PresentParams = D3DPRESENT_PARAMETERS;
    using Surface = IDirect3DSurface9;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Material = D3DMATERIAL9;
    using RenderState = D3DRENDERSTATETYPE;
    using Format = D3DFORMAT;
    using DevType = D3DDEVTYPE;
    using Identifier = D3DADAPTER_IDENTIFIER9;
    static constexpr uint32_t kCompatNoWindowed = DX9_COMPAT_NO_WINDOWED;
    static constexpr uint32_t kCompatWindowedD16 = DX9_COMPAT_WINDOWED_D16;
    static constexpr uint32_t kCapHwTnl = DX9_CAP_HW_TNL;
    static constexpr uint32_t kCapStencil = DX9_CAP_STENCIL;
    static constexpr uint32_t kCapLinearMip = DX9_CAP_LINEAR_MIP;
    static constexpr uint32_t kChangeReset = DX9_CHANGE_RESET;
    static constexpr const char* kNoInterface = "no Direct3D 9 interface";

    // This accessor and the two after it return references, so the shared code changes the
    // process-wide record in place.
    static uint32_t& WindowCount() { return pState().windows; }
    static bool& Applying() { return pState().applying; }
    static bool& Reported() { return pState().reported; }
    static uint64_t VideoMemory64() { return Dx9VideoMemory64(); }
    static IDirect3D9* BindGet() { return Dx9BindGet(); }
    static void BindRelease() { Dx9BindRelease(); }
    static void EndScene(Device* d) { Dx9EndScene(d); }
    static void CaptureDesktop(Device* d) { Dx9CaptureDesktop(d); }
    static void ApplyWindowStyle(Device* d) { Dx9ApplyWindowStyle(d); }
    static void ComputeClientRect(Device* d) { Dx9ComputeClientRect(d); }
    static void MoveWindow(Device* d) { Dx9MoveWindow(d); }
    static void DestroyCursor(Device* d) { Dx9DestroyCursor(d); }
    static void BuildCursor(Device* d) { Dx9BuildCursor(d); }
    static void ReleaseBuffers(Device* d) { Dx9ReleaseBuffers(d); }
    static void ReleaseSurfaces(Device* d, bool all) { Dx9ReleaseSurfaces(d, all); }
    static void TexReleaseAll(Device* d, uint32_t all) { Dx9TexReleaseAll(d, all); }
    static void TexRebuild(Device* d) { Dx9TexRebuild(d); }
    static void TexProbeFormats(Device* d) { Dx9TexProbeFormats(d); }
    static void TexSetReduction(Device* d, uint32_t v) { Dx9TexSetReduction(d, v); }
    static void SetClipPlanes(Device* d, const float* m) { Dx9SetClipPlanes(d, m); }
    static void ApplyGamma(Device* d) { Dx9ApplyGamma(d); }
    static void ApplyViewport(Device* d) { Dx9ApplyViewport(d); }
    static void BuildPresentation(Device* d, PresentParams* pp) { pBuildPresentation(d, pp); }
    // Vertices are processed on the CPU when the compatibility table demands it or when the
    // adapter lacks vertex shader 1.1.
    static bool SoftwareVp(Device* d) {
        return (d->adapter.compat & DX9_COMPAT_SOFTWARE_VP) || !(d->adapter.caps & DX9_CAP_VS_11);
    }
    static void Identify(IDirect3D9* d3d, uint32_t ordinal, Identifier* id) {
        DX9_CHECK(d3d->GetAdapterIdentifier(ordinal, 0, id));
    }
    // Direct3D adds a reference to the surface it returns, which the caller has to release.
    static HRESULT GetBackBuffer(Device* d, Surface** back) {
        return d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back);
    }
    // A reset also loses the default-pool textures; the programs stay.
    static void ReleaseLost(Device*) {}
    // Reset fails while resources in the default pool are still held, so this has to run before
    // it.
    static void ReleaseForReset(Device* d) {
        Dx9ReleaseSurfaces(d, false);
        Dx9TexReleaseAll(d, 0);
    }
    // Relies on pBuildPresentation having just run for the same parameters, as that is where
    // dialogSetting comes from. The display mode is read back from the device because the refresh
    // rate and format in force may have been left to Direct3D.
    static void AfterCreate(Device* d, PresentParams* pp) {
        if (d->mode == DX9_MODE_FULLSCREEN)
            d->d3d->SetDialogBoxMode(d->dialogSetting ? TRUE : FALSE);
        DX9_CHECK(d->d3d->GetDisplayMode(0, &d->displayMode));
        d->msQuality = pp->MultiSampleQuality;
    }
    // Creation and reset both leave the device with Direct3D's default states, so the engine's own
    // states have to be established again.
    static void RestoreStates(Device* d) {
        Dx9ResetDrawState(d);
        Dx9ResetDeviceStates(d);
    }
    static void Finish(Device*) {}
    // Vertex declarations belong to the device that made them and cannot be carried over to
    // another one.
    static void DestroyCaches(Device* d) {
        Dx9DestroyDeclCache(d);
        Dx9ReleaseShaderBlock(d);
    }
    // A new quality level: precompiled programs choose their technique anew.
    static void ApplyEarly(Device* d, uint32_t mask) {
        if (mask & DX9_CHANGE_QUALITY) Dx9DestroyPrograms(d);
    }
    // No reset ran: bring back the shader cache the quality change took.
    static void ApplyWithoutReset(Device* d, uint32_t mask) {
        // Without a device, or while it is lost, there is nothing to set states on, so the step is
        // skipped.
        if ((mask & DX9_CHANGE_QUALITY) && d->d3d && !d->lost) Dx9ResetDeviceStates(d);
    }
    static void ApplyAfterReset(Device*, uint32_t) {}
    // Stage programs bake the filters into their blocks: build them anew.
    static void RebuildFiltered(Device* d) {
        Dx9DestroyPrograms(d);
        if (d->d3d && !d->lost) Dx9ResetDeviceStates(d);
    }
    static void ApplyLate(Device* d, uint32_t mask) {
        // Quality falls back to 3 when the setting is missing. The stored value changes only if
        // the mask names quality.
        if (mask & DX9_CHANGE_QUALITY) d->shaderQuality = Dx9GetSetting(d, DX9_SET_QUALITY, 3);
    }
};

using Life = GrDxDevLife<LifeTraits>;

}  // namespace

uint32_t& Dx9WindowCount() { return pState().windows; }
bool& Dx9ApplyingSettings() { return pState().applying; }
// pOldWindows reads this word, so it has to be written before the presentation parameters are
// built.
uint32_t& Dx9OsVersionWord() { return pState().osVersion; }

// Puts the count, the flags and the version word back to their initial values, so a later start
// begins as the first one did.
void Dx9DevShutdown() { pState() = Dx9DevState{}; }

// Returns fallback when the setting is missing. Pass isSet where a stored value equal to the
// fallback must be told apart from no value, as the vertical sync choice does.
uint32_t Dx9GetSetting(Dx9Device* d, uint32_t id, uint32_t fallback, bool* isSet) {
    return GrDxGetSetting(d, id, fallback, isSet);
}

void Dx9ReportSetting(Dx9Device* d, uint32_t mode, uint32_t id, uint32_t value) {
    GrDxReportSetting(d, mode, id, value);
}

bool Dx9IsFormat32(D3DFORMAT f) { return GrDxIsFormat32(f); }

uint32_t Dx9FrameInterval(uint32_t fps) { return GrDxFrameInterval(fps); }

uint32_t Dx9FrameSleep(uint32_t interval, uint64_t elapsedMs) {
    return GrDxFrameSleep(interval, elapsedMs);
}

// ---- Record creation and destruction ------------------------------------------------

uint32_t Dx9CreateDeviceRecord(Dx9Device* d, const uint32_t* record) {
    // Written directly and not through pSetMode, so the window count is untouched while the steps
    // below can still fail.
    d->mode = DX9_MODE_HIDDEN;
    // Word 0 is the record's length in bytes and bounds the reader. After the 8-byte header come
    // the adapter index and the pointer to the engine's callbacks.
    ByteReader r(record, record[0]);
    r.Skip(8);
    uint32_t adapter = r.U32();
    d->cb = reinterpret_cast<const DdiCallbacks*>(DdiGetPtr(r));
    // The steps build on each other: adapter data needs the library, and the window comes after
    // both. A missing library has its own result code, while a failed adapter query or window
    // gives the no-device code.
    if (!Dx9BindAcquire()) return DDI_RESULT_NO_LIBRARY;
    if (!Dx9GetAdapterInfo(adapter, &d->adapter)) return DDI_RESULT_NO_DEVICE;
    if (!Dx9CreateWindow(d)) return DDI_RESULT_NO_DEVICE;
    GrDxInitRecord(d);
    // Only now does a window exist, so the device moves from hidden to windowed mode.
    pSetMode(d, DX9_MODE_WINDOWED);
    // The number of bones follows from the adapter's count of vertex shader constants, so it is
    // computed only where vertex shaders 1.1 exist.
    if (d->adapter.caps & DX9_CAP_VS_11) d->boneCapacity = GrVsBoneCapacity(d->adapter.vsConstants);
    return DDI_RESULT_OK;
}

uint32_t Dx9DestroyDevice(Dx9Device* d) { return Life::Destroy(d); }

// ---- Display settings ---------------------------------------------------------------

void Dx9CaptureDesktop(Dx9Device* d) {
    IDirect3D9* d3d = Dx9BindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 9 interface");
    HRESULT hr = d3d->GetAdapterDisplayMode(d->adapter.ordinal, &d->desktopMode);
    // The desktop mode cannot be read while the device is lost. An assumed 1024 by 768 mode with
    // 32-bit colour stands in, so that pBuildPresentation still finds a usable format. Other
    // failures go to the usual check.
    if (hr == D3DERR_DEVICELOST) {
        d->desktopMode.Width = 1024;
        d->desktopMode.Height = 768;
        d->desktopMode.RefreshRate = 0;
        d->desktopMode.Format = D3DFMT_X8R8G8B8;
    } else {
        DX9_CHECK(hr);
    }
    // The work area is the part of the primary monitor not covered by the taskbar.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &d->workArea, 0);
}

uint32_t Dx9ApplySettings(Dx9Device* d, uint32_t mask) { return Life::ApplySettings(d, mask); }

uint32_t Dx9OpApplySettings(Dx9Device* d, const uint32_t* record) {
    return Life::OpApplySettings(d, record);
}

// ---- Creation and reset -------------------------------------------------------------

uint32_t Dx9CreateOrReset(Dx9Device* d) { return Life::CreateOrReset(d); }

uint32_t Dx9BeginScene(Dx9Device* d) { return Life::BeginScene(d); }

void Dx9EndScene(Dx9Device* d) { GrDxEndScene(d); }

uint32_t Dx9OpRecreate(Dx9Device* d) {
    ASSERTMSG(d->d3d != nullptr, "re-creation without a Direct3D device");
    // Keeps a null device away from the steps below if execution continues past the assert.
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    // The scene is closed before anything else, as a device must not be reset between BeginScene
    // and EndScene. This happens even when the re-creation itself is then skipped.
    Dx9EndScene(d);
    // A lost device, or an adapter flagged against re-creation, is left as it is, and the record
    // still reports success.
    if (d->lost || (d->adapter.compat & DX9_COMPAT_NO_RECREATE)) return DDI_RESULT_OK;
    Dx9CreateOrReset(d);
    return DDI_RESULT_OK;
}

// ---- Gamma ---------------------------------------------------------------------------

void Dx9BuildGammaRamp(float g, const D3DGAMMARAMP& current, D3DGAMMARAMP* out) {
    // The ramp holds red, green and blue tables of 256 words back to back.
    static_assert(sizeof(D3DGAMMARAMP) == sizeof(uint16_t) * 3 * 256, "gamma ramp layout");
    // Both ramps are viewed as three rows of 256 words, 1536 bytes in all. The assertion above
    // stops the build if the structure ever differs from that.
    GrDxGammaRamp(g, reinterpret_cast<const uint16_t(*)[256]>(&current),
                  reinterpret_cast<uint16_t(*)[256]>(out));
}

// The shared code decides whether and how to change the ramp, and the two lambdas only read and
// write it on swap chain 0. D3DSGR_NO_CALIBRATION sends the computed values to the display without
// correction by the system's calibration.
void Dx9ApplyGamma(Dx9Device* d) {
    GrDxApplyGamma<D3DGAMMARAMP>(
        d, DX9_CAP_GAMMA, [d](D3DGAMMARAMP* ramp) { d->d3d->GetGammaRamp(0, ramp); },
        [d](const D3DGAMMARAMP* ramp) { d->d3d->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, ramp); });
}
