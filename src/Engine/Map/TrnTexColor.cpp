// Colour textures of the chunks drawn without per-cell layers: composed in
// DXT1 blocks from the textures' transition tiles with the same layer choice
// as the full-detail cells, then reduced level by level.

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnBlock.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

// The tables are indexed by tile level m. The 32 cell rows of an image level therefore take 32, 8,
// 2 or 1 steps.
constexpr uint32_t kRowsPerStep[4] = {1, 4, 16, 32};
// 32 cells of b x b blocks with b = 8 >> m: 32 * 64 = 2048 at level 0, down to 32 * 1 at level 3.
constexpr uint32_t kBlocksPerCellRow[4] = {2048, 512, 128, 32};
constexpr uint32_t kCostFactor[4] = {700, 748, 983, 1147};
// The base layer's tile for each orientation; the layers above it are picked by corner mask
// instead.
constexpr uint32_t kOrientationTile[4] = {12, 2, 5, 8};
// One transparent source block of 16 bytes. Its address also marks an absent layer, which
// TrnTexComposeCell tests by comparing pointers.
constexpr uint8_t kZeroBlock[16] = {};

// Clamped to 3 so that the ring can index the tables of tile levels.
uint32_t pRing(const TrnChunk* c) { return c->geometryWords[1] < 4 ? c->geometryWords[1] : 3; }

TrnChunk* pTaskChunk(Terrain* t, const TrnTask* task) {
    ASSERTMSG(task != nullptr && task->column < t->chunks.chunksAcross &&
                  task->row < t->chunks.chunksDown,
              "TrnTex");
    TrnChunk* c = t->chunks.grid[task->row * t->chunks.chunksAcross + task->column];
    ASSERTMSG(c != nullptr, "TrnTex");
    return c;
}

uint32_t pLevelCount(uint32_t side) {
    // Counts the levels down to 1 x 1: a side of 1024 gives 11.
    uint32_t n = 1;
    while ((side >> n) != 0) ++n;
    return n;
}

uint8_t pPriority(const Terrain* t, uint8_t id) {
    const Array<uint8_t>& p = t->map.textureInfo.priorities;
    // Without priorities all corners tie, so a cell is drawn with its base layer alone; an id past
    // the end takes the last entry.
    if (p.Empty()) return 0;
    return p[id < p.Count() ? id : p.Count() - 1];
}

// Tile `tile` of the texture at tile level m (tiles are b x b blocks).
const uint8_t* pTile(const TrnTexState* s, uint32_t id, uint32_t tile, uint32_t m) {
    if (s->textures.Empty()) return kZeroBlock;
    // An id past the end falls back to the last texture, while an empty set or a texture without
    // tiles gives the zero block.
    if (id >= s->textures.Count()) id = s->textures.Count() - 1;
    const TrnTexture* tex = s->textures[id];
    if (tex->tiles == nullptr) return kZeroBlock;
    const uint32_t b = 8 >> m;
    // Each level has its own tile array with 16 bytes a block: tile 5 at level 1 starts at 5 * 4 *
    // 4 * 16 = 1280.
    return reinterpret_cast<uint8_t* const*>(tex->tiles)[m] + tile * b * b * 16;
}

}  // namespace

void TrnTexComposeCell(TrnTexState* s, const Terrain* t, uint32_t m, const uint8_t ids[4],
                       uint8_t order, uint32_t b, uint32_t rowStride, uint32_t orientation,
                       uint8_t* out) {
    ASSERTMSG(m < 4, "TrnTex");
    uint8_t sid[4], sprio[4], scorner[4];
    for (uint32_t k = 0; k < 4; ++k) {
        // Two bits a corner, lowest priority slot first: 0xE4 yields corners 0, 1, 2, 3. The
        // grouping below needs equal priorities to be neighbours.
        scorner[k] = (order >> (2 * k)) & 3;
        sid[k] = ids[scorner[k]];
        sprio[k] = pPriority(t, sid[k]);
    }
    // Drawn even when the cell has a fixed orientation, so each cell uses up exactly one number
    // and later cells keep their place in the sequence.
    const uint32_t r = RandomGenNext(&s->random);
    const uint32_t o = orientation != 0 ? orientation : (r & 3);
    const uint8_t* layer[3] = {pTile(s, sid[0], kOrientationTile[o], m), kZeroBlock, kZeroBlock};
    uint32_t n = 1;
    // Corners that tie with the first are covered by the base tile, which fills the whole cell
    // with the first corner's texture.
    uint32_t k = 1;
    while (k < 4 && sprio[k] == sprio[0]) ++k;
    if (k < 4) {
        // One layer a group, each the tile of its corner mask; a third group is dropped.
        uint32_t groupId = sid[k], groupPrio = sprio[k], mask = 1u << scorner[k];
        // With priorities 1, 1, 2, 3 on corners 0 to 3, corner 2 gives tile 1 << 2 = 4 and corner
        // 3 gives tile 8. With four different priorities the last group finds n at 3 and is left
        // out.
        for (uint32_t j = k + 1; j < 4; ++j) {
            if (sprio[j] != groupPrio) {
                if (n < 3) layer[n++] = pTile(s, groupId, mask, m);
                groupId = sid[j];
                groupPrio = sprio[j];
                mask = 0;
            }
            mask |= 1u << scorner[j];
        }
        if (n < 3) layer[n++] = pTile(s, groupId, mask, m);
    }
    for (uint32_t y = 0; y < b; ++y)
        for (uint32_t x = 0; x < b; ++x) {
            TrnBlockBlendLayers(layer, out + 8 * (y * rowStride + x));
            // Real layers move on to their next block; the zero block is a single block, and
            // stepping past it would read beyond the array.
            for (uint32_t l = 0; l < n; ++l)
                if (layer[l] != kZeroBlock) layer[l] += 16;
        }
}

uint32_t TrnTexComposeStep(TrnTexState* s, Terrain* t, TrnTask* task, int32_t* budget) {
    TrnChunk* chunk = pTaskChunk(t, task);
    const uint32_t ring = pRing(chunk);
    const uint32_t n = task->stageWord >> 16, r0 = task->stageWord & 0xFFFF;
    const uint32_t m = ring + n;
    ASSERTMSG(m < 4, "TrnTex");
    // With these tables every level exceeds the cap, for example 700 * 2048 >> 10 = 1400 at level
    // 0, so each step costs 1000.
    uint32_t cost = (kCostFactor[m] * kBlocksPerCellRow[m] * kRowsPerStep[m]) >> 10;
    if (cost > 1000) cost = 1000;
    // Paid before anything is changed, so a refused step can be repeated from the same stageWord.
    if (!TrnTaskPay(budget, cost)) return 0;
    // Asked for on every step, because the order is kept for one chunk at a time and cornerOrder
    // is read below.
    TrnTexBuildCornerOrder(s, t, chunk->column, chunk->row);
    const uint32_t side = 1024 >> ring;
    // Zero occurs just at level 0, row 0; later levels carry n in the upper half. The seed and the
    // image are thus set up once per chunk.
    if (task->stageWord == 0) {
        TrnTexSeedChunk(s, chunk->column, chunk->row);
        ASSERTMSG(s->colorImage == nullptr, "TrnTex");
        const ImgSize size{side, side};
        s->colorImage = ImgImageAlloc(IMG_FORMAT_DXT1, &size, pLevelCount(side), nullptr);
        ASSERTMSG(s->colorImage != nullptr, "TrnTex");
    }
    // The stride counts blocks. For ring 1 and n = 1, m is 2, b is 2 and the stride is (512 >> 1)
    // / 4 = 64, which is 32 cells of 2 blocks.
    const uint32_t b = 8 >> m, stride = (side >> n) / 4;
    uint8_t* level = s->colorImage[n];
    for (uint32_t r = r0; r < r0 + kRowsPerStep[m] && r < 32; ++r)
        for (uint32_t c = 0; c < 32; ++c) {
            uint8_t ids[4];
            uint32_t o;
            TrnTexGetCell(t, 32 * chunk->column + c, 32 * chunk->row + r, ids, &o);
            TrnTexComposeCell(s, t, m, ids, s->cornerOrder[32 * r + c], b, stride, o,
                              level + 8 * (r * b * stride + c * b));
        }
    // The reseed belongs at the end of a level: within one, the generator carries its place from
    // step to step.
    if (r0 + kRowsPerStep[m] >= 32) {
        // Every level draws the same orientations.
        TrnTexSeedChunk(s, chunk->column, chunk->row);
        // Tile level 3 is the last with tiles, one block a cell and so 128 texels across; the
        // smaller levels are left to TrnTexReduceStep.
        if (m + 1 >= 4) {
            task->phase = 4;
            task->stageWord = 0;
        } else {
            task->stageWord = (n + 1) << 16;
        }
    } else {
        task->stageWord = n << 16 | (r0 + kRowsPerStep[m]);
    }
    return 1;
}

uint32_t TrnTexReduceStep(TrnTexState* s, Terrain* t, TrnTask* task, int32_t* budget) {
    TrnChunk* chunk = pTaskChunk(t, task);
    const uint32_t ring = pRing(chunk);
    if (!TrnTaskPay(budget, 265)) return 0;
    ASSERTMSG(s->colorImage != nullptr, "TrnTex");
    const uint32_t side = 1024 >> ring, levels = pLevelCount(side);
    // Starts after the 4 - ring composed levels: ring 1 has 10 levels, composes 0 to 2 and filters
    // 3 to 9. The order must ascend, since each level reads the one just written.
    for (uint32_t n = 4 - ring; n < levels; ++n) {
        uint32_t blocks = (side >> n) / 4, above = (side >> (n - 1)) / 4;
        // Levels of 2 x 2 and 1 x 1 texels still occupy one whole block.
        if (blocks == 0) blocks = 1;
        if (above == 0) above = 1;
        const uint8_t* src = s->colorImage[n - 1];
        uint8_t* dst = s->colorImage[n];
        for (uint32_t y = 0; y < blocks; ++y)
            for (uint32_t x = 0; x < blocks; ++x) {
                // When the level above is a single block, x1 and y1 become 0 and all four sources
                // are that block.
                const uint32_t x1 = 2 * x + 1 < above ? 2 * x + 1 : above - 1;
                const uint32_t y1 = 2 * y + 1 < above ? 2 * y + 1 : above - 1;
                const uint8_t* four[4] = {
                    src + 8 * (2 * y * above + 2 * x), src + 8 * (2 * y * above + x1),
                    src + 8 * (y1 * above + 2 * x), src + 8 * (y1 * above + x1)};
                TrnBlockDownsample(four, dst + 8 * (y * blocks + x));
            }
    }
    // The colour image stays allocated in the state for stage 5, which makes the texture from it.
    task->phase = 5;
    task->stageWord = 0;
    return 1;
}
