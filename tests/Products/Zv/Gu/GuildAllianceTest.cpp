// The alliance page: the buttons for the selected guild, the invited guilds'
// invite hint, and the category list under it: categories by entry kind,
// the kept empty category, rows that move with their kind, and a removed
// selection reported to the owner; the member list's category order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Gu/GuildAlliance.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "client/game/CharMsg.h"
#include "client/game/GuCli.h"

namespace {

// The button and hint rules are checked first as plain functions, with tables of inputs and
// expected results. The frame tests then fill the guild client, create the page or the list under
// the fixture's parent, let it settle and find categories and rows by child id, where 0 means
// absent. Presses and clicks are given as notifications to a frame's parent. What the handlers see
// is collected at file scope: sent messages are cleared in SetUp, highlight messages within their
// test, and a test category's rows when its frame is destroyed.
struct AllyButtonCase {
    const char* what;
    // Filled by position. Going by the case labels: the selected guild (0 for none), whether it is
    // the own one, its entry kind (3 leading, 2 member, 1 invited), its status, whether the player
    // leads the alliance, the player's rank (5 leader, 4 officer), a pending request, and standing
    // in the own hall.
    GuildAllianceState state;
    // Shown and enabled of travel, leave hall, leave alliance, remove, cancel.
    bool shown[5], enabled[5];
};

// Shown and enabled are separate results. A pending request leaves travel and remove visible but
// disables both, and status 39 disables travel while remove stays enabled.
TEST(GuildAllianceButtonsTest, FollowTheSelectedGuildAndThePlayersPlace) {
    const AllyButtonCase cases[] = {
        {"member guild's leader on the own guild",
         {2, true, 2, 40, false, 5, false, false},
         {true, true, true, false, false},
         {true, true, true, false, false}},
        {"member guild's leader on the leading guild",
         {1, false, 3, 40, false, 5, false, false},
         {true, false, false, false, false},
         {true, false, false, false, false}},
        {"alliance leader on the own (leading) guild",
         {1, true, 3, 40, true, 5, false, false},
         {true, true, true, false, false},
         {true, true, false, false, false}},
        {"alliance leader on an invited guild",
         {3, false, 1, 40, true, 5, false, false},
         {true, false, false, false, true},
         {false, false, false, false, true}},
        {"alliance leader on a member guild, pending",
         {2, false, 2, 40, true, 5, true, false},
         {true, false, false, true, false},
         {false, false, false, false, false}},
        {"officer in the own hall",
         {2, true, 2, 40, false, 4, false, true},
         {false, true, false, false, false},
         {false, true, false, false, false}},
        {"a guild below status 40",
         {2, false, 2, 39, true, 5, false, false},
         {true, false, false, true, false},
         {false, false, false, true, false}},
        {"nothing selected",
         {0, false, 0, 0, true, 5, false, false},
         {true, false, false, true, false},
         {false, false, false, false, false}},
    };
    // The order must match the columns of shown and enabled, since one index reads all three. The
    // loop also checks the child ids, so a changed button order fails here.
    const uint32_t children[5] = {GUILD_ALLIANCE_TRAVEL, GUILD_ALLIANCE_LEAVE_HALL,
                                  GUILD_ALLIANCE_LEAVE, GUILD_ALLIANCE_REMOVE,
                                  GUILD_ALLIANCE_CANCEL};
    for (const AllyButtonCase& c : cases) {
        GuildAllianceButton b[GUILD_ALLIANCE_BUTTONS];
        GuildAllianceButtons(c.state, b);
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(b[i].child, children[i]);
            EXPECT_EQ(b[i].shown, c.shown[i]) << c.what << " button " << i;
            EXPECT_EQ(b[i].enabled, c.enabled[i]) << c.what << " button " << i;
        }
    }
}

// The first case would otherwise be acceptable (leader, status 40, faction 1), so its hint 0 shows
// that observing alone refuses the invitation. Status 20 is allowed and 19 refused, which pins the
// limit between them.
TEST(GuildAllianceButtonsTest, InviteHintOfTheInvitedGuilds) {
    struct Case {
        bool observing, leads;
        uint32_t status, faction, hint;
        bool allowed;
    };
    const Case cases[] = {
        {true, true, 40, 1, 0, false},      {false, false, 40, 1, 33164, false},
        {false, true, 20, 1, 514, true},    {false, true, 40, 4, 33162, false},
        {false, true, 19, 1, 33165, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails
        // in each case, including those expecting false.
        bool allowed = !c.allowed;
        EXPECT_EQ(GuildAllianceInviteHint(c.observing, c.leads, c.status, c.faction, &allowed),
                  c.hint);
        EXPECT_EQ(allowed, c.allowed) << c.hint;
    }
    EXPECT_EQ(GuildAllianceCategoryNameText(3), 504u);
    EXPECT_EQ(GuildAllianceCategoryNameText(1), 506u);
    EXPECT_EQ(GuildAllianceCategoryNameText(0), 100267u);
}

// A member category that keeps its rows as a set of ids.
std::map<FrameId, std::set<uint32_t>> g_allyTestRows;

// The category handler given to the member list. It answers the list's messages from a set of
// member ids kept per frame, so a test can read exactly which rows a category holds. Answers go
// through l, which points to a uint32_t.
uint32_t pAllyTestCategory(FrameMsg* msg, FrWord w, FrWord l) {
    // Indexing creates an empty set on a frame's first message, whichever message that is.
    std::set<uint32_t>& rows = g_allyTestRows[msg->frameId];
    switch (msg->msgId) {
        case 66:
            *reinterpret_cast<uint32_t*>(l) = rows.empty();
            return 0;
        // Both messages store the id, and the set keeps one copy, so the same member sent twice is
        // still one row.
        case 67:
        case 68:
            rows.insert(reinterpret_cast<const GuCliMember*>(w)->id);
            return 0;
        // Here w is the id itself, while 67, 68 and 71 pass a pointer to the member. The answer
        // tells whether this category held the id.
        case 70:
            *reinterpret_cast<uint32_t*>(l) = rows.erase(uint32_t(w)) != 0;
            return 0;
        case 71:
            *reinterpret_cast<uint32_t*>(l) =
                rows.count(reinterpret_cast<const GuCliMember*>(w)->id) != 0;
            return 0;
        // A fixed height of 22 gives even an empty category some extent, so stacked categories
        // have different top edges to compare.
        case FR_MSG_MEASURE: {  // one line
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = 22;
            return 0;
        }
        // The rows reference is dangling after the erase and must not be used past it. The break
        // still lets the default handler see the destroy message.
        case FR_MSG_DESTROY:
            g_allyTestRows.erase(msg->frameId);
            break;
    }
    return FrDefProc(msg, w, l);
}

std::vector<std::vector<uintptr_t>> g_allySent;

class GuildAllianceTest : public ChatWindowTest {
protected:
    // The base fixture comes first, and TearDown takes the guild objects down in reverse order.
    void SetUp() override {
        ChatWindowTest::SetUp();
        Texts(100268);
        g_allySent.clear();
        // The words are copied, so they can be checked after the send returns. The lambda captures
        // nothing and therefore writes to the file-scope vector.
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { g_allySent.emplace_back(w, w + n); });
        GuildContextCreate();
        GuildTransactionCreate();
        GuCliSetReady();
    }
    void TearDown() override {
        // The page goes first, while the transaction, context, sender and guild client it may use
        // are still in place. The id is 0 if a test ended before creating a frame.
        if (m_frame) FrDestroy(m_frame);
        GuildTransactionDestroy();
        GuildContextDestroy();
        CharMsgSetSender(nullptr);
        GuCliShutdown();
        ChatWindowTest::TearDown();
    }
    // Copies the name without its terminator; the zeroed record supplies that, so the name must be
    // shorter than the field. The factor 2 turns char16_t units into bytes.
    static void Guild(uint32_t index, const char16_t* name) {
        GuCliGuild g{};
        std::memcpy(g.name, name, std::char_traits<char16_t>::length(name) * 2);
        g.words[11] = 40;
        GuCliSetGuild(index, &g);
    }
    // Calling this again for the same guild with another kind is how a test moves its row between
    // categories.
    static void Entry(uint32_t guild, uint32_t kind) {
        GuCliAllianceEntry e{};
        e.guild = guild;
        e.kind = kind;
        GuCliAllianceSet(&e);
    }
    FrameId List() const { return FrGetChild(m_frame, GUILD_ALLIANCE_LIST); }
    // Looked up afresh on each call, because categories come and go as entries change. A
    // category's child id is its entry kind.
    FrameId Category(uint32_t kind) const {
        return FrGetChild(GuildCategoryListGetCategories(List()), kind);
    }
    // The vertical axis points up and a frame's position is its lower edge, so the top is position
    // plus height: a frame at 100 with height 22 gives 122. A larger value is higher on the
    // screen.
    static float Top(FrameId f) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(f, &at, &size, nullptr, nullptr);
        return at.y + size.height;
    }
    FrameId m_frame = 0;
};

TEST_F(GuildAllianceTest, CategoriesByKindAndTheKeptInvitedGuilds) {
    // The player leads the alliance from guild 1; guild 2 is a member.
    Guild(1, u"Lead");
    Guild(2, u"Ally");
    Guild(3, u"Newcomer");
    const uint8_t key[16] = {1};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_LEADER);
    // The entries exist before the page is created, so this covers the first fill; the later Entry
    // calls cover updates to an open page.
    Entry(1, 3);
    Entry(2, 2);
    m_frame = FrCreate(m_parent, 0, 40, GuildAlliance, 0, u"Alliance");
    FrSetPosition(m_frame, FrPoint{0, 0}, FrSize{500, 400});
    Settle();
    ASSERT_NE(Category(3), 0u);
    ASSERT_NE(Category(2), 0u);
    ASSERT_NE(Category(1), 0u);  // kept, empty, for the alliance leader
    EXPECT_GT(Top(Category(3)), Top(Category(2)));
    EXPECT_GT(Top(Category(2)), Top(Category(1)));
    // The first row (the own, leading guild) is selected: leaving the
    // alliance is shown but not possible.
    EXPECT_TRUE(FrIsVisible(FrGetChild(m_frame, GUILD_ALLIANCE_LEAVE)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_frame, GUILD_ALLIANCE_LEAVE)));
    // Guild 3 invited, then accepted: its row moves from kind 1 to kind 2,
    // and the kept category 1 stays, empty.
    Entry(3, 1);
    Settle();
    // A category's child 2 holds its rows, and each row's id is the guild index, here 3.
    EXPECT_NE(FrGetChild(FrGetChild(Category(1), 2), 3), 0u);
    Entry(3, 2);
    Settle();
    EXPECT_EQ(FrGetChild(FrGetChild(Category(1), 2), 3), 0u);
    EXPECT_NE(FrGetChild(FrGetChild(Category(2), 2), 3), 0u);
    // The missing row alone does not tell whether its category is still there, so that is checked
    // separately.
    ASSERT_NE(Category(1), 0u);
    // Guild 2 leaves; the alliance is cleared.
    GuCliAllianceRemove(2);
    Settle();
    // Only guild 2's row has to go: guild 3 was accepted into the same category.
    EXPECT_EQ(FrGetChild(FrGetChild(Category(2), 2), 2), 0u);
    GuCliAllianceClear();
    Settle();
    EXPECT_EQ(Category(3), 0u);
}

TEST_F(GuildAllianceTest, AMemberGuildsCategoryGoesWithItsLastRowAndTheSelectionIsReported) {
    Guild(1, u"Lead");
    Guild(2, u"Ally");
    const uint8_t key[16] = {2};
    GuCliSetOwn(2, key, u"Me");
    GuCliSetOwnRank(GU_RANK_LEADER);  // leads the own guild, not the alliance
    Entry(1, 3);
    Entry(2, 2);
    m_frame = FrCreate(m_parent, 0, 40, GuildAlliance, 0, u"Alliance");
    FrSetPosition(m_frame, FrPoint{0, 0}, FrSize{500, 400});
    Settle();
    EXPECT_EQ(Category(1), 0u);  // not kept
    // Selecting the own guild (a row press) offers leaving the alliance.
    const FrameId ownRow = FrGetChild(FrGetChild(Category(2), 2), 2);
    ASSERT_NE(ownRow, 0u);
    // Notification 7 from the row counts as its press. The buttons are checked without settling,
    // so the page must react within this call.
    FrNotifyParent(ownRow, 7, 0, 0);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(m_frame, GUILD_ALLIANCE_LEAVE)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(m_frame, GUILD_ALLIANCE_LEAVE)));
    // The selected row goes: the page hears the cleared selection, the
    // empty category goes and nothing is enabled.
    GuCliAllianceRemove(2);
    Settle();
    EXPECT_EQ(Category(2), 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_frame, GUILD_ALLIANCE_LEAVE)));
    const FrameId travel = FrGetChild(m_frame, GUILD_ALLIANCE_TRAVEL);
    // Without a selection the travel button may be absent or merely disabled; both are accepted.
    EXPECT_TRUE(travel == 0 || !FrIsEnabled(travel));
}

TEST_F(GuildAllianceTest, RemovingAGuildAsksThenWaitsForTheServer) {
    Guild(1, u"Lead");
    Guild(2, u"Ally");
    const uint8_t key[16] = {1};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_LEADER);
    Entry(1, 3);
    Entry(2, 2);
    m_frame = FrCreate(m_parent, 0, 40, GuildAlliance, 0, u"Alliance");
    FrSetPosition(m_frame, FrPoint{0, 0}, FrSize{500, 400});
    Settle();
    FrNotifyParent(FrGetChild(FrGetChild(Category(2), 2), 2), 7, 0, 0);
    const FrameId remove = FrGetChild(m_frame, GUILD_ALLIANCE_REMOVE);
    ASSERT_TRUE(FrIsEnabled(remove));
    FrNotifyParent(remove, FR_NOTIFY_ACTIVATED, 0, 0);
    const FrameId box = FrGetChild(m_frame, GUILD_ALLIANCE_CONFIRM);
    ASSERT_NE(box, 0u);
    // The first click only opens the confirmation; nothing may be sent before OK.
    EXPECT_TRUE(g_allySent.empty());
    FrNotifyParent(FrGetChild(box, 0), FR_NOTIFY_ACTIVATED, 0, 0);  // OK
    // The removal (193) names guild index 2; the buttons wait for the answer.
    ASSERT_EQ(g_allySent.size(), 1u);
    EXPECT_EQ(g_allySent[0][0], 193u);
    EXPECT_EQ(g_allySent[0][2], 2u);
    EXPECT_FALSE(FrIsEnabled(remove));
    // The answer must carry the request id that was sent, which is word 1 of the message. No entry
    // is removed here, so guild 2 stays selected and its remove button comes back.
    GuCliOnRequestDone(uint32_t(g_allySent[0][1]), 17);
    Settle();
    EXPECT_TRUE(FrIsEnabled(remove));
}

TEST_F(GuildAllianceTest, MemberListOrdersRanksAndKeepsGuestsAndInvitees) {
    const GuildCategoryListCreate c{GUILD_LIST_MEMBER, pAllyTestCategory};
    m_frame = FrCreate(m_parent, 0, 41, GuildCategoryList, reinterpret_cast<FrWord>(&c), u"List");
    FrSetPosition(m_frame, FrPoint{0, 0}, FrSize{300, 400});
    const FrameId view = GuildCategoryListGetCategories(m_frame);
    GuCliMember m{};
    // The ranks are added in an order unlike the expected one, so insertion order cannot pass the
    // check. The ids become 12, 13, 11 and 15.
    for (uint32_t rank : {2u, 3u, 1u, 5u}) {
        m.rank = rank;
        m.id = 10 + rank;
        FrSendMsg(m_frame, GUILD_MLIST_ADD, reinterpret_cast<FrWord>(&m), 0);
    }
    Settle();
    // Order 5, 3, 1, 2 from the top.
    std::vector<float> tops;
    for (uint32_t rank : {5u, 3u, 1u, 2u}) {
        ASSERT_NE(FrGetChild(view, rank), 0u) << rank;
        tops.push_back(Top(FrGetChild(view, rank)));
    }
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i - 1], tops[i]);
    // Kept: removing the only guest keeps category 1; clearing the flag drops it.
    FrSendMsg(m_frame, GUILD_MLIST_KEEP_EMPTY, 1, 0);
    // Id 11 is the rank 1 member (10 + 1), the only one in that category.
    FrSendMsg(m_frame, GUILD_MLIST_REMOVE, 11, 0);
    EXPECT_NE(FrGetChild(view, 1), 0u);
    // Clearing the flag must drop the empty category at once, as nothing settles before the check.
    FrSendMsg(m_frame, GUILD_MLIST_KEEP_EMPTY, 0, 0);
    EXPECT_EQ(FrGetChild(view, 1), 0u);
    EXPECT_NE(FrGetChild(view, 2), 0u);  // still holds its invitee
    // A promotion moves the member and drops the emptied category.
    m.rank = 4;
    // Id 13 was added with rank 3 and was alone there, so category 3 must vanish and category 4
    // appear with exactly this id.
    m.id = 13;
    FrSendMsg(m_frame, GUILD_MLIST_UPDATE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_EQ(FrGetChild(view, 3), 0u);
    ASSERT_NE(FrGetChild(view, 4), 0u);
    EXPECT_EQ(g_allyTestRows[FrGetChild(view, 4)], std::set<uint32_t>{13});
}

// What each row's highlight is told: {row id, message, on}.
std::vector<std::vector<uint32_t>> g_allyHighlight;

// Records the highlight's parent, the row, by its id, because the highlight has the same child id
// 0 in each row. Messages are still passed on after recording.
uint32_t pAllyHighlightSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_SELECTION_SET_A || msg->msgId == GM_SELECTION_SET_B)
        g_allyHighlight.push_back(
            {FrGetChildId(FrGetParent(msg->frameId)), msg->msgId, uint32_t(w != 0)});
    return FrDefProc(msg, w, l);
}

TEST_F(GuildAllianceTest, RowHighlightFollowsTheSelectionAndTheMouse) {
    Guild(1, u"Lead");
    Guild(2, u"Ally");
    const uint8_t key[16] = {2};
    GuCliSetOwn(2, key, u"Me");
    GuCliSetOwnRank(GU_RANK_LEADER);
    Entry(1, 3);
    Entry(2, 2);
    m_frame = FrCreate(m_parent, 0, 40, GuildAlliance, 0, u"Alliance");
    FrSetPosition(m_frame, FrPoint{0, 0}, FrSize{500, 400});
    Settle();
    const FrameId lead = FrGetChild(FrGetChild(Category(3), 2), 1);
    const FrameId own = FrGetChild(FrGetChild(Category(2), 2), 2);
    ASSERT_NE(lead, 0u);
    ASSERT_NE(own, 0u);
    for (FrameId row : {lead, own}) {
        const FrameId highlight = FrGetChild(row, 0);
        // Makes sure child 0 really is the selection highlight before the spy is pushed onto it.
        ASSERT_NE(FrHasHandler(highlight, GmCtlSelectionProc), 0u);
        FrPushHandler(highlight, pAllyHighlightSpy, 0);
    }
    g_allyHighlight.clear();
    // Pressing the own guild's row moves the selection highlight from the
    // leading guild's row (selected first) to it, in either order.
    FrNotifyParent(own, 7, 0, 0);
    // Copied into a set because either row may be told first. Guild 1 must be switched off and
    // guild 2 on, with no other kind of message.
    std::set<std::vector<uint32_t>> moved(g_allyHighlight.begin(), g_allyHighlight.end());
    const std::set<std::vector<uint32_t>> expectMoved = {{1, GM_SELECTION_SET_B, 0},
                                                         {2, GM_SELECTION_SET_B, 1}};
    EXPECT_EQ(moved, expectMoved);
    // The pointer coming and going lights the row and puts it out.
    g_allyHighlight.clear();
    FrMsgSendTop(lead, FR_MSG_MOUSE_OVER, 1, 0);
    FrMsgSendTop(lead, FR_MSG_MOUSE_OVER, 0, 0);
    const std::vector<std::vector<uint32_t>> expectHover = {{1, GM_SELECTION_SET_A, 1},
                                                            {1, GM_SELECTION_SET_A, 0}};
    // Here order and count matter: one on, then one off. Any SET_B message would fail too, so
    // hovering must leave the selection highlight alone.
    EXPECT_EQ(g_allyHighlight, expectHover);
}

}  // namespace
