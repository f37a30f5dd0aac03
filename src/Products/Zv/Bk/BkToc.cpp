// The paged book's contents columns and their entries.
#include "Products/Zv/Bk/BkToc.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkButton.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Builds the contents columns of a book and the rows in them. The parent sends a column
// BK_TOC_FILL with a page range; Fill finds or creates one entry per page in the column's list,
// using the page number as the child id, and sends each entry its number, from which the entry
// looks up its title and add symbol. Clicks on an entry travel back through the list to the
// column, which unwraps them and passes the code and page number to its own parent. Entries are
// measured and placed by one shared routine.
const char16_t kBkTocLeader[] = u" . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";

FrameRect pBkTocRect(FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    return FrameRect{0, 0, m->clientWidth, m->clientHeight};
}

// One row of the contents: add symbol, title, dotted leader and page number. It holds no page data
// beyond the number and looks the rest up on each Show.
struct CBkTocEntry {
    FrameId frame;
    uint32_t page = 0xFFFFFFFFu;

    void OnCreate(FrWord) {
        const FrameId title = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_ENTRY_CHILD_TITLE,
                                       CtlTextBtnProc, 0, nullptr);
        // The colours are sent as addresses of these locals, so the pointers are good only while
        // this function runs.
        const uint32_t colour = BK_ENTRY_TITLE_COLOUR, hover = BK_ENTRY_HOVER_COLOUR;
        FrSendMsg(title, CTLTEXTBTN_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        FrSendMsg(title, CTLTEXTBTN_SETHOVERCOLOR, reinterpret_cast<FrWord>(&hover), 0);
        const FrameId leader =
            FrCreate(frame, 0x20000, BK_ENTRY_CHILD_LEADER, BkText12, 0, nullptr);
        CtlTextSetText(
            leader, TextEncodeFmt(BK_TEXT_LEADER, TEXT_PARAM_STR1, kBkTocLeader, TEXT_PARAM_END));
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_ENTRY_CHILD_NUMBER, BkText12, 0, nullptr);
        FrCreate(frame, 0x8300, BK_ENTRY_CHILD_ADD, BkSymbolButton, 0, nullptr);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    // Entries are reused for the same page when a column is refilled, so each branch sets the
    // symbol's row, state, enabling and mouse flags in full and leaves nothing over from an
    // earlier state.
    void Show(uint32_t n) {
        page = n;
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        const bool scroll = BkContextGet()->kind == BK_KIND_SCROLL;
        const FrameId add = FrGetChild(frame, BK_ENTRY_CHILD_ADD);
        // The symbol has three cases: a present page shows a mark that cannot be pressed, a
        // missing page with a held item gets a working add button, and a missing page without one
        // gets the empty row and is disabled.
        if (info.present) {
            FrSendMsg(add, BK_SYMBOL_SET_ROW, BK_SYMBOL_ROW_PRESENT, 0);
            FrSendMsg(add, BK_SYMBOL_SET_STATE, 0, 0);
            FrEnable(add, 0);
            FrSetMouseFlags(add, 0, ~0u);
        } else {
            FrSendMsg(add, BK_SYMBOL_SET_STATE, 3, 0);
            if (info.heldItem) {
                FrEnable(add, 1);
                // The 17 and its complement together cover all the bits, so this undoes the zero
                // flags set in the other two cases.
                FrSetMouseFlags(add, 17, ~0u & ~17u);
                FrSendMsg(add, BK_SYMBOL_SET_ROW,
                          scroll ? BK_SYMBOL_ROW_SCROLL_ADD : BK_SYMBOL_ROW_ADD, 0);
            } else {
                FrSendMsg(add, BK_SYMBOL_SET_ROW, BK_SYMBOL_ROW_NONE, 0);
                FrEnable(add, 0);
                FrSetMouseFlags(add, 0, ~0u);
            }
        }
        const FrameId number = FrGetChild(frame, BK_ENTRY_CHILD_NUMBER);
        // Entries of a scroll book have no page number and no leader. Sequence reads the number's
        // visibility to tell the two kinds of row apart.
        FrShow(number, scroll ? 0 : 1);
        FrShow(FrGetChild(frame, BK_ENTRY_CHILD_LEADER), scroll ? 0 : 1);
        if (!scroll)
            CtlTextSetText(number,
                           TextEncodeFmt(BK_TOC_TEXT_NUMBER, TEXT_PARAM_NUM1, n, TEXT_PARAM_END));
        const EncodedText title = BkUtilGetPageTitle(&info);
        const FrameId t = FrGetChild(frame, BK_ENTRY_CHILD_TITLE);
        // An entry without a title hides the button, and Sequence then leaves it out of both the
        // measured size and the layout.
        FrShow(t, title ? 1 : 0);
        if (title) CtlTextBtnMsg73(t, title);
        // A new title or a changed number column alters the row's size, so the layout is
        // invalidated on every call.
        FrInvalidateLayout(frame);
    }
    // The entry's sequence; with place false only measured into extent.
    void Sequence(FrameRect* r, bool place, FrSize* extent) {
        const float font = FrGetFontHeight(frame);
        const FrameId add = FrGetChild(frame, BK_ENTRY_CHILD_ADD);
        const FrameId title = FrGetChild(frame, BK_ENTRY_CHILD_TITLE);
        const FrameId number = FrGetChild(frame, BK_ENTRY_CHILD_NUMBER);
        const FrameId leader = FrGetChild(frame, BK_ENTRY_CHILD_LEADER);
        // Both passes go through this step, which keeps the measured size in line with the
        // placement. When measuring, r is still used up but no child is moved, and the size is
        // gathered in extent, which may be null when placing.
        auto step = [&](FrameId f, uint32_t flags, MarginsConstraint* c) {
            if (place)
                MarginsPlace(f, flags, r, c);
            else
                MarginsMeasure(f, flags, r, extent, c);
        };
        step(add, 134, nullptr);
        if (place)
            MarginsInset(MARGINS_LEFT, r, 2);
        else
            MarginsInsetAccumulate(MARGINS_LEFT, r, 2, extent);
        const bool numbered = FrIsShown(number) != 0;
        if (numbered) {
            // The number is measured on a copy, because r must still hold its full room when the
            // number is really placed with the constraint built from this size.
            FrameRect probe = *r;
            FrSize size{0, 0};
            MarginsMeasure(number, 10, &probe, &size, nullptr);
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT,
                                size.width + 4,
                                size.height,
                                0,
                                0,
                                0,
                                0};
            step(number, 138, &c);
            // Keeps half a font height between the number and whatever is placed to its left.
            MarginsInset(MARGINS_RIGHT, r, font / 2);
        }
        if (FrIsShown(title)) {
            // The title may grow to twice the font height and no further: with a font height of 16
            // the limit is 32.
            MarginsConstraint c{MARGINS_MAX_HEIGHT, 0, 2 * font, 0, 0, 0, 0};
            step(title, 134, &c);
        }
        // The leader just fills leftover room, so it adds nothing to the measured size, and its
        // visibility is left alone while measuring.
        if (!place) return;
        // What is left between title and number must be wider than two font heights. With a font
        // height of 14, a gap of 30 gets the dots and a gap of 28 does not. A scroll entry has no
        // number and so no leader.
        const bool lead = numbered && r->right - r->left > 2 * font;
        FrShow(leader, lead ? 1 : 0);
        if (lead) {
            MarginsInset(MARGINS_LEFT, r, font / 2);
            MarginsPlace(leader, 34, r, nullptr);
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_GET_MARGINS:
                // The margins are 4 above and below and none at the sides. The receiving pointer
                // may be null, so it is checked first.
                if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 4, 0, 4};
                break;
            case FR_MSG_LAYOUT: {
                FrameRect r = pBkTocRect(w);
                Sequence(&r, true, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                // Measuring starts from the largest size offered, and the result goes back through
                // the message's size pointer.
                FrameRect r{0, 0, m->maxWidth, m->maxHeight};
                FrSize extent{0, 0};
                Sequence(&r, false, &extent);
                m->size[0] = extent.width;
                m->size[1] = extent.height;
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Turns the click into the entry's own codes, 6 for add and 7 for the title. No
                // page number is sent; the column takes it from the entry's child id.
                if (n->code != 6) break;
                if (n->childId == BK_ENTRY_CHILD_ADD) FrNotifyParent(frame, 6, 0, 0);
                if (n->childId == BK_ENTRY_CHILD_TITLE) FrNotifyParent(frame, 7, 0, 0);
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_TOC_ENTRY_SHOW) Show(static_cast<uint32_t>(w));
    }
};

// One column of the contents. With pages in its range it shows the list; with an empty range it
// shows the book's cover and title, as far as the context has them.
struct CBkTocColumn {
    FrameId frame;
    uint32_t empty = 1;
    uint32_t side = 2;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = BkPageBase; }
    void OnCreate(FrWord) {
        CtlTextSetText(FrCreate(frame, 0, BK_TOC_CHILD_NAME, BkText14, 0, nullptr),
                       TextEncodeId(BK_TEXT_CONTENTS));
        FrCreate(frame, 0x500, BK_TOC_CHILD_DIVIDER, UiCtlDivider, 0, nullptr);
        const FrameId list = BkViewCreate(frame, 0x8100, BK_TOC_CHILD_LIST, CtlFrameListProc);
        FrSetMouseFlags(list, 0, ~0u);
        FrSetMouseFlags(FrGetChild(frame, BK_TOC_CHILD_LIST), 0, ~0u);
        // Cover and title start hidden, and Fill shows them when the column has no pages to list.
        FrShow(FrCreate(frame, 0, BK_TOC_CHILD_COVER, BkPicture, 0, nullptr), 0);
        FrShow(FrCreate(frame, 0x9000, BK_TOC_CHILD_TITLE, BkText13, 0, nullptr), 0);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    // The old visibility is read before FrShow changes it. The flag is set but not cleared here,
    // so a single one can collect the outcome of several calls.
    static void SetShown(FrameId f, bool shown, bool* changed) {
        if ((FrIsShown(f) != 0) != shown) *changed = true;
        FrShow(f, shown ? 1 : 0);
    }
    // The range is half open: first 10 and end 13 list pages 10, 11 and 12, and equal bounds mean
    // an empty column. The range is read during the call and not kept, apart from side.
    void Fill(const BkTocRange* r) {
        const BkContext* c = BkContextGet();
        empty = r->first == r->end ? 1 : 0;
        side = r->side;
        FrSendMsg(frame, BK_PAGE_SET_STYLE, side, 0);
        bool changed = false;
        const FrameId cover = FrGetChild(frame, BK_TOC_CHILD_COVER);
        const bool showCover = empty && c->coverImage != 0;
        if (showCover) BkPictureSet(cover, 1, c->coverImage, 1, 0);
        SetShown(cover, showCover, &changed);
        ASSERTMSG(r->first <= r->end, "BkToc: contents range reversed");
        const FrameId list = BkTocColumnList(frame);
        CtlSend64(list);
        for (uint32_t n = r->first; n < r->end; ++n) {
            // An entry already listed under this page number is reused. One that is being
            // destroyed is still found by its id but is on its way out, so a new entry is created
            // in its place.
            FrameId item = FrGetChild(list, n);
            if (!item || FrIsDestroying(item)) item = CtlQuery65Args4(list, 0, n, BkTocEntry, 0);
            FrSendMsg(item, BK_TOC_ENTRY_SHOW, n, 0);
        }
        SetShown(FrGetChild(frame, BK_TOC_CHILD_LIST), r->first != r->end, &changed);
        const FrameId title = FrGetChild(frame, BK_TOC_CHILD_TITLE);
        const bool showTitle = empty && c->titleText != TEXT_ID_NONE;
        if (showTitle) CtlTextSetText(title, TextEncodeId(c->titleText));
        SetShown(title, showTitle, &changed);
        BkTextSet(FrGetChild(frame, BK_TOC_CHILD_NAME), BkUtilGetItemName());
        // A layout is requested here only if the list, cover or title was switched on or off; the
        // entries ask for their own when they are shown.
        if (changed) FrInvalidateLayout(frame);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                // Just the column filled with side 1 draws the corner. The starting value 2 draws
                // none before the first Fill.
                if ((info->layerMask & 2u) && side == 1) BkArtDrawCorner(frame, 0, info->frameRect);
                break;
            }
            case FR_MSG_LAYOUT: {
                FrameRect r = pBkTocRect(w);
                const float font = FrGetFontHeight(frame);
                MarginsPlace(FrGetChild(frame, BK_TOC_CHILD_NAME), 304, &r, nullptr);
                MarginsPlace(FrGetChild(frame, BK_TOC_CHILD_DIVIDER), 304, &r, nullptr);
                MarginsInset(MARGINS_TOP, &r, font / 2);
                const FrameId view = FrGetChild(frame, BK_TOC_CHILD_LIST);
                // The list and the cover with its title exclude each other, because Fill shows the
                // list for a non-empty range and the others for an empty one. The 32 units at the
                // bottom are therefore taken off for the list alone.
                if (FrIsShown(view)) {
                    MarginsInset(MARGINS_BOTTOM, &r, 32);
                    MarginsPlace(view, 48, &r, nullptr);
                }
                const FrameId cover = FrGetChild(frame, BK_TOC_CHILD_COVER);
                if (FrIsShown(cover)) {
                    MarginsPlace(cover, 274, &r, nullptr);
                    // The gap under the cover is added only when there is a cover, so a title
                    // alone starts right below the header.
                    MarginsInset(MARGINS_TOP, &r, font / 2);
                }
                const FrameId title = FrGetChild(frame, BK_TOC_CHILD_TITLE);
                if (FrIsShown(title)) MarginsPlace(title, 48, &r, nullptr);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // The list wraps an entry's notification in a code 6 of its own and passes the
                // inner one by address in word1, so a zero word must be turned away before it is
                // read.
                if (n->childId != BK_TOC_CHILD_LIST || n->code != 6 || !n->word1) break;
                const auto* inner = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                // The inner child id is the page number, because Fill created the entry under it.
                // The parent can act on it without asking the entry.
                if (inner->code == 6) FrNotifyParent(frame, 6, inner->childId, 0);
                if (inner->code == 7) FrNotifyParent(frame, 7, inner->childId, 0);
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_TOC_FILL && w) Fill(reinterpret_cast<const BkTocRange*>(w));
    }
};

}  // namespace

uint32_t BkTocColumn(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkTocColumn>::Proc(msg, w, l);
}
// Fill passes this procedure when it creates list items, and the cipher page does the same, so
// changes to the entry reach both kinds of list.
uint32_t BkTocEntry(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkTocEntry>::Proc(msg, w, l);
}

// The child with the list's id is the scrolling view; the entries are children of its content,
// which is what this returns.
FrameId BkTocColumnList(FrameId column) {
    return BkViewContent(FrGetChild(column, BK_TOC_CHILD_LIST));
}
