#pragma once
// The player's targeting: the explicit selection (what the player chose),
// the automatic target (what the client picks when nothing is selected,
// chosen every other frame by aim and distance or by nearness) and the
// hovered agent. The effective target is the selection, else the automatic
// target. Every change marks the views (target and hover rings, the marked
// automatic target) and is announced with one AV_EVENT_SELECTION broadcast.
// Beside it: the walk marker on the ground where the player clicked to walk,
// and up to four map flags (AvFlag) that the compass places.
//
//   AvSetSelection(agent);          // 0 clears
//   AvSelectUpdate(elapsed);        // each frame, from AvFrame
//   uint32_t target = AvGetTarget();
//
// Ids come from the server's agents: an id without a view is logged and the
// request ignored.

#include <cstdint>

#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/Path.h"

class CAvAgent;

// Broadcast on every change of selection or automatic target, with the
// address of an AvSelectEvent and its word count (6).
constexpr uint32_t AV_EVENT_SELECTION = 0x10000020;

struct AvSelectEvent {
    uint32_t target;
    uint32_t targetChanged;
    uint32_t autoTarget;
    uint32_t autoTargetChanged;
    uint32_t selection;
    uint32_t selectionChanged;
};

// Agent filters of the automatic choice.
constexpr uint32_t AV_SELECT_SCORING_FILTER = 0x1F808;
constexpr uint32_t AV_SELECT_NEAREST_FILTER = 0x301FE80;
// Ring kinds (below AV_SELECT_RING_KINDS): rotating, pulsing, plain.
constexpr uint32_t AV_SELECT_RING_KINDS = 3;
constexpr uint32_t AV_FLAG_COUNT = 4;
// Archive files: the ring textures, the walk marker and the flag models.
constexpr uint32_t AV_SELECT_RING_SELECTED_FILE = 9091, AV_SELECT_RING_TARGET_FILE = 9089;
constexpr uint32_t AV_SELECT_WALK_MARKER_FILE = 9097;
constexpr uint32_t AV_FLAG_FILES[AV_FLAG_COUNT] = {254690, 254695, 254696, 254697};

uint32_t AvGetTarget();
uint32_t AvGetSelection();
uint32_t AvGetAutoTarget();
uint32_t AvGetHover();

void AvSetSelection(uint32_t agentId);
void AvSetHover(uint32_t agentId);
void AvSetAutoTargetScoring(uint32_t on);
void AvSetAutoTargetNearest(uint32_t on);
void AvSelectUpdate(float elapsed);
// The agent stopped being a valid target (its view goes or hides).
void AvSelectDrop(uint32_t agentId, uint32_t remember);
// A new view of an agent dropped with remember: selected again when targetable.
void AvSelectRestore(uint32_t agentId);
// Rebuilds the marks of an agent whose view changed (each step posts).
void AvSelectRefresh(uint32_t agentId);
// Around the registry's hide-all (1, before hiding) and show-all (0, after).
void AvSelectHide(uint32_t hide);
// A ground ring of the kind for a view of the size; null without a map or
// without the kind's texture.
HMapOverlay AvSelectCreateRing(uint32_t kind, float size);
void AvSetWalkMarker(const MapPoint* point);
void AvSelectInit();
void AvSelectExit();

// The target cycle of the registry, then AvSetSelection with its result.
uint32_t AvTargetNearest(uint32_t filter);
uint32_t AvTargetNext(uint32_t filter);
uint32_t AvTargetPrevious(uint32_t filter);

void AvFlagPlace(uint32_t index, const MapPoint* point);
void AvFlagRemove(uint32_t index);
void AvFlagExit();
struct AvGhost;
// The flag array's length and the ghost of a slot, null when empty.
uint32_t AvFlagGetCount();
AvGhost* AvFlagGet(uint32_t index);
AvGhost* AvSelectGetWalkMarker();
