// The recharge clock's wedge geometry.
#include "Products/Zv/Sk/GmClock.h"

#include <cmath>
#include <new>
#include <numbers>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kFvf = 265;
constexpr uint32_t kMaterialFlags = 992;
constexpr uint32_t kLayer = 6;

// One stretch of the outline, clockwise from the middle of the y1 edge: it applies to angles below
// limit and ends at the point pEdgePoint gives for edge and sign. The y1 edge takes two rows, as
// the turn starts and ends in its middle.
struct SweepRow {
    float limit;
    float sign;
    uint32_t edge;  // 0 x0, 1 y0, 2 x1, 3 y1
};
constexpr float kPi = std::numbers::pi_v<float>;
constexpr SweepRow kSweep[] = {
    {kPi / 4, 1, 3},      {3 * kPi / 4, -1, 2}, {5 * kPi / 4, 1, 1},
    {7 * kPi / 4, -1, 0}, {2 * kPi, 0, 3},
};
constexpr uint32_t kRows = sizeof(kSweep) / sizeof(kSweep[0]);

struct State {
    HGrMaterial material;
    uint32_t live;
};
State& pState() {
    static State s{};
    return s;
}

struct Point {
    float x, y;
};

// Here t is the tangent of the clockwise angle from twelve o'clock. At t = 1 or -1 the result is a
// corner when the rectangle is square.
Point pEdgePoint(const float r[4], uint32_t edge, float t) {
    const float hw = (r[2] - r[0]) / 2, hh = (r[3] - r[1]) / 2;
    const float cx = r[0] + hw, cy = r[1] + hh;
    switch (edge) {
        case 0:
            return {r[0], cy - hw / t};
        case 1:
            return {cx - hh * t, r[1]};
        case 2:
            return {r[2], cy + hw / t};
        default:
            return {cx + hh * t, r[3]};
    }
}

void pPut(GmClockVertex* v, Point p) { *v = {p.x, p.y, 0, 0xFFFFFFFFu, 0.5f, 0.5f}; }

void pRebuild(GmClock* c) {
    // A clock without a duration shows full rather than dividing by zero.
    const float a = c->duration > 0 ? c->elapsed / c->duration * 2 * kPi : 0.0f;
    // Finds the row the hand is in. With 2 of 8 seconds gone, a is pi/2 and row 1 is the first
    // with a larger limit, so four triangles remain: from the middle of the x1 edge round to the
    // top.
    uint32_t first = 0;
    while (first < kRows && !(kSweep[first].limit > a)) ++first;
    // At a full turn, or when a is not a number, no row is left and the geometry stays as it was.
    if (first == kRows) return;
    const float* r = c->rect;
    ASSERTMSG(r[0] <= r[2] && r[1] <= r[3], "GmClock: the rectangle is not ordered");
    const Point centre = {r[0] + (r[2] - r[0]) / 2, r[1] + (r[3] - r[1]) / 2};
    Point p = pEdgePoint(r, kSweep[first].edge, std::tan(a));
    const uint32_t n = kRows - first;
    auto* v = static_cast<GmClockVertex*>(GrDynasetLockVertices(c->geometry, 3 * n));
    for (uint32_t i = first; i < kRows; ++i) {
        const Point q = pEdgePoint(r, kSweep[i].edge, kSweep[i].sign);
        pPut(v++, centre);
        pPut(v++, p);
        pPut(v++, q);
        p = q;
    }
    const Vector3 lo = {r[0], r[1], 0}, hi = {r[2], r[3], 0};
    GrDynasetUnlockVertices(c->geometry, &lo, &hi);
}

}  // namespace

GmClock* GmClockCreate(float duration) {
    auto* c = new (ALLOCZERO(sizeof(GmClock))) GmClock{};
    c->duration = duration;
    c->geometry = GrDynasetCreate(kFvf, 0);
    State& s = pState();
    // The count decides who makes and who releases the shared material, so creates and destroys
    // must pair up.
    if (s.live++ == 0) {
        const uint8_t black[4] = {0, 0, 0, 160};
        s.material = GrMatCreateSolidColor(black, kMaterialFlags, 0);
    }
    return c;
}

void GmClockDestroy(GmClock* clock) {
    ASSERT(clock);
    HandleClose(clock->geometry);
    State& s = pState();
    ASSERTMSG(s.live, "GmClock: no live clock");
    if (--s.live == 0) {
        HandleClose(s.material);
        s.material = nullptr;
    }
    clock->~GmClock();
    FREE(clock);
}

void GmClockSetTime(GmClock* clock, float elapsed, float duration) {
    ASSERTMSG(elapsed <= duration, "GmClock: elapsed past the duration");
    clock->elapsed = elapsed;
    clock->duration = duration;
    pRebuild(clock);
}

bool GmClockAdvance(GmClock* clock, float seconds) {
    // Clamped to keep the rule GmClockSetTime asserts: 7.9 plus 0.25 of 8 seconds gives 8, and the
    // result is false.
    clock->elapsed = std::fmin(clock->elapsed + seconds, clock->duration);
    pRebuild(clock);
    return clock->elapsed < clock->duration;
}

HGrModel GmClockCreateModel(GmClock* clock, const float rect[4]) {
    // Until this copy the rectangle is all zero and a rebuilt wedge has no area.
    for (int i = 0; i < 4; ++i) clock->rect[i] = rect[i];
    pRebuild(clock);
    HGrMaterial material = pState().material;
    HGrModel model = GrModelCreate(1, &clock->geometry, &material, nullptr, nullptr);
    GrTransPush(GR_STACK_WORLD);
    // The vertices already lie in the rectangle's coordinates, so the model gets an identity
    // transform; push and pop keep the caller's world matrix.
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetLayer(model, kLayer);
    return model;
}

uint32_t GmClockLiveCount() { return pState().live; }
HGrMaterial GmClockSharedMaterial() { return pState().material; }
