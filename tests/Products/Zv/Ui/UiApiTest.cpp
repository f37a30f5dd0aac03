#include "Products/Zv/Ui/UiApi.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UiApiTest, DistrictRegionValidity) {
    struct Case {
        int32_t region;
        uint32_t valid;
    } cases[] = {
        {0, 1},  {3, 1},  {6, 1},         {-2, 1},
        {7, 0},  // the stored default of a fresh account: must fall back
        {-1, 0}, {-3, 0}, {INT32_MIN, 0}, {INT32_MAX, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UiIsDistrictRegionValid(c.region), c.valid) << c.region;
}

TEST(UiApiTest, DistrictLanguageValidity) {
    struct Case {
        int32_t language, region;
        uint32_t valid;
    } cases[] = {
        {0, 0, 1},  {0, 2, 1},  {0, 6, 1},         {0, -2, 1}, {0, 7, 1},  {2, 2, 1},
        {3, 2, 1},  {4, 2, 1},  {5, 2, 1},         {9, 2, 1},  {10, 2, 1}, {3, 1, 0},
        {3, 0, 0},  {10, 3, 0}, {2, -2, 0},        {1, 2, 0},  {6, 2, 0},  {7, 2, 0},
        {8, 2, 0},  {11, 2, 0}, {18, 2, 0},  // 18: the stored default of a fresh account
        {-1, 2, 0}, {-1, 0, 0}, {INT32_MIN, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiIsDistrictLanguageValid(c.language, c.region), c.valid)
            << c.language << "," << c.region;
}

TEST(UiApiTest, AnchorFlagsFollowTheNearestEdgeOrCentre) {
    struct Case {
        Vector2 position, size, parent;
        uint32_t flags;
    } cases[] = {
        {{0, 0}, {100, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_TOP},
        {{700, 550}, {100, 50}, {800, 600}, UI_ANCHOR_RIGHT | UI_ANCHOR_BOTTOM},
        {{350, 275}, {100, 50}, {800, 600}, 0},
        {{20, 500}, {100, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_BOTTOM},
        {{690, 10}, {100, 50}, {800, 600}, UI_ANCHOR_RIGHT | UI_ANCHOR_TOP},
        {{340, 540}, {100, 50}, {800, 600}, UI_ANCHOR_BOTTOM},
        // As wide as the parent at x 0: all three distances 0, left kept.
        {{0, 0}, {800, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_TOP},
        // As wide as the parent at x 10: all three distances 10, left kept.
        {{10, 0}, {800, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_TOP},
        // Equal edge distances (left 100, right 100) with the centre nearer.
        {{100, 0}, {600, 50}, {800, 600}, UI_ANCHOR_TOP},
        // Left 50 beats centre 100; then left 100 ties with centre 100 and
        // the edge is kept.
        {{50, 0}, {500, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_TOP},
        {{100, 0}, {400, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_TOP},
        // Partly outside the parent: absolute distances still decide.
        {{-30, 580}, {100, 50}, {800, 600}, UI_ANCHOR_LEFT | UI_ANCHOR_BOTTOM},
        {{750, -40}, {100, 50}, {800, 600}, UI_ANCHOR_RIGHT | UI_ANCHOR_TOP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiGetAnchorFlags(&c.position, &c.size, &c.parent), c.flags)
            << c.position.x << "," << c.position.y << " size " << c.size.x << "," << c.size.y;
}

TEST(UiApiTest, ClientConfigCopyStartsZeroAndTakesTheWholeRecord) {
    ClientConfig* ui = UiGetClientConfig();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui, UiGetClientConfig());
    ClientConfig zero{};
    EXPECT_EQ(std::memcmp(ui, &zero, sizeof(zero)), 0);

    ClientConfig start{};
    std::memcpy(start.email, u"a@b.c", sizeof(u"a@b.c"));
    std::memcpy(start.password, u"pw", sizeof(u"pw"));
    std::memcpy(start.character, u"Nia", sizeof(u"Nia"));
    start.soundQuality = 3;
    UiSetClientConfig(&start);
    start.soundQuality = 4;  // the UI keeps its own copy
    EXPECT_EQ(UiGetClientConfig()->soundQuality, 3u);
    EXPECT_EQ(std::u16string(UiGetClientConfig()->email), u"a@b.c");
    EXPECT_EQ(std::u16string(UiGetClientConfig()->password), u"pw");
    EXPECT_EQ(std::u16string(UiGetClientConfig()->character), u"Nia");
}
