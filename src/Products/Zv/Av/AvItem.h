#pragma once
// CAvItem (type code 1024): the view of an item lying on the ground. It may
// be shown with a drop animation, be reserved for one agent, carries a glow
// model and plays its type's sound when it is shown and when the focus agent
// picks it up.
//
//   AvItemExpectDrop(agent);                      // before the view exists
//   AvManagerRegister(new CAvItem(agent, itemId)); // hidden: its drop comes
//   AvItemShow(AvGetItem(agent), 1);              // with the drop animation

#include <cstdint>

#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvTrigger.h"

constexpr uint32_t AV_ITEM_SOUND_TYPES = 46;
constexpr uint32_t AV_ITEM_DROP_SOUND = 91607;
constexpr uint32_t AV_ITEM_PICKUP_SOUND = 91614;
constexpr uint32_t AV_ITEM_GLOW_FILE = 23098;
constexpr uint32_t AV_ITEM_DROP_FILE = 84584;
constexpr uint32_t AV_ITEM_ANIM_IDLE = 809390854;
constexpr uint32_t AV_EVENT_ITEM_PICKED_UP = 0x100000f3;  // {item id}

// View flags of an item.
enum : uint32_t {
    AV_ITEM_SHOWN = 0x8000,
    AV_ITEM_PICKUP_PENDING = 0x10000,
};

class CAvItem : public CAvAgent {
public:
    CAvItem(uint32_t agentId, uint32_t itemId);
    ~CAvItem() override;

    void GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) override;
    // The item's name (grey when another agent holds it) and, when a
    // character holds it, a line naming that character.
    void GetLabels(AvLabel* name, AvLabel* second) override;
    void Update(float elapsed) override;
    uint32_t HitTest(const Vector3* origin, const Vector3* direction, float* distance) override;
    uint32_t Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) override;
    uint32_t MatchesFilter(uint32_t mask, float* penalty) override;
    void OnTriggerFired(IAgentView::CTrigger* trigger) override;

    uint32_t reservingAgent = 0;
    uint32_t itemId;
    HModel dropModel = nullptr;
    HModel glowModel = nullptr;
};

CAvItem* AvGetItem(uint32_t agentId);
// The drop and pick-up sound files of an item type: the table's row, else
// the defaults (91607, 91614), also for types beyond the table.
uint32_t AvItemDropSoundFile(uint32_t itemType);
uint32_t AvItemPickupSoundFile(uint32_t itemType);
// The view of this item agent starts hidden.
void AvItemExpectDrop(uint32_t itemAgent);
void AvItemShow(CAvItem* view, uint32_t withDrop);
void AvItemSetOwner(CAvItem* view, uint32_t agentId);
// Flag 0x800: the item data says reserved, or another agent than the focus
// agent holds the reservation.
void AvItemUpdateReserved(CAvItem* view);
// Every item view re-evaluates its reservation (the focus changed).
void AvItemRefreshAllReserved();
void AvItemAwaitPickup(CAvItem* view, uint32_t pickingAgent);
// The picking character reached its pick-up point: its pending items go.
void AvItemPickedUp(uint32_t pickingAgent);
// Unregisters the view unless a pick-up is pending.
void AvItemRemove(CAvItem* view);
void AvItemReload(CAvItem* view);
uint32_t AvItemGetPendingCount();
uint32_t AvItemGetExpectedCount();
void AvItemShutdown();
