// The store's shopping pages: which banner and which promoted product a
// visit's entry flags choose, the description links and refusal notes of the
// details page, the product grid's tiles, order and slide, the product page's
// choice of product, and the skill list's groups and rows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/StoreHooksPart.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiUrlSpy.h"
#include "client/core/WebPage.h"
#include "StoreTestTable.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kStorePagesNone = 0xFFFFFFFFu;

TEST(StoreBannerTest, EntryFlagsChooseBannerAndTarget) {
    struct Case {
        uint32_t flags;
        uint64_t features;
        uint32_t banner, target;
    };
    const Case cases[] = {
        {0, 0, 12, STORE_PRODUCT_NONE},
        {4, 0, 1, STORE_PRODUCT_NONE},
        {4 | 32, 0, 1, 73},  // the banner's first match and the target's differ
        {8, 0, 4, 61},
        {32, 0, 7, 73},
        {64, 0, 8, 76},
        {0x40000, 0, 20, 95},
        {256, 0, 10, 17},
        // Flag 256 with feature 0x20000: the next rules decide.
        {256 | 128, 0x20000, 9, 79},
        {256, 0x20000, 10, STORE_PRODUCT_NONE},
        {128, 0, 9, 79},
        {0x80000, 0, 21, 98},
        {512, 0, 11, 83},
        {1024, 0, 12, 87},
        {16384, 0, 16, STORE_PRODUCT_NONE},
        {32768, 0, 17, STORE_PRODUCT_NONE},
        {0x10000, 0, 18, STORE_PRODUCT_NONE},
        {0x20000, 0, 19, 92},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreBannerChoice(c.flags, c.features), c.banner) << std::hex << c.flags;
        EXPECT_EQ(StoreBannerTarget(c.flags, c.features), c.target) << std::hex << c.flags;
    }
}

TEST(StoreBannerTest, RowsSharedTextsAndCaptionTiles) {
    EXPECT_EQ(StoreBannerGet(0).picture, 337049u);
    EXPECT_EQ(StoreBannerGet(0).text, 0u);
    // 13-15 share their text; 16-18 share theirs and differ in title.
    EXPECT_EQ(StoreBannerGet(13).text, StoreBannerGet(15).text);
    EXPECT_EQ(StoreBannerGet(16).text, StoreBannerGet(18).text);
    EXPECT_NE(StoreBannerGet(16).title, StoreBannerGet(17).title);
    EXPECT_EQ(StoreBannerGet(14).colour, 0xFFFFBA00u);
    EXPECT_GT(StoreBannerGet(10).boxRight, 1.0f);
    EXPECT_EQ(StoreBannerGet(3).picture, 0u);
    for (uint32_t id : {2u, 3u, 22u}) EXPECT_EQ(StoreBannerHasLabel(id), 1u) << id;
    for (uint32_t id : {0u, 1u, 21u}) EXPECT_EQ(StoreBannerHasLabel(id), 0u) << id;
}

TEST(StoreStartTest, FeaturedListsAndPromotionTexts) {
    uint32_t count = 0;
    const uint32_t* list = StoreFeaturedLists(0, 0x10000, &count);
    ASSERT_EQ(count, 27u);
    EXPECT_EQ(list[0], 67u);
    EXPECT_EQ(list[26], 18u);
    list = StoreFeaturedLists(1, 4096 | 2048, &count);  // first match: 2048
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(std::vector<uint32_t>(list, list + 6),
              (std::vector<uint32_t>{87, 49, 50, 51, 52, 53}));
    list = StoreFeaturedLists(1, 0, &count);
    EXPECT_EQ(std::vector<uint32_t>(list, list + 6),
              (std::vector<uint32_t>{61, 58, 49, 87, 89, 19}));
    list = StoreFeaturedLists(1, 4096, &count);
    EXPECT_EQ(list[5], 100u);
    EXPECT_EQ(StorePromoText(7, 0), 75240u);
    EXPECT_EQ(StorePromoText(7, 3), 75242u);
    EXPECT_EQ(StorePromoText(13, 2), 63732u);
    EXPECT_EQ(StorePromoText(16, 1), 63735u);
    EXPECT_EQ(StorePromoText(4, 0), 0u);
}

TEST(StoreDetailsTest, DescriptionLinksByProductAndTerritory) {
    struct Case {
        uint32_t product, link, territory, page;
    };
    const Case cases[] = {
        {19, 1, 0, 48}, {19, 1, 2, 49}, {58, 2, 0, 41}, {58, 3, 0, 46}, {59, 2, 0, 42},
        {60, 3, 0, 45}, {61, 2, 0, 40}, {61, 3, 0, 0},  {62, 3, 0, 47}, {68, 2, 0, 50},
        {86, 2, 0, 50}, {90, 2, 0, 50}, {87, 2, 0, 51}, {89, 3, 0, 0},  {19, 2, 0, 0},
        {58, 4, 0, 0},  {58, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreDetailsLinkPage(c.product, c.link, c.territory), c.page)
            << c.product << " link " << c.link;
}

TEST(StoreDetailsTest, RefusalNotes) {
    uint32_t argument = 7;
    EXPECT_EQ(StoreDetailsNoteText(STORE_ADD_REFUSED, 19, &argument), 54242u);
    EXPECT_EQ(argument, 0u);
    EXPECT_EQ(StoreDetailsNoteText(STORE_ADD_CART_FULL, 19, &argument), 54242u);
    EXPECT_EQ(StoreDetailsNoteText(STORE_ADD_NEEDS_GAME, 19, &argument), 78980u);
    EXPECT_EQ(StoreDetailsNoteText(STORE_ADD_NEEDS_GAME1, 19, &argument), 57695u);
    struct Case {
        uint32_t product, argument;
    };
    for (const Case c : {Case{51, 32950}, Case{52, 51655}, Case{53, 71951}, Case{19, 82763}}) {
        EXPECT_EQ(StoreDetailsNoteText(STORE_ADD_NEEDS_GAME_OR_54, c.product, &argument), 78935u);
        EXPECT_EQ(argument, c.argument) << c.product;
    }
}

TEST(StoreGridTest, TileOrderAndPictureSizes) {
    // Keys of the order table: 18 before 63 before 31 (= 0 and 64 = 2) before 19.
    EXPECT_EQ(StoreTileOrderKey(18), 0u);
    EXPECT_EQ(StoreTileOrderKey(63), 1u);
    EXPECT_EQ(StoreTileOrderKey(31), 2u);
    EXPECT_EQ(StoreTileOrderKey(0), 2u);
    EXPECT_EQ(StoreTileOrderKey(19), 10u);
    EXPECT_EQ(StoreTileOrderKey(61), 11u);
    EXPECT_EQ(StoreTileOrderKey(20), 99u);
    EXPECT_EQ(StoreTileOrderKey(93), 47u);
    ASSERT_TRUE(StoreTest::Load());
    uint32_t size[2];
    StoreTilePictureSize(40, size);
    EXPECT_EQ(size[0], 185u);
    EXPECT_EQ(size[1], 256u);
    StoreTilePictureSize(54, size);
    EXPECT_EQ(size[0], 230u);
    EXPECT_EQ(size[1], 230u);
    StoreTilePictureSize(19, size);  // kind 0
    EXPECT_EQ(size[0], 256u);
    ConstTableReset();
}

// ---- Frames over the test store table -------------------------------------------------

// Offered: what the test says; the account's region 1, game 1 owned.
std::vector<uint32_t>& Offered() {
    static std::vector<uint32_t> o;
    return o;
}
const StoreAccountHooks kStorePagesAccount = {[](uint32_t) -> uint64_t { return 1; },
                                              [](uint32_t) -> uint64_t { return 0; },
                                              [](uint16_t) { return 0u; },
                                              [] { return 1u; },
                                              [] { return 0u; },
                                              [](uint32_t p) -> uint32_t {
                                                  for (uint32_t o : Offered())
                                                      if (o == p) return 1;
                                                  return 0;
                                              },
                                              nullptr};

// The store root's place: answers the cart query and the shop group query,
// keeps the store events it hears.
StoreCart& TheCart() {
    static StoreCart cart;
    return cart;
}
std::vector<uint32_t>& Notes() {
    static std::vector<uint32_t> n;
    return n;
}
std::vector<std::pair<uint32_t, uint32_t>>& Heard() {
    static std::vector<std::pair<uint32_t, uint32_t>> h;
    return h;
}
uint32_t pRootStandIn(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == StoreEvtGetCart && l) *reinterpret_cast<StoreCart**>(l) = &TheCart();
    if (msg->msgId == FR_MSG_CHILD_NOTIFY && w &&
        reinterpret_cast<const FrameNotify*>(w)->code >= 6)
        Notes().push_back(reinterpret_cast<const FrameNotify*>(w)->code);
    if (msg->msgId == StoreEvtShowGroup || msg->msgId == StoreEvtShowProduct)
        Heard().push_back({msg->msgId, uint32_t(w)});
    return FrDefProc(msg, w, l);
}

void pUpdate(float dt) { FrMsgBroadcastSystem(FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0); }

std::vector<uint32_t> pTiles(FrameId list) {
    std::vector<uint32_t> products;
    FrameId item = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
    while (item) {
        uint32_t p = kStorePagesNone;
        FrSendMsg(item, STORE_TILE_MSG_PRODUCT, 0, reinterpret_cast<FrWord>(&p));
        products.push_back(p);
        const uint32_t id = p;  // the tiles' child ids are their products
        item = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &item, nullptr);
    }
    return products;
}

class StorePagesTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        ASSERT_TRUE(StoreTest::Load());
        Offered().clear();
        Heard().clear();
        Notes().clear();
        TheCart() = StoreCart{};
        TheCart().broadcast = FrBroadcast;
        StoreSetHooksPart(&StoreHooks::account, &kStorePagesAccount);
        m_root = FrCreate(m_parent, 0, 4, pRootStandIn, 0, nullptr);
        FrSetPosition(m_root, FrPoint{0, 0}, FrSize{800, 600});
        for (uint32_t m : {uint32_t(StoreEvtGetCart), uint32_t(StoreEvtShowGroup),
                           uint32_t(StoreEvtShowProduct)})
            FrSubscribe(m_root, m);
    }
    void TearDown() override {
        if (FrIsValid(m_root)) FrDestroy(m_root);
        StoreFileReleaseAll();
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        ControlTextTest::TearDown();
        ConstTableReset();
    }
    FrameId m_root = 0;
};

TEST_F(StorePagesTest, GridFillsTheGroupsAvailableProductsInOrderAndSlidesIn) {
    // 8 is of region 2 (the account's is 1); 31 of region 1; 19 of every region; 50 is group 1.
    Offered() = {19, 8, 31, 50};
    const FrameId grid = FrCreate(m_root, 0x300, 0, CStoreProductGrid, 0, nullptr);
    FrSetPosition(grid, FrPoint{0, 0}, FrSize{290, 500});
    StoreGridView v{};
    ASSERT_EQ(StoreGridGetView(grid, &v), 1u);
    EXPECT_EQ(v.group, 2u);
    EXPECT_EQ(v.selected, kStorePagesNone);
    FrBroadcast(StoreEvtShopGroup, 0, 0);
    ASSERT_EQ(StoreGridGetView(grid, &v), 1u);
    EXPECT_EQ(v.group, 0u);
    // The first update finds the (empty) list out and refills it; the
    // slide then runs towards 1 with the critically damped step, T = 0.125 s.
    pUpdate(0.05f);
    EXPECT_EQ(pTiles(StoreGridGetList(grid)), (std::vector<uint32_t>{31, 19}));
    ASSERT_EQ(StoreGridGetView(grid, &v), 1u);
    EXPECT_EQ(v.target, 1.0f);
    EXPECT_EQ(v.value, 0.0f);
    // Values from the step computed apart in double precision (w = 16, x = 0.8,
    // e = 1 / 2.2053): 0.183797 / 5.804111, then 0.465405 / 5.263704, 0.683002.
    const double expected[3][2] = {{0.18379685610640872, 5.804111245465538},
                                   {0.46540503473313755, 5.2637042733968},
                                   {0.6830022413192961, 3.5802099803938328}};
    for (const auto& e : expected) {
        pUpdate(0.05f);
        ASSERT_EQ(StoreGridGetView(grid, &v), 1u);
        EXPECT_NEAR(v.value, e[0], 1e-5);
        EXPECT_NEAR(v.velocity, e[1], 1e-4);
    }
    // Group 1: the slide goes out first, then the list holds group 1 only.
    FrBroadcast(StoreEvtShopGroup, 1, 0);
    ASSERT_EQ(StoreGridGetView(grid, &v), 1u);
    EXPECT_EQ(v.target, 0.0f);
    for (int i = 0; i < 40 && v.target == 0; ++i) {
        pUpdate(0.05f);
        StoreGridGetView(grid, &v);
    }
    EXPECT_EQ(pTiles(StoreGridGetList(grid)), (std::vector<uint32_t>{50}));
}

TEST_F(StorePagesTest, TileClickShowsItsGroupThenItsProductAndSelectionFollows) {
    Offered() = {19, 31};
    const FrameId list = FrCreate(m_root, 0x300, 1, CtlFrameListProc, 0, nullptr);
    const FrameId a = CtlQuery65Args4(list, 0x300, 19, CStoreProductTile, 19);
    const FrameId b = CtlQuery65Args4(list, 0x300, 31, CStoreProductTile, 31);
    ASSERT_NE(a, 0u);
    FrameMouseMsg press{};
    FrMsgSendTop(a, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    const std::vector<std::pair<uint32_t, uint32_t>> heard = {{StoreEvtShowGroup, 0},
                                                              {StoreEvtShowProduct, 19}};
    EXPECT_EQ(Heard(), heard);
    // The shown product's tile carries the selection frame; the other none.
    EXPECT_NE(FrGetChild(a, 2), 0u);
    EXPECT_EQ(FrGetChild(b, 2), 0u);
    FrBroadcast(StoreEvtShowProduct, 31, 0);
    EXPECT_EQ(FrGetChild(a, 2), 0u);
    EXPECT_NE(FrGetChild(b, 2), 0u);
    // A right-button press does nothing.
    Heard().clear();
    press.button = 2;
    FrMsgSendTop(a, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(StorePagesTest, ProductPagePicksTheFirstAvailableProductAndSlidesPanes) {
    const FrameId page = FrCreate(m_root, 0x300, 18, CStoreProductPage, 0, nullptr);
    StoreProductPageView v{};
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.activePane, 2u);
    // Nobody answers the shop group: group 2, nothing shown.
    EXPECT_EQ(v.group, 2u);
    EXPECT_EQ(v.product, kStorePagesNone);
    // Nothing available: the list is pushed out, no product.
    FrBroadcast(StoreEvtShopGroup, 1, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.group, 1u);
    EXPECT_EQ(v.listTarget, 0.0f);
    EXPECT_EQ(v.product, kStorePagesNone);
    // Group 0's list order: 17, 66, 14, 65, 7, 8, ... 31: 8 (region 2) is
    // skipped, 31 is found before 19 (which group 0's list does not hold).
    Offered() = {8, 31, 19};
    FrSendMsg(page, STORE_PAGE_MSG_RESET, 0, 0);
    FrBroadcast(StoreEvtShopGroup, 0, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.product, 31u);
    EXPECT_EQ(v.listTarget, 1.0f);
    EXPECT_EQ(v.activePane, 1u);
    EXPECT_EQ(v.pane1Target, 1.0f);
    EXPECT_EQ(v.pane2Target, 0.0f);
    EXPECT_EQ(StoreDetailsGetProduct(StoreProductPageGetDetails(page, 1)), 31u);
    // The same product again does not slide; another one does.
    FrBroadcast(StoreEvtShowProduct, 31, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.activePane, 1u);
    FrBroadcast(StoreEvtShowProduct, 19, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.activePane, 2u);
    EXPECT_EQ(v.pane1Target, 0.0f);
    EXPECT_EQ(v.pane2Target, 1.0f);
    EXPECT_EQ(StoreDetailsGetProduct(StoreProductPageGetDetails(page, 2)), 19u);
    // Message 64 resets to no group; the same group then selects again.
    FrSendMsg(page, STORE_PAGE_MSG_RESET, 0, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.group, 2u);
    FrBroadcast(StoreEvtShopGroup, 0, 0);
    ASSERT_EQ(StoreProductPageGetView(page, &v), 1u);
    EXPECT_EQ(v.group, 0u);
}

TEST_F(StorePagesTest, DetailsAddButtonNoteAndPriceFollowTheLimit) {
    Offered() = {19, 20};
    const FrameId d = FrCreate(m_root, 0x300, 1, CStoreDetails, 0, nullptr);
    FrSendMsg(d, STORE_DETAILS_MSG_SHOW, 19, 0);
    ASSERT_EQ(StoreDetailsGetProduct(d), 19u);
    const FrameId add = FrGetChild(d, STORE_DETAILS_CHILD_ADD);
    const FrameId note = FrGetChild(d, STORE_DETAILS_CHILD_NOTE);
    const FrameId price = FrGetChild(d, STORE_DETAILS_CHILD_PRICE);
    EXPECT_TRUE(FrIsEnabled(add));
    EXPECT_FALSE(FrIsShown(note));
    EXPECT_TRUE(FrIsShown(price));
    // No product is on sale in this system: no pay-by-phone button.
    EXPECT_FALSE(FrIsShown(FrGetChild(d, STORE_DETAILS_CHILD_PHONE)));
    // The add button puts the product into the cart (limit 26: it stays addable)
    // and asks its parent for the flying picture.
    FrNotifyParent(add, 6, 0, 0);
    EXPECT_EQ(StoreCartCount(&TheCart(), 19), 1u);
    EXPECT_TRUE(FrIsEnabled(add));
    EXPECT_EQ(Notes(), std::vector<uint32_t>{6});
    // Product 20 has no buying rule: refused and not in the cart, so note
    // 54242, a disabled button and no price.
    FrSendMsg(d, STORE_DETAILS_MSG_SHOW, 20, 0);
    ASSERT_EQ(StoreCartCanAdd(&TheCart(), 20), uint32_t(STORE_ADD_REFUSED));
    EXPECT_FALSE(FrIsEnabled(add));
    EXPECT_TRUE(FrIsShown(note));
    EXPECT_FALSE(FrIsShown(price));
    Array<char16_t> shown;
    CtlTextGet(note, &shown);
    EXPECT_FALSE(shown.Empty());
    // Product 19 at its limit in the cart: refused, but no note.
    StoreCartSetQuantity(&TheCart(), 19, 26);
    FrSendMsg(d, STORE_DETAILS_MSG_SHOW, 19, 0);
    ASSERT_NE(StoreCartCanAdd(&TheCart(), 19), uint32_t(STORE_ADD_OK));
    EXPECT_FALSE(FrIsEnabled(add));
    EXPECT_FALSE(FrIsShown(note));
}

TEST_F(StorePagesTest, DetailsLinksOpenOnlyConfiguredPages) {
    Opened().clear();
    OsUrlSetLanguage(0);
    const FrameId listener = FrCreate(m_parent, 0, 7, UrlListener, 0, nullptr);
    FrSubscribe(listener, UI_EVENT_URL_OPEN);
    Offered() = {58, 19};
    const FrameId d = FrCreate(m_root, 0x300, 1, CStoreDetails, 0, nullptr);
    FrSendMsg(d, STORE_DETAILS_MSG_SHOW, 58, 0);
    const FrameId text = FrGetChild(d, STORE_DETAILS_CHILD_DESCRIPTION);
    for (uint32_t link : {2u, 3u, 9u}) FrNotifyParent(text, 7, link, 0);
    FrSendMsg(d, STORE_DETAILS_MSG_SHOW, 19, 0);
    FrNotifyParent(text, 7, 2, 0);  // product 19 has no second link
    // Product 58's links 2 and 3 are the pages 41 and 46.
    char page41[256] = {}, page46[256] = {};
    OsUrlBuild(41, sizeof(page41), page41);
    OsUrlBuild(46, sizeof(page46), page46);
    EXPECT_EQ(Opened(), (std::vector<std::string>{page41, page46}));
    FrDestroy(listener);
}

TEST_F(StorePagesTest, StartPageColumnsHoldTheAvailableFeaturedProducts) {
    // Group 0's featured list holds 31 and 8 (region 2, left out); group 1's
    // default list holds 61, 58 and 19.
    Offered() = {31, 8, 58, 19};
    const FrameId start = FrCreate(m_root, 0x300, 17, CStoreStartPage, 0, nullptr);
    FrSetPosition(start, FrPoint{0, 0}, FrSize{800, 600});
    const FrameId view = FrGetChild(start, STORE_START_CHILD_VIEW);
    ASSERT_NE(view, 0u);
    FrameId columns = 0;
    FrSendMsg(view, 0x7FFFFFFC, 0, reinterpret_cast<FrWord>(&columns));
    ASSERT_NE(columns, 0u);
    const FrameId col0 = FrGetChild(FrGetChild(columns, 0), STORE_COLUMN_CHILD_LIST);
    const FrameId col1 = FrGetChild(FrGetChild(columns, 1), STORE_COLUMN_CHILD_LIST);
    EXPECT_EQ(pTiles(col0), (std::vector<uint32_t>{31}));
    EXPECT_EQ(pTiles(col1), (std::vector<uint32_t>{58, 19}));
    // The banner of flags 0 is 12; without a target its click opens nothing.
    const FrameId banner = FrGetChild(start, STORE_START_CHILD_BANNER);
    ASSERT_NE(banner, 0u);
    FrameMouseMsg press{};
    FrMsgSendTop(banner, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    EXPECT_TRUE(Heard().empty());
    // With flag 8 the banner's click opens product 61 in its group (1).
    TheCart().entryFlags = 8;
    FrMsgSendTop(banner, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    const std::vector<std::pair<uint32_t, uint32_t>> heard = {{StoreEvtShowGroup, 1},
                                                              {StoreEvtShowProduct, 61}};
    EXPECT_EQ(Heard(), heard);
    // A heading's press opens its group.
    Heard().clear();
    FrMsgSendTop(FrGetChild(FrGetChild(columns, 0), STORE_COLUMN_CHILD_HEADING), FR_MSG_MOUSE_DOWN,
                 reinterpret_cast<FrWord>(&press), 0);
    EXPECT_EQ(Heard(), (std::vector<std::pair<uint32_t, uint32_t>>{{StoreEvtShowGroup, 0}}));
}

TEST_F(StorePagesTest, PromotionPageReturnsOnlyFromItsOfferArea) {
    const FrameId promo = FrCreate(m_root, 0x300, 15, CStorePromoPage, 0, nullptr);
    FrSetPosition(promo, FrPoint{0, 0}, FrSize{800, 600});
    Paint();
    FrPoint p{};
    FrSize s{};
    FrGetGeometry(FrGetChild(promo, STORE_PROMO_CHILD_OFFER), &p, &s, nullptr, nullptr);
    ASSERT_GT(s.width, 0.0f);
    ASSERT_GT(s.height, 0.0f);
    Notes().clear();
    FrameMouseMsg press{};
    press.x = p.x + s.width + 1;
    press.y = p.y;
    FrMsgSendTop(promo, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    EXPECT_TRUE(Notes().empty());
    press.x = p.x;  // left and bottom edges are inside
    FrMsgSendTop(promo, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    EXPECT_EQ(Notes(), std::vector<uint32_t>{6});
}

TEST_F(StorePagesTest, BannerTextBoxFollowsItsPictureFractions) {
    // Banner 10: box 0.41-1.16 of the picture's width (past its right edge),
    // the text ending 0.33 of its height below the picture's top. With the
    // 1024 x 256 picture centred in the screen's width and at the banner's top:
    // box left = centre offset + 419.84, width 768; text bottom = top - 84.48.
    const FrameId banner = FrCreate(m_root, 0x300, 0, CStorePromoBanner, 10, nullptr);
    FrSetPosition(banner, FrPoint{0, 0}, FrSize{1200, 300});
    Paint();
    // The root frame's width stands for the screen's (the banner's own without one).
    FrSize root{};
    FrGetGeometry(FrGetRoot(), nullptr, &root, nullptr, nullptr);
    if (root.width <= 0) root.width = 1200;
    FrPoint text{}, picture{};
    FrSize ts{}, ps{};
    FrGetGeometry(FrGetChild(banner, STORE_BANNER_CHILD_PICTURE), &picture, &ps, nullptr, nullptr);
    FrGetGeometry(FrGetChild(banner, STORE_BANNER_CHILD_TEXT), &text, &ts, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ps.width, 1024.0f);
    EXPECT_FLOAT_EQ(picture.x, (root.width - 1024) / 2);
    EXPECT_FLOAT_EQ(picture.y + ps.height, 300.0f);
    EXPECT_NEAR(text.x, (root.width - 1024) / 2 + 419.84f, 0.01f);
    EXPECT_NEAR(ts.width, 768.0f, 0.01f);
    EXPECT_NEAR(text.y, 300.0f - 84.48f, 0.01f);
    // The title sits above the text; no caption tile on banner 10.
    FrPoint title{};
    FrGetGeometry(FrGetChild(banner, STORE_BANNER_CHILD_TITLE), &title, nullptr, nullptr, nullptr);
    EXPECT_GT(title.y, text.y);
    EXPECT_EQ(FrGetChild(banner, STORE_BANNER_CHILD_LABEL), 0u);
    // A click notifies the banner id.
    FrameMouseMsg press{};
    FrMsgSendTop(banner, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&press), 0);
    EXPECT_EQ(Notes(), std::vector<uint32_t>{6});
}

// ---- Skill list -----------------------------------------------------------------------

class StoreSkillListTest : public StorePagesTest {
protected:
    // Store table and skill table in one file: skills 10-14 of chapter 0,
    // profession 1; 15 the same but hidden (flag 0x80000); 20 of chapter 0,
    // profession 2; 30 of chapter 1, profession 2 (elite).
    void SetUp() override {
        StorePagesTest::SetUp();
        ConstTableReset();
        std::vector<uint32_t> store;
        for (uint32_t p = 0; p < 100; ++p)
            for (uint32_t w :
                 {p, StoreTest::Group(p) | (StoreTest::Limit(p) << 8), StoreTest::Region(p),
                  40000 + p, 41000 + p, p >= 49 && p <= 53 ? 3u : 0u, 42000 + p, 0u, 0u, 0u, 0u})
                store.push_back(w);
        std::vector<uint32_t> skills(size_t(CONST_SKILL_COUNT) * CONST_SKILL_ROW_WORDS, 0);
        auto skill = [&](uint32_t id, uint32_t chapter, uint32_t profession, uint32_t flags) {
            uint32_t* row = &skills[size_t(id) * CONST_SKILL_ROW_WORDS];
            row[2] = chapter;      // byte 8
            row[10] = profession;  // byte 40
            row[12] = 1u << 24;    // byte 51: may stand in a template
            row[CONST_SKILL_WORD_FLAGS] = flags;
            row[CONST_SKILL_WORD_NAME] = 50000 + id;
        };
        for (uint32_t id = 10; id < 15; ++id) skill(id, 0, 1, 0);
        skill(15, 0, 1, 0x80000);
        skill(20, 0, 2, 0);
        skill(30, 1, 2, CONST_SKILL_FLAG_ELITE);
        std::vector<uint8_t> file = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
        StoreTest::Put32(&file, 8);
        StoreTest::Put32(&file, 1);
        StoreTest::Put32(&file, 1);
        auto chunk = [&](const char* id, uint32_t rowWords, const std::vector<uint32_t>& words) {
            file.insert(file.end(), id, id + 4);
            StoreTest::Put32(&file, uint32_t(8 + words.size() * 4));
            StoreTest::Put32(&file, rowWords);
            StoreTest::Put32(&file, uint32_t(words.size() / rowWords));
            for (uint32_t w : words) StoreTest::Put32(&file, w);
        };
        chunk("STOR", 11, store);
        chunk("SKIL", CONST_SKILL_ROW_WORDS, skills);
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    static void Name(FrameId list, uint32_t chapter, uint32_t profession, uint32_t skill,
                     const char16_t* name) {
        FrTextDecodedMsg m{(chapter << 24) | (profession << 16) | skill, name};
        FrMsgSendTop(list, FR_MSG_TEXT_DECODED, reinterpret_cast<FrWord>(&m), 0);
    }
    static std::vector<uint32_t> Row(FrameId items, uint32_t id) {
        uint32_t s[2] = {kStorePagesNone, kStorePagesNone};
        StoreSkillRowGet(CtlQuery69W(items, id), s);
        return {s[0], s[1]};
    }
};

TEST_F(StoreSkillListTest, FiveSkillsFillThreeRowsSortedOnceEveryNameArrived) {
    const FrameId list = FrCreate(m_root, 0x300, 9, CStoreSkillList, 0, nullptr);
    uint32_t counts[2] = {9, 9};
    FrSendMsg(list, STORE_SKILLS_MSG_FILL, 49, reinterpret_cast<FrWord>(counts));
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1],
              6u);  // five of profession 1 (the hidden one left out), one of profession 2
    const FrameId items = StoreSkillListGetItems(list);
    ASSERT_NE(items, 0u);
    // Items: header 0 (profession 0, hidden: no skills), header 1, rows 2-4,
    // header 5, row 6, headers 7-11 (professions 3-6... hidden).
    EXPECT_FALSE(CtlQuery72W(items, 0));
    EXPECT_TRUE(CtlQuery72W(items, 1));
    EXPECT_TRUE(CtlQuery72W(items, 5));
    EXPECT_FALSE(CtlQuery72W(items, 7));
    // Names out of order; the rows get the group only once its last name is in.
    Name(list, 0, 1, 10, u"Delta");
    Name(list, 0, 1, 11, u"Alpha");
    Name(list, 0, 1, 12, u"Echo");
    Name(list, 0, 1, 13, u"Charlie");
    EXPECT_EQ(Row(items, 2), (std::vector<uint32_t>{0, 0}));
    Name(list, 0, 1, 14, u"Bravo");
    EXPECT_EQ(Row(items, 2), (std::vector<uint32_t>{11, 14}));
    EXPECT_EQ(Row(items, 3), (std::vector<uint32_t>{13, 10}));
    EXPECT_EQ(Row(items, 4), (std::vector<uint32_t>{12, 0}));
    // A name for a skill the group does not hold changes nothing.
    Name(list, 0, 1, 99, u"Zulu");
    EXPECT_EQ(Row(items, 4), (std::vector<uint32_t>{12, 0}));
    FrDestroy(list);
}

TEST_F(StoreSkillListTest, ChapterProductsCountTheirChapterZeroSkillsApart) {
    const FrameId list = FrCreate(m_root, 0x300, 9, CStoreSkillList, 0, nullptr);
    uint32_t counts[2] = {};
    // Product 27: chapter 1 with chapter 0 skills, professions 0-6.
    FrSendMsg(list, STORE_SKILLS_MSG_FILL, 27, reinterpret_cast<FrWord>(counts));
    EXPECT_EQ(counts[0], 6u);  // 10-14 and 20
    EXPECT_EQ(counts[1], 1u);  // 30
    // A product the table does not hold: an empty list, zero counts.
    FrSendMsg(list, STORE_SKILLS_MSG_FILL, 19, reinterpret_cast<FrWord>(counts));
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_TRUE(CtlQuery71(StoreSkillListGetItems(list)));
    FrDestroy(list);
}

}  // namespace

namespace {

TEST(StoreDetailsPriceTest, RegularPriceOfADiscountedProduct) {
    ASSERT_TRUE(StoreTest::Load());
    StoreCart cart;
    cart.broadcast = [](uint32_t, FrWord, FrWord) {};
    // List prices in currency 1: 19 (item code 3) 4.99, 63 (40) 10.00, 17 (21) 4.95.
    GcCatalogRecord c{};
    c.second = 1;
    c.count = 3;
    const uint32_t codes[3] = {3, 40, 21};
    const float prices[3] = {4.99f, 10.0f, 4.95f};
    for (uint32_t k = 0; k < 3; ++k) {
        c.word[k] = codes[k];
        std::memcpy(&c.block1[1][k], &prices[k], 4);
    }
    StoreCatalogApply(&cart, &c);
    struct Case {
        uint32_t flags, product;
        float amount, regular;
    };
    // Regular prices of the sale prices (4.99 -> 9.99, 4.95 -> 9.95); product
    // 63 instead halves its amounts and shows its list price as the regular one.
    const Case cases[] = {{0, 19, 4.99f, 0}, {8192, 19, 4.99f, 9.99f}, {16, 63, 5.0f, 10.0f},
                          {0, 63, 10.0f, 0}, {16, 17, 4.95f, 9.95f},   {0, 17, 4.95f, 0}};
    for (const Case& k : cases) {
        cart.entryFlags = k.flags;
        const StorePriceRecord r = StoreDetailsPrice(&cart, k.product);
        EXPECT_EQ(r.currency, 1u);
        EXPECT_FLOAT_EQ(r.amount[1], k.amount) << k.product << " " << k.flags;
        EXPECT_FLOAT_EQ(r.regular, k.regular) << k.product << " " << k.flags;
    }
    StorePriceReset();
    ConstTableReset();
}

}  // namespace
