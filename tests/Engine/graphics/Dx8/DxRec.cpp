/*
 * Implements the fake IDirect3D8 and IDirect3DDevice8 behind the back end's create hook. Many
 * calls append to the log of RecCalls(), while their results come from the settings of RecD3D(),
 * often from queues that give up one entry per call. A test fills the settings, sends records
 * through RecBuf::Run and then reads the log. ResetRecorder starts both afresh, and
 * InstallRecorder hooks in RecDirect3DCreate8, which leads to a CRecD3D and from there to a
 * CRecDevice. The device remembers the bound shaders and index buffer between calls, because Draw
 * stamps them on each logged draw.
 */
#include "DxRec.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "platform/OsInput.h"

namespace {

using RecStore = RecStoreOf<RecD3DConfig, RecLog>;
// Not an owning pointer: CRecDevice sets it in its constructor and clears it in its destructor,
// and RecDevice() hands it out without adding a reference.
IDirect3DDevice8* g_device = nullptr;

// Uses up the front entry, so entries match calls in order: with one failure queued, the first
// call fails and the second gets S_OK.
HRESULT pNext(std::deque<HRESULT>& q) { return RecNextResult(q); }

// The tokens of a vertex declaration up to and including its end token (a
// constant-memory token carries its data words, which are skipped).
std::vector<DWORD> pDeclTokens(const DWORD* decl) {
    // Null gives an empty list. No length is passed in, so the loop ends only at the end token and
    // the declaration must have one.
    std::vector<DWORD> out;
    if (!decl) return out;
    for (size_t i = 0;;) {
        DWORD t = decl[i];
        size_t n = 1;
        if (t == 0xFFFFFFFFu) {
            out.push_back(t);
            return out;
        }
        // The top three bits hold the token type. A constant-memory token with count 2 is followed
        // by 2 registers of 4 words, so n becomes 1 + 8 = 9. Taking them in one step keeps a data
        // word of 0xFFFFFFFF from passing for the end token.
        if ((t >> 29) == D3DVSD_TOKEN_CONSTMEM) n += 4 * ((t >> D3DVSD_CONSTCOUNTSHIFT) & 0xF);
        out.insert(out.end(), decl + i, decl + i + n);
        i += n;
    }
}

// The tokens of a shader program up to and including its end token.
std::vector<DWORD> pFunctionTokens(const DWORD* code) {
    std::vector<DWORD> out;
    if (!code) return out;
    // Word 0 is the version token, so the search for the end starts behind it.
    size_t i = 1;
    while (code[i] != 0x0000FFFFu) {
        // A comment token has 0xFFFE in its low word and its length in bits 16 to 30: 0x0003FFFE
        // moves i by 1 + 3 = 4. Jumping over the body keeps comment data equal to the end token
        // from cutting the program short.
        if ((code[i] & 0xFFFF) == 0xFFFE)
            i += 1 + ((code[i] >> 16) & 0x7FFF);
        else
            ++i;
    }
    // i stands on the end token here, so i + 1 words include it.
    out.assign(code, code + i + 1);
    return out;
}

class CRecDevice;

// The recording device's types and register counts (GrDxRecDevice.h).
struct RecDevice8 {
    using Stubs = CRecDevice8Stubs;
    using Hooks = RecResHooks;
    using Surface = CRecSurface;
    using SurfaceInterface = IDirect3DSurface8;
    using Viewport = D3DVIEWPORT8;
    using Draw = RecDraw;
    // The same 96 that RecHardwareAdapter reports in MaxVertexShaderConst; the two have to change
    // together.
    static constexpr UINT kVsRegisters = 96;
    static constexpr UINT kPsRegisters = 8;
};

// Setters copy the matrices, lights, materials and planes behind the caller's pointers, so the log
// stays valid when that memory changes. Textures and index buffers are logged as bare pointers
// without a reference: compare them, but don't use them after their release.
class CRecDevice : public CRecDeviceOf<RecDevice8> {
public:
    CRecDevice(UINT adapter, const D3DPRESENT_PARAMETERS& pp)
        : CRecDeviceOf(pp), m_adapter(adapter) {
        g_device = this;
    }
    ~CRecDevice() override {
        // A second device may be made before the first is destroyed; the comparison stops the
        // older one from clearing the pointer to the newer.
        if (g_device == this) g_device = nullptr;
    }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        ++RecCalls().cooperates;
        return pNext(RecD3D().cooperateResults);
    }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
        return RecD3D().availableTextureMem;
    }
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD bytes) override {
        RecCalls().calls.push_back("ResourceManagerDiscardBytes " + std::to_string(bytes));
        return S_OK;
    }
    // Reads the adapter's settings at each call, so a test that edits the capabilities after
    // creation sees the change here.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override {
        *caps = RecD3D().adapters.at(m_adapter).caps;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override {
        *mode = RecD3D().desktop;
        return S_OK;
    }
    // Index and type are ignored, since m_back serves as both back buffer and render target.
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface8** out) override {
        return GetRenderTarget(out);
    }
    // Gives m_back even after SetRenderTarget, which does not store its target. The added
    // reference belongs to the caller, who must release it.
    HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** out) override {
        m_back->AddRef();
        *out = m_back;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        ++RecCalls().presents;
        return pNext(RecD3D().presentResults);
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state,
                                           const D3DMATRIX* matrix) override {
        RecCalls().transforms.push_back({static_cast<DWORD>(state), *matrix});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override {
        RecCalls().materials.push_back(*material);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override {
        RecCalls().lights.push_back({index, *light});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override {
        RecCalls().lightEnables.push_back({index, enable});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override {
        RecCalls().clipPlanes.push_back({index, {plane[0], plane[1], plane[2], plane[3]}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* decl, const DWORD* code,
                                                 DWORD* handle, DWORD usage) override {
        // A failed creation yields handle 0 and does not advance m_shaders, as the increment sits
        // in the success branch. Successes yield 0xF0000001, 0xF0000003, 0xF0000005 and so on.
        HRESULT hr = pNext(RecD3D().vertexShaderResults);
        // Handles above every FVF code, as the runtime gives them.
        *handle = SUCCEEDED(hr) ? 0xF0000001u + 2 * m_shaders++ : 0;
        // Logged once the handle is known, and for failures too, so a test can count the attempts.
        RecCalls().vertexShaderCreates.push_back(
            {pDeclTokens(decl), pFunctionTokens(code), usage, *handle});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
        RecCalls().vertexShaders.push_back(handle);
        // Kept for Draw. DeleteVertexShader leaves it alone, so later draws still report a deleted
        // handle until another is set.
        m_vertexShader = handle;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) override {
        RecCalls().vertexShaderDeletes.push_back(handle);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data,
                                                      DWORD count) override {
        // count is in registers of four floats. The flag chooses the vertex registers;
        // SetPixelShaderConstant passes false for the pixel ones.
        return Constants(true, reg, static_cast<const float*>(data), count);
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* code, DWORD* handle) override {
        // Counted apart from the vertex shaders and from another base, so the two kinds of handle
        // are easy to tell apart in a log.
        HRESULT hr = pNext(RecD3D().pixelShaderResults);
        *handle = SUCCEEDED(hr) ? 0x00A00001u + 2 * m_pixelShaders++ : 0;
        RecCalls().pixelShaderCreates.push_back({{}, pFunctionTokens(code), 0, *handle});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD handle) override {
        RecCalls().pixelShaders.push_back(handle);
        m_pixelShader = handle;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD handle) override {
        RecCalls().pixelShaderDeletes.push_back(handle);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg, const void* data,
                                                     DWORD count) override {
        return Constants(false, reg, static_cast<const float*>(data), count);
    }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* passes) override {
        ++RecCalls().validates;
        HRESULT hr = pNext(RecD3D().validateResults);
        // The pass count is optional for the caller and reads 0 when validation fails, whatever
        // validatePasses says.
        if (passes) *passes = SUCCEEDED(hr) ? RecD3D().validatePasses : 0;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start,
                                            UINT primitives) override {
        // Value initialisation zeroes the index fields that a plain draw has no values for.
        RecDraw d{};
        d.indexed = false;
        d.type = type;
        d.start = start;
        d.primitives = primitives;
        return Draw(d);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex,
                                                   UINT vertices, UINT start,
                                                   UINT primitives) override {
        RecDraw d = Indexed(minIndex, vertices, start, primitives);
        d.type = type;
        return Draw(d);
    }
    // Both draw calls end here. The bound state is copied in and the draw logged before any fault,
    // so a draw that throws or raises still appears in the log.
    HRESULT Draw(RecDraw draw) {
        draw.indices = m_indices;
        draw.baseVertex = m_baseVertex;
        draw.vertexShader = m_vertexShader;
        draw.pixelShader = m_pixelShader;
        Log(std::move(draw));
        RecFault fault = RecFault::None;
        // The entry is removed before it takes effect, so a retry after a fault moves on to the
        // next entry. Queue RecFault::None to let a draw pass and fault a later one.
        if (!RecD3D().drawFaults.empty()) {
            fault = RecD3D().drawFaults.front();
            RecD3D().drawFaults.pop_front();
        }
        // Throwing leaves before drawResults is touched, so a result queued there waits for the
        // next draw that gets this far.
        if (fault == RecFault::Throw) throw 3;
        if (fault == RecFault::Raise) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        return pNext(RecD3D().drawResults);
    }
    void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* ramp) override { GetRamp(ramp); }
    void STDMETHODCALLTYPE SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) override { SetRamp(ramp); }
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT w, UINT h, D3DFORMAT f,
                                                 IDirect3DSurface8** out) override {
        return NewSurface("CreateImageSurface ", w, h, f, out);
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE,
                                                 WINBOOL, IDirect3DSurface8** out) override {
        return NewSurface("CreateRenderTarget ", w, h, f, out);
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT f,
                                                        D3DMULTISAMPLE_TYPE,
                                                        IDirect3DSurface8** out) override {
        return DepthSurface(w, h, f, out);
    }
    HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* src, const RECT* rects, UINT count,
                                        IDirect3DSurface8* dst, const POINT* points) override {
        // Logged before the result is looked at, so refused copies are recorded as well. Empty
        // rects stand for a null pointer or a zero count.
        RecCopy c{src, dst, {}, {}};
        if (rects) c.rects.assign(rects, rects + count);
        if (points) c.points.assign(points, points + count);
        RecCalls().copies.push_back(c);
        // A single value, not a queue: it holds for every copy until the test changes it, and a
        // failure moves no pixels.
        HRESULT hr = RecD3D().copyRectsResult;
        if (FAILED(hr)) return hr;
        // Valid only for surfaces made by this recorder, whose pixels are reached directly.
        auto* s = static_cast<CRecSurface*>(src);
        auto* d = static_cast<CRecSurface*>(dst);
        if (!rects) {
            // Without rectangles the whole pixel store is assigned, which needs the same size and
            // format on both sides.
            if (s->width != d->width || s->height != d->height || s->format != d->format)
                return D3DERR_INVALIDCALL;
            d->pixels = s->pixels;
            return S_OK;
        }
        for (UINT i = 0; i < count; ++i) {
            const RECT& r = rects[i];
            // Without points a rectangle lands at its own position. With rectangle (10,20)-(12,21)
            // and point (0,0), pixels (10,20) and (11,20) go to (0,0) and (1,0); right and bottom
            // are exclusive.
            LONG dx = points ? points[i].x : r.left, dy = points ? points[i].y : r.top;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    d->pixels.at(size_t(dy + y - r.top) * d->width + size_t(dx + x - r.left)) =
                        s->pixels.at(size_t(y) * s->width + size_t(x));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* target,
                                              IDirect3DSurface8* depth) override {
        // The text tells which arguments were null, for example "SetRenderTarget none depth" or
        // "SetRenderTarget no depth".
        RecCalls().calls.push_back(std::string("SetRenderTarget") + (target ? "" : " none") +
                                   (depth ? " depth" : " no depth"));
        return RecD3D().setRenderTargetResult;
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f,
                                            D3DPOOL pool, IDirect3DTexture8** out) override {
        // Cube textures draw from the same queue, so a test that mixes both kinds must queue
        // results in the order of the calls.
        HRESULT hr = pNext(RecD3D().textureResults);
        *out = SUCCEEDED(hr) ? new CRecTexture(w, h, levels, f) : nullptr;
        RecTextureCreates().push_back({w, h, levels, usage, f, pool, false, *out});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT f,
                                                D3DPOOL pool,
                                                IDirect3DCubeTexture8** out) override {
        HRESULT hr = pNext(RecD3D().textureResults);
        *out = SUCCEEDED(hr) ? new CRecCubeTexture(edge, levels, f) : nullptr;
        RecTextureCreates().push_back({edge, edge, levels, usage, f, pool, true, *out});
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* t) override {
        RecCalls().textures.push_back({stage, t});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** out) override {
        return MakeBuffer<CRecVertexBuffer>(
            {false, length, usage, fvf, D3DFMT_UNKNOWN, pool, nullptr}, out);
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool,
                                                IDirect3DIndexBuffer8** out) override {
        return MakeBuffer<CRecIndexBuffer>({true, length, usage, 0, format, pool, nullptr}, out);
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer,
                                              UINT stride) override {
        // Any stream but 0 fails the running test, yet the call goes on and still returns S_OK.
        EXPECT_EQ(stream, 0u);
        Stream(buffer, stride);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* buffer, UINT base) override {
        RecCalls().indexBinds.push_back({buffer, base});
        // Draw copies both values into each record, so they also show up on draws without indices.
        m_indices = buffer;
        m_baseVertex = base;
        return S_OK;
    }

private:
    // The prefix ends in a space, giving "CreateImageSurface 64x32". Image surfaces and render
    // targets share surfaceResults, and the call is logged even if creation then fails.
    HRESULT NewSurface(const char* call, UINT w, UINT h, D3DFORMAT f, IDirect3DSurface8** out) {
        RecCalls().calls.push_back(call + std::to_string(w) + "x" + std::to_string(h));
        HRESULT hr = pNext(RecD3D().surfaceResults);
        *out = SUCCEEDED(hr) ? new CRecSurface(w, h, f) : nullptr;
        return hr;
    }

    UINT m_adapter;
    void* m_indices = nullptr;
    UINT m_baseVertex = 0;
    DWORD m_vertexShader = 0;
    DWORD m_pixelShader = 0;
    uint32_t m_shaders = 0;
    uint32_t m_pixelShaders = 0;
};

// Answers adapter queries and creates devices through the shared base, fitting its helpers to the
// Direct3D 8 signatures.
class CRecD3D : public CRecD3DOf<CRecD3D8Stubs, RecResHooks, D3DADAPTER_IDENTIFIER8, D3DCAPS8> {
public:
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a) override { return ModeCount(a); }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, UINT i, D3DDISPLAYMODE* mode) override {
        return Mode(a, i, mode);
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE, D3DFORMAT, WINBOOL,
                                                         D3DMULTISAMPLE_TYPE type) override {
        return Samples(a, type);
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT a, D3DDEVTYPE type, HWND, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* pp,
                                           IDirect3DDevice8** out) override {
        return MakeDevice<CRecDevice>(a, type, behaviour, pp, out);
    }
};

}  // namespace

RecAdapter RecHardwareAdapter(uint32_t vendor, uint32_t device, uint64_t driver) {
    RecAdapter a;
    // The shared fill runs first, so the Direct3D 8 values set below are the ones that remain.
    RecFillHardwareAdapter(a, vendor, device, driver);
    a.caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANRENDERWINDOWED;
    a.caps.MaxUserClipPlanes = 6;
    // Versions are whole version words, not bare numbers: this is 0xFFFF0104, and the vertex one
    // below is 0xFFFE0101.
    a.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    a.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    a.caps.MaxVertexShaderConst = 96;
    a.caps.MaxSimultaneousTextures = 4;
    a.caps.MaxActiveLights = 8;
    a.caps.MaxStreams = 16;
    a.caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MIPFLINEAR;
    a.caps.StencilCaps = D3DSTENCILCAPS_KEEP;
    return a;
}

// Settings and log live in RecStore, so the references stay the way to reach them from tests and
// recording classes alike.
RecD3DConfig& RecD3D() { return RecStore::D3D(); }
RecLog& RecCalls() { return RecStore::Calls(); }
IDirect3D8* WINAPI RecDirect3DCreate8(UINT sdkVersion) {
    return RecStore::Create<CRecD3D>(sdkVersion);
}
UINT RecSdkVersion() { return RecStore::Sdk(); }
IDirect3DDevice8* RecDevice() { return g_device; }

// ---- Records -----------------------------------------------------------------------------

uint32_t RecBuf::Run(uint32_t deviceId) const {
    // Passes the built words straight to the back end's entry point and returns its result; being
    // const, it leaves the buffer as it was.
    return DxDdiExecute(deviceId, Bytes(), m_words.data());
}

// ---- Fixture ------------------------------------------------------------------------------

void DxRecTraits::ResetRecorder() { RecStore::Reset(RecHardwareAdapter()); }

// Replaces only the create hook; the other hooks keep what the caller put there.
void DxRecTraits::InstallRecorder(DxHooks* hooks) { hooks->create = RecDirect3DCreate8; }
