#include "Engine/graphics/GrFont.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/FntColor.h"
#include "Engine/graphics/FntHist.h"

namespace {

#include "Engine/graphics/FntBuiltInData.inc"

constexpr uint32_t kBuiltInFirstCode = 33;
constexpr uint32_t kBuiltInCell[2] = {18, 21};
constexpr uint32_t kUnloadAgeMs = 300000;

class CGrFont : public CRefObject {
public:
    ~CGrFont() override;

    uint32_t dirty = 1;
    uint32_t serial = 0;
    GrFontRange* currentRange = nullptr;
    GrFontRange* previousRange = nullptr;
    uint32_t cellSize[2] = {};
    uint32_t effectFlags = 0;
    uint8_t thresholds[4] = {};
    uint32_t outlineWidth = 0;
    uint32_t spaceWidth = 0;
    uint32_t inkThreshold = 0;
    Array<GrFontRange> ranges{ArrayStep{4}};
    CGrFont* prev = nullptr;  // list of all fonts
    CGrFont* next = nullptr;
};

struct GrFontState {
    uint32_t clock = 0;
    uint32_t serial = 0;
    CGrFont* fonts = nullptr;
};

GrFontState& State() {
    static GrFontState s;
    return s;
}

CGrFont::~CGrFont() {
    FntColorPurge(1);
    GrFontState& s = State();
    if (prev)
        prev->next = next;
    else if (s.fonts == this)
        s.fonts = next;
    if (next) next->prev = prev;
}

CGrFont* Get(HGrFont h) { return HandleGetAs<CGrFont>(h, HANDLE_KEY_GRFONT); }

void FreeRange(GrFontRange* r) {
    FntHashInit(&r->glyphs);
    r->data.Free();
}

void LogRangeFailed(const GrFontRange* r) {
    LogPrintfA(2, "Failed to load font range 0x%x - 0x%x", r->firstCode, r->endCode);
}

void LoadRange(CGrFont* f, GrFontRange* r) {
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
    if (bytes != nullptr) r->data.Append(static_cast<const uint8_t*>(bytes), size);
    if (bytes != nullptr) FileUnlockData(file, bytes);
    HandleClose(file);
    const uint32_t index = static_cast<uint32_t>(r - f->ranges.Data());
    // A damaged file fails the range like a missing one.
    if (bytes == nullptr || !GrFontRangeDecode(r, index)) {
        LogRangeFailed(r);
        FreeRange(r);
        r->state = GR_FONT_RANGE_FAILED;
        return;
    }
    r->state = GR_FONT_RANGE_LOADED;
    f->dirty = 1;
}

bool IsLetter(uint32_t code) {
    return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) ||
           (code >= 192 && code <= 383);
}

void UpdateMetrics(CGrFont* f) {
    f->dirty = 0;
    uint8_t* t = f->thresholds;
    const uint32_t bits = f->effectFlags;
    if (bits & 0xF) {
        if (bits & 4) t[2] = 255;
        if (bits & 2) t[1] = 0;
        if (bits & 8) t[3] = 0;
        for (GrFontRange& r : f->ranges) {
            if (r.state != GR_FONT_RANGE_LOADED && r.state != GR_FONT_RANGE_BUILT_IN) continue;
            uint32_t hist[256];
            if (!FntHistBuild(hist, r.data.Data(), r.data.Data() + r.data.Count())) continue;
            if (bits & 4) {
                const uint8_t p50 = FntHistPercentile(hist, 1, 254, 50);
                const uint8_t m = FntHistMode(hist, p50, 254);
                if (m < t[2]) t[2] = m;
            }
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
    f->inkThreshold = (uint32_t(t[0]) + t[1]) / 2;
    if (t[1] < t[0]) t[1] = t[0];
    if (t[3] < t[2]) t[3] = t[2];
    for (GrFontRange& r : f->ranges) {
        if (r.state != GR_FONT_RANGE_LOADED && r.state != GR_FONT_RANGE_BUILT_IN) continue;
        uint16_t code = 0;
        for (FntGlyph* g = FntHashNext(&r.glyphs, nullptr, &code); g;
             g = FntHashNext(&r.glyphs, g, &code))
            FntGlyphProfile(g, r.data.Data(), r.data.Count(), f->cellSize, f->inkThreshold,
                            IsLetter(code) ? 1 : 0);
    }
    if (bits & 16) f->outlineWidth = (f->cellSize[1] + 23) / 24;
    if (bits & 32) f->spaceWidth = (f->cellSize[1] + 3) / 4;
}

bool Covers(const GrFontRange* r, uint32_t code) {
    return r != nullptr && r->firstCode <= code && code < r->endCode;
}

const FntGlyph* Lookup(CGrFont* f, GrFontRange* r, uint32_t code) {
    LoadRange(f, r);
    r->lastUse = State().clock;
    if (r->state != GR_FONT_RANGE_LOADED && r->state != GR_FONT_RANGE_BUILT_IN) return nullptr;
    return FntHashFind(&r->glyphs, static_cast<uint16_t>(code));
}

HGrFont Wrap(CGrFont* f) {
    GrFontState& s = State();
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
    FntHashSetSize(&range->glyphs, codes + 1);
    const uint8_t* data = range->data.Data();
    const uint32_t size = range->data.Count();
    uint32_t offset = 0;
    uint32_t code = range->firstCode;
    while (offset < size) {
        FntGlyph g{};
        const uint32_t length = FntGlyphInit(&g, data, size, offset, rangeIndex);
        if (length == 0 || code >= range->endCode || code == 0) {
            if (length != 0)
                LogPrintfA(2, "Font range 0x%x - 0x%x has more glyphs than codes", range->firstCode,
                           range->endCode);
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
    r.fileName.Append(u'\0');
    r.firstCode = static_cast<uint16_t>(firstCode);
    r.endCode = static_cast<uint16_t>(endCode);
    r.lastUse = State().clock;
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
            if (r.state == GR_FONT_RANGE_LOADED && s.clock - r.lastUse > kUnloadAgeMs) {
                FreeRange(&r);
                r.state = GR_FONT_RANGE_UNLOADED;
            }
        }
    }
}

const FntGlyph* GrFontFindGlyph(HGrFont font, uint32_t code, const GrFontRange** range) {
    CGrFont* f = Get(font);
    if (range) *range = nullptr;
    if (code == 32) return nullptr;
    GrFontRange* hit = nullptr;
    if (Covers(f->currentRange, code)) {
        hit = f->currentRange;
    } else if (Covers(f->previousRange, code)) {
        hit = f->previousRange;
        f->previousRange = f->currentRange;
        f->currentRange = hit;
    } else {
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
    if (f->dirty) UpdateMetrics(f);
    if (g && range) *range = hit;
    return g;
}

void GrFontGetMetrics(HGrFont font, GrFontMetrics* out) {
    CGrFont* f = Get(font);
    std::memcpy(out->thresholds, f->thresholds, 4);
    out->outlineWidth = f->outlineWidth;
    out->spaceWidth = f->spaceWidth;
    out->inkThreshold = f->inkThreshold;
}

const GrFontRange* GrFontGetRange(HGrFont font, uint32_t i) {
    CGrFont* f = Get(font);
    return i < f->ranges.Count() ? &f->ranges[i] : nullptr;
}
