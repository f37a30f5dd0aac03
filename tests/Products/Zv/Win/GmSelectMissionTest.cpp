// The mission selection window: the random entries of both lists, the chosen
// pair reported to the parent, and the name the chooser shows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/GmSelectMission.h"
#include "client/game/ConstTable.h"

namespace {

// The reports are shared by the parent procedure, which appends, and the tests, which read. They
// outlive a test, so SetUp clears them.
std::vector<GmSelectMissionChoice>& pSmReports() {
    static std::vector<GmSelectMissionChoice> v;
    return v;
}

// The window's parent keeps every reported pair.
uint32_t pSmParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Only code 6 with a non-zero first word carries a pair. The pair is copied, so it does
        // not depend on the window that sent it, which closes on confirming.
        if (n->code == 6 && n->word1) {
            EXPECT_EQ(n->word2, n->word1) << "both words carry the pair";
            pSmReports().push_back(*reinterpret_cast<const GmSelectMissionChoice*>(n->word1));
        }
    }
    return FrDefProc(msg, w, l);
}

std::u16string pSmText(FrameId f) {
    Array<char16_t> out;
    CtlTextGet(f, &out);
    // An array without elements gives an empty string instead of reading its data. The copy is
    // made before Free releases the characters.
    std::u16string s = out.Count() ? out.Data() : u"";
    out.Free();
    return s;
}

// Not in ascending order, so a list that sorted its maps would fail the order test.
constexpr uint32_t kSmMaps[] = {12, 40, 7};
// Each option is the reported value, the name text and the description text.
constexpr GmSelectMissionOption kSmOptions[] = {{101, 850, 851}, {202, 852, 853}};

// The window opens under m_owner, whose procedure records the reports. The tests work the window's
// child frames through the helpers below.
class GmSelectMissionTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        pSmReports().clear();
        // Name texts 9000 + map, description texts 9500 + map (words 29 and 30).
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        // MAPS records are 31 words long. For map 40 the name 9040 goes to word 40 * 31 + 29 =
        // 1269 and the description 9540 to word 1270.
        for (const uint32_t m : kSmMaps) {
            maps.words[m * 31 + 29] = 9000 + m;
            maps.words[m * 31 + 30] = 9500 + m;
        }
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        m_owner = FrCreate(m_parent, 0, 5, pSmParent, 0, nullptr);
        FrSetPosition(m_owner, FrPoint{0, 0}, FrSize{800, 600});
    }
    void TearDown() override {
        ConstTableReset();
        TextReleaseTempBuffers();
        ControlTextTest::TearDown();
    }
    // The request is passed by address. It is a member of the fixture, so it stays valid as long
    // as the window is open in a test.
    FrameId Open() {
        const FrameId w =
            FrCreate(m_owner, 0, 1, GmSelectMission, reinterpret_cast<FrWord>(&m_request), nullptr);
        FrSetPosition(w, FrPoint{10, 10}, FrSize{500, 560});
        Paint();
        return w;
    }
    // The child is not the list itself; the query gives the frame inside it that takes the list
    // messages.
    static FrameId List(FrameId w) {
        return CtlQuery7FFFFFFC(FrGetChild(w, GM_SELECT_MISSION_LIST));
    }
    static FrameId Chooser(FrameId w) { return FrGetChild(w, GM_SELECT_MISSION_CHOOSER); }
    static FrameId Entry(FrameId w, uint32_t map) { return CtlQuery69W(List(w), map); }
    static void Click(FrameId f, uint32_t dbl) {
        FrameMouseMsg m{0, dbl, 1, 1, 1, 1, 0};
        FrMsgSendTop(f, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    }
    // Entry 0 is the random option, so entry n stands for record n - 1. The message moves the
    // selection, and the notification then tells the chooser about it as a user's choice would.
    static void PickOption(FrameId w, uint32_t entry) {
        const FrameId drop = FrGetChild(Chooser(w), GM_SELECT_MISSION_CHOOSER_LIST);
        FrSendMsg(drop, CTLDROPLIST_SELECT, entry, 0);
        FrNotifyParent(drop, CTLDROPLIST_NOTIFY_SELECTED, entry, 0);
    }
    static void Confirm(FrameId w) {
        FrNotifyParent(FrGetChild(w, GM_SELECT_MISSION_CONFIRM), 6, 0, 0);
    }
    // The counts 3 and 2 have to match the two arrays, since the request holds only pointers to
    // them.
    const GmSelectMissionRequest m_request{kSmMaps, 3, kSmOptions, 2};
    FrameId m_owner = 0;
};

TEST_F(GmSelectMissionTest, TheListHoldsTheRandomEntryThenEachMapInOrder) {
    const FrameId w = Open();
    std::vector<uint32_t> ids;
    FrameId f = 0;
    uint32_t id = 0;
    // The walk returns a frame and its id through the pointers. Each further step starts from the
    // last id and ends when the frame is 0.
    CtlSend67Args4(List(w), CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
    while (f) {
        ids.push_back(id);
        CtlSend67Args4(List(w), CTLFRAMELIST_WALK_NEXT, id, &f, &id);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 12, 40, 7}));
    EXPECT_EQ(pSmText(FrGetChild(Entry(w, 0), GM_SELECT_MISSION_ENTRY_NAME)),
              std::u16string(TextEncodeId(841)));
    EXPECT_EQ(pSmText(FrGetChild(Entry(w, 40), GM_SELECT_MISSION_ENTRY_NAME)),
              std::u16string(TextEncodeId(9040)));
    // The drop list: the random option, then the records' names.
    const FrameId drop = FrGetChild(Chooser(w), GM_SELECT_MISSION_CHOOSER_LIST);
    // The random option and two records make three entries, with entry 0 selected at the start.
    EXPECT_EQ(CtlQuery68P(drop), 3u);
    EXPECT_EQ(CtlQuery70P(drop), 0u);
    FrDestroy(w);
}

TEST_F(GmSelectMissionTest, RandomEntriesReportAListedMapAndARecordsValue) {
    std::set<uint32_t> maps, options;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Seeding before the window opens makes each round's draws repeatable, wherever the window
        // makes them.
        RandomSeed(seed);
        const FrameId w = Open();
        Confirm(w);
        EXPECT_FALSE(FrIsValid(w)) << "confirming closes the window";
        // Each round adds exactly one report and the seeds start at 1, so the count equals the
        // seed.
        ASSERT_EQ(pSmReports().size(), seed);
        maps.insert(pSmReports().back().mapId);
        options.insert(pSmReports().back().option);
    }
    // Every report names a listed map (never the random entry's 0) and a record's value.
    for (const uint32_t m : maps) EXPECT_TRUE(m == 12 || m == 40 || m == 7) << m;
    for (const uint32_t o : options) EXPECT_TRUE(o == 101 || o == 202) << o;
    EXPECT_EQ(maps.size(), 3u) << "forty draws reach every map";
    EXPECT_EQ(options.size(), 2u);
}

TEST_F(GmSelectMissionTest, ASelectedMissionAndOptionAreReportedAsChosen) {
    const FrameId w = Open();
    Click(Entry(w, 40), 0);
    EXPECT_EQ(pSmText(FrGetChild(Chooser(w), GM_SELECT_MISSION_CHOOSER_MISSION)),
              std::u16string(TextEncodeId(9040)))
        << "the chooser names the selected mission";
    // Entry 2 is the second record, whose value is 202.
    PickOption(w, 2);
    Confirm(w);
    ASSERT_EQ(pSmReports().size(), 1u);
    EXPECT_EQ(pSmReports()[0].mapId, 40u);
    EXPECT_EQ(pSmReports()[0].option, 202u);
}

TEST_F(GmSelectMissionTest, DoubleClickConfirmsAndCancelReportsNothing) {
    FrameId w = Open();
    Click(Entry(w, 7), 1);
    ASSERT_EQ(pSmReports().size(), 1u) << "a double click confirms at once";
    // Only the map is checked, because the option was left on random and may be either value.
    EXPECT_EQ(pSmReports()[0].mapId, 7u);
    EXPECT_FALSE(FrIsValid(w));
    w = Open();
    FrNotifyParent(FrGetChild(w, GM_SELECT_MISSION_CANCEL), 6, 0, 0);
    EXPECT_FALSE(FrIsValid(w));
    // Still the one report from the double click: cancelling closes the window without adding
    // another.
    EXPECT_EQ(pSmReports().size(), 1u);
}

TEST_F(GmSelectMissionTest, TheOptionDescriptionFollowsTheDropList) {
    const FrameId w = Open();
    const FrameId desc =
        CtlQuery7FFFFFFC(FrGetChild(Chooser(w), GM_SELECT_MISSION_CHOOSER_DESCRIPTION));
    Array<char16_t> text;
    auto shown = [&] {
        // The array is reused for each fetch, so the last text is freed first. The final one is
        // freed at the end of the test.
        text.Free();
        FrSendMsg(desc, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&text));
        return std::u16string(text.Count() ? text.Data() : u"");
    };
    EXPECT_EQ(shown(), std::u16string(TextEncodeId(839)));
    // Entry 1 is the first record, so its description text 851 replaces 839, the text shown for
    // the random option.
    PickOption(w, 1);
    EXPECT_EQ(shown(), std::u16string(TextEncodeId(851)));
    PickOption(w, 0);
    EXPECT_EQ(shown(), std::u16string(TextEncodeId(839)));
    text.Free();
    FrDestroy(w);
}

}  // namespace
