// String pulling over the chain of trapezoids a search found: the corners
// of the shortest line through the chain, and every point where that line
// passes a portal to another plane.

#include <cmath>

#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PathData.h"

namespace {

// Counts every turn of the walk, including those repeated after the apex has moved.
constexpr uint32_t kStepLimit = 3000;

// One edge of the funnel: a portal end, the trapezoid behind that portal, and how many plane
// crossings were recorded up to it. dx and dy lead from the apex to the point; both zero mean that
// this side does not limit anything yet.
struct FunnelSide {
    float x, y;
    uint32_t plane;
    const Trapezoid* trapezoid;
    uint32_t crossings;
    float dx, dy;
};

// The walk's state. The sides narrow as portals are passed; when they cross, a side point becomes
// the new apex and is written out. plane follows the walk, apexPlane the apex.
struct Funnel {
    PathContext* ctx;
    FunnelSide left, right;
    float apexX, apexY;
    uint32_t apexPlane;
    const Trapezoid* apexTrapezoid;
    uint32_t plane;
    float lastX, lastY;
    uint32_t lastPlane;
    PathPoint* first;
    PathPoint* write;
    PathPoint* end;
};

// Cross product with a dead zone: positive when b lies counterclockwise of a, zero for a zero
// vector or nearly parallel ones. Small products are judged by the sine of the angle: (10,0) and
// (10,0.05) give 0.5, but the sine is about 0.005, so the result is 0.
float pSide(float ax, float ay, float bx, float by) {
    if ((ax == 0.0f && ay == 0.0f) || (bx == 0.0f && by == 0.0f)) return 0.0f;
    float c = ax * by - ay * bx;
    if (c > -0.01f && c < 0.01f) return 0.0f;
    if (c <= -1.0f || c >= 1.0f) return c;
    float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    float cu = (ax / la) * (by / lb) - (ay / la) * (bx / lb);
    if (cu <= -0.01f) return c;
    if (cu < 0.01f) return 0.0f;
    return c;
}

// Drops exact repeats and, once the buffer is full, everything further. A point at the same place
// but with another plane or trapezoid replaces the previous entry, so no two neighbouring entries
// share a position.
void pWrite(Funnel* f, float x, float y, uint32_t plane, const Trapezoid* t) {
    if (x == f->lastX && y == f->lastY && plane == f->lastPlane) return;
    f->lastX = x;
    f->lastY = y;
    f->lastPlane = plane;
    if (f->write == f->end) return;
    if (f->write > f->first && f->write[-1].x == x && f->write[-1].y == y) {
        f->write[-1] = {x, y, plane, t};
        return;
    }
    *f->write++ = {x, y, plane, t};
}

// Emits the crossings from the apex to p, then p itself.
void pEmit(Funnel* f, float px, float py, uint32_t plane, const Trapezoid* t) {
    Array<PlaneCrossing>& crossings = f->ctx->crossings;
    for (const PlaneCrossing& c : crossings) {
        if (f->write == f->end) break;
        Vector2 origin = {c.originX, c.originY}, d = {c.dx, c.dy};
        float s = 0.0f, u = 0.0f;
        // s is the position along the portal, from its stored origin. For a portal with d =
        // (0,-96), s = 0.25 gives the point 24 below the origin. Beyond a small tolerance the
        // point is held to the portal's ends, and without an intersection the origin is used.
        if (!MathLineIntersect(origin, d, {f->apexX, f->apexY}, {px - f->apexX, py - f->apexY}, &s,
                               &u))
            s = 0.0f;
        Vector2 at = s < -0.01f ? origin : (s > 1.01f ? origin + d : origin + s * d);
        pWrite(f, at.x, at.y, c.plane, c.trapezoid);
    }
    pWrite(f, px, py, plane, t);
    crossings.Clear();
}

// Moves the apex to a side point; returns the node the walk goes on from.
void pAdvance(Funnel* f, const FunnelSide& to) {
    Array<PlaneCrossing>& crossings = f->ctx->crossings;
    // Crossings recorded after this side point belong to portals farther along the chain. If the
    // point was taken at two crossings and the walk has seen four, the last two go, to be recorded
    // again when the walk passes them.
    if (to.crossings < crossings.Count()) crossings.SetCount(to.crossings);
    pEmit(f, to.x, to.y, to.plane, to.trapezoid);
    f->apexX = to.x;
    f->apexY = to.y;
    f->apexPlane = to.plane;
    f->apexTrapezoid = to.trapezoid;
    f->plane = to.plane;
    // Zero directions reopen the funnel, so the next portal sets both sides afresh.
    f->left.dx = f->left.dy = f->right.dx = f->right.dy = 0.0f;
}

PathNode* pNodeOf(const Funnel* f, const Trapezoid* t) {
    return t != nullptr ? f->ctx->trapezoidWords[t->id] : nullptr;
}

// The portal of t through which u is reached, with its upper and lower end.
bool pPortalTo(Funnel* f, const Trapezoid* t, const Trapezoid* u, Vector2* leftEnd,
               Vector2* rightEnd) {
    // The map is looked up by the plane the walk is on, so f->plane must still be the plane of t
    // here; it changes only once the portal is found.
    const PathMap* m = IPath::GetMap(f->ctx, f->plane);
    if (m == nullptr) return false;
    const uint16_t sides[2] = {t->rightPortal, t->leftPortal};
    for (int k = 0; k < 2; ++k) {
        uint16_t index = sides[k];
        if (index == PATH_NO_PORTAL || index >= m->portalCount) continue;
        const PathPortal* portal = &m->portals[index];
        const PathPortal* linked = portal->linked;
        if (linked == nullptr) continue;
        bool holds = false;
        for (uint32_t i = 0; i < linked->runLength && !holds; ++i) holds = linked->run[i] == u;
        if (!holds) continue;
        Vector2 p, q;
        // The opening is the overlap of the two facing sides: the lower of the tops and the higher
        // of the bottoms. If t spans y 0 to 100 and u spans 40 to 160, p lies at 100 and q at 40.
        // Going right the upper end is the left one, going left it is the reverse.
        if (k == 0) {
            p = t->topY < u->topY ? Vector2{t->topRightX, t->topY} : Vector2{u->topLeftX, u->topY};
            q = t->bottomY <= u->bottomY ? Vector2{u->bottomLeftX, u->bottomY}
                                         : Vector2{t->bottomRightX, t->bottomY};
        } else {
            p = t->topY < u->topY ? Vector2{t->topLeftX, t->topY} : Vector2{u->topRightX, u->topY};
            q = t->bottomY <= u->bottomY ? Vector2{u->bottomRightX, u->bottomY}
                                         : Vector2{t->bottomLeftX, t->bottomY};
        }
        f->plane = portal->otherPlane;
        f->ctx->crossings.Append({p.x, p.y, q.x - p.x, q.y - p.y, f->plane, u});
        *leftEnd = k == 0 ? p : q;
        *rightEnd = k == 0 ? q : p;
        return true;
    }
    return false;
}

}  // namespace

// Follows the link chain from the start's node, which the search must have left in the context.
// The start point only sets the apex. If the start has no node, the count is 0.
void IPath::Funnel(PathContext* context, const PathPoint& start, const PathPoint& goal,
                   uint32_t capacity, uint32_t* count, PathPoint* out) {
    ::Funnel f{};
    f.ctx = context;
    f.left = {start.x, start.y, start.plane, start.trapezoid, 0, 0.0f, 0.0f};
    f.right = f.left;
    f.apexX = start.x;
    f.apexY = start.y;
    f.apexPlane = start.plane;
    f.apexTrapezoid = start.trapezoid;
    f.plane = start.plane;
    // Infinity equals no real coordinate, so the first point is not taken for a repeat.
    f.lastX = f.lastY = INFINITY;
    f.lastPlane = 0xFFFFFFFFu;
    f.first = f.write = out;
    f.end = out + capacity;
    context->crossings.Clear();
    PathNode* node = pNodeOf(&f, start.trapezoid);
    const PathNode* target = pNodeOf(&f, goal.trapezoid);
    uint32_t steps = 0;
    while (node != nullptr) {
        if (++steps > kStepLimit) {
            if (!IPath::Quiet())
                LogPrintfA(1, "PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)",
                           int(MapGetMissionId()), FloatBits(start.x), FloatBits(start.y),
                           int(start.plane), FloatBits(goal.x), FloatBits(goal.y), int(goal.plane));
            break;
        }
        // End of the chain: if the goal lies outside the funnel, the side it passes becomes a
        // corner and the walk resumes from there; otherwise the goal is in direct view.
        if (node->link == nullptr || node == target) {
            float gx = goal.x - f.apexX, gy = goal.y - f.apexY;
            if (pSide(gx, gy, f.left.dx, f.left.dy) < 0.0f) {
                pAdvance(&f, f.left);
                f.right = f.left;
                node = pNodeOf(&f, f.left.trapezoid);
            } else if (pSide(gx, gy, f.right.dx, f.right.dy) > 0.0f) {
                pAdvance(&f, f.right);
                f.left = f.right;
                node = pNodeOf(&f, f.right.trapezoid);
            } else {
                pEmit(&f, goal.x, goal.y, goal.plane, goal.trapezoid);
                break;
            }
            continue;
        }
        const Trapezoid* t = node->trapezoid;
        const Trapezoid* u = node->link->trapezoid;
        Vector2 leftEnd, rightEnd;
        // Trapezoids stacked in one plane share a level edge, and the opening is its common part.
        // With t's top from x 0 to 100 and u's bottom from 60 to 200 it runs from 60 to 100. Going
        // down, left and right swap.
        if (u == t->upper1 || u == t->upper2) {
            leftEnd = {std::fmax(t->topLeftX, u->bottomLeftX), t->topY};
            rightEnd = {std::fmin(t->topRightX, u->bottomRightX), t->topY};
        } else if (u == t->lower1 || u == t->lower2) {
            leftEnd = {std::fmin(t->bottomRightX, u->topRightX), t->bottomY};
            rightEnd = {std::fmax(t->bottomLeftX, u->topLeftX), t->bottomY};
        } else if (!pPortalTo(&f, t, u, &leftEnd, &rightEnd)) {
            if (!IPath::Quiet()) LogPrintfA(1, "Next pathing trapezoid not found");
            break;
        }
        // Taken after pPortalTo, so a side point on a plane portal counts that portal's own
        // crossing.
        uint32_t crossingCount = context->crossings.Count();
        float vlx = leftEnd.x - f.apexX, vly = leftEnd.y - f.apexY;
        float vrx = rightEnd.x - f.apexX, vry = rightEnd.y - f.apexY;
        FunnelSide candLeft = {leftEnd.x, leftEnd.y, f.plane, u, crossingCount, vlx, vly};
        // A new end that would widen the funnel is ignored and the old side kept, with its own
        // trapezoid and crossing count.
        if (pSide(vlx, vly, f.left.dx, f.left.dy) < 0.0f) candLeft = f.left;
        FunnelSide candRight = {rightEnd.x, rightEnd.y, f.plane, u, crossingCount, vrx, vry};
        if (pSide(vrx, vry, f.right.dx, f.right.dy) > 0.0f) candRight = f.right;
        bool fresh = f.left.dx == 0.0f && f.left.dy == 0.0f;
        if (!fresh && pSide(candLeft.dx, candLeft.dy, candRight.dx, candRight.dy) > 0.0f) {
            // The left side was kept, so the right one has swung across it: the left point is a
            // corner, and the walk starts again from its trapezoid. The next branch mirrors this.
            if (candLeft.x == f.left.x && candLeft.y == f.left.y) {
                // Copied first, because pAdvance zeroes the directions in f.left and f.right.
                FunnelSide to = f.left;
                pAdvance(&f, to);
                f.left = f.right = to;
                f.left.dx = f.left.dy = f.right.dx = f.right.dy = 0.0f;
                node = pNodeOf(&f, to.trapezoid);
            } else if (candRight.x == f.right.x && candRight.y == f.right.y) {
                FunnelSide to = f.right;
                pAdvance(&f, to);
                f.left = f.right = to;
                f.left.dx = f.left.dy = f.right.dx = f.right.dy = 0.0f;
                node = pNodeOf(&f, to.trapezoid);
            } else {
                float rx = candRight.x - f.apexX, ry = candRight.y - f.apexY;
                float lx = candLeft.x - f.apexX, ly = candLeft.y - f.apexY;
                FunnelSide to = rx * rx + ry * ry <= lx * lx + ly * ly ? f.right : f.left;
                pAdvance(&f, to);
            }
            continue;
        }
        f.left = candLeft;
        f.right = candRight;
        node = node->link;
    }
    context->crossings.Clear();
    *count = static_cast<uint32_t>(f.write - f.first);
}
