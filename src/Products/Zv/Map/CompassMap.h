#pragma once
// The compass's map picture: a 128 x 128 texel DXT1 texture, one texel for
// 96 x 96 world units, addressed around (toroidally) so that a move writes
// only the newly uncovered strips.
//
//   CCompassMap map(mapRect, source);
//   if (map.Update(centre)) texture = GrTextureCreate(map.Blocks(), 15, ...);

#include <cstdint>
#include <vector>

#include "Base/rtl/RtlMath.h"

constexpr uint32_t COMPASS_MAP_SIZE = 128;  // texels a side
constexpr float COMPASS_MAP_TEXEL = 96.0f;  // world units a texel
constexpr int32_t COMPASS_MAP_STEP = 32;    // window edges fall on multiples of 32

// A texel rectangle {left, top, right, bottom}, y from the map's top edge down.
struct CompassTexelRect {
    int32_t left, top, right, bottom;
    bool operator==(const CompassTexelRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A DXT1 picture: 8-byte blocks of 4 x 4 texels, width / 4 blocks a row.
struct CompassDxtImage {
    uint32_t width = 0, height = 0;  // texels (1 x 1 for the one-block fill)
    std::vector<uint8_t> blocks;
};

// The window of texels the compass needs around a world point of the map
// rectangle {minX, minY, maxX, maxY}.
CompassTexelRect CompassMapWindowFor(Vector2 centre, const float mapRect[4]);
// The strips of next that lie outside prev (top, bottom, left, right); their count.
uint32_t CompassMapStrips(const CompassTexelRect& prev, const CompassTexelRect& next,
                          CompassTexelRect out[4]);

class CCompassMap {
public:
    // mapImage: the whole-map picture (empty: none); texels outside the map's
    // cell grid and without a picture show fill (empty: transparent).
    CCompassMap(const float mapRect[4], CompassDxtImage mapImage, CompassDxtImage fill);

    // Moves the window to the centre; true when texels were written and the
    // texture must be made again.
    bool Update(Vector2 centre);
    // Slot 0 of the disc's texture transform: rows (v.y, v.x, 0, t.x),
    // (v.x, -v.y, 0, t.y) and the scale 4500 / (size x 96).
    void TextureTransform(Vector2 centre, Vector2 dir, float rows[2][4], float* scale) const;

    // The map's images as world map tiles of 512 x 512 texels: the grid
    // rectangle {x0, y0, x1, y1} of the map within them and the tile reader
    // (false for a tile without an image). A grid with x0 = x1 shows the fill.
    using TileSource = bool (*)(int32_t tileX, int32_t tileY, CompassDxtImage* out);
    void SetTiles(const int32_t gridRect[4], TileSource source);
    static constexpr uint32_t TILE_SIDE = 512, TILE_CACHE = 4;

    const uint8_t* Blocks() const { return m_blocks.data(); }
    const CompassTexelRect& Window() const { return m_window; }
    uint32_t Stamp() const { return m_stamp; }
    // The 8 bytes of the block that holds texel (x, y) of the map.
    const uint8_t* BlockAt(int32_t x, int32_t y) const;

private:
    void pFill(const CompassTexelRect& r);
    const CompassDxtImage* pTile(int32_t tx, int32_t ty);
    struct Tile {
        int32_t x = -1, y = -1;
        bool loaded = false;
        CompassDxtImage image;  // empty: the tile has no image
        uint32_t stamp = 0;
    };
    Tile m_tiles[TILE_CACHE];
    TileSource m_tileSource = nullptr;
    int32_t m_gridRect[4] = {0, 0, 0, 0};

    float m_mapRect[4];
    uint32_t m_gridWidth, m_gridHeight;
    CompassDxtImage m_mapImage, m_fill;
    std::vector<uint8_t> m_blocks;
    CompassTexelRect m_window{0, 0, 0, 0};
    uint32_t m_stamp = 0;
};
