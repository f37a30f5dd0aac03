// A trade with the second player through the game server (0x292-0x299): the
// local world's trade service (tools/testserver TsTrade) plays the partner
// and checks the player's requests, which the loopback peer decodes with its
// own table; its answers come back in its own codec to the trade client
// (TrdCli), and the items and gold that move to the item client.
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
#include "TsTrade.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/TrdCli.h"
#include "client/game/TrdCliMsg.h"

namespace tradepeer {

using gamepeer::Bytes;

constexpr uint32_t kOwn = 10, kAda = 11, kAdaPlayer = 2;
constexpr uint32_t kSteelAxe = 0x4011, kIngots = 0x4013, kWornAxe = 0x4001, kPouch = 0x4101,
                   kDraught = 0x4014;

struct Event {
    uint32_t code;
    uintptr_t w0, w1;
};
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}
// The trade client's events only: the item client's share the broadcast.
void Record(uint32_t code, uintptr_t w0, uintptr_t w1) {
    if (code == TRD_EVENT_ITEM_ADDED || code == TRD_EVENT_ITEM_REMOVED ||
        (code >= TRD_EVENT_ENDED && code <= TRD_EVENT_SUCCEEDED))
        Events().push_back({code, w0, w1});
}
std::vector<uint32_t> Codes() {
    std::vector<uint32_t> out;
    for (const Event& e : Events()) out.push_back(e.code);
    return out;
}

const uint8_t kSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};

// The starting inventory with the healing draught kept out of trades and a
// spare pouch (a container that forms no bag) in bag 0 slot 5.
constexpr uint32_t kSparePouch = 0x4120;
TsItemsInventory Inventory(uint32_t gold) {
    TsItemsInventory inv = TsItemsStarting(kOwn);
    for (TsItemsItem& i : inv.items)
        if (i.id == kDraught) i.flags |= 0x100;
    TsItemsItem pouch;
    pouch.id = kSparePouch;
    pouch.fileId = 0x348d;
    pouch.type = pouch.typeWord = 8;
    pouch.kind = 1;
    pouch.name = u"Belt Pouch";
    pouch.bag = 0;
    pouch.slot = 5;
    inv.items.push_back(pouch);
    inv.goldCarried = gold;
    return inv;
}

class TrdCliPeerTest : public gamepeer::CGamePeerTest {
protected:
    void Start(uint32_t gold) {
        Events().clear();
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        GameSetBroadcast(Record);
        CharMsgRegister();
        ItCliRegister();
        TrdCliMsgRegister();
        AgAgentInfo info = {};
        info.id = kOwn;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(kOwn, 1);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
        items = std::make_unique<CTsItems>(Inventory(gold));
        trade = std::make_unique<CTsTrade>(items.get(), TsTradeSecondPlayer(kAda, kAdaPlayer));
        world = std::make_unique<CTsWorld>(
            [this](const TsPack& m) {
                if (!entering) server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
        // The player and the second player 250 west and 250 north of it, as the
        // local world places her; the entering sequence itself is not the test's.
        TsWorldAgent own, ada;
        own.id = kOwn;
        ada.id = kAda;
        ada.player = kAdaPlayer;
        ada.x = world->map.start[0] - 250.0f;
        ada.y = world->map.start[1] + 250.0f;
        entering = true;
        world->Enter(own, {ada});
        entering = false;
        world->AddService(trade.get());
        items->OnEnter(*world);
        ASSERT_EQ(Deliver(), 1u);
        ASSERT_EQ(ItCliGetGoldCharacter(), gold);
    }
    void ShutdownClients() override {
        GameSetBroadcast(nullptr);
        TrdCliShutdown();
        CharCliShutdown();
        ItCliShutdown();
        AgWorldShutdown();
        if (log) LogQueueClose(log);
    }
    uint32_t Deliver() {
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // What the client sent goes to the world's services; their answers come back.
    void Exchange() {
        ASSERT_NO_FATAL_FAILURE(ToPeer());
        for (; seen < server.received.size(); ++seen) world->OnMessage(server.received[seen]);
        ASSERT_EQ(Deliver(), 1u);
    }
    // One trade request and its answer: true when it succeeded.
    bool Ask(bool sent) {
        EXPECT_TRUE(sent);
        Events().clear();
        Exchange();
        EXPECT_FALSE(TrdCliIsBusy());
        for (const Event& e : Events())
            if (e.code == TRD_EVENT_SUCCEEDED || e.code == TRD_EVENT_FAILED)
                return e.code == TRD_EVENT_SUCCEEDED;
        ADD_FAILURE() << "the request was not answered";
        return false;
    }
    // Asks for the trade and lets the partner make her offer.
    void Begin() {
        ASSERT_EQ(TrdCliMsgSendTradeWith(kAda), 1u);
        ASSERT_NO_FATAL_FAILURE(Exchange());
        ASSERT_TRUE(TrdCliIsOpen());
        EXPECT_EQ(TrdCliGetPartner(), kAdaPlayer);
        world->Tick(1000);
        ASSERT_EQ(Deliver(), 1u);
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsItems> items;
    std::unique_ptr<CTsTrade> trade;
    std::unique_ptr<CTsWorld> world;
    size_t seen = 0;
    bool entering = false;
    LogQueueRec* log = nullptr;
};

TEST_F(TrdCliPeerTest, ATradeMovesTheItemsAndTheGoldByTheRules) {
    ASSERT_NO_FATAL_FAILURE(Start(1250));
    ASSERT_EQ(TrdCliMsgSendTradeWith(kAda), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    // She takes the trade the player asked for (not an invitation) and prepares her offer.
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{TRD_EVENT_STARTED, TRD_EVENT_PARTNER_STATUS}));
    EXPECT_EQ(Events()[0].w0, 0u);
    EXPECT_EQ(Events()[0].w1, kAdaPlayer);
    EXPECT_EQ(Events()[1].w0, 1u);
    // Accepting before anything is offered is refused, and leaves no mark.
    EXPECT_FALSE(Ask(TrdCliAccept()));
    EXPECT_FALSE(TrdCliIsAccepted());

    // A second later her offer: a shield the item client now knows, and 75 gold.
    Events().clear();
    world->Tick(1000);
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_PARTNER_FINAL});
    uint32_t gold = 0, count = 0;
    const TrdCliOfferRecord* records = nullptr;
    TrdCliGetPartnerOffer(&gold, &count, &records);
    EXPECT_EQ(gold, 75u);
    ASSERT_EQ(count, 1u);
    const uint32_t shield = records[0].itemId;
    EXPECT_EQ(records[0].quantity, 1u);
    ASSERT_TRUE(ItCliItemExists(shield));
    EXPECT_EQ(ItCliItemGetBagIndex(shield), ITEM_BAG_NONE);

    // What cannot be offered: the axe she wears, a bag, 26 of the 25 ingots, the
    // draught kept out of trades; then the steel axe and 10 ingots go in, and the
    // axe a second time is refused.
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kWornAxe, 1)));
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kPouch, 1)));
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kIngots, 26)));
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kDraught, 1)));
    EXPECT_TRUE(Ask(TrdCliOfferAddItem(kSteelAxe, 1)));
    EXPECT_TRUE(Ask(TrdCliOfferAddItem(kIngots, 10)));
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kSteelAxe, 1)));
    TrdCliGetOwnOffer(&gold, &count, &records);
    ASSERT_EQ(count, 2u);

    // More gold than the 1250 carried is refused; 200 is submitted, and she accepts.
    EXPECT_FALSE(Ask(TrdCliSubmitOffer(1251)));
    EXPECT_FALSE(TrdCliIsSubmitted());
    EXPECT_FALSE(trade->PartnerAccepted());
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(200)));
    EXPECT_TRUE(trade->PartnerAccepted());
    // A submitted offer takes no item; withdrawn, the offer changes and her
    // acceptance goes with it until the offer is submitted again.
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(0x4012, 1)));
    EXPECT_TRUE(Ask(TrdCliWithdrawOffer()));
    EXPECT_FALSE(trade->PartnerAccepted());
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(200)));
    EXPECT_TRUE(trade->PartnerAccepted());
    // She has accepted, so the player's acceptance locks and completes the trade.
    EXPECT_TRUE(Ask(TrdCliAccept()));
    EXPECT_EQ(Codes(),
              (std::vector<uint32_t>{TRD_EVENT_SUCCEEDED, TRD_EVENT_LOCKED, TRD_EVENT_COMPLETE}));
    EXPECT_FALSE(TrdCliIsOpen());
    EXPECT_EQ(trade->Completed(), 1u);

    // 1250 - 200 + 75 = 1125; the steel axe is gone, 25 - 10 = 15 ingots stay,
    // and the shield lies in the slot the axe left, bag 0 slot 0.
    EXPECT_EQ(ItCliGetGoldCharacter(), 1125u);
    EXPECT_FALSE(ItCliItemExists(kSteelAxe));
    EXPECT_EQ(ItCliItemGetQuantity(kIngots), 15u);
    EXPECT_EQ(ItCliItemGetBagIndex(shield), 0u);
    Array<uint32_t> bag0;
    ItCliBagGetItems(0, &bag0);
    ASSERT_EQ(bag0.Count(), 20u);
    EXPECT_EQ(bag0[0], shield);
    EXPECT_EQ(items->Inventory().goldCarried, 1125u);
    EXPECT_EQ(LogCaptureTake(log).find("TrdCli"), std::string::npos);
}

TEST_F(TrdCliPeerTest, TheOfferChangesOnlyWhileItIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Start(1250));
    ASSERT_NO_FATAL_FAILURE(Begin());
    // Submitted with no gold: she accepts; nothing moves until the player does.
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(0)));
    EXPECT_TRUE(trade->PartnerAccepted());
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kIngots, 5)));
    // Withdrawn, the offer is open again: items go in and out, her acceptance is gone.
    EXPECT_TRUE(Ask(TrdCliWithdrawOffer()));
    EXPECT_FALSE(trade->PartnerAccepted());
    EXPECT_TRUE(Ask(TrdCliOfferAddItem(kIngots, 5)));
    EXPECT_TRUE(Ask(TrdCliOfferRemoveItem(kIngots)));
    // A container in a slot, forming no bag, may go as any item.
    EXPECT_TRUE(Ask(TrdCliOfferAddItem(kSparePouch, 1)));
    EXPECT_TRUE(Ask(TrdCliOfferRemoveItem(kSparePouch)));
    EXPECT_TRUE(trade->Open());
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);
    EXPECT_EQ(ItCliItemGetQuantity(kIngots), 25u);
    uint32_t gold = 0, count = 0;
    TrdCliGetOwnOffer(&gold, &count, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(TrdCliPeerTest, TheCarriedGoldLimitHoldsAfterTheTrade) {
    // 99950 carried: her 75 would make 100025, past the 100000 a character carries.
    ASSERT_NO_FATAL_FAILURE(Start(99950));
    ASSERT_NO_FATAL_FAILURE(Begin());
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(0)));
    EXPECT_FALSE(Ask(TrdCliAccept()));
    EXPECT_TRUE(TrdCliIsOpen());
    // Giving 25 of it makes 99950 - 25 + 75 = 100000, which the limit allows.
    EXPECT_TRUE(Ask(TrdCliWithdrawOffer()));
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(25)));
    EXPECT_TRUE(Ask(TrdCliAccept()));
    EXPECT_FALSE(TrdCliIsOpen());
    EXPECT_EQ(ItCliGetGoldCharacter(), 100000u);
}

TEST_F(TrdCliPeerTest, ACancelEndsTheTradeOnBothSidesAtAnyStep) {
    ASSERT_NO_FATAL_FAILURE(Start(1250));
    // Before her offer: cancelled, ended, and her offer never comes.
    ASSERT_EQ(TrdCliMsgSendTradeWith(kAda), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_TRUE(Ask(TrdCliCancel()));
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{TRD_EVENT_SUCCEEDED, TRD_EVENT_ENDED}));
    EXPECT_FALSE(TrdCliIsOpen());
    EXPECT_FALSE(trade->Open());
    Events().clear();
    world->Tick(2000);
    ASSERT_EQ(Deliver(), 1u);
    EXPECT_TRUE(Events().empty());

    // After offering and submitting: the offered axe is reported out of the offer,
    // and nothing moved.
    ASSERT_NO_FATAL_FAILURE(Begin());
    EXPECT_TRUE(Ask(TrdCliOfferAddItem(kSteelAxe, 1)));
    EXPECT_TRUE(Ask(TrdCliSubmitOffer(300)));
    EXPECT_TRUE(Ask(TrdCliCancel()));
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].code, uint32_t(TRD_EVENT_SUCCEEDED));
    EXPECT_EQ(Events()[1].code, uint32_t(TRD_EVENT_ITEM_REMOVED));
    EXPECT_EQ(Events()[1].w0, kSteelAxe);
    EXPECT_EQ(Events()[2].code, uint32_t(TRD_EVENT_ENDED));
    EXPECT_FALSE(trade->Open());
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);
    EXPECT_EQ(ItCliItemGetBagIndex(kSteelAxe), 0u);
    // A request with no trade open is refused.
    EXPECT_FALSE(Ask(TrdCliOfferAddItem(kSteelAxe, 1)));
    // And a new trade starts afresh.
    ASSERT_NO_FATAL_FAILURE(Begin());
    uint32_t gold = 0, count = 0;
    TrdCliGetOwnOffer(&gold, &count, nullptr);
    EXPECT_EQ(count, 0u);
}

// Each message as the local world's writer lays it out reaches the trade
// client; one out of range is logged and ignored, the connection kept.
TEST_F(TrdCliPeerTest, EachMessageDecodesAndOutOfRangeFieldsAreIgnored) {
    ASSERT_NO_FATAL_FAILURE(Start(1250));
    auto send = [&](const TsPack& m) {
        server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
        Events().clear();
        return Deliver();
    };
    // With no trade open the trade's messages find nothing to change.
    const struct {
        TsPack message;
        const char* logged;
    } closed[] = {
        {TsTradeStartMsg(2, kAdaPlayer), "ignored: invited flag (2)"},
        {TsTradeStartMsg(1, 0), "ignored: partner (0)"},
        {TsTradeStartMsg(0, 0x10000000), "ignored: partner (268435456)"},
        {TsTradeOfferMsg(75, {{0x4c00, 1}}), "ignored: no trade open (1)"},
        {TsTradeEventMsg(kTsTradeComplete), "ignored: no trade open (2)"},
        {TsTradeAnswerMsg(1), "ignored: no request pending (1)"},
    };
    for (const auto& c : closed) {
        EXPECT_EQ(send(c.message), 1u) << c.logged;
        EXPECT_TRUE(Events().empty()) << c.logged;
        EXPECT_FALSE(TrdCliIsOpen()) << c.logged;
        EXPECT_NE(LogCaptureTake(log).find(c.logged), std::string::npos) << c.logged;
    }
    // Invited by the partner: the prompt's start.
    ASSERT_EQ(send(TsTradeStartMsg(1, kAdaPlayer)), 1u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_STARTED});
    EXPECT_EQ(Events()[0].w0, 1u);
    EXPECT_EQ(Events()[0].w1, kAdaPlayer);
    // An offer of two records with their quantities.
    ASSERT_EQ(send(TsTradeOfferMsg(30, {{0x4c01, 1}, {0x4c02, 12}})), 1u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_PARTNER_FINAL});
    uint32_t gold = 0, count = 0;
    const TrdCliOfferRecord* records = nullptr;
    TrdCliGetPartnerOffer(&gold, &count, &records);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(gold, 30u);
    EXPECT_EQ(records[1].itemId, 0x4c02u);
    EXPECT_EQ(records[1].quantity, 12u);
    const struct {
        TsPack message;
        const char* logged;
    } open[] = {
        {TsTradeOfferMsg(5, {{0x4c01, 1}, {0, 1}}), "ignored: item (0)"},
        {TsTradeOfferMsg(5, {{0x4c01, 0}}), "ignored: quantity (0)"},
        {TsTradeWithdrawnMsg(2), "ignored: clear flag (2)"},
        {TsTradeEventMsg(4), "ignored: event (4)"},
        {TsTradeAnswerMsg(2), "ignored: success (2)"},
    };
    for (const auto& c : open) {
        EXPECT_EQ(send(c.message), 1u) << c.logged;
        EXPECT_TRUE(Events().empty()) << c.logged;
        EXPECT_NE(LogCaptureTake(log).find(c.logged), std::string::npos) << c.logged;
    }
    TrdCliGetPartnerOffer(&gold, &count, nullptr);
    EXPECT_EQ(count, 2u);  // the bad offers changed nothing
    // Status, withdrawal (clearing the acceptance), notice, lock, completion.
    ASSERT_EQ(send(TsTradeStatusMsg(3)), 1u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_PARTNER_STATUS});
    EXPECT_EQ(Events()[0].w0, 3u);
    TrdCliAccept();  // marks the acceptance; the request goes out unanswered
    ASSERT_EQ(send(TsTradeAnswerMsg(1)), 1u);
    ASSERT_TRUE(TrdCliIsAccepted());
    ASSERT_EQ(send(TsTradeWithdrawnMsg(1)), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_PARTNER_WITHDREW});
    EXPECT_FALSE(TrdCliIsAccepted());
    TrdCliGetPartnerOffer(&gold, &count, nullptr);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(send(TsTradeEventMsg(kTsTradeNotice)), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_NOTICE});
    ASSERT_EQ(send(TsTradeEventMsg(kTsTradeLocked)), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_LOCKED});
    ASSERT_EQ(send(TsTradeEventMsg(kTsTradeComplete)), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_COMPLETE});
    EXPECT_FALSE(TrdCliIsOpen());
    // A trade the server ends.
    ASSERT_EQ(send(TsTradeStartMsg(0, kAdaPlayer)), 1u);
    ASSERT_EQ(send(TsTradeEventMsg(kTsTradeEnded)), 1u);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{TRD_EVENT_ENDED});
    EXPECT_FALSE(TrdCliIsOpen());
}

}  // namespace tradepeer
