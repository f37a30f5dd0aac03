// Selection: the automatic target's scoring, range, hold and modes, the
// marks on the views, the selection event as a subscribed frame receives
// it, hiding and showing, ids without a view, and the map flags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AvCharTestFixture.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvSelect.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace avchar_test;

// One entry per selection event, in order of arrival. The vector is global and outlives a test, so
// SetUp empties it, and tests clear it again before the step whose events they count.
std::vector<std::vector<uint32_t>> g_events;

uint32_t pListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == AV_EVENT_SELECTION) {
        // For this event w holds a pointer to 32-bit words and l their count. The words are
        // copied, so an entry does not depend on the sender's buffer once the call returns.
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        g_events.emplace_back(words, words + l);
        return 1;
    }
    return FrDefProc(msg, w, l);
}

// Values for CharCliAgentSetAllegiance. The scoring mode below picks among characters with 3, the
// nearest mode among those with 6, and 1 is a candidate for neither.
constexpr uint32_t kFriendly = 1, kHostile = 3, kAlly = 6;

class AvSelectTest : public AvCharModelTest {
protected:
    // The listener is subscribed before AvInit, so no selection event posted from then on is
    // missed. The map is loaded before the views start, and a failed load ends SetUp at the
    // assertion.
    void SetUp() override {
        AvCharModelTest::SetUp();
        g_events.clear();
        FrFrameSystemStart();
        FrameId f = FrCreate(0, 0, 1, pListener, 0, nullptr);
        FrSubscribe(f, AV_EVENT_SELECTION);
        AgWorldShutdown();
        ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
        AvInit();
        // The player stands at the origin looking along +x.
        const Vector3 origin{0.0f, 0.0f, 0.0f};
        AvSetFocusPoint(&origin);
        // Only the view direction matters to the aim: at - eye = (100, 0, 0), which is +x.
        // Bearings are taken from the focus point, not the eye, so a character at x = -50 counts
        // as behind although it is in front of the eye.
        const Vector3 eye{-100.0f, 0.0f, -100.0f}, at{0.0f, 0.0f, -100.0f};
        AvSetCamera(&eye, &at);
    }
    // Runs even when SetUp stopped at its assertion, hence the check for a map before unloading.
    // The views go first, while the agents and the map still exist, and the base fixture goes
    // last.
    void TearDown() override {
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        FrFrameSystemStop();
        AvCharModelTest::TearDown();
    }
    // Adds the agent, gives it its allegiance and key, and creates the view last, so that both are
    // in place by then. The failed-add check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    static CAvAgent* AddChar(uint32_t id, float x, float y, uint32_t allegiance, uint32_t row = 1) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, y, 0, 0};
        info.direction = {1.0f, 0.0f};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliAgentSetAllegiance(id, allegiance);
        CharCliAgentSetKey(id, CHAR_KEY_TYPE + row);
        AvCreateCharView(id, CHAR_KEY_TYPE + row);
        return AvGetView(id);
    }
};

TEST_F(AvSelectTest, TheAutomaticTargetIsScoredByAimAndDistanceWithinRange) {
    // Scores 0.833 (0.2 (1 - (1 - near)^2) + near + (far - near) A): ahead at
    // 100 (near 0.405, far 0.992, A 1) 0.934; behind at 50 (near 0.702, A 0)
    // 0.737; a friendly one and one at 1300 are no candidates.
    AddChar(10, -50.0f, 0.0f, kHostile);
    AddChar(11, 100.0f, 0.0f, kHostile);
    AddChar(12, 30.0f, 0.0f, kFriendly);
    AddChar(13, 1300.0f, 0.0f, kHostile);
    // Turning the mode on chooses at once; no AvSelectUpdate is needed before the checks.
    AvSetAutoTargetScoring(1);
    EXPECT_EQ(AvGetAutoTarget(), 11u);
    EXPECT_EQ(AvGetTarget(), 11u);
    EXPECT_NE(AvGetView(11)->flags & AV_FLAG_TARGETED, 0u);
    EXPECT_NE(AvGetView(11)->groundMarker, nullptr);
    ASSERT_EQ(g_events.size(), 1u);
    // {target, changed, auto, changed, selection, changed}
    EXPECT_EQ(g_events[0], (std::vector<uint32_t>{11, 1, 11, 1, 0, 0}));

    // Out of range alone: nothing is chosen.
    AvRemoveCharView(10);
    AvRemoveCharView(11);
    // Agents 12 and 13 still have views here, so neither the friendly one nor the distant hostile
    // may fill the gap.
    AvSelectUpdate(0.016f);
    EXPECT_EQ(AvGetAutoTarget(), 0u);
}

// The hold raises the bar a rival must clear to 1 + 0.5 x the hold time left. It starts at 0.2 s,
// so the first update of 0.01 s leaves 0.19, and at 0 the bar is 1, which B's 1.053 clears.
TEST_F(AvSelectTest, ANewAutomaticTargetHoldsItsPlaceForAFifthOfASecond) {
    // Both at 200 (near 0, far 0.984): B straight ahead (A = 1), the first
    // choice 7.46 degrees off (aim 0.99153, A = 0.95). B wins by 1/0.95 =
    // 1.053, less than 1 + 0.5 x 0.19 = 1.095 while the hold lasts.
    AddChar(20, 198.306f, 25.9756f, kHostile);
    AvSetAutoTargetScoring(1);
    ASSERT_EQ(AvGetAutoTarget(), 20u);
    AddChar(21, 200.0f, 0.0f, kHostile);
    AvSelectUpdate(0.01f);  // the choice runs (countdown 0), hold 0.19
    EXPECT_EQ(AvGetAutoTarget(), 20u);
    AvSelectUpdate(0.19f);  // hold 0, no choice on this call
    EXPECT_EQ(AvGetAutoTarget(), 20u);
    AvSelectUpdate(0.01f);  // the choice runs without a hold
    EXPECT_EQ(AvGetAutoTarget(), 21u);
}

// Only allegiance and distance count. The winner stands to the side at 120, beating the ally
// straight ahead at 150; the hostile at 60 is closer but of the wrong allegiance, and the ally at
// 201 is just out of range.
TEST_F(AvSelectTest, NearestModeTakesTheClosestAllyWithinTwoHundredAndNoModeClears) {
    AddChar(30, 150.0f, 0.0f, kAlly);
    AddChar(31, 0.0f, -120.0f, kAlly);  // 120: the nearest
    AddChar(32, 0.0f, 60.0f, kHostile);
    AddChar(33, 201.0f, 0.0f, kAlly);
    AvSetAutoTargetNearest(1);
    EXPECT_EQ(AvGetAutoTarget(), 31u);
    AvSetAutoTargetNearest(0);
    EXPECT_EQ(AvGetAutoTarget(), 0u);
}

TEST_F(AvSelectTest, SelectingAFriendMarksTheAutomaticTargetAndAHostileSelectionClearsIt) {
    CAvAgent* foe = AddChar(40, 100.0f, 0.0f, kHostile);
    CAvAgent* friendView = AddChar(41, 50.0f, 0.0f, kFriendly);
    CAvAgent* other = AddChar(42, 900.0f, 900.0f, kHostile);
    AvSetAutoTargetScoring(1);
    ASSERT_EQ(AvGetAutoTarget(), 40u);
    g_events.clear();

    // The rows run in order and each starts from the state the last one left. A selection takes
    // over as the target while the automatic target stays 40, so its changed word is 0 throughout.
    // Selecting 0 makes 40 the target again, and the event reports target 40 as changed.
    const struct {
        uint32_t select;
        uint32_t foeMarked, foeTargeted;
        std::vector<uint32_t> event;
    } steps[] = {
        {41, AV_FLAG_AUTO_TARGET, 0, {41, 1, 40, 0, 41, 1}},
        {42, 0, 0, {42, 1, 40, 0, 42, 1}},
        {0, 0, AV_FLAG_TARGETED, {40, 1, 40, 0, 0, 1}},
    };
    for (const auto& s : steps) {
        AvSetSelection(s.select);
        // The masked value is compared with the flag itself, so the table holds the flag constant
        // or 0, not 1 or 0.
        EXPECT_EQ(foe->flags & AV_FLAG_AUTO_TARGET, s.foeMarked) << s.select;
        EXPECT_EQ(foe->flags & AV_FLAG_TARGETED, s.foeTargeted) << s.select;
        // Calling back() on an empty vector is undefined, so the test stops here if no event came.
        ASSERT_FALSE(g_events.empty());
        EXPECT_EQ(g_events.back(), s.event) << s.select;
    }
    EXPECT_EQ(friendView->flags & AV_FLAG_TARGETED, 0u);
    EXPECT_EQ(other->flags & AV_FLAG_TARGETED, 0u);
    // The same pair again posts nothing.
    const size_t posted = g_events.size();
    AvSetSelection(0);
    EXPECT_EQ(g_events.size(), posted);
}

TEST_F(AvSelectTest, IdsWithoutAViewAreLoggedAndIgnored) {
    AddChar(50, 100.0f, 0.0f, kFriendly);
    AvSetSelection(50);
    AvSetHover(50);
    g_events.clear();
    // Opened before the two calls so that it receives their lines, and read before it is closed.
    LogQueueRec* log = LogQueueOpen(0);
    AvSetSelection(77);
    AvSetHover(78);
    const std::string lines = LogCaptureTake(log);
    LogQueueClose(log);
    EXPECT_NE(lines.find("selection of agent 77"), std::string::npos) << lines;
    EXPECT_NE(lines.find("hover of agent 78"), std::string::npos) << lines;
    EXPECT_EQ(AvGetSelection(), 50u);
    EXPECT_EQ(AvGetHover(), 50u);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(AvSelectTest, HidingClearsSelectionAndHoverAndShowingRestoresOnlyTargetableOnes) {
    // Row 2 is never targetable.
    uint32_t row[CHAR_NPC_ROW_WORDS] = {};
    // This bit in the flags word is what makes characters of the row untargetable. The row is
    // stored before agent 61 is added with it.
    row[CHAR_RECORD_FLAGS] = 0x10000;
    CharCliNpcRowSet(2, row);
    CAvAgent* a = AddChar(60, 100.0f, 0.0f, kFriendly);
    AddChar(61, 0.0f, 100.0f, kFriendly, 2);
    AvSetSelection(60);
    AvSetHover(61);
    g_events.clear();
    AvHideAll();
    EXPECT_EQ(AvGetSelection(), 0u);
    EXPECT_EQ(AvGetHover(), 0u);
    EXPECT_EQ(a->flags & AV_FLAG_TARGETED, 0u);
    ASSERT_EQ(g_events.size(), 1u);
    // The target and the selection both drop from 60 to 0 and are marked changed. No automatic
    // mode is on, so that pair stays 0, 0; the hover has no word in the event.
    EXPECT_EQ(g_events[0], (std::vector<uint32_t>{0, 1, 0, 0, 0, 1}));
    // Hidden: requests change nothing.
    AvSetSelection(60);
    EXPECT_EQ(AvGetSelection(), 0u);
    AvShowAll();
    EXPECT_EQ(AvGetSelection(), 60u);
    // Agent 61 uses row 2, so its hover is not restored.
    EXPECT_EQ(AvGetHover(), 0u);
    EXPECT_NE(a->flags & AV_FLAG_TARGETED, 0u);
}

// Only the view is removed; the agent stays in the world. Creating a view for the same id brings
// the selection back without another AvSetSelection.
TEST_F(AvSelectTest, ADroppedSelectionComesBackWithItsNewView) {
    AddChar(70, 100.0f, 0.0f, kFriendly);
    AvSetSelection(70);
    AvRemoveCharView(70);  // remembered as it goes
    EXPECT_EQ(AvGetSelection(), 0u);
    AvCreateCharView(70, CHAR_KEY_TYPE + 1);
    EXPECT_EQ(AvGetSelection(), 70u);
}

TEST_F(AvSelectTest, AFlagThatEndsByItselfEmptiesOnlyItsOwnSlot) {
    const MapPoint points[3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    for (uint32_t i = 0; i < 3; ++i) AvFlagPlace(i, &points[i]);
    ASSERT_EQ(AvFlagGetCount(), 3u);
    AvGhost* third = AvFlagGet(2);
    ASSERT_NE(third, nullptr);
    AvGhostEndAfter(AvFlagGet(1), 0.0f);
    Array<HGrModel> list;
    // At most ten frames of 0.1 s, left as soon as the slot empties. If the flag never ended, the
    // check below would fail instead of the loop running forever.
    for (int i = 0; i < 10 && AvFlagGet(1); ++i) {
        AvFrame(0.1f);
        AvGhostUpdateAll(&list, 0.1f);
    }
    EXPECT_EQ(AvFlagGet(1), nullptr);
    EXPECT_NE(AvFlagGet(0), nullptr);
    // Flag 2 keeps its number: removing index 2 removes it.
    EXPECT_EQ(AvFlagGet(2), third);
    AvFlagRemove(2);
    EXPECT_EQ(AvFlagGet(2), nullptr);
    // Of three ghosts, one ended by itself and one was removed, which leaves flag 0.
    EXPECT_EQ(AvGhostGetActiveCount(), 1u);

    // A flag ghost that ends once the flags are forgotten is logged.
    LogQueueRec* log = LogQueueOpen(0);
    // The pointer is fetched before AvFlagExit, because the ghost outlives the flag list and is
    // needed afterwards.
    AvGhost* first = AvFlagGet(0);
    AvFlagExit();
    AvGhostEndAfter(first, 0.0f);
    // With the flags forgotten, a slot can no longer show that the ghost ended, so the loop
    // watches the count of active ghosts.
    for (int i = 0; i < 10 && AvGhostGetActiveCount(); ++i) {
        AvFrame(0.1f);
        AvGhostUpdateAll(&list, 0.1f);
    }
    EXPECT_NE(LogCaptureTake(log).find("a flag ended that is not placed"), std::string::npos);
    LogQueueClose(log);
}

TEST_F(AvSelectTest, OneWalkMarkerAtATimeAndNoneWhileHidden) {
    const MapPoint a{10, 0, 0}, b{20, 0, 0};
    AvSetWalkMarker(&a);
    ASSERT_NE(AvSelectGetWalkMarker(), nullptr);
    AvSetWalkMarker(&b);
    ASSERT_NE(AvSelectGetWalkMarker(), nullptr);
    // The second marker replaces the first at once: the count is already 1 with no frame run in
    // between, and x = 20 shows that b's marker is the one left.
    EXPECT_EQ(AvGhostGetActiveCount(), 1u);
    EXPECT_EQ(AvSelectGetWalkMarker()->position.x, 20.0f);
    // Ending by itself, it is forgotten.
    AvGhostEndAfter(AvSelectGetWalkMarker(), 0.0f);
    Array<HGrModel> list;
    for (int i = 0; i < 10 && AvSelectGetWalkMarker(); ++i) {
        AvFrame(0.1f);
        AvGhostUpdateAll(&list, 0.1f);
    }
    EXPECT_EQ(AvSelectGetWalkMarker(), nullptr);
    AvHideAll();
    // While hidden, the request creates no ghost at all, as the active count of 0 confirms.
    AvSetWalkMarker(&a);
    EXPECT_EQ(AvSelectGetWalkMarker(), nullptr);
    EXPECT_EQ(AvGhostGetActiveCount(), 0u);
    AvShowAll();
}

TEST_F(AvSelectTest, TheTargetCycleSelectsWhatItFinds) {
    // The position is left zeroed, so the focus agent stands at the origin and agent 81 is 300
    // ahead of it.
    AgAgentInfo info{};
    info.id = 80;
    info.kind = AG_KIND_CHARACTER;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AvCreateCharView(80, CHAR_KEY_TYPE + 1);
    AvSetFocusAgent(80);
    AddChar(81, 300.0f, 0.0f, kHostile);
    EXPECT_EQ(AvTargetNearest(0x8), 81u);
    EXPECT_EQ(AvGetSelection(), 81u);
    AvRemoveCharView(81);
    // Agent 81 is still in the world but has no view, so it is not found. The one view left
    // belongs to the focus agent, which the search does not return.
    EXPECT_EQ(AvTargetNearest(0x8), 0u);
    EXPECT_EQ(AvGetSelection(), 0u);
}

}  // namespace
