/*
 * Builds a fake Direct3D 9 whose answers come from the settings in RecD3D() and whose calls end up
 * in the log behind RecCalls(). A test resets both, installs RecDirect3DCreate9 as the creation
 * hook and submits records with RecBuf::Run. The CRecD3D created through the hook answers adapter
 * queries and makes a CRecDevice, which logs draws, binds and resource creation. Settings are read
 * at the moment of each call, so a test can change a result between two calls. The state is
 * global, so the reset has to come before the hook is used.
 */
#include "Dx9Rec.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "platform/OsInput.h"

namespace {

using RecStore = RecStoreOf<RecD3DConfig, RecLog>;

// Draw calls this once per draw. The queue goes in by reference, so what RecNextResult does to it
// carries over to the next draw.
HRESULT pNext(std::deque<HRESULT>& q) { return RecNextResult(q); }

// A vertex shader object that only counts references.
class CRecVertexShader : public CRecCom<IDirect3DVertexShader9> {
public:
    // Both getters fail and leave their out parameters unwritten, so a caller cannot get the
    // device or the byte code back from a shader.
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT*) override { return E_FAIL; }
};

// The recording device's types and register counts (GrDxRecDevice.h).
struct RecDevice9 {
    using Stubs = CRecDevice9Stubs;
    using Hooks = RecResHooks;
    using Surface = CRecSurface;
    using SurfaceInterface = IDirect3DSurface9;
    using Viewport = D3DVIEWPORT9;
    using Draw = RecDraw;
    // Registers 0..255 for vertex constants; the same 256 is reported as MaxVertexShaderConst by
    // RecHardwareAdapter, and the two should change together.
    static constexpr UINT kVsRegisters = 256;
    static constexpr UINT kPsRegisters = 32;
};

// Methods here either log and answer S_OK, or return a result the test has set in RecD3D(). Calls
// with no override here fall through to the shared template and the stubs.
class CRecDevice : public CRecDeviceOf<RecDevice9> {
public:
    // The first argument is dropped; only the presentation parameters reach the shared device.
    CRecDevice(UINT, const D3DPRESENT_PARAMETERS& pp) : CRecDeviceOf(pp) {}

    // Logged but always S_OK, whatever presentResult says, so setting a failed present does not
    // change this answer.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        RecCalls().calls.push_back("TestCooperativeLevel");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
        *mode = RecD3D().desktop;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface9** out) override {
        // The caller gets its own reference, as COM requires, and must release it. Without the
        // AddRef that release would eat into the device's own reference. Any swap chain or buffer
        // index gives the same surface.
        m_back->AddRef();
        *out = m_back;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        // Counted before the result is read, so failed presents are included in the number.
        ++RecCalls().presents;
        return RecD3D().presentResult;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD*,
                                                 IDirect3DVertexShader9** shader) override {
        // The byte code is ignored and each call makes a new object, so shadersMade shows whether
        // shaders are reused or created again.
        ++RecCalls().shadersMade;
        *shader = new CRecVertexShader;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* vs) override {
        // The log holds plain pointers without a reference. Compare them for identity only, since
        // the shader may already be gone; null entries are kept as well.
        RecCalls().vertexShaders.push_back(vs);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* ps) override {
        RecCalls().pixelShaders.push_back(ps);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg, const float* data,
                                                       UINT count) override {
        // The flag selects the register set: true for vertex, false for pixel constants.
        return Constants(true, reg, data, count);
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg, const float* data,
                                                      UINT count) override {
        return Constants(false, reg, data, count);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start,
                                            UINT primitives) override {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        // Value-initialised, so the fields that have no meaning for a non-indexed draw stay zero.
        // A call with start 6 and 2 primitives gives base 6 and primitives 2.
        RecDraw d{};
        d.base = static_cast<INT>(start);
        d.primitives = primitives;
        return Draw(d);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minIndex,
                                                   UINT vertices, UINT start,
                                                   UINT primitives) override {
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        RecDraw d = Indexed(minIndex, vertices, start, primitives);
        // The base vertex is signed and Indexed does not take it, so it is added here before the
        // draw is logged.
        d.base = base;
        return Draw(d);
    }
    HRESULT Draw(RecDraw draw) {
        // Logging comes before the result is fetched, so a draw that is told to fail still appears
        // in the log.
        Log(std::move(draw));
        return pNext(RecD3D().drawResults);
    }
    void STDMETHODCALLTYPE GetGammaRamp(UINT, D3DGAMMARAMP* ramp) override { GetRamp(ramp); }
    void STDMETHODCALLTYPE SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) override {
        SetRamp(ramp);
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
        return DepthSurface(w, h, f, out);
    }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* src,
                                                  IDirect3DSurface9* dst) override {
        // Pixels move only on success; on a set failure the destination keeps its old content.
        // Both surfaces must be CRecSurface objects, because the casts are unchecked.
        HRESULT hr = RecD3D().renderTargetDataResult;
        if (SUCCEEDED(hr))
            static_cast<CRecSurface*>(dst)->pixels = static_cast<CRecSurface*>(src)->pixels;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* src, const RECT*,
                                          IDirect3DSurface9* dst, const RECT*,
                                          D3DTEXTUREFILTERTYPE) override {
        RecCalls().calls.push_back("StretchRect");
        // Rectangles and filter play no part: the whole pixel store is copied without scaling. The
        // call is logged even when it fails.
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
        // Unbinding with null gets its own text, so a test can tell it from a real bind in the
        // order of calls.
        RecCalls().calls.push_back(s ? "SetDepthStencilSurface" : "SetDepthStencilSurface none");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f,
                                            D3DPOOL pool, IDirect3DTexture9** out,
                                            HANDLE*) override {
        *out = new CRecTexture(w, h, levels, f);
        // The record takes *out, so the texture has to be created first. The flag before it is
        // false for a 2D texture and true for a cube.
        RecTextureCreates().push_back({w, h, levels, usage, f, pool, false, *out});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT f,
                                                D3DPOOL pool, IDirect3DCubeTexture9** out,
                                                HANDLE*) override {
        *out = new CRecCubeTexture(edge, levels, f);
        // A cube has one edge length, stored as both width and height: edge 64 is recorded as 64
        // by 64.
        RecTextureCreates().push_back({edge, edge, levels, usage, f, pool, true, *out});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
        RecSetTextures().push_back({stage, t});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** out, HANDLE*) override {
        // The initialiser is positional. A vertex buffer passes its FVF and an unknown format; an
        // index buffer passes FVF 0 and its real format.
        return MakeBuffer<CRecVertexBuffer>(
            {false, length, usage, fvf, D3DFMT_UNKNOWN, pool, nullptr}, out);
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DIndexBuffer9** out,
                                                HANDLE*) override {
        EXPECT_EQ(format, D3DFMT_INDEX16);
        return MakeBuffer<CRecIndexBuffer>({true, length, usage, 0, format, pool, nullptr}, out);
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                              UINT offset, UINT stride) override {
        // EXPECT_EQ does not stop the call: a wrong stream or offset marks the test as failed and
        // the bind is still recorded.
        EXPECT_EQ(stream, 0u);
        EXPECT_EQ(offset, 0u);
        Stream(buffer, stride);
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
};

class CRecD3D : public CRecD3DOf<CRecD3D9Stubs, RecResHooks, D3DADAPTER_IDENTIFIER9, D3DCAPS9> {
public:
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a, D3DFORMAT) override { return ModeCount(a); }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, D3DFORMAT, UINT i,
                                               D3DDISPLAYMODE* mode) override {
        return Mode(a, i, mode);
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE, D3DFORMAT, WINBOOL,
                                                         D3DMULTISAMPLE_TYPE type,
                                                         DWORD* quality) override {
        // Maskable sample counts go to the shared check. The nonmaskable type comes with quality
        // levels and is answered here from the adapter's own two fields.
        if (type != D3DMULTISAMPLE_NONMASKABLE) return Samples(a, type);
        ++RecCalls().multisampleChecks;
        const RecAdapter& ad = RecD3D().adapters.at(a);
        if (!ad.nonmaskable) return D3DERR_NOTAVAILABLE;
        // The pointer may be null when the caller wants only yes or no. It is written on success
        // only.
        if (quality) *quality = ad.nonmaskableQuality;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT a, D3DDEVTYPE type, HWND, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* pp,
                                           IDirect3DDevice9** out) override {
        return MakeDevice<CRecDevice>(a, type, behaviour, pp, out);
    }
};

}  // namespace

RecAdapter RecHardwareAdapter(uint32_t vendor, uint32_t device, uint64_t driver) {
    RecAdapter a;
    RecFillHardwareAdapter(a, vendor, device, driver);
    // Set after the shared fill so that these values are the ones that stand. D3DPS_VERSION(2, 0)
    // is 0xFFFF0200 and D3DVS_VERSION(2, 0) is 0xFFFE0200, so compare versions with the matching
    // macro.
    a.caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    a.caps.MaxUserClipPlanes = 8;
    a.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    a.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    a.caps.MaxVertexShaderConst = 256;
    a.caps.MaxSimultaneousTextures = 8;
    return a;
}

// Returns a reference, so tests edit the settings in place. This and RecCalls sit outside the
// unnamed namespace because the header uses their addresses as template arguments.
RecD3DConfig& RecD3D() { return RecStore::D3D(); }
RecLog& RecCalls() { return RecStore::Calls(); }
IDirect3D9* WINAPI RecDirect3DCreate9(UINT sdkVersion) {
    return RecStore::Create<CRecD3D>(sdkVersion);
}
UINT RecSdkVersion() { return RecStore::Sdk(); }

// ---- Records -----------------------------------------------------------------------------

uint32_t RecBuf::Run(uint32_t deviceId) const {
    // The byte count and the word pointer describe the same buffer; the return value is the entry
    // point's own status.
    return Dx9DdiEntry(deviceId, Bytes(), m_words.data());
}

// ---- Fixture ------------------------------------------------------------------------------

void Dx9RecTraits::ResetRecorder() {
    RecStore::Reset(RecHardwareAdapter());
    // This list lives outside RecStore, so the store's reset does not reach it. Without this line
    // the texture binds of one test would show up in the next.
    RecSetTextures().clear();
}

void Dx9RecTraits::InstallRecorder(Dx9Hooks* hooks) { hooks->create = RecDirect3DCreate9; }

std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>>& RecSetTextures() {
    // A function-local static, built on first use and shared by all callers until the program
    // ends.
    static std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> v;
    return v;
}
