#pragma once
// Agent presentation: how the agents of the game world are shown. AvApi is
// its door for the rest of the client: start-up and shutdown of the agent
// views, the per-frame step and draw collection, and the views' creators and
// removers by agent id (the game-state clients reach these through the
// character client's view calls, which the program fills). The composite
// character models are CpsApi.
//
//   AvInit();                            // entering the game world
//   AvCreateCharView(agent, key);        // as agents are reported
//   AvFrame(elapsed); AvCollect(...);    // each frame
//   AvShutdown();                        // leaving it: every view goes

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvUtil.h"

// Frame events of the facade.
enum : uint32_t {
    AV_EVENT_CHAR_VIEW_CREATED = 0x10000007,
    AV_EVENT_CHAR_VIEW_REMOVED = 0x10000008,
};

void AvInit();
void AvShutdown();
// 1 between AvInit and AvShutdown.
uint32_t AvIsStarted();
// The frame step; nothing at all when elapsed is 0.
void AvFrame(float elapsed);
// Appends the views' pieces to the list: *first and *count say where they
// are. Returns 0 (no streaks yet).
uint32_t AvCollect(Array<HGrModel>* list, uint32_t* first, float elapsed, uint32_t* count);
// Writes nothing: logs that the log was saved.
void AvSaveLog(const char16_t* fileName);

// ---- Views by agent id ---------------------------------------------------------

void AvCreateCharView(uint32_t agentId, uint32_t characterKey);
void AvCreatePlayerView(uint32_t agentId, uint32_t characterKey, uint32_t playerId);
// Always posts AV_EVENT_CHAR_VIEW_REMOVED.
void AvRemoveCharView(uint32_t agentId);
void AvCreateGadgetView(uint32_t agentId, uint32_t gadgetId);
void AvRemoveGadgetView(uint32_t agentId);
void AvCreateItemView(uint32_t agentId, uint32_t itemId);
void AvRemoveItemView(uint32_t agentId);
// The item is being picked up: with the picker's character view it waits for
// the picker's hand-over (its pick-up animation), else it goes at once.
void AvItemPickUp(uint32_t itemAgentId, uint32_t pickingAgentId);
// The gadget view of the agent takes its team's colours (logged when the
// agent has no gadget view or no team).
void AvSetGadgetTeam(uint32_t agentId);
// A gadget's projectiles (nothing without a gadget view).
void AvPlayGadgetLaunch(uint32_t agentId);
void AvQueueGadgetLaunch(uint32_t agentId, const MapPoint* target, float flightTime,
                         uint32_t effectId, uint32_t tag);
void AvQueueGadgetImpact(uint32_t agentId, uint32_t tag, uint32_t value);

// The picked agent under a screen point, 0 when none.
uint32_t AvPick(uint32_t filter, const Vector2* screenPoint);
// Reads of a view; an agent without one is logged and gives zeros.
void AvGetFacing(Vector2* out, uint32_t agentId);
void AvGetPosition(Vector3* out, uint32_t agentId);
void AvGetVelocity(Vector3* out, uint32_t agentId);
float AvGetHeight(uint32_t agentId);
uint32_t AvGetType(uint32_t agentId);
uint32_t AvIsAgentValid(uint32_t agentId);
void AvSetAlphaTarget(uint32_t agentId, uint8_t alpha);
// The character key and player id a character view was made with.
uint32_t AvGetCharacterKey(uint32_t agentId);
uint32_t AvGetPlayerNumber(uint32_t agentId);
uint32_t AvIsPlayer(uint32_t agentId);
// The gadget or item id a view was made with (0 without one).
uint32_t AvGetGadgetId(uint32_t agentId);
uint32_t AvGetItemId(uint32_t agentId);

// ---- Commands to character views (ignored without one, logged where the
// agent must have a view) ---------------------------------------------------------

void AvSetTeamColorsShown(uint32_t agentId, uint32_t on);
// Both outs 0 without a view; otherwise new handles the caller closes.
void AvCopyModel(uint32_t agentId, HModel* outModel, HHandle* outComposite);
void AvTransform(uint32_t agentId, uint32_t key);
void AvRevertTransform(uint32_t agentId);
void AvRebuildModel(uint32_t agentId);
// Seconds per attack and its speed factor (a character without a view: nothing).
void AvSetAttackTiming(uint32_t agentId, float period, float speed);
void AvSetGlow(uint32_t agentId, uint32_t glow);
void AvSetBangMarker(uint32_t agentId, uint32_t index);
void AvClearBangMarker(uint32_t agentId);
