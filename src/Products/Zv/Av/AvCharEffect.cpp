// One-shot ghost effects of a character view: a request names a model file;
// once the file is there the effect is linked to the character's model or
// played as a ghost bound to the character and its target. Requests whose
// file is still on its way wait in the pending list that the frame polls.
#include <cmath>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapWater.h"
#include "Engine/model/MdlPreload.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvManager.h"

namespace {

// Pending flags of a ghost request.
enum : uint32_t {
    kPendingAttach = 0x1,     // link to the character's model
    kPendingScale = 0x2,      // scale by the character's radius / 14
    kPendingFollow = 0x4,     // follow the character
    kPendingPositioned = 0x8  // stand at the request's position
};

constexpr uint32_t kAnimFileFlagNoLink = 0x200;
constexpr uint32_t kAnimFlagsFollowOwner = 0x10, kAnimFlagsToTarget = 0x20;
constexpr uint32_t kLinkBothHands = 0x1d0cf4fe;
constexpr uint32_t kImpactFiles[3] = {9172, 284021, 80843};

// Creation flags of a request's model.
uint32_t pCreationFlags(const IAgentView::PendingGhost* p) {
    uint32_t f = p->creationFlags | 2u;
    if (p->ghostFlags & AV_GHOST_FLAGS10) f |= 10u;
    return f;
}

void pLinkCopy(HModel parent, uint32_t linkId, const IAgentView::PendingGhost* p) {
    const Vector3 at = p->position;
    HModel m = ModelCreate(p->fileName, &at, pCreationFlags(p), nullptr);
    ModelSetRenderLayer(m, 2);
    ModelLink(parent, linkId, m, MDL_LINK_ONE_SHOT | MDL_LINK_OWN_ALPHA);
    HandleClose(m);
}

void pMaterialize(IAgentView::PendingGhost* p) {
    CAvChar* owner = p->owner;
    HModel m = ModelCreate(p->fileName, &p->position, pCreationFlags(p), nullptr);
    ModelSetRenderLayer(m, 2);
    const uint32_t linkId = ModelGetLinkId(m);
    if ((p->pendingFlags & kPendingAttach) && linkId != 0 && owner && owner->model &&
        (ModelGetFileFlags(m) & kAnimFileFlagNoLink) == 0) {
        if (linkId == kLinkBothHands) {
            ModelLink(owner->model, AV_LINK_OFF_HAND, m, MDL_LINK_ONE_SHOT | MDL_LINK_OWN_ALPHA);
            pLinkCopy(owner->model, AV_LINK_MAIN_HAND, p);
        } else {
            ModelLink(owner->model, linkId, m, MDL_LINK_ONE_SHOT | MDL_LINK_OWN_ALPHA);
        }
        HandleClose(m);
        return;
    }
    AvGhost* g =
        (p->pendingFlags & kPendingPositioned)
            ? AvGhostCreateAt(m, p->animId, p->duration, &p->position, p->ghostFlags)
            : AvGhostCreateOnAgent(m, p->animId, p->duration, p->ownerAgent, p->ghostFlags);
    const uint32_t animFlags = ModelGetAnimFlags(m);
    HandleClose(m);
    if (!g) return;
    // A request of the template view (no agent) has nobody to follow.
    if (p->ownerAgent != 0 &&
        ((p->pendingFlags & kPendingFollow) || (animFlags & kAnimFlagsFollowOwner) ||
         (p->ghostFlags & AV_GHOST_WATER) || linkId == 0))
        AvGhostFollowAgent(g, p->ownerAgent);
    if (p->target && AgAgentIsValid(p->target) && (linkId == 0 || (animFlags & kAnimFlagsToTarget)))
        AvGhostTurnToAgent(g, p->target);
    if ((p->pendingFlags & kPendingScale) && owner) AvGhostSetScale(g, owner->Radius() / 14.0f);
}

// Materialized at once when the file is there, else left waiting.
void pStart(IAgentView::PendingGhost* p) {
    if (FileNameToId(p->fileName) != 0 && !ModelPreload(p->fileName)) return;
    pMaterialize(p);
    AvPendingGhostFree(p);
}

}  // namespace

void CAvChar::PlayGhost(const char16_t* name, uint32_t target) {
    if (!name || !name[0]) return;
    IAgentView::PendingGhost* p = AvPendingGhostNew(this, name, 0, 0.0f, kPendingAttach);
    p->creationFlags = (viewFlags & AV_CHAR_VIEW_FOCUS) ? 8u : 0u;
    p->position = position;
    p->target = target;
    pStart(p);
}

void CAvChar::PlayGhostFileId(uint32_t fileId, uint32_t target) {
    if (fileId == 0) return;
    char16_t name[16];
    FileMakeName(FileId(fileId), name);
    PlayGhost(name, target);
}

void CAvChar::PlayGhostSeq(const char16_t* name, uint32_t target, uint32_t animId, float duration,
                           uint32_t ghostFlags) {
    if (!name || !name[0]) return;
    // A water ghost is never lifted: the two placements exclude each other.
    if ((ghostFlags & AV_GHOST_WATER) && (ghostFlags & AV_GHOST_LIFT)) ghostFlags &= ~AV_GHOST_LIFT;
    IAgentView::PendingGhost* p = AvPendingGhostNew(this, name, animId, duration, 0);
    p->creationFlags = (viewFlags & AV_CHAR_VIEW_FOCUS) ? 10u : 2u;
    p->ghostFlags = ghostFlags;
    p->position = position;
    p->target = target;
    pStart(p);
}

void CAvChar::PlayGhostAt(const char16_t* name, const Vector3* at, float duration,
                          uint32_t ghostFlags, uint32_t extra, uint32_t target) {
    if (!name || !name[0]) return;
    IAgentView::PendingGhost* p = AvPendingGhostNew(this, name, 0, duration, kPendingPositioned);
    p->ghostFlags = ghostFlags;
    p->extra = extra;
    p->position = *at;
    p->target = target;
    pStart(p);
}

void CAvChar::PlayImpactGhost(uint32_t attacker, uint32_t kind) {
    if (kind > 2) return;
    CAvAgent* from = AvGetView(attacker);
    Vector2 d{1.0f, 0.0f};
    if (from) {
        const float dx = from->position.x - position.x, dy = from->position.y - position.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.0f) d = {dx / len, dy / len};
    }
    char16_t name[16];
    FileMakeName(FileId(kImpactFiles[kind]), name);
    uint32_t flags = 0;
    auto* fromChar = dynamic_cast<CAvChar*>(from);
    if ((viewFlags & AV_CHAR_VIEW_FOCUS) ||
        (fromChar && (fromChar->viewFlags & AV_CHAR_VIEW_FOCUS)))
        flags = AV_GHOST_FLAGS10;
    IAgentView::PendingGhost* p = AvPendingGhostNew(this, name, 0, 0.0f, kPendingPositioned);
    p->ghostFlags = flags;
    // z grows downward: 0.45 of the height above the feet.
    p->position = {position.x + d.x * Radius() * 0.5f, position.y + d.y * Radius() * 0.5f,
                   position.z - Height() * 0.45f};
    pStart(p);
}

void AvPendingGhostsPoll() {
    // Each request either stays or is freed: walk a snapshot of the list.
    Array<IAgentView::PendingGhost*> waiting;
    AvPendingGhostEnum(&waiting);
    for (IAgentView::PendingGhost* p : waiting) pStart(p);
}

// ---- Water ---------------------------------------------------------------------------

namespace {

constexpr float kDeepWater = 24.0f;
constexpr uint32_t kSplashModels[4] = {0, 43043, 74047, 0};
constexpr uint32_t kSplashEffects[4] = {0, 42631, 74046, 143790};

// The current map's water surface (z grows downward) and kind; false without water.
bool pWater(float* surface, uint32_t* kind) {
    const Map* map = MapGetCurrent();
    if (!map || !map->water) return false;
    *surface = WaterGetSurfaceZ(static_cast<const WaterState*>(map->water));
    *kind = map->environment ? EnvGetWaterKind(static_cast<const EnvState*>(map->environment)) : 0u;
    return true;
}

void pSplash(CAvChar* v, uint32_t fileId, uint32_t animId, float duration, uint32_t ghostFlags) {
    if (fileId == 0) return;
    char16_t name[16];
    FileMakeName(FileId(fileId), name);
    v->PlayGhostSeq(name, 0, animId, duration, ghostFlags);
}

}  // namespace

void AvCharCheckWater(CAvChar* v) {
    float w = 0.0f;
    uint32_t kind = 0;
    if (!pWater(&w, &kind)) return;
    const float z = v->position.z;
    if (z > w + kDeepWater)
        v->viewFlags |= AV_CHAR_VIEW_DEEP_WATER;
    else
        v->viewFlags &= ~uint32_t(AV_CHAR_VIEW_DEEP_WATER);
    if (z <= w) {
        if (v->viewFlags & AV_CHAR_VIEW_IN_WATER) {
            v->viewFlags &= ~uint32_t(AV_CHAR_VIEW_IN_WATER);
            if (AvGhost* g = AvGhostFindByAgent(v->agentId)) AvGhostEndAfter(g, 0.0f);
        }
        return;
    }
    if (v->viewFlags & AV_CHAR_VIEW_IN_WATER) return;
    v->viewFlags |= AV_CHAR_VIEW_IN_WATER;
    if ((v->viewFlags & AV_CHAR_VIEW_FOCUS) == 0 || kind > 3) return;
    pSplash(v, kSplashModels[kind], 0, 0.0f, 0);
    const uint32_t anim =
        (v->animFlags & AV_ANIM_MOVING) ? AV_WATER_ANIM_MOVING : AV_WATER_ANIM_STILL;
    pSplash(v, kSplashEffects[kind], anim, AV_DURATION_NATURAL, AV_GHOST_WATER);
}
