#pragma once
// The end of a frame and the render-target switch that the Direct3D back
// ends share: the present (opcode 15) with the frame memory estimate, the
// frame cap and the per-frame maintenance, and the render target (opcode
// 18) with the choice and growth of its depth surface.
//
// GrDxPresentLayer<Api> holds the bodies over a traits struct (the concept
// GrDxPresentApi below) that names the device and surface types and wraps
// the version's calls. The versions differ where their descriptions say so:
// Direct3D 9 presents nothing without a window, measures the frame time
// only when a cap is set and leaves the viewport of a texture target as the
// device sets it; Direct3D 8 measures the time at every present and applies
// the engine's viewport to a texture target too.
//
// It includes no Direct3D header.

#include <concepts>
#include <cstdint>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/OsInput.h"

// Published Direct3D values (equal in versions 8 and 9; each back end checks
// them against its header).
namespace IGrDxPresent {
constexpr int32_t kErrDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr int32_t kErrDriverInternal = static_cast<int32_t>(0x88760827u);
constexpr int32_t kErrOutOfVideoMemory = static_cast<int32_t>(0x8876017Cu);
constexpr uint32_t kMsgDriverError = 0x8000;  // posted to the window after a driver error
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;   // the back buffer is the target
}  // namespace IGrDxPresent

// Releases a Direct3D object and forgets it.
template <class Object>
void GrDxRelease(Object*& object) {
    if (object) object->Release();
    object = nullptr;
}

template <class Api>
concept GrDxPresentApi = requires(typename Api::Device* d, typename Api::Surface* s,
                                  typename Api::Surface** out, uint32_t u, uint32_t* p) {
    typename Api::Device;
    typename Api::Surface;
    { Api::Now() } -> std::convertible_to<uint64_t>;
    Api::Sleep(u);
    Api::EndScene(d);
    Api::OverlayDraw(d);
    Api::BufferFrame(d);
    Api::TexBudget(d, u);
    { Api::SurfaceBytes(s) } -> std::convertible_to<uint32_t>;
    { Api::Present(d) } -> std::convertible_to<int32_t>;
    Api::GetBackBuffer(d, out);
    Api::GetDepth(d, out);
    { Api::SetTargets(d, s, s) } -> std::convertible_to<int32_t>;
    Api::ApplyViewport(d);
    { Api::TexSurface(d, u, u, u, p, p, out) } -> std::convertible_to<uint32_t>;
    Api::DiscardManaged(d);
    { Api::CreateDepth(d, u, u, out) } -> std::convertible_to<int32_t>;
    Api::Check(0, 0);
    { Api::kCompatTargetDepth } -> std::convertible_to<uint32_t>;
    { Api::kNeedsWindow } -> std::convertible_to<bool>;
    { Api::kMeasureEveryFrame } -> std::convertible_to<bool>;
    { Api::kViewportOnTextureTarget } -> std::convertible_to<bool>;
};

template <GrDxPresentApi Api>
struct GrDxPresentLayer {
    using Device = typename Api::Device;
    using Surface = typename Api::Surface;

    // Opcode 15, word 2: no-present flag.
    static uint32_t Present(Device* d, const uint32_t* record) {
        using namespace IGrDxPresent;
        ASSERTMSG(d->d3d != nullptr, "present without a Direct3D device");
        if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
        if (Api::kNeedsWindow && d->window == nullptr) return DDI_RESULT_OK;
        uint64_t elapsed = 0;
        if (Api::kMeasureEveryFrame) elapsed = pMeasure(d);
        Api::EndScene(d);
        Api::OverlayDraw(d);
        const uint32_t estimate = pEstimate(d);
        pPerfAdd(d, 16, d->uploadBytes);
        pPerfAdd(d, 17, d->uploadBytes + estimate);
        GrDxRelease(d->cachedBack);
        GrDxRelease(d->cachedDepth);
        if (record[2] == 0) {
            if (Api::Present(d) == kErrDeviceLost) d->lost = true;
            if (d->frameInterval != 0) {
                // The time is taken before sleeping, so the sleep counts in the next frame.
                if (!Api::kMeasureEveryFrame) elapsed = pMeasure(d);
                const uint32_t ms = GrDxFrameSleep(d->frameInterval, elapsed);
                if (ms) Api::Sleep(ms);
            }
        }
        Api::BufferFrame(d);
        Api::TexBudget(d, estimate);
        if (++d->frame == 0) d->frame = 1;
        d->uploadBytes = 0;
        OsInputFrameEnd(reinterpret_cast<uintptr_t>(d->window));
        if (d->driverError) {
            d->driverError = false;
            OsInputMsg msg{reinterpret_cast<uintptr_t>(d->window), kMsgDriverError, 0, 0, 0};
            OsInputPostMessage(&msg);
        }
        return DDI_RESULT_OK;
    }

    // Opcode 18, words: texture id or -1 (the back buffer), flags (0: no depth).
    static uint32_t SetRenderTarget(Device* d, const uint32_t* record) {
        using namespace IGrDxPresent;
        ASSERTMSG(d->d3d != nullptr, "render target without a Direct3D device");
        if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
        if (d->lost) return DDI_RESULT_LOST;
        if (d->cachedBack == nullptr) Api::GetBackBuffer(d, &d->cachedBack);
        if (d->cachedDepth == nullptr) Api::GetDepth(d, &d->cachedDepth);
        const uint32_t target = record[2];
        const uint32_t flags = record[3];
        d->renderTarget = target;
        if (target == kNoTarget) {
            d->noDepth = false;
            Api::SetTargets(d, d->cachedBack, d->cachedDepth);
            Api::ApplyViewport(d);
            return DDI_RESULT_OK;
        }
        uint32_t format = 0;
        uint32_t size[2] = {};
        Surface* surface = nullptr;
        uint32_t result = Api::TexSurface(d, target, 0, 1, &format, size, &surface);
        if (surface == nullptr) return result;
        d->noDepth = flags == 0;
        Surface* depth = nullptr;
        if (flags == 0 && !(d->adapter.compat & Api::kCompatTargetDepth)) {
            depth = nullptr;
        } else if (size[0] <= d->bbWidth && size[1] <= d->bbHeight && d->msType == 0) {
            depth = d->cachedDepth;
        } else if (size[0] <= d->extraWidth && size[1] <= d->extraHeight) {
            depth = d->extraDepth;
        } else {
            // Grow the extra depth surface to cover the target.
            const uint32_t w = size[0] > d->extraWidth ? size[0] : d->extraWidth;
            const uint32_t h = size[1] > d->extraHeight ? size[1] : d->extraHeight;
            GrDxRelease(d->extraDepth);
            Api::DiscardManaged(d);
            d->extraWidth = w;
            d->extraHeight = h;
            const int32_t hr = Api::CreateDepth(d, w, h, &d->extraDepth);
            if (hr == kErrOutOfVideoMemory) {
                d->extraDepth = nullptr;
                result = DDI_RESULT_OUT_OF_VIDEO_MEMORY;
            } else {
                Api::Check(hr, __LINE__);
            }
            depth = d->extraDepth;
        }
        const int32_t hr = Api::SetTargets(d, surface, depth);
        surface->Release();
        if (hr == kErrDriverInternal) {
            d->driverError = true;
            return DDI_RESULT_DRIVER_ERROR;
        }
        if (Api::kViewportOnTextureTarget) Api::ApplyViewport(d);
        return result;
    }

private:
    // Milliseconds since the previous present; that present's time becomes now.
    static uint64_t pMeasure(Device* d) {
        const uint64_t now = Api::Now();
        const uint64_t elapsed = now >= d->lastPresent ? (now - d->lastPresent) / 10000 : 0;
        d->lastPresent = now;
        return elapsed;
    }

    // Frame memory: the display's pixels plus the cached and extra surfaces.
    static uint32_t pEstimate(Device* d) {
        uint32_t estimate = (GrDxIsFormat32(d->displayMode.Format) ? 4 : 2) * d->displayMode.Width *
                            d->displayMode.Height;
        if (d->cachedBack) estimate += Api::SurfaceBytes(d->cachedBack);
        if (d->cachedDepth) estimate += Api::SurfaceBytes(d->cachedDepth);
        if (d->extraDepth) estimate += Api::SurfaceBytes(d->extraDepth);
        return estimate;
    }

    static void pPerfAdd(Device* d, uint32_t counter, uint32_t amount) {
        if (d->cb && d->cb->perfAddCounter) d->cb->perfAddCounter(counter, amount);
    }
};
