#pragma once
// The Direct3D 8 back end as the suites both back ends share see it
// (GrDxWineTests.h, GrDxOverlayWineTests.h, GrDxBackEndTests.h).

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxBuf.h"

struct DxBackEnd : DxRecTraits {
    using Fixture = DxTest;
    using Alloc = DxBufferAlloc;
    static constexpr const char* kName = "Direct3D 8";
    static constexpr uint32_t kModeFullscreen = DX_MODE_FULLSCREEN;
    static constexpr uint32_t kSetBits = DX_SET_BITS;
    using D3D = IDirect3D8;
    static constexpr auto kRecorderCreate = RecDirect3DCreate8;
    static constexpr const char* kLoadFault = "Direct3D initialization exception caught";
    static constexpr WNDPROC kWindowProc = DxWindowProc;
    // A hardware device: the flag every adapter carries and the hardware one.
    static void ExpectAdapter(uint32_t flags, uint32_t) {
        EXPECT_NE(flags & DX_CAP_ALWAYS_80, 0u);
        EXPECT_NE(flags & DX_CAP_HAL, 0u);
    }
    // The wider vertex: position, normal, colour and one coordinate pair
    // (12 + 12 + 4 + 8 bytes); half a block of indices (262144 of two bytes)
    // gets its own buffer.
    static constexpr uint32_t kWideStride = 36;
    static constexpr uint32_t kDedicatedIndices = 262144;
    static Alloc* AllocVertices(DxDevice* d, bool wide, uint32_t count) {
        return DxAllocVertices(d, wide ? 0x152 : 0x2, count, false);
    }
    static Alloc* AllocIndices(DxDevice* d, uint32_t count) {
        return DxAllocIndices(d, count, false);
    }
    static void* Lock(DxDevice* d, Alloc* a) { return DxLockAlloc(d, a); }
    static void Unlock(DxDevice*, Alloc* a) { DxUnlockAlloc(a); }
    static uint32_t Bind(DxDevice* d, Alloc* vertices, Alloc* indices) {
        DxBindStream(d, &d->draw, vertices);
        DxBindIndices(d, indices, vertices);
        return d->draw.stride;
    }
};
