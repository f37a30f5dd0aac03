#pragma once
// The user clip planes of the Direct3D back ends, written once over the back
// end's device: the planes the engine set, moved into a space by a matrix (or
// as given without one), and the enable mask for as many as there are.
// T names:
//   Device               the back end's device (clipPlanes, clipCount, clipActive,
//                        clipSpace, adapter.compat, d3d)
//   kCompatNoClipPlanes  the adapter flag that leaves clip planes off
//   kClipPlaneEnable     the render state of the enable mask
// It includes no Direct3D header.

#include <concepts>
#include <cstdint>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"

// The traits contract of the clip planes (above): a missing member fails the
// instantiation with its name.
template <class T>
concept GrDxClipTraits = requires(typename T::Device* d) {
    typename T::Device;
    { T::kCompatNoClipPlanes } -> std::convertible_to<uint32_t>;
    T::kClipPlaneEnable;
    d->clipPlanes;
    d->clipCount;
    d->clipActive;
    d->clipSpace;
    d->adapter.compat;
    d->d3d;
};

template <GrDxClipTraits T>
struct GrDxClip {
    using Device = typename T::Device;

    // Sets the planes through the row-vector matrix m, or as stored without one.
    static uint32_t Set(Device* d, const float* m) {
        d->clipActive = d->clipCount;
        if (d->adapter.compat & T::kCompatNoClipPlanes) return DDI_RESULT_OK;
        if (m == nullptr) d->clipSpace = 0xFFFFFFFFu;
        bool ok = true;
        for (uint32_t i = 0; i < d->clipCount; ++i) {
            const float* p = &d->clipPlanes[i * 4];
            float q[4];
            for (uint32_t j = 0; j < 4; ++j)
                q[j] =
                    m ? p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j] : p[j];
            ok = d->d3d->SetClipPlane(i, q) >= 0 && ok;
        }
        uint32_t mask = d->clipCount >= 32 ? 0xFFFFFFFFu : (1u << d->clipCount) - 1;
        ok = d->d3d->SetRenderState(T::kClipPlaneEnable, mask) >= 0 && ok;
        return ok ? DDI_RESULT_OK : DDI_RESULT_NOT_POSSIBLE;
    }

    static void SetSpace(Device* d, const float* matrix, uint32_t space) {
        ASSERTMSG(space == 0xFFFFFFFFu || matrix != nullptr, "clip-plane space without a matrix");
        d->clipSpace = space;
        Set(d, matrix);
    }
};
