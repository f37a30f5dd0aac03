// The Direct3D 8 back end's entry: the device table, the owner thread, the
// walk over a buffer of command records, the dispatch by opcode and the
// small handlers that only store or forward state.

#include "Engine/graphics/Dx8/DxDdi.h"

#include <float.h>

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
#include "Engine/graphics/DxCommon/GrDxDdi.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "platform/ImeInput.h"

namespace {

using DxDdiState = GrDxDdiTable<DxDevice, DxHooks>;

DxDdiState& pState() {
    static DxDdiState s;
    return s;
}

void pTrim() { pState().Trim(); }

float pF32(const uint32_t* record, uint32_t word) { return ByteReader(record + word, 4).F32(); }

uint32_t pClear(DxDevice* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "clear without a Direct3D device");
    uint32_t result = DxBeginScene(d);
    if (result != DDI_RESULT_OK) return result;
    uint32_t flags = record[2];
    DWORD clear = 0;
    if ((flags & 1) ||
        (d->renderTarget == 0xFFFFFFFFu && (d->adapter.compat & DX_COMPAT_CLEAR_TARGET)))
        clear |= D3DCLEAR_TARGET;
    if (flags & 2) clear |= D3DCLEAR_ZBUFFER;
    if ((flags & 4) && d->stencil) clear |= D3DCLEAR_STENCIL;
    ASSERTMSG(!(clear & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || !d->noDepth,
              "depth clear on a target without depth");
    d->d3d->Clear(0, nullptr, clear, record[3], 1.0f, 0);
    return DDI_RESULT_OK;
}

uint32_t pClipPlanes(DxDevice* d, const uint32_t* record, uint32_t size) {
    ASSERTMSG(d->d3d != nullptr, "clip planes without a Direct3D device");
    uint32_t apply = record[2];
    uint32_t n = record[3];
    ASSERTMSG(size >= 16 && n <= (size - 16) / 16, "clip-plane record too short");
    d->clipPlanes.Clear();
    d->clipPlanes.GrowCount(n * 4);
    for (uint32_t i = 0; i < n * 4; ++i) d->clipPlanes[i] = pF32(record, 4 + i);
    d->clipCount = n;
    if (apply == 0 || d->lost) return DDI_RESULT_OK;
    DxSetClipPlanes(d, nullptr);
    return DDI_RESULT_OK;
}

uint32_t pClearFlags(DxDevice* d, const uint32_t* record) {
    uint32_t bits = record[2];
    ASSERTMSG(bits & 0x181000u, "device flags that cannot be cleared");
    if (bits & DX_CAP_VS_11) bits |= DX_CAP_VS_USABLE;
    d->adapter.caps &= ~bits;
    uint32_t mode = d->mode;
    uint32_t value = d->adapter.caps | (d->stencil ? uint32_t{DX_CAP_STENCIL} : 0u);
    if (d->cb && d->cb->deviceGetMode) d->cb->deviceGetMode(d->id, &mode);
    DxReportSetting(d, mode, DX_SET_FLAGS, value);
    return DDI_RESULT_OK;
}

uint32_t pDriverStatus(DxDevice* d, const uint32_t* record) {
    uint32_t capacity = record[2];
    ByteReader r(record, record[0]);
    r.Skip(12);
    auto* ok = reinterpret_cast<uint32_t*>(DdiGetPtr(r));
    auto* name = reinterpret_cast<char16_t*>(DdiGetPtr(r));
    if (ok) *ok = (d->adapter.compat & DX_COMPAT_OLD_DRIVER) ? 0 : 1;
    if (name && capacity) {
        uint32_t i = 0;
        for (; i + 1 < capacity && d->adapter.vendorName[i]; ++i)
            name[i] = d->adapter.vendorName[i];
        name[i] = 0;
    }
    return DDI_RESULT_OK;
}

uint32_t pGetWindow(DxDevice* d, const uint32_t* record) {
    ASSERTMSG(DxBindGet() != nullptr, "no Direct3D 8 interface");
    ByteReader r(record, record[0]);
    r.Skip(8);
    auto* out = reinterpret_cast<uintptr_t*>(DdiGetPtr(r));
    if (out) *out = reinterpret_cast<uintptr_t>(d->window);
    return DDI_RESULT_OK;
}

uint32_t pIme(DxDevice* d, const uint32_t* record) {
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

uint32_t pViewport(DxDevice* d, const uint32_t* record) {
    for (uint32_t i = 0; i < 4; ++i) d->viewport[i] = pF32(record, 2 + i);
    if (record[6] == 0) return DDI_RESULT_OK;
    ASSERTMSG(d->d3d != nullptr, "viewport without a Direct3D device");
    if (d->lost) return DDI_RESULT_OK;
    DxApplyViewport(d);
    return DDI_RESULT_OK;
}

uint32_t pReleaseNotice(DxDevice* d, const uint32_t* record) {
    switch (record[2]) {
        case 4:  // geoset indices
            DxReleaseGeosetIndices(d, record[3]);
            break;
        case 5:  // geoset vertices
            DxReleaseGeosetVertices(d, record[3]);
            break;
        case 7:  // performance graph
            DxOverlayRelease(d, record[3]);
            break;
        case 8:  // material description: its stage program
            DxReleaseStageProgram(d, record[3]);
            break;
        case 9:  // pixel program: its shader
            DxReleasePixelShader(d, record[3]);
            break;
        case 10:  // material vertex program: its shaders
            DxReleaseVertexProgram(d, record[3]);
            break;
        case 11:  // texture
            if (d->tex) DxTexDestroyId(d, record[3]);
            break;
        default:
            ASSERTMSG(false, "release notice of an unknown id type");
    }
    return DDI_RESULT_OK;
}

// Whether a record leaves the result word as the record before it left it.
bool pKeepsResult(uint32_t op) { return op == DDI_OP_TEXTURE_CHANGED; }

// One record. *keep is set when the record leaves the previous result.
uint32_t pExecute(uint32_t deviceId, DxDevice* d, const uint32_t* record, uint32_t byteCount,
                  uint32_t* advance, bool* keep) {
    DxDdiState& s = pState();
    uint32_t size = record[0];
    *advance = size;
    *keep = false;
    uint32_t op = record[1];
    switch (op) {
        case DDI_OP_CREATE_DEVICE: {
            ASSERTMSG(d == nullptr, "device id already in use");
            d = new DxDevice;
            d->id = deviceId;
            d->clipPlanes.SetStep(16);
            s.devices[deviceId] = d;
            return DxCreateDeviceRecord(d, record);
        }
        case DDI_OP_QUERY_ADAPTER: {
            uint32_t result = DxOpAdapterInfo(record);
            pTrim();
            return result;
        }
        case DDI_OP_ENUM_MODE:
            return DxOpEnumModes(record);
        case DDI_OP_UNUSED_19:
        case DDI_OP_MATERIAL:
        case DDI_OP_UNUSED_31:
            return DDI_RESULT_BAD_OPCODE;
        default:
            if (op >= DDI_OP_COUNT) return DDI_RESULT_BAD_OPCODE;
            break;
    }
    ASSERTMSG(d != nullptr, "record for a device that does not exist");
    switch (op) {
        case DDI_OP_CLEAR:
            return pClear(d, record);
        case DDI_OP_CLIP_PLANES:
            return pClipPlanes(d, record, size);
        case DDI_OP_DESTROY_WINDOW:
            return DxOpDestroyWindow(d);
        case DDI_OP_COPY_BACK_BUFFER:
            return DxOpCopyBackBuffer(d, record);
        case DDI_OP_SET_CURSOR:
            return DxOpSetCursor(d, record);
        case DDI_OP_DESTROY_DEVICE: {
            DxDestroyDevice(d);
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
            return DxOpFog(d, record);
        case DDI_OP_FOG_HEIGHT:
            return DxOpFogHeight(d, record);
        case DDI_OP_IME:
            return pIme(d, record);
        case DDI_OP_RESET:
            return DxOpRecreate(d);
        case DDI_OP_PERF_OVERLAY:
            return DxOverlaySwitch(d, record);
        case DDI_OP_PRESENT:
            return DxOpPresent(d, record);
        case DDI_OP_READ_PIXELS:
            return DxOpReadPixels(d, record);
        case DDI_OP_APPLY_SETTINGS:
            return DxOpApplySettings(d, record);
        case DDI_OP_RENDER_TARGET:
            return DxOpSetRenderTarget(d, record);
        case DDI_OP_VIEWPORT:
            return pViewport(d, record);
        case DDI_OP_DRAW_BATCH: {
            uint32_t total = record[3];
            // A batch must hold its header and lie inside the buffer.
            if (total < kDdiSizeDrawBatch || total > byteCount || total % 4 != 0) {
                LogPrintfA(kLogError,
                           "Dx: draw batch of %u bytes with %u left; the buffer ends here", total,
                           byteCount);
                *advance = 0;
                return DDI_RESULT_BAD_OPCODE;
            }
            *advance = total;
            // A driver error is pending until the next present: the batch is skipped.
            if (d->driverError) {
                *keep = true;
                return DDI_RESULT_OK;
            }
            return DxDrawBatch(d, record);
        }
        case DDI_OP_TEXTURE_SET:
        case DDI_OP_DRAW_DYNAMIC:
        case DDI_OP_DRAW_GEOSET:
            ASSERTMSG(false, "Encountered draw command outside of draw batch");
            return DDI_RESULT_BAD_OPCODE;
        case DDI_OP_RELEASE_ID:
            return pReleaseNotice(d, record);
        case DDI_OP_LIGHT:
            return DxOpSetLight(d, record);
        case DDI_OP_PERF_SAMPLE:
            return DxOverlaySample(d, record);
        case DDI_OP_PRECACHE:
            return DxPrecacheProgram(d, record);
        case DDI_OP_USED_TEXTURES:
            DxTexMarkUsed(d, record);
            return DDI_RESULT_OK;
        case DDI_OP_TEXTURE_CHANGED:
            *keep = pKeepsResult(op);
            if (d->d3d != nullptr && !d->lost) DxTexUpdate(d, record);
            return DDI_RESULT_OK;
        default:
            return DDI_RESULT_BAD_OPCODE;
    }
}

}  // namespace

CDxPrecision::CDxPrecision() {
#if defined(__i386__)
    m_saved = _controlfp(0, 0) & _MCW_PC;
    _controlfp(_PC_24, _MCW_PC);
#endif
}

CDxPrecision::~CDxPrecision() {
#if defined(__i386__)
    _controlfp(m_saved, _MCW_PC);
#endif
}

DxDevice* DxDdiGetDevice(uint32_t deviceId) { return pState().Get(deviceId); }

const DxHooks& DxGetHooks() { return pState().hooks; }
void DxSetHooks(const DxHooks* hooks) { pState().hooks = hooks ? *hooks : DxHooks{}; }
DxTexSurfaceProc DxTexSurfaceHook() {
    return pState().hooks.texSurface ? pState().hooks.texSurface : DxTexGetSurface;
}

void DxShutdown() {
    DxDdiState& s = pState();
    for (DxDevice* d : s.devices) ASSERTMSG(d == nullptr, "Direct3D 8 device alive at shutdown");
    s.devices.Free();
    s.owner = 0;
    s.hooks = DxHooks{};
    DxBindShutdown();
    DxDevShutdown();
    DxDrawShutdown();
}

namespace {

struct WalkTraits {
    using Precision = CDxPrecision;
    static constexpr const char* kLogName = "Dx";
    static constexpr const char* kThreadMessage = "Direct3D 8 back end called from a second thread";
    static uint32_t Execute(uint32_t deviceId, DxDevice* d, const uint32_t* record, uint32_t left,
                            uint32_t* advance, bool* keep) {
        return pExecute(deviceId, d, record, left, advance, keep);
    }
};

}  // namespace

uint32_t DxDdiExecute(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return GrDxDdiWalk<WalkTraits>(pState(), deviceId, byteCount, records);
}
