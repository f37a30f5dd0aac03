// The guild panes of the vendor window over the real character and guild
// clients: what the registrar, the services pane and the faction donation
// show and what their requests carry to the loopback game peer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSlider.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliNames.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "Engine/frame/TextApi.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

const uint8_t kVnGuildSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
// The inventory, guild and player get different numbers, so one passed in place of another shows
// up in a test.
constexpr uint32_t kVnGuildInventory = 4, kVnGuildOwn = 12, kVnGuildPlayer = 7;

// Lets the pane tests use the peer fixture's connection helpers as a member object instead of as a
// second base class. gtest does not run this object, so the test fixture calls Open and Close
// itself.
class CVnGuildLink : public gamepeer::CGamePeerTest {
public:
    // testing::Test leaves this pure virtual, so without an empty body the class could not be
    // created as a member.
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kVnGuildSeed); }
    void Close() { TearDown(); }
    // Carries what the client has queued over to the peer. A test must call it after a click and
    // before it looks at peer.server.received.
    void Flush() { ToPeer(); }
    // The first argument is the index of the received message, followed by the first word and the
    // number of words. ReadText takes its position in bytes instead.
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
    std::u16string ReadText(size_t message, size_t at, uint32_t chars) {
        return Text(message, at, chars);
    }
};

// Money and other literals as the program encodes them.
ConstEncodedText pVnGuildEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    // The count is tested first, so params[0] is read only when it exists. Any other set of
    // parameters is reduced to the text id alone.
    if (count == 1 && params[0].tag == TEXT_PARAM_STR1 && params[0].string)
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, params[0].string, TEXT_PARAM_END);
    return TextEncodeId(textId);
}

class VnGuildPaneTest : public ControlTextTest {
protected:
    // The peer connection has to stand before a pane can send. The own character, agent 50 of
    // player 7, is set up before any pane asks for its name or its gold.
    void SetUp() override {
        ControlTextTest::SetUp();
        CharCliInit();
        CharMsgRegister();
        TimeSetContextTime(1000, 1);
        // A fatal failure inside a helper only leaves that helper. The wrapper turns it into a
        // failure of SetUp, so no test runs without a connection.
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(50, kVnGuildPlayer);
        CharCliPlayerSet(kVnGuildPlayer, 50, u"Mira Vale");
        MsCliInstance instance{};
        instance.playerId = kVnGuildPlayer;
        MsCliSetInstance(&instance);
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        VnFrameSetPane(VN_KIND_GUILD_REGISTER, VnGuildRegister);
        VnFrameSetPane(VN_KIND_GUILD_SERVICE, VnGuildAddService);
        VnFrameSetPane(VN_KIND_GUILD_FACTION, VnGuildAdjustFaction);
        VnFrameSetPane(VN_KIND_GUILD_TABARD, VnGuildTabard);
        VnFrameSetPane(VN_KIND_ACCOUNT_NAME, VnAcctNameSet);
        ItCliInventorySet(kVnGuildInventory, 1);
        // The amount lies between two prices the tests use: it covers the registrar's fee of 5000
        // but falls short of the 10000 for service 1.
        ItCliGoldSet(kVnGuildInventory, 9000, 0);
        GcLoginAnswer a{};
        GcAccountApplyLogin(&a);  // territory 0's naming rules
        // Static because the address stays registered after SetUp has returned, until TearDown
        // replaces it with null.
        static const ConstTextServices kServices{pVnGuildEncode, nullptr};
        ConstTextSetServices(&kServices);
    }
    void TearDown() override {
        for (uint32_t k : {VN_KIND_GUILD_REGISTER, VN_KIND_GUILD_SERVICE, VN_KIND_GUILD_FACTION,
                           VN_KIND_GUILD_TABARD, VN_KIND_ACCOUNT_NAME})
            VnFrameSetPane(k, nullptr);
        link.Close();
        ConstTextSetServices(nullptr);
        GuCliReset();
        GcAccountShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // The record only has to live for this call, so the tests can pass a temporary. Its third
    // value is the price where the service has one.
    FrameId OpenPane(const VnOpenRecord& record) {
        window = Make(VnFrame, 0, 400, 500);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // Joins the player to guild 12, which sides with a faction.
    static void JoinGuild(uint32_t faction, uint32_t rank = GU_RANK_MEMBER,
                          const uint32_t* cape = nullptr) {
        GuCliGuild g{};
        // Without a cape argument the flag is 0 and the seven words stay zero, which the tabard
        // pane treats as having no design to start from.
        g.hasCape = cape ? 1 : 0;
        g.words[11] = 20;  // a guild status that shows its cape
        for (uint32_t i = 0; cape && i < GU_CAPE_WORDS; ++i) g.cape[i] = cape[i];
        g.words[29] = faction;
        // sizeof of the literal includes the terminating zero, so the name is ended properly in
        // its array.
        std::memcpy(g.name, u"Dawn Wardens", sizeof(u"Dawn Wardens"));
        GuCliSetGuild(kVnGuildOwn, &g);
        const uint8_t key[16] = {};
        GuCliSetOwn(kVnGuildOwn, key, u"Mira Vale");
        GuCliSetOwnRank(rank);
        GuCliAllianceEntry e{};
        e.guild = kVnGuildOwn;
        e.kind = 3;
        GuCliAllianceSet(&e);
    }
    static void Click(FrameId pane, uint32_t child) {
        FrNotifyParent(FrGetChild(pane, child), 6, 0, 0);
    }
    // A missing child counts as not enabled and, below, as not shown. A check for true therefore
    // also proves that the child exists.
    static bool Enabled(FrameId f) { return f && !(FrGetState(f) & FRAME_STATE_DISABLED); }
    static bool Shown(FrameId f) { return f && !(FrGetState(f) & FRAME_STATE_HIDDEN); }
    // Sends the change notification itself, because the panes judge their buttons when that
    // notification arrives.
    static void Type(FrameId edit, const char16_t* text) {
        CtlEditSetText(edit, text);
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    }
    // Declared before the link, so it is destroyed after it and the connection does not outlive
    // the peer it talks to.
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CVnGuildLink link;
    FrameId window = 0;
};

TEST_F(VnGuildPaneTest, RegistrarSendsNameAndTagWithinTheirFields) {
    const FrameId pane = OpenPane(VnOpenRecord{VN_KIND_GUILD_REGISTER, 9, 5000, 1});
    ASSERT_NE(pane, 0u);
    // Form 2 is the entry form for a player without a guild. Form 1, which the next test opens, is
    // for members.
    EXPECT_EQ(FrSendMsg(pane, VN_REG_GET_FORM, 0, 0), 2u);
    const FrameId entry = FrGetChild(pane, VN_REG_ENTRY);
    const FrameId name = FrGetChild(FrGetChild(entry, VN_REG_ENTRY_NAME), UI_NAMECR_CHILD_EDIT);
    const FrameId tag = FrGetChild(FrGetChild(entry, VN_REG_ENTRY_TAG), UI_NAMECR_CHILD_EDIT);
    const FrameId reg = FrGetChild(pane, VN_REG_BTN_REGISTER);
    Type(name, u"Dawn Wardens");
    EXPECT_FALSE(Enabled(reg));  // no tag yet
    Type(tag, u"D");
    EXPECT_FALSE(Enabled(reg));  // one character
    Type(tag, u"DAWNS");
    EXPECT_FALSE(Enabled(reg));  // five
    Type(tag, u"DAWN");
    EXPECT_TRUE(Enabled(reg));
    // Only the gold changes here, so the pane must judge the button again on the gold event
    // without any typing. Having exactly the fee is enough.
    ItCliGoldSet(kVnGuildInventory, 4999, 0);
    EXPECT_FALSE(Enabled(reg));  // the fee is 5000
    ItCliGoldSet(kVnGuildInventory, 5000, 0);
    ASSERT_TRUE(Enabled(reg));
    Click(pane, VN_REG_BTN_REGISTER);
    // The button goes off as soon as the request is sent, so a second click cannot register the
    // guild twice.
    EXPECT_FALSE(Enabled(reg));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    // 61 {price, name in 32 units from byte 8, tag in 6 units from byte 72}:
    // 4 + 4 + 64 + 12 bytes.
    EXPECT_EQ(link.Read(0, 0, 2), (std::vector<uint32_t>{61, 5000}));
    EXPECT_EQ(link.ReadText(0, 8, 32), u"Dawn Wardens");
    EXPECT_EQ(link.ReadText(0, 72, 6), u"DAWN");
    EXPECT_EQ(peer.server.received[0].size(), 84u);

    // A refusal enables the button again with the texts kept; joining closes.
    ChCliVendorFailed(VN_KIND_GUILD_REGISTER, 14);
    EXPECT_TRUE(Enabled(reg));
    EXPECT_NE(FrGetChild(pane, VN_REG_MSG_BOX), 0u);
    // This only fills the guild client's state. The window closes on the event that follows, so
    // the state must be set before the event is sent.
    JoinGuild(0);
    FrBroadcast(GU_EVENT_JOINED, 0, 0);
    EXPECT_FALSE(FrIsValid(window));
}

TEST_F(VnGuildPaneTest, RegistrarOfAMemberTurnsIntoTheFormWhenTheGuildIsLeft) {
    JoinGuild(0);
    const FrameId pane = OpenPane(VnOpenRecord{VN_KIND_GUILD_REGISTER, 9, 100, 1});
    EXPECT_EQ(FrSendMsg(pane, VN_REG_GET_FORM, 0, 0), 1u);
    EXPECT_NE(FrGetChild(pane, VN_REG_TXT_GUILD), 0u);
    EXPECT_EQ(FrGetChild(pane, VN_REG_BTN_REGISTER), 0u);
    // The membership is cleared before the event because the pane picks its form from the current
    // state when it hears of the change.
    GuCliClearOwn();
    FrBroadcast(GU_EVENT_LEFT, 0, 0);
    ASSERT_TRUE(FrIsValid(window));
    EXPECT_EQ(FrSendMsg(pane, VN_REG_GET_FORM, 0, 0), 2u);
    // The member form is removed and not just hidden, so its children are gone once the entry form
    // is there.
    EXPECT_EQ(FrGetChild(pane, VN_REG_TXT_GUILD), 0u);
    EXPECT_NE(FrGetChild(pane, VN_REG_ENTRY), 0u);
}

TEST_F(VnGuildPaneTest, ServicesListTheOfferAndExplainTheBuyButton) {
    VnOpenRecord r{VN_KIND_GUILD_SERVICE, 9, 0, 1};
    // Each bit stands for a service number: bits 1, 2, 5 and 13 are offered, which makes 0x2026.
    // words[1] uses the same layout for the services already owned, here only 5.
    r.words[0] = (1u << 2) | (1u << 5) | (1u << 13) | (1u << 1);
    r.words[1] = 1u << 5;
    const FrameId pane = OpenPane(r);
    ASSERT_NE(pane, 0u);
    const FrameId list = FrGetChild(pane, VN_SVC_LIST);
    // A service's number is also its child id in the list, so a service that is not offered, such
    // as 3, simply has no tile.
    for (uint32_t s : {1u, 2u, 5u, 13u}) EXPECT_NE(CtlQuery69W(list, s), 0u) << s;
    EXPECT_EQ(CtlQuery69W(list, 3), 0u);
    // Service 1 costs 10000 and 9000 are carried: 1000 short.
    FrSendMsg(pane, VN_SVC_SELECT, 1, 0);
    uint32_t missing = 0;
    // The answer is the text id that explains the disabled button, and the shortfall is written
    // through the pointer: 10000 - 9000 = 1000. An answer of 0 means that nothing stands in the
    // way, and 984 that the service is owned.
    EXPECT_EQ(FrSendMsg(pane, VN_SVC_GET_TIP, reinterpret_cast<FrWord>(&missing), 0), 983u);
    EXPECT_EQ(missing, 1000u);
    EXPECT_FALSE(Enabled(FrGetChild(pane, VN_SVC_BTN_BUY)));
    FrSendMsg(pane, VN_SVC_SELECT, 5, 0);  // owned
    EXPECT_EQ(FrSendMsg(pane, VN_SVC_GET_TIP, reinterpret_cast<FrWord>(&missing), 0), 984u);
    // Enough gold for service 1: bought, then owned.
    ItCliGoldSet(kVnGuildInventory, 20000, 0);
    FrSendMsg(pane, VN_SVC_SELECT, 1, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_SVC_GET_TIP, 0, 0), 0u);
    ASSERT_TRUE(Enabled(FrGetChild(pane, VN_SVC_BTN_BUY)));
    Click(pane, VN_SVC_BTN_BUY);
    EXPECT_FALSE(Enabled(FrGetChild(pane, VN_SVC_BTN_BUY)));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    // 59 {price, service, no extra words}.
    EXPECT_EQ(link.Read(0, 0, 4), (std::vector<uint32_t>{59, 10000, 1, 0}));
    ChCliVendorDone(VN_KIND_GUILD_SERVICE);
    // The pane itself adds the bought service to its mask when the vendor reports success: 0x20
    // with 0x02 gives 0x22. The record it was opened with knew only service 5.
    EXPECT_EQ(FrSendMsg(pane, VN_SVC_GET_OWNED, 0, 0), (1u << 5) | (1u << 1));
    // The low part is the service number 1, and the 0x100 added to it marks the tile as owned.
    EXPECT_EQ(FrSendMsg(CtlQuery69W(list, 1), VN_TILE_GET_SERVICE, 0, 0), 0x101u);
    EXPECT_EQ(FrSendMsg(pane, VN_SVC_GET_TIP, 0, 0), 984u);
}

TEST_F(VnGuildPaneTest, FactionDonationWaitsForTheTypedName) {
    // The guild's faction, the player's larger total and the points counter all have to point to
    // faction 1 for the donation to be offered.
    JoinGuild(1);
    CharCliSetFactionTotals(100, 900);  // the player leans to faction 1
    CharCliPointsSet(3, 5000);          // faction 1's points counter
    VnOpenRecord r{VN_KIND_GUILD_FACTION, 9, 0, 1};
    r.words[0] = 1;
    const FrameId pane = OpenPane(r);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_FAC_GET_STATUS, 0, 0), 31190u);
    const FrameId donate = FrGetChild(pane, VN_FAC_BTN_DONATE);
    const FrameId confirm = FrGetChild(pane, VN_FAC_CONFIRM);
    EXPECT_TRUE(Shown(donate));
    EXPECT_TRUE(Shown(confirm));
    // The button is shown but stays off until the player's whole name has been typed, because a
    // donation spends the points.
    EXPECT_FALSE(Enabled(donate));
    const FrameId edit = FrGetChild(confirm, VN_FAC_CONFIRM_ENTRY);
    Type(edit, u"Mira Val");
    EXPECT_FALSE(Enabled(donate));  // a part of the name is not the name
    Type(edit, u"Mira Vale");
    ASSERT_TRUE(Enabled(donate));
    Click(pane, VN_FAC_BTN_DONATE);
    EXPECT_EQ(FrSendMsg(pane, VN_FAC_IS_PENDING, 0, 0), 1u);
    EXPECT_FALSE(Enabled(donate));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    // After the message number 60 and a 0 come the faction, 1, and the points donated, 5000.
    EXPECT_EQ(link.Read(0, 0, 4), (std::vector<uint32_t>{60, 0, 1, 5000}));
    ChCliVendorDone(VN_KIND_GUILD_FACTION);
    EXPECT_EQ(FrSendMsg(pane, VN_FAC_IS_PENDING, 0, 0), 0u);

    // 2500 points: the half-way word, no button and no panel.
    CharCliPointsSet(3, 2500);
    // The test asks for the update itself, so the result does not depend on whether a change of
    // points alone refreshes the pane.
    FrSendMsg(pane, VN_FAC_UPDATE, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_FAC_GET_STATUS, 0, 0), 31194u);
    EXPECT_FALSE(Shown(donate));
    EXPECT_FALSE(Shown(confirm));
}

// The design starts as the guild's cape: buying it unchanged is refused,
// one variant step allows it, stepping back refuses it again; the purchase
// carries the price and the seven words.
TEST_F(VnGuildPaneTest, TabardBuysOnlyADesignThatDiffers) {
    // The words stand in the order in which the purchase sends them. The fourth is the pattern, 8,
    // the fifth the variant, 31, and the last the layer, 6.
    const uint32_t cape[7] = {0x18, 0x2F, 0xF0, 8, 31, 173, 6};
    JoinGuild(0, GU_RANK_LEADER, cape);
    const FrameId pane = OpenPane(VnOpenRecord{VN_KIND_GUILD_TABARD, 9, 2000, 1});
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(FrSendMsg(pane, VN_TABARD_GET_FORM, 0, 0), 2u);
    const FrameId buy = FrGetChild(pane, VN_TABARD_BTN_ACCEPT);
    const FrameId pattern = FrGetChild(pane, VN_TABARD_PATTERN);
    EXPECT_FALSE(Enabled(buy));
    // The zoom and the pattern buttons wear the tabard button art.
    EXPECT_TRUE(FrHasHandler(FrGetChild(pane, VN_TABARD_BTN_ZOOM), VnTabardButtonArt));
    for (uint32_t b = VN_PATTERN_LEFT_LARGE; b <= VN_PATTERN_RIGHT_LARGE; ++b)
        EXPECT_TRUE(FrHasHandler(FrGetChild(pattern, b), VnTabardButtonArt)) << b;
    // "BtnRight" at pattern 8, variant 31 wraps to pattern 0, variant 0.
    Click(pattern, VN_PATTERN_RIGHT);
    // One step to the right from the last variant moves on to the next pattern at variant 0, and
    // from pattern 8 that next pattern is 0. The step wraps both values at once.
    GuildCape d{};
    FrSendMsg(pane, VN_TABARD_GET_DESIGN, reinterpret_cast<FrWord>(&d), 0);
    EXPECT_EQ(d.pattern, 0u);
    EXPECT_EQ(d.variant, 0u);
    EXPECT_EQ(d.layer, 6u);  // carried over from the guild's cape
    EXPECT_TRUE(Enabled(buy));
    // Stepping back restores pattern 8 with variant 31. The button goes off again, so the pane
    // compares the design with the cape by value and does not merely remember that something was
    // clicked.
    Click(pattern, VN_PATTERN_LEFT);
    EXPECT_FALSE(Enabled(buy));
    // The large step changes the pattern alone, from 8 to 7. The variant stays at 31, as the words
    // sent below show.
    Click(pattern, VN_PATTERN_LEFT_LARGE);  // pattern 7
    ASSERT_TRUE(Enabled(buy));
    Click(pane, VN_TABARD_BTN_ACCEPT);
    EXPECT_FALSE(Enabled(buy));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(link.Read(0, 0, 9),
              (std::vector<uint32_t>{63, 2000, 0x18, 0x2F, 0xF0, 7, 31, 173, 6}));
    // The failure ends the wait, which would enable the button again since the design still
    // differs. The lower rank is now the only thing that keeps it off.
    GuCliSetOwnRank(GU_RANK_OFFICER);  // rank 4 cannot buy
    ChCliVendorFailed(VN_KIND_GUILD_TABARD, 1);
    EXPECT_FALSE(Enabled(buy));
}

TEST_F(VnGuildPaneTest, TabardWithoutAGoodCapeStartsRandomAndFollowsMembership) {
    const FrameId pane = OpenPane(VnOpenRecord{VN_KIND_GUILD_TABARD, 9, 10, 1});
    EXPECT_EQ(FrSendMsg(pane, VN_TABARD_GET_FORM, 0, 0), 1u);
    EXPECT_EQ(FrGetChild(pane, VN_TABARD_DOLL), 0u);
    // A cape whose background word is out of range counts as none.
    const uint32_t bad[7] = {0x100, 0, 0, 0, 0, 0, 0};
    JoinGuild(0, GU_RANK_LEADER, bad);
    FrBroadcast(GU_EVENT_JOINED, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_TABARD_GET_FORM, 0, 0), 2u);
    GuildCape d{};
    FrSendMsg(pane, VN_TABARD_GET_DESIGN, reinterpret_cast<FrWord>(&d), 0);
    // The start design is random, so the test can only ask that it is valid. The layer is the
    // exception: without a usable cape it is 0.
    EXPECT_TRUE(GuildCapeIsValid(&d));
    EXPECT_EQ(d.layer, 0u);
    // With no valid cape to compare against, any design counts as different, so the first one can
    // be bought as it is.
    EXPECT_TRUE(Enabled(FrGetChild(pane, VN_TABARD_BTN_ACCEPT)));
    GuCliClearOwn();
    FrBroadcast(GU_EVENT_LEFT, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_TABARD_GET_FORM, 0, 0), 1u);
}

// Without a cape every colour is colour 0 at shade 8; switching the target
// keeps each colour's own shade.
TEST_F(VnGuildPaneTest, ColourPickerKeepsEachChoice) {
    // The picker runs on its own here, without a vendor window. The fixture's window stays 0, so
    // the test destroys the frame itself at the end.
    const FrameId color = Make(VnGuildTabardColor, 0, 300, 200);
    GuildCape c{};
    FrSendMsg(color, VN_PICKER_WRITE, 0, reinterpret_cast<FrWord>(&c));
    // A colour word holds the colour in its upper part and the shade in the low four bits, so
    // colour 0 at shade 8 is (0 << 4) | 8 = 8.
    EXPECT_EQ(c.background, 8u);
    EXPECT_EQ(c.patternColor, 8u);
    EXPECT_EQ(c.emblemColor, 8u);
    // The emblem colour is the target at first: shade 3, then colour 5.
    FrNotifyParent(FrGetChild(color, VN_COLOR_SLIDER), CTLSLIDER_NOTIFY_CHANGED, 3, 0);
    // Choosing colour 5 must keep the shade 3 set just before, which gives 0x53. If the swatch
    // reset the shade, the low digit would differ.
    FrNotifyParent(FrGetChild(color, VN_COLOR_SWATCHES), GM_COLOR_PICK_NOTIFY_CHOSEN, 5, 0);
    Click(color, VN_COLOR_BTN_BACKGROUND);
    FrNotifyParent(FrGetChild(color, VN_COLOR_SLIDER), CTLSLIDER_NOTIFY_CHANGED, 15, 0);
    Click(color, VN_COLOR_BTN_EMBLEM);
    FrSendMsg(color, VN_PICKER_WRITE, 0, reinterpret_cast<FrWord>(&c));
    EXPECT_EQ(c.emblemColor, 0x53u);   // (5 << 4) | 3
    EXPECT_EQ(c.background, 0x0Fu);    // (0 << 4) | 15
    EXPECT_EQ(c.patternColor, 0x08u);  // untouched
    // The slider was last moved to 15 for the background. Going back to the emblem has to reload
    // the emblem's own shade, or the next small move would start from the wrong value.
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(color, VN_COLOR_SLIDER)), 3);
    FrDestroy(color);
}

// The list holds the account's characters and the player's own name, sorted
// by code unit; the chosen name must be typed again; 85 carries it in 122
// characters.
TEST_F(VnGuildPaneTest, AccountNameIsChosenTypedAgainAndSent) {
    // Added out of order on purpose for the checks below: the characters get the child ids 0, 1
    // and 2 in this order, whatever place sorting gives their rows.
    GcAccountCharacter(u"bryn");
    GcAccountCharacter(u"Anna");
    GcAccountCharacter(u"Ann");
    const uint32_t values[6] = {};
    CharCliNameRecordSetAccount(u"Ann", values);  // the current account name
    const FrameId pane = OpenPane(VnOpenRecord{VN_KIND_ACCOUNT_NAME, 9, 0, 1});
    ASSERT_NE(pane, 0u);
    const FrameId list = FrGetChild(pane, VN_ACCT_LIST);
    std::vector<std::u16string> order;
    FrameId f = 0;
    uint32_t child = 0;
    CtlSend68Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &f, &child);
    while (f) {
        // Room for 20 characters and the terminating zero.
        char16_t name[21] = {};
        FrSendMsg(f, VN_ACCT_ENTRY_GET_NAME, reinterpret_cast<FrWord>(name), 0);
        order.emplace_back(name);
        // Starts at 0 so that a step past the last row ends the loop. The child id is both the
        // place to go on from and the output for the next row.
        FrameId next = 0;
        CtlSend68Args4(list, CTLFRAMELIST_WALK_NEXT, child, &next, &child);
        f = next;
    }
    // "Mira Vale" (the player, not among the characters) joins the list.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Ann", u"Anna", u"Mira Vale", u"bryn"}));
    // "Ann" is selected first and is already the account name.
    const FrameId set = FrGetChild(pane, VN_ACCT_BTN_SET);
    EXPECT_FALSE(Enabled(set));
    CtlSend82W(list, 3);  // "Mira Vale" follows the characters 0-2
    ASSERT_TRUE(Enabled(set));
    Click(pane, VN_ACCT_BTN_SET);
    // While the confirmation is open the button behind it stays off, so a second dialog cannot be
    // started.
    EXPECT_FALSE(Enabled(set));
    const FrameId dialog = FrGetChild(pane, VN_ACCT_CONFIRM);
    ASSERT_NE(dialog, 0u);
    const FrameId dialogSet = FrGetChild(dialog, VN_ACCT_CONFIRM_SET);
    Type(FrGetChild(dialog, VN_ACCT_CONFIRM_EDIT), u"Mira Val");
    EXPECT_FALSE(Enabled(dialogSet));
    Type(FrGetChild(dialog, VN_ACCT_CONFIRM_EDIT), u"Mira Vale");
    ASSERT_TRUE(Enabled(dialogSet));
    Click(dialog, VN_ACCT_CONFIRM_SET);
    // Confirming closes the dialog at once, without waiting for the vendor's answer.
    EXPECT_EQ(FrGetChild(pane, VN_ACCT_CONFIRM), 0u);
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    // 85 {0, name in 122 units}: 4 + 4 + 244 bytes.
    EXPECT_EQ(link.Read(0, 0, 2), (std::vector<uint32_t>{85, 0}));
    EXPECT_EQ(link.ReadText(0, 8, 122), u"Mira Vale");
    EXPECT_EQ(peer.server.received[0].size(), 252u);
    ChCliVendorDone(VN_KIND_ACCOUNT_NAME);
    // Success closes the whole window here, unlike the services pane, which stays open and marks
    // the bought service as owned.
    EXPECT_FALSE(FrIsValid(window));
}

}  // namespace
