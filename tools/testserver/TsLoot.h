#pragma once
// The game server's side of loot (docs/game-protocol.md): an item dropped on
// the ground is its record (0x283) and an item agent (0x200, kind 3, its key
// the item id) where it fell. Picking it up (70 {agent, call out}) walks the
// controlled character to it (0x201); within reach the character picks it
// up (0x267, its animation) and the agent goes (0x202)
// and the item comes into the character's bags (CTsItems::Receive: 0x283,
// 0x284). With full bags the item stays where it lies. A bundle (an item
// carried in the hands, not the bags) is taken up instead: the agent goes
// and the character holds it (0x266 {agent, item}); dropping it (0x35) lays
// it at the character's feet again (0x266 {agent, 0}, 0x283, 0x200). Written
// from the protocol page, apart from the client (see tools/README.md).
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
    bool bundle = false;
};

class CTsLoot : public ITsWorldService {
public:
    explicit CTsLoot(CTsItems* items) : m_items(items) {}
    float reach = 60.0f;               // the distance from which an item is picked up
    uint32_t firstAgent = 200;         // ids of the item agents
    uint32_t firstBundleAgent = 1000;  // and of the bundles' agents
    void Drop(CTsWorld& world, const TsItemsItem& item, float x, float y, bool bundle = false);
    // Bundles lying on the map from its entry, each at its point {x, y}.
    struct Lying {
        TsItemsItem item;
        float x, y;
    };
    std::vector<Lying> bundles;
    void OnEnter(CTsWorld& world) override;
    // The bundle the character holds (its item id, 0 none).
    uint32_t Held() const { return m_held.id; }
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;
    // A walk of the player's own ends the walk to an item.
    void OnPlayerWalks(CTsWorld& world) override;
    const std::vector<TsLootGround>& OnGround() const { return m_ground; }

private:
    CTsItems* m_items;
    std::vector<TsLootGround> m_ground;
    uint32_t m_picking = 0;  // the item agent walked to
    TsItemsItem m_held;      // the bundle in the character's hands (id 0: none)
    void pSendBundle(CTsWorld& world, uint32_t item);
    void pSendPickUp(CTsWorld& world, uint32_t agent);
    uint32_t m_next = 0, m_nextBundle = 0;
};
