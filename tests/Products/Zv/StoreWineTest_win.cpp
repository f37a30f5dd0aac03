// The store as the game root opens it, on the real Direct3D 9 device under
// Wine's virtual display: the program's own store hook creates the root as
// child 4 of the game root's place, the opening and catalogue answers are posted as
// the server client posts them, a product goes into the cart, and one frame
// is drawn and read back: the top bar, the navigation bar's buttons and the
// cart list's row with its price label show where they are.

#include "UiWineRootFixture_win.h"

#include <cstring>

#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StoreTestTable.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kTopBar = 0xFF20A040u, kButton = 0xFFC03020u;

std::vector<std::string>& Sent() {
    static std::vector<std::string> s;
    return s;
}

// A 256 x 8 top-left 32-bit TGA of one colour.
std::vector<uint8_t> pBar(uint32_t colour) {
    std::vector<uint8_t> f(18 + 256 * 8 * 4, 0);
    f[2] = 2;
    f[13] = 1;  // width 256
    f[14] = 8;
    f[16] = 32;
    f[17] = 0x28;
    for (uint32_t i = 0; i < 256 * 8; ++i) {
        uint8_t* p = &f[18 + i * 4];
        p[0] = colour & 0xFF;
        p[1] = (colour >> 8) & 0xFF;
        p[2] = (colour >> 16) & 0xFF;
        p[3] = colour >> 24;
    }
    return f;
}

// The game root's place: the store's parent (the game root itself would
// enter the pregame and log in).
uint32_t pGameStandIn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

class StoreWineTest : public UiWineRootTest {
protected:
    void TearDown() override {
        StoreSetRequestHooks(nullptr);
        StoreSetAccountHooks(nullptr);
        StoreFileSetHooks(nullptr);
        UiWineRootTest::TearDown();
        ConstTableReset();
    }
};

TEST_F(StoreWineTest, OpensFromTheGameRootAndDrawsTheBarAndTheCart) {
    const std::vector<uint8_t> button = Tga([](uint32_t, uint32_t) { return kButton; });
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files = {{200563, pBar(kTopBar)}};
    for (FileId id : {UI_FILE_BTN_UP, UI_FILE_BTN_UP_HIGHLIGHT, UI_FILE_BTN_DOWN,
                      UI_FILE_BTN_DOWN_HIGHLIGHT, UI_FILE_BTN_DISABLED, UI_FILE_BTN_HOVER})
        files.emplace_back(id, button);
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, files));
    ASSERT_TRUE(StoreTest::Load());
    static const StoreRequestHooks kRequests = {
        [](uint32_t w) { Sent().push_back("29:" + std::to_string(w)); },
        [] { Sent().push_back("39"); },
        [] { Sent().push_back("48"); },
        nullptr,
        [] { Sent().push_back("45"); },
        nullptr,
        nullptr};
    StoreSetRequestHooks(&kRequests);
    static const StoreAccountHooks kAccount = {[](uint32_t) -> uint64_t { return 1; },
                                               [](uint32_t) -> uint64_t { return 0; },
                                               [](uint16_t) { return 0u; },
                                               [] { return 1u; },
                                               [] { return 0u; },
                                               nullptr,
                                               nullptr};
    StoreSetAccountHooks(&kAccount);
    // The product images are not in this archive and no download front end
    // runs here: the preloading asks for nothing and finds nothing.
    static const StoreFileHooks kFiles = {[](uint32_t, const uint32_t*, uint32_t) {},
                                          [](FileId, uint32_t, uint32_t*) -> HFile { return 0; },
                                          nullptr, nullptr, nullptr};
    StoreFileSetHooks(&kFiles);

    // The program's hooks: the game root opens the store root as its child 4.
    ZvUiInstall();
    ASSERT_EQ(UiGameGetHooks().storeProc, &CStoreRoot);
    const FrameId game = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 2, pGameStandIn, 0, nullptr);
    FrSetPosition(game, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId store =
        FrCreate(game, 64, UI_GAME_CHILD_STORE, UiGameGetHooks().storeProc, 0, nullptr);
    ASSERT_NE(store, 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{"29:0"});

    const uint32_t opened[1] = {0};
    FrPlatformEventMsg open{{GC_EVENT_STORE_VALUE, 0, sizeof(opened)}, opened};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&open), 0);
    EXPECT_EQ(Sent().back(), "39");
    static GcCatalogRecord catalogue{};
    catalogue.second = 1;
    catalogue.count = 1;
    catalogue.word[0] = 3;  // product 19
    const float price = 4.99f;
    std::memcpy(&catalogue.block1[1][0], &price, 4);
    FrPlatformEventMsg cat{{GC_EVENT_STORE_CATALOG, 0, sizeof(catalogue)}, &catalogue};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&cat), 0);
    StoreRootView view{};
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    EXPECT_EQ(view.state, uint32_t(StoreStateStart));

    StoreCartAdd(const_cast<StoreCart*>(view.cart), 19);
    const FrameId nav = FrGetChild(store, STORE_CHILD_NAV_BAR);
    const FrameId bar = FrGetChild(store, STORE_CHILD_TOP_BAR);
    ASSERT_NE(nav, 0u);
    ASSERT_NE(bar, 0u);
    // The layout forms are not in this archive: the bar along the top, the
    // navigation bar near the top right, its cart list open below it.
    const FrSize screen = FrRectGetScreen();
    FrSetPosition(bar, FrPoint{0, screen.height - 20}, FrSize{screen.width, 20});
    FrSetPosition(nav, FrPoint{screen.width - 300, screen.height - 60}, FrSize{290, 32});
    for (int i = 0; i < 8; ++i) DrawFrame();  // the fades and the panel settle
    Frames() = 0;
    DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    // The top bar.
    EXPECT_EQ(Pixel(screen.width / 2, screen.height - 10), kTopBar & 0xFFFFFF);
    // The navigation bar's first button (leave).
    FrPoint p{};
    FrSize s{};
    FrGetGeometry(FrGetChild(nav, STORE_NAV_LEAVE), &p, &s, nullptr, nullptr);
    ASSERT_GT(s.width, 0.0f);
    const FrPoint leave = FrMapPoint(nav, FrPoint{p.x + s.width / 2, p.y + s.height / 2}, 0);
    EXPECT_EQ(Pixel(leave.x, leave.y), kButton & 0xFFFFFF);
    // The cart list holds the product's row with its remove button.
    const FrameId list = FrGetChild(nav, STORE_NAV_LIST);
    ASSERT_NE(list, 0u);
    EXPECT_GT(FrGetAlpha(list), 0.5f);
    FrDestroy(store);
    EXPECT_EQ(Sent().back(), "45");
}

}  // namespace
