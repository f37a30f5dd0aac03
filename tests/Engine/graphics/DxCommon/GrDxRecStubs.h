/*
 * Answers Direct3D interface calls without doing any work, so that a class further down overrides
 * just the calls it cares about. A call goes through the virtual table to the most derived
 * override, and reaches a body here when no later class replaces it. The templates hold no state
 * and write through no out pointer, so after a getter that returns S_OK the caller's variable
 * still has its old value. Some resource queries return E_FAIL instead, which tells the caller
 * that there is nothing to read. Each method is marked override, so a signature that differs from
 * the interface's stops the build once the template is instantiated.
 */
#pragma once
// The stub methods that the recording Direct3D 8 and 9 of the tests share:
// the methods that both versions declare alike, with the same neutral answer
// (S_OK, 0 or nothing). Each template sits between CRecCom<Interface> and a
// version's stub class; the resource templates take the version's device or
// surface interface. Include it after d3d8.h or d3d9.h, whose types the
// methods name.

#include "Engine/graphics/DxCommon/GrDxRecCom.h"

// The adapter side. CRecD3DOf replaces the adapter count, the display mode and the format check
// with answers from the test's configuration; the other methods here keep their fixed answer in
// it.
template <class Base>
class CRecD3DStubs : public Base {
public:
    // Value-initialised to 0, so a loop over the adapters runs no pass unless a derived class
    // overrides this, as CRecD3DOf does with the size of its adapter list.
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return {}; }
    // A null monitor handle, whichever adapter is asked for.
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override { return {}; }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        return S_OK;
    }
    // S_OK means supported, so at this level every format passes for every usage. CRecD3DOf
    // narrows that with its lists of refused formats.
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                                D3DFORMAT AdapterFormat, DWORD Usage,
                                                D3DRESOURCETYPE RType,
                                                D3DFORMAT CheckFormat) override {
        return S_OK;
    }
    // Accepts any pairing of target and depth format, even a 16-bit target with a 32-bit depth
    // buffer. CRecD3DOf does not override it, so its lists of refused formats have no effect on
    // this check.
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                     D3DFORMAT AdapterFormat,
                                                     D3DFORMAT RenderTargetFormat,
                                                     D3DFORMAT DepthStencilFormat) override {
        return S_OK;
    }
};

// The device side. State setters drop their values and the matching getters succeed without
// writing, so a set followed by a get does not give the value back unless a derived class stores
// it.
template <class Base>
class CRecDeviceStubs : public Base {
public:
    // Reports 0 bytes free, so code that sizes its textures by this figure sees a full card.
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return {}; }
    // The result is the cursor's previous visibility, not an error code: 0 says it was hidden,
    // even after an earlier call that showed it.
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override { return {}; }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override { return S_OK; }
    // S_OK says the device is present and usable. A test of a lost device has to override this,
    // and Reset and Present as well if they are to fail.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE
    GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT* src_rect, const RECT* dst_rect,
                                      HWND dst_window_override,
                                      const RGNDATA* dirty_region) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags,
                                    D3DCOLOR color, float z, DWORD stencil) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state,
                                           const D3DMATRIX* matrix) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State,
                                           D3DMATRIX* pMatrix) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                const D3DMATRIX* matrix) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        return S_OK;
    }
    // EndStateBlock is not among the shared stubs because its output differs: Direct3D 8 gives a
    // DWORD token, Direct3D 9 a state block object.
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD* pValue) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD Value) override {
        return S_OK;
    }
    // The pass count is left unwritten, so a caller should set its variable before the call if it
    // reads it afterwards.
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx,
                                                const PALETTEENTRY* entries) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber,
                                                PALETTEENTRY* pEntries) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override {
        return S_OK;
    }
    // DrawIndexedPrimitive has no shared stub, since Direct3D 9 adds a base vertex index to its
    // parameters and one override could not match both versions.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count,
                                              const void* data, UINT stride) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type,
                                                     UINT min_vertex_idx, UINT vertex_count,
                                                     UINT primitive_count, const void* index_data,
                                                     D3DFORMAT index_format, const void* data,
                                                     UINT stride) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segment_count,
                                            const D3DRECTPATCH_INFO* patch_info) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segment_count,
                                           const D3DTRIPATCH_INFO* patch_info) override {
        return S_OK;
    }
};

// CRecSurfaceOf replaces GetDesc and LockRect with its real size and pixels; the private data and
// container calls keep the answers given here.
template <class Base>
class CRecSurfaceStubs : public Base {
public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData,
                                             DWORD* pSizeOfData) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override { return S_OK; }
    // Succeeds without setting pBits or Pitch, so a surface whose pixels are used needs an
    // override that fills both.
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked_rect, const RECT* rect,
                                       DWORD flags) override {
        return S_OK;
    }
};

// What the recorders' textures, cube textures and buffers (GrDxRecRes.h)
// leave to their stub base: no device, no private data, no priority kept.
template <class Base, class DeviceInterface>
class CRecResourceStubs : public Base {
public:
    // Fails and leaves the pointer unwritten, so the caller gains no device reference that it
    // would have to release.
    HRESULT STDMETHODCALLTYPE GetDevice(DeviceInterface**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return S_OK;
    }
    // Fails even after a successful SetPrivateData, because that call keeps nothing.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return S_OK; }
    // CRecTextureOf overrides the priority pair and PreLoad to record them, but CRecCubeTextureOf
    // and CRecBufferOf do not. For those two, SetPriority(5) followed by GetPriority gives 0
    // unless a class in between overrides them.
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
};

// The cube texture methods that CRecCubeTextureOf leaves out.
template <class Base, class SurfaceInterface>
class CRecCubeStubs : public Base {
public:
    // A cube level's size cannot be queried, but CRecCubeTextureOf still gives its memory and
    // pitch through LockRect.
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES, UINT,
                                                SurfaceInterface**) override {
        return E_FAIL;
    }
    // Accepted and forgotten, unlike CRecTextureOf, which keeps each rectangle it is given in its
    // dirty list.
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return S_OK; }
};

// The buffer methods that CRecBufferOf leaves out: its type and no description.
template <class Base, class Desc, D3DRESOURCETYPE kType>
class CRecBufferStubs : public Base {
public:
    // The type is a template argument, so one template serves both vertex and index buffers.
    // Nothing checks it against Base, so the two must be chosen together.
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return kType; }
    // The description's type differs between vertex and index buffers, hence the Desc parameter. A
    // test reads the length from CRecBufferOf's memory instead.
    HRESULT STDMETHODCALLTYPE GetDesc(Desc*) override { return E_FAIL; }
};
