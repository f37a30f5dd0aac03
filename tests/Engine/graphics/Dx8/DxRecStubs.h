/*
 * Fills in the pure virtual methods of the Direct3D 8 interfaces, so that a recording class can be
 * instantiated while overriding just the calls it cares about. Each class chain runs from CRecCom
 * around the interface through a shared stub layer to the stubs here, and on to the recording
 * class, whose overrides win by virtual dispatch. The stubs read no argument and keep no state:
 * output parameters stay as the caller left them, although the answer is S_OK. Code that starts to
 * read such an output needs an override first.
 */
#pragma once
// Generated from the method lists of d3d8.h: every method of the interface,
// device and surface that the recording Direct3D 8 of the tests implements,
// with a neutral answer (S_OK, 0 or nothing), beyond the methods that both
// versions declare alike (GrDxRecStubs.h); its textures and buffers take the
// shared resource stubs. The recording classes override what the back end
// uses.

#include <d3d8.h>

#include "Engine/graphics/DxCommon/GrDxRecStubs.h"

// CRecD3D replaces the mode, multisample and device creation answers. The override keyword on each
// method makes a signature that differs from d3d8.h a compile error instead of a new, unrelated
// method.
class CRecD3D8Stubs : public CRecD3DStubs<CRecCom<IDirect3D8>> {
public:
    // Leaves the identifier unwritten, so a caller would see its own initial values as vendor and
    // driver.
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   D3DADAPTER_IDENTIFIER8* pIdentifier) override {
        return S_OK;
    }
    // The empty braces give 0: with no modes reported, a loop over the modes does not run and
    // EnumAdapterModes is not reached from it.
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override { return {}; }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode,
                                               D3DDISPLAYMODE* pMode) override {
        return S_OK;
    }
    // Accepts every pairing of display and back buffer format, windowed or not, so a format search
    // built on it stops at its first candidate.
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType,
                                              D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                                              WINBOOL Windowed) override {
        return S_OK;
    }
    // Taken alone this would report every sample type as supported; CRecD3D answers from the
    // adapter's settings instead.
    HRESULT STDMETHODCALLTYPE
    CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                               WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                            D3DCAPS8* pCaps) override {
        return S_OK;
    }
    // Reports success without making a device, so it can't serve a caller that goes on to use the
    // returned pointer. CRecD3D overrides it.
    HRESULT STDMETHODCALLTYPE
    CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                 struct IDirect3DDevice8** ppReturnedDeviceInterface) override {
        return S_OK;
    }
};

// CRecDevice reaches this class through its Stubs alias in RecDevice8. A call that is overridden
// nowhere succeeds and leaves no trace in the log, so a test can't tell from the log whether it
// was made.
class CRecDevice8Stubs : public CRecDeviceStubs<CRecCom<IDirect3DDevice8>> {
public:
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override { return S_OK; }
    // Writes no parent interface and adds no reference, so there is nothing for a caller to
    // release.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                  IDirect3DSurface8* pCursorBitmap) override {
        return S_OK;
    }
    void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace,
                                             DWORD Flags) override {}
    // Makes no swap chain; the caller's pointer keeps its former value, and releasing it is right
    // only if the caller obtained it elsewhere.
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(
        D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain8** pSwapChain) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface8** ppBackBuffer) override {
        return S_OK;
    }
    // The status is not filled in, so a loop that waits here for the vertical blank would never
    // see it change.
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override {
        return S_OK;
    }
    // Both gamma methods return void in Direct3D, so a caller can't learn of a failure from them.
    // A ramp set here is dropped, and reading it back leaves the caller's buffer alone.
    void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override {}
    void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override {}
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DTexture8** ppTexture) override {
        return S_OK;
    }
    // The recording device has no volume textures: CRecDevice overrides the creation of flat and
    // cube textures but not this one.
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(
        UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
        D3DPOOL Pool, IDirect3DVolumeTexture8** ppVolumeTexture) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DCubeTexture8** ppCubeTexture) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer8** ppVertexBuffer) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool,
                                                IDirect3DIndexBuffer8** ppIndexBuffer) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                 D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                                 IDirect3DSurface8** ppSurface) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                        D3DMULTISAMPLE_TYPE MultiSample,
                                                        IDirect3DSurface8** ppSurface) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                 IDirect3DSurface8** ppSurface) override {
        return S_OK;
    }
    // Copies nothing. CRecDevice overrides it with a real pixel copy, which tests that look at
    // surface contents depend on.
    HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* src_surface, const RECT* src_rects,
                                        UINT rect_count, IDirect3DSurface8* dst_surface,
                                        const POINT* dst_points) override {
        return S_OK;
    }
    // Moves no texels, so the destination keeps its contents after a reported success.
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                            IDirect3DBaseTexture8* pDestinationTexture) override {
        return S_OK;
    }
    // Leaves the destination surface untouched; a screen capture through it would show whatever
    // the surface held before.
    HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                              IDirect3DSurface8* pNewZStencil) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override {
        return S_OK;
    }
    // Unlike GetRenderTarget, this has no override in CRecDevice itself, and as it stands it hands
    // out neither a surface nor a reference.
    HRESULT STDMETHODCALLTYPE
    GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) override { return S_OK; }
    // State blocks are named by DWORD tokens in Direct3D 8. No token is written here and applying
    // one changes nothing, so state saved through a block is not restored.
    HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8* clip_status) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override { return S_OK; }
    // SetTexture in CRecDevice logs the binding without storing it for this getter; tests read the
    // log to learn what is bound.
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct,
                                      DWORD DevInfoStructSize) override {
        return S_OK;
    }
    // The base vertex is not an argument in Direct3D 8. It comes from the last SetIndices, which
    // is why the recording device remembers it until the draw.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex,
                                                   UINT NumVertices, UINT startIndex,
                                                   UINT primCount) override {
        return S_OK;
    }
    // Transforms no vertices and leaves the destination buffer as it was.
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                              IDirect3DVertexBuffer8* pDestBuffer,
                                              DWORD Flags) override {
        return S_OK;
    }
    // One call takes both declaration and code, and the result is a DWORD handle instead of an
    // interface, so shaders are freed through DeleteVertexShader and not by Release.
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* byte_code,
                                                 DWORD* shader, DWORD usage) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override { return S_OK; }
    // Does not report the handle last set, even on CRecDevice, which keeps it for its draw records
    // only.
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg_idx, const void* data,
                                                      DWORD count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                                      DWORD ConstantCount) override {
        return S_OK;
    }
    // Callers usually ask for the size first and then for the data; here the size stays unwritten,
    // so an allocation based on it would use the caller's own initial value.
    HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData,
                                                         DWORD* pSizeOfData) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData,
                                                      DWORD* pSizeOfData) override {
        return S_OK;
    }
    // Takes no byte offset: in Direct3D 8 a stream starts at the beginning of its buffer, and a
    // draw picks its place by vertex number.
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer8* pStreamData,
                                              UINT Stride) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer8** ppStreamData,
                                              UINT* pStride) override {
        return S_OK;
    }
    // The base vertex is set together with the buffer, so changing it alone still takes another
    // call.
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData,
                                         UINT BaseVertexIndex) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData,
                                         UINT* pBaseVertexIndex) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code, DWORD* shader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void* data,
                                                     DWORD count) override {
        return S_OK;
    }
    // Constants are not read back; a test finds the register values a draw ran with in its log
    // record.
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData,
                                                     DWORD ConstantCount) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData,
                                                     DWORD* pSizeOfData) override {
        return S_OK;
    }
};

// In Direct3D 8 a surface derives from IUnknown and not from the resource interface, so device
// access and private data are answered here and not by the resource stubs.
class CRecSurface8Stubs : public CRecSurfaceStubs<CRecCom<IDirect3DSurface8>> {
public:
    // Writes no device and adds no reference.
    HRESULT STDMETHODCALLTYPE GetDevice(struct IDirect3DDevice8** ppDevice) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD data_size,
                                             DWORD flags) override {
        return S_OK;
    }
    // Has nothing to write back, as no lock is tracked at this level.
    HRESULT STDMETHODCALLTYPE UnlockRect() override { return S_OK; }
};

// Fixes the device interface for all Direct3D 8 resources, so the aliases below name only what
// differs: the interface itself, the surface type for cube faces, and for buffers the description
// structure and resource type. Description and type must belong to the same kind of buffer.
template <class Interface>
using CRecResource8Stubs = CRecResourceStubs<CRecCom<Interface>, IDirect3DDevice8>;

using CRecTexture8Stubs = CRecResource8Stubs<IDirect3DTexture8>;
using CRecCubeTexture8Stubs =
    CRecCubeStubs<CRecResource8Stubs<IDirect3DCubeTexture8>, IDirect3DSurface8>;
using CRecVertexBuffer8Stubs = CRecBufferStubs<CRecResource8Stubs<IDirect3DVertexBuffer8>,
                                               D3DVERTEXBUFFER_DESC, D3DRTYPE_VERTEXBUFFER>;
using CRecIndexBuffer8Stubs = CRecBufferStubs<CRecResource8Stubs<IDirect3DIndexBuffer8>,
                                              D3DINDEXBUFFER_DESC, D3DRTYPE_INDEXBUFFER>;
