/*
 * Builds and draws a textured bar that shows a fraction, with an optional bobbing marker above it.
 * AvBarInit makes the shared material and marker model, and must run before a bar's Init, which
 * otherwise does nothing. Each bar then owns a dynamic vertex set, a model over it and a clone of
 * the marker. Changes of fraction or emphasis rewrite all 16 vertices, while Draw places the
 * models and appends duplicated handles to the list. The marker phase is shared, so all markers
 * bob in step.
 */
#include "Products/Zv/Av/AvBar.h"

#include <cmath>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

constexpr uint32_t kBarTexture = 95099, kMarkerTexture = 104587;
// Passed along with AvBarVertex data when the geometry is created, so the code and the struct's
// layout must change together.
constexpr GrFvfCode kBarFvf = 769;
constexpr float kWidth = 27.0f, kHalfHeight = 1.5f;
constexpr float kBarLift = 16.0f, kMarkerLift = 29.0f, kMarkerBob = 2.5f;
constexpr float kEmphasisScale = 2.25f, kMarkerScale = 1.5f;
constexpr float kTwoPi = 6.2831853f;
// The emphasis mask 0x190 contains the marker bit 0x80, so a bar that shows its marker is also
// drawn emphasized.
constexpr uint32_t kEmphasisFlags = 0x190, kMarkerFlag = 0x80;
// Two triangles that share the edge between corners 1 and 2, in the corner order
// AvBarBuildVertices writes.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

struct AvBarState {
    HGrMaterial barMaterial = nullptr;
    HGrModel marker = nullptr;
    float phase = 0.0f;
};

AvBarState& pState() {
    static AvBarState state;
    return state;
}

// Two layers over one texture: texture sets 1 and 2, the second blended over
// the first. The first layer is opaque, so the material takes the opaque
// sort order (0 picks it; an order for blended materials is refused).
HGrMaterial pMaterial(uint32_t file) {
    char16_t name[16];
    FileMakeName(FileId(file), name);
    HGrTexture t = GrTextureCreateFromFile(name, 0);
    const HHandle textures[2] = {t, t};
    const uint32_t ops[2] = {0, 7}, sets[2] = {0, 1};
    HGrMaterial m = GrMatCreate(2, textures, ops, nullptr, sets, nullptr, 64, 0);
    // The local texture handle is given up here, which leaves the material as the one handle the
    // caller has to close.
    if (t) HandleClose(t);
    return m;
}

// Texture u of a bar position or texture offset: 252 of 256 texels from texel 2.
float pU(float s) { return (s * 252.0f + 2.0f) / 256.0f; }
// The top and bottom v of a row of the bar texture (four rows of 32 texels,
// 28 sampled from texel 2).
void pRow(uint32_t row, float* top, float* bottom) {
    *top = (float(row) * 32.0f + 2.0f) / 128.0f;
    *bottom = *top + 28.0f / 128.0f;
}

// Builds the placement on the world stack, between a push and a pop so the caller's matrix
// survives. The model must take its transform before the pop. Scale comes last in the calls so
// that it acts on the model's own axes and does not stretch the translation.
void pPlace(HGrModel m, const Vector3* at, float angle, float scale) {
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, at);
    const Vector3 up{0.0f, 0.0f, 1.0f};
    GrTransRotate(GR_STACK_WORLD, &up, angle);
    const Vector3 s{scale, scale, scale};
    if (scale != 1.0f) GrTransScale3(GR_STACK_WORLD, &s);
    GrModelSetTransform(m, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

}  // namespace

void AvBarBuildVertices(float f, uint32_t emphasis, AvBarVertex out[16]) {
    // Each end cap is 1/63 of the bar, or 4 of the 252 sampled texels. Below 2/63 the two caps
    // would overlap, so they share the fill: at 0.02 each is 0.01 wide and the middle quad has no
    // width.
    const float cap = f >= 2.0f / 63.0f ? 1.0f / 63.0f : f / 2.0f;
    // Each quad: its span of the bar, where its texture starts and its row.
    const struct {
        float s0, s1, u;
        uint32_t row;
    } quads[4] = {
        {0.0f, cap, 0.0f, 2}, {cap, f - cap, cap, 2}, {f - cap, f, 1.0f - cap, 2}, {f, 1.0f, f, 3}};
    float top2 = 0.0f, bottom2 = 0.0f;
    pRow(emphasis ? 1u : 0u, &top2, &bottom2);
    for (uint32_t q = 0; q < 4; ++q) {
        const auto& k = quads[q];
        float top1 = 0.0f, bottom1 = 0.0f;
        pRow(k.row, &top1, &bottom1);
        // Centres the bar on y = 0: span 0 maps to -13.5, 0.5 to 0 and 1 to 13.5.
        const float y0 = kWidth * k.s0 - kWidth / 2, y1 = kWidth * k.s1 - kWidth / 2;
        const float u0 = pU(k.u), u1 = u0 + (k.s1 - k.s0) * 252.0f / 256.0f;
        // The overlay's u follows the position on the bar, not the quad's own texture start, so it
        // stays still while the fraction moves.
        const float w0 = pU(k.s0), w1 = pU(k.s1);
        // Corners: start top, start bottom, end top, end bottom (z grows down).
        out[4 * q + 0] = {0.0f, y0, -kHalfHeight, u0, top1, w0, top2};
        out[4 * q + 1] = {0.0f, y0, kHalfHeight, u0, bottom1, w0, bottom2};
        out[4 * q + 2] = {0.0f, y1, -kHalfHeight, u1, top1, w1, top2};
        out[4 * q + 3] = {0.0f, y1, kHalfHeight, u1, bottom1, w1, bottom2};
    }
}

void AvBarInit() {
    AvBarState& s = pState();
    // The material doubles as the done mark. Without a device nothing is made, and a later call
    // can try again.
    if (s.barMaterial || !GrDevExists()) return;
    s.barMaterial = pMaterial(kBarTexture);
    // The marker: a quad in the y-z plane, texture set 1 on the right half
    // of its texture and set 2 on the left half.
    const AvBarVertex v[4] = {{0.0f, -4.0f, 4.0f, 0.5f, 1.0f, 0.0f, 1.0f},
                              {0.0f, 4.0f, 4.0f, 1.0f, 1.0f, 0.5f, 1.0f},
                              {0.0f, -4.0f, -4.0f, 0.5f, 0.0f, 0.0f, 0.0f},
                              {0.0f, 4.0f, -4.0f, 1.0f, 0.0f, 0.5f, 0.0f}};
    static constexpr uint16_t kMarkerIndices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset g = GrGeosetCreate(4, kBarFvf, v, 6, kMarkerIndices, 0);
    HGrMaterial m = pMaterial(kMarkerTexture);
    // The marker is optional: if either part is missing it stays null, and bars work without it.
    if (g && m) s.marker = GrModelCreate(1, &g, &m, nullptr, nullptr);
    if (g) HandleClose(g);
    if (m) HandleClose(m);
}

void AvBarShutdown() {
    AvBarState& s = pState();
    if (s.marker) HandleClose(s.marker);
    if (s.barMaterial) HandleClose(s.barMaterial);
    // Cleared so that AvBarInit can build everything again and a second shutdown closes nothing
    // twice.
    s.marker = nullptr;
    s.barMaterial = nullptr;
    s.phase = 0.0f;
}

void AvMarkerAdvance(float elapsed) {
    AvBarState& s = pState();
    // Runs at 8 radians a second, about 0.79 s per bob. From 6.0, a step of 0.1 s gives 6.8, which
    // wraps to about 0.52. fmod keeps the sign of its input, hence the correction below.
    s.phase = std::fmod(s.phase + elapsed * 8.0f, kTwoPi);
    if (s.phase < 0.0f) s.phase += kTwoPi;
}

float AvMarkerGetPhase() { return pState().phase; }

void AvVitalBar::Init() {
    AvBarState& s = pState();
    if (bar || !s.barMaterial) return;
    dynaset = GrDynasetCreate(kBarFvf, 0);
    // 4 quads of 6 indices, written once because later updates touch only vertices. Quad 1 gets 4,
    // 6, 5, 5, 6, 7.
    uint16_t* ix = GrDynasetLockIndices(dynaset, 24);
    for (uint16_t q = 0; q < 4; ++q)
        for (uint32_t i = 0; i < 6; ++i) ix[6 * q + i] = uint16_t(4 * q + kQuadIndices[i]);
    GrDynasetUnlockIndices(dynaset);
    fraction = 1.0f;
    emphasis = 0;
    auto* v = static_cast<AvBarVertex*>(GrDynasetLockVertices(dynaset, 16));
    AvBarBuildVertices(fraction, emphasis, v);
    // The bounds span the full width at every fraction, since the empty quad covers whatever the
    // fill leaves.
    const Vector3 lo{0.0f, -kWidth / 2, -kHalfHeight}, hi{0.0f, kWidth / 2, kHalfHeight};
    GrDynasetUnlockVertices(dynaset, &lo, &hi);
    bar = GrModelCreate(1, &dynaset, &s.barMaterial, nullptr, nullptr);
    // Each bar clones the marker because Draw sets a transform on it, and one shared model could
    // hold only one place.
    if (s.marker) marker = GrModelClone(s.marker);
}

void AvVitalBar::Destroy() {
    if (marker) HandleClose(marker);
    if (bar) HandleClose(bar);
    if (dynaset) HandleClose(dynaset);
    // With the handles nulled, a repeated Destroy does nothing and Init can build the bar again.
    marker = bar = nullptr;
    dynaset = nullptr;
}

void AvVitalBar::SetFraction(float f) {
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    // Compares with the last value shown, so small steps add up: from 0.500, 0.497 is skipped but
    // 0.494 is drawn. A drop to exactly 0 passes at once, so an empty bar never keeps a sliver of
    // fill.
    if (!(f == 0.0f && fraction != 0.0f) && std::fabs(f - fraction) < 0.005f) return;
    fraction = f;
    // Without geometry the value is only stored, and Init sets it back to 1, so set the fraction
    // after Init.
    if (!dynaset) return;
    auto* v = static_cast<AvBarVertex*>(GrDynasetLockVertices(dynaset, 16));
    AvBarBuildVertices(fraction, emphasis, v);
    const Vector3 lo{0.0f, -kWidth / 2, -kHalfHeight}, hi{0.0f, kWidth / 2, kHalfHeight};
    GrDynasetUnlockVertices(dynaset, &lo, &hi);
}

void AvVitalBar::SetColor(uint32_t colour) {
    if (bar) GrModelSetColor(bar, &colour);
}

void AvVitalBar::SetEmphasis(uint32_t on) {
    // Reduced to 0 or 1 first, so that two different nonzero values do not count as a change and
    // force a rebuild.
    on = on ? 1u : 0u;
    if (on == emphasis) return;
    emphasis = on;
    if (!dynaset) return;
    auto* v = static_cast<AvBarVertex*>(GrDynasetLockVertices(dynaset, 16));
    AvBarBuildVertices(fraction, emphasis, v);
    const Vector3 lo{0.0f, -kWidth / 2, -kHalfHeight}, hi{0.0f, kWidth / 2, kHalfHeight};
    GrDynasetUnlockVertices(dynaset, &lo, &hi);
}

void AvVitalBar::Draw(const Vector3* point, uint32_t baseFlags, Array<HGrModel>* list) {
    if (!bar) return;
    // The flags decide the emphasis on every draw and override an earlier SetEmphasis call;
    // vertices are rewritten only when it flips.
    SetEmphasis((baseFlags & kEmphasisFlags) != 0);
    // The bar turns about the vertical to face the camera's side.
    const Vector3* eye = AvCameraGetEye();
    const float dx = eye ? eye->x - point->x : 1.0f, dy = eye ? eye->y - point->y : 0.0f;
    // The quads lie in the y-z plane, so turning the x axis towards the eye makes them face it: an
    // eye straight along +y gives a quarter turn. With no camera, or one exactly above or below,
    // the angle is 0.
    const float angle = (dx != 0.0f || dy != 0.0f) ? std::atan2(dy, dx) : 0.0f;
    // z grows downward: above the point is less z.
    const Vector3 at{point->x, point->y, point->z - kBarLift};
    pPlace(bar, &at, angle, emphasis ? kEmphasisScale : 1.0f);
    // The list gets its own handle, so the bar's handle stays valid until Destroy.
    list->Append(HandleDuplicate(bar));
    if ((baseFlags & kMarkerFlag) && marker) {
        // The marker floats between 26.5 and 31.5 units above the point, 29 plus or minus the bob
        // of 2.5.
        const Vector3 top{point->x, point->y,
                          point->z - kMarkerLift - kMarkerBob * std::sin(pState().phase)};
        pPlace(marker, &top, angle, kMarkerScale);
        list->Append(HandleDuplicate(marker));
    }
}
