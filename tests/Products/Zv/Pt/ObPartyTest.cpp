// The party window's observe pane: the team switch's button rows, the first
// team shown, a team chosen, and the pop-out record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ObParty.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

std::vector<uint32_t> g_obPartyShown;
const PtPopOut* g_obPartyPop = nullptr;
PtPopOut g_obPartyPopCopy{};
uint32_t pObPartySpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == 6) g_obPartyShown.push_back(uint32_t(n->word1));
        if (n->code == 7) {
            g_obPartyPop = reinterpret_cast<const PtPopOut*>(n->word1);
            g_obPartyPopCopy = *g_obPartyPop;
        }
    }
    return FrDefProc(msg, w, l);
}

class ObPartyTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(100000, 0x01D0000000000000ull);
        MsCliInstance i{};
        i.type = 1;
        i.mapId = 120;
        i.baseMapId = 120;
        MsCliSetInstance(&i);
        for (uint32_t team : {4u, 7u, 9u}) {
            MsCliTeam t{};
            t.id = team;
            t.colour = 1;
            MsCliTeamSet(&t);
        }
        g_obPartyShown.clear();
    }
    void TearDown() override {
        MsCliShutdown();
        PyCliShutdown();
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ObPartyTest, SwitchRowsWrapAtTheWidth) {
    Array<FrPoint> at;
    // Three teams 25 apart, the pop-out 24 + 8 after the third: 0, 25, 50, 82.
    PtObserveSwitchPlace(3, 300, 24, &at);
    ASSERT_EQ(at.Count(), 4u);
    const float wide[4] = {0, 25, 50, 82};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(at[i].x, wide[i]) << i;
        EXPECT_FLOAT_EQ(at[i].y, 0) << i;
    }
    // Width 80: after the third button x = 82 is not below 80 - 24, so the
    // pop-out starts a new row 25 lower at x = 0.
    PtObserveSwitchPlace(3, 80, 49, &at);
    EXPECT_FLOAT_EQ(at[2].x, 50);
    EXPECT_FLOAT_EQ(at[2].y, 25);
    EXPECT_FLOAT_EQ(at[3].x, 0);
    EXPECT_FLOAT_EQ(at[3].y, 0);
    // Measured: 3 x 25 + 32 = 107, plus a button: 131 wide, one row high.
    const FrSize s = PtObserveSwitchMeasure(3, 300, 24);
    EXPECT_FLOAT_EQ(s.width, 131);
    EXPECT_FLOAT_EQ(s.height, 24);
}

TEST_F(ObPartyTest, TeamButtonsPickTheirFrameCellAndMargins) {
    struct Case {
        bool checked, pressed, over, noPress;
        uint32_t cell;
    };
    // 1 checked; 2 pressed unless the button takes no press look; 3 under the mouse.
    const Case cases[] = {
        {false, false, false, false, 0}, {true, true, true, false, 1},
        {false, true, true, false, 2},   {false, true, false, true, 0},
        {false, true, true, true, 3},    {false, false, true, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtObserveButtonFrameCell(c.checked, c.pressed, c.over, c.noPress), c.cell)
            << c.checked << c.pressed << c.over << c.noPress;
    // Margins {left, bottom, right, top}: 2 all round; a checked button 1
    // below and 3 above; the pop-out button answers none (no margins).
    const FrameId team = FrCreate(0, 0x214000, 5, PtObserveButton, 0, nullptr);
    const FrameId pop = FrCreate(0, 0x400000, 6, PtObserveButton, 0, nullptr);
    FrameRect m = FrGetMargins(team);
    EXPECT_EQ((std::vector<float>{m.left, m.bottom, m.right, m.top}),
              (std::vector<float>{2, 2, 2, 2}));
    CtlSend65W(team, 1);
    m = FrGetMargins(team);
    EXPECT_EQ((std::vector<float>{m.left, m.bottom, m.right, m.top}),
              (std::vector<float>{2, 1, 2, 3}));
    m = FrGetMargins(pop);
    EXPECT_EQ((std::vector<float>{m.left, m.bottom, m.right, m.top}),
              (std::vector<float>{0, 0, 0, 0}));
    FrDestroy(team);
    FrDestroy(pop);
}

TEST_F(ObPartyTest, TeamButtonsTipTheTeamsLabel) {
    // Team 4 named, team 7 named and numbered, team 9 with a control
    // character in its name (which would break the text).
    const struct {
        uint32_t id, number;
        const char16_t* name;
    } teams[] = {{4, 0, u"Red Lions"}, {7, 3, u"Red Lions"}, {9, 0, u"Bad\x05Name"}};
    for (const auto& t : teams) {
        MsCliTeam team{};
        team.id = t.id;
        team.colour = 1;
        team.number = t.number;
        for (uint32_t i = 0; t.name[i]; ++i) team.name[i] = t.name[i];
        MsCliTeamSet(&team);
    }
    const std::u16string plain = PtTeamGetLabel(4);
    ASSERT_NE(PtTeamGetLabel(7), nullptr);
    EXPECT_NE(std::u16string(PtTeamGetLabel(7)), plain) << "a numbered team has its own text";
    EXPECT_EQ(PtTeamGetLabel(9), nullptr);
    const FrameId parent = Make(pObPartySpy, 0, 400, 400);
    const FrameId sw = FrCreate(parent, 0x300, 0, PtObserveSwitch, 0, nullptr);
    EXPECT_TRUE(FrHasTip(FrGetChild(sw, 4 + 1)));
    EXPECT_TRUE(FrHasTip(FrGetChild(sw, 7 + 1)));
    ASSERT_NE(FrGetChild(sw, 9 + 1), 0u);
    EXPECT_FALSE(FrHasTip(FrGetChild(sw, 9 + 1))) << "a damaged name gives no tip";
    FrDestroy(parent);
}

TEST_F(ObPartyTest, PaneShowsTheFirstTeamThenTheChosenOne) {
    const FrameId parent = Make(pObPartySpy, 0, 400, 400);
    const FrameId pane = FrCreate(parent, 0x380, PT_FRAME_CHILD_OBSERVE, PtObserve, 0, nullptr);
    FrSetPosition(pane, FrPoint{0, 0}, FrSize{400, 400});
    Paint();
    EXPECT_EQ(g_obPartyShown, std::vector<uint32_t>{4});
    const FrameId sw = FrGetChild(pane, 0);
    ASSERT_NE(FrGetChild(sw, 7 + 1), 0u);
    ASSERT_NE(FrGetChild(pane, 1), 0u) << "the roster host";
    // A team button chosen: its team is shown.
    FrNotifyParent(FrGetChild(sw, 9 + 1), 6, 0, 0);
    EXPECT_EQ(g_obPartyShown.back(), 9u);
    uint32_t selected = 0;
    FrSendMsg(sw, PT_OBSERVE_GET, reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 9u);
    // The pop-out names the selected team; a second pane given it shows that team.
    FrNotifyParent(FrGetChild(sw, 0), 6, 0, 0);
    ASSERT_NE(g_obPartyPop, nullptr);
    EXPECT_EQ(g_obPartyPopCopy.team, 9u);
    EXPECT_FLOAT_EQ(g_obPartyPopCopy.right - g_obPartyPopCopy.left, PT_OBSERVE_BUTTON);
    const FrameId other = FrCreate(parent, 0x380, 3, PtObserve, 0, nullptr);
    FrSendMsg(other, PT_OBSERVE_POP, reinterpret_cast<FrWord>(&g_obPartyPopCopy), 0);
    EXPECT_EQ(g_obPartyShown.back(), 9u);
    FrDestroy(parent);
}

}  // namespace
