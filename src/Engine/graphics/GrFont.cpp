/*
 * Loads glyph images by code range, lays text out in font pixels and builds textured models from
 * it. Range data is read on first lookup and dropped by GrFontSweep after long disuse; a load
 * marks the font dirty, and the thresholds and glyph profiles are then recomputed before the glyph
 * is used. Building a model lays out the run, cuts it into bands, rasterises and colours each band
 * and copies it into glyph pages shared between fonts. State() holds those pages, the font list
 * and a clock that advances only in GrFontEndFrame.
 */
#include "Engine/graphics/GrFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/FntBand.h"
#include "Engine/graphics/FntColor.h"
#include "Engine/graphics/FntConv.h"
#include "Engine/graphics/FntGeo.h"
#include "Engine/graphics/FntHist.h"
#include "Engine/graphics/FntRle.h"
#include "Engine/graphics/GrTexSheet.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

#include "Engine/graphics/FntBuiltInData.inc"

// The code right after the space, which is never looked up as a glyph.
constexpr uint32_t kBuiltInFirstCode = 33;
constexpr uint32_t kBuiltInCell[2] = {18, 21};
// Five minutes without a lookup.
constexpr uint32_t kUnloadAgeMs = 300000;

class CGrFont : public CRefObject {
public:
    ~CGrFont() override;

    // Starts set so that the first lookup or layout computes the metrics even if no range was
    // loaded; the space width depends on the cell height alone.
    uint32_t dirty = 1;
    uint32_t serial = 0;
    // A two-entry cache in front of the range search. Both point into the ranges array, so they
    // must be reset whenever that array may move.
    GrFontRange* currentRange = nullptr;
    GrFontRange* previousRange = nullptr;
    uint32_t cellSize[2] = {};
    uint32_t effectFlags = 0;
    // Two pairs, low {0, 1} and high {2, 3}; UpdateMetrics leaves each pair in ascending order.
    uint8_t thresholds[4] = {};
    uint32_t outlineWidth = 0;
    uint32_t spaceWidth = 0;
    uint32_t inkThreshold = 0;
    Array<GrFontRange> ranges{ArrayStep{4}};
    CGrFont* prev = nullptr;  // list of all fonts
    CGrFont* next = nullptr;
};

// The glyph pages shared by all fonts: 256 x 256 ARGB 4444 sheets, single
// level, from which text strips take rectangles. Counted by the fonts.
struct GrFontGlyphCache {
    // Raised in Wrap and lowered in the destructor, so it equals the number of living fonts.
    uint32_t refs = 0;
    Array<CIGrTextureSheet*> pages{ArrayStep{64}};
};

constexpr uint32_t kPageSide = 256;
constexpr uint32_t kPageFormat = IMG_FORMAT_ARGB4444;
constexpr uint32_t kPageFlags = GR_TEX_SINGLE_LEVEL;

struct GrFontState {
    // Milliseconds as of the last GrFontEndFrame. Lookups stamp ranges with this value instead of
    // reading the time themselves.
    uint32_t clock = 0;
    uint32_t serial = 0;
    CGrFont* fonts = nullptr;
    GrFontGlyphCache cache;
};

GrFontState& State() {
    static GrFontState s;
    return s;
}

CGrFont::~CGrFont() {
    FntColorPurge(1);
    GrFontState& s = State();
    // The last font takes the glyph pages with it; rectangles still drawn
    // by models keep their page's texture alive.
    if (--s.cache.refs == 0) {
        for (CIGrTextureSheet* page : s.cache.pages) IGrTextureSheetDelete(page);
        s.cache.pages.Free();
    }
    // A font without a predecessor is the head of the list, so the head moves on instead.
    if (prev)
        prev->next = next;
    else if (s.fonts == this)
        s.fonts = next;
    if (next) next->prev = prev;
}

CGrFont* Get(HGrFont h) { return HandleGetAs<CGrFont>(h, HANDLE_KEY_GRFONT); }

// Glyphs refer to their images by offset into data, so table and bytes go together. The state is
// left to the caller, which decides whether the range counts as failed or as unloaded.
void FreeRange(GrFontRange* r) {
    FntHashInit(&r->glyphs);
    r->data.Free();
}

void LogRangeFailed(const GrFontRange* r) {
    LogPrintfA(2, "Failed to load font range 0x%x - 0x%x", r->firstCode, r->endCode);
}

void LoadRange(CGrFont* f, GrFontRange* r) {
    // A failed range stays failed, so a missing file is tried and logged once and not on each
    // lookup. A range unloaded by the sweep passes this test and is read again.
    if (r->state == GR_FONT_RANGE_LOADED || r->state == GR_FONT_RANGE_BUILT_IN ||
        r->state == GR_FONT_RANGE_FAILED)
        return;
    uint32_t error = 0;
    HFile file = FileOpen(r->fileName.Data(), FILE_FLAG_READ, &error);
    if (file == nullptr) {
        LogRangeFailed(r);
        r->state = GR_FONT_RANGE_FAILED;
        return;
    }
    uint32_t size = 0;
    const void* bytes = FileLockData(file, &size);
    // The bytes are copied so that the file can be closed right away. Append needs data to be
    // empty here, which holds for a new range and after FreeRange.
    if (bytes != nullptr) r->data.Append(static_cast<const uint8_t*>(bytes), size);
    if (bytes != nullptr) FileUnlockData(file, bytes);
    HandleClose(file);
    // The position in the font's array, so r must point into f->ranges and not at a copy.
    const uint32_t index = static_cast<uint32_t>(r - f->ranges.Data());
    // A damaged file fails the range like a missing one.
    if (bytes == nullptr || !GrFontRangeDecode(r, index)) {
        LogRangeFailed(r);
        FreeRange(r);
        r->state = GR_FONT_RANGE_FAILED;
        return;
    }
    r->state = GR_FONT_RANGE_LOADED;
    // The new glyphs have no profile yet and their pixels may shift the thresholds, so the metrics
    // have to be computed again.
    f->dirty = 1;
}

bool IsLetter(uint32_t code) {
    return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) ||
           (code >= 192 && code <= 383);
}

// Works on the ranges whose data is present now. Bits 1, 2, 4 and 8 of effectFlags select which of
// thresholds 0 to 3 are derived from the pixels, 16 the outline width and 32 the space width; a
// value whose bit is clear keeps what it had, apart from the ordering step.
void UpdateMetrics(CGrFont* f) {
    f->dirty = 0;
    uint8_t* t = f->thresholds;
    const uint32_t bits = f->effectFlags;
    if (bits & 0xF) {
        // Start values for a search across ranges: t[2] looks for a minimum and so begins at the
        // top, while t[1] and t[3] look for a maximum and begin at 0. Restarting on each call
        // stops unloaded ranges from having a say.
        if (bits & 4) t[2] = 255;
        if (bits & 2) t[1] = 0;
        if (bits & 8) t[3] = 0;
        for (GrFontRange& r : f->ranges) {
            if (r.state != GR_FONT_RANGE_LOADED && r.state != GR_FONT_RANGE_BUILT_IN) continue;
            uint32_t hist[256];
            if (!FntHistBuild(hist, r.data.Data(), r.data.Data() + r.data.Count())) continue;
            if (bits & 4) {
                // The levels 0 and 255 are left out, so large empty or solid areas do not decide
                // the result. The mode is then searched from the median upwards.
                const uint8_t p50 = FntHistPercentile(hist, 1, 254, 50);
                const uint8_t m = FntHistMode(hist, p50, 254);
                if (m < t[2]) t[2] = m;
            }
            // The levels just below and just above t[2], e.g. 199 and 201 for 200. The tests keep
            // 1 from dropping to 0 and 255 from wrapping round to 0.
            const uint8_t a = t[2] >= 2 ? uint8_t(t[2] - 1) : t[2];
            const uint8_t b = t[2] < 255 ? uint8_t(t[2] + 1) : uint8_t(255);
            if (bits & 1) t[0] = 0;
            if (bits & 2) {
                const uint8_t p = FntHistPercentile(hist, 1, a, 90);
                if (p > t[1]) t[1] = p;
            }
            if (bits & 8) {
                const uint8_t p = FntHistPercentile(hist, b, 255, 95);
                if (p > t[3]) t[3] = p;
            }
        }
    }
    // Taken before the pairs are put in order. With the fixed thresholds of mode 0 it is (0 + 255)
    // / 2 = 127.
    f->inkThreshold = (uint32_t(t[0]) + t[1]) / 2;
    if (t[1] < t[0]) t[1] = t[0];
    if (t[3] < t[2]) t[3] = t[2];
    // Glyphs measured earlier are measured again too, since a changed ink threshold changes which
    // of their pixels count.
    for (GrFontRange& r : f->ranges) {
        if (r.state != GR_FONT_RANGE_LOADED && r.state != GR_FONT_RANGE_BUILT_IN) continue;
        uint16_t code = 0;
        for (FntGlyph* g = FntHashNext(&r.glyphs, nullptr, &code); g;
             g = FntHashNext(&r.glyphs, g, &code))
            FntGlyphProfile(g, r.data.Data(), r.data.Count(), f->cellSize, f->inkThreshold,
                            IsLetter(code) ? 1 : 0);
    }
    // Both divisions round up: a cell height of 21 gives an outline of 44 / 24 = 1 and a space of
    // 24 / 4 = 6 font pixels.
    if (bits & 16) f->outlineWidth = (f->cellSize[1] + 23) / 24;
    if (bits & 32) f->spaceWidth = (f->cellSize[1] + 3) / 4;
}

// endCode is exclusive. A null range covers nothing, so empty cache entries need no test of their
// own.
bool Covers(const GrFontRange* r, uint32_t code) {
    return r != nullptr && r->firstCode <= code && code < r->endCode;
}

const FntGlyph* Lookup(CGrFont* f, GrFontRange* r, uint32_t code) {
    LoadRange(f, r);
    // Stamped even if the range failed or lacks the code; the sweep compares this value with the
    // clock.
    r->lastUse = State().clock;
    if (r->state != GR_FONT_RANGE_LOADED && r->state != GR_FONT_RANGE_BUILT_IN) return nullptr;
    return FntHashFind(&r->glyphs, static_cast<uint16_t>(code));
}

// Does the bookkeeping that the destructor undoes, so a font must pass through here exactly once.
// New fonts go to the head of the list.
HGrFont Wrap(CGrFont* f) {
    GrFontState& s = State();
    ++s.cache.refs;
    f->serial = ++s.serial;
    f->next = s.fonts;
    if (s.fonts) s.fonts->prev = f;
    s.fonts = f;
    return HandleCreate(f, "HGrFont", HANDLE_KEY_GRFONT, nullptr, nullptr);
}

}  // namespace

bool GrFontRangeDecode(GrFontRange* range, uint32_t rangeIndex) {
    FntHashInit(&range->glyphs);
    const uint32_t codes =
        range->endCode > range->firstCode ? uint32_t(range->endCode - range->firstCode) : 0;
    // Sized for the whole range, though a file may hold fewer images than the range has codes.
    FntHashSetSize(&range->glyphs, codes + 1);
    const uint8_t* data = range->data.Data();
    const uint32_t size = range->data.Count();
    uint32_t offset = 0;
    uint32_t code = range->firstCode;
    // Images lie back to back and carry no code; the order alone assigns them. A range 0x41 to
    // 0x44 gives its three images the codes 0x41, 0x42 and 0x43, and a fourth fails the range.
    while (offset < size) {
        FntGlyph g{};
        const uint32_t length = FntGlyphInit(&g, data, size, offset, rangeIndex);
        if (length == 0 || code >= range->endCode || code == 0) {
            if (length != 0)
                LogPrintfA(2, "Font range 0x%x - 0x%x has more glyphs than codes", range->firstCode,
                           range->endCode);
            // The table is emptied on failure, so no caller sees a half-decoded range.
            FntHashInit(&range->glyphs);
            return false;
        }
        FntHashInsert(&range->glyphs, static_cast<uint16_t>(code), g);
        offset += length;
        ++code;
    }
    return true;
}

HGrFont GrFontCreate(uint32_t mode, const uint32_t cellSize[2]) {
    ASSERT(PropIsInteractive());
    CGrFont* f = new CGrFont;
    f->cellSize[0] = cellSize[0];
    f->cellSize[1] = cellSize[1];
    if (mode == 0) {
        // 16 + 32: only the outline and space widths are computed, and the thresholds set below
        // stay as they are. Other modes set each bit and have the thresholds measured.
        f->effectFlags = 48;
        const uint8_t t[4] = {0, 255, 255, 255};
        std::memcpy(f->thresholds, t, 4);
    } else {
        f->effectFlags = 0xFFFFFFFFu;
    }
    return Wrap(f);
}

HGrFont GrFontCreateBuiltIn() {
    HGrFont h = GrFontCreate(0, kBuiltInCell);
    CGrFont* f = Get(h);
    GrFontRange& r = f->ranges.AppendNew();
    // With this state LoadRange returns at once and the sweep passes the range by, which matters
    // because there is no file to read it from again.
    r.state = GR_FONT_RANGE_BUILT_IN;
    r.fileName.Append(u'\0');
    r.firstCode = kBuiltInFirstCode;
    r.data.Append(kFntBuiltInBytes, sizeof(kFntBuiltInBytes));
    // Count the images first: the range ends after the last one.
    uint32_t count = 0;
    for (uint32_t offset = 0; offset < r.data.Count(); ++count) {
        FntGlyph g{};
        const uint32_t length = FntGlyphInit(&g, r.data.Data(), r.data.Count(), offset, 0);
        ASSERTMSG(length != 0, "built-in font data is damaged");
        offset += length;
    }
    // endCode is exclusive, so 94 images, for example, would end the range at 33 + 94 = 127.
    r.endCode = static_cast<uint16_t>(kBuiltInFirstCode + count);
    r.lastUse = State().clock;
    ASSERTMSG(GrFontRangeDecode(&r, 0), "built-in font data is damaged");
    return h;
}

void GrFontAddRange(HGrFont font, uint32_t firstCode, uint32_t endCode, const char16_t* fileName) {
    CGrFont* f = Get(font);
    ASSERT(fileName != nullptr);
    GrFontRange& r = f->ranges.AppendNew();
    r.state = GR_FONT_RANGE_NOT_LOADED;
    for (const char16_t* p = fileName; *p; ++p) r.fileName.Append(*p);
    // The name is stored with its terminator because LoadRange passes the bare character pointer
    // to FileOpen.
    r.fileName.Append(u'\0');
    r.firstCode = static_cast<uint16_t>(firstCode);
    r.endCode = static_cast<uint16_t>(endCode);
    r.lastUse = State().clock;
    // Appending may have moved the array, which would leave both cached pointers dangling.
    f->currentRange = nullptr;
    f->previousRange = nullptr;
}

void GrFontGetSize(HGrFont font, uint32_t size[2]) {
    CGrFont* f = Get(font);
    size[0] = f->cellSize[0];
    size[1] = f->cellSize[1];
}

void GrFontEndFrame() { State().clock = TimeGetMs(); }

void GrFontSweep() {
    GrFontState& s = State();
    for (CGrFont* f = s.fonts; f; f = f->next) {
        for (GrFontRange& r : f->ranges) {
            // Only ranges read from a file are dropped. Glyph pointers obtained earlier from such
            // a range must not be used after the sweep.
            if (r.state == GR_FONT_RANGE_LOADED && s.clock - r.lastUse > kUnloadAgeMs) {
                FreeRange(&r);
                // Unloaded and not failed, so the next lookup reads the file again.
                r.state = GR_FONT_RANGE_UNLOADED;
            }
        }
    }
}

namespace {

const FntGlyph* pGrFontFindGlyph(CGrFont* f, uint32_t code, GrFontRange** range) {
    if (range) *range = nullptr;
    // A space has no image; the null result makes the layout advance by the space width.
    if (code == 32) return nullptr;
    GrFontRange* hit = nullptr;
    if (Covers(f->currentRange, code)) {
        hit = f->currentRange;
    } else if (Covers(f->previousRange, code)) {
        // The two entries change places, so text that alternates between two ranges is served
        // without a search.
        hit = f->previousRange;
        f->previousRange = f->currentRange;
        f->currentRange = hit;
    } else {
        // Where ranges overlap, this search takes the one added first.
        for (GrFontRange& r : f->ranges) {
            if (Covers(&r, code)) {
                hit = &r;
                break;
            }
        }
        if (hit == nullptr) return nullptr;
        f->previousRange = f->currentRange;
        f->currentRange = hit;
    }
    const FntGlyph* g = Lookup(f, hit, code);
    // Has to follow Lookup, which may load the range and set dirty, and come before the return, so
    // that the caller gets a glyph with its profile measured.
    if (f->dirty) UpdateMetrics(f);
    if (g && range) *range = hit;
    return g;
}

// A glyph of a laid-out run: its x in font pixels and where its image is.
struct GrFontPlaced {
    // The pointers below lead into the font's ranges, so a placed glyph is good only until its
    // range is freed or another range is added.
    uint32_t x;
    const FntGlyph* glyph;
    const GrFontRange* range;
};

struct GrFontRun {
    uint32_t width = 0;  // font pixels
    uint32_t count = 0;  // characters that fit, markers included
    Array<GrFontPlaced> placed;
    bool mnemonic = false;  // the character after a marker: its x and width
    uint32_t mnemonicX = 0;
    uint32_t mnemonicWidth = 0;
};

uint32_t pGlyphWidth(const FntGlyph* g, const GrFontRange* r) {
    uint32_t size[2] = {0, 0};
    FntGlyphSize(g, size, r->data.Data(), r->data.Count());
    return size[0];
}

// Lays the run out with the profile cursor up to maxPixels; placed glyphs
// are kept when keep is set.
void pGrFontLayout(CGrFont* f, const char16_t* text, uint32_t length, uint32_t maxPixels,
                   uint32_t flags, bool keep, GrFontRun* run) {
    if (f->dirty) UpdateMetrics(f);  // the space width of a font not yet used
    FntCursor c;
    FntCursorClear(&c);
    uint32_t pos = 0;
    bool first = true;
    bool previousMeasured = true;
    bool afterMarker = false;
    for (uint32_t i = 0; i < length && text[i] != 0; ++i) {
        const char16_t ch = text[i];
        // The first underscore of a row is a marker and the rest are drawn: "a_bc" shows abc with
        // b as the mnemonic, and "__" shows a single underscore.
        if ((flags & GR_FONT_RUN_MNEMONIC) && ch == u'_' && (i == 0 || text[i - 1] != u'_')) {
            ++run->count;  // the marker itself takes no room
            afterMarker = true;
            continue;
        }
        GrFontRange* range = nullptr;
        const FntGlyph* g = pGrFontFindGlyph(f, ch, &range);
        uint32_t x = 0, next;
        // Read after the lookup: loading a range updates the metrics.
        const uint32_t spacing = f->outlineWidth + (flags & GR_FONT_RUN_WIDE ? 1 : 0);
        if (g) {
            // No gap goes before the first glyph or before one without a measured profile.
            const uint32_t gap = g->profileMeasured && !first ? spacing : 0;
            // A box after a letter is placed against all of the letter's bands, not
            // only its top quarter, so that it never lands on the letter's ink.
            x = FntCursorPlace(&c, g, gap, !first && previousMeasured ? 1 : 0);
            const uint32_t advance =
                g->profileMeasured ? spacing : (flags & GR_FONT_RUN_WIDE ? 1 : 0);
            next = FntCursorAdvance(&c, g, advance);
        } else {
            // Reached for a space and also for a code without a glyph, so an unknown character
            // leaves a blank of the same width.
            next = FntCursorBreak(&c, f->spaceWidth) + f->spaceWidth;
        }
        // The run reaches as far as its furthest position.
        next = std::max(next, pos);
        // The test comes before the glyph is counted or placed, so one that does not fit leaves no
        // trace. A marker in front of it stays counted: "a_b" with no room for b gives a count of
        // 2.
        if (next > maxPixels) break;  // the run ends at the previous position
        pos = next;
        ++run->count;
        if (g) {
            if (keep) run->placed.Append({x, g, range});
            // The first marked character wins; later markers take no room but get no line.
            if (afterMarker && ch != u'_' && !run->mnemonic) {
                run->mnemonic = true;
                run->mnemonicX = x;
                run->mnemonicWidth = pGlyphWidth(g, range);
            }
            first = false;
            previousMeasured = g->profileMeasured != 0;
        }
        afterMarker = false;
    }
    run->width = pos;
}

}  // namespace

const FntGlyph* GrFontFindGlyph(HGrFont font, uint32_t code, const GrFontRange** range) {
    GrFontRange* hit = nullptr;
    const FntGlyph* g = pGrFontFindGlyph(Get(font), code, &hit);
    if (range) *range = hit;
    return g;
}

// Reports the values of the last update and does not refresh a dirty font, so before the first
// lookup or layout the widths are still 0.
void GrFontGetMetrics(HGrFont font, GrFontMetrics* out) {
    CGrFont* f = Get(font);
    std::memcpy(out->thresholds, f->thresholds, 4);
    out->outlineWidth = f->outlineWidth;
    out->spaceWidth = f->spaceWidth;
    out->inkThreshold = f->inkThreshold;
}

// Null past the end lets a caller loop over the ranges without knowing their number. The pointer
// holds until a range is added.
const GrFontRange* GrFontGetRange(HGrFont font, uint32_t i) {
    CGrFont* f = Get(font);
    return i < f->ranges.Count() ? &f->ranges[i] : nullptr;
}

void GrFontMeasure(HGrFont font, const char16_t* text, uint32_t length, float maxWidth, float size,
                   uint32_t flags, uint32_t* count, float* width) {
    CGrFont* f = Get(font);
    ASSERTMSG(f != nullptr, "not a font handle");
    ASSERT(text != nullptr);
    ASSERT(size > 0);
    ASSERT(count != nullptr || width != nullptr);
    const double cellHeight = f->cellSize[1];
    // Converts the width to font pixels, rounded to the nearest: cell height 21, size 10.5 and
    // maxWidth 50 give 1055.25 / 10.5 = 100.5, floored to 100.
    const double pixels = std::floor((cellHeight * maxWidth + size / 2.0) / size);
    uint32_t maxPixels = 0xFFFFFFFFu;
    // Checked ahead of the cast because converting a double that uint32_t cannot hold is undefined
    // behaviour. Such widths mean no limit.
    if (!(pixels < 4294967296.0)) {
        maxPixels = 0xFFFFFFFFu;  // also NaN
    } else if (pixels > 0) {
        maxPixels = static_cast<uint32_t>(pixels);
    } else {
        maxPixels = 0;
    }
    GrFontRun run;
    pGrFontLayout(f, text, length, maxPixels, flags, false, &run);
    if (count) *count = run.count;
    // The way back to the caller's units: 100 font pixels at size 10.5 and cell height 21 are 50.
    if (width) *width = f->cellSize[1] ? float(double(run.width) * size / cellHeight) : 0.0f;
}

namespace {

// Fills row `row` of a band's coverage from column from to to.
void pFillRow(uint8_t* buffer, uint32_t pitch, uint32_t row, uint32_t from, uint32_t to) {
    for (uint32_t x = from; x < to; ++x) buffer[row * pitch + x] = 255;
}

// One strip of the text image: its source rectangle, its texture size, the
// band rows touched and, once placed, its page rectangle.
struct GrFontBand {
    int32_t rect[4];
    uint32_t size[2];
    // Counted from the top of the band. A value of 0 can also mean row 0 was drawn, so touched
    // tells that apart from an empty band.
    uint32_t lowest = 0;
    bool touched = false;
    uint32_t rows = 0;  // rows kept in the page
    uint32_t slot[4] = {};
    // A reference owned by the band until its material exists.
    CIGrTextureRef* ref = nullptr;
};

// Draws the run's glyphs and lines that fall into the band's columns into the
// coverage buffer and records the lowest row touched.
void pGrFontRasterBand(const GrFontRun& run, uint32_t cellHeight, uint32_t flags, uint8_t* buffer,
                       GrFontBand* band) {
    const int32_t left = band->rect[0], right = band->rect[2];
    const uint32_t top = uint32_t(band->rect[1]), bottom = uint32_t(band->rect[3]);
    const uint32_t pitch = band->size[0];
    auto touch = [band](uint32_t row) {
        if (!band->touched || row > band->lowest) band->lowest = row;
        band->touched = true;
    };
    for (const GrFontPlaced& p : run.placed) {
        const GrFontRange* r = p.range;
        FntRleReader rd;
        if (!FntRleOpen(&rd, r->data.Data() + p.glyph->dataOffset,
                        r->data.Data() + r->data.Count()))
            continue;
        const uint32_t gs[2] = {rd.width, rd.height};
        // 64 bits signed, so that adding the width cannot wrap and the comparisons with the signed
        // band edges hold.
        const int64_t gx = p.x;
        if (gx >= right || gx + gs[0] <= left) continue;
        // The glyph columns inside the band. A glyph 12 wide at x = 250 in a band from 256 to 512
        // draws its columns 6 to 12, starting at buffer column 0; the band before it draws columns
        // 0 to 6.
        const uint32_t gx0 = left > gx ? uint32_t(left - gx) : 0;
        const uint32_t gx1 = gx + gs[0] > right ? uint32_t(right - gx) : gs[0];
        const uint32_t rect[4] = {gx0, top, gx1, bottom};
        uint8_t* dst = buffer + (gx + gx0 - left);
        FntGlyphBlit(p.glyph, dst, r->data.Data(), r->data.Count(), pitch, rect);
        // The image covers only the rows from rd.top on, so the lowest touched row comes from the
        // image clipped to the band and not from the cell height.
        const uint32_t from = rd.top > top ? rd.top : top;
        const uint32_t to = rd.top + rd.height < bottom ? rd.top + rd.height : bottom;
        if (from < to) touch(to - 1 - top);
    }
    // Lines are drawn in line-box rows, shown only where the band has them.
    auto line = [&](uint32_t row, int64_t x0, int64_t x1) {
        if (row < top || row >= bottom) return;
        if (x0 < left) x0 = left;
        if (x1 > right) x1 = right;
        if (x0 >= x1) return;
        pFillRow(buffer, pitch, row - top, uint32_t(x0 - left), uint32_t(x1 - left));
        touch(row - top);
    };
    const uint32_t baseRow = cellHeight - 1;
    // A full underline already passes below the mnemonic character, so the two are never drawn
    // together.
    if (flags & GR_FONT_RUN_UNDERLINE)
        line(baseRow, left, right);
    else if (run.mnemonic)
        line(baseRow, run.mnemonicX, int64_t(run.mnemonicX) + run.mnemonicWidth);
    if (flags & GR_FONT_RUN_STRIKE) line(cellHeight / 2, left, right);
}

// Puts the coloured band (an image level table) into the first glyph page
// with room, or a new one.
CIGrTextureRef* pGrFontPlaceBand(uint8_t* const* image, const uint32_t imageSize[2],
                                 const uint32_t size[2], uint32_t slot[4]) {
    GrFontGlyphCache& cache = State().cache;
    for (CIGrTextureSheet* page : cache.pages) {
        CIGrTextureRef* ref =
            IGrTextureSheetAllocCopy(page, size, image, kPageFormat, imageSize, 1, slot);
        if (ref) return ref;
    }
    const uint32_t side[2] = {kPageSide, kPageSide};
    CIGrTextureSheet* page = IGrTextureSheetCreate(side, kPageFormat, kPageFlags);
    cache.pages.Append(page);
    CIGrTextureRef* ref =
        IGrTextureSheetAllocCopy(page, size, image, kPageFormat, imageSize, 1, slot);
    // The page was just created and is empty, so a failure here can only come from the strip
    // itself.
    ASSERTMSG(ref != nullptr, "text strip larger than a glyph page");
    return ref;
}

}  // namespace

namespace {

// Returned by reference so that GrFontSetBuildTrace can assign to it; null means that no trace is
// called.
GrFontBuildTraceProc& pBuildTrace() {
    static GrFontBuildTraceProc proc = nullptr;
    return proc;
}

HGrModel pBuildModel(HGrFont font, const char16_t* text, uint32_t length, float size,
                     const float origin[2], const float clip[4], const uint32_t* colour,
                     uint32_t flags) {
    CGrFont* f = Get(font);
    ASSERTMSG(f != nullptr, "not a font handle");
    ASSERT(text != nullptr);
    ASSERT(size > 0);
    ASSERT(colour != nullptr);
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    // Paired with a Release on both ways out, the early return for an empty window and the normal
    // end.
    f->AddRef();  // the font stays while its model is built

    // 1. Lay the whole run out and find its visible window.
    GrFontRun run;
    // No width limit: the clip rectangle cuts the text, not the layout.
    pGrFontLayout(f, text, length, 0xFFFFFFFFu, flags, true, &run);
    const uint32_t extent[2] = {run.width, f->cellSize[1]};
    FntBandImage img;
    FntBandInit(&img, size, origin, clip, extent, 1);
    HGrModel model = 0;
    if (img.window[2] <= img.window[0] || img.window[3] <= img.window[1]) {
        f->Release();
        return model;
    }
    Array<GrFontBand> bands;
    for (uint32_t i = 0;; ++i) {
        GrFontBand b;
        if (!FntBandStrip(&img, i, b.size, b.rect, nullptr)) break;
        bands.Append(b);
    }

    // 2. The colour table of the colour and the font's thresholds.
    const uint8_t argb[4] = {uint8_t(colour[0]), uint8_t(colour[0] >> 8), uint8_t(colour[0] >> 16),
                             uint8_t(colour[0] >> 24)};
    // Read after the layout, whose lookups may load ranges and so change the thresholds.
    const uint8_t low[2] = {f->thresholds[0], f->thresholds[1]};
    const uint8_t high[2] = {f->thresholds[2], f->thresholds[3]};
    const uint32_t* table = FntColorGet(kPageFormat, argb, low, high);

    // 3, 4. Rasterise, colour and place each band.
    Array<uint8_t> pixels;
    for (GrFontBand& b : bands) {
        uint8_t* coverage = FntBandClear(&img, b.size);
        pGrFontRasterBand(run, f->cellSize[1], flags, coverage, &b);
        const uint32_t bandRows = uint32_t(b.rect[3] - b.rect[1]);
        pixels.Free();
        // Two bytes for each texel, matching the 16-bit kPageFormat.
        pixels.GrowCount(2 * b.size[0] * b.size[1], true);
        uint8_t* dstLevels[1] = {pixels.Data()};
        const uint8_t* srcLevels[1] = {coverage};
        const uint32_t at[2] = {0, 0};
        const uint32_t src[2] = {b.size[0], bandRows};
        FontConvert(dstLevels, at, b.size[0], srcLevels, src, 1, flags, table, 2);
        // A lone band keeps only its rows down to the lowest one drawn.
        uint32_t rows = img.height;
        if (bands.Count() == 1) {
            // The row count rounded up to a multiple of four: a lowest row of 13 means 14 rows and
            // gives 16, and a lowest row of 16 gives 20. A band with nothing drawn still takes 4.
            rows = b.touched ? (b.lowest + 4) & ~3u : 4;
            if (rows > img.height) rows = img.height;
        }
        // The page rectangle may be taller than the strip's source rectangle; the quad must show
        // only the rows that belong to the strip.
        b.rows = rows < bandRows ? rows : bandRows;
        const uint32_t place[2] = {uint32_t(b.rect[2] - b.rect[0]), rows};
        uint8_t* const image[2] = {pixels.Data(), nullptr};
        b.ref = pGrFontPlaceBand(image, b.size, place, b.slot);
    }

    // 5. The quads, their texture coordinates moved into the pages with a
    // half-texel inset.
    Array<FntVertex> vertices;
    Array<uint16_t> indices;
    Array<uint32_t> pageStarts;
    const float pen[3] = {origin[0], origin[1], 0.0f};
    FntGeoBuild(pen, clip, size, extent, &img, bands.Count(), &vertices, &indices, &pageStarts);
    const float scale = size / float(extent[1]);
    const float half = 1.0f / 512.0f;
    for (uint32_t i = 0; i < bands.Count(); ++i) {
        const GrFontBand& b = bands[i];
        FntVertex* v = vertices.Data() + 4 * i;
        const uint32_t bandRows = uint32_t(b.rect[3] - b.rect[1]);
        if (b.rows < bandRows) {
            // Pulls the lower edge up so that the shortened strip is not stretched: 16 rows at a
            // scale of 0.5 end 8 units below the top edge.
            const float bottom = v[0].y - float(b.rows) * scale;
            v[2].y = v[3].y = bottom;
        }
        const float side = float(kPageSide);
        // Example: a strip 256 wide at slot x 0 runs from u = 1/512 to 511/512, the centres of its
        // outer texels, so filtering does not pick up a neighbouring strip at the sides.
        const float u0 = float(b.slot[0]) / side + half;
        const float u1 = float(b.slot[0] + uint32_t(b.rect[2] - b.rect[0])) / side - half;
        const float v0 = float(b.slot[1]) / side + half;
        const float v1 = float(b.slot[1] + b.rows) / side + half;
        v[0].u = u0, v[0].v = v0;
        v[1].u = u1, v[1].v = v0;
        v[2].u = u0, v[2].v = v1;
        v[3].u = u1, v[3].v = v1;
    }

    // 6. One material and geoset per band, then the model.
    Array<HGrGeoset> geosets;
    Array<HGrMaterial> materials;
    // Two triangles sharing the edge from 1 to 2. The indices start at 0 for each band because
    // each geoset gets its own four vertices.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (uint32_t i = 0; i < bands.Count(); ++i) {
        HGrTexture slot = GrTextureMakeHandle(bands[i].ref);
        const uint32_t op = 7, arg = 410;
        materials.Append(GrMatCreate(1, &slot, &op, &arg, nullptr, nullptr, 0x3E0, 0));
        // The texture handle and the band's own reference are given up only after the material has
        // been created from them; the rectangle could be released too early otherwise.
        HandleClose(slot);
        bands[i].ref->Release();
        geosets.Append(
            GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEX0, vertices.Data() + 4 * i, 6, kQuad, 0));
    }
    model = GrModelCreate(bands.Count(), geosets.Data(), materials.Data(), nullptr, nullptr);
    if (model) {
        GrModelSetLayer(model, 6);
        // The vertices already include the pen position, so the transform is set under an identity
        // world matrix, and the pop restores what the caller had there.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    // Closed whether or not a model was created, so a failure leaves no handles behind.
    for (HGrGeoset g : geosets) HandleClose(g);
    for (HGrMaterial m : materials) HandleClose(m);
    f->Release();
    return model;
}

}  // namespace

HGrModel GrFontBuildModel(HGrFont font, const char16_t* text, uint32_t length, float size,
                          const float origin[2], const float clip[4], const uint32_t* colour,
                          uint32_t flags) {
    HGrModel model = pBuildModel(font, text, length, size, origin, clip, colour, flags);
    // Also called when nothing was visible, in which case the record's model is 0.
    if (GrFontBuildTraceProc trace = pBuildTrace()) {
        const GrFontBuildRecord record{font,
                                       text,
                                       length,
                                       size,
                                       {origin[0], origin[1]},
                                       {clip[0], clip[1], clip[2], clip[3]},
                                       colour[0],
                                       flags,
                                       model};
        trace(record);
    }
    return model;
}

void GrFontSetBuildTrace(GrFontBuildTraceProc proc) { pBuildTrace() = proc; }

// Pages are added when none has room and go only with the last font, so this number never falls
// except to 0.
uint32_t GrFontGetPageCount() { return State().cache.pages.Count(); }

uint32_t GrFontGetCount() {
    uint32_t n = 0;
    for (const CGrFont* f = State().fonts; f; f = f->next) ++n;
    return n;
}
