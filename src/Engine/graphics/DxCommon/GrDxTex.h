#pragma once
// What the Direct3D 9 and 8 back ends share of their device textures: the
// device texture record, the memory estimate, the 16-bit render-target
// test, the release of a texture's Direct3D objects, touch and bind
// accounting, stage binding, changed rectangles, the reduction setting, the
// texture memory manager run after every present and the rebuild order
// after a reset.
//
// GrDxTexLayer<Api> holds the bodies; each back end instantiates it with a
// traits struct naming its types and wrapping its Direct3D calls:
//
//   struct DxTexApi {
//       using Device = DxDevice;  using Texture = DxTexture;  using Block = DxTexBlock;
//       using BaseTexture = IDirect3DBaseTexture8;  // the Direct3D texture
//       using Staging = IDirect3DSurface8;          // a render target's copy
//       static Block& TexBlock(Device*);                    // created on first use
//       static Texture* Create(Device*, uint32_t id);       // the back end's creation
//       static void Check(int32_t hr, int32_t line);        // fatal result check
//       static int32_t SetTexture(Device*, uint32_t stage, Texture* t);  // null: unbind
//       static void SetLodOf(Texture*, uint32_t lod);
//       static int32_t LockLevel(Texture*, uint32_t face, uint32_t level, uint32_t flags,
//                                void** bits, uint32_t* pitch);  // face 0 for 2D
//       static void UnlockLevel(Texture*, uint32_t face, uint32_t level);
//       static int32_t AddDirtyRect(Texture*, const uint32_t rect[4]);
//   };
//
// The device record must carry `frame`, `lost`, `renderTarget`, `cb` and
// `textureBudget`. Nothing here includes a Direct3D header.

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

// Published Direct3D values (equal in versions 8 and 9).
namespace IGrDxTex {
constexpr uint32_t kPoolDefault = 0;
constexpr uint32_t kPoolManaged = 1;
constexpr uint32_t kLockNoDirtyUpdate = 0x8000;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kUsageRenderTarget = 1;
constexpr uint32_t kFormatA4R4G4B4 = 26;
constexpr uint32_t kCapCubeMip = 0x1;          // adapter capability: mip-mapped cubes
constexpr uint32_t kCompat16BitTargets = 0x4;  // 16-bit targets only on 16-bit displays
constexpr int32_t kErrDriverInternal = static_cast<int32_t>(0x88760827u);
constexpr int32_t kErrDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr int32_t kErrNotAvailable = static_cast<int32_t>(0x8876086Au);
}  // namespace IGrDxTex

// One device texture per (device, texture id).
template <class Api>
struct GrDxTexture {
    typename Api::BaseTexture* texture = nullptr;
    typename Api::Staging* staging = nullptr;  // system-memory copy of a render target
    typename Api::Device* device = nullptr;
    float bindValue = 0;  // the smallest binding value of the frame
    uint32_t pool = IGrDxTex::kPoolManaged;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    uint32_t format = 23;  // upload ImgFormat (23: none)
    uint32_t bitsPerPixel = 0;
    uint32_t lastUseFrame = 0;
    uint32_t levelCount = 0;
    uint32_t lod = 0;  // top levels skipped
    uint32_t id = 0;
    uint32_t kind = 0;
    uint32_t bytes = 0;  // memory estimate at lod
};

// The device's texture block.
template <class Texture>
struct GrDxTexBlock {
    Array<Texture*> table;    // by id
    Array<Texture*> list;     // by last use, most recent last
    uint32_t aboveCount = 0;  // textures whose lod is above the reduction setting
    uint32_t lastReduction = 0;
    uint32_t reduction = 0;
    uint32_t boundCount = 0;
    uint32_t bound[7] = {};
    uint32_t textureMask = 0;       // bit per ImgFormat
    uint32_t renderTargetMask = 0;  // bit per ImgFormat
    uint32_t usedBytes = 0;         // bytes of textures used this frame
};

// ---- Portable helpers (GrDxTex.cpp) ----------------------------------------------------

// Bytes of a texture at a level skip: with one level the skip is ignored;
// each side shifted by the skip (at least 1); four thirds with mip levels.
uint32_t DxTextureBytes(uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t levelCount,
                        uint32_t lod);
// Whether a 16-bit render target may be made on a display of this Direct3D
// format (R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4).
bool DxTexRt16Allowed(uint32_t displayFormat);
// Whether an ImgFormat has alpha.
bool GrDxFormatHasAlpha(uint32_t imgFormat);
// Bits per pixel of a Direct3D format (0 when unknown).
uint32_t GrDxFormatBits(uint32_t d3dFormat);

// Probes which upload formats the adapter takes as textures and as render
// targets (matching the depth format) on the display format, into the
// block's `textureMask` and `renderTargetMask` and the adapter's render-target
// caps. `formats` maps each upload format to the Direct3D one (0: none); the
// compat flags bar 32-bit textures and render targets; `type` is the device
// type and `textureType` the texture resource type of the back end's enums.
template <class Interface, class Device, class Block, class Format, class DevType, class ResType>
void GrDxProbeTextureFormats(Interface* d3d, Device* d, Block& b, const Format* formats,
                             Format display, Format depth, DevType type, ResType textureType,
                             uint32_t compatNo32Bit, uint32_t compatNoTargets) {
    constexpr uint32_t kCapRenderTargets = 0x10000;
    constexpr uint32_t kCapAlphaTargets = 0x20000;
    constexpr uint32_t kUsageRenderTarget = 1;
    constexpr long kNotAvailable = static_cast<long>(0x8876086Au);
    d->adapter.caps &= ~(kCapRenderTargets | kCapAlphaTargets);
    b.textureMask = 0;
    b.renderTargetMask = 0;
    for (uint32_t f = 0; f < IMG_FORMAT_COUNT; ++f) {
        Format df = formats[f];
        if (df == Format{}) continue;
        if ((d->adapter.compat & compatNo32Bit) &&
            (f == IMG_FORMAT_ARGB8888 || f == IMG_FORMAT_XRGB8888 || f == IMG_FORMAT_RGB888))
            continue;
        long hr = d3d->CheckDeviceFormat(d->adapter.ordinal, type, display, 0, textureType, df);
        ASSERTMSG(hr >= 0 || hr == kNotAvailable, "CheckDeviceFormat");
        if (hr >= 0) b.textureMask |= 1u << f;
        if (d->adapter.compat & compatNoTargets) continue;
        hr = d3d->CheckDeviceFormat(d->adapter.ordinal, type, display, kUsageRenderTarget,
                                    textureType, df);
        ASSERTMSG(hr >= 0 || hr == kNotAvailable, "CheckDeviceFormat");
        if (hr < 0) continue;
        hr = d3d->CheckDepthStencilMatch(d->adapter.ordinal, type, display, df, depth);
        ASSERTMSG(hr >= 0 || hr == kNotAvailable, "CheckDepthStencilMatch");
        if (hr < 0) continue;
        d->adapter.caps |= kCapRenderTargets;
        b.renderTargetMask |= 1u << f;
        if (GrDxFormatHasAlpha(f)) d->adapter.caps |= kCapAlphaTargets;
    }
}

// Releases a device texture's Direct3D objects and forgets them.
template <class Texture>
void DxTextureRelease(Texture* t) {
    if (t->texture) t->texture->Release();
    if (t->staging) t->staging->Release();
    t->texture = nullptr;
    t->staging = nullptr;
}

// ---- The shared layer ------------------------------------------------------------------

// The traits contract of the texture layer (the example above): a missing or
// mistyped member fails the instantiation with its name.
// The level calls of a version's 2D and cube textures, the same methods in
// Direct3D 8 and 9 over each version's interfaces, lock and rectangle
// structures and face enumeration; face 0 for a 2D texture.
template <class Texture, class Tex2d, class Cube, class LockedRect, class Rect, class Face>
struct GrDxTexLevels {
    static Tex2d* As2d(Texture* t) { return static_cast<Tex2d*>(t->texture); }
    static Cube* AsCube(Texture* t) { return static_cast<Cube*>(t->texture); }

    static int32_t Lock(Texture* t, uint32_t face, uint32_t level, uint32_t flags, void** bits,
                        uint32_t* pitch) {
        LockedRect r{};
        const int32_t hr =
            t->kind == GR_TEX_KIND_CUBE
                ? AsCube(t)->LockRect(static_cast<Face>(face), level, &r, nullptr, flags)
                : As2d(t)->LockRect(level, &r, nullptr, flags);
        *bits = hr >= 0 ? r.pBits : nullptr;
        *pitch = hr >= 0 ? static_cast<uint32_t>(r.Pitch) : 0;
        return hr;
    }

    static void Unlock(Texture* t, uint32_t face, uint32_t level) {
        if (t->kind == GR_TEX_KIND_CUBE)
            AsCube(t)->UnlockRect(static_cast<Face>(face), level);
        else
            As2d(t)->UnlockRect(level);
    }

    static int32_t AddDirtyRect(Texture* t, const uint32_t r[4]) {
        using Side = decltype(Rect::left);
        Rect dirty{static_cast<Side>(r[0]), static_cast<Side>(r[1]), static_cast<Side>(r[2]),
                   static_cast<Side>(r[3])};
        return As2d(t)->AddDirtyRect(&dirty);
    }
};

template <class Api>
concept GrDxTexApi = requires(typename Api::Device* d, typename Api::Texture* t, uint32_t u,
                              int32_t hr, void** bits, uint32_t* pitch, const uint32_t* rect) {
    typename Api::Device;
    typename Api::BaseTexture;
    typename Api::Staging;
    typename Api::Texture;
    typename Api::Block;
    { Api::TexBlock(d) } -> std::same_as<typename Api::Block&>;
    { Api::Create(d, u) } -> std::same_as<typename Api::Texture*>;
    Api::Check(hr, hr);
    { Api::SetTexture(d, u, t) } -> std::convertible_to<int32_t>;
    Api::SetLodOf(t, u);
    { Api::LockLevel(t, u, u, u, bits, pitch) } -> std::convertible_to<int32_t>;
    Api::UnlockLevel(t, u, u);
    { Api::AddDirtyRect(t, rect) } -> std::convertible_to<int32_t>;
};

// What the creation of device textures adds to the contract: the Direct3D
// format of an upload format (0: none), whether a render
// target of a format is taken (ownAlpha: the texture's own format has
// alpha), the version's creation call, the creation of a render target
// with its way of making room, and the compatibility bit against DXT1 alpha.
template <class Api>
concept GrDxTexCreateApi = GrDxTexApi<Api> &&
    requires(typename Api::Device* d, typename Api::Texture* t, uint32_t u) {
    { Api::D3dFormat(u) } -> std::convertible_to<uint32_t>;
    { Api::TargetTakes(d, u, true) } -> std::convertible_to<bool>;
    { Api::CreateD3d(d, t, u, u, u, u, u, u) } -> std::convertible_to<int32_t>;
    Api::CreateTarget(d, t, u);
    { Api::kCompatNoDxt1Alpha } -> std::convertible_to<uint32_t>;
};

// The surface access of a version: the level-0 surface of a 2D texture, the
// render target's system-memory staging (false: no memory) and the copy
// into it, which gives the staging's surface with a reference (released
// again by the call on failure).
template <class Api, class Surface>
concept GrDxTexSurfaceApi = requires(typename Api::Device* d, typename Api::Texture* t, Surface* s,
                                     Surface** out) {
    { Api::LevelSurface(t, out) } -> std::convertible_to<int32_t>;
    { Api::MakeStaging(d, t) } -> std::convertible_to<bool>;
    { Api::ReadBack(d, t, s, out) } -> std::convertible_to<int32_t>;
};

template <GrDxTexApi Api>
struct GrDxTexLayer {
    using Device = typename Api::Device;
    using Texture = typename Api::Texture;
    using Block = typename Api::Block;

    static void Unlink(Block& b, Texture* t) {
        for (uint32_t i = 0; i < b.list.Count(); ++i)
            if (b.list[i] == t) {
                b.list.RemoveOrdered(i);
                break;
            }
    }

    static void MoveToEnd(Block& b, Texture* t) {
        Unlink(b, t);
        b.list.Append(t);
    }

    static void Destroy(Block& b, Texture* t) {
        if (t->id < b.table.Count()) b.table[t->id] = nullptr;
        if (t->lod > b.reduction && b.aboveCount > 0) --b.aboveCount;
        DxTextureRelease(t);
        Unlink(b, t);
        delete t;
    }

    static void DestroyId(Device* d, uint32_t id) {
        Block& b = Api::TexBlock(d);
        if (id >= b.table.Count() || b.table[id] == nullptr) return;
        ASSERTMSG(d->renderTarget != id, "the current render target is released");
        Destroy(b, b.table[id]);
    }

    static Texture* Need(Device* d, uint32_t id) {
        Block& b = Api::TexBlock(d);
        b.table.GrowCount(id + 1, true);
        return b.table[id] ? b.table[id] : Api::Create(d, id);
    }

    // The upload format: the first of the engine's candidates that the device
    // takes (as a render target for one), 23 when none.
    static uint32_t ChooseFormat(Device* d, Texture* t,
                                 uint32_t* bits) requires GrDxTexCreateApi<Api> {
        Block& b = Api::TexBlock(d);
        const DdiCallbacks* cb = d->cb;
        const bool target = (t->flags & GR_TEX_RENDER_TARGET) != 0;
        bool ownAlpha = true;
        for (uint32_t i = 0;; ++i) {
            uint32_t f = IMG_FORMAT_NONE, bpp = 0;
            if (!cb->textureGetUploadFormat(t->id, i, &f, &bpp) || f >= IMG_FORMAT_COUNT) break;
            if (i == 0) ownAlpha = GrDxFormatHasAlpha(f);
            if (f == IMG_FORMAT_DXT1 && (t->flags & GR_TEX_NO_DXT1_ALPHA) &&
                (d->adapter.compat & Api::kCompatNoDxt1Alpha))
                continue;
            if (target && bpp == 16 && (d->adapter.compat & IGrDxTex::kCompat16BitTargets) &&
                !DxTexRt16Allowed(d->displayMode.Format))
                continue;
            if (target && !Api::TargetTakes(d, f, ownAlpha)) continue;
            uint32_t mask = target ? b.renderTargetMask : b.textureMask;
            if (!((mask >> f) & 1)) continue;
            *bits = bpp;
            return f;
        }
        *bits = 0;
        return IMG_FORMAT_NONE;
    }

    // Makes the device texture of an id: kind, size, levels and flags from
    // the engine, the upload format, the Direct3D texture (a 4 x 4 stand-in
    // for a format the device lacks), the level skip and the upload; the
    // engine learns that the device holds the id.
    static Texture* CreateTexture(Device* d, uint32_t id) requires GrDxTexCreateApi<Api> {
        using namespace IGrDxTex;
        Block& b = Api::TexBlock(d);
        b.table.GrowCount(id + 1, true);
        ASSERTMSG(b.table[id] == nullptr, "device texture exists");
        const DdiCallbacks* cb = d->cb;
        auto* t = new Texture;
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
        // No level count is one level: the upload fills what was made.
        if (t->levelCount == 0) t->levelCount = 1;
        if (t->kind == GR_TEX_KIND_CUBE && !(d->adapter.caps & kCapCubeMip)) t->levelCount = 1;
        t->format = ChooseFormat(d, t, &t->bitsPerPixel);
        const uint32_t df = Api::D3dFormat(t->format);
        const bool placeholder = df == 0;
        if (placeholder) {
            // No format the device takes: an unfilled 4 x 4 stand-in.
            t->flags &= ~uint32_t{GR_TEX_RENDER_TARGET};
            t->pool = kPoolManaged;
            t->levelCount = 1;
            t->width = t->height = 4;
            t->bitsPerPixel = 16;
            Api::CreateD3d(d, t, 0, kFormatA4R4G4B4, kPoolManaged, 4, 4, 1);
        } else if (t->flags & GR_TEX_RENDER_TARGET) {
            t->pool = kPoolDefault;
            Api::CreateTarget(d, t, df);
        } else {
            t->pool = kPoolManaged;
            Api::CreateD3d(d, t, 0, df, kPoolManaged, t->width, t->height, t->levelCount);
        }
        if (t->texture) {
            if (t->flags & GR_TEX_HIGH_PRIORITY) {
                t->texture->SetPriority(1);
                t->texture->PreLoad();
            }
            InitialLod(b, t);
            if (!placeholder && !(t->flags & GR_TEX_RENDER_TARGET)) Upload(d, t);
        }
        t->bytes = DxTextureBytes(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod);
        b.table[id] = t;
        b.list.Append(t);
        if (cb->idSetResident) cb->idSetResident(d->id, GR_ID_TEXTURE, id);
        return t;
    }

    static void Touch(Device* d, Texture* t) {
        Block& b = Api::TexBlock(d);
        if (t->lastUseFrame != d->frame) {
            t->lastUseFrame = d->frame;
            b.usedBytes += t->bytes;
        }
        MoveToEnd(b, t);
    }

    // Record 33: every set bit names a used id (word i, bit b: id 32i + b).
    static void MarkUsed(Device* d, const uint32_t* record) {
        Block& b = Api::TexBlock(d);
        uint32_t n = record[2];
        b.table.GrowCount(32 * n + 1, true);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t w = record[3 + i];
            for (int32_t bit = 31; bit >= 0; --bit)
                if ((w >> bit) & 1) Touch(d, Need(d, 32 * i + static_cast<uint32_t>(bit)));
        }
    }

    // The level skip at creation from the reduction setting.
    static void InitialLod(Block& b, Texture* t) {
        uint32_t s = b.reduction;
        if (s == 0 || t->texture == nullptr || t->pool != IGrDxTex::kPoolManaged ||
            (t->flags & GR_TEX_NO_REDUCE) || (t->width <= 4 && t->height <= 4))
            return;
        uint32_t lod = (t->flags & GR_TEX_REDUCE_LESS) ? s - 1 : s;
        if (lod > t->levelCount - 1) lod = t->levelCount - 1;
        t->lod = lod;
        Api::SetLodOf(t, lod);
        if (t->lod > b.reduction) ++b.aboveCount;
    }

    // Fills every level (every face of a cube) through the engine's blitters;
    // a level that cannot be locked is skipped.
    static void Upload(Device* d, Texture* t) {
        const DdiCallbacks* cb = d->cb;
        if (t->kind == GR_TEX_KIND_CUBE) {
            using CubeBlt = void (*)(uint32_t, uint32_t, void*, uint32_t, uint32_t, uint32_t);
            if (cb->textureCubeBlt == nullptr) return;
            auto blt = reinterpret_cast<CubeBlt>(cb->textureCubeBlt);
            for (uint32_t face = 0; face < 6; ++face)
                for (uint32_t l = 0; l < t->levelCount; ++l) {
                    void* bits = nullptr;
                    uint32_t pitch = 0;
                    if (Api::LockLevel(t, face, l, 0, &bits, &pitch) < 0) continue;
                    blt(t->id, face, bits, t->format, pitch, l);
                    Api::UnlockLevel(t, face, l);
                }
        } else {
            for (uint32_t l = 0; l < t->levelCount; ++l) {
                void* bits = nullptr;
                uint32_t pitch = 0;
                if (Api::LockLevel(t, 0, l, 0, &bits, &pitch) < 0) continue;
                cb->textureBlt(t->id, bits, t->format, pitch, l);
                Api::UnlockLevel(t, 0, l);
            }
        }
        if ((t->flags & GR_TEX_DISCARDABLE) && cb->textureReleaseImage)
            cb->textureReleaseImage(t->id);
    }

    // Record 34: copies a changed rectangle into every level.
    static void Update(Device* d, const uint32_t* record) {
        Block& b = Api::TexBlock(d);
        uint32_t id = record[2];
        if (id >= b.table.Count() || b.table[id] == nullptr) return;
        Texture* t = b.table[id];
        ASSERTMSG(t->kind == GR_TEX_KIND_2D, "changed rectangle of a cube texture");
        if (t->texture == nullptr) return;
        uint32_t r[4] = {record[3], record[4], std::min(record[5], t->width),
                         std::min(record[6], t->height)};
        if (r[0] >= r[2] || r[1] >= r[3]) return;
        void* levels[16] = {};
        uint32_t pitches[16] = {};
        uint32_t n = std::min<uint32_t>(t->levelCount, 16);
        for (uint32_t l = 0; l < n; ++l) {
            Api::Check(
                Api::LockLevel(t, 0, l, IGrDxTex::kLockNoDirtyUpdate, &levels[l], &pitches[l]),
                __LINE__);
            ASSERTMSG(levels[l] != nullptr, "locked level without bits");
        }
        const uint32_t point[2] = {r[0], r[1]};
        const uint32_t size[2] = {t->width, t->height};
        d->cb->textureBltRect(id, levels, t->format, point, size, pitches, r, n);
        for (uint32_t l = 0; l < n; ++l) Api::UnlockLevel(t, 0, l);
        Api::Check(Api::AddDirtyRect(t, r), __LINE__);
    }

    static void BindStages(Device* d, uint32_t count, const uint32_t* ids, float value) {
        using IGrDxTex::kNone;
        ASSERTMSG(count <= 7, "too many texture stages");
        Block& b = Api::TexBlock(d);
        while (b.boundCount < count) b.bound[b.boundCount++] = kNone;
        for (int32_t s = static_cast<int32_t>(b.boundCount) - 1; s >= 0; --s) {
            uint32_t st = static_cast<uint32_t>(s);
            if ((st >= count || ids[st] == kNone) && b.bound[st] != kNone) {
                Api::Check(Api::SetTexture(d, st, nullptr), __LINE__);
                b.bound[st] = kNone;
            }
        }
        for (int32_t s = static_cast<int32_t>(count) - 1; s >= 0; --s) {
            uint32_t st = static_cast<uint32_t>(s);
            if (ids[st] == kNone || ids[st] == b.bound[st]) continue;
            Texture* t = Need(d, ids[st]);
            if (t->lastUseFrame != d->frame) {
                t->lastUseFrame = d->frame;
                b.usedBytes += t->bytes;
                t->bindValue = value;
            } else if (value < t->bindValue) {
                t->bindValue = value;
            }
            MoveToEnd(b, t);
            if (t->texture) Api::Check(Api::SetTexture(d, st, t), __LINE__);
            b.bound[st] = ids[st];
        }
        if (b.boundCount > count) {
            uint32_t top = count;
            for (uint32_t s = count; s < b.boundCount; ++s)
                if (b.bound[s] != kNone) top = s + 1;
            b.boundCount = top;
        }
    }

    static void UnbindStages(Device* d) {
        Block& b = Api::TexBlock(d);
        for (int32_t s = static_cast<int32_t>(b.boundCount) - 1; s >= 0; --s)
            if (b.bound[s] != IGrDxTex::kNone)
                Api::Check(Api::SetTexture(d, static_cast<uint32_t>(s), nullptr), __LINE__);
        b.boundCount = 0;
    }

    // A texture's level-0 surface for copies (readBack) and render targets:
    // 0 or a failure code (2 lost, 3 driver error, 7 not available, 8 no
    // memory for the copy). A render target read back is copied into its
    // system-memory staging (made on first need), which is what comes back.
    template <class Surface>
    requires GrDxTexSurfaceApi<Api, Surface>
    static uint32_t GetSurface(Device* d, uint32_t id, uint32_t readBack, uint32_t renderTarget,
                               uint32_t* format, uint32_t size[2], Surface** surface) {
        *surface = nullptr;
        Texture* t = Need(d, id);
        *format = t->format;
        size[0] = t->width;
        size[1] = t->height;
        if (renderTarget && !(t->flags & GR_TEX_RENDER_TARGET)) return DDI_RESULT_NOT_POSSIBLE;
        ASSERTMSG(t->kind == GR_TEX_KIND_2D, "surface of a cube texture");
        if (t->texture == nullptr) return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
        Surface* s = nullptr;
        Api::Check(Api::LevelSurface(t, &s), __LINE__);
        if (!readBack || !(t->flags & GR_TEX_RENDER_TARGET)) {
            *surface = s;
            return DDI_RESULT_OK;
        }
        if (t->staging == nullptr && !Api::MakeStaging(d, t)) {
            s->Release();
            return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
        }
        Surface* copy = nullptr;
        const int32_t hr = Api::ReadBack(d, t, s, &copy);
        s->Release();
        if (hr == IGrDxTex::kErrDriverInternal) {
            d->driverError = true;
            return DDI_RESULT_DRIVER_ERROR;
        }
        if (hr == IGrDxTex::kErrDeviceLost) return DDI_RESULT_LOST;
        if (hr == IGrDxTex::kErrNotAvailable) return DDI_RESULT_NOT_POSSIBLE;
        Api::Check(hr, __LINE__);
        *surface = copy;
        return DDI_RESULT_OK;
    }

    static bool GetSize(Device* d, uint32_t id, uint32_t size[2]) {
        Block& b = Api::TexBlock(d);
        if (id >= b.table.Count() || b.table[id] == nullptr) return false;
        size[0] = b.table[id]->width;
        size[1] = b.table[id]->height;
        return true;
    }

    // Changes a texture's level skip: 1 when changed.
    static uint32_t SetLod(Texture* t, uint32_t level) {
        if (t->texture == nullptr || (t->flags & GR_TEX_NO_REDUCE) ||
            t->pool != IGrDxTex::kPoolManaged || (t->width <= 4 && t->height <= 4) ||
            level == t->lod)
            return 0;
        Block& b = Api::TexBlock(t->device);
        bool wasAbove = t->lod > b.reduction;
        t->lod = std::min(level, t->levelCount - 1);
        Api::SetLodOf(t, t->lod);
        bool above = t->lod > b.reduction;
        if (above && !wasAbove) ++b.aboveCount;
        if (!above && wasAbove && b.aboveCount > 0) --b.aboveCount;
        t->bytes = DxTextureBytes(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod);
        return 1;
    }

    static void SetReduction(Device* d, uint32_t s) {
        Block& b = Api::TexBlock(d);
        if (s == b.reduction) return;
        b.reduction = s;
        b.aboveCount = 0;
        if (d->lost) return;
        for (Texture* t : b.list) {
            uint32_t level = (s != 0 && (t->flags & GR_TEX_REDUCE_LESS)) ? s - 1 : s;
            SetLod(t, level);
        }
        uint32_t above = 0;
        for (Texture* t : b.list)
            if (t->lod > s) ++above;
        b.aboveCount = above;
    }

    // The order of the memory manager's candidates: when over budget smaller
    // lod first, then larger bind value; when under, larger lod first, then
    // smaller bind value.
    static bool CandidateBefore(const Texture* x, const Texture* y, bool over) {
        if (over) {
            if (x->lod != y->lod) return x->lod < y->lod;
            return x->bindValue > y->bindValue;
        }
        if (x->lod != y->lod) return x->lod > y->lod;
        return x->bindValue < y->bindValue;
    }

    // After every present: lowers up to four textures a level when over the
    // budget, raises one when well under it (601 frames after a reduction).
    static void Budget(Device* d, uint32_t frameBufferBytes) {
        Block& b = Api::TexBlock(d);
        const uint64_t budget = d->textureBudget;
        const uint64_t low = budget > 1048576 ? budget - 1048576 : 0;
        uint64_t used = uint64_t(b.usedBytes) + frameBufferBytes;
        b.usedBytes = 0;
        if (budget == 0 || frameBufferBytes >= budget * 7 / 8) return;
        static Array<Texture*> s_candidates;
        s_candidates.Clear();
        const bool over = used > budget;
        if (!over) {
            if (b.aboveCount == 0 || d->frame - b.lastReduction < 601 || used >= low) return;
        } else {
            b.lastReduction = d->frame;
        }
        for (Texture* t : b.list) {
            if (t->lastUseFrame != d->frame || (t->flags & 0x30) ||
                t->pool != IGrDxTex::kPoolManaged)
                continue;
            if (over ? t->lod + 1 < t->levelCount : t->lod > b.reduction) s_candidates.Append(t);
        }
        std::stable_sort(s_candidates.begin(), s_candidates.end(),
                         [over](Texture* x, Texture* y) { return CandidateBefore(x, y, over); });
        if (over) {
            uint32_t changed = 0;
            for (Texture* t : s_candidates) {
                if (used <= budget || changed >= 4) break;
                uint32_t before = t->bytes;
                if (SetLod(t, t->lod + 1)) {
                    used = used - before + t->bytes;
                    ++changed;
                }
            }
            return;
        }
        for (Texture* t : s_candidates) {
            if (used >= low) break;
            uint32_t grown =
                DxTextureBytes(t->bitsPerPixel, t->width, t->height, t->levelCount, t->lod - 1);
            uint64_t growth = grown > t->bytes ? grown - t->bytes : 0;
            if (used + growth < low && SetLod(t, t->lod - 1)) return;
        }
    }

    // all = 1: every device texture and the block go; all = 0: default-pool
    // textures lose their Direct3D objects (before a reset).
    static void ReleaseAll(Device* d, Block*& block, uint32_t all) {
        if (block == nullptr) return;
        Block& b = *block;
        if (all) {
            while (b.list.Count() > 0) Destroy(b, b.list[0]);
            delete block;
            block = nullptr;
            return;
        }
        for (Texture* t : b.list)
            if (t->pool == IGrDxTex::kPoolDefault) DxTextureRelease(t);
    }

    // After a reset: the textures without Direct3D object are made anew,
    // render targets first, then (with highPriorityStep) flag 0x200 first,
    // then larger bytes first.
    static void Rebuild(Device* d, bool highPriorityStep) {
        Block& b = Api::TexBlock(d);
        Array<Texture*> lost;
        for (Texture* t : b.list)
            if (t->texture == nullptr) lost.Append(t);
        std::stable_sort(lost.begin(), lost.end(), [highPriorityStep](Texture* x, Texture* y) {
            bool xr = x->flags & GR_TEX_RENDER_TARGET, yr = y->flags & GR_TEX_RENDER_TARGET;
            if (xr != yr) return xr;
            if (highPriorityStep) {
                bool xp = x->flags & GR_TEX_HIGH_PRIORITY, yp = y->flags & GR_TEX_HIGH_PRIORITY;
                if (xp != yp) return xp;
            }
            return x->bytes > y->bytes;
        });
        Array<uint32_t> ids;
        for (Texture* t : lost) ids.Append(t->id);
        for (Texture* t : lost) Destroy(b, t);
        for (uint32_t id : ids) Api::Create(d, id);
    }
};
