/*
 * Keeps the transform stacks of the renderer and turns the current view and projection into
 * cameras. An operation multiplies the top of a stack by a new factor and stores the product one
 * level higher, while pushes only mark a level to return to. Factors composed onto the projection
 * stack are mirrored, inverted, on an internal stack, so unprojecting needs no matrix inversion.
 * All stacks, the cached camera and the list of reusable cameras share one static state. Changing
 * the view or projection drops the cached camera, and GrCameraGetCurrent builds a new one from the
 * two tops when next asked.
 */
#include "Engine/graphics/GrTrans.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrCamVolume.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatrix.h"

namespace {

constexpr uint32_t kInverse = GR_STACKS;  // the internal inverse-projection stack

// levels[0..top] hold accumulated products, not single factors. marks[markCount] is the level that
// was on top at the last push; marks[0] is 0, the base. That level must survive until the pop, so
// code that edits the top in place first checks that top is above it.
struct Stack {
    uint32_t marks[kGrTransMarks + 1];
    uint32_t markCount;
    GrTransform levels[kGrTransLevels];
    uint32_t top;
};

// A camera in freeCameras still carries one reference, which passes to the cache when it is
// reused.
struct GrTransState {
    bool ready = false;
    Stack stacks[GR_STACKS + 1];
    GrCamera* cache = nullptr;
    Array<GrCamera*> freeCameras;
};

const GrTransform kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0};

void pReset(Stack& s) {
    s.markCount = 0;
    s.marks[0] = 0;
    s.top = 0;
    s.levels[0] = kIdentity;
}

// The first call resets every stack, so the functions here work even before GrTransInit.
GrTransState& pState() {
    static GrTransState s;
    if (!s.ready) {
        s.ready = true;
        for (Stack& st : s.stacks) pReset(st);
    }
    return s;
}

Stack& pStack(uint32_t stack) {
    // The bound also keeps callers away from the inverse stack, which sits at index GR_STACKS and
    // is reached only through pState.
    ASSERTMSG(stack < GR_STACKS, "transform stack out of range");
    return pState().stacks[stack];
}

// a x b: b acts first; flags a | b.
GrTransform pMul(const GrTransform& a, const GrTransform& b) {
    GrTransform r;
    GrMatrixMultiply(&r, &a, &b);
    return r;
}

// Inverse of [R | t] for R a rotation with an optional uniform scale s:
// [R^T / s^2 | -R^T t / s^2].
GrTransform pRigidInverse(const GrTransform& m) {
    float s2 = 1.0f;
    // Column 0 of s R has length s, so its squared length gives s^2 for all axes; this holds for a
    // uniform scale only. For scale 2 and x translation 6, s2 is 4, the diagonal becomes 2 / 4 =
    // 0.5 and the translation -(0.5 x 6) = -3.
    if (m.flags & GR_TRANS_SCALED)
        s2 =
            m.rows[0][0] * m.rows[0][0] + m.rows[1][0] * m.rows[1][0] + m.rows[2][0] * m.rows[2][0];
    GrTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.rows[i][j] = m.rows[j][i] / s2;
        // Uses the row of the inverse just finished above, so the rotation part has to be filled
        // in first.
        r.rows[i][3] = -(r.rows[i][0] * m.rows[0][3] + r.rows[i][1] * m.rows[1][3] +
                         r.rows[i][2] * m.rows[2][3]);
    }
    r.flags = m.flags;
    return r;
}

// Inverts any non-singular 3 x 3 part by its adjugate, including the shear of an off-centre
// projection that pRigidInverse cannot handle. The c terms are already transposed (c01 is the
// cofactor of row 1, column 0), so they go into rr as they stand.
GrTransform pGeneralInverse(const GrTransform& m) {
    const float(*a)[4] = m.rows;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    float c02 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    float c10 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    float c12 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    float c20 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float c21 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    float c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    float det = a[0][0] * c00 + a[0][1] * c10 + a[0][2] * c20;
    // Catches only an exact zero, such as a scale of 0 on one axis; a nearly singular matrix
    // passes and gives very large values.
    ASSERTMSG(det != 0.0f, "singular transform");
    float inv = 1.0f / det;
    GrTransform r;
    float rr[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.rows[i][j] = rr[i][j] * inv;
        r.rows[i][3] = -(r.rows[i][0] * a[0][3] + r.rows[i][1] * a[1][3] + r.rows[i][2] * a[2][3]);
    }
    r.flags = m.flags;
    return r;
}

// Ends the cached camera when its view or projection changes; other stacks do not affect it.
// Holders with their own reference keep the old camera, whose matrices are copies.
void pDropCamera(uint32_t stack) {
    GrTransState& s = pState();
    if ((stack == GR_STACK_PROJECTION || stack == GR_STACK_VIEW) && s.cache != nullptr) {
        GrCamera* c = s.cache;
        s.cache = nullptr;
        GrCameraRelease(c);
    }
}

// Writes level top + 1.
void pPushLevel(Stack& st, const GrTransform& t) {
    // Writing above the top leaves the marked level untouched, which is what makes a push without
    // a copy work.
    ASSERTMSG(st.top + 1 < kGrTransLevels, "transform stack full");
    st.levels[++st.top] = t;
}

// top x f on the stack; on the projection stack the inverse stack gets
// fInverse x its top.
void pCompose(uint32_t stack, const GrTransform& f, const GrTransform* fInverse) {
    // f is the first to act on a point, before what the stack already holds. Since inverse(T x f)
    // = inverse(f) x inverse(T), the inverse goes on from the left.
    Stack& st = pStack(stack);
    pPushLevel(st, pMul(st.levels[st.top], f));
    if (stack == GR_STACK_PROJECTION && fInverse != nullptr) {
        Stack& inv = pState().stacks[kInverse];
        pPushLevel(inv, pMul(*fInverse, inv.levels[inv.top]));
    }
    pDropCamera(stack);
}

GrTransform pMake(float a00, float a01, float a02, float a03, float a10, float a11, float a12,
                  float a13, float a20, float a21, float a22, float a23, uint32_t flags) {
    return GrTransform{{{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}}, flags};
}

Vector3 pSub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 pCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float pDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 pNorm(const Vector3& v) {
    float len = std::sqrt(pDot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero.
    return len > 0.0f ? Vector3{v.x / len, v.y / len, v.z / len} : v;
}

Vector3 pApplyPoint(const GrTransform& m, const Vector3& p) {
    return {m.rows[0][0] * p.x + m.rows[0][1] * p.y + m.rows[0][2] * p.z + m.rows[0][3],
            m.rows[1][0] * p.x + m.rows[1][1] * p.y + m.rows[1][2] * p.z + m.rows[1][3],
            m.rows[2][0] * p.x + m.rows[2][1] * p.y + m.rows[2][2] * p.z + m.rows[2][3]};
}

Vector3 pApplyVector(const GrTransform& m, const Vector3& p) {
    return {m.rows[0][0] * p.x + m.rows[0][1] * p.y + m.rows[0][2] * p.z,
            m.rows[1][0] * p.x + m.rows[1][1] * p.y + m.rows[1][2] * p.z,
            m.rows[2][0] * p.x + m.rows[2][1] * p.y + m.rows[2][2] * p.z};
}

// R^T v, divided by the squared scale when m is scaled.
Vector3 pInverseRotate(const GrTransform& m, const Vector3& v) {
    // One squared length serves all three axes below, so differing axis scales would give a wrong
    // result.
    ASSERTMSG((m.flags & GR_TRANS_NONUNIFORM) == 0, "non-uniform transform has no rigid inverse");
    Vector3 r = {m.rows[0][0] * v.x + m.rows[1][0] * v.y + m.rows[2][0] * v.z,
                 m.rows[0][1] * v.x + m.rows[1][1] * v.y + m.rows[2][1] * v.z,
                 m.rows[0][2] * v.x + m.rows[1][2] * v.y + m.rows[2][2] * v.z};
    if (m.flags & GR_TRANS_SCALED) {
        float s2 =
            m.rows[0][0] * m.rows[0][0] + m.rows[1][0] * m.rows[1][0] + m.rows[2][0] * m.rows[2][0];
        r = {r.x / s2, r.y / s2, r.z / s2};
    }
    return r;
}

Vector3 pInversePoint(const GrTransform& m, const Vector3& p) {
    // The translation was applied last, so it is taken off before the rotation is undone.
    return pInverseRotate(m, Vector3{p.x - m.rows[0][3], p.y - m.rows[1][3], p.z - m.rows[2][3]});
}

}  // namespace

void GrTransPush(uint32_t stack) {
    Stack& st = pStack(stack);
    ASSERTMSG(st.markCount < kGrTransMarks, "too many transform pushes");
    // Copies no matrix; it only notes the level to return to. The next compose writes above it.
    // The inverse stack is marked at the same time so that both can be popped together.
    st.marks[++st.markCount] = st.top;
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        inv.marks[++inv.markCount] = inv.top;
    }
}

void GrTransPop(uint32_t stack, uint32_t count) {
    Stack& st = pStack(stack);
    ASSERTMSG(count >= 1 && count <= st.markCount, "transform pop beyond the pushes");
    st.markCount -= count;
    // Takes the top noted by the oldest of the removed pushes. With three marks and count 2,
    // markCount becomes 1 and top is read from marks[2].
    st.top = st.marks[st.markCount + 1];
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        inv.markCount -= count;
        inv.top = inv.marks[inv.markCount + 1];
    }
    pDropCamera(stack);
}

// Goes back to the state at an earlier push but keeps that push open. With marks {0, 2} and top 5,
// count 1 returns to level 2 with the push still in force, and count 2 returns to level 0 with no
// push left.
void GrTransRewind(uint32_t stack, uint32_t count) {
    Stack& st = pStack(stack);
    ASSERTMSG(st.markCount < kGrTransMarks, "too many transform pushes");
    ASSERTMSG(count >= 1 && count <= st.markCount + 1, "transform rewind beyond the pushes");
    auto rewind = [count](Stack& s) {
        // The temporary mark makes count 1 mean the innermost push. It needs a free slot, hence
        // the check on markCount above.
        s.marks[++s.markCount] = s.top;
        s.markCount -= count;
        s.top = s.marks[s.markCount];
    };
    rewind(st);
    if (stack == GR_STACK_PROJECTION) rewind(pState().stacks[kInverse]);
    pDropCamera(stack);
}

void GrTransIdentity(uint32_t stack) {
    Stack& st = pStack(stack);
    // Drops everything composed since the last push and writes the new level just above the mark,
    // so a pop still finds the pushed transform.
    st.top = st.marks[st.markCount];
    pPushLevel(st, kIdentity);
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        inv.top = inv.marks[inv.markCount];
        pPushLevel(inv, kIdentity);
    }
    pDropCamera(stack);
}

void GrTransLoad(uint32_t stack, const GrTransform* transform) {
    Stack& st = pStack(stack);
    st.top = st.marks[st.markCount];
    pPushLevel(st, *transform);
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        inv.top = inv.marks[inv.markCount];
        // The transform is arbitrary, so its inverse is worked out in full; a singular one stops
        // here on the projection stack.
        pPushLevel(inv, pGeneralInverse(*transform));
    }
    pDropCamera(stack);
}

const GrTransform* GrTransGetTop(uint32_t stack) {
    Stack& st = pStack(stack);
    // Points into the stack itself. A later operation can edit or overwrite this level, so copy
    // the transform to keep it.
    return &st.levels[st.top];
}

// The index of the top level, not the number of pushes; GrTransGetMarkCount gives that.
uint32_t GrTransGetDepth(uint32_t stack) { return pStack(stack).top; }

uint32_t GrTransGetMarkCount(uint32_t stack) { return pStack(stack).markCount; }

const GrTransform* GrTransGetInverseProjection() {
    Stack& inv = pState().stacks[kInverse];
    return &inv.levels[inv.top];
}

void GrTransMultiply(uint32_t stack, const float row0[4], const float row1[4],
                     const float row2[4]) {
    GrTransform m = pMake(row0[0], row0[1], row0[2], row0[3], row1[0], row1[1], row1[2], row1[3],
                          row2[0], row2[1], row2[2], row2[3], GR_TRANS_GENERAL);
    // Inverted as a rotation with a translation. On the projection stack the rows must be of that
    // kind for the stored inverse to be right; use GrTransLoad for others.
    GrTransform inv = pRigidInverse(m);
    pCompose(stack, m, &inv);
}

void GrTransTranslate(uint32_t stack, const Vector3* offset) {
    Stack& st = pStack(stack);
    // The top is the pushed level itself and must not be edited, so the translation goes on a
    // level of its own.
    if (st.top == st.marks[st.markCount]) {
        GrTransform f = pMake(1, 0, 0, offset->x, 0, 1, 0, offset->y, 0, 0, 1, offset->z, 0);
        GrTransform fi = pMake(1, 0, 0, -offset->x, 0, 1, 0, -offset->y, 0, 0, 1, -offset->z, 0);
        pCompose(stack, f, &fi);
        return;
    }
    GrTransform& t = st.levels[st.top];
    // Composing with a translation changes only the last column, so the top is edited in place and
    // repeated moves use up no levels. The offset goes through the linear part first: under a
    // scale of 2, an offset of 3 along x adds 6.
    Vector3 d = pApplyVector(t, *offset);
    t.rows[0][3] += d.x;
    t.rows[1][3] += d.y;
    t.rows[2][3] += d.z;
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        // The inverse stack has its own marked level to protect, so the test is repeated for it.
        if (inv.top == inv.marks[inv.markCount]) {
            pPushLevel(inv,
                       pMul(pMake(1, 0, 0, -offset->x, 0, 1, 0, -offset->y, 0, 0, 1, -offset->z, 0),
                            inv.levels[inv.top]));
        } else {
            GrTransform& it = inv.levels[inv.top];
            // Here the offset is subtracted as it is, because the inverse translation acts after
            // the rest. For the scale of 2 above, x -> 2x + 6 has the inverse q -> 0.5q - 3.
            it.rows[0][3] -= offset->x;
            it.rows[1][3] -= offset->y;
            it.rows[2][3] -= offset->z;
        }
    }
    pDropCamera(stack);
}

// Angle in radians. A positive quarter turn about z takes +y to +x and +x to -y. The axis is not
// normalised here: a squared length off by more than 0.02 is refused, and a smaller error goes
// into the matrix.
void GrTransRotate(uint32_t stack, const Vector3* axis, float angle) {
    float len2 = pDot(*axis, *axis);
    ASSERTMSG(std::fabs(len2 - 1.0f) <= 0.02f, "rotation axis is not a unit vector");
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float x = axis->x, y = axis->y, z = axis->z;
    GrTransform r = pMake(x * x * t + c, x * y * t + z * s, x * z * t - y * s, 0, x * y * t - z * s,
                          y * y * t + c, y * z * t + x * s, 0, x * z * t + y * s, y * z * t - x * s,
                          z * z * t + c, 0, GR_TRANS_GENERAL);
    GrTransform rt = pRigidInverse(r);
    pCompose(stack, r, &rt);
}

void GrTransScale(uint32_t stack, float s) {
    ASSERTMSG(stack != GR_STACK_VIEW, "no scaling on the view stack");
    // The texture stack is exempt, so s may be negative or zero there; the reciprocals below count
    // only on the projection stack, where s is positive.
    ASSERTMSG(stack == GR_STACK_TEXTURE || (s > 0.0f && s < 10000.0f), "scale out of range");
    GrTransform f = pMake(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, GR_TRANS_SCALED);
    GrTransform fi = pMake(1 / s, 0, 0, 0, 0, 1 / s, 0, 0, 0, 0, 1 / s, 0, GR_TRANS_SCALED);
    pCompose(stack, f, &fi);
}

void GrTransScale3(uint32_t stack, const Vector3* s) {
    ASSERTMSG(stack != GR_STACK_VIEW, "no scaling on the view stack");
    ASSERTMSG(
        stack == GR_STACK_TEXTURE || stack == GR_STACK_SPARE || (s->x > 0 && s->y > 0 && s->z > 0),
        "scale must be positive");
    // Compares exactly: the smallest difference marks the transform as non-uniform, and
    // pInverseRotate then refuses it.
    uint32_t flags =
        (s->x != s->y || s->y != s->z) ? GR_TRANS_SCALED | GR_TRANS_NONUNIFORM : GR_TRANS_SCALED;
    GrTransform f = pMake(s->x, 0, 0, 0, 0, s->y, 0, 0, 0, 0, s->z, 0, flags);
    GrTransform fi = pMake(1 / s->x, 0, 0, 0, 0, 1 / s->y, 0, 0, 0, 0, 1 / s->z, 0, flags);
    pCompose(stack, f, &fi);
}

void GrTransScaleTranslate(uint32_t stack, const Vector3* scale, const Vector3* offset) {
    ASSERTMSG(stack != GR_STACK_VIEW, "no scaling on the view stack");
    // Axis scales less than about 0.01 apart count as equal: 1.0 and 1.005 differ by 0.000025 when
    // squared, 1.0 and 1.02 by 0.0004. All three pairs are tested because such near equality does
    // not carry over: 1.000, 1.008 and 1.016 agree with their neighbours, but the outer two do
    // not.
    auto differ = [](float a, float b) { return (a - b) * (a - b) >= 0.0001f; };
    bool nonUniform =
        differ(scale->x, scale->y) || differ(scale->y, scale->z) || differ(scale->x, scale->z);
    uint32_t flags = nonUniform ? GR_TRANS_SCALED | GR_TRANS_NONUNIFORM : GR_TRANS_SCALED;
    GrTransform f = pMake(scale->x, 0, 0, offset->x, 0, scale->y, 0, offset->y, 0, 0, scale->z,
                          offset->z, flags);
    // f scales first and then moves, so the inverse is (q - offset) / scale. Scale 2 with offset 6
    // gives 0.5 and -3.
    GrTransform fi = pMake(1 / scale->x, 0, 0, -offset->x / scale->x, 0, 1 / scale->y, 0,
                           -offset->y / scale->y, 0, 0, 1 / scale->z, -offset->z / scale->z, flags);
    pCompose(stack, f, &fi);
}

void GrTransLookAt(uint32_t stack, const Vector3* eye, const Vector3* target, const Vector3* up) {
    ASSERTMSG(std::fabs(std::sqrt(pDot(*up, *up)) - 1.0f) <= 0.01f, "up is not a unit vector");
    // Builds a frame with z towards the target, x = up x z and y = z x x. With the eye at (0, 0,
    // -5), target at the origin and up (0, 1, 0), the axes are the unit axes and the origin lands
    // at z = 5. The target must differ from the eye and up must not lie along the view direction,
    // or a cross product is zero and the frame collapses.
    Vector3 f = pNorm(pSub(*target, *eye));
    Vector3 s = pNorm(pCross(*up, f));
    Vector3 u = pNorm(pCross(f, s));
    GrTransform v = pMake(s.x, s.y, s.z, -pDot(s, *eye), u.x, u.y, u.z, -pDot(u, *eye), f.x, f.y,
                          f.z, -pDot(f, *eye), GR_TRANS_GENERAL);
    // The axes are orthonormal, so the inverse is written down directly: the axes as columns and
    // the eye as the translation.
    GrTransform vi = pMake(s.x, u.x, f.x, eye->x, s.y, u.y, f.y, eye->y, s.z, u.z, f.z, eye->z,
                           GR_TRANS_GENERAL);
    pCompose(stack, v, &vi);
}

void GrTransPerspective(uint32_t stack, const float rect[4], float d) {
    ASSERTMSG(stack != GR_STACK_VIEW, "no projection on the view stack");
    float w = rect[2] - rect[0], h = rect[3] - rect[1];
    ASSERTMSG(w != 0.0f && h != 0.0f && d != 0.0f, "degenerate perspective");
    // Maps rect at distance d to -1..1, with the third row z / d as the later divisor. For rect
    // {-1, -1, 3, 1} and d = 2, a is 0.5, c is -0.25 and k is 0.5; the point x = 3, z = 2 gives
    // 1.5 - 0.5 = 1, and x = -1 gives -1. A non-zero c or g means the view axis misses the middle
    // of rect, which the flags record.
    float a = 2 / w, c = -(rect[2] + rect[0]) / (d * w);
    float e = 2 / h, g = -(rect[3] + rect[1]) / (d * h);
    float k = 1 / d;
    uint32_t flags = GR_TRANS_SCALED | GR_TRANS_NONUNIFORM |
                     ((c != 0.0f || g != 0.0f) ? uint32_t(GR_TRANS_OFFCENTRE) : 0u);
    GrTransform p = pMake(a, 0, c, 0, 0, e, g, 0, 0, 0, k, 0, flags);
    GrTransform pi =
        pMake(1 / a, 0, -c / (a * k), 0, 0, 1 / e, -g / (e * k), 0, 0, 0, 1 / k, 0, flags);
    pCompose(stack, p, &pi);
}

void GrTransPerspectiveFov(uint32_t stack, float fov, float depth) {
    float t = std::tan(fov * 0.5f);
    ASSERTMSG(t != 0.0f, "zero field of view");
    // A square image is assumed when there is no device, no current mode or no valid size. The
    // size is read at this call, so a later mode change needs a new call.
    float aspect = 1.0f;
    if (GrDevice* d = GrDevResolve(nullptr); d != nullptr && d->currentMode < GR_MODES) {
        uint32_t valid = d->settingValid[d->currentMode];
        uint32_t w = (valid & (1u << GR_SET_WIDTH)) ? d->settings[d->currentMode][GR_SET_WIDTH] : 0;
        uint32_t h =
            (valid & (1u << GR_SET_HEIGHT)) ? d->settings[d->currentMode][GR_SET_HEIGHT] : 0;
        if (w > 0 && h > 0) aspect = static_cast<float>(w) / static_cast<float>(h);
    }
    // fov is the angle across the diagonal, in radians. With t x depth = 1 and a 4:3 image, the
    // root is 5/3, so hh is 0.6, hw is 0.8 and the half diagonal is 1.
    float hh = t * depth / std::sqrt(aspect * aspect + 1.0f);
    float hw = hh * aspect;
    const float rect[4] = {-hw, -hh, hw, hh};
    GrTransPerspective(stack, rect, depth);
}

void GrTransOrtho(uint32_t stack, const float rect[4], float depth) {
    float w = rect[2] - rect[0], h = rect[3] - rect[1];
    ASSERTMSG(w != 0.0f && h != 0.0f && depth != 0.0f, "degenerate projection");
    // For rect {0, 0, 640, 480}, x = 0 goes to -1 and x = 640 to 2 - 1 = 1, while z = depth goes
    // to 1. GR_TRANS_ORTHO makes GrTransProjectionTo4x4 skip the perspective divide.
    GrTransform o =
        pMake(2 / w, 0, 0, -(rect[0] + rect[2]) / w, 0, 2 / h, 0, -(rect[3] + rect[1]) / h, 0, 0,
              1 / depth, 0, GR_TRANS_SCALED | GR_TRANS_NONUNIFORM | GR_TRANS_ORTHO);
    GrTransform oi = pGeneralInverse(o);
    pCompose(stack, o, &oi);
}

void GrTransRemapRect(uint32_t stack, const float dst[4], const float src[4], const float offset[2],
                      const float scale[2], uint32_t zMode) {
    ASSERTMSG(stack != GR_STACK_VIEW, "no remapping on the view stack");
    // The scale is the ratio of the rectangle sizes and the shift the distance between their
    // centres. With dst {-1, -1, 1, 1} and src {0, 0, 1, 1}, scale 1 and no offset, both are 0.5,
    // so -1 goes to 0 and 1 to 1. dst must have a width and height other than zero.
    float sx = (src[2] - src[0]) / (dst[2] - dst[0]) * scale[0];
    float sy = (src[3] - src[1]) / (dst[3] - dst[1]) * scale[1];
    float tx = ((src[0] + src[2]) - (dst[0] + dst[2])) * 0.5f + offset[0];
    float ty = ((src[1] + src[3]) - (dst[1] + dst[3])) * 0.5f + offset[1];
    uint32_t flags = 0;
    if (sx != 1.0f || sy != 1.0f)
        flags = sx != sy ? GR_TRANS_SCALED | GR_TRANS_NONUNIFORM : GR_TRANS_SCALED;
    GrTransform f;
    if (zMode) {
        // The shift sits in the z column, so it grows with z and comes out constant after a
        // division by z: (sx x + tx z) / z = sx x / z + tx.
        f = pMake(sx, 0, tx, 0, 0, sy, ty, 0, 0, 0, 1, 0,
                  flags | ((tx != 0.0f || ty != 0.0f) ? 8u : 0u));
    } else {
        f = pMake(sx, 0, 0, tx, 0, sy, 0, ty, 0, 0, 1, 0, flags);
    }
    // With zMode the shift is part of the 3 x 3 block, which a rigid inverse would get wrong.
    GrTransform fi = pGeneralInverse(f);
    pCompose(stack, f, &fi);
}

void GrTransMultiplyInverseView(uint32_t stack) {
    // Copied, because composing onto the view stack itself changes its top. The copy also serves
    // as the exact inverse of the factor.
    GrTransform view = *GrTransGetTop(GR_STACK_VIEW);
    GrTransform inv = pRigidInverse(view);
    pCompose(stack, inv, &view);
}

void GrTransPopInvert(uint32_t stack) {
    Stack& st = pStack(stack);
    ASSERTMSG(st.markCount >= 1, "transform pop beyond the pushes");
    // Ends the last push but keeps its outcome: the top is inverted and multiplied onto the pushed
    // level. The top is copied first, as it often sits at b + 1, the slot written below.
    GrTransform t = st.levels[st.top];
    uint32_t b = st.marks[st.markCount--];
    ASSERTMSG(b + 1 < kGrTransLevels, "transform stack full");
    // The cheap inverse is valid only for a rotation with uniform scale; uneven scales and
    // off-centre projections need the full one.
    GrTransform ti = (t.flags & (GR_TRANS_NONUNIFORM | GR_TRANS_OFFCENTRE)) ? pGeneralInverse(t)
                                                                            : pRigidInverse(t);
    st.levels[b + 1] = pMul(ti, st.levels[b]);
    st.top = b + 1;
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        uint32_t ib = inv.marks[inv.markCount--];
        ASSERTMSG(ib + 1 < kGrTransLevels, "transform stack full");
        inv.levels[ib + 1] = pMul(t, inv.levels[ib]);
        inv.top = ib + 1;
    }
    pDropCamera(stack);
}

void GrTransComposePop(uint32_t stack) {
    Stack& st = pStack(stack);
    ASSERTMSG(st.markCount >= 1, "transform pop beyond the pushes");
    // Ends the last push by putting the current top in front of the pushed transform, which then
    // acts first. A normal compose puts the new factor behind. As levels accumulate, the top is
    // free of the pushed transform only if GrTransIdentity or GrTransLoad came after the push.
    GrTransform t = st.levels[st.top];
    uint32_t b = st.marks[st.markCount--];
    ASSERTMSG(b + 1 < kGrTransLevels, "transform stack full");
    st.levels[b + 1] = pMul(t, st.levels[b]);
    st.top = b + 1;
    if (stack == GR_STACK_PROJECTION) {
        // inverse(t x pushed) = inverse(pushed) x inverse(t)
        Stack& inv = pState().stacks[kInverse];
        // Read before the write below, which may hit the same slot.
        GrTransform ti = inv.levels[inv.top];
        uint32_t ib = inv.marks[inv.markCount--];
        ASSERTMSG(ib + 1 < kGrTransLevels, "transform stack full");
        inv.levels[ib + 1] = pMul(inv.levels[ib], ti);
        inv.top = ib + 1;
    }
    pDropCamera(stack);
}

void GrTransClearRotation(uint32_t stack, uint32_t mode) {
    Stack& st = pStack(stack);
    const GrTransform& t = st.levels[st.top];
    // The axes are the images of the unit vectors: the columns.
    float s[3] = {1, 1, 1};
    // Mode 2 keeps the scale: a turned transform of scale 2 has columns of length 2 and becomes a
    // plain scale of 2. Other modes reset it to 1. The translation stays in both cases.
    if (mode == 2)
        for (int j = 0; j < 3; ++j)
            s[j] = std::sqrt(t.rows[0][j] * t.rows[0][j] + t.rows[1][j] * t.rows[1][j] +
                             t.rows[2][j] * t.rows[2][j]);
    uint32_t flags = 0;
    if (s[0] != 1 || s[1] != 1 || s[2] != 1) flags |= GR_TRANS_SCALED;
    if (s[0] != s[1] || s[1] != s[2]) flags |= GR_TRANS_NONUNIFORM;
    GrTransform n =
        pMake(s[0], 0, 0, t.rows[0][3], 0, s[1], 0, t.rows[1][3], 0, 0, s[2], t.rows[2][3], flags);
    // A fresh level when the top is the pushed one, which must stay intact.
    if (st.top == st.marks[st.markCount])
        pPushLevel(st, n);
    else
        st.levels[st.top] = n;
    if (stack == GR_STACK_PROJECTION) {
        Stack& inv = pState().stacks[kInverse];
        // n replaces the whole top and is no added factor, so its inverse replaces the inverse top
        // as well.
        GrTransform ni = pGeneralInverse(n);
        if (inv.top == inv.marks[inv.markCount])
            pPushLevel(inv, ni);
        else
            inv.levels[inv.top] = ni;
    }
    pDropCamera(stack);
}

void GrTransNormalize(uint32_t stack, uint32_t mode) {
    ASSERTMSG(mode == 2 || mode == 4, "normalise mode");
    Stack& st = pStack(stack);
    // Copies the pushed level before editing. The reference t must be taken after this, since the
    // top has moved.
    if (st.top == st.marks[st.markCount]) pPushLevel(st, st.levels[st.top]);
    GrTransform& t = st.levels[st.top];
    // Measured before the loop, which changes row 0. Mode 2 divides every row by this length and
    // so keeps their proportions: row lengths 2, 3, 3 become 1, 1.5, 1.5, where mode 4 makes them
    // all 1. The translation is not scaled.
    float first = std::sqrt(t.rows[0][0] * t.rows[0][0] + t.rows[0][1] * t.rows[0][1] +
                            t.rows[0][2] * t.rows[0][2]);
    for (int i = 0; i < 3; ++i) {
        float len = mode == 2
                        ? first
                        : std::sqrt(t.rows[i][0] * t.rows[i][0] + t.rows[i][1] * t.rows[i][1] +
                                    t.rows[i][2] * t.rows[i][2]);
        if (len > 0.0f)
            for (int j = 0; j < 3; ++j) t.rows[i][j] /= len;
    }
    pDropCamera(stack);
}

void GrTransTransformPlanes(uint32_t count, float (*planes)[4]) {
    const GrTransform& p = *GrTransGetTop(GR_STACK_PROJECTION);
    for (uint32_t n = 0; n < count; ++n) {
        // The plane is overwritten component by component while each result needs all the old
        // ones.
        float in[4] = {planes[n][0], planes[n][1], planes[n][2], planes[n][3]};
        for (int j = 0; j < 4; ++j)
            planes[n][j] = p.rows[0][j] * in[0] + p.rows[1][j] * in[1] + p.rows[2][j] * in[2] +
                           (j == 3 ? in[3] : 0);
    }
}

// Works in place. The inverse direction reads the stored inverse for the projection, whose uneven
// scales pInversePoint refuses; on other stacks the top must have a uniform scale.
void GrTransTransformPoints(uint32_t stack, uint32_t inverse, uint32_t count, Vector3* points) {
    const GrTransform& t = *GrTransGetTop(stack);
    for (uint32_t i = 0; i < count; ++i) {
        if (!inverse)
            points[i] = pApplyPoint(t, points[i]);
        else if (stack == GR_STACK_PROJECTION)
            points[i] = pApplyPoint(*GrTransGetInverseProjection(), points[i]);
        else
            points[i] = pInversePoint(t, points[i]);
    }
}

// Like GrTransTransformPoints, but the translation is left out, as fits directions.
void GrTransTransformVectors(uint32_t stack, uint32_t inverse, uint32_t count, Vector3* vectors) {
    const GrTransform& t = *GrTransGetTop(stack);
    for (uint32_t i = 0; i < count; ++i) {
        if (!inverse)
            vectors[i] = pApplyVector(t, vectors[i]);
        else if (stack == GR_STACK_PROJECTION)
            vectors[i] = pApplyVector(*GrTransGetInverseProjection(), vectors[i]);
        else
            vectors[i] = pInverseRotate(t, vectors[i]);
    }
}

void GrTransUnproject(Vector3* out, uint32_t farPoint, float x, float y) {
    // Projected points are still undivided, so x and y are multiplied by the divisor s. For a
    // perspective over distance d, s = 1 gives the point at depth d and 1/1024 the one at d /
    // 1024, the near plane of GrTransProjectionTo4x4.
    float s = farPoint ? 1.0f : 1.0f / 1024.0f;
    Vector3 camera = pApplyPoint(*GrTransGetInverseProjection(), Vector3{s * x, s * y, s});
    *out = pInversePoint(*GrTransGetTop(GR_STACK_VIEW), camera);
}

void GrTransUnprojectDir(Vector3* out, float x, float y) {
    // In camera space the eye is the origin, so the unprojected point is itself the direction;
    // only the rotation of the view has to be undone.
    Vector3 camera = pApplyVector(*GrTransGetInverseProjection(), Vector3{x, y, 1.0f});
    *out = pNorm(pInverseRotate(*GrTransGetTop(GR_STACK_VIEW), camera));
}

void GrTransGetProjScale(float out[2]) {
    const GrTransform& p = *GrTransGetTop(GR_STACK_PROJECTION);
    // For GrTransPerspective this is (1 / d) / (2 / w) = w / (2d), the tangent of half the opening
    // angle across; the second value is the same for the height. Width 4 at distance 2 gives 1.
    out[0] = p.rows[2][2] / p.rows[0][0];
    out[1] = p.rows[2][2] / p.rows[1][1];
}

void GrTransTo4x4(const GrTransform* t, float m[16]) {
    // Stores column after column: the translation lands in m[12..14], and m[3], m[7], m[11] and
    // m[15] form the added row 0, 0, 0, 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) m[c * 4 + r] = t->rows[r][c];
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void GrTransProjectionTo4x4(const GrTransform* p, float m[16]) {
    if (p->flags & GR_TRANS_ORTHO) {
        GrTransTo4x4(p, m);
        return;
    }
    // Depth becomes k (w - 1/1024) / w with w the third row: 0 at w = 1/1024 and exactly 1 at w =
    // 1.
    const float k = 1024.0f / 1023.0f;
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = p->rows[0][c];
        m[c * 4 + 1] = p->rows[1][c];
        m[c * 4 + 2] = k * (p->rows[2][c] - (c == 3 ? 1.0f / 1024.0f : 0.0f));
        m[c * 4 + 3] = p->rows[2][c];
    }
    // Scaling all sixteen values leaves the divided result unchanged, so the matrix is brought to
    // the form where w equals z. w is a copy because the loop also divides m[11].
    float w = m[11];
    if (w != 1.0f) {
        ASSERTMSG(w != 0.0f, "degenerate projection");
        for (int i = 0; i < 16; ++i) m[i] /= w;
        m[11] = 1.0f;
    }
    // The divisor may depend on z alone; a translation along z on the projection stack, for one,
    // would leave m[15] non-zero.
    ASSERTMSG(m[3] == 0.0f && m[7] == 0.0f && m[15] == 0.0f && m[11] == 1.0f,
              "projection is not a perspective");
}

// ---- Camera -----------------------------------------------------------------------

GrCamera* GrCameraGetCurrent() {
    // Returns the camera for the current view and projection, building it only when the cached one
    // was dropped. The pointer is covered by the cache's reference alone, so a caller that keeps
    // it past the next change must call GrCameraAddRef.
    GrTransState& s = pState();
    if (s.cache) return s.cache;
    ASSERTMSG(GrDevExists(), "camera without a graphics device");
    GrCamera* c;
    if (s.freeCameras.Count()) {
        c = s.freeCameras.Pop();
    } else {
        c = new GrCamera;
        c->AddRef();
    }
    GrIdRegister(c, GR_ID_CAMERA);
    // Copies, so the camera stays as it is while the stacks move on.
    c->view = *GrTransGetTop(GR_STACK_VIEW);
    c->projection = *GrTransGetTop(GR_STACK_PROJECTION);
    c->inverseProjection = *GrTransGetInverseProjection();
    GrCameraBuildVolume(c, &c->view, &c->projection, &c->inverseProjection);
    s.cache = c;  // the reference taken above is the cache's
    return c;
}

void GrCameraAddRef(GrCamera* camera) { camera->AddRef(); }

void GrCameraRelease(GrCamera* camera) {
    ASSERT(camera != nullptr);
    // The last reference is never released here. The camera gives up its volume and waits in
    // freeCameras with that one reference, ready for GrCameraGetCurrent.
    if (camera->RefCount() > 1) {
        camera->Release();
        return;
    }
    GrCameraReleaseVolume(camera);
    pState().freeCameras.Append(camera);
}

const GrTransform* GrCameraGetViewTransform(GrCamera* camera) { return &camera->view; }

void GrCameraFreeAll() {
    GrTransState& s = pState();
    // The cached camera goes first, since its release may put it on the free list that is emptied
    // next.
    if (s.cache) {
        GrCamera* c = s.cache;
        s.cache = nullptr;
        GrCameraRelease(c);
    }
    for (GrCamera* c : s.freeCameras) {
        // A listed camera must have lost its id and hold only the list's reference, so the release
        // below is its last.
        ASSERTMSG(c->Id() == GR_ID_NONE && c->Type() == GR_ID_NONE_TYPE && c->RefCount() == 1,
                  "camera still in use");
        c->Release();
    }
    s.freeCameras.Free();
}

void DdiCameraGetView(uint32_t cameraId, float view[16], float projection[16], float position[3]) {
    auto* c = static_cast<GrCamera*>(GrIdLookup(GR_ID_CAMERA, cameraId));
    GrTransTo4x4(&c->view, view);
    GrTransProjectionTo4x4(&c->projection, projection);
    // The view maps p to R p + t, so the eye, which maps to zero, is R^T (-t). For the eye at (0,
    // 0, -5) looking along z, t is (0, 0, 5) and the result is -5 again.
    Vector3 eye = pInverseRotate(
        c->view, Vector3{-c->view.rows[0][3], -c->view.rows[1][3], -c->view.rows[2][3]});
    position[0] = eye.x;
    position[1] = eye.y;
    position[2] = eye.z;
}

void GrTransInit() { pState(); }

void GrTransShutdown() {
    GrCameraFreeAll();
    GrTransState& s = pState();
    // pState resets the stacks only on its first call ever, so a later start depends on this
    // reset.
    for (Stack& st : s.stacks) pReset(st);
}
