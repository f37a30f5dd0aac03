/*
 * Turns a compressed map picture and the character's explored bits into data ready for drawing:
 * texture tiles, meshes, alpha blocks, blend weights and frame geometry. The functions keep no
 * state between calls. Explored data takes one path: GmMapCellsFromCharCli wraps the client's
 * bits, GmMapCellNeighbourhood gathers nine cells into a mask, and GmMapCornerValues averages them
 * for both the detail mesh and the overview alpha.
 */
#include "Products/Zv/Map/GmMapTiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/Log.h"
#include "client/game/CharCliMap.h"

namespace {

// A DXT1 block holds 4 x 4 texels, so a tile takes 64 x 64 x 8 = 32768 bytes.
constexpr uint32_t kBlockBytes = 8;
constexpr uint32_t kTileBlocks = GM_MAP_TILE_TEXELS / 4;  // 64 blocks a side
constexpr uint32_t kTileBytes = kTileBlocks * kTileBlocks * kBlockBytes;

float pBilinear(const float c[4], float s, float t) {
    const float top = c[0] + (c[1] - c[0]) * s, bottom = c[2] + (c[3] - c[2]) * s;
    return top + (bottom - top) * t;
}

}  // namespace

// The output is emptied before the checks, so a refused picture leaves no tiles. A picture 300
// texels wide has 75 blocks across and 2 columns, the first taking 64 blocks and the second 11.
bool GmMapSplitDxt1(const uint8_t* data, uint32_t size, uint32_t width, uint32_t height,
                    GmMapDxtTiles* out) {
    *out = GmMapDxtTiles{};
    if (!data || width == 0 || height == 0 || width > GM_MAP_PICTURE_MAX ||
        height > GM_MAP_PICTURE_MAX) {
        LogPrintfA(2, "GmMap: a local map picture of %u x %u is refused", width, height);
        return false;
    }
    const uint32_t blocksW = (width + 3) / 4, blocksH = (height + 3) / 4;
    const uint64_t need = uint64_t(blocksW) * blocksH * kBlockBytes;
    if (size < need) {
        LogPrintfA(2, "GmMap: a local map picture holds %u bytes of %llu; refused", size,
                   static_cast<unsigned long long>(need));
        return false;
    }
    out->cols = (width + GM_MAP_TILE_TEXELS - 1) / GM_MAP_TILE_TEXELS;
    out->rows = (height + GM_MAP_TILE_TEXELS - 1) / GM_MAP_TILE_TEXELS;
    // Blocks past the picture's right and bottom edges stay zero, which DXT1 decodes as opaque
    // black.
    out->tiles.assign(size_t(out->cols) * out->rows, std::vector<uint8_t>(kTileBytes, 0));
    for (uint32_t r = 0; r < out->rows; ++r)
        for (uint32_t c = 0; c < out->cols; ++c) {
            uint8_t* tile = out->tiles[size_t(r) * out->cols + c].data();
            const uint32_t firstCol = c * kTileBlocks;
            const uint32_t n = blocksW - firstCol < kTileBlocks ? blocksW - firstCol : kTileBlocks;
            for (uint32_t i = 0; i < kTileBlocks; ++i) {
                const uint32_t row = r * kTileBlocks + i;
                if (row >= blocksH) break;
                std::memcpy(tile + size_t(i) * kTileBlocks * kBlockBytes,
                            data + (size_t(row) * blocksW + firstCol) * kBlockBytes,
                            size_t(n) * kBlockBytes);
            }
        }
    return true;
}

// Without the x test a column past the edge would read a cell of the next row. In a grid 40 wide,
// cell (5, 2) is bit 85: word 2, bit 21.
uint32_t GmMapCellExplored(const GmMapCells& cells, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || uint32_t(x) >= cells.width || uint32_t(y) >= cells.height) return 0;
    const uint64_t bit = uint64_t(uint32_t(y)) * cells.width + uint32_t(x);
    if (bit / 32 >= cells.words) return 0;
    return (cells.bits[bit / 32] >> (bit % 32)) & 1u;
}

GmMapCells GmMapCellsFromCharCli(uint32_t overviewTexels) {
    GmMapCells cells;
    const CharCliGridSize* grid = CharCliGetMapCellGridSize();
    const Array<uint32_t>* bits = CharCliGetMapCellBits();
    if (!grid || !bits || grid->width == 0 || bits->Empty()) return cells;
    // The product is 64-bit so that a huge width can't wrap into a match. An overview of 512
    // texels needs a grid of 128 cells.
    if (uint64_t(overviewTexels) != uint64_t(grid->width) * 4) {
        LogPrintfA(2,
                   "GmMap: an explored grid %u cells wide does not fit an overview of %u texels;"
                   " nothing shows as explored",
                   grid->width, overviewTexels);
        return cells;
    }
    // The bits are borrowed, not copied, so the result is good only while the client's array stays
    // in place.
    cells.bits = bits->Data();
    cells.words = bits->Count();
    cells.width = grid->width;
    cells.height = grid->height;
    return cells;
}

uint32_t GmMapCellNeighbourhood(const GmMapCells& cells, int32_t x, int32_t y) {
    uint32_t mask = 0;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
            mask |= GmMapCellExplored(cells, x + i - 1, y + j - 1) << (j * 3 + i);
    return mask;
}

// Each corner averages the four cells that meet there, so adjacent cells get the same value at a
// shared corner and the fade has no seam. A lone explored cell, mask 16, gives 0.25 at its four
// corners.
void GmMapCornerValues(uint32_t mask, float out[4]) {
    auto b = [mask](int n) { return float((mask >> n) & 1u); };
    out[0] = (b(0) + b(1) + b(3) + b(4)) / 4;
    out[1] = (b(1) + b(2) + b(4) + b(5)) / 4;
    out[2] = (b(3) + b(4) + b(6) + b(7)) / 4;
    out[3] = (b(4) + b(5) + b(7) + b(8)) / 4;
}

// Quads don't share vertices: 1024 vertices and 1536 indices, within 16-bit range. Cells are
// addressed across the whole world, so neighbouring tiles agree along their edges. Tile (2, 1)
// starts at cell (32, 16) and vertex (1024, -512).
void GmMapBuildTileMesh(int32_t tileX, int32_t tileY, const GmMapCells& cells,
                        std::vector<GmMapMeshVertex>* vertices, std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    const float left = float(tileX) * GM_MAP_DETAIL_UNITS, top = float(tileY) * GM_MAP_DETAIL_UNITS;
    const float cell = float(GM_MAP_CELL_UNITS), uvStep = 1.0f / GM_MAP_TILE_CELLS;
    for (uint32_t j = 0; j < GM_MAP_TILE_CELLS; ++j)
        for (uint32_t i = 0; i < GM_MAP_TILE_CELLS; ++i) {
            float m[4];
            GmMapCornerValues(
                GmMapCellNeighbourhood(cells, tileX * int32_t(GM_MAP_TILE_CELLS) + int32_t(i),
                                       tileY * int32_t(GM_MAP_TILE_CELLS) + int32_t(j)),
                m);
            const float x0 = left + cell * float(i), y0 = -(top + cell * float(j));
            const float u0 = float(i) * uvStep, v0 = float(j) * uvStep;
            const auto base = uint16_t(vertices->size());
            vertices->push_back({x0, y0, 0, u0, v0, m[0], m[0]});
            vertices->push_back({x0 + cell, y0, 0, u0 + uvStep, v0, m[1], m[1]});
            vertices->push_back({x0, y0 - cell, 0, u0, v0 + uvStep, m[2], m[2]});
            vertices->push_back({x0 + cell, y0 - cell, 0, u0 + uvStep, v0 + uvStep, m[3], m[3]});
            for (uint16_t k : {0, 3, 2, 0, 1, 3}) indices->push_back(uint16_t(base + k));
        }
}

void GmMapCellAlphaBlock(const GmMapCells& cells, int32_t x, int32_t y, uint8_t out[8]) {
    std::memset(out, 0, 8);
    const uint32_t mask = GmMapCellNeighbourhood(cells, x, y);
    if (mask == 0) return;
    float c[4];
    GmMapCornerValues(mask, c);
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t s = 0; s < 4; ++s) {
            // Samples stop at 0.75 of the cell because the next block begins on the shared corner.
            // Corners of 0.5 on the left and 1 on the right give a row of 7, 9, 11, 13, stored as
            // 0x97, 0xDB.
            const auto a =
                uint32_t(std::floor(pBilinear(c, float(s) * 0.25f, float(t) * 0.25f) * 15));
            const uint32_t n = t * 4 + s;
            out[n / 2] |= uint8_t((a & 15u) << ((n & 1) * 4));
        }
}

uint32_t GmMapOverviewTexSize(uint32_t tilesW, uint32_t overviewW) {
    if (!overviewW) return 0;
    const uint32_t t = (tilesW * 64) / overviewW;
    return (t >= 4 && t <= 2048 && (t & (t - 1)) == 0) ? t : 0;
}

// With side 256 a texture covers 64 x 64 cells, so texture (1, 0) begins at cell 64. A block also
// depends on the eight cells around its own, so after one cell changes the rectangle has to take
// in its neighbours.
void GmMapOverviewAlpha(const GmMapCells& cells, uint32_t side, uint32_t ox, uint32_t oy,
                        const int32_t r[4], uint8_t* dxt3) {
    const int32_t blocks = int32_t(side / 4);
    const int32_t bx = int32_t(ox) * blocks, by = int32_t(oy) * blocks;
    const int32_t x0 = std::max(r[0], bx), y0 = std::max(r[1], by);
    const int32_t x1 = std::min(r[2], bx + blocks), y1 = std::min(r[3], by + blocks);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            GmMapCellAlphaBlock(cells, x, y, dxt3 + (size_t(y - by) * blocks + (x - bx)) * 16);
}

GmMapViewWeights GmMapViewGetWeights(float z, float opacity, bool arrowPlaced) {
    auto alpha = [](float v) { return uint32_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 255)); };
    GmMapViewWeights w;
    w.frame = alpha(opacity);
    if (z == 0) {
        w.overview = w.middleUnderOverview = true;
        w.overviewAlpha = w.markerAlpha = alpha(opacity);
        w.targetIcon = true;
    } else {
        // The fourth root brings the tiles in early: z 0.0625 already gives 0.5.
        const float d = std::sqrt(std::sqrt(z));
        w.detail = true;
        w.tileWeight = d * opacity;
        w.markerAlpha = alpha(d * opacity);
        w.targetIcon = !arrowPlaced;
        if (z < 1) {
            w.overview = true;
            w.overviewAlpha = w.markerAlpha = alpha((1 - z) * opacity);
            w.targetIcon = true;
        }
    }
    w.pattern = alpha(opacity * z);
    // Full up to z 0.75, about half at 0.85.
    w.backgroundA = alpha(std::clamp(1 - (z - 0.75f) * 5.0000005f, 0.0f, 1.0f) * opacity);
    return w;
}

GmMapScroll GmMapBackgroundScroll(float t, uint32_t tilesW, uint32_t tilesH) {
    // The shorter side sets the scale: 24 x 36 tiles give 2, 3 and 6.
    const float s = float(std::min(tilesW, tilesH)) / 12;
    return {-0.01f * t, 0.01f * t, s, -0.005f * t, 0.005f * t, 1.5f * s, 3 * s};
}

uint32_t GmMapTileAlpha(float weight, float fadeLeft) {
    // fadeLeft counts down to 0. Weight 0.8 with 0.1 s left gives 0.8 x 0.6 = 0.48, alpha 122.
    const float a = fadeLeft > 0 ? weight * (1 - fadeLeft / 0.25f) : weight;
    if (!(a > 0)) return 0;
    return a >= 1 ? 255u : uint32_t(std::floor(a * 255));
}

uint32_t GmMapStreamTiles(float size) {
    if (!(size > 0)) return 1;
    // The extra tile covers a window that starts inside a tile: 1000 units can touch 3.
    return uint32_t(std::ceil(size / float(GM_MAP_DETAIL_UNITS))) + 1;
}

void GmMapEdgeFadeGeometry(const float in[4], const float out[4], float w, GmMapFadeVertex v[12],
                           uint16_t idx[48]) {
    // Centres of the first and last texel of the 32-texel ramp, so filtering stays inside the
    // picture.
    constexpr float a = 0.5f / 32, b = 31.5f / 32;
    // Corners of each ring: top-left, top-right, bottom-right, bottom-left.
    const float rings[3][4] = {{out[0], out[1], out[2], out[3]},
                               {in[0], in[1], in[2], in[3]},
                               {in[0] + w, in[1] + w, in[2] - w, in[3] - w}};
    for (uint32_t k = 0; k < 3; ++k) {
        const float* r = rings[k];
        const float uv = k == 2 ? b : a;
        v[k * 4 + 0] = {r[0], r[3], 0, uv, uv};
        v[k * 4 + 1] = {r[2], r[3], 0, uv, uv};
        v[k * 4 + 2] = {r[2], r[1], 0, uv, uv};
        v[k * 4 + 3] = {r[0], r[1], 0, uv, uv};
    }
    uint32_t n = 0;
    // Two bands of four quads: ring 0 to 1 is solid, ring 1 to 2 fades. The modulo joins the last
    // side to the first corner.
    for (uint16_t k = 0; k < 2; ++k)
        for (uint16_t s = 0; s < 4; ++s) {
            const auto o0 = uint16_t(k * 4 + s), o1 = uint16_t(k * 4 + (s + 1) % 4);
            const auto i0 = uint16_t(o0 + 4), i1 = uint16_t(o1 + 4);
            for (uint16_t x : {o0, o1, i0, i0, o1, i1}) idx[n++] = x;
        }
}

// Valid for rows 0 to 31: row 0 gives 255, row 16 gives 124, row 31 gives 0.
uint8_t GmMapEdgeFadeRamp(uint32_t row) { return uint8_t(255 - (row * 255) / 31); }
