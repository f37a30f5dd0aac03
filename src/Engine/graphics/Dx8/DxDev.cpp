// The Direct3D 8 device record and the life of the device inside it:
// creation from the display settings, their application, lost devices and
// the reset that recovers them, the scene bracket, re-creation, gamma, fog,
// the shadowed shader constants, viewport, clip planes and destruction.

#include <cstdio>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "client/core/EdError.h"
#include "platform/OsInput.h"

namespace {

// Change-mask bits of settings 12 (texture filtering) and 14 (linear mip filtering).
constexpr uint32_t kChangeFiltering = 0x24000;
// Change-mask bits after which the fog is sent again.
constexpr uint32_t kChangeFog = 0x20c0;

// Fog constant registers of the vertex shaders.
constexpr uint32_t kRegFogColor = 66;
constexpr uint32_t kRegFogRange = 67;
constexpr uint32_t kRegHeightBand = 68;

struct DxDevState {
    uint32_t windows = 0;   // devices whose mode is not 1
    bool applying = false;  // settings application or destruction running
    bool reported = false;  // the device report has been written
};

DxDevState& pState() {
    static DxDevState s;
    return s;
}

float pF32(const uint32_t* record, uint32_t word) { return ByteReader(record + word, 4).F32(); }

void pSetMode(DxDevice* d, uint32_t mode) { GrDxSetMode(d, mode, pState().windows); }

// What a reset loses: the cursor, the buffers, every shader, the
// default-pool textures and the extra depth surface.
void pReleaseDefaultPool(DxDevice* d) {
    DxDestroyCursor(d);
    DxReleaseBuffers(d);
    DxShadReleaseAll(d);
    DxTexReleaseAll(d, 0);
    if (d->extraDepth) d->extraDepth->Release();
    d->extraDepth = nullptr;
    d->extraWidth = 0;
    d->extraHeight = 0;
}

HRESULT pCreateDevice(DxDevice* d, DWORD behaviour, D3DPRESENT_PARAMETERS* pp) {
    IDirect3D8* d3d = DxBindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 8 interface");
    IDirect3DDevice8* device = nullptr;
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
        D3DADAPTER_IDENTIFIER8 id{};
        DX_CHECK(d3d->GetAdapterIdentifier(d->adapter.ordinal, D3DENUM_NO_WHQL_LEVEL, &id));
        char text[512];
        GrDxFormatDeviceReport(text, sizeof(text), id, d->adapter.compat, DxVideoMemory64());
        EdAddReportInfo("DirectX Device Info", text);
    }
    return hr;
}

void pBuildPresentation(DxDevice* d, D3DPRESENT_PARAMETERS* pp) {
    *pp = D3DPRESENT_PARAMETERS{};
    uint32_t w = static_cast<uint32_t>(d->client.right - d->client.left);
    uint32_t h = static_cast<uint32_t>(d->client.bottom - d->client.top);
    pp->BackBufferWidth = w ? w : 1;
    pp->BackBufferHeight = h ? h : 1;
    if (d->mode == DX_MODE_FULLSCREEN) {
        uint32_t bits =
            DxGetSetting(d, DX_SET_BITS, GrDxIsFormat32(d->desktopMode.Format) ? 32 : 16);
        bits = bits > 16 ? 32 : 16;
        DxReportSetting(d, DX_MODE_FULLSCREEN, DX_SET_BITS, bits);
        pp->BackBufferFormat = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        pp->FullScreen_RefreshRateInHz = DxGetSetting(d, DX_SET_REFRESH, 0);
        pp->Windowed = FALSE;
        bool isSet = false;
        uint32_t vsync = DxGetSetting(d, DX_SET_VSYNC, 0, &isSet);
        pp->FullScreen_PresentationInterval =
            !isSet ? D3DPRESENT_INTERVAL_DEFAULT
                   : (vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE);
    } else {
        pp->BackBufferFormat = d->desktopMode.Format;
        pp->Windowed = TRUE;
    }
    pp->BackBufferCount = 0;
    uint32_t level = 0;
    if (!(d->adapter.compat & DX_COMPAT_NO_MULTISAMPLE))
        level = DxGetSetting(d, DX_SET_MULTISAMPLE, 0) & 3;
    static const D3DMULTISAMPLE_TYPE kTypes[4] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                  D3DMULTISAMPLE_3_SAMPLES,
                                                  D3DMULTISAMPLE_4_SAMPLES};
    pp->MultiSampleType = kTypes[level];
    pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp->hDeviceWindow = d->window;
    pp->EnableAutoDepthStencil = TRUE;
    pp->Flags = 0;
}

}  // namespace

uint32_t& DxWindowCount() { return pState().windows; }
bool& DxApplyingSettings() { return pState().applying; }

void DxDevShutdown() { pState() = DxDevState{}; }

uint32_t DxGetSetting(DxDevice* d, uint32_t id, uint32_t fallback, bool* isSet) {
    return GrDxGetSetting(d, id, fallback, isSet);
}

void DxReportSetting(DxDevice* d, uint32_t mode, uint32_t id, uint32_t value) {
    GrDxReportSetting(d, mode, id, value);
}

// ---- Record creation and destruction ------------------------------------------------

uint32_t DxCreateDeviceRecord(DxDevice* d, const uint32_t* record) {
    d->mode = DX_MODE_HIDDEN;
    ByteReader r(record, record[0]);
    r.Skip(8);
    uint32_t adapter = r.U32();
    d->cb = reinterpret_cast<const DdiCallbacks*>(DdiGetPtr(r));
    if (!DxBindAcquire()) return DDI_RESULT_NO_LIBRARY;
    if (!DxGetAdapterInfo(adapter, &d->adapter)) return DDI_RESULT_NO_DEVICE;
    if (!DxCreateWindow(d)) return DDI_RESULT_NO_DEVICE;
    GrDxInitRecord(d);
    d->fogDirty = DX_FOG_ALL;
    pSetMode(d, DX_MODE_WINDOWED);
    return DDI_RESULT_OK;
}

uint32_t DxDestroyDevice(DxDevice* d) {
    DxDevState& s = pState();
    ASSERTMSG(!s.applying, "device destroyed while settings are applied");
    s.applying = true;
    pReleaseDefaultPool(d);
    DxTexReleaseAll(d, 1);
    DxTexDestroy(d);
    DxBufDestroy(d);
    DxShaderDestroy(d);
    DxVsDestroy(d);
    DxReleaseSurfaces(d, true);
    if (d->window) {
        DestroyWindow(d->window);
        ASSERTMSG(d->window == nullptr, "WM_DESTROY did not clear the window");
    } else {
        ASSERTMSG(d->mode == DX_MODE_HIDDEN, "device without a window in a visible mode");
    }
    s.applying = false;
    DxBindRelease();
    return DDI_RESULT_OK;
}

// ---- Display settings ---------------------------------------------------------------

void DxCaptureDesktop(DxDevice* d) {
    IDirect3D8* d3d = DxBindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 8 interface");
    DX_CHECK(d3d->GetAdapterDisplayMode(d->adapter.ordinal, &d->desktopMode));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &d->workArea, 0);
}

uint32_t DxApplySettings(DxDevice* d, uint32_t mask) {
    if (d->window == nullptr) return 0;
    if (d->inScene) DxEndScene(d);
    DxDevState& s = pState();
    ASSERTMSG(!s.applying, "nested application of display settings");
    s.applying = true;
    if (d->mode == DX_MODE_WINDOWED) DxCaptureDesktop(d);
    GrDxSelectMode(d, DX_COMPAT_NO_WINDOWED, s.windows);
    if (mask & DX_CHANGE_TITLE) {
        const char* name = d->cb && d->cb->deviceGetName ? d->cb->deviceGetName(d->id) : nullptr;
        SetWindowTextA(d->window, name ? name : "Untitled");
    }
    if (mask & DX_CHANGE_FRAME_CAP)
        d->frameInterval = GrDxFrameInterval(DxGetSetting(d, DX_SET_FRAME_CAP, 0));
    if ((mask & DX_CHANGE_RESET) && !IsIconic(d->window)) {
        DxApplyWindowStyle(d);
        DxComputeClientRect(d);
        uint32_t ok = DxCreateOrReset(d);
        GrDxNoteBackBuffer<D3DSURFACE_DESC>(d, [d](auto** back) {
            return d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back);
        });
        if (!ok) {
            s.applying = false;
            return 0;
        }
        DxMoveWindow(d);
        ShowWindow(d->window, d->mode == DX_MODE_HIDDEN ? SW_HIDE : SW_SHOW);
    } else if (mask & DX_CHANGE_POSITION) {
        DxComputeClientRect(d);
        DxMoveWindow(d);
    }
    if (!d->lost && d->d3d) {
        if (mask & 0x2082) DxSetClipPlanes(d, nullptr);
        if (mask & 0x2080) DxBuildCursor(d);
        if (mask & 0x20a0) DxApplyGamma(d);
        if (mask & 0x42080) DxApplyViewport(d);
        if (mask & kChangeFog) DxApplyFog(d);
    }
    if (mask & kChangeFiltering) {
        d->linearMip =
            DxGetSetting(d, DX_SET_LINEAR_MIP, 0) != 0 && (d->adapter.caps & DX_CAP_LINEAR_MIP);
        // Stage programs bake the filters into their shaders: build them anew.
        DxShadReleaseAll(d);
        DxVsResetConsts(d);
    }
    if (mask & DX_CHANGE_REDUCTION) DxTexSetReduction(d, DxGetSetting(d, DX_SET_REDUCTION, 0));
    s.applying = false;
    return 1;
}

uint32_t DxOpApplySettings(DxDevice* d, const uint32_t* record) {
    ASSERTMSG(DxBindGet() != nullptr, "no Direct3D 8 interface");
    if (d->window == nullptr) return DDI_RESULT_OK;
    return DxApplySettings(d, record[2]) ? DDI_RESULT_OK : DDI_RESULT_SETTINGS_FAILED;
}

// ---- Creation and reset -------------------------------------------------------------

uint32_t DxCreateOrReset(DxDevice* d) {
    pReleaseDefaultPool(d);
    ASSERTMSG(DxBindGet() != nullptr, "no Direct3D 8 interface");
    D3DPRESENT_PARAMETERS pp;
    pBuildPresentation(d, &pp);
    D3DFORMAT formats[2] = {D3DFMT_D24S8, D3DFMT_D16};
    uint32_t formatCount = 2;
    if (d->mode != DX_MODE_FULLSCREEN && (d->adapter.compat & DX_COMPAT_WINDOWED_D16)) {
        formats[0] = D3DFMT_D16;
        formatCount = 1;
    }
    bool reset = d->d3d != nullptr;
    if (reset) {
        DxReleaseSurfaces(d, false);
    }
    bool software = (d->adapter.compat & DX_COMPAT_SOFTWARE_VP) != 0;
    if (!GrDxResetOrCreate(d, &pp, formats, formatCount, software,
                           [d, &pp](DWORD behaviour) { return pCreateDevice(d, behaviour, &pp); }))
        return 0;
    if (reset) d->resetDone = true;
    d->lost = false;
    d->stencil = pp.AutoDepthStencilFormat == D3DFMT_D24S8;
    DX_CHECK(d->d3d->GetDisplayMode(&d->displayMode));
    d->depthFormat = pp.AutoDepthStencilFormat;
    d->textureBudget = d->adapter.videoMemory;
    d->msType = pp.MultiSampleType;
    DX_CHECK(d->d3d->SetRenderState(D3DRS_NORMALIZENORMALS,
                                    (d->adapter.caps & DX_CAP_HW_TNL) ? TRUE : FALSE));
    DX_CHECK(d->d3d->SetRenderState(D3DRS_DITHERENABLE,
                                    GrDxIsFormat32(pp.BackBufferFormat) ? FALSE : TRUE));
    DX_CHECK(d->d3d->SetRenderState(D3DRS_LOCALVIEWER, FALSE));
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    DX_CHECK(d->d3d->SetMaterial(&m));
    // The device forgot the constants: the shadows must not hide a change.
    std::memset(d->psConsts, 0, sizeof(d->psConsts));
    std::memset(d->vsConsts, 0, sizeof(d->vsConsts));
    DxResetDrawState(d);
    DxVsResetConsts(d);
    if (reset)
        DxTexRebuild(d);
    else
        DxTexProbeFormats(d);
    DxApplyGamma(d);
    DxReportSetting(d, d->mode, DX_SET_FLAGS,
                    d->adapter.caps | (d->stencil ? uint32_t{DX_CAP_STENCIL} : 0u));
    if (reset) {
        OsInputMsg msg{reinterpret_cast<uintptr_t>(d->window), DX_MSG_DEVICE_RESET, 0, 0, 0};
        OsInputPostMessage(&msg);
        if (d->cb && d->cb->deviceNotifyReset) d->cb->deviceNotifyReset(d->id);
    }
    d->fogDirty = DX_FOG_ALL;
    DxApplyFog(d);
    return 1;
}

uint32_t DxBeginScene(DxDevice* d) {
    if (d->inScene) return DDI_RESULT_OK;
    if (d->lost && DxApplySettings(d, DX_CHANGE_RECOVER) == 0) return DDI_RESULT_LOST;
    if (d->lost) return DDI_RESULT_LOST;
    ASSERTMSG(d->d3d != nullptr, "scene without a Direct3D device");
    DX_CHECK(d->d3d->BeginScene());
    d->inScene = true;
    return DDI_RESULT_OK;
}

void DxEndScene(DxDevice* d) { GrDxEndScene(d); }

uint32_t DxOpRecreate(DxDevice* d) {
    ASSERTMSG(d->d3d != nullptr, "re-creation without a Direct3D device");
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    if (!d->lost) DxCreateOrReset(d);
    return DDI_RESULT_OK;
}

// ---- Gamma ---------------------------------------------------------------------------

void DxApplyGamma(DxDevice* d) {
    GrDxApplyGamma<D3DGAMMARAMP>(
        d, DX_CAP_GAMMA, [d](D3DGAMMARAMP* ramp) { d->d3d->GetGammaRamp(ramp); },
        [d](const D3DGAMMARAMP* ramp) { d->d3d->SetGammaRamp(0 /* no calibration */, ramp); });
}

// ---- Viewport and clip planes ------------------------------------------------------

uint32_t DxApplyViewport(DxDevice* d) {
    uint32_t w = d->bbWidth;
    uint32_t h = d->bbHeight;
    if (d->renderTarget != 0xFFFFFFFFu) {
        uint32_t format = 0;
        uint32_t size[2] = {};
        IDirect3DSurface8* surface = nullptr;
        if (DxTexSurfaceHook()(d, d->renderTarget, 0, 0, &format, size, &surface) ==
                DDI_RESULT_OK &&
            size[0] && size[1]) {
            w = size[0];
            h = size[1];
        }
        if (surface) surface->Release();
    }
    uint32_t r[4];
    GrDxViewportRect(d->viewport, w, h, r);
    D3DVIEWPORT8 vp{r[0], r[1], r[2], r[3], 0.0f, 1.0f};
    return FAILED(d->d3d->SetViewport(&vp)) ? DDI_RESULT_NOT_POSSIBLE : DDI_RESULT_OK;
}

uint32_t DxSetClipPlanes(DxDevice* d, const float* m) {
    d->clipActive = d->clipCount;
    if (d->adapter.compat & DX_COMPAT_NO_CLIP_PLANES) return DDI_RESULT_OK;
    if (m == nullptr) d->clipSpace = 0xFFFFFFFFu;
    bool ok = true;
    for (uint32_t i = 0; i < d->clipCount; ++i) {
        const float* p = &d->clipPlanes[i * 4];
        float q[4];
        for (uint32_t j = 0; j < 4; ++j)
            q[j] = m ? p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j] : p[j];
        ok = SUCCEEDED(d->d3d->SetClipPlane(i, q)) && ok;
    }
    DWORD mask = d->clipCount >= 32 ? 0xFFFFFFFFu : (1u << d->clipCount) - 1;
    ok = SUCCEEDED(d->d3d->SetRenderState(D3DRS_CLIPPLANEENABLE, mask)) && ok;
    return ok ? DDI_RESULT_OK : DDI_RESULT_NOT_POSSIBLE;
}

void DxSetClipPlaneSpace(DxDevice* d, const float* matrix, uint32_t space) {
    ASSERTMSG(space == 0xFFFFFFFFu || matrix != nullptr, "clip-plane space without a matrix");
    d->clipSpace = space;
    DxSetClipPlanes(d, matrix);
}

uint32_t DxGetClipPlaneSpace(const DxDevice* d) { return d->clipSpace; }

// ---- Fog ---------------------------------------------------------------------------

uint32_t DxOpFog(DxDevice* d, const uint32_t* record) {
    if (d->lost) return DDI_RESULT_LOST;
    uint32_t color = record[2];
    float start = pF32(record, 3);
    float end = pF32(record, 4);
    bool on = GrDxFogIsOn(start, end);
    if (on != d->fogOn) {
        d->fogOn = on;
        d->fogDirty |= DX_FOG_SWITCH;
    }
    if (on) {
        if (color != d->fogColor) {
            d->fogColor = color;
            d->fogDirty |= DX_FOG_COLOR;
        }
        if (start != d->fogStart) {
            d->fogStart = start;
            d->fogDirty |= DX_FOG_START;
        }
        if (end != d->fogEnd) {
            d->fogEnd = end;
            d->fogDirty |= DX_FOG_END;
        }
    }
    if (record[5] == 0) return DDI_RESULT_OK;
    ASSERTMSG(d->d3d != nullptr, "fog without a Direct3D device");
    DxApplyFog(d);
    return DDI_RESULT_OK;
}

uint32_t DxOpFogHeight(DxDevice* d, const uint32_t* record) {
    if (d->adapter.compat & DX_COMPAT_NO_HEIGHT_FOG) return DDI_RESULT_OK;
    float low = pF32(record, 2);
    float high = pF32(record, 3);
    d->heightOn = (d->adapter.caps & DX_CAP_VS_11) && low < high;
    d->heightLow = low;
    d->heightHigh = high;
    if (record[4] == 0) return DDI_RESULT_OK;
    ASSERTMSG(d->d3d != nullptr, "fog without a Direct3D device");
    if (d->lost) return DDI_RESULT_OK;
    DxApplyFog(d);
    return DDI_RESULT_OK;
}

void DxApplyFog(DxDevice* d) {
    if (d->fogDirty & DX_FOG_SWITCH)
        DX_CHECK(
            d->d3d->SetRenderState(D3DRS_FOGVERTEXMODE, d->fogOn ? D3DFOG_LINEAR : D3DFOG_NONE));
    auto bits = [](float f) {
        DWORD b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    if (d->fogDirty & DX_FOG_END) DX_CHECK(d->d3d->SetRenderState(D3DRS_FOGEND, bits(d->fogEnd)));
    if (d->fogDirty & DX_FOG_START)
        DX_CHECK(d->d3d->SetRenderState(D3DRS_FOGSTART, bits(d->fogStart)));
    if (d->fogOn) {
        float v[4];
        GrDxFogRange(d->fogStart, d->fogEnd, v);
        DxSetVsConsts(d, kRegFogRange, 1, v);
        GrDxFogColor(d->fogColor, v);
        DxSetVsConsts(d, kRegFogColor, 1, v);
        if (d->heightOn) {
            GrDxHeightBand(d->heightLow, d->heightHigh, v);
            DxSetVsConsts(d, kRegHeightBand, 1, v);
        }
    }
    d->fogDirty = 0;
}

// ---- Shadowed constants --------------------------------------------------------------

void DxSetPsConst(DxDevice* d, uint32_t reg, const float value[4]) {
    ASSERTMSG(reg < DX_PS_CONSTS, "pixel-shader constant out of range");
    float* shadow = d->psConsts[reg];
    if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] &&
        shadow[3] == value[3])
        return;
    std::memcpy(shadow, value, 16);
    DX_CHECK(d->d3d->SetPixelShaderConstant(reg, value, 1));
}

void DxSetVsConsts(DxDevice* d, uint32_t reg, uint32_t count, const float* values) {
    ASSERTMSG(reg + count <= DX_VS_CONSTS, "vertex-shader constants out of range");
    if (std::memcmp(d->vsConsts[reg], values, 16 * count) == 0) return;
    ASSERTMSG(reg < 75, "vertex-shader constant register out of range");
    DX_CHECK(d->d3d->SetVertexShaderConstant(reg, values, count));
    std::memcpy(d->vsConsts[reg], values, 16 * count);
}
