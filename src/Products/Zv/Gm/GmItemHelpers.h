#pragma once
// The item questions and gestures every item window shares: equip-class
// masks, the agent that carries an inventory and back (the player's own
// character or an active hero), and the equip, move and unequip gestures as
// requests to the game server. Nothing is kept: every answer comes from the
// character and item clients at the moment of the call.

#include <cstdint>

// Equip slots 0-8 (9 none): primary hand, secondary hand, chest, legs, helm,
// boots, gloves, two costume slots. A mask has bit n for slot n.
constexpr uint32_t GM_ITEM_EQUIP_NONE = 9;
constexpr uint32_t GM_ITEM_BAG_ANY = 0xFFFFFFFFu;  // unequip into any bag

bool GmItemMaskHasBodySlot(uint32_t mask);
bool GmItemMaskHasHandSlot(uint32_t mask);
// The agent of an inventory (nonzero), 0 for none.
uint32_t GmItemAgentOfOwner(uint32_t ownerId);
// The inventory of an agent (nonzero), 0 for none.
uint32_t GmItemOwnerOfAgent(uint32_t agentId);
// Equips the item on the controlled character (55) or an active hero (56).
void GmItemEquip(uint32_t itemId, uint32_t agentId);
// Moves count of the item into a bag slot: equipped items are unequipped
// there, bag items move as bags, whole stacks move, smaller counts split.
void GmItemMove(uint32_t itemId, uint32_t count, uint32_t bagIndex, uint32_t slot);
// Takes the item in the agent's equip slot off into the bag (GM_ITEM_BAG_ANY:
// the server chooses) and slot: 86 for the controlled character, 87 for a hero.
void GmItemUnequip(uint32_t agentId, uint32_t equipSlot, uint32_t bagIndex, uint32_t slot);
// 1 for an item of the controlled character that is not a dye and may be dyed
// (no data flag 0x200).
uint32_t GmDyeItemIsDyeable(uint32_t itemId);

// The flag preference that keeps whether the vendor inventory pane shows a
// carried bag (0-4): 61, 62, 63, 64, 79; GM_BAG_PREF_NONE for any other.
constexpr uint32_t GM_BAG_PREF_NONE = 83;
uint32_t GmBagGetVisibilityPref(uint32_t bag);
