#include "Engine/graphics/Dx9/Dx9Tex.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kCapRenderTargets = 0x10000;
constexpr uint32_t kCapAlphaTargets = 0x20000;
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

bool HasAlpha(uint32_t f) {
    switch (f) {
        case IMG_FORMAT_ARGB8888:
        case IMG_FORMAT_ARGB4444:
        case IMG_FORMAT_ARGB1555:
        case IMG_FORMAT_AL88:
        case IMG_FORMAT_AL44:
        case IMG_FORMAT_A8:
        case IMG_FORMAT_DXT1:
        case IMG_FORMAT_DXT2:
        case IMG_FORMAT_DXT3:
        case IMG_FORMAT_DXT4:
        case IMG_FORMAT_DXT5:
        case IMG_FORMAT_DXTA:
            return true;
        default:
            return false;
    }
}

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Tex", line); }

void GrowTable(Dx9TexBlock& b, uint32_t count) { b.table.GrowCount(count, true); }

void MoveToEnd(Dx9TexBlock& b, Dx9Texture* t) {
    for (uint32_t i = 0; i < b.list.Count(); ++i)
        if (b.list[i] == t) {
            b.list.RemoveOrdered(i);
            break;
        }
    b.list.Append(t);
}

IDirect3DTexture9* As2d(Dx9Texture* t) { return static_cast<IDirect3DTexture9*>(t->texture); }

void Destroy(Dx9TexBlock& b, Dx9Texture* t) {
    if (t->id < b.table.Count()) b.table[t->id] = nullptr;
    if (t->lod > b.reduction && b.aboveCount > 0) --b.aboveCount;
    if (t->texture) t->texture->Release();
    if (t->staging) t->staging->Release();
    t->texture = nullptr;
    t->staging = nullptr;
    for (uint32_t i = 0; i < b.list.Count(); ++i)
        if (b.list[i] == t) {
            b.list.RemoveOrdered(i);
            break;
        }
    delete t;
}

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
            D3DFORMAT m = d->displayMode.Format;
            if (m != D3DFMT_R5G6B5 && m != D3DFMT_X1R5G5B5 && m != D3DFMT_A1R5G5B5 &&
                m != D3DFMT_A4R4G4B4 && m != D3DFMT_X4R4G4B4)
                continue;
        }
        uint32_t mask = target ? b.renderTargetMask : b.textureMask;
        if (!((mask >> f) & 1)) continue;
        *bits = bpp;
        return f;
    }
    *bits = 0;
    return IMG_FORMAT_NONE;
}

void Upload(Dx9Device* d, Dx9Texture* t) {
    D3DFORMAT df = Dx9TexD3dFormat(t->format);
    (void)df;
    if (t->kind == GR_TEX_KIND_CUBE) {
        auto* cube = static_cast<IDirect3DCubeTexture9*>(t->texture);
        if (d->cb->textureCubeBlt == nullptr) return;
        using CubeBlt = void (*)(uint32_t, uint32_t, void*, uint32_t, uint32_t, uint32_t);
        auto blt = reinterpret_cast<CubeBlt>(d->cb->textureCubeBlt);
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t l = 0; l < t->levelCount; ++l) {
                D3DLOCKED_RECT r{};
                if (FAILED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), l, &r, nullptr, 0)))
                    continue;
                blt(t->id, face, r.pBits, t->format, static_cast<uint32_t>(r.Pitch), l);
                cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), l);
            }
    } else {
        IDirect3DTexture9* tex = As2d(t);
        for (uint32_t l = 0; l < t->levelCount; ++l) {
            D3DLOCKED_RECT r{};
            if (FAILED(tex->LockRect(l, &r, nullptr, 0))) continue;
            d->cb->textureBlt(t->id, r.pBits, t->format, static_cast<uint32_t>(r.Pitch), l);
            tex->UnlockRect(l);
        }
    }
    if ((t->flags & GR_TEX_DISCARDABLE) && d->cb->textureReleaseImage)
        d->cb->textureReleaseImage(t->id);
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

D3DFORMAT Dx9TexD3dFormat(uint32_t f) {
    return f < IMG_FORMAT_COUNT ? kFormats[f] : D3DFMT_UNKNOWN;
}

uint32_t Dx9FormatBits(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_G16R16:
        case D3DFMT_V16U16:
            return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_V8U8:
            return 16;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
            return 8;
        case D3DFMT_DXT1:
            return 4;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            return 8;
        default:
            return 0;
    }
}

uint32_t Dx9SurfaceBytes(IDirect3DSurface9* s) {
    D3DSURFACE_DESC desc{};
    Check(s->GetDesc(&desc), __LINE__);
    return desc.Width * desc.Height * Dx9FormatBits(desc.Format) / 8;
}

uint32_t Dx9TexEstimate(uint32_t bits, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t lod) {
    if (levels <= 1) lod = 0;
    uint32_t w = lod < 32 ? width >> lod : 0;
    uint32_t h = lod < 32 ? height >> lod : 0;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    uint64_t bytes = uint64_t(bits) * w * h / 8;
    if (levels > 1) bytes = bytes * 4 / 3;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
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
    d->adapter.caps &= ~(kCapRenderTargets | kCapAlphaTargets);
    b.textureMask = 0;
    b.renderTargetMask = 0;
    const D3DDEVTYPE type = static_cast<D3DDEVTYPE>(d->adapter.deviceType);
    for (uint32_t f = 0; f < IMG_FORMAT_COUNT; ++f) {
        D3DFORMAT df = kFormats[f];
        if (df == D3DFMT_UNKNOWN) continue;
        if ((d->adapter.compat & kCompatNo32BitTextures) &&
            (f == IMG_FORMAT_ARGB8888 || f == IMG_FORMAT_XRGB8888 || f == IMG_FORMAT_RGB888))
            continue;
        HRESULT hr =
            d3d->CheckDeviceFormat(d->adapter.ordinal, type, mode.Format, 0, D3DRTYPE_TEXTURE, df);
        ASSERTMSG(SUCCEEDED(hr) || hr == D3DERR_NOTAVAILABLE, "CheckDeviceFormat");
        if (SUCCEEDED(hr)) b.textureMask |= 1u << f;
        if (d->adapter.compat & kCompatNoRenderTargets) continue;
        hr = d3d->CheckDeviceFormat(d->adapter.ordinal, type, mode.Format, D3DUSAGE_RENDERTARGET,
                                    D3DRTYPE_TEXTURE, df);
        ASSERTMSG(SUCCEEDED(hr) || hr == D3DERR_NOTAVAILABLE, "CheckDeviceFormat");
        if (FAILED(hr)) continue;
        hr = d3d->CheckDepthStencilMatch(d->adapter.ordinal, type, mode.Format, df, depthFormat);
        ASSERTMSG(SUCCEEDED(hr) || hr == D3DERR_NOTAVAILABLE, "CheckDepthStencilMatch");
        if (FAILED(hr)) continue;
        d->adapter.caps |= kCapRenderTargets;
        b.renderTargetMask |= 1u << f;
        if (HasAlpha(f)) d->adapter.caps |= kCapAlphaTargets;
    }
}

Dx9Texture* Dx9TextureCreate(Dx9Device* d, uint32_t id) {
    Dx9TexBlock& b = Dx9Tex(d);
    GrowTable(b, id + 1);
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
        uint32_t s = b.reduction;
        if (s != 0 && t->pool == D3DPOOL_MANAGED && !(t->flags & GR_TEX_NO_REDUCE) &&
            (t->width > 4 || t->height > 4)) {
            uint32_t lod = (t->flags & GR_TEX_REDUCE_LESS) ? s - 1 : s;
            if (lod > t->levelCount - 1) lod = t->levelCount - 1;
            t->lod = lod;
            t->texture->SetLOD(lod);
            if (t->lod > b.reduction) ++b.aboveCount;
        }
        if (!placeholder && !(t->flags & GR_TEX_RENDER_TARGET)) Upload(d, t);
    }
    t->bytes = Dx9TexEstimate(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod);
    b.table[id] = t;
    b.list.Append(t);
    if (cb->idSetResident) cb->idSetResident(d->id, GR_ID_TEXTURE, id);
    return t;
}

void Dx9TexDestroyId(Dx9Device* d, uint32_t id) {
    Dx9TexBlock& b = Dx9Tex(d);
    if (id >= b.table.Count() || b.table[id] == nullptr) return;
    ASSERTMSG(d->renderTarget != id, "the current render target is released");
    Destroy(b, b.table[id]);
}

namespace {

void Touch(Dx9Device* d, Dx9Texture* t) {
    Dx9TexBlock& b = Dx9Tex(d);
    if (t->lastUseFrame != d->frame) {
        t->lastUseFrame = d->frame;
        b.usedBytes += t->bytes;
    }
    MoveToEnd(b, t);
}

Dx9Texture* Need(Dx9Device* d, uint32_t id) {
    Dx9TexBlock& b = Dx9Tex(d);
    GrowTable(b, id + 1);
    return b.table[id] ? b.table[id] : Dx9TextureCreate(d, id);
}

}  // namespace

uint32_t Dx9TexMarkUsed(Dx9Device* d, const uint32_t* record) {
    Dx9TexBlock& b = Dx9Tex(d);
    uint32_t n = record[2];
    GrowTable(b, 32 * n + 1);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t w = record[3 + i];
        for (int32_t bit = 31; bit >= 0; --bit)
            if ((w >> bit) & 1) Touch(d, Need(d, 32 * i + static_cast<uint32_t>(bit)));
    }
    return DDI_RESULT_OK;
}

uint32_t Dx9TexUpdate(Dx9Device* d, const uint32_t* record) {
    Dx9TexBlock& b = Dx9Tex(d);
    uint32_t id = record[2];
    if (id >= b.table.Count() || b.table[id] == nullptr) return DDI_RESULT_OK;
    Dx9Texture* t = b.table[id];
    ASSERTMSG(t->kind == GR_TEX_KIND_2D, "changed rectangle of a cube texture");
    if (t->texture == nullptr) return DDI_RESULT_OK;
    uint32_t r[4] = {record[3], record[4], std::min(record[5], t->width),
                     std::min(record[6], t->height)};
    if (r[0] >= r[2] || r[1] >= r[3]) return DDI_RESULT_OK;
    IDirect3DTexture9* tex = As2d(t);
    void* levels[16] = {};
    uint32_t pitches[16] = {};
    uint32_t n = std::min<uint32_t>(t->levelCount, 16);
    for (uint32_t l = 0; l < n; ++l) {
        D3DLOCKED_RECT lr{};
        Check(tex->LockRect(l, &lr, nullptr, D3DLOCK_NO_DIRTY_UPDATE), __LINE__);
        ASSERTMSG(lr.pBits != nullptr, "locked level without bits");
        levels[l] = lr.pBits;
        pitches[l] = static_cast<uint32_t>(lr.Pitch);
    }
    const uint32_t point[2] = {r[0], r[1]};
    const uint32_t size[2] = {t->width, t->height};
    d->cb->textureBltRect(id, levels, t->format, point, size, pitches, r, n);
    for (uint32_t l = 0; l < n; ++l) tex->UnlockRect(l);
    RECT dirty{static_cast<LONG>(r[0]), static_cast<LONG>(r[1]), static_cast<LONG>(r[2]),
               static_cast<LONG>(r[3])};
    Check(tex->AddDirtyRect(&dirty), __LINE__);
    return DDI_RESULT_OK;
}

void Dx9TexBindStages(Dx9Device* d, uint32_t count, const uint32_t* ids, float value) {
    ASSERTMSG(count <= 7, "too many texture stages");
    Dx9TexBlock& b = Dx9Tex(d);
    while (b.boundCount < count) b.bound[b.boundCount++] = kNone;
    for (int32_t s = static_cast<int32_t>(b.boundCount) - 1; s >= 0; --s) {
        uint32_t st = static_cast<uint32_t>(s);
        if ((st >= count || ids[st] == kNone) && b.bound[st] != kNone) {
            Check(d->d3d->SetTexture(st, nullptr), __LINE__);
            b.bound[st] = kNone;
        }
    }
    for (int32_t s = static_cast<int32_t>(count) - 1; s >= 0; --s) {
        uint32_t st = static_cast<uint32_t>(s);
        if (ids[st] == kNone || ids[st] == b.bound[st]) continue;
        Dx9Texture* t = Need(d, ids[st]);
        if (t->lastUseFrame != d->frame) {
            t->lastUseFrame = d->frame;
            b.usedBytes += t->bytes;
            t->bindValue = value;
        } else if (value < t->bindValue) {
            t->bindValue = value;
        }
        MoveToEnd(b, t);
        if (t->texture) Check(d->d3d->SetTexture(st, t->texture), __LINE__);
        b.bound[st] = ids[st];
    }
    if (b.boundCount > count) {
        uint32_t top = count;
        for (uint32_t s = count; s < b.boundCount; ++s)
            if (b.bound[s] != kNone) top = s + 1;
        b.boundCount = top;
    }
}

void Dx9TexUnbindStages(Dx9Device* d) {
    Dx9TexBlock& b = Dx9Tex(d);
    for (int32_t s = static_cast<int32_t>(b.boundCount) - 1; s >= 0; --s)
        if (b.bound[s] != kNone)
            Check(d->d3d->SetTexture(static_cast<DWORD>(s), nullptr), __LINE__);
    b.boundCount = 0;
}

uint32_t Dx9TexGetSurface(Dx9Device* d, uint32_t id, uint32_t readBack,
                          uint32_t renderTargetRequired, uint32_t* format, uint32_t size[2],
                          IDirect3DSurface9** surface) {
    *surface = nullptr;
    Dx9Texture* t = Need(d, id);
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
        d->driverError = true;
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
    Dx9TexBlock& b = Dx9Tex(d);
    if (id >= b.table.Count() || b.table[id] == nullptr) return false;
    size[0] = b.table[id]->width;
    size[1] = b.table[id]->height;
    return true;
}

uint32_t Dx9TextureSetLod(Dx9Texture* t, uint32_t level) {
    if (t->texture == nullptr || (t->flags & GR_TEX_NO_REDUCE) || t->pool != D3DPOOL_MANAGED ||
        (t->width <= 4 && t->height <= 4) || level == t->lod)
        return 0;
    Dx9TexBlock& b = Dx9Tex(t->device);
    bool wasAbove = t->lod > b.reduction;
    t->lod = std::min(level, t->levelCount - 1);
    t->texture->SetLOD(t->lod);
    bool above = t->lod > b.reduction;
    if (above && !wasAbove) ++b.aboveCount;
    if (!above && wasAbove && b.aboveCount > 0) --b.aboveCount;
    t->bytes = Dx9TexEstimate(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod);
    return 1;
}

void Dx9TexSetReduction(Dx9Device* d, uint32_t s) {
    Dx9TexBlock& b = Dx9Tex(d);
    if (s == b.reduction) return;
    b.reduction = s;
    b.aboveCount = 0;
    if (d->lost) return;
    for (Dx9Texture* t : b.list) {
        uint32_t level = (s != 0 && (t->flags & GR_TEX_REDUCE_LESS)) ? s - 1 : s;
        Dx9TextureSetLod(t, level);
    }
    uint32_t above = 0;
    for (Dx9Texture* t : b.list)
        if (t->lod > s) ++above;
    b.aboveCount = above;
}

void Dx9TexBudget(Dx9Device* d, uint32_t frameBufferBytes) {
    Dx9TexBlock& b = Dx9Tex(d);
    const uint64_t budget = d->textureBudget;
    const uint64_t low = budget > 1048576 ? budget - 1048576 : 0;
    uint64_t used = uint64_t(b.usedBytes) + frameBufferBytes;
    b.usedBytes = 0;
    if (budget == 0 || frameBufferBytes >= budget * 7 / 8) return;
    static Array<Dx9Texture*> s_candidates;
    s_candidates.Clear();
    const bool over = used > budget;
    if (!over) {
        if (b.aboveCount == 0 || d->frame - b.lastReduction < 601 || used >= low) return;
    } else {
        b.lastReduction = d->frame;
    }
    for (Dx9Texture* t : b.list) {
        if (t->lastUseFrame != d->frame || (t->flags & 0x30) || t->pool != D3DPOOL_MANAGED)
            continue;
        if (over ? t->lod + 1 < t->levelCount : t->lod > b.reduction) s_candidates.Append(t);
    }
    std::sort(s_candidates.begin(), s_candidates.end(), [over](Dx9Texture* x, Dx9Texture* y) {
        if (over) {
            if (x->lod != y->lod) return x->lod < y->lod;
            return x->bindValue > y->bindValue;
        }
        if (x->lod != y->lod) return x->lod > y->lod;
        return x->bindValue < y->bindValue;
    });
    if (over) {
        uint32_t changed = 0;
        for (Dx9Texture* t : s_candidates) {
            if (used <= budget || changed >= 4) break;
            uint32_t before = t->bytes;
            if (Dx9TextureSetLod(t, t->lod + 1)) {
                used = used - before + t->bytes;
                ++changed;
            }
        }
        return;
    }
    for (Dx9Texture* t : s_candidates) {
        if (used >= low) break;
        uint32_t grown =
            Dx9TexEstimate(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod - 1);
        uint64_t growth = grown - t->bytes;
        if (used + growth < low && Dx9TextureSetLod(t, t->lod - 1)) return;
    }
}

void Dx9TexReleaseAll(Dx9Device* d, uint32_t all) {
    if (d->tex == nullptr) return;
    Dx9TexBlock& b = *d->tex;
    if (all) {
        while (b.list.Count() > 0) Destroy(b, b.list[0]);
        delete d->tex;
        d->tex = nullptr;
        return;
    }
    for (Dx9Texture* t : b.list) {
        if (t->pool != D3DPOOL_DEFAULT) continue;
        if (t->texture) t->texture->Release();
        if (t->staging) t->staging->Release();
        t->texture = nullptr;
        t->staging = nullptr;
    }
}

void Dx9TexRebuild(Dx9Device* d) {
    Dx9TexProbeFormats(d);
    Dx9TexBlock& b = Dx9Tex(d);
    Array<Dx9Texture*> lost;
    for (Dx9Texture* t : b.list)
        if (t->texture == nullptr) lost.Append(t);
    std::sort(lost.begin(), lost.end(), [](Dx9Texture* x, Dx9Texture* y) {
        bool xr = x->flags & GR_TEX_RENDER_TARGET, yr = y->flags & GR_TEX_RENDER_TARGET;
        if (xr != yr) return xr;
        bool xp = x->flags & GR_TEX_HIGH_PRIORITY, yp = y->flags & GR_TEX_HIGH_PRIORITY;
        if (xp != yp) return xp;
        return x->bytes > y->bytes;
    });
    Array<uint32_t> ids;
    for (Dx9Texture* t : lost) ids.Append(t->id);
    for (Dx9Texture* t : lost) Destroy(b, t);
    for (uint32_t id : ids) Dx9TextureCreate(d, id);
}
