/*
 * Implements two input-method windows: one shows the reading strings, the other a page of
 * candidates. Each is filled by a record sent as a class message. The reading window copies the
 * strings and draws them itself, while the candidate window hands them to child rows and sets up
 * its page buttons, scroll bar and label. Clicks and scrolling in the candidate window go out
 * through the shared service table and leave its own state alone, which changes only with the next
 * record. Sizes are worked out from the text and the children on request.
 */
#include "Engine/Controls/CtlIme.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"

namespace {

// The controls' services (CtlEdit.h) hold the input method's slots too.
const CtlEditServices& pServices() { return CtlEditGetServices(); }

// The command slot must be filled by the time the user can pick a row or move the scroll bar; an
// empty slot asserts.
void pCommand(uint32_t command, uint32_t a) {
    ASSERTMSG(pServices().imeDeviceCommand != nullptr, "CtlIme: no command service");
    pServices().imeDeviceCommand(command, a, 0);
}

// Strings of a record past the twentieth are ignored.
constexpr uint32_t kMaxReading = 20;
// pReadingPaint tests this layer's bit and the draw message adds text to the same layer, so both
// must use one value.
constexpr uint32_t kTextLayer = 6;
constexpr uint32_t kNone = ~0u;

// ---- Reading window ---------------------------------------------------------------

struct CReading {
    // Zero stacks the strings from the top down; any other value sets them side by side on one
    // line.
    uint32_t layout = 0;
    // Entries from count upwards may still hold text of an earlier record and must not be drawn.
    uint32_t count = 0;
    // Used by the stacked layout only; a value of count or more highlights nothing.
    uint32_t selected = 0;
    Array<char16_t> strings[kMaxReading];

    // A terminator goes into every array so that Data() gives a valid empty string before the
    // first record comes.
    CReading() {
        for (Array<char16_t>& s : strings) {
            s.SetStep(128);
            s.Append(u'\0');
        }
    }
};

CReading* pReading(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlImeReading: no instance");
    return reinterpret_cast<CReading*>(*msg->instance);
}

// Copies the strings, so the record need only live during the call. They lie back to back, each
// with its terminator: for "ab" and "c" the first copy takes 3 characters and the second string
// starts at offset 3. A null string pointer empties the window.
void pReadingSet(FrameId frame, CReading* r, const CtlImeReadingRecord* rec) {
    ASSERTMSG(rec != nullptr, "CtlImeReading: null record");
    r->layout = rec->layout;
    r->count = rec->strings ? std::min(rec->count, kMaxReading) : 0;
    r->selected = rec->selected;
    const char16_t* s = rec->strings;
    for (uint32_t k = 0; k < r->count; ++k) {
        const uint32_t n = StrLenW(s);
        r->strings[k].Clear();
        r->strings[k].Append(s, n + 1);
        s += n + 1;
    }
    // New strings change both the picture and the wanted size, so both are refreshed.
    FrInvalidate(frame);
    FrUpdateSize(frame);
}

// Uses the same text style as the drawing message, so that the measured boxes fit the drawn text.
FrSize pMeasureString(FrameId frame, const char16_t* s, const float rect[4], uint32_t options) {
    return FrMeasureText(frame, s, ~0u, rect, options, FR_TEXT_FRAME_STYLE, 0, nullptr);
}

// Draws by sending the frame a message instead of adding the text directly, so a procedure pushed
// over this one can change or replace the drawing. The text pointer is valid only during that
// call.
void pReadingDraw(FrameId frame, const char16_t* s, const float rect[4], uint32_t options) {
    CtlDrawTextMsg d{};
    d.text = s;
    d.length = -1;
    std::copy(rect, rect + 4, d.rect);
    d.layoutOptions = options;
    FrSendMsg(frame, CTLIMEREAD_DRAWTEXT, reinterpret_cast<FrWord>(&d), 0);
}

void pReadingPaint(FrameId frame, const CReading* r, const FramePaintInfo* info) {
    if (!(info->layerMask & (1u << kTextLayer))) return;
    const float w = info->width, h = info->height;
    if (r->layout != 0) {
        // Left to right, each string centred vertically on one line.
        float x = 0;
        for (uint32_t k = 0; k < r->count && FrIsValid(frame); ++k) {
            const float area[4] = {x, 0, w, h};
            const FrSize s = pMeasureString(frame, r->strings[k].Data(), area, 20);
            // With a height of 20 and a string 12 high, y0 is 4 and the string fills 4 to 16.
            const float y0 = (h - s.height) / 2;
            const float taken[4] = {x, y0, x + s.width, y0 + s.height};
            pReadingDraw(frame, r->strings[k].Data(), taken, 20);
            // The gap of 3 must match the one pReadingMeasure adds between strings.
            x = taken[2] + 3;
        }
        return;
    }
    // Stacked from the top down; the selected string gets a highlight.
    float y = h;
    for (uint32_t k = 0; k < r->count && FrIsValid(frame); ++k) {
        const float area[4] = {0, 0, w, y};
        const FrSize s = pMeasureString(frame, r->strings[k].Data(), area, 16);
        // Heights grow upwards, so y is the top of the room still free. With h at 40 and strings
        // 12 high, the bands are 28 to 40 and then, after the gap of 2, 14 to 26.
        const float band[4] = {0, y - s.height, w, y};
        pReadingDraw(frame, r->strings[k].Data(), band, 16);
        if (k == r->selected && FrIsValid(frame)) FrPaintRect(frame, 1, 0, band, 4, nullptr);
        y = band[1] - 2;
    }
}

void pReadingMeasure(FrameId frame, const CReading* r, const FrameMeasureMsg* m) {
    const float font = FrGetFontHeight(frame);
    // The width is practically unlimited, so the strings report their natural width and not a
    // wrapped one.
    const float area[4] = {0, 0, 1e30f, m->maxHeight};
    float width = 0, height = 0;
    if (r->layout != 0) {
        height = font;
        for (uint32_t k = 0; k < r->count; ++k) {
            const FrSize s = pMeasureString(frame, r->strings[k].Data(), area, 16);
            width += s.width;
            height = std::max(height, s.height);
        }
        // Strings 10, 20 and 30 wide need 60 plus two gaps, 66 in all. The test keeps the unsigned
        // count - 1 from wrapping when there are no strings.
        if (r->count >= 2) width += 3.0f * static_cast<float>(r->count - 1);
    } else {
        // Starting from the font height keeps an empty window from having no width.
        width = font;
        for (uint32_t k = 0; k < r->count; ++k) {
            const FrSize s = pMeasureString(frame, r->strings[k].Data(), area, 16);
            width = std::max(width, s.width);
            height += s.height;
        }
        // At least four lines tall, so the window does not jump as strings come.
        uint32_t lines = r->count;
        if (lines < 4) {
            height += static_cast<float>(4 - lines) * font;
            lines = 4;
        }
        // With a font height of 12, two strings 12 high give 24, two missing lines add 24, and
        // three gaps of 2 bring the height to 54.
        height += 2.0f * static_cast<float>(lines - 1);
    }
    m->size[0] = width;
    m->size[1] = height;
}

// ---- Candidate window -------------------------------------------------------------

uint32_t pPageBtnProc(FrameMsg* msg, FrWord w, FrWord l, const char16_t* text) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlBtnProc;
            break;
        case FR_MSG_CREATED: {
            // The base handles the message first, so the caption goes to a button that has
            // finished its own creation step.
            const uint32_t r = FrDefProc(msg, w, l);
            CtlBtnSetPlain(msg->frameId, text);
            return r;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pNextPageProc(FrameMsg* msg, FrWord w, FrWord l) { return pPageBtnProc(msg, w, l, u">"); }

uint32_t pPrevPageProc(FrameMsg* msg, FrWord w, FrWord l) { return pPageBtnProc(msg, w, l, u"<"); }

// A candidate row: a selectable text whose number is centred in its column.
uint32_t pRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextSelectableProc;
            break;
        case CTLTEXTSEL_DRAWNUMBER:
            // The record is changed in place before the base gets the message and works with the
            // added flag.
            if (w) reinterpret_cast<CtlDrawTextMsg*>(w)->layoutOptions |= FR_TEXT_CENTER;
            break;
    }
    return FrDefProc(msg, w, l);
}

struct CCand {
    FrameId frame = 0;
    // List index of the candidate in the first row; pCandNotify adds the row number to it.
    uint32_t pageStart = 0;
    // Counts rows on the page, not candidates in the list; kNone when the selection is absent or
    // lies on another page.
    uint32_t selectedRow = kNone;
    // Zero is the paged layout with rows side by side; any other value stacks the rows and uses
    // the scroll bar.
    uint32_t layout = 0;
    // Which children the last update showed (their own hidden bits).
    bool shown[15] = {};
};

CCand* pCand(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlImeCand: no instance");
    return reinterpret_cast<CCand*>(*msg->instance);
}

// Starts from built-in values and lets a procedure pushed over this one change them through a
// message. It is asked again for each creation, record, layout and measurement, so the answers
// should stay the same between calls.
CtlImeCandParams pCandParams(FrameId frame) {
    CtlImeCandParams p{
        pNextPageProc, pPrevPageProc, pRowProc, CtlScrollProc, CtlTextProc, 2, 0, 6, 16, 60, 24};
    FrMsgSendTop(frame, CTLIMECAND_GETPARAMS, reinterpret_cast<FrWord>(&p), 0);
    return p;
}

FrameId pChild(const CCand* c, uint32_t id) { return FrGetChild(c->frame, id); }

// Visibility must be changed through here: layout and measuring read shown[], and a child hidden
// in another way would still be given room.
void pShow(CCand* c, uint32_t id, bool show) {
    c->shown[id] = show;
    FrShow(pChild(c, id), show ? 1 : 0);
}

void pCandCreated(FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance == 0, "CtlImeCand: instance already present");
    auto* c = new (MemAlloc(sizeof(CCand), 0, __FILE__, __LINE__)) CCand();
    c->frame = msg->frameId;
    *msg->instance = reinterpret_cast<uintptr_t>(c);
    // The instance slot is already filled here, so a message that reaches this window while its
    // children are being made finds its state.
    const CtlImeCandParams p = pCandParams(c->frame);
    FrCreate(c->frame, CTLBTN_STYLE_NOBOX, CTLIMECAND_CHILD_NEXTPAGE, p.nextPageProc, 0, nullptr);
    FrCreate(c->frame, CTLBTN_STYLE_NOBOX, CTLIMECAND_CHILD_PREVPAGE, p.prevPageProc, 0, nullptr);
    for (uint32_t k = 0; k < CTLIMECAND_ROWS; ++k)
        FrCreate(c->frame, 0x1300, CTLIMECAND_CHILD_FIRSTROW + k, p.rowProc, 0, nullptr);
    FrCreate(c->frame, 0, CTLIMECAND_CHILD_SCROLL, p.scrollProc, 0, nullptr);
    FrCreate(c->frame, 0x24000, CTLIMECAND_CHILD_LABEL, p.labelProc, 0, nullptr);
    // Starting values only; the first record sets the entry of each row and page control anew.
    for (uint32_t id = 0; id < 15; ++id) c->shown[id] = id != 12;
}

// Brings the children in line with a new record: first the rows, then the page controls, then the
// selection. The old selection and layout are compared before the new ones are stored at the end.
void pCandSet(CCand* c, const CtlImeCandRecord* rec) {
    ASSERTMSG(rec != nullptr, "CtlImeCand: null record");
    // A page size of 0 means the largest page, as in the input-method layer;
    // the platform's counts are not trusted past the ten rows there are.
    const uint32_t listPage = rec->pageSize == 0 ? CTLIMECAND_ROWS : rec->pageSize;
    // Only the row count is cut to ten. The label below still counts pages with the uncut
    // listPage, so a page size of 25 shows ten rows but is counted in pages of 25.
    const uint32_t pageSize = std::min<uint32_t>(listPage, CTLIMECAND_ROWS);
    const uint32_t pageCount =
        rec->strings ? std::min<uint32_t>(rec->pageCount, CTLIMECAND_ROWS) : 0;
    const CtlImeCandParams p = pCandParams(c->frame);
    const float numberWidth = rec->layout != 0 ? p.vertNumberWidth : p.pagedNumberWidth;
    const bool hasSelection = rec->selected != kNone;

    const char16_t* s = rec->strings;
    for (uint32_t k = 0; k < CTLIMECAND_ROWS; ++k) {
        const uint32_t id = CTLIMECAND_CHILD_FIRSTROW + k;
        const FrameId row = pChild(c, id);
        pShow(c, id, k < pageSize);
        if (k >= pageSize) continue;
        // Rows without a candidate stay visible but disabled. With a page size of 5 and 3
        // candidates, rows 0 to 2 have text, rows 3 and 4 are blank and the rest are hidden.
        FrEnable(row, k < pageCount ? 1 : 0);
        FrSendMsg(row, CTLTEXTSEL_SETSELECTABLE, hasSelection ? 1 : 0, 0);
        const uint32_t number = rec->firstNumber + k;
        // The tenth candidate is labelled 0: with a first number of 1 the rows read 1 to 9 and
        // then 0.
        CtlTextSelectableSetNumber(row, number == 10 ? 0 : number, numberWidth);
        const char16_t* text = nullptr;
        if (k < pageCount) {
            text = s;
            s += StrLenW(s) + 1;
        }
        FrSendMsg(row, CTLTEXTSEL_SETPLAINTEXT, reinterpret_cast<FrWord>(text), 0);
    }

    const bool paged = rec->layout == 0;
    pShow(c, CTLIMECAND_CHILD_NEXTPAGE, hasSelection && paged);
    pShow(c, CTLIMECAND_CHILD_PREVPAGE, hasSelection && paged);
    pShow(c, CTLIMECAND_CHILD_SCROLL, hasSelection && !paged);
    pShow(c, CTLIMECAND_CHILD_LABEL, paged);
    if (hasSelection && paged) {
        // The sum is made in 64 bits so that it cannot wrap. With a page start of 10, 5 candidates
        // and a total of 15, nothing follows and the button is disabled.
        FrEnable(pChild(c, CTLIMECAND_CHILD_NEXTPAGE),
                 uint64_t{rec->pageStart} + pageCount < rec->total ? 1 : 0);
        FrEnable(pChild(c, CTLIMECAND_CHILD_PREVPAGE), rec->pageStart > 0 ? 1 : 0);
    }
    if (hasSelection && !paged) {
        const FrameId bar = pChild(c, CTLIMECAND_CHILD_SCROLL);
        // Both ends belong to the range, so 25 candidates give 0 to 24; an empty list gives 0 to 0
        // instead of wrapping.
        const uint32_t range[2] = {0, rec->total > 0 ? rec->total - 1 : 0};
        // The range must come before the position, because the bar clamps the position to the
        // range it has at that moment.
        CtlSend73W(bar, range);
        CtlSend71W(bar, pageSize);
        CtlSend72W(bar, rec->pageStart);
    }
    if (paged) {
        char16_t label[32];
        if (hasSelection) {
            // The selection counts from zero, so index 4 of 23 candidates reads "5/23".
            StrPrintfW(label, 32, u"%u/%u", rec->selected + 1, rec->total);
        } else {
            const uint32_t size = listPage;
            // Without a selection the label counts pages, the last one possibly part full: a start
            // of 20, a page size of 10 and a total of 25 read "3/3". The size cannot be zero here.
            StrPrintfW(label, 32, u"%u/%u", rec->pageStart / size + 1,
                       rec->total / size + (rec->total % size != 0 ? 1 : 0));
        }
        CtlTextSetPlain(pChild(c, CTLIMECAND_CHILD_LABEL), label);
    }

    uint32_t row = kNone;
    // The first comparison keeps the subtraction from wrapping. With a page start of 10 and 10
    // candidates, selection 12 is row 2, while 25 lies off the page and leaves no row selected.
    if (hasSelection && rec->selected >= rec->pageStart &&
        rec->selected - rec->pageStart < pageCount)
        row = rec->selected - rec->pageStart;
    // The rows are told only when the selected row moves, and the old row is released before the
    // new one is selected.
    if (row != c->selectedRow) {
        if (c->selectedRow != kNone)
            FrSendMsg(pChild(c, CTLIMECAND_CHILD_FIRSTROW + c->selectedRow), CTLTEXTSEL_UNSELECT, 0,
                      0);
        if (row != kNone)
            FrSendMsg(pChild(c, CTLIMECAND_CHILD_FIRSTROW + row), CTLTEXTSEL_SELECT, 0, 0);
    }
    if (rec->layout != c->layout) FrInvalidateLayout(c->frame);
    c->pageStart = rec->pageStart;
    c->selectedRow = row;
    c->layout = rec->layout;
}

// Turns notifications of the children into input-method commands. Child ids and codes not handled
// here are ignored.
void pCandNotify(CCand* c, const FrameNotify* n) {
    const uint32_t id = n->childId;
    if (id >= CTLIMECAND_CHILD_FIRSTROW && id < CTLIMECAND_CHILD_FIRSTROW + CTLIMECAND_ROWS) {
        if (n->code != CTLTEXTSEL_NOTIFY_CHOSEN) return;
        // The command takes an index into the whole list: with a page start of 10, the third row
        // sends 12. The choice goes out before the list is closed.
        pCommand(CTLIME_CMD_CHOOSECANDIDATE, c->pageStart + (id - CTLIMECAND_CHILD_FIRSTROW));
        pCommand(CTLIME_CMD_CLOSECANDIDATES, 0);
        return;
    }
    if (id == CTLIMECAND_CHILD_NEXTPAGE || id == CTLIMECAND_CHILD_PREVPAGE) {
        if (n->code != FR_NOTIFY_ACTIVATED) return;
        void (*press)() =
            id == CTLIMECAND_CHILD_NEXTPAGE ? pServices().imePageDown : pServices().imePageUp;
        ASSERTMSG(press != nullptr, "CtlIme: no page key service");
        press();
        return;
    }
    if (id != CTLIMECAND_CHILD_SCROLL) return;
    const FrameId bar = pChild(c, CTLIMECAND_CHILD_SCROLL);
    const int64_t page = static_cast<int64_t>(CtlQuery66(bar));
    // Signed 64-bit arithmetic lets a step back go below zero, where it is clamped, instead of
    // wrapping to a huge position.
    int64_t pos = c->pageStart;
    switch (n->code) {
        case CTLSCROLL_NOTIFY_LINEFWD:
            pos += 1;
            break;
        case CTLSCROLL_NOTIFY_LINEBACK:
            pos -= 1;
            break;
        case CTLSCROLL_NOTIFY_PAGEFWD:
            // One candidate stays in view across a page step: with a page of 10, a start of 20
            // moves to 29.
            pos += page - 1;
            break;
        case CTLSCROLL_NOTIFY_PAGEBACK:
            pos -= page - 1;
            break;
        case CTLSCROLL_NOTIFY_SETPOS:
            pos = static_cast<uint32_t>(n->word1);
            break;
        default:
            return;
    }
    // The bar clamps to its range; a step back from 0 stays at 0.
    CtlSend72W(bar, static_cast<uint32_t>(std::clamp<int64_t>(pos, 0, UINT32_MAX)));
    // The position is read back from the bar, so the command carries the clamped value and not the
    // requested one.
    pCommand(CTLIME_CMD_SETPAGESTART, CtlQuery67(bar));
}

// The order is that of placing from the right edge inwards, so the label ends up rightmost and the
// next-page button stands to the right of the previous-page one.
constexpr uint32_t kPageControls[4] = {CTLIMECAND_CHILD_LABEL, CTLIMECAND_CHILD_NEXTPAGE,
                                       CTLIMECAND_CHILD_PREVPAGE, CTLIMECAND_CHILD_SCROLL};

// Space kept free to the left of a control; the next-page button has none.
float pGap(const CtlImeCandParams& p, uint32_t id) {
    switch (id) {
        case CTLIMECAND_CHILD_LABEL:
            return p.labelGap;
        case CTLIMECAND_CHILD_PREVPAGE:
            return p.prevPageGap;
        case CTLIMECAND_CHILD_SCROLL:
            return p.scrollGap;
    }
    return 0;
}

// r is the room still free. The shown page controls cut their widths off its right side at full
// height, and the rows then share what is left.
void pCandLayout(CCand* c, const FrameLayoutMsg* m) {
    const CtlImeCandParams p = pCandParams(c->frame);
    FrameRect r{0, 0, m->clientWidth, m->clientHeight};
    for (uint32_t id : kPageControls) {
        if (!c->shown[id]) continue;
        const FrameId f = pChild(c, id);
        const float h = r.top - r.bottom;
        const float w = FrMeasure(f, FrSize{r.right - r.left, h}).width;
        FrSetPosition(f, FrPoint{r.right - w, r.bottom}, FrSize{w, h});
        // The limit keeps the free width from turning negative when the window is too narrow.
        r.right = std::max(r.left, r.right - w - pGap(p, id));
    }
    for (uint32_t k = 0; k < CTLIMECAND_ROWS; ++k) {
        const uint32_t id = CTLIMECAND_CHILD_FIRSTROW + k;
        if (!c->shown[id]) continue;
        const FrameId f = pChild(c, id);
        const FrSize s = FrMeasure(f, FrSize{r.right - r.left, r.top - r.bottom});
        if (c->layout != 0) {
            // Stacked rows take the full free width, each directly below the last; 60 high with
            // rows of 15, they start at 45, 30, 15 and 0.
            FrSetPosition(f, FrPoint{r.left, r.top - s.height}, FrSize{r.right - r.left, s.height});
            r.top = std::max(r.bottom, r.top - s.height);
        } else {
            // In the paged layout each row keeps its own width and is stretched to the full
            // height.
            FrSetPosition(f, FrPoint{r.left, r.bottom}, FrSize{s.width, r.top - r.bottom});
            r.left = std::min(r.right, r.left + s.width);
        }
    }
}

// Mirrors pCandLayout: the same children, gaps and directions must be counted in both, or the rows
// will not fit the measured size.
void pCandMeasure(CCand* c, const FrameMeasureMsg* m) {
    const CtlImeCandParams p = pCandParams(c->frame);
    // The minimum width holds for the stacked rows alone; the scroll bar and its gap are added on
    // top of it.
    float width = c->layout != 0 ? p.minWidth : 0;
    float height = 0;
    for (uint32_t k = 0; k < CTLIMECAND_ROWS; ++k) {
        const uint32_t id = CTLIMECAND_CHILD_FIRSTROW + k;
        if (!c->shown[id]) continue;
        const FrSize s = FrMeasure(pChild(c, id), FrSize{m->maxWidth, 0});
        if (c->layout != 0) {
            width = std::max(width, s.width);
            height += s.height;
        } else {
            width += s.width;
            height = std::max(height, s.height);
        }
    }
    for (uint32_t id : kPageControls) {
        if (!c->shown[id]) continue;
        // Controls are measured in the width the rows leave, and in zero once the rows have used
        // it all.
        const float rest = std::max(0.0f, m->maxWidth - width);
        // Only the width counts, since the layout stretches the controls to the height of the
        // rows.
        width += pGap(p, id) + FrMeasure(pChild(c, id), FrSize{rest, 0}).width;
    }
    m->size[0] = width;
    m->size[1] = height;
}

}  // namespace

// The first switch deals with messages that need no reading state or that create and free it; the
// messages after it assert that the state exists.
uint32_t CtlImeReadingProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE:
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlImeReading: instance already present");
            *msg->instance = reinterpret_cast<uintptr_t>(
                new (MemAlloc(sizeof(CReading), 0, __FILE__, __LINE__)) CReading());
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CReading* r = pReading(msg);
                // The object was built in memory from MemAlloc, so its destructor is called by
                // hand to release the string arrays before the block is freed.
                r->~CReading();
                MemFree(r);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_PAINT_RECT: {
            const auto* p = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (p->partCode == 0)
                CtlPaintSolidRect(frame, p->rect, 0, 0, 0, 128, p->layer, p->outItem);
            else if (p->partCode == 1)
                CtlPaintSolidRect(frame, p->rect, 200, 50, 50, 200, p->layer, p->outItem);
            // Other parts draw nothing (the base would fill them).
            return 0;
        }
        case FR_MSG_GET_MARGINS: {
            ASSERTMSG(l != 0, "CtlImeReading: null margins");
            *reinterpret_cast<FrameRect*>(l) = FrameRect{3, 2, 3, 2};
            return FrDefProc(msg, w, l);
        }
    }
    CReading* r = pReading(msg);
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            pReadingPaint(frame, r, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_MEASURE: {
            // The base runs first so that the size written afterwards is the one that stands.
            const uint32_t result = FrDefProc(msg, w, l);
            pReadingMeasure(frame, r, reinterpret_cast<const FrameMeasureMsg*>(w));
            return result;
        }
        // Nothing measured is stored, so a repaint and a new size request are enough to take up
        // the new font.
        case FR_MSG_FONT_CHANGED:
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case CTLIMEREAD_SET:
            pReadingSet(frame, r, reinterpret_cast<const CtlImeReadingRecord*>(w));
            break;
        case CTLIMEREAD_DRAWTEXT: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            ASSERTMSG(d != nullptr, "CtlImeReading: null draw record");
            // The length of -1 set by pReadingDraw becomes ~0u here, the same value pMeasureString
            // passes.
            FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect,
                             d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, 0, d->record,
                             d->items, kTextLayer);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// Keeps the candidate window's state from FR_MSG_CREATED to FR_MSG_DESTROY. Notifications, layout
// and measuring are passed over while there is no state, but a record sent then asserts.
uint32_t CtlImeCandProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATED:
            pCandCreated(msg);
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                // The state holds plain values only, so freeing the block is enough and no
                // destructor call is needed.
                MemFree(pCand(msg));
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The backdrop is added only when layer 0 is being repainted, and before the base
            // handles the message.
            if (info->layerMask & 1u)
                CtlPaintSolidRect(msg->frameId, info->clientRect, 0, 0, 0, 128, 0, nullptr);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_CHILD_NOTIFY:
            if (msg->instance && *msg->instance)
                pCandNotify(pCand(msg), reinterpret_cast<const FrameNotify*>(w));
            return FrDefProc(msg, w, l);
        case FR_MSG_LAYOUT:
            if (msg->instance && *msg->instance)
                pCandLayout(pCand(msg), reinterpret_cast<const FrameLayoutMsg*>(w));
            return FrDefProc(msg, w, l);
        case FR_MSG_MEASURE: {
            // As in the reading window, the base goes first so that pCandMeasure has the last word
            // on the size.
            const uint32_t result = FrDefProc(msg, w, l);
            if (msg->instance && *msg->instance)
                pCandMeasure(pCand(msg), reinterpret_cast<const FrameMeasureMsg*>(w));
            return result;
        }
        case CTLIMECAND_SET:
            pCandSet(pCand(msg), reinterpret_cast<const CtlImeCandRecord*>(w));
            return FrDefProc(msg, w, l);
    }
    return FrDefProc(msg, w, l);
}
