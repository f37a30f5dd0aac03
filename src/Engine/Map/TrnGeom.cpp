// Per-chunk peak table.
#include "Engine/Map/TrnGeom.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/Map/TrnTexStage.h"

// Heights are looked up by vertex id, so the peaks come out as ids rather than grid positions. The
// side-2 blocks start at 85, after the 1 + 4 + 16 + 64 larger ones, and must be done first because
// the parents are built from their results.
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
        // Starting from the block's own corner and replacing on strictly smaller heights means a
        // flat block keeps that corner.
        uint32_t best = tab.gridVertex[oy * 33 + ox];
        for (uint32_t j = 0; j <= 2; ++j)
            for (uint32_t i = 0; i <= 2; ++i) {
                const uint32_t id = tab.gridVertex[(oy + j) * 33 + ox + i];
                // Neighbouring blocks share their border samples, so these passes also see all 33
                // x 33 samples of the chunk for the two extremes.
                const float v = h(id);
                if (v < h(best)) best = id;
                if (v > hmax) hmax = v;
                if (v < hmin) hmin = v;
            }
        chunk->blockPeaks[b] = uint16_t(best);
    }
    // Children of b are 4b + 1 to 4b + 4, for example 337 to 340 for block 84. Counting down
    // guarantees that they are final before their parent reads them.
    for (uint32_t b = 85; b-- > 0;) {
        uint32_t best = chunk->blockPeaks[4 * b + 1];
        for (uint32_t c = 4 * b + 2; c <= 4 * b + 4; ++c)
            if (h(chunk->blockPeaks[c]) < h(best)) best = chunk->blockPeaks[c];
        chunk->blockPeaks[b] = uint16_t(best);
    }
    chunk->heightMax = hmax;
    chunk->heightMin = hmin;
}

namespace {

void pPut(uint8_t* at, const float* v, uint32_t n) { std::memcpy(at, v, 4 * n); }

}  // namespace

Vector3 TrnGeoSampleNormal(const Terrain* t, uint32_t x, uint32_t y) {
    ASSERTMSG(t != nullptr && x <= t->width && y <= t->height, "TrnGeom");
    const auto h = [&](uint32_t i, uint32_t j) { return *t->map.heights.Cell(i, j); };
    const float self = h(x, y);
    // The edge tests come before the subtraction, as x - 1 would wrap at 0. East and west heights
    // of 148 and 100 give an x component of 0.5.
    const float e = x < t->width ? h(x + 1, y) : self, w = x > 0 ? h(x - 1, y) : self;
    const float n = y > 0 ? h(x, y - 1) : self, s = y < t->height ? h(x, y + 1) : self;
    return {(e - w) / 96.0f, (n - s) / 96.0f, -2.0f};
}

void TrnGeoBuildLodVertices(TrnUpdateState* s, const Terrain* t, uint32_t cx, uint32_t cy) {
    ASSERTMSG(s != nullptr && t != nullptr && cx < t->chunksAcross && cy < t->chunksDown,
              "TrnGeom");
    // The match is on chunk position alone; heights are not compared, so a height change does not
    // by itself cause a refill.
    if (s->lodVerticesChunk[0] == cx && s->lodVerticesChunk[1] == cy) return;
    const TrnTable& tab = TrnTableGet();
    s->lodVertices.GrowCount(kTrnVertexCount * kTrnLodVertexBytes);
    uint8_t* out = s->lodVertices.Data();
    for (uint32_t j = 0; j <= 32; ++j)
        for (uint32_t i = 0; i <= 32; ++i) {
            const uint32_t x = 32 * cx + i, y = 32 * cy + j;
            const Vector3 n = TrnGeoSampleNormal(t, x, y);
            // Row 0 lies at rect[3] and world y falls as y grows: sample (33, 2) sits at rect[0] +
            // 3168, rect[3] - 192.
            const float v[8] = {t->rect[0] + 96.0f * float(x),
                                t->rect[3] - 96.0f * float(y),
                                *t->map.heights.Cell(x, y),
                                n.x,
                                n.y,
                                n.z,
                                tab.texCoordRow[i],
                                tab.texCoordRow[j]};
            pPut(out + kTrnLodVertexBytes * tab.gridVertex[j * 33 + i], v, 8);
        }
    s->lodVerticesChunk[0] = cx;
    s->lodVerticesChunk[1] = cy;
}

uint8_t* TrnGeoBuildFullDetail(const Terrain* t, uint32_t cx, uint32_t cy) {
    ASSERTMSG(t != nullptr && cx < t->chunksAcross && cy < t->chunksDown, "TrnGeom");
    uint8_t* block = static_cast<uint8_t*>(ALLOCZERO(kTrnFullVertexCount * kTrnFullVertexBytes));
    // Computed once per sample, since an inner sample is used by four cells.
    Vector3 normals[33 * 33];
    for (uint32_t j = 0; j <= 32; ++j)
        for (uint32_t i = 0; i <= 32; ++i)
            normals[j * 33 + i] = TrnGeoSampleNormal(t, 32 * cx + i, 32 * cy + j);
    // Cells do not share vertices, because each has texture pairs of its own. Corner k counts
    // along x first; k = 3 of cell (2, 1) is vertex 4 * 34 + 3 = 139.
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i)
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t di = k & 1, dj = k >> 1;
                const uint32_t x = 32 * cx + i + di, y = 32 * cy + j + dj;
                const Vector3& n = normals[(j + dj) * 33 + i + di];
                const float pos[6] = {t->rect[0] + 96.0f * float(x),
                                      t->rect[3] - 96.0f * float(y),
                                      *t->map.heights.Cell(x, y),
                                      n.x,
                                      n.y,
                                      n.z};
                uint8_t* v = block + kTrnFullVertexBytes * (4 * (32 * j + i) + k);
                pPut(v, pos, 6);
                // Set 3: the chunk-wide coordinate; sets 0-2 belong to the texturing.
                const float uv[2] = {float(i + di) / 32.0f, float(j + dj) / 32.0f};
                // Position and normal take bytes 0 to 23 and the three layer pairs 24 to 47, which
                // leaves 48 to 55 for this one.
                pPut(v + 48, uv, 2);
            }
    TrnTexWriteCellLayers(t, cx, cy, block);
    return block;
}
