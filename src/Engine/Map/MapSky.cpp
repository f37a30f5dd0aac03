// The sky dome: its geometry, the layer choice from the weight list, the
// fixed-function and programmable layer materials, the second (cloud) dome,
// the texture cache, the cloud scroll and the sun quad.
#include "Engine/Map/MapSky.h"

#include <cmath>
#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCloud.h"
#include "Engine/Map/MapFirework.h"
#include "Engine/Map/MapWater.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

#include "Engine/Map/MapSkyPrograms.inc"

constexpr float kTwoPi = 6.28318530718f;
// Matches the field order of EnvSkyVertex: position, colour, one texture coordinate pair. A change
// to either must be made in both, since the geosets are created straight from arrays of that
// struct.
constexpr uint32_t kFvf = GR_FVF_POSITION | GR_FVF_COLOR | GR_FVF_TEX0;
constexpr uint32_t kLayer = 4;
// Device capability bits: pixel shaders 1.1, vertex shaders 1.1, and
// explicit programs (Direct3D 8), which the sky's material images do not serve.
constexpr uint32_t kCapPs11 = 0x1000, kCapVs11 = 0x100000, kCapPrograms = 0x80;
constexpr uint32_t kMainFlags = 192, kSecondFlags = 449;
// Blend modes and pass blend words of the explicit-program materials: the
// main dome opaque, the second one drawn as colour + (1 - alpha) x behind.
constexpr uint32_t kMainBlend = 3, kSecondBlend = 7, kMainPassBlend = 0, kSecondPassBlend = 11;
constexpr uint32_t kProgramTextureWord = 768;
constexpr uint32_t kProgramConstCount = 8;
// pMakePrograms passes kProgramConstCount together with this name table, so a name added to the
// table without raising the count stops the build here.
static_assert(std::size(kSkyProgConsts) == kProgramConstCount);

struct ProgramSource {
    uint32_t kind;  // 0 pixel, 1 vertex
    const uint32_t* tokens;
    uint32_t bytes;
};
// Entry i becomes programs[i], which the material code indexes by the ENV_SKY_VS_ and ENV_SKY_PS_
// values, so the rows must stay in the order of that enum.
const ProgramSource kProgramSources[ENV_SKY_PROGRAM_COUNT] = {
    {1, kSkyProgVsMain, sizeof kSkyProgVsMain},
    {1, kSkyProgVsSecond, sizeof kSkyProgVsSecond},
    {0, kSkyProgPsMain1, sizeof kSkyProgPsMain1},
    {0, kSkyProgPsMain2, sizeof kSkyProgPsMain2},
    {0, kSkyProgPsSecond1, sizeof kSkyProgPsSecond1},
    {0, kSkyProgPsSecond2, sizeof kSkyProgPsSecond2},
};
// In the order of the ENV_SKY_CONST_ values: pBuild stores the id of name i in constants[i], and
// pSetConstant picks it by enum value.
const char* const kConstNames[ENV_SKY_CONST_COUNT] = {
    "skyHazeScale", "skyBlendWeights0", "skyBlendWeights1", "skyCloudScroll1", "skyCloudScroll2"};
// Ring table: height factor, radius factor, texture v.
constexpr float kRings[ENV_SKY_RINGS][3] = {
    {0.0f, 1.0f, 1.0f},         {0.03125f, 1.0f, 0.96875f}, {0.0625f, 1.0f, 0.9375f},
    {0.125f, 1.0f, 0.875f},     {0.25f, 1.0f, 0.75f},       {1.0f, 1.0f, 0.25f},
    {1.0f, 0.5f, 0.125f},       {1.0f, 0.25f, 0.0625f},     {1.0f, 0.125f, 0.03125f},
    {1.0f, 0.0625f, 0.015625f}, {1.0f, 0.0f, 0.001953f},
};

// Nulls the handle after closing it, so a second call does nothing. pBuildSun relies on this when
// it rebuilds a sun that may not exist.
void pClose(HHandle* h) {
    if (*h) HandleClose(*h);
    *h = nullptr;
}

void pSwap(EnvLayerWeight& a, EnvLayerWeight& b) {
    const EnvLayerWeight t = a;
    a = b;
    b = t;
}

// Quicksort, largest weight first: the middle entry is the pivot.
void pSort(EnvLayerWeight* a, int32_t n) {
    while (n > 1) {
        // Taking the middle entry as pivot keeps input that is already sorted from splitting off
        // one entry at a time. It also makes the sort unstable: two entries of equal weight come
        // out exchanged.
        pSwap(a[0], a[n / 2]);
        const float p = a[0].weight;
        int32_t i = 1, j = n - 1;
        // j skips entries that belong on the right (at most p) and i those that belong on the left
        // (at least p). When they cross, j is the last place of the left part, or 0 if that part
        // is empty, so the pivot can be swapped into it.
        for (;;) {
            while (j >= i && a[j].weight <= p) --j;
            while (i <= j && a[i].weight >= p) ++i;
            if (i >= j) break;
            pSwap(a[i], a[j]);
        }
        pSwap(a[0], a[j]);
        // The smaller side first, the larger one by the loop.
        const int32_t left = j, right = n - j - 1;
        // Recursing only into the smaller side bounds the stack depth by about log2(n), even when
        // the splits are uneven.
        if (left < right) {
            pSort(a, left);
            a += j + 1;
            n = right;
        } else {
            pSort(a + j + 1, right);
            n = left;
        }
    }
}

// The cached texture of a name, or null.
HHandle pCached(const EnvSky* s, const char16_t* name) {
    // Compares the text of the names, not their addresses. The handle returned still belongs to
    // the cache, so a caller that keeps it must duplicate it.
    for (uint32_t i = 0; i < s->cacheNames.Count(); ++i)
        if (StrCmpW(s->cacheNames[i], name) == 0) return s->cacheTextures[i];
    return nullptr;
}

// A layer's sky texture (slot 0..2): the cached one for slot 0, else a new
// reference; the default texture for none.
HHandle pLayerTexture(EnvSky* s, const char16_t* name, uint32_t slot) {
    // Each path gives the caller a reference of its own, so pBuildMaterials can close every slot
    // alike without knowing where the texture came from.
    if (!name || !name[0]) return HandleDuplicate(s->defaultTexture);
    if (slot == 0)
        if (HHandle t = pCached(s, name)) return HandleDuplicate(t);
    // Slots 1 and 2, and slot 0 names that were never cached, are read from file again at each
    // material rebuild. A failed load falls back to the default texture.
    HHandle t = GrTextureCreateFromFile(name, 0);
    return t ? t : HandleDuplicate(s->defaultTexture);
}

const EnvSettings& pLayerSettings(const EnvState* env, int32_t index) {
    // The sign is tested before the cast. Index -1 means the default environment, and an index
    // past the end of the zones also resolves to it, so a stale layer index cannot read outside
    // the array.
    if (index < 0 || uint32_t(index) >= env->zones.Count()) return env->defaultZone.settings;
    return env->zones[uint32_t(index)]->settings;
}

// The fixed-function material of the main dome over the layers' textures 1 and 2.
HHandle pFixedMaterial(const EnvSky* s, HHandle t[2][3], const bool plain[2]) {
    HHandle m = nullptr;
    if (s->layerCount == 1) {
        if (plain[0]) {
            const uint32_t op = 0, flags = 768;
            m = GrMatCreate(1, &t[0][0], &op, &flags, nullptr, nullptr, 448, 3);
        } else {
            const uint32_t ops[2] = {0, 7}, flags[2] = {768, 2816}, uv[2] = {0, 0};
            m = GrMatCreate(2, t[0], ops, flags, uv, nullptr, 448, 3);
        }
    } else if (plain[0] && plain[1]) {
        const HHandle tex[2] = {t[0][0], t[1][0]};
        const uint32_t ops[2] = {0, 7}, flags[2] = {768, 786}, uv[2] = {0, 0};
        m = GrMatCreate(2, tex, ops, flags, uv, nullptr, 448, 3);
    } else {
        // Taken as soon as one of two layers has a second texture. A layer without one still fills
        // its slot, because pLayerTexture put the default texture there.
        const HHandle tex[4] = {t[0][0], t[0][1], t[1][0], t[1][1]};
        const uint32_t ops[4] = {0, 7, 7, 7}, flags[4] = {768, 2816, 786, 2834},
                       uv[4] = {0, 0, 0, 0}, tr[4] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};
        m = GrMatCreate(4, tex, ops, flags, uv, tr, 448, 3);
    }
    return m;
}

bool pUsesPrograms(const EnvSky* s) { return s->form != ENV_SKY_FIXED; }

// One pass of a pixel and a vertex program over count textures, each with
// the sampler word of the sky's programs; null when a program is missing.
HHandle pFromPrograms(const EnvSky* s, uint32_t pixel, uint32_t vertex, uint32_t count,
                      const HHandle* tex, uint32_t passBlend, uint32_t flags, uint32_t blend) {
    // A program that could not be created leaves a null entry in programs. Returning null here
    // lets the main dome fall back to its fixed-function material.
    if (!s->programs[pixel] || !s->programs[vertex]) return nullptr;
    // One word per texture, so count may be at most 4. The largest caller is the main dome with
    // two layers of two textures.
    const uint32_t words[4] = {kProgramTextureWord, kProgramTextureWord, kProgramTextureWord,
                               kProgramTextureWord};
    return GrMatCreateFromPrograms(1, &s->programs[pixel], &s->programs[vertex], &count, tex, words,
                                   nullptr, nullptr, &passBlend, flags, blend);
}

// The main dome's programmable material over layer 1 textures 1, 2, then
// layer 2's, kept when the device can prepare it.
HHandle pMainProgramMaterial(const EnvSky* s, HHandle t[2][3]) {
    // With one layer the last two entries are null. They are not read, because the texture count
    // passed on is then 2.
    const HHandle tex[4] = {t[0][0], t[0][1], t[1][0], t[1][1]};
    const bool one = s->layerCount == 1;
    HHandle m = nullptr;
    if (s->form == ENV_SKY_EXPLICIT)
        m = pFromPrograms(s, one ? ENV_SKY_PS_MAIN1 : ENV_SKY_PS_MAIN2, ENV_SKY_VS_MAIN,
                          2 * s->layerCount, tex, kMainPassBlend, kMainFlags, kMainBlend);
    else if (one)
        m = GrMatCreateShader(sizeof kSkyMatMain1, kSkyMatMain1, 2, tex, 0, nullptr, kMainFlags);
    else
        m = GrMatCreateShader(sizeof kSkyMatMain2, kSkyMatMain2, 4, tex, 0, nullptr, kMainFlags);
    // A material the device cannot prepare is dropped at once. The null result makes
    // pBuildMaterials build the fixed-function material and leave mainProgram at 0, which also
    // changes how EnvSkyUpdate blends and how EnvSkyRender scrolls.
    if (m && !GrDevPrecacheMaterial(nullptr, m)) pClose(&m);
    return m;
}

// The second dome's programmable material over texture 3 of each layer.
HHandle pSecondMaterial(const EnvSky* s, HHandle t[2][3]) {
    const HHandle tex[2] = {t[0][2], t[1][2]};
    const bool one = s->layerCount == 1;
    if (s->form == ENV_SKY_EXPLICIT)
        return pFromPrograms(s, one ? ENV_SKY_PS_SECOND1 : ENV_SKY_PS_SECOND2, ENV_SKY_VS_SECOND,
                             s->layerCount, tex, kSecondPassBlend, kSecondFlags, kSecondBlend);
    if (one)
        return GrMatCreateShader(sizeof kSkyMatSecond1, kSkyMatSecond1, 1, tex, 0, nullptr,
                                 kSecondFlags);
    return GrMatCreateShader(sizeof kSkyMatSecond2, kSkyMatSecond2, 2, tex, 0, nullptr,
                             kSecondFlags);
}

// The six explicit programs, each naming the eight constants of the sky.
void pMakePrograms(EnvSky* s) {
    for (uint32_t i = 0; i < ENV_SKY_PROGRAM_COUNT; ++i) {
        const ProgramSource& p = kProgramSources[i];
        s->programs[i] = GrMatProgramCreate(p.kind, p.bytes, p.tokens, kProgramConstCount,
                                            const_cast<const char**>(kSkyProgConsts));
    }
}

// Runs when the layer key changes, not when only the weights move: those reach the finished
// material through constants or the model colour. Texture references are gathered for the chosen
// layers, the materials are built over them, and the references are then released.
void pBuildMaterials(EnvSky* s) {
    ASSERT(s->layerCount >= 1 && s->layerCount <= 2);
    HHandle t[2][3] = {};
    bool plain[2] = {true, true};
    s->hasTexture3 = 0;
    for (uint32_t l = 0; l < s->layerCount; ++l) {
        // Layer l follows the sorted key, so layer 0 is the heavier one and pairs with weights[0]
        // in EnvSkyUpdate.
        const EnvSettings& e = pLayerSettings(s->env, s->key.index[l]);
        for (uint32_t k = 0; k < 3; ++k) t[l][k] = pLayerTexture(s, e.skyTexture[k], k);
        // A layer is plain when it names no second texture. This has to be read from the settings,
        // since t[l][1] holds the default texture in that case and looks filled.
        plain[l] = !e.skyTexture[1] || !e.skyTexture[1][0];
        if (e.skyTexture[2] && e.skyTexture[2][0]) s->hasTexture3 = 1;
    }
    HHandle m = nullptr;
    s->mainProgram = 0;
    if (pUsesPrograms(s)) {
        m = pMainProgramMaterial(s, t);
        s->mainProgram = m != nullptr;
        if (s->second)
            if (HHandle m2 = pSecondMaterial(s, t)) {
                GrModelSetMaterial(s->second, m2);
                HandleClose(m2);
            }
    }
    // Reached on devices without shaders and also when the program material failed, so the main
    // dome has a fallback in both cases.
    if (!m) m = pFixedMaterial(s, t, plain);
    // The textures are closed only now because the fixed-function fallback may still have needed
    // them after the program material failed.
    for (auto& layer : t)
        for (HHandle& h : layer) pClose(&h);
    // If no material could be made, the dome keeps the one it has, which at first is the solid
    // black one from pMakeDome.
    if (m) {
        GrModelSetMaterial(s->dome, m);
        HandleClose(m);
    }
}

// Builds either dome: both have the same geometry, and EnvSkyRender shrinks the second one by its
// transform. The black material is only a placeholder until pBuildMaterials sets the real one.
// Returns null if the geometry, the material or the model cannot be created.
HHandle pMakeDome(const EnvSky* s) {
    Array<EnvSkyVertex> v;
    v.GrowCount(ENV_SKY_VERTICES);
    Array<uint16_t> ix;
    ix.GrowCount(ENV_SKY_INDICES);
    EnvSkyBuildDome(s->radius, v.Data(), ix.Data());
    HHandle g = GrGeosetCreate(ENV_SKY_VERTICES, kFvf, v.Data(), ENV_SKY_INDICES, ix.Data(), 0);
    const uint8_t black[4] = {0, 0, 0, 0};
    HHandle m = GrMatCreateSolidColorPlain(black);
    HHandle dome = g && m ? GrModelCreate(1, &g, &m, nullptr, nullptr) : nullptr;
    if (g) HandleClose(g);
    if (m) HandleClose(m);
    if (!dome) return nullptr;
    GrModelSetLayer(dome, kLayer);
    // The model takes its transform from the world stack, so an identity is pushed for the call
    // and popped again. The dome is then independent of whatever the caller had on the stack.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(dome, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    return dome;
}

// The sun quad at the dome radius along the reversed light direction.
void pBuildSun(EnvSky* s, const EnvSettings& e) {
    pClose(&s->sun);
    // The values are recorded before the early return. EnvSkyUpdate compares against them, so a
    // sun with no texture, size 0 or a failed load is not tried again every frame.
    s->sunSize = e.sunSize;
    s->sunTexture = e.sunTexture;
    s->sunElevation = e.sunElevation;
    if (!e.sunTexture || !e.sunTexture[0] || e.sunSize == 0.0f) return;
    const Vector3 d{std::cos(e.sunElevation), 0.0f, std::sin(e.sunElevation)};
    // Up is negative z here, as in the dome. An elevation of 0 puts the centre at (-radius, 0, 0),
    // and pi/2 puts it at (0, 0, -radius), straight overhead.
    const Vector3 c{-d.x * s->radius, -d.y * s->radius, -d.z * s->radius};
    // Two axes perpendicular to the direction: y, and y x d.
    const Vector3 a{0.0f, 1.0f, 0.0f}, b{d.z, 0.0f, -d.x};
    // Half the side of the quad: a size of 0.1 gives 2500, so the quad is 5000 across at the
    // dome's distance.
    const float h = 25000.0f * e.sunSize;
    EnvSkyVertex v[4];
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float p = corner[i][0] * h, q = corner[i][1] * h;
        v[i] = EnvSkyVertex{c.x + a.x * p + b.x * q, c.y + a.y * p + b.y * q,
                            c.z + a.z * p + b.z * q, 0xFFFFFFFFu,
                            (corner[i][0] + 1) / 2,  (corner[i][1] + 1) / 2};
    }
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    HHandle g = GrGeosetCreate(4, kFvf, v, 6, ix, 0);
    HHandle t = GrTextureCreateFromFile(e.sunTexture, 0);
    const uint32_t op = 7, flags = 384;
    HHandle m = t ? GrMatCreate(1, &t, &op, &flags, nullptr, nullptr, 448, 4) : nullptr;
    if (g && m) s->sun = GrModelCreate(1, &g, &m, nullptr, nullptr);
    // The model is built from these handles first, then the local references go, including those
    // left over when one of the three failed.
    for (HHandle h2 : {g, t, m})
        if (h2) HandleClose(h2);
    if (s->sun) GrModelSetLayer(s->sun, kLayer);
}

// The solid texture of colour 0 that stands in for a missing sky texture.
void pMakeDefaultTexture(EnvSky* s) {
    if (s->defaultTexture) return;
    const uint8_t none[4] = {0, 0, 0, 0};
    s->defaultTexture = GrTextureCreateSolidColorDefault(none);
}

void pBuild(EnvSky* s) {
    ASSERT(s->radius != 0.0f);
    // Set before the work, so a failed build is not repeated on the next update. The form must
    // follow before any texture is loaded, because EnvSkyLoadTexture stops working it out for
    // itself once built is set.
    s->built = 1;
    s->form = EnvSkyGetForm(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS));
    pMakeDefaultTexture(s);
    s->dome = pMakeDome(s);
    if (pUsesPrograms(s)) {
        pMakePrograms(s);
        s->second = pMakeDome(s);
        for (uint32_t i = 0; i < ENV_SKY_CONST_COUNT; ++i)
            s->constants[i] = GrMatConstGetId(kConstNames[i]);
    }
    pBuildSun(s, s->env->defaultZone.settings);
    EnvSkyLoadTexture(s, s->env->defaultZone.settings.skyTexture[0]);
    // Loads the first texture of the zones that override the sky ahead of time, so that a layer
    // change finds it in the cache instead of reading the file during a frame.
    for (EnvZone* z : s->env->zones)
        if (z->settings.overrideMask & ENV_OVERRIDE_SKY)
            EnvSkyLoadTexture(s, z->settings.skyTexture[0]);
}

// Sets a global shader constant of the sky.
void pSetConstant(const EnvSky* s, uint32_t which, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    GrDevSetConstant(nullptr, s->constants[which], v);
}

}  // namespace

// ---- Pieces ------------------------------------------------------------------------

uint32_t EnvSkyGetForm(uint32_t deviceFlags) {
    // Both shader bits are required; the explicit-program bit counts only on top of them. So
    // 0x101000 gives ENV_SKY_PROGRAMS, 0x101080 gives ENV_SKY_EXPLICIT, and 0x80 alone gives
    // ENV_SKY_FIXED.
    const bool shaders = (deviceFlags & kCapPs11) && (deviceFlags & kCapVs11);
    if (!shaders) return ENV_SKY_FIXED;
    return (deviceFlags & kCapPrograms) ? ENV_SKY_EXPLICIT : ENV_SKY_PROGRAMS;
}

// The cap keeps the scale at 0.975 or less, so the cloud dome stays inside the main one. A value
// of 0 gives 0.5, and 2 is cut to 0.95 and gives 0.975.
float EnvSkyGetSecondScale(float skyA) { return (std::fmin(skyA, 0.95f) + 1.0f) * 0.5f; }

void EnvSkyGetHaze(float skyB, float skyC, float out[4]) {
    // The zero test avoids a division by zero and substitutes a very large factor. For example,
    // skyB 0.2 and skyC 0.5 give (4, -0.2, 0, 0).
    out[0] = skyC == 0.0f ? 1e8f : 1.0f / (skyC * skyC);
    out[1] = -skyB;
    out[2] = out[3] = 0.0f;
}

// The caller provides room for ENV_SKY_VERTICES and ENV_SKY_INDICES entries. The rings form an
// upright wall as high as the radius, closed by a flat lid whose rings shrink to a point.
void EnvSkyBuildDome(float radius, EnvSkyVertex* v, uint16_t* ix) {
    for (uint32_t i = 0; i < ENV_SKY_RINGS; ++i) {
        const float h = kRings[i][0], r = kRings[i][1], tv = kRings[i][2];
        // The vertex grey rises with height: v = 0.75 gives 15, v = 0.25 gives 143 and the top
        // ring 254. The lowest ring would give 0 and is raised to 1.
        float g = (1.0f - tv) * (1.0f - tv) * 255.0f;
        if (g < 1.0f) g = 1.0f;
        const uint32_t grey = uint32_t(g);
        for (uint32_t k = 0; k < 24; ++k) {
            // Dividing by 23 puts vertices 0 and 23 at the same place, with u = 1 and u = 0. This
            // doubled seam lets the texture close around the dome without running backwards across
            // the last segment.
            const float a = float(k) / 23.0f * kTwoPi;
            v[24 * i + k] = EnvSkyVertex{std::cos(a) * radius * r,
                                         std::sin(a) * radius * r,
                                         -radius * h,
                                         0xFF000000u | grey << 16 | grey << 8 | grey,
                                         1.0f - float(k) / 23.0f,
                                         tv};
        }
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < ENV_SKY_RINGS - 1; ++i) {
        const uint16_t a = uint16_t(24 * i), b = uint16_t(a + 24);
        // 23 quads join the 24 vertices of a ring; no quad wraps from the last vertex to the
        // first, because they coincide. The total is 10 x 23 x 6 = 1380 indices, and the highest
        // index, 263, fits 16 bits.
        for (uint16_t k = 0; k < 23; ++k) {
            ix[n++] = a + k, ix[n++] = uint16_t(b + k + 1), ix[n++] = uint16_t(a + k + 1);
            ix[n++] = a + k, ix[n++] = uint16_t(b + k), ix[n++] = uint16_t(b + k + 1);
        }
    }
    ASSERT(n == ENV_SKY_INDICES);
}

EnvLayerKey EnvSkySortLayers(Array<EnvLayerWeight>* list) {
    pSort(list->Data(), int32_t(list->Count()));
    // Weights are rescaled only when entries are dropped: 0.5, 0.3 and 0.2 become 0.625 and 0.375.
    // Lists of one or two keep their weights as given, and a sum of 0 is left alone to avoid
    // dividing by it.
    if (list->Count() > 2) {
        list->SetCount(2);
        const float sum = (*list)[0].weight + (*list)[1].weight;
        if (sum > 0.0f)
            for (EnvLayerWeight& e : *list) e.weight /= sum;
    }
    // The order of the indices is part of the key. When the two layers change places by weight,
    // the key differs and the materials are rebuilt with the textures in the new order.
    EnvLayerKey key{list->Count(), {0, 0}};
    for (uint32_t i = 0; i < list->Count(); ++i) key.index[i] = (*list)[i].index;
    return key;
}

// Merging by index keeps an environment from appearing twice, which could otherwise make both kept
// layers the same one.
void EnvSkyAddWeight(Array<EnvLayerWeight>* list, int32_t index, float weight) {
    for (EnvLayerWeight& e : *list)
        if (e.index == index) {
            e.weight += weight;
            return;
        }
    list->Append(EnvLayerWeight{index, weight});
}

// ---- Sky ---------------------------------------------------------------------------

EnvSky* EnvSkyCreate(EnvState* env, float radius) {
    // No device work happens here; models and textures are made on the first EnvSkyUpdate, or
    // earlier for a texture passed to EnvSkyLoadTexture.
    EnvSky* s = new EnvSky;
    s->env = env;
    s->radius = radius;
    return s;
}

void EnvSkyDestroy(EnvSky* s) {
    if (!s) return;
    pClose(&s->dome);
    pClose(&s->second);
    pClose(&s->sun);
    for (HHandle& p : s->programs) pClose(&p);
    for (HHandle& t : s->cacheTextures) pClose(&t);
    // Balances the EnvNameAddRef made for each name in EnvSkyLoadTexture.
    for (const char16_t* n : s->cacheNames) EnvNameRelease(n);
    pClose(&s->defaultTexture);
    delete s;
}

namespace {
bool pTextureSizeOk(const uint32_t size[2]) {
    for (int i = 0; i < 2; ++i)
        if (size[i] < 4 || (size[i] & (size[i] - 1)) != 0) return false;
    return true;
}
}  // namespace

void EnvSkyLoadTexture(EnvSky* s, const char16_t* name) {
    if (!name || !name[0] || pCached(s, name)) return;
    pMakeDefaultTexture(s);
    // The cache may be filled before the first update, when pBuild has not yet chosen the form,
    // and the form decides which way the file is loaded.
    if (!s->built) s->form = EnvSkyGetForm(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS));
    if (pUsesPrograms(s)) {
        // The shaders read the texture's alpha: the file as it is.
        HHandle t = GrTextureCreateFromFile(name, 0);
        s->cacheNames.Append(EnvNameAddRef(name));
        s->cacheTextures.Append(t ? t : HandleDuplicate(s->defaultTexture));
        return;
    }
    // The fixed-function dome takes its cached textures as RGB 565 with
    // every level the file has.
    HHandle t = nullptr;
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2] = {}, levels = 0;
    bool loaded = GrImageLoadFile(name, &image, FILE_FLAG_READ, nullptr, &format, size, &levels);
    if (loaded && !pTextureSizeOk(size)) {
        // A texture's sides are powers of two of 4 or more: the default sky instead.
        LogPrintfW(kLogError, u"Sky: texture \"%s\" of %u x %u refused: not a power-of-two size",
                   name, size[0], size[1]);
        MemFree(image);
        loaded = false;
    }
    if (loaded) {
        // The file's own image is converted into a second buffer and then freed. The packed buffer
        // is not freed here, because GR_TEX_ADOPT hands it to the texture.
        uint8_t* packed = GrImageAlloc(IMG_FORMAT_RGB565, size, levels, nullptr);
        if (packed) {
            GrImageBlt(packed, nullptr, IMG_FORMAT_RGB565, image, nullptr, format, size, levels, 0);
            t = GrTextureCreate(packed, IMG_FORMAT_RGB565, size, levels, GR_TEX_ADOPT);
        }
        MemFree(image);
    }
    // The two arrays run in parallel and must grow together. A failed load is cached too, with the
    // default texture, so the file is not tried again.
    s->cacheNames.Append(EnvNameAddRef(name));
    s->cacheTextures.Append(t ? t : HandleDuplicate(s->defaultTexture));
}

// EnvSkySortLayers returns a count of at most 2, so this key never matches and the next update
// rebuilds the materials. It serves changes to a layer's settings that leave the layer indices the
// same.
void EnvSkyInvalidate(EnvSky* s) { s->key = ENV_LAYER_KEY_REBUILD; }

// The steps depend on their order: the build provides the models, sorting the weights gives the
// key, the key selects the materials, and only then are the blend values written for the material
// in use.
void EnvSkyUpdate(EnvSky* s, float elapsed, EnvState* env, const EnvSettings* next) {
    ASSERT(s && env && next);
    s->env = env;
    if (!s->built) pBuild(s);
    // The texture name is compared by address, so an equal text at another address also rebuilds
    // the sun.
    if (next->sunSize != s->sunSize || next->sunTexture != s->sunTexture ||
        next->sunElevation != s->sunElevation)
        pBuildSun(s, *next);
    // A frame without weights keeps the default environment alone.
    if (s->weights.Count() == 0) s->weights.Append(EnvLayerWeight{-1, 1.0f});
    const EnvLayerKey key = EnvSkySortLayers(&s->weights);
    if (!(key == s->key)) {
        s->key = key;
        s->layerCount = key.count;
        if (s->dome) pBuildMaterials(s);
    }
    if (s->layerCount == 2 && s->mainProgram) {
        pSetConstant(s, ENV_SKY_CONST_BLEND0, 0.0f, 0.0f, 0.0f, s->weights[0].weight);
        pSetConstant(s, ENV_SKY_CONST_BLEND1, 0.0f, 0.0f, 0.0f, s->weights[1].weight);
    } else if (s->layerCount == 2 && s->dome) {
        // The fixed-function material (also where the device refused the
        // program one) blends by the model colour.
        const uint32_t f = 255u - uint32_t(std::lround(255.0f * s->weights[0].weight));
        const uint32_t colour = f << 24 | f << 16 | f << 8 | f;
        GrModelSetColor(s->dome, &colour);
    }
    // The scroll speeds of the previous update's result.
    s->scroll[0] += 0.03125f * env->current.scrollU * elapsed;
    s->scroll[1] += 0.03125f * env->current.scrollV * elapsed;
}

void EnvSkyRender(EnvSky* s, const EnvSettings* settings, Array<HHandle>* list) {
    if (!s->dome) return;
    // fmod keeps the sign, so a negative speed gives values above -1 and up to 0. The offset is in
    // whole texture repeats, so dropping the integer part does not show as a jump.
    const float s1 = std::fmod(s->scroll[0] / kTwoPi, 1.0f);
    if (pUsesPrograms(s)) {
        float haze[4];
        EnvSkyGetHaze(settings->skyB, settings->skyC, haze);
        pSetConstant(s, ENV_SKY_CONST_HAZE, haze[0], haze[1], haze[2], haze[3]);
        pSetConstant(s, ENV_SKY_CONST_SCROLL1, s1, 0.0f, 0.0f, 0.0f);
        if (s->second)
            pSetConstant(s, ENV_SKY_CONST_SCROLL2, std::fmod(s->scroll[1] / kTwoPi, 1.0f), 0.0f,
                         0.0f, 0.0f);
    }
    // Tests the material actually in use rather than the form: a shader device that refused the
    // program material also has to scroll by the texture transform instead of the constant.
    if (!s->mainProgram) {
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        const Vector3 at{s1, 0.0f, 0.0f};
        GrTransTranslate(GR_STACK_TEXTURE, &at);
        GrModelSetTexTransform(s->dome, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    list->Append(s->dome);
    // The cloud dome is drawn only if a chosen layer names a third texture. It is appended after
    // the main dome, whose picture it blends over.
    if (s->second && s->hasTexture3) {
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrTransScale(GR_STACK_WORLD, EnvSkyGetSecondScale(settings->skyA));
        GrModelSetTransform(s->second, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        list->Append(s->second);
    }
    if (s->sun) list->Append(s->sun);
}

// ---- The environment's draw list and the map's share -------------------------------

void EnvRender(EnvState* env, const Vector3* camera, Array<HHandle>* list) {
    if (env->clouds) EnvCloudsRender(env->clouds, camera, list);
    if (env->sky) EnvSkyRender(env->sky, &env->current, list);
    if (env->fireworks) EnvFireworksRender(env->fireworks, list);
}

void pMapSetCamera(uint32_t flags, const Vector3* eye, const Vector3* target, const Vector3* up,
                   float mirrorHeight) {
    ASSERTMSG(flags != 0, "pMapSetCamera: no flags");
    Vector3 e = *eye, t = *target;
    // The target is shifted before the eye is zeroed, since the shift needs the old eye position.
    // Moving both by the same amount keeps the viewing direction.
    if (flags & MAP_CAMERA_LEVEL) t.x -= e.x, t.y -= e.y, e.x = e.y = 0.0f;
    if (flags & MAP_CAMERA_ORIGIN) t.z -= e.z, e.z = 0.0f;
    if (flags & MAP_CAMERA_MIRROR) {
        // Reflects z about the mirror height, after the moves above: at height 10, a z of 30
        // becomes -10. The up vector is passed on unchanged.
        e.z = mirrorHeight - (e.z - mirrorHeight);
        t.z = mirrorHeight - (t.z - mirrorHeight);
    }
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &e, &t, up);
}

void MapSkyDraw(Map* map, uint32_t withWater, Array<HHandle>* scene) {
    EnvState* env = static_cast<EnvState*>(map->environment);
    if (!env) return;
    // Marks where this call's models begin, so that the camera is bound to them alone and not to
    // what the scene list already held.
    const uint32_t before = scene->Count();
    EnvRender(env, &map->lastEye, scene);
    if (withWater) MapWaterAddToDrawList(map, scene);
    const Vector3& e = map->lastEye;
    const Vector3& t = map->lastTarget;
    // With eye and target at the same point there is no viewing direction to build a camera from.
    // The models already appended then stay in the list without the levelled camera.
    if (scene->Count() == before || (e.x == t.x && e.y == t.y && e.z == t.z)) return;
    // The levelled camera: the eye moved to x = y = 0 at its own height.
    pMapSetCamera(MAP_CAMERA_LEVEL, &e, &t, &map->lastUp, 0.0f);
    // Must come between the push in pMapSetCamera and the pop below, while the levelled view is on
    // top of the stack.
    GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    GrTransPop(GR_STACK_VIEW, 1);
}
