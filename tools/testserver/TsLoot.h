#pragma once
// The game server's side of loot (docs/game-protocol.md): an item dropped on
// the ground is its record (0x283) and an item agent (0x200, kind 3, its key
// the item id) where it fell. Picking it up (70 {agent, call out}) walks the
// controlled character to it (0x201); within reach the agent goes (0x202)
// and the item comes into the character's bags (CTsItems::Receive: 0x283,
// 0x284). With full bags the item stays where it lies. Written from the
// protocol page, apart from the client (see tools/README.md).
//
//   CTsLoot loot(&items);
//   world.AddService(&loot);
//   loot.Drop(world, item, x, y);   // e.g. from CTsFight::onKill

#include <cstdint>
#include <vector>

#include "TsItems.h"
#include "TsWorld.h"

constexpr uint32_t kTsAgentKindItem = 3;

struct TsLootGround {
    uint32_t agent;
    TsItemsItem item;
};

class CTsLoot : public ITsWorldService {
public:
    explicit CTsLoot(CTsItems* items) : m_items(items) {}
    float reach = 60.0f;        // the distance from which an item is picked up
    uint32_t firstAgent = 200;  // ids of the item agents
    void Drop(CTsWorld& world, const TsItemsItem& item, float x, float y);
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;
    // A walk of the player's own ends the walk to an item.
    void OnPlayerWalks(CTsWorld& world) override;
    const std::vector<TsLootGround>& OnGround() const { return m_ground; }

private:
    CTsItems* m_items;
    std::vector<TsLootGround> m_ground;
    uint32_t m_picking = 0;  // the item agent walked to
    uint32_t m_next = 0;
};
