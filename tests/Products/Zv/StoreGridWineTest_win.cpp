// The store's shopping pages on the real Direct3D 9 device under Wine's
// virtual display: the program's own store hook creates the store root, the
// opening and catalogue answers are posted as the server client posts them,
// the start page draws its promotion banner, and the product page's grid
// draws one tile per catalogue product of the group, each with its own
// picture, in the grid's order; a tile's click shows its product, whose add
// button fills the cart, and the navigation bar's cart list draws the row's
// price. Colours are read back at the centres of the frames' rectangles, the
// price over its whole rectangle.

#include "Products/Zv/StoreHooksPart.h"
#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Store/StoreTestTable.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

using StoreGridWineBase = UiWineRootTestOf<640, 480>;
void StoreGridWineTestReadBack() { StoreGridWineBase::ReadBackFrame(); }

namespace {

constexpr uint32_t kBanner = 0xFF2060C0u, kPicture19 = 0xFFE04020u, kPicture31 = 0xFF20C040u;
constexpr FileId kBannerFile = 369093;  // banner 12, the choice of a visit without entry flags

// The tile pictures: word 7 of rows 19 and 31.
uint32_t pFiles(uint32_t product, uint32_t index) {
    if (index == 0 && product == 19) return 7019;
    if (index == 0 && product == 31) return 7031;
    return 0;
}

// Reads the back buffer at the end of every frame drawn.
uint32_t pReader(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) StoreGridWineTestReadBack();
    return FrDefProc(msg, w, l);
}

// The game root's place: the store's parent.
uint32_t pGameStandIn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

class StoreGridWineTest : public StoreGridWineBase {
protected:
    void TearDown() override {
        StoreSetHooksPart(&StoreHooks::requests, nullptr);
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        StoreSetHooksPart(&StoreHooks::files, nullptr);
        StoreGridWineBase::TearDown();
        ConstTableReset();
    }
    // The colour under the centre of a frame's rectangle.
    static uint32_t Centre(FrameId f) {
        FrPoint p{};
        FrSize s{};
        FrGetGeometry(f, &p, &s, nullptr, nullptr);
        EXPECT_GT(s.width, 0.0f);
        const FrPoint c = FrMapPoint(f, FrPoint{s.width / 2, s.height / 2}, 0);
        return Pixel(c.x, c.y);
    }
    static FrPoint Origin(FrameId f) { return FrMapPoint(f, FrPoint{0, 0}, 0); }
    // The read-back colours of a frame's rectangle, one per screen pixel.
    static std::vector<uint32_t> Region(FrameId f) {
        FrSize z{};
        FrGetGeometry(f, nullptr, &z, nullptr, nullptr);
        const FrPoint lo = Origin(f);
        const float step = FrRectGetScreen().width / kWidth;
        std::vector<uint32_t> out;
        for (float y = lo.y + step / 2; y < lo.y + z.height; y += step)
            for (float x = lo.x + step / 2; x < lo.x + z.width; x += step)
                out.push_back(Pixel(x, y));
        return out;
    }
    static size_t Colours(std::vector<uint32_t> px) {
        std::sort(px.begin(), px.end());
        return size_t(std::unique(px.begin(), px.end()) - px.begin());
    }
};

TEST_F(StoreGridWineTest, StartPageBannerAndTheGridsTilesOverTheCatalogue) {
    const auto solid = [](uint32_t c) { return Tga([c](uint32_t, uint32_t) { return c; }); };
    ASSERT_NO_FATAL_FAILURE(Start(
        UiStartHooks{},
        {{kBannerFile, solid(kBanner)}, {7019, solid(kPicture19)}, {7031, solid(kPicture31)}}));
    ASSERT_TRUE(StoreTest::Load(pFiles));
    // A price in currency 1 is text 33142 with the amount.
    static const char16_t* const kPriceText[TEXT_LANGUAGES] = {u"$%str1%"};
    TextSetBuiltinTable(33142, kPriceText);
    static const StoreRequestHooks kRequests = {[](uint32_t) {}, [] {},   [] {},  nullptr,
                                                [] {},           nullptr, nullptr};
    StoreSetHooksPart(&StoreHooks::requests, &kRequests);
    ZvUiInstall();
    // The account: game 1 owned, region 1; what is offered is the program's own rule.
    static const StoreAccountHooks kAccount = {[](uint32_t) -> uint64_t { return 1; },
                                               [](uint32_t) -> uint64_t { return 0; },
                                               [](uint16_t) { return 0u; },
                                               [] { return 1u; },
                                               [] { return 0u; },
                                               StoreProductInCatalog,
                                               nullptr};
    StoreSetHooksPart(&StoreHooks::account, &kAccount);
    // The pictures are in the test archive; no download front end runs here.
    static const StoreFileHooks kFiles = {[](uint32_t, const uint32_t*, uint32_t) {}, nullptr,
                                          nullptr, nullptr, nullptr};
    StoreSetHooksPart(&StoreHooks::files, &kFiles);

    const FrameId reader = FrCreate(0, 0, 21, pReader, 0, nullptr);
    FrSubscribe(reader, FR_MSG_FRAME_END);
    const FrameId game = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 2, pGameStandIn, 0, nullptr);
    FrSetPosition(game, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId store =
        FrCreate(game, 64, UI_GAME_CHILD_STORE, UiGameGetHooks().storeProc, 0, nullptr);
    ASSERT_NE(store, 0u);
    const uint32_t opened[1] = {0};
    FrPlatformEventMsg open{{GC_EVENT_STORE_VALUE, 0, sizeof(opened)}, opened};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&open), 0);
    // The catalogue: product 19 (item code 3) and the products of item code 18
    // (31-36, of which 31 is of the account's region), priced in currency 1.
    static GcCatalogRecord catalogue{};
    catalogue.second = 1;
    catalogue.count = 2;
    catalogue.word[0] = 3;
    catalogue.word[1] = 18;
    const float prices[2] = {4.99f, 9.99f};
    std::memcpy(&catalogue.block1[1][0], &prices[0], 4);
    std::memcpy(&catalogue.block1[1][1], &prices[1], 4);
    FrPlatformEventMsg cat{{GC_EVENT_STORE_CATALOG, 0, sizeof(catalogue)}, &catalogue};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&cat), 0);
    StoreRootView view{};
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    ASSERT_EQ(view.state, uint32_t(StoreStateStart));

    // The store's layout forms are not in this archive: each page gets the screen.
    const FrSize screen = FrRectGetScreen();
    const FrameId start = FrGetChild(store, STORE_CHILD_START_PAGE);
    ASSERT_NE(start, 0u);
    FrSetPosition(start, FrPoint{0, 0}, screen);
    for (int i = 0; i < 30; ++i) DrawFrame();  // the fades settle
    const FrameId banner = FrGetChild(start, STORE_START_CHILD_BANNER);
    ASSERT_NE(banner, 0u);
    EXPECT_EQ(Centre(FrGetChild(banner, STORE_BANNER_CHILD_PICTURE)), kBanner & 0xFFFFFF);

    // Group 0: the product page with its grid.
    FrBroadcast(StoreEvtShowGroup, 0, 0);
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    ASSERT_EQ(view.state, uint32_t(StoreStateShop0));
    const FrameId page = FrGetChild(store, STORE_CHILD_STORE);
    ASSERT_NE(page, 0u);
    FrSetPosition(page, FrPoint{0, 0}, screen);
    const FrameId grid = FrGetChild(page, STORE_PAGE_CHILD_GRID);
    StoreGridView g{};
    for (int i = 0; i < 400 && !(g.target == 1 && g.value > 0.999f); ++i) {
        DrawFrame();
        ASSERT_EQ(StoreGridGetView(grid, &g), 1u);
    }
    ASSERT_GT(g.value, 0.999f);
    for (int i = 0; i < 30; ++i) DrawFrame();  // the start page fades out
    const FrameId list = StoreGridGetList(grid);
    ASSERT_NE(list, 0u);
    const FrameId tile31 = CtlQuery69W(list, 31), tile19 = CtlQuery69W(list, 19);
    ASSERT_NE(tile31, 0u);
    ASSERT_NE(tile19, 0u);
    // Order keys 2 (31) and 10 (19): 31 stacks above 19.
    EXPECT_GT(Origin(tile31).y, Origin(tile19).y);
    EXPECT_EQ(Centre(FrGetChild(tile31, 0)), kPicture31 & 0xFFFFFF);
    EXPECT_EQ(Centre(FrGetChild(tile19, 0)), kPicture19 & 0xFFFFFF);
    // The product page shows the first product of group 0's list that is on offer.
    StoreProductPageView pv{};
    ASSERT_EQ(StoreProductPageGetView(page, &pv), 1u);
    EXPECT_EQ(pv.product, 31u);
    // A click on tile 19 shows it in the other pane; its add button puts it
    // into the root's cart.
    FrameMouseMsg press{};
    FrMsgSendTop(tile19, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    ASSERT_EQ(StoreProductPageGetView(page, &pv), 1u);
    EXPECT_EQ(pv.product, 19u);
    const FrameId details = StoreProductPageGetDetails(page, pv.activePane);
    ASSERT_EQ(StoreDetailsGetProduct(details), 19u);
    for (int i = 0; i < 30; ++i) DrawFrame();
    const FrameId add = FrGetChild(details, STORE_DETAILS_CHILD_ADD);
    ASSERT_TRUE(FrIsEnabled(add));
    FrNotifyParent(add, 6, 0, 0);
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    EXPECT_EQ(StoreCartCount(view.cart, 19), 1u);

    // The navigation bar over the page: the cart list that slides out under
    // it holds product 19's row, whose price is drawn and redrawn when a
    // second one goes into the cart ("$4.99" to "$9.98").
    const FrameId nav = FrGetChild(store, STORE_CHILD_NAV_BAR);
    ASSERT_NE(nav, 0u);
    FrSetPosition(nav, FrPoint{200, screen.height - 40}, FrSize{screen.width - 220, 32});
    FrSetZOrder(nav, 10);
    for (int i = 0; i < 60; ++i) DrawFrame();
    const FrameId rows = FrGetRelative(FrGetChild(nav, STORE_NAV_LIST), FR_REL_FIRST_CREATED, 0);
    const FrameId row = FrGetRelative(rows, FR_REL_FIRST_CREATED, 0);
    ASSERT_NE(row, 0u) << "no cart row";
    const FrameId price = FrGetChild(row, STORE_ROW_PRICE);
    const std::vector<uint32_t> one = Region(price);
    ASSERT_FALSE(one.empty());
    EXPECT_GT(Colours(one), 1u) << "no price drawn";
    FrNotifyParent(add, 6, 0, 0);
    for (int i = 0; i < 8; ++i) DrawFrame();
    ASSERT_EQ(StoreCartCount(view.cart, 19), 2u);
    EXPECT_FALSE(Region(price) == one) << "the price was not redrawn";
    FrDestroy(store);
    FrDestroy(reader);
}

}  // namespace
