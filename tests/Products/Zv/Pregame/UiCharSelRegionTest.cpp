// The card background of a character: the region of its last map.
#include <gtest/gtest.h>

#include <cstring>

#include "Products/Zv/Pregame/UiCharSelRegion.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/game/ConstMission.h"

namespace {

// A record whose summary (written by the summary codec) names the map.
GcCharInfo pRecordAt(uint32_t mapId) {
    GcCharInfo info;
    std::memset(&info, 0, sizeof(info));
    UiChSummary s;
    UiChSummaryInit(&s);
    UiChSummaryReset(&s, mapId);
    Array<uint8_t> bytes;
    UiChSummaryEncode(&s, &bytes);
    UiChSummaryShutdown(&s);
    EXPECT_LE(bytes.Count(), GC_CHAR_DATA_BYTES);
    info.dataSize = bytes.Count();
    std::memcpy(info.data, bytes.Data(), bytes.Count());
    return info;
}

TEST(UiChSelectorRegionTest, LastMapChoosesTheBackground) {
    // The map table's word 2 is the region: the first map of the built-in
    // table with a region other than 7.
    uint32_t small = CONST_MAP_COUNT;
    for (uint32_t m = 0; m < CONST_MAP_COUNT && small == CONST_MAP_COUNT; ++m) {
        const uint32_t r = ConstMissionGetMap(m)[2];
        if (r < UI_CHSEL_REGIONS && r != UI_CHSEL_REGION_DEFAULT) small = m;
    }
    ASSERT_LT(small, CONST_MAP_COUNT);
    const GcCharInfo a = pRecordAt(small);
    EXPECT_EQ(UiChSelectorGetRegion(&a), ConstMissionGetMap(small)[2]) << small;
    // No map (877), no summary and an unreadable summary all give region 7.
    const GcCharInfo none = pRecordAt(CONST_MAP_COUNT);
    EXPECT_EQ(UiChSelectorGetRegion(&none), UI_CHSEL_REGION_DEFAULT);
    GcCharInfo empty;
    std::memset(&empty, 0, sizeof(empty));
    EXPECT_EQ(UiChSelectorGetRegion(&empty), UI_CHSEL_REGION_DEFAULT);
    empty.dataSize = 200;  // more than the record holds
    EXPECT_EQ(UiChSelectorGetRegion(&empty), UI_CHSEL_REGION_DEFAULT);
}

TEST(UiChSelectorRegionTest, RegionFiles) {
    struct Case {
        uint32_t region, file;
    };
    const Case cases[] = {{0, 164400},  {7, 164404},  {12, 256676}, {21, 293931},
                          {22, 256674}, {24, 164412}, {26, 164400}};
    for (const Case& c : cases) EXPECT_EQ(UiChSelectorGetRegionFile(c.region), c.file) << c.region;
}

}  // namespace
