// The Direct3D 8 back end's entry: the shared device table, walk and dispatch
// (GrDxDdi.h) bound to this back end's device.

#include "Engine/graphics/Dx8/DxDdi.h"

#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "Engine/graphics/DxCommon/GrDxDdi.h"
#include "Engine/graphics/DxCommon/GrDxPrecision.h"

namespace {

// The size of a render target, through the tests' hook or the device textures.
bool pTargetSize(DxDevice* d, uint32_t id, uint32_t size[2]) {
    // The size is meaningful only when the result is true. Format and surface are requested
    // because the hook's signature has them, not because they are needed here.
    uint32_t format = 0;
    IDirect3DSurface8* surface = nullptr;
    bool ok = DxTexSurfaceHook()(d, id, 0, 0, &format, size, &surface) == DDI_RESULT_OK;
    // The surface comes with a reference that this function owns. It is dropped even when the
    // lookup reported a failure, or the render target would stay alive after its texture is
    // destroyed.
    if (surface) surface->Release();
    return ok;
}

// Binds the shared templates GrDxDdi and GrDxClip to this back end at compile time. The constants
// give the DX_ flags neutral names, so shared code can test them without knowing the Direct3D
// version; the functions forward to the modules of this folder. A new operation needs its
// forwarder here as well as its implementation.
struct Traits {
    using Device = DxDevice;
    using Hooks = DxHooks;
    using Precision = CGrDxPrecision;
    using Viewport = D3DVIEWPORT8;
    static constexpr uint32_t kCompatNoClipPlanes = DX_COMPAT_NO_CLIP_PLANES;
    static constexpr D3DRENDERSTATETYPE kClipPlaneEnable = D3DRS_CLIPPLANEENABLE;
    static constexpr uint32_t kCompatClearTarget = DX_COMPAT_CLEAR_TARGET;
    static constexpr uint32_t kCompatOldDriver = DX_COMPAT_OLD_DRIVER;
    static constexpr uint32_t kCapVs11 = DX_CAP_VS_11;
    static constexpr uint32_t kCapVsUsable = DX_CAP_VS_USABLE;
    static constexpr uint32_t kCapStencil = DX_CAP_STENCIL;
    static constexpr uint32_t kSetFlags = DX_SET_FLAGS;
    static constexpr const char* kLogName = "Dx";
    // The back end is meant to be called from one thread only; this is the text for a call from
    // another.
    static constexpr const char* kThreadMessage = "Direct3D 8 back end called from a second thread";
    static constexpr const char* kNoInterface = "no Direct3D 8 interface";
    static constexpr const char* kAliveAtShutdown = "Direct3D 8 device alive at shutdown";

    // Hands out the interface held by the binding, without taking a further hold on it as
    // DxBindAcquire would.
    static IDirect3D8* BindGet() { return DxBindGet(); }
    static void ShutdownModules() {
        DxBindShutdown();
        DxDevShutdown();
        DxDrawShutdown();
    }
    // From here on the members only forward. Those that take a record pass it on untouched, so its
    // layout is the business of the module that handles it, and their return value is that
    // module's result.
    static uint32_t BeginScene(Device* d) { return DxBeginScene(d); }
    static void ReportSetting(Device* d, uint32_t mode, uint32_t id, uint32_t value) {
        DxReportSetting(d, mode, id, value);
    }
    // Goes through pTargetSize, so an installed surface hook also decides the sizes seen by the
    // shared code.
    static bool TargetSize(Device* d, uint32_t id, uint32_t size[2]) {
        return pTargetSize(d, id, size);
    }
    static uint32_t CreateDeviceRecord(Device* d, const uint32_t* r) {
        return DxCreateDeviceRecord(d, r);
    }
    static uint32_t DestroyDevice(Device* d) { return DxDestroyDevice(d); }
    // The two adapter queries take no device: they are answered from the binding, so they do not
    // depend on a device having been created.
    static uint32_t OpAdapterInfo(const uint32_t* r) { return DxOpAdapterInfo(r); }
    static uint32_t OpEnumModes(const uint32_t* r) { return DxOpEnumModes(r); }
    static uint32_t OpDestroyWindow(Device* d) { return DxOpDestroyWindow(d); }
    static uint32_t OpCopyBackBuffer(Device* d, const uint32_t* r) {
        return DxOpCopyBackBuffer(d, r);
    }
    static uint32_t OpSetCursor(Device* d, const uint32_t* r) { return DxOpSetCursor(d, r); }
    static uint32_t OpFog(Device* d, const uint32_t* r) { return DxOpFog(d, r); }
    static uint32_t OpFogHeight(Device* d, const uint32_t* r) { return DxOpFogHeight(d, r); }
    static uint32_t OpRecreate(Device* d) { return DxOpRecreate(d); }
    static uint32_t OverlaySwitch(Device* d, const uint32_t* r) { return DxOverlaySwitch(d, r); }
    static uint32_t OverlaySample(Device* d, const uint32_t* r) { return DxOverlaySample(d, r); }
    // Releases by id return nothing, so a caller cannot learn from them whether the id was known.
    static void OverlayRelease(Device* d, uint32_t id) { DxOverlayRelease(d, id); }
    static uint32_t OpPresent(Device* d, const uint32_t* r) { return DxOpPresent(d, r); }
    static uint32_t OpReadPixels(Device* d, const uint32_t* r) { return DxOpReadPixels(d, r); }
    static uint32_t OpApplySettings(Device* d, const uint32_t* r) {
        return DxOpApplySettings(d, r);
    }
    static uint32_t OpSetRenderTarget(Device* d, const uint32_t* r) {
        return DxOpSetRenderTarget(d, r);
    }
    static uint32_t DrawBatch(Device* d, const uint32_t* r) { return DxDrawBatch(d, r); }
    static uint32_t OpSetLight(Device* d, const uint32_t* r) { return DxOpSetLight(d, r); }
    static uint32_t Precache(Device* d, const uint32_t* r) { return DxPrecacheProgram(d, r); }
    static uint32_t TexMarkUsed(Device* d, const uint32_t* r) { return DxTexMarkUsed(d, r); }
    static uint32_t TexUpdate(Device* d, const uint32_t* r) { return DxTexUpdate(d, r); }
    static void TexDestroyId(Device* d, uint32_t id) { DxTexDestroyId(d, id); }
    static void ReleaseGeosetIndices(Device* d, uint32_t id) { DxReleaseGeosetIndices(d, id); }
    static void ReleaseGeosetVertices(Device* d, uint32_t id) { DxReleaseGeosetVertices(d, id); }
    // Id types 8 to 10: a material description's stage program, a pixel
    // program's shader and a material vertex program's shaders.
    static bool ReleaseProgram(Device* d, uint32_t type, uint32_t id) {
        // The result says whether the type belongs to this back end, not whether anything was
        // freed: type 9 with any id returns true, while type 7 returns false and releases nothing.
        switch (type) {
            case 8:
                DxReleaseStageProgram(d, id);
                return true;
            case 9:
                DxReleasePixelShader(d, id);
                return true;
            case 10:
                DxReleaseVertexProgram(d, id);
                return true;
            default:
                return false;
        }
    }
};

using Ddi = GrDxDdi<Traits>;
using Clip = GrDxClip<Traits>;

}  // namespace

DxDevice* DxDdiGetDevice(uint32_t deviceId) { return Ddi::GetDevice(deviceId); }

// Other modules call this each time they need a hook instead of keeping a copy, so a change made
// by DxSetHooks reaches them at once.
const DxHooks& DxGetHooks() { return Ddi::Hooks(); }

void DxSetHooks(const DxHooks* hooks) { Ddi::SetHooks(hooks); }

DxTexSurfaceProc DxTexSurfaceHook() {
    // Falls back to the device textures when no hook is installed, so the result is never null and
    // pTargetSize can call it directly.
    return Ddi::Hooks().texSurface ? Ddi::Hooks().texSurface : DxTexGetSurface;
}

void DxShutdown() { Ddi::Shutdown(); }

uint32_t DxApplyViewport(DxDevice* d) { return Ddi::ApplyViewport(d); }

uint32_t DxSetClipPlanes(DxDevice* d, const float* m) { return Clip::Set(d, m); }

void DxSetClipPlaneSpace(DxDevice* d, const float* matrix, uint32_t space) {
    Clip::SetSpace(d, matrix, space);
}

// Reads the device field directly; it does not touch the planes or the Direct3D state.
uint32_t DxGetClipPlaneSpace(const DxDevice* d) { return d->clipSpace; }

// The length is in bytes although the records are 32-bit words, so a record of 5 words counts as
// 20. The device is named by id, the same id that DxDdiGetDevice resolves.
uint32_t DxDdiExecute(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return Ddi::Entry(deviceId, byteCount, records);
}
