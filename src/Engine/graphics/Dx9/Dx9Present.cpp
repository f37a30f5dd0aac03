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
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "platform/OsInput.h"

namespace {

void pRelease(IDirect3DSurface9*& s) {
    if (s) s->Release();
    s = nullptr;
}

uint32_t pSurfaceBytes(IDirect3DSurface9* s) {
    D3DSURFACE_DESC desc{};
    DX9_CHECK(s->GetDesc(&desc));
    uint32_t bpp = Dx9IsFormat32(desc.Format) || desc.Format == D3DFMT_D24S8 ||
                           desc.Format == D3DFMT_D24X8 || desc.Format == D3DFMT_D32
                       ? 4
                       : 2;
    return bpp * desc.Width * desc.Height;
}

uint32_t pTexSurface(Dx9Device* d, uint32_t texture, uint32_t readBack, uint32_t renderTarget,
                     uint32_t* format, uint32_t size[2], IDirect3DSurface9** surface) {
    *surface = nullptr;
    return Dx9TexSurfaceHook()(d, texture, readBack, renderTarget, format, size, surface);
}

uint64_t pNow() {
    const Dx9Hooks& h = Dx9GetHooks();
    return h.fileTime ? h.fileTime() : TimeGetFileTime();
}

void pSleep(uint32_t ms) {
    const Dx9Hooks& h = Dx9GetHooks();
    if (h.sleep)
        h.sleep(ms);
    else
        Sleep(ms);
}

void pPerfAdd(Dx9Device* d, uint32_t counter, uint32_t amount) {
    if (d->cb && d->cb->perfAddCounter) d->cb->perfAddCounter(counter, amount);
}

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

uint32_t Dx9OpPresent(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "present without a Direct3D device");
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    if (d->window == nullptr) return DDI_RESULT_OK;
    Dx9EndScene(d);
    Dx9OverlayDraw(d);
    uint32_t estimate = (Dx9IsFormat32(d->displayMode.Format) ? 4 : 2) * d->displayMode.Width *
                        d->displayMode.Height;
    if (d->cachedBack) estimate += pSurfaceBytes(d->cachedBack);
    if (d->cachedDepth) estimate += pSurfaceBytes(d->cachedDepth);
    if (d->extraDepth) estimate += pSurfaceBytes(d->extraDepth);
    Dx9TexBudget(d, estimate);
    pPerfAdd(d, 16, d->uploadBytes);
    pPerfAdd(d, 17, d->uploadBytes + estimate);
    pRelease(d->cachedBack);
    pRelease(d->cachedDepth);
    if (record[2] == 0) {
        if (d->d3d->Present(nullptr, nullptr, d->window, nullptr) == D3DERR_DEVICELOST)
            d->lost = true;
        if (d->frameInterval != 0) {
            uint64_t now = pNow();
            uint64_t elapsed = now >= d->lastPresent ? (now - d->lastPresent) / 10000 : 0;
            uint32_t ms = Dx9FrameSleep(d->frameInterval, elapsed);
            if (ms) pSleep(ms);
            d->lastPresent = now;
        }
    }
    Dx9BufferFrame(d);
    if (++d->frame == 0) d->frame = 1;
    d->uploadBytes = 0;
    OsInputFrameEnd(reinterpret_cast<uintptr_t>(d->window));
    if (d->driverError) {
        d->driverError = false;
        OsInputMsg msg{reinterpret_cast<uintptr_t>(d->window), DX9_MSG_DRIVER_ERROR, 0, 0, 0};
        OsInputPostMessage(&msg);
    }
    return DDI_RESULT_OK;
}

uint32_t Dx9OpSetRenderTarget(Dx9Device* d, const uint32_t* record) {
    ASSERTMSG(d->d3d != nullptr, "render target without a Direct3D device");
    if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
    if (d->lost) return DDI_RESULT_LOST;
    uint32_t result = DDI_RESULT_OK;
    if (d->cachedBack == nullptr)
        d->d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &d->cachedBack);
    if (d->cachedDepth == nullptr) d->d3d->GetDepthStencilSurface(&d->cachedDepth);
    uint32_t target = record[2];
    uint32_t flags = record[3];
    d->renderTarget = target;
    if (target == 0xFFFFFFFFu) {
        d->noDepth = false;
        d->d3d->SetRenderTarget(0, d->cachedBack);
        d->d3d->SetDepthStencilSurface(d->cachedDepth);
        Dx9ApplyViewport(d);
        return DDI_RESULT_OK;
    }
    uint32_t format = 0;
    uint32_t size[2] = {};
    IDirect3DSurface9* surface = nullptr;
    result = pTexSurface(d, target, 0, 1, &format, size, &surface);
    if (surface == nullptr) return result;
    d->noDepth = flags == 0;
    IDirect3DSurface9* depth = nullptr;
    if (flags == 0 && !(d->adapter.compat & DX9_COMPAT_TARGET_DEPTH)) {
        depth = nullptr;
    } else if (size[0] <= d->bbWidth && size[1] <= d->bbHeight &&
               d->msType == D3DMULTISAMPLE_NONE) {
        depth = d->cachedDepth;
    } else if (size[0] <= d->extraWidth && size[1] <= d->extraHeight) {
        depth = d->extraDepth;
    } else {
        uint32_t w = size[0] > d->extraWidth ? size[0] : d->extraWidth;
        uint32_t h = size[1] > d->extraHeight ? size[1] : d->extraHeight;
        pRelease(d->extraDepth);
        d->d3d->EvictManagedResources();
        d->extraWidth = w;
        d->extraHeight = h;
        HRESULT hr = d->d3d->CreateDepthStencilSurface(w, h, d->depthFormat, D3DMULTISAMPLE_NONE, 0,
                                                       TRUE, &d->extraDepth, nullptr);
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            d->extraDepth = nullptr;
            result = DDI_RESULT_OUT_OF_VIDEO_MEMORY;
        } else {
            DX9_CHECK(hr);
        }
        depth = d->extraDepth;
    }
    if (d->d3d->SetRenderTarget(0, surface) == D3DERR_DRIVERINTERNALERROR) {
        surface->Release();
        Dx9SetDriverError(d);
        return DDI_RESULT_DRIVER_ERROR;
    }
    d->d3d->SetDepthStencilSurface(depth);
    surface->Release();
    return result;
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
