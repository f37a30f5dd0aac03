// The segment BSP of a plane's build: every new segment is cut where it
// crosses or touches earlier segments and trimmed where earlier collinear
// segments cover its ends. Comparisons are exact (no tolerance).

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/PathBuild.h"

using IPath::BspNode;
using IPath::RangeEntry;

namespace {

// Merges [lo, hi] into the ascending, disjoint range list.
void pRangeInsert(Array<RangeEntry>* ranges, double lo, double hi) {
    // Finds the first range that ends at or after lo. Touching counts as meeting: [0, 0.2] and
    // [0.5, 0.6] with [0.2, 0.5] inserted become the single range [0, 0.6].
    uint32_t i = 0;
    while (i < ranges->Count() && lo > (*ranges)[i].hi) ++i;
    if (i == ranges->Count()) {
        ranges->Append({lo, hi});
        return;
    }
    RangeEntry& e = (*ranges)[i];
    if (hi < e.lo) {
        ranges->Insert(i, {lo, hi});
        return;
    }
    e.lo = std::fmin(lo, e.lo);
    e.hi = std::fmax(hi, e.hi);
    // Testing against hi alone is enough: when a swallowed range ends beyond hi, the next one
    // starts later still, as the list is disjoint.
    while (i + 1 < ranges->Count() && (*ranges)[i + 1].lo <= hi) {
        RangeEntry& f = (*ranges)[i + 1];
        e.hi = f.hi > e.hi ? f.hi : e.hi;
        ranges->RemoveOrdered(i + 1);
    }
}

// Negative to the right of the node's segment, which runs from its upper to its lower end,
// positive to the left, 0 on its line. Front is therefore the right side.
double pSide(const BspNode* n, double x, double y) {
    return (x - n->x0) * n->dy - (y - n->y0) * n->dx;
}

// Goes on with a child, or records its slot when it is empty.
void pVisit(PathBsp* bsp, BspNode** slot) {
    if (*slot != nullptr)
        bsp->stack.Append(*slot);
    else
        bsp->slots.Append(slot);
}

void pClassify(PathBsp* bsp, BspNode* n, const PathSegment& s) {
    double s0 = pSide(n, s.x0, s.y0), s1 = pSide(n, s.x1, s.y1);
    if (s0 < 0 && s1 < 0) {
        pVisit(bsp, &n->front);
    } else if (s0 > 0 && s1 > 0) {
        pVisit(bsp, &n->back);
    } else {
        // A segment that touches or straddles the line may meet segments on both sides.
        pVisit(bsp, &n->front);
        pVisit(bsp, &n->back);
    }
}

BspNode* pNewNode(PathBsp* bsp, const PathSegment& s) {
    BspNode* n = bsp->nodes.New();
    *n = {s.x0, s.y0, s.x1, s.y1, s.dx, s.dy, nullptr, nullptr};
    return n;
}

void pCollinear(PathBsp* bsp, const BspNode* n, const PathSegment& s) {
    if ((s.x0 == n->x0 && s.y0 == n->y0) || (s.x0 == n->x1 && s.y0 == n->y1))
        bsp->candidates[0].newVertex = 0;
    if ((s.x1 == n->x0 && s.y1 == n->y0) || (s.x1 == n->x1 && s.y1 == n->y1))
        bsp->candidates[1].newVertex = 0;
    double ta, tb;
    // Divides by the larger component, which is not 0 for a segment that has any length.
    if (std::fabs(s.dy) >= std::fabs(s.dx)) {
        ta = (n->y0 - s.y0) / s.dy;
        tb = (n->y1 - s.y0) / s.dy;
    } else {
        ta = (n->x0 - s.x0) / s.dx;
        tb = (n->x1 - s.x0) / s.dx;
    }
    if (tb < ta) {
        double t = ta;
        ta = tb;
        tb = t;
    }
    // Ends of the node strictly inside the new segment cut it, at vertices that exist already. For
    // S from (0, 10) to (0, 0) and a node from (0, 12) to (0, 5), ta is -0.2 and tb 0.5: one cut
    // at 0.5 and the range [-0.2, 0.5].
    if (ta > 0 && ta < 1) bsp->candidates.Append({ta, 0});
    if (tb > 0) {
        if (tb < 1) bsp->candidates.Append({tb, 0});
        if (ta < 1) pRangeInsert(&bsp->ranges, ta, tb);
    }
}

}  // namespace

PathBsp* PathBspCreate() { return new PathBsp; }

void PathBspDestroy(PathBsp* bsp) {
    ASSERT(bsp != nullptr);
    bsp->stack.Clear();
    if (bsp->root != nullptr) bsp->stack.Append(bsp->root);
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack; the
    // children are pushed before their parent is freed.
    while (bsp->stack.Count() != 0) {
        BspNode* n = bsp->stack.Last();
        bsp->stack.SetCount(bsp->stack.Count() - 1);
        if (n->front != nullptr) bsp->stack.Append(n->front);
        if (n->back != nullptr) bsp->stack.Append(n->back);
        bsp->nodes.Delete(n);
    }
    delete bsp;
}

void PathBspInsert(PathBsp* bsp, const PathSegment& s, PathSegment* trimmed,
                   Array<PathBspPiece>* pieces) {
    *trimmed = s;
    if (bsp->root == nullptr) {
        bsp->root = pNewNode(bsp, s);
        pieces->Append({0.0, 1});
        pieces->Append({1.0, 1});
        return;
    }
    bsp->ranges.Clear();
    bsp->slots.Clear();
    bsp->stack.Clear();
    bsp->candidates.Clear();
    bsp->candidates.Append({0.0, 1});
    bsp->candidates.Append({1.0, 1});
    bsp->stack.Append(bsp->root);
    while (bsp->stack.Count() != 0) {
        BspNode* n = bsp->stack.Last();
        bsp->stack.SetCount(bsp->stack.Count() - 1);
        // 0 for parallel segments. Otherwise t is the meeting point's position along the new
        // segment and u its position along the node's.
        double denom = n->dy * s.dx - n->dx * s.dy;
        if (denom != 0) {
            double wy = s.y0 - n->y0, wx = s.x0 - n->x0;
            double t = (wy * n->dx - wx * n->dy) / denom;
            double u = (wy * s.dx - wx * s.dy) / denom;
            bool atEnd = u == 0 || u == 1;
            if (t == 0) {
                if (atEnd) bsp->candidates[0].newVertex = 0;
            } else if (t == 1) {
                if (atEnd) bsp->candidates[1].newVertex = 0;
            } else if (t > 0 && t < 1) {
                // At the node's own end the vertex exists already; with u outside 0 to 1 there is
                // no cut, yet both sides must still be searched.
                if (atEnd)
                    bsp->candidates.Append({t, 0});
                else if (u > 0 && u < 1)
                    bsp->candidates.Append({t, 1});
                pVisit(bsp, &n->front);
                pVisit(bsp, &n->back);
                continue;
            }
        } else if ((n->x1 - s.x0) * s.dy == (n->y1 - s.y0) * s.dx) {
            pCollinear(bsp, n, s);
        }
        pClassify(bsp, n, s);
    }
    const Array<RangeEntry>& ranges = bsp->ranges;
    // Ascending and disjoint, so the first range that does not end before 0 decides. On a return
    // here pieces is unchanged and the tree untouched.
    for (const RangeEntry& e : ranges) {
        if (e.hi < 0) continue;
        if (e.lo <= 0 && e.hi >= 1) return;  // covered by earlier segments
        break;
    }
    // Insertion sort: the candidates are few.
    Array<PathBspPiece>& c = bsp->candidates;
    for (uint32_t i = 1; i < c.Count(); ++i) {
        PathBspPiece v = c[i];
        uint32_t j = i;
        for (; j > 0 && c[j - 1].t > v.t; --j) c[j] = c[j - 1];
        c[j] = v;
    }
    uint32_t first = pieces->Count();
    for (const PathBspPiece& v : c) {
        bool inside = false;
        for (const RangeEntry& e : ranges) {
            // Only positions strictly inside a range go: the range [-0.2, 0.5] drops 0 and keeps
            // 0.5, where the uncovered part begins.
            if (e.hi > v.t) {
                inside = e.lo < v.t;
                break;
            }
        }
        if (inside) continue;
        // Several segments can meet at one position; a single one that already has the vertex
        // makes it an old vertex.
        if (pieces->Count() > first && (*pieces)[pieces->Count() - 1].t == v.t) {
            (*pieces)[pieces->Count() - 1].newVertex &= v.newVertex;
            continue;
        }
        pieces->Append(v);
    }
    // A single position left would store a segment of no length: the segment
    // counts as covered.
    if (pieces->Count() - first < 2) {
        pieces->SetCount(first);
        return;
    }
    double ta = (*pieces)[first].t, tb = (*pieces)[pieces->Count() - 1].t;
    // The ends themselves at 0 and 1, so that S' keeps S's exact vertices.
    trimmed->x0 = ta == 0 ? s.x0 : s.x0 + ta * s.dx;
    trimmed->y0 = ta == 0 ? s.y0 : s.y0 + ta * s.dy;
    trimmed->x1 = tb == 1 ? s.x1 : s.x0 + tb * s.dx;
    trimmed->y1 = tb == 1 ? s.y1 : s.y0 + tb * s.dy;
    trimmed->dx = trimmed->x1 - trimmed->x0;
    trimmed->dy = trimmed->y1 - trimmed->y0;
    // The walk can end at several empty slots, and each gets a node of its own holding the whole
    // trimmed part, so no node has two parents.
    for (BspNode** slot : bsp->slots) *slot = pNewNode(bsp, *trimmed);
}
