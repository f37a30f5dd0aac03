// The character client's requests over a real game connection (protocol 0)
// to the loopback game peer, which decodes them with its own message table:
// a wrong definition on the client's side shows as a disagreement here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "client/game/ChCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

namespace {

// Sends the client's requests over a live connection and compares what the peer decoded, word by
// word. A test first puts agent state into the client, then calls the request functions, and
// ToPeer carries everything sent so far across in one go. The peer lists the decoded messages in
// the order they were sent, so the tests address them by position. Word(m, at) reads the 32-bit
// word at byte offset at of message m, where offset 0 holds the message code.
const uint8_t kCharCliPeerSecret[20] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93, 0x23, 0x84,
                                        0x62, 0x64, 0x33, 0x83, 0x27, 0x95, 0x02, 0x88, 0x41, 0x97};
const uint8_t kRc4Key[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const uint8_t kCharCliPeerSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

class CharCliPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        // The client state and the message table are set up before Connect. The macro matters
        // because a fatal failure inside Connect leaves only that helper; with it SetUp stops too
        // and the test body is not run.
        CharCliInit();
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kCharCliPeerSeed, kRc4Key));
    }
    void ShutdownClients() override {
        CharCliShutdown();
        ChCliShutdown();
    }

    // A fixture object is made for each test, so the peer's list starts empty and the first
    // request of a test is message 0.
    CTsGamePeer peer{kCharCliPeerSecret, sizeof(kCharCliPeerSecret)};
};

TEST_F(CharCliPeerTest, RequestsReachThePeerFieldByField) {
    CharCliSetControlled(50, 7);
    ChCliSetCharacterCurrent(1);
    const uint8_t prefs[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02};
    const uint32_t ids[3] = {0x101, 0x202, 0x303};
    // Fourteen calls follow but twelve messages arrive: CharCliSetBundle and CharCliSkillPlaceAsk
    // only change the client's own state.
    ChCliSendPrefs(6, prefs);
    CharMsgSendCreationProfession(2, 5);
    CharCliCallTarget(10, 0x4321);
    CharCliDialogSendAnswer(0x85);
    CharCliMoveToPoint(1.5f, -2.0f, 3);
    CharMsgSendMsg72(50, 4);
    CharCliTransactCancel(9);
    CharCliQuoteRequest(2, nullptr, 100, 3, ids, 7, 0, nullptr);
    CharCliSetBundle(50, 0x999);
    CharCliBundleDrop();
    CharCliSkillPlaceAsk();
    CharCliSkillPlaceReply(5);
    CharMsgSendDropItem(0x77, 3);
    CharMsgSendDropGold(250);
    ToPeer();

    auto& got = peer.server.received;
    // ASSERT and not EXPECT, since the lines below index up to message 11.
    ASSERT_EQ(got.size(), 12u);
    // 76: count, then the bytes.
    EXPECT_EQ(Word(0, 0), 76u);
    EXPECT_EQ(Word(0, 4), 6u);
    // The bytes begin at offset 8, after the code and the count word.
    EXPECT_EQ(std::memcmp(&got[0][8], prefs, 6), 0);
    // Position in the received list, then all words of the message with its code first. Messages 0
    // and 7 are missing here because they carry a byte list and id lists, which are checked on
    // their own.
    const struct {
        size_t message;
        std::vector<uint32_t> words;
    } expect[] = {
        {1, {102, 2, 5}},    {2, {0x29, 10, 0x4321}},
        {3, {0x42, 0x85}},   {4, {79, 0x3FC00000, 0xC0000000, 3}},  // 1.5f, -2.0f
        {5, {72, 50, 4}},    {6, {82, 9}},
        {8, {0x35}},         {9, {67, 5}},
        {10, {51, 0x77, 3}}, {11, {54, 250}},
    };
    for (const auto& e : expect) {
        for (size_t i = 0; i < e.words.size(); ++i)
            EXPECT_EQ(Word(e.message, 4 * i), e.words[i]) << e.message << " word " << i;
        // The size check catches an extra field at the end, which the comparison of words alone
        // would pass over.
        EXPECT_EQ(got[e.message].size(), 4 * e.words.size()) << e.message;
    }
    // 83: 156 bytes with both id lists in full.
    ASSERT_EQ(got[7].size(), 156u);
    // The count 3 stands at offset 16 and the ids from offset 20. Each list has room for 16 ids
    // (64 bytes), so the second part starts at 20 + 64 = 84 and the message ends at 92 + 64 = 156.
    const uint32_t quote[] = {83, 2, 0, 100, 3, 0x101, 0x202, 0x303};
    for (size_t i = 0; i < std::size(quote); ++i) EXPECT_EQ(Word(7, 4 * i), quote[i]) << i;
    // The three ids end at offset 32; the thirteen unused places up to 84 must be zero.
    for (size_t at = 32; at < 84; at += 4) EXPECT_EQ(Word(7, at), 0u) << at;
    EXPECT_EQ(Word(7, 84), 7u);
    EXPECT_EQ(Word(7, 88), 0u);
}

TEST_F(CharCliPeerTest, AgentAndHeroRequests) {
    CharCliSetControlled(50, 7);
    CharCliSetInstanceType(1);
    CharCliCommandBehaviour(60, 2);
    CharCliCommandTarget(60, 61);
    CharCliCommandDropBundle(60);
    CharCliHeroSkillToggle(60, 7);
    CharCliReportWeaponSet(50, 0x11, 0x22);
    CharCliUpkeepRemove(0x77);
    CharCliApproachAgent(62);
    CharCliAttackAgent(62, 1);
    CharCliInteractAgent(63, 0);
    CharCliPickUpItem(64, 1);
    CharCliUseGadget(65, 0);
    CharCliUnequip(3, 0, 5);
    CharCliHeroUnequip(60, 2, 4, 6);
    CharCliSendMsg74(0x1234);
    CharCliSkillbarCreate(50);
    CharCliSetInstanceType(0);
    // No answer comes between these calls, so each swap reads the bar as the client itself changed
    // it. After the first swap 0x333 stands in slot 5, so the swap of slots 0 and 5 finds two
    // skills and sends 0x64 with both.
    CharCliSkillbarSetSlot(50, 2, 0x333, 1);
    CharCliSkillbarSwapSlots(50, 2, 5);
    CharCliSkillbarSetSlot(50, 0, 0x444, 0);
    CharCliSkillbarSwapSlots(50, 0, 5);
    CharCliSendVote(u"Voter", 5);
    ToPeer();
    const std::vector<std::vector<uint32_t>> expect = {
        {0x18, 60, 2},
        {0x19, 60, 61},
        {0x1a, 60},
        {0x1d, 60, 7},
        {0x2c, 50, 0x11, 0x22},
        {0x30, 0x77},
        {58, 62},
        {45, 62, 1},
        {64, 63, 0},
        {70, 64, 1},
        {88, 65, 0},
        {86, 3, 0, 5},
        {87, 60, 2, 4, 6},
        {74, 0x1234},
        {0x62, 50, 2, 0x333, 1},
        {0x65, 50, 0x333, 1, 5},  // only slot 2 holds a skill: it goes to slot 5
        {0x62, 50, 0, 0x444, 0},
        {0x64, 50, 0x444, 0, 0x333, 1},
    };
    auto& got = peer.server.received;
    ASSERT_EQ(got.size(), expect.size() + 1);
    for (size_t m = 0; m < expect.size(); ++m) {
        ASSERT_EQ(got[m].size(), 4 * expect[m].size()) << m;
        for (size_t i = 0; i < expect[m].size(); ++i)
            EXPECT_EQ(Word(m, 4 * i), expect[m][i]) << "message " << m << " word " << i;
    }
    // The vote: the name in 32 UTF-16 characters, then the answer.
    const auto& vote = got.back();
    // Code, 32 characters of two bytes each, answer: 4 + 64 + 4 = 72 bytes, which puts the answer
    // at offset 68.
    ASSERT_EQ(vote.size(), 4u + 64 + 4);
    EXPECT_EQ(TsWord(vote, 0), 0x68u);
    EXPECT_EQ(TsText(vote, 4, 32), u"Voter");
    EXPECT_EQ(TsWord(vote, 68), 5u);
}

TEST_F(CharCliPeerTest, ConnectionDropAbandonsOpenRequests) {
    CharCliSetControlled(50, 7);
    // Ten free points, and attribute 3 at level 2 as the confirmed state to which the client has
    // to return.
    CharCliAttributeSetPoints(50, 10, 0);
    CharCliAttributeSet(50, 3, 2, 2);
    ASSERT_EQ(CharCliAttributeIncrease(50, 3), 1u);
    CharCliSkillPlaceAsk();
    ToPeer();
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(Word(0, 0), 16u);
    EXPECT_EQ(Word(0, 4), 50u);
    EXPECT_EQ(Word(0, 12), 3u);
    EXPECT_EQ(CharCliAttributePointsFree(50), 7u);  // level 3 costs 3

    // The transport goes first and the client is told afterwards, the order in which a real loss
    // would reach it.
    Drop();
    CharCliOnConnectionLost();
    // The unconfirmed level is given back; later requests go nowhere.
    EXPECT_EQ(CharCliAttributeGet(50, 3)->bought, 2u);
    EXPECT_EQ(CharCliAttributePointsFree(50), 10u);
    EXPECT_EQ(CharCliDialogSendAnswer(1), 0u);
    // The place was asked for before the drop, yet no reply may go out; the empty transport covers
    // this call and the dialog answer above.
    CharCliSkillPlaceReply(1);
    EXPECT_EQ(transport.bytes.size(), 0u);
}

}  // namespace
