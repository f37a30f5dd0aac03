/*
 * Runs a drop-down list: a field that shows the selected label, and a popup child that exists only
 * while the list is open and holds its own rows made from the items. CtlDropListProc creates the
 * CDropList, then sends class messages to pClassMsg and the rest to pSystemMsg. Each label is
 * decoded on request, and its answer brings a sort, a repaint and a new size. Choices by key,
 * mouse or popup notification meet in pUserSelect. A notified parent may destroy the frame, which
 * is why FrIsValid is tested before work goes on.
 */
#include "Engine/Controls/CtlDropList.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNone = ~0u;
constexpr uint32_t kTypedMax = 32;
// No flag records that the list is open: it is open while a child with this id exists.
constexpr uint32_t kPopupId = 0;

enum : uint32_t {
    kEscape = 9,
    kReturn = 20,
    kSpace = 21,
    kDown = 28,
    kLeft = 29,
    kRight = 30,
    kUp = 31,
    kNumpadEnter = 105,
};

// One entry, owned by CDropList::items. The array holds pointers, so sorting moves those alone and
// the item itself stays in place.
struct CItem {
    // Compared with the word of a decoding answer. Each new request replaces it, so an answer to
    // an older request finds no item.
    uint32_t requestId;
    uint32_t textStart;  // ~0 while the label is not decoded
    uint32_t value;
    Array<char16_t> text{ArrayStep{128}};  // encoded words and 0, then the decoded label and 0
    uint32_t enabled;

    bool Decoded() const { return textStart != kNone; }
    const char16_t* Label() const { return text.Data() + textStart; }
};

// State of one list, kept in the frame's instance word from FR_MSG_CREATE to FR_MSG_DESTROY.
struct CDropList {
    Array<CItem*> items{ArrayStep{8}};
    // The prefix typed so far, with no terminating 0: typedCount gives its length and returns to 0
    // when the timer fires.
    char16_t typed[kTypedMax] = {};
    uint32_t typedCount = 0;
    float popupMaxHeight = 2000.0f;
    // An index into items or kNone. It names a position, so pSort rewrites it when the item moves.
    uint32_t selected = kNone;
    CtlDropListCompareProc compareProc = nullptr;
};

// One counter of label requests shared by every drop-down list.
uint32_t pNextRequestId() {
    static uint32_t next = 0;
    return next++;
}

CDropList* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlDropList: no instance");
    return reinterpret_cast<CDropList*>(*msg->instance);
}

FrameId pPopup(FrameId frame) { return FrGetChild(frame, kPopupId); }

// Where lastAllowed permits it, kNone stands for the last item: with 5 items ~0 becomes 4. On an
// empty list 0 - 1 gives ~0 again and the assertion fails, so CTLDROPLIST_SELECT takes that case
// out beforehand.
uint32_t pIndex(const CDropList* d, uint32_t index, bool lastAllowed) {
    if (lastAllowed && index == kNone) index = d->items.Count() - 1;
    ASSERTMSG(index < d->items.Count(), "CtlDropList");
    return index;
}

void pRequest(FrameId frame, CItem* it) {
    // Stored before the request goes out, and pAdd appends the item before calling here, so
    // pDecoded can find it however soon the answer comes.
    it->requestId = pNextRequestId();
    FrRequestText(frame, it->text.Data(), it->requestId);
}

// The item goes to the end without a sort, because an undecoded label has no order yet; pDecoded
// sorts once the text is there.
void pAdd(FrameId frame, CDropList* d, EncodedText label, uint32_t value, uint32_t enabled) {
    ASSERTMSG(label != nullptr, "CtlDropList");
    auto* it = new (MemAlloc(sizeof(CItem), 0, __FILE__, __LINE__)) CItem{};
    it->textStart = kNone;
    it->value = value;
    it->enabled = enabled;
    // The words are copied with their 0, so the caller's string need not outlive the call and a
    // language change can request the same label again.
    it->text.Append(label, StrLenW(label) + 1);
    d->items.Append(it);
    pRequest(frame, it);
}

void pFreeItems(CDropList* d) {
    for (CItem* it : d->items) {
        // The items were built by placement new in MemAlloc memory, so the destructor and MemFree
        // are called by hand, in this order.
        it->~CItem();
        MemFree(it);
    }
    d->items.Clear();
}

// Item a must come after item b; undecoded labels never order.
bool pAfter(const CDropList* d, const CItem* a, const CItem* b) {
    if (!a->Decoded() || !b->Decoded()) return false;
    return d->compareProc(a->Label(), a->value, b->Label(), b->value) != 0;
}

// In-place quicksort: middle pivot, the smaller side next, the larger kept
// on a stack. The selection stays on the same item wherever it moves.
void pSort(CDropList* d) {
    const uint32_t n = d->items.Count();
    if (!d->compareProc || n < 2) return;
    // Remembered by pointer, since the index means nothing once entries have moved.
    CItem* const selectedItem = d->selected != kNone ? d->items[d->selected] : nullptr;
    CItem** v = d->items.Data();
    // After each push the loop goes on with a range at most half as long, so 32-bit counts cannot
    // fill the 64 entries.
    std::pair<uint32_t, uint32_t> stack[64];
    uint32_t depth = 0;
    stack[depth++] = {0, n - 1};
    while (depth) {
        auto [lo, hi] = stack[--depth];
        while (lo < hi) {
            // The middle entry becomes the pivot and is parked at lo: for lo 2 and hi 7 it comes
            // from index 4.
            std::swap(v[lo], v[lo + (hi - lo) / 2]);
            const CItem* pivot = v[lo];
            uint32_t i = lo + 1, j = hi;
            for (;;) {
                while (i <= hi && !pAfter(d, v[i], pivot)) ++i;
                while (j > lo && !pAfter(d, pivot, v[j])) --j;
                if (i >= j) break;
                std::swap(v[i], v[j]);
                ++i;
                --j;
            }
            // j has stopped on an entry that the pivot must follow, or on lo, so this swap puts
            // the pivot between the two sides.
            std::swap(v[lo], v[j]);
            // Left [lo, j - 1], right [j + 1, hi].
            const uint32_t leftSize = j - lo, rightSize = hi - j;
            // Sides of one entry or none need no work and are dropped. With lo 0, hi 9 and j 3 the
            // sizes are 3 and 6: {4, 9} is pushed and the loop goes on with 0 to 2.
            if (leftSize < rightSize) {
                if (rightSize > 1) stack[depth++] = {j + 1, hi};
                if (leftSize < 2) break;
                hi = j - 1;
            } else {
                if (leftSize > 1) stack[depth++] = {lo, j - 1};
                if (rightSize < 2) break;
                lo = j + 1;
            }
        }
    }
    if (selectedItem) {
        for (uint32_t k = 0; k < n; ++k)
            if (v[k] == selectedItem) d->selected = k;
    }
}

// Asked of the list's own frame, so a handler pushed on top can supply the popup's procedure and
// offsets. If none answers, info keeps its initial values.
CtlDropListPopupInfo pPopupInfo(FrameId frame) {
    CtlDropListPopupInfo info{};
    FrSendMsg(frame, CTLDROPLIST_GETPOPUPINFO, 0, reinterpret_cast<FrWord>(&info));
    return info;
}

// Takes a point in the popup's own coordinates. outRow is preset to kNone, which comes back when
// the popup reports no row.
uint32_t pRowAt(FrameId popup, float x, float y) {
    CtlListHitTest h{x, y, kNone, kNone};
    FrSendMsg(popup, CTLLIST_HITTEST, reinterpret_cast<FrWord>(&h), 0);
    return h.outRow;
}

// Pushed onto the popup so that its highlighted row follows the mouse while no button is held.
// CDropList::selected is not touched here.
uint32_t pCtlDropListHoverProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_MOVE) {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (m->buttons == 0) {
            const uint32_t row = pRowAt(msg->frameId, m->x, m->y);
            if (row != kNone) FrSendMsg(msg->frameId, CTLLIST_SELECT, row, 0);
        }
    }
    return FrDefProc(msg, w, l);
}

// The caller makes sure that no popup exists yet. Rows are added in the order of items, which lets
// a row number serve as an item index when a choice comes back.
void pOpen(FrameId frame, CDropList* d) {
    ASSERTMSG(pPopup(frame) == 0, "CtlDropList");
    const CtlDropListPopupInfo info = pPopupInfo(frame);
    const FrameId popup =
        FrCreate(frame, FRAME_STYLE_POPUP | FRAME_STYLE_TOPLEVEL | FRAME_STYLE_RELAYOUT_PARENT,
                 kPopupId, info.proc ? info.proc : CtlDropListPopupProc, 0, nullptr);
    if (!FrIsValid(popup)) return;
    FrPushHandler(popup, pCtlDropListHoverProc, 0);
    const uint32_t oneLine =
        FrTestStyle(frame, CTLDROPLIST_STYLE_ONELINE) ? CTLLIST_CELL_TEXTOPT : 0;
    for (const CItem* it : d->items) {
        CtlListField f{};
        f.mask = CTLLIST_FIELD_TEXT | CTLLIST_FIELD_FLAGS;
        f.flags = (it->enabled ? 0 : CTLLIST_CELL_DISABLED) | oneLine;
        // Data() points at the encoded words, and their 0 ends the string before any decoded
        // label, so the popup is given the encoded form.
        f.text = it->text.Data();
        FrSendMsg(popup, CTLLIST_ADDROW, reinterpret_cast<FrWord>(&f), 0);
    }
    if (d->selected != kNone) FrSendMsg(popup, CTLLIST_SELECT, d->selected, 0);
}

// Does nothing when the list is closed. The parent hears of the closing from the
// FR_NOTIFY_DESTROYED branch, not from here, and may destroy the frame then, hence the test before
// the actions are unbound.
void pClose(FrameId frame) {
    const FrameId popup = pPopup(frame);
    if (!popup) return;
    FrDestroy(popup);
    if (FrIsValid(frame) && FrTestStyle(frame, CTL_STYLE_TABSTOP)) FrUnbindAllActions(frame);
}

// The user chose an item: repaint, tell the parent, follow in the popup.
void pUserSelect(FrameId frame, CDropList* d, uint32_t index) {
    if (index == d->selected) return;
    // Stored before the notification, so a parent that asks for the selection while handling it
    // gets the new index.
    d->selected = index;
    FrInvalidate(frame);
    FrNotifyParent(frame, CTLDROPLIST_NOTIFY_SELECTED, index, 0);
    // If the parent destroyed the frame while handling the notification, d is gone too.
    if (!FrIsValid(frame)) return;
    if (FrameId popup = pPopup(frame)) FrSendMsg(popup, CTLLIST_SELECT, index, 0);
}

void pLayoutPopup(FrameId frame, CDropList* d, const FrameLayoutMsg* lm) {
    const FrameId popup = pPopup(frame);
    if (!popup) return;
    const CtlDropListPopupInfo info = pPopupInfo(frame);
    const FrameRect& r = lm->frameRect;
    const float ph = FrMeasure(popup, FrSize{r.right - r.left, d->popupMaxHeight}).height;
    // A frame 200 wide with leftInset 4 and extraWidth 10 gets a popup 206 wide that begins 4
    // further right.
    const FrSize size{r.right - r.left - info.leftInset + info.extraWidth, ph};
    FrPoint corner{r.left + info.leftInset, r.bottom - ph + info.offsetBelow};
    // y grows upward: the popup hangs under the bottom edge unless its lower corner would fall
    // below 0 in the space of frame 0, and then it stands on the top edge. With bottom 0, height
    // 120, no offset and a frame whose origin maps to y 100, the corner maps to -20 and the popup
    // goes above.
    if (FrMapPoint(frame, corner, 0).y < 0) corner.y = r.top + info.offsetAbove;
    FrSetPosition(popup, corner, size);
}

void pMeasure(FrameId frame, CDropList* d, const FrameMeasureMsg* m) {
    const float line = FrGetFontHeight(frame);
    // One line height is the least width, and also the width while no label is decoded.
    float width = line;
    const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
    // All decoded labels count, not just the selected one, so a change of selection leaves the
    // width alone.
    for (const CItem* it : d->items) {
        if (!it->Decoded()) continue;
        width = std::max(
            width,
            FrMeasureText(frame, it->Label(), ~0u, rect, 0, FR_TEXT_FRAME_STYLE, 0, nullptr).width);
    }
    m->size[0] = width;
    m->size[1] = line;
}

void pPaint(FrameId frame, CDropList* d, const FramePaintInfo* info) {
    // Layer 6 is where the default answer to CTLDROPLIST_DRAWTEXT puts its text, so other layers
    // need no request.
    if (d->selected == kNone || !(info->layerMask & (1u << 6))) return;
    const CItem* it = d->items[d->selected];
    if (!it->Decoded()) return;
    CtlDrawTextMsg t{};
    t.text = it->Label();
    t.length = -1;
    t.rect[2] = info->width;
    t.rect[3] = info->height;
    // Sent to the frame itself, so a handler on top can draw the label its own way; otherwise
    // pClassMsg adds it as plain content.
    FrSendMsg(frame, CTLDROPLIST_DRAWTEXT, reinterpret_cast<FrWord>(&t), 0);
}

void pTypeAhead(FrameId frame, CDropList* d, uint32_t action, uint32_t* candidate) {
    // The action code itself serves as the character, except for Space, whose 21 becomes 32. Once
    // 32 characters are held, further ones are ignored.
    if (d->typedCount < kTypedMax)
        d->typed[d->typedCount++] = static_cast<char16_t>(action == kSpace ? 32 : action);
    // Each key searches again from the first item with the whole prefix: D and then E looks for a
    // label beginning with DE. Without a match the candidate stays at the current selection.
    for (uint32_t i = 0; i < d->items.Count(); ++i) {
        char16_t label[kTypedMax];
        CtlDropListMsg71(frame, i, kTypedMax, label);
        if (StrCmpIW(label, d->typed, d->typedCount) == 0) {
            *candidate = i;
            break;
        }
    }
    // The timer is started afresh, so the interval runs from the last key and the prefix lives on
    // while typing continues.
    FrKillTimer(frame, 0);
    FrSetTimer(frame, 0, 1.0f);
}

// Returns 1 when the key was handled.
uint32_t pKey(FrameId frame, CDropList* d, uint32_t action) {
    const bool open = pPopup(frame) != 0;
    const uint32_t count = d->items.Count();
    uint32_t candidate = d->selected;
    switch (action) {
        case kEscape:
        case kReturn:
        case kNumpadEnter:
            // While closed the key is left to FrDefProc. While open, these keys only close the
            // popup: each arrow step has already been stored by pUserSelect, so nothing is left to
            // apply or take back.
            if (!open) return 0;
            pClose(frame);
            return 1;
        case kDown:
        case kRight:
            if (!open) {
                pOpen(frame, d);
                if (FrIsValid(frame)) FrNotifyParent(frame, CTLDROPLIST_NOTIFY_OPENED, 0, 0);
                return 1;
            }
            // Stops at the end instead of wrapping: with 4 items and 3 selected, min(4, 3) keeps
            // 3. With no selection the first item is taken.
            if (count) candidate = d->selected == kNone ? 0 : std::min(d->selected + 1, count - 1);
            break;
        case kUp:
        case kLeft:
            if (!open) return 0;
            // With no selection, moving up begins at the last item.
            if (d->selected == kNone)
                candidate = count ? count - 1 : kNone;
            else if (d->selected > 0)
                candidate = d->selected - 1;
            break;
        default:
            if (!open || !FrTestStyle(frame, CTL_STYLE_TABSTOP)) return 0;
            pTypeAhead(frame, d, action, &candidate);
            break;
    }
    if (candidate != d->selected) pUserSelect(frame, d, candidate);
    return 1;
}

// Finds the item by request id. An answer that matches none is ignored, as after a clear or a
// newer request.
void pDecoded(FrameId frame, CDropList* d, const FrTextDecodedMsg* m) {
    for (CItem* it : d->items) {
        if (it->requestId != m->word) continue;
        ASSERTMSG(!it->Decoded(), "CtlDropList");
        it->textStart = it->text.Count();
        it->text.Append(m->text, StrLenW(m->text) + 1);
        // This label can be ordered only from now on. The sort may rearrange the array that the
        // loop is walking, so the function must return afterwards.
        pSort(d);
        FrInvalidate(frame);
        FrUpdateSize(frame);
        return;
    }
}

// Cuts each label back to its encoded words and requests it under a new id. The old order stands
// until the answers arrive, each of which sorts again.
void pLocaleChanged(FrameId frame, CDropList* d) {
    for (CItem* it : d->items) {
        if (it->text.Empty()) continue;
        if (it->Decoded()) it->text.SetCount(it->textStart);
        it->textStart = kNone;
        pRequest(frame, it);
    }
}

uint32_t* pOut(FrWord p) {
    ASSERTMSG(p != 0, "CtlDropList: null out pointer");
    return reinterpret_cast<uint32_t*>(p);
}

uint32_t pClassMsg(FrameMsg* msg, CDropList* d, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLDROPLIST_ADDITEM:
        case CTLDROPLIST_ADDDISABLEDITEM: {
            const auto* a = reinterpret_cast<const CtlDropListAdd*>(w);
            ASSERTMSG(a != nullptr, "CtlDropList");
            pAdd(frame, d, a->label, a->value, msg->msgId == CTLDROPLIST_ADDITEM ? 1 : 0);
            return 0;
        }
        case CTLDROPLIST_CLEAR:
            pClose(frame);
            pFreeItems(d);
            d->selected = kNone;
            FrInvalidate(frame);
            FrUpdateSize(frame);
            return 0;
        case CTLDROPLIST_CLOSE:
            pClose(frame);
            return 0;
        case CTLDROPLIST_GETCOUNT:
            *pOut(w) = d->items.Count();
            return 0;
        case CTLDROPLIST_GETSELECTION:
            *pOut(w) = d->selected;
            return 0;
        case CTLDROPLIST_GETTEXT: {
            const auto* g = reinterpret_cast<const CtlDropListGetText*>(w);
            ASSERTMSG(g != nullptr && g->buffer != nullptr, "CtlDropList");
            const CItem* it = d->items[pIndex(d, g->index, false)];
            // A size of 0 has no room even for the terminator, and size - 1 below would wrap
            // around.
            if (g->size == 0) return 0;
            const char16_t* s = it->Decoded() ? it->Label() : u"";
            // A label of 40 characters in a buffer of 32 gives 31 characters and the 0; an
            // undecoded one gives an empty string.
            const uint32_t n = std::min(StrLenW(s), g->size - 1);
            std::copy(s, s + n, g->buffer);
            g->buffer[n] = 0;
            return 0;
        }
        case CTLDROPLIST_GETVALUE: {
            auto* v = reinterpret_cast<CtlDropListValue*>(w);
            ASSERTMSG(v != nullptr, "CtlDropList");
            v->value = d->items[pIndex(d, v->index, false)]->value;
            return 0;
        }
        case CTLDROPLIST_OPEN:
            if (pPopup(frame)) return 0;
            pOpen(frame, d);
            if (FrIsValid(frame) && FrTestStyle(frame, CTL_STYLE_TABSTOP)) {
                // With the tab-stop style the list takes the keys while it is open; pClose and the
                // FR_NOTIFY_DESTROYED branch give them back.
                FrBindAllActions(frame, FR_BIND_HIGH_PRIORITY);
                FrSetFocus(frame);
            }
            return 0;
        case CTLDROPLIST_SETMAXHEIGHT: {
            ASSERTMSG(w != 0, "CtlDropList");
            std::memcpy(&d->popupMaxHeight, reinterpret_cast<const void*>(w), 4);
            if (pPopup(frame)) FrInvalidateLayout(frame);
            return 0;
        }
        case CTLDROPLIST_SELECT: {
            uint32_t index = static_cast<uint32_t>(w);
            // On an empty list kNone is kept and means no selection; otherwise it is turned into
            // the last index.
            if (!(index == kNone && d->items.Empty())) index = pIndex(d, index, true);
            if (index == d->selected) return 0;
            // Unlike pUserSelect, a selection set by message sends no notification to the parent.
            d->selected = index;
            FrInvalidate(frame);
            if (FrameId popup = pPopup(frame)) FrSendMsg(popup, CTLLIST_SELECT, index, 0);
            return 0;
        }
        case CTLDROPLIST_SETCOMPARE: {
            const auto proc = reinterpret_cast<CtlDropListCompareProc>(w);
            if (proc == d->compareProc) return 0;
            d->compareProc = proc;
            // With a null procedure pSort returns at once and the items keep the order they have.
            pSort(d);
            FrInvalidate(frame);
            return 0;
        }
        case CTLDROPLIST_SETVALUE: {
            const auto* v = reinterpret_cast<const CtlDropListValue*>(w);
            ASSERTMSG(v != nullptr, "CtlDropList");
            d->items[pIndex(d, v->index, true)]->value = v->value;
            return 0;
        }
        case CTLDROPLIST_DRAWTEXT: {
            const auto* t = reinterpret_cast<const CtlDrawTextMsg*>(w);
            FrContentAddText(frame, t->text, static_cast<uint32_t>(t->length), t->rect,
                             t->layoutOptions, FR_TEXT_FRAME_STYLE, t->styleFlags, 0, t->record,
                             t->items, 6);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pSystemMsg(FrameMsg* msg, CDropList* d, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (r->partCode != 0) break;
            // The button is a square at the right end, as wide as the rectangle is high: one from
            // 0 to 100 and 20 high gives a button from 80 to 100 and a field from 0 to 80.
            const float h = r->rect[3] - r->rect[1];
            const float button[4] = {r->rect[2] - h, r->rect[1], r->rect[2], r->rect[3]};
            const float field[4] = {r->rect[0], r->rect[1], r->rect[2] - h, r->rect[3]};
            if (pPopup(frame))
                CtlPaintSolidRect(frame, button, 128, 128, 255, 255, r->layer, nullptr);
            else
                CtlPaintSolidRect(frame, button, 64, 64, 64, 255, r->layer, nullptr);
            CtlPaintSolidRect(frame, field, 32, 32, 32, 255, r->layer, r->outItem);
            return 0;
        }
        case FR_MSG_PAINT:
            pPaint(frame, d, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_GET_MARGINS:
            *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 16, 0};
            return 0;
        case FR_MSG_ACTION_DOWN:
            // A 0 from pKey lets the key go on to the base, which is how Tab reaches CtlDefProc
            // while the list is closed.
            if (pKey(frame, d, reinterpret_cast<const FrameActionMsg*>(w)->action)) return 1;
            break;
        case FR_MSG_FOCUS:
            if (w == 0) pClose(frame);
            FrInvalidate(frame);
            break;
        case FR_MSG_SHOW_CHANGED:
            if (w == 0) pClose(frame);
            break;
        case FR_MSG_MOUSE_DOWN:
            if (reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) {
                if (pPopup(frame)) {
                    pClose(frame);
                } else {
                    pOpen(frame, d);
                    if (!FrIsValid(frame)) return 0;
                    FrNotifyParent(frame, CTLDROPLIST_NOTIFY_OPENED, 0, 0);
                }
                if (!FrIsValid(frame)) return 0;
            }
            break;
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            const FrameId popup = pPopup(frame);
            if ((m->buttons & 1) && popup) {
                // A press that opened the list can be dragged into the popup. These moves arrive
                // at the list in its own coordinates, so the point is mapped first.
                const FrPoint p = FrMapPoint(frame, FrPoint{m->x, m->y}, popup);
                const uint32_t row = pRowAt(popup, p.x, p.y);
                if (row != kNone) FrSendMsg(popup, CTLLIST_SELECT, row, 0);
            }
            break;
        }
        case FR_MSG_MOUSE_UP: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            const FrameId popup = pPopup(frame);
            if (m->button != 0 || !popup) break;
            const FrPoint p = FrMapPoint(frame, FrPoint{m->x, m->y}, popup);
            const uint32_t row = pRowAt(popup, p.x, p.y);
            // Releasing away from the rows leaves the popup open, so a plain click on the field
            // opens the list and keeps it open.
            if (row == kNone) break;
            pUserSelect(frame, d, row);
            if (!FrIsValid(frame)) return 0;
            pClose(frame);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != kPopupId) break;
            if (n->code == FR_NOTIFY_CREATED || n->code == FR_NOTIFY_DESTROYED) {
                // The button's colour depends on the popup, and the new layout is what places the
                // popup through pLayoutPopup.
                FrInvalidate(frame);
                FrInvalidateLayout(frame);
            }
            if (n->code == FR_NOTIFY_DESTROYED) {
                // The popup may go without a close (a press elsewhere closes
                // popups): the keys stop coming here with it.
                if (FrTestStyle(frame, CTL_STYLE_TABSTOP)) FrUnbindAllActions(frame);
                FrNotifyParent(frame, CTLDROPLIST_NOTIFY_CLOSED, 0, 0);
                if (!FrIsValid(frame)) return 0;
            } else if (n->code == CTLLIST_NOTIFY_ACTIVATE || n->code == CTLLIST_NOTIFY_CONTEXT) {
                const uint32_t row = reinterpret_cast<const CtlListActivate*>(n->word1)->row;
                if (row < d->items.Count()) pUserSelect(frame, d, row);
                if (!FrIsValid(frame)) return 0;
                pClose(frame);
            }
            break;
        }
        case FR_MSG_LAYOUT:
            pLayoutPopup(frame, d, reinterpret_cast<const FrameLayoutMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MEASURE: {
            // The default runs first because pMeasure must have the last word on the size.
            const uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, d, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED:
            pDecoded(frame, d, reinterpret_cast<const FrTextDecodedMsg*>(w));
            break;
        case FR_MSG_TIMER:
            FrKillTimer(frame, 0);
            d->typedCount = 0;
            break;
        case FR_MSG_LOCALE_CHANGED:
            pLocaleChanged(frame, d);
            break;
    }
    return FrDefProc(msg, w, l);
}

void pCreate(FrameId frame, CDropList* d, FrWord param) {
    if (param) {
        // A run of EncodedText strings, each with its 0, ended by an empty one.
        for (auto s = reinterpret_cast<EncodedText>(param); *s; s += StrLenW(s) + 1)
            pAdd(frame, d, s, 0, 1);
        // Set directly, so the parent gets no notification for this first selection.
        if (!d->items.Empty()) d->selected = 0;
    }
    FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
}

}  // namespace

// Class queries, start and stop are answered before pGet, which asserts an instance that exists
// only between creation and destruction.
uint32_t CtlDropListProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlDropList: instance already present");
            auto* d = new (MemAlloc(sizeof(CDropList), 0, __FILE__, __LINE__)) CDropList{};
            *msg->instance = reinterpret_cast<uintptr_t>(d);
            // The instance is stored before this call, so a message raised while the first items
            // are added finds it.
            pCreate(msg->frameId, d, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CDropList* d = pGet(msg);
                pFreeItems(d);
                d->~CDropList();
                MemFree(d);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CDropList* d = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, d, w, l);
    return pSystemMsg(msg, d, w, l);
}

// Popup used when CTLDROPLIST_GETPOPUPINFO names no procedure: a list control whose part 0 is
// opaque black.
uint32_t CtlDropListPopupProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlListProc;
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (r->partCode != 0) break;
            CtlPaintSolidRect(msg->frameId, r->rect, 0, 0, 0, 255, r->layer, r->outItem);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

void CtlDropListAddItem(FrameId frame, EncodedText label, uint32_t value) {
    ASSERTMSG(label != nullptr, "CtlDropList");
    CtlDropListAdd a{label, value};
    FrSendMsg(frame, CTLDROPLIST_ADDITEM, reinterpret_cast<FrWord>(&a), 0);
}

void CtlDropListAddDisabledItem(FrameId frame, EncodedText label, uint32_t value) {
    ASSERTMSG(label != nullptr, "CtlDropList");
    CtlDropListAdd a{label, value};
    FrSendMsg(frame, CTLDROPLIST_ADDDISABLEDITEM, reinterpret_cast<FrWord>(&a), 0);
}

uint32_t CtlQuery68P(FrameId frame) {
    uint32_t n = 0;
    FrSendMsg(frame, CTLDROPLIST_GETCOUNT, reinterpret_cast<FrWord>(&n), 0);
    return n;
}

uint32_t CtlQuery70P(FrameId frame) {
    // Preset, so an unanswered query reads as no selection.
    uint32_t s = kNone;
    FrSendMsg(frame, CTLDROPLIST_GETSELECTION, reinterpret_cast<FrWord>(&s), 0);
    return s;
}

void CtlDropListMsg71(FrameId frame, uint32_t index, uint32_t size, char16_t* buffer) {
    CtlDropListGetText g{index, size, buffer};
    FrSendMsg(frame, CTLDROPLIST_GETTEXT, reinterpret_cast<FrWord>(&g), 0);
}

uint32_t CtlQuery72Args(FrameId frame, uint32_t index) {
    CtlDropListValue v{index, 0};
    FrSendMsg(frame, CTLDROPLIST_GETVALUE, reinterpret_cast<FrWord>(&v), 0);
    return v.value;
}

uint32_t CtlSend73(FrameId frame) { return FrSendMsg(frame, CTLDROPLIST_OPEN, 0, 0); }
uint32_t CtlSend67(FrameId frame) { return FrSendMsg(frame, CTLDROPLIST_CLOSE, 0, 0); }

// heightWord carries the bits of a float, which the handler copies unchanged: 0x43480000 sets a
// limit of 200.0.
uint32_t CtlSend74Args1(FrameId frame, uint32_t heightWord) {
    return FrSendMsg(frame, CTLDROPLIST_SETMAXHEIGHT, reinterpret_cast<FrWord>(&heightWord), 0);
}

uint32_t CtlSend76W(FrameId frame, CtlDropListCompareProc compare) {
    return FrSendMsg(frame, CTLDROPLIST_SETCOMPARE, reinterpret_cast<FrWord>(compare), 0);
}

// An index of ~0 stands for the last item in the current order.
uint32_t CtlDropListSetItemValue(FrameId frame, uint32_t index, uint32_t value) {
    CtlDropListValue v{index, value};
    return FrSendMsg(frame, CTLDROPLIST_SETVALUE, reinterpret_cast<FrWord>(&v), 0);
}

uint32_t CtlDropListIsOpen(FrameId frame) {
    ASSERTMSG(frame != 0, "CtlDropList");
    return pPopup(frame) != 0 ? 1 : 0;
}
