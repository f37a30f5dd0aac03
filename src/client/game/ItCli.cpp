/*
 * Keeps the client's copy of inventories, bags, equipped items, gold, weapon sets and book pages,
 * and sends the player's item requests. The fill calls (ItCliItemSet, ItCliBagSet, ItCliItemPlace
 * and the like) change one shared State and, for most changes, broadcast an ITEM_EVENT with a
 * small record; the getters read that State back. An inventory must be set before its bags, and a
 * bag and an item before the item is placed, because calls naming something unknown are logged or
 * dropped. The requests mostly just send a message and leave the State as it is, so a move shows
 * only once a fill call reports it. ItCliRegister has to run before messages can flow, and
 * ItCliShutdown drops the State.
 */
#include "client/game/ItCli.h"

#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCliCraftMsg.h"
#include "client/game/ItCliServer.h"
#include "client/game/ItemName.h"

namespace {

// Bounds the slot vector that ItCliBagSet allocates from a count it is handed.
constexpr uint32_t kBagSlotsMax = 256;

// An item's placement is stored twice: here and in the owner's bag slot or equip slot. Both sides
// must change together, which is why placing and equipping begin with pUnplace; that also keeps an
// item from being in a bag and equipped at once.
struct Item {
    ItCliItemInfo info{};
    // The item's own copy of the modifiers; info.modifiers is null after ItCliItemSet, so lookups
    // go through this vector.
    std::vector<ItCliModifier> modifiers;
    uint32_t owner = 0;  // inventory holding the item, 0 when none
    uint32_t bag = ITEM_BAG_NONE;
    uint32_t slot = 0;
    uint32_t equipSlot = ITEM_EQUIP_NONE;
};

struct Bag {
    uint32_t present = 0;
    uint32_t id = 0;
    uint32_t itemId = 0;  // the item that forms the bag
    // One entry for each slot, holding an item id or 0 for an empty slot. A bag that is not
    // present has no entries.
    std::vector<uint32_t> slots;
};

struct Equipped {
    uint32_t itemId = 0;
    uint32_t shown = 0;
};

struct Inventory {
    Bag bags[ITEM_BAGS];
    Equipped equipped[ITEM_EQUIP_SLOTS];
    uint32_t goldCarried = 0;
    uint32_t goldStored = 0;
    // 1 only between ItCliEquipRecordSet and the next ItCliEquipRecordRequest; while it is 0 the
    // words below may be old and are not handed out.
    uint32_t hasRecord = 0;
    uint32_t record[ITEM_RECORD_WORDS] = {};
};

struct Page {
    uint32_t present = 0;
    std::u16string text[4];
};

struct State {
    uint32_t ownInventory = 0;
    // Maps keep their elements in place when others are added, so a pointer from pFind or
    // pInventory survives later inserts and ends only with the erase of its own element or the
    // whole State.
    std::map<uint32_t, Inventory> inventories;
    std::map<uint32_t, Item> items;
    uint32_t activeSet = 0;
    uint32_t weaponSets[ITEM_WEAPON_SETS][2] = {};
    // Per book index, per page index: grown by the server's indexes, which
    // are checked against the book and page ranges first.
    std::vector<std::vector<Page>> books;
};

State& pS() { return PropSlotValue<State, PROP_SLOT_ITEM>(); }

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }
template <size_t N>
void pBroadcastRecord(uint32_t code, const uint32_t (&record)[N]) {
    // The receivers get the address of an array on the caller's stack, so they must read it during
    // the broadcast and keep no pointer to it.
    pBroadcast(code, reinterpret_cast<uintptr_t>(record), 0);
}

Item* pFind(uint32_t itemId) {
    State& s = pS();
    auto it = s.items.find(itemId);
    return it == s.items.end() ? nullptr : &it->second;
}

// For callers that may only name known items. Getters that accept stale or zero ids use pFind and
// return a default instead.
Item& pGet(uint32_t itemId) {
    Item* item = pFind(itemId);
    ASSERTMSG(item != nullptr, "ItCli: unknown item");
    return *item;
}

Inventory* pInventory(uint32_t inventoryId) {
    State& s = pS();
    auto it = s.inventories.find(inventoryId);
    return it == s.inventories.end() ? nullptr : &it->second;
}

// Null while no own inventory is named, as id 0 stands for none.
Inventory* pOwn() { return pS().ownInventory ? pInventory(pS().ownInventory) : nullptr; }

// The own inventory's bag at an index, null for -1, 16 and above or a missing bag.
Bag* pOwnBag(int32_t bagIndex) {
    Inventory* inv = pOwn();
    if (!inv || bagIndex < 0 || uint32_t(bagIndex) >= ITEM_BAGS) return nullptr;
    Bag& bag = inv->bags[bagIndex];
    return bag.present ? &bag : nullptr;
}

const ItCliModifier* pModifier(const Item& item, uint32_t modifier) {
    for (const ItCliModifier& m : item.modifiers)
        if (m.id == modifier) return &m;
    return nullptr;
}

// Takes the item out of its bag slot and its equip slot.
void pUnplace(Item& item) {
    Inventory* inv = item.owner ? pInventory(item.owner) : nullptr;
    if (inv && item.bag < ITEM_BAGS) {
        Bag& bag = inv->bags[item.bag];
        // The slot is cleared only while it still names this item, so an id written there for
        // another item is not lost. The size test covers a slot index that lies outside the bag.
        if (item.slot < bag.slots.size() && bag.slots[item.slot] == item.info.id)
            bag.slots[item.slot] = 0;
        // The old place is copied into the record before the fields are reset, since receivers
        // need to learn where the item was. The bag field is reset before the broadcast, so a
        // receiver asking for the item's bag already gets none.
        const uint32_t left[] = {item.owner, item.info.id, item.bag, item.slot};
        item.bag = ITEM_BAG_NONE;
        pBroadcastRecord(ITEM_EVENT_ITEM_LEFT, left);
    }
    if (inv && item.equipSlot < ITEM_EQUIP_SLOTS) {
        Equipped& e = inv->equipped[item.equipSlot];
        if (e.itemId == item.info.id) e = Equipped{};
        const uint32_t off[] = {item.owner, item.info.id, item.equipSlot};
        item.equipSlot = ITEM_EQUIP_NONE;
        pBroadcastRecord(ITEM_EVENT_UNEQUIPPED, off);
    }
    // Cleared last because both records above carry the owner.
    item.owner = 0;
}

// The first word is the message number, followed by its fields in the order of the matching
// definition below. Words are pointer-sized because message 112 passes the address of its id
// array; the list lives only until CharMsgSend returns.
void pSend(std::initializer_list<uintptr_t> words) {
    CharMsgSend(std::data(words), uint32_t(words.size()));
}

// ---- Message definitions ----------------------------------------------------------------

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc PageText = MsgField(MSG_FIELD_STRING, ITEM_PAGE_TEXT_CHARS, 1);

// Each definition starts with the message number and then lists the fields in sending order. A
// changed field list needs the same change in the pSend call that carries this number.
constexpr MsgDef k107[] = {107, U32};
constexpr MsgDef k108[] = {108, U32, U32, U32};
constexpr MsgDef k109[] = {109, U32, U32, U32, U32};
constexpr MsgDef k111[] = {111, U32};
// ItCliDyeItem fills these last two fields with the number of dyes and the address of their ids.
constexpr MsgDef k112[] = {112, U32, MsgField(MSG_FIELD_COUNT, 4, 2),
                           MsgField(MSG_FIELD_VARBLOCK, 16)};
constexpr MsgDef k113[] = {113, U32, U32};
constexpr MsgDef k114[] = {114, U32, U32};
constexpr MsgDef k115[] = {115, U32, U32};
constexpr MsgDef k120[] = {120, U32, U32, U32};
constexpr MsgDef k121[] = {121, U32};
constexpr MsgDef k122[] = {122, U32, U32};
constexpr MsgDef k123[] = {123, U32, U32, U32, U32};
constexpr MsgDef k125[] = {125, U32, U32, U32};
constexpr MsgDef k126[] = {126};
constexpr MsgDef k127[] = {127};
constexpr MsgDef k128[] = {128};
constexpr MsgDef k129[] = {129, U32};
constexpr MsgDef k130[] = {130, U32, U32};
constexpr MsgDef k131[] = {131, U32, U32, U32};
constexpr MsgDef k132[] = {132, U32};
// Owner, PvP item, upgrade count, three upgrade slots, dye, slot, final word.
constexpr MsgDef k133[] = {133, U32, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef k134[] = {134, U32, U32};
constexpr MsgDef k135[] = {135};
constexpr MsgDef k136[] = {136};
constexpr MsgDef k138[] = {138, U32, U32};
constexpr MsgDef k139[] = {139, U32};

constexpr MsgDef kR13A[] = {0x13A, U32};
constexpr MsgDef kR13B[] = {0x13B, U32, U32};
// ItCliOnBookPage reads the fields in exactly this order: book, page, four texts.
constexpr MsgDef kR13C[] = {0x13C, U32, U32, PageText, PageText, PageText, PageText};

#define IT_DEF(d) d, uint32_t(std::size(d))
const MsgSendEntry kSend[] = {
    {IT_DEF(k107)}, {IT_DEF(k108)}, {IT_DEF(k109)}, {IT_DEF(k111)}, {IT_DEF(k112)}, {IT_DEF(k113)},
    {IT_DEF(k114)}, {IT_DEF(k115)}, {IT_DEF(k120)}, {IT_DEF(k121)}, {IT_DEF(k122)}, {IT_DEF(k123)},
    {IT_DEF(k125)}, {IT_DEF(k126)}, {IT_DEF(k127)}, {IT_DEF(k128)}, {IT_DEF(k129)}, {IT_DEF(k130)},
    {IT_DEF(k131)}, {IT_DEF(k132)}, {IT_DEF(k133)}, {IT_DEF(k134)}, {IT_DEF(k135)}, {IT_DEF(k136)},
    {IT_DEF(k138)}, {IT_DEF(k139)}};
const MsgRecvEntry kRecv[] = {{IT_DEF(kR13A), ItCliOnSound},
                              {IT_DEF(kR13B), ItCliOnItemWord},
                              {IT_DEF(kR13C), ItCliOnBookPage}};
#undef IT_DEF

// A text field of the packed form: at most chars characters, cut at the
// first 0 (the field may come without one).
std::u16string pText(ByteReader& r, uint32_t chars) {
    std::u16string out;
    bool ended = false;
    // The loop reads all chars characters even after the terminator, so that the reader stands at
    // the next field when it ends. For 'a', 'b', 0, 'x' the result is "ab", yet four characters
    // are consumed.
    for (uint32_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(r.U16());
        ended = ended || c == 0;
        if (!ended) out.push_back(c);
    }
    return out;
}

}  // namespace

// Registers this module's own messages first and then those of the server and crafting parts, so
// one call covers the item messages of all three.
void ItCliRegister() {
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kRecv, uint32_t(std::size(kRecv)));
    ItCliServerRegister();
    ItCliCraftMsgRegister();
}

void ItCliShutdown() { PropSlotDelete<State, PROP_SLOT_ITEM>(); }

// ---- Items ------------------------------------------------------------------------------

void ItCliItemSet(const ItCliItemInfo* info) {
    ASSERT(info != nullptr);
    if (info->id == 0) {
        LogPrintfA(kLogError, "ItCli: item without id ignored");
        return;
    }
    State& s = pS();
    // try_emplace keeps an existing item, so a repeated id replaces the description and modifiers
    // while owner, bag, slot and equip slot stay as they were.
    auto [it, added] = s.items.try_emplace(info->id);
    Item& item = it->second;
    item.info = *info;
    // A null array counts as empty whatever modifierCount says.
    item.modifiers.assign(info->modifiers,
                          info->modifiers + (info->modifiers ? info->modifierCount : 0));
    // The caller's array need not outlive the call: the pointer is dropped and the count is taken
    // from the copy.
    item.info.modifiers = nullptr;
    item.info.modifierCount = uint32_t(item.modifiers.size());
    // Only a replaced item is announced here. A new one has no place yet, and ItCliItemPlace or
    // ItCliItemEquip announces it later.
    if (!added) {
        const uint32_t rec[] = {info->id};
        pBroadcastRecord(ITEM_EVENT_ITEM_CHANGED, rec);
    }
}

void ItCliItemSetCraft(uint32_t itemId, uint32_t constIndex, uint32_t craftUnits) {
    Item* item = pFind(itemId);
    // ITEM_CONST_NONE itself is accepted and takes the row away; ItCliItemGetCraftUnits then
    // returns 0 whatever units are stored.
    if (!item || constIndex > ITEM_CONST_NONE || craftUnits > 0xFF) {
        LogPrintfA(kLogError, "ItCli: row %u and %u units of item %u ignored", constIndex,
                   craftUnits, itemId);
        return;
    }
    item->info.constIndex = constIndex;
    item->info.craftUnits = craftUnits;
    const uint32_t rec[] = {itemId};
    pBroadcastRecord(ITEM_EVENT_ITEM_CHANGED, rec);
}

// Decides from local data whether one item may be applied to another: the applied item must be of
// type 8 and differ from the target. If its modifier 603 names type 5, for example, only targets
// of type 5 pass, and whether they are equippable is not asked.
uint32_t ItCliItemCanApply(uint32_t targetId, uint32_t appliedId) {
    constexpr uint32_t kTypeApplied = 8;
    const Item* target = pFind(targetId);
    const Item* applied = pFind(appliedId);
    if (!target || !applied || target == applied || applied->info.data.type != kTypeApplied)
        return 0;
    // An applied item names the type it fits by modifier 603; without one it
    // fits whatever can be equipped.
    const uint32_t fits = ItCliItemGetModifier603(appliedId);
    if (fits != ITEM_TYPE_NONE) return target->info.data.type == fits ? 1 : 0;
    return ItCliItemIsEquippable(targetId);
}

void ItCliItemRemove(uint32_t itemId) {
    Item* item = pFind(itemId);
    if (!item) return;
    // Must come before the erase: it needs the item's fields to empty its slot, which would
    // otherwise go on naming an id that no longer exists.
    pUnplace(*item);
    pS().items.erase(itemId);
}

uint32_t ItCliItemExists(uint32_t itemId) { return pFind(itemId) ? 1u : 0u; }

// The pointer leads into the stored item: ItCliItemSet overwrites the data in place, and
// ItCliItemRemove ends its life.
const ItCliItemData* ItCliItemGetData(uint32_t itemId) { return &pGet(itemId).info.data; }

uint32_t ItCliItemGetQuantity(uint32_t itemId) {
    const Item* item = pFind(itemId);
    // An unknown item and a stored quantity of 0 both read as 1, so callers can treat each id as
    // at least one piece.
    return item && item->info.quantity ? item->info.quantity : 1u;
}
uint32_t ItCliItemGetKind(uint32_t itemId) { return pGet(itemId).info.kind; }
uint32_t ItCliItemGetWord17(uint32_t itemId) { return pGet(itemId).info.word17; }
uint32_t ItCliItemGetByte76(uint32_t itemId) { return pGet(itemId).info.byte76; }
uint32_t ItCliItemGetConstIndex(uint32_t itemId) {
    const Item* item = pFind(itemId);
    return item ? item->info.constIndex : ITEM_CONST_NONE;
}
uint32_t ItCliItemGetCraftUnits(uint32_t itemId) {
    const Item* item = pFind(itemId);
    // Units mean something only together with a row, so an item without one reports 0.
    return item && item->info.constIndex != ITEM_CONST_NONE ? item->info.craftUnits : 0u;
}
uint32_t ItCliItemGetProfession(uint32_t itemId) {
    const Item* item = pFind(itemId);
    return item ? item->info.profession : ITEM_PROFESSION_NONE;
}
uint32_t ItCliItemGetMaterial(uint32_t itemId) {
    const Item* item = pFind(itemId);
    // Any value at or above ITEM_MATERIAL_NONE is folded into it, which leaves callers a single
    // value to test.
    return item && item->info.material < ITEM_MATERIAL_NONE ? item->info.material
                                                            : ITEM_MATERIAL_NONE;
}
// Returns bit 2 of the flags as 0 or 1: flags 0x6 give 1, flags 0x3 give 0.
uint32_t ItCliItemHasFlag4(uint32_t itemId) { return (pGet(itemId).info.data.flags >> 2) & 1; }
uint32_t ItCliItemIsCustomized(uint32_t itemId) { return pGet(itemId).info.customized ? 1u : 0u; }
uint32_t ItCliItemIsInUse(uint32_t itemId) { return pGet(itemId).info.inUse; }
uint32_t ItCliItemCanCustomize(uint32_t itemId) {
    const ItCliItemInfo& i = pGet(itemId).info;
    return !i.customized && i.byte75 <= 1 && i.word10 < 128 ? 1u : 0u;
}

// Answers only for items that are complete and not hidden. Otherwise it returns 0 and sets the
// type to 0, so the return value is what tells a failure from a real type 0.
uint32_t ItCliItemGetType(uint32_t itemId, uint32_t* type) {
    const Item* item = pFind(itemId);
    const bool ok = item && item->info.complete && !item->info.hidden;
    if (type) *type = ok ? item->info.typeWord : 0;
    return ok ? 1u : 0u;
}

uint32_t ItCliItemHasModifier(uint32_t itemId, uint32_t modifier) {
    return pModifier(pGet(itemId), modifier) ? 1u : 0u;
}

// The return value separates a modifier whose value is 0 from a missing one, as the value written
// is 0 in both cases.
uint32_t ItCliItemGetModifierById(uint32_t itemId, uint32_t modifier, int32_t* value) {
    const ItCliModifier* m = pModifier(pGet(itemId), modifier);
    if (value) *value = m ? m->value : 0;
    return m ? 1u : 0u;
}

uint32_t ItCliItemGetModifierValue(uint32_t itemId) {
    const ItCliModifier* m = pModifier(pGet(itemId), ITEM_MOD_VALUE);
    return m ? uint32_t(m->value) : 8u;
}

uint32_t ItCliItemGetModifier603(uint32_t itemId) {
    const Item& item = pGet(itemId);
    // Items of other types may carry the modifier too, but it is read only for type 8, the type
    // that ItCliItemCanApply accepts as applied item.
    if (item.info.data.type != 8) return ITEM_TYPE_NONE;
    const ItCliModifier* m = pModifier(item, ITEM_MOD_603);
    return m ? uint32_t(m->value) : ITEM_TYPE_NONE;
}

uint32_t ItCliItemGetUnlockPrice(uint32_t itemId) {
    const ItCliModifier* m = pModifier(pGet(itemId), ITEM_MOD_UNLOCK_PRICE);
    return m ? uint32_t(m->value) : 0u;
}

namespace {
// Builds a key that is equal for items of the same type and file: type 2 with file id 0x01234567
// gives 0x02234567, since only the low 24 bits of the file id fit below the type. The variant flag
// sorts items into two groups, and an item asked for in the wrong group yields 0, so a given item
// has a key through only one of the two public getters.
uint32_t pItMatchKey(uint32_t itemId, uint32_t* key, bool variant) {
    if (key) *key = 0;
    const Item* item = pFind(itemId);
    if (!item || !item->info.complete) return 0;
    const bool isVariant = (item->info.data.flags & ITEM_FLAG_MATCH_VARIANT) != 0;
    if (isVariant != variant) return 0;
    if (key) *key = (uint32_t(item->info.data.type) << 24) | (item->info.data.fileId & 0xFFFFFFu);
    return 1;
}
}  // namespace

uint32_t ItCliItemGetMatchKey(uint32_t itemId, uint32_t* key) {
    return pItMatchKey(itemId, key, false);
}
uint32_t ItCliItemGetMatchKeyVariant(uint32_t itemId, uint32_t* key) {
    return pItMatchKey(itemId, key, true);
}

// An item without the dye modifier returns ITEM_DYE_COLORS but writes 0 to out, so only the return
// value shows that no dye is stored.
int32_t ItCliItemGetDyeColors(uint32_t itemId, uint32_t* out) {
    const Item& item = pGet(itemId);
    ASSERTMSG(item.info.complete && out != nullptr, "ItCli: dye colours of an incomplete item");
    const ItCliModifier* m = pModifier(item, ITEM_MOD_DYE);
    *out = m ? uint32_t(m->value) : 0u;
    return m ? m->value : int32_t(ITEM_DYE_COLORS);
}

uint32_t ItCliItemGetBookIndex(uint32_t itemId) {
    const Item& item = pGet(itemId);
    ASSERTMSG(item.info.complete, "ItCli: book index of an incomplete item");
    const ItCliModifier* m = pModifier(item, ITEM_MOD_BOOK);
    // The unsigned comparison turns a negative value into a large one, so it too ends as
    // ITEM_BOOKS, meaning no book.
    return m && uint32_t(m->value) < ITEM_BOOKS ? uint32_t(m->value) : ITEM_BOOKS;
}

uint32_t ItCliItemGetPageMask(uint32_t itemId) {
    const Item& item = pGet(itemId);
    ASSERTMSG(item.info.complete, "ItCli: page mask of an incomplete item");
    const ItCliModifier* m = pModifier(item, ITEM_MOD_PAGES);
    // Keeps one bit for each possible page, the lowest for page 0, and drops higher bits of the
    // modifier so that no page beyond the range appears.
    return m ? uint32_t(m->value) & ((1u << ITEM_BOOK_PAGES) - 1) : 0u;
}

// ---- Inventories, bags, equipment --------------------------------------------------------

void ItCliInventorySet(uint32_t inventoryId, uint32_t own) {
    if (inventoryId == 0) {
        LogPrintfA(kLogError, "ItCli: inventory without id ignored");
        return;
    }
    State& s = pS();
    // An inventory that already exists keeps its contents, so repeating the call only serves to
    // mark it as the player's own. A zero own argument does not take that mark away.
    s.inventories.try_emplace(inventoryId);
    if (own) s.ownInventory = inventoryId;
}

uint32_t ItCliGetInventoryId() { return pS().ownInventory; }
uint32_t ItCliHasInventory() { return pOwn() ? 1u : 0u; }

// Creates a bag or changes the size and identity of an existing one, keeping the items in the
// slots that remain. New slots start empty.
void ItCliBagSet(uint32_t inventoryId, uint32_t bagIndex, uint32_t bagId, uint32_t bagItemId,
                 uint32_t slotCount) {
    Inventory* inv = pInventory(inventoryId);
    if (!inv || bagIndex >= ITEM_BAGS || slotCount > kBagSlotsMax) {
        LogPrintfA(kLogError, "ItCli: bag %u of inventory %u (%u slots) ignored", bagIndex,
                   inventoryId, slotCount);
        return;
    }
    Bag& bag = inv->bags[bagIndex];
    // Items beyond a shrunk bag's end leave it.
    for (uint32_t slot = slotCount; slot < bag.slots.size(); ++slot)
        if (Item* item = bag.slots[slot] ? pFind(bag.slots[slot]) : nullptr) pUnplace(*item);
    bag.present = 1;
    bag.id = bagId;
    bag.itemId = bagItemId;
    bag.slots.resize(slotCount, 0);
    const uint32_t rec[] = {inventoryId, bagIndex, bagItemId};
    pBroadcastRecord(ITEM_EVENT_BAG_ADDED, rec);
}

void ItCliBagRemove(uint32_t inventoryId, uint32_t bagIndex) {
    Inventory* inv = pInventory(inventoryId);
    if (!inv || bagIndex >= ITEM_BAGS || !inv->bags[bagIndex].present) return;
    // pUnplace zeroes slots of the live bag and broadcasts while the loop runs, so the loop walks
    // a copy.
    const std::vector<uint32_t> held = inv->bags[bagIndex].slots;
    for (uint32_t id : held)
        if (Item* item = id ? pFind(id) : nullptr) pUnplace(*item);
    // The items are already out at this point, so resetting the bag strands none of them.
    inv->bags[bagIndex] = Bag{};
    const uint32_t rec[] = {inventoryId, bagIndex};
    pBroadcastRecord(ITEM_EVENT_BAG_REMOVED, rec);
}

// All checks come before the first change, so a refused call leaves the item where it was. An
// occupant of the target slot is unplaced and ends up with no owner until another call places it.
void ItCliItemPlace(uint32_t inventoryId, uint32_t itemId, uint32_t bagIndex, uint32_t slot) {
    Inventory* inv = pInventory(inventoryId);
    Item* item = pFind(itemId);
    if (!inv || !item || bagIndex >= ITEM_BAGS || !inv->bags[bagIndex].present ||
        slot >= inv->bags[bagIndex].slots.size()) {
        LogPrintfA(kLogError, "ItCli: item %u to inventory %u bag %u slot %u ignored", itemId,
                   inventoryId, bagIndex, slot);
        return;
    }
    // Done before the slot is looked at: an item placed again into its own slot empties it here
    // and is then not taken for a previous occupant.
    pUnplace(*item);
    Bag& bag = inv->bags[bagIndex];
    if (Item* previous = bag.slots[slot] ? pFind(bag.slots[slot]) : nullptr) pUnplace(*previous);
    bag.slots[slot] = itemId;
    item->owner = inventoryId;
    item->bag = bagIndex;
    item->slot = slot;
    const uint32_t rec[] = {inventoryId, itemId, bagIndex, slot};
    pBroadcastRecord(ITEM_EVENT_ITEM_PLACED, rec);
}

void ItCliItemEquip(uint32_t inventoryId, uint32_t itemId, uint32_t equipSlot, uint32_t shown) {
    Inventory* inv = pInventory(inventoryId);
    Item* item = pFind(itemId);
    if (!inv || !item || equipSlot >= ITEM_EQUIP_SLOTS) {
        LogPrintfA(kLogError, "ItCli: item %u to equip slot %u of inventory %u ignored", itemId,
                   equipSlot, inventoryId);
        return;
    }
    pUnplace(*item);
    // Runs after the item has left its old place, so an item equipped again into the same slot
    // finds that slot empty, while a different occupant is taken off and announced.
    ItCliItemUnequip(inventoryId, equipSlot);
    inv->equipped[equipSlot] = Equipped{itemId, shown ? 1u : 0u};
    item->owner = inventoryId;
    item->equipSlot = equipSlot;
    const uint32_t rec[] = {inventoryId, itemId, equipSlot, shown ? 1u : 0u};
    pBroadcastRecord(ITEM_EVENT_EQUIPPED, rec);
}

void ItCliItemUnequip(uint32_t inventoryId, uint32_t equipSlot) {
    Inventory* inv = pInventory(inventoryId);
    if (!inv || equipSlot >= ITEM_EQUIP_SLOTS) return;
    const uint32_t id = inv->equipped[equipSlot].itemId;
    if (Item* item = id ? pFind(id) : nullptr) pUnplace(*item);
    // pUnplace already clears the slot for a known item; this also clears an id whose item is no
    // longer stored.
    inv->equipped[equipSlot] = Equipped{};
}

void ItCliGoldSet(uint32_t inventoryId, uint32_t carried, uint32_t stored) {
    Inventory* inv = pInventory(inventoryId);
    if (!inv) return;
    // Each amount is announced only when it changes, and it is stored first so that receivers who
    // ask for the gold get the new value.
    if (inv->goldCarried != carried) {
        inv->goldCarried = carried;
        const uint32_t rec[] = {inventoryId, carried};
        pBroadcastRecord(ITEM_EVENT_GOLD_CARRIED, rec);
    }
    if (inv->goldStored != stored) {
        inv->goldStored = stored;
        const uint32_t rec[] = {inventoryId, stored};
        pBroadcastRecord(ITEM_EVENT_GOLD_STORED, rec);
    }
}

void ItCliWeaponSetSet(uint32_t set, uint32_t weaponId, uint32_t offhandId) {
    if (set >= ITEM_WEAPON_SETS) {
        LogPrintfA(kLogError, "ItCli: weapon set %u ignored", set);
        return;
    }
    pS().weaponSets[set][0] = weaponId;
    pS().weaponSets[set][1] = offhandId;
}

void ItCliActiveWeaponSetSet(uint32_t set) {
    if (set >= ITEM_WEAPON_SETS) {
        LogPrintfA(kLogError, "ItCli: weapon set %u ignored", set);
        return;
    }
    // Unlike gold, the set is announced even when it equals the current one. ItCliWeaponSetSet,
    // which changes a set's contents, announces nothing.
    pS().activeSet = set;
    const uint32_t rec[] = {pS().ownInventory, set};
    pBroadcastRecord(ITEM_EVENT_WEAPON_SET, rec);
}

void ItCliEquipRecordSet(uint32_t inventoryId, const uint32_t words[ITEM_RECORD_WORDS]) {
    Inventory* inv = pInventory(inventoryId);
    // The record holds at most 7 rows of 7 words.
    if (!inv || words[0] > 7) {
        LogPrintfA(kLogError, "ItCli: equipment record of inventory %u ignored", inventoryId);
        return;
    }
    for (uint32_t i = 0; i < ITEM_RECORD_WORDS; ++i) inv->record[i] = words[i];
    inv->hasRecord = 1;
    const uint32_t rec[] = {inventoryId};
    pBroadcastRecord(ITEM_EVENT_RECORD_READY, rec);
}

// The cast turns indexes from 0x80000000 up into negative ones, which pOwnBag rejects, so an
// "absent" index such as 0xFFFFFFFF is answered with 0.
uint32_t ItCliBagExists(uint32_t bagIndex) { return pOwnBag(int32_t(bagIndex)) ? 1u : 0u; }
uint32_t ItCliBagIdOfIndex(uint32_t bagIndex) {
    const Bag* bag = pOwnBag(int32_t(bagIndex));
    return bag ? bag->id : 0u;
}
uint32_t ItCliBagGetItemId(uint32_t bagIndex) {
    const Bag* bag = pOwnBag(int32_t(bagIndex));
    return bag ? bag->itemId : 0u;
}
uint32_t ItCliBagGetItemCount(uint32_t bagIndex) {
    const Bag* bag = pOwnBag(int32_t(bagIndex));
    uint32_t n = 0;
    if (bag)
        for (uint32_t id : bag->slots) n += id != 0;
    return n;
}
uint32_t ItCliBagGetSlotCount(uint32_t bagIndex) {
    const Bag* bag = pOwnBag(int32_t(bagIndex));
    return bag ? uint32_t(bag->slots.size()) : 0u;
}
// Appends empty slots as 0, so into an empty array the position equals the slot number. Slots {7,
// 0, 9} append three entries, while ItCliBagGetItemCount reports 2.
void ItCliBagGetItems(uint32_t bagIndex, Array<uint32_t>* out) {
    ASSERT(out != nullptr);
    if (const Bag* bag = pOwnBag(int32_t(bagIndex)))
        for (uint32_t id : bag->slots) out->Append(id);
}

uint32_t ItCliItemGetBagIndex(uint32_t itemId) {
    const Item* item = pFind(itemId);
    return item ? item->bag : ITEM_BAG_NONE;
}

// Finds the own bag that this item forms, not the bag it lies in; for the latter use
// ItCliItemGetBagIndex. Item id 0 is turned away because bags without a forming item store 0 and
// would match it.
void ItCliItemGetBagInfo(uint32_t itemId, uint32_t* bagIndex, uint32_t* itemCount) {
    *bagIndex = ITEM_BAG_NONE;
    *itemCount = 0;
    Inventory* inv = pOwn();
    if (!inv || itemId == 0) return;
    for (uint32_t i = 0; i < ITEM_BAGS; ++i) {
        const Bag& bag = inv->bags[i];
        if (bag.present && bag.itemId == itemId) {
            *bagIndex = i;
            *itemCount = ItCliBagGetItemCount(i);
            return;
        }
    }
}

uint32_t ItCliItemGetOwner(uint32_t itemId) {
    const Item* item = pFind(itemId);
    return item ? item->owner : 0u;
}

uint32_t ItCliItemGetEquipSlot(uint32_t itemId) {
    const Item* item = pFind(itemId);
    return item ? item->equipSlot : ITEM_EQUIP_NONE;
}

// Gives a single bit for the class of the item's type, class 3 becoming 8, or 0 for a type without
// a class, which ItCliItemIsEquippable takes as not equippable.
uint32_t ItCliItemGetEquipClassMask(uint32_t itemId) {
    const uint32_t cls = ItemNameTypeGetClass(pGet(itemId).info.data.type);
    return cls < ITEM_NAME_CLASS_NONE ? 1u << cls : 0u;
}

uint32_t ItCliItemIsEquippable(uint32_t itemId) {
    // An item lying in bag index 6, the bag ItCliAuxAcceptAll names, does not count as equippable
    // until it leaves that bag.
    return ItCliItemGetEquipClassMask(itemId) != 0 && pGet(itemId).bag != 6 ? 1u : 0u;
}

uint32_t ItCliInventoryGetEquipped(uint32_t inventoryId, uint32_t equipSlot, uint32_t* shown) {
    ASSERTMSG(equipSlot < ITEM_EQUIP_SLOTS, "ItCli: equip slot out of range");
    const Inventory* inv = pInventory(inventoryId);
    const Equipped e = inv ? inv->equipped[equipSlot] : Equipped{};
    if (shown) *shown = e.shown;
    return e.itemId;
}

// Lists bags 0 to 4 first and the equipped items after them, leaving out empty slots. The count is
// the number written and stops at max, so a full buffer does not tell whether more items exist.
void ItCliInventoryGetItems(uint32_t inventoryId, uint32_t max, uint32_t* ids, uint32_t* count) {
    ASSERT(count != nullptr && (ids != nullptr || max == 0));
    *count = 0;
    const Inventory* inv = pInventory(inventoryId);
    if (!inv) return;
    auto add = [&](uint32_t id) {
        if (id && *count < max) ids[(*count)++] = id;
    };
    for (uint32_t b = 0; b < 5; ++b)
        for (uint32_t id : inv->bags[b].slots) add(id);
    for (const Equipped& e : inv->equipped) add(e.itemId);
}

uint32_t ItCliGetGoldCharacter() {
    const Inventory* inv = pOwn();
    return inv ? inv->goldCarried : 0u;
}
uint32_t ItCliGetGoldStorage() {
    const Inventory* inv = pOwn();
    return inv ? inv->goldStored : 0u;
}
uint32_t ItCliGetActiveWeaponSet() { return pS().activeSet; }

void ItCliWeaponSetGetItems(uint32_t set, uint32_t out[2]) {
    ASSERTMSG(set < ITEM_WEAPON_SETS, "ItCli: weapon set out of range");
    out[0] = pS().weaponSets[set][0];
    out[1] = pS().weaponSets[set][1];
}

uint32_t ItCliEquipRecordGet(uint32_t inventoryId, uint32_t out[ITEM_RECORD_WORDS]) {
    const Inventory* inv = pInventory(inventoryId);
    ASSERTMSG(inv != nullptr, "ItCli: equipment record of an unknown inventory");
    // While no record is held the output is all zeros, so words left from before a new request are
    // not mistaken for current ones.
    for (uint32_t i = 0; i < ITEM_RECORD_WORDS; ++i) out[i] = inv->hasRecord ? inv->record[i] : 0;
    return inv->hasRecord;
}

uint32_t ItCliHasPvpEquipment(uint32_t ownerId) {
    const Inventory* inv = pInventory(ownerId);
    return inv ? inv->hasRecord : 0u;
}

uint32_t ItCliGetPvpEquipment(uint32_t ownerId, uint32_t out[ITEM_RECORD_WORDS]) {
    return ItCliEquipRecordGet(ownerId, out);
}

uint32_t ItCliIsValidEquipSet(int32_t index) { return index >= 0 && index < 5 ? 1u : 0u; }

// Walks the own bags in index and slot order and resumes after previousId, so passing each result
// back in lists all matches: with matching items 11, 12, 13 in a row, 0 gives 11 and 11 gives 12.
// If previousId has left the searched bags in between, the walk never resumes and 0 is returned.
uint32_t ItCliFindItemByType(uint32_t type, uint32_t previousId) {
    Inventory* inv = pOwn();
    if (!inv) return 0;
    bool passed = previousId == 0;
    for (const Bag& bag : inv->bags) {
        const Item* former = bag.present && bag.itemId ? pFind(bag.itemId) : nullptr;
        // Only bags of bag kind 1 are searched.
        if (!bag.present || (former && former->info.kind != 1)) continue;
        for (uint32_t id : bag.slots) {
            if (id == 0) continue;
            if (!passed) {
                passed = id == previousId;
                continue;
            }
            const Item* item = pFind(id);
            if (item && item->info.typeWord == type) return id;
        }
    }
    return 0;
}

// ---- Books ---------------------------------------------------------------------------------

uint32_t ItCliBookGetPageRecord(uint32_t bookItemId, uint32_t pageIndex, ItCliPageRecord* out) {
    ASSERT(out != nullptr);
    *out = ItCliPageRecord{};
    const uint32_t book = ItCliItemGetBookIndex(bookItemId);
    const auto& books = pS().books;
    // Covers an item without a book too: its index is ITEM_BOOKS, and the table never grows beyond
    // that many entries.
    if (book >= books.size() || pageIndex >= books[book].size()) return 0;
    const Page& page = books[book][pageIndex];
    if (!page.present) return 0;
    // The caller borrows the stored texts: a later page message can replace or move them, so the
    // pointers are for immediate use.
    for (uint32_t i = 0; i < 4; ++i) out->text[i] = page.text[i].c_str();
    return 1;
}

// ---- Incoming messages -------------------------------------------------------------------

// A message shorter than its fields ends the connection.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "ItCli: message %u shorter than its fields", code);
    return 0;
}

uint32_t ItCliOnSound(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR13A);
    const uint32_t sound = r.U32();
    // The reads are judged together once they are done, and nothing from a short message is used.
    if (!r.Ok()) return pShort(0x13A);
    pBroadcast(ITEM_EVENT_SOUND, sound);
    return 1;
}

uint32_t ItCliOnItemWord(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR13B);
    // Braces evaluate from left to right, so rec[0] is the message's first field, the item id.
    const uint32_t rec[] = {r.U32(), r.U32()};
    if (!r.Ok()) return pShort(0x13B);
    if (!pFind(rec[0])) {
        LogPrintfA(kLogError, "ItCli: word for unknown item %u ignored", rec[0]);
        // An unknown item is no format error: returning 1 drops the message and keeps the
        // connection.
        return 1;
    }
    pBroadcastRecord(ITEM_EVENT_ITEM_WORD, rec);
    return 1;
}

uint32_t ItCliOnBookPage(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kR13C);
    const uint32_t book = r.U32();
    const uint32_t page = r.U32();
    std::u16string texts[4];
    for (std::u16string& text : texts) text = pText(r, ITEM_PAGE_TEXT_CHARS);
    if (!r.Ok()) return pShort(0x13C);
    // The tables grow by these indexes: both are held to their ranges.
    if (book >= ITEM_BOOKS || page >= ITEM_BOOK_PAGES) {
        LogPrintfA(kLogError, "ItCli: page %u of book %u out of range, ignored", page, book);
        return 1;
    }
    auto& books = pS().books;
    // The tables grow only as far as needed: page 5 of book 2 in an empty table makes three books,
    // the last with six pages. The skipped pages keep present at 0 and read as missing.
    if (books.size() <= book) books.resize(book + 1);
    if (books[book].size() <= page) books[book].resize(page + 1);
    Page& rec = books[book][page];
    for (uint32_t i = 0; i < 4; ++i) rec.text[i] = std::move(texts[i]);
    rec.present = 1;
    return 1;
}

// ---- Requests ------------------------------------------------------------------------------

void ItCliSetEquipDye(uint32_t equipSlot, uint32_t dyeColour) {
    ASSERTMSG(equipSlot < ITEM_EQUIP_SLOTS, "ItCli: equip slot out of range");
    ASSERTMSG(dyeColour < ITEM_DYE_COLORS, "ItCli: dye colour out of range");
    pSend({138, equipSlot, dyeColour});
}

void ItCliEquipRecordRequest(uint32_t inventoryId) {
    Inventory* inv = pInventory(inventoryId);
    ASSERTMSG(inv != nullptr, "ItCli: equipment record of an unknown inventory");
    // Cleared before sending, so ItCliHasPvpEquipment reports 0 until ItCliEquipRecordSet delivers
    // the new record and broadcasts ITEM_EVENT_RECORD_READY.
    inv->hasRecord = 0;
    pSend({139, inventoryId});
}

void ItCliRequestPvpEquipment(uint32_t ownerId) { ItCliEquipRecordRequest(ownerId); }

void ItCliSendMsg107(uint32_t bookItemId) {
    ASSERTMSG(ItCliItemExists(bookItemId), "ItCli: unknown book");
    pSend({107, bookItemId});
}

void ItCliSendMsg108(uint32_t bookItemId, uint32_t pageItemId, uint32_t pageIndex) {
    ASSERTMSG(ItCliItemExists(bookItemId) && ItCliItemExists(pageItemId), "ItCli: unknown item");
    pSend({108, bookItemId, pageItemId, pageIndex});
}

void ItCliSendMsg109(uint32_t bookItemId, uint32_t pageIndex, int32_t bagIndex, uint32_t slot) {
    ASSERTMSG(pageIndex < ITEM_BOOK_PAGES, "ItCli: page index out of range");
    uint32_t bagId = 0;
    // Either "no bag" value sends bag id 0, whereas a real index whose bag is missing sends
    // nothing at all.
    if (bagIndex != -1 && bagIndex != int32_t(ITEM_BAG_NONE)) {
        const Bag* bag = pOwnBag(bagIndex);
        if (!bag) return;
        bagId = bag->id;
    }
    pSend({109, bookItemId, pageIndex, bagId, slot});
}

void ItCliItemDestroy(uint32_t itemId) { pSend({111, itemId}); }

void ItCliDyeItem(uint32_t targetId, uint32_t count, const uint32_t* dyeIds) {
    ASSERTMSG(count >= 1 && count <= 4, "ItCli: dye count out of range");
    ASSERTMSG(ItCliItemExists(targetId), "ItCli: unknown item");
    for (uint32_t i = 0; i < count; ++i)
        ASSERTMSG(ItCliItemExists(dyeIds[i]), "ItCli: unknown dye");
    pSend({112, targetId, count, reinterpret_cast<uintptr_t>(dyeIds)});
}

void ItCliBagEquip(uint32_t containerId, int32_t bagIndex) {
    // Shifted by one so that -1 travels as 0 and bag index 0 as 1.
    pSend({113, containerId, uint32_t(bagIndex + 1)});
}

void ItCliItemUseOn(uint32_t appliedId, uint32_t targetId) { pSend({114, appliedId, targetId}); }

void ItCliItemUseOnSkill(uint32_t itemId, uint32_t skillId) {
    ASSERTMSG(ItCliItemExists(itemId), "ItCli: unknown item");
    pSend({115, itemId, skillId});
}

namespace {
// The bag a move goes to: the given one, or for -1 the first of bags 0-4
// with a free slot; null when there is none.
const Bag* pTargetBag(int32_t bagIndex) {
    if (bagIndex != -1) return pOwnBag(bagIndex);
    for (int32_t i = 0; i < 5; ++i) {
        const Bag* bag = pOwnBag(i);
        if (!bag) continue;
        // Only finds a bag with room and does not choose the slot: the caller's slot argument is
        // sent along unchanged.
        for (uint32_t id : bag->slots)
            if (id == 0) return bag;
    }
    return nullptr;
}
// Pointer distance within the own inventory's bag array, so the bag must come from pOwnBag. Both
// callers get theirs through pTargetBag and test it for null first.
uint32_t pBagIndexOf(const Bag* bag) { return uint32_t(bag - pOwn()->bags); }
}  // namespace

uint32_t ItCliItemMoveToBag(uint32_t itemId, int32_t bagIndex, uint32_t slot) {
    const Bag* bag = pTargetBag(bagIndex);
    // A move within the bag the item already lies in is not sent and returns 0, as does a move for
    // which no bag is found.
    if (!bag || ItCliItemGetBagIndex(itemId) == pBagIndexOf(bag)) return 0;
    pSend({120, itemId, bag->id, slot});
    return 1;
}

void ItCliAuxAcceptAll() {
    const Bag* bag = pOwnBag(6);
    // The message goes out even without that bag, carrying 0 as its id.
    pSend({121, bag ? bag->id : 0u});
}

void ItCliBagSwap(uint32_t bagA, uint32_t bagB) {
    const Bag* a = pOwnBag(int32_t(bagA));
    if (!a) return;
    const Bag* b = pOwnBag(int32_t(bagB));
    // The first bag must exist, while a missing second one is sent as 0.
    pSend({122, a->id, b ? b->id : 0u});
}

uint32_t ItCliItemSplitToBag(uint32_t itemId, uint32_t count, int32_t bagIndex, uint32_t slot) {
    const Bag* bag = pTargetBag(bagIndex);
    if (!bag || ItCliItemGetBagIndex(itemId) == pBagIndexOf(bag) ||
        ItCliItemGetQuantity(itemId) < count)
        return 0;
    pSend({123, itemId, count, bag->id, slot});
    return 1;
}

void ItCliSalvageStart(uint32_t kitId, uint32_t ownerId, uint32_t targetId) {
    // The message carries the owner before the kit, unlike the parameter order.
    pSend({125, ownerId, kitId, targetId});
}
void ItCliSendMsg126() { pSend({126}); }

uint32_t ItCliItemGetPvpIndex(uint32_t itemId) {
    constexpr uint32_t kPvpItemFlag = 1u << 28, kPvpItemRows = 340;
    if (!ItCliItemExists(itemId)) return 0;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    if (!(data->flags & kPvpItemFlag) || !data->fileId) return 0;
    // Rows are searched from 1 because 0 is the answer for "no row", which is also returned for
    // unknown items and items without the flag.
    for (uint32_t row = 1; row < kPvpItemRows; ++row)
        if (ConstItemPvpGetItem(row)->words[0] == data->fileId) return row;
    return 0;
}

// Checks its arguments and then sends message 133 with a fixed set of three upgrade words. With
// two upgrades the third word is 0, and upgradeCount tells how many of them count.
uint32_t ItCliPvpItemCreate(uint32_t ownerId, uint32_t pvpItem, uint32_t upgradeCount,
                            const uint32_t* upgrades, uint32_t dyeColour, uint32_t equipSlot,
                            uint32_t finalWord) {
    constexpr uint32_t kItems = 340, kUpgrades = 390;
    bool ok = pvpItem < kItems && upgradeCount <= ITEM_PVP_UPGRADES_MAX &&
              (upgradeCount == 0 || upgrades) && equipSlot <= ITEM_EQUIP_NONE &&
              (finalWord == 0 || finalWord == 255);
    uint32_t u[ITEM_PVP_UPGRADES_MAX] = {};
    // Testing ok first keeps the loop from reading a null array or writing past u when the checks
    // above have failed.
    for (uint32_t i = 0; ok && i < upgradeCount; ++i) {
        ok = upgrades[i] < kUpgrades;
        u[i] = upgrades[i];
    }
    if (!ok) {
        LogPrintfA(kLogError, "ItCli: PvP item %u with %u upgrades, slot %u, %u refused", pvpItem,
                   upgradeCount, equipSlot, finalWord);
        return 0;
    }
    pSend({133, ownerId, pvpItem, upgradeCount, u[0], u[1], u[2], dyeColour, equipSlot, finalWord});
    return 1;
}
void ItCliSendMsg127() { pSend({127}); }
void ItCliSendMsg128() { pSend({128}); }
void ItCliSalvageChoose(uint32_t option) {
    ASSERTMSG(option <= 2, "ItCli: salvage option out of range");
    pSend({129, option});
}
void ItCliGoldMove(uint32_t carried, uint32_t stored) { pSend({130, carried, stored}); }

void ItCliBagItemMove(uint32_t bagItemId, int32_t bagIndex, uint32_t slot) {
    uint32_t formed = 0, count = 0;
    ItCliItemGetBagInfo(bagItemId, &formed, &count);
    // Only an item that currently forms one of the own bags may be moved this way, so an ordinary
    // item stops here.
    ASSERTMSG(formed != ITEM_BAG_NONE, "ItCli: the item forms no bag");
    const Bag* bag = pOwnBag(bagIndex);
    // The slot is sent one higher, slot 0 as 1, and a target index without a bag is sent as id 0.
    pSend({131, bagItemId, bag ? bag->id : 0u, slot + 1});
}

void ItCliItemUse(uint32_t itemId) { pSend({132, itemId}); }
void ItCliItemApplyQuery(uint32_t ownerId, uint32_t itemId) { pSend({134, ownerId, itemId}); }
void ItCliSendMsg135() { pSend({135}); }
void ItCliSendMsg136() { pSend({136}); }
