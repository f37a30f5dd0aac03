// The Direct3D 9 performance overlay: the shared overlay over the Direct3D 9
// device interface.

#include "Engine/graphics/Dx9/Dx9Overlay.h"

#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/DxCommon/GrDxOverlay.h"

namespace {

// Fits the shared GrDxOverlay template to Direct3D 9: the traits supply its types, primitive kinds
// and device calls, and the functions below forward to it. Prepare sets the overlay states through
// the shadow that the draws use too, and Finish drops the remembered vertex shader and
// declaration, so the next batch sets its own.
struct Dx9OverlayTraits {
    using Device = Dx9Device;
    using Texture = IDirect3DTexture9;
    using LockedRect = D3DLOCKED_RECT;
    static constexpr D3DPRIMITIVETYPE kLineList = D3DPT_LINELIST;
    static constexpr D3DPRIMITIVETYPE kLineStrip = D3DPT_LINESTRIP;
    static constexpr D3DPRIMITIVETYPE kTriangleList = D3DPT_TRIANGLELIST;
    static void SetFormat(IDirect3DDevice9* dev, DWORD fvf) {
        // Fixed-function vertex processing needs the shader unbound; the format alone would leave
        // an earlier one running.
        dev->SetVertexShader(nullptr);
        dev->SetFVF(fvf);
    }
    static HRESULT CreateTexture(Dx9Device* d, UINT w, UINT h, IDirect3DTexture9** out) {
        // A single mip level in the managed pool, so the texture survives a device reset.
        return d->d3d->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, out, nullptr);
    }
    static void Prepare(Dx9Device* d) {
        if (d->shaders) Dx9SetOverlayStates(d->d3d, &d->shaders->shadow);
        if (d->tex) Dx9TexUnbindStages(d);
    }
    static void Finish(Dx9Device* d) {
        // SetFormat unbinds the shader on the device directly, so the remembered one no longer
        // holds.
        if (d->shaders) d->shaders->vertexShader = nullptr;
        Dx9ForgetDeclaration(d);
    }
};

using Overlay = GrDxOverlay<Dx9OverlayTraits>;

}  // namespace

uint32_t Dx9OverlaySwitch(Dx9Device* d, const uint32_t* record) {
    return Overlay::Switch(d, record);
}
uint32_t Dx9OverlaySample(Dx9Device* d, const uint32_t* record) {
    return Overlay::Sample(d, record);
}
void Dx9OverlayRelease(Dx9Device* d, uint32_t id) { Overlay::Release(d, id); }
void Dx9OverlayDraw(Dx9Device* d) { Overlay::Draw(d); }
void Dx9OverlayDelete(Dx9Device* d) { Overlay::Delete(d); }
void Dx9OverlayKey(Dx9Device* d, UINT message, WPARAM ch) { Overlay::Key(d, message, ch); }
IDirect3DTexture9* Dx9OverlayTextTexture(Dx9Device* d, const std::vector<std::u16string>& lines) {
    return Overlay::TextTexture(d, lines);
}
