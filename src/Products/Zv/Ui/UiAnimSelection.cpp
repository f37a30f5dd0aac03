/*
 * Draws a textured ring over a frame and makes the texture run around it. Creating the frame
 * stores an instance with two materials in a map keyed by frame id and starts a timer. Each tick
 * advances the instance's phase and invalidates the frame, and painting then rebuilds both ring
 * parts from the frame's current size and that phase. Destroying the frame closes the materials
 * and drops the instance.
 */
#include "Products/Zv/Ui/UiAnimSelection.h"

#include <cmath>
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"

namespace {

constexpr float kTick = 0.01666f;
constexpr uint32_t kLayer = 9;
// Vertices 0 to 4 are the outer corners and 5 to 9 the inner ones. Six indices make one side: 0,
// 1, 6 and 0, 6, 5 fill the strip between outer corners 0, 1 and inner corners 5, 6.
constexpr uint16_t kIndices[24] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7,
                                   8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};

struct Instance {
    float phase;
    float speed;
    HFrMaterial materials[2];
};

std::unordered_map<FrameId, Instance>& pInstances() {
    static std::unordered_map<FrameId, Instance> m;
    return m;
}

void pPaint(FrameId frame, const Instance& in) {
    FrSize s{0, 0};
    FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
    const uint32_t style = FrTestStyle(frame, UI_ANIM_SELECTION_THIN);
    // Both parts cover the same ring but take different halves of the texture: v 0.5 to 1 for the
    // first, 0 to 0.5 for the second.
    const float v[2][2] = {{0.5f, 1.0f}, {0.0f, 0.5f}};
    for (uint32_t part = 0; part < 2; ++part) {
        if (!in.materials[part]) continue;
        UiAnimSelectionRing ring;
        UiAnimSelectionBuildRing(style, s.width, s.height, v[part][0], v[part][1], in.phase, &ring);
        HFrGeoset geoset =
            GrGeosetCreate(10, FR_MODEL_VERTEX_FORMAT, &ring.vertices[0][0], 24, ring.indices, 0);
        if (!geoset) continue;
        HFrModel model = GrModelCreate(1, &geoset, &in.materials[part], nullptr, nullptr);
        // Closed before the model is tested, so a failed model creation leaves no geoset handle
        // open.
        HandleClose(geoset);
        if (!model) continue;
        FrContentAddItems(frame, 1, &model, kLayer);
        HandleClose(model);
    }
}

}  // namespace

float UiAnimSelectionThickness(uint32_t style) {
    return (style & UI_ANIM_SELECTION_THIN) ? 4.0f / 77.0f : 10.0f / 77.0f;
}

float UiAnimSelectionSpeed(uint32_t style) {
    return (style & UI_ANIM_SELECTION_THIN) ? 0.2f : 0.5f;
}

float UiAnimSelectionAdvance(float phase, float speed, float dt) {
    // Phase 0.9 at speed 0.5 after 0.4 seconds gives 1.1, which wraps to 0.1.
    return std::fmod(phase + dt * speed, 1.0f);
}

void UiAnimSelectionBuildRing(uint32_t style, float width, float height, float vOuter, float vInner,
                              float phase, UiAnimSelectionRing* out) {
    // The unit ring scaled to the frame: the thickness is a share of each extent.
    const float th = UiAnimSelectionThickness(style);
    const float outer[5][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const float inner[5][2] = {
        {th, 1 - th}, {1 - th, 1 - th}, {1 - th, th}, {th, th}, {th, 1 - th}};
    for (uint32_t i = 0; i < 5; ++i) {
        // With phase 0.1 the corners get u -0.1, 0.15, 0.4, 0.65 and 0.9. Corner 4 lies on corner
        // 0 but needs its own vertex, so that the last side runs on to 0.9 instead of back to
        // -0.1.
        const float u = 0.25f * float(i) - phase;
        float* o = out->vertices[i];
        o[0] = outer[i][0] * width;
        o[1] = outer[i][1] * height;
        o[2] = 0;
        o[3] = u;
        o[4] = vOuter;
        float* n = out->vertices[5 + i];
        n[0] = inner[i][0] * width;
        n[1] = inner[i][1] * height;
        n[2] = 0;
        n[3] = u;
        n[4] = vInner;
    }
    for (uint32_t i = 0; i < 24; ++i) out->indices[i] = kIndices[i];
}

uint32_t UiCtlAnimSelection(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(!pInstances().count(frame), "UiCtlAnimSelection: a second instance");
            Instance in{0, UiAnimSelectionSpeed(FrTestStyle(frame, UI_ANIM_SELECTION_THIN)), {}};
            char16_t name[32];
            FileMakeName(UI_ANIM_SELECTION_FILE, name);
            // Without an archive both materials stay empty; the timer still runs and painting
            // skips both parts.
            if (FileArchiveHasDefault()) {
                in.materials[0] = FrModelTextureMaterial(name, 4, 794);
                in.materials[1] = FrModelTextureMaterial(name, 4, 794 | 0x800);
            }
            pInstances()[frame] = in;
            FrSetTimer(frame, 0, kTick);
            break;
        }
        case FR_MSG_DESTROY: {
            const auto it = pInstances().find(frame);
            if (it != pInstances().end()) {
                for (HFrMaterial m : it->second.materials)
                    if (m) HandleClose(m);
                pInstances().erase(it);
            }
            break;
        }
        case FR_MSG_PAINT: {
            const auto it = pInstances().find(frame);
            if (it != pInstances().end()) pPaint(frame, it->second);
            break;
        }
        case FR_MSG_TIMER: {
            const auto it = pInstances().find(frame);
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (it == pInstances().end() || !t || t->timerId != 0) break;
            FrSetTimer(frame, 0, kTick);
            // The step follows the elapsed time, so a late tick moves the ring further instead of
            // slowing it.
            it->second.phase =
                UiAnimSelectionAdvance(it->second.phase, it->second.speed, t->elapsed);
            FrInvalidate(frame);
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
