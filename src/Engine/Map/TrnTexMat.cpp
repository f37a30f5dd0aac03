// The terrain's shading settings, the shader constants they publish and the
// material of each textured chunk (stage 5 of its texture task).

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

#include "Engine/Map/TrnTexPrograms.inc"

constexpr uint32_t kColorCost[4] = {1300, 900, 90, 50};
// Two-sided, depth tested and written (no 0x20 or 0x40): the ground hides
// the sky, the water and the models drawn after it.
constexpr uint32_t kMaterialFlags = 0x380;

uint32_t pRing(const TrnChunk* c) { return c->geometryWords[1] < 4 ? c->geometryWords[1] : 3; }

uint32_t pLevelCount(uint32_t side) {
    uint32_t n = 1;
    while ((side >> n) != 0) ++n;
    return n;
}

// Re-queues the loaded chunks of the terrain: bit 1 re-texture, bit 2 re-light.
void pRequeue(TrnTexState* s, uint32_t bits) {
    Terrain* t = s->terrain;
    if (t == nullptr) return;
    const uint32_t rect[4] = {0, 0, t->chunksAcross, t->chunksDown};
    TrnUpdateRequeue(t, rect, bits);
}

void pPublish(const char* name, float a, float b, float c, float d) {
    if (!GrDevExists()) return;
    const float v[4] = {a, b, c, d};
    GrDevSetConstant(nullptr, GrMatConstGetId(name), v);
}

HGrMaterial pOverlayMaterial(const TrnTexState* s, bool layered, HGrTexture ground) {
    ASSERTMSG(s->overlay != nullptr, "TrnTex");
    if (layered) {
        const HHandle tex[4] = {ground, ground, ground, s->overlay};
        const uint32_t ops[4] = {0, 7, 7, 3};
        const uint32_t words[4] = {s->samplerWord, s->samplerWord, s->samplerWord, 0x980};
        const uint32_t sets[4] = {0, 1, 2, 3};
        const uint32_t third[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
        return GrMatCreate(4, tex, ops, words, sets, third, kMaterialFlags, 1);
    }
    const HHandle tex[2] = {ground, s->overlay};
    const uint32_t ops[2] = {0, 3};
    const uint32_t words[2] = {s->samplerWord, 0x980};
    const uint32_t sets[2] = {0, 0};
    const uint32_t third[2] = {0xFFFFFFFFu, 0};
    return GrMatCreate(2, tex, ops, words, sets, third, kMaterialFlags, 1);
}

// Capability word bits of display setting 18.
constexpr uint32_t kSettingCaps = 18;
constexpr uint32_t kCapPrograms = 0x80;  // without it the embedded images are used
constexpr uint32_t kCapProgramMask = 0x80 | 0x1000 | 0x80000;
constexpr uint32_t kCapShinyMask = 0x1000 | 0x100000;
constexpr uint32_t kProgramFlags = 0x1000400;
constexpr uint32_t kMultiPassFlags = 0x1000000;

// The per-texture sampler words of the program and multi-pass materials: the
// ones current when the first such material is made, kept from then on.
struct MatState {
    uint32_t taken = 0;
    uint32_t samplerWords[4] = {};
};

MatState& pMatState() {
    static MatState state;
    return state;
}

const uint32_t* pSamplerWords(const TrnTexState* s) {
    MatState& m = pMatState();
    if (!m.taken) {
        for (uint32_t& w : m.samplerWords) w = s->samplerWord;
        m.taken = 1;
    }
    return m.samplerWords;
}

// A path whose flag is 1 is tried on the device first: accepted it becomes
// 2, refused it becomes 0 (never tried again) and the material is dropped.
HGrMaterial pPrecached(uint32_t* flag, HGrMaterial material) {
    if (material == nullptr) {
        *flag = 0;
        return nullptr;
    }
    if (*flag == 1) {
        if (!GrDevPrecacheMaterial(nullptr, material)) {
            HandleClose(material);
            *flag = 0;
            return nullptr;
        }
        *flag = 2;
    }
    return material;
}

// One pass of the pixel program over the textures; the device's own vertex
// processing gives the lit and shadowed colours.
HGrMaterial pProgramMaterial(const TrnTexState* s, const uint32_t* tokens, uint32_t bytes,
                             uint32_t count, const HHandle* tex, const uint32_t* sets) {
    HGrMaterialProgram program = GrMatProgramCreate(0, bytes, tokens, 0, nullptr);
    if (program == nullptr) return nullptr;
    const uint32_t perPass = count, passBlend = 0;
    HGrMaterial m = GrMatCreateFromPrograms(1, &program, nullptr, &perPass, tex, pSamplerWords(s),
                                            sets, nullptr, &passBlend, kProgramFlags, 1);
    HandleClose(program);
    return m;
}

// The ground material of a device with programs (bit 0x80): the pixel
// program, then the multi-pass and the fixed-function forms without the
// light map.
HGrMaterial pPlainProgramPath(TrnTexState* s, bool layered, HGrTexture ground, HGrTexture light,
                              uint32_t caps) {
    const bool capable = (caps & kCapProgramMask) == kCapProgramMask;
    if (layered) {
        if (s->precache[0] != 0 && capable) {
            const HHandle tex[4] = {ground, ground, ground, light};
            const uint32_t sets[4] = {0, 1, 2, 3};
            HGrMaterial m =
                pPrecached(&s->precache[0],
                           pProgramMaterial(s, kTrnPsLayered, sizeof kTrnPsLayered, 4, tex, sets));
            if (m != nullptr) return m;
        }
        if (s->precache[1] != 0) {
            const uint32_t passBlend = 0, stages = 4, args[4] = {0, 0, 0, 0};
            const uint32_t ops[4] = {0, 7, 7, 13}, sets[4] = {0, 1, 2, 0};
            const uint32_t none[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
            const HHandle tex[4] = {ground, ground, ground, nullptr};
            HGrMaterial m =
                pPrecached(&s->precache[1],
                           GrMatCreateMultiPass(1, &passBlend, &stages, 4, args, tex, ops, ops,
                                                pSamplerWords(s), sets, none, kMultiPassFlags, 1));
            if (m != nullptr) return m;
        }
        const HHandle tex[3] = {ground, ground, ground};
        const uint32_t ops[3] = {0, 7, 7}, sets[3] = {0, 1, 2};
        const uint32_t word = s->samplerWord | 0x62, words[3] = {word, word, word};
        return GrMatCreate(3, tex, ops, words, sets, nullptr, kMaterialFlags, 1);
    }
    if (s->precache[2] != 0 && capable) {
        const HHandle tex[2] = {ground, light};
        const uint32_t sets[2] = {0, 0};
        HGrMaterial m = pPrecached(
            &s->precache[2], pProgramMaterial(s, kTrnPsColor, sizeof kTrnPsColor, 2, tex, sets));
        if (m != nullptr) return m;
    }
    const uint32_t op = 0, word = s->samplerWord | 0x62;
    return GrMatCreate(1, &ground, &op, &word, nullptr, nullptr, kMaterialFlags, 1);
}

// The ground material: on devices without programs the embedded images
// (both variants compute the same ground, so one image serves).
HGrMaterial pPlainMaterial(TrnTexState* s, bool layered, HGrTexture ground, HGrTexture light) {
    const uint32_t caps = GrDevGetSetting(nullptr, kSettingCaps);
    if (caps & kCapPrograms) return pPlainProgramPath(s, layered, ground, light, caps);
    if (layered) {
        const HHandle tex[4] = {ground, ground, ground, light};
        return GrMatCreateShader(sizeof kTrnMatLayered, kTrnMatLayered, 4, tex, 0, nullptr,
                                 kMaterialFlags);
    }
    const HHandle tex[2] = {ground, light};
    return GrMatCreateShader(sizeof kTrnMatColor, kTrnMatColor, 2, tex, 0, nullptr, kMaterialFlags);
}

// The wet-ground material: the ground, then the environment cube nearest to
// the chunk reflected and added where the ground lies below the shine
// height. Null where the device cannot draw it, or on devices with programs
// (bit 0x80), whose two-program form is not built: the plain material serves.
HGrMaterial pShinyMaterial(TrnTexState* s, const TrnChunk* chunk, bool layered, HGrTexture ground,
                           HGrTexture light) {
    const uint32_t caps = GrDevGetSetting(nullptr, kSettingCaps);
    if ((caps & kCapShinyMask) != kCapShinyMask || (caps & kCapPrograms) != 0) return nullptr;
    Map* map = MapGetCurrent();
    if (map == nullptr || map->cubeMaps == nullptr) return nullptr;
    const Vector3 at{chunk->originX, chunk->originY, chunk->heightMax};
    HGrTexture cube = MapGetCubeMap(&at);  // borrowed
    if (cube == nullptr) return nullptr;
    // From detail 3 on the shine follows the normal texture.
    if (s->detail >= 3) {
        if (s->shinyTexture == nullptr) {
            static const uint8_t kFlatNormal[4] = {255, 128, 128, 255};  // blue, green, red, alpha
            s->shinyTexture = GrTextureCreateSolidColorDefault(kFlatNormal);
        }
        HGrMaterial m = nullptr;
        const HHandle n = s->shinyTexture;
        if (layered) {
            const HHandle tex[6] = {ground, ground, ground, light, n, cube};
            m = GrMatCreateShader(sizeof kTrnMatNormalLayered, kTrnMatNormalLayered, 6, tex, 0,
                                  nullptr, kMaterialFlags);
        } else {
            const HHandle tex[4] = {ground, light, n, cube};
            m = GrMatCreateShader(sizeof kTrnMatNormalColor, kTrnMatNormalColor, 4, tex, 0, nullptr,
                                  kMaterialFlags);
        }
        if (m != nullptr) return m;
    }
    if (layered) {
        const HHandle tex[5] = {ground, ground, ground, light, cube};
        return GrMatCreateShader(sizeof kTrnMatShinyLayered, kTrnMatShinyLayered, 5, tex, 0,
                                 nullptr, kMaterialFlags);
    }
    const HHandle tex[3] = {ground, light, cube};
    return GrMatCreateShader(sizeof kTrnMatShinyColor, kTrnMatShinyColor, 3, tex, 0, nullptr,
                             kMaterialFlags);
}

HGrMaterial pChooseMaterial(TrnTexState* s, const TrnChunk* chunk, bool layered, HGrTexture ground,
                            HGrTexture light) {
    if (s->mode == 1) return pOverlayMaterial(s, layered, ground);
    // Shiny where some of the chunk lies below the shine height (z down).
    if (s->shinyStrength != 0.0f && !(-chunk->heightMax > s->shinyHeight)) {
        HGrMaterial m = pShinyMaterial(s, chunk, layered, ground, light);
        if (m != nullptr) return m;
    }
    return pPlainMaterial(s, layered, ground, light);
}

}  // namespace

void TrnTexSetShadowColor(TrnTexState* state, const uint8_t bgr[3]) {
    float c[3] = {float(bgr[2]), float(bgr[1]), float(bgr[0])};  // r, g, b
    const float top = std::fmax(c[0], std::fmax(c[1], c[2])) / 255.0f;
    if (top > 0.15f)
        for (float& v : c) v = std::round(v * (0.15f / top));
    const uint32_t r = uint32_t(c[0]), g = uint32_t(c[1]), b = uint32_t(c[2]);
    const uint32_t r5 = (31 * r + 128) / 255, g6 = (63 * g + 128) / 255, b5 = (31 * b + 128) / 255;
    TrnTexSetShadowColor565(state, r5 << 11 | g6 << 5 | b5);
}

void TrnTexSetMode(TrnTexState* state, uint32_t mode) {
    if (state->mode == mode) return;
    if (state->terrain) TrnUpdateRunPending(state->terrain);
    state->mode = mode;
    pRequeue(state, 1);
    if (state->terrain) TrnUpdateRunPending(state->terrain);
}

void TrnTexSetOverlay(TrnTexState* state, HGrTexture texture) {
    HGrTexture kept = texture != nullptr ? HandleDuplicate(texture) : nullptr;
    HandleCloseSafe(state->overlay);
    state->overlay = kept;
    pRequeue(state, 1);
}

void TrnTexSetDetailLevel(TrnTexState* state, uint32_t level) {
    state->detail = level;
    state->samplerWord = level < 3 ? 0x180 : 0x2180;
}

void TrnTexPublishShiny(const TrnTexState* s) {
    const float scale = s->shinyScale != 0.0f ? 1.0f / s->shinyScale : 0.0f;
    pPublish("trnShinyScale", scale, scale, scale, scale);
    pPublish("trnShinyStrength", s->shinyStrength, s->shinyStrength, s->shinyStrength,
             s->shinyStrength);
    // At height 0 the step sits at altitude 0 instead of dividing by zero.
    const float h = s->shinyHeight != 0.0f ? -1.0f / (2.0f * s->shinyHeight) : -1e30f;
    pPublish("trnShinyHeight", h, 0, 0, 0);
    pPublish("trnNScale", s->shinyNScale, 0, 0, 0);
    pPublish("trnConst0", 1, 0, 0, 0);
    pPublish("trnShinyStep", -0.472f, 17.857141f, -2, 3);
}

void TrnTexSetLightConstants(const uint8_t diffuse[3], float diffuseScale, const uint8_t ambient[3],
                             float ambientScale, const float sunDirection[3]) {
    float a[3], d[3];
    for (uint32_t i = 0; i < 3; ++i) {
        // Channels in red, green, blue order from bytes blue, green, red.
        a[i] = float(ambient[2 - i]) / 255.0f * ambientScale;
        d[i] =
            std::fmin(1.0f, float(diffuse[2 - i]) / 255.0f * diffuseScale * sunDirection[2] + a[i]);
    }
    pPublish("lightAmbient", a[0], a[1], a[2], 1);
    pPublish("lightDiffusePlusAmbient", d[0], d[1], d[2], 1);
}

void TrnTexPublishDefaultLight(TrnTexState* s) {
    if (!GrDevExists()) return;
    static const uint8_t kWhite[3] = {255, 255, 255};
    TrnTexSetLightConstants(kWhite, s->diffuse, kWhite, s->ambient, s->sunDirection);
    s->lightPublished = 1;
}

uint32_t TrnTexFinishStep(TrnTexState* s, Terrain* t, TrnTask* task, int32_t* budget) {
    ASSERTMSG(task != nullptr && task->column < t->chunks.chunksAcross &&
                  task->row < t->chunks.chunksDown,
              "TrnTex");
    TrnChunk* chunk = t->chunks.grid[task->row * t->chunks.chunksAcross + task->column];
    ASSERTMSG(chunk != nullptr, "TrnTex");
    const uint32_t ring = pRing(chunk);
    const bool layered = (chunk->stateFlags & kTrnChunkFullDetail) != 0;
    if (layered) {
        if (!TrnTaskPay(budget, 500)) return 0;
    } else {
        const uint32_t cost = kColorCost[ring];
        if (*budget < int32_t(cost < 1000 ? cost : 1000)) return 0;
        *budget -= int32_t(cost);
    }
    // Until the environment gives its light, the terrain's own white light.
    if (!s->lightPublished) TrnTexPublishDefaultLight(s);
    HGrTexture light = nullptr, color = nullptr;
    if (s->lightImage != nullptr) {
        const uint32_t side = 256 >> ring, size[2] = {side, side};
        light = GrTextureCreate(s->lightImage, IMG_FORMAT_DXT5, size, pLevelCount(side), 1);
        s->lightImage = nullptr;  // the texture took it over
    }
    if (!layered && s->colorImage != nullptr) {
        const uint32_t side = 1024 >> ring, size[2] = {side, side};
        color = GrTextureCreate(s->colorImage, IMG_FORMAT_DXT1, size, pLevelCount(side), 0x11);
        s->colorImage = nullptr;
    }
    // A terrain given no texture list draws with the white one.
    if (layered && s->atlas.texture == nullptr) TrnTexSetTextures(s, 0, nullptr);
    HGrTexture ground = layered ? s->atlas.texture : color;
    HGrMaterial material = nullptr;
    if (ground != nullptr && light != nullptr)
        material = pChooseMaterial(s, chunk, layered, ground, light);
    TrnChunkSetLightTexture(chunk, light);
    if (material != nullptr) TrnChunkSetMaterial(chunk, material);
    HandleCloseSafe(material);
    HandleCloseSafe(light);
    HandleCloseSafe(color);
    return 1;
}

void TrnTexMatShutdown() { pMatState() = MatState{}; }

void TrnSetLight(Terrain* t, const void* light, const Vector3* sunDirection) {
    ASSERTMSG(t != nullptr && t->zero == 0 && light != nullptr && sunDirection != nullptr,
              "TrnTex");
    if (!GrDevExists()) return;
    const EnvLightGroup* g = static_cast<const EnvLightGroup*>(light);
    const float sun[3] = {sunDirection->x, sunDirection->y, sunDirection->z};
    TrnTexSetLightConstants(g->sunColour, g->sunIntensity, g->ambientColour, g->ambientIntensity,
                            sun);
    t->tex.lightPublished = 1;  // the terrain's own white light no longer stands in
}

void TrnSetOverlayMode(Terrain* t, uint32_t mode) {
    ASSERTMSG(t != nullptr && t->zero == 0, "TrnTex");
    TrnTexSetMode(&t->tex, mode);
}

void TrnSetOverlayTexture(Terrain* t, HGrTexture texture) {
    ASSERTMSG(t != nullptr && t->zero == 0, "TrnTex");
    TrnTexSetOverlay(&t->tex, texture);
}

const uint16_t* TrnGetTextureColors(Terrain* t, uint32_t* count) {
    ASSERTMSG(t != nullptr && t->zero == 0, "TrnTex");
    if (count != nullptr) *count = t->tex.colors.Count();
    return t->tex.colors.Data();
}
