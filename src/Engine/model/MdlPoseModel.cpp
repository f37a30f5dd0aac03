// The pose of an instance: its bones from the key tracks of the playing
// sequences, composed down the hierarchy on the world stack (whose top is
// the instance's world transform) into the transform slots of its graphics
// model; the link locations, lights, cloud emitters and streaks riding on the bones
// are placed on the way, and the texture animations go last.

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlPose.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"

namespace {

// The record's first byte is the light's type, and its vector fills the last 12 bytes, from byte
// 16.
constexpr uint32_t kLightRecordSize = 28;

// Running positions over one pass of the bones, passed by reference so that each bone carries on
// where the last stopped. Slots, links and lights advance separately, because a bone may use one
// without the others.
struct PoseCounters {
    uint32_t slot = 0;
    uint32_t link = 0;
    uint32_t light = 0;
};

Vector3 pThroughTop(Vector3 p) {
    GrTransTransformPoints(GR_STACK_WORLD, 0, 1, &p);
    return p;
}

// For directions: unlike pThroughTop it uses the vector transform, so the bone's position does not
// enter.
Vector3 pTurned(Vector3 v) {
    GrTransTransformVectors(GR_STACK_WORLD, 0, 1, &v);
    return v;
}

// The emitters of the geometry record that ride on link location `link`.
void pPlaceEmitters(ModelInstance* inst, uint32_t link, const Vector3& local) {
    const CMdlGeomData* g = inst->geomData;
    if (!g) return;
    for (uint32_t e = 0; e < g->attachmentCount; ++e) {
        if (g->attachments[80 * e + 16] != link) continue;
        const uint32_t owner = g->attachmentOwners[e];
        // An emitter whose cloud is not there is passed over; the others on the link are still
        // placed.
        if (owner >= inst->clouds.Count() || !inst->clouds[owner].cloud) continue;
        // The push keeps the link's offset from reaching the next emitter or the bone itself.
        GrTransPush(GR_STACK_WORLD);
        GrTransTranslate(GR_STACK_WORLD, &local);
        GrCloudSetEmitterTransform(inst->clouds[owner].cloud, g->attachmentNumbers[e]);
        GrTransPop(GR_STACK_WORLD, 1);
    }
}

Vector3 pVectorAt(const uint8_t* record, uint32_t offset) {
    float v[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t bits = ByteLoad32(record + offset + 4 * i);
        std::memcpy(&v[i], &bits, 4);
    }
    return {v[0], v[1], v[2]};
}

// The streak attachments whose edge a rides on link location `link`: their
// two drift vectors turned by the stack's rotation into world space.
void pPlaceStreaks(ModelInstance* inst, uint32_t link) {
    const CMdlGeomData* g = inst->geomData;
    if (!g) return;
    // The smaller count bounds the loop, as both the records and the instance's states are indexed
    // by k.
    const uint32_t n = g->boundTargetCount < inst->streakState.Count() ? g->boundTargetCount
                                                                       : inst->streakState.Count();
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* r = g->boundTargets + MDL_STREAK_ATTACHMENT_SIZE * k;
        if (ByteLoad32(r + MDL_STREAK_AT_SLOT_A) != link) continue;
        inst->streakState[k].a = pTurned(pVectorAt(r, MDL_STREAK_AT_VECTOR_A));
        inst->streakState[k].b = pTurned(pVectorAt(r, MDL_STREAK_AT_VECTOR_B));
    }
}

// Places link location i on the stack's top: its slot, the children linked
// there and the cloud emitters and streaks riding on it.
void pPlaceLink(ModelInstance* inst, uint32_t i) {
    const CMdlAnimData* a = inst->animData;
    // Link counts come from bone flags and may run past the table, so the index is checked here
    // for both ways of calling.
    if (i >= a->linkCount || i >= inst->linkSlots.Count()) return;
    const ModelLinkLocation& loc = a->links[i];
    ModelLinkSlot& slot = inst->linkSlots[i];
    const Vector3 local = {loc.x, loc.y, loc.z};
    if (slot.children) {
        for (ModelInstance* child : *slot.children) {
            // A child with the world flag gets position and axes in world space. The others take
            // the stack's matrix into transform slot 0 of their graphics model and keep a position
            // local to the link.
            if (child->flags & MDL_FLAG_WORLD_LINK) {
                const Vector3 p = pThroughTop(local);
                const Vector3 f = pTurned({0.0f, 1.0f, 0.0f});
                const Vector3 u = pTurned({0.0f, 0.0f, -1.0f});
                pModelSetPlacement(child, &p, &f, &u, MDL_FLAG_DIRTY | MDL_FLAG_ORIENTED);
            } else {
                GrTransPush(GR_STACK_WORLD);
                GrTransTranslate(GR_STACK_WORLD, &local);
                if (child->grModel) GrModelSetTransform(child->grModel, 0);
                GrTransPop(GR_STACK_WORLD, 1);
                child->position = local;
            }
        }
    }
    slot.position = pThroughTop(local);
    slot.linkId = loc.id;
    pPlaceEmitters(inst, i, local);
    pPlaceStreaks(inst, i);
    slot.direction = pTurned({0.0f, 1.0f, 0.0f});
}

// The link locations of bone k: the next m of the table when the bones
// count them, else those that name bone k.
void pModelPlaceLinks(ModelInstance* inst, uint32_t k, uint32_t m, bool counted, PoseCounters& n) {
    // With bones counting 2, 0 and 1 links, the first takes entries 0 and 1, the second none and
    // the third entry 2. This relies on the table being in bone order.
    if (counted) {
        for (uint32_t i = 0; i < m; ++i) pPlaceLink(inst, n.link++);
        return;
    }
    // Here the whole table is searched for each bone, and the running link counter stays unused.
    const CMdlAnimData* a = inst->animData;
    for (uint32_t i = 0; i < a->linkCount; ++i)
        if (a->links[i].bone == k) pPlaceLink(inst, i);
}

void pPlaceLight(ModelInstance* inst, PoseCounters& n) {
    const CMdlGeomData* g = inst->geomData;
    // Counted before the checks, so a light that is missing still uses up its number and later
    // light bones keep matching their own records.
    const uint32_t k = n.light++;
    if (!g || k >= g->rec28Count || k >= inst->lights.Count() || !inst->lights[k]) return;
    const uint8_t* r = g->rec28 + kLightRecordSize * k;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        uint32_t bits = ByteLoad32(r + 16 + 4 * i);
        std::memcpy(&v[i], &bits, 4);
    }
    // The same three floats are a direction for a directional light and a position for the other
    // types.
    if (pModelLightType(r[0]) == GR_LIGHT_DIRECTIONAL)
        GrLightSetDirection(inst->lights[k], v, 1);
    else
        GrLightSetPosition(inst->lights[k], v, 1);
}

// Null for a missing record or a bone past its end; the callers then fall back to another bone.
const MdlBone* pBone(const CMdlAnimData* data, uint32_t k) {
    return data && k < data->boneCount ? data->bones + k : nullptr;
}

void pPoseTextures(ModelInstance* inst, float w) {
    const CMdlAnimData* a = inst->animData;
    if (!inst->grModel) return;
    const int64_t clock = ModelGetClock();
    const int32_t now = inst->current.time, before = inst->previous.time;
    for (uint32_t k = 0; k < a->texAnimCount; ++k) {
        const AnimStageRecord& rec = a->texAnims[k];
        const MdlTexAnimTracks t = MdlTexAnimGetTracks(rec);
        const uint32_t flags = MdlTexAnimGetFlags(rec);
        const Vector3 offset = MdlTexAnimGetOffset(rec);
        // Each animation starts from the identity on the texture stack, so none inherits from the
        // one before, and the pop at the end leaves that stack as it was.
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        Vector3 move = offset, scale = {1.0f, 1.0f, 1.0f};
        if ((flags & MDL_TEXANIM_CLOCK) || static_cast<int32_t>(w) == 0) {
            int32_t at = now;
            if (flags & MDL_TEXANIM_CLOCK) {
                // The loop length is the later of the two tracks' last key times, so both tracks
                // wrap together. Last keys at 1000 and 1500 with the clock at 3200 sample time
                // 200.
                int32_t span = 0;
                if (t.translation.count)
                    span = MdlTrackGetTime(t.translation, t.translation.count - 1);
                if (t.scale.count && MdlTrackGetTime(t.scale, t.scale.count - 1) > span)
                    span = MdlTrackGetTime(t.scale, t.scale.count - 1);
                // Without a positive length the tracks are sampled at 0, which avoids a remainder
                // by zero.
                at = span > 0 ? static_cast<int32_t>(clock % span) : 0;
            }
            if (t.translation.count) move += pTrackVector(t.translation, at);
            if (t.scale.count) scale = pTrackVector(t.scale, at);
        } else {
            if (t.translation.count) {
                move += pTrackVector(t.translation, now) * (1.0f - w);
                move += pTrackVector(t.translation, before) * w;
            }
            if (t.scale.count) {
                scale = pTrackVector(t.scale, now) * (1.0f - w);
                scale += pTrackVector(t.scale, before) * w;
            }
        }
        GrTransTranslate(GR_STACK_TEXTURE, &move);
        if (t.scale.count) GrTransScale3(GR_STACK_TEXTURE, &scale);
        const Vector3 centre = {-0.5f, -0.5f, 0.0f};
        GrTransTranslate(GR_STACK_TEXTURE, &centre);
        // The move back by 0.5 cancels the centring just applied, so the half scale with its
        // flipped second axis works about the corner, not the centre.
        if (flags & MDL_TEXANIM_MIRROR) {
            const Vector3 back = {0.5f, 0.5f, 0.0f}, half = {0.5f, -0.5f, 1.0f};
            GrTransTranslate(GR_STACK_TEXTURE, &back);
            GrTransScale3(GR_STACK_TEXTURE, &half);
        }
        GrModelSetTexTransform(inst->grModel, k);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
}

}  // namespace

// w is the weight of the previous sequence: 0 poses from the current one alone. The caller must
// have the instance's world transform on top of the world stack; the stack is left at the depth it
// had on entry. Without animation data or a graphics model nothing is placed.
void pModelPose(ModelInstance* inst, float w) {
    const CMdlAnimData* a = inst->animData;
    if (!a || !inst->grModel) return;
    const CMdlAnimData* cur = pModelSequenceData(inst, inst->current.sequence);
    const CMdlAnimData* prev = w != 0.0f ? pModelSequenceData(inst, inst->previous.sequence) : cur;
    // A row naming a missing record poses from the instance's own record.
    if (!cur) cur = a;
    if (!prev) prev = cur;
    const ModelView* view = pModelGetView();
    const MdlBillboards views = {view->billboard, view->axial};
    const bool overlay = inst->grOverlay && (inst->flags & MDL_FLAG_OVERLAY_FOLLOWS);
    PoseCounters n;
    // Bones count their link locations in their flags; where none does, a
    // location names its bone.
    bool counted = false;
    // One bone with a count is enough to choose the counted way for the whole model, so the search
    // stops there.
    for (uint32_t k = 0; k < a->boneCount && !counted; ++k)
        counted = (MdlBoneGetFlags(a->bones[k]) & MDL_BONE_LINK_MASK) != 0;
    uint32_t depth = 0, layer = 0;
    const uint32_t layers = inst->layers.Count();
    for (uint32_t k = 0; k < a->boneCount; ++k) {
        // Hierarchy, links, light and slot flags are read from the instance's own record, while
        // the keys may come from a sequence's record. The layout therefore stays the same
        // whichever sequence plays.
        const MdlBone& own = a->bones[k];
        const uint32_t flags = MdlBoneGetFlags(own);
        uint32_t climb = flags & MDL_BONE_LEVELS;
        // Held to the levels pushed here, so a bad count cannot pop the caller's transform.
        if (climb > depth) climb = depth;
        if (climb) GrTransPop(GR_STACK_WORLD, climb);
        depth -= climb;
        // Bones are stored parents first, and a bone climbing 0 levels is a child of the one
        // before. If bones 0 and 1 climb 0, the depth is 2; a bone 2 climbing 1 pops bone 1 and
        // becomes its sibling under bone 0.
        GrTransPush(GR_STACK_WORLD);
        ++depth;

        const MdlBone* b = pBone(cur, k);
        if (!b) b = &own;
        while (layer < layers && inst->layers[layer].deformer < k) ++layer;
        // The layer cursor only moves forward, so the layers must be sorted by deformer. A bone
        // with a layer blends towards that layer and ignores w and the previous sequence.
        if (layer < layers && inst->layers[layer].deformer == k) {
            for (; layer < layers && inst->layers[layer].deformer == k; ++layer) {
                const ModelPlayLayer& l = inst->layers[layer];
                const MdlBone* lb = pBone(pModelSequenceData(inst, l.state.sequence), k);
                pEvalBoneBlend(GR_STACK_WORLD, inst->current.time, l.state.time, l.weight, *b,
                               lb ? *lb : *b, views);
            }
        } else if (w != 0.0f) {
            // A bone the previous record lacks is replaced by the current one, still sampled at
            // the previous time.
            const MdlBone* pb = pBone(prev, k);
            pEvalBoneBlend(GR_STACK_WORLD, inst->current.time, inst->previous.time, w, *b,
                           pb ? *pb : *b, views);
        } else {
            pEvalBone(GR_STACK_WORLD, inst->current.time, *b, views);
        }
        // Lights and links are placed before the pivot is taken back, so their coordinates are
        // relative to the pivot.
        if (flags & MDL_BONE_LIGHT) pPlaceLight(inst, n);
        const uint32_t m = (flags & MDL_BONE_LINK_MASK) >> MDL_BONE_LINK_SHIFT;
        if (m || !counted) pModelPlaceLinks(inst, k, m, counted, n);
        // Must be the pivot of the bone just evaluated, so that the two moves cancel. A bone with
        // pivot (0, 0, 50), no tracks and no camera flags ends with its parent's transform
        // unchanged, which lets child pivots and vertices stay in model space.
        const Vector3 pivot = MdlBoneGetPivot(*b);
        const Vector3 back = {-pivot.x, -pivot.y, -pivot.z};
        GrTransTranslate(GR_STACK_WORLD, &back);
        // A bone without a slot still holds its stack level, so its children move with it. Slots
        // stay dense: if only bone 1 of three has the flag, bones 0 and 2 get slots 0 and 1.
        if (!(flags & MDL_BONE_NO_SLOT)) {
            GrModelSetTransform(inst->grModel, n.slot);
            // The overlay uses the same slot numbers, so it follows the pose bone for bone.
            if (overlay) GrModelSetTransform(inst->grOverlay, n.slot);
            ++n.slot;
        }
    }
    // Removes the levels still open after the last bone.
    if (depth) GrTransPop(GR_STACK_WORLD, depth);
    pPoseTextures(inst, w);
}
