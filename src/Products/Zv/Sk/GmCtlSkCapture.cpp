// The skill capture effect's model, fade and animation.
#include "Products/Zv/Sk/GmCtlSkCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kTextureFile = 85012;
constexpr uint32_t kFvf = 0x103;  // position, matrix index, one texture set
constexpr uint32_t kLayer = 6, kContentLayer = 1;
constexpr float kPi = std::numbers::pi_v<float>;

// The layout must agree with kFvf. The matrix field names the model transform slot that moves the
// vertex.
struct Vertex {
    float x, y, z;
    uint32_t matrix;
    float s, t;
};

}  // namespace

// Rises and falls in straight lines: 0.05 gives 0.5, 0.5 gives 1 and 0.95 gives about 0.5.
float GmCtlSkCaptureFade(float t) {
    if (t <= 0.1f) return 10 * t;
    if (t > 0.9f) return 1 - 10 * (t - 0.9f);
    return 1;
}

HGrModel GmCtlSkCaptureBuildModel() {
    char16_t name[4] = {};
    FileMakeName(kTextureFile, name);
    HGrTexture texture = GrTextureCreateFromFile(name, 0);
    const uint32_t op = 4, stageWord = 410;
    HGrMaterial material = GrMatCreate(1, &texture, &op, &stageWord, nullptr, nullptr, 992, 0);
    // Squares 0 and 1 share one cell of the texture, square 2 takes another.
    const float cells[3][4] = {{-0.0078125f, 0.0234375f, 0.3984375f, 0.4296875f},
                               {-0.0078125f, 0.0234375f, 0.3984375f, 0.4296875f},
                               {0.390625f, 0.375f, 1.015625f, 1.0f}};
    // The geoset adopts both blocks (ownership 3).
    auto* v = static_cast<Vertex*>(ALLOC(12 * sizeof(Vertex)));
    auto* indices = static_cast<uint16_t*>(ALLOC(18 * sizeof(uint16_t)));
    // Each square has four vertices of its own, with corners at -1 and 1 about the origin, so that
    // the transform can scale and spin it around its centre.
    for (uint32_t k = 0; k < 3; ++k) {
        const float* c = cells[k];
        v[4 * k + 0] = {-1, 1, 0, k, c[0], c[3]};
        v[4 * k + 1] = {1, 1, 0, k, c[2], c[3]};
        v[4 * k + 2] = {1, -1, 0, k, c[2], c[1]};
        v[4 * k + 3] = {-1, -1, 0, k, c[0], c[1]};
        // Offsets the two triangles to this square's vertices: for k = 1 the indices are 4, 6, 5
        // and 4, 7, 6.
        const uint16_t b = uint16_t(4 * k);
        const uint16_t tri[6] = {b, uint16_t(b + 2), uint16_t(b + 1),
                                 b, uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(indices + 6 * k, tri, sizeof(tri));
    }
    // Square k is group k, moved by bone k (the model's transform slot k).
    const uint32_t bones[3] = {0, 1, 2};
    HGrGeoset geoset = GrGeosetCreateEx(12, kFvf, v, 18, indices, 3, nullptr, 3, bones, 3);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    if (model) GrModelSetLayer(model, kLayer);
    // Gives up the handles made here; the returned model is the caller's to close, as
    // FR_MSG_DESTROY does.
    HandleCloseSafe(geoset);
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    return model;
}

// Recomputes the whole pose from the elapsed time instead of adding to the last one, so uneven
// steps leave no drift. Halfway, at 1.5 s, t is 0.5, the colour is full and the scales are 0.875,
// 0.875 and 1.125.
bool GmCtlSkCaptureAdvance(GmCtlSkCaptureState* s, float dt, float width, float height) {
    s->elapsed += dt;
    const float t = std::min(s->elapsed * 0.33333334f, 1.0f);
    // Rounding can put the fade a little below zero at t = 1, and a negative value must not reach
    // the unsigned conversion.
    const float a = std::clamp(GmCtlSkCaptureFade(t), 0.0f, 1.0f);
    const uint32_t b = uint32_t(std::floor(a * 255));
    // The same byte goes into all four channels, so colour and opacity fade together: 0.5 gives
    // 127 in each.
    const uint32_t colour = b << 24 | b << 16 | b << 8 | b;
    if (s->model) {
        GrModelSetColor(s->model, &colour);
        // The squares shrink: the first two go from 1 to 0.75, the third from 1.5 to 0.75.
        const float scales[3] = {1 - 0.25f * t, 1 - 0.25f * t, ((1 - t) + 1) * 0.5f * 1.5f};
        // The second angle is negative, so that square turns against the other two.
        const float angles[3] = {kPi * t, -1.8849556f * t, kPi / 2 * t};
        const Vector3 axis = {0, 0, -1};
        for (uint32_t k = 0; k < 3; ++k) {
            // For a 56 x 56 frame at t = 0 the first square gets 44.8. As its corners lie at -1
            // and 1, it is 89.6 wide and reaches past the frame.
            const float size = (width + height) / 2 * scales[k] * 0.8f;
            const Vector3 scale = {size, size, size};
            const Vector3 centre = {width / 2, height / 2, 0};
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            GrTransScaleTranslate(GR_STACK_WORLD, &scale, &centre);
            GrTransRotate(GR_STACK_WORLD, &axis, angles[k]);
            GrModelSetTransform(s->model, k);
            GrTransPop(GR_STACK_WORLD, 1);
        }
    }
    // Taken from the time alone, so a control whose model could not be made still ends on
    // schedule.
    return s->elapsed >= GM_SK_CAPTURE_SECONDS;
}

uint32_t GmCtlSkCaptureProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The frame's instance word holds the state pointer; it is null before creation and again
    // after FR_MSG_DESTROY.
    auto** slot = reinterpret_cast<GmCtlSkCaptureState**>(msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(slot && !*slot, "GmCtlSkCapture: created twice");
            auto* s = new (ALLOCZERO(sizeof(GmCtlSkCaptureState))) GmCtlSkCaptureState{};
            s->frame = msg->frameId;
            s->model = GmCtlSkCaptureBuildModel();
            *slot = s;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (slot && *slot) {
                HandleCloseSafe((*slot)->model);
                FREE(*slot);
                *slot = nullptr;
            }
            return 0;
        case FR_MSG_PAINT:
            if (slot && *slot && (*slot)->model) {
                HFrModel m = (*slot)->model;
                FrContentAddItems(msg->frameId, 1, &m, kContentLayer);
            }
            return 0;
        case FR_MSG_UPDATE: {
            if (!slot || !*slot) return 0;
            float dt = 0;
            // The message passes the address of a float; without one the step is 0 and the effect
            // stands still.
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            FrSize size{};
            FrGetGeometry(msg->frameId, nullptr, &size, nullptr, nullptr);
            // Destroying the frame frees the state through FR_MSG_DESTROY, so nothing may use the
            // slot's state after this call.
            if (GmCtlSkCaptureAdvance(*slot, dt, size.width, size.height)) FrDestroy(msg->frameId);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
