// The skill picture's effect frames.
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr float kFrameSeconds = 0.0625f;
constexpr float kBlinkWindow = 4.0f;

struct ClockRec {
    FrameId frame;
    GmClock* clock;
    HGrModel model;
};

}  // namespace

uint32_t GmSkEffectClockProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto** slot = reinterpret_cast<ClockRec**>(msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(slot && !*slot, "SkEffectClock: created twice");
            auto* r = new (ALLOCZERO(sizeof(ClockRec))) ClockRec{};
            r->frame = msg->frameId;
            r->clock = GmClockCreate(0);
            const float unit[4] = {0, 0, 1, 1};
            r->model = GmClockCreateModel(r->clock, unit);
            *slot = r;
            return 0;
        }
        case FR_MSG_DESTROY:
            if (slot && *slot) {
                HandleCloseSafe((*slot)->model);
                GmClockDestroy((*slot)->clock);
                FREE(*slot);
                *slot = nullptr;
            }
            return 0;
        case GM_SK_EFFECT_CLOCK_START: {
            ASSERTMSG(w, "SkEffectClock: no times");
            float times[2];
            std::memcpy(times, reinterpret_cast<const void*>(w), sizeof(times));
            const float elapsed = std::max(times[1] - times[0], 0.0f);
            GmClockSetTime((*slot)->clock, elapsed, times[1]);
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            FrInvalidateLayers(msg->frameId, 1);
            return 0;
        }
        case FR_MSG_TIME_TICK: {
            float dt = 0;
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            if (!GmClockAdvance((*slot)->clock, dt)) {
                FrUnsubscribe(msg->frameId, FR_MSG_TIME_TICK);
                FrNotifyParent(msg->frameId, GM_SK_EFFECT_CLOCK_ENDED, 0, 0);
            }
            return 0;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (!p || !(p->layerMask & 1) || !*slot || !(*slot)->model) return 0;
            const Vector3 scale = {p->width, p->height, 1}, origin = {0, 0, 0};
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            GrTransScaleTranslate(GR_STACK_WORLD, &scale, &origin);
            GrModelSetTransform((*slot)->model, 0);
            GrTransPop(GR_STACK_WORLD, 1);
            HFrModel m = (*slot)->model;
            FrContentAddItems(msg->frameId, 1, &m, 0);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

int32_t GmSkEffectKeyImage(uint32_t keyCode) {
    ASSERTMSG(keyCode <= 117, "SkEffectKeyLabel: key code out of range");
    if (keyCode >= 49 && keyCode <= 57) return int32_t(keyCode - 49);
    if (keyCode >= 96 && keyCode <= 104) return int32_t(keyCode - 96);
    if (keyCode == 48 || keyCode == 95) return 9;
    if (keyCode >= 32 && keyCode <= 43) return int32_t(keyCode - 22);
    return -1;
}

GmSkEffectAdrenaline GmSkEffectAdrenalineMake(uint32_t frame, float phase) {
    return {1.0f, frame & 15, phase, INFINITY, 0, 0};
}

bool GmSkEffectAdrenalineTick(GmSkEffectAdrenaline* a, float dt) {
    bool repaint = false;
    a->phase += dt;
    if (a->phase >= kFrameSeconds) {
        a->frame = (a->frame + 1) % 16;
        a->phase = 0;
        repaint = true;
    }
    if (a->countdown > 0 && !std::isinf(a->countdown)) {
        a->countdown -= dt;
        if (a->countdown <= 0) {
            a->blink = 1;
            a->countdown = 0;
            return true;
        }
        if (a->countdown <= a->nextBlink) {
            a->blink = !a->blink;
            const float step = std::clamp(a->countdown * 0.125f, kFrameSeconds, 0.33333334f);
            a->nextBlink = std::max(0.0f, a->countdown - step);
            repaint = true;
        }
    }
    return repaint;
}

void GmSkEffectAdrenalineCountdown(GmSkEffectAdrenaline* a, float seconds) {
    a->countdown = std::max(0.0f, seconds);
    a->nextBlink = std::min(a->countdown, kBlinkWindow);
    a->blink = 0;
}

float GmSkEffectAdrenalineSplit(const GmSkEffectAdrenaline& a, float y0, float y1) {
    return a.blink ? 0.0f : (y1 - y0) * a.fraction;
}

void GmSkEffectDurationValues(float remaining, float total, uint32_t maximum, uint32_t* value,
                              float* drain) {
    if (std::isinf(remaining)) {
        *value = maximum;
        *drain = 0;
        return;
    }
    if (total <= 0) {
        *value = 0;
        *drain = 0;
        return;
    }
    *value = uint32_t(std::floor(float(maximum) * remaining / total));
    *drain = -(float(maximum) / total);
}
