// The slots of the program's tables that wait for a later module, each with
// that module's name.
#include "Products/Zv/ZvWaiting.h"

#include <cstring>

namespace {

// A slot that waits for a later module is listed here with that module's name
// (the entries before the null end row); today every slot is filled.
const ZvWaitingSlot kWaiting[] = {
    {nullptr, nullptr},
};
constexpr uint32_t kWaitingCount = sizeof(kWaiting) / sizeof(kWaiting[0]) - 1;

}  // namespace

const ZvWaitingSlot* ZvWaitingList(uint32_t* count) {
    if (count) *count = kWaitingCount;
    return kWaiting;
}

const char* ZvWaitingFor(const char* slot) {
    for (uint32_t i = 0; i < kWaitingCount; ++i)
        if (std::strcmp(kWaiting[i].slot, slot) == 0) return kWaiting[i].module;
    return nullptr;
}
