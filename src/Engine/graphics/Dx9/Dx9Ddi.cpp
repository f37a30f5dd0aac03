// The Direct3D 9 back end's entry: the shared device table, walk and dispatch
// (GrDxDdi.h) bound to this back end's device, and its fog records, which
// keep the shader constants of distance and height fog.

#include "Engine/graphics/Dx9/Dx9Ddi.h"

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxDdi.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxPrecision.h"

namespace {

// Here word counts 32-bit words from the start of the record, not bytes: word 3 is the four bytes
// at offset 12.
float pF32(const uint32_t* record, uint32_t word) { return ByteReader(record + word, 4).F32(); }

// Takes the colour from word 2 and the start and end distances from words 3 and 4. When the
// distances mean no fog, only fogOn changes: colour, range and constants keep the values of the
// last visible fog, so they count only while fogOn is true.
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
    // Of the four floats the helper fills, the device keeps just the last two, as the scale and
    // offset of the distance fog.
    GrDxFogRange(start, end, range);
    d->fogScale = range[2];
    d->fogOffset = range[3];
    GrDxFogColor(c, d->fogColorF);
    return DDI_RESULT_OK;
}

// On adapters flagged without height fog the record is accepted but ignored, so heightOn and the
// band keep their earlier values. Otherwise words 2 and 3 give the low and high edge.
uint32_t pFogHeight(Dx9Device* d, const uint32_t* record) {
    if (d->adapter.compat & DX9_COMPAT_NO_HEIGHT_FOG) return DDI_RESULT_OK;
    float low = pF32(record, 2);
    float high = pF32(record, 3);
    // The comparison is strict, so an empty band turns height fog off: low 10 and high 10 gives
    // false, and so does a NaN in either word. The old heightBand then stays in place and must not
    // be read without checking heightOn.
    d->heightOn = low < high;
    if (d->heightOn) GrDxHeightBand(low, high, d->heightBand);
    return DDI_RESULT_OK;
}

// The size of a render target: the device texture's, or what the tests' hook reports.
bool pTargetSize(Dx9Device* d, uint32_t id, uint32_t size[2]) {
    // With no hook installed the size comes straight from the texture code and no surface is
    // fetched.
    if (Dx9GetHooks().texSurface == nullptr) return Dx9TexGetSize(d, id, size);
    uint32_t format = 0;
    IDirect3DSurface9* surface = nullptr;
    bool ok = Dx9GetHooks().texSurface(d, id, 0, 0, &format, size, &surface) == DDI_RESULT_OK;
    // A surface handed out by the hook carries a reference that is given back here, since only the
    // size is wanted. The release depends on the pointer and not on the result code, so a surface
    // delivered along with an error is let go too.
    if (surface) surface->Release();
    return ok;
}

// The compile-time binding of the shared templates GrDxDdi and GrDxClip to this back end. They
// reach the device only through these types, flags and static functions, so a changed signature
// here shows up as a build error in the templates.
struct Traits {
    using Device = Dx9Device;
    using Hooks = Dx9Hooks;
    using Precision = CGrDxPrecision;
    using Viewport = D3DVIEWPORT9;
    static constexpr uint32_t kCompatNoClipPlanes = DX9_COMPAT_NO_CLIP_PLANES;
    static constexpr D3DRENDERSTATETYPE kClipPlaneEnable = D3DRS_CLIPPLANEENABLE;
    static constexpr uint32_t kCompatClearTarget = DX9_COMPAT_CLEAR_TARGET;
    static constexpr uint32_t kCompatOldDriver = DX9_COMPAT_OLD_DRIVER;
    static constexpr uint32_t kCapVs11 = DX9_CAP_VS_11;
    static constexpr uint32_t kCapVsUsable = DX9_CAP_VS_USABLE;
    static constexpr uint32_t kCapStencil = DX9_CAP_STENCIL;
    static constexpr uint32_t kSetFlags = DX9_SET_FLAGS;
    static constexpr const char* kLogName = "Dx9";
    static constexpr const char* kThreadMessage = "Direct3D 9 back end called from a second thread";
    static constexpr const char* kNoInterface = "no Direct3D 9 interface";
    static constexpr const char* kAliveAtShutdown = "Direct3D 9 device alive at shutdown";

    static IDirect3D9* BindGet() { return Dx9BindGet(); }
    // Clears state that belongs to the process and not to one device, such as the device-state
    // record of Dx9DevShutdown and the sort scratch of Dx9BufShutdown.
    static void ShutdownModules() {
        Dx9BindShutdown();
        Dx9DevShutdown();
        Dx9BufShutdown();
        Dx9DrawShutdown();
    }
    static uint32_t BeginScene(Device* d) { return Dx9BeginScene(d); }
    static void ReportSetting(Device* d, uint32_t mode, uint32_t id, uint32_t value) {
        Dx9ReportSetting(d, mode, id, value);
    }
    // Goes through pTargetSize, so the shared code sees the hook's size as well when one is
    // installed.
    static bool TargetSize(Device* d, uint32_t id, uint32_t size[2]) {
        return pTargetSize(d, id, size);
    }
    static uint32_t CreateDeviceRecord(Device* d, const uint32_t* r) {
        return Dx9CreateDeviceRecord(d, r);
    }
    static uint32_t DestroyDevice(Device* d) { return Dx9DestroyDevice(d); }
    static uint32_t OpAdapterInfo(const uint32_t* r) { return Dx9OpAdapterInfo(r); }
    static uint32_t OpEnumModes(const uint32_t* r) { return Dx9OpEnumModes(r); }
    static uint32_t OpDestroyWindow(Device* d) { return Dx9OpDestroyWindow(d); }
    static uint32_t OpCopyBackBuffer(Device* d, const uint32_t* r) {
        return Dx9OpCopyBackBuffer(d, r);
    }
    static uint32_t OpSetCursor(Device* d, const uint32_t* r) { return Dx9OpSetCursor(d, r); }
    static uint32_t OpFog(Device* d, const uint32_t* r) { return pFog(d, r); }
    static uint32_t OpFogHeight(Device* d, const uint32_t* r) { return pFogHeight(d, r); }
    static uint32_t OpRecreate(Device* d) { return Dx9OpRecreate(d); }
    static uint32_t OverlaySwitch(Device* d, const uint32_t* r) { return Dx9OverlaySwitch(d, r); }
    static uint32_t OverlaySample(Device* d, const uint32_t* r) { return Dx9OverlaySample(d, r); }
    static void OverlayRelease(Device* d, uint32_t id) { Dx9OverlayRelease(d, id); }
    static uint32_t OpPresent(Device* d, const uint32_t* r) { return Dx9OpPresent(d, r); }
    static uint32_t OpReadPixels(Device* d, const uint32_t* r) { return Dx9OpReadPixels(d, r); }
    static uint32_t OpApplySettings(Device* d, const uint32_t* r) {
        return Dx9OpApplySettings(d, r);
    }
    static uint32_t OpSetRenderTarget(Device* d, const uint32_t* r) {
        return Dx9OpSetRenderTarget(d, r);
    }
    static uint32_t DrawBatch(Device* d, const uint32_t* r) { return Dx9DrawBatch(d, r); }
    static uint32_t OpSetLight(Device* d, const uint32_t* r) { return Dx9OpSetLight(d, r); }
    // The id passed on is word 2, the first word after the 8-byte record header.
    static uint32_t Precache(Device* d, const uint32_t* r) { return Dx9PrecacheProgram(d, r[2]); }
    static uint32_t TexMarkUsed(Device* d, const uint32_t* r) { return Dx9TexMarkUsed(d, r); }
    static uint32_t TexUpdate(Device* d, const uint32_t* r) { return Dx9TexUpdate(d, r); }
    static void TexDestroyId(Device* d, uint32_t id) { Dx9TexDestroyId(d, id); }
    static void ReleaseGeosetIndices(Device* d, uint32_t id) { Dx9ReleaseGeosetIndices(d, id); }
    static void ReleaseGeosetVertices(Device* d, uint32_t id) { Dx9ReleaseGeosetVertices(d, id); }
    // Id type 8: a material description, whose program goes with it.
    static bool ReleaseProgram(Device* d, uint32_t type, uint32_t id) {
        // False tells the caller that the id type is not handled here; only type 8 reaches
        // Dx9ReleaseProgram.
        if (type != 8) return false;
        Dx9ReleaseProgram(d, id);
        return true;
    }
};

using Ddi = GrDxDdi<Traits>;
using Clip = GrDxClip<Traits>;

}  // namespace

Dx9Device* Dx9DdiGetDevice(uint32_t deviceId) { return Ddi::GetDevice(deviceId); }

const Dx9Hooks& Dx9GetHooks() { return Ddi::Hooks(); }

void Dx9SetHooks(const Dx9Hooks* hooks) { Ddi::SetHooks(hooks); }

// Falls back to the real texture function, so the result can be called without a null check.
// pTargetSize tests the raw hook instead, because it takes a different path when there is none.
Dx9TexSurfaceProc Dx9TexSurfaceHook() {
    return Ddi::Hooks().texSurface ? Ddi::Hooks().texSurface : Dx9TexGetSurface;
}

void Dx9Shutdown() { Ddi::Shutdown(); }

bool Dx9FogIsOn(float start, float end) { return GrDxFogIsOn(start, end); }

void Dx9ViewportRect(const float f[4], uint32_t width, uint32_t height, uint32_t out[4]) {
    GrDxViewportRect(f, width, height, out);
}

uint32_t Dx9ApplyViewport(Dx9Device* d) { return Ddi::ApplyViewport(d); }

uint32_t Dx9SetClipPlanes(Dx9Device* d, const float* m) { return Clip::Set(d, m); }

void Dx9SetClipPlaneSpace(Dx9Device* d, const float* matrix, uint32_t space) {
    Clip::SetSpace(d, matrix, space);
}

// Reads the value kept in the device record and makes no Direct3D call.
uint32_t Dx9GetClipPlaneSpace(const Dx9Device* d) { return d->clipSpace; }

uint32_t Dx9DdiExecute(uint32_t deviceId, Dx9Device* d, const uint32_t* record, uint32_t byteCount,
                       uint32_t* advance) {
    // The shared dispatch needs somewhere to write this flag. Its value is dropped, so callers of
    // this function learn only the result and the advance.
    bool keep = false;
    return Ddi::Execute(deviceId, d, record, byteCount, advance, &keep);
}

uint32_t Dx9DdiEntry(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return Ddi::Entry(deviceId, byteCount, records);
}
