// The slots of the program's tables that wait for a later module, each with
// that module's name.
#include "Products/Zv/ZvWaiting.h"

#include <cstring>

namespace {

// A slot that waits for a later module is listed here with that module's name.
const ZvWaitingSlot kWaiting[] = {
    {"ActSkillOfferHooks.description", "Skill, effect and attribute UI"},
    {"UiGmApi.camGetDefaultView", "Camera"},
    {"UiGmApi.skillImageCacheAddRef", "Skill image control"},
    {"UiGmApi.skillImageCacheRelease", "Skill image control"},
    {"UiGmApi.skillImageCacheTrim", "Skill image control"},
    {"GmHooks.camUpdate", "Camera"},
    {"GmHooks.camSetRequest", "Camera"},
    {"GmHooks.camGetViewVector", "Camera"},
    {"GmHooks.camIsFreeLook", "Camera"},
    {"GmHooks.camNoteKeyboardMove", "Camera"},
    {"GmHooks.camNoteClickMove", "Camera"},
    {"GmHooks.camWheel", "Camera"},
    {"GmHooks.camMouseMove", "Camera"},
    {"GmHooks.camClear", "Camera"},
    {"GmHooks.camFollowAgent", "Camera"},
    {"GmHooks.mapPickRay",
     "Map query facade, cell grid iterator, map visibility, PathEngine bridge"},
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
