// The chat log over the real frame system, controls and text store: lines
// from the comm client's events and the chat history, the recycling of the
// 257th line, the fade after 18.5 s, the active flag, hiding by channel,
// template links that open the code window and sender clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/Chat.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"

namespace {

const std::u16string kGmChatLogSkill = u"OEjExUJFAIAEVDAQG8PAQg7C";  // a skill template code
constexpr uint32_t kTextLine = 1;  // "<a=1>%str1%</a>: <quote>%str2%"

// Every template code window request seen, as "kind:code:name".
std::vector<std::string>& Requests() {
    static std::vector<std::string> r;
    return r;
}

std::string pNarrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

uint32_t pListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_CHAT_EVENT_TEMPLATE_CODE) {
        const auto* r = reinterpret_cast<const GmTemplateCodeRequest*>(w);
        Requests().push_back(std::to_string(r->agent) + ":" + std::to_string(r->kind) + ":" +
                             pNarrow(r->code.Data()) + ":" + pNarrow(r->name));
    }
    return FrDefProc(msg, w, l);
}

// Text ids up to 75648 in one file: the line format, the labels and the
// channel 13 prefix.
class GmChatLogTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, kStrings);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        std::vector<std::u16string> s(kStrings);
        s[kTextLine] = u"<a=1>%str1%</a>: <quote>%str2%";
        s[GM_CHAT_TEXT_CHANNEL13_PREFIX] = u"[Team] ";
        s[GM_CHAT_TEXT_LABEL_SKILLS] = u"Skills";
        s[GM_CHAT_TEXT_LABEL_EQUIP] = u"Gear";
        FakeFiles::Files()[u"#0"] = FileOf(s);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
        Requests().clear();
        m_listener = FrCreate(m_parent, 0, 9, pListener, 0, nullptr);
        FrSubscribe(m_listener, GM_CHAT_EVENT_TEMPLATE_CODE);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        ControlTest::TearDown();
        CommCliShutdown();
        CtChatShutdown();
        CharCliShutdown();
        PrUnload();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    FrameId MakeLog() {
        const FrameId log = FrCreate(m_parent, 0, 4, GmChatLogProc, 0, u"Log");
        FrSetPosition(log, FrPoint{0, 0}, FrSize{400, 200});
        Settle();
        return log;
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            TextPump(40);
            Paint();
        }
    }
    static FrameId List(FrameId log) { return CtlQuery7FFFFFFC(FrGetChild(log, 0)); }
    static std::vector<FrameId> Lines(FrameId log) {
        std::vector<FrameId> out;
        FrameId item = 0;
        uint32_t id = 0;
        CtlSend67Args4(List(log), CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            out.push_back(item);
            CtlSend67Args4(List(log), CTLFRAMELIST_WALK_NEXT, id, &item, &id);
        }
        return out;
    }
    // What a line's text control shows after the rewrite.
    static std::u16string Shown(FrameId line) {
        Array<char16_t> out;
        CtlTextMlMsg66(FrGetChild(line, 0), &out);
        std::u16string s(out.Data());
        out.Free();
        return s;
    }
    static EncodedText Line(const char16_t* sender, const std::u16string& body) {
        return TextEncodeFmt(kTextLine, TEXT_PARAM_STR1, sender, TEXT_PARAM_STR2, body.c_str(),
                             TEXT_PARAM_END);
    }
    static void Post(uint32_t channel, const char16_t* sender, const std::u16string& body) {
        CommCliPostMessage(channel, Line(sender, body));
    }
    static constexpr uint32_t kStrings = GM_CHAT_TEXT_LABEL_SKILLS + 1;
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
    FrameId m_listener = 0;
};

TEST_F(GmChatLogTest, ServerLinesReachTheLogWithTheirLinks) {
    const FrameId log = MakeLog();
    ASSERT_NE(FrGetChild(log, 0), 0u);
    // A chat line from the game server as the comm client checks it.
    const std::u16string body = u"w1 [N;" + kGmChatLogSkill + u"] w2";
    std::vector<char16_t> words;
    for (const char16_t* p = Line(u"Ann", body); *p; ++p) words.push_back(*p);
    words.push_back(0);
    ASSERT_EQ(CommCliOnServerText(0, words.data(), static_cast<uint32_t>(words.size())), 1u);
    // Channel 7 never shows.
    Post(7, u"Hidden", u"never");
    Settle();
    const std::vector<FrameId> lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FrGetUserData(lines[0]), 0u);
    // "Ann: " then the body's pieces: links 1 (sender) and 2 (template).
    EXPECT_EQ(Shown(lines[0]),
              u"<a=1>Ann</a>: <quote=3>w1 <a=2 color=@Quest>[Skills</a><a=2 color=4292927712>"
              u"<quote=1>N</a><a=2 color=@Quest>]</a><quote=3> w2");
    // A click on the template link opens the code window with the code and name.
    FrNotifyParent(FrGetChild(lines[0], 0), CTLTEXTML_NOTIFY_LINK, 2, 0);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], "0:0:" + pNarrow(kGmChatLogSkill) + ":N");
    // A click on the sender reaches the log's parent as notification 6 with the name.
    CtlNotes().clear();
    FrNotifyParent(FrGetChild(lines[0], 0), CTLTEXTML_NOTIFY_LINK, 1, 0);
    ASSERT_EQ(CtlNotes().size(), 1u);
    EXPECT_EQ(CtlNotes()[0].substr(0, 2), "6:");
    FrDestroy(log);
}

TEST_F(GmChatLogTest, HistoryLinesStartFadedAndNewLinesFadeAfterTheirTime) {
    CtChatLogAdd(0, Line(u"Old", u"from before"));
    const FrameId log = MakeLog();
    Post(2, u"Ann", u"hello");
    Settle();
    std::vector<FrameId> lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Shown(lines[0]), u"<a=1>Old</a>: <quote=11>from before");
    EXPECT_EQ(FrGetAlpha(lines[0]), 0.0f);
    EXPECT_EQ(FrGetAlpha(lines[1]), 1.0f);
    uint32_t faded = 9;
    FrSendMsg(lines[0], GM_CHATLINE_GET_FADED, reinterpret_cast<FrWord>(&faded), 0);
    EXPECT_EQ(faded, 1u);
    // 18.4 s: still fully visible; at 18.5 s the fade starts and takes 2.5 s.
    FrTimerTick(18.4f);
    FrContentPass(0.1f);
    EXPECT_EQ(FrGetAlpha(lines[1]), 1.0f);
    FrSendMsg(lines[1], GM_CHATLINE_GET_FADED, reinterpret_cast<FrWord>(&faded), 0);
    EXPECT_EQ(faded, 0u);
    FrTimerTick(0.2f);
    FrSendMsg(lines[1], GM_CHATLINE_GET_FADED, reinterpret_cast<FrWord>(&faded), 0);
    EXPECT_EQ(faded, 1u);
    FrContentPass(1.25f);
    EXPECT_NEAR(FrGetAlpha(lines[1]), 0.5f, 1e-4);
    FrContentPass(1.25f);
    EXPECT_EQ(FrGetAlpha(lines[1]), 0.0f);
    // Active: every line at full opacity and shown; inactive again: faded lines hidden.
    FrSendMsg(log, GM_CHATLOG_SET_ACTIVE, 1, 0);
    FrContentPass(0.0f);
    for (FrameId l : lines) {
        EXPECT_EQ(FrGetAlpha(l), 1.0f);
        EXPECT_NE(CtlQuery72W(List(log), FrGetChildId(l)), 0u);
    }
    FrSendMsg(log, GM_CHATLOG_SET_ACTIVE, 0, 0);
    for (FrameId l : lines) EXPECT_EQ(CtlQuery72W(List(log), FrGetChildId(l)), 0u);
    // A channel flag change shows every line not hidden by its channel at
    // full opacity: channel 0 (flag 4) is now hidden, channel 2 has no flag.
    PrSetFlag(4, 1);
    FrBroadcast(GM_CHAT_EVENT_PREF_FLAG, 4, 0);
    FrContentPass(0.0f);
    EXPECT_EQ(CtlQuery72W(List(log), FrGetChildId(lines[0])), 0u);
    EXPECT_NE(CtlQuery72W(List(log), FrGetChildId(lines[1])), 0u);
    EXPECT_EQ(FrGetAlpha(lines[1]), 1.0f);
    // A new line on a hidden channel is not shown.
    Post(0, u"Bo", u"hidden");
    EXPECT_EQ(CtlQuery72W(List(log), FrGetChildId(Lines(log).back())), 0u);
    FrDestroy(log);
}

TEST_F(GmChatLogTest, The257thLineReusesTheOldestFrame) {
    const FrameId log = MakeLog();
    for (uint32_t i = 0; i < 256; ++i) Post(2, u"A", u"line " + std::u16string(1, u'a' + i % 26));
    Settle();
    std::vector<FrameId> lines = Lines(log);
    ASSERT_EQ(lines.size(), 256u);
    const FrameId oldest = lines[0];
    Post(10, u"B", u"newest");
    Settle();
    lines = Lines(log);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines.back(), oldest);
    EXPECT_EQ(FrGetChildId(oldest), 0u);
    EXPECT_EQ(FrGetUserData(oldest), 10u);
    EXPECT_EQ(Shown(oldest), u"<a=1>B</a>: <quote=6>newest");
    FrDestroy(log);
}

TEST_F(GmChatLogTest, ChatModuleLinesAndChannel13Prefix) {
    const FrameId log = MakeLog();
    ChatLogAddText(Line(u"Sys", u"from the chat module"), 13);
    Settle();
    std::vector<FrameId> lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Shown(lines[0]), u"[Team] <a=1>Sys</a>: <quote=20>from the chat module");
    // The log gone, the chat module feeds only the history.
    FrDestroy(log);
    ChatLogAddText(Line(u"Sys", u"later"), 2);
    uint32_t cursor = 0, channel = 0, n = 0;
    while (CtChatLogEnum(&cursor, &channel)) ++n;
    EXPECT_EQ(n, 2u);
}

TEST_F(GmChatLogTest, TabStripFaceAndModeButton) {
    const FrameId strip = FrCreate(m_parent, 0, 5, GmChatPageProc, 0, u"Tabs");
    EXPECT_NE(FrHasHandler(strip, UiCtlTabPage), 0u);
    CtlPageMetrics m{};
    FrSendMsg(strip, CTLPAGE_GETMETRICS, 0, reinterpret_cast<FrWord>(&m));
    EXPECT_EQ(m.pageProc, GmChatTabFaceProc);
    EXPECT_EQ(m.tabProc, UiCtlPageTabSkin);
    EXPECT_EQ(m.tabsLeft, 8.0f);
    EXPECT_EQ(m.tabHeight, 26.0f);
    const FrameId page = CtlQuery64Args5(strip, TextEncodeId(kTextLine), 0, 1, CtlFrameListProc, 0);
    ASSERT_NE(page, 0u);
    EXPECT_NE(FrHasHandler(page, GmChatTabFaceProc), 0u);
    const FrameRect margins = FrGetMargins(page);
    ExpectRect(margins, 0, 0, 0, 0);
    FrSendMsg(strip, GM_CHATPAGE_SET_STATE, 1, 0);
    FrDestroy(strip);
}

// While the reader has scrolled back in the active log, the recycled oldest
// line's height comes off the position, so the lines in view stay in place;
// at the end the view follows the newest line.
TEST_F(GmChatLogTest, RecyclingKeepsAScrolledBackViewInPlace) {
    const FrameId log = MakeLog();
    for (uint32_t i = 0; i < 256; ++i) Post(2, u"A", u"line");
    FrSendMsg(log, GM_CHATLOG_SET_ACTIVE, 1, 0);
    Settle();
    const FrameId view = FrGetChild(log, 0);
    CtlViewScrollInfo s{};
    CtlViewGetVScroll(view, &s);
    ASSERT_GT(s.max, s.page) << "the lines do not overflow the view";
    // The active log followed the newest line to the end.
    EXPECT_EQ(int64_t{s.pos}, int64_t{s.max} - s.page + 1);
    const uint32_t back = s.pos / 2;
    CtlSend7FFFFFF4W(view, back);
    FrSize first{};
    FrGetGeometry(Lines(log)[0], nullptr, &first, nullptr, nullptr);
    ASSERT_GT(first.height, 0.0f);
    Post(2, u"B", u"newest");
    CtlViewGetVScroll(view, &s);
    EXPECT_EQ(s.pos, back - static_cast<uint32_t>(std::lround(first.height)));
    FrDestroy(log);
}

// The mode button draws the state's cell on layer 5: none for state 3, the
// same cell for states 1 and 2, another for state 0.
TEST_F(GmChatLogTest, ModeButtonIconByState) {
    char16_t name[4];
    FileMakeName(GM_CHAT_FILE_BTN_ICONS, name);
    std::u16string loadable(name);
    for (char16_t& c : loadable) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
    FakeAddFile(loadable);
    const FrameId btn = Make(GmChatBtnProc, 0x4000, 40, 32);
    EXPECT_NE(FrHasHandler(btn, UiCtlBtn), 0u);
    auto cell = [&](uint32_t state) {
        FrSendMsg(btn, GM_CHATBTN_SET_STATE, state, 0);
        Paint();
        const std::vector<CtlItem> items = CtlLayerItems(btn, 5);
        if (items.empty()) return std::vector<float>{};
        EXPECT_EQ(items.size(), 1u);
        return std::vector<float>(items[0].uv, items[0].uv + 4);
    };
    EXPECT_TRUE(cell(3).empty());
    const std::vector<float> open = cell(1);
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(cell(2), open);
    const std::vector<float> closed = cell(0);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_NE(closed, open);
    EXPECT_TRUE(cell(3).empty());
    FrDestroy(btn);
}

}  // namespace
