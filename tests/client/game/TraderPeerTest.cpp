// The trader's messages of the game server (0x29a-0x29c): the local world's
// trader (tools/testserver TsTrader) opens its pages from its dialogue,
// answers price checks, quotes (83), withdrawals (82) and deals (81) by its
// rules; the loopback peer decodes the client's requests with its own table
// and the character and item clients read the answers. The storage keeper
// beside it opens the account storage from its own dialogue.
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
#include "TsNpc.h"
#include "TsSvcGame.h"
#include "TsTrader.h"
#include "TsWorld.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/ItCliServer.h"
#include "client/game/ItemText.h"

namespace traderpeer {

using gamepeer::Bytes;

constexpr uint32_t kOwn = 10, kIronGood = 0x4b01, kPlankGood = 0x4b02, kClothGood = 0x4b03;
constexpr uint32_t kIngots = 0x4013, kSteelAxe = 0x4011, kPlanks = 0x4015, kCloth = 0x4016;

struct Event {
    uint32_t code;
    std::vector<uint32_t> words;
};
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}

void Record(uint32_t code, uintptr_t w0, uintptr_t) {
    if (!w0) return;
    Event e{code, {}};
    const auto* r = reinterpret_cast<const uintptr_t*>(w0);
    if (code == CH_EVENT_VENDOR_OPEN) {
        const auto* o = reinterpret_cast<const VnOpenRecord*>(w0);
        e.words = {o->kind,
                   o->agentId,
                   o->word,
                   o->open,
                   uint32_t(o->words[0]),
                   uint32_t(o->words[1]),
                   uint32_t(o->words[2])};
    } else if (code == CH_EVENT_VENDOR_PRICES) {
        e.words = {uint32_t(r[0]), uint32_t(r[1])};
        const auto* ids = reinterpret_cast<const uint32_t*>(r[2]);
        const auto* prices = reinterpret_cast<const uint32_t*>(r[3]);
        for (uint32_t i = 0; i < r[1]; ++i) e.words.insert(e.words.end(), {ids[i], prices[i]});
    } else if (code == CH_EVENT_VENDOR_QUOTE || code == CH_EVENT_VENDOR_FAILED) {
        e.words = {uint32_t(r[0]), uint32_t(r[1])};
    } else if (code == CH_EVENT_VENDOR_DONE) {
        e.words = {uint32_t(r[0])};
    } else if (code == ITEM_EVENT_STORAGE_OPEN) {
        const auto* s = reinterpret_cast<const uint32_t*>(w0);
        e.words = {s[0], s[1], s[2]};
    } else {
        return;
    }
    Events().push_back(e);
}

const uint8_t kSeed[20] = {1, 4, 1, 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5, 0, 4, 8, 8};

class ChCliTraderPeerTest : public gamepeer::CGamePeerTest {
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
        // The outpost: the trader and the keeper where the local world places them.
        world->map.instanceType = 0;
        std::vector<TsWorldAgent> others;
        TsTraderAddNpcs(world->map, &others, &npc, &items, 0x20000003);
        ASSERT_EQ(others.size(), 2u);
        TsWorldAgent own;
        own.id = kOwn;
        entering = true;
        world->Enter(own, others);
        entering = false;
        // The player stands 50 west of the trader and 50 south of it.
        ASSERT_NE(world->Find(kOwn), nullptr);
        world->Find(kOwn)->x = world->map.start[0] + 300.0f;
        world->Find(kOwn)->y = world->map.start[1] + 100.0f;
        items.npc = &npc;
        world->AddService(&items);
        world->AddService(&trader);
        world->AddService(&npc);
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
    // What the client sent goes to the world; the answers come back as events.
    std::vector<Event> Exchange() {
        Events().clear();
        ToPeer();
        for (; seen < server.received.size(); ++seen) world->OnMessage(server.received[seen]);
        EXPECT_EQ(Deliver(), 1u);
        return Events();
    }
    void OpenTrader() {
        trader.Open(*world);
        ASSERT_EQ(Deliver(), 1u);
        Events().clear();
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsWorld> world;
    CTsItems items{TsItemsStarting(kOwn)};
    CTsNpc npc;
    CTsTrader trader{&items, &npc};
    size_t seen = 0;
    bool entering = false;
    LogQueueRec* log = nullptr;
};

using W = std::vector<uint32_t>;

TEST_F(ChCliTraderPeerTest, TheTradersPagesOpenWithTheGoodsAndPrices) {
    trader.Open(*world);
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(Events().size(), 3u);
    // Both pages of category 258 with a unit of 10, then a unit's price of each
    // good: twice its value a piece, 2 * 2 * 10, 2 * 1 * 10, 2 * 3 * 10.
    EXPECT_EQ(Events()[0].code, uint32_t(CH_EVENT_VENDOR_OPEN));
    EXPECT_EQ(Events()[0].words, (W{12, kTsTraderAgent, 0, 1, 258, 10, 0}));
    EXPECT_EQ(Events()[1].words, (W{13, kTsTraderAgent, 0, 0, 258, 10, 0}));
    EXPECT_EQ(Events()[2].code, uint32_t(CH_EVENT_VENDOR_PRICES));
    EXPECT_EQ(Events()[2].words, (W{12, 3, kIronGood, 40, kPlankGood, 20, kClothGood, 60}));
    for (uint32_t good : {kIronGood, kPlankGood, kClothGood}) {
        ASSERT_NE(ItCliItemGetData(good), nullptr) << good;
        EXPECT_EQ(ItCliItemGetBagIndex(good), ITEM_BAG_NONE) << good;
    }
    EXPECT_EQ(LogCaptureTake(log).find("ChCli"), std::string::npos);
}

TEST_F(ChCliTraderPeerTest, BuyingTakesAQuoteAndItsPrice) {
    ASSERT_NO_FATAL_FAILURE(OpenTrader());
    // Without a quote, nothing is sold; a good the trader has not: result 10.
    CharCliTransact(12, 20, 0, nullptr, nullptr, 0, 1, &kPlankGood, nullptr);
    const uint32_t notSold = 0x4a01;
    CharCliQuoteRequest(12, nullptr, 0, 0, nullptr, 0, 1, &notSold);
    std::vector<Event> e = Exchange();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].words, (W{12, 1}));
    EXPECT_EQ(e[1].words, (W{12, 10}));
    // Quoted 20 for a unit of planks; a withdrawn quote buys nothing.
    CharCliQuoteRequest(12, nullptr, 0, 0, nullptr, 0, 1, &kPlankGood);
    CharCliTransactCancel(12);
    CharCliTransact(12, 20, 0, nullptr, nullptr, 0, 1, &kPlankGood, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].code, uint32_t(CH_EVENT_VENDOR_QUOTE));
    EXPECT_EQ(e[0].words, (W{kPlankGood, 20}));
    EXPECT_EQ(e[1].words, (W{12, 1}));
    // Quoted again: a lower price is refused and the quote holds; the quoted
    // price buys ten planks as one stack in the first free slot, bag 0 slot 3:
    // 1250 - 20 = 1230.
    CharCliQuoteRequest(12, nullptr, 0, 0, nullptr, 0, 1, &kPlankGood);
    CharCliTransact(12, 19, 0, nullptr, nullptr, 0, 1, &kPlankGood, nullptr);
    CharCliTransact(12, 20, 0, nullptr, nullptr, 0, 1, &kPlankGood, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].words, (W{12, 1}));
    EXPECT_EQ(e[2].code, uint32_t(CH_EVENT_VENDOR_DONE));
    EXPECT_EQ(e[2].words, W{12});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1230u);
    Array<uint32_t> bag0;
    ItCliBagGetItems(0, &bag0);
    ASSERT_EQ(bag0.Count(), 20u);
    ASSERT_NE(bag0[3], 0u);
    EXPECT_EQ(ItCliItemGetQuantity(bag0[3]), 10u);
    EXPECT_EQ(ItCliItemGetData(bag0[3])->fileId, ItCliItemGetData(kPlankGood)->fileId);
    // The quote went with the deal.
    CharCliTransact(12, 20, 0, nullptr, nullptr, 0, 1, &kPlankGood, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].words, (W{12, 1}));
    EXPECT_EQ(ItCliGetGoldCharacter(), 1230u);
}

TEST_F(ChCliTraderPeerTest, SellingTakesAWholeUnitAtTheQuote) {
    ASSERT_NO_FATAL_FAILURE(OpenTrader());
    // The price check names what the trader buys: the ingots (value 2) and the
    // planks (value 1), 10 pieces each; the axe is no material.
    const uint32_t checked[3] = {kIngots, kSteelAxe, kPlanks};
    static const uint32_t kCheck = 1;
    CharCliQuoteRequest(13, &kCheck, 0, 3, checked, 0, 0, nullptr);
    std::vector<Event> e = Exchange();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].code, uint32_t(CH_EVENT_VENDOR_PRICES));
    EXPECT_EQ(e[0].words, (W{13, 2, kIngots, 20, kPlanks, 10}));
    // The one bolt of cloth is no whole unit: refused.
    CharCliQuoteRequest(13, nullptr, 0, 1, &kCloth, 0, 0, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].words, (W{13, 1}));
    // Ten of the 25 ingots for 20: 1270, 15 left; asking more than the quote is refused.
    CharCliQuoteRequest(13, nullptr, 0, 1, &kIngots, 0, 0, nullptr);
    CharCliTransact(13, 0, 1, &kIngots, nullptr, 21, 0, nullptr, nullptr);
    CharCliTransact(13, 0, 1, &kIngots, nullptr, 20, 0, nullptr, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].words, (W{kIngots, 20}));
    EXPECT_EQ(e[1].words, (W{13, 1}));
    EXPECT_EQ(e[2].words, W{13});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1270u);
    EXPECT_EQ(ItCliItemGetQuantity(kIngots), 15u);
    // Walked off 600 east: sqrt(550^2 + 50^2) = 552 from the trader, past its 300.
    TsWorldAgent* own = world->Find(kOwn);
    ASSERT_NE(own, nullptr);
    own->x += 600.0f;
    CharCliQuoteRequest(13, nullptr, 0, 1, &kIngots, 0, 0, nullptr);
    CharCliTransact(13, 0, 1, &kIngots, nullptr, 20, 0, nullptr, nullptr);
    e = Exchange();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].words, (W{13, 1}));
    EXPECT_EQ(ItCliItemGetQuantity(kIngots), 15u);
    EXPECT_EQ(ItCliGetGoldCharacter(), 1270u);
}

TEST_F(ChCliTraderPeerTest, TheKeepersAnswerOpensTheStorage) {
    // Talking to the keeper (350 west of the player, 150 north) walks the player
    // to it; then its answer opens the storage for it.
    TsPack talk(64);
    talk.Value(kTsKeeperAgent).Value(0);
    world->OnMessage(talk.Bytes());
    for (int i = 0; i < 40 && npc.Speaker() != kTsKeeperAgent; ++i) world->Tick(100);
    ASSERT_EQ(npc.Speaker(), kTsKeeperAgent);
    ASSERT_EQ(Deliver(), 1u);
    Events().clear();
    TsPack answer(0x42);
    answer.Value(kTsKeeperAnswer);
    world->OnMessage(answer.Bytes());
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().back().code, uint32_t(ITEM_EVENT_STORAGE_OPEN));
    EXPECT_EQ(Events().back().words, (W{kTsKeeperAgent, 0, 0}));
    EXPECT_EQ(ItCliGetStoragePaneCount(), 2u);
    EXPECT_EQ(npc.Speaker(), 0u);  // the dialogue ended
}

TEST_F(ChCliTraderPeerTest, FieldsOutOfRangeAreLoggedAndIgnored) {
    const struct {
        TsPack message;
        const char* logged;
    } cases[] = {
        {TsTraderOpenMsg(11, kTsTraderAgent, 1, 258, 10), "ignored: kind (11)"},
        {TsTraderOpenMsg(12, 0, 1, 258, 10), "ignored: agent (0)"},
        {TsTraderOpenMsg(12, kTsTraderAgent, 2, 258, 10), "ignored: open flag (2)"},
        {TsTraderOpenMsg(13, kTsTraderAgent, 1, 258, 0), "ignored: trade unit (0)"},
        {TsTraderPricesMsg(1, {{kIronGood, 40}}), "ignored: type (1)"},
        {TsTraderPricesMsg(12, {{kIronGood, 40}, {0, 5}}), "ignored: item (0)"},
        {TsTraderQuoteMsg(17, kIronGood, 40), "ignored: type (17)"},
        {TsTraderQuoteMsg(12, 0, 40), "ignored: item (0)"},
    };
    for (const auto& c : cases) {
        Events().clear();
        server.SendPacked(c.message.Bytes().data(), uint32_t(c.message.Bytes().size()));
        EXPECT_EQ(Deliver(), 1u) << c.logged;  // the connection stays
        EXPECT_TRUE(Events().empty()) << c.logged;
        EXPECT_NE(LogCaptureTake(log).find(c.logged), std::string::npos) << c.logged;
    }
}

}  // namespace traderpeer
