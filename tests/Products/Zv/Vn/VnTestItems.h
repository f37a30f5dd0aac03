#pragma once
// Items of the vendor tests: a complete record with a value, data flags and a
// quantity, in no bag.
#include <cstdint>

#include "client/game/ItCli.h"

inline void VnTestItemSet(uint32_t id, uint32_t value, uint32_t flags, uint32_t quantity = 1,
                          uint32_t customized = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.value = value;
    i.data.flags = flags;
    i.quantity = quantity;
    i.customized = customized;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}
