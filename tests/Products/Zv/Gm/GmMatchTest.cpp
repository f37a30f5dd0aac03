// The match introduction: which matches show it, the panels' order, delays
// and circle, their rank lines, and the display closing after the last panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmMatch.h"
#include "client/game/MsCli.h"

namespace {

class GmMatchTest : public ControlTextTest {
protected:
    void TearDown() override {
        MsCliShutdown();
        ControlTextTest::TearDown();
    }
    static void Instance(uint32_t type, uint32_t mapType) {
        MsCliInstance instance{};
        instance.type = type;
        instance.mapType = mapType;
        MsCliSetInstance(&instance);
    }
    // Team t (agent 100 + t) with its rank and rating.
    static void Team(uint32_t t, uint32_t rank, uint32_t rating) {
        // Ids and agents derive from t, so a test can name both from one number: team 2 is agent
        // 102. The colour stays within 1 to 7: t = 6 gives 7 and t = 7 wraps to 1.
        MsCliTeam team{};
        team.id = t;
        team.colour = 1 + t % 7;
        team.state = 0;
        team.rank = rank;
        team.rating = rating;
        MsCliTeamSet(&team);
        MsCliAgentSetTeam(100 + t, t);
    }
    // Advances time in steps of 0.1 s, timers first and then the content pass, so a delay that
    // ends in a step is handled before that step's pass. Adding 0.5 rounds the step count to the
    // nearest, so a float product just under a whole number loses no step: 1.9 gives 19 steps.
    static void Run(float seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            FrTimerTick(0.1f);
            FrContentPass(0.1f);
        }
    }
};

TEST_F(GmMatchTest, OnlyMatchMapsWithTwoTeamsShowTheIntroduction) {
    struct Case {
        uint32_t type, mapType, teams;
        bool shown;
    } cases[] = {
        {1, 3, 2, true},  {1, 12, 2, true}, {1, 16, 3, true}, {0, 3, 2, false},  // an outpost
        {1, 5, 2, false},                                                        // another map type
        {1, 3, 1, false},                                                        // one team
    };
    for (const Case& c : cases) {
        Instance(c.type, c.mapType);
        for (uint32_t t = 1; t <= c.teams; ++t) Team(t, t, 1500);
        GmMatchShowTeams(m_parent);
        // The introduction is looked up as child 0 of the parent, and a result of 0 means none was
        // made.
        const FrameId shown = FrGetChild(m_parent, 0);
        EXPECT_EQ(shown != 0, c.shown) << c.type << " " << c.mapType << " " << c.teams;
        if (shown) FrDestroy(shown);
        // Teams would otherwise carry over to the next case: the one-team case follows one with
        // two teams, and a leftover team 2 would make it count as two.
        MsCliTeamsClear();
    }
}

TEST_F(GmMatchTest, FiveTeamsSortedByRankWithStaggeredDelays) {
    Instance(1, 3);
    // Teams 1-5 with ranks 3, 1, none, 2, 5: the order is 2, 4, 1, 5, then 3.
    const uint32_t ranks[] = {3, 1, 0, 2, 5};
    for (uint32_t t = 1; t <= 5; ++t) Team(t, ranks[t - 1], 1200);
    uint32_t agents[] = {101, 102, 103, 104, 105};
    // The sort works in place on agent ids, taking each rank from the agent's team. Rank 0 means
    // unranked and goes last, although it is the smallest number: agent 103 ends up behind 105
    // with rank 5.
    GmMatchSortByRank(5, agents);
    EXPECT_EQ(std::vector<uint32_t>(agents, agents + 5),
              (std::vector<uint32_t>{102, 104, 101, 105, 103}));
    // With five teams each panel starts 0.2 s after the one before, from 2.0 s on. With two teams
    // there is no stagger, so index 1 also gets 2.0 s.
    const float delays[] = {2.0f, 2.2f, 2.4f, 2.6f, 2.8f};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(GmMatchDelay(i, 5), delays[i]) << i;
    EXPECT_FLOAT_EQ(GmMatchDelay(1, 2), 2.0f);
    // Pairs of team count and circle radius. The radius stops growing at 240 from five teams on.
    const float radius[][2] = {{2, 100}, {3, 200}, {4, 200}, {5, 240}, {8, 240}};
    for (const auto& r : radius) EXPECT_FLOAT_EQ(GmMatchRadius(uint32_t(r[0])), r[1]);
}

TEST_F(GmMatchTest, RankLinesAndStateTexts) {
    Instance(1, 3);
    Team(1, 0, 0);
    Team(2, 2, 1480);
    // No rank and a rating of 0: text 531 {10 = text 537, 1 = 1000}.
    const std::u16string noRank = TextEncodeId(537);
    const std::u16string expectNone =
        TextEncodeFmt(531, TEXT_PARAM_TEXT1, noRank.c_str(), TEXT_PARAM_NUM1, 1000, TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmMatchRankText(1, 3)), expectNone);
    // Rank 2 on a map of type 16: text 61746 {10 = text 4 {1 = 2}, 1 = 1480}.
    const std::u16string rank = TextEncodeFmt(4, TEXT_PARAM_NUM1, 2, TEXT_PARAM_END);
    const std::u16string expectRanked =
        TextEncodeFmt(61746, TEXT_PARAM_TEXT1, rank.c_str(), TEXT_PARAM_NUM1, 1480, TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmMatchRankText(2, 16)), expectRanked);
    // State -2 is passed as its unsigned wrap-around and printed signed again on failure. States 5
    // and 6 share a text, and 7 gives 0, no text.
    const uint32_t states[][2] = {{uint32_t(-2), 2575},
                                  {0, 2576},
                                  {1, 2580},
                                  {2, 2578},
                                  {3, 2581},
                                  {4, 2579},
                                  {5, 2577},
                                  {6, 2577},
                                  {7, 0}};
    for (const auto& s : states) EXPECT_EQ(GmMatchStateText(s[0]), s[1]) << int32_t(s[0]);
}

TEST_F(GmMatchTest, TwoPanelsOppositeAtRadius100AppearAfterTwoSecondsThenClose) {
    Instance(1, 3);
    Team(1, 1, 1500);
    Team(2, 2, 1400);
    GmMatchShowTeams(m_parent);
    const FrameId display = FrGetChild(m_parent, 0);
    ASSERT_NE(display, 0u);
    // The size puts the centre at (400, 300), on which the positions below rest. The rectangles
    // must be updated before the geometry is read.
    FrSetPosition(display, {0, 0}, {800, 600});
    FrRectUpdateAll();
    // Panels are children of the display under their agent ids, 100 plus the team.
    const FrameId first = FrGetChild(display, 101), second = FrGetChild(display, 102);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // 300 x 96 panels centred on (400, 300 -/+ 100): the first below the centre.
    FrPoint a{}, b{};
    FrSize size{};
    FrGetGeometry(first, &a, &size, nullptr, nullptr);
    FrGetGeometry(second, &b, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 300);
    EXPECT_FLOAT_EQ(size.height, 96);
    // Half a panel is 150 x 48, so x is 400 - 150 = 250, and y is 300 - 100 - 48 = 152 for the
    // first and 300 + 100 - 48 = 352 for the second.
    EXPECT_NEAR(a.x, 250, 0.01);
    EXPECT_NEAR(a.y, 152, 0.01);
    EXPECT_NEAR(b.x, 250, 0.01);
    EXPECT_NEAR(b.y, 352, 0.01);
    Decode();
    Run(1.9f);
    EXPECT_FLOAT_EQ(FrGetAlpha(first), 0);
    Run(1.2f);  // 3.1 s: faded in over 1 s from 2.0 s
    EXPECT_FLOAT_EQ(FrGetAlpha(first), 1);
    EXPECT_FLOAT_EQ(FrGetAlpha(second), 1);
    Run(8.4f);  // 11.5 s: still shown (timer 1 runs 10 s from the start at 2.0 s)
    ASSERT_TRUE(FrIsValid(first));
    EXPECT_FLOAT_EQ(FrGetAlpha(first), 1);
    Run(1.1f);  // past 12.0 s and the 0.5 s fade: both gone
    EXPECT_FALSE(FrIsValid(first));
    EXPECT_FALSE(FrIsValid(second));
    // The display is checked two steps after the panels, since it closes only once the last of
    // them has gone.
    Run(0.2f);
    EXPECT_FALSE(FrIsValid(display));
}

}  // namespace
