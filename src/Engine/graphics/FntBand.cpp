/*
 * Works out which pixels of a text image survive clipping, allocates the buffer with its mip
 * levels, and divides a wide image into strips stacked in pages of 256 by 256. FntBandInit sets
 * the window and calls FntBandAlloc, which derives width, height and levels from it; the layout,
 * strip and cell functions read these and must run afterwards.
 */
#include "Engine/graphics/FntBand.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

// Smallest power of two not below v, and 1 for 0. v must not exceed 0x80000000, or p would wrap to
// 0 and the loop would not end.
uint32_t NextPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

uint32_t Log2(uint32_t v) {
    uint32_t l = 0;
    while (v > 1) v >>= 1, ++l;
    return l;
}

// One spare column on either side of the window and one spare row at its end; an empty window
// still gives 2 by 1.
uint32_t LogicalWidth(const FntBandImage* img) { return img->window[2] - img->window[0] + 2; }
uint32_t LogicalHeight(const FntBandImage* img) { return img->window[3] - img->window[1] + 1; }

// floor / ceil of a pixel position, kept inside 0..limit.
uint32_t Pixel(double v, uint32_t limit, bool up) {
    v = up ? std::ceil(v) : std::floor(v);
    // Written as a negation so that NaN gives 0 too.
    if (!(v > 0)) return 0;
    return v >= limit ? limit : static_cast<uint32_t>(v);
}

}  // namespace

void FntBandInit(FntBandImage* img, float height, const float origin[2], const float clip[4],
                 const uint32_t size[2], uint32_t mipmapped) {
    const uint32_t w = size[0], h = size[1];
    uint32_t* win = img->window;
    win[0] = win[1] = win[2] = win[3] = 0;
    if (w != 0 && h != 0 && height != 0) {
        // Width on screen at the given height: an image of 200 by 40 shown 20 high is 100 wide.
        const double ww = double(w) * height / h;
        uint32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
        if (origin[0] < clip[0]) x0 = Pixel((double(clip[0]) - origin[0]) * w / ww, w, false);
        if (clip[2] < origin[0] + ww) {
            const double span = clip[2] - origin[0] > 0 ? double(clip[2]) - origin[0] : 0.0;
            x1 = Pixel(w * span / ww, w, true);
        }
        // Image rows run against the screen's y here, so a cut at the low end lowers y1. With 40
        // rows shown 20 high, cutting 5 units removes 10 rows and y1 becomes 30. Rounding keeps
        // pixels that are partly visible.
        if (origin[1] < clip[1])
            y1 = h - Pixel((double(clip[1]) - origin[1]) * h / height, h, false);
        if (clip[3] < origin[1] + height)
            y0 = Pixel((double(origin[1]) + height - clip[3]) * h / height, h, false);
        // An image clipped away entirely keeps the zero window.
        if (x1 > x0 && y1 > y0) {
            win[0] = x0, win[1] = y0, win[2] = x1, win[3] = y1;
        }
    }
    FntBandAlloc(img, mipmapped);
}

void FntBandAlloc(FntBandImage* img, uint32_t mipmapped) {
    uint32_t w = LogicalWidth(img), h = LogicalHeight(img);
    if (mipmapped) {
        // Mipmapped sides are powers of two from 4 to 256. A logical size of 300 by 20 becomes 256
        // by 32 with 9 levels, the most that levels can hold.
        w = NextPow2(w < 256 ? w : 256);
        h = NextPow2(h < 256 ? h : 256);
        if (w < 4) w = 4;
        if (h < 4) h = 4;
        img->levelCount = Log2(w > h ? w : h) + 1;
    } else {
        if (w < 4) w = 4;
        if (h < 4) h = 4;
        img->levelCount = 1;
    }
    ASSERT(img->levelCount <= 9);
    img->width = w;
    img->height = h;
    uint32_t total = 0;
    for (uint32_t l = 0; l < img->levelCount; ++l) {
        const uint32_t lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
        total += lw * lh;
    }
    img->buffer.Free();
    img->buffer.GrowCount(total, true);
    uint32_t at = 0;
    for (uint32_t l = 0; l < 9; ++l) {
        // These point into buffer and go stale when it is allocated again.
        img->levels[l] = l < img->levelCount ? img->buffer.Data() + at : nullptr;
        if (l < img->levelCount) at += (w >> l ? w >> l : 1) * (h >> l ? h >> l : 1);
    }
}

// The size may have another shape than the image, as long as its area fits into level 0.
uint8_t* FntBandClear(FntBandImage* img, const uint32_t size[2]) {
    ASSERT(uint64_t(size[0]) * size[1] <= uint64_t(img->width) * img->height);
    std::memset(img->levels[0], 0, size_t(size[0]) * size[1]);
    return img->levels[0];
}

void FntBandLayout(const FntBandImage* img, uint32_t* pageCount, uint32_t pageSize[2],
                   uint32_t lastPageSize[2], uint32_t* levels, uint32_t* lastLevels) {
    ASSERTMSG(img->height != 0 && 256 % img->height == 0, "text image height must divide 256");
    const uint32_t cells = 256 / img->height;
    uint32_t width = LogicalWidth(img);
    // Strips are 256 wide and share a column, so each further one adds 255: a width of 256 needs
    // one strip, 257 needs two.
    const uint32_t strips = (width + 253) / 255;
    *pageCount = (cells - 1 + strips) / cells;
    // Strips on the last page, from 1 to cells: 9 strips at 8 cells per page make 2 pages with 1
    // strip on the last.
    const uint32_t lastCells = (cells - 1 + strips) % cells + 1;
    // Width of the last strip alone: 600 takes 3 strips, and 600 - 765 + 255 leaves 90.
    if (width > 256) width = width - 255 * strips + 255;
    if (lastCells < 2) {
        uint32_t pw = NextPow2(width);
        if (pw < img->height) pw = img->height;
        if (pw < 4) pw = 4;
        lastPageSize[0] = pw;
        lastPageSize[1] = img->height;
    } else {
        const uint32_t ph = NextPow2(img->height * lastCells);
        lastPageSize[0] = 256;
        lastPageSize[1] = ph < 4 ? 4 : ph;
    }
    while (Log2(lastPageSize[0]) > Log2(lastPageSize[1]) + 3) lastPageSize[1] *= 2;
    if (*pageCount > 1) {
        pageSize[0] = pageSize[1] = 256;
    } else {
        pageSize[0] = lastPageSize[0];
        pageSize[1] = lastPageSize[1];
    }
    const uint32_t side = lastPageSize[0] > lastPageSize[1] ? lastPageSize[0] : lastPageSize[1];
    // A small last page cannot have more levels than its longer side allows.
    const uint32_t last = img->levelCount < Log2(side) + 1 ? img->levelCount : Log2(side) + 1;
    if (lastLevels) *lastLevels = last;
    if (levels) *levels = *pageCount > 1 ? img->levelCount : last;
}

// Returns false once i is past the last strip, so callers can count up until then. With a width of
// 256 and a window starting at 0, strip 0 starts at -1 and strip 1 at 254, the last column of
// strip 0.
bool FntBandStrip(const FntBandImage* img, uint32_t i, uint32_t size[2], int32_t rect[4],
                  int32_t* rightOut) {
    ASSERTMSG(size || rect || rightOut, "strip query without outputs");
    const int64_t x0 = img->window[0], x1 = img->window[2];
    const int64_t left = int64_t(img->width - 1) * i + x0 - 1;
    if (left >= x1) return false;
    int64_t right = left + img->width;
    uint32_t sw = img->width;
    // The last strip ends one column past the window, and its texture shrinks to the next power of
    // two, at least 4.
    if (right > x1 + 1) {
        right = x1 + 1;
        sw = NextPow2(static_cast<uint32_t>(right - left));
        if (sw < 4) sw = 4;
    }
    if (size) {
        size[0] = sw;
        size[1] = img->height;
    }
    if (rect) {
        rect[0] = static_cast<int32_t>(left);
        rect[1] = static_cast<int32_t>(img->window[1]);
        rect[2] = static_cast<int32_t>(right);
        rect[3] = static_cast<int32_t>(img->window[3]);
    }
    if (rightOut) *rightOut = static_cast<int32_t>(right - 1);
    return true;
}

// Strips fill a page from top to bottom: at height 64 a page has 4 cells, so strip 5 is on page 1
// at y 64.
void FntBandCell(const FntBandImage* img, uint32_t i, uint32_t* page, uint32_t origin[2]) {
    ASSERTMSG(img->height != 0 && 256 % img->height == 0, "text image height must divide 256");
    const uint32_t cells = 256 / img->height;
    *page = i / cells;
    origin[0] = 0;
    origin[1] = (i % cells) * img->height;
}
