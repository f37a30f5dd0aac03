#pragma once
// Ghosts: model instances the agent views show on their own (a spell that
// plays once where it was cast, a beam between two characters, a splash).
// A ghost plays one sequence, may follow, face or reach to agents, and ends
// by itself: at the end of its duration the model is asked to finish and
// the ghost goes once the model needs no more time. An infinite duration
// makes a ghost that lasts until it is destroyed. Pending ghosts are a
// character view's requests whose model file has not arrived yet.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/List.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlInst.h"
#include "Products/Zv/Av/AvTrigger.h"

class CAvChar;

// Ghost flags.
enum : uint32_t {
    AV_GHOST_LIFT = 0x1,
    AV_GHOST_UNLOADED_OK = 0x2,
    AV_GHOST_FLAGS10 = 0x4,
    AV_GHOST_WATER = 0x8,
    AV_GHOST_FINISHING = 0x10,
    AV_GHOST_REACH = 0x20,
    AV_GHOST_PLACE = 0x40,
    AV_GHOST_FOLLOW = 0x80,
    AV_GHOST_TURN = 0x100,
};

// Trigger codes of ghosts.
enum : uint32_t {
    AV_GHOST_TRIGGER_FINISHED = 11,
    AV_GHOST_TRIGGER_ENDED = 12,
};

struct AvGhost;
using AvGhostProc = void (*)(AvGhost* ghost);

struct AvGhost {
    uint32_t serial = 0;
    uint32_t owner = 0;
    uint32_t linkId = 0;
    AvGhostProc endCallback = nullptr;
    Vector2 facing{1.0f, 0.0f};
    uint32_t flags = 0;
    HModel model = nullptr;
    uint32_t target = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    List<IAgentView::CTrigger> triggers{LIST_OFFSET(IAgentView::CTrigger, link)};
    ListLink<AvGhost> link;
};

// None when the file is not loaded yet (unless flags has AV_GHOST_UNLOADED_OK).
AvGhost* AvGhostCreateFromFile(const char16_t* name, uint32_t animId, float duration,
                               const Vector3* position, uint32_t flags);
AvGhost* AvGhostCreateAt(HModel model, uint32_t animId, float duration, const Vector3* position,
                         uint32_t flags);
AvGhost* AvGhostCreateOnAgent(HModel model, uint32_t animId, float duration, uint32_t agentId,
                              uint32_t flags);
void AvGhostFollowAgent(AvGhost* ghost, uint32_t agentId);
void AvGhostReachTo(AvGhost* ghost, uint32_t target);
void AvGhostTurnToAgent(AvGhost* ghost, uint32_t target);
void AvGhostSetFacing(AvGhost* ghost, const Vector2* facing);
void AvGhostSetScale(AvGhost* ghost, float scale);
void AvGhostPlay(AvGhost* ghost, uint32_t animId);
void AvGhostSetEndCallback(AvGhost* ghost, AvGhostProc proc);
void AvGhostEndAfter(AvGhost* ghost, float seconds);
void AvGhostDestroy(AvGhost* ghost);
AvGhost* AvGhostFindByAgent(uint32_t agentId);
// Updates every active ghost; 1 when the draw list grew.
uint32_t AvGhostUpdateAll(Array<HGrModel>* list, float elapsed);
uint32_t AvGhostGetActiveCount();
// Appends every active ghost in order.
void AvGhostEnumActive(Array<AvGhost*>* out);
void AvGhostShutdown();

// A character view's request for a ghost whose file is not there yet.
namespace IAgentView {
struct PendingGhost {
    CAvChar* owner = nullptr;
    uint32_t ownerAgent = 0;
    float duration = 0.0f;
    char16_t fileName[64] = {};
    ListLink<PendingGhost> link;
    uint32_t pendingFlags = 0;
    uint32_t animId = 0;
    uint32_t extra = 0, ghostFlags = 0, creationFlags = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    uint32_t target = 0;
};
}  // namespace IAgentView

IAgentView::PendingGhost* AvPendingGhostNew(CAvChar* owner, const char16_t* fileName,
                                            uint32_t animId, float duration, uint32_t pendingFlags);
void AvPendingGhostFree(IAgentView::PendingGhost* ghost);
// Frees every waiting request of the view or of the agent id.
void AvPendingGhostCancel(const CAvChar* owner, uint32_t agentId);
uint32_t AvPendingGhostGetCount();
// Appends every waiting request in order.
void AvPendingGhostEnum(Array<IAgentView::PendingGhost*>* out);
// Materializes and frees every waiting request whose file has arrived (each frame).
void AvPendingGhostsPoll();
void AvPendingGhostShutdown();
