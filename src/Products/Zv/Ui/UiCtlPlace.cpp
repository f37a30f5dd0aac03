/*
 * Keeps an overlay frame and its sibling window in step in both directions. Follow copies the
 * window's geometry to the overlay; Apply, run when the overlay's rectangle changes, copies it
 * back to the window, and Save stores the result in the window preference. The detached flag
 * guards this loop: a preference event detaches the overlay, which then paints nothing, takes no
 * hits and polls on time ticks until Follow finds a window with a size. Painting and hit testing
 * both take the grip positions from pGripCentre, so the squares drawn match the squares that can
 * be caught.
 */
#include "Products/Zv/Ui/UiCtlPlace.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiApi.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kClassStyle = 0x20;
constexpr float kGrip = 8;  // grip squares are 8 x 8 units
constexpr uint32_t kColourFocus = 0xFFFFFF00u;
constexpr uint32_t kColourIdle = 0xFFC8C8C8u;
constexpr uint32_t kColourPressed = 0xFFFFFFFFu;
constexpr uint32_t kColourTitle = 0xFFFFFF00u;
constexpr uint32_t kPatternSolid = 0xFFFFFFFFu;
constexpr uint32_t kPatternDashed = 0x0F0F0F0Fu;
constexpr uint32_t kTitleRunFlags = 64;
constexpr uint32_t kTitleLayer = 3;

// The box is half open: its left and lower edges count, its right and upper ones do not, so two
// boxes that share an edge never both claim a point.
bool pInside(float x, float y, float x0, float y0, float x1, float y1) {
    return x0 <= x && x < x1 && y0 <= y && y < y1;
}

// Centre of grip part (4-11) on the rectangle {x0, y0, x1, y1}.
FrPoint pGripCentre(uint32_t part, float x0, float y0, float x1, float y1) {
    // y grows upward, so the top edge is y1: on {0, 0, 100, 40} the top right grip centres on
    // (100, 40) and the bottom one on (50, 0).
    const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    switch (part) {
        case FR_HIT_TOP_LEFT:
            return {x0, y1};
        case FR_HIT_TOP_RIGHT:
            return {x1, y1};
        case FR_HIT_BOTTOM_RIGHT:
            return {x1, y0};
        case FR_HIT_BOTTOM_LEFT:
            return {x0, y0};
        case FR_HIT_TOP:
            return {mx, y1};
        case FR_HIT_RIGHT:
            return {x1, my};
        case FR_HIT_BOTTOM:
            return {mx, y0};
        default:
            return {x0, my};  // FR_HIT_LEFT
    }
}

// Anchors that suit a position and size in the parent (the nearer edge per axis, or centred).
uint32_t pAnchorsFor(FrPoint p, FrSize s, FrSize parent) {
    const Vector2 pos{p.x, p.y}, size{s.width, s.height}, ps{parent.width, parent.height};
    return UiGetAnchorFlags(&pos, &size, &ps);
}

struct CPlace {
    FrameId frame;
    // Detach and Follow change this together with the time tick subscription; the two must stay
    // paired.
    uint32_t detached;
    uint32_t targetId;
    // The part last reported under the mouse. Apply reads it to decide which edges of the window
    // stay put.
    uint32_t dragGrip;
    uint32_t prefId;
    PrWindow savedPlacement;

    // Looked up by child id on each call instead of being cached, so every caller has to test for
    // a window that is not there.
    FrameId Window() const { return FrGetChild(FrGetParent(frame), targetId); }

    void Detach() {
        // Keeps a second preference event from subscribing to the tick twice.
        if (detached) return;
        detached = 1;
        FrSubscribe(frame, FR_MSG_TIME_TICK);
    }

    // Lays the overlay over its window, or hides it while the window has no size.
    void Follow() {
        const FrameId w = Window();
        FrPoint pos{};
        FrSize size{}, parent{};
        if (w) FrGetGeometry(w, &pos, &size, &parent, nullptr);
        // One nonzero dimension is enough to follow the window. Without a window the size stays
        // zero and the overlay detaches.
        if (w && (size.width > 0 || size.height > 0)) {
            FrSetPositionAnchored(frame, pos, size, pAnchorsFor(pos, size, parent));
            // Cleared only after the move: if the move raises a rectangle change at once, Apply
            // still sees the overlay as detached and does not write back to the window.
            if (detached) {
                detached = 0;
                FrUnsubscribe(frame, FR_MSG_TIME_TICK);
            }
            FrInvalidate(frame);
            return;
        }
        if (!detached) {
            Detach();
            FrInvalidate(frame);  // nothing is drawn while detached
        }
    }

    // Writes the window's placement to its preference (announced as a window event).
    void Save() {
        const FrameId w = Window();
        // Without a window the preference keeps its last stored value.
        if (!w) return;
        FramePlacement fp{};
        FrGetPlacement(w, &fp);
        const PrPlacement p{fp.anchors, {fp.left, fp.bottom, fp.right, fp.top}};
        PrWindow out{};
        PrWindowFromPlacement(prefId, &p, &out);
        // The event comes back to OnClassMsg with this prefId and detaches the overlay, and a
        // later time tick attaches it again.
        PrSetWindow(prefId, &out);
    }

    void Nudge(uint32_t action) {
        // The step starts from the overlay's geometry, and window and overlay then get the same
        // position, size and anchors, so repeated steps cannot drive them apart.
        const float u = FrGetSnapUnit();
        FrPoint pos{};
        FrSize size{}, parent{};
        FrGetGeometry(frame, &pos, &size, &parent, nullptr);
        switch (action) {
            case UI_PLACE_ACTION_DOWN:
                pos.y -= u;
                break;
            case UI_PLACE_ACTION_LEFT:
                pos.x -= u;
                break;
            case UI_PLACE_ACTION_RIGHT:
                pos.x += u;
                break;
            case UI_PLACE_ACTION_UP:
                pos.y += u;
                break;
            default:
                // Other actions leave here, before anything is moved or saved.
                return;
        }
        const uint32_t anchors = pAnchorsFor(pos, size, parent);
        if (const FrameId w = Window()) FrSetPositionAnchored(w, pos, size, anchors);
        FrSetPositionAnchored(frame, pos, size, anchors);
        Save();
    }

    // The overlay was moved or sized: the window keeps the edges the dragged part does not move.
    void Apply(const FrameRectMsg* r) {
        if (detached) return;
        const FrameId w = Window();
        if (!w) return;
        // The window may settle on a size other than the one dragged out. A zero on an axis counts
        // as no answer, and the dragged size is used there.
        FrSize m = FrMeasure(w, FrSize{r->width, r->height});
        if (m.width == 0) m.width = r->width;
        if (m.height == 0) m.height = r->height;
        const bool onX0 = dragGrip == FR_HIT_TOP_LEFT || dragGrip == FR_HIT_BOTTOM_LEFT ||
                          dragGrip == FR_HIT_LEFT;
        const bool onY1 =
            dragGrip == FR_HIT_TOP_LEFT || dragGrip == FR_HIT_TOP_RIGHT || dragGrip == FR_HIT_TOP;
        // The gap between the dragged and the measured size goes to the dragged edge. With a left
        // grip, x 100, width 300 and a measured width of 280, x becomes 100 + 300 - 280 = 120 and
        // the right edge stays at 400. On y the top edge is kept unless a top grip is dragged.
        const FrPoint pos{onX0 ? r->x + r->width - m.width : r->x,
                          onY1 ? r->y : r->y + r->height - m.height};
        const FrSize parent{r->parentClientWidth, r->parentClientHeight};
        FrSetPositionAnchored(w, pos, m, pAnchorsFor(pos, m, parent));
        // Mask 1 is layer 0, the outlines and grips; the title layer is left as it is.
        FrInvalidateLayers(frame, 1);
    }

    void NonclientState(const FrameNcStateMsg* s) {
        // Any part under the mouse takes the keyboard focus, which is also what makes Paint draw
        // the grips.
        if (s->hover) FrSetFocus(frame);
        if ((s->flags & 1) && s->hover == FR_HIT_MOVE) {
            // A double click on the body puts the window back where the page found it.
            const uint32_t open = PrIsWindowOpen(prefId);
            // Only the placement is meant to go back, so the open state read above is set again
            // after the whole record has been written.
            PrSetWindow(prefId, &savedPlacement);
            PrSetWindowOpen(prefId, open);
        }
        dragGrip = s->hover;
        FrInvalidateLayers(frame, 1);
    }

    void Paint(const FramePaintInfo* p) {
        const FrameId w = Window();
        if (detached || !w) return;
        const bool focus = FrHasFocus(frame) != 0;
        const uint32_t c = focus ? kColourFocus : (p->ncActive ? kColourPressed : kColourIdle);
        const FrameRect wr = FrRectGetFrame(w), own = FrRectGetClient(frame);
        // Drawing is relative to the overlay's client area, so the window's rectangle is shifted
        // into it.
        const float win[4] = {wr.left - own.left, wr.bottom - own.bottom, wr.right - own.left,
                              wr.top - own.bottom};
        if (p->layerMask & 1) {
            FrContentAddOutline(frame, win, c, kPatternSolid, 0, nullptr);
            // The dashed outline of the overlay itself shows only when the two sizes differ by
            // more than 8 units along the diagonal. A difference of 6 by 5 gives 61 against 64 and
            // draws nothing; 6 by 6 gives 72 and draws it.
            const float dw = (win[2] - win[0]) - p->width, dh = (win[3] - win[1]) - p->height;
            if (dw * dw + dh * dh > kGrip * kGrip)
                FrContentAddOutline(frame, p->clientRect, c, kPatternDashed, 0, nullptr);
            if (focus) {
                const float* r = p->frameRect;
                // The loop relies on the grip parts being consecutive numbers. Hit tests find the
                // grips without the focus too.
                for (uint32_t part = FR_HIT_TOP_LEFT; part <= FR_HIT_LEFT; ++part) {
                    const FrPoint g = pGripCentre(part, r[0], r[1], r[2], r[3]);
                    const float sq[4] = {g.x - kGrip / 2, g.y - kGrip / 2, g.x + kGrip / 2,
                                         g.y + kGrip / 2};
                    FrContentAddOutline(frame, sq, c, kPatternSolid, 0, nullptr);
                }
            }
        }
        if (p->layerMask & (1u << kTitleLayer)) {
            const char16_t* caption = FrGetCaption(w);
            if (caption && caption[0]) {
                const float* r = p->clientRect;
                const float box[4] = {r[0] + 1, r[1] + 1, r[2] + 1, r[3] + 1};
                FrContentAddText(frame, caption, ~0u, box, 0, FR_TEXT_FRAME_STYLE, kTitleRunFlags,
                                 kColourTitle, nullptr, nullptr, kTitleLayer);
            }
        }
    }

    void OnCreate(FrWord w) {
        // w points to a word that holds the address of the create record, hence the two
        // dereferences.
        const auto* c =
            w ? reinterpret_cast<const UiCtlPlaceCreate*>(*reinterpret_cast<const FrWord*>(w))
              : nullptr;
        ASSERTMSG(c != nullptr, "UiCtlPlace: no create record");
        ASSERTMSG(c->prefId < UI_PLACE_PREF_LIMIT, "UiCtlPlace: window preference out of range");
        targetId = c->windowId;
        prefId = c->prefId;
        PrGetWindow(prefId, &savedPlacement);
        // Needs targetId, because Follow finds the window through it.
        Follow();
        FrSubscribe(frame, UI_PLACE_EVENT_END);
        FrSubscribe(frame, UI_PLACE_EVENT_SHOW);
        FrSubscribe(frame, PR_EVENT_WINDOW);
    }

    static void ClassQuery(FrameClassInfo* info) { *info->style |= kClassStyle; }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                Paint(reinterpret_cast<const FramePaintInfo*>(w));
                break;
            case FR_MSG_HIT_TEST: {
                // Detached, the overlay is hidden: the mouse passes through it.
                const auto* h = reinterpret_cast<const FrameHitTestMsg*>(w);
                // When no part is hit, the result is left as it came instead of being cleared.
                if (detached)
                    *h->result = 0;
                else if (const uint32_t part = UiCtlPlaceHitPart(h->x, h->y, h->width, h->height))
                    *h->result = part;
                break;
            }
            case FR_MSG_ACTION_DOWN:
                Nudge(reinterpret_cast<const FrameActionMsg*>(w)->action);
                break;
            case FR_MSG_FOCUS:
                FrInvalidate(frame);
                break;
            case FR_MSG_NONCLIENT_CHANGED:
                NonclientState(reinterpret_cast<const FrameNcStateMsg*>(w));
                break;
            case FR_MSG_RECT_CHANGED:
                Apply(reinterpret_cast<const FrameRectMsg*>(w));
                break;
            case FR_MSG_MOVE_END:
            case FR_MSG_SIZE_END:
                // Follow comes first so that the overlay takes the size the window settled on in
                // Apply; Save then stores the window's placement, not the overlay's.
                Follow();
                Save();
                break;
            case FR_MSG_TIME_TICK:
                ASSERTMSG(detached, "UiCtlPlace: a time tick while attached");
                Follow();
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case UI_PLACE_EVENT_SHOW:
                FrShow(frame, w ? 1 : 0);
                break;
            case PR_EVENT_WINDOW:
                if (static_cast<uint32_t>(w) == prefId) Detach();
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t UiCtlPlaceHitPart(float x, float y, float width, float height) {
    // Grips are tested before the body, and where they overlap on a small overlay the lowest part
    // number wins. They reach 4 units past the edge: on 100 x 40 the point (-3, 41) hits the top
    // left grip, while (50, 20) falls through to the body.
    for (uint32_t part = FR_HIT_TOP_LEFT; part <= FR_HIT_LEFT; ++part) {
        const FrPoint g = pGripCentre(part, 0, 0, width, height);
        if (pInside(x, y, g.x - kGrip / 2, g.y - kGrip / 2, g.x + kGrip / 2, g.y + kGrip / 2))
            return part;
    }
    return pInside(x, y, 0, 0, width, height) ? uint32_t{FR_HIT_MOVE} : 0u;
}

uint32_t UiCtlPlace(FrameMsg* msg, FrWord w, FrWord l) {
    // The end of customization destroys the overlay; nothing of it is touched afterwards.
    if (msg->msgId == UI_PLACE_EVENT_END) {
        FrDestroy(msg->frameId);
        return 0;
    }
    return CtlInstance<CPlace>::Proc(msg, w, l);
}
