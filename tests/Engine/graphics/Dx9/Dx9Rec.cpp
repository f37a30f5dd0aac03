#include "Dx9Rec.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "platform/OsInput.h"

namespace {

UINT g_sdk = 0;

HRESULT pNext(std::deque<HRESULT>& q) { return RecNextResult(q); }

// A vertex shader object that only counts references.
class CRecVertexShader : public CRecCom<IDirect3DVertexShader9> {
public:
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT*) override { return E_FAIL; }
};

class CRecDevice : public CRecDevice9Stubs {
public:
    explicit CRecDevice(const D3DPRESENT_PARAMETERS& pp) { Take(pp); }

    void Take(const D3DPRESENT_PARAMETERS& pp) {
        if (m_back) m_back->Release();
        m_back = new CRecSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat);
        if (m_depth) m_depth->Release();
        m_depth =
            new CRecSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.AutoDepthStencilFormat);
    }
    ~CRecDevice() override {
        m_back->Release();
        m_depth->Release();
    }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        RecCalls().calls.push_back("TestCooperativeLevel");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pp) override {
        RecCalls().resets.push_back(*pp);
        HRESULT hr = pNext(RecD3D().resetResults);
        if (SUCCEEDED(hr)) Take(*pp);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
        *mode = RecD3D().desktop;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface9** out) override {
        m_back->AddRef();
        *out = m_back;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** out) override {
        m_depth->AddRef();
        *out = m_depth;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override {
        RecCalls().calls.push_back("BeginScene");
        return RecD3D().beginSceneResult;
    }
    HRESULT STDMETHODCALLTYPE EndScene() override {
        RecCalls().calls.push_back("EndScene");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float,
                                    DWORD) override {
        RecCalls().clears.push_back(flags);
        if (flags & D3DCLEAR_TARGET)
            for (uint32_t& p : m_back->pixels) p = colour;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        ++RecCalls().presents;
        return RecD3D().presentResult;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* vp) override {
        RecCalls().viewports.push_back(*vp);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        RecCalls().renderStates.push_back({state, value});
        m_states[state] = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD*,
                                                 IDirect3DVertexShader9** shader) override {
        ++RecCalls().shadersMade;
        *shader = new CRecVertexShader;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* vs) override {
        RecCalls().vertexShaders.push_back(vs);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* ps) override {
        RecCalls().pixelShaders.push_back(ps);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg, const float* data,
                                                       UINT count) override {
        RecCalls().vsConstSets.push_back({reg, count});
        if (reg + count > 256) return D3DERR_INVALIDCALL;
        std::copy(data, data + 4 * count, m_vs.begin() + 4 * reg);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg, const float* data,
                                                      UINT count) override {
        RecCalls().psConstSets.push_back({reg, count});
        if (reg + count > 32) return D3DERR_INVALIDCALL;
        std::copy(data, data + 4 * count, m_ps.begin() + 4 * reg);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD value) override {
        RecCalls().stageStates.push_back({stage, static_cast<DWORD>(type), value});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start,
                                            UINT primitives) override {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        return Draw(
            {false, m_stream, m_stride, static_cast<INT>(start), 0, 0, 0, primitives, {}, {}, {}});
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minIndex,
                                                   UINT vertices, UINT start,
                                                   UINT primitives) override {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        return Draw(
            {true, m_stream, m_stride, base, minIndex, vertices, start, primitives, {}, {}, {}});
    }
    HRESULT Draw(RecDraw draw) {
        draw.renderStates = m_states;
        draw.vsConst = m_vs;
        draw.psConst = m_ps;
        RecCalls().draws.push_back(std::move(draw));
        return pNext(RecD3D().drawResults);
    }
    void STDMETHODCALLTYPE GetGammaRamp(UINT, D3DGAMMARAMP* ramp) override {
        *ramp = RecD3D().deviceRamp;
    }
    void STDMETHODCALLTYPE SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) override {
        RecCalls().gammaRamps.push_back(*ramp);
        RecD3D().deviceRamp = *ramp;
    }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL,
                                                          IDirect3DSurface9** out,
                                                          HANDLE*) override {
        RecCalls().calls.push_back("CreateOffscreenPlainSurface");
        *out = new CRecSurface(w, h, f);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE,
                                                 DWORD, WINBOOL, IDirect3DSurface9** out,
                                                 HANDLE*) override {
        *out = new CRecSurface(w, h, f);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT f,
                                                        D3DMULTISAMPLE_TYPE, DWORD, WINBOOL,
                                                        IDirect3DSurface9** out, HANDLE*) override {
        RecCalls().calls.push_back("CreateDepthStencilSurface " + std::to_string(w) + "x" +
                                   std::to_string(h));
        HRESULT hr = RecD3D().depthSurfaceResult;
        *out = SUCCEEDED(hr) ? new CRecSurface(w, h, f) : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* src,
                                                  IDirect3DSurface9* dst) override {
        HRESULT hr = RecD3D().renderTargetDataResult;
        if (SUCCEEDED(hr))
            static_cast<CRecSurface*>(dst)->pixels = static_cast<CRecSurface*>(src)->pixels;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* src, const RECT*,
                                          IDirect3DSurface9* dst, const RECT*,
                                          D3DTEXTUREFILTERTYPE) override {
        RecCalls().calls.push_back("StretchRect");
        HRESULT hr = RecD3D().stretchResult;
        if (SUCCEEDED(hr))
            static_cast<CRecSurface*>(dst)->pixels = static_cast<CRecSurface*>(src)->pixels;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD, IDirect3DSurface9*) override {
        RecCalls().calls.push_back("SetRenderTarget");
        return RecD3D().setRenderTargetResult;
    }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* s) override {
        RecCalls().calls.push_back(s ? "SetDepthStencilSurface" : "SetDepthStencilSurface none");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f,
                                            D3DPOOL pool, IDirect3DTexture9** out,
                                            HANDLE*) override {
        RecTextureCreates().push_back({w, h, levels, usage, f, pool});
        *out = new CRecTexture(w, h, levels, f);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT f,
                                                D3DPOOL pool, IDirect3DCubeTexture9** out,
                                                HANDLE*) override {
        RecTextureCreates().push_back({edge, edge, levels, usage, f, pool, true});
        *out = new CRecCubeTexture(edge, levels, f);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
        RecSetTextures().push_back({stage, t});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** out, HANDLE*) override {
        HRESULT hr = pNext(RecD3D().bufferResults);
        *out = SUCCEEDED(hr) ? new CRecVertexBuffer(length) : nullptr;
        RecCalls().bufferCreates.push_back({false, length, usage, pool, *out});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DIndexBuffer9** out,
                                                HANDLE*) override {
        EXPECT_EQ(format, D3DFMT_INDEX16);
        HRESULT hr = pNext(RecD3D().bufferResults);
        *out = SUCCEEDED(hr) ? new CRecIndexBuffer(length) : nullptr;
        RecCalls().bufferCreates.push_back({true, length, usage, pool, *out});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                              UINT offset, UINT stride) override {
        EXPECT_EQ(stream, 0u);
        EXPECT_EQ(offset, 0u);
        RecCalls().streams.push_back({buffer, stride});
        m_stream = buffer;
        m_stride = stride;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* buffer) override {
        RecCalls().indexBinds.push_back(buffer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override {
        RecCalls().calls.push_back("EvictManagedResources");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, const float*) override {
        RecCalls().calls.push_back("SetClipPlane");
        return S_OK;
    }

private:
    CRecSurface* m_back = nullptr;
    CRecSurface* m_depth = nullptr;
    std::map<DWORD, DWORD> m_states;
    std::vector<float> m_vs = std::vector<float>(256 * 4);
    std::vector<float> m_ps = std::vector<float>(32 * 4);
    void* m_stream = nullptr;
    UINT m_stride = 0;
};

class CRecD3D : public CRecD3DOf<CRecD3D9Stubs, RecResHooks, D3DADAPTER_IDENTIFIER9, D3DCAPS9> {
public:
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a, D3DFORMAT) override { return ModeCount(a); }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, D3DFORMAT, UINT i,
                                               D3DDISPLAYMODE* mode) override {
        *mode = RecD3D().adapters.at(a).modes.at(i);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE, D3DFORMAT, WINBOOL,
                                                         D3DMULTISAMPLE_TYPE type,
                                                         DWORD* quality) override {
        ++RecCalls().multisampleChecks;
        const RecAdapter& ad = RecD3D().adapters.at(a);
        if (type == D3DMULTISAMPLE_NONMASKABLE) {
            if (!ad.nonmaskable) return D3DERR_NOTAVAILABLE;
            if (quality) *quality = ad.nonmaskableQuality;
            return S_OK;
        }
        return (ad.msSamples >> type) & 1 ? S_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* pp,
                                           IDirect3DDevice9** out) override {
        RecCalls().creates.push_back({behaviour, *pp});
        CreateFault();
        HRESULT hr = pNext(RecD3D().createResults);
        *out = SUCCEEDED(hr) ? new CRecDevice(*pp) : nullptr;
        return hr;
    }
};

}  // namespace

RecAdapter RecHardwareAdapter(uint32_t vendor, uint32_t device, uint64_t driver) {
    RecAdapter a;
    a.caps.DeviceType = D3DDEVTYPE_HAL;
    a.caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    a.caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    a.caps.MaxUserClipPlanes = 8;
    a.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    a.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    a.caps.MaxVertexShaderConst = 256;
    a.caps.MaxTextureBlendStages = 8;
    a.caps.MaxSimultaneousTextures = 8;
    a.caps.TextureFilterCaps = D3DPTFILTERCAPS_MIPFLINEAR;
    a.id.VendorId = vendor;
    a.id.DeviceId = device;
    a.id.DriverVersion.HighPart = static_cast<LONG>(driver >> 32);
    a.id.DriverVersion.LowPart = static_cast<DWORD>(driver);
    std::strcpy(a.id.Description, "Recording adapter");
    a.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}};
    return a;
}

DWORD RecDraw::RenderState(D3DRENDERSTATETYPE state) const {
    auto it = renderStates.find(state);
    if (it != renderStates.end()) return it->second;
    switch (state) {
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_MULTISAMPLEANTIALIAS:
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

RecD3DConfig& RecD3D() {
    static RecD3DConfig c;
    return c;
}

RecLog& RecCalls() {
    static RecLog l;
    return l;
}

IDirect3D9* WINAPI RecDirect3DCreate9(UINT sdkVersion) {
    g_sdk = sdkVersion;
    if (RecD3D().createNull) return nullptr;
    return new CRecD3D;
}

UINT RecSdkVersion() { return g_sdk; }

// ---- Records -----------------------------------------------------------------------------

uint32_t RecBuf::Run(uint32_t deviceId) const {
    return Dx9DdiEntry(deviceId, Bytes(), m_words.data());
}

// ---- Fixture ------------------------------------------------------------------------------

void Dx9RecTraits::ResetRecorder() {
    RecD3D() = RecD3DConfig{};
    RecD3D().adapters.push_back(RecHardwareAdapter());
    RecCalls() = RecLog{};
    RecTextureCreates().clear();
    RecSetTextures().clear();
}

void Dx9RecTraits::InstallRecorder(Dx9Hooks* hooks) { hooks->create = RecDirect3DCreate9; }

std::vector<RecTextureCreate>& RecTextureCreates() {
    static std::vector<RecTextureCreate> v;
    return v;
}

std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>>& RecSetTextures() {
    static std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> v;
    return v;
}
