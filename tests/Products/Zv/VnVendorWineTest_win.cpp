// The vendor window on the real Direct3D 9 device under Wine's virtual
// display, opened as the program opens it: the game view of the program's
// game root receives the character client's offer event, its window table
// row 54 creates the vendor window, whose merchant pane lists the goods the
// receive side delivers. The good's row draws its icon and its price's gold
// icon; the Buy button sends message 81 to the loopback game peer.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/graphics/GrTex2d.h"
#include "GamePeerFixture.h"
#include "Net/Msg/Msg.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "TsAuthPeer.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

using VnVendorWineBase = UiWineRootTestOf<640, 480>;
void VnVendorWineReadBack() { VnVendorWineBase::ReadBackFrame(); }

namespace {

constexpr uint32_t kVnWineIcon = 0xFFD02030u, kVnWineGold = 0xFF30C050u;
constexpr FileId kVnWineIconFile = 7107, kVnWineGoldFile = 122674;  // the gold display's icons
constexpr uint32_t kVnWineInventory = 5, kVnWineCloak = 0x61, kVnWineLance = 0x63,
                   kVnWineAgent = 77;

uint32_t pVnWineWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) VnVendorWineReadBack();
    return FrDefProc(msg, w, l);
}

// The item icons: the test archive's solid picture for every item.
HHandle pVnWineItemIcon(uint32_t) {
    char16_t name[4] = {};
    FileMakeName(kVnWineIconFile, name);
    return GrTextureCreateFromFile(name, 0);
}

bool pVnWineNear(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
    return true;
}

// The game connection to the loopback peer, held beside the device fixture.
class CVnWinePeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) {
        const uint8_t seed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
        Connect(server, seed);
    }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
};

class VnVendorWineTest : public VnVendorWineBase {
protected:
    // The colour under a point of a frame, given as fractions of its size.
    static uint32_t At(FrameId f, float fx, float fy) {
        FrSize s{};
        FrGetGeometry(f, nullptr, &s, nullptr, nullptr);
        EXPECT_GT(s.width, 0.0f);
        const FrPoint p = FrMapPoint(f, FrPoint{s.width * fx, s.height * fy}, 0);
        return Pixel(p.x, p.y);
    }
};

TEST_F(VnVendorWineTest, AMerchantOfferListsItsGoodAndBuyingSends81) {
    const auto solid = [](uint32_t c) { return Tga([c](uint32_t, uint32_t) { return c; }); };
    // The gold display's sheet: platinum cell left, gold cell right, both one colour.
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, {{kVnWineIconFile, solid(kVnWineIcon)},
                                                   {kVnWineGoldFile, solid(kVnWineGold)}}));
    ZvUiInstall();
    // The game-state start: the character and item clients broadcast to the frames.
    ZvGameInstall();
    CharMsgRegister();
    static const UiIconLoaders kIcons = {pVnWineItemIcon, nullptr, nullptr, nullptr};
    UiIconSetLoaders(&kIcons);
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CVnWinePeer link;
    ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
    CharCliSetControlled(50, 7);
    ItCliInventorySet(kVnWineInventory, 1);
    ItCliGoldSet(kVnWineInventory, 1000, 0);
    ItCliItemInfo cloak{};
    cloak.id = kVnWineCloak;
    cloak.data.value = 30;  // bought at 2 x 30 = 60
    cloak.quantity = 1;
    cloak.complete = 1;
    cloak.constIndex = ITEM_CONST_NONE;
    cloak.profession = ITEM_PROFESSION_NONE;
    cloak.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&cloak);

    const FrameId watcher = FrCreate(m_root, 0, 61, pVnWineWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    // The game view of the program's table, as the game root creates it when
    // a map's view starts (the game root itself, with its loading screen and
    // downloads, needs the file client, which is not started here).
    ASSERT_EQ(UiGmApiGet().viewProc, GmViewProc);
    const FrameId game = m_root;
    const FrameId view = FrCreate(game, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_VIEW,
                                  UiGmApiGet().viewProc, 0, nullptr);
    ASSERT_NE(view, 0u) << "no game view";

    // The receive side: the offer, then the merchant's goods.
    const VnOpenRecord offer{VN_KIND_BUY, kVnWineAgent, 0, 1};
    ChCliVendorOpen(&offer);
    const FrameId window = FrGetChild(view, 54 + GM_VIEW_WINDOW_FIRST);
    ASSERT_NE(window, 0u) << "the offer opened no vendor window";
    ASSERT_NE(FrHasHandler(window, VnFrame), 0u);
    const FrameId pane = CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    ASSERT_NE(pane, 0u);
    ASSERT_NE(FrHasHandler(pane, VnBuy), 0u);
    ChCliVendorItems(VN_KIND_BUY, 1, &kVnWineCloak);

    // The layout forms are not in this archive: the window takes the screen
    // and the pane's list a band of it.
    const FrSize screen = FrRectGetScreen();
    FrSetPosition(window, FrPoint{0, 0}, screen);
    for (int i = 0; i < 4; ++i) DrawFrame();
    FrSetPosition(FrGetChild(pane, VN_BUY_LIST), FrPoint{40, 120}, FrSize{screen.width - 80, 160});
    for (int i = 0; i < 8; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(pane, VN_BUY_LIST));
    const FrameId row = FrGetChild(rows, kVnWineCloak);
    ASSERT_NE(row, 0u) << "no row for the good";
    // The row's icon shows the item's picture; its price's gold display its gold icon.
    const uint32_t icon = At(FrGetChild(row, VN_ITEM_CHILD_IMAGE), 0.4f, 0.5f);
    EXPECT_TRUE(pVnWineNear(icon, kVnWineIcon & 0xFFFFFF)) << std::hex << icon;
    const FrameId gold = FrGetChild(row, VN_BUY_ITEM_GOLD);
    ASSERT_NE(gold, 0u);
    EXPECT_TRUE(FrIsVisible(gold));
    const uint32_t goldIcon = At(FrGetChild(gold, GM_GOLD_ICON_GOLD), 0.5f, 0.5f);
    EXPECT_TRUE(pVnWineNear(goldIcon, kVnWineGold & 0xFFFFFF)) << std::hex << goldIcon;
    // The price it shows is 60, as a gold display of the amount shows it.
    const FrameId reference = FrCreate(m_root, 0, 62, GmGold, 0, nullptr);
    FrSendMsg(reference, GM_GOLD_MSG_SET, 60, 0);
    Array<char16_t> shown, wanted;
    CtlTextGet(FrGetChild(gold, GM_GOLD_NUMBER_GOLD), &shown);
    CtlTextGet(FrGetChild(reference, GM_GOLD_NUMBER_GOLD), &wanted);
    EXPECT_EQ(std::u16string(shown.begin(), shown.end()),
              std::u16string(wanted.begin(), wanted.end()));
    FrDestroy(reference);

    // The only good is selected; Buy sends 81 {type 1, 60 gold given, ...}.
    const FrameId buy = FrGetChild(pane, VN_BUY_BTN_BUY);
    ASSERT_TRUE(FrIsEnabled(buy));
    CtlSend64(buy);
    ASSERT_NO_FATAL_FAILURE(link.Flush());
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(link.Read(0, 0, 3), (std::vector<uint32_t>{81, 1, 60}));
    // The received side after the 16 given ids: gold 0, one item, the cloak.
    EXPECT_EQ(link.Read(0, 80, 3), (std::vector<uint32_t>{0, 1, kVnWineCloak}));
    EXPECT_EQ(FrSendMsg(pane, VN_BUY_IS_WAITING, 0, 0), 1u);

    FrDestroy(view);
    FrDestroy(watcher);
    UiIconItemForget(kVnWineCloak);  // the icon cache's texture goes before the device
    UiIconSetLoaders(nullptr);
    link.Close();
    ItCliShutdown();
    CharCliShutdown();
}

// A trader offer (kind 12): the good's row and the quoted detail draw the gold
// icon; the quote request reaches the loopback game peer as 83 and the purchase
// at the quoted price as 81.
TEST_F(VnVendorWineTest, ATraderOfferShowsItsPricesAndBuysAtTheQuote) {
    const auto solid = [](uint32_t c) { return Tga([c](uint32_t, uint32_t) { return c; }); };
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, {{kVnWineIconFile, solid(kVnWineIcon)},
                                                   {kVnWineGoldFile, solid(kVnWineGold)}}));
    ZvUiInstall();
    ZvGameInstall();
    CharMsgRegister();
    static const UiIconLoaders kIcons = {pVnWineItemIcon, nullptr, nullptr, nullptr};
    UiIconSetLoaders(&kIcons);
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CVnWinePeer link;
    ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
    CharCliSetControlled(50, 7);
    ItCliInventorySet(kVnWineInventory, 1);
    ItCliGoldSet(kVnWineInventory, 1000, 0);
    ItCliItemInfo lance{};
    lance.id = kVnWineLance;
    lance.quantity = 1;
    lance.complete = 1;
    lance.constIndex = ITEM_CONST_NONE;
    lance.profession = ITEM_PROFESSION_NONE;
    lance.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&lance);

    const FrameId watcher = FrCreate(m_root, 0, 61, pVnWineWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    ASSERT_EQ(UiGmApiGet().viewProc, GmViewProc);
    const FrameId view = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_VIEW,
                                  UiGmApiGet().viewProc, 0, nullptr);
    ASSERT_NE(view, 0u) << "no game view";

    // The receive side: the trader's offer (category 3, one piece a unit), its prices.
    VnOpenRecord offer{VN_KIND_TRADE_BUY, kVnWineAgent, 0, 1};
    offer.words[0] = 3;
    offer.words[1] = 1;
    ChCliVendorOpen(&offer);
    const FrameId window = FrGetChild(view, 54 + GM_VIEW_WINDOW_FIRST);
    ASSERT_NE(window, 0u) << "the offer opened no vendor window";
    const FrameId pane = CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    ASSERT_NE(pane, 0u);
    ASSERT_NE(FrHasHandler(pane, VnTradeBuy), 0u);
    const uint32_t listed = 1234;
    ChCliVendorPrices(VN_KIND_TRADE_BUY, 1, &kVnWineLance, &listed);

    // The layout forms are not in this archive: the window takes the screen,
    // the list and the detail a band of it each.
    const FrSize screen = FrRectGetScreen();
    FrSetPosition(window, FrPoint{0, 0}, screen);
    for (int i = 0; i < 4; ++i) DrawFrame();
    FrSetPosition(FrGetChild(pane, VN_TRADE_BUY_LIST), FrPoint{40, 80},
                  FrSize{screen.width - 80, 120});
    FrSetPosition(FrGetChild(pane, VN_TRADE_BUY_DETAIL), FrPoint{40, 240},
                  FrSize{screen.width - 80, 80});
    for (int i = 0; i < 8; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    const FrameId row =
        FrGetChild(CtlQuery7FFFFFFC(FrGetChild(pane, VN_TRADE_BUY_LIST)), kVnWineLance);
    ASSERT_NE(row, 0u) << "no row for the good";
    const uint32_t icon = At(FrGetChild(row, VN_ITEM_CHILD_IMAGE), 0.4f, 0.5f);
    EXPECT_TRUE(pVnWineNear(icon, kVnWineIcon & 0xFFFFFF)) << std::hex << icon;
    const FrameId gold = FrGetChild(row, VN_TRADE_ITEM_GOLD);
    ASSERT_TRUE(FrIsVisible(gold));
    const uint32_t goldIcon = At(FrGetChild(gold, GM_GOLD_ICON_GOLD), 0.5f, 0.5f);
    EXPECT_TRUE(pVnWineNear(goldIcon, kVnWineGold & 0xFFFFFF)) << std::hex << goldIcon;
    // 1234 shows as a gold display of that amount shows it.
    const FrameId reference = FrCreate(m_root, 0, 62, GmGold, 0, nullptr);
    FrSendMsg(reference, GM_GOLD_MSG_SET, 1234, 0);
    Array<char16_t> shown, wanted;
    CtlTextGet(FrGetChild(gold, GM_GOLD_NUMBER_GOLD), &shown);
    CtlTextGet(FrGetChild(reference, GM_GOLD_NUMBER_GOLD), &wanted);
    EXPECT_EQ(std::u16string(shown.begin(), shown.end()),
              std::u16string(wanted.begin(), wanted.end()));
    FrDestroy(reference);

    // The only good is selected: ask, take the quote of 900, buy.
    const FrameId ask = FrGetChild(pane, VN_TRADE_BUY_BTN_QUOTE);
    ASSERT_TRUE(FrIsEnabled(ask));
    CtlSend64(ask);
    ChCliVendorQuote(kVnWineLance, 900);
    for (int i = 0; i < 6; ++i) DrawFrame();
    const FrameId detail = FrGetChild(pane, VN_TRADE_BUY_DETAIL);
    ASSERT_TRUE(FrIsVisible(detail));
    const uint32_t quoted =
        At(FrGetChild(FrGetChild(detail, VN_TRADE_ITEM_GOLD), GM_GOLD_ICON_GOLD), 0.5f, 0.5f);
    EXPECT_TRUE(pVnWineNear(quoted, kVnWineGold & 0xFFFFFF)) << std::hex << quoted;
    const FrameId buy = FrGetChild(pane, VN_TRADE_BUY_BTN_BUY);
    ASSERT_TRUE(FrIsEnabled(buy));
    CtlSend64(buy);
    ASSERT_NO_FATAL_FAILURE(link.Flush());
    ASSERT_EQ(peer.server.received.size(), 2u);
    // 83 {type 12, no price check, no gold, nothing given, ..., gold 0, one lance}.
    EXPECT_EQ(link.Read(0, 0, 5), (std::vector<uint32_t>{83, 12, 0, 0, 0}));
    EXPECT_EQ(link.Read(0, 84, 3), (std::vector<uint32_t>{0, 1, kVnWineLance}));
    // 81 {type 12, the quoted 900 given, no items, ..., gold 0, one lance}.
    EXPECT_EQ(link.Read(1, 0, 4), (std::vector<uint32_t>{81, 12, 900, 0}));
    EXPECT_EQ(link.Read(1, 80, 3), (std::vector<uint32_t>{0, 1, kVnWineLance}));
    EXPECT_EQ(FrSendMsg(pane, VN_TRADE_GET_STATE, 0, 0), VN_TRADE_BUY_WAITING);

    FrDestroy(view);
    FrDestroy(watcher);
    UiIconItemForget(kVnWineLance);
    UiIconSetLoaders(nullptr);
    link.Close();
    ItCliShutdown();
    CharCliShutdown();
}

}  // namespace
