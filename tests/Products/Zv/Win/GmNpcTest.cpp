// The NPC interaction window with a recording game message sender: options
// from events and from the text's choices, the one answer a window sends,
// web-link options and buttons along the bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrTip.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Win/GmNpc.h"
#include "client/core/WebPage.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"
#include "client/game/GdCli.h"

namespace {

// Runs the NPC window against two recorders, one for the game messages it sends and one for the
// web pages it requests. A test opens the window with a dialogue record, broadcasts options that
// become content lines or a bottom button, then clicks or notifies and compares the recorded
// messages word for word. Options are identified by their answer value, which is kept as the user
// data of the line or button. The recorders are file-wide because a captureless sender and a plain
// frame procedure fill them, so SetUp has to clear them for each fixture test.
std::vector<std::vector<uintptr_t>> g_npcSent;
std::vector<std::string> g_npcPages;  // web pages the window asked the UI shell to open

// Keeps the pages the UI shell is asked to open.
uint32_t pNpcPageRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CREATE) FrSubscribe(msg->frameId, UI_EVENT_URL_OPEN);
    // The address is copied into a string, so the record does not depend on how long the sender
    // keeps its buffer.
    if (msg->msgId == UI_EVENT_URL_OPEN) g_npcPages.emplace_back(reinterpret_cast<const char*>(w));
    return msg->msgId >= 64 ? 0 : FrDefProc(msg, w, l);
}

class GmNpcTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_npcSent.clear();
        g_npcPages.clear();
        CharCliSetControlled(3, 1);
        // The recorder frame is made before the window under test, so it is already subscribed
        // when a page is requested.
        Make(pNpcPageRecorder, 0, 1, 1);
        OsUrlSetLanguage(0);  // as the program sets it at start
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            g_npcSent.emplace_back(words, words + count);
        });
    }
    void TearDown() override {
        // The sender goes first, so messages sent during the rest of the teardown no longer reach
        // the recorder.
        CharMsgSetSender(nullptr);
        OsUrlSetLanguage(OS_URL_LANGUAGE_INVALID);
        CharCliShutdown();
        ControlTextTest::TearDown();
    }
    FrameId Open(uint32_t kind) {
        // The record ends when Open returns, so the window must not rely on this pointer
        // afterwards.
        const GmNpcDialogue d{kind, 0, TextEncodeId(2)};
        const FrameId w = Make(GmNpc, 0, 300, 400, reinterpret_cast<FrWord>(&d));
        Paint();
        return w;
    }
    static FrameId Content(FrameId w) {
        // The view writes its content frame through the pointer; if it does not answer, the result
        // stays 0.
        FrameId content = 0;
        FrSendMsg(FrGetChild(w, GM_NPC_CHILD_VIEW), CTLVIEW_GETCONTENT, 0,
                  reinterpret_cast<FrWord>(&content));
        return content;
    }
    static void Option(uint32_t kind, uint32_t value, uint32_t extra = 0) {
        const GmNpcOption o{kind, TextEncodeId(1), value, extra};
        // The option is broadcast, not sent to one window, so a test that opens several windows
        // destroys each before the next. The Paint afterwards brings the new line up to date
        // before it is clicked.
        FrBroadcast(GM_NPC_EVENT_OPTION, reinterpret_cast<FrWord>(&o), 0);
        Paint();
    }
    // The option lines of the content in creation order, with their answers.
    static std::vector<uint32_t> Lines(FrameId content) {
        // The dialogue text is a child of the same content frame, so it is left out by its child
        // id.
        std::vector<uint32_t> answers;
        for (FrameId f = FrGetRelative(content, FR_REL_FIRST_CREATED, 0); f;
             f = FrGetRelative(content, FR_REL_NEXT_CREATED, f))
            if (FrGetChildId(f) != GM_NPC_CONTENT_TEXT) answers.push_back(FrGetUserData(f));
        return answers;
    }
    // Returns the first match in creation order, or 0 when no line carries the answer.
    static FrameId Line(FrameId content, uint32_t answer) {
        for (FrameId f = FrGetRelative(content, FR_REL_FIRST_CREATED, 0); f;
             f = FrGetRelative(content, FR_REL_NEXT_CREATED, f))
            if (FrGetChildId(f) != GM_NPC_CONTENT_TEXT && FrGetUserData(f) == answer) return f;
        return 0;
    }
    static void Click(FrameId line) {
        Mouse(line, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
        Mouse(line, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    }
};

TEST_F(GmNpcTest, OnlyTheFirstAnswerOfAWindowIsSent) {
    struct Case {
        uint32_t kind, code;
    };
    // The dialogue kind selects the message code: kind 1 answers with 0x42 and kind 0 with 0x5A.
    // Clicking 7 and then 9 must leave just {0x42, 7} or {0x5A, 7}.
    for (const Case c : {Case{1, 0x42}, Case{0, 0x5A}}) {
        SCOPED_TRACE(c.kind);
        g_npcSent.clear();
        const FrameId w = Open(c.kind);
        Option(3, 7);
        Option(5, 9);
        const FrameId content = Content(w);
        Click(Line(content, 7));
        Click(Line(content, 9));
        EXPECT_EQ(g_npcSent, (std::vector<std::vector<uintptr_t>>{{c.code, 7}}));
        FrDestroy(w);
    }
}

TEST_F(GmNpcTest, AWebOptionAnswersOnlyOnceThePageRequestEnded) {
    const FrameId w = Open(1);
    // 11 is the answer to send and 3 the index of the web link.
    Option(GM_NPC_KIND_WEB, 11, 3);
    Click(Line(Content(w), 11));
    // The click has only requested the page. The answer is held back until the opened event below,
    // which releases {0x42, 11}.
    EXPECT_TRUE(g_npcSent.empty());
    // Web link 3 is the support page of the fan sites.
    char page[256] = {};
    OsUrlBuild(3, sizeof page, page);
    EXPECT_EQ(g_npcPages, std::vector<std::string>{page});
    ASSERT_EQ(g_npcPages.size(), 1u);
    EXPECT_NE(g_npcPages[0].find("/support/fan-site-listing"), std::string::npos);
    FrBroadcast(GM_NPC_EVENT_URL_OPENED, 0, 0);
    EXPECT_EQ(g_npcSent, (std::vector<std::vector<uintptr_t>>{{0x42, 11}}));
}

TEST_F(GmNpcTest, AWebOptionBeyondTheAddressTableIsIgnored) {
    const FrameId w = Open(1);
    Option(GM_NPC_KIND_WEB, 12, 52);
    Click(Line(Content(w), 12));
    EXPECT_TRUE(g_npcPages.empty());
    // The ignored click must leave no answer pending either, so an opened event that arrives
    // anyway sends nothing.
    FrBroadcast(GM_NPC_EVENT_URL_OPENED, 0, 0);
    EXPECT_TRUE(g_npcSent.empty());
}

TEST_F(GmNpcTest, TheCloseAnswerClosesWithoutSending) {
    const FrameId w = Open(1);
    Option(4, GM_NPC_ANSWER_CLOSE);
    Click(Line(Content(w), GM_NPC_ANSWER_CLOSE));
    // The close answer destroys the window itself, so there is no FrDestroy here.
    EXPECT_FALSE(FrIsValid(w));
    EXPECT_TRUE(g_npcSent.empty());
}

TEST_F(GmNpcTest, OptionsOfUnknownKindsAreIgnored) {
    const FrameId w = Open(1);
    // Tries the bound itself and the largest 32-bit value. The valid kind 2 that follows shows
    // that the window still accepts options after rejecting these.
    Option(GM_NPC_OPTION_KINDS, 4);
    Option(0xFFFFFFFF, 5);
    Option(2, 6);
    EXPECT_EQ(Lines(Content(w)), std::vector<uint32_t>{6});
}

// A skill option shows the skill UI's picture and carries the skill's tip; a
// skill the game rules do not have (server data) leaves the line without them.
TEST_F(GmNpcTest, SkillOptionsShowTheSkillsPictureAndTip) {
    // The picture cache is held from before the window opens until after it is destroyed, which is
    // why this test destroys the window explicitly before the release.
    GmCtlSkImageCacheAddRef();
    const FrameId w = Open(1);
    Option(GM_NPC_KIND_SKILL, 31, 1);
    Option(GM_NPC_KIND_SKILL, 32, CONST_SKILL_COUNT);
    EXPECT_EQ(Lines(Content(w)), (std::vector<uint32_t>{31, 32}));
    const FrameId known = Line(Content(w), 31), unknown = Line(Content(w), 32);
    const FrameId picture = FrGetChild(known, GM_NPC_LINE_SKILL);
    ASSERT_NE(picture, 0u);
    EXPECT_TRUE(FrHasHandler(picture, GmCtlSkImageProc));
    EXPECT_TRUE(FrHasTip(known));
    EXPECT_EQ(FrGetChild(unknown, GM_NPC_LINE_SKILL), 0u);
    EXPECT_FALSE(FrHasTip(unknown));
    FrDestroy(w);
    GmCtlSkImageCacheRelease();
}

TEST_F(GmNpcTest, ButtonOptionsGoAlongTheBottomAndAnswer) {
    const FrameId w = Open(1);
    Option(GM_NPC_KIND_BUTTON, 21);
    // A button is a child of the window and not of the content, so the list of lines stays empty.
    EXPECT_TRUE(Lines(Content(w)).empty());
    const FrameId button = FrGetChild(w, GM_NPC_CHILD_BUTTON);
    ASSERT_TRUE(button);
    EXPECT_EQ(FrGetUserData(button), 21u);
    FrNotifyParent(button, FR_NOTIFY_ACTIVATED, 0, 0);
    EXPECT_EQ(g_npcSent, (std::vector<std::vector<uintptr_t>>{{0x42, 21}}));
}

TEST_F(GmNpcTest, TheTextsChoicesReplaceTheListAndKeepEventOptions) {
    const FrameId w = Open(1);
    // The event option comes first, so finding it last below proves that the choices are placed in
    // front of it and not merely appended.
    Option(1, 50);
    const FrameId content = Content(w);
    const FrameId text = FrGetChild(content, GM_NPC_CONTENT_TEXT);
    // Imitates the text control reporting its links. Each link id becomes the answer of a line,
    // and each text needs its terminating zero. The array lives only for the duration of the
    // notification.
    auto choices = [&](std::vector<uint32_t> values) {
        std::vector<CtlTextMlLink> links(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            links[i].linkId = values[i];
            links[i].text.Append(u'x');
            links[i].text.Append(0);
        }
        const CtlTextMlLinks all{uint32_t(links.size()), links.data()};
        FrNotifyParent(text, CTLTEXTML_NOTIFY_LINKS, reinterpret_cast<FrWord>(&all), 0);
    };
    choices({1, 2});
    // List options stand before the event options.
    EXPECT_EQ(Lines(content), (std::vector<uint32_t>{1, 2, 50}));
    // A new report replaces the earlier one as a whole: 1 and 2 disappear, 3 takes their place and
    // the event option 50 stays.
    choices({3});
    EXPECT_EQ(Lines(content), (std::vector<uint32_t>{3, 50}));
}

TEST_F(GmNpcTest, TheSpeakersNameShowsOnlyWhenItIsKnown) {
    // Agent 12 has an encoded name and agent 13 a plain string that is not valid encoded text.
    // Agent 99 is never registered, and 0 stands for no speaker, so only 12 gets a name frame.
    GdCliAgentSet(12, 3, TextEncodeId(4));
    GdCliAgentSet(13, 3, u"not encoded");
    const struct {
        uint32_t kind, agent;
        bool named;
    } cases[] = {{0, 12, true}, {0, 13, false}, {0, 0, false}, {0, 99, false}, {1, 99, false}};
    for (const auto& c : cases) {
        const GmNpcDialogue d{c.kind, c.agent, TextEncodeId(2)};
        const FrameId w = Make(GmNpc, 0, 300, 400, reinterpret_cast<FrWord>(&d));
        EXPECT_EQ(FrGetChild(w, GM_NPC_CHILD_NAME) != 0, c.named) << c.agent;
        FrDestroy(w);
    }
    GdCliShutdown();
}

TEST(GmNpcIconTest, KindsMapToTheirListsAndCells) {
    // Several kinds share a cell: 3 and 17 both use cell 2 of list 0, and 13 and 24 both use cell
    // 10 of list 1. Kind 16 has an icon at list 0, cell 0, so the returned flag, not a zero cell,
    // tells whether there is an icon.
    const struct {
        uint32_t kind;
        bool icon;
        uint32_t list, cell;
    } cases[] = {{0, true, 0, 20},  {3, true, 0, 2},   {17, true, 0, 2},  {11, true, 1, 0},
                 {13, true, 1, 10}, {24, true, 1, 10}, {23, true, 0, 4},  {28, true, 1, 16},
                 {12, false, 0, 0}, {27, false, 0, 0}, {29, false, 0, 0}, {16, true, 0, 0}};
    for (const auto& c : cases) {
        // 9 and 99 match no expected list or cell, so an output that was not written fails the
        // comparison.
        uint32_t list = 9, cell = 99;
        EXPECT_EQ(GmNpcOptionIcon(c.kind, &list, &cell), c.icon) << c.kind;
        if (!c.icon) continue;
        EXPECT_EQ(list, c.list) << c.kind;
        EXPECT_EQ(cell, c.cell) << c.kind;
    }
}

}  // namespace
