// The player trade window over the trade client, with a recording trade link
// in place of the game server; the messages its real carts receive are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmTradeCart.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/CommCli.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/TrdCli.h"

namespace {

// Runs the trade window against the real trade client and plays the server by calling the client's
// handlers directly. A step made on the window comes out as a recorded request, and the test then
// answers it with TrdCliOnAnswer, 1 for success and 0 for failure. The order matters, since the
// window holds back further steps while a request is unanswered. Requests, cart messages and chat
// channels gather in three global lists that SetUp empties. Item ids appear there in decimal: 0x21
// is 33 and 0x22 is 34.
constexpr uint32_t kTradePartner = 5, kTradeItemA = 0x21, kTradeItemB = 0x22;

// Requests at the trade link, as "request:word0:word1".
std::vector<std::string> g_tradeRequests;
// Messages the player's cart (child 8) and the partner's cart (child 7) received.
std::vector<std::string> g_tradeCartMsgs;
// Chat lines the window posted (their channel).
std::vector<uint32_t> g_tradeChatChannels;

// Sits on top of a cart's own handler, notes the message and passes it on, so the cart still acts
// on it. Entries read child:message, with the item or flag added where there is one: 7:64:33 is an
// add of item 33 to the partner's cart. The range test relies on the cart's message ids running
// from ADD to FREEZE.
uint32_t pTradeCart(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= GM_TRADE_CART_ADD && msg->msgId <= GM_TRADE_CART_FREEZE) {
        std::string s =
            std::to_string(FrGetChildId(msg->frameId)) + ":" + std::to_string(msg->msgId);
        // Only an add carries a record pointer in the first word, so the pointer is read for no
        // other message.
        if (msg->msgId == GM_TRADE_CART_ADD)
            s += ":" + std::to_string(reinterpret_cast<const TrdCliOfferRecord*>(w)->itemId);
        if (msg->msgId == GM_TRADE_CART_LOCK || msg->msgId == GM_TRADE_CART_FREEZE)
            s += ":" + std::to_string(uint32_t(w));
        g_tradeCartMsgs.push_back(s);
    }
    return FrDefProc(msg, w, l);
}

// The item is made known to the item client but gets no place in an inventory; for the window's
// checks here, being known is enough.
void pTradeItem(uint32_t id) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// Item names and money reach the text store as literals.
ConstEncodedText pTradeEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    // Keeps the string only when it is the sole parameter and not null. Other texts shrink to
    // their bare id.
    if (count == 1 && params[0].tag == TEXT_PARAM_STR1 && params[0].string)
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, params[0].string, TEXT_PARAM_END);
    return TextEncodeId(textId);
}

class GmTradeTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_tradeRequests.clear();
        g_tradeCartMsgs.clear();
        g_tradeChatChannels.clear();
        // Chat lines are recorded; the trade's events reach the windows.
        GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) {
            // Chat lines stop here and are not broadcast; the other events go on to the frames, or
            // the window would never learn of answers and locks.
            if (code == COMM_EVENT_LINE)
                g_tradeChatChannels.push_back(uint32_t(w0));
            else
                FrBroadcast(code, FrWord(w0), FrWord(w1));
        });
        // The trade requests as they leave: 0x293 {request, word, word}.
        CharMsgSetSender([](const uintptr_t* w, uint32_t count) {
            if (count == 4 && w[0] == 0x293)
                g_tradeRequests.push_back(std::to_string(w[1]) + ":" + std::to_string(w[2]) + ":" +
                                          std::to_string(w[3]));
        });
        CharCliPlayerSet(kTradePartner, 40, u"Partner Name");
        const ConstTextServices text{pTradeEncode, nullptr};
        ConstTextSetServices(&text);
        pTradeItem(kTradeItemA);
        pTradeItem(kTradeItemB);
    }
    // The clients and their hooks are shared by the whole process, so they are put back here
    // before the next test starts.
    void TearDown() override {
        ConstTextSetServices(nullptr);
        TrdCliShutdown();
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        ItCliShutdown();
        CommCliShutdown();
        ControlTextTest::TearDown();
    }

    // Starts the trade in the client before the window is made. With invited 0 the window opens
    // composing, with its carts; with 1 it opens at the prompt, where there is no cart to put a
    // recorder on. Carts made later by the view message are not recorded.
    FrameId Open(uint32_t invited) {
        TrdCliOnStart(invited, kTradePartner);
        const GmTradeParam p{invited, kTradePartner};
        const FrameId w = Make(GmTrade, 0, 400, 500, reinterpret_cast<FrWord>(&p));
        // The window's messages to its real carts (made past the prompt) are
        // recorded on their way in.
        for (uint32_t cart : {GM_TRADE_CART_PARTNER, GM_TRADE_CART_PLAYER})
            if (const FrameId c = FrGetChild(w, cart)) FrPushHandler(c, pTradeCart, 0);
        Paint();
        return w;
    }
    static uint32_t State(FrameId w) {
        // 99 is a marker: if the window left the message unanswered, the caller would see 99 and
        // not a real state.
        uint32_t s = 99;
        FrSendMsg(w, GM_TRADE_MSG_GET_STATE, reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    static void Press(FrameId w, uint32_t child) {
        FrNotifyParent(FrGetChild(w, child), FR_NOTIFY_ACTIVATED, 0, 0);
    }
    // Tells the window what the cart would report, without touching the cart's cells. The window
    // and the client react as to a real add of quantity 1.
    static void CartAdd(FrameId w, uint32_t item) {
        FrNotifyParent(FrGetChild(w, GM_TRADE_CART_PLAYER), GM_TRADE_CART_NOTIFY_ADD, item, 1);
    }
    static void CartRemove(FrameId w, uint32_t item) {
        FrNotifyParent(FrGetChild(w, GM_TRADE_CART_PLAYER), GM_TRADE_CART_NOTIFY_REMOVE, item, 0);
    }
    static bool Hidden(FrameId w, uint32_t child) {
        return (FrGetState(FrGetChild(w, child)) & FRAME_STATE_HIDDEN) != 0;
    }
    static bool Enabled(FrameId w, uint32_t child) {
        return FrIsEnabled(FrGetChild(w, child)) != 0;
    }
    // Joins the requests since the last call and empties the list, so each check sees only new
    // ones. A bare call throws away what came before.
    static std::string Requests() {
        std::string all;
        for (const std::string& r : g_tradeRequests) all += (all.empty() ? "" : " ") + r;
        g_tradeRequests.clear();
        return all;
    }
};

TEST_F(GmTradeTest, RemovingFromASubmittedOfferWithdrawsItThenRemovesTheItem) {
    const FrameId w = Open(0);
    EXPECT_EQ(State(w), GM_TRADE_COMPOSING);
    CartAdd(w, kTradeItemA);
    EXPECT_EQ(Requests(), "2:33:1");
    TrdCliOnAnswer(1);
    Press(w, GM_TRADE_BTN_MODIFY);  // submit with the field's 0 gold
    EXPECT_EQ(Requests(), "3:0:0");
    // The state moves to submitted only with the server's consent, so the answer has to come
    // before the check.
    TrdCliOnAnswer(1);
    EXPECT_EQ(State(w), GM_TRADE_SUBMITTED);
    CartRemove(w, kTradeItemA);
    // The offer is withdrawn first; the item comes out once that succeeded.
    EXPECT_EQ(Requests(), "6:0:0");
    TrdCliOnAnswer(1);
    // One removal thus takes two round trips: 6 withdraws the offer, and its success releases 5
    // for item 33.
    EXPECT_EQ(Requests(), "5:33:1");
    TrdCliOnAnswer(1);
    EXPECT_EQ(Requests(), "");
    EXPECT_EQ(State(w), GM_TRADE_COMPOSING);
    EXPECT_TRUE(Enabled(w, GM_TRADE_BTN_MODIFY));
    // Starts at a wrong value, so that 0 proves the call wrote the count.
    uint32_t count = 9;
    TrdCliGetOwnOffer(nullptr, &count, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(GmTradeTest, AnAddWhileARequestIsPendingIsTakenBackAtOnce) {
    const FrameId w = Open(0);
    CartAdd(w, kTradeItemA);
    g_tradeCartMsgs.clear();
    CartAdd(w, kTradeItemB);
    EXPECT_EQ(Requests(), "2:33:1");
    // The second add never reaches the link; the player's cart (8) is told with message 67 to give
    // the item back.
    EXPECT_EQ(g_tradeCartMsgs, std::vector<std::string>{"8:67"});
    TrdCliOnAnswer(0);  // the first add failed too: the cart drops it
    EXPECT_EQ(g_tradeCartMsgs.at(1), "8:67");
}

TEST_F(GmTradeTest, ALockedTradeTakesNoStepAndLeavesTheRemovalQueueAlone) {
    const FrameId w = Open(0);
    CartAdd(w, kTradeItemA);
    TrdCliOnAnswer(1);
    CartAdd(w, kTradeItemB);     // pending
    CartRemove(w, kTradeItemA);  // queued behind it
    TrdCliOnLocked();
    EXPECT_EQ(State(w), GM_TRADE_LOCKED);
    // Drops the requests made before the lock, so that the next check covers only what the answer
    // sets off.
    Requests();
    // Success for the pending add would normally let the queued removal go out. After the lock it
    // must send nothing.
    TrdCliOnAnswer(1);
    EXPECT_EQ(State(w), GM_TRADE_LOCKED);
    EXPECT_EQ(Requests(), "");
    EXPECT_FALSE(Enabled(w, GM_TRADE_BTN_MODIFY));
    // A click that reaches the button anyway does nothing.
    Press(w, GM_TRADE_BTN_MODIFY);
    EXPECT_EQ(Requests(), "");
    EXPECT_TRUE(FrIsValid(w));
}

TEST_F(GmTradeTest, AnAnswerAfterTheLockKeepsTheMainButtonOff) {
    const FrameId w = Open(0);
    CartAdd(w, kTradeItemA);
    TrdCliOnLocked();
    // The lock overtakes the answer here. The late success must not switch the main button or the
    // gold field back on, while cancel stays usable.
    TrdCliOnAnswer(1);
    EXPECT_EQ(State(w), GM_TRADE_LOCKED);
    EXPECT_FALSE(Enabled(w, GM_TRADE_BTN_MODIFY));
    EXPECT_FALSE(Enabled(w, GM_TRADE_GOLD_EDIT));
    EXPECT_TRUE(Enabled(w, GM_TRADE_BTN_CANCEL));
}

TEST_F(GmTradeTest, ThePartnersOfferShowsOnlyKnownItemsOfSaneQuantities) {
    const FrameId w = Open(0);
    // Four records give two adds: 0x99 is unknown to the item client, and a quantity equal to the
    // limit is already too large, while 999 passes.
    const TrdCliOfferRecord offer[] = {
        {kTradeItemA, 3}, {0x99, 1}, {kTradeItemB, GM_TRADE_QUANTITY_LIMIT}, {kTradeItemB, 999}};
    g_tradeCartMsgs.clear();
    TrdCliOnPartnerOffer(1500, 4, offer);
    // Keeps the entries of the partner's cart, child 7. Its message 66 must come before the adds,
    // so a new offer replaces the old one.
    std::vector<std::string> partner;
    for (const std::string& m : g_tradeCartMsgs)
        if (m.rfind("7:", 0) == 0) partner.push_back(m);
    EXPECT_EQ(partner, (std::vector<std::string>{"7:66", "7:64:33", "7:64:34"}));
    EXPECT_FALSE(Hidden(w, GM_TRADE_CART_PARTNER));
    EXPECT_TRUE(Hidden(w, GM_TRADE_TXT_PARTNER_MODIFYING));
}

TEST_F(GmTradeTest, AcceptIsOnlyOfferedForASubmittedOfferAgainstAFinalOne) {
    const FrameId w = Open(0);
    EXPECT_FALSE(Enabled(w, GM_TRADE_BTN_ACCEPT));
    Press(w, GM_TRADE_BTN_MODIFY);
    TrdCliOnAnswer(1);
    EXPECT_FALSE(Enabled(w, GM_TRADE_BTN_ACCEPT));
    // Accept needs both halves: the player's offer submitted and confirmed, and a final offer from
    // the partner. Neither the opening nor the submit alone enables it.
    TrdCliOnPartnerOffer(10, 0, nullptr);
    EXPECT_TRUE(Enabled(w, GM_TRADE_BTN_ACCEPT));
    Press(w, GM_TRADE_BTN_ACCEPT);
    // Both requests show up together, because the list was not read after the submit.
    EXPECT_EQ(Requests(), "3:0:0 7:0:0");
    TrdCliOnAnswer(1);
    EXPECT_EQ(State(w), GM_TRADE_ACCEPTED);
    // The partner withdraws: back to submitted, accept off until the offer is final again.
    TrdCliOnPartnerWithdrew(1);
    EXPECT_EQ(State(w), GM_TRADE_SUBMITTED);
    EXPECT_FALSE(Enabled(w, GM_TRADE_BTN_ACCEPT));
    EXPECT_FALSE(Hidden(w, GM_TRADE_TXT_PARTNER_MODIFYING));
}

TEST_F(GmTradeTest, ClosingAsksTheServerAndGoesOnlyWhenTheCancelSucceeds) {
    for (const uint32_t child : {GM_TRADE_BTN_CANCEL, GM_TRADE_BTN_DECLINE}) {
        SCOPED_TRACE(child);
        // Decline exists at the prompt and cancel in the trade view, so the window is opened in
        // the matching mode.
        const FrameId w = Open(child == GM_TRADE_BTN_DECLINE ? 1 : 0);
        Press(w, child);
        EXPECT_TRUE(FrIsValid(w));
        EXPECT_EQ(Requests(), "1:0:0");
        // A refused cancel leaves the window open and able to ask again: the close that follows
        // sends a second request 1.
        TrdCliOnAnswer(0);
        EXPECT_TRUE(FrIsValid(w));
        g_tradeChatChannels.clear();
        // Closing the frame does not destroy it at once; it takes the same path as the buttons and
        // waits for the answer.
        FrClose(w);
        EXPECT_EQ(Requests(), "1:0:0");
        CtlNotes().clear();
        TrdCliOnAnswer(1);
        EXPECT_FALSE(FrIsValid(w));
        EXPECT_EQ(g_tradeChatChannels, std::vector<uint32_t>{10});
        // Only a trade past the prompt tells the view it closed.
        EXPECT_EQ(CtlNotesJoin(), child == GM_TRADE_BTN_DECLINE ? "" : "6:0");
    }
}

TEST_F(GmTradeTest, ThePromptOpensTheTradeViewAndTellsTheParent) {
    const FrameId w = Open(1);
    EXPECT_EQ(State(w), GM_TRADE_INVITED);
    // The prompt has its own controls. The view message swaps them for those of the trade, which
    // is why the view button is gone afterwards.
    EXPECT_FALSE(FrGetChild(w, GM_TRADE_BTN_MODIFY));
    uint32_t trading = 9;
    FrSendMsg(w, GM_TRADE_MSG_IS_TRADING, reinterpret_cast<FrWord>(&trading), 0);
    EXPECT_EQ(trading, 0u);
    FrSendMsg(w, GM_TRADE_MSG_VIEW, 0, 0);
    EXPECT_EQ(State(w), GM_TRADE_COMPOSING);
    EXPECT_FALSE(FrGetChild(w, GM_TRADE_BTN_VIEW));
    EXPECT_TRUE(FrGetChild(w, GM_TRADE_CART_PLAYER));
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    // The answer also comes back as the return value, so a null pointer is accepted here.
    EXPECT_EQ(FrSendMsg(w, GM_TRADE_MSG_IS_TRADING, 0, 0), 1u);
}

TEST_F(GmTradeTest, ACompletedTradePostsWhatCameAndWentAndCloses) {
    const FrameId w = Open(0);
    TrdCliOnPartnerOffer(2500, 0, nullptr);  // gold only from the partner, nothing given
    CtlNotes().clear();
    TrdCliOnComplete();
    EXPECT_FALSE(FrIsValid(w));
    // A single line on channel 10 covers the gold received; nothing was given, so no second line
    // follows.
    EXPECT_EQ(g_tradeChatChannels, std::vector<uint32_t>{10});
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

TEST_F(GmTradeTest, LoweringTheGoldBelowASubmittedOfferWithdrawsIt) {
    ItCliInventorySet(7, 1);
    // Gives the purse 5000 gold before the window opens, so that taking the maximum puts 5000 in
    // the field and the submit reads 3:5000:0.
    ItCliGoldSet(7, 5000, 0);
    const FrameId w = Open(0);
    const FrameId gold = FrGetChild(w, GM_TRADE_GOLD_EDIT);
    FrSendMsg(gold, GM_GOLD_EDIT_MSG_TAKE_MAX, 0, 0);
    Press(w, GM_TRADE_BTN_MODIFY);
    EXPECT_EQ(Requests(), "3:5000:0");
    TrdCliOnAnswer(1);
    FrNotifyParent(gold, GM_GOLD_EDIT_NOTIFY_AMOUNT, 6000, 0);  // more: nothing
    EXPECT_EQ(Requests(), "");
    // 4000 is below the 5000 submitted, so the offer no longer holds and is withdrawn.
    FrNotifyParent(gold, GM_GOLD_EDIT_NOTIFY_AMOUNT, 4000, 0);
    EXPECT_EQ(Requests(), "6:0:0");
    TrdCliOnAnswer(1);
    EXPECT_EQ(State(w), GM_TRADE_COMPOSING);
    // No removal is queued behind this withdrawal, so its success sends nothing more; the lower
    // amount is not submitted by itself.
    EXPECT_EQ(Requests(), "");
}

}  // namespace
