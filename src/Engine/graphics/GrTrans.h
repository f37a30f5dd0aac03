#pragma once
// Transform stacks and the camera snapshot. Five stacks (projection, view,
// world, texture and a spare) of 96 levels with 29 push marks each, plus an
// internal stack that follows the projection with its inverse. A transform is
// three rows {x, y, z, translation} (a point maps to row . (p, 1)) and a
// flags word; every composition writes top x F as a new level, so a pop or a
// rewind returns to the level a push recorded without recomputing anything.
// The camera snapshot captures projection, view and inverse projection for
// the back ends (callback slot 38 converts them to 4 x 4 matrices).
//
//   GrTransPush(GR_STACK_WORLD);
//   GrTransTranslate(GR_STACK_WORLD, &offset);
//   GrTransScale(GR_STACK_WORLD, 2.0f);
//   ... draw ...
//   GrTransPop(GR_STACK_WORLD, 1);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrId.h"

struct GrTransform {
    float rows[3][4];
    uint32_t flags;
};

enum : uint32_t {
    GR_STACK_PROJECTION = 0,
    GR_STACK_VIEW = 1,
    GR_STACK_WORLD = 2,
    GR_STACK_TEXTURE = 3,
    GR_STACK_SPARE = 4,
    GR_STACKS = 5,
};

enum : uint32_t {
    GR_TRANS_GENERAL = 0x1,
    GR_TRANS_SCALED = 0x2,
    GR_TRANS_NONUNIFORM = 0x4,
    GR_TRANS_OFFCENTRE = 0x8,
    GR_TRANS_ORTHO = 0x10,
};

constexpr uint32_t kGrTransLevels = 96;
constexpr uint32_t kGrTransMarks = 29;

void GrTransPush(uint32_t stack);
void GrTransPop(uint32_t stack, uint32_t count);
void GrTransRewind(uint32_t stack, uint32_t count);
void GrTransIdentity(uint32_t stack);
void GrTransLoad(uint32_t stack, const GrTransform* transform);
const GrTransform* GrTransGetTop(uint32_t stack);
// Level index of the top and the number of marks (for callers that check balance).
uint32_t GrTransGetDepth(uint32_t stack);
uint32_t GrTransGetMarkCount(uint32_t stack);
// The top of the inverse-projection stack.
const GrTransform* GrTransGetInverseProjection();

void GrTransMultiply(uint32_t stack, const float row0[4], const float row1[4], const float row2[4]);
void GrTransTranslate(uint32_t stack, const Vector3* offset);
void GrTransRotate(uint32_t stack, const Vector3* axis, float angle);
void GrTransScale(uint32_t stack, float s);
void GrTransScale3(uint32_t stack, const Vector3* s);
void GrTransScaleTranslate(uint32_t stack, const Vector3* scale, const Vector3* offset);
void GrTransLookAt(uint32_t stack, const Vector3* eye, const Vector3* target, const Vector3* up);
// rect {left, bottom, right, top}: the view window at distance depth.
void GrTransPerspective(uint32_t stack, const float rect[4], float depth);
void GrTransPerspectiveFov(uint32_t stack, float fov, float depth);
void GrTransOrtho(uint32_t stack, const float rect[4], float depth);

// top x a 2-D remap of rect src onto rect dst ({left, bottom, right, top}).
void GrTransRemapRect(uint32_t stack, const float dst[4], const float src[4], const float offset[2],
                      const float scale[2], uint32_t zMode);
void GrTransMultiplyInverseView(uint32_t stack);
// Ends the last push: the level above the pushed one becomes inverse(top) x pushed.
void GrTransPopInvert(uint32_t stack);
// Ends the last push keeping what was built above it: the level above the
// pushed one becomes top x pushed (the pushed level acts first).
void GrTransComposePop(uint32_t stack);
// Replaces the rotation of the top by a pure scale, keeping the
// translation: mode 2 scales each axis by its length, any other mode by 1.
void GrTransClearRotation(uint32_t stack, uint32_t mode);
// Removes the scale from the top's rotation rows (mode 2: the first row's
// length for all, 4: each row by its own).
void GrTransNormalize(uint32_t stack, uint32_t mode);
// Each plane times the transpose of the projection top taken as 4 x 4.
void GrTransTransformPlanes(uint32_t count, float (*planes)[4]);

void GrTransTransformPoints(uint32_t stack, uint32_t inverse, uint32_t count, Vector3* points);
void GrTransTransformVectors(uint32_t stack, uint32_t inverse, uint32_t count, Vector3* vectors);
// The world point under screen point (x, y): on the window plane (farPoint)
// or on the near plane at 1/1024 of its distance.
void GrTransUnproject(Vector3* out, uint32_t farPoint, float x, float y);
void GrTransUnprojectDir(Vector3* out, float x, float y);
void GrTransGetProjScale(float out[2]);

// 4 x 4 in Direct3D's row-vector layout: m[c * 4 + r] = row r, column c.
void GrTransTo4x4(const GrTransform* t, float m[16]);
// The projection as the back end takes it (depth d / 1024 -> 0, d -> 1).
void GrTransProjectionTo4x4(const GrTransform* p, float m[16]);

// ---- Camera ---------------------------------------------------------------------

// The world-space volume that culling tests against (GrCamVolume.h):
// planes {nx, ny, nz, d} with outward normals (sides 0-3, far 4), the eye
// and the four far corners, the far distance and five planes per occluder.
struct GrCameraVolume {
    float planes[5][4];
    Vector3 corners[5];
    float farDistance;
    Array<float> occluderPlanes;  // four floats per plane
};

class GrCamera : public GrIdObject {
public:
    GrTransform view;
    GrTransform projection;
    GrTransform inverseProjection;
    GrCameraVolume volume{};
};

// The cached camera or a new one from the three tops (a device must exist);
// the cache holds one reference; callers that keep it take their own.
GrCamera* GrCameraGetCurrent();
void GrCameraAddRef(GrCamera* camera);
// Drops a reference; the last one keeps the camera unregistered for reuse.
void GrCameraRelease(GrCamera* camera);
const GrTransform* GrCameraGetViewTransform(GrCamera* camera);
// Drops the cache and frees the cameras kept for reuse.
void GrCameraFreeAll();

// Callback slot 38.
void DdiCameraGetView(uint32_t cameraId, float view[16], float projection[16], float position[3]);

// Module state: every stack back to the identity, no camera.
void GrTransInit();
void GrTransShutdown();
