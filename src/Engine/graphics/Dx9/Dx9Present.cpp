// The end of a frame (present with the frame cap and per-frame maintenance),
// render targets with their depth surfaces, the copy of the back buffer into
// a texture and the read-back of the current target's pixels.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxPresent.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "platform/OsInput.h"

namespace {

// Supplies the Direct3D 9 side of the shared present, render-target and read-back layers.
// Dx9PresentApi holds the device calls and switches, the two layer templates are built over it,
// and the Dx9Op functions hand them their records. Pixels are read from the back buffer, through a
// plain target when it is multisampled, into a system-memory surface; the device's readWidth,
// readHeight and readFormat must be set before that copy. Dx9ReleaseSurfaces drops the cached
// surfaces and, on request, the overlay and the device interface.
void pRelease(IDirect3DSurface9*& s) { GrDxRelease(s); }

// The out pointer is cleared before the hook runs, so a hook that returns without a surface leaves
// null and no stale pointer.
uint32_t pTexSurface(Dx9Device* d, uint32_t texture, uint32_t readBack, uint32_t renderTarget,
                     uint32_t* format, uint32_t size[2], IDirect3DSurface9** surface) {
    *surface = nullptr;
    return Dx9TexSurfaceHook()(d, texture, readBack, renderTarget, format, size, surface);
}

struct Dx9PresentApi {
    using Device = Dx9Device;
    using Surface = IDirect3DSurface9;
    static constexpr uint32_t kCompatTargetDepth = DX9_COMPAT_TARGET_DEPTH;
    static constexpr bool kNeedsWindow = true;
    static constexpr bool kMeasureEveryFrame = false;
    static constexpr bool kViewportOnTextureTarget = false;
    static uint64_t Now() { return Dx9GetHooks().Now(); }
    static void Sleep(uint32_t ms) { Dx9GetHooks().Sleep(ms); }
    static void EndScene(Dx9Device* d) { Dx9EndScene(d); }
    static void OverlayDraw(Dx9Device* d) { Dx9OverlayDraw(d); }
    static void BufferFrame(Dx9Device* d) { Dx9BufferFrame(d); }
    static void TexBudget(Dx9Device* d, uint32_t bytes) { Dx9TexBudget(d, bytes); }
    // Width x height x 4 for 32-bit colour and 24- or 32-bit depth, else x 2.
    static uint32_t SurfaceBytes(IDirect3DSurface9* s) {
        D3DSURFACE_DESC desc{};
        DX9_CHECK(s->GetDesc(&desc));
        uint32_t bpp = Dx9IsFormat32(desc.Format) || desc.Format == D3DFMT_D24S8 ||
                               desc.Format == D3DFMT_D24X8 || desc.Format == D3DFMT_D32
                           ? 4
                           : 2;
        // Samples of a multisampled surface are not counted. 1024 x 768 in D24S8 gives 3145728
        // bytes, in a 16-bit format half of that.
        return bpp * desc.Width * desc.Height;
    }
    static int32_t Present(Dx9Device* d) {
        // Null rectangles present the whole back buffer, into the device's window.
        return d->d3d->Present(nullptr, nullptr, d->window, nullptr);
    }
    static int32_t GetBackBuffer(Dx9Device* d, IDirect3DSurface9** s) {
        // The call adds a reference, which the caller has to release.
        return d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s);
    }
    // The result is dropped, so the pointer alone tells whether there is a depth surface; it too
    // carries a reference to release.
    static void GetDepth(Dx9Device* d, IDirect3DSurface9** s) { d->d3d->GetDepthStencilSurface(s); }
    // Render target 0, then the depth surface when the target was taken.
    static int32_t SetTargets(Dx9Device* d, IDirect3DSurface9* target, IDirect3DSurface9* depth) {
        // Direct3D 9 also resets the viewport to the full target here, so one in force before must
        // be applied again afterwards.
        const HRESULT hr = d->d3d->SetRenderTarget(0, target);
        // Only D3DERR_DRIVERINTERNALERROR holds the depth surface back. A null one unbinds depth,
        // and the caller gets the target's result alone.
        if (hr != D3DERR_DRIVERINTERNALERROR) d->d3d->SetDepthStencilSurface(depth);
        return hr;
    }
    static void ApplyViewport(Dx9Device* d) { Dx9ApplyViewport(d); }
    static uint32_t TexSurface(Dx9Device* d, uint32_t id, uint32_t readBack, uint32_t target,
                               uint32_t* format, uint32_t* size, IDirect3DSurface9** s) {
        return pTexSurface(d, id, readBack, target, format, size, s);
    }
    // Frees video memory without losing content: the runtime keeps system copies of managed
    // resources and uploads them again on use.
    static void DiscardManaged(Dx9Device* d) { d->d3d->EvictManagedResources(); }
    static int32_t CreateDepth(Dx9Device* d, uint32_t w, uint32_t h, IDirect3DSurface9** s) {
        // Without multisampling the surface fits only plain targets. TRUE lets the driver discard
        // its content once another depth surface is set.
        return d->d3d->CreateDepthStencilSurface(w, h, d->depthFormat, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                 s, nullptr);
    }
    static void Check(int32_t hr, int32_t line) { Dx9CheckResult(hr, "Dx9Present", line); }

    // The copy and read-back: a stretch into the texture, a system-memory
    // surface of the display format filled from the back buffer (resolved
    // first when it is multisampled); a failed copy reports the loss alone.
    using Format = D3DFORMAT;
    static constexpr bool kCopyMarksLost = false;
    static constexpr bool kCopyDriverError = false;
    static constexpr bool kConvertOnlyWhatWasRead = false;
    static int32_t CopyToTexture(Dx9Device* d, IDirect3DSurface9* back, IDirect3DSurface9* to) {
        return d->d3d->StretchRect(back, nullptr, to, nullptr, D3DTEXF_NONE);
    }
    static uint32_t SurfaceFormat(IDirect3DSurface9* s) {
        D3DSURFACE_DESC desc{};
        // The description starts zeroed, so a failed query yields 0, which is D3DFMT_UNKNOWN.
        s->GetDesc(&desc);
        return static_cast<uint32_t>(desc.Format);
    }
    static D3DFORMAT ReadFormat(Dx9Device* d) { return d->displayMode.Format; }
    static uint32_t ConverterFormat(D3DFORMAT f) { return Dx9ConverterFormat(f); }
    static int32_t CreateReadSurface(Dx9Device* d, uint32_t w, uint32_t h, D3DFORMAT f,
                                     IDirect3DSurface9** s) {
        // GetRenderTargetData writes only to a system-memory surface of the source's size and
        // format.
        return d->d3d->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_SYSTEMMEM, s, nullptr);
    }
    static int32_t CopyToReadBack(Dx9Device* d, IDirect3DSurface9* back, IDirect3DSurface9* to);
    static bool LockRead(IDirect3DSurface9* s, const void** bits, uint32_t* pitch) {
        D3DLOCKED_RECT locked{};
        // On failure bits and pitch stay untouched. On success rows must be stepped by the pitch,
        // which can be larger than the width in bytes.
        if (FAILED(s->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
        *bits = locked.pBits;
        *pitch = static_cast<uint32_t>(locked.Pitch);
        return true;
    }
    static int32_t Unlock(IDirect3DSurface9* s) { return s->UnlockRect(); }
    static void ReadDone(Dx9Device* d) { Dx9ForgetDeclaration(d); }
};

// A multisampled back buffer is resolved into a plain target first (a
// failure is logged and the back buffer read as it is).
int32_t Dx9PresentApi::CopyToReadBack(Dx9Device* d, IDirect3DSurface9* back,
                                      IDirect3DSurface9* to) {
    const uint32_t w = d->readWidth, h = d->readHeight;
    const D3DFORMAT display = d->readFormat;
    IDirect3DSurface9* resolve = nullptr;
    // GetRenderTargetData refuses a multisampled source, hence the detour.
    if (d->msType != D3DMULTISAMPLE_NONE) {
        HRESULT hr = E_FAIL;
        // The second try comes after managed resources were evicted, which may free the video
        // memory the first one lacked.
        for (uint32_t attempt = 0; attempt < 2 && resolve == nullptr; ++attempt) {
            if (attempt) d->d3d->EvictManagedResources();
            hr = d->d3d->CreateRenderTarget(w, h, display, D3DMULTISAMPLE_NONE, 0, FALSE, &resolve,
                                            nullptr);
            // A null pointer is what the loop and the test below take as failure.
            if (FAILED(hr)) resolve = nullptr;
        }
        if (resolve == nullptr) {
            LogPrintfW(2,
                       u"Unable to create temp resolving surface for anti-aliased back "
                       u"buffer. (%u, %u) %u 0x%08x",
                       w, h, static_cast<unsigned>(display), static_cast<unsigned>(hr));
        } else {
            // Stretching from a multisampled to a plain surface merges the samples of each pixel
            // into one.
            hr = d->d3d->StretchRect(back, nullptr, resolve, nullptr, D3DTEXF_POINT);
            if (FAILED(hr)) {
                LogPrintfW(2, u"StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", w, h,
                           static_cast<unsigned>(display), static_cast<unsigned>(hr));
                pRelease(resolve);
            }
        }
    }
    // The call waits until the GPU has finished rendering the source, so a read-back stalls the
    // frame.
    const HRESULT hr = d->d3d->GetRenderTargetData(resolve ? resolve : back, to);
    pRelease(resolve);
    return hr;
}

using Present = GrDxPresentLayer<Dx9PresentApi>;
using ReadBack = GrDxReadBackLayer<Dx9PresentApi>;
// The shared layer has its own numbers for these two codes; the build stops if they differ from
// the Direct3D 9 values.
static_assert(IGrDxPresent::kErrNotAvailable == D3DERR_NOTAVAILABLE);
static_assert(IGrDxPresent::kErrInvalidCall == D3DERR_INVALIDCALL);

}  // namespace

uint32_t Dx9ConverterFormat(D3DFORMAT f) { return GrDxConverterFormat(f); }

// The cached surfaces go in both cases: a device reset fails while references to the back buffer
// or other default-pool surfaces are held. With all set, the overlay is deleted before the device
// interface is released, since its textures were created from it; the pointer is then cleared, so
// a second call does not release it again.
void Dx9ReleaseSurfaces(Dx9Device* d, bool all) {
    pRelease(d->cachedBack);
    pRelease(d->cachedDepth);
    pRelease(d->readBack);
    if (!all) return;
    Dx9OverlayDelete(d);
    if (d->d3d) d->d3d->Release();
    d->d3d = nullptr;
}

uint32_t Dx9OpPresent(Dx9Device* d, const uint32_t* record) { return Present::Present(d, record); }

uint32_t Dx9OpSetRenderTarget(Dx9Device* d, const uint32_t* record) {
    return Present::SetRenderTarget(d, record);
}

uint32_t Dx9OpCopyBackBuffer(Dx9Device* d, const uint32_t* record) {
    return ReadBack::CopyBackBuffer(d, record);
}

uint32_t Dx9OpReadPixels(Dx9Device* d, const uint32_t* record) {
    return ReadBack::ReadPixels(d, record);
}
