// The district counts: one query per (map, territory) while an answer is
// fresh (30 whole seconds), stale after, freed 301 seconds after the answer,
// failed answers and answers for freed entries dropped.

#include "Products/Zv/Ui/UiDistrict.h"

#include <gtest/gtest.h>

#include <vector>

#include "Products/Zv/UiHooksPart.h"
#include "client/net/GcApi.h"

namespace {

struct Query {
    uint32_t kind, map, territory;
    bool operator==(const Query&) const = default;
};
std::vector<Query> g_queries;
std::vector<std::vector<uintptr_t>> g_broadcasts;
uint32_t g_now = 0;
uint32_t g_loggedIn = 1;
uint32_t g_logins = 0;

class UiDistrictTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_queries.clear();
        g_broadcasts.clear();
        g_now = 100000;
        g_loggedIn = 1;
        g_logins = 0;
        static const UiDistrictHooks kHooks = {
            [] { return g_loggedIn; },
            [] { return ++g_logins, 1u; },
            [](uint32_t kind, uint32_t map, uint32_t territory) {
                g_queries.push_back({kind, map, territory});
            },
            [](uint32_t map, uint32_t word) { return 0x40 + map + word; },
            [] { return g_now; },
            [](uint32_t code, uintptr_t w0, uintptr_t w1) {
                g_broadcasts.push_back({code, w0, w1});
            },
        };
        UiSetHooksPart(&UiHooks::district, &kHooks);
        UiDistrictCountsCreate();
    }
    void TearDown() override {
        UiDistrictCountsDestroy();
        UiSetHooksPart(&UiHooks::district, nullptr);
    }
    // The server client's answer: counts 10 + language for each language.
    static void Answer(uint32_t map, int32_t territory, uint32_t result = GC_OK) {
        GcDistrictRecord r{};
        r.result = result;
        r.x = 0x40 + map;
        r.y = map;
        r.z = uint32_t(territory);
        for (uint32_t i = 0; i < GC_DISTRICT_SLOTS; ++i) r.counts[i] = 10 + i;
        UiDistrictCountsOnAnswer(&r, sizeof(r));
    }
};

TEST_F(UiDistrictTest, OneQueryWhileTheAnswerIsFresh) {
    EXPECT_EQ(UiDistrictCountsGetState(81, 2), 0u);
    UiDistrictCountsRequest(81, 2);
    ASSERT_EQ(g_queries, (std::vector<Query>{{0x40 + 81, 81, 2}}));
    EXPECT_EQ(UiDistrictCountsGetState(81, 2), 1u);  // asked, not answered
    UiDistrictCountsRequest(81, 2);                  // in flight: no second query
    EXPECT_EQ(g_queries.size(), 1u);

    Answer(81, 2);
    ASSERT_EQ(g_broadcasts.size(), 1u);
    EXPECT_EQ(g_broadcasts[0], (std::vector<uintptr_t>{UI_EVENT_DISTRICT_COUNTS, 81, 2}));
    EXPECT_EQ(UiDistrictCountsGet(81, 2, 0), 10u);
    EXPECT_EQ(UiDistrictCountsGet(81, 2, 10), 20u);

    // Fresh while the whole seconds since the answer are 30 or fewer.
    const struct {
        uint32_t after;
        uint32_t state;
        size_t queries;
    } steps[] = {{1000, 1, 1}, {30999, 1, 1}, {31000, 2, 2}};
    const uint32_t answered = g_now;
    for (const auto& s : steps) {
        g_now = answered + s.after;
        EXPECT_EQ(UiDistrictCountsGetState(81, 2), s.state) << s.after;
        UiDistrictCountsRequest(81, 2);
        EXPECT_EQ(g_queries.size(), s.queries) << s.after;
    }
    // Another territory of the same map is its own entry.
    UiDistrictCountsRequest(81, -2);
    EXPECT_EQ(g_queries.back(), (Query{0x40 + 81, 81, 0xFFFFFFFE}));
    EXPECT_DEATH(UiDistrictCountsGet(81, 2, 11), "language out of range");
    EXPECT_DEATH(UiDistrictCountsGet(82, 2, 0), "no entry");
    EXPECT_DEATH(UiDistrictCountsCreate(), "a second context");
}

TEST_F(UiDistrictTest, FailedAnswersAndAnswersForFreedEntriesAreDropped) {
    UiDistrictCountsRequest(5, 1);
    Answer(5, 1, 7);  // an error: the entry stays asked, no second query
    EXPECT_TRUE(g_broadcasts.empty());
    EXPECT_EQ(UiDistrictCountsGetState(5, 1), 1u);
    UiDistrictCountsRequest(5, 1);
    EXPECT_EQ(g_queries.size(), 1u);
    Answer(6, 1);  // never asked for
    EXPECT_TRUE(g_broadcasts.empty());

    // Never answered counts as old: the next expiry frees it, and its late
    // answer changes nothing.
    UiDistrictCountsExpire();
    EXPECT_EQ(UiDistrictCountsGetState(5, 1), 0u);
    Answer(5, 1);
    EXPECT_TRUE(g_broadcasts.empty());
    EXPECT_EQ(UiDistrictCountsGetState(5, 1), 0u);
}

TEST_F(UiDistrictTest, ExpiryFreesAnswersFrom301SecondsOn) {
    UiDistrictCountsRequest(9, 0);
    Answer(9, 0);
    const uint32_t answered = g_now;
    g_now = answered + 300999;
    UiDistrictCountsExpire();
    EXPECT_EQ(UiDistrictCountsGetState(9, 0), 2u);  // stale but kept
    g_now = answered + 301000;
    UiDistrictCountsExpire();
    EXPECT_EQ(UiDistrictCountsGetState(9, 0), 0u);
    // Clearing (another account) frees everything at once.
    UiDistrictCountsRequest(9, 0);
    UiDistrictCountsRequest(10, 0);
    UiDistrictCountsClear();
    EXPECT_EQ(UiDistrictCountsGetState(9, 0), 0u);
    EXPECT_EQ(UiDistrictCountsGetState(10, 0), 0u);
}

TEST_F(UiDistrictTest, AQueryWithoutALoginStartsOneFirst) {
    g_loggedIn = 0;
    UiDistrictCountsRequest(3, 4);
    EXPECT_EQ(g_logins, 1u);
    EXPECT_EQ(g_queries.size(), 1u);
}

}  // namespace
