#pragma once
// Numeric helpers of the engine: bit scans, fast float-to-integer rounding
// by magic-number addition, table-driven approximations of 1/x, 1/sqrt(x)
// and sqrt(x), normalisation, 2-D and 3-D geometry, and the shared vector
// types with their small inline operations.

#include <cstdint>

struct Vector2 {
    float x, y;
    Vector2 operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2 operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2 operator*=(const Vector2& o) {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    Vector2 operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // In place; nonzero unless the vector was zero.
    uint32_t Normalize();
};

inline Vector2 operator*(float s, const Vector2& v) { return {s * v.x, s * v.y}; }

struct Vector3 {
    float x, y, z;
    Vector3 operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3 operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3 operator*=(const Vector3& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    Vector3 operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    uint32_t Normalize();
};

struct Vector4 {
    float x, y, z, w;
    Vector4 operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
};

struct Circle {
    float x, y, r;
};

// A point p lies on the plane when n . p + d = 0 (n of unit length).
struct Plane {
    float nx, ny, nz, d;
};

struct Rect {
    int32_t left, top, right, bottom;
};

struct Color {
    uint8_t b[4];
};

struct Size {
    int32_t width, height;
};

// Frame-time smoothing state: a running average (from 0.03 s) and the
// remainder carried so that the smoothed times add up to the real ones.
struct FrameTimeSmoothing {
    float average = 0.03f;
    float remainder = 0.0f;
};

// A value that approaches its target with critical damping.
struct SmoothValue {
    float smoothTime, current, target, velocity;
};

inline void Vector3SetAll(Vector3* v, float s) { v->x = v->y = v->z = s; }
inline void Vector3Set(Vector3* v, float x, float y, float z) {
    v->x = x;
    v->y = y;
    v->z = z;
}
inline void Vector3Add(Vector3* out, const Vector3& a, const Vector3& b) {
    *out = {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline void Vector3Sub(Vector3* out, const Vector3& a, const Vector3& b) {
    *out = {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline void Vector3Scale(Vector3* out, const Vector3& v, float s) {
    *out = {v.x * s, v.y * s, v.z * s};
}
inline void Vector3Cross(Vector3* out, const Vector3& a, const Vector3& b) {
    *out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vector3Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline void RectSet(Rect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *r = {left, top, right, bottom};
}
inline void RectFromPosSize(Rect* r, int32_t x, int32_t y, int32_t w, int32_t h) {
    *r = {x, y, x + w, y + h};
}
inline void ColorFill(Color* c, uint8_t value) { c->b[0] = c->b[1] = c->b[2] = c->b[3] = value; }
inline bool SizeEqual(const Size& a, const Size& b) {
    return a.width == b.width && a.height == b.height;
}

// Index of the highest / lowest set bit; n must not be 0.
uint32_t MathHighBit(uint32_t n);
uint32_t MathLowBit(uint32_t n);

// Rounding by magic addition (ties to even). The signed forms take
// -2097151 <= x <= 2097151, the unsigned ones -0.5 <= x <= 4194303
// (MathFloorU: 0 <= x); other values, NaN included, are fatal.
int32_t MathRound(float x);
int32_t MathCeil(float x);
int32_t MathFloor(float x);
float MathRoundF(float x);
float MathCeilF(float x);
float MathFloorF(float x);
uint32_t MathRoundU(float x);
uint32_t MathCeilU(float x);
uint32_t MathFloorU(float x);

// Fast approximations in place (relative error below 0.4%).
void MathFastRecip(float* x);
void MathFastRsqrt(float* x);  // x > 0
void MathFastSqrt(float* x);   // x >= 0

Vector2 MathNormalized2(const Vector2& v);
Vector3 MathNormalized3(const Vector3& v);
// out = v * MathFastRsqrt (v . v): the fast, approximate form.
void Vector3Normalize(Vector3* out, const Vector3& v);

void MathPlaneFromPoints(Plane* out, const Vector3& p0, const Vector3& p1, const Vector3& p2);
void MathClosestPointOnSegment(Vector3* out, const Vector3& p, const Vector3& a, const Vector3& b);
float MathPointSegmentDistSq(const Vector2& p, const Vector2& a, const Vector2& b);
float MathPointSegmentDistSqT(const Vector2& p, const Vector2& a, const Vector2& b, float* t);
uint32_t MathLineIntersect(const Vector2& p0, const Vector2& d0, const Vector2& p1,
                           const Vector2& d1, float* t0, float* t1);
uint32_t MathSegmentsIntersect(const Vector2& p0, const Vector2& d0, const Vector2& p1,
                               const Vector2& d1);
uint32_t MathSegmentHitsCircle(const Circle& c, const Vector2& start, const Vector2& dir, float* t0,
                               float* t1);
uint32_t MathLineCircleIntersect(const Circle& c, const Vector2& start, const Vector2& dir,
                                 float* t0, float* t1);

void SmoothDampStep(SmoothValue* v, float dt);
// Seconds in, seconds out: a time of 0.25 s or more passes with the carried
// remainder (which then is 0); a shorter one moves the average an eighth of
// the way towards it and gives the average plus an eighth of the remainder.
float SmoothFrameTime(FrameTimeSmoothing* s, float raw);
