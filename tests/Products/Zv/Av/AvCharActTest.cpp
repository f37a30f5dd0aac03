// Character actions: attack timing (wind-up or scaled attack so the hit
// event lands at the impact), cast states by length, knockdown play times,
// effects held by their action until its trigger, the queue's block and its
// release, congestion, the one-step guard, deferred calls, and reports from
// the server that are logged and dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AvCharTestFixture.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvProj.h"
#include "client/game/ConstTable.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace avchar_test;

constexpr float kInf = INFINITY;

TEST(AvAttackPlan, TheHitEventLandsAtTheImpact) {
    const struct {
        float hit, T;
        uint32_t quick;
        float ev21;
        uint32_t delayed;
        float impact, swing, strike, scaleOrLead, planEv21;
    } cases[] = {
        // Hit at 0.3 s, T = 1: impact 0.5 > 0.35, a wind-up of 0.2 s first.
        {0.3f, 1.0f, 0, kInf, 1, 0.5f, 0.4f, 0.45f, 0.2f, kInf},
        // Quick, T = 1: impact 0.4, swing 0.3, strike 0.35; no event 21:
        // 0.3 T + impact = 0.7, shifted by the lead 0.1 = 0.8.
        {0.3f, 1.0f, 1, kInf, 1, 0.4f, 0.3f, 0.35f, 0.1f, 0.8f},
        // Hit at 0.6 s, T = 1: 0.5 <= 0.65, the attack plays at 0.5 / 0.6 of
        // its natural time; event 21 at 0.9 s scales to 0.75.
        {0.6f, 1.0f, 0, 0.9f, 0, 0.5f, 0.4f, 0.45f, 0.5f / 0.6f, 0.75f},
        // Exactly hit + 0.05 = impact is not delayed: scale 0.5 / 0.45.
        {0.45f, 1.0f, 0, kInf, 0, 0.5f, 0.4f, 0.45f, 0.5f / 0.45f, kInf},
    };
    for (const auto& c : cases) {
        AvAttackPlan p{};
        AvAttackPlanCompute(&p, c.hit, c.T, c.quick, kInf, c.ev21);
        EXPECT_EQ(p.delayed, c.delayed) << c.hit << " " << c.quick;
        EXPECT_NEAR(p.impact, c.impact, 1e-6f);
        EXPECT_NEAR(p.swing, c.swing, 1e-6f);
        EXPECT_NEAR(p.strike, c.strike, 1e-6f);
        EXPECT_NEAR(c.delayed ? p.lead : p.scale, c.scaleOrLead, 1e-5f);
        if (c.planEv21 == kInf)
            EXPECT_EQ(p.ev21, kInf);
        else
            EXPECT_NEAR(p.ev21, c.planEv21, 1e-5f);
    }
}

TEST(AvCastStates, LengthTargetAndSpecialPreparation) {
    const struct {
        float t;
        uint32_t other, flags, type, cast, prep;
    } cases[] = {
        {0.667f, 0, 0, 0, 52, 36}, {0.668f, 0, 0, 0, 50, 36},    {1.5f, 0, 0, 0, 50, 36},
        {1.501f, 0, 0, 0, 48, 36}, {0.5f, 1, 0, 0, 52, 37},      {1.0f, 1, 0, 0, 51, 37},
        {2.0f, 1, 0, 0, 49, 37},   {1.0f, 0, 0x100, 22, 46, 38}, {1.0f, 1, 0x100, 5, 47, 39},
    };
    for (const auto& c : cases) {
        uint32_t cast = 0, prep = 0;
        AvCastChooseStates(c.t, c.other, c.flags, c.type, &cast, &prep);
        EXPECT_EQ(cast, c.cast) << c.t << " other " << c.other;
        EXPECT_EQ(prep, c.prep) << c.t << " other " << c.other;
    }
}

TEST(AvKnockdown, PlayTimesFitTheDuration) {
    const struct {
        float d, f, g, fall, up;
    } cases[] = {
        {1.0f, 0.8f, 0.6f, 0.8f / 1.4f, 0.6f / 1.4f},  // 0.571 + 0.429
        {2.0f, 0.8f, 0.6f, 0.8f, 0.6f},                // room enough: natural
        {1.4f, 0.8f, 0.6f, 0.8f, 0.6f},                // exactly fits
    };
    for (const auto& c : cases) {
        float fall = 0, up = 0;
        AvKnockdownSplit(c.d, c.f, c.g, &fall, &up);
        EXPECT_NEAR(fall, c.fall, 1e-5f) << c.d;
        EXPECT_NEAR(up, c.up, 1e-5f) << c.d;
    }
    EXPECT_NEAR(0.8f / 1.4f, 0.571f, 0.0005f);
    EXPECT_NEAR(0.6f / 1.4f, 0.429f, 0.0005f);
}

TEST(AvActionKinds, OnlyTheQueuedKindsHaveFlags) {
    EXPECT_EQ(AvActionKindFlags(0), AV_ACTION_BEGIN | AV_ACTION_IMPACT);
    EXPECT_EQ(AvActionKindFlags(18), AV_ACTION_END);
    EXPECT_EQ(AvActionKindFlags(22), AV_ACTION_BEGIN);
    for (uint32_t k : {4u, 10u, 14u, 20u, 26u, 28u, 1000u})
        EXPECT_EQ(AvActionKindFlags(k), 0xFFFFFFFFu) << k;
    EXPECT_EQ(AvTriggerKindGet(22), nullptr);
    ASSERT_NE(AvTriggerKindGet(5), nullptr);
    EXPECT_EQ(AvTriggerKindGet(5)->animFlags, 0x200u);
    EXPECT_EQ(AvTriggerKindGet(9)->fireWhenFlushed, 0u);
}

constexpr uint32_t kAttacker = 20, kTarget = 21;

int g_deferred = 0;
void pCountDeferred() { ++g_deferred; }

class AvCharActTest : public AvCharActFixture {
protected:
    void BeforeStart() override {
        m_log = LogQueueOpen(0);
        g_deferred = 0;
    }
    void TearDown() override {
        AvCharActFixture::TearDown();
        if (m_log) LogQueueClose(m_log);
    }
    std::string Logged() { return LogCaptureTake(m_log); }
    LogQueueRec* m_log = nullptr;
};

TEST_F(AvCharActTest, AnAttackWindsUpSoItsHitLandsAtTheImpact) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);  // drawn once
    // Through the program's table, as the game-state clients call it.
    const CharCliViewCalls calls = [] {
        CharCliViewCalls c{};
        c.queueAttack = AvQueueAttack;
        return c;
    }();
    calls.queueAttack(kAttacker, kTarget, 0);
    Frame(0.01f);                  // clock 0.02: shown; hit at 0.3 s of the attack, T = 1
    EXPECT_EQ(a->animState, 35u);  // the wind-up for 0.2 s
    EXPECT_EQ(a->animId, kWindupU);
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_STANCE);  // the target enters its stance
    RunTo(0.20);
    EXPECT_EQ(a->animState, 35u);
    RunTo(0.25);  // the delayed start came at 0.22
    EXPECT_EQ(a->animState, 41u);
    EXPECT_EQ(a->animId, kAttackU);
    EXPECT_FLOAT_EQ(a->animSpeed, 1.0f);  // natural speed: its hit at 0.52 = 0.02 + 0.5
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActTest, AFastAttackIsScaledInstead) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    // T = 0.5: impact 0.25 <= 0.3 + 0.05: the 1 s attack plays in
    // 1.0 x 0.25 / 0.3 = 0.8333 s, speed 1.2.
    a->SetAttackTiming(0.5f, 1.0f);
    AvQueueAttack(kAttacker, 0, 0);
    Frame(0.01f);
    EXPECT_EQ(a->animState, 41u);
    EXPECT_NEAR(a->animSpeed, 1.2f, 1e-4f);
}

TEST_F(AvCharActTest, TheQuickFlagServesOneAttack) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Frame(0.01f);
    AvSetQuickAttack(kAttacker);
    AvQueueAttack(kAttacker, 0, 0);
    Frame(0.01f);  // 0.02
    // Quick: T = 1 x 1.25, impact 0.4 T = 0.5 s; the quick attack state
    // takes the attack animation (hit at 0.3 s): a wind-up until 0.22.
    EXPECT_EQ(a->animState, 35u);
    RunTo(0.20);
    EXPECT_EQ(a->animState, 35u);
    RunTo(0.25);
    EXPECT_EQ(a->animState, 42u);
    EXPECT_EQ(a->animId, kAttackU);
    // The next attack is not quick: it follows an attack shown (44).
    AvQueueAttack(kAttacker, 0, 0);
    Frame(0.01f);
    ASSERT_EQ(AvActionsGetCount(), 0u);
    RunTo(0.80);
    EXPECT_EQ(a->animState, 44u);
}

TEST_F(AvCharActTest, DamageTiedToTheActivationShowsAtItsRelease) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    AvQueueAttack(kAttacker, kTarget, 0);  // impact trigger 8 at 0.47, release 6 at 0.52
    AvQueueActivate(kAttacker);            // held by that impact trigger
    AvHealthChange(kTarget, kAttacker, -0.25f, 0, 0);
    // The shared record has it at once, the display waits.
    EXPECT_FLOAT_EQ(AvCharDataGet(kTarget)->health.target, 0.75f);
    Frame(0.01f);
    RunTo(0.40);
    EXPECT_FLOAT_EQ(t->shown.health.target, 1.0f);
    EXPECT_EQ(t->acts.effectQueue.Count(), 1u);
    RunTo(0.60);
    EXPECT_FLOAT_EQ(t->shown.health.target, 0.75f);
    EXPECT_EQ(t->acts.effectQueue.Count(), 0u);
    EXPECT_EQ(AvActionsGetCount(), 0u);
    EXPECT_EQ(a->acts.heldActions.Count(), 0u);
}

TEST_F(AvCharActTest, AFlushShowsHeldDamageAtOnce) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    AvQueueAttack(kAttacker, kTarget, 0);
    AvQueueActivate(kAttacker);
    AvHealthChange(kTarget, kAttacker, -0.25f, 0, 0);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(t->shown.health.target, 1.0f);
    a->Flush();
    EXPECT_FLOAT_EQ(t->shown.health.target, 0.75f);
    EXPECT_EQ(AvActionsGetCount(), 0u);
    EXPECT_TRUE(a->triggers.Empty());
    EXPECT_FALSE(a->animFlags & AV_ANIM_QUEUE_BLOCKED);
}

TEST_F(AvCharActTest, ABlockedQueueWaitsForItsReleaseTrigger) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Frame(0.01f);
    // A cast of 1 s (the cast-time report) puts the release trigger at 1.02;
    // the instant action is held by it and blocks the attack behind.
    AvQueueCastTime(kAttacker, 1.0f);
    AvQueueCast(kAttacker, 0, 1);
    AvQueueInstant(kAttacker);
    AvQueueAttack(kAttacker, 0, 0);
    Frame(0.01f);
    // Medium cast on self: event 1 at 0.5 s, lead 0.5: preparation first.
    EXPECT_EQ(a->animState, 36u);
    EXPECT_TRUE(a->animFlags & AV_ANIM_QUEUE_BLOCKED);
    EXPECT_EQ(a->acts.actionQueue.Count(), 1u);
    RunTo(0.60);
    EXPECT_EQ(a->animState, 50u);  // the delayed cast start at 0.52
    EXPECT_EQ(a->animId, kCastMediumU);
    RunTo(1.00);
    EXPECT_EQ(a->acts.actionQueue.Count(), 1u);  // the attack still waits
    RunTo(1.05);
    EXPECT_EQ(a->acts.actionQueue.Count(), 0u);
    EXPECT_FALSE(a->animFlags & AV_ANIM_QUEUE_BLOCKED);
    EXPECT_EQ(a->animState, 35u);  // the attack's wind-up
    EXPECT_EQ(AvCastTimeOverride(), kInf);
}

TEST_F(AvCharActTest, AShortCastIsScaledToItsTime) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    // 0.55 s: short (52); event 1 at 0.5: lead 0.05, entered at once for
    // 1.0 x 0.55 / 0.5 = 1.1 s, speed 1 / 1.1.
    AvQueueCastTime(kAttacker, 0.55f);
    AvQueueCast(kAttacker, 0, 1);
    Frame(0.01f);
    EXPECT_EQ(a->animState, 52u);
    EXPECT_NEAR(a->animSpeed, 1.0f / 1.1f, 1e-4f);
}

TEST_F(AvCharActTest, CongestionUnblocksAfterSixSeconds) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Logged();
    a->animFlags |= AV_ANIM_QUEUE_BLOCKED;  // a block no trigger lifts
    AvQueueInterrupt(kAttacker);
    RunTo(5.9);
    EXPECT_EQ(a->acts.actionQueue.Count(), 1u);
    EXPECT_EQ(Logged().find("ActionChar queue congestion"), std::string::npos);
    RunTo(6.1);
    EXPECT_EQ(a->acts.actionQueue.Count(), 0u);
    EXPECT_NE(Logged().find("ActionChar queue congestion"), std::string::npos);
}

TEST_F(AvCharActTest, ActionsQueuedFiveSecondsAfterThirtyFlushEveryView) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    RunTo(30.0);
    Logged();
    a->animFlags |= AV_ANIM_QUEUE_BLOCKED;
    AvQueueInterrupt(kAttacker);
    RunTo(34.9);
    EXPECT_EQ(AvActionsCongested(), 0u);
    EXPECT_EQ(AvActionsGetCount(), 1u);
    RunTo(35.1);  // queued more than 5 s ago, the clock past 30 s
    EXPECT_EQ(AvActionsGetCount(), 0u);
    const std::string log = Logged();
    EXPECT_NE(log.find("Sequence queue congestion"), std::string::npos);
    EXPECT_EQ(log.find("ActionChar queue congestion"), std::string::npos);
}

TEST_F(AvCharActTest, OneStepShowsAtMostFiveHundredActions) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Logged();
    for (int i = 0; i < 501; ++i) AvQueueInterrupt(kAttacker);
    Frame(0.01f);
    EXPECT_EQ(a->acts.actionQueue.Count(), 1u);
    EXPECT_NE(Logged().find("showed 500 actions in one step"), std::string::npos);
    Frame(0.01f);
    EXPECT_EQ(a->acts.actionQueue.Count(), 0u);
}

// A deferred call that queues another action and itself behind it, while
// g_requeue lasts: the queue never empties by itself.
int g_requeue = 0;
void pRequeue() {
    if (g_requeue <= 0) return;
    --g_requeue;
    AvQueueInterrupt(20);
    AvDeferCall(pRequeue);
}

TEST_F(AvCharActTest, AFlushThatNeverEmptiesStopsAfterAHundredPasses) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Logged();
    g_requeue = 60000;  // more than 100 passes of 500
    pRequeue();
    a->Flush();
    EXPECT_NE(Logged().find("flush of agent 20 stopped after 100 passes"), std::string::npos);
    EXPECT_GT(g_requeue, 0);
    // Once the chain ends the queue drains.
    g_requeue = 0;
    for (int i = 0; i < 40 && !a->acts.actionQueue.Empty(); ++i) Frame(0.01f);
    EXPECT_TRUE(a->acts.actionQueue.Empty());
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActTest, ADeferredCallWaitsForTheActionsBeforeIt) {
    AvDeferCall(pCountDeferred);  // nothing queued: at once
    EXPECT_EQ(g_deferred, 1);
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    AvQueueInterrupt(kAttacker);
    AvDeferCall(pCountDeferred);
    EXPECT_EQ(g_deferred, 1);
    EXPECT_EQ(AvActionsGetCount(), 2u);
    Frame(0.01f);
    EXPECT_EQ(g_deferred, 2);
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActTest, AKnockdownFallsAndGetsUpWithinItsDuration) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Frame(0.01f);
    AvQueueKnockdown(kAttacker, 1.0f);
    Frame(0.01f);  // clock 0.02: the free effect shows
    // Fall 0.8 s and get-up 0.6 s played in 0.571 and 0.429 s: speed 1.4.
    EXPECT_EQ(a->animState, 56u);
    EXPECT_EQ(a->animId, kFallU);
    EXPECT_NEAR(a->animSpeed, 1.4f, 1e-4f);
    RunTo(0.55);
    EXPECT_EQ(a->animState, 56u);
    RunTo(0.62);  // getting up from 0.02 + 0.571
    EXPECT_EQ(a->animState, 58u);
    EXPECT_EQ(a->animId, kGetupU);
    EXPECT_NEAR(a->animSpeed, 1.4f, 1e-4f);
}

TEST_F(AvCharActTest, ARemovedViewFreesItsHeldActions) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    AvQueueCastTime(kAttacker, 1.0f);
    AvQueueCast(kAttacker, 0, 1);
    AvQueueInstant(kAttacker);
    AvHealthChange(kTarget, kAttacker, -0.5f, 0, 0);  // tied to the instant
    Frame(0.01f);
    ASSERT_EQ(a->acts.heldActions.Count(), 1u);
    AvRemoveCharView(kAttacker);
    EXPECT_EQ(AvActionsGetCount(), 0u);
    // The flush at removal showed the damage on the target.
    EXPECT_FLOAT_EQ(t->shown.health.target, 0.5f);
    AvRemoveCharView(kTarget);
    EXPECT_EQ(AvMapGetLiveRecords(), 0u);
}

TEST_F(AvCharActTest, ServerReportsOutOfRangeAreLoggedAndDropped) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    Logged();
    AvHealthChange(0, kAttacker, -0.5f, 0, 0);
    EXPECT_NE(Logged().find("health change without an agent"), std::string::npos);
    AvVitalChange(kAttacker, 0, 7, -0.5f, 0, 0);
    EXPECT_NE(Logged().find("vital change 7"), std::string::npos);
    AvQueueCast(kAttacker, 0, 5000);
    Frame(0.01f);
    EXPECT_NE(Logged().find("skill 5000 of agent 20 out of range"), std::string::npos);
    // Damage that would heal is dropped: the shown health stays.
    a->acts.QueueDamage(0, 0.3f, 0, 0);
    a->shown.health.target = 0.5f;
    a->acts.UpdateEffects();
    EXPECT_NE(Logged().find("is positive; ignored"), std::string::npos);
    // An attack before the server reported the attack timing.
    a->attackPeriod = 0.0f;
    AvQueueAttack(kAttacker, 0, 0);
    Frame(0.01f);
    EXPECT_NE(Logged().find("without attack timing"), std::string::npos);
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActTest, EmotesPlayByTheirFlagsAndYieldToHigherStates) {
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a);
    const struct {
        uint32_t anim, flags, before, state, animId;
    } cases[] = {
        {kEmote, 0, 2, 12, kEmote},      // once
        {kEmote, 0x10, 2, 13, kEmote},   // looping
        {kEmote, 0x18, 13, 13, kEmote},  // already playing it: nothing changes
        {kEmote, 0, 41, 41, kAttackU},   // an attack outranks an emote
        {0x12345678, 0, 2, 2, kIdleS},   // no such sequence: the chosen state
    };
    for (const auto& c : cases) {
        a->EnterChosen(c.before);
        if (c.flags == 0x18)
            a->SetAnimState(13, kEmote, AvSeqFind(a->model, kEmote, 0), AV_DURATION_NATURAL);
        const int32_t seqBefore = a->seqIndex;
        AvQueueEmote(kAttacker, c.anim, 0, c.flags);
        a->acts.ShowActions();
        EXPECT_EQ(a->animState, c.state) << c.anim << " flags " << c.flags;
        EXPECT_EQ(a->animId, c.animId) << c.anim << " flags " << c.flags;
        if (c.flags == 0x18) {
            EXPECT_EQ(a->seqIndex, seqBefore);
        }
        EXPECT_EQ(AvActionsGetCount(), 0u);
    }
}

TEST(AvProfessionEmote, TheAnimationByProfessionAndBodyForm) {
    const struct {
        uint32_t profession, body, anim;
    } cases[] = {
        {3, 0, 0x51a96ba6},  {3, 1, 0x4ef90442},  {0, 0, 0x3730e023},
        {11, 1, 0x3730e023}, {10, 0, 0xd559e6f2}, {9, 1, 0xd18c4b39},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvProfessionEmoteAnim(c.profession, c.body), c.anim) << c.profession;
}

TEST_F(AvCharActTest, AnAvoidedHitPutsTheDefenderInStanceWhenItShows) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    // Free: only the defender.
    AvQueueDefense(kTarget, kAttacker, 1);
    Frame(0.01f);
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_STANCE);
    EXPECT_FALSE(a->viewFlags & AV_CHAR_VIEW_STANCE);
    t->LeaveStance(0);
    // Tied to the attacker's activation end: at its release.
    AvQueueActivateEnd(kAttacker);
    AvQueueDefense(kTarget, kAttacker, 0);
    EXPECT_FALSE(t->viewFlags & AV_CHAR_VIEW_STANCE);
    EXPECT_EQ(t->acts.effectQueue.Count(), 1u);
    RunTo(0.1);
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_STANCE);
    EXPECT_EQ(t->acts.effectQueue.Count(), 0u);
}

TEST_F(AvCharActTest, AFreeHealRaisesTheBarAtTheNextFrame) {
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(t);
    AvSetVitalTarget(kTarget, 1, 0.5f);  // shared and displayed at once
    EXPECT_EQ(t->shown.health.target, 0.5f);
    AvVitalChange(kTarget, 0, 1, 0.2f, 0, 0);
    EXPECT_NEAR(AvCharDataGet(kTarget)->health.target, 0.7f, 1e-6f);
    EXPECT_EQ(t->shown.health.target, 0.5f);
    Frame(0.01f);
    EXPECT_NEAR(t->shown.health.target, 0.7f, 1e-6f);  // 0.5 + 0.2
    // A first maximum reaches the display at once.
    ASSERT_EQ(t->shown.health.maximum, 0u);
    AvSetVitalMaximum(kTarget, 1, 480);
    EXPECT_EQ(t->shown.health.maximum, 480u);
}

TEST_F(AvCharActTest, DeathWaitsForTheActionThatKillsAndHealsNoMore) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    // A heal tied to an instant action released at 1.0 s, then the dead bit.
    AvQueueCastTime(kAttacker, 1.0f);
    AvQueueCast(kAttacker, 0, 1);
    AvQueueInstant(kAttacker);
    AvVitalChange(kTarget, kAttacker, 1, 0.2f, 0, 0);
    AvSetCharFlags(kTarget, AV_CHAR_DEAD);
    // Shown dead at once; the shared vitals are gone.
    EXPECT_TRUE(t->viewFlags & AV_CHAR_VIEW_DEAD);
    EXPECT_EQ(AvCharDataGet(kTarget)->health.target, 0.0f);
    RunTo(0.5);
    EXPECT_NE(t->animState, 62u);  // the flags wait behind the tied heal
    RunTo(1.1);
    // The heal showed, yet dead: the displayed health stays at 0.
    EXPECT_EQ(t->shown.health.target, 0.0f);
    EXPECT_EQ(t->animState, 62u);  // dying
    EXPECT_TRUE(t->flags & AV_FLAG_GROUND_TILT);
    EXPECT_EQ(t->ChooseIdleState(), 61u);
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActTest, AResurrectionWithHealthLeftIsLoggedAndStillHappens) {
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(t);
    AvSetCharFlags(kTarget, AV_CHAR_DEAD);
    Frame(0.01f);
    Frame(0.01f);
    ASSERT_EQ(t->animState, 62u);
    Logged();
    // The displayed health at 0.5 (lower of current 1.0 and target 0.5).
    AvSetVitalTarget(kTarget, 1, 0.5f);
    EXPECT_EQ(t->shown.health.target, 0.5f);
    AvSetCharFlags(kTarget, 0);
    Frame(0.01f);
    EXPECT_NE(Logged().find("Health non-zero on resurrect"), std::string::npos);
    EXPECT_EQ(t->animState, 34u);
    EXPECT_FALSE(t->viewFlags & AV_CHAR_VIEW_DEAD);
    EXPECT_FALSE(t->flags & AV_FLAG_GROUND_TILT);
}

TEST_F(AvCharActTest, StateFlagBitsPlayTheirTransitions) {
    const struct {
        uint32_t bit, setState, clearState;
    } cases[] = {
        {AV_CHAR_ALT_IDLE0, 8, 9},
        {AV_CHAR_ALT_IDLE1, 10, 11},
        {AV_CHAR_POSED, 14, 16},  // cleared: the pose is turned off
    };
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(t);
    for (const auto& c : cases) {
        AvChangeCharFlags(kTarget, c.bit);
        Frame(0.01f);
        EXPECT_EQ(t->animState, c.setState) << c.bit;
        EXPECT_EQ(t->charFlags, c.bit);
        AvChangeCharFlags(kTarget, 0);
        Frame(0.01f);
        EXPECT_EQ(t->animState, c.clearState) << c.bit;
    }
}

TEST(AvCharDataFlags, TheChangeFormZeroesVitalsOnlyWhenNewlyDead) {
    constexpr uint32_t kId = 77;
    IAgentView::CCharData* d = AvCharDataGet(kId);
    d->health.target = 0.8f;
    AvCharDataChangeFlags(kId, AV_CHAR_DEAD, 0);
    EXPECT_EQ(d->health.target, 0.0f);
    d->health.target = 0.5f;
    AvCharDataChangeFlags(kId, AV_CHAR_DEAD | AV_CHAR_SHEATHED, 0);  // still dead
    EXPECT_EQ(d->health.target, 0.5f);
    AvCharDataSetFlags(kId, AV_CHAR_DEAD, 0);  // the set form always zeroes
    EXPECT_EQ(d->health.target, 0.0f);
    EXPECT_EQ(d->flags, AV_CHAR_DEAD);
    AvCharDataShutdown();
}

// The rules of tools/avcharbuild's act-rules.bin.
constexpr uint32_t kProjectileEffect = 7, kAttackSkill = 3, kCastSkill = 4;

class AvCharActRulesTest : public AvCharActTest {
protected:
    void SetUp() override {
        AvCharActTest::SetUp();
        const std::vector<uint8_t> rules = ReadFixture("act-rules.bin");
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u) << Logged();
        // An empty map: flat ground at height 0.
        ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    }
    void TearDown() override {
        AvCharActTest::TearDown();
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        ConstTableReset();
    }
};

TEST_F(AvCharActRulesTest, AProjectileFliesAndItsHitShowsAtArrival) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 300.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    AvQueueProjectile(kAttacker, 300.0f, 0.0f, 0, 0.5f, kProjectileEffect, 42);
    AvQueueMarker(kAttacker, 42, 0);
    AvHealthChange(kTarget, kAttacker, -0.3f, 0, 0);  // tied to the marker
    Frame(0.01f);  // clock 0.02: the projectile is held by its release trigger
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
    Frame(0.01f);  // 0.03: launched, arriving at 0.53; the marker waits for it
    ASSERT_EQ(AvProjGetActiveCount(), 1u);
    EXPECT_FLOAT_EQ(AvProjGetActive(0)->to.x, 300.0f);
    // 24 above the ground, the empty map's flat terrain at -100.
    EXPECT_FLOAT_EQ(AvProjGetActive(0)->to.z, -124.0f);
    EXPECT_EQ(a->acts.heldActions.Count(), 1u);
    RunTo(0.50);
    EXPECT_FLOAT_EQ(t->shown.health.target, 1.0f);
    RunTo(0.60);
    EXPECT_NEAR(t->shown.health.target, 0.7f, 1e-6f);
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
    EXPECT_EQ(AvActionsGetCount(), 0u);
}

TEST_F(AvCharActRulesTest, ASkillAttackAndACastTakeTheirSkillsRows) {
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    // An attack skill without activation time: T = attack period 1 s, the
    // attack animation's hit at 0.3: a wind-up of 0.2 s, then state 45.
    AvQueueSkillAttack(kAttacker, kTarget, kAttackSkill);
    Frame(0.01f);
    EXPECT_EQ(a->animState, 35u);
    EXPECT_EQ(a->skillId, kAttackSkill);
    RunTo(0.25);
    EXPECT_EQ(a->animState, 45u);
    EXPECT_EQ(a->animId, kAttackU);
    RunTo(2.0);
    // A cast of 0.668 s on oneself: medium (50); its hit event at 0.5 s
    // leaves a lead of 0.168 s of preparation.
    AvQueueCast(kAttacker, 0, kCastSkill);
    Frame(0.01f);  // 2.01
    EXPECT_EQ(a->animState, 36u);
    RunTo(2.15);
    EXPECT_EQ(a->animState, 36u);
    RunTo(2.20);
    EXPECT_EQ(a->animState, 50u);
    EXPECT_EQ(a->animId, kCastMediumU);
}

TEST_F(AvCharActRulesTest, AGadgetsProjectileFliesAndItsImpactShowsAtArrival) {
    constexpr uint32_t kGadget = 30;
    AgAgentInfo info{};
    info.id = kGadget;
    info.kind = AG_KIND_GADGET;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AvCreateGadgetView(kGadget, 1);
    CAvChar* t = Add(kTarget, 300.0f);
    ASSERT_TRUE(t);
    Frame(0.01f);
    // Without the launch animation first, the queued launch takes a trigger
    // of its own, due at once. The impact reported after the launch waits
    // with its damage on the template view's marker until the projectile
    // arrives 0.5 s after it left.
    const MapPoint to{300.0f, 0.0f, 0};
    AvQueueGadgetLaunch(kGadget, &to, 0.5f, kProjectileEffect, 42);
    Frame(0.01f);  // clock 0.02: launched
    ASSERT_EQ(AvProjGetActiveCount(), 1u);
    AvQueueGadgetImpact(kGadget, 42, 0);
    AvHealthChange(kTarget, 0, -0.3f, 0, 0);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(AvProjGetActive(0)->to.x, 300.0f);
    EXPECT_FLOAT_EQ(AvProjGetActive(0)->to.z, -100.0f);  // the flat terrain
    RunTo(0.45);
    EXPECT_FLOAT_EQ(t->shown.health.target, 1.0f);
    RunTo(0.60);
    EXPECT_NEAR(t->shown.health.target, 0.7f, 1e-6f);
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
    // A launch left waiting fires when the gadget goes.
    AvPlayGadgetLaunch(kGadget);
    AvQueueGadgetLaunch(kGadget, &to, 0.5f, kProjectileEffect, 43);
    AvRemoveGadgetView(kGadget);
    EXPECT_EQ(AvProjGetActiveCount(), 1u);
}

}  // namespace
