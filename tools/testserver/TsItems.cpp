/*
 * Builds the item messages sent to the client, with a table of their field layouts, and keeps the
 * player's inventory in step with them. On entry the whole inventory is sent once. After that
 * OnRequest decodes each item, trade or gold request, and the method it calls checks it, changes
 * m_inv and sends the messages that show the change. A refused request leaves the inventory as it
 * was. Bags have both an index, which items store, and an id, which requests use. An equipSlot
 * below 9 means worn, and a bag of 16 or more means in no bag.
 */
#include "TsItems.h"

#include <cmath>
#include <cstdio>

namespace {

using F = TsField;
// Shorthand for one plain value field, so that the layouts in TsItemsToClient stay readable.
TsFieldDef V() { return {F::Value}; }

// Fixes the size of the modifier block in message 0x283: 16 entries of 8 bytes make 128 bytes,
// however many are used.
constexpr uint32_t kModifiersMax = 16;
// The layout table and TsItemsRecordMsg share these text limits, so a change here alters both
// together.
constexpr uint32_t kNameChars = 64, kDescriptionChars = 256;
constexpr uint32_t kVendorGoodsMax = 256;
constexpr uint32_t kStackable = 0x80000;  // the item flag of stacks
// Checked when a sale adds gold. Request 130 tests the same 100000 as a literal, so the two must
// be changed together.
constexpr uint32_t kGoldCarriedMax = 100000;
constexpr uint32_t kPiecesMax = 250;  // pieces of one purchase or sale

std::string pHex(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%x", code);
    return buf;
}

// For log text only. Each UTF-16 unit outside ASCII becomes one '?', so a character made of a
// surrogate pair gives two.
std::string pAscii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? char(c) : '?');
    return out;
}

}  // namespace

// Each entry is a message code and its fields in wire order. The builders below write their fields
// in this same order, so a field added or moved here must be changed in its builder too.
std::vector<TsMessageDef> TsItemsToClient() {
    return {
        {0x280, {V(), V()}},
        {0x281, {V(), V(), V(), V(), V()}},
        {0x282, {V(), V()}},
        // Id, file, type, dye count, colour, value, flags, quantity, kind,
        // profession, material, type word; up to 16 modifiers of 8 bytes;
        // the name and the description.
        {0x283,
         {V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          V(),
          {F::Count, kModifiersMax, 3},
          {F::Bytes},
          {F::Text, kNameChars},
          {F::Text, kDescriptionChars}}},
        {0x284, {V(), V(), V(), V()}},
        {0x285, {V(), V(), V(), V()}},
        {0x286, {V(), V()}},
        {0x287, {V()}},
        {0x288, {V(), V(), V()}},
        {0x289, {V(), V(), V()}},
        {0x28a, {V()}},
        {0x28b, {V(), V(), V()}},
        {0x28c, {V(), V(), V(), V()}},
        {0x28d, {V(), {F::Count, kVendorGoodsMax, 2}, {F::Bytes}}},
        {0x28e, {V()}},
        {0x28f, {V(), V()}},
        {0x290, {V(), V()}},
        {0x291, {V(), V(), V()}},
    };
}

TsPack TsItemsInventoryMsg(uint32_t inventory, uint32_t own) {
    TsPack m(0x280);
    m.Value(inventory).Value(own);
    return m;
}

TsPack TsItemsBagMsg(uint32_t inventory, const TsItemsBag& bag) {
    TsPack m(0x281);
    m.Value(inventory).Value(bag.index).Value(bag.id).Value(bag.itemId).Value(bag.slots);
    return m;
}

TsPack TsItemsBagRemovedMsg(uint32_t inventory, uint32_t bag) {
    TsPack m(0x282);
    m.Value(inventory).Value(bag);
    return m;
}

// Used both for a new item and for a changed one: Take, Sell and Split send the full record again
// under the same id when a quantity changes.
TsPack TsItemsRecordMsg(const TsItemsItem& i) {
    TsPack m(0x283);
    m.Value(i.id).Value(i.fileId).Value(i.type).Value(i.dyeCount).Value(i.colour).Value(i.value);
    m.Value(i.flags).Value(i.quantity).Value(i.kind).Value(i.profession).Value(i.material);
    m.Value(i.typeWord);
    // The count is of modifiers; room for all 16 follows, each {id, value}.
    m.Value(uint32_t(i.modifiers.size()));
    // The block starts zeroed and is sent at full size, so unused entries go out as zeros and the
    // count before it says how many are real.
    std::vector<uint8_t> block(8 * kModifiersMax, 0);
    for (size_t k = 0; k < i.modifiers.size() && k < kModifiersMax; ++k)
        for (uint32_t b = 0; b < 4; ++b) {
            // Little-endian, independent of the host. Id 606 is 0x25e, so its four bytes are 5e 02
            // 00 00.
            block[8 * k + b] = uint8_t(i.modifiers[k].id >> (8 * b));
            // The value is signed; casting to unsigned before the shift keeps the bit pattern of a
            // negative number.
            block[8 * k + 4 + b] = uint8_t(uint32_t(i.modifiers[k].value) >> (8 * b));
        }
    m.Fixed(block.data(), uint32_t(block.size()));
    m.Text(i.name, kNameChars).Text(i.description, kDescriptionChars);
    return m;
}

// Here bag is the index of the bag, not its id, while the client's move requests name the bag by
// id.
TsPack TsItemsPlacedMsg(uint32_t inventory, uint32_t item, uint32_t bag, uint32_t slot) {
    TsPack m(0x284);
    m.Value(inventory).Value(item).Value(bag).Value(slot);
    return m;
}

TsPack TsItemsEquippedMsg(uint32_t inventory, uint32_t item, uint32_t slot, uint32_t shown) {
    TsPack m(0x285);
    m.Value(inventory).Value(item).Value(slot).Value(shown);
    return m;
}

TsPack TsItemsUnequippedMsg(uint32_t inventory, uint32_t slot) {
    TsPack m(0x286);
    m.Value(inventory).Value(slot);
    return m;
}

TsPack TsItemsRemovedMsg(uint32_t item) {
    TsPack m(0x287);
    m.Value(item);
    return m;
}

TsPack TsItemsGoldMsg(uint32_t inventory, uint32_t carried, uint32_t stored) {
    TsPack m(0x288);
    m.Value(inventory).Value(carried).Value(stored);
    return m;
}

TsPack TsItemsWeaponSetMsg(uint32_t set, uint32_t weapon, uint32_t offhand) {
    TsPack m(0x289);
    m.Value(set).Value(weapon).Value(offhand);
    return m;
}

TsPack TsItemsActiveSetMsg(uint32_t set) {
    TsPack m(0x28a);
    m.Value(set);
    return m;
}

// Tells what an agent is seen to wear, apart from the inventory message 0x285. Item 0 stands for
// nothing worn; see SendWorn.
TsPack TsItemsAgentEquipMsg(uint32_t agent, uint32_t slot, uint32_t item) {
    TsPack m(0x28b);
    m.Value(agent).Value(slot).Value(item);
    return m;
}

TsPack TsItemsVendorOpenMsg(uint32_t kind, uint32_t agent, uint32_t word, uint32_t open) {
    TsPack m(0x28c);
    m.Value(kind).Value(agent).Value(word).Value(open);
    return m;
}

// Carries ids only, in a block of fixed size: 256 ids of 4 bytes, 1024 bytes, zero after the last
// one. The records of the goods must be sent first, as OpenMerchant does.
TsPack TsItemsVendorItemsMsg(uint32_t kind, const std::vector<uint32_t>& ids) {
    TsPack m(0x28d);
    m.Value(kind).Value(uint32_t(ids.size()));
    std::vector<uint8_t> block(4 * kVendorGoodsMax, 0);
    for (size_t k = 0; k < ids.size() && k < kVendorGoodsMax; ++k)
        for (uint32_t b = 0; b < 4; ++b) block[4 * k + b] = uint8_t(ids[k] >> (8 * b));
    m.Fixed(block.data(), uint32_t(block.size()));
    return m;
}

TsPack TsItemsVendorDoneMsg(uint32_t type) {
    TsPack m(0x28e);
    m.Value(type);
    return m;
}

TsPack TsItemsVendorFailedMsg(uint32_t type, uint32_t result) {
    TsPack m(0x28f);
    m.Value(type).Value(result);
    return m;
}

TsPack TsItemsStoragePanesMsg(uint32_t inventory, uint32_t panes) {
    TsPack m(0x290);
    m.Value(inventory).Value(panes);
    return m;
}

TsPack TsItemsStorageOpenMsg(uint32_t agent, uint32_t materials, uint32_t extraPane) {
    TsPack m(0x291);
    m.Value(agent).Value(materials).Value(extraPane);
    return m;
}

// The goods are templates: Buy copies one and gives the copy a new id, so these ids never enter
// the inventory by a purchase. The flag kStackable decides whether a purchase of several makes one
// stack or separate items.
TsItemsMerchant TsItemsMerchantGoods(uint32_t agent, uint32_t answer) {
    constexpr uint32_t kModel = 0x3480;
    auto good = [](uint32_t id, uint32_t file, uint32_t type, uint32_t value, uint32_t flags,
                   const char16_t* name, std::vector<TsItemsModifier> mods) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = type;
        i.typeWord = type;
        i.value = value;
        i.flags = flags;
        i.name = name;
        i.modifiers = std::move(mods);
        // The value goes last, after the good's own modifiers. It is the price of one piece when
        // sold; Buy charges twice as much, so the Steel Axe of value 60 costs 120 and sells for
        // 60.
        i.modifiers.push_back({606, int32_t(value)});
        return i;
    };
    TsItemsMerchant m;
    m.agent = agent;
    m.answer = answer;
    // Modifier 587 packs two numbers: 8 | 14 << 16 is 917512, with the minimum 8 in the low half
    // and the maximum 14 in the high half. The shift binds before the or, so no brackets are
    // needed.
    m.goods = {
        good(0x4a01, kModel + 10, 9, 5, kStackable, u"Healing Draught", {{601, 50}}),
        good(0x4a02, kModel + 9, 11, 2, kStackable, u"Iron Ingot", {}),
        good(0x4a03, kModel + 7, 2, 60, 0, u"Steel Axe", {{587, 8 | 14 << 16}, {602, 5}}),
        good(0x4a04, kModel + 4, 16, 15, 0, u"Leather Cap", {{600, 10}}),
    };
    m.goods[1].description = u"Crafting material";
    // The storage answer is the number after the merchant's, so the two choices of the same
    // dialogue never match the same request.
    m.storageAnswer = answer + 1;
    TsItemsItem cloth = good(0x4a11, kModel + 12, 11, 3, kStackable, u"Bolt of Cloth", {});
    cloth.description = u"Crafting material";
    cloth.quantity = 12;
    // Bag 7 is the index OpenStorage gives to the first storage pane. The item enters the
    // inventory only when storage is first opened.
    cloth.bag = 7;
    cloth.slot = 0;
    m.stored = {cloth};
    return m;
}

// Builds the inventory in order: bags, items, then modifiers and quantities found by id or
// position, and last the items that form the bags. Steps that use a position rely on the order of
// the item list.
TsItemsInventory TsItemsStarting(uint32_t inventory) {
    TsItemsInventory inv;
    inv.id = inventory;
    // The backpack (bag 0, no item forms it) and three bags, each formed by
    // an item of kind 1 that lies in no slot.
    inv.bags = {{0, 0x5000, 0, 20},
                {1, 0x5001, 0x4101, 10},
                {2, 0x5002, 0x4102, 15},
                {3, 0x5003, 0x4103, 15}};
    // Item models of the local world's content set (tools/mdlbuild items):
    // each with its picture for the interface.
    constexpr uint32_t kModel = 0x3480;
    auto item = [](uint32_t id, uint32_t file, uint32_t type, uint32_t value, const char16_t* name,
                   const char16_t* description) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = type;
        i.typeWord = type;
        i.value = value;
        i.name = name;
        i.description = description;
        i.modifiers = {{606, int32_t(value)}};
        return i;
    };
    auto equipped = [](TsItemsItem i, uint32_t slot) {
        i.equipSlot = slot;
        return i;
    };
    auto in = [](TsItemsItem i, uint32_t bag, uint32_t slot) {
        i.bag = bag;
        i.slot = slot;
        return i;
    };
    // Positions in this list matter: entries 0 and 7 are the axes armed below, and entries 9 and
    // 11 are the ingots and planks given quantities. Insert new items at the end or adjust those
    // indexes.
    inv.items = {
        equipped(item(0x4001, kModel + 0, 2, 40, u"Iron Axe", u"Slashing damage 6-12"), 0),
        equipped(item(0x4002, kModel + 1, 12, 30, u"Round Shield", u"Armor 8"), 1),
        equipped(item(0x4003, kModel + 2, 7, 25, u"Leather Vest", u"Armor 15"), 2),
        equipped(item(0x4004, kModel + 3, 19, 20, u"Leather Leggings", u"Armor 15"), 3),
        equipped(item(0x4005, kModel + 4, 16, 15, u"Leather Cap", u"Armor 15"), 4),
        equipped(item(0x4006, kModel + 5, 4, 15, u"Leather Boots", u"Armor 15"), 5),
        equipped(item(0x4007, kModel + 6, 13, 15, u"Leather Gloves", u"Armor 15"), 6),
        in(item(0x4011, kModel + 7, 2, 60, u"Steel Axe", u"Slashing damage 8-14"), 0, 0),
        in(item(0x4012, kModel + 8, 12, 45, u"Tower Shield", u"Armor 12"), 0, 1),
        in(item(0x4013, kModel + 9, 11, 2, u"Iron Ingot", u"Crafting material"), 0, 2),
        in(item(0x4014, kModel + 10, 9, 5, u"Healing Draught", u"Restores 50 Health"), 1, 0),
        in(item(0x4015, kModel + 11, 11, 1, u"Wood Plank", u"Crafting material"), 2, 0),
        in(item(0x4016, kModel + 12, 11, 3, u"Bolt of Cloth", u"Crafting material"), 3, 0),
    };
    // What the item client names in the tooltips: damage (587, minimum and
    // maximum in the low and high halves), armour (600), health restored
    // (601), the level required (602) and the value in gold (606); the
    // description keeps what no modifier says.
    struct Described {
        uint32_t id;
        std::vector<TsItemsModifier> modifiers;
        const char16_t* description;
    };
    const Described described[] = {
        {0x4001, {{587, 6 | 12 << 16}}, u""},
        {0x4002, {{600, 8}}, u""},
        {0x4003, {{600, 15}}, u""},
        {0x4004, {{600, 12}}, u""},
        {0x4005, {{600, 10}}, u""},
        {0x4006, {{600, 8}}, u""},
        {0x4007, {{600, 8}}, u""},
        {0x4011, {{587, 8 | 14 << 16}, {602, 5}}, u""},
        {0x4012, {{600, 12}, {602, 3}}, u""},
        {0x4014, {{601, 50}}, u""},
    };
    // The table's modifiers go in front of the value already there, so the Steel Axe ends with
    // 587, 602 and then 606. The description is replaced by the table's. Items not listed, such as
    // the Iron Ingot, keep both description and single modifier.
    for (const Described& d : described)
        for (TsItemsItem& i : inv.items)
            if (i.id == d.id) {
                std::vector<TsItemsModifier> mods = d.modifiers;
                mods.insert(mods.end(), i.modifiers.begin(), i.modifiers.end());
                i.modifiers = mods;
                i.description = d.description;
            }
    inv.items[9].quantity = 25;
    inv.items[11].quantity = 40;
    // The axes fight: bit 25 of an item's flags marks a weapon its wielder attacks with.
    constexpr uint32_t kArmed = 1u << 25;
    inv.items[0].flags = inv.items[7].flags = kArmed;
    // Numbers b from 1 to 3 to give the ids 0x4101 to 0x4103 named in the bag list. Kind 1 marks
    // them as bags, which OnEnter sends first and which cannot be moved, sold or destroyed. They
    // are appended, so the positions used above stay right.
    for (uint32_t b = 1; b <= 3; ++b) {
        TsItemsItem bag = item(0x4100 + b, kModel + 13, 8, 10, u"Belt Pouch", u"A bag of 10 slots");
        bag.kind = 1;
        if (b > 1) {
            bag.name = u"Small Bag";
            bag.description = u"A bag of 15 slots";
        }
        inv.items.push_back(bag);
    }
    inv.goldCarried = 1250;
    inv.goldStored = 20000;
    return inv;
}

// Sends everything in an order that names nothing before it is introduced: the inventory, the
// items that form bags, the bags, the other items with their places, then the weapon set, which
// refers to items by id, and the gold.
void CTsItems::OnEnter(CTsWorld& world) {
    const uint32_t inv = m_inv.id;
    world.Send(TsItemsInventoryMsg(inv, 1), pHex(0x280) + " inventory " + std::to_string(inv));
    // A bag's forming item comes before its bag.
    for (const TsItemsItem& i : m_inv.items)
        if (i.kind == 1)
            world.Send(TsItemsRecordMsg(i),
                       pHex(0x283) + " item " + std::to_string(i.id) + " (" + pAscii(i.name) + ")");
    for (const TsItemsBag& b : m_inv.bags)
        world.Send(TsItemsBagMsg(inv, b), pHex(0x281) + " bag " + std::to_string(b.index) + " (" +
                                              std::to_string(b.slots) + " slots)");
    for (const TsItemsItem& i : m_inv.items) {
        if (i.kind == 1) continue;
        world.Send(TsItemsRecordMsg(i),
                   pHex(0x283) + " item " + std::to_string(i.id) + " (" + pAscii(i.name) + ")");
        // A worn item is told twice, once for the inventory and once for the look of the
        // character. An item neither worn nor in a bag below 16 gets only its record.
        if (i.equipSlot < 9) {
            world.Send(TsItemsEquippedMsg(inv, i.id, i.equipSlot, 1),
                       pHex(0x285) + " item " + std::to_string(i.id) + " equipped in slot " +
                           std::to_string(i.equipSlot));
            SendWorn(world, i.equipSlot, i.id);
        } else if (i.bag < 16)
            world.Send(TsItemsPlacedMsg(inv, i.id, i.bag, i.slot),
                       pHex(0x284) + " item " + std::to_string(i.id) + " to bag " +
                           std::to_string(i.bag) + " slot " + std::to_string(i.slot));
    }
    // Slot 0 holds the weapon and slot 1 the off-hand. An id left at 0 means that hand is empty.
    uint32_t weapon = 0, offhand = 0;
    for (const TsItemsItem& i : m_inv.items) {
        if (i.equipSlot == 0) weapon = i.id;
        if (i.equipSlot == 1) offhand = i.id;
    }
    world.Send(TsItemsWeaponSetMsg(0, weapon, offhand), pHex(0x289) + " weapon set 0");
    world.Send(TsItemsActiveSetMsg(0), pHex(0x28a) + " active weapon set 0");
    world.Send(TsItemsGoldMsg(inv, m_inv.goldCarried, m_inv.goldStored),
               pHex(0x288) + " gold " + std::to_string(m_inv.goldCarried) + " carried, " +
                   std::to_string(m_inv.goldStored) + " stored");
}

// Maps an item's type to the one slot it can be worn in; 9 means it cannot be worn. A shield of
// type 12 gives slot 1, while a crafting material of type 11 gives 9, which Equip refuses.
uint32_t TsItemsEquipSlotOfType(uint32_t type) {
    switch (type) {
        case 2:
        case 5:
        case 15:
        case 22:
        case 26:
        case 27:
        case 28:
        case 32:
        case 35:
        case 36:
            return 0;  // weapons
        case 12:
        case 24:
        case 39:
            return 1;  // off-hands
        case 7:
            return 2;  // chest
        case 19:
            return 3;  // legs
        case 16:
            return 4;  // head
        case 4:
            return 5;  // feet
        case 13:
            return 6;  // hands
        default:
            return 9;
    }
}

// The pointer leads into m_inv.items, so it must not be used after an item is added or erased.
TsItemsItem* CTsItems::Find(uint32_t item) {
    for (TsItemsItem& i : m_inv.items)
        if (i.id == item) return &i;
    return nullptr;
}

// Worn items are passed over, whatever their bag and slot fields hold. Returns null for an empty
// slot, which callers take as free, so the range of the slot must be checked separately.
TsItemsItem* CTsItems::At(uint32_t bag, uint32_t slot) {
    for (TsItemsItem& i : m_inv.items)
        if (i.equipSlot >= 9 && i.bag == bag && i.slot == slot) return &i;
    return nullptr;
}

// Turns the bag id of a request into the bag itself, whose index items store. Storage bags are
// found only once OpenStorage has added them, so requests that name them earlier are refused.
const TsItemsBag* CTsItems::BagOfId(uint32_t bagId) const {
    for (const TsItemsBag& b : m_inv.bags)
        if (b.id == bagId) return &b;
    return nullptr;
}

// Takes the first empty slot in bag order. Only indexes below 4 count, so storage panes are never
// filled on their own. When it returns false, the outputs are left as they were.
bool CTsItems::FreeSlot(uint32_t* bag, uint32_t* slot) {
    for (const TsItemsBag& b : m_inv.bags)
        for (uint32_t s = 0; b.index < 4 && s < b.slots; ++s)
            if (!At(b.index, s)) {
                *bag = b.index;
                *slot = s;
                return true;
            }
    return false;
}

// Refuses an id already held, or an item when the carried bags are full, before anything changes.
// The slot is chosen before the item joins the list, so the item's own old bag and slot cannot
// count as occupied.
bool CTsItems::Receive(CTsWorld& world, TsItemsItem item) {
    uint32_t bag = 0, slot = 0;
    if (Find(item.id) || !FreeSlot(&bag, &slot)) return false;
    m_inv.items.push_back(std::move(item));
    // The reference stays valid through Place, which changes items but adds none.
    TsItemsItem& added = m_inv.items.back();
    world.Send(TsItemsRecordMsg(added), pHex(0x283) + " item " + std::to_string(added.id));
    Place(world, added, bag, slot);
    return true;
}

const TsItemsItem* CTsItems::Item(uint32_t id) const {
    for (const TsItemsItem& i : m_inv.items)
        if (i.id == id) return &i;
    return nullptr;
}

// Removes part or all of a stack. Taking 10 of 25 leaves the same id with 15 and sends its record
// again; taking all 25 erases it. A quantity of 0 or more than is there changes nothing and
// returns false.
bool CTsItems::Take(CTsWorld& world, uint32_t id, uint32_t quantity) {
    TsItemsItem* item = Find(id);
    if (!item || quantity == 0 || quantity > item->quantity) return false;
    if (quantity == item->quantity) {
        // The index comes from pointer arithmetic, as Find returns a pointer into this vector.
        // After the erase that pointer is stale, so the message uses id.
        m_inv.items.erase(m_inv.items.begin() + (item - m_inv.items.data()));
        world.Send(TsItemsRemovedMsg(id), pHex(0x287) + " item " + std::to_string(id) + " gone");
        return true;
    }
    item->quantity -= quantity;
    world.Send(TsItemsRecordMsg(*item), pHex(0x283) + " item " + std::to_string(id) + " now " +
                                            std::to_string(item->quantity));
    return true;
}

// Sets the amount rather than adding to it. The stored gold is sent again because the message
// carries both.
void CTsItems::SetGoldCarried(CTsWorld& world, uint32_t carried) {
    m_inv.goldCarried = carried;
    world.Send(TsItemsGoldMsg(m_inv.id, carried, m_inv.goldStored),
               pHex(0x288) + " gold " + std::to_string(carried) + " carried");
}

// The inventory id doubles as the id of the agent that wears the items. Item 0 takes the slot's
// item off.
void CTsItems::SendWorn(CTsWorld& world, uint32_t slot, uint32_t item) {
    world.Send(TsItemsAgentEquipMsg(m_inv.id, slot, item),
               pHex(0x28b) + " agent " + std::to_string(m_inv.id) + " wears " +
                   (item ? "item " + std::to_string(item) : std::string("nothing")) + " in slot " +
                   std::to_string(slot));
}

// Puts an item into a slot without checking that it is free; callers check or swap. Works alike
// for items from a bag and worn ones, for which it also updates the look of the character.
void CTsItems::Place(CTsWorld& world, TsItemsItem& item, uint32_t bag, uint32_t slot) {
    // Read before equipSlot is overwritten, since it decides below whether the character's look
    // changes.
    const uint32_t wasWorn = item.equipSlot;
    item.bag = bag;
    item.slot = slot;
    item.equipSlot = 9;
    world.Send(TsItemsPlacedMsg(m_inv.id, item.id, bag, slot),
               pHex(0x284) + " item " + std::to_string(item.id) + " to bag " + std::to_string(bag) +
                   " slot " + std::to_string(slot));
    // Taken off with nothing put on in its place: the character wears nothing there.
    bool replaced = false;
    // The item itself already has equipSlot 9, so only another item can match. In a swap Equip has
    // put the new item in the slot first, and no message of an empty slot is sent.
    for (const TsItemsItem& i : m_inv.items) replaced |= wasWorn < 9 && i.equipSlot == wasWorn;
    if (wasWorn < 9 && !replaced) SendWorn(world, wasWorn, 0);
}

// Puts on an item from a bag in the slot its type allows, and swaps with what is worn there. An
// item already worn, in no bag or of a type without a slot is refused.
void CTsItems::Equip(CTsWorld& world, uint32_t id) {
    TsItemsItem* item = Find(id);
    const uint32_t slot = item ? TsItemsEquipSlotOfType(item->type) : 9;
    if (!item || item->equipSlot < 9 || item->bag >= 16 || slot >= 9) {
        world.Log("game:    refused: item " + std::to_string(id) + " cannot be equipped");
        return;
    }
    // Saved before the item leaves the bag, because the replaced item goes to exactly this place.
    // So a swap needs no free slot.
    const uint32_t bag = item->bag, bagSlot = item->slot;
    // Searched before the item gets its new equipSlot, or the item could find itself.
    TsItemsItem* old = nullptr;
    for (TsItemsItem& i : m_inv.items)
        if (i.equipSlot == slot) old = &i;
    item->equipSlot = slot;
    item->bag = 16;
    world.Send(
        TsItemsEquippedMsg(m_inv.id, id, slot, 1),
        pHex(0x285) + " item " + std::to_string(id) + " equipped in slot " + std::to_string(slot));
    SendWorn(world, slot, id);
    // What was worn takes the equipped item's place in the bag.
    if (old) Place(world, *old, bag, bagSlot);
    if (slot <= 1) {
        // Runs after the swap, when the old item no longer has slot 0 or 1, so each hand is read
        // from its current item. An empty hand stays 0.
        uint32_t set[2] = {};
        for (const TsItemsItem& i : m_inv.items)
            if (i.equipSlot <= 1) set[i.equipSlot] = i.id;
        world.Send(TsItemsWeaponSetMsg(0, set[0], set[1]), pHex(0x289) + " weapon set 0");
    }
}

// Bag id 0 asks for the first free slot, and the slot given is then ignored. With any other id the
// slot must exist and be empty; unlike Move, this does not swap.
void CTsItems::Unequip(CTsWorld& world, uint32_t equipSlot, uint32_t bagId, uint32_t slot) {
    TsItemsItem* item = nullptr;
    for (TsItemsItem& i : m_inv.items)
        if (i.equipSlot == equipSlot && equipSlot < 9) item = &i;
    // 16 stands for no place found, so the test below covers an unknown bag, a slot out of range
    // and a full inventory alike.
    uint32_t bag = 16;
    if (bagId == 0) {
        if (!FreeSlot(&bag, &slot)) bag = 16;
    } else if (const TsItemsBag* b = BagOfId(bagId)) {
        if (slot < b->slots && !At(b->index, slot)) bag = b->index;
    }
    if (!item || bag >= 16) {
        world.Log("game:    refused: nothing to take off, or no free slot there");
        return;
    }
    Place(world, *item, bag, slot);
}

// Moves a whole item, and swaps if the target slot is taken. Stacks are not merged: two stacks of
// ingots change places. Storage bags count as any other bag once they exist.
void CTsItems::Move(CTsWorld& world, uint32_t id, uint32_t bagId, uint32_t slot) {
    TsItemsItem* item = Find(id);
    const TsItemsBag* b = BagOfId(bagId);
    if (!item || !b || slot >= b->slots || item->bag >= 16 || item->kind == 1) {
        world.Log("game:    refused: item " + std::to_string(id) + " cannot move there");
        return;
    }
    // Kept because the first Place overwrites them, and the second needs them for the other item.
    // Both items share the target slot for a moment, so the other must be found before the first
    // move.
    const uint32_t fromBag = item->bag, fromSlot = item->slot;
    TsItemsItem* other = At(b->index, slot);
    if (other == item) return;
    Place(world, *item, b->index, slot);
    if (other) Place(world, *other, fromBag, fromSlot);
}

// Splits a stack into an empty slot. The count must be below the quantity, so both parts keep at
// least one: 10 split from 40 planks leaves 30 and a new item of 10.
void CTsItems::Split(CTsWorld& world, uint32_t id, uint32_t count, uint32_t bagId, uint32_t slot) {
    TsItemsItem* item = Find(id);
    const TsItemsBag* b = BagOfId(bagId);
    if (!item || !b || slot >= b->slots || At(b->index, slot) || count == 0 ||
        count >= item->quantity) {
        world.Log("game:    refused: item " + std::to_string(id) + " cannot be split so");
        return;
    }
    item->quantity -= count;
    world.Send(TsItemsRecordMsg(*item), pHex(0x283) + " item " + std::to_string(id) + " now " +
                                            std::to_string(item->quantity));
    TsItemsItem part = *item;
    // A copy keeps name, type and modifiers but needs an id of its own. Buy draws from the same
    // counter.
    part.id = m_nextId++;
    part.quantity = count;
    m_inv.items.push_back(part);
    // Adding the part may move the whole vector, so item is no longer used from here on; b points
    // into the bags and stays valid.
    TsItemsItem& added = m_inv.items.back();
    world.Send(TsItemsRecordMsg(added), pHex(0x283) + " item " + std::to_string(added.id) + " (" +
                                            std::to_string(count) + " split off)");
    Place(world, added, b->index, slot);
}

// Opens the buy and sell pages, then sends each good's record before the list that names the goods
// by id. Setting m_vendorOpen lets Transact accept deals; until then it refuses them.
void CTsItems::OpenMerchant(CTsWorld& world) {
    const uint32_t agent = merchant.agent;
    world.Send(TsItemsVendorOpenMsg(kTsItemsBuy, agent, 0, 1),
               pHex(0x28c) + " merchant " + std::to_string(agent) + " opens: buy");
    world.Send(TsItemsVendorOpenMsg(kTsItemsSell, agent, 0, 0), pHex(0x28c) + " page: sell");
    std::vector<uint32_t> ids;
    for (const TsItemsItem& g : merchant.goods) {
        world.Send(TsItemsRecordMsg(g),
                   pHex(0x283) + " good " + std::to_string(g.id) + " (" + pAscii(g.name) + ")");
        ids.push_back(g.id);
    }
    world.Send(TsItemsVendorItemsMsg(kTsItemsBuy, ids),
               pHex(0x28d) + " " + std::to_string(ids.size()) + " goods");
    m_vendorOpen = true;
}

// The panes and stored items are sent only at the first opening; later ones send just the last
// message, as the items have stayed in m_inv meanwhile. Keeper 0 means the merchant gives access
// to the storage.
void CTsItems::OpenStorage(CTsWorld& world, uint32_t keeper) {
    const uint32_t inv = m_inv.id;
    if (!m_storageSent) {
        m_storageSent = true;
        world.Send(TsItemsStoragePanesMsg(inv, 2), pHex(0x290) + " storage of 2 panes");
        for (uint32_t pane = 0; pane < 2; ++pane) {
            // The panes get indexes 7 and 8 with ids 0x5007 and 0x5008, 20 slots each. Indexes of
            // 4 and above keep them out of FreeSlot and FreeSlots.
            const TsItemsBag bag{7 + pane, 0x5007 + pane, 0, 20};
            m_inv.bags.push_back(bag);
            world.Send(TsItemsBagMsg(inv, bag), pHex(0x281) + " storage pane " +
                                                    std::to_string(pane) + " (bag " +
                                                    std::to_string(bag.index) + ")");
        }
        for (const TsItemsItem& i : merchant.stored) {
            if (Find(i.id)) continue;
            m_inv.items.push_back(i);
            world.Send(TsItemsRecordMsg(i),
                       pHex(0x283) + " item " + std::to_string(i.id) + " (" + pAscii(i.name) + ")");
            world.Send(TsItemsPlacedMsg(inv, i.id, i.bag, i.slot),
                       pHex(0x284) + " item " + std::to_string(i.id) + " to storage bag " +
                           std::to_string(i.bag) + " slot " + std::to_string(i.slot));
        }
    }
    world.Send(TsItemsStorageOpenMsg(keeper ? keeper : merchant.agent, 0, 0),
               pHex(0x291) + " storage opens");
}

// Counts the same bags that FreeSlot searches, so Buy can rely on the result. The starting bags
// have 60 slots, 6 of them filled, which leaves 54.
uint32_t CTsItems::FreeSlots() {
    uint32_t n = 0;
    for (const TsItemsBag& b : m_inv.bags)
        for (uint32_t s = 0; b.index < 4 && s < b.slots; ++s) n += At(b.index, s) ? 0 : 1;
    return n;
}

// Checks everything before taking gold. The price must match exactly, twice the value for each
// piece: 10 Healing Draughts of value 5 cost 100. No item may be given in return.
bool CTsItems::Buy(CTsWorld& world, const Deal& d) {
    const TsItemsItem* good = nullptr;
    for (const TsItemsItem& g : merchant.goods)
        if (g.id == d.received) good = &g;
    if (!good || d.given || d.goldReceived || d.receivedQuantity == 0 ||
        d.receivedQuantity > kPiecesMax)
        return false;
    const bool stack = (good->flags & kStackable) != 0;
    // A stack takes one slot whatever its size, but two axes are two items and need two slots.
    const uint32_t pieces = stack ? 1 : d.receivedQuantity;
    // Computed in 64 bits, so a large value cannot wrap to a small price. The test against the
    // carried gold then makes the cast back to 32 bits exact.
    const uint64_t price = 2ull * good->value * d.receivedQuantity;
    if (d.goldGiven != price || price > m_inv.goldCarried || FreeSlots() < pieces) return false;
    m_inv.goldCarried -= uint32_t(price);
    for (uint32_t k = 0; k < pieces; ++k) {
        TsItemsItem item = *good;
        item.id = m_nextId++;
        item.quantity = stack ? d.receivedQuantity : 1;
        // A slot was counted for every piece beforehand, so the deal cannot stop halfway for lack
        // of room.
        Receive(world, item);
    }
    return true;
}

// Sells at the plain value: 10 of 25 ingots of value 2 bring 20 gold and leave 15. Worn items and
// bags are refused, and so is a sale that would pass the limit of carried gold.
bool CTsItems::Sell(CTsWorld& world, const Deal& d) {
    TsItemsItem* item = Find(d.given);
    if (!item || item->bag >= 16 || item->equipSlot < 9 || item->kind == 1 || d.received ||
        d.goldGiven)
        return false;
    // A given quantity of 0 means the whole stack. This serves request 81, which has no
    // quantities.
    const uint32_t q = d.givenQuantity ? d.givenQuantity : item->quantity;
    const uint64_t price = uint64_t(item->value) * q;
    if (q > item->quantity || d.goldReceived != price ||
        m_inv.goldCarried + price > kGoldCarriedMax)
        return false;
    m_inv.goldCarried += uint32_t(price);
    const uint32_t id = item->id;
    if (q == item->quantity) {
        m_inv.items.erase(m_inv.items.begin() + (item - m_inv.items.data()));
        world.Send(TsItemsRemovedMsg(id), pHex(0x287) + " item " + std::to_string(id) + " sold");
    } else {
        item->quantity -= q;
        world.Send(TsItemsRecordMsg(*item), pHex(0x283) + " item " + std::to_string(id) + " now " +
                                                std::to_string(item->quantity));
    }
    return true;
}

// On success the gold goes out once, after the item messages that Buy or Sell sent, followed by
// the done message. A refusal sends 0x28f with result 1.
void CTsItems::Transact(CTsWorld& world, const Deal& d) {
    // The window stays open as the player walks off; the deal needs the merchant near.
    const TsWorldAgent* own = world.Find(world.Controlled());
    const TsWorldAgent* vendor = world.Find(merchant.agent);
    // The distance is measured in the plane, and vendorReach itself still counts as near. If
    // either agent cannot be found, the merchant counts as too far.
    const bool near =
        own && vendor && std::hypot(own->x - vendor->x, own->y - vendor->y) <= vendorReach;
    if (m_vendorOpen && !near)
        world.Log("game:    refused: the player is too far from the merchant");
    // Buy and Sell change the inventory, so they must run only after both conditions hold; the
    // short-circuit ensures it. Any other type is refused.
    const bool done = m_vendorOpen && near &&
                      (d.type == kTsItemsBuy    ? Buy(world, d)
                       : d.type == kTsItemsSell ? Sell(world, d)
                                                : false);
    if (!done) {
        world.Log("game:    refused: no such purchase or sale, or the gold does not match");
        world.Send(TsItemsVendorFailedMsg(d.type, 1), pHex(0x28f) + " transaction refused");
        return;
    }
    world.Send(TsItemsGoldMsg(m_inv.id, m_inv.goldCarried, m_inv.goldStored),
               pHex(0x288) + " gold " + std::to_string(m_inv.goldCarried) + " carried");
    world.Send(TsItemsVendorDoneMsg(d.type), pHex(0x28e) + " transaction done");
}

// Returns true when the request is dealt with here, even if refused, and false to leave it for
// others. Each refusal is logged.
bool CTsItems::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    // Word i starts at byte 4 + 4 * i, past the four bytes at the front of the message.
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    switch (code) {
        case 0x42:
            // The merchant's answer while its dialogue is open: the window opens, and the
            // dialogue service ends the dialogue.
            if (merchant.agent && w(0) == merchant.answer && npc &&
                npc->Speaker() == merchant.agent && npc->Page() != kTsNpcEnd)
                OpenMerchant(world);
            if (merchant.agent && merchant.storageAnswer && w(0) == merchant.storageAnswer && npc &&
                npc->Speaker() == merchant.agent && npc->Page() != kTsNpcEnd)
                OpenStorage(world);
            if (keeperAgent && w(0) == keeperAnswer && npc && npc->Speaker() == keeperAgent &&
                npc->Page() != kTsNpcEnd)
                OpenStorage(world, keeperAgent);
            return false;
        case 81:
        case 84: {
            // 81: {type, gold given, count, 16 ids, gold received, count, 16 ids}; 84 adds
            // after each id list its count and 16 one-byte quantities.
            const bool lists = code == 84;
            // Word index of the first received id; its count is the word before. In 81 the given
            // ids fill words 3 to 18, gold is 19 and the count 20, so the id is at 21. In 84 a
            // count and 16 bytes of quantities, words 19 to 23, push it to 26.
            const size_t received = lists ? 26 : 21;
            // An id is read only if its count is not zero, so leftovers in an empty list are
            // ignored. Quantities start at 0 and are filled in below.
            Deal d{w(0),
                   w(1),
                   w(lists ? 24 : 19),
                   w(2) ? w(3) : 0,
                   0,
                   w(received - 1) ? w(received) : 0,
                   0};
            if (lists) {
                // A message too short to hold the byte gives 0, which the zero test below then
                // refuses if an item is named.
                auto byte = [&](size_t at) { return at < m.size() ? m[at] : 0u; };
                // Only the first of the 16 quantities is read, as one item a side is allowed. The
                // given ones start at word 20 and the received ones at word 43.
                d.givenQuantity = w(2) ? byte(4 + 4 * 20) : 0;
                d.receivedQuantity = w(received - 1) ? byte(4 + 4 * 43) : 0;
            } else if (d.received) {
                // Request 81 names no quantities, so a purchase is of one piece. The given
                // quantity stays 0, which Sell takes as the whole stack.
                d.receivedQuantity = 1;
            }
            // A trader's transactions (types 12 and 13) are its own service's.
            if (d.type != kTsItemsBuy && d.type != kTsItemsSell) return false;
            world.Log("game: <- " + std::to_string(code) + " transaction type " +
                      std::to_string(d.type) + ": gives item " + std::to_string(d.given) + " x" +
                      std::to_string(d.givenQuantity) + " and " + std::to_string(d.goldGiven) +
                      " gold for item " + std::to_string(d.received) + " x" +
                      std::to_string(d.receivedQuantity) + " and " +
                      std::to_string(d.goldReceived) + " gold");
            // A quantity list with a zero for an item asks for nothing of it.
            const bool zero = lists && ((d.given && d.givenQuantity == 0) ||
                                        (d.received && d.receivedQuantity == 0));
            // Only the first id of each list was read, so a longer list is refused whole rather
            // than carried out in part.
            if (w(2) > 1 || w(received - 1) > 1 || zero) {
                world.Log("game:    refused: more than one item a side, or a quantity of 0");
                world.Send(TsItemsVendorFailedMsg(d.type, 1), pHex(0x28f) + " transaction refused");
                return true;
            }
            Transact(world, d);
            return true;
        }
        case 55:
            world.Log("game: <- 55 equip item " + std::to_string(w(0)));
            Equip(world, w(0));
            return true;
        case 86:
            world.Log("game: <- 86 take off slot " + std::to_string(w(0)) + " to bag id " +
                      pHex(w(1)) + " slot " + std::to_string(w(2)));
            Unequip(world, w(0), w(1), w(2));
            return true;
        case 120:
            world.Log("game: <- 120 move item " + std::to_string(w(0)) + " to bag id " +
                      pHex(w(1)) + " slot " + std::to_string(w(2)));
            Move(world, w(0), w(1), w(2));
            return true;
        case 123:
            world.Log("game: <- 123 split " + std::to_string(w(1)) + " of item " +
                      std::to_string(w(0)) + " to bag id " + pHex(w(2)) + " slot " +
                      std::to_string(w(3)));
            Split(world, w(0), w(1), w(2), w(3));
            return true;
        // Destroys the whole stack at once. Forming items of bags are refused, since m_inv.bags
        // still refers to them.
        case 111: {
            world.Log("game: <- 111 destroy item " + std::to_string(w(0)));
            TsItemsItem* item = Find(w(0));
            if (!item || item->kind == 1) {
                world.Log("game:    refused: no such item, or a bag");
                return true;
            }
            // Copied before the erase, after which item no longer points to this item.
            const uint32_t id = item->id;
            m_inv.items.erase(m_inv.items.begin() + (item - m_inv.items.data()));
            world.Send(TsItemsRemovedMsg(id),
                       pHex(0x287) + " item " + std::to_string(id) + " removed");
            return true;
        }
        // Moves gold between carried and stored. The client sends both new amounts, and their sum
        // must equal the present one: with 1250 and 20000, a request for 5000 and 16250 passes
        // because both make 21250.
        case 130: {
            const uint32_t carried = w(0), stored = w(1);
            world.Log("game: <- 130 gold " + std::to_string(carried) + " carried, " +
                      std::to_string(stored) + " stored");
            // Both sums are made in 64 bits, so two huge amounts cannot wrap around to the right
            // total.
            const uint64_t total = uint64_t(m_inv.goldCarried) + m_inv.goldStored;
            if (uint64_t(carried) + stored != total || carried > 100000 || stored > 1000000) {
                world.Log("game:    refused: the gold does not add up or passes a limit");
                return true;
            }
            m_inv.goldCarried = carried;
            m_inv.goldStored = stored;
            world.Send(TsItemsGoldMsg(m_inv.id, carried, stored),
                       pHex(0x288) + " gold " + std::to_string(carried) + " carried, " +
                           std::to_string(stored) + " stored");
            return true;
        }
        default:
            return false;
    }
}
