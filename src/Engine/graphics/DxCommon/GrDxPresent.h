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
// GrDxReadBackLayer<Api> (the concept GrDxReadBackApi) adds the copy of the
// back buffer into a texture (opcode 14) and the read-back of the current
// target's pixels (opcode 16). The versions differ in their calls (a copy of
// rectangles or a stretch, an image surface or one in system memory, a
// resolve of a multisampled back buffer) and, as their descriptions say, in
// what a failed copy does: Direct3D 8 marks the device lost or the driver in
// error and converts only pixels it read, Direct3D 9 reports the loss alone
// and converts what its read-back surface holds.
//
// It includes no Direct3D header.

#include <concepts>
#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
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
constexpr int32_t kErrNotAvailable = static_cast<int32_t>(0x8876086Au);
constexpr int32_t kErrInvalidCall = static_cast<int32_t>(0x8876086Cu);
constexpr uint32_t kMsgDriverError = kGrDxMsgDriverError;  // posted after a driver error
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;                // the back buffer is the target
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
    { Api::GetBackBuffer(d, out) } -> std::convertible_to<int32_t>;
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

template <class Api>
concept GrDxReadBackApi = GrDxPresentApi<Api> &&
    requires(typename Api::Device* d, typename Api::Surface* s, typename Api::Surface** out,
             typename Api::Format f, uint32_t u, const void** bits, uint32_t* pitch) {
    typename Api::Format;
    { Api::CopyToTexture(d, s, s) } -> std::convertible_to<int32_t>;
    { Api::SurfaceFormat(s) } -> std::convertible_to<uint32_t>;
    { Api::ReadFormat(d) } -> std::same_as<typename Api::Format>;
    { Api::ConverterFormat(f) } -> std::convertible_to<uint32_t>;
    { Api::CreateReadSurface(d, u, u, f, out) } -> std::convertible_to<int32_t>;
    { Api::CopyToReadBack(d, s, s) } -> std::convertible_to<int32_t>;
    { Api::LockRead(s, bits, pitch) } -> std::convertible_to<bool>;
    { Api::Unlock(s) } -> std::convertible_to<int32_t>;
    Api::ReadDone(d);
    { Api::kCopyMarksLost } -> std::convertible_to<bool>;
    { Api::kCopyDriverError } -> std::convertible_to<bool>;
    { Api::kConvertOnlyWhatWasRead } -> std::convertible_to<bool>;
};

template <GrDxReadBackApi Api>
struct GrDxReadBackLayer {
    using Device = typename Api::Device;
    using Surface = typename Api::Surface;

    // Opcode 14, word 2: the texture whose level 0 takes the back buffer
    // (same size only; 7 when the copy is not possible).
    static uint32_t CopyBackBuffer(Device* d, const uint32_t* record) {
        using namespace IGrDxPresent;
        if (d->lost) return DDI_RESULT_LOST;
        ASSERTMSG(d->d3d != nullptr, "copy without a Direct3D device");
        Api::EndScene(d);
        ASSERTMSG(d->renderTarget == kNoTarget, "back buffer copied while a texture is the target");
        Surface* back = nullptr;
        Api::Check(Api::GetBackBuffer(d, &back), __LINE__);
        uint32_t format = 0;
        uint32_t size[2] = {};
        Surface* surface = nullptr;
        Api::TexSurface(d, record[2], 0, 0, &format, size, &surface);
        uint32_t result = DDI_RESULT_NOT_POSSIBLE;
        if (surface && size[0] == d->bbWidth && size[1] == d->bbHeight) {
            const int32_t hr = Api::CopyToTexture(d, back, surface);
            if (hr == kErrDeviceLost) {
                if (Api::kCopyMarksLost) d->lost = true;
                result = DDI_RESULT_LOST;
            } else if (Api::kCopyDriverError && hr == kErrDriverInternal) {
                d->driverError = true;
                result = DDI_RESULT_DRIVER_ERROR;
            } else if (hr < 0) {
                // Not fatal: the texture keeps its old content and the caller learns 7.
                LogPrintfA(kLogError, "Failed to copy %u to %u.\n",
                           static_cast<unsigned>(d->displayMode.Format),
                           static_cast<unsigned>(Api::SurfaceFormat(surface)));
                result = DDI_RESULT_NOT_POSSIBLE;
            } else {
                result = DDI_RESULT_OK;
            }
        }
        if (surface) surface->Release();
        back->Release();
        return result;
    }

    // Opcode 16: converter, format, width, height, buffer. The converter
    // always runs, with no source when nothing could be read.
    static uint32_t ReadPixels(Device* d, const uint32_t* record) {
        using namespace IGrDxPresent;
        ASSERTMSG(d->d3d != nullptr, "read-back without a Direct3D device");
        if (d->d3d == nullptr) return DDI_RESULT_NO_DEVICE;
        if (d->lost) return DDI_RESULT_LOST;
        ByteReader r(record, record[0]);
        r.Skip(8);
        auto convert = reinterpret_cast<DdiReadPixelsProc>(DdiGetPtr(r));
        const uint32_t dstFormat = r.U32();
        const uint32_t dstSize[2] = {r.U32(), r.U32()};
        void* buffer = reinterpret_cast<void*>(DdiGetPtr(r));
        uint32_t result = DDI_RESULT_OK;
        Api::EndScene(d);
        uint32_t srcFormat = 0;
        uint32_t srcSize[2] = {};
        Surface* source = nullptr;
        if (d->renderTarget != kNoTarget) {
            result = Api::TexSurface(d, d->renderTarget, 1, 1, &srcFormat, srcSize, &source);
            if (result != DDI_RESULT_OK || srcSize[0] == 0 || srcSize[1] == 0) {
                if (source) source->Release();
                return result;
            }
        } else {
            // The picture read back from the back buffer includes the overlay.
            Api::OverlayDraw(d);
            srcSize[0] = d->bbWidth;
            srcSize[1] = d->bbHeight;
            if (srcSize[0] == 0 || srcSize[1] == 0) return DDI_RESULT_OK;
            result = pReadBackBuffer(d, srcSize, &srcFormat);
            source = d->readBack;
            source->AddRef();
        }
        const void* bits = nullptr;
        uint32_t pitch = 0;
        const bool read = !Api::kConvertOnlyWhatWasRead || result == DDI_RESULT_OK;
        if (source && read && Api::LockRead(source, &bits, &pitch)) {
            convert(buffer, dstFormat, dstSize, bits, srcFormat, srcSize, pitch);
            Api::Check(Api::Unlock(source), __LINE__);
        } else {
            convert(buffer, dstFormat, dstSize, nullptr, srcFormat, srcSize, 0);
        }
        if (source) source->Release();
        Api::ReadDone(d);
        return result;
    }

private:
    // The back buffer copied into the read-back surface (made or remade for
    // its size and format); the result of the copy.
    static uint32_t pReadBackBuffer(Device* d, const uint32_t size[2], uint32_t* srcFormat) {
        using namespace IGrDxPresent;
        const typename Api::Format format = Api::ReadFormat(d);
        *srcFormat = Api::ConverterFormat(format);
        if (d->readBack == nullptr || d->readWidth != size[0] || d->readHeight != size[1] ||
            d->readFormat != format) {
            GrDxRelease(d->readBack);
            const int32_t hr = Api::CreateReadSurface(d, size[0], size[1], format, &d->readBack);
            if (hr == kErrInvalidCall)
                LogPrintfA(kLogError, "(%u, %u, %u)\n", size[0], size[1],
                           static_cast<unsigned>(format));
            Api::Check(hr, __LINE__);
            d->readWidth = size[0];
            d->readHeight = size[1];
            d->readFormat = format;
        }
        Surface* back = nullptr;
        Api::Check(Api::GetBackBuffer(d, &back), __LINE__);
        const int32_t hr = Api::CopyToReadBack(d, back, d->readBack);
        back->Release();
        if (hr == kErrDeviceLost) return DDI_RESULT_LOST;
        if (hr == kErrNotAvailable) return DDI_RESULT_NOT_POSSIBLE;
        if (hr < 0) return DDI_RESULT_BAD_OPCODE;
        return DDI_RESULT_OK;
    }
};
