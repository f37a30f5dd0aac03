/*
 * Keeps a wrapped 128 x 128 texel window of the map around the compass centre, copying compressed
 * blocks without decoding them. Update works out the window, splits what is new into strips, fills
 * each strip and only then stores the window. Each block comes from the whole-map picture, else
 * from a cached world tile, else from the fill. SetTiles rewrites no texels, so it has to come
 * before the first Update for tiles to appear in the first window. TextureTransform then gives the
 * mapping that finds the centre in the wrapped texture.
 */
#include "Products/Zv/Map/CompassMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

constexpr float kRange = 4500.0f;
constexpr uint32_t kBlockBytes = 8;

int32_t pFloorTo(int32_t v, int32_t step) {
    // Rounds towards minus infinity, where plain division would round towards zero: with step 32,
    // 33 gives 32 and -1 gives -32.
    return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step;
}
int32_t pCeilTo(int32_t v, int32_t step) { return -pFloorTo(-v, step); }
uint32_t pMod(int32_t v, uint32_t n) {
    // The remainder of a negative value is negative in C++, so n is added: -4 mod 128 is 124.
    const int32_t m = v % int32_t(n);
    return uint32_t(m < 0 ? m + int32_t(n) : m);
}

}  // namespace

CompassTexelRect CompassMapWindowFor(Vector2 centre, const float mapRect[4]) {
    // For a map from 0 to 12288 and a centre at 6144, the edges are 17 and 111, widened to 0 and
    // 128.
    const int32_t xLo = int32_t(std::floor((centre.x - mapRect[0] - kRange) / COMPASS_MAP_TEXEL));
    const int32_t xHi = int32_t(std::ceil((centre.x - mapRect[0] + kRange) / COMPASS_MAP_TEXEL));
    const int32_t yLo = int32_t(std::floor((mapRect[3] - centre.y - kRange) / COMPASS_MAP_TEXEL));
    const int32_t yHi = int32_t(std::ceil((mapRect[3] - centre.y + kRange) / COMPASS_MAP_TEXEL));
    CompassTexelRect w{pFloorTo(xLo, COMPASS_MAP_STEP), pFloorTo(yLo, COMPASS_MAP_STEP),
                       pCeilTo(xHi, COMPASS_MAP_STEP), pCeilTo(yHi, COMPASS_MAP_STEP)};
    // Texels 128 apart share a block, so a wider window would overwrite itself.
    w.right = std::min(w.right, w.left + int32_t(COMPASS_MAP_SIZE));
    w.bottom = std::min(w.bottom, w.top + int32_t(COMPASS_MAP_SIZE));
    return w;
}

uint32_t CompassMapStrips(const CompassTexelRect& o, const CompassTexelRect& n,
                          CompassTexelRect out[4]) {
    // The old edges are clamped into the new window, leaving rows a to b as the shared band.
    // Moving from {0, 0, 128, 128} to {32, 0, 160, 128} gives the single strip {128, 0, 160, 128}.
    // With no shared rows a equals b, the top and bottom strips cover everything, and the side
    // strips are skipped.
    const int32_t a = std::max(n.top, std::min(n.bottom, o.top));
    const int32_t b = std::max(n.top, std::min(n.bottom, o.bottom));
    const int32_t l = std::max(n.left, std::min(n.right, o.left));
    const int32_t r = std::max(n.left, std::min(n.right, o.right));
    uint32_t count = 0;
    if (n.top < a) out[count++] = {n.left, n.top, n.right, a};
    if (n.bottom > b) out[count++] = {n.left, b, n.right, n.bottom};
    if (n.left < l && a != b) out[count++] = {n.left, a, l, b};
    if (n.right > r && a != b) out[count++] = {r, a, n.right, b};
    return count;
}

CCompassMap::CCompassMap(const float mapRect[4], CompassDxtImage mapImage, CompassDxtImage fill)
    : m_mapImage(std::move(mapImage)), m_fill(std::move(fill)) {
    std::memcpy(m_mapRect, mapRect, sizeof m_mapRect);
    m_gridWidth =
        uint32_t(std::max(0.0f, std::nearbyint((mapRect[2] - mapRect[0]) / COMPASS_MAP_TEXEL)));
    m_gridHeight =
        uint32_t(std::max(0.0f, std::nearbyint((mapRect[3] - mapRect[1]) / COMPASS_MAP_TEXEL)));
    // A fill that is missing or not a whole number of blocks is one transparent block.
    const auto whole = [](const CompassDxtImage& i) {
        // Guarantees that pFill's wrapped block index stays inside the data; a partial block
        // counts as a whole one.
        return i.width && i.height &&
               i.blocks.size() >= size_t((i.width + 3) / 4) * ((i.height + 3) / 4) * kBlockBytes;
    };
    if (!whole(m_fill)) m_fill = {1, 1, std::vector<uint8_t>(kBlockBytes, 0xFF)};
    if (!whole(m_mapImage)) m_mapImage = {};
    // DXT1 takes 8 bytes for 16 texels, half a byte a texel.
    m_blocks.assign(COMPASS_MAP_SIZE * COMPASS_MAP_SIZE / 2, 0);
}

const uint8_t* CCompassMap::BlockAt(int32_t x, int32_t y) const {
    // Texel (132, -4) wraps to (4, 124), block (1, 31), at byte offset 7944.
    const uint32_t bx = pMod(x, COMPASS_MAP_SIZE) / 4, by = pMod(y, COMPASS_MAP_SIZE) / 4;
    return m_blocks.data() + (by * (COMPASS_MAP_SIZE / 4) + bx) * kBlockBytes;
}

void CCompassMap::pFill(const CompassTexelRect& r) {
    // Blocks are copied whole, so the edges must fall between blocks; the window's steps of 32
    // ensure it.
    ASSERTMSG(r.left % 4 == 0 && r.top % 4 == 0 && r.right % 4 == 0 && r.bottom % 4 == 0,
              "CompassMap: a rectangle off the 4-texel grid");
    ASSERTMSG(r.left < r.right && r.top < r.bottom, "CompassMap: an empty rectangle");
    for (int32_t y = r.top; y < r.bottom; y += 4) {
        for (int32_t x = r.left; x < r.right; x += 4) {
            const bool inGrid =
                x >= 0 && y >= 0 && uint32_t(x) < m_gridWidth && uint32_t(y) < m_gridHeight;
            const CompassDxtImage* src = &m_fill;
            int32_t tx = x, ty = y;
            if (inGrid && !m_mapImage.blocks.empty()) {
                src = &m_mapImage;
            } else if (inGrid && m_tileSource && m_gridRect[0] != m_gridRect[2]) {
                // Tile space: the map's grid rectangle within the world's tiles.
                tx = x + m_gridRect[0];
                ty = y + m_gridRect[1];
                const int32_t side = int32_t(TILE_SIDE);
                // Floor division, so that tile texel -1 belongs to tile -1 and not to tile 0.
                const int32_t cx = (tx >= 0 ? tx : tx - side + 1) / side,
                              cy = (ty >= 0 ? ty : ty - side + 1) / side;
                if (const CompassDxtImage* t = pTile(cx, cy)) {
                    src = t;
                } else {
                    // Back to map texels, so the fill's pattern does not shift where a tile is
                    // missing.
                    tx = x;
                    ty = y;
                }
            }
            // Source texel (x mod width, y mod height): pictures repeat beyond their size.
            const uint32_t sx = pMod(tx, src->width) / 4, sy = pMod(ty, src->height) / 4;
            const uint8_t* from =
                src->blocks.data() + (sy * ((src->width + 3) / 4) + sx) * kBlockBytes;
            std::memcpy(const_cast<uint8_t*>(BlockAt(x, y)), from, kBlockBytes);
        }
    }
}

void CCompassMap::SetTiles(const int32_t gridRect[4], TileSource source) {
    std::memcpy(m_gridRect, gridRect, sizeof m_gridRect);
    m_tileSource = source;
}

// The tile's image from the cache of four; a miss replaces the entry used
// longest ago (the first of equals) and reads the tile.
const CompassDxtImage* CCompassMap::pTile(int32_t tx, int32_t ty) {
    // The returned pointer holds only until a later call replaces the entry, so pFill copies from
    // it at once.
    Tile* slot = &m_tiles[0];
    for (Tile& t : m_tiles) {
        if (t.loaded && t.x == tx && t.y == ty) return t.image.blocks.empty() ? nullptr : &t.image;
        if (t.stamp < slot->stamp) slot = &t;
    }
    slot->x = tx;
    slot->y = ty;
    slot->stamp = m_stamp;
    slot->loaded = true;
    slot->image = {};
    const size_t bytes = size_t(TILE_SIDE / 4) * (TILE_SIDE / 4) * kBlockBytes;
    // An unreadable or wrongly sized tile is kept as an empty entry, which saves reading it again
    // for each of its blocks.
    if (!m_tileSource(tx, ty, &slot->image) || slot->image.width != TILE_SIDE ||
        slot->image.height != TILE_SIDE || slot->image.blocks.size() < bytes)
        slot->image = {};
    return slot->image.blocks.empty() ? nullptr : &slot->image;
}

bool CCompassMap::Update(Vector2 centre) {
    const CompassTexelRect n = CompassMapWindowFor(centre, m_mapRect);
    const CompassTexelRect& o = m_window;
    // Signed differences: the window inside the old one needs nothing new.
    if (n.left - o.left >= 0 && n.top - o.top >= 0 && o.right - n.right >= 0 &&
        o.bottom - n.bottom >= 0)
        return false;
    // Raised before filling, so tiles read now carry a stamp of at least 1 and unused entries, at
    // 0, are taken first.
    ++m_stamp;
    CompassTexelRect strips[4];
    const uint32_t count = CompassMapStrips(o, n, strips);
    for (uint32_t i = 0; i < count; ++i) pFill(strips[i]);
    // The reference o names m_window, so this must follow the strip computation.
    m_window = n;
    return true;
}

void CCompassMap::TextureTransform(Vector2 centre, Vector2 dir, float rows[2][4],
                                   float* scale) const {
    const float span = float(COMPASS_MAP_SIZE) * COMPASS_MAP_TEXEL;
    // The texture spans 12288 world units. Offsets past 1 match the block layout only if the
    // texture repeats.
    const float tx = (centre.x - m_mapRect[0]) / span, ty = (m_mapRect[3] - centre.y) / span;
    const float r[2][4] = {{dir.y, dir.x, 0, tx}, {dir.x, -dir.y, 0, ty}};
    std::memcpy(rows, r, sizeof r);
    *scale = kRange / span;
}
