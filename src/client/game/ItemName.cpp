#include "client/game/ItemName.h"

#include "Base/rtl/Log.h"

namespace {

struct State {
    uint8_t classes[ITEM_NAME_TYPES];
    State() {
        for (uint8_t& c : classes) c = ITEM_NAME_CLASS_NONE;
    }
};

State& pS() {
    static State s;
    return s;
}

}  // namespace

void ItemNameSetTypeClass(uint32_t type, uint32_t equipClass) {
    if (type >= ITEM_NAME_TYPES || equipClass > ITEM_NAME_CLASS_NONE) {
        LogPrintfA(kLogError, "ItemName: class %u of type %u ignored", equipClass, type);
        return;
    }
    pS().classes[type] = uint8_t(equipClass);
}

uint32_t ItemNameTypeGetClass(uint32_t type) {
    return type < ITEM_NAME_TYPES ? pS().classes[type] : ITEM_NAME_CLASS_NONE;
}

void ItemNameShutdown() { pS() = State(); }
