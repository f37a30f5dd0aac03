// The character client's hero, quest, skill and purchase requests over a real
// game connection (protocol 0) to the loopback game peer, which decodes them
// with its own message table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ConstTableFixture.h"
#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"

namespace {

using gamepeer::Bytes;
using gamepeer::kSecret;

const uint8_t kSeed[20] = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};

// Each test builds a fresh fixture with its own peer. It makes its client calls, runs ToPeer() and
// then reads peer.server.received, where every request is one entry, in call order.
class CharCliStatePeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        CharCliInit();
        CharMsgRegister();
        // A fatal failure inside Connect would only return from Connect. The macro makes SetUp
        // stop too, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kSeed));
    }
    void ShutdownClients() override {
        CharCliShutdown();
        // SkillUseByType loads a constant table, so it is reset here to keep it from reaching the
        // next test.
        ConstTableReset();
    }

    CTsGamePeer peer{kSecret, sizeof(kSecret)};
};

TEST_F(CharCliStatePeerTest, PlainRequestsFieldByField) {
    CharCliSetControlled(50, 7);
    // With no composite reported for agent 50, this word is the look a mercenary takes. It stays
    // in the client: neither mercenary message below carries it.
    CharCliPlayerGetRow(7)->words[3] = 0x1234;
    CharCliSkillbarCreate(50);
    CharCliSkillbarCreate(60);
    // Skill 0x123, copy 1. Hero orders name a bar slot, but the message carries the skill and copy
    // found in it, so slot 2 goes out as 0x123, 1.
    const CharCliSkillSlot heroSlot{0, 0, 0, 0x123, 1};
    CharCliSkillbarFill(60, 2, &heroSlot);
    const float inf = INFINITY;
    CharCliQuest q{};
    q.id = 40;
    q.flags = CHAR_QUEST_MARKER;
    q.marker[0] = q.marker[1] = 1.0f;
    CharCliQuestSet(&q);
    q.id = 41;
    q.flags = 0;
    q.marker[0] = q.marker[1] = inf;
    CharCliQuestSet(&q);
    const uint32_t cape[7] = {11, 12, 13, 14, 15, 16, 17};
    const uint32_t bar[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // In an outpost.
    CharCliHeroAddToParty(5);
    CharCliHeroKickFromParty(38);
    // One call sends two messages, and the index goes out raised by one: 13 becomes 14. That
    // leaves 0 free to mean cleared, as the next call sends it.
    CharCliMercenarySet(3, 13);
    CharCliMercenaryClear(3);
    CharCliQuestAbandon(40);
    CharCliQuestRequestDetails(41);
    // The last word of message 23 is 0 for a quest with a marker and 1 for one without, hence
    // quests 40 and 41.
    CharCliQuestSetActive(40);
    CharCliQuestSetActive(41);
    CharCliQuestClearActive();
    CharCliFactionDonate(0, 2, 5000);
    CharCliGuildCapeBuy(100, cape);
    CharCliDialogAnswerGadget(9);
    // This must come before the switch to instance type 1, where a bar load is refused unless a
    // state flag admits it. It becomes eight messages, one per slot.
    CharCliSkillbarLoad(50, 8, bar);
    // In an explorable instance.
    CharCliSetInstanceType(1);
    const CharCliFlagPoint point{1.5f, -2.0f, 3}, none{inf, inf, 0};
    CharCliHeroUseSkill(60, 2, 61);
    CharCliHeroCancelSkill(60, 2);
    CharCliFlagHero(60, &point);
    CharCliFlagAll(&none);
    ToPeer();

    std::vector<std::vector<uint32_t>> expect = {
        {36, 5},
        {37, 38},
        {0x25, 3},
        {0x5C, 3, 14},
        {0x25, 3},
        {0x5C, 3, 0},
        {19, 40},
        {20, 41},
        {23, 40, 0},
        {23, 41, 1},
        {21},
        {60, 0, 2, 5000},
        {63, 100, 11, 12, 13, 14, 15, 16, 17},
        {0x5A, 9},
    };
    for (uint32_t i = 0; i < 8; ++i) expect.push_back({0x62, 50, i, i + 1, 0});
    // 1.5f = 0x3FC00000, -2.0f = 0xC0000000, +infinity = 0x7F800000
    expect.push_back({0x21, 60, 0x123, 1, 61});
    expect.push_back({0x22, 60, 0x123, 1});
    expect.push_back({31, 60, 0x3FC00000, 0xC0000000, 3});
    expect.push_back({32, 0x7F800000, 0x7F800000, 0});
    auto& got = peer.server.received;
    // This has to be fatal, because the loop indexes got by the expected count and would run past
    // the end of a shorter list.
    ASSERT_EQ(got.size(), expect.size());
    for (size_t m = 0; m < expect.size(); ++m) {
        // The byte size is checked apart from the words, since comparing only the expected words
        // would miss trailing bytes. The cape request has 9 words, so 36 bytes.
        EXPECT_EQ(got[m].size(), 4 * expect[m].size()) << m;
        EXPECT_EQ(Words(m, 0, expect[m].size()), expect[m]) << "message " << m;
    }
}

TEST_F(CharCliStatePeerTest, SkillUseByType) {
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    // Rows are 40 words wide, so word 3 of skill 10 is at 10 * 40 + 3 = 403.
    skills.words[10 * 40 + 3] = 14;  // attack
    skills.words[11 * 40 + 3] = 5;
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    CharCliSetInstanceType(1);
    CharCliSkillbarCreate(50);
    // The copy number differs from the slot on purpose: b sits in slot 3 with copy 1, and the
    // message must carry 1.
    const CharCliSkillSlot a{0, 0, 0, 10, 0}, b{0, 0, 0, 11, 1};
    CharCliSkillbarFill(50, 0, &a);
    CharCliSkillbarFill(50, 3, &b);
    CharCliSkillbarUseSlot(50, 0, 61, 1);
    CharCliSkillbarUseSlot(50, 3, 0, 0);
    ToPeer();
    ASSERT_EQ(peer.server.received.size(), 2u);
    EXPECT_EQ(Words(0, 0, 5), (std::vector<uint32_t>{0x2e, 10, 0, 61, 1}));
    EXPECT_EQ(Words(1, 0, 5), (std::vector<uint32_t>{0x4d, 11, 1, 0, 0}));
}

TEST_F(CharCliStatePeerTest, GuildAndTransactionBlocks) {
    CharCliSetControlled(50, 7);
    const uint32_t service[3] = {0xA1, 0xA2, 0xA3};
    const uint32_t given[2] = {0x101, 0x102}, received[3] = {0x201, 0x202, 0x203};
    const uint32_t quantities[3] = {0x305, 7, 250};
    CharCliGuildCreate(1000, u"The Long Guild Name", u"TAGTAGTAG");
    CharCliGuildServiceBuy(7, 200, 3, service);
    CharCliGuildServiceBuy(8, 300, 0, nullptr);
    // With both quantity lists null the request goes out as 81. One list is enough to turn the
    // next call into 84.
    CharCliTransact(3, 40, 2, given, nullptr, 50, 3, received, nullptr);
    CharCliTransact(15, 0, 2, given, nullptr, 60, 3, received, quantities);
    ToPeer();
    auto& got = peer.server.received;
    ASSERT_EQ(got.size(), 5u);

    // 61: price, the name in 32 characters, the tag cut to 5 and ended in 6.
    ASSERT_EQ(got[0].size(), 4u + 4 + 64 + 12);
    EXPECT_EQ(Words(0, 0, 2), (std::vector<uint32_t>{61, 1000}));
    EXPECT_EQ(TsText(got[0], 8, 32), u"The Long Guild Name");
    EXPECT_EQ(TsText(got[0], 72, 6), u"TAGTA");
    EXPECT_EQ(got[0][82] | got[0][83], 0);  // the tag's last character is its end

    // 59: price before service, then the count and that many words.
    EXPECT_EQ(Words(1, 0, 7), (std::vector<uint32_t>{59, 200, 7, 3, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(Words(2, 0, 4), (std::vector<uint32_t>{59, 300, 8, 0}));

    // 81: 152 bytes, both id lists in full.
    ASSERT_EQ(got[3].size(), 152u);
    EXPECT_EQ(Words(3, 0, 6), (std::vector<uint32_t>{81, 3, 40, 2, 0x101, 0x102}));
    // The given list has room for 16 ids from byte 16. Two are used, so the 14 words from byte 24
    // up to byte 80 must be zero.
    EXPECT_EQ(Words(3, 24, 14), std::vector<uint32_t>(14, 0));
    EXPECT_EQ(Words(3, 80, 5), (std::vector<uint32_t>{50, 3, 0x201, 0x202, 0x203}));

    // 84: 192 bytes; the given side sends 1 per item, the received side low bytes.
    const Bytes& t = got[4];
    ASSERT_EQ(t.size(), 192u);
    EXPECT_EQ(Words(4, 0, 6), (std::vector<uint32_t>{84, 15, 0, 2, 0x101, 0x102}));
    // The count is repeated ahead of the 16 quantity bytes, which therefore start at 84 and end at
    // 100.
    EXPECT_EQ(TsWord(t, 80), 2u);
    const Bytes qGiven(t.begin() + 84, t.begin() + 100);
    Bytes expectGiven(16, 0);
    expectGiven[0] = expectGiven[1] = 1;
    EXPECT_EQ(qGiven, expectGiven);
    EXPECT_EQ(Words(4, 100, 5), (std::vector<uint32_t>{60, 3, 0x201, 0x202, 0x203}));
    EXPECT_EQ(TsWord(t, 172), 3u);
    const Bytes qReceived(t.begin() + 176, t.end());
    Bytes expectReceived(16, 0);
    // 0x305 is cut to its low byte, 0x05, while 7 and 250 fit in a byte unchanged.
    expectReceived[0] = 0x05;
    expectReceived[1] = 7;
    expectReceived[2] = 250;
    EXPECT_EQ(qReceived, expectReceived);
}

}  // namespace
