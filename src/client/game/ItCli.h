#pragma once
// The item client: inventories, their bags and equipped items, the items the
// server reported with their data records and modifiers, gold, weapon sets,
// equipment records and the pages of books; and the item requests to the game
// server (protocol 0). The receive side fills the state through the
// ItCliSet*/ItCliOn* calls, which broadcast the interface events
// (0x10000000 + N) through the program's broadcast. Incoming game messages
// 0x13A-0x13C, and the item state messages of ItCliServer and ItCliCraftMsg,
// are registered by ItCliRegister.
//
//   GameSetBroadcast(proc);             // the program's event broadcast
//   ItCliRegister();                     // before the game connection is made
//   ItCliInventorySet(inv, 1);           // the player's own inventory
//   ItCliBagSet(inv, 0, bagId, 0, 20);   // bag 0 with 20 slots
//   ItCliItemSet(&info);  ItCliItemPlace(inv, info.id, 0, 3);
//   ...
//   ItCliShutdown();                     // empties the client's slot

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/game/GameBroadcast.h"

constexpr uint32_t ITEM_BAGS = 16;          // bag indexes 0-15
constexpr uint32_t ITEM_BAG_NONE = 16;      // "in no bag"
constexpr uint32_t ITEM_EQUIP_SLOTS = 9;    // equip slots 0-8
constexpr uint32_t ITEM_EQUIP_NONE = 9;     // "not equipped"
constexpr uint32_t ITEM_WEAPON_SETS = 4;    // weapon sets 0-3
constexpr uint32_t ITEM_DYE_COLORS = 14;    // dye colours 0-13
constexpr uint32_t ITEM_RECORD_WORDS = 50;  // equipment and PvP equipment records
constexpr uint32_t ITEM_CONST_NONE = 1513;  // no constant item index
constexpr uint32_t ITEM_PROFESSION_NONE = 11;
constexpr uint32_t ITEM_MATERIAL_NONE = 41;
constexpr uint32_t ITEM_TYPE_NONE = 46;
constexpr uint32_t ITEM_BOOKS = 33;       // book indexes 0-32; 33 = no book
constexpr uint32_t ITEM_BOOK_PAGES = 18;  // page indexes 0-17
constexpr uint32_t ITEM_PAGE_TEXT_CHARS = 256;
constexpr uint32_t ITEM_GOLD_CARRIED_MAX = 100000;  // gold a character can carry
constexpr uint32_t ITEM_GOLD_STORED_MAX = 1000000;  // gold the storage can hold

// Item modifiers the client reads.
enum : uint32_t {
    ITEM_MOD_DAMAGE_TYPE = 587,
    ITEM_MOD_DYE = 590,
    ITEM_MOD_603 = 603,
    ITEM_MOD_VALUE = 606,
    ITEM_MOD_UNLOCK_PRICE = 614,
    ITEM_MOD_BOOK = 647,
    ITEM_MOD_PAGES = 648,
};

// Events the item client broadcasts.
enum : uint32_t {
    ITEM_EVENT_BAG_ADDED = 0x100000e0,     // {record {inventory, bag, bag item}}
    ITEM_EVENT_BAG_REMOVED = 0x100000e3,   // {record {inventory, bag}}
    ITEM_EVENT_WEAPON_SET = 0x100000e6,    // {record {inventory, set}}
    ITEM_EVENT_GOLD_CARRIED = 0x100000e9,  // {record {inventory, gold}}
    ITEM_EVENT_GOLD_STORED = 0x100000ea,   // {record {inventory, gold}}
    ITEM_EVENT_ITEM_PLACED = 0x100000eb,   // {record {inventory, item, bag, slot}}
    ITEM_EVENT_EQUIPPED = 0x100000ec,      // {record {inventory, item, equip slot, shown}}
    ITEM_EVENT_ITEM_LEFT = 0x100000ee,     // {record {inventory, item, bag, slot}}
    ITEM_EVENT_UNEQUIPPED = 0x100000ef,    // {record {inventory, item, equip slot}}
    ITEM_EVENT_SOUND = 0x100000f0,         // {sound file id}
    ITEM_EVENT_ITEM_WORD = 0x100000f1,     // {record {item, word}}
    ITEM_EVENT_RECORD_READY = 0x100000f7,  // {record {inventory}}
    ITEM_EVENT_ITEM_CHANGED = 0x10000103,  // {record {item}}
};

// Adds the item requests and incoming messages to the game protocol.
void ItCliRegister();
void ItCliShutdown();

// ---- Items ------------------------------------------------------------------------------

// The 16-byte data record of an item.
struct ItCliItemData {
    uint32_t fileId;  // file or composite id
    uint8_t type;
    uint8_t dyeCount;
    uint16_t colour;
    uint32_t value;
    uint32_t flags;  // data (interaction) flags, ITEM_DATA_FLAG_*
};
static_assert(sizeof(ItCliItemData) == 16, "item data record");

// Bits of an item's data (interaction) flags.
enum : uint32_t {
    ITEM_DATA_FLAG_NO_MATERIALS_A = 0x100,  // with B: salvage gives no materials
    ITEM_DATA_FLAG_UNDYEABLE = 0x200,
    ITEM_DATA_FLAG_NO_MATERIALS_B = 0x1000,
    ITEM_DATA_FLAG_STACKABLE = 0x80000,  // counted by quantity: traded, sold and stored in stacks
    ITEM_DATA_FLAG_USE_AT_ONCE = 0x1000000,
    ITEM_DATA_FLAG_KEEPS_DYE = 1u << 29,
    ITEM_DATA_FLAG_CONFIRM = 1u << 30,  // its trade asks for a confirmation
};

struct ItCliModifier {
    uint32_t id;
    int32_t value;
};

// What the server reports of one item.
struct ItCliItemInfo {
    uint32_t id;
    ItCliItemData data;
    uint32_t quantity;  // 1 for a single item
    uint32_t complete;  // the record flag: the full record arrived
    uint32_t hidden;
    uint32_t typeWord;  // record word 11
    uint32_t word10;
    uint32_t word17;      // moves need a confirmation
    uint32_t customized;  // customisation word
    uint32_t inUse;
    uint32_t byte75;
    uint32_t byte76;
    uint32_t kind;
    uint32_t profession;  // 11 = none
    uint32_t material;    // 41 = none
    uint32_t constIndex;  // 1513 = none
    uint32_t craftUnits;
    uint32_t modifierCount;
    const ItCliModifier* modifiers;
};

// Adds or replaces an item (its place stays); a replaced item broadcasts
// ITEM_EVENT_ITEM_CHANGED. Id 0 is refused with a log line.
void ItCliItemSet(const ItCliItemInfo* info);
// Removes an item from its slot and from the table.
void ItCliItemRemove(uint32_t itemId);
// An item's constant item row (ITEM_CONST_NONE: none) and crafting units
// (a byte); broadcasts ITEM_EVENT_ITEM_CHANGED. An unknown item or a value
// out of range is logged and ignored.
void ItCliItemSetCraft(uint32_t itemId, uint32_t constIndex, uint32_t craftUnits);
// 1 when the applied item (data type 8) may be used on the target: the type
// its modifier 603 names, or without one any item that can be equipped.
uint32_t ItCliItemCanApply(uint32_t targetId, uint32_t appliedId);

uint32_t ItCliItemExists(uint32_t itemId);
// The data record; an unknown item is fatal.
const ItCliItemData* ItCliItemGetData(uint32_t itemId);
uint32_t ItCliItemGetQuantity(uint32_t itemId);
uint32_t ItCliItemGetKind(uint32_t itemId);
uint32_t ItCliItemGetWord17(uint32_t itemId);
uint32_t ItCliItemGetByte76(uint32_t itemId);
uint32_t ItCliItemGetConstIndex(uint32_t itemId);
uint32_t ItCliItemGetCraftUnits(uint32_t itemId);
uint32_t ItCliItemGetProfession(uint32_t itemId);
uint32_t ItCliItemGetMaterial(uint32_t itemId);
uint32_t ItCliItemHasFlag4(uint32_t itemId);
uint32_t ItCliItemIsCustomized(uint32_t itemId);
uint32_t ItCliItemIsInUse(uint32_t itemId);
uint32_t ItCliItemCanCustomize(uint32_t itemId);
uint32_t ItCliItemGetType(uint32_t itemId, uint32_t* type);
uint32_t ItCliItemHasModifier(uint32_t itemId, uint32_t modifier);
// 1 and the value when the item carries the modifier, else 0 and 0.
uint32_t ItCliItemGetModifierById(uint32_t itemId, uint32_t modifier, int32_t* value);
uint32_t ItCliItemGetModifierValue(uint32_t itemId);  // modifier 606, 8 when absent
uint32_t ItCliItemGetModifier603(uint32_t itemId);    // type 8 only, else 46
uint32_t ItCliItemGetUnlockPrice(uint32_t itemId);    // modifier 614
// The key that tells kinds of items apart for a collector: the item's type
// in the top byte and its file id below, 1 and the key when the item's full
// record arrived and its variant flag (0x40) is clear (the Variant form:
// set); else 0 and key 0. An unknown item gives 0.
constexpr uint32_t ITEM_FLAG_MATCH_VARIANT = 0x40;
uint32_t ItCliItemGetMatchKey(uint32_t itemId, uint32_t* key);
uint32_t ItCliItemGetMatchKeyVariant(uint32_t itemId, uint32_t* key);
// The dye modifier (590) as a signed value, 14 when the item has none; *out
// receives the same value (the dye colours, one per nibble from the lowest),
// 0 when none. The item must exist with its full record.
int32_t ItCliItemGetDyeColors(uint32_t itemId, uint32_t* out);
// Modifier 647, 33 without one; modifier 648 (18 bits), 0 without one.
uint32_t ItCliItemGetBookIndex(uint32_t itemId);
uint32_t ItCliItemGetPageMask(uint32_t itemId);

// ---- Inventories, bags, equipment --------------------------------------------------------

// Makes an inventory known; own = 1 makes it the player's inventory.
void ItCliInventorySet(uint32_t inventoryId, uint32_t own);
uint32_t ItCliGetInventoryId();
uint32_t ItCliHasInventory();

// A bag of an inventory (ITEM_EVENT_BAG_ADDED); a bag index of 16 or more or
// a slot count above 256 is logged and ignored.
void ItCliBagSet(uint32_t inventoryId, uint32_t bagIndex, uint32_t bagId, uint32_t bagItemId,
                 uint32_t slotCount);
// Every item of the bag leaves (ITEM_EVENT_ITEM_LEFT), then ITEM_EVENT_BAG_REMOVED.
void ItCliBagRemove(uint32_t inventoryId, uint32_t bagIndex);
// Puts a known item in a slot of a bag of the inventory (it leaves its old
// place first); out-of-range places are logged and ignored.
void ItCliItemPlace(uint32_t inventoryId, uint32_t itemId, uint32_t bagIndex, uint32_t slot);
void ItCliItemEquip(uint32_t inventoryId, uint32_t itemId, uint32_t equipSlot, uint32_t shown);
void ItCliItemUnequip(uint32_t inventoryId, uint32_t equipSlot);
void ItCliGoldSet(uint32_t inventoryId, uint32_t carried, uint32_t stored);
void ItCliWeaponSetSet(uint32_t set, uint32_t weaponId, uint32_t offhandId);
void ItCliActiveWeaponSetSet(uint32_t set);
void ItCliEquipRecordSet(uint32_t inventoryId, const uint32_t words[ITEM_RECORD_WORDS]);

uint32_t ItCliBagExists(uint32_t bagIndex);  // own inventory; -1 or 16 and above: 0
uint32_t ItCliBagIdOfIndex(uint32_t bagIndex);
uint32_t ItCliBagGetItemId(uint32_t bagIndex);
uint32_t ItCliBagGetItemCount(uint32_t bagIndex);
uint32_t ItCliBagGetSlotCount(uint32_t bagIndex);
void ItCliBagGetItems(uint32_t bagIndex, Array<uint32_t>* out);
uint32_t ItCliItemGetBagIndex(uint32_t itemId);
void ItCliItemGetBagInfo(uint32_t itemId, uint32_t* bagIndex, uint32_t* itemCount);
uint32_t ItCliItemGetOwner(uint32_t itemId);
uint32_t ItCliItemGetEquipSlot(uint32_t itemId);
// 1 << the equip class of the item's type, 0 when it has none.
uint32_t ItCliItemGetEquipClassMask(uint32_t itemId);
// 1 when the item's type has an equip class and the item is not in bag 6.
uint32_t ItCliItemIsEquippable(uint32_t itemId);
uint32_t ItCliInventoryGetEquipped(uint32_t inventoryId, uint32_t equipSlot, uint32_t* shown);
// Item ids of the inventory's bags 0-4, then of its equipped items, at most
// max of them.
void ItCliInventoryGetItems(uint32_t inventoryId, uint32_t max, uint32_t* ids, uint32_t* count);
uint32_t ItCliGetGoldCharacter();
uint32_t ItCliGetGoldStorage();
uint32_t ItCliGetActiveWeaponSet();
void ItCliWeaponSetGetItems(uint32_t set, uint32_t out[2]);
uint32_t ItCliEquipRecordGet(uint32_t inventoryId, uint32_t out[ITEM_RECORD_WORDS]);
uint32_t ItCliHasPvpEquipment(uint32_t ownerId);
uint32_t ItCliGetPvpEquipment(uint32_t ownerId, uint32_t out[ITEM_RECORD_WORDS]);
uint32_t ItCliIsValidEquipSet(int32_t index);
uint32_t ItCliFindItemByType(uint32_t type, uint32_t previousId);

// ---- Books ---------------------------------------------------------------------------------

// The four encoded texts of a page of a book ({A, B, C, D}); 1 when they arrived.
struct ItCliPageRecord {
    const char16_t* text[4];
};
uint32_t ItCliBookGetPageRecord(uint32_t bookItemId, uint32_t pageIndex, ItCliPageRecord* out);

// ---- Incoming messages (packed form, code word first) ---------------------------------

uint32_t ItCliOnSound(const uint32_t* message, void* owner);     // 0x13A
uint32_t ItCliOnItemWord(const uint32_t* message, void* owner);  // 0x13B
uint32_t ItCliOnBookPage(const uint32_t* message, void* owner);  // 0x13C
// Packed sizes of the incoming messages (code word included).
constexpr uint32_t ITEM_MSG_SOUND_SIZE = 8;
constexpr uint32_t ITEM_MSG_ITEM_WORD_SIZE = 12;
constexpr uint32_t ITEM_MSG_BOOK_PAGE_SIZE = 12 + 4 * 2 * ITEM_PAGE_TEXT_CHARS;

// ---- Requests (game messages) --------------------------------------------------------------

void ItCliSetEquipDye(uint32_t equipSlot, uint32_t dyeColour);  // 138
void ItCliEquipRecordRequest(uint32_t inventoryId);             // 139
// The PvP equipment record is the same 50-word record of the owner: the same
// request, the same ready event.
void ItCliRequestPvpEquipment(uint32_t ownerId);
void ItCliSendMsg107(uint32_t bookItemId);
void ItCliSendMsg108(uint32_t bookItemId, uint32_t pageItemId, uint32_t pageIndex);
void ItCliSendMsg109(uint32_t bookItemId, uint32_t pageIndex, int32_t bagIndex, uint32_t slot);
void ItCliItemDestroy(uint32_t itemId);                                         // 111
void ItCliDyeItem(uint32_t targetId, uint32_t count, const uint32_t* dyeIds);   // 112
void ItCliBagEquip(uint32_t containerId, int32_t bagIndex);                     // 113
void ItCliItemUseOn(uint32_t appliedId, uint32_t targetId);                     // 114
void ItCliItemUseOnSkill(uint32_t itemId, uint32_t skillId);                    // 115
uint32_t ItCliItemMoveToBag(uint32_t itemId, int32_t bagIndex, uint32_t slot);  // 120
void ItCliAuxAcceptAll();                                                       // 121
void ItCliBagSwap(uint32_t bagA, uint32_t bagB);                                // 122
uint32_t ItCliItemSplitToBag(uint32_t itemId, uint32_t count, int32_t bagIndex,
                             uint32_t slot);                                  // 123
void ItCliSalvageStart(uint32_t kitId, uint32_t ownerId, uint32_t targetId);  // 125
void ItCliSendMsg126();
// Creates a PvP item (index below 340) for an owner with up to three
// upgrades (each below 390), a dye colour, the equip slot (9 = none) and 0 to
// equip it or 255 to create it only. Out-of-range values send nothing and are
// logged; 1 when sent.
constexpr uint32_t ITEM_PVP_UPGRADES_MAX = 3;
// The PvP item row (1-339) of a PvP item (data flag bit 28): the row whose
// picture (word 0) is the item's file; 0 for any other item or no such row.
uint32_t ItCliItemGetPvpIndex(uint32_t itemId);
uint32_t ItCliPvpItemCreate(uint32_t ownerId, uint32_t pvpItem, uint32_t upgradeCount,
                            const uint32_t* upgrades, uint32_t dyeColour, uint32_t equipSlot,
                            uint32_t finalWord);  // 133
void ItCliSendMsg127();
void ItCliSendMsg128();
void ItCliSalvageChoose(uint32_t option);                                    // 129
void ItCliGoldMove(uint32_t carried, uint32_t stored);                       // 130
void ItCliBagItemMove(uint32_t bagItemId, int32_t bagIndex, uint32_t slot);  // 131
void ItCliItemUse(uint32_t itemId);                                          // 132
void ItCliItemApplyQuery(uint32_t ownerId, uint32_t itemId);                 // 134
void ItCliSendMsg135();
void ItCliSendMsg136();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    ITEM_EVENT_BAG_REFRESHED = 0x100000e1,       // {inventory, bag}
    ITEM_EVENT_BAGS_SWAPPED = 0x100000e2,        // {inventory, bag a, bag b}
    ITEM_EVENT_BAG_RESIZED = 0x100000e4,         // {inventory, bag, new slot count}
    ITEM_EVENT_BAGS_CHANGED = 0x100000e5,        // {inventory}
    ITEM_EVENT_WEAPON_SET_REFUSED = 0x100000e7,  // a weapon-set request was refused
    ITEM_EVENT_WEAPON_SET_CHANGED = 0x100000e8,  // {inventory id, set}
};
