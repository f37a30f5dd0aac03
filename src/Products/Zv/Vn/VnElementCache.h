#pragma once
// The crafter's index of the crafting materials the player carries: per
// material, the carried stacks in ascending order of quantity and their total.
// One cache exists at a time, while a crafter pane exists.
#include <cstdint>

constexpr uint32_t VN_MATERIALS = 41;  // material 41 is "none"
constexpr uint32_t VN_CACHE_END = 0xFFFFFFFF;

// Builds the cache from the own inventory's bags and equipped items. A cache
// that already exists stays and the call is refused with a log line (false).
bool VnElementCacheCreate();
void VnElementCacheDestroy();
bool VnElementCacheExists();

// The carried quantity of a material (below 41).
uint32_t VnElementCacheTotal(uint32_t material);
// An item of data type 11 (crafting material) is inserted, re-sorted after a
// quantity change, or removed; each answers whether it did so.
bool VnElementCacheAdd(uint32_t itemId);
bool VnElementCacheUpdate(uint32_t itemId);
bool VnElementCacheRemove(uint32_t itemId);
// The material's stacks, smallest first: a cursor of 0 starts; after the last
// stack the cursor is VN_CACHE_END; the item id 0 ends the walk.
uint32_t VnElementCacheNext(uint32_t material, uint32_t* cursor);
