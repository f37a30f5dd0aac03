/*
 * Builds mip levels as a chain, in which the level written by one pass is the source of the next.
 * The format selects a filter from a registry filled on first use, and the sides of each level
 * select which of its three reductions runs.
 */
#include "Engine/graphics/Img/ImgMip.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgCalc.h"

MipFilterRegistry& ImgMipRegisterAll() {
    // Static initialisation runs the lambda exactly once, so each filter is added a single time.
    static MipFilterRegistry* s_registry = [] {
        static MipFilterRegistry registry;
        ImgMipFiltersRegisterAll(registry);
        return &registry;
    }();
    return *s_registry;
}

const MipFilterRegistration* ImgMipFind(ImgFormat format) {
    return ImgMipRegisterAll().Find(format);
}

void ImgMipGenerate(uint8_t** levels, ImgFormat format, const ImgSize* size,
                    const uint32_t* pitches, uint32_t first, uint32_t end) {
    ASSERTMSG(!(ImgFormatGetFlags(format) & IMG_FMT_PALETTE), "ImgMip: palettized format");
    ASSERTMSG(first != 0, "ImgMip: level 0 cannot be generated");
    ASSERTMSG(first <= end, "ImgMip: first level past the end");
    const MipFilterRegistration* filter = ImgMipFind(format);
    ASSERTMSG(filter, "ImgMip: format cannot be mip-mapped");

    // Starts from level first - 1, which must already hold its pixels.
    uint32_t w = ImgCalcLevelSide(size->width, first - 1);
    uint32_t h = ImgCalcLevelSide(size->height, first - 1);
    uint32_t srcPitch = pitches ? pitches[first - 1] : 0;
    for (uint32_t i = first; i < end; ++i) {
        // Halving must come out even: 6 gives 3, and a further level from 3 is refused.
        ASSERTMSG(w == 1 || (w & 1) == 0, "ImgMip: odd source width");
        ASSERTMSG(h == 1 || (h & 1) == 0, "ImgMip: odd source height");
        uint32_t nw = w > 1 ? w >> 1 : 1;
        uint32_t nh = h > 1 ? h >> 1 : 1;
        uint32_t dstPitch = pitches ? pitches[i] : 0;
        ImgSize dstSize{nw, nh};
        // A side of 1 stays 1 while the other shrinks: 8x2 becomes 4x1 by both, then 2x1 and 1x1
        // by width alone.
        if (w > nw) {
            if (h > nh)
                filter->ReduceBoth(levels[i], dstPitch, &dstSize, levels[i - 1], srcPitch);
            else
                filter->ReduceWidth(levels[i], dstPitch, &dstSize, levels[i - 1], srcPitch);
        } else {
            ASSERTMSG(h > nh, "ImgMip: a 1x1 level cannot be reduced");
            filter->ReduceHeight(levels[i], dstPitch, &dstSize, levels[i - 1], srcPitch);
        }
        w = nw;
        h = nh;
        srcPitch = dstPitch;
    }
}
