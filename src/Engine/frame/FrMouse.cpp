/*
 * Finds the frame under the cursor for each platform event and turns the event into messages,
 * while one static state remembers the hover, mouse-over, drop-target and popup frames, the
 * running drag and the unreleased presses. Moves and rechecks go through pUpdate, which serves
 * either the drag, the frames holding a press, or the mouse-over frame. Handlers may destroy
 * frames or start and cancel drags in the middle of this, so ids are taken before a send and the
 * state is read again after it. A frame must go through FrMouseOnDestroy before FrMouseFree,
 * because the state keeps plain pointers.
 */
#include "Engine/frame/FrMouse.h"

#include <cstring>
#include <limits>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"

using namespace IFrame;

// One press of a button that a frame received and has not had released yet.
struct FrMousePress {
    // A press sits in two lists at once: the global one keeps press order across frames, and the
    // frame's own lets pDetach find what that frame still holds. pSend links both and pFreePress
    // unlinks both.
    uint32_t button = 0;
    CFrame* frame = nullptr;
    ListLink<FrMousePress> globalLink;
    ListLink<FrMousePress> frameLink;
};

struct IFrame::CMousePart {
    // A mask with bit n for button n, kept by pSend as it sends presses and releases, and reported
    // to the frame in its mouse messages.
    uint32_t buttonsDown = 0;
    uint32_t flags = FR_MOUSE_DEFAULT;
    List<FrMousePress> presses{LIST_OFFSET(FrMousePress, frameLink)};
};

namespace {

// Marks an event without a position. The state starts with it, so a recheck before the first mouse
// move finds no frame.
constexpr float kNoPosition = std::numeric_limits<float>::infinity();

// An empty source means that no drag is running; the other fields count only while it is set.
struct Drag {
    CFrame* source = nullptr;
    uint32_t button = 0;
    uint32_t flags = 0;
    uint32_t kind = 0;
    const void* data = nullptr;
    uint32_t size = 0;  // nonzero: data is a block owned here
};

struct MouseState {
    List<FrMousePress> presses{LIST_OFFSET(FrMousePress, globalLink)};
    // The last move event, which rechecks and drag starts replay and which drag cancels and forced
    // releases use for their position.
    FrMouseEvent last{0, 0, kNoPosition, kNoPosition, 0, 0};
    bool recheck = true;
    CFrame* hover = nullptr;
    CFrame* over = nullptr;
    CFrame* target = nullptr;
    CFrame* popup = nullptr;
    Drag drag;
    // The target's answer: zero refuses. Queries and drops pass the address of this word, so it
    // has to outlive the single drag.
    uint32_t dropResult = 0;
};

MouseState& pState() {
    static MouseState s;
    return s;
}

// Mouse flag that a button needs (1, 2, 4); the extra buttons need none.
uint32_t pButtonFlag(uint32_t button) { return button < 3 ? 1u << button : 0; }

FrPoint pScreenPoint(const FrMouseEvent* e) {
    FrSize screen = FrRectGetScreen();
    return FrPoint{e->x * screen.width, e->y * screen.height};
}

// The event position in the frame's client coordinates (-1..1 for viewports).
FrPoint pClientPoint(CFrame* f, const FrMouseEvent* e) {
    FrPoint p = pScreenPoint(e);
    const FrameRect& c = f->rect.client;
    FrPoint r{p.x - c.left, p.y - c.bottom};
    if (f->style & FRAME_STYLE_VIEWPORT) {
        float w = c.right - c.left, h = c.top - c.bottom;
        // Example: in a client area from 100 to 300, a point at 250 lies 150 in, giving 2 * 150 /
        // 200 - 1 = 0.5. An area without width or height gives 0 and avoids the division.
        r.x = w > 0 ? 2 * r.x / w - 1 : 0;
        r.y = h > 0 ? 2 * r.y / h - 1 : 0;
    }
    return r;
}

bool pEnabled(CFrame* f) { return f && FrIsEnabledInTree(f->msg.id); }

// The topmost frame under the cursor having every required flag; a frame
// with style 0x10 that was not hit hides everything drawn below it.
CFrame* pFrameAt(const FrMouseEvent* e, uint32_t required, uint32_t* hit) {
    *hit = 0;
    if (e->x == kNoPosition || e->y == kNoPosition) return nullptr;
    FrPoint p = pScreenPoint(e);
    // Hit tests run foreign code that may change the tree: walk a copy.
    Array<FrameId> ids{ArrayStep{64}};
    uint32_t n = 0;
    CFrame* const* frames = FrCacheGetFrames(&n);
    for (uint32_t i = 0; i < n; ++i) ids.Append(frames[i]->msg.id);
    // Goes from the end of the draw list, where the topmost frame is, and checks each id again
    // because an earlier hit test may have destroyed that frame.
    for (uint32_t i = n; i-- > 0;) {
        FrameId id = ids[i];
        if (!FrIsValid(id)) continue;
        CFrame* f = FrFromId(id);
        // All required bits must be present: flags 0x11 satisfy 0x10 but not 0x4. A frame that
        // lacks one is not hit tested, yet it still reaches the modal check below.
        if ((f->mouse->flags & required) == required) {
            uint32_t r = FrRectHitTest(id, p);
            if (r != 0 && FrIsValid(id)) {
                *hit = r;
                return f;
            }
            if (!FrIsValid(id)) continue;
        }
        if (f->style & FRAME_STYLE_MODAL) return nullptr;
    }
    return nullptr;
}

FrMousePress* pFirstPressOf(uint32_t button) {
    List<FrMousePress>& list = pState().presses;
    for (FrMousePress* p = list.Head(); p; p = list.Next(p)) {
        if (p->button == button) return p;
    }
    return nullptr;
}

// Both links come out before the destructor runs, so neither list is left pointing at freed
// memory. FREE matches the ALLOC and placement new in pSend.
void pFreePress(FrMousePress* p) {
    p->globalLink.Unlink();
    p->frameLink.Unlink();
    p->~FrMousePress();
    FREE(p);
}

// Sends a mouse message; a press is recorded, a release must match one.
void pSend(CFrame* f, uint32_t msgId, const FrMouseEvent* e, uint32_t over, FrWord lparam) {
    FrameId id = f->msg.id;
    CMousePart* m = f->mouse;
    // Shifting a 32-bit value by 32 or more is undefined, and for wheel events this field holds an
    // amount, not a button number.
    uint32_t bit = e->button < 32 ? 1u << e->button : 0;
    if (msgId == FR_MSG_MOUSE_DOWN) {
        auto* p = new (ALLOC(sizeof(FrMousePress))) FrMousePress;
        p->button = e->button;
        p->frame = f;
        // The press is recorded before the message goes out, so if the handler destroys or
        // disables the frame, pDetach finds it and sends the matching release.
        pState().presses.InsertTail(p);
        m->presses.InsertTail(p);
        m->buttonsDown |= bit;
    } else if (msgId == FR_MSG_MOUSE_UP) {
        ASSERTMSG(m->buttonsDown & bit, "Mouse release without a press of that button");
        m->buttonsDown &= ~bit;
    }
    // Built after the mask has changed, so a press already includes its own button and a release
    // no longer does.
    FrameMouseMsg rec{e->button, e->flags & 1, 0, 0, over, m->buttonsDown, e->modifiers};
    if (msgId == FR_MSG_MOUSE_DELTA) {
        rec.x = e->x;
        rec.y = e->y;
    } else {
        FrPoint c = pClientPoint(f, e);
        rec.x = c.x;
        rec.y = c.y;
    }
    FrMsgSendTop(id, msgId, reinterpret_cast<FrWord>(&rec), lparam);
    // The handler may have destroyed the frame, so the parent is told only while the id is still
    // valid.
    if (msgId == FR_MSG_MOUSE_DOWN && FrIsValid(id))
        FrMsgNotifyParent(id, FR_NOTIFY_MOUSE_DOWN, reinterpret_cast<FrWord>(&rec), lparam);
}

// The frames holding a press of a held button, once each, in press order.
void pPressHolders(uint32_t held, Array<FrameId>* out) {
    List<FrMousePress>& list = pState().presses;
    for (FrMousePress* p = list.Head(); p; p = list.Next(p)) {
        // With held equal to 5, presses of buttons 0 and 2 count and one of button 1 is passed
        // over.
        if (p->button >= 32 || !(held & (1u << p->button))) continue;
        // Ids are collected instead of pointers because the callers send messages between entries,
        // and each one may destroy a later holder.
        FrameId id = p->frame->msg.id;
        bool seen = false;
        for (FrameId o : *out) seen = seen || o == id;
        if (!seen) out->Append(id);
    }
}

void pSetHover(CFrame* f) {
    MouseState& s = pState();
    if (s.hover == f) return;
    CFrame* old = s.hover;
    // The slot changes before the leave call. If that call leads to another hover frame, or
    // destroys this one and so clears the slot, the test below skips the enter call.
    s.hover = f;
    if (old) FrNonclientOnHoverLeave(old->msg.id);
    if (f && s.hover == f) FrNonclientOnHoverEnter(f->msg.id);
}

// Moves a marked slot (mouse-over or drop target) to another frame: the old
// frame loses the state bit and hears it left, the new one gains it.
bool pMoveMark(CFrame** slot, CFrame* f, uint32_t stateBit, uint32_t msgId) {
    // The slot is empty while the old frame hears that it lost the mark, so a handler's own choice
    // shows up as a non-null slot and wins. False means that the move was given up, either for
    // that choice or because the new frame no longer exists.
    CFrame* old = *slot;
    FrameId oldId = old ? old->msg.id : 0;
    FrameId newId = f ? f->msg.id : 0;
    *slot = nullptr;
    if (old) {
        FrSetState(old, stateBit, 0, 0);
        FrMsgSendTop(oldId, msgId, 0, 0);
        if (*slot) return false;  // a handler chose another frame meanwhile
    }
    if (f && !FrIsValid(newId)) return false;
    *slot = f;
    if (f) {
        FrSetState(f, 0, stateBit, 0);
        FrMsgSendTop(newId, msgId, 1, 0);
    }
    return true;
}

void pSetOver(CFrame* f) {
    MouseState& s = pState();
    // Callers must rule out an unchanged frame first, as pSetOverIfChanged does; otherwise the
    // frame would hear a leave and an enter for nothing.
    ASSERTMSG(f != s.over, "The mouse-over frame is already that frame");
    FrameId oldId = s.over ? s.over->msg.id : 0;
    FrameId newId = f ? f->msg.id : 0;
    if (!pMoveMark(&s.over, f, FRAME_STATE_MOUSE_OVER, FR_MSG_MOUSE_OVER)) return;
    // Either frame may have been destroyed by the messages just sent, so an id that is no longer
    // valid is broadcast as 0.
    FrMouseOverChange change{FrIsValid(newId) ? newId : 0, FrIsValid(oldId) ? oldId : 0};
    FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&change), 0);
    // Reads the slot again instead of using f, since a handler of the broadcast may have moved the
    // mouse-over mark.
    FrCursorUpdate(s.over ? s.over->msg.id : 0);
}

void pSetOverIfChanged(CFrame* f) {
    if (pState().over != f) pSetOver(f);
}

void pSetTarget(CFrame* f) {
    MouseState& s = pState();
    if (s.target != f) pMoveMark(&s.target, f, FRAME_STATE_DROP_TARGET, FR_MSG_DRAG_OVER);
}

// The result argument is the answer itself for the drag's source, but the address of the answer
// word for a target, which writes to it.
void pSendDrag(CFrame* f, uint32_t msgId, const FrMouseEvent* e, FrWord result) {
    const Drag& d = pState().drag;
    FrPoint c = pClientPoint(f, e);
    FrameDragMsg rec{c.x, c.y, d.kind, d.data, result, e->modifiers, e->flags & 1};
    FrMsgSendTop(f->msg.id, msgId, reinterpret_cast<FrWord>(&rec), 0);
}

void pEndDrag(const FrMouseEvent* e) {
    MouseState& s = pState();
    Drag d = s.drag;
    if (!d.source) return;
    // The drag is over before its source hears it, so that the source may
    // start another one from its message 30.
    s.drag = Drag{};
    FrameDragMsg rec{0, 0, d.kind, d.data, s.dropResult, e->modifiers, e->flags & 1};
    FrPoint c = pClientPoint(d.source, e);
    rec.x = c.x;
    rec.y = c.y;
    FrMsgSendTop(d.source->msg.id, FR_MSG_DRAG_END, reinterpret_cast<FrWord>(&rec), 0);
    // The owned block is freed after the end message because the record still points at it.
    if (d.size) FREE(const_cast<void*>(d.data));
    FrCursorCloseFrame();
    // If the source began a new drag from its end message, the drop target now belongs to that
    // drag and must stay.
    if (!s.drag.source) pSetTarget(nullptr);
    // Hover and mouse-over do not follow the cursor during a drag, so they are worked out again at
    // the next recheck.
    s.recheck = true;
}

void pDragMove(const FrMouseEvent* e) {
    MouseState& s = pState();
    uint32_t hit;
    CFrame* f = pFrameAt(e, FR_MOUSE_DROP_TARGET, &hit);
    FrTipHover(f ? f->msg.id : 0);
    if (f && (!FrIsValid(f->msg.id) || !pEnabled(f))) f = nullptr;
    // The tip call and the hit tests may have ended the drag, and then there is nothing left to
    // update.
    if (!s.drag.source) return;
    pSetTarget(f);
    // Cleared before asking, so a target that leaves the query unanswered counts as refusing, and
    // the source hears 0 when there is no target.
    s.dropResult = 0;
    if (s.target)
        pSendDrag(s.target, FR_MSG_DRAG_QUERY, e, reinterpret_cast<FrWord>(&s.dropResult));
    if (s.drag.source) pSendDrag(s.drag.source, FR_MSG_DRAG_MOVE, e, s.dropResult);
}

// Drops when the drag's button reached the state that ends it: released for
// a plain drag, pressed again for a sticky one.
void pTryDrop(const FrMouseEvent* e) {
    MouseState& s = pState();
    const Drag& d = s.drag;
    bool held = d.button < 32 && (e->held & (1u << d.button));
    bool sticky = (d.flags & FR_DRAG_STICKY) != 0;
    // Plain drags end when the button is up and sticky ones when it is down. For button 0 with
    // held equal to 1, a plain drag goes on and a sticky one drops.
    if (sticky != held) return;
    s.dropResult = 0;
    if (s.target) {
        pSendDrag(s.target, FR_MSG_DRAG_QUERY, e, reinterpret_cast<FrWord>(&s.dropResult));
        // The target is asked once more at the drop itself, and the query may have ended the drag
        // or cleared the target, so all three are tested. A refused drop still ends the drag
        // below.
        if (s.dropResult && s.target && s.drag.source)
            pSendDrag(s.target, FR_MSG_DROP, e, reinterpret_cast<FrWord>(&s.dropResult));
    }
    pEndDrag(e);
}

void pUpdate(const FrMouseEvent* e) {
    MouseState& s = pState();
    // Cleared first, so that a recheck requested by a handler during this update is kept for the
    // next one.
    s.recheck = false;
    if (s.drag.source) {
        pDragMove(e);
        return;
    }
    uint32_t hit;
    CFrame* f = pFrameAt(e, FR_MOUSE_HOVER, &hit);
    FrTipHover(f ? f->msg.id : 0);
    if (f && (!FrIsValid(f->msg.id) || !pEnabled(f))) f = nullptr;
    FrameId found = f ? f->msg.id : 0;
    // The mouse-over frame changes here only while no button is held. Otherwise it stays put, and
    // moves go to the frames that hold a press, with the over flag telling whether the cursor is
    // above them.
    if (e->held == 0) {
        pSetHover(f);
        if (f && !FrIsValid(found)) f = nullptr;
        // Only hit code 1 makes a frame the mouse-over frame; with another code it is just the
        // hover frame.
        pSetOverIfChanged(hit == 1 ? f : nullptr);
        if (s.over) pSend(s.over, FR_MSG_MOUSE_MOVE, e, 1, 0);
    } else {
        Array<FrameId> holders{ArrayStep{8}};
        pPressHolders(e->held, &holders);
        for (FrameId id : holders) {
            if (FrIsValid(id)) pSend(FrFromId(id), FR_MSG_MOUSE_MOVE, e, id == found, 0);
        }
    }
    if (s.hover) {
        bool same = found != 0 && FrIsValid(found) && s.hover == FrFromId(found);
        // The hit code describes the frame found now, so the hover frame gets 0 when it is a
        // different one.
        FrNonclientOnMove(s.hover->msg.id, e, same ? hit : 0);
    }
}

// Takes a frame off everything the mouse part holds it for.
void pDetach(CFrame* f) {
    MouseState& s = pState();
    FrameId id = f->msg.id;
    while (FrMousePress* p = f->mouse->presses.Head()) {
        FrMouseEvent e = s.last;
        e.button = p->button;
        // The press is freed before its release is sent, so the loop moves on and a nested detach
        // of the same frame cannot release it twice.
        pFreePress(p);
        pSend(f, FR_MSG_MOUSE_UP, &e, 0, 0);
        if (!FrIsValid(id)) return;
    }
    if (s.drag.source == f) FrCancelDrag();
    if (!FrIsValid(id)) return;
    if (s.target == f) pSetTarget(nullptr);
    if (s.over == f) pSetOver(nullptr);
    if (s.hover == f) pSetHover(nullptr);
}

}  // namespace

// ---- Frame lifecycle ------------------------------------------------------------

namespace IFrame {

void FrMouseConstruct(CFrame* frame) {
    frame->mouse = new (ALLOC(sizeof(CMousePart))) CMousePart;
    // The new frame may appear under a resting cursor, so the position is tested again without a
    // mouse move.
    pState().recheck = true;
}

void FrMouseOnCreateStyle(CFrame* frame) {
    if (!(frame->style & FRAME_STYLE_POPUP)) return;
    MouseState& s = pState();
    // A popup created inside the open one takes its place in the slot and leaves it alive. An
    // unrelated popup closes the open one, and the new frame is checked in case it went with it.
    if (s.popup && !FrIsAncestorOf(s.popup->msg.id, frame->msg.id)) {
        FrDestroy(s.popup->msg.id);
        if (!FrIsValid(frame->msg.id)) return;
    }
    s.popup = frame;
}

void FrMouseOnDestroy(CFrame* frame) {
    MouseState& s = pState();
    if (s.popup == frame) {
        // Closing a nested popup makes the nearest enclosing popup the open one again, or none if
        // there is no such ancestor.
        CFrame* a = FrParentOf(frame);
        while (a && !(a->style & FRAME_STYLE_POPUP)) a = FrParentOf(a);
        s.popup = a;
    }
    pDetach(frame);
}

void FrMouseFree(CFrame* frame) {
    MouseState& s = pState();
    CMousePart* m = frame->mouse;
    if (!m) return;
    // FrMouseOnDestroy has to have run by now: it releases the presses and clears the pointers
    // tested here.
    ASSERTMSG(m->presses.Empty() && m->buttonsDown == 0, "Freed frame still holds mouse presses");
    ASSERTMSG(s.drag.source != frame && s.target != frame && s.popup != frame && s.over != frame &&
                  s.hover != frame,
              "Freed frame is still referenced by the mouse part");
    m->~CMousePart();
    FREE(m);
    frame->mouse = nullptr;
    s.recheck = true;
}

void FrMouseOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed) {
    if (!frame->mouse) return;
    // Flipping the changed bits gives the old state: state 5 with changed 4 was 1. The tests below
    // compare against zero, so just a switch between shown and not shown asks for a recheck.
    uint32_t before = state ^ changed;
    if (((before & FRAME_STATE_NOT_SHOWN) == 0) != ((state & FRAME_STATE_NOT_SHOWN) == 0))
        pState().recheck = true;
    // A frame that becomes disabled gives up its presses, drag and marks at once, just as a
    // destroyed one does.
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED)) pDetach(frame);
}

void FrMouseShutdown() {
    MouseState& s = pState();
    while (FrMousePress* p = s.presses.Head()) pFreePress(p);
    if (s.drag.size) FREE(const_cast<void*>(s.drag.data));
    // Rebuilding the object in place leaves the static ready for reuse and valid for its
    // destructor at exit. No release messages are sent here.
    s.~MouseState();
    new (&s) MouseState;
}

}  // namespace IFrame

// ---- Public operations ----------------------------------------------------------

void FrSetMouseFlags(FrameId id, uint32_t set, uint32_t clear) {
    CMousePart* m = FrFromId(id)->mouse;
    // Clearing comes first, so a bit in both masks ends up set: 0x11 with set 0x8 and clear 0x1
    // gives 0x18.
    m->flags = (m->flags & ~clear) | set;
}

uint32_t FrGetMouseFlags(FrameId id) { return FrFromId(id)->mouse->flags; }

FrameId FrGetMouseOver() { return FrIdOf(pState().over); }

void FrDragStart(FrameId id, uint32_t button, uint32_t flags, uint32_t kind, const void* data,
                 uint32_t size) {
    ASSERTMSG(id != 0, "Drag without a source frame");
    CFrame* f = FrFromId(id);
    MouseState& s = pState();
    if (s.drag.source) FrCancelDrag();
    // The source of the previous drag has just run its end handler, which may have destroyed this
    // frame.
    if (!FrIsValid(id)) return;
    Drag d;
    d.source = f;
    d.button = button;
    d.flags = flags;
    d.kind = kind;
    if (size && data) {
        void* copy = ALLOC(size);
        std::memcpy(copy, data, size);
        d.data = copy;
        d.size = size;
    } else {
        // With a null pointer or zero size nothing is owned, and size stays 0 so that the end of
        // the drag frees nothing.
        d.data = data;
    }
    s.drag = d;
    s.dropResult = 0xFFFFFFFFu;
    // The source becomes the mouse-over frame for the drag. Its handlers may cancel the drag,
    // hence the test that follows.
    if (s.over != f) pSetOver(f);
    if (!s.drag.source) return;
    FrMouseEvent e = s.last;
    // Replays the last position at once, so the frame already under the cursor is queried without
    // waiting for a move.
    pUpdate(&e);
}

void FrCancelDrag() {
    MouseState& s = pState();
    if (!s.drag.source) return;
    // The source hears 0, as for a refused drop. No drop message is sent, and pEndDrag takes the
    // mark off the target.
    s.dropResult = 0;
    FrMouseEvent e = s.last;
    pEndDrag(&e);
}

// ---- Platform events ------------------------------------------------------------

void FrMouseOnDown(const FrMouseEvent* e) {
    MouseState& s = pState();
    // Extra buttons go to the keyboard part as key codes, so they never reach hit testing or the
    // press lists.
    if (e->button >= 3) {
        FrKeyOnDown(e->button + FR_KEY_MOUSE_BUTTON_BASE, 0, e->modifiers);
        return;
    }
    if (s.drag.source) {
        pTryDrop(e);
        // A press that ends a sticky drag is used up by it and does not also click what lies
        // below.
        if (!s.drag.source) return;
    }
    uint32_t hit;
    CFrame* f = pFrameAt(e, pButtonFlag(e->button), &hit);
    FrameId found = f ? f->msg.id : 0;
    if (f && hit) {
        FrActivate(found);
        if (!FrIsValid(found)) f = nullptr, found = 0;
    }
    if (s.popup) {
        FrameId popup = s.popup->msg.id;
        // A press inside the popup or on its direct parent keeps it open, which leaves the parent
        // to react to the press itself.
        bool keep = f && (FrIsAncestorOf(popup, found) || FrParentOf(s.popup) == f);
        if (!keep) {
            FrDestroy(popup);
            if (f && !FrIsValid(found)) f = nullptr, found = 0;
        }
    }
    // True for the first button down: held equals 4 when button 2 goes down alone, but 5 if button
    // 0 is already held. Later presses then stay with the current mouse-over frame.
    if (e->held == (1u << e->button)) {
        if (f && !pEnabled(f)) f = nullptr;
        pSetHover(f);
        if (f && !FrIsValid(found)) f = nullptr;
        pSetOverIfChanged(hit == 1 ? f : nullptr);
    }
    if (s.over) pSend(s.over, FR_MSG_MOUSE_DOWN, e, 1, 0);
    if (s.hover) FrNonclientOnDown(s.hover->msg.id, e, hit);
}

void FrMouseOnUp(const FrMouseEvent* e) {
    MouseState& s = pState();
    if (e->button >= 3) {
        FrKeyOnUp(e->button + FR_KEY_MOUSE_BUTTON_BASE, 0, e->modifiers);
        return;
    }
    s.dropResult = 0;
    if (s.drag.source) pTryDrop(e);
    uint32_t hit;
    CFrame* f = pFrameAt(e, pButtonFlag(e->button), &hit);
    FrameId found = f ? f->msg.id : 0;
    if (s.hover) FrNonclientOnUp(s.hover->msg.id, e, s.hover == f ? hit : 0);
    if (found && !FrIsValid(found)) found = 0;
    // Rescanned after each release: a handler may destroy other holders.
    while (FrMousePress* p = pFirstPressOf(e->button)) {
        CFrame* holder = p->frame;
        // Freed before the message, so the holder's handler no longer finds this press and the
        // loop always advances. The over flag tells the holder whether the release happened above
        // it.
        pFreePress(p);
        pSend(holder, FR_MSG_MOUSE_UP, e, holder->msg.id == found, 0);
    }
}

void FrMouseOnMove(const FrMouseEvent* e) {
    FrCursorOnMouseMove(e);
    pUpdate(e);
    // Stored after the update, so a drag started or cancelled by a handler in the meantime works
    // from the previous move.
    pState().last = *e;
}

void FrMouseOnDelta(const FrMouseEvent* e) {
    ASSERTMSG(e->held != 0, "Raw mouse movement without a held button");
    Array<FrameId> holders{ArrayStep{8}};
    pPressHolders(e->held, &holders);
    for (FrameId id : holders) {
        // The record carries the raw movement instead of a position, and goes to the holders
        // wherever the cursor is.
        if (FrIsValid(id)) pSend(FrFromId(id), FR_MSG_MOUSE_DELTA, e, 0, 0);
    }
}

void FrMouseOnWheel(const FrMouseEvent* e) {
    uint32_t hit;
    CFrame* f = pFrameAt(e, FR_MOUSE_WHEEL, &hit);
    // A disabled frame that takes the wheel uses the event up; it is not passed to a frame below.
    if (f && pEnabled(f)) pSend(f, FR_MSG_MOUSE_WHEEL, e, 1, 0);
}

// Presses, hover and a running drag stay, so a held button keeps working outside the window.
void FrMouseOnLeave() { pSetOverIfChanged(nullptr); }

void FrMouseRecheckIfDirty() {
    MouseState& s = pState();
    if (!s.recheck) return;
    FrMouseEvent e = s.last;
    pUpdate(&e);
}

void FrMouseRecheck() { pState().recheck = true; }

uint32_t FrMouseOnEscape() {
    MouseState& s = pState();
    // The drag comes first, so one Escape during a drag leaves an open popup alone and the next
    // one closes it.
    if (s.drag.source) {
        FrCancelDrag();
        return 1;
    }
    if (s.popup) {
        FrDestroy(s.popup->msg.id);
        return 1;
    }
    return 0;
}

FrameId FrMouseGetHover() { return FrIdOf(pState().hover); }
FrameId FrMouseGetDragSource() { return FrIdOf(pState().drag.source); }
FrameId FrMouseGetDropTarget() { return FrIdOf(pState().target); }
FrameId FrMouseGetPopup() { return FrIdOf(pState().popup); }
