/*
 * Turns a character record into a background picture: the parsed summary gives a map, the map's
 * row gives a region, and a table gives that region's file. A failure on the way leaves the
 * default region, which is a valid index.
 */
#include "Products/Zv/Pregame/UiCharSelRegion.h"

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/game/ConstMission.h"

namespace {

// Some regions share a file: 13 and 22 both use 256674.
constexpr uint32_t kRegionFiles[UI_CHSEL_REGIONS] = {
    164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420,
    164408, 164416, 164412, 256676, 256674, 256670, 256672, 256678, 283980,
    283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400,
};

}  // namespace

uint32_t UiChSelectorGetRegion(const GcCharInfo* info) {
    ASSERT(info != nullptr);
    if (info->dataSize == 0 || info->dataSize > GC_CHAR_DATA_BYTES) return UI_CHSEL_REGION_DEFAULT;
    UiChSummary s;
    UiChSummaryInit(&s);
    uint32_t region = UI_CHSEL_REGION_DEFAULT;
    if (UiChSummaryParse(&s, info->dataSize, info->data, nullptr) && s.mapId < CONST_MAP_COUNT) {
        const ConstMapRow* row = ConstMissionGetMap(s.mapId);
        if (row != nullptr && row[2] < UI_CHSEL_REGIONS) region = row[2];
    }
    UiChSummaryShutdown(&s);
    return region;
}

uint32_t UiChSelectorGetRegionFile(uint32_t region) {
    ASSERT(region < UI_CHSEL_REGIONS);
    return kRegionFiles[region];
}
