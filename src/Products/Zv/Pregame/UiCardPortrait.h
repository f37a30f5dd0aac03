#pragma once
// A card's live portrait: a character model view's head rendered into a
// render target over a flat picture, from a camera placed relative to the
// model's head attachment point. The character selector and the creation
// sex page share it; each gives its own camera.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"

class CUiChModel;

struct UiCardPortraitCamera {
    uint32_t link;  // the model's attachment point the camera is placed by
    float rise;     // the eye: the point moved this far along y...
    float forward;  // ...and this far along z
    float lookZ;    // the point looked at: the attachment point moved along z
    float fov;      // vertical field of view, radians
    float farPlane;
    float aspect;       // the target's width / height
    uint32_t needLink;  // 1: without the attachment point no model is drawn
    uint32_t lights;    // 1: the models take the character model view's light zone
    Vector3 noLink;     // the point used when the model has none (needLink 0)
};

// Renders the picture (when given; it fills the target with its own camera),
// then the model (when given) in front of it, into the target. The draw list
// is the caller's scratch array.
void UiCardPortraitRender(CUiChModel* model, HGrModel picture, HGrTexture target,
                          const UiCardPortraitCamera& camera, Array<HGrModel>* drawList);
// The eye and the looked-at point for an attachment point at `at`.
void UiCardPortraitEye(const UiCardPortraitCamera& camera, const Vector3& at, Vector3* eye,
                       Vector3* look);
