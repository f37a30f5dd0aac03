// The inventory window: which bag it opens from the preference, the bag
// keys, the bag bar's clicks and the gold drag it answers.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlTestUtil.h"
#include "InvWorldFixture.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Inv/Inv.h"
#include "Products/Zv/Inv/InvBags.h"
#include "client/core/PrApi.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kWinInv = 0x900;

TEST(InvStartBagTest, PreferenceAndAggregateWindow) {
    const struct {
        uint32_t preference, aggregate, bag;
    } cases[] = {{0, 0, 16}, {1, 0, 0}, {5, 0, 4}, {6, 0, 16}, {0, 1, 4}, {2, 1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(InvStartBag(c.preference, c.aggregate), c.bag) << c.preference;
}

void pWinBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); }

class InvWindowTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        GameSetBroadcast(pWinBroadcast);
        ItCliInventorySet(kWinInv, 1);
        ItCliBagSet(kWinInv, 0, 0x500, 0x40, 10);
        ItCliBagSet(kWinInv, 2, 0x502, 0x42, 4);
        // The preferences with their defaults, saved on no timer.
        PrHooks h{};
        h.timerSet = [](uint32_t, float) {};
        h.timerKill = [](uint32_t) {};
        h.timeNowMs = [] { return 0u; };
        PrSetHooks(&h);
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        PrUnload();
        PrSetHooks(nullptr);
        InvWorldTest::TearDown();
    }
    // The bag panes the window holds, as a bit per bag.
    static uint32_t Panes(FrameId w) {
        uint32_t bits = 0;
        for (uint32_t b = 0; b < 5; ++b)
            if (FrGetChild(w, b)) bits |= 1u << b;
        return bits;
    }
};

TEST_F(InvWindowTest, OpensTheRememberedBagAndTogglesByMessage) {
    PrSetNumber(INV_PREF_BAG, 3);  // bag 2
    const FrameId w = Make(Inv, 0, 300, 400);
    EXPECT_EQ(Panes(w), 1u << 2);
    FrSendMsg(w, INV_MSG_OPEN_BAG, 0, 0);
    EXPECT_EQ(Panes(w), 1u << 0);
    EXPECT_EQ(PrGetNumber(INV_PREF_BAG), 1u);
    FrSendMsg(w, INV_MSG_TOGGLE_BAG, 0, 0);  // the open bag closes
    EXPECT_EQ(Panes(w), 0u);
    FrSendMsg(w, INV_MSG_OPEN_BAG, 3, 0);  // no bag 3: nothing opens
    EXPECT_EQ(Panes(w), 0u);
    // Closing keeps the preference of the last opening.
    EXPECT_EQ(PrGetNumber(INV_PREF_BAG), 1u);
}

TEST_F(InvWindowTest, KeysAndBarClicksOpenExistingBags) {
    PrSetNumber(INV_PREF_BAG, 0);
    const FrameId w = Make(Inv, 0, 300, 400);
    EXPECT_EQ(Panes(w), 0u);
    Action(w, 178 + 3);  // bag 3 does not exist
    EXPECT_EQ(Panes(w), 0u);
    Action(w, 178 + 2);
    EXPECT_EQ(Panes(w), 1u << 2);
    const FrameId bar = FrGetChild(w, INV_CHILD_BAGS);
    FrNotifyParent(FrGetChild(bar, 0), 7, 0, 0);  // a click on the backpack's place
    EXPECT_EQ(Panes(w), 1u << 0);
    FrNotifyParent(FrGetChild(bar, 0), 7, 0, 0);  // the open bag's place again: nothing
    EXPECT_EQ(Panes(w), 1u << 0);
    // Exchanging the open bag closes it.
    const uint32_t swapped[3] = {kWinInv, 0, 2};
    FrBroadcast(0x100000e2, reinterpret_cast<FrWord>(swapped), 0);
    EXPECT_EQ(Panes(w), 0u);
}

TEST_F(InvWindowTest, OnlyTheStoredGoldDragIsAnswered) {
    const FrameId w = Make(Inv, 0, 300, 400);
    for (const auto& c : {std::pair<uint32_t, uint32_t>{4, 5}, {3, 0}, {5, 0}}) {
        uint32_t answer = 0, data = 100;
        FrameDragMsg d{1, 1, c.first, &data, reinterpret_cast<FrWord>(&answer), 0, 0};
        FrMsgSendTop(w, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        EXPECT_EQ(answer, c.second) << c.first;
    }
}

}  // namespace
