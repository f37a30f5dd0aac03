// The end of a frame (present with the frame cap and per-frame maintenance),
// render targets with their depth surfaces, the copy of the back buffer into
// a texture and the read-back of the current target's pixels.

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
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

void pRelease(IDirect3DSurface8*& s) { GrDxRelease(s); }

struct DxPresentApi {
    using Device = DxDevice;
    using Surface = IDirect3DSurface8;
    static constexpr uint32_t kCompatTargetDepth = DX_COMPAT_TARGET_DEPTH;
    static constexpr bool kNeedsWindow = false;
    static constexpr bool kMeasureEveryFrame = true;
    static constexpr bool kViewportOnTextureTarget = true;
    static uint64_t Now() {
        const DxHooks& h = DxGetHooks();
        return h.fileTime ? h.fileTime() : TimeGetFileTime();
    }
    static void Sleep(uint32_t ms) {
        const DxHooks& h = DxGetHooks();
        if (h.sleep)
            h.sleep(ms);
        else
            ::Sleep(ms);
    }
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
        return d->d3d->Present(nullptr, nullptr, d->window, nullptr);
    }
    static void GetBackBuffer(DxDevice* d, IDirect3DSurface8** s) {
        d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, s);
    }
    static void GetDepth(DxDevice* d, IDirect3DSurface8** s) { d->d3d->GetDepthStencilSurface(s); }
    // Target and depth surface in one call.
    static int32_t SetTargets(DxDevice* d, IDirect3DSurface8* target, IDirect3DSurface8* depth) {
        return d->d3d->SetRenderTarget(target, depth);
    }
    static void ApplyViewport(DxDevice* d) { DxApplyViewport(d); }
    static uint32_t TexSurface(DxDevice* d, uint32_t id, uint32_t readBack, uint32_t target,
                               uint32_t* format, uint32_t* size, IDirect3DSurface8** s) {
        return DxTexSurfaceHook()(d, id, readBack, target, format, size, s);
    }
    static void DiscardManaged(DxDevice* d) { d->d3d->ResourceManagerDiscardBytes(0); }
    static int32_t CreateDepth(DxDevice* d, uint32_t w, uint32_t h, IDirect3DSurface8** s) {
        return d->d3d->CreateDepthStencilSurface(w, h, d->depthFormat, D3DMULTISAMPLE_NONE, s);
    }
    static void Check(int32_t hr, int32_t line) { DxCheckResult(hr, "DxPresent", line); }
};

using Present = GrDxPresentLayer<DxPresentApi>;

static_assert(IGrDxPresent::kMsgDriverError == DX_MSG_DRIVER_ERROR);

}  // namespace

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
    if (d->lost) return DDI_RESULT_LOST;
    ASSERTMSG(d->d3d != nullptr, "copy without a Direct3D device");
    DxEndScene(d);
    ASSERTMSG(d->renderTarget == 0xFFFFFFFFu, "back buffer copied while a texture is the target");
    IDirect3DSurface8* back = nullptr;
    DX_CHECK(d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    uint32_t format = 0;
    uint32_t size[2] = {};
    IDirect3DSurface8* surface = nullptr;
    DxTexSurfaceHook()(d, record[2], 0, 0, &format, size, &surface);
    uint32_t result = DDI_RESULT_NOT_POSSIBLE;
    if (surface && size[0] == d->bbWidth && size[1] == d->bbHeight) {
        HRESULT hr = d->d3d->CopyRects(back, nullptr, 0, surface, nullptr);
        if (hr == D3DERR_DEVICELOST) {
            d->lost = true;
            result = DDI_RESULT_LOST;
        } else if (hr == D3DERR_DRIVERINTERNALERROR) {
            d->driverError = true;
            result = DDI_RESULT_DRIVER_ERROR;
        } else if (FAILED(hr)) {
            D3DSURFACE_DESC desc{};
            surface->GetDesc(&desc);
            // Not fatal: the texture keeps its old content and the caller learns 7.
            LogPrintfA(kLogError, "Failed to copy %u to %u.\n",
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

uint32_t DxOpReadPixels(DxDevice* d, const uint32_t* record) {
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
    DxEndScene(d);
    uint32_t srcFormat = 0;
    uint32_t srcSize[2] = {};
    IDirect3DSurface8* source = nullptr;
    if (d->renderTarget != 0xFFFFFFFFu) {
        result = DxTexSurfaceHook()(d, d->renderTarget, 1, 1, &srcFormat, srcSize, &source);
        if (result != DDI_RESULT_OK) {
            if (source) source->Release();
            return result;
        }
        if (srcSize[0] == 0 || srcSize[1] == 0) {
            if (source) source->Release();
            return DDI_RESULT_OK;
        }
    } else {
        // The picture read back from the back buffer includes the overlay.
        DxOverlayDraw(d);
        srcSize[0] = d->bbWidth;
        srcSize[1] = d->bbHeight;
        if (srcSize[0] == 0 || srcSize[1] == 0) return DDI_RESULT_OK;
        D3DFORMAT format = d->bbFormat;
        srcFormat = GrDxConverterFormat(format);
        if (d->readBack == nullptr || d->readWidth != srcSize[0] || d->readHeight != srcSize[1] ||
            d->readFormat != format) {
            pRelease(d->readBack);
            HRESULT hr = d->d3d->CreateImageSurface(srcSize[0], srcSize[1], format, &d->readBack);
            if (hr == D3DERR_INVALIDCALL)
                LogPrintfA(kLogError, "(%u, %u, %u)\n", srcSize[0], srcSize[1],
                           static_cast<unsigned>(format));
            DX_CHECK(hr);
            d->readWidth = srcSize[0];
            d->readHeight = srcSize[1];
            d->readFormat = format;
        }
        IDirect3DSurface8* back = nullptr;
        DX_CHECK(d->d3d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
        HRESULT hr = d->d3d->CopyRects(back, nullptr, 0, d->readBack, nullptr);
        if (hr == D3DERR_DEVICELOST)
            result = DDI_RESULT_LOST;
        else if (hr == D3DERR_NOTAVAILABLE)
            result = DDI_RESULT_NOT_POSSIBLE;
        else if (FAILED(hr))
            result = DDI_RESULT_BAD_OPCODE;
        back->Release();
        source = d->readBack;
        source->AddRef();
    }
    D3DLOCKED_RECT locked{};
    if (source && result == DDI_RESULT_OK &&
        SUCCEEDED(source->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        convert(buffer, dstFormat, dstSize, locked.pBits, srcFormat, srcSize,
                static_cast<uint32_t>(locked.Pitch));
        DX_CHECK(source->UnlockRect());
    } else {
        convert(buffer, dstFormat, dstSize, nullptr, srcFormat, srcSize, 0);
    }
    if (source) source->Release();
    return result;
}
