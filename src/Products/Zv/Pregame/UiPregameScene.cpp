// The pregame scene: nine scene models, a light and a light zone for the
// characters, fog and post-processing, drawn through the camera's springs.
#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/PostProc.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "client/core/EvtInput.h"

// Indexed by the UI_SCENE_ constants, so the order must follow that enum; index 6, the sky, is
// also the one created with its own flags.
const uint32_t kUiSceneModelFiles[UI_SCENE_MODELS] = {301007, 301072, 300852, 300851, 229360,
                                                      164377, 301069, 301016, 301026};

namespace {

constexpr float kNear = 48000.0f;
constexpr float kDefaultSize = 70.0f;
constexpr uint32_t kModelFlags = 0x22, kSkyFlags = 0xA2;
constexpr float kLeftZoom = -750.0f, kWheelZoom = -0.114583336f;
constexpr uint32_t kCapsBit = 0x2000;

const uint8_t kLightColour[3] = {0x46, 0x49, 0x50};
const uint8_t kLightSecond[3] = {0x63, 0x4D, 0x34};
constexpr float kLightIntensity = 0.8f, kLightSecondIntensity = 0.35f;
const uint8_t kZoneColour0[3] = {0x57, 0x92, 0xB7};
const uint8_t kZoneSecond0[3] = {0x8B, 0x55, 0x2B};
const float kZoneDirection0[3] = {-0.2632630f, -0.8018020f, -0.1771770f};
constexpr float kZoneIntensity0 = 0.5535540f, kZoneSecondIntensity0 = 0.5035040f;
constexpr float kZoneIntensity1 = 0.6182184f;

// Built from an azimuth of 1 radian and an elevation of e, which gives a unit vector without
// normalising, about (0.520, 0.809, 0.275).
void pSunDirection(float out[3]) {
    const float e = 0.2783090f;
    out[0] = std::cos(1.0f) * std::cos(e);
    out[1] = std::sin(1.0f) * std::cos(e);
    out[2] = std::sin(e);
}

// A link location's point and, flattened to z = 0 and normalised, its direction.
Vector3 pLinkPoint(HHandle model, uint32_t index, Vector3* direction) {
    Array<Vector3> positions, directions;
    ModelGetLinkLocations(model, UI_PREGAME_ANCHOR_LINK, &positions, &directions);
    Vector3 p{0, 0, 0};
    // A missing link location leaves the point at the origin and the direction at +y. The two
    // arrays are tested separately, so neither has to be as long as the other.
    if (index < positions.Count()) p = positions[index];
    if (direction) {
        *direction = Vector3{0, 1, 0};
        if (index < directions.Count()) {
            Vector3 d = directions[index];
            const float n = std::sqrt(d.x * d.x + d.y * d.y);
            if (n > 0) *direction = Vector3{d.x / n, d.y / n, 0};
        }
    }
    return p;
}

// Rewrites the scene light from constants. Creation calls it once and each update calls it again,
// so the light handle has to exist by then.
void pSetLight(UiPregameState* s) {
    float sun[3];
    pSunDirection(sun);
    GrLightSetDirection(s->light, sun, 0);
    GrLightSetAmbient(s->light, kLightSecond, kLightSecondIntensity);
    GrLightSetColor(s->light, kLightColour, kLightIntensity);
}

// The view's width / height (4 / 3 before the frame exists or has a size).
float pAspect(const UiPregameState* s) {
    if (!s->frame) return 4.0f / 3.0f;
    const FrameRect r = FrGetViewRect(s->frame);
    const float w = r.right - r.left, h = r.top - r.bottom;
    // An empty or inverted rectangle falls back to 4 / 3, which keeps the divisions by height and
    // the framing maths finite.
    return (w > 0 && h > 0) ? w / h : 4.0f / 3.0f;
}

// The view's height at the anchor's distance under the target field of view.
float pVisibleHeight(const UiPregameState* s, const Vector3& eye) {
    const float a = pAspect(s);
    const float dx = s->anchor.x - eye.x, dy = s->anchor.y - eye.y, dz = s->anchor.z - eye.z;
    // Measured to the anchor, not to the look-at point, because the character stands at the
    // anchor. At distance 100, 75 degrees and 4:3 the result is about 92 units.
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The perspective's field of view spans the diagonal.
    return 2.0f * dist * std::tan(s->camera.fov.target / 2) / std::sqrt(a * a + 1);
}

// A null handle adds nothing to the list, so callers can pass a scene slot unchecked.
void pUpdateInto(HHandle model, Array<HHandle>* list) {
    if (model) ModelUpdate(model, list, 0, 0);
}

// Resets the current top of the view stack instead of pushing, so the renderer can switch views
// several times under one push.
void pLookAt(const Vector3& eye, const Vector3& target) {
    const Vector3 up{0, 0, -1};
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
}

}  // namespace

// Expects s->frame to be set already. The anchor and stand point are read from the base model
// here, so placing characters and aiming the camera depend on this having run.
void UiPregameSceneCreate(UiPregameState* s) {
    SndStopAll(500);
    FrSetHideWithInterface(s->frame, 0);
    FrSubscribe(s->frame, FR_MSG_UPDATE);
    FrSubscribe(s->frame, FR_MSG_RENDER);
    FrSetMouseFlags(s->frame, 0x26, 0);
    MdlTexSetMode(1);
    ModelViewChanged(0, 0, 0, 0, 1, 0);
    const Vector3 origin{0, 0, 0};
    for (uint32_t i = 0; i < UI_SCENE_MODELS; ++i) {
        char16_t name[8];
        FileMakeName(kUiSceneModelFiles[i], name);
        s->models[i] =
            ModelCreate(name, &origin, i == UI_SCENE_SKY ? kSkyFlags : kModelFlags, nullptr);
    }
    float sun[3];
    pSunDirection(sun);
    s->light = GrLightCreate(0, kLightColour, kLightIntensity);
    pSetLight(s);
    // The renderer applies this zone to the counted character's models alone, so its two lights do
    // not touch the scenery.
    s->zone = GrLightZoneCreate(0);
    s->zoneLights[0] = GrLightCreateInZone(s->zone, 0, kZoneColour0, kZoneIntensity0);
    GrLightSetAmbient(s->zoneLights[0], kZoneSecond0, kZoneSecondIntensity0);
    GrLightSetDirection(s->zoneLights[0], kZoneDirection0, 1);
    s->zoneLights[1] = GrLightCreateInZone(s->zone, 0, kLightColour, kZoneIntensity1);
    GrLightSetDirection(s->zoneLights[1], sun, 1);
    if (PostProcIsInitialised()) PostProcSetBloomBase(1, 0.5f);
    // The base model once, so that its link locations are known.
    pUpdateInto(s->models[UI_SCENE_BASE], &s->mainList);
    // That update served the link locations, not drawing; its entries are dropped so that the
    // first render starts from an empty list.
    s->mainList.Clear();
    Vector3 ignored;
    // Location 0 of the anchor link is where the character stands, location 1 the point it faces.
    s->anchor = pLinkPoint(s->models[UI_SCENE_BASE], 0, &ignored);
    s->stand = pLinkPoint(s->models[UI_SCENE_BASE], 1, nullptr);
    // Height is left out so that the model stays upright: an anchor at the origin and a stand
    // point of (3, 4, -10) give (0.6, 0.8, 0). If the two points coincide seen from above, +y is
    // used.
    Vector3 facing{s->stand.x - s->anchor.x, s->stand.y - s->anchor.y, 0};
    const float n = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    facing = n > 0 ? Vector3{facing.x / n, facing.y / n, 0} : Vector3{0, 1, 0};
    if (s->models[UI_SCENE_STAND]) ModelSetPosition(s->models[UI_SCENE_STAND], &s->anchor, &facing);
    UiPregameCameraInit(&s->camera);
}

// Computes the same facing as the stand model got at creation, so character and stand are turned
// alike.
void UiPregamePlaceCharacter(UiPregameState* s, CUiChModel* model) {
    Vector3 facing{s->stand.x - s->anchor.x, s->stand.y - s->anchor.y, 0};
    const float n = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    facing = n > 0 ? Vector3{facing.x / n, facing.y / n, 0} : Vector3{0, 1, 0};
    UiChModelSetPosition(model, &s->anchor, &facing);
}

void UiPregamePlaceCharacterMarker(UiPregameState* s, CUiChModel* model) {
    HHandle marker = s->models[UI_SCENE_MARKER];
    if (!marker) return;
    Array<Vector3> positions, directions;
    UiChModelGetLinkLocations(model, UI_PREGAME_MARKER_LINK, &positions, &directions);
    // Without the link location the marker goes to a fixed world point, 60 units up since up is
    // -z.
    const Vector3 at = positions.Empty() ? Vector3{0, 0, -60} : positions[0];
    Vector3 dir = directions.Empty() ? Vector3{0, 1, 0} : directions[0];
    // A scaled character gives its point's direction at its scale: the marker
    // takes it as a unit vector.
    const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    dir = n > 0 ? Vector3{dir.x / n, dir.y / n, dir.z / n} : Vector3{0, 1, 0};
    ModelSetPosition(marker, &at, &dir);
    positions.Free();
    directions.Free();
}

void UiPregameSceneFog() {
    const GrColor fog = UI_PREGAME_FOG_COLOUR;
    GrDevSetFog(nullptr, &fog, 1190, 13503);
    GrDevSetFogHeight(nullptr, 4999, 5000);
}

// Closes the zone's lights before the zone they were created in. Character models are not released
// here; UiPregameClearCharacters does that.
void UiPregameSceneDestroy(UiPregameState* s) {
    MdlTexSetMode(0);
    for (HHandle& m : s->models) {
        HandleCloseSafe(m);
        m = nullptr;
    }
    for (HHandle& l : s->zoneLights) {
        HandleCloseSafe(l);
        l = nullptr;
    }
    HandleCloseSafe(s->light);
    HandleCloseSafe(s->zone);
    s->light = s->zone = nullptr;
    s->mainList.Free();
    s->glowList.Free();
    s->extraList.Free();
}

void UiPregameReadSize(CUiChModel* model, float size[3]) {
    float h = 0;
    const Vector2 range = UiChModelGetHeightRange(model, &h);
    // A range of 0 to 0 means that the model has no size yet. The default still gives the camera a
    // height to frame, and UiPregameSceneUpdate corrects it once the real height differs by 1 or
    // more.
    if (range.x == 0 && range.y == 0) {
        size[0] = size[1] = size[2] = kDefaultSize;
        return;
    }
    size[0] = h;
    size[1] = range.x;
    size[2] = range.y;
}

// Uses the selected character even while another is hovered, unlike the camera's framing.
void UiPregameCharacterScreenRange(UiPregameState* s, float out[2]) {
    out[0] = out[1] = 0;
    // The "none" index 0xFFFFFFFF fails the count test, and an empty slot has a null model, so
    // both end at the return below with {0, 0}.
    CUiChModel* m =
        s->selected < s->characters.Count() ? s->characters[s->selected].model : nullptr;
    if (!m) return;
    const Vector2 range = UiChModelGetHeightRange(m, nullptr);
    if (range.x == 0 && range.y == 0) return;
    // Up is -z: the two heights stand above the anchor.
    const Vector3 low{s->anchor.x, s->anchor.y, s->anchor.z - range.x};
    const Vector3 high{s->anchor.x, s->anchor.y, s->anchor.z - range.y};
    const float a = pAspect(s);
    const float y0 = UiPregameCameraProjectY(&s->camera, &s->anchor, a, &low);
    const float y1 = UiPregameCameraProjectY(&s->camera, &s->anchor, a, &high);
    // Sorted after projection, so the caller gets the smaller height first whichever body it
    // belongs to.
    out[0] = std::min(y0, y1);
    out[1] = std::max(y0, y1);
}

// Recomputes the focus targets for the current mode. The login view has a fixed focus; the other
// modes aim at a height that depends on the character and on how much of the world the view shows.
void UiPregameRetarget(UiPregameState* s, uint32_t snap) {
    UiPregameCamera& c = s->camera;
    if (c.mode == UI_PREGAME_CAMERA_LOGIN) {
        c.focus[0].target = -50;
        c.focus[1].target = 75;
        return;
    }
    c.focus[0].target = 0;
    // A provisional height. The eye's distance to the anchor depends on this target, so starting
    // from the same number makes repeated calls give the same result instead of drifting with the
    // previous one.
    c.focus[1].target = 35;
    Vector3 eye, at;
    UiPregameCameraPose(&c, &s->anchor, 1, &eye, &at);
    const float v = pVisibleHeight(s, eye);
    // The counted character's size frames the view; without one the stored size.
    if (CUiChModel* m = UiPregameCountedModel(s)) {
        // snap does not move the springs to their targets; all it adds is this call ahead of
        // reading the size.
        if (snap) CpsPoll(0);
        UiPregameReadSize(m, s->size);
    }
    // The close mode frames the tallest body, so the view holds still while the body height
    // changes; the others use the current height. With sizes {70, 60, 80} and a view 92 tall,
    // close aims at 43.2 and the others at 35.
    const float h = c.mode == UI_PREGAME_CAMERA_CLOSE ? s->size[2] : s->size[0];
    c.focus[1].target = UiPregameCameraFocusHeight(c.mode, h, v);
}

// The mode goes first, because the retargeting reads the stored mode and its distance and field of
// view targets.
void UiPregameSetCameraMode(UiPregameState* s, uint32_t mode) {
    UiPregameCameraSetMode(&s->camera, mode);
    UiPregameRetarget(s, 1);
}

void UiPregameSceneUpdate(UiPregameState* s, float dt) {
    // A character that grew or shrank (its files arrived, its body changed)
    // is framed again.
    if (CUiChModel* m = UiPregameCountedModel(s)) {
        float size[3];
        UiPregameReadSize(m, size);
        // Compared with the size stored at the last retarget, which smaller changes leave as it
        // is, so slow growth adds up: from 70, a height of 70.6 does nothing and 71.2 reframes.
        // Changing to a counted character of another height triggers it too.
        if (std::fabs(size[0] - s->size[0]) >= 1.0f) {
            UiPregamePlaceCharacterMarker(s, m);
            UiPregameRetarget(s, 1);
        }
    }
    pSetLight(s);
    // Stepped after the retarget above, so new targets take effect in this same update.
    UiPregameCameraStep(&s->camera, dt);
    CpsPoll(0);
    ModelAdvanceTime(dt);
    if (PostProcIsInitialised()) {
        PostProcSetBloomBase(1, 0.5f);
        PostProcUpdate(dt);
    }
    // Each character keeps its own drawn models of this update; the counted
    // one is drawn with the scene.
    for (const UiPregameCharacter& c : s->characters) {
        if (!c.model) continue;
        UiChModelClearHighlight(c.model);
        UiChModelUpdate(c.model, dt, nullptr);
    }
}

void UiPregameSceneRender(UiPregameState* s, float dt) {
    // Wind wavering around +x.
    s->windTime += dt;
    const float t = s->windTime;
    // Two sines of different frequency give the direction; normalising them holds the strength at
    // 5.6. At time 0 the wind is (0, 5.6, 0).
    float wx = std::sin(2.223f * t), wy = std::sin(3.223f * t + 0.1243123f);
    const float wn = std::sqrt(wx * wx + wy * wy);
    Vector3 wind{5.6f, 0, 0};
    if (wn > 0) wind = Vector3{5.6f * wx / wn, 5.6f * wy / wn, 0};
    ModelSetWind(&wind);

    Vector3 eye, at;
    // Reads the springs' current values, so the glide is visible, whereas the framing maths works
    // from the targets.
    UiPregameCameraPose(&s->camera, &s->anchor, 0, &eye, &at);
    Vector3 dir{at.x - eye.x, at.y - eye.y, at.z - eye.z};
    const float dn = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (dn > 0) dir = Vector3{dir.x / dn, dir.y / dn, dir.z / dn};
    SndSetListener(&eye, &dir);
    GrDevEndScene(nullptr);

    // The perspective and view go on the stacks for this frame's drawing only.
    const uint32_t projMarks = GrTransGetMarkCount(GR_STACK_PROJECTION);
    FrSetPerspective(s->frame, s->camera.fov.value, kNear);
    // Without glow the glow model is not updated and its list stays empty.
    const uint32_t glow = PostProcIsInitialised() && PostProcProgramsPresent() ? 1u : 0u;
    s->glowOn = glow;
    const uint32_t viewMarks = GrTransGetMarkCount(GR_STACK_VIEW);
    GrTransPush(GR_STACK_VIEW);
    pLookAt(eye, at);
    ModelViewChanged(eye.x, eye.y, eye.z, dir.x, dir.y, dir.z);
    pUpdateInto(s->models[UI_SCENE_BASE], &s->mainList);
    if (glow) pUpdateInto(s->models[UI_SCENE_GLOW], &s->glowList);
    pUpdateInto(s->models[UI_SCENE_EXTRA_A], &s->mainList);
    pUpdateInto(s->models[UI_SCENE_EXTRA_B], &s->mainList);
    // Exactly one of the two variants is drawn: B needs both the device flag and a shader quality
    // of at least 2, otherwise A is used.
    const bool plain = !(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & kCapsBit) ||
                       GrDevGetSetting(nullptr, GR_SET_SHADER_QUALITY) < 2;
    pUpdateInto(s->models[plain ? UI_SCENE_VARIANT_A : UI_SCENE_VARIANT_B], &s->mainList);
    // The stand and the marker are drawn with a counted character; without one neither appears.
    if (CUiChModel* counted = UiPregameCountedModel(s)) {
        pUpdateInto(s->models[UI_SCENE_STAND], &s->mainList);
        pUpdateInto(s->models[UI_SCENE_MARKER], &s->mainList);
        // Marks where the character's entries begin. If the list holds 10 entries and the
        // character adds 3, the light zone is set on entries 10 to 12 and the scenery before them
        // keeps its own lighting.
        const uint32_t first = s->mainList.Count();
        UiChModelCollect(counted, &s->mainList);
        GrModelListSetLightZone(s->mainList.Count() - first, s->mainList.Data() + first, s->zone);
    }
    // Has to run before the sky is added, since the sky entries get a different camera below.
    GrModelListSetCamera(s->mainList.Count(), s->mainList.Data());
    GrModelListSetCamera(s->glowList.Count(), s->glowList.Data());
    // The sky turns with the camera but never moves with it.
    const uint32_t skyFirst = s->mainList.Count();
    pUpdateInto(s->models[UI_SCENE_SKY], &s->mainList);
    // With the eye at the origin, the direction itself serves as the look-at point, which leaves
    // rotation without translation.
    pLookAt(Vector3{0, 0, 0}, dir);
    GrModelListSetCamera(s->mainList.Count() - skyFirst, s->mainList.Data() + skyFirst);
    // Puts the real view back before the fog and the drawing.
    pLookAt(eye, at);
    UiPregameSceneFog();
    const uint32_t fog = UI_PREGAME_FOG_COLOUR;
    PostProcRender(&s->mainList, &s->glowList, 1, &fog);
    // Pops the difference from the earlier count, so however many entries were pushed since then,
    // the stack returns to its former depth. The projection stack is handled the same way.
    GrTransPop(GR_STACK_VIEW, GrTransGetMarkCount(GR_STACK_VIEW) - viewMarks);
    GrTransPop(GR_STACK_PROJECTION, GrTransGetMarkCount(GR_STACK_PROJECTION) - projMarks);
    // The lists hold no references of their own.
    s->mainList.Clear();
    s->glowList.Clear();
    s->extraList.Clear();
}

void UiPregameSceneMouse(UiPregameState* s, uint32_t msgId, const FrameMouseMsg* m) {
    switch (msgId) {
        case FR_MSG_MOUSE_DOWN:
            // Whichever of the two buttons goes down first keeps its capture: pressing the second
            // while the first is held captures nothing.
            if (m->button == 0 && !(m->buttons & FR_MOUSE_RIGHT)) EvtCaptureMouse(1);
            if (m->button == 2 && !(m->buttons & FR_MOUSE_LEFT)) EvtCaptureMouse(2);
            break;
        case FR_MSG_MOUSE_DELTA:
            // The right button wins when both are held. It turns and tilts, while a left drag
            // zooms by its vertical part: a y of 0.02 gives -15, which is closer. The camera
            // functions check the mode's rights themselves, so drags in the login view change
            // nothing.
            if (m->buttons & FR_MOUSE_RIGHT)
                UiPregameCameraTurn(&s->camera, m->x, m->y);
            else if (m->buttons & FR_MOUSE_LEFT)
                UiPregameCameraZoom(&s->camera, m->y * kLeftZoom);
            break;
        case FR_MSG_MOUSE_WHEEL:
            // The wheel amount arrives in the button field and is read as signed, so both
            // directions work: 120 gives -13.75, closer, and -120 gives 13.75, farther.
            if (s->camera.mode != UI_PREGAME_CAMERA_LOGIN)
                UiPregameCameraZoom(
                    &s->camera, static_cast<float>(static_cast<int32_t>(m->button)) * kWheelZoom);
            break;
        default:
            break;
    }
}
