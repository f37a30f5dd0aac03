// The Direct3D 9 back end's entry: the device table, the owner thread, the
// walk over a buffer of command records, the dispatch by opcode and the
// small handlers that only store or forward state.

#include "Engine/graphics/Dx9/Dx9Ddi.h"

#include <float.h>

#include <cmath>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxClip.h"
#include "Engine/graphics/DxCommon/GrDxDdi.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "platform/ImeInput.h"

namespace {

using Dx9DdiState = GrDxDdiTable<Dx9Device, Dx9Hooks>;

Dx9DdiState& pState() {
    static Dx9DdiState s;
    return s;
}

void pTrim() { pState().Trim(); }

struct ClipTraits {
    using Device = Dx9Device;
    static constexpr uint32_t kCompatNoClipPlanes = DX9_COMPAT_NO_CLIP_PLANES;
    static constexpr D3DRENDERSTATETYPE kClipPlaneEnable = D3DRS_CLIPPLANEENABLE;
};

using Clip = GrDxClip<ClipTraits>;

float pF32(const uint32_t* record, uint32_t word) { return ByteReader(record + word, 4).F32(); }

uint32_t pClear(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "clear without a Direct3D device");
    uint32_t result = Dx9BeginScene(d);
    if (result != DDI_RESULT_OK) return result;
    uint32_t flags = record[2];
    DWORD clear = 0;
    if ((flags & 1) ||
        (d->renderTarget == 0xFFFFFFFFu && (d->adapter.compat & DX9_COMPAT_CLEAR_TARGET)))
        clear |= D3DCLEAR_TARGET;
    if (flags & 2) clear |= D3DCLEAR_ZBUFFER;
    if ((flags & 4) && d->stencil) clear |= D3DCLEAR_STENCIL;
    ASSERTMSG(!(clear & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || !d->noDepth,
              "depth clear on a target without depth");
    d->d3d->Clear(0, nullptr, clear, record[3], 1.0f, 0);
    return DDI_RESULT_OK;
}

uint32_t pClipPlanes(Dx9Device* d, const uint32_t* record, uint32_t size) {
    ASSERTMSG(d->d3d != nullptr, "clip planes without a Direct3D device");
    uint32_t apply = record[2];
    uint32_t n = record[3];
    ASSERTMSG(size >= 16 && n <= (size - 16) / 16, "clip-plane record too short");
    d->clipPlanes.Clear();
    d->clipPlanes.GrowCount(n * 4);
    for (uint32_t i = 0; i < n * 4; ++i) d->clipPlanes[i] = pF32(record, 4 + i);
    d->clipCount = n;
    if (apply == 0 || d->lost) return DDI_RESULT_OK;
    Dx9SetClipPlanes(d, nullptr);
    return DDI_RESULT_OK;
}

uint32_t pClearFlags(Dx9Device* d, const uint32_t* record) {
    uint32_t bits = record[2];
    ASSERTMSG(bits & 0x181000u, "device flags that cannot be cleared");
    if (bits & DX9_CAP_VS_11) bits |= DX9_CAP_VS_USABLE;
    d->adapter.caps &= ~bits;
    uint32_t mode = d->mode;
    uint32_t value = d->adapter.caps | (d->stencil ? uint32_t{DX9_CAP_STENCIL} : 0u);
    if (d->cb && d->cb->deviceGetMode) d->cb->deviceGetMode(d->id, &mode);
    Dx9ReportSetting(d, mode, DX9_SET_FLAGS, value);
    return DDI_RESULT_OK;
}

uint32_t pDriverStatus(Dx9Device* d, const uint32_t* record) {
    uint32_t capacity = record[2];
    ByteReader r(record, record[0]);
    r.Skip(12);
    auto* ok = reinterpret_cast<uint32_t*>(DdiGetPtr(r));
    auto* name = reinterpret_cast<char16_t*>(DdiGetPtr(r));
    if (ok) *ok = (d->adapter.compat & DX9_COMPAT_OLD_DRIVER) ? 0 : 1;
    if (name && capacity) {
        uint32_t i = 0;
        for (; i + 1 < capacity && d->adapter.vendorName[i]; ++i)
            name[i] = d->adapter.vendorName[i];
        name[i] = 0;
    }
    return DDI_RESULT_OK;
}

uint32_t pGetWindow(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(Dx9BindGet() != nullptr, "no Direct3D 9 interface");
    ByteReader r(record, record[0]);
    r.Skip(8);
    auto* out = reinterpret_cast<uintptr_t*>(DdiGetPtr(r));
    if (out) *out = reinterpret_cast<uintptr_t>(d->window);
    return DDI_RESULT_OK;
}

uint32_t pFog(Dx9Device* d, const uint32_t* record) {
    float start = pF32(record, 3);
    float end = pF32(record, 4);
    d->fogOn = Dx9FogIsOn(start, end);
    if (!d->fogOn) return DDI_RESULT_OK;
    uint32_t c = record[2];
    d->fogColor = c;
    d->fogStart = start;
    d->fogEnd = end;
    float range[4];
    GrDxFogRange(start, end, range);
    d->fogScale = range[2];
    d->fogOffset = range[3];
    GrDxFogColor(c, d->fogColorF);
    return DDI_RESULT_OK;
}

uint32_t pFogHeight(Dx9Device* d, const uint32_t* record) {
    if (d->adapter.compat & DX9_COMPAT_NO_HEIGHT_FOG) return DDI_RESULT_OK;
    float low = pF32(record, 2);
    float high = pF32(record, 3);
    d->heightOn = low < high;
    if (d->heightOn) GrDxHeightBand(low, high, d->heightBand);
    return DDI_RESULT_OK;
}

uint32_t pIme(Dx9Device* d, const uint32_t* record) {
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

uint32_t pViewport(Dx9Device* d, const uint32_t* record) {
    for (uint32_t i = 0; i < 4; ++i) d->viewport[i] = pF32(record, 2 + i);
    if (record[6] == 0) return DDI_RESULT_OK;
    ASSERTMSG(d->d3d != nullptr, "viewport without a Direct3D device");
    if (d->lost) return DDI_RESULT_OK;
    Dx9ApplyViewport(d);
    return DDI_RESULT_OK;
}

uint32_t pReleaseNotice(Dx9Device* d, const uint32_t* record) {
    switch (record[2]) {
        case 4:  // geoset indices
            Dx9ReleaseGeosetIndices(d, record[3]);
            break;
        case 5:  // geoset vertices
            Dx9ReleaseGeosetVertices(d, record[3]);
            break;
        case 7:  // performance graph
            Dx9OverlayRelease(d, record[3]);
            break;
        case 8:  // material description
            Dx9ReleaseProgram(d, record[3]);
            break;
        case 11:  // texture
            if (d->tex) Dx9TexDestroyId(d, record[3]);
            break;
        default:
            ASSERTMSG(false, "release notice of an unknown id type");
    }
    return DDI_RESULT_OK;
}

}  // namespace

Dx9Device* Dx9DdiGetDevice(uint32_t deviceId) { return pState().Get(deviceId); }

const Dx9Hooks& Dx9GetHooks() { return pState().hooks; }

void Dx9SetHooks(const Dx9Hooks* hooks) { pState().hooks = hooks ? *hooks : Dx9Hooks{}; }

Dx9TexSurfaceProc Dx9TexSurfaceHook() {
    return pState().hooks.texSurface ? pState().hooks.texSurface : Dx9TexGetSurface;
}

void Dx9Shutdown() {
    Dx9DdiState& s = pState();
    for (Dx9Device* d : s.devices) ASSERTMSG(d == nullptr, "Direct3D 9 device alive at shutdown");
    s.devices.Free();
    s.owner = 0;
    s.hooks = Dx9Hooks{};
    Dx9BindShutdown();
    Dx9DevShutdown();
    Dx9BufShutdown();
    Dx9DrawShutdown();
}

CDx9Precision::CDx9Precision() {
#if defined(__i386__)
    m_saved = _controlfp(0, 0) & _MCW_PC;
    _controlfp(_PC_24, _MCW_PC);
#endif
}

CDx9Precision::~CDx9Precision() {
#if defined(__i386__)
    _controlfp(m_saved, _MCW_PC);
#endif
}

bool Dx9FogIsOn(float start, float end) { return GrDxFogIsOn(start, end); }

void Dx9ViewportRect(const float f[4], uint32_t width, uint32_t height, uint32_t out[4]) {
    GrDxViewportRect(f, width, height, out);
}

uint32_t Dx9ApplyViewport(Dx9Device* d) {
    int32_t w = static_cast<int32_t>(d->bbWidth);
    int32_t h = static_cast<int32_t>(d->bbHeight);
    uint32_t targetSize[2] = {};
    if (d->renderTarget != 0xFFFFFFFFu && Dx9GetHooks().texSurface == nullptr &&
        Dx9TexGetSize(d, d->renderTarget, targetSize) && targetSize[0] && targetSize[1]) {
        w = static_cast<int32_t>(targetSize[0]);
        h = static_cast<int32_t>(targetSize[1]);
    } else if (d->renderTarget != 0xFFFFFFFFu && Dx9GetHooks().texSurface) {
        uint32_t format = 0;
        uint32_t size[2] = {};
        IDirect3DSurface9* surface = nullptr;
        if (Dx9GetHooks().texSurface(d, d->renderTarget, 0, 0, &format, size, &surface) ==
                DDI_RESULT_OK &&
            size[0] && size[1]) {
            w = static_cast<int32_t>(size[0]);
            h = static_cast<int32_t>(size[1]);
        }
        if (surface) surface->Release();
    }
    if (w < 0 || h < 0) {
        LogPrintfA(2, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", d->renderTarget,
                   static_cast<unsigned>(w), static_cast<unsigned>(h), d->bbWidth, d->bbHeight);
        ASSERTMSG(false, "negative viewport size");
    }
    uint32_t r[4];
    Dx9ViewportRect(d->viewport, static_cast<uint32_t>(w), static_cast<uint32_t>(h), r);
    D3DVIEWPORT9 vp{r[0], r[1], r[2], r[3], 0.0f, 1.0f};
    return FAILED(d->d3d->SetViewport(&vp)) ? DDI_RESULT_NOT_POSSIBLE : DDI_RESULT_OK;
}

uint32_t Dx9SetClipPlanes(Dx9Device* d, const float* m) { return Clip::Set(d, m); }

void Dx9SetClipPlaneSpace(Dx9Device* d, const float* matrix, uint32_t space) {
    Clip::SetSpace(d, matrix, space);
}

uint32_t Dx9GetClipPlaneSpace(const Dx9Device* d) { return d->clipSpace; }

uint32_t Dx9DdiExecute(uint32_t deviceId, Dx9Device* d, const uint32_t* record, uint32_t byteCount,
                       uint32_t* advance) {
    Dx9DdiState& s = pState();
    uint32_t size = record[0];
    *advance = size;
    uint32_t op = record[1];
    if (op >= DDI_OP_COUNT) return DDI_RESULT_BAD_OPCODE;
    switch (op) {
        case DDI_OP_CREATE_DEVICE: {
            ASSERTMSG(d == nullptr, "device id already in use");
            d = new Dx9Device;
            d->id = deviceId;
            d->clipPlanes.SetStep(16);
            s.devices[deviceId] = d;
            return Dx9CreateDeviceRecord(d, record);
        }
        case DDI_OP_QUERY_ADAPTER: {
            uint32_t result = Dx9OpAdapterInfo(record);
            pTrim();
            return result;
        }
        case DDI_OP_ENUM_MODE:
            return Dx9OpEnumModes(record);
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
            return Dx9OpDestroyWindow(d);
        case DDI_OP_COPY_BACK_BUFFER:
            return Dx9OpCopyBackBuffer(d, record);
        case DDI_OP_SET_CURSOR:
            return Dx9OpSetCursor(d, record);
        case DDI_OP_DESTROY_DEVICE: {
            Dx9DestroyDevice(d);
            delete d;
            s.devices[deviceId] = nullptr;
            pTrim();
            return DDI_RESULT_OK;
        }
        case DDI_OP_CLEAR_DEVICE_FLAGS:
            return pClearFlags(d, record);
        case DDI_OP_DRIVER_STATUS:
            return pDriverStatus(d, record);
        case DDI_OP_GET_WINDOW:
            return pGetWindow(d, record);
        case DDI_OP_FOG:
            return pFog(d, record);
        case DDI_OP_FOG_HEIGHT:
            return pFogHeight(d, record);
        case DDI_OP_IME:
            return pIme(d, record);
        case DDI_OP_RESET:
            return Dx9OpRecreate(d);
        case DDI_OP_PERF_OVERLAY:
            return Dx9OverlaySwitch(d, record);
        case DDI_OP_PRESENT:
            return Dx9OpPresent(d, record);
        case DDI_OP_READ_PIXELS:
            return Dx9OpReadPixels(d, record);
        case DDI_OP_APPLY_SETTINGS:
            return Dx9OpApplySettings(d, record);
        case DDI_OP_RENDER_TARGET:
            return Dx9OpSetRenderTarget(d, record);
        case DDI_OP_VIEWPORT:
            return pViewport(d, record);
        case DDI_OP_DRAW_BATCH: {
            uint32_t total = record[3];
            // A batch must hold its header and lie inside the buffer.
            if (total < kDdiSizeDrawBatch || total > byteCount || total % 4 != 0) {
                LogPrintfA(2, "Dx9: draw batch of %u bytes with %u left; the buffer ends here",
                           total, byteCount);
                *advance = 0;
                return DDI_RESULT_BAD_OPCODE;
            }
            *advance = total;
            return Dx9DrawBatch(d, record);
        }
        case DDI_OP_TEXTURE_SET:
        case DDI_OP_DRAW_DYNAMIC:
        case DDI_OP_DRAW_GEOSET:
            ASSERTMSG(false, "Encountered draw command outside of draw batch");
            return DDI_RESULT_BAD_OPCODE;
        case DDI_OP_RELEASE_ID:
            return pReleaseNotice(d, record);
        case DDI_OP_LIGHT:
            return Dx9OpSetLight(d, record);
        case DDI_OP_PERF_SAMPLE:
            return Dx9OverlaySample(d, record);
        case DDI_OP_PRECACHE:
            if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
            if (d->lost) return DDI_RESULT_LOST;
            return Dx9PrecacheProgram(d, record[2]);
        case DDI_OP_USED_TEXTURES:
            if (d->d3d == nullptr || d->lost) return DDI_RESULT_OK;
            return Dx9TexMarkUsed(d, record);
        case DDI_OP_TEXTURE_CHANGED:
            if (d->d3d == nullptr) return DDI_RESULT_OK;
            if (d->lost) {
                Dx9TexDestroyId(d, record[2]);
                return DDI_RESULT_OK;
            }
            return Dx9TexUpdate(d, record);
        default:
            return DDI_RESULT_BAD_OPCODE;
    }
}

namespace {

struct WalkTraits {
    using Precision = CDx9Precision;
    static constexpr const char* kLogName = "Dx9";
    static constexpr const char* kThreadMessage = "Direct3D 9 back end called from a second thread";
    // Every record sets the result word.
    static uint32_t Execute(uint32_t deviceId, Dx9Device* d, const uint32_t* record, uint32_t left,
                            uint32_t* advance, bool* keep) {
        *keep = false;
        return Dx9DdiExecute(deviceId, d, record, left, advance);
    }
};

}  // namespace

uint32_t Dx9DdiEntry(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return GrDxDdiWalk<WalkTraits>(pState(), deviceId, byteCount, records);
}
