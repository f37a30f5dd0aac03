// The tournament window's shared texts, phases, remembered rounds and the
// party order of a round, over tournament records fed to the mission client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/AtnContext.h"
#include "client/game/MsCliTourn.h"

namespace {

class AtnContextTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        AtnContextCreate();
    }
    void TearDown() override {
        AtnContextDestroy();
        MsCliTournShutdown();
        ControlTextTest::TearDown();
    }
    static TournamentRec Tourn(uint32_t id, uint32_t rounds) {
        TournamentRec r{};
        r.id = id;
        r.roundCount = rounds;
        r.titleFormat = 500;
        r.kind = 1;
        return r;
    }
    // Parties of a round: {opponent, status, standing} each.
    static void Round(uint32_t id, uint32_t round, const std::vector<std::vector<uint32_t>>& rows) {
        MsCliTournRoundBegin(id, round);
        for (const auto& row : rows) {
            TournamentParty p{};
            p.opponent = row[0];
            p.status = row[1];
            p.standing = row[2];
            MsCliTournRoundAddParty(id, round, &p);
        }
        MsCliTournRoundEnd(id, round);
    }
    static std::string Order(uint32_t id, uint32_t round, uint32_t category, bool paired) {
        Array<AtnPartyEntry> out;
        AtnPartyListOrder(id, round, category, paired, out);
        std::string s;
        for (const AtnPartyEntry& e : out)
            s += (s.empty() ? "" : " ") + std::to_string(e.index) + "/" + std::to_string(e.slot);
        return s;
    }
};

std::u16string pTitle(uint32_t format, const uint32_t p[5]) {
    const std::u16string middle(
        TextEncodeFmt(88057, TEXT_PARAM_TEXT1, TextEncodeId(p[1]), TEXT_PARAM_TEXT2,
                      TextEncodeId(p[2]), TEXT_PARAM_TEXT3, TextEncodeId(p[3]), TEXT_PARAM_END));
    return TextEncodeFmt(format, TEXT_PARAM_TEXT1, TextEncodeId(p[0]), TEXT_PARAM_TEXT2,
                         middle.c_str(), TEXT_PARAM_TEXT3, TextEncodeId(p[4]), TEXT_PARAM_END);
}

TEST_F(AtnContextTest, TitlesFollowTheUtcMonthOfTheEndTime) {
    // (seconds + 12622780800) x 10^7: 2001-01-01 itself is file time
    // 12622780800 x 10^7 (400 years of 146097 days after 1601-01-01).
    EXPECT_EQ(AtnTimeToFileTime(0), 126227808000000000ull);
    // 2026-12-15 00:00 UTC is 818985600 s after 2001-01-01 (Python datetime).
    EXPECT_EQ(AtnTimeToFileTime(818985600), 134417664000000000ull);

    TournamentRec rec = Tourn(1, 1);
    rec.endTime = 818985600;
    const uint32_t december[5] = {10660, 10696, 10690, 10666, 39732};
    EXPECT_EQ(std::u16string(AtnTournamentGetTitle(&rec)), pTitle(500, december));
    // 2026-11-30 23:30 UTC (817774200 s) is still November in UTC, and
    // 2026-12-01 00:00 UTC (817776000 s) December.
    const uint32_t november[5] = {41160, 22078, 10678, 22072, 22084};
    rec.endTime = 817774200;
    EXPECT_EQ(std::u16string(AtnTournamentGetTitle(&rec)), pTitle(500, november));
    rec.endTime = 817776000;
    EXPECT_EQ(std::u16string(AtnTournamentGetTitle(&rec)), pTitle(500, december));
    // Kind 0 always uses 76871, 76873 and 76875, whatever the times.
    rec.kind = 0;
    EXPECT_EQ(std::u16string(AtnTournamentGetTitle(&rec)),
              std::u16string(TextEncodeFmt(500, TEXT_PARAM_TEXT1, TextEncodeId(76871),
                                           TEXT_PARAM_TEXT2, TextEncodeId(76873), TEXT_PARAM_TEXT3,
                                           TextEncodeId(76875), TEXT_PARAM_END)));
    uint32_t parts[5];
    AtnTitlePartsForMonth(13, parts);
    for (uint32_t p : parts) EXPECT_EQ(p, 10666u);
}

TEST_F(AtnContextTest, PhasesCategoriesAndStatusTexts) {
    TournamentRec rec = Tourn(1, 1);
    rec.progressLimit = 4;
    struct {
        uint32_t state, progress, phase;
    } cases[] = {{1, 2, 0}, {0, 0, 1}, {2, 3, 2}, {2, 4, 3}, {3, 5, 3}};
    for (const auto& c : cases) {
        rec.state = c.state;
        rec.progress = c.progress;
        EXPECT_EQ(AtnTournamentGetPhase(&rec), c.phase) << c.state << " " << c.progress;
    }
    TournamentParty p{};
    EXPECT_EQ(AtnPartyGetStanding(&p), 2u);
    p.standing = 1;
    EXPECT_EQ(AtnPartyGetStanding(&p), 1u);
    EXPECT_EQ(AtnCategoryGetTitle(2, 1), 73507u);
    EXPECT_EQ(AtnCategoryGetTitle(2, 2), 73509u);
    EXPECT_EQ(AtnCategoryGetTitle(3, 2), 73508u);
    EXPECT_EQ(AtnCategoryGetTitle(1, 0), 100267u);
    EXPECT_EQ(AtnCategoryGetCollapsePref(1), 0u);
    EXPECT_EQ(AtnCategoryGetCollapsePref(2), 1u);
    EXPECT_DEATH(AtnCategoryGetCollapsePref(0), "");
    const uint32_t texts[] = {100267, 61760, 61761, 61762,  61763, 63121, 63126, 61764,
                              61765,  63123, 63122, 100267, 63125, 63247, 100267};
    for (uint32_t s = 0; s < std::size(texts); ++s)
        EXPECT_EQ(AtnPartyGetStatusText(s), texts[s]) << "status " << s;
}

TEST_F(AtnContextTest, RememberedRoundsStayBelowTheRoundCount) {
    const TournamentRec a = Tourn(7, 3), far = Tourn(0xFFFFFF00u, 5);
    MsCliTournSet(&a);
    MsCliTournSet(&far);
    // Nothing remembered, not registered: round 1.
    EXPECT_EQ(AtnMainChooseRound(7, 0), 1u);
    EXPECT_EQ(AtnMainChooseRound(7, 2), 2u);
    EXPECT_EQ(AtnMainChooseRound(7, 0), 2u);
    // A remembered round equal to the round count gives the registered round.
    AtnContextSetRound(7, 3);
    TournamentRegistration reg{7, 2, 1, {}};
    MsCliTournSetRegistration(&reg);
    AtnContextSetRound(7, 3);
    EXPECT_EQ(AtnMainChooseRound(7, 0), 2u);
    // A huge tournament id is remembered without an array of that size.
    EXPECT_EQ(AtnMainChooseRound(0xFFFFFF00u, 4), 4u);
    EXPECT_EQ(AtnContextGetRound(0xFFFFFF00u), 4u);
    EXPECT_EQ(AtnContextGet()->rounds.Count(), 2u);
    // A reset forgets every round.
    AtnContextReset();
    EXPECT_EQ(AtnContextGetRound(7), 0u);
    EXPECT_DEATH(AtnContextCreate(), "");
}

TEST_F(AtnContextTest, PairsAreListedOnceAndAlternateSlots) {
    const TournamentRec t = Tourn(3, 2);
    MsCliTournSet(&t);
    constexpr uint32_t N = ATN_NO_OPPONENT;
    // 0-1 a pair; 2 names 4 but 4 names 5: 2 alone, 4-5 a pair; 3 alone;
    // 6-7 name each other but both have status 5: both alone; 8 has standing 0.
    Round(3, 1,
          {{1, 1, 1},
           {0, 1, 1},
           {4, 1, 1},
           {N, 1, 1},
           {5, 1, 1},
           {4, 1, 1},
           {7, 5, 1},
           {6, 5, 1},
           {N, 1, 0}});
    EXPECT_EQ(Order(3, 1, 2, true), "0/0 1/1 4/2 5/3 2/4 3/4 6/4 7/4 8/4");
    // Category 1 leaves out standing 2 (standing 0).
    EXPECT_EQ(Order(3, 1, 1, true), "0/0 1/1 4/2 5/3 2/4 3/4 6/4 7/4");
    EXPECT_EQ(Order(3, 1, 1, false), "0/4 1/4 2/4 3/4 4/4 5/4 6/4 7/4");
    EXPECT_EQ(Order(3, 1, 0, false), "0/4 1/4 2/4 3/4 4/4 5/4 6/4 7/4 8/4");
    // A party naming itself is listed alone; a round without parties is empty.
    Round(3, 2, {{0, 1, 1}, {N, 1, 1}});
    EXPECT_EQ(Order(3, 2, 2, true), "0/4 1/4");
    EXPECT_EQ(Order(3, 0, 2, true), "");
}

}  // namespace
