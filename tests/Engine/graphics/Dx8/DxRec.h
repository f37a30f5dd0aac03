#pragma once
// A recording Direct3D 8 for the back end's tests: an IDirect3D8 with
// injectable adapters (capabilities, identifiers, display modes, multisample
// support) and an IDirect3DDevice8 that records what the back end asks of it
// and fails on request (lost device, driver internal error, refused
// creations, a fault inside a draw). Surfaces hold real pixels: a clear fills
// the back buffer and CopyRects copies it. What both versions' recorders
// share (the device template, the adapter and log records, the resource
// objects, the front-end stand-in and the record builders) lives in
// GrDxRecDevice.h, GrDxRecRes.h and GrDxRec.h; this header adds the
// Direct3D 8 calls.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "DxRecStubs.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/DxCommon/GrDxRec.h"
#include "Engine/graphics/DxCommon/GrDxRecDevice.h"

using RecAdapter = RecAdapterOf<D3DCAPS8, D3DADAPTER_IDENTIFIER8>;

// The driver version word of a.b.c.d.
constexpr uint64_t RecVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | d;
}

// A hardware adapter with vertex shaders 1.1, pixel shaders 1.4, gamma,
// windowed rendering, 6 clip planes and the given PCI ids.
RecAdapter RecHardwareAdapter(uint32_t vendor = 0x10de, uint32_t device = 0x0322,
                              uint64_t driver = RecVersion(6, 14, 10, 9000));

// What a draw call does besides recording itself.
enum class RecFault {
    None,
    Throw,  // throws a C++ exception (an int)
    Raise,  // raises a structured exception (access violation code)
};

struct RecD3DConfig : RecD3DConfigOf<RecAdapter> {
    // Results of successive calls; S_OK once used up.
    std::deque<HRESULT> cooperateResults;     // TestCooperativeLevel
    std::deque<HRESULT> presentResults;       // Present
    std::deque<RecFault> drawFaults;          // draws, RecFault::None once used up
    std::deque<HRESULT> textureResults;       // CreateTexture / CreateCubeTexture
    std::deque<HRESULT> surfaceResults;       // CreateImageSurface / CreateRenderTarget
    std::deque<HRESULT> vertexShaderResults;  // CreateVertexShader
    std::deque<HRESULT> pixelShaderResults;   // CreatePixelShader
    std::deque<HRESULT> validateResults;      // ValidateDevice
    DWORD validatePasses = 1;
    HRESULT copyRectsResult = S_OK;
    UINT availableTextureMem = 64u << 20;
};

// A draw call and the device state it ran with (vertex registers 0..95,
// pixel registers 0..7).
struct RecDraw : RecDrawState {
    D3DPRIMITIVETYPE type;
    void* indices;
    UINT baseVertex;     // SetIndices' base vertex (indexed draws)
    DWORD vertexShader;  // handle or FVF in force
    DWORD pixelShader;
};

struct RecShaderCreate {
    std::vector<DWORD> declaration;  // up to and including D3DVSD_END (vertex shaders)
    std::vector<DWORD> function;     // up to and including the end token; empty: fixed function
    DWORD usage;
    DWORD handle;  // 0 on failure
};

struct RecCopy {
    void* src;
    void* dst;
    std::vector<RECT> rects;
    std::vector<POINT> points;
};

struct RecLog : RecLogOf<D3DVIEWPORT8, RecDraw> {
    uint32_t cooperates = 0;                        // TestCooperativeLevel calls
    std::vector<std::pair<DWORD, void*>> textures;  // SetTexture (stage, texture)
    std::vector<std::pair<DWORD, D3DMATRIX>> transforms;
    std::vector<std::pair<DWORD, D3DLIGHT8>> lights;  // SetLight
    std::vector<std::pair<DWORD, BOOL>> lightEnables;
    std::vector<D3DMATERIAL8> materials;
    std::vector<std::pair<DWORD, std::array<float, 4>>> clipPlanes;
    std::vector<DWORD> vertexShaders;  // SetVertexShader
    std::vector<DWORD> pixelShaders;   // SetPixelShader
    std::vector<RecShaderCreate> vertexShaderCreates;
    std::vector<RecShaderCreate> pixelShaderCreates;
    std::vector<DWORD> vertexShaderDeletes;
    std::vector<DWORD> pixelShaderDeletes;
    uint32_t validates = 0;
    std::vector<std::pair<void*, UINT>> indexBinds;  // SetIndices (buffer, base vertex)
    std::vector<RecCopy> copies;                     // CopyRects
};

RecD3DConfig& RecD3D();
RecLog& RecCalls();
IDirect3D8* WINAPI RecDirect3DCreate8(UINT sdkVersion);
// The SDK version the back end passed.
UINT RecSdkVersion();
// The recording device made last (null when none lives).
IDirect3DDevice8* RecDevice();

// The recorder behind the shared objects (GrDxRecRes.h).
using RecResHooks = RecResHooksOf<&RecD3D, &RecCalls>;

class CRecSurface : public CRecSurfaceOf<CRecSurface8Stubs, RecResHooks> {
public:
    using CRecSurfaceOf::CRecSurfaceOf;
};
class CRecTexture : public CRecTextureOf<CRecTexture8Stubs, CRecSurface, IDirect3DSurface8> {
public:
    using CRecTextureOf::CRecTextureOf;
};
class CRecCubeTexture : public CRecCubeTextureOf<CRecCubeTexture8Stubs> {
public:
    using CRecCubeTextureOf::CRecCubeTextureOf;
};
using CRecVertexBuffer = CRecBufferOf<CRecVertexBuffer8Stubs, BYTE*, RecResHooks>;
using CRecIndexBuffer = CRecBufferOf<CRecIndexBuffer8Stubs, BYTE*, RecResHooks>;

// ---- Fixture ----------------------------------------------------------------------------

// The recording Direct3D 8 behind the shared fixture.
struct DxRecTraits {
    using Device = DxDevice;
    using Hooks = DxHooks;
    static constexpr uint32_t kModeWindowed = DX_MODE_WINDOWED;
    static constexpr uint32_t kSetWidth = DX_SET_WIDTH;
    static constexpr uint32_t kSetHeight = DX_SET_HEIGHT;
    // The recorder's adapters and logs emptied, one hardware adapter offered.
    static void ResetRecorder();
    static void InstallRecorder(DxHooks* hooks);
    static void SetHooks(const DxHooks* hooks) { DxSetHooks(hooks); }
    static DxDevice* GetDevice(uint32_t id) { return DxDdiGetDevice(id); }
    static void Shutdown() { DxShutdown(); }
};

class DxTest : public GrDxRecFixture<DxRecTraits> {};
