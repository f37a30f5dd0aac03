/*
 * Shares a small pool of render-target textures among the shadows nearest the viewer and gives the
 * rest a round blob. AvShadowInit derives the sun's angles and the darkness and builds the pool;
 * AvShadowCharStep then creates, advances and closes the shadow of one agent. AvShadowAssign sorts
 * the ranked shadows and starts a fade-out on those that must gain or lose a texture,
 * AvShadowUpdate runs the fades, and AvShadowCompleteSwaps exchanges the textures once they have
 * ended. The steps share one AvShadowState, where a texture is held as an index into the pool.
 */
#include "Products/Zv/Av/AvShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvTrigger.h"

namespace {

constexpr uint32_t kBlobFile = 9087, kBlobFlags = 32;
constexpr uint32_t kOverlayOption = 10;
constexpr uint32_t kRenderTargetBit = 0x10000, kCapsSetting = 18;
constexpr uint32_t kIntermediateSize = 256;
// Both limits serve twice: a model at or above either one is kept out of the ranking, and measured
// silhouette bounds are cut to them.
constexpr float kTooWide = 150.0f, kTooTall = 200.0f;
constexpr float kGrowMargin = 10.0f;
constexpr uint32_t kShrinkFrames = 500;
constexpr float kEye = 12500.0f, kDepth = 25000.0f;
constexpr float kFogStep = 1.0f / 1024.0f;
constexpr float kInset = 0.0102f;

// A character's shadow and the clock of its last step.
struct CharShadow {
    uint32_t agent;
    AvShadow* shadow;
    double clock;
    uint32_t stepped;
};

// The lists ranked and swaps only borrow their pointers, so AvShadowDestroy has to take a shadow
// out of both before deleting it. The shadows in chars belong to this module.
struct AvShadowState {
    Array<CharShadow> chars;
    uint32_t quality = AV_SHADOW_QUALITY_DEFAULT;
    uint32_t initialised = 0;
    // The tiers in use (none without render targets) and their textures.
    uint32_t tierCount = 0;
    AvShadowTier tier{};
    Array<uint32_t> freeStack;
    // Textures promised to switches under way; AvShadowCreate leaves that many on the free stack.
    uint32_t reserved = 0;
    Array<HGrTexture> textures;
    Array<AvShadow*> ranked;
    Array<AvShadow*> swaps;
    // Taken from the clamped sun elevation. The cotangent is the length of shadow cast per unit of
    // height.
    float sine = 0.0f, cosine = 1.0f, cotangent = 0.0f;
    float darkness = 0.0f;
    uint32_t shadowColour = 0xFFFFFF;
    HGrTexture blob = nullptr;
    HGrTexture intermediate = nullptr;
    HGrModel copyModel = nullptr;
    Array<HGrModel> scratch;
};

AvShadowState& pState() {
    static AvShadowState state;
    return state;
}

// ModelGetExtents hands back floats as raw 32-bit words; copying the bytes keeps the bits, where a
// cast would convert the integer's value.
float pWordFloat(uint32_t w) {
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

bool pRenderTargets() {
    return GrDevExists() && (GrDevGetSetting(nullptr, kCapsSetting) & kRenderTargetBit) != 0;
}

HGrTexture pBlob() {
    AvShadowState& s = pState();
    if (!s.blob) {
        char16_t name[8];
        FileMakeName(kBlobFile, name);
        s.blob = GrTextureCreateFromFile(name, kBlobFlags);
    }
    return s.blob;
}

void pCloseOverlay(AvShadow* sh) {
    if (sh->overlay) HandleClose(sh->overlay);
    sh->overlay = nullptr;
}

void pPlaceOverlay(AvShadow* sh) {
    if (!sh->overlay) return;
    const PathPoint at{sh->position.x, sh->position.y, sh->plane, nullptr};
    const float direction[2] = {0.0f, 1.0f};
    MapOverlaySetPosition(sh->overlay, &at, direction);
}

// The round blob of the model's kind-1 extents, at most 150.
void pBuildBlob(AvShadow* sh, HModel model) {
    uint32_t words[3] = {};
    if (model) ModelGetExtents(model, 1, &words[0], &words[1], &words[2]);
    const float scale = model ? ModelGetScale(model) : 1.0f;
    // Scale 1 and an extent of 100 give 75; an extent of 240 gives 180, cut to 150. Without a
    // model the size is 0.
    const float size = std::min(scale * pWordFloat(words[0]) * 0.75f, kTooWide);
    // An existing overlay only gets a new radius, so one made as a silhouette rectangle has to be
    // closed by the caller first.
    if (sh->overlay) {
        MapOverlaySetRadius(sh->overlay, size);
        return;
    }
    if (!MapGetCurrent()) return;
    HGrTexture blob = pBlob();
    const uint32_t option = kOverlayOption;
    sh->overlay = MapOverlayCreate(1, &blob, size, &option);
}

void pStartFade(AvShadow* sh, float seconds, float from) {
    sh->alpha = from;
    // pVisibility subtracts elapsed x fadeRate, so a positive rate fades out and a negative one
    // fades in. Over 0.25 seconds the rate is 4, and a frame of 0.05 seconds moves alpha by 0.2.
    sh->fadeRate = from >= 1.0f ? 1.0f / seconds : -1.0f / seconds;
}

void pGiveBack(AvShadow* sh) {
    AvShadowState& s = pState();
    if (sh->texture != AV_SHADOW_NONE) s.freeStack.Append(sh->texture);
    sh->tier = AV_SHADOW_NONE;
    sh->texture = AV_SHADOW_NONE;
}

// Overwrites the held index without returning it, so a shadow that holds a texture must go through
// pGiveBack first. With an empty stack it ends up without a tier and shows the blob.
void pTake(AvShadow* sh, uint32_t tier) {
    AvShadowState& s = pState();
    sh->tier = AV_SHADOW_NONE;
    sh->texture = AV_SHADOW_NONE;
    if (tier == AV_SHADOW_NONE || s.freeStack.Count() == 0) return;
    sh->tier = tier;
    sh->texture = s.freeStack.Last();
    s.freeStack.SetCount(s.freeStack.Count() - 1);
}

// The overlay shows the shadow's texture, or the blob without one.
void pShowTexture(AvShadow* sh) {
    if (!sh->overlay) return;
    AvShadowState& s = pState();
    MapOverlaySetTexture(sh->overlay, 0,
                         sh->texture != AV_SHADOW_NONE ? s.textures[sh->texture] : pBlob());
}

void pRemove(Array<AvShadow*>& list, AvShadow* sh) {
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list[i] == sh) {
            list.RemoveOrdered(i);
            return;
        }
}

// Leaves the indexes held by shadows alone: whoever calls this while shadows exist has to drop
// them, or they would point into an emptied or rebuilt array.
void pFreeTextures() {
    AvShadowState& s = pState();
    for (HGrTexture t : s.textures)
        if (t) HandleClose(t);
    s.textures.Free();
    s.freeStack.Free();
    s.reserved = 0;
}

void pAllocTextures() {
    AvShadowState& s = pState();
    pFreeTextures();
    s.tierCount = pRenderTargets() ? AvShadowGetTiers(s.quality, &s.tier) : 0u;
    if (s.tierCount == 0) return;
    const uint32_t size[2] = {s.tier.width, s.tier.height};
    for (uint32_t i = 0; i < s.tier.count; ++i)
        s.textures.Append(GrTextureCreateRenderTarget(size, 1));
    // Indexes pop from the end: the first texture goes first.
    for (uint32_t i = s.tier.count; i-- > 0;) s.freeStack.Append(i);
    GrDevTouchTextures(nullptr, s.textures.Count(), s.textures.Data());
}

void pFreeIntermediate() {
    AvShadowState& s = pState();
    if (s.copyModel) HandleClose(s.copyModel);
    if (s.intermediate) HandleClose(s.intermediate);
    s.copyModel = nullptr;
    s.intermediate = nullptr;
}

void pMakeIntermediate() {
    AvShadowState& s = pState();
    if (s.intermediate || !pRenderTargets()) return;
    const uint32_t size[2] = {kIntermediateSize, kIntermediateSize};
    s.intermediate = GrTextureCreateRenderTarget(size, 1);
    const uint32_t op = 0;
    HGrMaterial m = GrMatCreate(1, &s.intermediate, &op, nullptr, nullptr, nullptr, 0x100, 0);
    // Under identity transforms the projection divides by the depth: at a
    // depth of 1/1024 this quad of +-1/1024 covers exactly the whole target
    // (a larger one would show only the middle texels, stretched).
    const float rect[4] = {-kFogStep, -kFogStep, kFogStep, kFogStep};
    s.copyModel = GrBuildRectModel(rect, 1, kFogStep, m);
    if (m) HandleClose(m);
    if (!s.copyModel) return;
    GrTransPush(GR_STACK_WORLD);
    GrTransPush(GR_STACK_VIEW);
    GrTransPush(GR_STACK_PROJECTION);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_PROJECTION);
    // The quad takes its transform and camera from the stacks as they stand now, so the identities
    // must be in place before these two calls and the pops come after.
    GrModelSetTransform(s.copyModel, 0);
    GrModelSetCamera(s.copyModel);
    GrTransPop(GR_STACK_PROJECTION, 1);
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_WORLD, 1);
}

void pResize(AvShadow* sh) {
    AvShadowState& s = pState();
    sh->maxRadius = sh->maxHeight = 0.0f;
    sh->frames = 0;
    const float R = sh->radius, H = sh->height;
    // The sun stands towards -x, so the shadow stretches towards +x by height x cotangent. At 45
    // degrees, with R 30 and H 80, the rectangle runs from -30 to 110 in x and from -30 to 30 in
    // y.
    const float rect[4] = {-R, -R, s.cotangent * H + R, R};
    if (sh->overlay) {
        MapOverlaySetRect(sh->overlay, rect);
        return;
    }
    if (R <= 0.0f || !MapGetCurrent() || sh->texture == AV_SHADOW_NONE) return;
    const uint32_t option = kOverlayOption;
    HGrTexture t = s.textures[sh->texture];
    sh->overlay = MapOverlayCreateRect(rect, 1, &t, &option);
    pPlaceOverlay(sh);
}

// Grows the silhouette frame at once, shrinks it after 500 steady frames.
void pApplyBounds(AvShadow* sh) {
    AvShadowState& s = pState();
    float radius = 0.0f, z[2] = {sh->position.z, sh->position.z};
    const Vector2 centre{sh->position.x, sh->position.y};
    if (s.scratch.Count())
        GrModelListGetBounds(s.scratch.Data(), s.scratch.Count(), &centre, &radius, z);
    const float r = std::min(radius, kTooWide);
    // Up is negative z, so z[0] is the top of the model.
    const float h = std::min(sh->position.z - z[0], kTooTall);
    // After a change of look the old overlay has the wrong shape. With the sizes back at 0, any
    // positive bounds count as growth, and pResize builds a new overlay.
    if (sh->reset) {
        sh->radius = sh->height = 0.0f;
        sh->reset = 0;
        pCloseOverlay(sh);
    }
    bool grown = false;
    // The margin keeps small pose changes from resizing every frame: a radius of 40 gives a frame
    // of 50, which holds until the model needs more.
    if (r > sh->radius) {
        sh->radius = r + kGrowMargin;
        grown = true;
    }
    if (h > sh->height) {
        sh->height = h + kGrowMargin;
        grown = true;
    }
    if (grown) {
        pResize(sh);
        return;
    }
    sh->maxRadius = std::max(sh->maxRadius, r);
    sh->maxHeight = std::max(sh->maxHeight, h);
    // After 500 calls in a row without growth the frame shrinks to the largest bounds seen in
    // them, with no margin. The sizes are copied before pResize clears the maxima.
    if (++sh->frames >= kShrinkFrames) {
        sh->radius = sh->maxRadius;
        sh->height = sh->maxHeight;
        pResize(sh);
    }
}

void pCloseScratch() {
    AvShadowState& s = pState();
    s.scratch.Clear();
}

void pRenderSilhouette(AvShadow* sh, HModel model, float step) {
    AvShadowState& s = pState();
    pPlaceOverlay(sh);
    GrDevPushFog(nullptr);
    const GrColor white = 0xFFFFFFFFu;
    // The models lie thousands of units from the eye, far past the fog's end near 1, and so come
    // out plain white. The copy quad sits at 1/1024, where the fog starts, and keeps its texture's
    // colours.
    GrDevSetFog(nullptr, &white, kFogStep, 1.0f + kFogStep);
    pCloseScratch();
    ModelUpdate(model, &s.scratch, step, 6);
    pApplyBounds(sh);
    if (sh->overlay && s.intermediate && s.copyModel && s.scratch.Count()) {
        const float R = sh->radius, H = sh->height;
        // Half the extent of an upright cylinder (R, H) seen along the sun's ray. At 45 degrees,
        // with R 30 and H 80, a is 49.5; spread over the ground, 2a / sine gives 140, the length
        // of the rectangle in pResize.
        const float a = s.cosine * H * 0.5f + s.sine * R;
        const float rect[4] = {-a, -R, a, R};
        const Vector3& p = sh->position;
        const Vector3 eye{p.x - s.cosine * kEye, p.y, p.z - H * 0.5f - s.sine * kEye};
        const Vector3 target{p.x, p.y, p.z - H * 0.5f};
        const Vector3 up{0.0f, 1.0f, 0.0f};
        // The sun's camera replaces the viewer's (the caller keeps that one
        // pushed): composing onto it would look from the viewer's side.
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransOrtho(GR_STACK_PROJECTION, rect, kDepth);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
        GrModelListSetCamera(s.scratch.Count(), s.scratch.Data());
        GrDevEndScene(nullptr);
        GrDevSetRenderTarget(nullptr, s.intermediate, 0);
        const GrColor clear = 0;
        // Cleared before the viewport narrows, so the border of about 2.6 texels (0.0102 x 256)
        // around the silhouette is emptied as well.
        GrDevClear(nullptr, 1, &clear);
        const float viewport[4] = {kInset, kInset, 1.0f - kInset, 1.0f - kInset};
        GrDevSetViewport(nullptr, viewport);
        GrDevDrawModels(nullptr, s.scratch.Count(), s.scratch.Data(), 1);
        GrDevEndScene(nullptr);
        // The rest of the frame draws into whole targets again.
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        GrDevSetViewport(nullptr, whole);
        GrDevSetRenderTarget(nullptr, s.textures[sh->texture], 0);
        GrDevDrawModels(nullptr, 1, &s.copyModel, 1);
        GrDevEndScene(nullptr);
    }
    GrDevPopFog(nullptr);
}

// Distance factor and fade; clears a finished switch's mark.
float pVisibility(AvShadow* sh, float distance, float elapsed) {
    // The result is the smaller of this factor and alpha, not their product: at distance 1300 the
    // factor is 0.4, so an alpha of 0.6 gives 0.4.
    const float factor = AvShadowDistanceFactor(distance);
    if (sh->fadeRate != 0.0f) {
        sh->alpha = std::clamp(sh->alpha - elapsed * sh->fadeRate, 0.0f, 1.0f);
        if (sh->alpha <= 0.0f || sh->alpha >= 1.0f) sh->fadeRate = 0.0f;
    }
    // The mark falls when the fade has ended, which is what AvShadowCompleteSwaps waits for; a
    // shadow that gets no updates keeps it.
    if (sh->pendingSwap && sh->fadeRate == 0.0f) sh->pendingSwap = 0;
    // A faded-out shadow stays hidden until it fades in again.
    return std::min(factor, sh->alpha);
}

void pStartSwitch(AvShadow* sh, uint32_t tier) {
    ASSERTMSG(!sh->pendingSwap, "A shadow switch is already under way");
    sh->pendingTier = tier;
    sh->pendingSwap = 1;
    pStartFade(sh, AV_SHADOW_SWAP_SECONDS, 1.0f);
    pState().swaps.Append(sh);
}

void pSortRanked(const Vector3& viewer) {
    AvShadowState& s = pState();
    for (AvShadow* sh : s.ranked) {
        const float dx = sh->position.x - viewer.x, dy = sh->position.y - viewer.y,
                    dz = sh->position.z - viewer.z;
        // Priority shadows sort at 0, and the small addend keeps the others above that even at the
        // viewer's own position.
        sh->distance2 = sh->priority ? 0.0f : dx * dx + dy * dy + dz * dz + 0.0001f;
    }
    // A stable sort leaves equally distant shadows in their last order, so they do not trade
    // textures from frame to frame.
    std::stable_sort(s.ranked.begin(), s.ranked.end(), [](const AvShadow* a, const AvShadow* b) {
        return a->distance2 < b->distance2;
    });
}

Vector3 pViewer(uint32_t agent) {
    CAvAgent* v = AvGetView(agent);
    return v ? v->position : Vector3{0.0f, 0.0f, 0.0f};
}

// The ranking without fades: textures change hands at once.
void pRerankNow() {
    AvShadowState& s = pState();
    // Shadows in a switch already have a pendingTier and a texture promised or due back; ranking
    // now would upset that batch.
    if (s.swaps.Count()) return;
    pSortRanked(pViewer(AvGetFocusAgent()));
    Array<AvShadow*> changed;
    for (uint32_t i = 0; i < s.ranked.Count(); ++i) {
        AvShadow* sh = s.ranked[i];
        const uint32_t want = s.tierCount && i < s.tier.count ? 0u : AV_SHADOW_NONE;
        if (sh->tier == want) continue;
        if (want == AV_SHADOW_NONE) sh->reset = 1;
        // Textures come back in this pass and are taken in the next; in a single pass a newcomer
        // ranked ahead of the loser would find the stack empty.
        pGiveBack(sh);
        sh->pendingTier = want;
        changed.Append(sh);
    }
    for (AvShadow* sh : changed) {
        pTake(sh, sh->pendingTier);
        sh->pendingTier = AV_SHADOW_NONE;
        pShowTexture(sh);
    }
}

}  // namespace

// Level 2 gives one texture and level 3 gives nine; below that, out is left untouched.
uint32_t AvShadowGetTiers(uint32_t level, AvShadowTier out[1]) {
    ASSERTMSG(level <= 3, "Shadow quality above 3");
    if (level < 2) return 0;
    out[0] = AvShadowTier{level == 2 ? 1u : 9u, 128, 128};
    return 1;
}

float AvShadowDistanceFactor(float distance) {
    if (distance <= 1000.0f) return 1.0f;
    // Beyond 1500 the falling line would turn negative: no shadow there.
    return std::max((1500.0f - distance) * 0.002f, 0.0f);
}

// The lower limit holds the cotangent at about 1.19 or less, so a low sun cannot stretch shadows
// without end.
float AvShadowClampElevation(float radians) {
    return std::clamp(radians, AV_SHADOW_ELEVATION_MIN, AV_SHADOW_ELEVATION_MAX);
}

float AvShadowDarkness(const AvShadowLight* l) {
    const float r = float((l->lightColour >> 16) & 0xFF), g = float((l->lightColour >> 8) & 0xFF),
                b = float(l->lightColour & 0xFF);
    // The weights add up to 1, so white light of intensity 0.5 gives a darkness of 0.5 with no
    // offset. Strong light can make the result negative; AvShadowColour clamps its channels at 0.
    const float luminance = 0.212671f * r + 0.71516f * g + 0.072169f * b;
    const float d = 1.0f - luminance * l->intensity / 255.0f + l->offset;
    return std::min(d, AV_SHADOW_DARKNESS_MAX);
}

uint32_t AvShadowColour(uint32_t shadowColour, float darkness, float visibility) {
    uint32_t out = 0xFF000000u;
    for (uint32_t shift : {16u, 8u, 0u}) {
        const float c = float((shadowColour >> shift) & 0xFF);
        // A full shadow keeps 255 - c x darkness of the ground; the overlay's
        // blend takes away its colour, so it carries the complement, faded.
        const float v = std::clamp(c * darkness * visibility, 0.0f, 255.0f);
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

// Values come from the defaults, then from the map's environment, then from the records passed in,
// each replacing the one before.
void AvShadowInit(const AvShadowLight* ambient, const AvShadowLight* directional) {
    AvShadowState& s = pState();
    AvShadowLight amb{0xFFFFFF, 0.0f, 0xFFFFFF, 0.5f, 0.0f};
    AvShadowLight sun{0xFFFFFF, 0.0f, 0xFFFFFF, 1.0f, 1.0f};
    if (Map* map = MapGetCurrent(); map && map->environment) {
        // The environment's light groups: the ambient light darkens, the sun
        // gives the direction.
        EnvLightGroup g{};
        EnvGetLight(static_cast<const EnvState*>(map->environment), 0, &g);
        // The environment keeps its colours blue first.
        amb.lightColour = uint32_t(g.ambientColour[2]) << 16 | uint32_t(g.ambientColour[1]) << 8 |
                          g.ambientColour[0];
        amb.intensity = g.ambientIntensity;
        sun.elevation = g.sunElevation;
    }
    if (ambient) amb = *ambient;
    if (directional) sun = *directional;
    const float e = AvShadowClampElevation(sun.elevation);
    s.sine = std::sin(e);
    s.cosine = std::cos(e);
    s.cotangent = s.cosine / s.sine;
    s.darkness = AvShadowDarkness(&amb);
    s.shadowColour = amb.shadowColour;
    if (s.quality > 1) pMakeIntermediate();
    pAllocTextures();
    s.initialised = 1;
}

void AvShadowShutdown() {
    AvShadowState& s = pState();
    // Shadows made per agent are deleted here. Those left in ranked belong to the callers of
    // AvShadowCreate: they lose their overlay and texture index, but their owner still has to
    // destroy them.
    for (CharShadow& c : s.chars) AvShadowDestroy(c.shadow);
    s.chars.Free();
    for (AvShadow* sh : s.ranked) {
        pCloseOverlay(sh);
        sh->tier = sh->texture = AV_SHADOW_NONE;
    }
    s.ranked.Free();
    s.swaps.Free();
    pFreeTextures();
    s.tierCount = 0;
    if (s.blob) HandleClose(s.blob);
    s.blob = nullptr;
    pFreeIntermediate();
    s.scratch.Free();
    s.initialised = 0;
}

void AvShadowSetQuality(uint32_t level) {
    AvShadowState& s = pState();
    AvShadowTier old{}, now{};
    const uint32_t oldCount = AvShadowGetTiers(s.quality, &old);
    const uint32_t newCount = AvShadowGetTiers(level, &now);
    s.quality = level;
    if (level > 1) {
        if (s.initialised) pMakeIntermediate();
    } else {
        pFreeIntermediate();
    }
    const bool differs = oldCount != newCount || (newCount && old.count != now.count);
    if (!differs || !s.initialised) return;
    for (AvShadow* sh : s.ranked) {
        // The indexes are dropped without pGiveBack because pAllocTextures builds a new free
        // stack; later rankings hand the textures out.
        sh->tier = sh->texture = AV_SHADOW_NONE;
        sh->pendingTier = AV_SHADOW_NONE;
        sh->pendingSwap = 0;
        sh->reset = 1;
        pShowTexture(sh);
    }
    for (AvShadow* sh : s.swaps) {
        // A shadow caught in a switch would otherwise fade on to 0, with no swap left to bring it
        // back.
        sh->alpha = 1.0f;
        sh->fadeRate = 0.0f;
    }
    s.swaps.Clear();
    pAllocTextures();
}

uint32_t AvShadowGetQuality() { return pState().quality; }

AvShadow* AvShadowCreate(HModel model, const Vector3* position, uint32_t priority) {
    AvShadowState& s = pState();
    auto* sh = new AvShadow;
    sh->position = *position;
    sh->priority = priority ? 1u : 0u;
    uint32_t words[3] = {};
    if (model) ModelGetExtents(model, 0, &words[0], &words[1], &words[2]);
    const float scale = model ? ModelGetScale(model) : 1.0f;
    const float r = scale * pWordFloat(words[0]);
    const float h = scale * (pWordFloat(words[1]) - pWordFloat(words[2]));
    sh->ranked = r < kTooWide && h < kTooTall ? 1u : 0u;
    // With two textures free and both reserved, a newcomer starts with the blob and waits for a
    // ranking.
    if (sh->ranked && s.tierCount && s.freeStack.Count() > s.reserved) pTake(sh, 0);
    if (sh->texture != AV_SHADOW_NONE && model) {
        pCloseScratch();
        ModelUpdate(model, &s.scratch, 0.0f, 6);
        pApplyBounds(sh);
        pCloseScratch();
    } else {
        pBuildBlob(sh, model);
    }
    if (sh->ranked) s.ranked.Append(sh);
    if (sh->priority && sh->ranked) pRerankNow();
    return sh;
}

void AvShadowDestroy(AvShadow* sh) {
    if (!sh) return;
    AvShadowState& s = pState();
    pCloseOverlay(sh);
    pGiveBack(sh);
    pRemove(s.ranked, sh);
    pRemove(s.swaps, sh);
    delete sh;
}

void AvShadowUpdate(AvShadow* sh, HModel model, const Vector3* position, uint32_t plane,
                    float elapsed, float timeScale, float distance, uint32_t* drawn) {
    AvShadowState& s = pState();
    if (drawn) *drawn = 0;
    sh->position = *position;
    sh->plane = plane;
    // Comes before the early return, so fades go on, and switches can end, while the shadow is
    // hidden.
    sh->visibility = pVisibility(sh, distance, elapsed);
    if (sh->visibility <= 0.0f) {
        if (sh->overlay) MapOverlayHide(sh->overlay);
        return;
    }
    if (sh->texture == AV_SHADOW_NONE) {
        // Closing makes pBuildBlob create a round overlay instead of setting the radius of the old
        // rectangle.
        if (sh->reset) {
            pCloseOverlay(sh);
            sh->reset = 0;
        }
        pBuildBlob(sh, model);
        pPlaceOverlay(sh);
    } else if (model) {
        pRenderSilhouette(sh, model, elapsed * timeScale);
        pCloseScratch();
        if (drawn) *drawn = 1;
    }
    if (sh->overlay) {
        MapOverlayShow(sh->overlay);
        const GrColor c = AvShadowColour(s.shadowColour, s.darkness, sh->visibility);
        MapOverlaySetColor(sh->overlay, &c);
    }
}

void AvShadowFadeOut(AvShadow* sh, float seconds) {
    if (seconds <= 0.0f) {
        sh->alpha = 1.0f;
        sh->fadeRate = 0.0f;
        return;
    }
    pStartFade(sh, seconds, 1.0f);
}

void AvShadowAssign(uint32_t viewerAgent) {
    AvShadowState& s = pState();
    // Characters not drawn since the last ranking lose their shadows.
    for (uint32_t i = 0; i < s.chars.Count();) {
        if (s.chars[i].stepped) {
            s.chars[i].stepped = 0;
            ++i;
            continue;
        }
        AvShadowDestroy(s.chars[i].shadow);
        s.chars.RemoveUnordered(i);
    }
    if (s.swaps.Count()) return;
    pSortRanked(pViewer(viewerAgent));
    s.reserved = 0;
    uint32_t i = 0;
    // One index walks the whole ranking: the first tier.count places should hold a texture, the
    // later ones should not. With one texture, held by the second-nearest shadow, the nearest
    // starts a switch to tier 0, the second one to none, and reserved becomes 1. Without tiers, i
    // stays 0 and each texture held is given up.
    if (s.tierCount) {
        for (; i < s.ranked.Count() && i < s.tier.count; ++i) {
            AvShadow* sh = s.ranked[i];
            if (sh->tier == 0) continue;
            ++s.reserved;
            pStartSwitch(sh, 0);
        }
    }
    for (; i < s.ranked.Count(); ++i)
        if (s.ranked[i]->tier != AV_SHADOW_NONE) pStartSwitch(s.ranked[i], AV_SHADOW_NONE);
}

void AvShadowCompleteSwaps() {
    AvShadowState& s = pState();
    // One AvShadowAssign call started the batch with one fade time, so its first entry speaks for
    // the rest.
    if (s.swaps.Count() == 0 || s.swaps[0]->pendingSwap) return;
    for (AvShadow* sh : s.swaps) {
        // The whole batch gives back before the loop below takes, so the losers' textures supply
        // the winners.
        pGiveBack(sh);
        sh->reset = 1;
    }
    for (AvShadow* sh : s.swaps) {
        pTake(sh, sh->pendingTier);
        sh->pendingTier = AV_SHADOW_NONE;
        pStartFade(sh, AV_SHADOW_SWAP_SECONDS, 0.0f);
        if (sh->tier == AV_SHADOW_NONE) sh->reset = 1;
        sh->pendingSwap = 0;
        pShowTexture(sh);
    }
    s.swaps.Clear();
    s.reserved = 0;
}

// Must be called for an agent between one AvShadowAssign and the next: the ranking clears the
// stepped mark and destroys an entry it finds without it.
uint32_t AvShadowCharStep(uint32_t agentId, uint32_t wanted, HModel model, const Vector3* position,
                          uint32_t plane, float distance, uint32_t priority) {
    AvShadowState& s = pState();
    const double now = AvTriggerGetClock();
    uint32_t i = 0;
    while (i < s.chars.Count() && s.chars[i].agent != agentId) ++i;
    if (!wanted || !model || !s.initialised) {
        if (i < s.chars.Count()) {
            AvShadowDestroy(s.chars[i].shadow);
            s.chars.RemoveUnordered(i);
        }
        return 0;
    }
    if (i == s.chars.Count())
        s.chars.Append(CharShadow{agentId, AvShadowCreate(model, position, priority), now, 0});
    CharShadow& c = s.chars[i];
    // Subtracted in double and narrowed afterwards, so short steps stay accurate under a large
    // clock value. A new entry starts with 0 elapsed.
    const float elapsed = float(now - c.clock);
    c.clock = now;
    c.stepped = 1;
    uint32_t drawn = 0;
    // The silhouette shows the pose of the frame: the view advances the model.
    AvShadowUpdate(c.shadow, model, position, plane, elapsed, 0.0f, distance, &drawn);
    return drawn;
}

AvShadow* AvShadowOfAgent(uint32_t agentId) {
    for (const CharShadow& c : pState().chars)
        if (c.agent == agentId) return c.shadow;
    return nullptr;
}

float AvShadowGetElevation() {
    const AvShadowState& s = pState();
    return std::atan2(s.sine, s.cosine);
}
float AvShadowGetDarkness() { return pState().darkness; }
uint32_t AvShadowGetTextureCount() { return pState().textures.Count(); }
uint32_t AvShadowGetSwapCount() { return pState().swaps.Count(); }

void AvPrefSetShadowQuality(void* context, uint32_t quality) {
    ASSERT(context == nullptr);
    // The level comes from the saved preferences: an unknown one is refused.
    if (quality > 3) {
        // Returning here keeps the value away from the assertion in AvShadowGetTiers, and the old
        // level stays in force.
        LogPrintfA(2, "AgentView: shadow quality %u refused", quality);
        return;
    }
    AvShadowSetQuality(quality);
}

uint32_t AvPrefGetShadowQuality(void* context) {
    ASSERT(context == nullptr);
    return AvShadowGetQuality();
}
