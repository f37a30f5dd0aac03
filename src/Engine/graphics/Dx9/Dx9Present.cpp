// The end of a frame (present with the frame cap and per-frame maintenance),
// render targets with their depth surfaces, the copy of the back buffer into
// a texture and the read-back of the current target's pixels.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxPresent.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "platform/OsInput.h"

namespace {

void pRelease(IDirect3DSurface9*& s) { GrDxRelease(s); }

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
    static uint64_t Now() {
        const Dx9Hooks& h = Dx9GetHooks();
        return h.fileTime ? h.fileTime() : TimeGetFileTime();
    }
    static void Sleep(uint32_t ms) {
        const Dx9Hooks& h = Dx9GetHooks();
        if (h.sleep)
            h.sleep(ms);
        else
            ::Sleep(ms);
    }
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
        return bpp * desc.Width * desc.Height;
    }
    static int32_t Present(Dx9Device* d) {
        return d->d3d->Present(nullptr, nullptr, d->window, nullptr);
    }
    static void GetBackBuffer(Dx9Device* d, IDirect3DSurface9** s) {
        d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s);
    }
    static void GetDepth(Dx9Device* d, IDirect3DSurface9** s) { d->d3d->GetDepthStencilSurface(s); }
    // Render target 0, then the depth surface when the target was taken.
    static int32_t SetTargets(Dx9Device* d, IDirect3DSurface9* target, IDirect3DSurface9* depth) {
        const HRESULT hr = d->d3d->SetRenderTarget(0, target);
        if (hr != D3DERR_DRIVERINTERNALERROR) d->d3d->SetDepthStencilSurface(depth);
        return hr;
    }
    static void ApplyViewport(Dx9Device* d) { Dx9ApplyViewport(d); }
    static uint32_t TexSurface(Dx9Device* d, uint32_t id, uint32_t readBack, uint32_t target,
                               uint32_t* format, uint32_t* size, IDirect3DSurface9** s) {
        return pTexSurface(d, id, readBack, target, format, size, s);
    }
    static void DiscardManaged(Dx9Device* d) { d->d3d->EvictManagedResources(); }
    static int32_t CreateDepth(Dx9Device* d, uint32_t w, uint32_t h, IDirect3DSurface9** s) {
        return d->d3d->CreateDepthStencilSurface(w, h, d->depthFormat, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                 s, nullptr);
    }
    static void Check(int32_t hr, int32_t line) { Dx9CheckResult(hr, "Dx9Present", line); }
};

using Present = GrDxPresentLayer<Dx9PresentApi>;

static_assert(IGrDxPresent::kMsgDriverError == DX9_MSG_DRIVER_ERROR);

}  // namespace

uint32_t Dx9ConverterFormat(D3DFORMAT f) { return GrDxConverterFormat(f); }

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
    if (d->lost) return DDI_RESULT_LOST;
    ASSERTMSG(d->d3d != nullptr, "copy without a Direct3D device");
    Dx9EndScene(d);
    ASSERTMSG(d->renderTarget == 0xFFFFFFFFu, "back buffer copied while a texture is the target");
    IDirect3DSurface9* back = nullptr;
    DX9_CHECK(d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    uint32_t format = 0;
    uint32_t size[2] = {};
    IDirect3DSurface9* surface = nullptr;
    pTexSurface(d, record[2], 0, 0, &format, size, &surface);
    uint32_t result = DDI_RESULT_NOT_POSSIBLE;
    if (surface && size[0] == d->bbWidth && size[1] == d->bbHeight) {
        HRESULT hr = d->d3d->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_NONE);
        if (hr == D3DERR_DEVICELOST) {
            result = DDI_RESULT_LOST;
        } else if (FAILED(hr)) {
            D3DSURFACE_DESC desc{};
            surface->GetDesc(&desc);
            // Not fatal: the texture keeps its old content and the caller learns 7.
            LogPrintfA(2, "Failed to copy %u to %u.\n",
                       static_cast<unsigned>(d->displayMode.Format),
                       static_cast<unsigned>(desc.Format));
            result = DDI_RESULT_NOT_POSSIBLE;
        } else {
            result = DDI_RESULT_OK;
        }
    }
    if (surface) surface->Release();
    back->Release();
    return result;
}

uint32_t Dx9OpReadPixels(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "read-back without a Direct3D device");
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    if (d->lost) return DDI_RESULT_LOST;
    ByteReader r(record, record[0]);
    r.Skip(8);
    auto convert = reinterpret_cast<DdiReadPixelsProc>(DdiGetPtr(r));
    uint32_t dstFormat = r.U32();
    uint32_t dstSize[2] = {r.U32(), r.U32()};
    void* buffer = reinterpret_cast<void*>(DdiGetPtr(r));
    uint32_t result = DDI_RESULT_OK;
    Dx9EndScene(d);
    // The picture read back from the back buffer includes the overlay.
    if (d->renderTarget == 0xFFFFFFFFu) Dx9OverlayDraw(d);
    uint32_t srcFormat = 0;
    uint32_t srcSize[2] = {};
    IDirect3DSurface9* source = nullptr;
    if (d->renderTarget != 0xFFFFFFFFu) {
        result = pTexSurface(d, d->renderTarget, 1, 1, &srcFormat, srcSize, &source);
        if (result != DDI_RESULT_OK) {
            if (source) source->Release();
            return result;
        }
        if (srcSize[0] == 0 || srcSize[1] == 0) {
            if (source) source->Release();
            return DDI_RESULT_OK;
        }
    } else {
        srcSize[0] = d->bbWidth;
        srcSize[1] = d->bbHeight;
        if (srcSize[0] == 0 || srcSize[1] == 0) return DDI_RESULT_OK;
        D3DFORMAT display = d->displayMode.Format;
        srcFormat = Dx9ConverterFormat(display);
        if (d->readBack == nullptr || d->readWidth != srcSize[0] || d->readHeight != srcSize[1] ||
            d->readFormat != display) {
            pRelease(d->readBack);
            HRESULT hr = d->d3d->CreateOffscreenPlainSurface(
                srcSize[0], srcSize[1], display, D3DPOOL_SYSTEMMEM, &d->readBack, nullptr);
            if (hr == D3DERR_INVALIDCALL)
                LogPrintfA(2, "(%u, %u, %u)\n", srcSize[0], srcSize[1],
                           static_cast<unsigned>(display));
            DX9_CHECK(hr);
            d->readWidth = srcSize[0];
            d->readHeight = srcSize[1];
            d->readFormat = display;
        }
        IDirect3DSurface9* back = nullptr;
        DX9_CHECK(d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        IDirect3DSurface9* resolve = nullptr;
        if (d->msType != D3DMULTISAMPLE_NONE) {
            HRESULT hr = E_FAIL;
            for (uint32_t attempt = 0; attempt < 2 && resolve == nullptr; ++attempt) {
                if (attempt) d->d3d->EvictManagedResources();
                hr = d->d3d->CreateRenderTarget(srcSize[0], srcSize[1], display,
                                                D3DMULTISAMPLE_NONE, 0, FALSE, &resolve, nullptr);
                if (FAILED(hr)) resolve = nullptr;
            }
            if (resolve == nullptr) {
                LogPrintfW(2,
                           u"Unable to create temp resolving surface for anti-aliased back "
                           u"buffer. (%u, %u) %u 0x%08x",
                           srcSize[0], srcSize[1], static_cast<unsigned>(display),
                           static_cast<unsigned>(hr));
            } else {
                hr = d->d3d->StretchRect(back, nullptr, resolve, nullptr, D3DTEXF_POINT);
                if (FAILED(hr)) {
                    LogPrintfW(2, u"StretchRect to resolve surface failed. (%u, %u) %u 0x%08x",
                               srcSize[0], srcSize[1], static_cast<unsigned>(display),
                               static_cast<unsigned>(hr));
                    pRelease(resolve);
                }
            }
        }
        HRESULT hr = d->d3d->GetRenderTargetData(resolve ? resolve : back, d->readBack);
        if (hr == D3DERR_DEVICELOST)
            result = DDI_RESULT_LOST;
        else if (hr == D3DERR_NOTAVAILABLE)
            result = DDI_RESULT_NOT_POSSIBLE;
        else if (FAILED(hr))
            result = DDI_RESULT_BAD_OPCODE;
        pRelease(resolve);
        back->Release();
        source = d->readBack;
        source->AddRef();
    }
    D3DLOCKED_RECT locked{};
    if (source && SUCCEEDED(source->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        convert(buffer, dstFormat, dstSize, locked.pBits, srcFormat, srcSize,
                static_cast<uint32_t>(locked.Pitch));
        DX9_CHECK(source->UnlockRect());
    } else {
        convert(buffer, dstFormat, dstSize, nullptr, srcFormat, srcSize, 0);
    }
    if (source) source->Release();
    Dx9ForgetDeclaration(d);
    return result;
}
