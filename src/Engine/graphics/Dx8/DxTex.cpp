/*
 * Supplies the Direct3D 8 half of a texture layer shared through templates. DxTexApi holds the
 * device calls that GrDxTexLayer is instantiated with, and the DxTex functions below it mostly
 * pass their work on to that layer. State is kept per device in a DxTexBlock, made on first use
 * and filled with the usable formats by DxTexProbeFormats. Marking and updating textures do
 * nothing while the device is lost, and DxTexRebuild probes the formats again before it rebuilds
 * the textures.
 */
#include "Engine/graphics/Dx8/DxTex.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

using Layer = GrDxTexLayer<DxTexApi>;

constexpr uint32_t kCompatNoRenderTargets = 0x1000;
constexpr uint32_t kCompatNo32BitTextures = 0x4000;

// ImgFormat -> Direct3D 8 format; R 32F has no Direct3D 8 form.
const D3DFORMAT kFormats[IMG_FORMAT_COUNT] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_UNKNOWN,  D3DFMT_A8L8,     D3DFMT_A4L4,
    D3DFMT_UNKNOWN,  D3DFMT_L8,       D3DFMT_A8,       D3DFMT_UNKNOWN,  D3DFMT_V8U8,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
    D3DFMT_UNKNOWN,  D3DFMT_DXT5,     D3DFMT_DXT5,
};

// An index outside the table gives D3DFMT_UNKNOWN, the same answer as a format without a Direct3D
// 8 form.
D3DFORMAT Format(uint32_t f) { return f < IMG_FORMAT_COUNT ? kFormats[f] : D3DFMT_UNKNOWN; }

using Levels = GrDxTexLevels<DxTexture, IDirect3DTexture8, IDirect3DCubeTexture8, D3DLOCKED_RECT,
                             RECT, D3DCUBEMAP_FACES>;

IDirect3DTexture8* As2d(DxTexture* t) { return Levels::As2d(t); }

}  // namespace

// ---- The Direct3D 8 calls of the shared layer ----------------------------------------

DxTexBlock& DxTexApi::TexBlock(DxDevice* d) { return DxTex(d); }
DxTexture* DxTexApi::Create(DxDevice* d, uint32_t id) { return DxTextureCreate(d, id); }
void DxTexApi::Check(int32_t hr, int32_t line) { DxCheckResult(hr, "DxTex", line); }

// Both a null t and a texture whose device object is missing unbind the stage.
int32_t DxTexApi::SetTexture(DxDevice* d, uint32_t stage, DxTexture* t) {
    return d->d3d->SetTexture(stage, t ? t->texture : nullptr);
}

// Needs a live device texture. Direct3D 8 honours the level only for textures in the managed pool.
void DxTexApi::SetLodOf(DxTexture* t, uint32_t lod) { t->texture->SetLOD(lod); }

int32_t DxTexApi::LockLevel(DxTexture* t, uint32_t face, uint32_t level, uint32_t flags,
                            void** bits, uint32_t* pitch) {
    return Levels::Lock(t, face, level, flags, bits, pitch);
}

void DxTexApi::UnlockLevel(DxTexture* t, uint32_t face, uint32_t level) {
    Levels::Unlock(t, face, level);
}

int32_t DxTexApi::AddDirtyRect(DxTexture* t, const uint32_t r[4]) {
    return Levels::AddDirtyRect(t, r);
}

uint32_t DxTexApi::D3dFormat(uint32_t f) { return Format(f); }

// Without its own alpha a target must match the display mode exactly: on an X8R8G8B8 display index
// 1 is accepted and index 5, R5G6B5, is not.
bool DxTexApi::TargetTakes(DxDevice* d, uint32_t f, bool ownAlpha) {
    return ownAlpha || Format(f) == d->displayMode.Format;
}

// Overwrites t->texture without releasing it, so t must hold no device texture on entry. On
// failure the pointer is null and the error is returned. Cube textures have square faces, so
// height is ignored for them.
int32_t DxTexApi::CreateD3d(DxDevice* d, DxTexture* t, uint32_t usage, uint32_t format,
                            uint32_t pool, uint32_t width, uint32_t height, uint32_t levels) {
    const auto f = static_cast<D3DFORMAT>(format);
    const auto p = static_cast<D3DPOOL>(pool);
    if (t->kind == GR_TEX_KIND_CUBE) {
        IDirect3DCubeTexture8* c = nullptr;
        HRESULT hr = d->d3d->CreateCubeTexture(width, levels, usage, f, p, &c);
        t->texture = SUCCEEDED(hr) ? c : nullptr;
        return hr;
    }
    IDirect3DTexture8* x = nullptr;
    HRESULT hr = d->d3d->CreateTexture(width, height, levels, usage, f, p, &x);
    t->texture = SUCCEEDED(hr) ? x : nullptr;
    return hr;
}

// Makes room before creating in the default pool: a byte count of 0 evicts all managed resources
// from video memory. Outside a batch the buffers and shaders go as well, and shaders come back on
// their next use. No result is returned, so a failure shows only as a null t->texture.
void DxTexApi::CreateTarget(DxDevice* d, DxTexture* t, uint32_t format) {
    d->d3d->ResourceManagerDiscardBytes(0);
    if (!d->inBatch) {
        DxReleaseBuffers(d);
        DxShadReleaseAll(d);
    }
    CreateD3d(d, t, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, t->width, t->height,
              t->levelCount);
}

// Answers the top level. The call adds a reference, which the caller must release.
int32_t DxTexApi::LevelSurface(DxTexture* t, IDirect3DSurface8** out) {
    return As2d(t)->GetSurfaceLevel(0, out);
}

// The copy has a single level in system memory, with the size and format of t, because CopyRects
// neither stretches nor converts. On failure t->staging is left unchanged.
bool DxTexApi::MakeStaging(DxDevice* d, DxTexture* t) {
    IDirect3DTexture8* staging = nullptr;
    if (FAILED(d->d3d->CreateTexture(t->width, t->height, 1, 0, Format(t->format),
                                     D3DPOOL_SYSTEMMEM, &staging)))
        return false;
    t->staging = staging;
    return true;
}

// Needs the staging texture from MakeStaging. The null rectangles copy the whole surface. On
// success the caller owns the reference in out; on failure it is released here and out is not
// written.
int32_t DxTexApi::ReadBack(DxDevice* d, DxTexture* t, IDirect3DSurface8* s,
                           IDirect3DSurface8** out) {
    IDirect3DSurface8* dst = nullptr;
    Check(t->staging->GetSurfaceLevel(0, &dst), __LINE__);
    HRESULT hr = d->d3d->CopyRects(s, nullptr, 0, dst, nullptr);
    if (FAILED(hr))
        dst->Release();
    else
        *out = dst;
    return hr;
}

// ---- Module -------------------------------------------------------------------------

uint32_t DxTexD3dFormat(uint32_t f) { return Format(f); }

// DxTexReleaseAll and DxTexDestroy use d->tex directly instead, so that freeing does not create a
// block.
DxTexBlock& DxTex(DxDevice* d) {
    if (d->tex == nullptr) d->tex = new DxTexBlock;
    return *d->tex;
}

void DxTexProbeFormats(DxDevice* d) {
    DxTexBlock& b = DxTex(d);
    IDirect3D8* d3d = DxBindGet();
    ASSERTMSG(d3d != nullptr, "format probe without a Direct3D 8 interface");
    // The format of the depth surface really attached wins; the device record's value serves only
    // when there is none.
    D3DFORMAT depthFormat = d->depthFormat;
    IDirect3DSurface8* depth = nullptr;
    if (SUCCEEDED(d->d3d->GetDepthStencilSurface(&depth)) && depth) {
        D3DSURFACE_DESC desc{};
        DxTexApi::Check(depth->GetDesc(&desc), __LINE__);
        depthFormat = desc.Format;
        // GetDepthStencilSurface added a reference, and keeping it would hold the surface alive
        // and make a later device reset fail.
        depth->Release();
    }
    D3DDISPLAYMODE mode{};
    DxTexApi::Check(d->d3d->GetDisplayMode(&mode), __LINE__);
    GrDxProbeTextureFormats(d3d, d, b, kFormats, mode.Format, depthFormat,
                            static_cast<D3DDEVTYPE>(d->adapter.deviceType), D3DRTYPE_TEXTURE,
                            kCompatNo32BitTextures, kCompatNoRenderTargets);
}

DxTexture* DxTextureCreate(DxDevice* d, uint32_t id) { return Layer::CreateTexture(d, id); }

void DxTexDestroyId(DxDevice* d, uint32_t id) { Layer::DestroyId(d, id); }

uint32_t DxTexMarkUsed(DxDevice* d, const uint32_t* record) {
    ASSERTMSG(d != nullptr && d->d3d != nullptr, "used textures without a Direct3D 8 device");
    // A lost device is no error here: the record is skipped and the answer is still OK.
    if (d->lost) return DDI_RESULT_OK;
    Layer::MarkUsed(d, record);
    return DDI_RESULT_OK;
}

uint32_t DxTexUpdate(DxDevice* d, const uint32_t* record) {
    // While lost the device texture is left as it is.
    if (d->lost) return DDI_RESULT_OK;
    Layer::Update(d, record);
    return DDI_RESULT_OK;
}

void DxTexBindStages(DxDevice* d, uint32_t count, const uint32_t* ids) {
    // The binding value is the nearest distance carried by the texture-set record.
    float value = 1e30f;
    // The fourth word of the record holds the bits of a float, so it is copied bytewise rather
    // than converted. Without a record the value stays at 1e30, farther than any ordinary
    // distance.
    if (const uint32_t* set = d->draw.texSet) std::memcpy(&value, &set[3], 4);
    Layer::BindStages(d, count, ids, value);
}

void DxTexUnbindStages(DxDevice* d) { Layer::UnbindStages(d); }

uint32_t DxTexGetSurface(DxDevice* d, uint32_t id, uint32_t readBack, uint32_t renderTarget,
                         uint32_t* format, uint32_t size[2], IDirect3DSurface8** surface) {
    return Layer::GetSurface(d, id, readBack, renderTarget, format, size, surface);
}

bool DxTexGetSize(DxDevice* d, uint32_t id, uint32_t size[2]) {
    return Layer::GetSize(d, id, size);
}

uint32_t DxTextureSetLod(DxTexture* t, uint32_t level) { return Layer::SetLod(t, level); }
void DxTexSetReduction(DxDevice* d, uint32_t setting) { Layer::SetReduction(d, setting); }
void DxTexBudget(DxDevice* d, uint32_t frameBufferBytes) { Layer::Budget(d, frameBufferBytes); }
void DxTexReleaseAll(DxDevice* d, uint32_t all) { Layer::ReleaseAll(d, d->tex, all); }
void DxTexDestroy(DxDevice* d) { Layer::ReleaseAll(d, d->tex, 1); }

void DxTexRebuild(DxDevice* d) {
    // Refreshes the block's format data first, since the device may have come back with another
    // display or depth format.
    DxTexProbeFormats(d);
    // Render targets first, then larger textures; no high-priority step here.
    Layer::Rebuild(d, false);
}
