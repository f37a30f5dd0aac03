// A trade with the second player on the real Direct3D 9 device against the
// local world: after entering the outpost as "Wanderer", the core action
// "trade" on Ada Stone's character asks the game server for a trade; she
// takes it and the trade window opens; her offer (a shield and 75 gold)
// arrives; the steel axe dropped on the own cart goes into the offer, the
// offer is submitted and accepted, and the trade completes: the window
// closes, the shield lies in a bag, the axe is gone, the gold is 75 more and
// the chat reports what came and what went.
// A trade still open as the player travels ends with the map it was made on.
// Every wait is on game state the server's messages set, each bounded.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmTradeCart.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/CommCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/TrdCli.h"

namespace {

// The chat lines posted on the channel the trade window reports to (10); the
// server's own lines (its greeting) may arrive on it at any time too.
std::vector<std::u16string> g_tradeLines;
uint32_t pLineWatcher(FrameMsg* msg, FrWord w, FrWord text) {
    if (msg->msgId == COMM_EVENT_LINE && w == 10 && text)
        g_tradeLines.emplace_back(reinterpret_cast<const char16_t*>(text));
    return 0;
}
// The lines that name the item.
size_t pLinesNaming(const std::u16string& item) {
    size_t n = 0;
    for (const std::u16string& line : g_tradeLines) n += line.find(item) != std::u16string::npos;
    return n;
}

// How many of the lines name the text id: an encoded line begins with its
// text item's id words.
size_t LinesOfText(uint32_t textId) {
    const std::u16string id = TextEncodeId(textId);
    size_t n = 0;
    for (const std::u16string& line : g_tradeLines)
        if (line.compare(0, id.size(), id) == 0) ++n;
    return n;
}
constexpr uint32_t kTextReceived = 1100, kTextGiven = 1101;  // "You received from ..."

constexpr uint32_t kCoreTrade = 4;
constexpr uint32_t kAda = 11, kAdaPlayer = 2;
constexpr uint32_t kSteelAxe = 0x4011,
                   kShieldFile = 0x3488;  // TsItemsStarting, TsTradeSecondPlayer
constexpr uint32_t kTradeRow = 53;

class ZvTradeWine : public ZvLwDeviceWineTest {
protected:
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    }
    void EnterOutpost() {
        ASSERT_NO_FATAL_FAILURE(PlayWanderer());
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                ready = MsCliGetMapId() == 1 && view && CharCliGetControlledAgentId() != 0 &&
                        ItCliGetInventoryId() != 0 && AvIsCharacter(kAda) &&
                        ItCliItemExists(kSteelAxe);
            });
            return ready;
        })) << "the game view did not start in the outpost with the second player";
        Frames(5);
    }
    // Draws frames (the connections polled) until done holds; false after about 20 s.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    FrameId TradeWindow() {
        FrameId w = 0;
        InContext([&] { w = FrGetChild(view, kTradeRow + GM_VIEW_WINDOW_FIRST); });
        return w;
    }
    uint32_t State(FrameId window) {
        uint32_t state = ~0u;
        InContext([&] {
            FrSendMsg(window, GM_TRADE_MSG_GET_STATE, reinterpret_cast<FrWord>(&state), 0);
        });
        return state;
    }
    // Presses a child button of the trade window once it is enabled.
    bool Press(FrameId window, uint32_t child) {
        const bool enabled = Until([&] {
            bool on = false;
            InContext([&] {
                const FrameId b = FrGetChild(window, child);
                on = b && FrIsEnabled(b);
            });
            return on;
        });
        if (enabled) InContext([&] { CtlSend64(FrGetChild(window, child)); });
        return enabled;
    }

    // Drops an item on the first cell of the trade window's own cart, as a drag
    // of it from the backpack ends there: asked, then dropped.
    void DropOnCart(FrameId window, uint32_t item) {
        InContext([&] {
            const FrameId cart = FrGetChild(window, GM_TRADE_CART_PLAYER);
            ASSERT_NE(cart, 0u);
            const FrameId cell = FrGetChild(FrGetChild(cart, GM_TRADE_CART_CELLS), 0);
            ASSERT_NE(cell, 0u);
            uint32_t answer = 0;
            FrameDragMsg drop{
                1, 1, GM_TRADE_CART_DRAG_ITEM, &item, reinterpret_cast<FrWord>(&answer), 0, 0};
            FrMsgSendTop(cell, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&drop), 0);
            ASSERT_NE(answer, 0u) << "the cart does not take item " << item;
            FrMsgSendTop(cell, FR_MSG_DROP, reinterpret_cast<FrWord>(&drop), 0);
        });
    }

    FrameId view = 0;
};

TEST_F(ZvTradeWine, ATradeWithTheSecondPlayerBringsHerItemAndGold) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterOutpost());
    uint32_t gold = 0;
    InContext([&] { gold = ItCliGetGoldCharacter(); });
    g_tradeLines.clear();
    InContext([&] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pLineWatcher, 0, nullptr);
        ASSERT_NE(watcher, 0u);
        FrSubscribe(watcher, COMM_EVENT_LINE);
    });

    // Trading with her: the server starts the trade, which opens the window.
    InContext([&] { GmCoreActionPerform(kCoreTrade, kAda, 1); });
    ASSERT_TRUE(Until([&] { return TradeWindow() != 0; })) << "the trade window did not open";
    const FrameId window = TradeWindow();
    EXPECT_EQ(State(window), uint32_t(GM_TRADE_COMPOSING));
    InContext([&] { EXPECT_EQ(TrdCliGetPartner(), kAdaPlayer); });

    // Her offer: one item, 75 gold; the partner's cart shows it.
    uint32_t shield = 0;
    ASSERT_TRUE(Until([&] {
        uint32_t offered = 0, count = 0;
        const TrdCliOfferRecord* records = nullptr;
        InContext([&] { TrdCliGetPartnerOffer(&offered, &count, &records); });
        if (count == 1 && offered == 75) shield = records[0].itemId;
        return shield != 0;
    })) << "her offer did not arrive";
    InContext([&] {
        ASSERT_NE(ItCliItemGetData(shield), nullptr);
        EXPECT_EQ(ItCliItemGetData(shield)->fileId, kShieldFile);
    });

    // The steel axe dropped on the first cell of the own cart goes into the offer.
    ASSERT_NO_FATAL_FAILURE(DropOnCart(window, kSteelAxe));
    ASSERT_TRUE(Until([&] {
        uint32_t count = 0;
        InContext([&] { TrdCliGetOwnOffer(nullptr, &count, nullptr); });
        return count == 1 && !TrdCliIsBusy();
    })) << "the axe did not go into the offer";

    // Submitted (no gold of the player's), then accepted: she has accepted too.
    ASSERT_TRUE(Press(window, GM_TRADE_BTN_MODIFY));
    ASSERT_TRUE(Until([&] { return State(window) == GM_TRADE_SUBMITTED; }))
        << "the offer was not submitted";
    ASSERT_TRUE(Press(window, GM_TRADE_BTN_ACCEPT)) << "accepting stayed disabled";
    ASSERT_TRUE(Until([&] {
        bool done = false;
        InContext([&] {
            done = FrGetChild(view, kTradeRow + GM_VIEW_WINDOW_FIRST) == 0 &&
                   ItCliGetGoldCharacter() == gold + 75 && !ItCliItemExists(kSteelAxe) &&
                   ItCliItemGetBagIndex(shield) < 4;
        });
        return done;
    })) << "the trade did not complete";
    InContext([&] {
        EXPECT_FALSE(TrdCliIsOpen());
        EXPECT_EQ(ItCliItemGetData(shield)->fileId, kShieldFile);
    });
    // The window reported both sides in the chat, once each: what came, and what went.
    InContext([&] {
        EXPECT_EQ(LinesOfText(kTextReceived), 1u);
        EXPECT_EQ(LinesOfText(kTextGiven), 1u);
    });
    EXPECT_EQ(pLinesNaming(u"Oak Shield"), 1u);
    EXPECT_EQ(pLinesNaming(u"Steel Axe"), 1u);
}

TEST_F(ZvTradeWine, ATradeOpenAsThePlayerTravelsEndsWithTheMap) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterOutpost());
    InContext([&] { GmCoreActionPerform(kCoreTrade, kAda, 1); });
    ASSERT_TRUE(Until([&] { return TradeWindow() != 0; })) << "the trade window did not open";
    ASSERT_NO_FATAL_FAILURE(DropOnCart(TradeWindow(), kSteelAxe));
    ASSERT_TRUE(Until([&] {
        uint32_t count = 0;
        InContext([&] { TrdCliGetOwnOffer(nullptr, &count, nullptr); });
        return count == 1 && !TrdCliIsBusy();
    })) << "the axe did not go into the offer";

    // Travel to the explorable area as the world map's travel does (map,
    // territory, language, district): the trade does not come along.
    const uint32_t district[4] = {2, 0, 0, 0};
    InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0); });
    ASSERT_TRUE(Until([&] {
        bool there = false;
        InContext([&] {
            view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
            there = MsCliGetMapId() == 2 && view && CharCliGetControlledAgentId() != 0 &&
                    AvIsCharacter(kAda);
        });
        return there;
    })) << "the explorable area was not entered";
    uint32_t count = 0;
    InContext([&] {
        EXPECT_FALSE(TrdCliIsOpen());
        EXPECT_FALSE(TrdCliIsBusy());
        TrdCliGetOwnOffer(nullptr, &count, nullptr);
    });
    EXPECT_EQ(count, 0u);
    // A new trade there starts afresh.
    InContext([&] { GmCoreActionPerform(kCoreTrade, kAda, 1); });
    ASSERT_TRUE(Until([&] { return TradeWindow() != 0; })) << "no new trade in the area";
    EXPECT_EQ(State(TradeWindow()), uint32_t(GM_TRADE_COMPOSING));
}

}  // namespace
