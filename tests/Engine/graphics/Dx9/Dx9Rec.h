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

// A surface with real pixels (32 bits a pixel, or 16 for 16-bit formats).
class CRecSurface : public CRecSurface9Stubs {
public:
    CRecSurface(uint32_t width, uint32_t height, D3DFORMAT format);
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override { return S_OK; }
    std::vector<uint32_t> pixels;
    uint32_t width, height;
    D3DFORMAT format;
};

// A texture with real level memory (4 bytes a texel, enough for any format);
// records SetLOD and SetTexture sees its address.
class CRecTexture : public CRecCom<IDirect3DTexture9> {
public:
    CRecTexture(uint32_t width, uint32_t height, uint32_t levels, D3DFORMAT format);
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return S_OK; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD p) override { return priority = p; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return priority; }
    void STDMETHODCALLTYPE PreLoad() override { ++preloads; }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD l) override {
        DWORD old = lod;
        lod = l;
        return old;
    }
    DWORD STDMETHODCALLTYPE GetLOD() override { return lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels; }
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return S_OK; }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface9**) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* r, const RECT*, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* r) override {
        dirty.push_back(*r);
        return S_OK;
    }
    uint32_t width, height, levels;
    D3DFORMAT format;
    DWORD lod = 0;
    DWORD priority = 0;
    uint32_t preloads = 0;
    std::vector<std::vector<uint32_t>> memory;  // per level
    std::vector<RECT> dirty;
};

// A vertex or index buffer with real memory (the back end's locks write it).
template <class Interface, class Desc>
class CRecBuffer : public CRecCom<Interface> {
public:
    explicit CRecBuffer(UINT length) : memory(length) {}
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --this->m_refs;
        if (left == 0) {
            RecCalls().bufferReleases.push_back(this);
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return S_OK; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** out, DWORD flags) override {
        RecCalls().bufferLocks.push_back({this, offset, size, flags});
        HRESULT hr = RecD3D().bufferLockResult;
        if (FAILED(hr)) return hr;
        if (size == 0 && offset == 0) size = static_cast<UINT>(memory.size());
        EXPECT_LE(uint64_t{offset} + size, memory.size()) << "lock past the buffer's end";
        *out = memory.data() + offset;
        ++locked;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override {
        EXPECT_GT(locked, 0u) << "unlock without a lock";
        --locked;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc(Desc*) override { return E_FAIL; }
    std::vector<uint8_t> memory;
    uint32_t locked = 0;
};
using CRecVertexBuffer = CRecBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using CRecIndexBuffer = CRecBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// A cube texture with real level memory per face (4 bytes a texel).
class CRecCubeTexture : public CRecCom<IDirect3DCubeTexture9> {
public:
    CRecCubeTexture(uint32_t edge, uint32_t levels, D3DFORMAT format);
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return S_OK; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD p) override { return p; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD l) override {
        DWORD old = lod;
        lod = l;
        return old;
    }
    DWORD STDMETHODCALLTYPE GetLOD() override { return lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels; }
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return S_OK; }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES, UINT,
                                                IDirect3DSurface9**) override {
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* r,
                                       const RECT*, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return S_OK; }
    uint32_t edge, levels;
    D3DFORMAT format;
    DWORD lod = 0;
    std::vector<std::vector<uint32_t>> memory[6];      // per face, per level
    std::vector<std::pair<uint32_t, uint32_t>> locks;  // (face, level) in order
};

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
