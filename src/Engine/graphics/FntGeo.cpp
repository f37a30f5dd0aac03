#include "Engine/graphics/FntGeo.h"

namespace {

uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

// Right edge of the ink of one band relative to the glyph's left (0 when empty).
uint32_t Extent(const FntGlyph* p, int b) {
    return p->profileWidth[b] ? p->profileOffset[b] + p->profileWidth[b] : 0;
}

}  // namespace

void FntCursorClear(FntCursor* c) { FntCursorSet(c, 0); }

void FntCursorSet(FntCursor* c, uint32_t v) {
    c->x = v;
    for (uint32_t& b : c->band) b = v;
}

uint32_t FntCursorBreak(FntCursor* c, uint32_t gap) {
    uint32_t m = c->x;
    for (uint32_t b : c->band) m = Max(m, b);
    FntCursorSet(c, m + gap);
    return m;
}

uint32_t FntCursorPlace(FntCursor* c, const FntGlyph* p, uint32_t gap, uint32_t force) {
    if (!p->profileMeasured && !force) {
        c->x = Max(c->x, c->band[0]) + gap;
        return c->x;
    }
    uint32_t x = c->x;
    uint32_t e = 0;
    for (int b = 0; b < 4; ++b) {
        if (p->profileWidth[b] != 0) {
            const uint32_t shifted = c->band[b] - p->profileOffset[b];
            x = Max(x, shifted < c->band[b] ? shifted : c->band[b]);
        }
        // An empty band (offset 0xFFFFFFFF) does not count as an extent.
        e = Max(e, Extent(p, b));
    }
    x += gap;
    for (uint32_t band : c->band)
        if (band >= e / 3) x = Max(x, band - e / 3);
    c->x = x;
    return x;
}

uint32_t FntCursorAdvance(FntCursor* c, const FntGlyph* p, uint32_t advance) {
    c->x += advance;
    if (p->profileMeasured) {
        uint32_t m = c->x;
        for (int b = 0; b < 4; ++b) {
            c->band[b] = Max(c->band[b] + advance, c->x + Extent(p, b));
            m = Max(m, c->band[b]);
        }
        return m;
    }
    const uint32_t v = Max(c->band[0] + advance, c->x + p->profileWidth[0]);
    for (uint32_t& b : c->band) b = v;
    return v;
}
