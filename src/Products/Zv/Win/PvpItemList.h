#pragma once
// The PvP item lists of the creation window: the rules that pick, sort and
// lock the rows of the PvP item and upgrade tables for a character and an
// equipment page, and PvpItemList, the selecting list control of one page's
// base items or upgrades.
//
//   const PvpItemListCreate c{agent, 0x10000, 1};
//   FrameId list = FrCreate(page, 0, 5, PvpItemList, reinterpret_cast<FrWord>(&c), nullptr);
//   const PvpItemContext ctx{agent, page, baseType, profession, equipClass};
//   FrSendMsg(list, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&ctx), 0);
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t PVP_ITEMS = 340, PVP_UPGRADES = 390, PVP_PAGES = 8;
constexpr uint32_t PVP_PROFESSION_ANY = 11, PVP_TYPE_ANY = 46, PVP_SLOT_NONE = 9;
constexpr uint32_t PVP_NO_SELECTION = 0xFFFFFFFF;

// The page table: tab text, equip slot and whether it offers an item type.
uint32_t PvpItemPageTabText(uint32_t page);
uint32_t PvpItemPageEquipSlot(uint32_t page);
bool PvpItemPageAcceptsType(uint32_t page, uint32_t type);
// Gives every item type a page offers the page's equip slot as its equip
// class (the base lists show only items whose type's class is the page's).
void PvpItemPagesSetTypeClasses();
// The item type a page's lists assume without a base item (by equip slot).
uint32_t PvpItemDefaultType(uint32_t slot);
// Whether an upgrade of this type fits a base item of this type.
bool PvpUpgradeFitsType(uint32_t baseType, uint32_t upgradeType);
// The account's unlock bits lack this upgrade.
bool PvpUpgradeIsLocked(uint32_t upgrade);

struct PvpItemContext {
    uint32_t agent, page, baseType, profession, equipClass;
};
// The offer test of a row of the item (upgrade false) or upgrade table for
// a list mask, a context and the account's chapter mask.
bool PvpItemOffered(uint32_t index, bool upgrade, uint32_t mask, const PvpItemContext* ctx,
                    uint32_t chapterMask);
// The list order: base entries (entry 0, then met requirements, then the
// rest by index) and upgrades (unlocked first, then by the row's sort key).
uint32_t PvpItemSortKey(uint32_t index, bool upgrade, uint32_t agent);

// The owner's PvP equipment record: a count (at most 7) and entries of
// seven words {equip slot, PvP item, upgrade count, three upgrades, word}.
constexpr uint32_t PVP_EQUIP_RECORD_WORDS = 50, PVP_EQUIP_ENTRIES_MAX = 7;
struct PvpEquipEntry {
    uint32_t slot, item, upgradeCount, upgrades[3], word;
};
// The entries of a record; a record with more than 7 entries or more than
// three upgrades in an entry is refused (logged) and gives 0.
uint32_t PvpItemEquipEntries(const uint32_t record[PVP_EQUIP_RECORD_WORDS],
                             PvpEquipEntry out[PVP_EQUIP_ENTRIES_MAX]);

// ---- The list control ------------------------------------------------------------------

struct PvpItemListCreate {
    uint32_t agent, mask, upgrade;
};
enum : uint32_t {
    PVP_LIST_GET_SELECTED = 64,  // word 1 u32* the selected index
    PVP_LIST_HAS_ENTRIES = 65,   // word 1 u32*: 1 when the list has entries
    PVP_LIST_SELECT = 66,        // word 1 the index (no notification)
    PVP_LIST_SET_CONTEXT = 67,   // word 1 const PvpItemContext*
    PVP_LIST_REFRESH = 68,
    PVP_LIST_NOTIFY_SELECTED = 6,  // word 1 the index
};
enum : uint32_t {
    PVP_LIST_CHILD_HEADING = 0,
    PVP_LIST_CHILD_ENTRIES = 1,  // the scrolling view of the entries
};
uint32_t PvpItemList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PvpItemListEntry(FrameMsg* msg, FrWord w, FrWord l);
// The frame list of a list's entries (child id = table index), inside its view.
FrameId PvpItemListGetEntries(FrameId list);
// Seconds from the last entry's texts being ready to the selected entry
// being scrolled into view.
constexpr float PVP_LIST_SCROLL_DELAY = 0.25f;
