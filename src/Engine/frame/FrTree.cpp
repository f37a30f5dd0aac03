/*
 * Keeps each parent's children in two orders, by creation and by z key, and all top-level windows
 * in one stacking list whose tail is the active window. The links sit inside each frame's rel
 * part, so a frame must leave the lists before it goes away. A frame is linked under its parent
 * before it enters activation, since the tip test reads the parent; on the way out it leaves
 * activation first, which FrTreeUnlink asserts. Lookups walk a parent's lists past placeholders,
 * and pActivate sends the activation messages and restacks the windows.
 */
#include "Engine/frame/FrTree.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrMsg.h"

using namespace IFrame;

namespace {

struct TreeState {
    // Activation records of the top-level windows: bottom first, active last.
    List<CRelPart> activation{LIST_OFFSET(CRelPart, actLink)};
    // Held as an id that is compared but never dereferenced, so it may name a frame that is gone.
    FrameId cursorFrame = 0;
};

TreeState& pState() {
    static TreeState s;
    return s;
}

// The first real child after (or before) a part in one of the parent's
// lists; placeholders are skipped.
CRelPart* pSkip(const List<CRelPart>& list, CRelPart* at, bool forward) {
    while (at && !at->frame) at = forward ? list.Next(at) : list.Prev(at);
    return at;
}

CRelPart* pFirst(const List<CRelPart>& list) { return pSkip(list, list.Head(), true); }
CRelPart* pLast(const List<CRelPart>& list) { return pSkip(list, list.Tail(), false); }
CRelPart* pAfter(const List<CRelPart>& list, CRelPart* at) {
    return pSkip(list, list.Next(at), true);
}
CRelPart* pBefore(const List<CRelPart>& list, CRelPart* at) {
    return pSkip(list, list.Prev(at), false);
}

// Into the parent's z list after every sibling whose key is <= the part's own.
void pInsertZ(CRelPart* parent, CRelPart* part) {
    List<CRelPart>& z = parent->zorder;
    // Taken out first so that the part is not compared with itself when its key changes.
    z.Unlink(part);
    for (CRelPart* r = z.Head(); r; r = z.Next(r)) {
        // The strict comparison puts equal keys in order of insertion: with siblings keyed 0, 0,
        // 5, a part with key 0 goes in just before the 5.
        if (r->frame && r->zKey > part->zKey) {
            z.InsertBefore(part, r);
            return;
        }
    }
    z.InsertTail(part);
}

// The child id alone is not enough, as a child of another parent may use the same number; the
// frame must also sit directly under the root.
bool pIsTip(const CRelPart* rec) {
    CFrame* root = FrRootOrNull();
    return rec->parent && root && rec->parent == &root->rel &&
           rec->frame->msg.childId == FR_TIP_WINDOW_CHILD_ID;
}

bool pIsCursor(const CRelPart* rec) {
    FrameId c = pState().cursorFrame;
    return c != 0 && rec->frame->msg.id == c;
}

// Activates a window's record (or none): the active window hears it lost
// activation, the record moves to its place, the window hears it gained it.
void pActivate(CRelPart* rec) {
    List<CRelPart>& list = pState().activation;
    // The id is read before any message goes out, because a handler may destroy the frame and rec
    // with it.
    FrameId id = rec ? rec->frame->msg.id : 0;
    if (CRelPart* active = list.Tail()) FrMsgSendTop(active->frame->msg.id, FR_MSG_ACTIVATE, 0, 0);
    // Validity is tested by id before rec is touched again. With no record to activate, the work
    // ends here: the active window has heard its loss and the order stays as it was.
    if (!rec || !FrIsValid(id) || !rec->hasActivation) return;
    bool changed = false;
    if (pIsTip(rec)) {
        if (list.Tail() != rec) {
            list.InsertTail(rec);
            changed = true;
        }
    } else if (pIsCursor(rec)) {
        CRelPart* last = list.Tail();
        CRelPart* second = last ? list.Prev(last) : nullptr;
        if (second && second != rec) {
            list.InsertTail(second);
            changed = true;
        }
    } else {
        // An ordinary window goes above the topmost other ordinary window but stays below the tip
        // and the cursor frame. With A, B, C, tip from the bottom, activating A skips the tip,
        // finds C and gives B, C, A, tip.
        for (CRelPart* r = list.Tail(); r; r = list.Prev(r)) {
            if (r == rec || pIsTip(r) || pIsCursor(r)) continue;
            if (list.Next(r) != rec) {
                list.InsertAfter(rec, r);
                changed = true;
            }
            break;
        }
    }
    FrMsgSendTop(id, FR_MSG_ACTIVATE, 1, 0);
    // The draw list is dropped only when the stacking really changed; activating the window
    // already in place sends messages alone.
    if (changed) FrDropDrawList();
}

CRelPart* pRelOf(FrameId id) { return &FrFromId(id)->rel; }

}  // namespace

namespace IFrame {

void FrTreeLink(CFrame* frame, CFrame* parent, const char16_t* name) {
    CRelPart* part = &frame->rel;
    if (!parent) {
        ASSERTMSG(FrRootOrNull() == nullptr, "Only the root may have no parent");
        return;
    }
    CRelPart* p = &parent->rel;
    part->parent = p;
    part->nameHash = name ? StrHashIW(name) : 0;
    p->created.InsertTail(part);
    pInsertZ(p, part);
    if (name) {
        part->inNameTable = true;
        // Only the first child with a given name hash carries inNameTable. A later sibling keeps
        // its hash but is passed over by FrTreeChildByNameHash. Names are compared by hash alone.
        for (CRelPart* r = p->created.Head(); r; r = p->created.Next(r)) {
            if (r != part && r->frame && r->inNameTable && r->nameHash == part->nameHash) {
                part->inNameTable = false;
                break;
            }
        }
    }
}

void FrTreeUnlink(CFrame* frame) {
    CRelPart* part = &frame->rel;
    ASSERTMSG(!part->hasActivation, "Unlinking a frame that still has an activation record");
    ASSERTMSG(part->created.Empty(), "Unlinking a frame that still has children");
    // The root was never put into any list, so there is nothing to unlink.
    if (!part->parent) return;
    ASSERTMSG(part->createdLink.IsLinked() && part->zLink.IsLinked(),
              "Frame is not in its parent's lists");
    part->createdLink.Unlink();
    part->zLink.Unlink();
    part->inNameTable = false;
}

void FrTreeOnCreateStyle(CFrame* frame) {
    if (!(frame->style & FRAME_STYLE_TOPLEVEL)) return;
    // Has to be set before pActivate, which ignores a record without it.
    frame->rel.hasActivation = true;
    pState().activation.InsertTail(&frame->rel);
    pActivate(&frame->rel);
}

void FrTreeLeaveActivation(CFrame* frame) {
    CRelPart* rec = &frame->rel;
    if (!rec->hasActivation) return;
    List<CRelPart>& list = pState().activation;
    // The next window down is activated while this record is still the tail, so the leaving window
    // hears its loss first. For a lone window Prev gives null and only that loss is sent.
    if (list.Tail() == rec) pActivate(list.Prev(rec));
    rec->actLink.Unlink();
    rec->hasActivation = false;
}

CFrame* FrTreeLastCreatedChild(CFrame* frame) {
    CRelPart* r = pLast(frame->rel.created);
    return r ? r->frame : nullptr;
}

void FrTreeShutdown() {
    // The static object is destroyed and built again in the same place, so references from pState
    // stay good and the tree can be used again with an empty list and no cursor frame.
    TreeState& s = pState();
    s.~TreeState();
    new (&s) TreeState;
}

}  // namespace IFrame

FrameId FrGetParent(FrameId id) { return FrIdOf(FrParentOf(FrFromId(id))); }

FrameId FrGetChild(FrameId parent, uint32_t childId) {
    CRelPart* p = pRelOf(parent ? parent : FrGetRoot());
    // Creation order makes the oldest match win, unless FrSetChildOrder has moved another child in
    // front of it.
    for (CRelPart* r = pFirst(p->created); r; r = pAfter(p->created, r)) {
        if (r->frame->msg.childId == childId) return r->frame->msg.id;
    }
    return 0;
}

FrameId FrGetRelative(FrameId id, uint32_t relation, FrameId reference) {
    ASSERTMSG(relation <= FR_REL_LAST_Z, "Relation above 7");
    CRelPart* self = pRelOf(id);
    CRelPart* r = nullptr;
    switch (relation) {
        case FR_REL_FIRST_Z:
            r = pFirst(self->zorder);
            break;
        case FR_REL_FIRST_CREATED:
            r = pFirst(self->created);
            break;
        case FR_REL_LAST_CREATED:
            r = pLast(self->created);
            break;
        case FR_REL_LAST_Z:
            r = pLast(self->zorder);
            break;
        default: {
            ASSERTMSG(reference != 0, "Relation needs a reference frame");
            CRelPart* ref = pRelOf(reference);
            // Sibling relations walk the lists of the reference's own parent; id plays no part in
            // the result. The root has no siblings and gives 0.
            if (!ref->parent) return 0;
            if (relation == FR_REL_NEXT_Z)
                r = pAfter(ref->parent->zorder, ref);
            else if (relation == FR_REL_PREV_Z)
                r = pBefore(ref->parent->zorder, ref);
            else if (relation == FR_REL_NEXT_CREATED)
                r = pAfter(ref->parent->created, ref);
            else
                r = pBefore(ref->parent->created, ref);
            break;
        }
    }
    return r ? r->frame->msg.id : 0;
}

uint32_t FrIsAncestorOf(FrameId a, FrameId b) {
    if (b == 0) return 0;
    // The walk starts at b itself, so a frame counts as its own ancestor.
    for (CFrame* f = FrFromId(b); f; f = FrParentOf(f)) {
        if (f->msg.id == a) return 1;
    }
    return 0;
}

void FrSetChildOrder(FrameId id, uint32_t mode, FrameId sibling) {
    CRelPart* part = pRelOf(id);
    ASSERTMSG(part->parent != nullptr, "The root has no siblings");
    CRelPart* sib = sibling ? pRelOf(sibling) : nullptr;
    ASSERTMSG(!sib || sib->parent == part->parent, "Sibling of another parent");
    // Only the creation list is reordered; the z list is left alone. Any mode other than 0 or 1
    // changes nothing.
    List<CRelPart>& list = part->parent->created;
    if (mode == 0) {
        if (sib)
            list.InsertAfter(part, sib);
        else
            list.InsertHead(part);
    } else if (mode == 1) {
        if (sib)
            list.InsertBefore(part, sib);
        else
            list.InsertTail(part);
    }
}

void FrSetZOrder(FrameId id, int32_t key) {
    CRelPart* part = pRelOf(id);
    if (part->zKey == key) return;
    part->zKey = key;
    // The part lands after all siblings that already have the new key, even ones created later.
    // Setting the key it already has returns above and does not move it.
    if (part->parent) pInsertZ(part->parent, part);
    FrDropDrawList();
}

void FrActivate(FrameId id) {
    CFrame* f = FrFromId(id);
    while (f && !(f->style & FRAME_STYLE_TOPLEVEL)) f = FrParentOf(f);
    // A click target deep in a window thus activates the nearest top-level window at or above it.
    // If there is none with a record, null is passed and the active window only hears its loss.
    pActivate(f && f->rel.hasActivation ? &f->rel : nullptr);
}

FrameId FrTreeChildByNameHash(FrameId parent, uint32_t nameHash) {
    CRelPart* p = pRelOf(parent ? parent : FrGetRoot());
    for (CRelPart* r = pFirst(p->created); r; r = pAfter(p->created, r)) {
        if (r->inNameTable && r->nameHash == nameHash) return r->frame->msg.id;
    }
    return 0;
}

uint32_t FrTreeGetTopLevel(FrameId* ids, uint32_t max) {
    uint32_t n = 0;
    List<CRelPart>& list = pState().activation;
    // Counting goes on past max, so a result above max tells the caller the array was too small;
    // with max 0 ids is not touched.
    for (CRelPart* r = list.Head(); r; r = list.Next(r), ++n) {
        if (n < max) ids[n] = r->frame->msg.id;
    }
    return n;
}

// Only stores the id; the stacking order does not change until the next activation.
void FrTreeSetCursorFrame(FrameId frame) { pState().cursorFrame = frame; }
