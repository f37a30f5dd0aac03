/*
 * Shows a 3-D character in a frame and lets the mouse turn and zoom it. CGmDoll holds a composite
 * and its model, dresses them from a slot table and draws them on each render message through a
 * spring-driven camera. CGmAgentDoll wraps such a doll as a child: it looks up an agent's
 * appearance, items and cape and passes them down as messages, again whenever a character, item or
 * guild event reports a change. The doll remembers items, appearance and hidden parts while it has
 * no composite of its own, and Build applies them later. CGmAgentDollHighlight adds the hover and
 * selection borders.
 */
#include "Products/Zv/Gm/GmDoll.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/UiCharModel.h"
#include "client/core/EvtInput.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharData.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// The angles are in radians: the free view opens 52 degrees and the fixed one 10.
constexpr float kFreeFov = 0.9075712f, kFixedFov = 0.17453292f, kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kAnchorKind = 2, kCursorFile = 122693;
constexpr uint32_t kBackdropFiles[2] = {122669, 122670};
constexpr float kBackdropHalfWidth = 184.36874f / 2, kBackdropHalfHeight = 131.26253f / 2;
constexpr float kBackdropDistance = 220.22021f;

// Each row gives a link id, an offset, a field of view, an eye lift and whether to turn toward the
// link. An infinite field of view tells FocusPoint to work one out from the model. Rows 3 and 6
// are singled out by number in the code below, so the order of the table matters.
const GmDollFocusRow kFocus[GM_DOLL_FOCUS_ROWS] = {
    {36543, 8.7f, 0.22f, 0, 0},      {36543, -13.5f, 0.51f, 0, 1},
    {39456, -9.5f, 0.53f, 0, 0},     {39456, 0.1f, kInf, 0, 0},
    {39456, 0, 0.09f, 0, 0},         {39456, 0.1f, 0.18f, -27.7f, 0},
    {2393036, 34, 0.9075712f, 0, 0}, {1595533979, 3.7f, 0.42f, 0, 0},
    {154318968, 3.7f, 0.42f, 0, 0},  {36543, 0, 0.33f, 0, 0},
    {36543, -20, 0.5f, 0, 0},        {39456, 0, 0.22f, 0, 0},
    {154313745, 12, 0.4f, 0, 0},     {154318968, 0, 0.25f, 0, 0},
};

// The model's extents of a kind: {radius, top, bottom}, f32 values in their words.
void pExtents(HModel model, uint32_t kind, float out[3]) {
    // The model reports the floats as raw words; the copy moves the bits without converting the
    // numbers.
    uint32_t words[3] = {};
    ModelGetExtents(model, kind, &words[0], &words[1], &words[2]);
    std::memcpy(out, words, sizeof words);
}

// One camera value easing toward its target. Writing only the target gives a glide; writing both
// target and current moves at once. Snap also clears the velocity, or the value would drift off
// the target again.
struct Spring {
    float current, target, velocity, rate;
    void Step(float t) { GmDollSpring(&current, &velocity, target, rate, t); }
    void Snap() {
        current = target;
        velocity = 0;
    }
};
// Three independent springs for the coordinates of a point.
struct Spring3 {
    Spring v[3];
    void Step(float t) {
        for (Spring& s : v) s.Step(t);
    }
    void Snap() {
        for (Spring& s : v) s.Snap();
    }
    void SetTarget(const Vector3& p) { v[0].target = p.x, v[1].target = p.y, v[2].target = p.z; }
    Vector3 Current() const { return {v[0].current, v[1].current, v[2].current}; }
};

// The backdrop: a quad facing the camera, the two backdrop textures
// multiplied together and by the model colour. Both windings are drawn so
// the quad shows whichever way the camera's conventions turn it.
HGrModel pBackdropModel() {
    // Both start null, so the closing calls at the end serve the path where a texture failed too.
    HHandle textures[2] = {};
    for (uint32_t i = 0; i < 2; ++i) {
        char16_t name[16] = {};
        FileMakeName(kBackdropFiles[i], name);
        textures[i] = GrTextureCreateFromFile(name, 0);
    }
    HGrModel model = nullptr;
    if (textures[0] && textures[1]) {
        // Layer 0 takes the colour and alpha of the model colour; layer 1 multiplies.
        const uint32_t ops[2] = {0, 13}, flags[2] = {0x1A | 0x800, 0x800};
        // Both layers read the one set of texture coordinates but have their own transforms, which
        // lets DrawBackdrop scroll and scale them separately.
        const uint32_t uvSets[2] = {0, 0}, transforms[2] = {0, 1};
        const HGrMaterial material =
            GrMatCreate(2, textures, ops, flags, uvSets, transforms, 0x3E0, 0);
        struct V {
            float x, y, z, u, v;
        };
        const float w = kBackdropHalfWidth, h = kBackdropHalfHeight;
        // The quad lies in the plane x = 0, and DrawBackdrop looks at it along the x axis.
        const V vertices[4] = {
            {0, -w, -h, 0, 0}, {0, w, -h, 1, 0}, {0, -w, h, 0, 1}, {0, w, h, 1, 1}};
        // The last six indices repeat the first two triangles in the opposite winding.
        static const uint16_t kIndices[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 1, 2, 3};
        const HGrGeoset geoset =
            GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEX0, vertices, 12, kIndices, 0);
        if (geoset && material) model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        HandleCloseSafe(geoset);
        HandleCloseSafe(material);
    }
    if (!model) LogPrintfA(kLogError, "GmDoll: the backdrop could not be built");
    HandleCloseSafe(textures[0]);
    HandleCloseSafe(textures[1]);
    return model;
}

// Works in one of two modes. With its own player, own is set, composite is a duplicate of it and
// outside is 0. With a composite handed in, outside is 1, own is null, and appearance, cape and
// parts are not applied to it. Release and Build rely on this when they switch modes.
struct CGmDoll {
    FrameId frame;
    uint32_t appearance = 0;
    GmDollBackdrop backdrop;
    HGrModel backdropModel = nullptr;
    uint32_t partsHidden = 0;
    HComposite composite = nullptr;  // the one shown
    HComposite own = nullptr;        // the doll's own composite player
    uint32_t outside = 0;
    HModel model = nullptr;
    // Cleared with each new model, so that Render notices the first frame in which it is ready.
    uint32_t modelReady = 0;
    uint32_t items[GM_DOLL_SLOTS] = {}, colours[GM_DOLL_SLOTS] = {};
    uint32_t rotatable = 1, focusMode = GM_DOLL_FREE_VIEW, focusShown = GM_DOLL_FREE_VIEW;
    // The row and its immediate flag, for a focus asked for before the model could give the point.
    // GM_DOLL_FREE_VIEW in the first word means nothing is waiting.
    uint32_t pendingFocus[2] = {GM_DOLL_FREE_VIEW, 0};
    uint32_t flags = 0, fixedFov = 0, lightsHeld = 0;
    uint32_t cape[7] = {}, hasCape = 0;
    const void* look = nullptr;
    // freezeTime is the time left during which the pose is held; eyeLift is the height offset of
    // the last focus row that was resolved.
    float freezeTime = 0, eyeLift = 0;
    Spring3 position{{{0, 0, 0, 0.25f}, {0, 0, 0, 0.25f}, {-34, -34, 0, 0.25f}}};
    Spring fov{kFreeFov, kFreeFov, 0, 0.25f};
    Spring yaw{kPi / 2, kPi / 2, 0, 0.25f};
    Spring zoom{0, 0, 0, 0.5f};
    Array<HGrModel> drawList{ArrayStep{64}};

    // The shared lights are counted, so they are given back only if OnCreate took them.
    ~CGmDoll() {
        Release();
        HandleCloseSafe(backdropModel);
        if (lightsHeld) UiCharModelLightsRelease();
        drawList.Free();
    }

    uint32_t Style(uint32_t bit) const { return FrTestStyle(frame, bit); }

    // Drops both modes' handles and nulls the fields, so calling it twice does no harm. It leaves
    // outside alone; the callers that change mode set that.
    void Release() {
        HandleCloseSafe(composite);
        HandleCloseSafe(own);
        HandleCloseSafe(model);
        composite = own = nullptr;
        model = nullptr;
        modelReady = 0;
    }

    void OnCreate(FrWord) {
        position.v[2].current = position.v[2].target = -34;
        UiCharModelLightsAddRef();
        lightsHeld = 1;
        // Building the backdrop needs a graphics device; without one the pointer stays null and
        // DrawBackdrop does nothing.
        if (Style(GM_DOLL_STYLE_BACKDROP) && GrDevExists()) backdropModel = pBackdropModel();
        FrSubscribe(frame, FR_MSG_RENDER);
        MouseFlags();
    }

    // The backdrop at its fixed distance and the free view's field of view,
    // whatever the camera does; fog is off around it as around the figure.
    void DrawBackdrop() {
        if (!backdropModel) return;
        const uint32_t colour = GmDollBackdropColor(&backdrop);
        GrModelSetColor(backdropModel, &colour);
        for (uint32_t layer = 0; layer < 2; ++layer) {
            float offset = 0, scale = 1;
            GmDollBackdropLayer(&backdrop, layer, &offset, &scale);
            const Vector3 s{scale, scale, 1}, o{offset, 0, 0};
            // Each layer's scale and offset sit on the stack only while the model takes them for
            // that layer.
            GrTransPush(GR_STACK_TEXTURE);
            GrTransIdentity(GR_STACK_TEXTURE);
            GrTransScaleTranslate(GR_STACK_TEXTURE, &s, &o);
            GrModelSetTexTransform(backdropModel, layer);
            GrTransPop(GR_STACK_TEXTURE, 1);
        }
        // The counts are taken before anything is pushed, so FrRectPopProjections at the end can
        // return both stacks to this point.
        const uint32_t marks0 = GrTransGetMarkCount(GR_STACK_PROJECTION);
        const uint32_t marks1 = GrTransGetMarkCount(GR_STACK_VIEW);
        GrTransPush(GR_STACK_VIEW);
        GrTransIdentity(GR_STACK_VIEW);
        // Up is negative z, here and in Render: a smaller z is higher.
        const Vector3 eye{kBackdropDistance, 0, 0}, at{0, 0, 0}, up{0, 0, -1};
        GrTransLookAt(GR_STACK_VIEW, &eye, &at, &up);
        FrSetPerspective(frame, kFreeFov, 250);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(backdropModel, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        GrModelSetCamera(backdropModel);
        // The fog state is copied by value before it is changed, as the restore below needs the
        // old numbers.
        const GrFogState saved = GrDevResolve(nullptr)->fogStack.Last();
        const GrColor black = 0xFF000000u;
        GrDevSetFog(nullptr, &black, 0, 0);
        GrDevSetFogHeight(nullptr, 0, 0);
        GrDevDrawModels(nullptr, 1, &backdropModel, 0);
        GrDevSetFog(nullptr, &saved.color, saved.start, saved.end);
        // A height range that is empty or reversed is put back as 0, 0, the same call that
        // switched it off above.
        GrDevSetFogHeight(nullptr, saved.heightLow < saved.heightHigh ? saved.heightLow : 0,
                          saved.heightLow < saved.heightHigh ? saved.heightHigh : 0);
        FrRectPopProjections(marks0, marks1);
    }

    void MouseFlags() {
        uint32_t f = 17;
        if (rotatable) f |= 4;
        if (focusMode != GM_DOLL_FREE_VIEW) f |= 34;
        // Clearing ~f along with setting f leaves exactly the bits of f. A rotatable doll in the
        // free view gets 17 | 4 = 21, and with a focus row 21 | 34 = 55.
        FrSetMouseFlags(frame, f, ~f);
    }

    // Builds the doll's own composite player, then dresses it.
    void Build() {
        // Build overwrites own without closing it, so callers must have released the previous
        // player.
        ASSERTMSG(own == nullptr, "GmDoll: a second build while a composite is held");
        // An appearance of 0 means none was sent yet, and a packed default takes its place.
        const Vector3 at{0, 0, 0};
        HModel m = nullptr;
        // The composite module makes one kind of player composite: the doll's
        // kinds 6 and 7 and its flag word choose nothing there.
        own = CpsCreatePlayer(0, 0, appearance ? appearance : CharDataAppearancePack(3, 1), &at, &m,
                              nullptr);
        // The old composite and model are closed only after this check, so a failed creation
        // leaves them in place.
        if (!own) {
            LogPrintfA(kLogError, "GmDoll: no composite for appearance 0x%08x", appearance);
            HandleCloseSafe(m);
            return;
        }
        HandleCloseSafe(composite);
        HandleCloseSafe(model);
        model = m;
        // The shown composite is a second reference to the player, so Equip handles both modes
        // alike and Release can close the two handles independently.
        composite = HandleDuplicate(own);
        outside = 0;
        modelReady = 0;
        // These three read own, composite and outside, so they run only now that all of them are
        // set. They bring back whatever messages stored before the player existed.
        ApplyLook();
        ApplyParts();
        EquipAll();
    }

    // Creates the player on first need. A failed build leaves own null, so callers still test it.
    void EnsureOwn() {
        if (!own && !outside) Build();
    }

    void ApplyParts() {
        if (outside || !own) return;
        // A set bit in partsHidden hides a part. A mask of 0xFFFFFF70 gives 0x8F here, which shows
        // bits 0 to 3 and 7.
        const uint32_t shown = ~partsHidden;
        CpsSetVisibility(own, shown, 0xFFFFFFFF, shown, 0xFFFFFFFF);
    }

    void ApplyLook() {
        if (!own || outside) return;
        // The cape needs both a stored record and a clear default-look flag; otherwise it is taken
        // off, which also undoes an earlier one.
        if (!(flags & GM_DOLL_FLAG_DEFAULT_LOOK) && hasCape) {
            const CpsCapeEmblem e{cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
            CpsSetCapeEmblem(own, &e, 0);
        } else {
            CpsRemoveCape(own);
        }
    }

    // Changes one slot but hands over the full item and colour tables. Without a composite nothing
    // happens; the tables keep the item for the next EquipAll.
    void Equip(uint32_t slot, uint32_t immediate) {
        if (!composite) return;
        ASSERTMSG(model != nullptr, "GmDoll: equipping a composite without a model");
        uint32_t shown[GM_DOLL_SLOTS];
        // A composite handed in brings its own clothing, so only the weapon slots 0 and 1 pass
        // through and the others go over as 0.
        for (uint32_t s = 0; s < GM_DOLL_SLOTS; ++s)
            shown[s] = !outside || GmItemSlotIsWeapon(1u << s) ? items[s] : 0;
        UiCharModelEquip(composite, model, shown, colours, slot,
                         GmDollEquipFlags(flags, immediate));
    }

    // Sends each slot, empty ones included, so that nothing stays on from before. Items the client
    // no longer knows are dropped from the table here.
    void EquipAll() {
        for (uint32_t s = 0; s < GM_DOLL_SLOTS; ++s) {
            if (items[s] && !ItCliItemExists(items[s])) items[s] = 0;
            Equip(s, 0);
        }
        if (Style(GM_DOLL_STYLE_SCALED) && model) {
            float e[3];
            pExtents(model, fixedFov ? 1 : 0, e);
            // Top minus bottom is the unscaled height; a model 90 high gets the scale 0.8 and
            // stands 72 high. A model without a height yet gives 0 and is left alone, which avoids
            // dividing by zero.
            const float h = e[1] - e[2];
            if (h > 0) ModelSetScale(model, 72.0f / h);
        }
        // Slot 0 goes once more with the immediate flag, after the whole table has been sent.
        Equip(0, 1);
    }

    // A null handle means a return to the doll's own player. If that mode is already active
    // nothing happens, so the agent doll can send it before each appearance without causing a
    // rebuild.
    void ShowOutside(const HComposite* h, uint32_t fixed) {
        if (fixed) fixedFov = 1;
        if (!h) {
            if (outside) {
                HandleCloseSafe(composite);
                HandleCloseSafe(model);
                composite = nullptr;
                model = nullptr;
                outside = 0;
                Build();
            }
            return;
        }
        // Drops the own player too, which keeps own null for as long as outside is set.
        Release();
        outside = 1;
        // The doll keeps a duplicate, so the sender remains free to close its handle after the
        // message.
        composite = HandleDuplicate(*h);
        // CpsGetModel hands over a reference of its own: the doll keeps that one.
        model = CpsGetModel(composite);
        EquipAll();
    }

    // The focus point of a row, 0 while the model cannot give one.
    uint32_t FocusPoint(uint32_t row, Vector3* point, float* rowFov, float* targetYaw) {
        if (!model || !ModelIsReady(model)) return 0;
        const GmDollFocusRow& r = GmDollFocus(row);
        // Link positions come from a pose, so an unposed model is updated once with zero time; the
        // draw list this fills is thrown away.
        if (!ModelIsPosed(model)) {
            ModelUpdate(model, &drawList, 0, 0);
            drawList.Clear();
        }
        Vector3 anchor{};
        uint32_t size = 0;
        const uint32_t hasAnchor = ModelGetFocusPoint(model, kAnchorKind, &anchor, &size);
        Vector3 linkPos{0, 0, 0}, linkDir{0, 1, 0};
        // The link is needed for the position when there is no anchor, and for the direction when
        // the row turns toward it. If the model reports no location, the defaults above stand.
        if (!hasAnchor || r.faceLink) {
            Array<Vector3> ps, ds;
            ModelGetLinkLocations(model, r.linkId, &ps, &ds);
            if (!ps.Empty()) linkPos = ps[0];
            if (!ds.Empty()) linkDir = ds[0];
            ps.Free();
            ds.Free();
        }
        *point = hasAnchor ? anchor : Vector3{linkPos.x, linkPos.y, linkPos.z - r.offset};
        *targetYaw = yaw.target;
        if (r.faceLink)
            *targetYaw =
                GmDollFaceYaw(std::fmod(yaw.current, kTwoPi), std::atan2(-linkDir.y, -linkDir.x));
        *rowFov = r.fov;
        // Here the field of view is fitted to a size s seen from 110 units, the focused eye's
        // distance in Render. For s = 55 it is 2 * atan(0.5), about 0.93.
        if (std::isinf(r.fov)) {
            const float scale = ModelGetScale(model);
            float e[3], anchorSize = 0;
            pExtents(model, 1, e);
            // The anchor size is also a float carried in a word.
            std::memcpy(&anchorSize, &size, sizeof anchorSize);
            const float s =
                hasAnchor ? scale * anchorSize : 0.7f * std::fabs(scale * e[1] + linkPos.z);
            *rowFov = 2 * std::atan2(s, 110.0f);
            // A tiny or zero size would give almost no view, so 10 degrees is the floor.
            if (*rowFov < kFixedFov) *rowFov = kFixedFov;
        }
        eyeLift = r.eyeLift;
        return 1;
    }

    // Aims the camera at a row. The springs glide there unless immediate is set. If the point
    // cannot be found, the request is stored, and Render takes it up in the first frame the model
    // is ready.
    void Focus(uint32_t row, uint32_t immediate) {
        Vector3 p{};
        float rowFov = 0, ty = 0;
        if (row >= GM_DOLL_FOCUS_ROWS || !FocusPoint(row, &p, &rowFov, &ty)) {
            pendingFocus[0] = row, pendingFocus[1] = immediate;
            return;
        }
        focusShown = row;
        // With another row held as the mouse focus, row 6 only zooms out, and only from nearly
        // full zoom. Field of view and position are left to Zoomed, which derives them from the
        // zoom each frame.
        if (row != focusMode && row == 6 && focusMode != GM_DOLL_FREE_VIEW) {
            if (zoom.target > 0.9f) zoom.target = 0;
        } else {
            // The zoom is 1 for the row the mouse zooms on and 0 for other rows, which then use
            // their own field of view and point.
            zoom.target = row == focusMode ? 1.0f : 0.0f;
            fov.target = fixedFov ? kFixedFov : rowFov;
            position.SetTarget(p);
            if (GmDollFocus(row).faceLink) yaw.target = ty;
        }
        if (immediate) {
            fov.Snap(), yaw.Snap(), zoom.Snap(), position.Snap();
        }
    }

    // The point looked at in the free view. A scaled doll stands 72 units high, and with z
    // negative upward its point lies 34 up.
    Vector3 FreePoint() const { return {0, 0, Style(GM_DOLL_STYLE_SCALED) ? -34.0f : -40.12f}; }

    // The focused camera at the current zoom.
    void Zoomed() {
        // Blends from the free view at zoom 0 to the focus row at zoom 1. With a row view of 0.22
        // and a zoom of 0.5 the field of view is about 0.564.
        Vector3 p{};
        float rowFov = 0, ty = 0;
        if (focusMode >= GM_DOLL_FOCUS_ROWS || !FocusPoint(focusMode, &p, &rowFov, &ty)) return;
        const float z = zoom.current;
        fov.current = fov.target = (rowFov - kFreeFov) * z + kFreeFov;
        const Vector3 f = FreePoint();
        position.SetTarget({f.x + (p.x - f.x) * z, f.y + (p.y - f.y) * z, f.z + (p.z - f.z) * z});
        // The zoom is already eased by its own spring; a second easing of the position would make
        // the camera lag behind it.
        position.Snap();
    }

    void Zoom(float dz) {
        // The step counts double and the result is held within 0 to 1: 0.9 with a step of 0.1
        // would reach 1.1 and stops at 1. Setting current and target together makes the zoom
        // follow the mouse directly.
        float z = zoom.current + 2 * dz;
        z = z < 0 ? 0 : z > 1 ? 1 : z;
        zoom.current = zoom.target = z;
        Zoomed();
    }

    // Steps the springs, settles the camera, poses the model and draws it. The springs go first
    // because Zoomed reads the zoom of this frame, and the camera is complete before ModelUpdate
    // fills the draw list.
    void Render(const FrameRenderMsg* r) {
        const float t = r->dt;
        if (Style(GM_DOLL_STYLE_BACKDROP)) GmDollBackdropStep(&backdrop, t);
        DrawBackdrop();
        // Without a model the backdrop has been drawn already, so the frame is not blank.
        if (!model) return;
        fov.Step(t), yaw.Step(t), zoom.Step(t), position.Step(t);
        if (!modelReady && ModelIsReady(model)) {
            modelReady = 1;
            if (pendingFocus[0] != GM_DOLL_FREE_VIEW) {
                const uint32_t row = pendingFocus[0];
                // Cleared before the call, because Focus stores the request anew if it still
                // cannot find the point.
                pendingFocus[0] = GM_DOLL_FREE_VIEW;
                Focus(row, pendingFocus[1]);
            }
        }
        // The focus point is looked up again each frame, since it can move with the animation.
        if (focusMode != GM_DOLL_FREE_VIEW) {
            Zoomed();
        } else if (focusShown == 3) {
            // In the free view row 3 is followed frame by frame in the same way, but its field of
            // view stays with the spring.
            Vector3 p{};
            float rowFov = 0, ty = 0;
            if (FocusPoint(3, &p, &rowFov, &ty)) {
                position.SetTarget(p);
                position.Snap();
            }
        }
        const Vector3 pos = position.Current();
        // d points horizontally from the eye to the point looked at. At the starting yaw of pi/2
        // it is about (0, -1, 0), which puts the eye on the positive y side.
        const Vector3 d{-std::cos(yaw.current), -std::sin(yaw.current), 0};
        // a is the free eye and b the focused one. The free eye is 109.18 away and 13.41 higher,
        // which makes its distance 110 as well, the same as b's with no lift. The zoom blends
        // between the two.
        const Vector3 a{pos.x - 109.18008f * d.x, pos.y - 109.18008f * d.y, pos.z - 13.405627f};
        const Vector3 b{pos.x - 110 * d.x, pos.y - 110 * d.y, pos.z + eyeLift};
        const float z = zoom.current;
        const Vector3 eye{a.x + (b.x - a.x) * z, a.y + (b.y - a.y) * z, a.z + (b.z - a.z) * z};
        const Vector3 up{0, 0, -1};
        // Taken before the pushes, so the matching pop also runs correctly when the draw list is
        // empty and drawing is skipped.
        const uint32_t marks0 = GrTransGetMarkCount(GR_STACK_PROJECTION);
        const uint32_t marks1 = GrTransGetMarkCount(GR_STACK_VIEW);
        GrTransPush(GR_STACK_PROJECTION);
        GrTransPush(GR_STACK_VIEW);
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &eye, &pos, &up);
        FrSetPerspective(frame, fov.current, 250);
        ModelViewChanged(eye.x, eye.y, eye.z, pos.x - eye.x, pos.y - eye.y, pos.z - eye.z);
        const Vector3 facing{std::cos(yaw.current), std::sin(yaw.current), 0};
        const Vector3 origin{0, 0, 0};
        ModelSetPosition(model, &origin, &facing);
        // While frozen the model is still updated, with a time of 0, because the draw list has to
        // be filled. A freeze of 0.05 at 0.02 per frame holds two frames, and the third moves
        // again.
        if (freezeTime > 0) freezeTime -= t;
        drawList.Clear();
        ModelUpdate(model, &drawList, freezeTime > 0 ? 0 : t, 0);
        if (!drawList.Empty()) {
            // Camera and lights are given to the models in the list, so this has to follow the
            // update that filled it.
            GrModelListSetCamera(drawList.Count(), drawList.Data());
            UiCharModelLightsBind(drawList.Count(), drawList.Data());
            // Fog off around the draw, the fog in force restored after it.
            const GrFogState saved = GrDevResolve(nullptr)->fogStack.Last();
            const GrColor black = 0xFF000000u;
            GrDevSetFog(nullptr, &black, 0, 0);
            GrDevSetFogHeight(nullptr, 0, 0);
            if (Style(GM_DOLL_STYLE_CLEAR_DEPTH)) GrDevClear(nullptr, 2, &black);
            // The two lights shine on the doll's draw only.
            for (uint32_t i = 0; i < 2; ++i)
                if (HHandle light = UiCharModelLight(i)) GrLightEnable(light);
            GrDevDrawModels(nullptr, drawList.Count(), drawList.Data(), 0);
            for (uint32_t i = 0; i < 2; ++i)
                if (HHandle light = UiCharModelLight(i)) GrLightDisable(light);
            GrDevSetFog(nullptr, &saved.color, saved.start, saved.end);
            GrDevSetFogHeight(nullptr, saved.heightLow < saved.heightHigh ? saved.heightLow : 0,
                              saved.heightLow < saved.heightHigh ? saved.heightHigh : 0);
        }
        FrRectPopProjections(marks0, marks1);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Capturing the mouse keeps a turn going when the pointer leaves the frame. The
                // parent is told of the press even if the doll cannot be turned.
                if (m->button <= 2 && rotatable) EvtCaptureMouse(m->button);
                FrNotifyParent(frame, 6, w, 0);
                break;
            }
            case FR_MSG_RENDER:
                Render(reinterpret_cast<const FrameRenderMsg*>(w));
                break;
            case FR_MSG_MOUSE_OVER:
                FrNotifyParent(frame, 7, w, 0);
                break;
            case FR_MSG_MOUSE_DELTA: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->buttons & 2) break;
                if (rotatable) {
                    // Current and target move by the same amount, so the spring sees no new
                    // distance and adds no lag. A delta of 0.1 turns the yaw by -0.4.
                    yaw.current -= 4 * m->x;
                    yaw.target -= 4 * m->x;
                }
                if (focusMode != GM_DOLL_FREE_VIEW) Zoom(m->y);
                break;
            }
            case FR_MSG_MOUSE_WHEEL: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // The wheel step arrives as a signed number in the unsigned button field, so it is
                // cast back first. A value of 120 becomes 0.12, and Zoom doubles it.
                if (focusMode != GM_DOLL_FREE_VIEW)
                    Zoom(float(static_cast<int32_t>(m->button)) * 0.001f);
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // Depending on the message, w is a plain value, float bits or a pointer to a record of
        // words; r may be read only in the last case, and is null when no record was sent.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case GM_DOLL_FREEZE: {
                const uint32_t bits = static_cast<uint32_t>(w);
                std::memcpy(&freezeTime, &bits, sizeof freezeTime);
                break;
            }
            case GM_DOLL_APPEARANCE:
                // Stored even while an outside composite is shown, so that Build uses it on the
                // way back.
                appearance = static_cast<uint32_t>(w);
                if (outside) break;
                if (!own) {
                    Build();
                } else if (!CpsSetAppearance(own, appearance, nullptr)) {
                    // The player could not take the new appearance in place. Release has to come
                    // before Build, which asserts that no player is held.
                    Release();
                    Build();
                }
                break;
            case GM_DOLL_BACKDROP:
                ASSERTMSG(Style(GM_DOLL_STYLE_BACKDROP),
                          "GmDoll: a backdrop colour without a backdrop");
                if (r) GmDollBackdropSetColor(&backdrop, r[0], r[1]);
                break;
            case GM_DOLL_HIDE_PARTS:
                if (static_cast<uint32_t>(w) == partsHidden) break;
                partsHidden = static_cast<uint32_t>(w);
                // With an outside composite the mask is only kept; the next Build applies it.
                if (!outside) {
                    EnsureOwn();
                    ApplyParts();
                }
                break;
            case GM_DOLL_COMPOSITE:
            case GM_DOLL_COMPOSITE_FIXED:
                ShowOutside(reinterpret_cast<const HComposite*>(w),
                            msg->msgId == GM_DOLL_COMPOSITE_FIXED);
                break;
            case GM_DOLL_EQUIP:
                // The record is {item, slot, colour}. The range check protects the two tables
                // written below.
                if (!r || Style(GM_DOLL_STYLE_NO_EQUIP) || r[1] >= GM_DOLL_SLOTS) break;
                items[r[1]] = r[0];
                colours[r[1]] = r[2];
                Equip(r[1], 0);
                break;
            case GM_DOLL_MOUSE:
                if (!r) break;
                // The record is {rotatable, own cursor image, focus row}; a row out of range
                // becomes the free view. MouseFlags runs after both fields are set, since it reads
                // them.
                rotatable = r[0];
                focusMode = r[2] < GM_DOLL_FOCUS_ROWS ? r[2] : GM_DOLL_FREE_VIEW;
                MouseFlags();
                if (r[1]) {
                    char16_t name[32];
                    FileMakeName(kCursorFile, name);
                    FrSetCursorImage(frame, name, FrCursorHotspot{16, 16});
                } else {
                    FrSetCursor(frame, 0);
                }
                break;
            case GM_DOLL_ALPHA: {
                float a = 0;
                const uint32_t bits = static_cast<uint32_t>(w);
                std::memcpy(&a, &bits, sizeof a);
                // The value is held to 0 to 1 and scaled to 0 to 255, so 0.5 gives 127. It is not
                // stored, so a model made later does not receive it.
                if (model)
                    ModelSetLod(model, uint32_t(std::floor((a < 0 ? 0 : a > 1 ? 1 : a) * 255)));
                break;
            }
            case GM_DOLL_CAPE:
                // A null record takes the cape off again. With a record, seven words are copied,
                // so the sender's memory is not needed afterwards.
                hasCape = r ? 1 : 0;
                if (r) std::memcpy(cape, r, sizeof cape);
                ApplyLook();
                break;
            case GM_DOLL_LOOK:
                look = r;
                ApplyLook();
                break;
            case GM_DOLL_FLAGS: {
                if (!r) break;
                const uint32_t old = flags;
                // The record is {bits to clear, bits to set}. Clearing 0xFFFFFFFF replaces the
                // whole word, which is how the agent doll uses it.
                flags = (flags & ~r[0]) | r[1];
                // Only flags that really changed cause work: the three hide flags send slots 4, 7
                // and 8 again, and the default-look flag redoes the cape.
                const uint32_t changed = old ^ flags;
                if (changed & GM_DOLL_FLAG_HIDE_HELM) Equip(4, 0);
                if (changed & GM_DOLL_FLAG_HIDE_COSTUME1) Equip(7, 0);
                if (changed & GM_DOLL_FLAG_HIDE_COSTUME2) Equip(8, 0);
                if (changed & GM_DOLL_FLAG_DEFAULT_LOOK) ApplyLook();
                break;
            }
            case GM_DOLL_FOCUS:
                if (r) Focus(r[0], r[1]);
                break;
            case GM_DOLL_COMPONENT:
                if (!r || outside) break;
                if (r[0] >= GM_DOLL_COMPONENT_LIMIT) {
                    LogPrintfA(kLogError, "GmDoll: component item %u out of range", r[0]);
                    break;
                }
                // A component may be the first thing a doll is given, so the player is built on
                // demand.
                EnsureOwn();
                // The record is {item, second word, colour}, while the call takes the colour
                // before the second word.
                if (own) CpsEquipItem(own, r[0], r[2], r[1]);
                break;
            default:
                break;
        }
    }
};

// ---- Agent doll -----------------------------------------------------------------------------

constexpr uint32_t kChildBackground = 0, kChildDoll = 1, kChildHighlight = 2;
constexpr uint32_t kHighlightSelected = 257163, kHighlightHovered = 265544;
// Drag kinds and answers are separate numberings: 5 is an item as a kind but gold as an answer.
constexpr uint32_t kDragGoldStored = 4, kDragItem = 5, kAnswerGold = 5, kAnswerEquip = 6;
constexpr uint32_t kGuildEvents[3] = {GU_EVENT_JOINED, GU_EVENT_LEFT, GU_EVENT_REFRESHED};

// Lies over the agent doll. Bit 1 is the hover state and bit 2 the selection; they are drawn from
// different textures in different paint layers, so both can show together.
struct CGmAgentDollHighlight {
    FrameId frame;
    uint32_t flags = 0;

    // Takes no mouse input, so the doll beneath keeps its clicks and drags.
    void OnCreate(FrWord) { FrSetMouseFlags(frame, 0, 0xFFFFFFFF); }
    void Set(uint32_t bit, uint32_t on) {
        const uint32_t f = on ? flags | bit : flags & ~bit;
        if (f == flags) return;
        flags = f;
        FrInvalidate(frame);
    }
    void Paint(const FramePaintInfo* info) {
        // The border lies 4 units outside the frame on each side: a frame 100 wide is drawn from
        // -4 to 104.
        const float rect[4] = {-4, -4, info->width + 4, info->height + 4};
        const uint32_t size[2] = {32, 32};
        char16_t name[32];
        if ((info->layerMask & 1u) && (flags & 2)) {
            FileMakeName(kHighlightSelected, name);
            FrContentAddBorderThirds(frame, rect, name, size, 7, 26, 0, nullptr);
        }
        if ((info->layerMask & (1u << 5)) && (flags & 1)) {
            FileMakeName(kHighlightHovered, name);
            FrContentAddBorderThirds(frame, rect, name, size, 14, 26, 5, nullptr);
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_PAINT) Paint(reinterpret_cast<const FramePaintInfo*>(w));
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == 64) Set(1, static_cast<uint32_t>(w));
        if (msg->msgId == 65) Set(2, static_cast<uint32_t>(w));
    }
};

// Holds just the agent and a cape to try on; the figure itself lives in the child doll and is
// changed by messages only. Event handlers compare against the agent, so news about others leaves
// the doll alone.
struct CGmAgentDoll {
    FrameId frame;
    uint32_t agent = 0;
    uint32_t cape[7] = {}, hasCape = 0;

    FrameId Doll() const { return FrGetChild(frame, kChildDoll); }
    // An agent of 0 is not the own one, even if no agent is controlled.
    uint32_t Own() const { return agent && agent == CharCliGetControlledAgentId(); }

    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        // The doll starts hidden and is first shown when Show receives an agent.
        const uint32_t style = FrTestStyle(frame, GM_AGENT_DOLL_STYLE_BACKDROP) ? 0x1480 : 0x1080;
        const FrameId d =
            FrCreate(frame, style | FRAME_STYLE_HIDDEN, kChildDoll, GmDoll, 0, u"Doll");
        FrSetZOrder(d, 0);
        if (FrTestStyle(frame, GM_AGENT_DOLL_STYLE_BACKGROUND)) {
            // The framed background behind the doll.
            const FrameId b =
                FrCreate(frame, FRAME_STYLE_FILL_PARENT, kChildBackground, FrDefProc, 0, nullptr);
            FrPushHandler(b, UiCtlBorder, UI_FRAME_OUTER);
            FrSetZOrder(b, 1);
            // The background must not catch the mouse meant for the doll.
            FrSetMouseFlags(b, 0, ~0u);
        }
        for (uint32_t e : std::initializer_list<uint32_t>{
                 AV_EVENT_CHAR_VIEW_CREATED, GM_DOLL_EVENT_AGENT_MODEL, CHAR_EVENT_FLAGS8,
                 ITEM_EVENT_EQUIPPED, ITEM_EVENT_UNEQUIPPED})
            FrSubscribe(frame, e);
        for (uint32_t e : kGuildEvents) FrSubscribe(frame, e);
    }

    // Made on first use, so an agent doll that is never hovered or selected has no such child.
    FrameId Highlight() {
        FrameId h = FrGetChild(frame, kChildHighlight);
        if (!h) {
            h = FrCreate(frame, FRAME_STYLE_FILL_PARENT, kChildHighlight, GmAgentDollHighlight, 0,
                         nullptr);
            FrSetZOrder(h, 2);
        }
        return h;
    }

    void Visibility() {
        uint32_t v = Own() ? GmAgentDollVisibility(CharCliGetFlags8(), MsCliGetInstanceType(),
                                                   MsCliGetMapFlags())
                           : 0;
        // While a cape is being tried on, bit 0 is cleared and bits 2 and 3 are set, whatever the
        // player's own settings say: 1 becomes 12.
        if (hasCape) v = (v & ~1u) | 12;
        const uint32_t rec[2] = {0xFFFFFFFF, v};
        FrSendMsg(Doll(), GM_DOLL_FLAGS, reinterpret_cast<FrWord>(rec), 0);
    }

    // A cape being tried on wins, then the own guild's cape for the player's own agent. Any other
    // agent sends null, which takes the cape off.
    void Cape() {
        const uint32_t* c = hasCape ? cape : nullptr;
        if (!c && Own()) c = GuCliGetGuildCape(GuCliGetOwnGuildId());
        FrSendMsg(Doll(), GM_DOLL_CAPE, reinterpret_cast<FrWord>(c), 0);
    }

    // Picks one of three sources for the figure: the local player's composite info, another
    // agent's appearance word, or a copy of the character view's composite.
    void Model() {
        if (!agent) return;
        const FrameId d = Doll();
        if (Own()) {
            // Returns the doll to its own player first, because an appearance sent while an
            // outside composite is shown would only be stored.
            FrSendMsg(d, GM_DOLL_COMPOSITE, 0, 0);
            CpsCompositeInfo info{};
            // Before the local composite exists the character client's word stands in.
            if (!CpsGetCompositeInfo(nullptr, &info) || !info.appearance)
                info.appearance = CharCliAgentGetAppearance(agent);
            FrSendMsg(d, GM_DOLL_APPEARANCE, info.appearance, 0);
            return;
        }
        if (const uint32_t look = CharCliAgentGetAppearance(agent)) {
            FrSendMsg(d, GM_DOLL_COMPOSITE, 0, 0);
            FrSendMsg(d, GM_DOLL_APPEARANCE, look, 0);
            for (uint32_t c = 0; c < 5; ++c) {
                const uint32_t word = CharCliAgentGetComponent(agent, c);
                // The low half of the word is the item and the high half a second value:
                // 0x00020123 gives 0x123 and 2. A low half of 0 means nothing is worn there.
                if (!(word & 0xFFFF)) continue;
                const uint32_t rec[3] = {word & 0xFFFF, word >> 16,
                                         CharCliAgentGetComponentColor(agent, c)};
                FrSendMsg(d, GM_DOLL_COMPONENT, reinterpret_cast<FrWord>(rec), 0);
            }
            return;
        }
        // Heroes, pets and every other agent: the composite of its character view.
        HModel m = nullptr;
        HHandle c = nullptr;
        AvCopyModel(agent, &m, &c);
        const CharCliActiveHero* hero = CharCliHeroFindByAgent(agent);
        // No composite means nothing is sent; AV_EVENT_CHAR_VIEW_CREATED runs this again once the
        // agent has a character view.
        if (c)
            FrSendMsg(d, hero && hero->heroId == 16 ? GM_DOLL_COMPOSITE_FIXED : GM_DOLL_COMPOSITE,
                      reinterpret_cast<FrWord>(&c), 0);
        // The doll has taken references of its own by now, so the copies are closed here.
        HandleCloseSafe(c);
        HandleCloseSafe(m);
    }

    void Show(uint32_t a) {
        if (a == agent) return;
        agent = a;
        const FrameId d = Doll();
        FrShow(d, a ? 1 : 0);
        if (!a) {
            FrClearTip(d);
            return;
        }
        // The slots are emptied before the model changes, because building or taking a composite
        // equips what the table holds, which would put the previous agent's items on the new
        // figure.
        for (uint32_t s = 0; s < GM_DOLL_SLOTS; ++s) {
            const uint32_t rec[3] = {0, s, 0};
            FrSendMsg(d, GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
        }
        Model();
        Cape();
        Visibility();
        const uint32_t owner = GmItemOwnerOfAgent(agent);
        // Another agent with an appearance word got its clothing as components in Model, so only
        // the two weapon slots are read from its items.
        const uint32_t slots = !Own() && CharCliAgentGetAppearance(agent) ? 2 : GM_DOLL_SLOTS;
        for (uint32_t s = 0; s < slots; ++s) {
            uint32_t shown = 0;
            const uint32_t item = owner ? ItCliInventoryGetEquipped(owner, s, &shown) : 0;
            // An item that is equipped but marked as not shown is sent as 0 and leaves the slot
            // empty.
            const uint32_t rec[3] = {shown ? item : 0, s, 0};
            FrSendMsg(d, GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
        }
        if (FrTestStyle(frame, GM_AGENT_DOLL_STYLE_TIP)) NameTip(d);
    }

    // The doll's tip names the agent (text 8 holds a literal), to the right
    // of the doll; a name from the server that breaks the text shows no tip.
    void NameTip(FrameId d) const {
        constexpr uint32_t kTextLiteral = 8;
        const char16_t* name = CharCliAgentGetName(agent);
        bool sound = name != nullptr;
        // For a null name the flag starts false, so the loop ends before it reads anything.
        // Characters below STRING_CHAR_FIRST cannot stand in a literal.
        for (const char16_t* c = name; sound && *c; ++c) sound = *c >= STRING_CHAR_FIRST;
        const EncodedText t =
            sound ? TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END) : nullptr;
        if (!t) {
            if (name) LogPrintfA(kLogError, "GmAgentDoll: agent %u has a damaged name", agent);
            FrClearTip(d);
            return;
        }
        // The size is in bytes and includes the terminator: five characters take 12.
        FrSetTip(d, 0, UiTipText, t, (StrLenW(t) + 1) * uint32_t(sizeof(char16_t)));
        FrSetTipPlacement(d, FR_TIP_RIGHT, FR_TIP_LEFT, FrPoint{0, 0});
    }

    // Gives the answer code for a dragged thing, 0 meaning refused. The drop handler asks again,
    // so a drop is judged by the state at that moment and not by the earlier query.
    uint32_t DragAnswer(uint32_t kind, const void* data) const {
        // Stored gold is accepted only on the player's own doll and only if some can be withdrawn.
        if (kind == kDragGoldStored)
            return Own() && GmGoldWithdrawable(ItCliGetGoldCharacter(), ItCliGetGoldStorage())
                       ? kAnswerGold
                       : 0;
        if (kind != kDragItem || !data || !agent) return 0;
        const uint32_t item = *static_cast<const uint32_t*>(data);
        if (!GmItemOwnerOfAgent(agent) || !ItCliItemIsEquippable(item)) return 0;
        // Heroes do not take items for the slots in the 0x1FC mask; for other agents that check
        // does not apply.
        if (GmItemSlotLockedForHero(ItCliItemGetEquipClassMask(item)) &&
            CharCliHeroFindByAgent(agent))
            return 0;
        return kAnswerEquip;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // A refusal leaves the result word as it was, so it does not overwrite what is
                // already there.
                if (const uint32_t a = DragAnswer(d->kind, d->data))
                    *reinterpret_cast<uint32_t*>(d->result) = a;
                break;
            }
            case FR_MSG_DROP: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                if (d->kind == kDragItem && DragAnswer(d->kind, d->data) == kAnswerEquip) {
                    // The drop only asks for the change. The doll shows the item once
                    // ITEM_EVENT_EQUIPPED reports it.
                    const uint32_t rec[2] = {*static_cast<const uint32_t*>(d->data), agent};
                    FrBroadcast(GM_EVENT_EQUIP_REQUEST, reinterpret_cast<FrWord>(rec), 0);
                }
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // The doll's codes 6 and 7 are passed up under the agent doll's own names, so its
                // parent need not know the inner child.
                if (n->childId != kChildDoll) break;
                if (n->code == 6) FrNotifyParent(frame, GM_AGENT_DOLL_NOTIFY_DOWN, n->word1, 0);
                if (n->code == 7) FrNotifyParent(frame, GM_AGENT_DOLL_NOTIFY_OVER, n->word1, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                FrSetPosition(Doll(), FrPoint{0, 0}, size);
                if (const FrameId h = FrGetChild(frame, kChildHighlight))
                    FrSetPosition(h, FrPoint{0, 0}, size);
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        // Doll messages belong to the child. Ids up to the last doll message are stopped here, so
        // a caller that mixes up the two frames is noticed.
        ASSERTMSG(msg->msgId > GM_DOLL_COMPONENT,
                  "GmAgentDoll: a doll message sent to the agent doll");
        switch (msg->msgId) {
            case GM_AGENT_DOLL_SHOW:
                Show(static_cast<uint32_t>(w));
                break;
            case GM_AGENT_DOLL_COLOUR:
                ASSERTMSG(FrTestStyle(frame, GM_AGENT_DOLL_STYLE_BACKDROP),
                          "GmAgentDoll: a backdrop colour without a backdrop");
                FrSendMsg(Doll(), GM_DOLL_BACKDROP, w, 0);
                // Without an agent the doll gets a default appearance with all parts hidden; the
                // visibility mask becomes 0.
                if (!agent) {
                    FrSendMsg(Doll(), GM_DOLL_APPEARANCE, CharDataAppearancePack(3, 1), 0);
                    FrSendMsg(Doll(), GM_DOLL_HIDE_PARTS, 0xFFFFFFFF, 0);
                }
                break;
            case GM_AGENT_DOLL_HOVER:
                FrSendMsg(Highlight(), 64, w ? 1 : 0, 0);
                break;
            case GM_AGENT_DOLL_SELECT:
                FrSendMsg(Highlight(), 65, w ? 1 : 0, 0);
                break;
            case GM_AGENT_DOLL_MOUSE:
                FrSendMsg(Doll(), GM_DOLL_MOUSE, w, 0);
                break;
            case GM_AGENT_DOLL_CAPE:
                hasCape = r ? 1 : 0;
                if (r) std::memcpy(cape, r, sizeof cape);
                Cape();
                Visibility();
                break;
            case GM_AGENT_DOLL_FOCUS:
                if (!r) break;
                FrSendMsg(Doll(), GM_DOLL_FOCUS, w, 0);
                // An immediate focus on row 3 hides all parts but bits 0 to 3 and 7, as -144 is
                // 0xFFFFFF70. Any other focus request shows all of them again.
                FrSendMsg(Doll(), GM_DOLL_HIDE_PARTS, r[1] && r[0] == 3 ? uint32_t(-144) : 0u, 0);
                break;
            case AV_EVENT_CHAR_VIEW_CREATED:
                if (static_cast<uint32_t>(w) == agent) Model();
                break;
            case GM_DOLL_EVENT_AGENT_MODEL:
                if (r && r[1] == agent) Model();
                break;
            case CHAR_EVENT_FLAGS8:
                if (Own()) Visibility();
                break;
            case ITEM_EVENT_EQUIPPED:
            case ITEM_EVENT_UNEQUIPPED:
                // The record is {owner, item, slot, shown}. Unequipping, or equipping with the
                // shown word at 0, sends an empty slot.
                if (r && agent && r[0] == GmItemOwnerOfAgent(agent) && r[2] < GM_DOLL_SLOTS) {
                    const uint32_t item = msg->msgId == ITEM_EVENT_EQUIPPED && r[3] ? r[1] : 0;
                    const uint32_t rec[3] = {item, r[2], 0};
                    FrSendMsg(Doll(), GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
                }
                break;
            default:
                // Any of the guild events may have changed the guild or its cape, so it is fetched
                // and sent again.
                for (uint32_t e : kGuildEvents)
                    if (msg->msgId == e) Cape();
                break;
        }
    }
};

}  // namespace

// A critically damped spring: it settles without swinging, and rate is roughly the time it takes,
// so rate must not be 0. For rate 0.25 and t 0.05, x is 0.4 and e is 0.671; a value at rest 1 away
// from its target ends 0.939 away, with a velocity of -2.15.
void GmDollSpring(float* current, float* velocity, float target, float rate, float t) {
    const float w = 2 / rate, x = w * t;
    // Stands in for exp(-x). For t of 0 or more the divisor is at least 1, so a long frame
    // shortens the distance and cannot blow it up.
    const float e = 1 / (1 + x + x * x / 2 + x * x * x / 6);
    const float d = *current - target, k = (*velocity + w * d) * t;
    *current = target + (d + k) * e;
    *velocity = (*velocity - w * k) * e;
}

void GmDollBackdropSetColor(GmDollBackdrop* b, uint32_t colour, uint32_t immediate) {
    for (uint32_t i = 0; i < 4; ++i) {
        // Channel 0 is the lowest byte: 0x00FF8040 sets the targets 64, 128, 255 and 0. Without
        // immediate the shown colour fades there in GmDollBackdropStep.
        b->target[i] = float((colour >> (8 * i)) & 0xFF);
        if (immediate) {
            b->colour[i] = b->target[i];
            b->velocity[i] = 0;
        }
    }
}

void GmDollBackdropStep(GmDollBackdrop* b, float t) {
    for (uint32_t i = 0; i < 4; ++i)
        GmDollSpring(&b->colour[i], &b->velocity[i], b->target[i], b->rate, t);
    // Time runs at a tenth of real speed and wraps below 4096, which keeps the float fine enough
    // for small steps.
    b->time = std::fmod(b->time + 0.1f * t, 4096.0f);
}

uint32_t GmDollBackdropColor(const GmDollBackdrop* b) {
    // Floors and holds to 0 to 255, because a spring can carry a channel a little past either end.
    auto byte = [](float v) {
        const float f = std::floor(v);
        return f <= 0 ? 0u : f >= 255 ? 255u : uint32_t(f);
    };
    // The top byte comes from the separate alpha and not from channel 3; an alpha of 0.5 gives
    // 127.
    return byte(b->colour[0]) | byte(b->colour[1]) << 8 | byte(b->colour[2]) << 16 |
           byte(b->alpha * 255) << 24;
}

// The layers drift in opposite directions at different scales: at time 10 the offsets are 4 and
// -6.
void GmDollBackdropLayer(const GmDollBackdrop* b, uint32_t layer, float* offset, float* scale) {
    *offset = (layer == 0 ? 0.4f : -0.6f) * b->time;
    *scale = layer == 0 ? 6.141414f : 3.878788f;
}

const GmDollFocusRow& GmDollFocus(uint32_t row) {
    ASSERTMSG(row < GM_DOLL_FOCUS_ROWS, "GmDoll: focus row out of range");
    // Falls back to row 0, so an index out of range does not read past the table even if the
    // assertion lets it through.
    return kFocus[row < GM_DOLL_FOCUS_ROWS ? row : 0];
}

// Bit 0 hides the helm, bit 1 is immediate, and bits 2 and 3 hide the costume parts. All four
// together give 3 + 4 + 8 = 15.
uint32_t GmDollEquipFlags(uint32_t dollFlags, uint32_t immediate) {
    uint32_t f = immediate ? 2 : 0;
    if (dollFlags & GM_DOLL_FLAG_HIDE_HELM) f = immediate ? 3 : 1;
    if (dollFlags & GM_DOLL_FLAG_HIDE_COSTUME1) f += 4;
    if (dollFlags & GM_DOLL_FLAG_HIDE_COSTUME2) f += 8;
    return f;
}

// Picks the turn of angle a that is nearest to yaw, so the doll takes the short way round. For yaw
// 3 and a -3 the choice is between -9.28 and 3.28, and 3.28 is returned.
float GmDollFaceYaw(float yaw, float a) {
    if (std::fabs(a - yaw) < kPi) return a;
    const float lo = a - 2 * kPi, hi = a + 2 * kPi;
    return std::fabs(lo - yaw) < std::fabs(hi - yaw) ? lo : hi;
}

uint32_t GmAgentDollVisibility(uint32_t flags8, uint32_t instanceType, uint32_t mapFlags) {
    // Row 0 serves instance type 0 and row 1 type 1. A clear bit in flags8 sets the matching
    // result bit: type 0 with 0x0A has the first two bits set and gives 12.
    static const uint32_t kBits[2][4] = {{0x02, 0x08, 0x20, 0x80}, {0x01, 0x04, 0x10, 0x40}};
    if (instanceType > 1) return 0;
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (!(flags8 & kBits[instanceType][i])) v += 1u << i;
    // In type 1, a map with 0x40000 and without 0x40000000 forces the last two bits on, whatever
    // flags8 says.
    if (instanceType == 1 && (mapFlags & 0x40000) && !(mapFlags & 0x40000000)) v |= 12;
    return v;
}

// Takes a mask of slot bits and not a slot number; slots 0 and 1 count as weapons.
uint32_t GmItemSlotIsWeapon(uint32_t mask) { return mask & 0x3 ? 1 : 0; }
// Also a mask: true if any of the slots 2 to 8 is in it.
uint32_t GmItemSlotLockedForHero(uint32_t mask) { return mask & 0x1FC ? 1 : 0; }

uint32_t GmDoll(FrameMsg* msg, FrWord w, FrWord l) {
    // The query is about the class, so the style bit is added here, before the message goes on to
    // the instance code.
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        const auto* info = reinterpret_cast<FrameClassInfo*>(w);
        if (info && info->style) *info->style |= 0x40;
    }
    return CtlInstance<CGmDoll>::Proc(msg, w, l);
}

uint32_t GmAgentDoll(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CGmAgentDoll>::Proc(msg, w, l);
}

uint32_t GmAgentDollHighlight(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CGmAgentDollHighlight>::Proc(msg, w, l);
}
