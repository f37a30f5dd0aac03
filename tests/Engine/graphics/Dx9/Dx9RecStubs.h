/*
 * Gives the Direct3D 9 interfaces do-nothing bodies so that the recording classes can be
 * instantiated while overriding only what they need. The interface methods are pure virtual, so
 * one without a body anywhere in the chain would leave the class abstract and its new expression
 * would not compile. Each class sits on a shared stub base, which in turn wraps the
 * reference-counting CRecCom. The bodies keep no state and never write an out parameter, so S_OK
 * from a stub does not mean that a result was delivered.
 */
#pragma once
// Generated from the method lists of d3d9.h: every method of the interface,
// device and surface that the recording Direct3D 9 of the tests implements,
// with a neutral answer (S_OK, 0 or nothing), beyond the methods that both
// versions declare alike (GrDxRecStubs.h); its textures and buffers take the
// shared resource stubs. The recording classes override what the back end
// uses.

#include <d3d9.h>

#include "Engine/graphics/DxCommon/GrDxRecStubs.h"

// Base of CRecD3D, which replaces the mode, multisample and device creation calls. The override
// keyword on each method makes the compiler reject a signature that does not match d3d9.h.
class CRecD3D9Stubs : public CRecD3DStubs<CRecCom<IDirect3D9>> {
public:
    // The identifier structure is not filled; after S_OK the caller still sees whatever it held
    // before.
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   D3DADAPTER_IDENTIFIER9* pIdentifier) override {
        return S_OK;
    }
    // The empty braces give 0, so a loop over the adapter's modes would not run at all.
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
        return {};
    }
    // Succeeds for any index and leaves *pMode alone, so the count above is the only limit on an
    // enumeration.
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                               D3DDISPLAYMODE* pMode) override {
        return S_OK;
    }
    // S_OK here means the combination is supported, so every pair of display and back buffer
    // format is accepted.
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT iAdapter, D3DDEVTYPE DevType,
                                              D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                                              WINBOOL bWindowed) override {
        return S_OK;
    }
    // Accepts every sample type without writing *pQualityLevels. CRecD3D overrides it to answer
    // from the adapter's settings.
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                         D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                         D3DMULTISAMPLE_TYPE MultiSampleType,
                                                         DWORD* pQualityLevels) override {
        return S_OK;
    }
    // Every conversion counts as possible, since any success code is a yes to this question.
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType,
                                                          D3DFORMAT SourceFormat,
                                                          D3DFORMAT TargetFormat) override {
        return S_OK;
    }
    // No capabilities are written. Code that picks a path from the caps needs a class that fills
    // them.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                            D3DCAPS9* pCaps) override {
        return S_OK;
    }
    // Reports success without making a device, so *ppReturnedDeviceInterface must not be used
    // after this body. CRecD3D overrides it with MakeDevice.
    HRESULT STDMETHODCALLTYPE
    CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                 struct IDirect3DDevice9** ppReturnedDeviceInterface) override {
        return S_OK;
    }
};

// Base named by RecDevice9::Stubs and so handed to the shared device template. A setter here
// forgets its value and the matching getter does not return it; a test that needs to see a call
// must have it overridden higher up.
class CRecDevice9Stubs : public CRecDeviceStubs<CRecCom<IDirect3DDevice9>> {
public:
    // Has no effect here; the recording device overrides it to log the call by name.
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return S_OK; }
    // Neither sets the pointer nor adds a reference, so there is nothing for the caller to
    // release.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
        return S_OK;
    }
    // Cursor calls are accepted and dropped, and the bitmap surface gets no extra reference.
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                  IDirect3DSurface9* pCursorBitmap) override {
        return S_OK;
    }
    void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {}
    // No swap chain is created, and the presentation parameters are not adjusted as a real device
    // may do.
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(
        D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain,
                                           IDirect3DSwapChain9** pSwapChain) override {
        return S_OK;
    }
    // Zero, so code that walks the swap chains by count never reaches GetSwapChain.
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return {}; }
    // Hands out no surface. The override in CRecDevice returns the device's back buffer with a
    // reference added.
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer,
                                            D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface9** ppBackBuffer) override {
        return S_OK;
    }
    // The raster status stays as the caller left it, so a loop that waits for vertical blank would
    // depend on its own initial value.
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain,
                                              D3DRASTER_STATUS* pRasterStatus) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override { return S_OK; }
    // Gamma calls return void, so there is no error to report. With these two bodies a ramp that
    // is set cannot be read back; CRecDevice overrides both as a pair.
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags,
                                        const D3DGAMMARAMP* ramp) override {}
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {}
    // All the creation calls from here on share one rule: S_OK with the out pointer untouched. An
    // override has to store an object there before it returns success.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DTexture9** ppTexture,
                                            HANDLE* pSharedHandle) override {
        return S_OK;
    }
    // CRecDevice overrides 2D and cube texture creation but not this one. A test of volume
    // textures needs an override that makes an object.
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels,
                                                  DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  IDirect3DVolumeTexture9** ppVolumeTexture,
                                                  HANDLE* pSharedHandle) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DCubeTexture9** ppCubeTexture,
                                                HANDLE* pSharedHandle) override {
        return S_OK;
    }
    // Takes a vertex format code, while the index buffer call below takes a D3DFORMAT; the
    // recorder keeps the two in separate fields.
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer9** ppVertexBuffer,
                                                 HANDLE* pSharedHandle) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer,
                                                HANDLE* pSharedHandle) override {
        return S_OK;
    }
    // The sample type and quality are accepted unchecked, so this never reports an unsupported
    // combination.
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                 D3DMULTISAMPLE_TYPE MultiSample,
                                                 DWORD MultisampleQuality, WINBOOL Lockable,
                                                 IDirect3DSurface9** ppSurface,
                                                 HANDLE* pSharedHandle) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                        D3DMULTISAMPLE_TYPE MultiSample,
                                                        DWORD MultisampleQuality, WINBOOL Discard,
                                                        IDirect3DSurface9** ppSurface,
                                                        HANDLE* pSharedHandle) override {
        return S_OK;
    }
    // No pixels move in this call or in UpdateTexture, so the destination keeps its old content
    // even though the answer is S_OK.
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                            IDirect3DSurface9* dst_surface,
                                            const POINT* dst_point) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                            IDirect3DBaseTexture9* pDestinationTexture) override {
        return S_OK;
    }
    // Copies nothing. The override copies the pixels and can be set to fail.
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                  IDirect3DSurface9* pDestSurface) override {
        return S_OK;
    }
    // Reads nothing back from the screen; pDestSurface is left as it was.
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain,
                                                 IDirect3DSurface9* pDestSurface) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                          IDirect3DSurface9* dst_surface, const RECT* dst_rect,
                                          D3DTEXTUREFILTERTYPE filter) override {
        return S_OK;
    }
    // Does not touch the surface. A test that checks pixels after a fill needs an override that
    // writes them.
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect,
                                        D3DCOLOR color) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                          D3DPOOL Pool,
                                                          IDirect3DSurface9** ppSurface,
                                                          HANDLE* pSharedHandle) override {
        return S_OK;
    }
    // The target is not remembered and gets no reference, so GetRenderTarget below cannot return
    // it.
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex,
                                              IDirect3DSurface9* pRenderTarget) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex,
                                              IDirect3DSurface9** ppRenderTarget) override {
        return S_OK;
    }
    // Null is a valid argument in Direct3D 9 and unbinds the depth buffer; the override logs that
    // case separately.
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override {
        return S_OK;
    }
    // Viewport, material and light setters drop their data, and the getters below leave the
    // caller's structure unfilled.
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9*) override { return S_OK; }
    // No state block object is made here or in EndStateBlock, so there is nothing on which Apply
    // or Capture could be called.
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type,
                                               IDirect3DStateBlock9** ppSB) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9* clip_status) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override { return S_OK; }
    // Leaves *ppTexture unset. A real device would add a reference to the texture it returns,
    // which the caller then releases.
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
        return S_OK;
    }
    // Takes no reference to the texture; null, which unbinds a stage, is treated like any other
    // value.
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type,
                                              DWORD* pValue) override {
        return S_OK;
    }
    // Sampler states have calls of their own in Direct3D 9, separate from texture stage states, so
    // filter and address modes arrive here.
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type,
                                              DWORD Value) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override {
        return S_OK;
    }
    // The empty braces give FALSE, even after SetSoftwareVertexProcessing(TRUE).
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return {}; }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override { return S_OK; }
    // Returns 0.0f whatever SetNPatchMode was given.
    float STDMETHODCALLTYPE GetNPatchMode() override { return {}; }
    // Direct3D 9 passes the base vertex with the draw, and it is signed: base -4 with index 10
    // addresses vertex 6. The override therefore stores it as an INT.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT BaseVertexIndex,
                                                   UINT MinVertexIndex, UINT NumVertices,
                                                   UINT startIndex, UINT primCount) override {
        return S_OK;
    }
    // Writes no vertices to pDestBuffer.
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                              IDirect3DVertexBuffer9* pDestBuffer,
                                              IDirect3DVertexDeclaration9* pVertexDecl,
                                              DWORD Flags) override {
        return S_OK;
    }
    // Creates no declaration object, so the pointer to pass to SetVertexDeclaration is not
    // supplied here.
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(
        const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
        return S_OK;
    }
    // Accepts any code, including combinations that a real device would refuse.
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override { return S_OK; }
    // Direct3D 9 shaders are COM objects, not handles, so an override must hand out something that
    // can be released, as CRecDevice does.
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* byte_code,
                                                 IDirect3DVertexShader9** shader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float* data,
                                                       UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData,
                                                       UINT Vector4fCount) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int* data,
                                                       UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData,
                                                       UINT Vector4iCount) override {
        return S_OK;
    }
    // Boolean registers hold one value each, so count 4 means 4 WINBOOLs and not 16.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL* data,
                                                       UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                       UINT BoolCount) override {
        return S_OK;
    }
    // The offset is in bytes, not vertices. The override expects stream 0 and offset 0.
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer9* pStreamData,
                                              UINT OffsetInBytes, UINT Stride) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer9** ppStreamData,
                                              UINT* OffsetInBytes, UINT* pStride) override {
        return S_OK;
    }
    // Any divider is accepted, so instancing setups pass without effect.
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override {
        return S_OK;
    }
    // Takes only the buffer; the base vertex comes with each indexed draw instead.
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override {
        return S_OK;
    }
    // CRecDevice overrides the vertex shader creation but has no pixel shader counterpart; this
    // body leaves *shader as the caller set it.
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code,
                                                IDirect3DPixelShader9** shader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override {
        return S_OK;
    }
    // Same four-float registers as the vertex version, but a separate register set. Of the pixel
    // constant setters, CRecDevice overrides only this one.
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float* data,
                                                      UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData,
                                                      UINT Vector4fCount) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int* data,
                                                      UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData,
                                                      UINT Vector4iCount) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL* data,
                                                      UINT count) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                      UINT BoolCount) override {
        return S_OK;
    }
    // With a null ppQuery this call only asks whether the type is supported, and S_OK says yes to
    // all of them. With a real pointer no query object is stored.
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
        return S_OK;
    }
};

// Base of CRecSurface through the shared surface template, which adds the recording behaviour on
// top of these bodies.
class CRecSurface9Stubs : public CRecSurfaceStubs<CRecCom<IDirect3DSurface9>> {
public:
    HRESULT STDMETHODCALLTYPE GetDevice(struct IDirect3DDevice9** ppDevice) override {
        return S_OK;
    }
    // Private data is not stored, so it cannot be found again under its GUID.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD data_size,
                                             DWORD flags) override {
        return S_OK;
    }
    // The return value stands for the previous priority, which is 0 however often a new one is
    // set.
    DWORD STDMETHODCALLTYPE SetPriority(DWORD PriorityNew) override { return {}; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return {}; }
    void STDMETHODCALLTYPE PreLoad() override {}
    // The empty braces give 0, which is not a named resource type, as D3DRTYPE_SURFACE is 1. Do
    // not tell surfaces apart by this value.
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return {}; }
    // Does not check that a lock came before it.
    HRESULT STDMETHODCALLTYPE UnlockRect() override { return S_OK; }
    // Gives out no device context, so *phdc must not be drawn to or passed on after this body.
    HRESULT STDMETHODCALLTYPE GetDC(HDC* phdc) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC hdc) override { return S_OK; }
};

// Binds the shared resource stubs to the Direct3D 9 device type. Textures and buffers both build
// on it, with the interface left open.
template <class Interface>
using CRecResource9Stubs = CRecResourceStubs<CRecCom<Interface>, IDirect3DDevice9>;

// Adds the mipmap methods that IDirect3DBaseTexture9 declares. As a template on the interface it
// serves 2D and cube textures alike; the cube alias below wraps it once more for the methods that
// only cubes have.
template <class Interface>
class CRecBaseTexture9Stubs : public CRecResource9Stubs<Interface> {
public:
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return S_OK; }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    // Produces no levels, so lower mip levels keep whatever was written to them.
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
};

using CRecTexture9Stubs = CRecBaseTexture9Stubs<IDirect3DTexture9>;
using CRecCubeTexture9Stubs =
    CRecCubeStubs<CRecBaseTexture9Stubs<IDirect3DCubeTexture9>, IDirect3DSurface9>;

// Vertex and index buffers differ in their description structure and resource type, so both are
// parameters. The vertex alias, for example, passes D3DVERTEXBUFFER_DESC with
// D3DRTYPE_VERTEXBUFFER; the two must belong to the same interface.
template <class Interface, class Desc, D3DRESOURCETYPE kType>
using CRecBuffer9Stubs = CRecBufferStubs<CRecResource9Stubs<Interface>, Desc, kType>;
