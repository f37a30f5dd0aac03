/*
 * Checks timed triggers against a clock that moves only when a test calls the update, so no real
 * time passes. Plain callback handlers append the trigger's code to one shared vector, and the
 * tests compare that vector with the expected firing order and the pending count with what should
 * be left. The fixture starts and shuts down the trigger module around its tests; the last test
 * brings up the whole view layer instead, because there a view receives the trigger.
 */
#include "Products/Zv/Av/AvTrigger.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"

namespace {

using IAgentView::CTrigger;

std::vector<uint32_t> g_fired;
void pRecord(CTrigger* t) { g_fired.push_back(t->code); }

// A handler that queues a follower with delay 0.
void pChain(CTrigger* t) {
    g_fired.push_back(t->code);
    // The follower uses the plain recorder, so the chain ends after one step.
    if (t->code == 1) AvTriggerCreateCallback(2, pRecord, 0.0f, 0, 0);
}

// A handler that releases the trigger that is firing.
void pReleaseSelf(CTrigger* t) {
    // The code is read before the release, as the trigger may be gone afterwards.
    g_fired.push_back(t->code);
    AvTriggerRelease(t);
}

class AvTriggerTest : public testing::Test {
protected:
    void SetUp() override {
        // The vector is global and would otherwise carry codes over from the test before.
        g_fired.clear();
        AvTriggerInit();
    }
    void TearDown() override { AvTriggerShutdown(); }
};

TEST_F(AvTriggerTest, DueTriggersFireInFireTimeOrder) {
    // Created out of time order on purpose. The delays and steps are sums of powers of two, so the
    // clock hits 0.25 and 0.5 exactly, with no rounding.
    AvTriggerCreateCallback(3, pRecord, 0.75f, 0, 0);
    AvTriggerCreateCallback(1, pRecord, 0.5f, 0, 0);
    AvTriggerCreateCallback(2, pRecord, 0.5f, 0, 0);  // the same time as 1
    AvTriggerCreateCallback(4, pRecord, 0.25f, 0, 0);
    AvTriggerUpdate(0.125f);
    EXPECT_TRUE(g_fired.empty());
    // 0.25 reaches the clock exactly and fires.
    AvTriggerUpdate(0.125f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{4}));
    // Both triggers of 0.5 fire in the update that reaches it, in creation order.
    AvTriggerUpdate(0.25f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{4, 1, 2}));
    // The clock stands at 0.5, so only code 3, due at 0.75, is left.
    EXPECT_EQ(AvTriggerGetPendingCount(), 1u);
    AvTriggerUpdate(1.0f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{4, 1, 2, 3}));
    EXPECT_EQ(AvTriggerGetPendingCount(), 0u);
    EXPECT_DOUBLE_EQ(AvTriggerGetClock(), 1.5);
}

TEST_F(AvTriggerTest, DelayZeroFromAHandlerFiresInTheSameUpdate) {
    AvTriggerCreateCallback(1, pChain, 0.1f, 0, 0);
    AvTriggerUpdate(0.2f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(AvTriggerGetPendingCount(), 0u);
}

TEST_F(AvTriggerTest, ReleasingTheFiringTriggerFreesItOnce) {
    // The address sanitizer reports a second free.
    CTrigger* t = AvTriggerCreateCallback(5, pReleaseSelf, 0.0f, 0, 0);
    // The list links the trigger through its own link member, so the release inside the handler
    // must also unlink it, or the list would keep a dangling entry.
    List<CTrigger> owner(LIST_OFFSET(CTrigger, link));
    owner.InsertTail(t);
    AvTriggerUpdate(0.01f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{5}));
    EXPECT_TRUE(owner.Empty());
    EXPECT_EQ(AvTriggerGetPendingCount(), 0u);
}

TEST_F(AvTriggerTest, ReleasedTriggersNeverFireAndFireNowFiresAtOnce) {
    CTrigger* a = AvTriggerCreateCallback(1, pRecord, 0.5f, 0, 0);
    CTrigger* b = AvTriggerCreateCallback(2, pRecord, 5.0f, 7, 8);
    AvTriggerSetParams(b, 70, 80);
    EXPECT_EQ(b->param1, 70u);
    EXPECT_EQ(b->param2, 80u);
    AvTriggerRelease(a);
    AvTriggerFireNow(b);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{2}));
    // The clock passes both 0.5 and 5.0: neither the released trigger nor the one already fired
    // may show up.
    AvTriggerUpdate(10.0f);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{2}));
}

TEST_F(AvTriggerTest, ShutdownDiscardsPendingTriggersWithoutCallingThem) {
    AvTriggerCreateCallback(1, pRecord, 0.5f, 0, 0);
    AvTriggerCreateCallback(2, pRecord, 0.0f, 0, 0);
    AvTriggerShutdown();
    EXPECT_TRUE(g_fired.empty());
    EXPECT_EQ(AvTriggerGetPendingCount(), 0u);
    AvTriggerInit();
    // One second would reach both old fire times if a trigger had survived the restart.
    AvTriggerUpdate(1.0f);
    EXPECT_TRUE(g_fired.empty());
}

// A view that records the triggers it receives.
class CTriggerView : public CAvAgent {
public:
    explicit CTriggerView(uint32_t agent) : CAvAgent(agent, AV_TYPE_GADGET) {}
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
    void OnTriggerFired(CTrigger* t) override { received.push_back(t->code); }
    std::vector<uint32_t> received;
};

TEST(AvTriggerViews, ATriggerReachesItsAgentsViewOrNothing) {
    AgWorldShutdown();
    AvInit();
    AgAgentInfo info{};
    info.id = 12;
    info.kind = AG_KIND_GADGET;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    auto* view = new CTriggerView(12);
    AvManagerRegister(view);
    AvTriggerCreate(6, 12, 0.0f, 0, 0);
    AvTriggerCreate(7, 13, 0.0f, 0, 0);  // agent 13 has no view: fires into nothing
    AvTriggerUpdate(0.1f);
    // Read before the shutdown, since the manager owns the registered view.
    EXPECT_EQ(view->received, (std::vector<uint32_t>{6}));
    EXPECT_EQ(AvTriggerGetPendingCount(), 0u);
    AvShutdown();
    AgWorldShutdown();
}

}  // namespace
