/*
 * Validates, rewrites and builds encoded texts: arrays of 16-bit words holding literals and text
 * items, each item with an id, an optional key and parameters that can nest further levels.
 * Reading entry points open a CWalkScope, which records the text in the shared text service so
 * that a failed check can dump it. Decoding goes from the inside out: TextParseLeafIds lists the
 * items without nested items, then TextParseSubstitute swaps one id for its language string and
 * reports items that became leaves. The pTextEncode functions append to a word buffer that is
 * either empty or ends in 0.
 */
#include "Engine/frame/TextParser.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextService.h"

using namespace IText;

// Maps the hash of a placeholder's name to its slot. Slots start at 1 because TextPlaceholderSlot
// answers 0 for an unknown name.
const TextPlaceholder g_textPlaceholders[9] = {
    {0x5829E095u, 1}, {0x7C9A0264u, 2}, {0xA8306315u, 3}, {0x7D560162u, 4}, {0x24A97EA7u, 5},
    {0xA9970028u, 6}, {0x91B35395u, 7}, {0xEE949334u, 8}, {0x11325663u, 9},
};

uint32_t TextPlaceholderSlot(uint32_t hash) {
    for (const TextPlaceholder& p : g_textPlaceholders)
        if (p.hash == hash) return p.slot;
    return 0;
}

namespace ITextParser {

// ---- Parse record and diagnostic dump ------------------------------------------

void pDumpWords(const char16_t* first, const char16_t* end) {
    // Eight words a line, each four hex digits and a space, plus the closing 0.
    char line[8 * 5 + 1];
    uint32_t n = 0;
    line[0] = 0;
    for (const char16_t* p = first; p < end; ++p) {
        // Each print starts on the terminator of the one before. At n = 7 it fills bytes 35 to 40,
        // the end of the buffer.
        StrPrintfA(line + n * 5, 6, "%04x ", static_cast<uint32_t>(*p));
        if (++n == 8) {
            LogPrintfA(kLogError, "%s", line);
            n = 0;
            line[0] = 0;
        }
    }
    // Flushes a partly filled line: 10 words give one line of 8 and one of 2.
    if (n) LogPrintfA(kLogError, "%s", line);
    LogPrintfA(kLogError, "");
}

void pDump() {
    CTextService* s = pTextService();
    if (s->walking) {
        LogPrintfA(kLogError, "Text parser data string:");
        pDumpWords(s->parse.first, s->parse.end);
    }
    if (s->parse.substActive && s->parse.substString) {
        LogPrintfA(kLogError, "Text parser substitute string %u:", s->parse.substId);
        pDumpWords(s->parse.substString, s->parse.substString + StrLenW(s->parse.substString));
    }
}

// The dump has to come first because EdAssertFailed does not come back.
[[noreturn]] void pFail(const char* check, int32_t line) {
    pDump();
    EdAssertFailed(check, "TextParser", line);
}

// Strict checks of the program's own texts.
#define TEXT_CHECK(expr)            \
    do {                            \
        if (!(expr)) [[unlikely]]   \
            pFail(#expr, __LINE__); \
    } while (0)

// Marks the service as walking for the lifetime of one entry point and publishes the text's bounds
// for pDump. The record is shared, so a second scope opened before the first is gone fails the
// assertion.
struct CWalkScope {
    CTextService* s;
    CWalkScope(const char16_t* data, const char16_t* term) : s(pTextService()) {
        ASSERTMSG(!s->walking, "TextParser: walks do not nest");
        ASSERTMSG(data != nullptr && term != nullptr, "TextParser: null text");
        s->walking = true;
        s->parse.first = data;
        s->parse.end = term;
    }
    ~CWalkScope() {
        s->walking = false;
        // Resetting the whole record also drops the substitution fields, so a later dump does not
        // follow a string pointer left by a finished walk.
        s->parse = ParseRecord();
    }
};

// ---- Validation walk -------------------------------------------------------------

struct Walk {
    // One past the last word; in a complete text the final 0 sits at term - 1.
    const char16_t* term;
    bool strict;
};

// A failed check: fatal when strict, else the walk yields null.
#define WALK_CHECK(w, expr)                         \
    do {                                            \
        if (!(expr)) [[unlikely]] {                 \
            if ((w).strict) pFail(#expr, __LINE__); \
            return nullptr;                         \
        }                                           \
    } while (0)

// Skips characters through the first 1.
const char16_t* pSkipChars(const Walk& w, const char16_t* data) {
    for (;;) {
        // Characters without a closing 1 fail here instead of running past the text.
        WALK_CHECK(w, data < w.term);
        WALK_CHECK(w, (*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST));
        if (*data++ == TERM_INTERMEDIATE) return data;
    }
}

// Skips one value's digit words.
const char16_t* pSkipValue(const Walk& w, const char16_t* data) {
    for (;;) {
        WALK_CHECK(w, data < w.term);
        // With the continuation bit masked off, a digit must reach the base; a smaller word would
        // make the subtraction in TextReadValue wrap.
        WALK_CHECK(w, (*data & ~WORD_BIT_MORE) >= WORD_VALUE_BASE);
        if (!(*data++ & WORD_BIT_MORE)) return data;
    }
}

// Checks one level and returns the position after its closing 0 or 1. A segment parameter holds a
// level of its own, walked by recursion one depth further down. On a non-strict failure null
// travels up through the callers.
const char16_t* pWalkLevel(const Walk& w, const char16_t* data, uint32_t depth) {
    // Keeps deeply nested data from using up the stack; the top level counts as depth 0.
    WALK_CHECK(w, depth <= TEXT_MAX_DEPTH);
    for (;;) {
        WALK_CHECK(w, data < w.term);
        uint32_t word = *data;
        if (word == TERM_FINAL) {
            WALK_CHECK(w, data + 1 == w.term);
            return data + 1;
        }
        if (word == TERM_INTERMEDIATE) {
            // A 1 closes a nested level, so at least one more word must follow. At the top level
            // it gets through as well, but the returned position then lies before term.
            WALK_CHECK(w, data + 1 < w.term);
            return data + 1;
        }
        if (word == CONCAT_LITERAL) {
            data = pSkipChars(w, data + 1);
            if (!data) return nullptr;
            continue;
        }
        // The 2 can be left out at the start of a level or after a literal. Directly after another
        // item it is needed, because a bare value word there would be taken as that item's
        // parameter.
        if (word == CONCAT_TEXT) ++data;
        data = pSkipValue(w, data);
        if (!data) return nullptr;
        // The continuation bit tells a key from a parameter tag, which is a single word without
        // it. A key therefore takes at least two words.
        if (data < w.term && (*data & WORD_BIT_MORE)) {
            data = pSkipValue(w, data);
            if (!data) return nullptr;
        }
        WALK_CHECK(w, data <= w.term);
        // Words 0 to 3 end the parameter list: they are a terminator or the start of the next
        // item.
        while (data<w.term&& * data> CONCAT_LITERAL) {
            WALK_CHECK(w, IsParam(*data));
            uint32_t tag = *data++ - WORD_VALUE_BASE;
            if (IsParamSegmentTag(tag)) {
                data = pWalkLevel(w, data, depth + 1);
                if (!data) return nullptr;
                // A nested level that ran into the final 0 also returns a position, so the word
                // before it shows whether the level was closed by its own 1.
                WALK_CHECK(w, data[-1] == TERM_INTERMEDIATE);
            } else if (IsParamLiteralTag(tag)) {
                data = pSkipChars(w, data);
                if (!data) return nullptr;
            } else {
                data = pSkipValue(w, data);
                if (!data) return nullptr;
            }
        }
    }
}

// ---- Walks over valid texts --------------------------------------------------------

// End of the literal characters at data (the address of its closing 1).
const char16_t* pCharsEnd(const char16_t* data, const char16_t* term) {
    while (data < term && *data != TERM_INTERMEDIATE) ++data;
    return data;
}

// The position after the literal item at data (its 3 word through its closing 1).
const char16_t* pLiteralEnd(const char16_t* data, const char16_t* term) {
    return pCharsEnd(data + 1, term) + 1;
}

// Reads an item's id and key; data is at its first value word (after any 2).
const char16_t* pReadItemHead(const char16_t* data, const char16_t* term, uint32_t& id,
                              TextKey& key) {
    // TextReadValue moves data along, so it ends on the first parameter or on the word that ends
    // the item.
    id = static_cast<uint32_t>(TextReadValue(data, term));
    // Key 0 stands for an item without a key.
    key = 0;
    if (data < term && (*data & WORD_BIT_MORE)) key = TextReadValue(data, term);
    return data;
}

// Skips one parameter at data (its tag word).
const char16_t* pSkipLevel(const char16_t* data, const char16_t* term);
// Segments and literals run through a closing 1; other values end at their first digit word
// without the continuation bit.
const char16_t* pSkipParam(const char16_t* data, const char16_t* term) {
    uint32_t tag = *data++ - WORD_VALUE_BASE;
    if (IsParamSegmentTag(tag)) return pSkipLevel(data, term);
    if (IsParamLiteralTag(tag)) return pCharsEnd(data, term) + 1;
    TextReadValue(data, term);
    return data;
}

// Skips a whole level of a valid text through its 0 or 1.
const char16_t* pSkipLevel(const char16_t* data, const char16_t* term) {
    // A malformed nested level is fatal here because the walk is strict. Depth starts again from
    // 0, so it is measured from this level and not from the top of the text.
    Walk w{term, true};
    return pWalkLevel(w, data, 0);
}

// True when the level at data holds a text item.
bool pLevelHasItem(const char16_t* data, const char16_t* term) {
    while (data < term) {
        uint32_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) return false;
        if (word == CONCAT_LITERAL) {
            data = pLiteralEnd(data, term);
            continue;
        }
        // Neither a terminator nor a literal, so an item starts here, with or without a leading 2.
        return true;
    }
    return false;
}

// Leaf collection of one level; clears *parentLeaf when it holds an item.
const char16_t* pLeafLevel(const char16_t* data, const char16_t* term, Array<uint32_t>& ids,
                           bool* parentLeaf) {
    while (data < term) {
        uint32_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) return data + 1;
        if (word == CONCAT_LITERAL) {
            data = pLiteralEnd(data, term);
            continue;
        }
        if (word == CONCAT_TEXT) ++data;
        uint32_t id;
        TextKey key;
        data = pReadItemHead(data, term, id, key);
        // This item sits in a segment of the parent, which cannot be expanded until it has been
        // replaced.
        if (parentLeaf) *parentLeaf = false;
        bool leaf = true;
        while (data<term&& * data> CONCAT_LITERAL) {
            if (IsParamSegment(data))
                data = pLeafLevel(data + 1, term, ids, &leaf);
            else
                data = pSkipParam(data, term);
        }
        // Decided after the parameters, since a nested segment can clear the flag. Duplicates are
        // kept: a text that uses the same leaf twice lists its id twice.
        if (leaf) ids.Append(id);
    }
    return data;
}

// Searches this level and those nested in it without stopping at a match, so the last occurrence
// in walking order decides the key. out stays unchanged when textId does not occur.
const char16_t* pKeyLevel(const char16_t* data, const char16_t* term, uint32_t textId,
                          TextKey& out) {
    while (data < term) {
        uint32_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) return data + 1;
        if (word == CONCAT_LITERAL) {
            data = pLiteralEnd(data, term);
            continue;
        }
        if (word == CONCAT_TEXT) ++data;
        uint32_t id;
        TextKey key;
        data = pReadItemHead(data, term, id, key);
        if (id == textId) out = key;
        while (data<term&& * data> CONCAT_LITERAL) {
            if (IsParamSegment(data))
                data = pKeyLevel(data + 1, term, textId, out);
            else
                data = pSkipParam(data, term);
        }
    }
    return data;
}

// ---- Substitution ------------------------------------------------------------------

struct SubstState {
    // Some item inside the enclosing item's segments was kept.
    bool itemRemains = false;
    // Some item inside them was turned into a literal.
    bool nestedReplaced = false;
};

// The first parameter of an item in [params, end) whose slot is slot.
const char16_t* pFindParam(const char16_t* params, const char16_t* end, uint32_t slot,
                           uint32_t& tag) {
    const char16_t* p = params;
    while (p<end&& * p> CONCAT_LITERAL) {
        uint32_t t = *p - WORD_VALUE_BASE;
        // Tags 10 to 12 share slots 7 to 9, so tags 8 and 11 both answer to slot 8. Higher tags
        // give 0, a slot pExpand does not ask for.
        uint32_t s = t <= 9 ? t : (t <= 12 ? t - 3 : 0);
        if (s == slot) {
            tag = t;
            return p + 1;
        }
        p = pSkipParam(p, end);
    }
    return nullptr;
}

// Writes a language character; words below 10 would break the segment
// structure, so they become a control character that the final check rejects.
inline void pPutChar(Array<char16_t>& out, char16_t c) {
    out.Append(c < STRING_CHAR_FIRST ? char16_t(0x1A) : c);
}

// Copies the language string and puts parameter values in place of the %name% placeholders. A
// double percent sign gives a single one. A placeholder with an unknown name or no matching
// parameter leaves nothing behind, and an unpaired percent sign ends the output there.
void pExpand(const char16_t* str, const char16_t* params, const char16_t* paramsEnd,
             const char16_t* term, Array<char16_t>& out) {
    const char16_t* p = str;
    for (;;) {
        while (*p && *p != u'%') pPutChar(out, *p++);
        if (!*p) return;
        if (p[1] == u'%') {
            out.Append(u'%');
            p += 2;
            continue;
        }
        const char16_t* close = StrChrW(p + 1, u'%');
        if (!close) return;
        uint32_t slot = TextPlaceholderSlot(StrHashIW(p + 1, 5));
        p = close + 1;
        if (!slot) continue;
        uint32_t tag = 0;
        const char16_t* value = pFindParam(params, paramsEnd, slot, tag);
        if (!value) continue;
        if (IsParamSegmentTag(tag)) {
            const char16_t* d = value;
            while (d < term && *d != TERM_INTERMEDIATE) {
                // Holds because pSubstLevel expands an item only when its segments contain no
                // items. The 3 and 1 around each piece are dropped, as the output already lies
                // inside one literal.
                TEXT_CHECK(*d == CONCAT_LITERAL);
                const char16_t* e = pCharsEnd(d + 1, term);
                out.Append(d + 1, static_cast<uint32_t>(e - d - 1));
                d = e + 1;
            }
        } else if (IsParamLiteralTag(tag)) {
            const char16_t* e = pCharsEnd(value, term);
            out.Append(value, static_cast<uint32_t>(e - value));
        } else {
            const char16_t* d = value;
            // Numbers carry grammar tags for the language fixup to resolve: 1234 becomes
            // 1[sep]234[plur].
            TextWriteNumber(out, static_cast<uint32_t>(TextReadValue(d, term)));
        }
    }
}

// Copies one level to out, turning matching leaf items into literals. Other items keep their
// words, while their segments go through the recursion. parent gathers what happened inside the
// enclosing item and is null at the top level.
const char16_t* pSubstLevel(const char16_t* data, const char16_t* term, uint32_t textId,
                            const char16_t* str, Array<char16_t>& out, Array<uint32_t>& newLeafIds,
                            SubstState* parent) {
    while (data < term) {
        uint32_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
            out.Append(char16_t(word));
            return data + 1;
        }
        if (word == CONCAT_LITERAL) {
            const char16_t* e = pLiteralEnd(data, term);
            out.Append(data, static_cast<uint32_t>(e - data));
            data = e;
            continue;
        }
        const char16_t* start = data;
        if (word == CONCAT_TEXT) ++data;
        uint32_t id;
        TextKey key;
        const char16_t* params = pReadItemHead(data, term, id, key);
        const char16_t* paramsEnd = params;
        while (paramsEnd<term&& * paramsEnd> CONCAT_LITERAL)
            paramsEnd = pSkipParam(paramsEnd, term);
        bool leaf = true;
        if (id == textId) {
            // A matching id is not enough: while a segment still holds an item, this one is kept
            // and its nested items are handled instead.
            for (const char16_t* p = params; p < paramsEnd; p = pSkipParam(p, term))
                if (IsParamSegment(p) && pLevelHasItem(p + 1, term)) leaf = false;
        }
        if (id == textId && leaf) {
            if (parent) parent->nestedReplaced = true;
            out.Append(char16_t(CONCAT_LITERAL));
            pExpand(str, params, paramsEnd, term, out);
            out.Append(char16_t(TERM_INTERMEDIATE));
            // The literal stands for the whole item, including its leading 2. The next word is 0
            // to 3, so the structure around it stays intact.
            data = paramsEnd;
            continue;
        }
        if (parent) parent->itemRemains = true;
        out.Append(start, static_cast<uint32_t>(params - start));
        SubstState own;
        data = params;
        while (data < paramsEnd) {
            const char16_t* next = pSkipParam(data, term);
            if (IsParamSegment(data)) {
                out.Append(*data);
                next = pSubstLevel(data + 1, term, textId, str, out, newLeafIds, &own);
            } else {
                out.Append(data, static_cast<uint32_t>(next - data));
            }
            data = next;
        }
        // Something inside was replaced and no item is left, so this item is now a leaf. With item
        // 5 around item 7, substituting 7 reports 5. An item that had no nested items is not
        // reported.
        if (!own.itemRemains && own.nestedReplaced) newLeafIds.Append(id);
    }
    return data;
}

// ---- Tag conversion --------------------------------------------------------------

const char16_t* pConvertLevel(const char16_t* data, const char16_t* term, uint32_t firstTag,
                              uint32_t lastTag, TextConvertProc callback, Array<char16_t>& out) {
    while (data < term) {
        uint32_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
            out.Append(char16_t(word));
            return data + 1;
        }
        if (word == CONCAT_LITERAL) {
            const char16_t* e = pLiteralEnd(data, term);
            out.Append(data, static_cast<uint32_t>(e - data));
            data = e;
            continue;
        }
        const char16_t* start = data;
        if (word == CONCAT_TEXT) ++data;
        uint32_t id;
        TextKey key;
        data = pReadItemHead(data, term, id, key);
        out.Append(start, static_cast<uint32_t>(data - start));
        while (data<term&& * data> CONCAT_LITERAL) {
            uint32_t tag = *data - WORD_VALUE_BASE;
            if (IsParamSegmentTag(tag)) {
                out.Append(*data);
                data = pConvertLevel(data + 1, term, firstTag, lastTag, callback, out);
                continue;
            }
            const char16_t* next = pSkipParam(data, term);
            if (IsParamNumericTag(tag) && tag >= firstTag && tag <= lastTag) {
                const char16_t* v = data + 1;
                uint32_t value = static_cast<uint32_t>(TextReadValue(v, term));
                // Runs while the walk is open, so the callback must not call an entry point that
                // opens another CWalkScope.
                EncodedText r = callback(value);
                if (r) {
                    // The tag's place in the range picks the new tag: firstTag becomes 10, the one
                    // after it 11.
                    out.Append(char16_t(WORD_VALUE_BASE + 10 + (tag - firstTag)));
                    out.Append(r, StrLenW(r));
                } else {
                    // Without a text the parameter stays as an empty one in the same slot: the
                    // second tag of the range gives 8 instead of 11.
                    out.Append(char16_t(WORD_VALUE_BASE + 7 + (tag - firstTag)));
                }
                out.Append(char16_t(TERM_INTERMEDIATE));
            } else {
                out.Append(data, static_cast<uint32_t>(next - data));
            }
            data = next;
        }
    }
    return data;
}

// ---- Builder --------------------------------------------------------------------

void pBeginAppend(Array<char16_t>& buffer) {
    if (buffer.Count()) {
        ASSERTMSG(buffer.Last() == TERM_FINAL, "TextParser: buffer does not hold a finished text");
        // The old final 0 becomes the 2 that introduces the next item, so the joined texts share a
        // single 0 at the end.
        buffer.Last() = CONCAT_TEXT;
    }
}

void pFinish(Array<char16_t>& buffer) {
    ASSERTMSG(buffer.Count() != 0, "TextParser: empty text");
    uint32_t last = buffer.Last();
    // A trailing 2 or 3 would announce an item or literal that never comes, and a trailing 0 would
    // end the text twice.
    ASSERTMSG(last != TERM_FINAL && last != CONCAT_TEXT && last != CONCAT_LITERAL,
              "TextParser: text ends in a terminator");
    buffer.Append(char16_t(TERM_FINAL));
}

// Arguments alternate between value and tag until a tag of 0, so a call without parameters passes
// 0 as firstTag. The tag alone decides which type is read from the list; va_arg cannot detect a
// mismatch.
void pWriteParams(Array<char16_t>& buffer, uint32_t tag, va_list rest) {
    while (tag != 0) {
        ASSERTMSG(tag <= 15, "TextParser: parameter tag out of range");
        buffer.Append(char16_t(WORD_VALUE_BASE + tag));
        if (IsParamLiteralTag(tag)) {
            const char16_t* s = va_arg(rest, const char16_t*);
            ASSERTMSG(s != nullptr, "TextParser: null string parameter");
            for (; *s; ++s) {
                // The backslash marks brackets in a caller's string as plain characters, apart
                // from grammar tags: a[b is stored as a\[b.
                if (*s == u'[' || *s == u']' || *s == u'\\') buffer.Append(u'\\');
                buffer.Append(*s);
            }
            buffer.Append(char16_t(TERM_INTERMEDIATE));
        } else if (IsParamSegmentTag(tag)) {
            const char16_t* t = va_arg(rest, const char16_t*);
            ASSERTMSG(t != nullptr, "TextParser: null nested text");
            // Copies up to the nested text's final 0 and leaves that out; the 1 below closes the
            // level in its place.
            buffer.Append(t, StrLenW(t));
            buffer.Append(char16_t(TERM_INTERMEDIATE));
        } else {
            TextWriteValue(buffer, va_arg(rest, uint32_t));
        }
        tag = va_arg(rest, uint32_t);
    }
}

}  // namespace ITextParser

using namespace ITextParser;

// ---- Values -----------------------------------------------------------------------

uint64_t TextReadValue(const char16_t*& data, const char16_t* term) {
    // Digits come highest first, so digits 1 and 2 give WORD_VALUE_RANGE + 2. The first word
    // without the continuation bit is the last digit, and data is left just after it. Values
    // beyond 64 bits wrap.
    uint64_t value = 0;
    while (data < term) {
        uint32_t word = *data++;
        value = value * WORD_VALUE_RANGE + ((word & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(word & WORD_BIT_MORE)) break;
    }
    return value;
}

// Finds the highest digit's weight, then writes from there down, with the continuation bit on all
// words but the last. The loop test divides value instead of multiplying power, which keeps power
// from overflowing. Zero gives one word, WORD_VALUE_BASE.
void TextWriteValue(Array<char16_t>& out, uint64_t value) {
    uint64_t power = 1;
    while (value / power >= WORD_VALUE_RANGE) power *= WORD_VALUE_RANGE;
    for (; power > 1; power /= WORD_VALUE_RANGE) {
        out.Append(char16_t(WORD_BIT_MORE + WORD_VALUE_BASE + (value / power) % WORD_VALUE_RANGE));
    }
    out.Append(char16_t(WORD_VALUE_BASE + value % WORD_VALUE_RANGE));
}

void TextWriteNumber(Array<char16_t>& out, uint32_t value) {
    char16_t digits[12];
    uint32_t n = 0;
    uint32_t v = value;
    // Collects digits lowest first; testing at the end makes 0 come out as one digit.
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    for (uint32_t i = n; i-- > 0;) {
        out.Append(digits[i]);
        // i is the number of digits still to come, so 1234567 gets separators at i = 6 and i = 3:
        // 1[sep]234[sep]567.
        if (i != 0 && i % 3 == 0) out.Append(u"[sep]", 5);
    }
    if (value == 1)
        out.Append(u"[sing]", 6);
    else
        out.Append(u"[plur]", 6);
}

// ---- Walkers ------------------------------------------------------------------------

const char16_t* TextParseValidate(const char16_t* data, const char16_t* term, uint32_t strict) {
    CWalkScope scope(data, term);
    Walk w{term, strict != 0};
    // Compare the result with term, not just with null: a stray 1 at the top level yields an
    // earlier position even though no check failed.
    return pWalkLevel(w, data, 0);
}

void TextParseLeafIds(const char16_t* data, const char16_t* term, Array<uint32_t>& ids) {
    CWalkScope scope(data, term);
    pLeafLevel(data, term, ids, nullptr);
}

void TextParseFindKey(const char16_t* data, const char16_t* term, uint32_t textId, TextKey& key) {
    CWalkScope scope(data, term);
    pKeyLevel(data, term, textId, key);
}

void TextParseSubstitute(const char16_t* data, const char16_t* term, uint32_t textId,
                         const char16_t* languageString, Array<char16_t>& out,
                         Array<uint32_t>& newLeafIds) {
    CWalkScope scope(data, term);
    // Lets pDump also log the inserted string when a check fails midway; the scope clears these
    // fields on exit.
    scope.s->parse.substActive = true;
    scope.s->parse.substId = textId;
    scope.s->parse.substString = languageString;
    pSubstLevel(data, term, textId, languageString, out, newLeafIds, nullptr);
}

bool TextParseConvertTags(const char16_t* data, const char16_t* term, uint32_t firstTag,
                          uint32_t lastTag, TextConvertProc callback, Array<char16_t>& out) {
    // The range spans at most three tags because the results have three tags to go to, 10 to 12.
    ASSERTMSG(callback != nullptr && firstTag <= lastTag && lastTag - firstTag <= 2,
              "TextParser: bad tag range");
    // The text comes from a server: only a valid one is walked further.
    if (TextParseValidate(data, term, 0) != term) return false;
    // Opened after validation because TextParseValidate holds a scope of its own until it returns.
    // A rejected text leaves out untouched.
    CWalkScope scope(data, term);
    pConvertLevel(data, term, firstTag, lastTag, callback, out);
    return true;
}

// ---- Builder -------------------------------------------------------------------------

void pTextEncodeIdParams(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag,
                         va_list rest) {
    pBeginAppend(buffer);
    CTextService* s = pTextService();
    // Id 70 is looked up as bit 6 of word 2. Ids from securedCount on have no bit and are encoded
    // as they are.
    if (textId < s->securedCount && s->securedBits &&
        (s->securedBits[textId / 32] & (1u << (textId % 32)))) {
        LogPrintfA(kLogError,
                   "Text: Encoding encrypted string (%u). Check this string's security field.",
                   textId);
        // Id 0 takes its place while the parameters still follow, so the text keeps its structure.
        textId = 0;
    }
    TextWriteValue(buffer, textId);
    pWriteParams(buffer, firstTag, rest);
    pFinish(buffer);
}

void pTextEncodeRawIdParams(Array<char16_t>& buffer, const char16_t* encodedId, uint32_t firstTag,
                            va_list rest) {
    ASSERTMSG(encodedId != nullptr, "TextParser: null encoded id");
    pBeginAppend(buffer);
    const char16_t* p = encodedId;
    // Copies the id and, if present, the key. As in pReadItemHead, the continuation bit on the
    // next word shows that a key follows.
    for (int value = 0; value < 2; ++value) {
        for (;;) {
            ASSERTMSG(TextIsValueWord(*p), "TextParser: encoded id word is no value digit");
            buffer.Append(*p);
            if (!(*p++ & WORD_BIT_MORE)) break;
        }
        if (!(*p & WORD_BIT_MORE)) break;
    }
    pWriteParams(buffer, firstTag, rest);
    pFinish(buffer);
}

void pTextEncodeAppend(Array<char16_t>& buffer, EncodedText text) {
    ASSERTMSG(text != nullptr, "TextParser: null text");
    pBeginAppend(buffer);
    buffer.Append(text, StrLenW(text));
    pFinish(buffer);
}

// ---- Temporary buffers ---------------------------------------------------------------

Array<char16_t>& pTextBufferGet() {
    // Takes a spare buffer before allocating a new one. The buffer counts as in use until
    // TextReleaseTempBuffers, so the returned reference must not be kept beyond that call.
    CTextService* s = pTextService();
    CTextBuffer* b = s->buffersSpare.Head();
    if (b) {
        --s->spareCount;
    } else {
        b = new CTextBuffer;
    }
    s->buffersInUse.InsertTail(b);
    ++s->inUseCount;
    return b->words;
}

void TextReleaseTempBuffers() {
    CTextService* s = pTextService();
    while (CTextBuffer* b = s->buffersInUse.Head()) s->buffersSpare.InsertTail(b);
    // The counts are kept by hand beside the lists, so the in-use count has to be added before it
    // is cleared.
    s->spareCount += s->inUseCount;
    s->inUseCount = 0;
    // Caps the buffers held for reuse: 5 spare and 14 returned make 19, so 3 are deleted.
    while (s->spareCount > 16) {
        CTextBuffer* b = s->buffersSpare.Head();
        delete b;
        --s->spareCount;
    }
}

uint32_t TextSpareBufferCount() { return pTextService()->spareCount; }
