/*
 * Reads and writes a container of PCX images in which a table of 32-bit offsets follows a 4-byte
 * magic. Parsing must come first: it checks every page that will be used and reports the level
 * count, and decoding then reads the same table again, so both calls need the same data. Each page
 * goes to the PCX functions as an image of one level, with its size derived from the first page's.
 */
#include "Engine/graphics/Img/ImgDcx.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgPcx.h"

namespace {

// Page i runs from its offset to the next page's (the last to the end of the data).
uint32_t pPageEnd(const uint32_t* offsets, uint32_t size, uint32_t pages, uint32_t i) {
    return i + 1 < pages ? offsets[i + 1] : size;
}

// Reads the page offsets up to the zero that ends the table (or up to its
// maximum); 0 pages when the table runs past the data or does not increase.
uint32_t pReadPages(const uint8_t* data, uint32_t size, uint32_t* offsets) {
    ByteReader r(data, size);
    r.Skip(4);
    uint32_t pages = 0;
    while (pages < IMG_DCX_MAX_PAGES) {
        const uint32_t offset = r.U32();
        if (!r.Ok()) return 0;
        if (offset == 0) break;
        // Strictly rising offsets give every page but the last an end beyond its start, so the
        // lengths taken from pPageEnd cannot wrap there.
        if (pages && offset <= offsets[pages - 1]) return 0;
        offsets[pages++] = offset;
    }
    return pages;
}

}  // namespace

uint32_t ImgDcxParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels) {
    ByteReader head(data, size);
    if (!data || size < 12 || head.U32() != IMG_DCX_MAGIC) return 0;
    uint32_t offsets[IMG_DCX_MAX_PAGES];
    const uint32_t pages = pReadPages(data, size, offsets);
    if (pages == 0) return 0;
    ImgFormat first = IMG_FORMAT_NONE;
    ImgSize s{0, 0};
    uint32_t used = pages;
    for (uint32_t i = 0; i < used; ++i) {
        const uint32_t start = offsets[i];
        const uint32_t end = pPageEnd(offsets, size, pages, i);
        // 4 + 4 * pages is where the table ends without its closing zero, so no page may begin
        // inside the offsets. Because offsets rise, start > end can only happen on the last page,
        // whose end is size.
        if (start < 4 + 4 * uint64_t(pages) || end > size || start > end) return 0;
        ImgFormat f;
        ImgSize ps;
        uint32_t n;
        if (!ImgPcxParseHeader(data + start, end - start, &f, &ps, &n)) return 0;
        if (i == 0) {
            first = f;
            s = ps;
            // Pages past the full chain of the first page's size are not read.
            const uint32_t chain = ImgCalcMipCount(&s);
            // Only used shrinks; pages keeps its value, so the last page read still ends at the
            // next page's offset.
            if (used > chain) used = chain;
        } else {
            if (f != first || ps.width != ImgCalcLevelSide(s.width, i) ||
                ps.height != ImgCalcLevelSide(s.height, i))
                return 0;
        }
    }
    *format = first;
    *imgSize = s;
    *levels = used;
    return 1;
}

void ImgDcxDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    // The page table was checked by ImgDcxParseHeader.
    uint32_t offsets[IMG_DCX_MAX_PAGES];
    const uint32_t pages = pReadPages(data, size, offsets);
    ASSERTMSG(levels <= pages, "ImgDcx: more levels than pages");
    for (uint32_t i = 0; i < levels; ++i) {
        const uint32_t start = offsets[i];
        const uint32_t end = pPageEnd(offsets, size, pages, i);
        const ImgSize ls{ImgCalcLevelSide(imgSize->width, i), ImgCalcLevelSide(imgSize->height, i)};
        ImgPcxDecode(data + start, end - start, format, &ls, 1, &levelTable[i], palette);
    }
}

uint32_t ImgDcxWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (levels == 0 || levels > IMG_DCX_MAX_PAGES) return 0;
    // Below the maximum the table needs the closing zero at which pReadPages stops. Nothing stores
    // it later, so it relies on what GrowCount leaves there. Three levels give 4 + 12 + 4 = 20,
    // the offset of page 0.
    const uint32_t table = 4 + 4 * levels + (levels < IMG_DCX_MAX_PAGES ? 4 : 0);
    out->Clear();
    out->GrowCount(table, true);
    ByteStore32(out->Data(), IMG_DCX_MAGIC);
    Array<uint8_t> page;
    for (uint32_t i = 0; i < levels; ++i) {
        const ImgSize ls{ImgCalcLevelSide(imgSize->width, i), ImgCalcLevelSide(imgSize->height, i)};
        if (!ImgPcxWrite(&levelTable[i], palette, format, &ls, 1, &page)) return 0;
        if (uint64_t(out->Count()) + page.Count() >= 0x7FFFFFFFu) return 0;
        // The count before the append is the page's offset. Data() is asked for again because
        // growth can move the array.
        ByteStore32(out->Data() + 4 + 4 * i, out->Count());
        out->Append(page.Data(), page.Count());
    }
    return 1;
}
