/*
 * Turns mouse, action and timer messages into line, page and position notifications, and draws the
 * bar from its stored position. CtlScrollProc makes one object per frame and routes class messages
 * to pClassMsg and the rest to the mouse, tick, paint and measure helpers. Painting, hit testing
 * and dragging share pGeometry, so what is drawn and what can be hit come from the same numbers.
 * pPaint alone stores the bar's size, so hit tests use the last painted one. User input never
 * writes pos; it changes only in the set messages of pClassMsg, which clamp it.
 */
#include "Engine/Controls/CtlScroll.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"

namespace {

// pOnTick has this duration built in as the factor 4 in 1 - 4 * t (1 / 0.25), so the two must
// change together.
constexpr float kSmoothSeconds = 0.25f;
constexpr float kFirstRepeat = 0.5f;
constexpr float kNextRepeat = 0.1f;
constexpr float kMinThumb = 32.0f;

struct CtlScrollSmooth {
    int32_t amount;
    float t;
};

// The vertical bar; the horizontal one swaps the operations along the axis.
// Frame y grows upward, so a vertical bar's forward end (growing position)
// is at y = 0.
class CScrollBarVert {
public:
    virtual ~CScrollBarVert() = default;
    virtual void IncArrowRect(float e, float r[4]) const { pSet(r, 0, 0, width, e); }
    virtual void DecArrowRect(float e, float r[4]) const { pSet(r, 0, e, width, height); }
    // u is the forward edge and v the back edge. On this upward axis u is the smaller number; the
    // horizontal override swaps them to keep the rectangle in order.
    virtual void SpanRect(float u, float v, float r[4]) const { pSet(r, 0, u, width, v); }
    virtual bool IsBefore(float a, float b) const { return a > b; }
    // The cap at half the length keeps the arrows from overlapping on a short bar: at length 20
    // with an arrow of 16 both edges meet at 10 and no track is left.
    virtual float IncArrowEdge() const { return std::min(Length() / 2, Arrow()); }
    virtual float DecArrowEdge(float e) const { return Length() - e; }
    virtual float Advance(float a, float d) const { return a - d; }
    // While the thumb is held its start follows the mouse, limited so that the whole thumb stays
    // between the arrows. Otherwise it rests at its slot, counted from the back end.
    virtual float ThumbStart(float b, float a, float step, float thumb) const {
        if (pressedPart == CTLSCROLL_PART_THUMB)
            return std::min(b, std::max(a + thumb, mouse + grabOffset));
        return b - Slot() * step;
    }
    virtual float Length() const { return height; }
    virtual float Across() const { return width; }
    // The thumb slot of a drag at the stored mouse coordinate.
    virtual double DragSlot(float b, float step) const { return (b - mouse - grabOffset) / step; }

    uint32_t pressedPart = 0;
    FrameId frame = 0;
    float width = 0, height = 0;
    // Last coordinate along the bar's axis, kept so that the repeat timer can test the pressed
    // part without a new mouse message.
    float mouse = 0;
    uint32_t page = 0;
    uint32_t pos = 0;
    uint32_t min = 0, max = 0;
    uint32_t axis = 1;
    CtlScrollSmooth* smooth = nullptr;
    // Distance from the thumb's back edge to the grabbed point, without a sign: a vertical bar
    // adds it to the mouse coordinate, a horizontal one subtracts it.
    float grabOffset = 0;

protected:
    static void pSet(float r[4], float x0, float y0, float x1, float y1) {
        r[0] = x0;
        r[1] = y0;
        r[2] = x1;
        r[3] = y1;
    }
    float Arrow() const {
        CtlScrollMetrics m{0, 0};
        FrSendMsg(frame, CTLSCROLL_GETMETRICS, reinterpret_cast<FrWord>(&m), 0);
        return m.arrowLength != 0 ? m.arrowLength : Across();
    }
    // Thumb slots from the back end: the position counted from min, or with
    // the reversed style from the far end.
    double Slot() const {
        // With {0, 99}, page 25 and pos 0 this gives slot 75, the last one, so a reversed bar at
        // its minimum rests at the forward end.
        if (FrTestStyle(frame, CTLSCROLL_STYLE_REVERSED))
            return static_cast<double>(int64_t{max} - pos - page + 1);
        return static_cast<double>(int64_t{pos} - min);
    }
};

// The back end is at x = 0 here, so signs and comparisons along the axis flip. DecArrowEdge is
// inherited, since mirroring an edge about the length works in both directions.
class CScrollBarHorz : public CScrollBarVert {
public:
    void IncArrowRect(float e, float r[4]) const override { pSet(r, e, 0, width, height); }
    void DecArrowRect(float e, float r[4]) const override { pSet(r, 0, 0, e, height); }
    void SpanRect(float u, float v, float r[4]) const override { pSet(r, v, 0, u, height); }
    bool IsBefore(float a, float b) const override { return a < b; }
    float IncArrowEdge() const override { return std::max(Length() - Arrow(), Length() / 2); }
    float Advance(float a, float d) const override { return a + d; }
    float ThumbStart(float b, float a, float step, float thumb) const override {
        if (pressedPart == CTLSCROLL_PART_THUMB)
            return std::max(b, std::min(a - thumb, mouse - grabOffset));
        return b + static_cast<float>(Slot()) * step;
    }
    float Length() const override { return width; }
    float Across() const override { return height; }
    double DragSlot(float b, float step) const override { return (mouse - b - grabOffset) / step; }
};

// Where everything lies for the bar's current size and state.
struct Geometry {
    float a, b;  // forward and back ends of the track
    float thumb, step;
    float t, t2;  // thumb start (back side) and end (forward side)
};

// Widened before the subtraction, because {0, 0xFFFFFFFF} holds 2^32 positions, one more than 32
// bits can count.
int64_t pCount(const CScrollBarVert* s) { return int64_t{s->max} - s->min + 1; }

// Finds the track, then the thumb, then the step, as each needs the one before. For height 200,
// arrows of 16, range {0, 99} and page 25: a = 16, b = 184, the track is 168, the thumb 42 and the
// step (168 - 42) / 75 = 1.68. At position 75 the thumb runs from 58 down to 16, flush with the
// forward arrow.
Geometry pGeometry(const CScrollBarVert* s) {
    Geometry g{};
    g.a = s->IncArrowEdge();
    g.b = s->DecArrowEdge(g.a);
    const float track = std::fabs(g.b - g.a);
    const int64_t count = pCount(s);
    if (s->page < count) {
        g.thumb = static_cast<float>(static_cast<double>(s->page) / count * track);
        // Done before the step, because a raised thumb leaves less room to move. Page 10 of 100 on
        // a track of 168 gives 16.8, raised to 32, and a step of 136 / 90. A track shorter than 64
        // gets a thumb of half its length.
        if (g.thumb < kMinThumb) g.thumb = std::min(track / 2, kMinThumb);
        g.step = static_cast<float>((track - g.thumb) / static_cast<double>(count - s->page));
    } else {
        g.thumb = track;
        g.step = 0;
    }
    g.t = s->ThumbStart(g.b, g.a, g.step, g.thumb);
    g.t2 = s->Advance(g.t, g.thumb);
    return g;
}

// Limits a wanted position to those that keep a full page inside the range: {0, 99} with page 25
// allows 0 to 75. A page that covers the whole range leaves only min. The 64-bit argument lets
// callers pass sums below 0 or past the 32-bit end.
uint32_t pClamp(const CScrollBarVert* s, int64_t value) {
    if (s->page >= pCount(s)) return s->min;
    value = std::max<int64_t>(value, s->min);
    return static_cast<uint32_t>(std::min<int64_t>(value, int64_t{s->max} - s->page + 1));
}

// The position the thumb drag at the stored mouse coordinate asks for.
uint32_t pDragPos(const CScrollBarVert* s) {
    const Geometry g = pGeometry(s);
    // A step of 0 means there is no room to move, so the division is skipped. Otherwise the
    // nearest slot wins: 10 units along the track with a step of 1.68 is 5.95, so slot 6.
    const int64_t k =
        g.step > 0 ? static_cast<int64_t>(std::nearbyint(s->DragSlot(g.b, g.step))) : 0;
    if (FrTestStyle(s->frame, CTLSCROLL_STYLE_REVERSED))
        return pClamp(s, int64_t{s->max} - s->page + 1 - k);
    return pClamp(s, int64_t{s->min} + k);
}

// Tests the arrows, then the track on either side of the thumb; what remains is the thumb. Only
// the coordinate along the axis counts, and a point exactly on an edge goes to the inner part.
uint32_t pHitPart(CScrollBarVert* s, float c, bool keepGrab) {
    if (c < 0 || c > s->Length()) return CTLSCROLL_PART_NONE;
    const Geometry g = pGeometry(s);
    if (s->IsBefore(c, g.b)) return CTLSCROLL_PART_BACKARROW;
    if (s->IsBefore(g.a, c)) return CTLSCROLL_PART_FWDARROW;
    if (s->IsBefore(c, g.t)) return CTLSCROLL_PART_PAGEBACK;
    if (s->IsBefore(g.t2, c)) return CTLSCROLL_PART_PAGEFWD;
    // Only the press passes keepGrab, so the offset stays fixed for the whole drag.
    if (keepGrab) s->grabOffset = std::fabs(g.t - c);
    return CTLSCROLL_PART_THUMB;
}

// Line and page notifications, swapped pairwise on a reversed bar.
uint32_t pCode(FrameId frame, uint32_t code) {
    if (!FrTestStyle(frame, CTLSCROLL_STYLE_REVERSED)) return code;
    // The lowest bit of the offset from LINEFWD tells forward from back, so flipping it swaps 6
    // with 7 and 8 with 9. SETPOS must not come through here: 10 would turn into 11.
    return ((code - CTLSCROLL_NOTIFY_LINEFWD) ^ 1u) + CTLSCROLL_NOTIFY_LINEFWD;
}

void pNotify(FrameId frame, uint32_t code) { FrNotifyParent(frame, pCode(frame, code), 0, 0); }

// The pressed part's action, while the stored mouse coordinate is still on it.
void pPartAction(CScrollBarVert* s) {
    ASSERTMSG(s->pressedPart != CTLSCROLL_PART_THUMB, "CtlScroll");
    // Repeats fall silent when the mouse leaves the part or the thumb arrives under it, so paging
    // ends at the pointer. The timer keeps running, and moving back onto the part resumes them.
    if (pHitPart(s, s->mouse, false) != s->pressedPart) return;
    static const uint32_t codes[5] = {0, CTLSCROLL_NOTIFY_LINEFWD, CTLSCROLL_NOTIFY_LINEBACK,
                                      CTLSCROLL_NOTIFY_PAGEFWD, CTLSCROLL_NOTIFY_PAGEBACK};
    if (s->pressedPart >= 1 && s->pressedPart <= 4) pNotify(s->frame, codes[s->pressedPart]);
}

float pAxisCoord(const CScrollBarVert* s, const FrameMouseMsg* m) { return s->axis ? m->y : m->x; }

// Leaves the tick subscription in place; the next pOnTick finds no smooth state and drops it.
void pStopSmooth(CScrollBarVert* s) {
    if (s->smooth) MemFree(s->smooth);
    s->smooth = nullptr;
}

// Eases out: after t seconds the share covered is 1 - (1 - 4t)^2, and each tick asks for the part
// gained since the last. An amount of 100 with ticks of 0.0625 s gives 44, 31, 19 and 6. Each part
// is added to the current pos, so the scroll advances only if the parent sets the positions it is
// sent.
void pOnTick(CScrollBarVert* s, float dt) {
    if (!s->smooth) {
        FrUnsubscribe(s->frame, FR_MSG_TIME_TICK);
        return;
    }
    CtlScrollSmooth* sm = s->smooth;
    const float u = 1 - 4 * sm->t;
    sm->t = std::min(sm->t + dt, kSmoothSeconds);
    const float u2 = 1 - 4 * sm->t;
    const int64_t inc = static_cast<int64_t>(std::nearbyint((u * u - u2 * u2) * sm->amount));
    const bool done = sm->t >= kSmoothSeconds;
    // inc and done were taken from the state before it is freed here.
    if (done) pStopSmooth(s);
    FrNotifyParent(s->frame, CTLSCROLL_NOTIFY_SETPOS, pClamp(s, int64_t{s->pos} + inc), 0);
}

// Asks for the smallest move that shows the span, where the window is pos up to pos + page. With
// page 10 and pos 20, {35, 38} gives 28 and {5, 8} gives 5. A span longer than the page is brought
// in by its nearer end: from pos 50, {20, 40} gives 30. Nothing is sent when the span is already
// inside or covers the window on both sides.
void pEnsureVisible(CScrollBarVert* s, const uint32_t* span) {
    ASSERTMSG(span != nullptr && span[1] >= span[0], "CtlScroll");
    const int64_t a = span[0], b = span[1], pos = s->pos, page = s->page;
    const bool before = a < pos;
    const bool after = b > pos + page;
    if (before == after) return;
    const int64_t target = before == (b - a <= page) ? a : b - page;
    FrNotifyParent(s->frame, CTLSCROLL_NOTIFY_SETPOS, pClamp(s, target), 0);
}

void pPaint(CScrollBarVert* s, const FramePaintInfo* info) {
    s->width = info->width;
    s->height = info->height;
    const Geometry g = pGeometry(s);
    const bool arrowsOnly = FrTestStyle(s->frame, CTLSCROLL_STYLE_ARROWSONLY) != 0;
    float r[4];
    // These part numbers are paint codes for FR_MSG_PAINT_RECT, not CTLSCROLL_PART values: 3 is
    // the track and 4 the thumb. Rectangles without area are skipped.
    auto paint = [&](uint32_t part, uint32_t layer) {
        if (r[2] > r[0] && r[3] > r[1]) FrPaintRect(s->frame, part, 0, r, layer, nullptr);
    };
    // Layer 5 holds the thumb alone, so a changed position, page or range needs only that layer
    // redrawn.
    if ((info->layerMask & (1u << 5)) && !arrowsOnly) {
        s->SpanRect(g.t2, g.t, r);
        paint(4, 5);
    }
    if (info->layerMask & (1u << 4)) {
        if (!arrowsOnly) {
            s->SpanRect(g.a, g.b, r);
            paint(3, 4);
        }
        s->DecArrowRect(g.b, r);
        paint(2, 4);
        s->IncArrowRect(g.a, r);
        paint(1, 4);
    }
}

void pMeasure(const CScrollBarVert* s, const FrameMeasureMsg* msg) {
    CtlScrollMetrics m{0, 0};
    FrSendMsg(s->frame, CTLSCROLL_GETMETRICS, reinterpret_cast<FrWord>(&m), 0);
    const float thickness = m.thickness != 0 ? m.thickness : 12.0f;
    float length = m.arrowLength != 0 ? 2 * m.arrowLength : 24.0f;
    const float offered = s->axis ? msg->maxHeight : msg->maxWidth;
    // With default metrics and 300 offered, a vertical bar is 12 by 300; with the arrows-only
    // style it stays 12 by 24.
    if (!FrTestStyle(s->frame, CTLSCROLL_STYLE_ARROWSONLY)) length = std::max(length, offered);
    msg->size[0] = s->axis ? thickness : length;
    msg->size[1] = s->axis ? length : thickness;
}

uint32_t* pOut(FrWord l) {
    ASSERTMSG(l != 0, "CtlScroll");
    return reinterpret_cast<uint32_t*>(l);
}

uint32_t pClassMsg(FrameMsg* msg, CScrollBarVert* s, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLSCROLL_GETPRESSEDPART:
            *pOut(l) = s->pressedPart;
            return 0;
        case CTLSCROLL_GETPAGE:
            *pOut(l) = s->page;
            return 0;
        case CTLSCROLL_GETPOS:
            *pOut(l) = s->pos;
            return 0;
        case CTLSCROLL_GETRANGE:
            pOut(l)[0] = s->min;
            pOut(l)[1] = s->max;
            return 0;
        case CTLSCROLL_SCROLLBY:
            // A request during a running scroll reuses the block and starts again from time 0 with
            // the new amount; the rest of the old one is dropped.
            if (!s->smooth)
                s->smooth = static_cast<CtlScrollSmooth*>(
                    MemAlloc(sizeof(CtlScrollSmooth), 0, __FILE__, __LINE__));
            *s->smooth = CtlScrollSmooth{static_cast<int32_t>(w), 0};
            FrSubscribe(frame, FR_MSG_TIME_TICK);
            return 0;
        case CTLSCROLL_ENSUREVISIBLE:
            pEnsureVisible(s, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case CTLSCROLL_SETPAGE:
            s->page = std::max<uint32_t>(static_cast<uint32_t>(w), 1);
            // A larger page lowers the last allowed position: pos 90 in {0, 99} becomes 75 with
            // page 25. The parent is not told.
            s->pos = pClamp(s, s->pos);
            FrInvalidateLayers(frame, 1u << 5);
            return 0;
        case CTLSCROLL_SETPOS:
            // Staying silent here lets the parent call this from its own SETPOS handler without a
            // loop.
            s->pos = pClamp(s, static_cast<uint32_t>(w));
            FrInvalidateLayers(frame, 1u << 5);
            return 0;
        case CTLSCROLL_SETRANGE: {
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            ASSERTMSG(r != nullptr && r[1] >= r[0], "CtlScroll");
            s->min = r[0];
            s->max = r[1];
            s->pos = pClamp(s, s->pos);
            FrInvalidateLayers(frame, 1u << 5);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

void pMouseDown(CScrollBarVert* s, const FrameMouseMsg* m) {
    pStopSmooth(s);
    s->mouse = pAxisCoord(s, m);
    s->pressedPart = CTLSCROLL_PART_NONE;  // the hit test sees the resting thumb
    s->pressedPart = pHitPart(s, s->mouse, true);
    FrInvalidate(s->frame);
    if (s->pressedPart >= 1 && s->pressedPart <= 4) {
        pPartAction(s);
        if (!FrIsValid(s->frame)) return;
        FrKillTimer(s->frame, 0);
        FrSetTimer(s->frame, 0, kFirstRepeat);
    }
}

void pMouseMove(CScrollBarVert* s, const FrameMouseMsg* m) {
    const bool dragging = s->pressedPart == CTLSCROLL_PART_THUMB;
    // Worked out before the stored mouse changes, so that the parent hears only of moves that
    // reach another position.
    const uint32_t before = dragging ? pDragPos(s) : 0;
    s->mouse = pAxisCoord(s, m);
    if (dragging) {
        const uint32_t after = pDragPos(s);
        if (after != before) FrNotifyParent(s->frame, CTLSCROLL_NOTIFY_SETPOS, after, 0);
        if (!FrIsValid(s->frame)) return;
    }
    // Needed even when the position is the same, because the held thumb follows the mouse between
    // slots.
    FrInvalidateLayers(s->frame, 1u << 5);
}

}  // namespace

uint32_t CtlScrollProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlScroll");
            CScrollBarVert* s;
            // Orientation is fixed here by the class chosen; the reversed and arrows-only styles
            // are tested again at each use.
            if (msg->style & CTLSCROLL_STYLE_HORZ) {
                s = new (MemAlloc(sizeof(CScrollBarHorz), 0, __FILE__, __LINE__)) CScrollBarHorz;
                s->axis = 0;
            } else {
                s = new (MemAlloc(sizeof(CScrollBarVert), 0, __FILE__, __LINE__)) CScrollBarVert;
            }
            s->frame = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* s = reinterpret_cast<CScrollBarVert*>(*msg->instance);
                pStopSmooth(s);
                // The object was built in MemAlloc memory, so it is destroyed by hand through the
                // virtual destructor before MemFree.
                s->~CScrollBarVert();
                MemFree(s);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    ASSERTMSG(msg->instance && *msg->instance, "CtlScroll");
    auto* s = reinterpret_cast<CScrollBarVert*>(*msg->instance);
    if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->msgId != CTLSCROLL_GETMETRICS)
        return pClassMsg(msg, s, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            static const uint8_t greys[5] = {0, 96, 96, 200, 128};
            if (r->partCode >= 1 && r->partCode <= 4) {
                const uint8_t c = greys[r->partCode];
                CtlPaintSolidRect(frame, r->rect, c, c, c, 255, r->layer, r->outItem);
                return 0;
            }
            break;
        }
        case FR_MSG_PAINT:
            pPaint(s, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_ACTION_DOWN: {
            const uint32_t a = reinterpret_cast<const FrameActionMsg*>(w)->action;
            uint32_t code = 0;
            if (a == 26) code = CTLSCROLL_NOTIFY_PAGEFWD;
            if (a == 27) code = CTLSCROLL_NOTIFY_PAGEBACK;
            if (a == 28 || a == 30) code = CTLSCROLL_NOTIFY_LINEFWD;
            if (a == 29 || a == 31) code = CTLSCROLL_NOTIFY_LINEBACK;
            if (code) pNotify(frame, code);
            // The parent may destroy the bar while handling the notification, so the test uses the
            // local frame id and not the instance.
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0 && m->buttons == 1) pMouseDown(s, m);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->buttons & 1) pMouseMove(s, m);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MOUSE_UP:
            if (reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) {
                // This also ends a drag: the thumb goes back to the slot of pos, wherever the
                // mouse let go.
                s->pressedPart = CTLSCROLL_PART_NONE;
                FrInvalidate(frame);
                FrKillTimer(frame, 0);
            }
            break;
        case FR_MSG_TIMER:
            if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == 0 && s->pressedPart >= 1 &&
                s->pressedPart <= 4) {
                pPartAction(s);
                if (!FrIsValid(frame)) return 0;
                // Set again after each firing: a held part acts at the press, at 0.5 s and then
                // every 0.1 s.
                FrSetTimer(frame, 0, kNextRepeat);
            }
            break;
        case FR_MSG_TIME_TICK:
            pOnTick(s, reinterpret_cast<const float*>(w)[0]);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            pMeasure(s, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
    }
    return FrDefProc(msg, w, l);
}

CtlScrollRange CtlScrollGetRange(FrameId frame) {
    CtlScrollRange r{0, 0};
    // The handler writes two 32-bit values, min then max, so the struct must keep that layout.
    FrSendMsg(frame, CTLSCROLL_GETRANGE, 0, reinterpret_cast<FrWord>(&r));
    return r;
}

uint32_t CtlScrollCanScroll(FrameId frame) {
    const CtlScrollRange r = CtlScrollGetRange(frame);
    return CtlQuery66(frame) < int64_t{r.max} - r.min + 1 ? 1 : 0;
}

void CtlSend69W(FrameId frame, int32_t amount) {
    FrSendMsg(frame, CTLSCROLL_SCROLLBY, static_cast<FrWord>(amount), 0);
}

void CtlSend70W(FrameId frame, const uint32_t span[2]) {
    FrSendMsg(frame, CTLSCROLL_ENSUREVISIBLE, reinterpret_cast<FrWord>(span), 0);
}

void CtlSend72W(FrameId frame, uint32_t pos) { FrSendMsg(frame, CTLSCROLL_SETPOS, pos, 0); }

void CtlSend73W(FrameId frame, const uint32_t range[2]) {
    FrSendMsg(frame, CTLSCROLL_SETRANGE, reinterpret_cast<FrWord>(range), 0);
}
