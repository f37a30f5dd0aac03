/*
 * Spaces glyphs along a line by their ink and builds the quads that draw the finished text image.
 * The cursor holds a pen and four band edges: placing a glyph moves only the pen, and advancing
 * with the same glyph then updates the edges, so the two calls belong together in that order. The
 * geometry part walks the strips from left to right, takes each one's rectangle and page cell from
 * the band layout, and emits one quad per strip.
 */
#include "Engine/graphics/FntGeo.h"

#include "Base/rtl/EdAssert.h"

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
            // An offset larger than the band edge wraps to a huge value, and the smaller pick then
            // keeps the edge itself. Edge 10 with offset 3 gives 7; edge 2 with offset 3 gives 2.
            const uint32_t shifted = c->band[b] - p->profileOffset[b];
            x = Max(x, shifted < c->band[b] ? shifted : c->band[b]);
        }
        // An empty band (offset 0xFFFFFFFF) does not count as an extent.
        e = Max(e, Extent(p, b));
    }
    x += gap;
    // Limits how far a glyph may tuck under its neighbour: the pen stays within a third of the
    // glyph's extent of each band edge. Extent 9 and edge 20 force x to at least 17. The test
    // keeps the subtraction from wrapping.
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
            // Old edges shift with the pen, and ink reaching further replaces them: edge 11, pen
            // 10, advance 2 and extent 5 give max(13, 17) = 17.
            c->band[b] = Max(c->band[b] + advance, c->x + Extent(p, b));
            m = Max(m, c->band[b]);
        }
        return m;
    }
    const uint32_t v = Max(c->band[0] + advance, c->x + p->profileWidth[0]);
    for (uint32_t& b : c->band) b = v;
    return v;
}

void FntGeoBuild(const float pen[3], const float clipOrigin[2], float height,
                 const uint32_t size[2], const FntBandImage* img, uint32_t stripCount,
                 Array<FntVertex>* vertices, Array<uint16_t>* indices,
                 Array<uint32_t>* pageStarts) {
    uint32_t pageCount = 0, pageSize[2], lastPageSize[2];
    FntBandLayout(img, &pageCount, pageSize, lastPageSize, nullptr, nullptr);
    vertices->Free();
    vertices->GrowCount(4 * stripCount, true);
    indices->Free();
    indices->GrowCount(6 * stripCount, true);
    pageStarts->Free();
    pageStarts->GrowCount(pageCount + 1, true);
    float penX = pen[0] > clipOrigin[0] ? pen[0] : clipOrigin[0];
    const float penY = pen[1] > clipOrigin[1] ? pen[1] : clipOrigin[1];
    const float z = pen[2];
    const float s = height / static_cast<float>(size[1]);
    const uint32_t cells = 256 / img->height;
    uint32_t lastPage = 0;
    for (uint32_t i = 0; i < stripCount; ++i) {
        int32_t rect[4];
        const bool ok = FntBandStrip(img, i, nullptr, rect, nullptr);
        ASSERTMSG(ok, "text geometry asks for a strip the image does not have");
        uint32_t page, cell[2];
        FntBandCell(img, i, &page, cell);
        ASSERTMSG(page >= lastPage, "text strips out of page order");
        lastPage = page;
        const float sw = static_cast<float>(rect[2] - rect[0]);
        const float sh = static_cast<float>(rect[3] - rect[1]);
        // The last page can have its own size, so its texture coordinates need its own divisor.
        const uint32_t* p = page + 1 == pageCount ? lastPageSize : pageSize;
        const float uMin = float(cell[0]) / float(p[0]), vMin = float(cell[1]) / float(p[1]);
        const float uMax = (float(cell[0]) + sw) / float(p[0]);
        const float vMax = (float(cell[1]) + sh) / float(p[1]);
        // The quad spans one source column less than the rectangle, and the next quad starts at
        // its right edge, so the quads abut.
        const float right = penX + (sw - 1) * s, top = penY + sh * s;
        FntVertex* v = vertices->Data() + 4 * i;
        v[0] = {penX, top, z, uMin, vMin};
        v[1] = {right, top, z, uMax, vMin};
        v[2] = {penX, penY, z, uMin, vMax};
        v[3] = {right, penY, z, uMax, vMax};
        penX = right;
        // Indices restart at 0 on each page, so a draw must add the page's first vertex from
        // pageStarts.
        const uint16_t b = static_cast<uint16_t>(4 * (i % cells));
        uint16_t* x = indices->Data() + 6 * i;
        x[0] = b, x[1] = uint16_t(b + 1), x[2] = uint16_t(b + 2);
        x[3] = uint16_t(b + 2), x[4] = uint16_t(b + 1), x[5] = uint16_t(b + 3);
        // Each strip overwrites its page's end, so the last strip decides. Four strips on page 0
        // and two on page 1 leave {0, 16, 24}.
        if (page + 1 < pageStarts->Count()) (*pageStarts)[page + 1] = 4 * (i + 1);
    }
}
