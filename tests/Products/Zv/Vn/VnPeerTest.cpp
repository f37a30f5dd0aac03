// The merchant panes' purchases and sales as the loopback game peer decodes
// them: the vendor window and its panes over the real character client.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Time.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnQuantity.h"
#include "Products/Zv/Vn/VnSell.h"
#include "VnTestItems.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace {

const uint8_t kVnPeerSeed[20] = {9,  8,  7,  6,  5,  4,  3,  2,  1,  0,
                                 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr uint32_t kVnPeerInventory = 4, kVnPeerCloak = 0x61, kVnPeerGems = 0x62;

// The game connection, held beside the control fixture.
class CVnPeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kVnPeerSeed); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
};

class VnPeerTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        CharCliInit();
        CharMsgRegister();
        TimeSetContextTime(1000, 1);  // the connection's counters read the context's clock
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(50, 7);
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnFrameSetPane(VN_KIND_BUY, VnBuy);
        VnFrameSetPane(VN_KIND_SELL, VnSell);
        ItCliInventorySet(kVnPeerInventory, 1);
        ItCliGoldSet(kVnPeerInventory, 1000, 0);
        VnTestItemSet(kVnPeerCloak, 30, 0, 1);  // bought at 60
        VnTestItemSet(kVnPeerGems, 9, 0, 20);   // a stack of 20 sold at 9 each
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_BUY, nullptr);
        VnFrameSetPane(VN_KIND_SELL, nullptr);
        link.Close();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId OpenPane(uint32_t kind) {
        const VnOpenRecord record{kind, 9, 0, 1};
        const FrameId window = Make(VnFrame, 0, 400, 500);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CVnPeer link;
};

TEST_F(VnPeerTest, ABuyOfOnePieceSends81WithTheItemAndPrice) {
    const FrameId pane = OpenPane(VN_KIND_BUY);
    ChCliVendorItems(VN_KIND_BUY, 1, &kVnPeerCloak);
    FrSendMsg(pane, VN_BUY_SELECT, kVnPeerCloak, 0);
    FrNotifyParent(FrGetChild(pane, VN_BUY_BTN_BUY), 6, 0, 0);
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    // 81 {type 1, gold given 2 x 30, no items given, ...}.
    EXPECT_EQ(link.Read(0, 0, 4), (std::vector<uint32_t>{81, 1, 60, 0}));
    // The received side after the 16 given ids: gold 0, one item, the cloak.
    EXPECT_EQ(link.Read(0, 80, 3), (std::vector<uint32_t>{0, 1, kVnPeerCloak}));
}

TEST_F(VnPeerTest, SellingPartOfAStackSends84AndTheWholeStack81) {
    const FrameId pane = OpenPane(VN_KIND_SELL);
    FrSendMsg(pane, VN_SELL_SELECT, kVnPeerGems, 0);
    FrSendMsg(pane, VN_SELL_SET_QUANTITY, 5, 0);
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    ChCliVendorDone(VN_KIND_SELL);
    FrSendMsg(pane, VN_SELL_SELECT, kVnPeerGems, 0);  // the whole stack of 20
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    link.Flush();
    auto& got = peer.server.received;
    ASSERT_EQ(got.size(), 2u);
    // 84 {type 11, no gold given, one item: the gems}, 5 of them as a u8, 45 gold back.
    EXPECT_EQ(link.Read(0, 0, 5), (std::vector<uint32_t>{84, 11, 0, 1, kVnPeerGems}));
    EXPECT_EQ(got[0][84], 5u);
    EXPECT_EQ(link.Read(1, 0, 5), (std::vector<uint32_t>{81, 11, 0, 1, kVnPeerGems}));
    EXPECT_EQ(link.Read(1, 80, 2), (std::vector<uint32_t>{180, 0}));  // 20 x 9, nothing received
}

// A sale chosen in the detail's quantity control, the gems picked from the
// inventory pane's bag: 84 carries the typed count; the answer ends the wait.
TEST_F(VnPeerTest, ASaleThroughTheQuantityControlSends84WithTheChosenCount) {
    ItCliItemEquip(kVnPeerInventory, kVnPeerGems, 4, 1);  // equipped: bag 16, asks first
    const FrameId pane = OpenPane(VN_KIND_SELL);
    FrSendMsg(pane, VN_SELL_SELECT, kVnPeerGems, 0);
    const FrameId edit =
        FrGetChild(FrGetChild(FrGetChild(pane, VN_SELL_DETAIL), VN_SELL_ITEM_QUANTITY),
                   VN_QUANTITY_CHILD_EDIT);
    ASSERT_NE(edit, 0u);
    CtlEditSetText(edit, u"13");
    FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_GET_TOTAL, 0, 0), 117u);  // 13 x 9
    FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
    const FrameId confirm = FrGetChild(pane, VN_SELL_CONFIRM);
    ASSERT_NE(confirm, 0u);  // an equipped item is sold only after the question
    FrNotifyParent(confirm, 11, 0, 0);
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(link.Read(0, 0, 5), (std::vector<uint32_t>{84, 11, 0, 1, kVnPeerGems}));
    EXPECT_EQ(peer.server.received[0][84], 13u);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_IS_WAITING, 0, 0), 1u);
    ChCliVendorDone(VN_KIND_SELL);
    EXPECT_EQ(FrSendMsg(pane, VN_SELL_IS_WAITING, 0, 0), 0u);
}

}  // namespace
