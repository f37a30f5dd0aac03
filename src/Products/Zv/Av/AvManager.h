#pragma once
// The registry of agent views by agent id: per-frame update and draw
// collection, picking under the mouse, the target cycle, focus, name filters
// and the nesting hide state. The game view and the in-game windows call its
// queries directly; views enter and leave it through the creators of AvApi.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Geom2d.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvAgent.h"

// Mode word bits.
enum : uint32_t {
    AV_MODE_CINEMATIC = 0x1,
    AV_MODE_VIEWING_OTHER = 0x4,
};

// Frame events of the registry.
enum : uint32_t {
    AV_EVENT_FOCUS_AGENT = 0x10000022,
    AV_EVENT_FOCUS_MARKER = 0x1000006f,
};

// Views farther from the camera than this are faded out and not picked.
constexpr float AV_VIEW_RANGE = 5000.0f;

void AvManagerInit();
void AvManagerShutdown();
// Registers a new view at its agent id; a view already there is unregistered
// first (logged).
void AvManagerRegister(CAvAgent* view);
// Takes the view out of the registry and deletes it; 1 when it was registered.
uint32_t AvManagerUnregister(CAvAgent* view);
void AvManagerUpdate(float elapsed);
void AvManagerCollect(Array<HGrModel>* out, float elapsed);
void AvManagerDeferRelease(HModel model);
// The number of registered views.
uint32_t AvManagerGetViewCount();

CAvAgent* AvGetView(uint32_t agentId);
CAvAgent* AvGetCharView(uint32_t agentId);
CAvAgent* AvGetGadgetView(uint32_t agentId);
CAvAgent* AvGetItemView(uint32_t agentId);
void AvFindAgents(uint32_t filter, Array<uint32_t>* out);
void AvFindAgentsInRect(const GeomRectF* area, uint32_t filter, Array<uint32_t>* out);
// 1 when the view was seen at the last draw collection: over a map, its cell
// of the partition was in sight of the camera; without a map, it stood within
// the view range of the camera.
uint32_t AvManagerIsVisible(const CAvAgent* view);
// The draw collection's visibility step: a new frame number, written into
// the stamps of the views seen from the camera (stamp A for the ground
// layer's cells, stamp B for the water layer's).
void AvManagerStampVisible();
// The rectangle query's step: each view of the partition's queried cells
// once, into the query's scratch array.
void AvManagerCollectCellItems();

// Picking: the screen point's ray (graphics' unprojection), or a given ray
// from origin along the unit direction up to maxDistance.
CAvAgent* AvPickAgent(uint32_t filter, const Vector2* screenPoint);
CAvAgent* AvManagerPickRay(uint32_t filter, const Vector3* origin, const Vector3* direction,
                           float maxDistance);

CAvAgent* AvTargetCycleNearest(uint32_t filter);
CAvAgent* AvTargetCycleNext(uint32_t filter);
CAvAgent* AvTargetCyclePrevious(uint32_t filter);
void AvTargetCycleRemove(CAvAgent* view);
CAvAgent* AvTargetCycleGetCurrent();

void AvSetFocusAgent(uint32_t agentId);
// 1 when the marker exists and became the focus.
uint32_t AvSetFocusMarker(uint32_t markerId);
uint32_t AvGetFocusAgent();
uint32_t AvGetActiveMarker();
const Vector3* AvGetFocusPoint();
void AvSetFocusPoint(const Vector3* point);

void AvSetNameFilter(uint32_t mask);
void AvSetNearNameFilter(uint32_t mask);
void AvManagerApplyFilters(CAvAgent* view);

void AvHideAll();
void AvShowAll();
uint32_t AvIsShown();

void AvSetModeFlags(uint32_t bits);
void AvClearModeFlags(uint32_t bits);
uint32_t AvTestModeFlags(uint32_t bits);
uint32_t AvIsViewingOther();
void AvSetFloatTextVariant(uint32_t variant);
uint32_t AvGetFloatTextVariant();
void AvActiveCountAdd();
void AvActiveCountRemove();
uint32_t AvActiveCountAny();
