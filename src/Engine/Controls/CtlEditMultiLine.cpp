/*
 * Shows and edits text wrapped into lines, with Paint at the centre: it lays out the displayed
 * string, settles the first visible line and works out in advance the ranges that a line, page or
 * caret scroll would show. Keys, wheel and scroll bar then pass such a range to SetVisible or
 * leave a request in a field, and the next Paint turns it into a first line. Hit tests and key
 * moves use the lines of the last Paint, so they clamp positions to the current text. The y axis
 * points up, so lines go down from textRect.top.
 */
#include "Engine/Controls/CtlEditMultiLine.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrTree.h"

namespace {

constexpr uint32_t kKeyReturn = 20, kKeyEnd = 23, kKeyHome = 24, kKeyPageDown = 26, kKeyPageUp = 27,
                   kKeyDown = 28, kKeyUp = 31, kKeyNumpadEnter = 105;

}  // namespace

void CCtlEditMultiLine::LayOut(const char16_t* s, uint32_t n, Array<Line>* lines) const {
    lines->Clear();
    const float fh = FrGetFontHeight(frame);
    if (n) {
        Array<FrTextLine> raw{ArrayStep{64}};
        FrTextRecord rec{FR_TEXT_REC_LINES, nullptr, nullptr, &raw, nullptr};
        // A rectangle this deep has room for lines far below the view, so the layout is not
        // limited to what fits the frame.
        const float rect[4] = {textRect.left, textRect.top - 1e7f, textRect.right, textRect.top};
        FrMeasureText(frame, s, n, rect, 0, FR_TEXT_FRAME_STYLE, 0, &rec);
        for (const FrTextLine& l : raw) {
            const uint32_t first = uint32_t(l.first - s);
            if (first > n) break;
            const float h = l.box[3] - l.box[1];
            lines->Append(Line{first, std::min(l.drawn, n - first), std::min(l.consumed, n - first),
                               h > 0 ? h : fh});
        }
    }
    // A text ending in a newline, or an empty one, has an empty last line for the caret.
    const uint32_t end = lines->Empty() ? 0 : lines->Last().first + lines->Last().consumed;
    // "ab\n" as one line of 3 consumed characters gives end 3, and Line{3, 0, 0, fh} follows. With
    // n 0 the list is empty and s[n - 1] is not read. The result always has at least one line,
    // which the count - 1 in Paint relies on.
    if (lines->Empty() || (end >= n && s[n - 1] == u'\n')) lines->Append(Line{n, 0, 0, fh});
}

uint32_t CCtlEditMultiLine::LineOf(const Array<Line>& lines, uint32_t index) {
    uint32_t i = 0;
    while (i + 1 < lines.Count() && lines[i + 1].first <= index) ++i;
    return i;
}

// Needs at least one line and the m_height that Paint sets. A first line taller than the view
// still counts as shown. With a height of 30 and lines of 12, two lines fit with 24 and a third
// would need 36.
CCtlEditMultiLine::Range CCtlEditMultiLine::FromLine(const Array<Line>& lines, uint32_t start,
                                                     uint32_t textEnd) const {
    start = std::min(start, lines.Count() - 1);
    uint32_t j = start;
    float sum = 0;
    while (j < lines.Count() && sum + lines[j].height <= m_height + 0.001f)
        sum += lines[j++].height;
    if (j == start) j = start + 1;
    const Line& last = lines[j - 1];
    return Range{std::min(lines[start].first, textEnd),
                 std::min(last.first + last.consumed, textEnd)};
}

// The next Paint uses only the start of r: it looks up the line holding that character and
// computes the end again.
void CCtlEditMultiLine::SetVisible(const Range& r) {
    if (r == visible) return;
    visible = r;
    Relayout();
}

// Measures longer and longer prefixes and stops before the first that is too wide: at 10 per
// character, a width of 25 gives 2.
uint32_t CCtlEditMultiLine::FitCount(const char16_t* s, const Line& line, float width) const {
    uint32_t k = 0;
    while (k < line.drawn && TextWidth(s + line.first, k + 1) <= width) ++k;
    return k;
}

// Needs m_lines and the shown lines from the current Paint, and the same s they were laid out
// from.
void CCtlEditMultiLine::PaintSpan(const char16_t* s, uint32_t a, uint32_t b, uint32_t part,
                                  uint32_t layer, float inset, float extend) {
    float top = textRect.top;
    for (uint32_t i = m_shownFirst; i < m_shownEnd; ++i) {
        const Line& l = m_lines[i];
        const float bottom = top - l.height;
        // Clips the span to the line's drawn characters: [3, 12) on a line with first 5 and drawn
        // 4 gives [5, 9). A line outside the span ends up with from >= to and paints nothing.
        const uint32_t from = std::max(a, l.first), to = std::min(b, l.first + l.drawn);
        if (from < to) {
            const float r[4] = {
                textRect.left + TextWidth(s + l.first, from - l.first) + inset, bottom - extend,
                textRect.left + TextWidth(s + l.first, to - l.first) - inset, top + extend};
            FrPaintRect(frame, part, 0, r, layer, nullptr);
        }
        top = bottom;
    }
}

void CCtlEditMultiLine::Paint(const FramePaintInfo* info) {
    const float W = info->width, H = info->height;
    const float fh = FrGetFontHeight(frame);
    const float reserve = imeOpen ? 1.2f * fh : 0.0f;
    textRect = FrameRect{std::min(reserve, W), 0, W, H};
    const FrameId bar = FrGetChild(frame, CTLEDIT_CHILD_SCROLL);
    if (bar && FrIsShown(bar)) {
        textRect.right -= FrMeasure(bar, FrSize{0, H}).width + fh / 4;
        textRect.right = std::max(textRect.right, textRect.left);
    }
    m_height = textRect.top - textRect.bottom;

    Array<char16_t> shown;
    Displayed(&shown);
    const char16_t* s = shown.Data();
    const uint32_t n = shown.Count() - 1;
    LayOut(s, n, &m_lines);
    const uint32_t count = m_lines.Count();

    float total = 0;
    for (const Line& l : m_lines) total += l.height;
    const bool fitsAll = total <= m_height + 0.001f;
    // The last first line from which every following line fits.
    uint32_t lastFirst = count;
    float sum = 0;
    // Adds lines from the end while they fit: five lines of 12 in a height of 30 give lastFirst 3.
    // If even the last line is too tall, the step after the loop lets it be shown alone.
    while (lastFirst > 0 && sum + m_lines[lastFirst - 1].height <= m_height + 0.001f)
        sum += m_lines[--lastFirst].height;
    if (lastFirst == count) lastFirst = count - 1;

    const uint32_t caretIndex = std::min(model.caret, n);
    const uint32_t caretLineIx = LineOf(m_lines, caretIndex);
    uint32_t first = 0;
    // A scroll bar request is used once. Otherwise the line is found again from the first visible
    // character, so the view stays on the same text when the wrapping has changed.
    if (firstLineRequest >= 0) {
        first = std::min(uint32_t(firstLineRequest), count - 1);
        firstLineRequest = -1;
    } else {
        first = LineOf(m_lines, visible.first);
    }
    // The first line of a view whose last line is line.
    auto startEndingAt = [&](uint32_t line) {
        uint32_t k = line;
        float h = m_lines[line].height;
        while (k > 0 && h + m_lines[k - 1].height <= m_height + 0.001f) h += m_lines[--k].height;
        return k;
    };
    auto endFrom = [&](uint32_t start) {
        uint32_t j = start;
        float h = 0;
        while (j < count && h + m_lines[j].height <= m_height + 0.001f) h += m_lines[j++].height;
        return j == start ? start + 1 : j;
    };
    if (revealCaret) {
        if (caretLineIx < first)
            first = caretLineIx;
        else if (caretLineIx >= endFrom(first))
            first = startEndingAt(caretLineIx);
        revealCaret = 0;
    }
    first = fitsAll ? 0 : std::min(first, lastFirst);
    const uint32_t end = endFrom(first);
    m_shownFirst = first;
    m_shownEnd = end;
    visible = FromLine(m_lines, first, n);
    ASSERTMSG(visible.first <= n && visible.end <= n, "CtlEdit: visible range beyond the text");

    if (fitsAll) {
        const uint32_t range[2] = {0, std::max(count, 1u) - 1};
        if (bar) {
            FrSendMsg(bar, CTLSCROLL_SETPAGE, count, 0);
            FrSendMsg(bar, CTLSCROLL_SETRANGE, reinterpret_cast<FrWord>(range), 0);
        }
        // With the whole text in view all scroll targets are the same range, so SetVisible finds
        // no change and does nothing.
        visible = lineUp = lineDown = pageUp = pageDown = caretView = Range{0, n};
    } else {
        const uint32_t range[2] = {0, lastFirst};
        if (bar) {
            FrSendMsg(bar, CTLSCROLL_SETPAGE, 1, 0);
            FrSendMsg(bar, CTLSCROLL_SETRANGE, reinterpret_cast<FrWord>(range), 0);
            FrSendMsg(bar, CTLSCROLL_SETPOS, first, 0);
        }
        lineUp = FromLine(m_lines, first ? first - 1 : 0, n);
        lineDown = FromLine(m_lines, std::min(first + 1, lastFirst), n);
        pageUp = FromLine(m_lines, first ? startEndingAt(first - 1) : 0, n);
        pageDown = FromLine(m_lines, std::min(end, lastFirst), n);
        if (caretLineIx >= first && caretLineIx < end)
            caretView = visible;
        else if (caretLineIx < first)
            caretView = FromLine(m_lines, caretLineIx, n);
        else
            caretView = FromLine(m_lines, std::min(startEndingAt(caretLineIx), lastFirst), n);
    }
    auto lineRange = [&](uint32_t i) {
        return Range{m_lines[i].first, std::min(m_lines[i].first + m_lines[i].consumed, n)};
    };
    caretLine = lineRange(caretLineIx);
    prevLine = lineRange(caretLineIx > 0 ? caretLineIx - 1 : caretLineIx);
    nextLine = lineRange(caretLineIx + 1 < count ? caretLineIx + 1 : caretLineIx);
    const Line& cl = m_lines[caretLineIx];
    // The inner min keeps the unsigned subtraction from wrapping; the outer one puts a caret
    // beyond the drawn characters at their end.
    const float caretOffset =
        TextWidth(s + cl.first, std::min(caretIndex - std::min(caretIndex, cl.first), cl.drawn));

    if (info->layerMask & (1u << 6)) {
        CtlDrawTextMsg d{s + visible.first,
                         int32_t(visible.end - visible.first),
                         {textRect.left, textRect.bottom, textRect.right, textRect.top},
                         0,
                         0,
                         0,
                         nullptr,
                         nullptr};
        FrSendMsg(frame, CTLEDIT_DRAWTEXT, reinterpret_cast<FrWord>(&d), 0);
    }
    uint32_t selA = model.anchor, selB = model.caret;
    bool drawCaret = !readOnly && model.caret == model.anchor && !imeCursor;
    // A hint in a focused frame is marked as a whole and has no caret. During a composition the
    // target range can take the place of the selection.
    if (HintShown() && FrHasFocus(frame)) {
        selA = 0;
        selB = n;
        drawCaret = false;
    } else if (model.composing && !imeCursor) {
        TargetRange(&selA, &selB);
    }
    const uint32_t lo = std::min(std::min(selA, selB), n), hi = std::min(std::max(selA, selB), n);
    if (lo < hi) PaintSpan(s, lo, hi, CTLEDIT_PART_SELECTION, imeCursor ? 7 : 8, 0, 0);

    const bool caretShown = caretLineIx >= first && caretLineIx < end;
    float lineTop = textRect.top;
    for (uint32_t i = first; i < caretLineIx && i < end; ++i) lineTop -= m_lines[i].height;
    const float x = textRect.left + caretOffset;
    if (drawCaret && caretShown) {
        const float r[4] = {x - 1, lineTop - cl.height, x + 1, lineTop};
        FrPaintRect(frame, CTLEDIT_PART_CARET, 0, r, 7, nullptr);
    }
    if (imeOpen) {
        const float side = std::max(16 * FrGetSnapUnit(), fh);
        const float r[4] = {info->frameRect[0], info->clientRect[3] - side,
                            info->frameRect[0] + side, info->clientRect[3]};
        FrPaintRect(frame, CTLEDIT_PART_IMEINDICATOR, 0, r, 9, nullptr);
        imeWindowPos[0] = x;
        imeWindowPos[1] = caretShown ? lineTop - fh + textRect.bottom : textRect.bottom;
        PlaceImeWindows(W);
    }
    const uint32_t marks = std::min(charMarks.Count(), n);
    // Neighbouring characters with the same mark are painted as one span. Marks 0 1 1 2 give [1,
    // 3) as part 3 and [3, 4) as part 4; mark 0 paints nothing.
    for (uint32_t i = 0; i < marks;) {
        uint32_t j = i + 1;
        while (j < marks && charMarks[j] == charMarks[i]) ++j;
        if (charMarks[i]) PaintSpan(s, i, j, charMarks[i] + 2, 4, 0, 1);
        i = j;
    }
    for (const CtlEditImeClause& k : clauses)
        if (k.kind <= 6) PaintSpan(s, k.start, k.end, k.kind + 5, 4, 1, 1);
    // The caret's x offset is known only after the layout, so keys and clicks set takeCaretX and
    // the value is picked up here for later Up and Down moves.
    if (takeCaretX) {
        takeCaretX = 0;
        caretX = caretOffset;
    }
}

uint32_t CCtlEditMultiLine::HitTest(float x, float y) {
    Array<char16_t> shown;
    Displayed(&shown);
    const char16_t* s = shown.Data();
    const uint32_t n = shown.Count() - 1;
    float top = textRect.top;
    // m_lines comes from the last Paint while shown is fetched now, hence the checks against
    // Count() and n. A y on the border of two lines goes to the upper one; a y outside these lines
    // leaves the caret where it is.
    for (uint32_t i = m_shownFirst; i < m_shownEnd && i < m_lines.Count(); ++i) {
        const Line& l = m_lines[i];
        const float bottom = top - l.height;
        if (y >= bottom && y <= top && l.first <= n) {
            const uint32_t drawn = std::min(l.drawn, n - l.first);
            const uint32_t at = l.first + IndexAt(s + l.first, drawn, x - textRect.left);
            // An offset into the hint is no position in the text, so the caret goes to 0.
            SetCaret(HintShown() ? 0 : at, false);
            takeCaretX = 1;
            return 1;
        }
        top = bottom;
    }
    return 1;
}

void CCtlEditMultiLine::SetText(const char16_t* text) {
    // The stored ranges hold positions in the old text. Cleared, they make the next Paint start
    // from the first line.
    visible = lineUp = lineDown = pageUp = pageDown = caretView = caretLine = prevLine = nextLine =
        Range{};
    CtlEditModelSetText(&model, text);
    model.caret = model.anchor = 0;
    firstLineRequest = -1;
    caretX = 0;
    ImeFinish();
    Normalize(false, true);
    Relayout();
}

void CCtlEditMultiLine::Created() {
    const FrameProc proc = ImeProc(2);
    if (proc) {
        const FrameId bar = FrCreate(frame, 0, CTLEDIT_CHILD_SCROLL, proc, 0, nullptr);
        if (bar && FrTestStyle(frame, CTLEDIT_STYLE_NOSCROLLBAR)) FrShow(bar, 0);
        if (bar) FrLayoutAdd(frame, CTLEDIT_CHILD_SCROLL, 0xA00, FR_LAYOUT_PREVIOUS);
    }
    FrSetMouseFlags(frame, FR_MOUSE_WHEEL, 0);
    FrSetChildOffset(frame, FrPoint{0, 0});
}

uint32_t CCtlEditMultiLine::ActionDown(const FrameActionMsg* a) {
    const uint32_t mods = a->modifiers;
    if (mods & FR_MOD_ALT) return 0;
    const bool ctrl = (mods & FR_MOD_CTRL) != 0, shift = (mods & FR_MOD_SHIFT) != 0;
    const uint32_t len = model.Length();
    const bool haveLines = !m_lines.Empty();
    Array<char16_t> shown;
    Displayed(&shown);
    const char16_t* s = shown.Data();
    auto lineAt = [&](uint32_t i) -> Line {
        Line l = m_lines[i];
        l.first = std::min(l.first, len);
        l.drawn = std::min(l.drawn, len - l.first);
        return l;
    };
    switch (a->action) {
        case kKeyReturn:
        case kKeyNumpadEnter: {
            FrameCharMsg c{u'\n', 0, 0};
            Char(&c);
            if (!FrIsValid(frame)) return 1;
            FrNotifyParent(frame, CTLEDIT_NOTIFY_ENTER, 0, 0);
            return 0;
        }
        case kKeyEnd:
        case kKeyHome:
            // End sets the column to the full width, so that following Up and Down moves keep to
            // the line ends; Home does the same for the line starts.
            caretX = a->action == kKeyEnd ? textRect.right - textRect.left : 0;
            if (ctrl || !haveLines) return BaseKey(a);
            {
                const Line l = lineAt(LineOf(m_lines, model.caret));
                model.caret = a->action == kKeyEnd ? l.first + l.drawn : l.first;
            }
            break;
        case kKeyPageDown:
            model.caret = std::min(pageDown.first, len);
            SetVisible(pageDown);
            break;
        case kKeyPageUp:
            if (model.caret == 0) return 0;
            model.caret = std::min(pageUp.first, len);
            SetVisible(pageUp);
            break;
        case kKeyDown:
        case kKeyUp: {
            if (!haveLines) break;
            const uint32_t at = LineOf(m_lines, model.caret);
            uint32_t to = at;
            if (a->action == kKeyDown && at + 1 < m_lines.Count()) to = at + 1;
            if (a->action == kKeyUp && at > 0) to = at - 1;
            const Line l = lineAt(to);
            // caretX is left as it is, so after a move through a short line the caret returns to
            // its old column on a longer one.
            model.caret = l.first + FitCount(s, l, caretX);
            // The view follows the caret by as little as it must.
            revealCaret = 1;
            break;
        }
        default:
            return BaseKey(a);
    }
    if (!shift) model.anchor = model.caret;
    Relayout();
    ImeSendSelection();
    return 0;
}

uint32_t CCtlEditMultiLine::BaseKey(const FrameActionMsg* a) {
    const uint32_t r = CCtlEdit::ActionDown(a);
    if (!FrIsValid(frame)) return r;
    // A caret the key moved out of the view brings its line back in.
    if (Fits(model.caret, visible))
        takeCaretX = 1;
    else
        revealCaret = 1;
    Relayout();
    return r;
}

void CCtlEditMultiLine::MouseWheel(const FrameMouseMsg* m) {
    // The wheel amount arrives in button as a signed value. Only its sign counts, so one message
    // scrolls by one line.
    const int32_t amount = int32_t(m->button);
    if (amount < 0) SetVisible(lineDown);
    if (amount > 0) SetVisible(lineUp);
}

void CCtlEditMultiLine::ChildNotify(const FrameNotify* n) {
    if (!n || n->childId != CTLEDIT_CHILD_SCROLL) return;
    switch (n->code) {
        case CTLSCROLL_NOTIFY_LINEFWD:
            SetVisible(lineDown);
            break;
        case CTLSCROLL_NOTIFY_LINEBACK:
            SetVisible(lineUp);
            break;
        case CTLSCROLL_NOTIFY_PAGEFWD:
            SetVisible(pageDown);
            break;
        case CTLSCROLL_NOTIFY_PAGEBACK:
            SetVisible(pageUp);
            break;
        case CTLSCROLL_NOTIFY_SETPOS:
            ASSERTMSG(int32_t(n->word1) >= 0, "CtlEdit: negative scroll position");
            // The position is a line number, since Paint gives the bar the range 0 to lastFirst.
            // Paint clamps it again to the lines it then has.
            firstLineRequest = std::max(int32_t(n->word1), 0);
            Relayout();
            break;
    }
}
