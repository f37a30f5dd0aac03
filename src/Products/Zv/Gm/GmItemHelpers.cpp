// The item helpers of the game's windows.
#include "Products/Zv/Gm/GmItemHelpers.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace {

// The hand bits 0-1 and body bits 2-8 do not overlap and together make up kMaskAll. A mask may
// have both kinds: 0x005 holds slots 0 and 2, so both questions below answer true.
constexpr uint32_t kMaskAll = 0x1FF, kMaskHands = 0x003, kMaskBody = 0x1FC;
constexpr uint32_t kSoundEquip = 0x10167d7, kSoundUnequip = 0x10167e8;
constexpr uint32_t kBags = 16;

void pSound(uint32_t file) {
    char16_t name[4] = {};
    FileMakeName(file, name);
    UiSoundPlay(name, 0);
}

// Matches on the inventory id, not the agent id; null when no active hero carries that inventory.
const CharCliActiveHero* pHeroOfOwner(uint32_t ownerId) {
    uint32_t cursor = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor))
        if (h->inventoryId == ownerId) return h;
    return nullptr;
}

}  // namespace

bool GmItemMaskHasBodySlot(uint32_t mask) {
    ASSERTMSG(!(mask & ~kMaskAll), "GmItem: equip-class mask past slot 8");
    return (mask & kMaskBody) != 0;
}

bool GmItemMaskHasHandSlot(uint32_t mask) {
    ASSERTMSG(!(mask & ~kMaskAll), "GmItem: equip-class mask past slot 8");
    return (mask & kMaskHands) != 0;
}

uint32_t GmItemAgentOfOwner(uint32_t ownerId) {
    ASSERTMSG(ownerId, "GmItem: no item owner");
    // The player's own inventory is tested first, as the search below covers active heroes only.
    // GmItemOwnerOfAgent is the same mapping in reverse and keeps the same order.
    if (ownerId == ItCliGetInventoryId()) return CharCliGetControlledAgentId();
    const CharCliActiveHero* h = pHeroOfOwner(ownerId);
    return h ? h->agentId : 0;
}

uint32_t GmItemOwnerOfAgent(uint32_t agentId) {
    ASSERTMSG(agentId, "GmItem: no agent");
    if (agentId == CharCliGetControlledAgentId()) return ItCliGetInventoryId();
    const CharCliActiveHero* h = CharCliHeroFindByAgent(agentId);
    return h ? h->inventoryId : 0;
}

void GmItemEquip(uint32_t itemId, uint32_t agentId) {
    ASSERTMSG(itemId && agentId, "GmItem: equip without an item or agent");
    // The sound plays as the request is made, without waiting for the server's reply.
    pSound(kSoundEquip);
    if (agentId == CharCliGetControlledAgentId()) {
        // The first word is the message number and the count passed to CharMsgSend includes it.
        // The hero form puts the agent before the item.
        const uintptr_t w[] = {55, itemId};
        CharMsgSend(w, 2);
        return;
    }
    ASSERTMSG(CharCliHeroFindByAgent(agentId), "GmItem: equip on an agent that is not ours");
    const uintptr_t w[] = {56, agentId, itemId};
    CharMsgSend(w, 3);
}

// The order of the cases matters: a worn item, even a bag, must be unequipped and not moved, and a
// bag must be moved as a bag before the stack cases are reached.
void GmItemMove(uint32_t itemId, uint32_t count, uint32_t bagIndex, uint32_t slot) {
    ASSERTMSG(itemId && ItCliItemExists(itemId), "GmItem: move of an unknown item");
    ASSERTMSG(count, "GmItem: move of no items");
    ASSERTMSG(bagIndex < kBags, "GmItem: bag index out of range");
    uint32_t ownBag = 0, held = 0;
    ItCliItemGetBagInfo(itemId, &ownBag, &held);
    // An own bag index below 16 means the item is itself one of the bags; such a bag is left where
    // it is while held is nonzero, and no request goes out.
    const bool bagItem = ownBag < kBags;
    if (bagItem && held) return;
    const uint32_t equipSlot = ItCliItemGetEquipSlot(itemId);
    if (equipSlot != GM_ITEM_EQUIP_NONE) {
        // Unequipping has no count to send, so only the whole quantity is accepted.
        ASSERTMSG(count == ItCliItemGetQuantity(itemId), "GmItem: part of an equipped stack");
        GmItemUnequip(GmItemAgentOfOwner(ItCliItemGetOwner(itemId)), equipSlot, bagIndex, slot);
        return;
    }
    if (bagItem) {
        ItCliBagItemMove(itemId, int32_t(bagIndex), slot);
        return;
    }
    // With a stack of 20, a count of 20 moves the item itself, while a count of 5 splits.
    if (count == ItCliItemGetQuantity(itemId)) {
        ItCliItemMoveToBag(itemId, int32_t(bagIndex), slot);
        return;
    }
    ItCliItemSplitToBag(itemId, count, int32_t(bagIndex), slot);
}

void GmItemUnequip(uint32_t agentId, uint32_t equipSlot, uint32_t bagIndex, uint32_t slot) {
    ASSERTMSG(agentId, "GmItem: unequip without an agent");
    pSound(kSoundUnequip);
    // GM_ITEM_BAG_ANY is far above 15, so it becomes bag id 0, as does an index without a bag. The
    // range test runs first, so ItCliBagExists sees only indices 0-15.
    const uint32_t bagId =
        bagIndex < kBags && ItCliBagExists(bagIndex) ? ItCliBagIdOfIndex(bagIndex) : 0;
    if (agentId == CharCliGetControlledAgentId()) {
        const uintptr_t w[] = {86, equipSlot, bagId, slot};
        CharMsgSend(w, 4);
        return;
    }
    ASSERTMSG(CharCliHeroFindByAgent(agentId), "GmItem: unequip from an agent that is not ours");
    const uintptr_t w[] = {87, agentId, equipSlot, bagId, slot};
    CharMsgSend(w, 5);
}

uint32_t GmDyeItemIsDyeable(uint32_t itemId) {
    constexpr uint32_t kTypeDye = 10;
    // The existence test must precede ItCliItemGetData, whose result is used without a null check.
    if (!itemId || !ItCliItemExists(itemId)) return 0;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    if ((data->flags & ITEM_DATA_FLAG_UNDYEABLE) || data->type == kTypeDye) return 0;
    // An item carried by a hero fails here, as its owner maps to the hero's agent and not to the
    // controlled one.
    return GmItemAgentOfOwner(ItCliItemGetOwner(itemId)) == CharCliGetControlledAgentId() ? 1 : 0;
}

uint32_t GmBagGetVisibilityPref(uint32_t bag) {
    // The fifth preference does not follow on from the others (bag 3 gives 64, bag 4 gives 79),
    // hence a table and not 61 plus the bag.
    static const uint32_t kPrefs[5] = {61, 62, 63, 64, 79};
    return bag < 5 ? kPrefs[bag] : GM_BAG_PREF_NONE;
}
