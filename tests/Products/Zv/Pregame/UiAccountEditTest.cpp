// The account management window: its first state by style and account type,
// the topic buttons and "BtnNext", and the content page's lists for
// accounts set up through the server client's own account state.
#include <gtest/gtest.h>

#include "ActFixtureTable.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiAccountEdit.h"
#include "Products/Zv/PregameHooksPart.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

// The 1 is widened to 64 bits before the shift because the tests set bits as high as 60 and 62,
// which a 32-bit shift could not reach. b must stay below 64.
constexpr uint64_t Bit(uint32_t b) { return uint64_t(1) << b; }

// The fixture table gives chapter c the card text 6200 + c (tools/accountbuild).
std::u16string Row(uint32_t textId, uint32_t chapter) {
    // The chapter's text goes in encoded, as a parameter of the row's own text: Row(51763, 3) is
    // text 51763 with text 6203 inside it.
    return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, TextEncodeId(6200 + chapter), TEXT_PARAM_END);
}
std::u16string Id(uint32_t textId) { return TextEncodeId(textId); }

// The constant texts (durations) encode through the text store, one or two
// parameters as the time formats give them.
ConstEncodedText EncodeConst(uint32_t textId, const ConstTextParam* p, uint32_t count) {
    if (count == 0) return TextEncodeId(textId);
    // The tag decides which member of the parameter is read: from 10 up it carries encoded text,
    // below 10 a number.
    if (count == 1)
        return p[0].tag >= 10 ? TextEncodeFmt(textId, p[0].tag, p[0].text, TEXT_PARAM_END)
                              : TextEncodeFmt(textId, p[0].tag, p[0].number, TEXT_PARAM_END);
    // A number followed by a text is the one pair handled here. These are EXPECT checks since
    // ASSERT cannot be used in a function that returns a value, so a wrong count or tag is
    // reported and the encoding below still runs.
    EXPECT_EQ(count, 2u);
    EXPECT_LT(p[0].tag, 10u);
    EXPECT_GE(p[1].tag, 10u);
    return TextEncodeFmt(textId, p[0].tag, p[0].number, p[1].tag, p[1].text, TEXT_PARAM_END);
}

// Records what the window asks of the outside: pages to open, timed content queries, and codes
// sent to its parent. It sits outside the fixture because the hooks and the frame procedure are
// plain functions that have no fixture object to write to.
struct Calls {
    std::vector<uint32_t> pages;
    uint32_t queries = 0;
    std::vector<uint32_t> parentCodes;
};
// One record serves the whole test program and keeps its contents between tests, so SetUp must
// clear it.
Calls& TheCalls() {
    static Calls c;
    return c;
}

// Plays the window's parent. It notes notifications from child 2, the id Open gives the window,
// with codes from 6 up; lower codes go unrecorded. Every message, noted or not, still reaches the
// default procedure.
uint32_t EditParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == 2 && n->code >= 6) TheCalls().parentCodes.push_back(n->code);
    }
    return FrDefProc(msg, w, l);
}

// Each test sets up an account with Account, opens the window with Open, then reads child frames
// and the shared record. Account comes before Open, as the window picks its first state and fills
// its lists from the account state.
class ActEditTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TheCalls() = Calls{};
        ASSERT_NO_FATAL_FAILURE(ActLoadFixtureTable());
        // The entries are positional: the fifth hook records a page and the sixth counts a query,
        // while the first four stay null. The table is static, so the address handed over below
        // does not dangle when SetUp returns.
        static const ActAccountHooks kHooks = {
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            [](uint32_t page) { TheCalls().pages.push_back(page); },
            [] { ++TheCalls().queries; },
        };
        PregameSetHooksPart(&PregameHooks::account, &kHooks);
        static const ConstTextServices kText = {EncodeConst, nullptr};
        ConstTextSetServices(&kText);
        GcAccountInit();
        // The window is later created inside this host, so its notifications arrive at EditParent,
        // and its fill-parent style takes the size set here.
        m_host = FrCreate(m_parent, 0, 9, EditParent, 0, nullptr);
        FrSetPosition(m_host, FrPoint{0, 0}, FrSize{800, 600});
    }
    void TearDown() override {
        // The frames go first, while the hooks, text services, account state and constant table
        // they use are still in place. The check covers a SetUp that stopped at a failed table
        // load, since googletest runs TearDown even then and m_host is still 0.
        if (FrIsValid(m_host)) FrDestroy(m_host);
        PregameSetHooksPart(&PregameHooks::account, nullptr);
        ConstTextSetServices(nullptr);
        GcAccountShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }

    // Logs the account state in as a login answer would.
    static void Account(uint32_t type, uint64_t access, uint64_t features, uint32_t territory = 0,
                        std::vector<GcEntitlement> entitlements = {}) {
        // Fields not set below stay zero. The one territory argument fills both territory and
        // region.
        GcLoginAnswer a{};
        a.territory = territory;
        a.type = type;
        a.region = territory;
        a.access = access;
        a.features = features;
        a.entitlementCount = uint32_t(entitlements.size());
        for (size_t i = 0; i < entitlements.size(); ++i) a.entitlements[i] = entitlements[i];
        GcAccountApplyLogin(&a);
    }

    // The child id 2 is the one EditParent listens for. m_edit holds just the latest window, so a
    // test that opens several destroys each before the next.
    FrameId Open(uint32_t style) {
        m_edit = FrCreate(m_host, style | FRAME_STYLE_FILL_PARENT, 2, ActEdit, 0, nullptr);
        return m_edit;
    }
    FrameId Child(uint32_t id) const { return FrGetChild(m_edit, id); }
    // False for a missing child as well as for a hidden one, so a failed Shown does not tell the
    // two apart.
    bool Shown(uint32_t id) const { return Child(id) && FrIsShown(Child(id)); }
    FrameId Content() const { return Child(ACT_EDIT_CONTENT); }

    static std::u16string TextOf(FrameId f) {
        Array<char16_t> t;
        CtlTextGet(f, &t);
        return std::u16string(t.Data());
    }
    // Asks the list for its content frame, which the message writes into items, then reads the
    // rows by child id from 0 until an id is missing. The result is in id order, and an empty list
    // gives an empty vector.
    std::vector<std::u16string> Items(uint32_t list) const {
        FrameId items = 0;
        FrSendMsg(FrGetChild(Content(), list), CTLVIEW_GETCONTENT, 0,
                  reinterpret_cast<FrWord>(&items));
        std::vector<std::u16string> out;
        for (uint32_t i = 0; FrGetChild(items, i); ++i) out.push_back(TextOf(FrGetChild(items, i)));
        return out;
    }

    // Plays the server's answer without a network by broadcasting the platform event that carries
    // the record. Both the message and the record need to live only for this call.
    static void TimedContent(const GcPairsRecord& r) {
        FrPlatformEventMsg m{{GC_EVENT_ACCOUNT_CONTENT, 0, uint32_t(sizeof(r))}, &r};
        FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
    }

    FrameId m_host = 0, m_edit = 0;
};

TEST_F(ActEditTest, FirstStateByStyleThenAccountType) {
    struct Case {
        uint32_t style, type;
        uint32_t title;   // of "TopBarText"
        uint32_t shown;   // a child of that state
        uint32_t absent;  // a child it does not have
    };
    // The first two cases show that style wins over type: type 9 alone gives title 151, but 154 or
    // 339 with a style set. Type 171 ends in the same state as type 0, the fallback for types
    // without a state of their own.
    const Case cases[] = {
        {ACT_EDIT_STYLE_CONTENT, 9, 154, ACT_EDIT_CONTENT, ACT_EDIT_BORDER},
        {ACT_EDIT_STYLE_PASSWORD_HELP, 9, 339, ACT_EDIT_PASSWORD_RESET, ACT_EDIT_CONTENT},
        {0, 4, 150, ACT_EDIT_TYPE_PASSWORD, ACT_EDIT_TYPE_ACCOUNT_NAME},
        {0, 13, 150, ACT_EDIT_TYPE_ADDRESS, ACT_EDIT_TYPE_ACCOUNT_NAME},
        {0, 8, 153, ACT_EDIT_TAVRIK_EXPLAIN, ACT_EDIT_TYPE_ACCOUNT_NAME},
        {0, 9, 151, ACT_EDIT_TYPE_EXPLAIN, ACT_EDIT_TYPE_ACCOUNT_NAME},
        {0, 10, 47370, ACT_EDIT_BORDER, ACT_EDIT_BTN_NEXT},
        {0, 12, 47370, ACT_EDIT_CONTENT, ACT_EDIT_TYPE_EXPLAIN},
        {0, 0, 149, ACT_EDIT_TYPE_ACCOUNT_NAME, ACT_EDIT_CONTENT},
        {0, 171, 149, ACT_EDIT_TYPE_ACCOUNT_NAME, ACT_EDIT_PASSWORD_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " type " << c.type);
        Account(c.type, 0, 0);
        Open(c.style);
        EXPECT_EQ(TextOf(Child(ACT_EDIT_TITLE)), Id(c.title));
        EXPECT_TRUE(Shown(c.shown));
        EXPECT_FALSE(Shown(c.absent));
        EXPECT_TRUE(Shown(ACT_EDIT_BOTTOM_BAR));
        EXPECT_TRUE(Shown(ACT_EDIT_BTN_CANCEL));
        FrDestroy(m_edit);
    }
}

TEST_F(ActEditTest, NextWaitsForATopicThenOpensTheAccountPage) {
    Account(0, 0, 0);
    Open(0);
    ASSERT_TRUE(Shown(ACT_EDIT_BTN_NEXT));
    EXPECT_FALSE(FrIsEnabled(Child(ACT_EDIT_BTN_NEXT)));
    // The click is sent although the button is disabled, to show that it opens nothing.
    CtlSend64(Child(ACT_EDIT_BTN_NEXT));
    EXPECT_TRUE(TheCalls().pages.empty()) << "no topic chosen";
    CtlSend64(Child(ACT_EDIT_TYPE_ADDRESS));
    EXPECT_TRUE(FrIsEnabled(Child(ACT_EDIT_BTN_NEXT)));
    CtlSend64(Child(ACT_EDIT_BTN_NEXT));
    EXPECT_EQ(TheCalls().pages, std::vector<uint32_t>{ACT_EDIT_URL_ACCOUNT});
    // The window stays in its state on the topics.
    EXPECT_EQ(TextOf(Child(ACT_EDIT_TITLE)), Id(149));
    EXPECT_TRUE(Shown(ACT_EDIT_TYPE_ACCOUNT_NAME));
    EXPECT_TRUE(TheCalls().parentCodes.empty());

    // Only link 1 of the explanation opens its page.
    FrNotifyParent(Child(ACT_EDIT_TAVRIK_EXPLAIN), CTLTEXTML_NOTIFY_LINK, 2, 0);
    FrNotifyParent(Child(ACT_EDIT_TAVRIK_EXPLAIN), CTLTEXTML_NOTIFY_LINK, 1, 0);
    EXPECT_EQ(TheCalls().pages, (std::vector<uint32_t>{ACT_EDIT_URL_ACCOUNT, ACT_EDIT_URL_TAVRIK}));

    CtlSend64(Child(ACT_EDIT_BTN_CANCEL));
    EXPECT_EQ(TheCalls().parentCodes, std::vector<uint32_t>{6});
    EXPECT_FALSE(FrIsEnabled(m_edit)) << "a closed window takes no more input while it fades";
}

TEST_F(ActEditTest, ContentListsCampaignsFeaturesUpgradesAndEntitlements) {
    // Territory 4: the territory 4 block of features 7-13 applies, the
    // others do not.
    Account(0, Bit(0) | Bit(2), Bit(1) | Bit(7) | Bit(17) | Bit(28) | Bit(60) | Bit(27), 4,
            {{1, 3}, {7, 1}, {9, 1}, {200, 1}});
    Open(ACT_EDIT_STYLE_CONTENT);
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR),
              (std::vector<std::u16string>{Row(91, 1), Row(51763, 3), Row(57877, 4)}));
    // Whole vectors are compared, so a row out of order or one too many fails as well as a missing
    // one.
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MINOR),
              (std::vector<std::u16string>{
                  Row(114, 0), Row(8812, 0),   // features 1 and 7 (territory 4)
                  Row(43668, 1), Row(110, 1),  // 28 with its upgrade 60; 27 without 59
                  TextEncodeFmt(120, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_TEXT1, TextEncodeId(121),
                                TEXT_PARAM_END),
                  Id(40829),  // entitlement 7; 9 and 200 have no text
              }));
    EXPECT_TRUE(FrGetChild(Content(), ACT_CONTENT_TEXT_STORE));
    EXPECT_FALSE(FrGetChild(Content(), ACT_CONTENT_REGIONAL_BILLING));
    EXPECT_EQ(TheCalls().queries, 0u) << "no timed content without access bit 62";

    // The store link goes up to the game root as code 7.
    FrNotifyParent(FrGetChild(Content(), ACT_CONTENT_TEXT_STORE), CTLTEXTML_NOTIFY_LINK, 1, 0);
    EXPECT_EQ(TheCalls().parentCodes, std::vector<uint32_t>{7});
}

TEST_F(ActEditTest, EmptyListsShowTheirStandInTexts) {
    struct Case {
        uint32_t type;
        std::vector<GcEntitlement> entitlements;
        uint32_t defaultText;
    };
    // Types 10 and 12 give 59770 whatever the entitlements. For type 0, entitlement 68 is looked
    // at before 70: both together give 82857, 70 alone gives 91381, and neither gives 123.
    const Case cases[] = {
        {12, {}, 59770}, {10, {{68, 1}}, 59770}, {0, {{68, 1}, {70, 1}}, 82857},
        {0, {}, 123},    {0, {{70, 2}}, 91381},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        Account(c.type, 0, 0, 0, c.entitlements);
        // The default text depends on the account state alone, so it can be checked before a
        // window exists; the opened page must then show the same text as its single row.
        EXPECT_EQ(std::u16string(ActContentDefaultText()), Id(c.defaultText));
        Open(ACT_EDIT_STYLE_CONTENT);
        EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR), std::vector<std::u16string>{Id(c.defaultText)});
        EXPECT_EQ(Items(ACT_CONTENT_LIST_MINOR), std::vector<std::u16string>{Id(124)});
        const bool regional = c.type == 10 || c.type == 12;
        EXPECT_EQ(FrGetChild(Content(), ACT_CONTENT_REGIONAL_BILLING) != 0, regional);
        EXPECT_EQ(FrGetChild(Content(), ACT_CONTENT_TEXT_STORE) != 0, !regional);
        FrDestroy(m_edit);
    }
    // An upgrade the account lacks, and no campaign: text 125 stands in.
    Account(0, 0, Bit(34));
    Open(ACT_EDIT_STYLE_CONTENT);
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR), std::vector<std::u16string>{Id(125)});
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MINOR), std::vector<std::u16string>{Row(79469, 4)});
    // The regional billing link opens its page itself.
    FrDestroy(m_edit);
    Account(12, 0, 0);
    Open(ACT_EDIT_STYLE_CONTENT);
    FrNotifyParent(FrGetChild(Content(), ACT_CONTENT_REGIONAL_BILLING), CTLTEXTML_NOTIFY_LINK, 1,
                   0);
    // Unlike the store link, which reaches the parent as code 7, this one goes through the page
    // hook and the parent hears nothing.
    EXPECT_EQ(TheCalls().pages, std::vector<uint32_t>{ACT_EDIT_URL_REGIONAL_BILLING});
    EXPECT_TRUE(TheCalls().parentCodes.empty());
}

TEST_F(ActEditTest, TimedContentArrivesOnce) {
    // Access bit 62 makes the content page send its query on opening, and the campaign list stays
    // empty until an answer comes.
    Account(0, Bit(62), 0);
    Open(ACT_EDIT_STYLE_CONTENT);
    EXPECT_EQ(TheCalls().queries, 1u);
    EXPECT_TRUE(Items(ACT_CONTENT_LIST_MAJOR).empty()) << "the default waits for the answer";
    GcPairsRecord r{};
    r.result = GC_OK;
    r.value = 150;  // minutes
    r.count = 2;
    // Each pair is a length in hours and a count: 48 hours once, then 2 hours five times.
    r.pairs[0][0] = 48, r.pairs[0][1] = 1;
    r.pairs[1][0] = 2, r.pairs[1][1] = 5;
    TimedContent(r);
    // The expected rows convert to seconds first: 150 minutes are 9000, 48 hours are 172800 and 2
    // hours are 7200. The time formats encode through EncodeConst, installed in SetUp.
    const std::vector<std::u16string> expected = {
        TextEncodeFmt(87, TEXT_PARAM_TEXT1, ConstTimeFormatHours(150 * 60), TEXT_PARAM_END),
        TextEncodeFmt(89, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_TEXT1, ConstTimeFormatDuration(48 * 3600),
                      TEXT_PARAM_END),
        TextEncodeFmt(88, TEXT_PARAM_NUM1, 5u, TEXT_PARAM_TEXT1, ConstTimeFormatDuration(2 * 3600),
                      TEXT_PARAM_END),
    };
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR), expected);
    TimedContent(r);
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR).size(), 3u) << "a second answer is not listened to";
    FrDestroy(m_edit);

    // An empty answer leaves the default text; a failed one adds nothing.
    Open(ACT_EDIT_STYLE_CONTENT);
    // The account still has bit 62, so this new window waits for an answer again. A zeroed record
    // counts as a success with nothing in it, which brings in the default text.
    TimedContent(GcPairsRecord{});
    EXPECT_EQ(Items(ACT_CONTENT_LIST_MAJOR), std::vector<std::u16string>{Id(123)});
    FrDestroy(m_edit);
    Open(ACT_EDIT_STYLE_CONTENT);
    GcPairsRecord failed{};
    failed.result = 5;
    // A nonzero time is set on purpose: if the result code were ignored, a row for these 60
    // minutes would appear.
    failed.value = 60;
    TimedContent(failed);
    EXPECT_TRUE(Items(ACT_CONTENT_LIST_MAJOR).empty());
}

TEST(ActAccessTableTest, RowsFollowTheTerritoryAndSetMasks) {
    uint32_t n = 0;
    ActAccessTableGet(ACT_ACCESS_GROUP_FEATURES, &n);
    EXPECT_EQ(n, 45u);
    ActAccessTableGet(ACT_ACCESS_GROUP_CAMPAIGNS, &n);
    EXPECT_EQ(n, 5u);
    ActAccessTableGet(ACT_ACCESS_GROUP_UPGRADES, &n);
    EXPECT_EQ(n, 10u);
    // Group 2 does not exist. n still holds 10 from the call before, so the zero shows that the
    // count is written even when no table is returned.
    EXPECT_EQ(ActAccessTableGet(2, &n), nullptr);
    EXPECT_EQ(n, 0u);

    // Feature 9 by territory: 93 (1), 9526 (4), 8446 (3, 5, 6), 31831 (0, 2);
    // the international territory (-2) has no row for it.
    struct Case {
        uint32_t territory;
        uint32_t text;  // 0: no row
    };
    const Case cases[] = {{0, 31831}, {1, 93},   {2, 31831}, {3, 8446},
                          {4, 9526},  {5, 8446}, {6, 8446},  {0xFFFFFFFE, 0}};
    ActAccessTableGet(ACT_ACCESS_GROUP_FEATURES, &n);
    for (const Case& c : cases) {
        // The row check takes the account facts as an argument, so this test needs neither a login
        // nor the window fixture.
        const ActAccountFacts account{0, Bit(9), c.territory, 0};
        uint32_t text = 0, rows = 0;
        const ActAccessRowDef* r = ActAccessTableGet(ACT_ACCESS_GROUP_FEATURES, &n);
        // Counting the rows matters because text keeps just the last match and would hide a second
        // row for the same territory.
        for (uint32_t i = 0; i < n; ++i)
            if (ActAccessRowApplies(&r[i], &account)) text = r[i].textWithout, ++rows;
        EXPECT_EQ(text, c.text) << c.territory;
        EXPECT_EQ(rows, c.text ? 1u : 0u) << c.territory;
    }
    // Feature 16 lists three rows, 21 two.
    const ActAccountFacts many{0, Bit(16) | Bit(21), 0, 0};
    uint32_t rows = 0;
    const ActAccessRowDef* r = ActAccessTableGet(ACT_ACCESS_GROUP_FEATURES, &n);
    for (uint32_t i = 0; i < n; ++i) rows += ActAccessRowApplies(&r[i], &many);
    EXPECT_EQ(rows, 5u);

    // Valid entitlement ids run from 1 to 133. An id outside gives null, while an id inside may
    // still have text 0, as 133 does, so callers must check both.
    EXPECT_EQ(ActEntitlementGet(0), nullptr);
    EXPECT_EQ(ActEntitlementGet(134), nullptr);
    ASSERT_NE(ActEntitlementGet(133), nullptr);
    EXPECT_EQ(ActEntitlementGet(133)->textId, 0u);
    EXPECT_EQ(ActEntitlementGet(2)->textId, 122u);
    EXPECT_EQ(ActEntitlementGet(2)->counted, 1u);
    EXPECT_EQ(ActEntitlementGet(6)->textId, 40830u);
    EXPECT_EQ(ActEntitlementGet(132)->textId, 97856u);
    EXPECT_EQ(ActEntitlementGet(132)->counted, 0u);
}

}  // namespace
