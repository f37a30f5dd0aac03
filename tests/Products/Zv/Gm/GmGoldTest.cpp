// The gold display and the gold edit as frames over the item client's gold.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "client/game/ItCli.h"

namespace {

// Inventory id that the tests give their gold amounts to; its value carries no meaning beyond
// being the same in each call.
constexpr uint32_t kGoldInventory = 4;

// Fixture that joins the item client to the frame tree, so a test can change the gold with
// ItCliGoldSet and then read what the frames made of it. The static helpers look only at child
// frames and message answers, never at the controls' internals.
class GmGoldTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // Passes the item client's events on to the frames. Frames made before a later
        // ItCliGoldSet, as in the withdrawal and red price tests, learn of the change this way and
        // no other message is sent to them.
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        ItCliInventorySet(kGoldInventory, 1);
    }
    void TearDown() override {
        // The broadcast hook outlives the fixture object, so it is cleared here; otherwise a later
        // test's client events would still go to the frame tree.
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // Reads the digits a field shows. The buffer starts zeroed, so a field that writes nothing
    // comes back as an empty string, and 16 units leave room for 15 characters and the terminator.
    static std::u16string Field(FrameId edit, uint32_t id) {
        char16_t text[16] = {};
        CtlEditGetText(FrGetChild(edit, id), 16, text);
        return text;
    }
    // The edit writes its amount through the pointer in the first message word. An edit that does
    // not answer also reads as 0, because v starts there.
    static uint32_t Value(FrameId edit) {
        uint32_t v = 0;
        FrSendMsg(edit, GM_GOLD_EDIT_MSG_GET, reinterpret_cast<FrWord>(&v), 0);
        return v;
    }
    static bool Hidden(FrameId f, uint32_t child) {
        return (FrGetState(FrGetChild(f, child)) & FRAME_STATE_HIDDEN) != 0;
    }
    // Unlike the edit's GET message, the colour query takes its result pointer in the second
    // message word.
    static uint32_t Colour(FrameId f, uint32_t child) {
        uint32_t c = 0;
        FrSendMsg(FrGetChild(f, child), CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&c));
        return c;
    }
};

// A changed field is merged with the part of the value the other field stands for. Typed gold may
// pass 999 and carries into platinum, while a total above the carried gold is refused and the old
// value put back, not cut down to the limit.
TEST_F(GmGoldTest, TypingIntoTheGoldFieldKeepsThePlatinum) {
    ItCliGoldSet(kGoldInventory, 50000, 0);
    const FrameId e = Make(GmGoldEdit, GM_GOLD_EDIT_CARRIED, 200, 30);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_SET, 2300, 0);
    EXPECT_EQ(Field(e, GM_GOLD_EDIT_FIELD_PLATINUM), u"2");
    EXPECT_EQ(Field(e, GM_GOLD_EDIT_FIELD_GOLD), u"300");
    // Drops what creating and setting the edit may have noted, so the join below holds only the
    // note for the typed change.
    CtlNotes().clear();
    // 2 platinum stay; 1,500 gold more make 3,500.
    CtlEditSetText(FrGetChild(e, GM_GOLD_EDIT_FIELD_GOLD), u"1500");
    // The test raises the change notification itself, as the field would after typing; the edit
    // takes up the new text when it arrives.
    FrNotifyParent(FrGetChild(e, GM_GOLD_EDIT_FIELD_GOLD), CTLEDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_EQ(Value(e), 3500u);
    // Note 6 carries the merged value: 2 * 1,000 + 1,500 = 3,500.
    EXPECT_EQ(CtlNotesJoin(), "6:3500");
    // Typing platinum: 3,500 % 1,000 = 500 stays beside 7 platinum.
    CtlEditSetText(FrGetChild(e, GM_GOLD_EDIT_FIELD_PLATINUM), u"7");
    FrNotifyParent(FrGetChild(e, GM_GOLD_EDIT_FIELD_PLATINUM), CTLEDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_EQ(Value(e), 7500u);
    // 60 platinum is above the 50,000 carried: the fields show 7,500 again.
    CtlEditSetText(FrGetChild(e, GM_GOLD_EDIT_FIELD_PLATINUM), u"60");
    FrNotifyParent(FrGetChild(e, GM_GOLD_EDIT_FIELD_PLATINUM), CTLEDIT_NOTIFY_CHANGED, 0, 0);
    // The typed total would be 60 * 1,000 + 500 = 60,500, so the value stays and both fields are
    // rewritten from it.
    EXPECT_EQ(Value(e), 7500u);
    EXPECT_EQ(Field(e, GM_GOLD_EDIT_FIELD_PLATINUM), u"7");
    EXPECT_EQ(Field(e, GM_GOLD_EDIT_FIELD_GOLD), u"500");
}

// Each limit is the smaller of what one side has and what the other can still take, with 100,000
// as the most carried and 1,000,000 as the most stored. For 30,000 carried and 10,000 stored, the
// deposit is min(30,000, 990,000) and the withdrawal min(10,000, 70,000).
TEST_F(GmGoldTest, DepositAndWithdrawalLimits) {
    const struct {
        uint32_t carried, stored, deposit, withdraw;
    } cases[] = {
        {2000, 999500, 500, 98000},    // room 500; 100,000 - 2,000 may come out
        {100000, 5000, 100000, 0},     // the character carries the most it may
        {0, 1000000, 0, 100000},       // a full storage takes nothing
        {30000, 10000, 30000, 10000},  // both sides have room
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GmGoldDepositable(c.carried, c.stored), c.deposit)
            << c.carried << " " << c.stored;
        EXPECT_EQ(GmGoldWithdrawable(c.carried, c.stored), c.withdraw)
            << c.carried << " " << c.stored;
    }
}

TEST_F(GmGoldTest, AMaximumBelowTheMinimumIsReported) {
    ItCliGoldSet(kGoldInventory, 90000, 50000);
    const FrameId e = Make(GmGoldEdit, GM_GOLD_EDIT_WITHDRAW, 200, 30);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_SET_MIN, 1, 0);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_TAKE_MAX, 0, 0);
    // 50,000 are stored, but the character has room for only 100,000 - 90,000 = 10,000.
    EXPECT_EQ(Value(e), 10000u);
    CtlNotes().clear();
    // Fills the character up, so the withdrawal limit falls to 0 under the minimum of 1. The edit
    // reacts to the broadcast alone. Only the final value 1 is noted by code 6, not the 0 passed
    // on the way, and codes 7 and 8 follow with 0.
    ItCliGoldSet(kGoldInventory, 100000, 50000);
    // The value drops to the maximum 0, then to the minimum 1 that wins.
    EXPECT_EQ(CtlNotesJoin(), "6:1 7:0 8:0");
}

TEST_F(GmGoldTest, SpinnersStepWithinTheLimits) {
    ItCliGoldSet(kGoldInventory, 2500, 0);
    const FrameId e = Make(GmGoldEdit, GM_GOLD_EDIT_CARRIED, 200, 30);
    // Sends the notification a spinner child would send its parent and returns the value after it.
    // The steps build on each other, so the order of the lines below matters.
    auto spin = [&](uint32_t id, uint32_t code) {
        FrNotifyParent(FrGetChild(e, id), code, 0, 0);
        return Value(e);
    };
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_GOLD, UI_SPINNER_NOTIFY_DOWN), 0u);  // not below 0
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_UP), 1000u);
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_GOLD, UI_SPINNER_NOTIFY_UP), 1001u);
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_UP), 2001u);
    // The two directions end differently. Up from 2,001 would give 3,001 and is cut to the 2,500
    // carried; down from 500 by 1,000 is not cut to 0 but leaves the 500 alone.
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_UP), 2500u);  // clamped
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_DOWN), 1500u);
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_DOWN), 500u);
    EXPECT_EQ(spin(GM_GOLD_EDIT_SPIN_PLATINUM, UI_SPINNER_NOTIFY_DOWN), 500u);  // not below 0
}

// Without a gold style the maximum starts at 0, so SET 10 gives 0 until SET_MAX raises it. SET
// cuts to the maximum (30 becomes 20), where a typed amount above it is refused.
TEST_F(GmGoldTest, ANewEditWithoutAGoldStyleTakesNothing) {
    const FrameId e = Make(GmGoldEdit, 0, 200, 30);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_SET, 10, 0);
    EXPECT_EQ(Value(e), 0u);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_SET_MAX, 20, 0);
    FrSendMsg(e, GM_GOLD_EDIT_MSG_SET, 30, 0);
    EXPECT_EQ(Value(e), 20u);
}

// Style 0 shows platinum by amount, GM_GOLD_ALWAYS_PLATINUM even for 5, and GM_GOLD_LABELLED not
// even for 25,000. The gold number stays visible in all four cases.
TEST_F(GmGoldTest, ThePlatinumPartShowsFromOneThousand) {
    const struct {
        uint32_t style, amount;
        bool platinum;
    } cases[] = {{0, 999, false},
                 {0, 1000, true},
                 {GM_GOLD_ALWAYS_PLATINUM, 5, true},
                 {GM_GOLD_LABELLED, 25000, false}};
    for (const auto& c : cases) {
        const FrameId g = Make(GmGold, c.style, 200, 30);
        FrSendMsg(g, GM_GOLD_MSG_SET, c.amount, 0);
        EXPECT_EQ(!Hidden(g, GM_GOLD_NUMBER_PLATINUM), c.platinum) << c.amount;
        EXPECT_EQ(!Hidden(g, GM_GOLD_ICON_PLATINUM), c.platinum) << c.amount;
        EXPECT_FALSE(Hidden(g, GM_GOLD_NUMBER_GOLD));
        // The label is checked for existence, not for the hidden state: the other styles do not
        // create that child at all.
        EXPECT_EQ(FrGetChild(g, GM_GOLD_LABEL) != 0, c.style == GM_GOLD_LABELLED);
        FrDestroy(g);
    }
}

TEST_F(GmGoldTest, APriceAboveTheCarriedGoldTurnsRed) {
    // The 100,000 in storage would easily cover the price, so a red number shows that
    // GM_GOLD_RED_CHARACTER compares with the carried 4,999 only.
    ItCliGoldSet(kGoldInventory, 4999, 100000);
    const FrameId g = Make(GmGold, GM_GOLD_RED_CHARACTER, 200, 30);
    FrSendMsg(g, GM_GOLD_MSG_SET, 5000, 0);
    EXPECT_EQ(Colour(g, GM_GOLD_NUMBER_GOLD), GM_GOLD_COLOUR_SHORT);
    EXPECT_EQ(Colour(g, GM_GOLD_NUMBER_PLATINUM), GM_GOLD_COLOUR_SHORT);
    // No new amount is sent; the change of gold alone must recolour the display. A price equal to
    // the gold counts as affordable.
    ItCliGoldSet(kGoldInventory, 5000, 100000);
    EXPECT_EQ(Colour(g, GM_GOLD_NUMBER_GOLD), GM_GOLD_COLOUR_NORMAL);
    // Against all gold the storage counts too.
    const FrameId total = Make(GmGold, GM_GOLD_RED_TOTAL, 200, 30);
    // 5,000 carried + 100,000 stored = 105,000 is just enough; one more turns the number red.
    FrSendMsg(total, GM_GOLD_MSG_SET, 105000, 0);
    EXPECT_EQ(Colour(total, GM_GOLD_NUMBER_GOLD), GM_GOLD_COLOUR_NORMAL);
    FrSendMsg(total, GM_GOLD_MSG_SET, 105001, 0);
    EXPECT_EQ(Colour(total, GM_GOLD_NUMBER_GOLD), GM_GOLD_COLOUR_SHORT);
}

// No GM_GOLD_MSG_SET is sent here: the style makes the display take the carried gold when it is
// created and again on each change, so 1,200 shows the platinum part and 300 hides it.
TEST_F(GmGoldTest, ACharacterGoldDisplayFollowsTheGold) {
    ItCliGoldSet(kGoldInventory, 1200, 0);
    const FrameId g = Make(GmGold, GM_GOLD_CHARACTER, 200, 30);
    EXPECT_FALSE(Hidden(g, GM_GOLD_NUMBER_PLATINUM));
    ItCliGoldSet(kGoldInventory, 300, 0);
    EXPECT_TRUE(Hidden(g, GM_GOLD_NUMBER_PLATINUM));
}

}  // namespace
