/*
 * Reads key tracks straight from record bytes and turns them into bone transforms on a transform
 * stack. The track getters only set pointers into the record's memory, so a track must not outlive
 * its record. The samplers find the two keys around a time with pTrackFind and blend them;
 * rotations pass through pQuatBlend and become matrix rows in pQuatToMatrix. The two bone
 * evaluators join these steps in a fixed order: position and rotation, camera facing, scale.
 * Nothing is kept between calls, and the evaluators change the top of the stack without pushing,
 * so a caller that needs the old top pushes first.
 */
#include "Engine/model/MdlPose.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrTrans.h"

namespace {

// The bits are copied into the float, which avoids reading the byte buffer through a float
// pointer.
float pF32(const uint8_t* p) {
    uint32_t bits = ByteLoad32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A track of count keys starting at p; returns the byte after it.
const uint8_t* pTrackAt(const uint8_t* p, uint32_t count, uint32_t valueSize, MdlTrack* out) {
    // The times come first as one block and the values follow, so p must point at memory holding
    // all count keys. An empty track takes no bytes and gets null pointers; the samplers test
    // count before they touch them.
    out->count = count;
    out->times = count ? p : nullptr;
    out->values = count ? p + 4 * count : nullptr;
    return p + (4 + valueSize) * count;
}

const uint8_t* pValue(const MdlTrack& t, uint32_t k, uint32_t size) { return t.values + k * size; }

float pLerp(float a, float b, float f) { return a + (b - a) * f; }

// Linear blend of bytes, truncated toward zero.
uint8_t pLerpByte(uint8_t a, uint8_t b, float f) {
    // The difference is taken in signed arithmetic, so falling values work: 200 to 100 at 0.25
    // gives 175. From 10 to 13 at 0.5 the result 11.5 becomes 11.
    float v = static_cast<float>(a) + static_cast<float>(static_cast<int32_t>(b) - a) * f;
    // Written as a negated test so that a NaN factor also ends at 0 and never reaches the cast.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

Vector3 pVec3At(const uint8_t* p) { return {pF32(p), pF32(p + 4), pF32(p + 8)}; }

void pQuatAt(const uint8_t* p, float q[4]) {
    for (int i = 0; i < 4; ++i) q[i] = pF32(p + 4 * i);
}

const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The rows of a translation by p.
void pTranslationRows(const Vector3& p, float rows[3][4]) {
    const float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    pQuatToMatrix(q, p, rows);
}

// Must run after the bone's rotation and before its scale: it replaces the rotation on the stack's
// top, and a scale applied later is untouched by that. The axial matrix wins when both flags are
// set, and a view without the chosen matrix leaves the bone as it was rotated.
void pFaceCamera(uint32_t stack, uint32_t flags, const MdlBillboards& views) {
    if (!(flags & (MDL_BONE_BILLBOARD | MDL_BONE_AXIAL))) return;
    const float(*m)[4] = (flags & MDL_BONE_AXIAL) ? views.axial : views.full;
    if (!m) return;
    GrTransClearRotation(stack, 2);
    GrTransMultiply(stack, m[0], m[1], m[2]);
}

}  // namespace

MdlTrack MdlTrackFromTable(const MdlTable& table, uint32_t oneBased) {
    MdlTrack t;
    // Indices are 1-based and 0 means no track, so the default empty track is returned and the
    // samplers give their neutral value.
    if (oneBased == 0 || oneBased > table.count) return t;
    const uint8_t* head = table.records[oneBased - 1];
    // The count lies at byte 4 and the times at byte 8. With 3 keys the values begin at byte 20.
    t.count = ByteLoad32(head + 4);
    t.times = t.count ? head + 8 : nullptr;
    t.values = t.count ? head + 8 + 4 * t.count : nullptr;
    return t;
}

MdlBoneTracks MdlBoneGetTracks(const MdlBone& bone) {
    MdlBoneTracks b;
    const uint8_t* p = bone.keys;
    // Three 16-bit counts lead the block and the tracks follow without padding, so each start
    // depends on the counts before it. With 2 translation keys and 1 rotation key, translation
    // starts at byte 6, rotation at 6 + 2 * 16 = 38 and scale at 38 + 20 = 58.
    uint32_t nt = ByteLoad16(p), nr = ByteLoad16(p + 2), ns = ByteLoad16(p + 4);
    p = pTrackAt(p + 6, nt, MDL_TRACK_VECTOR, &b.translation);
    p = pTrackAt(p, nr, MDL_TRACK_ROTATION, &b.rotation);
    pTrackAt(p, ns, MDL_TRACK_VECTOR, &b.scale);
    return b;
}

MdlTexAnimTracks MdlTexAnimGetTracks(const AnimStageRecord& record) {
    MdlTexAnimTracks a;
    const uint8_t* p = record.keys;
    // Only two counts here, so the first track starts at byte 4.
    uint32_t nt = ByteLoad16(p), ns = ByteLoad16(p + 2);
    p = pTrackAt(p + 4, nt, MDL_TRACK_VECTOR, &a.translation);
    pTrackAt(p, ns, MDL_TRACK_VECTOR, &a.scale);
    return a;
}

Vector3 MdlBoneGetPivot(const MdlBone& bone) { return pVec3At(bone.file); }
uint32_t MdlBoneGetFlags(const MdlBone& bone) { return ByteLoad32(bone.file + 12); }
Vector3 MdlTexAnimGetOffset(const AnimStageRecord& record) { return pVec3At(record.file); }
uint32_t MdlTexAnimGetFlags(const AnimStageRecord& record) { return ByteLoad32(record.file + 12); }

int32_t MdlTrackGetTime(const MdlTrack& track, uint32_t k) {
    return static_cast<int32_t>(ByteLoad32(track.times + 4 * k));
}

// Times outside the track clamp to the first or last key. For times 0, 100, 300 and t = 150 the
// bisection ends at keys 1 and 2 with f = 50 / 200 = 0.25.
MdlTrackPos pTrackFind(const MdlTrack& track, int32_t t) {
    const uint32_t n = track.count;
    // One key holds its value.
    if (n < 2) return {0, 0, 0.0f};
    if (t <= MdlTrackGetTime(track, 0)) return {0, 1, 0.0f};
    if (t >= MdlTrackGetTime(track, n - 1)) return {n - 2, n - 1, 1.0f};
    // times[lo] <= t < times[hi] holds throughout, whatever the data, so the
    // span below is positive; among equal times the later key is taken.
    uint32_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (MdlTrackGetTime(track, mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    // Widened to 64 bits because the distance between two 32-bit times can overflow 32 bits.
    int64_t t0 = MdlTrackGetTime(track, lo), t1 = MdlTrackGetTime(track, hi);
    float f = static_cast<float>(static_cast<double>(t - t0) / static_cast<double>(t1 - t0));
    return {lo, hi, f};
}

Vector3 pTrackVector(const MdlTrack& track, int32_t t) {
    if (!track.count) return {0.0f, 0.0f, 0.0f};
    MdlTrackPos k = pTrackFind(track, t);
    Vector3 a = pVec3At(pValue(track, k.k0, MDL_TRACK_VECTOR));
    Vector3 b = pVec3At(pValue(track, k.k1, MDL_TRACK_VECTOR));
    return {pLerp(a.x, b.x, k.f), pLerp(a.y, b.y, k.f), pLerp(a.z, b.z, k.f)};
}

void pTrackRotation(const MdlTrack& track, int32_t t, float out[4]) {
    // The identity for an empty track lets pEvalBoneBlend blend a rotating bone against one
    // without rotation keys.
    if (!track.count) {
        std::memcpy(out, kIdentityQuat, sizeof(kIdentityQuat));
        return;
    }
    MdlTrackPos k = pTrackFind(track, t);
    float a[4], b[4];
    pQuatAt(pValue(track, k.k0, MDL_TRACK_ROTATION), a);
    pQuatAt(pValue(track, k.k1, MDL_TRACK_ROTATION), b);
    pQuatBlend(a, b, k.f, out);
}

float pTrackScalar(const MdlTrack& track, int32_t t) {
    if (!track.count) return 0.0f;
    MdlTrackPos k = pTrackFind(track, t);
    return pLerp(pF32(pValue(track, k.k0, MDL_TRACK_SCALAR)),
                 pF32(pValue(track, k.k1, MDL_TRACK_SCALAR)), k.f);
}

Vector4 pTrackVector4(const MdlTrack& track, int32_t t) {
    if (!track.count) return {0.0f, 0.0f, 0.0f, 0.0f};
    MdlTrackPos k = pTrackFind(track, t);
    const uint8_t* a = pValue(track, k.k0, MDL_TRACK_VECTOR4);
    const uint8_t* b = pValue(track, k.k1, MDL_TRACK_VECTOR4);
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = pLerp(pF32(a + 4 * i), pF32(b + 4 * i), k.f);
    return {v[0], v[1], v[2], v[3]};
}

uint8_t pTrackByte(const MdlTrack& track, int32_t t) {
    if (!track.count) return 0;
    MdlTrackPos k = pTrackFind(track, t);
    return pLerpByte(*pValue(track, k.k0, 1), *pValue(track, k.k1, 1), k.f);
}

void pTrackColor(const MdlTrack& track, int32_t t, uint8_t out[3]) {
    std::memset(out, 0, 3);
    if (!track.count) return;
    MdlTrackPos k = pTrackFind(track, t);
    const uint8_t* a = pValue(track, k.k0, MDL_TRACK_COLOR);
    const uint8_t* b = pValue(track, k.k1, MDL_TRACK_COLOR);
    for (int i = 0; i < 3; ++i) out[i] = pLerpByte(a[i], b[i], k.f);
}

// Truncates twice: the blend is cut to a byte first, then the product with the factor. Alpha 101
// to 102 at 0.5 gives 101, and a factor of 0.5 makes 50.5, stored as 50. A product past 255 is
// held at 255.
void pTrackColorAlpha(const MdlTrack& track, int32_t t, float alphaFactor, uint8_t out[4]) {
    std::memset(out, 0, 4);
    if (!track.count) return;
    MdlTrackPos k = pTrackFind(track, t);
    const uint8_t* a = pValue(track, k.k0, MDL_TRACK_COLOR_ALPHA);
    const uint8_t* b = pValue(track, k.k1, MDL_TRACK_COLOR_ALPHA);
    for (int i = 0; i < 4; ++i) out[i] = pLerpByte(a[i], b[i], k.f);
    float alpha = static_cast<float>(out[3]) * alphaFactor;
    out[3] = !(alpha > 0.0f) ? 0 : alpha >= 255.0f ? 255 : static_cast<uint8_t>(alpha);
}

// The polynomial is two Newton steps for 1/sqrt(s) starting from 1, which needs no square root. At
// s = 1 it gives (12 - 4) * 2 / 16 = 1 exactly. The caller must pass s above 0, as the other
// branch divides by its root.
float pQuatNormFactor(float s) {
    if (s >= 0.9f && s <= 1.1f) {
        float a = 3.0f - s;
        return (12.0f - s * a * a) * a / 16.0f;
    }
    return 1.0f / std::sqrt(s);
}

void pQuatBlend(const float q1[4], const float q2[4], float f, float out[4]) {
    float dot = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
    // q and -q are the same rotation, so the second is negated when the dot product is negative;
    // otherwise the blend would turn the long way round.
    float sign = dot < 0.0f ? -1.0f : 1.0f;
    float q[4];
    for (int i = 0; i < 4; ++i) q[i] = (1.0f - f) * q1[i] + f * sign * q2[i];
    float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Two opposite halves of a damaged track may cancel: keep the first.
    if (!(s > 0.0f)) {
        std::memcpy(out, q1, 4 * sizeof(float));
        return;
    }
    float n = pQuatNormFactor(s);
    for (int i = 0; i < 4; ++i) out[i] = q[i] * n;
}

// The rows act on column vectors and q must have unit length, or the matrix also scales. A quarter
// turn about z, q = (0, 0, 0.7071, 0.7071), gives first row (0, -1, 0) and second row (1, 0, 0),
// which takes +x to +y.
void pQuatToMatrix(const float q[4], const Vector3& p, float rows[3][4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    rows[0][0] = 1.0f - 2.0f * (y * y + z * z);
    rows[0][1] = 2.0f * (x * y - z * w);
    rows[0][2] = 2.0f * (x * z + y * w);
    rows[0][3] = p.x;
    rows[1][0] = 2.0f * (x * y + z * w);
    rows[1][1] = 1.0f - 2.0f * (x * x + z * z);
    rows[1][2] = 2.0f * (y * z - x * w);
    rows[1][3] = p.y;
    rows[2][0] = 2.0f * (x * z - y * w);
    rows[2][1] = 2.0f * (y * z + x * w);
    rows[2][2] = 1.0f - 2.0f * (x * x + y * y);
    rows[2][3] = p.z;
}

void pQuatBlendMatrix(const float q1[4], const float q2[4], float f, float rows[3][4]) {
    float q[4];
    pQuatBlend(q1, q2, f, q);
    pQuatToMatrix(q, {0.0f, 0.0f, 0.0f}, rows);
}

// The pivot offset stays on the stack; pModelPose takes it back once the things riding on the bone
// are placed.
void pEvalBone(uint32_t stack, int32_t t, const MdlBone& bone, const MdlBillboards& views) {
    const MdlBoneTracks b = MdlBoneGetTracks(bone);
    Vector3 position = MdlBoneGetPivot(bone);
    if (b.translation.count) position += pTrackVector(b.translation, t);
    float rows[3][4];
    if (b.rotation.count) {
        float q[4];
        pTrackRotation(b.rotation, t, q);
        pQuatToMatrix(q, position, rows);
    } else {
        pTranslationRows(position, rows);
    }
    GrTransMultiply(stack, rows[0], rows[1], rows[2]);
    pFaceCamera(stack, MdlBoneGetFlags(bone), views);
    // An empty track samples as zero, which would collapse the bone, so the scale is skipped
    // instead.
    if (b.scale.count) {
        Vector3 s = pTrackVector(b.scale, t);
        GrTransScale3(stack, &s);
    }
}

void pEvalBoneBlend(uint32_t stack, int32_t t1, int32_t t2, float w, const MdlBone& b1,
                    const MdlBone& b2, const MdlBillboards& views) {
    const MdlBoneTracks a = MdlBoneGetTracks(b1);
    const MdlBoneTracks b = MdlBoneGetTracks(b2);
    // Pivot and camera flags come from b1 alone; b2 adds only its tracks. A missing translation
    // counts as zero: 8 units in b1 and no keys in b2 give 6 at w = 0.25.
    Vector3 position = MdlBoneGetPivot(b1);
    if (a.translation.count) position += pTrackVector(a.translation, t1) * (1.0f - w);
    if (b.translation.count) position += pTrackVector(b.translation, t2) * w;
    float rows[3][4];
    if (a.rotation.count || b.rotation.count) {
        float q1[4], q2[4], q[4];
        pTrackRotation(a.rotation, t1, q1);
        pTrackRotation(b.rotation, t2, q2);
        pQuatBlend(q1, q2, w, q);
        pQuatToMatrix(q, position, rows);
    } else {
        pTranslationRows(position, rows);
    }
    GrTransMultiply(stack, rows[0], rows[1], rows[2]);
    pFaceCamera(stack, MdlBoneGetFlags(b1), views);
    if (a.scale.count || b.scale.count) {
        // A side without scale keys counts as 1, not as the sampler's zero. Scale 2 against none
        // at w = 0.25 gives 1.75.
        Vector3 s1 = a.scale.count ? pTrackVector(a.scale, t1) : Vector3{1.0f, 1.0f, 1.0f};
        Vector3 s2 = b.scale.count ? pTrackVector(b.scale, t2) : Vector3{1.0f, 1.0f, 1.0f};
        Vector3 s = s1 * (1.0f - w);
        s += s2 * w;
        GrTransScale3(stack, &s);
    }
}
