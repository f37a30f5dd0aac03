// The terrain's shading settings, the shader constants they publish and the
// material of each textured chunk (stage 5 of its texture task).

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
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

// The ground material: the embedded images (both variants draw alike).
HGrMaterial pPlainMaterial(bool layered, HGrTexture ground, HGrTexture light) {
    if (layered) {
        const HHandle tex[4] = {ground, ground, ground, light};
        return GrMatCreateShader(sizeof kTrnMatLayered, kTrnMatLayered, 4, tex, 0, nullptr,
                                 kMaterialFlags);
    }
    const HHandle tex[2] = {ground, light};
    return GrMatCreateShader(sizeof kTrnMatColor, kTrnMatColor, 2, tex, 0, nullptr, kMaterialFlags);
}

HGrMaterial pChooseMaterial(const TrnTexState* s, bool layered, HGrTexture ground,
                            HGrTexture light) {
    if (s->mode == 1) return pOverlayMaterial(s, layered, ground);
    return pPlainMaterial(layered, ground, light);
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
        material = pChooseMaterial(s, layered, ground, light);
    TrnChunkSetLightTexture(chunk, light);
    if (material != nullptr) TrnChunkSetMaterial(chunk, material);
    HandleCloseSafe(material);
    HandleCloseSafe(light);
    HandleCloseSafe(color);
    return 1;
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
