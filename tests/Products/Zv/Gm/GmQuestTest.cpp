// The quest log: the task markup, the grouping keys, and the window's
// selection, active quest, pages, abandon button and removals over the
// character client's quest records and events.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "LogCapture.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"

namespace {

TEST(GmQuestTasks, MarkupSplitsIntoOpenAndDoneTasks) {
    const struct {
        const char16_t* text;
        std::vector<QuestTaskPiece> expected;
    } cases[] = {
        {u"{s}A{sc}B", {{u"A", false}, {u"B", true}}},
        {u"Plain words", {{u"Plain words", false}}},
        {u"Lead{sc}Done", {{u"Lead", false}, {u"Done", true}}},
        {u"{S}x{SC}y", {{u"x", false}, {u"y", true}}},
        // A trailing token adds nothing; an empty text has no task.
        {u"{s}One{sc}", {{u"One", false}}},
        {u"", {}},
        {u"{sc}", {}},
        // A brace tag that is no token starts the next task's text.
        {u"{s}A{b}B", {{u"A", false}, {u"{b}B", false}}},
        {u"{s}{sc}", {{u"{sc}", false}}},
    };
    for (const auto& c : cases) {
        std::vector<QuestTaskPiece> got;
        QuestParseTasks(c.text, &got);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.expected[i].text);
            EXPECT_EQ(got[i].done, c.expected[i].done);
        }
    }
}

std::vector<std::vector<uint32_t>> g_questSent;
void pQuestCapture(const uintptr_t* w, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(uint32_t(w[i]));
    g_questSent.push_back(out);
}
constexpr float kNoPos = std::numeric_limits<float>::infinity();
constexpr uint32_t kKeyBase = 0x80000000u;

class GmQuestLogTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        m_log = LogQueueOpen(0);
        g_questSent.clear();
        CharMsgSetSender(pQuestCapture);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        SetInstanceType(0);
        QuestGroupStateReset();
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        CharCliQuestShutdown();
        CharCliObjectiveClear();
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        MsCliShutdown();
        ControlTextTest::TearDown();
        LogQueueClose(m_log);
    }
    static void SetInstanceType(uint32_t type) {
        MsCliInstance i{};
        i.type = type;
        i.mapId = 1;
        MsCliSetInstance(&i);
    }
    static void Quest(uint32_t id, uint32_t flags, const char16_t* group, const char16_t* name) {
        CharCliQuest q{id,
                       flags,
                       group,
                       name,
                       u"",
                       CHAR_QUEST_NO_MAP,
                       {kNoPos, kNoPos, 0, 0},
                       CHAR_QUEST_NO_MAP,
                       nullptr,
                       nullptr};
        CharCliQuestSet(&q);
    }
    FrameId Open() { return Make(QuestLog, 0, 400, 500); }
    static FrameId Content(FrameId view) {
        FrameId c = 0;
        FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&c));
        return c;
    }
    static FrameId Groups(FrameId log) {
        return FrGetChild(Content(FrGetChild(log, QUEST_LOG_LIST)), 0);
    }
    static FrameId Page(FrameId log) { return Content(FrGetChild(log, QUEST_LOG_PAGE)); }
    static QuestLogItem PageItem(FrameId log) {
        QuestLogItem item{QUEST_ITEM_NONE, 0xFFFFFFFFu};
        if (const FrameId p = Page(log))
            FrSendMsg(p, QUEST_PAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        return item;
    }
    LogQueueRec* m_log = nullptr;
};

TEST_F(GmQuestLogTest, NewQuestIsSelectedMadeActiveAndItsPageFillsWithTasks) {
    const FrameId log = Open();
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_NONE));
    Quest(50, 0, u"", TextEncodeId(2));
    // Selected at once: the quest page, the active quest (23) and, with no
    // details yet, their request (20).
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_QUEST));
    EXPECT_EQ(PageItem(log).id, 50u);
    const std::vector<std::vector<uint32_t>> first = {{20, 50}, {23, 50, 1}};
    std::vector<std::vector<uint32_t>> got = g_questSent;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, first);
    // The details arrive: the task text "{s}A{sc}B" gives the rows "A" and
    // "B", each the literal of text 8, with their bullets.
    const std::u16string task = TextEncodeFmt(1, TEXT_PARAM_STR1, u"{s}A{sc}B", TEXT_PARAM_END);
    CharCliQuestSetDetails(50, TextEncodeId(3), task.c_str(), u"", CHAR_QUEST_NO_MAP);
    Strings({u"", u"%str1%", u"Quest", u"About"});
    Decode();
    const FrameId rows = FrGetChild(Page(log), QUEST_PAGE_TASKS);
    ASSERT_NE(rows, 0u);
    // The rows all have child id 0: walk them in the order made.
    std::vector<std::u16string> texts;
    for (FrameId row = FrGetRelative(rows, FR_REL_FIRST_CREATED, 0); row;
         row = FrGetRelative(rows, FR_REL_NEXT_CREATED, row)) {
        Array<char16_t> text;
        FrSendMsg(FrGetChild(row, QUEST_TASK_TEXT), CTLTEXTML_GETENCODED, 0,
                  reinterpret_cast<FrWord>(&text));
        texts.push_back(text.Count() ? std::u16string(text.Data()) : u"");
        EXPECT_NE(FrGetChild(row, QUEST_TASK_BULLET), 0u);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{
                         TextEncodeFmt(8, TEXT_PARAM_STR1, u"A", TEXT_PARAM_END),
                         TextEncodeFmt(8, TEXT_PARAM_STR1, u"B", TEXT_PARAM_END)}));
    // Choosing the quest that already is the active one sends nothing.
    g_questSent.clear();
    CharCliQuestOnActive(50);
    EXPECT_TRUE(g_questSent.empty());
    // Removing the selected quest clears the page and hides the button.
    CharCliQuestOnRemoved(50);
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_NONE));
    EXPECT_FALSE(FrIsVisible(FrGetChild(log, QUEST_LOG_ABANDON)));
    EXPECT_EQ(FrGetChild(Groups(log), 0), 0u);
}

TEST_F(GmQuestLogTest, OpeningWithAnUnplacedActiveQuestSelectsTheObjectives) {
    Quest(40, 0, u"", TextEncodeId(2));
    CharCliQuestSetActive(40);
    CharCliObjectiveSet(7, TextEncodeFmt(1, TEXT_PARAM_STR1, u"Gate", TEXT_PARAM_END),
                        CHAR_OBJECTIVE_DONE);
    g_questSent.clear();
    const FrameId log = Open();
    // The objectives page, and the active quest cleared (21).
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_MISSION));
    EXPECT_EQ(g_questSent, (std::vector<std::vector<uint32_t>>{{21}}));
    // The objectives and the quests of no other group share the group of
    // class 0 only when the quest has bit 4; this one stands in its own.
    QuestGroupKey key;
    ASSERT_TRUE(QuestListClassify(QuestLogItem{QUEST_ITEM_MISSION, 0}, &key));
    const FrameId area = FrGetChild(Groups(log), key.key);
    ASSERT_NE(area, 0u);
    // An objective completed before the page opened shows done at once
    // (its row greyed, with no bullet since it has none).
    const FrameId list = Content(FrGetChild(Page(log), 0));
    const FrameId row = FrGetChild(list, 7);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(FrGetChild(row, QUEST_TASK_BULLET), 0u);
    // A further objective keeps the selection.
    CharCliObjectiveSet(8, TextEncodeFmt(1, TEXT_PARAM_STR1, u"Open", TEXT_PARAM_END),
                        CHAR_OBJECTIVE_BULLET);
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_MISSION));
    EXPECT_NE(FrGetChild(FrGetChild(list, 8), QUEST_TASK_BULLET), 0u);
}

TEST_F(GmQuestLogTest, AbandonButtonFollowsTheQuestAndTheInstance) {
    const struct {
        uint32_t flags;
        uint32_t instance;
        bool shown, enabled;
    } cases[] = {
        {0, 0, true, true},
        {QUEST_FLAG_KEEP, 0, true, false},
        {QUEST_FLAG_AREA, 0, false, false},
        {0, 1, true, false},
    };
    for (const auto& c : cases) {
        SetInstanceType(c.instance);
        Quest(60, c.flags, u"", TextEncodeId(2));
        const FrameId log = Open();
        CharCliQuestOnActive(60);
        const FrameId button = FrGetChild(log, QUEST_LOG_ABANDON);
        EXPECT_EQ(FrIsVisible(button) != 0, c.shown) << c.flags << "/" << c.instance;
        EXPECT_EQ(FrIsEnabled(button) != 0, c.enabled) << c.flags << "/" << c.instance;
        FrDestroy(log);
        CharCliQuestShutdown();
    }
}

TEST_F(GmQuestLogTest, AbandonAsksFirstAndAQuestRemovedMeanwhileClosesTheDialog) {
    Quest(70, 0, u"", TextEncodeId(2));
    const FrameId log = Open();
    CharCliQuestOnActive(70);
    FrNotifyParent(FrGetChild(log, QUEST_LOG_ABANDON), FR_NOTIFY_ACTIVATED, 0, 0);
    const FrameId dialog = FrGetChild(log, QUEST_LOG_DIALOG);
    ASSERT_NE(dialog, 0u);
    g_questSent.clear();
    FrNotifyParent(dialog, 10, 0, 0);
    EXPECT_EQ(g_questSent, (std::vector<std::vector<uint32_t>>{{19, 70}}));
    // A second dialog, then the quest goes: the dialog goes with it.
    FrNotifyParent(FrGetChild(log, QUEST_LOG_ABANDON), FR_NOTIFY_ACTIVATED, 0, 0);
    ASSERT_NE(FrGetChild(log, QUEST_LOG_DIALOG), 0u);
    CharCliQuestOnRemoved(70);
    EXPECT_EQ(FrGetChild(log, QUEST_LOG_DIALOG), 0u);
}

TEST_F(GmQuestLogTest, GroupsShareKeysAndRememberTheirOpenState) {
    // Bit 6 and no bits with the same group name share the key.
    Quest(1, QUEST_FLAG_CLASS_TWO, TextEncodeId(4), TextEncodeId(2));
    Quest(2, 0, TextEncodeId(4), TextEncodeId(3));
    QuestGroupKey a, b;
    ASSERT_TRUE(QuestListClassify(QuestLogItem{QUEST_ITEM_QUEST, 1}, &a));
    ASSERT_TRUE(QuestListClassify(QuestLogItem{QUEST_ITEM_QUEST, 2}, &b));
    EXPECT_EQ(a.groupClass, 2u);
    EXPECT_EQ(b.groupClass, 3u);
    EXPECT_EQ(a.key, b.key);
    FrameId log = Open();
    const FrameId shared = FrGetChild(Groups(log), a.key);
    ASSERT_NE(shared, 0u);
    EXPECT_NE(FrGetChild(FrGetChild(shared, 1), 1 + kKeyBase), 0u);
    EXPECT_NE(FrGetChild(FrGetChild(shared, 1), 2 + kKeyBase), 0u);
    // The second joined the group that the first created: class 2's header.
    uint32_t groupClass = 0;
    FrSendMsg(shared, 70, reinterpret_cast<FrWord>(&groupClass), 0);
    EXPECT_EQ(groupClass, 2u);
    // Closed by the player, the group stays closed in a new window.
    FrNotifyParent(FrGetChild(shared, 0), 6, 0, 0);
    EXPECT_FALSE(FrIsVisible(FrGetChild(shared, 1)));
    FrDestroy(log);
    log = Open();
    EXPECT_FALSE(FrIsVisible(FrGetChild(FrGetChild(Groups(log), a.key), 1)));
    // Class 1 sorts before class 3 whatever the names.
    Quest(3, QUEST_FLAG_CLASS_ONE, TextEncodeId(5), TextEncodeId(5));
    FrameId g = 0;
    uint32_t id = 0;
    CtlSend67Args4(Groups(log), CTLFRAMELIST_WALK_FIRST, 0, &g, &id);
    EXPECT_EQ(id, 1u);
}

TEST_F(GmQuestLogTest, QuestIdsOutOfRangeAreLoggedAndSkipped) {
    const FrameId log = Open();
    Quest(0x7FFFFFFF, 0, u"", TextEncodeId(2));
    EXPECT_NE(LogCaptureTake(m_log).find("out of range"), std::string::npos);
    FrameId g = 0;
    uint32_t id = 0;
    CtlSend67Args4(Groups(log), CTLFRAMELIST_WALK_FIRST, 0, &g, &id);
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(PageItem(log).kind, uint32_t(QUEST_ITEM_NONE));
}

}  // namespace
