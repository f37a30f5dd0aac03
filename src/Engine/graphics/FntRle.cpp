/*
 * Decodes run-length glyph images, stored as 4-bit units, from a bounded byte range. Opening reads
 * the header and the first token, so a value and a run are ready; each read or skip uses up pixels
 * and fetches the next token while pixels remain. The first error is logged and sticks: it empties
 * the reader, and later reads and skips return false.
 */
#include "Engine/graphics/FntRle.h"

#include "Base/rtl/Log.h"

const uint8_t kFntRleIntensity[16] = {0,   102, 121, 141, 151, 165, 175, 189,
                                      198, 206, 214, 222, 231, 239, 247, 255};

namespace {

bool Fail(FntRleReader* r, const char* why) {
    if (!r->failed) LogPrintfA(2, "Glyph data is damaged: %s", why);
    r->failed = true;
    r->pixelsLeft = 0;
    r->runLeft = 0;
    return false;
}

bool Nibble(FntRleReader* r, uint32_t* n) {
    if (r->failed) return false;
    if (r->ptr >= r->end) return Fail(r, "data ends inside an image");
    // The low half of a byte comes first: 0x3A yields 10, then 3.
    if (r->half) {
        *n = *r->ptr >> 4;
        ++r->ptr;
        r->half = 0;
    } else {
        *n = *r->ptr & 15u;
        r->half = 1;
    }
    return true;
}

// Values below 8 take one nibble, larger ones two: 9 then 2 gives 1 + 8 * 2 = 17. The largest is
// 127.
bool SmallNumber(FntRleReader* r, uint32_t* v) {
    uint32_t n, m;
    if (!Nibble(r, &n)) return false;
    if (n < 8) {
        *v = n;
        return true;
    }
    if (!Nibble(r, &m)) return false;
    *v = (n & 7) + 8 * m;
    return true;
}

// A run length; it may not exceed the pixels left in the image.
bool RunLength(FntRleReader* r, uint32_t* len) {
    uint32_t n;
    if (!Nibble(r, &n)) return false;
    uint32_t total = n + 1;
    // A nibble of 15 means another follows: 15, 15, 4 gives 16 + 15 + 4 = 35. The break stops a
    // chain that is already too long.
    while (n == 15) {
        if (total > r->pixelsLeft) break;
        if (!Nibble(r, &n)) return false;
        total += n;
    }
    if (total > r->pixelsLeft) return Fail(r, "run longer than the pixels left");
    *len = total;
    return true;
}

bool NextToken(FntRleReader* r) {
    if (r->mode != 1) {
        // Two-level images store no values; runs just alternate between 0 and 255.
        r->value = r->value ? 0 : 255;
        return RunLength(r, &r->runLeft);
    }
    uint32_t g;
    if (!Nibble(r, &g)) return false;
    r->value = kFntRleIntensity[g];
    // Only blank and full intensity carry a run length; the shades between are single pixels.
    if (g == 0 || g == 15) return RunLength(r, &r->runLeft);
    r->runLeft = 1;
    return true;
}

// Consumes n pixels of the current run and reads the next token when the
// run is done and pixels remain.
bool Consume(FntRleReader* r, uint32_t n) {
    r->runLeft -= n;
    r->pixelsLeft -= n;
    // No token is read after the last pixel, so ptr stops at the image's end. A damaged next token
    // makes the current read return false as well.
    if (r->runLeft == 0 && r->pixelsLeft != 0) return NextToken(r);
    return true;
}

}  // namespace

bool FntRleOpen(FntRleReader* r, const uint8_t* data, const uint8_t* end) {
    *r = FntRleReader{};
    r->ptr = data;
    r->end = data ? end : nullptr;
    uint32_t top, w, h, mode;
    if (!SmallNumber(r, &top) || !SmallNumber(r, &w) || !SmallNumber(r, &h) || !Nibble(r, &mode))
        return false;
    r->top = top;
    r->width = w + 1;
    r->height = h + 1;
    r->mode = mode;
    // Each side is at most 128, so the product cannot overflow.
    r->pixelsLeft = r->width * r->height;
    switch (mode) {
        case 0:
            r->value = 255;  // flipped to 0 by the first run
            return NextToken(r);
        case 15:
            r->value = 0;
            return NextToken(r);
        case 1:
            return NextToken(r);
        default:
            return Fail(r, "unknown image mode");
    }
}

bool FntRleReadPixel(FntRleReader* r, uint8_t* value) {
    if (r->failed || r->pixelsLeft == 0) return false;
    if (r->runLeft == 0) return Fail(r, "empty run");
    *value = r->value;
    return Consume(r, 1);
}

bool FntRleReadRun(FntRleReader* r, uint8_t* value, uint32_t* count) {
    if (r->failed || r->pixelsLeft == 0) return false;
    if (r->runLeft == 0) return Fail(r, "empty run");
    *value = r->value;
    *count = r->runLeft;
    return Consume(r, r->runLeft);
}

bool FntRleSkip(FntRleReader* r, uint32_t count) {
    if (r->failed) return false;
    if (count == UINT32_MAX) count = r->pixelsLeft;
    if (count > r->pixelsLeft) return Fail(r, "skip past the end of the image");
    while (count != 0) {
        uint32_t n = count < r->runLeft ? count : r->runLeft;
        if (n == 0) return Fail(r, "empty run");
        count -= n;
        if (!Consume(r, n)) return false;
    }
    return true;
}

// A half-used byte counts as used, so the next image starts on a whole byte. The result marks the
// image's end only once all its pixels are consumed.
const uint8_t* FntRleEnd(const FntRleReader* r) { return r->ptr + r->half; }
