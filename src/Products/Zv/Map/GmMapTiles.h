#pragma once
// The map's pictures and explored area: the split of a DXT1 picture into
// 256 x 256 texture tiles (blocks copied, never decoded), the explored cells
// of the character (one bit per 32 x 32 map-unit cell) turned into a value
// at every cell corner, the high-detail tile meshes that carry it and the
// DXT3 alpha blocks of the overview level.
//
//   GmMapDxtTiles t;
//   if (GmMapSplitDxt1(data, size, w, h, &t)) ... t.tiles[r * t.cols + c] ...
//   GmMapCells cells = GmMapCellsFromCharCli(overviewTexels);
//   float m[4]; GmMapCornerValues(GmMapCellNeighbourhood(cells, x, y), m);

#include <cstdint>
#include <vector>

constexpr uint32_t GM_MAP_TILE_TEXELS = 256;   // local map picture tiles
constexpr uint32_t GM_MAP_DETAIL_UNITS = 512;  // a high-detail tile, map units
constexpr uint32_t GM_MAP_CELL_UNITS = 32;     // an explored-area cell, map units
constexpr uint32_t GM_MAP_TILE_CELLS = GM_MAP_DETAIL_UNITS / GM_MAP_CELL_UNITS;
constexpr uint32_t GM_MAP_PICTURE_MAX = 16384;  // texels a side of a picture we split

// A DXT1 picture cut into tiles of 256 x 256 texels, row-major.
struct GmMapDxtTiles {
    uint32_t cols = 0, rows = 0;
    std::vector<std::vector<uint8_t>> tiles;  // 32768 bytes each
};
// False with a log line when the size is 0 or above the limit, or the data
// holds fewer bytes than the picture's blocks.
bool GmMapSplitDxt1(const uint8_t* data, uint32_t size, uint32_t width, uint32_t height,
                    GmMapDxtTiles* out);

// The explored cells, bit y * width + x; bits beyond the words read as 0.
struct GmMapCells {
    const uint32_t* bits = nullptr;
    uint32_t words = 0;
    uint32_t width = 0, height = 0;
};
uint32_t GmMapCellExplored(const GmMapCells& cells, int32_t x, int32_t y);
// The character client's cells. When overviewTexels (overview grid width x
// its texture size) is not 4 x the grid width, the grid does not belong to
// this world map: logged, and nothing counts as explored.
GmMapCells GmMapCellsFromCharCli(uint32_t overviewTexels);
// Bits 0-2 row y - 1, 3-5 row y, 6-8 row y + 1 (columns x - 1 .. x + 1).
uint32_t GmMapCellNeighbourhood(const GmMapCells& cells, int32_t x, int32_t y);
// The share of explored cells at the corners {top-left, top-right,
// bottom-left, bottom-right} of the middle cell of a neighbourhood.
void GmMapCornerValues(uint32_t mask, float out[4]);

// A high-detail tile's mesh: 16 x 16 quads, vertices {x, y, z, u, v, m, m}
// (y negated), triangles (0, 3, 2) (0, 1, 3) per quad.
struct GmMapMeshVertex {
    float x, y, z, u, v, m0, m1;
};
void GmMapBuildTileMesh(int32_t tileX, int32_t tileY, const GmMapCells& cells,
                        std::vector<GmMapMeshVertex>* vertices, std::vector<uint16_t>* indices);

// The 8 alpha bytes of the DXT3 block of one cell: 0 when no neighbour is
// explored, else floor(bilinear corner value x 15), low nibble first.
void GmMapCellAlphaBlock(const GmMapCells& cells, int32_t x, int32_t y, uint8_t out[8]);

// The overview level's texture side T = W x 64 / Ow (4 texels an explored
// cell), or 0 when the world has no overview grid or T is no power of two
// from 4 to 2048.
uint32_t GmMapOverviewTexSize(uint32_t tilesW, uint32_t overviewW);
// Writes the explored alpha into the alpha halves of the DXT3 blocks of
// overview texture (ox, oy) of side T that lie in the cell rectangle
// {x0, y0, x1, y1} (whole cells of the world, ends exclusive, clipped to the
// texture); the colour halves stay as they are.
void GmMapOverviewAlpha(const GmMapCells& cells, uint32_t side, uint32_t ox, uint32_t oy,
                        const int32_t cellRect[4], uint8_t* dxt3);

// How the levels of a map view are weighed for a detail blend z (0 the
// overview only .. 1 the detail only) and an opacity: which levels draw and
// the alphas (0..255) of each.
struct GmMapViewWeights {
    bool detail = false, overview = false;
    bool middleUnderOverview = false;  // the middle level drawn in the overview's batch
    float tileWeight = 0;              // weight of the high-detail tiles (x opacity)
    uint32_t frame = 0;                // middle level, frontier and edge fade alpha
    uint32_t overviewAlpha = 0;
    uint32_t markerAlpha = 0;
    bool targetIcon = false;   // the target icon rather than the arrow
    uint32_t pattern = 0;      // every channel of the pattern and of background B
    uint32_t backgroundA = 0;  // alpha of background A (gone from z 0.95)
};
GmMapViewWeights GmMapViewGetWeights(float detailBlend, float opacity, bool arrowPlaced);

// The scrolling backgrounds' texture transforms at time t of a world of
// W x H tiles: translation and uniform scale of background A's two slots and
// of background B's slot.
struct GmMapScroll {
    float ax, ay, aScale;     // background A, slot 0
    float a1x, a1y, a1Scale;  // background A, slot 1
    float bScale;             // background B, slot 0 (A's slot 0 translation)
};
GmMapScroll GmMapBackgroundScroll(float t, uint32_t tilesW, uint32_t tilesH);

// The draw alpha of a high-detail tile: its weight, faded in over 0.25 s.
uint32_t GmMapTileAlpha(float weight, float fadeLeft);
// Tiles of the stream window of a size: ceil(size / 512) + 1.
uint32_t GmMapStreamTiles(float size);

// The dark frame around a map: solid between the outer and the inner
// rectangle, fading to nothing over w units inside the inner one. Rectangles
// {x0, y0, x1, y1} with y up; vertices {x, y, z, u, v} sample the fade ramp
// at (a, a) where solid and (b, b) where clear.
struct GmMapFadeVertex {
    float x, y, z, u, v;
};
void GmMapEdgeFadeGeometry(const float inner[4], const float outer[4], float w,
                           GmMapFadeVertex vertices[12], uint16_t indices[48]);
// The 32 x 32 ramp: row r has the value 255 - floor(r x 255 / 31).
uint8_t GmMapEdgeFadeRamp(uint32_t row);
