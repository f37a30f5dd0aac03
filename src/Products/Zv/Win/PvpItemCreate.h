#pragma once
// The PvP item creation window (window row 38, "PvpItemCreate"): the player
// chooses a character, one of eight equipment pages, a base PvP item, up to
// three upgrades and a dye colour, and asks the item client to create the
// item, equipped at once or not.
//
//   GmWindowSetProc(PVP_ITEM_CREATE_ROW, PvpItemCreate);
#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t PVP_ITEM_CREATE_ROW = GM_ROW_PVP_ITEM_CREATE;

enum : uint32_t {
    PVP_CREATE_CHILD_ROSTER = 0,
    PVP_CREATE_CHILD_CREATE = 1,
    PVP_CREATE_CHILD_EQUIP = 2,
    PVP_CREATE_CHILD_PAGES = 3,
    PVP_CREATE_CHILD_HINT = 4,
    PVP_CREATE_CHILD_INFO = 6,
    PVP_CREATE_CHILD_CONFIRM = 7,
};
// Page children.
enum : uint32_t {
    PVP_PAGE_CHILD_COLOR = 0,
    PVP_PAGE_CHILD_HEADING = 2,
    PVP_PAGE_CHILD_UPGRADE3 = 3,
    PVP_PAGE_CHILD_BASE = 4,
    PVP_PAGE_CHILD_UPGRADE1 = 5,
    PVP_PAGE_CHILD_UPGRADE2 = 6,
};
// Page messages.
enum : uint32_t {
    PVP_PAGE_PRESELECT = 64,
    PVP_PAGE_GET_RECORD = 65,  // word 1 PvpCreateRecord*
    PVP_PAGE_SET_AGENT = 66,
    PVP_PAGE_SET_COLOR = 67,
};
// Window messages: the current page index; the page frame of an index.
enum : uint32_t {
    PVP_CREATE_GET_PAGE = 64,
};

// What a page would create: the PvP item (0 = keep the current one), the
// upgrades of its lists 5, 6 and 3 (0 = none) and the dye colour.
struct PvpCreateRecord {
    uint32_t item;
    uint32_t upgrades[3];
    uint32_t dye;
};

// The decision of the create button.
enum class PvpCreateStep : uint32_t { Send, Confirm, Refuse };
struct PvpCreateRequest {
    uint32_t upgradeCount;
    uint32_t upgrades[3];
    uint32_t slot;
    uint32_t finalWord;
};
// equippedFlags: the data flags of the item now in the page's slot (0 when
// none). With the toggle shown and unticked the item is only created (slot
// 9, 255); otherwise it replaces the equipped item, after a confirmation
// unless confirmed, and never over a flagged PvP item.
PvpCreateStep PvpItemCreateDecide(const PvpCreateRecord* record, bool toggleShown,
                                  bool toggleChecked, uint32_t pageSlot, bool equipped,
                                  uint32_t equippedFlags, bool confirmed, PvpCreateRequest* out);

// The eight dye colours of a page's picker, in their order.
constexpr uint32_t PVP_DYE_COLOURS[8] = {9, 2, 3, 4, 5, 6, 7, 8};

uint32_t PvpItemCreate(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PvpItemPage(FrameMsg* msg, FrWord w, FrWord l);
