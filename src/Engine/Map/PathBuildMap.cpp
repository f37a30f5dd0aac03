// The path map build of one map: per plane an incremental trapezoidation of
// its segments (cut by the segment BSP first) with a point-location graph,
// then the pruning of what is not walkable, the portals, and the ten
// sections of the plane's path map. Geometry that breaks the build's
// invariants fails the plane with a log line.

#include <cmath>
#include <unordered_map>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/PathBuild.h"

namespace IPath {

// A vertex of the plane's output list, with coordinates already truncated to multiples of 0.01.
// outIndex equals its position in Builder::vertices.
struct CVertex {
    double x, y;
    uint32_t outIndex;
};

namespace IBuild {

struct QueryNodeContainer;

// A region between two horizontals and two side segments. A null side is unbounded, or a portal
// side that clipping has taken away. It has at most two neighbours above and two below; with two,
// the first is the left one, and a lone neighbour sits in the first slot.
struct Trapezoid {
    uint32_t id;
    // Set by pWritePathMap from the list order; it has no meaning before that.
    uint32_t outIndex;
    Trapezoid* upper1;
    Trapezoid* upper2;
    Trapezoid* lower1;
    Trapezoid* lower2;
    uint16_t leftPortal, rightPortal;
    const PathSegment* leftSegment;
    const PathSegment* rightSegment;
    // (topX, topY) and (bottomX, bottomY) are the points whose horizontals bound the region; their
    // x breaks ties between points of equal height. The left and right values are where the sides
    // meet those horizontals, kept up to date by pSideX.
    double topLeftX, topRightX, topX, topY;
    double bottomLeftX, bottomRightX, bottomX, bottomY;
    // The one leaf that stands for this trapezoid in the point-location graph; the leaf points
    // back.
    QueryNodeContainer* leaf;
    Trapezoid* prev;
    Trapezoid* next;
    uint32_t reached;
};

enum : uint8_t { NODE_SEGMENT = 0, NODE_POINT = 1, NODE_LEAF = 2 };
// Marks on graph nodes. NODE_WALKED belongs to pClearFlags alone, which leaves it cleared.
enum : uint8_t { NODE_REMOVE = 2, NODE_VISITED = 4, NODE_NUMBERED = 8, NODE_WALKED = 16 };

// A node of the point-location graph. After merges a leaf can have several parents, so this is not
// a tree: walks need a mark to handle a node once, and a node is changed in place so that all its
// parents see the change.
struct QueryNodeContainer {
    uint8_t kind;
    uint8_t flags;
    // A running number at first; pWritePathMap overwrites it with the number used in the output.
    uint32_t id;
    // Set for leaves only; it is cleared when a leaf turns into an inner node.
    Trapezoid* trapezoid;
    double x, y;
    PathSegment segment;
    QueryNodeContainer* a;  // above, or left
    QueryNodeContainer* b;  // below, or right
};

struct TrapezoidTag {
    Trapezoid* trapezoid;
    TrapezoidTag* next;
};

// Side 0 lists the trapezoids that have the portal on their right, side 1 those that have it on
// their left. Once pAttachPortals succeeds at most one side is in use.
struct Portal {
    uint16_t otherPlane;
    uint16_t portalId;
    uint8_t sides;
    uint32_t count[2];
    TrapezoidTag* head[2];
    // First entry of the side's run in Builder::portalList.
    uint32_t start[2];
};

}  // namespace IBuild
}  // namespace IPath

using IPath::CVertex;
using IPath::IBuild::Portal;
using IPath::IBuild::QueryNodeContainer;
using IPath::IBuild::Trapezoid;
using IPath::IBuild::TrapezoidTag;
using namespace IPath::IBuild;

namespace {

constexpr double kTol = 0.01;
// The same value as the wall mark in PathSegment::portal, so a wall's portal can be compared and
// copied directly.
constexpr uint16_t kNoPortal = 0xFFFF;
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
// A portal run must stay below this many trapezoids.
constexpr uint32_t kMaxRun = 1024;

// Upper and lower end of a portal run. The table's key is the recording plane in the high 16 bits
// and the portal id in the low 16.
struct Extent {
    double ux, uy, lx, ly;
};
using ExtentTable = std::unordered_map<uint32_t, Extent>;

// One step of pThread: the trapezoid that the segment crosses and the two pieces that replace it.
struct SplitRecord {
    Trapezoid* old;
    Trapezoid* left;
    Trapezoid* right;
};

// The whole state of one plane's build. Trapezoids, nodes, tags and cut segments come from pools
// and refer to each other by pointer; portals is an array, so a pointer into it does not outlive
// an Append.
struct Builder {
    uint32_t plane = 0;
    Pool<Trapezoid> traps;
    Pool<QueryNodeContainer> nodes;
    Pool<TrapezoidTag> tags;
    // The cut segments that serve as trapezoid sides. They must live as long as the trapezoids,
    // and pMergeOrAdvance compares their addresses.
    Pool<PathSegment> store;
    Trapezoid* first = nullptr;
    Trapezoid* last = nullptr;
    // Counts the trapezoids ever made and is not lowered when one is freed, which makes it an
    // upper bound for walks along neighbour links.
    uint32_t trapezoidIds = 0;
    uint32_t nodeIds = 0;
    QueryNodeContainer* root = nullptr;
    Array<CVertex> vertices;
    std::unordered_map<uint64_t, uint32_t> vertexIndex;
    Array<SplitRecord> splits;
    Array<Portal> portals;
    Array<Trapezoid*> portalList;
    Array<PathBuildPoint> points;
    // Shared by the planes and owned by BuildPathMaps.
    ExtentTable* extents = nullptr;
    // Stays set once a step has failed; the plane's result is then false.
    bool failed = false;
};

// Logs only the first failure of a plane, since later ones tend to follow from it, and returns
// false for use in a return statement.
bool pFail(Builder* b, const char* what) {
    if (!b->failed) LogPrintfA(2, "Failure: %s (plane %u)", what, b->plane);
    b->failed = true;
    return false;
}

// ---- Records ---------------------------------------------------------------------

QueryNodeContainer* pNewNode(Builder* b, uint8_t kind) {
    QueryNodeContainer* n = b->nodes.New();
    *n = {};
    n->kind = kind;
    n->id = ++b->nodeIds;
    return n;
}

// Makes the trapezoid together with its leaf and appends it to the list, whose order later gives
// the output indices.
Trapezoid* pNewTrap(Builder* b) {
    Trapezoid* t = b->traps.New();
    *t = {};
    t->id = ++b->trapezoidIds;
    t->leftPortal = t->rightPortal = kNoPortal;
    t->leaf = pNewNode(b, NODE_LEAF);
    t->leaf->trapezoid = t;
    t->prev = b->last;
    if (b->last != nullptr)
        b->last->next = t;
    else
        b->first = t;
    b->last = t;
    return t;
}

// Unlinks and frees the trapezoid; its leaf is the caller's.
void pFreeTrap(Builder* b, Trapezoid* t) {
    if (t->prev != nullptr)
        t->prev->next = t->next;
    else
        b->first = t->next;
    if (t->next != nullptr)
        t->next->prev = t->prev;
    else
        b->last = t->prev;
    b->traps.Delete(t);
}

// Two points in the same 0.01 cell share a key and so a vertex: (1.234, 5.678) gives 123 and 567.
// Call pVertexUsable first, as the casts are undefined for values outside the 32-bit range.
uint64_t pVertexKey(double x, double y) {
    int32_t ix = static_cast<int32_t>(x * 100.0), iy = static_cast<int32_t>(y * 100.0);
    // The step through uint32_t keeps a negative y from spreading its sign into the half that
    // holds x.
    return uint64_t(uint32_t(ix)) << 32 | uint32_t(iy);
}

// False for NaN and infinity as well, because the comparisons fail.
bool pVertexUsable(double x, double y) {
    return std::fabs(x * 100.0) < 2147483647.0 && std::fabs(y * 100.0) < 2147483647.0;
}

// The first point of a cell wins: a later one with the same key adds nothing and uses the vertex
// already there.
void pAddVertex(Builder* b, double x, double y) {
    uint64_t key = pVertexKey(x, y);
    if (b->vertexIndex.count(key)) return;
    b->vertexIndex.emplace(key, b->vertices.Count());
    b->vertices.Append({PathBuildTruncate(x), PathBuildTruncate(y), b->vertices.Count()});
}

// Replaces old by repl in a pair of neighbour slots, keeping the first filled
// and the two distinct.
void pReplace(Trapezoid** s1, Trapezoid** s2, const Trapezoid* old, Trapezoid* repl) {
    // repl may be null: with slots (A, B), replacing A by null gives (B, null). When both slots
    // come to name the same trapezoid the second is emptied.
    if (*s1 == old) *s1 = repl;
    if (*s2 == old) *s2 = repl;
    if (*s1 == nullptr) {
        *s1 = *s2;
        *s2 = nullptr;
    }
    if (*s1 == *s2) *s2 = nullptr;
}

// ---- Geometry --------------------------------------------------------------------

double pXAt(const PathSegment* s, double y) {
    // At its two ends the segment gives its exact x, free of rounding, so corners agree with
    // vertices. From (0, 10) to (10, 0), y = 4 gives 0 + (4 - 10) / -10 * 10 = 6.
    if (y == s->y0) return s->x0;
    if (y == s->y1) return s->x1;
    if (s->dx == 0 || s->dy == 0) return s->x0;
    return s->x0 + (y - s->y0) / s->dy * s->dx;
}

bool pFlat(const PathSegment* s) { return std::fabs(s->y0 - s->y1) <= kTol; }

void pSideX(Trapezoid* t) {
    // Must be run again whenever a side or a corner point changes. A missing side lies at
    // infinity; a side that is nearly horizontal has no useful x at a given height, so the corner
    // point's x stands in.
    const PathSegment* l = t->leftSegment;
    const PathSegment* r = t->rightSegment;
    t->topLeftX = l ? (pFlat(l) ? t->topX : pXAt(l, t->topY)) : -INFINITY;
    t->bottomLeftX = l ? (pFlat(l) ? t->bottomX : pXAt(l, t->bottomY)) : -INFINITY;
    t->topRightX = r ? (pFlat(r) ? t->topX : pXAt(r, t->topY)) : INFINITY;
    t->bottomRightX = r ? (pFlat(r) ? t->bottomX : pXAt(r, t->bottomY)) : INFINITY;
}

// Positive to the right of a segment that runs downward, negative to the left, 0 on its line. This
// is the opposite sign to pSide of the segment BSP.
double pCross(double x, double y, const PathSegment* s) {
    return (y - s->y0) * s->dx - (x - s->x0) * s->dy;
}

// True for x between the two sides, each widened by kTol; infinite sides accept any finite x.
bool pExtentTest(double x, double leftX, double rightX) {
    if (x > rightX && std::fabs(x - rightX) > kTol) return false;
    if (x >= leftX) return true;
    return std::fabs(x - leftX) <= kTol;
}

bool pCrossesBottom(const Trapezoid* c, const PathSegment* s) {
    // A nearly horizontal segment has no definite x at the boundary's height, so it never counts
    // as crossing; pContainsUpper can still find it.
    if (std::fabs(s->y1 - s->y0) <= kTol) return false;
    // On equal height the greater x counts as higher, as in the order of segment ends. With a
    // bottom point of (3, 5), an upper end at (4, 5) lies above the boundary and one at (2, 5)
    // does not.
    if (std::fabs(s->y0 - c->bottomY) <= kTol ? !(s->x0 > c->bottomX) : !(s->y0 >= c->bottomY))
        return false;
    if (std::fabs(s->y1 - c->bottomY) <= kTol ? !(s->x1 < c->bottomX) : !(s->y1 <= c->bottomY))
        return false;
    return pExtentTest(pXAt(s, c->bottomY), c->bottomLeftX, c->bottomRightX);
}

bool pCrossesTop(const Trapezoid* c, const PathSegment* s) {
    if (std::fabs(s->y1 - s->y0) <= kTol) return false;
    if (std::fabs(s->y1 - c->topY) <= kTol ? !(s->x1 < c->topX) : !(s->y0 >= c->topY)) return false;
    if (std::fabs(s->y0 - c->topY) <= kTol ? !(s->x1 > c->topX) : !(s->y1 <= c->topY)) return false;
    return pExtentTest(pXAt(s, c->topY), c->topLeftX, c->topRightX);
}

// True when the upper end lies below the top, not below the bottom point, and between the sides; a
// point exactly on a side counts as inside.
bool pContainsUpper(const Trapezoid* c, const PathSegment* s) {
    if (s->y0 >= c->topY) return false;
    if (std::fabs(s->y0 - c->bottomY) > kTol ? !(s->y0 >= c->bottomY) : !(s->x0 >= c->bottomX))
        return false;
    if (c->leftSegment && !(pCross(s->x0, s->y0, c->leftSegment) >= 0)) return false;
    if (c->rightSegment && !(pCross(s->x0, s->y0, c->rightSegment) <= 0)) return false;
    return true;
}

bool pEnters(const Trapezoid* c, const PathSegment* s) {
    return pCrossesTop(c, s) || pCrossesBottom(c, s) || pContainsUpper(c, s);
}

// Picks the upper neighbour that the segment runs through, or null. With two neighbours the shared
// boundary is tested first on both, then their far boundary, then containment, since the tolerance
// can let more than one test succeed.
Trapezoid* pEnterUp(const Trapezoid* t, const PathSegment* s) {
    Trapezoid* a = t->upper1;
    Trapezoid* c = t->upper2;
    if (a == nullptr || c == nullptr) {
        Trapezoid* one = a ? a : c;
        return one && pEnters(one, s) ? one : nullptr;
    }
    if (pCrossesBottom(a, s)) return a;
    if (pCrossesBottom(c, s)) return c;
    if (pCrossesTop(a, s)) return a;
    if (pCrossesTop(c, s)) return c;
    if (pContainsUpper(a, s)) return a;
    if (pContainsUpper(c, s)) return c;
    return nullptr;
}

// The counterpart of pEnterUp for the neighbours below; here the shared boundary is the
// neighbour's top, so that is tested first.
Trapezoid* pEnterDown(const Trapezoid* t, const PathSegment* s) {
    Trapezoid* a = t->lower1;
    Trapezoid* c = t->lower2;
    if (a == nullptr || c == nullptr) {
        Trapezoid* one = a ? a : c;
        return one && pEnters(one, s) ? one : nullptr;
    }
    if (pCrossesTop(a, s)) return a;
    if (pCrossesTop(c, s)) return c;
    if (pCrossesBottom(a, s)) return a;
    if (pCrossesBottom(c, s)) return c;
    if (pContainsUpper(a, s)) return a;
    if (pContainsUpper(c, s)) return c;
    return nullptr;
}

// Walks from the root to a leaf. A point level with a point node goes by its x, with equality
// counting as above, and a point on a segment goes left. Null results only where pruning has
// emptied a child.
Trapezoid* pLocate(const Builder* b, double x, double y) {
    const QueryNodeContainer* n = b->root;
    while (n != nullptr) {
        if (n->kind == NODE_LEAF) return n->trapezoid;
        if (n->kind == NODE_POINT)
            n = (y > n->y || (y == n->y && x >= n->x)) ? n->a : n->b;
        else
            n = pCross(x, y, &n->segment) <= 0 ? n->a : n->b;
    }
    return nullptr;
}

// Splits t horizontally at (vx, vy): the upper part above, the lower below.
void pSplit(Builder* b, Trapezoid* t, double vx, double vy, Trapezoid** upper, Trapezoid** lower) {
    // Both parts are new and t is freed at the end, so the caller's pointer to t is dead and must
    // be replaced by one of the outputs or by a new pLocate.
    Trapezoid* tu = pNewTrap(b);
    Trapezoid* tl = pNewTrap(b);
    // The cut is horizontal, so both parts keep the sides of the whole.
    for (Trapezoid* p : {tu, tl}) {
        p->leftSegment = t->leftSegment;
        p->rightSegment = t->rightSegment;
        p->leftPortal = t->leftPortal;
        p->rightPortal = t->rightPortal;
    }
    tu->topX = t->topX;
    tu->topY = t->topY;
    tu->bottomX = vx;
    tu->bottomY = vy;
    tl->topX = vx;
    tl->topY = vy;
    tl->bottomX = t->bottomX;
    tl->bottomY = t->bottomY;
    pSideX(tu);
    pSideX(tl);
    // The outer neighbours go to the part they touch, and the parts become each other's only
    // neighbour across the cut.
    tu->upper1 = t->upper1;
    tu->upper2 = t->upper2;
    tu->lower1 = tl;
    tl->upper1 = tu;
    tl->lower1 = t->lower1;
    tl->lower2 = t->lower2;
    // The neighbours still name t; their slots must be changed before t is freed.
    for (Trapezoid* n : {t->upper1, t->upper2})
        if (n != nullptr) pReplace(&n->lower1, &n->lower2, t, tu);
    for (Trapezoid* n : {t->lower1, t->lower2})
        if (n != nullptr) pReplace(&n->upper1, &n->upper2, t, tl);
    // The old leaf becomes the point node itself. Whatever refers to it, the root pointer
    // included, thus sees the split without being changed.
    QueryNodeContainer* node = t->leaf;
    node->kind = NODE_POINT;
    node->trapezoid = nullptr;
    node->x = vx;
    node->y = vy;
    node->a = tu->leaf;
    node->b = tl->leaf;
    pFreeTrap(b, t);
    if (upper) *upper = tu;
    if (lower) *lower = tl;
}

// A piece whose top or bottom has no width touches that boundary in a point only and gets no
// neighbour there.
bool pTip(double x0, double x1) { return std::fabs(x0 - x1) <= kTol; }

// The links of the top record's pieces (the segment's upper end).
bool pLinkTop(Trapezoid* t, Trapezoid* left, Trapezoid* right) {
    // Whether the left or right piece narrows to a point at the top; such a piece keeps its upper
    // slots empty.
    bool lt = pTip(left->topLeftX, left->topRightX), rt = pTip(right->topLeftX, right->topRightX);
    if (lt) {
        if (!rt) {
            right->upper1 = t->upper1;
            right->upper2 = t->upper2;
        }
    } else {
        left->upper1 = t->upper1;
        if (!rt) {
            left->upper2 = nullptr;
            // With two neighbours above, the right piece takes the right one; with one, both
            // pieces share it.
            right->upper1 = t->upper2 ? t->upper2 : t->upper1;
        } else {
            left->upper2 = t->upper2;
        }
    }
    if (t->upper1 != nullptr && t->upper2 == nullptr) {
        Trapezoid* n = t->upper1;
        if (n->lower1 == nullptr) return false;
        // The neighbour's two slots are both taken, so t's slot can pass to one piece only: the
        // left piece in the first slot, the right piece in the second. When that piece is only a
        // tip the slot is emptied.
        if (n->lower2 != nullptr) {
            if (n->lower1 == t) {
                if (lt) {
                    n->lower1 = n->lower2;
                    n->lower2 = nullptr;
                } else {
                    n->lower1 = left;
                }
            } else if (n->lower2 == t) {
                n->lower2 = rt ? nullptr : right;
            } else {
                return false;
            }
        } else {
            // t was the only one below, so the neighbour can take both pieces, left first, or just
            // the one that is not a tip.
            if (n->lower1 != t) return false;
            if (!lt) {
                n->lower1 = left;
                n->lower2 = rt ? nullptr : right;
            } else {
                n->lower1 = rt ? nullptr : right;
                n->lower2 = nullptr;
            }
        }
    } else if (t->upper1 != nullptr) {
        // With two neighbours above, each gets the piece that touches it. Only the first slot is
        // written, which relies on t having been there.
        for (Trapezoid* p : {left, right})
            for (Trapezoid* u : {p->upper1, p->upper2})
                if (u != nullptr) u->lower1 = p;
    }
    return true;
}

// The links of the bottom record's pieces (the segment's lower end).
bool pLinkBottom(Trapezoid* t, Trapezoid* left, Trapezoid* right) {
    // The same steps as pLinkTop, turned over: tips are judged at the bottom, and the lower
    // neighbours' upper slots are rewritten.
    bool lt = pTip(left->bottomLeftX, left->bottomRightX);
    bool rt = pTip(right->bottomLeftX, right->bottomRightX);
    if (lt) {
        if (!rt) {
            right->lower1 = t->lower1;
            right->lower2 = t->lower2;
        }
    } else {
        left->lower1 = t->lower1;
        if (!rt) {
            left->lower2 = nullptr;
            right->lower1 = t->lower2 ? t->lower2 : t->lower1;
        } else {
            left->lower2 = t->lower2;
        }
    }
    if (t->lower1 != nullptr && t->lower2 == nullptr) {
        Trapezoid* n = t->lower1;
        if (n->upper1 == nullptr) return false;
        if (n->upper2 != nullptr) {
            if (n->upper1 == t) {
                if (lt) {
                    n->upper1 = n->upper2;
                    n->upper2 = nullptr;
                } else {
                    n->upper1 = left;
                }
            } else if (n->upper2 == t) {
                n->upper2 = rt ? nullptr : right;
            } else {
                return false;
            }
        } else {
            if (n->upper1 != t) return false;
            if (!lt) {
                n->upper1 = left;
                n->upper2 = rt ? nullptr : right;
            } else {
                n->upper1 = rt ? nullptr : right;
                n->upper2 = nullptr;
            }
        }
    } else if (t->lower1 != nullptr) {
        for (Trapezoid* p : {left, right})
            for (Trapezoid* l : {p->lower1, p->lower2})
                if (l != nullptr) l->upper1 = p;
    }
    return true;
}

// Merges piece into the run's trapezoid when both have the same sides.
Trapezoid* pMergeOrAdvance(Builder* b, Trapezoid* run, Trapezoid* piece) {
    // Compares the side segments by address: only pieces bounded by the very same stored segments
    // may be joined. Otherwise piece becomes the new run.
    if (piece->leftSegment != run->leftSegment || piece->rightSegment != run->rightSegment)
        return piece;
    // The run grows upward: it keeps its own bottom and takes the top, the corners and the upper
    // neighbours of piece.
    run->topX = piece->topX;
    run->topY = piece->topY;
    run->topLeftX = piece->topLeftX;
    run->topRightX = piece->topRightX;
    run->upper1 = piece->upper1;
    run->upper2 = piece->upper2;
    for (Trapezoid* u : {piece->upper1, piece->upper2})
        if (u != nullptr) pReplace(&u->lower1, &u->lower2, piece, run);
    // No inner node names this leaf yet, as pThread sets children only after the merge, so it can
    // be freed at once.
    b->nodes.Delete(piece->leaf);
    pFreeTrap(b, piece);
    return run;
}

// Cuts the trapezoids from lowest up to the segment's upper end along s, in three passes: collect
// and set sides, link the pieces, merge and update the graph. s becomes the side of the pieces;
// whole, the trimmed segment that s is part of, is used for crossing tests and graph nodes. Both
// ends of s must already be corner points.
bool pThread(Builder* b, const PathSegment* s, const PathSegment& whole, Trapezoid* lowest) {
    b->splits.Clear();
    Trapezoid* t = lowest;
    for (uint32_t guard = 0;; ++guard) {
        if (t == nullptr || guard > b->trapezoidIds) return pFail(b, "segment threading");
        b->splits.Append({t, pNewTrap(b), pNewTrap(b)});
        // This trapezoid's top is the horizontal through the upper end, so it is the last one
        // crossed.
        if (std::fabs(s->y0 - t->topY) <= kTol && s->x0 <= t->topX) break;
        if (t->upper1 == nullptr) return pFail(b, "segment threading");
        // When the first neighbour is not crossed the second is taken without a test; if there is
        // none, the next round fails on null.
        t = pCrossesBottom(t->upper1, &whole) ? t->upper1 : t->upper2;
    }
    uint32_t n = b->splits.Count();
    // Sides and corners of all pieces are set first, because linking needs to know which pieces
    // end in a tip.
    for (uint32_t i = 0; i < n; ++i) {
        SplitRecord& r = b->splits[i];
        Trapezoid* old = r.old;
        // The left piece lies between the old left side and s, the right one between s and the old
        // right side.
        r.left->leftSegment = old->leftSegment;
        r.left->rightSegment = s;
        r.right->leftSegment = s;
        r.right->rightSegment = old->rightSegment;
        for (Trapezoid* p : {r.left, r.right}) {
            p->topX = old->topX;
            p->topY = old->topY;
            p->bottomX = old->bottomX;
            p->bottomY = old->bottomY;
            pSideX(p);
        }
    }
    // The old trapezoids keep their links during this pass, as they tell which neighbour the
    // segment goes on through.
    for (uint32_t i = 0; i < n; ++i) {
        SplitRecord& r = b->splits[i];
        Trapezoid* t0 = r.old;
        if (i + 1 < n) {
            const SplitRecord& nx = b->splits[i + 1];
            // The segment goes on through the left neighbour, so the right neighbour lies wholly
            // to its right and belongs to the right piece alone. The branch below is the mirror
            // case.
            if (nx.old == t0->upper1) {
                r.left->upper1 = nx.left;
                r.left->upper2 = nullptr;
                r.right->upper1 = nx.right;
                r.right->upper2 = t0->upper2;
                if (t0->upper2 != nullptr) t0->upper2->lower1 = r.right;
            } else if (nx.old == t0->upper2) {
                r.left->upper1 = t0->upper1;
                r.left->upper2 = nx.left;
                r.right->upper1 = nx.right;
                r.right->upper2 = nullptr;
                if (t0->upper1 != nullptr) t0->upper1->lower1 = r.left;
            } else {
                return pFail(b, "segment threading links");
            }
        } else if (!pLinkTop(t0, r.left, r.right)) {
            // Only the last step reaches the upper end of s, where the neighbours depend on the
            // tips.
            return pFail(b, "segment upper end links");
        }
        if (i > 0) {
            const SplitRecord& pv = b->splits[i - 1];
            // The same choice downward, against the step before; the first step has none and uses
            // pLinkBottom.
            if (pv.old == t0->lower1) {
                r.left->lower1 = pv.left;
                r.left->lower2 = nullptr;
                r.right->lower1 = pv.right;
                r.right->lower2 = t0->lower2;
                if (t0->lower2 != nullptr) t0->lower2->upper1 = r.right;
            } else if (pv.old == t0->lower2) {
                r.left->lower1 = t0->lower1;
                r.left->lower2 = pv.left;
                r.right->lower1 = pv.right;
                r.right->lower2 = nullptr;
                if (t0->lower1 != nullptr) t0->lower1->upper1 = r.left;
            } else {
                return pFail(b, "segment threading links");
            }
        } else if (!pLinkBottom(t0, r.left, r.right)) {
            return pFail(b, "segment lower end links");
        }
    }
    // The left and the right columns are merged separately from the bottom up. If two crossed
    // trapezoids have the same left side but different right sides, their left pieces become one
    // and their right pieces stay two.
    Trapezoid* lc = b->splits[0].left;
    Trapezoid* rc = b->splits[0].right;
    for (uint32_t i = 0; i < n; ++i) {
        SplitRecord& r = b->splits[i];
        if (i > 0) {
            lc = pMergeOrAdvance(b, lc, r.left);
            rc = pMergeOrAdvance(b, rc, r.right);
        }
        // The old leaf turns into a segment node in place, so its parents lead to the new pieces.
        QueryNodeContainer* node = r.old->leaf;
        node->kind = NODE_SEGMENT;
        node->trapezoid = nullptr;
        // The ends of whole are the first and last cut position, for which vertices exist;
        // pWritePathMap looks them up. An inner cut would serve no better as a dividing line.
        node->segment = whole;
        // After a merge several nodes name the same leaf, which is where the graph stops being a
        // tree.
        node->a = lc->leaf;
        node->b = rc->leaf;
        pFreeTrap(b, r.old);
    }
    return true;
}

// Makes both ends of s corner points by splitting the trapezoids that hold them, then cuts along
// s. A location slightly inside the segment is searched instead of the end itself, because an end
// is often a vertex where several trapezoids meet.
bool pInsertSub(Builder* b, const PathSegment* s, const PathSegment& whole) {
    double ax = s->x0, ay = s->y0, bx = s->x1, by = s->y1;
    // The trapezoid just below the upper end.
    Trapezoid* t = pLocate(b, ax + 0.1 * s->dx, ay + 0.1 * s->dy);
    // A tenth of the length can already reach into a lower trapezoid, so the walk climbs while the
    // next one still begins below the upper end. The guard stops it if the links run in a circle.
    for (uint32_t guard = 0; t != nullptr; ++guard) {
        if (guard > b->trapezoidIds) return pFail(b, "upper end walk");
        Trapezoid* n = pEnterUp(t, s);
        if (n == nullptr) break;
        if (!(n->bottomY < ay - kTol || (std::fabs(n->bottomY - ay) <= kTol && n->bottomX < ax)))
            break;
        t = n;
    }
    if (t == nullptr) return pFail(b, "upper end outside the plane");
    // An end that already is the top or bottom point needs no split; another one there would make
    // a trapezoid without height.
    if ((t->topX != ax || t->topY != ay) && (t->bottomX != ax || t->bottomY != ay))
        pSplit(b, t, ax, ay, nullptr, nullptr);
    // The trapezoid just above the lower end.
    t = pLocate(b, bx - 0.1 * s->dx, by - 0.1 * s->dy);
    // The same walk downward, found anew with pLocate because the split above may have freed t.
    for (uint32_t guard = 0; t != nullptr; ++guard) {
        if (guard > b->trapezoidIds) return pFail(b, "lower end walk");
        Trapezoid* n = pEnterDown(t, s);
        if (n == nullptr) break;
        if (!(n->topY > by + kTol || (std::fabs(n->topY - by) <= kTol && n->topX > bx))) break;
        t = n;
    }
    if (t == nullptr) return pFail(b, "lower end outside the plane");
    // Threading starts in the part above the lower end, hence the upper output.
    if ((t->bottomX != bx || t->bottomY != by) && (t->topX != bx || t->topY != by))
        pSplit(b, t, bx, by, &t, nullptr);
    return pThread(b, s, whole, t);
}

// Cuts one input segment with the BSP and inserts the parts from the upper end down. Fewer than
// two positions mean that earlier segments cover it, which is no failure.
bool pInsert(Builder* b, PathBsp* bsp, const PathSegment& segment, Array<PathBspPiece>* pieces) {
    PathSegment whole;
    pieces->Clear();
    PathBspInsert(bsp, segment, &whole, pieces);
    if (pieces->Count() < 2) return true;
    Array<double> px, py;
    for (const PathBspPiece& p : *pieces) {
        // The same formula as in PathBspInsert, with exact ends at 0 and 1, so the first and last
        // position agree with the ends of whole.
        double x = p.t == 0 ? segment.x0 : p.t == 1 ? segment.x1 : segment.x0 + p.t * segment.dx;
        double y = p.t == 0 ? segment.y0 : p.t == 1 ? segment.y1 : segment.y0 + p.t * segment.dy;
        // Must come before pAddVertex, whose key casts to 32 bits.
        if (!std::isfinite(x) || !std::isfinite(y) || !pVertexUsable(x, y))
            return pFail(b, "segment outside the coordinate range");
        // Positions marked as old already got their vertex from an earlier segment.
        if (p.newVertex) pAddVertex(b, x, y);
        px.Append(x);
        py.Append(y);
    }
    for (uint32_t i = 0; i + 1 < px.Count(); ++i) {
        // Different positions can round to the same coordinates; such a part has no direction and
        // is passed over.
        if (px[i] == px[i + 1] && py[i] == py[i + 1]) continue;
        PathSegment* s = b->store.New();
        *s = {px[i],
              py[i],
              px[i + 1],
              py[i + 1],
              px[i + 1] - px[i],
              py[i + 1] - py[i],
              segment.owner,
              segment.portal};
        if (!pInsertSub(b, s, whole)) return false;
    }
    return true;
}

// ---- Pruning ---------------------------------------------------------------------

bool pIsPortalSegment(const PathSegment* s) { return s != nullptr && s->portal != kNoPortal; }

// A trapezoid of exactly zero height with no second neighbour above or below can be bridged by
// joining its two neighbours. One with a portal side stays, as the portal's run may need it.
bool pDegenerate(const Trapezoid* t) {
    return t->topY == t->bottomY && t->upper2 == nullptr && t->lower2 == nullptr &&
           !pIsPortalSegment(t->leftSegment) && !pIsPortalSegment(t->rightSegment);
}

bool pDegenerateLeaf(const QueryNodeContainer* n) {
    return n != nullptr && n->kind == NODE_LEAF && pDegenerate(n->trapezoid);
}

// Collects each node reachable from the root once into all and clears the given marks on it. The
// order is that of a stack walk, so children do not always come before or after all their parents.
void pClearFlags(Builder* b, uint8_t mask, Array<QueryNodeContainer*>* all) {
    all->Clear();
    if (b->root == nullptr) return;
    Array<QueryNodeContainer*> stack;
    stack.Append(b->root);
    b->root->flags |= NODE_WALKED;
    while (stack.Count() != 0) {
        QueryNodeContainer* n = stack.Last();
        stack.SetCount(stack.Count() - 1);
        all->Append(n);
        if (n->kind != NODE_LEAF)
            for (QueryNodeContainer* c : {n->a, n->b})
                if (c != nullptr && !(c->flags & NODE_WALKED)) {
                    c->flags |= NODE_WALKED;
                    stack.Append(c);
                }
    }
    for (QueryNodeContainer* n : *all) n->flags &= static_cast<uint8_t>(~(mask | NODE_WALKED));
}

// Steps over trapezoids without height in one direction and returns the first proper leaf, or null
// when the links end.
QueryNodeContainer* pNonDegenerate(Trapezoid* t, bool down, uint32_t limit) {
    for (uint32_t i = 0; t != nullptr && i <= limit; ++i) {
        if (!pDegenerate(t)) return t->leaf;
        t = down ? t->lower1 : t->upper1;
    }
    return nullptr;
}

void pRemoveDegenerate(Builder* b) {
    Array<QueryNodeContainer*> all;
    // Bridging one trapezoid can empty a neighbour's second slot and so make that neighbour
    // removable; the passes go on until one finds nothing.
    for (uint32_t pass = 0; pass <= b->trapezoidIds; ++pass) {
        pClearFlags(b, NODE_VISITED, &all);
        Array<Trapezoid*> found;
        for (QueryNodeContainer* n : all) {
            if (n->kind == NODE_LEAF) {
                // The root is spared even as a lone leaf, so that the graph keeps an entry.
                if (n != b->root && pDegenerate(n->trapezoid) && !(n->flags & NODE_VISITED)) {
                    n->flags |= NODE_VISITED;
                    found.Append(n->trapezoid);
                }
                continue;
            }
            if (n->kind == NODE_SEGMENT) {
                // Beside a segment there is nothing to step to, so the child is simply dropped.
                if (pDegenerateLeaf(n->a)) n->a = nullptr;
                if (pDegenerateLeaf(n->b)) n->b = nullptr;
            } else {
                // A point above the node would land in a region without height, so the child is
                // moved to the next proper trapezoid below it; the lower child is moved upward in
                // the same way.
                if (pDegenerateLeaf(n->a))
                    n->a = pNonDegenerate(n->a->trapezoid, true, b->trapezoidIds);
                if (pDegenerateLeaf(n->b))
                    n->b = pNonDegenerate(n->b->trapezoid, false, b->trapezoidIds);
            }
        }
        if (found.Count() == 0) return;
        // Freed only after all nodes were looked at, since the loop above still reads these leaves
        // and trapezoids. The upper and lower neighbour are joined to each other.
        for (Trapezoid* d : found) {
            if (d->upper1 != nullptr)
                pReplace(&d->upper1->lower1, &d->upper1->lower2, d, d->lower1);
            if (d->lower1 != nullptr)
                pReplace(&d->lower1->upper1, &d->lower1->upper2, d, d->upper1);
            b->nodes.Delete(d->leaf);
            pFreeTrap(b, d);
        }
    }
}

// Keeps what the plane's points can reach and removes the rest from the graph and the list. Fails
// when nothing is left.
bool pRemoveUnreachable(Builder* b) {
    for (Trapezoid* t = b->first; t != nullptr; t = t->next) t->reached = 0;
    Array<Trapezoid*> queue;
    for (const PathBuildPoint& p : b->points) {
        Trapezoid* t = pLocate(b, p.x, p.y);
        if (t != nullptr && !t->reached) {
            t->reached = 1;
            queue.Append(t);
        }
    }
    // The array serves as the queue and grows while it is read. Links run only up and down, so the
    // flood does not pass through a side segment. All four links are followed, so no kept
    // trapezoid names one that is freed later.
    for (uint32_t i = 0; i < queue.Count(); ++i) {
        Trapezoid* t = queue[i];
        for (Trapezoid* n : {t->upper1, t->upper2, t->lower1, t->lower2})
            if (n != nullptr && !n->reached) {
                n->reached = 1;
                queue.Append(n);
            }
    }
    // Removable nodes, children before parents.
    Array<QueryNodeContainer*> all;
    pClearFlags(b, NODE_REMOVE | NODE_VISITED, &all);
    Array<QueryNodeContainer*> stack;
    stack.Append(b->root);
    // A node stays on the stack until both children are decided, and only then is it judged
    // itself.
    while (stack.Count() != 0) {
        QueryNodeContainer* n = stack.Last();
        if (n->kind == NODE_LEAF) {
            if (!n->trapezoid->reached) n->flags |= NODE_REMOVE;
            n->flags |= NODE_VISITED;
            stack.SetCount(stack.Count() - 1);
            continue;
        }
        bool pending = false;
        for (QueryNodeContainer* c : {n->a, n->b})
            if (c != nullptr && !(c->flags & NODE_VISITED)) {
                stack.Append(c);
                pending = true;
            }
        if (pending) continue;
        stack.SetCount(stack.Count() - 1);
        // A node with several parents can be on the stack more than once.
        if (n->flags & NODE_VISITED) continue;
        // An empty child counts as removable, so an inner node goes when neither side leads to a
        // kept leaf.
        bool ra = n->a == nullptr || (n->a->flags & NODE_REMOVE);
        bool rb = n->b == nullptr || (n->b->flags & NODE_REMOVE);
        if (ra && rb) n->flags |= NODE_REMOVE;
        n->flags |= NODE_VISITED;
    }
    if (b->root->flags & NODE_REMOVE) return pFail(b, "no point lies on the plane");
    // Kept nodes must let go of removed children before any node is freed; the test reads the
    // child's flags.
    for (QueryNodeContainer* n : all) {
        if (n->flags & NODE_REMOVE) continue;
        if (n->kind == NODE_LEAF) continue;
        if (n->a != nullptr && (n->a->flags & NODE_REMOVE)) n->a = nullptr;
        if (n->b != nullptr && (n->b->flags & NODE_REMOVE)) n->b = nullptr;
    }
    for (QueryNodeContainer* n : all) {
        if (!(n->flags & NODE_REMOVE)) continue;
        // The trapezoid goes first, as it is reached through the leaf.
        if (n->kind == NODE_LEAF) pFreeTrap(b, n->trapezoid);
        b->nodes.Delete(n);
    }
    // Trapezoids whose leaf no walk from the root reaches are unreachable too.
    for (Trapezoid* t = b->first; t != nullptr;) {
        Trapezoid* next = t->next;
        if (!t->reached) {
            b->nodes.Delete(t->leaf);
            pFreeTrap(b, t);
        }
        t = next;
    }
    return true;
}

// ---- Portals ---------------------------------------------------------------------

void pPushTag(Builder* b, Portal* p, int side, Trapezoid* t) {
    // Tags are put in front, so the list is in reverse order; pAttachPortals sorts the run later.
    TrapezoidTag* tag = b->tags.New();
    tag->trapezoid = t;
    tag->next = p->head[side];
    p->head[side] = tag;
    ++p->count[side];
}

void pReleaseSide(Builder* b, Portal* p, int side) {
    for (TrapezoidTag* t = p->head[side]; t != nullptr;) {
        TrapezoidTag* next = t->next;
        b->tags.Delete(t);
        t = next;
    }
    p->head[side] = nullptr;
    p->count[side] = 0;
}

// Clips the portal sides of a prop plane's trapezoids to the extent that the
// plane on the other side recorded for the portal: a side outside it loses
// its portal segment.
void pClipPortals(Builder* b) {
    for (Trapezoid* t = b->first; t != nullptr && !b->failed; t = t->next) {
        for (int side = 0; side < 2 && !b->failed; ++side) {
            // A reference to the side itself: setting it to null takes the portal away from this
            // trapezoid only, not from the shared segment.
            const PathSegment*& seg = side == 0 ? t->leftSegment : t->rightSegment;
            if (!pIsPortalSegment(seg) || seg->portal >= b->portals.Count()) continue;
            const Portal& p = b->portals[seg->portal];
            // The table is keyed by the plane that recorded the extent, so the lookup uses the
            // portal's other plane. A plane not built yet has no entry and the side is left as it
            // is.
            auto found = b->extents->find(uint32_t(p.otherPlane) << 16 | p.portalId);
            if (found == b->extents->end()) continue;
            const Extent e = found->second;
            // The common part of both heights. An extent from 20 to 80 on a trapezoid from 0 to
            // 100 gives 20 and 80: the middle part keeps the portal, the parts above 80 and below
            // 20 lose it.
            double lo = std::fmax(e.ly, t->bottomY), hi = std::fmin(e.uy, t->topY);
            if (lo > hi) {
                // The corner values worked out from the segment stay as they were.
                seg = nullptr;
                continue;
            }
            Trapezoid* keep = t;
            if (hi < keep->topY) {
                Trapezoid *up, *low;
                // pSplit makes a point node here, and pWritePathMap needs a vertex under the key
                // of that point.
                pAddVertex(b, e.ux, e.uy);
                pSplit(b, keep, e.ux, e.uy, &up, &low);
                (side == 0 ? up->leftSegment : up->rightSegment) = nullptr;
                if (up->lower2 != nullptr || low->lower2 != nullptr) pFail(b, "portal clipping");
                keep = low;
            }
            if (lo > keep->bottomY) {
                Trapezoid *up, *low;
                pAddVertex(b, e.lx, e.ly);
                pSplit(b, keep, e.lx, e.ly, &up, &low);
                (side == 0 ? low->leftSegment : low->rightSegment) = nullptr;
                if (up->lower2 != nullptr) pFail(b, "portal clipping");
                keep = up;
            }
            t = keep;
        }
    }
}

// Turns the portal segments on trapezoid sides into runs in portalList. It has to follow the
// pruning, so that the lists name only trapezoids that remain.
void pAttachPortals(Builder* b, const PathBuildPortal* in, uint32_t count) {
    b->portals.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        Portal p{};
        p.otherPlane = in[i].otherPlane;
        p.portalId = in[i].portalId;
        p.sides = in[i].sides;
        b->portals.Append(p);
    }
    // Plane 0 is built first and has no earlier extents to be clipped against.
    if (b->plane != 0) pClipPortals(b);
    for (Trapezoid* t = b->first; t != nullptr; t = t->next) {
        // Read after clipping, which may have taken the segment away.
        t->leftPortal = pIsPortalSegment(t->leftSegment) ? t->leftSegment->portal : kNoPortal;
        t->rightPortal = pIsPortalSegment(t->rightSegment) ? t->rightSegment->portal : kNoPortal;
        if (t->leftPortal != kNoPortal && t->leftPortal < b->portals.Count())
            pPushTag(b, &b->portals[t->leftPortal], 1, t);
        if (t->rightPortal != kNoPortal && t->rightPortal < b->portals.Count())
            pPushTag(b, &b->portals[t->rightPortal], 0, t);
    }
    for (uint32_t i = 0; i < b->portals.Count(); ++i) {
        Portal* p = &b->portals[i];
        // After a failure, whether from clipping or an earlier portal, the tags are only given
        // back to the pool.
        if (b->failed) {
            pReleaseSide(b, p, 0);
            pReleaseSide(b, p, 1);
            continue;
        }
        // Walkable ground on both sides of the line is allowed only for a portal that leads back
        // to its own plane; it is then split into two portals, one for each side.
        if (p->count[0] != 0 && p->count[1] != 0) {
            if (p->otherPlane != b->plane) {
                const Trapezoid* t = p->head[1]->trapezoid;
                LogPrintfA(2, "Failure: Dual-sided portal singleton at (%f, %f)", t->topLeftX,
                           t->topY);
                b->failed = true;
                pReleaseSide(b, p, 0);
                pReleaseSide(b, p, 1);
                continue;
            }
            // The new index must stay below 0xFFFF, which means no portal.
            if (b->portals.Count() >= kNoPortal) {
                pFail(b, "too many portals");
                continue;
            }
            // The copy takes the left-side list and the original keeps the right-side list, so no
            // tag belongs to both.
            Portal copy = *p;
            copy.count[0] = 0;
            copy.head[0] = nullptr;
            p->count[1] = 0;
            p->head[1] = nullptr;
            // Bit 1 goes with side 0 and bit 2 with side 1. When just one of them is set, the half
            // for the other side gets the value 4 instead.
            uint32_t bits = p->sides & 3;
            if (bits == 1) copy.sides = 4;
            if (bits == 2) p->sides = 4;
            uint16_t index = static_cast<uint16_t>(b->portals.Count());
            // These trapezoids still name the original portal.
            for (TrapezoidTag* t = copy.head[1]; t != nullptr; t = t->next)
                t->trapezoid->leftPortal = index;
            // Append can move the array, so p is fetched again.
            b->portals.Append(copy);
            p = &b->portals[i];
            // The original is handled again, now with one side. At index 0 the unsigned value
            // wraps round and the loop's increment brings it back to 0.
            --i;
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            if (p->count[side] == 0) continue;
            uint32_t start = b->portalList.Count();
            for (TrapezoidTag* t = p->head[side]; t != nullptr; t = t->next)
                b->portalList.Append(t->trapezoid);
            pReleaseSide(b, p, side);
            uint32_t n = b->portalList.Count() - start;
            Trapezoid** run = b->portalList.Data() + start;
            if (n >= 2) {
                // Insertion sort from top to bottom; on equal height the greater x of the top
                // point comes first.
                for (uint32_t a = 1; a < n; ++a) {
                    Trapezoid* v = run[a];
                    uint32_t j = a;
                    for (; j > 0; --j) {
                        const Trapezoid* u = run[j - 1];
                        if (u->topY > v->topY || (u->topY == v->topY && u->topX >= v->topX)) break;
                        run[j] = run[j - 1];
                    }
                    run[j] = v;
                }
                // A run must be unbroken. Heights 100 to 80, 80 to 50 and 40 to 10 leave the first
                // two, because 40 does not meet 50.
                for (uint32_t a = 1; a < n; ++a)
                    if (std::fabs(run[a]->topY - run[a - 1]->bottomY) > kTol) {
                        n = a;
                        break;
                    }
                b->portalList.SetCount(start + n);
            }
            // Count and start are written as 16-bit values.
            if (n >= kMaxRun || start + n > 0xFFFF) {
                pFail(b, "portal run too long");
                break;
            }
            p->count[side] = n;
            p->start[side] = start;
            // Records how far the portal reaches on this plane, from the top of the first to the
            // bottom of the last trapezoid, for pClipPortals of a later plane.
            if (p->otherPlane != b->plane) {
                const Trapezoid* f = b->portalList[start];
                const Trapezoid* l = b->portalList[start + n - 1];
                Extent e{side == 1 ? f->topLeftX : f->topRightX, f->topY,
                         side == 1 ? l->bottomLeftX : l->bottomRightX, l->bottomY};
                (*b->extents)[uint32_t(b->plane) << 16 | p->portalId] = e;
            }
        }
    }
}

// ---- Output ----------------------------------------------------------------------

uint32_t pSection(uint32_t mode, uint32_t tag, Array<uint8_t>* out) {
    // Writes the tag with length 0 and returns the place for MsChunkPatchLength, to be called once
    // the payload is complete.
    uint32_t at = 0;
    MsChunkWriteTag(mode, tag, 0, &at, *out);
    return at;
}

float pF32(double v) { return static_cast<float>(v); }

// Looks a point up by its 0.01 cell; false when no vertex was added there. The range test comes
// first because of the casts in pVertexKey.
bool pVertexRef(const Builder* b, double x, double y, uint32_t* out) {
    if (!pVertexUsable(x, y)) return false;
    auto it = b->vertexIndex.find(pVertexKey(x, y));
    if (it == b->vertexIndex.end()) return false;
    *out = it->second;
    return true;
}

uint32_t pRef(const QueryNodeContainer* n) { return n == nullptr ? kNoIndex : n->id; }

// Numbers nodes and trapezoids, then writes the sections. All references are indices, so numbering
// must be finished before the first section and nothing may be freed in between. A failure does
// not stop the writing; it shows in the result.
bool pWritePathMap(Builder* b, uint32_t mode, Array<uint8_t>* out) {
    // Numbering: depth first from the root, the second child first.
    Array<QueryNodeContainer*> all, seg, pnt, leaf;
    pClearFlags(b, NODE_NUMBERED, &all);
    Array<QueryNodeContainer*> stack;
    stack.Append(b->root);
    while (stack.Count() != 0) {
        QueryNodeContainer* n = stack.Last();
        stack.SetCount(stack.Count() - 1);
        // A shared node is pushed once for each parent and numbered at the first visit.
        if (n->flags & NODE_NUMBERED) continue;
        n->flags |= NODE_NUMBERED;
        if (n->kind == NODE_SEGMENT) {
            // Each kind counts from 0 and the top two bits tell the kind: the third point node
            // gets 0x40000002. The root is taken first and so has index 0 of its kind.
            n->id = seg.Count();
            seg.Append(n);
        } else if (n->kind == NODE_POINT) {
            n->id = 0x40000000u + pnt.Count();
            pnt.Append(n);
        } else {
            n->id = 0x80000000u + leaf.Count();
            leaf.Append(n);
        }
        if (n->kind != NODE_LEAF)
            for (QueryNodeContainer* c : {n->a, n->b})
                if (c != nullptr) stack.Append(c);
    }
    uint32_t trapCount = 0;
    // The same list order in which section 2 writes the trapezoids, so the index is the position
    // there.
    for (Trapezoid* t = b->first; t != nullptr; t = t->next) t->outIndex = trapCount++;
    ByteWriter w(out);
    uint32_t at = pSection(mode, 0, out);
    const uint32_t counts[8] = {b->points.Count(),  b->vertices.Count(),  trapCount,
                                seg.Count(),        pnt.Count(),          leaf.Count(),
                                b->portals.Count(), b->portalList.Count()};
    for (uint32_t c : counts) w.U32(c);
    MsChunkPatchLength(mode, at, *out);
    // Tag 11's length counts 16 bytes a seed over a payload of 8.
    MsChunkWriteTag(mode, 11, 16 * b->points.Count(), nullptr, *out);
    for (const PathBuildPoint& p : b->points) {
        w.F32(pF32(p.x));
        w.F32(pF32(p.y));
    }
    at = pSection(mode, 1, out);
    for (const CVertex& v : b->vertices) {
        w.F32(pF32(v.x));
        w.F32(pF32(v.y));
    }
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 2, out);
    bool infinite = false;
    for (Trapezoid* t = b->first; t != nullptr; t = t->next) {
        for (Trapezoid* n : {t->upper1, t->upper2, t->lower1, t->lower2})
            w.U32(n ? n->outIndex : kNoIndex);
        w.U16(t->leftPortal);
        w.U16(t->rightPortal);
        float tl = pF32(t->topLeftX), tr = pF32(t->topRightX), ty = pF32(t->topY);
        float bl = pF32(t->bottomLeftX), br = pF32(t->bottomRightX), by = pF32(t->bottomY);
        // Sides worked out with rounding can cross slightly; the region is then made to have no
        // width or height rather than a negative one.
        if (tr < tl) tr = tl;
        if (br < bl) br = bl;
        if (ty < by) ty = by;
        // The sum is NaN when one of the values is. Infinite bounds remain where a trapezoid is
        // open to the outside, so a point that reaches beyond a closed outline fails the plane.
        if (std::isinf(tl) || std::isinf(bl) || std::isinf(tr) || std::isinf(br) ||
            std::isinf(ty) || std::isinf(by) || std::isnan(tl + tr + ty + bl + br + by))
            infinite = true;
        for (float f : {ty, by, tl, tr, bl, br}) w.F32(f);
    }
    MsChunkPatchLength(mode, at, *out);
    if (infinite) {
        LogPrintfA(2, "Failure: Infinite trapezoid bounds");
        b->failed = true;
    }
    at = pSection(mode, 3, out);
    // The kind is enough to find the root, as its index within the kind is 0.
    w.U8(b->root->kind);
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 4, out);
    for (const QueryNodeContainer* n : seg) {
        uint32_t va, vb;
        // The ends come from whole in pThread, whose vertices were added or shared with an earlier
        // segment. Index 0 only fills the place after a failure.
        if (!pVertexRef(b, n->segment.x0, n->segment.y0, &va) ||
            !pVertexRef(b, n->segment.x1, n->segment.y1, &vb)) {
            pFail(b, "segment node without its vertices");
            va = vb = 0;
        }
        w.U32(va);
        w.U32(vb);
        w.U32(pRef(n->a));
        w.U32(pRef(n->b));
    }
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 5, out);
    for (const QueryNodeContainer* n : pnt) {
        uint32_t v;
        if (!pVertexRef(b, n->x, n->y, &v)) {
            pFail(b, "point node without its vertex");
            v = 0;
        }
        w.U32(v);
        w.U32(pRef(n->a));
        w.U32(pRef(n->b));
    }
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 6, out);
    // Written in the order in which the leaves were numbered, so a leaf's number leads to its
    // trapezoid.
    for (const QueryNodeContainer* n : leaf) w.U32(n->trapezoid->outIndex);
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 10, out);
    for (const Trapezoid* t : b->portalList) w.U32(t->outIndex);
    MsChunkPatchLength(mode, at, *out);
    at = pSection(mode, 9, out);
    for (const Portal& p : b->portals) {
        // At most one side has entries; a portal without trapezoids is written with count 0 and
        // start 0, so the indices of the others stay valid.
        int side = p.count[0] != 0 ? 0 : 1;
        w.U16(p.count[side]);
        w.U16(p.count[side] ? p.start[side] : 0);
        w.U16(p.otherPlane);
        w.U16(p.portalId);
        w.U8(p.sides);
    }
    MsChunkPatchLength(mode, at, *out);
    return !b->failed;
}

// Builds one plane: insert all segments, remove regions without height, remove what no point
// reaches, attach the portals, write. Each step relies on the ones before it. On failure out may
// hold a partial map.
bool pBuildPlane(Builder* b, const PathSegment* segments, uint32_t segmentCount,
                 const PathBuildPortal* portals, uint32_t portalCount, const PathBuildPoint* points,
                 uint32_t pointCount, uint32_t mode, Array<uint8_t>* out) {
    // The start is one trapezoid that covers the whole plane, with no sides and infinite heights.
    Trapezoid* t0 = pNewTrap(b);
    t0->topLeftX = t0->bottomLeftX = -INFINITY;
    t0->topRightX = t0->bottomRightX = INFINITY;
    t0->topX = t0->topY = INFINITY;
    t0->bottomX = t0->bottomY = -INFINITY;
    // Set only here: later steps rewrite this leaf in place, so the root pointer stays right.
    b->root = t0->leaf;
    PathBsp* bsp = PathBspCreate();
    Array<PathBspPiece> pieces;
    for (uint32_t i = 0; i < segmentCount && !b->failed; ++i) pInsert(b, bsp, segments[i], &pieces);
    // Destroyed before the failure test, so that both ways out release it.
    PathBspDestroy(bsp);
    if (b->failed) return false;
    for (uint32_t i = 0; i < pointCount; ++i) b->points.Append(points[i]);
    pRemoveDegenerate(b);
    if (!pRemoveUnreachable(b)) return false;
    pAttachPortals(b, portals, portalCount);
    if (b->failed) return false;
    return pWritePathMap(b, mode, out);
}

}  // namespace

// Builds the planes in order and shares the portal extents between them. On failure the output is
// not taken back.
uint32_t BuildPathMaps(uint32_t mode, uint32_t expectedPlanes, const Array<PathSegment>& segments,
                       const Array<PathBuildPortal>& portals, const Array<PathBuildPoint>& points,
                       Array<uint8_t>* out) {
    // The count of maps is not known yet: a 0 holds its place and is overwritten at the end, also
    // after a failure. The offset is kept instead of a pointer because the array grows.
    uint32_t countAt = out->Count();
    ByteWriter(out).U32(0);
    ExtentTable extents;
    // The import links each portal to the first portal that an earlier (or
    // the same) plane listed under its key, and refuses a second link: the
    // build refuses such portal sets instead of writing them.
    std::unordered_map<uint32_t, bool> links;
    uint32_t farthestPlane = 0;
    uint32_t built = 0, si = 0, pi = 0, qi = 0;
    bool ok = true;
    // Planes must follow each other without a gap: with owners 0, 0, 2 the test for plane 1 fails.
    // The loop ends with the segments, so portals or points of a later plane are not looked at.
    for (uint32_t plane = 0; si < segments.Count(); ++plane) {
        if (segments[si].owner != plane) {
            // The preparation groups segments by ascending plane.
            LogPrintfA(2, "Failed to build path map for map index %d", int(plane));
            ok = false;
            break;
        }
        // The loops below step over portals and points of lower planes, then take those of this
        // plane; p0 and q0 are set again after the first step.
        uint32_t s0 = si, p0 = pi, q0 = qi;
        while (si < segments.Count() && segments[si].owner == plane) ++si;
        while (pi < portals.Count() && portals[pi].owner < plane) ++pi;
        p0 = pi;
        while (pi < portals.Count() && portals[pi].owner == plane) ++pi;
        while (qi < points.Count() && points[qi].owner < plane) ++qi;
        q0 = qi;
        while (qi < points.Count() && points[qi].owner == plane) ++qi;
        // A new builder for each plane, so no trapezoid or vertex is carried over; only the
        // extents are.
        Builder b;
        b.plane = plane;
        b.extents = &extents;
        if (!pBuildPlane(&b, segments.Data() + s0, si - s0, portals.Data() + p0, pi - p0,
                         points.Data() + q0, qi - q0, mode, out)) {
            LogPrintfA(2, "Failed to build path map for map index %d", int(plane));
            ok = false;
            break;
        }
        bool linksOk = true;
        for (const Portal& p : b.portals) {
            // Looks for the portal on the other side. For plane 3 and a portal 5 that leads back
            // to plane 3 the key is 3 << 16 | 5 = 196613: the first half finds nothing and is
            // entered as unlinked, the second half finds it and links both.
            auto partner = links.find(uint32_t(p.otherPlane) << 16 | p.portalId);
            bool linked = false;
            if (partner != links.end()) {
                if (partner->second) linksOk = false;
                partner->second = linked = true;
            }
            // emplace keeps an entry that already exists, so the first portal under a key stands
            // for it.
            links.emplace(plane << 16 | p.portalId, linked);
            if (p.otherPlane > farthestPlane) farthestPlane = p.otherPlane;
        }
        if (!linksOk) {
            LogPrintfA(2, "Failure: a portal of plane %u meets a portal linked already", plane);
            LogPrintfA(2, "Failed to build path map for map index %d", int(plane));
            ok = false;
            break;
        }
        ++built;
    }
    ByteStore32(out->Data() + countAt, built);
    // Planes are numbered from 0, so with 3 maps built a portal may lead to plane 2 at most.
    if (ok && built != 0 && farthestPlane >= built) {
        LogPrintfA(2, "Failure: a portal leads to plane %u of %u", farthestPlane, built);
        ok = false;
    }
    if (ok && built < expectedPlanes) {
        LogPrintfA(2,
                   "This map has %u pathable props but only %u pathing maps were built. This can "
                   "happen when there are props that have nothing but degenerate pathing "
                   "segments. Check for props that have been placed in ways that would "
                   "invalidate their pathing.  For example a horizontal walkable plane that has "
                   "been rotated making it vertical would cause this error.Check MapEdit.log for "
                   "the locations of the degenerate pathing data.",
                   expectedPlanes, built);
        ok = false;
    }
    return ok ? 1 : 0;
}
