/*
 * Implements a scrolling view: a clip child holds the content frame, with an optional header and
 * up to two scroll bars around it. pLayout measures the content, creates or removes the bars and
 * sets their ranges; the bars keep the scroll position, and pUpdateOffset turns it into the clip's
 * child offset. Class messages the view does not handle go to the content, and the content's
 * notifications from code 6 up pass through clip and view to the parent, so the view can stand in
 * for its content. Handlers may destroy the view, hence the FrIsValid checks after sending.
 */
#include "Engine/Controls/CtlView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"

namespace {

constexpr uint32_t kChildStyle = 0x300;
constexpr uint32_t kHorzBarStyle = 0x900;
constexpr uint32_t kVertBarStyle = 0x100;
constexpr uint32_t kWheelInterest = 32;

// The record holds no scroll position; that is read from the bars whenever it is needed. Clearing
// showScrollBars hides the bars but does not destroy them, so their positions remain.
struct CView {
    uint32_t lineStep = 32;
    FrameId frame = 0;
    uint32_t showScrollBars = 1;
};

FrameId pClip(FrameId view) { return FrGetChild(view, CTLVIEW_CHILD_CLIP); }

// The content is child 0 of the clip, not of the view. Gives 0 while there is no content, which
// callers have to expect.
FrameId pContent(FrameId view) {
    const FrameId clip = pClip(view);
    return clip ? FrGetChild(clip, 0) : 0;
}

// Gives four zeros for an axis without a bar, so callers need not check for one.
CtlViewScrollInfo pInfo(FrameId bar) {
    CtlViewScrollInfo info{0, 0, 0, 0};
    if (!bar) return info;
    const CtlScrollRange r = CtlScrollGetRange(bar);
    info.page = CtlQuery66(bar);
    info.min = r.min;
    info.max = r.max;
    info.pos = CtlQuery67(bar);
    return info;
}

// The clip frame passes the content's notifications on to the view.
uint32_t pCtlViewClipProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Codes below 6 are not passed on. The parent here is the view, whose FR_MSG_CHILD_NOTIFY
        // case forwards the code once more.
        if (n->code >= 6) FrNotifyParent(msg->frameId, n->code, n->word1, n->word2);
        if (!FrIsValid(msg->frameId)) return 0;
    }
    return FrDefProc(msg, w, l);
}

// The y axis points up, so the signs differ: a horizontal position of 50 shifts the content by
// -50, a vertical one of 50 raises it by 50. An axis without a bar gets offset 0, which undoes
// earlier scrolling when its bar was removed.
void pUpdateOffset(FrameId view) {
    const FrameId clip = pClip(view);
    if (!clip) return;
    const FrameId h = FrGetChild(view, CTLVIEW_CHILD_HBAR);
    const FrameId v = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    const float x = h ? -static_cast<float>(CtlQuery67(h)) : 0.0f;
    const float y = v ? static_cast<float>(CtlQuery67(v)) : 0.0f;
    FrSetChildOffset(clip, FrPoint{x, y});
}

void pCreateContent(FrameId view, const CtlViewContent* c) {
    ASSERTMSG(c != nullptr && c->proc != nullptr, "CtlView");
    const FrameId clip = pClip(view);
    // The old content has to go first, because pContent finds the content by child id 0, which the
    // new one takes over.
    FrDestroyChildren(clip);
    FrCreate(clip, c->style | kChildStyle, 0, c->proc, c->createParam, nullptr);
    FrInvalidateLayout(view);
}

// Creates, places or removes one bar; R loses the bar's band. Returns the bar.
FrameId pBar(CView* v, uint32_t childId, bool needed, uint32_t placement, uint32_t side,
             FrameProc barProc, FrameRect* r) {
    // An existing bar is reused, so its scroll position survives a new layout.
    FrameId bar = FrGetChild(v->frame, childId);
    if (!needed) {
        if (bar) FrDestroy(bar);
        return 0;
    }
    if (!bar) {
        bar = FrCreate(v->frame, childId == CTLVIEW_CHILD_HBAR ? kHorzBarStyle : kVertBarStyle,
                       childId, CtlScrollProc, 0, nullptr);
        // Pushed only when the bar is created; an existing bar keeps the handler it has.
        if (barProc) FrPushHandler(bar, barProc, 0);
    }
    FrShow(bar, v->showScrollBars);
    MarginsPlace(bar, placement, r, nullptr);
    // Inset after the placing, so the gap of 4 lies between the bar and whatever is placed next in
    // r.
    MarginsInset(side, r, 4.0f);
    return bar;
}

// Sets the page to the rounded visible size and the range to 0 up to the extent, rounded up so
// that a last fraction can still be reached: an extent of 250.2 gives a range end of 251. A
// negative extent counts as 0.
void pSetBar(FrameId bar, float visible, float extent) {
    if (!bar) return;
    CtlSend71W(bar, MathRoundU(visible));
    const uint32_t range[2] = {0, static_cast<uint32_t>(std::ceil(std::max(extent, 0.0f)))};
    CtlSend73W(bar, range);
}

// Works in two passes, since bars depend on the content's size and that size can depend on the
// room the bars leave. The first measures without bars to decide which are needed; the second runs
// only if the area changed. Does nothing without content.
void pLayout(CView* v, float width, float height) {
    const FrameId view = v->frame;
    const FrameId content = pContent(view);
    if (!content) return;
    const uint32_t style = FrTestStyle(view, ~0u);
    const FrameId header = FrGetChild(view, CTLVIEW_CHILD_HEADER);
    const bool headerShown = header && FrIsShown(header);
    FrameRect r{0, 0, width, height};
    if (headerShown) {
        FrSize extent{0, 0};
        // A trial on r to learn the height the header leaves. r is reset below and the header is
        // placed for real after the bars.
        MarginsMeasure(header, 304, &r, &extent, nullptr);
    }
    float aw = r.right - r.left, ah = r.top - r.bottom;
    const bool hOn = style & (CTLVIEW_STYLE_HSCROLL1 | CTLVIEW_STYLE_HSCROLL16);
    const bool vOn = style & (CTLVIEW_STYLE_VSCROLL4 | CTLVIEW_STYLE_VSCROLL8);
    // An axis that can scroll passes 0 in place of the available size, so the content is not held
    // to the visible area there.
    FrSize c = FrMeasure(content, FrSize{hOn ? 0 : aw, vOn ? 0 : ah});
    r = FrameRect{0, 0, width, height};
    FrSize old{0, 0};
    // The old size and bar states must be read before pBar changes or destroys the bars;
    // CtlViewResized reports them.
    FrGetGeometry(content, nullptr, &old, nullptr, nullptr);
    const CtlViewScrollInfo oldH = pInfo(FrGetChild(view, CTLVIEW_CHILD_HBAR));
    const CtlViewScrollInfo oldV = pInfo(FrGetChild(view, CTLVIEW_CHILD_VBAR));
    FrameProc barProc = nullptr;
    // The view does not answer this message in pClassMsg, so it reaches the content, which can
    // supply a handler for new bars. Without an answer barProc stays null.
    FrSendMsg(view, CTLVIEW_GETBARPROC, 0, reinterpret_cast<FrWord>(&barProc));
    if (!FrIsValid(view)) return;
    const bool always = style & CTLVIEW_STYLE_ALWAYSBARS;
    const bool left = style & CTLVIEW_STYLE_VSCROLL4;
    // The tolerance of 0.1 keeps rounding from raising a bar: a content height of 300.05 in 300
    // gets none, 300.2 gets one. The vertical bar is placed first, so the horizontal one lies
    // within the width that is left.
    const FrameId vbar = pBar(v, CTLVIEW_CHILD_VBAR, vOn && (always || c.height > ah + 0.1f),
                              left ? 196 : 200, left ? 4 : 8, barProc, &r);
    const bool bottom = style & CTLVIEW_STYLE_HSCROLL1;
    const FrameId hbar = pBar(v, CTLVIEW_CHILD_HBAR, hOn && (always || c.width > aw + 0.1f),
                              bottom ? 289 : 304, bottom ? 1 : 16, barProc, &r);
    if (headerShown) MarginsPlace(header, 304, &r, nullptr);
    // The bars took room, so the content is measured again. Now only an axis that has a bar passes
    // 0; one that could scroll but needs no bar gets the real size.
    if (r.right - r.left != aw || r.top - r.bottom != ah) {
        aw = r.right - r.left;
        ah = r.top - r.bottom;
        c = FrMeasure(content, FrSize{hbar ? 0 : aw, vbar ? 0 : ah});
    }
    // Set after the last measuring, so that the ranges fit the final size.
    pSetBar(vbar, ah, c.height);
    pSetBar(hbar, aw, c.width);
    MarginsPlace(pClip(view), 96, &r, nullptr);
    const float x = (style & CTLVIEW_STYLE_ALIGNRIGHT) && aw > c.width ? aw - c.width : 0;
    // Content normally hangs from the top edge: 300 high in an area of 200 it lies at y -100, and
    // scrolling by 100 brings its lower end into view. With CTLVIEW_STYLE_ALIGNBOTTOM, content
    // lower than the area rests at 0 instead.
    const float y = (style & CTLVIEW_STYLE_ALIGNBOTTOM) && ah > c.height ? 0 : ah - c.height;
    FrSetPosition(content, FrPoint{x, y}, c);
    // New ranges and added or removed bars can change the positions, so the offset is worked out
    // again.
    pUpdateOffset(view);
    const bool shown = v->showScrollBars && (hbar || vbar);
    // The wheel is wanted only while a bar is there and shown; otherwise the flag is cleared.
    FrSetMouseFlags(view, shown ? kWheelInterest : 0, shown ? 0 : kWheelInterest);
    if (c.width != old.width || c.height != old.height) {
        // The record is on the stack and valid only during the notification. Nothing follows it
        // here, because the parent may destroy the view; the caller checks for that.
        CtlViewResized rec{old.width, old.height, oldH,        oldV,
                           c.width,   c.height,   pInfo(hbar), pInfo(vbar)};
        FrNotifyParent(view, CTLVIEW_NOTIFY_RESIZED, reinterpret_cast<FrWord>(&rec), 0);
    }
}

// The line and page codes just ask the bar to move; the content follows only with
// CTLSCROLL_NOTIFY_SETPOS, where the position is written to the bar before pUpdateOffset reads it
// back.
void pBarNotify(CView* v, const FrameNotify* n) {
    const FrameId bar = n->frame;
    const int32_t step = static_cast<int32_t>(v->lineStep);
    const int32_t page = static_cast<int32_t>(CtlQuery66(bar));
    switch (n->code) {
        case CTLSCROLL_NOTIFY_LINEFWD:
            CtlSend69W(bar, step);
            break;
        case CTLSCROLL_NOTIFY_LINEBACK:
            CtlSend69W(bar, -step);
            break;
        case CTLSCROLL_NOTIFY_PAGEFWD:
            // A page move keeps one line step of the old view visible: a page of 200 with a step
            // of 32 moves by 168.
            CtlSend69W(bar, page - step);
            break;
        case CTLSCROLL_NOTIFY_PAGEBACK:
            CtlSend69W(bar, step - page);
            break;
        case CTLSCROLL_NOTIFY_SETPOS:
            CtlSend72W(bar, static_cast<uint32_t>(n->word1));
            pUpdateOffset(v->frame);
            break;
    }
}

// Converting a negative double to unsigned is undefined, so such values become 0; others lose
// their fraction, 12.9 giving 12.
uint32_t pSpanEnd(double v) { return v <= 0 ? 0 : static_cast<uint32_t>(v); }

// Takes left, bottom, right, top in the content's coordinates and hands the bars the span to show.
// Floor and ceil widen the span outwards so that partly covered units count. An axis without a bar
// is left alone.
void pEnsureVisible(FrameId view, const float* rect) {
    ASSERTMSG(rect != nullptr && rect[0] <= rect[2] && rect[1] <= rect[3], "CtlView");
    if (const FrameId h = FrGetChild(view, CTLVIEW_CHILD_HBAR)) {
        const uint32_t span[2] = {pSpanEnd(std::floor(rect[0])), pSpanEnd(std::ceil(rect[2]))};
        CtlSend70W(h, span);
    }
    if (const FrameId vb = FrGetChild(view, CTLVIEW_CHILD_VBAR)) {
        // Vertical positions count from the top while y counts from the bottom, so the span is
        // mirrored at the range's end: with a height of 300, a rect from 250 to 280 becomes 20 to
        // 50.
        const double max = CtlScrollGetRange(vb).max;
        const uint32_t span[2] = {pSpanEnd(max - std::ceil(rect[3])),
                                  pSpanEnd(max - std::floor(rect[1]))};
        CtlSend70W(vb, span);
    }
}

void pSetPos(FrameId view, uint32_t childId, uint32_t pos) {
    const FrameId bar = FrGetChild(view, childId);
    // Without a bar there is nothing to scroll, and an unchanged position needs no new offset.
    if (!bar || CtlQuery67(bar) == pos) return;
    CtlSend72W(bar, pos);
    // Takes the position from the bar, not from pos, so the content shows what the bar really
    // holds.
    pUpdateOffset(view);
}

template <typename T>
T* pOut(FrWord l) {
    ASSERTMSG(l != 0, "CtlView");
    return reinterpret_cast<T*>(l);
}

// The view's own class messages; false for those that go on to the content.
bool pClassMsg(CView* v, uint32_t id, FrWord w, FrWord l) {
    const FrameId view = v->frame;
    switch (id) {
        case CTLVIEW_SHOWHEADER: {
            const FrameId header = FrGetChild(view, CTLVIEW_CHILD_HEADER);
            ASSERTMSG(header != 0, "CtlView");
            FrShow(header, w ? 1 : 0);
            FrInvalidateLayout(view);
            return true;
        }
        case CTLVIEW_SETVPOS:
            pSetPos(view, CTLVIEW_CHILD_VBAR, static_cast<uint32_t>(w));
            return true;
        case CTLVIEW_SETCONTENT:
            pCreateContent(view, reinterpret_cast<const CtlViewContent*>(w));
            return true;
        case CTLVIEW_SETLINESTEP:
            v->lineStep = static_cast<uint32_t>(w);
            return true;
        case CTLVIEW_SETHPOS:
            pSetPos(view, CTLVIEW_CHILD_HBAR, static_cast<uint32_t>(w));
            return true;
        case CTLVIEW_SETHEADER: {
            const auto* c = reinterpret_cast<const CtlViewContent*>(w);
            ASSERTMSG(c != nullptr && c->proc != nullptr, "CtlView");
            // Old and new header share one child id, so the old one is destroyed before the new
            // one is created.
            if (const FrameId old = FrGetChild(view, CTLVIEW_CHILD_HEADER)) FrDestroy(old);
            FrCreate(view, c->style | kChildStyle, CTLVIEW_CHILD_HEADER, c->proc, c->createParam,
                     nullptr);
            FrInvalidateLayout(view);
            return true;
        }
        case CTLVIEW_ENSUREVISIBLE:
            pEnsureVisible(view, reinterpret_cast<const float*>(w));
            return true;
        case CTLVIEW_SHOWSCROLLBARS:
            // Takes effect in the next layout, where pBar shows or hides the bars and the wheel
            // flag is set to match.
            v->showScrollBars = w ? 1 : 0;
            FrInvalidateLayout(view);
            return true;
        case CTLVIEW_GETVSCROLL:
            *pOut<CtlViewScrollInfo>(l) = pInfo(FrGetChild(view, CTLVIEW_CHILD_VBAR));
            return true;
        case CTLVIEW_GETCONTENT:
            *pOut<FrameId>(l) = pContent(view);
            return true;
        case CTLVIEW_GETHSCROLL:
            *pOut<CtlViewScrollInfo>(l) = pInfo(FrGetChild(view, CTLVIEW_CHILD_HBAR));
            return true;
        case CTLVIEW_GETHEADER:
            *pOut<FrameId>(l) = FrGetChild(view, CTLVIEW_CHILD_HEADER);
            return true;
    }
    return false;
}

}  // namespace

uint32_t CtlViewProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlView");
            const uint32_t style = msg->style;
            // A vertical bar sits either at the left (VSCROLL4) or at the right (VSCROLL8), and a
            // horizontal one at the bottom (HSCROLL1) or the top (HSCROLL16); pLayout could not
            // honour both of a pair.
            ASSERTMSG(!((style & CTLVIEW_STYLE_VSCROLL4) && (style & CTLVIEW_STYLE_VSCROLL8)),
                      "CtlView");
            ASSERTMSG(!((style & CTLVIEW_STYLE_HSCROLL1) && (style & CTLVIEW_STYLE_HSCROLL16)),
                      "CtlView");
            auto* v = new (MemAlloc(sizeof(CView), 0, __FILE__, __LINE__)) CView;
            v->frame = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(v);
            // The clip has to exist before pCreateContent, which looks it up as the parent of the
            // content.
            const FrameId clip =
                FrCreate(frame, kChildStyle, CTLVIEW_CHILD_CLIP, pCtlViewClipProc, 0, nullptr);
            // Clears every mouse flag of the clip; it serves only as a container.
            FrSetMouseFlags(clip, 0, ~0u);
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) pCreateContent(frame, reinterpret_cast<const CtlViewContent*>(param));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* v = reinterpret_cast<CView*>(*msg->instance);
                v->~CView();
                MemFree(v);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    ASSERTMSG(msg->instance && *msg->instance, "CtlView");
    auto* v = reinterpret_cast<CView*>(*msg->instance);
    const uint32_t id = msg->msgId;
    if (id >= FR_MSG_CLASS_FIRST) {
        // Whatever the content returns is dropped; the caller gets the result of FrDefProc, so
        // answers have to travel through the message's words.
        if (!pClassMsg(v, id, w, l)) {
            if (const FrameId content = pContent(frame)) FrSendMsg(content, id, w, l);
            if (!FrIsValid(frame)) return 0;
        }
        return FrDefProc(msg, w, l);
    }
    switch (id) {
        case FR_MSG_FOCUS:
            if (const FrameId content = pContent(frame)) FrMsgSendTop(content, id, w, l);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pLayout(v, m->clientWidth, m->clientHeight);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MEASURE: {
            // The default runs first; the content's size, limited to the room offered, then
            // replaces what it left.
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (const FrameId content = pContent(frame)) {
                const FrSize c = FrMeasure(content, FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = std::min(c.width, m->maxWidth);
                m->size[1] = std::min(c.height, m->maxHeight);
            }
            return r;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Notifications of the header match neither branch and go to FrDefProc alone.
            if (n->childId == CTLVIEW_CHILD_CLIP && n->code >= 6)
                FrNotifyParent(frame, n->code, n->word1, n->word2);
            else if (n->childId == CTLVIEW_CHILD_HBAR || n->childId == CTLVIEW_CHILD_VBAR)
                pBarNotify(v, n);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MOUSE_WHEEL: {
            const auto amount =
                static_cast<int32_t>(reinterpret_cast<const FrameMouseMsg*>(w)->button);
            FrameId bar = FrGetChild(frame, CTLVIEW_CHILD_VBAR);
            // The wheel scrolls sideways only when there is no vertical bar.
            if (!bar) bar = FrGetChild(frame, CTLVIEW_CHILD_HBAR);
            const int32_t step = static_cast<int32_t>(v->lineStep);
            if (bar) CtlSend69W(bar, amount < 1 ? step : -step);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

FrameId CtlViewGetHeader(FrameId frame) {
    // Stays 0 when the view has no header or the frame does not answer.
    FrameId f = 0;
    FrSendMsg(frame, CTLVIEW_GETHEADER, 0, reinterpret_cast<FrWord>(&f));
    return f;
}

void CtlViewGetHScroll(FrameId frame, CtlViewScrollInfo* info) {
    FrSendMsg(frame, CTLVIEW_GETHSCROLL, 0, reinterpret_cast<FrWord>(info));
}

FrameId CtlQuery7FFFFFFC(FrameId frame) {
    FrameId f = 0;
    FrSendMsg(frame, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&f));
    return f;
}

void CtlViewGetVScroll(FrameId frame, CtlViewScrollInfo* info) {
    FrSendMsg(frame, CTLVIEW_GETVSCROLL, 0, reinterpret_cast<FrWord>(info));
}

void CtlViewShowScrollBars(FrameId frame, uint32_t show) {
    FrSendMsg(frame, CTLVIEW_SHOWSCROLLBARS, show, 0);
}

// The rect must be ordered, left <= right and bottom <= top, or pEnsureVisible asserts.
void CtlViewEnsureVisible(FrameId frame, const float rect[4]) {
    FrSendMsg(frame, CTLVIEW_ENSUREVISIBLE, reinterpret_cast<FrWord>(rect), 0);
}

void CtlViewSetHeader(FrameId frame, uint32_t style, FrameProc proc, FrWord param) {
    // The record needs to last only for the call, as the header is created before FrSendMsg
    // returns.
    const CtlViewContent c{style, proc, param};
    FrSendMsg(frame, CTLVIEW_SETHEADER, reinterpret_cast<FrWord>(&c), 0);
}

// Has no effect while the view has no horizontal bar, so a position sent before the first layout
// is lost.
void CtlViewSetHPos(FrameId frame, uint32_t pos) { FrSendMsg(frame, CTLVIEW_SETHPOS, pos, 0); }

void CtlViewSetLineStep(FrameId frame, uint32_t step) {
    FrSendMsg(frame, CTLVIEW_SETLINESTEP, step, 0);
}

// Replaces any content the view already has; the bars adapt at the next layout.
void CtlSend7FFFFFF5Args3(FrameId frame, uint32_t style, FrameProc proc, FrWord param) {
    const CtlViewContent c{style, proc, param};
    FrSendMsg(frame, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&c), 0);
}

void CtlSend7FFFFFF4W(FrameId frame, uint32_t pos) { FrSendMsg(frame, CTLVIEW_SETVPOS, pos, 0); }

// Asserts when no header was set before.
void CtlViewShowHeader(FrameId frame, uint32_t shown) {
    FrSendMsg(frame, CTLVIEW_SHOWHEADER, shown, 0);
}
