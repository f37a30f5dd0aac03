/*
 * Splits decoded rich text into runs of plain text and tags, and turns tag parameters into numbers
 * and styles. CtlTextMlScanner::Next walks a 0-terminated string; at a '<' it matches the tag
 * name, then has ConvertParamSeries read the parameters up to '>'. The converters share one
 * convention: they take a cursor, move it past what they read on success, and leave it where it
 * was on failure so that the caller can skip the value. Bad markup is logged through Report and
 * passed over, so scanning goes on after it. MarkupTagImage and ApplyStack work on the parsed
 * parameters: the first checks and completes those of an image, the second folds open tags into a
 * style.
 */
#include "Engine/Controls/CtlTextMlParse.h"

#include <cstdio>
#include <cstring>

#include "Base/rtl/Log.h"
#include "Base/rtl/TokenTable.h"
#include "Engine/frame/FrText.h"

namespace {

// The tokens stop before '=', blanks and '>', which are left for ConvertParamSeries. In <c=5> the
// tag token is "<c" and the "=" that follows is itself a parameter name.
const TokenPair kTags[] = {
    {u"<brx", CTLTEXTML_TAG_BRX},
    {u"<br", CTLTEXTML_TAG_BR},
    {u"<img", CTLTEXTML_TAG_IMG},
    {u"<p", CTLTEXTML_TAG_P},
    {u"<quote", CTLTEXTML_TAG_QUOTE},
    {u"<a", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_A},
    {u"</a", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_A},
    {u"<b", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_B},
    {u"</b", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_B},
    {u"<c", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_C},
    {u"</c", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_C},
    {u"<font", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_FONT},
    {u"</font", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_FONT},
    {u"<indent", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_INDENT},
    {u"</indent", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_INDENT},
    {u"<li", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_LI},
    {u"</li", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_LI},
    {u"<u", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_U},
    {u"</u", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_U},
    {u"<s", CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_S},
    {u"</s", CTLTEXTML_TAG_CLOSING | CTLTEXTML_TAG_PAIRED | CTLTEXTML_TAG_S},
};

// Each id is used as a bit number in CtlTextMlParams::present, so ids must stay below 32. The bare
// "=" carries a tag's unnamed value, as in <a=7>.
const TokenPair kParams[] = {
    {u"halign=", CTLTEXTML_PARAM_HALIGN},
    {u"artSize=", CTLTEXTML_PARAM_ARTSIZE},
    {u"consumeV=", CTLTEXTML_PARAM_CONSUMEV},
    {u"fileId=", CTLTEXTML_PARAM_FILEID},
    {u"color=", CTLTEXTML_PARAM_COLOR},
    {u"size=", CTLTEXTML_PARAM_SIZE},
    {u"hoverColor=", CTLTEXTML_PARAM_HOVERCOLOR},
    {u"textFlow=", CTLTEXTML_PARAM_TEXTFLOW},
    {u"viewPos=", CTLTEXTML_PARAM_VIEWPOS},
    {u"viewSize=", CTLTEXTML_PARAM_VIEWSIZE},
    {u"=", CTLTEXTML_PARAM_VALUE},
};

const TokenPair kAligns[] = {
    {u"center", CTLTEXTML_ALIGN_CENTER},
    {u"left", CTLTEXTML_ALIGN_LEFT},
    {u"right", CTLTEXTML_ALIGN_RIGHT},
};

// Reached by "@Name" values, for example <c=@Warning>. The values are 0xAARRGGBB and fully opaque.
// A name must be shorter than 32 characters, or CtlTextMlColorName turns it down before the
// lookup.
const TokenPair kColours[] = {
    {u"CinName", 0xFFFFD373},       {u"ItemCommon", 0xFFFFFFFF}, {u"ItemEnhance", 0xFFA0F5F8},
    {u"ItemUncommon", 0xFFB38AEC},  {u"ItemRare", 0xFFFFD24F},   {u"ItemUnique", 0xFF00FF00},
    {u"ItemUniquePvp", 0xFFED1C24}, {u"ItemDull", 0xFFA0A0A0},   {u"ItemBasic", 0xFFFFFFFF},
    {u"ItemBonus", 0xFFA0F5F8},     {u"ItemAssign", 0xFF6CC16D}, {u"ItemCustom", 0xFFA0A0A0},
    {u"ItemRestrict", 0xFFF67D4D},  {u"ItemSell", 0xFFFFFF00},   {u"Label", 0xFFFFEAB8},
    {u"Quest", 0xFF00FF00},         {u"SkillDull", 0xFFA0A0A0},  {u"Warning", 0xFFED0002},
};

template <uint32_t N>
const CTokenTable& pTable(const TokenPair (&pairs)[N]) {
    // The static exists once per array length N, not once per array. The four arrays have 21, 18,
    // 11 and 3 entries, so each gets a table of its own; two arrays of equal length would share
    // the table built from whichever was used first. Keep the lengths distinct when adding
    // entries.
    static const CTokenTable table(N, pairs);
    return table;
}

// Space and the control characters 9 to 13 (tab to carriage return); other Unicode spaces count as
// ordinary characters.
bool pBlank(char16_t c) { return c == ' ' || (c >= 9 && c <= 13); }

// Returns -1 for anything that is not a hex digit, the closing 0 included, so digit loops stop at
// the end of the text without a separate check.
int pHex(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Moves the cursor to the next blank or '>' (or the end of the text).
void pSkipValue(const char16_t** cursor) {
    const char16_t* p = *cursor;
    while (*p && !pBlank(*p) && *p != '>') ++p;
    *cursor = p;
}

void pSkipBlanks(const char16_t** cursor) {
    while (pBlank(**cursor)) ++*cursor;
}

// A name after '@' or '$': up to a blank or '>'.
uint32_t pNameLength(const char16_t* p) {
    uint32_t n = 0;
    while (p[n] && !pBlank(p[n]) && p[n] != '>') ++n;
    return n;
}

const char kSeparatorWarning[] =
    "CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside "
    "of text for an unsigned integer. If this is because of a numerical substitution being "
    "made during text decoding, please use \"[nosep]\" to remove these digit serperators.";

}  // namespace

// The name points into the markup and has no 0 of its own, so it is copied and terminated before
// the lookup. The copy holds 31 characters and the 0; longer or empty names fail. On failure
// *colour is not written.
bool CtlTextMlColorName(const char16_t* name, uint32_t length, uint32_t* colour) {
    char16_t copy[32];
    if (length == 0 || length >= 32) return false;
    std::memcpy(copy, name, length * sizeof(char16_t));
    copy[length] = 0;
    uint32_t v;
    if (!pTable(kColours).Find(copy, &v)) return false;
    *colour = v;
    return true;
}

namespace CtlTextMl {

// Logs the message with the markup it concerns, quoted up to and including the first '>'. A null
// context gives empty quotes. fullContext changes the label, not how much is copied.
void Report(const char* message, const char16_t* context, bool fullContext) {
    char16_t line[kLogLineChars];
    // One element is held back for the closing 0. put drops whatever goes beyond the cap, so a
    // long context is cut short and may lose its closing quote and full stop.
    const uint32_t cap = kLogLineChars - 1;
    uint32_t n = 0;
    auto put = [&](char16_t c) {
        if (n < cap) line[n++] = c;
    };
    for (const char* m = message; *m; ++m) put(static_cast<unsigned char>(*m));
    for (const char* m = fullContext ? " Full Context: \"" : " Context: \""; *m; ++m) put(*m);
    for (const char16_t* c = context; c && *c; ++c) {
        put(*c);
        if (*c == '>') break;
    }
    put('"');
    put('.');
    line[n] = 0;
    // The line goes through "%s" because it holds text from the markup, where a '%' would
    // otherwise be read as a format specifier.
    LogPrintfW(kLogError, u"%s", line);
}

// Reads "#RRGGBB", "@Name", "$Style", "0x..." or decimal, chosen by the first characters. The same
// reader serves colours, ids and counts, so each form is accepted for any unsigned parameter.
// inCoordinate silences the separator warning, since a comma is expected after the first number of
// a pair.
bool ConvertParamUnsigned(const char16_t** cursor, uint32_t* out, bool inCoordinate) {
    const char16_t* start = *cursor;
    const char16_t* p = start;
    if (*p == '#') {
        uint32_t v = 0;
        // Exactly six digits are read and alpha is set to FF: "#32F00d" gives 0xFF32F00D. A
        // shorter text such as "#12" stops at its first non-hex character, so nothing past the
        // closing 0 is read.
        for (uint32_t i = 1; i <= 6; ++i) {
            const int h = pHex(p[i]);
            if (h < 0) {
                Report(
                    "CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in "
                    "some text that should be a set of six hex digits. Both upper and lower "
                    "case letters are accepted. Example of a correct number: \"#32F00d\"",
                    start);
                *out = 0xFFFFFFFFu;
                return false;
            }
            v = v << 4 | static_cast<uint32_t>(h);
        }
        *out = 0xFF000000u | v;
        *cursor = p + 7;
        return true;
    }
    // These failures are not logged here; the caller reports them with the parameter's name as
    // context. '@' yields a colour, while '$' yields the index of a text style.
    if (*p == '@' || *p == '$') {
        const uint32_t n = pNameLength(p + 1);
        if (n == 0) return false;
        if (*p == '@') {
            if (!CtlTextMlColorName(p + 1, n, out)) return false;
        } else {
            char16_t name[64];
            if (n >= 64) return false;
            std::memcpy(name, p + 1, n * sizeof(char16_t));
            name[n] = 0;
            const int32_t index = FrTextFindStyle(name);
            if (index < 0) return false;
            *out = static_cast<uint32_t>(index);
        }
        *cursor = p + 1 + n;
        return true;
    }
    uint32_t v = 0;
    const char16_t* digits;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        digits = p + 2;
        p = digits;
        while (p - digits < 8 && pHex(*p) >= 0) v = v << 4 | static_cast<uint32_t>(pHex(*p++));
    } else {
        digits = p;
        while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    }
    // No digit was consumed, as with "0x" alone or a word, so there is no value. This also keeps
    // an empty value from passing as 0.
    if (p == digits) return false;
    // With "1,234" the value is 1 and the cursor rests on the comma. ConvertParamSeries then meets
    // ",234" as an unknown parameter name, so this warning explains the error that follows it.
    if (!inCoordinate && (*p == ',' || *p == '.')) Report(kSeparatorWarning, start);
    *out = v;
    *cursor = p;
    return true;
}

// Reads "(x, y)" with optional blanks around both numbers; "(200, 100)" gives 200 and 100. The
// parts are unsigned integers, so a sign or a fraction fails. out is zeroed first and filled after
// the ')' is seen, so a failure leaves 0, 0 and never half a pair.
bool ConvertParamCoordinateFloat(const char16_t** cursor, float out[2]) {
    const char16_t* start = *cursor;
    const char16_t* p = start;
    out[0] = out[1] = 0;
    if (*p != '(') {
        Report(
            "CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a "
            "left parenthesis. Example: \"(200, 100)\"",
            start);
        return false;
    }
    ++p;
    // Holds the pair until the whole coordinate has been accepted.
    float v[2];
    for (uint32_t i = 0; i < 2; ++i) {
        pSkipBlanks(&p);
        uint32_t u;
        if (!ConvertParamUnsigned(&p, &u, true)) {
            char m[200];
            std::snprintf(m, sizeof m,
                          "CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were "
                          "expected, but only %u dimension(s) could be parsed out.",
                          2u, i);
            Report(m, start);
            return false;
        }
        v[i] = static_cast<float>(u);
        pSkipBlanks(&p);
        if (i == 0) {
            if (*p != ',') {
                Report(
                    "CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was "
                    "expected, but could not be found.",
                    start);
                return false;
            }
            ++p;
        }
    }
    if (*p != ')') {
        char m[200];
        std::snprintf(m, sizeof m,
                      "CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were "
                      "expected, but the coordinate's end was not found after %u dimensions were "
                      "parsed out.",
                      2u, 2u);
        Report(m, start);
        return false;
    }
    out[0] = v[0];
    out[1] = v[1];
    *cursor = p + 1;
    return true;
}

// Reads name and value pairs until '>' or the end of the text and leaves the cursor there, without
// consuming the '>'. A field counts as given only if its bit in present is set; a failed
// conversion can still have written to its field. There is no return value, because errors are
// logged and skipped.
void ConvertParamSeries(const char16_t** cursor, CtlTextMlParams* params) {
    std::memset(params, 0, sizeof *params);
    const char16_t* full = *cursor;
    const char16_t* p = full;
    for (;;) {
        pSkipBlanks(&p);
        if (*p == 0 || *p == '>') break;
        const char16_t* name = p;
        uint32_t id;
        // A match moves p past the name, so the converters below start at the value.
        if (!pTable(kParams).Match(&p, &id)) {
            Report("CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected.", name);
            pSkipValue(&p);
            continue;
        }
        if (params->present & (1u << id)) {
            // The scan goes on after the name: its value is then read as a name.
            Report(
                "CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and "
                "ignored.",
                full, true);
            continue;
        }
        // The case sets the failure text along with ok; the preset text serves the plain integers
        // of the default case.
        bool ok = false;
        const char* failure =
            "CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer "
            "detected.";
        switch (id) {
            case CTLTEXTML_PARAM_HALIGN:
                ok = pTable(kAligns).Match(&p, &params->halign) != 0;
                failure = "CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected.";
                break;
            case CTLTEXTML_PARAM_COLOR:
            case CTLTEXTML_PARAM_HOVERCOLOR:
                ok = ConvertParamUnsigned(
                    &p, id == CTLTEXTML_PARAM_COLOR ? &params->color : &params->hoverColor);
                failure = "CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected.";
                break;
            case CTLTEXTML_PARAM_ARTSIZE:
            case CTLTEXTML_PARAM_SIZE:
            case CTLTEXTML_PARAM_VIEWPOS:
            case CTLTEXTML_PARAM_VIEWSIZE: {
                float* pair = id == CTLTEXTML_PARAM_ARTSIZE   ? params->artSize
                              : id == CTLTEXTML_PARAM_SIZE    ? params->size
                              : id == CTLTEXTML_PARAM_VIEWPOS ? params->viewPos
                                                              : params->viewSize;
                ok = ConvertParamCoordinateFloat(&p, pair);
                failure =
                    "CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected.";
                break;
            }
            default: {
                uint32_t* field = id == CTLTEXTML_PARAM_CONSUMEV   ? &params->consumeV
                                  : id == CTLTEXTML_PARAM_FILEID   ? &params->fileId
                                  : id == CTLTEXTML_PARAM_TEXTFLOW ? &params->textFlow
                                                                   : &params->value;
                ok = ConvertParamUnsigned(&p, field);
                break;
            }
        }
        if (!ok) {
            Report(failure, name);
            // The skip ends at the first blank, so a bad value with blanks inside is reported more
            // than once: for "(200; 100)" the rest, "100)", is then read as a parameter name.
            pSkipValue(&p);
            continue;
        }
        // Set only after a successful conversion, so a parameter whose value failed may be given
        // again later in the same tag without counting as redundant.
        params->present |= 1u << id;
    }
    *cursor = p;
}

bool MatchTag(const char16_t** cursor, uint32_t* code) {
    return pTable(kTags).Match(cursor, code) != 0;
}

// Checks an image tag's parameters and fills in those left out. out is written only on success.
// present is copied unchanged, so defaulted fields are not marked as given there.
bool MarkupTagImage(const CtlTextMlParams& params, uint32_t imageCount,
                    bool (*fileExists)(uint32_t fileId), const char16_t* context,
                    CtlTextMlParams* out) {
    auto has = [&](uint32_t id) { return (params.present & (1u << id)) != 0; };
    if (has(CTLTEXTML_PARAM_VIEWSIZE) && !has(CTLTEXTML_PARAM_ARTSIZE))
        Report(
            "CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view "
            "size without also specifying the artwork size.",
            context);
    // The index wins when a file id is given as well; the file id is then not checked.
    const bool index = has(CTLTEXTML_PARAM_VALUE);
    if (index && has(CTLTEXTML_PARAM_FILEID))
        Report(
            "CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an "
            "image index and a file ID. Only one will be used.",
            context);
    char m[400];
    if (index) {
        // With no images every index fails, and the message prints 0 as the maximum instead of
        // letting imageCount - 1 wrap round.
        if (params.value >= imageCount) {
            std::snprintf(m, sizeof m,
                          "CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is "
                          "%u, but only %u image filenames have been specified (max image index "
                          "= %u).",
                          params.value, imageCount, imageCount ? imageCount - 1 : 0u);
            Report(m, context);
            return false;
        }
    } else if (!has(CTLTEXTML_PARAM_FILEID)) {
        Report(
            "CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image "
            "tag must be specified. Examples: \"img=3\" \"img fileId=1337\"",
            context);
        return false;
    } else if (params.fileId == 0 || !fileExists || !fileExists(params.fileId)) {
        std::snprintf(m, sizeof m,
                      "CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID "
                      "%u does not exist in this client's archive.",
                      params.fileId);
        Report(m, context);
        return false;
    }
    if (!has(CTLTEXTML_PARAM_SIZE)) {
        Report(
            "CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be "
            "specified. Example: \"size=(32,32)\"",
            context);
        return false;
    }
    // size is known to be present by now, so it can stand in for the others. "=0 size=(32,32)"
    // gives art and view sizes of 32 by 32, a view position of 0, 0, left alignment, consumeV 0
    // and textFlow 1. With artSize=(64,64) added, the view stays 32 by 32, since it follows size
    // and not artSize.
    CtlTextMlParams r = params;
    if (!has(CTLTEXTML_PARAM_HALIGN)) r.halign = CTLTEXTML_ALIGN_LEFT;
    if (!has(CTLTEXTML_PARAM_ARTSIZE)) std::memcpy(r.artSize, r.size, sizeof r.size);
    if (!has(CTLTEXTML_PARAM_VIEWPOS)) r.viewPos[0] = r.viewPos[1] = 0;
    if (!has(CTLTEXTML_PARAM_VIEWSIZE)) std::memcpy(r.viewSize, r.size, sizeof r.size);
    if (!has(CTLTEXTML_PARAM_CONSUMEV)) r.consumeV = 0;
    if (!has(CTLTEXTML_PARAM_TEXTFLOW)) r.textFlow = 1;
    // Runs after the defaults, so a zero in size is caught together with zeros given explicitly.
    for (uint32_t i = 0; i < 2; ++i)
        if (!(r.size[i] > 0) || !(r.artSize[i] > 0) || !(r.viewSize[i] > 0)) {
            Report(
                "CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions "
                "greater than zero.",
                context);
            return false;
        }
    *out = r;
    return true;
}

// Computes the style inside the given open tags, starting from def. Entries are applied from index
// 0 upwards, so a later one overrides an earlier colour, font or link, while run flags and indent
// add up. Calling it again with fewer entries gives the style after a tag closes; nothing has to
// be undone.
CtlTextMlStyle ApplyStack(const CtlTextMlStyle& def, const CtlTextMlStackEntry* entries,
                          uint32_t count) {
    CtlTextMlStyle s = def;
    for (uint32_t i = 0; i < count; ++i) {
        const CtlTextMlParams& q = entries[i].params;
        const bool hasValue = (q.present & (1u << CTLTEXTML_PARAM_VALUE)) != 0;
        // The cases are bare tag codes, without the PAIRED and CLOSING parts that kTags adds, so
        // entries must hold the bare code. Other tags leave the style as it is.
        switch (entries[i].tag) {
            case CTLTEXTML_TAG_A:
                s.inLink = 1;
                // A link without a value gets the id ~0u; <font> without one uses the same marker
                // for its index.
                s.linkId = hasValue ? q.value : ~0u;
                if (q.present & (1u << CTLTEXTML_PARAM_COLOR)) {
                    s.linkColor = q.color;
                    // Without an explicit hover colour, one is derived by adding 30 to each of
                    // red, green and blue, capped at 255, with alpha kept: 0xFF32F00D becomes
                    // 0xFF50FF2B. The cap stops a channel from carrying into the next one.
                    uint32_t hover = q.color & 0xFF000000u;
                    for (uint32_t shift = 0; shift < 24; shift += 8) {
                        uint32_t c = ((q.color >> shift) & 0xFF) + 30;
                        hover |= (c > 255 ? 255 : c) << shift;
                    }
                    s.hoverColor = hover;
                }
                // Comes after the derived colour so that an explicit hoverColor replaces it, and
                // also works on a link that sets no colour.
                if (q.present & (1u << CTLTEXTML_PARAM_HOVERCOLOR)) s.hoverColor = q.hoverColor;
                break;
            case CTLTEXTML_TAG_B:
                s.runFlags |= CTLTEXTML_RUN_BOLD;
                break;
            case CTLTEXTML_TAG_C:
                s.textColor = hasValue ? q.value : 0xFFFFFFFFu;
                break;
            case CTLTEXTML_TAG_FONT:
                s.fontIndex = hasValue ? q.value : ~0u;
                break;
            case CTLTEXTML_TAG_INDENT:
            // <indent> and <li> count alike, so an <li> inside an <indent> stands two levels in.
            case CTLTEXTML_TAG_LI:
                ++s.indent;
                break;
            case CTLTEXTML_TAG_U:
                s.runFlags |= CTLTEXTML_RUN_UNDERLINE;
                break;
            case CTLTEXTML_TAG_S:
                s.runFlags |= CTLTEXTML_RUN_STRIKE;
                break;
        }
    }
    return s;
}

}  // namespace CtlTextMl

// Returns the next text run or tag, or false at the end of the text, leaving *item untouched
// unless a bad tag is all that was skipped. Items point into the scanned string and are not
// terminated: use length, and keep the string alive while items are in use.
bool CtlTextMlScanner::Next(CtlTextMlItem* item) {
    for (;;) {
        const char16_t* p = m_cursor;
        if (*p == 0) return false;
        // Tested before the '<' check so that markup inside a quote comes out as text. For
        // "<quote=3><b>x" the calls give the quote tag, the text "<b>" and then the text "x".
        if (m_quoteOpen) {
            uint32_t n = 0;
            while (p[n] && (m_quoteForever || n < m_quote)) ++n;
            // The count reaches 0 once the quoted characters have been handed out, which closes
            // the quote. If the text ends first, the next call stops at the closing 0.
            if (!m_quoteForever) m_quote -= n;
            if (m_quote == 0 && !m_quoteForever) m_quoteOpen = false;
            m_cursor = p + n;
            *item = CtlTextMlItem{CTLTEXTML_ITEM_TEXT, p, n, 0, {}};
            return true;
        }
        if (*p != '<') {
            uint32_t n = 0;
            while (p[n] && p[n] != '<') ++n;
            m_cursor = p + n;
            *item = CtlTextMlItem{CTLTEXTML_ITEM_TEXT, p, n, 0, {}};
            return true;
        }
        const char16_t* q = p;
        uint32_t code;
        if (!CtlTextMl::MatchTag(&q, &code)) {
            // An unknown tag yields no item: it is logged, skipped through its '>' and the loop
            // tries again from there. Without a '>' the rest of the text is dropped.
            CtlTextMl::Report("CtlTextMl::Markup() ERROR: Invalid tag name detected.", p);
            while (*q && *q != '>') ++q;
            m_cursor = *q ? q + 1 : q;
            continue;
        }
        item->kind = CTLTEXTML_ITEM_TAG;
        item->text = p;
        item->tag = code;
        CtlTextMl::ConvertParamSeries(&q, &item->params);
        // The '>' belongs to the tag's length. A tag cut off by the end of the text has none, and
        // its item then runs up to the closing 0.
        if (*q == '>') ++q;
        item->length = static_cast<uint32_t>(q - p);
        m_cursor = q;
        // The quote starts right after this tag's '>'. Without a value it lasts to the end of the
        // text; with <quote=0> it is closed again at once, so the tag has no effect on what
        // follows.
        if (code == CTLTEXTML_TAG_QUOTE) {
            m_quoteOpen = true;
            m_quoteForever = !(item->params.present & (1u << CTLTEXTML_PARAM_VALUE));
            m_quote = m_quoteForever ? 0 : item->params.value;
            if (!m_quoteForever && m_quote == 0) m_quoteOpen = false;
        }
        return true;
    }
}
