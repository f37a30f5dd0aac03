// The feat board over the real frame system, controls and mission client:
// its requests (on open, on a tab switch, nothing for a fresh answer), the
// rows an answer fills with medals and tips, and the detail tip's contents
// and size.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Array.h"
#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gu/FeatBoard.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"

namespace {

std::vector<std::vector<uintptr_t>> g_featSent;

class FeatBoardTest : public ChatWindowTest {
protected:
    void SetUp() override {
        ChatWindowTest::SetUp();
        Texts(100268);
        g_featSent.clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { g_featSent.emplace_back(w, w + n); });
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
    }
    void TearDown() override {
        if (m_board) FrDestroy(m_board);
        MsCliShutdown();
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        ChatWindowTest::TearDown();
    }
    FrameId Open(uint32_t board) {
        m_board = FrCreate(m_parent, 0, 40, FeatBoard, 0, u"FeatBoard");
        FrSetPosition(m_board, FrPoint{0, 0}, FrSize{500, 400});
        const uint32_t record[2] = {0, board};
        FrBroadcast(FEAT_EVENT_OPEN, reinterpret_cast<FrWord>(record), 0);
        Settle();
        return m_board;
    }
    // An entry: {board, detail, category, rank, value, name, members, names...}.
    std::vector<uint32_t> Entry(uint32_t board, uint32_t category, uint32_t rank,
                                uint32_t detail = 1, uint32_t members = 1) {
        std::vector<uint32_t> e(MS_FEAT_WORDS, 0);
        e[0] = board;
        e[1] = detail;
        e[2] = category;
        e[3] = rank;
        e[4] = 100 * (10 - rank);
        // No name words: addresses fit them only in the 32-bit builds, and a
        // row or tip without names still shows its place, value and members.
        e[6] = members;
        return e;
    }
    static void Answer(uint32_t board, uint32_t category,
                       const std::vector<std::vector<uint32_t>>& entries) {
        std::vector<uint32_t> flat;
        for (const auto& e : entries) flat.insert(flat.end(), e.begin(), e.end());
        MsCliFeatSetEntries(board, category, uint32_t(entries.size()),
                            reinterpret_cast<const uint32_t(*)[MS_FEAT_WORDS]>(flat.data()));
        Settle();
    }
    // A click on a category's tab (the page control's tab children have the
    // complement of the page's id).
    void Tab(uint32_t category) const {
        const FrameId tab = FrGetChild(FrGetChild(m_board, FEAT_CHILD_PAGES), ~category);
        ASSERT_NE(tab, 0u);
        FrNotifyParent(tab, FR_NOTIFY_ACTIVATED, 0, 0);
        Settle();
    }
    FrameId List(uint32_t category) const {
        const FrameId pages = FrGetChild(m_board, FEAT_CHILD_PAGES);
        const FrameId view = CtlQuery68W(pages, category);
        FrameId page = 0;
        FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&page));
        return page ? FrGetChild(page, FEAT_PAGE_LIST) : 0;
    }
    FrameId m_board = 0;
};

TEST_F(FeatBoardTest, RequestsOnOpenAndOnATabSwitchButNotForAFreshAnswer) {
    Open(4);
    ASSERT_EQ(g_featSent, (std::vector<std::vector<uintptr_t>>{{147, 4, 0}}));
    Answer(4, 0, {Entry(4, 0, 0)});
    // Switching to category 1 asks for it; back to 0 is answered from the cache.
    g_featSent.clear();
    Tab(1);
    Tab(0);
    EXPECT_EQ(g_featSent, (std::vector<std::vector<uintptr_t>>{{147, 4, 1}}));
    // The cached answer refilled the page.
    EXPECT_NE(CtlQuery69W(List(0), 0), 0u);
}

TEST_F(FeatBoardTest, AnAnswerFillsRowsWithMedalsAndTips) {
    Open(2);
    Answer(2, 0, {Entry(2, 0, 0), Entry(2, 0, 1, 0), Entry(2, 0, 5)});
    const FrameId list = List(0);
    ASSERT_NE(list, 0u);
    struct Row {
        uint32_t rank;
        bool medal, place, tip;
    };
    for (const Row& r :
         {Row{0, true, false, true}, Row{1, true, false, false}, Row{5, false, true, true}}) {
        const FrameId row = CtlQuery69W(list, r.rank);
        ASSERT_NE(row, 0u) << r.rank;
        EXPECT_EQ(FrGetChild(row, FEAT_ROW_MEDAL) != 0, r.medal) << r.rank;
        EXPECT_EQ(FrGetChild(row, FEAT_ROW_PLACE) != 0, r.place) << r.rank;
        EXPECT_EQ(FrHasTip(row) != 0, r.tip) << r.rank;
    }
    // An answer for another board or category leaves the page alone.
    Answer(3, 0, {Entry(3, 0, 7)});
    EXPECT_EQ(CtlQuery69W(list, 7), 0u);
    // A new answer replaces the rows.
    Answer(2, 0, {Entry(2, 0, 9)});
    EXPECT_EQ(CtlQuery69W(list, 0), 0u);
    EXPECT_NE(CtlQuery69W(list, 9), 0u);
}

TEST_F(FeatBoardTest, ABoardOutOfRangeAsksForNothing) {
    Open(13);
    EXPECT_TRUE(g_featSent.empty());
}

TEST_F(FeatBoardTest, TheDetailTipShowsMedalPlaceAndBulletsBetweenNames) {
    Open(1);
    // Entries come in place order: the tip finds an entry by its place.
    std::vector<std::vector<uint32_t>> entries;
    for (uint32_t rank = 0; rank < 7; ++rank)
        entries.push_back(Entry(1, 2, rank, 1, rank == 5 ? 3 : 1));
    Answer(1, 2, entries);
    struct Case {
        uint32_t rank, names, bullets;
    };
    for (const Case& c : {Case{5, 3, 2}, Case{6, 1, 0}}) {
        const uint32_t data[3] = {1, 2, c.rank};
        const FrameId tip =
            FrCreate(m_parent, 0, 41, FeatDetailTip, reinterpret_cast<FrWord>(data), nullptr);
        FrSetPosition(tip, FrPoint{0, 0}, FrSize{300, 120});
        Settle();
        EXPECT_NE(FrGetChild(tip, FEAT_TIP_MEDAL), 0u);
        uint32_t names = 0, bullets = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            names += FrGetChild(tip, FEAT_TIP_NAMES + i) ? 1 : 0;
            bullets += FrGetChild(tip, FEAT_TIP_BULLETS + i) ? 1 : 0;
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(bullets, c.bullets);
        FrDestroy(tip);
    }
    // An entry the mission client no longer holds: an empty tip.
    const uint32_t gone[3] = {1, 2, 9};
    const FrameId empty =
        FrCreate(m_parent, 0, 41, FeatDetailTip, reinterpret_cast<FrWord>(gone), nullptr);
    EXPECT_EQ(FrGetChild(empty, FEAT_TIP_MEDAL), 0u);
    FrDestroy(empty);
}

TEST(FeatTipMeasure, FlowsNamesIntoLines) {
    struct Case {
        float map, line;
        std::vector<std::pair<float, float>> names;
        float width, height;
    };
    const Case cases[] = {
        // Text width 224; names 100 wide: x = 102, then 100 + 102 + 9 < 224 puts the
        // second on the line (x = 213), the third wraps. Height 12 + 14 + 14 + 2 + 20 = 62,
        // raised to 96; width 224 + 68.
        {100, 150, {{100, 10}, {100, 10}, {100, 10}}, 292, 96},
        // Text width 300; every 150-wide name wraps (150 + 152 + 9 >= 300): eight lines
        // of 20 over 42 units of text.
        {300, 10, std::vector<std::pair<float, float>>(8, {150, 20}), 368, 202},
        // No names.
        {10, 10, {}, 292, 96},
    };
    for (const Case& c : cases) {
        float names[8][2] = {};
        for (size_t i = 0; i < c.names.size(); ++i) {
            names[i][0] = c.names[i].first;
            names[i][1] = c.names[i].second;
        }
        float out[2] = {};
        FeatTipMeasure(c.map, c.line, 12, 14, 14, names, uint32_t(c.names.size()), out);
        EXPECT_FLOAT_EQ(out[0], c.width) << c.map;
        EXPECT_FLOAT_EQ(out[1], c.height) << c.map;
    }
}

}  // namespace
