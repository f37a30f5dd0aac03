/*
 * Turns queued placements into frame, client and visible rectangles, and sends the measure, layout
 * and hit test messages that depend on them. Placement setters end in pQueue; FrRectUpdateAll
 * drains that queue, running pCompute for the new rectangle, pApply to store it and notify, then
 * FrLayoutArrange with the client size. pApply queues the children when the client or visible
 * rectangle changed, so changes travel down the tree, while pTellParent carries size changes up.
 * Rectangle getters return the stored values, which lag behind the setters until the pass has run.
 * Message handlers can destroy the frame, hence the repeated FrIsValid checks.
 */
#include "Engine/frame/FrRect.h"

#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrTrans.h"

using namespace IFrame;

namespace {

struct RectState {
    // Frames whose rectangles are owed, in the order they were queued.
    List<CRectPart> queue{LIST_OFFSET(CRectPart, queueLink)};
    // Stays zero until FrRectSetScreen is called; the root's rectangle is taken straight from this
    // size.
    float screenWidth = 0;
    float screenHeight = 0;
    // A divisor in the snapping functions, so it must stay above zero; FrRectSetScreen replaces
    // other values by 1.
    float snapUnit = 1;
};

RectState& pState() {
    static RectState s;
    return s;
}

// Keeps float rounding noise from counting as a change and setting off notices and another round
// of child layout.
constexpr float kTolerance = 0.1f;
// Stands in for a limit of zero or less in FrMeasure, which means "no limit" there.
constexpr float kUnbounded = 100000.f;

FrameRect pScreen() {
    RectState& s = pState();
    return FrameRect{0, 0, s.screenWidth, s.screenHeight};
}

// Zero width or height counts as ordered, so collapsed rectangles pass the assertions.
bool pOrdered(const FrameRect& r) { return r.left <= r.right && r.bottom <= r.top; }

bool pEqual(const FrameRect& a, const FrameRect& b) {
    return std::fabs(a.left - b.left) < kTolerance && std::fabs(a.bottom - b.bottom) < kTolerance &&
           std::fabs(a.right - b.right) < kTolerance && std::fabs(a.top - b.top) < kTolerance;
}

// Compares sizes alone, so a rectangle that was merely shifted is not resized.
bool pResized(const FrameRect& a, const FrameRect& b) {
    return std::fabs((a.right - a.left) - (b.right - b.left)) >= kTolerance ||
           std::fabs((a.top - a.bottom) - (b.top - b.bottom)) >= kTolerance;
}

bool pTopLevel(const CFrame* f) { return (f->style & FRAME_STYLE_TOPLEVEL) != 0; }

// The parent's client rectangle; the screen for the root.
FrameRect pParentClient(CFrame* f) {
    CFrame* parent = FrParentOf(f);
    if (!parent) return pScreen();
    ASSERTMSG(pOrdered(parent->rect.client), "Parent client rectangle is not ordered");
    return parent->rect.client;
}

// One axis of the placement: edges relative to the parent's client origin.
void pAxis(bool low, bool high, float lowOff, float highOff, float size, float* lo, float* hi) {
    // The anchors decide what the offsets are measured from. With both, each is an inset from its
    // own edge; with low alone, both run from the low edge; with high alone, both run back from
    // the high edge; with neither, they extend from the centre. For size 800 and high alone,
    // offsets 110 and 10 give 690 to 790.
    if (low && high) {
        *lo = lowOff;
        *hi = size - highOff;
        // A parent smaller than the two insets together collapses the frame at its low edge; the
        // resulting size 0 is then treated as automatic by pCompute.
        if (*hi < *lo) *hi = *lo;
    } else if (low) {
        *lo = lowOff;
        *hi = highOff;
    } else if (high) {
        *lo = size - lowOff;
        *hi = size - highOff;
    } else {
        *lo = size / 2 - lowOff;
        *hi = size / 2 + highOff;
    }
    if (*lo > *hi) *lo = *hi;
}

FrameRect pPlacementRect(const FramePlacement& p, float w, float h) {
    FrameRect r;
    pAxis(p.anchors & FR_ANCHOR_LEFT, p.anchors & FR_ANCHOR_RIGHT, p.left, p.right, w, &r.left,
          &r.right);
    pAxis(p.anchors & FR_ANCHOR_BOTTOM, p.anchors & FR_ANCHOR_TOP, p.bottom, p.top, h, &r.bottom,
          &r.top);
    return r;
}

// Offsets that give back exactly [pos, pos + size] on one axis.
void pStoreAxis(bool low, bool high, float pos, float size, float container, float* lowOff,
                float* highOff) {
    // The inverse of pAxis, with the same four cases. In a container of 800 with high alone,
    // position 690 and size 100 store 110 and 10, which pAxis turns back into 690 to 790.
    if (low && high) {
        *lowOff = pos;
        *highOff = container - pos - size;
    } else if (low) {
        *lowOff = pos;
        *highOff = pos + size;
    } else if (high) {
        *lowOff = container - pos;
        *highOff = container - pos - size;
    } else {
        *lowOff = container / 2 - pos;
        *highOff = pos + size - container / 2;
    }
}

// The pending flag makes pApply send the layout message even if the client size turns out
// unchanged; without it the frame is just computed again.
void pQueue(CFrame* f, bool pending) {
    pState().queue.InsertTail(&f->rect);
    if (pending) FrSetState(f, 0, FRAME_STATE_LAYOUT_PENDING, 0);
}

void pQueueChildren(CFrame* f) {
    List<CRelPart>& kids = f->rel.created;
    for (CRelPart* r = kids.Head(); r; r = kids.Next(r)) {
        if (r->frame) pQueue(r->frame, false);
    }
}

// Grows the rectangle outward to whole snap units. The 0.01 forgives rounding noise: with a unit
// of 1, a left edge of 9.995 snaps to 10 instead of 9, while 9.5 still goes out to 9.
FrameRect pSnapOut(const FrameRect& r) {
    float u = pState().snapUnit;
    return FrameRect{std::floor(r.left / u + 0.01f) * u, std::floor(r.bottom / u + 0.01f) * u,
                     std::ceil(r.right / u - 0.01f) * u, std::ceil(r.top / u - 0.01f) * u};
}

// Top-level frames are not confined to their parent's visible area, so they get the whole screen
// just as the root does.
FrameRect pParentVisibleSnapped(CFrame* f) {
    CFrame* parent = FrParentOf(f);
    if (!parent || pTopLevel(f)) return pScreen();
    return pSnapOut(parent->rect.visible);
}

// The margins start at zero, so a frame that does not answer has none. The send runs a handler, so
// callers that go on using the frame must check the id afterwards.
FrameRect pMargins(FrameId id) {
    FrameRect m{0, 0, 0, 0};
    FrMsgSendTop(id, FR_MSG_GET_MARGINS, 0, reinterpret_cast<FrWord>(&m));
    return m;
}

// Each dimension left at 0 is filled from the form on its own, so a frame can fix its minimum
// width and leave the height to the form.
FrSize pMinSize(CFrame* f) {
    float w = f->rect.minWidth, h = f->rect.minHeight;
    if (w == 0 || h == 0) {
        uint32_t fw, fh;
        FrFormGetMinSize(f->msg.id, &fw, &fh);
        if (w == 0) w = static_cast<float>(fw);
        if (h == 0) h = static_cast<float>(fh);
    }
    return FrSize{w, h};
}

// Zero and negative values become 0, because converting a negative float to an unsigned integer is
// undefined.
uint32_t pRoundU(float v) { return v <= 0 ? 0u : static_cast<uint32_t>(std::nearbyint(v)); }

int32_t pRoundI(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

void pFormSize(CFrame* f, float parentW, float parentH, float* w, float* h) {
    RectState& s = pState();
    uint32_t fw, fh;
    FrFormGetSize(f->msg.id, pRoundU(parentW), pRoundU(parentH), pRoundU(s.screenWidth),
                  pRoundU(s.screenHeight), &fw, &fh);
    *w = static_cast<float>(fw);
    *h = static_cast<float>(fh);
}

// The frame rectangle that the placement, the form and measuring give.
FrameRect pCompute(CFrame* f) {
    RectState& s = pState();
    CFrame* parent = FrParentOf(f);
    if (!parent) return pScreen();
    FrameRect pc = pParentClient(f);
    if (f->style & FRAME_STYLE_FILL_PARENT) return pc;
    float pw = pc.right - pc.left, ph = pc.top - pc.bottom;
    FrameRect pr = pPlacementRect(f->rect.placement, pw, ph);
    float w = pr.right - pr.left, h = pr.top - pr.bottom;
    // A size of 0 means automatic. Each missing dimension is looked for in turn in the form and
    // then by measuring, and one that is already known is never replaced by these steps.
    if (w == 0 || h == 0) {
        float fw, fh;
        pFormSize(f, pw, ph, &fw, &fh);
        if (w == 0) w = fw;
        if (h == 0) h = fh;
    }
    if (w == 0 || h == 0) {
        FrameId id = f->msg.id;
        // A known dimension goes in as the limit for measuring the other one, so a fixed width can
        // decide the height; an unknown one is limited by the screen.
        FrSize m = FrMeasure(id, FrSize{w != 0 ? w : s.screenWidth, h != 0 ? h : s.screenHeight});
        // Measuring runs handlers. The empty rectangle is not a result: FrRectUpdateAll checks the
        // id again before applying it.
        if (!FrIsValid(id)) return FrameRect{};
        if (w == 0) w = m.width;
        if (h == 0) h = m.height;
    }
    FrSize min = pMinSize(f);
    // The minimum is applied last, so it also overrides explicit and measured sizes.
    if (w <= min.width) w = min.width;
    if (h <= min.height) h = min.height;

    float x = pr.left, y = pr.bottom;
    // With coinciding edges the placement gives a single line, and a top-anchored frame must hang
    // down from it. With the line at 580 and a measured height of 100, y becomes 480.
    if ((f->rect.placement.anchors & FR_ANCHOR_TOP) && pr.top == pr.bottom) y = pr.top - h;
    if (f->rect.placement.anchors & FR_ANCHOR_UNPLACED) {
        int32_t fx, fy;
        // Forms measure y downward from the container's top edge.
        if (FrFormGetPosition(f->msg.id, pRoundI(pw), pRoundI(ph), pRoundI(s.screenWidth),
                              pRoundI(s.screenHeight), pRoundI(pc.left),
                              pRoundI(s.screenHeight - pc.top), pRoundI(w), pRoundI(h), &fx, &fy)) {
            x = static_cast<float>(fx);
            // Flips the form's downward y into the upward one: for a parent height of 600, a form
            // y of 20 and a height of 100, the lower edge lies at 480.
            y = ph - static_cast<float>(fy) - h;
        } else {
            x = y = 0;
        }
    }
    FrameRect r;
    // Both styles must be set. Such a frame is centred on the screen whatever its placement, and
    // the parent's child offset does not move it.
    if ((f->style & (FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL)) ==
        (FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL)) {
        r.left = s.screenWidth / 2 - w / 2;
        r.bottom = s.screenHeight / 2 - h / 2;
    } else {
        // The parent's child offset enters here and not in the placement, so scrolling moves the
        // children without rewriting their offsets.
        r.left = pc.left + parent->rect.childOffsetX + x;
        r.bottom = pc.bottom + parent->rect.childOffsetY + y;
    }
    r.right = r.left + w;
    r.top = r.bottom + h;
    if (w < 0) r.left = r.right;
    if (h < 0) r.bottom = r.top;
    return r;
}

// The content part's notices after a rectangle was applied: 2 frame resized,
// 3 frame not resized; then 0 client resized, 1 client or visible changed.
void pNotifyContent(FrameId id, uint32_t code) { FrContentInvalidate(id, code, 0); }

// Stores a computed rectangle and tells whoever needs to know.
void pApply(CFrame* f, FrameRect r) {
    RectState& s = pState();
    FrameId id = f->msg.id;
    ASSERTMSG(pOrdered(r), "Frame rectangle is not ordered");
    CFrame* parent = FrParentOf(f);
    if (pTopLevel(f)) {
        // A top-level frame is first shifted back onto the screen with its size kept: on a screen
        // 800 wide, 750 to 900 becomes 650 to 800.
        float dx = 0, dy = 0;
        if (r.left < 0)
            dx = -r.left;
        else if (r.right > s.screenWidth)
            dx = -(r.right - s.screenWidth);
        if (r.bottom < 0)
            dy = -r.bottom;
        else if (r.top > s.screenHeight)
            dy = -(r.top - s.screenHeight);
        r = FrameRect{r.left + dx, r.bottom + dy, r.right + dx, r.top + dy};
        // Cuts what the shift could not fit. A frame from -50 to 850 is shifted to 0 to 900 and
        // then cut to 0 to 800.
        if (r.left < 0) r.left = 0;
        if (r.bottom < 0) r.bottom = 0;
        if (r.right > s.screenWidth) r.right = s.screenWidth;
        if (r.top > s.screenHeight) r.top = s.screenHeight;
    }
    CRectPart& rp = f->rect;
    // The comparison is with the last stored rectangle, which is kept when the difference is too
    // small. Several tiny changes therefore add up until they pass the tolerance instead of being
    // lost.
    bool moved = !pEqual(r, rp.frameRect);
    bool resized = moved && pResized(r, rp.frameRect);
    if (moved) rp.frameRect = r;

    FrameRect pv = pParentVisibleSnapped(f);
    // The state is set when the frame has no overlap of positive size with the area it may show
    // in; partial overlap clears it.
    float iw = std::fmin(r.right, pv.right) - std::fmax(r.left, pv.left);
    float ih = std::fmin(r.top, pv.top) - std::fmax(r.bottom, pv.bottom);
    if (iw > 0 && ih > 0)
        FrSetState(f, FRAME_STATE_CLIPPED, 0, 0);
    else
        FrSetState(f, 0, FRAME_STATE_CLIPPED, 0);

    // Asked after the new frame rectangle is stored, so a margin handler that reads it sees the
    // current one.
    FrameRect m = pMargins(id);
    if (!FrIsValid(id)) return;
    FrameRect c{rp.frameRect.left + m.left, rp.frameRect.bottom + m.bottom,
                rp.frameRect.right - m.right, rp.frameRect.top - m.top};
    // Margins larger than the frame collapse the client area to zero size, which keeps it ordered
    // for pParentClient.
    if (c.left > c.right) c.left = c.right;
    if (c.bottom > c.top) c.bottom = c.top;
    bool clientChanged = !pEqual(c, rp.client);
    bool clientResized = clientChanged && pResized(c, rp.client);
    if (clientChanged) rp.client = c;

    FrameRect v;
    if (!parent) {
        v = pScreen();
    } else if (!(f->style & FRAME_STYLE_VIEWPORT) && !(f->state & FRAME_STATE_CHILD_OFFSET)) {
        // An ordinary frame passes on the area it got without cutting it to its own client
        // rectangle, so its children may show outside it.
        v = pTopLevel(f) ? pScreen() : parent->rect.visible;
    } else {
        // A viewport, or a frame that has been given a child offset, clips its children to its
        // client rectangle as well.
        FrameRect pvis = pTopLevel(f) ? pScreen() : parent->rect.visible;
        v = FrameRect{std::fmax(c.left, pvis.left), std::fmax(c.bottom, pvis.bottom),
                      std::fmin(c.right, pvis.right), std::fmin(c.top, pvis.top)};
        // Without overlap the intersection comes out inverted; it is collapsed to size zero.
        if (v.left > v.right) v.left = v.right;
        if (v.bottom > v.top) v.bottom = v.top;
    }
    bool visibleChanged = !pEqual(v, rp.visible);
    if (visibleChanged) rp.visible = v;

    pNotifyContent(id, resized ? 2 : 3);
    if (!FrIsValid(id)) return;
    if (clientResized)
        pNotifyContent(id, 0);
    else if (clientChanged || visibleChanged)
        pNotifyContent(id, 1);
    if (!FrIsValid(id)) return;

    // Children are placed against the client rectangle and clipped by the visible one, so a change
    // of either queues them. They join the tail and are computed after this frame is finished.
    if (clientChanged || visibleChanged) pQueueChildren(f);
    if (clientResized || (f->state & FRAME_STATE_LAYOUT_PENDING)) {
        // Cleared before the send, so a handler that calls FrInvalidateLayout sets it anew and
        // gets another layout.
        FrSetState(f, FRAME_STATE_LAYOUT_PENDING, 0, 0);
        // Both records are relative to the client's lower-left corner, so with a left margin of 5
        // the frame rectangle starts at x = -5.
        FrameLayoutMsg lm{c.right - c.left, c.top - c.bottom,
                          FrameRect{rp.frameRect.left - c.left, rp.frameRect.bottom - c.bottom,
                                    rp.frameRect.right - c.left, rp.frameRect.top - c.bottom}};
        FrMsgSendTop(id, FR_MSG_LAYOUT, reinterpret_cast<FrWord>(&lm), 0);
        if (!FrIsValid(id)) return;
    }
    // The first layout is reported even if the rectangle equals the initial one; FrRectUpdateAll
    // sets the laid-out state after this function returns. The root gets no such message, as it
    // has no parent to be relative to.
    if ((moved || !(f->state & FRAME_STATE_LAID_OUT)) && parent) {
        FrameRect pc = parent->rect.client;
        FrameRectMsg rm{rp.frameRect.left - pc.left,
                        rp.frameRect.bottom - pc.bottom,
                        rp.frameRect.right - rp.frameRect.left,
                        rp.frameRect.top - rp.frameRect.bottom,
                        pc.right - pc.left,
                        pc.top - pc.bottom};
        FrMsgSendTop(id, FR_MSG_RECT_CHANGED, reinterpret_cast<FrWord>(&rm), 0);
    }
}

// Tells the parent of a size change as the frame's style asks.
void pTellParent(CFrame* f) {
    CFrame* parent = FrParentOf(f);
    if (!parent) return;
    // FrUpdateSize calls back into this function for the parent, so the news climbs for as long as
    // ancestors carry the style.
    if (f->style & FRAME_STYLE_RESIZE_PARENT) FrUpdateSize(parent->msg.id);
    if (!FrIsValid(parent->msg.id)) return;
    if (f->style & FRAME_STYLE_RELAYOUT_PARENT) pQueue(parent, true);
}

// Clearing the laid-out state makes the next pass report every frame of the subtree as new. A
// frame is queued before its children, so its rectangles are ready when theirs are computed.
void pResetTree(CFrame* f) {
    FrSetState(f, FRAME_STATE_LAID_OUT, 0, 0);
    f->rect.client = f->rect.visible = f->rect.frameRect = FrameRect{};
    pQueue(f, false);
    List<CRelPart>& kids = f->rel.created;
    for (CRelPart* r = kids.Head(); r; r = kids.Next(r)) {
        if (r->frame) pResetTree(r->frame);
    }
}

// Pushes a mark on the stack and starts it from the identity.
void pPushIdentity(uint32_t stack) {
    GrTransPush(stack);
    GrTransIdentity(stack);
}

void pPushProjection(const FrameRect& visible, const FrameRect& clientSnapped) {
    // Both stacks must be at identity before the unprojection below, or its depth would depend on
    // the transforms already in force.
    pPushIdentity(GR_STACK_PROJECTION);
    pPushIdentity(GR_STACK_VIEW);
    float w = visible.right - visible.left, h = visible.top - visible.bottom;
    // An empty area would divide by zero. The projection then keeps one mark instead of two, which
    // is why callers should save the mark counts and use FrRectPopProjections.
    if (w > 0 && h > 0) {
        // Depth of the screen centre unprojected on the identity stacks.
        Vector3 centre{};
        GrTransUnproject(&centre, 0, 0, 0);
        float z = centre.z;
        float cx = (visible.left + visible.right) / 2, cy = (visible.bottom + visible.top) / 2;
        // Maps the visible area to -z to z on both axes. For x from 0 to 800 and z = 1, the scale
        // is 0.0025 and the offset -1, so 0 goes to -1 and 800 to 1.
        const Vector3 scale{2 / w * z, 2 / h * z, z};
        const Vector3 offset{-cx * 2 / w * z, -cy * 2 / h * z, 0};
        GrTransPush(GR_STACK_PROJECTION);
        GrTransScaleTranslate(GR_STACK_PROJECTION, &scale, &offset);
    }
    pPushIdentity(GR_STACK_VIEW);
    const Vector3 origin{clientSnapped.left, clientSnapped.bottom, 1};
    GrTransPush(GR_STACK_VIEW);
    GrTransTranslate(GR_STACK_VIEW, &origin);
}

// Rounds the corner to the nearest snap unit but keeps the exact size, so snapping moves the
// content without stretching it.
FrameRect pClientSnapped(CFrame* f) {
    float u = pState().snapUnit;
    const FrameRect& c = f->rect.client;
    float x = std::nearbyint(c.left / u) * u, y = std::nearbyint(c.bottom / u) * u;
    return FrameRect{x, y, x + (c.right - c.left), y + (c.top - c.bottom)};
}

}  // namespace

namespace IFrame {

void FrRectConstruct(CFrame* f) { pQueue(f, false); }

void FrRectOnCreated(CFrame* f) { pTellParent(f); }

// The link is taken out first so that nothing run by pTellParent finds the dying frame in the
// queue.
void FrRectOnDestroy(CFrame* f) {
    f->rect.queueLink.Unlink();
    pTellParent(f);
    // Handlers run by pTellParent may have queued the frame again; a link left behind would lead
    // the next pass to a destroyed frame.
    f->rect.queueLink.Unlink();
}

void FrRectShutdown() {
    RectState& s = pState();
    s.~RectState();
    // Rebuilt in place because pState returns the same static object for the whole run; the screen
    // size returns to 0 and the snap unit to 1.
    new (&s) RectState;
}

}  // namespace IFrame

FrameRect FrGetMargins(FrameId id) {
    FrFromId(id);
    return pMargins(id);
}

FrameRect FrGetViewRect(FrameId id) { return FrFromId(id)->rect.visible; }

FrSize FrMeasure(FrameId id, FrSize max) {
    CFrame* f = FrFromId(id);
    FrSize min = pMinSize(f);
    // Zero or less lifts the limit, and a smaller positive limit is raised to the frame's minimum.
    float mw = max.width > 0 ? std::fmax(max.width, min.width) : kUnbounded;
    float mh = max.height > 0 ? std::fmax(max.height, min.height) : kUnbounded;
    FrameRect m = pMargins(id);
    if (!FrIsValid(id)) return FrSize{0, 0};
    // Handlers and layout work without the margins, which are added back at the end; margins wider
    // than the limit leave 0, never a negative size.
    FrSize inner{std::fmax(mw - m.left - m.right, 0.f), std::fmax(mh - m.bottom - m.top, 0.f)};
    float size[2] = {0, 0};
    FrameMeasureMsg mm{inner.width, inner.height, size};
    FrMsgSendTop(id, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&mm), 0);
    if (!FrIsValid(id)) return FrSize{0, 0};
    // The sources are asked in order: the handler, the form's design size, then the layout, each
    // filling just what is still 0. With a limit of 200 and margins of 5 on both sides, a design
    // width of 300 is cut to 190 and the result is 200.
    if (size[0] == 0 || size[1] == 0) {
        uint32_t dw, dh;
        FrFormGetDesignSize(id, &dw, &dh);
        if (size[0] == 0) size[0] = std::fmin(static_cast<float>(dw), inner.width);
        if (size[1] == 0) size[1] = std::fmin(static_cast<float>(dh), inner.height);
    }
    if (size[0] == 0 || size[1] == 0) {
        FrSize need = FrLayoutMeasure(id, inner);
        if (!FrIsValid(id)) return FrSize{0, 0};
        if (size[0] == 0) size[0] = need.width;
        if (size[1] == 0) size[1] = need.height;
    }
    return FrSize{size[0] + m.left + m.right, size[1] + m.bottom + m.top};
}

void FrGetGeometry(FrameId id, FrPoint* position, FrSize* size, FrSize* parentSize,
                   uint32_t* anchors) {
    // The root is measured against the screen. Position and size come from the last layout pass,
    // while the anchors show a new placement at once.
    CFrame* f = FrFromId(id ? id : FrGetRoot());
    FrameRect pc = pParentClient(f);
    const FrameRect& r = f->rect.frameRect;
    if (position) *position = FrPoint{r.left - pc.left, r.bottom - pc.bottom};
    if (size) *size = FrSize{r.right - r.left, r.top - r.bottom};
    if (parentSize) *parentSize = FrSize{pc.right - pc.left, pc.top - pc.bottom};
    if (anchors) *anchors = f->rect.placement.anchors;
}

void FrUpdateSize(FrameId id) {
    CFrame* f = FrFromId(id);
    pTellParent(f);
    if (!FrIsValid(id)) return;
    FrMsgNotifyParent(id, FR_NOTIFY_SIZE_CHANGED, 0, 0);
    if (!FrIsValid(id)) return;
    if (!FrParentOf(f)) return;
    FrameRect pc = pParentClient(f);
    float pw = pc.right - pc.left, ph = pc.top - pc.bottom;
    FrameRect pr = pPlacementRect(f->rect.placement, pw, ph);
    float fw, fh;
    pFormSize(f, pw, ph, &fw, &fh);
    // The frame is queued if the placement and the form both leave a dimension at 0, since that
    // size comes from measuring. With both dimensions fixed, new content cannot change its
    // rectangle.
    bool autoW = pr.right - pr.left == 0 && fw == 0;
    bool autoH = pr.top - pr.bottom == 0 && fh == 0;
    if (autoW || autoH) pQueue(f, false);
}

void FrInvalidateLayout(FrameId id) { pQueue(FrFromId(id), true); }

void FrSetPosition(FrameId id, FrPoint position, FrSize size) {
    FrSetPositionAnchored(id, position, size, FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM);
}

// The offsets are worked out against the parent's client rectangle as stored now, so for right,
// top or centred anchoring the parent must have been laid out. A frame of width 100 put at 690 in
// a parent 800 wide and anchored right moves to 890 when the parent grows to 1000.
void FrSetPositionAnchored(FrameId id, FrPoint position, FrSize size, uint32_t anchors) {
    CFrame* f = FrFromId(id);
    FrameRect pc = pParentClient(f);
    FramePlacement& p = f->rect.placement;
    pStoreAxis(anchors & FR_ANCHOR_LEFT, anchors & FR_ANCHOR_RIGHT, position.x, size.width,
               pc.right - pc.left, &p.left, &p.right);
    pStoreAxis(anchors & FR_ANCHOR_BOTTOM, anchors & FR_ANCHOR_TOP, position.y, size.height,
               pc.top - pc.bottom, &p.bottom, &p.top);
    p.anchors = anchors;
    pQueue(f, false);
}

// The old anchors are dropped, including the unplaced flag, so the form no longer decides the
// position. An automatic size survives: its 0 extent gives equal offsets again.
void FrMoveTo(FrameId id, FrPoint position) {
    CFrame* f = FrFromId(id);
    FrameRect pc = pParentClient(f);
    FrameRect r = pPlacementRect(f->rect.placement, pc.right - pc.left, pc.top - pc.bottom);
    float w = r.right - r.left, h = r.top - r.bottom;
    f->rect.placement = FramePlacement{FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM, position.x, position.y,
                                       position.x + w, position.y + h};
    pQueue(f, false);
}

namespace {

void pSetWidth(CFrame* f, float w) {
    if (w < 0) w = 1;
    FramePlacement& p = f->rect.placement;
    bool l = p.anchors & FR_ANCHOR_LEFT, r = p.anchors & FR_ANCHOR_RIGHT;
    // Anchored on both sides, the width follows the parent and the request has no effect.
    if (l && r) return;
    if (l) {
        p.right = p.left + w;
    } else if (r) {
        // Both offsets run leftward from the parent's right edge, so the left one is the larger
        // and the right edge stays put.
        p.left = p.right + w;
    } else {
        // Keeps the distance from the parent's centre. Offsets 40 and 60 give c = 10; for a width
        // of 200 they become 90 and 110, still centred 10 to the right.
        float c = (p.right - p.left) / 2;
        p.left = w / 2 - c;
        p.right = w / 2 + c;
    }
}

void pSetHeight(CFrame* f, float h) {
    if (h < 0) h = 1;
    FramePlacement& p = f->rect.placement;
    bool b = p.anchors & FR_ANCHOR_BOTTOM, t = p.anchors & FR_ANCHOR_TOP;
    if (b && t) return;
    // Mirrors pSetWidth: the anchored edge stays and the other one moves.
    if (t) {
        p.bottom = p.top + h;
    } else if (b) {
        p.top = p.bottom + h;
    } else {
        float c = (p.top - p.bottom) / 2;
        p.bottom = h / 2 - c;
        p.top = h / 2 + c;
    }
}

}  // namespace

void FrSetWidth(FrameId id, float width) {
    CFrame* f = FrFromId(id);
    pSetWidth(f, width);
    pQueue(f, false);
}

void FrSetHeight(FrameId id, float height) {
    CFrame* f = FrFromId(id);
    pSetHeight(f, height);
    pQueue(f, false);
}

void FrSetSize(FrameId id, FrSize size) {
    CFrame* f = FrFromId(id);
    pSetWidth(f, size.width);
    pSetHeight(f, size.height);
    pQueue(f, false);
}

void FrSetChildOffset(FrameId id, FrPoint offset) {
    CFrame* f = FrFromId(id);
    auto x = static_cast<int16_t>(pRoundI(offset.x));
    auto y = static_cast<int16_t>(pRoundI(offset.y));
    // The first call queues the frame even for a zero offset, because the new state makes pApply
    // clip its children to its client rectangle. Later calls that round to the same offset change
    // nothing.
    if (!(f->state & FRAME_STATE_CHILD_OFFSET)) {
        FrSetState(f, 0, FRAME_STATE_CHILD_OFFSET, 0);
        pQueue(f, false);
    } else if (f->rect.childOffsetX == x && f->rect.childOffsetY == y) {
        return;
    }
    f->rect.childOffsetX = x;
    f->rect.childOffsetY = y;
    pQueueChildren(f);
}

void FrSetScrollOffset(FrameId id, FrPoint offset) { FrSetChildOffset(id, offset); }

void FrSetPlacement(FrameId id, const FramePlacement* placement) {
    ASSERT(placement != nullptr);
    CFrame* f = FrFromId(id);
    f->rect.placement = *placement;
    pQueue(f, false);
}

void FrGetPlacement(FrameId id, FramePlacement* placement) {
    ASSERTMSG(placement != nullptr, "FrGetPlacement without an out placement");
    *placement = FrFromId(id)->rect.placement;
}

void FrSetMinSize(FrameId id, uint32_t width, uint32_t height) {
    CFrame* f = FrFromId(id);
    auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
    // The values are cut to 16 bits before the comparison, and an unchanged minimum costs no
    // layout. A 0 hands that dimension back to the form.
    if (f->rect.minWidth == w && f->rect.minHeight == h) return;
    f->rect.minWidth = w;
    f->rect.minHeight = h;
    pQueue(f, false);
}

FrSize FrGetMinSize(FrameId id) { return pMinSize(FrFromId(id)); }

// These limits do not enter pCompute; FrRectGetMaxSize hands them out.
void FrSetMaxSize(FrameId id, uint32_t width, uint32_t height) {
    CFrame* f = FrFromId(id);
    auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
    if (f->rect.maxWidth == w && f->rect.maxHeight == h) return;
    f->rect.maxWidth = w;
    f->rect.maxHeight = h;
    pQueue(f, false);
}

void FrSetPerspective(FrameId id, float fieldOfView, float nearDistance) {
    CFrame* f = FrFromId(id);
    ASSERTMSG(fieldOfView > 0 && nearDistance > 0,
              "Perspective needs a positive angle and near distance");
    // Written as a negated test so that NaN is refused too; nothing is pushed on this path.
    if (!(fieldOfView > 0 && nearDistance > 0)) return;
    const FrameRect& v = f->rect.visible;
    float w = v.right - v.left, h = v.top - v.bottom;
    if (!(w > 0 && h > 0)) return;
    float a = w / h;
    // The angle, in radians, spans the diagonal of the visible area. For 800 by 600, a right angle
    // and a near distance of 1, the half diagonal is 1, so halfH is 0.6 and halfW 0.8.
    float halfH = std::tan(fieldOfView / 2) * nearDistance / std::sqrt(a * a + 1);
    float halfW = halfH * a;
    const float window[4] = {-halfW, -halfH, halfW, halfH};
    // Leaves two marks on the projection stack that the caller has to pop.
    pPushIdentity(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, nearDistance);
}

// Goes through absolute coordinates: x = 20 in a client area starting at 100 is -180 in one
// starting at 300.
FrPoint FrMapPoint(FrameId from, FrPoint point, FrameId to) {
    ASSERTMSG(from != to, "FrMapPoint between a frame and itself");
    const FrameRect& a = FrFromId(from ? from : FrGetRoot())->rect.client;
    const FrameRect& b = FrFromId(to ? to : FrGetRoot())->rect.client;
    return FrPoint{point.x + a.left - b.left, point.y + a.bottom - b.bottom};
}

// Takes -1 to 1 across the client area, with -1 at the left and bottom; 0 in a width of 800 gives
// 400.
FrPoint FrMapFromNormalized(FrameId id, FrPoint point) {
    const FrameRect& c = FrFromId(id)->rect.client;
    return FrPoint{(point.x + 1) / 2 * (c.right - c.left), (point.y + 1) / 2 * (c.top - c.bottom)};
}

float FrGetSnapUnit() { return pState().snapUnit; }

// Rounds up so that the length still fits its content, with the same 0.01 allowance as pSnapOut:
// with a unit of 0.5, 10.2 becomes 10.5 but 10.004 becomes 10.
float FrSnapToGrid(float length) {
    float u = pState().snapUnit;
    return std::ceil(length / u - 0.01f) * u;
}

FrPoint FrSnapPointToGrid(FrPoint point) {
    float u = pState().snapUnit;
    return FrPoint{std::nearbyint(point.x / u) * u, std::nearbyint(point.y / u) * u};
}

// Stores the values without queuing any frame; existing rectangles follow once their frames are
// queued, for instance by FrRectResetAll.
void FrRectSetScreen(float width, float height, float snapUnit) {
    RectState& s = pState();
    s.screenWidth = width;
    s.screenHeight = height;
    s.snapUnit = snapUnit > 0 ? snapUnit : 1;
}

FrSize FrRectGetScreen() {
    RectState& s = pState();
    return FrSize{s.screenWidth, s.screenHeight};
}

void FrRectInvalidate(FrameId id, uint32_t pending) { pQueue(FrFromId(id), pending != 0); }

void FrRectUpdateAll() {
    List<CRectPart>& queue = pState().queue;
    // Frames queued during the pass are handled in it too, so it ends only when handlers stop
    // queuing.
    while (CRectPart* rp = queue.Head()) {
        // Unlinked before the work, so a request made by a handler for this same frame stays in
        // the queue.
        rp->queueLink.Unlink();
        CFrame* f = rp->frame;
        FrameId id = f->msg.id;
        CFrame* parent = FrParentOf(f);
        // A child waits for its parent's first layout, which queues it again.
        if (parent && !(parent->state & FRAME_STATE_LAID_OUT)) continue;
        FrameRect r = pCompute(f);
        if (!FrIsValid(id)) continue;
        pApply(f, r);
        if (!FrIsValid(id)) continue;
        const FrameRect& c = f->rect.client;
        FrLayoutArrange(id, FrSize{c.right - c.left, c.top - c.bottom});
        if (!FrIsValid(id)) continue;
        // Set last, when the children's reference rectangles are ready; the children queued by
        // pApply are reached after this and no longer skipped.
        FrSetState(f, 0, FRAME_STATE_LAID_OUT, 0);
    }
}

void FrRectResetAll(FrameId id) { pResetTree(FrFromId(id)); }

uint32_t FrRectHitTest(FrameId id, FrPoint pt) {
    CFrame* f = FrFromId(id);
    auto inside = [](const FrameRect& r, FrPoint p) {
        // The right and top edges are excluded, so a point on the border shared by two adjoining
        // frames hits one of them.
        return p.x >= r.left && p.x < r.right && p.y >= r.bottom && p.y < r.top;
    };
    if (!inside(pParentVisibleSnapped(f), pt)) return 0;
    const FrameRect fr = f->rect.frameRect;
    uint32_t result = inside(fr, pt) ? 1 : 0;
    FrameHitTestMsg hm{pt.x - fr.left, pt.y - fr.bottom, fr.right - fr.left, fr.top - fr.bottom,
                       &result};
    // Sent even for points outside the frame rectangle, with the result preset to 0, so a handler
    // can claim an area beyond its edges or give up part of its own.
    FrMsgSendTop(id, FR_MSG_HIT_TEST, reinterpret_cast<FrWord>(&hm), 0);
    // A plain client hit gets a second question in client coordinates, whose handler may change
    // the result again; other codes are final.
    if (result == 1 && FrIsValid(id)) {
        const FrameRect c = f->rect.client;
        FrameHitTestMsg cm{pt.x - c.left, pt.y - c.bottom, c.right - c.left, c.top - c.bottom,
                           &result};
        FrMsgSendTop(id, FR_MSG_CLIENT_HIT_TEST, reinterpret_cast<FrWord>(&cm), 0);
    }
    return result;
}

FrameRect FrRectGetFrame(FrameId id) { return FrFromId(id)->rect.frameRect; }

FrameRect FrRectGetClient(FrameId id) { return FrFromId(id)->rect.client; }

FrSize FrRectGetMaxSize(FrameId id) {
    CFrame* f = FrFromId(id);
    return FrSize{static_cast<float>(f->rect.maxWidth), static_cast<float>(f->rect.maxHeight)};
}

FrPoint FrRectGetTopLeftPosition(FrameId id) {
    CFrame* f = FrFromId(id);
    FrameRect pc = pParentClient(f);
    return FrPoint{f->rect.frameRect.left - pc.left, pc.top - f->rect.frameRect.top};
}

void FrRectMoveToTopLeft(FrameId id, FrPoint position) {
    CFrame* f = FrFromId(id);
    FrameRect pc = pParentClient(f);
    FrameRect r = pPlacementRect(f->rect.placement, pc.right - pc.left, pc.top - pc.bottom);
    float w = r.right - r.left, h = r.top - r.bottom;
    // With the top anchor alone both vertical offsets run down from the parent's top, so the lower
    // edge has the larger one. In a parent 600 high, y = 20 and height 100 store 120 and 20,
    // giving 480 to 580. Height 0 stays automatic and hangs from the top.
    f->rect.placement = FramePlacement{FR_ANCHOR_LEFT | FR_ANCHOR_TOP, position.x, position.y + h,
                                       position.x + w, position.y};
    pQueue(f, false);
}

FrameRect FrRectVisibleSnapped(FrameId id) { return pSnapOut(FrFromId(id)->rect.visible); }

FrameRect FrRectParentVisibleSnapped(FrameId id) { return pParentVisibleSnapped(FrFromId(id)); }

void FrRectPushOwnProjection(FrameId id) {
    CFrame* f = FrFromId(id);
    pPushProjection(pSnapOut(f->rect.visible), pClientSnapped(f));
}

// The frame may itself show in its parent's visible area, which can be larger than its own when it
// clips its children; the origin is still the frame's client corner.
void FrRectPushParentProjection(FrameId id) {
    CFrame* f = FrFromId(id);
    pPushProjection(pParentVisibleSnapped(f), pClientSnapped(f));
}

void FrRectPopProjections(uint32_t projectionMarks, uint32_t viewMarks) {
    const uint32_t p = GrTransGetMarkCount(GR_STACK_PROJECTION);
    const uint32_t v = GrTransGetMarkCount(GR_STACK_VIEW);
    // Tested first because the counts are unsigned and the difference would wrap if the stack were
    // already below the mark.
    if (p > projectionMarks) GrTransPop(GR_STACK_PROJECTION, p - projectionMarks);
    if (v > viewMarks) GrTransPop(GR_STACK_VIEW, v - viewMarks);
}
