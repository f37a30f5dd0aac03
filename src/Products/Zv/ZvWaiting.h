#pragma once
// The one list of the program's empty slots: every slot of an upward table or
// hook set that stays null because the module that fills it is not part of
// the program yet, with that module's name. Anything empty that is not on this
// list is a wiring fault (the program's wiring check fails on it); a module
// that arrives fills its slots and takes them off the list.

#include <cstdint>

struct ZvWaitingSlot {
    const char* slot;    // "Table.slot"
    const char* module;  // the module that will fill it
};

// The list and its length.
const ZvWaitingSlot* ZvWaitingList(uint32_t* count);
// The module a slot waits for, or null when the slot is not on the list.
const char* ZvWaitingFor(const char* slot);
