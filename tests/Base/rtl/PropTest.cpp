/*
 * Checks contexts that hold one state pointer per slot, built and torn down by functions
 * registered for each slot. The fixture registers three such functions pairs; each appends a short
 * tag to g_log, so one string shows which functions ran and in what order. Registrations and the
 * default context are shared by the process, so tests undo what they change there. The current
 * context belongs to a thread and decides which states PropGet and PropSet reach.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Base/rtl/Prop.h"

namespace {

// Free slots: nothing in the client registers them.
constexpr uint32_t kSlotA = 4, kSlotB = 7, kSlotC = 13;
// "cA" stands for a create call on slot A and "dA" for a destroy call; the tags stand in call
// order.
std::string g_log;
// Only the addresses matter, as distinct non-null states to recognize in the slots.
int g_values[3];

void* pCreateA() {
    g_log += "cA";
    return &g_values[0];
}
void* pCreateB() {
    // A create function sees the states of the lower slots already made.
    g_log += PropGet(kSlotA) == &g_values[0] ? "cB+" : "cB-";
    return &g_values[1];
}
// Returning null leaves the slot empty, and an empty slot later gets no destroy call.
void* pCreateC() {
    g_log += "cC";
    return nullptr;
}
void pDestroyA(void*) { g_log += "dA"; }
void pDestroyB(void*) { g_log += "dB"; }
void pDestroyC(void*) { g_log += "dC"; }

class PropFixture : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        PropRegisterCreate(kSlotA, pCreateA);
        PropRegisterCreate(kSlotB, pCreateB);
        PropRegisterCreate(kSlotC, pCreateC);
        PropRegisterDestroy(kSlotA, pDestroyA);
        PropRegisterDestroy(kSlotB, pDestroyB);
        PropRegisterDestroy(kSlotC, pDestroyC);
    }
    // The registrations would otherwise stay for later tests, whose PropCreate would call these
    // functions and write to g_log. The current context is reset for the same reason.
    void TearDown() override {
        for (uint32_t s : {kSlotA, kSlotB, kSlotC}) {
            PropRegisterCreate(s, nullptr);
            PropRegisterDestroy(s, nullptr);
        }
        PropSetCurrent(nullptr);
    }
};

}  // namespace

TEST_F(PropFixture, CreateAscendingDestroyDescendingSkippingEmptySlots) {
    PropContext* outer = PropCreate(0);
    PropSetCurrent(outer);
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    // Two contexts were created, so the sequence A, B, C appears twice; "cB+" shows that slot A
    // was already filled when B was made.
    EXPECT_EQ(g_log, "cAcB+cCcAcB+cC");
    // Creation restores the caller's current context.
    EXPECT_EQ(PropGetCurrent(), outer);
    EXPECT_EQ(ctx->slots[kSlotA], &g_values[0]);
    EXPECT_EQ(ctx->slots[kSlotB], &g_values[1]);
    EXPECT_EQ(ctx->slots[kSlotC], nullptr);
    for (uint32_t s = 0; s < PROP_SLOTS; ++s) {
        // Slots 0 and 1 are left out of this check; all others except A and B, and so C too, must
        // be empty.
        if (s > 1 && s != kSlotA && s != kSlotB) {
            EXPECT_EQ(ctx->slots[s], nullptr) << s;
        }
    }
    g_log.clear();
    // ctx is not the current context here, so outer must stay current after it is gone.
    PropDestroy(ctx);
    EXPECT_EQ(g_log, "dBdA");  // slot C holds 0: not destroyed
    EXPECT_EQ(PropGetCurrent(), outer);
    PropDestroy(outer);
}

TEST_F(PropFixture, EmptyContextsAndInteractivity) {
    PropContext* ctx = PropCreate(PROP_FLAG_EMPTY);
    // PROP_FLAG_EMPTY skips the create functions even though three are registered.
    EXPECT_EQ(g_log, "");
    for (uint32_t s = 0; s < PROP_SLOTS; ++s) EXPECT_EQ(ctx->slots[s], nullptr);
    PropSetCurrent(ctx);
    EXPECT_EQ(PropIsInteractive(), 0u);
    PropContext* ui = PropCreate(PROP_FLAG_INTERACTIVE | PROP_FLAG_EMPTY);
    PropSetCurrent(ui);
    EXPECT_EQ(PropIsInteractive(), 1u);
    PropSetCurrent(nullptr);
    EXPECT_EQ(PropIsInteractive(), 1u);  // the default context counts as interactive
    PropDestroy(ui);
    // Made current first, so the destroy below has a current context to clear.
    PropSetCurrent(ctx);
    PropDestroy(ctx);
    EXPECT_EQ(PropGetCurrent(), nullptr);  // destroying the current one leaves none
}

TEST_F(PropFixture, GetAndSetFallBackToDefaultContext) {
    int v = 0;
    PropSet(kSlotC, &v);
    EXPECT_EQ(PropGetDefault()->slots[kSlotC], &v);
    EXPECT_EQ(PropGet(kSlotC), &v);
    PropContext* ctx = PropCreate(PROP_FLAG_EMPTY);
    PropSetCurrent(ctx);
    // The fallback applies only when no context is current. An empty slot in a current context
    // gives null, not the default's &v.
    EXPECT_EQ(PropGet(kSlotC), nullptr);
    PropSetCurrent(PropForbidden());
    // Reading under the forbidden context just gives null; setting there is fatal, as the death
    // test shows.
    EXPECT_EQ(PropGet(kSlotC), nullptr);
    PropSetCurrent(nullptr);
    // The default context outlives this test and v does not, so the pointer has to be taken out
    // again.
    PropSet(kSlotC, nullptr);
    PropDestroy(ctx);
}

TEST_F(PropFixture, CurrentContextIsPerThread) {
    PropContext* ctx = PropCreate(PROP_FLAG_EMPTY);
    PropSetCurrent(ctx);
    // Starts as ctx, so a null afterwards proves that the thread stored what it saw.
    PropContext* seen = ctx;
    std::thread t([&] {
        seen = PropGetCurrent();
        PropSetCurrent(PropForbidden());
    });
    // The join comes before seen is read; without it both threads could touch it at once.
    t.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(PropGetCurrent(), ctx);
    PropSetCurrent(nullptr);
    PropDestroy(ctx);
}

// The default context cannot be destroyed, and the forbidden one accepts no states. Both calls run
// in child processes, so the changed current context does not reach other tests.
TEST(PropDeathTest, MisuseIsFatal) {
    EXPECT_EXIT(PropDestroy(PropGetDefault()), testing::ExitedWithCode(1), "Prop");
    EXPECT_EXIT(
        {
            PropSetCurrent(PropForbidden());
            PropSet(4, nullptr);
        },
        testing::ExitedWithCode(1), "Prop");
}
