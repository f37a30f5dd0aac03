#pragma once
// The game server's item state for one character: its inventory, bags,
// items and gold, sent as messages 0x280-0x28b of docs/game-protocol.md
// (written here from that page, apart from the client). The writers build
// the packed form of each message; CTsItems is the world service that sends
// a character's items as it enters the map.
//
//   CTsItems items(TsItemsStarting(inventory));
//   world.AddService(&items);   // before world.Enter

#include <cstdint>
#include <string>
#include <vector>

#include "TsAuthPeer.h"
#include "TsMsgTable.h"
#include "TsWorld.h"

// What the peer sends of its item messages (field layouts).
std::vector<TsMessageDef> TsItemsToClient();

struct TsItemsModifier {
    uint32_t id;
    int32_t value;
};

struct TsItemsItem {
    uint32_t id = 0;
    uint32_t fileId = 0, type = 0, dyeCount = 0, colour = 0, value = 0, flags = 0;
    uint32_t quantity = 1, kind = 0, profession = 11, material = 41, typeWord = 0;
    std::vector<TsItemsModifier> modifiers;
    std::u16string name, description;
    // Where it lies: a bag and slot, or an equip slot (below 9).
    uint32_t bag = 16, slot = 0, equipSlot = 9;
};

struct TsItemsBag {
    uint32_t index = 0, id = 0, itemId = 0, slots = 0;
};

struct TsItemsInventory {
    uint32_t id = 0;
    std::vector<TsItemsBag> bags;
    std::vector<TsItemsItem> items;
    uint32_t goldCarried = 0, goldStored = 0;
};

// Packed forms of the messages to the client.
TsPack TsItemsInventoryMsg(uint32_t inventory, uint32_t own);     // 0x280
TsPack TsItemsBagMsg(uint32_t inventory, const TsItemsBag& bag);  // 0x281
TsPack TsItemsBagRemovedMsg(uint32_t inventory, uint32_t bag);    // 0x282
TsPack TsItemsRecordMsg(const TsItemsItem& item);                 // 0x283
TsPack TsItemsPlacedMsg(uint32_t inventory, uint32_t item, uint32_t bag,
                        uint32_t slot);  // 0x284
TsPack TsItemsEquippedMsg(uint32_t inventory, uint32_t item, uint32_t slot,
                          uint32_t shown);                                     // 0x285
TsPack TsItemsUnequippedMsg(uint32_t inventory, uint32_t slot);                // 0x286
TsPack TsItemsRemovedMsg(uint32_t item);                                       // 0x287
TsPack TsItemsGoldMsg(uint32_t inventory, uint32_t carried, uint32_t stored);  // 0x288
TsPack TsItemsWeaponSetMsg(uint32_t set, uint32_t weapon, uint32_t offhand);   // 0x289
TsPack TsItemsActiveSetMsg(uint32_t set);                                      // 0x28a
TsPack TsItemsAgentEquipMsg(uint32_t agent, uint32_t slot, uint32_t item);     // 0x28b

// The local world's starting items for a character: a weapon and an
// off-hand, five armour pieces equipped, four bags with items and gold.
TsItemsInventory TsItemsStarting(uint32_t inventory);

// The equip slot an item type goes to (9 for none).
uint32_t TsItemsEquipSlotOfType(uint32_t type);

// The world service: on entering, the inventory, its bags, every item's
// record and place (with what the character wears, 0x28b), the weapon set and the gold, in that
// order. It answers the player's item requests as the authority: equipping (55) swaps the item with
// the one in its slot; unequipping (86) puts the item into the slot asked for (bag id 0: the first
// free one); moving (120) into a free slot, or swapping with the item there; splitting (123) a
// stack into a free slot as a new item; destroying (111); moving gold (130) when the total stays
// and both limits hold. A request it cannot meet is logged and changes
// nothing.
class CTsItems : public ITsWorldService {
public:
    explicit CTsItems(TsItemsInventory inventory) : m_inv(std::move(inventory)) {}
    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    const TsItemsInventory& Inventory() const { return m_inv; }
    // An item that comes to the character (picked up from the ground): its
    // record (0x283) and its place in the first free bag slot (0x284); false,
    // with nothing sent, when every slot is taken.
    bool Receive(CTsWorld& world, TsItemsItem item);

private:
    TsItemsItem* Find(uint32_t item);
    TsItemsItem* At(uint32_t bag, uint32_t slot);
    const TsItemsBag* BagOfId(uint32_t bagId) const;
    // The first free slot of bags 0-3; false when every one is taken.
    bool FreeSlot(uint32_t* bag, uint32_t* slot);
    // What the character (the inventory's agent) wears in an equip slot; 0: nothing.
    void SendWorn(CTsWorld& world, uint32_t slot, uint32_t item);
    void Place(CTsWorld& world, TsItemsItem& item, uint32_t bag, uint32_t slot);
    void Equip(CTsWorld& world, uint32_t item);
    void Unequip(CTsWorld& world, uint32_t equipSlot, uint32_t bagId, uint32_t slot);
    void Move(CTsWorld& world, uint32_t item, uint32_t bagId, uint32_t slot);
    void Split(CTsWorld& world, uint32_t item, uint32_t count, uint32_t bagId, uint32_t slot);
    TsItemsInventory m_inv;
    uint32_t m_nextId = 0x4800;  // ids of items made by splits
};
