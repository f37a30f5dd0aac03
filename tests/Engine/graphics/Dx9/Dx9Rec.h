#pragma once
// A recording Direct3D 9 for the back end's tests: an IDirect3D9 with
// injectable adapters (capabilities, identifiers, display modes, multisample
// support) and an IDirect3DDevice9 that records what the back end asks of it
// and fails on request (lost device, driver internal error, out of video
// memory). Surfaces hold real pixels: a clear fills the back buffer and a
// read-back copies it. What both versions' recorders share (the device
// template, the adapter and log records, the resource objects, the front-end
// stand-in and the record builders) lives in GrDxRecDevice.h, GrDxRecRes.h
// and GrDxRec.h; this header adds the Direct3D 9 calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Dx9RecStubs.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/DxCommon/GrDxRec.h"
#include "Engine/graphics/DxCommon/GrDxRecDevice.h"

struct RecAdapter : RecAdapterOf<D3DCAPS9, D3DADAPTER_IDENTIFIER9> {
    bool nonmaskable = false;      // the nonmaskable type is offered
    DWORD nonmaskableQuality = 0;  // its number of quality levels
};

// A hardware adapter with shaders 2.0, gamma, 8 clip planes, the given PCI ids.
RecAdapter RecHardwareAdapter(uint32_t vendor = 0x10de, uint32_t device = 0x6cd,
                              uint64_t driver = Dx9Version(6, 14, 10, 9000));

struct RecD3DConfig : RecD3DConfigOf<RecAdapter> {
    HRESULT presentResult = S_OK;
    HRESULT stretchResult = S_OK;
    HRESULT renderTargetDataResult = S_OK;
};

// A draw call and the device state it ran with (vertex registers 0..255,
// pixel registers 0..31).
struct RecDraw : RecDrawState {
    INT base;  // base vertex (indexed) or start vertex
};

struct RecLog : RecLogOf<D3DVIEWPORT9, RecDraw> {
    std::vector<void*> indexBinds;     // SetIndices
    std::vector<void*> vertexShaders;  // SetVertexShader
    std::vector<void*> pixelShaders;   // SetPixelShader
    uint32_t shadersMade = 0;          // CreateVertexShader
};

RecD3DConfig& RecD3D();
RecLog& RecCalls();
IDirect3D9* WINAPI RecDirect3DCreate9(UINT sdkVersion);
// The SDK version the back end passed.
UINT RecSdkVersion();

// The recorder behind the shared objects (GrDxRecRes.h).
using RecResHooks = RecResHooksOf<&RecD3D, &RecCalls>;

class CRecSurface : public CRecSurfaceOf<CRecSurface9Stubs, RecResHooks> {
public:
    using CRecSurfaceOf::CRecSurfaceOf;
};
class CRecTexture : public CRecTextureOf<CRecTexture9Stubs, CRecSurface, IDirect3DSurface9> {
public:
    using CRecTextureOf::CRecTextureOf;
};
class CRecCubeTexture : public CRecCubeTextureOf<CRecCubeTexture9Stubs> {
public:
    using CRecCubeTextureOf::CRecCubeTextureOf;
};
using CRecVertexBuffer = CRecBufferOf<
    CRecBuffer9Stubs<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC, D3DRTYPE_VERTEXBUFFER>, void*,
    RecResHooks>;
using CRecIndexBuffer =
    CRecBufferOf<CRecBuffer9Stubs<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC, D3DRTYPE_INDEXBUFFER>,
                 void*, RecResHooks>;

// SetTexture (stage, texture) calls.
std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>>& RecSetTextures();

// ---- Fixture ----------------------------------------------------------------------------

// The recording Direct3D 9 behind the shared fixture.
struct Dx9RecTraits {
    using Device = Dx9Device;
    using Hooks = Dx9Hooks;
    static constexpr uint32_t kModeWindowed = DX9_MODE_WINDOWED;
    static constexpr uint32_t kSetWidth = DX9_SET_WIDTH;
    static constexpr uint32_t kSetHeight = DX9_SET_HEIGHT;
    // The recorder's adapters and logs emptied, one hardware adapter offered.
    static void ResetRecorder();
    static void InstallRecorder(Dx9Hooks* hooks);
    static void SetHooks(const Dx9Hooks* hooks) { Dx9SetHooks(hooks); }
    static Dx9Device* GetDevice(uint32_t id) { return Dx9DdiGetDevice(id); }
    static void Shutdown() { Dx9Shutdown(); }
};

class Dx9Test : public GrDxRecFixture<Dx9RecTraits> {};
