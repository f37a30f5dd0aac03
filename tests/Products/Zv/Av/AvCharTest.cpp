// Character views: creation from the agent world and the character client's
// records, the animation state the movement and named animations choose,
// the sequence commit and its speed limit, the frame step's limits, pose,
// stance, opacity fade, attack timing and the composite scale.
#include <gtest/gtest.h>

#include "AvCharTestFixture.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace avchar_test;

TEST(AvCharMoveSector, DirectionsAgainstTheFacing) {
    const Vector2 f{1.0f, 0.0f};
    const struct {
        float vx, vy;
        uint32_t sector;
    } cases[] = {
        {1, 0, 0},
        {-1, 0, 4},
        {1, 1, 7},
        {1, -1, 1},  // 45 degrees: d = 0.7071
        {0, 1, 6},
        {0, -1, 2},
        {-1, 1, 5},
        {-1, -1, 3},
        {0.9239f, 0.3827f, 7},  // d just below 0.92388 is not yet sector 0
        {0.9240f, 0.3825f, 0},  // just above
        {0.3828f, 0.9238f, 7},  // d just above 0.382683
        {0.3826f, 0.9239f, 6},  // just below
    };
    for (const auto& c : cases) {
        const Vector2 v{c.vx, c.vy};
        EXPECT_EQ(AvCharGetMoveSector(&v, &f), c.sector) << c.vx << "," << c.vy;
    }
}

TEST(AvCharMoveState, SpeedAndFlagsChooseTheTable) {
    // Views without an agent (id 0) build nothing: the choice alone is tested.
    const struct {
        float vx, vy;
        uint32_t player, charFlags, stance, baseFlags, state;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 63},                      // standing
        {0, 0, 0, 0, 0, AV_FLAG_TURN_POSITIVE, 31},  // turning on the spot
        {0, 0, 0, 0, 0, AV_FLAG_TURN_NEGATIVE, 32},
        {149.99f, 0, 0, 0, 0, 0, 17},                 // |v|^2 below 22500 walks
        {150, 0, 0, 0, 0, 0, 24},                     // exactly 22500 runs
        {150, 0, 0, 0, 1, 0, 21},                     // in the stance
        {315, 0, 7, 0, 0, 0, 30},                     // a player at exactly 99225
        {315, 0, 0, 0, 0, 0, 24},                     // not a player
        {0, 200, 0, 0, 0, 0, 25},                     // sideways (sector 6)
        {-200, 0, 0, 0, 0, 0, 18},                    // backward
        {150, 0, 0, AV_CHAR_ALT_MOVEMENT, 0, 0, 29},  // the alternate table
    };
    for (const auto& c : cases) {
        CAvChar v(0, 0, 1, c.player);
        v.velocity = {c.vx, c.vy, 0.0f};
        v.facing = {1.0f, 0.0f};
        v.charFlags = c.charFlags;
        v.flags |= c.baseFlags;
        if (c.stance) v.viewFlags |= AV_CHAR_VIEW_STANCE;
        EXPECT_EQ(v.ChooseMoveState(), c.state) << c.vx << "," << c.vy << " player " << c.player;
    }
}

constexpr uint32_t kAgent = 20, kRow = 5, kKey = CHAR_KEY_TYPE + kRow;

class AvCharTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        AgWorldShutdown();
        m_log = LogQueueOpen(0);
        AvInit();
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_MODEL_FILE] = kCharAnimFile;
        words[CHAR_RECORD_LEVEL] = 9;
        CharCliNpcRowSet(kRow, words);
    }
    void TearDown() override {
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        LogQueueClose(m_log);
        AvCharModelTest::TearDown();
    }
    CAvChar* Add(float vx = 0.0f, float vy = 0.0f) {
        AgAgentInfo info{};
        info.id = kAgent;
        info.kind = AG_KIND_CHARACTER;
        info.position = {100.0f, 200.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        info.velocity = {vx, vy};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        AvCreateCharView(kAgent, kKey);
        return dynamic_cast<CAvChar*>(AvGetCharView(kAgent));
    }
    void Move(float vx, float vy) {
        AgPosition p{};
        AgAgentGetPosition(&p, kAgent);
        const AgVector2 v{vx, vy}, d{1.0f, 0.0f};
        AgAgentSetMotion(kAgent, &p, &v, &d);
    }
    // One frame of the presentation: update, then draw collection.
    void Frame(float elapsed) {
        AvFrame(elapsed);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, elapsed, &count);
        for (HGrModel h : list) HandleClose(h);
    }
    std::string Logged() { return LogCaptureTake(m_log); }
    LogQueueRec* m_log = nullptr;
};

TEST_F(AvCharTest, AViewStartsIdleWithTheRecordsLevelAndResetsTheDataWhenItGoes) {
    ASSERT_NE(AvCharGetTemplate(), nullptr);
    EXPECT_EQ(AvManagerGetViewCount(), 0u);  // the template is never registered
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->model, nullptr);
    EXPECT_EQ(v->animState, 2u);
    EXPECT_EQ(v->animId, kIdleS);  // "u" has no idle; its first fallback "s" has
    EXPECT_EQ(v->seqIndex, kIdleSFirst);
    EXPECT_EQ(AvCharDataGetLevel(kAgent), 9u);
    EXPECT_EQ(v->shown.level, 9);
    AvRemoveCharView(kAgent);
    EXPECT_EQ(AvCharDataGetLevel(kAgent), 255u);
}

TEST_F(AvCharTest, MovementEntersTheRunAndStandingReturnsToIdle) {
    CAvChar* v = Add(300.0f, 0.0f);
    ASSERT_NE(v, nullptr);
    Frame(0.02f);
    EXPECT_EQ(v->animState, 24u);
    EXPECT_EQ(v->animId, kRunU);
    EXPECT_TRUE(v->animFlags & AV_ANIM_MOVING);
    // Committed to the model: a running sequence loops.
    EXPECT_TRUE(v->animFlags & AV_ANIM_LOOPS);
    Move(0.0f, 0.0f);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(v->animState, 2u);
    EXPECT_FALSE(v->animFlags & AV_ANIM_MOVING);
}

TEST_F(AvCharTest, ANamedAnimationOutranksTheRunUntilItEnds) {
    CAvChar* v = Add(300.0f, 0.0f);
    ASSERT_NE(v, nullptr);
    Frame(0.02f);
    ASSERT_EQ(v->animState, 24u);
    v->PlaySequenceOnce(kEmote, 0, 1);
    EXPECT_EQ(v->animState, 59u);
    EXPECT_EQ(v->seqIndex, kEmoteFirst);
    // Committed at the next collection (clock 1.02 s): its 3 s end at 4.02 s.
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_EQ(v->animState, 59u);  // priority 768 over the run's 64
    // At 4.12 s it has ended: the idle state, which the still moving agent's
    // run replaces in the same frame.
    Frame(2.1f);
    EXPECT_EQ(v->animState, 24u);
    // While dying (1280) the movement never replaces the state.
    v->SetAnimState(62, AV_ANIM_ID_NONE, -1, AV_DURATION_NATURAL);
    Frame(0.02f);
    EXPECT_EQ(v->animState, 62u);
}

TEST_F(AvCharTest, SequenceSpeedAndFrameStepLimits) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    Logged();
    // Walk: 1 s natural; asked for 0.5 s plays at speed 2.
    v->ApplySequence(kWalkU, kWalkUFirst, 0.5f);
    EXPECT_FLOAT_EQ(v->animSpeed, 2.0f);
    // Asked for 1/60 s (60 times faster): over the limit of 50, speed 1, logged.
    v->ApplySequence(kWalkU, kWalkUFirst, 1.0f / 60.0f);
    EXPECT_EQ(v->animSpeed, 1.0f);
    EXPECT_NE(Logged().find("Animation scale limit exceeded"), std::string::npos);

    Array<HGrModel> pieces;
    const struct {
        float elapsed;
        bool logged;
    } cases[] = {{9999.9f, false}, {10000.0f, true}, {-0.5f, true}, {0.02f, false}};
    for (const auto& c : cases) {
        v->Collect(0, c.elapsed, &pieces);
        EXPECT_EQ(Logged().find("scale=1 elapsed=") != std::string::npos, c.logged) << c.elapsed;
    }
    for (HGrModel h : pieces) HandleClose(h);
}

TEST_F(AvCharTest, LeavingAnActivePosePlaysThePoseStateOut) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    v->SetPose(1);
    EXPECT_EQ(v->animState, 16u);
    EXPECT_TRUE(v->viewFlags & AV_CHAR_VIEW_POSE);
    v->SetAnimState(2, AV_ANIM_ID_NONE, -1, AV_DURATION_NATURAL);
    v->SetPose(0);
    EXPECT_FALSE(v->viewFlags & AV_CHAR_VIEW_POSE);
    EXPECT_EQ(v->animState, 16u);
}

TEST_F(AvCharTest, TheStanceEndsFourSecondsAfterItsLastStart) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    v->EnterStance();
    EXPECT_EQ(v->animState, 3u);  // idle turns into combat idle
    Frame(3.0f);
    v->EnterStance();  // restarts the four seconds
    Frame(3.0f);
    EXPECT_TRUE(v->viewFlags & AV_CHAR_VIEW_STANCE);
    Frame(1.5f);
    EXPECT_FALSE(v->viewFlags & AV_CHAR_VIEW_STANCE);
    EXPECT_TRUE(v->animState == 2u || v->animState == 6u) << v->animState;
}

TEST_F(AvCharTest, OpacityFadesTowardItsTarget) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    v->SetAlpha(0.0f, 1000);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(v->alphaF, 0.5f);
    EXPECT_EQ(v->alphaTarget, 127);  // 0.5 x 255, truncated
    EXPECT_TRUE(v->flags & AV_FLAG_FADE_EXEMPT);
    Frame(0.75f);
    EXPECT_EQ(v->alphaF, 0.0f);  // stopped at the target
    v->SetAlpha(1.0f, 0);
    EXPECT_EQ(v->alphaTarget, 255);
    EXPECT_FALSE(v->flags & AV_FLAG_FADE_EXEMPT);
}

TEST_F(AvCharTest, ZeroAttackTimingAndOutOfRangeScalesAreNotTaken) {
    CharCliAgentSetTint(kAgent, 3u << 24);  // 3 %: below the lowest scale
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->scale, AV_CHAR_SCALE_MIN);
    EXPECT_NE(Logged().find("composite scale"), std::string::npos);
    const struct {
        float period, speed, wantPeriod, wantSpeed;
    } cases[] = {{1.2f, 1.5f, 1.2f, 1.5f}, {0.0f, 2.0f, 1.2f, 1.5f}, {0.8f, 0.0f, 1.2f, 1.5f}};
    for (const auto& c : cases) {
        v->SetAttackTiming(c.period, c.speed);
        EXPECT_EQ(v->attackPeriod, c.wantPeriod) << c.period << "/" << c.speed;
        EXPECT_EQ(v->attackSpeed, c.wantSpeed) << c.period << "/" << c.speed;
    }
}

}  // namespace
