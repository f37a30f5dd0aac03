/*
 * Counts the intensities of back-to-back glyph images and answers mode and percentile queries on
 * the counts. The reader's end of one image is the start of the next.
 */
#include "Engine/graphics/FntHist.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/FntRle.h"

bool FntHistBuild(uint32_t hist[256], const uint8_t* begin, const uint8_t* end) {
    std::memset(hist, 0, 256 * sizeof(uint32_t));
    const uint8_t* p = begin;
    while (p < end) {
        FntRleReader r;
        // A failure here or below leaves partial counts in hist.
        if (!FntRleOpen(&r, p, end)) return false;
        uint8_t v;
        uint32_t n;
        while (FntRleReadRun(&r, &v, &n)) hist[v] += n;
        if (r.failed) return false;
        p = FntRleEnd(&r);
    }
    return true;
}

uint8_t FntHistMode(const uint32_t hist[256], uint8_t lo, uint8_t hi) {
    ASSERTMSG(lo <= hi, "histogram range lo above hi");
    uint32_t best = lo;
    for (uint32_t i = lo + 1u; i <= hi; ++i)
        if (hist[i] > hist[best]) best = i;
    return static_cast<uint8_t>(best);
}

uint8_t FntHistPercentile(const uint32_t hist[256], uint8_t lo, uint8_t hi, uint32_t percent) {
    ASSERTMSG(lo <= hi, "histogram range lo above hi");
    uint32_t total = 0;
    for (uint32_t i = lo; i <= hi; ++i) total += hist[i];
    if (total == 0) return lo;
    // Dividing first keeps large totals from overflowing 32 bits, at the price of some rounding.
    // Counts of 3 at 10 and 7 at 20 with percent 50 give target 5, then 2 after the first, so 20
    // is returned.
    uint32_t target = total >= 42949672u ? total / 100 * percent : total * percent / 100;
    for (uint32_t i = lo; i <= hi; ++i) {
        if (hist[i] > target) return static_cast<uint8_t>(i);
        target -= hist[i];
    }
    return hi;
}
