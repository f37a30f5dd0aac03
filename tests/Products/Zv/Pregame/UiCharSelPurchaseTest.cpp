// The purchase panel's offer table, the texts and pictures its offer flags
// choose, and the panel frame before and after its flags arrive.
#include <gtest/gtest.h>

#include <map>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiCharSelPurchase.h"
#include "client/net/GcAccount.h"

namespace {

std::map<uint16_t, uint32_t>& Held() {
    static std::map<uint16_t, uint32_t> held;
    return held;
}
uint32_t HeldCount(uint16_t id) {
    auto it = Held().find(id);
    return it == Held().end() ? 0 : it->second;
}

uint32_t Offer(uint64_t access, uint64_t features, std::map<uint16_t, uint32_t> held) {
    Held() = std::move(held);
    const UiChBuyAccount a{access, features, HeldCount};
    return UiChBuyChooseOffer(&a);
}

// First matching row wins, read in table order.
TEST(UiChBuyOffer, TableOrder) {
    const uint64_t all = 0x7, feat = 0x20000 | 0x200000000ull | 0x3f80;
    // Owns everything and holds every listed entitlement: nothing to offer.
    EXPECT_EQ(
        Offer(all, feat,
              {{91, 2}, {90, 2}, {93, 1}, {1, 5}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1}}),
        100u);
    // Row 0: access bit 1 clear and a feature of 0x3f80 missing.
    EXPECT_EQ(Offer(0, 0, {}), 31u);
    // Row 0 needs both; with the features it falls to row 1 (bit 4 clear).
    EXPECT_EQ(Offer(0, 0x3f80, {}), 14u);
    EXPECT_EQ(Offer(0x5, 0, {}), 7u);  // bit 2 clear
    EXPECT_EQ(Offer(all, 0, {}), 17u);
    EXPECT_EQ(Offer(all, 0x20000, {}), 87u);
    EXPECT_EQ(Offer(all, 0x20000, {{91, 2}}), 61u);
    EXPECT_EQ(Offer(all, 0x20000, {{91, 1}}), 87u);  // held once is not enough
    EXPECT_EQ(Offer(all, 0x20000, {{91, 2}, {90, 2}, {93, 1}}), 19u);
    EXPECT_EQ(Offer(all, 0x20000, {{91, 2}, {90, 2}, {93, 1}, {1, 5}}), 56u);
    EXPECT_EQ(Offer(all, 0x20000 | 0x200000000ull, {{91, 2}, {90, 2}, {93, 1}, {1, 5}}), 49u);
    // Rows 27 and on: one of 28, 15, 17, 18 skips 49; 29 or 15 skips 50.
    EXPECT_EQ(Offer(all, 0x20000 | 0x200000000ull, {{91, 2}, {90, 2}, {93, 1}, {1, 5}, {28, 1}}),
              50u);
    EXPECT_EQ(
        Offer(all, 0x20000 | 0x200000000ull, {{91, 2}, {90, 2}, {93, 1}, {1, 5}, {28, 1}, {15, 1}}),
        51u);
    // Entitlement 27 alone opens rows 28, 30, 32, 34 without access 0x1.
    EXPECT_EQ(Offer(0x6, 0x3f80 | 0x20000 | 0x200000000ull,
                    {{91, 2}, {90, 2}, {93, 1}, {1, 5}, {17, 1}, {27, 1}}),
              50u);
}

TEST(UiChBuyOffer, TextsByFlagAndOffer) {
    uint32_t a = 0, b = 0;
    UiChBuyOfferTexts(100, &a, &b);
    EXPECT_EQ(a, 33141u);
    EXPECT_EQ(b, 0u);
    UiChBuyOfferTexts(87, &a, &b);
    EXPECT_EQ(a, 82397u);
    EXPECT_EQ(b, 94065u);
    UiChBuyOfferTexts(52, &a, &b);
    EXPECT_EQ(a, 82393u);
    EXPECT_EQ(b, 82396u);
    struct Case {
        uint32_t flags;
        uint64_t features;
        uint32_t first, second;
    };
    const Case cases[] = {
        {0x4 | 0x20, 0, 78771, 78769},
        {0x100 | 0x80 | 0x80000, 0, 92305, 1},
        {0x100 | 0x80 | 0x80000, 0x20000, 92301, 1},
        {0x100 | 0x80000, 0x20000, 97847, 1},
        {0x100, 0x20000, 92305, 1},
        {0x1000, 0, 1, 88094},
        {0x8000, 0, 94707, 94706},
        {0x20000, 0, 96311, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(UiChBuyFlagTexts(c.flags, c.features, &a, &b), 1u) << c.flags;
        EXPECT_EQ(a, c.first) << c.flags;
        EXPECT_EQ(b, c.second) << c.flags;
    }
    EXPECT_EQ(UiChBuyFlagTexts(0, 0, &a, &b), 0u);
    EXPECT_EQ(UiChBuyFlagTexts(0x1, 0, &a, &b), 0u);
}

TEST(UiChBuyOffer, Pictures) {
    struct Case {
        uint32_t flags;
        uint64_t features;
        uint32_t offerIn, offerOut, file, tex, ox, w;
    };
    const Case cases[] = {
        {0x4, 0, 100, 100, 347724, 512, 249, 263},
        {0x40, 0, 100, 100, 361131, 256, 6, 244},
        {0x100 | 0x80, 0, 17, 17, 353692, 256, 6, 244},
        {0x100 | 0x80, 0x20000, 17, 17, 368342, 256, 6, 244},
        {0x4000, 0, 100, 100, 369579, 256, 6, 244},
        {0x10000, 0, 100, 100, 369573, 256, 6, 244},
        // 0x800 makes it offer 87: its picture and margin 6 from then on.
        {0x800, 0, 31, 87, 369091, 256, 6, 244},
        {0x2000, 0, 31, 61, 350610, 256, 48, 160},
        // No flag: the offer's own picture (offer 100: margin 20).
        {0, 0, 100, 100, 344384, 256, 20, 216},
        {0, 0, 7, 7, 344374, 256, 48, 160},
    };
    for (const Case& c : cases) {
        uint32_t offer = c.offerIn;
        UiChBuyPicture p{};
        ASSERT_EQ(UiChBuyGetPicture(c.flags, c.features, &offer, &p), 1u) << c.flags;
        EXPECT_EQ(offer, c.offerOut) << c.flags;
        EXPECT_EQ(p.file, c.file) << c.flags;
        EXPECT_EQ(p.texSize, c.tex) << c.flags;
        EXPECT_EQ(p.origin[0], c.ox) << c.flags;
        EXPECT_EQ(p.size[0], c.w) << c.flags;
    }
    uint32_t offer = 100;
    UiChBuyPicture p{};
    EXPECT_EQ(UiChBuyGetPicture(UI_CHBUY_NO_FLAGS, 0, &offer, &p), 0u);
}

class UiChPurchasePanelTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        GcAccountShutdown();
    }
    void TearDown() override {
        GcAccountShutdown();
        ControlTextTest::TearDown();
    }
    static void Measure(FrameId panel, float size[2]) {
        size[0] = size[1] = 0;
        FrameMeasureMsg m{1000, 1000, size};
        FrMsgSendTop(panel, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    }
};

// Before its flags the panel keeps the default size; flags 0 give the
// picture of its offer (an account without access: offer 31, margin 48, so
// 160 x 256), flag 0x4 263 x 392.
TEST_F(UiChPurchasePanelTest, SizeFollowsTheFlags) {
    const FrameId panel = FrCreate(m_parent, 0, 9, UiChPurchaseProc, 0, u"Purchase");
    ASSERT_NE(FrGetChild(panel, 0), 0u);
    float size[2];
    Measure(panel, size);
    EXPECT_NE(size[0], 160.0f);
    FrSendMsg(panel, UI_CHBUY_MSG_SET_FLAGS, 0, 0);
    Measure(panel, size);
    EXPECT_EQ(size[0], 160.0f);
    EXPECT_EQ(size[1], 256.0f);
    FrSendMsg(panel, UI_CHBUY_MSG_SET_FLAGS, 0x4, 0);
    Measure(panel, size);
    EXPECT_EQ(size[0], 263.0f);
    EXPECT_EQ(size[1], 392.0f);
    FrDestroy(panel);
}

}  // namespace
