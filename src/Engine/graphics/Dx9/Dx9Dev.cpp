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
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "client/core/EdError.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

namespace {

// Change-mask bits of settings 12 (texture filtering) and 14 (linear mip filtering).
constexpr uint32_t kChangeFiltering = 0x24000;

struct Dx9DevState {
    uint32_t windows = 0;    // devices whose mode is not 1
    bool applying = false;   // settings application or destruction running
    bool reported = false;   // the device report has been written
    uint32_t osVersion = 0;  // recorded when a window is created
};

Dx9DevState& pState() {
    static Dx9DevState s;
    return s;
}

void pSetMode(Dx9Device* d, uint32_t mode) { GrDxSetMode(d, mode, pState().windows); }

// What a reset loses: the cursor, the vertex and index buffers and the
// extra depth surface.
void pReleaseDefaultPool(Dx9Device* d) {
    Dx9DestroyCursor(d);
    Dx9ReleaseBuffers(d);
    if (d->extraDepth) d->extraDepth->Release();
    d->extraDepth = nullptr;
    d->extraWidth = 0;
    d->extraHeight = 0;
}

bool pOldWindows() {
    uint32_t v = pState().osVersion;
    return (v & 0x80000000u) != 0 || (v & 0xFFu) <= 5;
}

HRESULT pCreateDevice(Dx9Device* d, DWORD behaviour, D3DPRESENT_PARAMETERS* pp) {
    IDirect3D9* d3d = Dx9BindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 9 interface");
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = GrDxGuardCreate(E_FAIL, &device, [&] {
        return d3d->CreateDevice(d->adapter.ordinal, static_cast<D3DDEVTYPE>(d->adapter.deviceType),
                                 d->window, behaviour, pp, &device);
    });
    if (FAILED(hr) || device == nullptr) {
        d->d3d = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    d->d3d = device;
    GrDxReportAdapter(d);
    if (!pState().reported) {
        pState().reported = true;
        D3DADAPTER_IDENTIFIER9 id{};
        DX9_CHECK(d3d->GetAdapterIdentifier(d->adapter.ordinal, 0, &id));
        char text[512];
        Dx9FormatDeviceReport(text, sizeof(text), id, d->adapter.compat, Dx9VideoMemory64());
        EdAddReportInfo("DirectX Device Info", text);
    }
    return hr;
}

void pBuildPresentation(Dx9Device* d, D3DPRESENT_PARAMETERS* pp, bool* dialogRead) {
    *pp = D3DPRESENT_PARAMETERS{};
    uint32_t w = static_cast<uint32_t>(d->client.right - d->client.left);
    uint32_t h = static_cast<uint32_t>(d->client.bottom - d->client.top);
    pp->BackBufferWidth = w ? w : 1;
    pp->BackBufferHeight = h ? h : 1;
    if (d->mode == DX9_MODE_FULLSCREEN) {
        uint32_t bits =
            Dx9GetSetting(d, DX9_SET_BITS, Dx9IsFormat32(d->desktopMode.Format) ? 32 : 16);
        bits = bits > 16 ? 32 : 16;
        Dx9ReportSetting(d, DX9_MODE_FULLSCREEN, DX9_SET_BITS, bits);
        pp->BackBufferFormat = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        pp->FullScreen_RefreshRateInHz = Dx9GetSetting(d, DX9_SET_REFRESH, 0);
        pp->Windowed = FALSE;
    } else {
        pp->BackBufferFormat = d->desktopMode.Format;
        pp->Windowed = TRUE;
    }
    ImeInputSetFullScreen(d->mode == DX9_MODE_FULLSCREEN);
    pp->BackBufferCount = 0;
    uint32_t level = 0;
    if (!(d->adapter.compat & DX9_COMPAT_NO_MULTISAMPLE))
        level = Dx9GetSetting(d, DX9_SET_MULTISAMPLE, 0) & 3;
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
    pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp->hDeviceWindow = d->window;
    pp->EnableAutoDepthStencil = TRUE;
    bool isSet = false;
    uint32_t vsync = Dx9GetSetting(d, DX9_SET_VSYNC, 0, &isSet);
    pp->PresentationInterval =
        !isSet ? D3DPRESENT_INTERVAL_DEFAULT
               : (vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE);
    *dialogRead = false;
    d->dialogSetting = 0;
    if (pOldWindows()) {
        *dialogRead = true;
        d->dialogSetting = Dx9GetSetting(d, DX9_SET_DIALOGS, 0);
        if (d->dialogSetting) pp->Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    }
}

}  // namespace

uint32_t& Dx9WindowCount() { return pState().windows; }
bool& Dx9ApplyingSettings() { return pState().applying; }
uint32_t& Dx9OsVersionWord() { return pState().osVersion; }

uint32_t Dx9SystemOsVersion() { return static_cast<uint32_t>(GetVersion()); }

void Dx9DevShutdown() { pState() = Dx9DevState{}; }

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
    d->mode = DX9_MODE_HIDDEN;
    ByteReader r(record, record[0]);
    r.Skip(8);
    uint32_t adapter = r.U32();
    d->cb = reinterpret_cast<const DdiCallbacks*>(DdiGetPtr(r));
    if (!Dx9BindAcquire()) return DDI_RESULT_NO_LIBRARY;
    if (!Dx9GetAdapterInfo(adapter, &d->adapter)) return DDI_RESULT_NO_DEVICE;
    if (!Dx9CreateWindow(d)) return DDI_RESULT_NO_DEVICE;
    GrDxInitRecord(d);
    pSetMode(d, DX9_MODE_WINDOWED);
    if (d->adapter.caps & DX9_CAP_VS_11) d->boneCapacity = GrVsBoneCapacity(d->adapter.vsConstants);
    return DDI_RESULT_OK;
}

uint32_t Dx9DestroyDevice(Dx9Device* d) {
    Dx9DevState& s = pState();
    ASSERTMSG(!s.applying, "device destroyed while settings are applied");
    s.applying = true;
    pReleaseDefaultPool(d);
    Dx9TexReleaseAll(d, 1);
    Dx9DestroyDeclCache(d);
    Dx9ReleaseShaderBlock(d);
    Dx9ReleaseSurfaces(d, true);
    if (d->window) {
        DestroyWindow(d->window);
        ASSERTMSG(d->window == nullptr, "WM_DESTROY did not clear the window");
    } else {
        ASSERTMSG(d->mode == DX9_MODE_HIDDEN, "device without a window in a visible mode");
    }
    s.applying = false;
    Dx9BindRelease();
    return DDI_RESULT_OK;
}

// ---- Display settings ---------------------------------------------------------------

void Dx9CaptureDesktop(Dx9Device* d) {
    IDirect3D9* d3d = Dx9BindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 9 interface");
    HRESULT hr = d3d->GetAdapterDisplayMode(d->adapter.ordinal, &d->desktopMode);
    if (hr == D3DERR_DEVICELOST) {
        d->desktopMode.Width = 1024;
        d->desktopMode.Height = 768;
        d->desktopMode.RefreshRate = 0;
        d->desktopMode.Format = D3DFMT_X8R8G8B8;
    } else {
        DX9_CHECK(hr);
    }
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &d->workArea, 0);
}

uint32_t Dx9ApplySettings(Dx9Device* d, uint32_t mask) {
    if (d->window == nullptr) return 0;
    if (d->inScene) Dx9EndScene(d);
    Dx9DevState& s = pState();
    ASSERTMSG(!s.applying, "nested application of display settings");
    s.applying = true;
    if (d->mode == DX9_MODE_WINDOWED) Dx9CaptureDesktop(d);
    GrDxSelectMode(d, DX9_COMPAT_NO_WINDOWED, s.windows);
    // A new quality level: precompiled programs choose their technique anew.
    if (mask & DX9_CHANGE_QUALITY) Dx9DestroyPrograms(d);
    if (mask & DX9_CHANGE_TITLE) {
        const char* name = d->cb && d->cb->deviceGetName ? d->cb->deviceGetName(d->id) : nullptr;
        SetWindowTextA(d->window, name ? name : "Untitled");
    }
    if (mask & DX9_CHANGE_FRAME_CAP)
        d->frameInterval = Dx9FrameInterval(Dx9GetSetting(d, DX9_SET_FRAME_CAP, 0));
    if ((mask & DX9_CHANGE_RESET) && !IsIconic(d->window)) {
        Dx9ApplyWindowStyle(d);
        Dx9ComputeClientRect(d);
        uint32_t ok = Dx9CreateOrReset(d);
        GrDxNoteBackBuffer<D3DSURFACE_DESC>(d, [d](auto** back) {
            return d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back);
        });
        if (!ok) {
            s.applying = false;
            return 0;
        }
        Dx9MoveWindow(d);
        ShowWindow(d->window, d->mode == DX9_MODE_HIDDEN ? SW_HIDE : SW_SHOW);
    } else {
        if (mask & DX9_CHANGE_POSITION) {
            Dx9ComputeClientRect(d);
            Dx9MoveWindow(d);
        }
        // No reset ran: bring back the shader cache the quality change took.
        if ((mask & DX9_CHANGE_QUALITY) && d->d3d && !d->lost) Dx9ResetDeviceStates(d);
    }
    if (!d->lost && d->d3d) {
        if (mask & 0x2082) Dx9SetClipPlanes(d, nullptr);
        if (mask & 0x2080) Dx9BuildCursor(d);
        if (mask & 0x20a0) Dx9ApplyGamma(d);
        if (mask & 0x42080) Dx9ApplyViewport(d);
    }
    if (mask & kChangeFiltering) {
        d->linearMip =
            Dx9GetSetting(d, DX9_SET_LINEAR_MIP, 0) != 0 && (d->adapter.caps & DX9_CAP_LINEAR_MIP);
        // Stage programs bake the filters into their blocks: build them anew.
        Dx9DestroyPrograms(d);
        if (d->d3d && !d->lost) Dx9ResetDeviceStates(d);
    }
    if (mask & DX9_CHANGE_QUALITY) d->shaderQuality = Dx9GetSetting(d, DX9_SET_QUALITY, 3);
    if (mask & DX9_CHANGE_REDUCTION) Dx9TexSetReduction(d, Dx9GetSetting(d, DX9_SET_REDUCTION, 0));
    s.applying = false;
    return 1;
}

uint32_t Dx9OpApplySettings(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(Dx9BindGet() != nullptr, "no Direct3D 9 interface");
    if (d->window == nullptr) return DDI_RESULT_OK;
    return Dx9ApplySettings(d, record[2]) ? DDI_RESULT_OK : DDI_RESULT_SETTINGS_FAILED;
}

// ---- Creation and reset -------------------------------------------------------------

uint32_t Dx9CreateOrReset(Dx9Device* d) {
    pReleaseDefaultPool(d);
    ASSERTMSG(Dx9BindGet() != nullptr, "no Direct3D 9 interface");
    D3DPRESENT_PARAMETERS pp;
    bool dialogRead = false;
    pBuildPresentation(d, &pp, &dialogRead);
    D3DFORMAT formats[2] = {D3DFMT_D24S8, D3DFMT_D16};
    uint32_t formatCount = 2;
    if (d->mode != DX9_MODE_FULLSCREEN && (d->adapter.compat & DX9_COMPAT_WINDOWED_D16)) {
        formats[0] = D3DFMT_D16;
        formatCount = 1;
    }
    bool reset = d->d3d != nullptr;
    if (reset) {
        Dx9ReleaseSurfaces(d, false);
        Dx9TexReleaseAll(d, 0);
    }
    bool software =
        (d->adapter.compat & DX9_COMPAT_SOFTWARE_VP) || !(d->adapter.caps & DX9_CAP_VS_11);
    if (!GrDxResetOrCreate(d, &pp, formats, formatCount, software,
                           [d, &pp](DWORD behaviour) { return pCreateDevice(d, behaviour, &pp); }))
        return 0;
    if (reset) d->resetDone = true;
    d->lost = false;
    d->stencil = pp.AutoDepthStencilFormat == D3DFMT_D24S8;
    if (d->mode == DX9_MODE_FULLSCREEN) d->d3d->SetDialogBoxMode(d->dialogSetting ? TRUE : FALSE);
    DX9_CHECK(d->d3d->GetDisplayMode(0, &d->displayMode));
    d->depthFormat = pp.AutoDepthStencilFormat;
    d->textureBudget = d->adapter.videoMemory;
    d->msType = pp.MultiSampleType;
    d->msQuality = pp.MultiSampleQuality;
    DX9_CHECK(d->d3d->SetRenderState(D3DRS_NORMALIZENORMALS,
                                     (d->adapter.caps & DX9_CAP_HW_TNL) ? TRUE : FALSE));
    DX9_CHECK(d->d3d->SetRenderState(D3DRS_DITHERENABLE,
                                     Dx9IsFormat32(pp.BackBufferFormat) ? FALSE : TRUE));
    DX9_CHECK(d->d3d->SetRenderState(D3DRS_LOCALVIEWER, FALSE));
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    DX9_CHECK(d->d3d->SetMaterial(&m));
    Dx9ApplyGamma(d);
    Dx9ResetDrawState(d);
    Dx9ResetDeviceStates(d);
    if (reset)
        Dx9TexRebuild(d);
    else
        Dx9TexProbeFormats(d);
    Dx9ReportSetting(d, d->mode, DX9_SET_FLAGS,
                     d->adapter.caps | (d->stencil ? uint32_t{DX9_CAP_STENCIL} : 0u));
    if (reset) {
        OsInputMsg msg{reinterpret_cast<uintptr_t>(d->window), DX9_MSG_DEVICE_RESET, 0, 0, 0};
        OsInputPostMessage(&msg);
        if (d->cb && d->cb->deviceNotifyReset) d->cb->deviceNotifyReset(d->id);
    }
    return 1;
}

uint32_t Dx9BeginScene(Dx9Device* d) {
    if (d->inScene) return DDI_RESULT_OK;
    if (d->lost && Dx9ApplySettings(d, DX9_CHANGE_RECOVER) == 0) return DDI_RESULT_LOST;
    if (d->lost) return DDI_RESULT_LOST;
    ASSERTMSG(d->d3d != nullptr, "scene without a Direct3D device");
    if (FAILED(d->d3d->BeginScene())) return DDI_RESULT_LOST;
    d->inScene = true;
    return DDI_RESULT_OK;
}

void Dx9EndScene(Dx9Device* d) { GrDxEndScene(d); }

uint32_t Dx9OpRecreate(Dx9Device* d) {
    ASSERTMSG(d->d3d != nullptr, "re-creation without a Direct3D device");
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    Dx9EndScene(d);
    if (d->lost || (d->adapter.compat & DX9_COMPAT_NO_RECREATE)) return DDI_RESULT_OK;
    Dx9CreateOrReset(d);
    return DDI_RESULT_OK;
}

// ---- Gamma ---------------------------------------------------------------------------

void Dx9BuildGammaRamp(float g, const D3DGAMMARAMP& current, D3DGAMMARAMP* out) {
    // The ramp holds red, green and blue tables of 256 words back to back.
    static_assert(sizeof(D3DGAMMARAMP) == sizeof(uint16_t) * 3 * 256, "gamma ramp layout");
    GrDxGammaRamp(g, reinterpret_cast<const uint16_t(*)[256]>(&current),
                  reinterpret_cast<uint16_t(*)[256]>(out));
}

void Dx9ApplyGamma(Dx9Device* d) {
    GrDxApplyGamma<D3DGAMMARAMP>(
        d, DX9_CAP_GAMMA, [d](D3DGAMMARAMP* ramp) { d->d3d->GetGammaRamp(0, ramp); },
        [d](const D3DGAMMARAMP* ramp) { d->d3d->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, ramp); });
}
