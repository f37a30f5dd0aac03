// The in-game UI context's defaults and reset, and the help guide history it
// carries: most recent first, moved to the front when seen again, the oldest
// dropped past the limit, a change announced once.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTestUtil.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"

namespace {

// The list is a function-local static because pListener is a plain function with nowhere else to
// keep state. It outlives each test, so SetUp has to empty it or the event counts would carry
// over.
std::vector<uint32_t>& pEvents() {
    static std::vector<uint32_t> events;
    return events;
}

// Records the two history events in order of arrival and ignores other messages, so the size of
// the list is the number of announcements.
uint32_t pListener(FrameMsg* msg, FrWord, FrWord) {
    if (msg->msgId == HELP_GUIDE_EVENT_MAPS || msg->msgId == HELP_GUIDE_EVENT_SKILLS)
        pEvents().push_back(msg->msgId);
    return 0;
}

class GmContextTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        pEvents().clear();
        // The listener subscribes before the context exists, so an announcement made during
        // creation would be counted too.
        const FrameId f = FrCreate(0, 0, 1, pListener, 0, nullptr);
        FrSubscribe(f, HELP_GUIDE_EVENT_MAPS);
        FrSubscribe(f, HELP_GUIDE_EVENT_SKILLS);
        GmContextCreate();
    }
    void TearDown() override {
        GmContextDestroy();
        FrameTest::TearDown();
    }
    // Packs each record into one number, mapId * 10 + instanceType, in history order: map 5 of
    // type 1 reads 51. This is unambiguous only while the instance type stays below 10.
    static std::vector<uint32_t> Maps() {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < HelpGuideMapCount(); ++i) {
            const HelpGuideMapRecord r = HelpGuideMapAt(i);
            out.push_back(r.mapId * 10 + r.instanceType);
        }
        return out;
    }
};

TEST_F(GmContextTest, ResetRestoresTheDefaultsAndKeepsTheRecordMemory) {
    GmContext* c = GmContextGet();
    EXPECT_FLOAT_EQ(c->mapZoom, 1.0f);
    EXPECT_EQ(c->battleGuideSelection, 11u);
    ASSERT_EQ(c->battleGuideTextA.Count(), 1u);
    EXPECT_EQ(c->battleGuideTextA[0], u'\0');
    EXPECT_GE(c->commanderRecords.Capacity(), 7u);
    // Nine records go past the seven places checked above. The capacity is read after the appends,
    // so the reset must keep the array as it has grown, not just its first allocation.
    for (uint32_t i = 0; i < 9; ++i)
        c->commanderRecords.Append(GmCommanderRecord{-1, i % 7, 100 + i});
    const uint32_t capacity = c->commanderRecords.Capacity();
    c->commanderSlots[3] = 104;
    c->deckState[0] = 5;
    c->mapZoom = 3.5f;
    c->battleGuideSelection = 2;
    c->battleGuideTextB.Clear();
    // The range includes the literal's terminator, so seven characters are appended.
    for (char16_t ch : u"search") c->battleGuideTextB.Append(ch);
    c->partySearchTab = 2;
    HelpGuideNoteMap(7, 0);

    GmContextReset();
    // The reset works in place: pointers held to the context stay valid.
    EXPECT_EQ(GmContextGet(), c);
    EXPECT_EQ(c->commanderRecords.Count(), 0u);
    EXPECT_EQ(c->commanderRecords.Capacity(), capacity);
    for (uint32_t s : c->commanderSlots) EXPECT_EQ(s, 0u);
    EXPECT_EQ(c->deckState[0], 0u);
    EXPECT_FLOAT_EQ(c->mapZoom, 1.0f);
    EXPECT_EQ(c->battleGuideSelection, 11u);
    // An empty text is a lone terminator, not an array of count 0.
    ASSERT_EQ(c->battleGuideTextB.Count(), 1u);
    EXPECT_EQ(c->battleGuideTextB[0], u'\0');
    EXPECT_EQ(c->partySearchTab, 0u);
    EXPECT_EQ(HelpGuideMapCount(), 0u);
}

TEST_F(GmContextTest, DestroyEndsTheHistoryAndIsSafeTwice) {
    EXPECT_TRUE(HelpGuideHistoryExists());
    GmContextDestroy();
    EXPECT_FALSE(GmContextExists());
    EXPECT_FALSE(HelpGuideHistoryExists());
    GmContextDestroy();
    // Creating again after two destroys must bring the history back; TearDown then destroys this
    // context.
    GmContextCreate();
    EXPECT_TRUE(HelpGuideHistoryExists());
}

TEST_F(GmContextTest, MapHistoryKeepsFiveMostRecentFirst) {
    for (uint32_t m : {1u, 2u, 3u, 4u, 5u}) HelpGuideNoteMap(m, 0);
    EXPECT_EQ(Maps(), (std::vector<uint32_t>{50, 40, 30, 20, 10}));
    EXPECT_EQ(pEvents().size(), 5u);
    // The most recent again: nothing changes, nothing is announced.
    HelpGuideNoteMap(5, 0);
    EXPECT_EQ(pEvents().size(), 5u);
    // The same map in the other instance type is another record: the oldest goes.
    HelpGuideNoteMap(5, 1);
    EXPECT_EQ(Maps(), (std::vector<uint32_t>{51, 50, 40, 30, 20}));
    // A record further down moves to the front.
    HelpGuideNoteMap(3, 0);
    // Map 3 was fourth, so only the records above it shift and none is dropped.
    EXPECT_EQ(Maps(), (std::vector<uint32_t>{30, 51, 50, 40, 20}));
    // Five first notes, none for the repeat, one for 51 and one for the move: 5 + 0 + 1 + 1 = 7.
    EXPECT_EQ(pEvents().size(), 7u);
    for (uint32_t e : pEvents()) EXPECT_EQ(e, HELP_GUIDE_EVENT_MAPS);
}

TEST_F(GmContextTest, SkillHistoryKeepsEighteen) {
    for (uint32_t s = 1; s <= 20; ++s) HelpGuideNoteSkill(s * 100);
    ASSERT_EQ(HelpGuideSkillCount(), 18u);
    // Twenty skills against a limit of 18 drop 100 and 200, which leaves 2000 at the front and 300
    // last.
    EXPECT_EQ(HelpGuideSkillAt(0), 2000u);
    EXPECT_EQ(HelpGuideSkillAt(17), 300u);
    // 1000 is at index 10 by now; moving it forward pushes 2000 to index 1 and adds no record.
    HelpGuideNoteSkill(1000);
    EXPECT_EQ(HelpGuideSkillAt(0), 1000u);
    EXPECT_EQ(HelpGuideSkillAt(1), 2000u);
    EXPECT_EQ(HelpGuideSkillCount(), 18u);
    // Twenty new skills and one move to the front make 21.
    EXPECT_EQ(pEvents().size(), 21u);
    EXPECT_EQ(pEvents().back(), HELP_GUIDE_EVENT_SKILLS);
}

}  // namespace
