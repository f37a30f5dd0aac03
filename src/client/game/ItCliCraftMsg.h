#pragma once
// The game server's crafting messages (0x2a0-0x2a4 of docs/game-protocol.md):
// an item's constant row and crafting units, a vendor page that carries its
// list (the crafter's and the collector's), the salvage offer and the two
// steps of an upgrade. Each handler checks its fields and calls the item or
// character client's services; the offer and the steps become the item
// client's events, which the game view turns into the salvage and upgrade
// windows. A field out of range is logged and the message ignored.
//
//   ItCliRegister();   // also registers these receive definitions

#include <cstdint>

// Events of the item client these messages raise (0x10000000 + N).
enum : uint32_t {
    ITEM_EVENT_SALVAGE_OFFER = 0x100000fa,  // {0, item, component 1, 2, 3}
    ITEM_EVENT_UPGRADE_STEP = 0x10000105,   // {target, component}
    ITEM_EVENT_UPGRADE_OPEN = 0x10000106,   // {target}
};
constexpr uint32_t ITEM_MSG_LIST_MAX = 256;     // ids of one vendor list
constexpr uint32_t ITEM_MSG_WORDS_CHARS = 256;  // the collector's words, with the terminator

void ItCliCraftMsgRegister();

uint32_t ItCliOnItemCraft(const uint32_t* message, void* owner);     // 0x2a0
uint32_t ItCliOnListOpen(const uint32_t* message, void* owner);      // 0x2a1
uint32_t ItCliOnSalvageOffer(const uint32_t* message, void* owner);  // 0x2a2
uint32_t ItCliOnUpgradeStep(const uint32_t* message, void* owner);   // 0x2a3
uint32_t ItCliOnUpgradeOpen(const uint32_t* message, void* owner);   // 0x2a4
