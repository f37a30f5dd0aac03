/*
 * Adds word suggestions to an edit by standing in front of CtlEditProc, its base procedure. The
 * words live in a hash owned by the instance; the list is a child frame that exists only while
 * open, so looking up the child is the test for open. A change notification filters or opens the
 * list and may complete the text, Up and Down walk the list, and a chosen item replaces the text.
 * The typed field keeps the text of the last change as it was before completion; it decides
 * whether to complete and what stepping past the end restores.
 */
#include "Engine/Controls/CtlEditAutoComplete.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/StrKey.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"

namespace {

constexpr uint32_t kKeyDown = 28;
constexpr uint32_t kKeyUp = 31;
constexpr uint32_t kListStyle = 0x8128;
constexpr uint32_t kItemStyle = 0x3801;  // created hidden; chosen on mouse-up, one line, hover

// One suggestion: the key is the word (case-insensitive), kept as given first.
struct CtlEditAcWord : CStrKey {
    // Mark used by pSetWords: words that do not carry the new set's mark are dropped.
    uint32_t generation = 0;
    // Names the word's item in the list. It stays the same when a later set contains the word
    // again, so an open list keeps that item.
    uint32_t itemId = 0;
    HashNode<CtlEditAcWord> node;
};

// The records carry a vtable (CStrKey), so offsetof is only conditionally
// supported; both compilers in use give the plain member offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t kWordNodeOffset = static_cast<uint32_t>(offsetof(CtlEditAcWord, node));
#pragma GCC diagnostic pop

struct CAutoComplete {
    FrameId frame = 0;
    Array<char16_t> typed{ArrayStep{128}};
    uint32_t nextId = 0;
    // The hash links records through their node member at this offset; the records are allocated
    // one by one and belong to this struct.
    Hash<CtlEditAcWord, CStrKey> words{kWordNodeOffset};
    uint32_t generation = 0;

    // typed holds its 0 from the start, so Count() - 1 is 0 for no text instead of wrapping
    // around.
    CAutoComplete() { typed.Append(u'\0'); }
    ~CAutoComplete() {
        // A record is unlinked before it is deleted, because its hash node lies inside it.
        while (CtlEditAcWord* w = words.Head()) {
            words.Remove(w);
            delete w;
        }
    }
};

CAutoComplete* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlEditAutoComplete: no instance");
    return reinterpret_cast<CAutoComplete*>(*msg->instance);
}

FrameId pList(const CAutoComplete* a) { return FrGetChild(a->frame, CTLEDITAC_CHILD_LIST); }

// The defaults go in first and the question is sent to the edit's own handler stack, so a
// procedure there can change single fields and leave the rest.
CtlEditAcListParams pParams(FrameId frame) {
    CtlEditAcListParams p{CtlTextSelectableProc, CtlViewProc, 0, 0, 0, 0, 100};
    FrMsgSendTop(frame, CTLEDITAC_GETLISTPARAMS, 0, reinterpret_cast<FrWord>(&p));
    return p;
}

// The edit's text with its 0.
void pEditText(FrameId frame, Array<char16_t>* out) {
    // Room for the text, its 0 and one spare: 5 characters give 7 zeroed places, and the count is
    // then cut to 6.
    const uint32_t size = CtlQuery66Zero(frame) + 2;
    out->Clear();
    for (uint32_t i = 0; i < size; ++i) out->Append(u'\0');
    CtlEditGetText(frame, size, out->Data());
    out->SetCount(StrLenW(out->Data()) + 1);
}

void pItemText(FrameId item, Array<char16_t>* out) { CtlTextSelectableGetText(item, out); }

// An item is shown when its string begins with the text (A-Z folded).
bool pMatches(const char16_t* item, const char16_t* text) {
    // Only as many characters as the text has are compared: "ab" matches the item "Abbey", while
    // "abbot" does not match the item "abb". An empty text matches every item.
    const uint32_t n = StrLenW(text);
    return n == 0 || StrCmpIW(item, text, n) == 0;
}

void pAddItem(FrameId list, const CtlEditAcListParams& p, const CtlEditAcWord* w) {
    CtlQuery65Args4(list, kItemStyle, w->itemId, p.itemProc, reinterpret_cast<FrWord>(w->Text()));
}

void pOpen(CAutoComplete* a) {
    ASSERTMSG(pList(a) == 0, "CtlEditAutoComplete: the list is already open");
    const CtlEditAcListParams p = pParams(a->frame);
    const CtlViewContent content{0, CtlFrameListSelectProc, 0};
    const FrameId list = FrCreate(a->frame, kListStyle, CTLEDITAC_CHILD_LIST, p.listProc,
                                  reinterpret_cast<FrWord>(&content), nullptr);
    FrSetZOrder(list, -1);
    // No filtering here: the items start hidden, and pListNotify matches them against the edit's
    // text when their decode notifications arrive.
    for (const CtlEditAcWord* w : a->words) pAddItem(list, p, w);
    CtlSend78W(list, reinterpret_cast<FrWord>(CtlTextSelectableCompare));
}

void pClose(CAutoComplete* a) {
    if (const FrameId list = pList(a)) FrDestroy(list);
}

void pSetTyped(CAutoComplete* a, const Array<char16_t>& text) {
    a->typed.Clear();
    a->typed.Append(text.Data(), text.Count());
}

// The edit's own change notification.
void pRefresh(CAutoComplete* a) {
    Array<char16_t> text{ArrayStep{128}};
    pEditText(a->frame, &text);
    const uint32_t length = text.Count() - 1;
    const bool always = FrTestStyle(a->frame, CTLEDITAC_STYLE_ALWAYSLIST) != 0;
    // Without the always-list style an empty text closes the list. An edit without the focus
    // leaves the list as it is and only updates typed.
    if (length == 0 && !always) {
        pClose(a);
    } else if (FrHasFocus(a->frame)) {
        FrameId list = pList(a);
        if (list) {
            Array<char16_t> item{ArrayStep{128}};
            FrameId f = 0;
            uint32_t id = 0;
            CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
            while (f) {
                pItemText(f, &item);
                // An item that has no text yet is skipped; its decode notification filters it
                // later.
                if (item.Count() > 1) CtlSend79Args2(list, id, pMatches(item.Data(), text.Data()));
                CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
            }
            item.Free();
        } else {
            pOpen(a);
            list = pList(a);
        }
        // Completes only when the text grew. From "ab" to "abb" 3 > 2 holds; deleting the selected
        // rest of "Abbey" leaves "Abb", where 3 > 3 fails, so a deletion is not filled in again at
        // once.
        if (length > a->typed.Count() - 1) {
            // Complete with the first suggestion; the added part stays selected.
            FrameId first = 0;
            CtlSend68Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &first, nullptr);
            if (first) {
                Array<char16_t> item{ArrayStep{128}};
                pItemText(first, &item);
                const uint32_t n = item.Count() - 1;
                if (n >= length) {
                    CtlEditSetText(a->frame, item.Data());
                    // Caret at the end, anchor behind the typed part: "abb" completed to "Abbey"
                    // gives caret 5 and anchor 3, with "ey" selected. The word's own letter case
                    // replaces the typed one.
                    CtlEditSetSelection(a->frame, n, length);
                }
                item.Free();
            }
        } else {
            CtlSend80(list);
        }
    }
    // Stores the copy read before completion, "abb" and not "Abbey"; the next growth test and
    // pStep depend on this.
    pSetTyped(a, text);
    text.Free();
}

// Up or Down: the previous or next suggestion becomes the text.
void pStep(CAutoComplete* a, bool down) {
    const FrameId view = pList(a);
    if (!view) return;
    uint32_t id = 0;
    FrameId item = 0;
    uint32_t itemId = 0;
    // A step starts from the selected item. With none selected, Down takes the first item and Up
    // the last, so repeated Down runs through the list, back to the typed text and into the list
    // again.
    if (CtlFrameListGetSelection(view, &id)) {
        CtlSend68Args4(view, down ? CTLFRAMELIST_WALK_NEXT : CTLFRAMELIST_WALK_PREV, id, &item,
                       &itemId);
        if (!item) {
            // Past the end: back to what the user typed.
            CtlSend80(view);
            CtlEditSetText(a->frame, a->typed.Data());
            return;
        }
    } else {
        CtlSend68Args4(view, down ? CTLFRAMELIST_WALK_FIRST : CTLFRAMELIST_WALK_LAST, 0, &item,
                       &itemId);
        if (!item) return;
    }
    CtlSend82W(view, itemId);
    Array<char16_t> text{ArrayStep{128}};
    pItemText(item, &text);
    CtlEditSetText(a->frame, text.Data());
    text.Free();
    // The list may be gone after the text changed, so the view is tested again. id is read anew
    // because it still names the item selected before the step.
    if (!FrIsValid(view) || !CtlFrameListGetSelection(view, &id)) return;
    // Scroll the selected item into sight, in the content frame's coordinates.
    float r[4];
    CtlFrameListGetItemRect(view, id, r);
    const FrameId content = CtlQuery7FFFFFFC(view);
    if (!content) return;
    const FrPoint origin = FrMapPoint(content, FrPoint{0, 0}, 0);
    const FrameRect m = FrGetMargins(content);
    // Shifts by the content's mapped origin and its margin: a left edge of 110 with origin 100 and
    // margin 2 becomes 110 + (2 - 100) = 12.
    const float dx = m.left - origin.x, dy = m.bottom - origin.y;
    const float rect[4] = {r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy};
    CtlViewEnsureVisible(view, rect);
}

void pListNotify(CAutoComplete* a, const FrameNotify* n) {
    if (n->childId != CTLEDITAC_CHILD_LIST || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
    if (!item) return;
    const FrameId view = pList(a);
    // The item's text is copied before pClose destroys the list and the item with it. Caret at the
    // end and anchor 0 select the whole text.
    if (item->code == CTLTEXTSEL_NOTIFY_CHOSEN) {
        Array<char16_t> text{ArrayStep{128}};
        pItemText(item->frame, &text);
        CtlEditSetText(a->frame, text.Data());
        CtlEditSetSelection(a->frame, text.Count() - 1, 0);
        text.Free();
        pClose(a);
    } else if (item->code == CTLTEXTSEL_NOTIFY_DECODED && item->word1 == 0 && view) {
        CtlSend75W(view, item->childId);
        Array<char16_t> text{ArrayStep{128}}, edit{ArrayStep{128}};
        pItemText(item->frame, &text);
        pEditText(a->frame, &edit);
        // Matches against the edit's present text, which may have changed since the list was
        // opened.
        CtlSend79Args2(view, item->childId, pMatches(text.Data(), edit.Data()));
        text.Free();
        edit.Free();
    }
}

// The list hangs below the edit, or stands on top of it when below would
// leave the screen.
void pLayout(CAutoComplete* a) {
    const FrameId list = pList(a);
    if (!list) return;
    const CtlEditAcListParams p = pParams(a->frame);
    FrPoint pos;
    FrSize size;
    FrGetGeometry(a->frame, &pos, &size, nullptr, nullptr);
    // On an edit 200 wide, inset 10 and extension 5 give 195, from x = 10 to 205. A large inset
    // stops at 0 instead of going negative.
    const float width = std::max(0.0f, size.width - p.leftInset + p.rightExtension);
    const float height = FrMeasure(list, FrSize{width, p.maxListHeight}).height;
    const FrPoint e = FrMapPoint(FrGetParent(a->frame), pos, a->frame);
    const float x = e.x + p.leftInset;
    // y grows upward and is the list's lower edge, hence the minus: e.y 0 and height 60 give -60.
    // If the edit stands 40 above the screen's bottom, that maps to -20, and the next line puts
    // the list on top of the edit.
    float y = e.y + p.offsetBelow - height;
    if (FrMapPoint(a->frame, FrPoint{x, y}, 0).y < 0) y = e.y + size.height + p.gapAbove;
    FrSetPosition(list, FrPoint{x, y}, FrSize{width, height});
}

void pSetWords(CAutoComplete* a, const CtlEditAcWords* words) {
    ASSERTMSG(words != nullptr, "CtlEditAutoComplete: null word record");
    // The mark flips between 0 and 1. After each call all remaining words carry the current mark,
    // so the other value separates the new set from the old without a reset.
    const uint32_t generation = a->generation ? 0 : 1;
    const FrameId list = pList(a);
    CtlEditAcListParams p{};
    if (list) p = pParams(a->frame);
    Array<char16_t> word{ArrayStep{128}};
    const char16_t* s = words->words;
    for (uint32_t i = 0; s && i < words->length;) {
        // A word runs to its 0, and never past the given length.
        uint32_t n = 0;
        while (i + n < words->length && s[i + n]) ++n;
        word.Clear();
        word.Append(s + i, n);
        word.Append(u'\0');
        // Steps over the word and its 0: "ab", 0, "cd" with length 5 is read from 0, then from 3,
        // and ends at 6.
        i += n + 1;
        if (n == 0) continue;
        // A known word, whatever its letter case, keeps its first spelling and item id and is only
        // marked, so duplicates add nothing.
        if (CtlEditAcWord* w = HashFindStrI(a->words, word.Data())) {
            w->generation = generation;
            continue;
        }
        auto* w = new CtlEditAcWord();
        w->SetText(word.Data());
        w->generation = generation;
        w->itemId = a->nextId++;
        if (list) pAddItem(list, p, w);
        a->words.Insert(w, HashKey(static_cast<const CStrKey&>(*w)));
    }
    word.Free();
    // Drops the words the new set did not mark; an empty set therefore removes them all. The
    // successor is fetched before its predecessor is deleted.
    for (CtlEditAcWord* w = a->words.Head(); w;) {
        CtlEditAcWord* next = a->words.Next(w);
        if (w->generation != generation) {
            if (list && FrIsValid(list)) FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, w->itemId, 0);
            a->words.Remove(w);
            delete w;
        }
        w = next;
    }
    a->generation = generation;
}

}  // namespace

uint32_t CtlEditAutoCompleteProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlEditProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlEditAutoComplete: instance already present");
            // Built by placement new in MemAlloc memory, so FR_MSG_DESTROY has to run the
            // destructor itself before MemFree.
            auto* a = new (MemAlloc(sizeof(CAutoComplete), 0, __FILE__, __LINE__)) CAutoComplete();
            a->frame = msg->frameId;
            *msg->instance = reinterpret_cast<uintptr_t>(a);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CAutoComplete* a = pGet(msg);
                a->~CAutoComplete();
                MemFree(a);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    // Without an instance, before creation or after destruction, messages go straight on to the
    // edit.
    if (!msg->instance || !*msg->instance) return FrDefProc(msg, w, l);
    CAutoComplete* a = pGet(msg);
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_ACTION_DOWN: {
            const auto* act = reinterpret_cast<const FrameActionMsg*>(w);
            if (act && (act->action == kKeyDown || act->action == kKeyUp)) {
                pStep(a, act->action == kKeyDown);
                // Consumed even when no list is open, so Up and Down do not reach the edit.
                return 1;
            }
            break;
        }
        case FR_MSG_FOCUS:
            if (w == 0)
                pClose(a);
            else if (FrTestStyle(frame, CTLEDITAC_STYLE_ALWAYSLIST) && !pList(a))
                pOpen(a);
            break;
        case FR_MSG_CHILD_NOTIFY:
            pListNotify(a, reinterpret_cast<const FrameNotify*>(w));
            // Handling the notification may have destroyed the edit and its instance, so neither
            // may be used from here on.
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->frame == frame && n->code == CTLEDIT_NOTIFY_CHANGED) pRefresh(a);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_LAYOUT:
            pLayout(a);
            break;
        case CTLEDITAC_SETWORDS:
            pSetWords(a, reinterpret_cast<const CtlEditAcWords*>(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}
