// The promotion panel: the promotion the entitlements select, its texts by
// mode, the store link, bad records, and the view's notice events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Win/GmPromotion.h"
#include "client/game/AcctCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"

namespace {

// Counts store events whose first word is 1. It is global because a frame procedure has no other
// way to reach the test, and SetUp resets it.
uint32_t g_promoStoreEvents = 0;
uint32_t PromoListenerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_PROMOTION_EVENT_STORE && w == 1) ++g_promoStoreEvents;
    return FrDefProc(msg, w, l);
}

// The time texts with their first number: enough to tell seconds from hours.
ConstEncodedText PromoEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    // With no parameters the number is 0, so params is not read when count is 0.
    return TextEncodeFmt(textId, TEXT_PARAM_NUM1, count ? params[0].number : 0, TEXT_PARAM_END);
}

// Joins the parts from left to right with TextConcat, as encoded texts rather than plain
// characters. At least one part is needed, because parts[0] is read unchecked.
std::u16string PromoJoin(const std::vector<std::u16string>& parts) {
    std::u16string all = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) all = TextConcat(all.c_str(), parts[i].c_str());
    return all;
}

// Loads a small constant table and sets the account's entitlements by hand, so the picked
// promotion and its texts follow from the numbers in SetUp.
class GmPromotionTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // Account data and tables are global, so anything an earlier test left is dropped before
        // this table is loaded.
        GcAccountShutdown();
        ConstTableReset();
        // Account row 2: text 1000, number 75; products: 79 -> 2000, 80 -> 2200, 131 -> 2100.
        TableChunk rows = ZeroTable("ACCT", 2, 10);
        // ACCT records are two words long, so row 2 starts at word 2 * 2 = 4: its text there, its
        // number in word 5. ACPR records are one word long, so the promotion number is the index
        // itself.
        rows.words[4] = 1000;
        rows.words[5] = 75;
        TableChunk products = ZeroTable("ACPR", 1, 256);
        products.words[79] = 2000;
        products.words[80] = 2200;
        products.words[131] = 2100;
        const std::vector<uint8_t> file = MakeTableFile({rows, products});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        g_promoStoreEvents = 0;
        // Time texts come from PromoEncode, so the expected ones can be built with TextEncodeFmt
        // from a text id and one number.
        const ConstTextServices text{PromoEncode, nullptr};
        ConstTextSetServices(&text);
    }
    void TearDown() override {
        ConstTextSetServices(nullptr);
        GcAccountShutdown();
        AcctCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Replaces the account's entitlements with these ids. An empty list passes a count of 0, which
    // is the case of an account that holds none.
    static void Entitle(const std::vector<uint16_t>& ids) {
        std::vector<GcEntitlement> e;
        for (uint16_t id : ids) e.push_back({id, 1});
        GcAccountSetAccess(1, 1, e.data(), uint32_t(e.size()));
    }
    // Encodes the panel's text for row 2, the one row SetUp fills. The result is copied into a
    // string before the local array goes away.
    static std::u16string Text(uint32_t promotion, uint32_t mode, uint32_t remaining,
                               uint32_t flag = 0) {
        Array<char16_t> t;
        GmPromotionText(&t, promotion, mode, 2, remaining, 0, flag);
        return t.Data();
    }
};

TEST_F(GmPromotionTest, TheFirstHeldFeatureSelectsThePromotion) {
    struct Case {
        std::vector<uint16_t> entitlements;
        uint32_t promotion;
    } cases[] = {
        {{68, 75}, 79},  // feature 68 (promotion 79) comes before 75 (86)
        {{86}, 97},
        {{66, 87}, 131},  // outside 67-86: the default texts
        {{}, 131},
    };
    // In these cases the promotion is the feature plus 11: 68 gives 79 and 86 gives 97. 66 and 87
    // lie just outside the range on either side and fall back to 131.
    for (const Case& c : cases) {
        Entitle(c.entitlements);
        EXPECT_EQ(GmPromotionPick(), c.promotion) << c.entitlements.size();
    }
}

TEST_F(GmPromotionTest, TextsByModeAndPromotion) {
    const std::u16string rowText = TextEncodeId(1000);
    // The products table maps promotion 79 to text 2000 and the default 131 to 2100.
    const std::u16string product79 = TextEncodeId(2000), product131 = TextEncodeId(2100);
    // Mode 0, promotion 79: title 82405 {1 = 75, 10 = row, 11 = product}, then 82767 {1 = 345011}.
    EXPECT_EQ(
        Text(79, GM_PROMOTION_PLAIN, 0),
        PromoJoin({TextEncodeFmt(82405, TEXT_PARAM_NUM1, 75, TEXT_PARAM_TEXT1, rowText.c_str(),
                                 TEXT_PARAM_TEXT2, product79.c_str(), TEXT_PARAM_END),
                   TextEncodeFmt(82767, TEXT_PARAM_NUM1, 345011, TEXT_PARAM_END)}));
    // Mode 0 with the default texts: title 81955 alone.
    EXPECT_EQ(
        Text(131, GM_PROMOTION_PLAIN, 0),
        std::u16string(TextEncodeFmt(81955, TEXT_PARAM_NUM1, 75, TEXT_PARAM_TEXT1, rowText.c_str(),
                                     TEXT_PARAM_TEXT2, product131.c_str(), TEXT_PARAM_END)));
    // Mode 2: 59 s left count in seconds, 3600 s in whole hours; then 82406 and 82765.
    for (const uint32_t left : {59u, 3600u}) {
        // Seconds: text 1635 {1 = 59}; whole hours: text 59835 {1 = 1}.
        const std::u16string time = left < 60
                                        ? TextEncodeFmt(1635, TEXT_PARAM_NUM1, 59, TEXT_PARAM_END)
                                        : TextEncodeFmt(59835, TEXT_PARAM_NUM1, 1, TEXT_PARAM_END);
        // In a countdown the time takes the title's second text parameter, which holds the product
        // in mode 0; the product moves to text 82406. 3600 s gives 3600 / 3600 = 1 hour, while 59
        // s stays below a minute and is shown as 59.
        EXPECT_EQ(
            Text(131, GM_PROMOTION_COUNTDOWN, left),
            PromoJoin({TextEncodeFmt(81954, TEXT_PARAM_NUM1, 75, TEXT_PARAM_TEXT1, rowText.c_str(),
                                     TEXT_PARAM_TEXT2, time.c_str(), TEXT_PARAM_END),
                       TextEncodeFmt(82406, TEXT_PARAM_TEXT1, product131.c_str(), TEXT_PARAM_END),
                       TextEncodeId(82765)}))
            << left;
    }
}

TEST_F(GmPromotionTest, TheStoreLinkBroadcastsAndCloses) {
    const FrameId listener = FrCreate(m_parent, 0, 9, PromoListenerProc, 0, nullptr);
    FrSubscribe(listener, GM_PROMOTION_EVENT_STORE);
    // Plain mode is given only the row. Countdown mode takes three words, the row first and the
    // remaining time second.
    const uint32_t data[1] = {2};
    const GmPromotionCreate create{GM_PROMOTION_PLAIN, data};
    const FrameId panel =
        FrCreate(m_parent, 816, 268, GmPromotionProc, reinterpret_cast<FrWord>(&create), nullptr);
    const FrameId text = FrGetChild(panel, 0);
    ASSERT_NE(text, 0u);
    // The text child reports its link to the panel with code 7 and word 1. The panel broadcasts
    // the store event and closes within this call, so it needs no FrDestroy.
    FrNotifyParent(text, 7, 1, 0);
    EXPECT_EQ(g_promoStoreEvents, 1u);
    EXPECT_FALSE(FrIsValid(panel));
    // A row the constants lack closes the panel unseen.
    const uint32_t bad[3] = {12, 30, 0};
    const GmPromotionCreate badCreate{GM_PROMOTION_COUNTDOWN, bad};
    const FrameId refused = FrCreate(m_parent, 800, 268, GmPromotionProc,
                                     reinterpret_cast<FrWord>(&badCreate), nullptr);
    // The panel is checked after a timer tick, because the refusal need not have closed it by the
    // time FrCreate returns.
    FrTimerTick(0.1f);
    EXPECT_FALSE(FrIsValid(refused));
    FrDestroy(listener);
}

TEST_F(GmPromotionTest, TheViewsNoticeEventsReplaceTheNotice) {
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    // The view makes its popup from the registered procedure, so this has to come before the
    // events. The registration outlives the view and is taken back at the end.
    GmViewSetPopupProc(GM_POPUP_PROMOTION, GmPromotionProc);
    const uint32_t plain[1] = {2};
    EXPECT_TRUE(GmViewShellEvent(view, 0x10000142, reinterpret_cast<FrWord>(plain), 0));
    const FrameId first = FrGetChild(view, 268);
    ASSERT_NE(first, 0u);
    // All bits of 816 must be set. 816 is 800 + 16, and the countdown below has 800 without the
    // 16.
    EXPECT_TRUE(FrTestStyle(first, 816) == 816);
    // Mode 0 centres a 350 x 128 area on the screen.
    FrSize root{}, size{};
    FrPoint pos{};
    // Positions are worked out here; the geometry read below would otherwise not reflect the new
    // panel.
    FrRectUpdateAll();
    FrGetGeometry(0, nullptr, &root, nullptr, nullptr);
    FrGetGeometry(first, &pos, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 350);
    // Equal space is left on both sides: on a root 800 wide, x is (800 - 350) / 2 = 225.
    EXPECT_FLOAT_EQ(pos.x, (root.width - 350) / 2);
    const uint32_t countdown[3] = {2, 100, 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x10000144, reinterpret_cast<FrWord>(countdown), 0));
    // Both notices use child id 268, so the old one has to be gone before the id can lead to the
    // new one.
    EXPECT_FALSE(FrIsValid(first));
    const FrameId second = FrGetChild(view, 268);
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(FrTestStyle(second, 800) == 800);
    EXPECT_FALSE(FrTestStyle(second, 16));
    Decode();
    GmViewSetPopupProc(GM_POPUP_PROMOTION, nullptr);
    FrDestroy(view);
}

// A countdown panel is placed before its text is decoded: once the text
// arrives it grows to hold it, its upper edge still 198 units above the
// screen's lower edge and 25 from the left.
class GmPromotionFitTest : public GmPromotionTest {
protected:
    void SetUp() override { GmPromotionTest::SetUp(); }
    // The text file arrives after the panel is made, as the archive's does.
    static void Arrive() {
        // The index is the text id, and ids not set below decode to nothing.
        std::vector<std::u16string> strings(kIds, u"");
        strings[81954] = u"%num1% percent off, ending soon: a long line that wraps.";
        strings[82406] = u" Waits for you.";
        strings[82765] = u" Open the store";
        Strings(strings);
    }
    // One text file that holds every id up to the panel's texts.
    uint32_t StringsPerFile() const override { return kIds; }
    // Has to be above the highest id used, 82765. Arrive and StringsPerFile share it, so the
    // strings always fill exactly one file.
    static constexpr uint32_t kIds = 82800;
};

TEST_F(GmPromotionFitTest, ACountdownGrowsToItsTextAndKeepsItsUpperEdge) {
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    GmViewSetPopupProc(GM_POPUP_PROMOTION, GmPromotionProc);
    const uint32_t countdown[3] = {2, 100, 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x10000144, reinterpret_cast<FrWord>(countdown), 0));
    const FrameId panel = FrGetChild(view, 268);
    ASSERT_NE(panel, 0u);
    FrSize size{};
    FrPoint pos{};
    FrRectUpdateAll();
    FrGetGeometry(panel, &pos, &size, nullptr, nullptr);
    // y grows upward from the screen's lower edge, so the upper edge is pos.y plus the height.
    EXPECT_FLOAT_EQ(pos.y + size.height, 198);
    // Height while the text is still undecoded, the base for measuring the growth.
    const float before = size.height;
    Arrive();
    Decode();
    FrRectUpdateAll();
    FrGetGeometry(panel, &pos, &size, nullptr, nullptr);
    EXPECT_GE(size.height, before + 16);  // at least a line of the 8 x 16 font
    // The sum is unchanged only if pos.y falls by as much as the height grows: 16 units more
    // height means pos.y 16 lower.
    EXPECT_FLOAT_EQ(pos.y + size.height, 198);
    EXPECT_FLOAT_EQ(pos.x, 25);
    GmViewSetPopupProc(GM_POPUP_PROMOTION, nullptr);
    FrDestroy(view);
}

}  // namespace
