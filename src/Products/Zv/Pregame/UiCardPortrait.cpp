/*
 * Prepares the cameras first and draws afterwards. The eye and look point come from the model's
 * link location or a fallback point; the model's draw list and the picture then each take their
 * camera while its matrices are on the transform stacks. Once the stacks are popped, the device is
 * turned to the target, both are drawn, and the target is released. The caller's draw list is
 * rebuilt on every call.
 */
#include "Products/Zv/Pregame/UiCardPortrait.h"

#include <cmath>

#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Av/UiCharModel.h"

void UiCardPortraitEye(const UiCardPortraitCamera& c, const Vector3& at, Vector3* eye,
                       Vector3* look) {
    *eye = Vector3{at.x, at.y + c.rise, at.z + c.forward};
    *look = Vector3{at.x, at.y, at.z + c.lookZ};
}

void UiCardPortraitRender(CUiChModel* model, HGrModel picture, HGrTexture target,
                          const UiCardPortraitCamera& c, Array<HGrModel>* drawList) {
    drawList->Clear();
    Vector3 at = c.noLink;
    bool drawModel = model != nullptr;
    if (model) {
        Array<Vector3> links;
        UiChModelGetLinkLocations(model, c.link, &links, nullptr);
        // The first location wins. Without one, needLink leaves the model out; otherwise the model
        // is drawn with the camera placed by noLink. The picture does not depend on this.
        if (links.Count())
            at = links[0];
        else if (c.needLink)
            drawModel = false;
        links.Free();
    }
    Vector3 eye{}, look{};
    UiCardPortraitEye(c, at, &eye, &look);
    const Vector3 up{0, 0, -1};
    if (drawModel) UiChModelCollect(model, drawList);
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &look, &up);
    GrTransIdentity(GR_STACK_PROJECTION);
    // Half the window's height at the far plane: a fov of 1.5707963 and a farPlane of 10 give t =
    // 10, and an aspect of 0.5 then makes the window 10 wide and 20 high.
    const float t = std::tan(c.fov * 0.5f) * c.farPlane;
    const float window[4] = {-t * c.aspect, -t, t * c.aspect, t};
    GrTransPerspective(GR_STACK_PROJECTION, window, c.farPlane);
    const float dx = look.x - eye.x, dy = look.y - eye.y, dz = look.z - eye.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > 0) ModelViewChanged(eye.x, eye.y, eye.z, dx / len, dy / len, dz / len);
    if (!drawList->Empty()) {
        // Has to precede the picture's branch, which overwrites the projection and view set up for
        // these models.
        GrModelListSetCamera(drawList->Count(), drawList->Data());
        if (c.lights && UiCharModelLightUsers())
            UiCharModelLightsBind(drawList->Count(), drawList->Data());
    }
    // The picture's own camera: it fills the target.
    if (picture) {
        GrTransIdentity(GR_STACK_PROJECTION);
        const float square[4] = {-1, -1, 1, 1};
        GrTransOrtho(GR_STACK_PROJECTION, square, 1);
        GrTransIdentity(GR_STACK_VIEW);
        GrModelSetCamera(picture);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(picture, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_PROJECTION, 1);
    // The device's frame open first: opening it later would go back to the back buffer.
    GrDevice* device = GrDevResolve(nullptr);
    // The pops are already done, so leaving here keeps the transform stacks balanced.
    if (!device) return;
    GrDevBeginFrame(device);
    GrDevEndScene(nullptr);
    GrDevSetRenderTarget(nullptr, target, 1);
    // The whole target, whatever frame was drawn last.
    const float whole[4] = {0, 0, 1, 1};
    GrDevSetViewport(nullptr, whole);
    const GrColor black = 0;
    GrDevClear(nullptr, 3, &black);
    // The picture first, then the character in front of it whatever its depth.
    if (picture) {
        GrDevDrawModels(nullptr, 1, &picture, 0);
        GrDevClear(nullptr, 2, &black);
    }
    if (!drawList->Empty()) GrDevDrawModels(nullptr, drawList->Count(), drawList->Data(), 0);
    GrDevEndScene(nullptr);
    GrDevSetRenderTarget(nullptr, nullptr, 1);
}
