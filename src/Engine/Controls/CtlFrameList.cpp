/*
 * Keeps a list whose items are child frames, stacked from the top by default, without an item
 * array of its own: the list order is the child order in the frame tree. Sorting and moving relink
 * children, while layout and measurement collect the items afresh. A selecting list sits on top of
 * this one; it watches the messages that affect its one selected child id and leaves creating,
 * hiding and destroying items to the base. Messages and frame creation can end the list, so steps
 * that follow them check that it still exists.
 */
#include "Engine/Controls/CtlFrameList.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrTree.h"

namespace {

// These walk the order that FrSetChildOrder changes, not the bare order of creation; 0 marks
// either end of the list.
FrameId pFirst(FrameId list) { return FrGetRelative(list, FR_REL_FIRST_CREATED, 0); }
FrameId pLast(FrameId list) { return FrGetRelative(list, FR_REL_LAST_CREATED, 0); }
FrameId pNext(FrameId item) { return FrGetRelative(item, FR_REL_NEXT_CREATED, item); }
FrameId pPrev(FrameId item) { return FrGetRelative(item, FR_REL_PREV_CREATED, item); }

// For ids that must exist. CTLFRAMELIST_GETITEM calls FrGetChild directly and so asks for an item
// without this assertion.
FrameId pItem(FrameId list, uint32_t childId) {
    FrameId item = FrGetChild(list, childId);
    ASSERTMSG(item != 0, "CtlFrameList: no item with that child id");
    return item;
}

template <class T>
T* pOut(FrWord word) {
    ASSERTMSG(word != 0, "CtlFrameList: null result pointer");
    return reinterpret_cast<T*>(word);
}

// The items the layout and the measurement see, in list order.
void pCollect(FrameId list, Array<FrameId>* items) {
    const bool all = FrTestStyle(list, CTLFRAMELIST_STYLE_KEEPHIDDEN) != 0;
    items->Reserve(50);
    for (FrameId f = pFirst(list); f; f = pNext(f))
        if (all || FrIsVisible(f)) items->Append(f);
}

// Gives 0 when the list ends before the steps are used up; SortAll takes that as the end of its
// last run.
FrameId pAdvance(FrameId item, uint32_t steps) {
    for (; item && steps; --steps) item = pNext(item);
    return item;
}

// The base list. Each of the three procedures may be null: layout and measurement then fall back
// to a vertical stack, and without a compare procedure the items stay in the order in which they
// were added or moved.
struct CFrameList {
    FrameId frame;
    CtlFrameListLayoutProc layoutProc;
    CtlFrameListMeasureProc measureProc;
    CtlFrameListCompareProc compareProc;

    // A nonzero result means that a belongs behind b. Equal items have to give 0, otherwise
    // SortAll would swap them and lose its stability. Callers make sure that compareProc is set.
    uint32_t Compare(FrameId a, FrameId b) const {
        ASSERTMSG(a != 0 && b != 0, "CtlFrameList: null item in a comparison");
        return compareProc(a, b);
    }

    // Stable bottom-up merge sort of the creation order.
    void SortAll() {
        if (!compareProc) return;
        bool moved = false;
        uint32_t merges;
        // Each pass merges neighbouring runs of run items, and the next pass doubles the length.
        // From C A B the first pass makes the runs A C and B, and the second merges them to A B C.
        // A pass with a single merge has covered the whole list; an empty list makes none.
        for (uint32_t run = 1;; run *= 2) {
            merges = 0;
            FrameId left = pFirst(frame);
            while (left) {
                FrameId right = pAdvance(left, run);
                FrameId end = right ? pAdvance(right, run) : 0;
                // The left run is used up when left reaches right, the right run when right
                // reaches end. Without a right run both right and end are 0 and the loop is
                // skipped.
                while (left != right && right != end) {
                    if (Compare(left, right)) {
                        // Read before the move, which changes what follows right.
                        FrameId after = pNext(right);
                        FrSetChildOrder(right, 1, left);
                        right = after;
                        moved = true;
                    } else {
                        left = pNext(left);
                    }
                }
                ++merges;
                // end belongs to the next pair and was not moved by this merge, so the pass can go
                // on from it.
                left = end;
            }
            if (merges <= 1) break;
        }
        if (moved) FrInvalidateLayout(frame);
    }

    // Moves one item forward or backward to its sorted place.
    void Resort(FrameId item) {
        ASSERTMSG(item != 0, "CtlFrameList: null item to sort");
        if (!compareProc) return;
        // Assumes that the other items are sorted, so one direction is enough: forward if the next
        // item belongs in front, else backward. In 1 3 3 5, a 1 changed to 4 passes both 3s, stops
        // before 5 and is placed behind the second 3.
        FrameId s = pNext(item);
        if (s && Compare(item, s)) {
            FrameId t = s;
            for (FrameId n = pNext(t); n && Compare(item, n); n = pNext(n)) t = n;
            // Order 0 puts the item behind the given one and order 1 in front of it. With no frame
            // given, as in Insert and Move, they mean the front and the end of the list.
            FrSetChildOrder(item, 0, t);
        } else {
            FrameId p = pPrev(item);
            if (!p || !Compare(p, item)) return;
            FrameId t = p;
            // Stops at the first equal item, so an item that moves backward lands after its
            // equals.
            for (FrameId n = pPrev(t); n && Compare(n, item); n = pPrev(n)) t = n;
            FrSetChildOrder(item, 1, t);
        }
        FrInvalidateLayout(frame);
    }

    // A new item: in front of an equal first item, behind an equal last one,
    // else at its place after the items equal to it.
    void Insert(FrameId item) {
        ASSERTMSG(item != 0, "CtlFrameList: null item to insert");
        // Runs after FrCreate, so item is already among the children and may itself be first or
        // last. For a new 5 created behind 2 5 8 neither shortcut applies, and Resort puts it
        // between the old 5 and 8.
        FrameId first = pFirst(frame);
        if (first != item && !Compare(item, first)) {
            FrSetChildOrder(item, 0, 0);
            FrInvalidateLayout(frame);
            return;
        }
        FrameId last = pLast(frame);
        if (last != item && !Compare(last, item)) {
            FrSetChildOrder(item, 1, 0);
            FrInvalidateLayout(frame);
            return;
        }
        Resort(item);
    }

    void Walk(const CtlFrameListWalk* walk, bool shownOnly) {
        ASSERTMSG(walk != nullptr, "CtlFrameList: null walk record");
        FrameId f = 0;
        switch (walk->mode) {
            case CTLFRAMELIST_WALK_NEXT:
                f = pNext(pItem(frame, walk->childId));
                break;
            case CTLFRAMELIST_WALK_PREV:
                f = pPrev(pItem(frame, walk->childId));
                break;
            case CTLFRAMELIST_WALK_FIRST:
                f = pFirst(frame);
                break;
            case CTLFRAMELIST_WALK_LAST:
                f = pLast(frame);
                break;
            default:
                ASSERTMSG(false, "CtlFrameList: unknown walk mode");
        }
        const bool forward =
            walk->mode == CTLFRAMELIST_WALK_NEXT || walk->mode == CTLFRAMELIST_WALK_FIRST;
        // Hidden items are skipped in the direction of the walk, so the result is 0 if only hidden
        // ones are left that way.
        if (shownOnly)
            while (f && !FrIsVisible(f)) f = forward ? pNext(f) : pPrev(f);
        if (walk->outFrame) *walk->outFrame = f;
        if (walk->outChildId) *walk->outChildId = f ? FrGetChildId(f) : 0;
    }

    void Move(const CtlFrameListMove* m) {
        ASSERTMSG(m != nullptr, "CtlFrameList: null move record");
        FrameId item = pItem(frame, m->childId);
        switch (m->mode) {
            case CTLFRAMELIST_MOVE_AFTER:
            case CTLFRAMELIST_MOVE_BEFORE: {
                // mode goes to FrSetChildOrder unchanged, so the values of these two cases must
                // agree with its order argument. The compare procedure is not asked, and a later
                // sort can undo the move.
                FrameId other = pItem(frame, m->otherChildId);
                // An item placed next to itself stays where it is.
                if (other != item) FrSetChildOrder(item, m->mode, other);
                break;
            }
            case CTLFRAMELIST_MOVE_FRONT:
                FrSetChildOrder(item, 0, 0);
                break;
            case CTLFRAMELIST_MOVE_END:
                FrSetChildOrder(item, 1, 0);
                break;
            default:
                ASSERTMSG(false, "CtlFrameList: unknown move mode");
        }
        FrInvalidateLayout(frame);
    }

    void Show(const CtlFrameListShow* s) {
        ASSERTMSG(s != nullptr, "CtlFrameList: null show record");
        FrameId item = pItem(frame, s->childId);
        // Taken before FrShow, so that size and layout are left alone when the item still exists
        // and its visibility did not change.
        const uint32_t was = FrIsVisible(item);
        FrShow(item, s->shown);
        // With hidden items kept in the layout, showing or hiding one changes neither the size nor
        // the places.
        if (!FrIsValid(frame) || FrTestStyle(frame, CTLFRAMELIST_STYLE_KEEPHIDDEN)) return;
        if (FrIsValid(item) && was == FrIsVisible(item)) return;
        FrUpdateSize(frame);
        if (FrIsValid(frame)) FrInvalidateLayout(frame);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case CTLFRAMELIST_CLEAR:
                FrDestroyChildren(frame);
                break;
            case CTLFRAMELIST_ADDITEM: {
                const auto* a = reinterpret_cast<const CtlFrameListAddItem*>(w);
                ASSERTMSG(a != nullptr, "CtlFrameList: null item record");
                // Creating the item can run code that ends the list, and this object with it. The
                // copy lets the check after FrCreate work without reading a member.
                const FrameId list = frame;
                FrameId item = FrCreate(
                    list, a->style | FRAME_STYLE_RELAYOUT_PARENT | FRAME_STYLE_RESIZE_PARENT,
                    a->childId, a->proc, a->createParam, nullptr);
                if (FrIsValid(list) && FrIsValid(item) && compareProc) Insert(item);
                if (l) *reinterpret_cast<uint32_t*>(l) = item;
                break;
            }
            case CTLFRAMELIST_REMOVEITEM:
                FrDestroy(pItem(frame, static_cast<uint32_t>(w)));
                break;
            case CTLFRAMELIST_WALK:
            case CTLFRAMELIST_WALKSHOWN:
                Walk(reinterpret_cast<const CtlFrameListWalk*>(w),
                     msg->msgId == CTLFRAMELIST_WALKSHOWN);
                break;
            case CTLFRAMELIST_GETITEM:
                *pOut<uint32_t>(l) = FrGetChild(frame, static_cast<uint32_t>(w));
                break;
            case CTLFRAMELIST_GETITEMRECT: {
                float* out = pOut<float>(l);
                FrameId item = pItem(frame, static_cast<uint32_t>(w));
                FrPoint pos;
                FrSize size;
                FrGetGeometry(item, &pos, &size, nullptr, nullptr);
                const FrPoint p = FrMapPoint(frame, pos, 0);
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.x + size.width;
                out[3] = p.y + size.height;
                break;
            }
            case CTLFRAMELIST_ISEMPTY:
                *pOut<uint32_t>(l) = pFirst(frame) == 0 ? 1 : 0;
                break;
            case CTLFRAMELIST_ISITEMSHOWN: {
                uint32_t* out = pOut<uint32_t>(l);
                *out = FrIsVisible(pItem(frame, static_cast<uint32_t>(w)));
                break;
            }
            case CTLFRAMELIST_MOVEITEM:
                Move(reinterpret_cast<const CtlFrameListMove*>(w));
                break;
            case CTLFRAMELIST_SORT:
                SortAll();
                break;
            case CTLFRAMELIST_RESORTITEM: {
                FrameId item = pItem(frame, static_cast<uint32_t>(w));
                if (compareProc) Resort(item);
                break;
            }
            case CTLFRAMELIST_SETLAYOUTPROC: {
                auto p = reinterpret_cast<CtlFrameListLayoutProc>(w);
                if (p == layoutProc) break;
                layoutProc = p;
                FrInvalidateLayout(frame);
                break;
            }
            case CTLFRAMELIST_SETMEASUREPROC: {
                auto p = reinterpret_cast<CtlFrameListMeasureProc>(w);
                if (p == measureProc) break;
                measureProc = p;
                FrUpdateSize(frame);
                break;
            }
            case CTLFRAMELIST_SETCOMPAREPROC: {
                auto p = reinterpret_cast<CtlFrameListCompareProc>(w);
                if (p == compareProc) break;
                // A null procedure leaves the present order, since SortAll then returns at once.
                compareProc = p;
                SortAll();
                break;
            }
            case CTLFRAMELIST_SHOWITEM:
                Show(reinterpret_cast<const CtlFrameListShow*>(w));
                break;
        }
    }

    void Layout(const FrameLayoutMsg* m) {
        Array<FrameId> items{ArrayStep{64}};
        pCollect(frame, &items);
        if (layoutProc) {
            layoutProc(&items, m);
            return;
        }
        const float width = m->clientWidth;
        // The y axis points up, so the stack starts at the top edge and goes down. In a height of
        // 100, items of 20 and 30 land at y 80 and 50. y goes below 0 when the items need more
        // height than there is.
        float y = m->clientHeight;
        for (FrameId item : items) {
            if (!FrIsValid(item)) continue;
            const FrSize s = FrMeasure(item, FrSize{width, 0});
            y -= s.height;
            FrSetPosition(item, FrPoint{0, y}, FrSize{width, s.height});
        }
    }

    void Measure(const FrameMeasureMsg* m) {
        Array<FrameId> items{ArrayStep{64}};
        pCollect(frame, &items);
        if (measureProc) {
            measureProc(&items, m);
            return;
        }
        // Takes the widest item and the sum of the heights: 40 by 10 and 60 by 15 make 60 by 25
        // with the fit-width style. Without it the width is maxWidth, the width the items were
        // measured with.
        float size[2] = {0, 0};
        for (FrameId item : items) {
            if (!FrIsValid(item)) continue;
            const FrSize s = FrMeasure(item, FrSize{m->maxWidth, 0});
            size[0] = std::max(size[0], s.width);
            size[1] += s.height;
        }
        if (!FrTestStyle(frame, CTLFRAMELIST_STYLE_FITWIDTH)) size[0] = m->maxWidth;
        m->size[0] = size[0];
        m->size[1] = size[1];
    }

    // An item's control notification goes on to the list's parent.
    void ChildNotify(const FrameNotify* n) {
        if (n->code < FR_NOTIFY_ACTIVATED) return;
        // The notification to the parent is sent for the list, so the record keeps the item's own
        // frame and id. It lives on the stack and is good only during the call.
        CtlFrameListItemNotify copy{n->frame, n->childId, n->code, n->word1, n->word2};
        FrNotifyParent(frame, CTLFRAMELIST_NOTIFY_ITEM, reinterpret_cast<FrWord>(&copy), 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                ChildNotify(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_LAYOUT:
                Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
                break;
            case FR_MSG_MEASURE:
                Measure(reinterpret_cast<const FrameMeasureMsg*>(w));
                break;
        }
    }
};

// Adds one selected item to the base list. The selection is kept as a child id and looked up when
// needed. selectedChildId counts only while hasSelection is nonzero; Clear leaves the old id in
// it.
struct CFrameListSelect {
    FrameId frame;
    uint32_t hasSelection;
    uint32_t selectedChildId;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlFrameListProc; }

    // Each step may end the list: callers read nothing of this after a false.
    bool Clear() {
        if (!hasSelection) return true;
        const FrameId list = frame;
        const uint32_t old = selectedChildId;
        // Reset before the messages go out, so a handler that asks sees no selection and a nested
        // Clear sends nothing.
        hasSelection = 0;
        // The item may already be gone when it was destroyed directly.
        if (FrameId item = FrGetChild(list, old))
            FrSendMsg(item, CTLFRAMELIST_ITEM_UNSELECTED, 0, 0);
        if (!FrIsValid(list)) return false;
        FrNotifyParent(list, CTLFRAMELIST_NOTIFY_DESELECTED, old, 0);
        return FrIsValid(list) != 0;
    }

    void Select(uint32_t childId) {
        if (hasSelection && selectedChildId == childId) return;
        const FrameId list = frame;
        // The old item and the parent hear of the deselection before the new item is looked up,
        // because their handlers can change or end the list.
        if (!Clear()) return;
        FrameId item = pItem(list, childId);
        // Stored before the messages go out, so a handler that asks already gets the new
        // selection.
        hasSelection = 1;
        selectedChildId = childId;
        FrSendMsg(item, CTLFRAMELIST_ITEM_SELECTED, 0, 0);
        if (!FrIsValid(list)) return;
        FrNotifyParent(list, CTLFRAMELIST_NOTIFY_SELECTED, childId, 0);
    }

    // The selected item goes away or is hidden.
    void MoveSelection() {
        if (!hasSelection) return;
        if (!FrTestStyle(frame, CTLFRAMELIST_STYLE_MOVESELECTION)) {
            Clear();
            return;
        }
        FrameId current = pItem(frame, selectedChildId);
        // Looks for the nearest visible item behind the current one, then in front of it. With A B
        // C, B selected and C hidden, A gets the selection. The current item must still be a child
        // of the list here, so this has to run before the item is destroyed.
        FrameId n = pNext(current);
        while (n && !FrIsVisible(n)) n = pNext(n);
        if (!n) {
            n = pPrev(current);
            while (n && !FrIsVisible(n)) n = pPrev(n);
        }
        if (n)
            Select(FrGetChildId(n));
        else
            Clear();
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case CTLFRAMELIST_CLEAR:
            case CTLFRAMELIST_CLEARSELECTION:
                Clear();
                break;
            case CTLFRAMELIST_REMOVEITEM:
                pItem(frame, static_cast<uint32_t>(w));
                if (hasSelection && selectedChildId == static_cast<uint32_t>(w)) MoveSelection();
                break;
            case CTLFRAMELIST_SHOWITEM: {
                const auto* s = reinterpret_cast<const CtlFrameListShow*>(w);
                ASSERTMSG(s != nullptr, "CtlFrameList: null show record");
                pItem(frame, s->childId);
                if (!s->shown && hasSelection && selectedChildId == s->childId) MoveSelection();
                break;
            }
            case CTLFRAMELIST_GETSELECTION: {
                auto* out = pOut<CtlFrameListSelection>(l);
                out->hasSelection = hasSelection;
                out->childId = selectedChildId;
                break;
            }
            case CTLFRAMELIST_SELECT: {
                const auto childId = static_cast<uint32_t>(w);
                ASSERTMSG(FrIsVisible(pItem(frame, childId)),
                          "CtlFrameList: selecting a hidden item");
                Select(childId);
                break;
            }
        }
    }

    // True when the notification is the selecting list's own.
    bool ChildNotify(const FrameNotify* n) {
        switch (n->code) {
            case 7:  // the item asks for the selection
                Select(n->childId);
                // On true CtlFrameListSelectProc stops, so the base does not pass this on to the
                // parent as an item notification.
                return true;
            case 6:  // the selected item lost its right to be selected
                if (hasSelection && selectedChildId == n->childId) MoveSelection();
                return true;
            case FR_NOTIFY_DESTROYED:
                // An item destroyed directly (not through message 66) while
                // selected: the selection must not name a frame that is gone.
                if (hasSelection && selectedChildId == n->childId) {
                    // While the list itself is being destroyed, the flag is just dropped; moving
                    // on would select one dying item after the other.
                    if (FrIsDestroying(frame))
                        hasSelection = 0;
                    else
                        MoveSelection();
                }
                return false;
        }
        return false;
    }
};

}  // namespace

uint32_t CtlFrameListProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CFrameList>::Proc(msg, w, l);
}

uint32_t CtlFrameListSelectProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        if (CtlInstanceGet<CFrameListSelect>(msg)->ChildNotify(
                reinterpret_cast<const FrameNotify*>(w)))
            return 0;
    } else if (msg->msgId == CTLFRAMELIST_ADDITEM) {
        // The base creates the item first; the first item of an empty list
        // may then become the selection.
        const FrameId list = msg->frameId;
        const uint32_t r = FrDefProc(msg, w, l);
        if (!FrIsValid(list) || !FrTestStyle(list, CTLFRAMELIST_STYLE_AUTOSELECT)) return r;
        // The same frame as first and last means exactly one item, so the new item has no others
        // beside it.
        const FrameId first = pFirst(list);
        if (first && first == pLast(list))
            CtlInstanceGet<CFrameListSelect>(msg)->Select(FrGetChildId(first));
        return r;
    }
    return CtlInstance<CFrameListSelect>::Proc(msg, w, l);
}

FrameId CtlQuery65Args4(FrameId frame, uint32_t style, uint32_t childId, FrameProc proc,
                        FrWord createParam) {
    CtlFrameListAddItem a{style, childId, proc, createParam};
    // Stays 0 if the frame does not answer the message.
    uint32_t result = 0;
    FrSendMsg(frame, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&a),
              reinterpret_cast<FrWord>(&result));
    return result;
}

// outFrame and outChildId may each be null. childId matters only for the next and previous modes.
void CtlSend67Args4(FrameId frame, uint32_t mode, uint32_t childId, FrameId* outFrame,
                    uint32_t* outChildId) {
    CtlFrameListWalk walk{mode, childId, outFrame, outChildId};
    FrSendMsg(frame, CTLFRAMELIST_WALK, reinterpret_cast<FrWord>(&walk), 0);
}

void CtlSend68Args4(FrameId frame, uint32_t mode, uint32_t childId, FrameId* outFrame,
                    uint32_t* outChildId) {
    CtlFrameListWalk walk{mode, childId, outFrame, outChildId};
    FrSendMsg(frame, CTLFRAMELIST_WALKSHOWN, reinterpret_cast<FrWord>(&walk), 0);
}

FrameId CtlQuery69W(FrameId frame, uint32_t childId) {
    uint32_t result = 0;
    FrSendMsg(frame, CTLFRAMELIST_GETITEM, childId, reinterpret_cast<FrWord>(&result));
    return result;
}

void CtlFrameListGetItemRect(FrameId frame, uint32_t childId, float out[4]) {
    ASSERTMSG(out != nullptr, "CtlFrameList: null result pointer");
    out[0] = out[1] = out[2] = out[3] = 0;
    FrSendMsg(frame, CTLFRAMELIST_GETITEMRECT, childId, reinterpret_cast<FrWord>(out));
}

uint32_t CtlQuery71(FrameId frame) {
    uint32_t result = 0;
    FrSendMsg(frame, CTLFRAMELIST_ISEMPTY, 0, reinterpret_cast<FrWord>(&result));
    return result;
}

uint32_t CtlQuery72W(FrameId frame, uint32_t childId) {
    uint32_t result = 0;
    FrSendMsg(frame, CTLFRAMELIST_ISITEMSHOWN, childId, reinterpret_cast<FrWord>(&result));
    return result;
}

// otherChildId is read only for the modes that place the item after or before another.
void CtlSend73Args3(FrameId frame, uint32_t childId, uint32_t mode, uint32_t otherChildId) {
    CtlFrameListMove m{childId, mode, otherChildId};
    FrSendMsg(frame, CTLFRAMELIST_MOVEITEM, reinterpret_cast<FrWord>(&m), 0);
}

void CtlSend74(FrameId frame) { FrSendMsg(frame, CTLFRAMELIST_SORT, 0, 0); }
void CtlSend76W(FrameId frame, FrWord value) { FrSendMsg(frame, 76, value, 0); }
void CtlSend78W(FrameId frame, FrWord value) { FrSendMsg(frame, 78, value, 0); }

void CtlSend79Args2(FrameId frame, uint32_t childId, uint32_t shown) {
    CtlFrameListShow s{childId, shown};
    FrSendMsg(frame, CTLFRAMELIST_SHOWITEM, reinterpret_cast<FrWord>(&s), 0);
}

void CtlSend80(FrameId frame) { FrSendMsg(frame, CTLFRAMELIST_CLEARSELECTION, 0, 0); }

// A plain list does not handle this message, so s stays zero and reads as no selection. childId is
// written in either case and means something only when the result is nonzero.
uint32_t CtlFrameListGetSelection(FrameId frame, uint32_t* childId) {
    ASSERTMSG(childId != nullptr, "CtlFrameList: null result pointer");
    CtlFrameListSelection s{0, 0};
    FrSendMsg(frame, CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&s));
    *childId = s.childId;
    return s.hasSelection;
}

void CtlSend82W(FrameId frame, uint32_t childId) {
    FrSendMsg(frame, CTLFRAMELIST_SELECT, childId, 0);
}
