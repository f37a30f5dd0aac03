/*
 * Maps a thumb on a track to a whole number in a range. The thumb's place is kept as a fraction
 * from 0 to 1 and rounded to a value whenever one is needed. Mouse, action and timer messages
 * reach pSetPosition through CtlSliderProc and its helpers; it moves the thumb and tells the
 * parent when the rounded value changes. pPaint stores the thumb and track sizes that the pointer
 * arithmetic reads, so hit tests and drags follow the last paint.
 */
#include "Engine/Controls/CtlSlider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"

namespace {

struct CSlider {
    uint32_t flags = 0;  // bit 0 dragging
    // Signed distance of the pointer from the thumb's centre along the axis, taken at the press.
    float grab = 0;
    FrameId frame = 0;
    int32_t minimum = 0, maximum = 0;
    float position = 0;
    // Where a press on the track asks the thumb to go, as a fraction like position; pPageStep
    // moves towards it.
    float target = 0;
    float thumbWidth = 0, thumbHeight = 0;
    float trackX = 0, trackY = 0;
    // Filled in by painting and owned by the slider, which closes it before repainting the thumb
    // and on destroy.
    HFrModel thumb = nullptr;
};

// The range as a float, in 64 bits so that no span of two 32-bit ends wraps.
double pSpan(const CSlider* s) {
    return static_cast<double>(int64_t{s->maximum} - int64_t{s->minimum});
}

// A range of one value has no positions but 0.
int32_t pValueOf(const CSlider* s, float position) {
    const double span = pSpan(s);
    if (span <= 0) return s->minimum;
    // Rounds to the nearest value: in {10, 20} a position of 0.34 is 3.4 steps, so 13.
    return static_cast<int32_t>(int64_t{s->minimum} +
                                static_cast<int64_t>(std::nearbyint(span * position)));
}

// The inverse of pValueOf for whole values: 13 in {10, 20} gives 0.3. The span test keeps a
// one-value range from dividing by zero.
float pPositionOf(const CSlider* s, int32_t value) {
    const double span = pSpan(s);
    if (span <= 0) return 0;
    return static_cast<float>(static_cast<double>(int64_t{value} - int64_t{s->minimum}) / span);
}

bool pVertical(FrameId frame) { return FrTestStyle(frame, CTLSLIDER_STYLE_VERTICAL) != 0; }

// Fills m with the track thickness, thumb height and thumb width, in that order. Zeroing first
// means an unanswered query reads as 0.
void pMetrics(FrameId frame, float m[3]) {
    m[0] = m[1] = m[2] = 0;
    FrSendMsg(frame, CTLSLIDER_GETMETRICS, reinterpret_cast<FrWord>(m), 0);
}

// An existing model is only shifted by its world translation, with no repaint asked for. Without
// one, layer 5 is invalidated so that pPaint makes it. In {0, 10} with a track of 100, position
// 0.34 is shown at offset 30.
void pPlaceThumb(FrameId frame, CSlider* s) {
    if (!s->thumb) {
        FrInvalidateLayers(frame, 1u << 5);
        return;
    }
    const double span = pSpan(s);
    const float track = pVertical(frame) ? s->trackY : s->trackX;
    // The thumb shows the rounded value.
    const float offset =
        span > 0
            ? static_cast<float>((int64_t{pValueOf(s, s->position)} - s->minimum) * track / span)
            : 0;
    float rows[12];
    if (pVertical(frame))
        CtlRowsTranslation(rows, 0, offset, 0);
    else
        CtlRowsTranslation(rows, offset, 0, 0);
    CtlModelSetWorld(s->thumb, rows);
}

// Notifies only when the rounded value changes: going from 0.31 to 0.34 in {0, 10} stays at 3 and
// is silent. The notification comes last, because the parent may destroy the slider while handling
// it.
void pSetPosition(FrameId frame, CSlider* s, float position, bool notify) {
    position = std::clamp(position, 0.0f, 1.0f);
    if (position == s->position) return;
    const int32_t old = pValueOf(s, s->position);
    s->position = position;
    pPlaceThumb(frame, s);
    const int32_t now = pValueOf(s, s->position);
    if (notify && now != old)
        FrNotifyParent(frame, CTLSLIDER_NOTIFY_CHANGED, static_cast<uint32_t>(now), 0);
}

// Half the thumb is taken off so that its centre lands on the point: a thumb 8 wide on a track of
// 100 gives 0.5 for x = 54.
float pPointPosition(FrameId frame, const CSlider* s, float x, float y) {
    float p;
    if (pVertical(frame))
        p = s->trackY > 0 ? (y - s->thumbHeight / 2) / s->trackY : 0;
    else
        p = s->trackX > 0 ? (x - s->thumbWidth / 2) / s->trackX : 0;
    // Written as a negated test so that a NaN also gives 0.
    if (!(p > 0)) return 0;
    return p >= 1 ? 1 : p;
}

bool pPageStep(FrameId frame, CSlider* s, float steps) {
    const double span = pSpan(s);
    if (span <= 0) return false;
    const float d = static_cast<float>(steps / span);
    const float candidate = s->target > s->position ? s->position + d : s->position - d;
    if (!(std::fabs(candidate - s->target) < std::fabs(s->position - s->target))) return false;
    pSetPosition(frame, s, candidate, true);
    return true;
}

void pPaint(FrameId frame, CSlider* s, const FramePaintInfo* info) {
    float m[3];
    pMetrics(frame, m);
    s->thumbWidth = m[2];
    s->thumbHeight = m[1];
    s->trackX = info->width - s->thumbWidth;
    s->trackY = info->height - s->thumbHeight;
    const float cx = info->width / 2, cy = info->height / 2;
    const bool vertical = pVertical(frame);
    if (info->layerMask & (1u << 5)) {
        // The old model must be closed before the field is cleared and handed to FrPaintRect for
        // the new one.
        HandleCloseSafe(s->thumb);
        s->thumb = nullptr;
        // The thumb is drawn at the start of the track, centred across it; pPlaceThumb then shifts
        // it to the current value.
        float rect[4];
        if (vertical) {
            rect[0] = cx - s->thumbWidth / 2;
            rect[1] = 0;
            rect[2] = cx + s->thumbWidth / 2;
            rect[3] = s->thumbHeight;
        } else {
            rect[0] = 0;
            rect[1] = cy - s->thumbHeight / 2;
            rect[2] = s->thumbWidth;
            rect[3] = cy + s->thumbHeight / 2;
        }
        FrPaintRect(frame, 2, 0, rect, 5, &s->thumb);
        if (s->thumb) pPlaceThumb(frame, s);
    }
    if (info->layerMask & (1u << 4)) {
        const float half = m[0] / 2;
        float rect[4];
        if (vertical) {
            rect[0] = cx - half;
            rect[1] = 0;
            rect[2] = cx + half;
            rect[3] = info->height;
        } else {
            rect[0] = 0;
            rect[1] = cy - half;
            rect[2] = info->width;
            rect[3] = cy + half;
        }
        FrPaintRect(frame, 1, 0, rect, 4, nullptr);
    }
}

// The length asked for grows with the span. With {0, 10} and metrics 4, 16 and 8, a horizontal
// slider is 10 * 16 * 0.5 = 80 wide and 16 high, a vertical one 8 wide and 40 high.
void pMeasure(FrameId frame, const CSlider* s, const FrameMeasureMsg* msg) {
    float m[3];
    pMetrics(frame, m);
    const float span = static_cast<float>(pSpan(s));
    if (pVertical(frame)) {
        const float across = std::max(m[0], m[2]);
        msg->size[0] = across;
        msg->size[1] = span * across * 0.5f;
    } else {
        const float across = std::max(m[0], m[1]);
        msg->size[0] = span * across * 0.5f;
        msg->size[1] = across;
    }
}

bool pOnThumb(FrameId frame, const CSlider* s, float x, float y) {
    if (pVertical(frame)) {
        const float bottom = s->trackY * s->position;
        return x >= 0 && x < s->thumbWidth && y >= bottom && y < bottom + s->thumbHeight;
    }
    const float left = s->trackX * s->position;
    return x >= left && x < left + s->thumbWidth && y >= 0 && y < s->thumbHeight;
}

// The point less the grab offset along the slider's axis.
float pDragPosition(FrameId frame, const CSlider* s, const FrameMouseMsg* m) {
    if (pVertical(frame)) return pPointPosition(frame, s, m->x, m->y - s->grab);
    return pPointPosition(frame, s, m->x - s->grab, m->y);
}

void pMouseDown(FrameId frame, CSlider* s, const FrameMouseMsg* m) {
    FrNotifyParent(frame, CTLSLIDER_NOTIFY_PRESSED, 0, 0);
    if (!FrIsValid(frame)) return;
    if (pOnThumb(frame, s, m->x, m->y)) {
        // Keeping the offset stops the thumb from jumping to centre itself on the pointer. With a
        // track of 100, a thumb 8 wide and position 0.5 the centre is at 54; a press at 56 stores
        // 2, and moving to 66 gives (66 - 2 - 4) / 100 = 0.6.
        if (pVertical(frame))
            s->grab = m->y - (s->trackY * s->position + s->thumbHeight / 2);
        else
            s->grab = m->x - (s->trackX * s->position + s->thumbWidth / 2);
        pSetPosition(frame, s, pDragPosition(frame, s, m), true);
        s->flags |= 1;
        return;
    }
    s->target = pPointPosition(frame, s, m->x, m->y);
    // The first step happens at once. The timer is set only if the thumb moved and the frame
    // outlived the notification.
    if (pPageStep(frame, s, 1) && FrIsValid(frame)) FrSetTimer(frame, 0, 0.25f);
}

void pMouseUp(FrameId frame, CSlider* s, const FrameMouseMsg* m) {
    int32_t value;
    if (s->flags & 1) {
        // Letting go snaps the thumb to a whole value, so 0.34 in {0, 10} becomes 0.3. The change
        // is not notified separately because the release notification carries the value.
        value = pValueOf(s, pDragPosition(frame, s, m));
        pSetPosition(frame, s, pPositionOf(s, value), false);
        s->flags &= ~1u;
    } else {
        FrKillTimer(frame, 0);
        value = pValueOf(s, s->position);
    }
    FrNotifyParent(frame, CTLSLIDER_NOTIFY_RELEASED, static_cast<uint32_t>(value), 0);
}

uint32_t pClassMsg(FrameMsg* msg, CSlider* s, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLSLIDER_SETRANGE: {
            const auto* r = reinterpret_cast<const int32_t*>(w);
            ASSERTMSG(r != nullptr, "CtlSlider: null range");
            // The position fraction is kept, so the value scales with the range: 0.5 is 5 in {0,
            // 10} and 10 in {0, 20}. The parent is not notified.
            s->minimum = r[0];
            s->maximum = r[1];
            FrInvalidateLayers(frame, 1u << 5);
            // pMeasure derives the length from the span, so a new range calls for a new size.
            FrUpdateSize(frame);
            return 0;
        }
        case CTLSLIDER_SETVALUE: {
            const auto v = static_cast<int32_t>(w);
            ASSERTMSG(v >= s->minimum && v <= s->maximum, "CtlSlider: value out of range");
            pSetPosition(frame, s, pPositionOf(s, v), false);
            return 0;
        }
        case CTLSLIDER_GETVALUE:
            ASSERTMSG(w != 0, "CtlSlider: null out pointer");
            *reinterpret_cast<int32_t*>(w) = pValueOf(s, s->position);
            return 0;
        case CTLSLIDER_GETMETRICS: {
            ASSERTMSG(w != 0, "CtlSlider: null out pointer");
            auto* m = reinterpret_cast<float*>(w);
            m[0] = 4;
            m[1] = 16;
            m[2] = 8;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CtlSliderProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlSlider: instance already present");
            auto* s = new (MemAlloc(sizeof(CSlider), 0, __FILE__, __LINE__)) CSlider{};
            s->frame = frame;
            // w points to a word that may itself hold a pointer to {minimum, maximum}, whose
            // values are copied. Without it the range is {0, 0} until CTLSLIDER_SETRANGE.
            FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) {
                s->minimum = reinterpret_cast<const int32_t*>(param)[0];
                s->maximum = reinterpret_cast<const int32_t*>(param)[1];
            }
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* s = reinterpret_cast<CSlider*>(*msg->instance);
                // MemFree gives back only the slider's memory, so the model handle is closed
                // first.
                HandleCloseSafe(s->thumb);
                MemFree(s);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    ASSERTMSG(msg->instance && *msg->instance, "CtlSlider: no instance");
    auto* s = reinterpret_cast<CSlider*>(*msg->instance);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, s, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (r->partCode == 1) {
                CtlPaintSolidRect(frame, r->rect, 200, 200, 200, 255, r->layer, r->outItem);
                return 0;
            }
            if (r->partCode == 2) {
                // A disabled thumb takes the same grey as the track.
                const uint8_t c = FrIsEnabled(frame) ? 128 : 200;
                CtlPaintSolidRect(frame, r->rect, c, c, c, 255, r->layer, r->outItem);
                return 0;
            }
            break;
        }
        case FR_MSG_PAINT:
            pPaint(frame, s, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case 24: {
            const double span = pSpan(s);
            const uint32_t a = reinterpret_cast<const FrameActionMsg*>(w)->action;
            // One action moves by one value, 0.1 in {0, 10}; pSetPosition clamps at the ends. The
            // span test guards the division.
            if (span > 0 && (a == 28 || a == 30))
                pSetPosition(frame, s, s->position + static_cast<float>(1 / span), true);
            else if (span > 0 && (a == 29 || a == 31))
                pSetPosition(frame, s, s->position - static_cast<float>(1 / span), true);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case 28: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0) pMouseDown(frame, s, m);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case 36: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // A drag moves the thumb at once. With the button held on the track only target
            // changes, and the next timer step heads for the new point.
            if (s->flags & 1)
                pSetPosition(frame, s, pDragPosition(frame, s, m), true);
            else if (m->buttons & 1)
                s->target = pPointPosition(frame, s, m->x, m->y);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case 38: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0) pMouseUp(frame, s, m);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MEASURE: {
            uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, s, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            FrUpdateSize(frame);
            break;
        case FR_MSG_TIMER:
            if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == 0 && pPageStep(frame, s, 1) &&
                FrIsValid(frame))
                FrSetTimer(frame, 0, static_cast<float>(1 / pSpan(s)));
            if (!FrIsValid(frame)) return 0;
            break;
    }
    return FrDefProc(msg, w, l);
}

int32_t CtlSliderGetValue(FrameId frame) {
    int32_t v = 0;
    FrSendMsg(frame, CTLSLIDER_GETVALUE, reinterpret_cast<FrWord>(&v), 0);
    return v;
}

void CtlSliderSetValue(FrameId frame, int32_t value) {
    // The handler casts the word back to int32_t, so negative values come through unchanged.
    FrSendMsg(frame, CTLSLIDER_SETVALUE, static_cast<FrWord>(static_cast<uint32_t>(value)), 0);
}

void CtlSliderSetRange(FrameId frame, int32_t minimum, int32_t maximum) {
    const int32_t r[2] = {minimum, maximum};
    // The handler copies both ends, so the local array need only last for the call.
    FrSendMsg(frame, CTLSLIDER_SETRANGE, reinterpret_cast<FrWord>(r), 0);
}
