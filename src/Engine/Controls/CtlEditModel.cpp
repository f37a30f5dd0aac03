/*
 * Edits a zero-terminated text in place and keeps a caret and an anchor inside it. Typing and
 * pasting ask CtlEditRoom for space, replace the selection through pInsert and finish with
 * CtlEditNormalize, which filters the characters again where needed and cuts the text to the
 * maximum. CtlEditFilterChar judges one character at a time from the style and its two neighbours.
 * The terminator is part of the array's count and of the maximum, so each edit has to carry it
 * along.
 */
#include "Engine/Controls/CtlEditModel.h"

#include <algorithm>

#include "Base/rtl/CharClass.h"
#include "Engine/Controls/CtlEdit.h"

namespace {

constexpr uint32_t kCaseBits = CTLEDIT_STYLE_WORDCAPS;
constexpr uint32_t kFilterBits = CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_SINGLESPACE |
                                 CTLEDIT_STYLE_NONEWLINE | CTLEDIT_STYLE_NOSPACE |
                                 CTLEDIT_STYLE_DIGITS;
// Styles whose rules look at the neighbours: a prefiltered text still needs a pass.
constexpr uint32_t kNeighbourBits =
    CTLEDIT_STYLE_LOWER | CTLEDIT_STYLE_UPPER | CTLEDIT_STYLE_SINGLESPACE;

bool pIsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool pIsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// Opens a gap of n items. Count() includes the terminator, so it moves with the tail: for "abcd",
// at 2 and n 2, the three items c, d and terminator go from 2 to 4. CtlEditModelReserve comes
// first so that GrowCount finds enough capacity. s must not point into the text itself.
void pInsert(CtlEditModel* m, uint32_t at, const char16_t* s, uint32_t n) {
    if (n == 0) return;
    const uint32_t old = m->text.Count();
    CtlEditModelReserve(m, old + n);
    m->text.GrowCount(old + n);
    m->text.MoveItems(at + n, at, old - at);
    std::copy(s, s + n, m->text.Data() + at);
}

}  // namespace

bool CtlEditIsSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

char16_t CtlEditFilterChar(uint32_t style, char16_t c, char16_t prev, char16_t next) {
    // Control characters become spaces before the style rules run, so a tab counts as a space
    // below, and a result of 0 can only mean refused.
    if ((c < 32 || c == 127) && !(c == u'\n' && (style & CTLEDIT_STYLE_MULTILINE))) c = u' ';
    switch (style & kCaseBits) {
        case CTLEDIT_STYLE_LOWER:
            if (pIsUpper(c)) c = char16_t(c + 32);
            break;
        case CTLEDIT_STYLE_UPPER:
            if (pIsLower(c)) c = char16_t(c - 32);
            break;
        case CTLEDIT_STYLE_WORDCAPS: {
            // The start of the text counts as a word start, so a capital typed
            // there stays one.
            const bool wordStart = prev == 0 || CtlEditIsSpace(prev);
            if (wordStart && pIsLower(c)) c = char16_t(c - 32);
            if (!wordStart && pIsUpper(c)) c = char16_t(c + 32);
            break;
        }
    }
    if (!(style & kFilterBits)) return c;
    if (c == u'\n' && (style & CTLEDIT_STYLE_NONEWLINE)) return 0;
    const bool space = CtlEditIsSpace(c);
    if (space && (style & CTLEDIT_STYLE_NOSPACE)) return 0;
    if (space && (style & CTLEDIT_STYLE_SINGLESPACE)) {
        // Of a run of spaces the last one survives: in "a  b" the first is refused for the space
        // after it, the second has a before and b after it and stays. At the end of the text next
        // is 0, so one trailing space is kept.
        if (prev == 0 || CtlEditIsSpace(prev) || next == u' ' || (next >= 9 && next <= 13))
            return 0;
        return u' ';
    }
    if (!(style & (CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_DIGITS))) return c;
    if ((style & CTLEDIT_STYLE_LETTERS) && StrIsLetterW(c)) return c;
    if ((style & CTLEDIT_STYLE_DIGITS) && c >= u'0' && c <= u'9') return c;
    return 0;
}

bool CtlEditNormalize(CtlEditModel* m, bool prefiltered, bool force) {
    bool ran = false;
    if (!m->composing && (!prefiltered || (m->style & kNeighbourBits))) {
        ran = true;
        const uint32_t len = m->Length();
        char16_t* t = m->text.Data();
        uint32_t out = 0;
        // Drops are compared with the old positions in m while these copies count down. With
        // letters only, "ab1c" and caret 3 lose the digit at 2; the caret becomes 2 and still
        // stands before c.
        uint32_t caret = m->caret, anchor = m->anchor;
        char16_t prev = 0;
        for (uint32_t i = 0; i < len; ++i) {
            // The next neighbour is read before this pass overwrites anything
            // behind it: out never passes i.
            const char16_t c = CtlEditFilterChar(m->style, t[i], prev, t[i + 1]);
            if (c == 0) {
                if (i < m->caret) --caret;
                if (i < m->anchor) --anchor;
                continue;
            }
            t[out++] = c;
            prev = c;
        }
        t[out] = 0;
        m->text.SetCount(out + 1);
        m->caret = std::min(caret, out);
        m->anchor = std::min(anchor, out);
    }
    bool cut = false;
    uint32_t counted = m->text.Count();
    if (m->composing) counted -= std::min(m->SelEnd() - m->SelStart(), counted);
    if (counted > m->maxLength) {
        const uint32_t keep = m->maxLength - 1;
        if (keep < m->Length()) {
            m->text.SetCount(keep + 1);
            m->text[keep] = 0;
            cut = true;
        }
        m->caret = std::min(m->caret, keep);
        m->anchor = std::min(m->anchor, keep);
    }
    return ran || cut || force;
}

uint32_t CtlEditRoom(const CtlEditModel* m) {
    // A composing text may run past the maximum for a moment; the room is 0 then.
    const uint32_t used = m->Length() + 1 - (m->SelEnd() - m->SelStart());
    // With a maximum of 10 and five characters, two of them selected, 4 are used and 6 are free: 3
    // + 6 characters and the terminator make 10.
    return used >= m->maxLength ? 0 : m->maxLength - used;
}

void CtlEditDeleteRange(CtlEditModel* m, uint32_t first, uint32_t end) {
    const uint32_t len = m->Length();
    // Clamping end before first turns a reversed or outlying range into an empty one, which still
    // moves the caret.
    end = std::min(end, len);
    first = std::min(first, end);
    if (end > first) {
        m->text.MoveItems(first, end, len + 1 - end);
        m->text.SetCount(len + 1 - (end - first));
    }
    m->caret = m->anchor = first;
}

void CtlEditDeleteSelection(CtlEditModel* m) { CtlEditDeleteRange(m, m->SelStart(), m->SelEnd()); }

bool CtlEditTypeChar(CtlEditModel* m, char16_t c) {
    if (CtlEditRoom(m) == 0) return false;
    // The neighbours are those the character will have once the selection is gone.
    const uint32_t first = m->SelStart();
    const char16_t prev = first ? m->At(first - 1) : u'\0';
    // Filtering comes before the deletion, so a refused character leaves the selection untouched.
    const char16_t stored = CtlEditFilterChar(m->style, c, prev, m->At(m->SelEnd()));
    if (stored == 0) return false;
    CtlEditDeleteSelection(m);
    pInsert(m, m->caret, &stored, 1);
    m->caret = m->anchor = m->caret + 1;
    CtlEditNormalize(m, true, false);
    return true;
}

bool CtlEditInsertText(CtlEditModel* m, const char16_t* s, uint32_t n) {
    const uint32_t room = CtlEditRoom(m);
    if (room == 0) return false;
    n = std::min(n, room);
    CtlEditDeleteSelection(m);
    pInsert(m, m->caret, s, n);
    m->caret = m->anchor = m->caret + n;
    CtlEditNormalize(m, false, false);
    return true;
}

void CtlEditModelSetText(CtlEditModel* m, const char16_t* s) {
    uint32_t n = 0;
    while (s[n]) ++n;
    CtlEditModelReserve(m, n + 1);
    // Without the wipe a shorter new text would leave the old tail in the block. s must not point
    // into this text.
    MemWipe(m->text.Data(), m->text.Count() * sizeof(char16_t));
    m->text.Clear();
    m->text.Append(s, n);
    m->text.Append(u'\0');
    m->caret = m->anchor = n;
}

void CtlEditModelReserve(CtlEditModel* m, uint32_t count) {
    Array<char16_t>& t = m->text;
    if (count <= t.Capacity()) return;
    // Grows by at least half: 129 wanted with a capacity of 128 gives 192.
    const uint32_t capacity = std::max(count, t.Capacity() + t.Capacity() / 2);
    Array<char16_t> grown{ArrayStep{128}};
    grown.SetCapacity(capacity, 0);
    grown.Append(t.Data(), t.Count());
    MemWipe(t.Data(), t.Capacity() * sizeof(char16_t));
    t = std::move(grown);
}

// In "ab cd" the starts 4 and 3 both give 3, the start of the second word, and 2, the space, gives
// 0.
uint32_t CtlEditWordLeftFrom(const CtlEditModel* m, uint32_t start) {
    uint32_t i = std::min(start, m->Length());
    while (i > 0 && CtlEditIsSpace(m->At(i))) --i;
    while (i > 0 && !CtlEditIsSpace(m->At(i - 1))) --i;
    return i;
}

uint32_t CtlEditWordRightFrom(const CtlEditModel* m, uint32_t start) {
    const uint32_t len = m->Length();
    uint32_t i = std::min(start, len);
    while (i < len && !CtlEditIsSpace(m->text[i])) ++i;
    while (i < len && CtlEditIsSpace(m->text[i])) ++i;
    return i;
}

uint32_t CtlEditReadLength(const CtlEditModel* m) {
    const uint32_t len = m->Length();
    if ((m->style & CTLEDIT_STYLE_SINGLESPACE) && len && CtlEditIsSpace(m->text[len - 1]))
        return len - 1;
    return len;
}
