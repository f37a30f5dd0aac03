#pragma once
// The item state the game server reports (messages 0x280-0x28b of
// docs/game-protocol.md): the inventories, their bags, the item records with
// their modifiers, name and description, where each item lies or is
// equipped, gold and the weapon sets. Each handler checks its fields and
// then calls the item client's own services (ItCliInventorySet, ItCliBagSet,
// ItCliItemSet, ItCliItemPlace, ItCliItemEquip, ItCliGoldSet ...), which
// broadcast the interface events; what a character wears goes to its view
// (CharCliGetViewCalls: queueEquip, queueUnequip). A field out of range is logged and the
// message ignored; the connection stays up.
//
//   ItCliRegister();   // also registers these receive definitions

#include <cstdint>

constexpr uint32_t ITEM_MSG_MODIFIERS_MAX = 16;       // modifiers of one item record
constexpr uint32_t ITEM_MSG_NAME_CHARS = 64;          // the name field, with its terminator
constexpr uint32_t ITEM_MSG_DESCRIPTION_CHARS = 256;  // the description field

// The receive definitions of the item messages on protocol 0.
void ItCliServerRegister();

// The receive handlers (packed messages as the message layer hands them on).
uint32_t ItCliOnInventory(const uint32_t* message, void* owner);        // 0x280
uint32_t ItCliOnBag(const uint32_t* message, void* owner);              // 0x281
uint32_t ItCliOnBagRemoved(const uint32_t* message, void* owner);       // 0x282
uint32_t ItCliOnItemRecord(const uint32_t* message, void* owner);       // 0x283
uint32_t ItCliOnItemPlaced(const uint32_t* message, void* owner);       // 0x284
uint32_t ItCliOnItemEquipped(const uint32_t* message, void* owner);     // 0x285
uint32_t ItCliOnUnequipped(const uint32_t* message, void* owner);       // 0x286
uint32_t ItCliOnItemRemoved(const uint32_t* message, void* owner);      // 0x287
uint32_t ItCliOnGold(const uint32_t* message, void* owner);             // 0x288
uint32_t ItCliOnWeaponSet(const uint32_t* message, void* owner);        // 0x289
uint32_t ItCliOnActiveWeaponSet(const uint32_t* message, void* owner);  // 0x28a
uint32_t ItCliOnAgentEquip(const uint32_t* message, void* owner);       // 0x28b
