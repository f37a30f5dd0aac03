// Light maps of the terrain chunks: the shadow and light stages of a chunk's
// texture task, the re-lighting of a chunk's intensity, and the lookup of a
// chunk's light texture.

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnBlock.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

constexpr uint32_t kLightBufferBytes = 65536;
// Larger than any pass number, so TrnTexLightStep can tell a chunk with passes still to run from
// one ready to encode with a single comparison.
constexpr uint32_t kLightDone = 0x10000;
// A row holds 272 bits: the chunk's 256 samples and a border of 8 on either side, which the
// filters read at the chunk's edge.
constexpr uint32_t kMaskRowBytes = 34;

// Work split and price of one ring. passes times rowsPerPass must come to 32, a chunk's cell rows;
// with less, texels of an earlier chunk would stay in the buffer.
struct RingRow {
    uint32_t passes;
    uint32_t rowsPerPass;
    uint32_t passCost;
    uint32_t encodeCost;
};
constexpr RingRow kRings[4] = {
    {2, 16, 1500, 1000}, {1, 32, 1300, 601}, {1, 32, 210, 151}, {1, 32, 125, 38}};

TrnChunk* pTaskChunk(Terrain* t, const TrnTask* task) {
    ASSERTMSG(task != nullptr, "TrnTex");
    ASSERTMSG(task->column < t->chunks.chunksAcross && task->row < t->chunks.chunksDown, "TrnTex");
    TrnChunk* c = t->chunks.grid[task->row * t->chunks.chunksAcross + task->column];
    ASSERTMSG(c != nullptr, "TrnTex");
    return c;
}

// The texture ring noted when the chunk's texture task started.
uint32_t pRing(const TrnChunk* c) { return c->geometryWords[1] < 4 ? c->geometryWords[1] : 3; }

// A bit of the decoded mask at mask coordinates (chunk sample + 8).
inline uint32_t pShadowBit(const uint8_t* bits, int32_t x, int32_t y) {
    return (bits[y * int32_t(kMaskRowBytes) + (x >> 3)] >> (7 - (x & 7))) & 1u;
}

// Weighted count of shadowed samples around a texel of cell (c, r).
uint32_t pShadowWeight(const uint8_t* bits, uint32_t ring, uint32_t c, uint32_t r, uint32_t i,
                       uint32_t j) {
    // Mask position of the cell's first sample. For cell 0 it is 8, so the ring 1 filter, which
    // starts two samples earlier, begins at 6, inside the border.
    const int32_t sx = int32_t(8 + 8 * c), sy = int32_t(8 + 8 * r);
    uint32_t w = 0;
    // The weights of each filter add up to a power of two, 64 or 16, which lets TrnTexLightPass
    // divide by a shift. A changed kernel needs a matching wShift there.
    switch (ring) {
        case 3:  // the cell's 64 samples
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x) w += pShadowBit(bits, sx + x, sy + y);
            return w;
        case 2:  // the texel's own 4 x 4 samples
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    w += pShadowBit(bits, sx + 4 * int32_t(i) + x, sy + 4 * int32_t(j) + y);
            return w;
        case 1: {  // 6 x 6 around the texel's 2 x 2, weights 1 1 2 2 1 1
            static const uint32_t k[6] = {1, 1, 2, 2, 1, 1};
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 6; ++x)
                    w += k[x] * k[y] *
                         pShadowBit(bits, sx + 2 * int32_t(i) - 2 + x, sy + 2 * int32_t(j) - 2 + y);
            return w;
        }
        default: {  // 3 x 3 around the texel's sample, weights 1 2 1
            static const uint32_t k[3] = {1, 2, 1};
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 3; ++x)
                    w += k[x] * k[y] *
                         pShadowBit(bits, sx + int32_t(i) - 1 + x, sy + int32_t(j) - 1 + y);
            return w;
        }
    }
}

// Light of texel (i, j) of a cell from its corner intensities, over the
// triangle (A0, A1, B0) or (A1, B1, B0), rounded half up.
uint32_t pInterpolate(uint32_t t, uint32_t shift, uint32_t i, uint32_t j, int32_t a0, int32_t a1,
                      int32_t b0, int32_t b1) {
    if (t == 1) return uint32_t(a0);
    int32_t v;
    const int32_t ti = int32_t(t), ii = int32_t(i), jj = int32_t(j);
    // Both formulas give i * a1 + j * b0 on the diagonal i + j = t, so the two halves meet without
    // a seam. With t = 8, i = 1, j = 2, a0 = 100, a1 = 110 and b0 = 90, v is 790 and the result is
    // (790 + 4) >> 3 = 99.
    if (i + j <= t)
        v = ti * a0 + ii * (a1 - a0) + jj * (b0 - a0);
    else
        v = ti * b1 + (ti - ii) * (b0 - b1) + (ti - jj) * (a1 - b1);
    return uint32_t((v + ti / 2) >> shift);
}

uint32_t pLightTableLevels(uint32_t width) {
    uint32_t n = 1;
    while ((width >> n) != 0) ++n;
    return n;
}

}  // namespace

uint32_t TrnTexShadowStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget) {
    TrnChunk* c = pTaskChunk(terrain, task);
    // Payment comes before any work, here and in the other stages. A return of 0 leaves the task's
    // phase and stage word as they were, so the same step can be called again.
    if (!TrnTaskPay(budget, 300)) return 0;
    if (!TileShadowSetDecodeTile(&terrain->map.shadows, c->column, c->row, state->shadowBits)) {
        // A cleared mask has no shadowed sample, so after a failed decode the chunk is still lit,
        // without mask shadows, and the task goes on.
        std::memset(state->shadowBits, 0, sizeof state->shadowBits);
        LogPrintfA(2, "Shadow decompression failure");
    }
    task->phase = 2;
    task->stageWord = 0;
    return 1;
}

uint32_t TrnTexLightPass(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget) {
    TrnChunk* chunk = pTaskChunk(terrain, task);
    const uint32_t ring = pRing(chunk);
    const RingRow& row = kRings[ring];
    if (!TrnTaskPay(budget, row.passCost < 1000 ? row.passCost : 1000)) return 0;
    if (state->lightBuffer.Count() < kLightBufferBytes)
        state->lightBuffer.GrowCount(kLightBufferBytes);
    const uint32_t t = 8 >> ring, shift = 3 - ring, width = 32 * t;
    // The stage word counts finished passes while their texels wait in the shared state, so
    // another chunk's passes must not run before this one is encoded.
    const uint32_t pass = task->stageWord;
    uint8_t* out = state->lightBuffer.Data();
    const uint8_t* cellFlags = nullptr;
    const TileShadowSet& shadows = terrain->map.shadows;
    if (chunk->column < shadows.tilesAcross && chunk->row < shadows.tilesDown) {
        const TileShadowRecord& rec =
            shadows.records[chunk->row * shadows.tilesAcross + chunk->column];
        // The flags take 128 bytes, 4 for each of the 32 cell rows. If they are not available,
        // cellFlags stays null and every cell goes through the mask filter.
        if (rec.block + 128 <= shadows.blocks.Count())
            cellFlags = shadows.blocks.Data() + rec.block;
    }
    const MapCellGridBytes& in = terrain->map.intensity;
    const uint32_t x0 = 32 * chunk->column, y0 = 32 * chunk->row;
    for (uint32_t r = pass * row.rowsPerPass; r < (pass + 1) * row.rowsPerPass; ++r)
        for (uint32_t c = 0; c < 32; ++c) {
            uint8_t* texel = out + (t * r) * width + t * c;
            // Flags run from the top bit: cell c = 10 is bit 0x20 of its row's second byte. A set
            // flag blackens the whole cell without reading the mask.
            if (cellFlags != nullptr && (cellFlags[4 * r + c / 8] & (0x80u >> (c % 8)))) {
                for (uint32_t j = 0; j < t; ++j) std::memset(texel + j * width, 0, t);
                continue;
            }
            const int32_t a0 = *in.Cell(x0 + c, y0 + r), a1 = *in.Cell(x0 + c + 1, y0 + r);
            const int32_t b0 = *in.Cell(x0 + c, y0 + r + 1), b1 = *in.Cell(x0 + c + 1, y0 + r + 1);
            for (uint32_t j = 0; j < t; ++j)
                for (uint32_t i = 0; i < t; ++i) {
                    uint32_t v = pInterpolate(t, shift, i, j, a0, a1, b0, b1);
                    uint32_t w = pShadowWeight(state->shadowBits, ring, c, r, i, j);
                    // W is 64 for rings 3 and 1, 16 for rings 2 and 0.
                    uint32_t wShift = (ring & 1) ? 6 : 4;
                    // Scales the light by the unshadowed share: a weight of 16 out of 64 turns v =
                    // 200 into (48 * 200) >> 6 = 150. Weight 0 keeps v exactly.
                    texel[j * width + i] = uint8_t((((1u << wShift) - w) * v) >> wShift);
                }
        }
    task->stageWord = pass + 1 >= row.passes ? kLightDone : pass + 1;
    return 1;
}

uint32_t TrnTexLightEncode(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget) {
    TrnChunk* chunk = pTaskChunk(terrain, task);
    const uint32_t ring = pRing(chunk);
    if (!TrnTaskPay(budget, kRings[ring].encodeCost)) return 0;
    ASSERTMSG(state->lightImage == nullptr, "TrnTex");
    const uint32_t width = 256 >> ring, levels = pLightTableLevels(width);
    ImgSize size{width, width};
    state->lightImage = ImgImageAlloc(IMG_FORMAT_DXT5, &size, levels, nullptr);
    ASSERTMSG(state->lightImage != nullptr, "TrnTex");
    uint8_t* buf = state->lightBuffer.Data();
    // Every level reads from the start of the same buffer with the full width as stride. The
    // encoder's last argument is the block's position halved, where the next level looks: block
    // (3, 2) starts at texel (12, 8) and halves to (6, 4). That place is never in a block still to
    // be read, provided blocks go in row order.
    for (uint32_t level = 0; level < levels; ++level) {
        uint32_t blocks = (width >> level) / 4;
        if (blocks == 0) blocks = 1;
        uint8_t* dst = state->lightImage[level];
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx)
                TrnBlockEncodeLight(buf + 4 * by * width + 4 * bx, width, state->shadowColor,
                                    dst + 16 * (by * blocks + bx), buf + 2 * by * width + 2 * bx);
    }
    task->phase = (chunk->stateFlags & kTrnChunkFullDetail) ? 5 : 3;
    task->stageWord = 0;
    return 1;
}

// Does at most one pass or the encoding per call, so ring 0 needs three paid calls. The ring is
// read from the chunk each time and must not change between them, since it fixes the buffer's
// layout.
uint32_t TrnTexLightStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget) {
    if (task->stageWord < kLightDone) return TrnTexLightPass(state, terrain, task, budget);
    return TrnTexLightEncode(state, terrain, task, budget);
}

void TrnTexFreeWorkImages(TrnTexState* state) {
    MemFree(state->lightImage);
    state->lightImage = nullptr;
    MemFree(state->colorImage);
    state->colorImage = nullptr;
}

// The rectangle is in height samples, its end column and row excluded, and is clipped to the width
// + 1 by height + 1 samples. Only the intensity grid changes; light textures keep their old
// content until the light stage runs again.
void TrnTexRelightChunk(Terrain* terrain, const uint32_t rect[4]) {
    const uint32_t xe = terrain->width + 1, ye = terrain->height + 1;
    const uint32_t x1 = rect[2] < xe ? rect[2] : xe, y1 = rect[3] < ye ? rect[3] : ye;
    const MapCellGrid& h = terrain->map.heights;
    const float* light = terrain->tex.sunDirection;
    for (uint32_t y = rect[1]; y < y1; ++y)
        for (uint32_t x = rect[0]; x < x1; ++x) {
            float c = *h.Cell(x, y);
            // At the terrain's edge the missing neighbour takes the centre's height, as if the
            // ground ran on level.
            float hu = y > 0 ? *h.Cell(x, y - 1) : c;
            float hd = y + 1 < ye ? *h.Cell(x, y + 1) : c;
            float hl = x > 0 ? *h.Cell(x - 1, y) : c;
            float hr = x + 1 < xe ? *h.Cell(x + 1, y) : c;
            const float up[3] = {0, -96, hu}, left[3] = {-96, 0, hl}, centre[3] = {0, 0, c},
                        right[3] = {96, 0, hr}, down[3] = {0, 96, hd};
            *terrain->map.intensity.Cell(x, y) =
                TrnTexSampleIntensity(up, left, centre, right, down, light);
        }
}

HGrTexture TrnTexGetLightTexture(Terrain* terrain, const uint32_t sample[2], uint32_t* level) {
    ASSERTMSG(terrain != nullptr, "TrnTex");
    ASSERTMSG(terrain->zero == 0, "TrnTex");
    ASSERTMSG(sample[0] <= terrain->width && sample[1] <= terrain->height, "TrnTex");
    // Set before the early returns, so a null result leaves level 0. Ring 0 also reports 0, so
    // only the returned handle tells the two apart.
    if (level != nullptr) *level = 0;
    TrnChunkSet* set = &terrain->chunks;
    if (set->chunksAcross == 0 || set->chunksDown == 0) return nullptr;
    uint32_t cx = sample[0] / 32, cy = sample[1] / 32;
    // Samples run up to and including the terrain's width: with two chunks across, sample 64 gives
    // column 2 and is moved back to chunk 1.
    if (cx >= set->chunksAcross) cx = set->chunksAcross - 1;
    if (cy >= set->chunksDown) cy = set->chunksDown - 1;
    TrnChunk* chunk = set->grid[cy * set->chunksAcross + cx];
    if (chunk == nullptr) return nullptr;
    HHandle h = chunk->handles[kTrnSlotLightTexture];
    if (h == nullptr) return nullptr;
    if (level != nullptr) *level = pRing(chunk);
    return HandleDuplicate(h);
}
