/*
 * Finds where a ray, cone or cylinder first meets the triangles of a geoset or model. The public
 * functions choose a probe and the transforms and call one shared walk, which moves the vertices
 * into a space where the probe starts at 0 and runs along +z. Depth is then simply z, outcodes
 * discard what lies wholly to one side, and the remaining front faces get an exact test. The
 * distance argument works both ways: it limits the search on entry and is lowered by each nearer
 * hit. Transformed vertices live in static buffers shared by all calls, so two tests must not
 * overlap.
 */
#include "Engine/graphics/GrRay.h"

#include <cmath>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The probe decides what the size argument means: unused for the thin ray, radius per unit of
// depth for the cone, fixed radius for the cylinder.
enum Probe { kThin, kCone, kCylinder };

struct P3 {
    float x, y, z;
};

// The two arrays run in parallel: codes[i] is the outcode of positions[i], and triangle indices
// address both.
struct State {
    Array<P3> positions{ArrayStep{21}};
    Array<uint8_t> codes{ArrayStep{256}};
};

State& pState() {
    static State s;
    return s;
}

P3 pSub(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The sign tells the turn from a to b as seen in the xy plane; below zero is clockwise, the
// winding of front faces in ray space.
float pCrossZ(const P3& a, const P3& b) { return a.x * b.y - a.y * b.x; }

// The ray frame: rows x = normalise(h x d), y = d x x, z = d, moved so
// that the origin maps to 0.
void pFrame(GrTransform* f, const Vector3* o, const Vector3* d) {
    // The helper axis is the one of x and y along which d is shorter, so it is never parallel to d
    // and the cross product cannot vanish. For d = (0, 0, 1) the helper is y and the frame becomes
    // the identity.
    Vector3 h = std::fabs(d->y) > std::fabs(d->x) ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    Vector3 x = {h.y * d->z - h.z * d->y, h.z * d->x - h.x * d->z, h.x * d->y - h.y * d->x};
    float l = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = {x.x / l, x.y / l, x.z / l};
    // d and x are perpendicular unit vectors, so y has unit length without being normalised.
    Vector3 y = {d->y * x.z - d->z * x.y, d->z * x.x - d->x * x.z, d->x * x.y - d->y * x.x};
    const Vector3 rows[3] = {x, y, *d};
    for (int r = 0; r < 3; ++r) {
        f->rows[r][0] = rows[r].x, f->rows[r][1] = rows[r].y, f->rows[r][2] = rows[r].z;
        f->rows[r][3] = -(rows[r].x * o->x + rows[r].y * o->y + rows[r].z * o->z);
    }
    f->flags = 1;
}

// frame x m.
void pCompose(GrTransform* out, const GrTransform& f, const GrTransform& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            float v = f.rows[r][0] * m.rows[0][c] + f.rows[r][1] * m.rows[1][c] +
                      f.rows[r][2] * m.rows[2][c];
            // Both transforms have an implied last row of 0 0 0 1, so only the fourth column picks
            // up the frame's translation. The output must be a separate object, because the inputs
            // are still read after its first row is written.
            out->rows[r][c] = c == 3 ? v + f.rows[r][3] : v;
        }
    }
}

// Bits 1 and 2 mean outside in -x and +x, 4 and 8 the same in y, 16 behind the start and 32 beyond
// the distance. Corners that share a bit all lie outside the same boundary, so nothing between
// them can be hit.
uint8_t pCode(Probe probe, const P3& p, float size, float distance) {
    uint8_t c = 0;
    switch (probe) {
        case kThin:
            // A thin ray has no width, so every point lies on one side or the other and 0 counts
            // as positive.
            c |= p.x < 0 ? 1 : 2;
            c |= p.y < 0 ? 4 : 8;
            if (p.z < 0) c |= 16;
            if (p.z > distance) c |= 32;
            break;
        case kCone: {
            // At or behind the apex the half width would be zero or negative and the side tests
            // would turn over, so the plain signs of x and y are used instead.
            if (p.z <= 0) return 16 | (p.x < 0 ? 1 : 2) | (p.y < 0 ? 4 : 8);
            // For slope 0.5 at depth 4 the half width is 2. This bounds the cone by a square, so a
            // point in the corners of the square still needs the exact test.
            float w = size * p.z;
            if (p.x < -w) c |= 1;
            if (p.x > w) c |= 2;
            if (p.y < -w) c |= 4;
            if (p.y > w) c |= 8;
            if (p.z > distance) c |= 32;
            break;
        }
        case kCylinder:
            if (p.x < -size) c |= 1;
            if (p.x >= size) c |= 2;
            if (p.y < -size) c |= 4;
            if (p.y >= size) c |= 8;
            if (p.z < 0) c |= 16;
            if (p.z > distance) c |= 32;
            break;
    }
    return c;
}

float pClamp(float t, float lo, float hi) { return t < lo ? lo : (t > hi ? hi : t); }

// Thin ray: the z axis through the triangle, depth from its plane, kept
// within the corners' depths (rounding can put it just outside).
void pThin(const P3* p, float zmin, float zmax, float* distance) {
    // The axis is the point (0, 0) here. Front faces wind clockwise, so it lies inside unless some
    // edge gives a positive cross product; a point exactly on an edge counts as inside.
    if (pCrossZ(p[0], p[1]) > 0 || pCrossZ(p[1], p[2]) > 0 || pCrossZ(p[2], p[0]) > 0) return;
    P3 e1 = pSub(p[1], p[0]), e2 = pSub(p[2], p[0]);
    P3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area, or one seen edge-on, has no usable plane depth and reports its
    // nearest corner.
    float t = zmin;
    if (l > 0 && n.z != 0) {
        n = {n.x / l, n.y / l, n.z / l};
        t = pClamp((n.x * p[0].x + n.y * p[0].y + n.z * p[0].z) / n.z, zmin, zmax);
    }
    if (t < *distance) *distance = t;
}

// Cone (slope s) or cylinder (radius r) against one triangle.
void pWide(Probe probe, const P3* p, float s, float zmin, float zmax, float* distance) {
    // Nothing on the triangle is nearer than its nearest corner, so it cannot improve the result.
    if (zmin >= *distance) return;
    bool allInside = true;
    for (int i = 0; i < 3; ++i) {
        float lim = probe == kCone ? s * p[i].z : s;
        if (p[i].x * p[i].x + p[i].y * p[i].y > lim * lim) allInside = false;
    }
    // If every corner lies within the radius, so does the whole triangle, and its nearest corner
    // is the answer.
    if (allInside) {
        *distance = zmin;
        return;
    }
    P3 e1 = pSub(p[1], p[0]), e2 = pSub(p[2], p[0]);
    P3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0) {
        const float a = n.x / l, b = n.y / l, c = n.z / l;
        // The plane is a x + b y + c z + e = 0. When c is 0 it is seen edge-on, and only the edges
        // are tested.
        const float e = -(a * p[0].x + b * p[0].y + c * p[0].z);
        if (c != 0) {
            P3 q;
            // rho is the sideways part of the normal. Front faces have c below 0, so the plane
            // comes nearest to the start when followed against (a, b) up to the surface of the
            // probe; q is that point.
            const float rho = std::sqrt(a * a + b * b);
            if (rho == 0) {
                q = {0, 0, -e * c};
            } else if (probe == kCone) {
                // k is the radius at the contact. It solves k = s z together with z = k rho / c -
                // e / c, the depth of the plane at that radius.
                float k = (-(e / c) * s) / (1 - (rho / c) * s);
                q = {-k * a / rho, -k * b / rho, k * rho / c - e / c};
            } else {
                float x = -s * a / rho, y = -s * b / rho;
                q = {x, y, -(a * x + b * y + e) / c};
            }
            // No point of the plane within the probe is nearer than q, so the edges can be skipped
            // too. The negated comparison also returns when q.z is NaN.
            if (!(*distance > q.z)) return;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i)
                inside = pCrossZ(pSub(p[(i + 1) % 3], p[i]), pSub(q, p[i])) <= 0;
            if (inside) {
                *distance = pClamp(q.z, zmin, zmax);
                return;
            }
        }
    }
    // Reached when q misses the triangle or the plane is edge-on; the nearest point then lies on
    // an edge. Each edge is P + u E with u from 0 to 1, and A, B, C are the quadratic in u for its
    // crossings with the probe surface.
    const float s2 = probe == kCone ? s * s : 0.0f;
    for (int i = 0; i < 3; ++i) {
        const P3& P = p[i];
        const P3 E = pSub(p[(i + 1) % 3], P);
        float A, B, C;
        if (probe == kCone) {
            A = E.x * E.x + E.y * E.y - s2 * E.z * E.z;
            B = 2 * (P.x * E.x + P.y * E.y - s2 * P.z * E.z);
            C = P.x * P.x + P.y * P.y - s2 * P.z * P.z;
        } else {
            A = E.x * E.x + E.y * E.y;
            B = 2 * (P.x * E.x + P.y * E.y);
            C = P.x * P.x + P.y * P.y - s * s;
        }
        const float D = B * B - 4 * A * C;
        if (D < 0) continue;
        float depth;
        if (A == 0) {
            if (probe == kCylinder) {
                // An edge along the axis counts only within the radius.
                if (C > 0) continue;
                depth = E.z <= 0 ? P.z + E.z : P.z;
            } else {
                // With A at 0 only one root remains, -C / B. The sign is chosen so that the two
                // terms of the divisor add up instead of cancelling: B = -4 and C = 2 give 4 / 8 =
                // 0.5. If B is 0 as well, the quotient is infinite or NaN and fails the range
                // test.
                float sigma = B > 0 ? -1.0f : 1.0f;
                float u = 2 * C / (sigma * std::sqrt(D) - B);
                if (!(u >= 0 && u <= 1)) continue;
                depth = P.z + u * E.z;
            }
        } else {
            float root = std::sqrt(D);
            float u0 = (-B - root) / (2 * A), u1 = (-B + root) / (2 * A);
            // A negative A, possible for the cone, yields the roots in reverse order.
            if (u0 > u1) std::swap(u0, u1);
            // For a positive A the edge is inside the probe between u0 and u1. With only u0 in
            // range the edge ends inside, with only u1 it starts inside, and the sign of E.z picks
            // the nearer end of that stretch. For P.z 2, E.z 4 and roots 0.25 and 0.75 the depth
            // is 3. An edge wholly inside a cylinder is skipped, but its corners are covered by
            // the two neighbouring edges, which do cross the surface.
            bool c0 = u0 >= 0 && u0 < 1, c1 = u1 >= 0 && u1 <= 1;
            if (probe == kCone) {
                if (c0 && c1)
                    depth = P.z + (E.z > 0 ? u0 : u1) * E.z;
                else if (c0)
                    depth = E.z >= 0 ? P.z + u0 * E.z : P.z + E.z;
                else if (c1)
                    depth = E.z >= 0 ? P.z : P.z + u1 * E.z;
                else
                    continue;
            } else {
                if (c0 && c1)
                    depth = P.z + (E.z <= 0 ? u1 : u0) * E.z;
                else if (c0)
                    depth = E.z < 0 ? P.z + E.z : P.z + u0 * E.z;
                else if (c1)
                    depth = E.z < 0 ? P.z + u1 * E.z : P.z;
                else
                    continue;
            }
        }
        depth = pClamp(depth, zmin, zmax);
        if (depth < *distance) *distance = depth;
    }
}

// The common walk: transform, reject by outcodes, test the front faces.
// transforms: one per group (groupwise) or one for all. Collect: the hit
// triangles' stored corners are appended instead of lowering the distance.
uint32_t pTest(const GrGeoset* g, const GrTransform* transforms, bool groupwise,
               const Vector3* origin, const Vector3* direction, Probe probe, float size,
               float* distance, Array<float>* collect) {
    State& s = pState();
    GrTransform frame;
    pFrame(&frame, origin, direction);
    const uint32_t available = g->vertices->vertexCount;
    s.positions.Clear();
    s.codes.Clear();
    const uint8_t* v = g->VertexData();
    uint8_t all = 0xFF;
    uint32_t first = 0;
    // Collecting must find triangles at any depth, so the far bit is never set then.
    const float limit = collect ? kInfinity : *distance;
    for (uint32_t k = 0; k < g->groupCount && first < available; ++k) {
        // Groups own consecutive runs of vertices in order. The count is cut to what the vertex
        // buffer holds, so the reads below stay within it.
        uint32_t n = g->verticesPerGroup[k];
        if (n > available - first) n = available - first;
        GrTransform m;
        pCompose(&m, frame, transforms[groupwise ? k : 0]);
        for (uint32_t i = first; i < first + n; ++i) {
            // The position is taken from the first three floats of each vertex; the stride is in
            // bytes.
            const float* q = reinterpret_cast<const float*>(v + size_t{i} * g->stride);
            P3 p;
            p.x = m.rows[0][0] * q[0] + m.rows[0][1] * q[1] + m.rows[0][2] * q[2] + m.rows[0][3];
            p.y = m.rows[1][0] * q[0] + m.rows[1][1] * q[1] + m.rows[1][2] * q[2] + m.rows[1][3];
            p.z = m.rows[2][0] * q[0] + m.rows[2][1] * q[1] + m.rows[2][2] * q[2] + m.rows[2][3];
            s.positions.Append(p);
            uint8_t c = pCode(probe, p, size, limit);
            s.codes.Append(c);
            all &= c;
        }
        first += n;
    }
    const uint32_t count = s.positions.Count();
    // A bit left in all means that every vertex lies outside the same boundary, so no triangle
    // needs a look.
    if (count == 0 || all) return 0;
    const float before = *distance;
    const uint16_t* ix = g->indices.Data();
    for (uint32_t t = 0; t + 3 <= g->indices.Count(); t += 3) {
        // Indices beyond the vertices in use (after a shorter SetIndices) are skipped.
        if (ix[t] >= count || ix[t + 1] >= count || ix[t + 2] >= count) continue;
        if (s.codes[ix[t]] & s.codes[ix[t + 1]] & s.codes[ix[t + 2]]) continue;
        const P3 p[3] = {s.positions[ix[t]], s.positions[ix[t + 1]], s.positions[ix[t + 2]]};
        // Zero passes as well, so edge-on triangles still reach the exact tests.
        if (pCrossZ(pSub(p[1], p[0]), pSub(p[2], p[0])) > 0) continue;  // facing away
        float zmin = p[0].z, zmax = p[0].z;
        for (const P3& q : p) zmin = q.z < zmin ? q.z : zmin, zmax = q.z > zmax ? q.z : zmax;
        // When collecting, each triangle starts from infinity, so a near one does not hide those
        // behind it. Otherwise the best depth so far is carried on and each hit narrows the
        // search.
        float d = collect ? kInfinity : *distance;
        if (probe == kThin)
            pThin(p, zmin, zmax, &d);
        else
            pWide(probe, p, size, zmin, zmax, &d);
        if (collect) {
            // A finite value means this triangle was hit. Nine floats are appended for it, in the
            // geoset's own coordinates and not in ray space.
            if (d != kInfinity)
                for (int c = 0; c < 3; ++c)
                    collect->Append(
                        reinterpret_cast<const float*>(v + size_t{ix[t + c]} * g->stride), 3);
        } else {
            *distance = d;
        }
    }
    // Hits must be strictly nearer to count, so a surface exactly at the starting distance returns
    // 0. Collecting leaves the distance alone and returns 0 as well.
    return *distance != before ? 1 : 0;
}

}  // namespace

uint32_t GrModelIntersectRay(HGrModel model, const Vector3* o, const Vector3* d, float slope,
                             float* distance, uint32_t flags) {
    const float sq = d->x * d->x + d->y * d->y + d->z * d->z;
    // The test is on the squared length, so lengths from about 0.99 to 1.01 pass. Depths come out
    // as distances only for a unit direction.
    if (std::fabs(sq - 1.0f) > 0.02f) {
        LogPrintfA(kLogError, "(%g, %g, %g) magnitude %g", static_cast<double>(d->x),
                   static_cast<double>(d->y), static_cast<double>(d->z),
                   static_cast<double>(std::sqrt(sq)));
        ASSERTMSG(false, "Invalid unit vector");
        return 0;
    }
    GrModel* m = GrModelResolve(model);
    uint32_t hit = 0;
    for (uint32_t i = m->parts.Count(); i-- > 0;) {
        GrModelPart& p = m->parts[i];
        if (!p.visible || !p.geoset) continue;
        if ((flags & 1) && (p.programFlags & 0x4000000)) continue;
        uint32_t groups;
        const GrTransform* t = GrModelGetPartGroupTransforms(m, i, &groups);
        // For a thin ray, a part whose bound starts no nearer than the best hit is skipped, so
        // early hits save work on later parts. The cone test looks only at whether the bound is
        // touched, not at the distance.
        if (slope == 0.0f) {
            if (!(GrBoundRayDistance(&p.bound, o, d) < *distance)) continue;
        } else if (!GrBoundIntersectsCone(&p.bound, o, d, slope)) {
            continue;
        }
        hit |=
            pTest(p.geoset, t, true, o, d, slope == 0.0f ? kThin : kCone, slope, distance, nullptr);
    }
    return hit;
}

uint32_t GrGeosetIntersectRay(HGrGeoset geoset, const Vector3* o, const Vector3* d, float slope,
                              float* distance) {
    // One transform, the current top of the world stack, applies to all groups, so the caller must
    // have set it before the call.
    return pTest(GrGeosetResolve(geoset), GrTransGetTop(GR_STACK_WORLD), false, o, d,
                 slope == 0.0f ? kThin : kCone, slope, distance, nullptr);
}

uint32_t GrGeosetIntersectCylinder(HGrGeoset geoset, const Vector3* o, const Vector3* d,
                                   float radius, float* distance) {
    return pTest(GrGeosetResolve(geoset), GrTransGetTop(GR_STACK_WORLD), false, o, d,
                 radius == 0.0f ? kThin : kCylinder, radius, distance, nullptr);
}

void GrGeosetCollectTriangles(HGrGeoset geoset, const Vector3* o, const Vector3* d, float radius,
                              Array<float>* points) {
    // A local distance satisfies the shared walk; the result is what gets appended to points,
    // which is not cleared first.
    float distance = kInfinity;
    pTest(GrGeosetResolve(geoset), GrTransGetTop(GR_STACK_WORLD), false, o, d,
          radius == 0.0f ? kThin : kCylinder, radius, &distance, points);
}

// The static state itself lasts until the program ends, so its buffers are released here
// explicitly.
void GrRayShutdown() {
    State& s = pState();
    s.positions.Free();
    s.codes.Free();
}
