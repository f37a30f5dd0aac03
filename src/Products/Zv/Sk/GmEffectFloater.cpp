/*
 * Animates one model inside a frame along four key-frame tracks: opacity, x, y and size. Creation
 * copies the caller's keys and turns their steps into absolute times; each tick advances the
 * clock, samples the tracks into the record and invalidates the layer, and painting uses only
 * those sampled values. When the longest track ends, the frame stops ticking and notifies its
 * parent, which decides what happens to it next.
 */
#include "Products/Zv/Sk/GmEffectFloater.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Sk/GmSkRec.h"

namespace {

// Used both as the layer index when adding items and as bit 5 of the paint and invalidation masks.
constexpr uint32_t kLayer = 5;

// Owns its model handle and the four heap tracks; all five are released on destroy. The last four
// floats cache the latest sample.
struct FloaterRec {
    FrameId frame;
    float elapsed, duration;
    HGrModel model;
    float rect[4];
    float baseSize[2];
    std::vector<GmFloaterKey>* opacity;
    std::vector<GmFloaterKey>* posX;
    std::vector<GmFloaterKey>* posY;
    std::vector<GmFloaterKey>* size;
    float alpha, x, y, factor;
};

// With f = 0.125 on a move from 0 to 8, linear gives 1, ease in 0.015625 and ease out 4. An
// unknown mode holds the old value until the next key is reached.
float pMove(float from, float to, float f, uint32_t mode) {
    switch (mode) {
        case GM_FLOATER_LINEAR:
            return from + (to - from) * f;
        case GM_FLOATER_EASE_IN:
            return from + (to - from) * f * f * f;
        case GM_FLOATER_EASE_OUT:
            return from + (to - from) * std::cbrt(f);
        default:
            return from;
    }
}

// Copies a track, turning its steps into times; the duration grows to its end.
std::vector<GmFloaterKey>* pTrack(const GmFloaterKey* keys, uint32_t count, float* duration) {
    ASSERTMSG(keys && count, "GmEffectFloater: a track without key frames");
    auto* v = new std::vector<GmFloaterKey>(keys, keys + count);
    float t = 0;
    // Steps 0, 0.5 and 1 become times 0, 0.5 and 1.5. GmFloaterEvaluate relies on these running
    // sums.
    for (GmFloaterKey& k : *v) k.step = t += k.step;
    *duration = std::max(*duration, t);
    return v;
}

void pEvaluate(FloaterRec* r) {
    const float t = r->elapsed;
    r->alpha = GmFloaterEvaluate(r->opacity->data(), uint32_t(r->opacity->size()), t);
    r->x = GmFloaterEvaluate(r->posX->data(), uint32_t(r->posX->size()), t);
    r->y = GmFloaterEvaluate(r->posY->data(), uint32_t(r->posY->size()), t);
    r->factor = GmFloaterEvaluate(r->size->data(), uint32_t(r->size->size()), t);
}

void pPaint(FloaterRec* r) {
    float w = r->baseSize[0] * r->factor, h = r->baseSize[1] * r->factor;
    float cx = r->x, cy = r->y;
    // In relative style, size and position are fractions of the parent, read at each paint: a
    // width of 0.1 in a parent 800 wide gives 80.
    if (FrTestStyle(r->frame, GM_FLOATER_STYLE_RELATIVE)) {
        FrSize parent{};
        FrGetGeometry(FrGetParent(r->frame), nullptr, &parent, nullptr, nullptr);
        w *= parent.width;
        h *= parent.height;
        cx *= parent.width;
        cy *= parent.height;
    }
    const float rw = r->rect[2] - r->rect[0], rh = r->rect[3] - r->rect[1];
    // Negated, so that this translation brings the middle of the model's rectangle to the origin
    // and scaling happens around it.
    const Vector3 centre = {-(r->rect[0] + r->rect[2]) / 2, -(r->rect[1] + r->rect[3]) / 2, 0};
    const Vector3 scale = {w / rw, h / rh, 1}, at = {cx, cy, 0}, none = {0, 0, 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrTransScaleTranslate(GR_STACK_WORLD, &scale, &none);
    GrTransTranslate(GR_STACK_WORLD, &centre);
    GrModelSetTransform(r->model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    // White with the opacity in the top byte: 0.25 gives 64, so 0x40FFFFFF. Opacity must stay
    // within 0 to 1, as nothing clamps it here.
    const uint32_t colour = 0x00FFFFFFu | (uint32_t(std::lround(r->alpha * 255)) << 24);
    GrModelSetColor(r->model, &colour);
    HFrModel m = r->model;
    FrContentAddItems(r->frame, 1, &m, kLayer);
}

}  // namespace

// Needs at least one key, with times in ascending order. Before the first key its value holds, and
// after the last key the last value holds.
float GmFloaterEvaluate(const GmFloaterKey* keys, uint32_t count, float t) {
    for (uint32_t i = 0; i < count; ++i) {
        // A key exactly at t counts as reached, so of several keys at one time the last one wins.
        if (keys[i].step <= t) continue;
        if (i == 0) return keys[0].value;
        const float span = keys[i].step - keys[i - 1].step;
        const float f = span > 0 ? (t - keys[i - 1].step) / span : 1;
        // The mode comes from the key being approached, so the first key's mode has no effect.
        return pMove(keys[i - 1].value, keys[i].value, f, keys[i].mode);
    }
    return keys[count - 1].value;
}

uint32_t GmEffectFloaterProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord pw = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* p = reinterpret_cast<const FloaterParams*>(pw);
            ASSERTMSG(p, "GmEffectFloater: no parameters");
            // pPaint divides by this width and height.
            ASSERTMSG(p->rect[2] != p->rect[0] && p->rect[3] != p->rect[1],
                      "GmEffectFloater: an empty rectangle");
            // Checked before the loop below reads the keys; the other tracks are checked in
            // pTrack.
            ASSERTMSG(p->position && p->positionCount,
                      "GmEffectFloater: a track without key frames");
            FloaterRec* r = GmSkRecMake<FloaterRec>(msg);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            // A null model is allowed: the tracks still run and the parent is still notified, but
            // nothing is drawn.
            r->model = p->model ? HandleDuplicate(p->model) : nullptr;
            std::memcpy(r->rect, p->rect, sizeof r->rect);
            std::memcpy(r->baseSize, p->baseSize, sizeof r->baseSize);
            r->opacity = pTrack(p->opacity, p->opacityCount, &r->duration);
            r->size = pTrack(p->size, p->sizeCount, &r->duration);
            std::vector<GmFloaterKey> xs, ys;
            // Splits positions into two scalar tracks with the same steps and modes, so x and y
            // stay in step.
            for (uint32_t i = 0; i < p->positionCount; ++i) {
                const GmFloaterPosKey& k = p->position[i];
                xs.push_back({k.step, k.mode, k.x});
                ys.push_back({k.step, k.mode, k.y});
            }
            r->posX = pTrack(xs.data(), uint32_t(xs.size()), &r->duration);
            r->posY = pTrack(ys.data(), uint32_t(ys.size()), &r->duration);
            pEvaluate(r);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (FloaterRec* r = GmSkRecFind<FloaterRec>(msg)) {
                if (r->model) HandleCloseSafe(r->model);
                delete r->opacity;
                delete r->posX;
                delete r->posY;
                delete r->size;
            }
            GmSkRecFree<FloaterRec>(msg);
            return 0;
        case FR_MSG_TIME_TICK: {
            FloaterRec* r = GmSkRecGet<FloaterRec>(msg);
            float dt = 0;
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof dt);
            r->elapsed += dt;
            const bool done = r->elapsed >= r->duration;
            // Clamping makes the final sample land on the last key of the longest track, however
            // late the tick.
            if (done) r->elapsed = r->duration;
            pEvaluate(r);
            FrInvalidateLayers(msg->frameId, 1u << kLayer);
            if (done) {
                // Unsubscribing first keeps the notification to a single one, and the record is
                // not used after the parent has been told.
                FrUnsubscribe(msg->frameId, FR_MSG_TIME_TICK);
                FrNotifyParent(msg->frameId, GM_FLOATER_NOTIFY_DONE, 0, 0);
            }
            return 0;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            FloaterRec* r = GmSkRecFind<FloaterRec>(msg);
            if (p && r && r->model && (p->layerMask & (1u << kLayer))) pPaint(r);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
