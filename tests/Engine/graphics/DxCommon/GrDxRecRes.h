#pragma once
// The recorders' objects, shared by the Direct3D 8 and 9 tests: the adapter
// side of the Direct3D interface, a surface with real pixels, textures and
// cube textures with real level memory, and vertex or index buffers whose
// locks the back end writes. Each is a template over the version's stub base
// (the interface methods the back end never calls) and the recorder's hooks:
//
//   struct Hooks {
//       static RecD3DConfig& Config();  // the injected adapters and results
//       static RecLog& Calls();         // the call log
//       static HRESULT SurfaceLock();   // the result a surface lock gives
//       static HRESULT BufferLock(void* buffer, UINT offset, UINT size, DWORD flags);
//       static void BufferReleased(void* buffer);
//   };
//
// Included after the version's d3d8.h or d3d9.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// The hooks of a version's recorder, from its configuration and call log:
// using RecResHooks = RecResHooksOf<&RecD3D, &RecCalls>.
template <auto ConfigOf, auto CallsOf>
struct RecResHooksOf {
    static auto& Config() { return ConfigOf(); }
    static auto& Calls() { return CallsOf(); }
    static HRESULT SurfaceLock() { return ConfigOf().lockResult; }
    static HRESULT BufferLock(void* buffer, UINT offset, UINT size, DWORD flags) {
        CallsOf().bufferLocks.push_back({buffer, offset, size, flags});
        return ConfigOf().bufferLockResult;
    }
    static void BufferReleased(void* buffer) { CallsOf().bufferReleases.push_back(buffer); }
};

// The next queued result of a recorded call (S_OK once the queue is empty).
inline HRESULT RecNextResult(std::deque<HRESULT>& q) {
    if (q.empty()) return S_OK;
    HRESULT hr = q.front();
    q.pop_front();
    return hr;
}

// The adapters of the recording Direct3D interface: the injected adapter
// records, their display modes and capabilities, formats refused as
// textures or render targets, and faults raised inside device creation.
template <class Base, class Hooks, class Identifier, class Caps>
class CRecD3DOf : public Base {
public:
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                                D3DRESOURCETYPE, D3DFORMAT f) override {
        const auto& no = (usage & D3DUSAGE_RENDERTARGET) ? Hooks::Config().noTargetFormats
                                                         : Hooks::Config().noTextureFormats;
        for (D3DFORMAT x : no)
            if (x == f) return D3DERR_NOTAVAILABLE;
        return S_OK;
    }
    UINT STDMETHODCALLTYPE GetAdapterCount() override {
        return static_cast<UINT>(Hooks::Config().adapters.size());
    }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT a, DWORD, Identifier* id) override {
        if (a >= Hooks::Config().adapters.size()) return D3DERR_INVALIDCALL;
        *id = Hooks::Config().adapters[a].id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
        *mode = Hooks::Config().desktop;
        return Hooks::Config().desktopResult;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT a, D3DDEVTYPE, Caps* caps) override {
        if (a >= Hooks::Config().adapters.size()) return D3DERR_INVALIDCALL;
        *caps = Hooks::Config().adapters[a].caps;
        return S_OK;
    }

protected:
    // A recording device (Device, made of the adapter and the parameters)
    // unless a queued creation result or fault refuses it; every attempt logged.
    template <class Device, class Out>
    static HRESULT MakeDevice(UINT a, D3DDEVTYPE type, DWORD behaviour, D3DPRESENT_PARAMETERS* pp,
                              Out** out) {
        Hooks::Calls().creates.push_back({a, type, behaviour, *pp});
        CreateFault();
        HRESULT hr = RecNextResult(Hooks::Config().createResults);
        *out = SUCCEEDED(hr) ? new Device(a, *pp) : nullptr;
        return hr;
    }
    static HRESULT Mode(UINT a, UINT i, D3DDISPLAYMODE* mode) {
        const auto& adapters = Hooks::Config().adapters;
        if (a >= adapters.size() || i >= adapters[a].modes.size()) return D3DERR_INVALIDCALL;
        *mode = adapters[a].modes[i];
        return S_OK;
    }
    // Whether the adapter offers a sample count; every check counted.
    static HRESULT Samples(UINT a, D3DMULTISAMPLE_TYPE type) {
        ++Hooks::Calls().multisampleChecks;
        return (Hooks::Config().adapters.at(a).msSamples >> type) & 1 ? S_OK : D3DERR_NOTAVAILABLE;
    }
    // Raises the next queued creation fault (an access violation), if any.
    static void CreateFault() {
        auto& faults = Hooks::Config().createFaults;
        if (faults.empty()) return;
        const bool fault = faults.front();
        faults.pop_front();
        if (fault) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    }
    // The number of display modes of an adapter (0 for an adapter not there).
    static UINT ModeCount(UINT a) {
        const auto& adapters = Hooks::Config().adapters;
        return a < adapters.size() ? static_cast<UINT>(adapters[a].modes.size()) : 0;
    }
};

// 16-bit colour and depth formats (the other formats take 4 bytes a pixel here).
inline bool RecIs16Bit(D3DFORMAT f) {
    return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 ||
           f == D3DFMT_A4R4G4B4 || f == D3DFMT_X4R4G4B4 || f == D3DFMT_D16;
}

// A surface description's byte size, which Direct3D 8 carries and 9 does not.
template <class Desc>
void RecSetDescSize(Desc* desc, UINT size) {
    if constexpr (requires { desc->Size; }) desc->Size = size;
}

// A surface with real pixels (32 bits a pixel, or 16 for 16-bit formats).
template <class Base, class Hooks>
class CRecSurfaceOf : public Base {
public:
    CRecSurfaceOf(uint32_t w, uint32_t h, D3DFORMAT f)
        : pixels(static_cast<size_t>(w) * h), width(w), height(h), format(f) {}
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override {
        *desc = D3DSURFACE_DESC{};
        desc->Format = format;
        desc->Type = D3DRTYPE_SURFACE;
        desc->Width = width;
        desc->Height = height;
        RecSetDescSize(desc, Pitch() * height);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
        HRESULT hr = Hooks::SurfaceLock();
        if (FAILED(hr)) return hr;
        locked->pBits = pixels.data();
        locked->Pitch = static_cast<INT>(Pitch());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect() override { return S_OK; }
    uint32_t Pitch() const { return width * (RecIs16Bit(format) ? 2 : 4); }
    std::vector<uint32_t> pixels;
    uint32_t width, height;
    D3DFORMAT format;
};

// A texture with real level memory (4 bytes a texel, at least 4 x 4, enough
// for any format); records SetLOD, priority, preloads and changed
// rectangles, and SetTexture sees its address. Its level surfaces are new
// surfaces of the level's size.
template <class Base, class Surface, class SurfaceInterface>
class CRecTextureOf : public Base {
public:
    CRecTextureOf(uint32_t w, uint32_t h, uint32_t l, D3DFORMAT f)
        : width(w), height(h), levels(l), format(f) {
        for (uint32_t i = 0; i < l; ++i) {
            uint32_t lw = std::max<uint32_t>(w >> i, 4), lh = std::max<uint32_t>(h >> i, 4);
            memory.emplace_back(lw * lh, 0u);
        }
    }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD p) override { return priority = p; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return priority; }
    void STDMETHODCALLTYPE PreLoad() override { ++preloads; }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD l) override { return std::exchange(lod, l); }
    DWORD STDMETHODCALLTYPE GetLOD() override { return lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels; }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        if (level >= levels) return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{};
        desc->Format = format;
        desc->Type = D3DRTYPE_SURFACE;
        desc->Width = std::max<uint32_t>(width >> level, 1);
        desc->Height = std::max<uint32_t>(height >> level, 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, SurfaceInterface** out) override {
        if (level >= levels) return D3DERR_INVALIDCALL;
        *out = new Surface(std::max<uint32_t>(width >> level, 1),
                           std::max<uint32_t>(height >> level, 1), format);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* r, const RECT*, DWORD) override {
        if (level >= levels) return D3DERR_INVALIDCALL;
        r->pBits = memory[level].data();
        r->Pitch = static_cast<INT>(std::max<uint32_t>(width >> level, 4) * 4);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* r) override {
        if (r) dirty.push_back(*r);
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

// A cube texture with real level memory per face (4 bytes a texel); records
// its locks in order.
template <class Base>
class CRecCubeTextureOf : public Base {
public:
    CRecCubeTextureOf(uint32_t e, uint32_t l, D3DFORMAT f) : edge(e), levels(l), format(f) {
        for (auto& face : memory)
            for (uint32_t i = 0; i < l; ++i) {
                uint32_t side = std::max<uint32_t>(e >> i, 4);
                face.emplace_back(side * side, 0u);
            }
    }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD l) override { return std::exchange(lod, l); }
    DWORD STDMETHODCALLTYPE GetLOD() override { return lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels; }
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* r,
                                       const RECT*, DWORD) override {
        if (uint32_t(face) >= 6 || level >= levels) return D3DERR_INVALIDCALL;
        locks.push_back({uint32_t(face), level});
        r->pBits = memory[face][level].data();
        r->Pitch = static_cast<INT>(std::max<uint32_t>(edge >> level, 4) * 4);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES, UINT) override { return S_OK; }
    uint32_t edge, levels;
    D3DFORMAT format;
    DWORD lod = 0;
    std::vector<std::vector<uint32_t>> memory[6];      // per face, per level
    std::vector<std::pair<uint32_t, uint32_t>> locks;  // (face, level) in order
};

// A vertex or index buffer with real memory; every lock and the last release
// are recorded, a lock past the end fails the test. LockPointer is the
// version's lock output (BYTE* in 8, void* in 9).
template <class Base, class LockPointer, class Hooks>
class CRecBufferOf : public Base {
public:
    explicit CRecBufferOf(UINT length) : memory(length) {}
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --this->m_refs;
        if (left == 0) {
            Hooks::BufferReleased(this);
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, LockPointer* out, DWORD flags) override {
        HRESULT hr = Hooks::BufferLock(this, offset, size, flags);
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
    std::vector<uint8_t> memory;
    uint32_t locked = 0;
};
