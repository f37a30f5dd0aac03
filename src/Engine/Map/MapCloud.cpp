// The cloud layer: the disc, the terrain cut-out textures, the layer choice,
// the drift and the per-frame transforms and opacity.
#include "Engine/Map/MapCloud.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kFvf = GR_FVF_POSITION | GR_FVF_COLOR | GR_FVF_TEX0;
// One unit of the disc's texture coordinates spans the whole disc, as u and v reach 0.5 at the
// rim. Camera positions divided by this value are in the same units only while it equals twice
// ENV_CLOUD_RADIUS.
constexpr float kDiameter = 56144.0f;

// Clears the caller's field too, so closing the same slot twice does nothing the second time.
void pClose(HHandle* h) {
    if (*h) HandleClose(*h);
    *h = nullptr;
}

uint32_t pPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// An index of -1, or one past the zone list, means the default zone. The reference points into env
// and is not a copy.
const EnvSettings& pLayer(const EnvState* env, int32_t index) {
    if (index < 0 || uint32_t(index) >= env->zones.Count()) return env->defaultZone.settings;
    return env->zones[uint32_t(index)]->settings;
}

// One cut-out texture: ARGB 8888, white, its alpha from the heights, with
// every level of its mip chain (2 x 2 averages).
HHandle pAlphaTexture(const MapCellGrid* grid, float height, float band) {
    const uint32_t w = grid->width + 1, h = grid->height + 1;
    // Each side is the largest power of two strictly below the sample count, and at least 1: 97
    // samples give 64, 64 samples give 32.
    const uint32_t size[2] = {pPow2(w) / 2 ? pPow2(w) / 2 : 1, pPow2(h) / 2 ? pPow2(h) / 2 : 1};
    Array<Array<uint32_t>> levels;
    levels.Append(Array<uint32_t>());
    MapIter it{grid, 0, 0, w, h, 0, 0, nullptr, 0, nullptr, nullptr};
    for (uint32_t ty = 0; ty < size[1]; ++ty)
        for (uint32_t tx = 0; tx < size[0]; ++tx) {
            // Picks one sample per texel without filtering. The division truncates, so the last of
            // 64 texels over 97 samples reads 63 * 97 / 64 = 95, inside the grid.
            MapIterSeek(&it, tx * w / size[0], ty * h / size[1]);
            // Stored heights grow downward, hence the sign change. A position without a sample
            // counts as altitude 0.
            const float altitude = it.first ? -*it.first : 0.0f;
            levels[0].Append(uint32_t(EnvCloudsAlpha(altitude, height, band)) << 24 | 0xFFFFFFu);
        }
    for (uint32_t lw = size[0], lh = size[1]; lw > 1 || lh > 1;) {
        const uint32_t nw = lw > 1 ? lw / 2 : 1, nh = lh > 1 ? lh / 2 : 1;
        Array<uint32_t> next;
        // Refers into levels, so the new level is built apart and appended only after the last
        // read from prev; an append may move the storage.
        const Array<uint32_t>& prev = levels.Last();
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x) {
                uint32_t sum = 0;
                for (uint32_t k = 0; k < 4; ++k) {
                    // The modulo matters once a side has shrunk to 1: both columns or rows then
                    // read the same texel, and dividing by 4 still gives a true average.
                    const uint32_t sx = (x * 2 + (k & 1)) % lw, sy = (y * 2 + (k >> 1)) % lh;
                    sum += prev[sy * lw + sx] >> 24;
                }
                next.Append((sum / 4) << 24 | 0xFFFFFFu);
            }
        levels.Append(static_cast<Array<uint32_t>&&>(next));
        lw = nw, lh = nh;
    }
    // The chain goes to the texture as DXT5, whose alpha blocks keep the
    // cut-out's steps at a quarter of the size.
    const uint32_t n = levels.Count();
    uint8_t* argb = GrImageAlloc(IMG_FORMAT_ARGB8888, size, n, nullptr);
    uint8_t* dxt = GrImageAlloc(IMG_FORMAT_DXT5, size, n, nullptr);
    HHandle texture = nullptr;
    if (argb && dxt) {
        // The image block starts with a table of pointers, one to the texels of each level.
        uint8_t** table = reinterpret_cast<uint8_t**>(argb);
        for (uint32_t k = 0; k < n; ++k)
            std::memcpy(table[k], levels[k].Data(), 4 * levels[k].Count());
        GrImageBlt(dxt, nullptr, IMG_FORMAT_DXT5, argb, nullptr, IMG_FORMAT_ARGB8888, size, n, 0);
        texture = GrTextureCreate(dxt, IMG_FORMAT_DXT5, size, n, GR_TEX_LEVEL_COUNT);
    }
    MemFree(argb);
    MemFree(dxt);
    return texture;
}

// Builds the cloud material with or without the cut-out stage. The arrays run in parallel, one
// entry per stage. The tr entries 0 and 1 pair the cloud and cut-out textures with the transforms
// that EnvCloudsRender sets under those indices; the last stage has no texture.
HHandle pMaterial(HHandle cloud, HHandle alpha) {
    const HHandle none = nullptr;
    if (alpha) {
        const uint32_t stages = 3, args[3] = {35, 3, 8}, color[3] = {13, 13, 16},
                       alphaOps[3] = {13, 13, 13}, flags[3] = {3584, 2432, 0}, uv[3] = {0, 0, 0},
                       tr[3] = {0, 1, 0xFFFFFFFFu};
        const uint32_t pass = 7;
        const HHandle tex[3] = {cloud, alpha, none};
        return GrMatCreateMultiPass(1, &pass, &stages, 3, args, tex, color, alphaOps, flags, uv, tr,
                                    192, 8);
    }
    const uint32_t pass = 7, stages = 2, args[2] = {35, 8}, color[2] = {13, 16},
                   alphaOps[2] = {13, 13}, flags[2] = {3584, 0}, uv[2] = {0, 0},
                   tr[2] = {0, 0xFFFFFFFFu};
    const HHandle tex[2] = {cloud, none};
    return GrMatCreateMultiPass(1, &pass, &stages, 2, args, tex, color, alphaOps, flags, uv, tr,
                                192, 8);
}

void pBuildDisc(EnvClouds* c) {
    // The disc does not depend on the layers, so it outlives model rebuilds. After a failed create
    // it stays null and the next rebuild tries again.
    if (c->disc) return;
    Array<EnvSkyVertex> v;
    v.GrowCount(ENV_CLOUD_VERTICES);
    Array<uint16_t> ix;
    ix.GrowCount(ENV_CLOUD_INDICES);
    EnvCloudsBuildDisc(v.Data(), ix.Data());
    c->disc = GrGeosetCreate(ENV_CLOUD_VERTICES, kFvf, v.Data(), ENV_CLOUD_INDICES, ix.Data(), 0);
}

void pRebuildModels(EnvClouds* c) {
    for (uint32_t l = 0; l < 2; ++l) {
        // Old models go before anything can fail, so an early exit or a skipped layer leaves null,
        // which EnvCloudsRender passes over.
        pClose(&c->models[l]);
        c->hasAlpha[l] = 0;
    }
    pBuildDisc(c);
    if (!c->disc) return;
    for (uint32_t l = 0; l < c->key.count && l < 2; ++l) {
        const EnvSettings& e = pLayer(c->env, c->key.index[l]);
        if (!e.cloudTexture || !e.cloudTexture[0]) continue;
        HHandle cloud = GrTextureCreateFromFile(e.cloudTexture, 0);
        HHandle alpha = nullptr;
        // Exact comparison works because the slot height was copied from the same kind of setting.
        // The texture stays owned by its slot, so unlike cloud it is not closed here.
        for (uint32_t s = 0; s < ENV_CLOUD_ALPHA_SLOTS; ++s)
            if (c->heights[s] != 0.0f && c->heights[s] == e.cloudHeight) alpha = c->alpha[s];
        // Tries the cut-out material first and falls back to the plain one when creating or
        // precaching it fails. hasAlpha records which one was used, so that transform 1 is set
        // only on a model with a cut-out stage.
        HHandle m = alpha ? pMaterial(cloud, alpha) : nullptr;
        if (m && !GrDevPrecacheMaterial(nullptr, m)) pClose(&m);
        if (m) c->hasAlpha[l] = 1;
        if (!m) {
            m = pMaterial(cloud, nullptr);
            if (m && !GrDevPrecacheMaterial(nullptr, m)) pClose(&m);
        }
        if (cloud) HandleClose(cloud);
        if (!m) continue;
        c->models[l] = GrModelCreate(1, &c->disc, &m, nullptr, nullptr);
        HandleClose(m);
        if (c->models[l]) GrModelSetLayer(c->models[l], 4);
    }
}

}  // namespace

// ---- Pieces ------------------------------------------------------------------------

void EnvCloudsBuildDisc(EnvSkyVertex* v, uint16_t* ix) {
    // Vertex 0 is the centre, followed by 7 rings of 24, so 169 in all; vertex k of ring r is at 1
    // + 24 * r + k. Ring 0 has radius 0 and coincides with the centre.
    v[0] = EnvSkyVertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    for (uint32_t r = 0; r < 7; ++r) {
        const float t = float(r) / 6.0f, radius = ENV_CLOUD_RADIUS * t;
        // Fades the disc out towards its rim: t = 0.5 gives 0.75 * 255 = 191, and the outermost
        // ring gives 0.
        const uint32_t alpha = uint32_t((1.0f - t * t) * 255.0f);
        for (uint32_t k = 0; k < 24; ++k) {
            // Dividing by 23 puts the last vertex of a ring on top of the first, so the strips
            // below close without a wrapping quad.
            const float a = float(k) / 23.0f * kTwoPi;
            v[1 + 24 * r + k] = EnvSkyVertex{
                std::cos(a) * radius,    std::sin(a) * radius,   0.0f,
                alpha << 24 | 0xFFFFFFu, std::cos(a) * t * 0.5f, std::sin(a) * t * 0.5f};
        }
    }
    uint32_t n = 0;
    for (uint16_t k = 0; k < 23; ++k)
        ix[n++] = 0, ix[n++] = uint16_t(k + 1), ix[n++] = uint16_t(k + 2);
    ix[n++] = 0, ix[n++] = 24, ix[n++] = 1;
    for (uint32_t r = 0; r < 6; ++r) {
        const uint16_t a = uint16_t(1 + 24 * r), b = uint16_t(a + 24);
        for (uint16_t k = 0; k < 23; ++k) {
            ix[n++] = a + k, ix[n++] = uint16_t(b + k + 1), ix[n++] = uint16_t(a + k + 1);
            ix[n++] = a + k, ix[n++] = uint16_t(b + k), ix[n++] = uint16_t(b + k + 1);
        }
    }
    // The fan gives 24 * 3 = 72 indices and the strips 6 * 23 * 6 = 828, 900 together. Changing
    // the ring or segment counts means changing the constants that size the callers' buffers.
    ASSERT(n == ENV_CLOUD_INDICES);
}

// Opaque up to the lower edge of the band, then falling linearly to 0 at height. With height 1000
// and band 0.1 the fade runs from 800 to 1000, and altitude 850 gives 0.75 * 255 = 191. A zero
// band makes a hard step at height.
uint8_t EnvCloudsAlpha(float altitude, float height, float band) {
    const float lower = height - 2.0f * height * band;
    if (altitude <= lower) return 255;
    const float width = 2.0f * height * band;
    if (!(width > 0.0f)) return 0;
    float f = (altitude - lower) / width;
    if (f > 1.0f) f = 1.0f;
    return uint8_t(255.0f * (1.0f - f));
}

uint8_t EnvCloudsOpacity(float cameraZ, float height, float factor, float weight) {
    // The camera's z also grows downward, so -cameraZ is its altitude. The distance saturates at
    // 500 units; 250 units away gives d = 0.5, and with factor and weight 1 an opacity of 0.25 *
    // 255 = 63.
    float d = std::fabs(-cameraZ - height) * 0.002f;
    if (d > 1.0f) d = 1.0f;
    float v = d * d * factor * weight * 255.0f;
    v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return uint8_t(v);
}

// ---- Cloud layer -------------------------------------------------------------------

EnvClouds* EnvCloudsCreate(EnvState* env) {
    EnvClouds* c = new EnvClouds;
    // Borrowed: EnvCloudsDestroy leaves env alone, so it has to outlive the layer.
    c->env = env;
    return c;
}

void EnvCloudsDestroy(EnvClouds* c) {
    if (!c) return;
    for (HHandle& h : c->alpha) pClose(&h);
    for (HHandle& h : c->models) pClose(&h);
    pClose(&c->disc);
    delete c;
}

void EnvCloudsLoadAlpha(EnvClouds* c, const MapCellGrid* grid) {
    for (uint32_t s = 0; s < ENV_CLOUD_ALPHA_SLOTS; ++s) {
        pClose(&c->alpha[s]);
        c->heights[s] = 0.0f;
    }
    // Set ahead of the early return, so that models using the closed textures are rebuilt even
    // when the new grid is empty.
    c->key = ENV_LAYER_KEY_REBUILD;
    if (!grid || grid->tiles.Count() == 0) return;
    auto consider = [&](const EnvSettings& e) {
        if (!(e.overrideMask & ENV_OVERRIDE_CLOUDS) || !e.cloudTexture || e.cloudB == 0.0f) return;
        uint32_t used = 0;
        for (uint32_t s = 0; s < ENV_CLOUD_ALPHA_SLOTS; ++s) {
            // Slots fill from the front, so the first zero height ends the used ones.
            if (c->heights[s] == 0.0f) break;
            // Zones at one height share a texture, and the first one considered decides its band.
            if (c->heights[s] == e.cloudHeight) return;
            ++used;
        }
        // Heights beyond the limit get no slot, so their layers are later built with the plain
        // material.
        if (used == ENV_CLOUD_ALPHA_SLOTS) {
            LogPrintfA(1, "Maps can have a maximum of %d cloud alpha textures.",
                       int(ENV_CLOUD_ALPHA_SLOTS));
            return;
        }
        c->heights[used] = e.cloudHeight;
        c->alpha[used] = pAlphaTexture(grid, e.cloudHeight, e.cloudB);
    };
    consider(c->env->defaultZone.settings);
    for (EnvZone* z : c->env->zones) consider(z->settings);
}

void EnvCloudsInvalidate(EnvClouds* c) { c->key = ENV_LAYER_KEY_REBUILD; }

void EnvCloudsUpdate(EnvClouds* c, float elapsed, const Vector3* wind) {
    // With no weights given, the default zone alone counts in full.
    if (c->weights.Count() == 0) c->weights.Append(EnvLayerWeight{-1, 1.0f});
    // EnvCloudsRender reads weights[l] beside key.index[l], so both must be in the same order
    // after this call.
    const EnvLayerKey key = EnvSkySortLayers(&c->weights);
    if (!(key == c->key)) {
        c->key = key;
        pRebuildModels(c);
    }
    float speed = 0.0f;
    // Blends the drift over all weighted zones, not just the two layers drawn: weights 0.75 and
    // 0.25 with drifts 2 and 4 give 2.5. Accumulating the offset keeps the clouds from jumping
    // when wind or weights change.
    for (const EnvLayerWeight& e : c->weights)
        speed += e.weight * pLayer(c->env, e.index).cloudDrift;
    c->scroll[0] += 0.01f * wind->x * speed * elapsed;
    c->scroll[1] += 0.01f * wind->y * speed * elapsed;
}

// Relies on EnvCloudsUpdate having matched models, key and weights. The appended handles remain
// owned by the layer and hold only until its models are next rebuilt or destroyed.
void EnvCloudsRender(EnvClouds* c, const Vector3* camera, Array<HHandle>* list) {
    for (uint32_t l = 0; l < c->key.count && l < 2 && l < c->weights.Count(); ++l) {
        const EnvSettings& e = pLayer(c->env, c->key.index[l]);
        HHandle m = c->models[l];
        if (!e.cloudTexture || !m) continue;
        const float tiling = e.cloudTiling;
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        // The offset is multiplied by the tiling as well, because it is added after the
        // coordinates have been scaled.
        const Vector3 at{(camera->x / kDiameter + c->scroll[0]) * tiling,
                         (camera->y / kDiameter + c->scroll[1]) * tiling, 0.0f},
            scale{tiling, tiling, 1.0f};
        GrTransScaleTranslate(GR_STACK_TEXTURE, &scale, &at);
        GrModelSetTexTransform(m, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
        if (c->hasAlpha[l]) {
            // Without a current map a unit extent keeps the divisions below defined.
            const MapRect r = MapGetCurrent() ? MapGetCurrent()->rect : MapRect{0, 0, 1, 1};
            const float w = r.maxX - r.minX, h = r.maxY - r.minY;
            GrTransPush(GR_STACK_TEXTURE);
            GrTransIdentity(GR_STACK_TEXTURE);
            // Maps disc coordinates to map fractions, u = (camera x + disc u * kDiameter - minX) /
            // w. The y axis is flipped, so maxY falls on v = 0, the first texture row; a camera at
            // the centre of the map gives an offset of 0.5, 0.5.
            const Vector3 off{(camera->x - r.minX) / w, 1.0f - (camera->y - r.minY) / h, 0.0f},
                s2{kDiameter / w, -kDiameter / h, 1.0f};
            GrTransScaleTranslate(GR_STACK_TEXTURE, &s2, &off);
            GrModelSetTexTransform(m, 1);
            GrTransPop(GR_STACK_TEXTURE, 1);
        }
        const uint8_t opacity =
            EnvCloudsOpacity(camera->z, e.cloudHeight, e.cloudA, c->weights[l].weight);
        // A layer at the viewer's height hides itself and every layer after it.
        if (opacity == 0) return;
        const uint32_t colour = uint32_t(opacity) << 24 | 0xFFFFFFu;
        GrModelSetColor(m, &colour);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        // Negative because up is towards lower z.
        const Vector3 up{0.0f, 0.0f, -e.cloudHeight};
        GrTransTranslate(GR_STACK_WORLD, &up);
        GrModelSetTransform(m, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        list->Append(m);
    }
}
