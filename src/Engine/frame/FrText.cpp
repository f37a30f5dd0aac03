/*
 * Turns text into positioned lines and glyph models, and tracks the decodes that frames are
 * waiting for. FrTextLayout is the core: it resolves style and font, has pFitLine cut the text
 * line by line, then places the lines from top to bottom, filling the record and the model array.
 * FrBuildText and FrMeasureText are thin callers that supply the frame's style. Requests go from
 * FrRequestText to pOnDecoded, which frees the request and sends the message, or end early in
 * pCancel. Styles, requests and ids share the one state behind pState.
 */
#include "Engine/frame/FrText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/IdMgr.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/graphics/GrFont.h"

namespace {

// Characters that may not begin a line (closing marks, small kana, ...).
constexpr char16_t kNoBegin[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
// Characters that may not end a line (opening marks, currency signs).
constexpr char16_t kNoEnd[] = {
    0x0028, 0x005B, 0x005C, 0x007B, 0x00A5, 0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};

// Effect bits of the run flags, of which one at most stays, in order of preference.
constexpr uint32_t kEffects[] = {0x01, 0x08, 0x40, 0x10};

// Binary search, so both tables must stay in ascending order; an entry added out of place can hide
// others.
bool pInTable(const char16_t* table, size_t n, char16_t c) {
    return std::binary_search(table, table + n, c);
}
bool pNoBegin(char16_t c) { return pInTable(kNoBegin, std::size(kNoBegin), c); }
bool pNoEnd(char16_t c) { return pInTable(kNoEnd, std::size(kNoEnd), c); }

bool pIsWide(char16_t c) {
    return (c >= 0x3000 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFDC);
}

// Owned by the request hash and known to the decoder only by id, so a callback for a request
// already gone finds nothing instead of a freed pointer.
struct CTextReq {
    uint64_t key;  // frame id << 32 | caller word
    HashNode<CTextReq> node;
    FrameId frame;
    uint32_t word;
    uint32_t id;  // the decode's callback parameter
};

// A request is in both requests and ids from FrRequestText until it ends, and must leave both
// before it is freed.
struct TextState {
    Array<FrTextStyle> styles{ArrayStep{16}};
    Hash<CTextReq, uint64_t> requests{LIST_OFFSET(CTextReq, node)};
    IdMgr<CTextReq> ids;
};

TextState& pState() {
    static TextState s;
    return s;
}

const FrTextStyle kDefaultStyle = {0, 0, 0xFFFFFFFFu, nullptr};

// Frame 3 with word 5 gives 0x0000000300000005, so each pair of frame and word has its own key.
uint64_t pKey(FrameId frame, uint32_t word) { return (uint64_t{frame} << 32) | word; }

// unit must not be 0. With unit 0.5, 3.3 becomes 6.6 units, rounds to 7 and gives 3.5.
float pRoundTo(float v, float unit) { return std::round(v / unit) * unit; }

// The huge maximum width keeps the measurement from stopping early; the count of fitting
// characters is not asked for.
float pMeasureWidth(HFrFont font, const char16_t* text, uint32_t n, float h, uint32_t flags) {
    if (n == 0) return 0;
    float width = 0;
    GrFontMeasure(font, text, n, 3.0e38f, h, flags, nullptr, &width);
    return width;
}

// drawn leaves out trailing blanks and the break character, consumed includes them: "Hello world"
// broken at the space has drawn 5 and consumed 6.
struct FitLine {
    uint32_t drawn;
    uint32_t consumed;
    float width;
};

// One line of text from p (remaining characters at most, or up to a zero).
FitLine pFitLine(HFrFont font, const char16_t* p, uint32_t remaining, float maxWidth, float h,
                 uint32_t flags, bool oneLine, bool indented) {
    uint32_t n = 0;
    float width = 0;
    GrFontMeasure(font, p, remaining, maxWidth < 0 ? 0 : maxWidth, h, flags, &n, &width);
    // One-line text is cut wherever the width ends; neither line feeds nor break rules are looked
    // at.
    if (oneLine) return {n, n, width};
    for (uint32_t i = 0; i < n; ++i) {
        // A line feed among the fitting characters ends the line and is consumed without being
        // drawn. One just past them is caught by the backward search, as a character <= 32.
        if (p[i] == 10) return {i, i + 1, pMeasureWidth(font, p, i, h, flags)};
    }
    // The length is tested first, so p[n] is read only inside the text.
    if (n >= remaining || p[n] == 0) return {n, n, width};
    // The text goes on: search backward from the first character that did not fit.
    for (uint32_t q = n + 1; q-- > 0;) {
        bool isBreak;
        // Position 0 has no character before it to test, so only a leading blank allows a break
        // here.
        if (q == 0) {
            isBreak = p[0] <= 32;
        } else {
            // Before p[q], a break needs a blank or a wide character on either side, and neither
            // neighbour may forbid it. With "Hello world" and 8 characters fitting, q runs from 8
            // down to the space at 5.
            isBreak = (p[q] <= 32 || pIsWide(p[q]) || pIsWide(p[q - 1])) && !pNoBegin(p[q]) &&
                      !pNoEnd(p[q - 1]);
        }
        if (!isBreak) continue;
        // Only one blank is skipped after the break; further ones begin the next line.
        uint32_t next = p[q] <= 32 ? q + 1 : q;
        uint32_t drawn = q;
        while (drawn > 0 && p[drawn - 1] <= 32) --drawn;
        return {drawn, next, drawn == n ? width : pMeasureWidth(font, p, drawn, h, flags)};
    }
    // An unbreakable word beside an indent yields an empty line that consumes nothing, so the word
    // is tried again on the next line at full width. Without an indent it is cut at the last
    // fitting character.
    if (indented) return {0, 0, 0};
    return {n, n, width};
}

uint32_t pStyleOf(FrameId frame) { return FrContentGetTextStyle(frame); }

void pOnDecoded(uint32_t param, const char16_t* text) {
    TextState& s = pState();
    // An id no longer registered means there is nobody to tell.
    CTextReq* req = s.ids.Find(param);
    if (!req) return;
    s.requests.Remove(req);
    s.ids.Release(param);
    FrameId frame = req->frame;
    // The message is copied out and the request freed before sending, so the handler can request
    // the same word again or destroy the frame. The record lives on the stack and must not be kept
    // after the handler returns.
    FrTextDecodedMsg msg{req->word, text};
    req->~CTextReq();
    FREE(req);
    if (FrIsValid(frame))
        FrMsgSendTop(frame, FR_MSG_TEXT_DECODED, reinterpret_cast<FrWord>(&msg), 0);
}

void pCancel(CTextReq* req) {
    TextState& s = pState();
    // The decode is cancelled by callback and id, so this comes before the id is released and the
    // request freed.
    TextCancelDecode(pOnDecoded, req->id);
    s.requests.Remove(req);
    s.ids.Release(req->id);
    req->~CTextReq();
    FREE(req);
}

}  // namespace

void FrTextDefineStyle(uint32_t index, uint32_t fontIndex, uint32_t runFlags,
                       const uint32_t* colour, const char16_t* name) {
    ASSERT(colour != nullptr);
    ASSERTMSG((*colour >> 24) != 0, "A text style needs a colour with alpha");
    TextState& s = pState();
    while (s.styles.Count() <= index) s.styles.Append(kDefaultStyle);
    // Indices skipped on the way hold the default style: defining index 5 first leaves 0 to 4
    // opaque white with font index 0. The name is kept as a pointer and must outlive the style.
    s.styles[index] = FrTextStyle{fontIndex, runFlags, *colour, name};
}

const FrTextStyle* FrTextGetStyle(uint32_t index) {
    TextState& s = pState();
    // Without this, Count() - 1 would wrap around on an empty array.
    if (s.styles.Empty()) return &kDefaultStyle;
    // Indices past the end take the last style: with 4 styles, index 9 gives style 3.
    uint32_t i = std::min(index, s.styles.Count() - 1);
    while ((s.styles[i].colour >> 24) == 0) {
        ASSERTMSG(i > 0, "No usable text style at or below the index");
        --i;
    }
    return &s.styles[i];
}

int32_t FrTextFindStyle(const char16_t* name) {
    ASSERT(name != nullptr);
    TextState& s = pState();
    for (uint32_t i = 0; i < s.styles.Count(); ++i) {
        // Unnamed styles are passed over before the comparison.
        if (s.styles[i].name && StrCmpIW(s.styles[i].name, name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t FrTextLayout(uint32_t frameStyle, const char16_t* text, uint32_t length,
                      const float rect[4], uint32_t layoutFlags, uint32_t styleIndex,
                      uint32_t runFlags, uint32_t colour, FrTextRecord* record,
                      Array<HFrModel>* models) {
    ASSERT(text != nullptr && rect != nullptr);
    ASSERTMSG(record || models, "A text layout needs a record or a model array");
    uint32_t recFlags = record ? record->flags : 0;
    ASSERT(!(recFlags & FR_TEXT_REC_BOUNDS) || record->bounds);
    ASSERT(!(recFlags & FR_TEXT_REC_CONSUMED) || record->consumed);
    ASSERT(!(recFlags & FR_TEXT_REC_LINES) || record->lines);
    ASSERT(!(recFlags & FR_TEXT_REC_CONTINUATION) || record->continuation);

    const FrTextStyle* style =
        FrTextGetStyle(styleIndex == FR_TEXT_FRAME_STYLE ? frameStyle : styleIndex);
    HFrFont font = nullptr;
    float h = 0;
    uint32_t word = 0;
    FrFontGet(style->fontIndex, &font, &h, &word);
    ASSERTMSG(h > 0, "A text font with line height 0");
    runFlags |= style->runFlags | word;
    if ((colour >> 24) == 0) colour = style->colour;
    // The first effect found in the order of kEffects wins and the others are cleared; bits
    // outside the table stay. 0x1A becomes 0x0A: 0x08 beats 0x10, and 0x02 is untouched.
    for (uint32_t e : kEffects) {
        if (runFlags & e) {
            uint32_t others = 0;
            for (uint32_t o : kEffects) others |= o;
            runFlags = (runFlags & ~others) | e;
            break;
        }
    }

    const float unit = FrGetSnapUnit();
    float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    float* cont = (recFlags & FR_TEXT_REC_CONTINUATION) ? record->continuation : nullptr;
    // cont[1] is zero or negative after earlier runs and lowers the top edge to the line where the
    // last run ended, but not below y0.
    if (cont) y1 = std::max(y1 + cont[1], y0);
    float width = x1 - x0, height = y1 - y0;
    if (width < 0 || height < 0) width = height = 0;
    // n lines take n * (h + 2) - 2 of height. With h 12, a height of 40 gives 42 / 14 = 3 lines;
    // 34 gives 2.57 and also rounds to 3, so the last line may stick out. At least one line is
    // always allowed.
    uint32_t limit;
    if (layoutFlags & FR_TEXT_ONE_LINE)
        limit = 1;
    else if (height > 4194303.0f)
        limit = 1000;
    else
        limit = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround((height + 2) / (h + 2))));

    // Break the text into lines.
    struct Line {
        uint32_t start;
        FitLine fit;
    };
    Array<Line> lines;
    uint32_t pos = 0;
    while (lines.Count() < limit && pos < length && text[pos] != 0) {
        // Only the first line is narrowed by the continuation's indent.
        float indent = (lines.Empty() && cont) ? cont[0] : 0;
        FitLine fit = pFitLine(font, text + pos, length - pos, width - indent, h, runFlags,
                               (layoutFlags & FR_TEXT_ONE_LINE) != 0, indent > 0);
        lines.Append(Line{pos, fit});
        pos += fit.consumed;
    }

    // Vertical start: the y0 of the first line's box.
    const float count = static_cast<float>(lines.Count());
    // y is the bottom of a line's box. Centred, with y0 0, y1 100, h 10 and 3 lines, the block is
    // 34 high: (100 + 34) / 2 - 10 = 57, so it spans 67 down to 33 at a snap unit of 1.
    float y;
    if (layoutFlags & FR_TEXT_BOTTOM)
        y = y0 + (h + 2) * (count - 1);
    else if (layoutFlags & FR_TEXT_VCENTER)
        y = ((y0 + y1) + ((h + 2) * count - 2)) / 2 - h;
    else
        y = y1 - h;
    y = std::min(y, y1);

    float* bounds = (recFlags & FR_TEXT_REC_BOUNDS) ? record->bounds : nullptr;
    // Starts inverted so that the minimum and maximum below can grow it; with no lines it stays
    // inverted.
    if (bounds) {
        bounds[0] = x1;
        bounds[1] = y1;
        bounds[2] = x0;
        bounds[3] = y0;
    }
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        const Line& line = lines[i];
        const float w = line.fit.width;
        float x;
        if (layoutFlags & FR_TEXT_RIGHT)
            x = x1 - w;
        else if (layoutFlags & FR_TEXT_CENTER)
            x = (x0 + x1) / 2 - w / 2;
        else
            x = x0;
        if (cont) {
            if (i == 0) {
                // Taken before the shift, so the bounds include the indent.
                if (bounds) bounds[0] = x;
                x += (layoutFlags & FR_TEXT_CENTER) ? cont[0] / 2 : cont[0];
            } else {
                // After two lines with h 10 and unit 1, cont[1] has dropped by 12, so a
                // top-aligned run that follows with the same rectangle starts beside the second
                // line.
                cont[1] -= 2 * unit + h;
            }
            // Where the line ends, relative to x0; the last line's value becomes the next run's
            // indent.
            cont[0] = x + w - x0;
        }
        // Only the position is snapped; width and height keep their measured values.
        const float bx = pRoundTo(x, unit), by = pRoundTo(y, unit);
        const float box[4] = {bx, by, bx + w, by + h};
        if (bounds) {
            bounds[0] = std::min(bounds[0], box[0]);
            bounds[1] = std::min(bounds[1], box[1]);
            bounds[2] = std::max(bounds[2], box[2]);
            bounds[3] = std::max(bounds[3], box[3]);
        }
        if (recFlags & FR_TEXT_REC_LINES) {
            // Points into the caller's text, which must outlive the recorded lines.
            FrTextLine out{text + line.start,
                           line.fit.drawn,
                           line.fit.consumed,
                           {box[0], box[1], box[2], box[3]}};
            record->lines->Append(out);
        }
        if (models) {
            const float origin[2] = {bx, by};
            HFrModel model = GrFontBuildModel(font, text + line.start, line.fit.drawn, h, origin,
                                              box, &colour, runFlags);
            // A line with nothing visible (empty, or clipped away) has no model.
            if (model) models->Append(model);
        }
        y -= 2 * unit + h;
    }
    // Less than length when the line limit or a zero stopped the layout, so a caller can go on
    // from here.
    if (recFlags & FR_TEXT_REC_CONSUMED) *record->consumed = pos;
    // Releases the font handle from FrFontGet; a return added above would have to do so too.
    HandleClose(font);
    return lines.Count();
}

uint32_t FrBuildText(FrameId frame, const char16_t* text, uint32_t length, const float rect[4],
                     uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags, uint32_t colour,
                     FrTextRecord* record, Array<HFrModel>* models) {
    return FrTextLayout(pStyleOf(frame), text, length, rect, layoutFlags, styleIndex, runFlags,
                        colour, record, models);
}

FrSize FrMeasureText(FrameId frame, const char16_t* text, uint32_t length, const float rect[4],
                     uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags,
                     FrTextRecord* record) {
    float bounds[4];
    FrTextRecord local{};
    // Works on a copy so the caller's flags stay as they were, but the pointers are shared: lines
    // are still appended and a continuation still advances, so reset it before building the same
    // text.
    if (record) local = *record;
    if (!(local.flags & FR_TEXT_REC_BOUNDS)) {
        local.flags |= FR_TEXT_REC_BOUNDS;
        local.bounds = bounds;
    }
    uint32_t lines = FrTextLayout(pStyleOf(frame), text, length, rect, layoutFlags, styleIndex,
                                  runFlags, 0, &local, nullptr);
    // The bounds are still inverted here and would give a negative size.
    if (lines == 0) return FrSize{0, 0};
    return FrSize{local.bounds[2] - local.bounds[0], local.bounds[3] - local.bounds[1]};
}

float FrQueryFontHeight(uint32_t styleIndex) {
    // No frame is known here, and the marker would be clamped to the last style.
    ASSERTMSG(styleIndex != FR_TEXT_FRAME_STYLE, "A font height needs a style index");
    float h = 0;
    FrFontGet(FrTextGetStyle(styleIndex)->fontIndex, nullptr, &h, nullptr);
    return h;
}

float FrGetFontHeight(FrameId frame) { return FrQueryFontHeight(pStyleOf(frame)); }

void FrSetFont(FrameId frame, uint32_t styleIndex) {
    // Stored before the message goes out, so a handler that calls FrGetFont sees the new style.
    FrContentSetTextStyle(frame, styleIndex);
    FrMsgSendTop(frame, FR_MSG_FONT_CHANGED, 0, 0);
}

uint32_t FrGetFont(FrameId frame) { return pStyleOf(frame); }

void FrRequestText(FrameId frame, EncodedText text, uint32_t word) {
    ASSERT(frame != 0);
    ASSERT(text != nullptr);
    TextState& s = pState();
    const uint64_t key = pKey(frame, word);
    if (CTextReq* old = s.requests.Find(key)) pCancel(old);
    auto* req = new (ALLOC(sizeof(CTextReq))) CTextReq{};
    req->key = key;
    req->frame = frame;
    req->word = word;
    // Registered before the decode is requested, so even a callback made during that call finds
    // the request. req must not be touched afterwards, since the callback frees it.
    req->id = s.ids.Add(req);
    s.requests.InsertKey(req, key);
    TextRequestDecode(text, pOnDecoded, req->id);
}

void FrTextFrameDestroy(FrameId frame) {
    TextState& s = pState();
    CTextReq* req = s.requests.Head();
    while (req) {
        // Fetched first, because pCancel frees req.
        CTextReq* next = s.requests.Next(req);
        if (req->frame == frame) pCancel(req);
        req = next;
    }
}

uint32_t FrTextRequestCount() { return pState().requests.Count(); }

void FrTextShutdown() {
    // pCancel takes the head out, which ends the loop; it also needs the ids, so they are cleared
    // afterwards.
    TextState& s = pState();
    while (CTextReq* req = s.requests.Head()) pCancel(req);
    s.ids.Clear();
    s.styles.Free();
}
