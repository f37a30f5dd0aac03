#pragma once
// The recording device both Direct3D versions' tests share: the injected
// adapters and results, the call log, their store, and the device's common calls (back
// buffer and depth surface, reset, scene bracket, clear, viewport, render
// and stage states, shader constants, gamma ramp, buffers and the stream)
// over each version's traits:
//
//   struct V {
//       using Stubs = ...;             // the version's device stubs
//       using Hooks = RecResHooks;     // Config() and Calls() of the recorder
//       using Surface = CRecSurface;   // the recorder's surface
//       using SurfaceInterface = ...;  // IDirect3DSurface8 or 9
//       using Viewport = ...;          // D3DVIEWPORT8 or 9
//       using Draw = RecDraw;          // the version's draw record
//       static constexpr UINT kVsRegisters, kPsRegisters;
//   };
//
// Included after the version's d3d8.h or d3d9.h.

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxRecRes.h"

// ---- Injected adapters and results ------------------------------------------------------

template <class Caps, class Identifier>
struct RecAdapterOf {
    Caps caps{};
    Identifier id{};
    std::vector<D3DDISPLAYMODE> modes;
    uint32_t msSamples = 0;  // bit n: n samples offered (2, 3, 4)
};

// What both versions' hardware adapters have alike: a hardware device with
// rasterisation, transform and lighting, eight blend stages, linear mips, the
// given PCI ids and driver version, and two display modes.
template <class Adapter>
void RecFillHardwareAdapter(Adapter& a, uint32_t vendor, uint32_t device, uint64_t driver) {
    a.caps.DeviceType = D3DDEVTYPE_HAL;
    a.caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    a.caps.MaxTextureBlendStages = 8;
    a.caps.TextureFilterCaps = D3DPTFILTERCAPS_MIPFLINEAR;
    a.id.VendorId = vendor;
    a.id.DeviceId = device;
    a.id.DriverVersion.HighPart = static_cast<LONG>(driver >> 32);
    a.id.DriverVersion.LowPart = static_cast<DWORD>(driver);
    std::strcpy(a.id.Description, "Recording adapter");
    a.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}};
}

template <class Adapter>
struct RecD3DConfigOf {
    std::vector<Adapter> adapters;
    bool createNull = false;  // Direct3DCreate8 or 9 answers null
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    HRESULT desktopResult = S_OK;
    // Results of successive calls; S_OK once used up.
    std::deque<HRESULT> createResults;  // CreateDevice
    std::deque<bool> createFaults;      // CreateDevice calls that raise an access violation first
    std::deque<HRESULT> resetResults;   // Reset
    std::deque<HRESULT> drawResults;    // DrawPrimitive / DrawIndexedPrimitive
    std::deque<HRESULT> bufferResults;  // CreateVertexBuffer / CreateIndexBuffer
    HRESULT beginSceneResult = S_OK;
    HRESULT clearResult = S_OK;
    HRESULT setRenderTargetResult = S_OK;
    HRESULT depthSurfaceResult = S_OK;
    HRESULT lockResult = S_OK;
    HRESULT bufferLockResult = S_OK;
    D3DGAMMARAMP deviceRamp{};
    // Formats that CheckDeviceFormat refuses as textures and as render targets.
    std::vector<D3DFORMAT> noTextureFormats;
    std::vector<D3DFORMAT> noTargetFormats;
};

// ---- Call log ---------------------------------------------------------------------------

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

struct RecTextureCreate {
    uint32_t width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    bool cube = false;
    void* texture = nullptr;  // null on failure
};
// Every CreateTexture and CreateCubeTexture call (a cube's height is its edge).
inline std::vector<RecTextureCreate>& RecTextureCreates() {
    static std::vector<RecTextureCreate> v;
    return v;
}

// A draw call and the device state it ran with (each version adds its own).
struct RecDrawState {
    bool indexed;
    void* stream;
    UINT stride;
    UINT start;  // start vertex (Direct3D 8), or start index (indexed)
    UINT minIndex, vertices, primitives;
    std::map<DWORD, DWORD> renderStates;  // every state set so far
    std::vector<float> vsConst;           // vertex registers, four floats each
    std::vector<float> psConst;           // pixel registers
    // Direct3D's default when unset.
    DWORD RenderState(D3DRENDERSTATETYPE state) const {
        auto it = renderStates.find(state);
        if (it != renderStates.end()) return it->second;
        switch (state) {
            case D3DRS_ZENABLE:
            case D3DRS_ZWRITEENABLE:
            case D3DRS_MULTISAMPLEANTIALIAS:
            case D3DRS_LIGHTING:
                return TRUE;
            case D3DRS_ZFUNC:
                return D3DCMP_LESSEQUAL;
            case D3DRS_COLORWRITEENABLE:
                return 15;
            case D3DRS_TEXTUREFACTOR:
                return 0xFFFFFFFFu;
            default:
                return 0;  // fog off, no depth bias, no ambient
        }
    }
    const float* Vs(uint32_t reg) const { return &vsConst[reg * 4]; }
    const float* Ps(uint32_t reg) const { return &psConst[reg * 4]; }
};

template <class Viewport, class Draw>
struct RecLogOf {
    std::vector<RecCreate> creates;             // every CreateDevice attempt
    std::vector<D3DPRESENT_PARAMETERS> resets;  // every Reset attempt
    uint32_t presents = 0;
    std::vector<DWORD> clears;  // clear flags
    std::vector<D3DCOLOR> clearColors;
    std::vector<std::string> calls;  // other calls by name (with sizes where useful)
    std::vector<Viewport> viewports;
    std::vector<D3DGAMMARAMP> gammaRamps;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    std::vector<std::array<DWORD, 3>> stageStates;   // (stage, state, value)
    std::vector<std::pair<UINT, UINT>> vsConstSets;  // (first register, count)
    std::vector<std::pair<UINT, UINT>> psConstSets;
    std::vector<RecBufferCreate> bufferCreates;  // every buffer creation attempt
    std::vector<RecBufferLock> bufferLocks;
    std::vector<void*> bufferReleases;            // buffers whose last reference went
    std::vector<std::pair<void*, UINT>> streams;  // SetStreamSource (buffer, stride)
    std::vector<Draw> draws;
    uint32_t multisampleChecks = 0;
};

// ---- The recorder ------------------------------------------------------------------------

// The recorder's configuration, call log and the SDK version the back end
// passed (one of each in a test program), its Direct3D creation and its
// reset before each test.
template <class Config, class Log>
struct RecStoreOf {
    static Config& D3D() {
        static Config c;
        return c;
    }
    static Log& Calls() {
        static Log l;
        return l;
    }
    static UINT& Sdk() {
        static UINT sdk = 0;
        return sdk;
    }
    // The recording Direct3D interface, or null where the configuration asks for none.
    template <class D3DImpl>
    static D3DImpl* Create(UINT sdkVersion) {
        Sdk() = sdkVersion;
        return D3D().createNull ? nullptr : new D3DImpl;
    }
    // Adapters and logs emptied, the one adapter offered.
    template <class Adapter>
    static void Reset(const Adapter& adapter) {
        D3D() = Config{};
        D3D().adapters.push_back(adapter);
        Calls() = Log{};
        RecTextureCreates().clear();
    }
};

// ---- Device -----------------------------------------------------------------------------

template <class V>
class CRecDeviceOf : public V::Stubs {
public:
    using Surface = typename V::Surface;
    using SurfaceInterface = typename V::SurfaceInterface;

    explicit CRecDeviceOf(const D3DPRESENT_PARAMETERS& pp) { Take(pp); }
    ~CRecDeviceOf() override {
        m_back->Release();
        m_depth->Release();
    }
    // A back buffer and depth surface of the presentation's size.
    void Take(const D3DPRESENT_PARAMETERS& pp) {
        if (m_back) m_back->Release();
        m_back = new Surface(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat);
        if (m_depth) m_depth->Release();
        m_depth = new Surface(pp.BackBufferWidth, pp.BackBufferHeight,
                              pp.EnableAutoDepthStencil ? pp.AutoDepthStencilFormat : D3DFMT_D16);
    }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pp) override {
        Calls().resets.push_back(*pp);
        HRESULT hr = RecNextResult(Config().resetResults);
        if (SUCCEEDED(hr)) Take(*pp);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(SurfaceInterface** out) override {
        m_depth->AddRef();
        *out = m_depth;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override {
        Calls().calls.push_back("BeginScene");
        return Config().beginSceneResult;
    }
    HRESULT STDMETHODCALLTYPE EndScene() override {
        Calls().calls.push_back("EndScene");
        return S_OK;
    }
    // A target clear fills the back buffer with the colour.
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float,
                                    DWORD) override {
        Calls().clears.push_back(flags);
        Calls().clearColors.push_back(colour);
        if (FAILED(Config().clearResult)) return Config().clearResult;
        if (flags & D3DCLEAR_TARGET)
            for (uint32_t& p : m_back->pixels) p = colour;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const typename V::Viewport* vp) override {
        Calls().viewports.push_back(*vp);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        Calls().renderStates.push_back({state, value});
        m_states[state] = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD value) override {
        Calls().stageStates.push_back({stage, static_cast<DWORD>(type), value});
        return S_OK;
    }

protected:
    static auto& Config() { return V::Hooks::Config(); }
    static auto& Calls() { return V::Hooks::Calls(); }

    // An indexed draw's record.
    static typename V::Draw Indexed(UINT minIndex, UINT vertices, UINT start, UINT primitives) {
        typename V::Draw d{};
        d.indexed = true;
        d.minIndex = minIndex;
        d.vertices = vertices;
        d.start = start;
        d.primitives = primitives;
        return d;
    }
    // Logs a draw with the states and constants in force.
    void Log(typename V::Draw draw) {
        draw.stream = m_stream;
        draw.stride = m_stride;
        draw.renderStates = m_states;
        draw.vsConst = m_vs;
        draw.psConst = m_ps;
        Calls().draws.push_back(std::move(draw));
    }
    // Vertex (pixel: false) shader constants; a run past the registers is refused.
    HRESULT Constants(bool vertex, UINT reg, const float* data, UINT count) {
        (vertex ? Calls().vsConstSets : Calls().psConstSets).push_back({reg, count});
        std::vector<float>& regs = vertex ? m_vs : m_ps;
        if (uint64_t{reg} + count > regs.size() / 4) return D3DERR_INVALIDCALL;
        std::copy(data, data + 4 * count, regs.begin() + 4 * reg);
        return S_OK;
    }
    void GetRamp(D3DGAMMARAMP* ramp) { *ramp = Config().deviceRamp; }
    void SetRamp(const D3DGAMMARAMP* ramp) {
        Calls().gammaRamps.push_back(*ramp);
        Config().deviceRamp = *ramp;
    }
    HRESULT DepthSurface(UINT w, UINT h, D3DFORMAT f, SurfaceInterface** out) {
        Calls().calls.push_back("CreateDepthStencilSurface " + std::to_string(w) + "x" +
                                std::to_string(h));
        HRESULT hr = Config().depthSurfaceResult;
        *out = SUCCEEDED(hr) ? new Surface(w, h, f) : nullptr;
        return hr;
    }
    // A vertex or index buffer of the recorder (Buffer), or none on a queued failure.
    template <class Buffer, class Out>
    HRESULT MakeBuffer(RecBufferCreate made, Out** out) {
        HRESULT hr = RecNextResult(Config().bufferResults);
        Buffer* b = SUCCEEDED(hr) ? new Buffer(made.length) : nullptr;
        *out = b;
        made.buffer = b;
        Calls().bufferCreates.push_back(made);
        return hr;
    }
    void Stream(void* buffer, UINT stride) {
        Calls().streams.push_back({buffer, stride});
        m_stream = buffer;
        m_stride = stride;
    }

    Surface* m_back = nullptr;
    Surface* m_depth = nullptr;
    std::map<DWORD, DWORD> m_states;
    std::vector<float> m_vs = std::vector<float>(V::kVsRegisters * 4);
    std::vector<float> m_ps = std::vector<float>(V::kPsRegisters * 4);
    void* m_stream = nullptr;
    UINT m_stride = 0;
};
