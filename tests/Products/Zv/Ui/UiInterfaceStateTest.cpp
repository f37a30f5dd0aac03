// The page history: construction, links, the switch that hands over the
// forward link, going back and forward, and the fatal misuses.

#include "Products/Zv/Ui/UiInterfaceState.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kNone = -1;

TEST(UiInterfaceState, ConstructionAndValidity) {
    UiInterfaceState none(0);
    EXPECT_EQ(none.current, UI_INTERFACE_STATE_NONE);
    EXPECT_EQ(UiInterfaceStateIsValid(&none, 0), 0u);

    UiInterfaceState wizard(10, 2);
    EXPECT_EQ(wizard.current, 2u);
    struct Case {
        uint32_t state, valid;
    };
    for (const Case& c : {Case{0, 1}, Case{9, 1}, Case{10, 0}, Case{0xFFFFFFFF, 0}})
        EXPECT_EQ(UiInterfaceStateIsValid(&wizard, c.state), c.valid) << c.state;
    for (uint32_t s = 0; s < 10; ++s) {
        EXPECT_EQ(UiInterfaceStateGetPrevOf(&wizard, s), kNone);
        EXPECT_EQ(UiInterfaceStateGetNextOf(&wizard, s), kNone);
    }
}

TEST(UiInterfaceState, SwitchBackAndForward) {
    // A = 0, B = 1, C = 2, D = 3.
    UiInterfaceState h(4, 0);
    UiInterfaceStateSetNextOf(&h, 0, 1);
    UiInterfaceStateSetPrevOf(&h, 2, 3);

    EXPECT_EQ(UiInterfaceStateSwitchTo(&h, 0), 0u);  // already current
    EXPECT_EQ(UiInterfaceStateGetNextOf(&h, 0), 1);
    EXPECT_EQ(UiInterfaceStateGetPrevOf(&h, 1), kNone);

    // A (next B) to C: C takes B as next, B's way back is C, C's prev kept.
    EXPECT_EQ(UiInterfaceStateSwitchTo(&h, 2), 1u);
    EXPECT_EQ(h.current, 2u);
    EXPECT_EQ(UiInterfaceStateGetNext(&h), 1);
    EXPECT_EQ(UiInterfaceStateGetPrevOf(&h, 1), 2);
    EXPECT_EQ(UiInterfaceStateGetPrev(&h), 3);
    EXPECT_EQ(UiInterfaceStateGetNextOf(&h, 0), 1);

    // Forward to B changes no link; back from B to C points C's next at B.
    EXPECT_EQ(UiInterfaceStateGoNext(&h), 1);
    EXPECT_EQ(UiInterfaceStateGoBack(&h), 2);
    EXPECT_EQ(UiInterfaceStateGetNextOf(&h, 2), 1);
    // Back from C to D sets D's next to C, so going forward returns to C.
    EXPECT_EQ(UiInterfaceStateGoBack(&h), 3);
    EXPECT_EQ(UiInterfaceStateGetNextOf(&h, 3), 2);
    EXPECT_EQ(UiInterfaceStateGoNext(&h), 2);

    // A switch from a state without a forward link leaves the target's next
    // at -1; SetPrev after it gives the way back.
    UiInterfaceStateSetNextOf(&h, 2, UI_INTERFACE_STATE_NONE);
    EXPECT_EQ(UiInterfaceStateSwitchTo(&h, 0), 1u);
    EXPECT_EQ(UiInterfaceStateGetNext(&h), kNone);
    UiInterfaceStateSetPrev(&h, 2);
    EXPECT_EQ(UiInterfaceStateGoBack(&h), 2);

    UiInterfaceStateReset(&h);
    EXPECT_EQ(h.current, 2u);
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(UiInterfaceStateGetPrevOf(&h, s), kNone);
        EXPECT_EQ(UiInterfaceStateGetNextOf(&h, s), kNone);
    }
}

TEST(UiInterfaceState, MisuseIsFatal) {
    UiInterfaceState empty(0);
    EXPECT_DEATH(UiInterfaceStateGetPrev(&empty), "UiInterfaceState");
    EXPECT_DEATH(UiInterfaceStateSwitchTo(&empty, 0), "UiInterfaceState");
    EXPECT_DEATH(UiInterfaceState(3, 3), "UiInterfaceState");

    UiInterfaceState h(3, 0);
    EXPECT_DEATH(UiInterfaceStateSetNextOf(&h, 1, 1), "UiInterfaceState");
    EXPECT_DEATH(UiInterfaceStateSetPrevOf(&h, 1, 1), "UiInterfaceState");
    EXPECT_DEATH(UiInterfaceStateGetNextOf(&h, 0xFFFFFFFF), "UiInterfaceState");
    EXPECT_DEATH(UiInterfaceStateGoNext(&h), "UiInterfaceState");  // next is -1
    EXPECT_DEATH(UiInterfaceStateGoBack(&h), "UiInterfaceState");  // prev is -1
    // A switch whose forward link is the target itself.
    UiInterfaceStateSetNextOf(&h, 0, 1);
    EXPECT_DEATH(UiInterfaceStateSwitchTo(&h, 1), "UiInterfaceState");
}

}  // namespace
