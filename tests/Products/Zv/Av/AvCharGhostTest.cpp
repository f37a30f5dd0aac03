// Ghosts: their end after the duration or the sequence, the infinite
// duration, the water ghosts' agent table, pending requests of a view, and
// a reach ghost whose owner goes away.
#include <gtest/gtest.h>

#include <limits>

#include "AvCharTestFixture.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace avchar_test;

constexpr float kForever = std::numeric_limits<float>::infinity();

uint32_t g_ended = 0;
void pCountEnd(AvGhost* ghost) {
    (void)ghost;
    ++g_ended;
}

class AvCharGhostTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        AgWorldShutdown();
        AvInit();
        g_ended = 0;
    }
    void TearDown() override {
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        AvCharModelTest::TearDown();
    }
    static void Step(float seconds) {
        AvFrame(seconds);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, seconds, &count);
        for (HGrModel h : list) HandleClose(h);
    }
    void AddChar(uint32_t id, float x) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        AvCreateCharView(id, CHAR_KEY_TYPE + 1);
    }
};

TEST_F(AvCharGhostTest, AGhostEndsAfterItsDurationOrItsSequenceButNeverWhenInfinite) {
    const Vector3 at{0, 0, 0};
    HModel m = Create(kCharAnimFile);
    // {duration, seconds still active, seconds ended}: 0 takes the emote's 3 s.
    const struct {
        float duration, alive, gone;
    } cases[] = {{1.5f, 1.4f, 1.6f}, {0.0f, 2.9f, 3.1f}, {kForever, 1000.0f, 2000.0f}};
    for (const auto& c : cases) {
        g_ended = 0;
        AvGhost* g = AvGhostCreateAt(m, kEmote, c.duration, &at, 0);
        AvGhostSetEndCallback(g, pCountEnd);
        Step(c.alive);
        EXPECT_EQ(AvGhostGetActiveCount(), 1u) << c.duration;
        EXPECT_EQ(g_ended, 0u) << c.duration;
        Step(c.gone - c.alive);
        if (c.duration == kForever) {
            // Never by itself: only a destroy ends it, without its callback.
            EXPECT_EQ(AvGhostGetActiveCount(), 1u);
            AvGhostDestroy(g);
            EXPECT_EQ(g_ended, 0u);
        } else {
            // A model that needs no more time goes in the same update.
            EXPECT_EQ(g_ended, 1u) << c.duration;
        }
        EXPECT_EQ(AvGhostGetActiveCount(), 0u) << c.duration;
    }
}

TEST_F(AvCharGhostTest, AWaterGhostIsFoundByItsAgentUntilItsEndIsAsked) {
    AddChar(7, 0.0f);
    const Vector3 at{0, 0, 0};
    AvGhost* g = AvGhostCreateAt(Create(kCharAnimFile), kEmote, kForever, &at, AV_GHOST_WATER);
    AvGhostFollowAgent(g, 7);
    EXPECT_EQ(AvGhostFindByAgent(7), g);
    EXPECT_EQ(AvGhostFindByAgent(8), nullptr);
    AvGhostEndAfter(g, 0.0f);
    EXPECT_EQ(AvGhostFindByAgent(7), nullptr);
    Step(0.01f);  // ends at the next trigger update
    EXPECT_EQ(AvGhostGetActiveCount(), 0u);
}

TEST_F(AvCharGhostTest, AReachGhostWhoseOwnerLeftStopsFollowing) {
    LogQueueRec* log = LogQueueOpen(0);
    AddChar(7, 0.0f);
    AddChar(8, 500.0f);
    Step(0.02f);  // both drawn once
    const Vector3 at{0, 0, 0};
    AvGhost* g = AvGhostCreateAt(Create(kCharAnimFile), kEmote, kForever, &at, 0);
    AvGhostFollowAgent(g, 7);
    AvGhostReachTo(g, 8);
    Step(0.02f);
    // The beam ends at both characters (their lifted positions: their models
    // have no link 0x8ebf).
    const Vector4& to = MDL_RESOLVE(g->model)->vectors[2];
    EXPECT_EQ(to.x, 500.0f);
    AvRemoveCharView(7);
    LogCaptureTake(log);
    Step(0.02f);
    EXPECT_NE(LogCaptureTake(log).find("stops following"), std::string::npos);
    EXPECT_EQ(g->flags & (AV_GHOST_FOLLOW | AV_GHOST_REACH), 0u);
    EXPECT_EQ(AvGhostGetActiveCount(), 1u);
    LogQueueClose(log);
}

TEST_F(AvCharGhostTest, PendingRequestsGoWithTheirView) {
    AddChar(7, 0.0f);
    AddChar(8, 100.0f);
    auto* seven = dynamic_cast<CAvChar*>(AvGetCharView(7));
    auto* eight = dynamic_cast<CAvChar*>(AvGetCharView(8));
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(eight, nullptr);
    AvPendingGhostNew(seven, u"a", 0, 1.0f, 1);
    AvPendingGhostNew(seven, u"b", 0, 1.0f, 0);
    AvPendingGhostNew(eight, u"c", 0, 1.0f, 1);
    EXPECT_EQ(AvPendingGhostGetCount(), 3u);
    AvRemoveCharView(7);
    EXPECT_EQ(AvPendingGhostGetCount(), 1u);
}

}  // namespace
