#pragma once
// The game server's item state for one character: its inventory, bags,
// items and gold, sent as messages 0x280-0x291 of docs/game-protocol.md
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
#include "TsNpc.h"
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
// The merchant's window: a page opens (open 1: a new window), its goods, a
// transaction's answer (result 1: refused).
TsPack TsItemsVendorOpenMsg(uint32_t kind, uint32_t agent, uint32_t word, uint32_t open);  // 0x28c
TsPack TsItemsVendorItemsMsg(uint32_t kind, const std::vector<uint32_t>& ids);             // 0x28d
TsPack TsItemsVendorDoneMsg(uint32_t type);                                                // 0x28e
TsPack TsItemsVendorFailedMsg(uint32_t type, uint32_t result);                             // 0x28f
// The account storage's pane count, and its window opening for a storage keeper.
TsPack TsItemsStoragePanesMsg(uint32_t inventory, uint32_t panes);                     // 0x290
TsPack TsItemsStorageOpenMsg(uint32_t agent, uint32_t materials, uint32_t extraPane);  // 0x291

// A merchant: the NPC, the dialogue answer (0x42) that opens its window, and
// its goods (records in no bag). A piece costs twice its value; the merchant
// pays its value for each piece sold.
struct TsItemsMerchant {
    uint32_t agent = 0;
    uint32_t answer = 0;
    std::vector<TsItemsItem> goods;
    // The answer that opens the account storage instead (0: none), and what
    // the storage holds the first time it opens: two panes of 20 slots (bags
    // 7 and 8) and its items (in bag 7).
    uint32_t storageAnswer = 0;
    std::vector<TsItemsItem> stored;
};
constexpr uint32_t kTsItemsBuy = 1, kTsItemsSell = 11;  // vendor kinds and transaction types
TsItemsMerchant TsItemsMerchantGoods(uint32_t agent, uint32_t answer);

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
    // For the trades with other players and traders: an item of the character
    // (null when unknown), the free slots of bags 0-3, taking pieces of an item
    // away (0x287 for the whole item, else 0x283 with what stays; false when it
    // has fewer) and setting the carried gold (0x288).
    const TsItemsItem* Item(uint32_t id) const;
    uint32_t FreeBagSlots() { return FreeSlots(); }
    bool Take(CTsWorld& world, uint32_t id, uint32_t quantity);
    void SetGoldCarried(CTsWorld& world, uint32_t carried);
    // Purchases and sales need the player within this distance of the merchant.
    float vendorReach = 300.0f;

    // The merchant, and the dialogue that must be open with it for its answer
    // to open the window (the goods' records, the buy and sell pages, the goods).
    // Then buying and selling (81 and 84, types 1 and 11) are answered: the
    // item placed or removed, the gold, and done (0x28e) or refused (0x28f).
    TsItemsMerchant merchant;
    const CTsNpc* npc = nullptr;
    void OpenMerchant(CTsWorld& world);
    // The storage: the first time its panes (0x290), bags (0x281) and items,
    // then the window (0x291) for the keeper (0: the merchant). Items move in and
    // out by the move request (120).
    void OpenStorage(CTsWorld& world, uint32_t keeper = 0);
    // A storage keeper of its own (0: none): its dialogue's answer opens the storage
    // (0x291 names the keeper).
    uint32_t keeperAgent = 0, keeperAnswer = 0;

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
    // A vendor transaction: type, gold given and received, the item and the
    // quantity on each side (0 where that side has none).
    struct Deal {
        uint32_t type, goldGiven, goldReceived, given, givenQuantity, received, receivedQuantity;
    };
    void Transact(CTsWorld& world, const Deal& deal);
    bool Buy(CTsWorld& world, const Deal& deal);
    bool Sell(CTsWorld& world, const Deal& deal);
    uint32_t FreeSlots();
    bool m_vendorOpen = false;
    bool m_storageSent = false;
    TsItemsInventory m_inv;
    uint32_t m_nextId = 0x4800;  // ids of items made by splits
};
