#pragma once
// A recording Direct3D 8 for the back end's tests: an IDirect3D8 with
// injectable adapters (capabilities, identifiers, display modes, multisample
// support) and an IDirect3DDevice8 that records what the back end asks of it
// and fails on request (lost device, driver internal error, refused
// creations, a fault inside a draw). Surfaces hold real pixels: a clear fills
// the back buffer and CopyRects copies it. Also a small stand-in for the
// engine's front end (the display settings behind callback slots 3 to 9) and
// record builders, shared with the Direct3D 9 tests.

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
#include "Engine/graphics/DxCommon/GrDxRecRes.h"

struct RecAdapter {
    D3DCAPS8 caps{};
    D3DADAPTER_IDENTIFIER8 id{};
    std::vector<D3DDISPLAYMODE> modes;
    uint32_t msSamples = 0;  // bit n: n samples offered (2, 3, 4)
};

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

struct RecD3DConfig {
    std::vector<RecAdapter> adapters;
    bool createNull = false;  // Direct3DCreate8 answers null
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    HRESULT desktopResult = S_OK;
    // Results of successive calls; S_OK once used up.
    std::deque<HRESULT> createResults;  // CreateDevice
    std::deque<bool> createFaults;      // CreateDevice calls that raise an access violation first
    std::deque<HRESULT> resetResults;   // Reset
    std::deque<HRESULT> cooperateResults;     // TestCooperativeLevel
    std::deque<HRESULT> presentResults;       // Present
    std::deque<HRESULT> drawResults;          // DrawPrimitive / DrawIndexedPrimitive
    std::deque<RecFault> drawFaults;          // the same, RecFault::None once used up
    std::deque<HRESULT> bufferResults;        // CreateVertexBuffer / CreateIndexBuffer
    std::deque<HRESULT> textureResults;       // CreateTexture / CreateCubeTexture
    std::deque<HRESULT> surfaceResults;       // CreateImageSurface / CreateRenderTarget
    std::deque<HRESULT> vertexShaderResults;  // CreateVertexShader
    std::deque<HRESULT> pixelShaderResults;   // CreatePixelShader
    std::deque<HRESULT> validateResults;      // ValidateDevice
    DWORD validatePasses = 1;
    HRESULT beginSceneResult = S_OK;
    HRESULT copyRectsResult = S_OK;
    HRESULT setRenderTargetResult = S_OK;
    HRESULT depthSurfaceResult = S_OK;
    HRESULT lockResult = S_OK;
    HRESULT bufferLockResult = S_OK;
    HRESULT clearResult = S_OK;
    UINT availableTextureMem = 64u << 20;
    D3DGAMMARAMP deviceRamp{};
    // Formats that CheckDeviceFormat refuses as textures and as render targets.
    std::vector<D3DFORMAT> noTextureFormats;
    std::vector<D3DFORMAT> noTargetFormats;
};

struct RecCreate {
    UINT adapter;
    D3DDEVTYPE type;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS pp;
};

struct RecBufferCreate {
    bool index;
    UINT length;
    DWORD usage;
    DWORD fvf;         // vertex buffers
    D3DFORMAT format;  // index buffers
    D3DPOOL pool;
    void* buffer;  // the buffer made (null on failure)
};

struct RecBufferLock {
    void* buffer;
    UINT offset, size;
    DWORD flags;
};

// A draw call and the device state it ran with.
struct RecDraw {
    bool indexed;
    D3DPRIMITIVETYPE type;
    void* stream;
    UINT stride;
    void* indices;
    UINT baseVertex;  // SetIndices' base vertex (indexed draws)
    UINT start;       // start vertex, or start index (indexed)
    UINT minIndex, vertices, primitives;
    DWORD vertexShader;  // handle or FVF in force
    DWORD pixelShader;
    std::map<DWORD, DWORD> renderStates;                // every state set so far
    std::vector<float> vsConst;                         // vertex registers 0..95, four floats each
    std::vector<float> psConst;                         // pixel registers 0..7
    DWORD RenderState(D3DRENDERSTATETYPE state) const;  // the device default when unset
    const float* Vs(uint32_t reg) const { return &vsConst[reg * 4]; }
    const float* Ps(uint32_t reg) const { return &psConst[reg * 4]; }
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

struct RecLog {
    std::vector<RecCreate> creates;             // every CreateDevice attempt
    std::vector<D3DPRESENT_PARAMETERS> resets;  // every Reset attempt
    uint32_t presents = 0;
    uint32_t cooperates = 0;    // TestCooperativeLevel calls
    std::vector<DWORD> clears;  // clear flags
    std::vector<D3DCOLOR> clearColors;
    std::vector<std::string> calls;  // other calls by name (with sizes where useful)
    std::vector<D3DVIEWPORT8> viewports;
    std::vector<D3DGAMMARAMP> gammaRamps;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    std::vector<std::array<DWORD, 3>> stageStates;  // (stage, state, value)
    std::vector<std::pair<DWORD, void*>> textures;  // SetTexture (stage, texture)
    std::vector<std::pair<DWORD, D3DMATRIX>> transforms;
    std::vector<std::pair<DWORD, D3DLIGHT8>> lights;  // SetLight
    std::vector<std::pair<DWORD, BOOL>> lightEnables;
    std::vector<D3DMATERIAL8> materials;
    std::vector<std::pair<DWORD, std::array<float, 4>>> clipPlanes;
    std::vector<DWORD> vertexShaders;                // SetVertexShader
    std::vector<DWORD> pixelShaders;                 // SetPixelShader
    std::vector<std::pair<UINT, UINT>> vsConstSets;  // (first register, count)
    std::vector<std::pair<UINT, UINT>> psConstSets;
    std::vector<RecShaderCreate> vertexShaderCreates;
    std::vector<RecShaderCreate> pixelShaderCreates;
    std::vector<DWORD> vertexShaderDeletes;
    std::vector<DWORD> pixelShaderDeletes;
    uint32_t validates = 0;
    std::vector<RecBufferCreate> bufferCreates;  // every buffer creation attempt
    std::vector<RecBufferLock> bufferLocks;
    std::vector<void*> bufferReleases;               // buffers whose last reference went
    std::vector<std::pair<void*, UINT>> streams;     // SetStreamSource (buffer, stride)
    std::vector<std::pair<void*, UINT>> indexBinds;  // SetIndices (buffer, base vertex)
    std::vector<RecDraw> draws;
    std::vector<RecCopy> copies;  // CopyRects
    uint32_t multisampleChecks = 0;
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

struct RecTextureCreate {
    uint32_t width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    bool cube = false;
    void* texture = nullptr;  // null on failure
};
// Every CreateTexture and CreateCubeTexture call (a cube's height is its edge).
std::vector<RecTextureCreate>& RecTextureCreates();

// Whether a logged line contains the text.
bool RecLogged(const std::string& text);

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
