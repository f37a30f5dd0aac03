/*
 * Builds, stores, reloads and queries a grid of obstacle circles. The builder first counts the
 * circles of each cell and then lays all of them in one entry array, where a cell points at its
 * own run; the writer turns those pointers into indices and the reader turns them back. The point
 * test looks into a single cell, while the sweep walks the cells along a ray. The block does not
 * keep the map rectangle, so both queries must be given the one it was built with.
 */
#include "Engine/Map/PathObstacle.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Geom2d.h"
#include "Base/rtl/Log.h"

namespace {

// The travel at which the ray origin + t * (dx, dy) enters the rectangle
// (0 when it starts inside).
float pRayEntry(const float origin[2], float dx, float dy, const GeomRectF& r) {
    // The latest of the near-side crossings is the entry: from x 0 with dx 2 and dy 0, a rectangle
    // starting at x 1024 is entered at 512. The exit is not looked at, so the result has a meaning
    // only for a rectangle that the ray really meets.
    float enter = 0.0f;
    const float o[2] = {origin[0], origin[1]}, d[2] = {dx, dy};
    const float lo[2] = {r.left, r.top}, hi[2] = {r.right, r.bottom};
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0.0f) continue;
        float t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
        float near = t0 < t1 ? t0 : t1;
        if (near > enter) enter = near;
    }
    return enter;
}

// The stored form keeps a cell's count in one byte, and the run start and the entry total in two
// bytes each.
constexpr uint32_t kMaxCellEntries = 255;
constexpr uint32_t kMaxEntries = 65535;
// A sweep looks only into cells crossed by the path of the moving centre. The margin lists an
// obstacle also in the neighbouring cells from which a circle of radius up to 100 can touch it.
constexpr double kMargin = 100.0;

// The cell range [lo, hi) of a span along one axis, clipped to the count.
void pCellSpan(double lo, double hi, uint32_t count, uint32_t* first, uint32_t* end) {
    // A span from 1000 to 2100 gives first 0 and end 3, while one that stops exactly at 2048 ends
    // at 2 and leaves the next cell out. A span outside the grid comes back empty, with end equal
    // to first.
    double a = std::floor(lo / PATH_OBSTACLE_CELL), b = std::ceil(hi / PATH_OBSTACLE_CELL);
    if (a < 0) a = 0;
    if (b > count) b = count;
    *first = static_cast<uint32_t>(a);
    *end = b > a ? static_cast<uint32_t>(b) : *first;
}

}  // namespace

uint32_t PathObstacleBuild(const float mapRect[4], uint32_t recordCount,
                           const ZnObjectRecord* records, PathObstacleBlock* block) {
    ASSERT(records != nullptr || recordCount == 0);
    // Emptied up front, and the sizes are set only at the very end, so each early return leaves an
    // empty block.
    block->columns = block->rows = 0;
    block->cells.Free();
    block->entries.Free();
    double minX = mapRect[0], minY = mapRect[1], maxX = mapRect[2], maxY = mapRect[3];
    double columns = std::ceil((maxX - minX) / PATH_OBSTACLE_CELL);
    double rows = std::ceil((maxY - minY) / PATH_OBSTACLE_CELL);
    // Written as a negation so that NaN, for which every comparison is false, also ends up as an
    // empty grid, like an inverted rectangle.
    if (!(columns >= 0 && rows >= 0)) columns = rows = 0;
    if (columns > 65535 || rows > 65535) {
        LogPrintfA(2, "PathObstacleBuild: a map of %g x %g cells does not fit the block", columns,
                   rows);
        return 0;
    }
    uint32_t nc = static_cast<uint32_t>(columns), nr = static_cast<uint32_t>(rows);
    // Each cell's circles in record order: first the counts, then the entries.
    Array<uint32_t> counts;
    counts.GrowCount(nc * nr, true);
    struct Placed {
        uint32_t record, column0, column1, row0, row1;
    };
    Array<Placed> placed;
    uint64_t total = 0;
    for (uint32_t i = 0; i < recordCount; ++i) {
        double x = records[i].word[1], y = records[i].word[2], r = records[i].word[10];
        if (r == 0) continue;
        // A negative or unusable circle comes from the zone data: skipped.
        if (!(r > 0) || !std::isfinite(r) || !std::isfinite(x) || !std::isfinite(y)) {
            LogPrintfA(1, "PathObstacleBuild: zone object %u has no usable circle", i);
            continue;
        }
        double bx0 = std::fmax(x - r - kMargin, minX), by0 = std::fmax(y - r - kMargin, minY);
        double bx1 = std::fmin(x + r + kMargin, maxX), by1 = std::fmin(y + r + kMargin, maxY);
        // A box that lies outside the map or merely touches its edge has no area left after the
        // clipping and is dropped.
        if (!(bx1 > bx0 && by1 > by0)) continue;
        Placed p{i, 0, 0, 0, 0};
        // Rows count down from the top edge, so the upper side of the box gives the first row.
        // With maxY 4096, a box from y 3500 to 4000 spans 96 to 596 from the top and lies in row 0
        // alone.
        pCellSpan(maxY - by1, maxY - by0, nr, &p.row0, &p.row1);
        pCellSpan(bx0 - minX, bx1 - minX, nc, &p.column0, &p.column1);
        for (uint32_t row = p.row0; row < p.row1; ++row) {
            for (uint32_t column = p.column0; column < p.column1; ++column) {
                if (++counts[row * nc + column] > kMaxCellEntries) {
                    LogPrintfA(2, "PathObstacleBuild: more than %u circles in cell (%u, %u)",
                               kMaxCellEntries, column, row);
                    return 0;
                }
                ++total;
            }
        }
        if (total > kMaxEntries) {
            LogPrintfA(2, "PathObstacleBuild: more than %u circle entries", kMaxEntries);
            return 0;
        }
        // The spans are kept so that the second pass visits exactly the cells counted here; any
        // difference would make one cell's run spill into the next.
        placed.Append(p);
    }
    block->cells.GrowCount(nc * nr, true);
    // The entries get their full size before any cell points into them, as a later growth could
    // move the array and leave the pointers dangling.
    block->entries.GrowCount(static_cast<uint32_t>(total), true);
    Array<uint32_t> fill;
    fill.GrowCount(nc * nr, true);
    uint32_t next = 0;
    // Running sums place the cells' runs one after another: counts 2, 0, 3 start at 0, 2, 2. An
    // empty cell still gets a pointer, namely to where the next run starts.
    for (uint32_t c = 0; c < nc * nr; ++c) {
        block->cells[c].count = counts[c];
        block->cells[c].first = block->entries.Data() + next;
        fill[c] = next;
        next += counts[c];
    }
    // Each write moves the cell's fill index on by one, so it ends where the next cell's run
    // begins.
    for (const Placed& p : placed) {
        const ZnObjectRecord& rec = records[p.record];
        for (uint32_t row = p.row0; row < p.row1; ++row)
            for (uint32_t column = p.column0; column < p.column1; ++column)
                block->entries[fill[row * nc + column]++] = {rec.word[1], rec.word[2],
                                                             rec.word[10]};
    }
    block->columns = nc;
    block->rows = nr;
    return 1;
}

void PathObstacleWrite(const PathObstacleBlock* block, ByteWriter* out) {
    uint32_t cellCount = block->columns * block->rows;
    out->U16(block->columns);
    out->U16(block->rows);
    out->U16(block->entries.Count());
    for (uint32_t c = 0; c < cellCount; ++c) {
        const PathObstacleCell& cell = block->cells[c];
        out->U8(cell.count);
        // Pointers mean nothing outside this process, so the index is stored. For empty cells at
        // the end it equals the entry count, which still fits two bytes.
        out->U16(static_cast<uint32_t>(cell.first - block->entries.Data()));
    }
    for (const PathObstacleEntry& e : block->entries) {
        out->F32(e.x);
        out->F32(e.y);
        out->F32(e.radius);
    }
}

uint32_t PathObstacleRead(PathObstacleBlock* block, ByteReader* reader) {
    block->columns = block->rows = 0;
    block->cells.Free();
    block->entries.Free();
    uint32_t columns = reader->U16();
    uint32_t rows = reader->U16();
    uint32_t entryCount = reader->U16();
    uint32_t cellCount = columns * rows;
    // Both tables must lie inside the data before anything is sized by them.
    if (!reader->Ok() || uint64_t(cellCount) * 3 + uint64_t(entryCount) * 12 > reader->Left()) {
        reader->Fail();
        return 0;
    }
    block->entries.GrowCount(entryCount, true);
    block->cells.GrowCount(cellCount, true);
    for (uint32_t i = 0; i < cellCount; ++i) {
        uint32_t count = reader->U8();
        uint32_t first = reader->U16();
        // A cell's run must lie inside the entries.
        if (first + count > entryCount) {
            reader->Fail();
            break;
        }
        block->cells[i].count = count;
        block->cells[i].first = block->entries.Data() + first;
    }
    for (uint32_t i = 0; i < entryCount && reader->Ok(); ++i) {
        block->entries[i].x = reader->F32();
        block->entries[i].y = reader->F32();
        block->entries[i].radius = reader->F32();
    }
    // Columns and rows are still 0 here, so a failed read leaves nothing for the queries to look
    // into.
    if (!reader->Ok()) {
        block->cells.Free();
        block->entries.Free();
        return 0;
    }
    block->columns = columns;
    block->rows = rows;
    return 1;
}

uint32_t PathObstacleTest(const PathObstacleBlock* block, const float mapRect[4],
                          const float point[2]) {
    float x = point[0], y = point[1];
    // Points on the map's edge count as outside, and so does a NaN coordinate.
    if (!(mapRect[0] < x && x < mapRect[2] && mapRect[1] < y && y < mapRect[3])) return 0;
    double column = std::floor((double(x) - mapRect[0]) / PATH_OBSTACLE_CELL);
    double row = std::floor((double(mapRect[3]) - y) / PATH_OBSTACLE_CELL);
    // An empty block has no cells at all, and this check keeps the lookup below from indexing into
    // it.
    if (column >= block->columns || row >= block->rows) return 0;
    const PathObstacleCell& cell =
        block->cells[static_cast<uint32_t>(row) * block->columns + static_cast<uint32_t>(column)];
    for (uint32_t i = 0; i < cell.count; ++i) {
        const PathObstacleEntry& o = cell.first[i];
        float dx = x - o.x, dy = y - o.y;
        if (dx * dx + dy * dy < o.radius * o.radius) return 1;
    }
    return 0;
}

float PathObstacleSweep(const PathObstacleBlock* block, const float mapRect[4],
                        const float origin[2], const float direction[2], float radius,
                        const float queryRect[4], float centre[2], float* hitRadius) {
    centre[0] = centre[1] = INFINITY;
    *hitRadius = 0.0f;
    float dx = direction[0], dy = direction[1];
    // Without a direction there is no travel to measure, and dd would be 0 in the division below;
    // such a sweep reports no hit even when it starts inside a circle.
    if ((dx == 0.0f && dy == 0.0f) || block->columns == 0 || block->rows == 0) return INFINITY;
    // The walk's cells are the builder's 1024-unit cells from the left and top
    // edges, also where the rectangle is no multiple of 1024.
    GeomRectF bounds = {mapRect[0], mapRect[3] - PATH_OBSTACLE_CELL * block->rows,
                        mapRect[0] + PATH_OBSTACLE_CELL * block->columns, mapRect[3]};
    GeomRectF range = {queryRect[0], queryRect[1], queryRect[2], queryRect[3]};
    GridTrace trace;
    GridTraceInit(&trace, bounds, block->columns, block->rows);
    // Only the walk uses the unit vector. The hit maths keeps the raw direction, so that t counts
    // in lengths of it.
    Vector2 unit = MathNormalized2({dx, dy});
    if (!GridTraceStartInRange(&trace, {origin[0], origin[1]}, unit, range)) return INFINITY;
    float dd = dx * dx + dy * dy;
    float best = INFINITY;
    do {
        // A circle met in an earlier cell may lie farther along the ray than
        // one listed only in a later cell: the walk ends at the first cell
        // that the ray enters beyond the best hit so far.
        if (best < INFINITY) {
            GeomRectF r;
            GridTraceGetCellRect(&trace, &r);
            if (pRayEntry(origin, dx, dy, r) > best) break;
        }
        // The continue goes to the loop condition, so the trace still steps on from a cell outside
        // the grid.
        if (trace.column < 0 || trace.row < 0 || uint32_t(trace.column) >= block->columns ||
            uint32_t(trace.row) >= block->rows)
            continue;
        const PathObstacleCell& cell =
            block->cells[uint32_t(trace.row) * block->columns + uint32_t(trace.column)];
        for (uint32_t i = 0; i < cell.count; ++i) {
            const PathObstacleEntry& o = cell.first[i];
            float wx = origin[0] - o.x, wy = origin[1] - o.y;
            // The sign of b tells whether the motion closes in on the circle. It is checked before
            // the overlap, so a mover already inside an obstacle can still leave it.
            float b = wx * dx + wy * dy;
            if (b >= 0.0f) continue;  // not ahead
            float reach = radius + o.radius;
            float c = wx * wx + wy * wy - reach * reach;
            if (c < 0.0f) {
                centre[0] = o.x;
                centre[1] = o.y;
                *hitRadius = o.radius;
                return 0.0f;
            }
            // The smaller root of |w + t * d| = reach is the first contact. From the origin with
            // direction (2, 0) and radius 10, a circle at x 100 of radius 20 gives b -200, c 9100,
            // dd 4 and disc 3600, so t is 35: the mover stands at x 70, 30 short of the centre. A
            // path that only grazes the circle has disc 0 and is no hit.
            float disc = b * b - dd * c;
            if (disc <= 0.0f) continue;
            float t = (-b - std::sqrt(disc)) / dd;
            // The same circle listed in several cells yields the same t again and changes nothing;
            // on a tie the one met first stays.
            if (t >= 0.0f && t < best) {
                best = t;
                centre[0] = o.x;
                centre[1] = o.y;
                *hitRadius = o.radius;
            }
        }
    } while (GridTraceStep(&trace));
    return best;
}
