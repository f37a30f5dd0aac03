// Placement, the per-frame update and the model clock: the view stack, the
// choice of mesh level and impostor, the fade-in and the pipeline that
// poses an instance and its children and fills the caller's draw list.

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"

namespace {

// Advances the model clock, keeps the stack of camera views, places instances in the world and
// runs the update that fills a caller's draw list. ModelUpdate first settles impostor against real
// model, then picks the mesh level, then either runs pModelAnimate under a pushed world transform
// or re-lists an instance that has not changed. pModelAnimate advances time, poses and draws one
// instance, and goes through pAnimateChildren to reach linked children, whose flags travel back up
// and keep the parent changing. Clock, views, wind and suspension counts sit in one shared state,
// so the view has to be set before the updates that measure distance from it.
constexpr uint32_t kMaxViews = 10;
// Ten seconds of model time at 100000 ticks a second; ModelAdvanceTime counts up to it between two
// purges of expired model data.
constexpr int32_t kPurgeTicks = 1000000;
// Length of the fade-in, 0.4 seconds. The factor 0.000025 in pModelAnimate is its reciprocal, so
// the two have to change together.
constexpr int64_t kFadeTicks = 40000;
// Includes the 0x40 and 0x80 bits defined below, so a child that uses either placement bit is also
// left undrawn when clouds are hidden.
constexpr uint32_t kChildHiddenBits = 0xf2;
constexpr uint32_t kChildDrawSwitchedOff = 0x4;
constexpr uint32_t kChildAtParent = 0x40;
constexpr uint32_t kChildFacesParent = 0x80;

const Vector3 kDefaultForward = {0, 1, 0};
const Vector3 kDefaultUp = {0, 0, -1};

// Both matrices start as the identity and the eye at the origin, which gives usable values before
// the first ModelViewChanged.
ModelView pInitialView() {
    ModelView v = {};
    for (uint32_t i = 0; i < 3; ++i) v.billboard[i][i] = v.axial[i][i] = 1.0f;
    return v;
}

// The clock is 64 bits wide: at 100000 ticks a second a 32-bit count would
// wrap after about six hours.
struct MdlAnimState {
    int64_t clock = 0;
    int32_t purgeAccumulator = 0;
    int32_t lodSuspension = 0;
    int32_t meshLodSuspension = 0;
    Vector3 wind = {0, 0, 0};
    // Holds at least one view at all times; the last entry is the current one, and the accessors
    // index it without a test for empty.
    Array<ModelView> views{ArrayStep{2}};
    MdlAnimState() { views.Append(pInitialView()); }
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
MdlAnimState& pState() {
    static MdlAnimState s;
    return s;
}

// Cuts toward zero, so a fraction of a tick is dropped on each call: 0.01667 seconds is 1667
// ticks, and a step shorter than one tick gives 0.
int32_t pTicks(float seconds) {
    const float product = seconds * static_cast<float>(kModelTicksPerSecond);
    return static_cast<int32_t>(product);
}

// Tests the squared length, which saves a root; the tolerance of 0.01 lets lengths from about
// 0.995 to 1.005 pass.
bool pUnit(const Vector3* v) {
    const float sq = v->x * v->x + v->y * v->y + v->z * v->z;
    return std::fabs(sq - 1.0f) < 0.01f;
}

float pSq(const Vector3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

void pAppend(Array<HGrModel>* list, HGrModel model) {
    if (model) list->Append(model);
}

// The draw-list appends of an instance that does not change this frame, and
// of its children by the same rule.
void pAppendUnchanged(const ModelInstance* inst, Array<HGrModel>* list) {
    // An alpha of 0 leaves out the model but not its overlay, the same rule that pModelAnimate
    // applies.
    if (inst->alpha != 0) pAppend(list, inst->grModel);
    pAppend(list, inst->grOverlay);
    if (!(inst->flags & MDL_FLAG_READY) || inst->childCount == 0) return;
    for (const ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.visible || !slot.children) continue;
        for (const ModelInstance* child : *slot.children) pAppendUnchanged(child, list);
    }
}

// Parts are numbered with the meshes first and the clouds after them, so callers pass first = 0
// for meshes and first = meshCount for clouds.
void pSetPartsVisible(ModelInstance* inst, uint32_t first, uint32_t count, uint32_t visible) {
    for (uint32_t i = 0; i < count; ++i) GrModelSetPartVisible(inst->grModel, first + i, visible);
}

// Takes the finished child out of the slot (the slot's last child moves
// into its place) and drops the parent's reference.
void pRemoveChild(ModelInstance* parent, ModelLinkSlot& slot, ModelInstance* child) {
    Array<ModelInstance*>& c = *slot.children;
    for (uint32_t i = 0; i < c.Count(); ++i) {
        if (c[i] != child) continue;
        // The surface clouds are unbound while parent and child are still linked, before the slot
        // forgets the child.
        pModelBindSurfaceClouds(parent, child, 0);
        c[i] = c[c.Count() - 1];
        c.SetCount(c.Count() - 1);
        child->flags &= ~uint32_t(MDL_FLAG_LINKED | MDL_FLAG_ONE_SHOT | MDL_FLAG_WORLD_LINK |
                                  MDL_FLAG_FOLLOW_SEQUENCE | MDL_FLAG_FOLLOW_ALPHA);
        // Marks the child as changed so that its next update, now without a parent, goes through
        // the full path.
        child->flags |= MDL_FLAG_DIRTY;
        --parent->childCount;
        // Comes last because it may drop the final reference. pAnimateChildren holds its own
        // reference and can still use the child after this returns.
        child->Release();
        return;
    }
}

// Returns the combined flags of the updated children, which the parent tests for changes. A
// finished one-shot child is unlinked here and adds nothing to the result.
uint32_t pAnimateChildren(ModelInstance* inst, int32_t ticks, Array<HGrModel>* list, uint32_t u) {
    uint32_t result = 0;
    for (ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.children || slot.children->Count() == 0) continue;
        // Each child that is in the slot now is updated once, whatever the
        // unlinking of finished children does to the slot's order.
        Array<ModelInstance*> snapshot;
        for (ModelInstance* child : *slot.children) {
            // The extra reference keeps the child alive if it is unlinked during the loop; each
            // path through the loop below releases it exactly once.
            child->AddRef();
            snapshot.Append(child);
        }
        for (ModelInstance* child : snapshot) {
            const uint32_t bits = child->animData->animFlagsWord;
            // A child in a hidden slot is passed over unless its own flag or its model data asks
            // for updates while switched off. Children with a world link or without a graphics
            // model are passed over in either case.
            const bool skip = (!slot.visible && !(child->flags & MDL_FLAG_DRAW_SWITCHED_OFF) &&
                               !(bits & kChildDrawSwitchedOff)) ||
                              (child->flags & MDL_FLAG_WORLD_LINK) || !child->grModel;
            if (skip) {
                child->Release();
                continue;
            }
            uint32_t cu = u;
            // The child still advances and poses, but pModelAnimate does not put it in the draw
            // list.
            if ((u & MDL_UPDATE_HIDE_CLOUDS) && (bits & kChildHiddenBits))
                cu |= MDL_UPDATE_NOT_DRAWN;
            GrModelLoadTransform(child->grModel, 0);
            // Counts the entries to pop from the world stack once the child is done, beginning
            // with the one for its loaded transform. Each push below has to raise it, or the stack
            // goes out of step for the next child.
            uint32_t pushed = 1;
            if (child->scale != 1.0f) GrTransScale(GR_STACK_WORLD, child->scale);
            // pModelSelectMeshLevel measures distance from this position, so a child gets its
            // level from where its parent stands.
            child->position = inst->position;
            // Starts again from the identity with a translation alone, so the rotation and scale
            // of the loaded transform do not reach the child.
            if (bits & kChildAtParent) {
                GrTransPush(GR_STACK_WORLD);
                GrTransIdentity(GR_STACK_WORLD);
                GrTransTranslate(GR_STACK_WORLD, &inst->position);
                GrModelSetTransform(child->grModel, 0);
                ++pushed;
            }
            // Takes the parent's position and orientation at scale 1. When both placement bits are
            // set this one wins, because it is applied later.
            if (bits & kChildFacesParent) {
                float rows[3][4];
                pModelPlacementRows(inst, rows);
                GrTransPush(GR_STACK_WORLD);
                GrTransIdentity(GR_STACK_WORLD);
                GrTransMultiply(GR_STACK_WORLD, rows[0], rows[1], rows[2]);
                GrModelSetTransform(child->grModel, 0);
                ++pushed;
            }
            const uint32_t before = list ? list->Count() : 0;
            pModelSelectMeshLevel(child, cu);
            const uint32_t r = pModelAnimate(child, ticks, list, cu);
            GrTransPop(GR_STACK_WORLD, pushed);
            // A one-shot child that comes back without the dirty flag has played out, with no
            // sequence or cloud left to wait for. The assert confirms that it added nothing to the
            // list before it is unlinked.
            if ((child->flags & MDL_FLAG_ONE_SHOT) && !(r & MDL_FLAG_DIRTY)) {
                ASSERTMSG(!list || list->Count() == before, "MdlAnim: a finished child was drawn");
                pRemoveChild(inst, slot, child);
            } else {
                result |= r;
            }
            child->Release();
        }
    }
    return result;
}

}  // namespace

// ---- Module state ------------------------------------------------------------------

const ModelView* pModelGetView() {
    // Points at the top entry of the stack, so fetch it again after a push or a pop.
    MdlAnimState& st = pState();
    return &st.views[st.views.Count() - 1];
}

const Vector3* pModelGetWind() { return &pState().wind; }
int32_t pModelGetLodSuspension() { return pState().lodSuspension; }
int32_t pModelGetMeshLodSuspension() { return pState().meshLodSuspension; }
int64_t ModelGetClock() { return pState().clock; }

void pModelUpdateShutdown() {
    MdlAnimState& st = pState();
    st.clock = 0;
    st.purgeAccumulator = 0;
    st.lodSuspension = st.meshLodSuspension = 0;
    st.wind = Vector3{0, 0, 0};
    st.views.Free();
    // The first view is put back at once, which keeps the rule that the stack is not empty even
    // after shutdown.
    st.views.Append(pInitialView());
}

void ModelAdvanceTime(float seconds) {
    MdlAnimState& st = pState();
    // Impostors are updated with the time before this step. The clock is cut to 32 bits here just
    // as it is for MdlImpostorChoose, so both calls use the same time base.
    MdlImpostorUpdate(static_cast<uint32_t>(st.clock));
    const int32_t ticks = pTicks(seconds);
    st.clock += ticks;
    pPreloadStep();
    st.purgeAccumulator += ticks;
    if (st.purgeAccumulator >= kPurgeTicks) {
        // Restarts from zero and drops the excess: 990000 plus 20000 ticks triggers a purge and
        // leaves 0, not 10000.
        st.purgeAccumulator = 0;
        pMdlDataPurgeExpired();
    }
    MdlTexAdvanceTime(ticks);
}

// Changes the top view only. The eye is stored first, so it moves even when the direction gives no
// usable matrices.
void ModelViewChanged(float eyeX, float eyeY, float eyeZ, float dirX, float dirY, float dirZ) {
    MdlAnimState& st = pState();
    ModelView& v = st.views[st.views.Count() - 1];
    v.eye = Vector3{eyeX, eyeY, eyeZ};
    Vector3 b = {-dirX, -dirY, -dirZ};
    // Looking straight up or down leaves no horizontal direction to build a side vector from, and
    // r2 would be 0. The matrices of the previous call stay in place.
    if (b.x == 0.0f && b.y == 0.0f) return;
    float rx = -dirY, ry = dirX;
    const float r2 = std::sqrt(rx * rx + ry * ry);
    rx /= r2;
    ry /= r2;
    const float b3 = std::sqrt(pSq(&b));
    b.x /= b3;
    b.y /= b3;
    b.z /= b3;
    // The columns are the side vector, the reversed view direction and their cross product. For
    // direction (0,1,0) the side is (-1,0,0) and the reverse (0,-1,0), which gives a diagonal of
    // -1, -1, 1.
    const float bb[3][4] = {
        {rx, b.x, b.z * ry, 0}, {ry, b.y, -b.z * rx, 0}, {0, b.z, rx * b.y - ry * b.x, 0}};
    // Uses the side vector alone and leaves z untouched, so it turns about the vertical axis and
    // ignores the pitch of the view. For a level view it equals the billboard matrix.
    const float ax[3][4] = {{rx, -ry, 0, 0}, {ry, rx, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(v.billboard, bb, sizeof(bb));
    std::memcpy(v.axial, ax, sizeof(ax));
}

void MdlAnimPushState() {
    MdlAnimState& st = pState();
    ASSERTMSG(st.views.Count() + 1 < kMaxViews, "MdlAnim: view stack full");
    // Copied out before the append, so the source does not depend on the array's storage while it
    // grows. The new view starts equal to the one below it.
    const ModelView top = st.views[st.views.Count() - 1];
    st.views.Append(top);
}

void MdlAnimPopState() {
    MdlAnimState& st = pState();
    ASSERTMSG(st.views.Count() > 1, "MdlAnim: popping the last view");
    st.views.SetCount(st.views.Count() - 1);
}

// A counter and not a switch, so suspensions can nest. Each call with a nonzero value needs a
// matching call with 0, and detail selection resumes when the count is back at 0.
void ModelSuspendLod(uint32_t on) { pState().lodSuspension += on ? 1 : -1; }

void ModelSuspendMeshLod(uint32_t on) { pState().meshLodSuspension += on ? 1 : -1; }

void ModelSetWind(const Vector3* wind) { pState().wind = *wind; }

// ---- Placement ---------------------------------------------------------------------

void pModelSetPlacement(ModelInstance* inst, const Vector3* position, const Vector3* forward,
                        const Vector3* up, uint32_t flagBits) {
    inst->position = *position;
    inst->forward = *forward;
    inst->up = *up;
    // The oriented bit is cleared first and returns only if flagBits holds it, so placing by
    // position alone also ends an earlier orientation.
    inst->flags = (inst->flags & ~uint32_t(MDL_FLAG_ORIENTED)) | flagBits;
    // The impostor keeps its own copy of the placement and has to follow each move.
    MdlImpostorMove(inst->impostor, position, forward->x, forward->y, forward->z, up);
}

void ModelSetPosition(HModel model, const Vector3* position, const Vector3* forward) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (!pUnit(forward))
        LogPrintfA(kLogError, "ModelSetPosition: Invalid forward(%f,%f,%f)",
                   static_cast<double>(forward->x), static_cast<double>(forward->y),
                   static_cast<double>(forward->z));
    pModelSetPlacement(inst, position, forward, &kDefaultUp, MDL_FLAG_DIRTY | MDL_FLAG_ORIENTED);
}

void ModelSetPosition(HModel model, const Vector3* position, const Vector3* forward,
                      const Vector3* up) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (!pUnit(forward) || !pUnit(up)) {
        LogPrintfA(kLogError,
                   "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f",
                   static_cast<double>(forward->x), static_cast<double>(forward->y),
                   static_cast<double>(forward->z), static_cast<double>(pSq(forward)),
                   static_cast<double>(up->x), static_cast<double>(up->y),
                   static_cast<double>(up->z), static_cast<double>(pSq(up)));
        // One bad vector replaces both, since a default forward paired with the caller's up need
        // not be perpendicular. The position is still applied.
        forward = &kDefaultForward;
        up = &kDefaultUp;
    }
    pModelSetPlacement(inst, position, forward, up, MDL_FLAG_DIRTY | MDL_FLAG_ORIENTED);
}

void ModelSetPositionOnly(HModel model, const Vector3* position) {
    // Without the oriented bit the transform is a plain translation; the default axes are stored
    // so that code reading them finds valid vectors.
    pModelSetPlacement(MDL_RESOLVE(model), position, &kDefaultForward, &kDefaultUp, MDL_FLAG_DIRTY);
}

void ModelPlacementMatrix(const Vector3* p, const Vector3* f, const Vector3* u, float s,
                          float row0[4], float row1[4], float row2[4]) {
    // Forward cross up gives the first row, forward the second and up the third. With the defaults
    // (0,1,0) and (0,0,-1) the cross product is (-1,0,0), and the signs below turn the three into
    // the identity. The scale applies to the axes, not to the position in the fourth column.
    const Vector3 c = {f->y * u->z - f->z * u->y, f->z * u->x - f->x * u->z,
                       f->x * u->y - f->y * u->x};
    const float r[3][4] = {{-c.x * s, c.y * s, -c.z * s, p->x},
                           {-f->x * s, f->y * s, -f->z * s, p->y},
                           {-u->x * s, u->y * s, -u->z * s, p->z}};
    std::memcpy(row0, r[0], sizeof(r[0]));
    std::memcpy(row1, r[1], sizeof(r[1]));
    std::memcpy(row2, r[2], sizeof(r[2]));
}

void pModelPlacementRows(const ModelInstance* inst, float rows[3][4]) {
    // Passes scale 1 because pModelSetWorldTransform applies the instance's scale as a separate
    // step.
    ModelPlacementMatrix(&inst->position, &inst->forward, &inst->up, 1.0f, rows[0], rows[1],
                         rows[2]);
}

Vector3 pModelPlacePoint(const ModelInstance* inst, const Vector3& l) {
    // Follows the same two cases as pModelSetWorldTransform, so a point lands where the drawn
    // model has it. Unoriented at x = 10 with scale 3, a local x of 2 becomes 16.
    if (!(inst->flags & MDL_FLAG_ORIENTED))
        return Vector3{inst->position.x + l.x * inst->scale, inst->position.y + l.y * inst->scale,
                       inst->position.z + l.z * inst->scale};
    float r[3][4];
    ModelPlacementMatrix(&inst->position, &inst->forward, &inst->up, inst->scale, r[0], r[1], r[2]);
    return Vector3{r[0][0] * l.x + r[0][1] * l.y + r[0][2] * l.z + r[0][3],
                   r[1][0] * l.x + r[1][1] * l.y + r[1][2] * l.z + r[1][3],
                   r[2][0] * l.x + r[2][1] * l.y + r[2][2] * l.z + r[2][3]};
}

void pModelSetWorldTransform(ModelInstance* inst, bool apply) {
    // This entry stays on the stack when the function returns, with or without apply; the caller
    // has to pop it.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    if (inst->flags & MDL_FLAG_ORIENTED) {
        float rows[3][4];
        pModelPlacementRows(inst, rows);
        GrTransMultiply(GR_STACK_WORLD, rows[0], rows[1], rows[2]);
    } else {
        GrTransTranslate(GR_STACK_WORLD, &inst->position);
    }
    if (inst->scale != 1.0f) GrTransScale(GR_STACK_WORLD, inst->scale);
    if (!apply) return;
    if (inst->grModel) GrModelSetTransform(inst->grModel, 0);
    if (inst->grOverlay) GrModelSetTransform(inst->grOverlay, 0);
}

void ModelSetScale(HModel model, float scale) {
    ModelInstance* inst = MDL_RESOLVE(model);
    // Accepts scales strictly between 0 and 10000.
    ASSERTMSG(scale > 0.0f, "MdlAnim: scale not above 0");
    ASSERTMSG(scale < 10000.0f, "MdlAnim: scale of 10000 or more");
    inst->scale = scale;
    inst->flags |= MDL_FLAG_DIRTY;
}

float ModelGetScale(HModel model) { return MDL_RESOLVE(model)->scale; }

// ---- The per-frame update ----------------------------------------------------------

void pModelSelectMeshLevel(ModelInstance* inst, uint32_t u) {
    if (!(inst->flags & MDL_FLAG_READY)) return;
    const CMdlGeomData* g = inst->geomData;
    // Levels are the bits 1, 2 and 4 from finest to coarsest, and 0 means none chosen yet. Without
    // a view the current level is kept.
    uint32_t level = inst->renderState & MDL_RS_LEVEL_MASK;
    if (!(u & MDL_UPDATE_NO_VIEW)) {
        const Vector3& e = pModelGetView()->eye;
        const MdlBounds& b = inst->animData->bounds[0];
        // The larger of the bounding sphere's diameter and the height stands for the model's size.
        const float size = std::fmax(2.0f * b.radius, b.top - b.bottom);
        const Vector3 d = {inst->position.x - e.x, inst->position.y - e.y, inst->position.z - e.z};
        // Squared distance relative to size, so larger models keep their detail farther out. For a
        // size of 72 the level drops at distances 500 and 1250: 500 squared is 250000 and 1250
        // squared is 1562500. A size of 0 gives the finest level.
        const float m = size > 0.0f ? pSq(&d) * 72.0f / size : 0.0f;
        level = m < 250000.0f ? 1u : (m < 1562500.0f ? 2u : 4u);
    }
    if (pState().meshLodSuspension > 0 || (inst->flags & MDL_FLAG_FULL_DETAIL)) level = 1;
    if (level != (inst->renderState & MDL_RS_LEVEL_MASK) && level != 0) {
        // Meshes with flag bit 1 are shown at levels 1 and 2 and hidden at level 4.
        for (uint32_t i = 0; i < g->meshCount; ++i)
            if (g->meshes[i].meshFlag & 1) GrModelSetPartVisible(inst->grModel, i, level < 4);
        const HGrGeoset* sets = g->meshGeosets ? g->meshGeosets : pModelGetGeosets(g);
        if (sets && g->meshCount) {
            // The sets of the three levels lie one after another, meshCount entries each. With 3
            // meshes, level 2 starts at entry 3 and level 4 at entry 6.
            const uint32_t k = level == 1 ? 0u : (level == 2 ? 1u : 2u);
            GrModelSetGeometry(inst->grModel, g->meshCount, sets + k * g->meshCount);
        }
        inst->renderState = (inst->renderState & ~uint32_t(MDL_RS_LEVEL_MASK)) | level;
        inst->flags |= MDL_FLAG_DIRTY;
    }
    // A finishing model hides its meshes while its stopped clouds live out their remaining time.
    if (inst->flags & MDL_FLAG_FINISHING) u |= MDL_UPDATE_HIDE_MAIN;
    if (u & MDL_UPDATE_HIDE_CLOUDS) {
        pSetPartsVisible(inst, g->meshCount, inst->clouds.Count(), 0);
        inst->renderState |= MDL_RS_CLOUDS_HIDDEN;
    } else if (inst->renderState & MDL_RS_CLOUDS_HIDDEN) {
        // The state bit records that the clouds were hidden, so they are switched back on once and
        // not in every frame.
        pSetPartsVisible(inst, g->meshCount, inst->clouds.Count(), 1);
        inst->renderState &= ~uint32_t(MDL_RS_CLOUDS_HIDDEN);
    }
    if (u & MDL_UPDATE_HIDE_MAIN) {
        pSetPartsVisible(inst, 0, g->meshCount, 0);
        inst->renderState |= MDL_RS_MAIN_HIDDEN;
        return;
    }
    if (inst->renderState & MDL_RS_MAIN_HIDDEN) {
        pSetPartsVisible(inst, 0, g->meshCount, 1);
        inst->renderState &= ~uint32_t(MDL_RS_MAIN_HIDDEN);
    }
}

// The caller has already put the world transform on the stack. A null list advances time without
// drawing, and the returned flags tell a parent whether the instance is still changing.
uint32_t pModelAnimate(ModelInstance* inst, int32_t ticks, Array<HGrModel>* list, uint32_t u) {
    if (inst->flags & MDL_FLAG_SOUND_POSITIONS) pModelUpdateSounds(inst);
    if (!(inst->flags & MDL_FLAG_READY) || !(inst->flags & (MDL_FLAG_DIRTY | MDL_FLAG_ANIMATED))) {
        if (list) {
            // A model that needs no new pose still takes the current world transform, because its
            // parent may have moved.
            if (inst->grModel) GrModelSetTransform(inst->grModel, 0);
            if (inst->alpha != 0) pAppend(list, inst->grModel);
            pAppend(list, inst->grOverlay);
        }
        return inst->flags;
    }
    // Cleared before the sequences advance, so the flag seen afterwards reflects this update.
    // Without a list it stays set, and the pending change waits for an update that draws.
    if (list) inst->flags &= ~uint32_t(MDL_FLAG_DIRTY);
    const float w = pAdvanceSequences(inst, ticks);
    if ((inst->flags & MDL_FLAG_ONE_SHOT) && !(inst->flags & MDL_FLAG_DIRTY)) {
        // No sequence is left running, so the clouds are stopped too. A longest life of 0 means
        // the one-shot is over and returns without the dirty flag; otherwise the flag is set again
        // to keep it alive.
        if (pModelFinish(inst, 1) == 0.0f) return inst->flags;
        inst->flags |= MDL_FLAG_DIRTY;
    }
    if (!list) return inst->flags;

    const int64_t clock = pState().clock;
    if (!(inst->renderState & MDL_RS_TEXTURES_READY)) {
        // If the first test finds the textures ready, the fading bit was not set and the model
        // appears at full alpha. If they arrive later, the fade runs from the moment they are
        // ready.
        if (MdlTexAreMaterialsReady(inst->geomData, inst->materials)) {
            inst->renderState |= MDL_RS_TEXTURES_READY;
            inst->fadeStart = clock;
        } else {
            inst->renderState |= MDL_RS_FADING_IN;
        }
        inst->flags |= MDL_FLAG_TEX_TESTED;
    }
    if (inst->fadeStart != 0 && (inst->renderState & MDL_RS_FADING_IN)) {
        if (clock >= inst->fadeStart + kFadeTicks) {
            inst->renderState &= ~uint32_t(MDL_RS_FADING_IN);
            pModelSetAlpha(inst, inst->targetAlpha, false);
        } else {
            const float elapsed = static_cast<float>(clock - inst->fadeStart);
            // Target alpha scaled to 0..1, times the elapsed share of the fade, times 255. A
            // target of 255 after 20000 of 40000 ticks gives 127.5, cut to 127.
            const float a =
                static_cast<float>(inst->targetAlpha) * 0.003921569f * elapsed * 0.000025f * 255.0f;
            pModelSetAlpha(inst, static_cast<uint32_t>(a), false);
        }
    } else if (inst->alpha != inst->targetAlpha && !(inst->flags & MDL_FLAG_IMPOSTOR)) {
        pModelSetAlpha(inst, inst->targetAlpha, false);
    }
    // Nothing is listed before the textures are ready, though the pose below still runs. The
    // instance enters the list ahead of its children, which are added at the end.
    if (!(u & MDL_UPDATE_NOT_DRAWN) && (inst->renderState & MDL_RS_TEXTURES_READY)) {
        if (inst->alpha != 0) pAppend(list, inst->grModel);
        pAppend(list, inst->grOverlay);
    }
    pModelPose(inst, w);
    inst->flags |= MDL_FLAG_POSED;
    pModelAnimateColours(inst);
    pModelAnimateMaterials(inst);
    pModelSwitchVisibility(inst);
    if (pModelStepClouds(inst, ticks))
        inst->flags |= MDL_FLAG_CLOUDS_ACTIVE;
    else
        inst->flags &= ~uint32_t(MDL_FLAG_CLOUDS_ACTIVE);
    pModelStepCloths(inst, ticks, !(u & MDL_UPDATE_NO_VIEW));
    pModelStepLightning(inst, ticks);
    pModelStepStreaks(inst, ticks);
    pModelAnimateLights(inst);
    if (inst->childCount != 0) {
        const uint32_t r = pAnimateChildren(inst, ticks, list, u);
        // A child that is still changing marks the parent dirty; otherwise the next ModelUpdate
        // could take the unchanged path and not reach the child.
        if (r & MDL_FLAGS_CHANGING) inst->flags |= MDL_FLAG_DIRTY;
    }
    return inst->flags;
}

void ModelUpdate(HModel model, Array<HGrModel>* list, float seconds, uint32_t u) {
    ModelInstance* inst = MDL_RESOLVE(model);
    const int32_t ticks = pTicks(seconds);
    MdlAnimState& st = pState();
    if ((inst->flags & MDL_FLAG_IMPOSTOR) && MdlImpostorIsEnabled()) {
        // While detail selection is suspended the real model is used, and its alpha returns to the
        // target in case a cross-fade had lowered it.
        if (st.lodSuspension > 0) {
            if (inst->alpha != inst->targetAlpha) pModelSetAlpha(inst, inst->targetAlpha, false);
        } else {
            const ModelView* view = pModelGetView();
            float dir[2] = {inst->position.x - view->eye.x, inst->position.y - view->eye.y};
            float sq = dir[0] * dir[0] + dir[1] * dir[1];
            // With the eye directly above or below the model there is no horizontal direction, and
            // the reciprocal root of 0 is avoided.
            if (sq > 0.0f) {
                MathFastRsqrt(&sq);
                dir[0] *= sq;
                dir[1] *= sq;
            }
            uint32_t decided = 0;
            const uint32_t drawn =
                MdlImpostorChoose(inst->impostor, &view->eye, inst->impostorDistSq,
                                  static_cast<uint32_t>(st.clock), u, &decided);
            const int32_t fade = MdlImpostorGetFade(inst->impostor);
            if (!decided || fade != 0) {
                // The billboard is used only once the model's materials are ready; until then the
                // normal path below handles the instance.
                const bool texturesReady = (inst->renderState & MDL_RS_TEXTURES_READY) ||
                                           MdlTexAreMaterialsReady(inst->geomData, inst->materials);
                if (drawn && texturesReady) {
                    if (!list) return;
                    HGrModel billboard = MdlImpostorGetModel(inst->impostor);
                    ASSERTMSG(billboard != nullptr, "MdlAnim: impostor without a model");
                    list->Append(billboard);
                    float matrix[3][4];
                    std::memcpy(matrix, view->billboard, sizeof(matrix));
                    MdlImpostorSetTransform(inst->impostor, &matrix[0][0], dir, &inst->scale);
                    if (u & MDL_UPDATE_NO_CROSSFADE) return;
                    uint8_t modelAlpha = 0;
                    // A true result means that the billboard alone is drawn. Otherwise both are
                    // drawn, and the model continues below with its share of the alpha.
                    if (MdlImpostorSplitAlpha(inst->impostor, &modelAlpha,
                                              static_cast<float>(inst->targetAlpha)))
                        return;
                    pModelSetAlpha(inst, modelAlpha, false);
                }
            } else if (inst->alpha != inst->targetAlpha) {
                pModelSetAlpha(inst, inst->targetAlpha, false);
            }
        }
    }
    pModelSelectMeshLevel(inst, u);
    if (inst->flags & MDL_FLAGS_CHANGING) {
        // The push happens only with a list, and so does the pop below; the two conditions have to
        // stay the same.
        if (list) pModelSetWorldTransform(inst, true);
        pModelAnimate(inst, ticks, list, u);
        if (list) GrTransPop(GR_STACK_WORLD, 1);
        return;
    }
    if (list) pAppendUnchanged(inst, list);
}

// Stops the clouds of the instance and of all linked children, and returns the longest remaining
// life among them, or 0 if there are none. With hide set, the whole tree is marked as finishing.
float pModelFinish(ModelInstance* inst, uint32_t hide) {
    float longest = 0.0f;
    for (const ModelCloudSlot& c : inst->clouds) {
        if (!c.cloud) continue;
        const float life = GrCloudStop(c.cloud);
        if (life > longest) longest = life;
    }
    if (hide) inst->flags |= MDL_FLAG_FINISHING;
    for (ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.children) continue;
        for (ModelInstance* child : *slot.children) {
            const float life = pModelFinish(child, hide);
            if (life > longest) longest = life;
        }
    }
    return longest;
}

float ModelFinish(HModel model, uint32_t hide) { return pModelFinish(MDL_RESOLVE(model), hide); }
