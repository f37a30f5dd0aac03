// The slots of the program's tables that wait for a later module, each with
// that module's name.
#include "Products/Zv/ZvWaiting.h"

#include <cstring>

namespace {

const ZvWaitingSlot kWaiting[] = {
    // The UI start.
    {"UiStartHooks.optionsProc", "options window"},
};

}  // namespace

const ZvWaitingSlot* ZvWaitingList(uint32_t* count) {
    if (count) *count = uint32_t(sizeof(kWaiting) / sizeof(kWaiting[0]));
    return kWaiting;
}

const char* ZvWaitingFor(const char* slot) {
    for (const ZvWaitingSlot& w : kWaiting)
        if (std::strcmp(w.slot, slot) == 0) return w.module;
    return nullptr;
}
