/*
 * Shows pop-up frames one at a time, using a single process-wide state: the sorted list of queues,
 * the frame that holds the show slot, and a ticket counter. UiFrameQueue handles its own messages
 * and builds on UiPlacementContainer, which creates the children and lays them out. An added child
 * gets a ticket in its frame user data and is shown at once if the slot is free. Otherwise it
 * stays hidden until a notification or dismissal takes the current frame out and the next one is
 * picked.
 */
#include "Products/Zv/Ui/UiFrameQueue.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiApi.h"

namespace {

// Marks a frame's user data as "not in the queue". pFindQueue also returns it for "no such queue",
// so tickets must never take this value.
constexpr uint32_t kNotWaiting = 0xFFFFFFFFu;

struct QueueEntry {
    FrameId queue;
    uint32_t invertedPriority;  // ascending order = highest priority first
};

// One instance serves every queue. current is 0 while the slot is free, and ticket is the last
// number handed out.
struct QueueState {
    Array<QueueEntry> queues;
    FrameId current = 0;
    uint32_t ticket = 0;
    QueueState() { queues.SetStep(32); }
};

QueueState& pQueues() {
    static QueueState s;
    return s;
}

// ---- Placement container -------------------------------------------------------

float pPlaceAxis(uint32_t anchors, uint32_t nearFlag, uint32_t farFlag, float space, float size) {
    if (anchors & nearFlag) return 0;
    if (anchors & farFlag) return space - size;
    return (space - size) * 0.5f;
}

// Children are placed independently, each measured against the full client area, so several
// visible ones may overlap. Bottom is the near side of the vertical axis, so y grows upwards.
void pPlaceChildren(FrameId frame, uint32_t anchors, float width, float height) {
    for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
        const FrSize size = FrMeasure(c, FrSize{width, height});
        const FrPoint at{pPlaceAxis(anchors, FR_ANCHOR_LEFT, FR_ANCHOR_RIGHT, width, size.width),
                         pPlaceAxis(anchors, FR_ANCHOR_BOTTOM, FR_ANCHOR_TOP, height, size.height)};
        FrSetPosition(c, at, size);
    }
}

FrameId pCreateChild(FrameId frame, const UiPlacementChild* c) {
    ASSERTMSG(c != nullptr, "UiPlacementContainer: no child record");
    return FrCreate(frame, c->style | 0x300u, c->childId, c->proc, c->createArg, nullptr);
}

// ---- Queue registry ------------------------------------------------------------

uint32_t pFindQueue(FrameId queue) {
    const Array<QueueEntry>& q = pQueues().queues;
    for (uint32_t i = 0; i < q.Count(); ++i)
        if (q[i].queue == queue) return i;
    return kNotWaiting;
}

// Keeps the list sorted by inverted priority, which pPickNext relies on to find level boundaries.
// Priority 5 becomes 0xFFFFFFFA and priority 1 becomes 0xFFFFFFFE, so 5 comes first. Because equal
// values are stepped over, a new queue goes behind those of its own level.
void pRegister(FrameId queue, uint32_t priority) {
    QueueState& s = pQueues();
    ASSERTMSG(pFindQueue(queue) == kNotWaiting, "UiFrameQueue: registered twice");
    if (s.queues.Empty()) s.ticket = 0;
    const uint32_t inverted = ~priority;
    uint32_t at = 0;
    while (at < s.queues.Count() && s.queues[at].invertedPriority <= inverted) ++at;
    s.queues.Insert(at, QueueEntry{queue, inverted});
}

// Numbers start at 1 and rise by one. The step that would reach 0xFFFFFFFF yields 0 instead, since
// a frame holding that value would count as not waiting.
uint32_t pNextTicket() {
    QueueState& s = pQueues();
    uint32_t t = s.ticket + 1;
    if (t == kNotWaiting) t = 0;
    s.ticket = t;
    return t;
}

// True for the frame on show as well: it keeps its ticket until pTakeOut overwrites it.
uint32_t pIsWaiting(FrameId frame) { return FrGetUserData(frame) != kNotWaiting ? 1u : 0u; }

// The first waiting child of a queue in child order (0 when none).
FrameId pFirstWaiting(FrameId queue) {
    for (FrameId c = FrGetRelative(queue, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(queue, FR_REL_NEXT_CREATED, c)) {
        if (!FrIsDestroying(c) && pIsWaiting(c)) return c;
    }
    return 0;
}

void pRelayout(FrameId queue) {
    FrUpdateSize(queue);
    FrInvalidateLayout(queue);
}

// The slot is taken before any message goes out, so a handler that adds another frame finds it
// occupied and that frame waits. Handlers may also destroy the frame, hence the validity check
// before its parent is read.
void pShow(FrameId frame) {
    QueueState& s = pQueues();
    s.current = frame;
    FrShow(frame, 1);
    FrSendMsg(frame, UI_QUEUED_SHOWN, 0, 0);
    FrBroadcast(UI_EVENT_QUEUE_SHOWN, 1, 0);
    const FrameId queue = FrIsValid(frame) ? FrGetParent(frame) : 0;
    if (queue) pRelayout(queue);
}

// Fills the slot if it is free. Each queue offers its first waiting child, and within a priority
// level the lowest ticket wins: offers 7 and 4 from two queues of equal priority show 4, even if a
// lower level holds ticket 2. best is only set after a first pass, so the index i - 1 is valid.
void pPickNext() {
    QueueState& s = pQueues();
    if (s.current) return;
    FrameId best = 0;
    uint32_t bestTicket = 0;
    for (uint32_t i = 0; i < s.queues.Count(); ++i) {
        // A level ends where the priority changes; the first level with an offer wins.
        if (best && s.queues[i].invertedPriority != s.queues[i - 1].invertedPriority) break;
        const FrameId offer = pFirstWaiting(s.queues[i].queue);
        if (!offer) continue;
        const uint32_t ticket = FrGetUserData(offer);
        if (!best || ticket < bestTicket) {
            best = offer;
            bestTicket = ticket;
        }
    }
    if (best) pShow(best);
}

// Ends a frame's turn or its wait. The user data must be overwritten before pPickNext runs, or the
// same frame would still count as waiting and could be chosen again. A frame being destroyed is
// not touched, but its slot is still freed. Taking out a frame that is not current leaves the slot
// alone.
void pTakeOut(FrameId frame, bool hide) {
    QueueState& s = pQueues();
    const bool alive = FrIsValid(frame) && !FrIsDestroying(frame);
    if (alive) {
        FrSetUserData(frame, kNotWaiting);
        FrSetChildOrder(frame, 1, 0);
        if (hide) FrShow(frame, 0);
    }
    if (hide) FrBroadcast(UI_EVENT_QUEUE_SHOWN, 0, 0);
    if (s.current == frame) {
        s.current = 0;
        pPickNext();
    }
}

// A newcomer never displaces the current frame, whatever its queue's priority; priority only
// counts when the slot is next filled. The current frame hears of the newcomer only if both are in
// the same queue.
void pAdd(FrameId queue, const UiPlacementChild* c, FrameId* out) {
    FrameId child = 0;
    // Code 64 has no case in UiFrameQueue; its base class UiPlacementContainer creates the child.
    FrSendMsg(queue, UI_PLACEMENT_CREATE, reinterpret_cast<FrWord>(c),
              reinterpret_cast<FrWord>(&child));
    if (out) *out = child;
    if (!child || !FrIsValid(child)) return;
    FrShow(child, 0);
    // A child that marked itself not waiting while it was created stays out of the queue.
    if (!pIsWaiting(child)) return;
    FrSetUserData(child, pNextTicket());
    QueueState& s = pQueues();
    if (!s.current)
        pShow(child);
    else if (FrIsValid(s.current) && FrGetParent(s.current) == queue)
        FrSendMsg(s.current, UI_QUEUED_OTHER_WAITING, 0, 0);
}

uint32_t* pOutFlag(const FrameNotify* n) {
    auto* out = reinterpret_cast<uint32_t*>(n->word2);
    ASSERTMSG(out != nullptr, "UiFrameQueue: no answer address");
    return out;
}

// Looks only at siblings after the given frame in this queue, so frames waiting in other queues do
// not count.
bool pLaterWaiting(FrameId queue, FrameId frame) {
    for (FrameId c = FrGetRelative(queue, FR_REL_NEXT_CREATED, frame); c;
         c = FrGetRelative(queue, FR_REL_NEXT_CREATED, c)) {
        if (!FrIsDestroying(c) && pIsWaiting(c)) return true;
    }
    return false;
}

// The child that is going may still be listed among the children while its notification is
// handled, so it is excluded by id.
bool pHasOtherChild(FrameId queue, FrameId gone) {
    for (FrameId c = FrGetRelative(queue, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(queue, FR_REL_NEXT_CREATED, c)) {
        if (c != gone && !FrIsDestroying(c)) return true;
    }
    return false;
}

void pChildNotify(FrameId queue, const FrameNotify* n) {
    const FrameId child = n->frame;
    QueueState& s = pQueues();
    switch (n->code) {
        case FR_NOTIFY_DESTROYED:
            pTakeOut(child, true);
            if (FrTestStyle(queue, UI_QUEUE_STYLE_TRANSIENT) && !pHasOtherChild(queue, child))
                FrDestroy(queue);
            break;
        case UI_QUEUE_NOTIFY_DONE:
            pTakeOut(child, true);
            break;
        case UI_QUEUE_NOTIFY_RELEASE:
            pTakeOut(child, false);
            break;
        // The child keeps its ticket and, if it is current, the slot too, so no other frame is
        // shown until it is taken out.
        case UI_QUEUE_NOTIFY_HIDE:
            FrShow(child, 0);
            FrBroadcast(UI_EVENT_QUEUE_SHOWN, 0, 0);
            break;
        // Works only for a child that was taken out earlier; it is ignored while the child is
        // current or still has a ticket. The new ticket is higher than those already waiting,
        // barring a counter wrap, and pPickNext shows something only if the slot is free.
        case UI_QUEUE_NOTIFY_REQUEUE:
            if (child != s.current && !pIsWaiting(child)) {
                FrSetUserData(child, pNextTicket());
                FrSetChildOrder(child, 1, 0);
                pPickNext();
            }
            break;
        case UI_QUEUE_NOTIFY_IS_CURRENT:
            *pOutFlag(n) = child == s.current ? 1u : 0u;
            break;
        case UI_QUEUE_NOTIFY_HAS_NEXT:
            *pOutFlag(n) = pLaterWaiting(queue, child) ? 1u : 0u;
            break;
        default:
            break;
    }
}

// A hidden child is simply destroyed. A visible one that still has its ticket is asked first: if
// it clears the word it stays on screen, but it loses its place either way. A visible child that
// was already released is left alone.
void pDismiss(FrameId queue, uint32_t childId) {
    const FrameId child = FrGetChild(queue, childId);
    if (!child) return;
    if (!FrIsVisible(child)) {
        FrDestroy(child);
        return;
    }
    if (!pIsWaiting(child)) return;
    uint32_t hide = 1;
    FrSendMsg(child, UI_QUEUED_DISMISS_QUERY, reinterpret_cast<FrWord>(&hide), 0);
    // The query may have led the child to destroy itself, so it is checked again.
    if (FrIsValid(child)) pTakeOut(child, hide != 0);
}

}  // namespace

uint32_t UiPlacementContainer(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrSetMouseFlags(frame, 0, ~0u);
            break;
        case FR_MSG_RECT_CHANGED: {
            const auto* r = reinterpret_cast<const FrameRectMsg*>(w);
            const Vector2 position{r->x, r->y}, size{r->width, r->height},
                parent{r->parentClientWidth, r->parentClientHeight};
            const uint32_t anchors = UiGetAnchorFlags(&position, &size, &parent);
            // The instance word remembers the last anchors, so moving the container triggers a new
            // layout only when the nearest edges change.
            if (msg->instance && *msg->instance != anchors) {
                *msg->instance = anchors;
                FrInvalidateLayout(frame);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            // Without an instance word the anchors are 0, which centres the children on both axes.
            pPlaceChildren(frame, msg->instance ? static_cast<uint32_t>(*msg->instance) : 0,
                           r->clientWidth, r->clientHeight);
            break;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The container claims all the space it is offered, whatever its children need.
            m->size[0] = m->maxWidth;
            m->size[1] = m->maxHeight;
            return 0;
        }
        case UI_PLACEMENT_CREATE: {
            const FrameId child = pCreateChild(frame, reinterpret_cast<const UiPlacementChild*>(w));
            if (l) *reinterpret_cast<FrameId*>(l) = child;
            return 0;
        }
        case UI_PLACEMENT_DESTROY: {
            const FrameId child = FrGetChild(frame, static_cast<uint32_t>(w));
            ASSERTMSG(child != 0, "UiPlacementContainer: no such child");
            FrDestroy(child);
            return 0;
        }
        case UI_PLACEMENT_GET:
            ASSERTMSG(l != 0, "UiPlacementContainer: no result address");
            *reinterpret_cast<FrameId*>(l) = FrGetChild(frame, static_cast<uint32_t>(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiFrameQueue(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiPlacementContainer;
            break;
        case FR_MSG_CREATE: {
            // The first word points to the creation argument, which is itself the address of the
            // priority. The value is copied into the queue's entry here, so the caller's variable
            // can be a local one.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(arg != 0, "UiFrameQueue: no priority record");
            pRegister(frame, *reinterpret_cast<const uint32_t*>(arg));
            FrSetMouseFlags(frame, 0, ~0u);
            break;
        }
        case FR_MSG_DESTROY: {
            QueueState& s = pQueues();
            const uint32_t i = pFindQueue(frame);
            ASSERTMSG(i != kNotWaiting, "UiFrameQueue: not registered");
            s.queues.RemoveOrdered(i);
            // pPickNext returns early while current is set, so a frame that is gone or belongs to
            // this queue must not keep the slot.
            if (s.current && (!FrIsValid(s.current) || FrGetParent(s.current) == frame))
                s.current = 0;
            break;
        }
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(frame, reinterpret_cast<const FrameNotify*>(w));
            break;
        case UI_QUEUE_DESTROY_ALL:
            FrDestroyChildren(frame);
            return 0;
        case UI_QUEUE_DISMISS:
            pDismiss(frame, static_cast<uint32_t>(w));
            return 0;
        case UI_QUEUE_ADD:
            pAdd(frame, reinterpret_cast<const UiPlacementChild*>(w),
                 reinterpret_cast<FrameId*>(l));
            return 0;
        case UI_QUEUE_GET:
            ASSERTMSG(l != 0, "UiFrameQueue: no result address");
            *reinterpret_cast<FrameId*>(l) = FrGetChild(frame, static_cast<uint32_t>(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// Sends the container's create message directly. On a queue this bypasses UI_QUEUE_ADD, so the
// child is neither hidden nor given a ticket here. The result is 0 if nothing fills it in.
FrameId UiPlacementAdd(FrameId container, uint32_t style, uint32_t childId, FrameProc proc,
                       FrWord createArg) {
    const UiPlacementChild c{style, childId, proc, createArg};
    FrameId out = 0;
    FrSendMsg(container, UI_PLACEMENT_CREATE, reinterpret_cast<FrWord>(&c),
              reinterpret_cast<FrWord>(&out));
    return out;
}

FrameId UiPlacementGet(FrameId container, uint32_t childId) {
    FrameId out = 0;
    FrSendMsg(container, UI_PLACEMENT_GET, childId, reinterpret_cast<FrWord>(&out));
    return out;
}

// The frame may be hidden at the moment, since UI_QUEUE_NOTIFY_HIDE does not give up the slot.
FrameId UiFrameQueueGetCurrent() { return pQueues().current; }
