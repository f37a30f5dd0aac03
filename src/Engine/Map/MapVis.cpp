// The visibility window, its tile cache of cell heights, the horizon sweep
// and the bit arrays it publishes.
#include "Engine/Map/MapVis.h"

#include <cmath>
#include <vector>
#include <algorithm>
#include <cstring>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/graphics/GrCull.h"
#include "Engine/Map/Trn.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDyn.h"

namespace {

// Works out which 192-unit cells around the camera can be seen, for ground and for water, and
// publishes the answer as bit arrays at several resolutions. MapVisUpdate drives it: cached
// terrain tiles fill a window of cell heights, rays from the eye cell toward the border mark raw
// bits, and the frustum cuts these into the published levels. Refill and sweep run only when the
// window, eye or water level calls for them, publishing on each update. One lazily built State
// carries the results between calls, and the debug view reads them. Heights grow downward, so a
// smaller z is higher.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kOffMap = -3.4028235e38f;  // the most negative finite float
constexpr int32_t kN = int32_t(MAP_VIS_CELLS);
// The window's 272 columns rounded up to whole words: 9 x 32 = 288, so a span ending at kGridPitch
// takes in every bit of a row.
constexpr int32_t kGridPitch = 288;
// The window is 17 tiles wide, so with 18 slots a side no two of its tiles share a slot, and a
// move by one tile keeps the overlapping tiles cached.
constexpr uint32_t kCacheSide = 18;
constexpr uint32_t kRowWords = 9;
constexpr float kSample = 96.0f;
constexpr float kCell = 192.0f;

// The top decides whether a cell is seen, the bottom whether it blocks the view. From terrain, top
// is the highest sample raised by the bias and bottom the lowest, so a cell errs toward being
// visible and hides others only with height that all its samples reach.
struct HeightCell {
    float top, bottom;
};

// One cached tile of 32 x 32 samples. Tiles 18 apart share a slot, so tx and ty must be compared
// before the cells are used.
struct TileSlot {
    HeightCell cells[256];  // 16 rows of 16
    float top;
    uint32_t valid;
    uint32_t tx, ty;
};

struct State {
    HeightCell grid[kN][kGridPitch];
    TileSlot cache[kCacheSide * kCacheSide];
    // The smallest, and so highest, slot top in the window. Infinity means that the grid must be
    // refilled before it is read.
    float windowTop = kInf;
    float heightBias = 240.0f;
    uint32_t useVisData = 1;
    int32_t originX = 0, originY = 0;      // window origin in samples (x0w, y0w)
    int32_t frustumX = 0;                  // the window's first world cell column
    int32_t spans[MAP_VIS_CELLS][2] = {};  // the frustum's columns of each cell row
    int32_t eyeX = -1, eyeY = -1;
    // The eye height of the last sweep; infinity makes the next update sweep.
    float eyeZ = kInf;
    float waterZ = 0.0f;
    float limit = 0.0f;
    // Sweep results before the frustum cut: layer 0 ground, layer 1 water. They are kept between
    // updates, so a camera that only turns needs a new cut but no new sweep.
    uint32_t raw[2][kN][kRowWords];
    uint32_t* bits[2][MAP_VIS_LEVELS];
    uint16_t pairs[65536];
};

uint32_t pSide(uint32_t level) { return MAP_VIS_CELLS >> level; }
uint32_t pWords(uint32_t level) { return (pSide(level) + 31) / 32; }

// Kept apart from pState so that MapVisShutdown can see whether a state exists without creating
// one.
State*& pStatePtr() {
    static State* s = nullptr;
    return s;
}

State& pState() {
    State*& s = pStatePtr();
    if (!s) {
        s = new State;
        for (uint32_t layer = 0; layer < 2; ++layer)
            for (uint32_t k = 0; k < MAP_VIS_LEVELS; ++k) {
                ASSERT(MAP_VIS_CELLS % (1u << k) == 0);
                // The trailing parentheses zero the words, so nothing counts as visible before the
                // first publish.
                s->bits[layer][k] = new uint32_t[pWords(k) * pSide(k)]();
            }
        // Maps 16 bits to 8 by joining neighbours: bit j is set when bit 2j or 2j + 1 is. For
        // example 0x20 (bit 5) gives 0x04 (bit 2).
        for (uint32_t v = 0; v < 65536; ++v) {
            uint16_t e = 0;
            for (uint32_t j = 0; j < 8; ++j)
                if (v & (3u << (2 * j))) e = uint16_t(e | (1u << j));
            s->pairs[v] = e;
        }
        // The cache has no initialisers, so a slot's valid field holds garbage until this loop
        // clears it.
        for (TileSlot& t : s->cache) t.valid = 0;
    }
    return *s;
}

// Rounds toward minus infinity for positive b, where plain division rounds toward zero: -1 / 32
// gives -1 here and -33 / 32 gives -2.
int32_t pFloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// ---- Heights -----------------------------------------------------------------------

void pFillSlot(State& s, Map* map, TileSlot* slot, uint32_t tx, uint32_t ty) {
    slot->top = kInf;
    slot->valid = 1;
    slot->tx = tx;
    slot->ty = ty;
    // 33 x 33 samples: neighbouring tiles share their edge samples.
    float samples[33][33];
    // Without terrain, and for samples that the iterator does not visit, the height stays 0.
    for (auto& row : samples)
        for (float& v : row) v = 0.0f;
    if (map->terrain) {
        const uint32_t rect[4] = {32 * tx, 32 * ty, 32 * tx + 33, 32 * ty + 33};
        MapIter it;
        MapIterHeights(&it, rect);
        for (MapIterSeek(&it, rect[0], rect[1]); it.y < rect[3]; MapIterNext(&it))
            for (uint32_t i = 0; i < it.runLength; ++i)
                samples[it.y - rect[1]][it.x - rect[0] + i] = it.first[i];
    }
    // Terrain below the zero level counts as lying at it.
    for (auto& row : samples)
        for (float& v : row) v = v < 0.0f ? v : 0.0f;
    for (uint32_t k = 0; k < 16; ++k)
        for (uint32_t i = 0; i < 16; ++i) {
            // Cell i covers samples 2i to 2i + 2, both ends included. Cell 15 thus reads samples
            // 30 to 32, which is why the tile needs a 33rd row and column.
            float lo = kInf, hi = -kInf;
            for (uint32_t r = 2 * k; r <= 2 * k + 2; ++r)
                for (uint32_t c = 2 * i; c <= 2 * i + 2; ++c) {
                    lo = samples[r][c] < lo ? samples[r][c] : lo;
                    hi = samples[r][c] > hi ? samples[r][c] : hi;
                }
            HeightCell& cell = slot->cells[16 * k + i];
            cell.top = lo - s.heightBias;
            cell.bottom = hi;
            if (cell.top < slot->top) slot->top = cell.top;
        }
    if (s.useVisData && map->visData) {
        MapVisCell cells[256];
        // The lookup starts from the computed tops, and only tops are copied back. The bottoms,
        // which block rays, stay those of the terrain.
        for (uint32_t e = 0; e < 256; ++e) cells[e] = MapVisCell{slot->cells[e].top, 0};
        const uint32_t tile[2] = {tx, ty};
        MapVisDataGetTile(map->visData, tile, cells);
        for (uint32_t e = 0; e < 256; ++e) slot->cells[e].top = cells[e].height;
    }
}

void pFillBand(State& s, int32_t r0, int32_t r1, int32_t c0, int32_t c1, HeightCell value) {
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c) s.grid[r][c] = value;
}

// Takes the part of the window that lies on the map, in samples, and rebuilds the whole grid from
// it: tiles first, then the off-map bands, then the outer ring, which must come last because it
// overwrites tile cells.
void pRefill(State& s, Map* map, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A map edge inside the window becomes a bound here, so the map's sides must be whole tiles of
    // 32 samples.
    ASSERT(x0 % 32 == 0 && y0 % 32 == 0 && x1 % 32 == 0 && y1 % 32 == 0);
    s.windowTop = kInf;
    for (int32_t ty = y0 / 32; ty < y1 / 32; ++ty)
        for (int32_t tx = x0 / 32; tx < x1 / 32; ++tx) {
            TileSlot* slot =
                &s.cache[uint32_t(tx) % kCacheSide + kCacheSide * (uint32_t(ty) % kCacheSide)];
            if (!slot->valid || slot->tx != uint32_t(tx) || slot->ty != uint32_t(ty))
                pFillSlot(s, map, slot, uint32_t(tx), uint32_t(ty));
            // With originX = -160, tile 0 starts at cell column (0 + 160) / 2 = 80, and columns 1
            // to 79 are left to the off-map band.
            const int32_t col = (32 * tx - s.originX) / 2, row = (32 * ty - s.originY) / 2;
            for (int32_t k = 0; k < 16; ++k)
                for (int32_t i = 0; i < 16; ++i) s.grid[row + k][col + i] = slot->cells[16 * k + i];
            if (slot->top < s.windowTop) s.windowTop = slot->top;
        }
    // Off the map: walls at the most negative finite height; the ring: -inf.
    const HeightCell off = {kOffMap, kOffMap};
    const int32_t top = (y0 - s.originY) / 2, bottom = (y1 - s.originY) / 2;
    const int32_t left = (x0 - s.originX) / 2, right = (x1 - s.originX) / 2;
    // Where the map reaches past the window on a side, that side's band is empty and the loop in
    // pFillBand does nothing.
    pFillBand(s, 1, top, 1, kN - 1, off);
    pFillBand(s, bottom, kN - 1, 1, kN - 1, off);
    pFillBand(s, top > 1 ? top : 1, bottom < kN - 1 ? bottom : kN - 1, 1, left, off);
    pFillBand(s, top > 1 ? top : 1, bottom < kN - 1 ? bottom : kN - 1, right, kN - 1, off);
    // The ring ends each ray that gets this far: -inf is below any limit, so pExamine returns
    // false and no ray indexes outside the grid.
    const HeightCell ring = {-kInf, -kInf};
    pFillBand(s, 0, 1, 0, kN, ring);
    pFillBand(s, kN - 1, kN, 0, kN, ring);
    pFillBand(s, 1, kN - 1, 0, 1, ring);
    pFillBand(s, 1, kN - 1, kN - 1, kN, ring);
}

// ---- The sweep ---------------------------------------------------------------------

void pSetBit(uint32_t (*map)[kRowWords], int32_t c, int32_t r) { map[r][c / 32] |= 1u << (c % 32); }

// The state of one ray: h is the height of the sight line at the current step, and slope is its
// change per step. A cell reaching above h is visible, and a positive slope looks down.
struct Ray {
    State* s;
    float h, slope;
    int32_t steps;
    uint32_t water;
    float firstHidden;
    int32_t lastX, lastY;
    bool stopped;
};

// One cell along the ray; false when the ray stops.
bool pExamine(Ray& ray, int32_t c, int32_t r) {
    State& s = *ray.s;
    ASSERT(c >= 0 && c < kN && r >= 0 && r < kN);
    ray.lastX = c;
    ray.lastY = r;
    const HeightCell& cell = s.grid[r][c];
    // Hidden when even the raised top is not above the sight line. With the eye at -500 and a
    // blocker at step 5 whose bottom is -450, the slope is 10, so flat ground with top -240 stays
    // hidden until h passes -240, at step 27.
    if (!(cell.top < ray.h)) {
        if (float(ray.steps) < ray.firstHidden) ray.firstHidden = float(ray.steps);
        return true;
    }
    // Even the cell's lowest ground stands above the line, so it becomes the new horizon and the
    // slope is taken anew from the eye. The first cell of a ray comes here too, as the infinite
    // starting slope puts h at infinity.
    if (cell.bottom < ray.h) {
        ray.h = cell.bottom;
        // Returning before the slope changes matters: pCast reads the old slope to tell whether
        // the line was still descending when it met the map's edge.
        if (ray.h <= s.limit) return false;
        ASSERT(ray.steps != 0);
        ray.slope = (cell.bottom - s.eyeZ) / float(ray.steps);
    }
    // Once the line has come down to the water level, water counts as seen for the rest of the
    // ray, even where the ground rises again.
    if (ray.h >= s.waterZ) ray.water = 1;
    pSetBit(s.raw[0], c, r);
    if (ray.water) pSetBit(s.raw[1], c, r);
    return true;
}

// Casts from vertex (sx0, sy0) to vertex (ex0, ey0); the distance in steps
// of the first hidden cell (+inf: none).
float pCast(State& s, int32_t sx0, int32_t sy0, int32_t ex0, int32_t ey0) {
    const int32_t dx = ex0 - sx0, dy = ey0 - sy0;
    const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    // Steps are counted along the longer axis, so slope means height per major step, not per unit
    // of distance.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Vertices lie between cells, so an offset picks the cell beside the ray: (ax, ay) after a
    // major step, (bx, by) after the minor step that may follow. For a ray to the right and down
    // both are (-1, 0) when x is major: from vertex (100, 100) the first cell is (100, 100).
    int32_t ax, ay, bx, by;
    if (sx > 0 && sy >= 0) {
        ax = xMajor ? -1 : 0, ay = xMajor ? 0 : -1, bx = -1, by = 0;
    } else if (sx <= 0 && sy > 0) {
        ax = xMajor ? 0 : -1, ay = xMajor ? 0 : -1, bx = -1, by = -1;
    } else if (sx < 0 && sy <= 0) {
        ax = xMajor ? 0 : -1, ay = xMajor ? -1 : 0, bx = 0, by = -1;
    } else {
        ax = xMajor ? -1 : 0, ay = xMajor ? -1 : 0, bx = 0, by = 0;
    }
    const int32_t major = xMajor ? std::abs(dx) : std::abs(dy);
    const int32_t minor = xMajor ? std::abs(dy) : std::abs(dx);
    int32_t xA = sx0 + ax, xB = sx0 + bx, y = sy0, error = 0;
    Ray ray = {&s, s.eyeZ, kInf, 0, 0, kInf, 0, 0, false};
    // The end vertex gives only the direction. The loop runs on past it until the limit or the
    // ring stops the ray.
    for (;;) {
        if (xMajor) {
            xA += sx;
            xB += sx;
        } else {
            y += sy;
        }
        ray.h += ray.slope;
        ++ray.steps;
        if (ray.h <= s.limit) break;
        if (!pExamine(ray, xA, y + ay)) break;
        // Integer line stepping: with major 4 and minor 1, the fourth step brings error to 4, and
        // the ray moves one row and examines a second cell at the same h and step count.
        error += minor;
        if (error < major) continue;
        error -= major;
        if (xMajor) {
            y += sy;
        } else {
            xA += sx;
            xB += sx;
        }
        if (!pExamine(ray, xB, y + by)) break;
    }
    // Into the map's edge while still looking down: the water beyond shows.
    if (ray.h == kOffMap && ray.slope > 0.0f) pSetBit(s.raw[1], ray.lastX, ray.lastY);
    return ray.firstHidden;
}

void pSweep(State& s) {
    std::memset(s.raw, 0, sizeof(s.raw));
    // One unit above the highest slot top, or the eye's height if that is higher still. As the
    // limit is never below the eye, a line that reaches it is level or rising, and the rest of the
    // ray can be skipped.
    s.limit = s.eyeZ < s.windowTop - 1.0f ? s.eyeZ : s.windowTop - 1.0f;
    const int32_t ex = s.eyeX, ey = s.eyeY;
    // The border once round, from (271, ey): down, left, up, right, down.
    int32_t col = kN - 1, row = ey;
    bool second = false;
    for (int32_t n = 0; n < 4 * (kN - 1); ++n) {
        // a and b choose the corners so that the two rays pass on either side. For a border cell
        // to the right of and below the eye, a = 1 and b = 0: the first ray runs from vertex (ex +
        // 1, ey) to (col, row + 1), the second from (ex, ey + 1) to (col + 1, row).
        const int32_t a = col > ex || (col == ex && row < ey) ? 1 : 0;
        const int32_t b = row < ey || (row == ey && col < ex) ? 1 : 0;
        const float hidden = pCast(s, ex + 1 - b, ey + 1 - a, col + b, row + a);
        // The second ray is cast where the first met a hidden cell in under 10 steps, or did so
        // for the border cell before. Close ground can hide from one corner of the eye cell what
        // the other corner sees.
        if (hidden < 10.0f || second) pCast(s, ex + b, ey + a, col - b + 1, row - a + 1);
        second = hidden < 10.0f;
        // The last leg, down from the top right corner, has row < ey, so only the step count can
        // tell it. With ey = 130 the walk goes 141 steps down and 813 along three sides, then from
        // n = 954 the last 130 down.
        if (col == kN - 1 && row < kN - 1 && (row >= ey || n >= 3 * (kN - 1)))
            ++row;
        else if (row == kN - 1 && col > 0)
            --col;
        else if (col == 0 && row > 0)
            --row;
        else
            ++col;
        ASSERT(col == 0 || col == kN - 1 || row == 0 || row == kN - 1);
    }
}

// ---- Publishing --------------------------------------------------------------------

// Level 0 is the raw row cut to the frustum's span of the row: window
// columns [lo, hi), all of the row's bits when the span reaches past the
// window's right edge.
void pPublish(State& s, uint32_t layer) {
    uint32_t* level0 = s.bits[layer][0];
    for (uint32_t r = 0; r < uint32_t(kN); ++r) {
        const int32_t first = s.spans[kN - 1 - int32_t(r)][0],
                      end = s.spans[kN - 1 - int32_t(r)][1];
        // Spans count world columns, and frustumX turns them into window columns: with frustumX =
        // 40, a span from 50 to 70 keeps columns 10 to 29.
        const int32_t lo = first < s.frustumX ? 0 : first - s.frustumX;
        const int32_t hi = end <= s.frustumX + kN ? end - s.frustumX : kGridPitch;
        uint32_t* out = level0 + r * pWords(0);
        for (uint32_t w = 0; w < pWords(0); ++w) {
            uint32_t mask = 0;
            for (uint32_t b = 0; b < 32; ++b) {
                const int32_t c = int32_t(32 * w + b);
                if (c >= lo && c < hi) mask |= 1u << b;
            }
            out[w] = lo < hi ? s.raw[layer][r][w] & mask : 0;
        }
    }
    // Each coarser bit is the OR of 2 x 2 finer bits, so a clear bit means that its whole block is
    // hidden. The levels must be built in order, each from the one before.
    for (uint32_t k = 1; k < MAP_VIS_LEVELS; ++k) {
        const uint32_t* src = s.bits[layer][k - 1];
        uint32_t* dst = s.bits[layer][k];
        const uint32_t srcWords = pWords(k - 1), dstWords = pWords(k);
        for (uint32_t r = 0; r < pSide(k); ++r) {
            const uint32_t* a = src + (2 * r) * srcWords;
            const uint32_t* b = a + srcWords;
            uint32_t* out = dst + r * dstWords;
            for (uint32_t w = 0; w < dstWords; ++w) out[w] = 0;
            for (uint32_t j = 0; j < srcWords; ++j) {
                // The table halves each 16 columns to 8, and the OR of rows a and b halves the
                // rows, leaving 16 bits for each source word.
                const uint32_t half = uint32_t(s.pairs[a[j] & 0xFFFF] | s.pairs[b[j] & 0xFFFF]) |
                                      uint32_t(s.pairs[a[j] >> 16] | s.pairs[b[j] >> 16]) << 8;
                // Source words 0 and 1 fill the low and high halves of output word 0; the ninth
                // word of level 0 (j = 8) goes to the low half of word 4.
                out[j / 2] |= half << (16 * (j % 2));
            }
        }
    }
}

}  // namespace

void MapVisUpdate(float cameraX, float cameraY, float cameraZ, float waterLevelZ, uint32_t* changed,
                  uint32_t* waterVisible) {
    ASSERT(changed != nullptr && waterVisible != nullptr);
    State& s = pState();
    Map* map = MapGetCurrent();
    ASSERT(map != nullptr);
    const MapRect& rect = map->rect;
    // A camera off the map is treated as standing at the nearest edge, which keeps the eye cell
    // inside the window.
    const float x = cameraX <= rect.minX ? rect.minX : (cameraX >= rect.maxX ? rect.maxX : cameraX);
    const float y = cameraY <= rect.minY ? rect.minY : (cameraY >= rect.maxY ? rect.maxY : cameraY);
    const int32_t cameraRow = int32_t(std::floor((rect.maxY - y) / kSample));
    const int32_t cameraColumn = int32_t(std::floor((x - rect.minX) / kSample));
    // The camera's tile is the middle one of 17, with eight on each side. Column 100 lies in tile
    // 3, so x0w = 32 * (3 - 8) = -160; a negative origin means that the window hangs over the
    // map's edge.
    const int32_t x0w = 32 * (pFloorDiv(cameraColumn, 32) - 8);
    const int32_t y0w = 32 * (pFloorDiv(cameraRow, 32) - 8);
    const int32_t samplesX = int32_t(std::lround((rect.maxX - rect.minX) / kSample));
    const int32_t samplesY = int32_t(std::lround((rect.maxY - rect.minY) / kSample));
    const int32_t x0 = x0w > 0 ? x0w : 0, y0 = y0w > 0 ? y0w : 0;
    const int32_t x1 = samplesX < x0w + 544 ? samplesX : x0w + 544;
    const int32_t y1 = samplesY < y0w + 544 ? samplesY : y0w + 544;
    *changed = 0;
    if (x0w != s.originX || y0w != s.originY || s.windowTop == kInf) {
        s.originX = x0w;
        s.originY = y0w;
        *changed = 1;
        pRefill(s, map, x0, y0, x1, y1);
        // The old sweep belongs to the old grid. Infinity makes the cameraZ test below succeed, so
        // a sweep follows each refill.
        s.eyeZ = kInf;
    }
    // Two samples make one cell: column 100 with x0w = -160 gives ex = 130. The middle tile holds
    // cells 128 to 143, the range asserted below.
    int32_t ex = (cameraColumn - x0w) >> 1, ey = (cameraRow - y0w) >> 1;
    ex = ex < 1 ? 1 : (ex > kN - 2 ? kN - 2 : ex);
    ey = ey < 1 ? 1 : (ey > kN - 2 ? kN - 2 : ey);
    ASSERT(ex >= 128 && ex < 144 && ey >= 128 && ey < 144);
    if (ex != s.eyeX || ey != s.eyeY || cameraZ < s.eyeZ || waterLevelZ != s.waterZ) {
        s.waterZ = waterLevelZ;
        s.eyeX = ex;
        s.eyeY = ey;
        *changed = 1;
        // The eye is set 50 units above the camera to save sweeps: one made at -1000 uses -1050
        // and holds until the camera rises above that. A sinking camera does not trigger a sweep,
        // as the higher eye is kept.
        s.eyeZ = cameraZ - 50.0f;
        pSweep(s);
    }
    // The frustum's column spans of the window's cell rows (world cells of
    // 192 units; span j belongs to grid row 271 - j).
    const float originX = rect.minX + kSample * float(x0w),
                originY = rect.maxY - kSample * float(y0w);
    s.frustumX = int32_t(std::lround(originX / kCell));
    const int32_t y0c = int32_t(std::lround(originY / kCell));
    const float cell[2] = {kCell, kCell};
    const int32_t rows[2] = {y0c - kN, y0c};
    GrCullGrid(cell, rows, s.spans, nullptr);
    // Both layers are cut again on each call, because the frustum can turn while the raw bits
    // stay. This does not set *changed, which reports only a refill or a sweep.
    pPublish(s, 0);
    pPublish(s, 1);
    *waterVisible = MapVisAnyVisible(1);
}

const uint32_t* MapVisGetBits(uint32_t layer, uint32_t level) {
    ASSERT(layer < 2 && level < MAP_VIS_LEVELS);
    return pState().bits[layer][level];
}

uint32_t MapVisGetWordCount(uint32_t level) {
    ASSERT(level < MAP_VIS_LEVELS);
    return pWords(level) * pSide(level);
}

// Lasts until the next MapVisUpdate, which publishes over it. The raw bits are not touched.
void MapVisSetAllVisible() {
    State& s = pState();
    for (uint32_t layer = 0; layer < 2; ++layer)
        for (uint32_t k = 0; k < MAP_VIS_LEVELS; ++k)
            std::memset(s.bits[layer][k], 0xFF, sizeof(uint32_t) * MapVisGetWordCount(k));
}

uint32_t MapVisAnyVisible(uint32_t layer) {
    ASSERT(layer < 2);
    // The coarsest level is enough: pPublish carries each set bit up through the levels, so it is
    // all zero only when level 0 is.
    const uint32_t* bits = pState().bits[layer][MAP_VIS_LEVELS - 1];
    for (uint32_t i = 0; i < MapVisGetWordCount(MAP_VIS_LEVELS - 1); ++i)
        if (bits[i]) return 1;
    return 0;
}

// Makes the next MapVisUpdate rebuild tiles, grid and sweep. The published bits stay readable
// until then. The height bias goes back to its default too, so a different bias has to be set
// after this call.
void MapVisReset() {
    State& s = pState();
    for (TileSlot& t : s.cache) t.valid = 0;
    s.heightBias = 240.0f;
    s.eyeZ = kInf;
    s.windowTop = kInf;
}

// The bias is built into a tile when its slot is filled, so it reaches tiles filled from now on,
// while cached ones keep theirs.
void MapVisSetHeightBias(float bias) { pState().heightBias = bias; }

void MapVisToggleVisData() {
    State& s = pState();
    s.useVisData = !s.useVisData;
    // Cached tops already include or lack the vis data, so they must be dropped for the switch to
    // show.
    MapVisReset();
}

// ---- Debug view ----------------------------------------------------------------------

namespace {

constexpr uint32_t kDebugSide = 256;
constexpr uint16_t kDebugWater = 0x3391;
constexpr GrFvfCode kDebugLineFvf = GR_FVF_POSITION | GR_FVF_COLOR;

struct DebugView {
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> shade;  // the 65536-entry shading table, built on first use
    HHandle model = nullptr;
    HHandle lines = nullptr;  // the cell boxes around the eye
    uint32_t boxes = 0;
};

// The cells within 16 of the eye as boxes of 12 lines between their tops
// and bottoms: green when the ground sweep saw them, red when not, the eye's
// blue; each line a degenerate triangle (a, b, b).
void pBuildBoxes(State& s, Map* map, DebugView& d) {
    // The old model is closed before the early returns below, so boxes from an earlier eye
    // position are never left on show.
    if (d.lines) HandleClose(d.lines);
    d.lines = nullptr;
    d.boxes = 0;
    if (!GrDevExists() || s.eyeX < 0 || s.eyeY < 0) return;
    // At most 33 x 33 cells of 8 vertices, 8712 in all, which fits the 16-bit indices. The bounds
    // leave out the ring.
    const int32_t c0 = std::max(s.eyeX - 16, 1), c1 = std::min(s.eyeX + 16, kN - 2);
    const int32_t r0 = std::max(s.eyeY - 16, 1), r1 = std::min(s.eyeY + 16, kN - 2);
    struct V {
        float x, y, z;
        uint32_t colour;
    };
    std::vector<V> vertices;
    std::vector<uint16_t> indices;
    const float originX = map->rect.minX + kSample * float(s.originX);
    const float originY = map->rect.maxY - kSample * float(s.originY);
    static const uint8_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const HeightCell& h = s.grid[r][c];
            // Off-map walls have no drawable height.
            if (!std::isfinite(h.top) || !std::isfinite(h.bottom) || h.top <= kOffMap) continue;
            const bool seen = (s.raw[0][r][c / 32] >> (c % 32)) & 1;
            const uint32_t colour = (c == s.eyeX && r == s.eyeY) ? 0xFF0000FFu
                                    : seen                       ? 0xFF00FF00u
                                                                 : 0xFFFF0000u;
            const float x0 = originX + kCell * float(c), x1 = x0 + kCell;
            const float y1 = originY - kCell * float(r), y0 = y1 - kCell;
            const uint16_t base = uint16_t(vertices.size());
            for (float z : {h.top, h.bottom}) {
                vertices.push_back(V{x0, y0, z, colour});
                vertices.push_back(V{x1, y0, z, colour});
                vertices.push_back(V{x1, y1, z, colour});
                vertices.push_back(V{x0, y1, z, colour});
            }
            for (const auto& e : kEdges) {
                indices.push_back(uint16_t(base + e[0]));
                indices.push_back(uint16_t(base + e[1]));
                indices.push_back(uint16_t(base + e[1]));
            }
            ++d.boxes;
        }
    if (vertices.empty()) return;
    HHandle set = GrDynasetCreate(kDebugLineFvf, 0);
    void* v = GrDynasetLockVertices(set, uint32_t(vertices.size()));
    std::memcpy(v, vertices.data(), vertices.size() * sizeof(V));
    const Vector3 lo{-90000.0f, -90000.0f, -90000.0f}, hi{90000.0f, 90000.0f, 90000.0f};
    GrDynasetUnlockVertices(set, &lo, &hi);
    GrDynasetSetIndices(set, uint32_t(indices.size()), indices.data());
    const uint8_t white[4] = {255, 255, 255, 255};
    HHandle material = GrMatCreateSolidColor(white, 0, 0);
    d.lines = GrModelCreate(1, &set, &material, nullptr, nullptr);
    HandleClose(material);
    HandleClose(set);
    if (!d.lines) return;
    // The vertices are already in world units, so the model takes an identity world transform.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(d.lines, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}
DebugView& pDebug() {
    static DebugView d;
    return d;
}

// Turns a 565 colour into a darker, greyer one. White (31, 63, 31) becomes (15, 31, 15), and pure
// red (31, 0, 0) becomes (7, 7, 3).
uint16_t pShade(uint16_t p) {
    std::vector<uint16_t>& t = pDebug().shade;
    if (t.empty()) {
        t.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            const uint32_t r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
            const uint32_t r = (g6 + 2 * b5 + 4 * r5) >> 4, g = (2 * (r5 + g6 + b5)) >> 3,
                           b = (g6 + 2 * r5 + 4 * b5) >> 4;
            t[v] = uint16_t(r << 11 | g << 5 | b);
        }
    }
    return t[p];
}

bool pBitSet(uint32_t level, uint32_t c, uint32_t r) {
    const uint32_t words = pWords(level);
    return (pState().bits[0][level][r * words + c / 32] >> (c % 32)) & 1;
}

}  // namespace

// Draws from the results of the last MapVisUpdate, one pixel per cell. The pixels are complete
// before the device check, so MapVisDebugGetPixels works without a graphics device.
void MapVisDebugDraw() {
    State& s = pState();
    Map* map = MapGetCurrent();
    if (!map) return;
    DebugView& d = pDebug();
    d.pixels.assign(kDebugSide * kDebugSide, 0);
    const MapCellGrid* heights = map->terrain ? TrnHeightGrid(map->terrain) : nullptr;
    const MapCellGridBytes* ids = map->terrain ? TrnTextureIdGrid(map->terrain) : nullptr;
    uint32_t colourCount = 0;
    const uint16_t* colours =
        map->terrain ? TrnGetTextureColors(map->terrain, &colourCount) : nullptr;
    // The map's part of the window, at most 512 x 512 samples from its origin.
    const MapRect& rect = map->rect;
    const int32_t samplesX = int32_t(std::lround((rect.maxX - rect.minX) / kSample));
    const int32_t samplesY = int32_t(std::lround((rect.maxY - rect.minY) / kSample));
    const int32_t x0 = s.originX > 0 ? s.originX : 0, y0 = s.originY > 0 ? s.originY : 0;
    // Only 256 of the window's 272 cells a side fit the picture, so the last 16 columns and rows
    // are not drawn.
    const int32_t x1 = std::min(samplesX, s.originX + 2 * int32_t(kDebugSide));
    const int32_t y1 = std::min(samplesY, s.originY + 2 * int32_t(kDebugSide));
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const float z =
                heights && uint32_t(x) <= heights->width && uint32_t(y) <= heights->height
                    ? *heights->Cell(uint32_t(x), uint32_t(y))
                    : 0.0f;
            uint16_t p = kDebugWater;
            // With z growing downward, ground above the water has the smaller z; the rest keeps
            // the water colour.
            if (z < s.waterZ) {
                const uint32_t id = ids && uint32_t(x) < ids->width && uint32_t(y) < ids->height
                                        ? *ids->Cell(uint32_t(x), uint32_t(y))
                                        : 0;
                p = colours && id < colourCount ? colours[id] : 0;
            }
            d.pixels[uint32_t((y - s.originY) / 2) * kDebugSide + uint32_t((x - s.originX) / 2)] =
                p;
        }
    // Cells hidden in the ground layer: shaded at level 0, then at level 4.
    for (uint32_t r = 0; r < kDebugSide; ++r)
        for (uint32_t col = 0; col < kDebugSide; ++col) {
            uint16_t& p = d.pixels[r * kDebugSide + col];
            // A cell whose level 4 block of 16 x 16 is hidden is shaded twice, so it shows darker
            // than one hidden at level 0 alone.
            if (!pBitSet(0, col, r)) p = pShade(p);
            if (!pBitSet(4, col / 16, r / 16)) p = pShade(p);
        }
    pBuildBoxes(s, map, d);
    if (d.model) HandleClose(d.model);
    d.model = nullptr;
    if (!GrDevExists()) return;
    const void* levels[2] = {d.pixels.data(), nullptr};
    const uint32_t size[2] = {kDebugSide, kDebugSide};
    HHandle texture = GrTextureCreate(levels, IMG_FORMAT_RGB565, size, 1, 16);
    if (!texture) return;
    const uint32_t op = 0;
    HHandle material = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0x3E0, 0);
    HandleClose(texture);
    if (!material) return;
    const float quad[4] = {-0.00390625f, 0.001953125f, -0.001953125f, 0.00390625f};
    d.model = GrBuildRectModel(quad, 1, 0.00390625f, material);
    HandleClose(material);
    if (!d.model) return;
    // With all three stacks at identity, the quad's coordinates are used as they stand, whatever
    // the scene's camera. The stacks are popped in reverse order afterwards.
    for (uint32_t stack :
         {uint32_t(GR_STACK_WORLD), uint32_t(GR_STACK_VIEW), uint32_t(GR_STACK_PROJECTION)}) {
        GrTransPush(stack);
        GrTransIdentity(stack);
    }
    GrModelSetTransform(d.model, 0);
    GrModelSetCamera(d.model);
    for (uint32_t stack :
         {uint32_t(GR_STACK_PROJECTION), uint32_t(GR_STACK_VIEW), uint32_t(GR_STACK_WORLD)})
        GrTransPop(stack, 1);
}

// The handle stays owned here, and the next MapVisDebugDraw or MapVisDebugRelease closes it.
void MapVisDebugAddLines(Array<HHandle>* models) {
    ASSERT(models != nullptr);
    if (pDebug().lines) models->Append(pDebug().lines);
}

uint32_t MapVisDebugGetBoxCount() { return pDebug().boxes; }

void MapVisDebugAddTexture(Array<HHandle>* models) {
    ASSERT(models != nullptr);
    if (pDebug().model) models->Append(pDebug().model);
}

// Null before the first draw and after a release. The pointer holds only until the next draw or
// release.
const uint16_t* MapVisDebugGetPixels() {
    return pDebug().pixels.empty() ? nullptr : pDebug().pixels.data();
}

// The shading table is kept, since it depends on no map. Calling this twice does no harm, as the
// handles are nulled.
void MapVisDebugRelease() {
    DebugView& d = pDebug();
    if (d.model) HandleClose(d.model);
    d.model = nullptr;
    if (d.lines) HandleClose(d.lines);
    d.lines = nullptr;
    d.boxes = 0;
    d.pixels.clear();
}

// Pointers from MapVisGetBits dangle after this. A later call that needs the state builds a fresh
// one.
void MapVisShutdown() {
    MapVisDebugRelease();
    State*& s = pStatePtr();
    if (!s) return;
    for (auto& layer : s->bits)
        for (uint32_t* b : layer) delete[] b;
    delete s;
    s = nullptr;
}
