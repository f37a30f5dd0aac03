#include "Products/Zv/Av/AvStreak.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvUtil.h"
#include "client/game/ConstColor.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kFvf = 265;
constexpr float kCarryTolerance = 1e-3f;

struct AvStreakState {
    std::vector<CAvStreak*> streaks;  // in creation order
    Array<uint32_t> freeSlots;
};

AvStreakState& pState() {
    static AvStreakState state;
    return state;
}

void pRelease(CAvStreak* s) { s->Release(); }

// Base and tip of the source's streak link; 0 without both.
uint32_t pPoints(HModel source, Vector3* base, Vector3* tip) {
    Vector3 points[2];
    if (!AvUtilGetLinkPoints(source, AV_STREAK_LINK, 2, points)) return 0;
    *base = points[0];
    *tip = points[1];
    return 1;
}

void pExtend(CAvStreak* s, const Vector3& p) {
    ASSERT(p.x != kInf);
    s->boundsMin = {std::fmin(s->boundsMin.x, p.x), std::fmin(s->boundsMin.y, p.y),
                    std::fmin(s->boundsMin.z, p.z)};
    s->boundsMax = {std::fmax(s->boundsMax.x, p.x), std::fmax(s->boundsMax.y, p.y),
                    std::fmax(s->boundsMax.z, p.z)};
}

uint32_t pAlphaOf(const AvStreakVertex& v) { return v.color >> 24; }
uint32_t pWithAlpha(uint32_t a) { return (a << 24) | 0x00FFFFFFu; }

void pFadeSegment(AvStreakVertex* v, uint32_t a) {
    for (uint32_t i : {0u, 1u, 2u, 5u}) {
        const uint32_t old = pAlphaOf(v[i]);
        v[i].color = pWithAlpha(old > a ? old - a : 0u);
    }
    v[3].color = v[0].color;
    v[4].color = v[2].color;
}

Vector3 pCurve(const Vector3& p, const Vector3& c, const Vector3& b, float t) {
    const float t2 = t * t, t3 = t2 * t;
    const float wb = 0.5f * t + 0.75f * t2 - 0.25f * t3;
    const float wc = 1.0f - 1.5f * t2 + 0.5f * t3;
    const float wp = -0.5f * t + 0.75f * t2 - 0.25f * t3;
    return {b.x * wb + c.x * wc + p.x * wp, b.y * wb + c.y * wc + p.y * wp,
            b.z * wb + c.z * wc + p.z * wp};
}

void pAddSegment(CAvStreak* s, const Vector3& b, const Vector3& tip, float t, int32_t previous,
                 uint32_t slot) {
    AvStreakVertex* v = &s->vertices[slot * 6];
    Vector3 startTip = s->curTip, startBase = s->curBase;
    uint32_t tipAlpha = s->alpha, baseAlpha = s->alpha;
    if (previous >= 0) {
        const AvStreakVertex* pv = &s->vertices[uint32_t(previous) * 6];
        startTip = pv[5].position;
        tipAlpha = pAlphaOf(pv[5]);
        startBase = pv[4].position;
        baseAlpha = pAlphaOf(pv[4]);
    }
    Vector3 endBase = b, endTip = tip;
    uint32_t endBaseAlpha = s->alpha, endTipAlpha = s->alpha;
    if (t != 1.0f) {
        endBase = pCurve(s->prevBase, s->curBase, b, t);
        endTip = pCurve(s->prevTip, s->curTip, tip, t);
        const float a = float(s->alpha);
        endBaseAlpha = MathRoundU(float(baseAlpha) + (a - float(baseAlpha)) * t);
        endTipAlpha = MathRoundU(float(tipAlpha) + (a - float(tipAlpha)) * t);
    }
    const float u0 = float(s->emitted) * 0.1f, u1 = u0 + 0.1f;
    v[0] = {startTip, pWithAlpha(tipAlpha), u0, 0.0f};
    v[1] = {startBase, pWithAlpha(baseAlpha), u0, 1.0f};
    v[2] = {endBase, pWithAlpha(endBaseAlpha), u1, 1.0f};
    v[3] = v[0];
    v[4] = v[2];
    v[5] = {endTip, pWithAlpha(endTipAlpha), u1, 0.0f};
    pExtend(s, endTip);
    pExtend(s, endBase);
}

// One frame of a streak; 1 when it is done.
uint32_t pUpdate(CAvStreak* s, float elapsed) {
    AvStreakState& st = pState();
    st.freeSlots.Clear();
    uint32_t done = 1;
    bool changed = false;
    if (s->slotCount != 0) {
        // Whole alpha steps; the fraction left over waits for the next frame.
        // (A hair of tolerance keeps sums of float steps from falling short
        // of a whole step.)
        const float want = elapsed * s->fadeRate + s->fadeCarry;
        const uint32_t a = want > 0.0f ? uint32_t(std::floor(want + kCarryTolerance)) : 0u;
        s->fadeCarry = want > float(a) ? want - float(a) : 0.0f;
        for (uint32_t k = 0; k < s->slotCount; ++k) {
            AvStreakVertex* v = &s->vertices[k * 6];
            pFadeSegment(v, a);
            if (pAlphaOf(v[2]) == 0 && pAlphaOf(v[5]) == 0) {
                st.freeSlots.Append(k);
                if (int32_t(k) == s->lastSegment) s->lastSegment = -1;
            } else {
                done = 0;
            }
        }
        changed = true;
    }
    if (s->emitted == 0) done = 0;
    ASSERT(elapsed >= 0.0f);
    s->age += elapsed;
    const float due = std::fmin(float(s->row->segments), s->emitRate * s->age);
    const uint32_t target = MathFloorU(due);
    if (target > s->emitted) {
        Vector3 base, tip;
        // A source that lost its link (or its placement) ends the streak.
        if (!pPoints(s->source, &base, &tip) || tip.x == kInf) {
            done = 1;
        } else {
            if (s->emitted == 0) {
                pExtend(s, s->curTip);
                pExtend(s, s->curBase);
            }
            const uint32_t n = target - s->emitted;
            done = 0;
            const float step = 1.0f / float(n);
            float t = step;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t slot;
                if (st.freeSlots.Count() != 0) {
                    slot = st.freeSlots.Last();
                    st.freeSlots.SetCount(st.freeSlots.Count() - 1);
                } else {
                    slot = s->slotCount++;
                    s->vertices.GrowCount(s->slotCount * 6, true);
                }
                // The last of the run ends exactly at the new samples.
                pAddSegment(s, base, tip, i + 1 == n ? 1.0f : t, s->lastSegment, slot);
                s->lastSegment = int32_t(slot);
                ++s->emitted;
                t += step;
            }
            s->prevBase = s->curBase;
            s->prevTip = s->curTip;
            s->curBase = base;
            s->curTip = tip;
            changed = true;
        }
    }
    if (changed && s->slotCount != 0) {
        void* out = GrDynasetLockVertices(s->dynaset, s->slotCount * 6);
        std::memcpy(out, s->vertices.Data(), s->slotCount * 6 * sizeof(AvStreakVertex));
        GrDynasetUnlockVertices(s->dynaset, &s->boundsMin, &s->boundsMax);
        uint16_t* ix = GrDynasetLockIndices(s->dynaset, s->slotCount * 6);
        for (uint32_t i = 0; i < s->slotCount * 6; ++i) ix[i] = uint16_t(i);
        GrDynasetUnlockIndices(s->dynaset);
    }
    return done;
}

}  // namespace

CAvStreak::~CAvStreak() {
    if (source) HandleClose(source);
    if (model) HandleClose(model);
    if (dynaset) HandleClose(dynaset);
}

HStreak AvStreakCreate(uint32_t kind, HModel source, float duration, uint8_t flags) {
    ASSERT(kind < AV_STREAK_KINDS && duration < AV_STREAK_DURATION_MAX);
    if (!source || !(duration > 0.0f)) return nullptr;
    Vector3 base, tip;
    if (!pPoints(source, &base, &tip) || tip.x == kInf) return nullptr;
    // A kind without segments (the empty kind, or a table without its rows)
    // would never emit and never end.
    const ConstStreakRow* row = ConstStreakGet(kind);
    if (row->segments == 0) return nullptr;
    auto* s = new CAvStreak;
    s->row = row;
    s->alpha = s->row->alpha;
    s->emitRate = float(s->row->segments) / duration;
    s->fadeTime = s->row->fadeTime;
    s->fadeRate = s->fadeTime > 0.0f ? float(s->alpha) / s->fadeTime : float(s->alpha) * 1000.0f;
    s->boundsMax = {-kInf, -kInf, -kInf};
    s->boundsMin = {kInf, kInf, kInf};
    s->source = HandleDuplicate(source);
    s->prevBase = s->curBase = base;
    s->prevTip = s->curTip = tip;

    s->dynaset = GrDynasetCreate(kFvf, 0);
    HHandle texture = nullptr;
    if (s->row->texture != 0) {
        char16_t name[32];
        FileMakeName(s->row->texture, name);
        texture = GrTextureCreateFromFile(name, 64);
    } else {
        const uint8_t colour[4] = {64, 64, 192, 255};
        texture = GrTextureCreateSolidColor(colour, 64);
    }
    float hsv[3];
    ConstColorHsvAdjust(s->row->hue, s->row->saturation, s->row->value, hsv);
    if (texture) GrTextureAdjustColor(texture, 0.0f, 1.0f, hsv[0], hsv[1], hsv[2]);
    const uint32_t op = 7, value = 66;
    HGrMaterial material = GrMatCreate(1, &texture, &op, &value, nullptr, nullptr, 194, 0);
    if (texture) HandleClose(texture);
    s->model = GrModelCreate(1, &s->dynaset, &material, nullptr, nullptr);
    if (material) HandleClose(material);
    if (s->model) {
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(s->model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        GrModelSetLayer(s->model, 2);
    }
    s->AddRef();
    pState().streaks.push_back(s);
    if (flags & 1) return nullptr;
    return HandleCreate(s, "HStreak", 0, nullptr, nullptr);
}

uint32_t AvStreakCollect(Array<HGrModel>* list, float elapsed) {
    AvStreakState& st = pState();
    const uint32_t before = list->Count();
    std::vector<CAvStreak*> keep;
    for (CAvStreak* s : st.streaks) {
        if (pUpdate(s, elapsed)) {
            pRelease(s);
            continue;
        }
        keep.push_back(s);
        if (s->model) list->Append(s->model);
    }
    st.streaks.swap(keep);
    const uint32_t added = list->Count() - before;
    if (added) GrModelListSetCamera(added, list->Data() + before);
    return added ? 1u : 0u;
}

void AvStreakShutdown() {
    AvStreakState& st = pState();
    std::vector<CAvStreak*> all;
    all.swap(st.streaks);
    for (CAvStreak* s : all) pRelease(s);
    st.freeSlots.Free();
}

uint32_t AvStreakGetCount() { return uint32_t(pState().streaks.size()); }

CAvStreak* AvStreakGet(uint32_t index) {
    auto& all = pState().streaks;
    return index < all.size() ? all[index] : nullptr;
}
