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
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxDevLife.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "platform/OsInput.h"

namespace {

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

struct LifeTraits {
    using Device = DxDevice;
    using PresentParams = D3DPRESENT_PARAMETERS;
    using Surface = IDirect3DSurface8;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Material = D3DMATERIAL8;
    using RenderState = D3DRENDERSTATETYPE;
    using Format = D3DFORMAT;
    using DevType = D3DDEVTYPE;
    using Identifier = D3DADAPTER_IDENTIFIER8;
    static constexpr uint32_t kCompatNoWindowed = DX_COMPAT_NO_WINDOWED;
    static constexpr uint32_t kCompatWindowedD16 = DX_COMPAT_WINDOWED_D16;
    static constexpr uint32_t kCapHwTnl = DX_CAP_HW_TNL;
    static constexpr uint32_t kCapStencil = DX_CAP_STENCIL;
    static constexpr uint32_t kCapLinearMip = DX_CAP_LINEAR_MIP;
    static constexpr uint32_t kChangeReset = DX_CHANGE_RESET;
    static constexpr const char* kNoInterface = "no Direct3D 8 interface";

    static uint32_t& WindowCount() { return pState().windows; }
    static bool& Applying() { return pState().applying; }
    static bool& Reported() { return pState().reported; }
    static uint64_t VideoMemory64() { return DxVideoMemory64(); }
    static IDirect3D8* BindGet() { return DxBindGet(); }
    static void BindRelease() { DxBindRelease(); }
    static void EndScene(Device* d) { DxEndScene(d); }
    static void CaptureDesktop(Device* d) { DxCaptureDesktop(d); }
    static void ApplyWindowStyle(Device* d) { DxApplyWindowStyle(d); }
    static void ComputeClientRect(Device* d) { DxComputeClientRect(d); }
    static void MoveWindow(Device* d) { DxMoveWindow(d); }
    static void DestroyCursor(Device* d) { DxDestroyCursor(d); }
    static void BuildCursor(Device* d) { DxBuildCursor(d); }
    static void ReleaseBuffers(Device* d) { DxReleaseBuffers(d); }
    static void ReleaseSurfaces(Device* d, bool all) { DxReleaseSurfaces(d, all); }
    static void TexReleaseAll(Device* d, uint32_t all) { DxTexReleaseAll(d, all); }
    static void TexRebuild(Device* d) { DxTexRebuild(d); }
    static void TexProbeFormats(Device* d) { DxTexProbeFormats(d); }
    static void TexSetReduction(Device* d, uint32_t v) { DxTexSetReduction(d, v); }
    static void SetClipPlanes(Device* d, const float* m) { DxSetClipPlanes(d, m); }
    static void ApplyGamma(Device* d) { DxApplyGamma(d); }
    static void ApplyViewport(Device* d) { DxApplyViewport(d); }
    static void BuildPresentation(Device* d, PresentParams* pp) { pBuildPresentation(d, pp); }
    static bool SoftwareVp(Device* d) { return (d->adapter.compat & DX_COMPAT_SOFTWARE_VP) != 0; }
    static void Identify(IDirect3D8* d3d, uint32_t ordinal, Identifier* id) {
        DX_CHECK(d3d->GetAdapterIdentifier(ordinal, D3DENUM_NO_WHQL_LEVEL, id));
    }
    static HRESULT GetBackBuffer(Device* d, Surface** back) {
        return d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back);
    }
    // Every shader and the default-pool textures go with a reset.
    static void ReleaseLost(Device* d) {
        DxShadReleaseAll(d);
        DxTexReleaseAll(d, 0);
    }
    static void ReleaseForReset(Device* d) { DxReleaseSurfaces(d, false); }
    static void AfterCreate(Device* d, PresentParams*) {
        DX_CHECK(d->d3d->GetDisplayMode(&d->displayMode));
    }
    // The device forgot the constants: the shadows must not hide a change.
    static void RestoreStates(Device* d) {
        std::memset(d->psConsts, 0, sizeof(d->psConsts));
        std::memset(d->vsConsts, 0, sizeof(d->vsConsts));
        DxResetDrawState(d);
        DxVsResetConsts(d);
    }
    static void Finish(Device* d) {
        d->fogDirty = DX_FOG_ALL;
        DxApplyFog(d);
    }
    static void DestroyCaches(Device* d) {
        DxTexDestroy(d);
        DxBufDestroy(d);
        DxShaderDestroy(d);
        DxVsDestroy(d);
    }
    static void ApplyEarly(Device*, uint32_t) {}
    static void ApplyWithoutReset(Device*, uint32_t) {}
    static void ApplyAfterReset(Device* d, uint32_t mask) {
        if (mask & kGrDxChangeFog) DxApplyFog(d);
    }
    // Stage programs bake the filters into their shaders: build them anew.
    static void RebuildFiltered(Device* d) {
        DxShadReleaseAll(d);
        DxVsResetConsts(d);
    }
    static void ApplyLate(Device*, uint32_t) {}
};

using Life = GrDxDevLife<LifeTraits>;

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

uint32_t DxDestroyDevice(DxDevice* d) { return Life::Destroy(d); }

// ---- Display settings ---------------------------------------------------------------

void DxCaptureDesktop(DxDevice* d) {
    IDirect3D8* d3d = DxBindGet();
    ASSERTMSG(d3d != nullptr, "no Direct3D 8 interface");
    DX_CHECK(d3d->GetAdapterDisplayMode(d->adapter.ordinal, &d->desktopMode));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &d->workArea, 0);
}

uint32_t DxApplySettings(DxDevice* d, uint32_t mask) { return Life::ApplySettings(d, mask); }

uint32_t DxOpApplySettings(DxDevice* d, const uint32_t* record) {
    return Life::OpApplySettings(d, record);
}

// ---- Creation and reset -------------------------------------------------------------

uint32_t DxCreateOrReset(DxDevice* d) { return Life::CreateOrReset(d); }

// A failed BeginScene reports the device lost, as in the Direct3D 9 back end.
uint32_t DxBeginScene(DxDevice* d) { return Life::BeginScene(d); }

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
    // The registers are kept in the constant shadow too: programs that read
    // the fog constants by id upload them from there.
    auto set = [d](uint32_t reg, const float v[4]) {
        DxSetVsConsts(d, reg, 1, v);
        DxSetVsReg1(d, reg, v);
    };
    if (d->fogOn) {
        float v[4];
        GrDxFogRange(d->fogStart, d->fogEnd, v);
        set(kRegFogRange, v);
        GrDxFogColor(d->fogColor, v);
        set(kRegFogColor, v);
        if (d->heightOn) {
            GrDxHeightBand(d->heightLow, d->heightHigh, v);
            set(kRegHeightBand, v);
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
