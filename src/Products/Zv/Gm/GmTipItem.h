#pragma once
// The item tooltips: the name and description lines of an item, a PvP item,
// an account unlock, a crafting material or a pair of items, as the item
// client composes them, at most 400 wide. A window registers one of the
// procedures with FrSetTip and a copy of its record; the item image control
// passes the tip kind GM_TIP_ITEM_LEVEL so that requirements are named
// against the owner's level.
//
//   const GmTipItemRecord r{itemId, GM_TIP_ITEM_FLAGS_ALL};
//   FrSetTip(slot, GM_TIP_ITEM_LEVEL, GmTipItem, &r, sizeof r);

#include <cstdint>

#include "Engine/frame/FrFrame.h"

constexpr uint32_t GM_TIP_ITEM_LEVEL = 0x400;  // tip kind: pass the owner's level
constexpr uint32_t GM_TIP_ITEM_FLAGS_ALL = 255;
constexpr float GM_TIP_ITEM_MAX_WIDTH = 400;

// Child ids of the lines.
enum : uint32_t {
    GM_TIP_ITEM_DESCRIPTION = 0,
    GM_TIP_ITEM_NAME = 1,
    GM_TIP_ITEM_DESCRIPTION2 = 2,  // the second item's description; the unit line
    GM_TIP_ITEM_NAME2 = 3,
};

// Records (the flags are the item text flags).
struct GmTipItemRecord {  // GmTipItem, GmTipItemPvp (index), GmTipItemUnlock (id)
    uint32_t id;
    uint32_t flags;
};
struct GmTipItemPairRecord {
    uint32_t first, second, flags;
};
struct GmTipItemQuantityRecord {
    uint32_t item, quantity, flags;
};
struct GmTipItemUnitsRecord {
    uint32_t item, unitSize, flags;  // unit size non-zero
};

// GmTipMaterial takes the material index itself as its data (size 0).
uint32_t GmTipMaterial(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItem(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItemPvp(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItemUnlock(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItemPair(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItemQuantity(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmTipItemUnits(FrameMsg* msg, FrWord w, FrWord l);

// The size of a name line over a description line within {w, h}: the
// heights with a gap of 5 when the description has height, the wider width.
void GmTipItemMeasurePair(const float name[2], const float description[2], float w, float h,
                          float out[2]);
