// The overhead texts' shared base: anchor projection, rectangle placement, the
// plate behind a text, clicks and hover, and the once-a-frame overlap pass.
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrPrim.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmView.h"

namespace {

constexpr uint32_t kPlateMaterialFlags = 992;
constexpr float kAnchorAbove = 12.0f, kAnchorFoot = 2.0f, kBoxPad = 3.0f;

// Heads of two lists threaded through the objects themselves. The registry (first, last) holds
// every living, registered AtAvoid and count is its length; pass holds those among them that take
// part in the overlap pass.
struct AtState {
    HHandle plate = nullptr;
    HHandle plateStrong = nullptr;
    AtAvoid* first = nullptr;
    AtAvoid* last = nullptr;
    AtAvoid* pass = nullptr;
    uint32_t count = 0;
};

AtState& pState() {
    static AtState s;
    return s;
}

// Does nothing for an object outside the pass, so callers need not check first.
void pPassRemove(AtAvoid* a) {
    if (!a->inPass) return;
    AtState& s = pState();
    if (a->passPrev)
        a->passPrev->passNext = a->passNext;
    else
        s.pass = a->passNext;
    if (a->passNext) a->passNext->passPrev = a->passPrev;
    a->passPrev = a->passNext = nullptr;
    a->inPass = false;
}

// Harmless when repeated: shutdown may unregister an object whose destructor runs later, and the
// flag keeps count from falling twice.
void pUnregister(AtAvoid* a) {
    if (!a->registered) return;
    AtState& s = pState();
    ASSERTMSG(s.count != 0, "AtAvoid: an object is destroyed with none counted");
    if (a->regPrev)
        a->regPrev->regNext = a->regNext;
    else
        s.first = a->regNext;
    if (a->regNext)
        a->regNext->regPrev = a->regPrev;
    else
        s.last = a->regPrev;
    a->regPrev = a->regNext = nullptr;
    a->registered = false;
    // An object must leave the pass together with the registry, or the pass would keep a pointer
    // to a deleted object.
    pPassRemove(a);
    --s.count;
}

float pCentre(const AtRect& r) { return (r.lower + r.upper) / 2; }

// Inserted before the first object whose centre is strictly greater, so that
// equal centres keep registry order.
void pPassInsert(AtAvoid* a) {
    AtState& s = pState();
    const float c = pCentre(a->rect);
    AtAvoid* prev = nullptr;
    AtAvoid* at = s.pass;
    while (at && !(pCentre(at->rect) > c)) {
        prev = at;
        at = at->passNext;
    }
    a->passPrev = prev;
    a->passNext = at;
    if (prev)
        prev->passNext = a;
    else
        s.pass = a;
    if (at) at->passPrev = a;
    a->inPass = true;
}

// Each object after the first moves up over the nearest earlier one it
// overlaps, then looks back again from its nearest predecessor.
void pSettle(AtAvoid* first) {
    for (AtAvoid* o = first ? first->passNext : nullptr; o; o = o->passNext) {
        for (AtAvoid* back = o->passPrev; back;) {
            if (!AtRectsOverlap(back->rect, o->rect)) {
                back = back->passPrev;
                continue;
            }
            // Positive whenever the two overlap. With back at 10 to 20 and o at 15 to 25, d is 5
            // and o ends at 20 to 30, where the edges only touch.
            const float d = back->rect.upper - o->rect.lower;
            o->rect.lower += d;
            o->rect.upper += d;
            // The frame is placed from pos, so it has to move along with the rectangle.
            o->pos.y += d;
            // The move may have pushed o into an object already checked, so the search starts
            // over. Only o moves; its predecessors are settled by now.
            back = o->passPrev;
        }
    }
}

}  // namespace

// The comparisons are strict, so rectangles that merely share an edge do not overlap. The settling
// pass relies on this to stop after a move.
bool AtRectsOverlap(const AtRect& a, const AtRect& b) {
    return std::fmax(a.left, b.left) < std::fmin(a.right, b.right) &&
           std::fmax(a.lower, b.lower) < std::fmin(a.upper, b.upper);
}

AtBase::AtBase(FrameId f) : frame(f) {}
AtBase::~AtBase() = default;

// Projects, measures, then places. Child 0, when there is one, is the line that sets the
// rectangle; otherwise the whole frame is measured.
void AtBase::UpdatePosition() {
    if (!AtBaseProject(this)) return;
    const FrameId c0 = FrGetChild(frame, 0);
    const FrSize text = FrMeasure(c0 ? c0 : frame, {0, 0});
    AtBasePlaceRect(this, text.width + kBoxPad, text.height + kBoxPad);
    size = text;
    if (c0) {
        // The rectangle covers the first line; the rest of the frame hangs below.
        size = FrMeasure(frame, {0, 0});
        pos.y -= size.height - text.height;
    }
}

// Appends at the tail, so the registry runs in order of creation.
AtAvoid::AtAvoid(FrameId f) : AtBase(f), key(f) {
    AtState& s = pState();
    regPrev = s.last;
    if (s.last)
        s.last->regNext = this;
    else
        s.first = this;
    s.last = this;
    registered = true;
    ++s.count;
}

AtAvoid::~AtAvoid() { pUnregister(this); }

// Divides by the depth and accepts only points inside the -1 to 1 square: (2, -1, 4) gives (0.5,
// -0.25), while (5, 0, 4) gives 1.25 and fails. The negated comparisons also reject NaN. The
// output is written only on success.
bool AtProjectClip(const Vector3& p, FrPoint* normalized) {
    // A depth of exactly 0 lies in the eye's plane: behind, like a negative one.
    if (!(p.z > 0.0f)) return false;
    const float x = p.x / p.z, y = p.y / p.z;
    if (!(x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f)) return false;
    *normalized = {x, y};
    return true;
}

// Centres the box on anchor plus offset, then slides it sideways to stay 1 unit inside the view.
// Anchor x 10 and width 60 give -20 to 40, shifted by 21 to 1 to 61. Only one side is corrected,
// so a text wider than the view still sticks out, and the height is not limited.
AtRect AtPlaceRectAt(FrPoint a, FrPoint off, float width, float height, float viewWidth) {
    AtRect r{a.x - width / 2 + off.x, a.y - height / 2 + off.y, a.x + width / 2 + off.x,
             a.y + height / 2 + off.y};
    float shift = 0;
    if (r.right > viewWidth - 1)
        shift = viewWidth - 1 - r.right;
    else if (r.left < 1)
        shift = 1 - r.left;
    r.left += shift;
    r.right += shift;
    return r;
}

// Also decides visibility: an invalid agent or a point out of view hides the text, success shows
// it. On false the anchor keeps its old value, so callers must stop there.
bool AtBaseProject(AtBase* b) {
    if (!AvIsAgentValid(b->agent)) {
        AtBaseHide(b);
        return false;
    }
    Vector3 p{};
    AvGetPosition(&p, b->agent);
    const float h = AvGetHeight(b->agent);
    // Subtracting from z moves the point up. For an agent 80 high the top anchor lies 92 above its
    // position and the upper one 72; the top flag wins if both are set.
    if (b->flags & AT_FLAG_ANCHOR_TOP)
        p.z -= h + kAnchorAbove;
    else if (b->flags & AT_FLAG_ANCHOR_UPPER)
        p.z -= 0.75f * h + kAnchorAbove;
    else
        p.z += kAnchorFoot;
    // Overwrites p in place: the world position becomes view x and y with the depth in z, as the
    // clip test expects.
    GmViewProjectPoint(FrGetParent(b->frame), &p);
    FrPoint n{};
    if (!AtProjectClip(p, &n)) {
        AtBaseHide(b);
        return false;
    }
    AtBaseShow(b);
    // From -1..1 over the game view's size into its coordinates.
    float view[2] = {0, 0};
    GmViewGetSize(view);
    // In a view 800 wide, 0.5 becomes 600.
    b->anchor = {(n.x + 1) / 2 * view[0], (n.y + 1) / 2 * view[1]};
    return true;
}

void AtBasePlaceRect(AtBase* b, float width, float height) {
    float view[2] = {0, 0};
    GmViewGetSize(view);
    b->rect = AtPlaceRectAt(b->anchor, b->offset, width, height, view[0]);
    b->pos = {b->rect.left, b->rect.lower};
}

void AtBaseMoveFrame(AtBase* b) {
    if (!b->frame || !FrIsValid(b->frame)) return;
    FrSetPosition(b->frame, b->pos, b->size);
}

// The flag lets the frame be told only when the state changes, though this is called on every
// failed projection. It is set even if the frame is gone, because the overlap pass reads the flag.
void AtBaseHide(AtBase* b) {
    if (b->flags & AT_FLAG_HIDDEN) return;
    b->flags |= AT_FLAG_HIDDEN;
    if (b->frame && FrIsValid(b->frame)) FrShow(b->frame, 0);
}

void AtBaseShow(AtBase* b) {
    if (!(b->flags & AT_FLAG_HIDDEN)) return;
    b->flags &= ~AT_FLAG_HIDDEN;
    if (b->frame && FrIsValid(b->frame)) FrShow(b->frame, 1);
}

uint32_t AtBaseProc(FrameMsg* msg, FrWord w, FrWord) {
    AtBase* b = reinterpret_cast<AtBase*>(msg->instance ? *msg->instance : 0);
    if (!b) return 0;
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The plate is drawn only when bit 0 of the layer mask is being painted.
            if (!(b->flags & AT_FLAG_PLATE) || !info || !(info->layerMask & 1)) return 0;
            AtState& s = pState();
            HHandle m = (b->flags & AT_FLAG_PLATE_STRONG) ? s.plateStrong : s.plate;
            if (!m) return 0;
            const float rect[4] = {0, 0, info->width, info->height};
            const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
            FrContentAddQuad(f, rect, m, uvSize, uvOrigin, 0, nullptr);
            return 0;
        }
        case FR_MSG_CLIENT_HIT_TEST: {
            auto* hit = reinterpret_cast<FrameHitTestMsg*>(w);
            if (!hit || !hit->result) return 0;
            if (!(b->flags & AT_FLAG_INTERACTIVE)) {
                *hit->result = 0;
                return 0;
            }
            const FrameId c0 = FrGetChild(f, 0), c1 = FrGetChild(f, 1);
            if (c0 && c1 && FrIsShown(c1)) {
                // With a second line only the name answers.
                FrSize s0{};
                FrGetGeometry(c0, nullptr, &s0, nullptr, nullptr);
                // The margin is 10 to the right and below the name, and y counts from the bottom.
                // A name 60 by 12 in a frame 30 high answers for x below 70 and y above 8. Without
                // a shown second line the result is left as it came.
                const bool inside =
                    hit->x < s0.width + 10 && hit->y > hit->height - (s0.height + 10);
                *hit->result = inside ? 1u : 0u;
            }
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (!(b->flags & AT_FLAG_INTERACTIVE) || !m || !m->over || m->button != 0 ||
                !AvIsAgentValid(b->agent))
                return 0;
            // A double click is sent as 3 and a single one as 2, with the agent as the last word.
            FrBroadcast(AT_EVENT_AGENT_CHOSEN, (m->dbl & 1) ? 3u : 2u, b->agent);
            return 1;
        }
        case FR_MSG_MOUSE_OVER: {
            if (!(b->flags & AT_FLAG_INTERACTIVE) || !AvIsAgentValid(b->agent)) return 0;
            // Leaving the text sends agent 0, which ends the hover.
            FrBroadcast(AT_EVENT_HOVER, w ? b->agent : 0u, 0);
            return 0;
        }
        default:
            return 0;
    }
}

void AtInit() {
    AtState& s = pState();
    ASSERTMSG(!s.plate && !s.plateStrong, "AtBase: the plate materials exist already");
    const uint8_t weak[4] = {0, 0, 0, 64}, strong[4] = {0, 0, 0, 128};
    s.plate = GrMatCreateSolidColor(weak, kPlateMaterialFlags, 0);
    s.plateStrong = GrMatCreateSolidColor(strong, kPlateMaterialFlags, 0);
    ASSERTMSG(s.count == 0, "AtAvoid: objects are alive at the start");
    s.pass = nullptr;
    AtFloatInit();
    AtPartyInit();
}

void AtShutdown() {
    AtState& s = pState();
    HandleCloseSafe(s.plate);
    HandleCloseSafe(s.plateStrong);
    // Cleared before the frames go, so that a paint from here on finds no material and a later
    // AtInit passes its assertion.
    s.plate = s.plateStrong = nullptr;
    // Texts still registered go with their frames; one whose frame is being
    // destroyed only leaves the registry (its frame deletes it).
    while (AtAvoid* o = s.first) {
        if (o->frame && FrIsValid(o->frame) && !FrIsDestroying(o->frame)) FrDestroy(o->frame);
        // A changed head means that destroying the frame already removed o, possibly deleting it;
        // o may only be compared here, not read.
        if (s.first != o) continue;
        if (o->frame && FrIsValid(o->frame))
            pUnregister(o);
        else
            delete o;
    }
    s.pass = nullptr;
    AtFloatShutdown();
    AtPartyShutdown();
}

uint32_t AtAvoidCount() { return pState().count; }

// Every object is placed afresh from its agent before settling, so the upward shifts of the last
// update do not add up. UpdatePosition must not delete its own object, because regNext is read
// after it.
void AtAvoidUpdate(float) {
    AtState& s = pState();
    for (AtAvoid* o = s.first; o; o = o->regNext) {
        pPassRemove(o);
        o->UpdatePosition();
        // Hidden texts stay out of the pass, so they push nothing aside and their frames are not
        // moved.
        if (!(o->flags & AT_FLAG_HIDDEN)) pPassInsert(o);
    }
    pSettle(s.pass);
    // Frames move only once all rectangles have settled, so each is set once, to its final
    // position.
    for (AtAvoid* o = s.pass; o; o = o->passNext) AtBaseMoveFrame(o);
}
