#pragma once
// A recording Direct3D 9 for the back end's tests: an IDirect3D9 with
// injectable adapters (capabilities, identifiers, display modes, multisample
// support) and an IDirect3DDevice9 that records what the back end asks of it
// and fails on request (lost device, driver internal error, out of video
// memory). Surfaces hold real pixels: a clear fills the back buffer and a
// read-back copies it. Also a small stand-in for the engine's front end (the
// display settings behind callback slots 3 to 9) and record builders, shared
// with the Direct3D 8 tests.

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
#include "Engine/graphics/DxCommon/GrDxRecRes.h"

struct RecAdapter {
    D3DCAPS9 caps{};
    D3DADAPTER_IDENTIFIER9 id{};
    std::vector<D3DDISPLAYMODE> modes;
    uint32_t msSamples = 0;        // bit n: n samples offered (2, 3, 4)
    bool nonmaskable = false;      // the nonmaskable type is offered
    DWORD nonmaskableQuality = 0;  // its number of quality levels
};

// A hardware adapter with shaders 2.0, gamma, 8 clip planes, the given PCI ids.
RecAdapter RecHardwareAdapter(uint32_t vendor = 0x10de, uint32_t device = 0x6cd,
                              uint64_t driver = Dx9Version(6, 14, 10, 9000));

struct RecD3DConfig {
    std::vector<RecAdapter> adapters;
    bool createNull = false;  // Direct3DCreate9 answers null
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    HRESULT desktopResult = S_OK;
    // Results of successive CreateDevice / Reset calls; S_OK once used up.
    std::deque<HRESULT> createResults;
    // Successive CreateDevice calls that raise an access violation first; none once used up.
    std::deque<bool> createFaults;
    std::deque<HRESULT> resetResults;
    HRESULT presentResult = S_OK;
    HRESULT beginSceneResult = S_OK;
    HRESULT stretchResult = S_OK;
    HRESULT renderTargetDataResult = S_OK;
    HRESULT setRenderTargetResult = S_OK;
    HRESULT depthSurfaceResult = S_OK;
    HRESULT lockResult = S_OK;
    D3DGAMMARAMP deviceRamp{};
    // Results of successive vertex/index buffer creations; S_OK once used up.
    std::deque<HRESULT> bufferResults;
    HRESULT bufferLockResult = S_OK;
    // Results of successive draw calls; S_OK once used up.
    std::deque<HRESULT> drawResults;
    // Formats that CheckDeviceFormat refuses as textures and as render targets.
    std::vector<D3DFORMAT> noTextureFormats;
    std::vector<D3DFORMAT> noTargetFormats;
};

struct RecCreate {
    DWORD behaviour;
    D3DPRESENT_PARAMETERS pp;
};

struct RecBufferCreate {
    bool index;
    UINT length;
    DWORD usage;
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
    void* stream;
    UINT stride;
    INT base;  // base vertex (indexed) or start vertex
    UINT minIndex, vertices, start, primitives;
    std::map<DWORD, DWORD> renderStates;                // every state set so far
    std::vector<float> vsConst;                         // vertex registers 0..255, four floats each
    std::vector<float> psConst;                         // pixel registers 0..31
    DWORD RenderState(D3DRENDERSTATETYPE state) const;  // the device default when unset
    const float* Vs(uint32_t reg) const { return &vsConst[reg * 4]; }
    const float* Ps(uint32_t reg) const { return &psConst[reg * 4]; }
};

struct RecLog {
    std::vector<RecBufferCreate> bufferCreates;  // every buffer creation attempt
    std::vector<RecBufferLock> bufferLocks;
    std::vector<std::pair<void*, UINT>> streams;  // SetStreamSource (buffer, stride)
    std::vector<void*> indexBinds;                // SetIndices
    std::vector<void*> bufferReleases;            // buffers whose last reference went
    std::vector<RecCreate> creates;               // every CreateDevice attempt
    std::vector<D3DPRESENT_PARAMETERS> resets;    // every Reset attempt
    std::vector<D3DVIEWPORT9> viewports;
    std::vector<D3DGAMMARAMP> gammaRamps;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    std::vector<DWORD> clears;       // clear flags
    std::vector<std::string> calls;  // other calls by name
    uint32_t presents = 0;
    uint32_t multisampleChecks = 0;
    std::vector<RecDraw> draws;
    std::vector<std::pair<UINT, UINT>> vsConstSets;  // (first register, count)
    std::vector<std::pair<UINT, UINT>> psConstSets;
    std::vector<std::array<DWORD, 3>> stageStates;  // (stage, state, value)
    std::vector<void*> vertexShaders;               // SetVertexShader
    std::vector<void*> pixelShaders;                // SetPixelShader
    uint32_t shadersMade = 0;                       // CreateVertexShader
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

struct RecTextureCreate {
    uint32_t width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    bool cube = false;
};
// Every CreateTexture and CreateCubeTexture call (a cube's height is its
// edge), and SetTexture (stage, texture) calls.
std::vector<RecTextureCreate>& RecTextureCreates();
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
