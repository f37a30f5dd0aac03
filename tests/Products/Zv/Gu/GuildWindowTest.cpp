// The guild window over the real frame system, controls, guild client and
// item client: filling when the guild client is ready, the roster's
// categories and rows, a long roster scrolled by the wheel and the bar, the
// status line, the invitation list's accept, the invite form's gold check and
// confirmation, and the guest invitations' time left.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gu/GuildMember.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"

namespace {

std::vector<std::vector<uintptr_t>> g_guildWindowSent;
std::vector<std::u16string> g_guildWindowNames;

std::vector<std::u16string> g_guildWindowMoney;
constexpr uint32_t kGuildGoldInventory = 6;

// Amounts below a thousand reach the text store as money text 2498 with the
// number; the amounts are kept.
ConstEncodedText pGuildEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (textId == 2498 && count == 1 && params[0].tag == 1) {
        const std::string digits = std::to_string(params[0].number);
        g_guildWindowMoney.emplace_back(digits.begin(), digits.end());
        return TextEncodeFmt(textId, TEXT_PARAM_NUM1, params[0].number, TEXT_PARAM_END);
    }
    return TextEncodeId(textId);
}

class GuildWindowTest : public ChatWindowTest {
protected:
    void SetUp() override {
        ChatWindowTest::SetUp();
        Texts(100268);
        g_guildWindowSent.clear();
        g_guildWindowNames.clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) {
            g_guildWindowSent.emplace_back(w, w + n);
            if (n >= 3 && w[0] == 188)
                g_guildWindowNames.emplace_back(reinterpret_cast<const char16_t*>(w[2]));
        });
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        ItCliInventorySet(kGuildGoldInventory, 1);
        g_guildWindowMoney.clear();
        const ConstTextServices text{pGuildEncode, nullptr};
        ConstTextSetServices(&text);
        GuildContextCreate();
    }
    void TearDown() override {
        GuildContextDestroy();
        ConstTextSetServices(nullptr);
        FrDestroy(m_window);
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        GuCliShutdown();
        ChatWindowTest::TearDown();
    }
    void Open() {
        m_window = FrCreate(m_parent, 0, 30, GuildWindow, 0, u"Guild");
        FrSetPosition(m_window, FrPoint{0, 0}, FrSize{500, 560});
        Settle();
    }
    static void Join(uint32_t rank, uint32_t status = 40) {
        GuCliGuild g{};
        std::memcpy(g.name, u"Order", 10);
        std::memcpy(g.tag, u"OR", 4);
        g.words[11] = status;
        GuCliSetGuild(1, &g);
        const uint8_t key[16] = {9};
        GuCliSetOwn(1, key, u"Me");
        GuCliSetOwnRank(rank);
    }
    static void Member(uint32_t id, const char16_t* name, uint32_t rank, uint32_t status) {
        GuCliMember m{};
        std::memcpy(m.name, name, std::char_traits<char16_t>::length(name) * 2);
        std::memcpy(m.characterName, name, std::char_traits<char16_t>::length(name) * 2);
        m.rank = rank;
        m.status = status;
        m.id = id;
        GuCliMemberSet(&m);
    }
    FrameId Content() const { return FrGetChild(m_window, GUILD_CHILD_CONTENT); }
    // The unguilded page holds the membership invitations, the navigation the travel button.
    bool Unguilded() const {
        const FrameId c = FrGetChild(Content(), GUILD_UNGUILDED_MEMBER_INVITES);
        return c && FrGetChild(c, GUILD_INVITES_ROWS) != 0;
    }
    FrameId Roster() const {
        const FrameId pages = FrGetChild(Content(), GUILD_NAV_PAGES);
        return pages ? CtlQuery68W(pages, GUILD_PAGE_ROSTER) : 0;
    }
    FrameId Category(uint32_t rank) const {
        return FrGetChild(GuildCategoryListGetCategories(FrGetChild(Roster(), 0)), rank);
    }
    static float Top(FrameId f) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(f, &at, &size, nullptr, nullptr);
        return at.y + size.height;
    }
    static void Notify(FrameId child, uint32_t code, FrWord word1 = 0) {
        FrNotifyParent(child, code, word1, 0);
    }
    FrameId m_window = 0;
};

TEST_F(GuildWindowTest, FillsWhenTheGuildClientIsReadyAndFollowsMembership) {
    Open();
    EXPECT_EQ(Content(), 0u);  // not ready: empty
    GuCliSetReady();
    Settle();
    ASSERT_NE(Content(), 0u);
    // Without a guild: the founding texts and the membership invitations.
    EXPECT_TRUE(Unguilded());
    Join(GU_RANK_MEMBER);
    Settle();
    EXPECT_FALSE(Unguilded());
    EXPECT_NE(Roster(), 0u);
    EXPECT_TRUE(GuildTransactionExists());
    GuCliClearOwn();
    Settle();
    EXPECT_TRUE(Unguilded());
    // A guild whose record has no tag opens as well.
    GuCliGuild tagless{};
    std::memcpy(tagless.name, u"Plain", 10);
    GuCliSetGuild(2, &tagless);
    const uint8_t key[16] = {2};
    GuCliSetOwn(2, key, u"Me");
    Settle();
    EXPECT_FALSE(Unguilded());
    FrDestroy(m_window);
    m_window = 0;
    EXPECT_FALSE(GuildTransactionExists());
}

TEST_F(GuildWindowTest, RosterGroupsByRankOnlineFirstAndSkipsBadRecords) {
    GuCliSetReady();
    Join(GU_RANK_MEMBER);
    Member(1, u"Zora", GU_RANK_MEMBER, 0);
    Member(2, u"Abe", GU_RANK_MEMBER, 0);
    Member(3, u"Lead", GU_RANK_LEADER, 1);
    Member(4, u"Mo", GU_RANK_MEMBER, 1);
    Member(5, u"Gus", GU_RANK_GUEST, 0);
    Member(6, u"Odd", 9, 1);  // a rank outside 1-5 from the server
    Open();
    ASSERT_NE(Roster(), 0u);
    for (uint32_t rank : {5u, 3u, 1u}) ASSERT_NE(Category(rank), 0u) << rank;
    EXPECT_EQ(Category(GU_RANK_OFFICER), 0u);
    EXPECT_EQ(Category(9), 0u);
    EXPECT_EQ(Category(GU_RANK_INVITEE), 0u);  // a member keeps no empty categories
    // Leader above members above guests.
    EXPECT_GT(Top(Category(5)), Top(Category(3)));
    EXPECT_GT(Top(Category(3)), Top(Category(1)));
    // Inside the members: Mo (online), then Abe and Zora by name.
    const FrameId rows = FrGetChild(Category(3), GUILD_CATEGORY_ROWS);
    EXPECT_GT(Top(FrGetChild(rows, 4)), Top(FrGetChild(rows, 2)));
    EXPECT_GT(Top(FrGetChild(rows, 2)), Top(FrGetChild(rows, 1)));
    // Zora comes online and moves to the top.
    Member(1, u"Zora", GU_RANK_MEMBER, 1);
    Settle();
    EXPECT_GT(Top(FrGetChild(rows, 1)), Top(FrGetChild(rows, 2)));
    EXPECT_GT(Top(FrGetChild(rows, 4)), Top(FrGetChild(rows, 1)));  // Mo before Zora by name
    // The last guest leaves: the category goes.
    GuCliMemberRemove(5);
    Settle();
    EXPECT_EQ(Category(GU_RANK_GUEST), 0u);
}

TEST_F(GuildWindowTest, OfficersGetTheInviteFormsAndTheGoldIsChecked) {
    GuCliSetReady();
    Join(GU_RANK_MEMBER, 40);
    Open();
    // A member: the guest category is not kept; promoted to officer, both
    // categories appear with their forms without reopening.
    EXPECT_EQ(Category(GU_RANK_GUEST), 0u);
    GuCliSetOwnRank(GU_RANK_OFFICER);
    Settle();
    ASSERT_NE(Category(GU_RANK_INVITEE), 0u);
    const FrameId form = FrGetChild(Category(GU_RANK_INVITEE), GUILD_CATEGORY_FORM);
    ASSERT_NE(form, 0u);
    const FrameId button = FrGetChild(form, GUILD_INVITE_BUTTON);
    const FrameId edit = FrGetChild(form, GUILD_INVITE_EDIT);
    EXPECT_FALSE(FrIsEnabled(button));
    CtlEditSetText(edit, u"Newbie");
    Notify(edit, CTLEDIT_NOTIFY_CHANGED);
    EXPECT_TRUE(FrIsEnabled(button));

    // 99 gold: the shortfall box, nothing sent.
    ItCliGoldSet(kGuildGoldInventory, 99, 0);
    Notify(button, FR_NOTIFY_ACTIVATED);
    EXPECT_NE(FrGetChild(form, GUILD_INVITE_SHORT_BOX), 0u);
    EXPECT_EQ(FrGetChild(form, GUILD_INVITE_CONFIRM_BOX), 0u);
    EXPECT_TRUE(g_guildWindowSent.empty());
    EXPECT_EQ(g_guildWindowMoney, std::vector<std::u16string>{u"1"});  // the shortfall

    // 100 gold: one confirmation box however often pressed; accepting sends
    // the member invitation (188, kind 1) and empties the field.
    ItCliGoldSet(kGuildGoldInventory, 100, 0);
    Notify(button, FR_NOTIFY_ACTIVATED);
    Notify(button, FR_NOTIFY_ACTIVATED);
    EXPECT_EQ(FrGetChild(form, GUILD_INVITE_SHORT_BOX), 0u);
    const FrameId confirm = FrGetChild(form, GUILD_INVITE_CONFIRM_BOX);
    ASSERT_NE(confirm, 0u);
    EXPECT_TRUE(g_guildWindowSent.empty());
    EXPECT_EQ(g_guildWindowMoney.back(), u"100");  // the cost in the confirmation
    Notify(FrGetChild(confirm, 0), FR_NOTIFY_ACTIVATED);
    ASSERT_EQ(g_guildWindowSent.size(), 1u);
    EXPECT_EQ(g_guildWindowSent[0][0], 188u);
    EXPECT_EQ(g_guildWindowSent[0][3], 1u);
    EXPECT_EQ(g_guildWindowNames, std::vector<std::u16string>{u"Newbie"});
    char16_t left[8] = {1};
    CtlEditGetText(edit, 8, left);
    EXPECT_EQ(left[0], 0);
    EXPECT_FALSE(FrIsEnabled(button));
}

TEST_F(GuildWindowTest, AcceptWhilePendingIsIgnoredAndAFailureFreesTheRow) {
    GuCliSetReady();
    GuCliInvitation inv{};
    std::memcpy(inv.guildName, u"Hall", 8);
    inv.index = 3;
    inv.kind = 2;
    GuCliInvitationAdd(&inv);
    Open();
    const FrameId list = FrGetChild(Content(), GUILD_UNGUILDED_MEMBER_INVITES);
    const FrameId rows = FrGetChild(list, GUILD_INVITES_ROWS);
    const FrameId row = FrGetChild(rows, 3);
    ASSERT_NE(row, 0u);
    const FrameId accept = FrGetChild(list, GUILD_INVITES_ACCEPT);
    EXPECT_FALSE(FrIsEnabled(accept));  // nothing selected
    // A double click selects and accepts; a second double click while the
    // accept is pending sends nothing.
    Notify(rows, 8, 3);
    ASSERT_EQ(g_guildWindowSent.size(), 1u);
    EXPECT_EQ(g_guildWindowSent[0][0], 189u);
    EXPECT_FALSE(FrIsEnabled(accept));
    Notify(rows, 8, 3);
    Notify(accept, FR_NOTIFY_ACTIVATED);
    EXPECT_EQ(g_guildWindowSent.size(), 1u);
    // The server refuses (17): accept is offered again.
    GuCliOnRequestDone(uint32_t(g_guildWindowSent[0][1]), 17);
    Settle();
    EXPECT_TRUE(FrIsEnabled(accept));
}

TEST_F(GuildWindowTest, MessageOfTheDayEditingKeepsTheTypedTextAndFollowsTheRank) {
    GuCliSetReady();
    Join(GU_RANK_OFFICER);
    GuCliSetMotdText(u"Old news", u"Lead");
    Open();
    const FrameId pages = FrGetChild(Content(), GUILD_NAV_PAGES);
    const FrameId motd = FrGetChild(CtlQuery68W(pages, GUILD_PAGE_STATUS), 0);
    ASSERT_NE(motd, 0u);
    const FrameId edit = FrGetChild(motd, 2), btnEdit = FrGetChild(motd, 3),
                  btnCancel = FrGetChild(motd, 4), btnSubmit = FrGetChild(motd, 5);
    const auto text = [edit] {
        char16_t t[300] = {};
        CtlEditGetText(edit, 300, t);
        return std::u16string(t);
    };
    EXPECT_EQ(text(), u"Old news");
    EXPECT_TRUE(FrIsEnabled(btnEdit));
    EXPECT_FALSE(FrIsEnabled(btnCancel));
    // Editing: a new message from the server leaves the typed text alone.
    Notify(btnEdit, FR_NOTIFY_ACTIVATED);
    CtlEditSetText(edit, u"Typing");
    GuCliSetMotdText(u"Fresh news", u"Lead");
    EXPECT_EQ(text(), u"Typing");
    Notify(btnCancel, FR_NOTIFY_ACTIVATED);
    EXPECT_EQ(text(), u"Fresh news");
    // Submitting sends the text with transaction id 0.
    Notify(btnEdit, FR_NOTIFY_ACTIVATED);
    CtlEditSetText(edit, u"Mine");
    Notify(btnSubmit, FR_NOTIFY_ACTIVATED);
    ASSERT_EQ(g_guildWindowSent.size(), 1u);
    EXPECT_EQ(g_guildWindowSent[0][0], 198u);
    EXPECT_EQ(g_guildWindowSent[0][1], 0u);
    EXPECT_FALSE(FrIsEnabled(btnCancel));
    // Demoted while editing: the edit is cancelled and the buttons go.
    Notify(btnEdit, FR_NOTIFY_ACTIVATED);
    GuCliSetOwnRank(GU_RANK_MEMBER);
    Settle();
    EXPECT_FALSE(FrIsEnabled(btnCancel));
    EXPECT_FALSE(FrIsVisible(btnEdit));
}

TEST_F(GuildWindowTest, StatusLineNamesTheGuildsStatusCode) {
    // Text 31242 shows its parameter 10 alone; the shared status texts name
    // code 4 by text 2579 and code -2 by text 2575.
    std::vector<std::u16string> strings(100268, u"t");
    strings[31242] = u"%str1%";
    strings[2579] = u"Four";
    strings[2575] = u"Minus two";
    FakeFiles::Files()[u"#0"] = FileOf(strings);
    GuCliSetReady();
    const auto shown = [this](int32_t code) {
        GuCliGuild g{};
        std::memcpy(g.name, u"Order", 10);
        g.statusCode = uint32_t(code);
        GuCliSetGuild(1, &g);
        const uint8_t key[16] = {9};
        GuCliSetOwn(1, key, u"Me");
        Open();
        Array<char16_t> out;
        CtlTextMlMsg66(FrGetChild(Content(), GUILD_NAV_STATUS), &out);
        const std::u16string text(out.Data());
        FrDestroy(m_window);
        m_window = 0;
        return text;
    };
    EXPECT_EQ(shown(4), u"Four");
    EXPECT_EQ(shown(-2), u"Minus two");
}

// The selection state each member row's highlight was last told, by member id.
std::map<uint32_t, uint32_t> g_guildSelected;

uint32_t pGuildHighlightSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_SELECTION_SET_B)
        g_guildSelected[FrGetChildId(FrGetParent(msg->frameId))] = uint32_t(w != 0);
    return FrDefProc(msg, w, l);
}

TEST_F(GuildWindowTest, RosterRowsHoldOneSelectionAcrossCategories) {
    GuCliSetReady();
    Join(GU_RANK_MEMBER);
    Member(1, u"Zora", GU_RANK_MEMBER, 0);
    Member(2, u"Abe", GU_RANK_MEMBER, 0);
    Member(3, u"Lead", GU_RANK_LEADER, 1);
    Member(4, u"Mo", GU_RANK_MEMBER, 1);
    Open();
    ASSERT_NE(Roster(), 0u);
    const FrameId members = FrGetChild(Category(GU_RANK_MEMBER), GUILD_CATEGORY_ROWS);
    const FrameId leaders = FrGetChild(Category(GU_RANK_LEADER), GUILD_CATEGORY_ROWS);
    const auto row = [&](uint32_t id) { return FrGetChild(id == 3 ? leaders : members, id); };
    for (uint32_t id : {1u, 2u, 3u, 4u}) {
        ASSERT_NE(row(id), 0u) << id;
        const FrameId highlight = FrGetChild(row(id), GUILD_MEMBER_HIGHLIGHT);
        ASSERT_NE(FrHasHandler(highlight, GmCtlSelectionProc), 0u) << id;
        FrPushHandler(highlight, pGuildHighlightSpy, 0);
    }
    g_guildSelected.clear();
    const auto press = [&](uint32_t id) {
        const FrameMouseMsg m{0, 0, 5, 5, 1, 1, 0};
        FrMsgSendTop(row(id), FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    };
    // A press selects Abe; a press on the leader's row, in another
    // category, moves the selection there.
    press(2);
    EXPECT_EQ(g_guildSelected, (std::map<uint32_t, uint32_t>{{2, 1}}));
    press(3);
    EXPECT_EQ(g_guildSelected, (std::map<uint32_t, uint32_t>{{2, 0}, {3, 1}}));
    // Selecting the first row picks the leader's category; without it, the
    // members' first row in the member order: Mo, online.
    uint32_t first = 0;
    const FrameId list = FrGetChild(Roster(), 0);
    FrSendMsg(list, GUILD_MLIST_SELECT_FIRST, reinterpret_cast<FrWord>(&first), 0);
    EXPECT_EQ(first, 3u);
    GuCliMemberRemove(3);
    Settle();
    FrSendMsg(list, GUILD_MLIST_SELECT_FIRST, reinterpret_cast<FrWord>(&first), 0);
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(g_guildSelected[4], 1u);
    // The selected member leaves: a member who comes back is not selected.
    GuCliMemberRemove(4);
    Settle();
    g_guildSelected.clear();
    Member(4, u"Mo", GU_RANK_MEMBER, 1);
    Settle();
    ASSERT_NE(row(4), 0u);
    FrPushHandler(FrGetChild(row(4), GUILD_MEMBER_HIGHLIGHT), pGuildHighlightSpy, 0);
    press(1);
    EXPECT_EQ(g_guildSelected, (std::map<uint32_t, uint32_t>{{1, 1}}));
}

// The screen top of a frame.
float pGuildScreenTop(FrameId f) {
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(f, &at, &size, nullptr, nullptr);
    return FrMapPoint(f, FrPoint{0, size.height}, 0).y;
}

// A mouse event at a screen point (the test screen is 800 x 600 units).
FrMouseEvent pGuildMouseAt(FrPoint at, uint32_t button, uint32_t held) {
    return FrMouseEvent{button, 0, at.x / 800, at.y / 600, held, 0};
}

// A smooth scroll's whole way in one tick of its length (0.25 s).
void pGuildScrollTick() {
    float times[2] = {0.25f, 0.25f};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    FrRectUpdateAll();
}

// An officer's long roster: the wheel over the inline invite form (its
// field and its button) scrolls the view as it does over a row.
TEST_F(GuildWindowTest, TheWheelOverTheInviteFormScrollsTheRoster) {
    GuCliSetReady();
    Join(GU_RANK_OFFICER);
    for (uint32_t i = 0; i < 60; ++i) {
        const char16_t name[4] = {u'M', char16_t(u'0' + i / 10), char16_t(u'0' + i % 10), 0};
        Member(i + 1, name, GU_RANK_INVITEE, 1);
    }
    Open();
    ASSERT_NE(Roster(), 0u);
    const FrameId view = FrGetChild(FrGetChild(Roster(), 0), GUILD_LIST_VIEW);
    ASSERT_NE(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u) << "no scroll bar on a long roster";
    const FrameId form = FrGetChild(Category(GU_RANK_INVITEE), GUILD_CATEGORY_FORM);
    ASSERT_NE(form, 0u);
    ASSERT_TRUE(FrIsVisible(form));
    for (uint32_t part : {uint32_t{GUILD_INVITE_EDIT}, uint32_t{GUILD_INVITE_BUTTON}}) {
        const FrameId child = FrGetChild(form, part);
        ASSERT_NE(child, 0u);
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(child, &at, &size, nullptr, nullptr);
        const FrPoint over = FrMapPoint(child, FrPoint{size.width / 2, size.height / 2}, 0);
        const float top0 = pGuildScreenTop(form);
        // Away from the reader (a negative amount) moves the content up.
        const FrMouseEvent wheel = pGuildMouseAt(over, uint32_t(-120), 0);
        FrMouseOnWheel(&wheel);
        pGuildScrollTick();
        EXPECT_FLOAT_EQ(pGuildScreenTop(form) - top0, 32) << "part " << part;
    }
}

TEST_F(GuildWindowTest, ALongRosterScrollsByTheWheelAndTheBarAndStillSelects) {
    GuCliSetReady();
    Join(GU_RANK_MEMBER);
    // Sixty online members M00 to M59 (ids 1 to 60, in that name order):
    // 60 rows of 22 under a header, far taller than the page.
    for (uint32_t i = 0; i < 60; ++i) {
        const char16_t name[4] = {u'M', char16_t(u'0' + i / 10), char16_t(u'0' + i % 10), 0};
        Member(i + 1, name, GU_RANK_MEMBER, 1);
    }
    Open();
    ASSERT_NE(Roster(), 0u);
    const FrameId view = FrGetChild(FrGetChild(Roster(), 0), GUILD_LIST_VIEW);
    const FrameId bar = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    ASSERT_NE(bar, 0u) << "no scroll bar on a long roster";
    const FrameId rows = FrGetChild(Category(GU_RANK_MEMBER), GUILD_CATEGORY_ROWS);
    const FrameId first = FrGetChild(rows, 1), last = FrGetChild(rows, 60);
    ASSERT_NE(first, 0u);
    ASSERT_NE(last, 0u);
    FrPoint viewAt{};
    FrSize viewSize{};
    FrGetGeometry(view, &viewAt, &viewSize, nullptr, nullptr);
    const float viewBottom = FrMapPoint(view, FrPoint{0, 0}, 0).y;
    const float viewTop = viewBottom + viewSize.height;
    EXPECT_LE(pGuildScreenTop(first), viewTop);
    EXPECT_LT(pGuildScreenTop(last), viewBottom) << "the last member should lie below the page";
    CtlViewScrollInfo v{};
    CtlViewGetVScroll(view, &v);
    EXPECT_EQ(v.pos, 0u);

    // One notch of the wheel over a row moves the rows up one line step (32).
    const float top0 = pGuildScreenTop(first);
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(FrGetChild(rows, 3), &at, &size, nullptr, nullptr);
    const FrPoint overRow = FrMapPoint(FrGetChild(rows, 3), FrPoint{size.width / 2, 11}, 0);
    const FrMouseEvent wheel = pGuildMouseAt(overRow, uint32_t(-120), 0);
    FrMouseOnWheel(&wheel);
    pGuildScrollTick();
    EXPECT_FLOAT_EQ(pGuildScreenTop(first) - top0, 32);

    // A press on the bar's track below its thumb pages on: the rows move up
    // by a page minus a line more, one page in all.
    FrPoint barAt{};
    FrSize barSize{};
    FrGetGeometry(bar, &barAt, &barSize, nullptr, nullptr);
    const FrPoint track = FrMapPoint(bar, FrPoint{barSize.width / 2, 20}, 0);
    const FrMouseEvent down = pGuildMouseAt(track, 0, 1), up = pGuildMouseAt(track, 0, 0);
    FrMouseOnDown(&down);
    FrMouseOnUp(&up);
    pGuildScrollTick();
    CtlViewGetVScroll(view, &v);
    ASSERT_GT(v.page, 32u);
    EXPECT_EQ(v.pos, v.page);
    EXPECT_FLOAT_EQ(pGuildScreenTop(first) - top0, float(v.page));

    // A press on a row now in sight selects it.
    CtlNotes().clear();
    const FrameId target = FrGetChild(rows, 30);
    FrGetGeometry(target, &at, &size, nullptr, nullptr);
    const FrPoint onTarget = FrMapPoint(target, FrPoint{size.width / 2, 11}, 0);
    ASSERT_GT(onTarget.y, viewBottom);
    ASSERT_LT(onTarget.y, viewTop);
    const FrMouseEvent press = pGuildMouseAt(onTarget, 0, 1),
                       release = pGuildMouseAt(onTarget, 0, 0);
    FrMouseOnMove(&release);
    FrMouseOnDown(&press);
    FrMouseOnUp(&release);
    CtlFrameListSelection selection{};
    FrSendMsg(rows, CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&selection));
    EXPECT_EQ(selection.hasSelection, 1u);
    EXPECT_EQ(selection.childId, 30u);

    // Collapsing the category leaves a header that fits the page: the bar
    // goes; opening it again brings the bar back.
    const FrameId header = FrGetChild(Category(GU_RANK_MEMBER), GUILD_CATEGORY_HEADER);
    Notify(header, FR_NOTIFY_ACTIVATED, 0);
    Settle();
    EXPECT_EQ(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
    Notify(header, FR_NOTIFY_ACTIVATED, 1);
    Settle();
    EXPECT_NE(FrGetChild(view, CTLVIEW_CHILD_VBAR), 0u);
}

TEST(GuildInvitationTimeLeftTest, EightHoursInStartedHoursThenMinutes) {
    struct Case {
        uint32_t age, hours, minutes;
    };
    // 480 − age minutes left; an hour or more shows (539 − age) / 60.
    const Case cases[] = {{0, 8, 0},   {361, 2, 0}, {420, 1, 0}, {421, 0, 59},
                          {479, 0, 1}, {480, 0, 0}, {5000, 0, 0}};
    for (const Case& c : cases) {
        uint32_t h = 99, m = 99;
        GuildInvitationTimeLeft(c.age, 1000, 1000, &h, &m);
        EXPECT_EQ(h, c.hours) << c.age;
        EXPECT_EQ(m, c.minutes) << c.age;
    }
    // Time since receipt counts: 361 minutes at receipt, 59 minutes later.
    uint32_t h = 0, m = 0;
    GuildInvitationTimeLeft(361, 0, 59 * 60000, &h, &m);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 0u);
}

}  // namespace

namespace {

TEST_F(GuildWindowTest, RosterStaysInsideItsPageBelowTheTabs) {
    // Laid out in the page's client rectangle, inside its margins: the
    // member list and the tabard end at the page's upper client edge, under
    // the tabs, not over them.
    GuCliSetReady();
    Join(GU_RANK_MEMBER);
    Member(1, u"Zora", GU_RANK_MEMBER, 1);
    Open();
    ASSERT_NE(Roster(), 0u);
    const FrameRect page = FrRectGetClient(Roster());
    ASSERT_GT(page.top - page.bottom, 0.0f);
    for (const FrameId c : {FrGetChild(Roster(), 0), FrGetChild(Roster(), GUILD_ROSTER_TABARD)}) {
        const FrameRect r = FrRectGetFrame(c);
        EXPECT_LE(r.top, page.top);
        EXPECT_GE(r.bottom, page.bottom);
        EXPECT_GE(r.left, page.left);
        EXPECT_LE(r.right, page.right);
    }
}

}  // namespace
