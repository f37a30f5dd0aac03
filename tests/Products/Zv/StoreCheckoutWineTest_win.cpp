// The store's checkout page on the real Direct3D 9 device under Wine's
// virtual display: the program's store hook opens the root, the opening and
// catalogue answers are posted as the server client posts them, a product
// goes into the cart and checkout opens, and frames are drawn on the device.
// The payment form sits at the page's lower left and the billing form at its
// lower right, each a column of (page width - line height) / 2 with the
// height of the taller form, the note a line above them, then the price
// summary at the right and the cart list filling the rest. The security
// code is drawn masked.

#include "Products/Zv/StoreHooksPart.h"
#include "UiWineRootFixture_win.h"

#include <cstring>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrText.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StoreTestTable.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kBorder = 0xFF2060C0u;
constexpr uint32_t kFileBorder = 200552;

uint32_t pGameStandIn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

using Fixture = UiWineRootTestOf<640, 480>;

class StoreCheckoutWineTest : public Fixture {
protected:
    void TearDown() override {
        StoreSetHooksPart(&StoreHooks::requests, nullptr);
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        StoreSetHooksPart(&StoreHooks::files, nullptr);
        StoreSetHooksPart(&StoreHooks::quote, nullptr);
        UiWineRootTestOf<640, 480>::TearDown();
        ConstTableReset();
    }
};

TEST_F(StoreCheckoutWineTest, TheFormsSitInTwoColumnsAndTheSecurityCodeIsDrawnMasked) {
    const std::vector<uint8_t> border = Tga([](uint32_t, uint32_t) { return kBorder; });
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, {{kFileBorder, border}}));
    ASSERT_TRUE(StoreTest::LoadWithCountries());
    static const StoreRequestHooks kRequests = {[](uint32_t) {}, [] {},   [] {},  nullptr,
                                                [] {},           nullptr, nullptr};
    StoreSetHooksPart(&StoreHooks::requests, &kRequests);
    static const StoreAccountHooks kAccount = {[](uint32_t) -> uint64_t { return 1; },
                                               [](uint32_t) -> uint64_t { return 0; },
                                               [](uint16_t) { return 0u; },
                                               [] { return 1u; },
                                               [] { return 0u; },
                                               nullptr,
                                               nullptr};
    StoreSetHooksPart(&StoreHooks::account, &kAccount);
    static const StoreFileHooks kFiles = {[](uint32_t, const uint32_t*, uint32_t) {},
                                          [](FileId, uint32_t, uint32_t*) -> HFile { return 0; },
                                          nullptr, nullptr, nullptr};
    StoreSetHooksPart(&StoreHooks::files, &kFiles);
    StoreSetHooksPart(&StoreHooks::quote, [](uint32_t, const uint32_t*, const uint32_t*) {});

    ZvUiInstall();
    ASSERT_NE(UiGameGetHooks().storeProc, nullptr) << "the game root has no store";
    const FrameId game = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 2, pGameStandIn, 0, nullptr);
    FrSetPosition(game, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId store =
        FrCreate(game, 64, UI_GAME_CHILD_STORE, UiGameGetHooks().storeProc, 0, nullptr);
    ASSERT_NE(store, 0u);
    const uint32_t opened[1] = {0};
    FrPlatformEventMsg open{{GC_EVENT_STORE_VALUE, 0, sizeof(opened)}, opened};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&open), 0);
    static GcCatalogRecord catalogue{};
    catalogue.second = 1;
    FrPlatformEventMsg cat{{GC_EVENT_STORE_CATALOG, 0, sizeof(catalogue)}, &catalogue};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&cat), 0);
    StoreRootView view{};
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    StoreCartAdd(const_cast<StoreCart*>(view.cart), 19);
    FrNotifyParent(FrGetChild(store, STORE_CHILD_NAV_BAR), STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
    ASSERT_EQ(StoreRootGetView(store, &view), 1u);
    ASSERT_EQ(view.state, uint32_t(StoreStateCheckout));
    const FrameId page = FrGetChild(store, STORE_CHILD_CHECKOUT);
    ASSERT_NE(page, 0u);

    // The layout forms are not in this archive: the page gets its place here.
    const FrSize screen = FrRectGetScreen();
    const float px = 60, py = 60, pw = screen.width - 120, ph = screen.height - 120;
    FrSetPosition(page, FrPoint{px, py}, FrSize{pw, ph});
    for (int i = 0; i < 24; ++i) DrawFrame();  // the page fades in

    const FrameId pay = FrGetChild(page, STORE_CHECKOUT_CHILD_PAYMENT);
    const FrameId bill = FrGetChild(page, STORE_CHECKOUT_CHILD_BILLING);
    const float line = FrGetFontHeight(page);
    const float column = (pw - 10 - line) / 2;
    const float hp = FrMeasure(pay, FrSize{column, 10000}).height;
    const float hb = FrMeasure(bill, FrSize{column, 10000}).height;
    const float h = hp > hb ? hp : hb;
    ASSERT_GT(h, 0.0f);
    ASSERT_LT(h, ph);
    // The frames' rectangles within the page's client area (which begins 5
    // units in, inside its decoration's margins).
    const float cw = pw - 10;
    auto rect = [](FrameId f) {
        FrPoint p{};
        FrSize z{};
        FrGetGeometry(f, &p, &z, nullptr, nullptr);
        return std::vector<float>{p.x, p.y, z.width, z.height};
    };
    EXPECT_EQ(rect(pay), (std::vector<float>{0, 0, column, h}));
    EXPECT_EQ(rect(bill), (std::vector<float>{cw - column, 0, column, h}));
    const FrameId note = FrGetChild(page, STORE_CHECKOUT_CHILD_NOTE);
    const float noteH = FrMeasure(note, FrSize{cw, 10000}).height;
    EXPECT_EQ(rect(note), (std::vector<float>{0, h + line, cw, noteH}));
    const FrameId summary = FrGetChild(page, STORE_CHECKOUT_CHILD_SUMMARY);
    const float top = h + line + noteH + line;
    const FrSize s = FrMeasure(summary, FrSize{column, ph - 10 - top});
    EXPECT_EQ(rect(summary), (std::vector<float>{cw - s.width, top, s.width, s.height}));
    EXPECT_EQ(rect(FrGetChild(page, STORE_CHECKOUT_CHILD_CART)),
              (std::vector<float>{0, top, cw - s.width - line, ph - 10 - top}));

    // The security code's edit masks what is typed.
    const FrameId security = FrGetChild(FrGetChild(pay, STORE_PAY_SECURITY), 0);
    EXPECT_TRUE(FrTestStyle(security, CTLEDIT_STYLE_PASSWORD));

    // Drawn on the device, a masked code shows the same marks for any digits
    // (and not nothing), where the holder's field shows the digits themselves.
    const FrameId reader = ReadEveryFrame();
    auto drawn = [&](uint32_t field, const char16_t* text) {
        const FrameId f = FrGetChild(pay, field);
        CtlEditSetText(f, text);
        for (int i = 0; i < 4; ++i) DrawFrame();
        FrPoint at{};
        FrSize z{};
        FrGetGeometry(f, &at, &z, nullptr, nullptr);
        const FrPoint lo = FrMapPoint(f, FrPoint{0, 0}, 0);
        const float step = FrRectGetScreen().width / kWidth;
        std::vector<uint32_t> out;
        for (float y = lo.y + step / 2; y < lo.y + z.height; y += step)
            for (float x = lo.x + step / 2; x < lo.x + z.width; x += step)
                out.push_back(Pixel(x, y));
        return out;
    };
    const std::vector<uint32_t> code111 = drawn(STORE_PAY_SECURITY, u"111");
    const std::vector<uint32_t> code888 = drawn(STORE_PAY_SECURITY, u"888");
    const std::vector<uint32_t> codeNone = drawn(STORE_PAY_SECURITY, u"");
    ASSERT_FALSE(code111.empty());
    EXPECT_TRUE(code111 == code888) << "the digits show through the mask";
    EXPECT_FALSE(code111 == codeNone) << "no marks drawn for the typed code";
    EXPECT_FALSE(drawn(STORE_PAY_HOLDER, u"111") == drawn(STORE_PAY_HOLDER, u"888"))
        << "the holder's field draws no text at all";
    FrDestroy(reader);
    FrDestroy(store);
}

}  // namespace
