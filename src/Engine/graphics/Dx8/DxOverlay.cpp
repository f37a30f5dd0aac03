// The Direct3D 8 performance overlay: the shared overlay over the Direct3D 8
// device interface (no vertex declarations: the format is the vertex shader
// handle).

#include "Engine/graphics/Dx8/DxOverlay.h"

#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/DxCommon/GrDxOverlay.h"

namespace {

// Binds the shared GrDxOverlay template to Direct3D 8 at compile time. The traits supply the
// device and texture types, the primitive constants and the device calls, and the functions at the
// end pass their arguments on unchanged. Prepare sets the overlay's states and, if the device has
// texture data, unbinds the stages; Finish deals with the vertex format left behind.
struct DxOverlayTraits {
    using Device = DxDevice;
    using Texture = IDirect3DTexture8;
    using LockedRect = D3DLOCKED_RECT;
    static constexpr D3DPRIMITIVETYPE kLineList = D3DPT_LINELIST;
    static constexpr D3DPRIMITIVETYPE kLineStrip = D3DPT_LINESTRIP;
    static constexpr D3DPRIMITIVETYPE kTriangleList = D3DPT_TRIANGLELIST;
    static void SetFormat(IDirect3DDevice8* dev, DWORD fvf) { dev->SetVertexShader(fvf); }
    static HRESULT CreateTexture(DxDevice* d, UINT w, UINT h, IDirect3DTexture8** out) {
        // One mip level and no usage flags; the managed pool keeps a system-memory copy, so the
        // texture survives a device reset.
        return d->d3d->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, out);
    }
    static void Prepare(DxDevice* d) {
        DxSetOverlayStates(d);
        if (d->tex) DxTexUnbindStages(d);
    }
    // SetFormat goes straight to the device, so the fvf remembered in DxDrawState may no longer be
    // what the device holds.
    static void Finish(DxDevice* d) { DxForgetFvf(d); }
};

using Overlay = GrDxOverlay<DxOverlayTraits>;

}  // namespace

uint32_t DxOverlaySwitch(DxDevice* d, const uint32_t* record) { return Overlay::Switch(d, record); }
uint32_t DxOverlaySample(DxDevice* d, const uint32_t* record) { return Overlay::Sample(d, record); }
void DxOverlayRelease(DxDevice* d, uint32_t id) { Overlay::Release(d, id); }
void DxOverlayDraw(DxDevice* d) { Overlay::Draw(d); }
void DxOverlayDelete(DxDevice* d) { Overlay::Delete(d); }
void DxOverlayKey(DxDevice* d, UINT message, WPARAM ch) { Overlay::Key(d, message, ch); }
IDirect3DTexture8* DxOverlayTextTexture(DxDevice* d, const std::vector<std::u16string>& lines) {
    return Overlay::TextTexture(d, lines);
}
