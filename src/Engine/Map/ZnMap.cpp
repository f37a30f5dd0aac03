// The zone map: five camera-following toroidal grids of generated items
// (cells of 96 x 2^L units), their visible lists from the map's visibility
// bits, and the per-frame update and fade of the items drawn.
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/GrRay.h"
#include "Engine/model/Model.h"

// Keeps a window of cells around the camera for each level, fills cells as they enter and releases
// them as they leave. ZnSetCamera moves the windows, and ZnZoneMapMoveWindow hands the strips that
// change to ZnZoneMapReleaseRect and ZnZoneMapPopulateRect. A cell is one packed word that points
// at a run of items, in a pool chosen by the run's length; freed runs form a list per pool.
// Changes to cells set dirty, and ZnSetCamera then rebuilds the visible lists that ZnRender walks,
// so it has to be called between such a change and the next ZnRender.
const uint32_t kZnGridSize[ZN_LEVELS] = {24, 24, 20, 17, 11};

float ZnLevelCellSize(uint32_t level) { return 96.0f * static_cast<float>(1u << level); }

// For levels 1 to 4 this is one cell less than the window's half width, so the circle reaches no
// further than the unclipped window wherever the eye stands in its cell. Level 1 gives 23 * 192 =
// 4416.
float ZnLevelRadius(uint32_t level) {
    return static_cast<float>((kZnGridSize[level] - 1) * 96u * (1u << level));
}

namespace {

bool pEmpty(const int32_t r[4]) { return r[2] <= r[0] || r[3] <= r[1]; }

// Wraps a map cell into the grid: the origin cell sits at the offset and the rest follow modulo
// the size. With origin 10, offset 3 and width 48, x = 56 lands in column (46 + 3) % 48 = 1.
uint32_t pIndex(const ZoneLevelGrid& g, int32_t x, int32_t y) {
    const uint32_t ix = (static_cast<uint32_t>(x - g.originX) + g.offsetX) % g.width;
    const uint32_t iy = (static_cast<uint32_t>(y - g.originY) + g.offsetY) % g.height;
    return iy * g.width + ix;
}

// Half-open on both axes. Test this before pIndex for a cell that may lie outside, because the
// modulo would map it onto the slot of some other cell.
bool pInWindow(const ZoneLevelGrid& g, int32_t x, int32_t y) {
    return x >= g.window[0] && x < g.window[2] && y >= g.window[1] && y < g.window[3];
}

void pReleaseRun(ZoneMap* map, uint32_t count, uint32_t first) {
    Array<ZoneItem>& pool = map->pools[count - 1];
    for (uint32_t i = 0; i < count; ++i) {
        ZoneItem& item = pool[first + i];
        // Items of level 0 are drawn through clusters, so no model handle is closed for them.
        if (item.level != 0 && item.model) HandleClose(item.model);
        item.model = nullptr;
    }
    // A free run is linked through the slot field of its first item, which holds the index of the
    // next free run or ZN_NONE.
    pool[first].slot = map->freeHead[count - 1];
    map->freeHead[count - 1] = first;
}

void pReleaseCell(ZoneMap* map, uint32_t level, int32_t x, int32_t y) {
    ZoneLevelGrid& g = map->levels[level];
    uint32_t& word = g.cells[pIndex(g, x, y)];
    if (word != 0) pReleaseRun(map, word >> 29, word & 0xFFFFFFu);
    // Zero means an empty cell, so releasing the same cell again does nothing.
    word = 0;
}

void pScroll(uint32_t* offset, int32_t d, uint32_t size) {
    // Signed 64-bit, so a step to the left can go below zero before it wraps: offset 2 with d = -5
    // and size 48 gives 45.
    int64_t v = static_cast<int64_t>(*offset) + d;
    while (v < 0) v += size;
    while (v >= static_cast<int64_t>(size)) v -= size;
    *offset = static_cast<uint32_t>(v);
}

// The part of a that lies outside b, as at most two strips.
void pStrips(const int32_t a[4], const int32_t b[4],
             void (*each)(ZoneMap*, uint32_t, const int32_t[4]), ZoneMap* map, uint32_t level) {
    // The strips never overlap: the side strips take the full height and the other two keep to the
    // shared columns, so no cell is visited twice. For a = {0, 0, 10, 10} and b = {2, 3, 12, 13}
    // they are {0, 0, 2, 10} and {2, 0, 10, 3}.
    const int32_t ix0 = a[0] > b[0] ? a[0] : b[0];
    const int32_t ix1 = a[2] < b[2] ? a[2] : b[2];
    // Columns of a left and right of b, full height.
    const int32_t left[4] = {a[0], a[1], ix0 < a[2] ? ix0 : a[2], a[3]};
    const int32_t right[4] = {ix1 > a[0] ? ix1 : a[0], a[1], a[2], a[3]};
    if (!pEmpty(left)) each(map, level, left);
    if (!pEmpty(right)) each(map, level, right);
    // Rows of a above and below b within b's columns.
    if (ix1 > ix0) {
        const int32_t top[4] = {ix0, a[1], ix1, b[1] < a[3] ? b[1] : a[3]};
        const int32_t bottom[4] = {ix0, b[3] > a[1] ? b[3] : a[1], ix1, a[3]};
        if (!pEmpty(top)) each(map, level, top);
        if (!pEmpty(bottom)) each(map, level, bottom);
    }
}

// Rectangles that merely touch do not overlap, as the upper edges are exclusive.
bool pOverlap(const int32_t a[4], const int32_t b[4]) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

float pDist(const ZoneMap* map, float x, float y) {
    const float dx = x - map->eye.x, dy = y - map->eye.y;
    return std::sqrt(dx * dx + dy * dy);
}

void pRebuildVisible(ZoneMap* map) {
    map->visible[0].Clear();
    map->visible[1].Clear();
    const float* rc = map->rect;
    // Clamped to the map, so the unsigned floors below do not get a negative number when the
    // camera is outside.
    float ex = map->eye.x < rc[0] ? rc[0] : (map->eye.x > rc[2] ? rc[2] : map->eye.x);
    float ey = map->eye.y < rc[1] ? rc[1] : (map->eye.y > rc[3] ? rc[3] : map->eye.y);
    // The 3072-unit tile under the eye, that is 32 cells of 96 units. Columns count from the left
    // edge and rows from the top edge of the map.
    const int32_t tx = static_cast<int32_t>(MathFloorU((ex - rc[0]) / 96.0f) >> 5);
    const int32_t ty = static_cast<int32_t>(MathFloorU((rc[3] - ey) / 96.0f) >> 5);
    for (uint32_t level = 1; level < ZN_LEVELS; ++level) {
        const ZoneLevelGrid& g = map->levels[level];
        if (pEmpty(g.window)) continue;
        const uint32_t* bits[2] = {MapVisGetBits(0, level - 1), MapVisGetBits(1, level - 1)};
        const int32_t n = static_cast<int32_t>(MAP_VIS_CELLS >> (level - 1));
        const int32_t words = (n + 31) / 32;
        // Cells of this level per tile: 16 at level 1, 2 at level 4.
        const int32_t perTile = 32 >> level;
        for (int32_t y = g.window[1]; y < g.window[3]; ++y) {
            // The visibility grid starts 8 tiles before the eye's tile and its rows run downwards,
            // while y grows upwards; hence the flip. At level 1 with ty = 10, a cell 40 rows below
            // the top is row 40 - 2 * 16 = 8.
            const int32_t row = g.bounds[3] - 1 - y - (ty - 8) * perTile;
            if (row < 0 || row >= n) continue;
            for (int32_t x = g.window[0]; x < g.window[2]; ++x) {
                const int32_t col = x - g.bounds[0] - (tx - 8) * perTile;
                if (col < 0 || col >= n) continue;
                const uint32_t word = g.cells[pIndex(g, x, y)];
                if (word == 0) continue;
                for (uint32_t layer = 0; layer < 2; ++layer) {
                    if (!bits[layer]) continue;
                    if (!((bits[layer][row * words + col / 32] >> (col % 32)) & 1u)) continue;
                    const uint32_t count = word >> 29;
                    // The lists keep raw pointers into the pools. A pool that grows or a run that
                    // is released makes them stale, which is why both set dirty.
                    ZoneItem* first = map->pools[count - 1].Data() + (word & 0xFFFFFFu);
                    for (uint32_t i = 0; i < count; ++i) map->visible[layer].Append(first + i);
                }
            }
        }
    }
    ZnClusterVisible(map, tx, ty);
}

// Whether the item stands between the camera and its target.
bool pOccludes(ZoneMap* map, const ZoneItem& item, const HHandle* models, uint32_t n) {
    if (n == 0 || map->occlusionOff) return false;
    const ZoneModel* rec =
        static_cast<const ZoneModel*>(item.def->records[item.entry->firstVariant + item.variant]);
    // Cheap refusals first; written as a negation, the height test also drops NaN.
    if (!rec || rec->exempt || !(rec->height > 36.0f)) return false;
    // A flat test of the eye-to-target segment against the item's circle spares most items the ray
    // test on their models.
    const Circle c{item.x, item.y, item.entry->radius};
    const Vector2 start{map->eye.x, map->eye.y};
    const Vector2 dir{map->target.x - map->eye.x, map->target.y - map->eye.y};
    float t0 = 0.0f, t1 = 0.0f;
    if (!MathSegmentHitsCircle(c, start, dir, &t0, &t1)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        // Set again for each model, since the call gets a pointer to it. It limits the ray to the
        // stretch between eye and target.
        float distance = map->distance;
        if (GrModelIntersectRay(models[i], &map->eye, &map->direction, 0.0f, &distance, 0))
            return true;
    }
    return false;
}

void pFade(ZoneMap* map, ZoneItem& item, float elapsed, const HHandle* models, uint32_t n) {
    const float before = item.alpha;
    const float d = pDist(map, item.x, item.y);
    const float fs = item.entry->fadeStart, r = ZnLevelRadius(item.level);
    if (d > fs) {
        // Runs from 1 at the fade start to 0 at the level's radius: with a start of 3416 and a
        // radius of 4416, an item at 3916 gets 0.5.
        float a = (r - d) / (r - fs);
        item.alpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    } else if (item.level == 1) {
        // Items of level 1 are not faded for standing in the way.
        item.alpha = 1.0f;
    } else if (pOccludes(map, item, models, n)) {
        // The timer must run out before the item begins to fade. From alpha 1 and a timer of 1.5,
        // it stays solid for 1.5 seconds and then takes 0.4 seconds to reach 0.2.
        if (item.timer > 0.0f) {
            item.timer = item.timer - elapsed > 0.0f ? item.timer - elapsed : 0.0f;
        } else if (item.alpha > 0.2f) {
            item.alpha = item.alpha - 2.0f * elapsed > 0.2f ? item.alpha - 2.0f * elapsed : 0.2f;
        }
    } else if (item.timer >= 0.5f) {
        // Coming back, the timer must first climb to 0.5; alpha then rises from 0.2 to 1 in 0.2
        // seconds. Setting the timer to 1.5 restores the full delay, so an item at the edge of the
        // view line does not flicker.
        if (item.alpha < 1.0f) {
            item.alpha += 4.0f * elapsed;
            if (item.alpha >= 1.0f) {
                item.alpha = 1.0f;
                item.timer = 1.5f;
            }
        }
    } else {
        item.timer = item.timer + elapsed < 0.5f ? item.timer + elapsed : 0.5f;
    }
    ASSERTMSG(item.alpha >= 0.0f && item.alpha <= 1.0f, "ZnMap: alpha");
    // The model is told just when alpha has changed. item.model must be set here, which ZnRender
    // has checked.
    if (item.alpha != before) ModelSetLod(item.model, MathRoundU(item.alpha * 255.0f));
}

}  // namespace

void ZnZoneMapConstruct(ZoneMap* map, const MapRect* rect, uint32_t form, uint32_t create) {
    map->rect[0] = rect->minX;
    map->rect[1] = rect->minY;
    map->rect[2] = rect->maxX;
    map->rect[3] = rect->maxY;
    map->form = form;
    map->created = create;
    if (!create) return;
    // Cell numbers stay within what the rounding helpers take.
    bool usable = true;
    // The negated comparison also catches NaN and infinity. An unusable rectangle is not rounded
    // into any level's bounds.
    for (float v : map->rect)
        if (!(std::fabs(v) < 96.0f * 1000000.0f)) usable = false;
    for (uint32_t level = 0; level < ZN_LEVELS; ++level) {
        ZoneLevelGrid& g = map->levels[level];
        const float s = ZnLevelCellSize(level);
        // Exactly the widest window, kZnGridSize cells to each side, so two cells of one window
        // never share a slot.
        g.width = g.height = 2 * kZnGridSize[level];
        g.cells.GrowCount(g.width * g.height, true);
        if (usable)
            for (int i = 0; i < 4; ++i) g.bounds[i] = MathRound(map->rect[i] / s);
        map->pools[level].SetStep(8192);
    }
    // One cluster for each block of 4 x 4 cells: 12 x 12 for the 48 x 48 grid of level 0.
    map->clusters.GrowCount((map->levels[0].width / 4) * (map->levels[0].height / 4), true);
    // The eye starts outside the map, so the first camera re-centres every level.
    map->eye = Vector3{rect->minX - (rect->maxX - rect->minX),
                       rect->maxY + (rect->maxY - rect->minY), 0.0f};
    map->target = Vector3{0.0f, 0.0f, 0.0f};
    map->dirty = 1;
    map->phase = 0.0f;
    map->materialFlags = 1;
}

void ZnZoneMapDestroy(ZoneMap* map) {
    // Models are closed through the cells and clusters before the arrays that hold their handles
    // are freed.
    if (map->created)
        for (uint32_t level = 0; level < ZN_LEVELS; ++level)
            ZnZoneMapReleaseRect(map, level, map->levels[level].window);
    ZnClustersReleaseAll(map);
    map->clusters.Free();
    map->visibleClusters[0].Free();
    map->visibleClusters[1].Free();
    for (uint32_t level = 0; level < ZN_LEVELS; ++level) {
        map->levels[level].cells.Free();
        map->pools[level].Free();
    }
    map->visible[0].Free();
    map->visible[1].Free();
}

// Call this while origin and offset still describe the window that holds r, because pIndex finds
// the cells through them.
void ZnZoneMapReleaseRect(ZoneMap* map, uint32_t level, const int32_t r[4]) {
    for (int32_t y = r[1]; y < r[3]; ++y)
        for (int32_t x = r[0]; x < r[2]; ++x) pReleaseCell(map, level, x, y);
    if (level == 0) ZnClusterRelease(map, r);
    map->dirty = 1;
}

// Window, origin and offset must already be the new ones: ZnZoneMapStoreCell asserts that a cell
// lies in the window.
void ZnZoneMapPopulateRect(ZoneMap* map, uint32_t level, const int32_t r[4]) {
    for (int32_t y = r[1]; y < r[3]; ++y)
        for (int32_t x = r[0]; x < r[2]; ++x) {
            const int32_t cell[2] = {x, y};
            ZnPopulateCell(map->set, level, cell);
        }
    // Clusters come after all the cells, since they are built from the items of sixteen cells. The
    // steps of four need r to start on a block's corner; ZnClusterBuild ignores other positions.
    if (level == 0)
        for (int32_t y = r[1]; y < r[3]; y += 4)
            for (int32_t x = r[0]; x < r[2]; x += 4) ZnClusterBuild(map, x, y);
    map->dirty = 1;
}

void ZnZoneMapRefresh(ZoneMap* map) {
    if (!map->created) return;
    for (uint32_t level = ZN_LEVELS; level-- > 0;) {
        ZnZoneMapReleaseRect(map, level, map->levels[level].window);
        ZnZoneMapPopulateRect(map, level, map->levels[level].window);
    }
    map->dirty = 1;
}

void ZnZoneMapMoveWindow(ZoneMap* map, uint32_t level, int32_t ax, int32_t ay) {
    ZoneLevelGrid& g = map->levels[level];
    const int32_t s = static_cast<int32_t>(kZnGridSize[level]);
    int32_t w[4] = {ax - s, ay - s, ax + s, ay + s};
    for (int i = 0; i < 2; ++i) {
        w[i] = w[i] < g.bounds[i] ? g.bounds[i] : w[i];
        w[i + 2] = w[i + 2] > g.bounds[i + 2] ? g.bounds[i + 2] : w[i + 2];
    }
    // An empty window has one form, all zeros, so further moves outside the map compare equal
    // below and return at once.
    if (pEmpty(w)) w[0] = w[1] = w[2] = w[3] = 0;
    int32_t old[4] = {g.window[0], g.window[1], g.window[2], g.window[3]};
    if (w[0] == old[0] && w[1] == old[1] && w[2] == old[2] && w[3] == old[3]) return;
    // Nothing can be kept: the old window goes while its origin is still in place, then the grid
    // starts afresh at offset 0.
    if (pEmpty(old) || pEmpty(w) || !pOverlap(old, w)) {
        if (!pEmpty(old)) ZnZoneMapReleaseRect(map, level, old);
        g.originX = w[0];
        g.originY = w[1];
        g.offsetX = g.offsetY = 0;
        for (int i = 0; i < 4; ++i) g.window[i] = w[i];
        if (!pEmpty(w)) ZnZoneMapPopulateRect(map, level, w);
        return;
    }
    // The order matters: leaving cells are released under the old origin, the grid is scrolled,
    // and entering cells are filled under the new one.
    pStrips(old, w, ZnZoneMapReleaseRect, map, level);
    const int32_t dx = w[0] - old[0], dy = w[1] - old[1];
    g.originX += dx;
    g.originY += dy;
    // Origin and offset move together, so a cell that stays keeps its slot. With origin 10 and
    // offset 0, x = 12 is in column 2; after a step of 1 it is (12 - 11) + 1 = 2 again.
    pScroll(&g.offsetX, dx, g.width);
    pScroll(&g.offsetY, dy, g.height);
    for (int i = 0; i < 4; ++i) g.window[i] = w[i];
    pStrips(w, old, ZnZoneMapPopulateRect, map, level);
}

void ZnZoneMapStoreCell(ZoneMap* map, uint32_t level, const int32_t cell[2], uint32_t count,
                        const uint32_t used[5], const ZoneItem* items) {
    ASSERTMSG(count >= 1 && count <= 5, "ZnMap: cell count");
    ZoneLevelGrid& g = map->levels[level];
    ASSERTMSG(pInWindow(g, cell[0], cell[1]), "ZnMap: cell outside the window");
    Array<ZoneItem>& pool = map->pools[count - 1];
    uint32_t first = map->freeHead[count - 1];
    if (first != ZN_NONE) {
        // The next link has to be read before the items are copied over it.
        map->freeHead[count - 1] = pool[first].slot;
    } else {
        first = pool.Count();
        pool.GrowCount(first + count, true);
    }
    ASSERTMSG(first < (1u << 24), "ZnMap: item pool");
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 5; ++i)
        if (used[i]) bits |= 1u << i;
    for (uint32_t i = 0; i < count; ++i) pool[first + i] = items[i];
    uint32_t& word = g.cells[pIndex(g, cell[0], cell[1])];
    // A cell stored a second time gives back its earlier run, or its models would stay open with
    // nothing pointing at them.
    if (word != 0) pReleaseRun(map, word >> 29, word & 0xFFFFFFu);
    // Count in the top 3 bits, the used flags in the next 5, the pool index in the low 24. A count
    // of 2 with flags 0 and 3 and index 100 gives 0x49000064; the assert on first keeps the index
    // out of the flags.
    word = count << 29 | bits << 24 | first;
    map->dirty = 1;
}

// The pointer handed out leads into a pool, so it holds until the next store or release. Outside
// the window, or for an empty cell, the outputs are 0 and null.
uint32_t ZnZoneMapGetCell(const ZoneMap* map, uint32_t level, const int32_t cell[2],
                          uint32_t* count, ZoneItem** first, uint32_t* used) {
    const ZoneLevelGrid& g = map->levels[level];
    *count = 0;
    *first = nullptr;
    if (used) *used = 0;
    if (!map->created || !pInWindow(g, cell[0], cell[1])) return 0;
    const uint32_t word = g.cells[pIndex(g, cell[0], cell[1])];
    const uint32_t c = word >> 29;
    ASSERTMSG(c <= 5, "ZnMap: cell count");
    if (c == 0) return 0;
    *count = c;
    *first = const_cast<ZoneItem*>(map->pools[c - 1].Data()) + (word & 0xFFFFFFu);
    if (used) *used = (word >> 24) & 31u;
    return c;
}

void ZnSetCamera(Zones* zones, const Vector3* eye, const Vector3* target) {
    ASSERTMSG(zones != nullptr, "ZnApi: no zones");
    ZoneMap* map = &zones->map;
    if (!map->created) return;
    if (eye->x == map->eye.x && eye->y == map->eye.y) {
        if (target->x != map->target.x || target->y != map->target.y ||
            target->z != map->target.z) {
            map->target = *target;
            map->dirty = 1;
        }
    } else {
        map->dirty = 1;
        const int32_t ox = MathFloor(map->eye.x / 96.0f), oy = MathFloor(map->eye.y / 96.0f);
        const int32_t cx = MathFloor(eye->x / 96.0f), cy = MathFloor(eye->y / 96.0f);
        map->eye = *eye;
        map->target = *target;
        if (ox != cx || oy != cy) {
            const bool far = std::abs(cx - ox) > 32 || std::abs(cy - oy) > 32;
            // Shifting turns 96-unit cells into cells of the level. From cell 32 to 33 no level
            // here has to move; from 31 to 32 all four do.
            for (uint32_t level = ZN_LEVELS - 1; level >= 1; --level)
                if (far || (ox >> level) != (cx >> level) || (oy >> level) != (cy >> level))
                    ZnZoneMapMoveWindow(map, level, cx >> level, cy >> level);
            // Level 0 moves in blocks of four cells (arithmetic shifts floor).
            if (far || (ox >> 2) != (cx >> 2) || (oy >> 2) != (cy >> 2))
                ZnZoneMapMoveWindow(map, 0, cx & ~3, cy & ~3);
        }
    }
    if (map->dirty) {
        Vector3 d{map->target.x - map->eye.x, map->target.y - map->eye.y,
                  map->target.z - map->eye.z};
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        map->distance = length;
        // Eye and target at one point have no direction and no reciprocal, so a fixed upward one
        // stands in.
        if (length > 0.0f) {
            float inv = length;
            MathFastRecip(&inv);
            map->direction = Vector3{d.x * inv, d.y * inv, d.z * inv};
        } else {
            map->direction = Vector3{0.0f, 0.0f, 1.0f};
        }
        // Comes after the windows have moved and after the eye is set, as it reads both.
        pRebuildVisible(map);
        map->dirty = 0;
    }
}

void ZnRender(Zones* zones, uint32_t pass, float elapsed, float rate, uint32_t frame,
              Array<HHandle>* out) {
    ASSERTMSG(zones != nullptr && out != nullptr, "ZnApi: no zones or list");
    ASSERTMSG(pass < 2, "ZnApi: pass");
    ZoneMap* map = &zones->map;
    if (!map->created) return;
    ASSERTMSG(!map->dirty, "ZnMap: visible lists out of date");
    static const float kSpread[4] = {1.0f, 1.01f, 0.99f, 1.005f};
    uint32_t counter = frame;
    for (ZoneItem* item : map->visible[pass]) {
        if (pass == 0) {
            const float r = ZnLevelRadius(item->level);
            const float dx = item->x - map->eye.x, dy = item->y - map->eye.y;
            if (!(dx * dx + dy * dy < r * r)) continue;
        }
        if (!item->model) continue;
        // Marks where this item's handles begin in out, so that pFade casts its ray at this item's
        // models alone.
        const uint32_t n = out->Count();
        float seconds = 0.0f;
        // An item in both passes gets its time once per frame: the stamp makes the second update
        // run with 0 seconds. The slightly different rates keep neighbours from moving in step.
        if (item->stamp != frame) seconds = elapsed * kSpread[++counter & 3];
        ModelUpdate(item->model, out, seconds, pass == 1 ? 2u : 0u);
        if (pass == 0) pFade(map, *item, seconds, out->Data() + n, out->Count() - n);
        item->stamp = frame;
    }
    for (ZoneCluster* c : map->visibleClusters[pass]) {
        ZnClusterFade(map, c);
        if (c->flags & 2u) ZnClusterTexMove(c);
        if (c->alpha != 0) out->Append(c->model);
    }
    ZnAnimate(map, elapsed, rate);
}

void ZnEnableOcclusionFade(Zones* zones, uint32_t enable) {
    ASSERTMSG(zones != nullptr, "ZnApi: no zones");
    zones->map.occlusionOff = enable ? 0u : 1u;
}

void ZnCollectPlacements(Zones* zones, uint32_t firstLevel, uint32_t skipSizeless,
                         Array<ZnPlacement>* out) {
    ASSERTMSG(zones != nullptr && out != nullptr && firstLevel < ZN_LEVELS,
              "ZnApi: collect arguments");
    ZoneMap* map = &zones->map;
    ZoneSet* set = &zones->set;
    if (!map->created) return;
    set->collect = out;
    set->skipSizeless = skipSizeless;
    int32_t saved[ZN_LEVELS][4] = {};
    // Sets the live windows aside and empties them, because the walk below reuses the same grids
    // over the whole map.
    for (uint32_t level = ZN_LEVELS; level-- > firstLevel;) {
        ZoneLevelGrid& g = map->levels[level];
        for (int i = 0; i < 4; ++i) saved[level][i] = g.window[i];
        ZnZoneMapReleaseRect(map, level, g.window);
        for (int32_t& v : g.window) v = 0;
    }
    const ZoneLevelGrid& f = map->levels[firstLevel];
    // Steps through the map in pieces as large as the first level's grid; the last piece in each
    // direction is cut at the bounds.
    for (int32_t y = f.bounds[1]; y < f.bounds[3]; y += static_cast<int32_t>(f.height))
        for (int32_t x = f.bounds[0]; x < f.bounds[2]; x += static_cast<int32_t>(f.width)) {
            int32_t w[ZN_LEVELS][4];
            w[firstLevel][0] = x;
            w[firstLevel][1] = y;
            w[firstLevel][2] = x + static_cast<int32_t>(f.width) < f.bounds[2]
                                   ? x + static_cast<int32_t>(f.width)
                                   : f.bounds[2];
            w[firstLevel][3] = y + static_cast<int32_t>(f.height) < f.bounds[3]
                                   ? y + static_cast<int32_t>(f.height)
                                   : f.bounds[3];
            // Coarser levels cover the same piece, with one more cell on the low sides. Cells 48
            // to 96 become 23 to 48 on the next level.
            for (uint32_t m = firstLevel + 1; m < ZN_LEVELS; ++m) {
                const int32_t* p = w[m - 1];
                const int32_t* b = map->levels[m].bounds;
                w[m][0] = (p[0] >> 1) - 1 < b[0] ? b[0] : (p[0] >> 1) - 1;
                w[m][1] = (p[1] >> 1) - 1 < b[1] ? b[1] : (p[1] >> 1) - 1;
                w[m][2] = (p[2] + 1) >> 1 > b[2] ? b[2] : (p[2] + 1) >> 1;
                w[m][3] = (p[3] + 1) >> 1 > b[3] ? b[3] : (p[3] + 1) >> 1;
            }
            for (uint32_t m = ZN_LEVELS; m-- > firstLevel;) {
                ZoneLevelGrid& g = map->levels[m];
                if (pEmpty(w[m])) continue;
                g.originX = w[m][0];
                g.originY = w[m][1];
                g.offsetX = g.offsetY = 0;
                for (int i = 0; i < 4; ++i) g.window[i] = w[m][i];
                ZnZoneMapPopulateRect(map, m, w[m]);
            }
            for (uint32_t m = ZN_LEVELS; m-- > firstLevel;) {
                ZoneLevelGrid& g = map->levels[m];
                ZnZoneMapReleaseRect(map, m, g.window);
                for (int32_t& v : g.window) v = 0;
            }
        }
    // Cleared before the live windows are filled again, so that the refill does not run with the
    // caller's list attached.
    set->collect = nullptr;
    set->visited.clear();
    for (uint32_t m = ZN_LEVELS; m-- > firstLevel;) {
        ZoneLevelGrid& g = map->levels[m];
        // The cells may land in other slots than before, which does no harm since origin and
        // offset are set together.
        g.originX = saved[m][0];
        g.originY = saved[m][1];
        g.offsetX = g.offsetY = 0;
        for (int i = 0; i < 4; ++i) g.window[i] = saved[m][i];
        ZnZoneMapPopulateRect(map, m, saved[m]);
    }
    map->dirty = 1;
}
