// The guild context and the pending guild operations over the real guild
// client: what goes out, refusals at once, ids, the result texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GuCli.h"

namespace {

// The tests drive the pending guild operations from start to result and record what comes out in
// file-level vectors: messages sent, chat lines, boxes and sounds. The recorders are lambdas that
// capture nothing, so globals are how their data reaches the tests. An operation test sets the
// player's rank, starts an operation, hands a result to GuildTransactionComplete and compares the
// recordings with texts encoded in the test itself, which checks text ids and parameters rather
// than wording. SetUp empties the vectors, so counts start from zero in each fixture test.
std::vector<std::vector<uintptr_t>> g_guildSent;
std::vector<std::u16string> g_guildChat, g_guildBoxes;
std::vector<uint32_t> g_guildSounds;

// A null text becomes an empty string here, because building a std::u16string from a null pointer
// is undefined.
std::u16string pGuildCopy(EncodedText t) { return t ? std::u16string(t) : std::u16string(); }

const GuildReportHooks kGuildReport = {[](uint32_t channel, EncodedText t) {
                                           // The check sits inside the hook, so every chat line
                                           // reported in any fixture test must use channel 10.
                                           EXPECT_EQ(channel, 10u);
                                           g_guildChat.push_back(pGuildCopy(t));
                                       },
                                       [](EncodedText t) { g_guildBoxes.push_back(pGuildCopy(t)); },
                                       [](uint32_t file) { g_guildSounds.push_back(file); }};

class GuildTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextServiceRegister();
        // The previous context is kept so that TearDown can make it current again before m_context
        // is destroyed; otherwise the current context would be a destroyed one.
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        g_guildSent.clear();
        g_guildChat.clear();
        g_guildBoxes.clear();
        g_guildSounds.clear();
        CharCliInit();
        // The guild window's listener: results reach the table.
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) {
            if (code == GU_EVENT_REQUEST_DONE) GuildTransactionComplete(uint32_t(a), uint32_t(b));
        });
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) {
            std::vector<uintptr_t> words(w, w + n);
            // A name field is copied to keep its text past the call.
            g_guildSent.push_back(words);
            // The length check protects w[2], and only messages 188 and 194 have that word read as
            // a string pointer. A test for another message that carries a name has to add its
            // number here.
            if (n >= 3 && (w[0] == 188 || w[0] == 194))
                m_sentNames.push_back(reinterpret_cast<const char16_t*>(w[2]));
        });
        GuildTransactionSetReportHooks(&kGuildReport);
        GuildTransactionCreate();
    }
    void TearDown() override {
        // The listener goes first, so a result broadcast during the rest of the teardown cannot
        // reach a table that is already destroyed.
        GameSetBroadcast(nullptr);
        GuildTransactionDestroy();
        GuildTransactionSetReportHooks(nullptr);
        CharMsgSetSender(nullptr);
        GuCliShutdown();
        CharCliShutdown();
        // The list is static and outlives the fixture object, and SetUp does not clear it; without
        // this line the next test would see these names.
        m_sentNames.clear();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    // Puts the player into guild 1 with the given rank. Tests that start an operation call it
    // first, since the rank decides whether a request is sent or refused.
    static void Rank(uint32_t rank) {
        const uint8_t key[16] = {1};
        GuCliGuild g{};
        GuCliSetGuild(1, &g);
        GuCliSetOwn(1, key, u"Me");
        GuCliSetOwnRank(rank);
    }
    // Static because the sender lambda captures nothing and so has no fixture object to store
    // into.
    static inline std::vector<std::u16string> m_sentNames;
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(GuildTransactionTest, RefusedAtOnceReturnsZeroAndReportsBeforeReturning) {
    Rank(GU_RANK_MEMBER);  // kicking needs an officer
    // The second argument is the operation's target as an integer, the third the name used in the
    // report. A kick passes the same string for both, while accepting an invitation passes its
    // index.
    EXPECT_EQ(GuildTransactionStart(GUILD_OP_KICK_MEMBER, uintptr_t(u"Bob"), u"Bob"), 0u);
    EXPECT_TRUE(g_guildSent.empty());
    EXPECT_EQ(GuildTransactionPendingCount(), 0u);
    // Error 25 on a kick: text 634 with the name as parameter 7.
    ASSERT_EQ(g_guildBoxes.size(), 1u);
    EXPECT_EQ(g_guildBoxes[0],
              pGuildCopy(TextEncodeFmt(634, TEXT_PARAM_STR1, u"Bob", TEXT_PARAM_END)));
}

TEST_F(GuildTransactionTest, ConsecutiveIdsAndCompletingTheSecondLeavesTheFirst) {
    Rank(GU_RANK_OFFICER);
    const uint32_t a = GuildTransactionStart(GUILD_OP_KICK_MEMBER, uintptr_t(u"Ann"), u"Ann");
    const uint32_t b = GuildTransactionStart(GUILD_OP_INVITE_MEMBER, uintptr_t(u"Cy"), u"Cy");
    // Numbering starts at 1 after GuildTransactionCreate, which leaves 0 free to mean a refused
    // start.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // What reached the game peer: message, transaction id, name (and the invite kind).
    ASSERT_EQ(g_guildSent.size(), 2u);
    EXPECT_EQ(g_guildSent[0][0], 194u);
    EXPECT_EQ(g_guildSent[0][1], a);
    EXPECT_EQ(g_guildSent[1][0], 188u);
    EXPECT_EQ(g_guildSent[1][1], b);
    EXPECT_EQ(g_guildSent[1][3], 1u);
    ASSERT_EQ(m_sentNames.size(), 2u);
    EXPECT_EQ(m_sentNames[0], u"Ann");
    EXPECT_EQ(m_sentNames[1], u"Cy");

    // The later request is completed first, so a table that matched results by arrival order
    // instead of by id would fail here.
    GuildTransactionComplete(b, 0);
    ASSERT_NE(GuildTransactionFind(a), nullptr);
    EXPECT_EQ(GuildTransactionFind(b), nullptr);
    ASSERT_EQ(g_guildChat.size(), 1u);
    EXPECT_EQ(g_guildChat[0],
              pGuildCopy(TextEncodeFmt(1840, TEXT_PARAM_STR1, u"Cy", TEXT_PARAM_END)));
    // A second result of the same id, and one of an id never started, change nothing.
    GuildTransactionComplete(b, 0);
    GuildTransactionComplete(77, 3);
    EXPECT_EQ(g_guildChat.size(), 1u);
    EXPECT_TRUE(g_guildBoxes.empty());
    EXPECT_EQ(GuildTransactionPendingCount(), 1u);
}

TEST_F(GuildTransactionTest, SuccessWithoutNameIsThePlainTextAndAcceptPlaysTheSound) {
    Rank(GU_RANK_MEMBER);
    const uint32_t leave = GuildTransactionStart(GUILD_OP_LEAVE_GUILD, 0, nullptr);
    ASSERT_NE(leave, 0u);
    GuildTransactionComplete(leave, 0);
    ASSERT_EQ(g_guildChat.size(), 1u);
    // With a null name the report is the bare text 27937, without a parameter.
    EXPECT_EQ(g_guildChat[0], pGuildCopy(TextEncodeId(27937)));
    EXPECT_TRUE(g_guildSounds.empty());

    GuCliInvitation inv{};
    inv.index = 4;
    inv.kind = 2;
    // The invitation has to be in the client before the start, because the accept refers to it by
    // its index, 4.
    GuCliInvitationAdd(&inv);
    const uint32_t accept = GuildTransactionStart(GUILD_OP_ACCEPT_GUILD_INVITE, 4, u"Order");
    ASSERT_NE(accept, 0u);
    GuildTransactionComplete(accept, 0);
    EXPECT_EQ(g_guildSounds, std::vector<uint32_t>{0x10211EBu});
}

TEST_F(GuildTransactionTest, NamesAreCutTo31Characters) {
    Rank(GU_RANK_OFFICER);
    const std::u16string longName(40, u'x');
    const uint32_t id =
        GuildTransactionStart(GUILD_OP_INVITE_GUEST, uintptr_t(longName.c_str()), longName.c_str());
    const GuildTransactionRec* r = GuildTransactionFind(id);
    ASSERT_NE(r, nullptr);
    // Reading r->name as a string also requires the cut name to be terminated: 40 characters go
    // in, 31 come back.
    EXPECT_EQ(std::u16string(r->name), std::u16string(31, u'x'));
}

TEST_F(GuildTransactionTest, FailureTexts) {
    struct Case {
        uint32_t op, error, text;
    };
    // From the failure table; 0 stands for the generic text 617.
    const Case cases[] = {
        {GUILD_OP_DISBAND, 25, 641},
        {GUILD_OP_DISBAND, 11, 641},
        {GUILD_OP_DISBAND, 10, 1852},
        {GUILD_OP_DISBAND, 19, 643},
        {GUILD_OP_DEMOTE_OFFICER, 29, 621},
        {GUILD_OP_DECLINE_ALLIANCE_INVITE, 3, 34372},
        {GUILD_OP_DECLINE_GUILD_INVITE, 17, 1835},
        {GUILD_OP_INVITE_GUILD_TO_ALLIANCE, 22, 31698},
        {GUILD_OP_INVITE_GUEST, 26, 633},
        {GUILD_OP_CANCEL_MEMBER_INVITE, 26, 635},
        {GUILD_OP_REMOVE_GUILD_FROM_ALLIANCE, 13, 28239},
        {GUILD_OP_LEAVE_GUILD, 20, 28241},
        {GUILD_OP_REMOVE_GUEST, 25, 27929},
        {GUILD_OP_KICK_MEMBER, 11, 71292},
        {GUILD_OP_KICK_MEMBER, 3, 0},
        {GUILD_OP_LEAVE_ALLIANCE, 19, 0},
    };
    // The lookup is called directly, with no operation started. The same error depends on the
    // operation: 19 gives 643 for a disband but 0 for leaving an alliance, and 25 gives 641 for a
    // disband but 27929 for removing a guest.
    for (const Case& c : cases)
        EXPECT_EQ(GuildOpFailureText(c.op, c.error), c.text) << c.op << "/" << c.error;
}

TEST_F(GuildTransactionTest, GenericFailureNamesTheOpTheNameAndTheCode) {
    Rank(GU_RANK_OFFICER);
    const uint32_t id = GuildTransactionStart(GUILD_OP_PROMOTE_TO_OFFICER, uintptr_t(u"Di"), u"Di");
    // Error 40 has no text of its own for a promotion, so the report falls back to text 617.
    GuildTransactionComplete(id, 40);
    ASSERT_EQ(g_guildBoxes.size(), 1u);
    // Text 617: parameter 10 the op's name text (606), 8 the name, 1 the code.
    EXPECT_EQ(g_guildBoxes[0],
              pGuildCopy(TextEncodeFmt(617, TEXT_PARAM_TEXT1, TextEncodeId(606), TEXT_PARAM_STR2,
                                       u"Di", TEXT_PARAM_NUM1, 40u, TEXT_PARAM_END)));
}

TEST(GuildContextTest, LivesWithTheUiContextAndResets) {
    GuildContextCreate();
    // Both fields get nonzero values first, so the zeros checked below can only come from the
    // reset. The context itself must survive it, as it is read again afterwards.
    GuildContextGet()->page = 3;
    GuildContextGet()->collapsedMembers = 1u << 2;
    GuildContextReset();
    EXPECT_EQ(GuildContextGet()->page, 0u);
    EXPECT_EQ(GuildContextGet()->collapsedMembers, 0u);
    GuildContextDestroy();
    EXPECT_FALSE(GuildContextExists());
    GuildContextDestroy();  // safe without one
}

}  // namespace
