/*
 * Turns the server's item and inventory messages into calls on the item client, which holds the
 * state; only the storage window's record is kept here. Each handler unpacks with its registered
 * definition, checks the reader once after the last field, then the values, and acts last, so a
 * refused message changes nothing. Order between messages matters: placing, equipping or removing
 * an item needs an id that ItCliItemExists already knows, such as one set by an earlier item
 * record. Names and descriptions are stored apart from the record, under the same id.
 */
#include "client/game/ItCliServer.h"

#include <iterator>
#include <string>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCliAgent.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

constexpr uint32_t kSlotsMax = 256;   // slots of one bag
constexpr uint32_t kDyeCountMax = 4;  // dye layers of one item
// The most a uint16_t holds, so a colour that passes this bound survives the later cast unchanged.
constexpr uint32_t kColourMax = 0xFFFF;

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

// The leading code is not read back by the handlers: the first U32() after MsgPackedGetReader
// already yields the first field. Each handler therefore makes its reads for the entries after the
// code, in their order.
constexpr MsgDef kR280[] = {GAME_MSG_INVENTORY, U32, U32};
constexpr MsgDef kR281[] = {GAME_MSG_BAG, U32, U32, U32, U32, U32};
constexpr MsgDef kR282[] = {GAME_MSG_BAG_REMOVED, U32, U32};
// Id, file, type, dye count, colour, value, flags, quantity, kind,
// profession, material, type word, the modifiers {id, value}, name, description.
constexpr MsgDef kR283[] = {GAME_MSG_ITEM_RECORD,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            MsgField(MSG_FIELD_COUNT, ITEM_MSG_MODIFIERS_MAX, 3),
                            MsgField(MSG_FIELD_VARBLOCK, 0),
                            MsgField(MSG_FIELD_STRING, ITEM_MSG_NAME_CHARS, 1),
                            MsgField(MSG_FIELD_STRING, ITEM_MSG_DESCRIPTION_CHARS, 1)};
constexpr MsgDef kR284[] = {GAME_MSG_ITEM_PLACED, U32, U32, U32, U32};
constexpr MsgDef kR285[] = {GAME_MSG_ITEM_EQUIPPED, U32, U32, U32, U32};
constexpr MsgDef kR286[] = {GAME_MSG_UNEQUIPPED, U32, U32};
constexpr MsgDef kR287[] = {GAME_MSG_ITEM_REMOVED, U32};
constexpr MsgDef kR288[] = {GAME_MSG_GOLD, U32, U32, U32};
constexpr MsgDef kR289[] = {GAME_MSG_WEAPON_SET, U32, U32, U32};
constexpr MsgDef kR28a[] = {GAME_MSG_ACTIVE_WEAPON_SET, U32};
constexpr MsgDef kR28b[] = {GAME_MSG_AGENT_EQUIP, U32, U32, U32};
constexpr MsgDef kR290[] = {GAME_MSG_STORAGE_PANES, U32, U32};
constexpr MsgDef kR291[] = {GAME_MSG_STORAGE_OPEN, U32, U32, U32};

// std::size counts the code entry too, so kR287, with its single field, registers a length of 2.
#define IT_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
// All handlers share one signature, so a definition paired with the wrong handler would still
// compile and the fields would be misread. The array named here must be the one the handler gives
// to MsgPackedGetReader.
const MsgRecvEntry kRecv[] = {IT_RECV(kR280, ItCliOnInventory),
                              IT_RECV(kR281, ItCliOnBag),
                              IT_RECV(kR282, ItCliOnBagRemoved),
                              IT_RECV(kR283, ItCliOnItemRecord),
                              IT_RECV(kR284, ItCliOnItemPlaced),
                              IT_RECV(kR285, ItCliOnItemEquipped),
                              IT_RECV(kR286, ItCliOnUnequipped),
                              IT_RECV(kR287, ItCliOnItemRemoved),
                              IT_RECV(kR288, ItCliOnGold),
                              IT_RECV(kR289, ItCliOnWeaponSet),
                              IT_RECV(kR28a, ItCliOnActiveWeaponSet),
                              IT_RECV(kR28b, ItCliOnAgentEquip),
                              IT_RECV(kR290, ItCliOnStoragePanes),
                              IT_RECV(kR291, ItCliOnStorageOpen)};
#undef IT_RECV

// A message shorter than its fields is the layer's fault: the connection ends.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "ItCli: message 0x%x shorter than its fields", code);
    return 0;
}

// A bad field is the server's fault: logged, the message dropped, the
// connection kept.
uint32_t pIgnored(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "ItCli: message 0x%x ignored: %s (%u)", code, what, value);
    return 1;
}

// A fixed string field: its characters up to the terminator; false when the
// field has none.
bool pText(ByteReader& r, uint32_t chars, std::u16string* out) {
    out->clear();
    bool ended = false;
    // Reading goes on past the terminator so that the reader stops exactly at the end of the
    // field. For "Axe" in a field of 64 characters, 64 are consumed and 3 kept; stopping early
    // would make the next field start inside this one.
    for (uint32_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(r.U16());
        ended = ended || c == 0;
        if (!ended) out->push_back(c);
    }
    return ended;
}

}  // namespace

void ItCliServerRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}

uint32_t ItCliOnInventory(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR280);
    const uint32_t inventory = r.U32(), own = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_INVENTORY);
    // Zero is not accepted as an inventory number, and own is a plain 0 or 1 word.
    if (inventory == 0 || own > 1) return pIgnored(GAME_MSG_INVENTORY, "inventory", inventory);
    ItCliInventorySet(inventory, own);
    return 1;
}

uint32_t ItCliOnBag(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR281);
    const uint32_t inventory = r.U32(), bag = r.U32(), bagId = r.U32(), bagItem = r.U32(),
                   slots = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_BAG);
    if (bag >= ITEM_BAGS) return pIgnored(GAME_MSG_BAG, "bag index", bag);
    // Inclusive, unlike the bag index above: a bag of 256 slots is accepted, while index ITEM_BAGS
    // is already out.
    if (slots > kSlotsMax) return pIgnored(GAME_MSG_BAG, "slot count", slots);
    if (bagId == 0) return pIgnored(GAME_MSG_BAG, "bag id", bagId);
    ItCliBagSet(inventory, bag, bagId, bagItem, slots);
    return 1;
}

// The bag is named by its index within the inventory, not by the bag id that ItCliOnBag received.
uint32_t ItCliOnBagRemoved(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR282);
    const uint32_t inventory = r.U32(), bag = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_BAG_REMOVED);
    if (bag >= ITEM_BAGS) return pIgnored(GAME_MSG_BAG_REMOVED, "bag index", bag);
    ItCliBagRemove(inventory, bag);
    return 1;
}

// Fills one ItCliItemInfo from the flat message and hands it over in a single call. Everything is
// read before anything is judged, since the modifiers and both texts have fixed lengths and Ok()
// speaks for the whole message.
uint32_t ItCliOnItemRecord(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR283);
    // The braces zero every member, so one that the message does not carry starts from a known
    // value.
    ItCliItemInfo info{};
    info.id = r.U32();
    info.data.fileId = r.U32();
    // Held at full width because their targets are narrower. A dye count of 260 cast to uint8_t
    // straight away would become 4 and pass the check below.
    const uint32_t type = r.U32(), dyeCount = r.U32(), colour = r.U32();
    info.data.value = r.U32();
    info.data.flags = r.U32();
    info.quantity = r.U32();
    info.kind = r.U32();
    info.profession = r.U32();
    info.material = r.U32();
    info.typeWord = r.U32();
    const uint32_t count = r.U32();
    ItCliModifier mods[ITEM_MSG_MODIFIERS_MAX] = {};
    // All 16 pairs are consumed even when count is smaller, because the name starts after the
    // whole block. The value is sent unsigned and taken as signed, so 0xFFFFFFFF becomes -1.
    for (ItCliModifier& m : mods) {
        m.id = r.U32();
        m.value = int32_t(r.U32());
    }
    std::u16string name, description;
    // The result is only stored here: returning at once on a bad name would skip the description
    // and the check for a short message.
    const bool named = pText(r, ITEM_MSG_NAME_CHARS, &name);
    const bool described = pText(r, ITEM_MSG_DESCRIPTION_CHARS, &description);
    if (!r.Ok()) return pShort(GAME_MSG_ITEM_RECORD);
    const uint32_t code = GAME_MSG_ITEM_RECORD;
    if (info.id == 0) return pIgnored(code, "item id", 0);
    // An item must have a real type, so ITEM_TYPE_NONE is refused. Profession and material below
    // use a strict greater-than instead, which lets their NONE values through.
    if (type >= ITEM_TYPE_NONE) return pIgnored(code, "item type", type);
    if (dyeCount > kDyeCountMax) return pIgnored(code, "dye count", dyeCount);
    if (colour > kColourMax) return pIgnored(code, "colour", colour);
    if (info.profession > ITEM_PROFESSION_NONE)
        return pIgnored(code, "profession", info.profession);
    if (info.material > ITEM_MATERIAL_NONE) return pIgnored(code, "material", info.material);
    // Keeps modifierCount within the 16 entries of mods, which the item client receives as a bare
    // pointer.
    if (count > ITEM_MSG_MODIFIERS_MAX) return pIgnored(code, "modifier count", count);
    if (!named || !described) return pIgnored(code, "text without its terminator", info.id);
    info.data.type = uint8_t(type);
    info.data.dyeCount = uint8_t(dyeCount);
    info.data.colour = uint16_t(colour);
    info.complete = 1;
    // This message has no constant row; ItCliOnItemCraft delivers one separately, for an item that
    // already exists.
    info.constIndex = ITEM_CONST_NONE;
    info.modifierCount = count;
    // Points at a local array, so it is valid only until this handler returns.
    info.modifiers = mods;
    ItCliItemSet(&info);
    // An empty name is passed on too: ItemNameSet then erases the entry, so a record sent again
    // without a name does not keep the old one.
    ItemNameSet(info.id, name.c_str());
    ItemTextSetDescription(info.id, description.c_str());
    return 1;
}

uint32_t ItCliOnItemPlaced(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR284);
    const uint32_t inventory = r.U32(), item = r.U32(), bag = r.U32(), slot = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_ITEM_PLACED);
    // The item's record has to come first. A placement for an unknown id is dropped, not held back
    // until the record arrives.
    if (!ItCliItemExists(item)) return pIgnored(GAME_MSG_ITEM_PLACED, "unknown item", item);
    if (bag >= ITEM_BAGS) return pIgnored(GAME_MSG_ITEM_PLACED, "bag index", bag);
    ItCliItemPlace(inventory, item, bag, slot);
    return 1;
}

uint32_t ItCliOnItemEquipped(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR285);
    const uint32_t inventory = r.U32(), item = r.U32(), slot = r.U32(), shown = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_ITEM_EQUIPPED);
    if (!ItCliItemExists(item)) return pIgnored(GAME_MSG_ITEM_EQUIPPED, "unknown item", item);
    if (slot >= ITEM_EQUIP_SLOTS) return pIgnored(GAME_MSG_ITEM_EQUIPPED, "equip slot", slot);
    // A yes-or-no word; a larger value drops the whole message, so the item is not equipped
    // either.
    if (shown > 1) return pIgnored(GAME_MSG_ITEM_EQUIPPED, "shown word", shown);
    ItCliItemEquip(inventory, item, slot, shown);
    return 1;
}

// Names the slot alone, so there is no item id to look up, and what was worn there is left to the
// item client.
uint32_t ItCliOnUnequipped(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR286);
    const uint32_t inventory = r.U32(), slot = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_UNEQUIPPED);
    if (slot >= ITEM_EQUIP_SLOTS) return pIgnored(GAME_MSG_UNEQUIPPED, "equip slot", slot);
    ItCliItemUnequip(inventory, slot);
    return 1;
}

uint32_t ItCliOnItemRemoved(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR287);
    const uint32_t item = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_ITEM_REMOVED);
    if (!ItCliItemExists(item)) return pIgnored(GAME_MSG_ITEM_REMOVED, "unknown item", item);
    ItCliItemRemove(item);
    // The name sits in ItemName's own map and does not go away with the item, so it is erased here
    // by passing null. Otherwise a later item with the same id could show the old name.
    ItemNameSet(item, nullptr);
    ItemTextSetDescription(item, nullptr);
    return 1;
}

uint32_t ItCliOnGold(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR288);
    const uint32_t inventory = r.U32(), carried = r.U32(), stored = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_GOLD);
    // Both limits are inclusive and both are tested before the call, so one amount out of range
    // leaves the other unchanged as well.
    if (carried > ITEM_GOLD_CARRIED_MAX) return pIgnored(GAME_MSG_GOLD, "gold carried", carried);
    if (stored > ITEM_GOLD_STORED_MAX) return pIgnored(GAME_MSG_GOLD, "gold stored", stored);
    ItCliGoldSet(inventory, carried, stored);
    return 1;
}

uint32_t ItCliOnWeaponSet(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR289);
    const uint32_t set = r.U32(), weapon = r.U32(), offhand = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_WEAPON_SET);
    if (set >= ITEM_WEAPON_SETS) return pIgnored(GAME_MSG_WEAPON_SET, "weapon set", set);
    // Zero stands for an empty hand and skips the lookup: weapon 0 with a known offhand is a valid
    // set, and so are two zeros.
    if ((weapon && !ItCliItemExists(weapon)) || (offhand && !ItCliItemExists(offhand)))
        return pIgnored(GAME_MSG_WEAPON_SET, "unknown item", weapon);
    ItCliWeaponSetSet(set, weapon, offhand);
    return 1;
}

uint32_t ItCliOnActiveWeaponSet(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR28a);
    const uint32_t set = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_ACTIVE_WEAPON_SET);
    // Same bound as in ItCliOnWeaponSet: sets are numbered from 0 to ITEM_WEAPON_SETS - 1.
    if (set >= ITEM_WEAPON_SETS) return pIgnored(GAME_MSG_ACTIVE_WEAPON_SET, "weapon set", set);
    ItCliActiveWeaponSetSet(set);
    return 1;
}

// Changes what an agent is seen wearing, not an inventory: it is keyed by agent, and goes to the
// character view instead of the item client. Item 0 means the slot is taken off.
uint32_t ItCliOnAgentEquip(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR28b);
    const uint32_t agent = r.U32(), slot = r.U32(), item = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_AGENT_EQUIP);
    if (agent == 0) return pIgnored(GAME_MSG_AGENT_EQUIP, "agent", agent);
    if (slot >= ITEM_EQUIP_SLOTS) return pIgnored(GAME_MSG_AGENT_EQUIP, "equip slot", slot);
    if (item && !ItCliItemExists(item)) return pIgnored(GAME_MSG_AGENT_EQUIP, "unknown item", item);
    // The character's view wears it in its turn (none without a view).
    const CharCliViewCalls* v = CharCliGetViewCalls();
    // Still a success: without a view the change is dropped, not stored for a view that appears
    // later.
    if (!v) return 1;
    // Each callback is optional, so a view that lacks the one needed is passed over without a log
    // line.
    if (item && v->queueEquip)
        v->queueEquip(agent, slot, item);
    else if (!item && v->queueUnequip)
        v->queueUnequip(agent, slot);
    return 1;
}

uint32_t ItCliOnStoragePanes(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR290);
    const uint32_t inventory = r.U32(), panes = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_STORAGE_PANES);
    // Pane counts are taken only for the inventory that ItCliGetInventoryId reports. Zero is
    // refused separately, because it would match if that call returned 0.
    if (inventory == 0 || inventory != ItCliGetInventoryId())
        return pIgnored(GAME_MSG_STORAGE_PANES, "inventory", inventory);
    if (panes > ITEM_STORAGE_PANES_MAX) return pIgnored(GAME_MSG_STORAGE_PANES, "panes", panes);
    ItCliSetStoragePaneCount(panes);
    return 1;
}

uint32_t ItCliOnStorageOpen(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR291);
    // Kept for the window, which reads it as it opens.
    static uint32_t record[3];
    const uint32_t agent = r.U32(), materials = r.U32(), extra = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_STORAGE_OPEN);
    if (agent == 0) return pIgnored(GAME_MSG_STORAGE_OPEN, "agent", 0);
    // Logs the flag that failed: materials 1 and extra 7 report 7, and when both are too large
    // materials is reported.
    if (materials > 1 || extra > 1)
        return pIgnored(GAME_MSG_STORAGE_OPEN, "flag", materials > 1 ? materials : extra);
    // Written only after the checks, so a refused message leaves the last record as it was. The
    // next accepted one overwrites it in place, so a holder of the pointer sees the new values.
    record[0] = agent;
    record[1] = materials;
    record[2] = extra;
    GameBroadcast(ITEM_EVENT_STORAGE_OPEN, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}
