#include "Engine/graphics/Dx9/Dx9Tex.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

using Layer = GrDxTexLayer<Dx9TexApi>;

constexpr uint32_t kCompatNoDxt1Alpha = 0x200000;
constexpr uint32_t kCompat16BitTargets = 0x4;
constexpr uint32_t kCompatNo32BitTextures = 0x8000;
constexpr uint32_t kCompatNoRenderTargets = 0x1000;

const D3DFORMAT kFormats[IMG_FORMAT_COUNT] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_R32F,     D3DFMT_A8L8,     D3DFMT_A4L4,
    D3DFMT_UNKNOWN,  D3DFMT_L8,       D3DFMT_A8,       D3DFMT_UNKNOWN,  D3DFMT_V8U8,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
    D3DFMT_UNKNOWN,  D3DFMT_DXT5,     D3DFMT_DXT5,
};

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Tex", line); }

IDirect3DTexture9* As2d(Dx9Texture* t) { return static_cast<IDirect3DTexture9*>(t->texture); }

uint32_t ChooseFormat(Dx9Device* d, Dx9Texture* t, uint32_t* bits) {
    Dx9TexBlock& b = Dx9Tex(d);
    const DdiCallbacks* cb = d->cb;
    const bool target = (t->flags & GR_TEX_RENDER_TARGET) != 0;
    for (uint32_t i = 0;; ++i) {
        uint32_t f = IMG_FORMAT_NONE, bpp = 0;
        if (!cb->textureGetUploadFormat(t->id, i, &f, &bpp) || f >= IMG_FORMAT_COUNT) break;
        if (f == IMG_FORMAT_DXT1 && (t->flags & GR_TEX_NO_DXT1_ALPHA) &&
            (d->adapter.compat & kCompatNoDxt1Alpha))
            continue;
        if (target && bpp == 16 && (d->adapter.compat & kCompat16BitTargets)) {
            D3DFORMAT m = Dx9GetDisplayFormat(d);
            if (!DxTexRt16Allowed(m)) continue;
        }
        uint32_t mask = target ? b.renderTargetMask : b.textureMask;
        if (!((mask >> f) & 1)) continue;
        *bits = bpp;
        return f;
    }
    *bits = 0;
    return IMG_FORMAT_NONE;
}

HRESULT CreateD3d(Dx9Device* d, Dx9Texture* t, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                  uint32_t width, uint32_t height, uint32_t levels) {
    if (t->kind == GR_TEX_KIND_CUBE) {
        IDirect3DCubeTexture9* c = nullptr;
        HRESULT hr = d->d3d->CreateCubeTexture(width, levels, usage, format, pool, &c, nullptr);
        t->texture = SUCCEEDED(hr) ? c : nullptr;
        return hr;
    }
    IDirect3DTexture9* x = nullptr;
    HRESULT hr = d->d3d->CreateTexture(width, height, levels, usage, format, pool, &x, nullptr);
    t->texture = SUCCEEDED(hr) ? x : nullptr;
    return hr;
}

}  // namespace

// ---- The Direct3D 9 calls of the shared layer ----------------------------------------

Dx9TexBlock& Dx9TexApi::TexBlock(Dx9Device* d) { return Dx9Tex(d); }
Dx9Texture* Dx9TexApi::Create(Dx9Device* d, uint32_t id) { return Dx9TextureCreate(d, id); }
void Dx9TexApi::Check(int32_t hr, int32_t line) { Dx9CheckResult(hr, "Dx9Tex", line); }

int32_t Dx9TexApi::SetTexture(Dx9Device* d, uint32_t stage, Dx9Texture* t) {
    return d->d3d->SetTexture(stage, t ? t->texture : nullptr);
}

void Dx9TexApi::SetLodOf(Dx9Texture* t, uint32_t lod) { t->texture->SetLOD(lod); }

int32_t Dx9TexApi::LockLevel(Dx9Texture* t, uint32_t face, uint32_t level, uint32_t flags,
                             void** bits, uint32_t* pitch) {
    D3DLOCKED_RECT r{};
    HRESULT hr = t->kind == GR_TEX_KIND_CUBE ? static_cast<IDirect3DCubeTexture9*>(t->texture)
                                                   ->LockRect(static_cast<D3DCUBEMAP_FACES>(face),
                                                              level, &r, nullptr, flags)
                                             : As2d(t)->LockRect(level, &r, nullptr, flags);
    *bits = SUCCEEDED(hr) ? r.pBits : nullptr;
    *pitch = SUCCEEDED(hr) ? static_cast<uint32_t>(r.Pitch) : 0;
    return hr;
}

void Dx9TexApi::UnlockLevel(Dx9Texture* t, uint32_t face, uint32_t level) {
    if (t->kind == GR_TEX_KIND_CUBE)
        static_cast<IDirect3DCubeTexture9*>(t->texture)
            ->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
    else
        As2d(t)->UnlockRect(level);
}

int32_t Dx9TexApi::AddDirtyRect(Dx9Texture* t, const uint32_t r[4]) {
    RECT dirty{static_cast<LONG>(r[0]), static_cast<LONG>(r[1]), static_cast<LONG>(r[2]),
               static_cast<LONG>(r[3])};
    return As2d(t)->AddDirtyRect(&dirty);
}

D3DFORMAT Dx9TexD3dFormat(uint32_t f) {
    return f < IMG_FORMAT_COUNT ? kFormats[f] : D3DFMT_UNKNOWN;
}

uint32_t Dx9FormatBits(D3DFORMAT f) { return GrDxFormatBits(f); }

uint32_t Dx9SurfaceBytes(IDirect3DSurface9* s) {
    D3DSURFACE_DESC desc{};
    Check(s->GetDesc(&desc), __LINE__);
    return desc.Width * desc.Height * Dx9FormatBits(desc.Format) / 8;
}

uint32_t Dx9TexEstimate(uint32_t bits, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t lod) {
    return DxTextureBytes(bits, width, height, levels, lod);
}

Dx9TexBlock& Dx9Tex(Dx9Device* d) {
    if (d->tex == nullptr) d->tex = new Dx9TexBlock;
    return *d->tex;
}

void Dx9TexProbeFormats(Dx9Device* d) {
    Dx9TexBlock& b = Dx9Tex(d);
    IDirect3D9* d3d = Dx9BindGet();
    IDirect3DSurface9* depth = nullptr;
    D3DSURFACE_DESC depthDesc{};
    D3DFORMAT depthFormat = d->depthFormat;
    if (SUCCEEDED(d->d3d->GetDepthStencilSurface(&depth)) && depth) {
        Check(depth->GetDesc(&depthDesc), __LINE__);
        depthFormat = depthDesc.Format;
        depth->Release();
    }
    D3DDISPLAYMODE mode{};
    Check(d->d3d->GetDisplayMode(0, &mode), __LINE__);
    GrDxProbeTextureFormats(d3d, d, b, kFormats, mode.Format, depthFormat,
                            static_cast<D3DDEVTYPE>(d->adapter.deviceType), D3DRTYPE_TEXTURE,
                            kCompatNo32BitTextures, kCompatNoRenderTargets);
}

Dx9Texture* Dx9TextureCreate(Dx9Device* d, uint32_t id) {
    Dx9TexBlock& b = Dx9Tex(d);
    b.table.GrowCount(id + 1, true);
    ASSERTMSG(b.table[id] == nullptr, "device texture exists");
    const DdiCallbacks* cb = d->cb;
    auto* t = new Dx9Texture;
    t->device = d;
    t->id = id;
    t->bindValue = 1e30f;
    t->lastUseFrame = d->frame;
    t->kind = cb->textureGetKind(id);
    ASSERTMSG(t->kind == GR_TEX_KIND_2D || t->kind == GR_TEX_KIND_CUBE, "texture kind");
    uint32_t size[2] = {0, 0};
    cb->textureGetDesc(id, size, &t->levelCount, &t->flags);
    t->width = size[0];
    t->height = size[1];
    if (t->kind == GR_TEX_KIND_CUBE && !(d->adapter.caps & DX9_CAP_CUBE_MIP)) t->levelCount = 1;
    t->format = ChooseFormat(d, t, &t->bitsPerPixel);
    D3DFORMAT df = Dx9TexD3dFormat(t->format);
    bool placeholder = df == D3DFMT_UNKNOWN;
    if (placeholder) {
        // No format the device takes: an unfilled 4 x 4 stand-in.
        t->flags &= ~GR_TEX_RENDER_TARGET;
        t->pool = D3DPOOL_MANAGED;
        t->levelCount = 1;
        t->width = t->height = 4;
        t->bitsPerPixel = 16;
        CreateD3d(d, t, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, 4, 4, 1);
    } else if (t->flags & GR_TEX_RENDER_TARGET) {
        t->pool = D3DPOOL_DEFAULT;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (SUCCEEDED(CreateD3d(d, t, D3DUSAGE_RENDERTARGET, df, D3DPOOL_DEFAULT, t->width,
                                    t->height, t->levelCount)))
                break;
            if (attempt == 0) d->d3d->EvictManagedResources();
        }
    } else {
        t->pool = D3DPOOL_MANAGED;
        CreateD3d(d, t, 0, df, D3DPOOL_MANAGED, t->width, t->height, t->levelCount);
    }
    if (t->texture) {
        if (t->flags & GR_TEX_HIGH_PRIORITY) {
            t->texture->SetPriority(1);
            t->texture->PreLoad();
        }
        Layer::InitialLod(b, t);
        if (!placeholder && !(t->flags & GR_TEX_RENDER_TARGET)) Layer::Upload(d, t);
    }
    t->bytes = DxTextureBytes(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod);
    b.table[id] = t;
    b.list.Append(t);
    if (cb->idSetResident) cb->idSetResident(d->id, GR_ID_TEXTURE, id);
    return t;
}

void Dx9TexDestroyId(Dx9Device* d, uint32_t id) { Layer::DestroyId(d, id); }

uint32_t Dx9TexMarkUsed(Dx9Device* d, const uint32_t* record) {
    Layer::MarkUsed(d, record);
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
    *surface = nullptr;
    Dx9Texture* t = Layer::Need(d, id);
    *format = t->format;
    size[0] = t->width;
    size[1] = t->height;
    if (renderTargetRequired && !(t->flags & GR_TEX_RENDER_TARGET)) return DDI_RESULT_NOT_POSSIBLE;
    ASSERTMSG(t->kind == GR_TEX_KIND_2D, "surface of a cube texture");
    if (t->texture == nullptr) return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
    IDirect3DSurface9* s = nullptr;
    Check(As2d(t)->GetSurfaceLevel(0, &s), __LINE__);
    if (!readBack || !(t->flags & GR_TEX_RENDER_TARGET)) {
        *surface = s;
        return DDI_RESULT_OK;
    }
    if (t->staging == nullptr) {
        if (FAILED(d->d3d->CreateOffscreenPlainSurface(t->width, t->height,
                                                       Dx9TexD3dFormat(t->format),
                                                       D3DPOOL_SYSTEMMEM, &t->staging, nullptr))) {
            t->staging = nullptr;
            s->Release();
            return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
        }
    }
    HRESULT hr = d->d3d->GetRenderTargetData(s, t->staging);
    s->Release();
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        Dx9SetDriverError(d);
        return DDI_RESULT_DRIVER_ERROR;
    }
    if (hr == D3DERR_DEVICELOST) return DDI_RESULT_LOST;
    if (hr == D3DERR_NOTAVAILABLE) return DDI_RESULT_NOT_POSSIBLE;
    Check(hr, __LINE__);
    t->staging->AddRef();
    *surface = t->staging;
    return DDI_RESULT_OK;
}

bool Dx9TexGetSize(Dx9Device* d, uint32_t id, uint32_t size[2]) {
    return Layer::GetSize(d, id, size);
}

uint32_t Dx9TextureSetLod(Dx9Texture* t, uint32_t level) { return Layer::SetLod(t, level); }
void Dx9TexSetReduction(Dx9Device* d, uint32_t s) { Layer::SetReduction(d, s); }
void Dx9TexBudget(Dx9Device* d, uint32_t frameBufferBytes) { Layer::Budget(d, frameBufferBytes); }
void Dx9TexReleaseAll(Dx9Device* d, uint32_t all) { Layer::ReleaseAll(d, d->tex, all); }

void Dx9TexRebuild(Dx9Device* d) {
    Dx9TexProbeFormats(d);
    Layer::Rebuild(d, true);
}
