// The guild member row: the action menu the player's rank allows, the
// status and offline time it shows and redraws, and the confirmation of an
// action before it reaches the guild client.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gu/GuildMember.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/GuCli.h"

namespace {

// Member rows are tested at two levels: table-driven tests call the menu and status functions on
// bare records, and fixture tests open real row and tip frames against a guild client in which the
// player is the leader. Plain callbacks store encoded offline times, sent messages and whisper
// names in globals, most of which SetUp clears. Records built here are zero-filled, so the copied
// names end in a terminator as long as they are shorter than their fields. They all get id 7, so a
// test that puts several into the client must give them different ids.
GuCliMember pMemberRecord(const char16_t* name, uint32_t rank, uint32_t status) {
    GuCliMember m{};
    std::memcpy(m.name, name, std::char_traits<char16_t>::length(name) * 2);
    std::memcpy(m.characterName, name, std::char_traits<char16_t>::length(name) * 2);
    m.rank = rank;
    m.status = status;
    m.id = 7;
    return m;
}

// One row of the menu table: the inputs of GuildMemberMenu and the exact items expected, in order.
// The label is printed when a case fails.
struct MenuCase {
    const char* what;
    uint32_t playerRank, memberRank, status;
    bool own, leadsSeveral;
    uint32_t fullMembers;
    std::vector<GuildMemberMenuItem> items;
};

TEST(GuildMemberMenuTest, ItemsFollowThePlayersRank) {
    // Shared by the cases where whispering is offered: the row is not the player's own and the
    // member's status is not 0. The leader acting on an offline officer therefore gets three items
    // and no whisper.
    const GuildMemberMenuItem whisper{0, GUILD_OP_WHISPER, 443, true};
    // Officer actions need a member of lower rank: rank 4 on rank 3 may promote and kick, rank 4
    // on rank 4 may only whisper. A leader who cannot disband still gets the entry, but with its
    // last field false and the text of the reason, 641 or 1852, in place of 567.
    const MenuCase cases[] = {
        {"leader alone", 5, 5, 1, true, false, 1, {{3, GUILD_OP_DISBAND, 567, true}}},
        {"leader with members", 5, 5, 1, true, false, 2, {{3, GUILD_OP_DISBAND, 641, false}}},
        {"leader of an alliance", 5, 5, 1, true, true, 1, {{3, GUILD_OP_DISBAND, 1852, false}}},
        {"member leaves", 3, 3, 1, true, false, 5, {{3, GUILD_OP_LEAVE_GUILD, 564, true}}},
        {"guest's own row", 1, 1, 1, true, false, 5, {}},
        {"officer on member",
         4,
         3,
         1,
         false,
         false,
         5,
         {whisper,
          {2, GUILD_OP_PROMOTE_TO_OFFICER, 568, true},
          {2, GUILD_OP_KICK_MEMBER, 562, true}}},
        {"officer on officer", 4, 4, 1, false, false, 5, {whisper}},
        {"officer on offline leader", 4, 5, 0, false, false, 5, {}},
        {"leader on officer",
         5,
         4,
         0,
         false,
         false,
         5,
         {{2, GUILD_OP_KICK_MEMBER, 562, true},
          {2, GUILD_OP_TRANSFER_LEADERSHIP, 561, true},
          {2, GUILD_OP_DEMOTE_OFFICER, 560, true}}},
        {"officer on invitee",
         4,
         2,
         0,
         false,
         false,
         5,
         {{2, GUILD_OP_CANCEL_MEMBER_INVITE, 563, true}}},
        {"officer on guest",
         4,
         1,
         1,
         false,
         false,
         5,
         {whisper, {1, GUILD_OP_REMOVE_GUEST, 548, true}}},
        {"member on guest", 3, 1, 1, false, false, 5, {whisper}},
        {"member on member", 3, 3, 1, false, false, 5, {whisper}},
    };
    for (const MenuCase& c : cases) {
        const GuCliMember m = pMemberRecord(u"Ann", c.memberRank, c.status);
        GuildMemberMenuItem out[GUILD_MEMBER_MENU_MAX];
        const uint32_t n =
            GuildMemberMenu(&m, {c.playerRank, c.own, c.leadsSeveral, c.fullMembers}, out);
        // Only the first n entries are compared, because the function fills no more than it
        // returns and the rest of the array is uninitialised.
        EXPECT_EQ(std::vector<GuildMemberMenuItem>(out, out + n), c.items) << c.what;
    }
}

TEST(GuildMemberMenuTest, MenuButtonOfOfflineMembersNeedsAHigherOfficer) {
    struct Case {
        uint32_t playerRank, memberRank, status;
        bool own, enabled;
    };
    // A nonzero status or the player's own row enables the button. For anyone else offline the
    // player must be an officer or leader ranked above the member: 4 over 3 and 5 over 4 pass, 4
    // over 4 and 3 over 3 do not.
    const Case cases[] = {
        {3, 3, 1, false, true},  {3, 3, 0, false, false}, {4, 3, 0, false, true},
        {4, 4, 0, false, false}, {5, 4, 0, false, true},  {3, 3, 0, true, true},
    };
    for (const Case& c : cases) {
        const GuCliMember m = pMemberRecord(u"Ann", c.memberRank, c.status);
        EXPECT_EQ(GuildMemberMenuEnabled(&m, c.playerRank, c.own), c.enabled)
            << c.playerRank << " on " << c.memberRank << " status " << c.status;
    }
    EXPECT_EQ(GuildMemberStatusText(0), 493u);
    EXPECT_EQ(GuildMemberStatusText(3), 491u);
    // Status 4 falls back to 100267, the text the roster's category names also give for rank 6.
    EXPECT_EQ(GuildMemberStatusText(4), 100267u);
}

// The offline texts: 1635 with the count, its unit's name nested (1636 + unit).
struct MemberEncoded {
    uint32_t count, unitText;
};
std::vector<MemberEncoded> g_memberEncoded;
std::vector<std::vector<uintptr_t>> g_memberSent;
std::vector<std::u16string> g_memberNames;

std::u16string g_memberWhispered;
// Holds the last unit name encoded until the outer text arrives and takes it.
uint32_t g_memberUnitText = 0;

// The unit's name is encoded just before the text that holds it.
ConstEncodedText pMemberEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    // Ids 1636 to 1642 are the unit names. For 59 minutes, 1637 arrives first and is remembered,
    // then 1635 with the number 59, which records {59, 1637}. If the outer text came first, it
    // would be recorded with the unit of an earlier call.
    if (textId >= 1636 && textId < 1643) g_memberUnitText = textId;
    if (textId == 1635 && count == 2)
        g_memberEncoded.push_back({params[0].number, g_memberUnitText});
    return TextEncodeId(textId);
}

uint32_t pMemberEarProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The first word points to the name, which is copied during the call so that the test does not
    // depend on the sender's buffer afterwards.
    if (msg->msgId == 0x1000008f) g_memberWhispered = reinterpret_cast<const char16_t*>(w);
    return FrDefProc(msg, w, l);
}

class GuildMemberRowTest : public ChatWindowTest {
protected:
    void SetUp() override {
        ChatWindowTest::SetUp();
        // One more than 100267, the highest text id used in these tests.
        Texts(100268);
        g_memberEncoded.clear();
        g_memberSent.clear();
        g_memberNames.clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) {
            g_memberSent.emplace_back(w, w + n);
            // Word 2 of any message with three or more words is read as a string pointer. A test
            // that sends a message with something else there must first narrow this by message
            // number.
            if (n >= 3) g_memberNames.emplace_back(reinterpret_cast<const char16_t*>(w[2]));
        });
        const ConstTextServices text{pMemberEncode, nullptr};
        ConstTextSetServices(&text);
        GuildContextCreate();
        GuildTransactionCreate();
        GuCliSetReady();
        GuCliGuild g{};
        // Ten bytes are the five characters without a terminator, which the zero-filled record
        // supplies.
        std::memcpy(g.name, u"Order", 10);
        GuCliSetGuild(1, &g);
        const uint8_t key[16] = {9};
        GuCliSetOwn(1, key, u"Me");
        // As leader the player may kick, so a confirmed kick is sent instead of being refused at
        // once.
        GuCliSetOwnRank(GU_RANK_LEADER);
    }
    void TearDown() override {
        // The row is destroyed while the operations, the context and the guild client it works
        // with still exist.
        if (m_row) FrDestroy(m_row);
        GuildTransactionDestroy();
        GuildContextDestroy();
        ConstTextSetServices(nullptr);
        CharMsgSetSender(nullptr);
        GuCliShutdown();
        ChatWindowTest::TearDown();
    }
    void Open(const GuCliMember& m) {
        // The row is created with a pointer to the record, and callers may pass a temporary, so
        // the copy in the fixture is what stays alive.
        m_record = m;
        m_row =
            FrCreate(m_parent, 0, m.id, GuildMember, reinterpret_cast<FrWord>(&m_record), u"Row");
        FrSetPosition(m_row, FrPoint{0, 100}, FrSize{300, 22});
        Settle();
    }
    // Imitates the menu button reporting a pick, with the operation as its word. The drop menu is
    // never opened, so this does not check that the item is offered.
    void Choose(uint32_t op) { FrNotifyParent(FrGetChild(m_row, GUILD_MEMBER_MENU), 7, op, 0); }
    // Looked up afresh on each call and 0 when no box is open, so tests do not hold on to the id
    // of a closed one.
    FrameId Confirm() const { return FrGetChild(m_row, GUILD_MEMBER_CONFIRM); }
    GuCliMember m_record{};
    FrameId m_row = 0;
};

TEST_F(GuildMemberRowTest, OfflineTimeRedrawsOnlyWhenItsSplitChanges) {
    // 59 minutes offline at receipt.
    GuCliMember m = pMemberRecord(u"Ann", GU_RANK_MEMBER, 0);
    m.minutesOffline = 59;
    // Received at the current time, so the time offline starts at exactly 59 minutes and the ticks
    // below add to it.
    m.receiptMs = TimeGetMs();
    Open(m);
    ASSERT_EQ(g_memberEncoded.size(), 1u);
    EXPECT_EQ(g_memberEncoded[0].count, 59u);
    EXPECT_EQ(g_memberEncoded[0].unitText, 1637u);  // minutes
    // 59 s later: 3599 s is still 59 minutes, nothing redrawn.
    FrSendMsg(m_row, GUILD_MEMBER_TICK, m.receiptMs + 59'000, 0);
    EXPECT_EQ(g_memberEncoded.size(), 1u);
    // 60 s later: 3600 s, one hour.
    FrSendMsg(m_row, GUILD_MEMBER_TICK, m.receiptMs + 60'000, 0);
    ASSERT_EQ(g_memberEncoded.size(), 2u);
    EXPECT_EQ(g_memberEncoded[1].count, 1u);
    EXPECT_EQ(g_memberEncoded[1].unitText, 1638u);  // hours
    // Starts at a value the row would not report, so reading 0 proves that the row wrote its
    // answer.
    uint32_t status = 9;
    FrSendMsg(m_row, GUILD_MEMBER_GET_STATUS, reinterpret_cast<FrWord>(&status), 0);
    EXPECT_EQ(status, 0u);
    // Coming online shows the status and reports it.
    GuCliMember on = m;
    on.status = 2;
    FrSendMsg(m_row, GUILD_MEMBER_UPDATE, reinterpret_cast<FrWord>(&on), 0);
    FrSendMsg(m_row, GUILD_MEMBER_GET_STATUS, reinterpret_cast<FrWord>(&status), 0);
    EXPECT_EQ(status, 2u);
    // The count stays at two because a member who is online is drawn without an offline time.
    EXPECT_EQ(g_memberEncoded.size(), 2u);
}

TEST_F(GuildMemberRowTest, GuestsHaveNoStatusText) {
    Open(pMemberRecord(u"Gus", GU_RANK_GUEST, 1));
    EXPECT_NE(FrGetChild(m_row, GUILD_MEMBER_NAME), 0u);
    EXPECT_EQ(FrGetChild(m_row, GUILD_MEMBER_STATUS), 0u);
}

TEST_F(GuildMemberRowTest, ActionsAskFirstAndCancellingLeavesNothingPending) {
    Open(pMemberRecord(u"Ann", GU_RANK_MEMBER, 1));
    // Kick: a confirmation; Cancel sends nothing, OK afterwards does nothing.
    Choose(GUILD_OP_KICK_MEMBER);
    ASSERT_NE(Confirm(), 0u);
    EXPECT_TRUE(g_memberSent.empty());
    // Child 1 of the box is Cancel and child 0 is OK.
    FrNotifyParent(FrGetChild(Confirm(), 1), FR_NOTIFY_ACTIVATED, 0, 0);
    EXPECT_EQ(Confirm(), 0u);
    EXPECT_TRUE(g_memberSent.empty());
    EXPECT_EQ(GuildTransactionPendingCount(), 0u);
    // Kick again, confirmed: the kick request (194) with the member's name.
    Choose(GUILD_OP_KICK_MEMBER);
    ASSERT_NE(Confirm(), 0u);
    FrNotifyParent(FrGetChild(Confirm(), 0), FR_NOTIFY_ACTIVATED, 0, 0);
    ASSERT_EQ(g_memberSent.size(), 1u);
    EXPECT_EQ(g_memberSent[0][0], 194u);
    EXPECT_EQ(g_memberNames, std::vector<std::u16string>{u"Ann"});
    // No result is fed in, so the request stays pending after it has been sent.
    EXPECT_EQ(GuildTransactionPendingCount(), 1u);
    // Whisper opens a whisper at once, with the character name.
    g_memberWhispered.clear();
    const FrameId ear = FrCreate(m_parent, 0, 99, pMemberEarProc, 0, u"Ear");
    // The whisper goes out as a broadcast event, so the listening frame must subscribe before the
    // choice is made.
    FrSubscribe(ear, 0x1000008f);
    Choose(GUILD_OP_WHISPER);
    EXPECT_EQ(g_memberWhispered, u"Ann");
    EXPECT_EQ(Confirm(), 0u);
    FrDestroy(ear);
}

TEST_F(GuildMemberRowTest, TipShowsTheMemberNameOnlyWhenItDiffersAndTheNote) {
    GuCliMember m = pMemberRecord(u"Ann", GU_RANK_MEMBER, 1);
    // The two tips find their members by id in the guild client, so the records need ids of their
    // own and must be stored before the tips are created.
    m.id = 21;
    std::memcpy(m.note, u"Crafter", 14);
    GuCliMemberSet(&m);
    GuCliMember g = pMemberRecord(u"Gus", GU_RANK_GUEST, 1);
    g.id = 22;
    GuCliMemberSet(&g);
    const uint32_t annId = 21, gusId = 22;
    const FrameId tip =
        FrCreate(m_parent, 0, 50, GuildMemberTip, reinterpret_cast<FrWord>(&annId), nullptr);
    const FrameId guestTip =
        FrCreate(m_parent, 0, 51, GuildMemberTip, reinterpret_cast<FrWord>(&gusId), nullptr);
    Settle();
    // Both names in the record are "Ann", so the line with the account name would only repeat the
    // character name.
    EXPECT_FALSE(FrIsVisible(FrGetChild(tip, GUILD_MEMBER_TIP_MEMBER_NAME)));
    const FrameId note = FrGetChild(tip, GUILD_MEMBER_TIP_NOTE);
    ASSERT_NE(note, 0u);
    EXPECT_TRUE(FrIsVisible(note));
    Array<char16_t> text;
    CtlTextGetPlain(note, &text);
    std::u16string plain;
    // Stops at a terminator if the array holds one, so that it does not become part of the
    // compared string.
    for (uint32_t i = 0; i < text.Count() && text[i]; ++i) plain += text[i];
    EXPECT_EQ(plain, u"Crafter");
    EXPECT_NE(FrGetChild(tip, GUILD_MEMBER_TIP_STATUS), 0u);
    // Guests have neither note nor status lines.
    EXPECT_EQ(FrGetChild(guestTip, GUILD_MEMBER_TIP_NOTE), 0u);
    EXPECT_EQ(FrGetChild(guestTip, GUILD_MEMBER_TIP_STATUS), 0u);
    // A new account name and no note: the name line shows, the note goes.
    std::memcpy(m.name, u"Annie", 10);
    m.note[0] = 0;
    GuCliMemberSet(&m);
    Settle();
    EXPECT_TRUE(FrIsVisible(FrGetChild(tip, GUILD_MEMBER_TIP_MEMBER_NAME)));
    // An emptied note hides the existing frame, whose id stays usable, whereas a guest's tip has
    // no note child at all.
    EXPECT_FALSE(FrIsVisible(note));
    FrDestroy(tip);
    FrDestroy(guestTip);
}

}  // namespace
