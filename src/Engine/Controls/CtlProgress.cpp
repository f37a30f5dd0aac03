#include "Engine/Controls/CtlProgress.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"

namespace {

struct CProgress {
    FrameId frame = 0;
    uint32_t value = 0;
    uint32_t maximum = 100;
    float rate = 0;
    float accumulator = 0;
    Array<char16_t> text{ArrayStep{128}};
    Array<char16_t> label{ArrayStep{128}};
};

constexpr uint32_t kNumbers = CTLPROGRESS_STYLE_PERCENT | CTLPROGRESS_STYLE_VALUES;

// 64-bit arithmetic clamped to the 32-bit range: no value wraps around.
uint32_t pClampU32(uint64_t v) {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

void pRepaint(FrameId frame, uint32_t parts) {
    uint32_t mask = 0;
    if (parts & 3) mask |= 1u << 4;
    if (parts & 4) mask |= 1u << 6;
    if (mask) FrInvalidateLayers(frame, mask);
}

// Parts changed: told to the top of the stack (message 73), so a skin that
// draws more layers repaints them; unhandled, it comes back to pRepaint.
void pPartsChanged(FrameId frame, uint32_t parts) {
    FrSendMsg(frame, CTLPROGRESS_REPAINT, parts, 0);
}

// A change of the value or the maximum repaints the bar, and the label when it shows numbers.
void pRepaintNumbers(FrameId frame) { pPartsChanged(frame, FrTestStyle(frame, kNumbers) ? 7 : 3); }

void pFormatLabel(FrameId frame, CProgress* p) {
    const uint32_t style = FrTestStyle(frame, kNumbers);
    if (style & CTLPROGRESS_STYLE_PERCENT) {
        uint32_t percent = p->maximum ? pClampU32(uint64_t{p->value} * 100 / p->maximum) : 0;
        p->label.Clear();
        StrBufPrintfW(p->label, u"%u%%", percent);
    } else if (style & CTLPROGRESS_STYLE_VALUES) {
        p->label.Clear();
        StrBufPrintfW(p->label, u"%u / %u", p->value, p->maximum);
    }
}

void pDraw(FrameId frame, const CtlProgressRender* r) {
    if (r->layerMask & (1u << 4)) {
        float f = r->maximum ? static_cast<float>(static_cast<double>(r->value) / r->maximum) : 0;
        f = std::min(f, 1.0f);  // a value above the maximum fills the bar, no further
        float rect[4];
        const uint32_t vertical = CtlProgressTurnRect(r->rect, rect);
        rect[2] = rect[0] + (rect[2] - rect[0]) * f;
        HFrModel item = nullptr;
        FrPaintRect(frame, 1, 0, rect, 4, &item);
        if (vertical && item) CtlProgressTurnBack(item);
        HandleCloseSafe(item);
    }
    if ((r->layerMask & (1u << 6)) && r->label && r->label[0]) {
        const float w = r->rect[2] - r->rect[0], h = r->rect[3] - r->rect[1];
        if (h <= w && h >= 0.85f * FrGetFontHeight(frame))
            FrSendTextMsg(frame, CTLPROGRESS_DRAWTEXT, r->label, -1, r->rect, 21, 16, 0, 0,
                          nullptr);
    }
}

void pTick(FrameId frame, CProgress* p, float dt) {
    if (p->rate == 0) return;
    if (p->value <= p->maximum) {
        // In f32 as the fields are: 0.01f * 100 rounds to one step in f32,
        // where a double product stays below 1 and the bar falls behind.
        const float speed = std::fabs(p->rate);
        p->accumulator += dt;
        const float steps = std::floor(p->accumulator * speed);
        if (!(steps >= 1)) return;
        p->accumulator -= steps / speed;
        const uint64_t n = steps >= 4294967295.0f ? 0xFFFFFFFFull : static_cast<uint64_t>(steps);
        if (p->rate < 0)
            p->value = n >= p->value ? 0 : p->value - static_cast<uint32_t>(n);
        else
            p->value = static_cast<uint32_t>(std::min<uint64_t>(p->value + n, p->maximum));
        pRepaintNumbers(frame);
        if (p->value != 0 && p->value != p->maximum) return;
    }
    p->rate = 0;
    FrUnsubscribe(frame, FR_MSG_TIME_TICK);
    FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, 0, 0);
}

bool pSameText(const Array<char16_t>& a, EncodedText b) {
    if (a.Empty()) return false;
    return StrCmpW(a.Data(), b) == 0;
}

uint32_t pClassMsg(FrameMsg* msg, CProgress* p, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLPROGRESS_GETVALUE:
            ASSERTMSG(l != 0, "CtlProgress: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = p->value;
            return 0;
        case CTLPROGRESS_GETMAX:
            ASSERTMSG(l != 0, "CtlProgress: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = p->maximum;
            return 0;
        case CTLPROGRESS_SETVALUE:
        case CTLPROGRESS_SETMAX:
        case CTLPROGRESS_SETPERCENT: {
            uint32_t* field = msg->msgId == CTLPROGRESS_SETMAX ? &p->maximum : &p->value;
            uint32_t v = static_cast<uint32_t>(w);
            if (msg->msgId == CTLPROGRESS_SETPERCENT) v = pClampU32(uint64_t{p->maximum} * v / 100);
            if (*field != v) {
                *field = v;
                pRepaintNumbers(frame);
            }
            return 0;
        }
        case CTLPROGRESS_SETTARGET: {
            ASSERTMSG(w != 0, "CtlProgress: null rate");
            const float rate = *reinterpret_cast<const float*>(w);
            if (rate != p->rate) {
                p->rate = rate;
                p->accumulator = 0;
                FrSubscribe(frame, FR_MSG_TIME_TICK);
            }
            return 0;
        }
        case CTLPROGRESS_SETTEXT: {
            ASSERTMSG(!FrTestStyle(frame, kNumbers), "CtlProgress: the label shows numbers");
            const auto text = reinterpret_cast<EncodedText>(w);
            if (!text) {
                if (!p->text.Empty() || !p->label.Empty()) {
                    p->text.Clear();
                    p->label.Clear();
                    pPartsChanged(frame, 4);
                }
                return 0;
            }
            if (pSameText(p->text, text)) return 0;
            p->text.Clear();
            p->text.Append(text, StrLenW(text) + 1);
            FrRequestText(frame, p->text.Data(), 0);
            return 0;
        }
        case CTLPROGRESS_DRAWTEXT:
            FrContentAddTextMsg(frame, reinterpret_cast<const FrTextMsg*>(w));
            return 0;
        case CTLPROGRESS_DRAW:
            pDraw(frame, reinterpret_cast<const CtlProgressRender*>(w));
            return 0;
        case CTLPROGRESS_REPAINT:
            pRepaint(frame, static_cast<uint32_t>(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CtlProgressProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlProgress: instance already present");
            auto* p = new (MemAlloc(sizeof(CProgress), 0, __FILE__, __LINE__)) CProgress{};
            p->frame = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            FrSetMouseFlags(frame, 0, ~0u);
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* p = reinterpret_cast<CProgress*>(*msg->instance);
                p->~CProgress();
                MemFree(p);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    ASSERTMSG(msg->instance && *msg->instance, "CtlProgress: no instance");
    auto* p = reinterpret_cast<CProgress*>(*msg->instance);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, p, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            pFormatLabel(frame, p);
            CtlProgressRender r{
                info->layerMask,
                {info->clientRect[0], info->clientRect[1], info->clientRect[2],
                 info->clientRect[3]},
                {info->frameRect[0], info->frameRect[1], info->frameRect[2], info->frameRect[3]},
                p->value,
                p->maximum,
                p->label.Empty() ? nullptr : p->label.Data()};
            FrSendMsg(frame, CTLPROGRESS_DRAW, reinterpret_cast<FrWord>(&r), 0);
            break;
        }
        case FR_MSG_MEASURE: {
            uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = 1.5f * FrGetFontHeight(frame);
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            pPartsChanged(frame, 7);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED: {
            // A decoding that arrives after the text was cleared is dropped.
            if (p->text.Empty()) break;
            const char16_t* s = reinterpret_cast<const FrTextDecodedMsg*>(w)->text;
            p->label.Clear();
            p->label.Append(s, StrLenW(s) + 1);
            pPartsChanged(frame, 4);
            break;
        }
        case FR_MSG_TIME_TICK:
            pTick(frame, p, reinterpret_cast<const float*>(w)[0]);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_LOCALE_CHANGED:
            if (!p->text.Empty()) FrRequestText(frame, p->text.Data(), 0);
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CtlProgressGetValue(FrameId frame) {
    uint32_t v = 0;
    FrSendMsg(frame, CTLPROGRESS_GETVALUE, 0, reinterpret_cast<FrWord>(&v));
    return v;
}

uint32_t CtlProgressTurnRect(const float rect[4], float out[4]) {
    const float l = rect[0], b = rect[1], rt = rect[2], t = rect[3];
    const bool vertical = (t - b) > (rt - l);
    if (vertical) {
        out[0] = b;
        out[1] = -rt;
        out[2] = t;
        out[3] = -l;
    } else {
        out[0] = l;
        out[1] = b;
        out[2] = rt;
        out[3] = t;
    }
    return vertical ? 1u : 0u;
}

void CtlProgressTurnBack(HFrModel item) {
    const float rows[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    CtlModelSetWorld(item, rows);
}

uint32_t CtlProgressGetMaximum(FrameId frame) {
    uint32_t v = 0;
    FrSendMsg(frame, CTLPROGRESS_GETMAX, 0, reinterpret_cast<FrWord>(&v));
    return v;
}

void CtlProgressSetMaximum(FrameId frame, uint32_t maximum) {
    FrSendMsg(frame, CTLPROGRESS_SETMAX, maximum, 0);
}

void CtlProgressSetValue(FrameId frame, uint32_t value) {
    FrSendMsg(frame, CTLPROGRESS_SETVALUE, value, 0);
}

void CtlProgressSetTarget(FrameId frame, const float* rate) {
    FrSendMsg(frame, CTLPROGRESS_SETTARGET, reinterpret_cast<FrWord>(rate), 0);
}
