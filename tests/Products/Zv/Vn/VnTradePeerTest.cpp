// The trader and hero unlocking panes' requests as the loopback game peer
// decodes them: quotes (83), price checks, purchases (81), withdrawals (82)
// and the NPC answer (0x42) over the real character client.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Time.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/Vn/VnUnlockHero.h"
#include "client/core/PrApi.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

const uint8_t kVtpSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
constexpr uint32_t kVtpInventory = 4, kVtpLance = 0x51;

// Wraps the peer test base as an object that a fixture derived from ControlTextTest can hold as a
// member. The empty TestBody is there because gtest leaves that method pure virtual, and without
// it the class could not be instantiated.
class CVtpPeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kVtpSeed); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    // The qualified name is required: a plain Word(message, at) would resolve to this forwarder
    // and recurse without end.
    uint32_t Word(size_t message, size_t at) { return gamepeer::CGamePeerTest::Word(message, at); }
};

// Stores a complete item under the id. The NONE values must be set by hand, because the zeroed
// struct would otherwise claim entry 0 of each table, and profession 0 differs from no profession.
void pVtpItem(uint32_t id, uint8_t type, uint32_t flags, uint32_t quantity) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = type;
    i.data.flags = flags;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// Installs no transaction recorder, so a pane's click travels through the real client to the
// server, and the tests read back the decoded words.
class VnTradePeerTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        CharCliInit();
        CharMsgRegister();
        // The preferences loaded in the batch test read this clock.
        TimeSetContextTime(1000, 1);
        // A fatal assertion inside Open returns from Open alone; the macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(50, 7);
        // Passes the client's broadcasts on to the frames, which is how the ChCliVendor calls in
        // the tests reach a pane.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnFrameSetPane(VN_KIND_TRADE_BUY, VnTradeBuy);
        VnFrameSetPane(VN_KIND_TRADE_SELL, VnTradeSell);
        VnFrameSetPane(VN_KIND_UNLOCK_HERO, VnUnlockHero);
        ItCliInventorySet(kVtpInventory, 1);
        ItCliGoldSet(kVtpInventory, 1000, 0);
        pVtpItem(kVtpLance, 0, 0, 1);
    }
    void TearDown() override {
        for (uint32_t k : {VN_KIND_TRADE_BUY, VN_KIND_TRADE_SELL, VN_KIND_UNLOCK_HERO})
            VnFrameSetPane(k, nullptr);
        // The link closes and the broadcast is cleared before the client shuts down, so the
        // shutdown cannot call into frames.
        link.Close();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Opens the vendor window with one page and returns that page's pane. The record is a local
    // passed by address, so the window has to read it during the send.
    FrameId Open(uint32_t kind, uint32_t category, uint32_t unit) {
        VnOpenRecord record{kind, 9, 0, 1};
        record.words[0] = category;
        record.words[1] = unit;
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // Sends the pane the notification of a pressed button. It does not look at whether the button
    // is enabled.
    static void Click(FrameId pane, uint32_t child) {
        FrNotifyParent(FrGetChild(pane, child), 6, 0, 0);
    }
    std::vector<std::vector<uint8_t>>& Got() { return peer.server.received; }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    // Declared after peer and so destroyed before it, as the link is connected to the peer's
    // server.
    CVtpPeer link;
    FrameId window = 0;
};

// 83 {type, price check, gold given, count given, 16 ids, gold received,
// count received, 16 ids}: bytes 0, 4, 8, 12, 16, 20..83, 84, 88, 92...
TEST_F(VnTradePeerTest, AQuoteSends83AndTheBuy81AtTheQuotedPrice) {
    const FrameId pane = Open(VN_KIND_TRADE_BUY, 3, 5);
    const uint32_t price = 77;
    // The listed price of 77 differs from the quote of 250 on purpose: the 250 in the purchase
    // then proves that the quote was used.
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 1, &kVtpLance, &price);
    FrSendMsg(pane, VN_TRADE_SELECT, kVtpLance, 0);
    // The request has to come before the quote below, which answers it.
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    ChCliVendorQuote(kVtpLance, 250);
    Click(pane, VN_TRADE_BUY_BTN_BUY);
    link.Flush();
    ASSERT_EQ(Got().size(), 2u);
    // Byte 0 holds the message number, so the type starts at byte 4.
    EXPECT_EQ(link.Word(0, 0), 83u);
    EXPECT_EQ(link.Word(0, 4), VN_KIND_TRADE_BUY);
    EXPECT_EQ(link.Word(0, 8), 0u);   // not a price check
    EXPECT_EQ(link.Word(0, 16), 0u);  // nothing given
    EXPECT_EQ(link.Word(0, 88), 1u);  // one item received: the lance
    EXPECT_EQ(link.Word(0, 92), kVtpLance);
    // 81 {type 12, the quoted 250 given, no items, ..., gold 0, one lance}.
    EXPECT_EQ(link.Word(1, 0), 81u);
    // 81 has no price check word, so the fields after the type sit 4 bytes lower than in 83: count
    // received is at 84 here, at 88 there.
    EXPECT_EQ(link.Word(1, 4), VN_KIND_TRADE_BUY);
    EXPECT_EQ(link.Word(1, 8), 250u);
    EXPECT_EQ(link.Word(1, 12), 0u);
    EXPECT_EQ(link.Word(1, 80), 0u);
    EXPECT_EQ(link.Word(1, 84), 1u);
    EXPECT_EQ(link.Word(1, 88), kVtpLance);
}

TEST_F(VnTradePeerTest, ATabChangeWithdrawsAnOpenQuote) {
    const FrameId pane = Open(VN_KIND_TRADE_BUY, 3, 1);
    const uint32_t price = 9;
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 1, &kVtpLance, &price);
    FrSendMsg(pane, VN_TRADE_SELECT, kVtpLance, 0);
    Click(pane, VN_TRADE_BUY_BTN_QUOTE);
    // A null record adds no page and acts as a tab change. The quote is still unanswered here, so
    // the pane withdraws it with 82.
    FrSendMsg(window, VN_FRAME_ADD_PAGE, 0, 0);
    FrSendMsg(window, VN_FRAME_ADD_PAGE, 0, 0);  // browsing already: nothing more
    link.Flush();
    ASSERT_EQ(Got().size(), 2u);
    EXPECT_EQ(link.Word(0, 0), 83u);
    EXPECT_EQ(link.Word(1, 0), 82u);
    EXPECT_EQ(link.Word(1, 4), VN_KIND_TRADE_BUY);
}

// Forty matching materials ask their prices in checks of 16, 16 and 8 ids,
// each batch from the end of the waiting list.
TEST_F(VnTradePeerTest, FortyItemsArePriceCheckedInBatchesOfSixteen) {
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    // Unloading first makes the preferences load afresh, with the hooks above already in place.
    PrUnload();
    PrLoad();
    for (uint32_t pref : {61u, 62u}) PrSetFlag(pref, 1);
    ItCliBagSet(kVtpInventory, 0, 0x500, 0x60, 25);
    ItCliBagSet(kVtpInventory, 1, 0x501, 0x61, 25);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t id = 0x100 + i;
        pVtpItem(id, 11, 0x20, 10);
        // Twenty items go in each bag: i = 27 lands in bag 1, slot 7.
        ItCliItemPlace(kVtpInventory, id, i / 20, i % 20);
        ids.push_back(id);
    }
    pVtpItem(0x200, 11, 0, 10);  // a material without flag 0x20: not this trader's
    // Slot 24 is free, since the loop fills slots 0 to 19. Were this item listed, the last batch
    // would hold 9 ids instead of 8.
    ItCliItemPlace(kVtpInventory, 0x200, 1, 24);
    const FrameId pane = Open(VN_KIND_TRADE_SELL, 11, 10);
    ASSERT_NE(pane, 0u);
    link.Flush();
    ASSERT_EQ(Got().size(), 3u);
    std::vector<uint32_t> asked;
    const uint32_t counts[] = {16, 16, 8};
    for (size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(link.Word(m, 0), 83u);
        EXPECT_EQ(link.Word(m, 4), VN_KIND_TRADE_SELL);
        EXPECT_EQ(link.Word(m, 8), 1u);  // a price check
        // Fatal on a mismatch, because the iterator ranges below need all 40 ids in asked.
        ASSERT_EQ(link.Word(m, 16), counts[m]);
        EXPECT_EQ(link.Word(m, 88), 0u);  // nothing received
        // Given ids start at byte 20, so the sixteenth (k = 15) is at byte 80, just before the
        // gold received at 84.
        for (uint32_t k = 0; k < counts[m]; ++k) asked.push_back(link.Word(m, 20 + 4 * k));
    }
    // The first check holds the last 16 listed, the last one the first 8.
    EXPECT_EQ(std::vector<uint32_t>(asked.begin(), asked.begin() + 16),
              std::vector<uint32_t>(ids.begin() + 24, ids.end()));
    EXPECT_EQ(std::vector<uint32_t>(asked.begin() + 32, asked.end()),
              std::vector<uint32_t>(ids.begin(), ids.begin() + 8));
}

TEST_F(VnTradePeerTest, AnUnlockSendsTheHeroAnswer) {
    TableChunk heroes = ZeroTable("HERO", 6, CONST_HEROES);
    // Rows are 6 words wide and the price is word 1 of a row, so hero 5's price is word 31.
    heroes.words[6 * 5 + 1] = 40;  // hero 5 costs 40 points
    const std::vector<uint8_t> file = MakeTableFile({heroes});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    // Exactly the price: equality is enough to unlock.
    CharCliPointsSet(VN_HERO_POINTS, 40);
    const FrameId pane = Open(VN_KIND_UNLOCK_HERO, 0, 0);
    // The flags word stays 0, so the hero arrives still locked.
    std::vector<uint32_t> record(CH_VENDOR_HERO_WORDS, 0);
    record[0] = 5;
    ChCliVendorHeroes(VN_KIND_UNLOCK_HERO, 1, record.data());
    FrSendMsg(pane, VN_HERO_SELECT, 5, 0);
    Click(pane, VN_HERO_BTN_UNLOCK);
    link.Flush();
    ASSERT_EQ(Got().size(), 1u);
    EXPECT_EQ(link.Word(0, 0), 0x42u);
    // The hero's id, 5, is in the low bits of the answer.
    EXPECT_EQ(link.Word(0, 4), 0x0E000005u);
}

}  // namespace
