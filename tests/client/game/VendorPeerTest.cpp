// The merchant's messages of the game server (0x28c-0x28f): the local
// world's item service (tools/testserver TsItems) opens the merchant's
// window and answers purchases and sales; the loopback peer decodes the
// client's transactions (81, 84) with its own table and sends the answers in
// its own codec; the character and item clients read them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsItems.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/ItCliServer.h"
#include "client/game/ItemText.h"

namespace vendorpeer {

using gamepeer::Bytes;

constexpr uint32_t kOwn = 10, kMerchant = 30, kWares = 0x86;

// A vendor event with the words of its record.
struct Event {
    uint32_t code;
    std::vector<uint32_t> words;
};
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}

void Record(uint32_t code, uintptr_t w0, uintptr_t) {
    Event e{code, {}};
    if (code == CH_EVENT_VENDOR_OPEN && w0) {
        const auto* r = reinterpret_cast<const VnOpenRecord*>(w0);
        e.words = {r->kind, r->agentId, r->word, r->open};
    } else if (code == CH_EVENT_VENDOR_ITEMS && w0) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w0);
        e.words = {uint32_t(r[0]), uint32_t(r[1])};
        const auto* ids = reinterpret_cast<const uint32_t*>(r[2]);
        for (uint32_t i = 0; i < r[1]; ++i) e.words.push_back(ids[i]);
    } else if (code == CH_EVENT_VENDOR_FAILED && w0) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w0);
        e.words = {uint32_t(r[0]), uint32_t(r[1])};
    } else if (code == CH_EVENT_VENDOR_DONE && w0) {
        e.words = {uint32_t(reinterpret_cast<const uintptr_t*>(w0)[0])};
    } else if (code == ITEM_EVENT_STORAGE_OPEN && w0) {
        const auto* r = reinterpret_cast<const uint32_t*>(w0);
        e.words = {r[0], r[1], r[2]};
    } else {
        return;
    }
    Events().push_back(e);
}

const uint8_t kSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

class ChCliVendorPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Events().clear();
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        GameSetBroadcast(Record);
        CharMsgRegister();
        ItCliRegister();
        AgAgentInfo info = {};
        info.id = kOwn;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(kOwn, 1);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
        world = std::make_unique<CTsWorld>(
            [this](const TsPack& m) {
                if (!entering) server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
        // The player at the map's start, the merchant 250 away (150 east, 200 north),
        // as the local world places them; the entering sequence is not the test's.
        TsWorldAgent own, merchant;
        own.id = kOwn;
        merchant.id = kMerchant;
        merchant.x = world->map.start[0] + 150.0f;
        merchant.y = world->map.start[1] + 200.0f;
        entering = true;
        world->Enter(own, {merchant});
        entering = false;
        items.merchant = TsItemsMerchantGoods(kMerchant, kWares);
        items.OnEnter(*world);
        ASSERT_EQ(Deliver(), 1u);
    }
    void ShutdownClients() override {
        GameSetBroadcast(nullptr);
        ItCliSetStoragePaneCount(0);
        CharCliShutdown();
        ItCliShutdown();
        AgWorldShutdown();
        LogQueueClose(log);
    }
    uint32_t Deliver() {
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // The requests sent so far go to the service; its answers come back.
    void Exchange() {
        ASSERT_NO_FATAL_FAILURE(ToPeer());
        for (; seen < server.received.size(); ++seen) {
            const Bytes& m = server.received[seen];
            EXPECT_TRUE(items.OnRequest(*world, TsWord(m, 0), m)) << TsWord(m, 0);
        }
        ASSERT_EQ(Deliver(), 1u);
    }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> out;
        for (const Event& e : Events()) out.push_back(e.code);
        return out;
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsWorld> world;
    CTsItems items{TsItemsStarting(kOwn)};
    size_t seen = 0;
    bool entering = false;
    LogQueueRec* log = nullptr;
};

TEST_F(ChCliVendorPeerTest, TheMerchantsWindowOpensWithItsGoods) {
    items.OpenMerchant(*world);
    ASSERT_EQ(Deliver(), 1u);
    // The buy page opens the window, the sell page joins it; then the goods.
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].code, uint32_t(CH_EVENT_VENDOR_OPEN));
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{1, kMerchant, 0, 1}));
    EXPECT_EQ(Events()[1].words, (std::vector<uint32_t>{11, kMerchant, 0, 0}));
    EXPECT_EQ(Events()[2].code, uint32_t(CH_EVENT_VENDOR_ITEMS));
    EXPECT_EQ(Events()[2].words, (std::vector<uint32_t>{1, 4, 0x4a01, 0x4a02, 0x4a03, 0x4a04}));
    // Each good's record is known to the item client, in no bag.
    const struct {
        uint32_t id, value, flags;
    } goods[] = {{0x4a01, 5, 0x80000}, {0x4a02, 2, 0x80000}, {0x4a03, 60, 0}, {0x4a04, 15, 0}};
    for (const auto& g : goods) {
        ASSERT_NE(ItCliItemGetData(g.id), nullptr) << g.id;
        EXPECT_EQ(ItCliItemGetData(g.id)->value, g.value) << g.id;
        EXPECT_EQ(ItCliItemGetData(g.id)->flags & 0x80000, g.flags) << g.id;
        EXPECT_EQ(ItCliItemGetBagIndex(g.id), ITEM_BAG_NONE) << g.id;
    }
    EXPECT_EQ(LogCaptureTake(log).find("ChCli"), std::string::npos);
}

TEST_F(ChCliVendorPeerTest, FieldsOutOfRangeAreLoggedAndIgnored) {
    const struct {
        TsPack message;
        const char* logged;
    } cases[] = {
        {TsItemsVendorOpenMsg(17, kMerchant, 0, 1), "ignored: kind (17)"},
        {TsItemsVendorOpenMsg(1, kMerchant, 0, 2), "ignored: open flag (2)"},
        {TsItemsVendorOpenMsg(1, 0, 0, 1), "ignored: agent (0)"},
        {TsItemsVendorItemsMsg(40, {0x4a01}), "ignored: kind (40)"},
        {TsItemsVendorDoneMsg(17), "ignored: type (17)"},
        {TsItemsVendorFailedMsg(99, 1), "ignored: type (99)"},
        {TsItemsStoragePanesMsg(kOwn, 10), "ignored: panes (10)"},
        {TsItemsStoragePanesMsg(kOwn + 1, 2), "ignored: inventory (11)"},
        {TsItemsStorageOpenMsg(0, 0, 0), "ignored: agent (0)"},
        {TsItemsStorageOpenMsg(kMerchant, 2, 0), "ignored: flag (2)"},
    };
    for (const auto& c : cases) {
        Events().clear();
        server.SendPacked(c.message.Bytes().data(), uint32_t(c.message.Bytes().size()));
        EXPECT_EQ(Deliver(), 1u) << c.logged;  // the connection stays
        EXPECT_TRUE(Events().empty()) << c.logged;
        EXPECT_NE(LogCaptureTake(log).find(c.logged), std::string::npos) << c.logged;
    }
}

TEST_F(ChCliVendorPeerTest, PurchasesAndSalesMoveTheItemsAndTheGold) {
    const uint32_t axe = 0x4a03, draught = 0x4a01;
    // Before the window opens nothing is sold.
    EXPECT_EQ(CharCliTransact(1, 120, 0, nullptr, nullptr, 0, 1, &axe, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_FAILED});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);

    items.OpenMerchant(*world);
    ASSERT_EQ(Deliver(), 1u);
    Events().clear();
    // The steel axe (value 60) for twice its value: 1250 - 120 = 1130; it
    // lands in the first free slot, bag 0 slot 3, as a new item.
    EXPECT_EQ(CharCliTransact(1, 120, 0, nullptr, nullptr, 0, 1, &axe, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1130u);
    Array<uint32_t> bag0;
    ItCliBagGetItems(0, &bag0);
    ASSERT_EQ(bag0.Count(), 20u);
    const uint32_t bought = bag0[3];
    ASSERT_NE(bought, 0u);
    EXPECT_NE(bought, axe);
    EXPECT_EQ(ItCliItemGetData(bought)->fileId, ItCliItemGetData(axe)->fileId);
    EXPECT_EQ(ItCliItemGetQuantity(bought), 1u);

    // Five draughts (value 5) as one stack: 5 * 10 = 50, 1080 left; bag 0 slot 4.
    Events().clear();
    const uint32_t five = 5;
    EXPECT_EQ(CharCliTransact(1, 50, 0, nullptr, nullptr, 0, 1, &draught, &five), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1080u);
    Array<uint32_t> after;
    ItCliBagGetItems(0, &after);
    ASSERT_EQ(after.Count(), 20u);
    ASSERT_NE(after[4], 0u);
    EXPECT_EQ(ItCliItemGetQuantity(after[4]), 5u);
    EXPECT_EQ(ItCliItemGetData(after[4])->fileId, ItCliItemGetData(draught)->fileId);

    // Ten of the 25 iron ingots (value 2) sold: 1080 + 20 = 1100, 15 left.
    Events().clear();
    const uint32_t ingots = 0x4013, ten = 10;
    EXPECT_EQ(CharCliTransact(11, 0, 1, &ingots, &ten, 20, 0, nullptr, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(Events()[0].words, std::vector<uint32_t>{11});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1100u);
    EXPECT_EQ(ItCliItemGetQuantity(ingots), 15u);

    // The tower shield (value 45) sold whole: 1145, and it is gone.
    Events().clear();
    const uint32_t shield = 0x4012;
    EXPECT_EQ(CharCliTransact(11, 0, 1, &shield, nullptr, 45, 0, nullptr, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1145u);
    EXPECT_EQ(ItCliItemExists(shield), 0u);

    // Refused, nothing changes: the axe for less than its price, the worn
    // iron axe sold, more ingots than the stack holds, a good not sold here.
    // A quantity of 256 goes out as the byte 0: refused, not the whole stack.
    const uint32_t worn = 0x4001, sixteen = 16, unknown = 0x4016, wrapped = 256;
    EXPECT_EQ(CharCliTransact(1, 100, 0, nullptr, nullptr, 0, 1, &axe, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(11, 0, 1, &worn, nullptr, 40, 0, nullptr, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(11, 0, 1, &ingots, &sixteen, 32, 0, nullptr, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(1, 6, 0, nullptr, nullptr, 0, 1, &unknown, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(11, 0, 1, &ingots, &wrapped, 30, 0, nullptr, nullptr), 1u);
    Events().clear();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>(5, CH_EVENT_VENDOR_FAILED));
    EXPECT_EQ(ItCliGetGoldCharacter(), 1145u);
    EXPECT_EQ(ItCliItemGetQuantity(ingots), 15u);
    EXPECT_EQ(ItCliItemGetEquipSlot(worn), 0u);
}

TEST_F(ChCliVendorPeerTest, TheMerchantDealsOnlyWithAPlayerNearBy) {
    items.OpenMerchant(*world);
    ASSERT_EQ(Deliver(), 1u);
    // The window stays open as the player walks 400 further east: 550 east and
    // 200 north of the merchant is sqrt(550^2 + 200^2) = 585 away, past the 300 of a deal.
    TsWorldAgent* own = world->Find(kOwn);
    ASSERT_NE(own, nullptr);
    own->x = world->map.start[0] + 700.0f;
    const uint32_t axe = 0x4a03, ingots = 0x4013, ten = 10;
    Events().clear();
    EXPECT_EQ(CharCliTransact(1, 120, 0, nullptr, nullptr, 0, 1, &axe, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(11, 0, 1, &ingots, &ten, 20, 0, nullptr, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>(2, CH_EVENT_VENDOR_FAILED));
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);
    EXPECT_EQ(ItCliItemGetQuantity(ingots), 25u);
    // Back to 150 east and 100 south of it: sqrt(150^2 + 100^2) = 180, near enough.
    own->x = world->map.start[0];
    own->y = world->map.start[1] + 100.0f;
    Events().clear();
    EXPECT_EQ(CharCliTransact(1, 120, 0, nullptr, nullptr, 0, 1, &axe, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1130u);
}

TEST_F(ChCliVendorPeerTest, AnItemGoesIntoTheStorageAndComesBack) {
    items.OpenStorage(*world);
    ASSERT_EQ(Deliver(), 1u);
    // Two panes (bags 7 and 8 of 20 slots), the bolts of cloth in the first;
    // then the window opens for the merchant.
    EXPECT_EQ(ItCliGetStoragePaneCount(), 2u);
    EXPECT_EQ(ItCliBagGetSlotCount(7), 20u);
    EXPECT_EQ(ItCliBagGetSlotCount(8), 20u);
    EXPECT_EQ(ItCliBagIdOfIndex(8), 0x5008u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4a11), 7u);
    EXPECT_EQ(ItCliItemGetQuantity(0x4a11), 12u);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].code, ITEM_EVENT_STORAGE_OPEN);
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{kMerchant, 0, 0}));

    // The steel axe into pane 2 slot 5, the cloth out into bag 1 slot 2.
    EXPECT_EQ(ItCliItemMoveToBag(0x4011, 8, 5), 1u);
    EXPECT_EQ(ItCliItemMoveToBag(0x4a11, 1, 2), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemGetBagIndex(0x4011), 8u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4a11), 1u);
    Array<uint32_t> pane, bag1;
    ItCliBagGetItems(8, &pane);
    ItCliBagGetItems(1, &bag1);
    ASSERT_EQ(pane.Count(), 20u);
    ASSERT_EQ(bag1.Count(), 10u);
    EXPECT_EQ(pane[5], 0x4011u);
    EXPECT_EQ(bag1[2], 0x4a11u);
    // And the axe back into bag 0 slot 0, where it came from.
    EXPECT_EQ(ItCliItemMoveToBag(0x4011, 0, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemGetBagIndex(0x4011), 0u);
    Array<uint32_t> emptied;
    ItCliBagGetItems(8, &emptied);
    ASSERT_EQ(emptied.Count(), 20u);
    EXPECT_EQ(emptied[5], 0u);

    // Opened again: the window only, nothing sent twice.
    Events().clear();
    items.OpenStorage(*world);
    ASSERT_EQ(Deliver(), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{ITEM_EVENT_STORAGE_OPEN});
    EXPECT_EQ(ItCliItemGetBagIndex(0x4a11), 1u);
}

}  // namespace vendorpeer
