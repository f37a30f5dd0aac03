/*
 * Holds the terrain's shading settings and turns a height grid into light intensity bytes. The
 * sun, shadow, ambient and diffuse setters store their value first and then queue the whole chunk
 * grid for new lighting, so the queued work finds the new value; with no terrain attached they
 * just store it. A variant change also runs pending updates before and after the switch. The
 * texture name and shiny setters keep their own copy of the names and hand the values on to the
 * texture set or the device. The intensity code takes its light direction as an argument and
 * touches no state.
 */
#include "Engine/Map/TrnTex.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"

void TrnTexStateConstruct(TrnTexState* state) {
    *state = TrnTexState();
    RandomGenSeed(&state->random, 0);
    // Without an interactive run no texture is made and black stays null.
    if (PropIsInteractive()) {
        static const uint8_t kBlack[4] = {0, 0, 0, 0};
        state->black = GrTextureCreateSolidColorDefault(kBlack);
    }
}

void TrnTexStateDestruct(TrnTexState* state) {
    state->shinyTextureName.Free();
    state->textureNames.Free();
    state->textureCount = 0;
    state->lightBuffer.Free();
    TrnTexFreeWorkImages(state);
    // The records own the textures and are deleted here; the textures list holds plain pointers to
    // them, so a texture listed under several ids is still destroyed once.
    for (TrnTexture* r : state->records) {
        TrnTextureDestroy(r);
        delete r;
    }
    state->records.Free();
    state->textures.Free();
    state->colors.Free();
    HandleCloseSafe(state->atlas.texture);
    state->atlas = TrnTexAtlas();
    HandleCloseSafe(state->overlay);
    state->overlay = nullptr;
    HandleCloseSafe(state->black);
    state->black = nullptr;
    HandleCloseSafe(state->shinyTexture);
    state->shinyTexture = nullptr;
    state->terrain = nullptr;
}

namespace {

// A light setting changed: every loaded chunk is lit and textured again.
void pRelight(TrnTexState* state) {
    Terrain* t = state->terrain;
    // While no terrain is attached, a setting is stored and there is nothing to queue.
    if (t == nullptr) return;
    const uint32_t rect[4] = {0, 0, t->chunksAcross, t->chunksDown};
    TrnUpdateRequeue(t, rect, 3);
}

}  // namespace

void TrnTexSetAmbient(TrnTexState* state, float value) {
    state->ambient = value;
    pRelight(state);
}
void TrnTexSetDiffuse(TrnTexState* state, float value) {
    state->diffuse = value;
    pRelight(state);
}

void TrnTexSetSunAngle(TrnTexState* state, float radians) {
    state->sunAngle = radians;
    state->sunDirection[0] = std::cos(radians);
    // The y part must stay 0: TrnTexBuildIntensity asserts it and TrnTexSampleIntensity leaves y
    // out of its dot product. The default angle 0.6981317 gives about (0.766, 0, 0.643).
    state->sunDirection[1] = 0.0f;
    state->sunDirection[2] = std::sin(radians);
    pRelight(state);
}

void TrnTexSetShadowColor565(TrnTexState* state, uint32_t rgb565) {
    // Bits above the low 16 are dropped and the colour is doubled, so 0xF800 becomes 0xF800F800.
    state->shadowColor = (rgb565 & 0xFFFF) | (rgb565 & 0xFFFF) << 16;
    pRelight(state);
}

void TrnTexSetVariant(TrnTexState* state, uint32_t variant) {
    if (state->variant == variant) return;
    Terrain* t = state->terrain;
    // Updates already pending run while the old variant is still stored; after the assignment they
    // would run against the new one.
    if (t) TrnUpdateRunPending(t);
    state->variant = variant;
    if (t) {
        const uint32_t rect[4] = {0, 0, t->chunksAcross, t->chunksDown};
        TrnUpdateRequeue(t, rect, 1);
        // Runs the update again at once, so the requeued grid is not left waiting for a later
        // call.
        TrnUpdateRunPending(t);
    }
}

void TrnTexSetShiny(TrnTexState* state, const char16_t* textureName, float strength, float scale,
                    float normalScale, float height) {
    state->shinyStrength = strength;
    state->shinyScale = scale;
    state->shinyNScale = normalScale;
    state->shinyHeight = height;
    state->shinyTextureName.Clear();
    HandleCloseSafe(state->shinyTexture);
    // Cleared before the name is looked at, so a null name leaves no closed handle behind.
    state->shinyTexture = nullptr;
    if (textureName != nullptr) {
        for (const char16_t* p = textureName; *p; ++p) state->shinyTextureName.Append(*p);
        state->shinyTextureName.Append(u'\0');
        state->shinyTexture = GrTextureCreateFromFile(textureName, 0);
    }
    // Must come last, since it publishes from the fields stored above.
    TrnTexPublishShiny(state);
}

void TrnTexSetTextureNames(TrnTexState* state, const char16_t* names, uint32_t count) {
    state->textureNames.Clear();
    state->textureCount = count;
    const char16_t* p = names;
    for (uint32_t i = 0; i < count; ++i) {
        for (; *p; ++p) state->textureNames.Append(*p);
        state->textureNames.Append(u'\0');
        // Steps over the terminator to the next name. The caller must supply count terminated
        // names: for count 2, "a" and "b" are stored as four characters, terminators included.
        ++p;
    }
    TrnTexSetTextures(state, count, names);
}

namespace {

void pCross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void pNormalize(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is instead of being divided by zero.
    if (len > 0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

}  // namespace

uint8_t TrnTexSampleIntensity(const float up[3], const float left[3], const float centre[3],
                              const float right[3], const float down[3], const float light[3]) {
    float u[3], l[3], r[3], d[3];
    for (uint32_t i = 0; i < 3; ++i) {
        u[i] = up[i] - centre[i];
        l[i] = left[i] - centre[i];
        r[i] = right[i] - centre[i];
        d[i] = down[i] - centre[i];
    }
    // The pairs go round the sample in an order that makes each cross product point up: on level
    // ground left x up has z = (-96) * (-96) = 9216. Reversing a pair would turn its normal
    // downward.
    const float* pairs[4][2] = {{l, u}, {u, r}, {r, d}, {d, l}};
    float n[3] = {0, 0, 0};
    for (auto& p : pairs) {
        float c[3];
        pCross(p[0], p[1], c);
        // Each of the four triangles counts equally, whatever its area.
        pNormalize(c);
        for (uint32_t i = 0; i < 3; ++i) n[i] += c[i];
    }
    pNormalize(n);
    float t = n[0] * light[0] + n[2] * light[2];
    // Written as a negated test so that a NaN also becomes 0; slopes facing away from the light
    // end up here too.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    float k = 1.0f - t;
    // The curve 1 - (1 - t)^4 brightens quickly at low angles: t = 0.5 gives 239, and level ground
    // under the default sun, t = 0.643, gives 251.
    return static_cast<uint8_t>(std::lround(255.0f * (1.0f - k * k * k * k)));
}

void TrnTexBuildIntensity(const uint32_t size[2], const float light[3], const uint8_t* heights,
                          Array<uint8_t>* out) {
    ASSERTMSG(light[1] == 0.0f, "TrnTex");
    const uint32_t w = size[0], h = size[1];
    // Work is done in whole tiles of 32 x 32 samples; a remainder of the size beyond a multiple of
    // 32 gets no output.
    const uint32_t tilesAcross = w / 32, tilesDown = h / 32;
    // Tile-major heights into a row-major array.
    Array<float> grid;
    // With the heights in plain rows, a neighbour in another tile is found by the same offset as
    // one in the same tile.
    grid.GrowCount(w * h);
    for (uint32_t ty = 0; ty < tilesDown; ++ty)
        for (uint32_t tx = 0; tx < tilesAcross; ++tx)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 32; ++x) {
                    // For a grid 64 samples wide, sample (33, 2) is read from index 1024 + 64 + 1
                    // = 1089 and goes to grid index 2 * 64 + 33 = 161.
                    uint32_t bits =
                        ByteLoad32(heights + 4 * ((ty * tilesAcross + tx) * 1024 + 32 * y + x));
                    float f;
                    std::memcpy(&f, &bits, 4);
                    grid[(32 * ty + y) * w + 32 * tx + x] = f;
                }
    uint32_t first = out->Count();
    out->GrowCount(first + tilesAcross * tilesDown * 1024);
    // Taken after the growth, which may move the storage; bytes already in out stay in front.
    uint8_t* dst = out->Data() + first;
    for (uint32_t y = 0; y < 32 * tilesDown; ++y)
        for (uint32_t x = 0; x < 32 * tilesAcross; ++x) {
            float c = grid[y * w + x];
            // At the edge of the map the missing neighbour takes the sample's own height, as if
            // the ground went on level.
            float hu = y > 0 ? grid[(y - 1) * w + x] : c;
            float hd = y + 1 < h ? grid[(y + 1) * w + x] : c;
            float hl = x > 0 ? grid[y * w + x - 1] : c;
            float hr = x + 1 < w ? grid[y * w + x + 1] : c;
            // Samples lie 96 units apart, in the same unit as the heights; a different spacing
            // would change every slope.
            const float up[3] = {0, -96, hu}, left[3] = {-96, 0, hl}, centre[3] = {0, 0, c},
                        right[3] = {96, 0, hr}, down[3] = {0, 96, hd};
            dst[((y / 32) * tilesAcross + x / 32) * 1024 + 32 * (y % 32) + x % 32] =
                TrnTexSampleIntensity(up, left, centre, right, down, light);
        }
}
