// The chat, cinematic and guild requests over a real game connection
// (protocol 0) to a loopback peer that decodes them with its own table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "TsSvcSocial.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/CiCli.h"
#include "client/game/CommCli.h"
#include "client/game/GuCli.h"

namespace {

using gamepeer::Bytes;
using gamepeer::kSecret;

const uint8_t kSocialSeed[20] = {5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9};

// The two words are kept as they come and never followed as pointers; the tests read them as plain
// numbers, such as a request's id and error.
struct Event {
    uint32_t code;
    uintptr_t w0, w1;
};
std::vector<Event> g_socialPeerEvents;
void pSocialPeerRecord(uint32_t code, uintptr_t w0, uintptr_t w1) {
    g_socialPeerEvents.push_back({code, w0, w1});
}

// Requests made through the client are queued on a real connection, and ToPeer hands them to the
// server, which decodes them into server.received in the order sent. Refusals do not take that
// path: they show up at once in g_socialPeerEvents. A test can therefore check refusals right
// after the call, but has to call ToPeer before looking at any message.
class SocialPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        g_socialPeerEvents.clear();
        CharCliInit();
        GameSetBroadcast(pSocialPeerRecord);
        CharMsgRegister();
        CommCliRegister();
        CiCliRegister();
        GuCliRegister();
        // An ASSERT that fails inside Connect leaves Connect alone. The wrapper makes SetUp stop
        // as well, so a test does not go on without a connection.
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSocialSeed));
    }
    // The clients go down in the reverse of the order in which SetUp brought them up, with the
    // character client last.
    void ShutdownClients() override {
        GuCliShutdown();
        CiCliShutdown();
        CommCliShutdown();
        CharCliShutdown();
    }

    CTsMsgServer server{TsSvcSocialProtocol(), kTsServerGenerator, kTsServerPrime, kSecret,
                        sizeof(kSecret)};
};

TEST_F(SocialPeerTest, ChatTextCarriesTheTextFieldAndTarget) {
    const std::u16string longText(200, u'a');
    EXPECT_EQ(CommCliSendText(u"hello there", 0x1234), 1u);
    EXPECT_EQ(CommCliSendText(longText.c_str(), 0), 1u);
    ToPeer();
    auto& got = server.received;
    ASSERT_EQ(got.size(), 2u);
    // Packed: code, 138 units (276 bytes), target.
    for (const Bytes& m : got) ASSERT_EQ(m.size(), 4u + 276u + 4u);
    EXPECT_EQ(Word(0, 0), 0x6Au);
    EXPECT_EQ(Text(0, 4, 138), u"hello there");
    // The target follows the 4-byte code and the 276-byte text field, hence offset 280.
    EXPECT_EQ(Word(0, 280), 0x1234u);
    // A text longer than the field keeps 137 units and its terminator.
    EXPECT_EQ(Text(1, 4, 138), std::u16string(137, u'a'));
    // Unit 137 is the last of the field and takes its bytes 274 and 275; both being zero shows
    // that the terminator itself was sent.
    EXPECT_EQ(got[1][4 + 274], 0);
    EXPECT_EQ(got[1][4 + 275], 0);
    EXPECT_EQ(Word(1, 280), 0u);
}

TEST_F(SocialPeerTest, SkipIsSentOnlyWhileACinematicPlays) {
    EXPECT_EQ(CiCliRequestSkip(), 0u);
    CiCliStart();
    EXPECT_EQ(CiCliRequestSkip(), 1u);
    CiCliStop();
    EXPECT_EQ(CiCliRequestSkip(), 0u);
    ToPeer();
    // One message for three requests: the two that returned 0 left nothing on the connection.
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].size(), 4u);
    EXPECT_EQ(Word(0, 0), 105u);
}

TEST_F(SocialPeerTest, GuildRequestsFollowTheRankLimits) {
    GuCliGuild own{};
    // Eight bytes are the three letters and the terminator, two bytes each.
    std::memcpy(own.name, u"Own", 8);
    GuCliSetGuild(7, &own);
    GuCliGuild other{};
    GuCliSetGuild(9, &other);
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    GuCliSetOwn(7, key, u"Me");
    GuCliInvitation inv{};
    inv.index = 3;
    inv.kind = 1;
    inv.hasKey = 1;
    // The key bytes run from 0xA0 to 0xAF, so checking the first and last of them in the message
    // is enough to place the whole key.
    for (int i = 0; i < 16; ++i) inv.key[i] = uint8_t(0xA0 + i);
    GuCliInvitationAdd(&inv);
    const char16_t* name = u"Some Player";
    // The request takes one pointer-sized argument whose meaning depends on the operation: a
    // pointer to a name, an invitation's index or a guild's id.
    const uintptr_t n = reinterpret_cast<uintptr_t>(name);
    // Error 25 means that the rank is too low, 17 that the argument names nothing known:
    // invitation 99 or guild 42, as against invitation 3 and guild 9 set up above. Pairs of rows
    // mark a limit from both sides, such as operation 1 passing at rank 5 and failing at rank 4.
    const struct {
        uint32_t rank, op;
        uintptr_t arg;
        uint32_t code;  // 0: refused at once
        uint32_t error;
    } cases[] = {
        {5, 1, n, 186, 0},  {4, 1, n, 0, 25},   {5, 2, n, 187, 0},  {4, 2, n, 0, 25},
        {1, 3, 0, 195, 0},  {0, 4, 3, 189, 0},  {0, 5, 99, 0, 17},  {5, 6, n, 188, 0},
        {4, 6, n, 0, 25},   {3, 7, 3, 191, 0},  {4, 9, n, 188, 0},  {3, 9, n, 0, 25},
        {4, 10, n, 188, 0}, {4, 11, n, 192, 0}, {5, 12, 9, 193, 0}, {5, 12, 42, 0, 17},
        {4, 12, 9, 0, 25},  {4, 13, n, 194, 0}, {0, 14, 0, 196, 0}, {0, 15, 0, 195, 0},
        {4, 16, n, 197, 0}, {4, 17, n, 199, 0}, {4, 18, n, 199, 0}, {3, 18, n, 0, 25},
    };
    uint32_t id = 100;
    std::vector<size_t> sent;
    for (const auto& c : cases) {
        GuCliSetOwnRank(c.rank);
        g_socialPeerEvents.clear();
        // The id goes up for refused requests too, since the refusal event names it. The fifth
        // case thus has id 105 although it is the third message sent.
        const uint32_t ok = GuCliRequest(c.op, c.arg, ++id);
        SCOPED_TRACE(testing::Message() << "op " << c.op << " rank " << c.rank);
        if (c.code == 0) {
            EXPECT_EQ(ok, 0u);
            ASSERT_EQ(g_socialPeerEvents.size(), 1u);
            EXPECT_EQ(g_socialPeerEvents[0].code, GU_EVENT_REQUEST_DONE);
            EXPECT_EQ(g_socialPeerEvents[0].w0, id);
            EXPECT_EQ(g_socialPeerEvents[0].w1, c.error);
        } else {
            EXPECT_EQ(ok, 1u);
            EXPECT_TRUE(g_socialPeerEvents.empty());
        }
    }
    ToPeer();
    // Counts the messages received, while the id counts the cases. Both passes must step the id in
    // the same way or the ids compared below would drift apart.
    size_t m = 0;
    id = 100;
    for (const auto& c : cases) {
        ++id;
        if (c.code == 0) continue;
        SCOPED_TRACE(testing::Message() << "op " << c.op);
        ASSERT_LT(m, server.received.size());
        EXPECT_EQ(Word(m, 0), c.code);
        EXPECT_EQ(Word(m, 4), id);
        switch (c.code) {
            case 186:
            case 187:
            case 192:
            case 194:
            case 197:
                // Code and id take 8 bytes and a name of 20 units takes 40, which makes 48.
                EXPECT_EQ(server.received[m].size(), 48u);
                EXPECT_EQ(Text(m, 8, 20), name);
                break;
            case 188:
            case 199: {
                // 8 bytes of code and id, a text of 32 units in 64 bytes, then a kind word at
                // offset 72.
                EXPECT_EQ(server.received[m].size(), 76u);
                EXPECT_EQ(Text(m, 8, 32), name);
                // Several operations share one message and differ in this word: 9 sends 1, 10 and
                // 18 send 2, 6 and 17 send 0.
                const uint32_t kind = c.op == 9 ? 1 : (c.op == 10 || c.op == 18) ? 2 : 0;
                EXPECT_EQ(Word(m, 72), kind);
                break;
            }
            case 189:
            case 191:
                // 8 bytes of code and id, the 16-byte key at offsets 8 to 23, then the kind. The
                // caller passed just the index 3; key and kind come from the stored invitation.
                EXPECT_EQ(server.received[m].size(), 28u);
                EXPECT_EQ(server.received[m][8], 0xA0);
                EXPECT_EQ(server.received[m][23], 0xAF);
                EXPECT_EQ(Word(m, 24), 1u);  // the invitation's kind
                break;
            case 193:
                EXPECT_EQ(Word(m, 8), 9u);
                break;
            default:
                EXPECT_EQ(server.received[m].size(), 8u);
        }
        ++m;
    }
    // Every message received was matched to a case, so no refused request was sent as well.
    EXPECT_EQ(m, server.received.size());
}

TEST_F(SocialPeerTest, LeavingTheAllianceIsRefusedToItsLeadingGuildAndMotdNeedsAnOfficer) {
    GuCliGuild own{};
    GuCliSetGuild(7, &own);
    GuCliSetOwn(7, nullptr, u"Me");
    // This entry for the own guild is what turns the request down. In the test before, which has
    // no alliance entry, operation 14 goes out even at rank 0, while here rank 5 does not help.
    const GuCliAllianceEntry lead{7, 0, 3, 0, {}};
    GuCliAllianceSet(&lead);
    GuCliSetOwnRank(5);
    g_socialPeerEvents.clear();
    EXPECT_EQ(GuCliRequest(14, 0, 55), 0u);
    ASSERT_EQ(g_socialPeerEvents.size(), 1u);
    EXPECT_EQ(g_socialPeerEvents[0].code, GU_EVENT_REQUEST_DONE);
    EXPECT_EQ(g_socialPeerEvents[0].w0, 55u);

    GuCliSetOwnRank(3);
    EXPECT_EQ(GuCliSetMotd(u"nope", 56), 0u);
    GuCliSetOwnRank(4);
    EXPECT_EQ(GuCliSetMotd(u"Meet at the hall", 57), 1u);
    ToPeer();
    // The single message is the one sent at rank 4; the refused leave and the attempt at rank 3
    // sent nothing.
    ASSERT_EQ(server.received.size(), 1u);
    // Code, request id and a text field of 256 units, 520 bytes in all however short the text is.
    EXPECT_EQ(server.received[0].size(), 4u + 4u + 512u);
    EXPECT_EQ(Word(0, 0), 198u);
    EXPECT_EQ(Word(0, 4), 57u);
    EXPECT_EQ(Text(0, 8, 256), u"Meet at the hall");
}

}  // namespace
