/*
 * Keeps a table of rows and cells for a list frame and turns frame messages into measuring,
 * scrolling, selecting, painting and notifying the parent. CtlListProc creates the state object,
 * sends class messages through pClassMsg and handles mouse, key, drag, text and layout messages
 * itself. A content change clears the measured bit of the cells it touches and runs pRefresh,
 * where pLayout works out the content size, the rows per page and the scroll bar. Painting then
 * counts the rows that fit and stores each drawn cell's corner, and hit testing relies on those
 * corners, so a hit needs an earlier paint. Parent callbacks can destroy the frame, which is why
 * FrIsValid is tested after calls that notify.
 */
#include "Engine/Controls/CtlList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"

namespace {

// Stands for no row, no column or no selection. As the largest uint32_t it also fails the usual r
// < Count() tests.
constexpr uint32_t kNone = ~0u;
// Bit in CtlListCell::state saying that width and height still hold. pRowHeight measures a cell
// again when it is clear.
constexpr uint32_t kMeasured = 0x2;
// Layer numbers double as bit positions in the paint message's layerMask, so pPaint can skip the
// layer that is not asked for.
constexpr uint32_t kCellLayer = 6;
constexpr uint32_t kHighlightLayer = 4;

// One heap block holds this struct, then imageCount image numbers, then dataSize bytes. pNewCell
// fixes both sizes for the life of the cell, so later writes may shrink the used part but not
// outgrow it.
struct CtlListCell {
    float x, y;
    float width, height;
    // The row's height plus the row spacing, except in row 0, so a click in the gap between two
    // rows still lands on a row.
    float hitHeight;
    uint32_t state;
    // Handles the cell owns from its last drawing; pReleaseModels closes them.
    Array<HFrModel> models{ArrayStep{64}};
    uint32_t flags;
    uint32_t user;
    uint8_t colour[4];
    uint32_t style;
    // The field mask of the last add or set. DrawCell reads its colour bit to choose between the
    // cell's own colour and the draw-text messages.
    uint32_t mask;
    // Number of the latest text request; pOnDecoded finds the cell by it.
    uint32_t requestId;
    CtlTextStore text;  // the EncodedText words, then the decoded label
    uint32_t dataSize;
    uint8_t* data;
    uint32_t imageCount;
    // Points just past the struct, so it is valid only for cells that pNewCell allocated with the
    // extra room.
    uint32_t* Images() { return reinterpret_cast<uint32_t*>(this + 1); }
    bool HasLabel() const { return text.HasShown(); }
    bool Enabled() const { return !(flags & CTLLIST_CELL_DISABLED); }
};

// Holds one cell per column, in column order. Rows are separate blocks kept by pointer, so moving
// a row leaves its cells where they are.
struct CtlListRow {
    Array<CtlListCell*> cells{ArrayStep{64}};
};

// Request words of the labels, shared by every list.
uint32_t& pRequestCounter() {
    // A shared counter gives each request its own number until it wraps at 32 bits, so an answer
    // to an older request does not match a cell that has asked again.
    static uint32_t counter = 0;
    return counter;
}

// State of one list frame. The two virtual methods are the points where the owner-draw variant
// differs; the rest of the code works on this base type.
class CCtlList {
public:
    virtual ~CCtlList() = default;
    virtual void DrawCell(uint32_t row, uint32_t column, const float rect[4], Array<HFrModel>* out);
    virtual void MeasureCell(uint32_t row, uint32_t column, float w, float h, float out[2]);

    // Frame size of the last layout. pRefresh lays out again with it when the content changed but
    // the frame did not.
    float size[2] = {0, 0};
    // Size left for cells once padding, column spacing and a shown bar are taken off. Column
    // widths are shares of content[0].
    float content[2] = {0, 0};
    HFrameImageList imageList = nullptr;
    // Number of rows, without the header, that fit when the list is scrolled to its end. It is at
    // least 1 and limits how far pScrollTo may go.
    uint32_t rowsPerPage = 1;
    // Scroll position, counted without the header: the first scrolled row on screen is first +
    // HeaderRows().
    uint32_t first = 0;
    Array<CtlListRow*> rows{ArrayStep{16}};
    float barWidth = 0;
    uint32_t selected = kNone;
    // Column in [0] and row in [1] of the cell under the pointer.
    uint32_t hover[2] = {kNone, kNone};
    // Rows the last paint found room for, the header included. Zero means not known yet, and hit
    // tests then find nothing.
    uint32_t visibleRows = 0;
    // Share of the content width per column; pCreate makes them add up to 1.
    Array<float> columns{ArrayStep{64}};
    FrameId frame = 0;

    CtlListCell* Cell(uint32_t row, uint32_t column) { return rows[row]->cells[column]; }
    uint32_t Count() const { return rows.Count(); }
    bool Header() const { return FrTestStyle(frame, CTLLIST_STYLE_HEADER) != 0; }
    uint32_t HeaderRows() const { return Header() ? 1 : 0; }
};

// Hands drawing and measuring to the parent through notifications that carry pointers to local
// records, so the parent must use them before it returns.
class CCtlListOwnerDraw : public CCtlList {
public:
    void DrawCell(uint32_t row, uint32_t column, const float rect[4],
                  Array<HFrModel>* out) override {
        const CtlListCell* c = Cell(row, column);
        // The parent appends its models to the out array. The rectangle starts at the cell's own
        // origin, and the cell's corner is passed beside it.
        CtlListNotifyDraw n{row, column, {rect[0], rect[1], rect[2], rect[3]}, c->x, c->y, out};
        FrNotifyParent(frame, CTLLIST_NOTIFY_DRAWCELL, reinterpret_cast<FrWord>(&n), 0);
    }
    void MeasureCell(uint32_t row, uint32_t column, float w, float h, float out[2]) override {
        // Zeroed first, so a parent that does not answer gives the cell a size of zero.
        out[0] = out[1] = 0;
        CtlListNotifyMeasure n{row, column, w, h, out};
        FrNotifyParent(frame, CTLLIST_NOTIFY_MEASURECELL, reinterpret_cast<FrWord>(&n), 0);
    }
};

// Asks the list's own frame, so a handler in its chain can supply the values. The record starts
// zeroed, and fields that nobody fills count as no padding and no spacing.
CtlListMetrics pMetrics(const CCtlList* s) {
    CtlListMetrics m{};
    FrSendMsg(s->frame, CTLLIST_GETMETRICS, 0, reinterpret_cast<FrWord>(&m));
    return m;
}

// The scroll bar is found as the first created child, so pCreate must create it before any other
// child. Callers test for 0 before using it.
FrameId pBar(const CCtlList* s) { return FrGetRelative(s->frame, FR_REL_FIRST_CREATED, 0); }

// A cell without a label is a separator with no width and a height of 3. A label is measured
// within w and h, with room kept for the cell's images.
void CCtlList::MeasureCell(uint32_t row, uint32_t column, float w, float h, float out[2]) {
    CtlListCell* c = Cell(row, column);
    if (!c->HasLabel()) {
        out[0] = 0;
        out[1] = 3.0f;
        return;
    }
    const float line = FrGetFontHeight(frame);
    // Each image takes a square as high as a text line. Three images at a line height of 16
    // reserve a width of 48.
    float continuation[2] = {c->imageCount * line, 0};
    FrTextRecord record{};
    record.flags = FR_TEXT_REC_CONTINUATION;
    record.continuation = continuation;
    const float rect[4] = {0, 0, w, h};
    const char16_t* label = c->text.Shown();
    const FrSize sz =
        FrMeasureText(frame, label, StrLenW(label), rect,
                      (c->flags & CTLLIST_CELL_TEXTOPT) ? uint32_t{FR_TEXT_ONE_LINE} : 0u,
                      FR_TEXT_FRAME_STYLE, 0, &record);
    out[0] = sz.width;
    // A label is at least one line high, so its row has room for the images even when the text
    // measures less.
    out[1] = std::max(sz.height, line);
}

// Draws at the cell's own origin; pDrawRow moves the models to their place afterwards. Closing the
// handles added to out is left to the caller.
void CCtlList::DrawCell(uint32_t row, uint32_t column, const float rect[4], Array<HFrModel>* out) {
    CtlListCell* c = Cell(row, column);
    const float w = rect[2] - rect[0];
    if (!c->HasLabel()) {
        // A separator line.
        const float line[4] = {0, 1, w, 2};
        HFrModel m = nullptr;
        CtlPaintSolidRect(frame, line, 0, 0, 0, 255, kCellLayer, &m);
        if (m) out->Append(m);
        return;
    }
    const float lineHeight = FrGetFontHeight(frame);
    float continuation[2] = {c->imageCount * lineHeight, 0};
    // Handed to the text call through the record and read again below: the images stand on the
    // line whose top is bounds[3].
    float bounds[4] = {0, 0, 0, rect[3]};
    FrTextRecord record{};
    record.flags = FR_TEXT_REC_BOUNDS | FR_TEXT_REC_CONTINUATION;
    record.bounds = bounds;
    record.continuation = continuation;
    const uint32_t options = (c->flags & CTLLIST_CELL_TEXTOPT) ? uint32_t{FR_TEXT_ONE_LINE} : 0u;
    // A cell with its own colour is drawn directly. Otherwise the text goes out as a message to
    // the list's own frame, where a handler can choose the look by state.
    if (c->mask & CTLLIST_FIELD_COLOUR) {
        uint32_t colour;
        std::memcpy(&colour, c->colour, 4);
        FrContentAddText(frame, c->text.Shown(), StrLenW(c->text.Shown()), rect, options,
                         FR_TEXT_FRAME_STYLE, c->style, colour, &record, out, kCellLayer);
    } else {
        CtlDrawTextMsg d{};
        d.text = c->text.Shown();
        d.length = -1;
        std::memcpy(d.rect, rect, sizeof(d.rect));
        d.layoutOptions = options;
        d.record = &record;
        d.items = out;
        // Selection is tested before the disabled flag, so a selected row gets the selected look
        // in all of its cells, disabled ones included.
        const uint32_t id = row == selected ? CTLLIST_DRAWTEXTSELECTED
                            : !c->Enabled() ? CTLLIST_DRAWTEXTDISABLED
                                            : CTLLIST_DRAWTEXT;
        FrSendMsg(frame, id, reinterpret_cast<FrWord>(&d), 0);
    }
    if (!imageList) return;
    for (uint32_t k = 0; k < c->imageCount; ++k) {
        // An image that would pass the right edge ends the loop. With a width of 50 and a line
        // height of 16, images end at 16, 32 and 48, and a fourth, ending at 64, is left out.
        if ((k + 1) * lineHeight > w) break;
        const float icon[4] = {k * lineHeight, bounds[3] - lineHeight, (k + 1) * lineHeight,
                               bounds[3]};
        HFrModel m = nullptr;
        FrContentAddImage(frame, icon, imageList, c->Images()[k], kCellLayer, &m);
        if (m) out->Append(m);
    }
}

// ---- Cells and rows -------------------------------------------------------------------

void pReleaseModels(CtlListCell* c) {
    for (HFrModel m : c->models) HandleClose(m);
    c->models.Clear();
}

// The cell was built by placement new in a MemAlloc block, so its arrays are freed, the destructor
// is called by hand and MemFree releases the block. Image numbers and user data go with it.
void pFreeCell(CtlListCell* c) {
    pReleaseModels(c);
    c->models.Free();
    c->text.text.Free();
    c->~CtlListCell();
    MemFree(c);
}

// The number must be stored before FrRequestText, because a cached text can come back inside that
// call and pOnDecoded compares against it. The new number also makes a late answer to an earlier
// request miss.
void pRequestLabel(CCtlList* s, CtlListCell* c) {
    c->requestId = pRequestCounter()++;
    c->text.DropDecoded();
    FrRequestText(s->frame, c->text.text.Data(), c->requestId);
}

// Builds a cell from the fields named in the mask; values left out of the mask stay zero. Images
// and data are the exception: their counts alone decide whether they are copied.
CtlListCell* pNewCell(CCtlList* s, const CtlListField* f) {
    ASSERTMSG(f->imageCount == 0 || f->images != nullptr, "CtlList");
    ASSERTMSG(f->dataSize == 0 || f->data != nullptr, "CtlList");
    // Two images and 10 data bytes add 2 * 4 + 10 = 18 bytes behind the struct.
    const uint32_t bytes = sizeof(CtlListCell) + f->imageCount * 4 + f->dataSize;
    void* block = MemAlloc(bytes, 0, __FILE__, __LINE__);
    std::memset(block, 0, bytes);
    auto* c = new (block) CtlListCell{};
    c->imageCount = f->imageCount;
    if (f->imageCount) std::memcpy(c->Images(), f->images, f->imageCount * 4);
    // Data follows the last image number directly, so it is aligned to 4 bytes at most and is best
    // read with memcpy.
    c->data = reinterpret_cast<uint8_t*>(c->Images() + f->imageCount);
    c->dataSize = f->dataSize;
    if (f->dataSize) std::memcpy(c->data, f->data, f->dataSize);
    c->mask = f->mask;
    if (f->mask & CTLLIST_FIELD_FLAGS) c->flags = f->flags;
    if (f->mask & CTLLIST_FIELD_COLOUR) {
        std::memcpy(c->colour, f->colour, 4);
        c->style = f->style;
    }
    if (f->mask & CTLLIST_FIELD_USER) c->user = f->user;
    if ((f->mask & CTLLIST_FIELD_TEXT) && f->text) {
        // Requested once the row is in place: a cached text arrives at once.
        c->text.text.Append(f->text, StrLenW(f->text) + 1);
    }
    return c;
}

// Makes the next pRowHeight ask MeasureCell again for this row. The old sizes stay in the cells
// until then.
void pClearMeasured(CCtlList* s, uint32_t row) {
    for (CtlListCell* c : s->rows[row]->cells) c->state &= ~kMeasured;
}

void pClearAllMeasured(CCtlList* s) {
    for (uint32_t r = 0; r < s->Count(); ++r) pClearMeasured(s, r);
}

// A share of 0.25 at a content width of 200 gives 50. The result follows content[0], so measured
// sizes go stale whenever that changes.
float pColumnWidth(const CCtlList* s, uint32_t c) { return s->columns[c] * s->content[0]; }

// Returns the height of the tallest cell, measuring only cells whose measured bit is clear, and
// then gives that height to the whole row. It returns 0 when the frame went away during a
// callback.
float pRowHeight(CCtlList* s, uint32_t r) {
    const CtlListMetrics m = pMetrics(s);
    CtlListRow* row = s->rows[r];
    float h = 0;
    for (uint32_t c = 0; c < row->cells.Count(); ++c) {
        CtlListCell* cell = row->cells[c];
        if (!(cell->state & kMeasured)) {
            float out[2] = {0, 0};
            s->MeasureCell(r, c, pColumnWidth(s, c), s->content[1], out);
            if (!FrIsValid(s->frame)) return 0;
            // MeasureCell may have run parent code that changed the list, so the cell is looked up
            // again before its size is stored.
            cell = s->rows[r]->cells[c];
            cell->width = out[0];
            cell->height = out[1];
            cell->state |= kMeasured;
        }
        h = std::max(h, cell->height);
    }
    for (CtlListCell* cell : row->cells) {
        // From here height is the row's height, not the cell's own. A second call finds equal
        // heights and returns the same value.
        cell->height = h;
        // Cells are placed by their lower edge and y grows upwards, so in a top-down list the
        // extra height covers the gap to the row above.
        cell->hitHeight = h + (r != 0 ? m.rowSpacing : 0);
    }
    return h;
}

// Column 0 decides for the whole row whether it can be selected. A row without cells counts as
// disabled.
bool pColumn0Enabled(CCtlList* s, uint32_t r) {
    return s->rows[r]->cells.Count() && s->Cell(r, 0)->Enabled();
}

// ---- Scrolling -------------------------------------------------------------------------

void pUpdateBarPos(CCtlList* s) {
    const FrameId bar = pBar(s);
    if (!bar) return;
    if (FrTestStyle(s->frame, CTLLIST_STYLE_BOTTOMUP)) {
        // With 100 rows, 10 per page and first at 0 the bar goes to 90, its far end. The signed
        // 64-bit sum can fall below zero in a short list, and the next line then sends 0.
        const int64_t pos = int64_t{s->Count()} - s->rowsPerPage - s->first;
        CtlSend72W(bar, static_cast<uint32_t>(std::max<int64_t>(0, pos)));
    } else {
        CtlSend72W(bar, s->first);
    }
}

// Moves the first row, limited to the range the list can show. Taking a signed 64-bit value lets
// callers pass results below zero or past the end without checking them.
void pScrollTo(CCtlList* s, int64_t r) {
    // With 20 rows including a header and 5 per page the limit is 14, which shows rows 15 to 19
    // under the header.
    r = std::min<int64_t>(r, int64_t{s->Count()} - s->rowsPerPage - s->HeaderRows());
    if (r < 1) r = 0;
    // An unchanged position stops here, without a repaint or a bar message, so a caller that needs
    // the bar brought up to date must call pUpdateBarPos itself.
    if (static_cast<uint32_t>(r) == s->first) return;
    s->first = static_cast<uint32_t>(r);
    // The old count belongs to the old position. Hit tests and pMakeVisible do nothing until the
    // next paint counts again.
    s->visibleRows = 0;
    FrInvalidate(s->frame);
    pUpdateBarPos(s);
}

// Scrolls just far enough to show a row, and does nothing before the visible rows have been
// counted. Row 7 with 5 visible rows and first at 0 scrolls to 7 - 5 + 1 = 3, which makes row 7
// the last one shown.
void pMakeVisible(CCtlList* s, uint32_t row) {
    if (s->visibleRows == 0) return;
    if (row < s->first)
        pScrollTo(s, row);
    else if (row >= s->first + s->visibleRows)
        pScrollTo(s, int64_t{row} - s->visibleRows + 1);
}

// Counts backwards from the last row, since the last page decides how far the list may scroll. The
// walk ends at the first row that does not fit, so a long list measures about one page of rows
// here.
void pRowsPerPage(CCtlList* s) {
    const CtlListMetrics m = pMetrics(s);
    const uint32_t stop = s->HeaderRows();
    float sum = s->Header() && s->Count() ? pRowHeight(s, 0) : 0;
    uint32_t count = 0;
    for (uint32_t r = s->Count(); r-- > stop;) {
        sum += pRowHeight(s, r) + (r != s->first + stop ? m.rowSpacing : 0);
        // The small margin keeps a row that fits exactly from being lost to float rounding.
        if (sum > s->content[1] + 0.00001f) break;
        ++count;
    }
    // Even a row taller than the content counts as one, so the page size is not zero.
    count = std::max<uint32_t>(count, 1);
    // The bar hears of a changed count only; pCreate sends the starting value itself.
    if (count != s->rowsPerPage) {
        s->rowsPerPage = count;
        if (const FrameId bar = pBar(s)) CtlSend71W(bar, count);
    }
}

// Gives the bar positions 0 to max, where max is the index of the last row without the header.
void pSetRange(CCtlList* s, uint32_t max) {
    const FrameId bar = pBar(s);
    if (!bar) return;
    const uint32_t range[2] = {0, max};
    CtlSend73W(bar, range);
    // A bottom-up position is worked out from the row count, so the bar must move even though
    // first stayed the same.
    if (FrTestStyle(s->frame, CTLLIST_STYLE_BOTTOMUP)) pUpdateBarPos(s);
}

// The message-45 work for the current or a new frame size.
void pLayout(CCtlList* s, float w, float h) {
    bool cleared = false;
    // Column widths follow the frame size, and a label may wrap differently at another width.
    if (w != s->size[0] || h != s->size[1]) {
        pClearAllMeasured(s);
        cleared = true;
    }
    s->size[0] = w;
    s->size[1] = h;
    const CtlListMetrics m = pMetrics(s);
    s->content[0] = w - (m.padLeft + m.padRight + s->columns.Count() * m.columnSpacing);
    s->content[1] = h - (m.padBottom + m.padTop);
    s->barWidth = 0;
    pRowsPerPage(s);
    const FrameId bar = pBar(s);
    if (bar) {
        const bool shown =
            FrTestStyle(s->frame, CTLLIST_STYLE_ALWAYSBAR) || CtlScrollCanScroll(bar);
        FrShow(bar, shown ? 1 : 0);
        if (shown) {
            const FrSize bs = FrMeasure(bar, FrSize{w, h});
            // Leaves a gap of a quarter line between the bar and the cells.
            s->barWidth = bs.width + 0.25f * FrGetFontHeight(s->frame);
            if (s->barWidth != 0) {
                s->content[0] -= s->barWidth;
                // The columns just became narrower, so the heights measured above no longer hold
                // and the page count is taken again.
                pClearAllMeasured(s);
                cleared = true;
                pRowsPerPage(s);
            }
        }
    }
    // The page size may have grown, which lowers the last allowed position. The bar is then
    // updated separately because pScrollTo sends nothing when the position stays.
    pScrollTo(s, s->first);
    pUpdateBarPos(s);
    if (cleared) FrInvalidate(s->frame);
}

// Used after content changes: lays out with the size already known, then lets the frame system
// look at the frame's size again and repaint.
void pRefresh(CCtlList* s) {
    pLayout(s, s->size[0], s->size[1]);
    FrUpdateSize(s->frame);
    FrInvalidate(s->frame);
}

// ---- Selection -------------------------------------------------------------------------

void pSelect(CCtlList* s, uint32_t r, bool notify) {
    // A list without selection leaves here, so the parent gets no selection notification from it
    // either.
    if (FrTestStyle(s->frame, CTLLIST_STYLE_NOSELECT)) return;
    ASSERTMSG(r == kNone || r < s->Count(), "CtlList");
    if (r != s->selected) {
        const uint32_t old = s->selected;
        // The old row, and below the new one, are measured again, so a MeasureCell that depends on
        // the selection gives current sizes.
        if (old != kNone && old < s->Count()) pClearMeasured(s, old);
        // Choosing a disabled row clears the selection instead of keeping the old one.
        if (r != kNone && !pColumn0Enabled(s, r)) r = kNone;
        s->selected = r;
        if (r != kNone) {
            pMakeVisible(s, r);
            pClearMeasured(s, r);
        }
        if (old != r) FrInvalidate(s->frame);
    }
    if (notify) FrNotifyParent(s->frame, CTLLIST_NOTIFY_SELECT, s->selected, 0);
}

// ---- Painting --------------------------------------------------------------------------

void pComputeVisible(CCtlList* s) {
    const CtlListMetrics m = pMetrics(s);
    // A row may stick out by up to a quarter unit and still count, so rounding does not drop the
    // last row.
    const float limit = s->content[1] + 0.25f;
    float sum = 0;
    uint32_t count = 0;
    if (s->Header() && s->Count()) {
        sum = pRowHeight(s, 0);
        // If not even the header fits, no row is shown at all.
        if (sum > limit) {
            s->visibleRows = 0;
            return;
        }
        count = 1;
    }
    const uint32_t start = s->first + s->HeaderRows();
    for (uint32_t r = start; r < s->Count(); ++r) {
        // Spacing lies between rows, so the first scrolled row gets none.
        const float h = pRowHeight(s, r) + (r != start ? m.rowSpacing : 0);
        if (sum + h > limit) break;
        sum += h;
        ++count;
    }
    s->visibleRows = count;
}

// visibleRows includes the header, so the range ends at first + visibleRows in both cases. With a
// header, first 3 and 5 visible rows, the drawn rows are 0 and 4 to 7.
bool pIsDrawn(const CCtlList* s, uint32_t r) {
    if (s->Header() && r == 0) return s->visibleRows > 0;
    return r >= s->first + s->HeaderRows() && r < s->first + s->visibleRows;
}

// Replaces the models of one row and stores where its cells stand. offset is the distance from the
// edge where the list begins: the top, or the bottom in a bottom-up list.
void pDrawRow(CCtlList* s, uint32_t r, float offset, float h, const CtlListMetrics& m) {
    // In a top-down list with a content height of 100, an offset of 20 and a row height of 10, the
    // lower edge is at 70 plus the bottom padding.
    const float y = FrTestStyle(s->frame, CTLLIST_STYLE_BOTTOMUP)
                        ? offset + m.padBottom
                        : s->content[1] - offset - h + m.padBottom;
    float x = m.padLeft + (FrTestStyle(s->frame, CTLLIST_STYLE_BARLEFT) ? s->barWidth : 0);
    for (uint32_t c = 0; c < s->rows[r]->cells.Count(); ++c) {
        CtlListCell* cell = s->Cell(r, c);
        // The snapped corner is both stored for hit testing and used to place the models, so the
        // two agree.
        const FrPoint corner = FrSnapPointToGrid(FrPoint{x, y});
        cell->x = corner.x;
        cell->y = corner.y;
        pReleaseModels(cell);
        const float w = pColumnWidth(s, c);
        const float rect[4] = {0, 0, w, h};
        // Models are gathered apart from the cell, because DrawCell may run parent code that
        // changes or destroys the list.
        Array<HFrModel> fresh{ArrayStep{64}};
        s->DrawCell(r, c, rect, &fresh);
        if (!FrIsValid(s->frame)) {
            // These handles have not reached a cell yet, so they are closed here or they would
            // leak.
            for (HFrModel mdl : fresh) HandleClose(mdl);
            fresh.Free();
            return;
        }
        // Looked up again, as the drawing callback may have changed the rows.
        cell = s->Cell(r, c);
        float rows[12];
        CtlRowsTranslation(rows, corner.x, corner.y, 0);
        for (HFrModel mdl : fresh) {
            CtlModelSetWorld(mdl, rows);
            // The handle now belongs to the cell, so fresh is freed below without closing what it
            // held.
            cell->models.Append(mdl);
        }
        fresh.Free();
        x += w + m.columnSpacing;
    }
}

// Counts the visible rows, drops the models of rows out of view, then draws the layers that
// layerMask asks for.
void pPaint(CCtlList* s, const FramePaintInfo* info) {
    const CtlListMetrics m = pMetrics(s);
    // The content height comes from the last layout, so painting expects a layout for the same
    // frame height to have come first.
    ASSERTMSG(std::fabs(info->height - s->content[1] - m.padBottom - m.padTop) < 0.001f, "CtlList");
    pComputeVisible(s);
    for (uint32_t r = 0; r < s->Count(); ++r)
        if (!pIsDrawn(s, r))
            for (CtlListCell* c : s->rows[r]->cells) pReleaseModels(c);
    if (info->layerMask & (1u << kCellLayer)) {
        float offset = 0;
        // Counts down the visible rows, the header included, so the loop draws exactly as many
        // rows as pComputeVisible found room for.
        uint32_t left = s->visibleRows;
        if (s->Header() && left) {
            const float h = pRowHeight(s, 0);
            pDrawRow(s, 0, 0, h, m);
            offset = h;
            --left;
        }
        const uint32_t start = s->first + s->HeaderRows();
        for (uint32_t r = start; left && r < s->Count(); ++r, --left) {
            if (r != start) offset += m.rowSpacing;
            const float h = pRowHeight(s, r);
            pDrawRow(s, r, offset, h, m);
            if (!FrIsValid(s->frame)) return;
            offset += h;
        }
    }
    if ((info->layerMask & (1u << kHighlightLayer)) && s->selected != kNone &&
        s->selected < s->Count() && s->selected >= s->first &&
        s->selected < s->first + s->visibleRows) {
        const CtlListCell* c = s->Cell(s->selected, 0);
        // Spans the full content width from column 0's corner. That cell's height is the whole
        // row's, since pRowHeight gives one height to the row.
        const float rect[4] = {c->x, c->y, c->x + s->content[0], c->y + c->height};
        FrPaintRect(s->frame, 1, 0, rect, kHighlightLayer, nullptr);
    }
}

// ---- Hit testing and notifications ----------------------------------------------------

// The list's point in its parent's coordinates.
FrPoint pToParent(const CCtlList* s, float x, float y) {
    // Adds the difference of the two client origins. If the list starts at 120 and its parent at
    // 100, x = 5 becomes 25; without a parent the base is zero.
    const FrameRect own = FrRectGetClient(s->frame);
    const FrameId parent = FrGetParent(s->frame);
    const FrameRect base = parent ? FrRectGetClient(parent) : FrameRect{0, 0, 0, 0};
    return FrPoint{x + own.left - base.left, y + own.bottom - base.bottom};
}

// Finds the cell under a point from the corners stored by the last paint. Both results are kNone
// on a miss, so callers may ignore the return value and use the results alone.
bool pHitTest(CCtlList* s, float x, float y, uint32_t* row, uint32_t* column) {
    *row = *column = kNone;
    // Rows may have gone since the last paint counted the visible ones.
    const uint32_t drawable = s->first < s->Count() ? s->Count() - s->first : 0;
    // With first 8, 10 rows left and 5 counted at the last paint, only 2 rows are tested, which
    // keeps the row index in range.
    const uint32_t visible = std::min(s->visibleRows, drawable);
    // Left and lower edges belong to the cell, right and upper ones do not, so a point on a shared
    // edge hits one cell only.
    auto test = [&](uint32_t r) {
        for (uint32_t c = 0; c < s->rows[r]->cells.Count(); ++c) {
            const CtlListCell* cell = s->Cell(r, c);
            if (x >= cell->x && x < cell->x + pColumnWidth(s, c) && y >= cell->y &&
                y < cell->y + cell->hitHeight) {
                *row = r;
                *column = c;
                return true;
            }
        }
        return false;
    };
    uint32_t r = s->first;
    if (s->Header() && visible) {
        // The header stays in place while the other rows scroll, so it is tested apart from them
        // and takes one of the visible rows.
        if (test(0)) return true;
        r = s->first + 1;
    }
    for (; r < s->first + visible; ++r)
        if (test(r)) return true;
    return false;
}

// Fills in the pointer position twice: in the parent's coordinates and relative to the cell's
// corner.
void pHoverRecord(CCtlList* s, uint32_t r, uint32_t c, float x, float y, CtlListNotifyHover* n) {
    const CtlListCell* cell = s->Cell(r, c);
    const FrPoint p = pToParent(s, x, y);
    *n = CtlListNotifyHover{r, c, cell->user, p.x, p.y, x - cell->x, y - cell->y};
}

// Reports leaving the old cell before entering the new one, and sends nothing while the pointer
// stays in one cell. kNone for both means the pointer is over no cell.
void pSetHover(CCtlList* s, uint32_t r, uint32_t c, float x, float y) {
    if (r == s->hover[1] && c == s->hover[0]) return;
    const uint32_t oldRow = s->hover[1], oldColumn = s->hover[0];
    // Stored before the notifications, so a nested call from a parent handler compares against the
    // new cell.
    s->hover[0] = c;
    s->hover[1] = r;
    // The remembered cell may no longer exist, in which case the leaving notification is left out.
    if (oldRow != kNone && oldRow < s->Count() && oldColumn < s->rows[oldRow]->cells.Count()) {
        CtlListNotifyHover n;
        pHoverRecord(s, oldRow, oldColumn, x, y, &n);
        FrNotifyParent(s->frame, CTLLIST_NOTIFY_HOVEROUT, reinterpret_cast<FrWord>(&n), 0);
        if (!FrIsValid(s->frame)) return;
    }
    if (r != kNone) {
        CtlListNotifyHover n;
        pHoverRecord(s, r, c, x, y, &n);
        FrNotifyParent(s->frame, CTLLIST_NOTIFY_HOVERIN, reinterpret_cast<FrWord>(&n), 0);
    }
}

// Forgets the hovered cell without a leaving notification. Row indices shift when rows change, and
// the next mouse move then reports the cell afresh.
void pClearHover(CCtlList* s) { s->hover[0] = s->hover[1] = kNone; }

// Selects the row under the pointer with any button, then reports a double click or a press. A
// disabled cell ignores the click even if the rest of its row is enabled.
void pMouseDown(CCtlList* s, const FrameMouseMsg* m) {
    uint32_t r, c;
    if (!pHitTest(s, m->x, m->y, &r, &c) || !s->Cell(r, c)->Enabled()) return;
    pSelect(s, r, true);
    // The selection notification runs parent code, which may have removed rows, so the index is
    // checked again before the cell is read.
    if (!FrIsValid(s->frame) || r >= s->Count()) return;
    const CtlListCell* cell = s->Cell(r, c);
    const FrPoint p = pToParent(s, m->x, m->y);
    // The second click of a double click sends this instead of a press. A press needs the left
    // button to be the only one held.
    if (m->button == 0 && m->dbl) {
        CtlListNotifyPoint n{r, c, p.x, p.y};
        FrNotifyParent(s->frame, CTLLIST_NOTIFY_DOUBLECLICK, reinterpret_cast<FrWord>(&n), 0);
    } else if (m->button == 0 && m->buttons == 1) {
        CtlListNotifyPress n{r,
                             c,
                             cell->user,
                             p.x,
                             p.y,
                             m->x - cell->x,
                             m->y - cell->y,
                             cell->width,
                             cell->height,
                             m->buttons,
                             m->modifiers};
        FrNotifyParent(s->frame, CTLLIST_NOTIFY_PRESS, reinterpret_cast<FrWord>(&n), 0);
    }
}

// Passes a drag message on with the row under the pointer. Over no row the notification still goes
// out, with row kNone and a zero user value.
void pDragNotify(CCtlList* s, uint32_t msgId, const FrameDragMsg* d) {
    static const uint32_t codes[5] = {CTLLIST_NOTIFY_DRAG30, CTLLIST_NOTIFY_DRAG31,
                                      CTLLIST_NOTIFY_DRAG32, 0, CTLLIST_NOTIFY_DRAG34};
    uint32_t r, c;
    const FrPoint p = pToParent(s, d->x, d->y);
    CtlListNotifyDrag n{kNone, 0, p.x, p.y, 0, 0, d};
    if (pHitTest(s, d->x, d->y, &r, &c)) {
        const CtlListCell* cell = s->Cell(r, c);
        n.row = r;
        // The user value is taken from column 0 and so stands for the row, while the offsets are
        // relative to the cell that was hit.
        n.user = s->Cell(r, 0)->user;
        n.cellX = d->x - cell->x;
        n.cellY = d->y - cell->y;
    }
    FrNotifyParent(s->frame, codes[msgId - FR_MSG_DRAG_END], reinterpret_cast<FrWord>(&n), 0);
}

// ---- Row operations --------------------------------------------------------------------

void pAddRow(CCtlList* s, CtlListField* fields) {
    ASSERTMSG(fields != nullptr, "CtlList");
    const uint32_t count = s->Count();
    uint32_t index = count;
    if ((fields[0].mask & CTLLIST_FIELD_POSITION) && fields[0].row < count) index = fields[0].row;
    // Row 0 is the header's for good, so nothing may be inserted before it.
    ASSERTMSG(!(s->Header() && index == 0 && count > 0), "CtlList");
    auto* row = new (MemAlloc(sizeof(CtlListRow), 0, __FILE__, __LINE__)) CtlListRow;
    s->rows.Insert(index, row);
    for (uint32_t c = 0; c < s->columns.Count(); ++c) {
        fields[c].row = index;
        fields[c].column = c;
        row->cells.Append(pNewCell(s, &fields[c]));
    }
    // Texts are requested only after all cells are in the table, because pOnDecoded searches the
    // table and an answer can arrive at once.
    for (CtlListCell* c : row->cells) {
        if (!c->text.IsEncoded()) continue;
        pRequestLabel(s, c);
        if (!FrIsValid(s->frame)) return;
    }
    pClearHover(s);
    // Keeps the same row selected: with row 3 selected, inserting at 3 moves the selection to 4.
    if (s->selected != kNone && s->selected >= index) ++s->selected;
    // count is the number before the insertion, which equals the new last index. With a header, 5
    // rows becoming 6 give a maximum of 4, for the 5 rows that scroll.
    pSetRange(s, count - (s->Header() && count > 0 ? 1 : 0));
    pRefresh(s);
}

// Takes out one row and frees it. The parent is told first, while the row can still be read
// through the list's messages. Selection, hover and scroll range are left to the caller.
void pRemoveRowCells(CCtlList* s, uint32_t r) {
    FrNotifyParent(s->frame, CTLLIST_NOTIFY_ROWREMOVED, r, 0);
    CtlListRow* row = s->rows[r];
    for (CtlListCell* c : row->cells) pFreeCell(c);
    row->cells.Free();
    row->~CtlListRow();
    MemFree(row);
    s->rows.RemoveOrdered(r);
}

// Removes a row, or the selected one if r is kNone. An index out of range, or no selection, does
// nothing.
void pRemoveRow(CCtlList* s, uint32_t r) {
    if (r == kNone) r = s->selected;
    if (r == kNone || r >= s->Count()) return;
    ASSERTMSG(!(s->Header() && r == 0), "CtlList");
    pClearHover(s);
    pRemoveRowCells(s, r);
    if (!FrIsValid(s->frame)) return;
    // Fewer rows may put the present position past the new end, and pScrollTo brings it back
    // within range.
    pScrollTo(s, s->first);
    // A selected row behind the removed one moves up by one index, and no selection notification
    // is sent because the row is the same.
    if (s->selected != kNone && s->selected > r) {
        --s->selected;
    } else if (s->selected == r) {
        s->selected = kNone;
        uint32_t found = kNone;
        if (s->Count()) {
            // Looks for a new row to select from the removed place towards the start, then in the
            // next loop towards the end. If row 4 of 5 went, the search begins at min(4, 3) = 3. A
            // header is passed over because it is disabled.
            for (uint32_t i = std::min(r, s->Count() - 1) + 1; i-- > 0;)
                if (pColumn0Enabled(s, i)) {
                    found = i;
                    break;
                }
            for (uint32_t i = r + 1; found == kNone && i < s->Count(); ++i)
                if (pColumn0Enabled(s, i)) found = i;
        }
        // Also called when no enabled row was found, so the parent learns that the selection is
        // now empty.
        pSelect(s, found, true);
        if (!FrIsValid(s->frame)) return;
    }
    const uint32_t n = s->Count();
    // Same maximum as in pAddRow, worked out from the new count: 6 rows with a header give 5 - 1 =
    // 4.
    pSetRange(s, (n ? n - 1 : 0) - (s->Header() && n >= 2 ? 1 : 0));
    pRefresh(s);
}

// Removes all rows but the header, from the end, so no remaining row has to shift. The parent gets
// a notification per removed row but none about the lost selection.
void pClear(CCtlList* s) {
    const uint32_t keep = s->HeaderRows();
    while (s->Count() > keep) {
        pRemoveRowCells(s, s->Count() - 1);
        if (!FrIsValid(s->frame)) return;
    }
    s->selected = kNone;
    pClearHover(s);
    s->first = 0;
    s->visibleRows = 0;
    pSetRange(s, 0);
    pUpdateBarPos(s);
    pRefresh(s);
}

// The target is the index the row has afterwards. Moving 1 to 3 in A B C D first leaves A C D and
// then gives A C D B.
void pMoveRow(CCtlList* s, const CtlListMove* mv) {
    ASSERTMSG(mv != nullptr, "CtlList");
    const uint32_t from = mv->from, to = mv->to;
    ASSERTMSG(from < s->Count() && to < s->Count(), "CtlList");
    if (s->Header() && (from == 0 || to == 0)) return;
    CtlListRow* row = s->rows[from];
    s->rows.RemoveOrdered(from);
    s->rows.Insert(to, row);
    uint32_t& sel = s->selected;
    // The selection follows its row. For a move from 1 to 3, a selected 1 becomes 3, and a
    // selected 2 or 3 drops by one.
    if (sel != kNone) {
        if (sel == from)
            sel = to;
        else if (from > to && sel >= to && sel < from)
            ++sel;
        else if (from < to && sel > from && sel <= to)
            --sel;
    }
    pClearHover(s);
    FrInvalidate(s->frame);
}

// A list with one column ignores the column the caller gave, so such callers may leave it unset.
uint32_t pFieldColumn(const CCtlList* s, const CtlListField* f) {
    const uint32_t c = s->columns.Count() == 1 ? 0 : f->column;
    ASSERTMSG(c < s->columns.Count(), "CtlList");
    return c;
}

// Compares just the fields in the mask, so an empty mask matches any cell. Images and data match
// on their leading part: a cell may hold more than the caller asks for.
bool pMatches(const CtlListCell* cell, const CtlListField* f) {
    const uint32_t m = f->mask;
    if (m & CTLLIST_FIELD_TEXT) {
        // A cell without a shown label matches no text, which includes a label that has not been
        // decoded yet.
        if (!cell->HasLabel() || !f->text || StrCmpW(cell->text.Shown(), f->text) != 0)
            return false;
    }
    if ((m & CTLLIST_FIELD_FLAGS) && cell->flags != f->flags) return false;
    if (m & CTLLIST_FIELD_IMAGES) {
        if (f->imageCount > cell->imageCount) return false;
        ASSERTMSG(f->imageCount == 0 || f->images, "CtlList");
        for (uint32_t i = 0; i < f->imageCount; ++i)
            if (const_cast<CtlListCell*>(cell)->Images()[i] != f->images[i]) return false;
    }
    if (m & CTLLIST_FIELD_DATA) {
        if (f->dataSize > cell->dataSize) return false;
        ASSERTMSG(f->dataSize == 0 || f->data, "CtlList");
        if (f->dataSize && std::memcmp(cell->data, f->data, f->dataSize) != 0) return false;
    }
    if ((m & CTLLIST_FIELD_USER) && cell->user != f->user) return false;
    if (m & CTLLIST_FIELD_COLOUR) {
        if (cell->style != f->style || std::memcmp(cell->colour, f->colour, 4) != 0) return false;
    }
    return true;
}

// Stores the first matching row in f->row, or kNone if there is none. The header is not searched.
void pFind(CCtlList* s, CtlListField* f) {
    ASSERTMSG(f != nullptr, "CtlList");
    const uint32_t c = pFieldColumn(s, f);
    f->row = kNone;
    for (uint32_t r = s->HeaderRows(); r < s->Count(); ++r)
        if (pMatches(s->Cell(r, c), f)) {
            f->row = r;
            return;
        }
}

// Copies the requested fields of a cell into the caller's record. Row kNone means the selected
// row, and a row that does not exist comes back as kNone with the other fields untouched.
void pGetCell(CCtlList* s, CtlListField* f) {
    ASSERTMSG(f != nullptr, "CtlList");
    if (f->mask == 0) return;
    ASSERTMSG(!(f->mask & CTLLIST_FIELD_IMAGES) || f->images, "CtlList");
    ASSERTMSG(!(f->mask & CTLLIST_FIELD_DATA) || f->data, "CtlList");
    const uint32_t r = f->row == kNone ? s->selected : f->row;
    if (r == kNone || r >= s->Count()) {
        f->row = kNone;
        return;
    }
    CtlListCell* cell = s->Cell(r, pFieldColumn(s, f));
    if ((f->mask & CTLLIST_FIELD_TEXT) && f->textSize) {
        // The text field serves as the output buffer here, so the caller must point it at writable
        // memory of textSize characters.
        auto* out = const_cast<char16_t*>(f->text);
        ASSERTMSG(out != nullptr, "CtlList");
        const char16_t* label = cell->HasLabel() ? cell->text.Shown() : u"";
        // One character is kept for the terminator: a textSize of 8 takes up to 7 characters. The
        // zero size that would wrap is excluded above.
        const uint32_t n = std::min<uint32_t>(StrLenW(label), f->textSize - 1);
        std::memcpy(out, label, n * sizeof(char16_t));
        out[n] = 0;
    }
    if (f->mask & CTLLIST_FIELD_FLAGS) f->flags = cell->flags;
    if (f->mask & CTLLIST_FIELD_IMAGES) {
        const uint32_t n = std::min(f->imageCount, cell->imageCount);
        std::memcpy(f->images, cell->Images(), n * 4);
        // Tells the caller how many images were copied. No such count comes back for data.
        f->imageCount = n;
    }
    if (f->mask & CTLLIST_FIELD_DATA)
        std::memcpy(f->data, cell->data, std::min(f->dataSize, cell->dataSize));
    if (f->mask & CTLLIST_FIELD_USER) f->user = cell->user;
    if (f->mask & CTLLIST_FIELD_COLOUR) {
        std::memcpy(f->colour, cell->colour, 4);
        f->style = cell->style;
    }
}

// Changes a cell in place. Images and data may not be larger than at creation, since they lie
// inside the cell's own block.
void pSetCell(CCtlList* s, const CtlListField* f) {
    ASSERTMSG(f != nullptr, "CtlList");
    if (f->mask == 0) return;
    ASSERTMSG(f->row < s->Count(), "CtlList");
    CtlListCell* cell = s->Cell(f->row, pFieldColumn(s, f));
    const uint32_t m = f->mask;
    if (m & CTLLIST_FIELD_IMAGES)
        ASSERTMSG(f->imageCount <= cell->imageCount && (f->imageCount == 0 || f->images),
                  "CtlList");
    if (m & CTLLIST_FIELD_DATA)
        ASSERTMSG(f->dataSize <= cell->dataSize && (f->dataSize == 0 || f->data), "CtlList");
    // The new mask replaces the old one, so a change without the colour bit makes the cell draw
    // through the draw-text messages again.
    cell->mask = m;
    const bool newText = (m & CTLLIST_FIELD_TEXT) != 0;
    if (newText) {
        ASSERTMSG(f->text != nullptr, "CtlList");
        // Forgets where the decoded label began before the words are replaced; pOnDecoded expects
        // this state.
        cell->text.start = CtlTextStore::kNone;
        cell->text.text.Clear();
        cell->text.text.Append(f->text, StrLenW(f->text) + 1);
    }
    if (m & CTLLIST_FIELD_FLAGS) cell->flags = f->flags;
    if (m & CTLLIST_FIELD_IMAGES) std::memcpy(cell->Images(), f->images, f->imageCount * 4);
    if ((m & CTLLIST_FIELD_DATA) && f->dataSize) std::memcpy(cell->data, f->data, f->dataSize);
    if (m & CTLLIST_FIELD_USER) cell->user = f->user;
    if (m & CTLLIST_FIELD_COLOUR) {
        std::memcpy(cell->colour, f->colour, 4);
        cell->style = f->style;
    }
    cell->state &= ~kMeasured;
    if (newText) pRefresh(s);
    FrInvalidate(s->frame);
    // Comes last because the answer may arrive inside the call, and pOnDecoded then lays out the
    // list with the finished cell.
    if (newText) pRequestLabel(s, cell);
}

// Marks cells for measuring again and lays out the list. kNone in the row means all rows, and
// kNone in the column all columns.
void pInvalidate(CCtlList* s, const CtlListCellRef* ref) {
    ASSERTMSG(ref != nullptr, "CtlList");
    auto mark = [&](uint32_t r, uint32_t c) {
        // References outside the table are passed over without an assertion.
        if (r < s->Count() && c < s->rows[r]->cells.Count()) s->Cell(r, c)->state &= ~kMeasured;
    };
    if (s->columns.Count() > 1 && ref->column == kNone) {
        for (uint32_t r = 0; r < s->Count(); ++r)
            if (ref->row == kNone || r == ref->row)
                for (uint32_t c = 0; c < s->columns.Count(); ++c) mark(r, c);
    } else {
        const uint32_t c = s->columns.Count() == 1 ? 0 : ref->column;
        for (uint32_t r = 0; r < s->Count(); ++r)
            if (ref->row == kNone || r == ref->row) mark(r, c);
    }
    pRefresh(s);
}

// Stores an arrived label in the cell whose request number matches and lays out the list again. An
// answer that no cell is waiting for is dropped.
void pOnDecoded(CCtlList* s, const FrTextDecodedMsg* d) {
    for (CtlListRow* row : s->rows)
        for (CtlListCell* c : row->cells) {
            if (c->requestId != d->word || !c->text.IsEncoded() || c->HasLabel()) continue;
            ASSERTMSG(c->text.start == CtlTextStore::kNone, "CtlList");
            c->text.OnDecoded(d->text);
            c->state &= ~kMeasured;
            pRefresh(s);
            return;
        }
}

// Decoded labels belong to the old language, so they are dropped and requested anew. Cells without
// encoded text keep what they have.
void pOnLocale(CCtlList* s) {
    for (CtlListRow* row : s->rows)
        for (CtlListCell* c : row->cells) {
            if (!c->text.IsEncoded()) continue;
            c->text.DropDecoded();
            c->state &= ~kMeasured;
            pRequestLabel(s, c);
        }
    pRefresh(s);
}

// ---- Creation and destruction ----------------------------------------------------------

void pCreate(CCtlList* s, const CtlListCreate* create) {
    const FrameId frame = s->frame;
    ASSERTMSG(!(FrTestStyle(frame, CTLLIST_STYLE_BOTTOMUP) && s->Header()), "CtlList");
    ASSERTMSG(!s->Header() || (create && create->header), "CtlList");
    FrSetMouseFlags(frame, 0x24, 0);
    FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
    // Must stay the first child created, since pBar finds the bar by that.
    FrCreate(frame, 0, 0, CtlScrollProc, 0, nullptr);
    FrLayoutAdd(frame, 0,
                FR_LAYOUT_REGION |
                    (FrTestStyle(frame, CTLLIST_STYLE_BARLEFT) ? FR_LAYOUT_LEFT : FR_LAYOUT_RIGHT),
                0);
    if (!create) {
        s->columns.Append(1.0f);
    } else {
        ASSERTMSG(create->columnCount >= 1, "CtlList");
        ASSERTMSG(create->columnCount == 1 || create->shares, "CtlList");
        // The last column takes what the others leave: shares of 0.25 and 0.5 in a list of three
        // columns give the third 0.25. A share for the last column is not read.
        float left = 1.0f;
        for (uint32_t c = 0; c + 1 < create->columnCount; ++c) {
            const float share = create->shares[c];
            ASSERTMSG(share >= 0 && share <= left, "CtlList");
            s->columns.Append(share);
            left -= share;
        }
        s->columns.Append(left);
    }
    if (s->Header()) {
        const uint32_t n = s->columns.Count();
        Array<CtlListField> fields(create->header, n);
        for (CtlListField& f : fields) {
            f.row = 0;
            // The header becomes a disabled row 0, which keeps it from being selected by clicks,
            // keys or the removal of other rows.
            f.mask |= CTLLIST_FIELD_POSITION | CTLLIST_FIELD_FLAGS;
            f.flags |= CTLLIST_CELL_DISABLED;
        }
        pAddRow(s, fields.Data());
        fields.Free();
    }
    pRowsPerPage(s);
    // Sent here in any case, because pRowsPerPage stays silent when the count equals its starting
    // value of 1.
    if (const FrameId bar = pBar(s)) CtlSend71W(bar, s->rowsPerPage);
}

// Runs while the frame is being destroyed. The parent still gets a notification per removed row,
// header included, and can release what it keeps for it.
void pDestroy(CCtlList* s) {
    HandleCloseSafe(s->imageList);
    s->imageList = nullptr;
    while (s->Count()) pRemoveRowCells(s, s->Count() - 1);
    s->rows.Free();
    s->columns.Free();
}

// For messages that return one number: the word must be the address of a uint32_t.
uint32_t* pOut(FrWord w) {
    ASSERTMSG(w != 0, "CtlList");
    return reinterpret_cast<uint32_t*>(w);
}

// Carries out the control's own messages; the meaning of w depends on the message. CtlListProc
// passes the message on to FrDefProc afterwards if the frame still exists.
void pClassMsg(FrameMsg* msg, CCtlList* s, FrWord w) {
    switch (msg->msgId) {
        case CTLLIST_ADDROW:
            pAddRow(s, reinterpret_cast<CtlListField*>(w));
            break;
        case CTLLIST_CLEAR:
            pClear(s);
            break;
        case CTLLIST_REMOVEROW:
            pRemoveRow(s, static_cast<uint32_t>(w));
            break;
        case CTLLIST_INVALIDATE:
            pInvalidate(s, reinterpret_cast<const CtlListCellRef*>(w));
            break;
        case CTLLIST_FINDROW:
            pFind(s, reinterpret_cast<CtlListField*>(w));
            break;
        case CTLLIST_HITTEST: {
            auto* h = reinterpret_cast<CtlListHitTest*>(w);
            ASSERTMSG(h != nullptr, "CtlList");
            // The return value is not needed, as a miss leaves kNone in both results.
            pHitTest(s, h->x, h->y, &h->outRow, &h->outColumn);
            break;
        }
        case CTLLIST_GETCELL:
            pGetCell(s, reinterpret_cast<CtlListField*>(w));
            break;
        case CTLLIST_GETCOUNT:
            *pOut(w) = s->Count();
            break;
        case CTLLIST_GETFIRST:
            *pOut(w) = s->first;
            break;
        case CTLLIST_GETSELECTION:
            *pOut(w) = s->selected;
            break;
        case CTLLIST_ACTIVATE:
        case CTLLIST_CONTEXT: {
            const auto* a = reinterpret_cast<const CtlListActivate*>(w);
            ASSERTMSG(a != nullptr, "CtlList");
            // A copy, so filling in the selected row does not change the sender's record. Without
            // a valid row nothing is sent to the parent.
            CtlListActivate n = *a;
            if (n.row == kNone) n.row = s->selected;
            if (n.row != kNone && n.row < s->Count())
                FrNotifyParent(s->frame,
                               msg->msgId == CTLLIST_ACTIVATE ? CTLLIST_NOTIFY_ACTIVATE
                                                              : CTLLIST_NOTIFY_CONTEXT,
                               reinterpret_cast<FrWord>(&n), 0);
            break;
        }
        case CTLLIST_MOVEROW:
            pMoveRow(s, reinterpret_cast<const CtlListMove*>(w));
            break;
        case CTLLIST_SETIMAGELIST:
            HandleCloseSafe(s->imageList);
            // The list holds its own duplicate and closes it on the next change or in pDestroy, so
            // the sender still has to close its handle.
            s->imageList = w ? HandleDuplicate(reinterpret_cast<HHandle>(w)) : nullptr;
            FrInvalidate(s->frame);
            break;
        case CTLLIST_SETCELL:
            pSetCell(s, reinterpret_cast<const CtlListField*>(w));
            break;
        case CTLLIST_SCROLLTO:
            ASSERTMSG(w < s->Count(), "CtlList");
            pScrollTo(s, static_cast<uint32_t>(w));
            break;
        case CTLLIST_PUSHBARPROC: {
            const FrameId bar = pBar(s);
            ASSERTMSG(bar != 0, "CtlList");
            FrPushHandler(bar, reinterpret_cast<FrameProc>(w), 0);
            break;
        }
        case CTLLIST_SELECT:
            // A selection made by message is not reported back to the parent, unlike one made by
            // mouse or key.
            pSelect(s, static_cast<uint32_t>(w), false);
            break;
    }
}

// Actions 28 and 30 go to the next enabled row, 29 and 31 to the previous one. With no selection
// the search starts at the first or the last row. If no enabled row lies that way, the selection
// stays.
void pKey(CCtlList* s, uint32_t action) {
    uint32_t r = s->selected;
    const uint32_t n = s->Count();
    if (action == 28 || action == 30) {
        for (uint32_t i = r == kNone ? 0 : r + 1; i < n; ++i)
            if (pColumn0Enabled(s, i)) {
                r = i;
                break;
            }
    } else if (action == 29 || action == 31) {
        for (uint32_t i = r == kNone ? n : r; i-- > 0;)
            if (pColumn0Enabled(s, i)) {
                r = i;
                break;
            }
    }
    pSelect(s, r, true);
}

// Turns the bar's notifications into scroll steps. In a bottom-up list d is -1, which reverses the
// direction; pScrollTo limits the results.
void pBarNotify(CCtlList* s, const FrameNotify* n) {
    const int64_t d = FrTestStyle(s->frame, CTLLIST_STYLE_BOTTOMUP) ? -1 : 1;
    const int64_t first = s->first, visible = s->visibleRows;
    switch (n->code) {
        case CTLSCROLL_NOTIFY_LINEFWD:
            pScrollTo(s, first + d);
            break;
        case CTLSCROLL_NOTIFY_LINEBACK:
            pScrollTo(s, first - d);
            break;
        case CTLSCROLL_NOTIFY_PAGEFWD:
            pScrollTo(s, first + (visible - 1) * d);
            break;
        case CTLSCROLL_NOTIFY_PAGEBACK:
            pScrollTo(s, first - (visible + 1) * d);
            break;
        case CTLSCROLL_NOTIFY_SETPOS: {
            const int64_t pos = static_cast<uint32_t>(n->word1);
            // Undoes the mirroring of pUpdateBarPos: with 100 rows and 10 visible, bar position 90
            // means first 0.
            pScrollTo(s, d < 0 ? int64_t{s->Count()} - visible - pos : pos);
            break;
        }
    }
}

}  // namespace

// Frame procedure of the list. Creation and destruction come first, as they are the points where
// the state object may be absent; later messages need it.
uint32_t CtlListProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlList");
            CCtlList* s;
            if (msg->style & CTLLIST_STYLE_OWNERDRAW)
                s = new (MemAlloc(sizeof(CCtlListOwnerDraw), 0, __FILE__, __LINE__))
                    CCtlListOwnerDraw;
            else
                s = new (MemAlloc(sizeof(CCtlList), 0, __FILE__, __LINE__)) CCtlList;
            // The frame and the instance word are set before pCreate, because pCreate sends
            // messages to this same frame and their handling needs the object.
            s->frame = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // w points at a word that holds the address of the creation record. Without it pCreate
            // gets null and makes one full-width column.
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            pCreate(s, reinterpret_cast<const CtlListCreate*>(param));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* s = reinterpret_cast<CCtlList*>(*msg->instance);
                pDestroy(s);
                // The destructor is virtual, so this also ends an owner-draw object properly
                // before its block is released.
                s->~CCtlList();
                MemFree(s);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    ASSERTMSG(msg->instance && *msg->instance, "CtlList");
    auto* s = reinterpret_cast<CCtlList*>(*msg->instance);
    // The draw-text messages have their own cases below. The metrics request goes on to FrDefProc,
    // so handlers outside this procedure fill it in.
    if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->msgId < CTLLIST_DRAWTEXT &&
        msg->msgId != CTLLIST_GETMETRICS) {
        pClassMsg(msg, s, w);
        // Tests the frame number from the message and not s->frame, since s is freed when the
        // frame is destroyed.
        if (!FrIsValid(frame)) return 0;
        return FrDefProc(msg, w, l);
    }
    switch (msg->msgId) {
        case FR_MSG_CREATED: {
            // The metrics may name a procedure for the bar. It is pushed once creation is done, on
            // top of the bar's own.
            const CtlListMetrics m = pMetrics(s);
            if (m.barProc && pBar(s)) FrPushHandler(pBar(s), m.barProc, 0);
            break;
        }
        case CTLLIST_DRAWTEXT:
        case CTLLIST_DRAWTEXTDISABLED:
        case CTLLIST_DRAWTEXTSELECTED: {
            // Sent by DrawCell. The items array is the one DrawCell was given, so the text model
            // ends up among the cell's models.
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            const uint32_t colour = msg->msgId == CTLLIST_DRAWTEXTDISABLED   ? 0xFF808080u
                                    : msg->msgId == CTLLIST_DRAWTEXTSELECTED ? 0xFFFFFFFFu
                                                                             : 0xFFDCDCDCu;
            FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect,
                             d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, colour,
                             d->record, d->items, kCellLayer);
            return 0;
        }
        case FR_MSG_PAINT:
            pPaint(s, reinterpret_cast<const FramePaintInfo*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pLayout(s, m->clientWidth, m->clientHeight);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MEASURE: {
            // The default handling runs first, and the size it may have set is then replaced
            // below.
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const CtlListMetrics mt = pMetrics(s);
            const float cols = static_cast<float>(s->columns.Count());
            const float aw = m->maxWidth - mt.padLeft - mt.padRight - (cols - 1) * mt.columnSpacing;
            const float ah = m->maxHeight - mt.padBottom - mt.padTop;
            float widest = 0, total = 0;
            for (uint32_t row = 0; row < s->Count(); ++row) {
                float rw = 0, rh = 0;
                for (uint32_t c = 0; c < s->rows[row]->cells.Count(); ++c) {
                    // Measures against the offered size and keeps the results out of the cells, so
                    // the sizes cached for the present layout stay as they are.
                    float out[2] = {0, 0};
                    s->MeasureCell(row, c, s->columns[c] * aw, ah, out);
                    if (!FrIsValid(frame)) return 0;
                    rw += out[0];
                    rh = std::max(rh, out[1]);
                }
                if (row != s->first + s->HeaderRows()) rh += mt.rowSpacing;
                // The wanted height ends with the last whole row that fits: rows of 20 without
                // spacing in a height of 50 give 40.
                if (total + rh > ah + 0.00001f) break;
                total += rh;
                widest = std::max(widest, rw);
            }
            m->size[0] = widest + mt.padLeft + mt.padRight + (cols - 1) * mt.columnSpacing;
            m->size[1] = total + mt.padBottom + mt.padTop;
            return r;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->frame == pBar(s)) pBarNotify(s, n);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_MOUSE_WHEEL: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            const int64_t d = FrTestStyle(frame, CTLLIST_STYLE_BOTTOMUP) ? -1 : 1;
            // button carries the signed wheel amount here. Only its sign counts: a positive amount
            // goes back one row, anything else goes forward one.
            pScrollTo(s, static_cast<int32_t>(m->button) < 1 ? int64_t{s->first} + d
                                                             : int64_t{s->first} - d);
            break;
        }
        case FR_MSG_ACTION_DOWN:
            pKey(s, reinterpret_cast<const FrameActionMsg*>(w)->action);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MOUSE_DOWN:
            pMouseDown(s, reinterpret_cast<const FrameMouseMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Hovering is not tracked while a button is held.
            if (m->buttons == 0) {
                uint32_t r, c;
                pHitTest(s, m->x, m->y, &r, &c);
                pSetHover(s, r, c, m->x, m->y);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        }
        case FR_MSG_MOUSE_OVER:
            if (w == 0) {
                // The pointer has left the frame, so the hovered cell gets its leaving
                // notification.
                pSetHover(s, kNone, kNone, 0, 0);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        case FR_MSG_MOUSE_UP: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (s->selected != kNone && (m->button == 0 || m->button == 2)) {
                const FrPoint p = pToParent(s, m->x, m->y);
                CtlListActivate a{s->selected, 0, p.x, p.y};
                // Sent as a message to the list itself, so a click takes the same path through
                // pClassMsg as a request from the program.
                FrSendMsg(frame, m->button == 0 ? CTLLIST_ACTIVATE : CTLLIST_CONTEXT,
                          reinterpret_cast<FrWord>(&a), 0);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        }
        case FR_MSG_DRAG_END:
        case FR_MSG_DRAG_MOVE:
        case FR_MSG_DROP:
        case FR_MSG_DRAG_QUERY:
            pDragNotify(s, msg->msgId, reinterpret_cast<const FrameDragMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_TEXT_DECODED:
            pOnDecoded(s, reinterpret_cast<const FrTextDecodedMsg*>(w));
            break;
        case FR_MSG_LOCALE_CHANGED:
            pOnLocale(s);
            break;
        case FR_MSG_FONT_CHANGED:
            // Line height enters both the label sizes and the room for images, so no measured size
            // survives a font change.
            pClearAllMeasured(s);
            FrInvalidateLayout(frame);
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
    }
    return FrDefProc(msg, w, l);
}
