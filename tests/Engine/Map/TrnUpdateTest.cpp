// The terrain update's camera values, near chunks, active area and modes,
// and the terrain detail preferences through the map's table.
#include <gtest/gtest.h>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnUpdate.h"

namespace {

struct UpdateFixture : testing::Test {
    Terrain* t = nullptr;
    void SetUp() override {
        // 8 x 6 chunks over (0, 0)-(24576, 18432).
        const float rect[4] = {0, 0, 24576, 18432};
        t = TrnConstruct(rect, 0, 256, 192);
    }
    void TearDown() override { TrnDestroy(t); }
};

}  // namespace

TEST_F(UpdateFixture, ViewDistanceSetsTheAreaRadius) {
    struct Case {
        float distance;
        uint32_t radius;
    } cases[] = {{4000, 3}, {30720, 10}, {0, 3}, {10752, 4}, {-5, 3}, {1e12f, 65536}};
    for (const Case& c : cases) {
        TrnUpdateSetViewDistance(&t->update, c.distance);
        EXPECT_EQ(t->update.rangeChunks, c.radius) << c.distance;
    }
}

TEST_F(UpdateFixture, CameraMotionPicksTheFrameValue) {
    TrnUpdateState& s = t->update;
    s.cameraPosition[0] = 1000;
    s.cameraPosition[1] = 1000;
    // 1536 units exactly keep the small value, 1537 jump.
    TrnUpdateMotion(&s, 1000 + 1536, 1000, 1);
    EXPECT_EQ(s.cameraValue, 3u);
    TrnUpdateMotion(&s, 1000, 1000 + 1537, 1);
    EXPECT_EQ(s.cameraValue, 5000u);
    s.updateFlags |= kTrnUpdateNearPending;
    TrnUpdateMotion(&s, 1010, 1000, 1);
    EXPECT_EQ(s.cameraValue, 10u);
    // Without a run the larger value is held for the next move.
    s.updateFlags &= ~kTrnUpdateNearPending;
    TrnUpdateMotion(&s, 5000, 1000, 0);
    EXPECT_EQ(s.cameraValue, 5000u);
    EXPECT_TRUE(s.updateFlags & kTrnUpdateHoldCamera);
    TrnUpdateMotion(&s, 1000, 1000, 1);
    EXPECT_EQ(s.cameraValue, 5000u);
    EXPECT_FALSE(s.updateFlags & kTrnUpdateHoldCamera);
    TrnUpdateMotion(&s, 1000, 1000, 1);
    EXPECT_EQ(s.cameraValue, 3u);
}

TEST_F(UpdateFixture, NearChunksFollowTheCamerasQuarter) {
    // Camera in chunk (3, 2); mark one chunk at a time and see which quarter
    // looks at it. Quarter 3 (south-east) looks east, south and south-east.
    struct Case {
        float fx, fy;    // position inside the chunk, y down from its top
        int32_t ox, oy;  // marked chunk's offset
        bool seen;
    } cases[] = {
        {2000, 2000, 1, 0, true},   {2000, 2000, 0, 1, true}, {2000, 2000, 1, 1, true},
        {2000, 2000, -1, 0, false}, {2000, 2000, 0, 0, true}, {100, 100, -1, -1, true},
        {100, 100, 1, 1, false},    {2000, 100, 1, -1, true}, {100, 2000, -1, 1, true},
        {100, 2000, 1, -1, false},
    };
    for (const Case& c : cases) {
        TrnChunk* marked = TrnChunkSetGet(&t->chunks, uint32_t(3 + c.ox), uint32_t(2 + c.oy));
        marked->stateFlags |= kTrnChunkNearPending;
        TrnUpdateCheckNear(t, 3 * 3072 + c.fx, 18432 - 2 * 3072 - c.fy);
        EXPECT_EQ(bool(t->update.updateFlags & kTrnUpdateNearPending), c.seen)
            << c.fx << "," << c.fy << " " << c.ox << "," << c.oy;
        marked->stateFlags &= ~kTrnChunkNearPending;
    }
}

TEST_F(UpdateFixture, ActiveAreaIsClippedToTheGrid) {
    uint32_t r[4];
    t->update.rangeChunks = 8;
    TrnUpdateAreaFor(t, 0, 0, r);
    EXPECT_EQ((std::vector<uint32_t>{r[0], r[1], r[2], r[3]}), (std::vector<uint32_t>{0, 0, 8, 6}));
    t->update.rangeChunks = 2;
    TrnUpdateAreaFor(t, 4, 3, r);
    EXPECT_EQ((std::vector<uint32_t>{r[0], r[1], r[2], r[3]}), (std::vector<uint32_t>{2, 1, 7, 6}));
    TrnUpdateAreaFor(t, 20, -10, r);
    EXPECT_EQ((std::vector<uint32_t>{r[0], r[1], r[2], r[3]}), (std::vector<uint32_t>{8, 0, 8, 0}));
}

TEST_F(UpdateFixture, ModesAndPreferences) {
    const uint32_t values[3] = {3000, 5000, 5000000};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        TrnUpdateSetMode(t, mode);
        EXPECT_EQ(t->update.modeValue, values[mode]);
    }
    EXPECT_EQ(TrnPrefGet(1), 1u);
    EXPECT_EQ(TrnPrefGet(2), 2u);
    TrnPrefSet(1, 3);
    TrnPrefSet(2, 4);
    TrnPrefSet(7, 1);  // other kinds are ignored
    EXPECT_EQ(TrnPrefGet(1), 3u);
    EXPECT_EQ(TrnPrefGet(2), 4u);
    TrnUpdateSetEnabled(t, 0);
    EXPECT_TRUE(t->update.updateFlags & kTrnUpdatePaused);
    TrnUpdateSetEnabled(t, 1);
    EXPECT_FALSE(t->update.updateFlags & kTrnUpdatePaused);
    // Shutdown brings the starting values back.
    TrnShutdown();
    EXPECT_EQ(TrnPrefGet(1), 1u);
    EXPECT_EQ(TrnPrefGet(2), 2u);
}
