// Per-chunk peak table.
#include "Engine/Map/TrnGeom.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTable.h"

void TrnGeoComputePeaks(const Terrain* t, TrnChunk* chunk) {
    ASSERTMSG(t != nullptr && chunk != nullptr, "TrnGeom");
    const TrnTable& tab = TrnTableGet();
    const uint32_t bx = 32 * chunk->column, by = 32 * chunk->row;
    const auto h = [&](uint32_t id) {
        return *t->map.heights.Cell(bx + tab.vertexGridPos[id][0], by + tab.vertexGridPos[id][1]);
    };
    float hmax = -INFINITY, hmin = INFINITY;
    for (uint32_t b = 85; b < kTrnSplitBlockCount; ++b) {
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        uint32_t best = tab.gridVertex[oy * 33 + ox];
        for (uint32_t j = 0; j <= 2; ++j)
            for (uint32_t i = 0; i <= 2; ++i) {
                const uint32_t id = tab.gridVertex[(oy + j) * 33 + ox + i];
                const float v = h(id);
                if (v < h(best)) best = id;
                if (v > hmax) hmax = v;
                if (v < hmin) hmin = v;
            }
        chunk->blockPeaks[b] = uint16_t(best);
    }
    for (uint32_t b = 85; b-- > 0;) {
        uint32_t best = chunk->blockPeaks[4 * b + 1];
        for (uint32_t c = 4 * b + 2; c <= 4 * b + 4; ++c)
            if (h(chunk->blockPeaks[c]) < h(best)) best = chunk->blockPeaks[c];
        chunk->blockPeaks[b] = uint16_t(best);
    }
    chunk->heightMax = hmax;
    chunk->heightMin = hmin;
}
