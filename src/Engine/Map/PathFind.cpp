// Point location over the query graphs and the best-first search over
// trapezoids; the route's corners come from the funnel walk.

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/PathData.h"
#include "client/core/EvtApi.h"

namespace {

// Both query-graph walks count each pop, null entries included, and give up on the 50000th, so at
// most 49999 entries are handled.
constexpr uint32_t kWalkLimit = 50000;
// The reach of the tolerant lookup, in map units. The walk compares it with plain distances, while
// leaves compare it squared (2500) because trapezoid distances stay squared.
constexpr float kBuffer = 50.0f;

float pFastSqrt(float x) {
    MathFastSqrt(&x);
    return x;
}
float pFastRecip(float x) {
    MathFastRecip(&x);
    return x;
}
float pFastRsqrt(float x) {
    MathFastRsqrt(&x);
    return x;
}

float pClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared distance from p to the segment a-b. A zero-length segment, or a projection before a,
// leaves a as the nearest point. With p (3,4), a (0,0) and b (2,0), t is 6/4 = 1.5, so b is used
// and the result is 1 + 16 = 17.
float pSegmentDistSq(float px, float py, float ax, float ay, float bx, float by) {
    float ex = bx - ax, ey = by - ay;
    float lenSq = ex * ex + ey * ey;
    float cx = ax, cy = ay;
    if (lenSq > 0.0f) {
        float t = ((px - ax) * ex + (py - ay) * ey) * pFastRecip(lenSq);
        if (t > 1.0f) {
            cx = bx;
            cy = by;
        } else if (t >= 0.0f) {
            cx = ax + t * ex;
            cy = ay + t * ey;
        }
    }
    float dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy;
}

// The nearest point of the segment a-b to p, exactly.
void pNearestOnSegment(float px, float py, float ax, float ay, float bx, float by, float* ox,
                       float* oy) {
    float ex = bx - ax, ey = by - ay;
    float lenSq = ex * ex + ey * ey;
    float t = lenSq > 0.0f ? ((px - ax) * ex + (py - ay) * ey) / lenSq : 0.0f;
    t = pClamp(t, 0.0f, 1.0f);
    *ox = ax + t * ex;
    *oy = ay + t * ey;
}

// Moves p onto the nearest point of t's outline, the top and bottom ends
// pulled 0.01 inward.
void pMoveInto(const Trapezoid* t, float px, float py, float* ox, float* oy) {
    float tl = t->topLeftX, tr = t->topRightX, bl = t->bottomLeftX, br = t->bottomRightX;
    // An end narrower than 0.02 keeps its corners, since pulling both inward would make them
    // cross. An end from 10 to 20 becomes 10.01 to 19.99.
    if (tr - tl >= 0.02f) {
        tl += 0.01f;
        tr -= 0.01f;
    }
    if (br - bl >= 0.02f) {
        bl += 0.01f;
        br -= 0.01f;
    }
    ASSERT(tr >= tl && br >= bl);
    float best = INFINITY;
    auto consider = [&](float cx, float cy) {
        float dx = px - cx, dy = py - cy;
        float d = dx * dx + dy * dy;
        // The comparison is strict, so on a tie the earlier candidate stays: top, then bottom,
        // then the right and left sides.
        if (d < best) {
            best = d;
            *ox = cx;
            *oy = cy;
        }
    };
    consider(pClamp(px, tl, tr), t->topY);
    consider(pClamp(px, bl, br), t->bottomY);
    float cx, cy;
    pNearestOnSegment(px, py, tr, t->topY, br, t->bottomY, &cx, &cy);
    consider(cx, cy);
    pNearestOnSegment(px, py, tl, t->topY, bl, t->bottomY, &cx, &cy);
    consider(cx, cy);
}

void pPush(PathContext* c, const QueryNode* n) { c->walkStack.Append(n); }

// Remaining estimate from U to the goal.
float pEstimate(const PathPoint& g, const Trapezoid* u) {
    float xt = pClamp(g.x, u->topLeftX, u->topRightX);
    float xb = pClamp(g.x, u->bottomLeftX, u->bottomRightX);
    float dtx = g.x - xt, dty = g.y - u->topY, dbx = g.x - xb, dby = g.y - u->bottomY;
    float h = std::fmin(pFastSqrt(dtx * dtx + dty * dty), pFastSqrt(dbx * dbx + dby * dby));
    if (u->bottomY <= g.y && g.y <= u->topY) h -= 0.01f;
    return h;
}

// What stays fixed during one search. A step whose accumulated cost reaches maxLength is dropped
// in pRelax.
struct Search {
    PathContext* ctx;
    PathPoint goal;
    float maxLength;
};

// Offers u a route that enters it at (x, y) coming from the given node. Each trapezoid has at most
// one node per search, found through trapezoidWords by id, so a better route overwrites the old
// one. Callers must filter out closed trapezoids first, because this clears the closed flag and
// queues the node again.
void pRelax(Search* s, PathNode* from, float x, float y, uint32_t plane, const Trapezoid* u) {
    PathContext* c = s->ctx;
    float ex = x - from->entryX, ey = y - from->entryY;
    float cost = from->cost + pFastSqrt(ex * ex + ey * ey);
    // Written as a negated comparison so that a NaN cost is rejected as well.
    if (!(cost < s->maxLength)) return;
    // The total is negated so that a shorter estimated route has the greater key. From cost 100, a
    // step of (30,40) gives 150; with an estimate of 20 the key is -170, which replaces a stored
    // -180 but not a stored -160.
    float key = -(cost + pEstimate(s->goal, u));
    PathNode* node = c->trapezoidWords[u->id];
    if (node != nullptr) {
        if (node->key > key) return;
        // The node has to leave the queue before its key changes, since the queue is ordered by
        // that key. It goes back in once all fields are written.
        if (c->queue.Contains(node)) c->queue.Remove(node);
    } else {
        node = c->nodePool.New();
        c->trapezoidWords[u->id] = node;
        // Listing the new node here is what lets pRelease find it, clear its slot and return it to
        // the pool.
        c->nodes.Append(node);
    }
    node->closed = 0;
    node->cost = cost;
    node->key = key;
    node->link = from;
    node->entryX = x;
    node->entryY = y;
    node->entryPlane = plane;
    node->trapezoid = u;
    c->queue.Insert(node);
}

bool pOpenOrUnseen(const PathContext* c, const Trapezoid* u) {
    const PathNode* n = c->trapezoidWords[u->id];
    return n == nullptr || !n->closed;
}

// Steps from n into a trapezoid directly above or below on the same plane. The crossing is limited
// to the x range that both facing edges share.
void pExpandEdge(Search* s, PathNode* n, const Trapezoid* u, bool up) {
    const Trapezoid* t = n->trapezoid;
    float left, right, y;
    if (up) {
        left = std::fmax(t->topLeftX, u->bottomLeftX);
        right = std::fmin(t->topRightX, u->bottomRightX);
        y = u->bottomY;
    } else {
        left = std::fmax(t->bottomLeftX, u->topLeftX);
        right = std::fmin(t->bottomRightX, u->topRightX);
        y = u->topY;
    }
    const PathPoint& g = s->goal;
    float x = 0.0f;
    bool done = false;
    if (g.y != n->entryY) {
        // Crosses where the straight line from the entry point to the goal meets the edge. From
        // (0,0) towards (10,20), an edge at y = 5 gives tt = 0.25 and x = 2.5, then clamped to the
        // shared range.
        float tt = (y - n->entryY) * pFastRecip(g.y - n->entryY);
        if (tt >= 0.0f) {
            x = n->entryX + tt * (g.x - n->entryX);
            if (x < left) x = left;
            if (x > right) x = right;
            done = true;
        }
    }
    if (!done) {
        auto clamp = [&](float v) { return std::fmin(right, std::fmax(left, v)); };
        const float tenth = 1.0f - 0.9f;
        // Used when the goal is level with the entry point or lies away from this edge, so the
        // line gives no usable crossing. The point stays near the entry: clamped values 2 and 10
        // give 0.9 * 2 + 0.1 * 10 = 2.8.
        x = 0.9f * clamp(n->entryX) + tenth * clamp(g.x);
    }
    pRelax(s, n, x, y, n->entryPlane, u);
}

// Steps from n through a side portal into the trapezoids of the linked portal's run. Unlike the
// edge case, one portal can lead to several neighbours, and the new node takes the linked portal's
// plane.
void pExpandPortal(Search* s, PathNode* n, uint16_t index, bool leftSide) {
    PathContext* c = s->ctx;
    const PathMap* m = IPath::GetMap(c, n->entryPlane);
    if (index == PATH_NO_PORTAL || m == nullptr || index >= m->portalCount) return;
    const PathPortal* portal = &m->portals[index];
    if ((portal->sides & PATH_PORTAL_NO_SEARCH) || IPath::PlaneClosed(c, portal->otherPlane) ||
        portal->linked == nullptr)
        return;
    const PathPortal* linked = portal->linked;
    const Trapezoid* t = n->trapezoid;
    const PathPoint& g = s->goal;
    for (uint32_t i = 0; i < linked->runLength; ++i) {
        const Trapezoid* u = linked->run[i];
        const PathNode* un = c->trapezoidWords[u->id];
        if (un != nullptr && un->closed) continue;
        Vector2 p, q;
        // p and q are the top and bottom of the height both sides share: the lower top and the
        // higher bottom. For t's left side it is u's right side that faces it. With t from 0 to 10
        // and u from 4 to 20, p is t's corner at 10 and q is u's corner at 4.
        if (leftSide) {
            p = t->topY < u->topY ? Vector2{t->topLeftX, t->topY} : Vector2{u->topRightX, u->topY};
            q = t->bottomY <= u->bottomY ? Vector2{u->bottomRightX, u->bottomY}
                                         : Vector2{t->bottomLeftX, t->bottomY};
        } else {
            p = t->topY < u->topY ? Vector2{t->topRightX, t->topY} : Vector2{u->topLeftX, u->topY};
            q = t->bottomY <= u->bottomY ? Vector2{u->bottomLeftX, u->bottomY}
                                         : Vector2{t->bottomRightX, t->bottomY};
        }
        // Heights that do not overlap put p below q. Meeting at a single height is allowed, and
        // then d may be zero.
        if (!(p.y >= q.y)) continue;
        Vector2 d = q - p;
        Vector2 e = {n->entryX, n->entryY};
        Vector2 toGoal = Vector2{g.x, g.y} - e;
        float su = 0.0f, ss = 0.0f;
        Vector2 x;
        // ss is the position along p-q where the line to the goal crosses it, 0 at p and 1 at q.
        // Values past q are cut back to q; parallel lines or a crossing before p use the
        // projection below.
        if (MathLineIntersect(e, toGoal, p, d, &su, &ss) && ss >= 0.0f) {
            x = p + std::fmin(ss, 1.0f) * d;
        } else {
            float lenSq = d.x * d.x + d.y * d.y;
            // A zero inverse for an empty span makes both projections 0, so the crossing is p
            // itself and nothing divides by zero.
            float inv = lenSq > 0.0f ? pFastRecip(lenSq) : 0.0f;
            float se = pClamp(((e.x - p.x) * d.x + (e.y - p.y) * d.y) * inv, 0.0f, 1.0f);
            float sg = pClamp(((g.x - p.x) * d.x + (g.y - p.y) * d.y) * inv, 0.0f, 1.0f);
            const float tenth = 1.0f - 0.9f;
            x = p + (0.9f * se + tenth * sg) * d;
        }
        pRelax(s, n, x.x, x.y, linked->plane, u);
    }
}

// During the search, links lead from a node back to the one it was reached from. This turns them
// in place, so the chain then runs from the start to the given end node. The next link must be
// saved before it is overwritten.
void pReverse(PathNode* end) {
    ASSERT(end != nullptr);
    PathNode* prev = nullptr;
    PathNode* node = end;
    while (node != nullptr) {
        PathNode* next = node->link;
        node->link = prev;
        prev = node;
        node = next;
    }
}

// Brings the context back to its state between searches: empty queue, no nodes and null slots for
// the trapezoids visited. Every way out of PathFindSearch after the first node is made has to pass
// through here, or the next search would find stale nodes.
void pRelease(PathContext* c) {
    // Emptied from the end, so the heap keeps its block for the next search.
    for (uint32_t i = c->queue.Count(); i > 0; --i) c->queue.RemoveAt(i - 1);
    for (PathNode* n : c->nodes) {
        // The id is read through the node, so the slot must be cleared before the node is deleted.
        c->trapezoidWords[n->trapezoid->id] = nullptr;
        c->nodePool.Delete(n);
    }
    c->nodes.Clear();
}

}  // namespace

const PathMap* IPath::GetMap(const PathContext* context, uint32_t plane) {
    const PathData* d = context->data;
    return plane < d->maps.Count() ? &d->maps[plane] : nullptr;
}

// A plane with no entry in planeFlags counts as closed.
bool IPath::PlaneClosed(const PathContext* context, uint32_t plane) {
    return plane >= context->planeFlags.Count() ||
           (context->planeFlags[plane] & PATH_PLANE_CLOSED) != 0;
}

// Outside an event context (tools, tests) nothing is replayed.
bool IPath::Quiet() { return EvtGetContextOrNull() != nullptr && EvtIsPlayback() != 0; }

uint32_t IPath::FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Points on the top or bottom edge are outside, while points on the slanted sides are inside. The
// two cross products give the side of each slanted edge. With the top at 10, the bottom at 0 and a
// left edge from x 2 down to x 0, the point (1,5) gives 10 - 10 = 0 and passes.
bool IPath::PointInTrapezoid(const Trapezoid* t, float x, float y) {
    if (!(t->bottomY < y && y < t->topY)) return false;
    float left =
        (t->bottomLeftX - t->topLeftX) * (y - t->topY) - (x - t->topLeftX) * (t->bottomY - t->topY);
    float right = (t->bottomRightX - t->topRightX) * (y - t->topY) -
                  (x - t->topRightX) * (t->bottomY - t->topY);
    return left >= 0.0f && right <= 0.0f;
}

// Also gives zero, up to rounding, for points on the top and bottom edges, which PointInTrapezoid
// rejects, because the edge distances are measured too.
float IPath::TrapezoidDistSq(const Trapezoid* t, float x, float y) {
    if (PointInTrapezoid(t, x, y)) return 0.0f;
    float d = pSegmentDistSq(x, y, t->topLeftX, t->topY, t->topRightX, t->topY);
    d = std::fmin(d, pSegmentDistSq(x, y, t->topRightX, t->topY, t->bottomRightX, t->bottomY));
    d = std::fmin(d, pSegmentDistSq(x, y, t->bottomRightX, t->bottomY, t->bottomLeftX, t->bottomY));
    d = std::fmin(d, pSegmentDistSq(x, y, t->bottomLeftX, t->bottomY, t->topLeftX, t->topY));
    return d;
}

// Exact lookup: walks the query graph with an explicit stack and returns the first leaf reached.
// When p lies exactly on a dividing point or segment both sides are pushed, and the second is
// tried only if the first ends in null entries. Leftover entries are harmless, as each walk clears
// the stack at its start.
const Trapezoid* FindTrapezoid(PathContext* context, const MapPoint& p) {
    const PathMap* m = IPath::GetMap(context, p.plane);
    if (m == nullptr) return nullptr;
    context->walkStack.Clear();
    pPush(context, m->root);
    uint32_t steps = 0;
    while (!context->walkStack.Empty()) {
        if (++steps >= kWalkLimit) {
            if (!IPath::Quiet()) LogPrintfA(1, "Path: FindTrapezoid loop count exceeded");
            return nullptr;
        }
        const QueryNode* n = context->walkStack.Pop();
        if (n == nullptr) continue;
        if (n->kind == QUERY_LEAF) return static_cast<const QueryLeaf*>(n)->trapezoid;
        if (n->kind == QUERY_POINT) {
            const QueryPointNode* pn = static_cast<const QueryPointNode*>(n);
            float d = p.y - pn->y;
            // Points at equal height are ordered by x, so only a point equal in both coordinates
            // takes both branches.
            if (d == 0.0f) d = p.x - pn->x;
            if (d > 0.0f) {
                pPush(context, pn->above);
            } else if (d < 0.0f) {
                pPush(context, pn->below);
            } else {
                pPush(context, pn->below);
                pPush(context, pn->above);
            }
        } else {
            const QuerySegmentNode* sn = static_cast<const QuerySegmentNode*>(n);
            // The sign of the cross product picks the side. For a segment at (5,20) with direction
            // (0,-10), the point (8,15) gives 0 + 30, which is positive and goes right.
            float c = (p.y - sn->y) * sn->dx - (p.x - sn->x) * sn->dy;
            if (c > 0.0f) {
                pPush(context, sn->right);
            } else if (c < 0.0f) {
                pPush(context, sn->left);
            } else {
                pPush(context, sn->left);
                pPush(context, sn->right);
            }
        }
    }
    return nullptr;
}

// Tolerant lookup: visits both sides of any divider within kBuffer and keeps the nearest leaf
// closer than that. A leaf at distance zero ends the walk at once, since nothing can beat it.
const Trapezoid* FindBufferTrapezoid(PathContext* context, const MapPoint& p) {
    const PathMap* m = IPath::GetMap(context, p.plane);
    if (m == nullptr) return nullptr;
    ASSERT(context->idCache.Count() == 0);
    context->walkStack.Clear();
    pPush(context, m->root);
    float best = INFINITY;
    const Trapezoid* result = nullptr;
    uint32_t steps = 0;
    while (!context->walkStack.Empty()) {
        if (++steps >= kWalkLimit) {
            if (!IPath::Quiet()) LogPrintfA(1, "Path: FindBufferTrapezoid loop count exceeded");
            result = nullptr;
            // Leaves the loop rather than returning, because idCache must be emptied below for the
            // assertion at the top of the next call to hold.
            break;
        }
        const QueryNode* n = context->walkStack.Pop();
        // Taking both branches can reach a shared node by several paths; idCache holds the ids
        // already seen so each is expanded once.
        if (n == nullptr || context->idCache.Contains(n->id)) continue;
        context->idCache.AddList(1, &n->id);
        if (n->kind == QUERY_LEAF) {
            const Trapezoid* t = static_cast<const QueryLeaf*>(n)->trapezoid;
            float s = IPath::TrapezoidDistSq(t, p.x, p.y);
            if (s == 0.0f) {
                result = t;
                break;
            }
            if (s < best && s < kBuffer * kBuffer) {
                best = s;
                result = t;
            }
        } else if (n->kind == QUERY_POINT) {
            const QueryPointNode* pn = static_cast<const QueryPointNode*>(n);
            float d = p.y - pn->y;
            if (d <= kBuffer) {
                pPush(context, pn->below);
                if (d >= -kBuffer) pPush(context, pn->above);
            } else {
                pPush(context, pn->above);
            }
        } else {
            const QuerySegmentNode* sn = static_cast<const QuerySegmentNode*>(n);
            float c = (p.y - sn->y) * sn->dx - (p.x - sn->x) * sn->dy;
            float lenSq = sn->dx * sn->dx + sn->dy * sn->dy;
            // Dividing by the segment's length turns the cross product into a signed distance.
            // With direction (0,-10) and c = 30 it is 3, so both sides are visited. A zero-length
            // segment gives 0 and also takes both.
            float d = lenSq > 0.0f ? c * pFastRsqrt(lenSq) : 0.0f;
            if (d <= kBuffer) {
                pPush(context, sn->left);
                if (d >= -kBuffer) pPush(context, sn->right);
            } else {
                pPush(context, sn->right);
            }
        }
    }
    context->idCache.Clear();
    context->idCache.SetCount(0);
    return result;
}

// Tries the exact lookup first and moves the point only when the tolerant one was needed. On
// failure it returns null, and out keeps the original position with a null trapezoid.
const Trapezoid* PathFindLocate(PathContext* context, const MapPoint& p, PathPoint* out) {
    *out = {p.x, p.y, p.plane, nullptr};
    const Trapezoid* t = FindTrapezoid(context, p);
    if (t != nullptr) {
        out->trapezoid = t;
        return t;
    }
    t = FindBufferTrapezoid(context, p);
    if (t != nullptr) {
        pMoveInto(t, p.x, p.y, &out->x, &out->y);
        out->trapezoid = t;
    }
    return t;
}

// Finds a route by expanding the trapezoid graph from the start, then has Funnel turn the node
// chain into points. If the start is not near any trapezoid, count stays 0. If no route to the
// goal is found, the result is a trace in the goal's direction.
void PathFindSearch(PathContext* context, const PathPoint& from, const PathPoint& to,
                    float maxLength, uint32_t capacity, uint32_t* count, PathPoint* out) {
    ASSERT(capacity != 0 && count != nullptr && out != nullptr);
    *count = 0;
    MapPoint start = {from.x, from.y, from.plane};
    const Trapezoid* startTrap = FindBufferTrapezoid(context, start);
    if (startTrap == nullptr) return;
    PathPoint goal;
    // A null goalTrap is accepted: the search then runs until the queue is empty and relies on
    // bestTrap or the trace.
    const Trapezoid* goalTrap = PathFindLocate(context, {to.x, to.y, to.plane}, &goal);
    // Within one trapezoid no corner is needed, so the goal is the only point. Nothing has been
    // allocated yet, so there is nothing to release.
    if (startTrap == goalTrap) {
        out[0] = goal;
        *count = 1;
        return;
    }
    Search s = {context, goal, maxLength};
    float best = INFINITY;
    const Trapezoid* bestTrap = nullptr;
    uint32_t bestPlane = 0;
    PathNode* first = context->nodePool.New();
    *first = PathNode{};
    first->entryX = start.x;
    first->entryY = start.y;
    first->entryPlane = start.plane;
    first->trapezoid = startTrap;
    context->trapezoidWords[startTrap->id] = first;
    context->nodes.Append(first);
    context->queue.Insert(first);
    PathPoint startPoint = {start.x, start.y, start.plane, startTrap};
    while (PathNode* n = context->queue.Pop()) {
        n->closed = 1;
        const Trapezoid* t = n->trapezoid;
        // The goal is tested when its node is popped, not when first reached, so a better entry
        // found in the meantime can still replace the earlier one.
        if (t == goalTrap) {
            pReverse(n);
            // Funnel has to run after the links are reversed and before pRelease, which clears the
            // slots and deletes the nodes of the chain.
            IPath::Funnel(context, startPoint, goal, capacity, count, out);
            pRelease(context);
            return;
        }
        float d = IPath::TrapezoidDistSq(t, goal.x, goal.y);
        // Remembers the expanded trapezoid nearest to the goal; it is used only if the queue runs
        // out.
        if (d < best) {
            best = d;
            bestTrap = t;
            bestPlane = n->entryPlane;
        }
        const Trapezoid* up[2] = {t->upper1, t->upper2};
        for (const Trapezoid* u : up)
            if (u != nullptr && pOpenOrUnseen(context, u)) pExpandEdge(&s, n, u, true);
        const Trapezoid* down[2] = {t->lower1, t->lower2};
        for (const Trapezoid* u : down)
            if (u != nullptr && pOpenOrUnseen(context, u)) pExpandEdge(&s, n, u, false);
        pExpandPortal(&s, n, t->leftPortal, true);
        pExpandPortal(&s, n, t->rightPortal, false);
    }
    // The goal's own trapezoid was not reached, but an expanded one may still cover the same x and
    // y, for example on another plane. The route then ends there, on the plane it was entered
    // with.
    if (bestTrap != nullptr && IPath::PointInTrapezoid(bestTrap, goal.x, goal.y)) {
        pReverse(context->trapezoidWords[bestTrap->id]);
        PathPoint end = {goal.x, goal.y, bestPlane, bestTrap};
        IPath::Funnel(context, startPoint, end, capacity, count, out);
        pRelease(context);
        return;
    }
    // The nodes are no longer needed, since the trace starts again from the caller's position and
    // not from the search result.
    pRelease(context);
    Vector2 dir = MathNormalized2({to.x - from.x, to.y - from.y});
    const float direction[2] = {dir.x, dir.y};
    PathDirTrace(context, from, direction, maxLength, 1, capacity, count, out);
}
