// The character client: requests byte by byte with their guards, the events a
// change broadcasts and their order, sparse player rows, bounded server input
// and the requests left open when the game connection drops.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "client/game/ChCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

namespace {

// One broadcast as it arrived. The two words are kept raw, so an event that carries a pointer
// stores only the address, and a test can compare it only with the live record.
struct CharCliEvent {
    uint32_t code;
    uintptr_t w0, w1;
};

// Both recorders are globals because the sender and broadcast hooks are plain functions with no
// context argument. They outlive a single test, so SetUp has to empty them.
std::vector<std::vector<uint8_t>> g_charCliSent;
std::vector<CharCliEvent> g_charCliEvents;

// Lays a request out as its message bytes: u32 words, with the blocks of
// message 76 (count-sized) and 83 (two 64-byte id lists) inline.
void pCharCliCapture(const uintptr_t* w, uint32_t n) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        uint8_t b[4];
        // Stores the low byte first, the same order in which pWords builds the expected bytes.
        ByteStore32(b, v);
        out.insert(out.end(), b, b + 4);
    };
    // The words carry only the address of a block, so its bytes are copied while the send call is
    // still running. The size is in bytes, and that much memory must be readable at p.
    auto block = [&](uintptr_t p, uint32_t size) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + size);
    };
    for (uint32_t i = 0; i < n; ++i) {
        // Word 0 is the message number. Message 76 has its length in word 1 and its pointer in
        // word 2, so five bytes of data give 4 + 4 + 5 = 13 bytes. Message 83 has nine words, two
        // of them pointers, which gives 7 * 4 + 2 * 64 = 156 bytes. A pointer in any other
        // position would be cut to 32 bits and written as a number.
        if (w[0] == 76 && i == 2)
            block(w[i], uint32_t(w[1]));
        else if (w[0] == 83 && (i == 5 || i == 8))
            block(w[i], 64);
        else
            u32(uint32_t(w[i]));
    }
    g_charCliSent.push_back(out);
}

void pCharCliEvent(uint32_t code, uintptr_t w0, uintptr_t w1) {
    g_charCliEvents.push_back({code, w0, w1});
}

// Builds the expected bytes with shifts rather than ByteStore32, so the comparison does not rest
// on the helper the capture uses. The low byte comes first: 0x1234 becomes 34 12 00 00.
std::vector<uint8_t> pWords(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t v : words)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

class CharCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_charCliSent.clear();
        g_charCliEvents.clear();
        CharCliInit();
        // The hooks go in after the lists are emptied and the client is initialised, so whatever
        // initialisation might broadcast or send is not counted by a test.
        GameSetBroadcast(pCharCliEvent);
        CharMsgSetSender(pCharCliCapture);
    }
    void TearDown() override {
        // The hooks come out before the shutdown calls, so nothing done there reaches the
        // recorders. ChCli has its own shutdown because tests also set a current character and
        // score samples there, which must not carry over into the next test.
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        CharCliShutdown();
        ChCliShutdown();
    }
};

TEST_F(CharCliTest, UnguardedRequestsBytes) {
    CharMsgSendCreationProfession(0, 5);
    CharMsgSendCallTarget(10, 0x1234);
    CharCliCallTarget(3, 77);
    CharMsgSendMsg72(77, 4);
    CharMsgSendAppearance(0xA8688D2B);
    ASSERT_EQ(g_charCliSent.size(), 5u);
    EXPECT_EQ(g_charCliSent[0], pWords({102, 0, 5}));
    EXPECT_EQ(g_charCliSent[1], pWords({0x29, 10, 0x1234}));
    // The character client's call goes out as the same message 0x29 that the direct send above
    // produces, with both arguments unchanged.
    EXPECT_EQ(g_charCliSent[2], pWords({0x29, 3, 77}));
    EXPECT_EQ(g_charCliSent[3], pWords({72, 77, 4}));
    EXPECT_EQ(g_charCliSent[4], pWords({91, 0xA8688D2B}));
}

TEST_F(CharCliTest, GuardedRequestsNeedAFreeControlledCharacter) {
    const uint32_t ids[2] = {0x111, 0x222};
    // The same five requests run under three different states, so only the guards can account for
    // a difference in what is sent.
    auto sendAll = [&] {
        CharCliDialogSendAnswer(0x85);
        CharCliMoveToPoint(1.5f, -2.0f, 3);
        CharCliTransactCancel(9);
        CharCliQuoteRequest(2, &ids, 100, 2, ids, 0, 0, nullptr);
        CharCliBundleDrop();
    };
    // No controlled character: nothing goes out.
    sendAll();
    EXPECT_TRUE(g_charCliSent.empty());
    // A controlled character in state flag 16: still nothing.
    CharCliSetControlled(50, 7);
    CharCliSetStateFlags(CHAR_STATE_BUSY);
    sendAll();
    EXPECT_TRUE(g_charCliSent.empty());
    // Free to act; the bundle drop waits for a bundle.
    CharCliSetStateFlags(0x04);
    sendAll();
    ASSERT_EQ(g_charCliSent.size(), 4u);
    EXPECT_EQ(g_charCliSent[0], pWords({0x42, 0x85}));
    // 1.5f = 0x3FC00000, -2.0f = 0xC0000000
    EXPECT_EQ(g_charCliSent[1], pWords({79, 0x3FC00000, 0xC0000000, 3}));
    EXPECT_EQ(g_charCliSent[2], pWords({82, 9}));
    ASSERT_EQ(g_charCliSent[3].size(), 156u);
    // Five words take 20 bytes, and the first id list starts with the two ids and is zero up to 20
    // + 64 = 84 bytes. Two more words reach 92, and the second list, requested with a null pointer
    // and a count of 0, is 64 zero bytes, ending at 156. The pointer passed as second argument
    // shows up as the word 1, not as an address.
    std::vector<uint8_t> quote = pWords({83, 2, 1, 100, 2, 0x111, 0x222});
    quote.resize(4 * 21, 0);
    const std::vector<uint8_t> tail = pWords({0, 0});
    quote.insert(quote.end(), tail.begin(), tail.end());
    quote.resize(156, 0);
    EXPECT_EQ(g_charCliSent[3], quote);
    CharCliSetBundle(50, 0x999);
    EXPECT_EQ(CharCliBundleDrop(), 1u);
    EXPECT_EQ(g_charCliSent.back(), pWords({0x35}));
}

// The game view's panes are made before the server names the controlled
// agent: a new agent is told (0x10000023), a new player walks (0x10000021),
// a repeat of the same pair tells nothing.
TEST_F(CharCliTest, ANewControlledAgentIsBroadcast) {
    // The arguments are the agent, then the player. The first call changes both and gives two
    // events, the player's before the agent's. The third changes only the agent and gives one, so
    // three in all.
    CharCliSetControlled(10, 1);
    CharCliSetControlled(10, 1);
    CharCliSetControlled(25, 1);
    ASSERT_EQ(g_charCliEvents.size(), 3u);
    EXPECT_EQ(g_charCliEvents[0].code, 0x10000021u);
    EXPECT_EQ(g_charCliEvents[0].w0, 1u);
    EXPECT_EQ(g_charCliEvents[1].code, 0x10000023u);
    EXPECT_EQ(g_charCliEvents[1].w0, 10u);
    EXPECT_EQ(g_charCliEvents[2].code, 0x10000023u);
    EXPECT_EQ(g_charCliEvents[2].w0, 25u);
}

TEST_F(CharCliTest, PrefsGoOutOnlyWithACurrentCharacter) {
    const uint8_t prefs[5] = {1, 2, 3, 4, 5};
    ChCliSendPrefs(5, prefs);
    EXPECT_TRUE(g_charCliSent.empty());
    ChCliSetCharacterCurrent(1);
    // Too long a block is refused whole, not shortened, even though a character is current by now.
    std::vector<uint8_t> big(257, 0xAB);
    ChCliSendPrefs(257, big.data());
    EXPECT_TRUE(g_charCliSent.empty());
    ChCliSendPrefs(5, prefs);
    ASSERT_EQ(g_charCliSent.size(), 1u);
    // The length word counts bytes, and the data follows it with no padding to a full word.
    std::vector<uint8_t> expect = pWords({76, 5});
    expect.insert(expect.end(), prefs, prefs + 5);
    EXPECT_EQ(g_charCliSent[0], expect);
}

TEST_F(CharCliTest, CreationProfessionAnswerEventOrder) {
    const uint32_t items[5] = {0x10001, 0x10002, 0x10003, 0x10004, 0x10005};
    CharCliOnCreationProfession(50, 6, items);
    ASSERT_EQ(g_charCliEvents.size(), 6u);
    EXPECT_EQ(g_charCliEvents[0].code, 0x1000004eu);
    EXPECT_EQ(g_charCliEvents[0].w0, 50u);
    EXPECT_EQ(g_charCliEvents[0].w1, 6u);
    // Each of the five items has an event code of its own, counting up from 0x100000f4 to
    // 0x100000f8 in array order.
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_charCliEvents[1 + i].code, 0x100000f4u + i);
        EXPECT_EQ(g_charCliEvents[1 + i].w0, items[i]);
    }
    // A profession beyond 10 from the server is dropped.
    g_charCliEvents.clear();
    CharCliOnCreationProfession(50, 11, items);
    EXPECT_TRUE(g_charCliEvents.empty());
}

TEST_F(CharCliTest, CounterAndFlagEvents) {
    CharCliPointsSet(13, 40);
    CharCliPointsSet(15, 1);  // out of range: logged, ignored
    ASSERT_EQ(g_charCliEvents.size(), 1u);
    EXPECT_EQ(g_charCliEvents[0].code, 0x10000066u);
    EXPECT_EQ(g_charCliEvents[0].w0, 13u);
    EXPECT_EQ(CharCliPointsGet(13), 40u);
    // The event carries the changed bits first and the new value second. From 0 to 0x05 the change
    // is 0x05; from 0x05 to 0x84 it is 0x05 xor 0x84 = 0x81, because bit 0x04 is set in both.
    CharCliSetFlags8(0x05);
    CharCliSetFlags8(0x84);
    ASSERT_EQ(g_charCliEvents.size(), 3u);
    EXPECT_EQ(g_charCliEvents[1].code, 0x1000006bu);
    EXPECT_EQ(g_charCliEvents[1].w0, 0x05u);
    EXPECT_EQ(g_charCliEvents[2].w0, 0x81u);  // changed bits
    EXPECT_EQ(g_charCliEvents[2].w1, 0x84u);
}

TEST_F(CharCliTest, PlayerRowsAreSparseAndBounded) {
    // 0x0fffffff is still accepted as a player id, while 0x10000000 below gets no row. The count
    // of 2 shows that the ids in between do not become rows.
    CharCliPlayerSet(0x0fffffff, 900, u"Far Away");
    CharCliPlayerSet(3, 31, u"Near");
    EXPECT_EQ(CharCliPlayerCount(), 2u);
    EXPECT_EQ(CharCliPlayerGetAgentId(0x0fffffff), 900u);
    EXPECT_EQ(std::u16string(CharCliPlayerGetNameString(3)), u"Near");
    EXPECT_EQ(std::u16string(CharCliAgentGetName(900, 0)), u"Far Away");
    EXPECT_EQ(CharCliPlayerGetRow(0x10000000), nullptr);
    EXPECT_EQ(CharCliPlayerGetNameString(4), nullptr);
    // An agent without a player row answers 11, one above the highest profession the creation
    // answer accepts, so it cannot be mistaken for one of those.
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(12345), 11u);
    // A name longer than a row holds is left out, the row keeps its agent.
    std::u16string longName(40, u'x');
    CharCliPlayerSet(5, 55, longName.c_str());
    EXPECT_EQ(CharCliPlayerGetNameString(5), nullptr);
    EXPECT_EQ(CharCliPlayerGetAgentId(5), 55u);
    // Word 5 of a row is the primary profession and word 12 the title. The row is written in
    // place, and the query by agent 31 finds it through the agent id stored in row 3.
    CharCliPlayerGetRow(3)->words[5] = 2;
    CharCliPlayerGetRow(3)->words[12] = 4;
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(31), 2u);
    EXPECT_EQ(CharCliPlayerGetTitle(3), 4u);
}

TEST_F(CharCliTest, AttributeChangesAndPendingOnConnectionLoss) {
    CharCliAttributeSetPoints(50, 10, 0);
    CharCliAttributeSet(50, 7, 6, 6);
    // Setting up the points and the attribute may broadcast as well, so the list is emptied to
    // count only what the increase causes.
    g_charCliEvents.clear();
    // Level 6 -> 7 costs 7 points (cost table 1,2,3,4,5,6,7,...).
    EXPECT_EQ(CharCliAttributeIncrease(50, 7), 1u);
    EXPECT_EQ(CharCliAttributePointsFree(50), 3u);
    const CharCliAttribute* a = CharCliAttributeGet(50, 7);
    // After the step to level 7, refund is what going back to 6 would return and cost is what
    // level 8 would take.
    EXPECT_EQ(a->bought, 7u);
    EXPECT_EQ(a->refund, 7u);
    EXPECT_EQ(a->cost, 9u);
    // Next level costs 9, only 3 free: refused, nothing sent.
    EXPECT_EQ(CharCliAttributeIncrease(50, 7), 0u);
    EXPECT_EQ(CharCliAttributeDecrease(50, 8), 0u);  // bought level 0
    ASSERT_EQ(g_charCliSent.size(), 1u);
    // The third word is a running request number. The refused increase and decrease use none up,
    // which is why the second decrease below carries 3.
    EXPECT_EQ(g_charCliSent[0], pWords({16, 50, 1, 7}));
    // The attribute's change, then the agent's changed points.
    ASSERT_EQ(g_charCliEvents.size(), 2u);
    EXPECT_EQ(g_charCliEvents[0].code, 0x10000030u);
    // The event passes the address of the attribute's own record, so the pointer fetched above
    // must be that record and not a copy.
    EXPECT_EQ(g_charCliEvents[0].w1, reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(g_charCliEvents[1].code, 0x1000002eu);
    EXPECT_EQ(g_charCliEvents[1].w0, 50u);
    EXPECT_EQ(g_charCliEvents[1].w1, 3u);  // the points left

    CharCliAttributeDecrease(50, 7);
    CharCliAttributeDecrease(50, 7);
    EXPECT_EQ(g_charCliSent[2], pWords({14, 50, 3, 7}));
    EXPECT_EQ(CharCliAttributePointsFree(50), 16u);  // 3 + 7 + 6
    // Confirming request 1 settles the increase and leaves requests 2 and 3 open. The rollback
    // therefore stops at level 7 with 3 free points and does not go back to level 6 with 10.
    CharCliAttributeConfirm(1);
    EXPECT_EQ(CharCliAttributePendingCount(), 2u);
    // The connection drops: the two unconfirmed decreases are taken back.
    CharCliOnConnectionLost();
    EXPECT_EQ(CharCliAttributePendingCount(), 0u);
    EXPECT_EQ(CharCliAttributeGet(50, 7)->bought, 7u);
    EXPECT_EQ(CharCliAttributePointsFree(50), 3u);
}

TEST_F(CharCliTest, SkillPlaceReplyOnlyWhileAsked) {
    CharCliSkillPlaceReply(2);
    EXPECT_TRUE(g_charCliSent.empty());
    CharCliSkillPlaceAsk();
    // 0xFFFFFFFF is a valid answer and goes out unchanged. It also closes the request, so the
    // reply of 3 after it sends nothing.
    CharCliSkillPlaceReply(0xFFFFFFFF);
    CharCliSkillPlaceReply(3);
    ASSERT_EQ(g_charCliSent.size(), 1u);
    EXPECT_EQ(g_charCliSent[0], pWords({67, 0xFFFFFFFF}));
    // An open request dies with the connection.
    CharCliSkillPlaceAsk();
    CharCliOnConnectionLost();
    CharCliSkillPlaceReply(1);
    EXPECT_EQ(g_charCliSent.size(), 1u);
}

TEST_F(CharCliTest, StateQueries) {
    // A skill unlocked with the value 0 still answers 1, which keeps 0 free to mean not unlocked.
    CharCliSkillSetUnlocked(300, 0);
    CharCliSkillSetUnlocked(200, 3);
    EXPECT_EQ(CharCliSkillIsUnlocked(200), 3u);
    EXPECT_EQ(CharCliSkillIsUnlocked(300), 1u);
    EXPECT_EQ(CharCliSkillIsUnlocked(400), 0u);
    uint32_t cursor = 0, skill = 0, count = 0, seen = 0;
    while (CharCliSkillEnumLearned(&cursor, &skill, &count)) seen = seen * 1000 + skill;
    // Each skill is appended as three decimal digits, so the number also records the order: 200,
    // then 200 * 1000 + 300. The skills come out ascending although 300 was added first.
    EXPECT_EQ(seen, 200300u);

    const uint32_t pet[7] = {1, 2, 3, 4, 5, 2, 777};
    CharCliPetSet(60, pet);
    uint32_t got[7];
    EXPECT_EQ(CharCliPetGet(60, got), 1u);
    EXPECT_EQ(std::memcmp(got, pet, sizeof(pet)), 0);
    EXPECT_EQ(CharCliPetGet(61, got), 0u);
    // The buffer still held 777 from the successful query, so the zero shows that a failed query
    // clears the output.
    EXPECT_EQ(got[6], 0u);

    CharCliMarker m{9, 1.0f, 2.0f, 3, 4};
    CharCliMarkerSet(&m);
    CharCliMarker out;
    EXPECT_EQ(CharCliMarkerGet(9, &out), 1u);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(CharCliMarkerGet(8, &out), 0u);
    EXPECT_EQ(out.id, 0u);

    CharCliQuestInfo q{1, 2, 3};
    CharCliQuestAdd(40, &q);
    CharCliQuestAdd(20, &q);
    uint32_t qc = 0;
    // Quests come out in ascending id order, not in the order they were added. This enumeration
    // ends with 0xFFFFFFFF, whereas the team enumeration below ends with 0.
    EXPECT_EQ(CharCliQuestEnum(&qc), 20u);
    EXPECT_EQ(CharCliQuestEnum(&qc), 40u);
    EXPECT_EQ(CharCliQuestEnum(&qc), 0xFFFFFFFFu);

    ChCliScoreAddSample(3, 1, 2, 3);
    ChCliScoreAddSample(3, 4, 5, 6);
    ChCliScoreAddSample(9, 0, 0, 0);  // beyond the team colours: ignored
    uint32_t tc = 0;
    EXPECT_EQ(ChCliScoreEnumTeams(&tc), 3u);
    EXPECT_EQ(ChCliScoreEnumTeams(&tc), 0u);
    Array<uint32_t> samples;
    // The second argument picks one of the three values of each sample, counted from 0. Index 1 of
    // (1, 2, 3) and (4, 5, 6) gives 2 and 5, oldest first.
    ChCliScoreGetSamples(3, 1, &samples);
    ASSERT_EQ(samples.Count(), 2u);
    EXPECT_EQ(samples[0], 2u);
    EXPECT_EQ(samples[1], 5u);
}

TEST_F(CharCliTest, SkillbarSlotsAndGuards) {
    CharCliSkillbarCreate(50);
    // In order, the second field is the adrenaline, the third the recharge and the fourth the
    // skill. The fifth is the word sent after the skill in the swap message.
    CharCliSkillSlot slot{0, 25, 0, 0x333, 1};
    CharCliSkillbarFill(50, 2, &slot);
    slot = {0, 0, 0xFFFFFFFF, 0x444, 0};
    CharCliSkillbarFill(50, 5, &slot);
    // The mask has one bit per slot, so this disables slot 2 alone.
    CharCliSkillbarSetDisabled(50, 1u << 2);
    CharCliSkillbarSetCasting(50, 5);
    // A skill is marked active by its id but queried by slot, so slot 5 answers yes because it
    // holds 0x444.
    CharCliSkillbarSetActive(50, 0x444, 1);
    uint32_t skill = 9, word = 9;
    EXPECT_EQ(CharCliSkillbarGetSlotTiming(50, 2, &skill, &word), 1u);
    EXPECT_EQ(skill, 0x333u);
    EXPECT_EQ(CharCliSkillbarGetAdrenaline(50, 2), 25u);
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(50, 2), 0u);
    // A recharge of 0xFFFFFFFF is reported as 0x7fffffff, the largest value a signed 32-bit number
    // can hold.
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(50, 5), 0x7fffffffu);
    EXPECT_EQ(CharCliSkillbarIsSlotCasting(50, 5), 1u);
    EXPECT_EQ(CharCliSkillbarIsSkillActive(50, 5), 1u);
    EXPECT_EQ(CharCliSkillbarIsSkillActive(50, 2), 0u);
    // No bar: zeros.
    EXPECT_EQ(CharCliSkillbarGetSlotTiming(51, 2, &skill, &word), 0u);
    EXPECT_EQ(skill, 0u);

    // The swap moves the disabled bit with the skill and tells the interface.
    EXPECT_EQ(CharCliSkillbarSwapSlots(50, 2, 5), 1u);
    EXPECT_EQ(CharCliSkillbarIsSlotDisabled(50, 5), 1u);
    EXPECT_EQ(CharCliSkillbarIsSlotDisabled(50, 2), 0u);
    EXPECT_EQ(CharCliSkillbarGetAdrenaline(50, 5), 25u);
    // The single event is the swap's. Creating, filling and marking the bar broadcast nothing.
    ASSERT_EQ(g_charCliEvents.size(), 1u);
    EXPECT_EQ(g_charCliEvents[0].code, 0x1000005eu);
    EXPECT_EQ(g_charCliEvents[0].w0, 50u);
    // The message names the skills by their old places: first what slot 2 held, then what slot 5
    // held, each followed by its own word.
    EXPECT_EQ(g_charCliSent.back(), pWords({0x64, 50, 0x333, 1, 0x444, 0}));

    // Outside an outpost the bar stays as it is, unless state bit 1 allows it.
    CharCliSetInstanceType(1);
    EXPECT_EQ(CharCliSkillbarSetSlot(50, 5, 0x555, 0), 0u);
    CharCliSetStateFlags(CHAR_STATE_ANY_BAR);
    EXPECT_EQ(CharCliSkillbarSetSlot(50, 5, 0x555, 0), 1u);
    // The swap had left slot 5 disabled, so putting a new skill there also clears the disabled
    // bit.
    EXPECT_EQ(CharCliSkillbarIsSlotDisabled(50, 5), 0u);
    EXPECT_EQ(g_charCliSent.back(), pWords({0x62, 50, 5, 0x555, 0}));
}

TEST_F(CharCliTest, GuardsOfAgentRequests) {
    // Attack, pick up and gadget need instance type 1 and a character;
    // interacting (talking to an NPC) needs only the character.
    CharCliSetInstanceType(1);
    // Here the instance type is right and only the character is missing. Further down the
    // character is there and the type is wrong, so each guard is tried on its own.
    EXPECT_EQ(CharCliAttackAgent(5, 0), 0u);
    EXPECT_EQ(CharCliInteractAgent(5, 0), 0u);
    CharCliSetControlled(50, 7);
    CharCliSetInstanceType(0);
    EXPECT_EQ(CharCliAttackAgent(5, 0), 0u);
    EXPECT_EQ(CharCliPickUpItem(5, 0), 0u);
    EXPECT_EQ(CharCliUseGadget(5, 0), 0u);
    EXPECT_TRUE(g_charCliSent.empty());
    // In an outpost the NPC the core actions offer to talk to is reached.
    CharCliInteractAgent(5, 1);
    ASSERT_EQ(g_charCliSent.size(), 1u);
    EXPECT_EQ(g_charCliSent.back(), pWords({64, 5, 1}));
    g_charCliSent.clear();
    CharCliSetStateFlags(CHAR_STATE_BUSY);
    EXPECT_EQ(CharCliApproachAgent(5), 0u);
    EXPECT_TRUE(g_charCliSent.empty());
    CharCliSetControlled(0, 0);
    EXPECT_EQ(CharCliUpkeepRemove(3), 0u);
    EXPECT_TRUE(g_charCliSent.empty());
}

TEST_F(CharCliTest, TitlesAndActiveHeroes) {
    // Word 0 the flags, word 1 the points, word 6 the level divisor.
    const uint32_t a[10] = {1, 0, 2}, b[10] = {0, 40, 3, 0, 0, 0, 25};
    CharCliTitleSet(4, a);
    CharCliTitleSet(9, b);
    CharCliTitleSet(48, b);  // past the last title: ignored
    uint32_t cursor = 0;
    // Title 4 was set but has no points, so the enumeration passes over it, and
    // CharCliTitleIsKnown treats it like title 5, which was never set.
    EXPECT_EQ(CharCliTitleEnum(&cursor), 9u);  // title 4 has no points
    EXPECT_EQ(CharCliTitleEnum(&cursor), 0xFFFFFFFFu);
    EXPECT_EQ(CharCliGetTitle(9)[6], 25u);
    EXPECT_EQ(CharCliGetTitle(48), nullptr);
    EXPECT_EQ(CharCliTitleIsKnown(4), 0u);
    EXPECT_NE(CharCliTitleIsKnown(9), 0u);
    EXPECT_EQ(CharCliTitleIsKnown(5), 0u);
    CharCliTitleProgress p{1, 125, 0};
    CharCliTitleProgressSet(3, &p);
    EXPECT_EQ(CharCliGetTitleProgress(3)->value, 125u);
    EXPECT_EQ(CharCliGetTitleProgress(4), nullptr);

    CharCliActiveHero h{11, 60, 0, 1, 0, 0, {}};
    CharCliHeroSetActive(&h);
    h = {12, 61, 0, 2, 0, 0, {0, 0, 62}};
    CharCliHeroSetActive(&h);
    h.behaviour = 0;
    // Entries are matched by hero id, so hero 12 is overwritten with behaviour 0 and the count
    // stays at 2.
    CharCliHeroSetActive(&h);  // same hero: replaced, not added
    uint32_t hc = 0, n = 0;
    while (CharCliHeroEnumActive(&hc)) ++n;
    EXPECT_EQ(n, 2u);
    const CharCliActiveHero* f = CharCliHeroFindByAgent(61);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->heroId, 12u);
    EXPECT_EQ(f->behaviour, 0u);
    // Six words come before the array at the end of the record, so its third element, set to 62
    // above, is word 8.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(f)[8], 62u);  // word 8: target agent
    EXPECT_EQ(CharCliHeroFindByAgent(99), nullptr);
}

// Each statement runs in a child process that is expected to die, and its error output must match
// the given text. The test uses no fixture, so the hooks are not installed and it calls the
// shutdown itself.
TEST(CharCliDeathTest, ProgrammingErrors) {
    EXPECT_DEATH(CharCliSkillbarGetAdrenaline(0, 1), "skill bar of agent 0");
    // Slots count from 0 to 7, so 8 is the first one out of range.
    EXPECT_DEATH(CharCliSkillbarGetAdrenaline(5, 8), "slot out of range");
    EXPECT_DEATH(CharCliCommandBehaviour(5, 3), "behaviour out of range");
    EXPECT_DEATH(CharCliSendVote(u"x", 6), "vote answer out of range");
    CharCliShutdown();
}

}  // namespace
