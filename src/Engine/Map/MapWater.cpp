// The map's water: chunk, waves, technique choice, generated textures, the
// disc, the per-frame transforms and the reflection pass.
#include "Engine/Map/MapWater.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSky.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/Map/Zn.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

#include "Engine/Map/MapWaterPrograms.inc"

constexpr float kTwoPi = 6.28318530718f;
// The four wave phases each make one full turn after this much elapsed time: phase 1, for example,
// repeats every 2.7 units. The periods share no small common multiple, so the sum of the waves
// takes long to repeat.
constexpr float kPeriods[4] = {1.37f, 2.7f, 6.73f, 21.96f};
constexpr uint32_t kLayer = 7;
// Two-sided, depth tested but not written (no 0x20): ground above the
// surface hides it.
constexpr uint32_t kMaterialFlags = 0x2C0;
constexpr uint32_t kCapBit16 = 0x10000;

// Module-wide animation state (shared by every water, as the frames share a clock).
struct State {
    // Phases are in radians and WaterAdvanceWaves wraps them below kTwoPi. The two offsets shift
    // the base pattern and the bump pattern in texture units, and grow with the wind in
    // WaterUpdate.
    float phase[4] = {};
    float colourOffset[2] = {};
    float bumpOffset[2] = {};
};

// The state is built on the first call and handed out by reference, so WaterShutdown can reset it
// by plain assignment.
State& pState() {
    static State state;
    return state;
}

// Index of the highest set bit, found by counting shifts until nothing is left: 1920 gives 10,
// since 1024 <= 1920 < 2048. Both 0 and 1 give 0, so a caller that must tell them apart checks
// first.
uint32_t pHighBit(uint32_t v) {
    uint32_t b = 0;
    while (v >>= 1) ++b;
    return b;
}

// Closes the handle if there is one and nulls it, so closing twice does no harm and a null field
// reads as "to be made". The resource code below relies on both.
void pClose(HHandle* h) {
    if (*h) HandleClose(*h);
    *h = nullptr;
}

// Stores the name with its terminating NUL. A null or empty name leaves the array empty, which
// pName turns back into null; that is how the rest of the code recognises "no texture named".
void pSetName(Array<char16_t>* to, const char16_t* name) {
    to->Clear();
    if (!name || !name[0]) return;
    for (const char16_t* p = name; *p; ++p) to->Append(*p);
    to->Append(0);
}

const char16_t* pName(const Array<char16_t>& a) { return a.Count() ? a.Data() : nullptr; }

// The i-th name of the frame block (32 NUL-terminated names).
const char16_t* pFrameName(const WaterState* w, uint32_t i) {
    // Walks the block string by string, stepping over each NUL. There is no bounds check, so i
    // must be below 32 and the block must hold all 32 names; WaterImport stores a block only when
    // it does.
    const char16_t* p = w->frameNames.Data();
    for (uint32_t k = 0; k < i; ++k) p += StrLenW(p) + 1;
    return p;
}

// Closes the model, the materials and the textures: the next update rebuilds them.
void pCloseAll(WaterState* w) {
    // The reflection target is left open on purpose of use: pMakeTarget keeps it when its size
    // still fits, so a change of texture or technique need not remake it. Whoever wants it gone
    // closes it separately, as WaterDestroy does.
    pClose(&w->model);
    pClose(&w->material);
    for (HHandle& m : w->frameMaterials) pClose(&m);
    pClose(&w->colourTexture);
    pClose(&w->rampTexture);
    for (HHandle& t : w->frameTextures) pClose(&t);
    pClose(&w->baseTexture);
    pClose(&w->bumpTexture);
    pClose(&w->spotTexture);
    // The null model together with this value makes the next WaterUpdate go through pChoose again.
    w->technique = WATER_TECHNIQUE_NONE;
}

// Techniques 1 to 4 sample the reflection target. Technique 0 does not, and WATER_TECHNIQUE_NONE
// must lie outside this range too.
bool pUsesTarget(uint32_t technique) { return technique >= 1 && technique <= 4; }

// A texture from per-level pixel rows (each level's bytes in one array).
HHandle pTextureFromLevels(uint32_t format, const uint32_t size[2], Array<Array<uint8_t>>& levels) {
    Array<const uint8_t*> table;
    for (Array<uint8_t>& l : levels) table.Append(l.Data());
    // The table of level pointers ends with a null entry. The pointers lead into the caller's
    // arrays, so levels must stay unchanged until the texture has been created.
    table.Append(nullptr);
    return GrTextureCreate(table.Data(), format, size, levels.Count(), GR_TEX_LEVEL_COUNT);
}

// The side of a mip level, at least 1 so that a narrow texture keeps a full chain: a side of 4
// gives 4, 2, 1 and then 1 for the remaining levels.
uint32_t pSide(uint32_t side, uint32_t level) {
    const uint32_t s = side >> level;
    return s ? s : 1;
}

HHandle pMakeRamp() {
    const uint32_t size[2] = {256, 4};
    Array<Array<uint8_t>> levels;
    // Nine levels take 256 down to 1 (256 >> 8). The height of 4 reaches 1 at level 2 and stays
    // there. The texel depends on x alone, so the rows of a level are equal.
    for (uint32_t l = 0; l < 9; ++l) {
        const uint32_t w = pSide(size[0], l), h = pSide(size[1], l);
        levels.Append(Array<uint8_t>());
        Array<uint8_t>& a = levels.Last();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) a.Append(WaterRampTexel(x, w));
    }
    return pTextureFromLevels(IMG_FORMAT_A8, size, levels);
}

HHandle pMakeSpot() {
    const uint32_t size[2] = {256, 256};
    Array<Array<uint8_t>> levels;
    // Every level is computed from the formula at its own size instead of being averaged down from
    // the level above.
    for (uint32_t l = 0; l < 9; ++l) {
        const uint32_t w = pSide(size[0], l), h = pSide(size[1], l);
        levels.Append(Array<uint8_t>());
        Array<uint8_t>& a = levels.Last();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) a.Append(WaterSpotTexel(x, y, w, h));
    }
    return pTextureFromLevels(IMG_FORMAT_L8, size, levels);
}

HHandle pMakeBump() {
    const uint32_t size[2] = {256, 256};
    Array<Array<uint8_t>> levels;
    float k = 1.0f;
    // The bump amplitude shrinks by a quarter per level, which flattens the distant surface: a
    // peak of 112 at level 0 becomes 84 at level 1 and about 11 at level 8.
    for (uint32_t l = 0; l < 9; ++l, k *= 0.75f) {
        const uint32_t w = pSide(size[0], l), h = pSide(size[1], l);
        levels.Append(Array<uint8_t>());
        Array<uint8_t>& a = levels.Last();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                int8_t t[2];
                WaterBumpTexel(x, y, w, h, k, t);
                // The two signed offsets are stored as raw bytes, du first and then dv, two bytes
                // a texel as the VU88 format expects.
                a.Append(uint8_t(t[0]));
                a.Append(uint8_t(t[1]));
            }
    }
    return pTextureFromLevels(IMG_FORMAT_VU88, size, levels);
}

// The parameters are in the byte order blue, green, red, alpha, the order the water's colour
// arrays use as well.
HHandle pSolid(uint8_t b, uint8_t g, uint8_t r, uint8_t a, uint32_t flags) {
    const uint8_t c[4] = {b, g, r, a};
    return GrTextureCreateSolidColor(c, flags);
}

// Remakes the reflection target for the screen; true when a new one was made.
bool pMakeTarget(WaterState* w) {
    uint32_t size[2];
    WaterCalcReflectionSize(w->reflectionDetail, GrDevGetSetting(nullptr, GR_SET_WIDTH),
                            GrDevGetSetting(nullptr, GR_SET_HEIGHT),
                            GrDevGetSetting(nullptr, GR_SET_VIDEO_MEMORY), size);
    // Nothing to do while the size holds, which makes this cheap enough to call on every update.
    if (w->reflectionTarget && size[0] == w->targetWidth && size[1] == w->targetHeight)
        return false;
    // From here on the result is true even if no target comes out of it. The old one is closed, so
    // materials that refer to it have to be rebuilt; pRemakeMaterial then finds the null target
    // and falls back to technique 0.
    pClose(&w->reflectionTarget);
    w->targetWidth = size[0];
    w->targetHeight = size[1];
    if (size[0] == 0 || size[1] == 0) return true;
    w->reflectionTarget = GrTextureCreateRenderTarget(size, 0);
    if (w->reflectionTarget) GrDevTouchTextures(nullptr, 1, &w->reflectionTarget);
    return true;
}

// Stage words of the fixed-function water (texture-stage records of
// GrMatCreateMultiPass): args pick texture (0x1 colour, 0x2 alpha), the part
// colour as texture factor (0x100 colour, 0x8 alpha) or the stage before.
constexpr uint32_t kArgsTexture = 0x3, kArgsBaseTint = 0x1 | 0x100 | 0x8, kArgsBump = 0x1;
constexpr uint32_t kOpSelect = 0, kOpModulate = 13, kOpModulate2x = 14, kOpSelectCurrent = 16,
                   kOpBumpEnv = 23;
// Stage flags: a texture transform (0x800), a projected lookup (0x1000) and
// clamped addressing (0x180) for the reflection target.
constexpr uint32_t kStageTransform = 0x800, kStageReflection = 0x800 | 0x1000 | 0x180;
constexpr uint32_t kViewPosition = 0xFFFFFFFFu, kNoTransform = 0xFFFFFFFFu;
// Source alpha over what lies behind (blend mode 7).
constexpr uint32_t kPassBlend = 7;

// One stage of a fixed-function water pass.
struct WaterStage {
    HHandle texture;
    uint32_t args, colorOp, alphaOp, flags, transform;
};

HHandle pPasses(uint32_t passes, const uint32_t* stageCounts, uint32_t n, const WaterStage* st) {
    HHandle tex[8];
    uint32_t args[8], colour[8], alpha[8], flags[8], uv[8], tr[8];
    // The local arrays hold eight stages over all passes together. The sum of stageCounts must
    // equal n, because the stages of the second pass follow directly after those of the first.
    ASSERT(n <= 8);
    for (uint32_t i = 0; i < n; ++i) {
        tex[i] = st[i].texture, args[i] = st[i].args, colour[i] = st[i].colorOp;
        // Every stage starts from the view-space position as its texture coordinate. The disc
        // therefore carries no texture coordinates, and the transform slots set in WaterUpdate do
        // all the mapping.
        alpha[i] = st[i].alphaOp, flags[i] = st[i].flags, uv[i] = kViewPosition;
        tr[i] = st[i].transform;
    }
    const uint32_t blend[2] = {kPassBlend, kPassBlend};
    return GrMatCreateMultiPass(passes, blend, stageCounts, n, args, tex, colour, alpha, flags, uv,
                                tr, kMaterialFlags, 0);
}

// Technique 1, frame i: the projected reflection tinted by the colour
// texture (its alpha the reflection's weight), then the base pattern tinted
// by the part colour (its alpha the pattern's weight) times the frame.
HHandle pFrameMaterial(WaterState* w, uint32_t i) {
    // The slots are a contract with WaterUpdate: 0 is the base pattern, 1 the projection of the
    // reflection, 2 the animated frame. The colour texture is a single colour, so it needs no
    // transform.
    const WaterStage st[4] = {
        {w->reflectionTarget, kArgsTexture, kOpSelect, kOpSelect, kStageReflection, 1},
        {w->colourTexture, kArgsTexture, kOpModulate, kOpSelect, 0, kNoTransform},
        {w->baseTexture, kArgsBaseTint, kOpModulate, kOpSelect, kStageTransform, 0},
        {w->frameTextures[i], 0x1, kOpModulate2x, kOpSelectCurrent, kStageTransform, 2},
    };
    // Two stages in each pass: the first two entries of st make the tinted reflection, the last
    // two the pattern laid over it.
    const uint32_t counts[2] = {2, 2};
    return pPasses(2, counts, 4, st);
}

// The technique's material (technique 1: frame 0's); null when it cannot be made.
HHandle pTechniqueMaterial(WaterState* w, uint32_t technique) {
    switch (technique) {
        case 0: {
            // The base pattern from the view-space position through transform 0.
            const uint32_t op = 7, flags = kStageTransform, uv = kViewPosition, tr = 0;
            return GrMatCreate(1, &w->baseTexture, &op, &flags, &uv, &tr, kMaterialFlags, 0);
        }
        case 1:
            // Without a target there is nothing to reflect. The null makes pChoose try the next
            // lower technique, and makes pRemakeMaterial drop to the plain surface.
            return w->reflectionTarget ? pFrameMaterial(w, 0) : nullptr;
        case 2: {
            if (!w->reflectionTarget) return nullptr;
            // As technique 1 with both lookups offset by the bump pattern
            // (slot 2: its texture transform and its bump matrix).
            const WaterStage st[5] = {
                {w->bumpTexture, kArgsBump, kOpBumpEnv, kOpSelectCurrent, kStageTransform, 2},
                {w->reflectionTarget, kArgsTexture, kOpSelect, kOpSelect, kStageReflection, 1},
                {w->colourTexture, kArgsTexture, kOpModulate, kOpSelect, 0, kNoTransform},
                {w->bumpTexture, kArgsBump, kOpBumpEnv, kOpSelectCurrent, kStageTransform, 2},
                {w->baseTexture, kArgsBaseTint, kOpModulate, kOpSelect, kStageTransform, 0},
            };
            // The first pass has three stages (bump, reflection, colour), the second two (bump,
            // base). A bump stage has to come directly before the lookup it displaces, which is
            // why the bump texture is listed twice.
            const uint32_t counts[2] = {3, 2};
            return pPasses(2, counts, 5, st);
        }
        case 3: {
            // The programmable surface: one pass of its own shaders over the
            // bump, the reflection target, the ramp and the base; transform
            // slots 0 to 2 as the fixed-function techniques use them.
            if (!w->reflectionTarget) return nullptr;
            // The order of the textures is fixed by the shader data, so it must change together
            // with kWaterMatReflect. The ramp takes the place the colour texture has in techniques
            // 1 and 2; the colours arrive as device constants instead.
            const HHandle t[4] = {w->bumpTexture, w->reflectionTarget, w->rampTexture,
                                  w->baseTexture};
            const uint32_t slots[3] = {0, 1, 2};
            return GrMatCreateShader(sizeof kWaterMatReflect, kWaterMatReflect, 4, t, 3, slots,
                                     kMaterialFlags);
        }
        case 4: {
            // Technique 3's pass, then the sun's spot added (transform slot 3).
            if (!w->reflectionTarget) return nullptr;
            // The first four textures match technique 3, with the spot added at the end, so slots
            // 0 to 2 keep their meaning.
            const HHandle t[5] = {w->bumpTexture, w->reflectionTarget, w->rampTexture,
                                  w->baseTexture, w->spotTexture};
            const uint32_t slots[4] = {0, 1, 2, 3};
            return GrMatCreateShader(sizeof kWaterMatSpecular, kWaterMatSpecular, 5, t, 4, slots,
                                     kMaterialFlags);
        }
        default:
            return nullptr;
    }
}

// Builds the disc's geometry for the current radius and wraps it in a new model with the current
// material. Must run after w->material is set and again whenever it is replaced, since the model
// is what gets drawn. Transforms and part colour set on the old model are lost and have to be set
// again.
void pMakeDisc(WaterState* w) {
    Array<float> v;
    v.GrowCount(WATER_DISC_VERTICES * 6);
    Array<uint16_t> ix;
    ix.GrowCount(WATER_DISC_INDICES);
    WaterBuildDisc(w->radius, v.Data(), ix.Data());
    HHandle g = GrGeosetCreate(WATER_DISC_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL, v.Data(),
                               WATER_DISC_INDICES, ix.Data(), 0);
    // The old model goes even when the new geometry fails, so a null model afterwards means the
    // water is not drawn.
    pClose(&w->model);
    if (g) {
        w->model = GrModelCreate(1, &g, &w->material, nullptr, nullptr);
        // Gives up this function's own handle to the geometry once the model has been made from
        // it.
        HandleClose(g);
    }
    if (w->model) GrModelSetLayer(w->model, kLayer);
}

// Makes the textures for every technique at once, before it is known which one will work, so that
// pChoose can try several in turn. pCloseUnused then drops the surplus.
void pMakeResources(WaterState* w) {
    w->colourTexture = GrTextureCreateSolidColor(w->colourTexColour, GR_TEX_LOCKABLE);
    w->rampTexture = pMakeRamp();
    // Without names the frames are mid grey. Their stage multiplies and doubles, and 2 * 128 / 255
    // is about 1.004, so a grey frame leaves the base pattern practically as it is.
    const bool named = w->frameNames.Count() != 0;
    for (uint32_t i = 0; i < WATER_FRAME_COUNT; ++i)
        w->frameTextures[i] =
            named ? GrTextureCreateFromFile(pFrameName(w, i), 0) : pSolid(0x80, 0x80, 0x80, 255, 0);
    w->baseTexture = pName(w->baseName) ? GrTextureCreateFromFile(pName(w->baseName), 0)
                                        : pSolid(0, 0, 0, 255, 0);
    // Without a name the bump pattern is computed, while a missing base name gives plain black.
    w->bumpTexture =
        pName(w->bumpName) ? GrTextureCreateFromFile(pName(w->bumpName), 0) : pMakeBump();
    pMakeTarget(w);
    w->spotTexture = pMakeSpot();
}

// Closes what the chosen technique does not use.
void pCloseUnused(WaterState* w) {
    const uint32_t t = w->technique;
    // Both parts belong to the condition: the comma joins them into one statement. The size is
    // zeroed along with the target, so no stale size is left behind.
    if (!pUsesTarget(t)) pClose(&w->reflectionTarget), w->targetWidth = w->targetHeight = 0;
    if (t != 1 && t != 2) pClose(&w->colourTexture);
    if (t != 1)
        for (HHandle& f : w->frameTextures) pClose(&f);
    if (t < 2) pClose(&w->bumpTexture);
    if (t < 3) pClose(&w->rampTexture);
    if (t != 4) pClose(&w->spotTexture);
}

// Picks the highest technique that works, starting from the wanted one, and builds everything for
// it. An entry of allowed that is cleared here stays cleared until WaterSetReflectionLevel turns
// the reflection off or on, so a failed technique is not tried again on every update.
void pChoose(WaterState* w, uint32_t wanted) {
    pMakeResources(w);
    const uint32_t caps = GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS);
    if (!(caps & kCapBit16))
        for (uint32_t t = 1; t < WATER_TECHNIQUES; ++t) w->allowed[t] = 0;
    // The two shader techniques need both of these device bits; with one missing, a wish for
    // technique 4 goes on to 2, then 1, then 0.
    if (!(caps & 0x1000) || !(caps & 0x100000)) w->allowed[3] = w->allowed[4] = 0;
    // Reflection level 0 leaves only the plain surface. WaterSetReflectionLevel sets these entries
    // again when the level leaves 0.
    if (w->reflectionLevel == 0)
        for (uint32_t t = 1; t < WATER_TECHNIQUES; ++t) w->allowed[t] = 0;
    // Counts from wanted down to 0 inclusive; testing before the decrement keeps the unsigned
    // counter from wrapping past 0. With wanted = 2 the order is 2, 1, 0.
    for (uint32_t t = wanted + 1; t-- > 0;) {
        if (!w->allowed[t]) continue;
        HHandle m = pTechniqueMaterial(w, t);
        // A material that can be created may still be refused by the device, so it is precached
        // before it is accepted. Technique 0 skips this test, being the last resort.
        if (t != 0 && (!m || !GrDevPrecacheMaterial(nullptr, m))) {
            if (m) HandleClose(m);
            w->allowed[t] = 0;
            continue;
        }
        if (!m) continue;
        w->material = m;
        w->technique = t;
        break;
    }
    if (w->technique == WATER_TECHNIQUE_NONE) return;
    if (w->technique == 1) {
        // A second handle to the same material, because material and frameMaterials[0] are closed
        // separately.
        w->frameMaterials[0] = HandleDuplicate(w->material);
        for (uint32_t i = 1; i < WATER_FRAME_COUNT; ++i)
            w->frameMaterials[i] = pFrameMaterial(w, i);
        w->frameIndex = 0;
    }
    // Comes after the frame materials are made, since those read w->frameTextures, and before the
    // disc, which needs only the material.
    pCloseUnused(w);
    pMakeDisc(w);
}

// Rebuilds the material of the current technique after one of its textures was replaced, then the
// model with it. The technique can drop to 0 on the way and the model can end up null, so callers
// must read both again afterwards.
void pRemakeMaterial(WaterState* w) {
    pClose(&w->material);
    for (HHandle& m : w->frameMaterials) pClose(&m);
    w->material = pTechniqueMaterial(w, w->technique);
    // The other 31 frames refer to the same target and colour texture as frame 0, so they have to
    // be remade along with it.
    if (w->technique == 1 && w->material) {
        w->frameMaterials[0] = HandleDuplicate(w->material);
        for (uint32_t i = 1; i < WATER_FRAME_COUNT; ++i)
            w->frameMaterials[i] = pFrameMaterial(w, i);
    }
    if (!w->material) {
        // The target is gone (a screen too small): the plain surface stays.
        w->technique = 0;
        pClose(&w->baseTexture);
        w->baseTexture = pName(w->baseName) ? GrTextureCreateFromFile(pName(w->baseName), 0)
                                            : pSolid(0, 0, 0, 255, 0);
        w->material = pTechniqueMaterial(w, 0);
    }
    pMakeDisc(w);
}

// Holds an alpha within 1 to 254: 0 becomes 1, 255 becomes 254. The colour texture and the
// waterAbsorption constant both go through it, so the fixed-function and the shader techniques get
// the same weight.
uint8_t pClampAlpha(uint8_t a) { return a < 1 ? 1 : (a > 254 ? 254 : a); }

uint32_t pColour(const uint8_t c[4]) { return ByteLoad32(c); }

// A device constant of the programmable surface (the id kept for its users).
void pSetConstant(uint32_t* id, const char* name, const float value[4]) {
    *id = GrMatConstGetId(name);
    GrDevSetConstant(nullptr, *id, value);
}

// Texture transform: identity, translate, scale, inverse view.
void pPatternTransform(HHandle model, uint32_t slot, const float offset[2], float scale) {
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    const Vector3 t{offset[0], offset[1], 0.0f}, s{scale, scale, scale};
    GrTransTranslate(GR_STACK_TEXTURE, &t);
    GrTransScale3(GR_STACK_TEXTURE, &s);
    // The texture coordinate is a view-space position; the inverse view takes it back to map
    // space. Without this step the pattern would stick to the camera instead of the water.
    GrTransMultiplyInverseView(GR_STACK_TEXTURE);
    // The model takes the matrix on top of the stack, so this has to happen between push and pop.
    // The pop then leaves the stack as it was found, as in the helpers below.
    GrModelSetTexTransform(model, slot);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// The reflection target over the view: a view-space point (x, y, z) lands
// at u = 0.5 + 0.5 x / (a z), v = 0.5 + 0.5 y / (b z) with a and b the
// visible extent's ratios, so v runs upward as the mirrored image does.
void pProjectTransform(HHandle model, uint32_t slot) {
    float ratio[2] = {1.0f, 1.0f};
    GrTransGetProjScale(ratio);
    // A ratio of zero or less would divide by zero or flip the image; 1 stands in for it.
    const float a = ratio[0] > 0.0f ? ratio[0] : 1.0f, b = ratio[1] > 0.0f ? ratio[1] : 1.0f;
    // The third row copies z for the projected lookup to divide by. A point at the right edge of
    // the view has x = a z, so u = (0.5 z + 0.5 z) / z = 1; one in the middle has x = 0 and u =
    // 0.5.
    const float row0[4] = {0.5f / a, 0.0f, 0.5f, 0.0f}, row1[4] = {0.0f, 0.5f / b, 0.5f, 0.0f},
                row2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransMultiply(GR_STACK_TEXTURE, row0, row1, row2);
    GrModelSetTexTransform(model, slot);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// The sun's spot over the view: the sun seen from the focus at the disc's
// radius, mirrored at the surface, lands at the view point (X, Y) (x / (a z),
// y / (b z)); a surface point at (x, y, z) reads the spot at
// 0.5 + 0.5 s (x / (a z) - X), likewise in v, with s = 1 / (2 size).
void pSpotTransform(HHandle model, uint32_t slot, const Vector3& focus, const Vector3& sun,
                    float radius, float surfaceZ, float size) {
    // Steps from the focus against the sun direction, which therefore points the way the light
    // travels, away from the sun.
    Vector3 p{focus.x - radius * sun.x, focus.y - radius * sun.y, focus.z - radius * sun.z};
    // Mirrors the height at the surface: with surfaceZ = -100 and the sun at z = -5000 the image
    // lies at 4800, as far below the water as the sun is above it.
    p.z = 2.0f * surfaceZ - p.z;
    GrTransTransformPoints(GR_STACK_VIEW, 0, 1, &p);
    float ratio[2] = {1.0f, 1.0f};
    GrTransGetProjScale(ratio);
    const float a = ratio[0] > 0.0f ? ratio[0] : 1.0f, b = ratio[1] > 0.0f ? ratio[1] : 1.0f;
    // Behind the eye, or of no size, the spot lies off the surface (its
    // clamped border is black).
    float x = 1000.0f, y = 1000.0f;
    // Only a point in front of the eye can be projected. The result runs from -1 to 1 across the
    // view.
    if (p.z > 0.0f) x = p.x / (a * p.z), y = p.y / (b * p.z);
    const float s = size > 0.0f ? 1.0f / (2.0f * size) : 1000.0f;
    // With size = 0.1, s is 5 and the texture covers 0.2 to either side of the spot's centre in
    // that -1 to 1 range. The constant part is multiplied by z in the third column, so it survives
    // the later division by z.
    const float row0[4] = {0.5f * s / a, 0.0f, 0.5f - 0.5f * s * x, 0.0f},
                row1[4] = {0.0f, 0.5f * s / b, 0.5f - 0.5f * s * y, 0.0f},
                row2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransMultiply(GR_STACK_TEXTURE, row0, row1, row2);
    GrModelSetTexTransform(model, slot);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// The bump matrix of the bump lookups (transform stack 4): a scale.
void pBumpMatrix(HHandle model, uint32_t slot, float scale) {
    GrTransPush(GR_STACK_SPARE);
    GrTransIdentity(GR_STACK_SPARE);
    const Vector3 s{scale, scale, scale};
    GrTransScale3(GR_STACK_SPARE, &s);
    GrModelSetAuxTransform(model, slot);
    GrTransPop(GR_STACK_SPARE, 1);
}

}  // namespace

// ---- Pieces ------------------------------------------------------------------------

float WaterGetWaveSum() {
    // Adds three waves, the slower ones being the higher. The result stays within -1.5 to 1.5, the
    // sum of the weights, and WaterUpdate turns it into the height of the whole surface.
    const State& s = pState();
    return 0.25f * std::sin(s.phase[1]) + 0.5f * std::sin(s.phase[2]) +
           0.75f * std::sin(s.phase[3]);
}

void WaterAdvanceWaves(float elapsed) {
    State& s = pState();
    for (int i = 0; i < 4; ++i) {
        // After an elapsed time equal to the period the phase has gone one full turn. Wrapping
        // keeps the values small, so the sine stays precise however long the program runs.
        s.phase[i] += elapsed * kTwoPi / kPeriods[i];
        // A long pause is wrapped whole, not only by one turn.
        if (s.phase[i] >= kTwoPi) s.phase[i] = std::fmod(s.phase[i], kTwoPi);
    }
}

void WaterCalcReflectionSize(uint32_t detail, uint32_t screenWidth, uint32_t screenHeight,
                             uint32_t videoMemory, uint32_t out[2]) {
    // A size of 0 x 0 means "no target", and pMakeTarget treats it so. Sides below 2 must leave
    // here: with a side of 1 the high bit is 0, and the shift by bw - 1 below would be invalid.
    out[0] = out[1] = 0;
    if (screenWidth < 2 || screenHeight < 2) return;
    // High detail needs at least 64 MB of video memory; with less, the low sizes are used.
    if (detail == 1 && videoMemory < 0x4000000u) detail = 0;
    const uint32_t bw = pHighBit(screenWidth), bh = pHighBit(screenHeight);
    uint32_t w, h;
    if (detail == 1) {
        // The largest power of two within the screen, then capped. A 1920 x 1080 screen gives 1024
        // x 1024, capped to 1024 x 512.
        w = 1u << bw, h = 1u << bh;
        if (w > 1024) w = 1024;
        if (h > 512) h = 512;
    } else {
        // Half of that power of two with lower caps: 1920 x 1080 gives 512 x 512, capped to 512 x
        // 256.
        w = 1u << (bw - 1), h = 1u << (bh - 1);
        if (w > 512) w = 512;
        if (h > 256) h = 256;
    }
    // The target is no higher than wide and at most eight times as wide as high. A 1024 x 64
    // screen at high detail is cut to 512 x 64.
    if (h > w) h = w;
    if (w > 8 * h) w = 8 * h;
    out[0] = w;
    out[1] = h;
}

// Writes a centre vertex, then 16 rings of 24 vertices: 385 vertices of six floats, and 2142
// indices. The caller provides room for both; pMakeDisc sizes its arrays by the WATER_DISC
// constants. The highest index is 384, well within 16 bits.
void WaterBuildDisc(float radius, float* v, uint16_t* ix) {
    auto put = [&](uint32_t i, float x, float y) {
        float* p = v + i * 6;
        // Position, then a normal of (0, 0, -1), which points up because z grows downward.
        p[0] = x, p[1] = y, p[2] = 0.0f, p[3] = 0.0f, p[4] = 0.0f, p[5] = -1.0f;
    };
    put(0, 0.0f, 0.0f);
    for (uint32_t r = 0; r < 16; ++r) {
        // Squaring t packs the rings near the centre and spreads them outward. At a radius of
        // 33941, ring 1 lies about 151 units out, ring 8 about 9654 and ring 15 at the full
        // radius.
        const float t = float(r) / 15.0f, rr = t * t * radius;
        for (uint32_t s = 0; s < 24; ++s) {
            // The 24th vertex of a ring repeats the first. The remainder makes its angle exactly 0
            // instead of nearly a full turn, so the seam closes without a gap.
            const float a = kTwoPi * float(s % 23) / 23.0f;
            put(1 + 24 * r + s, std::cos(a) * rr, std::sin(a) * rr);
        }
    }
    uint32_t n = 0;
    for (uint32_t s = 0; s < 23; ++s) {
        ix[n++] = 0, ix[n++] = uint16_t(s + 2), ix[n++] = uint16_t(s + 1);
    }
    ix[n++] = 0, ix[n++] = 1, ix[n++] = 24;
    // Two triangles for each of the 23 quads between neighbouring rings; b + 24 and a + 24 are the
    // same places one ring further out. This gives 15 * 23 * 6 = 2070 indices, plus 72 from the
    // centre fan.
    for (uint32_t r = 0; r < 15; ++r)
        for (uint32_t s = 0; s < 23; ++s) {
            const uint16_t a = uint16_t(1 + 24 * r + s), b = uint16_t(a + 1);
            ix[n++] = a, ix[n++] = b, ix[n++] = uint16_t(b + 24);
            ix[n++] = a, ix[n++] = uint16_t(b + 24), ix[n++] = uint16_t(a + 24);
        }
    ASSERT(n == WATER_DISC_INDICES);
}

// Falls steeply from 255 on the left: halfway across, f = 1.5 and 255 / 1.5^8 is about 9.9, stored
// as 9. The last texel of a 256-wide level is 1.
uint8_t WaterRampTexel(uint32_t x, uint32_t width) {
    const double f = 1.0 + double(x) / double(width);
    return uint8_t(std::floor(255.0 / std::pow(f, 8.0)));
}

uint8_t WaterSpotTexel(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const double u = double(x) / width - 0.5, v = double(y) / height - 0.5;
    const double r = std::sqrt(u * u + v * v);
    // Bright in the middle and quickly dark: 255 at the centre, 3 at a quarter of the width from
    // it. At the border it rounds down to 0, which clamped lookups outside the texture depend on.
    // In the corners the base turns negative, but the even power keeps the result tiny and
    // positive.
    double value = 255.0 * std::pow(1.0 - 1.6666666 * r, 8.0);
    if (value < 0.0) value = 0.0;
    if (value > 255.0) value = 255.0;
    return uint8_t(std::floor(value));
}

void WaterBumpTexel(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float k,
                    int8_t out[2]) {
    const double u = double(x) / width - 0.5, v = double(y) / height - 0.5;
    // Four waves across the texture in three directions, the last two running along the same
    // diagonal. du takes their cosines and dv their sines, with the same weights.
    const double a1 = (0.85 * u - v) * 150.0, a2 = (0.85 * v - u) * 80.0, a3 = (u + v) * 140.0,
                 a4 = (u + v) * 55.0;
    const double du =
        k * (24 * std::cos(a3) + 32 * std::cos(a2) + 24 * std::cos(a1) + 32 * std::cos(a4));
    const double dv =
        k * (24 * std::sin(a3) + 32 * std::sin(a2) + 24 * std::sin(a1) + 32 * std::sin(a4));
    // At most 112 in size: always a signed byte.
    out[0] = int8_t(std::nearbyint(du));
    out[1] = int8_t(std::nearbyint(dv));
}

// ---- State -------------------------------------------------------------------------

WaterState* WaterCreateDefault() {
    // Touches no device: textures, material and model stay null until the first WaterUpdate that
    // finds one. All techniques start out allowed.
    WaterState* w = new WaterState{};
    for (uint32_t& a : w->allowed) a = 1;
    std::memset(w->colourTexColour, 0xC0, 4);
    w->radius = WATER_DEFAULT_RADIUS;
    w->reflectionDetail = 1;
    w->reflectionLevel = 2;
    w->technique = WATER_TECHNIQUE_NONE;
    w->drawn = 1;
    return w;
}

WaterState* WaterImport(uint32_t size, const uint8_t* data, const char16_t* names) {
    WaterState* w = WaterCreateDefault();
    // An empty chunk keeps the default of high detail. A chunk with data starts from low detail,
    // and only a readable one of the known version with a detail of 0 or 1 can change that.
    if (size != 0) {
        ByteReader r(data, size);
        const uint32_t version = r.U32();
        const uint32_t detail = r.U8();
        w->reflectionDetail = 0;
        if (r.Ok() && version == WATER_CHUNK_VERSION) {
            if (detail <= 1)
                w->reflectionDetail = detail;
            else
                LogPrintfA(kLogError, "Water: reflection detail %u unknown, low detail used",
                           detail);
        }
    }
    // The 32 frame names; fewer leave the plain grey frames.
    uint32_t count = 0;
    const char16_t* p = names;
    Array<char16_t> block;
    // Reads NUL-terminated names up to an empty one, or up to 32. Each is copied with its NUL, the
    // layout pFrameName walks over.
    while (p && *p && count < WATER_FRAME_COUNT) {
        const size_t n = StrLenW(p);
        for (size_t i = 0; i <= n; ++i) block.Append(p[i]);
        p += n + 1;
        ++count;
    }
    // All or nothing: a shorter block is dropped, because pFrameName would run past its end.
    if (count == WATER_FRAME_COUNT)
        w->frameNames = static_cast<Array<char16_t>&&>(block);
    else
        LogPrintfA(kLogError, "Water: %u of 32 frame names, plain frames used", count);
    return w;
}

void WaterDestroy(WaterState* w) {
    if (!w) return;
    pCloseAll(w);
    // pCloseAll leaves the target open, so it is closed here.
    pClose(&w->reflectionTarget);
    delete w;
}

float WaterGetSurfaceZ(const WaterState* w) { return w->surfaceZ; }

void WaterSetBaseTexture(WaterState* w, const char16_t* name) {
    // Closing everything makes the next WaterUpdate load the new texture. It also means a full
    // rebuild, so callers should come here only when the name has really changed, as
    // MapWaterUpdate ensures.
    pCloseAll(w);
    pSetName(&w->baseName, name);
}

void WaterSetBumpTexture(WaterState* w, const char16_t* name) {
    pCloseAll(w);
    pSetName(&w->bumpName, name);
}

void WaterSetReflectionLevel(WaterState* w, uint32_t level) {
    if (level == w->reflectionLevel) return;
    // Only a step to or from 0 affects the resources; going from 1 to 3 just stores the number.
    // The levels above 0 differ in what MapWaterDrawReflection draws.
    const bool rebuild = (level == 0) != (w->reflectionLevel == 0);
    w->reflectionLevel = level;
    if (!rebuild) return;
    // Gives every technique another chance, including those that failed earlier. pChoose clears
    // them again if the new level is 0 or the device cannot do them.
    for (uint32_t t = 1; t < WATER_TECHNIQUES; ++t) w->allowed[t] = 1;
    pCloseAll(w);
    pClose(&w->reflectionTarget);
    w->targetWidth = w->targetHeight = 0;
}

// The water's step for one frame. It moves the waves, makes sure the right technique and its
// resources exist, then hands the model its colours, transforms and constants. It sets *reflect to
// tell the caller whether a reflection pass is worth drawing. The order matters, since steps 2 and
// 3 may replace the model that later lines write to.
void WaterUpdate(WaterState* w, const Vector3* focus, float elapsed, const Vector3* sunDirection,
                 const uint8_t sunColour[3], const WaterParams* p, uint32_t* reflect) {
    ASSERT(w && focus && sunDirection && sunColour && p && reflect);
    State& s = pState();
    // 1. Waves.
    WaterAdvanceWaves(elapsed);
    // Runs without a device too, so the height is valid in any case. The swing is 3 * w[0] to
    // either side: with w[0] = 10 and level = 100 the surface moves between -130 and -70.
    w->surfaceZ = 2.0f * p->w[0] * WaterGetWaveSum() - p->level;

    // 2. The technique.
    uint32_t wanted = p->w[2] > 0.0f ? 2u : 1u;
    if (p->w[6] > 0.0f) wanted = p->w[7] != 0.0f ? 4u : 3u;
    // A technique that fell back is kept as long as the wanted one is not allowed; otherwise
    // everything would be rebuilt on each update. A changed radius needs a new disc regardless.
    if ((w->technique != wanted && w->allowed[wanted]) || w->radius != p->radius) {
        pCloseAll(w);
        w->radius = p->radius;
    }
    if (GrDevExists()) {
        if (w->model) {
            // Catches a change of screen size: pMakeTarget returns true once the target was
            // replaced, and the materials must then follow.
            if (pUsesTarget(w->technique) && pMakeTarget(w)) pRemakeMaterial(w);
        } else {
            pChoose(w, wanted);
        }
    }

    // 3. Surface and constants.
    w->drawn = (p->colour1[3] != 0 || p->colour2[3] != 0) ? 1u : 0u;
    *reflect = 0;
    // Water that is not drawn leaves here, with *reflect already 0. Its patterns stand still
    // meanwhile, while the waves above go on.
    if (!w->drawn || !w->model) return;
    // The colour texture first: refilling it remakes the model, which then
    // takes this frame's colour and transforms below.
    if ((w->technique == 1 || w->technique == 2) && w->colourTexture) {
        const uint8_t c[4] = {p->colour1[0], p->colour1[1], p->colour1[2],
                              pClampAlpha(p->colour1[3])};
        // Compares first, because a new colour means a new texture, material and model. With an
        // unchanged colour none of that happens.
        if (std::memcmp(c, w->colourTexColour, 4) != 0) {
            std::memcpy(w->colourTexColour, c, 4);
            pClose(&w->colourTexture);
            w->colourTexture = GrTextureCreateSolidColor(c, GR_TEX_LOCKABLE);
            pRemakeMaterial(w);
            // The rebuild may have failed, and the lines below need a model.
            if (!w->model) return;
        }
    }
    const uint32_t c2 = pColour(p->colour2);
    // The part colour tints the base pattern in the fixed-function techniques. Techniques 3 and 4
    // also get colour2 as the waterPattern constant.
    GrModelSetPartColor(w->model, 0, &c2);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{0.0f, 0.0f, w->surfaceZ};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(w->model, 0);
    GrTransPop(GR_STACK_WORLD, 1);

    // The offset is summed up step by step and not computed from the total time, so a change of
    // wind or speed bends the drift without making the pattern jump.
    s.colourOffset[0] += elapsed * p->w[5] * 0.01f * p->windX;
    s.colourOffset[1] += elapsed * p->w[5] * 0.01f * p->windY;
    pPatternTransform(w->model, 0, s.colourOffset, p->w[4] * 0.00025f);
    // Read only now, because pRemakeMaterial above may have lowered the technique to 0.
    const uint32_t t = w->technique;
    if (pUsesTarget(t)) {
        pProjectTransform(w->model, 1);
        if (t == 1) {
            const float none[2] = {0.0f, 0.0f};
            // The animated frames stay in place: their movement comes from switching materials
            // further down.
            pPatternTransform(w->model, 2, none, p->w[1] * 0.001f);
        } else {
            // The bump pattern drifts against the sign of the base pattern's offset, so the two
            // slide over each other.
            s.bumpOffset[0] -= elapsed * p->w[3] * 0.02f * p->windX;
            s.bumpOffset[1] -= elapsed * p->w[3] * 0.02f * p->windY;
            pPatternTransform(w->model, 2, s.bumpOffset, p->w[1] * 0.0005f);
            pBumpMatrix(w->model, 2, p->w[2] * 0.04f);
            // The spot pass names slot 3 beside the bump's: it holds the bump
            // matrix too.
            if (t == 4) pBumpMatrix(w->model, 3, p->w[2] * 0.04f);
        }
    }
    if (t == 4) {
        pSpotTransform(w->model, 3, *focus, *sunDirection, p->radius, w->surfaceZ, p->w[8]);
        const float k = p->w[7] / 255.0f;
        // The sun colour comes as blue, green, red and the constant wants red first, hence the
        // reversed indices. Values above 1 are possible: a channel of 255 with w[7] = 2 gives 2.0.
        const float specular[4] = {sunColour[2] * k, sunColour[1] * k, sunColour[0] * k, 1.0f};
        pSetConstant(&w->constIds[3], "waterSpecularColor", specular);
    }
    if (t == 3 || t == 4) {
        const float k = 1.0f / 255.0f;
        const uint8_t* a = p->colour1;
        const uint8_t* c = p->colour2;
        // Same reversal of the byte order as for the sun, with the alpha held within 1 to 254.
        const float absorption[4] = {a[2] * k, a[1] * k, a[0] * k, pClampAlpha(a[3]) * k};
        const float pattern[4] = {c[2] * k, c[1] * k, c[0] * k, c[3] * k};
        const float fresnel[4] = {p->w[6], p->w[6], p->w[6], p->w[6]};
        pSetConstant(&w->constIds[0], "waterAbsorption", absorption);
        pSetConstant(&w->constIds[1], "waterFresnel", fresnel);
        pSetConstant(&w->constIds[2], "waterPattern", pattern);
    }
    if (t == 1 && p->w[1] != 0.0f) {
        // All 32 frames pass in 3 units of elapsed time. From position 0, an elapsed time of 0.75
        // leads to 8.0 and so to frame 8.
        w->frameMaterialPosition =
            std::fmod(w->frameMaterialPosition + elapsed * 32.0f / 3.0f, 32.0f);
        const uint32_t index = uint32_t(w->frameMaterialPosition) % WATER_FRAME_COUNT;
        // The material is switched only when the whole frame number changes, not on every update.
        if (index != w->frameIndex) {
            w->frameIndex = index;
            ASSERT(w->frameMaterials[index] != nullptr);
            GrModelSetPartMaterial(w->model, 0, w->frameMaterials[index]);
        }
    }
    // 4. The reflection is wanted when the surface can show it.
    *reflect = (pUsesTarget(t) && p->colour1[3] != 0 && p->colour2[3] != 255) ? 1u : 0u;
}

void WaterAddToDrawList(WaterState* w, Array<HHandle>* list) {
    if (!w->drawn || !w->model) return;
    list->Append(w->model);
}

// Draws the given models into the reflection target and puts the screen back. The caller must have
// set the mirrored cameras already, and surfaceZ must come from this frame's WaterUpdate. With no
// models the target is still cleared, so no old image remains.
void WaterRenderReflection(WaterState* w, uint32_t count, const HHandle* models) {
    if (!w->reflectionTarget || !GrDevExists()) return;
    GrDevEndScene(nullptr);
    GrDevSetRenderTarget(nullptr, w->reflectionTarget, 1);
    // Keeps what lies above the surface, with one unit of margin.
    const float plane[1][4] = {{0.0f, 0.0f, -1.0f, w->surfaceZ + 1.0f}};
    GrDevSetClipPlanes(nullptr, 1, plane);
    GrDevClear(nullptr, 2, nullptr);
    if (count) GrDevDrawModels(nullptr, count, models, 0);
    GrDevEndScene(nullptr);
    // Target and clip plane are both reset; a plane left on would cut the main scene at the water
    // as well.
    GrDevSetRenderTarget(nullptr, nullptr, 1);
    GrDevSetClipPlanes(nullptr, 0, nullptr);
}

// Resets the shared animation only. The waters themselves are freed by WaterDestroy.
void WaterShutdown() { pState() = State{}; }

// ---- Map chunk ---------------------------------------------------------------------

void WaterChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    // The map owns one water at a time, and an existing one would be lost here. WaterChunkFree
    // nulls the pointer so that a later create or import finds it empty.
    ASSERT(map->water == nullptr);
    map->water = WaterCreateDefault();
}

void WaterChunkFree(uint32_t, Map* map) {
    WaterDestroy(static_cast<WaterState*>(map->water));
    map->water = nullptr;
}

uint32_t WaterChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                          const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(map->water == nullptr);
    // Missing data is passed on as size 0, which gives a water with default settings instead of a
    // failure.
    map->water = WaterImport(data ? size : 0, data, deps);
    return 1;
}

// ---- The map's share ---------------------------------------------------------------

void MapWaterUpdate(Map* map, float elapsed, const Vector3* focus) {
    // Brings the environment's current settings to the water once a frame, and the wish for a
    // reflection back to the environment. It must run before MapWaterDrawReflection, which uses
    // the surface height set here.
    WaterState* w = static_cast<WaterState*>(map->water);
    EnvState* env = static_cast<EnvState*>(map->environment);
    if (!w || !env) return;
    WaterSetReflectionLevel(w, MapGetPref(MAP_PREF_REFLECTION));
    const EnvSettings& c = env->current;
    // The names the water was last given; a change rebuilds it.
    auto same = [](const Array<char16_t>& held, const char16_t* name) {
        const char16_t* h = pName(held);
        // Null and empty names count as equal. Otherwise an unnamed texture would look changed on
        // every frame and rebuild the water each time.
        if (!h || !name || !name[0]) return !h && (!name || !name[0]);
        return StrCmpW(h, name) == 0;
    };
    if (!same(w->baseName, c.waterTexture[0])) WaterSetBaseTexture(w, c.waterTexture[0]);
    if (!same(w->bumpName, c.waterTexture[1])) WaterSetBumpTexture(w, c.waterTexture[1]);
    WaterParams p{};
    p.level = c.waterLevel;
    p.radius = 33941.0f;
    for (int i = 0; i < 9; ++i) p.w[i] = c.waterValues[i];
    const float wx = env->windDirection.x, wy = env->windDirection.y;
    // The wind gives only a direction here; the speeds come from the water values. A wind of (3,
    // 4) becomes (0.6, 0.8), and still air becomes (1, 0), so the patterns keep drifting.
    const float len = std::sqrt(wx * wx + wy * wy);
    p.windX = len > 0.0f ? wx / len : 1.0f;
    p.windY = len > 0.0f ? wy / len : 0.0f;
    std::memcpy(p.colour1, c.waterColour1, 4);
    std::memcpy(p.colour2, c.waterColour2, 4);
    uint8_t sun[3];
    for (int i = 0; i < 3; ++i) {
        const float v = float(c.sunColour[i]) * c.sunIntensity;
        // Rounded and held within a byte: 200 at intensity 1.5 would be 300 and becomes 255, a
        // negative value becomes 0. The test against 254.5 comes first, so large values do not
        // reach the conversion.
        sun[i] = uint8_t(v < 254.5f ? std::lround(v < 0.0f ? 0.0f : v) : 255);
    }
    const Vector3 sunDirection = EnvGetSunDirection(env);
    uint32_t reflect = 0;
    WaterUpdate(w, focus, elapsed, &sunDirection, sun, &p, &reflect);
    // Stored on the environment, so the reflection pass can ask there whether it is needed.
    env->waterVisible = reflect;
}

void MapWaterDrawReflection(Map* map, uint32_t count, const HHandle* models, float elapsed) {
    WaterState* w = static_cast<WaterState*>(map->water);
    EnvState* env = static_cast<EnvState*>(map->environment);
    if (!w || !env || !EnvGetWaterVisible(env)) return;
    // Level 0 keeps the plain surface, which reads no reflection.
    const uint32_t level = MapGetPref(MAP_PREF_REFLECTION);
    if (level == 0) return;
    const uint32_t flags = EnvGetWaterFlags(env);
    const float h = w->surfaceZ;
    // Borrows the map's own draw list. It must arrive empty and is emptied at the end, so this
    // pass cannot run while the list is being filled for the main view.
    Array<HHandle>& list = map->drawList;
    ASSERT(list.Count() == 0);
    // The scene seen from the eye mirrored below the surface.
    pMapSetCamera(MAP_CAMERA_MIRROR, &map->lastEye, &map->lastTarget, &map->lastUp, h);
    // Level 3 reflects everything whatever the flags say, level 2 follows the flags, and level 1
    // can add only the terrain, through flag 4.
    if (level >= 2 && ((flags & 2) || level == 3)) {
        if (map->props) PropsUpdate(map->props, 1, elapsed, map->frameCount, &list, nullptr);
        if (map->zones)
            ZnRender(map->zones, 1, elapsed, EnvGetWindFactor(env), map->frameCount, &list);
    }
    if (level >= 2 && ((flags & 1) || level == 3))
        for (uint32_t i = 0; i < count; ++i) list.Append(models[i]);
    // Done before the camera changes below, so these models keep the mirrored camera set above.
    if (list.Count()) GrModelListSetCamera(list.Count(), list.Data());
    if (((level >= 1 && (flags & 4)) || level == 3) && map->terrain)
        TrnUpdateCollectModels(map->terrain, 1, &list);
    MapHandOccluders(map);
    // The clouds, sky and fireworks from the levelled mirrored eye.
    const uint32_t before = list.Count();
    EnvRender(env, &map->lastEye, &list);
    pMapSetCamera(MAP_CAMERA_LEVEL | MAP_CAMERA_MIRROR, &map->lastEye, &map->lastTarget,
                  &map->lastUp, h);
    if (list.Count() > before) GrModelListSetCamera(list.Count() - before, list.Data() + before);
    WaterRenderReflection(w, list.Count(), list.Data());
    // Takes back the two views, one for each pMapSetCamera call above; the counts must stay in
    // step.
    GrTransPop(GR_STACK_VIEW, 2);
    list.Clear();
}

void MapWaterAddToDrawList(Map* map, Array<HHandle>* list) {
    if (map->water) WaterAddToDrawList(static_cast<WaterState*>(map->water), list);
}
