/*
 * Derives what culling needs from a camera: the corners of its view volume, five outward planes,
 * the far distance and the planes of its occluders. GrCameraBuildVolume takes unit-space corners
 * through the inverse projection and then the inverse view, and lays planes through them. It
 * empties the occluder list, so GrCameraSetOccluders has to come after it. GrCameraGetInfo then
 * hands out pointers into the camera's own storage.
 */
#include "Engine/graphics/GrCamVolume.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"

namespace {

Vector3 pSub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 pCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float pDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of length 0 is returned as it is, so a plane through coincident points becomes four
// zeros instead of values that are not numbers.
Vector3 pNormalise(const Vector3& v) {
    float l = std::sqrt(pDot(v, v));
    return l > 0.0f ? Vector3{v.x / l, v.y / l, v.z / l} : v;
}

Vector3 pApply(const GrTransform* t, const Vector3& p) {
    const float(*r)[4] = t->rows;
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + r[0][3],
            r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + r[1][3],
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + r[2][3]};
}

// Camera space to world: the transposed rotation applied to q - t, divided
// by the squared scale of a scaled view.
Vector3 pToWorld(const GrTransform* view, const Vector3& q) {
    const float(*r)[4] = view->rows;
    const Vector3 v = {q.x - r[0][3], q.y - r[1][3], q.z - r[2][3]};
    Vector3 p = {r[0][0] * v.x + r[1][0] * v.y + r[2][0] * v.z,
                 r[0][1] * v.x + r[1][1] * v.y + r[2][1] * v.z,
                 r[0][2] * v.x + r[1][2] * v.y + r[2][2] * v.z};
    if (view->flags & GR_TRANS_SCALED) {
        // The transposed matrix undoes the rotation but applies the scale a second time: a view
        // scaled by 2 leaves 4 times the point, and the squared length of column 0 is that 4. One
        // column can stand for the rest under uniform scale alone, hence the assertion in
        // GrCameraBuildVolume.
        float s = 1.0f / (r[0][0] * r[0][0] + r[1][0] * r[1][0] + r[2][0] * r[2][0]);
        p = {p.x * s, p.y * s, p.z * s};
    }
    return p;
}

// The plane through a, b, c: n = normalise((c - b) x (a - b)), d = -n.a.
void pPlane(float out[4], const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n = pNormalise(pCross(pSub(c, b), pSub(a, b)));
    out[0] = n.x, out[1] = n.y, out[2] = n.z, out[3] = -pDot(n, a);
}

}  // namespace

void GrCameraBuildVolume(GrCamera* camera, const GrTransform* view, const GrTransform* projection,
                         const GrTransform* inverseProjection) {
    GrCameraVolume& v = camera->volume;
    ASSERTMSG(!((view->flags & GR_TRANS_SCALED) && (view->flags & GR_TRANS_NONUNIFORM)),
              "camera view with non-uniform scale");
    static const Vector3 kUnit[5] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    static const Vector3 kNear[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int k = 0; k < 5; ++k) v.corners[k] = pToWorld(view, pApply(inverseProjection, kUnit[k]));
    const Vector3* p = v.corners;
    Vector3 inside;
    if (!(projection->flags & GR_TRANS_ORTHO)) {
        // Each of the first four planes holds the eye and two neighbouring far corners. Opposite
        // sides are two apart (0 and 2 at x -1 and +1, 1 and 3 at y -1 and +1), because
        // GrBoundCull takes plane p + 2 as the opposite of p.
        static const int kTriples[5][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
        for (int i = 0; i < 5; ++i)
            pPlane(v.planes[i], p[kTriples[i][0]], p[kTriples[i][1]], p[kTriples[i][2]]);
        inside = {0, 0, 0};
        for (int k = 0; k < 5; ++k)
            inside = {inside.x + p[k].x, inside.y + p[k].y, inside.z + p[k].z};
        inside = {inside.x / 5, inside.y / 5, inside.z / 5};
    } else {
        Vector3 n[4];
        for (int j = 0; j < 4; ++j) n[j] = pToWorld(view, pApply(inverseProjection, kNear[j]));
        // The third entry picks a near corner, where n[j] faces far corner p[j + 1]. The sides
        // keep the same order as in the perspective case.
        static const int kSides[4][3] = {{1, 4, 3}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
        for (int i = 0; i < 4; ++i)
            pPlane(v.planes[i], p[kSides[i][0]], p[kSides[i][1]], n[kSides[i][2]]);
        pPlane(v.planes[4], p[3], p[4], p[1]);
        inside = {0, 0, 0};
        for (int k = 1; k < 5; ++k)
            inside = {inside.x + p[k].x + n[k - 1].x, inside.y + p[k].y + n[k - 1].y,
                      inside.z + p[k].z + n[k - 1].z};
        inside = {inside.x / 8, inside.y / 8, inside.z / 8};
    }
    // The culling test reads the planes as pointing out of the volume; which
    // way the triples turn depends on the projection's handedness.
    for (auto& plane : v.planes) {
        // The mean of the corners lies within the volume, so a positive distance means the plane
        // points inwards.
        if (plane[0] * inside.x + plane[1] * inside.y + plane[2] * inside.z + plane[3] > 0.0f)
            for (float& f : plane) f = -f;
    }
    // The far distance is measured from the point at depth 1/1024 on the axis, not from the eye,
    // to the middle of the far face.
    const Vector3 e = pToWorld(view, pApply(inverseProjection, Vector3{0, 0, 1.0f / 1024.0f}));
    const Vector3 centre = {(p[1].x + p[2].x + p[3].x + p[4].x) * 0.25f,
                            (p[1].y + p[2].y + p[3].y + p[4].y) * 0.25f,
                            (p[1].z + p[2].z + p[3].z + p[4].z) * 0.25f};
    const Vector3 d = pSub(centre, e);
    v.farDistance = std::sqrt(pDot(d, d));
    v.occluderPlanes.Clear();
}

void GrCameraSetOccluders(GrCamera* camera, uint32_t count, const float (*quads)[4][3]) {
    GrCameraVolume& v = camera->volume;
    v.occluderPlanes.Clear();
    const Vector3 eye = pToWorld(&camera->view, Vector3{0, 0, 0});
    for (uint32_t i = 0; i < count; ++i) {
        Vector3 q[4];
        for (int j = 0; j < 4; ++j) q[j] = {quads[i][j][0], quads[i][j][1], quads[i][j][2]};
        float planes[5][4];
        pPlane(planes[0], q[0], q[1], q[2]);
        const Vector3 n0 = {planes[0][0], planes[0][1], planes[0][2]};
        // All five planes turn together, because reversing the corner order reverses the edge
        // planes too. Either order then leaves the region hidden by the quad on the negative side
        // of all five.
        const bool flip = pDot(n0, pSub(eye, q[0])) < 0.0f;
        for (int j = 0; j < 4; ++j) {
            const Vector3& a = q[j];
            const Vector3& b = q[(j + 1) % 4];
            // A repeated corner gives a plane of zeros, whose distance is 0 everywhere, so
            // GrBoundCull hides no sphere of positive radius behind such a quad.
            Vector3 n = pNormalise(pCross(pSub(b, a), pSub(eye, a)));
            planes[1 + j][0] = n.x, planes[1 + j][1] = n.y, planes[1 + j][2] = n.z;
            planes[1 + j][3] = -pDot(n, eye);
        }
        for (auto& plane : planes) {
            for (float f : plane) v.occluderPlanes.Append(flip ? -f : f);
        }
    }
}

const GrCameraVolume& GrCameraGetVolume(const GrCamera* camera) { return camera->volume; }

void GrCameraReleaseVolume(GrCamera* camera) {
    GrIdRelease(camera);
    camera->volume.occluderPlanes.Clear();
}

void GrCameraUpdateOccluders(uint32_t count, const float (*quads)[4][3]) {
    GrCameraSetOccluders(GrCameraGetCurrent(), count, quads);
}

void GrCameraGetInfo(const GrCamera* camera, uint32_t* id, const float (**planes)[4],
                     float* farDistance, uint32_t* occluderCount, const float (**occluders)[4]) {
    // occluderPlanes is a flat list of floats, four to a plane: one quad adds 20 floats and counts
    // as 5 planes. The pointers hold until the camera's occluders are next set or cleared.
    const GrCameraVolume& v = camera->volume;
    *id = camera->Id();
    *planes = v.planes;
    *farDistance = v.farDistance;
    *occluderCount = v.occluderPlanes.Count() / 4;
    *occluders = reinterpret_cast<const float(*)[4]>(v.occluderPlanes.Data());
}
