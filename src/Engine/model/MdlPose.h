#pragma once
// Key tracks and the bone math of posing. A key track is n i32 key times in
// ticks (rising) followed by n values of its kind; the bones, the texture
// animations and the five key-track tables of an animation record all hold
// such tracks. Evaluation finds the segment around a time by bisection and
// blends its two keys; rotations blend as quaternions and are renormalised.
// The bone forms compose a bone's transform onto a transform stack.
//
//   MdlBoneTracks b = MdlBoneGetTracks(anim->bones[k]);
//   Vector3 p = pTrackVector(b.translation, time);
//   float q[4];
//   pTrackRotation(b.rotation, time, q);
//
// Damaged tracks do not fail: a track of one key holds that key, and where
// key times are equal the later key wins, so nothing divides by zero.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlData.h"

// A track in a record's memory: count keys, the times, then the values.
struct MdlTrack {
    uint32_t count = 0;
    const uint8_t* times = nullptr;
    const uint8_t* values = nullptr;
};

// Value bytes of each kind.
enum : uint32_t {
    MDL_TRACK_VECTOR = 12,
    MDL_TRACK_ROTATION = 16,
    MDL_TRACK_SCALAR = 4,
    MDL_TRACK_VECTOR4 = 16,
    MDL_TRACK_BYTE = 1,
    MDL_TRACK_COLOR = 3,
    MDL_TRACK_COLOR_ALPHA = 4,
};

// Bone flags.
enum : uint32_t {
    MDL_BONE_LEVELS = 0xFF,   // stack levels to climb before the bone
    MDL_BONE_LINK_SHIFT = 8,  // link locations of the bone, bits 8-12
    MDL_BONE_LINK_MASK = 0x1F00,
    MDL_BONE_LIGHT = 0x4000000,       // the next light rides on the bone
    MDL_BONE_NO_SLOT = 0x10000000,    // no transform slot of its own
    MDL_BONE_BILLBOARD = 0x40000000,  // faces the camera
    MDL_BONE_AXIAL = 0x80000000,      // turns about the vertical axis only
};

// Texture animation flags.
enum : uint32_t {
    MDL_TEXANIM_CLOCK = 0x8000000,    // loops on the model clock
    MDL_TEXANIM_MIRROR = 0x20000000,  // mirrored half-scale mapping
};

// The tracks of a bone's key block: translation, rotation, scale.
struct MdlBoneTracks {
    MdlTrack translation;
    MdlTrack rotation;
    MdlTrack scale;
};

// The tracks of a texture animation's key block: translation, scale.
struct MdlTexAnimTracks {
    MdlTrack translation;
    MdlTrack scale;
};

// Track oneBased of a key-track table; empty when 0 or past the table.
MdlTrack MdlTrackFromTable(const MdlTable& table, uint32_t oneBased);
MdlBoneTracks MdlBoneGetTracks(const MdlBone& bone);
MdlTexAnimTracks MdlTexAnimGetTracks(const AnimStageRecord& record);
Vector3 MdlBoneGetPivot(const MdlBone& bone);
uint32_t MdlBoneGetFlags(const MdlBone& bone);
Vector3 MdlTexAnimGetOffset(const AnimStageRecord& record);
uint32_t MdlTexAnimGetFlags(const AnimStageRecord& record);
// The key time k of a track.
int32_t MdlTrackGetTime(const MdlTrack& track, uint32_t k);

// The segment around t: keys k0 and k1 and the factor of k1 (count >= 1).
struct MdlTrackPos {
    uint32_t k0;
    uint32_t k1;
    float f;
};
MdlTrackPos pTrackFind(const MdlTrack& track, int32_t t);

// Values at t; an empty track gives the kind's neutral value (zero, the
// identity rotation, zero bytes).
Vector3 pTrackVector(const MdlTrack& track, int32_t t);
void pTrackRotation(const MdlTrack& track, int32_t t, float out[4]);
float pTrackScalar(const MdlTrack& track, int32_t t);
Vector4 pTrackVector4(const MdlTrack& track, int32_t t);
uint8_t pTrackByte(const MdlTrack& track, int32_t t);
void pTrackColor(const MdlTrack& track, int32_t t, uint8_t out[3]);
// The alpha byte (the fourth) is multiplied by alphaFactor and truncated.
void pTrackColorAlpha(const MdlTrack& track, int32_t t, float alphaFactor, uint8_t out[4]);

// The factor that brings a quaternion of squared length s to unit length: a
// polynomial step near 1 (0.9 to 1.1), 1/sqrt(s) elsewhere.
float pQuatNormFactor(float s);
// Normalised linear blend of two quaternions (x, y, z, w), taking the
// second's sign that lies nearer the first.
void pQuatBlend(const float q1[4], const float q2[4], float f, float out[4]);
// 3 x 4 rows of a unit quaternion's rotation and a translation column.
void pQuatToMatrix(const float q[4], const Vector3& position, float rows[3][4]);
// The rotation of the blend with a zero translation column.
void pQuatBlendMatrix(const float q1[4], const float q2[4], float f, float rows[3][4]);

// The camera-facing matrices of the view a bone faces (3 rows of 4 each).
struct MdlBillboards {
    const float (*full)[4];
    const float (*axial)[4];
};

// Composes one bone at t onto the stack's top: translate to its pivot plus
// its translation, rotate, face the camera when its flags ask, scale.
void pEvalBone(uint32_t stack, int32_t t, const MdlBone& bone, const MdlBillboards& views);
// The same for the blend of b1 at t1 and b2 at t2 with the weight w of b2.
void pEvalBoneBlend(uint32_t stack, int32_t t1, int32_t t2, float w, const MdlBone& b1,
                    const MdlBone& b2, const MdlBillboards& views);
