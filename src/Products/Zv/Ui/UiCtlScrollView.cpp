/*
 * Shows one child frame, UI_SCROLLVIEW_CONTENT, through a view of limited height and slides it
 * vertically. Layout, wheel and set-offset messages store their new state and then call
 * pScrollLayout, which measures the content, clamps the offset and places the child.
 */
#include "Products/Zv/Ui/UiCtlScrollView.h"

#include <cmath>
#include <new>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"

namespace {

struct CScrollView {
    FrameId frame = 0;
    float offset = 0;  // pixels scrolled down from the content's top
    float width = 0, height = 0;
};

void pScrollLayout(CScrollView& v) {
    const FrameId content = FrGetChild(v.frame, UI_SCROLLVIEW_CONTENT);
    // Until a layout has given the view a size, an offset that was set is kept unclamped.
    if (!content || v.width <= 0 || v.height <= 0) return;
    // The huge height lets the content report its full height at the view's width.
    const FrSize s = FrMeasure(content, {v.width, 100000.0f});
    // Content shorter than the view is stretched to fill it, which leaves nothing to scroll.
    const float h = std::fmax(s.height, v.height);
    // With a view of 200 and content of 500 the offset runs from 0 to 300, which puts the
    // content's lower edge at -300 up to 0.
    v.offset = UiCtlScrollViewClamp(v.offset, h, v.height);
    // Frames grow upward: the content's top sits at the view's top, lifted by the offset.
    FrSetPosition(content, {0, v.height - h + v.offset}, {v.width, h});
}

}  // namespace

float UiCtlScrollViewClamp(float offset, float contentHeight, float viewHeight) {
    const float most = std::fmax(0.0f, contentHeight - viewHeight);
    // Written as a negation so that a NaN offset also becomes 0.
    if (!(offset > 0)) return 0;
    return offset > most ? most : offset;
}

uint32_t UiCtlScrollView(FrameMsg* msg, FrWord w, FrWord l) {
    auto* v = msg->instance ? reinterpret_cast<CScrollView*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            if (!msg->instance) return 0;
            v = new (std::nothrow) CScrollView;
            if (!v) return 0;
            v->frame = msg->frameId;
            *msg->instance = reinterpret_cast<uintptr_t>(v);
            FrSetMouseFlags(v->frame, FR_MOUSE_WHEEL, 0);
            return 0;
        case FR_MSG_DESTROY:
            delete v;
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    // Also taken after a failed allocation, when there is no view to work on.
    if (!v) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_LAYOUT:
            if (const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w)) {
                v->width = lm->clientWidth, v->height = lm->clientHeight;
                pScrollLayout(*v);
            }
            return 0;
        case FR_MSG_MEASURE:
            // The view takes the room it is offered.
            if (const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w); mm && mm->size)
                mm->size[0] = mm->maxWidth, mm->size[1] = mm->maxHeight;
            return 0;
        case FR_MSG_MOUSE_WHEEL:
            // The cast brings back the sign, and 120 is one wheel notch: an amount of -240 adds
            // two steps to the offset.
            if (const auto* m = reinterpret_cast<const FrameMouseMsg*>(w)) {
                // A positive amount turns the wheel away: the content moves down.
                v->offset -= float(int32_t(m->button)) / 120.0f * UI_SCROLLVIEW_STEP;
                pScrollLayout(*v);
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            // Codes from 6 up are passed to the parent as notifications of this view; lower ones
            // stop here.
            if (const auto* n = reinterpret_cast<const FrameNotify*>(w);
                n && n->childId == UI_SCROLLVIEW_CONTENT && n->code >= 6)
                FrNotifyParent(v->frame, n->code, n->word1, n->word2);
            return 0;
        case UI_SCROLLVIEW_GET_OFFSET:
            if (w) *reinterpret_cast<float*>(w) = v->offset;
            return 0;
        case UI_SCROLLVIEW_SET_OFFSET:
            if (w) {
                // Any value may be stored, since the layout clamps it.
                v->offset = *reinterpret_cast<const float*>(w);
                pScrollLayout(*v);
            }
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
