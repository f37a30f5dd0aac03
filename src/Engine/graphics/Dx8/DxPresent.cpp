// The end of a frame (present with the frame cap and per-frame maintenance),
// render targets with their depth surfaces, the copy of the back buffer into
// a texture and the read-back of the current target's pixels.

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/DxCommon/GrDxPresent.h"
#include "platform/OsInput.h"

namespace {

// Supplies the Direct3D 8 half of presenting, render-target switching, back-buffer copies and
// pixel read-back. DxPresentApi wraps the device calls as static functions, and two shared
// templates, one for presenting and targets and one for copies and read-back, are instantiated
// over it. The record functions at the end only forward to those templates. The surfaces cached in
// the device record are released here too, apart from or together with the device itself.
void pRelease(IDirect3DSurface8*& s) { GrDxRelease(s); }

struct DxPresentApi {
    using Device = DxDevice;
    using Surface = IDirect3DSurface8;
    static constexpr uint32_t kCompatTargetDepth = DX_COMPAT_TARGET_DEPTH;
    static constexpr bool kNeedsWindow = false;
    static constexpr bool kMeasureEveryFrame = true;
    static constexpr bool kViewportOnTextureTarget = true;
    // Time and sleep come from the same hook table, so a replaced clock can be paired with a
    // matching wait.
    static uint64_t Now() { return DxGetHooks().Now(); }
    static void Sleep(uint32_t ms) { DxGetHooks().Sleep(ms); }
    static void EndScene(DxDevice* d) { DxEndScene(d); }
    static void OverlayDraw(DxDevice* d) { DxOverlayDraw(d); }
    static void BufferFrame(DxDevice* d) { DxBufferFrame(d); }
    static void TexBudget(DxDevice* d, uint32_t bytes) { DxTexBudget(d, bytes); }
    // The size the surface description reports.
    static uint32_t SurfaceBytes(IDirect3DSurface8* s) {
        D3DSURFACE_DESC desc{};
        DX_CHECK(s->GetDesc(&desc));
        return desc.Size;
    }
    static int32_t Present(DxDevice* d) {
        // Null rectangles present the whole back buffer, and the window is named explicitly rather
        // than left to the device's default. The raw result goes back to the caller.
        return d->d3d->Present(nullptr, nullptr, d->window, nullptr);
    }
    static int32_t GetBackBuffer(DxDevice* d, IDirect3DSurface8** s) {
        // Direct3D adds a reference to the surface it hands out, so whoever receives it has to
        // release it; the same holds for GetDepth.
        return d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, s);
    }
    static void GetDepth(DxDevice* d, IDirect3DSurface8** s) { d->d3d->GetDepthStencilSurface(s); }
    // Target and depth surface in one call.
    static int32_t SetTargets(DxDevice* d, IDirect3DSurface8* target, IDirect3DSurface8* depth) {
        // In Direct3D 8 a null target keeps the current colour buffer, while a null depth surface
        // leaves the device without a depth buffer.
        return d->d3d->SetRenderTarget(target, depth);
    }
    static void ApplyViewport(DxDevice* d) { DxApplyViewport(d); }
    static uint32_t TexSurface(DxDevice* d, uint32_t id, uint32_t readBack, uint32_t target,
                               uint32_t* format, uint32_t* size, IDirect3DSurface8** s) {
        return DxTexSurfaceHook()(d, id, readBack, target, format, size, s);
    }
    // Zero asks the resource manager to evict every managed resource from video memory; their
    // system-memory copies stay, and they are uploaded again when next used.
    static void DiscardManaged(DxDevice* d) { d->d3d->ResourceManagerDiscardBytes(0); }
    // Uses the device's own depth format without multisampling, so it fits only colour targets
    // that are not multisampled either.
    static int32_t CreateDepth(DxDevice* d, uint32_t w, uint32_t h, IDirect3DSurface8** s) {
        return d->d3d->CreateDepthStencilSurface(w, h, d->depthFormat, D3DMULTISAMPLE_NONE, s);
    }
    // The line number is passed in by the caller; only the "DxPresent" label is fixed here.
    static void Check(int32_t hr, int32_t line) { DxCheckResult(hr, "DxPresent", line); }

    // The copy and read-back: rectangles copied, an image surface of the
    // back buffer's format; a failed copy marks the device.
    using Format = D3DFORMAT;
    static constexpr bool kCopyMarksLost = true;
    static constexpr bool kCopyDriverError = true;
    static constexpr bool kConvertOnlyWhatWasRead = true;
    static int32_t CopyToTexture(DxDevice* d, IDirect3DSurface8* back, IDirect3DSurface8* to) {
        // Null rectangles with a count of 0 copy the whole surface. CopyRects neither stretches
        // nor converts, so both surfaces need the same format.
        return d->d3d->CopyRects(back, nullptr, 0, to, nullptr);
    }
    static uint32_t SurfaceFormat(IDirect3DSurface8* s) {
        // The description starts zeroed, so if GetDesc fails without filling it the result is 0,
        // which is D3DFMT_UNKNOWN.
        D3DSURFACE_DESC desc{};
        s->GetDesc(&desc);
        return static_cast<uint32_t>(desc.Format);
    }
    // The read surface takes the back buffer's format because CopyRects cannot convert;
    // ConverterFormat then maps that format for the pixel conversion.
    static D3DFORMAT ReadFormat(DxDevice* d) { return d->bbFormat; }
    static uint32_t ConverterFormat(D3DFORMAT f) { return GrDxConverterFormat(f); }
    static int32_t CreateReadSurface(DxDevice* d, uint32_t w, uint32_t h, D3DFORMAT f,
                                     IDirect3DSurface8** s) {
        // An image surface lives in system memory and can be locked, which a back buffer allows
        // only if it was created lockable.
        return d->d3d->CreateImageSurface(w, h, f, s);
    }
    static int32_t CopyToReadBack(DxDevice* d, IDirect3DSurface8* back, IDirect3DSurface8* to) {
        return d->d3d->CopyRects(back, nullptr, 0, to, nullptr);
    }
    // On failure bits and pitch stay untouched and there is nothing to unlock; after true, Unlock
    // must follow once the pixels are read. Rows are pitch bytes apart, which can be more than
    // width times pixel size.
    static bool LockRead(IDirect3DSurface8* s, const void** bits, uint32_t* pitch) {
        D3DLOCKED_RECT locked{};
        if (FAILED(s->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
        *bits = locked.pBits;
        *pitch = static_cast<uint32_t>(locked.Pitch);
        return true;
    }
    static int32_t Unlock(IDirect3DSurface8* s) { return s->UnlockRect(); }
    static void ReadDone(DxDevice*) {}
};

using Present = GrDxPresentLayer<DxPresentApi>;
using ReadBack = GrDxReadBackLayer<DxPresentApi>;
// The shared layer has its own copies of these error codes; the build stops if they ever differ
// from the Direct3D 8 values.
static_assert(IGrDxPresent::kErrNotAvailable == D3DERR_NOTAVAILABLE);
static_assert(IGrDxPresent::kErrInvalidCall == D3DERR_INVALIDCALL);

}  // namespace

// With all false only the cached surfaces go and the device stays usable, as a reset requires
// references to the back buffer to be dropped first. With all true the overlay is deleted while
// the device still exists, then the device is released and its pointer cleared, so a later call
// skips that release.
void DxReleaseSurfaces(DxDevice* d, bool all) {
    pRelease(d->cachedBack);
    pRelease(d->cachedDepth);
    pRelease(d->readBack);
    if (!all) return;
    DxOverlayDelete(d);
    if (d->d3d) d->d3d->Release();
    d->d3d = nullptr;
}

uint32_t DxOpPresent(DxDevice* d, const uint32_t* record) { return Present::Present(d, record); }

uint32_t DxOpSetRenderTarget(DxDevice* d, const uint32_t* record) {
    return Present::SetRenderTarget(d, record);
}

uint32_t DxOpCopyBackBuffer(DxDevice* d, const uint32_t* record) {
    return ReadBack::CopyBackBuffer(d, record);
}

uint32_t DxOpReadPixels(DxDevice* d, const uint32_t* record) {
    return ReadBack::ReadPixels(d, record);
}
