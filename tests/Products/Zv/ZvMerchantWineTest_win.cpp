// The merchant on the real Direct3D 9 device against the local world: after
// entering as "Wanderer" (and travelling to the explorable area when the
// outpost has no merchant), talking to the merchant and answering "Show me
// your wares." opens the vendor window with its four goods; buying the steel
// axe through the buy pane puts a new axe into the backpack and takes 120 of
// the gold; selling it back on the sell pane gives 60. Answering "Open my
// storage." opens the storage window with its two panes. At the trader in the
// outpost, "Show me your materials." opens its buy page with the prices of
// its goods; a quote for a unit of planks (20) buys ten of them, and its
// sell page shows what a unit of the player's ingots fetches; the storage
// keeper's "Open my storage." opens the storage window. Every wait
// is on game state the server's messages set, each bounded.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnSell.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/Win/GmNpc.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kCoreTalk = 2;
constexpr uint32_t kMerchant = 30, kWares = 0x86, kStorage = 0x87;
constexpr uint32_t kSteelAxe = 0x4a03, kAxeFile = 0x3487;  // TsItemsMerchantGoods
constexpr uint32_t kNpcRow = 25, kVendorRow = 54, kStorageRow = 18;

class ZvMerchantWine : public ZvLwDeviceWineTest {
protected:
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    }
    // Logs in, plays "Wanderer" and waits for the merchant: in the outpost,
    // or after travelling to the explorable area.
    void EnterWorld() {
        ASSERT_NO_FATAL_FAILURE(PlayWanderer());
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                ready = MsCliGetMapId() == 1 && FrGetChild(Game(), UI_GAME_CHILD_VIEW) &&
                        CharCliGetControlledAgentId() != 0 && ItCliGetInventoryId() != 0;
            });
            return ready;
        })) << "the game view did not start in the outpost";
        Frames(10);
        bool here = false;
        InContext([&] { here = AvIsCharacter(kMerchant); });
        if (!here) {
            // Travel as the world map's travel does (map, territory, language, district).
            const uint32_t district[4] = {2, 0, 0, 0};
            InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0); });
        }
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                own = CharCliGetControlledAgentId();
                ready = view && own && AvIsCharacter(own) && AvIsCharacter(kMerchant) &&
                        ItCliGetInventoryId() != 0;
            });
            return ready;
        })) << "no map with the merchant";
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
    FrameId Window(uint32_t row) {
        FrameId w = 0;
        InContext([&] { w = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST); });
        return w;
    }
    // Talks to the merchant (or another NPC) and gives the answer through the dialogue frame.
    void Answer(uint32_t answer, uint32_t npcAgent = kMerchant) {
        InContext([&] { GmCoreActionPerform(kCoreTalk, npcAgent, 1); });
        ASSERT_TRUE(Until([&] { return Window(kNpcRow) != 0; })) << "the dialogue did not open";
        const FrameId npc = Window(kNpcRow);
        InContext(
            [&] { FrSendMsg(FrGetChild(npc, GM_NPC_CHILD_VIEW), GM_NPC_MSG_ANSWER, answer, 0); });
    }
    // The vendor window's page of a position (0 buy, 1 sell).
    FrameId Page(uint32_t position) {
        FrameId p = 0;
        InContext([&] {
            if (const FrameId w = FrGetChild(view, kVendorRow + GM_VIEW_WINDOW_FIRST))
                p = CtlQuery68W(FrGetChild(w, VN_FRAME_CHILD_PAGES), position);
        });
        return p;
    }
    // The items of bag 0.
    std::vector<uint32_t> Backpack() {
        std::vector<uint32_t> out;
        InContext([&] {
            Array<uint32_t> items;
            ItCliBagGetItems(0, &items);
            out.assign(items.begin(), items.end());
        });
        return out;
    }

    FrameId view = 0;
    uint32_t own = 0;
};

TEST_F(ZvMerchantWine, BuyingAndSellingAtTheMerchantAndItsStorage) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    uint32_t gold = 0;
    InContext([&] { gold = ItCliGetGoldCharacter(); });
    ASSERT_GE(gold, 120u);

    ASSERT_NO_FATAL_FAILURE(Answer(kWares));
    ASSERT_TRUE(Until([&] {
        const FrameId buy = Page(0);
        bool listed = false;
        InContext([&] { listed = buy && FrSendMsg(buy, VN_BUY_GET_COUNT, 0, 0) == 4; });
        return listed;
    })) << "the vendor window did not list the goods";
    ASSERT_TRUE(Until([&] { return Window(kNpcRow) == 0; })) << "the dialogue stayed open";
    const FrameId buy = Page(0);
    InContext([&] {
        ASSERT_NE(FrHasHandler(buy, VnBuy), 0u);
        EXPECT_EQ(FrSendMsg(buy, VN_BUY_GET_PRICE, kSteelAxe, 0), 120u);
        FrSendMsg(buy, VN_BUY_SELECT, kSteelAxe, 0);
        const FrameId button = FrGetChild(buy, VN_BUY_BTN_BUY);
        ASSERT_TRUE(FrIsEnabled(button));
        CtlSend64(button);
    });
    uint32_t bought = 0;
    ASSERT_TRUE(Until([&] {
        uint32_t now = 0;
        InContext([&] { now = ItCliGetGoldCharacter(); });
        for (uint32_t id : Backpack())
            InContext([&] {
                if (id && ItCliItemGetData(id) && ItCliItemGetData(id)->fileId == kAxeFile &&
                    id != 0x4011)
                    bought = id;
            });
        return now == gold - 120 && bought != 0;
    })) << "the axe was not bought";
    InContext([&] { EXPECT_EQ(FrSendMsg(buy, VN_BUY_IS_WAITING, 0, 0), 0u); });

    // Sold back on the sell page: its value, 60.
    InContext([&] {
        CtlSend71W(
            FrGetChild(FrGetChild(view, kVendorRow + GM_VIEW_WINDOW_FIRST), VN_FRAME_CHILD_PAGES),
            1);
    });
    Frames(3);
    const FrameId sell = Page(1);
    ASSERT_NE(sell, 0u);
    InContext([&] {
        ASSERT_NE(FrHasHandler(sell, VnSell), 0u);
        FrSendMsg(sell, VN_SELL_SELECT, bought, 0);
        EXPECT_EQ(FrSendMsg(sell, VN_SELL_GET_TOTAL, 0, 0), 60u);
        const FrameId button = FrGetChild(sell, VN_SELL_BTN_SELL);
        ASSERT_TRUE(FrIsEnabled(button));
        CtlSend64(button);
    });
    ASSERT_TRUE(Until([&] {
        bool done = false;
        InContext([&] { done = ItCliGetGoldCharacter() == gold - 60 && !ItCliItemExists(bought); });
        return done;
    })) << "the axe was not sold";

    // The storage: its window opens with its two panes.
    ASSERT_NO_FATAL_FAILURE(Answer(kStorage));
    ASSERT_TRUE(Until([&] { return Window(kStorageRow) != 0; }))
        << "the storage window did not open";
    InContext([&] {
        EXPECT_EQ(ItCliGetStoragePaneCount(), 2u);
        EXPECT_EQ(ItCliBagGetSlotCount(7), 20u);
    });
}

TEST_F(ZvMerchantWine, AQuoteAtTheTraderBuysAUnitOfPlanks) {
    constexpr uint32_t kTrader = 31, kMaterials = 0x88, kPlanks = 0x4b02;  // TsTrader
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    bool outpost = false;
    InContext([&] { outpost = MsCliGetMapId() == 1 && AvIsCharacter(kTrader); });
    ASSERT_TRUE(outpost) << "the trader stands in the outpost";
    uint32_t gold = 0;
    InContext([&] { gold = ItCliGetGoldCharacter(); });

    ASSERT_NO_FATAL_FAILURE(Answer(kMaterials, kTrader));
    // The buy page: the price list makes the pane browse its goods.
    ASSERT_TRUE(Until([&] {
        const FrameId buy = Page(0);
        bool browsing = false;
        InContext([&] {
            browsing = buy && FrHasHandler(buy, VnTradeBuy) &&
                       FrSendMsg(buy, VN_TRADE_GET_STATE, 0, 0) == VN_TRADE_BROWSING &&
                       FrGetChild(FrGetChild(buy, VN_TRADE_BUY_LIST), 0) != 0;
        });
        return browsing;
    })) << "the trader's buy page did not open with its goods";
    const FrameId buy = Page(0);
    InContext([&] {
        FrSendMsg(buy, VN_TRADE_SELECT, kPlanks, 0);
        const FrameId quote = FrGetChild(buy, VN_TRADE_BUY_BTN_QUOTE);
        ASSERT_TRUE(FrIsEnabled(quote));
        CtlSend64(quote);
    });
    // A unit of ten planks (value 1) costs 2 * 1 * 10 = 20.
    ASSERT_TRUE(Until([&] {
        bool quoted = false;
        InContext([&] {
            quoted = FrSendMsg(buy, VN_TRADE_GET_STATE, 0, 0) == VN_TRADE_QUOTED &&
                     FrSendMsg(buy, VN_TRADE_GET_QUOTE, 0, 0) == 20;
        });
        return quoted;
    })) << "no quote came";
    InContext([&] {
        const FrameId button = FrGetChild(buy, VN_TRADE_BUY_BTN_BUY);
        ASSERT_TRUE(FrIsEnabled(button));
        CtlSend64(button);
    });
    ASSERT_TRUE(Until([&] {
        bool bought = false;
        InContext([&] {
            if (ItCliGetGoldCharacter() != gold - 20) return;
            for (uint32_t bag = 0; bag < 4 && !bought; ++bag) {
                Array<uint32_t> items;
                ItCliBagGetItems(bag, &items);
                for (uint32_t id : items)
                    bought |= id && id != 0x4015 && ItCliItemGetData(id) &&
                              ItCliItemGetData(id)->fileId == ItCliItemGetData(kPlanks)->fileId &&
                              ItCliItemGetQuantity(id) == 10;
            }
        });
        return bought;
    })) << "the planks were not bought";

    // The sell page asks the prices of the player's materials: a unit of ten of
    // the iron ingots (value 2) fetches 2 * 10 = 20.
    InContext([&] {
        CtlSend71W(
            FrGetChild(FrGetChild(view, kVendorRow + GM_VIEW_WINDOW_FIRST), VN_FRAME_CHILD_PAGES),
            1);
    });
    ASSERT_TRUE(Until([&] {
        const FrameId sell = Page(1);
        uint32_t price = 0;
        InContext([&] {
            if (!sell || !FrHasHandler(sell, VnTradeSell)) return;
            FrameId entry = 0;
            FrSendMsg(FrGetChild(sell, VN_TRADE_SELL_INVENTORY), VN_INV_GET_ENTRY, 0x4013,
                      reinterpret_cast<FrWord>(&entry));
            if (entry) price = FrSendMsg(entry, VN_TRADE_ITEM_GET_PRICE, 0, 0);
        });
        return price == 20;
    })) << "the sell page did not show the ingots' price";
}

TEST_F(ZvMerchantWine, TheStorageKeeperOpensTheStorage) {
    constexpr uint32_t kKeeper = 32, kKeeperStorage = 0x89;  // TsTrader
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_NO_FATAL_FAILURE(Answer(kKeeperStorage, kKeeper));
    ASSERT_TRUE(Until([&] { return Window(kStorageRow) != 0; }))
        << "the storage window did not open";
    InContext([&] {
        EXPECT_EQ(ItCliGetStoragePaneCount(), 2u);
        EXPECT_EQ(ItCliItemGetBagIndex(0x4a11), 7u);  // the stored cloth, in the first pane
    });
}

}  // namespace
