// The slots of the program's tables that wait for a later module, each with
// that module's name.
#include "Products/Zv/ZvWaiting.h"

#include <cstring>

namespace {

// A slot that waits for a later module is listed here with that module's name.
const ZvWaitingSlot kWaiting[] = {
    {"GmWindowTable.row12", "Guild and feats"},
    {"GmWindowTable.row26", "Party and observer windows"},
    {"GmWindowTable.row27", "Party and observer windows"},
    {"GmWindowTable.row28", "Party and observer windows"},
    {"GmWindowTable.row29", "Party and observer windows"},
    {"GmWindowTable.row38", "Commerce windows"},
    {"GmWindowTable.row41", "Party and observer windows"},
    {"GmWindowTable.row46", "Template windows"},
    {"GmWindowTable.row47", "Template windows"},
    {"GmWindowTable.row48", "Template windows"},
    {"GmWindowTable.row49", "Template windows"},
    {"GmWindowTable.row50", "Template windows"},
    {"GmWindowTable.row51", "Template windows"},
    {"GmWindowTable.row52", "Template windows"},
    {"GmViewPanes.ObserveAuto", "Party and observer windows"},
    {"GmViewPanes.ObservedPartiesHud", "Party and observer windows"},
    {"GmViewPanes.MissionMap", "World map window"},
    {"GmColorPickHooks.ring", "Shared game controls"},
    {"GmAgentStatus.coreAction", "Core action control"},
    {"GmMissionStatus.scoreBox", "Score box"},
};
constexpr uint32_t kWaitingCount = sizeof(kWaiting) / sizeof(kWaiting[0]);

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
