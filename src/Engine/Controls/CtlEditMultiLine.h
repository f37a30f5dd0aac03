#pragma once
// The multi-line edit (an edit created with CTLEDIT_STYLE_MULTILINE): the
// text wraps into lines, newline is a character, the view scrolls by whole
// lines with a scroll bar child, and the arrow, Home, End and page keys move
// by lines. Every range is {first character, end character}.

#include <cstdint>

#include "Engine/Controls/CtlEditImpl.h"
#include "Engine/frame/FrText.h"

class CCtlEditMultiLine : public CCtlEdit {
public:
    CCtlEditMultiLine(FrameId frame, uint32_t style) : CCtlEdit(frame, style) {}

    uint32_t HitTest(float x, float y) override;
    void SetText(const char16_t* text) override;
    void Paint(const FramePaintInfo* info) override;
    void Created() override;
    uint32_t ActionDown(const FrameActionMsg* action) override;
    void MouseWheel(const FrameMouseMsg* mouse) override;
    void ChildNotify(const FrameNotify* notify) override;
    // Typing keeps the caret's line in view.
    void Typed() override { revealCaret = 1; }

    struct Range {
        uint32_t first = 0, end = 0;
        bool operator==(const Range&) const = default;
    };
    Range visible, lineUp, lineDown, pageUp, pageDown, caretView, caretLine, prevLine, nextLine;
    int32_t firstLineRequest = -1;
    float caretX = 0;
    uint32_t takeCaretX = 0;
    FrameRect textRect{0, 0, 0, 0};

private:
    struct Line {
        uint32_t first, drawn, consumed;
        float height;
    };
    // Lays the displayed string out in textRect's width, all lines.
    void LayOut(const char16_t* s, uint32_t n, Array<Line>* lines) const;
    static uint32_t LineOf(const Array<Line>& lines, uint32_t index);
    // The range shown when the view starts at line start.
    Range FromLine(const Array<Line>& lines, uint32_t start, uint32_t textEnd) const;
    void SetVisible(const Range& r);
    bool Fits(uint32_t index, const Range& r) const { return index >= r.first && index <= r.end; }
    // The span [a, b) of the visible lines as rectangles of one part.
    void PaintSpan(const char16_t* s, uint32_t a, uint32_t b, uint32_t part, uint32_t layer,
                   float inset, float extend);
    // The keys both variants share, then the view follows the caret.
    uint32_t BaseKey(const FrameActionMsg* a);
    uint32_t FitCount(const char16_t* s, const Line& line, float width) const;
    uint32_t revealCaret = 0;
    // The layout of the last paint: its lines and the visible ones [shownFirst, shownEnd).
    Array<Line> m_lines{ArrayStep{64}};
    uint32_t m_shownFirst = 0, m_shownEnd = 0;
    float m_height = 0;
};
