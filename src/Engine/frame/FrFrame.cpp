/*
 * Maps frame ids to objects through a slot table and runs creation, closing and destruction as
 * fixed sequences across the other frame modules. Handlers and parents hear of events in the
 * middle of these sequences and may destroy the frame, so the id is tested again after such calls
 * before the pointer is used. A destroyed frame's id waits as released until FrRecycleIds frees
 * it. State bits change through FrSetState, which tells the content, key and mouse parts. The root
 * must exist before FrCreate is called.
 */
#include "Engine/frame/FrFrame.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"

using namespace IFrame;

namespace {

// A slot holds a frame pointer or one of these two marks, neither of which can be a frame's
// address. Released means destroyed but not yet recycled.
constexpr uintptr_t kSlotEmpty = 0;
constexpr uintptr_t kSlotReleased = ~static_cast<uintptr_t>(0);

struct FrameState {
    // Slot 0 is never used, so id 0 always means none.
    Array<uintptr_t> slots{ArrayStep{64}};
    Array<FrameId> pending{ArrayStep{64}};  // released since the last time tick
    Array<FrameId> free{ArrayStep{64}};     // may be handed out again
    // Includes the root; when it reaches 0, pDestroy stops the message classes.
    uint32_t liveCount = 0;
    CFrame* root = nullptr;
    int32_t interfaceCounter = 0;
};

FrameState& pState() {
    static FrameState s;
    return s;
}

FrameId pIdAssign(CFrame* frame) {
    FrameState& s = pState();
    // Fills slot 0 on first use, which makes 1 the first id handed out.
    if (s.slots.Empty()) s.slots.Append(kSlotEmpty);
    FrameId id;
    if (s.free.Empty()) {
        id = s.slots.Count();
        s.slots.Append(0);
    } else {
        id = s.free.Pop();
    }
    s.slots[id] = reinterpret_cast<uintptr_t>(frame);
    ++s.liveCount;
    return id;
}

// The id goes to pending, not to free, so code still holding it sees an invalid id, not a new
// frame, until the next FrRecycleIds.
void pIdRelease(FrameId id) {
    FrameState& s = pState();
    s.slots[id] = kSlotReleased;
    s.pending.Append(id);
    ASSERT(s.liveCount > 0);
    --s.liveCount;
}

// Builds the object and its parts, but neither a handler stack nor the ALIVE bit. FrCreate and
// FrFrameSystemStart complete the frame, and pDestroy asserts on one left without ALIVE.
CFrame* pConstruct(CFrame* parent, uint32_t style, uint32_t childId, const char16_t* name) {
    auto* frame = new (ALLOC(sizeof(CFrame))) CFrame;
    frame->msg.id = pIdAssign(frame);
    frame->msg.childId = childId;
    FrRectConstruct(frame);
    FrTreeLink(frame, parent, name);
    frame->style = style;
    FrContentConstruct(frame);
    FrKeyConstruct(frame);
    FrMouseConstruct(frame);
    FrCacheOnFrameCount(1);
    FrCursorInit();
    return frame;
}

// The parts need the object, so they let go before the destructor runs. The frame was built by
// placement new in ALLOC memory, hence the explicit destructor call and FREE.
void pFree(CFrame* frame) {
    FrMouseFree(frame);
    FrLayoutFrameDestroy(frame);
    FrKeyFree(frame);
    frame->~CFrame();
    FREE(frame);
}

void pDestroy(FrameId id) {
    CFrame* frame = FrFromId(id);
    ASSERTMSG(frame->state & FRAME_STATE_ALIVE,
              "Destroying a frame whose creation has not finished");
    // The bit makes the parent hear of the destruction once. If the parent destroys the frame
    // again from that notification, the inner call skips this block and does the teardown, and the
    // outer call finds the id invalid and returns.
    if (!(frame->state & FRAME_STATE_DESTROYING)) {
        FrSetState(frame, 0, FRAME_STATE_DESTROYING, 0);
        FrMsgNotifyParent(id, FR_NOTIFY_DESTROYED, 0, 0);
        if (!FrIsValid(id)) return;
    }
    // The last child is fetched anew each time, because handlers that run during a child's
    // destruction may change the list. They may also destroy this frame, hence the test after each
    // child.
    while (CFrame* child = FrTreeLastCreatedChild(frame)) {
        pDestroy(child->msg.id);
        if (!FrIsValid(id)) return;
    }
    // Teardown. The key, mouse, text, tip, non-client, cursor, content and
    // cache parts are kept by their own modules and leave with the frame.
    FrTreeLeaveActivation(frame);
    FrMsgDestroyStack(frame);
    FrTipFree(id);
    FrKeyOnDestroy(frame);
    FrMouseOnDestroy(frame);
    FrTimerFrameDestroy(frame);
    FrTreeUnlink(frame);
    FrRectOnDestroy(frame);
    FrNonclientFree(id);
    FrCursorFree(id);
    FrContentDestroy(frame);
    FrCacheOnFrameCount(-1);
    FrameState& s = pState();
    if (s.root == frame) s.root = nullptr;
    // Must follow the parts that receive only the id, such as FrTipFree and FrNonclientFree, which
    // could not look the frame up once it is released. The calls below take the pointer.
    pIdRelease(id);
    FrMsgDropSubscriptions(frame);
    pFree(frame);
    if (s.liveCount == 0) FrMsgClassStop();
}

}  // namespace

namespace IFrame {

// These members point back at the frame, so the object must stay at the address where it was
// built.
CFrame::CFrame() {
    rect.frame = this;
    rel.frame = this;
    timer.frame = this;
}

CFrame* FrFromId(FrameId id) {
    ASSERTMSG(id != 0, "Frame id 0");
    FrameState& s = pState();
    ASSERTMSG(id < s.slots.Count(), "Frame id out of range");
    uintptr_t slot = s.slots[id];
    ASSERTMSG(slot != kSlotEmpty && slot != kSlotReleased, "Frame id is not live");
    return reinterpret_cast<CFrame*>(slot);
}

CFrame* FrRootOrNull() { return pState().root; }

// Clears, then sets, then toggles. Old 0x14 with clear 0x10, set 0x200 and toggle 0x4 gives 0x200
// and changed bits 0x214. The new state is stored before the parts are told, and they are not
// called when nothing changed.
void FrSetState(CFrame* frame, uint32_t clear, uint32_t set, uint32_t toggle) {
    uint32_t old = frame->state;
    uint32_t now = ((old & ~clear) | set) ^ toggle;
    frame->state = now;
    uint32_t changed = old ^ now;
    if (changed) {
        FrContentOnStateChanged(frame, now, changed);
        FrKeyOnStateChanged(frame, now, changed);
        FrMouseOnStateChanged(frame, now, changed);
    }
}

void FrDropDrawList() {
    FrCacheDropFrames();
    FrMouseRecheck();
}

}  // namespace IFrame

// ---- Lifecycle ------------------------------------------------------------------

FrameId FrCreate(FrameId parentId, uint32_t style, uint32_t childId, FrameProc proc,
                 FrWord createParam, const char16_t* name) {
    CFrame* parent = parentId ? FrFromId(parentId) : FrFromId(FrGetRoot());
    CFrame* frame = pConstruct(parent, style, childId, name);
    FrameId id = frame->msg.id;

    FrMsgBuildStack(frame, proc, createParam);
    // The parts react to the style before any message 9.
    FrKeyOnCreateStyle(frame);
    if (!FrIsValid(id)) return id;
    FrMouseOnCreateStyle(frame);
    if (!FrIsValid(id)) return id;
    FrRectOnCreated(frame);
    if (!FrIsValid(id)) return id;
    FrTreeOnCreateStyle(frame);
    if (!FrIsValid(id)) return id;
    // Starting hidden or disabled sets the bit directly and sends no message 44 or 12, unlike
    // FrShow and FrEnable.
    if (frame->style & FRAME_STYLE_HIDDEN) FrSetState(frame, 0, FRAME_STATE_HIDDEN, 0);
    if (frame->style & FRAME_STYLE_DISABLED) FrSetState(frame, 0, FRAME_STATE_DISABLED, 0);

    FrMsgCreateEntries(frame);
    // Set only after the handler entries were created, as pDestroy accepts no frame without it.
    FrSetState(frame, 0, FRAME_STATE_ALIVE, 0);
    FrMsgNotifyParent(id, FR_NOTIFY_CREATED, 0, 0);
    // A parent may destroy the new child while it hears of it.
    if (FrIsValid(id)) FrMsgSendTop(id, FR_MSG_CREATED, 0, 0);
    // The frame may already be gone if the parent or a handler destroyed it, so a caller that goes
    // on using the id has to test it.
    return id;
}

void FrClose(FrameId id) {
    // Called only for its assertions on the id.
    FrFromId(id);
    // Handlers object by writing a nonzero value through this address. The parent is asked only
    // when the frame itself did not object.
    uint32_t veto = 0;
    FrMsgSendTop(id, FR_MSG_CLOSE_QUERY, 0, reinterpret_cast<FrWord>(&veto));
    if (!FrIsValid(id) || veto) return;
    FrMsgNotifyParent(id, FR_NOTIFY_CLOSING, 0, reinterpret_cast<FrWord>(&veto));
    if (!FrIsValid(id) || veto) return;
    pDestroy(id);
}

void FrDestroy(FrameId id) {
    if (FrIsValid(id)) pDestroy(id);
}

void FrDestroyChildren(FrameId id) {
    if (!FrIsValid(id)) return;
    while (CFrame* child = FrTreeLastCreatedChild(FrFromId(id))) {
        pDestroy(child->msg.id);
        if (!FrIsValid(id)) return;
    }
}

// ---- Identity and state ---------------------------------------------------------

uint32_t FrIsValid(FrameId id) {
    FrameState& s = pState();
    // Tells live from dead, not old from new: after FrRecycleIds an id kept from a destroyed frame
    // can be valid again and name another frame.
    if (id == 0 || id >= s.slots.Count()) return 0;
    uintptr_t slot = s.slots[id];
    return slot != kSlotEmpty && slot != kSlotReleased;
}

uint32_t FrIsDestroying(FrameId id) { return FrFromId(id)->state & FRAME_STATE_DESTROYING; }

uint32_t FrGetChildId(FrameId id) { return FrFromId(id)->msg.childId; }

uint32_t FrTestStyle(FrameId id, uint32_t mask) { return FrFromId(id)->style & mask; }

void FrSetUserData(FrameId id, uint32_t value) { FrFromId(id)->userData = value; }

uint32_t FrGetUserData(FrameId id) { return FrFromId(id)->userData; }

uint32_t FrGetState(FrameId id) { return FrFromId(id)->state; }

void FrEnable(FrameId id, uint32_t enable) {
    CFrame* frame = FrFromId(id);
    // Returns when the frame already is as requested, so the toggle below can only move the bit
    // the right way and message 12 goes out on real changes only.
    if ((enable != 0) == ((frame->state & FRAME_STATE_DISABLED) == 0)) return;
    FrSetState(frame, 0, 0, FRAME_STATE_DISABLED);
    FrMsgSendTop(id, FR_MSG_ENABLE_CHANGED, enable, 0);
}

uint32_t FrIsEnabled(FrameId id) { return (FrFromId(id)->state & FRAME_STATE_DISABLED) == 0; }

uint32_t FrIsEnabledInTree(FrameId id) {
    for (CFrame* f = FrFromId(id); f; f = FrParentOf(f)) {
        if (f->state & FRAME_STATE_DISABLED) return 0;
        // A top-level frame ends the walk: disabled ancestors above it do not count.
        if ((f->style & FRAME_STYLE_TOPLEVEL) || !f->rel.parent) return 1;
    }
    return 1;
}

void FrShow(FrameId id, uint32_t show) {
    CFrame* frame = FrFromId(id);
    if ((show != 0) == ((frame->state & FRAME_STATE_HIDDEN) == 0)) return;
    FrSetState(frame, 0, 0, FRAME_STATE_HIDDEN);
    FrMsgSendTop(id, FR_MSG_SHOW_CHANGED, show, 0);
}

uint32_t FrIsVisible(FrameId id) { return (FrFromId(id)->state & FRAME_STATE_HIDDEN) == 0; }

// Unlike FrIsEnabledInTree, this climbs to the root, past top-level frames. A hidden, clipped or
// transparent frame on the way gives 0.
uint32_t FrIsShown(FrameId id) {
    for (CFrame* f = FrFromId(id); f; f = FrParentOf(f)) {
        if (f->state & FRAME_STATE_NOT_SHOWN) return 0;
    }
    return 1;
}

uint32_t FrHasFocus(FrameId id) { return (FrFromId(id)->state & FRAME_STATE_FOCUS) != 0; }

uint32_t FrIsMouseOver(FrameId id) { return (FrFromId(id)->state & FRAME_STATE_MOUSE_OVER) != 0; }

void FrEnableRender(FrameId id, uint32_t on) {
    CFrame* frame = FrFromId(id);
    if (on)
        FrSetState(frame, FRAME_STATE_NO_RENDER, 0, 0);
    else
        FrSetState(frame, 0, FRAME_STATE_NO_RENDER, 0);
}

void FrEnableContentNotice(FrameId id, uint32_t on) {
    CFrame* frame = FrFromId(id);
    if (on)
        FrSetState(frame, 0, FRAME_STATE_CONTENT_NOTICE, 0);
    else
        FrSetState(frame, FRAME_STATE_CONTENT_NOTICE, 0, 0);
}

void FrSetHideWithInterface(FrameId id, uint32_t on) {
    CFrame* frame = FrFromId(id);
    if (on)
        FrSetState(frame, 0, FRAME_STATE_HIDE_WITH_UI, 0);
    else
        FrSetState(frame, FRAME_STATE_HIDE_WITH_UI, 0, 0);
}

void FrShowInterface(uint32_t show) {
    FrameState& s = pState();
    bool was = s.interfaceCounter >= 0;
    // Calls nest. From 0, two hides give -2; the first show leaves -1, still hidden, and the
    // second returns to 0. The draw list is dropped only when the sign changes, here at the first
    // hide and the last show.
    s.interfaceCounter += show ? 1 : -1;
    if (was != (s.interfaceCounter >= 0)) FrDropDrawList();
}

uint32_t FrIsInterfaceShown() { return pState().interfaceCounter >= 0; }

// ---- Frame system start, stop and clock -----------------------------------------

FrameId FrFrameSystemStart() {
    FrameState& s = pState();
    ASSERTMSG(s.liveCount == 0, "Only one frame without a parent may exist");
    // The root gets no handler stack and no creation messages.
    CFrame* root = pConstruct(nullptr, 0, 0, nullptr);
    s.root = root;
    FrSetState(root, 0, FRAME_STATE_ALIVE, 0);
    return root->msg.id;
}

void FrFrameSystemStop() {
    FrameState& s = pState();
    // Frames go first, while the modules they are registered with still have their state; the
    // resets below then find no live frame.
    if (s.root) FrDestroy(s.root->msg.id);
    FrKeyShutdown();
    FrMouseShutdown();
    FrNonclientShutdown();
    FrTimerShutdown();
    FrRectShutdown();
    FrTreeShutdown();
    FrMsgShutdown();
    FrFormShutdown();
    // Empties the id table in place, so the next root gets id 1 again.
    s.~FrameState();
    new (&s) FrameState;
}

FrameId FrGetRoot() {
    CFrame* root = pState().root;
    ASSERTMSG(root != nullptr, "The root frame does not exist");
    return root->msg.id;
}

void FrRecycleIds() {
    FrameState& s = pState();
    // Ids are appended in release order and pIdAssign pops from the end: after releasing 5 and
    // then 7, 7 is reused first.
    for (FrameId id : s.pending) {
        ASSERTMSG(s.slots[id] == kSlotReleased, "Recycling a frame id that was not released");
        s.slots[id] = kSlotEmpty;
        s.free.Append(id);
    }
    s.pending.Clear();
}
