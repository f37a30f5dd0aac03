// The zone set: zone polygons, the 2-D trees of their edges for exact inside
// tests of points, circles and segments, and each zone's coverage raster of
// 192-unit cells (0 outside, 1 partly inside, 3 wholly inside).
#include <cmath>
#include <cstddef>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/ZnTypes.h"

namespace {

// Positive to the right of the edge's direction, negative to the left and 0 on its line. For
// clockwise zones (y up) the right is the inside, so front means towards the inside in every tree
// walk here. The value is scaled by the edge's length, so only its sign is used, not its size as a
// distance.
float pSide(const ZnBspNode& n, float x, float y) { return (x - n.ox) * n.dy - (y - n.oy) * n.dx; }

// Returns an index because the append may move the node array. Callers index set->nodes again
// afterwards instead of keeping a reference across this call.
uint32_t pNewNode(ZoneSet* set, float ox, float oy, float dx, float dy) {
    set->nodes.Append(ZnBspNode{ox, oy, dx, dy, ZN_NONE, ZN_NONE});
    return set->nodes.Count() - 1;
}

// Where the segment's line meets the node's line, as a fraction of the segment.
bool pCross(const ZnBspNode& n, const ZnSegItem& s, float* t) {
    float t1 = 0.0f;
    return MathLineIntersect(Vector2{s.ox, s.oy}, Vector2{s.dx, s.dy}, Vector2{n.ox, n.oy},
                             Vector2{n.dx, n.dy}, t, &t1) != 0;
}

// Inserts an edge into the tree, splitting it where it crosses node lines.
void pInsert(ZoneSet* set, uint32_t root, float ox, float oy, float dx, float dy) {
    // This scratch stack is shared with ZnZoneClassifySegment, so neither function may run while
    // the other is still using it.
    Array<ZnSegItem>& stack = set->segStack;
    stack.Clear();
    stack.Append(ZnSegItem{root, ox, oy, dx, dy});
    while (!stack.Empty()) {
        ZnSegItem item = stack.Pop();
        for (;;) {
            // A copy, since pNewNode can move the array while n is still being read.
            const ZnBspNode n = set->nodes[item.node];
            float t = 0.0f;
            // The node's line is endless, so t can fall outside the edge. The small margins keep
            // an edge that merely meets the line at an end, as neighbouring edges do, from being
            // cut into a sliver.
            if (pCross(n, item, &t) && t > 0.0001f && t < 0.9999f) {
                // With the edge (0, 0) + (10, 0) and a node line at x = 4, t is 0.4: a becomes (0,
                // 0) + (4, 0) and b becomes (4, 0) + (6, 0). Both halves keep the edge's
                // direction, and with it the side that counts as inside.
                const ZnSegItem a{0, item.ox, item.oy, item.dx * t, item.dy * t};
                const ZnSegItem b{0, item.ox + item.dx * t, item.oy + item.dy * t,
                                  item.dx - item.dx * t, item.dy - item.dy * t};
                const bool oFront = pSide(n, item.ox, item.oy) >= 0.0f;
                const ZnSegItem& front = oFront ? a : b;
                const ZnSegItem& back = oFront ? b : a;
                if (n.front == ZN_NONE) {
                    uint32_t k = pNewNode(set, front.ox, front.oy, front.dx, front.dy);
                    set->nodes[item.node].front = k;
                } else {
                    stack.Append(ZnSegItem{n.front, front.ox, front.oy, front.dx, front.dy});
                }
                if (n.back == ZN_NONE) {
                    uint32_t k = pNewNode(set, back.ox, back.oy, back.dx, back.dy);
                    set->nodes[item.node].back = k;
                } else {
                    stack.Append(ZnSegItem{n.back, back.ox, back.oy, back.dx, back.dy});
                }
                break;
            }
            // The midpoint decides because an end may lie on the line and give a sign made of
            // rounding only. An edge lying along the node's line gives 0 and goes to the back.
            const bool toFront =
                pSide(n, item.ox + item.dx * 0.5f, item.oy + item.dy * 0.5f) > 0.0f;
            const uint32_t child = toFront ? n.front : n.back;
            if (child == ZN_NONE) {
                uint32_t k = pNewNode(set, item.ox, item.oy, item.dx, item.dy);
                if (toFront)
                    set->nodes[item.node].front = k;
                else
                    set->nodes[item.node].back = k;
                break;
            }
            item.node = child;
        }
    }
}

// Builds the tree from n - 1 shuffled edges plus the closing edge, and returns the root's index in
// the array that all zones share. The points must already be clockwise, and n may not exceed
// ZN_MAX_POINTS.
uint32_t pBuildBsp(ZoneSet* set, const Vector2* p, uint32_t n) {
    ASSERTMSG(n >= 3, "ZnZoneBsp: fewer than 3 points");
    RandomGen gen;
    // The fixed seed makes the edge order, and so the tree, repeatable for the same points. The
    // order decides how many edges get split and how deep the tree becomes.
    RandomGenSeed(&gen, 0);
    uint32_t order[ZN_MAX_POINTS];
    // Entry k stands for the edge from point k to point k + 1. The edge from the last point back
    // to the first has no such pair and is inserted separately at the end.
    for (uint32_t k = 0; k + 1 < n; ++k) order[k] = k;
    for (uint32_t k = 0; k + 1 < n; ++k) {
        uint32_t r = RandomGenNext(&gen) % (n - 1);
        uint32_t tmp = order[k];
        order[k] = order[r];
        order[r] = tmp;
    }
    const Vector2& s0 = p[order[0]];
    const Vector2& e0 = p[order[0] + 1];
    const uint32_t root = pNewNode(set, s0.x, s0.y, e0.x - s0.x, e0.y - s0.y);
    for (uint32_t k = 1; k + 1 < n; ++k) {
        const Vector2& s = p[order[k]];
        const Vector2& e = p[order[k] + 1];
        pInsert(set, root, s.x, s.y, e.x - s.x, e.y - s.y);
    }
    pInsert(set, root, p[n - 1].x, p[n - 1].y, p[0].x - p[n - 1].x, p[0].y - p[n - 1].y);
    return root;
}

void pBounds(const Vector2* p, uint32_t n, float box[4]) {
    ASSERTMSG(n > 0, "ZnZone: no points");
    box[0] = box[2] = p[0].x;
    box[1] = box[3] = p[0].y;
    for (uint32_t i = 1; i < n; ++i) {
        box[0] = p[i].x < box[0] ? p[i].x : box[0];
        box[1] = p[i].y < box[1] ? p[i].y : box[1];
        box[2] = p[i].x > box[2] ? p[i].x : box[2];
        box[3] = p[i].y > box[3] ? p[i].y : box[3];
    }
}

// Needs the zone's tree, since each cell is classified by walking it. A zone from (0, 0) to (192,
// 192) on a map that holds it yields one row of four cells, 3 0 0 0, stored as the byte 0xC0.
void pBuildCoverage(ZoneSet* set, Zone* z) {
    float box[4];
    pBounds(set->points.Data() + z->firstPoint, z->pointCount, box);
    // Clipped to the map on every side: a zone beside the map gets no cells.
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the axis: 0 and 2 are clamped to left and right, 1 and 3 to top
        // and bottom.
        const float lo = set->rect[i & 1], hi = set->rect[(i & 1) + 2];
        box[i] = box[i] < lo ? lo : (box[i] > hi ? hi : box[i]);
    }
    int32_t x0 = MathFloor(box[0] / ZN_COVER_CELL), y0 = MathFloor(box[1] / ZN_COVER_CELL);
    int32_t x1 = MathCeil(box[2] / ZN_COVER_CELL), y1 = MathCeil(box[3] / ZN_COVER_CELL);
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    // Rows are rounded up to whole bytes of four 2-bit cells, so a width of 5 becomes 8. The extra
    // cells on the right are classified like the others.
    const int32_t width = (x1 - x0 + 3) & ~3;
    x1 = x0 + width;
    z->coverageOffset = set->coverage.Count();
    z->coverageRect[0] = x0;
    z->coverageRect[1] = y0;
    z->coverageRect[2] = x1;
    z->coverageRect[3] = y1;
    const uint32_t rowBytes = static_cast<uint32_t>(width) / 4;
    set->coverage.GrowCount(z->coverageOffset + static_cast<uint32_t>(y1 - y0) * rowBytes, true);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const float cx = static_cast<float>(x) * ZN_COVER_CELL;
            const float cy = static_cast<float>(y) * ZN_COVER_CELL;
            const float sides[4][4] = {
                {cx, cy, ZN_COVER_CELL, 0.0f},
                {cx, cy + ZN_COVER_CELL, ZN_COVER_CELL, 0.0f},
                {cx, cy + ZN_COVER_CELL, 0.0f, -ZN_COVER_CELL},
                {cx + ZN_COVER_CELL, cy + ZN_COVER_CELL, 0.0f, -ZN_COVER_CELL}};
            uint32_t value = 3;
            bool partly = false;
            for (const auto& s : sides) {
                uint32_t wholly = 1;
                const uint32_t touches = ZnZoneClassifySegment(set, z, s, &wholly);
                // Some of this side is inside and some outside, so the zone's border crosses the
                // cell and the other sides need no test.
                if (touches && !wholly) {
                    partly = true;
                    break;
                }
                // This side is wholly outside. The value 3 survives only if all four sides are
                // wholly inside.
                if (!wholly) value = 0;
            }
            // A zone wholly inside the cell touches none of its sides and
            // holds no corner, yet the cell must be searched.
            if (box[0] > cx && box[2] < cx + ZN_COVER_CELL && box[1] > cy &&
                box[3] < cy + ZN_COVER_CELL)
                partly = true;
            if (partly) {
                value = 1;
            } else if (value != 3) {
                const float corner[2] = {cx, cy};
                // No side is mixed, but at least one is outside. A side lying on the zone's edge
                // counts as inside, so the cell right of a square zone has one inside side; its
                // corner on that edge fails the strict point test and the cell stays 0.
                value = ZnZoneContains(set, z, corner) ? 1u : 0u;
            }
            const uint32_t i = static_cast<uint32_t>(x - x0);
            uint8_t& byte =
                set->coverage[z->coverageOffset + static_cast<uint32_t>(y - y0) * rowBytes + i / 4];
            // The leftmost cell of a byte takes the top two bits. Bits are only ORed in, so the
            // raster's new bytes must start at zero.
            byte = static_cast<uint8_t>(byte | value << (6 - 2 * (i % 4)));
        }
}

}  // namespace

void ZnZoneSetConstruct(ZoneSet* set, const MapRect* rect, uint32_t create) {
    set->rect[0] = rect->minX;
    set->rect[1] = rect->minY;
    set->rect[2] = rect->maxX;
    set->rect[3] = rect->maxY;
    // Without a partition the set still keeps its rectangle, which clips the coverage, and
    // ZnZonePlace does nothing.
    if (!create) return;
    // The partition takes rectangles of fewer than 256 cells of 1536 units a side.
    const float w = rect->maxX - rect->minX, h = rect->maxY - rect->minY;
    // Written as a negated test so that a NaN size is refused too.
    if (!(w > 0.0f && h > 0.0f && w < 1536.0f * 255.0f && h < 1536.0f * 255.0f)) {
        LogPrintfA(kLogError, "Zones: the map rectangle cannot hold zones");
        return;
    }
    // The partition is given the offset of the record embedded in each Zone, so a zone must leave
    // the partition before it is deleted.
    set->partition = new CPartition(static_cast<uint32_t>(offsetof(Zone, part)));
    set->partition->Init(GeomRectF{rect->minX, rect->minY, rect->maxX, rect->maxY}, 16);
}

void ZnZoneSetClear(ZoneSet* set) {
    if (set->defs) ZnDefSetPurge(set->defs);
    for (Zone* z : set->zones) {
        if (z->def) ZnDefRelease(z->def);
        if (set->partition) set->partition->Remove(z);
        delete z;
    }
    set->zones.Clear();
}

// Uses the definition set through ZnZoneSetClear, so the definitions must outlive this call. The
// partition is deleted last because clearing the zones still calls into it.
void ZnZoneSetDestroy(ZoneSet* set) {
    if (set->partition) set->partition->Clear();
    ZnZoneSetClear(set);
    delete set->partition;
    set->partition = nullptr;
    set->coverage.Free();
    set->nodes.Free();
    set->points.Free();
    set->zones.Free();
    set->bspStack.Free();
    set->segStack.Free();
    set->found.Free();
    set->visited.clear();
}

// Zones refer to nodes, coverage and points by index, so they stay valid if the arrays move here.
void ZnZoneSetTrim(ZoneSet* set) {
    set->nodes.SetCapacity(set->nodes.Count(), set->nodes.Count());
    set->coverage.SetCapacity(set->coverage.Count(), set->coverage.Count());
    set->points.SetCapacity(set->points.Count(), set->points.Count());
}

// The zone is owned by the set until ZnZoneSetClear, and is not in the partition until ZnZonePlace
// is called. The order inside matters: winding first, then the tree, then the raster that walks
// it.
Zone* ZnZoneCreate(ZoneSet* set, uint32_t defId, uint32_t n, const Vector2* points, uint32_t seed,
                   float altitude, uint32_t coverageOffset, const int32_t rect[4]) {
    Zone* z = new Zone;
    z->seed = seed;
    z->altitude = altitude;
    z->defId = defId;
    z->pointCount = n;
    z->firstPoint = set->points.Count();
    set->points.Append(points, n);
    // The tree takes clockwise points (y up) as enclosing the inside; the
    // map data states no winding, so counter-clockwise zones are reversed.
    Vector2* own = set->points.Data() + z->firstPoint;
    double area2 = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const Vector2& a = own[i];
        const Vector2& b = own[(i + 1) % n];
        // Twice the signed area, positive for counter-clockwise: (0, 0), (1, 0), (1, 1) sums to 1
        // and is reversed. Doubles limit the loss when large map coordinates nearly cancel.
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (area2 > 0.0)
        for (uint32_t i = 0, j = n - 1; i < j; ++i, --j) {
            const Vector2 t = own[i];
            own[i] = own[j];
            own[j] = t;
        }
    z->bspRoot = pBuildBsp(set, set->points.Data() + z->firstPoint, n);
    if (coverageOffset != ZN_NONE) {
        // The raster is taken as already present in set->coverage, and rect is read only on this
        // path. Its width must be a multiple of 4, as ZnZoneCoverageAt derives the row size from
        // it.
        z->coverageOffset = coverageOffset;
        for (int i = 0; i < 4; ++i) z->coverageRect[i] = rect[i];
    } else {
        pBuildCoverage(set, z);
    }
    if (defId != 0 && set->defs) {
        ZoneDef* def = ZnDefSetFind(set->defs, defId);
        ASSERTMSG(def != nullptr, "ZnZone: no definition");
        z->def = def;
        // Balanced by the ZnDefRelease in ZnZoneSetClear.
        ZnDefAddRef(def);
    }
    set->zones.Append(z);
    return z;
}

void ZnZonePlace(ZoneSet* set, Zone* zone) {
    if (!set->partition) return;
    float box[4];
    // The full box of the points, not clipped to the map as the coverage is.
    pBounds(set->points.Data() + zone->firstPoint, zone->pointCount, box);
    set->partition->PlaceRect(zone, GeomRectF{box[0], box[1], box[2], box[3]});
}

// Follows a single path down: a missing front child means inside, a missing back child outside. A
// point exactly on a line goes to the back, so for a square zone a point on its edge is outside.
uint32_t ZnZoneContains(const ZoneSet* set, const Zone* zone, const float point[2]) {
    uint32_t i = zone->bspRoot;
    for (;;) {
        const ZnBspNode& n = set->nodes[i];
        if (pSide(n, point[0], point[1]) > 0.0f) {
            if (n.front == ZN_NONE) return 1;
            i = n.front;
        } else {
            if (n.back == ZN_NONE) return 0;
            i = n.back;
        }
    }
}

// Returns 1 only if every path the circle takes through the tree ends at a missing front child. It
// uses a stack of its own, separate from the segment walks.
uint32_t ZnZoneContainsCircle(ZoneSet* set, const Zone* zone, const float centre[2], float radius) {
    Array<uint32_t>& stack = set->bspStack;
    stack.Clear();
    stack.Append(zone->bspRoot);
    const float r2 = radius * radius;
    while (!stack.Empty()) {
        uint32_t i = stack.Pop();
        for (;;) {
            const ZnBspNode& n = set->nodes[i];
            const float vx = centre[0] - n.ox, vy = centre[1] - n.oy;
            float inv = n.dx * n.dx + n.dy * n.dy;
            MathFastRecip(&inv);
            // t projects the centre onto the node's line, and (ex, ey) is what remains at right
            // angles to it. For the line (0, 0) + (10, 0) and centre (4, 3), t is about 0.4 and
            // the squared distance about 9.
            const float t = (vx * n.dx + vy * n.dy) * inv;
            const float ex = vx - t * n.dx, ey = vy - t * n.dy;
            // The circle lies on one side of the line, at most touching it, so only that child
            // matters.
            if (ex * ex + ey * ey >= r2) {
                if (pSide(n, centre[0], centre[1]) > 0.0f) {
                    if (n.front == ZN_NONE) break;  // this path ends inside
                    i = n.front;
                } else {
                    if (n.back == ZN_NONE) {
                        stack.Clear();
                        return 0;
                    }
                    i = n.back;
                }
                continue;
            }
            if (n.front == ZN_NONE || n.back == ZN_NONE) {
                stack.Clear();
                return 0;
            }
            // The circle reaches across the line, so it must pass in both subtrees. It is tested
            // whole in each, not cut.
            stack.Append(n.front);
            stack.Append(n.back);
            break;
        }
    }
    return 1;
}

// Cuts the segment (origin, then extent) at the node lines and notes where the pieces end up.
// Returned value and whollyInside read together: 1 and 1 wholly inside, 1 and 0 mixed, 0 and 0
// wholly outside.
uint32_t ZnZoneClassifySegment(ZoneSet* set, const Zone* zone, const float seg[4],
                               uint32_t* whollyInside) {
    uint32_t touches = 0;
    *whollyInside = 1;
    Array<ZnSegItem>& stack = set->segStack;
    stack.Clear();
    stack.Append(ZnSegItem{zone->bspRoot, seg[0], seg[1], seg[2], seg[3]});
    // A missing front child is inside, a missing back child outside.
    auto reach = [&](uint32_t child, bool front, const ZnSegItem& part) {
        if (child != ZN_NONE) {
            stack.Append(ZnSegItem{child, part.ox, part.oy, part.dx, part.dy});
        } else if (front) {
            touches = 1;
        } else {
            *whollyInside = 0;
        }
    };
    while (!stack.Empty()) {
        ZnSegItem item = stack.Pop();
        const ZnBspNode n = set->nodes[item.node];
        const float a = pSide(n, item.ox, item.oy);
        const float b = pSide(n, item.ox + item.dx, item.oy + item.dy);
        float t = 0.0f;
        // A side that lies on an edge, or starts on it and goes inward, is
        // inside: a cell bounded by the zone's own edges is covered.
        if (a >= 0.0f && b >= 0.0f) {
            reach(n.front, true, item);
        } else if (((a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f)) && pCross(n, item, &t)) {
            const ZnSegItem p0{0, item.ox, item.oy, item.dx * t, item.dy * t};
            const ZnSegItem p1{0, item.ox + item.dx * t, item.oy + item.dy * t,
                               item.dx - item.dx * t, item.dy - item.dy * t};
            const bool oFront = a >= 0.0f;
            reach(n.front, true, oFront ? p0 : p1);
            reach(n.back, false, oFront ? p1 : p0);
        } else {
            // Also taken by a segment that starts on the line and goes outward, and by one whose
            // crossing cannot be computed.
            reach(n.back, false, item);
        }
    }
    return touches;
}

// Reads back the packing of pBuildCoverage. With a rectangle 8 cells wide, the cell 5 from the
// left is in the row's second byte, shifted down by 4. The right and bottom limits are exclusive,
// and cells beyond the rectangle read as outside.
uint32_t ZnZoneCoverageAt(const ZoneSet* set, const Zone* zone, int32_t x, int32_t y) {
    const int32_t* r = zone->coverageRect;
    if (x < r[0] || x >= r[2] || y < r[1] || y >= r[3]) return 0;
    const uint32_t rowBytes = static_cast<uint32_t>(r[2] - r[0]) / 4;
    const uint32_t i = static_cast<uint32_t>(x - r[0]);
    const uint32_t at = zone->coverageOffset + static_cast<uint32_t>(y - r[1]) * rowBytes + i / 4;
    return (set->coverage[at] >> (6 - 2 * (i % 4))) & 3u;
}
