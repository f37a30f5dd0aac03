/*
 * Connects the shared texture layer GrDxTexLayer to Direct3D 9. Control runs both ways: the free
 * functions pass their work to Layer, and Layer calls back into Dx9TexApi for each step that needs
 * the Direct3D 9 interface. Some paths cross twice, as Dx9TexApi::Create leads through
 * Dx9TextureCreate back into Layer. The state they share is the device's Dx9TexBlock, which Dx9Tex
 * creates on first use.
 */
#include "Engine/graphics/Dx9/Dx9Tex.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

using Layer = GrDxTexLayer<Dx9TexApi>;

constexpr uint32_t kCompatNo32BitTextures = 0x8000;
constexpr uint32_t kCompatNoRenderTargets = 0x1000;

// Indexed by image format number, so the order must follow the IMG_FORMAT values. D3DFMT_UNKNOWN
// marks a format without a Direct3D 9 counterpart, and entries 19, 21 and 22 share DXT5. An entry
// left off the end would become zero, which is also D3DFMT_UNKNOWN.
const D3DFORMAT kFormats[IMG_FORMAT_COUNT] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_R32F,     D3DFMT_A8L8,     D3DFMT_A4L4,
    D3DFMT_UNKNOWN,  D3DFMT_L8,       D3DFMT_A8,       D3DFMT_UNKNOWN,  D3DFMT_V8U8,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
    D3DFMT_UNKNOWN,  D3DFMT_DXT5,     D3DFMT_DXT5,
};

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Tex", line); }

using Levels = GrDxTexLevels<Dx9Texture, IDirect3DTexture9, IDirect3DCubeTexture9, D3DLOCKED_RECT,
                             RECT, D3DCUBEMAP_FACES>;

IDirect3DTexture9* As2d(Dx9Texture* t) { return Levels::As2d(t); }

}  // namespace

// ---- The Direct3D 9 calls of the shared layer ----------------------------------------

Dx9TexBlock& Dx9TexApi::TexBlock(Dx9Device* d) { return Dx9Tex(d); }
Dx9Texture* Dx9TexApi::Create(Dx9Device* d, uint32_t id) { return Dx9TextureCreate(d, id); }
void Dx9TexApi::Check(int32_t hr, int32_t line) { Dx9CheckResult(hr, "Dx9Tex", line); }

int32_t Dx9TexApi::SetTexture(Dx9Device* d, uint32_t stage, Dx9Texture* t) {
    // A null t unbinds the stage.
    return d->d3d->SetTexture(stage, t ? t->texture : nullptr);
}

void Dx9TexApi::SetLodOf(Dx9Texture* t, uint32_t lod) { t->texture->SetLOD(lod); }

int32_t Dx9TexApi::LockLevel(Dx9Texture* t, uint32_t face, uint32_t level, uint32_t flags,
                             void** bits, uint32_t* pitch) {
    return Levels::Lock(t, face, level, flags, bits, pitch);
}

void Dx9TexApi::UnlockLevel(Dx9Texture* t, uint32_t face, uint32_t level) {
    Levels::Unlock(t, face, level);
}

int32_t Dx9TexApi::AddDirtyRect(Dx9Texture* t, const uint32_t r[4]) {
    return Levels::AddDirtyRect(t, r);
}

uint32_t Dx9TexApi::D3dFormat(uint32_t f) { return Dx9TexD3dFormat(f); }

// Stores the new texture in t->texture without releasing an older one, so that must be gone before
// the call. On failure the pointer is null and the HRESULT tells why.
int32_t Dx9TexApi::CreateD3d(Dx9Device* d, Dx9Texture* t, uint32_t usage, uint32_t format,
                             uint32_t pool, uint32_t width, uint32_t height, uint32_t levels) {
    const auto f = static_cast<D3DFORMAT>(format);
    const auto p = static_cast<D3DPOOL>(pool);
    if (t->kind == GR_TEX_KIND_CUBE) {
        IDirect3DCubeTexture9* c = nullptr;
        // Cube faces are square: width is the edge length and height is not used.
        HRESULT hr = d->d3d->CreateCubeTexture(width, levels, usage, f, p, &c, nullptr);
        t->texture = SUCCEEDED(hr) ? c : nullptr;
        return hr;
    }
    IDirect3DTexture9* x = nullptr;
    HRESULT hr = d->d3d->CreateTexture(width, height, levels, usage, f, p, &x, nullptr);
    t->texture = SUCCEEDED(hr) ? x : nullptr;
    return hr;
}

// Returns no result; after two failures t->texture is null, and that is the only sign.
void Dx9TexApi::CreateTarget(Dx9Device* d, Dx9Texture* t, uint32_t format) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (SUCCEEDED(CreateD3d(d, t, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, t->width,
                                t->height, t->levelCount)))
            break;
        // Managed textures keep a copy in system memory, so evicting them can free video memory
        // for the target without losing their contents. After the second failure there is no
        // further attempt to make room for.
        if (attempt == 0) d->d3d->EvictManagedResources();
    }
}

int32_t Dx9TexApi::LevelSurface(Dx9Texture* t, IDirect3DSurface9** out) {
    // GetSurfaceLevel adds a reference, which the caller has to release. Only a 2D texture may
    // come here, not a cube.
    return As2d(t)->GetSurfaceLevel(0, out);
}

bool Dx9TexApi::MakeStaging(Dx9Device* d, Dx9Texture* t) {
    // GetRenderTargetData copies only into a system memory surface of the same size and format as
    // the target, hence the texture's own width, height and format.
    if (SUCCEEDED(d->d3d->CreateOffscreenPlainSurface(t->width, t->height,
                                                      Dx9TexD3dFormat(t->format), D3DPOOL_SYSTEMMEM,
                                                      &t->staging, nullptr)))
        return true;
    t->staging = nullptr;
    return false;
}

// MakeStaging must have succeeded for t before this call. On failure *out is not written.
int32_t Dx9TexApi::ReadBack(Dx9Device* d, Dx9Texture* t, IDirect3DSurface9* s,
                            IDirect3DSurface9** out) {
    HRESULT hr = d->d3d->GetRenderTargetData(s, t->staging);
    if (SUCCEEDED(hr)) {
        // The texture keeps its own reference to the staging surface, so the caller gets a second
        // one and can release it without destroying the surface for the next read.
        t->staging->AddRef();
        *out = t->staging;
    }
    return hr;
}

D3DFORMAT Dx9TexD3dFormat(uint32_t f) {
    // Format numbers past the table give the same answer as formats without a counterpart.
    return f < IMG_FORMAT_COUNT ? kFormats[f] : D3DFMT_UNKNOWN;
}

uint32_t Dx9FormatBits(D3DFORMAT f) { return GrDxFormatBits(f); }

uint32_t Dx9SurfaceBytes(IDirect3DSurface9* s) {
    D3DSURFACE_DESC desc{};
    Check(s->GetDesc(&desc), __LINE__);
    // Counts this one surface, not a mip chain. Dividing by 8 comes last so that formats below 8
    // bits per pixel do not round to zero: 64 x 64 at 4 bits gives 2048 bytes.
    return desc.Width * desc.Height * Dx9FormatBits(desc.Format) / 8;
}

uint32_t Dx9TexEstimate(uint32_t bits, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t lod) {
    return DxTextureBytes(bits, width, height, levels, lod);
}

Dx9TexBlock& Dx9Tex(Dx9Device* d) {
    // The block stays in d->tex, so references returned by later calls name the same one.
    if (d->tex == nullptr) d->tex = new Dx9TexBlock;
    return *d->tex;
}

void Dx9TexProbeFormats(Dx9Device* d) {
    Dx9TexBlock& b = Dx9Tex(d);
    IDirect3D9* d3d = Dx9BindGet();
    IDirect3DSurface9* depth = nullptr;
    D3DSURFACE_DESC depthDesc{};
    // The device's recorded depth format serves only when no depth surface is bound; otherwise the
    // format of the bound surface replaces it below.
    D3DFORMAT depthFormat = d->depthFormat;
    if (SUCCEEDED(d->d3d->GetDepthStencilSurface(&depth)) && depth) {
        Check(depth->GetDesc(&depthDesc), __LINE__);
        depthFormat = depthDesc.Format;
        // GetDepthStencilSurface added a reference; keeping it would hold the surface alive and
        // make a later device reset fail.
        depth->Release();
    }
    D3DDISPLAYMODE mode{};
    Check(d->d3d->GetDisplayMode(0, &mode), __LINE__);
    GrDxProbeTextureFormats(d3d, d, b, kFormats, mode.Format, depthFormat,
                            static_cast<D3DDEVTYPE>(d->adapter.deviceType), D3DRTYPE_TEXTURE,
                            kCompatNo32BitTextures, kCompatNoRenderTargets);
}

Dx9Texture* Dx9TextureCreate(Dx9Device* d, uint32_t id) { return Layer::CreateTexture(d, id); }

void Dx9TexDestroyId(Dx9Device* d, uint32_t id) { Layer::DestroyId(d, id); }

uint32_t Dx9TexMarkUsed(Dx9Device* d, const uint32_t* record) {
    Layer::MarkUsed(d, record);
    // The layer's call gives no result to pass on, so the answer is always OK; the same holds for
    // Dx9TexUpdate.
    return DDI_RESULT_OK;
}

uint32_t Dx9TexUpdate(Dx9Device* d, const uint32_t* record) {
    Layer::Update(d, record);
    return DDI_RESULT_OK;
}

void Dx9TexBindStages(Dx9Device* d, uint32_t count, const uint32_t* ids, float value) {
    Layer::BindStages(d, count, ids, value);
}

void Dx9TexUnbindStages(Dx9Device* d) { Layer::UnbindStages(d); }

uint32_t Dx9TexGetSurface(Dx9Device* d, uint32_t id, uint32_t readBack,
                          uint32_t renderTargetRequired, uint32_t* format, uint32_t size[2],
                          IDirect3DSurface9** surface) {
    return Layer::GetSurface(d, id, readBack, renderTargetRequired, format, size, surface);
}

bool Dx9TexGetSize(Dx9Device* d, uint32_t id, uint32_t size[2]) {
    return Layer::GetSize(d, id, size);
}

uint32_t Dx9TextureSetLod(Dx9Texture* t, uint32_t level) { return Layer::SetLod(t, level); }
void Dx9TexSetReduction(Dx9Device* d, uint32_t s) { Layer::SetReduction(d, s); }
void Dx9TexBudget(Dx9Device* d, uint32_t frameBufferBytes) { Layer::Budget(d, frameBufferBytes); }
// Passes d->tex as it stands, possibly null, instead of calling Dx9Tex, which would create a block
// just to release it.
void Dx9TexReleaseAll(Dx9Device* d, uint32_t all) { Layer::ReleaseAll(d, d->tex, all); }

void Dx9TexRebuild(Dx9Device* d) {
    // Probing comes first so that the textures are rebuilt with the formats the device supports
    // now.
    Dx9TexProbeFormats(d);
    Layer::Rebuild(d, true);
}
