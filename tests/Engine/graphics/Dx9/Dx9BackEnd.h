#pragma once
// The Direct3D 9 back end as the suites both back ends share see it
// (GrDxWineTests.h, GrDxOverlayWineTests.h, GrDxBackEndTests.h).

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"

struct Dx9BackEnd : Dx9RecTraits {
    using Fixture = Dx9Test;
    using Alloc = Dx9BufferAlloc;
    static constexpr const char* kName = "Direct3D 9";
    static constexpr uint32_t kModeFullscreen = DX9_MODE_FULLSCREEN;
    static constexpr uint32_t kSetBits = DX9_SET_BITS;
    using D3D = IDirect3D9;
    static constexpr auto kRecorderCreate = RecDirect3DCreate9;
    static constexpr const char* kLoadFault = "Direct3D9 initialization exception caught";
    static constexpr WNDPROC kWindowProc = Dx9WindowProc;
    // What makes the front end take this back end: vertex shaders, no
    // reference device; and the adapter's video memory.
    static void ExpectAdapter(uint32_t flags, uint32_t videoMemory) {
        EXPECT_NE(flags & DDI_ADAPTER_VERTEX_SHADERS, 0u);
        EXPECT_EQ(flags & DDI_ADAPTER_REFERENCE, 0u);
        EXPECT_NE(videoMemory, 0u);
    }
    // The wider vertex takes 32 bytes; two thirds of a block of indices
    // (87381 of two bytes, 174762 bytes) get their own buffer.
    static constexpr uint32_t kWideStride = 32;
    static constexpr uint32_t kDedicatedIndices = 87381;
    static Alloc* AllocVertices(Dx9Device* d, bool wide, uint32_t count) {
        return Dx9AllocVertices(d, 0x2, wide ? 32 : 12, count, false);
    }
    static Alloc* AllocIndices(Dx9Device* d, uint32_t count) {
        return Dx9AllocIndices(d, count, false);
    }
    static void* Lock(Dx9Device* d, Alloc* a) { return Dx9LockAlloc(d, a); }
    static void Unlock(Dx9Device* d, Alloc* a) { Dx9UnlockAlloc(d, a); }
    static uint32_t Bind(Dx9Device* d, Alloc* vertices, Alloc* indices) {
        Dx9BindStream(d, vertices);
        Dx9BindIndices(d, indices);
        return d->streamStride;
    }
};
