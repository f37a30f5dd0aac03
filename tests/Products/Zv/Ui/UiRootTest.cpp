// The root frame on a bare frame system over the recording graphics device:
// which web addresses reach the browser and when the confirmation asks, the
// window buttons and window preferences per display mode, the exit dialog per
// UI state and the text size class on resize.

#include "Products/Zv/Ui/UiRoot.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "UiHeldChatLines.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "LogCapture.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiScreen.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Time.h"
#include "Base/rtl/Str.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/EvtApi.h"
#include "client/core/PrApi.h"
#include "client/game/Chat.h"
#include "client/game/MsCli.h"
#include "platform/ExeThread.h"
#include "client/game/CommCli.h"

namespace {

std::vector<std::string> g_opened;
uint32_t g_state = UI_STATE_NONE;

std::vector<std::string> g_returns;     // the return-to-pregame broadcasts seen
std::vector<uint32_t> g_staleAtReturn;  // whether the chapter masks were stale at each

// Answers the state question as the game root does, and notes the returns.
uint32_t StateProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_GET_STATE) {
        *reinterpret_cast<uint32_t*>(w) = g_state;
        return 1;
    }
    if (msg->msgId == 0x1000009a) {
        g_returns.push_back(std::to_string(w) + "," + std::to_string(l));
        g_staleAtReturn.push_back(MsCliChapterMasksStale());
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class UiRootTest : public testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        g_returns.clear();
        g_staleAtReturn.clear();
        g_state = UI_STATE_NONE;
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        m_old = PropGetCurrent();
        // A context with its registered services (events, text store).
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        UiStartHooks h{};
        h.openUrl = [](const char* url) { g_opened.push_back(url); };
        UiSetHooksPart(&UiHooks::start, &h);
        // The skins' pictures wait for an archive.
        FrFrameSystemStart();
        // The device comes after the root, so the frame system keeps no cursor
        // images (the skins load none); it is made in the context with a clock.
        PropSetCurrent(m_old);
        m_device = GrDevCreate(3, 0, nullptr);
        GrDevSetDefault(m_device);
        PropSetCurrent(m_prop);
        m_log = LogQueueOpen(0);
        m_state = FrCreate(0, 0, 20, StateProc, 0, nullptr);
        FrSubscribe(m_state, UI_EVENT_GET_STATE);
        FrSubscribe(m_state, 0x1000009a);
        m_root = FrCreate(0, 0, 0, UiRootProc, 0, u"Root");
    }
    void TearDown() override {
        LogQueueClose(m_log);
        FrFrameSystemStop();
        MsCliShutdown();
        UiRootShutdownState();
        UiSetHooksPart(&UiHooks::start, nullptr);
        PrUnload();
        PrSetHooks(nullptr);
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    void SetMode(uint32_t mode, uint32_t w, uint32_t h) {
        GrDevSetModeSetting(m_device, mode, GR_SET_WIDTH, w);
        GrDevSetModeSetting(m_device, mode, GR_SET_HEIGHT, h);
        GrDevSelectMode(m_device, mode);
        ASSERT_TRUE(GrDevApplySettings(m_device));
    }
    void Notify(uint32_t childId, uint32_t code) {
        FrameNotify n{FrGetChild(m_root, childId), childId, code, 0, 0, 0};
        FrMsgSendTop(m_root, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    HGrDevice m_device = 0;
    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
    LogQueueRec* m_log = nullptr;
    FrameId m_root = 0;
    FrameId m_state = 0;
};

TEST(UiRootUrl, OnlyHttpAndHttpsAddressesOpen) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://www.example.net/", true},
        {"https://wiki.example.net/Skills?x=1#a", true},
        {"HTTPS://EXAMPLE.NET", true},
        {"http://", false},  // nothing after the scheme
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"\\\\server\\share\\x.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.net", false},
        {"ftp://example.net/", false},
        {"httpx://example.net/", false},
        {"http:/example.net", false},
        {" http://example.net/", false},
        {"http://example.net/\r\nsecond", false},
        {"http://example.net/\x01", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UiRootIsOpenableUrl(c.url), c.opens) << c.url;
    EXPECT_FALSE(UiRootIsOpenableUrl(nullptr));
}

TEST_F(UiRootTest, OpenUrlDropsOtherSchemesWithALogLine) {
    UiRootOpenUrl("https://example.net/a");
    UiRootOpenUrl("file:///etc/passwd");
    UiRootOpenUrl("cmd.exe");
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.net/a"});
    std::string log = LogCaptureTake(m_log);
    EXPECT_NE(log.find("not http or https"), std::string::npos) << log;
    // The address itself, which may come from another player, is not logged.
    EXPECT_EQ(log.find("passwd"), std::string::npos) << log;
}

TEST_F(UiRootTest, LinksOpenAtOnceWithoutWarnings) {
    PrSetFlag(UI_PR_FLAG_WARN_URL_GENERIC, 0);
    PrSetFlag(UI_PR_FLAG_WARN_URL_WIKI, 0);
    UiUrlOpenString("http://example.net/");
    UiUrlOpenString("https://wiki.example.net/");
    EXPECT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(FrGetChild(m_root, UI_ROOT_CHILD_URL), 0u);
    // An address of another scheme is dropped on the same path.
    UiUrlOpenString("file:///x");
    EXPECT_EQ(g_opened.size(), 2u);
}

TEST_F(UiRootTest, ConfirmationAndTheTickedBoxClearOnlyItsKind) {
    struct Case {
        const char* url;
        uint32_t ticked;
        uint32_t genericAfter, wikiAfter;
    } cases[] = {
        {"http://example.net/", 1, 0, 1},
        {"https://wiki.example.net/", 1, 1, 0},
        {"http://example.net/", 0, 1, 1},
    };
    for (const Case& c : cases) {
        PrSetFlag(UI_PR_FLAG_WARN_URL_GENERIC, 1);
        PrSetFlag(UI_PR_FLAG_WARN_URL_WIKI, 1);
        g_opened.clear();
        UiUrlOpenString(c.url);
        FrameId d = FrGetChild(m_root, UI_ROOT_CHILD_URL);
        ASSERT_NE(d, 0u) << c.url;
        EXPECT_TRUE(g_opened.empty());
        FrSendMsg(d, DLGMSG_SETCHECK, c.ticked, 0);
        Notify(UI_ROOT_CHILD_URL, DLGMSG_NOTIFY_BTN5);
        EXPECT_EQ(g_opened, std::vector<std::string>{c.url});
        EXPECT_EQ(PrGetFlag(UI_PR_FLAG_WARN_URL_GENERIC), c.genericAfter) << c.url;
        EXPECT_EQ(PrGetFlag(UI_PR_FLAG_WARN_URL_WIKI), c.wikiAfter) << c.url;
        FrDestroy(d);  // frees the dialog's copy of the address
    }
    // A dangerous address asks first, and still does not open when accepted.
    PrSetFlag(UI_PR_FLAG_WARN_URL_GENERIC, 1);
    g_opened.clear();
    UiUrlOpenString("file:///C:/x.exe");
    ASSERT_NE(FrGetChild(m_root, UI_ROOT_CHILD_URL), 0u);
    Notify(UI_ROOT_CHILD_URL, DLGMSG_NOTIFY_BTN5);
    EXPECT_TRUE(g_opened.empty());
    // A second link replaces the dialog; declining opens nothing.
    UiUrlOpenString("http://example.net/b");
    Notify(UI_ROOT_CHILD_URL, DLGMSG_NOTIFY_BTN2);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(UiRootTest, WindowButtonsAndWindowPreferencesFollowTheMode) {
    const uint32_t buttons[] = {UI_ROOT_CHILD_BTN_EXIT, UI_ROOT_CHILD_BTN_RESTORE,
                                UI_ROOT_CHILD_BTN_MIN};
    PrSetFlag(UI_PR_FLAG_WINDOWED, 0);
    SetMode(GR_MODE_WINDOWED, 1000, 700);
    FrMsgSendTop(m_root, FR_MSG_LAYOUT, 0, 0);
    for (uint32_t id : buttons) EXPECT_FALSE(FrIsShown(FrGetChild(m_root, id))) << id;
    EXPECT_EQ(PrGetFlag(UI_PR_FLAG_WINDOWED), 1u);
    EXPECT_EQ(PrGetNumber(32), 1000u);
    EXPECT_EQ(PrGetNumber(33), 700u);
    SetMode(GR_MODE_FULLSCREEN, 1280, 1024);
    FrMsgSendTop(m_root, FR_MSG_LAYOUT, 0, 0);
    for (uint32_t id : buttons) EXPECT_TRUE(FrIsShown(FrGetChild(m_root, id))) << id;
    EXPECT_EQ(PrGetNumber(14), 1280u);
    EXPECT_EQ(PrGetNumber(15), 1024u);
    EXPECT_EQ(PrGetNumber(32), 1000u);  // the window's size is kept
}

TEST_F(UiRootTest, ExitDialogOpensOnlyWhereLeavingMakesSense) {
    struct Case {
        uint32_t state;
        bool opens;
    } cases[] = {
        {UI_STATE_ACCOUNT, false},        {UI_STATE_LOGIN, false},     {UI_STATE_CHARSELECT, true},
        {UI_STATE_NEWCHAR_KIND, true},    {UI_STATE_CHARCREATE, true}, {UI_STATE_PREGAME, true},
        {UI_STATE_STORE, true},           {UI_STATE_LOADING, false},   {UI_STATE_GAME, true},
        {UI_STATE_GAME_RETURNING, false}, {UI_STATE_NONE, true},
    };
    for (const Case& c : cases) {
        g_state = c.state;
        FrBroadcast(0x1000016a, 0, 0);
        FrameId d = FrGetChild(m_root, UI_ROOT_CHILD_EXIT);
        EXPECT_EQ(d != 0, c.opens) << c.state;
        FrDestroy(d);
    }
}

TEST_F(UiRootTest, ExitDialogAnswers) {
    struct Case {
        uint32_t state, code;
        bool closes;
        const char* broadcast;  // "" for none
    } cases[] = {
        {UI_STATE_CHARSELECT, DLGMSG_NOTIFY_BTN6, true, "1,0"},  // quit the game
        {UI_STATE_GAME, DLGMSG_NOTIFY_BTN4, true, "1,1"},        // back to character selection
        {UI_STATE_GAME, DLGMSG_NOTIFY_BTN2, true, ""},           // cancel
        {UI_STATE_CHARSELECT, DLGMSG_NOTIFY_BTN4, true, ""},     // cancel outside the game
    };
    for (const Case& c : cases) {
        g_state = c.state;
        g_returns.clear();
        FrBroadcast(0x1000016a, 0, 0);
        ASSERT_NE(FrGetChild(m_root, UI_ROOT_CHILD_EXIT), 0u);
        Notify(UI_ROOT_CHILD_EXIT, c.code);
        EXPECT_EQ(FrGetChild(m_root, UI_ROOT_CHILD_EXIT) == 0, c.closes) << c.code;
        std::vector<std::string> want;
        if (c.broadcast[0]) want.push_back(c.broadcast);
        EXPECT_EQ(g_returns, want) << c.state << ":" << c.code;
        FrDestroy(FrGetChild(m_root, UI_ROOT_CHILD_EXIT));
    }
}

TEST_F(UiRootTest, ReturnDialogAndItsMark) {
    uint32_t mark = 7;
    FrBroadcast(0x1000017e, reinterpret_cast<FrWord>(&mark), 0);
    EXPECT_EQ(mark, 0u);
    FrBroadcast(0x1000017c, 1, 0);
    ASSERT_NE(FrGetChild(m_root, UI_ROOT_CHILD_RETURN), 0u);
    FrBroadcast(0x1000017e, reinterpret_cast<FrWord>(&mark), 0);
    EXPECT_EQ(mark, 1u);
    Notify(UI_ROOT_CHILD_RETURN, DLGMSG_NOTIFY_BTN5);
    EXPECT_EQ(g_returns, std::vector<std::string>{"1,1"});
}

constexpr uint32_t kSpeechLine = 0x1000007f;
std::vector<std::pair<uint32_t, std::u16string>> g_chatLines;

// A spoken line {channel, text, sender, agent, silent} reaches the chat log,
// once, as text 1643 with the sender under tag 10 and the text under tag 11,
// from the game login on.
TEST_F(UiRootTest, SpokenLinesBecomeChatLogLinesAfterTheGameLogin) {
    g_chatLines.clear();
    ChatSetLogWindow([](ConstEncodedText text, uint32_t channel) {
        g_chatLines.emplace_back(channel, std::u16string(text));
    });
    const std::u16string sender(TextEncodeId(1001)), said(TextEncodeId(1002));
    const uintptr_t line[] = {11, reinterpret_cast<uintptr_t>(said.c_str()),
                              reinterpret_cast<uintptr_t>(sender.c_str()), 33, 0};
    FrBroadcast(kSpeechLine, reinterpret_cast<FrWord>(line), std::size(line));
    EXPECT_TRUE(g_chatLines.empty()) << "no chat before a game login";

    FrBroadcast(UI_EVENT_GAME_LOGIN, 1, 0);
    FrBroadcast(UI_EVENT_GAME_LOGIN, 1, 0);  // a second login subscribes once
    EXPECT_TRUE(ChatIsStarted());
    FrBroadcast(kSpeechLine, reinterpret_cast<FrWord>(line), std::size(line));
    const std::u16string expected(TextEncodeFmt(1643, 10, sender.c_str(), 11, said.c_str(), 0));
    ASSERT_EQ(g_chatLines.size(), 1u);
    EXPECT_EQ(g_chatLines[0].first, 11u);
    EXPECT_EQ(g_chatLines[0].second, expected);

    // A record without its sender is dropped, and the log stays as it was.
    const uintptr_t nameless[] = {11, reinterpret_cast<uintptr_t>(said.c_str()), 0, 33, 0};
    FrBroadcast(kSpeechLine, reinterpret_cast<FrWord>(nameless), std::size(nameless));
    EXPECT_EQ(g_chatLines.size(), 1u);
    ChatSetLogWindow(nullptr);
    ChatStop();
}

TEST_F(UiRootTest, GoingBackToThePregameMarksTheChaptersStaleFirst) {
    // The chapter masks must be fetched again after a return to character
    // selection; quitting the game leaves them alone.
    struct Case {
        const char* what;
        uint32_t child, code;
        uint32_t stale;
    } cases[] = {
        {"yes on the return question", UI_ROOT_CHILD_RETURN, DLGMSG_NOTIFY_BTN5, 1},
        {"character selection from the game", UI_ROOT_CHILD_EXIT, DLGMSG_NOTIFY_BTN4, 1},
        {"quit", UI_ROOT_CHILD_EXIT, DLGMSG_NOTIFY_BTN6, 0},
    };
    g_state = UI_STATE_GAME;
    for (const Case& c : cases) {
        g_staleAtReturn.clear();
        MsCliSetChapterMasks(1, 0, 0);
        ASSERT_EQ(MsCliChapterMasksStale(), 0u);
        if (c.child == UI_ROOT_CHILD_RETURN)
            FrBroadcast(0x1000017c, 1, 0);
        else
            FrBroadcast(0x1000016a, 0, 0);
        ASSERT_NE(FrGetChild(m_root, c.child), 0u) << c.what;
        Notify(c.child, c.code);
        EXPECT_EQ(g_staleAtReturn, std::vector<uint32_t>{c.stale}) << c.what;
        FrDestroy(FrGetChild(m_root, c.child));
    }
}

TEST_F(UiRootTest, TextSizeClassIsAutomaticOnSmallScreens) {
    PrSetEnum(6, 2);
    struct Case {
        uint32_t w, h;
        int32_t sizeClass;
    } cases[] = {{800, 600, -1}, {1024, 600, -1}, {801, 601, 2}, {1280, 1024, 2}, {640, 480, -1}};
    for (const Case& c : cases) {
        SetMode(GR_MODE_WINDOWED, c.w, c.h);
        FrMsgSendTop(m_root, FR_MSG_SCREEN_RESIZED, 0, 0);
        EXPECT_EQ(FrGetFontSizeClass(), c.sizeClass) << c.w << "x" << c.h;
    }
}

std::vector<std::string> g_perFrame;

// The per-frame pass outside the game world: the download front end, the text
// clock in whole milliseconds (16.6 ms rounds to 17), the server client, in
// this order; the root named the product for the hardware self-test.
TEST_F(UiRootTest, PerFrameWorkRunsInItsOrder) {
    g_perFrame.clear();
    UiStartHooks h = UiGetStartHooks();
    h.downloadTick = [] { g_perFrame.push_back("download"); };
    h.textSetClock = [](uint32_t ms) { g_perFrame.push_back("clock " + std::to_string(ms)); };
    h.serverTick = [] { g_perFrame.push_back("server"); };
    h.agentsFrame = [](float s) { g_perFrame.push_back("agents " + std::to_string(s)); };
    UiSetHooksPart(&UiHooks::start, &h);
    UiRootPerFrame(0.0166f);
    EXPECT_EQ(g_perFrame, (std::vector<std::string>{"download", "clock 17", "server",
                                                    "agents " + std::to_string(0.0166f)}));
    // The frame start message carries {smoothed, raw, draw parameter}: the
    // clock takes the smoothed frame time.
    g_perFrame.clear();
    const struct {
        float smoothed, raw;
        uint32_t param;
    } start{0.0334f, 0.05f, 1};
    FrMsgSendTop(m_root, FR_MSG_FRAME_START, reinterpret_cast<FrWord>(&start), 0);
    EXPECT_EQ(g_perFrame, (std::vector<std::string>{"download", "clock 33", "server",
                                                    "agents " + std::to_string(0.0334f)}));
    EXPECT_STREQ(ExeGetAppName(), "Zarvane");
}

// The interface hide key (action 72 with both modifiers 2 and 4) hides the
// agents with the interface and shows them again on the next press; without
// both modifiers it does nothing.
TEST_F(UiRootTest, TheHideActionHidesAndShowsTheAgents) {
    g_perFrame.clear();
    UiStartHooks h = UiGetStartHooks();
    h.agentsHideAll = [] { g_perFrame.push_back("hide"); };
    h.agentsShowAll = [] { g_perFrame.push_back("show"); };
    UiSetHooksPart(&UiHooks::start, &h);
    const FrameActionMsg partial{72, 0, 2}, both{72, 0, 6};
    FrMsgSendTop(m_root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&partial), 0);
    EXPECT_TRUE(g_perFrame.empty());
    FrMsgSendTop(m_root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&both), 0);
    FrMsgSendTop(m_root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&both), 0);
    EXPECT_EQ(g_perFrame, (std::vector<std::string>{"hide", "show"}));
}

// The screenshot action: bit 2 of its flags leaves the interface and the
// agents out; the picture quality is raised until the end of the frame,
// where the capture runs once however often the key was pressed, and
// everything comes back whatever the outcome.
uint32_t g_mapPrefs[3] = {};
uint32_t g_applied = 0;
uint32_t g_folderResult = 0;

TEST_F(UiRootTest, TheScreenshotActionCapturesAtTheEndOfTheFrame) {
    g_perFrame.clear();
    UiTakeHeldChatLines();
    g_applied = 0;
    g_mapPrefs[1] = 2;
    g_mapPrefs[2] = 1;
    UiStartHooks h = UiGetStartHooks();
    h.agentsHideAll = [] { g_perFrame.push_back("hide"); };
    h.agentsShowAll = [] { g_perFrame.push_back("show"); };
    UiSetHooksPart(&UiHooks::start, &h);
    UiScreenHooks sh{};
    sh.userDir = [](char16_t* out, uint32_t n) { StrCopyW(out, u"C:\\Users\\me", n); };
    sh.createDirectory = [](const char16_t*, uint32_t) { return g_folderResult; };
    sh.findFiles = [](Array<PathFindRecord>*, const char16_t*, uint32_t) {};
    sh.mapGetPref = [](uint32_t kind) { return g_mapPrefs[kind]; };
    sh.mapSetPref = [](uint32_t kind, uint32_t value) { g_mapPrefs[kind] = value; };
    sh.mapApplyPrefs = [] { ++g_applied; };
    UiSetHooksPart(&UiHooks::screen, &sh);
    TimeSetContextTime(1000, 1);  // the writers' log lines carry the time
    SetMode(GR_MODE_WINDOWED, 64, 48);
    // A back buffer of the mode's size for the read-back.
    RecCfg(3).backBuffer[0] = 64;
    RecCfg(3).backBuffer[1] = 48;
    Rec().backBufferPixels.assign(64 * 48 * 4, 0x80);
    GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, 13, 2);
    GrDevSetModeSetting(m_device, GR_MODE_FULLSCREEN, 13, 1);

    const struct {
        uint32_t flags;
        uint32_t folder;
        bool chat1863;
    } cases[] = {
        {4, PATH_CREATE_FILE_IN_WAY, true},  // no folder: text 1863
        {0, PATH_CREATE_EXISTS, false},      // a path, but nothing can write the file here
    };
    for (const auto& c : cases) {
        g_perFrame.clear();
        g_folderResult = c.folder;
        const FrameActionMsg shot{174, 0, c.flags};
        FrMsgSendTop(m_root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&shot), 0);
        FrMsgSendTop(m_root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&shot), 0);
        EXPECT_EQ(UiScreenIsPending(), 1u);
        EXPECT_EQ(FrIsInterfaceShown(), c.flags ? 0u : 1u);
        EXPECT_EQ(FrCacheIsEnabled(), 0u);
        EXPECT_EQ(g_mapPrefs[1], 3u);
        EXPECT_EQ(g_mapPrefs[2], 3u);
        EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_WINDOWED, 13), 0u);
        EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, 13), 0u);
        FrMsgBroadcastSystem(FR_MSG_FRAME_END, 0, 0);
        EXPECT_EQ(UiScreenIsPending(), 0u);
        const auto posted = UiTakeHeldChatLines();
        if (c.chat1863) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].first, UI_SCREEN_CHAT_CHANNEL);
            EXPECT_EQ(posted[0].second, std::u16string(TextEncodeId(UI_SCREEN_TEXT_NO_PATH)));
        } else {
            EXPECT_TRUE(posted.empty());
        }
        EXPECT_EQ(FrIsInterfaceShown(), 1u);
        EXPECT_EQ(g_perFrame, c.flags ? (std::vector<std::string>{"hide", "show"})
                                      : std::vector<std::string>{});
        EXPECT_EQ(FrCacheIsEnabled(), 1u);
        EXPECT_EQ(g_mapPrefs[1], 2u);
        EXPECT_EQ(g_mapPrefs[2], 1u);
        EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_WINDOWED, 13), 2u);
        EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, 13), 1u);
        // The next frame's end captures nothing.
        FrMsgBroadcastSystem(FR_MSG_FRAME_END, 0, 0);
        EXPECT_TRUE(UiTakeHeldChatLines().empty());
    }
    EXPECT_EQ(g_applied, 4u);  // raised and restored twice
    UiSetHooksPart(&UiHooks::screen, nullptr);
}

TEST_F(UiRootTest, ASecondRootIsAProgrammingError) {
    EXPECT_DEATH(FrCreate(0, 0, 0, UiRootProc, 0, u"Root"), "second root");
}

}  // namespace
