// The straight move over the path map, trapezoid by trapezoid: it stops at
// the first wall, or slides along walls for the rest of its length.

#include <cmath>

#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PathData.h"

namespace {

// Moves a point in a straight line through the trapezoids and writes the positions where its
// course, plane or state changes. PathDirTrace locates the start, then alternates between
// pStraight, which crosses trapezoids until the length is used up or a wall blocks it, and pSlide,
// which follows walls until the move can leave them. They share one Trace with the position,
// direction, remaining length, trapezoid, plane and last wall. A remaining length of exactly zero
// signals the end of the move.
constexpr uint32_t kLimit = 500;
constexpr uint32_t kPlacementLimit = 20;
// The numbers go round the trapezoid, so edge ^ 2 is the opposite edge: 0 and 2 are top and
// bottom, 1 and 3 right and left.
enum : uint32_t { E_TOP = 0, E_RIGHT = 1, E_BOTTOM = 2, E_LEFT = 3, E_NONE = 4 };

// Logged once in the process: the first move that reaches a loop bound.
bool g_loopLogged = false;

// A piece of wall from A to B. The ends follow the trapezoid clockwise with y upward: top runs
// left to right, right downward, bottom right to left, left upward. The inside is therefore to the
// right of A to B, which pSlide relies on.
struct WallEdge {
    uint32_t sense;  // 1: toward A, 0: toward B
    float ax, ay, bx, by;
    float dx, dy;
    uint32_t edge;
    uint32_t plane;
    const Trapezoid* trapezoid;
};

struct EdgeLine {
    float x, y, dx, dy;
};

struct Trace {
    WallEdge wall;
    float remaining;
    float dx, dy;
    EdgeLine edges[4];
    uint32_t lastEdge;
    uint32_t plane;
    PathContext* ctx;
    PathPoint* first;
    PathPoint* write;
    PathPoint start;
    PathPoint* end;
    float x, y;
    const Trapezoid* trap;
};

// Tells whether a loop may go on: with a limit of 500, counters 0 to 499 pass. Callers give up the
// trace when it returns false.
bool pCheck(Trace* tr, uint32_t counter, uint32_t limit) {
    if (counter < limit) return true;
    if (!g_loopLogged && !IPath::Quiet()) {
        g_loopLogged = true;
        LogPrintfA(1, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d",
                   int(MapGetMissionId()), IPath::FloatBits(tr->start.x),
                   IPath::FloatBits(tr->start.y), int(tr->start.plane), IPath::FloatBits(tr->dx),
                   IPath::FloatBits(tr->dy), int(limit));
    }
    return false;
}

// Appends the current position unless it equals the last one. At the same position a new plane
// replaces the last point, so a chain of portals at one spot leaves one point. Once the buffer is
// full, further points are dropped without an error.
void pEmit(Trace* tr) {
    if (tr->write == tr->end) return;
    if (tr->write > tr->first && tr->write[-1].x == tr->x && tr->write[-1].y == tr->y) {
        if (tr->write[-1].plane == tr->plane) return;
        tr->write[-1] = {tr->x, tr->y, tr->plane, tr->trap};
        return;
    }
    *tr->write++ = {tr->x, tr->y, tr->plane, tr->trap};
}

// Must follow a change of trapezoid, because pExitAndMove intersects these lines. The vectors are
// not normalised, so a parameter from 0 to 1 spans the edge.
void pSetupEdges(Trace* tr) {
    const Trapezoid* t = tr->trap;
    tr->edges[E_TOP] = {t->topLeftX, t->topY, t->topRightX - t->topLeftX, 0.0f};
    tr->edges[E_RIGHT] = {t->topRightX, t->topY, t->bottomRightX - t->topRightX,
                          t->bottomY - t->topY};
    tr->edges[E_BOTTOM] = {t->bottomRightX, t->bottomY, t->bottomLeftX - t->bottomRightX, 0.0f};
    tr->edges[E_LEFT] = {t->bottomLeftX, t->bottomY, t->topLeftX - t->bottomLeftX,
                         t->topY - t->bottomY};
}

Vector2 pUnit(float x, float y) { return MathNormalized2({x, y}); }

void pSetWall(Trace* tr, float ax, float ay, float bx, float by, uint32_t edge) {
    WallEdge& w = tr->wall;
    w.ax = ax;
    w.ay = ay;
    w.bx = bx;
    w.by = by;
    w.dx = bx - ax;
    w.dy = by - ay;
    Vector2 u = pUnit(w.dx, w.dy);
    // The move slides toward the end that its direction favours: a dot product of zero or less
    // with A to B means toward A.
    w.sense = u.x * tr->dx + u.y * tr->dy <= 0.0f ? 1 : 0;
    w.edge = edge;
    w.plane = tr->plane;
    w.trapezoid = tr->trap;
}

// Finds the exit edge and moves to it; false when no edge can be chosen.
bool pExitAndMove(Trace* tr) {
    // The edge on the side the move goes away from vertically cannot be the exit, so three edges
    // are tried.
    const uint32_t order[3] = {tr->dy <= 0.0f ? E_BOTTOM : E_TOP, E_LEFT, E_RIGHT};
    // Leaving through the top means entering the next trapezoid through its bottom; that edge is
    // left out so that the move does not turn straight back.
    uint32_t skip = tr->lastEdge == E_NONE ? E_NONE : (tr->lastEdge ^ 2);
    float best = -INFINITY;
    uint32_t count = 0, mask = 0, exit = E_NONE;
    float sOf[4] = {};
    bool hit[4] = {};
    Vector2 cur = {tr->x, tr->y}, dir = {tr->dx, tr->dy};
    for (uint32_t k : order) {
        if (k == skip) continue;
        const EdgeLine& e = tr->edges[k];
        float s, t;
        if (!MathLineIntersect({e.x, e.y}, {e.dx, e.dy}, cur, dir, &s, &t)) continue;
        hit[k] = true;
        sOf[k] = s;
        if (s < -0.001f || s > 1.001f) continue;
        // On a line through a convex shape the exit lies farthest along, so the largest t wins.
        // Edges within 0.01 of it are counted as tied, which happens at a corner.
        if (t < best - 0.01f) continue;
        if (t <= best + 0.01f) {
            ++count;
            mask |= 1u << k;
        } else {
            best = t;
            count = 1;
            mask = 1u << k;
            exit = k;
        }
    }
    if (count == 0) {
        // Nothing hit within its ends: the edge missed by the least.
        float bestScore = INFINITY;
        for (uint32_t k : order) {
            if (k == skip || !hit[k]) continue;
            float s = sOf[k];
            // The score is how far past an end of the edge the hit lies: s = -0.2 scores 0.2 and s
            // = 1.3 scores about 0.3. The smallest miss wins.
            float score = s < -0.001f ? -s : (s > 1.001f ? s - 1.0f : 0.0f);
            if (score < bestScore) {
                bestScore = score;
                exit = k;
            }
        }
        if (exit == E_NONE) return false;
        const EdgeLine& e = tr->edges[exit];
        float s, t;
        MathLineIntersect({e.x, e.y}, {e.dx, e.dy}, cur, dir, &s, &t);
        best = t;
    } else if (count > 1) {
        const Trapezoid* t = tr->trap;
        bool bottom = std::fabs(tr->y - t->bottomY) <= std::fabs(tr->y - t->topY);
        float cy = bottom ? t->bottomY : t->topY;
        float lx = bottom ? t->bottomLeftX : t->topLeftX;
        float rx = bottom ? t->bottomRightX : t->topRightX;
        // Several edges tie, so the corner nearest to the current position decides: first bottom
        // or top, then left or right.
        float cx = std::fabs(tr->x - rx) <= std::fabs(tr->x - lx) ? rx : lx;
        float bestScore = -INFINITY;
        for (uint32_t k = 0; k < 4; ++k) {
            if (!(mask & (1u << k)) || k == skip) continue;
            if ((k == E_LEFT || k == E_RIGHT) && t->topY == t->bottomY) continue;
            const EdgeLine& e = tr->edges[k];
            bool atStart = std::fabs(e.x - cx) <= 0.01f && std::fabs(e.y - cy) <= 0.01f;
            // Takes the direction along the edge away from the corner and prefers the edge that
            // agrees best with the move. At a square top right corner with direction (0.8, 0.6),
            // the top points left and scores -0.8, the right side points down and scores -0.6, so
            // the right side is the exit.
            Vector2 u = pUnit(atStart ? e.dx : -e.dx, atStart ? e.dy : -e.dy);
            float score = u.x * tr->dx + u.y * tr->dy;
            if (score > bestScore) {
                bestScore = score;
                exit = k;
            }
        }
    }
    const Trapezoid* t = tr->trap;
    float nx, ny;
    bool corner = false;
    switch (exit) {
        case E_TOP:
        case E_BOTTOM: {
            float x = tr->x + best * tr->dx;
            float l = exit == E_TOP ? t->topLeftX : t->bottomLeftX;
            float r = exit == E_TOP ? t->topRightX : t->bottomRightX;
            // y is taken from the edge itself rather than computed, so no rounding is left when
            // the crossing compares positions. x is held between the ends.
            ny = exit == E_TOP ? t->topY : t->bottomY;
            corner = x < l || x > r;
            nx = x < l ? l : (x > r ? r : x);
            break;
        }
        default: {
            nx = tr->x + best * tr->dx;
            ny = tr->y + best * tr->dy;
            bool right = exit == E_RIGHT;
            // A hit above or below the side is moved to the side's nearer end.
            if (ny > t->topY) {
                nx = right ? t->topRightX : t->topLeftX;
                ny = t->topY;
                corner = true;
            } else if (ny < t->bottomY) {
                nx = right ? t->bottomRightX : t->bottomLeftX;
                ny = t->bottomY;
                corner = true;
            }
            break;
        }
    }
    float dist;
    if (corner) {
        // After a move to a corner, t no longer measures the way travelled, so the real distance
        // is taken. Otherwise t serves as the distance, which expects a direction of about unit
        // length.
        dist = std::sqrt((nx - tr->x) * (nx - tr->x) + (ny - tr->y) * (ny - tr->y));
    } else {
        dist = best < 0.0f ? 0.0f : best;
    }
    if (dist <= tr->remaining) {
        tr->x = nx;
        tr->y = ny;
        tr->remaining -= dist;
    } else {
        // The length ends inside the trapezoid. When it ends exactly on the edge, the subtraction
        // above gives zero as well and the move is also over.
        tr->x += tr->remaining * tr->dx;
        tr->y += tr->remaining * tr->dy;
        tr->remaining = 0.0f;
    }
    tr->lastEdge = exit;
    return true;
}

// Logs when two edges that should touch differ by more than 0.01 in height. The walk goes on
// regardless.
void pCheckMeet(const Trace* tr, float a, float b) {
    if (std::fabs(a - b) > 0.01f && !IPath::Quiet())
        LogPrintfA(1, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", int(MapGetMissionId()),
                   IPath::FloatBits(tr->start.x), IPath::FloatBits(tr->start.y),
                   int(tr->start.plane), IPath::FloatBits(tr->dx), IPath::FloatBits(tr->dy));
}

// Crosses the top edge; true when blocked (the wall is set).
bool pCrossTop(Trace* tr) {
    // Compares x with the parts of the top edge that the neighbours cover. With an edge from 0 to
    // 10, upper1 covering 0 to 4 and upper2 6 to 10, x = 3 enters upper1, x = 8 enters upper2, and
    // x = 5 is blocked by the wall from 4 to 6. upper1 is taken to be the left neighbour. When
    // blocked, the trapezoid stays the same.
    const Trapezoid* t = tr->trap;
    const Trapezoid* u0 = t->upper1;
    const Trapezoid* u1 = t->upper2;
    float x = tr->x, y = tr->y;
    if (u0 == nullptr) {
        pSetWall(tr, t->topLeftX, t->topY, t->topRightX, t->topY, E_TOP);
        return true;
    }
    pCheckMeet(tr, t->topY, u0->bottomY);
    float o0l = std::fmax(t->topLeftX, u0->bottomLeftX),
          o0r = std::fmin(t->topRightX, u0->bottomRightX);
    if (u1 == nullptr) {
        if (x < o0l) {
            pSetWall(tr, t->topLeftX, t->topY, o0l, y, E_TOP);
            return true;
        }
        if (x <= o0r) {
            tr->trap = u0;
            return false;
        }
        pSetWall(tr, o0r, y, t->topRightX, t->topY, E_TOP);
        return true;
    }
    pCheckMeet(tr, t->topY, u1->bottomY);
    float o1l = std::fmax(t->topLeftX, u1->bottomLeftX),
          o1r = std::fmin(t->topRightX, u1->bottomRightX);
    if (x < o0l) {
        pSetWall(tr, t->topLeftX, t->topY, o0l, y, E_TOP);
        return true;
    }
    if (x > o1r) {
        pSetWall(tr, o1r, y, t->topRightX, t->topY, E_TOP);
        return true;
    }
    // Exactly where the neighbours meet, the horizontal direction picks the one that the move is
    // heading into.
    if (x == o0r && x == o1l) {
        tr->trap = tr->dx <= 0.0f ? u0 : u1;
        return false;
    }
    if (x <= o0r) {
        tr->trap = u0;
        return false;
    }
    if (x >= o1l) {
        tr->trap = u1;
        return false;
    }
    pSetWall(tr, o0r, y, o1l, y, E_TOP);
    return true;
}

// The mirror of pCrossTop. The walls are given from right to left here, as WallEdge's order
// requires for a bottom edge.
bool pCrossBottom(Trace* tr) {
    const Trapezoid* t = tr->trap;
    const Trapezoid* l0 = t->lower1;
    const Trapezoid* l1 = t->lower2;
    float x = tr->x, y = tr->y;
    if (l0 == nullptr) {
        pSetWall(tr, t->bottomRightX, t->bottomY, t->bottomLeftX, t->bottomY, E_BOTTOM);
        return true;
    }
    pCheckMeet(tr, t->bottomY, l0->topY);
    float o0l = std::fmax(t->bottomLeftX, l0->topLeftX),
          o0r = std::fmin(t->bottomRightX, l0->topRightX);
    if (l1 == nullptr) {
        if (x < o0l) {
            pSetWall(tr, o0l, y, t->bottomLeftX, t->bottomY, E_BOTTOM);
            return true;
        }
        if (x <= o0r) {
            tr->trap = l0;
            return false;
        }
        pSetWall(tr, t->bottomRightX, t->bottomY, o0r, y, E_BOTTOM);
        return true;
    }
    pCheckMeet(tr, t->bottomY, l1->topY);
    float o1l = std::fmax(t->bottomLeftX, l1->topLeftX),
          o1r = std::fmin(t->bottomRightX, l1->topRightX);
    if (x < o0l) {
        pSetWall(tr, o0l, y, t->bottomLeftX, t->bottomY, E_BOTTOM);
        return true;
    }
    if (x > o1r) {
        pSetWall(tr, t->bottomRightX, t->bottomY, o1r, y, E_BOTTOM);
        return true;
    }
    if (x == o0r && x == o1l) {
        tr->trap = tr->dx <= 0.0f ? l0 : l1;
        return false;
    }
    if (x <= o0r) {
        tr->trap = l0;
        return false;
    }
    if (x < o1l) {
        pSetWall(tr, o1l, y, o0r, y, E_BOTTOM);
        return true;
    }
    tr->trap = l1;
    return false;
}

// The open portal of a side, or null (no portal, no partner, closed plane).
const PathPortal* pOpenPortal(const Trace* tr, const Trapezoid* t, bool right) {
    const PathMap* m = IPath::GetMap(tr->ctx, tr->plane);
    uint16_t index = right ? t->rightPortal : t->leftPortal;
    if (m == nullptr || index == PATH_NO_PORTAL || index >= m->portalCount) return nullptr;
    const PathPortal* p = &m->portals[index];
    // A portal without a partner leads nowhere: it is a wall.
    if (p->linked == nullptr || IPath::PlaneClosed(tr->ctx, p->otherPlane)) return nullptr;
    return p;
}

bool pCrossSide(Trace* tr, bool right) {
    const Trapezoid* t = tr->trap;
    const PathPortal* portal = pOpenPortal(tr, t, right);
    if (portal != nullptr) {
        const PathPortal* linked = portal->linked;
        // Projects the position onto the entry side of the trapezoids in the partner's run and
        // takes the first where it falls within the side. The tolerance is 1 percent of the side's
        // length, so 2 units at either end of a side 200 long. A side without length is passed
        // over.
        for (uint32_t i = 0; i < linked->runLength; ++i) {
            const Trapezoid* r = linked->run[i];
            // A right exit enters across r's left side, a left exit across its right side.
            float sx = right ? r->bottomLeftX : r->topRightX;
            float sy = right ? r->bottomY : r->topY;
            float ex = right ? r->topLeftX - r->bottomLeftX : r->bottomRightX - r->topRightX;
            float ey = right ? r->topY - r->bottomY : r->bottomY - r->topY;
            float lenSq = ex * ex + ey * ey;
            if (lenSq <= 0.0f) continue;
            float f = ((tr->x - sx) * ex + (tr->y - sy) * ey) / lenSq;
            if (f >= -0.01f && f <= 1.01f) {
                tr->trap = r;
                tr->plane = linked->plane;
                // The position stays the same and just the plane and trapezoid change, so the
                // point is written to record the change of plane.
                pEmit(tr);
                return false;
            }
        }
    }
    if (right) {
        pSetWall(tr, t->topRightX, t->topY, t->bottomRightX, t->bottomY, E_RIGHT);
    } else {
        pSetWall(tr, t->bottomLeftX, t->bottomY, t->topLeftX, t->topY, E_LEFT);
    }
    return true;
}

// One straight run; false on a loop bound or an unusable trapezoid.
bool pStraight(Trace* tr) {
    // A new run has no entry edge, so after a slide no edge is ruled out as the exit.
    tr->lastEdge = E_NONE;
    for (uint32_t i = 0;; ++i) {
        if (!pExitAndMove(tr)) return false;
        // A result of true covers two endings: the length is used up, or a wall blocks with length
        // remaining and tr->wall set. The caller tells them apart by remaining.
        if (tr->remaining == 0.0f) {
            pEmit(tr);
            return true;
        }
        bool blocked;
        switch (tr->lastEdge) {
            case E_TOP:
                blocked = pCrossTop(tr);
                break;
            case E_BOTTOM:
                blocked = pCrossBottom(tr);
                break;
            case E_RIGHT:
                blocked = pCrossSide(tr, true);
                break;
            default:
                blocked = pCrossSide(tr, false);
                break;
        }
        // The blocked position is written, since the course can change here.
        if (blocked) {
            pEmit(tr);
            return true;
        }
        pSetupEdges(tr);
        if (!pCheck(tr, i, kLimit)) return false;
    }
}

// The spot that pNextWall is examining as it turns about the current point: a trapezoid, its plane
// and one of its edges.
struct Placement {
    const Trapezoid* trap;
    uint32_t plane;
    uint32_t edge;
};

bool pNear(float x, float y, float cx, float cy) {
    return std::fabs(x - cx) <= 0.01f && std::fabs(y - cy) <= 0.01f;
}

// Sets the wall to a found segment of the placement's trapezoid.
void pFound(Trace* tr, const Placement& p, float ax, float ay, float bx, float by, WallEdge* out) {
    // The direction of travel carries over from the wall being left; the ends must come in
    // WallEdge's order.
    out->sense = tr->wall.sense;
    out->ax = ax;
    out->ay = ay;
    out->bx = bx;
    out->by = by;
    out->dx = bx - ax;
    out->dy = by - ay;
    out->edge = p.edge;
    out->plane = p.plane;
    out->trapezoid = p.trap;
}

// The wall segment that follows the current one; false on the step bound.
bool pNextWall(Trace* tr, WallEdge* out) {
    // Turns about the end of the current wall until it meets solid edge again. It first takes the
    // adjoining edge of the same trapezoid, clockwise for sense 0 and the other way for sense 1.
    // An open edge leads into the neighbour, whose edges are then examined. The position does not
    // change; just the placement moves.
    const WallEdge& w = tr->wall;
    uint32_t sense = w.sense;
    Placement p = {w.trapezoid, w.plane, E_NONE};
    const Trapezoid* t = p.trap;
    bool flatTop = t->topRightX == t->topLeftX, flatBottom = t->bottomRightX == t->bottomLeftX;
    switch (w.edge) {
        case E_TOP:
            p.edge = sense == 0 ? E_RIGHT : E_LEFT;
            break;
        case E_RIGHT:
            if (sense == 0) {
                // A flat end without a neighbour is the tip of a triangle, so the step goes past
                // that empty edge to the opposite side.
                p.edge = (t->lower1 == nullptr && flatBottom) ? E_LEFT : E_BOTTOM;
            } else {
                p.edge = (t->upper1 == nullptr && flatTop) ? E_LEFT : E_TOP;
            }
            break;
        case E_BOTTOM:
            p.edge = sense == 0 ? E_LEFT : E_RIGHT;
            break;
        default:
            if (sense == 0) {
                p.edge = (t->upper1 == nullptr && flatTop) ? E_RIGHT : E_TOP;
            } else {
                p.edge = (t->lower1 == nullptr && flatBottom) ? E_RIGHT : E_BOTTOM;
            }
            break;
    }
    float x = tr->x, y = tr->y;
    for (uint32_t k = 0;; ++k) {
        t = p.trap;
        if (p.edge == E_TOP || p.edge == E_BOTTOM) {
            bool top = p.edge == E_TOP;
            const Trapezoid* n0 = top ? t->upper1 : t->lower1;
            const Trapezoid* n1 = top ? t->upper2 : t->lower2;
            float ey = top ? t->topY : t->bottomY;
            float el = top ? t->topLeftX : t->bottomLeftX,
                  er = top ? t->topRightX : t->bottomRightX;
            if (n0 == nullptr) {
                if (top) {
                    pFound(tr, p, el, ey, er, ey, out);
                } else {
                    pFound(tr, p, er, ey, el, ey, out);
                }
                return true;
            }
            float o0l = std::fmax(el, top ? n0->bottomLeftX : n0->topLeftX);
            float o0r = std::fmin(er, top ? n0->bottomRightX : n0->topRightX);
            float o1l = o0l, o1r = o0r;
            if (n1 != nullptr) {
                o1l = std::fmax(el, top ? n1->bottomLeftX : n1->topLeftX);
                o1r = std::fmin(er, top ? n1->bottomRightX : n1->topRightX);
            }
            // Toward smaller x is sense 1 on the top edge, sense 0 on the bottom.
            uint32_t leftward = top ? 1 : 0;
            float outerR = n1 != nullptr ? o1r : o0r;
            // At the exact end of the opening, the wall beyond it is next if the travel goes that
            // way and the wall has some length. Travel the other way goes on to the neighbour.
            if (x < o0l || (x == o0l && sense == leftward && o0l > el)) {
                if (top) {
                    pFound(tr, p, el, ey, o0l, ey, out);
                } else {
                    pFound(tr, p, o0l, ey, el, ey, out);
                }
                return true;
            }
            if (x > outerR || (x == outerR && sense != leftward && outerR < er)) {
                if (top) {
                    pFound(tr, p, outerR, ey, er, ey, out);
                } else {
                    pFound(tr, p, er, ey, outerR, ey, out);
                }
                return true;
            }
            const Trapezoid* into = n0;
            if (n1 != nullptr) {
                if (x < o0r || (x == o0r && sense == leftward)) {
                    into = n0;
                } else if (x > o1l || (x == o1l && sense != leftward)) {
                    into = n1;
                } else {
                    if (top) {
                        // The point lies between the two neighbours' openings, so the piece of
                        // edge between them is the wall.
                        pFound(tr, p, o0r, ey, o1l, ey, out);
                    } else {
                        pFound(tr, p, o1l, ey, o0r, ey, out);
                    }
                    return true;
                }
            }
            p.trap = into;
            if (top) {
                // The wall goes on along the neighbour's side: coming through the top with sense
                // 0, the left side upward, and with sense 1 the right side.
                p.edge = sense == 0 ? E_LEFT : E_RIGHT;
            } else {
                p.edge = sense == 0 ? E_RIGHT : E_LEFT;
            }
        } else {
            bool right = p.edge == E_RIGHT;
            float ax = right ? t->topRightX : t->bottomLeftX, ay = right ? t->topY : t->bottomY;
            float bx = right ? t->bottomRightX : t->topLeftX, by = right ? t->bottomY : t->topY;
            if (!pNear(x, y, t->topRightX, t->topY) && right &&
                !pNear(x, y, t->bottomRightX, t->bottomY)) {
                // The side does not reach the point, so the neighbour extends past it. The
                // horizontal edge that carries the point is examined instead.
                p.edge = sense == 0 ? E_TOP : E_BOTTOM;
            } else if (!right && !pNear(x, y, t->topLeftX, t->topY) &&
                       !pNear(x, y, t->bottomLeftX, t->bottomY)) {
                p.edge = sense == 0 ? E_BOTTOM : E_TOP;
            } else {
                // pOpenPortal reads the plane from the trace, and the placement may already be on
                // another plane. A copy lets it ask for that plane without changing the real
                // trace.
                Trace probe = *tr;
                probe.plane = p.plane;
                const PathPortal* portal = pOpenPortal(&probe, t, right);
                const Trapezoid* pick = nullptr;
                if (portal != nullptr) {
                    const PathPortal* linked = portal->linked;
                    const Trapezoid* firstCand = nullptr;
                    const Trapezoid* lastCand = nullptr;
                    const Trapezoid* firstBelow = nullptr;
                    for (uint32_t i = 0; i < linked->runLength; ++i) {
                        const Trapezoid* r = linked->run[i];
                        // Trapezoids that end above the point are left out. With y = 100 and a run
                        // whose bottoms are at 150, 100 and 50, the first candidate is the one at
                        // 100 and the first strictly below is the one at 50. A right side takes
                        // the former for sense 0 and the latter for sense 1; a left side does the
                        // reverse.
                        if (!(r->bottomY <= y)) continue;
                        if (firstCand == nullptr) firstCand = r;
                        lastCand = r;
                        if (firstBelow == nullptr && r->bottomY < y) firstBelow = r;
                    }
                    uint32_t takeFirst = right ? 0 : 1;
                    if (sense == takeFirst) {
                        pick = firstCand;
                    } else {
                        pick = firstBelow != nullptr ? firstBelow : lastCand;
                    }
                    if (pick != nullptr) p.plane = linked->plane;
                }
                if (pick == nullptr) {
                    pFound(tr, p, ax, ay, bx, by, out);
                    return true;
                }
                // The edge stays as it is, so the next step looks at the side of the same name
                // across the portal.
                p.trap = pick;
            }
        }
        if (!pCheck(tr, k, kPlacementLimit)) return false;
    }
}

// Follows walls; false on a loop bound.
bool pSlide(Trace* tr) {
    // Moves to the end of the wall it travels toward, then decides about the wall that follows. It
    // returns true with length left when the move can go straight again, and with zero when the
    // move is over.
    for (uint32_t j = 0;; ++j) {
        WallEdge& w = tr->wall;
        float tx = w.sense ? w.ax : w.bx, ty = w.sense ? w.ay : w.by;
        bool side = w.edge == E_RIGHT || w.edge == E_LEFT;
        // A horizontal wall is followed at the current height, so the slide does not drift
        // vertically.
        if (!side) ty = tr->y;
        float dist = std::sqrt((tx - tr->x) * (tx - tr->x) + (ty - tr->y) * (ty - tr->y));
        if (dist >= tr->remaining) {
            if (dist > 0.0f) {
                // The length ends on this wall: with 5 left and 20 to the end, the point goes a
                // quarter of the way.
                float f = tr->remaining / dist;
                tr->x += f * (tx - tr->x);
                tr->y += f * (ty - tr->y);
            }
            tr->remaining = 0.0f;
            pEmit(tr);
            return true;
        }
        tr->x = tx;
        tr->y = ty;
        tr->remaining -= dist;
        float pdx = w.dx, pdy = w.dy;
        WallEdge next;
        if (!pNextWall(tr, &next)) return false;
        // Segments without length give no direction to judge, so they are passed over until one
        // has some.
        for (uint32_t inner = 0; next.dx == 0.0f && next.dy == 0.0f; ++inner) {
            if (next.trapezoid == nullptr) {
                pEmit(tr);
                tr->remaining = 0.0f;
                return true;
            }
            tr->wall = next;
            if (!pNextWall(tr, &next)) return false;
            if (!pCheck(tr, inner, kLimit)) return false;
        }
        float lenSq = next.dx * next.dx + next.dy * next.dy;
        if (lenSq >= 0.0001f) {
            float len = std::sqrt(lenSq);
            float nx = next.dx / len, ny = next.dy / len;
            // c is negative when the move points to the right of A to B, into the open inside; the
            // wall no longer holds it back and a straight run can follow. d is the progress along
            // the next wall in the direction of travel.
            float c = nx * tr->dy - ny * tr->dx;
            float d = nx * tr->dx + ny * tr->dy;
            if (next.sense) d = -d;
            if (c < 0.0f || next.plane != tr->plane) {
                tr->plane = next.plane;
                tr->trap = next.trapezoid;
                pEmit(tr);
                pSetupEdges(tr);
                return true;
            }
            // Following the next wall would lead backward, so the move ends in this corner. With
            // direction (0.6, 0.8), a slide right along a top wall meets a vertical right wall
            // running down: c is 0.6, so it still blocks, and d is -0.8.
            if (d < 0.0f) {
                tr->plane = next.plane;
                tr->trap = next.trapezoid;
                pEmit(tr);
                tr->remaining = 0.0f;
                return true;
            }
        }
        // The cross product is zero when the next wall continues in the same line; no point is
        // needed there.
        if (next.dx * pdy - next.dy * pdx != 0.0f) {
            tr->plane = next.plane;
            tr->trap = next.trapezoid;
            pEmit(tr);
        }
        tr->wall = next;
        if (!pCheck(tr, j, kLimit)) return false;
    }
}

}  // namespace

void PathDirTrace(PathContext* context, const PathPoint& start, const float direction[2],
                  float length, uint32_t mode, uint32_t capacity, uint32_t* count, PathPoint* out) {
    *count = 0;
    Trace tr{};
    tr.ctx = context;
    tr.start = start;
    tr.first = tr.write = out;
    tr.end = out + capacity;
    PathPoint located;
    // The count was set to zero first and is filled in on success, so a failed trace reports no
    // points even when some were written.
    if (PathFindLocate(context, {start.x, start.y, start.plane}, &located) == nullptr) return;
    tr.x = located.x;
    tr.y = located.y;
    tr.plane = start.plane;
    tr.trap = located.trapezoid;
    // A length of zero or less becomes zero, which ends the first run at the located start.
    tr.remaining = length > 0.0f ? length : 0.0f;
    float dx = direction[0], dy = direction[1];
    // Keeps the direction off the axes, so the line is not parallel to a horizontal or a vertical
    // edge. (1, 0) becomes (0.999999, 0.001), still of about unit length.
    if (std::fabs(dy) < 0.001f) {
        dx = dx <= 0.0f ? -0.999999f : 0.999999f;
        dy = 0.001f;
    } else if (std::fabs(dx) < 0.001f) {
        dx = 0.001f;
        dy = dy <= 0.0f ? -0.999999f : 0.999999f;
    }
    tr.dx = dx;
    tr.dy = dy;
    pSetupEdges(&tr);
    // A mode other than 0 makes one straight run and stops at the first wall, without sliding.
    if (mode != 0) {
        if (!pStraight(&tr)) return;
        *count = static_cast<uint32_t>(tr.write - tr.first);
        return;
    }
    const Trapezoid* lastBlocked = nullptr;
    for (uint32_t i = 0;; ++i) {
        if (!pStraight(&tr)) return;
        if (tr.remaining == 0.0f) break;
        // Being blocked again in the same trapezoid after a slide means that no way was gained, so
        // the move stops here.
        if (tr.trap == lastBlocked) {
            tr.remaining = 0.0f;
            break;
        }
        lastBlocked = tr.trap;
        if (!pSlide(&tr)) return;
        if (tr.remaining == 0.0f) break;
        if (!pCheck(&tr, i, kLimit)) return;
    }
    *count = static_cast<uint32_t>(tr.write - tr.first);
}
